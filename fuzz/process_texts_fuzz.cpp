// Texts that come from other processes: the command line (kept in at most
// 512 ANSI bytes, "(n/a)" when empty), the image path as Kavelin normalises
// it, and the PID list (what is appended is found and split back).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "ui/ansi_text.h"
#include "watch/image_path.h"
#include "watch/pid_list.h"
#include "watch/process_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  std::vector<std::uint32_t> pids(input.ConsumeIntegralInRange<std::size_t>(0, 8));
  for (auto& pid : pids) pid = input.ConsumeIntegral<std::uint32_t>();
  const std::string digits = input.ConsumeRandomLengthString(12);
  const std::string text = input.ConsumeRemainingBytesAsString();

  platform::fake::FakeProcesses processes;
  processes.Start(4, 0, text).CommandLine = text;
  const std::string commandLine = GetProcessCommandLine(processes, 4);
  KAVELIN_FUZZ_CHECK(!commandLine.empty() && AnsiLen(commandLine) <= kCommandLineBytes);

  platform::fake::FakeSystemPaths paths;
  paths.AddPath(text);
  (void)NormalizeImagePath(paths, text);
  (void)GetProcessImagePath(processes, paths, 4);

  // The text as a PID list, whatever it holds; and a list made by appends,
  // which gives back what went in.
  (void)PidListContains(text, digits);
  (void)SplitPidList(text);
  std::string list;
  std::vector<std::string> expected;
  for (const std::uint32_t pid : pids) {
    PidListAppend(list, pid);
    expected.push_back(std::to_string(pid));
    KAVELIN_FUZZ_CHECK(PidListContains(list, expected.back()));
  }
  KAVELIN_FUZZ_CHECK(SplitPidList(list) == expected);
  return 0;
}
