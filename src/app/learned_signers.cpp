/*
 * Turns remembered programs into signature-check requests and writes the answers into the learned
 * list. Ask keeps up to kMostAsked open tickets and skips any signer already known or already
 * asked for the same hash and path. TakeAnswers polls each ticket, records the text unless the
 * file changed, and drops every answered entry. The destructor drops the tickets still open.
 */
#include "app/learned_signers.h"

#include <algorithm>
#include <utility>

#include "facts/signature_text.h"

namespace kavelin {

std::string LearnedSignerText(const SignatureChecker::Result& signature) {
  // No result at all gives empty text, which TakeAnswers never writes, so the signer stays
  // unknown.
  if (!signature) return {};
  switch (signature->State) {
    case platform::SignatureState::Valid: return OneLine(signature->Signer);
    case platform::SignatureState::NotSigned: return "未签名";
    // Any state other than Valid or NotSigned counts as an invalid signature.
    default: return "签名无效";
  }
}

LearnedSigners::~LearnedSigners() {
  for (const Asked& asked : asked_) checker_.Drop(asked.Ticket);
}

void LearnedSigners::Ask(const PendingProcess& process) noexcept {
  if (asked_.size() >= kMostAsked || !process.ImageIdentity) return;
  if (learned_.HasSigner(process.ImageHash, process.ImagePath)) return;
  // Matched on both hash and path, so the same file is not asked for twice while its first ticket
  // is open.
  const bool pending = std::any_of(asked_.begin(), asked_.end(), [&process](const Asked& asked) {
    return asked.Md5 == process.ImageHash && asked.Path == process.ImagePath;
  });
  if (pending) return;
  try {
    Asked asked{0, process.ImageHash, process.ImagePath};
    asked.Ticket = checker_.Request(process.ImagePath, process.ImageIdentity);
    // A zero ticket means no request was made, so there is nothing to keep or poll.
    if (asked.Ticket == 0) return;
    asked_.push_back(std::move(asked));
  } catch (...) {
    // Its signer stays unknown: the review shows "-".
  }
}

void LearnedSigners::TakeAnswers() noexcept {
  for (auto it = asked_.begin(); it != asked_.end();) {
    SignatureChecker::Answer answer;
    if (!checker_.Take(it->Ticket, answer)) {
      ++it;
      continue;
    }
    // An answer for a changed file is discarded, because its signer would not belong to the file
    // that was hashed.
    if (!answer.FileChanged) {
      try {
        const std::string text = LearnedSignerText(answer.Signature);
        if (!text.empty()) (void)learned_.SetSigner(it->Md5, it->Path, text);
      } catch (...) {
        // Unknown it stays.
      }
    }
    // Erased whether or not anything was written, so every answered ticket frees its slot under
    // kMostAsked.
    it = asked_.erase(it);
  }
}

}  // namespace kavelin
