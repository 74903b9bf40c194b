// FitPath runs on the watch's own thread for each path the details panel
// shows, so a deep path must not stall it: the longest path Windows accepts
// (32,767 characters) is to be fitted in well under a millisecond.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ui/ansi_text.h"
#include "ui/text_fit.h"

namespace {

constexpr std::size_t kLongestWindowsPath = 32767;

// A path of exactly kLongestWindowsPath characters: the drive, folders named
// folder (of folderCharacters characters each), and a file name of at least
// 16 characters that fills the rest.
std::string DeepPath(std::string_view folder, std::size_t folderCharacters) {
  std::string path = "C:\\";
  std::size_t characters = path.size();
  while (characters + folderCharacters + 1 + 16 <= kLongestWindowsPath) {
    path.append(folder).push_back('\\');
    characters += folderCharacters + 1;
  }
  return path + std::string(kLongestWindowsPath - characters - 4, 'a') + ".exe";
}

void BM_FitPathLongPath(benchmark::State& state) {
  const std::string path = "C:\\Program Files\\Some Vendor\\Some Product\\bin\\application.exe";
  for (auto _ : state) benchmark::DoNotOptimize(kavelin::FitPath(path, 40));
}
BENCHMARK(BM_FitPathLongPath);

void BM_FitPathChinesePath(benchmark::State& state) {
  const std::string path = "C:\\程序文件\\某个很长的目录名称\\另一个目录\\应用程序.exe";
  for (auto _ : state) benchmark::DoNotOptimize(kavelin::FitPath(path, 40));
}
BENCHMARK(BM_FitPathChinesePath);

// Paths of Windows' greatest length: ASCII folders, Chinese folders (twice the
// bytes), and a file name alone that takes nearly the whole length.
void BM_FitPathLongestPath(benchmark::State& state) {
  std::string path;
  switch (state.range(0)) {
    case 0: path = DeepPath("folder", 6); break;
    case 1: path = DeepPath("目录名", 3); break;
    default: path = "C:\\" + std::string(kLongestWindowsPath - 7, 'n') + ".exe"; break;
  }
  for (auto _ : state) benchmark::DoNotOptimize(kavelin::FitPath(path, 40));
  state.counters["ansi_bytes"] = kavelin::AnsiLen(path);
}
BENCHMARK(BM_FitPathLongestPath)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
