#pragma once
// Facts about files kept while each file stays as it was: a value is found
// only when the file's identity (volume and file ID, size, last-write and
// change times, update sequence number) is what it was when the value was
// stored. An identity without an update sequence number (a volume that keeps
// no change journal) cannot tell a rewrite whose times were set back: a cache
// whose values decide anything (the hashes that rules vouch for) stores and
// finds nothing by such an identity, and its caller reads the file again,
// every time. A cache of what is only shown (version strings) accepts it.
//
// Holds a bounded number of files and a bounded number of bytes (a path may
// be 32767 characters long, a value as large as the file gives), dropping the
// ones used least recently.

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace kavelin {

// What one stored value holds beyond the entry itself.
[[nodiscard]] inline std::size_t HeldBytes(const std::string& value) noexcept { return value.size(); }
[[nodiscard]] inline std::size_t HeldBytes(const std::optional<std::vector<std::byte>>& value) noexcept {
  return value ? value->size() : 0;
}

template <typename Value>
class FileIdentityCache {
 public:
  // What an entry costs besides its path and value: the list node, the map
  // node and the identity, roughly.
  static constexpr std::size_t kEntryOverheadBytes = 160;

  enum class Identity : std::uint8_t {
    WithJournal,  // only by an identity that carries an update sequence number
    Any,          // also by size, times and file ID alone
  };

  FileIdentityCache(std::size_t capacity, std::size_t capacityBytes, Identity accepted = Identity::WithJournal) noexcept
      : capacity_(capacity), capacityBytes_(capacityBytes), accepted_(accepted) {}

  // The value stored for the file as it stands, or nullptr.
  [[nodiscard]] const Value* Find(const std::string& path, const platform::FileIdentity& identity) {
    if (!Accepts(identity)) return nullptr;
    const auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second->Identity == identity)) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->Stored;
  }

  // What is stored for the path whatever the file is now, with the identity
  // it was stored by, or nullptr; the order of use is left as it is.
  [[nodiscard]] const Value* Peek(const std::string& path, platform::FileIdentity& identity) const {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return nullptr;
    identity = found->second->Identity;
    return &found->second->Stored;
  }

  void Store(const std::string& path, const platform::FileIdentity& identity, Value value) {
    if (const auto found = entries_.find(path); found != entries_.end()) Drop(found->second);
    const std::size_t cost = Cost(path, value);
    if (!Accepts(identity) || capacity_ == 0 || cost > capacityBytes_) return;
    while (!order_.empty() && (entries_.size() >= capacity_ || bytes_ + cost > capacityBytes_)) {
      Drop(std::prev(order_.end()));
    }
    order_.push_front(Entry{path, identity, std::move(value)});
    entries_.emplace(order_.front().Path, order_.begin());
    bytes_ += cost;
  }

  [[nodiscard]] std::size_t Size() const noexcept { return entries_.size(); }
  [[nodiscard]] std::size_t Bytes() const noexcept { return bytes_; }

 private:
  [[nodiscard]] bool Accepts(const platform::FileIdentity& identity) const noexcept {
    return identity.HasUsn || accepted_ == Identity::Any;
  }
  struct Entry {
    std::string Path;
    platform::FileIdentity Identity;
    Value Stored;
  };
  using Order = std::list<Entry>;  // most recently used first

  static std::size_t Cost(const std::string& path, const Value& value) noexcept {
    return path.size() + HeldBytes(value) + kEntryOverheadBytes;
  }

  void Drop(typename Order::iterator entry) {
    bytes_ -= Cost(entry->Path, entry->Stored);
    entries_.erase(std::string_view(entry->Path));
    order_.erase(entry);
  }

  std::size_t capacity_;
  std::size_t capacityBytes_;
  Identity accepted_;
  std::size_t bytes_ = 0;
  Order order_;
  // Keyed by the path held in the list entry, so each path is held once.
  std::unordered_map<std::string_view, typename Order::iterator> entries_;
};

}  // namespace kavelin
