/*
 * Declares the Windows reader of owners and allow entries along a path's real folder chain, and
 * the install-folder helper that creates admin-only folders and copies files over.
 */
#pragma once
#include "platform/path_security.h"

namespace kavelin::platform::win32 {

class Win32PathSecurityReader final : public PathSecurityReader {
 public:
  bool Read(const std::string& path, PathSecurity& facts) noexcept override;
};

class Win32InstallFolder final : public InstallFolder {
 public:
  bool ProgramsFolder(std::string& path) noexcept override;
  bool MakeAdminOnlyFolder(const std::string& path) noexcept override;
  bool Exists(const std::string& path) noexcept override;
  bool CopyReplacing(const std::string& from, const std::string& to) noexcept override;
};

}  // namespace kavelin::platform::win32
