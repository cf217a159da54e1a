// Saving and loading 10,000 objects through the reflection saver (every
// member marked Save: two numbers, a flag and a text), against the XML object
// serializer writing and reading the same members of the same objects as one
// list document. The saver builds a typed node per member; the goal is to
// stay within 2 times of the serializer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/BaseLibTypes.h"
#include "bench/PeerComparison.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

// Both benchmarks build this many objects and multiply their item counts by it. The names
// registered and looked up in main carry the same number as plain text, so the two must change
// together.
constexpr int kObjects = 10000;

class VitalSigns : public platform::Reflectable {
public:
  std::int32_t Pulse = 0;
  float Temperature = 0.0f;
  bool Conscious = false;
  std::string Ward;
};

// Each benchmark calls this before touching the registry, and the library may enter a benchmark
// function several times. The once_flag keeps the module from being added again.
void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("bench_autosaver", [](platform::TypeModule& m) {
      m.Class<VitalSigns>("VitalSigns")
          .Namespace("Bench")
          .Field("Pulse", &VitalSigns::Pulse).Save()
          .Field("Temperature", &VitalSigns::Temperature).Save()
          .Field("Conscious", &VitalSigns::Conscious).Save()
          .Field("Ward", &VitalSigns::Ward).Save();
    });
  });
}

std::vector<Ptr<VitalSigns>> Objects() {
  std::vector<Ptr<VitalSigns>> out;
  // Values follow from the index alone, so both sides get equal data. Object 100 has Pulse 60 + 20
  // = 80, Temperature 36.5 + 10 / 10 = 37.5 and Conscious true, as 100 % 3 is 1.
  for (int i = 0; i < kObjects; ++i) {
    auto v = std::make_shared<VitalSigns>();
    v->Pulse = 60 + i % 80;
    v->Temperature = 36.5f + static_cast<float>(i % 30) / 10.0f;
    v->Conscious = i % 3 != 0;
    v->Ward = "Notaufnahme";
    out.push_back(v);
  }
  return out;
}

void Saver(benchmark::State& state) {
  Register();
  const auto objects = Objects();
  // Built before the timed loop and reused by every pass, so constructing the targets is not
  // measured.
  std::vector<VitalSigns> targets(objects.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Ptr<XmlData> node = AutoSaver::Save(*objects[i]);
      AutoSaver::Load(targets[i], node);
    }
  }
  benchmark::DoNotOptimize(targets.back().Pulse);
  // Counts objects, not passes, so the reported rate is objects per second, which main relies on.
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void Serializer(benchmark::State& state) {
  Register();
  const auto objects = Objects();
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  for (auto _ : state) {
    // The whole list becomes one document per pass, and the text and the list read back are also
    // destroyed within the timed loop.
    const std::string xml = platform::XmlObjectSerializer::Write(registry, objects, {.indent = false});
    auto back = platform::XmlObjectSerializer::ReadText<std::vector<Ptr<VitalSigns>>>(registry, xml);
    benchmark::DoNotOptimize(back.back()->Pulse);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("AutoSaver/10000", Saver)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("XmlSerializer/10000", Serializer)->Unit(benchmark::kMillisecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto a = reporter.rates.find("AutoSaver/10000");
  auto x = reporter.rates.find("XmlSerializer/10000");
  // A benchmark filter can leave one side without a rate; the comparison is then skipped.
  if (a != reporter.rates.end() && x != reporter.rates.end()) {
    // Turns objects per second into microseconds per object: a rate of 500,000 gives 2 us. A ratio
    // below 1 means the saver was faster.
    const double saverUs = 1e6 / a->second, xmlUs = 1e6 / x->second;
    std::printf("\nSave and load per object (medians)\n%-10s %12s %12s %10s\n", "objects", "saver us", "xml us",
                "saver/xml");
    std::printf("%-10d %12.3f %12.3f %10.2f\n", kObjects, saverUs, xmlUs, saverUs / xmlUs);
    bench::PrintGoal("auto saver save and load", saverUs / xmlUs, 2.0);
  }
  return 0;
}
