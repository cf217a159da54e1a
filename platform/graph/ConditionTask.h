#pragma once

// ConditionTask: a graph step that answers whether something holds, from its
// state or from an event.

#include <functional>
#include <optional>
#include <string>

#include "platform/graph/Task.h"

namespace platform::graph {

// A step that answers whether something holds. The graph enables its
// conditions when it enters their node, asks them (Check) once per tick,
// and disables them when it leaves. A condition either answers from its
// own state (OnCheck) or reports true once, at the moment something
// happens, through its one-shot result (YieldReturn) - the way conditions
// that wait for an event work.
//
// Lifecycle: Initialize runs OnInit once, before the first enable; a
// condition whose OnInit reported an error stays off and never holds.
class ConditionTask : public Task {
public:
  // Runs OnInit the first time; later calls answer the first outcome.
  // Answers none on success, else the error text (which is also logged).
  std::optional<std::string> Initialize();
  // Switches the condition on (initialising it first when needed): OnEnable
  // runs. Does nothing when it is already on or failed to initialise.
  void Enable();
  // Switches it off: OnDisable runs, then the condition drops a pending
  // one-shot result. Does nothing when it is off.
  void Disable();

  // Whether the condition holds now. A condition that is off is switched on
  // first. A pending one-shot result is answered once and dropped; otherwise
  // OnCheck answers. Invert flips the answer. A condition that failed to
  // initialise answers false.
  bool Check();

  bool IsInitialized() const { return m_initialized; }
  bool IsEnabled() const { return m_enabled; }
  bool Invert() const { return m_invert; }
  void SetInvert(bool invert) { m_invert = invert; }

  // Called at once with each one-shot result, so a graph can react the
  // moment it arrives instead of at its next tick.
  void SetOnYield(std::function<void(bool)> callback) { m_onYield = std::move(callback); }

protected:
  ConditionTask() = default;

  // Set-up, once; answers an error text to refuse.
  virtual std::optional<std::string> OnInit() { return std::nullopt; }
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // The answer when no one-shot result is pending (false by default).
  virtual bool OnCheck() { return false; }

  // Reports value once: the next Check answers it, and the yield callback
  // hears it now. Ignored while the condition is off (a result that arrives
  // then is lost).
  void YieldReturn(bool value);

private:
  bool m_initialized = false;
  std::optional<std::string> m_initError;
  bool m_enabled = false;
  bool m_invert = false;
  std::optional<bool> m_pending;
  std::function<void(bool)> m_onYield;
};

}  // namespace platform::graph
