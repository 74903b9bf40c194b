/*
 * Keeps keys in a map from a lower-cased root-and-path name to a map of values keyed by
 * lower-cased value name, each value keeping the name as first written. The three open calls hand
 * out key objects that hold the registry and the key name and go through keys_ on every call.
 * DenyWrites refuses value writes, deletes, CreateKey and OpenKey of an existing key, while
 * OpenKeyToRead and reads still work. Any exception, such as a failed allocation, is reported as
 * access denied.
 */
#include "platform/fake/fake_registry.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kavelin::platform::fake {
namespace {

// Each byte goes through unsigned char so bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

class FakeRegistryKey final : public RegistryKey {
 public:
  FakeRegistryKey(FakeRegistry& owner, std::string keyName) : owner_(owner), keyName_(std::move(keyName)) {}

  // A later write with other casing replaces the data but keeps the first spelling; writing Foo
  // and then FOO lists Foo.
  RegistryStatus SetString(const std::string& name, const std::string& data) noexcept override {
    if (owner_.DenyWrites) return kRegistryAccessDenied;
    try {
      auto& value = owner_.keys_[keyName_][Lower(name)];
      if (value.Name.empty()) value.Name = name;
      value.Data = data;
      return kRegistrySuccess;
    } catch (...) {
      return kRegistryAccessDenied;
    }
  }

  RegistryStatus GetString(const std::string& name, std::string& data) noexcept override {
    try {
      // operator[] adds an empty entry if the key name is missing, so a read of a missing key
      // finds no value and reports not found.
      const auto& values = owner_.keys_[keyName_];
      const auto it = values.find(Lower(name));
      if (it == values.end()) return kRegistryNotFound;
      data = it->second.Data;
      return kRegistrySuccess;
    } catch (...) {
      return kRegistryAccessDenied;
    }
  }

  RegistryStatus ValueNames(std::vector<std::string>& names) noexcept override {
    try {
      std::vector<std::string> found;
      // Names come out in the order of their lower-case forms, in their stored spelling.
      for (const auto& [lower, value] : owner_.keys_[keyName_]) found.push_back(value.Name);
      names = std::move(found);
      return kRegistrySuccess;
    } catch (...) {
      return kRegistryAccessDenied;
    }
  }

  RegistryStatus DeleteValue(const std::string& name) noexcept override {
    if (owner_.DenyWrites) return kRegistryAccessDenied;
    try {
      return owner_.keys_[keyName_].erase(Lower(name)) != 0 ? kRegistrySuccess : kRegistryNotFound;
    } catch (...) {
      return kRegistryAccessDenied;
    }
  }

 private:
  FakeRegistry& owner_;
  std::string keyName_;
};

// LocalMachine with Software\X gives hklm\software\x; every other root maps to hkcu.
std::string FakeRegistry::KeyName(RegistryRoot root, const std::string& path) {
  return (root == RegistryRoot::LocalMachine ? "hklm\\" : "hkcu\\") + Lower(path);
}

RegistryStatus FakeRegistry::CreateKey(RegistryRoot root, const std::string& path,
                                       std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    // Keys are opened for writing values, which an account without the
    // rights is refused even when the key exists.
    if (DenyWrites) return kRegistryAccessDenied;
    const std::string name = KeyName(root, path);
    // Adds an empty value map for a new key and leaves an existing key's values untouched.
    keys_[name];
    key = std::make_unique<FakeRegistryKey>(*this, name);
    return kRegistrySuccess;
  } catch (...) {
    return kRegistryAccessDenied;
  }
}

RegistryStatus FakeRegistry::OpenKey(RegistryRoot root, const std::string& path,
                                     std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    const std::string name = KeyName(root, path);
    // A missing key is reported as not found even under DenyWrites; only an existing one is
    // denied.
    if (!keys_.count(name)) return kRegistryNotFound;
    if (DenyWrites) return kRegistryAccessDenied;
    key = std::make_unique<FakeRegistryKey>(*this, name);
    return kRegistrySuccess;
  } catch (...) {
    return kRegistryAccessDenied;
  }
}

RegistryStatus FakeRegistry::OpenKeyToRead(RegistryRoot root, const std::string& path,
                                           std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    // Reading needs no write rights.
    const std::string name = KeyName(root, path);
    if (!keys_.count(name)) return kRegistryNotFound;
    key = std::make_unique<FakeRegistryKey>(*this, name);
    return kRegistrySuccess;
  } catch (...) {
    return kRegistryAccessDenied;
  }
}

// The pointer is into keys_ and lasts until a key is added or removed.
const FakeRegistry::Values* FakeRegistry::ValuesOf(RegistryRoot root, const std::string& path) const {
  const auto it = keys_.find(KeyName(root, path));
  return it == keys_.end() ? nullptr : &it->second;
}

}  // namespace kavelin::platform::fake
