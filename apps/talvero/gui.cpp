#include "gui.h"

#include <cstdio>

#include "gui_module.h"
#include "platform/program_module.h"

namespace app {

namespace {

// The module's function, or nullptr after telling the user why the screens
// cannot be shown.
template <typename Function>
Function* guiFunction(const char* symbol) {
  try {
    return reinterpret_cast<Function*>(platform::moduleFunction(kGuiModule, symbol));
  } catch (const platform::Failure& failure) {
    std::fprintf(stderr, "talvero: the screens cannot be shown: %s\n", failure.what());
    return nullptr;
  }
}

}  // namespace

int withGuiScreen(const std::function<int(HostScreen&)>& use) {
  WithGuiScreen* show = guiFunction<WithGuiScreen>(kWithGuiScreen);
  return show != nullptr ? show(use) : 1;
}

int editProperties(const std::string& path, const std::function<void(const platform::Failure&)>& failed) {
  EditProperties* edit = guiFunction<EditProperties>(kEditProperties);
  return edit != nullptr ? edit(path, failed) : 1;
}

}  // namespace app
