// FitPath runs for each path the details panel shows; this measures one call.
#include <benchmark/benchmark.h>

#include "ui/text_fit.h"

namespace {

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

}  // namespace
