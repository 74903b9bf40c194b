#pragma once
// Sha256.dat beside Trust.dat: the SHA-256 of the file each trust rule was
// made for, keyed by the rule's MD5. Trust.dat's records stay as they are,
// and name a file by MD5 alone, for which two files are made to collide in
// seconds: a rule vouches only for a file whose SHA-256 is the one kept here
// too. A rule with none kept (a Trust.dat from elsewhere, or from before)
// vouches by its MD5 and takes the SHA-256 of the first file it vouches for.
//
// One line per MD5, ASCII: the 32 hexadecimal digits of the MD5, a tab, the
// 64 of the SHA-256, CR LF. A line not of that form (a partial write, another
// program's garbage) is ignored; a later line for an MD5 replaces an earlier.
// The file is written whole under another name and then put in place, so
// that it always holds one whole set or the other.
//
// Admit answers from memory and never waits for a write: the watch thread
// asks it for every start it judges. What it learns is written by the next
// Flush, on the window thread, which hands the text to the WholeFileWriter.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/whole_file_writer.h"
#include "platform/file_system.h"
#include "facts/file_facts.h"

namespace kavelin {

inline constexpr const char* kSha256FileName = "Sha256.dat";

using Sha256s = std::map<std::string, std::string>;  // MD5 → SHA-256, upper-case

[[nodiscard]] Sha256s ParseSha256s(std::string_view text);
[[nodiscard]] std::string FormatSha256s(const Sha256s& sha256s);

class Sha256Book {
 public:
  // writer, when given, puts the file in place on its thread: a write never
  // waits for the disk, and counts as done once handed over.
  Sha256Book(platform::FileSystem& files, std::string path, WholeFileWriter* writer = nullptr);

  // Reads the file into memory, replacing what was held. A missing file is
  // an empty book; false (memory as it was) when it cannot be read.
  bool Load() noexcept;
  // Until a Load succeeds nothing is admitted, learned or written: a book
  // that could not be read must neither let a rule take the SHA-256 of any
  // file nor be written over.
  [[nodiscard]] bool Loaded() const noexcept;
  // Whether a rule naming hashes.Md5 may vouch for a file with these hashes:
  // when the SHA-256 kept for the MD5 is the file's, or none is kept and the
  // file's is then learned. Never for a file without a SHA-256 while one is
  // kept. Memory only.
  [[nodiscard]] bool Admit(const FileHashes& hashes) noexcept;
  // The SHA-256 kept for md5, if any.
  [[nodiscard]] std::optional<std::string> Sha256Of(const std::string& md5) const noexcept;
  // Keeps hashes.Sha256 for hashes.Md5, replacing what was kept, and writes
  // the file. False when nothing was kept or it was not written.
  bool Put(const FileHashes& hashes) noexcept;
  // Forgets every MD5 for which stays says false, then writes the file when
  // anything went or was learned since the last write. False when not written.
  bool KeepOnly(const std::function<bool(const std::string& md5)>& stays) noexcept;
  // Writes what was learned since the last write, if anything. False when not written.
  bool Flush() noexcept;

 private:
  // With writeMutex_ held; notes a file that cannot be written.
  [[nodiscard]] bool Write(const Sha256s& sha256s);
  void NoteFailure(const char* what, std::uint32_t error = 0) const noexcept;

  platform::FileSystem& files_;
  std::string path_;
  WholeFileWriter* writer_;
  // One write at a time; never held by Admit.
  std::mutex writeMutex_;
  // Held only while the map is read or changed in memory.
  mutable std::mutex mutex_;
  Sha256s sha256s_;
  bool loaded_ = false;
  bool unwritten_ = false;  // learned or changed since the last write
};

// Where the book of the rules at trustPath lies: beside it.
[[nodiscard]] std::string Sha256PathBeside(const std::string& trustPath);

}  // namespace kavelin
