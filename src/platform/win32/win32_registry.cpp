/*
 * Wraps registry keys under the local machine or current user root behind the RegistryKey
 * interface, returning raw Win32 status codes as RegistryStatus. CreateKey, OpenKey and
 * OpenKeyToRead open a handle with fixed access and pass it to Wrap. Wrap builds a
 * Win32RegistryKey that owns the handle, but only on success. That key reads, writes, deletes and
 * lists string values. An exception from the text conversions or from allocation is reported as
 * ERROR_NOT_ENOUGH_MEMORY.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// Keys from CreateKey and OpenKey may read and write values but not enumerate or create subkeys.
constexpr REGSAM kValueAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;
// ERROR_NOT_ENOUGH_MEMORY: what a failed conversion of our own is reported as.
constexpr RegistryStatus kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

// Any root other than LocalMachine maps to the current user.
HKEY RootKey(RegistryRoot root) noexcept {
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(UniqueRegistryKey key) noexcept : key_(std::move(key)) {}

  RegistryStatus SetString(const std::string& name, const std::string& data) noexcept override {
    try {
      const std::wstring wideData = Widen(data);
      // REG_SZ: the size counts the terminating NUL.
      const DWORD bytes = static_cast<DWORD>((wideData.size() + 1) * sizeof(wchar_t));
      return RegSetValueExW(key_.Get(), Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideData.c_str()),
                            bytes);
    } catch (...) {
      return kOutOfMemory;
    }
  }

  RegistryStatus GetString(const std::string& name, std::string& data) noexcept override {
    try {
      const std::wstring wideName = Widen(name);
      DWORD type = 0;
      DWORD bytes = 0;
      // With no buffer, this call only reports the value's type and byte size.
      LSTATUS status = RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type, nullptr, &bytes);
      // The value may change between the two calls; ask again while it grows.
      std::wstring buffer;
      while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        // Checked on every pass, because the value's type may have changed between calls.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATATYPE;
        // One spare character allows for an odd byte count and a missing terminator: 7 bytes gives
        // 3 + 1 = 4 characters.
        buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(key_.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &got);
        if (status == ERROR_SUCCESS) {
          // The stored string need not end in a NUL; it ends at the first one.
          buffer.resize(got / sizeof(wchar_t));
          // When no NUL is present, find returns npos and the whole buffer is kept.
          data = Narrow(buffer.substr(0, buffer.find(L'\0')));
          return ERROR_SUCCESS;
        }
        // On ERROR_MORE_DATA, got holds the size now needed, so the next pass allocates for the
        // grown value.
        bytes = got;
      }
      return status;
    } catch (...) {
      return kOutOfMemory;
    }
  }

  RegistryStatus DeleteValue(const std::string& name) noexcept override {
    try {
      return RegDeleteValueW(key_.Get(), Widen(name).c_str());
    } catch (...) {
      return kOutOfMemory;
    }
  }

  RegistryStatus ValueNames(std::vector<std::string>& names) noexcept override {
    try {
      DWORD longest = 0;
      LSTATUS status = RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        &longest, nullptr, nullptr, nullptr);
      if (status != ERROR_SUCCESS) return status;
      std::vector<std::string> found;
      // Value names are at most 16,383 characters; a value added meanwhile may be longer than the longest seen.
      std::wstring name(std::max<DWORD>(longest, 260) + 1, L'\0');
      for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        status = RegEnumValueW(key_.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // One widening to the largest possible name; the decrement makes the next pass read the
        // same index again.
        if (status == ERROR_MORE_DATA && name.size() < 16384) {
          name.assign(16384, L'\0');
          --index;
          continue;
        }
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return status;
        found.push_back(Narrow(std::wstring_view(name.data(), length)));
      }
      names = std::move(found);
      return ERROR_SUCCESS;
    } catch (...) {
      return kOutOfMemory;
    }
  }

 private:
  UniqueRegistryKey key_;
};

// On failure the caller's key is left as it was, and the handle passed in is released when this
// returns.
RegistryStatus Wrap(RegistryStatus status, UniqueRegistryKey handle, std::unique_ptr<RegistryKey>& key) noexcept {
  if (status != ERROR_SUCCESS) return status;
  try {
    key = std::make_unique<Win32RegistryKey>(std::move(handle));
    return ERROR_SUCCESS;
  } catch (...) {
    return kOutOfMemory;
  }
}

}  // namespace

RegistryStatus Win32Registry::CreateKey(RegistryRoot root, const std::string& path,
                                        std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    UniqueRegistryKey handle;
    const LSTATUS status = RegCreateKeyExW(RootKey(root), Widen(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           kValueAccess, nullptr, handle.Put(), nullptr);
    return Wrap(status, std::move(handle), key);
  } catch (...) {
    return kOutOfMemory;
  }
}

RegistryStatus Win32Registry::OpenKey(RegistryRoot root, const std::string& path,
                                      std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    UniqueRegistryKey handle;
    // Unlike CreateKey, this fails when the key does not exist.
    const LSTATUS status = RegOpenKeyExW(RootKey(root), Widen(path).c_str(), 0, kValueAccess, handle.Put());
    return Wrap(status, std::move(handle), key);
  } catch (...) {
    return kOutOfMemory;
  }
}

RegistryStatus Win32Registry::OpenKeyToRead(RegistryRoot root, const std::string& path,
                                            std::unique_ptr<RegistryKey>& key) noexcept {
  try {
    UniqueRegistryKey handle;
    // Opens with query rights only, so only reads can succeed on this key.
    const LSTATUS status = RegOpenKeyExW(RootKey(root), Widen(path).c_str(), 0, KEY_QUERY_VALUE, handle.Put());
    return Wrap(status, std::move(handle), key);
  } catch (...) {
    return kOutOfMemory;
  }
}

}  // namespace kavelin::platform::win32
