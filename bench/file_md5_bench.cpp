// GetFileMd5 of a 64 MiB file on disk, read in blocks, against md5sum of the
// same file, and GetFileHashes (MD5 and SHA-256 of one read), which every
// examined program costs. All read through the page cache once it is warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_scratch_folder.h"
#include "platform/posix/posix_file_system.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

constexpr std::size_t kFileSize = 64u << 20;

struct BigFile {
  BigFile() {
    std::vector<unsigned char> bytes(kFileSize);
    std::mt19937 random(640);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  bench::ScratchFolder folder;
  std::string path = folder.PathOf("program.exe");
  platform::posix::PosixFileSystem files;
};

BigFile& File() {
  static BigFile file;
  return file;
}

void BM_GetFileMd5_64MiB(benchmark::State& state) {
  auto& big = File();
  for (auto _ : state) {
    const std::string hash = GetFileMd5(big.files, big.path);
    if (hash.size() != 32) state.SkipWithError("no hash");
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}

void BM_GetFileHashes_64MiB(benchmark::State& state) {
  auto& big = File();
  for (auto _ : state) {
    const FileHashes hashes = GetFileHashes(big.files, big.path);
    if (hashes.Sha256.size() != 64) state.SkipWithError("no hash");
    benchmark::DoNotOptimize(hashes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}

void BM_Md5sum_64MiB(benchmark::State& state) {
  auto& big = File();
  const std::string command = "md5sum '" + big.path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}

BENCHMARK(BM_GetFileMd5_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetFileHashes_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Md5sum_64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kavelin
