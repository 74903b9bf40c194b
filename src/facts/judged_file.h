#pragma once
// What the prompt shows of a program file (its version strings, its icon, who
// signed it) must be of the file that was judged, the one hashed: a launcher
// can put another file at the path at any moment, a genuine signed one
// included, and whatever is read by the path then describes that file while
// a rule made at the prompt trusts the hash of the first. So each such read
// is made while the file at the path is held open, one handle refusing
// writers and one refusing renames and deletes, and only when what is held
// has the identity the file had when it was hashed.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

// Said at the prompt, and no trust offered, when the file at the program's
// path is no longer the one that was examined.
inline constexpr const char* kJudgedFileChanged = "此程序的文件在检查之后已改变";

// The file at a path, held so that the path names it and its contents stay
// as they are until this goes.
struct PinnedFile {
  std::unique_ptr<platform::File> Contents;  // refuses writers; reads go through it
  std::unique_ptr<platform::File> Name;      // refuses renames and deletes
};

// Holds the file at path when it is the file of identity judged; false, and
// nothing held, when it is another, is gone, or cannot be held.
[[nodiscard]] bool PinJudgedFile(platform::FileSystem& files, const std::string& path,
                                 const platform::FileIdentity& judged, PinnedFile& pin) noexcept;

// The name only, for a file its caller already holds open refusing writers:
// name is set when the file at path is the one of identity judged.
[[nodiscard]] bool PinJudgedName(platform::FileSystem& files, const std::string& path,
                                 const platform::FileIdentity& judged, std::unique_ptr<platform::File>& name) noexcept;

}  // namespace kavelin
