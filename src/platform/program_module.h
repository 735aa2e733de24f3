// Shared modules installed with the running program and loaded only when a
// command needs them, so that the commands which do not (the headless ones)
// never map the libraries such a module brings in (Qt, for one).
//
// A module is looked for in the program's modules folder and nowhere else:
// the private library folder at a fixed path from the folder of the
// program's own executable (/proc/self/exe), ../lib/<arch>/talvero from
// /usr/bin once installed, the same layout in a build tree. Never in the
// current folder nor in a folder named by the environment, which would let
// other code run in the program. Thread-safe.
#pragma once

#include <string>

namespace platform {

// The address of the function `symbol` of the module `fileName` of the
// program's modules folder. The module is loaded at the first call, its symbols
// resolved at once, and stays loaded for the life of the process.
// Throws Failure 53 (file not found) naming the module's path and the
// loader's reason when it is missing or cannot be loaded, and 91 (object
// not set) when it has no `symbol`.
void* moduleFunction(const std::string& fileName, const std::string& symbol);

}  // namespace platform
