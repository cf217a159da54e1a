/*
 * Pins down how routines run on the frame loop: when each kind of wait resumes, how nested and
 * awaited routines hand on, and what stopping, failing or losing the owner does. Most tests start
 * a small routine on a Host, advance the engine with Engine::Step and compare the journal, where
 * the component callbacks and the routine's own lines mix in the order they ran. Frame numbers in
 * those lines tell which frame resumed the routine. Later tests go after the bookkeeping: reuse of
 * routine frames, the moment a carried wait is dropped, and a seeded random run against a simple
 * model. State that outlives a test, such as the construction counters, is zeroed by the tests
 * that use it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <random>
#include <array>
#include <utility>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using RoutineTest = EngineTest;

// A host for routines that the tests write as lambdas.
class Host : public Probe {
public:
  using Probe::Probe;
};

// The label names both the object and the journal entries, so callbacks read "H.Update" and log
// lines end in "[H]". The journal is held by pointer and must outlive the host.
Host* MakeHost(Journal& journal, const std::string& label = "H") {
  return GameObject::Create(label)->AddComponent<Host>(&journal, label);
}

TEST_F(RoutineTest, TheFirstStepRunsInsideStartCoroutine) {
  Host* host = MakeHost(journal);
  journal.clear();
  // The journal comes in as a parameter and not as a capture. Parameters are kept in the
  // coroutine's frame, while captures stay in the lambda object, a temporary that is gone once
  // this statement ends.
  Coroutine c = host->StartCoroutine([](Journal& j) -> Routine {
    j.push_back("step 1");
    co_yield nullptr;
    j.push_back("step 2");
  }(journal));
  // Marks the point where control is back in the test, which proves that "step 1" ran during the
  // call itself.
  journal.push_back("returned");
  EXPECT_TRUE(c.IsRunning());
  Engine::Step(0.01);
  // The second step falls after Update and before LateUpdate, the place of the next-frame pass
  // within a frame.
  EXPECT_THAT(journal, ElementsAre("step 1", "returned", "H.Start", "H.Update", "step 2", "H.LateUpdate"));
  EXPECT_FALSE(c.IsRunning());
}

TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameAfterUpdates) {
  Host* host = MakeHost(journal);
  // Uses up frame 1 together with the host's Start, so the journal below shows Update and
  // LateUpdate alone and the routine resumes in frames 2 and 3.
  Engine::Step(0.01);
  journal.clear();
  // Started during a frame's Update phase would be the same; here between frames.
  host->StartCoroutine([](Journal& j) -> Routine {
    for (int i = 0; i < 2; ++i) {
      co_yield WaitForNextFrame();
      j.push_back("resumed at frame " + std::to_string(Time::FrameCount()));
    }
  }(journal));
  Engine::Step(0.01);
  Engine::Step(0.01);
  EXPECT_THAT(journal, ElementsAre("H.Update", "resumed at frame 2", "H.LateUpdate", "H.Update", "resumed at frame 3",
                                   "H.LateUpdate"));
}

class EndOfFrameWatcher : public Probe {
public:
  using Probe::Probe;

protected:
  void Update() override {
    // Called first so that "W.Update" is in the journal before the routine's own entry, which is
    // written during the StartCoroutine below.
    Probe::Update();
    // The flag keeps the watcher to a single routine. Without it every frame would start another.
    if (!started) StartCoroutine(Wait());
    started = true;
  }
  Routine Wait() {
    Note("yield end of frame");
    co_yield WaitForEndOfFrame();
    Note("end of frame " + std::to_string(Time::FrameCount()));
    // Asked for while the end-of-frame pass is running. It must not be served by that same pass,
    // or both entries would carry frame 1.
    co_yield WaitForEndOfFrame();
    Note("end of frame " + std::to_string(Time::FrameCount()));
  }
  bool started = false;
};

TEST_F(RoutineTest, EndOfFrameResumesAfterAllUpdatesAndLateUpdates) {
  GameObject::Create("W")->AddComponent<EndOfFrameWatcher>(&journal, "W");
  GameObject::Create("X")->AddComponent<Probe>(&journal, "X");
  Engine::Step(0.01);
  Engine::Step(0.01);
  EXPECT_EQ(Only("W.end").size(), 2u);
  // Frame 1: yielded in W's Update, resumed after every LateUpdate; the
  // second yield happened in the end-of-frame phase, so it waits for frame 2's.
  const std::vector<std::string> frame1(journal.begin(), journal.begin() + 11);
  EXPECT_THAT(frame1, ElementsAre("W.Awake", "W.OnEnable", "X.Awake", "X.OnEnable", "W.Start", "X.Start", "W.Update",
                                  "W.yield end of frame", "X.Update", "W.LateUpdate", "X.LateUpdate"));
  // Follows the eleven entries compared above, so the first resume comes after both LateUpdate
  // calls.
  EXPECT_EQ(journal[11], "W.end of frame 1");
  EXPECT_EQ(journal.back(), "W.end of frame 2");
}

TEST_F(RoutineTest, TimeScaleZeroFreezesEngineTimeWaitsWhileRealTimeWaitsProceed) {
  // Takes the place of the real clock, which now moves only by Advance. It has to exist before the
  // routines start, since the real-time wait measures from its start.
  ScopedRealClock clock(10.0);
  Host* host = MakeHost(journal);
  host->StartCoroutine([](Journal& j) -> Routine {
    co_yield WaitForSeconds(1.0);
    j.push_back("engine second over");
  }(journal));
  host->StartCoroutine([](Journal& j) -> Routine {
    co_yield WaitForSecondsRealtime(1.0);
    j.push_back("real second over");
  }(journal));
  journal.clear();
  // From here 30 frames of 0.1 s pass. The real clock gains 3 s, engine time gains nothing.
  Time::SetTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) {
    clock.Advance(0.1);
    Engine::Step(0.1);
  }
  EXPECT_THAT(Only("engine"), ElementsAre());
  EXPECT_THAT(Only("real"), ElementsAre("real second over"));
  // Ten frames at full scale supply the whole engine second, of which nothing was used up while
  // time stood still.
  Time::SetTimeScale(1.0f);
  for (int i = 0; i < 10; ++i) Engine::Step(0.1);
  EXPECT_THAT(Only("engine"), ElementsAre("engine second over"));
}

TEST_F(RoutineTest, SecondsWaitsEndInTheFrameThatReachesThem) {
  Host* host = MakeHost(journal);
  std::int64_t endedAt = 0;
  // The result goes out through a reference, so the variable must live as long as the routine may
  // still write to it.
  host->StartCoroutine([](std::int64_t& at) -> Routine {
    co_yield WaitForSeconds(1.0);
    at = Time::FrameCount();
  }(endedAt));
  // Ten frames of 0.1 s reach one second although their sum rounds below it.
  for (int i = 0; i < 10; ++i) Engine::Step(0.1);
  EXPECT_EQ(endedAt, 10);
}

TEST_F(RoutineTest, FixedStepWaitsResumeOncePerFixedStep) {
  Host* host = MakeHost(journal);
  int resumes = 0;
  host->StartCoroutine([](int& n) -> Routine {
    for (;;) {
      // The loop has no end of its own. This yield is what gives control back, once per fixed
      // step.
      co_yield WaitForFixedStep();
      ++n;
    }
  }(resumes));
  Engine::Step(0.1);
  // 0.1 s of frame time holds five fixed steps of 0.02 s, and the routine is resumed in each.
  EXPECT_EQ(resumes, 5);
  Time::SetTimeScale(0.0f);
  // With the time scale at zero no fixed step runs, so the count stays at 5.
  Engine::Step(0.1);
  EXPECT_EQ(resumes, 5);
}

TEST_F(RoutineTest, PredicateWaitsAreCheckedOncePerFrame) {
  Host* host = MakeHost(journal);
  bool open = false;
  int checks = 0;
  int passes = 0;
  host->StartCoroutine([](bool& o, int& c, int& p) -> Routine {
    // The references captured here point at the routine's parameters. Those live in its frame and
    // stay valid while it is suspended.
    co_yield WaitUntil([&] {
      ++c;
      return o;
    });
    ++p;
    // A predicate that is already satisfied still waits for the next pass.
    for (int i = 0; i < 3; ++i) {
      co_yield WaitWhile([] { return false; });
      ++p;
    }
  }(open, checks, passes));
  Engine::Step(0.01);
  Engine::Step(0.01);
  // Two frames give two checks, so the condition is not evaluated at the moment it is yielded.
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(passes, 0);
  open = true;
  Engine::Step(0.01);
  // The opened condition lets the routine on by one step only: the wait it yields next is already
  // satisfied but is first looked at in the following frame.
  EXPECT_EQ(passes, 1);
  Engine::Step(0.01);
  EXPECT_EQ(passes, 2);
}

// Waits the given number of frames between its two notes. With 0 it ends within its first step and
// does not suspend at all.
Routine Child(Journal& j, int frames) {
  j.push_back("child begins");
  for (int i = 0; i < frames; ++i) co_yield nullptr;
  j.push_back("child ends");
}

TEST_F(RoutineTest, ANestedRoutineIsAwaitedAndHandsOnAtOnce) {
  Host* host = MakeHost(journal);
  // Frame 1 passes before the start. The first child then waits through frames 2 and 3, and the
  // parent goes on within frame 3, without a frame lost at the handover.
  Engine::Step(0.01);
  journal.clear();
  host->StartCoroutine([](Journal& j) -> Routine {
    j.push_back("parent begins");
    co_yield Child(j, 2);
    j.push_back("parent goes on at frame " + std::to_string(Time::FrameCount()));
    co_yield Child(j, 0);  // ends in its first step: the parent waits for the next frame pass
    j.push_back("parent ends at frame " + std::to_string(Time::FrameCount()));
  }(journal));
  // Both lines are there before any further frame: the first step of the nested routine also runs
  // inside StartCoroutine.
  EXPECT_THAT(journal, ElementsAre("parent begins", "child begins"));
  for (int i = 0; i < 3; ++i) Engine::Step(0.01);
  EXPECT_THAT(Only("parent"), ElementsAre("parent begins", "parent goes on at frame 3", "parent ends at frame 4"));
  EXPECT_THAT(Only("child"), ElementsAre("child begins", "child ends", "child begins", "child ends"));
}

TEST_F(RoutineTest, ARoutineCanWaitForAStartedRoutineAndForAnOperation) {
  Host* host = MakeHost(journal);
  // Three waits starting before frame 1 end in frame 3, and the routine waiting for the worker
  // goes on in that same frame.
  Coroutine worker = host->StartCoroutine(Child(journal, 3));
  host->StartCoroutine([](Journal& j, Coroutine w) -> Routine {
    // Yielding a handle waits for a routine that was started by itself. Yielding a Routine, as
    // with Child above, hands it over to be run as a nested one.
    co_yield w;
    j.push_back("worker done at frame " + std::to_string(Time::FrameCount()));
    // The scene must be registered before it can be loaded by name. Its builder does nothing, as
    // only the timing matters here.
    SceneManager::RegisterScene("Ward", [](Scene) {});
    auto load = SceneManager::LoadSceneAsync("Ward", LoadSceneMode::Additive);
    co_yield load;
    j.push_back(std::string("scene loaded: ") + (load->IsDone() ? "yes" : "no") + " at frame " +
                std::to_string(Time::FrameCount()));
  }(journal, worker));
  for (int i = 0; i < 5; ++i) Engine::Step(0.01);
  EXPECT_THAT(Only("worker"), ElementsAre("worker done at frame 3"));
  // Requested in frame 3, built at frame 4's boundary, seen after frame 4's Updates.
  EXPECT_THAT(Only("scene"), ElementsAre("scene loaded: yes at frame 4"));
}

// Steps a routine by hand and keeps the integers it yields, passing every
// wait on unchanged (what a result-reading wrapper does).
Routine KeepInts(Routine inner, std::vector<int>& seen) {
  // MoveNext runs the inner routine up to its next yield and returns false once it has ended,
  // which also ends this wrapper.
  while (inner.MoveNext()) {
    // ValueAs gives null when the yield carries no int, so strings and plain waits pass by without
    // being recorded.
    if (const int* value = inner.Current().ValueAs<int>()) seen.push_back(*value);
    // TakeCurrent moves the wait out of the inner routine, so the value has to be read before this
    // line. The engine then serves the wait as if the wrapper had asked for it.
    co_yield inner.TakeCurrent();
  }
}

TEST_F(RoutineTest, YieldedValuesAreReadableByAWrapperThatStepsTheRoutine) {
  Host* host = MakeHost(journal);
  std::vector<int> seen;
  Coroutine c = host->StartCoroutine(KeepInts(
      [](Journal& j) -> Routine {
        co_yield 1;
        co_yield std::string("not an int");
        co_yield WaitForSeconds(0.05);
        j.push_back("after the forwarded wait at frame " + std::to_string(Time::FrameCount()));
        co_yield 2;
      }(journal),
      seen));
  EXPECT_THAT(seen, ElementsAre(1));  // the first step ran inside StartCoroutine
  // Each yielded value costs one frame: the string comes in frame 1 and the 0.05 s wait in frame
  // 2. Three frames of 0.02 s are needed to cover that wait, so it ends in frame 5, and frame 6
  // ends the routine.
  for (int i = 0; i < 6; ++i) Engine::Step(0.02);
  EXPECT_THAT(seen, ElementsAre(1, 2));
  EXPECT_THAT(Only("after"), ElementsAre("after the forwarded wait at frame 5"));
  EXPECT_FALSE(c.IsRunning());
}

TEST_F(RoutineTest, ManualSteppingRaisesTheRoutinesException) {
  // Calling the lambda only creates the routine. Its body first runs with the MoveNext below.
  Routine r = []() -> Routine {
    co_yield 1;
    throw std::runtime_error("step two failed");
  }();
  EXPECT_TRUE(r.MoveNext());
  EXPECT_EQ(*r.Current().ValueAs<int>(), 1);
  // When stepped by hand the exception reaches the caller instead of the log. The routine counts
  // as done afterwards, and another MoveNext returns false without running anything.
  EXPECT_THROW(r.MoveNext(), std::runtime_error);
  EXPECT_TRUE(r.IsDone());
  EXPECT_FALSE(r.MoveNext());
}

TEST_F(RoutineTest, RoutinesStopByHandleAllAtOnceAndFromInside) {
  Host* host = MakeHost(journal);
  int ticks = 0;
  // The counter is passed as a parameter, so each call makes an independent routine and both add
  // to the same number.
  auto ticker = [](int& n) -> Routine {
    for (;;) {
      co_yield nullptr;
      ++n;
    }
  };
  Coroutine a = host->StartCoroutine(ticker(ticks));
  Coroutine b = host->StartCoroutine(ticker(ticks));
  Engine::Step(0.01);
  EXPECT_EQ(ticks, 2);
  host->StopCoroutine(a);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  Engine::Step(0.01);
  // One of the two tickers is left, so this frame adds 1 and not 2.
  EXPECT_EQ(ticks, 3);
  host->StopAllCoroutines();
  Engine::Step(0.01);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);

  host->StartCoroutine([](Host* h, int& n) -> Routine {
    co_yield nullptr;
    ++n;
    h->StopAllCoroutines();  // stops itself: it never resumes again
    co_yield nullptr;
    // Would lift the count to 104 if the stopped routine were resumed. The expected 4 is the 3
    // from before plus the single step above.
    n += 100;
  }(host, ticks));
  Engine::Step(0.01);
  Engine::Step(0.01);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
}

// Counts constructions and destructions of routine locals.
struct Local {
  // The counters are shared by all tests of this program, so a test sets both to zero before it
  // starts a routine.
  static inline int constructed = 0;
  static inline int destroyed = 0;
  Local() { ++constructed; }
  ~Local() { ++destroyed; }
  // Copying is ruled out, so each construction counted belongs to exactly one destruction.
  Local(const Local&) = delete;
  Local& operator=(const Local&) = delete;
};

// While suspended it holds two locals, outer and the current inner. Each resume destroys the inner
// one and constructs another, so the difference of the counters stays at 2.
Routine HoldLocals() {
  Local outer;
  for (;;) {
    Local inner;
    co_yield nullptr;
  }
}

TEST_F(RoutineTest, RoutineLocalsAreDestroyedWithTheirOwner) {
  Local::constructed = 0;
  Local::destroyed = 0;
  Host* host = MakeHost(journal);
  host->StartCoroutine(HoldLocals());
  host->StartCoroutine([]() -> Routine {
    Local held;
    co_yield HoldLocals();  // a nested routine with locals of its own
  }());
  Engine::Step(0.01);
  Engine::Step(0.01);
  // Two routines holding outer and inner, and the parent's own local.
  EXPECT_EQ(Local::constructed - Local::destroyed, 5);
  // Only requests the removal. The routines and their locals have to last until the frame ends,
  // which the unchanged difference of 5 shows.
  Object::Destroy(host->GetGameObject());
  EXPECT_EQ(Local::constructed - Local::destroyed, 5);  // alive until the frame ends
  Engine::Step(0.01);
  // Equal counts mean that the locals of suspended routines were destroyed too, even though their
  // loops were never left in the normal way.
  EXPECT_EQ(Local::constructed, Local::destroyed);
  EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheOwnerStopsItsRoutinesAndDestroysTheirLocals) {
  Local::constructed = 0;
  Local::destroyed = 0;
  Host* host = MakeHost(journal);
  Coroutine c = host->StartCoroutine(HoldLocals());
  Engine::Step(0.01);
  // Takes effect at once: handle and counters are checked without another frame.
  host->SetEnabled(false);
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(Local::constructed, Local::destroyed);
  // Enabling the owner again does not bring the stopped routine back. It would have to be started
  // anew.
  host->SetEnabled(true);
  Engine::Step(0.01);
  EXPECT_FALSE(c.IsRunning());

  // Deactivating the object (here through its parent) does the same.
  GameObject* ward = GameObject::Create("Ward");
  host->GetTransform()->SetParent(ward->GetTransform());
  Coroutine again = host->StartCoroutine(HoldLocals());
  EXPECT_TRUE(again.IsRunning());
  // The host itself is neither disabled nor deactivated here. Its object becoming inactive through
  // the parent is enough.
  ward->SetActive(false);
  EXPECT_FALSE(again.IsRunning());
  EXPECT_EQ(Local::constructed, Local::destroyed);
}

TEST_F(RoutineTest, AnExceptionInARoutineIsLoggedOnceAndEndsIt) {
  LogCapture log;
  Host* host = MakeHost(journal, "Triage");
  int other = 0;
  host->StartCoroutine([](int& n) -> Routine {
    for (;;) {
      co_yield nullptr;
      ++n;
    }
  }(other));
  // Starts after the endless routine and throws in frame 2, half way through the four frames.
  Coroutine failing = host->StartCoroutine([]() -> Routine {
    co_yield nullptr;
    co_yield nullptr;
    throw std::runtime_error("lost the case");
  }());
  for (int i = 0; i < 4; ++i) Engine::Step(0.01);
  EXPECT_FALSE(failing.IsRunning());
  // The other routine gets all four of its steps, so the failure ends neither the pass nor its
  // neighbours.
  EXPECT_EQ(other, 4);
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // The log line names the component's type and its object, which is how a failing routine can be
  // traced to its owner.
  EXPECT_NE(errors[0].find("Exception in routine of (anonymous namespace)::Host on [Triage]: lost the case"),
            std::string::npos)
      << errors[0];
}

TEST_F(RoutineTest, AFailingPredicateFailsItsRoutine) {
  LogCapture log;
  Host* host = MakeHost(journal);
  Coroutine c = host->StartCoroutine([]() -> Routine {
    // The return type is spelled out because a body that just throws would otherwise be deduced as
    // void. The exception comes up when the engine checks the condition, yet it ends the routine
    // as if the routine had thrown it.
    co_yield WaitUntil([]() -> bool { throw std::runtime_error("bad condition"); });
  }());
  Engine::Step(0.01);
  EXPECT_FALSE(c.IsRunning());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "bad condition"));
}

TEST_F(RoutineTest, RoutinesCannotStartOnInactiveOrDisabledComponents) {
  LogCapture log;
  Host* host = MakeHost(journal, "Idle");
  host->GetGameObject()->SetActive(false);
  // The refused start still returns a handle, but an invalid one, and the reason goes to the log
  // instead of being thrown.
  Coroutine c = host->StartCoroutine(HoldLocals());
  EXPECT_FALSE(c.IsValid());
  EXPECT_FALSE(c.IsRunning());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Coroutine could not be started"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "[Idle]"));
}

TEST_F(RoutineTest, StoppingAParentStopsTheNestedRoutineItWaitsFor) {
  Local::constructed = 0;
  Local::destroyed = 0;
  Host* host = MakeHost(journal);
  Coroutine parent = host->StartCoroutine([]() -> Routine { co_yield HoldLocals(); }());
  Engine::Step(0.01);
  // The parent and the nested routine count as two, and stopping the parent takes both away
  // without another frame.
  EXPECT_EQ(Engine::RunningRoutineCount(), 2u);
  host->StopCoroutine(parent);
  EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
  EXPECT_EQ(Local::constructed, Local::destroyed);
}

// Every kind of wait carries exactly its own member: the accessors of the
// others read empty, a move keeps the wait whole, and Clear makes it the
// next frame again with nothing carried.
TEST_F(RoutineTest, EachWaitCarriesOnlyItsOwnMember) {
  Host* host = MakeHost(journal);
  // Never completed: it is here to be recognised by identity when a wait hands it back.
  const auto operation = std::make_shared<AsyncOperation>();
  // This handle is valid, so an empty handle read from another kind of wait cannot compare equal
  // to it.
  const Coroutine started = host->StartCoroutine([]() -> Routine { co_yield nullptr; }());
  struct Case {
    const char* name;
    // A factory and not a finished wait, because each row needs several fresh ones: a wait is used
    // up once it is moved on or its routine is taken.
    std::function<YieldInstruction()> make;
    WaitKind kind;
    double seconds;
    // Tells which accessor should answer. At most one is true per row, and none for the plain
    // passes and the timed waits.
    bool predicate, routine, coroutine, operation, value;
  };
  const Case cases[] = {
      {"next frame", [] { return WaitForNextFrame(); }, WaitKind::NextFrame, 0.0, false, false, false, false, false},
      {"end of frame", [] { return WaitForEndOfFrame(); }, WaitKind::EndOfFrame, 0.0, false, false, false, false,
       false},
      {"fixed step", [] { return WaitForFixedStep(); }, WaitKind::FixedStep, 0.0, false, false, false, false, false},
      {"seconds", [] { return WaitForSeconds(1.5); }, WaitKind::Seconds, 1.5, false, false, false, false, false},
      {"real seconds", [] { return WaitForSecondsRealtime(2.5); }, WaitKind::RealSeconds, 2.5, false, false, false,
       false, false},
      {"until", [] { return WaitUntil([] { return true; }); }, WaitKind::Until, 0.0, true, false, false, false, false},
      {"while", [] { return WaitWhile([] { return false; }); }, WaitKind::While, 0.0, true, false, false, false, false},
      {"nested", [] { return YieldInstruction::WithRoutine([]() -> Routine { co_return; }()); }, WaitKind::Nested, 0.0,
       false, true, false, false, false},
      {"coroutine", [&] { return YieldInstruction::WithCoroutine(started); }, WaitKind::Coroutine, 0.0, false, false,
       true, false, false},
      {"operation", [&] { return YieldInstruction::WithOperation(operation); }, WaitKind::Async, 0.0, false, false,
       false, true, false},
      {"value", [] { return YieldInstruction::WithValue(std::any(42)); }, WaitKind::Value, 0.0, false, false, false,
       false, true},
  };
  // Asks every accessor, including those that should be empty, so a member left over from an
  // earlier content would show.
  const auto expectHolds = [&](const YieldInstruction& y, const Case& c) {
    EXPECT_EQ(y.Kind(), c.kind);
    EXPECT_EQ(y.Seconds(), c.seconds);
    EXPECT_EQ(static_cast<bool>(y.Predicate()), c.predicate);
    EXPECT_EQ(y.NestedRoutine() != nullptr, c.routine);
    EXPECT_EQ(y.AwaitedCoroutine() == started, c.coroutine);
    EXPECT_EQ(y.AwaitedCoroutine().IsValid(), c.coroutine);
    EXPECT_EQ(y.Operation() == operation, c.operation);
    EXPECT_EQ(static_cast<bool>(y.Operation()), c.operation);
    EXPECT_EQ(y.Value().has_value(), c.value);
    EXPECT_EQ(y.ValueAs<int>() != nullptr, c.value);
    // The value may be dereferenced only in the row that has one.
    if (c.value) {
      EXPECT_EQ(*y.ValueAs<int>(), 42);
    }
    // The stored 42 is an int and reading it as a double gives null, so the type has to match and
    // no conversion takes place.
    EXPECT_EQ(y.ValueAs<double>(), nullptr);
  };
  // Its factory is empty and is not called. The row just describes what a wait looks like after
  // Clear.
  const Case cleared = {"cleared", nullptr, WaitKind::NextFrame, 0.0, false, false, false, false, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YieldInstruction made = c.make();
    expectHolds(made, c);
    YieldInstruction moved(std::move(made));
    expectHolds(moved, c);
    // Starts out with 9 seconds so that the move assignment has something to replace: the row with
    // 1.5 must read 1.5, and a row without seconds must read 0.
    YieldInstruction assigned = WaitForSeconds(9.0);
    assigned = std::move(moved);
    expectHolds(assigned, c);
    assigned.Clear();
    expectHolds(assigned, cleared);
    if (c.routine) {
      YieldInstruction nested = c.make();
      // Ownership passes to the caller. A second look into the same wait then finds no routine.
      const std::unique_ptr<Routine> taken = nested.TakeRoutine();
      ASSERT_NE(taken, nullptr);
      EXPECT_TRUE(taken->IsValid());
      EXPECT_EQ(nested.NestedRoutine(), nullptr);
    } else {
      EXPECT_EQ(c.make().TakeRoutine(), nullptr);
    }
  }
}

// A routine that names another pass at every step: each pass runs for it,
// whatever the passes before found waiting.
TEST_F(RoutineTest, ARoutineChangingItsWaitEveryStepResumesInEachWaitsPass) {
  Host* host = MakeHost(journal);
  journal.clear();
  host->StartCoroutine([](Journal& j) -> Routine {
    // This helper is a local of the routine, so it lives in the routine's frame and can be called
    // again after each resume.
    const auto note = [&j](const char* what) {
      // The suffix tells a resume inside a fixed step from one in the passes that run once per
      // frame.
      j.push_back(std::string(what) + " " + std::to_string(Time::FrameCount()) + (Time::InFixedStep() ? " fixed" : ""));
    };
    note("begin");
    co_yield WaitForFixedStep();
    note("fixed step");
    co_yield WaitForEndOfFrame();
    note("end of frame");
    // Asked for at the end of frame 1, so the next pass that can serve it is in frame 2.
    co_yield nullptr;
    note("next frame");
    co_yield WaitForFixedStep();
    note("fixed step");
    // Asked for within frame 3's fixed step. The pass after that frame's Update finds it not yet
    // due, so it ends in frame 4.
    co_yield WaitForSeconds(0.02);
    note("seconds");
    co_yield WaitForEndOfFrame();
    note("end of frame");
  }(journal));
  // One fixed step of 0.02 s in each frame.
  for (int i = 0; i < 5; ++i) Engine::Step(0.02);
  // The fixed step comes first in a frame, even before the host's Start, then Update, the
  // next-frame pass, LateUpdate and the end of frame.
  EXPECT_THAT(journal, ElementsAre("begin 0", "fixed step 1 fixed", "H.Start", "H.Update", "H.LateUpdate",
                                   "end of frame 1", "H.Update", "next frame 2", "H.LateUpdate", "fixed step 3 fixed",
                                   "H.Update", "H.LateUpdate", "H.Update", "seconds 4", "H.LateUpdate",
                                   "end of frame 4", "H.Update", "H.LateUpdate"));
  EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
}

// Routines that stop waiting for a pass (stopped by handle, with their
// disabled owner, by their own exception, by their end, with every routine
// of their owner) leave the pass to the routines that wait for it later.
TEST_F(RoutineTest, RoutinesThatStopWaitingLeaveThePassToLaterOnes) {
  LogCapture log;
  Host* host = MakeHost(journal);
  Host* other = MakeHost(journal, "O");
  Engine::Step(0.02);
  journal.clear();
  // The kind is passed by value and kept in the routine's frame, so it remains valid after the
  // call that made the routine.
  const auto waitForever = [](WaitKind kind) -> Routine {
    for (;;) co_yield YieldInstruction::Of(kind);
  };
  const auto failAfterOneWait = [](WaitKind kind) -> Routine {
    co_yield YieldInstruction::Of(kind);
    throw std::runtime_error("broken");
  };
  const auto endAfterOneWait = [](WaitKind kind) -> Routine { co_yield YieldInstruction::Of(kind); };
  for (WaitKind kind : {WaitKind::FixedStep, WaitKind::EndOfFrame}) {
    SCOPED_TRACE(kind == WaitKind::FixedStep ? "fixed step" : "end of frame");
    Coroutine byHandle = host->StartCoroutine(waitForever(kind));
    host->StopCoroutine(byHandle);
    other->StartCoroutine(waitForever(kind));
    // Disabling stops the routine just started. Enabling straight away makes the owner usable
    // again for the second round of the loop.
    other->SetEnabled(false);
    other->SetEnabled(true);
    host->StartCoroutine(failAfterOneWait(kind));
    host->StartCoroutine(endAfterOneWait(kind));
    host->StartCoroutine(waitForever(kind));
    // The failing and the ending routine both wait once and leave during this frame, one by its
    // exception and one by its end. One endless routine remains for StopAllCoroutines.
    Engine::Step(0.02);
    host->StopAllCoroutines();
    EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
    // Runs the pass once with nobody waiting for it, before a new routine asks for it again.
    Engine::Step(0.02);

    journal.clear();
    host->StartCoroutine([](Journal& j, WaitKind k) -> Routine {
      co_yield YieldInstruction::Of(k);
      j.push_back(std::string("resumed at frame ") + std::to_string(Time::FrameCount()));
    }(journal, kind));
    Engine::Step(0.02);
    // The number is read from the clock because the two rounds run at different frames. The new
    // routine was started just before this frame, so it must have resumed in it and not later.
    EXPECT_THAT(Only("resumed"), ElementsAre("resumed at frame " + std::to_string(Time::FrameCount())));
    EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
  }
  const auto errors = log.Texts(LogLevel::Error);
  // One failing routine per round, so two errors in all.
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& error : errors) EXPECT_NE(error.find(": broken"), std::string::npos) << error;
}
}  // namespace

namespace {

// Fills a local of N bytes with its own mark and checks it after each
// frame: frames that overlapped, or a frame reused while in use, would show
// as a foreign mark.
template <std::size_t N>
Routine MarkedLocals(unsigned char mark, int& wrong, int& ended) {
  // Locals that live across a yield are kept in the coroutine's frame, so N steers the size of
  // that frame.
  std::array<unsigned char, N> local{};
  local.fill(mark);
  for (int frame = 0; frame < 3; ++frame) {
    co_yield nullptr;
    // The check comes right after the resume, when other routines have had a whole frame to write
    // over these bytes.
    for (unsigned char b : local) {
      if (b != mark) ++wrong;
    }
    // Writing the mark again in each frame would also damage a neighbour whose memory overlaps
    // this one, and the neighbour would notice in its own check.
    local.fill(mark);
  }
  // Reached in the third frame after the start, so a routine that was lost or cut short is missing
  // from the total.
  ++ended;
}

// Starts one routine per size, in the order of the list. The mark shifts with the size so that
// neighbours differ: with mark 10, size 40 uses 10 + 40 % 7 = 15 and size 63 uses 10.
template <std::size_t... Sizes>
void StartMarked(Host& host, unsigned char mark, int& wrong, int& ended, std::index_sequence<Sizes...>) {
  (host.StartCoroutine(MarkedLocals<Sizes>(static_cast<unsigned char>(mark + Sizes % 7), wrong, ended)), ...);
}

}  // namespace

TEST_F(RoutineTest, RoutineFramesOfEverySizeKeepTheirLocalsApartAndAreReused) {
  // Sizes below, at and above the pooled classes' limits, started in
  // interleaved rounds and freed in between, so freed frames are handed out
  // again while others still run.
  using Sizes = std::index_sequence<1, 40, 63, 64, 65, 200, 900, 1000, 1100, 5000>;
  // Must equal the number of entries in Sizes, since the expected total of ended routines is
  // worked out from it.
  constexpr int kSizes = 10;
  Host* host = MakeHost(journal);
  int wrong = 0;
  int ended = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // 50 marks times 10 sizes make 500 routines per wave.
    for (int i = 0; i < 50; ++i) StartMarked(*host, static_cast<unsigned char>(i), wrong, ended, Sizes{});
    Engine::Step(0.1);
    Engine::Step(0.1);
    // Half way: a second wave joins the first.
    for (int i = 50; i < 100; ++i) StartMarked(*host, static_cast<unsigned char>(i), wrong, ended, Sizes{});
    // The first wave has one frame to go and ends in the first of these four, while the second
    // wave still runs and ends in the third. The last frame finds nothing to do.
    for (int frame = 0; frame < 4; ++frame) Engine::Step(0.1);
    // Both waves together are 100 marks of 10 sizes, so the total grows by 1000 per round.
    EXPECT_EQ(ended, (round + 1) * 100 * kSizes);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Engine::RunningRoutineCount(), 0u);
}

namespace {

// Next-frame waits that carry something (a predicate, seconds) resume in the
// next frame like any other, and what a wait carries is dropped before the
// routine's next step runs, as stepping it by hand drops it.
TEST_F(RoutineTest, ANextFrameWaitDropsWhatItCarriesBeforeTheNextStep) {
  // The host starts in frame 1, which is then cleared from the journal, so the routine's first
  // resume is in frame 2.
  Host* host = MakeHost(journal);
  Engine::Step(0.01);
  journal.clear();
  // A keepsake that notes when its last holder lets it go.
  auto keepsake = [this](int n) {
    return std::shared_ptr<int>(new int(n), [this](int* p) {
      // The number is read before the delete below. This entry is how the journal learns the exact
      // moment the last reference went.
      journal.push_back("dropped " + std::to_string(*p));
      delete p;
    });
  };
  // The function is taken by value, so the routine keeps its own copy and can call it in later
  // frames.
  Coroutine c = host->StartCoroutine([](Journal& j, std::function<std::shared_ptr<int>(int)> make) -> Routine {
    // The rounds number their keepsakes apart: 1 and 2 in the first, 11 and 12 in the second.
    for (int round = 0; round < 2; ++round) {
      // Made outside the yields: the predicates hold the only references.
      YieldInstruction first =
          YieldInstruction::WithPredicate(WaitKind::NextFrame, [k = make(round * 10 + 1)] { return *k > 0; });
      // Moving passes on the sole reference. With a copy left behind in this local, the keepsake
      // would outlast the wait and its entry would come too late.
      co_yield std::move(first);
      j.push_back("step after predicate at frame " + std::to_string(Time::FrameCount()));
      // The kind decides when a wait ends. As a next-frame wait it resumes one frame later, and
      // the 5 seconds play no part.
      co_yield YieldInstruction::WithSeconds(WaitKind::NextFrame, 5.0);
      j.push_back("step after seconds at frame " + std::to_string(Time::FrameCount()));
      // This predicate would give false, and the routine still goes on in the next frame, because
      // a next-frame wait does not ask it.
      YieldInstruction second =
          YieldInstruction::WithPredicate(WaitKind::NextFrame, [k = make(round * 10 + 2)] { return !k; });
      co_yield std::move(second);
      j.push_back("step after a false predicate at frame " + std::to_string(Time::FrameCount()));
      co_yield nullptr;
      j.push_back("step after nullptr at frame " + std::to_string(Time::FrameCount()));
    }
  }(journal, keepsake));
  // Two rounds of four waits fill frames 2 to 9. Frame 10 is there to show that nothing more
  // comes.
  for (int frame = 0; frame < 9; ++frame) {
    Engine::Step(0.01);
    journal.push_back("frame " + std::to_string(Time::FrameCount()) + " done");
  }
  EXPECT_FALSE(c.IsRunning());
  // Each "dropped" entry stands before the step that follows it in the same frame, so the wait is
  // let go before the routine's code runs on.
  const std::vector<std::string> expected = {"H.Update",
                                             "dropped 1",
                                             "step after predicate at frame 2",
                                             "H.LateUpdate",
                                             "frame 2 done",
                                             "H.Update",
                                             "step after seconds at frame 3",
                                             "H.LateUpdate",
                                             "frame 3 done",
                                             "H.Update",
                                             "dropped 2",
                                             "step after a false predicate at frame 4",
                                             "H.LateUpdate",
                                             "frame 4 done",
                                             "H.Update",
                                             "step after nullptr at frame 5",
                                             "H.LateUpdate",
                                             "frame 5 done",
                                             "H.Update",
                                             "dropped 11",
                                             "step after predicate at frame 6",
                                             "H.LateUpdate",
                                             "frame 6 done",
                                             "H.Update",
                                             "step after seconds at frame 7",
                                             "H.LateUpdate",
                                             "frame 7 done",
                                             "H.Update",
                                             "dropped 12",
                                             "step after a false predicate at frame 8",
                                             "H.LateUpdate",
                                             "frame 8 done",
                                             "H.Update",
                                             "step after nullptr at frame 9",
                                             "H.LateUpdate",
                                             "frame 9 done",
                                             "H.Update",
                                             "H.LateUpdate",
                                             "frame 10 done"};
  EXPECT_EQ(journal, expected);
}

// Dropping what a next-frame wait carries runs its captures' destructors
// with the routine on the stack: a stop from there lets the step run and
// ends the routine after it, and a routine started from there starts at
// once and runs from the next frame on.
TEST_F(RoutineTest, DroppingWhatANextFrameWaitCarriesMayStopOrStartRoutines) {
  // The first pass stops the routine from within the drop, the second starts another one there.
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop);
    // A journal of its own for each pass of the loop. The host writes to it by pointer, so the
    // reset at the end of the body has to come before it goes out of scope.
    Journal notes;
    Host* host = MakeHost(notes, "Aufnahme");
    Engine::Step(0.01);
    // Shared because the callback is made before the routine it is meant to stop. The handle is
    // filled in by the start below, well before the drop in frame 4.
    auto self = std::make_shared<Coroutine>();
    auto onDrop = [&notes, host, self, stop] {
      if (stop) {
        // The routine is already being resumed at this point, so the stop takes effect after the
        // step that is about to run.
        host->StopCoroutine(*self);
        notes.push_back("stopped while dropped");
        return;
      }
      // The new routine takes its first step inside this call, which puts its line ahead of R's
      // step in frame 4. Its next step comes in frame 5.
      host->StartCoroutine([](Journal& j) -> Routine {
        j.push_back("S first step at frame " + std::to_string(Time::FrameCount()));
        for (;;) {
          co_yield nullptr;
          j.push_back("S step at frame " + std::to_string(Time::FrameCount()));
        }
      }(notes));
    };
    *self = host->StartCoroutine([](Journal& j, std::function<void()> dropped) -> Routine {
      // Two plain next-frame waits first, so that the routine is past its
      // first resume when the carrying wait comes.
      co_yield nullptr;
      co_yield nullptr;
      // The wait holds the only reference (made outside the yield, whose
      // temporaries the compiler may not destroy exactly once).
      auto guard = std::shared_ptr<int>(new int(0), [dropped](int* p) {
        delete p;
        // Runs the test's callback out of the destructor of the wait, that is, while the engine is
        // clearing the wait in frame 4.
        dropped();
      });
      YieldInstruction wait =
          YieldInstruction::WithPredicate(WaitKind::NextFrame, [g = std::move(guard)] { return *g == 0; });
      co_yield std::move(wait);
      // The host took frame 1, the two plain waits took frames 2 and 3, and the wait with the
      // guard ends in frame 4.
      j.push_back("R step at frame " + std::to_string(Time::FrameCount()));
      co_yield nullptr;
      j.push_back("R second step at frame " + std::to_string(Time::FrameCount()));
      co_yield nullptr;
    }(notes, onDrop));
    for (int frame = 0; frame < 5; ++frame) Engine::Step(0.01);
    std::vector<std::string> routines;
    for (const auto& line : notes) {
      // Finding the prefix at position 0 means the line is one of the host's own callbacks. Those
      // are left out, so that the routines' lines remain.
      if (line.rfind("Aufnahme.", 0) != 0) routines.push_back(line);
    }
    if (stop) {
      // The step after the drop still runs, but "R second step" is missing: the stop has ended the
      // routine by then.
      EXPECT_THAT(routines, ElementsAre("stopped while dropped", "R step at frame 4"));
      EXPECT_EQ(host->RunningCoroutineCount(), 0u);
    } else {
      EXPECT_THAT(routines, ElementsAre("S first step at frame 4", "R step at frame 4", "R second step at frame 5",
                                        "S step at frame 5", "S step at frame 6"));
      // R has run to its end; S goes on.
      EXPECT_EQ(host->RunningCoroutineCount(), 1u);
    }
    EXPECT_FALSE(self->IsRunning());
    // Ends S, which would otherwise go on writing to a journal that no longer exists.
    Engine::Reset();
  }
}

// A routine that fails after some next-frame waits: logged once with its
// owner, ended, and one waiting for it goes on in the same pass (it ended by
// itself), while the routines after it in the pass still run.
TEST_F(RoutineTest, ARoutineFailingAfterNextFrameWaitsEndsAndHandsOnAtOnce) {
  // With 0 waits the routine fails inside StartCoroutine, with 1 in its first resume, and with 2
  // or 3 after it has been resumed before.
  for (int waits = 0; waits <= 3; ++waits) {
    SCOPED_TRACE(waits);
    // Captured anew for each pass of the loop, so exactly one error is expected each time.
    LogCapture log;
    Journal notes;
    Host* host = MakeHost(notes, "Schockraum");
    Coroutine failing = host->StartCoroutine([](Journal& j, int count) -> Routine {
      for (int i = 0; i < count; ++i) {
        co_yield nullptr;
        j.push_back("failing step " + std::to_string(i + 1) + " at frame " + std::to_string(Time::FrameCount()));
      }
      throw std::runtime_error("Monitor ausgefallen");
    }(notes, waits));
    host->StartCoroutine([](Journal& j, Coroutine awaited) -> Routine {
      // The awaited routine may already have ended when this runs. The waiter then goes on at the
      // next frame and does not hang.
      co_yield awaited;
      j.push_back("waiter on at frame " + std::to_string(Time::FrameCount()));
    }(notes, failing));
    int after = 0;
    // Started last, so its turn comes after the failing routine. Five steps in five frames show
    // that no pass was broken off.
    host->StartCoroutine([](int& n) -> Routine {
      for (;;) {
        co_yield nullptr;
        ++n;
      }
    }(after));
    for (int frame = 0; frame < 5; ++frame) Engine::Step(0.01);
    EXPECT_FALSE(failing.IsRunning());
    // The failing routine and the waiter have ended. The endless counter is the one left.
    EXPECT_EQ(host->RunningCoroutineCount(), 1u);
    EXPECT_EQ(after, 5);
    std::vector<std::string> expected;
    // With 2 waits this gives steps 1 and 2 at frames 1 and 2, and the waiter's line below follows
    // at frame 2, the frame of the failure.
    for (int i = 0; i < waits; ++i)
      expected.push_back("failing step " + std::to_string(i + 1) + " at frame " + std::to_string(i + 1));
    // Failing in its first step (inside StartCoroutine), it has ended before
    // the waiter starts, which then goes on at the first frame.
    expected.push_back("waiter on at frame " + std::to_string(waits == 0 ? 1 : waits));
    std::vector<std::string> routines;
    for (const auto& line : notes) {
      if (line.rfind("Schockraum.", 0) != 0) routines.push_back(line);
    }
    EXPECT_EQ(routines, expected);
    const auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(
        errors[0].find("Exception in routine of (anonymous namespace)::Host on [Schockraum]: Monitor ausgefallen"),
        std::string::npos)
        << errors[0];
    Engine::Reset();
  }
}

// Frames that stop or destroy many owners, start routines and stop single
// ones between passes: every routine left running steps once per frame, in
// the order the routines started, and none that ended steps again.
TEST_F(RoutineTest, RoutinesLeftRunningStepInStartOrderWhileOwnersComeAndGo) {
  auto ticker = [](std::vector<int>& log, int id) -> Routine {
    for (;;) {
      co_yield nullptr;
      log.push_back(id);
    }
  };
  // One entry per routine that should be running. The test keeps this list beside the engine and
  // compares the two after every frame.
  struct Running {
    int id;
    std::size_t host;
    Coroutine handle;
  };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The seed fixes the whole sequence of actions, so a failure can be repeated from the seed and
    // frame number in its message.
    std::mt19937 rng(seed);
    std::vector<int> log;
    std::vector<Host*> hosts;
    // Destroyed owners are marked and not erased. Their pointers must not be used again, and the
    // other indices have to stay valid for the model.
    std::vector<bool> gone;
    std::vector<Running> model;  // in start order
    int nextId = 0;
    // Appends to the end of the model, which keeps it in start order. The ticker writes nothing in
    // its first step, so a routine first shows up in the log with the next frame.
    const auto start = [&](std::size_t h) {
      const int id = nextId++;
      model.push_back({id, h, hosts[h]->StartCoroutine(ticker(log, id))});
    };
    for (int frame = 0; frame < 40; ++frame) {
      // New owners with one to three routines each.
      for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
        hosts.push_back(MakeHost(journal, "H" + std::to_string(hosts.size())));
        gone.push_back(false);
        for (int r = 1 + static_cast<int>(rng() % 3); r > 0; --r) start(hosts.size() - 1);
      }
      for (std::size_t h = 0; h < hosts.size(); ++h) {
        if (gone[h]) continue;
        // Numbers 0 to 3 each pick one action and the other six leave the owner alone, so in a
        // typical frame most owners are untouched.
        switch (rng() % 10) {
          case 0:  // the owner goes, and its routines with it
            // The object itself lasts until the frame ends, yet its routines must not step in the
            // coming frame. So the model drops them right away.
            Object::Destroy(hosts[h]->GetGameObject());
            gone[h] = true;
            std::erase_if(model, [h](const Running& r) { return r.host == h; });
            break;
          case 1:
            hosts[h]->StopAllCoroutines();
            std::erase_if(model, [h](const Running& r) { return r.host == h; });
            break;
          case 2:
            start(h);
            break;
          case 3: {
            // The model is in start order, so this finds the owner's oldest routine that is still
            // running.
            const auto mine = std::find_if(model.begin(), model.end(), [h](const Running& r) { return r.host == h; });
            // Leaves the switch, not the loop: this owner has nothing to stop, and the next one
            // has its turn.
            if (mine == model.end()) break;
            hosts[h]->StopCoroutine(mine->handle);
            model.erase(mine);
            break;
          }
          default:
            break;
        }
      }
      // Keeps the steps of one frame apart, so the comparison shows a routine that stepped twice,
      // not at all or out of turn.
      log.clear();
      Engine::Step(0.01);
      std::vector<int> expected;
      for (const Running& r : model) expected.push_back(r.id);
      ASSERT_EQ(log, expected) << "frame " << frame;
      // The engine's own count must agree too. It would show a stopped routine that no longer
      // steps but is still held.
      ASSERT_EQ(Engine::RunningRoutineCount(), model.size());
    }
    // The tickers refer to the log of this seed, so they have to be gone before it goes out of
    // scope.
    Engine::Reset();
  }
}

}  // namespace

// RunAsRoutineStep answers as StartCoroutine of a routine whose first step
// is the step and which then waits one frame and ends: the same log lines,
// the step run or not alike, and nothing running once the frame has passed.
TEST_F(RoutineTest, RunAsRoutineStepAnswersAsAOneStepRoutineInEveryComponentState) {
  // The last two states are requests only: the component or its object still exists when the step
  // is tried, and is freed at the end of the frame.
  enum class State { Usable, Disabled, InactiveObject, InactiveParent, DestroyRequested, ObjectDestroyRequested };
  struct Case {
    const char* name;
    State state;
    bool throws;
  };
  const Case cases[] = {
      {"usable", State::Usable, false},
      {"usable, the step throws", State::Usable, true},
      {"disabled", State::Disabled, false},
      {"disabled, the step would throw", State::Disabled, true},
      {"inactive object", State::InactiveObject, false},
      {"inactive parent", State::InactiveParent, true},
      {"destroy requested", State::DestroyRequested, false},
      {"its object's destroy requested", State::ObjectDestroyRequested, true},
  };
  // What one run leaves behind for comparison: the log, the number of times the step ran, and the
  // routines still running overall and on the host.
  struct Seen {
    std::vector<LogEntry> log;
    int steps = 0;
    std::size_t runningAfter = 0;
    std::size_t routinesAfter = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](bool oneStep) {
      // Both runs start from a fresh engine and build the same names, so their log texts can be
      // compared word for word.
      Engine::Reset();
      Seen seen;
      // The parent is there for the state in which the host's object is inactive only through an
      // object above it.
      GameObject* parent = GameObject::Create("Ward");
      GameObject* object = GameObject::Create("Bed 3", parent->GetTransform());
      Host* host = object->AddComponent<Host>(&journal, "H");
      const Handle<Host> kept(host);  // the host is freed at a frame's end when destroyed
      switch (c.state) {
        case State::Usable: break;
        case State::Disabled: host->SetEnabled(false); break;
        case State::InactiveObject: object->SetActive(false); break;
        case State::InactiveParent: parent->SetActive(false); break;
        case State::DestroyRequested: Object::Destroy(host); break;
        case State::ObjectDestroyRequested: Object::Destroy(object); break;
      }
      const auto step = [&] {
        // Counted before the throw, so a failing step still counts as having run.
        ++seen.steps;
        if (c.throws) throw std::runtime_error("the registry refused");
      };
      {
        LogCapture log;
        if (oneStep) {
          host->RunAsRoutineStep(step);
        } else {
          // The step is taken by value as a function, so the routine owns it for as long as it
          // lives.
          host->StartCoroutine([](std::function<void()> s) -> Routine {
            s();
            co_yield nullptr;
          }(step));
        }
        // The first frame lets the routine's single wait pass and carries out a requested destroy.
        // After the second, nothing may be left running.
        Engine::Step(0.01);
        Engine::Step(0.01);
        seen.log = log.Entries();
      }
      seen.runningAfter = Engine::RunningRoutineCount();
      // The handle reads null once the host has been freed. The count then keeps its 0 and the
      // stale pointer is not touched.
      if (Host* alive = kept.Get()) seen.routinesAfter = alive->RunningCoroutineCount();
      return seen;
    };
    const Seen routine = run(false);
    const Seen direct = run(true);
    EXPECT_EQ(direct.steps, routine.steps);
    EXPECT_EQ(direct.runningAfter, routine.runningAfter);
    EXPECT_EQ(direct.routinesAfter, routine.routinesAfter);
    // Stops here if the sizes differ, because the loop below indexes both logs by the length of
    // one.
    ASSERT_EQ(direct.log.size(), routine.log.size());
    for (std::size_t i = 0; i < direct.log.size(); ++i) {
      EXPECT_EQ(direct.log[i].level, routine.log[i].level);
      EXPECT_EQ(direct.log[i].text, routine.log[i].text);
    }
    // Guards against the two ways agreeing on a wrong answer: the step must run exactly once on a
    // usable host, even when it throws, and not at all in the other states.
    EXPECT_EQ(routine.steps, c.state == State::Usable ? 1 : 0);
  }
}
