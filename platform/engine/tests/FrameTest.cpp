#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Handle.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/TimeState.h"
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

// Compares the kept frame time with the clocks' own formula wherever a
// component can read it, also just after the fixed step's length changes.
class DeltaWatcher : public ScriptBehaviour {
public:
  int checks = 0;
  int mismatches = 0;
  void Check() {
    ++checks;
    if (Time::DeltaTimeExact() != platform::engine::detail::CurrentTime().CurrentDelta()) ++mismatches;
    if (Time::DeltaTime() != static_cast<float>(platform::engine::detail::CurrentTime().CurrentDelta())) ++mismatches;
  }

protected:
  void Start() override {
    Check();
    StartCoroutine(Watch());
  }
  void FixedUpdate() override {
    Check();
    // Now and then the step's length changes inside a step.
    if (++fixedSteps % 7 == 0) {
      Time::SetFixedDeltaTime(fixedSteps % 2 == 0 ? 0.015f : 0.02f);
      Check();
    }
  }
  void Update() override { Check(); }
  void LateUpdate() override { Check(); }
  Routine Watch() {
    for (;;) {
      co_yield WaitForFixedStep();
      Check();
      co_yield nullptr;
      Check();
      co_yield WaitForEndOfFrame();
      Check();
    }
  }

private:
  int fixedSteps = 0;
};

TEST_F(FrameTest, TheKeptFrameTimeIsTheClocksOwnEverywhere) {
  auto* watcher = GameObject::Create("W")->AddComponent<DeltaWatcher>();
  watcher->Check();
  struct Case {
    double frame;
    float scale;
    float maxDelta;
  };
  const Case cases[] = {{0.1, 1.0f, 1.0f / 3.0f}, {0.0, 1.0f, 1.0f / 3.0f}, {0.5, 1.0f, 0.25f}, {0.05, 0.0f, 0.25f},
                        {0.03, 2.0f, 0.25f},      {0.2, 0.5f, 0.1f},        {1.0 / 60.0, 1.0f, 1.0f}};
  for (int round = 0; round < 4; ++round) {
    for (const Case& c : cases) {
      Time::SetTimeScale(c.scale);
      Time::SetMaximumDeltaTime(c.maxDelta);
      watcher->Check();
      Engine::Step(c.frame);
      watcher->Check();
    }
    Time::SetFixedDeltaTime(round % 2 == 0 ? 0.01f : 0.025f);
    watcher->Check();
  }
  EXPECT_GT(watcher->checks, 200);
  EXPECT_EQ(watcher->mismatches, 0);
}

// Between a reset and the next world, the frame time reads what a world
// made at that moment reads, never the time of the world that went.
TEST_F(FrameTest, TheFrameTimeWithoutAWorldIsAFreshWorlds) {
  struct Case {
    double frame;
    float scale;
    float fixedDelta;
  };
  const Case cases[] = {{0.1, 1.0f, 0.02f}, {0.25, 2.0f, 0.05f}, {1.0 / 60.0, 0.5f, 0.01f}, {0.0, 1.0f, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Time::SetTimeScale(c.scale);
    Time::SetFixedDeltaTime(c.fixedDelta);
    Engine::Step(c.frame);
    Engine::Step(c.frame);
    EXPECT_EQ(Time::DeltaTimeExact(), std::min(c.frame, 1.0 / 3.0) * c.scale);
    Engine::Reset();
    // No world now: reading the frame time makes none.
    const double without = Time::DeltaTimeExact();
    const float withoutFloat = Time::DeltaTime();
    EXPECT_EQ(Time::FrameCount(), 0);  // makes the world
    EXPECT_EQ(without, Time::DeltaTimeExact());
    EXPECT_EQ(withoutFloat, Time::DeltaTime());
    EXPECT_EQ(without, 0.0);
    Engine::Step(0.05);
    EXPECT_EQ(Time::DeltaTimeExact(), 0.05);
  }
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

// ---- The frame order under churn: components and routines that start,
// stop, destroy, disable and create one another from inside every kind of
// callback, over many frames. Every callback and resume is journalled; the
// journal of each seeded run is pinned by its length and a checksum, so any
// change in which callback or routine runs when shows up here.

// A fixed linear congruential sequence: the same choices on every platform.
struct Dice {
  std::uint64_t state;
  unsigned Roll(unsigned n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

class Actor;

struct ChurnWorld {
  explicit ChurnWorld(std::uint64_t seed) : dice{seed} {}

  void Note(std::string line) { journal.push_back(std::move(line)); }
  // Picks one of the actors ever made (it may be gone).
  Actor* Pick();
  // Does one random thing to the engine, or nothing; called from every
  // callback and every resume.
  void Act(const std::string& who);
  void ActRarer(const std::string& who, unsigned roll);
  Actor* Spawn(Transform* parent);
  Actor* AddTo(GameObject* go, const std::string& label);
  Routine Script(std::string label, int depth);

  Dice dice;
  // Also the rarer moves: switching a component off and on again at once,
  // moving objects between parents (out from under a parent about to be
  // destroyed too), more components on one object, and components switched
  // off before their Start.
  bool rarer = false;
  Journal journal;
  std::vector<Handle<Actor>> actors;
  std::vector<std::pair<Handle<Actor>, Coroutine>> started;
  int routinesMade = 0;
  int live = 0;
};

// Notes the lifecycle callbacks; the frame callbacks are noted by the
// classes below, each of which overrides a different set of them.
class Actor : public ScriptBehaviour {
public:
  Actor(ChurnWorld* w, std::string label) : world(w), label(std::move(label)) {}
  ~Actor() override { --world->live; }
  void Hook(const char* what) {
    world->Note(label + "." + what);
    world->Act(label);
    // Now and then a callback fails after its work.
    if (world->dice.Roll(97) == 0) throw std::runtime_error("churn " + label);
  }
  ChurnWorld* world;
  std::string label;

protected:
  void Awake() override { Hook("Awake"); }
  void OnEnable() override { Hook("OnEnable"); }
  void Start() override { Hook("Start"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnDestroy() override { Hook("OnDestroy"); }
};

class ActorAll : public Actor {
public:
  using Actor::Actor;

protected:
  void FixedUpdate() override { Hook("FixedUpdate"); }
  void Update() override { Hook("Update"); }
  void LateUpdate() override { Hook("LateUpdate"); }
};

class ActorUpdate : public Actor {
public:
  using Actor::Actor;

protected:
  void Update() override { Hook("Update"); }
};

class ActorLate : public Actor {
public:
  using Actor::Actor;

protected:
  void LateUpdate() override { Hook("LateUpdate"); }
};

class ActorFixed : public Actor {
public:
  using Actor::Actor;

protected:
  void FixedUpdate() override { Hook("FixedUpdate"); }
};

// Frame callbacks only through a class in between.
class ActorDerived : public ActorUpdate {
public:
  using ActorUpdate::ActorUpdate;

protected:
  void LateUpdate() override { Hook("LateUpdate"); }
};

class ActorQuiet : public Actor {
public:
  using Actor::Actor;
};

Actor* ChurnWorld::Pick() {
  if (actors.empty()) return nullptr;
  return actors[dice.Roll(static_cast<unsigned>(actors.size()))].Get();
}

Actor* ChurnWorld::Spawn(Transform* parent) {
  const std::string label = "a" + std::to_string(actors.size());
  return AddTo(GameObject::Create(label, parent), label);
}

Actor* ChurnWorld::AddTo(GameObject* go, const std::string& label) {
  Actor* actor = nullptr;
  ++live;
  switch (dice.Roll(6)) {
    case 0: actor = go->AddComponent<ActorAll>(this, label); break;
    case 1: actor = go->AddComponent<ActorUpdate>(this, label); break;
    case 2: actor = go->AddComponent<ActorLate>(this, label); break;
    case 3: actor = go->AddComponent<ActorFixed>(this, label); break;
    case 4: actor = go->AddComponent<ActorDerived>(this, label); break;
    default: actor = go->AddComponent<ActorQuiet>(this, label); break;
  }
  actors.emplace_back(actor);
  return actor;
}

void ChurnWorld::Act(const std::string& who) {
  const unsigned roll = dice.Roll(100);
  if (rarer && roll >= 30 && roll < 42) {
    ActRarer(who, roll);
    return;
  }
  if (roll >= 30) return;
  Actor* target = Pick();
  if (roll < 9) {
    if (target == nullptr) return;
    const std::string label = target->label + ".r" + std::to_string(routinesMade++);
    Note(who + " starts " + label);
    Coroutine c = target->StartCoroutine(Script(label, 0));
    started.emplace_back(target, c);
  } else if (roll < 12) {
    if (started.empty()) return;
    // A copy: what the stop sets off may start routines meanwhile.
    const auto [owner, c] = started[dice.Roll(static_cast<unsigned>(started.size()))];
    // Sometimes asked of the wrong component, which does nothing.
    Actor* asked = dice.Roll(4) == 0 ? target : owner.Get();
    if (asked == nullptr || owner.Get() == nullptr) return;
    Note(who + " stops a routine of " + owner->label + " through " + asked->label);
    asked->StopCoroutine(c);
  } else if (roll < 14) {
    if (target == nullptr) return;
    Note(who + " stops all of " + target->label);
    target->StopAllCoroutines();
  } else if (roll < 17) {
    if (target == nullptr) return;
    Note(who + " destroys " + target->label);
    Object::Destroy(target->GetGameObject());
  } else if (roll < 19) {
    if (target == nullptr) return;
    Note(who + " destroys the component " + target->label);
    Object::Destroy(target);
  } else if (roll < 22) {
    if (target == nullptr) return;
    Note(who + " switches " + target->label + (target->Enabled() ? " off" : " on"));
    target->SetEnabled(!target->Enabled());
  } else if (roll < 25) {
    if (target == nullptr) return;
    GameObject* go = target->GetGameObject();
    Note(who + " sets " + target->label + (go->ActiveSelf() ? " inactive" : " active"));
    go->SetActive(!go->ActiveSelf());
  } else {
    if (live >= 40) return;
    Transform* parent = target != nullptr && dice.Roll(3) == 0 ? target->GetTransform() : nullptr;
    Note(who + " creates a" + std::to_string(actors.size()));
    Spawn(parent);
  }
}

void ChurnWorld::ActRarer(const std::string& who, unsigned roll) {
  Actor* target = Pick();
  if (target == nullptr) return;
  GameObject* go = target->GetGameObject();
  if (roll < 33) {
    Note(who + " switches " + target->label + " twice");
    target->SetEnabled(!target->Enabled());
    target->SetEnabled(!target->Enabled());
  } else if (roll < 35) {
    // A child that goes down with its parent is rescued to the roots.
    for (const Handle<Actor>& h : actors) {
      Actor* a = h.Get();
      if (a == nullptr || !a->IsDestroyRequested() || a->GetTransform()->Parent() == nullptr) continue;
      Note(who + " rescues " + a->label);
      a->GetTransform()->SetParent(nullptr);
      return;
    }
  } else if (roll < 37) {
    // Under another actor's object (not its own subtree), or to the roots.
    Actor* other = Pick();
    Transform* parent = nullptr;
    if (other != nullptr && dice.Roll(3) != 0) {
      parent = other->GetTransform();
      for (Transform* up = parent; up != nullptr; up = up->Parent()) {
        if (up == go->GetTransform()) parent = nullptr;
      }
    }
    Note(who + " moves " + target->label + " under " + (parent != nullptr ? other->label : std::string("the roots")));
    go->GetTransform()->SetParent(parent);
  } else if (roll < 40) {
    if (live >= 40) return;
    const std::string label = "a" + std::to_string(actors.size());
    Note(who + " adds " + label + " to " + target->label);
    AddTo(go, label);
  } else {
    if (live >= 40) return;
    // Off before its Start has run; on again some time later.
    Note(who + " creates " + "a" + std::to_string(actors.size()) + " switched off");
    Spawn(nullptr)->SetEnabled(false);
  }
}

// Notes when its locals die: on its end, its stop or with its owner.
struct Farewell {
  ChurnWorld* world;
  std::string label;
  ~Farewell() { world->Note(label + " locals gone"); }
};

Routine ChurnWorld::Script(std::string label, int depth) {
  Farewell farewell{this, label};
  const unsigned steps = 1 + dice.Roll(6);
  for (unsigned step = 0; step < steps; ++step) {
    switch (dice.Roll(depth < 2 ? 10 : 8)) {
      case 0: co_yield nullptr; break;
      case 1: co_yield WaitForEndOfFrame(); break;
      case 2: co_yield WaitForFixedStep(); break;
      case 3: co_yield WaitForSeconds(0.01 * dice.Roll(6)); break;
      case 4: {
        const std::int64_t until = Time::FrameCount() + dice.Roll(3);
        co_yield WaitUntil([until] { return Time::FrameCount() >= until; });
        break;
      }
      case 5: {
        const std::int64_t until = Time::FrameCount() + dice.Roll(3);
        co_yield WaitWhile([until] { return Time::FrameCount() < until; });
        break;
      }
      case 6: co_yield 42; break;
      case 7:
        if (started.empty()) {
          co_yield nullptr;
        } else {
          co_yield started[dice.Roll(static_cast<unsigned>(started.size()))].second;
        }
        break;
      default: co_yield Script(label + "." + std::to_string(step), depth + 1); break;
    }
    Note(label + " step " + std::to_string(step) + " at frame " + std::to_string(Time::FrameCount()));
    Act(label);
    if (dice.Roll(89) == 0) throw std::runtime_error("churn " + label);
  }
}

// FNV-1a over the lines, each ended by a newline.
std::uint64_t Checksum(const Journal& journal) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const auto& line : journal) {
    for (unsigned char ch : line + "\n") h = (h ^ ch) * 1099511628211ULL;
  }
  return h;
}

// A seeded run of 150 frames of churn (with the rarer moves or not) and
// the line count and checksum of its journal pinned for that seed.
struct PinnedChurn {
  std::uint64_t seed;
  std::size_t lines;
  std::uint64_t checksum;
};

void ExpectPinnedChurn(const PinnedChurn& c, bool rarer) {
  SCOPED_TRACE("seed " + std::to_string(c.seed));
  const double frames[] = {1.0 / 60.0, 0.03, 0.0, 0.045, 0.01, 1.0 / 60.0, 0.07};
  ChurnWorld world(c.seed);
  world.rarer = rarer;
  auto previous = Log::SetSink([&world](const LogEntry& e) { world.Note("log: " + e.text); });
  for (int i = 0; i < 12; ++i) world.Spawn(nullptr);
  for (int frame = 0; frame < 150; ++frame) {
    world.Act("between frames");
    Engine::Step(frames[static_cast<std::size_t>(frame) % std::size(frames)]);
  }
  // Routine frames die with the run, their locals noting it.
  Engine::Reset();
  Log::SetSink(previous);
  EXPECT_EQ(world.journal.size(), c.lines);
  EXPECT_EQ(Checksum(world.journal), c.checksum);
}

TEST_F(FrameTest, TheFrameOrderUnderChurnStaysAsPinned) {
  const PinnedChurn cases[] = {
      {1, 5986, 5721445222567529747ULL},  {2, 5047, 3738301899537874646ULL},
      {3, 5863, 10644300652728451150ULL}, {4, 6801, 16664805615538083203ULL},
      {5, 4394, 8316116960375296992ULL},  {6, 5984, 5953762492996145802ULL},
  };
  for (const PinnedChurn& c : cases) ExpectPinnedChurn(c, false);
}

// The same with the rarer moves as well (pinned from the frame driver that
// asked every component for its marks at each callback).
TEST_F(FrameTest, TheFrameOrderUnderRarerChurnStaysAsPinned) {
  const PinnedChurn cases[] = {
      {11, 5015, 15020781139805598007ULL}, {12, 7517, 9467433647290130411ULL},
      {13, 5251, 11014427846603962566ULL}, {14, 5723, 8452907750131744599ULL},
      {15, 6728, 17475174850634869956ULL}, {16, 6108, 2244830775266169489ULL},
  };
  for (const PinnedChurn& c : cases) ExpectPinnedChurn(c, true);
}

}  // namespace
