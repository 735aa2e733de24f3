#include "command_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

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

std::vector<std::string> amountsReadByPythonDocx(const std::filesystem::path& docx) {
  const auto read = commandOutput(
      "/usr/bin/python3 -c \"import docx, re, sys\n"
      "for t in docx.Document(sys.argv[1]).tables:\n"
      "  for r in t.rows:\n"
      "    for c in r.cells:\n"
      "      s = re.sub('[ \\u00a0]+', ' ', c.text).strip()\n"
      "      if re.fullmatch(r'-?[0-9][0-9 ]*,[0-9][0-9]', s): print(s)\" '" +
      docx.string() + "'");
  EXPECT_TRUE(read.has_value()) << "python-docx could not read " << docx;
  std::vector<std::string> amounts;
  std::istringstream lines(read.value_or(""));
  for (std::string line; std::getline(lines, line);) amounts.push_back(line);
  return amounts;
}

std::string plainBlanks(const std::string& text) { return std::regex_replace(text, std::regex("(\u00a0| )+"), " "); }

}  // namespace testsupport
