// Running an outside tool in a test (pdftotext, python-docx) and reading what it prints.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// What `command` (run by the shell) prints on standard output; nullopt when
// it cannot run or ends with a status other than 0.
std::optional<std::string> commandOutput(const std::string& command);

// The text of a PDF as pdftotext lays it out; fails the test when it cannot be read.
std::string pdfText(const std::filesystem::path& pdf);

// Every amount python-docx reads in the tables of `docx`: the cell texts
// that are a number with a decimal comma and two decimals, blanks made plain
// as by plainBlanks. Fails the test when python-docx cannot read the file.
std::vector<std::string> amountsReadByPythonDocx(const std::filesystem::path& docx);

// `text` with every run of blanks and no-break spaces made one blank.
std::string plainBlanks(const std::string& text);

}  // namespace testsupport
