#include "hospital/PatientBedJobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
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

// A pause that counts its updates (a class of its own: the lying job must
// run its round step by step).
class CountingPause : public NopAction {
public:
  explicit CountingPause(int* updates) : m_updates(updates) {}
  void OnUpdate() override {
    ++*m_updates;
    NopAction::OnUpdate();
  }

private:
  int* m_updates;
};

// A lying job's frame is a round of its pause; the job keeps the round's
// outcome without running its steps when they are the plain ones. Twin jobs,
// each with its own patient, another patient, a character that is no
// patient and a loose bed (named alike), take the same seeded stirs of
// their pause, actions, agent, state and bed: one is updated as the game
// does, the other by the job base's update, step by step. They leave the
// same state, marks and log lines behind.
TEST_F(PatientBedJobsTest, ALyingJobsFrameLeavesWhatTheStepByStepRoundLeaves) {
  struct Twin {
    std::shared_ptr<GoToBedJob> job;
    PatientController* patient = nullptr;
    PatientController* other = nullptr;
    NPC* walker = nullptr;
    platform::engine::Handle<Bed> bed;
    int pauseUpdates = 0;
    std::string Role(const NPC* npc) const {
      if (npc == nullptr) return "-";
      if (npc == patient) return "P";
      if (npc == other) return "O";
      if (npc == walker) return "W";
      return "?";
    }
    std::string ActionRole(const Ptr<NPCAction>& action) const {
      if (action == nullptr) return "-";
      if (action == job->wait) return "pause";
      return action->TypeName();
    }
    NPC* ByRole(unsigned r) const {
      NPC* roles[] = {patient, other, walker, nullptr};
      return roles[r % 4];
    }
    std::string Snapshot() const {
      const NopAction& pause = *job->wait;
      return "state " + std::to_string(job->iState) + " " + NPCActionStatesName(job->State()) + ", sub " +
             ActionRole(job->SubAction) + ", previous " + ActionRole(job->PreviousAction) + ", clean-ups " +
             std::to_string(job->cleanup_stack.size()) + ", agent " + Role(job->agent.Get()) + "; pause " +
             std::to_string(pause.c) + " " + NPCActionStatesName(pause.State()) + " for " + Role(pause.agent.Get()) +
             " canceled " + std::to_string(pause.IsCanceled()) + ", counted " + std::to_string(pauseUpdates) +
             "; marks " + std::to_string(patient->AllowReceptionDragDrop) +
             std::to_string(other->AllowReceptionDragDrop);
    }
  };
  const auto stir = [](Twin& t, unsigned kind, unsigned value) {
    GoToBedJob& job = *t.job;
    switch (kind) {
      case 0: job.wait->Reset(); break;
      case 1: job.wait->c = static_cast<int>(value % 4); break;
      case 2: job.wait->SetState(static_cast<NPCActionStates>(value % 4)); break;
      case 3: job.SubAction = value % 2 == 0 ? nullptr : Ptr<NPCAction>(job.wait); break;
      case 4: job.PreviousAction = value % 2 == 0 ? nullptr : Ptr<NPCAction>(job.wait); break;
      case 5: job.agent = t.ByRole(value); break;
      case 6: job.wait->agent = t.ByRole(value); break;
      case 7: job.wait = std::make_shared<NopAction>(); break;
      case 8: job.wait = std::make_shared<CountingPause>(&t.pauseUpdates); break;
      case 9: job.iState = value % 6 == 0 ? GoToBedJob::kDone : GoToBedJob::kLying; break;
      case 10: job.wait->Cancel(); break;
      default: break;  // most frames the patient just lies
    }
  };
  int plainRounds = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Twin twins[2];
    for (int i = 0; i < 2; ++i) {
      Twin& t = twins[i];
      const std::string id = std::to_string(seed) + "-" + std::to_string(i);
      t.patient = MakePatient("P-" + id, {2.0f, 0.0f, 0.0f});
      t.other = MakePatient("O-" + id, {-2.0f, 0.0f, 0.0f});
      t.walker = platform::engine::GameObject::Create("Walker")->AddComponent<NoPatient>();
      t.bed = MakeBed("Trage");
      t.patient->GetGameObject()->SetName("Liegend");
      t.other->GetGameObject()->SetName("Andere");
      t.job = std::make_shared<GoToBedJob>(t.bed.Get());
      t.job->iState = GoToBedJob::kLying;
      t.job->agent = t.patient;
      t.job->Start();
    }
    Frames(1);
    const int steps = 160;
    const int bedGoesAt = seed % 3 == 0 ? static_cast<int>(random() % steps) : -1;
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const unsigned kind = static_cast<unsigned>(random() % 40);
      const unsigned value = static_cast<unsigned>(random());
      Job::EnableFastUpdate = random() % 16 != 0;
      if (step == bedGoesAt) {
        for (Twin& t : twins) platform::engine::Object::Destroy(t.bed->GetGameObject());
        Frames(1);
      }
      std::vector<std::string> lines[2];
      for (int i = 0; i < 2; ++i) {
        Twin& t = twins[i];
        stir(t, kind, value);
        const NopAction& pause = *t.job->wait;
        if (i == 0 && Job::EnableFastUpdate && t.job->iState == GoToBedJob::kLying && pause.c == 1 &&
            t.job->SubAction == t.job->wait && t.job->PreviousAction == t.job->wait)
          ++plainRounds;
        t.patient->AllowReceptionDragDrop = false;
        t.other->AllowReceptionDragDrop = false;
        LogCapture log;
        if (i == 0) t.job->OnUpdate();
        else t.job->Job::OnUpdate();
        for (const auto& entry : log.Entries()) lines[i].push_back(entry.text);
      }
      ASSERT_EQ(twins[0].Snapshot(), twins[1].Snapshot());
      ASSERT_EQ(lines[0], lines[1]);
    }
    Job::EnableFastUpdate = true;
    for (Twin& t : twins) {
      for (platform::engine::Component* c : {static_cast<platform::engine::Component*>(t.patient),
                                             static_cast<platform::engine::Component*>(t.other),
                                             static_cast<platform::engine::Component*>(t.walker)})
        platform::engine::Object::Destroy(c->GetGameObject());
      if (Bed* bed = t.bed.Get()) platform::engine::Object::Destroy(bed->GetGameObject());
    }
    Frames(1);
  }
  Job::EnableFastUpdate = true;
  // Most frames were the plain round, the case the job keeps without steps.
  EXPECT_GT(plainRounds, 40 * 160 / 3);
}

// A lying job of a class of its own runs every step of the round: its
// OnGetNext hands out the pause each frame.
TEST_F(PatientBedJobsTest, ALyingJobOfItsOwnClassHandsOutItsPauseEveryFrame) {
  class Counted : public GoToBedJob {
  public:
    using GoToBedJob::GoToBedJob;
    Ptr<NPCAction> OnGetNext() override {
      ++calls;
      return GoToBedJob::OnGetNext();
    }
    int calls = 0;
  };
  Bed* bed = MakeBed("Trage");
  Frames(1);
  auto job = std::make_shared<Counted>(bed);
  job->iState = GoToBedJob::kLying;
  job->agent = patient;
  job->Start();
  for (int frame = 0; frame < 3; ++frame) job->Update();
  const int before = job->calls;
  for (int frame = 0; frame < 10; ++frame) job->Update();
  EXPECT_EQ(job->calls - before, 10);
  EXPECT_EQ(job->SubAction, job->wait);
  EXPECT_TRUE(patient->AllowReceptionDragDrop);
}
