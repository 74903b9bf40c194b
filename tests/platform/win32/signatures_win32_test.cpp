// Authenticode signatures as the system checks them, on programs signed at
// build time (tests/platform/signing): a throw-away root, put into the
// current user's trusted roots for the run, issued the signer's certificate.
// Windows asks the user before it adds a root there; Wine does not.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_signatures.h"
#include "support/scratch_files.h"
#include "support/win32/trusted_test_root.h"

namespace kavelin {
namespace {

using platform::Signature;
using platform::SignatureState;

constexpr const char* kSigner = "Kavelin Test Signer";

// The folder of this test program, where the signed programs are made.
std::wstring TestFolder() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string Describe(const Signature& signature) {
  std::ostringstream text;
  text << "state " << static_cast<int>(signature.State) << ", signer \"" << signature.Signer << "\", "
       << (signature.FromCatalogue ? "from a catalogue" : "own") << ", code 0x" << std::hex << signature.Code;
  return text.str();
}

std::string PathOf(const char* name) { return platform::win32::Narrow(TestFolder()) + name; }

std::string Bytes(const char* name) {
  std::ifstream file(std::filesystem::path(TestFolder() + platform::win32::Widen(name)), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The test root is among the current user's trusted roots while the suite runs.
class SignaturesWin32Test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new test::TrustedTestRoot(TestFolder() + L"test-root.cer");
    ASSERT_TRUE(root_->Added()) << "test-root.cer is made at build time";
  }

  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static inline test::TrustedTestRoot* root_ = nullptr;

  static Signature Checked(const std::string& path) {
    platform::win32::Win32Signatures signatures;
    Signature signature{SignatureState::Revoked, "left over", true, 1, "left over"};
    EXPECT_TRUE(signatures.Check(path, signature)) << path;
    return signature;
  }

  platform::win32::Win32Signatures signatures_;
};

TEST_F(SignaturesWin32Test, EachProgramOfTheRigGetsItsState) {
  struct Case {
    const char* File;
    SignatureState State;
    const char* Signer;           // nullptr: the system may or may not read one; recorded
    std::optional<HRESULT> Code;  // nullopt: the system's own reason, any but 0; recorded
  };
  const Case cases[] = {
      {"signed.exe", SignatureState::Valid, kSigner, S_OK},
      {"big-signed.exe", SignatureState::Valid, kSigner, S_OK},
      {"unsigned.exe", SignatureState::NotSigned, "", S_OK},
      {"big-unsigned.exe", SignatureState::NotSigned, "", S_OK},
      // Wine finds the digest wrong before it reads the signer.
      {"altered.exe", SignatureState::Altered, nullptr, TRUST_E_BAD_DIGEST},
      {"untrusted.exe", SignatureState::NotTrusted, kSigner, CERT_E_UNTRUSTEDROOT},
      {"expired.exe", SignatureState::Expired, kSigner, CERT_E_EXPIRED},
      {"garbled.exe", SignatureState::Invalid, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    const Signature signature = Checked(PathOf(c.File));
    const std::string name = std::string(c.File).substr(0, std::string(c.File).find('.'));
    EXPECT_EQ(signature.State, c.State) << c.File << ": " << Describe(signature);
    EXPECT_FALSE(signature.FromCatalogue) << c.File;
    if (c.Signer != nullptr) {
      EXPECT_EQ(signature.Signer, c.Signer) << c.File;
    } else {
      RecordProperty(name + "_signer", signature.Signer);
    }
    if (c.Code) {
      EXPECT_EQ(signature.Code, static_cast<std::uint32_t>(*c.Code)) << c.File << ": " << Describe(signature);
    } else {
      EXPECT_NE(signature.Code, 0u) << c.File;
      RecordProperty(name + "_code", Describe(signature));
    }
  }
}

TEST_F(SignaturesWin32Test, TheSignerIsKnownByTheKeyOfItsCertificateWhateverItsName) {
  // The key's SHA-256 as openssl computed it when the programs were signed.
  const std::string key = Bytes("signer-key.txt");
  ASSERT_EQ(key.size(), 64u) << "signer-key.txt is made at build time";
  struct Case {
    const char* File;
    const char* Signer;
    bool SameKey;
  };
  const Case cases[] = {
      {"signed.exe", kSigner, true},
      {"big-signed.exe", kSigner, true},
      {"renamed.exe", "Kavelin Renamed Signer", true},  // another certificate for the same key
      {"untrusted.exe", kSigner, false},                // the same name for another key
      {"expired.exe", kSigner, false},
  };
  for (const Case& c : cases) {
    const Signature signature = Checked(PathOf(c.File));
    EXPECT_EQ(signature.Signer, c.Signer) << c.File;
    ASSERT_EQ(signature.SignerKey.size(), 64u) << c.File << ": " << Describe(signature);
    EXPECT_EQ(signature.SignerKey == key, c.SameKey) << c.File << ": " << signature.SignerKey;
  }
  EXPECT_EQ(Checked(PathOf("renamed.exe")).State, SignatureState::Valid);
  EXPECT_EQ(Checked(PathOf("unsigned.exe")).SignerKey, "");
}

TEST_F(SignaturesWin32Test, AFileThatCannotBeOpenedLeavesTheSignatureUntouched) {
  const Signature before{SignatureState::Revoked, "before", true, 7, "before"};
  for (const std::string& path : {PathOf("missing.exe"), platform::win32::Narrow(TestFolder()),
                                  PathOf("signed.exe") + "\xff"}) {  // no exact name
    Signature signature = before;
    EXPECT_FALSE(signatures_.Check(path, signature)) << path;
    EXPECT_EQ(signature, before) << path;
  }
}

TEST_F(SignaturesWin32Test, TheFileCheckedIsTheOneNamedEvenWithATrailingDot) {
  test::ScratchFiles scratch;
  scratch.Write("tool.exe.", Bytes("signed.exe"));
  scratch.Write("tool.exe", Bytes("unsigned.exe"));
  EXPECT_EQ(Checked(scratch.PathOf("tool.exe.")).State, SignatureState::Valid);
  EXPECT_EQ(Checked(scratch.PathOf("tool.exe")).State, SignatureState::NotSigned);
}

// What the system says of a program of its own; recorded, since Wine lists
// its programs in no catalogue and signs none.
TEST_F(SignaturesWin32Test, ASystemProgramIsRecorded) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  RecordProperty("notepad", Describe(Checked(platform::win32::Narrow(system) + "\\notepad.exe")));
}

// How long one check takes: the median and the slowest of a few, in
// microseconds, recorded.
TEST_F(SignaturesWin32Test, TheTimeOfOneCheckIsRecorded) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_NE(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::pair<const char*, std::string> files[] = {
      {"signed", PathOf("signed.exe")},
      {"unsigned", PathOf("unsigned.exe")},
      {"big_signed", PathOf("big-signed.exe")},
      {"big_unsigned", PathOf("big-unsigned.exe")},
      {"notepad", platform::win32::Narrow(system) + "\\notepad.exe"},
  };
  for (const auto& [name, path] : files) {
    std::vector<long long> times;
    for (int i = 0; i < 7; ++i) {
      const auto start = std::chrono::steady_clock::now();
      (void)Checked(path);
      times.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    RecordProperty(std::string("check_us_") + name, std::to_string(times[3]));
    // The slowest is the first check of a file, or of the process when this
    // test runs alone.
    RecordProperty(std::string("check_us_") + name + "_slowest", std::to_string(times.back()));
  }
}

}  // namespace
}  // namespace kavelin
