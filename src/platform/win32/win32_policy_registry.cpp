#include "platform/win32/win32_policy_registry.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

constexpr RegistryStatus kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;
constexpr DWORD kNotifyFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

HKEY RootKey(RegistryRoot root) noexcept {
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

PolicyValue ValueOf(std::wstring_view name, DWORD type, const std::vector<BYTE>& data, DWORD size) {
  PolicyValue value;
  value.Name = Narrow(name);
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      value.Type = type == REG_SZ ? PolicyValueType::String : PolicyValueType::ExpandString;
      std::wstring text(size / sizeof(wchar_t), L'\0');
      std::copy_n(data.begin(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
      // The stored string need not end in a NUL; it ends at the first one.
      value.Text = Narrow(std::wstring_view(text).substr(0, text.find(L'\0')));
      break;
    }
    case REG_DWORD:
      if (size == sizeof(DWORD)) {
        value.Type = PolicyValueType::Dword;
        value.Number = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                       static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
      }
      break;
    default: break;
  }
  return value;
}

}  // namespace

RegistryStatus Win32PolicyRegistry::ReadValues(RegistryRoot root, const std::string& path,
                                               std::vector<PolicyValue>& values) noexcept {
  try {
    UniqueRegistryKey key;
    LSTATUS status = RegOpenKeyExW(RootKey(root), Widen(path).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put());
    if (status != ERROR_SUCCESS) return status;
    std::vector<PolicyValue> read;
    // Names are at most 16,383 characters; data of a policy value is small,
    // and grows here when one is larger than asked for.
    std::wstring name(16384, L'\0');
    std::vector<BYTE> data(4096);
    for (DWORD index = 0;;) {
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(data.size());
      status = RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        data.resize(std::max<std::size_t>(size, data.size() * 2));
        continue;
      }
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) return status;
      read.push_back(ValueOf(std::wstring_view(name.data(), nameLength), type, data, size));
      ++index;
    }
    values = std::move(read);
    return ERROR_SUCCESS;
  } catch (...) {
    return kOutOfMemory;
  }
}

bool Win32PolicyRegistry::ExpandEnvironment(const std::string& text, std::string& expanded) noexcept {
  try {
    const std::wstring wide = Widen(text);
    std::wstring out(std::max<std::size_t>(wide.size() * 2, 260), L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
      const DWORD needed = ExpandEnvironmentStringsW(wide.c_str(), out.data(), static_cast<DWORD>(out.size()));
      if (needed == 0) return false;
      if (needed <= out.size()) {
        out.resize(needed - 1);  // without the terminating NUL
        expanded = Narrow(out);
        return true;
      }
      out.assign(needed, L'\0');
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool Win32PolicyRegistry::Arm(Watch& watch, bool machine) noexcept {
  if (!watch.Changed) watch.Changed.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!watch.Changed) return false;
  if (!watch.Key) {
    // Software\Policies exists on every Windows; the Kavelin key under it may come later.
    if (RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, L"Software\\Policies", 0,
                      KEY_NOTIFY | KEY_WOW64_64KEY, watch.Key.Put()) != ERROR_SUCCESS) {
      return false;
    }
  }
  return RegNotifyChangeKeyValue(watch.Key.Get(), TRUE, kNotifyFilter, watch.Changed.Get(), TRUE) == ERROR_SUCCESS;
}

bool Win32PolicyRegistry::WaitForChange(std::chrono::milliseconds timeout) noexcept {
  if (!armed_) {
    armed_ = Arm(watches_[0], true) && Arm(watches_[1], false);
    if (!armed_) {
      // No watch: the caller reads again after every timeout instead.
      std::this_thread::sleep_for(timeout);
      return true;
    }
  }
  const HANDLE events[] = {watches_[0].Changed.Get(), watches_[1].Changed.Get()};
  const DWORD waited = WaitForMultipleObjects(2, events, FALSE, static_cast<DWORD>(timeout.count()));
  if (waited == WAIT_TIMEOUT) return false;
  // A notification fires once: set it again before the caller reads, so a
  // change made while it reads is not missed.
  armed_ = Arm(watches_[0], true) && Arm(watches_[1], false);
  return true;
}

}  // namespace kavelin::platform::win32
