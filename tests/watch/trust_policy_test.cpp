#include "watch/trust_policy.h"

#include <gtest/gtest.h>

namespace kavelin::test {
namespace {

// The rules and the system as one case sets them; it counts what the policy
// read, since every read costs a file's hash or a query of the system.
class TableLookup final : public TrustLookup {
 public:
  TableLookup(ParentTrustFacts parent, bool programVouched, bool parentVouched)
      : parent_(parent), programVouched_(programVouched), parentVouched_(parentVouched) {}
  ParentTrustFacts Parent() override { return parent_; }
  bool ProgramVouched() override {
    ProgramRead = true;
    return programVouched_;
  }
  bool ParentVouched() override {
    ParentRead = true;
    return parentVouched_;
  }
  bool ProgramRead = false;
  bool ParentRead = false;

 private:
  ParentTrustFacts parent_;
  bool programVouched_;
  bool parentVouched_;
};

constexpr std::int32_t kKavelin = 1000;
// A parent created before its child, whose file can be read.
constexpr ParentTrustFacts kRealParent{600, 2000, 1000, true};

TEST(TrustPolicyTest, VerdictFollowsFromTheFactsAndReadsOnlyWhatCanStillChangeIt) {
  const ProgramTrustFacts held{.Held = true};
  struct Case {
    const char* What;
    ProgramTrustFacts Program;
    ParentTrustFacts Parent;
    bool ProgramVouched;
    bool ParentVouched;
    TrustVerdict Verdict;
    bool ProgramRead;
    bool ParentRead;
  };
  const Case cases[] = {
      {"untrusted and held", held, kRealParent, false, false, TrustVerdict::HoldForPrompt, true, true},
      {"untrusted, the system would not let it be held",
       {},
       kRealParent,
       false,
       false,
       TrustVerdict::NotHeld,
       true,
       true},
      {"started by Kavelin: nothing read",
       {.StartedByKavelin = true, .Held = true},
       kRealParent,
       true,
       true,
       TrustVerdict::OwnChild,
       false,
       false},
      {"started by Kavelin outweighs a ban",
       {.StartedByKavelin = true, .Banned = true, .Held = true},
       kRealParent,
       false,
       false,
       TrustVerdict::OwnChild,
       false,
       false},
      {"names Kavelin as parent while Kavelin starts a program",
       {.NamesKavelinAsParent = true, .OwnLaunchUnderWay = true, .Held = true},
       {kKavelin, 2000, 1000, true},
       true,
       true,
       TrustVerdict::AwaitOwnRecord,
       false,
       false},
      {"names Kavelin as parent, not recorded once Kavelin's start has returned",
       {.NamesKavelinAsParent = true, .Held = true},
       {kKavelin, 2000, 1000, true},
       false,
       false,
       TrustVerdict::HoldForPrompt,
       true,
       true},
      {"banned", {.Banned = true, .Held = true}, kRealParent, false, false, TrustVerdict::EndBanned, false, false},
      {"banned and trusted: the ban wins, nothing read",
       {.Banned = true, .Held = true, .VouchedByCache = true},
       kRealParent,
       true,
       true,
       TrustVerdict::EndBanned,
       false,
       false},
      {"banned, not held", {.Banned = true}, kRealParent, true, true, TrustVerdict::EndBanned, false, false},
      {"vouched by the cache: nothing read",
       {.VouchedByCache = true},
       kRealParent,
       false,
       true,
       TrustVerdict::ProgramTrusted,
       false,
       false},
      {"program rule: the parent is not read", held, kRealParent, true, true, TrustVerdict::ProgramTrusted, true,
       false},
      {"parent rule", held, kRealParent, false, true, TrustVerdict::ParentTrusted, true, true},
      {"parent rule, child not held", {}, kRealParent, false, true, TrustVerdict::ParentTrusted, true, true},
      {"parent created in the same tick as the child",
       held,
       {600, 2000, 2000, true},
       false,
       true,
       TrustVerdict::ParentTrusted,
       true,
       true},
      {"parent younger than the child: its PID was reused",
       held,
       {600, 2000, 2001, true},
       false,
       true,
       TrustVerdict::HoldForPrompt,
       true,
       false},
      {"no parent recorded (PID 0)",
       held,
       {0, 2000, 1000, true},
       false,
       true,
       TrustVerdict::HoldForPrompt,
       true,
       false},
      {"parent unknown (PID -1)", held, {-1, 2000, 1000, true}, false, true, TrustVerdict::HoldForPrompt, true, false},
      {"child's creation unknown", held, {600, 0, 1000, true}, false, true, TrustVerdict::HoldForPrompt, true, false},
      {"parent's creation cannot be had",
       held,
       {600, 2000, std::nullopt, true},
       false,
       true,
       TrustVerdict::HoldForPrompt,
       true,
       false},
      {"parent's file cannot be named",
       held,
       {600, 2000, 1000, false},
       false,
       true,
       TrustVerdict::HoldForPrompt,
       true,
       false},
  };
  for (const Case& c : cases) {
    TableLookup lookup(c.Parent, c.ProgramVouched, c.ParentVouched);
    EXPECT_EQ(JudgeTrust(c.Program, lookup), c.Verdict) << c.What;
    EXPECT_EQ(lookup.ProgramRead, c.ProgramRead) << c.What;
    EXPECT_EQ(lookup.ParentRead, c.ParentRead) << c.What;
  }
}

}  // namespace
}  // namespace kavelin::test
