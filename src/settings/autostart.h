#pragma once
// Starting with Windows. An elevated Kavelin registers a logon task that
// starts it with the user's full token and no consent prompt; where no task
// can be registered (no administrator's token, no scheduler), one value under
// the machine's Run key starts this executable with "/Min". Either is
// registered only for an executable that only administrators can change
// (admin_only_path.h): both start it with an administrator's rights. The check
// box shows whichever of the two is really there.

#include <string>

#include "platform/module_info.h"
#include "platform/path_security.h"
#include "platform/registry.h"
#include "platform/task_scheduler.h"

namespace kavelin {

inline constexpr const char* kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The full path of the running executable; empty when it cannot be had.
[[nodiscard]] std::string GetExePath(platform::ModuleInfo& module);

// The Run value's data: the quoted path, then " /Min".
[[nodiscard]] std::string AutoStartupCommand(const std::string& exePath);

// true writes the Run value (created or rewritten with the current path),
// false deletes it. True when the final registry call succeeded; deleting a
// value that is not there, or writing without the right to, gives false.
bool SetRunValue(platform::Registry& registry, platform::ModuleInfo& module, bool on);

// Whether the Run value is there and starts this executable, read back with
// read access only.
[[nodiscard]] bool RunValueRegistered(platform::Registry& registry, platform::ModuleInfo& module);

// The logon task of one user (account as DOMAIN\name): one task per user, so
// that two users' copies do not replace each other's.
[[nodiscard]] std::string LogonTaskName(const std::string& account);

// The task's definition in the scheduler's XML: at the logon of this user,
// with the highest privileges the user has, the quoted exePath with "/Min";
// no time limit, started and kept running on battery, one copy at a time.
[[nodiscard]] std::string LogonTaskXml(const std::string& exePath, const std::string& account);

struct AutostartPlaces {
  platform::Registry& Registry;
  platform::ModuleInfo& Module;
  platform::TaskScheduler& Tasks;
  platform::PathSecurityReader& Paths;
  bool Elevated = false;  // only an elevated Kavelin registers the task
  std::string Account;    // DOMAIN\name of the user; empty when unknown
};

// Whether this executable may be started at logon: its file and every
// folder above it can be changed only by administrators.
[[nodiscard]] bool MayStartAtLogon(const AutostartPlaces& places);

// Registers the logon task for exePath (an elevated Kavelin's own copy for
// all users) and removes a Run value it replaces. True when registered.
bool RegisterLogonTask(const AutostartPlaces& places, const std::string& exePath);

// true registers, for an executable that MayStartAtLogon, the logon task where Kavelin runs elevated (and removes a
// Run value it replaces), else writes the Run value; false removes both.
// True when what was asked is now so.
bool SetAutoStartup(const AutostartPlaces& places, bool on);

// Whether this user's logon task or a Run value for this executable is there.
[[nodiscard]] bool AutoStartupRegistered(const AutostartPlaces& places);

// Told when the machine's Run value or this user's logon task, left by an earlier version, started
// Kavelin from a folder others can change and was removed at start.
inline constexpr const char* kStaleRunValueRemovedText =
    "Kavelin所在的文件夹可被非管理员更改, 已取消从这里开机自动启动: 其它程序本可借此以管理员身份运行。";

// The machine's Run value starts its executable with an administrator's
// rights for every user who logs on. Left by an earlier version for this
// executable in a folder others can change, it would start whatever they put
// there: an elevated Kavelin removes it at start. installCopy: the copy
// Kavelin installed for all users, whose folder it made itself and which is
// not checked again (as when it was registered). True when one was removed.
[[nodiscard]] bool RemoveStaleRunValue(const AutostartPlaces& places, bool installCopy);

// The program a task's definition starts: the text of its first Command,
// its XML escapes read and one pair of quotes taken off. Empty when there is
// none (Wine keeps no actions), or when it holds an environment variable,
// which only the scheduler expands.
[[nodiscard]] std::string TaskProgramPath(const std::string& xml);

// Likewise for this user's logon task, registered by an earlier version for
// an executable in a folder others can change (this one or another copy): an
// elevated Kavelin deletes it at start. It is read from the scheduler's store,
// so that a start that finds nothing asks no service. A task whose program
// cannot be told, or the copy installed for all users, is left. True when
// one was deleted.
[[nodiscard]] bool RemoveStaleLogonTask(const AutostartPlaces& places, platform::InstallFolder& install);

}  // namespace kavelin
