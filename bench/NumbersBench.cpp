// Number text of data files: our XML forms against the C library's printf and
// strtod on the same values (the C forms are locale-bound and not the XML
// form, but they are the usual yardstick for speed).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Numbers.h"
#include "platform/core/Random.h"

namespace {

std::vector<float> Values() {
  platform::Random r(3);
  std::vector<float> v(1024);
  for (auto& x : v) x = r.Range(-1000.0f, 1000.0f);
  return v;
}

void BM_FormatXmlFloat(benchmark::State& state) {
  auto values = Values();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform::num::FormatXml(values[i++ & 1023]));
}
BENCHMARK(BM_FormatXmlFloat);

void BM_SnprintfFloat(benchmark::State& state) {
  auto values = Values();
  size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(values[i++ & 1023]));
    benchmark::DoNotOptimize(std::string(buf));
  }
}
BENCHMARK(BM_SnprintfFloat);

void BM_ParseXmlFloat(benchmark::State& state) {
  std::vector<std::string> texts;
  for (float v : Values()) texts.push_back(platform::num::FormatXml(v));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(platform::num::ParseXmlFloat(texts[i++ & 1023]));
}
BENCHMARK(BM_ParseXmlFloat);

void BM_Strtof(benchmark::State& state) {
  std::vector<std::string> texts;
  for (float v : Values()) texts.push_back(platform::num::FormatXml(v));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtof(texts[i++ & 1023].c_str(), nullptr));
}
BENCHMARK(BM_Strtof);

}  // namespace
