#pragma once
#include "platform/signatures.h"

namespace kavelin::platform::win32 {

// Authenticode signatures through WinVerifyTrust: the file's own signature,
// else the system's catalogues. Nothing is fetched from the network; safe to
// call from any thread.
class Win32Signatures final : public Signatures {
 public:
  bool Check(const std::string& path, Signature& signature) noexcept override;
  // Through the file's own handle: it must be a file of the Win32 file system.
  bool CheckOpen(File& file, const std::string& path, Signature& signature) noexcept override;
};

}  // namespace kavelin::platform::win32
