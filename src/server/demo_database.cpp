/*
 * Builds a small SQLite database of sample clients, phone numbers, orders and order lines, plus a
 * catalog of table codes and templates. initDemo creates the tables, fills in clients and orders
 * within one transaction, and adds the catalog once that has committed. Order data is computed
 * from the order's index alone, so the same count gives the same rows. demoOrderIds supplies the
 * order keys to callers and to addOrders alike, which keeps the two in step.
 */
#include "server/demo_database.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/failure.h"
#include "server/database.h"
#include "server/detail/embedded_files.h"
#include "server/detail/schema.h"
#include "server/template_store.h"

namespace valueserver {

namespace {

// First keys of their tables; later rows count up by one, so the seven phones get 501 to 507.
constexpr long long kFirstOrder = 121;
constexpr long long kFirstLine = 1001;
constexpr long long kFirstPhone = 501;

struct Client {
  const char* name;
  const char* city;
  const char* phone;
  const char* fax;  // nullptr: none
  const char* email;
};

const Client kClients[] = {
    {"Dupont SARL", "Lyon", "04 72 10 20 30", "04 72 10 20 31", "contact@dupont.example"},
    {"Martin & Fils", "Nantes", "02 40 55 66 77", nullptr, "martin@fils.example"},
    {"Élise Bernard", "Paris", "01 45 00 11 22", "01 45 00 11 23", "elise.bernard@example.org"},
};

struct PhoneRow {
  int client;  // index in kClients
  const char* number;
  const char* kind;
};

const PhoneRow kPhones[] = {
    {0, "04 72 10 20 30", "office"}, {0, "06 11 22 33 44", "mobile"}, {0, "04 72 10 20 39", "warehouse"},
    {1, "02 40 55 66 77", "office"}, {1, "07 88 99 00 11", "mobile"}, {2, "01 45 00 11 22", "home"},
    {2, "06 55 44 33 22", "mobile"},
};

struct Product {
  const char* name;
  double price;
};

const Product kProducts[] = {
    {"Steel bolt M8", 0.35},   {"Hinge, brass", 4.9},           {"Café filtre 1 kg", 12.5},
    {"Oak shelf 80 cm", 39.0}, {"Paint \"Ivory\" 2.5 l", 27.8}, {"Drill bit set", 18.45},
};

void createTables(Database& db) {
  db.execute(
      "CREATE TABLE Client (Id TEXT PRIMARY KEY, Name TEXT, City TEXT, Phone TEXT, Fax TEXT, Email TEXT);"
      "CREATE TABLE Telephone (Id TEXT PRIMARY KEY, Client TEXT REFERENCES Client(Id), Number TEXT, Kind TEXT);"
      "CREATE TABLE \"Order\" (Id TEXT PRIMARY KEY, Client TEXT REFERENCES Client(Id), Number TEXT, Date TEXT,"
      " Total REAL);"
      "CREATE TABLE Line (Id TEXT PRIMARY KEY, \"Order\" TEXT REFERENCES \"Order\"(Id), Number INTEGER,"
      " Product TEXT, Qty INTEGER, Amount REAL);"
      "CREATE INDEX Telephone_Client ON Telephone(Client);"
      "CREATE INDEX Order_Client ON \"Order\"(Client);"
      "CREATE INDEX Line_Order ON Line(\"Order\");");
}

void addClients(Database& db) {
  Statement insert = db.prepare("INSERT INTO Client VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  long long id = 1;
  for (const Client& client : kClients) {
    // A stepped SQLite statement refuses new bindings until it is reset.
    insert.reset();
    insert.bind(1, idText(id++)).bind(2, client.name).bind(3, client.city).bind(4, client.phone);
    if (client.fax) insert.bind(5, client.fax);
    insert.bind(6, client.email);
    insert.step();
  }
  Statement phone = db.prepare("INSERT INTO Telephone VALUES (?1, ?2, ?3, ?4)");
  long long phoneId = kFirstPhone;
  for (const PhoneRow& row : kPhones) {
    phone.reset();
    // row.client counts from 0 while client ids start at 1, so index 2 becomes 0000000000000003.
    // Reordering kClients means renumbering kPhones.
    phone.bind(1, idText(phoneId++)).bind(2, idText(row.client + 1)).bind(3, row.number).bind(4, row.kind);
    phone.step();
  }
}

// Days stay within 1 to 28, so the date exists in every month; order 30 gives 03/07/2024.
std::string dateOf(int order) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/2024", 1 + order % 28, 1 + order % 12);
  return text;
}

// Lines go in with descending Number, so Id order is not Number order and a
// template's order-by shows.
double addLines(Statement& insert, long long& lineId, const std::string& orderId, int order) {
  // Two to four lines an order. Order 0 has two: Number 2 is 7 of product 2 at 12.5, making 87.5,
  // and Number 1 is 4 of product 1 at 4.9, making 19.6, so the total is 107.1.
  int count = 2 + order % 3;
  double total = 0;
  for (int number = count; number >= 1; --number) {
    const Product& product = kProducts[static_cast<std::size_t>(order + number) % std::size(kProducts)];
    long long qty = 1 + (order * 7 + number * 3) % 12;
    double amount = std::round(static_cast<double>(qty) * product.price * 100) / 100;
    total += amount;
    insert.reset();
    // lineId belongs to the caller and keeps counting across orders, since Id is the table's
    // primary key.
    insert.bind(1, idText(lineId++)).bind(2, orderId).bind(3, static_cast<long long>(number));
    insert.bind(4, product.name).bind(5, qty).bind(6, amount);
    insert.step();
  }
  return total;
}

void addOrders(Database& db, int orders) {
  // Total starts as NULL: the order goes in before the lines that refer to it, and their sum is
  // known only afterwards.
  Statement order = db.prepare("INSERT INTO \"Order\" VALUES (?1, ?2, ?3, ?4, NULL)");
  Statement line = db.prepare("INSERT INTO Line VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  Statement total = db.prepare("UPDATE \"Order\" SET Total = round(?1, 2) WHERE Id = ?2");
  long long lineId = kFirstLine;
  std::vector<std::string> ids = demoOrderIds(orders);
  for (int k = 0; k < orders; ++k) {
    const std::string& id = ids[static_cast<std::size_t>(k)];
    order.reset();
    order.bind(1, id).bind(2, idText(1 + k % static_cast<long long>(std::size(kClients))));
    order.bind(3, "CMD-2024-" + std::to_string(kFirstOrder + k)).bind(4, dateOf(k));
    order.step();
    double sum = addLines(line, lineId, id, k);
    total.reset();
    total.bind(1, sum).bind(2, id);
    total.step();
  }
}

void addCatalog(Database& db) {
  TemplateStore store(db);
  store.create();
  store.addTableCode("ORD", "Order", "Orders");
  store.addTableCode("CLI", "Client", "Clients");
  store.addTableCode("LIN", "Line", "Order lines");
  // The header's kDemoOrderTemplate and kDemoClientTemplate number the order template 1 and the
  // client sheet 2, so keep these two calls in this order.
  store.add("ORD", "Order confirmation", std::string(embeddedFile("order.docx")));
  store.add("CLI", "Client sheet", std::string(embeddedFile("client.docx")));
}

}  // namespace

std::vector<std::string> demoOrderIds(int orders) {
  std::vector<std::string> ids;
  // A negative count would turn into a huge size_t, so it is clamped; the loop then leaves the
  // list empty.
  ids.reserve(static_cast<std::size_t>(std::max(orders, 0)));
  for (int k = 0; k < orders; ++k) ids.push_back(idText(kFirstOrder + k));
  return ids;
}

void initDemo(const std::string& path, int orders) {
  // Checked outside the try, so that the cleanup below does not remove the file that caused the
  // refusal.
  if (std::filesystem::exists(path)) throw platform::Failure(58, "File already exists (" + path + ")");
  try {
    Database db(path, Database::Mode::Create);
    createTables(db);
    Transaction fill(db);
    addClients(db);
    addOrders(db, orders);
    fill.commit();
    addCatalog(db);
  } catch (...) {
    // Unwinding has already destroyed db, declared inside the try, before the file is removed.
    std::filesystem::remove(path);  // no half-made demo left behind
    throw;
  }
}

}  // namespace valueserver
