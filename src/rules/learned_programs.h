#pragma once
// Learned.dat beside Trust.dat: the programs learning mode let run that
// would have been asked about, for the review at its end. One per file (by
// its MD5) and path: its SHA-256 when read, its parent's path, its signer
// when known, when it was first and last seen, and how often it ran.
//
// UTF-8 text, one line per program, fields separated by tabs and the line
// ended by CR LF: MD5 (32 hexadecimal digits), SHA-256 (64, or empty), first
// seen and last seen ("YYYY-MM-DD HH:MM:SS"), the count in decimal, the path,
// the parent's path, the signer. Tabs and line breaks in a text are written
// as spaces, so a line with a lone CR or LF is not of that form. A line not
// of that form is ignored; a later line for the same
// program replaces an earlier one. The file is written whole under another
// name and then put in place. Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/whole_file_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kavelin {

inline constexpr const char* kLearnedFileName = "Learned.dat";

struct LearnedProgram {
  std::string Md5;     // upper case
  std::string Sha256;  // upper case, or empty
  std::string Path;
  std::string ParentPath;
  std::string Signer;
  platform::SystemTime FirstSeen{};
  platform::SystemTime LastSeen{};
  std::uint32_t Count = 0;
};

[[nodiscard]] bool SameLearnedProgram(const LearnedProgram& a, const LearnedProgram& b) noexcept;
[[nodiscard]] bool operator==(const LearnedProgram& a, const LearnedProgram& b) noexcept;

[[nodiscard]] std::vector<LearnedProgram> ParseLearnedPrograms(std::string_view text);
[[nodiscard]] std::string FormatLearnedPrograms(const std::vector<LearnedProgram>& programs);
// Learned.dat in the folder of trustPath.
[[nodiscard]] std::string LearnedPathBeside(const std::string& trustPath);

class LearnedPrograms {
 public:
  // writer, when given, puts the file in place on its thread (see Sha256Book).
  LearnedPrograms(platform::FileSystem& files, std::string path, WholeFileWriter* writer = nullptr);

  // Reads the file, replacing what was held; a missing file holds none.
  // False (and nothing remembered or written) when it cannot be read: a
  // file that could not be read is not written over.
  bool Load() noexcept;
  // One more run of a program: counted on its entry, or a new entry. A
  // program without an MD5 (its file could not be read) is not remembered:
  // nothing could trust it. Writes the file; false when not written (kept
  // in memory, written with the next change).
  bool Remember(const LearnedProgram& seen) noexcept;
  // Forgets the programs named (by MD5 and path) and writes the file.
  bool Forget(const std::vector<LearnedProgram>& programs) noexcept;
  // The signer of a remembered program (by MD5 and path), once checked;
  // writes the file. False when it is not remembered or not written.
  bool SetSigner(const std::string& md5, const std::string& path, const std::string& signer) noexcept;
  // Whether a remembered program has its signer already.
  [[nodiscard]] bool HasSigner(const std::string& md5, const std::string& path) const noexcept;
  [[nodiscard]] const std::vector<LearnedProgram>& Programs() const noexcept { return programs_; }
  [[nodiscard]] const std::string& Path() const noexcept { return path_; }

 private:
  bool Write() noexcept;

  platform::FileSystem& files_;
  std::string path_;
  WholeFileWriter* writer_;
  bool loaded_ = false;
  std::vector<LearnedProgram> programs_;
};

}  // namespace kavelin
