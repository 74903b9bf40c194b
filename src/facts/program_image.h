#pragma once
// The hash of a process's program file, read from a file shown to be the one
// the process runs. A file read by its path may be another: a launcher can
// start a program, rename its file aside (Windows allows that for a running
// program) and put a trusted program at its name, or keep a handle open for
// writing from before the image was made and rewrite the file through it.
// So the file is opened once, refusing writers, hashed through that handle,
// and the system (or the image's headers) asked whether that very file is
// the process's image. A hash vouches only where it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/processes.h"
#include "facts/file_facts.h"

namespace kavelin {

// What is known of the file at a program's path, against the program that runs.
enum class ImageProof : std::uint8_t {
  Shown,           // the file hashed is the process's image
  NotRead,         // missing, unreadable or empty: no hash
  OpenForWriting,  // another program holds it open for writing
  NotTheImage,     // another file than the one that runs
  Unproven,        // neither the system nor the headers could tell
  TooSlow,         // not read in the time a file is given (a very large file, or one another program holds up)
};

struct ProgramImage {
  FileHashes Hashes;  // as GetFileHashes gives them, of one read; empty unless Proof is Shown
  ImageProof Proof = ImageProof::NotRead;
  // The file's identity while it was read, when it could be had.
  std::optional<platform::FileIdentity> Identity;
};

// opened, when given, takes the file as it was opened to be hashed, still
// refusing writers, for what else is read of it (nullptr when it was not opened).
[[nodiscard]] ProgramImage ExamineProgramImage(platform::FileSystem& files, platform::Processes& processes,
                                               std::uint32_t pid, const std::string& path,
                                               std::unique_ptr<platform::File>* opened = nullptr) noexcept;

// The line the prompt shows for a program whose file vouches for nothing
// because of proof; empty for Shown and NotRead.
[[nodiscard]] const char* ImageProofNote(ImageProof proof) noexcept;

}  // namespace kavelin
