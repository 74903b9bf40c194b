#include "support/win32/trusted_test_root.h"

#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kavelin::test {

namespace {

// The registry part of the store alone: through the whole system store a
// certificate may be found in the machine's part, and deleted there from a
// copy only.
HCERTSTORE OpenRoots() {
  return ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
}

}  // namespace

TrustedTestRoot::TrustedTestRoot(const std::wstring& cerPath) {
  std::ifstream file(std::filesystem::path(cerPath), std::ios::binary);
  certificate_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (certificate_.empty()) return;
  const HCERTSTORE store = OpenRoots();
  if (store == nullptr) return;
  added_ = ::CertAddEncodedCertificateToStore(
               store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(certificate_.data()),
               static_cast<DWORD>(certificate_.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
  ::CertCloseStore(store, 0);
}

TrustedTestRoot::~TrustedTestRoot() {
  if (!added_) return;
  const HCERTSTORE store = OpenRoots();
  const PCCERT_CONTEXT ours = ::CertCreateCertificateContext(
      X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(certificate_.data()), static_cast<DWORD>(certificate_.size()));
  if (store != nullptr && ours != nullptr) {
    if (const PCCERT_CONTEXT kept =
            ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, ours, nullptr)) {
      ::CertDeleteCertificateFromStore(kept);  // frees kept
    }
  }
  if (ours != nullptr) ::CertFreeCertificateContext(ours);
  if (store != nullptr) ::CertCloseStore(store, 0);
}

}  // namespace kavelin::test
