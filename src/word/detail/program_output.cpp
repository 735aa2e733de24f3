#include "word/detail/program_output.h"

#include <sstream>

namespace word::detail {

std::string shortenedOutput(const std::string& output, std::size_t limit) {
  std::string joined;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    if (!joined.empty()) joined += " / ";
    joined += line.substr(first, last - first + 1);
  }
  if (joined.size() <= limit) return joined;
  std::size_t start = joined.size() - limit;
  while (start < joined.size() && (static_cast<unsigned char>(joined[start]) & 0xC0) == 0x80) ++start;
  return "..." + joined.substr(start);
}

}  // namespace word::detail
