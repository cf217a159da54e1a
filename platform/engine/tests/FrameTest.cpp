#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using ::testing::ElementsAre;

namespace {

using FrameTest = EngineTest;

// Starts routines that note where in the frame they resume.
class Phases : public Probe {
public:
  using Probe::Probe;

protected:
  void Start() override {
    Probe::Start();
    StartCoroutine(NextFrame());
    StartCoroutine(EndOfFrame());
    StartCoroutine(FixedStep());
  }
  Routine NextFrame() {
    co_yield nullptr;
    Note("routine next frame");
  }
  Routine EndOfFrame() {
    co_yield nullptr;  // into the next frame's routine phase first
    co_yield WaitForEndOfFrame();
    Note("routine end of frame");
  }
  Routine FixedStep() {
    co_yield WaitForFixedStep();
    Note("routine fixed step");
  }
};

TEST_F(FrameTest, OneFrameRunsItsPhasesInOrder) {
  GameObject::Create("P")->AddComponent<Phases>(&journal, "P")->NoteFixedSteps();
  Engine::Step(0.0);  // Start: the routines begin waiting
  journal.clear();
  SceneManager::RegisterScene("Level", [this](Scene) { journal.push_back("scene built"); });
  SceneManager::LoadScene("Level", LoadSceneMode::Additive);
  MainThreadQueue::Post([this] { journal.push_back("main-thread job"); });
  Engine::Step(0.02);  // exactly one fixed step
  EXPECT_THAT(journal, ElementsAre("main-thread job", "scene built", "P.FixedUpdate", "P.routine fixed step",
                                   "P.Update", "P.routine next frame", "P.LateUpdate", "P.routine end of frame"));
}

TEST_F(FrameTest, UpdatesRunInCreationOrder) {
  GameObject* b = GameObject::Create("B");
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Probe>(&journal, "first");
  b->AddComponent<Probe>(&journal, "second");
  a->AddComponent<Probe>(&journal, "third");
  Engine::Step(0.01);
  std::vector<std::string> updates;
  for (const auto& line : journal) {
    if (line.ends_with(".Update")) updates.push_back(line);
  }
  EXPECT_THAT(updates, ElementsAre("first.Update", "second.Update", "third.Update"));
}

class Thrower : public Probe {
public:
  using Probe::Probe;

protected:
  void Update() override {
    Probe::Update();
    throw InvalidOperationException("bed is broken");
  }
};

TEST_F(FrameTest, AThrowingUpdateIsLoggedAndTheNextComponentStillUpdates) {
  LogCapture log;
  GameObject::Create("Bed 3")->AddComponent<Thrower>(&journal, "T");
  GameObject::Create("Nurse")->AddComponent<Probe>(&journal, "N");
  Engine::Step(0.01);
  Engine::Step(0.01);
  EXPECT_THAT(Only("N.Update"), ElementsAre("N.Update", "N.Update"));
  EXPECT_THAT(Only("T.LateUpdate"), ElementsAre("T.LateUpdate", "T.LateUpdate"));  // the rest of its frame goes on
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Exception in Update of (anonymous namespace)::Thrower on [Bed 3]: "
                           "InvalidOperationException: bed is broken"),
            std::string::npos)
      << errors[0];
}

class FailingAwake : public ScriptBehaviour {
protected:
  void Awake() override { throw std::runtime_error("no data"); }
};

TEST_F(FrameTest, ThrowingCreationCallbacksAreLoggedAndAddComponentReturns) {
  LogCapture log;
  GameObject* go = GameObject::Create("Broken");
  auto* c = go->AddComponent<FailingAwake>();
  EXPECT_NE(c, nullptr);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Exception in Awake of"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "on [Broken]: no data"));
}

TEST_F(FrameTest, TimeScaleScalesEngineTimeAndZeroPausesIt) {
  EXPECT_EQ(Time::FrameCount(), 0);
  Engine::Step(0.1);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
  Time::SetTimeScale(0.5f);
  Engine::Step(0.1);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::ScaledTime(), 0.15f);
  Time::SetTimeScale(0.0f);
  Engine::Step(0.1);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::ScaledTime(), 0.15f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.3f);
  EXPECT_EQ(Time::FrameCount(), 3);
}

TEST_F(FrameTest, InvalidTimeSettingsAreRefusedAndChangeNothing) {
  Time::SetTimeScale(2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {-1.0f, -0.0001f, nan, inf}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Time::SetTimeScale(bad), ArgumentOutOfRangeException);
    EXPECT_EQ(Time::TimeScale(), 2.0f);
  }
  for (float bad : {0.0f, -1.0f, nan}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Time::SetFixedDeltaTime(bad), ArgumentOutOfRangeException);
    EXPECT_THROW(Time::SetMaximumDeltaTime(bad), ArgumentOutOfRangeException);
  }
  EXPECT_THROW(Engine::Step(-0.1), ArgumentOutOfRangeException);
  EXPECT_THROW(Engine::Step(std::numeric_limits<double>::infinity()), ArgumentOutOfRangeException);
  EXPECT_EQ(Time::FrameCount(), 0);
}

TEST_F(FrameTest, ALongFrameIsCappedAtTheMaximumDelta) {
  Time::SetMaximumDeltaTime(0.25f);
  Engine::Step(2.0);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 2.0f);
}

class FixedCounter : public ScriptBehaviour {
public:
  int steps = 0;
  float seenDelta = 0;

protected:
  void FixedUpdate() override {
    ++steps;
    seenDelta = Time::DeltaTime();
  }
};

TEST_F(FrameTest, FixedStepsFollowScaledTime) {
  auto* counter = GameObject::Create("F")->AddComponent<FixedCounter>();
  Engine::Step(0.0);  // started: fixed steps reach started components only
  struct Case {
    double frame;
    float scale;
    int steps;
  };
  // Steps per frame with the default 0.02 s; sums of frames must not lose a step to rounding.
  const Case cases[] = {{0.1, 1.0f, 5}, {0.01, 1.0f, 0}, {0.01, 1.0f, 1}, {0.1, 0.0f, 0}, {0.1, 2.0f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " x" << c.scale);
    Time::SetTimeScale(c.scale);
    counter->steps = 0;
    Engine::Step(c.frame);
    EXPECT_EQ(counter->steps, c.steps);
  }
  EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f);
  int total = 0;
  Time::SetTimeScale(1.0f);
  for (int i = 0; i < 10; ++i) {
    counter->steps = 0;
    Engine::Step(0.1);
    total += counter->steps;
  }
  EXPECT_EQ(total, 50);
}

class Reentrant : public ScriptBehaviour {
protected:
  void Update() override { Engine::Step(0.1); }
};

TEST_F(FrameTest, SteppingFromInsideAFrameIsRefused) {
  LogCapture log;
  GameObject::Create("R")->AddComponent<Reentrant>();
  Engine::Step(0.1);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "A frame cannot be stepped from inside a frame."));
  EXPECT_EQ(Time::FrameCount(), 1);
  // A reset from inside a frame is refused too (and logged like any failure).
  MainThreadQueue::Post([] { Engine::Reset(); });
  Engine::Step(0.1);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "The engine cannot be reset from inside a frame."));
  EXPECT_EQ(Time::FrameCount(), 2);
  EXPECT_EQ(Engine::ObjectCount(), 1u);
}

class Quitter : public ScriptBehaviour {
public:
  int frames = 0;

protected:
  void Update() override {
    if (++frames == 3) Engine::Quit();
  }
};

TEST_F(FrameTest, RunPacesFramesToTheTargetRateOnTheRealClock) {
  ScopedRealClock clock(100.0);
  std::vector<double> sleeps;
  Engine::SetSleeper([&](double seconds) {
    sleeps.push_back(seconds);
    clock.Advance(seconds);
  });
  auto* quitter = GameObject::Create("Q")->AddComponent<Quitter>();
  // Each frame's own work takes 0.01 s of real time.
  MainThreadQueue::Post([] {});
  class Worker : public ScriptBehaviour {
  public:
    ScopedRealClock* c = nullptr;

  protected:
    void Update() override { c->Advance(0.01); }
  };
  GameObject::Create("W")->AddComponent<Worker>()->c = &clock;
  Engine::SetTargetFrameRate(20);
  std::vector<float> deltas;
  class Recorder : public ScriptBehaviour {
  public:
    std::vector<float>* d = nullptr;

  protected:
    void Update() override { d->push_back(Time::UnscaledDeltaTime()); }
  };
  GameObject::Create("D")->AddComponent<Recorder>()->d = &deltas;
  Engine::Run();
  EXPECT_EQ(quitter->frames, 3);
  ASSERT_EQ(sleeps.size(), 2u);  // no sleep after the frame that quit
  EXPECT_NEAR(sleeps[0], 0.04, 1e-9);
  EXPECT_NEAR(sleeps[1], 0.04, 1e-9);
  ASSERT_EQ(deltas.size(), 3u);
  EXPECT_NEAR(deltas[0], 0.0, 1e-6);
  EXPECT_NEAR(deltas[1], 0.05, 1e-6);
  EXPECT_NEAR(deltas[2], 0.05, 1e-6);
}

TEST_F(FrameTest, QuitProcessCallsTheReplacedHookWhichRunLeavesInPlace) {
  std::vector<std::string> calls;
  EXPECT_FALSE(Engine::SetQuitProcessHook([&] { calls.push_back("first"); }));
  Engine::QuitProcess();
  // The previous hook comes back to the caller that replaces it.
  Engine::QuitProcessHook previous = Engine::SetQuitProcessHook([&] {
    calls.push_back("second");
    Engine::Quit();
  });
  ASSERT_TRUE(previous);
  previous();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
  // A quit from inside a frame: the recorder ends Run, nothing ends the process.
  class Leaver : public ScriptBehaviour {
  protected:
    void Update() override { Engine::QuitProcess(); }
  };
  GameObject::Create("L")->AddComponent<Leaver>();
  Engine::Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "second"}));
}

TEST_F(FrameTest, TheDefaultQuitProcessFlushesTheStreamsAndExitsWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A recorder set before a reset is gone after it.
  Engine::SetQuitProcessHook([] {});
  Engine::Reset();
  EXPECT_EXIT(
      {
        std::clog << "Abschied ohne Zeilenende";  // buffered: only the flush writes it
        Engine::QuitProcess();
        std::abort();  // never reached
      },
      ::testing::ExitedWithCode(0), "Abschied ohne Zeilenende");
  // An empty hook restores the default as well.
  Engine::SetQuitProcessHook([] {});
  Engine::SetQuitProcessHook(nullptr);
  EXPECT_EXIT(Engine::QuitProcess(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
