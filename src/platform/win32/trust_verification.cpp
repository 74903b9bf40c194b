#include "platform/win32/trust_verification.h"

#include <softpub.h>

#include <array>
#include <cstddef>
#include <span>

#include "platform/win32/crypt_hashes.h"
#include "platform/win32/system_dll_loading.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// CRYPT32's functions, from the system folder, looked up by hand: linked for
// loading on first use, the i686 linker left their calls pointing at address 0.
struct Crypt32 {
  decltype(&::CertVerifyCertificateChainPolicy) VerifyChainPolicy =
      SystemFunction<decltype(&::CertVerifyCertificateChainPolicy)>(L"crypt32.dll", "CertVerifyCertificateChainPolicy");
  decltype(&::CertGetNameStringW) GetNameString =
      SystemFunction<decltype(&::CertGetNameStringW)>(L"crypt32.dll", "CertGetNameStringW");
  decltype(&::CryptEncodeObjectEx) EncodeObject =
      SystemFunction<decltype(&::CryptEncodeObjectEx)>(L"crypt32.dll", "CryptEncodeObjectEx");
};

const Crypt32& Crypt() noexcept {
  static const Crypt32 functions;
  return functions;
}

GUID AuthenticodePolicy() noexcept { return WINTRUST_ACTION_GENERIC_VERIFY_V2; }

// No window may ever be shown: the check runs in the background, for a
// program that is held.
HWND NoWindow() noexcept { return static_cast<HWND>(INVALID_HANDLE_VALUE); }

SignatureState StateOf(LONG result) noexcept {
  switch (static_cast<HRESULT>(result)) {
    case ERROR_SUCCESS: return SignatureState::Valid;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_UNTRUSTEDTESTROOT:
    case TRUST_E_EXPLICIT_DISTRUST: return SignatureState::NotTrusted;
    case CERT_E_EXPIRED: return SignatureState::Expired;
    case TRUST_E_BAD_DIGEST: return SignatureState::Altered;
    case CERT_E_REVOKED: return SignatureState::Revoked;
    default: return SignatureState::Invalid;
  }
}

// The Authenticode chain policy, with the options the check itself ran under
// (the provider's registry settings), applied again to every signer's chain.
// Windows' own final step is this very policy, so where it passed this passes
// too; Wine's passes any chain, untrusted root or expired certificate alike.
LONG ChainsResult(const CRYPT_PROVIDER_DATA& provider) noexcept {
  const DWORD settings = provider.dwRegPolicySettings;
  DWORD flags = 0;
  if (settings & WTPF_TRUSTTEST) flags |= CERT_CHAIN_POLICY_TRUST_TESTROOT_FLAG;
  if (settings & WTPF_TESTCANBEVALID) flags |= CERT_CHAIN_POLICY_ALLOW_TESTROOT_FLAG;
  if (settings & WTPF_IGNOREEXPIRATION) flags |= CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS;
  if (settings & WTPF_IGNOREREVOKATION) flags |= CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
  for (DWORD i = 0; i < provider.csSigners; ++i) {
    const CRYPT_PROVIDER_SGNR& signer = provider.pasSigners[i];
    if (signer.pChainContext == nullptr) return CERT_E_CHAINING;
    AUTHENTICODE_EXTRA_CERT_CHAIN_POLICY_PARA extra{sizeof extra, settings, signer.psSigner};
    CERT_CHAIN_POLICY_PARA parameters{sizeof parameters, flags, &extra};
    CERT_CHAIN_POLICY_STATUS status{sizeof status, 0, -1, -1, nullptr};
    if (Crypt().VerifyChainPolicy == nullptr ||
        !Crypt().VerifyChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signer.pChainContext, &parameters, &status)) {
      return CERT_E_CHAINING;
    }
    if (status.dwError != ERROR_SUCCESS) return static_cast<LONG>(status.dwError);
  }
  return ERROR_SUCCESS;
}

std::wstring NameOf(PCCERT_CONTEXT certificate, DWORD type, void* typeParameter) {
  // The length counts the closing NUL; 1 is an empty name.
  if (Crypt().GetNameString == nullptr) return {};
  const DWORD length = Crypt().GetNameString(certificate, type, 0, typeParameter, nullptr, 0);
  if (length <= 1) return {};
  std::wstring name(length, L'\0');
  const DWORD written = Crypt().GetNameString(certificate, type, 0, typeParameter, name.data(), length);
  name.resize(written > 0 ? written - 1 : 0);
  return name;
}

}  // namespace

TrustVerification::TrustVerification(WINTRUST_DATA& data) noexcept : data_(data) {
  data_.cbStruct = sizeof data_;
  data_.pPolicyCallbackData = nullptr;
  data_.pSIPClientData = nullptr;
  data_.dwUIChoice = WTD_UI_NONE;
  data_.fdwRevocationChecks = WTD_REVOKE_NONE;
  data_.dwStateAction = WTD_STATEACTION_VERIFY;
  data_.hWVTStateData = nullptr;
  data_.pwszURLReference = nullptr;
  data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  data_.dwUIContext = WTD_UICONTEXT_EXECUTE;
  GUID policy = AuthenticodePolicy();
  result_ = ::WinVerifyTrust(NoWindow(), &policy, &data_);
  lastError_ = ::GetLastError();
  // "Valid" is the answer people act on: it stands only when the chains the
  // check built hold as well.
  if (result_ == ERROR_SUCCESS && data_.hWVTStateData != nullptr) {
    if (const CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data_.hWVTStateData)) {
      result_ = ChainsResult(*provider);
    }
  }
}

TrustVerification::~TrustVerification() {
  // Closed whatever the result: a failed check can keep state too.
  data_.dwStateAction = WTD_STATEACTION_CLOSE;
  GUID policy = AuthenticodePolicy();
  (void)::WinVerifyTrust(NoWindow(), &policy, &data_);
}

PCCERT_CONTEXT TrustVerification::Leaf() const noexcept {
  if (data_.hWVTStateData == nullptr) return nullptr;
  CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data_.hWVTStateData);
  if (provider == nullptr) return nullptr;
  const CRYPT_PROVIDER_SGNR* signer = ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr) return nullptr;
  return signer->pasCertChain[0].pCert;
}

std::string TrustVerification::Signer() const {
  const PCCERT_CONTEXT leaf = Leaf();
  if (leaf == nullptr) return {};
  std::wstring name = NameOf(leaf, CERT_NAME_ATTR_TYPE, const_cast<char*>(szOID_COMMON_NAME));
  if (name.empty()) name = NameOf(leaf, CERT_NAME_SIMPLE_DISPLAY_TYPE, nullptr);
  return Narrow(name);
}

std::string TrustVerification::SignerKey() const {
  const PCCERT_CONTEXT leaf = Leaf();
  if (leaf == nullptr || leaf->pCertInfo == nullptr) return {};
  // The key as the certificate encodes it, algorithm and parameters with it:
  // the same key under another certificate (renewed, or with another name)
  // gives the same bytes.
  BYTE* encoded = nullptr;
  DWORD length = 0;
  if (Crypt().EncodeObject == nullptr ||
      !Crypt().EncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &leaf->pCertInfo->SubjectPublicKeyInfo,
                            CRYPT_ENCODE_ALLOC_FLAG, nullptr, &encoded, &length)) {
    return {};
  }
  const UniqueCryptHash hash = NewCryptHash(CALG_SHA_256);
  std::array<std::byte, 32> digest{};
  const bool hashed =
      hash && HashBytes(hash.Get(), std::as_bytes(std::span(encoded, length))) && HashValue(hash.Get(), digest);
  ::LocalFree(encoded);
  if (!hashed) return {};
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const std::byte b : digest) {
    hex += kDigits[std::to_integer<unsigned>(b) >> 4];
    hex += kDigits[std::to_integer<unsigned>(b) & 0xF];
  }
  return hex;
}

Signature TrustVerification::FoundSignature() const {
  Signature signature;
  signature.State = StateOf(result_);
  signature.Signer = Signer();
  signature.SignerKey = SignerKey();
  if (signature.State != SignatureState::Valid) signature.Code = static_cast<std::uint32_t>(result_);
  return signature;
}

}  // namespace kavelin::platform::win32
