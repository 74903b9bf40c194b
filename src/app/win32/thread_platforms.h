#pragma once
// The platform objects of each thread, made in one place. The Win32 platform
// objects keep buffers that are not safe to share (the text and records they
// hand back, read into a buffer of their own), so each thread that calls
// them gets its own. What the threads do share guards itself and is made
// beside these in the start-up: the rule store, the held processes, the
// watch's mailbox, the stall relief, Kavelin's own children and the
// signature checker. The watch's file readers make their own as they start.

#include <memory>

#include "facts/cached_file_versions.h"
#include "facts/errand_threads.h"
#include "platform/file_version.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_system_paths.h"
#include "watch/file_reads.h"

namespace kavelin::app::win32 {

// What one thread that looks at processes and their files calls.
struct ThreadPlatform {
  platform::win32::Win32Processes Processes;
  platform::win32::Win32SystemPaths Paths;
  platform::win32::Win32FileSystem Files;
  platform::win32::Win32Clock Clock;
  std::unique_ptr<platform::FileVersionInfo> PlatformVersions = platform::NewFileVersionInfo(Files);
  CachedFileVersions Versions{Files, *PlatformVersions};
};

// A thread that reads program files for the watch (FileReadWorkers): each
// makes its own when it starts.
class ReaderPlatform final : public FileReadPlatform {
 public:
  platform::FileSystem& Files() noexcept override { return platform_.Files; }
  platform::Processes& Processes() noexcept override { return platform_.Processes; }
  platform::FileVersionInfo& Versions() noexcept override { return platform_.Versions; }

 private:
  ThreadPlatform platform_;
};

// What an errand of the prompt reads with, on its thread.
class ErrandReaderPlatform final : public ErrandPlatform {
 public:
  platform::FileSystem& Files() noexcept override { return platform_.Files; }
  platform::FileVersionInfo& Versions() noexcept override { return platform_.Versions; }

 private:
  ThreadPlatform platform_;
};

struct ThreadPlatforms {
  // The window thread: every window, the decision prompt, the rule store's writes.
  ThreadPlatform Window;
  // The watch thread: its rounds.
  ThreadPlatform Watch;
  // The thread that writes Hold.dat.
  platform::win32::Win32FileSystem JournalFiles;
  // The thread that checks code signatures.
  platform::win32::Win32FileSystem SignatureFiles;
  // The thread that writes Diagnostics.txt.
  platform::win32::Win32FileSystem DiagnosticsFiles;
  // Whichever thread notes a failure reads the time here (GetLocalTime keeps no buffer).
  platform::win32::Win32Clock DiagnosticsClock;
};

}  // namespace kavelin::app::win32
