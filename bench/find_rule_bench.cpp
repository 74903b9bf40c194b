// FindRule on the watch's hot path, answered from the rules in memory, and
// what fills them: reading a real Trust.dat of 10,000 rules on disk, as the
// window thread does at start and when the file changed.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_scratch_folder.h"
#include "platform/posix/posix_file_system.h"
#include "rules/rule_store.h"

namespace kavelin {
namespace {

constexpr int kRules = 10'000;

std::string HashOf(int i) {
  char hash[40];
  std::snprintf(hash, sizeof hash, "%032X", i);
  return hash;
}

RuleRecord Rule(int i, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign("C:\\Program Files\\Vendor " + std::to_string(i) + "\\program.exe");
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(HashOf(i));
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

// Trust.dat files of kRules trust rules and of kRules bans, written once.
struct TrustFiles {
  TrustFiles() {
    for (const auto& [name, kind] :
         {std::pair{"trust.dat", RuleKind::TrustedProgram}, std::pair{"bans.dat", RuleKind::BannedProgram}}) {
      std::string bytes;
      for (int i = 1; i <= kRules; ++i) {
        const auto record = EncodeRuleRecord(Rule(i, kind));
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
      }
      std::FILE* file = std::fopen(folder.PathOf(name).c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
  }
  bench::ScratchFolder folder;
  platform::posix::PosixFileSystem files;
};

TrustFiles& Files() {
  static TrustFiles files;
  return files;
}

void Lookup(benchmark::State& state, const char* file, const RuleRecord& query, bool expected) {
  RuleStore store(Files().files, Files().folder.PathOf(file));
  for (auto _ : state) {
    const bool found = store.FindRule(query);
    if (found != expected) state.SkipWithError("wrong answer");
    benchmark::DoNotOptimize(found);
  }
}

void Load(benchmark::State& state, const char* file) {
  for (auto _ : state) {
    RuleStore store(Files().files, Files().folder.PathOf(file));
    benchmark::DoNotOptimize(&store);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kRules * kRuleRecordSize));
}

void BM_FindRule_10000_Miss(benchmark::State& state) {
  Lookup(state, "trust.dat", Rule(kRules + 1, RuleKind::TrustedProgram), false);
}
void BM_FindRule_10000_LastRecordHit(benchmark::State& state) {
  Lookup(state, "trust.dat", Rule(kRules, RuleKind::TrustedProgram), true);
}
// Ban lookups run when a rule is added, not per process.
void BM_FindRule_10000_BanLastRecordHit(benchmark::State& state) {
  Lookup(state, "bans.dat", Rule(kRules, RuleKind::BannedProgram), true);
}

BENCHMARK(BM_FindRule_10000_Miss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindRule_10000_LastRecordHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindRule_10000_BanLastRecordHit)->Unit(benchmark::kMicrosecond);

// Trust rules keep their hash as stored; bans decode every path.
void BM_LoadRules_10000_Trust(benchmark::State& state) { Load(state, "trust.dat"); }
void BM_LoadRules_10000_Bans(benchmark::State& state) { Load(state, "bans.dat"); }
BENCHMARK(BM_LoadRules_10000_Trust)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRules_10000_Bans)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavelin
