#pragma once

// The headless player's action manager on every patient: files the player's
// orders in the patient's stay record and steps the stay record's script
// tasks once a game second, until the staff's own action manager exists.

#include <cstdint>
#include <string>

#include "hospital/IActionManager.h"

class TimeManager;

namespace play {

// The action manager the headless programs put on every patient (through
// the patient template's hook). It gives run-time ids ("<patient id>_<n>"),
// copies catalogue actions, finds actions by run-time id in the stay
// record, files actions as done, and once a game second steps the stay
// record's script tasks (after the patient's case tick, which is added to
// the clock first). Main thread only.
class PlayActionManager : public IActionManager {
public:
  // The name of the template hook that adds it.
  static constexpr const char* kHookName = "PlayActionManager";
  // Adds the hook to the patient template (idempotent).
  static void AddToPatientTemplate();

  void Register(const Ptr<ActionData>& action) override;
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override;
  Ptr<ActionData> GetActionByRuntimeID(const std::string& runtimeID, bool report) override;
  // The stand-in performs at once: the action is filed as done.
  void PerformActionOnPatient(const Ptr<ActionData>& action, NPC* performer) override;
  void AbortAction(const Ptr<ActionData>& action) override;
  void AddActionToCaseFile(const Ptr<ActionData>& action) override;

  // Starts the once-a-second script-task tick on the game clock (once);
  // false without clock.
  bool StartTicking();
  bool Ticking() const { return m_timerID != 0; }

protected:
  void Start() override;

private:
  bool Tick();

  std::int32_t m_nextRuntimeNumber = 0;
  std::int32_t m_timerID = 0;
};

}  // namespace play
