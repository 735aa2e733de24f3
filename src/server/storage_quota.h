// How many bytes the stored templates may take, counted in the bytes of the
// templates themselves: all of them, and those of one table code. An upload
// that would go beyond either is refused.
#pragma once

#include <cstdint>

namespace valueserver {

struct StorageQuota {
  std::uint64_t totalBytes = std::uint64_t{1} << 30;    // 1 GiB
  std::uint64_t tableBytes = std::uint64_t{256} << 20;  // 256 MiB
};

}  // namespace valueserver
