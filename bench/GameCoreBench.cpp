// The game core's stores and reports against a peer in the same run:
// - Store: Save and ForceRelaod of a key-value store of 1,000 entries that
//   also holds a progression of 20 packs, against nlohmann's own dump and
//   parse of the same document in memory.
// - Reports: the text and CSV reports of a session of 1,000 to 9,000 events,
//   against pugixml's bare save of that session's XML; the time per event
//   should stay flat as the session grows.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "bench/PeerComparison.h"
#include "game/core/JsonPlayerPrefs.h"
#include "game/core/ProgressionData.h"
#include "game/evaluation/EvaluationText.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace {

// A persistent data folder of its own for the run.
const std::string& Folder() {
  // The lambda runs once, on the first call, so the path stays the same for the whole process. The
  // stores write to the very directory that main removes at the end.
  static const std::string folder = [] {
    // The process id in the name keeps two runs at the same time out of each other's files.
    auto path = std::filesystem::temp_directory_path() / ("na-bench-game-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// Builds 20 packs of 6 scores, 120 score records in all, with fixed ids, so that each run stores
// the same document.
Ptr<ProgressionData> TwentyPacks() {
  auto data = std::make_shared<ProgressionData>();
  data->LastSelectedScenarioPackID = std::string("SP_03");
  for (int p = 0; p < 20; ++p) {
    auto pack = std::make_shared<ScenarioProgressionData>();
    pack->ScenarioPackID = "SP_" + std::to_string(p);
    // Scores rise in steps of 12.5 from 0 to 62.5, and the flag is true for the first three of
    // each pack, so both of its values occur.
    for (int s = 0; s < 6; ++s)
      pack->ScenarioScores.push_back(std::make_shared<ScenarioScoreData>(
          ScenarioScoreData{"SC_" + std::to_string(p) + "_" + std::to_string(s), 12.5f * static_cast<float>(s), s < 3}));
    data->ScenarioProgression.push_back(pack);
  }
  return data;
}

// The shared store filled with 1,000 entries: the progression, then texts,
// flags and levels in turn.
JsonPlayerPrefs& FilledStore() {
  // The folder is set before the instance is dropped and fetched again, so the new instance comes
  // up with the run's own folder in force. The function runs anew for each call of a store
  // benchmark and writes the same keys each time.
  platform::Paths::SetPersistentDataFolder(Folder());
  JsonPlayerPrefs::DropInstance();
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("ProgressionData", TwentyPacks(), false);
  // Counting starts at 1 because the progression is already one entry: 1 + 999 makes 1,000.
  for (int i = 1; i < 1000; ++i) {
    const std::string key = "setting_" + std::to_string(i);
    // The remainder picks the type: 3 gives the text "Dr. Kühn 3", 4 gives the flag true (4 is
    // even), 5 gives the level -1.85. The ü puts text beyond ASCII into the file.
    if (i % 3 == 0) store.SetValue(key, Str("Dr. Kühn " + std::to_string(i)), false);
    else if (i % 3 == 1) store.SetValue(key, i % 2 == 0, false);
    else store.SetValue(key, -0.37f * static_cast<float>(i), false);
  }
  return store;
}

// The reference is taken once and used again after each ForceRelaod, so the loop relies on a
// reload keeping the same object alive.
void Store_Ours(benchmark::State& state) {
  auto& store = FilledStore();
  for (auto _ : state) {
    store.Save();
    JsonPlayerPrefs::ForceRelaod();
    benchmark::DoNotOptimize(JsonPlayerPrefs::Instance().PlayerPrefs().size());
  }
  // One item is a whole round trip, save and reload together, which is why main can turn the rate
  // straight into milliseconds per round trip.
  state.SetItemsProcessed(state.iterations());
}

void Store_Peer(benchmark::State& state) {
  // The text comes from the same filled store, so both sides handle the same entries. ordered_json
  // keeps the keys in file order.
  const std::string text = JsonPlayerPrefs::FileText(FilledStore().PlayerPrefs());
  auto document = nlohmann::ordered_json::parse(text);
  for (auto _ : state) {
    const std::string dumped = document.dump();
    // The parsed result replaces the document, so the next dump works on freshly parsed data. No
    // file is touched in this loop.
    document = nlohmann::ordered_json::parse(dumped);
    benchmark::DoNotOptimize(document.size());
  }
  state.SetItemsProcessed(state.iterations());
}

// A shift of patients with 30 events each, as many as `events` allow.
Evaluation::Session Shift(int events) {
  Evaluation::Session session;
  session.SetScenario(std::string("Großschadenslage"));
  const char* kinds[] = {"Anamnesis", "PerformAction", "PerformAction", "Anamnesis", "PerformAction"};
  // The number of cases is rounded up: 1,000 events give 34 cases, 33 full ones and a last one
  // with 10 events.
  for (int patient = 0; patient * 30 < events; ++patient) {
    auto c = std::make_shared<Evaluation::Case>();
    c->SetName("Polytrauma " + std::to_string(patient));
    c->SetMedDataVersion(std::string("0.2.3"));
    for (int e = 0; e < 30 && patient * 30 + e < events; ++e) {
      auto event = std::make_shared<Evaluation::CaseEvent>();
      event->SetCaseName(c->Name());
      // Cases start 20 apart but last up to 29 * 45 = 1305, so their events overlap in time
      // instead of following case by case.
      event->SetTS(patient * 20 + e * 45);
      // Events 0, 1 and 29 are fixed, the rest cycle through the five kinds, so event 7 is
      // kinds[2]. A case cut short before event 29 has no Transfer.
      const char* kind = e == 0 ? "Spawn" : e == 1 ? "AssignToRoom" : e == 29 ? "Transfer" : kinds[e % 5];
      event->SetEventID(std::string(kind));
      event->SetDataID("ID_" + std::to_string(e));
      // The condition e == 1 must match the AssignToRoom choice above, since this text with room
      // and bed belongs to that event.
      event->SetText(e == 1 ? std::string("Schockraum 1,Bett 2") : "Maßnahme Nr. " + std::to_string(e));
      c->Events().push_back(event);
    }
    session.Cases().push_back(c);
  }
  return session;
}

void Reports_Ours(benchmark::State& state) {
  const auto session = Shift(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Both reports are built in each iteration, so the time per event is the sum of the text and
    // the CSV form.
    benchmark::DoNotOptimize(EvaluationText::ToText(session).size());
    benchmark::DoNotOptimize(EvaluationText::ToCSV(session).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Reports_Peer(benchmark::State& state) {
  const std::string xml = Shift(static_cast<int>(state.range(0))).ToXml();
  pugi::xml_document document;
  // Parsing happens once, before the loop, so that the peer's time is that of writing alone.
  document.load_buffer(xml.data(), xml.size());
  for (auto _ : state) {
    std::ostringstream out;
    document.save(out);
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(Store_Ours)->Name("Ours/Store")->Unit(benchmark::kMillisecond);
BENCHMARK(Store_Peer)->Name("Peer/Store")->Unit(benchmark::kMillisecond);
// The range gives 1000, 3000, 5000, 7000 and 9000, and each size is appended to the name, as in
// "Ours/Reports/3000". The loop in main looks the rates up by these names, so range and loop must
// change together.
BENCHMARK(Reports_Ours)->Name("Ours/Reports")->DenseRange(1000, 9000, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Reports_Peer)->Name("Peer/Reports")->DenseRange(1000, 9000, 2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Information entries are dropped and all others go to stderr, which keeps the tables on stdout
  // readable.
  platform::Log::SetSink([](const platform::LogEntry& e) {
    if (e.level != platform::LogLevel::Information) std::fprintf(stderr, "[%s] %s\n", platform::LogLevelName(e.level), e.text.c_str());
  });
  std::vector<std::string> defaults{"--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 2;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nStore of 1,000 entries with a 20-pack progression (Save + ForceRelaod against nlohmann dump + parse):\n");
  if (reporter.Rate("Ours/Store") > 0)
    std::printf("  ours %.3f ms, peer %.3f ms, time ours/peer %.2f\n", 1e3 / reporter.Rate("Ours/Store"), 1e3 / reporter.Rate("Peer/Store"),
                reporter.Rate("Peer/Store") / reporter.Rate("Ours/Store"));
  std::printf("\nBoth reports against pugixml's bare save of the session XML (time per event):\n");
  std::printf("  %8s %12s %12s %10s\n", "events", "ours ns", "peer ns", "ours/peer");
  double first = 0;
  double last = 0;
  for (int n = 1000; n <= 9000; n += 2000) {
    const double ours = reporter.Rate("Ours/Reports/" + std::to_string(n));
    const double peer = reporter.Rate("Peer/Reports/" + std::to_string(n));
    // A size without a rate on both sides gets no row, which also keeps zero out of the divisions.
    if (ours <= 0 || peer <= 0) continue;
    std::printf("  %8d %12.1f %12.1f %10.2f\n", n, 1e9 / ours, 1e9 / peer, peer / ours);
    // The first printed row sets the base and each later row overwrites last. With all sizes run,
    // the ratio compares 9,000 with 1,000 events, and a value near 1 means that cost grows in step
    // with the session.
    if (first == 0) first = 1e9 / ours;
    last = 1e9 / ours;
  }
  if (first > 0) std::printf("  per-event time at 9,000 events / at 1,000 events: %.2f\n", last / first);
  benchmark::Shutdown();
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed removal leaves the exit code at 0.
  // If no store benchmark ran, Folder() creates the directory here just before it is removed.
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
