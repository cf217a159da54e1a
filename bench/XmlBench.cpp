// The XML object serializer on a catalogue-sized document (several MB of
// entries with lists, nested records, enumerations and numbers), against
// pugixml's bare parse of the same bytes (which checks less: the reader's
// strict parse refuses what is not well-formed XML). The benchmarks give
// each side's time (freeing the result included); the one ratio (reading
// into records / bare parse; goal: within 3 times) comes from both sides
// measured in alternating bursts after warm-up runs, with freed memory kept
// by the allocator so that neither side pays for the other's page faults,
// and with each side's results (the documents, the records) kept until its
// burst is timed, so that the ratio compares parsing with reading and
// neither side's freeing counts.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "platform/core/DeepCopy.h"
#include "platform/core/Random.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/XmlWellFormed.h"

namespace {

using platform::Str;
template <class T>
using Ptr = std::shared_ptr<T>;

enum class Grade { None, Good, Bad };

class Result : public platform::Reflectable {
public:
  Str Text;
  int Points = 0;
  Grade Rating = Grade::None;
};

class Entry : public platform::Reflectable {
public:
  const Str& ID() const { return m_id; }
  void SetID(Str v) { m_id = std::move(v); }
  const Str& Name() const { return m_name; }
  void SetName(Str v) { m_name = std::move(v); }
  float Costs() const { return m_costs; }
  void SetCosts(float v) { m_costs = v; }
  int Duration() const { return m_duration; }
  void SetDuration(int v) { m_duration = v; }
  const std::vector<Str>& Keywords() const { return m_keywords; }
  void SetKeywords(std::vector<Str> v) { m_keywords = std::move(v); }
  const std::vector<Ptr<Result>>& Results() const { return m_results; }
  void SetResults(std::vector<Ptr<Result>> v) { m_results = std::move(v); }

private:
  Str m_id, m_name;
  float m_costs = 0;
  int m_duration = 0;
  std::vector<Str> m_keywords;
  std::vector<Ptr<Result>> m_results;
};

class Drug : public Entry {
public:
  double Dose = 0;
};

class Catalogue : public platform::Reflectable {
public:
  std::vector<Ptr<Entry>> Entries;
  Str Description;
};

const platform::TypeRegistry& Registry() {
  static platform::TypeRegistry reg;
  static std::once_flag once;
  std::call_once(once, [] {
    reg.AddModule("bench", [](platform::TypeModule& m) {
      m.Enum<Grade>("Grade", {{Grade::None, "None"}, {Grade::Good, "Good"}, {Grade::Bad, "Bad"}});
      m.Class<Result>("Result")
          .Field("Text", &Result::Text)
          .Field("Points", &Result::Points)
          .Field("Rating", &Result::Rating);
      m.Class<Entry>("Entry")
          .Include<Drug>()
          .Property("ID", &Entry::ID, &Entry::SetID)
          .Property("Name", &Entry::Name, &Entry::SetName)
          .Property("Costs", &Entry::Costs, &Entry::SetCosts)
          .Property("Duration", &Entry::Duration, &Entry::SetDuration)
          .Property("Keywords", &Entry::Keywords, &Entry::SetKeywords)
          .Property("Results", &Entry::Results, &Entry::SetResults);
      m.Class<Drug>("Drug").Base<Entry>().Field("Dose", &Drug::Dose);
      m.Class<Catalogue>("Catalogue")
          .Field("Entries", &Catalogue::Entries)
          .Field("Description", &Catalogue::Description);
    });
  });
  return reg;
}

Ptr<Catalogue> MakeCatalogue(int entries) {
  platform::Random r(7);
  auto c = std::make_shared<Catalogue>();
  c->Description = "generated catalogue";
  for (int i = 0; i < entries; ++i) {
    Ptr<Entry> e = (i % 4 == 0) ? std::make_shared<Drug>() : std::make_shared<Entry>();
    if (auto* d = dynamic_cast<Drug*>(e.get())) d->Dose = r.Range(0.0, 500.0);
    e->SetID("ID_" + std::to_string(i));
    e->SetName("Untersuchung Nummer " + std::to_string(i) + " mit Befund");
    e->SetCosts(r.Range(0.0f, 1000.0f));
    e->SetDuration(r.Range(0, 3600));
    e->SetKeywords({Str("Herz"), Str("Lunge"), Str("Blut " + std::to_string(i % 17))});
    std::vector<Ptr<Result>> results;
    for (int k = 0; k < 3; ++k) {
      auto res = std::make_shared<Result>();
      res->Text = "Der Befund ist unauff\xC3\xA4llig, Wert " + std::to_string(r.Range(0, 100000));
      res->Points = r.Range(-10, 10);
      res->Rating = static_cast<Grade>(k);
      results.push_back(res);
    }
    e->SetResults(std::move(results));
    c->Entries.push_back(e);
  }
  return c;
}

const std::string& Document() {
  static const std::string doc = platform::XmlObjectSerializer::Write(Registry(), MakeCatalogue(12000));
  return doc;
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    pugi::xml_document d;
    benchmark::DoNotOptimize(d.load_buffer(doc.data(), doc.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::XmlObjectSerializer::ReadBytes<Ptr<Catalogue>>(Registry(), doc));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond);

// The reader's own parse alone: the well-formedness check and the tree it
// builds in the same pass (the part of reading that stands where pugixml's
// parse stands).
void BM_StrictParse(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    platform::XmlTree tree;
    platform::XmlFault fault;
    benchmark::DoNotOptimize(platform::ParseXmlTree(doc, false, tree, fault));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_StrictParse)->Unit(benchmark::kMillisecond);

void BM_WriteRecords(benchmark::State& state) {
  auto c = MakeCatalogue(12000);
  for (auto _ : state) benchmark::DoNotOptimize(platform::XmlObjectSerializer::Write(Registry(), c));
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

void BM_FullCopy(benchmark::State& state) {
  auto c = MakeCatalogue(12000);
  for (auto _ : state) benchmark::DoNotOptimize(platform::DeepCopy(Registry(), c));
}
BENCHMARK(BM_FullCopy)->Unit(benchmark::kMillisecond);

// Reading into records / bare parse: the median of the ratios of
// alternating bursts (which side goes first alternates too).
void PrintPairedRatio() {
  const std::string& doc = Document();
  // Each side keeps what it made until the burst's time is taken: freeing
  // the document or the records is neither parsing nor reading.
  std::vector<std::unique_ptr<pugi::xml_document>> documents;
  std::vector<Ptr<Catalogue>> catalogues;
  auto parse = [&] {
    documents.push_back(std::make_unique<pugi::xml_document>());
    benchmark::DoNotOptimize(documents.back()->load_buffer(doc.data(), doc.size()));
  };
  auto read = [&] {
    catalogues.push_back(platform::XmlObjectSerializer::ReadBytes<Ptr<Catalogue>>(Registry(), doc));
    benchmark::DoNotOptimize(catalogues.back().get());
  };
  auto drop = [&] {
    documents.clear();
    catalogues.clear();
  };
  constexpr int kBurst = 3, kRounds = 15;
  documents.reserve(kBurst);
  catalogues.reserve(kBurst);
  const bench::Paired p = bench::MeasurePaired(parse, read, kBurst, kRounds, 3, drop);
  std::printf("\nPaired, alternating bursts of %d (median of %d bursts), document %.1f MB:\n", kBurst, kRounds,
              static_cast<double>(doc.size()) / 1e6);
  std::printf("  pugixml bare parse   %8.2f ms\n  reading into records %8.2f ms\n  ratio (goal <= 3)    %8.2f\n",
              1e3 / p.firstRate, 1e3 / p.secondRate, p.ratio);
  bench::PrintGoal("xml read into records", p.ratio, 3.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the allocator (a warmed allocator for both
  // sides, as a long-running game has).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintPairedRatio();
  benchmark::Shutdown();
  return 0;
}
