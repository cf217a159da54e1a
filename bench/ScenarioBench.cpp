// The running scenario, measured two ways.
//
// One game second of the shipped scenario with 10 patients in beds (as many
// as the level has bed spots in its treatment and shock rooms, when fewer;
// the output says so). The scene is the scenario run's: the shipped level
// with its clock, registries, spawner and ward staff, the score
// keeping, the budget, the headless front end and a running ScenarioManager
// playing the shipped scenario's record with its level objectives (its
// condition/action pairs dropped, so that nobody is spawned during the
// measurement), which makes the player's doctor. The patients of the
// shipped case are assigned to the bed spots and played until they lie in
// their beds. A game second is 30 frames of PlayScene::kFrame: the case
// ticks and vital signs on the game clock, the scenario tick, the objective
// polls and the characters. Against it, in the same run and in alternating
// bursts, the same patients' case engines (StateLogic over copies of their
// cases) updated bare once a game second. The ratio is what the scenario's
// hospital adds to its case engines (goal: within 2). A game second of the
// running scenario before the patients came is printed too: what the
// hospital costs without them.
//
// Then the wall time of one default scenario run (what `notaufnahme
// scenario` plays: shipped content, seed 1), into a fresh temporary data
// folder, printed as "default scenario run: <s> s wall".
//
// Run from the source root.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/play/PlayContent.h"
#include "app/play/PlayScene.h"
#include "app/scenario/PlayFrontEnd.h"
#include "app/scenario/PlayerDoctor.h"
#include "app/scenario/ScenarioRun.h"
#include "baselib/TimeManager.h"
#include "bench/BareCaseEngine.h"
#include "bench/PeerComparison.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/records/StateData.h"
#include "characters/MoveTarget.h"
#include "content/loader/DataFiles.h"
#include "game/core/BWKLogger.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScriptHost.h"
#include "game/core/Tracking.h"
#include "hospital/BedParking.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientScriptFunctions.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorkerPool.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

using bench::BareEngine;

namespace {

namespace engine = platform::engine;

constexpr const char* kCase = "Pneumonie";
constexpr const char* kScenario = "SC_Pneumonie";
constexpr std::size_t kPatients = 10;
constexpr int kFramesPerSecond = 30;
// Game seconds per burst, bursts and warm-up seconds of the paired
// measurement: far from the scenario's time objective and from the
// untreated case's worsening.
constexpr int kBurst = 10;
constexpr int kRounds = 21;
constexpr int kWarm = 5;
// At most this many frames for the patients to reach their beds.
constexpr int kMaxWalkFrames = kFramesPerSecond * 600;

// The engine's error lines during the set-up and the measurement (the
// first few kept): a scene that logs errors measures something else.
struct LogCount {
  int errors = 0;
  std::vector<std::string> first;
};

LogCount& Logged() {
  static LogCount count;
  return count;
}

void CountErrors(const platform::LogEntry& e) {
  if (e.level != platform::LogLevel::Error) return;
  LogCount& count = Logged();
  ++count.errors;
  if (count.first.size() < 5) count.first.push_back(e.text);
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_scenario: %s\n", why.c_str());
  std::exit(1);
}

// The patients' case engines run bare: each over its own interpreter with
// the patient's value functions, on a copy of the patient's case.
struct Scene {
  std::unique_ptr<play::PlayScene> scene;
  std::unique_ptr<play::PlayFrontEnd> frontEnd;
  ScenarioManager* manager = nullptr;
  std::vector<PatientController*> patients;
  std::vector<BareEngine> bare;
  int bareTs = 0;
  std::size_t spots = 0;
  // Seconds of a game second before the patients came.
  double emptySecond = 0;
};

Ptr<ScenarioData> LoadShippedScenario() {
  DataFiles& loader = DataFiles::Instance();
  auto out = std::make_shared<Ptr<ScenarioData>>();
  loader.StartCoroutine(loader.LoadScenario(kScenario, out));
  play::StepFrames([&] { return *out != nullptr || loader.RunningCoroutineCount() == 0; }, 60 * 60);
  if (!*out) Fail(std::string("the scenario ") + kScenario + " could not be loaded");
  return *out;
}

void GameSecond() {
  for (int frame = 0; frame < kFramesPerSecond; ++frame) play::PlayScene::Frame();
}

// The median time of a game second of the running scenario before any
// patient comes: what the hospital costs without them.
double EmptySecond() {
  using Clock = std::chrono::steady_clock;
  for (int i = 0; i < kWarm; ++i) GameSecond();
  std::vector<double> bursts;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (int i = 0; i < kBurst; ++i) GameSecond();
    bursts.push_back(std::chrono::duration<double>(Clock::now() - start).count() / kBurst);
  }
  std::sort(bursts.begin(), bursts.end());
  return bursts[bursts.size() / 2];
}

// Builds the scene, starts the scenario and brings the patients to their
// beds; the bare engines start where the patients' engines started and are
// brought to the same game second.
void Build(Scene& s) {
  engine::WorkerPool::SetDeterministic(true);
  platform::Random::SetSeedSource(1);
  const std::string folder = platform::Paths::ContentFolder();
  if (!play::BootContent({})) Fail("the content loader did not finish its start-up load");
  const play::PlayContent content = play::LoadedContent();
  const Case prototype = play::LoadCaseSource(folder, kCase);
  Ptr<ScenarioData> scenario = LoadShippedScenario();
  // The objectives stay; the pairs (the spawn and its end) go.
  scenario->ScenarioActions.clear();

  // The scene of the scenario run: the level's ward staff, the player's
  // doctor from the scenario's doctor template, the score keeping and the
  // spawner (which spawns nothing: the scenario's case list is empty). The
  // patients get bare models: they are made here, not by the spawner.
  play::RegisterPlayerDoctorTemplate();
  s.scene = play::PlayScene::Build(folder, play::PlayScene::Models::Bare, play::PlayScene::Visitors::None);
  s.scene->AddScoreKeeping();
  s.scene->AddScenarioSpawner();
  s.manager = engine::GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
  s.manager->doctorTemplate = play::kPlayerDoctorTemplate;
  s.frontEnd = std::make_unique<play::PlayFrontEnd>([](const std::string&, const std::string&) {});
  s.manager->StartScenario(scenario);
  if (!ScenarioManager::IsScenarioRunning()) Fail("the scenario did not start");

  struct Spot {
    TreatmentRoom* room;
    BedParking* spot;
  };
  std::vector<Spot> spots;
  // The treatment rooms' spots, then the shock room's.
  std::vector<TreatmentRoom*> rooms;
  for (const auto& handle : s.scene->Level().treatmentRooms) rooms.push_back(handle.Get());
  rooms.push_back(s.scene->Level().shockRoom.Get());
  for (TreatmentRoom* room : rooms)
    if (room != nullptr)
      for (BedParking* spot : room->BedSpots()) spots.push_back({room, spot});
  s.spots = spots.size();
  const std::size_t count = std::min(kPatients, spots.size());
  if (count == 0) Fail("the level has no bed spot");

  s.emptySecond = EmptySecond();

  const int start = s.scene->Clock().TimeStamp();
  for (std::size_t i = 0; i < count; ++i) {
    const Spot& at = spots[i];
    const engine::GameObject* entry = at.spot->BackUpPos.Get();
    PatientController* patient =
        s.scene->MakePatient(prototype, content, "Patient_" + std::to_string(i + 1),
                             (entry != nullptr ? entry->GetTransform() : at.spot->GetTransform())->Position());
    StateLogic::StateLogicOptions options;
    options.Debug = false;
    options.CheckDrugAmountForTransitions = false;
    s.bare.push_back(bench::MakeBareEngine(*patient, i + 1, start, options));
    patient->StartStateMachine(false);
    s.scene->Registry().AssignToBed(patient, at.room, at.spot->BedName);
    s.patients.push_back(patient);
  }
  s.bareTs = start;

  auto allInBed = [&s] {
    return std::all_of(s.patients.begin(), s.patients.end(),
                       [](const PatientController* p) { return p->Bed() != nullptr; });
  };
  for (int frame = 0; frame < kMaxWalkFrames && !allInBed(); ++frame) play::PlayScene::Frame();
  if (!allInBed()) Fail("not every patient reached its bed within " + std::to_string(kMaxWalkFrames) + " frames");
  // Whole game seconds from here on; the bare engines catch up.
  const int now = s.scene->Clock().TimeStamp();
  while (s.scene->Clock().TimeStamp() == now) play::PlayScene::Frame();
  while (s.bareTs < s.scene->Clock().TimeStamp()) {
    ++s.bareTs;
    for (BareEngine& b : s.bare) b.engine->Update(s.bareTs);
  }
}

void TearDown(Scene& s) {
  s.frontEnd.reset();
  s.bare.clear();
  s.patients.clear();
  s.scene.reset();
  engine::Engine::Reset();
  GlobalVariables::Reset();
  ScenarioManager::ResetStatics();
  engine::WorkerPool::SetDeterministic(false);
}

// Discards what is written to it.
class NullBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A fresh folder for the run's data.
std::filesystem::path FreshFolder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  std::filesystem::create_directories(path, error);
  if (error) Fail("cannot make the folder " + path.string() + ": " + error.message());
  return path;
}

void TimeDefaultRun(const std::filesystem::path& out) {
  play::ScenarioOptions options;
  options.outFolder = out.string();
  NullBuffer discard;
  std::ostream nothing(&discard);
  std::ostringstream errors;
  const auto start = std::chrono::steady_clock::now();
  const int status = play::RunScenario(options, nothing, errors);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("default scenario run: %.2f s wall\n", seconds);
  if (status != 0) {
    std::printf("  (exit status %d)\n", status);
    std::istringstream lines(errors.str());
    std::string line;
    for (int n = 0; n < 5 && std::getline(lines, line); ++n) std::printf("  %s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: %s (no arguments; run from the source root)\n", argv[0]);
    return 2;
  }
  // What the program does before its first scene.
  BWKLogger::ResetStatics();
  const platform::Log::Sink previous = platform::Log::SetSink(CountErrors);
  Tracking::InitStepOne();
  GlobalVariables::Init();
  ScriptHost::Install();
  // What the scenario writes (analytics, progression) goes to a temporary
  // data folder, removed at the end.
  std::error_code error;
  const std::filesystem::path data =
      std::filesystem::temp_directory_path(error) / ("bench_scenario_" + std::to_string(::getpid()));
  platform::Paths::SetPersistentDataFolder(FreshFolder(data / "measured").string());

  Scene s;
  Build(s);
  TimeManager& clock = s.scene->Clock();
  const int before = clock.TimeStamp();
  const bench::Paired paired = bench::MeasurePaired(
      [&s] {
        ++s.bareTs;
        for (BareEngine& b : s.bare) b.engine->Update(s.bareTs);
      },
      GameSecond,
      kBurst, kRounds, kWarm);
  const int seconds = clock.TimeStamp() - before;
  const int expected = kWarm + kBurst * kRounds;
  // The bare engines must have followed the patients' engines.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < s.patients.size(); ++i) {
    const StateLogic* ours = s.patients[i]->StateController();
    const StateLogic& bare = *s.bare[i].engine;
    const Ptr<StateData> a = ours != nullptr ? ours->CurrentState() : nullptr;
    const Ptr<StateData> b = bare.CurrentState();
    if (ours == nullptr || ours->CurrentStateMachine() != bare.CurrentStateMachine() || !a || !b ||
        platform::TextOf(a->ID()) != platform::TextOf(b->ID()))
      ++differing;
  }
  const bool running = ScenarioManager::IsScenarioRunning() && s.manager->IsPolling();
  const std::size_t inBed = static_cast<std::size_t>(std::count_if(
      s.patients.begin(), s.patients.end(), [](const PatientController* p) { return p->Bed() != nullptr; }));

  std::printf("the scenario \"%s\" with %zu patients of the case \"%s\" in beds", kScenario, s.patients.size(), kCase);
  if (s.spots < kPatients)
    std::printf(" (the level has %zu bed spots in its treatment and shock rooms, not %zu)", s.spots, kPatients);
  std::printf("\none game second (%d frames), medians of %d bursts of %d game seconds\n", kFramesPerSecond, kRounds,
              kBurst);
  std::printf("%-34s %14s %14s %10s\n", "", "scenario us", "bare us", "ratio");
  std::printf("%-34s %14.1f %14.1f %10.2f (goal 2.00)\n", "game second with the patients", 1e6 / paired.secondRate,
              1e6 / paired.firstRate, paired.ratio);
  std::printf("%-34s %14.1f\n", "game second before the patients", s.emptySecond * 1e6);
  bench::PrintGoal("scenario game second", paired.ratio, 2.0);
  if (seconds != expected) std::printf("warning: the game clock ran %d seconds, not %d\n", seconds, expected);
  if (!running) std::printf("warning: the scenario stopped during the measurement\n");
  if (differing > 0) std::printf("warning: %zu bare engines are elsewhere in the case than their patients\n", differing);
  if (inBed != s.patients.size()) std::printf("warning: %zu patients left their beds\n", s.patients.size() - inBed);
  if (Logged().errors > 0) {
    std::printf("warning: %d errors logged, the first:\n", Logged().errors);
    for (const std::string& line : Logged().first) std::printf("  %s\n", line.c_str());
  }
  std::fflush(stdout);
  TearDown(s);
  platform::Log::SetSink(previous);

  TimeDefaultRun(FreshFolder(data / "default"));
  platform::Paths::SetPersistentDataFolder(std::nullopt);
  std::filesystem::remove_all(data, error);
  return 0;
}
