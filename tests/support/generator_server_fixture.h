// The reference value server with the demo data on a free loopback port,
// shared by a suite, and a private TEMP for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "scoped_environment.h"
#include "server/database.h"
#include "server/demo_database.h"
#include "server/template_store.h"
#include "server/value_server.h"

namespace generator::testing {

using testsupport::ScopedEnvironment;

class DemoServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new testsupport::TempDir;
    const std::string db = (data_->path() / "demo.db").string();
    valueserver::initDemo(db);
    valueserver::ServerOptions options;
    options.port = 0;
    options.database = db;
    server_ = new valueserver::ValueServer(options);
    server_->start();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete data_;
  }

  static std::string host() { return server_->url(); }
  static std::vector<std::string> orders() { return valueserver::demoOrderIds(); }
  static std::string orderTemplate() { return valueserver::kDemoOrderTemplate; }
  // Stores `bytes` as a further template of the order table; returns its id.
  static std::string addOrderTemplate(const std::string& bytes) {
    valueserver::Database db((data_->path() / "demo.db").string(), valueserver::Database::Mode::ReadWrite);
    return valueserver::TemplateStore(db).add("ORD", "order", bytes);
  }

  // Every name in TEMP.
  std::vector<std::string> tempEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::string tempPath(const std::string& name) const { return (temp_ / name).string(); }

  testsupport::TempDir outside_;  // made before TEMP is changed, so outside it
  testsupport::TempDir temp_;
  ScopedEnvironment tempVariable_{"TEMP", temp_.path().string()};

 private:
  static inline testsupport::TempDir* data_ = nullptr;
  static inline valueserver::ValueServer* server_ = nullptr;
};

// The order numbers of the demo orders, in order.
inline std::string demoOrderNumber(int k) { return "CMD-2024-" + std::to_string(121 + k); }

}  // namespace generator::testing
