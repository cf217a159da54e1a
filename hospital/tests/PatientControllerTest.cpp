/*
 * Checks what a patient answers from its case records, how it and its bed stay linked, and what
 * its template builds. The record accessors walk from the case through the case data and the
 * patient record to the stay record, and they must cope with a gap at any of these links. The bed
 * tests change or destroy one end and then look at both. The template tests make patients from the
 * registered template and watch the hooks that add components to them. The shared fixture supplies
 * the registry, the beds and the ready-made patients.
 */
#include "hospital/PatientController.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "casedata/records/ActionData.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "characters/Move.h"
#include "characters/PathfindingController.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/Object.h"
#include "platform/nav/NavMeshAgent.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Object;

namespace {

// Adds a maker for actions that differ in their concurrent flag alone, which is the property
// IsInTreatment decides by.
class PatientControllerTest : public hosptest::PatientFixture {
protected:
  static Ptr<ActionData> Action(bool concurrent) {
    auto action = std::make_shared<ActionData>();
    action->SetConcurrent(concurrent);
    return action;
  }
};

TEST_F(PatientControllerTest, TheCaseAccessorsReadThroughTheCase) {
  PatientController* patient = MakePatient("P-1", {}, "Anna", "Alt");
  EXPECT_EQ(patient->GetFullName(), "Anna Alt");
  EXPECT_EQ(patient->NPCName(), "Anna Alt");
  EXPECT_EQ(patient->PatientID(), std::optional<std::string>("P-1"));
  EXPECT_TRUE(patient->PatientActive());
  // The pointers are compared, not the contents, so an accessor that returned a copy of the record
  // would fail.
  EXPECT_EQ(patient->Patient_Data(), patient->Case()->CaseData()->Patient());
  EXPECT_EQ(patient->GetERHistroy(), patient->Patient_Data()->History());

  // The main machine is the first marked as such.
  auto side = std::make_shared<StateMachineData>();
  auto main = std::make_shared<StateMachineData>();
  main->SetIsMainData(true);
  auto later = std::make_shared<StateMachineData>();
  later->SetIsMainData(true);
  // The order matters here: the unmarked machine in front must be skipped, and of the two marked
  // ones the earlier wins. With the unmarked one alone the answer is null rather than the first
  // entry.
  patient->Case()->SetStateMachineData({side, main, later});
  EXPECT_EQ(patient->StateMachineData(), main);
  patient->Case()->SetStateMachineData({side});
  EXPECT_EQ(patient->StateMachineData(), nullptr);

  LogCapture log;
  // The name is derived from the case, so the setter changes nothing and logs an error instead.
  patient->SetNPCName("Someone");
  EXPECT_TRUE(log.Contains(LogLevel::Error, PatientController::kNameNotSettable));
  EXPECT_EQ(patient->NPCName(), "Anna Alt");
}

// The patient and stay-record accessors answer as the plain walk through
// copies of every link does, wherever the chain is cut, and follow links
// replaced after an earlier call; what they hand back owns its record.
TEST_F(PatientControllerTest, TheRecordAccessorsAnswerAsThePlainWalkWhereverTheChainIsCut) {
  PatientController* patient = MakePatient("P-1");
  const Ptr<::Case> cas = patient->Case();
  ASSERT_NE(cas, nullptr);
  // The plain walk copies a shared pointer at each step and stops at the first gap. It serves as
  // the reference for the accessors.
  const auto plainPatient = [&]() -> Ptr<PatientData> {
    Ptr<::CaseData> data = patient->CaseData();
    return data ? data->Patient() : nullptr;
  };
  const auto plainHistory = [&]() -> Ptr<ERHistory> {
    Ptr<PatientData> p = plainPatient();
    return p ? p->History() : nullptr;
  };
  enum class Cut { None, CaseData, Patient, History, NewLinks };
  // Each round hangs a new chain on the same case, with the cut deciding which link is null. The
  // uncut chain comes again at the end to show that the accessors recover after the gaps.
  for (const Cut cut : {Cut::None, Cut::CaseData, Cut::Patient, Cut::History, Cut::NewLinks, Cut::None}) {
    SCOPED_TRACE(static_cast<int>(cut));
    auto data = std::make_shared<::CaseData>();
    auto record = std::make_shared<PatientData>();
    auto history = std::make_shared<ERHistory>();
    record->SetHistory(cut == Cut::History ? nullptr : history);
    data->SetPatient(cut == Cut::Patient ? nullptr : record);
    cas->SetCaseData(cut == Cut::CaseData ? nullptr : data);
    if (cut == Cut::NewLinks) {
      // Replaced after a first look: the accessors read the new links.
      ASSERT_EQ(patient->GetERHistroy(), history);
      // The history is swapped first and then the whole patient record. An accessor that
      // remembered an earlier link would still return the old history here.
      auto other = std::make_shared<ERHistory>();
      record->SetHistory(other);
      EXPECT_EQ(patient->GetERHistroy(), other);
      auto otherRecord = std::make_shared<PatientData>();
      data->SetPatient(otherRecord);
      EXPECT_EQ(patient->Patient_Data(), otherRecord);
      // The new record may or may not come with a history of its own, so the check compares with
      // whatever it holds.
      EXPECT_EQ(patient->GetERHistroy(), otherRecord->History());
    }
    EXPECT_EQ(patient->Patient_Data(), plainPatient());
    EXPECT_EQ(patient->GetERHistroy(), plainHistory());

    // The pointers handed back keep their records after the case lets go.
    const Ptr<PatientData> kept = patient->Patient_Data();
    const Ptr<ERHistory> keptHistory = patient->GetERHistroy();
    const Ptr<PatientData> expected = plainPatient();
    const Ptr<ERHistory> expectedHistory = plainHistory();
    // From here on the case and the local variables let go of the records, so what is left is
    // owned by the pointers fetched above.
    cas->SetCaseData(nullptr);
    data.reset();
    record.reset();
    history.reset();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(keptHistory, expectedHistory);
    // The accessor's copy and the plain walk's (and the kept patient record's).
    EXPECT_EQ(kept.use_count(), kept ? 2 : 0);
    EXPECT_EQ(keptHistory.use_count(), keptHistory ? (kept && kept->History() == keptHistory ? 3 : 2) : 0);
    EXPECT_EQ(patient->Patient_Data(), nullptr);
    EXPECT_EQ(patient->GetERHistroy(), nullptr);
  }
}

TEST_F(PatientControllerTest, APatientWithoutCaseAnswersNoneAndIsNeitherAliveNorInTreatment) {
  // The patient comes straight from the template and SetCase is never called, so every accessor
  // meets the gap at the very first link.
  auto* patient = Make(PatientController::kTemplate)->GetComponent<PatientController>();
  EXPECT_EQ(patient->CaseData(), nullptr);
  EXPECT_EQ(patient->Patient_Data(), nullptr);
  EXPECT_EQ(patient->GetERHistroy(), nullptr);
  EXPECT_EQ(patient->StateMachineData(), nullptr);
  EXPECT_FALSE(patient->PatientID().has_value());
  EXPECT_FALSE(patient->Alive());
  EXPECT_FALSE(patient->IsInTreatment());
  EXPECT_FALSE(patient->PatientActive());
  // A patient is listed as active when its case is bound, so a bare one must not appear.
  EXPECT_TRUE(registry->ActivePatients.Items().empty());
}

// A resuscitated patient does not count as alive here, so callers must not read false as dead.
TEST_F(PatientControllerTest, OnlyAnAlivePatientIsAlive) {
  PatientController* patient = MakePatient("P-1");
  const struct {
    PatientData::AliveState state;
    bool alive;
  } cases[] = {{PatientData::AliveState::Alive, true},
               {PatientData::AliveState::Resuscitated, false},
               {PatientData::AliveState::Dead, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    patient->Patient_Data()->SetAlive(c.state);
    EXPECT_EQ(patient->Alive(), c.alive);
  }
}

// One action that is not concurrent is enough, in either list and at any position: the third case
// has it behind a concurrent one. Null entries are skipped without being counted or dereferenced.
TEST_F(PatientControllerTest, OnlyAnOutstandingOrOngoingActionThatIsNotConcurrentMeansTreatment) {
  PatientController* patient = MakePatient("P-1");
  const struct {
    const char* what;
    std::vector<Ptr<ActionData>> outstanding;
    std::vector<Ptr<ActionData>> ongoing;
    bool inTreatment;
  } cases[] = {
      {"nothing running", {}, {}, false},
      {"concurrent ones only", {Action(true)}, {Action(true)}, false},
      {"an outstanding one", {Action(true), Action(false)}, {}, true},
      {"an ongoing one", {}, {Action(false)}, true},
      {"an empty entry", {nullptr}, {nullptr}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are replaced in every case, so nothing is left over from the one before.
    patient->GetERHistroy()->OutstandingActions = c.outstanding;
    patient->GetERHistroy()->OngoingActions = c.ongoing;
    EXPECT_EQ(patient->IsInTreatment(), c.inTreatment);
  }
}

// A bed has at most one patient and a patient at most one bed, and the two pointers agree. SetBed
// therefore has to release the patient's old bed as well as the bed's old patient before it makes
// the new link, and the steps below check both ends each time.
TEST_F(PatientControllerTest, TheBedLinkIsSetAndBrokenFromEitherEnd) {
  Bed* first = MakeBed("Bed 1", nullptr, {2.0f, 0.0f, 0.0f});
  Bed* second = MakeBed("Bed 2", nullptr, {4.0f, 0.0f, 0.0f});
  PatientController* anna = MakePatient("P-1");
  PatientController* bernd = MakePatient("P-2");
  Frames(1);
  EXPECT_EQ(anna->Bed(), nullptr);

  anna->SetBed(first);
  EXPECT_EQ(anna->Bed(), first);
  EXPECT_EQ(first->Patient(), anna);

  // A second bed takes the patient from the first.
  anna->SetBed(second);
  EXPECT_EQ(anna->Bed(), second);
  EXPECT_EQ(first->Patient(), nullptr);
  EXPECT_EQ(second->Patient(), anna);

  // A second patient takes the bed from the first patient.
  bernd->SetBed(second);
  EXPECT_EQ(second->Patient(), bernd);
  EXPECT_EQ(anna->Bed(), nullptr);

  bernd->SetBed(nullptr);
  EXPECT_EQ(bernd->Bed(), nullptr);
  EXPECT_EQ(second->Patient(), nullptr);
  // Clearing an unlinked patient changes nothing.
  bernd->SetBed(nullptr);
  EXPECT_EQ(bernd->Bed(), nullptr);
}

// The end that survives must be left with null, since it would otherwise keep a pointer to a
// destroyed object.
TEST_F(PatientControllerTest, DestroyingEitherEndBreaksTheLink) {
  const struct {
    const char* what;
    bool destroyBed;
  } cases[] = {{"the bed", true}, {"the patient", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bed* bed = MakeBed(std::string("Bed of ") + c.what);
    PatientController* patient = MakePatient(std::string("P-") + c.what);
    Frames(1);
    patient->SetBed(bed);
    ASSERT_EQ(bed->Patient(), patient);
    // The whole game object is destroyed, not just the component. The frame that follows lets the
    // destruction take effect before the other end is read.
    Object::Destroy(c.destroyBed ? static_cast<Object*>(bed->GetGameObject()) : patient->GetGameObject());
    Frames(1);
    if (c.destroyBed) EXPECT_EQ(patient->Bed(), nullptr);
    else EXPECT_EQ(bed->Patient(), nullptr);
  }
}

TEST_F(PatientControllerTest, TheTemplateMakesAWalkingPatientThatCanLieDown) {
  GameObject* go = Make(PatientController::kTemplate);
  // Objects made from a template carry its name with "(Clone)" added, so code that searches by
  // name has to expect the suffix.
  EXPECT_EQ(go->Name(), "Patient_Prefab(Clone)");
  EXPECT_NE(go->GetComponent<PatientController>(), nullptr);
  EXPECT_NE(go->GetComponent<Move>(), nullptr);
  EXPECT_NE(go->GetComponent<PathfindingController>(), nullptr);
  EXPECT_NE(go->GetComponent<platform::nav::NavMeshAgent>(), nullptr);
  EXPECT_NE(go->GetComponent<platform::engine::BoxCollider>(), nullptr);
  auto* animator = go->GetComponent<platform::engine::Animator>();
  ASSERT_NE(animator, nullptr);
  const auto& controller = animator->runtimeAnimatorController();
  ASSERT_NE(controller, nullptr);
  for (const char* state : {"Locomotion", "stand_to_lying_down2", "laying_idle_1", "stand_to_sit", "unconscious"}) {
    SCOPED_TRACE(state);
    // The lookup gives an index, where 0 is a valid first state and a negative value means that
    // the name is missing on layer 0.
    EXPECT_GE(controller->FindState(0, state), 0);
  }
  // The seat's sit animations are triggers of the patient too.
  for (const char* parameter :
       {"LayDown", "ActionFinished", "Unconcious", "IdleLayingBlend", "SittingIdle", "Talking1", "Talking2"}) {
    SCOPED_TRACE(parameter);
    // Parameters are found by their exact spelling, so a name changed in the controller must
    // change here and wherever it is triggered.
    EXPECT_GE(controller->FindParameter(parameter), 0);
  }
}

// Hooks are kept by name and run in the order in which the names were first added. A hook that
// fails is logged and does not keep the patient from being made.
TEST_F(PatientControllerTest, HooksAddTheirComponentsToEveryNewPatientInOrder) {
  std::vector<std::string> ran;
  PatientTemplateHooks::Add("mood", [&ran](GameObject& root) {
    ran.push_back("mood");
    root.AddComponent<platform::engine::BoxCollider>();
  });
  PatientTemplateHooks::Add("talk", [&ran](GameObject&) { ran.push_back("talk"); });
  PatientTemplateHooks::Add("broken", [](GameObject&) -> void { throw std::runtime_error("no asset"); });
  // Registering a name again replaces that hook in its place.
  PatientTemplateHooks::Add("mood", [&ran](GameObject& root) {
    ran.push_back("mood again");
    root.AddComponent<platform::engine::BoxCollider>();
  });
  EXPECT_EQ(PatientTemplateHooks::Count(), 3u);

  LogCapture log;
  // A hook without a function is refused with an error at once, so it cannot fail later while a
  // patient is being made.
  PatientTemplateHooks::Add("empty", nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The patient template hook [empty] has no function; it is not registered"));
  GameObject* first = Make(PatientController::kTemplate);
  EXPECT_EQ(ran, (std::vector<std::string>{"mood again", "talk"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The patient template hook [broken] failed: no asset"));
  // The template's own collider and the hook's.
  EXPECT_EQ(first->GetComponents<platform::engine::BoxCollider>().size(), 2u);
  EXPECT_NE(first->GetComponent<PatientController>(), nullptr);

  // The result tells whether the name was registered, so the second removal gives false and is
  // otherwise harmless.
  EXPECT_TRUE(PatientTemplateHooks::Remove("talk"));
  EXPECT_FALSE(PatientTemplateHooks::Remove("talk"));
  ran.clear();
  Make(PatientController::kTemplate);
  // The failing hook is still registered and runs again, but it adds nothing to the list, so "mood
  // again" stands alone.
  EXPECT_EQ(ran, (std::vector<std::string>{"mood again"}));
}

}  // namespace
