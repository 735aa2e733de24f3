// The demo database: three clients with several phone numbers, orders with
// their lines, three table codes and two templates that use every keyword
// kind (fields, a table block with a formatted amount and a totals row,
// multi-value keywords).
//
//   Client(Id, Name, City, Phone, Fax, Email)     code CLI, "Clients"
//   Telephone(Id, Client, Number, Kind)           several a client
//   "Order"(Id, Client, Number, Date, Total)      code ORD, "Orders"
//   Line(Id, "Order", Number, Product, Qty, Amount)  code LIN, "Order lines"
//
// A client's Phone column is its main number; a table named Phone would be
// taken for a link from it, hence Telephone. Ids are 16-digit texts. Orders are 0000000000000121 upwards, so the
// third is 0000000000000123; lines are stored out of their Number order.
#pragma once

#include <string>
#include <vector>

namespace valueserver {

// The order template (object type "Order") and the client sheet ("Client").
inline constexpr const char* kDemoOrderTemplate = "0000000000000001";
inline constexpr const char* kDemoClientTemplate = "0000000000000002";
inline constexpr int kDemoOrders = 4;

// Creates the demo database at `path` with `orders` orders. Refuses (58) a
// path that exists already.
void initDemo(const std::string& path, int orders = kDemoOrders);

// The ids of the orders that initDemo(path, orders) creates, in order.
std::vector<std::string> demoOrderIds(int orders = kDemoOrders);

}  // namespace valueserver
