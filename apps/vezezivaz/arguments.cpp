/*
 * Sorts a subcommand's words in one pass into help, positional words, option values and flags, and
 * stops at the first misfit with the earlier words already in `out`.
 */
#include "arguments.h"

namespace app {

std::optional<std::string> parseArguments(const std::vector<std::string>& argv,
                                          const std::set<std::string>& valueOptions,
                                          const std::set<std::string>& flagOptions, Arguments& out) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    // An empty word and a lone "-" count as positional.
    if (arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (valueOptions.count(name)) {
      if (equals != std::string::npos) {
        out.values[name] = arg.substr(equals + 1);
      } else if (i + 1 < argv.size()) {
        // The next word is taken whatever it looks like: "--host --help" makes "--help" the host.
        out.values[name] = argv[++i];
      } else {
        return name + " needs a value";
      }
    } else if (flagOptions.count(arg)) {
      out.flags.insert(arg);
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  return std::nullopt;
}

}  // namespace app
