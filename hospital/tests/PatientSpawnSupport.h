#pragma once

// A fixture for the patient spawner: the patient scene with a scenario
// manager, the spawner (its cases served by the test, one frame after they
// are asked for), a patient model catalogue whose keys are templates, a
// reception place, a waiting room on demand and the spawned patients as
// PatientSpawned reports them. The shared worker pool runs deterministically.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/VersionData.h"
#include "casedata/records/GameData.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/RangedData.h"
#include "casedata/records/ScenarioData.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "characters/ModelProperties.h"
#include "characters/testing/CharacterContent.h"
#include "content/loader/DataFiles.h"
#include "game/core/GameEvents.h"
#include "game/core/ScenarioManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/RoomTypes.h"
#include "hospital/Seat.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/WorkerPool.h"

namespace hosptest {

// A numeric patient value with a clamp range.
inline Ptr<LabData> LimitedValue(const std::string& id, float value, float low, float high) {
  Ptr<LabData> v = Value(id, value);
  auto limit = std::make_shared<RangedData>();
  limit->SetMin(low);
  limit->SetMax(high);
  v->SetLimit(limit);
  v->SetMin(low);
  v->SetMax(high);
  return v;
}

// The game data that InitPatient needs: a catalogue with Age, Weight and
// Height templates and a temperature the case lacks.
inline Ptr<GameData> SpawnGameData() {
  auto catalogue = std::make_shared<MedicalData>();
  catalogue->PatientStats = {LimitedValue("Age", 40, 0, 120), LimitedValue("Weight", 70, 1, 300),
                             LimitedValue("Height", 175, 50, 250), LimitedValue("Temperature", 37, 30, 45)};
  auto game = std::make_shared<GameData>();
  game->SetMedicalData(catalogue);
  return game;
}

inline Ptr<PatientNameData> PoolName(const std::string& guid, const std::string& first, const std::string& last,
                                     Genders gender) {
  auto n = std::make_shared<PatientNameData>();
  n->SetGUID(guid);
  n->SetFirstName(first);
  n->SetLastName(last);
  n->SetGender(gender);
  return n;
}

class SpawnFixture : public PatientFixture {
protected:
  // Catalogue models: a grown-up man of normal build and an old woman of
  // big build, each a template with model properties.
  static constexpr const char* kManModel = "Tests/Spawn/ManGrownupNormal";
  static constexpr const char* kWomanModel = "Tests/Spawn/WomanOldBig";

  void SetUp() override {
    PatientFixture::SetUp();
    RegisterRoomTypes();
    platform::engine::WorkerPool::SetDeterministic(true);
    for (const char* key : {kManModel, kWomanModel})
      platform::engine::TemplateCatalogue::Register(key, [](platform::engine::GameObject& root) {
        root.AddComponent<ModelProperties>()->colorCombinationsData = chartest::Colors();
      });
    models = platform::engine::GameObject::Create("ModelManager")->AddComponent<ModelManager>();
    AddModel(kManModel, Models::Genders::Male, AgeTypes::Grownup, BodyTypes::Normal);
    AddModel(kWomanModel, Models::Genders::Female, AgeTypes::Old, BodyTypes::Big);

    scenarios = platform::engine::GameObject::Create("ScenarioManager")->AddComponent<ScenarioManager>();
    spawner = platform::engine::GameObject::Create("PatientSpawnManager")->AddComponent<PatientSpawnManager>();
    spawner->caseSource = [this](const std::string& name, std::shared_ptr<std::shared_ptr<const Case>> out) {
      return Serve(name, std::move(out));
    };
    auto* spawnPos = platform::engine::GameObject::Create("SpawnPos");
    spawnPos->GetTransform()->SetPosition({-4.0f, 0.0f, 0.0f});
    spawner->PatientSpawnPos = spawnPos->GetTransform();
    auto* emergencyPos = platform::engine::GameObject::Create("SpawnPosEmergency");
    emergencyPos->GetTransform()->SetPosition({8.0f, 0.0f, 8.0f});
    spawner->PatientSpawnPosEmergency = emergencyPos->GetTransform();
    auto* desk = platform::engine::GameObject::Create("Rezeption");
    desk->GetTransform()->SetPosition({0.0f, 0.0f, 4.0f});
    reception = desk->AddComponent<MoveTarget>();
    reception->Target = desk->GetTransform();
    spawner->MoveTargetPatients = reception;
    registry->AmbulanceSpawnPos = emergencyPos;

    EventManager::AddListener<Brindlewood::KOVANT::Events::KovantEvents::PatientSpawned>(m_listener);
    Frames(1);
  }
  void TearDown() override {
    EventManager::RemoveListener<Brindlewood::KOVANT::Events::KovantEvents::PatientSpawned>(m_listener);
    platform::engine::WorkerPool::SetDeterministic(false);
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    PatientFixture::TearDown();
  }

  ModelDefintion* AddModel(const std::string& key, Models::Genders gender, AgeTypes age, BodyTypes body) {
    auto* entry = platform::engine::GameObject::Create("Catalogue " + key)->AddComponent<ModelDefintion>();
    entry->AssetBundleName = key;
    entry->Gender = gender;
    entry->AgeType = age;
    entry->BodyType = body;
    models->PatientModels.push_back(entry);
    return entry;
  }

  // A case served under name: a man of 35 years, 175 cm and 70 kg (the
  // draw ranges fixed to these) arriving as arrival, with a main machine.
  Ptr<Case> AddCase(const std::string& name, const std::string& arrival = "AT_Unassisted") {
    Ptr<Case> c = ChainCase("", 1, "Eigen", "Name");
    c->CaseData()->SetName(name);
    c->CaseData()->SetArrivalType(arrival);
    c->CaseData()->SetVersion(VersionData::CurrentVersion());
    const Ptr<PatientData>& p = c->CaseData()->Patient();
    p->SetGender(Genders::Male);
    p->SetStats({Value("HeartRate", 80.0f), LimitedValue("Age", 35, 0, 120), LimitedValue("Weight", 70, 1, 300),
                 LimitedValue("Height", 175, 50, 250)});
    FixRange(p->RandomData()->Age(), 35);
    FixRange(p->RandomData()->Weight(), 70);
    FixRange(p->RandomData()->Height(), 175);
    auto info = std::make_shared<CaseInfo>();
    info->SetID("ID_" + name);
    c->SetInfoData(info);
    cases[name] = c;
    return c;
  }
  static void FixRange(const Ptr<RangedData>& range, float value) {
    if (!range) return;
    range->SetMin(value);
    range->SetMax(value);
  }

  // Lets InitPatient run: the game data of the current version and a name pool.
  // The loader's own start-up load ends first, so it overwrites nothing.
  static void ProvideGameData(std::vector<Ptr<PatientNameData>> male, std::vector<Ptr<PatientNameData>> female) {
    DataFiles& files = DataFiles::Instance();
    for (int i = 0; i < 400 && !files.LoadingCompleted; ++i) {
      DataFiles::JoinDecoders();
      Frames(1);
    }
    files.GameDataFiles[VersionData::CurrentVersion()] = SpawnGameData();
    files.MaleNames = std::move(male);
    files.FemaleNames = std::move(female);
  }

  // The waiting room tagged "Rooms/WaitingRoom" with count seats; seated of
  // them are taken by patients. One frame runs.
  WaitingRoom* MakeWaitingRoom(int count, int seated = 0) {
    waiting = MakeRoom<WaitingRoom>("Warteraum");
    waiting->GetGameObject()->SetTag(PatientSpawnManager::kWaitingRoomTag);
    for (int i = 0; i < count; ++i) {
      auto* go = platform::engine::GameObject::Create("Stuhl " + std::to_string(i + 1), waiting->GetTransform());
      go->GetTransform()->SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 10.0f});
      go->AddComponent<MoveTarget>()->Target = go->GetTransform();
      go->AddComponent<Seat>();
    }
    Frames(1);
    for (int i = 0; i < seated; ++i)
      waiting->WaitingRoomSeats.at(static_cast<std::size_t>(i))
          ->SetOccupant(MakePatient("Wartend" + std::to_string(i))->GetGameObject());
    return waiting;
  }

  // Runs frames until the queue is empty and no spawn runs (at most max).
  bool SpawnAll(int max = 600) {
    for (int i = 0; i < max; ++i) {
      if (spawner->patientToSpawn.empty() && !spawner->spawning) return true;
      Frames(1);
    }
    return false;
  }

  static std::size_t HeldSaveBlocks() { return UniqueIDManager::Instance()->HeldSaveBlocks().size(); }

  std::vector<PatientController*> SpawnedPatients() const {
    std::vector<PatientController*> living;
    for (const auto& s : spawned)
      if (PatientController* p = s.patient.Get()) living.push_back(p);
    return living;
  }

  struct Spawned {
    platform::engine::Handle<PatientController> patient;
    std::shared_ptr<SpawnCase> request;
  };
  std::vector<Spawned> spawned;
  std::map<std::string, Ptr<Case>> cases;
  std::map<std::string, int> asked;
  ModelManager* models = nullptr;
  ScenarioManager* scenarios = nullptr;
  PatientSpawnManager* spawner = nullptr;
  MoveTarget* reception = nullptr;
  WaitingRoom* waiting = nullptr;

private:
  platform::engine::Routine Serve(std::string name, std::shared_ptr<std::shared_ptr<const Case>> out) {
    ++asked[name];
    co_yield nullptr;
    if (auto found = cases.find(name); found != cases.end()) *out = found->second;
  }

  BWKDelegate m_listener{[this](BWKEventArgs& e) {
                           auto& s = static_cast<Brindlewood::KOVANT::Events::KovantEvents::PatientSpawned&>(e);
                           spawned.push_back({s.Patient, s.SpawnInfo});
                         },
                         "OnPatientSpawned"};
};

}  // namespace hosptest
