#pragma once
// The review of what learning mode remembered ("查看学习结果"): the programs
// grouped by their folder, each with its signer and how often it ran, and
// a tick for each; "信任所选" makes a trust rule for every ticked program by
// the hashes it was seen with, and clears those from the list. The window is
// a view over this model. Window thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "rules/learned_programs.h"
#include "rules/rule_store.h"

namespace kavelin {

inline constexpr const char* kReviewCaption = "学习结果";
inline constexpr const char* kTrustSelectedText = "信任所选";
// Said when some ticked programs got no rule (Trust.dat could not be written).
inline constexpr const char* kReviewNotAllTrustedText = "部分程序未能添加到白名单";

struct ReviewItem {
  LearnedProgram Program;
  bool Checked = false;
};

struct ReviewGroup {
  std::string Folder;             // as the first of its programs spells it
  std::vector<ReviewItem> Items;  // by file name
};

struct ReviewOutcome {
  std::int32_t Trusted = 0;    // a rule stored, or one was there already
  std::int32_t NotStored = 0;  // Trust.dat could not be written: kept in the list, ticked
};

class LearningReview {
 public:
  LearningReview(LearnedPrograms& learned, platform::FileSystem& files, RuleStore& rules) noexcept
      : learned_(learned), files_(files), rules_(rules) {}

  // The groups afresh from the remembered programs, nothing ticked; folders
  // in the order of their names without regard to case.
  void Reload();
  [[nodiscard]] const std::vector<ReviewGroup>& Groups() const noexcept { return groups_; }
  void Check(std::size_t group, std::size_t item, bool checked) noexcept;
  // Ticks or clears every program of the folder.
  void CheckFolder(std::size_t group, bool checked) noexcept;
  [[nodiscard]] std::int32_t CheckedCount() const noexcept;
  // "信任所选".
  ReviewOutcome TrustSelected();

 private:
  LearnedPrograms& learned_;
  platform::FileSystem& files_;
  RuleStore& rules_;
  std::vector<ReviewGroup> groups_;
};

}  // namespace kavelin
