/*
 * Checks JudgeTrust, which turns a program's ProgramTrustFacts and the answers of a TrustLookup
 * into a TrustVerdict, and MadeBySystem. TableLookup gives each case fixed answers and flags
 * whether ProgramVouched and ParentVouched were called, so each case checks both the verdict and
 * that costly reads are skipped once they cannot change it. The cases fix an order: a program it
 * started itself outranks a ban, a ban outranks both rules, the program's rule outranks the
 * parent's, and the parent's rule counts only when the parent's facts and the process's creator
 * allow.
 */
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
  // Parent facts are handed back without being counted.
  ParentTrustFacts Parent() override { return parent_; }
  bool ProgramVouched() override {
    ProgramRead = true;
    return programVouched_;
  }
  bool ParentVouched() override {
    ParentRead = true;
    return parentVouched_;
  }
  // Both flags start false and are only ever set, so a case checks whether a read happened, not
  // how often.
  bool ProgramRead = false;
  bool ParentRead = false;

 private:
  ParentTrustFacts parent_;
  bool programVouched_;
  bool parentVouched_;
};

// PID given as the parent where the program names this program as its parent. The ParentTrustFacts
// below read in order: parent PID, child's creation, parent's creation, whether the parent's file
// can be named.
constexpr std::int32_t kKavelin = 1000;
// A parent created before its child, whose file can be read.
constexpr ParentTrustFacts kRealParent{600, 2000, 1000, true};

TEST(TrustPolicyTest, VerdictFollowsFromTheFactsAndReadsOnlyWhatCanStillChangeIt) {
  // Held alone, every other fact left at its default.
  const ProgramTrustFacts held{.Held = true};
  struct Case {
    const char* What;
    ProgramTrustFacts Program;
    ParentTrustFacts Parent;
    bool ProgramVouched;
    bool ParentVouched;
    TrustVerdict Verdict;
    // Whether ProgramVouched and ParentVouched are expected to have been called.
    bool ProgramRead;
    bool ParentRead;
  };
  // The parent rule needs the parent created no later than the child: a parent time of 1000 or
  // 2000 against the child's 2000 passes, while 2001 means the PID was reused and the parent is
  // not read. A parent PID of 0 or -1, a child creation of 0, a missing parent creation or an
  // unnamable parent file all give HoldForPrompt without reading the parent. Naming this program
  // as parent gives AwaitOwnRecord with nothing read while a launch is under way; otherwise both
  // are read and it goes to the prompt.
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
  // A fresh lookup per case, so neither flag carries over.
  for (const Case& c : cases) {
    TableLookup lookup(c.Parent, c.ProgramVouched, c.ParentVouched);
    EXPECT_EQ(JudgeTrust(c.Program, lookup), c.Verdict) << c.What;
    EXPECT_EQ(lookup.ProgramRead, c.ProgramRead) << c.What;
    EXPECT_EQ(lookup.ParentRead, c.ParentRead) << c.What;
  }
}

// A trusted parent vouches only for what it made, or what the system made
// for it; one named by another process vouches for nothing, and its file is
// not even hashed then.
TEST(TrustPolicyTest, TrustedParentVouchesOnlyWhenItOrTheSystemMadeTheProcess) {
  struct Case {
    CreatorStanding Creator;
    TrustVerdict Verdict;
    bool ParentRead;
  };
  // Untraced, Parent and System let the parent rule stand; Awaited reads the parent's rule and
  // gives AwaitCreator; Other and Unknown go to the prompt without reading the parent.
  const Case cases[] = {
      {CreatorStanding::Untraced, TrustVerdict::ParentTrusted, true},
      {CreatorStanding::Parent, TrustVerdict::ParentTrusted, true},
      {CreatorStanding::System, TrustVerdict::ParentTrusted, true},
      {CreatorStanding::Awaited, TrustVerdict::AwaitCreator, true},
      {CreatorStanding::Other, TrustVerdict::HoldForPrompt, false},
      {CreatorStanding::Unknown, TrustVerdict::HoldForPrompt, false},
  };
  for (const Case& c : cases) {
    ParentTrustFacts parent = kRealParent;
    parent.Creator = c.Creator;
    // Program not vouched, parent vouched: only the creator's standing decides.
    TableLookup lookup(parent, false, true);
    EXPECT_EQ(JudgeTrust({.Held = true}, lookup), c.Verdict) << static_cast<int>(c.Creator);
    EXPECT_EQ(lookup.ParentRead, c.ParentRead) << static_cast<int>(c.Creator);
    // The program's own rule needs no word on who made it.
    TableLookup trusted(parent, true, false);
    // With the program's own rule, every standing gives ProgramTrusted.
    EXPECT_EQ(JudgeTrust({.Held = true}, trusted), TrustVerdict::ProgramTrusted) << static_cast<int>(c.Creator);
  }
}

TEST(TrustPolicyTest, OnlyTheSystemProcessAndTheSystemFoldersServiceHostsActForTheSystem) {
  const std::string_view system = "C:\\Windows\\system32";
  struct Case {
    std::uint32_t Pid;
    std::string_view Path;
    bool System;
  };
  // PID 4 passes with no path, but PID 880 with (n/a) fails. Paths compare without regard to case,
  // yet the file must sit directly in the system folder with no trailing dot, and cmd.exe fails
  // where svchost.exe and services.exe pass.
  const Case cases[] = {
      {4, "(n/a)", true},
      {880, "C:\\Windows\\System32\\svchost.exe", true},
      {700, "c:\\windows\\system32\\SERVICES.EXE", true},
      {880, "C:\\Windows\\System32\\svchost.exe.", false},
      {880, "C:\\Users\\me\\svchost.exe", false},
      {880, "C:\\Windows\\system32x\\svchost.exe", false},
      {880, "C:\\Windows\\System32\\sub\\svchost.exe", false},
      {880, "C:\\Windows\\System32\\cmd.exe", false},
      {880, "(n/a)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MadeBySystem(c.Pid, c.Path, system), c.System) << c.Path;
  // An empty system folder matches nothing, not even a bare file name after a backslash.
  EXPECT_FALSE(MadeBySystem(880, "\\svchost.exe", ""));
}

}  // namespace
}  // namespace kavelin::test
