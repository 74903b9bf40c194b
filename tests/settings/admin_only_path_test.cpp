/*
 * Tests JudgePath, which gives a verdict on an executable's path from the owner and allow entries
 * of the file and every folder above it. Chain[0] is the file, Chain[1] its folder, and so on up
 * to the drive root. WindowsLike builds a chain judged AdminOnly. Each case changes one fact and
 * expects WritableByOthers, OwnerNotAdmin, OnShare or Unreadable. JudgePathAt reads the facts for
 * a path through a reader and judges them, and a path the reader knows nothing of is Unreadable.
 */
#include "settings/admin_only_path.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_path_security.h"

namespace kavelin {
namespace {

using platform::AllowedAce;
using platform::ObjectSecurity;
using platform::PathSecurity;
using platform::Trustee;
namespace rights = platform::rights;

// Access masks for the entries below. The cases depend on them only as whole masks, together with
// the single rights from platform::rights.
constexpr std::uint32_t kFullControl = 0x001F'01FF;
constexpr std::uint32_t kReadAndRun = 0x0012'00A9;
constexpr std::uint32_t kModify = 0x0013'01BF;

// As Windows keeps C:\Program Files\Kavelin and the folders above it: the
// owner and full control for the privileged, read and run for users; the
// drive's root also lets users create folders in it and gives them Modify on
// what they create (inherit-only); CREATOR OWNER full control, inherit-only.
PathSecurity WindowsLike() {
  // Each level is an owner, a flag that is true when the object has no DACL, and allow entries of
  // trustee, mask and inherit-only.
  const ObjectSecurity file{Trustee::Administrators,
                            false,
                            {{Trustee::System, kFullControl, false},
                             {Trustee::Administrators, kFullControl, false},
                             {Trustee::Other, kReadAndRun, false}}};
  ObjectSecurity programFiles{Trustee::TrustedInstaller,
                              false,
                              {{Trustee::TrustedInstaller, kFullControl, false},
                               {Trustee::System, kFullControl, false},
                               {Trustee::Administrators, kFullControl, false},
                               {Trustee::Other, kReadAndRun, false},
                               {Trustee::CreatorOwner, rights::kGenericAll, true}}};
  ObjectSecurity root{Trustee::System,
                      false,
                      {{Trustee::System, kFullControl, false},
                       {Trustee::Administrators, kFullControl, false},
                       {Trustee::Other, kReadAndRun, false},
                       {Trustee::Other, rights::kAppendData, false},
                       {Trustee::Other, kModify, true}}};
  // The first field is false: not on a share. The same security serves the file and its folder,
  // then Program Files, then the root.
  return {false, {file, file, programFiles, root}};
}

TEST(AdminOnlyPath, VerdictFromTheOwnersAndEntriesOfTheFileAndEveryFolderAboveIt) {
  struct Case {
    const char* What;
    void (*Change)(PathSecurity&);
    PathVerdict Expected;
  };
  // Adds an allow entry for Other at one level of the chain.
  const auto grant = [](PathSecurity& p, std::size_t level, std::uint32_t mask, bool inheritOnly = false) {
    p.Chain[level].Allowed.push_back({Trustee::Other, mask, inheritOnly});
  };
  const Case cases[] = {
      {"as Windows has Program Files", [](PathSecurity&) {}, PathVerdict::AdminOnly},
      {"users may write the file",
       [](PathSecurity& p) {
         // Modify on the file itself lets users rewrite it.
         p.Chain[0].Allowed.push_back({Trustee::Other, kModify});
       },
       PathVerdict::WritableByOthers},
      {"users may add a file beside it (a DLL, an own file first)",
       [](PathSecurity& p) {
         // Write-data on the exe's own folder lets users add files beside it.
         p.Chain[1].Allowed.push_back({Trustee::Other, rights::kWriteData});
       },
       PathVerdict::WritableByOthers},
      {"users may delete in a folder further up",
       [](PathSecurity& p) {
         // Delete-child, delete, write-DAC and generic write each count on whichever level they
         // are granted.
         p.Chain[2].Allowed.push_back({Trustee::Other, rights::kDeleteChild});
       },
       PathVerdict::WritableByOthers},
      {"users may rename the folder",
       [](PathSecurity& p) {
         p.Chain[1].Allowed.push_back({Trustee::Other, rights::kDelete});
       },
       PathVerdict::WritableByOthers},
      {"users may rewrite a folder's DACL",
       [](PathSecurity& p) {
         p.Chain[3].Allowed.push_back({Trustee::Other, rights::kWriteDac});
       },
       PathVerdict::WritableByOthers},
      {"generic write to users",
       [](PathSecurity& p) {
         p.Chain[2].Allowed.push_back({Trustee::Other, rights::kGenericWrite});
       },
       PathVerdict::WritableByOthers},
      {"CREATOR OWNER on the object itself",
       [](PathSecurity& p) {
         // Without inherit-only, CREATOR OWNER on the object counts as others.
         p.Chain[1].Allowed.push_back({Trustee::CreatorOwner, kFullControl, false});
       },
       PathVerdict::WritableByOthers},
      {"no DACL at all",
       [](PathSecurity& p) {
         // A level with no DACL counts as writable by anyone, though it is owned by
         // Administrators.
         p.Chain[2] = {Trustee::Administrators, true, {}};
       },
       PathVerdict::WritableByOthers},
      {"the file owned by a user", [](PathSecurity& p) { p.Chain[0].Owner = Trustee::Other; },
       PathVerdict::OwnerNotAdmin},
      {"a folder above owned by a user", [](PathSecurity& p) { p.Chain[3].Owner = Trustee::Other; },
       PathVerdict::OwnerNotAdmin},
      {"on a network share",
       [](PathSecurity& p) {
         // With the share flag set, the verdict is OnShare, though the chain is empty, which alone
         // would give Unreadable.
         p = {true, {}};
       },
       PathVerdict::OnShare},
      {"nothing read", [](PathSecurity& p) { p.Chain.clear(); }, PathVerdict::Unreadable},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh chain, so only its one change is judged.
    PathSecurity facts = WindowsLike();
    c.Change(facts);
    EXPECT_EQ(JudgePath(facts), c.Expected) << c.What;
  }
  // Rights that only add new entries to a folder above the exe's own leave
  // the path as it is; the same rights in the exe's own folder do not.
  PathSecurity addFolders = WindowsLike();
  // On Program Files, write-data and append-data only add entries there, so the path stays
  // AdminOnly. The root already grants Other append-data in WindowsLike.
  grant(addFolders, 2, rights::kWriteData | rights::kAppendData);
  EXPECT_EQ(JudgePath(addFolders), PathVerdict::AdminOnly);
  grant(addFolders, 1, rights::kAppendData);
  EXPECT_EQ(JudgePath(addFolders), PathVerdict::WritableByOthers);
  // Inherit-only entries give nothing on the object itself, whoever they name.
  PathSecurity inherited = WindowsLike();
  // Full control that is inherit-only for Other on the exe's folder is ignored.
  grant(inherited, 1, kFullControl, true);
  EXPECT_EQ(JudgePath(inherited), PathVerdict::AdminOnly);
}

TEST(AdminOnlyPath, WhatCannotBeReadIsNotTakenOnTrust) {
  platform::fake::FakePathSecurityReader reader;
  reader.Paths["C:\\Program Files\\Kavelin\\Kavelin.exe"] = WindowsLike();
  EXPECT_EQ(JudgePathAt(reader, "C:\\Program Files\\Kavelin\\Kavelin.exe"), PathVerdict::AdminOnly);
  // With no facts stored for the Downloads path, the verdict is Unreadable, not AdminOnly.
  EXPECT_EQ(JudgePathAt(reader, "C:\\Users\\u\\Downloads\\Kavelin.exe"), PathVerdict::Unreadable);
}

}  // namespace
}  // namespace kavelin
