// Whether bytes are a package the engine opens, without a file.
#pragma once

#include <string>

namespace word {

// Reads, parses and indexes `bytes` as Documents::Open reads a file, and
// lets the result go. Throws the failure Open would (5792 "cannot be opened
// as a Word document: <cause>"), naming the package `name`.
void checkPackage(const std::string& name, std::string bytes);

}  // namespace word
