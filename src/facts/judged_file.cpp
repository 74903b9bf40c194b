#include "facts/judged_file.h"

namespace kavelin {
namespace {

bool IsJudged(platform::File& file, const platform::FileIdentity& judged) noexcept {
  platform::FileIdentity identity;
  return file.Identify(identity) && identity == judged;
}

}  // namespace

bool PinJudgedName(platform::FileSystem& files, const std::string& path, const platform::FileIdentity& judged,
                   std::unique_ptr<platform::File>& name) noexcept {
  // An ordinary open shares neither renaming nor deleting: while it is held,
  // the path cannot be given to another file.
  auto held = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  if (!held || !IsJudged(*held, judged)) return false;
  name = std::move(held);
  return true;
}

bool PinJudgedFile(platform::FileSystem& files, const std::string& path, const platform::FileIdentity& judged,
                   PinnedFile& pin) noexcept {
  std::unique_ptr<platform::File> contents;
  if (files.OpenProgramFile(path, contents) != platform::ProgramFileOpen::Opened || !IsJudged(*contents, judged)) {
    return false;
  }
  // Both handles are of the judged file: the second is checked on its own,
  // for the path may have named another file between the two opens.
  std::unique_ptr<platform::File> name;
  if (!PinJudgedName(files, path, judged, name)) return false;
  pin.Contents = std::move(contents);
  pin.Name = std::move(name);
  return true;
}

}  // namespace kavelin
