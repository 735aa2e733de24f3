// What the fuzz targets share: a scratch folder of the process's own and
// the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "docx_builder.h"
#include "platform/failure.h"
#include "word/converter.h"

namespace fuzzing {

// A folder that lives as long as the process, removed at its exit.
inline const testsupport::TempDir& scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// Legacy files are converted by the office program, which is not what is
// fuzzed: every conversion fails as an office program that refuses the file.
class NoConverter : public word::Converter {
 public:
  std::vector<std::exception_ptr> convertAll(const std::vector<word::Conversion>& jobs) override {
    return std::vector<std::exception_ptr>(
        jobs.size(), std::make_exception_ptr(platform::Failure(5792, "not converted while fuzzing")));
  }
};

inline std::string bytesOf(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
