// What the fuzz targets share: a scratch folder of the process's own and
// the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "docx_builder.h"

namespace fuzzing {

// A folder that lives as long as the process, removed at its exit.
inline const testsupport::TempDir& scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

inline std::string bytesOf(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
