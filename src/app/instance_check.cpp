/*
 * Decides whether two paths name one program file, first by volume serial and file ID, else by
 * path text and MD5, and builds the text shown when another process holds Kavelin's name.
 */
#include "app/instance_check.h"

#include <algorithm>
#include <cctype>

#include "facts/file_facts.h"

namespace kavelin::app {

namespace {

bool IdentityOf(platform::FileSystem& files, const std::string& path, platform::FileIdentity& identity) noexcept {
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  // The opened file is closed when this returns; a failed open or identify gives false.
  return file != nullptr && file->Identify(identity);
}

bool HasFileId(const platform::FileIdentity& identity) noexcept {
  // An all-zero ID counts as none given, which sends the comparison to the path-and-hash fallback.
  return identity.FileIdHigh != 0 || identity.FileIdLow != 0;
}

bool SamePathText(const std::string& a, const std::string& b) noexcept {
  // Compares byte by byte, ignoring letter case; paths of different lengths never match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool SameProgramFile(platform::FileSystem& files, const std::string& ownPath, const std::string& otherPath) noexcept {
  if (ownPath.empty() || otherPath.empty()) return false;
  platform::FileIdentity own;
  platform::FileIdentity other;
  if (IdentityOf(files, ownPath, own) && IdentityOf(files, otherPath, other) && HasFileId(own) && HasFileId(other)) {
    return own.VolumeSerial == other.VolumeSerial && own.FileIdHigh == other.FileIdHigh &&
           own.FileIdLow == other.FileIdLow;
  }
  if (!SamePathText(ownPath, otherPath)) return false;
  const std::string ownHash = GetFileMd5(files, ownPath);
  // An empty hash means the file could not be read, so two unreadable files are not called the
  // same.
  return !ownHash.empty() && ownHash == GetFileMd5(files, otherPath);
}

std::string NameHeldText(const std::vector<NameHolder>& holders) {
  std::string text = "另一个程序占用了Kavelin的名称 (KavelinMutex_640)";
  if (holders.empty()) {
    text += "，却没有正在运行的Kavelin应答。\n";
  } else {
    text += "，以Kavelin的窗口应答，运行的却不是这个Kavelin程序文件:\n";
    for (const NameHolder& holder : holders) {
      // A path that could not be read shows a placeholder instead.
      text += "进程 " + std::to_string(holder.Pid) + "  " +
              (holder.ImagePath.empty() ? "(路径未知)" : holder.ImagePath) + "\n";
    }
  }
  text += "它可能想让Kavelin不启动。Kavelin照常运行，请查明这个程序。";
  return text;
}

}  // namespace kavelin::app
