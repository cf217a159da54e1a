#pragma once

// ScriptBehaviour: the base of the game's own components, with lifecycle
// callbacks and routines.

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

struct FrameDriver;

// The base of the game's own components: the lifecycle callbacks and the
// routines that run across frames.
//
// Lifecycle:
// - Awake: once, when the component first finds its object active in the
//   hierarchy: inside AddComponent, or once the template or scene being
//   built is complete, or when the object is activated later.
// - OnEnable / OnDisable: each time the component becomes enabled and active
//   in the hierarchy, or stops being so (OnDisable also before OnDestroy).
// - Start: once, in the frame's start phase before the first Update.
// - FixedUpdate (each fixed step), Update, LateUpdate: every frame while
//   enabled, active and started, in the order the components were created.
// - OnDestroy: at the end of the frame in which Destroy was requested, only
//   when Awake has run.
// An exception thrown by a callback is logged with its text and the frame
// goes on with the next callback.
class ScriptBehaviour : public Behaviour {
public:
  // Starts routine on this component and runs its first step before
  // returning. The routine then resumes in the frame phases its waits name,
  // stops when this component is disabled or destroyed (its locals are
  // destroyed then), and an exception inside it is logged once and ends it.
  // On a component that is disabled, inactive or being destroyed nothing
  // starts: an error is logged and an invalid handle returned.
  Coroutine StartCoroutine(Routine routine);
  // Stops a routine started on this component (nested routines it waits for
  // stop with it). Stopping an ended routine, or one of another component,
  // does nothing.
  void StopCoroutine(const Coroutine& coroutine);
  // Stops every routine of this component.
  void StopAllCoroutines();
  // The number of this component's routines that are running.
  std::size_t RunningCoroutineCount() const { return m_routineCount; }

  // Runs step now as the first step of a routine started on this component
  // would run, for a routine that then only waits once and ends: the same
  // start checks (on a component that is disabled, inactive or being
  // destroyed, StartCoroutine's error is logged and step does not run), and
  // an exception from step is logged as a routine's failure. No routine is
  // made, so nothing of it stays until the next frame. Returns whether step
  // ran.
  template <class Step>
  bool RunAsRoutineStep(Step&& step) {
    if (!CanStartRoutine()) return false;
    try {
      step();
    } catch (...) {
      LogRoutineFailure(std::current_exception());
    }
    return true;
  }

protected:
  ScriptBehaviour() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

private:
  // StartCoroutine's check of the component (routine given): logs its error
  // and answers false where no routine may start.
  bool CanStartRoutine() const;
  void LogRoutineFailure(std::exception_ptr error) const;

  // The frame callbacks, overridden by the classes that want them. Private,
  // so that only the frame driver calls these defaults: when one of them
  // runs, the component's class has no such callback, and the frame driver
  // leaves the component out of that walk from then on.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();

  friend class detail::World;
  friend class detail::RoutineScheduler;
  friend struct FrameDriver;

  bool m_enabledState = false;  // OnEnable delivered and OnDisable not yet
  bool m_started = false;
  std::size_t m_behaviourIndex = 0;
  std::size_t m_routineCount = 0;
  // The routines started on this component, in start order (ended ones are
  // dropped now and then), so stopping them all visits no other routine.
  std::vector<std::weak_ptr<detail::RoutineEntry>> m_routines;
  int m_routineWalks = 0;  // StopAll walks of m_routines on the stack
};

}  // namespace platform::engine
