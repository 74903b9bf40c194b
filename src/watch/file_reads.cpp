#include "watch/file_reads.h"

#include "facts/file_facts.h"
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
      if (request.ExamineImage) {
        answer.Program = ExamineProgramImage(files, platform.Processes(), request.Pid, request.ProgramPath);
      }
      answer.FileSize = FileSizeOf(files, request.ProgramPath);
      answer.CompanyName = GetVersionString(files, platform.Versions(), request.ProgramPath, kCompanyName);
      answer.FileDescription = GetVersionString(files, platform.Versions(), request.ProgramPath, kFileDescription);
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
