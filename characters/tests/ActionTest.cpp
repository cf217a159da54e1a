/*
 * Drives actions, jobs and state machines step by step and checks which hooks run, in which order
 * and in which frame. Probes write their hook calls into one shared list, which the tests clear
 * between steps and compare with a table. Jobs are mostly driven by hand through StartJob and
 * OnUpdate, without the NPC's own loop; two tests switch that loop on and advance it with Frames.
 * Log captures check the error texts, because much wrong use is reported while the call still goes
 * on.
 */
#include <gtest/gtest.h>

#include "baselib/UniqueIDManager.h"
#include "characters/CharactersTypes.h"
#include "characters/tests/ActionTestSupport.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

namespace chartest {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using Ends = Probe::Ends;
using S = NPCActionStates;

class ActionTest : public CharacterFixture {
protected:
  void SetUp() override {
    CharacterFixture::SetUp();
    characters::Registry();
    Job::EnableFastUpdate = true;
    npc = GameObject::Create("Nurse")->AddComponent<QueueNPC>();
  }
  // EnableFastUpdate is static, so the test that turns it off would otherwise change the tests
  // that run after it.
  void TearDown() override {
    Job::EnableFastUpdate = true;
    CharacterFixture::TearDown();
  }
  Ptr<Probe> P(const std::string& name, Ends ends) { return std::make_shared<Probe>(name, ends, calls); }
  // A job of n actions each ending in its OnStart.
  Ptr<ListJob> InstantJob(int n) {
    auto job = std::make_shared<ListJob>();
    for (int i = 0; i < n; ++i) job->queue.push_back(P(std::to_string(i), Ends::OnStart));
    return job;
  }
  // The agent is set before Start, because starting without one reports an error. The job does not
  // become the NPC's current action, so it moves on only when the test calls OnUpdate.
  void StartJob(const Ptr<Job>& job) {
    job->agent = npc;
    job->Start();
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // rfind with position 0 can match only at the very beginning, so this counts the entries that
    // begin with the prefix: "start" counts "start a" but not "finish start".
    for (const auto& c : *calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // Probes keep a copy of this pointer, so tests empty the list with clear(); a new list here
  // would not receive the calls of probes made earlier.
  Calls calls = std::make_shared<std::vector<std::string>>();
  // Owned by its game object. Its state machine is off until a test sets StateMaschineRunning.
  QueueNPC* npc = nullptr;
};

// Puts one action into a given state, applies one operation and compares the resulting state, the
// hooks and the error. The state checks mostly report rather than block: starting a running action
// logs an error and still runs OnStart, and aborting a completed one changes its state without
// calling OnAbort.
TEST_F(ActionTest, TheProtocolFromEveryState) {
  struct Case {
    const char* what;
    S from;
    bool canceledBefore;
    void (*op)(NPCAction&);
    S to;
    std::vector<std::string> hooks;
    const char* error;
  };
  const Case cases[] = {
      {"start a pending action", S::Pending, false, [](NPCAction& a) { a.Start(); }, S::InProgress, {"start p"}, ""},
      {"start a running one again", S::InProgress, false, [](NPCAction& a) { a.Start(); }, S::InProgress,
       {"start p"}, "Trying to start a job, but the State is [InProgress]! It should be [Pending]. Actor: [Nurse,"},
      {"finish tests no state", S::Aborted, false, [](NPCAction& a) { a.Finish(); }, S::Completed, {"finish p"}, ""},
      {"abort a running action", S::InProgress, false, [](NPCAction& a) { a.Abort(); }, S::Aborted, {"abort p"}, ""},
      {"abort a completed one", S::Completed, false, [](NPCAction& a) { a.Abort(); }, S::Aborted, {}, ""},
      {"abort a pending one", S::Pending, false, [](NPCAction& a) { a.Abort(); }, S::Aborted, {}, ""},
      {"cancel a pending one", S::Pending, false, [](NPCAction& a) { a.Cancel(); }, S::Pending, {},
       "Wrong state!!!! You are not allowed to cancel a action in state: Pending"},
      {"cancel a running one", S::InProgress, false, [](NPCAction& a) { a.Cancel(); }, S::InProgress, {"cancel p"},
       ""},
      {"cancel a running one twice", S::InProgress, true, [](NPCAction& a) { a.Cancel(); }, S::InProgress, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls->clear();
    const Ptr<Probe> a = P("p", Ends::Never);
    a->agent = npc;
    // SetState forces the state without running a hook, so the recorded calls come from the
    // operation alone.
    a->SetState(c.from);
    if (c.canceledBefore) {
      a->Cancel();
      // Drops the "cancel p" of the first cancel, so the empty expectation shows that a second
      // cancel does not call the hook again.
      calls->clear();
    }
    LogCapture log;
    c.op(*a);
    EXPECT_EQ(a->State(), c.to);
    EXPECT_EQ(*calls, c.hooks);
    const auto errors = log.Texts(LogLevel::Error);
    if (*c.error == '\0') {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      // Only the beginning is compared, since the text after the actor's name is not fixed by the
      // table.
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
  }
  LogCapture log;
  P("x", Ends::Never)->Start();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No Actor Assigned!. This needs to be done before starting an action!"));
}

// Follows one queued action through the NPC's loop, where being asked, starting, updating and
// being cleared each take a frame of their own.
TEST_F(ActionTest, AnNpcTakesOneStepPerFrame) {
  // Not running: nothing is asked and nothing starts.
  npc->work.push_back(P("a", Ends::OnUpdate));
  Frames(3);
  EXPECT_EQ(npc->doSomething, 0);
  EXPECT_TRUE(calls->empty());

  npc->StateMaschineRunning = true;
  struct Frame {
    std::vector<std::string> calls;
    // A running total, not a count per frame: it stays 1 while the action lives and becomes 2 when
    // the NPC is idle again and asks an empty queue.
    int asked;
  };
  // Asked, started, updated (completes), replaced by nothing, asked again.
  const Frame frames[] = {{{}, 1}, {{"start a"}, 1}, {{"update a", "finish a"}, 1}, {{}, 1}, {{}, 2}};
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    calls->clear();
    Frames(1);
    EXPECT_EQ(*calls, frames[i].calls);
    EXPECT_EQ(npc->doSomething, frames[i].asked);
  }
}

// A replacement waits in ReplacementAction until the running action ends, and a newer replacement
// takes the place of one still waiting.
TEST_F(ActionTest, ReplacingARunningActionWaitsForItsEnd) {
  npc->StateMaschineRunning = true;
  const Ptr<Probe> first = P("first", Ends::Never);
  npc->SetJobAndCancelCurrent(first);
  EXPECT_EQ(npc->CurrentAction(), first);
  // These frames get the first action started; cancelling it while still Pending would only report
  // an error.
  Frames(2);
  const Ptr<Probe> older = P("older", Ends::Never);
  const Ptr<Probe> second = P("second", Ends::OnUpdate);
  {
    LogCapture log;
    npc->SetJobAndCancelCurrent(older);
    npc->SetJobAndCancelCurrent(second);
    // The older replacement never started: its cancel only reports.
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Wrong state!!!! You are not allowed to cancel a action in state: Pending"));
  }
  EXPECT_TRUE(first->IsCanceled());
  EXPECT_EQ(npc->ReplacementAction, second);
  Frames(3);
  EXPECT_EQ(npc->CurrentAction(), first) << "a cancelled action runs until it ends itself";
  // Ending the action by hand frees the place: one frame makes the replacement current, and two
  // more start and update it, which completes it.
  first->Finish();
  Frames(1);
  EXPECT_EQ(npc->CurrentAction(), second);
  EXPECT_EQ(npc->ReplacementAction, nullptr);
  Frames(2);
  EXPECT_EQ(second->State(), S::Completed);
  // With nothing running the new action is current at once.
  const Ptr<Probe> third = P("third", Ends::Never);
  npc->SetJobAndCancelCurrent(third);
  EXPECT_EQ(npc->CurrentAction(), third);
  EXPECT_FALSE(second->IsCanceled());
}

// With the fast update a job goes through several sub-actions in one OnUpdate, up to a limit that
// stops endless chains of instant actions.
TEST_F(ActionTest, AJobRunsUpTo21SubActionsPerFrame) {
  struct Case {
    int actions;
    // One entry for each OnUpdate until the job ends. With 25 actions the first update starts 21
    // and the second the other 4. With exactly 21 the limit is reached before the job can fetch
    // its end, so a second update starts 0 and finishes.
    std::vector<int> startedPerUpdate;
    bool depthError;
  };
  const Case cases[] = {{0, {0}, false}, {1, {1}, false}, {20, {20}, false}, {21, {21, 0}, true}, {25, {21, 4}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.actions) + " instant actions");
    calls->clear();
    const Ptr<ListJob> job = InstantJob(c.actions);
    StartJob(job);
    LogCapture log;
    int before = 0;
    for (std::size_t u = 0; u < c.startedPerUpdate.size(); ++u) {
      EXPECT_EQ(job->State(), S::InProgress);
      job->OnUpdate();
      // Count covers all updates so far, so the starts of this update are added to the earlier
      // total: for 25 actions it reads 21, then 21 + 4.
      EXPECT_EQ(Count("start"), before + c.startedPerUpdate[u]) << "update " << u;
      before = Count("start");
    }
    EXPECT_EQ(job->State(), S::Completed);
    EXPECT_EQ(log.Contains(LogLevel::Error, "ListJob: Stack overflow protection activated: Over 20 calls detected"),
              c.depthError);
  }
}

// Without the fast update, fetching, starting and updating fall into separate calls, as in the
// NPC's loop. One action therefore needs five updates until the job is completed, two of them
// quiet ones after the action has finished.
TEST_F(ActionTest, TheSlowUpdateTakesOneStepPerFrame) {
  Job::EnableFastUpdate = false;
  const Ptr<ListJob> job = std::make_shared<ListJob>();
  job->queue = {P("a", Ends::OnUpdate)};
  StartJob(job);
  const std::vector<std::vector<std::string>> frames = {{}, {"start a"}, {"update a", "finish a"}, {}, {}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    calls->clear();
    job->OnUpdate();
    EXPECT_EQ(*calls, frames[i]);
  }
  EXPECT_EQ(job->State(), S::Completed);
}

// Three cases of the fast update: a pause between sub-actions, a cancel passed down to the running
// sub-action, and a sub-action that arrives in the wrong state.
TEST_F(ActionTest, JobsPauseRefuseStartedActionsAndCancelTheirSubAction) {
  // WAIT: the next sub-action starts exactly one frame later.
  const Ptr<ListJob> job = std::make_shared<ListJob>();
  job->queue = {job->WAIT(), P("after", Ends::Never)};
  StartJob(job);
  job->OnUpdate();
  EXPECT_EQ(Count("start"), 0);
  job->OnUpdate();
  EXPECT_EQ(*calls, (std::vector<std::string>{"start after", "update after"}));

  // Cancelling the job cancels its running sub-action, which ends it.
  const Ptr<Probe> running = P("running", Ends::OnCancel);
  job->queue = {};
  // The probe in place never ends by itself, so it is finished by hand; the next update can then
  // fetch the new one.
  job->SubAction->Finish();
  job->queue.push_back(running);
  job->OnUpdate();
  ASSERT_EQ(job->SubAction, running);
  job->Cancel();
  // The probe finishes inside its cancel hook, so it is Completed and cancelled at the same time.
  // The job itself ends only in the next update, when its empty queue answers FINISH.
  EXPECT_EQ(running->State(), S::Completed);
  EXPECT_TRUE(running->IsCanceled());
  job->OnUpdate();
  EXPECT_EQ(job->State(), S::Completed);
  EXPECT_EQ(job->PreviousAction, running);

  // A sub-action handed out already started is dropped; the job asks again
  // in the next frame.
  const Ptr<ListJob> second = std::make_shared<ListJob>();
  const Ptr<Probe> started = P("started", Ends::Never);
  // Forced to InProgress so that the job receives an action which is not Pending.
  started->SetState(S::InProgress);
  second->queue = {started, P("fresh", Ends::Never)};
  StartJob(second);
  LogCapture log;
  second->OnUpdate();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "ListJob: The state of the new action [Probe] is [InProgress] instead of [pending]"));
  // With no sub-action left the job fetches again in the next update, where "fresh" is started and
  // updated in one go.
  EXPECT_EQ(second->SubAction, nullptr);
  second->OnUpdate();
  EXPECT_EQ(calls->back(), "update fresh");
  EXPECT_NE(second->GetInfo("").find("ListJob -> ListJob\n Probe -> Probe"), std::string::npos)
      << second->GetInfo("");
}

// Runs a small machine to its end and compares the states it went through. The first probe is
// ended by hand to choose the branch; the later ones end in OnStart, so a single update carries
// the job through to Finish.
TEST_F(ActionTest, AMachineFollowsNextAndAbortStates) {
  struct Case {
    const char* what;
    bool aborts;
    bool cancelFirst;
    std::vector<std::string> history;
  };
  const Case cases[] = {
      {"success goes to the next state", false, false, {"Start", "Next", "Finish"}},
      {"an abort goes to the abort state", true, false, {"Start", "Recover", "Finish"}},
      {"after a cancel abort states are not followed", true, true, {"Start", "Cancelled", "Finish"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new job for each case, since History belongs to the machine and grows with every state
    // entered.
    const auto job = std::make_shared<MachineJob>();
    JSM& m = job->machine;
    const Ptr<Probe> first = P("first", Ends::Never);
    // The first state gets a finished object, because the test must keep hold of it to end it. The
    // other states get functions that make their probe when called. The two names are the states
    // after success and after an abort.
    m.Add("Start", first, std::string("Next"), std::string("Recover"));
    m.Add("Next", [this] { return P("next", Ends::OnStart); }, std::string("Finish"), std::string());
    m.Add("Recover", [this] { return P("recover", Ends::OnStart); }, std::string("Finish"), std::string());
    m.Add("Cancelled", [this] { return P("cancelled", Ends::OnStart); }, std::string("Finish"), std::string());
    m.Add("Finish") = JSM::FINISH;
    m.OnCancel = [] { return Str("Cancelled"); };
    StartJob(job);
    job->OnUpdate();
    // Cancelling reaches both the sub-action and the machine, whose OnCancel picks "Cancelled".
    // The probe ignores its cancel hook, so it is still running when it is aborted below, and
    // "Recover" is passed over.
    if (c.cancelFirst) job->Cancel();
    if (c.aborts) first->Abort();
    else first->Finish();
    job->OnUpdate();
    EXPECT_EQ(job->State(), S::Completed);
    EXPECT_EQ(m.History, c.history);
    EXPECT_EQ(m.CurrentState(), "Finish");
  }
}

// Covers what Add refuses and how GetNext chooses the state to enter.
TEST_F(ActionTest, MachineStatesRegisterOnceAndKeepOrRestartTheirState) {
  JSM m;
  {
    LogCapture log;
    m.Add("Start", [this] { return P("one", Ends::Never); }, std::string("A"), std::string());
    m.Add("Start", [this] { return P("two", Ends::Never); }, std::string("B"), std::string());
    m.Add("Nop", std::make_shared<NopAction>(), std::string(), std::string());
    m.Add("Null", JSM::ActionFunction(), std::string(), std::string());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"State Start already exist", "You are not allowed to give a NopAction as parameter.",
                                        "Action function cannot be null!"}));
  }
  // The refused entries leave no trace: only the first "Start" is kept, with its own action and
  // next state.
  EXPECT_EQ(m.States().size(), 1u);
  ListJob job;
  EXPECT_EQ(std::static_pointer_cast<Probe>(m.GetNext(job))->name, "one");
  EXPECT_EQ(*m.UpcomingState, "A");

  // An empty next state keeps the state, a null one begins again at Start,
  // WAIT re-enters its state; History lists a state once per entry run.
  JSM poll;
  int polls = 0;
  // Here the function returns the action together with its next states, so each entry can decide
  // anew where to go.
  poll.Add("Start", [&] { return JSM::SC(P("s", Ends::Never), std::string("Poll"), std::string()); });
  poll.Add("Poll", [&] { return ++polls < 3 ? poll.WAIT() : JSM::SC(P("p", Ends::Never), std::nullopt, std::string()); });
  // Call 1 enters Start, calls 2 and 3 wait in Poll, and call 4 is the third poll, which gives an
  // action and a null next state. Call 5 is therefore back at Start. The three runs of Poll give
  // one History entry.
  for (int i = 0; i < 5; ++i) poll.GetNext(job);
  EXPECT_EQ(poll.History, (std::vector<std::string>{"Start", "Poll", "Start"}));
  EXPECT_EQ(poll.CurrentState(), "Start");
  EXPECT_EQ(polls, 3);

  // An unknown state ends the job with one error.
  JSM empty;
  LogCapture log;
  // No state is entered, so there is no action to hand out and History stays empty.
  EXPECT_EQ(empty.GetNext(job), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"The statemachine does not contain a \"Start\" state",
                                                                  "Can not find Key: Start"}));
  EXPECT_TRUE(empty.History.empty());
  // Cancel acts once; an empty choice keeps the state.
  int asked = 0;
  empty.OnCancel = [&] {
    ++asked;
    return Str(std::string());
  };
  empty.Cancel();
  empty.Cancel();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(*empty.UpcomingState, "Start");
}

}  // namespace
}  // namespace chartest
