// Whether bytes are a template the engine opens, without a file of the caller's.
#pragma once

#include <string>

namespace word {

// Reads `bytes` as Documents::Open reads a file, and lets the result go: a
// package is read, parsed and indexed; a legacy binary Word file, RTF or an
// OpenDocument text (told by its content) is checked and converted through
// the process's shared converter (converter.h), in a private temporary
// folder, and the converted package is read. Throws the failure Open would (5792 "cannot be
// opened as a Word document: <cause>", or the converter's), naming the
// template `name`. May be called from any thread at the same time.
void checkPackage(const std::string& name, std::string bytes);

}  // namespace word
