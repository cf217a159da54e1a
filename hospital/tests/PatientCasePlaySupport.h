#pragma once

// A scene for the patient's case play: the patient fixture with the
// player's doctor and a colleague registered, a quest manager that records
// what it is asked to start, and small case builders.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/QuestionData.h"
#include "game/core/DoctorService.h"
#include "game/core/Quest.h"
#include "game/core/QuestService.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/Staff.h"
#include "hospital/tests/PatientTestSupport.h"
#include "characters/Move.h"

namespace caseplay {

// A quest manager that keeps the definitions it is given.
class RecordingQuests : public IQuestManager {
public:
  std::vector<Ptr<QuestData>> added;
  Ptr<Quest> AddQuest(Ptr<QuestData> definition) override {
    added.push_back(std::move(definition));
    return nullptr;
  }
  void SetAutospawn(bool) override {}
  void SetSpawnFrequency(std::int32_t) override {}
};

// A staff character that stands where it is put.
class StandingNurse : public Staff {
public:
  void DoSomething() override {}
  void OnSelected() override {}
  void OnDeselected() override {}
};

// A result for the id with text and points.
inline Ptr<ActionResult> Result(const std::string& id, const std::string& text, int points) {
  auto r = std::make_shared<ActionResult>(Str(text));
  r->SetActionID(id);
  r->Points()->SetPoints(points);
  return r;
}

// A case question with one answer and its points.
inline Ptr<QuestionData> Question(const std::string& id, const std::string& answer, int points) {
  auto q = std::make_shared<QuestionData>();
  q->SetID(id);
  q->Answers().Add(answer);
  q->Points()->SetPoints(points);
  return q;
}

// An action of the catalogue id; Concurrent as given.
inline Ptr<ActionData> Action(const std::string& id, bool concurrent = false) {
  auto a = std::make_shared<ActionData>();
  a->SetID(id);
  a->SetConcurrent(concurrent);
  return a;
}

class CasePlayFixture : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    doctors.player = player = MakeSitter("Doktor");
    colleague = MakeSitter("Kollege");
    DoctorService::Register(&doctors);
    QuestService::Register(&quests);
  }
  void TearDown() override {
    QuestService::Unregister(&quests);
    DoctorService::Unregister(&doctors);
    PatientFixture::TearDown();
  }

  // A patient whose one-state case is started (its engine runs); the state
  // is answered through state.
  PatientController* StartedPatient(Ptr<StateData>* state = nullptr, const std::string& id = "P1") {
    Ptr<Case> c = hosptest::ChainCase(id, 0);
    c->CaseData()->Patient()->SetStats({hosptest::Value("HeartRate", 80.0f), hosptest::Value("OxygenSaturation", 97.0f),
                                        hosptest::Value("Temperature", 37.0f), hosptest::Value("BloodpressureSys", 120.0f),
                                        hosptest::Value("BloodpressureDia", 80.0f), hosptest::Value("Age", 40.0f)});
    if (state) *state = c->StateMachineData().front()->States().front();
    PatientController* patient = MakePatientWith(c);
    patient->StartStateMachine(false);
    return patient;
  }

  // The scores credited to the patient, in order.
  static std::vector<DE_Points*> Points(const PatientController& patient) {
    return patient.RuntimeData.Where<DE_Points>(nullptr, true);
  }

  // A staff character standing on the place.
  static StandingNurse* StandOn(MoveTarget* place, const std::string& name) {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(name);
    go->AddComponent<Move>();
    auto* nurse = go->AddComponent<StandingNurse>();
    place->SetOccupant(go);
    return nurse;
  }

  hosptest::OneDoctor doctors;
  hosptest::Sitter* player = nullptr;
  hosptest::Sitter* colleague = nullptr;
  RecordingQuests quests;
};

}  // namespace caseplay
