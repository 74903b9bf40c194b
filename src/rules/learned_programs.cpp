/*
 * Reads and writes the learned programs list as tab-separated lines ended by CR LF, and holds it
 * in memory for the window thread. ParseLearnedPrograms turns file text into entries. It drops
 * each malformed line whole, and a later line for the same MD5 and path replaces the earlier
 * entry. FormatLearnedPrograms writes entries back with tabs and line breaks in their texts turned
 * into spaces, so the text parses again. LearnedPrograms must load successfully before Remember,
 * SetSigner or Forget change anything. Each change rewrites the whole file, through the
 * WholeFileWriter when one was given or directly otherwise.
 */
#include "rules/learned_programs.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <span>

#include "common/diagnostics.h"
#include "common/local_time_text.h"
#include "common/text.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

// Fields per line: MD5, SHA-256, first seen, last seen, count, path, parent path and signer. A
// line that splits into any other number of fields is skipped.
constexpr std::size_t kFields = 8;
// Far more than a week of learning leaves (a few hundred bytes a program).
constexpr std::uint64_t kMaxFileSize = std::uint64_t{16} << 20;

// Accepts text only when it has exactly length characters, each a hexadecimal digit. Lower-case a
// to f are raised before the check, so "0a1B" with length 4 gives "0A1B". On false, out holds a
// partial copy, which callers throw away with the whole entry.
bool UpperHex(std::string_view text, std::size_t length, std::string& out) {
  if (text.size() != length) return false;
  out.assign(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// A text of one field: tabs and line breaks would end it.
std::string FieldText(const std::string& text) {
  // Each tab, CR or LF becomes a space, so a path holding a tab cannot shift the fields after it.
  // The text read back then differs from the one held in memory.
  std::string field = text;
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return field;
}

// Splits at every tab and keeps empty pieces, so "a\t\tb" gives three fields with an empty middle
// one. A line without a tab, even an empty line, gives one field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // When no tab is left, the last piece runs to the end of the line.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

// The identity of an entry is its MD5 and path compared exactly, with case counted. "C:\A.exe" and
// "c:\a.exe" are two entries.
bool SameLearnedProgram(const LearnedProgram& a, const LearnedProgram& b) noexcept {
  return a.Md5 == b.Md5 && a.Path == b.Path;
}

bool operator==(const LearnedProgram& a, const LearnedProgram& b) noexcept {
  // Times compare as their formatted local-time text, which is what the file keeps. A value that
  // went through a write and a parse compares equal to the one written.
  return SameLearnedProgram(a, b) && a.Sha256 == b.Sha256 && a.ParentPath == b.ParentPath && a.Signer == b.Signer &&
         FormatLocalTime(a.FirstSeen) == FormatLocalTime(b.FirstSeen) &&
         FormatLocalTime(a.LastSeen) == FormatLocalTime(b.LastSeen) && a.Count == b.Count;
}

std::vector<LearnedProgram> ParseLearnedPrograms(std::string_view text) {
  std::vector<LearnedProgram> programs;
  for (const std::string_view line : CompleteCrLfLines(text)) {
    // A lone CR or LF is no part of any text written here.
    if (line.find_first_of("\r\n") != std::string_view::npos) continue;
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.size() != kFields) continue;
    LearnedProgram program;
    if (!UpperHex(fields[0], 32, program.Md5)) continue;
    if (!fields[1].empty() && !UpperHex(fields[1], 64, program.Sha256)) continue;
    const auto first = ParseLocalTime(fields[2]);
    const auto last = ParseLocalTime(fields[3]);
    if (!first || !last) continue;
    program.FirstSeen = *first;
    program.LastSeen = *last;
    const std::string_view count = fields[4];
    // Parsing into a 32-bit unsigned count rejects the line for a sign, for a value above
    // 4294967295 (out of range), or for trailing characters such as "12x". The empty check catches
    // an empty field.
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), program.Count);
    if (count.empty() || parsed.ec != std::errc() || parsed.ptr != count.data() + count.size()) continue;
    // The path is part of the identity, so a line without one is dropped. The parent path and
    // signer may be empty.
    if (fields[5].empty()) continue;
    program.Path.assign(fields[5]);
    program.ParentPath.assign(fields[6]);
    program.Signer.assign(fields[7]);
    // A duplicate overwrites the earlier entry where it stands, so entries keep the order of their
    // first line while the latest line's values win.
    const auto same = std::find_if(programs.begin(), programs.end(),
                                   [&program](const LearnedProgram& p) { return SameLearnedProgram(p, program); });
    if (same != programs.end()) {
      *same = std::move(program);
    } else {
      programs.push_back(std::move(program));
    }
  }
  return programs;
}

std::string FormatLearnedPrograms(const std::vector<LearnedProgram>& programs) {
  std::string text;
  for (const LearnedProgram& p : programs) {
    // Fields go out in the order the parser reads them. Md5, Sha256 and the count are written as
    // held; only the three texts are flattened. An empty list gives empty text.
    text += p.Md5 + '\t' + p.Sha256 + '\t' + FormatLocalTime(p.FirstSeen) + '\t' + FormatLocalTime(p.LastSeen) + '\t' +
            std::to_string(p.Count) + '\t' + FieldText(p.Path) + '\t' + FieldText(p.ParentPath) + '\t' +
            FieldText(p.Signer) + "\r\n";
  }
  return text;
}

// Keeps everything up to and including the last backslash or slash, so "C:\Data\Trust.dat" gives
// "C:\Data\Learned.dat". A path without a separator gives the bare file name.
std::string LearnedPathBeside(const std::string& trustPath) {
  const std::size_t slash = trustPath.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : trustPath.substr(0, slash + 1)) + kLearnedFileName;
}

LearnedPrograms::LearnedPrograms(platform::FileSystem& files, std::string path, WholeFileWriter* writer)
    : files_(files), path_(std::move(path)), writer_(writer) {}

bool LearnedPrograms::Load() noexcept {
  try {
    std::vector<LearnedProgram> read;
    // When opening fails and the path does not exist, the list starts empty and counts as loaded.
    // When the path exists but cannot be opened, loading fails and programs_ and loaded_ stay
    // unchanged.
    if (const auto file = files_.Open(path_, platform::FileAccess::Read, platform::FileCreation::OpenExisting)) {
      std::uint64_t size = 0;
      std::vector<std::byte> bytes;
      std::size_t got = 0;
      // The comma expression resizes the buffer only after the size check passes, then reads from
      // offset 0. Only the got bytes actually read are parsed. A file over 16 MiB is refused.
      if (!file->Size(size) || size > kMaxFileSize ||
          (bytes.resize(static_cast<std::size_t>(size)), !file->ReadAt(0, bytes, got))) {
        diagnostics::Note({.Source = "learning",
                           .What = "reading the learned programs failed",
                           .Path = path_,
                           .SystemError = platform::LastSystemError()});
        return false;
      }
      read = ParseLearnedPrograms(std::string_view(reinterpret_cast<const char*>(bytes.data()), got));
    } else if (files_.PathExists(path_)) {
      diagnostics::Note({.Source = "learning",
                         .What = "opening the learned programs failed",
                         .Path = path_,
                         .SystemError = platform::LastSystemError()});
      return false;
    }
    programs_ = std::move(read);
    loaded_ = true;
    return true;
  } catch (...) {
    diagnostics::Note({.Source = "learning", .What = "no memory to read the learned programs", .Path = path_});
    return false;
  }
}

// A new entry uses seen.LastSeen as both its first and last run. Whatever FirstSeen and Count seen
// carries are ignored.
bool LearnedPrograms::Remember(const LearnedProgram& seen) noexcept {
  if (!loaded_ || seen.Md5.empty() || seen.Path.empty()) return false;
  try {
    const auto same = std::find_if(programs_.begin(), programs_.end(),
                                   [&seen](const LearnedProgram& p) { return SameLearnedProgram(p, seen); });
    if (same != programs_.end()) {
      same->LastSeen = seen.LastSeen;
      // The count stops at UINT32_MAX rather than wrapping to 0.
      if (same->Count < UINT32_MAX) ++same->Count;
      // A SHA-256 or signer already held is kept. Only empty ones are filled from this run, so a
      // run that could not read them does not erase them.
      if (same->Sha256.empty()) same->Sha256 = seen.Sha256;
      if (same->Signer.empty()) same->Signer = seen.Signer;
    } else {
      LearnedProgram added = seen;
      added.FirstSeen = added.LastSeen = seen.LastSeen;
      added.Count = 1;
      programs_.push_back(std::move(added));
    }
  } catch (...) {
    diagnostics::Note({.Source = "learning", .What = "no memory to remember a learned program", .Path = seen.Path});
    return false;
  }
  // The change stays in memory even when writing fails, so the next successful write carries it.
  return Write();
}

// Matches by exact MD5 and path, as SameLearnedProgram does. An unloaded list or an unknown entry
// returns false without writing.
bool LearnedPrograms::SetSigner(const std::string& md5, const std::string& path, const std::string& signer) noexcept {
  if (!loaded_) return false;
  const auto same = std::find_if(programs_.begin(), programs_.end(),
                                 [&](const LearnedProgram& p) { return p.Md5 == md5 && p.Path == path; });
  if (same == programs_.end()) return false;
  try {
    same->Signer = signer;
  } catch (...) {
    return false;
  }
  return Write();
}

// True only for a matching entry with a non-empty signer. It reads whatever is held, loaded or
// not.
bool LearnedPrograms::HasSigner(const std::string& md5, const std::string& path) const noexcept {
  return std::any_of(programs_.begin(), programs_.end(),
                     [&](const LearnedProgram& p) { return !p.Signer.empty() && p.Md5 == md5 && p.Path == path; });
}

// Removes every held entry matching any given one by MD5 and path. Given entries that are not held
// are ignored, and the file is written even when nothing was removed.
bool LearnedPrograms::Forget(const std::vector<LearnedProgram>& programs) noexcept {
  if (!loaded_) return false;
  std::erase_if(programs_, [&programs](const LearnedProgram& kept) {
    return std::any_of(programs.begin(), programs.end(),
                       [&kept](const LearnedProgram& gone) { return SameLearnedProgram(kept, gone); });
  });
  return Write();
}

// With a writer, the text is handed over and true is returned at once, so a later failure of that
// writer does not show here. Without one, the file is replaced whole on this thread.
bool LearnedPrograms::Write() noexcept {
  try {
    std::string text = FormatLearnedPrograms(programs_);
    if (writer_ != nullptr) {
      writer_->Submit(path_, std::move(text), "learning");
      return true;
    }
    if (ReplaceFileWhole(files_, path_, text)) return true;
    diagnostics::Note({.Source = "learning",
                       .What = "writing the learned programs failed",
                       .Path = path_,
                       .SystemError = platform::LastSystemError()});
  } catch (...) {
    diagnostics::Note({.Source = "learning", .What = "no memory to write the learned programs", .Path = path_});
  }
  return false;
}

}  // namespace kavelin
