/*
 * Decides when a patient is due and queues a request for it; Update hands the queue to the spawn
 * routine one entry at a time. The scenario start, a periodic tick and a once-a-second watch for
 * an empty waiting room feed the queue beside direct callers. The ticks share the game clock's
 * timers, the lazily found waiting room and the case choice, and they only queue, so a slow spawn
 * delays later requests instead of overlapping them. A first run gets its timers from
 * StartAutoSpawn, a loaded game from Load. OnDestroy undoes the listener, the timers and the
 * script attachment.
 */
#include "hospital/PatientSpawnManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ScenarioData.h"
#include "casedata/base/KovantException.h"
#include "game/core/BWKLogger.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/ScriptHospitalSeams.h"
#include "hospital/SpawnTypes.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/GameObject.h"

using platform::Log;
namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

// ---- Requests --------------------------------------------------------------------------

void PatientSpawnManager::SpawnPatient(int delay, const std::string& name, SpawnCase::BedChooser bed) {
  SpawnPatient(std::make_shared<SpawnCase>(delay, name, std::move(bed)));
}

void PatientSpawnManager::SpawnPatient(std::shared_ptr<SpawnCase> request) {
  if (!request) request = std::make_shared<SpawnCase>();
  patientToSpawn.push_back(std::move(request));
}

void PatientSpawnManager::SpawnPatient(const std::string& name, SpawnCase::BedChooser bed) {
  SpawnPatient(0, name, std::move(bed));
}

void PatientSpawnManager::SpawnPatient(const std::string& name) { SpawnPatient(0, name, {}); }

void PatientSpawnManager::Update() {
  // While a routine runs, requests stay queued in order, so at most one is taken per frame.
  if (spawning || patientToSpawn.empty()) return;
  std::shared_ptr<SpawnCase> request = std::move(patientToSpawn.front());
  patientToSpawn.pop_front();
  BWKLogger::Log(kSpawningNewPatient, ELogType::Patient);
  // The routine's first step runs at once and sets spawning, so no second
  // request starts in this frame.
  StartCoroutine(SpawnRoutine(std::move(request)));
}

// ---- Automatic spawning ----------------------------------------------------------------

void PatientSpawnManager::StartAutoSpawn(const Ptr<ScenarioData>& scenario) {
  // Outside a first run nothing below happens, the filler watch included; Load sets up its own
  // timer.
  if (!UniqueIDManager::FirstRun()) return;
  // The flag keeps a repeated call from registering the handler twice and tells OnDestroy whether
  // there is one to remove.
  if (!m_listening) {
    EventManager::AddListener<ev::PatientActionStateChanged>(
        BWKDelegate(this, &PatientSpawnManager::OnPatientActionStateChanged, "OnPatientActionStateChanged"));
    m_listening = true;
  }
  if (scenario && !scenario->Cases().empty()) {
    Log::Info(kRandomCases + std::to_string(scenario->Cases().Count()));
    StartSpawnTimer(scenario->RandomSpawn());
    // Queued directly instead of through SpawnTick, so the first case does not depend on how many
    // patients are seated.
    SpawnPatient(0, GetNextCase(scenario->RandomSpawn()), {});
  } else {
    Log::Warning(kNoCases);
  }
  // Runs without scenario cases too, so a scenario that only logged the warning can still receive
  // fillers.
  CheckForEmptyER();
}

void PatientSpawnManager::AddTimer(std::int32_t minutes, std::int32_t seconds, std::function<void()> tick) {
  auto* clock = Manager::GetManager<TimeManager>();
  if (clock == nullptr) {
    Log::Error("[PatientSpawnManager] No game clock: a spawn timer was not started");
    return;
  }
  // The ticks passed in capture a raw this. The handle is tested before each call, so a timer that
  // outlives the manager quits instead of calling into a destroyed object.
  platform::engine::Handle<PatientSpawnManager> self(this);
  m_timers.push_back(clock->AddTimer(GetGameObject(), minutes, seconds, [self, tick = std::move(tick)](std::int32_t) {
    if (self.Get() == nullptr) return TimeManager::QUIT;
    tick();
    return TimeManager::CONTINUE;
  }));
}

void PatientSpawnManager::StartSpawnTimer(bool random) {
  Log::Info(kTimeBetweenSpawns + std::to_string(TimeBetweenSpawns));
  // A period below one game second would fire on every clock step.
  AddTimer(0, std::max(1, TimeBetweenSpawns), [this, random] { SpawnTick(random); });
}

void PatientSpawnManager::SpawnTick(bool random) {
  Log::Info(kSpawnTick);
  // The clamp comes before the cast because a negative limit would turn into a huge unsigned
  // number; with it, -1 becomes 0 and the tick never spawns. With the default of 5, four seated
  // patients let a spawn through and five stop it. Requests still in the queue are not counted.
  if (SeatedPatients() >= static_cast<std::size_t>(std::max(0, MaxPatientsInWaitingRoom))) return;
  const std::string next = GetNextCase(random);
  if (!next.empty()) SpawnPatient(0, next, {});
}

// ---- The filler watch ------------------------------------------------------------------

void PatientSpawnManager::CheckForEmptyER() {
  auto request = platform::engine::ContentAssets::LoadResourceLocationsAsync(kFillerLabel);
  platform::engine::Handle<PatientSpawnManager> self(this);
  // The callback is stored in the operation itself, so a strong pointer here would make the
  // operation keep itself alive.
  std::weak_ptr<platform::engine::ContentOperation<std::vector<platform::engine::ResourceLocation>>> weak = request;
  request->OnCompleted([self, weak](platform::engine::AsyncOperation&) {
    PatientSpawnManager* spawner = self.Get();
    auto answer = weak.lock();
    if (spawner == nullptr || !answer) return;
    const auto* locations = answer->Result();
    // After a failed answer the list stays unset, and FillerTick then returns before choosing a
    // case.
    if (answer->Status() != platform::engine::OperationStatus::Succeeded || locations == nullptr) return;
    std::vector<std::string> keys;
    keys.reserve(locations->size());
    for (const auto& location : *locations) keys.push_back(location.primaryKey);
    spawner->allParvaneCaseIDs = std::move(keys);
  });
  m_fillerCountdown = kFillerFirstCountdown;
  AddTimer(0, 1, [this] { FillerTick(); });
}

void PatientSpawnManager::FillerTick() {
  // Counts down on every tick, also while patients are seated, so it measures time since the start
  // or the last filler, not how long the room has been empty. From 120, the 120th tick is the
  // first that may spawn; if the room is occupied then, the value goes below zero and the first
  // tick that finds it empty spawns at once.
  --m_fillerCountdown;
  FindWaitingRoom();
  if (SeatedPatients() != 0 || m_fillerCountdown > 0 || !PreventEmptyER) return;
  Log::Info(kTryFiller);
  if (!allParvaneCaseIDs || allParvaneCaseIDs->empty()) return;
  const std::vector<std::string> fillers = *allParvaneCaseIDs;
  const std::string next = GetNextCase(true, &fillers);
  if (next.empty()) return;
  SpawnPatient(0, next, {});
  // Reset only after a filler was queued; when no case was found the next tick tries again.
  m_fillerCountdown = kFillerNextCountdown;
}

// ---- The interaction record ------------------------------------------------------------

void PatientSpawnManager::OnPatientActionStateChanged(BWKEventArgs& args) {
  auto* changed = dynamic_cast<ev::PatientActionStateChanged*>(&args);
  if (changed == nullptr || !changed->Action) return;
  const std::string player = DoctorService::PlayerID();
  if (player.empty() || changed->Action->OrderedBy() != player) return;
  PatientController* patient = changed->Patient.Get();
  if (patient == nullptr || !patient->Case()) return;
  const Str caseID = patient->Case()->CaseID();
  if (!caseID) return;
  // A case is recorded once, at its first action ordered by the player, so the list keeps the
  // order of first interaction.
  if (std::find(playerInteractedCases.begin(), playerInteractedCases.end(), *caseID) == playerInteractedCases.end())
    playerInteractedCases.push_back(*caseID);
}

// ---- Lookups ---------------------------------------------------------------------------

WaitingRoom* PatientSpawnManager::FindWaitingRoom() {
  if (!waitingRoom)
    if (auto* go = platform::engine::GameObject::FindWithTag(kWaitingRoomTag))
      waitingRoom = go->GetComponent<::WaitingRoom>();
  return waitingRoom.Get();
}

AmbulanceWaitingRoom* PatientSpawnManager::FindAmbulanceWaitingRoom() {
  if (!ambulanceWaitingRoom)
    if (auto* go = platform::engine::GameObject::FindWithTag(kAmbulanceBayTag))
      ambulanceWaitingRoom = go->GetComponent<::AmbulanceWaitingRoom>();
  return ambulanceWaitingRoom.Get();
}

bool PatientSpawnManager::AmbulanceBayFull() {
  AmbulanceWaitingRoom* bay = FindAmbulanceWaitingRoom();
  // A level without a bay counts as not full.
  return bay != nullptr && !bay->IsFree();
}

bool PatientSpawnManager::ArrivesByAmbulance(const Case& patientCase) {
  const auto& data = patientCase.CaseData();
  if (!data || !data->ArrivalType()) return false;
  const std::string& arrival = *data->ArrivalType();
  return arrival == kArrivalEmergencyDoctor || arrival == kArrivalAmbulance;
}

std::size_t PatientSpawnManager::SeatedPatients() {
  ::WaitingRoom* room = FindWaitingRoom();
  // Without a waiting room the count is 0, which passes a positive spawn limit and looks like an
  // empty room to the filler watch.
  return room != nullptr ? room->WaitingPatients().size() : 0;
}

void PatientSpawnManager::SpawnFamilyMember(platform::engine::Transform*, PatientController*) {
  throw KovantException(kFamilyMember);
}

// ---- Life ------------------------------------------------------------------------------

void PatientSpawnManager::Initialize() {
  RegisterSpawnTypes();
  ScriptHospitalSeams::Attach(this);
  Manager::Initialize();
}

Ptr<SaveGameData> PatientSpawnManager::Save() {
  // The scenario manager is loaded first: the timer made after a load reads
  // its scenario.
  if (ScenarioManager* scenarios = ScenarioManager::Current())
    if (!scenarios->ID.empty() &&
        std::find(RequiredObjects.begin(), RequiredObjects.end(), scenarios->ID) == RequiredObjects.end())
      RequiredObjects.push_back(scenarios->ID);
  // Comes last so the base class saves with the ID already among RequiredObjects; the search above
  // keeps repeated saves from adding it again.
  return Manager::Save();
}

void PatientSpawnManager::Load(const Ptr<LoadGameData>& data) {
  Manager::Load(data);
  // Automatic spawning and the filler watch are not restarted by a load;
  // the repeating timer of the scenario's period runs the periodic spawn tick
  // instead, as at a first run only while the scenario has cases.
  ScenarioManager* scenarios = ScenarioManager::Current();
  const Ptr<ScenarioData> scenario = scenarios != nullptr ? scenarios->scenario : nullptr;
  if (!scenario) {
    Log::Warning("[PatientSpawnManager] No running scenario after the load: periodic spawning stays off");
    return;
  }
  // The scenario's value goes in as minutes here: 3 gives a tick every three game minutes, and 0
  // or less is raised to one minute.
  AddTimer(std::max(1, scenario->TimeBetweenSpawns()), 0, [this] {
    // The scenario is looked up again on each tick, so a changed or ended one is respected, while
    // the period stays as read at the load.
    ScenarioManager* current = ScenarioManager::Current();
    const Ptr<ScenarioData> running = current != nullptr ? current->scenario : nullptr;
    if (running && !running->Cases().empty()) SpawnTick(running->RandomSpawn());
  });
}

void PatientSpawnManager::OnDestroy() {
  if (m_listening) {
    // The delegate is built from the same object, method and name as at registration so that it
    // matches the one added.
    EventManager::RemoveListener<ev::PatientActionStateChanged>(
        BWKDelegate(this, &PatientSpawnManager::OnPatientActionStateChanged, "OnPatientActionStateChanged"));
    m_listening = false;
  }
  // The clock may already be gone during teardown, in which case there is nothing to remove the
  // timers from.
  if (auto* clock = Manager::GetManager<TimeManager>())
    for (std::int32_t id : m_timers) clock->RemoveTimer(id);
  m_timers.clear();
  ScriptHospitalSeams::Detach(this);
  Manager::OnDestroy();
}
