// An ordered map from text to text with exact (case-sensitive) keys.
//
// Keys keep their insertion order. Adding a key that is present fails with
// number 457; reading an absent key through Item adds it with an empty item.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class Dictionary {
 public:
  Dictionary() = default;
  Dictionary(const Dictionary& other);
  Dictionary& operator=(const Dictionary& other);
  Dictionary(Dictionary&&) noexcept = default;
  Dictionary& operator=(Dictionary&&) noexcept = default;

  void Add(const std::string& key, const std::string& item);  // throws 457 when present
  bool Exists(const std::string& key) const;
  std::string& Item(const std::string& key);  // adds an empty item when absent
  void Remove(const std::string& key);        // throws 5 when absent
  void RemoveAll();
  int Count() const { return static_cast<int>(entries_.size()); }
  std::vector<std::string> Keys() const;
  std::vector<std::string> Items() const;

 private:
  using Entries = std::list<std::pair<std::string, std::string>>;
  void addToIndex(Entries::iterator entry);

  Entries entries_;
  // Keys are views of the entries' own keys: list entries never move.
  std::unordered_map<std::string_view, Entries::iterator> index_;
};

}  // namespace platform
