// The command line of one vezezivaz subcommand: options with a value
// ("--host URL" or "--host=URL"), flags, and positional words.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

struct Arguments {
  std::map<std::string, std::string> values;  // "--host" -> URL
  std::set<std::string> flags;                // "--explain"
  std::vector<std::string> positional;
  bool help = false;

  std::optional<std::string> value(const std::string& option) const {
    auto found = values.find(option);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  bool flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Reads `argv` against the options and flags a command knows; the problem
// in words when it does not fit.
std::optional<std::string> parseArguments(const std::vector<std::string>& argv,
                                          const std::set<std::string>& valueOptions,
                                          const std::set<std::string>& flagOptions, Arguments& out);

}  // namespace app
