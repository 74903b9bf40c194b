#pragma once
// An elevated Kavelin keeps its rules, log, settings and hold journal out of
// reach of the programs it guards. A name of its own that is a link to
// somewhere else, or a file that no elevated program made (its owner is
// neither the Administrators group nor SYSTEM), may have been put there by a
// program below to be read, written or labelled through: it is set aside
// under a new name, never deleted, and Kavelin makes its own anew. Each file
// it keeps is labelled High with no write up, so a program of the same user
// that was not started as administrator cannot change it. A Trust.dat that
// such a program could have written until now is told once, when it has just
// been labelled, for the user to look over.

#include <string>
#include <vector>

#include "platform/integrity_labels.h"

namespace kavelin::app {

inline constexpr const char* kTrustWritableText =
    "Trust.dat 此前可以被未以管理员身份运行的程序改写。\n"
    "请在\"应用程序规则\"中检查每条规则是否都是您添加的。从现在起只有以管理员身份运行的程序能改写它。";

// The files an elevated Kavelin labels: Trust.dat, Log.dat, Set.ini, Hold.dat,
// Signers.dat, Sha256.dat (and the Sha256.dat.new it is written as),
// Diagnostics.txt, and Learned.dat (and Learned.dat.new).
[[nodiscard]] std::vector<std::string> OwnFilePaths(const std::string& programDirectory);

struct SetAsideFile {
  std::string Path;     // the own file's name, free now
  std::string NewPath;  // where what stood there is kept
  friend bool operator==(const SetAsideFile&, const SetAsideFile&) = default;
};

struct OwnFilesGuarded {
  bool TrustWasWritableFromBelow = false;  // and is labelled now: tell the user once
  std::vector<std::string> NotLabelled;    // could not be labelled, or the label was not kept
  std::vector<SetAsideFile> SetAside;      // tell the user once
  // Not Kavelin's, and could not be set aside: never to be read or labelled.
  std::vector<std::string> Untrusted;
};

// Sets aside each own name that is a link or not owned by Administrators or
// SYSTEM (to "<name>.foreign", or "<name>.foreign2" and on when that is
// taken), then labels each remaining file High with no write up where it is
// not so already; a file not there yet is labelled when Kavelin creates it.
[[nodiscard]] OwnFilesGuarded GuardOwnFiles(platform::IntegrityLabels& labels, const std::string& programDirectory);

// What the user is told of the files set aside.
[[nodiscard]] std::string SetAsideText(const std::vector<SetAsideFile>& setAside);

}  // namespace kavelin::app
