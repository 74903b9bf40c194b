#include "platform/win32/win32_signatures.h"

#include <windows.h>
#include <wincrypt.h>  // not in <windows.h> when it is lean
#include <wintrust.h>

#include <optional>
#include <utility>

#include "platform/win32/catalogue_signature.h"
#include "platform/win32/trust_verification.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"

namespace kavelin::platform::win32 {
namespace {

// The codes by which WinVerifyTrust tells that a file carries no signature
// of its own (or none its providers know how to read).
bool MeansNotSigned(DWORD code) noexcept {
  const auto result = static_cast<HRESULT>(code);
  return result == TRUST_E_NOSIGNATURE || result == TRUST_E_SUBJECT_FORM_UNKNOWN || result == TRUST_E_PROVIDER_UNKNOWN;
}

// The program may be running, and others may write, rename or delete the
// file meanwhile: no installer or update must fail because of a check.
UniqueFileHandle OpenToCheck(const std::wstring& path) noexcept {
  return UniqueFileHandle(::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The signature the open file carries itself; nullopt when it carries none.
// The handle goes with the name, so the file checked is the one opened.
std::optional<Signature> OwnSignature(HANDLE file, const std::wstring& path) {
  WINTRUST_FILE_INFO subject{};
  subject.cbStruct = sizeof subject;
  subject.pcwszFilePath = path.c_str();
  subject.hFile = file;
  WINTRUST_DATA data{};
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &subject;
  const TrustVerification check(data);
  if (!MeansNotSigned(static_cast<DWORD>(check.Result()))) return check.FoundSignature();
  // TRUST_E_NOSIGNATURE also comes for a signature that is there but cannot
  // be read; the last error then tells why.
  const DWORD why = check.LastError();
  if (check.Result() != TRUST_E_NOSIGNATURE || why == ERROR_SUCCESS || MeansNotSigned(why)) return std::nullopt;
  Signature signature;
  signature.State = static_cast<HRESULT>(why) == TRUST_E_BAD_DIGEST ? SignatureState::Altered : SignatureState::Invalid;
  signature.Signer = check.Signer();
  signature.SignerKey = check.SignerKey();
  signature.Code = why;
  return signature;
}

// The signature of the open file, in the file or in a catalogue.
Signature SignatureOf(HANDLE file, const std::wstring& path) {
  std::optional<Signature> found = OwnSignature(file, path);
  if (!found) found = CatalogueSignature(file, path);
  return found ? std::move(*found) : Signature{};  // the default is "not signed"
}

}  // namespace

bool Win32Signatures::Check(const std::string& path, Signature& signature) noexcept {
  try {
    std::wstring wide;
    if (!WidenPath(path, wide)) return false;
    const UniqueFileHandle file = OpenToCheck(wide);
    if (!file) return false;
    signature = SignatureOf(file.Get(), wide);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32Signatures::CheckOpen(File& file, const std::string& path, Signature& signature) noexcept {
  try {
    std::wstring wide;
    auto* const handle = static_cast<HANDLE>(NativeHandleOf(file));
    if (handle == nullptr || !WidenPath(path, wide)) return false;
    signature = SignatureOf(handle, wide);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
