// Shared modules installed with the running program, and system libraries,
// loaded only when a command needs them, so that the commands which do not
// never map the libraries they bring in (Qt for the screens, the network
// and printing libraries for the offline commands).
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

// The address of the function `symbol` of the system library `soname`
// ("libcups.so.2"), found where the dynamic loader finds the libraries a
// program links. For the libraries only some commands use (printing, the
// network): linked outright, they and every library they bring in would be
// loaded and bound at each start of the program, whatever the command.
// The library is loaded at the first call and stays loaded. Throws Failure
// 53 naming the library and the loader's reason when it cannot be loaded,
// and 91 when it has no `symbol`.
void* libraryFunction(const std::string& soname, const std::string& symbol);

}  // namespace platform
