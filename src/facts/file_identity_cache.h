#pragma once
// Facts about files kept while each file stays as it was: a value is found
// only when the file's identity (volume and file ID, size, last-write and
// change times) is what it was when the value was stored. Holds a bounded
// number of files, dropping the one used least recently.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/file_system.h"

namespace kavelin {

template <typename Value>
class FileIdentityCache {
 public:
  explicit FileIdentityCache(std::size_t capacity) noexcept : capacity_(capacity) {}

  // The value stored for the file as it stands, or nullptr.
  [[nodiscard]] const Value* Find(const std::string& path, const platform::FileIdentity& identity) {
    const auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second->Identity == identity)) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->Stored;
  }

  void Store(const std::string& path, const platform::FileIdentity& identity, Value value) {
    if (capacity_ == 0) return;
    if (const auto found = entries_.find(path); found != entries_.end()) {
      found->second->Identity = identity;
      found->second->Stored = std::move(value);
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    if (entries_.size() >= capacity_) {
      entries_.erase(order_.back().Path);
      order_.pop_back();
    }
    order_.push_front(Entry{path, identity, std::move(value)});
    entries_.emplace(path, order_.begin());
  }

  [[nodiscard]] std::size_t Size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::string Path;
    platform::FileIdentity Identity;
    Value Stored;
  };
  using Order = std::list<Entry>;  // most recently used first

  std::size_t capacity_;
  Order order_;
  std::unordered_map<std::string, typename Order::iterator> entries_;
};

}  // namespace kavelin
