/*
 * Checks that the ActionManagerAccess functions find the manager on the patient object itself,
 * forward to it unchanged and hand its answer back. A recording manager stands on that object, or
 * deliberately only on a child or parent, and notes each call in order while answering with
 * whatever the test stored in it. The tests then compare two things: the recorded calls, and the
 * error log captured around them. Together these tell a forwarded call that answered none from a
 * call that found no manager.
 */
#include "hospital/IActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casedata/records/ActionData.h"
#include "characters/NPC.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;

// An action manager that records every call and answers what the test sets.
class RecordingActionManager : public IActionManager {
public:
  // One record serves all operations: fields an operation has no argument for keep an empty value,
  // so whole calls can be compared field by field.
  struct Call {
    std::string operation;
    Ptr<ActionData> action;
    std::string runtimeID;
    bool report = false;
    NPC* performer = nullptr;
  };
  // Kept in call order; the tests compare by index, so a swapped or doubled call shows up as well
  // as a lost one.
  std::vector<Call> calls;
  // Both answers start as null, so a test that sets neither gets a manager that answers none.
  Ptr<ActionData> created;
  Ptr<ActionData> found;

  void Register(const Ptr<ActionData>& action) override { calls.push_back({"Register", action, "", false, nullptr}); }
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override {
    calls.push_back({"CreateAction", catalogueAction, "", false, nullptr});
    return created;
  }
  Ptr<ActionData> GetActionByRuntimeID(const std::string& runtimeID, bool report) override {
    // The report flag is only recorded; this manager logs nothing itself, so an error in the log
    // cannot come from here.
    calls.push_back({"GetActionByRuntimeID", nullptr, runtimeID, report, nullptr});
    return found;
  }
  void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) override {
    calls.push_back({"PerformActionOnPatient", action, "", false, performer});
  }
  void AbortAction(const Ptr<ActionData>& action) override { calls.push_back({"AbortAction", action, "", false, nullptr}); }
  void AddActionToCaseFile(const Ptr<ActionData>& action) override {
    calls.push_back({"AddActionToCaseFile", action, "", false, nullptr});
  }
};

// A character that only stands there, to perform actions.
class Bystander : public NPC {
public:
  // Left empty so the character adds no behaviour of its own; the tests need it only as a
  // performer pointer.
  void DoSomething() override {}
};

// Makes a new object on each call, so two results with the same ID are still different pointers;
// the forwarding test relies on that.
Ptr<ActionData> Examination(const std::string& id) {
  auto action = std::make_shared<ExaminationData>();
  action->SetID(id);
  return action;
}

class ActionManagerAccessTest : public ::testing::Test {
protected:
  // The tests reuse object names such as "Patient_7", so the engine is reset after each one to
  // keep their scenes apart.
  void TearDown() override { Engine::Reset(); }
};

// Runs every access function on an object without its own manager, with a child or a parent
// carrying one as a decoy, and once on no object at all.
TEST_F(ActionManagerAccessTest, WithoutManagerEachCallLogsOneErrorAndAnswersNone) {
  GameObject* patient = GameObject::Create("Patient_7");
  // A manager on a child or on the parent is not the patient's own.
  GameObject::Create("Body", patient->GetTransform())->AddComponent<RecordingActionManager>();
  GameObject* ward = GameObject::Create("Ward");
  ward->AddComponent<RecordingActionManager>();
  GameObject* bedded = GameObject::Create("Patient_8", ward->GetTransform());
  const Ptr<ActionData> ecg = Examination("Exa_12");

  struct Case {
    const char* name;
    const GameObject* object;
    // Functions that return nothing are wrapped to give true, so for them the log text is the real
    // check.
    std::function<bool()> call;  // true when the answer is none
    std::string error;
  };
  const Case cases[] = {
      {"Find", patient, [&] { return ActionManagerAccess::Find(patient) == nullptr; },
       "No [ActionManager] on [Patient_7]: the lookup answers none"},
      {"Register", patient, [&] { ActionManagerAccess::Register(patient, ecg); return true; },
       "No [ActionManager] on [Patient_7]: Register [Exa_12] is skipped"},
      {"CreateAction", patient, [&] { return ActionManagerAccess::CreateAction(patient, ecg) == nullptr; },
       "No [ActionManager] on [Patient_7]: CreateAction [Exa_12] answers none"},
      {"GetActionByRuntimeID", bedded,
       [&] { return ActionManagerAccess::GetActionByRuntimeID(bedded, "3", true) == nullptr; },
       "No [ActionManager] on [Patient_8]: GetActionByRuntimeID [3] answers none"},
      {"PerformActionOnPatient", patient,
       [&] { ActionManagerAccess::PerformActionOnPatient(patient, ecg, nullptr); return true; },
       "No [ActionManager] on [Patient_7]: PerformActionOnPatient [Exa_12] is skipped"},
      {"AbortAction without action", patient,
       [&] { ActionManagerAccess::AbortAction(patient, nullptr); return true; },
       "No [ActionManager] on [Patient_7]: AbortAction [none] is skipped"},
      {"AddActionToCaseFile", patient,
       [&] { ActionManagerAccess::AddActionToCaseFile(patient, ecg); return true; },
       "No [ActionManager] on [Patient_7]: AddActionToCaseFile [Exa_12] is skipped"},
      {"no object", nullptr, [&] { return ActionManagerAccess::CreateAction(nullptr, ecg) == nullptr; },
       "No [ActionManager] on [none]: CreateAction [Exa_12] answers none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew inside the loop, so the errors of one case are not counted in the next.
    LogCapture log;
    EXPECT_TRUE(c.call());
    // Comparing with a one-element list fails on a missing error and on a second one, not just on
    // a wrong text.
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error});
  }
  // The patient has no manager of its own, so the first search reaches the one on "Body"; the
  // second is the parent's. Neither may have received a call.
  for (auto* bystanderManager : {patient->GetComponentInChildren<RecordingActionManager>(),
                                 ward->GetComponent<RecordingActionManager>()}) {
    EXPECT_TRUE(bystanderManager->calls.empty());
  }
}

// Sends every operation through the access functions and checks arguments, order and answers, with
// a second patient's manager present to catch a call that goes astray.
TEST_F(ActionManagerAccessTest, TheManagerOnThePatientSeesEveryCallAndItsAnswersComeBack) {
  GameObject* patient = GameObject::Create("Patient_7");
  auto* manager = patient->AddComponent<RecordingActionManager>();
  auto* other = GameObject::Create("Patient_8")->AddComponent<RecordingActionManager>();
  auto* nurse = GameObject::Create("Nurse")->AddComponent<Bystander>();
  const Ptr<ActionData> catalogue = Examination("Exa_12");
  // Carries the same ID as the catalogue action but is a separate object, so returning the
  // argument instead of the manager's answer would fail the pointer comparison.
  manager->created = Examination("Exa_12");
  manager->found = Examination("Exa_3");

  LogCapture log;
  EXPECT_EQ(ActionManagerAccess::Find(patient), manager);
  ActionManagerAccess::Register(patient, catalogue);
  EXPECT_EQ(ActionManagerAccess::CreateAction(patient, catalogue), manager->created);
  EXPECT_EQ(ActionManagerAccess::GetActionByRuntimeID(patient, "4", true), manager->found);
  // Repeats the lookup with the other flag and another id, so a fixed value in place of either
  // argument would be noticed.
  EXPECT_EQ(ActionManagerAccess::GetActionByRuntimeID(patient, "5", false), manager->found);
  ActionManagerAccess::PerformActionOnPatient(patient, manager->created, nurse);
  // A null performer has to reach the manager as null, without the call being dropped or logged.
  ActionManagerAccess::PerformActionOnPatient(patient, manager->found, nullptr);
  ActionManagerAccess::AbortAction(patient, manager->found);
  ActionManagerAccess::AddActionToCaseFile(patient, manager->created);
  EXPECT_TRUE(log.Entries().empty());

  struct Expected {
    const char* operation;
    Ptr<ActionData> action;
    std::string runtimeID;
    bool report;
    NPC* performer;
  };
  const Expected expected[] = {
      {"Register", catalogue, "", false, nullptr},
      {"CreateAction", catalogue, "", false, nullptr},
      {"GetActionByRuntimeID", nullptr, "4", true, nullptr},
      {"GetActionByRuntimeID", nullptr, "5", false, nullptr},
      {"PerformActionOnPatient", manager->created, "", false, nurse},
      {"PerformActionOnPatient", manager->found, "", false, nullptr},
      {"AbortAction", manager->found, "", false, nullptr},
      {"AddActionToCaseFile", manager->created, "", false, nullptr},
  };
  // Stops the test on a different count, since the loop below indexes the recorded calls by the
  // expected position.
  ASSERT_EQ(manager->calls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].operation);
    const RecordingActionManager::Call& call = manager->calls[i];
    EXPECT_EQ(call.operation, expected[i].operation);
    // Compares pointers, not contents: the catalogue action and the created one share "Exa_12", so
    // their IDs could not tell them apart.
    EXPECT_EQ(call.action, expected[i].action);
    EXPECT_EQ(call.runtimeID, expected[i].runtimeID);
    EXPECT_EQ(call.report, expected[i].report);
    EXPECT_EQ(call.performer, expected[i].performer);
  }
  EXPECT_TRUE(other->calls.empty());
}

TEST_F(ActionManagerAccessTest, AManagerRefusingACopyAnswersNoneWithoutAnErrorOfItsOwn) {
  // A template that already carries a run-time id is the manager's to
  // refuse: the lookup forwards the call and passes the none on.
  GameObject* patient = GameObject::Create("Patient_7");
  auto* manager = patient->AddComponent<RecordingActionManager>();
  Ptr<ActionData> registered = Examination("Exa_12");
  registered->SetRuntimeID("0");
  LogCapture log;
  // The recorder does not look at the run-time id; it answers none because its created field was
  // left unset, which plays the refusal.
  EXPECT_EQ(ActionManagerAccess::CreateAction(patient, registered), nullptr);
  ASSERT_EQ(manager->calls.size(), 1u);
  EXPECT_EQ(manager->calls[0].action, registered);
  // The manager was found, so a null answer must not be reported as a missing manager.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(ActionManagerAccessTest, ADestroyedManagerIsNoLongerFound) {
  GameObject* patient = GameObject::Create("Patient_7");
  auto* manager = patient->AddComponent<RecordingActionManager>();
  Object::Destroy(manager);
  // The lookup is made one step after Destroy, so the test covers the state once that frame has
  // run, not the moment of the Destroy call.
  Engine::Step(1.0 / 60.0);
  LogCapture log;
  ActionManagerAccess::AbortAction(patient, Examination("Exa_12"));
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"No [ActionManager] on [Patient_7]: AbortAction [Exa_12] is skipped"});
}

}  // namespace
