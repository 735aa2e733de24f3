#include "command_output.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {

std::optional<std::string> commandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return pclose(pipe) == 0 ? std::optional<std::string>(text) : std::nullopt;
}

std::string pdfText(const std::filesystem::path& pdf) {
  const auto text = commandOutput("pdftotext -layout '" + pdf.string() + "' - 2>&1");
  EXPECT_TRUE(text.has_value()) << "pdftotext could not read " << pdf;
  return text.value_or("");
}

}  // namespace testsupport
