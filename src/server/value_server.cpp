#include "server/value_server.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include "server/detail/bounded_http_server.h"

#include "platform/failure.h"
#include "platform/message_pump.h"
#include "server/database.h"
#include "server/detail/bounded_http_server.h"
#include "server/detail/connection_pool.h"
#include "server/refusal.h"
#include "server/template_store.h"
#include "server/value_exchange.h"
#include "server/verification.h"

namespace valueserver {

namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kWordPackage = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

std::string requiredParam(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) throw Refusal(400, std::string("Missing query parameter '") + name + "'");
  return request.get_param_value(name);
}

std::string defaultText(int status, std::size_t maxBodyBytes) {
  switch (status) {
    case 404: return "Not found";
    case 413:
      // The HTTP library also caps form-encoded bodies, at 8192 bytes.
      return "Request body too large: at most " + std::to_string(maxBodyBytes) +
             " bytes, or 8192 bytes when sent as application/x-www-form-urlencoded";
    default: return "HTTP " + std::to_string(status);
  }
}

}  // namespace

struct ValueServer::Running {
  explicit Running(const ConnectionLimits& limits) : http(limits) {}
  BoundedHttpServer http;
  std::thread thread;
};

namespace {

class Exchanges {
 public:
  explicit Exchanges(const ServerOptions& options) : options_(options), pool_(options.database) {}

  void get(const httplib::Request& request, httplib::Response& response) {
    guarded(response, [&] {
      if (request.path == options_.base + "/ValueReader") return downloadTemplate(request, response);
      if (request.path == options_.base + "/ValueParser") return tableList(response);
      throw Refusal(404, "Not found");
    });
  }

  void post(const httplib::Request& request, httplib::Response& response) {
    guarded(response, [&] {
      if (request.path == options_.base + "/ValueReader") return values(request, response);
      if (request.path == options_.base + "/ValueParser") return verify(request, response);
      if (request.path == options_.base + "/UploadDocument") return upload(request, response);
      throw Refusal(404, "Not found");
    });
  }

 private:
  template <class Body>
  static void guarded(httplib::Response& response, Body body) {
    try {
      body();
    } catch (const Refusal& refusal) {
      response.status = refusal.status();
      response.set_content(refusal.what(), kText);
    } catch (...) {
      platform::Failure failure = platform::asFailure(std::current_exception());
      response.status = 500;
      response.set_content("Server error " + std::to_string(failure.number()) + " : " + failure.description(), kText);
    }
  }

  void downloadTemplate(const httplib::Request& request, httplib::Response& response) {
    std::string id = requiredParam(request, "mid");
    auto lease = pool_.lease();
    ReadConnection::Snapshot snapshot(*lease);
    auto bytes = TemplateStore(snapshot.db()).templateBytes(id);
    if (!bytes) throw Refusal(404, "Unknown template id '" + id + "'");
    response.set_content(*bytes, kWordPackage);
  }

  void tableList(httplib::Response& response) {
    auto lease = pool_.lease();
    ReadConnection::Snapshot snapshot(*lease);
    response.set_content(TemplateStore(snapshot.db()).tableList(), kText);
  }

  void values(const httplib::Request& request, httplib::Response& response) {
    auto lease = pool_.lease();
    response.set_content(answerValueRequest(*lease, request.body), kXml);
  }

  void verify(const httplib::Request& request, httplib::Response& response) {
    auto lease = pool_.lease();
    response.set_content(answerVerification(*lease, request.body), kXml);
  }

  void upload(const httplib::Request& request, httplib::Response& response) {
    std::string code = requiredParam(request, "ObjSql");
    Database db(options_.database, Database::Mode::ReadWrite);
    response.set_content(TemplateStore(db).upload(code, request.body, options_.checkPackage, options_.quota), kText);
  }

  const ServerOptions& options_;
  ConnectionPool pool_;
};

}  // namespace

ValueServer::ValueServer(ServerOptions options) : options_(std::move(options)) {}

ValueServer::~ValueServer() { stop(); }

int ValueServer::start() {
  if (running_) return port_;
  {
    Database db(options_.database, Database::Mode::ReadOnly);
    TemplateStore(db).check();
  }
  auto running = std::make_unique<Running>(options_.limits);
  auto exchanges = std::make_shared<Exchanges>(options_);
  BoundedHttpServer& http = running->http;
  http.set_payload_max_length(options_.maxBodyBytes);
  http.Get(".*", [exchanges](const httplib::Request& q, httplib::Response& r) { exchanges->get(q, r); });
  http.Post(".*", [exchanges](const httplib::Request& q, httplib::Response& r) { exchanges->post(q, r); });
  http.set_error_handler([max = options_.maxBodyBytes](const httplib::Request&, httplib::Response& r) {
    if (r.body.empty()) r.set_content(defaultText(r.status, max), kText);
  });

  const int port = http.bindExclusively(options_.bind, options_.port);
  if (port < 0) {
    const int error = errno;
    throw platform::Failure(5, "Cannot listen on " + options_.bind + ":" + std::to_string(options_.port) +
                                   (error == EADDRINUSE ? ": the port is in use by another program"
                                                        : std::string(": ") + std::strerror(error)));
  }
  running->thread = std::thread([&http] { http.listen_after_bind(); });
  // stop() only works once the loop runs, so do not return before.
  while (!http.is_running()) platform::sleepMilliseconds(1);
  running_ = std::move(running);
  port_ = port;
  return port_;
}

void ValueServer::stop() {
  if (!running_) return;
  running_->http.stop();
  running_->thread.join();
  running_->http.shutdown();
  running_.reset();
}

int ValueServer::port() const { return port_; }

std::string ValueServer::url() const { return "http://" + options_.bind + ":" + std::to_string(port_) + options_.base; }

}  // namespace valueserver
