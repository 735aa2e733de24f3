// Running the built programs in tests: with their output captured,
// and the reference value server on a free loopback port.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "process.h"

namespace appstest {

using testsupport::Outcome;

// Runs the program `binary` with `args` in `cwd`, with the environment given
// as "NAME=value" words in front, and `input` on its standard input.
inline Outcome program(const std::string& binary, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::vector<std::string>& environment = {},
                       const std::string& input = {}) {
  return testsupport::runProgram(binary, args, cwd, environment, input);
}

inline Outcome talvero(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::vector<std::string>& environment = {}, const std::string& input = {}) {
  return program(TALVERO_BINARY, args, cwd, environment, input);
}

// talvero-server on the demo data (with `orders` orders), on a free port of
// 127.0.0.1.
class DemoServerProcess {
 public:
  explicit DemoServerProcess(int orders = 4) {
    const std::string db = (data_ / "demo.db").string();
    if (testsupport::runProgram(TALVERO_SERVER_BINARY, {"--init-demo", db, "--orders", std::to_string(orders)})
            .status != 0) {
      throw std::runtime_error("no demo database");
    }
    server_ = std::make_unique<testsupport::RunningProgram>(TALVERO_SERVER_BINARY,
                                                            std::vector<std::string>{"--db", db, "--port", "0"});
    const std::string line = server_->readLine();
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("on (http://\\S+) "))) throw std::runtime_error(line);
    url_ = match[1];
  }
  const std::string& url() const { return url_; }
  std::string database() const { return (data_ / "demo.db").string(); }

 private:
  testsupport::TempDir data_;
  std::unique_ptr<testsupport::RunningProgram> server_;
  std::string url_;
};

inline const char* const orderTemplate = "0000000000000001";
inline std::string orderId(int k) {
  char text[17];
  std::snprintf(text, sizeof text, "%016d", 121 + k);
  return text;
}
inline std::string orderNumber(int k) { return "CMD-2024-" + std::to_string(121 + k); }

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace appstest
