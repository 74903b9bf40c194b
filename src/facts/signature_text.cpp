/*
 * Formats a signature result as the one line the prompt shows, with control characters in the
 * signer's name replaced so it cannot break or forge lines.
 */
#include "facts/signature_text.h"

#include <cstdio>

namespace kavelin {

namespace {

const char* ReasonOf(const platform::Signature& signature) noexcept {
  switch (signature.State) {
    case platform::SignatureState::NotTrusted: return "证书不受信任";
    case platform::SignatureState::Expired: return "证书已过期";
    case platform::SignatureState::Altered: return "文件已被改动";
    case platform::SignatureState::Revoked: return "证书已吊销";
    default: return nullptr;
  }
}

}  // namespace

std::string OneLine(const std::string& name) {
  std::string line;
  line.reserve(name.size());
  // Bytes below 0x20 and DEL become spaces; bytes from 0x80 up pass through unchanged, so
  // multi-byte UTF-8 text is kept.
  for (const char c : name) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  return line;
}

std::string SignatureText(const std::optional<platform::Signature>& signature) {
  // nullopt is what Check gives when the file could not be read.
  if (!signature) return "签名>  无法检查";
  const std::string signer = OneLine(signature->Signer);
  switch (signature->State) {
    case platform::SignatureState::Valid:
      return "签名>  有效签名: " + signer + (signature->FromCatalogue ? " (系统目录)" : "");
    case platform::SignatureState::NotSigned: return "签名>  未签名";
    default: break;
  }
  std::string reason;
  if (const char* known = ReasonOf(*signature)) {
    reason = known;
  } else {
    // Sixteen bytes hold "0x", eight hex digits and the terminator; a Code of 255 prints as
    // 0x000000FF.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(signature->Code));
    reason = std::string("错误 ") + code;
  }
  std::string text = "签名>  签名无效 (" + reason + ")";
  // A signer that is empty is left out rather than shown as a trailing colon.
  if (!signer.empty()) text += ": " + signer;
  return text;
}

}  // namespace kavelin
