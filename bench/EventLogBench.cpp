// A patient's runtime event log of 1,000 mixed records: the last question
// with a given id (found near the start, so the search walks almost the whole
// log backwards) and every current differential diagnosis, through the log's
// queries against a hand loop over the same list with the same exact-class
// test, currency test and predicate, in the same run. The difference is the
// queries' own cost.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "hospital/PatientRuntimeData.h"
#include "platform/core/Random.h"

namespace {

constexpr int kRecords = 1000;
using State = DE_Diagnosis::DiagnosisState;

// Records of every class in a seeded mix (about one in ten a diagnosis and
// one in ten a question); every third diagnosis is replaced by a newer
// version, so currency matters.
PatientRuntimeData MixedLog() {
  PatientRuntimeData log;
  platform::Random random(11);
  int questions = 0;
  std::vector<DE_Diagnosis*> toReplace;
  while (static_cast<int>(log.GetRuntimeEvents().size()) < kRecords) {
    switch (random.Next(10)) {
      case 0: {
        auto d = std::make_unique<DE_Diagnosis>();
        d->ActionID = "D" + std::to_string(random.Next(30));
        d->State = static_cast<State>(random.Next(4));
        DE_Diagnosis* added = log.Add(std::move(d));
        if (added->RuntimeDataEventID % 3 == 0) toReplace.push_back(added);
        break;
      }
      case 1: {
        auto q = std::make_unique<DE_QuestionAsked>();
        q->QuestionID = "Q" + std::to_string(questions++);
        q->Answer = "Seit gestern";
        log.Add(std::move(q));
        break;
      }
      case 2: log.Add(std::make_unique<DE_ActionQueued>())->ActionID = "EKG"; break;
      case 3: log.Add(std::make_unique<DE_ActionStarted>())->ActionID = "EKG"; break;
      case 4: log.Add(std::make_unique<DE_ActionFinished>())->ActionID = "EKG"; break;
      case 5: log.Add(std::make_unique<DE_Points>())->Points = 5; break;
      case 6: log.Add(std::make_unique<DE_AskedForHelp>())->Text = "Hinweis"; break;
      case 7: log.Add(std::make_unique<DE_PatientAssignedToBed>())->BedID = "Bed_01"; break;
      case 8: log.Add(std::make_unique<DE_PatientEnteredEmergency>()); break;
      default: log.Add(std::make_unique<DE_Transfer>())->ActionID = "Station"; break;
    }
    if (toReplace.size() == 2) {
      auto d = std::make_unique<DE_Diagnosis>();
      d->ActionID = toReplace.front()->ActionID;
      d->State = State::DIFFERENTIAL;
      log.Replace(*toReplace.front(), std::move(d));
      toReplace.erase(toReplace.begin());
    }
  }
  return log;
}

const Str kQuestion("Q1");

bool IsQuestion(const DE_QuestionAsked& q) { return q.QuestionID == kQuestion; }
bool IsDifferential(const DE_Diagnosis& d) { return d.State == State::DIFFERENTIAL; }

void QueryLastQuestion(benchmark::State& state) {
  const PatientRuntimeData log = MixedLog();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        log.LastOrDefault<DE_QuestionAsked>([](const DE_QuestionAsked& q) { return IsQuestion(q); }, true));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void HandLastQuestion(benchmark::State& state) {
  const PatientRuntimeData log = MixedLog();
  for (auto _ : state) {
    DE_QuestionAsked* found = nullptr;
    const auto& events = log.GetRuntimeEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      PatientRuntimeDataEvent* e = it->get();
      if (e->RuntimeKind() != PatientRuntimeDataEvent::KindOf<DE_QuestionAsked>() || e->Next != nullptr) continue;
      if (IsQuestion(*static_cast<DE_QuestionAsked*>(e))) {
        found = static_cast<DE_QuestionAsked*>(e);
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void QueryWhereDiagnosis(benchmark::State& state) {
  const PatientRuntimeData log = MixedLog();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        log.Where<DE_Diagnosis>([](const DE_Diagnosis& d) { return IsDifferential(d); }, true));
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void HandWhereDiagnosis(benchmark::State& state) {
  const PatientRuntimeData log = MixedLog();
  for (auto _ : state) {
    std::vector<DE_Diagnosis*> found;
    for (const auto& event : log.GetRuntimeEvents()) {
      PatientRuntimeDataEvent* e = event.get();
      if (e->RuntimeKind() != PatientRuntimeDataEvent::KindOf<DE_Diagnosis>() || e->Next != nullptr) continue;
      if (IsDifferential(*static_cast<DE_Diagnosis*>(e))) found.push_back(static_cast<DE_Diagnosis*>(e));
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Query/LastOrDefault", QueryLastQuestion)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Hand/LastOrDefault", HandLastQuestion)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Query/Where", QueryWhereDiagnosis)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Hand/Where", HandWhereDiagnosis)->Unit(benchmark::kMicrosecond);
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nEvent log queries against a hand loop (1,000 mixed records, medians)\n%-14s %12s %12s %12s\n",
              "query", "query ns", "hand ns", "query/hand");
  for (const char* name : {"LastOrDefault", "Where"}) {
    auto q = reporter.rates.find(std::string("Query/") + name);
    auto h = reporter.rates.find(std::string("Hand/") + name);
    if (q == reporter.rates.end() || h == reporter.rates.end()) continue;
    // Rates are records per second; the table shows one whole query.
    const double queryNs = 1e9 * kRecords / q->second, handNs = 1e9 * kRecords / h->second;
    std::printf("%-14s %12.0f %12.0f %12.2f\n", name, queryNs, handNs, queryNs / handNs);
  }
  return 0;
}
