// A reference server on a fresh demo database, on a free loopback port, for
// suites that link the server library.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "docx_builder.h"
#include "server/database.h"
#include "server/demo_database.h"
#include "server/value_server.h"
#include "template/xml_http_request.h"

namespace testsupport {

struct Reply {
  long status;
  std::string body;
};

class DemoServer {
 public:
  // `adjust` changes the options before the start.
  explicit DemoServer(std::size_t maxBodyBytes = 16 * 1024 * 1024,
                      const std::function<void(valueserver::ServerOptions&)>& adjust = {})
      : db_(dir_ / "demo.db") {
    valueserver::initDemo(db_);
    valueserver::ServerOptions options;
    options.port = 0;
    options.database = db_;
    options.maxBodyBytes = maxBodyBytes;
    if (adjust) adjust(options);
    server_ = std::make_unique<valueserver::ValueServer>(options);
    server_->start();
  }

  std::string host() const { return server_->url(); }
  int port() const { return server_->port(); }
  const std::string& database() const { return db_; }

  Reply post(const std::string& path, const std::string& body, bool xml = true) const {
    templating::XmlHttpRequest request;
    request.open("POST", host() + path);
    if (xml) request.setRequestHeader("Content-Type", "text/xml");
    request.send(body);
    return {request.status(), request.responseText()};
  }
  Reply get(const std::string& path) const {
    templating::XmlHttpRequest request;
    request.open("GET", host() + path);
    request.send();
    return {request.status(), request.responseText()};
  }

  // One value of a query of the test's own, read-only.
  std::string scalar(const std::string& sql) const {
    valueserver::Database db(db_, valueserver::Database::Mode::ReadOnly);
    valueserver::Statement query = db.prepare(sql);
    return query.step() ? query.text(0).value_or("NULL") : "";
  }

 private:
  testsupport::TempDir dir_;
  std::string db_;
  std::unique_ptr<valueserver::ValueServer> server_;
};

}  // namespace testsupport
