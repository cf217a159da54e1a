#include "platform/engine/Engine.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/core/Exception.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Platform.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/WorkerPool.h"
#include "platform/engine/detail/Services.h"
#include "platform/engine/detail/AnimationPhase.h"
#include "platform/engine/detail/TweenPhase.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

struct RunState {
  int targetFrameRate = -1;
  bool quit = false;
  bool running = false;
  Engine::Sleeper sleeper;
  Engine::PhaseHandler navigation;
  Engine::QuitProcessHook quitProcess;
};

RunState& Control() {
  static RunState state;
  return state;
}

// Components that take part in the frame callbacks: alive and not about to
// be destroyed.
bool Takes(const ScriptBehaviour* s) { return s != nullptr && s->IsAlive() && !s->IsDestroyRequested(); }

}  // namespace

// The frame driver reads the scheduling marks of the components directly.
struct FrameDriver {
  static bool Enabled(const ScriptBehaviour& s) { return s.m_enabledState; }
  static bool Started(const ScriptBehaviour& s) { return s.m_started; }
  static void CallStart(detail::World& world, std::size_t i, ScriptBehaviour& s) {
    s.m_started = true;
    world.behaviourHooks[i] |= detail::kHookStarted;
    detail::World::Guard("Start", &s, [&s] { s.Start(); });
  }
  static void CallFixedUpdate(ScriptBehaviour& s) {
    detail::World::Guard("FixedUpdate", &s, [&s] { s.FixedUpdate(); });
  }
  static void CallUpdate(ScriptBehaviour& s) { detail::World::Guard("Update", &s, [&s] { s.Update(); }); }
  static void CallLateUpdate(ScriptBehaviour& s) {
    detail::World::Guard("LateUpdate", &s, [&s] { s.LateUpdate(); });
  }

  template <class Call>
  static void ForStarted(detail::World& world, std::uint8_t hook, Call call) {
    // A walk that no listed component needs is left out.
    if (world.hookCounts[detail::World::HookPlace(hook)] == 0) return;
    // Components created during the phase wait for the next frame.
    const std::size_t count = world.behaviours.size();
    // Whether a component takes the callback is read from its byte alone:
    // its class may have it, it is enabled, started, alive and not about to
    // be destroyed (the byte of an emptied slot is 0).
    const auto wanted =
        static_cast<std::uint8_t>(hook | detail::kHookEnabledState | detail::kHookStarted | detail::kHookLive);
    for (std::size_t i = 0; i < count; ++i) {
      if ((world.behaviourHooks[i] & wanted) == wanted) call(*world.behaviours[i]);
    }
  }

  static void Frame(detail::World& world, double frameTime) {
    world.time.BeginFrame(frameTime);

    ++world.phase;
    // Deterministic worker jobs first: their results are handed back below.
    WorkerPool::RunDeferred();
    MainThreadQueue::RunPending();

    ++world.phase;
    world.RunBoundaryTasks();

    while (world.time.NextFixedStep()) {
      ++world.phase;
      world.time.SetInFixed(true);
      ForStarted(world, detail::kHookFixedUpdate, CallFixedUpdate);
      world.routines.RunPass(detail::RoutinePass::Fixed);
      world.time.SetInFixed(false);
    }

    ++world.phase;
    // By the live size: components created in a Start start in this phase
    // too. Once every listed component has started, the walk is left out
    // until a component is added.
    if (world.unstartedBehaviours) {
      world.unstartedBehaviours = false;
      for (std::size_t i = 0; i < world.behaviours.size(); ++i) {
        ScriptBehaviour* s = world.behaviours[i];
        if (s == nullptr || Started(*s)) continue;
        if (Takes(s) && Enabled(*s)) {
          CallStart(world, i, *s);
        } else {
          world.unstartedBehaviours = true;
        }
      }
    }

    ++world.phase;
    ForStarted(world, detail::kHookUpdate, CallUpdate);
    detail::RunTweenPhase();

    ++world.phase;
    world.routines.RunPass(detail::RoutinePass::Frame);

    ++world.phase;
    if (Control().navigation) {
      try {
        Control().navigation();
      } catch (...) {
        detail::World::LogFailure("the navigation phase", nullptr, std::current_exception());
      }
    }

    ++world.phase;
    detail::RunAnimationPhase();

    ++world.phase;
    ForStarted(world, detail::kHookLateUpdate, CallLateUpdate);

    ++world.phase;
    world.routines.RunPass(detail::RoutinePass::EndOfFrame);

    ++world.phase;
    world.RunRequestedDestroys();
    world.Compact();
  }
};

void Engine::Step(double frameTime) {
  if (!std::isfinite(frameTime) || frameTime < 0.0) {
    throw ArgumentOutOfRangeException("frameTime", "The frame time must be a finite number of seconds, 0 or more.");
  }
  auto& world = detail::World::Get();
  if (world.inStep) throw InvalidOperationException("A frame cannot be stepped from inside a frame.");
  world.inStep = true;
  struct Leave {
    detail::World& w;
    ~Leave() {
      w.inStep = false;
      w.time.SetInFixed(false);
    }
  } leave{world};
  FrameDriver::Frame(world, frameTime);
}

void Engine::Run() {
  auto& state = Control();
  if (state.running) throw InvalidOperationException("The engine is already running.");
  state.running = true;
  state.quit = false;
  struct Leave {
    RunState& s;
    ~Leave() { s.running = false; }
  } leave{state};
  double previous = RealClock::Now();
  while (!state.quit) {
    const double start = RealClock::Now();
    Step(std::max(0.0, start - previous));
    previous = start;
    if (state.targetFrameRate > 0 && !state.quit) {
      const double left = start + 1.0 / state.targetFrameRate - RealClock::Now();
      if (left > 0.0) {
        if (state.sleeper) {
          state.sleeper(left);
        } else {
          std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
      }
    }
  }
}

void Engine::Quit() { Control().quit = true; }

void Engine::QuitProcess() {
  // A copy: the hook may replace itself while it runs.
  const QuitProcessHook hook = Control().quitProcess;
  if (hook) {
    hook();
    return;
  }
  Quit();
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

Engine::QuitProcessHook Engine::SetQuitProcessHook(QuitProcessHook hook) {
  auto previous = std::move(Control().quitProcess);
  Control().quitProcess = std::move(hook);
  return previous;
}

int Engine::TargetFrameRate() { return Control().targetFrameRate; }

void Engine::SetTargetFrameRate(int framesPerSecond) { Control().targetFrameRate = framesPerSecond; }

Engine::Sleeper Engine::SetSleeper(Sleeper sleeper) {
  auto previous = std::move(Control().sleeper);
  Control().sleeper = std::move(sleeper);
  return previous;
}

Engine::PhaseHandler Engine::SetPhaseHandler(Phase phase, PhaseHandler handler) {
  switch (phase) {
    case Phase::Navigation:
      break;
  }
  auto previous = std::move(Control().navigation);
  Control().navigation = std::move(handler);
  return previous;
}

bool Engine::InFrame() { return detail::World::Get().inStep; }

std::size_t Engine::ObjectCount() { return detail::World::Get().ObjectCount(); }

std::size_t Engine::RunningRoutineCount() { return detail::World::Get().routines.RunningCount(); }

void Engine::Reset() {
  if (detail::World::Get().inStep) throw InvalidOperationException("The engine cannot be reset from inside a frame.");
  // Workers first: what they finish lands in the queue, which is dropped next.
  WorkerPool::WaitSharedIdle();
  WorkerPool::DropDeferred();
  MainThreadQueue::Clear();
  detail::World::Reset();
  RealClock::SetSource(nullptr);
  Platform::SetDesktopPlayerOverride(std::nullopt);
  detail::ResetServices();
  auto& state = Control();
  state.targetFrameRate = -1;
  state.quit = false;
  state.sleeper = nullptr;
  state.quitProcess = nullptr;
}

}  // namespace platform::engine
