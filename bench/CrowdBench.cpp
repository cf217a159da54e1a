// Visitors idling on the ten-room level (40 × 30 m):
// - Crowd: one 60 Hz engine frame of 100 visitors made by the crowd manager
//   (template, patient model, gendered idle tag) that choose their places
//   themselves: a random idle place of their tag from the idle-place
//   registry and the idle job of the fixture there (walk, wash hands for 20
//   game seconds, release), then the next place;
// - IdleJobs: the same characters' work as bare IdleJobs, handed to plain
//   NPCs at random places of the same tags from a list of their own.
// The table at the end prints both frame times and their ratio (goal: the
// crowd within 1.2 × the bare jobs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "bench/PeerComparison.h"
#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/MoveTarget.h"
#include "characters/StockJobs.h"
#include "characters/testing/CharacterContent.h"
#include "characters/testing/MoveContent.h"
#include "hospital/CrowdManager.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/tests/TestLevels.h"

namespace {

using namespace platform;
using platform::engine::Vector3;
using platform::nav::NavMesh;
using platform::nav::NavMeshData;

constexpr int kVisitors = 100;
constexpr int kPlaces = 120;
constexpr int kSpawns = 20;
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kTags[2] = {CrowdManager::kMaleTarget, CrowdManager::kFemaleTarget};

const std::shared_ptr<NavMeshData>& Level() {
  static const auto level = NavMeshData::Build(navtest::TenRooms(), {});
  return level;
}

// Places and spawn positions on the level's floor, the same for both sides.
const std::vector<Vector3>& Points() {
  static const std::vector<Vector3> points = [] {
    NavMesh::SetActive(Level());
    platform::Random random(20261228ull);
    std::vector<Vector3> found;
    while (found.size() < kPlaces + kSpawns) {
      const Vector3 p(random.Range(0.5f, 39.5f), 0.0f, random.Range(0.5f, 29.5f));
      if (auto hit = NavMesh::SamplePosition(p, 0.5f, NavMesh::AllAreas)) found.push_back(hit->position);
    }
    NavMesh::SetActive(nullptr);
    return found;
  }();
  return points;
}

// A fresh engine on the level with a game clock, the character content and
// the idle places: fixtures whose places carry the male or the female tag
// by turns. Log lines are dropped (they are not what is measured).
struct Scene {
  platform::Log::Sink previous;
  std::vector<std::vector<MoveTarget*>> placesByTag{2};

  Scene() {
    engine::Engine::Reset();
    Points();  // sampled first: sampling switches the current mesh
    NavMesh::SetActive(Level());
    UniqueIDManager::ResetStatics();
    UniqueIDManager::Instance();
    chartest::RegisterMoveContent();
    RegisterCrowdContent();
    characters::Random().Seed(7);
    previous = platform::Log::SetSink([](const platform::LogEntry&) {});
    engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    engine::GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
    for (int i = 0; i < kPlaces; ++i) {
      // Named apart: a place is found again by its id, which its name makes.
      engine::GameObject* go = engine::GameObject::Create("Place " + std::to_string(i));
      go->GetTransform()->SetPosition(Points()[static_cast<std::size_t>(i)]);
      auto* place = go->AddComponent<MoveTarget>();
      place->Target = go->GetTransform();
      place->IdleTags = {kTags[i % 2]};
      go->AddComponent<Fixture>();
      placesByTag[static_cast<std::size_t>(i % 2)].push_back(place);
    }
  }
  ~Scene() {
    platform::Log::SetSink(previous);
    engine::Engine::Reset();
    NavMesh::SetActive(nullptr);
  }
  static const Vector3& Spawn(int k) { return Points()[static_cast<std::size_t>(kPlaces + k % kSpawns)]; }
};

void Ours_Crowd(benchmark::State& state) {
  Scene scene;
  auto* models = engine::GameObject::Create("ModelManager")->AddComponent<ModelManager>();
  for (AgeTypes age : {AgeTypes::Grownup, AgeTypes::Old}) {  // a male and a female model
    auto* entry = engine::GameObject::Create("Catalogue " + chartest::ModelKey(age))->AddComponent<ModelDefintion>();
    entry->AssetBundleName = chartest::ModelKey(age);
    models->PatientModels.push_back(entry);
  }
  auto* crowd = engine::GameObject::Create("CrowdManager")->AddComponent<CrowdManager>();
  crowd->InitialSpawnAmount = kVisitors;
  crowd->MaxCrowdNumber = kVisitors;
  crowd->TimeBetweenSpawns = 1e9f;
  for (int k = 0; k < kSpawns; ++k) {
    engine::GameObject* at = engine::GameObject::Create("Spawn");
    at->GetTransform()->SetPosition(Scene::Spawn(k));
    crowd->SpawnPositions.emplace_back(at->GetTransform());
  }
  engine::Engine::Step(kFrame);  // the places have started and registered
  for (int frame = 0; frame < 600 && static_cast<int>(crowd->CrowdMember.size()) < kVisitors; ++frame)
    engine::Engine::Step(kFrame);
  if (static_cast<int>(crowd->CrowdMember.size()) < kVisitors) {
    state.SkipWithError("the crowd did not reach 100 visitors");
    return;
  }
  for (auto _ : state) engine::Engine::Step(kFrame);
  int idling = 0;
  for (const auto& handle : crowd->CrowdMember)
    if (const CrowdMember* member = handle.Get(); member != nullptr && member->CurrentAction()) ++idling;
  state.counters["idling"] = idling;
  state.SetItemsProcessed(state.iterations());
}

void Bare_IdleJobs(benchmark::State& state) {
  Scene scene;
  // The crowd's two models: walker k wears the male one for even k, the
  // female one for odd k, and idles at the places of that gender.
  const engine::Template* models[2] = {engine::TemplateCatalogue::Load(chartest::ModelKey(AgeTypes::Grownup)),
                                       engine::TemplateCatalogue::Load(chartest::ModelKey(AgeTypes::Old))};
  std::vector<chartest::WalkerNPC*> npcs;
  for (int k = 0; k < kVisitors; ++k) {
    engine::GameObject* go = UniqueIDManager::Instance()->Instantiate(chartest::kWalkerKey, Scene::Spawn(k),
                                                                      engine::Quaternion::Identity(), nullptr);
    auto* npc = go->GetComponent<chartest::WalkerNPC>();
    npc->SetModel(engine::Object::Instantiate(*models[k % 2], go->GetTransform()));
    npc->StateMaschineRunning = true;
    npcs.push_back(npc);
  }
  engine::Engine::Step(kFrame);
  for (auto _ : state) {
    for (int k = 0; k < kVisitors; ++k) {
      auto* npc = npcs[static_cast<std::size_t>(k)];
      if (npc->work.empty() && !npc->CurrentAction()) {
        const auto& places = scene.placesByTag[static_cast<std::size_t>(k % 2)];
        MoveTarget* place = places[static_cast<std::size_t>(
            characters::Random().Next(0, static_cast<int>(places.size())))];
        npc->work.push_back(std::make_shared<IdleJob>(place, "WashHands", 20));
      }
    }
    engine::Engine::Step(kFrame);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Ours_Crowd)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_IdleJobs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_min_time=0.5", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double crowd = reporter.Rate("Ours_Crowd");
  const double bare = reporter.Rate("Bare_IdleJobs");
  if (crowd > 0.0 && bare > 0.0) {
    std::printf("\nMedians, 100 idling characters per 60 Hz frame:\n%-12s %12s %12s %10s\n", "work", "crowd us",
                "idlejobs us", "crowd/bare");
    std::printf("%-12s %12.1f %12.1f %10.2f   (goal: within 1.20)\n", "Frame", 1e6 / crowd, 1e6 / bare,
                bare / crowd);
    bench::PrintGoal("crowd frame", bare / crowd, 1.2);
  }
  benchmark::Shutdown();
  return 0;
}
