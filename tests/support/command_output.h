// Running an outside tool in a test (pdftotext, python-docx) and reading what it prints.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// What `command` (run by the shell) prints on standard output; nullopt when
// it cannot run or ends with a status other than 0.
std::optional<std::string> commandOutput(const std::string& command);

// The text of a PDF as pdftotext lays it out; fails the test when it cannot be read.
std::string pdfText(const std::filesystem::path& pdf);

}  // namespace testsupport
