/*
 * Runs waits, moves, turns, animations and the jobs built from them on walking characters, and
 * checks how they end, which states an idle job passes through and what survives a save. The
 * fixture provides a flat floor and a clock whose whole game seconds are the measure of time. An
 * action is either started directly with its agent set, or given to a character whose state
 * machine is switched on. The save tests store a character, destroy it, load it into a new one and
 * raise GameRunning before its action goes on. Move targets are shared objects, so tests also
 * check that a character gives them back.
 */
#include <gtest/gtest.h>

#include "baselib/AutoSaver.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/CharactersTypes.h"
#include "characters/StockJobs.h"
#include "characters/tests/ActionTestSupport.h"
#include "characters/tests/CharacterTestSupport.h"
#include "characters/testing/MoveContent.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

namespace chartest {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Vector3;
using S = NPCActionStates;

class StockJobTest : public CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    RegisterMoveContent();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(0.0f, 0.0f, 40.0f, 30.0f, 0.0f));
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
  }
  static WalkerNPC* Npc(const Vector3& at) { return MakeWalker(at); }
  static MoveTarget* Place(const std::string& name, const Vector3& at) { return MakePlace(name, at); }
  // Runs frames until the action has ended (at most limit seconds); answers
  // the game second it ended at.
  int RunUntilEnded(const Ptr<NPCAction>& a, double limit = 30.0) {
    // Counts 60 frames to the second, so the default limit is 1800 frames. Running into the limit
    // is not reported here: the caller has to check the state of the action.
    for (int i = 0; i < static_cast<int>(limit * 60) && !a->Finished(); ++i) Frames(1);
    return clock->TimeStamp();
  }
  // Saves the character, destroys it and loads the save into a new one with
  // its id, as a save game read back from a file does; null when nothing was
  // saved.
  WalkerNPC* SavedAndLoadedAgain(WalkerNPC* npc) {
    // A copy, because the character it belongs to is destroyed before the id is needed again.
    const std::string id = npc->ID;
    // The save has two parts, the members written by AutoSaver and the character's own record.
    // Both are taken before the character is destroyed and are loaded below in the same order.
    const Ptr<XmlData> members = AutoSaver::Save(*npc);
    const Ptr<SaveGameData> record = npc->Save();
    if (!members) return nullptr;
    // As read back from a file: the table holds the saved forms only.
    for (auto& saved : UniqueIDManager::Instance()->objects_to_save) saved.Reference.reset();
    UniqueIDManager::Instance()->stackOverflowProtection.clear();
    // The old character is destroyed and a frame passes before the new one is made, so the two
    // never compete for the id that the new one takes over.
    UniqueIDManager::Instance()->Destroy(npc);
    Frames(1);
    WalkerNPC* loaded = Npc({5.0f, 0.0f, 5.0f});
    // The new character takes the saved id before anything is loaded into it.
    UniqueIDManager::Instance()->Rename(loaded, id);
    AutoSaver::Load(*loaded, members);
    loaded->Load(std::make_shared<LoadGameData>(record.get()));
    return loaded;
  }
  static Ptr<NPCAction> Begun(WalkerNPC* npc, Ptr<NPCAction> a) {
    // Switches the character's state machine on and passes the action back, so that a test can
    // build it, hand it over and keep it in a single line.
    npc->StateMaschineRunning = true;
    npc->SetCurrentAction(a);
    return a;
  }

  TimeManager* clock = nullptr;
};

TEST_F(StockJobTest, WaitsCountGameSeconds) {
  struct Case {
    const char* what;
    int seconds;
    bool cancelAfterOne;
    bool abortAfterOne;
    int endsAfter;  // game seconds after its start; -1: aborted and stays so
  };
  // The cancelled row, traced: the cancel comes after 1 game second and takes hold at the next
  // one, so a wait of 10 ends after 2. Zero and negative times end inside Start and do not get as
  // far as the cancel or the abort.
  const Case cases[] = {
      {"zero finishes in the frame it starts", 0, false, false, 0},
      {"negative finishes at once", -4, false, false, 0},
      {"three seconds", 3, false, false, 3},
      {"cancelled finishes at the next second", 10, true, false, 2},
      {"aborted never completes", 10, false, true, -1},
  };
  WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto wait = std::make_shared<WaitAction>(c.seconds);
    wait->agent = npc;
    const int start = clock->TimeStamp();
    // The wait is started by hand and is not the character's current action. Its seconds still
    // count down while frames run, as the game clock goes on.
    wait->Start();
    if (c.seconds <= 0) {
      EXPECT_EQ(wait->State(), S::Completed);
      continue;
    }
    while (clock->TimeStamp() < start + 1) Frames(1);
    if (c.cancelAfterOne) wait->Cancel();
    if (c.abortAfterOne) wait->Abort();
    const int end = RunUntilEnded(wait, 12.0);
    if (c.endsAfter < 0) {
      // Together with the second before the abort this runs past the full 10 seconds, so a tick
      // that still completed the aborted wait would be noticed.
      Seconds(12.0);
      EXPECT_EQ(wait->State(), S::Aborted);
    } else {
      EXPECT_EQ(wait->State(), S::Completed);
      EXPECT_EQ(end - start, c.endsAfter);
    }
  }
  // Reversed bounds are swapped; equal ones give that time.
  for (int i = 0; i < 20; ++i) {
    // The time is drawn at random, hence the twenty tries. The upper bound is left out: 7 and 4
    // are swapped and can give 4, 5 or 6.
    const int t = WaitAction(7, 4).Time;
    EXPECT_TRUE(t >= 4 && t < 7) << t;
  }
  // Leaving out the upper bound would leave equal bounds with nothing to draw from, so they are a
  // case of their own and give exactly 5.
  EXPECT_EQ(WaitAction(5, 5).Time, 5);
}

TEST_F(StockJobTest, MoveActionsFinishAbortOrStop) {
  WalkerNPC* sitter = Npc({5.0f, 0.0f, 5.0f});
  WalkerNPC* walker = Npc({12.0f, 0.0f, 5.0f});
  MoveTarget* seat = Place("Seat", {5.0f, 0.0f, 9.0f});
  Frames(1);
  // The sitter takes the seat and keeps it, so that both moves of the other character below find
  // it occupied.
  const auto first = Begun(sitter, std::make_shared<MoveAction>(seat, true));
  RunUntilEnded(first);
  ASSERT_EQ(first->State(), S::Completed);
  ASSERT_EQ(seat->Occupant(), sitter->GetGameObject());

  struct Case {
    const char* what;
    bool lock;
    bool abortsAtOnce;
  };
  // A locking move claims its target when it starts, so the occupied seat aborts it inside Start
  // and the listener is not told of an arrival. A move that does not lock walks there first, tells
  // the listener once and only then aborts, because the seat is taken.
  for (const Case& c : {Case{"locking: refused at once", true, true}, Case{"not locking: blocked on arrival", false, false}}) {
    SCOPED_TRACE(c.what);
    int told = 0;
    struct Count : IKovantEventListener {
      // Points to a counter that lives for one pass of the loop, so the listener must not be
      // raised after that pass.
      int* n;
      explicit Count(int* c) : n(c) {}
      EventReturn Raise(OldKovantEventArgs&) override {
        ++*n;
        return EventReturn::RemoveEvent;
      }
      void Load(const Ptr<XmlData>&) override {}
      Ptr<XmlData> Save() override { return nullptr; }
    };
    auto options = std::make_shared<MoveOptions>();
    options->lock_target = c.lock;
    options->onTargetReached = std::make_shared<Count>(&told);
    auto move = std::make_shared<MoveAction>(seat, options);
    move->agent = walker;
    move->Start();
    EXPECT_EQ(move->State() == S::Aborted, c.abortsAtOnce);
    RunUntilEnded(move);
    EXPECT_EQ(move->State(), S::Aborted);
    EXPECT_EQ(told, c.abortsAtOnce ? 0 : 1);
  }

  // Cancelled while walking: the walker stops and the action finishes; a
  // late arrival changes nothing.
  MoveTarget* far = Place("Far", {30.0f, 0.0f, 25.0f});
  Frames(1);
  const auto away = std::make_shared<MoveAction>(far, true);
  away->agent = walker;
  away->Start();
  Seconds(1.0);
  away->Cancel();
  EXPECT_EQ(away->State(), S::Completed);
  const Vector3 stopped = walker->GetTransform()->Position();
  Seconds(1.0);
  EXPECT_LT(Across(walker->GetTransform()->Position(), stopped), 0.05f);
  // The move had locked its target while the walker was still on the way. A cancel has to give
  // that claim back, or nobody else could use the place.
  EXPECT_TRUE(far->Free());
  MoveTarget::TargetReachedEvent late;
  // A blocked arrival aborts a move that is still running, as the case above showed. Here the move
  // has already completed, and its state must not change any more.
  late.IsBlocked = true;
  away->TargetReached(late);
  EXPECT_EQ(away->State(), S::Completed);
  LogCapture log;
  // The constructor itself reports the missing target, since nothing is started here. The object
  // can still be asked for its text without a target to name.
  MoveAction none(nullptr, true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Movetarget is Null!"));
  EXPECT_EQ(none.ToString(), "ERROR -> no MoveTarget set!");
}

TEST_F(StockJobTest, SimpleActionsEndWhereTheyShould) {
  WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
  auto* sound = npc->GetGameObject()->AddComponent<platform::engine::AudioSource>();
  Frames(2);
  LogCapture log;
  // The character is standing in locomotion and has no animation to stop. The action completes
  // anyway and leaves only a warning.
  const auto stop = Begun(npc, std::make_shared<AnimationStopAction>());
  Frames(1);
  EXPECT_EQ(stop->State(), S::Completed);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "The Character [" + npc->ID + "] is already in the locomotion state"));
  struct Case {
    const char* what;
    Ptr<NPCAction> action;
    const char* error;
  };
  // Actions with nothing to do still complete, so a job that contains them does not hang. Of these
  // only the turn without a target counts as an error; playing no sound and releasing nothing pass
  // in silence.
  const Case cases[] = {
      {"a sound plays", std::make_shared<PlaySoundAction>(sound), ""},
      {"no sound", std::make_shared<PlaySoundAction>(), ""},
      {"a trigger is set", std::make_shared<SetAnimationTriggerAction>("Wave"), ""},
      {"a turn without any target", std::make_shared<TurnToAction>(),
       "TurnToAction: Actor [%] has no MoveTarget to turn to"},
      {"releasing nothing", std::make_shared<ReleaseMTAction>(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One capture serves all the cases, so what the case before left in it has to go first.
    log.Clear();
    c.action->agent = npc;
    c.action->Start();
    EXPECT_EQ(c.action->State(), S::Completed);
    std::string error = c.error;
    // The id of the character is known only at run time. The percent sign in the table marks the
    // place where it goes.
    if (const auto at = error.find('%'); at != std::string::npos) error.replace(at, 1, npc->ID);
    if (error.empty()) EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    else EXPECT_TRUE(log.Contains(LogLevel::Error, error));
  }
  // Two sound actions ran, but only the first had a source, so it must have played exactly once.
  EXPECT_EQ(sound->PlayCount(), 1);
}

TEST_F(StockJobTest, IdleJobsUseTheTargetOrAnimateAndCanBeCancelledInTheirWait) {
  struct Case {
    const char* what;
    bool usesTarget;
    bool cancelInWait;
    std::vector<std::string> history;
    int waited;  // game seconds between begin and end (or the animation's start and stop)
  };
  // A target with begin and end actions takes the job through the MT states, and one without makes
  // the job turn and animate by itself. In the cancelled row the job is called off 1 second after
  // begin and the wait ends at the next second, so 2 seconds pass and not 5, while the end action
  // still runs.
  const Case cases[] = {
      {"begin, wait 5, end", true, false,
       {"Start", "MT_Begin", "MT_Wait", "MT_End", "Release", "Check", "Finish"}, 5},
      {"cancelled in the wait still ends", true, true,
       {"Start", "MT_Begin", "MT_Wait", "MT_End", "Release", "Check", "Finish"}, 2},
      {"turn, animate, wait, stop", false, false,
       {"Start", "No_MT_Action", "StartAnimation", "No_MT_Wait", "StopAnimation", "Release", "Check", "Finish"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
    MoveTarget* spot = Place(std::string("Spot ") + c.what, {8.0f, 0.0f, 9.0f});
    Frames(1);
    std::vector<std::pair<std::string, int>> used;
    if (c.usesTarget) {
      spot->Begin = [&] {
        used.emplace_back("begin", clock->TimeStamp());
        return std::make_shared<NopAction>();
      };
      spot->End = [&] {
        used.emplace_back("end", clock->TimeStamp());
        return std::make_shared<NopAction>();
      };
    }
    // Equal bounds fix the wait at 5 seconds, so that the time between begin and end can be
    // compared exactly.
    auto job = std::make_shared<IdleJob>(spot, "WashHands", 5, 5);
    Begun(npc, job);
    if (c.cancelInWait) {
      // Waits at most 20 seconds for the walk and the begin action. The assertion below tells a
      // job that got stuck earlier from one that reached its wait.
      for (int i = 0; i < 20 * 60 && job->jsm->CurrentState() != "MT_Wait"; ++i) Frames(1);
      ASSERT_EQ(job->jsm->CurrentState(), "MT_Wait");
      while (clock->TimeStamp() < used.at(0).second + 1) Frames(1);
      job->Cancel();
    }
    RunUntilEnded(job, 30.0);
    EXPECT_EQ(job->State(), S::Completed);
    EXPECT_EQ(job->jsm->History, c.history);
    if (c.usesTarget) {
      ASSERT_EQ(used.size(), 2u);
      EXPECT_EQ(used[0].first, "begin");
      EXPECT_EQ(used[1].second - used[0].second, c.waited);
      EXPECT_FALSE(npc->GetComponent<platform::engine::Animator>()->IsTriggerSet("WashHands"));
    }
    EXPECT_TRUE(spot->Free()) << "released at the end";
    EXPECT_EQ(npc->GetComponent<Move>()->OccupiedMoveTarget(), nullptr);
  }
}

// A cancel stops the idle animation only once it has been started: a
// character called away on its walk or its turn releases the target and is
// checked, without stopping an animation it never began (which would warn
// that it is in locomotion already) and without a target's end action.
TEST_F(StockJobTest, AnIdleJobCancelledAnywhereWindsDownOnceStoppingOnlyAStartedAnimation) {
  struct Case {
    const char* what;
    bool usesTarget;
    const char* cancelIn;  // the state entered last when the cancel comes
    std::vector<std::string> history;
    int ends;  // runs of the target's end action
    int wait = 30;    // the idle wait, seconds
    int midStep = 2;  // frames into the step when the cancel comes
  };
  // The expected history depends on how far the job had come. Before the animation or the begin
  // action has run there is nothing to undo, so Release follows directly; after that,
  // StopAnimation or MT_End comes first. Release, Check and Finish close all the rows.
  const Case cases[] = {
      {"walking to an animation place", false, "Start", {"Start", "Release", "Check", "Finish"}, 0},
      {"walking to a place with begin and end", true, "Start", {"Start", "Release", "Check", "Finish"}, 0},
      {"turning to the place", false, "No_MT_Action", {"Start", "No_MT_Action", "Release", "Check", "Finish"}, 0},
      {"animating", false, "No_MT_Wait",
       {"Start", "No_MT_Action", "StartAnimation", "No_MT_Wait", "StopAnimation", "Release", "Check", "Finish"}, 0},
      {"waiting at a place with begin and end", true, "MT_Wait",
       {"Start", "MT_Begin", "MT_Wait", "MT_End", "Release", "Check", "Finish"}, 1},
      // Already winding down: the step under way goes on, none runs twice.
      {"stopping the animation", false, "StopAnimation",
       {"Start", "No_MT_Action", "StartAnimation", "No_MT_Wait", "StopAnimation", "Release", "Check", "Finish"}, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
    MoveTarget* spot = Place(std::string("Cut spot ") + c.what, {12.0f, 0.0f, 14.0f});
    // Facing away from the walk, so that the turn takes frames.
    spot->GetTransform()->SetRotation(platform::engine::Quaternion::Euler(0.0f, 200.0f, 0.0f));
    Frames(1);
    int ends = 0;
    if (c.usesTarget) {
      spot->Begin = [] { return std::make_shared<NopAction>(); };
      spot->End = [&ends] {
        ++ends;
        return std::make_shared<NopAction>();
      };
    }
    // Both bounds are the same, so the length is fixed. At 30 seconds the wait is still running
    // when the cancel comes; the last row uses 2, so that the job reaches StopAnimation of its own
    // accord.
    auto job = std::make_shared<IdleJob>(spot, "WashHands", c.wait, c.wait);
    Begun(npc, job);
    for (int i = 0; i < 20 * 60 && job->jsm->CurrentState() != c.cancelIn; ++i) Frames(1);
    ASSERT_EQ(job->jsm->CurrentState(), c.cancelIn);
    // Going two frames further into the step shows that a cancel also works in the middle of it.
    // The last row uses 0 and cancels in the frame in which StopAnimation is first seen, before
    // that step can be over.
    Frames(c.midStep);
    ASSERT_EQ(job->jsm->CurrentState(), c.cancelIn) << "the step still runs when the cancel comes";
    LogCapture log;
    job->Cancel();
    RunUntilEnded(job, 30.0);
    EXPECT_EQ(job->State(), S::Completed);
    EXPECT_EQ(job->jsm->History, c.history);
    EXPECT_EQ(ends, c.ends);
    // Comparing with an empty list, and not just asking whether it is empty, prints the unexpected
    // messages when the test fails.
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{});
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
    EXPECT_TRUE(spot->Free());
    EXPECT_EQ(npc->GetComponent<Move>()->OccupiedMoveTarget(), nullptr);
  }
}

TEST_F(StockJobTest, ChainJobsRefuseOrAllowACancel) {
  struct Case {
    bool allowCancel;
    S endState;
    int stillQueued;
  };
  // Without allowCancel the cancel is refused with an error, and both the running wait and the
  // queued step stay. With it the queue is emptied and the wait is cancelled too, which ends it at
  // the next game second, well within the 3 seconds below.
  for (const Case& c : {Case{false, S::InProgress, 1}, Case{true, S::Completed, 0}}) {
    SCOPED_TRACE(c.allowCancel ? "allowCancel" : "no allowCancel");
    WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
    Frames(1);
    auto wait = std::make_shared<WaitAction>(30);
    auto job = std::make_shared<ChainJob>(c.allowCancel, std::vector<Ptr<NPCAction>>{
                                                             wait, std::make_shared<SetAnimationTriggerAction>("Wave")});
    Begun(npc, job);
    // The job hands out its first step in the second frame, so after three frames the wait is
    // running and the cancel meets an active step.
    Frames(3);
    LogCapture log;
    job->Cancel();
    EXPECT_EQ(log.ContainsPart(LogLevel::Error, "OnCancel() was called on a Chainjob with active SubActions"),
              !c.allowCancel);
    // The running step is no longer in the queue: of the two steps one is under way, which leaves
    // 1 when the cancel is refused.
    EXPECT_EQ(static_cast<int>(job->action_queue.size()), c.stillQueued);
    Seconds(3.0);
    EXPECT_EQ(job->State(), c.endState);
    EXPECT_EQ(wait->State(), c.allowCancel ? S::Completed : S::InProgress);
  }
}

TEST_F(StockJobTest, AnNpcSavedInAChainJobWaitIsLoadedAndGoesOn) {
  WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
  Frames(1);
  auto job = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<WaitAction>(5),
                                                                    std::make_shared<SetAnimationTriggerAction>("Wave")});
  Begun(npc, job);
  npc->ActionVariables.Set("parent", "Bed 3");
  const int start = clock->TimeStamp();
  while (clock->TimeStamp() < start + 2) Frames(1);
  // The save must catch the chain inside its wait, so this makes sure that the first step is still
  // the active one after 2 of its 5 seconds.
  ASSERT_TRUE(std::dynamic_pointer_cast<WaitAction>(job->SubAction));

  WalkerNPC* loaded = SavedAndLoadedAgain(npc);
  ASSERT_NE(loaded, nullptr);

  EXPECT_TRUE(loaded->StateMaschineRunning);
  EXPECT_EQ(loaded->ActionVariables.At("parent"), "Bed 3");
  const auto chain = std::dynamic_pointer_cast<ChainJob>(loaded->CurrentAction());
  ASSERT_TRUE(chain);
  // The character that ran the job before the save is gone. The loaded job must point to the new
  // one, or its steps would act on a destroyed object.
  EXPECT_EQ(chain->agent.Get(), loaded);
  EXPECT_EQ(chain->State(), S::InProgress);
  ASSERT_EQ(chain->action_queue.size(), 1u);
  const auto wait = std::dynamic_pointer_cast<WaitAction>(chain->SubAction);
  ASSERT_TRUE(wait);
  // The save keeps what is left of the wait and not its full length: 5 seconds less the 2 already
  // waited.
  EXPECT_EQ(wait->Time, 3);
  EXPECT_EQ(wait->State(), S::InProgress);
  // Nothing counts until the game runs again; then the rest of the wait.
  Seconds(4.0);
  EXPECT_EQ(wait->Time, 3);
  // A loaded wait stands still until this event is raised. The end is therefore measured from here
  // and must come after the remaining 3 seconds.
  GameRunning running;
  EventManager::Raise(running);
  const int resumed = clock->TimeStamp();
  const int ended = RunUntilEnded(chain);
  EXPECT_EQ(chain->State(), S::Completed);
  EXPECT_EQ(ended - resumed, 3);
  // The step that was still queued at the save has run after the wait, so the queue was loaded
  // along with the step in progress.
  EXPECT_EQ(chain->PreviousAction->TypeName(), "SetAnimationTriggerAction");
}

TEST_F(StockJobTest, AnIdleJobLoadedFromASaveWindsDownAndReleasesItsTarget) {
  // The target and the wait are not part of the save, so a loaded idle job
  // cannot go on with its visit: it stops an animation it had started,
  // releases the target, checks the character and ends, without an error.
  struct Case {
    const char* what;
    const char* savedIn;  // the state the job is saved in
    std::vector<std::string> afterLoad;
  };
  // While the character is still turning, no animation has begun, so the loaded job goes straight
  // to Release. Saved during the animation, it has to stop that first.
  const Case cases[] = {
      {"saved while turning to the target", "No_MT_Action", {"Release", "Check", "Finish"}},
      {"saved while animating", "No_MT_Wait", {"StopAnimation", "Release", "Check", "Finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
    MoveTarget* spot = Place(std::string("Idle spot ") + c.what, {8.0f, 0.0f, 9.0f});
    Frames(1);
    auto job = std::make_shared<IdleJob>(spot, "WashHands", 30, 30);
    Begun(npc, job);
    for (int i = 0; i < 20 * 60 && job->jsm->CurrentState() != c.savedIn; ++i) Frames(1);
    ASSERT_EQ(job->jsm->CurrentState(), c.savedIn);

    LogCapture log;
    WalkerNPC* loaded = SavedAndLoadedAgain(npc);
    ASSERT_NE(loaded, nullptr);
    const auto idle = std::dynamic_pointer_cast<IdleJob>(loaded->CurrentAction());
    ASSERT_TRUE(idle);
    // The loaded history may already hold states from before the save. Its length is noted here so
    // that only the states entered from now on are compared.
    const std::size_t before = idle->jsm->History.size();
    GameRunning running;
    EventManager::Raise(running);
    RunUntilEnded(idle, 60.0);
    EXPECT_EQ(idle->State(), S::Completed);
    const std::vector<std::string> after(idle->jsm->History.begin() + static_cast<std::ptrdiff_t>(before),
                                         idle->jsm->History.end());
    EXPECT_EQ(after, c.afterLoad);
    EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Can not find Key")) << "the loaded machine has its states";
    EXPECT_EQ(loaded->GetComponent<Move>()->OccupiedMoveTarget(), nullptr);
  }
}

TEST_F(StockJobTest, TheCharacterCheckWaitsForALeftTriggerToBeTakenBeforeItReports) {
  // An action that ends by setting its trigger ("ActionFinished" after a bed
  // push) is followed at once by the check; the animator takes the trigger
  // in a later step. The check waits for it, up to its settle time, and
  // reports only a trigger still set then.
  struct Case {
    const char* what;
    int takenAfterFrames;  // -1: nothing takes the trigger
    bool reported;
  };
  const Case cases[] = {
      {"nothing left set", 0, false},
      {"taken two frames later", 2, false},
      {"never taken", -1, true},
  };
  // The list of triggers to check is static and shared by all characters. It is kept here and put
  // back at the end, so that later tests find it as it was.
  const std::vector<std::string> triggersBefore = Character::anim_trigger;
  Character::anim_trigger = {"ActionFinished"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkerNPC* npc = Npc({5.0f, 0.0f, 5.0f});
    Frames(2);
    auto* anim = npc->GetComponent<platform::engine::Animator>();
    ASSERT_NE(anim, nullptr);
    // In the first row the trigger is never set, so the check has nothing to wait for.
    if (c.takenAfterFrames != 0) anim->SetTrigger("ActionFinished");
    LogCapture log;
    const auto check = Begun(npc, std::make_shared<CheckCharacterState>());
    int frames = 0;
    for (; frames < 120 && !check->Finished(); ++frames) {
      // With 2, two frames run while the trigger is set, and it is taken before the third. With -1
      // the numbers never match, so the trigger stays set until the check gives up waiting and
      // reports it.
      if (frames == c.takenAfterFrames) anim->ResetTrigger("ActionFinished");
      Frames(1);
    }
    EXPECT_EQ(check->State(), S::Completed);
    EXPECT_EQ(log.Contains(LogLevel::Error, "Actor: [" + npc->ID + "] has a trigger set: ActionFinished"), c.reported);
    // A character that stays wrong is reported after the settle time, not
    // held up longer.
    if (c.reported) {
      // The settle time in frames at 60 to the second, with two more for starting and ending the
      // check.
      EXPECT_LE(frames, static_cast<int>(CheckCharacterState::kSettleSeconds * 60) + 2);
    }
    anim->ResetTrigger("ActionFinished");
    UniqueIDManager::Instance()->Destroy(npc);
    Frames(1);
  }
  Character::anim_trigger = triggersBefore;
}

TEST_F(StockJobTest, EveryActionClassIsMadeAgainFromItsName) {
  const auto& registry = characters::Registry();
  for (const char* name :
       {"NopAction", "WaitAction", "MoveAction", "MoveToPointAction", "TurnToAction", "SitDownAction", "AnimationAction",
        "SetAnimationTriggerAction", "AnimationStopAction", "PlaySoundAction", "ReleaseMTAction", "CheckCharacterState",
        "DestroyNPCAction", "ChainJob", "IdleJob", "MTBeginJob", "MTEndJob", "ActionProviderBegin", "ActionProviderEnd",
        "JSM", "SC", "MoveOptions"}) {
    SCOPED_TRACE(name);
    // The classes sit under two name prefixes. The second is tried only when the first finds
    // nothing, so the table can give the short names alone.
    const platform::ClassInfo* cls = registry.FindClassByFullName(std::string("Brindlewood.Characters.") + name);
    if (cls == nullptr) cls = registry.FindClassByFullName(std::string("Brindlewood.Characters.JSM.") + name);
    ASSERT_NE(cls, nullptr);
    // Being listed in the registry is not enough, since a class may be known without being
    // creatable. This is asserted before Create is called.
    ASSERT_TRUE(cls->CanCreate());
    EXPECT_NE(cls->Create(), nullptr);
  }
}

}  // namespace
}  // namespace chartest
