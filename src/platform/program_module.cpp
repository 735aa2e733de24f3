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

// The function `symbol` of the library `file`, named `shown` in failures.
void* functionOf(const char* file, const std::string& shown, const std::string& symbol) {
  // A library already loaded is found again, and dlopen serialises
  // concurrent loads itself.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw errors::fileNotFound(shown + ": " + dlerror());
  void* function = dlsym(library, symbol.c_str());
  if (function == nullptr) throw errors::objectMissing(shown + " has no " + symbol);
  return function;
}

}  // namespace

void* moduleFunction(const std::string& fileName, const std::string& symbol) {
  // An absolute path: the loader searches no folder for it.
  const std::filesystem::path path = inModulesFolder(fileName);
  return functionOf(path.c_str(), path.string(), symbol);
}

void* libraryFunction(const std::string& soname, const std::string& symbol) {
  if (soname.find('/') != std::string::npos) throw errors::fileNotFound(soname + ": not a library's soname");
  return functionOf(soname.c_str(), soname, symbol);
}

}  // namespace platform
