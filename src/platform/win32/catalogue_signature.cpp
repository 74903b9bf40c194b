#include "platform/win32/catalogue_signature.h"

#include <windows.h>
#include <wincrypt.h>  // not in <windows.h> when it is lean
#include <mscat.h>
#include <softpub.h>
#include <wintrust.h>

#include <array>
#include <cstddef>
#include <initializer_list>

#include "platform/win32/trust_verification.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {
namespace {

struct CatalogueAdminTraits {
  using Type = HCATADMIN;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::CryptCATAdminReleaseContext(h, 0); }
};
using UniqueCatalogueAdmin = UniqueHandle<CatalogueAdminTraits>;

// A catalogue found for a hash, released through the admin context that
// found it (which must outlive this).
class FoundCatalogue {
 public:
  FoundCatalogue(HCATADMIN admin, HCATINFO catalogue) noexcept : admin_(admin), catalogue_(catalogue) {}
  ~FoundCatalogue() {
    if (catalogue_ != nullptr) ::CryptCATAdminReleaseCatalogContext(admin_, catalogue_, 0);
  }
  FoundCatalogue(const FoundCatalogue&) = delete;
  FoundCatalogue& operator=(const FoundCatalogue&) = delete;
  [[nodiscard]] HCATINFO Get() const noexcept { return catalogue_; }

 private:
  HCATADMIN admin_;
  HCATINFO catalogue_;
};

// The catalogue functions of any hash algorithm came with Windows 8 and have
// no import library: looked up once, null where the system lacks them.
using AcquireContext2 = BOOL(WINAPI*)(HCATADMIN*, const GUID*, PCWSTR, PCCERT_STRONG_SIGN_PARA, DWORD);
using CalcHashFromFileHandle2 = BOOL(WINAPI*)(HCATADMIN, HANDLE, DWORD*, BYTE*, DWORD);
struct AnyHashFunctions {
  AcquireContext2 Acquire = nullptr;
  CalcHashFromFileHandle2 CalcHash = nullptr;
};

template <typename Function>
Function Lookup(HMODULE module, const char* name) noexcept {
  // Through void(*)(), the one function type any other converts from without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

const AnyHashFunctions& AnyHash() noexcept {
  static const AnyHashFunctions functions = [] {
    AnyHashFunctions found;
    // Linked in, so already loaded.
    if (const HMODULE wintrust = ::GetModuleHandleW(L"wintrust.dll"); wintrust != nullptr) {
      found.Acquire = Lookup<AcquireContext2>(wintrust, "CryptCATAdminAcquireContext2");
      found.CalcHash = Lookup<CalcHashFromFileHandle2>(wintrust, "CryptCATAdminCalcHashFromFileHandle2");
    }
    return found;
  }();
  return functions;
}

GUID SystemComponents() noexcept { return DRIVER_ACTION_VERIFY; }

// The file's hash as the catalogues of one hash algorithm list it, with the
// admin context that made it (the check of the member needs the same one).
struct CatalogueHash {
  UniqueCatalogueAdmin Admin;
  std::array<BYTE, 64> Bytes{};  // room for any hash of the system's
  DWORD Size = 0;
};

// algorithm names a hash of the newer functions; nullptr is SHA-1 through the
// functions every system has.
bool HashFile(const wchar_t* algorithm, HANDLE file, CatalogueHash& hash) noexcept {
  const GUID subsystem = SystemComponents();
  // Some systems read the file from where its pointer stands, which the
  // check before may have left anywhere.
  if (!::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) return false;
  hash.Size = static_cast<DWORD>(hash.Bytes.size());
  if (algorithm == nullptr) {
    return ::CryptCATAdminAcquireContext(hash.Admin.Put(), &subsystem, 0) &&
           ::CryptCATAdminCalcHashFromFileHandle(file, &hash.Size, hash.Bytes.data(), 0);
  }
  const AnyHashFunctions& functions = AnyHash();
  if (functions.Acquire == nullptr || functions.CalcHash == nullptr) return false;
  return functions.Acquire(hash.Admin.Put(), &subsystem, algorithm, nullptr, 0) &&
         functions.CalcHash(hash.Admin.Get(), file, &hash.Size, hash.Bytes.data(), 0);
}

// A catalogue names its members by their hash in upper-case hex.
std::wstring MemberTag(const CatalogueHash& hash) {
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring tag;
  tag.reserve(hash.Size * 2U);
  for (DWORD i = 0; i < hash.Size; ++i) {
    tag += kDigits[hash.Bytes[i] >> 4U];
    tag += kDigits[hash.Bytes[i] & 0xFU];
  }
  return tag;
}

// The member of a catalogue as systems from Windows 8 read it: with the admin
// context that hashed the file, so that the check knows the hash's algorithm.
// The headers of the oldest system this builds for leave that last member out.
struct CatalogueMember {
  WINTRUST_CATALOG_INFO Info;
  HCATADMIN Admin;
};
static_assert(offsetof(CatalogueMember, Admin) ==
                  offsetof(WINTRUST_CATALOG_INFO, pcCatalogContext) + sizeof(PCCTL_CONTEXT),
              "the admin context follows the catalogue context, as in the newer layout");

}  // namespace

std::optional<Signature> CatalogueSignature(HANDLE file, const std::wstring& path) {
  // SHA-256 first: the newer catalogues list only that; older ones only SHA-1.
  for (const wchar_t* algorithm : {L"SHA256", static_cast<const wchar_t*>(nullptr)}) {
    CatalogueHash hash;
    if (!HashFile(algorithm, file, hash)) continue;
    const FoundCatalogue catalogue(hash.Admin.Get(), ::CryptCATAdminEnumCatalogFromHash(
                                                         hash.Admin.Get(), hash.Bytes.data(), hash.Size, 0, nullptr));
    if (catalogue.Get() == nullptr) continue;
    CATALOG_INFO where{};
    where.cbStruct = sizeof where;
    if (!::CryptCATCatalogInfoFromContext(catalogue.Get(), &where, 0)) continue;

    const std::wstring tag = MemberTag(hash);
    CatalogueMember member{};
    member.Info.cbStruct = sizeof member;
    member.Info.pcwszCatalogFilePath = where.wszCatalogFile;
    member.Info.pcwszMemberTag = tag.c_str();
    member.Info.pcwszMemberFilePath = path.c_str();
    member.Info.hMemberFile = file;
    member.Info.pbCalculatedFileHash = hash.Bytes.data();
    member.Info.cbCalculatedFileHash = hash.Size;
    member.Admin = hash.Admin.Get();
    WINTRUST_DATA data{};
    data.dwUnionChoice = WTD_CHOICE_CATALOG;
    data.pCatalog = &member.Info;
    const TrustVerification check(data);
    Signature signature = check.FoundSignature();
    signature.FromCatalogue = true;
    return signature;
  }
  return std::nullopt;
}

}  // namespace kavelin::platform::win32
