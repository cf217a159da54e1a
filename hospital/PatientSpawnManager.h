#pragma once

// PatientSpawnManager: turns case names into patients in the hospital, one
// queued request at a time.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/BWKEventArgs.h"
#include "baselib/Manager.h"
#include "casedata/base/Record.h"
#include "casedata/records/Case.h"
#include "casedata/records/GameDataEntries.h"
#include "game/core/SpawnCase.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class Transform;
}

class AmbulanceWaitingRoom;
class Bed;
class CaseData;
class ModelDefintion;
class MoveTarget;
class PatientController;
class ScenarioData;
class WaitingRoom;

// The patient spawner of a level scene (found through Manager::GetManager).
// Every request to create a patient (scenario start, periodic spawning,
// filler cases, scripts, graph steps, debug tools) is a SpawnCase in one
// first-in-first-out queue. Each frame, when no spawn routine runs, the
// oldest request is taken and its spawn routine started: load the case, copy
// it on a worker, name the patient, make the patient from its template, give
// it a model and hand it to its arrival path (a bed, the walk-in job or the
// emergency path of the patient registry).
//
// Nothing of the manager's own is saved: its base record only, with the
// scenario manager among its required objects. Main thread only (the case
// copy alone runs on a worker).
class PatientSpawnManager : public Manager {
public:
  using SpawnCase = ::SpawnCase;

  // A declared event-argument record; completed spawns are announced with
  // the catalogue event PatientSpawned instead.
  struct SpawnEventArgs {
    std::shared_ptr<SpawnCase> SpawnCaseInfo;
    platform::engine::Handle<::PatientController> PatientController;
  };

  // Log texts (the game's own spelling).
  static constexpr const char* kSpawningNewPatient = "Spawning a new Patient";
  static constexpr const char* kSaveBlockReason = "PatientSpawnController:SpawnPatient";
  static constexpr const char* kRandomCases = "[PatientSpawnManager] Random cases: ";
  static constexpr const char* kNoCases =
      "[PatientSpawnManager] The scenario does not contain any cases. This should only be OK if the Scenario is "
      "controlled via a FSM";
  static constexpr const char* kTimeBetweenSpawns = "Time between spawns: ";
  static constexpr const char* kSpawnTick = "Spawn patient.";
  static constexpr const char* kFillerLabel = "FillerCase";
  static constexpr const char* kTryFiller =
      "PatientSpawnManager.PreventEmptyER() Trying to spawn FillerCase to prevent empty ER";
  static constexpr const char* kNoCaseToSpawn = "Could not find a case to spawn";
  static constexpr const char* kSpawningRandomCase = "Spawning random case: ";
  static constexpr const char* kWaitingRoomFull = "Waiting Room is Full! Skipping spawning Patient";
  static constexpr const char* kEmptyName = "[PatientSpawnManager] The name of the case to spawn is empty. Skipping!";
  static constexpr const char* kMaxTimePrefix = "The max time ";
  static constexpr const char* kMaxTimeSuffix = " is expired for downloading the case: ";
  static constexpr const char* kNoCaseLoaded = "Something went wrong loading a case!!!";
  static constexpr const char* kErCaseNotAllowed = "A ER Case was loaded even though it was not allowed! Skipping";
  static constexpr const char* kMedDataPrefix = "Could not load MedData Version ";
  static constexpr const char* kMedDataCase = " for case: ";
  static constexpr const char* kMedDataException = "\n\nException: ";
  static constexpr const char* kForcedNameNeedsBlank = "A forced patient Name needs a whitspace!";
  static constexpr const char* kRetriesPrefix = "No suitable case found (allowErPatients = false) in  ";
  static constexpr const char* kRetriesSuffix = " tries.";
  static constexpr const char* kMatchingGenders = "Matching Genders Found:";
  static constexpr const char* kMatchingAge = "Matching Age Found:";
  static constexpr const char* kMatchingWeight = "Matching Weight Found:";
  static constexpr const char* kNoModelPrefix = "No model with the right PatientProperties for the Patient in Case ";
  static constexpr const char* kNoModelSuffix = " could be found spawning closest match! ";
  static constexpr const char* kCaseStarted = "Case started";
  static constexpr const char* kFamilyMember = "Spawn Family Member is not implemented at the moment";
  static constexpr const char* kPatientTemplate = "Prefabs/Characters/Patient_Prefab";
  static constexpr const char* kWaitingRoomTag = "Rooms/WaitingRoom";
  static constexpr const char* kAmbulanceBayTag = "Rooms/AmbulanceWaitingRoom";
  static constexpr const char* kPatientIdPrefix = "RndPatientID";
  static constexpr const char* kArrivalAmbulance = "AT_Ambulance";
  static constexpr const char* kArrivalEmergencyDoctor = "AT_EmergencyDoctor";

  // Real-time limit of the case load, in milliseconds.
  static constexpr int kMaxLoadMilliseconds = 20000;
  // Further loads of the same name while the bay cannot take an ambulance case.
  static constexpr int kCaseRetries = 3;
  // Arrival countdowns (game seconds) with and without an active patient.
  static constexpr int kArrivalWhileBusy = 120;
  static constexpr int kArrivalWhileIdle = 20;
  // The filler watch: first filler after, and later fillers apart by.
  static constexpr int kFillerFirstCountdown = 120;
  static constexpr int kFillerNextCountdown = 60;

  // ---- Fields, in declaration order ----------------------------------------------

  // A spawn routine is running; no second one starts.
  bool spawning = false;
  // Set in the scene; not read.
  std::string PatientPrefab;
  // Where walk-in and bed patients are created.
  platform::engine::Handle<platform::engine::Transform> PatientSpawnPos;
  // Where ambulance and emergency-doctor patients are created.
  platform::engine::Handle<platform::engine::Transform> PatientSpawnPosEmergency;
  // Filler cases are spawned while the waiting area stays empty.
  bool PreventEmptyER = true;
  // The reception place a walk-in patient walks to first.
  platform::engine::Handle<MoveTarget> MoveTargetPatients;
  // Period of the scenario's automatic spawning, in game seconds.
  int TimeBetweenSpawns = 0;
  // Found lazily by kWaitingRoomTag.
  platform::engine::Handle<::WaitingRoom> waitingRoom;
  // Found lazily by kAmbulanceBayTag.
  platform::engine::Handle<::AmbulanceWaitingRoom> ambulanceWaitingRoom;
  // Periodic spawning adds a patient only while fewer than this many wait.
  int MaxPatientsInWaitingRoom = 5;
  // The spawn queue.
  std::deque<std::shared_ptr<SpawnCase>> patientToSpawn;
  // Case ids of patients on which the player's doctor ordered an action.
  std::vector<std::string> playerInteractedCases;
  // Spawn count per case name chosen at random.
  std::map<std::string, int> already_spawned_cases;
  // GUIDs of name-pool entries already given to a patient in this run.
  std::vector<std::string> used_names_guids;
  // Counter of the in-order case choice.
  int numSpawn = 0;
  // Names of the filler cases; none until the content answered.
  std::optional<std::vector<std::string>> allParvaneCaseIDs;
  // The copy produced by the last case copy; read by the running routine.
  std::shared_ptr<Case> main;

  // Where the case loader asks for a case by name: a routine that stores
  // the case in *out and ends (none stored: the case could not be loaded).
  // Empty: the content loader (DataFiles::GetCase).
  using CaseSource =
      std::function<platform::engine::Routine(const std::string& name, std::shared_ptr<std::shared_ptr<const Case>> out)>;
  CaseSource caseSource;

  // ---- Requests ------------------------------------------------------------------

  // Queues a request with these three fields.
  void SpawnPatient(int delay, const std::string& name, SpawnCase::BedChooser bed);
  // Queues the request (null becomes a default request).
  void SpawnPatient(std::shared_ptr<SpawnCase> request);
  // Queue with delay 0.
  void SpawnPatient(const std::string& name, SpawnCase::BedChooser bed);
  void SpawnPatient(const std::string& name);

  // The scenario start: on a first run only, listens to
  // PatientActionStateChanged, starts the periodic spawn timer and queues
  // the first case when the scenario has cases, and starts the filler watch.
  void StartAutoSpawn(const Ptr<ScenarioData>& scenario);

  // The case choice, in order or at random; candidates null = the running
  // scenario's cases. "" when there is nothing to spawn.
  std::string GetNextCase(bool random, const std::vector<std::string>* candidates = nullptr);

  // ---- Names and models ------------------------------------------------------------

  // The model key for the case's patient: a uniform pick among the patient
  // models of its gender, age band and body band, else FindClosestMatch's.
  std::string GetModelForCase(const Case& patientCase);
  // The closest patient model (gender, then age band, then body band, each
  // kept only when something matches), with a warning; null when the
  // catalogue is empty.
  ModelDefintion* FindClosestMatch(const Case& patientCase);
  // The age band 0..5 of an age in years.
  static int GetAgeType(int age);
  // The body band 0..2 of height (cm) and weight (kg).
  static int GetBodyType(int height, int weight);
  // A name-pool entry of that gender (drawn when neither Male nor Female)
  // not given before in this run; null when the pool holds none.
  Ptr<PatientNameData> DefineGender(Genders gender);

  // Throws KovantException (kFamilyMember).
  void SpawnFamilyMember(platform::engine::Transform* position, PatientController* patient);

  // ---- Life ------------------------------------------------------------------------

  void Initialize() override;
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

  // Pending requests (not counting the one being spawned).
  std::size_t PendingRequests() const { return patientToSpawn.size(); }

protected:
  // Takes the oldest request when no spawn routine runs.
  void Update() override;
  void OnDestroy() override;

private:
  // What the case loader hands to the spawn routine.
  struct LoadState {
    bool done = false;
    std::shared_ptr<const Case> result;
  };

  // The spawn routine of one request.
  platform::engine::Routine SpawnRoutine(std::shared_ptr<SpawnCase> request);
  // Loads the case by name (with the retries while the bay is full) into
  // state.
  platform::engine::Routine GetCase(std::string name, std::shared_ptr<LoadState> state);
  // Copies the prototype into main on a worker; main is null when the copy
  // failed.
  platform::engine::Routine CopyCase(std::shared_ptr<const Case> prototype);
  // The arrival hand-over.
  platform::engine::Routine AddPatient(PatientController* patient, ::Bed* bed);
  // The periodic spawn timer.
  void StartSpawnTimer(bool random);
  void SpawnTick(bool random);
  // The filler watch.
  void CheckForEmptyER();
  void FillerTick();
  // The interaction record.
  void OnPatientActionStateChanged(BWKEventArgs& args);
  // A spawned patient that cannot be finished: unlisted and destroyed.
  static void DiscardPatient(PatientController* patient);

  ::WaitingRoom* FindWaitingRoom();
  ::AmbulanceWaitingRoom* FindAmbulanceWaitingRoom();
  // The bay exists and has no free parking place.
  bool AmbulanceBayFull();
  static bool ArrivesByAmbulance(const Case& patientCase);
  std::size_t SeatedPatients();
  void AddTimer(std::int32_t minutes, std::int32_t seconds, std::function<void()> tick);

  int m_fillerCountdown = kFillerFirstCountdown;
  std::vector<std::int32_t> m_timers;
  bool m_listening = false;
};
