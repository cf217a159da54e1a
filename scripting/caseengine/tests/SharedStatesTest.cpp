// Patients whose machines share the authored states of one case
// (Case::Copy): every patient plays and saves as with a full copy of its
// own, the authored states stay as they were, and a state a patient writes
// into (a guard script's unit, a differential diagnosis' points) becomes the
// patient's own first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/SerializationHelper.h"
#include "platform/core/Random.h"
#include "scripting/caseengine/tests/EngineTestSupport.h"

namespace {

using namespace enginetest;

using Machines = std::vector<Ptr<StateMachineData>>;

std::string Xml(const Machines& machines) { return SerializationHelper::WriteDataToString<Machines>(machines, false); }

// The case: main machine "Haupt" with start state S0 (an examination, a
// question, a main and a differential diagnosis, a drug group) whose
// transition T1 to S1 has a guard that counts its runs in its own unit and
// passes on the third; S1's transition T2 to the end state S2 needs the
// trigger "Weiter". A sub machine "Neben" waits in N0 for the trigger
// "Neben" to move to its end state N1.
struct Prototype {
  Ptr<CaseData> data = NewCase();
  Ptr<StateData> s0 = State("S0", "Start");
  Ptr<StateData> s1 = State("S1", "Mitte");
  Ptr<StateData> s2 = State("S2", "Ende");
  Ptr<StateData> n0 = State("N0", "Neben");
  Ptr<StateData> n1 = State("N1", "Neben Ende");
  Machines machines;

  Prototype() {
    s0->Examinations().Add(Result("EX", 5, "Befund"));
    s0->Questions().Add(Question("Q1", 3, "Antwort"));
    s0->MainDiagnoses().Add(Result("MD", 100));
    s0->DifferentialDiagnoses().Add(Result("DD", 10));
    s0->RequiredMedication().Add(Drugs("G1", "Gruppe", {{"D1", 1}}));
    s0->SetEKG_Image(std::string("EKG_1"));
    Transition(s0, "T1", "S1")->SetQSLCode(
        std::make_shared<QSLCode>(std::string("VarIfNotExisting('n', 0); SetVar('n', n + 1); n > 2")));
    NeedsTrigger(Transition(s1, "T2", "S2"), "Weiter");
    s2->IsEndState = true;
    NeedsTrigger(Transition(n0, "TN", "N1"), "Neben");
    n1->IsEndState = true;
    machines = {Machine("Haupt", s0, {s1, s2}, true), Machine("Neben", n0, {n1})};
  }
  Case Container() const { return Case(data, machines); }
};

// One patient's engine over its copy of the case.
struct Patient {
  Case copy;
  std::shared_ptr<Interpreter> interpreter = std::make_shared<Interpreter>("Patient_1");
  std::unique_ptr<StateLogic> engine;

  Patient(const Prototype& p, bool shared)
      : copy(shared ? p.Container().Copy(false) : p.Container().FullCopy(false)) {
    engine = std::make_unique<StateLogic>(interpreter, copy, 0, false, nullptr, StateLogic::StateLogicOptions{});
  }
  ERHistory& Stay() { return *copy.CaseData()->Patient()->History(); }
  std::string Main() const { return engine->Main()->StateMachineData()->RuntimeData()->CurrentStateID; }
  std::string Save() const { return Xml(copy.StateMachineData()); }
};

// What a course does to a patient, second by second.
struct Course {
  const char* name;
  int seconds;
  bool differential;  // the differential diagnosis "DD" stated at second 1
  bool proceed;       // the trigger "Weiter" set at second 4
  bool sub;           // the trigger "Neben" set at second 2
};

void Play(Patient& patient, const Course& course) {
  for (int ts = 1; ts <= course.seconds; ++ts) {
    if (course.differential && ts == 1) patient.engine->CheckDiagnosis(std::string("DD"), false);
    if (course.sub && ts == 2) patient.Stay().SetTrigger(std::string("Neben"), true);
    if (course.proceed && ts == 4) patient.Stay().SetTrigger(std::string("Weiter"), true);
    patient.engine->Update(ts);
  }
}

const Course kCourses[] = {
    {"nothing done", 2, false, false, false},
    {"the guard passes", 3, false, false, false},
    {"to the end state", 6, false, true, false},
    {"differential diagnosis", 2, true, false, false},
    {"sub machine", 4, false, false, true},
    {"everything", 8, true, true, true},
};

class SharedStatesTest : public ::testing::Test {
protected:
  void SetUp() override { platform::Random::SetSeedSource(1); }
  void TearDown() override { platform::Random::SetSeedSource(std::nullopt); }
};

TEST_F(SharedStatesTest, ACourseLeavesTheAuthoredStatesAsTheyWereAndThePatientsApart) {
  Prototype proto;
  const std::string before = Xml(proto.machines);
  Patient a(proto, true), b(proto, true);
  EXPECT_EQ(a.copy.StateMachineData()[0]->States()[0], proto.s1) << "the states are shared";
  EXPECT_EQ(a.engine->CurrentState(), proto.s0);

  // A states the differential diagnosis and plays on to the end state; B
  // only waits two seconds.
  Play(a, kCourses[5]);
  Play(b, kCourses[0]);
  EXPECT_EQ(Xml(proto.machines), before);
  EXPECT_EQ(a.Main(), "S2");
  EXPECT_EQ(b.Main(), "S0");
  // Each guard ran in a state of its patient's own; states without a guard
  // stay shared.
  const auto state = [](Patient& p, const char* id) {
    return p.engine->GetStateByID(std::string("Haupt"), std::string(id), false);
  };
  EXPECT_NE(state(a, "S0"), proto.s0);
  EXPECT_NE(state(b, "S0"), proto.s0);
  EXPECT_NE(state(a, "S0"), state(b, "S0"));
  EXPECT_EQ(b.engine->CurrentState(), state(b, "S0"));
  EXPECT_EQ(state(a, "S1"), proto.s1);
  EXPECT_EQ(state(b, "S2"), proto.s2);
  EXPECT_EQ(proto.s0->DifferentialDiagnoses()[0]->Points()->Points(), 10);

  // B's guard counts its own runs: it passes at B's third test, not at the
  // first after A's three.
  b.engine->Update(3);
  EXPECT_EQ(b.Main(), "S1");
  EXPECT_EQ(Xml(proto.machines), before);
  EXPECT_EQ(b.engine->CheckDiagnosis(std::string("DD"), false)->Points()->Points(), 50);
  EXPECT_EQ(proto.s0->DifferentialDiagnoses()[0]->Points()->Points(), 10);
}

TEST_F(SharedStatesTest, EveryCoursePlaysAndSavesAsWithAFullCopy) {
  for (const Course& course : kCourses) {
    SCOPED_TRACE(course.name);
    Prototype proto;
    platform::Random::SetSeedSource(1);
    Patient full(proto, false);
    Play(full, course);
    platform::Random::SetSeedSource(1);
    Patient shared(proto, true);
    Play(shared, course);
    EXPECT_EQ(shared.Main(), full.Main());
    EXPECT_EQ(shared.engine->CurrentStateMachine(), full.engine->CurrentStateMachine());
    EXPECT_EQ(shared.Save(), full.Save());
    EXPECT_EQ(SerializationHelper::WriteDataToString<CaseData>(shared.copy.CaseData(), false),
              SerializationHelper::WriteDataToString<CaseData>(full.copy.CaseData(), false));
    // A saved patient plays on from its own states like the full copy.
    if (course.differential) {
      EXPECT_NE(full.Save().find("<ActionID>DD</ActionID><DefaultScore>Wrong</DefaultScore><Points><Points>50<"),
                std::string::npos);
    }
    const auto reload = [](const Patient& p) {
      platform::Random::SetSeedSource(1);
      Case restored(p.copy.CaseData(), SerializationHelper::ReadDataFromString<Machines>(p.Save()));
      auto engine = std::make_unique<StateLogic>(std::make_shared<Interpreter>("Patient_1"), restored, 0, true, nullptr,
                                                 StateLogic::StateLogicOptions{});
      for (int ts = 20; ts < 24; ++ts) engine->Update(ts);
      return Xml(restored.StateMachineData());
    };
    EXPECT_EQ(reload(shared), reload(full));
  }
}

TEST_F(SharedStatesTest, TheEnginesCachesHoldWhenManyPatientsShareTheStates) {
  Prototype proto;
  const std::string before = Xml(proto.machines);
  std::vector<std::unique_ptr<Patient>> patients;
  for (int i = 0; i < 40; ++i) patients.push_back(std::make_unique<Patient>(proto, true));
  // The even patients have had the drug; every fourth patient is told to
  // go on at second 4. The ticks interleave.
  for (std::size_t i = 0; i < patients.size(); i += 2) patients[i]->Stay().Drugs.push_back(GivenDrug("D1"));
  for (int ts = 1; ts <= 6; ++ts) {
    for (std::size_t i = 0; i < patients.size(); ++i) {
      Patient& p = *patients[i];
      if (ts == 4 && i % 4 == 0) p.Stay().SetTrigger(std::string("Weiter"), true);
      p.engine->Update(ts);
      // The current state as the engine resolves it is the patient's.
      const Ptr<StateData> current = p.engine->CurrentState();
      ASSERT_NE(current, nullptr);
      EXPECT_EQ(platform::TextOf(current->ID()), p.Main());
      if (p.Main() == "S0") {
        EXPECT_NE(current, proto.s0) << "S0 is taken over before its guard runs";
      }
    }
  }
  for (std::size_t i = 0; i < patients.size(); ++i) {
    SCOPED_TRACE(i);
    Patient& p = *patients[i];
    EXPECT_EQ(p.Main(), i % 4 == 0 ? "S2" : "S1");
    // Visited states of the patient, its own S0 first.
    const std::vector<Ptr<StateData>> history = p.engine->GetStateHistory(false);
    ASSERT_EQ(history.size(), i % 4 == 0 ? 3u : 2u);
    EXPECT_NE(history[0], proto.s0);
    EXPECT_EQ(history[1], proto.s1);
    // The drug group's trigger comes from the visited S0.
    bool drugTrigger = false;
    for (const Ptr<Trigger>& t : p.Stay().Trigger)
      if (t && t->ID() == std::string("MedGroupTrigger_G1") && t->Set()) drugTrigger = true;
    EXPECT_EQ(drugTrigger, i % 2 == 0);
  }
  EXPECT_EQ(Xml(proto.machines), before);
}

}  // namespace
