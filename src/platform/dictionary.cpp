#include "platform/dictionary.h"

#include "platform/failure.h"

namespace platform {

Dictionary::Dictionary(const Dictionary& other) : entries_(other.entries_) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) addToIndex(entry);
}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (this != &other) *this = Dictionary(other);
  return *this;
}

// Keeps the list and the index in step when the index cannot grow.
void Dictionary::addToIndex(Entries::iterator entry) {
  try {
    index_.emplace(entry->first, entry);
  } catch (...) {
    entries_.erase(entry);
    throw;
  }
}

void Dictionary::Add(const std::string& key, const std::string& item) {
  if (index_.count(key)) throw errors::keyAlreadyPresent();
  entries_.emplace_back(key, item);
  addToIndex(std::prev(entries_.end()));
}

bool Dictionary::Exists(const std::string& key) const { return index_.count(key) != 0; }

std::string& Dictionary::Item(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) {
    entries_.emplace_back(key, std::string());
    addToIndex(std::prev(entries_.end()));
    return entries_.back().second;
  }
  return found->second->second;
}

void Dictionary::Remove(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) throw errors::invalidArgument("key \"" + key + "\" not found");
  const Entries::iterator entry = found->second;
  index_.erase(found);  // before the key it views goes
  entries_.erase(entry);
}

void Dictionary::RemoveAll() {
  entries_.clear();
  index_.clear();
}

std::vector<std::string> Dictionary::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  return keys;
}

std::vector<std::string> Dictionary::Items() const {
  std::vector<std::string> items;
  items.reserve(entries_.size());
  for (const auto& entry : entries_) items.push_back(entry.second);
  return items;
}

}  // namespace platform
