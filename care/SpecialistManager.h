#pragma once

// SpecialistManager: one staff pool per specialist action of the medical
// catalogue, each with its specialist spawned on first use.

#include <string>

#include "baselib/BWKDelegate.h"
#include "baselib/BWKEventArgs.h"
#include "baselib/Manager.h"
#include "baselib/SerializableDictionary.h"
#include "care/SpecialistJobs.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class NurseManagerLogic;

// The scene's manager of the specialist pools. On the first run of a
// scenario (no save game loaded) it creates a pool for every catalogue
// entry whose practitioner is Specialist (Examinations, MedicinalTreatments,
// NonMedicinalTreatments, Konsils, in this order); the first job of a pool
// spawns its specialist at SpawnPos. It is the action manager's specialists'
// pool (SpecialistJobs) while it lives.
class SpecialistManager : public Manager, public ISpecialistJobs {
public:
  // Where specialists appear.
  platform::engine::Handle<platform::engine::Transform> SpawnPos;
  // The pool of each specialist action, by catalogue id.
  Serialization::SerializableDictionary<std::string, NurseManagerLogic*> specialists;

  // The template of a specialist pool, of a specialist, the idle tag of
  // specialists and the suffix of a pool's object name.
  static constexpr const char* kPoolTemplate = "Prefabs/Manager/SpecialistNurseManager";
  static constexpr const char* kSpecialistTemplate = "Prefabs/Characters/Specialist_Prefab";
  static constexpr const char* kIdleTag = "SpecialistIdleTarget";
  static constexpr const char* kPoolSuffix = "_Manager";

  // Starts the routine that queues the specialist action in its pool,
  // spawning the pool's specialist first when it has none. Without a pool
  // for the catalogue id: "Could not found the specialist action with ID: ["
  // + id + "]". A specialist that cannot be made: an error naming the
  // template; the job is queued all the same and the next action retries.
  void AddJob(PatientController* patient, const Ptr<ActionData>& action) override;
  // The pool's RemoveJob; without a pool "Could not find the key [" + id +
  // "] in the specialist manager!".
  void RemoveJob(PatientController* patient, const Ptr<ActionData>& action) override;

  // On a first run: a pool for every specialist action of the catalogue.
  void OnGameRunning(BWKEventArgs& e);
  // Creates the pool of the specialist action across frames and lists it
  // under the action's id. A template that cannot be made: an error naming
  // it, no pool.
  platform::engine::Routine CreateSpecialistManager(Ptr<ActionData> action);
  // Queues the action, spawning the pool's specialist first when needed.
  platform::engine::Routine AddJobRoutine(platform::engine::Handle<PatientController> patient,
                                          Ptr<ActionData> action);

  void Initialize() override;
  // Registers the template "Prefabs/Manager/SpecialistNurseManager": an
  // object with a NurseManagerLogic whose idle tag is "SpecialistIdleTarget"
  // (once per process; a registered template stays).
  static void RegisterPoolTemplate();
  // Registers the class with its saved member.
  static void Describe(platform::TypeModule& m);

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  BWKDelegate GameRunningListener();
  void StopListening();
  // The living pool of the catalogue id; none when absent.
  NurseManagerLogic* PoolOf(const std::string& id) const;

  bool m_listening = false;
};
