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
    // Software\Policies is there on every Windows, in both hives; the Kavelin
    // key under it may come later: the whole tree is watched. The user's is
    // never made here: made by Kavelin it would take the rights of
    // HKCU\Software, and any program of the user could then write policy
    // that trusts its own files. Where it is missing (Wine) it is looked for
    // again at every wait.
    const LSTATUS opened = RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, L"Software\\Policies", 0,
                                         KEY_NOTIFY | (machine ? KEY_WOW64_64KEY : 0), watch.Key.Put());
    if (opened != ERROR_SUCCESS) return false;
  }
  watch.Armed =
      RegNotifyChangeKeyValue(watch.Key.Get(), TRUE, kNotifyFilter, watch.Changed.Get(), TRUE) == ERROR_SUCCESS;
  // A key deleted meanwhile cannot be watched: opened again next time.
  if (!watch.Armed) watch.Key.Reset();
  return watch.Armed;
}

bool Win32PolicyRegistry::WaitForChange(std::chrono::milliseconds timeout) noexcept {
  bool newlyWatched = false;
  for (std::size_t i = 0; i < watches_.size(); ++i) {
    if (!watches_[i].Armed && Arm(watches_[i], i == 0) && waitedBefore_) newlyWatched = true;
  }
  waitedBefore_ = true;
  // A key that has only now come (or come back) may hold policy made meanwhile: read again.
  if (newlyWatched) return true;
  HANDLE events[2] = {};
  std::size_t watched[2] = {};
  DWORD count = 0;
  for (std::size_t i = 0; i < watches_.size(); ++i) {
    if (watches_[i].Armed) {
      events[count] = watches_[i].Changed.Get();
      watched[count++] = i;
    }
  }
  if (count == 0) {
    // Neither key can be watched: the caller reads the keys again now and then instead.
    std::this_thread::sleep_for(timeout);
    sinceUnwatchedRead_ += timeout;
    if (sinceUnwatchedRead_ < kUnwatchedReadEvery) return false;
    sinceUnwatchedRead_ = std::chrono::milliseconds(0);
    return true;
  }
  const DWORD waited = WaitForMultipleObjects(count, events, FALSE, static_cast<DWORD>(timeout.count()));
  if (waited >= WAIT_OBJECT_0 + count) return false;  // the timeout, or a wait that failed
  // A notification fires once: the key that fired is watched again before
  // the caller reads, so a change made while it reads is not missed.
  Watch& fired = watches_[watched[waited - WAIT_OBJECT_0]];
  fired.Armed = false;
  (void)Arm(fired, &fired == &watches_[0]);
  return true;
}

}  // namespace kavelin::platform::win32
