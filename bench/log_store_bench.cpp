// WriteLog appends: 1,000 records to a fresh Log.dat per iteration, in memory
// and on the real disk. Each append opens the file, lifts and sets the
// read-only attribute, measures the length and writes 932 bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "platform/posix/posix_file_system.h"

namespace kavelin {
namespace {

constexpr int kAppends = 1000;

LogRecord SampleRecord() {
  LogRecord record;
  record.ImagePath.Assign("C:\\Program Files\\程序\\Tool.exe");
  record.CommandLine.Assign("\"C:\\Program Files\\程序\\Tool.exe\" /quiet");
  record.ParentPath.Assign("C:\\Windows\\explorer.exe");
  record.Time = {2013, 12, 2, 31, 23, 59, 59, 0};
  record.CompanyName.Assign("Maker");
  record.FileDescription.Assign("Tool");
  record.Mode = LogMode::AutoProgramRule;
  return record;
}

void BM_WriteLogInMemory(benchmark::State& state) {
  const LogRecord record = SampleRecord();
  for (auto _ : state) {
    platform::fake::FakeFileSystem files;
    LogStore store(files, "C:\\Kavelin\\Log.dat");
    for (int i = 0; i < kAppends; ++i) store.WriteLog(record);
    benchmark::DoNotOptimize(files.Contents("C:\\Kavelin\\Log.dat").size());
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_WriteLogInMemory)->Unit(benchmark::kMillisecond);

// Needs the host's disk file system, which not every checkout has yet.
void BM_WriteLogOnDisk(benchmark::State& state) {
  const LogRecord record = SampleRecord();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavelin-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path logFile = folder / "Log.dat";
  platform::posix::PosixFileSystem files;
  LogStore store(files, logFile.string());
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(logFile);
    state.ResumeTiming();
    for (int i = 0; i < kAppends; ++i) store.WriteLog(record);
  }
  if (std::filesystem::file_size(logFile) != kAppends * kLogRecordSize) state.SkipWithError("wrong file size");
  state.SetItemsProcessed(state.iterations() * kAppends);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteLogOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelin
