/*
 * Finds the screen's entry point in the GUI module at run time and calls it.
 */
#include "screen_command.h"

#include <cstdio>

#include "platform/failure.h"
#include "platform/program_module.h"

namespace app {

int screenCommand(const std::optional<std::string>& host) {
  ScreenEntry* screen = nullptr;
  try {
    // The cast checks nothing; the module's own static_assert holds its function to ScreenEntry.
    screen = reinterpret_cast<ScreenEntry*>(platform::moduleFunction(kGuiModule, kScreenEntry));
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "vezezivaz: the screen cannot be shown: %s\n", failure.what());
    return 1;
  }
  return screen(host);
}

}  // namespace app
