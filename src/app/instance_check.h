#pragma once
// Whether what answers for Kavelin's name is Kavelin: a window of its class
// proves nothing, since any program can make one. Only a process that runs
// this very program file is a running Kavelin.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::app {

// A process that answered for Kavelin's name without running its file.
struct NameHolder {
  std::uint32_t Pid = 0;
  std::string ImagePath;  // empty when it could not be read
  friend bool operator==(const NameHolder&, const NameHolder&) = default;
};

// True when both paths lead to one file: the same volume and file ID; or,
// where the file system gives no file ID, the same path (letter case aside)
// and the same contents by MD5. False when either cannot be read.
[[nodiscard]] bool SameProgramFile(platform::FileSystem& files, const std::string& ownPath,
                                   const std::string& otherPath) noexcept;

// Told when Kavelin runs although its name is held: who holds it (each
// program that answered, by PID and image path, or that none answered), and
// that Kavelin runs all the same.
[[nodiscard]] std::string NameHeldText(const std::vector<NameHolder>& holders);

}  // namespace kavelin::app
