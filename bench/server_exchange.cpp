// Value exchanges of the reference server, measured in one run:
// - the worked request answered in process and over loopback HTTP (the
//   transport's share of one exchange);
// - a table block of 100 and of 10,000 records (cost per record must not
//   grow with the block: prepared statements are reused);
// - the template download.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/temp_files.h"
#include "server/database.h"
#include "server/demo_database.h"
#include "server/read_connection.h"
#include "server/value_exchange.h"
#include "server/value_server.h"
#include "template/internet_transfer.h"
#include "template/xml_http_request.h"
#include "worked_example.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds per call of `work`, over at least `minimum` calls and 0.5 s.
double microsPerCall(const std::function<void()>& work, int minimum = 20) {
  work();  // warm
  int calls = 0;
  auto start = Clock::now();
  while (calls < minimum || Clock::now() - start < std::chrono::milliseconds(500)) {
    work();
    ++calls;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

using testsupport::kWorkedRequest;

// An order of `lines` lines, with its request.
std::string addBigOrder(const std::string& path, const std::string& id, int lines) {
  valueserver::Database db(path, valueserver::Database::Mode::ReadWrite);
  db.execute("BEGIN");
  db.prepare("INSERT INTO \"Order\" VALUES ('" + id + "', '0000000000000001', 'BIG', '01/01/2024', 0)").step();
  valueserver::Statement line = db.prepare("INSERT INTO Line VALUES (?1, ?2, ?3, 'Bolt', 2, 0.7)");
  for (int n = 0; n < lines; ++n) {
    line.reset();
    line.bind(1, id + "-" + std::to_string(n)).bind(2, id).bind(3, static_cast<long long>(lines - n));
    line.step();
  }
  db.execute("COMMIT");
  std::string request = kWorkedRequest;
  request.replace(request.find("0000000000000123"), 16, id);
  return request;
}

}  // namespace

int main() {
  const platform::PrivateFolder dir("bench-server-");
  std::string path = dir / "demo.db";
  valueserver::initDemo(path);
  std::string small = addBigOrder(path, "0000000009000100", 100);
  std::string large = addBigOrder(path, "0000000009010000", 10000);

  valueserver::ServerOptions options;
  options.port = 0;
  options.database = path;
  valueserver::ValueServer server(options);
  server.start();

  valueserver::ReadConnection db(path);
  double inProcess = microsPerCall([&] { valueserver::answerValueRequest(db, kWorkedRequest); });
  double overHttp = microsPerCall([&] {
    templating::XmlHttpRequest request;
    request.open("POST", server.url() + "/ValueReader");
    request.setRequestHeader("Content-Type", "text/xml");
    request.send(kWorkedRequest);
  });
  double per100 = microsPerCall([&] { valueserver::answerValueRequest(db, small); }) / 100;
  double per10000 = microsPerCall([&] { valueserver::answerValueRequest(db, large); }, 3) / 10000;
  double download = microsPerCall([&] {
    templating::InternetTransfer transfer;
    transfer.OpenURL(server.url() + "/ValueReader?mid=" + valueserver::kDemoOrderTemplate,
                     templating::InternetTransfer::icByteArray);
  });

  std::printf("worked request, in process      %9.1f us\n", inProcess);
  std::printf("worked request, over HTTP        %9.1f us  (%.0f exchanges/s; HTTP share %.0f%%)\n", overHttp,
              1e6 / overHttp, 100.0 * (overHttp - inProcess) / overHttp);
  std::printf("table block, per record at 100   %9.2f us\n", per100);
  std::printf("table block, per record at 10000 %9.2f us  (ratio %.2f, linear when near 1)\n", per10000,
              per10000 / per100);
  std::printf("template download (37 KB)        %9.1f us\n", download);
  server.stop();
  return 0;
}
