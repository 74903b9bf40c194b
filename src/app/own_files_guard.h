#pragma once
// An elevated Kavelin keeps its rules, log, settings and hold journal out of
// reach of the programs it guards: each is labelled High with no write up, so
// a program of the same user that was not started as administrator cannot
// change them. A Trust.dat that such a program could have written until now
// is told once, when it has just been labelled, for the user to look over;
// nothing is deleted.

#include <string>
#include <vector>

#include "platform/integrity_labels.h"

namespace kavelin::app {

inline constexpr const char* kTrustWritableText =
    "Trust.dat 此前可以被未以管理员身份运行的程序改写。\n"
    "请在\"应用程序规则\"中检查每条规则是否都是您添加的。从现在起只有以管理员身份运行的程序能改写它。";

// The files an elevated Kavelin labels: Trust.dat, Log.dat, Set.ini, Hold.dat,
// Signers.dat and Diagnostics.txt.
[[nodiscard]] std::vector<std::string> OwnFilePaths(const std::string& programDirectory);

struct OwnFilesGuarded {
  bool TrustWasWritableFromBelow = false;  // and is labelled now: tell the user once
  std::vector<std::string> NotLabelled;    // could not be labelled, or the label was not kept
};

// Labels each existing file High with no write up where it is not so already;
// a file not there yet is labelled when Kavelin creates it.
[[nodiscard]] OwnFilesGuarded GuardOwnFiles(platform::IntegrityLabels& labels, const std::string& programDirectory);

}  // namespace kavelin::app
