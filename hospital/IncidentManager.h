#pragma once

// IncidentManager: the small random disturbances of a shift (a fixture
// breaks down, the laboratory is overloaded, a nurse loses her good mood),
// drawn by weighted chance at random intervals of game time.

#include <cstdint>
#include <functional>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/ClockTimer.h"
#include "baselib/Manager.h"
#include "platform/engine/Handle.h"

class BWKEventArgs;
class Incident;

// The incident manager. Once the scenario enables incidents and the game
// runs, it waits a random whole number of game minutes (MinWaitMinutes up
// to but excluding MaxWaitMinutes), draws one of the ready incidents by
// weight, starts it and waits again, for as long as its object exists.
class IncidentManager : public Manager {
public:
  // Something an incident can put out of order.
  class IBreakable {
  public:
    virtual ~IBreakable() = default;
    // Whether an incident may pick it now.
    virtual bool Breakable() = 0;
    // Puts it out of order.
    virtual void BreakEvent() = 0;
    // Puts it back in order.
    virtual void RepairEvent() = 0;
  };

  static constexpr const char* kTimerExpiredLog = "Incident timer expired";
  static constexpr const char* kEmptyWarning = "The incident list is empty";
  static constexpr const char* kNoneReadyWarning = "No incident ready";

  // The Incident components on the manager's object and its children, in
  // hierarchy order; filled at start.
  std::vector<platform::engine::Handle<Incident>> incidents;
  // The callback of the incident clock timer; set when the chain starts.
  ClockTimer::Callback timer;
  // The shortest period between draws, in game minutes.
  std::int32_t MinWaitMinutes = 10;
  // The upper bound of the period, exclusive, in game minutes.
  std::int32_t MaxWaitMinutes = 30;

  // Called by the scenario start when it enables incidents: the next
  // GameRunning starts the timer chain. The chain starts once; the listener
  // removes itself with it, and a second call changes nothing.
  void StartIncidents();

  // One incident draw with a random number between 0 and the ready weights'
  // sum, both included.
  void DrawIncident();
  // One incident draw with the given number (tests choose it).
  void DrawIncident(float r);

  // The ready incidents in list order, each with its calc_offset set to the
  // running sum of the weights before it; sum is the weights' total.
  std::vector<Incident*> ReadyIncidents(float& sum);
  // The first ready incident whose weight's range (calc_offset up to
  // calc_offset + Probability, both included) holds r; none when no range
  // holds it. On a boundary the earlier incident wins.
  static Incident* Choose(const std::vector<Incident*>& ready, float r);

  // Registers the manager's view for the scenario start (the game core's
  // incidents slot), then the manager's initialization.
  void Initialize() override;

  // True while StartIncidents waits for GameRunning.
  bool WaitingForGameRunning() const { return m_listening; }
  // True once the timer chain runs.
  bool ChainRunning() const { return m_chainStarted; }
  // The id of the clock timer waiting for the next draw; -1 before the chain.
  std::int32_t CurrentTimer() const { return m_timerId; }

protected:
  // Fills incidents.
  void Start() override;
  // Stops listening and leaves the incidents slot, then the manager's
  // destruction.
  void OnDestroy() override;

private:
  BWKDelegate GameRunningListener();
  void OnGameRunning(BWKEventArgs& e);
  // The timer callback: logs, draws, schedules the next period, answers QUIT.
  bool OnTimer(std::int32_t second);
  // Adds a clock timer of a fresh random period with `timer`.
  void AddIncidentTimer();
  // The draw with the number pick answers for the ready weights' sum.
  void RunDraw(const std::function<float(float sum)>& pick);

  bool m_listening = false;
  bool m_chainStarted = false;
  std::int32_t m_timerId = -1;
};
