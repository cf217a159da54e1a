// The staff characters: the staff base's talk place and conversation begin,
// the nurse's idling, selection and update, the idle job entry, the
// emergency doctor, the tutorial nurse, the bystander and their models.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/ERDoc.h"
#include "care/GeneralCharacter.h"
#include "care/Nurse.h"
#include "care/NurseIdleJob.h"
#include "care/NurseManagerLogic.h"
#include "care/TutorialNurse.h"
#include "care/tests/CareTestSupport.h"
#include "characters/Move.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "characters/WalkingBody.h"
#include "game/core/Clickable.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "hospital/ControllerAsset.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/NurseManager.h"
#include "hospital/Staff.h"
#include "hospital/TurnToObjectAction.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Handle;
using FPSCam = Brindlewood::KOVANT::Events::KovantEvents::EnableFPSCam;

namespace {

using caretest::LongJob;

// A pool job standing for a case action: pausing it gives its work back to
// the pool as a fresh job (as the treatment job's PutBack does) and ends it.
class CaseJob : public LongJob, public INurseManagerLogic::INurseManagerEntry {
public:
  // The pool is held as a plain pointer and not owned, so it has to outlive the job. The tests
  // pass the fixture's ward.
  explicit CaseJob(NurseManagerLogic* pool) : m_pool(pool) {}
  int pauses = 0;
  bool Valid() override { return true; }
  void PutBackInQueue() override {}
  void PauseCurrent() override {
    ++pauses;
    // The work goes back before this job ends, as a new object with its own pauses count. A test
    // must therefore recognise the returned work by its class and not by comparing it with the
    // paused job.
    m_pool->AddJob(std::make_shared<CaseJob>(m_pool));
    Abort();
  }

private:
  NurseManagerLogic* m_pool;
};

// A fixture whose idle job is no framework IdleJob.
class PlainIdleFixture : public Fixture {
public:
  // LongJob is no IdleJob, so a nurse has nothing here to wrap in a NurseIdleJob and must use the
  // action as it is. A new job is made for each call.
  Ptr<NPCAction> GetIdleJob() override { return std::make_shared<LongJob>(); }
};

// The front end as a recording fake: the windows opened with a record.
class RecordingFrontEnd : public IUIController {
public:
  // Holds the records by shared ownership, so a test can still read them after the call that
  // opened the window has returned.
  std::vector<Ptr<WindowData>> opened;
  bool IsWindowOpen() const override { return false; }
  void ShowPanel(Ptr<PanelData>) override {}
  // Windows opened by name alone leave no trace, so the size of opened counts windows with a
  // record and nothing else.
  void OpenWindow(const std::string&) override {}
  void OpenWindowWithData(Ptr<WindowData> data) override { opened.push_back(std::move(data)); }
};

// The scene of the staff tests: the patient scene plus a ward pool and the manager of the idle
// places. No front end is registered here, so a test that needs one registers its own.
class StaffTest : public hosptest::PatientFixture {
protected:
  // The base scene has to stand first, because pool, which is read below, comes from it.
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterCareTypes();
    RegisterCareContent();
    ward = GameObject::Create("WardPool")->AddComponent<NurseManagerLogic>();
    // This link is how a nurse gets from the hospital's NurseManager to the ward's job pool. With
    // it set to null a nurse starts with an empty logic and joins no pool.
    pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = ward;
    idle = GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
  }
  // Clears the static state before the base scene goes. A registered front end is a local of its
  // test and already destroyed here, and a restore path left behind by a failed assertion would
  // make the next test look like a restored game.
  void TearDown() override {
    UIControllerService::Reset();
    UniqueIDManager::pathToLoad.reset();
    PatientFixture::TearDown();
  }

  // A walking nurse from the nurse template at position; started.
  Nurse* TemplateNurse(const platform::engine::Vector3& position = {}) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kNurseTemplate, position,
                                                              platform::engine::Quaternion::Identity(), nullptr);
    // The nurse starts in this frame. Its talk place and its click callbacks can be relied on only
    // afterwards.
    Frames(1);
    return go->GetComponent<Nurse>();
  }
  // A walking emergency doctor at position (not started yet).
  static ERDoc* WalkingERDoc(const platform::engine::Vector3& position) {
    // The name is part of the error that the test without an exit expects, "ERDoc:Notarzt finds no
    // MoveTarget ...", so both have to change together.
    GameObject* go = GameObject::Create("Notarzt");
    go->GetTransform()->SetPosition(position);
    AddWalkingBody(*go, ReadControllerAsset(kStaffControllerAsset), 0.3f);
    go->AddComponent<Move>();
    return go->AddComponent<ERDoc>();
  }
  // An idle place of the ward's idle tag at position, with a fixture of
  // class T; registered with the idle places in the next frame.
  template <class T = Fixture>
  static MoveTarget* IdlePlace(const platform::engine::Vector3& position) {
    // Place and fixture share one object: the place is what the nurse finds by tag and walks to,
    // and the fixture beside it supplies the idle job.
    GameObject* go = GameObject::Create("Idle");
    go->GetTransform()->SetPosition(position);
    auto* place = go->AddComponent<MoveTarget>();
    place->Target = go->GetTransform();
    place->IdleTags = {"NurseIdleTarget"};
    go->AddComponent<T>();
    return place;
  }
  // The exit tagged "Rooms/Exit" with its place at position.
  static MoveTarget* ExitPlace(const platform::engine::Vector3& position) {
    GameObject* go = GameObject::Create("Exit");
    // The tag and the MoveTarget must sit on the same object, since the doctor looks for a place
    // on the tagged exit.
    go->SetTag(ERDoc::kExitTag);
    go->GetTransform()->SetPosition(position);
    auto* place = go->AddComponent<MoveTarget>();
    place->Target = go->GetTransform();
    return place;
  }
  // Runs frames until done answers true, at most limit; true when it did.
  static bool FramesUntil(const std::function<bool()>& done, int limit) {
    // The condition is asked before each frame and once more after the last. With limit 5 that is
    // up to six questions and five frames; with limit 0 it is one question and no frame, and a
    // condition that already holds costs no frame.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  static void Select(Staff* staff) {
    // Calls the registered callbacks directly, so it has an effect only once the staff member has
    // joined its Clickable. The list is walked in place, so a callback must not add or remove
    // entries.
    for (const auto& callback : staff->GetComponent<Clickable>()->OnSelect) callback();
  }

  // Both belong to their game objects; the fixture merely points at them.
  NurseManagerLogic* ward = nullptr;
  IdleTargetManager* idle = nullptr;
};

// ---- the staff base ------------------------------------------------------

TEST_F(StaffTest, TheTalkPlaceBeginsTheConversationFacingTheDoctorWithTheCameraAndTheStaffMenu) {
  RecordingFrontEnd frontEnd;
  UIControllerService::Register(&frontEnd);
  std::vector<FPSCam> cams;
  // The listener stores a copy, because the event arrives by reference and is examined long after
  // it was raised.
  EventManager::AddListener<FPSCam>(
      BWKDelegate([&cams](BWKEventArgs& e) { cams.push_back(static_cast<FPSCam&>(e)); }, "test"));
  Nurse* nurse = TemplateNurse();
  ASSERT_NE(nurse, nullptr);
  ::MoveTarget* place = nurse->moveTarget.Get();
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->GetGameObject()->Name(), kStaffTalkPlace);
  ASSERT_TRUE(static_cast<bool>(place->Begin));
  GameObject* doctor = hosptest::FurnitureFixture::MakeMover("Doktor")->GetGameObject();
  // The occupant is set before Begin is called, because the turn in the conversation takes its
  // target from whoever holds the place.
  place->SetOccupant(doctor);

  // The caller gets a mere NopAction to go on with. The conversation itself is put on the nurse as
  // a side effect of the call.
  const Ptr<NPCAction> begin = place->Begin();
  EXPECT_NE(std::dynamic_pointer_cast<NopAction>(begin), nullptr);
  // Without a current action the chain becomes current at once.
  auto chain = std::dynamic_pointer_cast<ChainJob>(nurse->currentAction);
  ASSERT_NE(chain, nullptr);
  // Being known as a selection action is what lets a deselection drop the conversation later.
  EXPECT_TRUE(nurse->IsSelectionAction(chain.get()));
  // The order matters: the nurse turns first and then stands. The wait is in seconds and as long
  // as an int allows, about 68 years, so the chain does not run out by itself while the player
  // talks.
  ASSERT_EQ(chain->action_queue.size(), 2u);
  auto turn = std::dynamic_pointer_cast<TurnToObjectAction>(chain->action_queue[0]);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->GetTarget(), doctor);
  auto wait = std::dynamic_pointer_cast<WaitAction>(chain->action_queue[1]);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->Time, 2147483647);

  ASSERT_EQ(cams.size(), 1u);
  EXPECT_TRUE(cams[0].Enable);
  // Exact comparison works because the offset is passed through without arithmetic. The f suffix
  // is needed: 0.225 as a double differs from the stored float.
  EXPECT_EQ(cams[0].Offset.x, 0.225f);
  EXPECT_EQ(cams[0].Offset.y, 0.6f);
  EXPECT_EQ(cams[0].LookTarget.Get(),
            nurse->GetComponent<platform::engine::Animator>()->GetBoneTransform(platform::engine::HumanBodyBones::Head));

  ASSERT_EQ(frontEnd.opened.size(), 1u);
  EXPECT_EQ(frontEnd.opened[0]->WindowID, "StaffMenu");
  // The record is kept under its base type, so the cast also proves that the menu got the staff
  // kind of record, the one that carries the character.
  auto* properties = dynamic_cast<StaffMenuWindowProperties*>(frontEnd.opened[0].get());
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->Npc.Get(), nurse);
}

TEST_F(StaffTest, WithoutAFrontEndTheStaffMenuIsSkippedWithAnError) {
  Nurse* nurse = TemplateNurse();
  LogCapture log;
  // Called directly, without a talk place occupant or a tap. The call has to come back normally
  // after logging the error.
  nurse->BeginConversation();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No [UIController] is registered: OpenWindowWithData(StaffMenu) is skipped"));
}

TEST_F(StaffTest, AStaffMemberWithoutATalkPlaceJoinsNoClickableAndNoBegin) {
  GameObject* go = GameObject::Create("Ohne Platz");
  // The Clickable is there on purpose: empty callback lists then come from the missing talk place
  // and not from a missing Clickable.
  auto* clickable = go->AddComponent<Clickable>();
  auto* nurse = go->AddComponent<Nurse>();
  // Without this frame the nurse would not have started, and the lists would be empty for that
  // reason alone.
  Frames(1);
  EXPECT_EQ(nurse->moveTarget.Get(), nullptr);
  EXPECT_TRUE(clickable->OnSelect.empty());
  EXPECT_TRUE(clickable->OnDeselect.empty());
}

// ---- the nurse -----------------------------------------------------------

// DoSomething without a job: what the nurse does next.
TEST_F(StaffTest, WithoutAJobTheNurseIdlesAtItsPoolsIdlePlaceOrWaitsASecond) {
  enum class Place { Fixture, PlainFixture, None };
  const struct {
    const char* name;
    // The abortion column follows this one. A nurse that may idle can be interrupted even when it
    // finds no place and just waits, while one that may not idle is left alone for its second.
    bool allowIdle;
    Place place;
    bool wrapped;          // a NurseIdleJob around a framework IdleJob
    bool plain;            // the fixture's own idle action
    bool abortion;         // AllowJobAbortion afterwards
  } rows[] = {
      {"an idle place with a fixture", true, Place::Fixture, true, false, true},
      {"a fixture whose idle job is no IdleJob", true, Place::PlainFixture, false, true, true},
      {"no idle place", true, Place::None, false, false, true},
      {"idling not allowed", false, Place::Fixture, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MoveTarget* place = nullptr;
    // The last row has a usable place too, so its plain wait shows that AllowIdle is decided
    // before the place counts.
    if (row.place == Place::Fixture) place = IdlePlace(platform::engine::Vector3{1.0f, 0.0f, 1.0f});
    if (row.place == Place::PlainFixture) place = IdlePlace<PlainIdleFixture>(platform::engine::Vector3{1.0f, 0.0f, 1.0f});
    auto* nurse = GameObject::Create("Schwester Anna")->AddComponent<Nurse>();
    nurse->AllowIdle = row.allowIdle;
    Frames(1);
    // The frame above registers the place and starts the nurse, which may already have picked
    // something. Clearing it makes the result below come from this one DoSomething call.
    nurse->currentAction = nullptr;
    nurse->DoSomething();
    EXPECT_EQ(nurse->AllowJobAbortion, row.abortion);
    auto wrapper = std::dynamic_pointer_cast<NurseIdleJob>(nurse->currentAction);
    EXPECT_EQ(wrapper != nullptr, row.wrapped);
    if (wrapper) {
      ASSERT_NE(wrapper->job, nullptr);
      EXPECT_EQ(wrapper->job->moveTarget.Get(), place);
      EXPECT_EQ(wrapper->job->animation, "WashHands");
    }
    EXPECT_EQ(std::dynamic_pointer_cast<LongJob>(nurse->currentAction) != nullptr, row.plain);
    if (!row.wrapped && !row.plain) {
      auto wait = std::dynamic_pointer_cast<WaitAction>(nurse->currentAction);
      ASSERT_NE(wait, nullptr);
      EXPECT_EQ(wait->Time, 1);
    }
    // The old place has to be gone before the next row, or the row without an idle place would
    // find it. The frame at the end of the loop lets the destruction take effect.
    if (place != nullptr) GameObject::Destroy(place->GetGameObject());
    GameObject::Destroy(nurse->GetGameObject());
    Frames(1);
  }
}

TEST_F(StaffTest, AnIdlingNurseGivesUpItsIdleJobInTheFrameAJobArrivesAndTakesItAfterwards) {
  IdlePlace(platform::engine::Vector3{4.0f, 0.0f, 0.0f});
  Nurse* nurse = TemplateNurse();
  ASSERT_TRUE(FramesUntil([&] { return std::dynamic_pointer_cast<NurseIdleJob>(nurse->currentAction) != nullptr; }, 5));
  // Kept as a shared pointer because the nurse lets go of the idle job, and its end state is still
  // checked afterwards.
  const Ptr<NPCAction> idling = nurse->currentAction;
  Frames(2);
  ASSERT_EQ(idling->State(), NPCActionStates::InProgress);
  ASSERT_TRUE(nurse->AllowJobAbortion);

  auto job = std::make_shared<LongJob>();
  ward->AddJob(job);
  Frames(1);
  // One frame is enough for the cancel but not for the change of job: the idle job must first
  // finish, which is why the next step is given up to 600 frames.
  EXPECT_TRUE(idling->IsCanceled());
  ASSERT_TRUE(FramesUntil([&] { return nurse->currentAction == job && job->State() == NPCActionStates::InProgress; }, 600));
  EXPECT_TRUE(idling->Finished());
  // Taking a pool job withdraws the permission again. Otherwise the next job to arrive would break
  // off this one as if it were idling.
  EXPECT_FALSE(nurse->AllowJobAbortion);
  EXPECT_EQ(job->State(), NPCActionStates::InProgress);
}

// The update breaks in only on an action in progress, once, and never on
// the selection's wait.
TEST_F(StaffTest, TheNurseUpdateCancelsOnlyAnActionInProgress) {
  enum class Current { Pending, Running, SelectionWait };
  const struct {
    const char* name;
    // Traced for the pending row: the first frame starts the action, so the count is 0, and a
    // later one cancels it, so after five frames it is 1. LongJob carries on despite the cancel,
    // which is how a repeated cancel would show up as 2 or more.
    Current current;
    int cancelsAfterOneFrame;
    int cancelsAfterFive;
  } rows[] = {
      {"a pending action starts, and is cancelled once running", Current::Pending, 0, 1},
      {"a running action is cancelled once", Current::Running, 1, 1},
      {"the selection's wait stays", Current::SelectionWait, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto* nurse = GameObject::Create("Schwester Anna")->AddComponent<Nurse>();
    // The nurse starts while the pool is still empty. With a job queued earlier it could take that
    // one, and nothing would be left to break in for.
    Frames(1);
    ward->AddJob(std::make_shared<LongJob>());
    ASSERT_TRUE(ward->JobAvailable());
    auto current = std::make_shared<LongJob>();
    current->agent = nurse;
    if (row.current == Current::Running) current->Start();
    nurse->currentAction = current;
    nurse->AllowJobAbortion = true;
    if (row.current == Current::SelectionWait) {
      // With no current action the selection's wait becomes current at once instead of being
      // parked as the replacement, so the update really meets it.
      nurse->currentAction = nullptr;
      nurse->OnSelected();
      nurse->AllowJobAbortion = true;  // as if idling when selected
    }
    // In the selection row current is not on the nurse at all and its count stays 0 anyway. The
    // held action is what proves that the wait was left alone.
    const Ptr<NPCAction> held = nurse->currentAction;
    Frames(1);
    EXPECT_EQ(current->cancels, row.cancelsAfterOneFrame);
    Frames(4);
    EXPECT_EQ(current->cancels, row.cancelsAfterFive);
    if (row.current == Current::SelectionWait) {
      EXPECT_FALSE(held->IsCanceled());
      EXPECT_EQ(nurse->currentAction, held);
    }
    GameObject::Destroy(nurse->GetGameObject());
    // A job left here would be taken by the next row's nurse in its first frame.
    ward->outstandingJobs.clear();
    Frames(1);
  }
}

TEST_F(StaffTest, TappingANurseDuringAPoolJobPausesItAndDeselectingSendsItBackToWork) {
  Nurse* nurse = TemplateNurse();
  // Off, so that the nurse falls back to the one-second wait between jobs and asks the pool again
  // soon.
  nurse->AllowIdle = false;
  auto job = std::make_shared<CaseJob>(ward);
  ward->AddJob(job);
  // The nurse's first wait ends at the next game second.
  ASSERT_TRUE(FramesUntil([&] { return nurse->currentAction == job && job->State() == NPCActionStates::InProgress; }, 200));
  ASSERT_TRUE(ward->outstandingJobs.empty());

  Select(nurse);
  EXPECT_EQ(job->pauses, 1);
  // The work is back in the pool, and the nurse waits instead of taking it.
  ASSERT_EQ(ward->outstandingJobs.size(), 1u);
  // The wait is parked as the replacement because the paused job is still the current one. Some
  // frames later it has moved up, as the check after five game seconds shows.
  auto wait = std::dynamic_pointer_cast<WaitAction>(nurse->ReplacementAction);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->Time, 2147483647);
  GameSeconds(5);
  EXPECT_EQ(nurse->currentAction, wait);
  EXPECT_EQ(wait->State(), NPCActionStates::InProgress);
  EXPECT_EQ(ward->outstandingJobs.size(), 1u);

  // Goes through the Clickable, unlike the table test below that calls OnDeselected itself, so it
  // also covers the registered callback. The current action is cleared at once, and the new work
  // is taken in the next frame.
  nurse->GetComponent<Clickable>()->Deselect();
  EXPECT_EQ(nurse->currentAction, nullptr);
  Frames(1);
  EXPECT_TRUE(ward->outstandingJobs.empty());
  EXPECT_NE(std::dynamic_pointer_cast<CaseJob>(nurse->currentAction), nullptr);
}

// A deselection drops what the selection gave and nothing else.
TEST_F(StaffTest, DeselectingDropsOnlyTheSelectionsWait) {
  enum class Kind { Nurse, TutorialNurse };
  enum class Before { Nothing, UnpausableRunning, Conversation };
  const struct {
    const char* name;
    Kind kind;
    Before before;
    bool otherStaysCurrent;
  } rows[] = {
      {"nurse: the wait alone is dropped", Kind::Nurse, Before::Nothing, false},
      {"nurse: an action that cannot pause runs on", Kind::Nurse, Before::UnpausableRunning, true},
      {"nurse: the conversation is dropped", Kind::Nurse, Before::Conversation, false},
      {"tutorial nurse: the wait alone is dropped", Kind::TutorialNurse, Before::Nothing, false},
      {"tutorial nurse: an action that ignores the cancel runs on", Kind::TutorialNurse, Before::UnpausableRunning, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GameObject* go = GameObject::Create("Personal");
    // The two arms have different pointer types, so both are cast to the common base to give the
    // conditional one type.
    Staff* staff = row.kind == Kind::Nurse ? static_cast<Staff*>(go->AddComponent<Nurse>())
                                           : static_cast<Staff*>(go->AddComponent<TutorialNurse>());
    Frames(1);
    std::shared_ptr<LongJob> other;
    if (row.before == Before::UnpausableRunning) {
      other = std::make_shared<LongJob>();
      other->agent = staff;
      other->Start();
      staff->currentAction = other;
    }
    staff->OnSelected();
    if (row.before == Before::Conversation) staff->BeginConversation();
    Frames(1);
    // The selection's action may sit in either slot: current when the staff member had nothing to
    // do, replacement while the other action still runs.
    ASSERT_TRUE(staff->IsSelectionAction(staff->currentAction.get()) ||
                staff->IsSelectionAction(staff->ReplacementAction.get()));
    staff->OnDeselected();
    if (row.otherStaysCurrent) {
      EXPECT_EQ(staff->currentAction, other);
      EXPECT_EQ(other->State(), NPCActionStates::InProgress);
    } else {
      EXPECT_EQ(staff->currentAction, nullptr);
    }
    // A wait left in this slot would become current as soon as the running action ended, and the
    // staff member would stand still though nobody has selected it.
    EXPECT_EQ(staff->ReplacementAction, nullptr);
    GameObject::Destroy(go);
    Frames(1);
  }
}

TEST_F(StaffTest, TheNurseIdleJobIsAlwaysValidGivesItsIdleJobOnceAndPausesByCancelling) {
  auto* target = GameObject::Create("Platz")->AddComponent<MoveTarget>();
  const struct {
    const char* name;
    // A factory and not a finished job, so each job is built within its own row's trace. With a
    // single time, such as 20, both ends of the range get that value.
    std::function<Ptr<NurseIdleJob>()> make;
    const char* animation;
    int min, max;
  } rows[] = {
      {"from an idle job", [&] { return std::make_shared<NurseIdleJob>(std::make_shared<IdleJob>(target, "Lean", 3, 7)); },
       "Lean", 3, 7},
      {"from a trigger and a time", [&] { return std::make_shared<NurseIdleJob>(target, "WashHands", 20); }, "WashHands",
       20, 20},
      {"from an animation and a range", [&] { return std::make_shared<NurseIdleJob>(target, "Phone", 5, 9); }, "Phone", 5,
       9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<NurseIdleJob> job = row.make();
    ASSERT_NE(job->job, nullptr);
    EXPECT_EQ(job->job->moveTarget.Get(), target);
    EXPECT_EQ(job->job->animation, row.animation);
    EXPECT_EQ(job->job->time_min, row.min);
    EXPECT_EQ(job->job->time_max, row.max);
    EXPECT_TRUE(job->Valid());
    EXPECT_EQ(job->OnGetNext(), job->job);
    // The idle job is handed out a single time. A second one would make the nurse start the same
    // idling again.
    EXPECT_EQ(job->OnGetNext(), nullptr);
    job->Start();
    job->PauseCurrent();
    EXPECT_TRUE(job->IsCanceled());
  }
}

// ---- the emergency doctor -------------------------------------------------

TEST_F(StaffTest, AnEmergencyDoctorWithoutAWardJobWalksToTheExitAndDisappears) {
  ExitPlace(platform::engine::Vector3{4.0f, 0.0f, 0.0f});
  LogCapture log;
  ERDoc* doc = WalkingERDoc({0.0f, 0.0f, 0.0f});
  // The doctor destroys itself in this test. The handle then answers null, while the plain pointer
  // must not be used any more.
  Handle<ERDoc> alive(doc);
  ASSERT_TRUE(FramesUntil([&] { return std::dynamic_pointer_cast<ChainJob>(doc->currentAction) != nullptr; }, 5));
  auto chain = std::static_pointer_cast<ChainJob>(doc->currentAction);
  EXPECT_TRUE(chain->allowCancel);
  EXPECT_TRUE(doc->AllowJobAbortion);
  ASSERT_TRUE(FramesUntil([&] { return alive.Get() == nullptr; }, 900));
  // It had no pool registration, name or mood of a nurse.
  EXPECT_TRUE(ward->AssignedNurseList().empty());
  // A doctor without an exit disappears as well, but with an error naming the tag. Its absence
  // shows that this one really left by way of the exit.
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Rooms/Exit"));
}

TEST_F(StaffTest, AJobArrivingOnTheWayOutIsTaken) {
  // Far enough that the doctor is still walking after the 30 frames below; at a near exit it could
  // be gone before the job arrives.
  ExitPlace(platform::engine::Vector3{8.0f, 0.0f, 0.0f});
  LogCapture log;
  ERDoc* doc = WalkingERDoc({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(FramesUntil([&] { return std::dynamic_pointer_cast<ChainJob>(doc->currentAction) != nullptr; }, 5));
  Frames(30);
  // On its way.
  EXPECT_GT(doc->GetTransform()->Position().x, 0.01f);
  auto job = std::make_shared<LongJob>();
  ward->AddJob(job);
  ASSERT_TRUE(FramesUntil([&] { return doc->currentAction == job; }, 10));
  EXPECT_FALSE(doc->AllowJobAbortion);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Chainjob"));
  Frames(120);
  // The walk has to stop together with the chain. A doctor that took the job but kept walking
  // would come close to the exit at 8.
  EXPECT_LT(doc->GetTransform()->Position().x, 7.0f);
}

TEST_F(StaffTest, WithoutAnExitTheEmergencyDoctorLeavesWhereItStands) {
  LogCapture log;
  ERDoc* doc = WalkingERDoc({2.0f, 0.0f, 1.0f});
  Handle<ERDoc> alive(doc);
  // Ten frames leave no time for a walk, so the doctor has to go at once when no exit is found.
  ASSERT_TRUE(FramesUntil([&] { return alive.Get() == nullptr; }, 10));
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "ERDoc:Notarzt finds no MoveTarget on an exit tagged [Rooms/Exit]; it leaves where it stands"));
}

// ---- the tutorial nurse -----------------------------------------------------

TEST_F(StaffTest, ATutorialNurseSitsOnlyAtARegisteredSeatMoveTarget) {
  auto* seat = GameObject::Create("Sitz")->AddComponent<MoveTarget>();
  auto* other = GameObject::Create("Schrank")->AddComponent<Fixture>();
  Frames(1);
  // An empty ID would turn this row into the one without an id, so the IDs given in the first
  // frame are checked before the table uses them.
  ASSERT_FALSE(seat->ID.empty());
  ASSERT_FALSE(other->ID.empty());
  const struct {
    const char* name;
    std::string seatId;
    bool sits;
  } rows[] = {
      {"a registered seat", seat->ID, true},
      {"an id that names nothing", "Nirgends", false},
      {"an id of no move target", other->ID, false},
      {"no id", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto* nurse = GameObject::Create("Tutorial")->AddComponent<TutorialNurse>();
    nurse->seatMoveTargetID = row.seatId;
    // Called before the nurse has had a frame, so the action found below stems from this call and
    // not from its start.
    nurse->DoSomething();
    auto sit = std::dynamic_pointer_cast<IdleJob>(nurse->currentAction);
    EXPECT_EQ(sit != nullptr, row.sits);
    if (sit) {
      EXPECT_EQ(sit->moveTarget.Get(), seat);
      EXPECT_EQ(sit->animation, "Sit");
      EXPECT_EQ(sit->time_min, 2147483647);
      EXPECT_EQ(sit->time_max, 2147483647);
    } else {
      // Without a usable seat the nurse gets no substitute action, neither a wait nor an idle
      // place.
      EXPECT_EQ(nurse->currentAction, nullptr);
    }
    GameObject::Destroy(nurse->GetGameObject());
    Frames(1);
  }
}

// ---- models -----------------------------------------------------------------

// Which characters choose a model: a first run dresses every one (the load
// of the unknown model fails with its key in the error), a restored game
// only the emergency doctor that had not been dressed yet.
TEST_F(StaffTest, ARestoredGameChoosesNoNewModelsSaveForAnUndressedEmergencyDoctor) {
  enum class Kind { Nurse, TutorialNurse, GeneralCharacter, ERDoc };
  const struct {
    const char* name;
    Kind kind;
    bool restored;
    bool dressed;
  } rows[] = {
      {"nurse, first run", Kind::Nurse, false, true},
      {"nurse, restored", Kind::Nurse, true, false},
      {"tutorial nurse, first run", Kind::TutorialNurse, false, true},
      {"tutorial nurse, restored", Kind::TutorialNurse, true, false},
      {"general character, first run", Kind::GeneralCharacter, false, true},
      {"general character, restored", Kind::GeneralCharacter, true, false},
      {"emergency doctor, first run", Kind::ERDoc, false, true},
      {"emergency doctor, restored", Kind::ERDoc, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before the character is created, so that it is already in force whenever the character
    // asks whether a game is being restored.
    if (row.restored) UniqueIDManager::pathToLoad = std::string("restored.sav");
    GameObject* go = GameObject::Create("Figur");
    KOVANT_NPC* npc = nullptr;
    switch (row.kind) {
      case Kind::Nurse: npc = go->AddComponent<Nurse>(); break;
      case Kind::TutorialNurse: npc = go->AddComponent<TutorialNurse>(); break;
      case Kind::GeneralCharacter: npc = go->AddComponent<GeneralCharacter>(); break;
      case Kind::ERDoc: npc = go->AddComponent<ERDoc>(); break;
    }
    // The key names no model, so an attempt to dress the character shows up as a logged error. It
    // must be set before the first frame, in which the choice is made.
    npc->Models = {"Tests/Staff/UnknownModel"};
    LogCapture log;
    Frames(2);
    UniqueIDManager::pathToLoad.reset();
    EXPECT_EQ(log.ContainsPart(LogLevel::Error, "Tests/Staff/UnknownModel"), row.dressed);
    if (!row.dressed) {
      // An undressed character of a restored game also keeps its state machine off, so it does not
      // begin to act on its own.
      EXPECT_FALSE(npc->StateMaschineRunning);
    }
    if (auto* doc = dynamic_cast<ERDoc*>(npc)) {
      // The flag is down after dressing in both rows of the doctor, so it asks for no second
      // model.
      EXPECT_FALSE(doc->createModel);
    }
    GameObject::Destroy(go);
    Frames(1);
  }
}

TEST_F(StaffTest, WithoutModelsACharacterRunsAsItIsWithAnError) {
  enum class Kind { Nurse, TutorialNurse, GeneralCharacter, ERDoc };
  const struct {
    const char* name;
    Kind kind;
  } rows[] = {{"nurse", Kind::Nurse},
              {"tutorial nurse", Kind::TutorialNurse},
              {"general character", Kind::GeneralCharacter},
              {"emergency doctor", Kind::ERDoc}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GameObject* go = GameObject::Create("Figur");
    KOVANT_NPC* npc = nullptr;
    switch (row.kind) {
      case Kind::Nurse: npc = go->AddComponent<Nurse>(); break;
      case Kind::TutorialNurse: npc = go->AddComponent<TutorialNurse>(); break;
      case Kind::GeneralCharacter: npc = go->AddComponent<GeneralCharacter>(); break;
      case Kind::ERDoc: npc = go->AddComponent<ERDoc>(); break;
    }
    LogCapture log;
    Frames(1);
    // An empty list is a different case from an unknown key: there is nothing to load, the error
    // names the object, and the state machine starts all the same.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Figur has no Models to choose a model from; it runs without one"));
    EXPECT_TRUE(npc->StateMaschineRunning);
    GameObject::Destroy(go);
    Frames(1);
  }
}

TEST_F(StaffTest, ANurseWithoutAWardPoolJoinsNoneWithAnError) {
  // Only the link is cut, the ward itself still exists. Its empty list of nurses then shows that
  // the nurse did not reach it by another way.
  pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = nullptr;
  LogCapture log;
  auto* nurse = GameObject::Create("Schwester Anna")->AddComponent<Nurse>();
  Frames(1);
  EXPECT_EQ(nurse->logic.Get(), nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "No [NurseManagerLogic] on ["));
  EXPECT_TRUE(ward->AssignedNurseList().empty());
}

}  // namespace
