#pragma once

// The hospital scene of the headless programs: the shipped level with its
// game clock, identity registry, patient registry and ward staff, and the
// patients made in it from a case prototype.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/play/PlayContent.h"
#include "care/WardStaff.h"
#include "hospital/HospitalLevel.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class GameObject;
}

class AutoSolver;
class BudgetManager;
class Case;
class DoctorManager;
class FinishedCasesManager;
class PatientController;
class PatientSpawnManager;
class ScenarioData;
class ScoreManager;
class PatientManager;
class TimeManager;

namespace play {

class PlayDoctor;

// The hospital scene: registers the hospital's classes and templates (the
// patient with the care library's action manager and bedside devices, the
// bed, the porter, the fixtures, the external rooms, the visitor, the
// staff), the care jobs (RegisterCareJobMakers: treatment, resuscitation,
// the external trip to the room of an examination), makes the doctor
// registry and the budget (the scene's DoctorManager and BudgetManager, at
// 0), the game clock and the patient registry, builds the shipped level
// from the content folder and the ward's staff the level describes
// (BuildWardStaff: the ward pool with its nurses, the triage nurse and the
// specialist manager; a level without staff gets a ward pool without
// nurses) and the scene's case solver (AutoSolver, not Active: no
// auto-play; the colleague doctors and the help find it). The
// objects have started when Build returns (one frame has run; in a new
// game the spots' first beds stand). Main thread only.
class PlayScene {
public:
  // Destroys the doctor registry, the budget and the specialist manager at
  // once, so that none stays registered as a service past the scene.
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  // The frame step of the headless programs (game seconds at speed 1).
  static constexpr double kFrame = 1.0 / 30.0;

  // How the patients get their models.
  enum class Models {
    // Every patient made from the template gets a bare model at once (a
    // grown-up's): the programs that make their patients themselves.
    Bare,
    // The patients get the models of the patient model catalogue
    // (Characters/PatientModels.txt), chosen and made by the spawner.
    Catalogue,
  };

  // Whether the level's visitors come.
  enum class Visitors {
    // The level's crowd spawns nobody (the programs that follow one case).
    None,
    // The crowd spawns its visitors with models of the patient model
    // catalogue.
    Crowd,
  };

  // Builds the scene; the level's reader error (naming its file) passes to
  // the caller, and nothing of the level is made then. With
  // Models::Catalogue or Visitors::Crowd the catalogue is read into the
  // scene's ModelManager too (its reader error passes likewise). A devices
  // file that does not read is logged (naming it) and the patients get no
  // bedside devices.
  static std::unique_ptr<PlayScene> Build(const std::string& contentFolder, Models models = Models::Bare,
                                          Visitors visitors = Visitors::None);

  // The spawner of the scene, made on first call with the level's scene
  // values, known to the registry, with a ScenarioManager playing a
  // scenario that spawns `cases` in order (the spawner's periodic spawning;
  // none at once). StartAutoSpawn is the caller's.
  PatientSpawnManager& AddSpawner(const std::vector<std::string>& cases);
  // The spawner alone (made on first call as AddSpawner makes it, known to
  // the registry), for a scene whose ScenarioManager the caller makes and
  // starts: the scenario it starts hands the spawner its cases.
  PatientSpawnManager& AddScenarioSpawner();
  const Ptr<ScenarioData>& Scenario() const { return m_scenario; }

  // A patient made from the patient template at the place, with its own
  // copy of the case: a name of the pool fitting its gender (picked by
  // patientId, so a run repeats), the game data, patientId, then SetCase.
  PatientController* MakePatient(const Case& prototype, const PlayContent& content, const std::string& patientId,
                                 const platform::engine::Vector3& position);

  // What the player's play needs besides the hospital: the score ledger,
  // the finished cases and the player's doctor (registered with the scene's
  // DoctorManager while the scene lives). Once; answers the doctor.
  PlayDoctor& AddPlayer();
  // The score ledger, the finished cases and the GameStateManager alone
  // (once), for a run whose player's doctor comes from elsewhere (the
  // scenario's doctor template). AddPlayer makes them too.
  void AddScoreKeeping();
  ScoreManager* Ledger() const { return m_ledger; }
  // The scene's budget and doctor registry; null once destroyed.
  BudgetManager* Budget() const;
  DoctorManager* Doctors() const;
  // The scene's case solver (object "AutoSolver"); null once destroyed.
  AutoSolver* Solver() const;
  FinishedCasesManager* FinishedCases() const { return m_finished; }

  // Starts the scenario: the run level Running (armed patients start their
  // timers).
  void StartRunning();

  // Runs one frame of kFrame.
  static void Frame();
  // Runs frames until the game clock has passed the second.
  void RunUntil(std::int32_t second, const std::function<void()>& afterFrame = {});

  TimeManager& Clock() const { return *m_clock; }
  PatientManager& Registry() const { return *m_registry; }
  const HospitalLevel& Level() const { return m_level; }
  // The ward's staff: the ward pool (always), its nurses and the specialist
  // manager (as the level describes them).
  const WardStaff& Staff() const { return m_staff; }

private:
  PlayScene() = default;

  TimeManager* m_clock = nullptr;
  PatientManager* m_registry = nullptr;
  WardStaff m_staff;
  platform::engine::Handle<BudgetManager> m_budget;
  platform::engine::Handle<DoctorManager> m_doctors;
  platform::engine::Handle<AutoSolver> m_solver;
  ScoreManager* m_ledger = nullptr;
  FinishedCasesManager* m_finished = nullptr;
  std::unique_ptr<PlayDoctor> m_doctor;
  PatientSpawnManager* m_spawner = nullptr;
  Ptr<ScenarioData> m_scenario;
  HospitalLevel m_level;
};

}  // namespace play
