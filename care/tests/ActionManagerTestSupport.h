#pragma once

// A scene for the action manager: the patient fixture with the manager on
// every patient, a ward pool and a specialists' pool that record their
// jobs, the player's doctor and a colleague, the budget and the score
// ledger, and a catalogue of the current data version.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/ActionManager.h"
#include "care/BudgetManager.h"
#include "care/CareTypes.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "care/SpecialistJobs.h"
#include "care/tests/CareTestSupport.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/base/VersionData.h"
#include "content/loader/DataFiles.h"
#include "game/core/ScoreManager.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/Staff.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/engine/Input.h"
#include "platform/engine/Signals.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSLCode.h"

namespace amtest {

// A ward pool that records the case-action jobs it is given and withdraws.
class RecordingPool : public INurseManagerLogic {
public:
  std::vector<std::string> added;    // run-time ids
  std::vector<std::string> removed;  // run-time ids
  std::vector<Staff*> nurses;
  void AddJob(Ptr<NPCAction>) override {}
  void AddJob(PatientController*, const Ptr<ActionData>& action) override {
    added.push_back(action->RuntimeID().value_or(""));
  }
  void RemoveJob(PatientController*, const Ptr<ActionData>& action) override {
    removed.push_back(action->RuntimeID().value_or(""));
  }
  std::vector<Staff*> AssignedNurses() const override { return nurses; }
};

// The specialists' pool as a recording fake.
class RecordingSpecialists : public ISpecialistJobs {
public:
  std::vector<std::string> added;
  std::vector<std::string> removed;
  void AddJob(PatientController*, const Ptr<ActionData>& action) override {
    added.push_back(action->RuntimeID().value_or(""));
  }
  void RemoveJob(PatientController*, const Ptr<ActionData>& action) override {
    removed.push_back(action->RuntimeID().value_or(""));
  }
};

// A nurse that asks for no work.
class StandingNurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// A player's doctor that stays in the registry for the whole test.
class PlayerDoctor : public DoctorController {};

// A result for the id with text and points.
inline Ptr<ActionResult> Result(const std::string& id, const std::string& text, int points) {
  auto r = std::make_shared<ActionResult>(Str(text));
  r->SetActionID(id);
  r->Points()->SetPoints(points);
  return r;
}

// A catalogue action of id, practitioner, duration and costs.
inline Ptr<ActionData> Order(const std::string& id, Practitioners practitioner, int duration = 5, int costs = 0) {
  auto a = std::make_shared<ActionData>();
  a->SetID(id);
  a->SetName("Name " + id);
  a->SetPractitioner(practitioner);
  a->SetDuration(duration);
  a->SetCosts(costs);
  return a;
}

// Listens to the bus event E with f (taking E&).
template <class E, class F>
void Listen(F f) {
  EventManager::AddListener<E>(BWKDelegate([f](BWKEventArgs& e) { f(static_cast<E&>(e)); }, "test"));
}

inline Ptr<QSLCode> Script(const std::string& text) { return std::make_shared<QSLCode>(Str(text)); }

// The run-time ids of a list.
inline std::vector<std::string> Ids(const std::vector<Ptr<ActionData>>& list) {
  std::vector<std::string> ids;
  for (const auto& a : list) ids.push_back(a ? a->RuntimeID().value_or("") : "null");
  return ids;
}

class ActionManagerFixture : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterCareTypes();
    platform::engine::Input::Reset();
    PatientTemplateHooks::Add("actions", [](platform::engine::GameObject& root) { root.AddComponent<ActionManager>(); });
    // The scene's NurseManager now holds a recording pool.
    wardPool = platform::engine::GameObject::Create("WardPool")->AddComponent<RecordingPool>();
    pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = wardPool;
    SpecialistJobs::Register(&specialists);
    doctors = MakeComponent<DoctorManager>("DoctorManager");
    budget = MakeComponent<BudgetManager>("BudgetManager");
    ledger = MakeComponent<ScoreManager>("ScoreManager");
    player = MakeComponent<PlayerDoctor>("Spieler");
    colleague = MakeComponent<caretest::Colleague>("Kollege");
    Frames(1);
    doctors->Register(colleague);
    budget->IncreaseBudget(1000);
    platform::engine::Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().AddListener(
        [this](std::string reason, std::int32_t amount, std::int32_t) { paid.emplace_back(reason, amount); });
    catalogue = std::make_shared<MedicalData>();
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
  }
  void TearDown() override {
    SpecialistJobs::Reset();
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    platform::engine::Input::Reset();
    PatientFixture::TearDown();
  }

  template <class T>
  static T* MakeComponent(const std::string& name) {
    return platform::engine::GameObject::Create(name)->AddComponent<T>();
  }

  // A patient (id "P1" unless told) whose one-state case runs, with its
  // manager; the state is answered through state.
  PatientController* StartedPatient(Ptr<StateData>* state = nullptr, const std::string& id = "P1") {
    Ptr<Case> c = hosptest::ChainCase(id, 0);
    if (state) *state = c->StateMachineData().front()->States().front();
    PatientController* patient = MakePatientWith(c);
    patient->StartStateMachine(false);
    return patient;
  }
  static ActionManager* ManagerOf(PatientController* patient) {
    return patient->GetGameObject()->GetComponent<ActionManager>();
  }
  static ERHistory& Stay(PatientController* patient) { return *patient->GetERHistroy(); }
  static int Points(const Ptr<ActionData>& a) {
    return a->Result() && a->Result()->Points() ? a->Result()->Points()->Points() : -1;
  }
  // The heart rate the counting scripts ("Modify('HeartRate', 1)") raise.
  static double HeartRate(PatientController* patient) {
    return qsl::ToDouble(patient->Interpreter()->Run("Get('HeartRate')"));
  }
  // The run level Running and one frame, so that the managers register
  // their timers.
  void Run() {
    RunScenario();
    Frames(1);
  }

  RecordingPool* wardPool = nullptr;
  RecordingSpecialists specialists;
  DoctorManager* doctors = nullptr;
  BudgetManager* budget = nullptr;
  ScoreManager* ledger = nullptr;
  PlayerDoctor* player = nullptr;
  caretest::Colleague* colleague = nullptr;
  Ptr<MedicalData> catalogue;
  std::vector<std::pair<std::string, std::int32_t>> paid;
};

}  // namespace amtest
