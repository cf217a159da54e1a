// The janitor: its repair jobs, its idling, the player's selection, its save
// record, and the porter that brings a new bed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/Janitor.h"
#include "care/JanitorContent.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "characters/testing/MoveContent.h"
#include "game/core/Clickable.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/Fixture.h"
#include "hospital/GrabObject.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/PorterTypes.h"
#include "hospital/Sink.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/testing/TestSupport.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Vector3;

namespace {

// A monitor that counts its repairs.
class CountingMonitor : public OverviewMonitor {
public:
  // Counts every call, including one made by the test itself. A fixture repaired by hand therefore
  // stands at 1 before a RepairAction runs, and it must still stand at 1 afterwards if that action
  // passed it over.
  int repairs = 0;
  void RepairEvent() override {
    ++repairs;
    // The base call does the real repair. Without it the counter would rise while Broken stayed
    // set, and the tests that check both would contradict each other.
    OverviewMonitor::RepairEvent();
  }
};

// An action the type registry does not know: it cannot be saved.
class UnknownAction : public NPCAction {};

// Shared ground for the janitor and porter tests. The helpers look into the janitor's public state
// (currentAction, jobs, ReplacementAction) rather than waiting for side effects, so a test can
// stop at an exact step of a job. Time moves only through Frames, directly or inside RunUntil, and
// SetUp makes one frame worth one game second.
class JanitorTest : public hosptest::PatientFixture {
protected:
  // The base fixture comes first because it supplies the clock used at the end. The care content
  // and the idle place manager are in place before the scenario runs.
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterCareContent();
    idle = GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
    RunScenario();
    // One game second per frame: the waits take a frame each.
    clock->TIMEMODIFIER = 60.0f;
  }
  void TearDown() override {
    // Both of these are static and outlive the test. A template or load path left behind would
    // change how the next test in the same process starts.
    BedParking::PorterTemplate = kPorterTemplate;
    UniqueIDManager::pathToLoad.reset();
    PatientFixture::TearDown();
  }

  // A janitor from its template at position; it works once it is dressed.
  // Forgets the running game and readies a new scene with the care content,
  // its clock, registry and idle places to load path into.
  void ForgetTheGameToLoadWithCare(const std::string& path) {
    // The reset wipes what was registered, so every kind of content is registered again before
    // anything is created from it. The load path is set before the new scene objects are made.
    // Pointers to objects of the earlier scene must not be used after this call: clock and
    // registry are pointed at new objects here, while idle is not, and callers find or rebuild
    // their janitor, monitors and ward themselves.
    platform::testing::RunResetHooks();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    RegisterCareContent();
    Hospital::Directory::Reset();
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
  }

  // The default position is eight units in front of the wall z = 4 where BrokenMonitor puts its
  // fixtures, so a job has a real walk before its work.
  static Janitor* MakeJanitor(const Vector3& position = {0.0f, 0.0f, -4.0f}) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kJanitorTemplate, position,
                                                              platform::engine::Quaternion::Identity(), nullptr);
    // The name is part of the janitor's log messages. The save record test expects errors that
    // begin with "Janitor:Hausmeister".
    go->SetName("Hausmeister");
    auto* janitor = go->GetComponent<Janitor>();
    // Waits up to 30 frames for the state machine to run. The result is not checked here, so a
    // janitor that never starts shows up later, as a job that makes no progress.
    RunUntil([janitor] { return janitor->StateMaschineRunning; }, 30);
    return janitor;
  }
  // A monitor of class T at x on the wall z = 4, broken, its marker made.
  template <class T = OverviewMonitor>
  static T* BrokenMonitor(const std::string& name, float x) {
    T* monitor = MakeFixture<T>(name);
    monitor->GetTransform()->SetPosition({x, 0.0f, 4.0f});
    monitor->BreakEvent();
    // The marker is not there as soon as BreakEvent returns, so up to ten frames are allowed for
    // it. A JanitorJob built before the marker exists would find nothing to walk to. The check
    // below is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    for (int i = 0; i < 10 && !monitor->brokeTarget; ++i) Frames(1);
    EXPECT_TRUE(monitor->brokeTarget) << name << ": no marker was made";
    return monitor;
  }
  // Tests the condition before each frame, so a condition that already holds costs no frame. It is
  // asked once more for the return value: with maxFrames 3 and a condition that stays false, three
  // frames pass and done is called four times. A condition with side effects, such as the order
  // recorders below, must therefore tolerate being called again in the same frame.
  template <class F>
  static bool RunUntil(F done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }
  // Runs the selection callbacks directly, as a tap would, without needing a camera or any input.
  // The staff member must have a Clickable.
  static void Select(Staff* staff) {
    for (const auto& callback : staff->GetComponent<Clickable>()->OnSelect) callback();
  }
  static void Deselect(Staff* staff) {
    for (const auto& callback : staff->GetComponent<Clickable>()->OnDeselect) callback();
  }
  // Null when the janitor has no action, and also when it is doing something else, such as idling,
  // waiting for the player or carrying out a ChainJob.
  static std::shared_ptr<JanitorJob> CurrentJob(const Janitor* janitor) {
    return std::dynamic_pointer_cast<JanitorJob>(janitor->currentAction);
  }
  // The running step of the janitor's current job, or none.
  static Ptr<NPCAction> Step(const Janitor* janitor) {
    // Casts to the general Job, so it also works for chains and idle jobs. A plain WaitAction as
    // the current action has no step and gives null.
    const auto job = std::dynamic_pointer_cast<Job>(janitor->currentAction);
    return job ? job->SubAction : nullptr;
  }
  // True while the current job waits at the fixture.
  static bool Working(const Janitor* janitor) {
    // All three parts are needed: the job must be a repair job, its step a wait, and that wait
    // already started. A pending wait does not count, so the game seconds counted from here on
    // belong to the work itself.
    const auto wait = std::dynamic_pointer_cast<WaitAction>(Step(janitor));
    return CurrentJob(janitor) && wait && wait->State() == NPCActionStates::InProgress;
  }
  // Measured on the floor plane only. The height is left out, so a marker or fixture placed higher
  // than the janitor's feet does not add to the distance.
  static float Distance(const platform::engine::Component* a, const platform::engine::Component* b) {
    const Vector3 p = a->GetTransform()->Position();
    const Vector3 q = b->GetTransform()->Position();
    return std::hypot(p.x - q.x, p.z - q.z);
  }
  // The class names of the job's steps still queued.
  static std::vector<std::string> Steps(const JanitorJob& job) {
    // The running step has already left the queue and is not listed. A new repair job gives six
    // names, and one that is waiting at its fixture gives only the two behind the wait.
    std::vector<std::string> names;
    for (const auto& step : job.queue) names.push_back(step->TypeName());
    return names;
  }

  IdleTargetManager* idle = nullptr;
};

// ---- the repair job ----------------------------------------------------------------

TEST_F(JanitorTest, TheJobWalksToTheFirstBrokenMarkerWorksTenSecondsAndRepairs) {
  OverviewMonitor* monitor = BrokenMonitor("Monitor 1", 0.0f);
  MoveTarget* place = monitor->GetBrokenMoveTarget();
  // The job picks its target and fills its queue in the constructor, so the steps can be checked
  // before any janitor exists. The fixture must be broken and marked by then.
  auto job = std::make_shared<JanitorJob>(std::vector<Fixture*>{monitor});
  EXPECT_EQ(job->repairDuration, 10);
  EXPECT_EQ(job->GetMoveTarget(), place);
  EXPECT_EQ(Steps(*job), (std::vector<std::string>{"MoveAction", "TurnToAction", "AnimationAction", "WaitAction",
                                                   "RepairAction", "AnimationStopAction"}));
  const auto walk = std::dynamic_pointer_cast<MoveAction>(job->queue[0]);
  EXPECT_EQ(walk->MoveTarget.Get(), place);
  // The walk, the turn and GetMoveTarget must all name the same place. Otherwise the janitor could
  // walk to one fixture and face another.
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  EXPECT_EQ(std::dynamic_pointer_cast<TurnToAction>(job->queue[1])->GetTarget(), place);
  EXPECT_EQ(std::dynamic_pointer_cast<AnimationAction>(job->queue[2])->Trigger, "WashHands");
  EXPECT_EQ(std::dynamic_pointer_cast<WaitAction>(job->queue[3])->Time, 10);

  Janitor* janitor = MakeJanitor();
  LogCapture log;
  janitor->AddJob(job);
  ASSERT_TRUE(RunUntil([&] { return Working(janitor); }));
  EXPECT_LE(Distance(janitor, place), 0.5f);
  EXPECT_TRUE(monitor->Broken);
  // Nine game seconds later it still works; the tenth repairs.
  Frames(9);
  EXPECT_TRUE(monitor->Broken);
  // The limit is generous because the job is completed only after the step behind the repair, the
  // one that stops the animation, has run as well.
  ASSERT_TRUE(RunUntil([&] { return job->State() == NPCActionStates::Completed; }, 200));
  EXPECT_FALSE(monitor->Broken);
  EXPECT_FALSE(monitor->brokeTarget);
  // The fixture's own place must be free again after the repair, or nobody could be sent to use
  // it.
  EXPECT_FALSE(monitor->moveTarget->Blocked());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

// The edge case of two broken monitors, and the mends: the first fixture
// that is broken with a marker is the one walked to; none is an error and a
// job without steps.
TEST_F(JanitorTest, TheJobGoesToTheFirstBrokenFixtureWithAMarkerAndWithoutOneEndsWithAnError) {
  OverviewMonitor* whole = MakeFixture<OverviewMonitor>("Ganz");
  OverviewMonitor* first = BrokenMonitor("Monitor 1", -2.0f);
  Sink* second = BrokenMonitor<Sink>("Waschbecken", 2.0f);
  OverviewMonitor* repaired = BrokenMonitor("Repariert", 4.0f);
  // Broken once and mended again, which differs from the fixture that was never broken. Both must
  // be passed over when the job looks for its target.
  repaired->RepairEvent();
  Frames(1);
  // The rows share the fixtures made above. goesTo also selects the checks: null means that the
  // constructor logs the error and the queue stays empty.
  const struct {
    const char* name;
    std::vector<Fixture*> fixtures;
    Fixture* goesTo;  // none: the error and no steps
    std::vector<Fixture*> repairedAfter;
  } rows[] = {
      {"two broken: the first one's place, both repaired", {first, second}, first, {first, second}},
      {"a whole one first is passed over", {whole, nullptr, second}, second, {second}},
      {"an empty list", {}, nullptr, {}},
      {"only whole or repaired ones", {whole, repaired}, nullptr, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows repair the fixtures they share, so each row first breaks again what an earlier one
    // mended. After the first row both are whole, and the second row needs the Sink broken. The
    // casts give the list one element type, which OverviewMonitor* and Sink* alone would not.
    for (Fixture* f : {static_cast<Fixture*>(first), static_cast<Fixture*>(second)}) {
      if (!f->Broken) {
        f->BreakEvent();
        for (int i = 0; i < 10 && !f->brokeTarget; ++i) Frames(1);
      }
    }
    // Read only after the fixtures are broken again, because a repair removes the marker and the
    // new break brings another.
    MoveTarget* expected = row.goesTo != nullptr ? row.goesTo->GetBrokenMoveTarget() : nullptr;
    // The capture starts before the job is built, since the error about nothing to repair comes
    // from the constructor and not from running the job.
    LogCapture log;
    auto job = std::make_shared<JanitorJob>(row.fixtures);
    EXPECT_EQ(job->GetMoveTarget(), expected);
    if (row.goesTo == nullptr) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, JanitorJob::kNothingToRepair));
      EXPECT_TRUE(job->queue.empty());
    } else {
      EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
      // Fifth of the six steps, behind walk, turn, animation and wait.
      const auto repair = std::dynamic_pointer_cast<RepairAction>(job->queue[4]);
      ASSERT_TRUE(repair);
      // The repair step keeps the whole list in its order and leaves out only null entries. For
      // {whole, nullptr, second} it lists {whole, second}: the unbroken fixture stays listed and
      // is sorted out when the repair runs.
      std::vector<Fixture*> listed;
      for (const auto& h : repair->brokenMonitors) listed.push_back(h.Get());
      std::vector<Fixture*> given;
      for (Fixture* f : row.fixtures)
        if (f != nullptr) given.push_back(f);
      EXPECT_EQ(listed, given);
    }
    Janitor* janitor = MakeJanitor();
    janitor->AddJob(job);
    ASSERT_TRUE(RunUntil([&] { return job->Finished(); }));
    // A job without steps still ends as Completed. If it never finished, the janitor would be
    // stuck on it and the jobs behind it would not run.
    EXPECT_EQ(job->State(), NPCActionStates::Completed);
    for (Fixture* f : row.repairedAfter) EXPECT_FALSE(f->Broken) << f->Name();
    if (row.goesTo != nullptr) {
      // Measured to the fixture and not to its marker, hence slightly looser than the 0.5 in the
      // test above.
      EXPECT_LE(Distance(janitor, row.goesTo), 0.6f);
    } else {
      // It did not walk anywhere.
      const Vector3 at = janitor->GetTransform()->Position();
      // The janitor starts at z = -4, so at.z + 4 is its displacement along z. At the start both
      // terms are zero.
      EXPECT_LE(std::hypot(at.x, at.z + 4.0f), 0.1f);
    }
    EXPECT_FALSE(whole->Broken);
    // The janitor is removed before the next row so that only one is at work. The frame afterwards
    // lets the destruction take effect.
    Object::Destroy(janitor->GetGameObject());
    Frames(1);
  }
}

// RepairAction: a fixture destroyed meanwhile is skipped with a warning, one
// repaired meanwhile is not repaired again.
TEST_F(JanitorTest, TheRepairSkipsDestroyedAndRepairedFixtures) {
  auto* gone = BrokenMonitor<CountingMonitor>("Weg", -2.0f);
  auto* fixed = BrokenMonitor<CountingMonitor>("Schon repariert", 0.0f);
  auto* broken = BrokenMonitor<CountingMonitor>("Kaputt", 2.0f);
  // The action is built while all three are still broken and alive. Only then is one destroyed and
  // one repaired, so the action has to notice both changes when it starts.
  auto repair = std::make_shared<RepairAction>(std::vector<Fixture*>{gone, fixed, broken});
  Object::Destroy(gone->GetGameObject());
  fixed->RepairEvent();
  Frames(1);
  // This one repair is the test's own call. If the action repaired the fixture again, the count
  // checked below would be 2.
  ASSERT_EQ(fixed->repairs, 1);
  Janitor* janitor = MakeJanitor();
  LogCapture log;
  // No job runs this action, so the test sets its agent and starts it by hand. It completes inside
  // Start, which is why the checks need no frame in between.
  repair->agent = janitor;
  repair->Start();
  EXPECT_EQ(repair->State(), NPCActionStates::Completed);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "RepairAction: a fixture to repair is gone; it is skipped"));
  EXPECT_EQ(fixed->repairs, 1);
  EXPECT_EQ(broken->repairs, 1);
  EXPECT_FALSE(broken->Broken);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

// ---- the janitor's own work ------------------------------------------------------------

TEST_F(JanitorTest, JobsQueuedWhileTheJanitorWorksRunOneAfterAnotherInTheirOrder) {
  std::vector<OverviewMonitor*> monitors = {BrokenMonitor("Monitor 1", -3.0f), BrokenMonitor("Monitor 2", 0.0f),
                                            BrokenMonitor("Monitor 3", 3.0f)};
  std::vector<Ptr<JanitorJob>> made;
  for (OverviewMonitor* m : monitors) made.push_back(std::make_shared<JanitorJob>(std::vector<Fixture*>{m}));
  Janitor* janitor = MakeJanitor();
  janitor->AddJob(made[0]);
  // The first job must have left the queue before the others are added. Otherwise the size checked
  // below could be 3 instead of 2.
  ASSERT_TRUE(RunUntil([&] { return CurrentJob(janitor) == made[0]; }, 200));
  janitor->AddJob(made[1]);
  janitor->AddJob(made[2]);
  ASSERT_EQ(janitor->jobs.size(), 2u);
  std::vector<std::size_t> order;
  std::vector<bool> wholeWhenStarted;
  // The condition doubles as a recorder that looks at the current job after each frame. It notes a
  // job only when it differs from the last one noted, so a job running for many frames counts
  // once, while one that came back later would appear twice and fail the comparison.
  RunUntil([&] {
    const auto current = CurrentJob(janitor);
    for (std::size_t i = 0; i < made.size(); ++i) {
      if (current == made[i] && (order.empty() || order.back() != i)) {
        order.push_back(i);
        // The job before it has repaired its monitor.
        wholeWhenStarted.push_back(i == 0 || !monitors[i - 1]->Broken);
      }
    }
    // Stopping at the third job is enough: the comparison of the order then shows that the first
    // two were started before it.
    return made[2]->State() == NPCActionStates::Completed;
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(wholeWhenStarted, (std::vector<bool>{true, true, true}));
  for (OverviewMonitor* m : monitors) EXPECT_FALSE(m->Broken) << m->Name();
  EXPECT_TRUE(janitor->jobs.empty());
}

// Without a job the janitor idles at a nurse idle place that has a fixture;
// with no such place, fixture or manager it waits one game second.
TEST_F(JanitorTest, WithoutAJobTheJanitorIdlesAtANurseIdlePlaceOrWaitsASecond) {
  enum class Place { None, OtherTag, NoFixture, Fixture };
  const struct {
    const char* name;
    Place place;
    bool manager;
    bool idles;
  } rows[] = {
      {"a place started without an idle place manager", Place::Fixture, false, false},
      {"no nurse idle place", Place::None, true, false},
      {"an idle place of another tag", Place::OtherTag, true, false},
      {"a nurse idle place without fixture", Place::NoFixture, true, false},
      {"a nurse idle place with a fixture", Place::Fixture, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Janitor* janitor = MakeJanitor();
    // With the state machine off, the janitor does not choose actions by itself during the frames
    // below. The test calls DoSomething and knows that the result comes from that one call.
    janitor->StateMaschineRunning = false;
    janitor->currentAction = nullptr;
    // Without a manager when the place starts, nobody files it.
    if (!row.manager) {
      // The manager has to be gone before the place is created and started, so it is destroyed
      // first and given a frame to disappear. The row has a perfectly usable place and must still
      // end in the one second wait.
      Object::Destroy(idle->GetGameObject());
      Frames(1);
    }
    MoveTarget* place = nullptr;
    if (row.place != Place::None) {
      GameObject* go = GameObject::Create("Idle");
      place = go->AddComponent<MoveTarget>();
      place->Target = go->GetTransform();
      // Any tag other than the nurse one must be ignored, even on a place that is otherwise
      // registered in the same way.
      place->IdleTags = {row.place == Place::OtherTag ? std::string("VisitorIdleTarget") : Janitor::kIdleTag};
      if (row.place == Place::Fixture) go->AddComponent<Fixture>();
      if (row.manager) idle->RegisterTarget(place);
    }
    // Lets the new place start before the janitor looks for one.
    Frames(1);
    janitor->DoSomething();
    if (row.idles) {
      const auto job = std::dynamic_pointer_cast<IdleJob>(janitor->currentAction);
      ASSERT_TRUE(job);
      EXPECT_EQ(job->moveTarget.Get(), place);
      EXPECT_EQ(job->animation, "WashHands");
    } else {
      const auto wait = std::dynamic_pointer_cast<WaitAction>(janitor->currentAction);
      ASSERT_TRUE(wait);
      EXPECT_EQ(wait->Time, 1);
    }
    // A queued job comes before idling.
    auto job = std::make_shared<JanitorJob>();
    // The idle action is cleared first, so that DoSomething has to choose again. The job needs no
    // fixture, because only the choice is tested: it must become the current action and leave the
    // queue, even where an idle place is available.
    janitor->currentAction = nullptr;
    janitor->AddJob(job);
    janitor->DoSomething();
    EXPECT_EQ(janitor->currentAction, job);
    EXPECT_TRUE(janitor->jobs.empty());
    Object::Destroy(janitor->GetGameObject());
    if (place != nullptr) Object::Destroy(place->GetGameObject());
    Frames(1);
    // Made on demand when the janitor asked.
    if (!row.manager) idle = Manager::GetManager<IdleTargetManager>();
  }
}

// ---- the player's selection -----------------------------------------------------------

// Tapping during the work ends the wait: the monitors are repaired at once
// and the janitor then waits for the player; deselecting drops only that
// wait, so a cancelled repair still repairs.
TEST_F(JanitorTest, TappingCutsTheRunningStepShortTheRepairStillHappensAndDeselectingDropsOnlyTheWait) {
  // The two moments differ in what the tap cuts short: the walk, with the turn and the wait still
  // ahead, or the wait directly in front of the repair.
  enum class TapAt { Walk, Wait };
  const struct {
    const char* name;
    TapAt at;
    bool deselectAtOnce;
  } rows[] = {
      {"tapped during the work, deselected later", TapAt::Wait, false},
      {"tapped on the way, deselected at once", TapAt::Walk, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OverviewMonitor* monitor = BrokenMonitor(std::string("Monitor ") + row.name, 0.0f);
    auto job = std::make_shared<JanitorJob>(std::vector<Fixture*>{monitor});
    // Starts twelve units from the wall instead of eight, which leaves enough walk for the tap to
    // land in the middle of it.
    Janitor* janitor = MakeJanitor({0.0f, 0.0f, -8.0f});
    janitor->AddJob(job);
    if (row.at == TapAt::Wait) {
      ASSERT_TRUE(RunUntil([&] { return Working(janitor); }));
    } else {
      ASSERT_TRUE(RunUntil([&] { return std::dynamic_pointer_cast<MoveAction>(Step(janitor)) != nullptr; }, 200));
      // Some frames pass so that the tap comes during the walk and not at its start. The check
      // after them makes sure that the janitor has not arrived yet.
      Frames(5);
      ASSERT_TRUE(std::dynamic_pointer_cast<MoveAction>(Step(janitor)));
    }
    LogCapture log;
    Select(janitor);
    // Selecting does not replace the job at once. The cancelled job stays current until its steps
    // are through, and the wait for the player is parked in ReplacementAction until then.
    EXPECT_TRUE(job->IsCanceled());
    ASSERT_TRUE(janitor->ReplacementAction);
    EXPECT_TRUE(janitor->IsSelectionAction(janitor->ReplacementAction.get()));
    if (row.deselectAtOnce) {
      Deselect(janitor);
      EXPECT_EQ(janitor->ReplacementAction, nullptr);
      // Deselecting takes back the parked wait but not the cancellation: the same job goes on to
      // its repair, and no selection wait follows it.
      EXPECT_EQ(janitor->currentAction, job);
    }
    // The wait is cut to the next game second: the repair follows at once.
    const int limit = row.at == TapAt::Wait ? 3 : 30;
    EXPECT_TRUE(RunUntil([&] { return !monitor->Broken; }, limit)) << "not repaired within " << limit << " frames";
    ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
    EXPECT_EQ(job->State(), NPCActionStates::Completed);
    // Gives the janitor time to move on from the finished job to whatever comes next.
    Frames(2);
    if (row.deselectAtOnce) {
      EXPECT_FALSE(janitor->IsSelectionAction(janitor->currentAction.get()));
    } else {
      // Now it waits for the player, until deselected.
      ASSERT_TRUE(janitor->currentAction);
      EXPECT_TRUE(janitor->IsSelectionAction(janitor->currentAction.get()));
      Deselect(janitor);
      EXPECT_EQ(janitor->currentAction, nullptr);
    }
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    Object::Destroy(janitor->GetGameObject());
    Frames(1);
  }
}

// The outcome depends on whether the current action has started. With none, or one still pending,
// the new action becomes current at once and a parked replacement is left alone. With a running
// one, that action is cancelled but stays current, and the new action takes the replacement slot,
// whose former holder is cancelled too.
TEST_F(JanitorTest, SetJobAndPauseCurrentCancelsTheRunningActionAndQueuesTheNewOneBehind) {
  enum class Current { None, Pending, Running };
  const struct {
    const char* name;
    Current current;
    bool newIsCurrent;
  } rows[] = {
      {"no current action", Current::None, true},
      {"a pending current action is dropped", Current::Pending, true},
      {"a running action is cancelled", Current::Running, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Janitor* janitor = MakeJanitor();
    // Keeps the janitor from changing the actions that the test puts in place by hand.
    janitor->StateMaschineRunning = false;
    Ptr<WaitAction> current;
    if (row.current != Current::None) {
      // No frame passes between here and the checks, so the lengths of the three waits play no
      // part in the result.
      current = std::make_shared<WaitAction>(50);
      current->agent = janitor;
      if (row.current == Current::Running) current->Start();
    }
    janitor->currentAction = current;
    // A replacement that was already parked and started. It shows whether the call touches the
    // slot: it must survive in the first two rows and be cancelled in the third.
    auto older = std::make_shared<WaitAction>(5);
    older->agent = janitor;
    older->Start();
    janitor->ReplacementAction = older;
    auto incoming = std::make_shared<WaitAction>(7);
    janitor->SetJobAndPauseCurrent(incoming);
    if (row.newIsCurrent) {
      EXPECT_EQ(janitor->currentAction, incoming);
      EXPECT_EQ(janitor->ReplacementAction, older);
      EXPECT_FALSE(older->IsCanceled());
    } else {
      EXPECT_EQ(janitor->currentAction, current);
      EXPECT_TRUE(current->IsCanceled());
      EXPECT_TRUE(older->IsCanceled());
      EXPECT_EQ(janitor->ReplacementAction, incoming);
    }
    Object::Destroy(janitor->GetGameObject());
    Frames(1);
  }
}

// ---- the save record ------------------------------------------------------------------

TEST_F(JanitorTest, TheRecordHoldsTheCurrentActionAndTheQueuedJobsAndLoadRestoresAnyAction) {
  OverviewMonitor* a = BrokenMonitor("Monitor A", -2.0f);
  OverviewMonitor* b = BrokenMonitor("Monitor B", 2.0f);
  Janitor* janitor = MakeJanitor();
  // The actions below are placed only to be saved. With the state machine running, the janitor
  // could carry them out and repair the monitors that later rows still need broken.
  janitor->StateMaschineRunning = false;
  // restoredAs is empty in two different cases, and error tells them apart: without it the row
  // simply has no current action, with it the saved action is made unreadable.
  const struct {
    const char* name;
    Ptr<NPCAction> current;
    std::string restoredAs;  // empty: none, with the error
    const char* error;
  } rows[] = {
      {"a repair job", std::make_shared<JanitorJob>(std::vector<Fixture*>{a}), "JanitorJob", nullptr},
      {"a porter's delivery", std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<WaitAction>(3)}),
       "ChainJob", nullptr},
      {"an idle wait", std::make_shared<WaitAction>(1), "WaitAction", nullptr},
      {"no current action", nullptr, "", nullptr},
      {"an action that cannot be restored", std::make_shared<WaitAction>(1), "",
       "Janitor:Hausmeister could not restore its current action: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    janitor->currentAction = row.current;
    // Filled anew for each row, because the load replaces them. The two jobs differ in their first
    // fixture, so their move targets reveal whether the order was kept.
    janitor->jobs = {std::make_shared<JanitorJob>(std::vector<Fixture*>{b}),
                     std::make_shared<JanitorJob>(std::vector<Fixture*>{a, b})};
    // Differs from the default of 10, so finding 4 after the load proves that the value was stored
    // and not just set again by a constructor.
    janitor->jobs[1]->repairDuration = 4;
    Ptr<SaveGameData> record = janitor->Save();
    ASSERT_TRUE(record && record->BaseData);
    EXPECT_EQ(record->XmlData->Contains(Janitor::kCurrentJobKey), row.current != nullptr);
    // The saved type name is overwritten with one that the registry does not know. Saving succeeds
    // and only the restoring fails, and the queued jobs must still come back.
    if (row.error != nullptr) record->XmlData->GetXmlData(Janitor::kCurrentJobKey)->Data = std::string("Unbekannt");
    const Ptr<XmlData> queued = record->XmlData->GetXmlData(Janitor::kJobsKey);
    ASSERT_TRUE(queued);
    EXPECT_EQ(hosptest::Keys(queued), (std::vector<std::string>{"Items0", "Items1"}));

    // A marker value for the load. It survives only when the record has no current job key; a
    // restored action replaces it, and a failed restore leaves null.
    janitor->currentAction = std::make_shared<NopAction>();
    janitor->jobs.clear();
    LogCapture log;
    janitor->Load(std::make_shared<LoadGameData>(record.get()));
    if (row.error != nullptr) {
      EXPECT_EQ(janitor->currentAction, nullptr);
    } else if (row.current == nullptr) {
      // No key: the current action is left to the framework's members.
      EXPECT_TRUE(std::dynamic_pointer_cast<NopAction>(janitor->currentAction));
    } else {
      ASSERT_TRUE(janitor->currentAction);
      // The restored action must be a new object built from the record. Getting the same pointer
      // back would mean that nothing had been loaded.
      EXPECT_NE(janitor->currentAction, row.current);
      EXPECT_EQ(janitor->currentAction->TypeName(), row.restoredAs);
      // The agent has to be set again on the restored action, since a step without its janitor
      // could not act on anyone.
      EXPECT_EQ(janitor->currentAction->agent.Get(), janitor);
    }
    if (row.error != nullptr) EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.error));
    else EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    ASSERT_EQ(janitor->jobs.size(), 2u);
    EXPECT_EQ(janitor->jobs[0]->GetMoveTarget(), b->GetBrokenMoveTarget());
    // The second job lists {a, b}, and both are still broken, so its target is the marker of a,
    // the first in the list.
    EXPECT_EQ(janitor->jobs[1]->GetMoveTarget(), a->GetBrokenMoveTarget());
    EXPECT_EQ(janitor->jobs[1]->repairDuration, 4);
    EXPECT_EQ(Steps(*janitor->jobs[1]).size(), 6u);
  }
  // An action of a class the registry does not know cannot be saved: an
  // error, and the record goes without it.
  janitor->currentAction = std::make_shared<UnknownAction>();
  LogCapture log;
  Ptr<SaveGameData> record = janitor->Save();
  // The failed action costs only its own entry. A record is still returned, so one action that
  // cannot be saved does not lose the janitor.
  EXPECT_FALSE(record->XmlData->Contains(Janitor::kCurrentJobKey));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Janitor:Hausmeister cannot save its current action"));
}

// A game saved while the janitor works restores the running job where it
// stood and the queued jobs in their order.
TEST_F(JanitorTest, AGameSavedMidRepairRestoresTheRunningJobAndTheQueuedJobsInOrder) {
  UseTempSaveFolder("janitorrepair");
  const auto monitorsOf = [] {
    return std::vector<OverviewMonitor*>{BrokenMonitor("Monitor A", -2.0f), BrokenMonitor("Monitor B", 2.0f),
                                         BrokenMonitor("Monitor C", 5.0f)};
  };
  std::vector<OverviewMonitor*> monitors = monitorsOf();
  Janitor* janitor = MakeJanitor();
  // One job per monitor. The janitor takes the first and the other two stay queued, which is the
  // state the save has to carry.
  for (OverviewMonitor* m : monitors) janitor->AddJob(std::make_shared<JanitorJob>(std::vector<Fixture*>{m}));
  ASSERT_TRUE(RunUntil([&] { return Working(janitor); }));
  // Moves the save into the middle of the wait. Saved at its very start, a wait that began again
  // after the load would look the same as one that went on.
  Frames(3);
  ASSERT_TRUE(Working(janitor));
  // What the wait shows at the moment of the save. It is compared with the restored wait and also
  // bounds the number of frames that the repair may still take.
  const int left = std::dynamic_pointer_cast<WaitAction>(Step(janitor))->Time;
  ASSERT_GT(left, 3);
  const std::string path = UniqueIDManager::Instance()->SaveGame("janitor");
  ASSERT_FALSE(path.empty());

  ForgetTheGameToLoadWithCare(path);
  monitors.clear();
  for (const auto& [name, x] : std::vector<std::pair<std::string, float>>{{"Monitor A", -2.0f}, {"Monitor B", 2.0f},
                                                                          {"Monitor C", 5.0f}}) {
    // Rebuilt under the same names and at the same places, but not broken by the test. That they
    // are Broken further down can only come from the save.
    OverviewMonitor* m = MakeFixture<OverviewMonitor>(name);
    m->GetTransform()->SetPosition({x, 0.0f, 4.0f});
    monitors.push_back(m);
  }
  LogCapture log;
  ASSERT_TRUE(RunSaveGameLoad());
  RunScenario();
  // The clock is a new object, so the pace of one game second per frame has to be set again before
  // frames are counted.
  clock->TIMEMODIFIER = 60.0f;
  janitor = Object::FindObjectOfType<Janitor>();
  ASSERT_NE(janitor, nullptr);
  for (OverviewMonitor* m : monitors) EXPECT_TRUE(m->Broken) << m->Name();
  const auto running = CurrentJob(janitor);
  ASSERT_TRUE(running);
  const auto wait = std::dynamic_pointer_cast<WaitAction>(running->SubAction);
  ASSERT_TRUE(wait);
  EXPECT_EQ(wait->Time, left);
  // Walk, turn and animation are done and must not return, and the wait is the running step. A job
  // restored from its beginning would list more than these two.
  EXPECT_EQ(Steps(*running), (std::vector<std::string>{"RepairAction", "AnimationStopAction"}));
  ASSERT_EQ(janitor->jobs.size(), 2u);
  // A copy of the pointers, because the janitor takes jobs out of its own queue as it starts them.
  // The copy also keeps the jobs alive until their state is read at the end.
  const std::vector<Ptr<JanitorJob>> queued(janitor->jobs.begin(), janitor->jobs.end());

  // The wait goes on where it stood, then the queued jobs follow in order.
  int frames = 0;
  while (monitors[0]->Broken && frames < 30) {
    Frames(1);
    ++frames;
  }
  EXPECT_FALSE(monitors[0]->Broken);
  // Two frames of slack for the change of steps. With 7 seconds left the repair must come within 9
  // frames, which a wait started again at 10 would miss.
  EXPECT_LE(frames, left + 2);
  // Repairing the first monitor must not touch the next one, which belongs to a job still waiting
  // its turn.
  EXPECT_TRUE(monitors[1]->Broken);
  std::vector<std::size_t> order;
  RunUntil([&] {
    for (std::size_t i = 0; i < queued.size(); ++i)
      if (CurrentJob(janitor) == queued[i] && (order.empty() || order.back() != i)) order.push_back(i);
    return queued[1]->State() == NPCActionStates::Completed;
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
  for (OverviewMonitor* m : monitors) EXPECT_FALSE(m->Broken) << m->Name();
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

// A monitor broken before the save is linked to its recreated marker on
// load: a repair job made after the load walks to the marker, repairs, and
// the marker is removed.
TEST_F(JanitorTest, AFixtureBrokenBeforeTheSaveIsRepairedByAJobMadeAfterTheLoad) {
  UseTempSaveFolder("janitorfixture");
  BrokenMonitor("Monitor A", -2.0f);
  Frames(3);
  const std::string path = UniqueIDManager::Instance()->SaveGame("kaputt");
  ASSERT_FALSE(path.empty());

  ForgetTheGameToLoadWithCare(path);
  // The fixture is part of the level and is made whole here. Its Broken state and the link to its
  // marker must both come from the load.
  OverviewMonitor* monitor = MakeFixture<OverviewMonitor>("Monitor A");
  monitor->GetTransform()->SetPosition({-2.0f, 0.0f, 4.0f});
  LogCapture log;
  ASSERT_TRUE(RunSaveGameLoad());
  RunScenario();
  clock->TIMEMODIFIER = 60.0f;
  ASSERT_TRUE(monitor->Broken);
  ASSERT_NE(monitor->GetBrokenMoveTarget(), nullptr) << "the marker is linked again";
  // A handle reads null once its object is destroyed. A plain pointer could not be used for the
  // check after the repair, because the marker is gone by then.
  const platform::engine::Handle<GameObject> marker(monitor->brokeTarget.Get());

  // This janitor was not in the save. The job is built after the load too, so it depends on the
  // fixture's restored link to find its way.
  Janitor* janitor = MakeJanitor();
  janitor->AddJob(std::make_shared<JanitorJob>(std::vector<Fixture*>{monitor}));
  ASSERT_TRUE(RunUntil([&] { return !monitor->Broken; }));
  Frames(2);
  EXPECT_EQ(marker.Get(), nullptr) << "the old marker is removed";
  EXPECT_EQ(monitor->brokeTarget.Get(), nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

// ---- the porter -----------------------------------------------------------------------

class PorterTest : public JanitorTest {
protected:
  void SetUp() override {
    JanitorTest::SetUp();
    // Back to the slower clock, since these tests follow movement and pushing and do not count
    // waits in game seconds.
    clock->TIMEMODIFIER = 1.0f;
    ward = MakeWard("Notaufnahme", {"Bett 1"}, false);
    spot = ward.spots.front();
    MakeBedSources({-6.0f, 0.0f, -6.0f}, {-6.0f, 0.0f, 6.0f});
  }
  // Counts Janitor components, because the porter's template carries no Porter component.
  static std::size_t Porters() { return Object::FindObjectsOfType<Janitor>().size(); }
  // Null while there is no porter, while its current action is not a job, or while the job is at a
  // step other than the push. Callers can therefore poll it from the moment the bed is requested.
  static std::shared_ptr<MoveBedAction> RunningPush() {
    const Janitor* porter = Object::FindObjectOfType<Janitor>();
    const auto chain = porter != nullptr ? std::dynamic_pointer_cast<Job>(porter->CurrentAction()) : nullptr;
    return chain != nullptr ? std::dynamic_pointer_cast<MoveBedAction>(chain->SubAction) : nullptr;
  }
  // The spot's bed delivered and the porter gone, within two minutes.
  void ExpectDelivered(const std::string& bedId) {
    // Ends early once no porter is left, at the latest after 7200 frames. Callers make sure that a
    // porter exists first, because with none the loop would end at once, before any delivery.
    for (int i = 0; i < 60 * 120 && Porters() > 0; ++i) Frames(1);
    EXPECT_EQ(Porters(), 0u) << "the porter leaves through Stations";
    EXPECT_EQ(spot->State(), BedParkingState::Ready);
    // A failed ASSERT leaves only this helper, and the calling test goes on. It guards the lines
    // below, which use the linked bed.
    ASSERT_NE(spot->LinkedBed(), nullptr);
    EXPECT_EQ(spot->LinkedBed()->ID, bedId);
    EXPECT_FALSE(spot->LinkedBed()->IsExtern());
    EXPECT_FALSE(spot->LinkedBed()->IsMoving());
    // The bed must hang under its room again and not stay attached to the porter, which is gone by
    // now.
    EXPECT_EQ(spot->LinkedBed()->GetTransform()->Parent(), ward.room->GetTransform());
  }

  Ward ward;
  BedParking* spot = nullptr;
};

TEST_F(PorterTest, ThePorterTemplateIsAJanitorOnThePushersBodyWithTheTalkPlace) {
  GameObject* go = UniqueIDManager::Instance()->Instantiate(kPorterTemplate, {}, platform::engine::Quaternion::Identity(),
                                                            nullptr);
  auto* janitor = go->GetComponent<Janitor>();
  ASSERT_NE(janitor, nullptr);
  EXPECT_EQ(go->GetComponent<Porter>(), nullptr);
  EXPECT_EQ(janitor->Models, (std::vector<std::string>{kNurseModels[0], kNurseModels[1]}));
  // One of each part.
  EXPECT_EQ(go->GetComponents<Clickable>().size(), 1u);
  EXPECT_EQ(go->GetComponents<Move>().size(), 1u);
  EXPECT_EQ(go->GetComponents<platform::engine::Animator>().size(), 1u);
  EXPECT_NE(go->GetComponent<GrabObject>(), nullptr);
  // The porter's controller with its push triggers.
  auto* animator = go->GetComponent<platform::engine::Animator>();
  // The pushing steps need these triggers on the animator. A janitor template with an ordinary
  // controller would pass the component checks above and still lack the push animations.
  for (const char* trigger : {"PushBed", "PullBed", "ActionFinished"}) {
    bool found = false;
    for (const auto& p : animator->runtimeAnimatorController()->parameters) found = found || p.name == trigger;
    EXPECT_TRUE(found) << trigger;
  }
  // The talk place is looked at only after a frame, when the new object has started.
  Frames(1);
  ASSERT_NE(janitor->moveTarget.Get(), nullptr);
  EXPECT_EQ(janitor->moveTarget->GetGameObject()->Name(), kStaffTalkPlace);
  EXPECT_EQ(go->GetComponent<Clickable>()->MoveTarget.Get(), janitor->moveTarget.Get());
}

TEST_F(PorterTest, ThePorterBringsTheBedThroughTheJanitorAndLeaves) {
  LogCapture log;
  spot->StartRequestANewBed();
  Frames(3);
  ASSERT_EQ(Porters(), 1u);
  ASSERT_EQ(spot->State(), BedParkingState::BedIsOnTheWay);
  Janitor* porter = Object::FindObjectOfType<Janitor>();
  // The stand-in's delivery, step by step, replacing whatever it did.
  const auto chain = std::dynamic_pointer_cast<ChainJob>(porter->CurrentAction());
  ASSERT_TRUE(chain);
  std::vector<std::string> steps;
  // The running step has already left the queue, so it is put in front. The list is then the full
  // delivery whether or not the first step has begun.
  if (chain->SubAction) steps.push_back(chain->SubAction->TypeName());
  for (const Ptr<NPCAction>& step : chain->action_queue) steps.push_back(step->TypeName());
  EXPECT_EQ(steps, (std::vector<std::string>{"MoveAction", "TurnToAction", "GrabBedAction", "MoveBedAction",
                                             "LooseBedAction", "EventAction", "ReleaseMTAction", "MoveAction",
                                             "ReleaseMTAction", "CheckCharacterState", "DestroyNPCAction"}));
  // Read while the bed is still on its way, so that the bed linked to the spot at the end can be
  // shown to be the same one.
  const std::string bedId = spot->BedOnTheWay->ID;
  ExpectDelivered(bedId);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
}

// Saved in the middle of its push and loaded into a new build of the level,
// the porter pushes on, the spot (which kept the bed on its way) is Ready,
// the bed home in its room, and the porter leaves, all without an error.
TEST_F(PorterTest, APorterSavedMidDeliveryGoesOnAfterTheLoad) {
  UseTempSaveFolder("janitorporter");
  spot->StartRequestANewBed();
  // The limit is 3600 frames. The save must fall into the driving part of the push, where porter,
  // bed and spot all refer to one another and none of them is at rest.
  ASSERT_TRUE(RunUntil([] { return RunningPush() && RunningPush()->state == MoveBedAction::kDriving; }, 60 * 60));
  const std::string bedId = spot->BedOnTheWay->ID;
  const std::string path = UniqueIDManager::Instance()->SaveGame("porter");
  ASSERT_FALSE(path.empty());

  ForgetTheGameToLoadWithCare(path);
  // The level is built again with the same ward, spot and bed sources before the load, so that the
  // saved porter and bed find the surroundings they belong to. The old ward and spot belong to the
  // earlier scene and are replaced.
  ward = MakeWard("Notaufnahme", {"Bett 1"}, false);
  spot = ward.spots.front();
  MakeBedSources({-6.0f, 0.0f, -6.0f}, {-6.0f, 0.0f, 6.0f});
  ASSERT_TRUE(RunSaveGameLoad());
  RunScenario();
  ASSERT_EQ(Porters(), 1u);
  const auto push = RunningPush();
  ASSERT_TRUE(push);
  ASSERT_TRUE(push->Bed);
  EXPECT_EQ(push->Bed->ID, bedId);
  EXPECT_EQ(spot->State(), BedParkingState::BedIsOnTheWay) << "the bed on its way is saved";
  // Both must refer to the same bed object. If the load gave the spot and the push a copy each,
  // the porter would deliver a bed that the spot does not expect.
  EXPECT_EQ(spot->BedOnTheWay.Get(), push->Bed.Get());
  LogCapture log;
  ExpectDelivered(bedId);
  // The spot kept the bed on its way, greets its arrival as its own, and the
  // delivery's BedBackInRoom step has its call again: no error at all.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();

  // A porter sent in the loaded game is new: it is dressed and works.
  ASSERT_FALSE(UniqueIDManager::FirstRun());
  // The delivered bed is removed first, because the spot has to be Empty before the second request
  // is made.
  spot->DestroyBed();
  Frames(1);
  ASSERT_EQ(spot->State(), BedParkingState::Empty);
  // A capture of its own, so that messages from the second delivery are judged apart from those of
  // the first.
  LogCapture later;
  spot->StartRequestANewBed();
  Frames(3);
  ASSERT_EQ(Porters(), 1u);
  ASSERT_NE(spot->BedOnTheWay.Get(), nullptr);
  const std::string second = spot->BedOnTheWay->ID;
  ExpectDelivered(second);
  EXPECT_TRUE(later.Texts(LogLevel::Error).empty()) << later.Texts(LogLevel::Error).front();
}

}  // namespace
