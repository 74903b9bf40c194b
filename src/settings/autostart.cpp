/*
 * Registers, finds and removes the two ways this executable is started at logon: a per-user
 * scheduler task described in XML, and one value under the machine's Run key. SetAutoStartup is
 * the switch: it checks the path with JudgePathAt, tries the task, and falls back to the Run
 * value; turning off removes both and reads back with AutoStartupRegistered. The two RemoveStale
 * functions, run at start by an elevated copy, take either entry away when it starts a program in
 * a path others can change. XmlText writes the task's text; ReadXmlText reads a stored task's
 * Command back.
 */
#include "settings/autostart.h"

#include <string_view>
#include <utility>

#include "common/app_title.h"
#include "common/text.h"
#include "settings/admin_only_path.h"
#include "settings/install_for_all_users.h"

namespace kavelin {

namespace {

// Escapes each of the five XML special characters so that the account or the quoted path cannot
// close an element of the task's XML; e.g. "A&B" becomes "A&amp;B". Every other byte is copied as
// it is.
std::string XmlText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Reads the five named escapes; false on any other ampersand. The scheduler
// writes every other character as itself.
bool ReadXmlText(const std::string& text, std::string& plain) {
  // The only escapes read back: the ones XmlText writes, plus the two quote forms.
  static constexpr std::pair<const char*, char> kNamed[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // An escape runs from the ampersand to the next semicolon: "a&amp;b" gives "a&b", while
    // "&nbsp;" or an ampersand with no semicolon after it makes the whole text unreadable.
    const std::size_t end = text.find(';', i);
    if (end == std::string::npos) return false;
    const std::string entity = text.substr(i, end + 1 - i);
    bool known = false;
    for (const auto& [name, c] : kNamed) {
      if (entity == name) {
        out += c;
        known = true;
      }
    }
    if (!known) return false;
    i = end + 1;
  }
  // plain is assigned only on success, so on false the caller's string is left as it was.
  plain = std::move(out);
  return true;
}

}  // namespace

std::string GetExePath(platform::ModuleInfo& module) {
  std::string path;
  // An empty result is how every caller here tells that the path could not be had.
  if (!module.GetExecutablePath(path)) return {};
  return CutAtNul(path);
}

// E.g. C:\Tools\Kavelin.exe gives "C:\Tools\Kavelin.exe" /Min; the quotes keep a path with spaces
// as one argument.
std::string AutoStartupCommand(const std::string& exePath) { return "\"" + exePath + "\" /Min"; }

bool SetRunValue(platform::Registry& registry, platform::ModuleInfo& module, bool on) {
  std::unique_ptr<platform::RegistryKey> key;
  if (on) {
    const std::string exePath = GetExePath(module);
    // Without the path the entry would start nothing; leave the registry alone.
    if (exePath.empty()) return false;
    // CreateKey also opens the key when it is already there, so writing again simply rewrites the
    // value with the current path.
    if (registry.CreateKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
      return false;
    }
    return key->SetString(kAppTitle, AutoStartupCommand(exePath)) == platform::kRegistrySuccess;
  }
  // Turning off opens the key for writing; when it cannot be opened, nothing is deleted and the
  // result is false.
  if (registry.OpenKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
    return false;
  }
  return key->DeleteValue(kAppTitle) == platform::kRegistrySuccess;
}

bool RunValueRegistered(platform::Registry& registry, platform::ModuleInfo& module) {
  const std::string exePath = GetExePath(module);
  if (exePath.empty()) return false;
  std::unique_ptr<platform::RegistryKey> key;
  // Read access only, so an unelevated copy can still show whether the value is there.
  if (registry.OpenKeyToRead(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
    return false;
  }
  std::string data;
  // The data must equal this executable's command exactly: a value written for another path, or
  // without "/Min", does not count.
  return key->GetString(kAppTitle, data) == platform::kRegistrySuccess && data == AutoStartupCommand(exePath);
}

std::string LogonTaskName(const std::string& account) {
  std::string user = account;
  // A backslash would name a folder of the scheduler.
  for (char& c : user) {
    // Forward slashes are replaced as well; e.g. DOMAIN\name gives kAppTitle followed by "
    // (DOMAIN-name)".
    if (c == '\\' || c == '/') c = '-';
  }
  return std::string(kAppTitle) + " (" + user + ")";
}

std::string LogonTaskXml(const std::string& exePath, const std::string& account) {
  // Escaped once and used twice, in the logon trigger and in the principal, so the task runs for
  // the same user it waits for.
  const std::string user = XmlText(account);
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo><Description>" +
         std::string(kAppTitle) +
         " /Min</Description></RegistrationInfo>\n"
         "  <Triggers><LogonTrigger><Enabled>true</Enabled><UserId>" +
         user +
         "</UserId></LogonTrigger></Triggers>\n"
         "  <Principals><Principal id=\"Author\"><UserId>" +
         user +
         "</UserId><LogonType>InteractiveToken</LogonType><RunLevel>HighestAvailable</RunLevel></Principal>"
         "</Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
         "    <Priority>4</Priority>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\"><Exec><Command>" +
         XmlText("\"" + exePath + "\"") +
         "</Command><Arguments>/Min</Arguments></Exec></Actions>\n"
         "</Task>\n";
}

bool MayStartAtLogon(const AutostartPlaces& places) {
  const std::string exePath = GetExePath(places.Module);
  // An empty path is never judged; it counts as not allowed.
  return !exePath.empty() && JudgePathAt(places.Paths, exePath) == PathVerdict::AdminOnly;
}

bool RegisterLogonTask(const AutostartPlaces& places, const std::string& exePath) {
  // Without elevation, an account or a path, the scheduler is not asked at all and false lets the
  // caller fall back to the Run value.
  if (!places.Elevated || places.Account.empty() || exePath.empty()) return false;
  if (places.Tasks.Register(LogonTaskName(places.Account), LogonTaskXml(exePath, places.Account)) !=
      platform::TaskStatus::Done) {
    return false;
  }
  // The task replaces the Run value: that would start a second copy,
  // unelevated or behind a consent prompt.
  (void)SetRunValue(places.Registry, places.Module, false);
  return true;
}

bool SetAutoStartup(const AutostartPlaces& places, bool on) {
  // Computed before either branch; an empty account means no task is deleted or looked for.
  const std::string taskName = places.Account.empty() ? std::string() : LogonTaskName(places.Account);
  if (on) {
    // Anyone who can change the file or a folder above it would have their
    // own program started at the next logon with an administrator's rights.
    if (!MayStartAtLogon(places)) return false;
    // The path was judged just above; a task that cannot be registered (not elevated, no account,
    // scheduler refused) leaves the Run value as the way to start.
    if (RegisterLogonTask(places, GetExePath(places.Module))) return true;
    return SetRunValue(places.Registry, places.Module, true);
  }
  // Each removal may find nothing to remove; what counts is that nothing
  // starts this executable at the next logon, and a task that could not be
  // deleted may still be there.
  const bool taskLeft = !taskName.empty() && places.Tasks.Delete(taskName) == platform::TaskStatus::Failed;
  (void)SetRunValue(places.Registry, places.Module, false);
  // Only Failed counts as a task left: a delete that finds none does not. The result is read back
  // from both places rather than taken from the two removals.
  return !taskLeft && !AutoStartupRegistered(places);
}

bool RemoveStaleRunValue(const AutostartPlaces& places, bool installCopy) {
  // The install copy is never removed here, and an admin-only path keeps its value; only an
  // elevated copy has the right to delete from the machine's key.
  if (!places.Elevated || installCopy || MayStartAtLogon(places)) return false;
  // Only a value that starts this very executable is deleted; one pointing elsewhere is left.
  if (!RunValueRegistered(places.Registry, places.Module)) return false;
  return SetRunValue(places.Registry, places.Module, false);
}

bool AutoStartupRegistered(const AutostartPlaces& places) {
  // The task is looked for first; a Run value alone is enough only when no task is found.
  if (!places.Account.empty() && places.Tasks.Find(LogonTaskName(places.Account)) == platform::TaskStatus::Done) {
    return true;
  }
  return RunValueRegistered(places.Registry, places.Module);
}

std::string TaskProgramPath(const std::string& xml) {
  constexpr std::string_view kOpen = "<Command>";
  // Only the first Command element is read; any later action is not looked at.
  const std::size_t open = xml.find(kOpen);
  if (open == std::string::npos) return {};
  const std::size_t start = open + kOpen.size();
  const std::size_t close = xml.find("</Command>", start);
  if (close == std::string::npos) return {};
  std::string command;
  // An escape ReadXmlText does not know makes the program unknown.
  if (!ReadXmlText(xml.substr(start, close - start), command)) return {};
  // Blanks are trimmed at both ends before the quotes come off: "  \"C:\\K\\K.exe\"\n" gives
  // C:\K\K.exe.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!command.empty() && blank(command.back())) command.pop_back();
  std::size_t first = 0;
  while (first < command.size() && blank(command[first])) ++first;
  command.erase(0, first);
  // One pair comes off only when both ends are quotes; a lone quote stays and is refused below.
  if (command.size() >= 2 && command.front() == '"' && command.back() == '"') {
    command = command.substr(1, command.size() - 2);
  }
  // A quote left inside, or any percent sign (an environment variable), gives empty, so the task
  // is kept rather than judged on a path that may not be the one started.
  if (command.empty() || command.find('"') != std::string::npos || command.find('%') != std::string::npos) return {};
  return command;
}

bool RemoveStaleLogonTask(const AutostartPlaces& places, platform::InstallFolder& install) {
  if (!places.Elevated || places.Account.empty()) return false;
  const std::string name = LogonTaskName(places.Account);
  std::string xml;
  // Any result but Done, including no such task, leaves nothing to delete.
  if (places.Tasks.ReadStored(name, xml) != platform::TaskStatus::Done) return false;
  const std::string program = TaskProgramPath(xml);
  // A program that cannot be told, or the copy installed for all users, keeps its task.
  if (program.empty() || RunsInstalledForAllUsers(install, program)) return false;
  // A task whose program only administrators can change is still fine and is kept.
  if (JudgePathAt(places.Paths, program) == PathVerdict::AdminOnly) return false;
  return places.Tasks.Delete(name) == platform::TaskStatus::Done;
}

}  // namespace kavelin
