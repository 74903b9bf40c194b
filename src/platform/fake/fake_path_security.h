#pragma once
// Path security for host tests: the facts of each path as the test sets them,
// and an install folder that records what it was asked to do.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_security.h"

namespace kavelin::platform::fake {

class FakePathSecurityReader final : public PathSecurityReader {
 public:
  bool Read(const std::string& path, PathSecurity& facts) noexcept override {
    const auto found = Paths.find(path);
    if (found == Paths.end()) return false;
    try {
      facts = found->second;
    } catch (...) {
      return false;
    }
    return true;
  }

  // What only administrators can change: owner Administrators, full control
  // to Administrators and SYSTEM, read and run to users, folders above alike.
  static PathSecurity AdminOnly(std::size_t depth = 3) {
    const ObjectSecurity object{Trustee::Administrators,
                                false,
                                {{Trustee::Administrators, 0x001F'01FF, false},
                                 {Trustee::System, 0x001F'01FF, false},
                                 {Trustee::Other, 0x0012'00A9, false}}};
    return {false, std::vector<ObjectSecurity>(depth, object)};
  }

  std::map<std::string, PathSecurity> Paths;
};

class FakeInstallFolder final : public InstallFolder {
 public:
  bool ProgramsFolder(std::string& path) noexcept override {
    if (Programs.empty()) return false;
    path = Programs;
    return true;
  }
  bool MakeAdminOnlyFolder(const std::string& path) noexcept override {
    if (FailMakeFolder) return false;
    Folders.insert(path);
    return true;
  }
  bool Exists(const std::string& path) noexcept override { return Existing.count(path) != 0; }
  bool CopyReplacing(const std::string& from, const std::string& to) noexcept override {
    if (Existing.count(from) == 0 || FailCopies.count(from) != 0) return false;
    Copies.emplace_back(from, to);
    return true;
  }

  std::string Programs = "C:\\Program Files";
  bool FailMakeFolder = false;
  std::set<std::string> Existing;    // the files there are to copy
  std::set<std::string> FailCopies;  // sources whose copy fails
  std::set<std::string> Folders;     // made admin-only
  std::vector<std::pair<std::string, std::string>> Copies;
};

}  // namespace kavelin::platform::fake
