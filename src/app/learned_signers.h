#pragma once
// Who signed the programs learning mode remembers, for its review. Asked of
// the signature checker when a program is remembered, through a handle held
// to the very file that was hashed (its identity then), so that the signer
// shown beside the hashes is that file's; written to Learned.dat once known.
//
// Thread: the window thread.

#include <cstddef>
#include <string>
#include <vector>

#include "facts/signature_checker.h"
#include "rules/learned_programs.h"
#include "watch/pending_queue.h"

namespace kavelin {

// The review's column: the signer's name, "未签名", or "签名无效"; empty when
// the file could not be read (the column then shows "-").
[[nodiscard]] std::string LearnedSignerText(const SignatureChecker::Result& signature);

class LearnedSigners {
 public:
  // Checks asked and not answered yet at most; more are not asked (their
  // signer stays unknown).
  static constexpr std::size_t kMostAsked = 256;

  LearnedSigners(SignatureChecker& checker, LearnedPrograms& learned) noexcept : checker_(checker), learned_(learned) {}
  ~LearnedSigners();
  LearnedSigners(const LearnedSigners&) = delete;
  LearnedSigners& operator=(const LearnedSigners&) = delete;

  // A program was remembered: its signer is asked for unless known.
  void Ask(const PendingProcess& process) noexcept;
  // After a signature check has ended: what is answered is written down.
  void TakeAnswers() noexcept;

 private:
  struct Asked {
    SignatureChecker::Ticket Ticket = 0;
    std::string Md5;
    std::string Path;
  };
  SignatureChecker& checker_;
  LearnedPrograms& learned_;
  std::vector<Asked> asked_;
};

}  // namespace kavelin
