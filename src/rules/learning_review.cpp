#include "rules/learning_review.h"

#include <algorithm>
#include <map>

#include "common/text.h"
#include "rules/rule_from_path.h"

namespace kavelin {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folder names meet without regard to ASCII case, as Windows compares them.
std::string FolderKey(const std::string& folder) {
  std::string key = folder;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

void LearningReview::Reload() {
  std::map<std::string, ReviewGroup> byFolder;
  for (const LearnedProgram& program : learned_.Programs()) {
    const std::string folder = FolderOf(program.Path);
    ReviewGroup& group = byFolder[FolderKey(folder)];
    if (group.Items.empty()) group.Folder = folder;
    group.Items.push_back({program, false});
  }
  groups_.clear();
  for (auto& [key, group] : byFolder) {
    std::stable_sort(group.Items.begin(), group.Items.end(), [](const ReviewItem& a, const ReviewItem& b) {
      return FolderKey(NameOf(a.Program.Path)) < FolderKey(NameOf(b.Program.Path));
    });
    groups_.push_back(std::move(group));
  }
}

void LearningReview::Check(std::size_t group, std::size_t item, bool checked) noexcept {
  if (group < groups_.size() && item < groups_[group].Items.size()) groups_[group].Items[item].Checked = checked;
}

void LearningReview::CheckFolder(std::size_t group, bool checked) noexcept {
  if (group >= groups_.size()) return;
  for (ReviewItem& item : groups_[group].Items) item.Checked = checked;
}

std::int32_t LearningReview::CheckedCount() const noexcept {
  std::int32_t count = 0;
  for (const ReviewGroup& group : groups_) {
    for (const ReviewItem& item : group.Items) count += item.Checked ? 1 : 0;
  }
  return count;
}

ReviewOutcome LearningReview::TrustSelected() {
  ReviewOutcome outcome;
  std::vector<LearnedProgram> trusted;
  for (const ReviewGroup& group : groups_) {
    for (const ReviewItem& item : group.Items) {
      if (!item.Checked) continue;
      RuleRecord existing;
      existing.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
      existing.Path.Assign(item.Program.Path);
      existing.Hash.Assign(item.Program.Md5);
      if (rules_.FindRule(existing)) {  // trusted meanwhile, at the prompt or in the rule manager
        ++outcome.Trusted;
        trusted.push_back(item.Program);
        continue;
      }
      // The hashes it ran with, not a new read of a file that may have
      // changed since: what was learned is what the user trusts.
      const RuleResult result =
          MakeRuleWithHash(files_, rules_, RulePlace::PromptTrust, item.Program.Path, RuleKind::TrustedProgram,
                           FileHashes{item.Program.Md5, item.Program.Sha256});
      if (result.Outcome == RuleOutcome::Stored || result.Outcome == RuleOutcome::Duplicate) {
        ++outcome.Trusted;
        trusted.push_back(item.Program);
      } else {
        ++outcome.NotStored;
      }
    }
  }
  if (!trusted.empty()) (void)learned_.Forget(trusted);  // a failure is written down there
  // What is left keeps its ticks: a rule that could not be written can be tried again.
  std::vector<LearnedProgram> ticked;
  for (const ReviewGroup& group : groups_) {
    for (const ReviewItem& item : group.Items) {
      if (item.Checked) ticked.push_back(item.Program);
    }
  }
  Reload();
  for (ReviewGroup& group : groups_) {
    for (ReviewItem& item : group.Items) {
      item.Checked = std::any_of(ticked.begin(), ticked.end(),
                                 [&item](const LearnedProgram& p) { return SameLearnedProgram(p, item.Program); });
    }
  }
  return outcome;
}

}  // namespace kavelin
