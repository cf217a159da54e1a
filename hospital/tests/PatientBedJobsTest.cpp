#include "hospital/PatientBedJobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "characters/StockActions.h"
#include "game/core/GameEvents.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/BoxCollider.h"
#include "platform/nav/NavMeshAgent.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using S = NPCActionStates;
namespace Events = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// A treatment room "Behandlung 1" with the spot "A" a few metres from a
// walk-in patient.
class PatientBedJobsTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    room = MakeRoom("Behandlung 1");
    room->GetTransform()->SetPosition({4.0f, 0.0f, 4.0f});
    spot = MakeSpot(room, "A");
    patient = MakePatient("P-1", {0.0f, 0.0f, 0.0f});
    patient->StateMaschineRunning = true;
    EventManager::AddListener<Events::PatientEnteredBed>(
        BWKDelegate([this](BWKEventArgs& e) { entered.push_back(static_cast<Events::PatientEnteredBed&>(e).Patient.Get()); },
                    "entered"));
    Frames(1);
  }

  // Runs frames until done holds, at most seconds; answers whether it held.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 20.0) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }
  // How often the patient's animator was given the trigger.
  int Triggered(const std::string& trigger) const {
    int n = 0;
    for (const auto& call : patient->GetComponent<Animator>()->Calls())
      if (call.kind == Animator::Call::Kind::SetTrigger && call.name == trigger) ++n;
    return n;
  }
  bool Lying() const {
    auto* animator = patient->GetComponent<Animator>();
    return animator->GetCurrentAnimatorStateInfo(0).IsName(GetIntoBed::kLyingState);
  }
  // Gives the patient the job, replacing what it does.
  template <class T>
  std::shared_ptr<T> Give(std::shared_ptr<T> job) {
    patient->SetJobAndCancelCurrent(job);
    return job;
  }
  // The patient walks to the bed and lies down in it.
  std::shared_ptr<GoToBedJob> LieDown(Bed* bed) {
    auto job = Give(std::make_shared<GoToBedJob>(bed));
    EXPECT_TRUE(RunUntil([&] { return job->iState == GoToBedJob::kLying && Lying() && !entered.empty(); }));
    return job;
  }

  TreatmentRoom* room = nullptr;
  BedParking* spot = nullptr;
  PatientController* patient = nullptr;
  std::vector<PatientController*> entered;
};

TEST_F(PatientBedJobsTest, APatientWaitsForTheBedThePorterBringsAndThenLiesDownInIt) {
  Bed* bed = MakeBed("A", nullptr, {-6.0f, 0.0f, 8.0f});
  Frames(1);
  spot->SetBedIsOnTheWay(bed);
  auto job = Give(std::make_shared<AssignPatientToRoom>(room, spot));
  EXPECT_EQ(job->bedname, "A");
  const auto start = patient->GetTransform()->Position();
  Seconds(2.0);
  EXPECT_EQ(job->State(), S::InProgress);
  EXPECT_EQ(std::dynamic_pointer_cast<GoToBedJob>(job->SubAction), nullptr);
  EXPECT_LT(chartest::Across(patient->GetTransform()->Position(), start), 0.05f);

  // The porter's chain ends: the bed arrives on the spot and is home.
  bed->GetTransform()->SetPosition(spot->GetTransform()->Position());
  bed->RoomTarget = spot;
  spot->ReachedTarget(bed);
  bed->GetTransform()->SetParent(room->GetTransform());
  ASSERT_EQ(spot->State(), BedParkingState::Ready);
  ASSERT_TRUE(RunUntil([&] { return patient->Bed() == bed && !entered.empty(); }));
  EXPECT_TRUE(Lying());
  auto lying = std::dynamic_pointer_cast<GoToBedJob>(job->SubAction);
  ASSERT_NE(lying, nullptr);
  EXPECT_EQ(lying->dst_bed.Get(), bed);
  EXPECT_EQ(bed->MoveTargetPatient->Occupant(), patient->GetGameObject());
  EXPECT_EQ(patient->GetTransform()->Parent(), bed->MoveTargetPatient->GetTransform());
  EXPECT_FALSE(patient->GetComponent<platform::engine::BoxCollider>()->Enabled());
  EXPECT_FALSE(patient->GetComponent<platform::nav::NavMeshAgent>()->Enabled());
  EXPECT_FALSE(patient->GetComponent<PathfindingController>()->Enabled());
  EXPECT_EQ(Triggered(GetIntoBed::kLayDownTrigger), 1);
}

TEST_F(PatientBedJobsTest, CancellingAPatientStillWalkingReleasesThePlaceWithoutGettingUp) {
  Bed* bed = BringBed(spot);
  auto job = Give(std::make_shared<GoToBedJob>(bed));
  ASSERT_TRUE(RunUntil([&] { return job->iState == GoToBedJob::kArrived; }, 1.0));
  Seconds(0.3);
  ASSERT_EQ(bed->MoveTargetPatient->LockedBy(), patient->GetComponent<Move>());

  patient->SetJobAndCancelCurrent(std::make_shared<WaitAction>(100));
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 2.0));
  EXPECT_EQ(job->iState, GoToBedJob::kDone);
  EXPECT_TRUE(bed->MoveTargetPatient->Free());
  EXPECT_EQ(bed->MoveTargetPatient->LockedBy(), nullptr);
  EXPECT_EQ(Triggered(GetOutOfBed::kGetUpTrigger), 0);
  EXPECT_EQ(Triggered(GetIntoBed::kLayDownTrigger), 0);
  EXPECT_EQ(patient->Bed(), nullptr);
  EXPECT_TRUE(entered.empty());
}

TEST_F(PatientBedJobsTest, CancellingALyingPatientGetsItUpThenReleasesThePlaceThenEndsTheJob) {
  Bed* bed = BringBed(spot);
  auto job = LieDown(bed);
  MoveTarget* place = bed->MoveTargetPatient.Get();
  ASSERT_EQ(place->Occupant(), patient->GetGameObject());
  EXPECT_TRUE(patient->AllowReceptionDragDrop);

  patient->SetJobAndCancelCurrent(std::make_shared<WaitAction>(100));
  Frames(2);
  // Getting up comes first: the link is gone while the place is still held.
  EXPECT_EQ(job->iState, GoToBedJob::kDone);
  EXPECT_EQ(Triggered(GetOutOfBed::kGetUpTrigger), 1);
  EXPECT_EQ(patient->Bed(), nullptr);
  EXPECT_EQ(bed->Patient(), nullptr);
  EXPECT_EQ(place->Occupant(), patient->GetGameObject());
  EXPECT_FALSE(job->Finished());
  EXPECT_TRUE(patient->GetComponent<platform::engine::BoxCollider>()->Enabled());
  EXPECT_TRUE(patient->GetComponent<PathfindingController>()->Enabled());

  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 5.0));
  EXPECT_TRUE(place->Free());
  // The next job follows.
  EXPECT_TRUE(RunUntil([&] { return std::dynamic_pointer_cast<WaitAction>(patient->CurrentAction()) != nullptr; }, 1.0));
}

TEST_F(PatientBedJobsTest, ReachingTheLyingStateRaisesPatientEnteredBedOnce) {
  Bed* bed = BringBed(spot);
  LieDown(bed);
  Seconds(3.0);
  EXPECT_EQ(entered, (std::vector<PatientController*>{patient}));
}

TEST_F(PatientBedJobsTest, AnAssignmentToASpotNoOneCarriesEndsWithAnErrorNamingRoomAndName) {
  BringBed(spot);
  LogCapture log;
  auto job = Give(std::make_shared<AssignPatientToRoom>(room, std::string("Z")));
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 1.0));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "room [Behandlung 1] has no bed spot named [Z]"));
  EXPECT_EQ(job->State(), S::Completed);
  EXPECT_EQ(patient->Bed(), nullptr);
}

TEST_F(PatientBedJobsTest, AReadySpotWhoseBedIsTakenIsReportedAndThePatientStillGoes) {
  Bed* bed = BringBed(spot);
  PatientController* other = MakePatient("P-2", {-10.0f, 0.0f, -10.0f});
  other->SetBed(bed);
  LogCapture log;
  auto job = Give(std::make_shared<AssignPatientToRoom>(room, spot));
  ASSERT_TRUE(RunUntil([&] { return job->SubAction != nullptr; }, 1.0));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "BedSpot [" + spot->ID +
                                                "] says it is ready, but the assigned bed is occupied by a patient: [" +
                                                other->ID + "]"));
  auto go = std::dynamic_pointer_cast<GoToBedJob>(job->SubAction);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->dst_bed.Get(), bed);
}

TEST_F(PatientBedJobsTest, CancelledJobsEndAndTheirTextsNameRoomAndBed) {
  Bed* bed = BringBed(spot);
  Bed* loose = MakeBed("Trage");
  Frames(1);
  const struct {
    const char* what;
    Ptr<NPCAction> job;
    std::string text;
    const char* error;
  } cases[] = {
      {"a bed job cancelled before its first step", std::make_shared<GoToBedJob>(bed),
       "GoToBedJob Room: Behandlung 1 Bed: A", GoToBedJob::kNeverHappens},
      {"a bed without home spot", std::make_shared<GoToBedJob>(loose), "GoToBedJob Room: - Bed: Trage",
       GoToBedJob::kNeverHappens},
      {"an assignment cancelled", std::make_shared<AssignPatientToRoom>(room, spot),
       "AssignPatientToRoomRoom: Behandlung 1 Bed: A", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.job->ToString(), c.text);
    LogCapture log;
    c.job->agent = patient;
    c.job->Start();
    c.job->Cancel();
    c.job->Update();
    EXPECT_EQ(c.job->State(), S::Completed);
    if (c.error != nullptr) EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    else EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
}

// A character that is no patient.
class NoPatient : public NPC {
public:
  void DoSomething() override {}
};

// A lying patient's job asks for its agent as a patient every frame and
// keeps the cast: whatever the agent becomes (another patient, a character
// that is no patient, none, a patient made after the last one died), the
// mark goes to the agent the plain cast names, and to no one else.
TEST_F(PatientBedJobsTest, ALyingJobMarksTheAgentThePlainCastNamesWhateverTheAgentBecomes) {
  Bed* bed = BringBed(spot);
  auto job = std::make_shared<GoToBedJob>(bed);
  job->iState = GoToBedJob::kLying;
  PatientController* other = MakePatient("P-2", {2.0f, 0.0f, 0.0f});
  NPC* walker = platform::engine::GameObject::Create("Walker")->AddComponent<NoPatient>();
  const auto step = [&](NPC* agent) {
    patient->AllowReceptionDragDrop = false;
    other->AllowReceptionDragDrop = false;
    job->agent = agent;
    EXPECT_NE(job->OnGetNext(), nullptr);  // the job's wait
    EXPECT_EQ(job->iState, GoToBedJob::kLying);
  };
  struct Turn {
    const char* what;
    NPC* agent;
    bool patientMarked, otherMarked;
  };
  const Turn turns[] = {
      {"the patient", patient, true, false},     {"the patient again", patient, true, false},
      {"another patient", other, false, true},  {"a character that is no patient", walker, false, false},
      {"no agent", nullptr, false, false},       {"the patient once more", patient, true, false},
      {"the other once more", other, false, true},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.what);
    step(t.agent);
    EXPECT_EQ(patient->AllowReceptionDragDrop, t.patientMarked);
    EXPECT_EQ(other->AllowReceptionDragDrop, t.otherMarked);
  }
  // The agent dies; a patient made afterwards (perhaps where it lay in
  // memory) is marked once it is the agent.
  step(other);
  platform::engine::Object::Destroy(other->GetGameObject());
  Frames(1);
  PatientController* next = MakePatient("P-3", {2.0f, 0.0f, 0.0f});
  next->AllowReceptionDragDrop = false;
  job->agent = next;
  job->OnGetNext();
  EXPECT_TRUE(next->AllowReceptionDragDrop);
}

}  // namespace
