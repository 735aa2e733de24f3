// Objects that live as long as their owner, at addresses that never change.
// They are made in large blocks, so that neither making nor freeing them
// costs an allocation each: a document's index holds hundreds of thousands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace word::detail {

template <class T>
class Pool {
 public:
  // A default-constructed object.
  T& emplace_back() {
    if (used_ == kPerBlock) {
      blocks_.push_back(std::make_unique<T[]>(kPerBlock));
      used_ = 0;
    }
    return blocks_.back()[used_++];
  }

  template <class Visit>
  void forEach(Visit&& visit) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const std::size_t count = b + 1 == blocks_.size() ? used_ : kPerBlock;
      for (std::size_t i = 0; i < count; ++i) visit(blocks_[b][i]);
    }
  }

 private:
  static constexpr std::size_t kPerBlock = std::max<std::size_t>(1, (64 << 10) / sizeof(T));
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t used_ = kPerBlock;
};

}  // namespace word::detail
