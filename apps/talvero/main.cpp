/*
 * Picks the command named by the first argument from a registry that other files fill during
 * static initialization, and returns that command's exit status.
 */
#include <cstdio>
#include <map>

#include "command.h"
#include "platform/version.h"

namespace app {

namespace {
std::map<std::string, Command>& commands() {
  // Built on first use, because initializers in other files may register before this file's own
  // statics are ready.
  static std::map<std::string, Command> registry;
  return registry;
}

int usage(FILE* out) {
  std::fprintf(out, "usage: talvero COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& [name, command] : commands()) std::fprintf(out, "  %s\n", command.summary.c_str());
  std::fprintf(out, "\n'talvero COMMAND --help' explains a command; 'talvero --version' tells the version.\n");
  // Help that was asked for goes to stdout and succeeds; after a mistake it goes to stderr with
  // status 2.
  return out == stdout ? 0 : 2;
}
}  // namespace

bool registerCommand(Command command) {
  std::string name = command.name;
  // With a duplicate name, emplace keeps the first command.
  commands().emplace(name, std::move(command));
  return true;
}

}  // namespace app

int main(int argc, char** argv) {
  if (argc < 2) return app::usage(stderr);
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") return app::usage(stdout);
  if (name == "--version") {
    std::fputs(platform::versionText("talvero").c_str(), stdout);
    return 0;
  }
  auto found = app::commands().find(name);
  if (found == app::commands().end()) {
    std::fprintf(stderr, "talvero: unknown command '%s'\n\n", name.c_str());
    return app::usage(stderr);
  }
  return found->second.run(std::vector<std::string>(argv + 2, argv + argc));
}
