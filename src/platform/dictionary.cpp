#include "platform/dictionary.h"

#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "platform/failure.h"

namespace platform {

// The key's characters follow the entry in the same allocation.
struct Dictionary::Entry {
  Entry* previous = nullptr;  // in insertion order
  Entry* next = nullptr;
  Entry* nextInBucket = nullptr;
  std::size_t hash;
  std::size_t keySize;
  std::string item;

  Entry(std::size_t keyHash, std::string_view key, std::string_view value)
      : hash(keyHash), keySize(key.size()), item(value) {
    std::memcpy(keyData(), key.data(), key.size());
  }
  char* keyData() { return reinterpret_cast<char*>(this + 1); }
  std::string_view key() const { return {reinterpret_cast<const char*>(this + 1), keySize}; }

  static Entry* make(std::size_t hash, std::string_view key, std::string_view value) {
    void* memory = ::operator new(sizeof(Entry) + key.size());
    try {
      return new (memory) Entry(hash, key, value);
    } catch (...) {
      ::operator delete(memory);
      throw;
    }
  }
  static void destroy(Entry* entry) {
    entry->~Entry();
    ::operator delete(entry);
  }
};

namespace {
std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

Dictionary::~Dictionary() { RemoveAll(); }

Dictionary::Dictionary(const Dictionary& other) {
  for (const Entry* entry = other.first_; entry; entry = entry->next) append(entry->key(), entry->hash, entry->item);
}

Dictionary& Dictionary::operator=(const Dictionary& other) {
  if (this != &other) {
    Dictionary copy(other);
    swap(copy);
  }
  return *this;
}

Dictionary::Dictionary(Dictionary&& other) noexcept { swap(other); }

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
  if (this != &other) {
    RemoveAll();
    swap(other);
  }
  return *this;
}

void Dictionary::swap(Dictionary& other) noexcept {
  std::swap(first_, other.first_);
  std::swap(last_, other.last_);
  std::swap(count_, other.count_);
  buckets_.swap(other.buckets_);
}

Dictionary::Entry*& Dictionary::bucketOf(std::size_t hash) const { return buckets_[hash & (buckets_.size() - 1)]; }

Dictionary::Entry* Dictionary::find(std::string_view key, std::size_t hash) const {
  if (buckets_.empty()) return nullptr;
  for (Entry* entry = bucketOf(hash); entry; entry = entry->nextInBucket) {
    if (entry->hash == hash && entry->key() == key) return entry;
  }
  return nullptr;
}

// Keeps at most one entry a bucket on average.
void Dictionary::growIfFull() {
  if (count_ < buckets_.size()) return;
  std::vector<Entry*> buckets(buckets_.empty() ? 16 : 2 * buckets_.size(), nullptr);
  buckets_.swap(buckets);
  for (Entry* entry = first_; entry; entry = entry->next) {
    Entry*& head = bucketOf(entry->hash);
    entry->nextInBucket = head;
    head = entry;
  }
}

Dictionary::Entry& Dictionary::append(std::string_view key, std::size_t hash, std::string_view item) {
  growIfFull();  // before the entry exists, so that a failure leaves nothing half-made
  Entry* entry = Entry::make(hash, key, item);
  Entry*& head = bucketOf(hash);
  entry->nextInBucket = head;
  head = entry;
  entry->previous = last_;
  (last_ ? last_->next : first_) = entry;
  last_ = entry;
  ++count_;
  return *entry;
}

void Dictionary::Add(const std::string& key, const std::string& item) {
  const std::size_t hash = hashOf(key);
  if (find(key, hash)) throw errors::keyAlreadyPresent();
  append(key, hash, item);
}

bool Dictionary::Exists(const std::string& key) const { return find(key, hashOf(key)) != nullptr; }

std::string& Dictionary::Item(const std::string& key) {
  const std::size_t hash = hashOf(key);
  if (Entry* entry = find(key, hash)) return entry->item;
  return append(key, hash, {}).item;
}

void Dictionary::Remove(const std::string& key) {
  const std::size_t hash = hashOf(key);
  Entry* entry = find(key, hash);
  if (!entry) throw errors::invalidArgument("key \"" + key + "\" not found");
  Entry** link = &bucketOf(hash);
  while (*link != entry) link = &(*link)->nextInBucket;
  *link = entry->nextInBucket;
  (entry->previous ? entry->previous->next : first_) = entry->next;
  (entry->next ? entry->next->previous : last_) = entry->previous;
  --count_;
  Entry::destroy(entry);
}

void Dictionary::RemoveAll() {
  for (Entry* entry = first_; entry;) {
    Entry* next = entry->next;
    Entry::destroy(entry);
    entry = next;
  }
  first_ = last_ = nullptr;
  count_ = 0;
  buckets_.clear();
}

std::vector<std::string> Dictionary::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(count_);
  for (const Entry* entry = first_; entry; entry = entry->next) keys.emplace_back(entry->key());
  return keys;
}

std::vector<std::string> Dictionary::Items() const {
  std::vector<std::string> items;
  items.reserve(count_);
  for (const Entry* entry = first_; entry; entry = entry->next) items.push_back(entry->item);
  return items;
}

}  // namespace platform
