#include "platform/program_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/failure.h"

namespace platform {

namespace {

std::filesystem::path inModulesFolder(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw errors::fileNotFound(fileName + " (the program's own folder is unknown: " + error.message() + ")");
  return (program.parent_path() / TALVERO_MODULES_FROM_PROGRAM / fileName).lexically_normal();
}

}  // namespace

void* moduleFunction(const std::string& fileName, const std::string& symbol) {
  const std::filesystem::path path = inModulesFolder(fileName);
  // An absolute path: the loader searches no folder for it. A module already
  // loaded is found again, and dlopen serialises concurrent loads itself.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw errors::fileNotFound(path.string() + ": " + dlerror());
  void* function = dlsym(module, symbol.c_str());
  if (function == nullptr) throw errors::objectMissing(path.string() + " has no " + symbol);
  return function;
}

}  // namespace platform
