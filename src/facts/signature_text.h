#pragma once
// What the prompt says of a file's code signature: who signed it and whether
// the signature holds, in a few words.

#include <optional>
#include <string>

#include "platform/signatures.h"

namespace kavelin {

// Shown until the check is done.
inline constexpr const char* kSignatureChecking = "签名>  正在检查…";

// Shown in place of a signature for a file that is no longer the one judged:
// whoever signed the file at the path now signed something else.
inline constexpr const char* kSignatureOfChangedFile = "签名>  未检查 (文件在检查之后已改变)";

// The line for a checked file; nullopt when the file could not be read.
[[nodiscard]] std::string SignatureText(const std::optional<platform::Signature>& signature);

// A signer's name as one line of plain text: a certificate's name is chosen
// by whoever made it, and a line break in it must not draw a line of its own.
[[nodiscard]] std::string OneLine(const std::string& name);

}  // namespace kavelin
