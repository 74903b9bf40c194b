#include "watch/file_reads.h"

#include <memory>

#include "facts/file_facts.h"
#include "facts/judged_file.h"
#include "watch/file_size.h"

namespace kavelin {
namespace {

constexpr const char* kCompanyName = "CompanyName";
constexpr const char* kFileDescription = "FileDescription";

}  // namespace

FileReadAnswer ReadRequestedFiles(FileReadPlatform& platform, const FileReadRequest& request) noexcept {
  FileReadAnswer answer;
  try {
    answer.ProgramPath = request.ProgramPath;
    platform::FileSystem& files = platform.Files();
    if (!request.ProgramPath.empty()) {
      std::unique_ptr<platform::File> image;
      std::unique_ptr<platform::File> name;
      bool describe = true;
      if (request.ExamineImage) {
        answer.Program = ExamineProgramImage(files, platform.Processes(), request.Pid, request.ProgramPath, &image);
        // The size and the version strings are read by the path, apart from
        // the handle hashed: only while that handle still keeps writers out
        // and the path is held to the very file hashed, so that what the
        // prompt shows of the program is what was judged. Another file at
        // the path by now is described by nothing.
        if (const auto& judged = answer.Program.Identity) {
          describe = image && PinJudgedName(files, request.ProgramPath, *judged, name);
        }
      }
      if (request.HashAsFound && !request.ExamineImage) {
        answer.Program.Hashes = HashesReusing(files, request.ProgramPath, std::nullopt).Hashes;
      }
      if (describe) {
        answer.FileSize = FileSizeOf(files, request.ProgramPath);
        answer.CompanyName = GetVersionString(files, platform.Versions(), request.ProgramPath, kCompanyName);
        answer.FileDescription = GetVersionString(files, platform.Versions(), request.ProgramPath, kFileDescription);
      }
    }
    if (!request.ParentPath.empty()) {
      answer.ParentPath = request.ParentPath;
      answer.Parent = HashesReusing(files, request.ParentPath, request.ParentKnown);
    }
  } catch (...) {
    // No memory for a path: nothing read vouches, and the program is asked about.
    answer = FileReadAnswer{};
  }
  return answer;
}

}  // namespace kavelin
