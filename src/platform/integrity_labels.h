#pragma once
// Mandatory integrity labels of files: which programs may write them; and
// the owner and kind of a name Kavelin takes for its own. A file
// labelled High with "no write up" cannot be changed by a program of the same
// user that runs at medium integrity (every program not started as
// administrator), whatever its access list allows.

#include <cstdint>
#include <string>

namespace kavelin::platform {

enum class IntegrityLevel : std::uint8_t { Untrusted, Low, Medium, High, System };

// What an elevated Kavelin checks of a file or folder it takes for its own
// before it reads or labels it: that the name is no link to somewhere else,
// and that only an elevated program can have made it.
struct FileStanding {
  bool ReparsePoint = false;  // a symbolic link, junction or mount point
  // Its owner is the Administrators group, SYSTEM, or the owner a file this
  // process creates there gets. An elevated administrator's files are owned
  // by the Administrators group; a program of the same user without those
  // rights can give its files no owner but the user.
  bool OwnedByAdministrators = false;
  friend bool operator==(const FileStanding&, const FileStanding&) = default;
};

struct FileLabel {
  IntegrityLevel Level = IntegrityLevel::Medium;  // a file without a label counts as Medium
  bool NoWriteUp = true;                          // lower programs may not write
  friend bool operator==(const FileLabel&, const FileLabel&) = default;
};

class IntegrityLabels {
 public:
  virtual ~IntegrityLabels() = default;
  // label is untouched on failure (no such file, no right to read it).
  [[nodiscard]] virtual bool Read(const std::string& path, FileLabel& label) noexcept = 0;
  // Labels the file or folder High, no write up. Needs an elevated token.
  [[nodiscard]] virtual bool RaiseToHigh(const std::string& path) noexcept = 0;
  // The standing of the name itself, a link not followed. False when nothing
  // has that name or it cannot be read; standing is untouched then.
  [[nodiscard]] virtual bool ReadStanding(const std::string& path, FileStanding& standing) noexcept = 0;
  // Renames the file or folder to newPath, a link itself and not what it
  // leads to; never replaces anything at newPath.
  [[nodiscard]] virtual bool Rename(const std::string& path, const std::string& newPath) noexcept = 0;
};

}  // namespace kavelin::platform
