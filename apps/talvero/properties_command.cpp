// talvero properties FILE: the control's property page on a property bag
// file, as a page author's tool shows it; applying saves the bag.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "gui.h"
#include "platform/failure.h"

namespace app {

namespace {

const char* const usageLine = "properties FILE";

const char* const helpText =
    "\n"
    "Opens the generator control's property page General on the property bag\n"
    "FILE (a missing file is a new control's properties). OK or Apply write\n"
    "the page's fields to the control, which saves them into FILE.\n"
    "Exit status: 0, 1 when FILE could not be read or written, 2 for a usage\n"
    "error.\n";

// Returns the exit status along with the message, so that a catch block can end with it.
int failed(const std::string& path, const platform::Failure& failure) {
  std::fprintf(stderr, "talvero properties: %s: %s\n", path.c_str(), failure.what());
  return 1;
}

int propertiesCommand(const std::vector<std::string>& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("usage: talvero %s\n%s", usageLine, helpText);
    return 0;
  }
  // A leading dash is taken for a mistyped option, not a file; a bag really named -x can be passed
  // as ./-x.
  if (args.size() != 1 || args[0].starts_with("-")) {
    std::fprintf(stderr, "talvero properties: one property bag FILE is needed\nusage: talvero %s\n", usageLine);
    return 2;
  }
  try {
    // Failures reach the user by two ways: those handed to the callback are printed and the 1 from
    // failed() is dropped, leaving the status to editProperties, while one thrown out of it ends
    // the command with 1.
    return editProperties(args[0], [&args](const platform::Failure& failure) { failed(args[0], failure); });
  } catch (const platform::Failure& failure) {
    return failed(args[0], failure);
  }
}

}  // namespace

static const bool registered = registerCommand({"properties", usageLine, propertiesCommand});

}  // namespace app
