#include "app/play/PlayScene.h"

#include <functional>
#include <optional>

#include "app/play/PlayDoctor.h"
#include "baselib/GameStates.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/Case.h"
#include "characters/testing/MoveContent.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScenarioData.h"
#include "care/AutoSolver.h"
#include "care/BudgetManager.h"
#include "care/CareContent.h"
#include "care/CareJobs.h"
#include "care/Doctor.h"
#include "care/DoctorManager.h"
#include "care/MedicalDevicesController.h"
#include "care/MedicalDevicesData.h"
#include "care/NurseManagerLogic.h"
#include "care/SpecialistManager.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/PatientProperties.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameStateManager.h"
#include "game/core/ScenarioManager.h"
#include "game/core/ScoreManager.h"
#include "hospital/AmbulanceCrewContent.h"
#include "hospital/BedTypes.h"
#include "hospital/CrowdManager.h"
#include "hospital/CrowdMember.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/FixtureTypes.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientModelCatalogue.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientTypes.h"
#include "hospital/PorterTypes.h"
#include "hospital/RoomTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

namespace play {

namespace {

Ptr<PatientNameData> PickName(const std::vector<Ptr<PatientNameData>>& names, Genders gender,
                              const std::string& patientId) {
  std::vector<Ptr<PatientNameData>> fitting;
  for (const auto& n : names)
    if (n && (gender == Genders::Random || n->Gender() == gender)) fitting.push_back(n);
  if (fitting.empty()) {
    auto none = std::make_shared<PatientNameData>();
    none->SetFirstName(std::string("Erika"));
    none->SetLastName(std::string("Mustermann"));
    none->SetGender(gender == Genders::Random ? Genders::Female : gender);
    return none;
  }
  return fitting[std::hash<std::string>()(patientId) % fitting.size()];
}

constexpr const char* kBareModelHook = "BareModel";
// Where the colleague doctors idle.
constexpr const char* kColleagueIdleTag = "NurseIdleTarget";

// The headless programs load no character models: every patient gets a bare
// model object below it carrying what a loaded model brings: its definition
// (a grown-up, for the walking speed) and the patient model properties (the
// agent radius, the lying patient's properties).
void AddBareModelToPatients() {
  PatientTemplateHooks::Add(kBareModelHook, [](platform::engine::GameObject& root) {
    // A template that brings model properties of its own keeps them.
    if (root.GetComponentInChildren<ModelPropertiesBase>(true) != nullptr) return;
    platform::engine::GameObject* model = platform::engine::GameObject::Create("Model", root.GetTransform());
    auto* definition = model->AddComponent<ModelDefintion>();
    definition->AgeType = AgeTypes::Grownup;
    auto* properties = model->AddComponent<PatientProperties>();
    properties->Radius = 0.3f;
    if (auto* patient = root.GetComponent<PatientController>()) patient->SetProperties(properties);
  });
}

}  // namespace

PlayScene::~PlayScene() {
  // The idle places' registry listens on the process-wide event bus: it
  // stops before the engine forgets the scene, so the next run's places do
  // not find it.
  if (IdleTargetManager* idle = m_level.idleTargets.Get())
    platform::engine::Object::DestroyImmediate(idle);
  // So do the patients' bedside devices and the staff pools (the ward's and
  // the specialists'): they leave the bus with their destruction hooks.
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) {
    for (PatientController* patient : registry->GetUniqueIDComponents<PatientController>())
      for (MedicalDevicesController* devices : patient->GetComponentsInChildren<MedicalDevicesController>(true))
        platform::engine::Object::DestroyImmediate(devices);
    for (NurseManagerLogic* pool : registry->GetUniqueIDComponents<NurseManagerLogic>())
      platform::engine::Object::DestroyImmediate(pool);
  }
  m_doctor.reset();
  // The registry, the budget and the specialist manager leave the services
  // they are registered as with their destruction hooks; the engine's reset
  // would not run them.
  if (SpecialistManager* specialists = m_staff.specialists.Get())
    platform::engine::Object::DestroyImmediate(specialists);
  if (DoctorManager* doctors = m_doctors.Get()) platform::engine::Object::DestroyImmediate(doctors);
  if (BudgetManager* budget = m_budget.Get()) platform::engine::Object::DestroyImmediate(budget);
}

BudgetManager* PlayScene::Budget() const { return m_budget.Get(); }

DoctorManager* PlayScene::Doctors() const { return m_doctors.Get(); }

AutoSolver* PlayScene::Solver() const { return m_solver.Get(); }

void PlayScene::AddScoreKeeping() {
  if (m_ledger != nullptr) return;
  using platform::engine::GameObject;
  m_ledger = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
  m_finished = GameObject::Create("FinishedCasesManager")->AddComponent<FinishedCasesManager>();
  // Turns the scenario's end into the scenario-finished menu.
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
}

PlayDoctor& PlayScene::AddPlayer() {
  if (!m_doctor) {
    AddScoreKeeping();
    m_doctor = std::make_unique<PlayDoctor>();
  }
  return *m_doctor;
}

std::unique_ptr<PlayScene> PlayScene::Build(const std::string& contentFolder, Models models, Visitors visitors) {
  using platform::engine::GameObject;
  std::unique_ptr<PlayScene> scene(new PlayScene());
  RegisterRoomTypes();
  RegisterBedTypes();
  RegisterBedContent();
  RegisterFixtureTypes();
  RegisterFixtureContent();
  RegisterExternalRoomTypes();
  RegisterCrowdContent();
  RegisterPatientTypes();
  // The staff's templates and types, then what every patient carries: the
  // action manager and, with a devices file, the bedside devices.
  RegisterCareContent();
  const std::optional<MedicalDevicesContent> devices = LoadMedicalDevices(contentFolder);
  AddCareToPatients(devices ? &*devices : nullptr);
  // The pools' care jobs: the nurse walks to the bed and treats there,
  // resuscitates a patient in arrest, and wheels the bed to the external
  // room of an examination and back (MoveToExternalJob; the level's
  // ExternalRoomManager finds the room once the game runs).
  RegisterCareJobMakers();
  if (models == Models::Bare)
    AddBareModelToPatients();
  else
    PatientTemplateHooks::Remove(kBareModelHook);
  RegisterPatientContent();
  RegisterPorterContent();
  // The ambulance crews the bay makes for arriving emergencies.
  RegisterAmbulanceContent();
  // The inert blocker a bed puts on the places it blocks while it is pushed.
  chartest::RegisterMoveContent();
  EnsureIdentityRegistry();
  // The doctor registry and the budget come before the level: its seats and
  // its reception ask the registry for the player's doctor.
  scene->m_doctors = GameObject::Create("DoctorManager")->AddComponent<DoctorManager>();
  scene->m_budget = GameObject::Create("BudgetManager")->AddComponent<BudgetManager>();
  scene->m_level = LoadHospitalLevel(contentFolder);
  scene->m_clock = GameObject::Create("TimeManager")->AddComponent<TimeManager>();
  scene->m_registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  if (scene->m_level.staff) {
    scene->m_staff = BuildWardStaff(*scene->m_level.staff);
    // The colleague doctors idle where the ward's nurses idle (the
    // sideboards' idle places), not at the visitors' machines.
    for (const auto& handle : scene->m_staff.doctors)
      if (Doctor* colleague = handle.Get()) colleague->stats.idleTags = {kColleagueIdleTag};
  } else {
    // A level without staff: the ward pool alone, as BuildWardStaff makes
    // it, without nurses.
    GameObject* nurses = GameObject::Create("NurseManager");
    auto* pool = nurses->AddComponent<NurseManagerLogic>();
    auto* manager = nurses->AddComponent<NurseManager>();
    manager->NurseManagerLogic = pool;
    scene->m_staff.pool = pool;
    scene->m_staff.manager = manager;
  }
  scene->m_level.ConfigureRegistry(*scene->m_registry);
  // The case solver the colleague doctors and the help ask; its auto-play
  // stays off (Active false), so nobody plays the player's patients.
  auto* solver = GameObject::Create("AutoSolver")->AddComponent<AutoSolver>();
  solver->Active = false;
  scene->m_solver = solver;
  // The crowd starts with the first frame: without visitors it spawns
  // nobody.
  if (CrowdManager* crowd = scene->m_level.crowd.Get(); crowd != nullptr && visitors == Visitors::None)
    crowd->autoSpawn = false;
  if (models == Models::Catalogue || visitors == Visitors::Crowd)
    LoadPatientModels(contentFolder, *GameObject::Create("ModelManager")->AddComponent<ModelManager>());
  Frame();
  return scene;
}

PatientSpawnManager& PlayScene::AddSpawner(const std::vector<std::string>& cases) {
  using platform::engine::GameObject;
  if (m_spawner != nullptr) return *m_spawner;
  m_scenario = std::make_shared<ScenarioData>();
  ScenarioData::Spawns spawns;
  for (const std::string& name : cases) spawns.Add(std::make_shared<SpawnData>(Str(name)));
  m_scenario->SetCases(std::move(spawns));
  m_scenario->SetRandomSpawn(false);
  GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>()->SetScenario(m_scenario);
  return AddScenarioSpawner();
}

PatientSpawnManager& PlayScene::AddScenarioSpawner() {
  using platform::engine::GameObject;
  if (m_spawner != nullptr) return *m_spawner;
  m_spawner = GameObject::Create("PatientSpawnManager")->AddComponent<PatientSpawnManager>();
  m_level.ConfigureSpawner(*m_spawner);
  m_registry->patientSpawnController = m_spawner;
  return *m_spawner;
}

PatientController* PlayScene::MakePatient(const Case& prototype, const PlayContent& content,
                                          const std::string& patientId, const platform::engine::Vector3& position) {
  platform::engine::GameObject* go = UniqueIDManager::Required().Instantiate(
      PatientController::kTemplate, position, platform::engine::Quaternion::Identity(), nullptr);
  auto* patient = go->GetComponent<PatientController>();
  // Each patient plays its own full copy of the case.
  auto copy = std::make_shared<Case>(prototype.Copy(false));
  const Ptr<PatientData>& data = copy->CaseData()->Patient();
  data->SetStateMachinesActive(false);
  copy->CaseData()->SetTimeOfCreation(m_clock->TimeStamp());
  data->InitPatient(PickName(content.names, data->Gender(), patientId), content.gameData);
  data->SetPatientID(patientId);
  patient->SetCase(copy);
  // The patient takes the jobs it is given from now on.
  patient->StateMaschineRunning = true;
  return patient;
}

void PlayScene::StartRunning() { UniqueIDManager::Required().SetStateDONOTUSE(GameStates::Running); }

void PlayScene::Frame() { platform::engine::Engine::Step(kFrame); }

void PlayScene::RunUntil(std::int32_t second, const std::function<void()>& afterFrame) {
  while (m_clock->TimeStamp() < second) {
    Frame();
    if (afterFrame) afterFrame();
  }
}

}  // namespace play
