#pragma once

// Small builders of cases, machines, states and transitions, a patient and
// its stay record, and a harness that builds the case engine over them and
// collects what it logs and raises.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabData.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/Case.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/caseengine/StateMachine.h"
#include "scripting/qsl/Interpreter.h"

namespace enginetest {

inline Ptr<StateData> State(const std::string& id, const std::string& name = "") {
  auto s = std::make_shared<StateData>();
  s->SetID(id);
  s->SetName(name.empty() ? id : name);
  return s;
}

// A transition of `from` to the state `to` (appended to from's list).
inline Ptr<TransitionData> Transition(const Ptr<StateData>& from, const std::string& id, const std::string& to) {
  auto t = std::make_shared<TransitionData>();
  t->SetID(id);
  t->SetName(id);
  t->SetEndStateID(to);
  from->Transitions().Add(t);
  return t;
}

// Makes the transition require the trigger (set, or with checkIfTrue false
// cleared).
inline void NeedsTrigger(const Ptr<TransitionData>& t, const std::string& id, bool checkIfTrue = true) {
  auto c = std::make_shared<TriggerCondition>();
  c->SetID(id);
  c->SetCheckIfTrue(checkIfTrue);
  t->Trigger().Add(c);
}

inline Ptr<Identifier> Id(const std::string& id, const std::string& name = "") {
  return std::make_shared<Identifier>(id, name.empty() ? id : name);
}

inline Ptr<ActionResult> Result(const std::string& actionId, int points, const std::string& text = "") {
  auto r = std::make_shared<ActionResult>();
  r->SetActionID(actionId);
  r->Points()->SetPoints(points);
  if (!text.empty()) r->SetText(text);
  return r;
}

inline Ptr<QuestionData> Question(const std::string& id, int points, const std::string& answer = "") {
  auto q = std::make_shared<QuestionData>();
  q->SetID(id);
  q->SetQuestion("Frage " + id);
  q->Points()->SetPoints(points);
  if (!answer.empty()) q->SetAnswer(answer);
  return q;
}

// A drug group of conditions (drug id, minimum amount).
inline Ptr<DrugGroup> Drugs(const std::string& id, const std::string& name,
                            std::initializer_list<std::pair<const char*, int>> conditions) {
  auto g = std::make_shared<DrugGroup>();
  g->SetID(id);
  g->SetName(name);
  for (const auto& [drug, amount] : conditions) {
    auto c = std::make_shared<DrugCondition>();
    c->SetDrugID(std::string(drug));
    c->SetName(std::string(drug) + "-Gabe");
    c->SetMinAmount(amount);
    g->Entries().Add(c);
  }
  return g;
}

inline Ptr<StateMachineData> Machine(const std::string& name, const Ptr<StateData>& start,
                                     std::vector<Ptr<StateData>> states, bool main = false, bool parallel = false) {
  auto m = std::make_shared<StateMachineData>();
  m->SetName(name);
  m->SetStartState(start);
  m->SetStates(std::move(states));
  m->SetIsMainData(main);
  m->SetParallel(parallel);
  return m;
}

inline Ptr<LabData> NumericValue(const std::string& id, float value, const std::string& unit, int decimals = 1) {
  auto v = std::make_shared<LabData>();
  v->SetID(id);
  v->SetName(id);
  v->SetUnit(unit);
  v->SetDecimalPlaces(decimals);
  v->SetMin(0);
  v->SetMax(1000);
  v->SetValue(value);
  return v;
}

// A patient "Max Muster (34)" with a few values.
inline Ptr<CaseData> NewCase(const std::string& name = "Testfall") {
  casedata::EnsureCaseRecordTypesRegistered();
  auto c = std::make_shared<CaseData>();
  c->SetName(name);
  const Ptr<PatientData>& p = c->Patient();
  p->SetFirstName(std::string("Max"));
  p->SetLastName(std::string("Muster"));
  p->SetStats({NumericValue("Age", 34, "Jahre", 0), NumericValue("HeartRate", 88, "/min", 0),
               NumericValue("TROP", 0.5f, "ng/ml", 2)});
  return c;
}

// Actions and orders in the stay record.
inline Ptr<ActionData> Action(const std::string& id, Practitioners who = Practitioners::Doctor) {
  auto a = std::make_shared<ExaminationData>();
  a->SetID(id);
  a->SetName(id);
  a->SetPractitioner(who);
  return a;
}

inline Ptr<LabExamination> LabOrder(std::initializer_list<const char*> labs,
                                    std::initializer_list<std::pair<const char*, const char*>> profileLabs = {}) {
  auto order = std::make_shared<LabExamination>();
  for (const char* id : labs) order->Labs.push_back(std::make_shared<LabMeasurement>(std::string(id), 10, Str(), 5));
  for (const auto& [profile, lab] : profileLabs) {
    std::vector<Ptr<LabMeasurement>> in{std::make_shared<LabMeasurement>(std::string(lab), 10, Str(), 5)};
    order->Profiles.push_back(std::make_shared<LabProfileMeasurement>(std::string(profile), 10, std::move(in), 5));
  }
  return order;
}

inline Ptr<Drug> GivenDrug(const std::string& id) {
  auto d = std::make_shared<Drug>();
  d->SetID(id);
  return d;
}

// An anamnesis conversation holding the asked questions.
inline Ptr<AnamnesisData> Conversation(std::initializer_list<const char*> questionIds) {
  auto a = std::make_shared<AnamnesisData>();
  a->SetID(std::string("Anamnesis"));
  for (const char* id : questionIds) a->Questions.push_back(Question(id, 0));
  return a;
}

// The case engine over a case, with the log lines and the events it raised.
struct Harness {
  Ptr<CaseData> data = NewCase();
  std::vector<Ptr<StateMachineData>> machines;
  std::shared_ptr<Interpreter> interpreter = std::make_shared<Interpreter>("Patient_1");
  std::vector<std::string> log;
  std::vector<std::string> events;  // "<state id>" per state entry, "event:<kind>" per patient event
  std::unique_ptr<StateLogic> engine;

  Case Container() const { return Case(data, machines); }
  PatientData& Patient() { return *data->Patient(); }
  ERHistory& Stay() { return *data->Patient()->History(); }

  StateLogic& Build(int ts = 0, bool restore = false,
                    std::optional<StateLogic::StateLogicOptions> options = StateLogic::StateLogicOptions{}) {
    engine = std::make_unique<StateLogic>(
        interpreter, Container(), ts, restore, [this](const std::string& s) { log.push_back(s); }, options);
    engine->SetStateChanged([this](const Ptr<StateData>& s, const Ptr<TransitionData>& t) {
      events.push_back(platform::TextOf(s->ID()) + (t ? "<" + platform::TextOf(t->ID()) : std::string()));
    });
    engine->SetPatientEvent([this](SM_PatientState e) { events.push_back(std::string("event:") + SM_PatientStateName(e)); });
    return *engine;
  }

  // The current state id of the machine with that name ("Main" too).
  std::string Current(const std::string& machine) const {
    for (const auto& m : engine->StateMachines())
      if (m->ID == machine) return m->StateMachineData()->RuntimeData()->CurrentStateID;
    return "?";
  }

  // True when the engine's last note of what its next tick reads holds the
  // line of the address.
  bool Noted(const void* address) const {
    const TickMemory& memory = engine->NotedTickMemory();
    for (std::size_t i = 0; i < memory.Count(); ++i)
      if (TickMemory::LineOf(memory.At(i)) == TickMemory::LineOf(address)) return true;
    return false;
  }

  bool Logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  bool LoggedPart(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// Main M0 -(TM, needs trigger GO)-> M1 (end); sub machine "Krise" A0 -(TA,
// needs trigger KRISE)-> A1 -(TB, needs trigger ENDE)-> A2 (end); a
// parallel machine "Puls" P0 -(TP auto after 2 s)-> P1 (end, rewinds).
struct ThreeKinds : Harness {
  Ptr<StateData> m0 = State("M0", "Aufnahme");
  Ptr<StateData> m1 = State("M1", "Entlassen");
  Ptr<StateData> a0 = State("A0", "Stabil");
  Ptr<StateData> a1 = State("A1", "Krise");
  Ptr<StateData> a2 = State("A2", "Überstanden");
  Ptr<StateData> p0 = State("P0", "Ruhe");
  Ptr<StateData> p1 = State("P1", "Spitze");

  ThreeKinds() {
    NeedsTrigger(Transition(m0, "TM", "M1"), "GO");
    m1->IsEndState = true;
    NeedsTrigger(Transition(a0, "TA", "A1"), "KRISE");
    NeedsTrigger(Transition(a1, "TB", "A2"), "ENDE");
    a2->IsEndState = true;
    auto tp = Transition(p0, "TP", "P1");
    tp->SetAutoTrigger(true);
    tp->SetAutoTriggerTime(2);
    p1->IsEndState = true;
    p1->SetRewindToStartState(true);
    machines = {Machine("Haupt", m0, {m1}, true), Machine("Krise", a0, {a1, a2}),
                Machine("Puls", p0, {p1}, false, true)};
  }
  void Set(const char* id, bool set = true) { Stay().SetTrigger(std::string(id), set); }
  std::string States() { return Current("Main") + "/" + Current("Krise") + "/" + Current("Puls"); }
};

}  // namespace enginetest
