#pragma once

// The game clock: game seconds at a settable speed, still while paused,
// driving the ClockTimers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/ClockTimer.h"
#include "baselib/Manager.h"
#include "platform/core/DateTime.h"
#include "platform/engine/AudioMixerSnapshot.h"

// The game clock. It counts game seconds since it was last reset, runs them
// at a settable speed (engine frame time x TIMEMODIFIER x speed), stands
// still while the game is paused, and calls every registered ClockTimer once
// for each whole game second that passes. Reached through
// Manager::GetManager<TimeManager>(); its counters are saved, its timers
// are not.
//
// Timers are added and removed through queues that the per-frame step
// applies first (removals, then additions), so callbacks may add and remove
// timers freely: the active list never changes while it is walked.
//
// Timers whose owner is gone are dropped once per frame, before its first
// game second: objects are destroyed only at the end of a frame (or by
// scene changes before its updates), never while the clock's step runs, so
// every owner that survives the sweep lives through all the frame's seconds.
class TimeManager : public Manager {
public:
  // What a timer callback answers to stop, and to go on.
  static constexpr bool QUIT = true;
  static constexpr bool CONTINUE = false;

  // Mixer snapshots for a speed of 0 or below, above 0 up to 1, and above 1.
  std::shared_ptr<platform::engine::AudioMixerSnapshot> Paused;
  std::shared_ptr<platform::engine::AudioMixerSnapshot> Normal;
  std::shared_ptr<platform::engine::AudioMixerSnapshot> SpeedUp;
  // The local date and time that game second 0 stands for.
  platform::DateTime StartDate;
  // While true the per-frame step does nothing at all.
  bool PauseClock = false;
  // Game seconds per engine second at speed 1.
  float TIMEMODIFIER = 1.0f;

  TimeManager() = default;

  // The current whole game second.
  std::int32_t TimeStamp() const;
  // The speed shared by every clock of the program.
  float Clockspeed() const { return s_speed; }
  // Sets the speed, the engine time scale (1 above 0, else 0) and the mixer
  // snapshot (SpeedUp above 1, Normal above 0, else Paused; over 0.1 s).
  void SetClockspeed(float value);

  // Adds a timer of minutes x 60 + seconds game seconds owned by owner; it
  // becomes active at the next per-frame step. Answers the timer's id.
  std::int32_t AddTimer(platform::engine::GameObject* owner, std::int32_t minutes, std::int32_t seconds,
                        ClockTimer::Callback callback);
  std::int32_t AddTimer(platform::engine::GameObject* owner, std::int32_t hours, std::int32_t minutes,
                        std::int32_t seconds, ClockTimer::Callback callback);
  // Queues the removal of the timer; a timer still waiting to become active
  // is cancelled with it.
  void RemoveTimer(std::int32_t id);
  // Queues the removal of every timer of owner, active or waiting.
  void RemoveAllTimer(const platform::engine::GameObject* owner);
  // Restarts the clock at 0 when no timer is active (else logs an error and
  // answers false).
  bool ResetClock();
  // Restarts the clock at 0 whatever timers run.
  void ForceResetClock();

  // StartDate plus that many seconds; StartDate plus the current second.
  platform::DateTime TStoDate(std::int32_t second) const;
  platform::DateTime GetTime() const;
  // The date of a game second (or of now) in a date pattern.
  std::string TStoString(std::int32_t second, std::string_view pattern = "dd.MM.yyyy HH:mm") const;
  std::string GetCurrentTime(std::string_view pattern = "HH:mm") const;
  // A span of game seconds in a duration pattern.
  static std::string TimeDeltaToString(std::int32_t span, std::string_view pattern = "hh\\:mm\\:ss");

  // The clock's record: "TS", "lastTS", "StartDate", "ID_Counter".
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

  // The number of active timers and of timers waiting to become active.
  std::size_t ActiveTimerCount() const { return m_timer.size(); }
  std::size_t QueuedTimerCount() const { return m_newTimer.size(); }

  // Formats a date in a pattern: "dd", "MM", "yyyy", "HH", "mm", "ss"; a
  // backslash copies the next character, anything else is copied as it is.
  static std::string FormatDate(const platform::DateTime& date, std::string_view pattern);
  // The date's default text, "MM/dd/yyyy HH:mm:ss".
  static std::string DefaultDateText(const platform::DateTime& date);
  // The local date and time of the wall clock.
  static platform::DateTime LocalNow();
  // Puts the shared speed back to 1 (a fresh process).
  static void ResetStatics() { s_speed = 1.0f; }

  void Initialize() override;

protected:
  // The per-frame step.
  void Update() override;
  void OnDestroy() override;

private:
  // Game seconds of this frame.
  float DeltaTime() const;
  void ApplyQueues();
  // Drops the active timers whose owner is gone, with a warning for each.
  void SweepOwners();
  // Calls the timers due in this game second and drops those that answered QUIT.
  void RunSecond(std::int32_t second);
  // Drops the active timers for which drop(index) answers true, keeping the
  // order of the others.
  template <class Drop>
  void DropTimers(Drop drop);
  // Takes a timer that leaves the clock out of the per-owner index.
  void Forget(const ClockTimer& timer);

  // What the per-second walk reads of an active timer: its countdown.
  struct Countdown {
    std::int32_t remaining;
    std::int32_t period;
  };

  std::int32_t ID_counter = 0;
  // The active timers, in four lists of the same order: the walk over every
  // timer each game second reads only the packed countdowns and, for the
  // timers due, their callbacks; the rest (id, owner, info) lies apart in
  // m_timer, whose countdown and callback members are not used.
  std::vector<ClockTimer> m_timer;
  std::vector<Countdown> m_countdown;
  std::vector<ClockTimer::Callback> m_callback;
  // The liveness flag of each active timer's owner. The sweep reads these
  // packed pointers instead of walking every timer's handle; each timer's
  // handle keeps its flag alive.
  std::vector<const bool*> m_ownerAlive;
  // The places of the timers that answered QUIT in the current second, in
  // list order.
  std::vector<std::size_t> m_quit;
  // The engine's count of liveness changes at the last sweep, and whether
  // timers became active since: while neither changed, every owner is still
  // alive and the sweep has nothing to find.
  std::uint64_t m_sweptChanges = 0;
  bool m_unswept = false;
  std::vector<ClockTimer> m_newTimer;
  // Every timer with an owner, active or waiting, under the owner it was
  // made for, in the order they were added: the id and the owner's liveness
  // flag. RemoveAllTimer reads an owner's timers here instead of walking
  // every timer.
  struct OwnedTimer {
    std::int32_t id;
    const bool* alive;
  };
  std::unordered_map<const platform::engine::GameObject*, std::vector<OwnedTimer>> m_byOwner;
  std::vector<std::int32_t> m_removeTimer;
  std::int32_t lastTimeStamp = 0;
  // Kept in double precision: a float stops counting fractions of a frame
  // after a few days of game time.
  double timeStamp = 0.0;

  static inline float s_speed = 1.0f;
};
