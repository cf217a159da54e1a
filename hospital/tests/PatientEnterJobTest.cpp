// The walk-in arrival job: the walk to the reception, the case starting
// there, the waiting seat, the full department, cancels in each phase, and
// a saved job resuming.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/PatientEnterJob.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/RoomTypes.h"
#include "hospital/Seat.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace menus = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// Copy of a ShowMessage's fields, taken while the event is raised, so a test can compare them
// after the event is gone. An unset text or sender arrives as an empty string.
struct Shown {
  std::string text;
  std::string sender;
  MessageTypes type;
  MessagePriority priority;
};

class PatientEnterJobTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterRoomTypes();
    EventManager::AddListener<menus::ShowMessage>(m_listener);
    GameObject* desk = GameObject::Create("Rezeption");
    desk->GetTransform()->SetPosition({0.0f, 0.0f, 4.0f});
    reception = desk->AddComponent<MoveTarget>();
    reception->Target = desk->GetTransform();
  }
  void TearDown() override {
    // The listener's lambda holds this fixture's address, so it has to be unregistered before the
    // fixture goes away; a message raised later would otherwise write into a dead vector.
    EventManager::RemoveListener<menus::ShowMessage>(m_listener);
    PatientFixture::TearDown();
  }

  // The waiting room tagged "Rooms/WaitingRoom" with `count` seats 2 m apart,
  // 6 m beyond the reception. One frame runs.
  void MakeWaitingRoom(int count) {
    // Overwrites the room member, so after a second call SeatPlace answers for the newer room. The
    // seats stand at local x = 0, 2, 4 and so on, with z = 10, against the reception's z = 4.
    room = MakeRoom<WaitingRoom>("Warteraum");
    room->GetGameObject()->SetTag(PatientEnterJob::kWaitingRoomTag);
    for (int i = 0; i < count; ++i) {
      GameObject* go = GameObject::Create("Stuhl " + std::to_string(i + 1), room->GetTransform());
      go->GetTransform()->SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 10.0f});
      go->AddComponent<MoveTarget>()->Target = go->GetTransform();
      go->AddComponent<Seat>();
    }
    Frames(1);
  }
  // Needs MakeWaitingRoom to have run, since room is null until then. at() throws on a bad index
  // instead of reading past the end.
  MoveTarget* SeatPlace(int index) const { return room->WaitingRoomSeats.at(static_cast<std::size_t>(index)).Get(); }

  // A walk-in with a case of three states at position, running the walk-in job.
  PatientController* WalkIn(const std::string& id, const platform::engine::Vector3& position) {
    // Made through the identity registry, so each patient has an id of its own.
    GameObject* go = UniqueIDManager::Instance()->Instantiate(PatientController::kTemplate, position,
                                                              platform::engine::Quaternion::Identity(), nullptr);
    // The case is bound and the state machine flag set before the job is handed over, so the job
    // finds both in place from its first step. The copy in jobs keeps the job alive after the
    // patient drops it, which lets the cancel tests inspect a replaced job.
    auto* patient = go->GetComponent<PatientController>();
    patient->SetCase(hosptest::ChainCase(id, 2));
    patient->StateMaschineRunning = true;
    auto job = std::make_shared<PatientEnterJob>(reception);
    patient->SetJobAndCancelCurrent(job);
    jobs.push_back(job);
    return patient;
  }

  // Frames until the job has entered state (at most limit frames).
  static bool RunUntilState(const PatientEnterJob& job, const std::string& state, int limit = 600) {
    // The state is polled between frames, so a job already in the wanted state costs no frame, and
    // a state entered and left within one frame is missed. Use the machine's History to prove such
    // a state.
    for (int frame = 0; frame < limit; ++frame) {
      if (job.jsm && job.jsm->CurrentState() == state) return true;
      Frames(1);
    }
    // Looks once more, because the last frame of the loop may have been the one that entered the
    // state.
    const bool reached = job.jsm && job.jsm->CurrentState() == state;
    // ADD_FAILURE only marks the test as failed and carries on, so callers wrap this helper in
    // ASSERT_TRUE to stop before they rely on the state.
    if (!reached) {
      ADD_FAILURE() << "still in [" << (job.jsm ? job.jsm->CurrentState() : std::string("no machine")) << "], job "
                    << NPCActionStatesName(job.State()) << ", sub-action "
                    << (job.SubAction ? job.SubAction->GetInfo("") : std::string("none"));
    }
    return reached;
  }

  // Frames until the job walks to a seat (state "1" answered the walk; "2"
  // is entered on arrival and left in the same frame).
  static bool RunUntilWalkingToSeat(const PatientEnterJob& job, int limit = 600) {
    for (int frame = 0; frame < limit; ++frame) {
      // State "1" alone is ambiguous: a job waiting at the reception for a free seat is in it too,
      // with a WaitAction. The MoveAction as sub-action is what tells the walk to the seat apart.
      if (job.jsm && job.jsm->CurrentState() == "1" && std::dynamic_pointer_cast<MoveAction>(job.SubAction)) return true;
      Frames(1);
    }
    ADD_FAILURE() << "the job never walked to a seat";
    return false;
  }

  MoveTarget* reception = nullptr;
  WaitingRoom* room = nullptr;
  // In the order of the WalkIn calls, so jobs[1] belongs to the second walk-in of a test.
  std::vector<std::shared_ptr<PatientEnterJob>> jobs;
  std::vector<Shown> shown;

private:
  BWKDelegate m_listener{[this](BWKEventArgs& e) {
                           // The cast to ShowMessage is unchecked and holds because this delegate
                           // is registered for that event class alone.
                           const auto& data = static_cast<menus::ShowMessage&>(e).Data;
                           shown.push_back({data->Text.value_or(""), data->SenderUniqueID.value_or(""),
                                            data->MessageType, data->Priority});
                         },
                         "PatientEnterJobTest"};
};

TEST_F(PatientEnterJobTest, AWalkInReachesTheReceptionStartsItsCaseThereAndSitsOnAFreeSeat) {
  MakeWaitingRoom(1);
  // From z = -6 to the reception at z = 4 is a 10 m walk, long enough for the job to be still
  // under way after three frames.
  PatientController* patient = WalkIn("P1", {0.0f, 0.0f, -6.0f});
  const auto& job = jobs.front();
  Frames(3);

  // On its way: the case has not started, nobody waits yet.
  EXPECT_EQ(job->jsm->CurrentState(), "Start");
  EXPECT_EQ(patient->StateController(), nullptr);
  EXPECT_FALSE(registry->WaitingRoom.Contains(patient));

  ASSERT_TRUE(RunUntilWalkingToSeat(*job));
  EXPECT_NE(patient->StateController(), nullptr);
  EXPECT_LT((patient->GetTransform()->Position() - reception->GetTransform()->Position()).Magnitude(), 1.5f);
  // Registered while still walking to the seat, which it has locked.
  EXPECT_TRUE(registry->WaitingRoom.Contains(patient));
  ASSERT_NE(SeatPlace(0)->LockedBy(), nullptr);
  EXPECT_EQ(SeatPlace(0)->LockedBy()->GetGameObject(), patient->GetGameObject());

  ASSERT_TRUE(RunUntilState(*job, "3"));
  Frames(5);
  EXPECT_EQ(job->jsm->CurrentState(), "3");
  // State "2" is left in the frame that enters it, so the history is the one place where the test
  // can see it.
  EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "1", "2", "3"}));
  EXPECT_EQ(SeatPlace(0)->Occupant(), patient->GetGameObject());
  EXPECT_FALSE(job->Finished());
  EXPECT_TRUE(shown.empty());
}

TEST_F(PatientEnterJobTest, WithOneSeatLeftTheSecondWalkInIsToldOnceWaitsAtTheReceptionAndSitsWhenASeatFrees) {
  MakeWaitingRoom(1);
  // Both start half a metre from the reception, on either side, so they ask for the single seat at
  // nearly the same time and the first job gets it.
  PatientController* first = WalkIn("P1", {-0.5f, 0.0f, 4.0f});
  PatientController* second = WalkIn("P2", {0.5f, 0.0f, 4.0f});
  ASSERT_TRUE(RunUntilWalkingToSeat(*jobs[0], 200));
  ASSERT_TRUE(RunUntilState(*jobs[1], "1", 200));
  Frames(2);

  EXPECT_TRUE(registry->WaitingRoom.Contains(first));
  EXPECT_FALSE(registry->WaitingRoom.Contains(second));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Die Notaufnahme ist voll und es können keine weiteren Patienten aufgenommen werden. Gucken Sie doch mal "
            "nach ob eventuell Patienten schon entlassen werden können");
  EXPECT_EQ(shown[0].sender, "Triage");
  EXPECT_EQ(shown[0].type, MessageTypes::Message);
  EXPECT_EQ(shown[0].priority, MessagePriority::High);
  // The second keeps its job, waiting at the reception, and its case runs.
  EXPECT_FALSE(jobs[1]->Finished());
  EXPECT_NE(std::dynamic_pointer_cast<WaitAction>(jobs[1]->SubAction), nullptr);
  EXPECT_NE(second->StateController(), nullptr);

  // It asks again every 10 game seconds; the player is not told again.
  GameSeconds(25);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(jobs[1]->jsm->CurrentState(), "1");
  EXPECT_FALSE(registry->WaitingRoom.Contains(second));

  // The first is taken away (a replacing job): its seat frees and the
  // second sits down on it.
  ASSERT_TRUE(RunUntilState(*jobs[0], "3"));
  first->SetJobAndCancelCurrent(std::make_shared<WaitAction>(1000));
  // Replacing the job does not end it at once: the old job needs frames to work through its
  // cancel, hence the larger limit. The seat is checked only after "Finish".
  ASSERT_TRUE(RunUntilState(*jobs[0], "Finish", 1200));
  EXPECT_TRUE(SeatPlace(0)->Free());
  // One second more than the asking interval, so at least one ask of the second job falls after
  // the seat was freed.
  GameSeconds(11);
  ASSERT_TRUE(RunUntilState(*jobs[1], "3"));
  EXPECT_TRUE(registry->WaitingRoom.Contains(second));
  EXPECT_EQ(SeatPlace(0)->Occupant(), second->GetGameObject());
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PatientEnterJobTest, AWalkInReplacedOnItsWayToTheReceptionLogsItStopsAndTheReplacingJobBegins) {
  MakeWaitingRoom(1);
  PatientController* patient = WalkIn("P1", {0.0f, 0.0f, -10.0f});
  Frames(3);
  ASSERT_EQ(jobs[0]->jsm->CurrentState(), "Start");
  // Opened once the walk is under way, so the exact list compared below holds just what the
  // replacement logs.
  LogCapture log;
  auto replacing = std::make_shared<WaitAction>(1000);

  patient->SetJobAndCancelCurrent(replacing);
  Frames(5);

  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Missing Implementation"}));
  EXPECT_TRUE(jobs[0]->Finished());
  EXPECT_EQ(jobs[0]->jsm->CurrentState(), "Finish");
  EXPECT_EQ(patient->CurrentAction(), replacing);
  // Its walk stopped short of the reception; its case did not start.
  const platform::engine::Vector3 stopped = patient->GetTransform()->Position();
  Frames(20);
  EXPECT_LT((patient->GetTransform()->Position() - stopped).Magnitude(), 0.05f);
  EXPECT_GT((stopped - reception->GetTransform()->Position()).Magnitude(), 3.0f);
  EXPECT_EQ(patient->StateController(), nullptr);
}

TEST_F(PatientEnterJobTest, AReplacedJobFreesItsSeatAndEndsFromEveryPhaseAfterTheReception) {
  struct Row {
    const char* phase;
    std::string state;
    int extraFrames;
  };
  // The first row's state "1" is not enough to find its phase, so the loop below picks
  // RunUntilWalkingToSeat for it. The five extra frames of the second row let the patient settle
  // on the seat before the cancel.
  const std::vector<Row> rows = {
      {"walking to the seat", "1", 0},
      {"seated", "3", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.phase);
    MakeWaitingRoom(1);
    PatientController* patient = WalkIn(std::string("P_") + row.phase, {0.0f, 0.0f, 3.0f});
    // jobs grows with every row, so the row's own job is the last one, not the first.
    const auto job = jobs.back();
    if (row.state == "3") {
      ASSERT_TRUE(RunUntilState(*job, row.state));
    } else {
      ASSERT_TRUE(RunUntilWalkingToSeat(*job));
    }
    Frames(row.extraFrames);
    ASSERT_FALSE(SeatPlace(0)->Free());
    LogCapture log;

    patient->SetJobAndCancelCurrent(std::make_shared<WaitAction>(1000));
    ASSERT_TRUE(RunUntilState(*job, "Finish", 1200));
    Frames(2);

    EXPECT_TRUE(job->Finished());
    EXPECT_TRUE(SeatPlace(0)->Free());
    // Guards the next line: with a history of one entry, the unsigned size() - 2 would wrap round
    // to a huge index.
    ASSERT_GE(job->jsm->History.size(), 2u);
    EXPECT_EQ(job->jsm->History[job->jsm->History.size() - 2], "Cancel");
    // Unlike a cancel on the way to the reception, a cancel in these phases logs no error.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    platform::engine::Object::Destroy(patient->GetGameObject());
    // The room goes with its row, so the next row's job cannot find the old waiting room and its
    // seat by the tag. The frame after it lets the destruction take effect.
    platform::engine::Object::Destroy(room->GetGameObject());
    Frames(1);
  }
}

TEST_F(PatientEnterJobTest, WithoutAWaitingRoomTheJobAsksAgainUntilOneExists) {
  PatientController* patient = WalkIn("P1", {0.0f, 0.0f, 3.0f});
  ASSERT_TRUE(RunUntilState(*jobs[0], "1"));
  Frames(10);
  EXPECT_EQ(jobs[0]->jsm->CurrentState(), "1");
  // State "1" does not imply a running case: with no waiting room the case stays unstarted, while
  // with a full one it does start. No message is shown here either, as that belongs to the full
  // department.
  EXPECT_EQ(patient->StateController(), nullptr);
  EXPECT_TRUE(shown.empty());

  MakeWaitingRoom(1);
  ASSERT_TRUE(RunUntilState(*jobs[0], "3"));
  EXPECT_NE(patient->StateController(), nullptr);
  EXPECT_TRUE(registry->WaitingRoom.Contains(patient));
}

TEST_F(PatientEnterJobTest, ASavedJobKeepsOnlyTheActionRecordAndResumesSeatedOrAtTheSpawnersReception) {
  MakeWaitingRoom(1);
  GameObject* spawnerObject = GameObject::Create("PatientSpawnManager");
  auto* spawner = spawnerObject->AddComponent<PatientSpawnManager>();
  GameObject* desk = GameObject::Create("Empfang");
  // Placed 3 m beside the fixture's reception, so the check on the loaded job can tell which of
  // the two it resumed with.
  desk->GetTransform()->SetPosition({3.0f, 0.0f, 4.0f});
  auto* spawnerReception = desk->AddComponent<MoveTarget>();
  spawnerReception->Target = desk->GetTransform();
  spawner->MoveTargetPatients = spawnerReception;
  Frames(2);

  PatientController* seated = WalkIn("P1", {0.0f, 0.0f, 3.0f});
  PatientController* standing = WalkIn("P2", {1.0f, 0.0f, 3.0f});
  // Waiting for the first to be seated before looking at the second fixes the roles: the only seat
  // is taken, so the second stays in "1".
  ASSERT_TRUE(RunUntilState(*jobs[0], "3"));
  ASSERT_TRUE(RunUntilState(*jobs[1], "1"));

  struct Row {
    const char* who;
    PatientController* patient;
    std::string resumesIn;
    MoveTarget* receptionAfter;
  };
  const std::vector<Row> rows = {
      {"holding a seat", seated, "3", nullptr},
      {"without a seat", standing, "Start", spawnerReception},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.who);
    const auto original = std::dynamic_pointer_cast<PatientEnterJob>(row.patient->CurrentAction());
    ASSERT_NE(original, nullptr);
    const Ptr<XmlData> saved = original->Save();
    // Neither the machine's state nor the reception is saved. A loaded job has to work both out
    // again from the patient and the spawner.
    EXPECT_EQ(hosptest::Keys(saved), (std::vector<std::string>{"State", "Actor"}));

    auto loaded = std::make_shared<PatientEnterJob>();
    loaded->Load(saved);
    ASSERT_NE(loaded->jsm, nullptr);
    EXPECT_EQ(loaded->agent.Get(), row.patient);
    EXPECT_EQ(loaded->State(), NPCActionStates::InProgress);
    // The loaded job is not given to the patient; one call by hand makes it choose its state while
    // the original still holds the seat. The patient with a seat goes straight to "3", the other
    // begins again at "Start", although its saved job stood in "1".
    loaded->GetNext();
    EXPECT_EQ(loaded->jsm->CurrentState(), row.resumesIn);
    // A null receptionAfter means that the row makes no claim about the reception.
    if (row.receptionAfter != nullptr) {
      EXPECT_EQ(loaded->reception.Get(), row.receptionAfter);
    }
  }
}

}  // namespace
