#pragma once

// Engine: the frame driver and the engine's process-wide controls.

#include <cstddef>
#include <functional>

namespace platform::engine {

// The frame driver and the engine's process-wide controls. Main thread only.
//
// One frame (Step) runs, in this order:
//  1. the main-thread queue (jobs posted since the last frame);
//  2. pending scene loads and unloads, template requests and asynchronous
//     instantiations, which complete here, at the frame boundary;
//  3. the fixed steps due in this frame (0.02 s of scaled time each): the
//     FixedUpdate of every started component, then the routines waiting for
//     a fixed step;
//  4. Start of every component that is enabled and has not started yet;
//  5. Update of every started component, in creation order, then the
//     running tweens advance (Tween);
//  6. the routines whose wait is over (next frame, seconds, predicates,
//     nested routines, operations);
//  7. the navigation phase: agents move along their paths (filled in by the
//     navigation library, see SetPhaseHandler);
//  8. the animation phase: every animator advances by the scaled frame time
//     and moves its character (Animator);
//  9. LateUpdate of every started component, in creation order;
// 10. the routines waiting for the end of the frame;
// 11. the destructions requested during the frame.
// A routine never resumes in the phase in which it yielded. Every callback
// runs isolated: an exception is logged through the engine log with its text
// and the frame goes on with the next callback.
class Engine {
public:
  // Runs one frame that lasted frameTime seconds of real time. Negative or
  // not finite frame times raise ArgumentOutOfRangeException; a call from
  // inside a frame raises InvalidOperationException.
  static void Step(double frameTime);

  // Runs frames until Quit is called: each frame's time is measured on the
  // real clock, and with a target frame rate the loop sleeps (through the
  // sleeper) for what is left of each frame's share of a second.
  static void Run();
  // Ends Run after the current frame.
  static void Quit();

  // Ends the process for good: calls the quit-process hook. The default hook
  // ends Run, flushes the standard streams and the C streams, and exits the
  // process at once with exit code 0 (no static destructors run, so no
  // engine object is torn down half-way). Tests replace the hook with a
  // recorder.
  static void QuitProcess();
  // Sets what QuitProcess calls; answers the previous hook. An empty hook
  // restores the default. Reset restores the default too.
  using QuitProcessHook = std::function<void()>;
  static QuitProcessHook SetQuitProcessHook(QuitProcessHook hook);

  // Frames per second that Run aims at; 0 or below runs as fast as it can
  // (the default, -1).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);

  // What Run calls to wait; the default sleeps the thread. Returns the
  // previous one; an empty sleeper restores the default.
  using Sleeper = std::function<void(double seconds)>;
  static Sleeper SetSleeper(Sleeper sleeper);

  // True while a frame runs.
  static bool InFrame();
  // The number of live scene objects, and of routines that have not ended.
  static std::size_t ObjectCount();
  static std::size_t RunningRoutineCount();

  // A frame phase that a library above the engine fills in.
  enum class Phase { Navigation };
  // Sets the handler that runs once per frame in phase (an empty one leaves
  // the phase out); answers the previous one. Handlers are wiring of the
  // libraries, not state of a run: Reset keeps them.
  using PhaseHandler = std::function<void()>;
  static PhaseHandler SetPhaseHandler(Phase phase, PhaseHandler handler);

  // Puts the engine back to its start: every object, routine, scene, scene
  // builder, template, tween and signal listener is dropped without
  // lifecycle or completion callbacks (C++ destructors and routine locals
  // are destroyed), queued main-thread jobs are dropped after the shared
  // worker pool has finished its jobs, the clocks, time scale and frame
  // count start again, and the real clock, the quit-process hook, platform
  // overrides, screen
  // settings and downloadable-content state return to their defaults.
  // Tests start each case so.
  static void Reset();
};

}  // namespace platform::engine
