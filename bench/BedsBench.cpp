// GlobalVariables::GetFreeBed with room tags over the registered beds (in
// the identity registry's order, no cache): four beds per treatment room,
// only the last room carries the asked tag, so the search tests nearly every
// bed (no patient, not moving, not away, no bed assignment in the patient
// registry, then the room's tags). Against it, in the same run, a hand loop
// over a vector of the same beds doing the same tests through the same
// calls. Both at 200 beds in 50 rooms and at 50 beds in 13 rooms (the last
// with two): the cost
// per bed should stay flat.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "characters/MoveTarget.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientManager.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

namespace {

namespace engine = platform::engine;

constexpr int kBedsPerRoom = 4;
const std::vector<std::string> kTags = {"Schockraum"};

// The ward: the beds four to a room (the last room takes what is left),
// each on its spot, in registry order; the patient registry holds no
// assignment. The last room alone is tagged.
struct Ward {
  std::vector<Bed*> beds;
  const PatientManager* registry = nullptr;
  // The first bed of the tagged room: what both searches must find.
  const Bed* found = nullptr;
  // The beds tested up to it.
  int tested = 0;
};

Ward Build(int beds) {
  engine::Engine::Reset();
  Hospital::Directory::Reset();
  GlobalVariables::Reset();
  UniqueIDManager::ResetStatics();
  UniqueIDManager* ids = UniqueIDManager::Instance();
  RegisterBedTypes();
  RegisterBedContent();
  Ward ward;
  ward.registry = engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  const int rooms = (beds + kBedsPerRoom - 1) / kBedsPerRoom;
  std::vector<BedParking*> spots;
  for (int r = 0; r < rooms; ++r) {
    auto* room = engine::GameObject::Create("Raum " + std::to_string(r))->AddComponent<TreatmentRoom>();
    room->GetTransform()->SetPosition({static_cast<float>(r) * 12.0f, 0.0f, 0.0f});
    room->SetTags({r == rooms - 1 ? "Schockraum" : "Notaufnahme"});
    for (int b = 0; b < kBedsPerRoom && static_cast<int>(spots.size()) < beds; ++b) {
      engine::GameObject* go = engine::GameObject::Create("Spot", room->GetTransform());
      go->GetTransform()->SetLocalPosition({static_cast<float>(b) * 2.5f, 0.0f, 0.0f});
      go->AddComponent<MoveTarget>();
      auto* spot = go->AddComponent<BedParking>();
      spot->BedName = "Bett " + std::to_string(b + 1);
      spots.push_back(spot);
    }
  }
  engine::Engine::Step(1.0 / 60.0);  // the spots find their rooms
  for (BedParking* spot : spots) {
    engine::GameObject* go = ids->Instantiate(BedParking::kBedTemplate, spot->GetTransform()->Position(),
                                              engine::Quaternion::Identity(), spot->Room->GetTransform());
    go->SetName(spot->BedName);
    auto* bed = go->GetComponent<Bed>();
    bed->RoomTarget = spot;
    spot->CurrentBed->Set(bed->CurrentBedParking.get());
  }
  engine::Engine::Step(1.0 / 60.0);  // the beds start
  ward.beds = ids->GetUniqueIDComponents<Bed>();
  for (const Bed* bed : ward.beds) {
    ++ward.tested;
    if (bed->RoomTarget->Room.Get() == spots.back()->Room.Get()) {
      ward.found = bed;
      break;
    }
  }
  return ward;
}

void GetFreeBed(benchmark::State& state) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  const Ward ward = Build(static_cast<int>(state.range(0)));
  const std::shared_ptr<GlobalVariables> globals = GlobalVariables::Instance();
  if (globals->GetFreeBed(kTags) != ward.found) state.SkipWithError("GetFreeBed found another bed");
  for (auto _ : state) benchmark::DoNotOptimize(globals->GetFreeBed(kTags));
  state.SetItemsProcessed(state.iterations() * ward.tested);
  engine::Engine::Reset();
  platform::Log::SetSink(previous);
}

// The same four tests and the tag test, through the same calls, over a
// vector of the beds.
const Bed* HandFreeBed(const Ward& ward) {
  for (const Bed* bed : ward.beds) {
    if (bed->HasPatient() || bed->IsMoving() || bed->IsAtExternalRoom()) continue;
    const Hospital::IRoomView* room = bed->Room();
    if (ward.registry->HasAssignment(room != nullptr && room->IsTreatmentRoom() ? room : nullptr, bed->ObjectName()))
      continue;
    if (!bed->HasRoomTarget() || room == nullptr) continue;
    const std::vector<std::string> roomTags = room->Tags();
    for (const std::string& tag : kTags)
      for (const std::string& roomTag : roomTags)
        if (roomTag == tag) return bed;
  }
  return nullptr;
}

void HandLoop(benchmark::State& state) {
  const platform::Log::Sink previous = platform::Log::SetSink([](const platform::LogEntry&) {});
  const Ward ward = Build(static_cast<int>(state.range(0)));
  if (HandFreeBed(ward) != ward.found) state.SkipWithError("the loop found another bed");
  for (auto _ : state) benchmark::DoNotOptimize(HandFreeBed(ward));
  state.SetItemsProcessed(state.iterations() * ward.tested);
  engine::Engine::Reset();
  platform::Log::SetSink(previous);
}

}  // namespace

int main(int argc, char** argv) {
  for (int beds : {50, 200}) {
    benchmark::RegisterBenchmark("Ours/GetFreeBed", GetFreeBed)->Arg(beds)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Hand/GetFreeBed", HandLoop)->Arg(beds)->Unit(benchmark::kMicrosecond);
  }
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nFree-bed search against a hand loop over the same beds (medians)\n%-6s %14s %14s %12s\n", "beds",
              "search ns/bed", "loop ns/bed", "search/loop");
  for (const char* beds : {"50", "200"}) {
    auto s = reporter.rates.find(std::string("Ours/GetFreeBed/") + beds);
    auto h = reporter.rates.find(std::string("Hand/GetFreeBed/") + beds);
    if (s == reporter.rates.end() || h == reporter.rates.end()) continue;
    // Rates are tested beds per second.
    std::printf("%-6s %14.1f %14.1f %12.2f\n", beds, 1e9 / s->second, 1e9 / h->second, h->second / s->second);
  }
  return 0;
}
