// Texts that come from other processes: the command line (kept in at most
// 512 ANSI bytes, "(n/a)" when empty) and the image path as Kavelin
// normalises it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "ui/ansi_text.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRemainingBytesAsString();

  platform::fake::FakeProcesses processes;
  processes.Start(4, 0, text).CommandLine = text;
  const std::string commandLine = GetProcessCommandLine(processes, 4);
  KAVELIN_FUZZ_CHECK(!commandLine.empty() && AnsiLen(commandLine) <= kCommandLineBytes);

  platform::fake::FakeSystemPaths paths;
  paths.AddPath(text);
  (void)NormalizeImagePath(paths, text);
  (void)GetProcessImagePath(processes, paths, 4);
  return 0;
}
