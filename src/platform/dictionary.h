// An ordered map from text to text with exact (case-sensitive) keys.
//
// Keys keep their insertion order. Adding a key that is present fails with
// number 457; reading an absent key through Item adds it with an empty item.
//
// Each entry is one allocation holding its key, its item and its links in
// both the insertion order and its hash bucket (an item longer than a short
// string still has its own). References returned by Item stay valid until
// that entry is removed. Not thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Dictionary {
 public:
  Dictionary() = default;
  ~Dictionary();
  Dictionary(const Dictionary& other);
  Dictionary& operator=(const Dictionary& other);
  Dictionary(Dictionary&& other) noexcept;
  Dictionary& operator=(Dictionary&& other) noexcept;

  void Add(const std::string& key, const std::string& item);  // throws 457 when present
  bool Exists(const std::string& key) const;
  std::string& Item(const std::string& key);  // adds an empty item when absent
  void Remove(const std::string& key);        // throws 5 when absent
  void RemoveAll();
  int Count() const { return static_cast<int>(count_); }
  std::vector<std::string> Keys() const;
  std::vector<std::string> Items() const;

 private:
  struct Entry;

  Entry* find(std::string_view key, std::size_t hash) const;
  // Appends a new entry; `key` must be absent.
  Entry& append(std::string_view key, std::size_t hash, std::string_view item);
  void growIfFull();
  Entry*& bucketOf(std::size_t hash) const;
  void swap(Dictionary& other) noexcept;

  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
  std::size_t count_ = 0;
  // Heads of the hash chains; a power of two of them, or none while empty.
  mutable std::vector<Entry*> buckets_;
};

}  // namespace platform
