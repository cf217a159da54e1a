#pragma once

// A fixture for the tests of patients, the patient registry and the bed
// jobs: the small hospital scene with a floor to walk on, a game clock and
// the registry, and helpers that make patients with a case and bring a bed
// onto a spot as a porter would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/TimeManager.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/LabData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "characters/MoveTarget.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/Bed.h"
#include "hospital/IActionManager.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

namespace hosptest {

// A numeric patient value (a lab value) with id and value.
inline Ptr<LabData> Value(const std::string& id, float value, int decimals = 0) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetName(id);
  v->SetDecimalPlaces(decimals);
  v->SetMin(0);
  v->SetMax(1000);
  v->SetValue(value);
  return v;
}

// A tiny case: patient patientId "<first> <last>" with a heart rate of 80,
// and a main machine "Haupt" of the states S0 ... S<steps> joined by
// unconditional transitions, so the case engine moves one state further
// at each tick until it rests in the last one.
inline Ptr<Case> ChainCase(const std::string& patientId, int steps, const std::string& first = "Erika",
                           const std::string& last = "Muster") {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  data->SetName(std::string("Kette"));
  const Ptr<PatientData>& p = data->Patient();
  p->SetPatientID(patientId);
  p->SetFirstName(first);
  p->SetLastName(last);
  p->SetStats({Value("HeartRate", 80.0f)});
  std::vector<Ptr<StateData>> states;
  for (int i = 0; i <= steps; ++i) {
    auto s = std::make_shared<StateData>();
    s->SetID("S" + std::to_string(i));
    s->SetName("Zustand " + std::to_string(i));
    states.push_back(s);
  }
  for (int i = 0; i < steps; ++i) {
    auto t = std::make_shared<TransitionData>();
    t->SetID("T" + std::to_string(i + 1));
    t->SetName("T" + std::to_string(i + 1));
    t->SetEndStateID("S" + std::to_string(i + 1));
    states[static_cast<std::size_t>(i)]->Transitions().Add(t);
  }
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  machine->SetStartState(states.front());
  machine->SetStates(std::move(states));
  machine->SetIsMainData(true);
  return std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
}

// An action manager that does nothing but name its patient.
class QuietActionManager : public IActionManager {
public:
  void Register(const Ptr<ActionData>&) override {}
  Ptr<ActionData> CreateAction(const Ptr<ActionData>&) override { return nullptr; }
  Ptr<ActionData> GetActionByRuntimeID(const std::string&, bool) override { return nullptr; }
  void PerformActionOnPatient(const Ptr<ActionData>&, NPC*) override {}
  void AbortAction(const Ptr<ActionData>&) override {}
  void AddActionToCaseFile(const Ptr<ActionData>&) override {}
};

// The id of the main machine's current state of a patient's case engine;
// "-" without engine.
inline std::string CurrentStateID(const PatientController& patient) {
  const Ptr<StateData> state = patient.GetCurrentState();
  return state ? state->ID().value_or("") : std::string("-");
}

class PatientFixture : public HospitalScene {
protected:
  void SetUp() override {
    HospitalScene::SetUp();
    Hospital::Directory::Reset();
    PatientTemplateHooks::Reset();
    RegisterPatientContent();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(-20.0f, -20.0f, 40.0f, 40.0f, 0.0f));
    clock = platform::engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = platform::engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  }
  void TearDown() override {
    PatientTemplateHooks::Reset();
    HospitalScene::TearDown();
  }

  // A patient made from the patient template at position, with a case
  // whose patient is named "<first> <last>" and carries patientId; its case
  // is bound (so it is active).
  static PatientController* MakePatient(const std::string& patientId, const platform::engine::Vector3& position = {},
                                        const std::string& first = "Erika", const std::string& last = "Muster") {
    platform::engine::GameObject* go = Make(PatientController::kTemplate, position);
    auto* patient = go->GetComponent<PatientController>();
    auto c = std::make_shared<Case>();
    c->CaseData()->Patient()->SetPatientID(patientId);
    c->CaseData()->Patient()->SetFirstName(first);
    c->CaseData()->Patient()->SetLastName(last);
    patient->SetCase(c);
    return patient;
  }

  // A bed brought onto the spot by hand, as a porter's chain ends: on its
  // way, arrived, home again below the spot's room. One frame runs.
  static Bed* BringBed(BedParking* spot) {
    Bed* bed = MakeBed(spot->BedName, nullptr, spot->GetTransform()->Position());
    Frames(1);
    bed->RoomTarget = spot;
    spot->SetBedIsOnTheWay(bed);
    spot->ReachedTarget(bed);
    bed->GetTransform()->SetParent(spot->GetTransform()->Parent());
    return bed;
  }

  // A patient from the template whose case is c (bound).
  static PatientController* MakePatientWith(const Ptr<Case>& c, const platform::engine::Vector3& position = {}) {
    platform::engine::GameObject* go = Make(PatientController::kTemplate, position);
    auto* patient = go->GetComponent<PatientController>();
    patient->SetCase(c);
    return patient;
  }

  // Sets the run level to Running (raising GameRunning).
  static void RunScenario() { UniqueIDManager::Instance()->SetStateDONOTUSE(GameStates::Running); }

  // Lets `seconds` game seconds pass on the clock, one per frame.
  void GameSeconds(int seconds) {
    const float modifier = clock->TIMEMODIFIER;
    clock->TIMEMODIFIER = 60.0f;
    Frames(seconds);
    clock->TIMEMODIFIER = modifier;
  }

  TimeManager* clock = nullptr;
  PatientManager* registry = nullptr;
};

}  // namespace hosptest
