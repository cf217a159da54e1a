// The triage nurse: which waiting patient it admits and when it idles, the
// steps of an admission and its cancel, the bed assignment, selection, its
// saved pools and its idle job.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/NurseManagerLogic.h"
#include "care/Triage.h"
#include "care/TriageAdmitPatientJob.h"
#include "care/TriageIdleJob.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/DoctorService.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientManager.h"
#include "hospital/Reception.h"
#include "hospital/TurnToObjectAction.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Vector3;

namespace {

// The kind of a step or job, for tables.
std::string KindOf(const Ptr<NPCAction>& action) {
  if (!action) return "end";
  if (std::dynamic_pointer_cast<TriageAdmitPatientJob>(action)) return "Admit";
  if (std::dynamic_pointer_cast<IdleJob>(action)) return "Idle";
  if (std::dynamic_pointer_cast<MoveAction>(action)) return "Move";
  if (std::dynamic_pointer_cast<TurnToObjectAction>(action)) return "Turn";
  if (std::dynamic_pointer_cast<AnimationStopAction>(action)) return "Stop";
  if (auto a = std::dynamic_pointer_cast<AnimationAction>(action)) return "Anim:" + a->Trigger;
  if (auto w = std::dynamic_pointer_cast<WaitAction>(action)) return "Wait:" + std::to_string(w->Time);
  if (std::dynamic_pointer_cast<LambdaAction>(action)) return "Lambda";
  if (std::dynamic_pointer_cast<ReleaseMTAction>(action)) return "Release";
  return "other";
}

class TriageTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterTriageContent();
    idle = Manager::GetManager<IdleTargetManager>();
    // The nurse's break place: a fixture whose idle job is "WashHands".
    GameObject* sink = GameObject::Create("NurseIdle 1");
    sink->GetTransform()->SetPosition({-6.0f, 0.0f, -6.0f});
    breakPlace = sink->AddComponent<MoveTarget>();
    breakPlace->Target = sink->GetTransform();
    breakPlace->IdleTags = {kNurseIdleTargetTag};
    sink->AddComponent<Fixture>();
    ward = MakeWard("Behandlung", {"Bett1", "Bett2"});
    idle->RegisterTarget(breakPlace);
  }
  void TearDown() override {
    if (doctorsRegistered) DoctorService::Unregister(&doctors);
    PatientFixture::TearDown();
  }

  // The triage nurse from its template at position; it works from the next
  // frames on.
  static Triage* MakeTriage(const Vector3& position = {6.0f, 0.0f, 6.0f}) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kTriageTemplate, position,
                                                              platform::engine::Quaternion::Identity(), nullptr);
    go->SetName("Triage");
    return go->GetComponent<Triage>();
  }
  // A triage component that never runs by itself (DoSomething is called by
  // the test).
  static Triage* StillTriage() {
    auto* t = GameObject::Create("Triage")->AddComponent<Triage>();
    Frames(1);
    // Back to where it has chosen nothing yet.
    t->StateMaschineRunning = false;
    t->currentAction = nullptr;
    t->PatientCounter = 0;
    return t;
  }

  // A seat at x on the waiting row.
  static MoveTarget* MakeSeat(float x) {
    GameObject* go = GameObject::Create("Stuhl " + std::to_string(static_cast<int>(x)));
    go->GetTransform()->SetPosition({x, 0.0f, 8.0f});
    auto* seat = go->AddComponent<MoveTarget>();
    seat->Target = go->GetTransform();
    return seat;
  }
  // A walk-in id listed in the waiting room, sitting on a new seat at x
  // when seated.
  PatientController* Waiting(const std::string& id, float x, bool seated = true) {
    PatientController* p = MakePatient(id, {x, 0.0f, 8.0f});
    Frames(1);
    if (seated) MakeSeat(x)->SetOccupant(p->GetGameObject());
    registry->AddNewPatient(p);
    return p;
  }
  // The reception desk, with the player's doctor standing at it when told.
  void Reception(bool playerThere) {
    GameObject* desk = GameObject::Create("Reception");
    desk->GetTransform()->SetPosition({-4.0f, 0.0f, 4.0f});
    desk->AddComponent<MoveTarget>()->Target = desk->GetTransform();
    desk->AddComponent<::Reception>();
    Frames(1);
    hosptest::Sitter* doc = MakeSitter("Doktor");
    doctors.player = doc;
    DoctorService::Register(&doctors);
    doctorsRegistered = true;
    if (playerThere) desk->GetComponent<MoveTarget>()->SetOccupant(doc->GetGameObject());
  }

  template <class F>
  static bool RunUntil(F done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }
  // The bed name the patient is assigned to; "" without assignment.
  std::string BedOf(const PatientController* p) const {
    const auto entry = registry->GetAssignment(p);
    return entry ? entry->Bed : std::string();
  }

  // The steps handed out from a fresh job for a patient waiting on its
  // seat, with a cancel when the index reaches cancelAt (-2: none) and a
  // change of the patient's situation when it reaches changeAt; agent (when
  // given) is the nurse the job runs for.
  std::vector<std::string> Steps(int cancelAt, int* indexAfterCancel = nullptr, int changeAt = -2,
                                 const std::function<void(PatientController*)>& change = {},
                                 Triage* agent = nullptr) {
    registry->WaitingRoom.Clear();
    PatientController* p = Waiting("S" + std::to_string(++stepPatients), 10.0f);
    MoveTarget* seat = p->GetComponent<Move>()->OccupiedMoveTarget();
    auto job = std::make_shared<TriageAdmitPatientJob>(seat, std::make_shared<MoveOptions>(), 7, p);
    job->agent = agent;
    job->SetState(NPCActionStates::InProgress);
    std::vector<std::string> steps;
    for (int i = 0; i < 10; ++i) {
      if (job->index == cancelAt) {
        job->Cancel();
        if (indexAfterCancel) *indexAfterCancel = job->index;
      }
      if (job->index == changeAt && change) change(p);
      const Ptr<NPCAction> step = job->OnGetNext();
      steps.push_back(KindOf(step));
      if (!step) break;
    }
    return steps;
  }

  IdleTargetManager* idle = nullptr;
  MoveTarget* breakPlace = nullptr;
  int stepPatients = 0;
  Ward ward;
  hosptest::OneDoctor doctors;
  bool doctorsRegistered = false;
};

// ---- choosing the work -------------------------------------------------------

TEST_F(TriageTest, OnePatientWaitingMeansAnIdleBreakTwoMeanTheFirstSeatedIsAdmitted) {
  const struct {
    const char* name;
    std::vector<bool> seated;  // per waiting patient, in list order
    const char* expected;      // "Idle" or the admitted patient's id
  } rows[] = {
      {"nobody waits", {}, "Idle"},
      {"one seated patient waits alone", {true}, "Idle"},
      {"two seated patients", {true, true}, "W0"},
      {"the first is not seated", {false, true}, "W1"},
      {"three, only the last seated", {false, false, true}, "W2"},
      {"two, nobody seated", {false, false}, "Idle"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registry->WaitingRoom.Clear();
    std::vector<PatientController*> patients;
    for (std::size_t i = 0; i < row.seated.size(); ++i)
      patients.push_back(Waiting("W" + std::to_string(i), 10.0f + 2.0f * static_cast<float>(i), row.seated[i]));
    Triage* t = StillTriage();
    t->DoSomething();
    const auto admit = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
    if (std::string(row.expected) == "Idle") {
      EXPECT_EQ(KindOf(t->currentAction), "Idle");
      EXPECT_EQ(t->PatientCounter, 0);
      continue;
    }
    ASSERT_NE(admit, nullptr);
    PatientController* chosen = admit->patient.Get();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->PatientID().value_or(""), row.expected);
    EXPECT_EQ(admit->mt.Get(), chosen->GetComponent<Move>()->OccupiedMoveTarget());
    EXPECT_EQ(admit->timeToAdmit, 60);
    ASSERT_NE(admit->mo, nullptr);
    EXPECT_FALSE(admit->mo->lock_target);
    EXPECT_FALSE(admit->mo->occupy_target);
    EXPECT_FLOAT_EQ(admit->mo->CheckIfFreeDistance, 1.0f);
    EXPECT_EQ(t->PatientCounter, 1);
  }
}

TEST_F(TriageTest, AdmissionsAndIdleBreaksAlternateAfterIdleAfterXPatients) {
  const struct {
    const char* name;
    int idleAfter;
    int waiting;  // seated patients
    std::vector<std::string> expected;
  } rows[] = {
      {"defaults: one admission, one break", 1, 2, {"Admit", "Idle", "Admit", "Idle"}},
      {"two admissions per break", 2, 2, {"Admit", "Admit", "Idle", "Admit", "Admit", "Idle"}},
      // A break taken for want of patients does not reset the count.
      {"nobody to admit", 1, 0, {"Idle", "Idle", "Idle"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registry->WaitingRoom.Clear();
    for (int i = 0; i < row.waiting; ++i) Waiting("A" + std::to_string(i), 10.0f + 2.0f * static_cast<float>(i));
    Triage* t = StillTriage();
    t->IdleAfterXPatients = row.idleAfter;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      t->DoSomething();
      seen.push_back(KindOf(t->currentAction));
    }
    EXPECT_EQ(seen, row.expected);
  }
}

TEST_F(TriageTest, TheBreakIsTheIdleJobOfTheFixtureAtANurseIdlePlace) {
  Triage* t = StillTriage();
  t->PatientCounter = 1;
  t->DoSomething();
  const auto job = std::dynamic_pointer_cast<IdleJob>(t->currentAction);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->moveTarget.Get(), breakPlace);
  EXPECT_EQ(job->animation, "WashHands");
  EXPECT_EQ(t->PatientCounter, 0);
}

// ---- the admission's steps ---------------------------------------------------

TEST_F(TriageTest, AnAdmissionWalksTurnsTreatsWaitsStopsAndAssignsACancelDuringTreatEndsItWithoutBed) {
  const std::vector<std::string> full = {"Move", "Turn", "Anim:Treat", "Wait:7", "Stop", "Lambda", "end"};
  const struct {
    const char* name;
    int cancelAt;
    std::vector<std::string> expected;
    int indexAfterCancel;
  } rows[] = {
      {"no cancel", -2, full, -2},
      {"cancel while walking", 1, full, 1},
      {"cancel while turning", 2, full, 2},
      {"cancel during the Treat animation", 3, {"Move", "Turn", "Anim:Treat", "Stop", "end"}, -1},
      {"cancel during the wait", 4, full, 4},
      {"cancel while stopping", 5, full, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int after = -2;
    EXPECT_EQ(Steps(row.cancelAt, &after), row.expected);
    EXPECT_EQ(after, row.indexAfterCancel);
  }
}

// A patient given a bed meanwhile (by the player or a script), one that left
// its seat and one that is gone: checked before the turn, the "Treat"
// animation and the bed assignment, each ends the admission with a warning,
// a release and no error; it counts toward the break only once treated.
TEST_F(TriageTest, AnAdmissionWhosePatientNoLongerWaitsEndsWithAWarningAndCountsOnlyWhenTreated) {
  const std::vector<std::string> treated = {"Move", "Turn", "Anim:Treat", "Wait:7", "Stop", "Release", "end"};
  const struct {
    const char* name;
    int changeAt;  // the index when the patient stops waiting
    std::vector<std::string> expected;
    int counter;  // PatientCounter afterwards (1 before the admission)
  } rows[] = {
      {"while the nurse walks", 1, {"Move", "Release", "end"}, 0},
      {"while the nurse turns", 2, {"Move", "Turn", "Release", "end"}, 0},
      {"during the Treat animation", 3, treated, 1},
      {"during the wait", 4, treated, 1},
      {"while the animation stops", 5, treated, 1},
  };
  const struct {
    const char* name;
    std::function<void(PatientController*)> change;
    const char* line;  // %: the patient's id
  } kinds[] = {
      {"given a bed", [this](PatientController* p) { registry->AssignToBed(p, ward.room, "Bett2"); },
       "[Triage] Patient % no longer waits; the admission ends"},
      {"left its seat", [](PatientController* p) { p->GetComponent<Move>()->OccupiedMoveTarget()->SetOccupant(nullptr); },
       "[Triage] Patient % no longer waits; the admission ends"},
      {"gone",
       [](PatientController* p) {
         platform::engine::Object::Destroy(p->GetGameObject());
         Frames(1);
       },
       "[Triage] Patient to admit is gone; the admission ends"},
  };
  Triage* t = StillTriage();
  for (const auto& kind : kinds) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(kind.name) + ", " + row.name);
      t->PatientCounter = 1;
      std::string id;
      // Listening from the change on (making the patient logs lines of its
      // own).
      std::optional<LogCapture> log;
      const auto steps = Steps(-2, nullptr, row.changeAt, [&](PatientController* p) {
        id = p->PatientID().value_or("");
        kind.change(p);
        log.emplace();
      }, t);
      EXPECT_EQ(steps, row.expected);
      std::string line = kind.line;
      if (const auto at = line.find('%'); at != std::string::npos) line.replace(at, 1, id);
      ASSERT_TRUE(log.has_value());
      EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>{line});
      EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{});
      EXPECT_EQ(t->PatientCounter, row.counter);
      for (const auto& entry : registry->BedAssignements()) registry->RemoveAssignment(entry->Patient.Get());
    }
  }
  // A patient that waits on throughout: all steps, no warning.
  t->PatientCounter = 1;
  LogCapture log;
  EXPECT_EQ(Steps(-2, nullptr, -2, {}, t),
            (std::vector<std::string>{"Move", "Turn", "Anim:Treat", "Wait:7", "Stop", "Lambda", "end"}));
  EXPECT_FALSE(log.ContainsPart(LogLevel::Warning, "[Triage]"));
  EXPECT_EQ(t->PatientCounter, 1);
}

TEST_F(TriageTest, TheTriageIdleJobHandsOutItsIdleJobOnceAndAPauseCancelsIt) {
  auto idleJob = std::make_shared<IdleJob>(breakPlace, "WashHands", 5);
  auto job = std::make_shared<TriageIdleJob>(idleJob);
  EXPECT_EQ(job->OnGetNext(), idleJob);
  EXPECT_EQ(job->OnGetNext(), nullptr);
  EXPECT_EQ(std::make_shared<TriageIdleJob>()->OnGetNext(), nullptr);
  auto built = std::make_shared<TriageIdleJob>(breakPlace, "Sit", 9);
  ASSERT_NE(built->job, nullptr);
  EXPECT_EQ(built->job->moveTarget.Get(), breakPlace);
  EXPECT_EQ(built->job->animation, "Sit");
  EXPECT_EQ(built->job->time_min, 9);
  EXPECT_EQ(built->job->time_max, 9);
  built->SetState(NPCActionStates::InProgress);
  built->PauseCurrent();
  EXPECT_TRUE(built->IsCanceled());
}

// ---- the bed assignment --------------------------------------------------------

TEST_F(TriageTest, TheBedAssignmentTakesTheFirstFreeBedAndSkipsAPatientThatNoLongerWaits) {
  const struct {
    const char* name;
    const char* situation;
    const char* bed;      // the patient's assignment afterwards
    bool waitsAfter;      // still in the waiting list
    LogLevel level;
    const char* line;
  } rows[] = {
      {"free beds", "free", "Bett1", false, LogLevel::Information, "[Triage] Assign patient W1 to Bett1"},
      {"the first bed holds a patient's assignment", "first taken", "Bett2", false, LogLevel::Information,
       "[Triage] Assign patient W1 to Bett2"},
      {"no free bed", "none free", "", true, LogLevel::Error, "[Triage] Could not find a free bed for patient W1"},
      {"the free bed has no bed spot", "no spot", "", true, LogLevel::Error,
       "[Triage] Could not find a free bed for patient W1"},
      // The player assigned it meanwhile: no second bed.
      {"assigned by the player", "assigned", "Bett2", false, LogLevel::Warning,
       "[Triage] Patient W1 no longer waits; no bed is assigned"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    registry->WaitingRoom.Clear();
    for (const auto& entry : registry->BedAssignements()) registry->RemoveAssignment(entry->Patient.Get());
    for (std::size_t i = 0; i < ward.beds.size(); ++i) ward.beds[i]->RoomTarget = ward.spots[i];
    PatientController* p = Waiting("W1", 10.0f);
    const std::string s = row.situation;
    std::vector<PatientController*> others;
    if (s == "first taken" || s == "none free") {
      others.push_back(MakePatient("X1"));
      registry->AssignToBed(others.back(), ward.room, "Bett1");
    }
    if (s == "none free") {
      others.push_back(MakePatient("X2"));
      registry->AssignToBed(others.back(), ward.room, "Bett2");
    }
    if (s == "no spot")
      for (Bed* b : ward.beds) b->RoomTarget = nullptr;
    if (s == "assigned") registry->AssignToBed(p, ward.room, "Bett2");
    LogCapture log;
    Triage::AssignBed(p);
    EXPECT_TRUE(log.Contains(row.level, row.line));
    EXPECT_EQ(BedOf(p), row.bed);
    EXPECT_EQ(registry->WaitingRoom.Contains(p), row.waitsAfter);
    const LogLevel other = row.level == LogLevel::Information ? LogLevel::Error : LogLevel::Information;
    EXPECT_FALSE(log.ContainsPart(other, "[Triage]"));
    for (PatientController* o : others) registry->RemoveAssignment(o);
    registry->RemoveAssignment(p);
  }
  for (std::size_t i = 0; i < ward.beds.size(); ++i) ward.beds[i]->RoomTarget = ward.spots[i];
}

TEST_F(TriageTest, APatientGoneBeforeItsBedIsAssignedIsSkippedWithAWarning) {
  LogCapture log;
  Triage::AssignBed(nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Triage] Patient to admit is gone; no bed is assigned"));
  EXPECT_TRUE(registry->BedAssignements().empty());
}

// ---- end to end ----------------------------------------------------------------

// The admission as the nurse runs it: it walks up to the first seated
// patient, treats it for TimeToAdmit game seconds and then assigns the bed
// (none while the player's doctor stands at the reception desk), then takes
// a break.
TEST_F(TriageTest, TheTriageNurseWalksToTheWaitingPatientTreatsItAndAssignsAFreeBed) {
  const struct {
    const char* name;
    bool playerAtReception;
    const char* bed;
  } rows[] = {{"the player is elsewhere", false, "Bett1"}, {"the player stands at the reception desk", true, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reception(row.playerAtReception);
    RunScenario();
    PatientController* first = Waiting("W1", 10.0f);
    PatientController* second = Waiting("W2", 12.0f);
    Triage* t = MakeTriage();
    t->TimeToAdmit = 20;
    LogCapture log;
    std::shared_ptr<TriageAdmitPatientJob> job;
    ASSERT_TRUE(RunUntil([&] {
      job = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
      return job != nullptr && KindOf(job->SubAction).rfind("Wait", 0) == 0;
    }));
    EXPECT_EQ(job->patient.Get(), first);
    // Walked up to the patient: within a metre of the seat.
    const Vector3 at = t->GetTransform()->Position();
    const Vector3 seat = first->GetTransform()->Position();
    EXPECT_LT((Vector3{at.x - seat.x, 0.0f, at.z - seat.z}).Magnitude(), 1.2f);
    // Treated for TimeToAdmit game seconds before the bed.
    const Ptr<NPCAction> treat = job->SubAction;
    int seconds = 0;
    while (job->SubAction == treat && seconds < 100) {
      EXPECT_EQ(BedOf(first), "");
      GameSeconds(1);
      ++seconds;
    }
    EXPECT_NEAR(seconds, 20, 1);
    ASSERT_TRUE(RunUntil([&] { return t->currentAction != nullptr && t->currentAction != job; }, 600));
    EXPECT_EQ(job->index, 6);
    EXPECT_EQ(BedOf(first), row.bed);
    EXPECT_EQ(registry->WaitingRoom.Contains(first), row.playerAtReception);
    EXPECT_TRUE(registry->WaitingRoom.Contains(second));
    EXPECT_EQ(log.Contains(LogLevel::Information, "[Triage] Assign patient W1 to Bett1"), !row.playerAtReception);
    // Then the break.
    EXPECT_EQ(KindOf(t->currentAction), "Idle");
    EXPECT_EQ(t->PatientCounter, 0);
    platform::engine::Object::Destroy(t->GetGameObject());
    registry->RemoveAssignment(first);
    registry->WaitingRoom.Clear();
    DoctorService::Unregister(&doctors);
    doctorsRegistered = false;
    if (Reception::instance.Get() != nullptr) platform::engine::Object::Destroy(Reception::instance->GetGameObject());
    Frames(1);
  }
}

// The player gives the patient a bed while the nurse walks up to it (the
// patient stands up and leaves its seat): the admission ends with the
// warning and no error, the nurse assigns no second bed, and, as the
// admission never reached the treatment, the next choice is no break.
TEST_F(TriageTest, APatientGivenABedWhileTheNurseWalksUpEndsTheAdmissionWithoutError) {
  RunScenario();
  PatientController* first = Waiting("W1", 10.0f);
  PatientController* second = Waiting("W2", 12.0f);
  Waiting("W3", 14.0f);
  Triage* t = MakeTriage();
  std::shared_ptr<TriageAdmitPatientJob> job;
  ASSERT_TRUE(RunUntil([&] {
    job = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
    return job != nullptr && KindOf(job->SubAction) == "Move";
  }));
  ASSERT_EQ(job->patient.Get(), first);
  LogCapture log;
  registry->AssignToBed(first, ward.room, "Bett2");
  first->GetComponent<Move>()->Disconnect(true);
  ASSERT_TRUE(RunUntil([&] { return t->currentAction != nullptr && t->currentAction != job; }, 1200));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Triage] Patient W1 no longer waits; the admission ends"));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
  EXPECT_EQ(BedOf(first), "Bett2");
  EXPECT_EQ(BedOf(second), "");
  // Not counted: the next choice admits the next seated patient.
  const auto next = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->patient.Get(), second);
  EXPECT_EQ(t->PatientCounter, 1);
}

// The template dresses the triage nurse as a ward nurse: it starts without
// the error about missing models and wears one of the nurse models.
TEST_F(TriageTest, ATriageNurseFromItsTemplateWearsANurseModel) {
  LogCapture log;
  Triage* t = MakeTriage();
  ASSERT_TRUE(RunUntil([&] { return t->Model.Get() != nullptr; }, 60));
  EXPECT_EQ(t->Models, (std::vector<std::string>(std::begin(kNurseModels), std::end(kNurseModels))));
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "has no Models to choose a model from"));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
  const std::string key = t->ModelKey();
  EXPECT_TRUE(key == kNurseModels[0] || key == kNurseModels[1]) << key;
}

// Selecting the nurse cancels the admission: during the "Treat" animation it
// ends without a bed, during the wait the bed is assigned at once; the nurse
// then waits until deselected, and deselecting drops only that wait.
TEST_F(TriageTest, SelectingTheNurseDuringTreatEndsTheAdmissionWithoutBedDuringTheWaitAssignsAtOnce) {
  const struct {
    const char* name;
    const char* selectAt;  // the kind of the running step
    const char* bed;
    int lastIndex;
  } rows[] = {{"during the Treat animation", "Anim:Treat", "", TriageAdmitPatientJob::kEnded},
              {"during the wait", "Wait", "Bett1", 6}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunScenario();
    PatientController* first = Waiting("W1", 10.0f);
    Waiting("W2", 12.0f);
    Triage* t = MakeTriage();
    t->TimeToAdmit = 100;
    std::shared_ptr<TriageAdmitPatientJob> job;
    ASSERT_TRUE(RunUntil([&] {
      job = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
      return job != nullptr && KindOf(job->SubAction).rfind(row.selectAt, 0) == 0;
    }));
    t->OnSelected();
    const Ptr<NPCAction> wait = t->ReplacementAction;
    EXPECT_EQ(KindOf(wait), "Wait:2147483647");
    // The admission winds down on the game clock: far less than its 100 s.
    GameSeconds(3);
    ASSERT_TRUE(RunUntil([&] { return t->currentAction != job; }, 600));
    EXPECT_EQ(job->index, row.lastIndex);
    EXPECT_EQ(BedOf(first), row.bed);
    EXPECT_EQ(t->currentAction, wait);
    // A cancelled admission still counts toward the break.
    EXPECT_EQ(t->PatientCounter, 1);
    t->OnDeselected();
    Frames(1);
    EXPECT_EQ(KindOf(t->currentAction), "Idle");
    platform::engine::Object::Destroy(t->GetGameObject());
    registry->RemoveAssignment(first);
    registry->WaitingRoom.Clear();
    Frames(1);
  }
}

TEST_F(TriageTest, DeselectingWhileACancelledAdmissionWindsDownKeepsTheAdmissionAndDropsTheWait) {
  RunScenario();
  PatientController* first = Waiting("W1", 10.0f);
  Waiting("W2", 12.0f);
  Triage* t = MakeTriage();
  t->TimeToAdmit = 100;
  std::shared_ptr<TriageAdmitPatientJob> job;
  ASSERT_TRUE(RunUntil([&] {
    job = std::dynamic_pointer_cast<TriageAdmitPatientJob>(t->currentAction);
    return job != nullptr && KindOf(job->SubAction).rfind("Wait", 0) == 0;
  }));
  t->OnSelected();
  t->OnDeselected();
  EXPECT_EQ(t->currentAction, job);
  EXPECT_EQ(t->ReplacementAction, nullptr);
  GameSeconds(3);
  ASSERT_TRUE(RunUntil([&] { return t->currentAction != job; }, 600));
  EXPECT_EQ(BedOf(first), "Bett1");
}

// ---- saving ------------------------------------------------------------------

TEST_F(TriageTest, ASavedAndReloadedTriageNurseKeepsItsLinkedPoolsInTheirOrder) {
  auto* b = GameObject::Create("PoolB")->AddComponent<NurseManagerLogic>();
  auto* a = GameObject::Create("PoolA")->AddComponent<NurseManagerLogic>();
  auto* c = GameObject::Create("PoolC")->AddComponent<NurseManagerLogic>();
  Frames(1);
  Triage* t = StillTriage();
  t->NurseManagers = {b, a, c};
  const Ptr<SaveGameData> record = t->Save();
  ASSERT_NE(record->BaseData, nullptr);
  EXPECT_EQ(record->RequiredObjects, (std::vector<std::string>{b->ID, a->ID, c->ID}));
  const Ptr<XmlData> pools = record->XmlData->GetXmlData("NurseManagers");
  ASSERT_NE(pools, nullptr);
  EXPECT_EQ(hosptest::Keys(pools), (std::vector<std::string>{"NM0", "NM1", "NM2"}));
  EXPECT_EQ(pools->GetStr("NM1").value_or(""), a->ID);
  // An element that names no pool (a bed's id here) links none.
  pools->AddToArray("NM", std::make_shared<XmlData>(Str(ward.beds[0]->ID)));
  pools->AddToArray("NM", std::make_shared<XmlData>(Str("no such id")));

  Triage* loaded = StillTriage();
  loaded->Load(std::make_shared<LoadGameData>(record.get()));
  std::vector<NurseManagerLogic*> order;
  for (const auto& h : loaded->NurseManagers) order.push_back(h.Get());
  EXPECT_EQ(order, (std::vector<NurseManagerLogic*>{b, a, c}));
}

TEST_F(TriageTest, ASavedAndLoadedAdmissionKeepsItsMembersAndGetsItsBedAssignmentBack) {
  PatientController* p = Waiting("W1", 10.0f);
  MoveTarget* seat = p->GetComponent<Move>()->OccupiedMoveTarget();
  ASSERT_NE(seat, nullptr);
  auto options = std::make_shared<MoveOptions>();
  options->lock_target = false;
  options->occupy_target = false;
  auto job = std::make_shared<TriageAdmitPatientJob>(seat, options, 42, p);
  job->SetState(NPCActionStates::InProgress);
  // Saved while its bed assignment is the step at hand.
  for (int i = 0; i < 6; ++i) job->SubAction = job->OnGetNext();
  ASSERT_EQ(KindOf(job->SubAction), "Lambda");
  UniqueIDManager* ids = UniqueIDManager::Instance();
  const std::string reference = ids->SaveReference(std::static_pointer_cast<platform::Reflectable>(job));
  for (auto& entry : ids->objects_to_save) entry.Reference.reset();
  const auto loaded = std::dynamic_pointer_cast<TriageAdmitPatientJob>(ids->LoadReference(Str(reference)));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded, job);
  EXPECT_EQ(loaded->mt.Get(), seat);
  EXPECT_EQ(loaded->patient.Get(), p);
  EXPECT_EQ(loaded->timeToAdmit, 42);
  EXPECT_EQ(loaded->index, 6);
  ASSERT_NE(loaded->mo, nullptr);
  EXPECT_FALSE(loaded->mo->lock_target);
  EXPECT_FALSE(loaded->mo->occupy_target);
  const auto step = std::dynamic_pointer_cast<LambdaAction>(loaded->SubAction);
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(static_cast<bool>(step->action));
  step->action();
  EXPECT_EQ(BedOf(p), "Bett1");
}

}  // namespace
