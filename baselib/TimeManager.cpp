#include "baselib/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/WallClock.h"
#include "platform/engine/Time.h"

namespace engine = platform::engine;
using platform::Concat;
using platform::num::FormatInt;


// ---- Speed and time ------------------------------------------------------------

std::int32_t TimeManager::TimeStamp() const { return platform::num::FloatToInt32(timeStamp); }

float TimeManager::DeltaTime() const { return engine::Time::DeltaTime() * TIMEMODIFIER * s_speed; }

void TimeManager::SetClockspeed(float value) {
  s_speed = value;
  std::shared_ptr<engine::AudioMixerSnapshot> chosen;
  if (value > 1.0f) {
    engine::Time::SetTimeScale(1.0f);
    chosen = SpeedUp;
  } else if (value > 0.0f) {
    engine::Time::SetTimeScale(1.0f);
    chosen = Normal;
  } else {
    engine::Time::SetTimeScale(0.0f);
    chosen = Paused;
  }
  if (chosen) chosen->TransitionTo(0.1f);
}

// ---- Timers --------------------------------------------------------------------

std::int32_t TimeManager::AddTimer(engine::GameObject* owner, std::int32_t minutes, std::int32_t seconds,
                                   ClockTimer::Callback callback) {
  return AddTimer(owner, 0, minutes, seconds, std::move(callback));
}

std::int32_t TimeManager::AddTimer(engine::GameObject* owner, std::int32_t hours, std::int32_t minutes,
                                   std::int32_t seconds, ClockTimer::Callback callback) {
  const std::int32_t period = hours * 3600 + minutes * 60 + seconds;
  const std::int32_t id = ID_counter++;
  const ClockTimer& t = m_newTimer.emplace_back(owner, id, period, std::move(callback));
  if (t.m_ownerKey != nullptr) m_byOwner[t.m_ownerKey].push_back({id, t.m_ownerLife});
  return id;
}

void TimeManager::RemoveTimer(std::int32_t id) { m_removeTimer.push_back(id); }

void TimeManager::RemoveAllTimer(const engine::GameObject* owner) {
  if (owner == nullptr) {
    // The timers without owner and those whose owner is gone.
    for (const ClockTimer& t : m_timer) {
      if (t.Owner.Get() == nullptr) RemoveTimer(t.ID);
    }
    for (const ClockTimer& t : m_newTimer) {
      if (t.Owner.Get() == nullptr) RemoveTimer(t.ID);
    }
    return;
  }
  // The timers whose owner is this object and alive: made for this address
  // and still alive (a gone object's timers may wait under the same address
  // for the sweep). Which order the ids are queued in does not matter: the
  // queue is applied as one set.
  const auto found = m_byOwner.find(owner);
  if (found == m_byOwner.end()) return;
  for (const OwnedTimer& t : found->second) {
    if (*t.alive) RemoveTimer(t.id);
  }
}

void TimeManager::Forget(const ClockTimer& timer) {
  if (timer.m_ownerKey == nullptr) return;
  const auto found = m_byOwner.find(timer.m_ownerKey);
  if (found == m_byOwner.end()) return;
  std::vector<OwnedTimer>& timers = found->second;
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->id == timer.ID && it->alive == timer.m_ownerLife) {
      timers.erase(it);
      break;
    }
  }
  if (timers.empty()) m_byOwner.erase(found);
}

bool TimeManager::ResetClock() {
  if (!m_timer.empty()) {
    platform::Log::Error(Concat("There are still ", FormatInt(static_cast<std::int64_t>(m_timer.size())),
                                " timer running!"));
    return false;
  }
  ForceResetClock();
  return true;
}

void TimeManager::ForceResetClock() {
  timeStamp = 0.0;
  lastTimeStamp = 0;
}

namespace {

// The flag a timer without a live owner reads: no owner, or one already gone
// when the timer became active.
constexpr bool kNoOwner = false;

}  // namespace

template <class Drop>
void TimeManager::DropTimers(Drop drop) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_timer.size(); ++i) {
    if (drop(i)) {
      Forget(m_timer[i]);
      continue;
    }
    if (kept != i) {
      m_timer[kept] = std::move(m_timer[i]);
      m_countdown[kept] = m_countdown[i];
      m_callback[kept] = std::move(m_callback[i]);
      m_ownerAlive[kept] = m_ownerAlive[i];
    }
    ++kept;
  }
  m_timer.erase(m_timer.begin() + static_cast<std::ptrdiff_t>(kept), m_timer.end());
  m_countdown.resize(kept);
  m_callback.erase(m_callback.begin() + static_cast<std::ptrdiff_t>(kept), m_callback.end());
  m_ownerAlive.resize(kept);
}

void TimeManager::ApplyQueues() {
  if (!m_removeTimer.empty()) {
    // Every timer whose id was queued goes, in one pass over each list.
    std::sort(m_removeTimer.begin(), m_removeTimer.end());
    m_removeTimer.erase(std::unique(m_removeTimer.begin(), m_removeTimer.end()), m_removeTimer.end());
    auto removed = [this](std::int32_t id) {
      return std::binary_search(m_removeTimer.begin(), m_removeTimer.end(), id);
    };
    DropTimers([this, &removed](std::size_t i) { return removed(m_timer[i].ID); });
    // A timer removed before it became active never becomes active.
    auto cancelled = [this, &removed](const ClockTimer& t) {
      if (!removed(t.ID)) return false;
      Forget(t);
      return true;
    };
    m_newTimer.erase(std::remove_if(m_newTimer.begin(), m_newTimer.end(), cancelled), m_newTimer.end());
    m_removeTimer.clear();
  }
  if (!m_newTimer.empty()) {
    for (ClockTimer& t : m_newTimer) {
      const engine::GameObject* owner = t.Owner.Get();
      m_ownerAlive.push_back(owner != nullptr ? &owner->LifeToken()->alive : &kNoOwner);
      m_countdown.push_back({t.RemainingSeconds, t.Seconds});
      m_callback.push_back(std::move(t.Function));
      m_timer.push_back(std::move(t));
    }
    m_newTimer.clear();
    m_unswept = true;
  }
}

void TimeManager::SweepOwners() {
  // No owner has died since the last sweep and no timer is new to it: every
  // owner it kept is still alive.
  if (!m_unswept && m_sweptChanges == engine::detail::ObjectLife::changes) return;
  bool swept = false;
  for (std::size_t i = 0, count = m_timer.size(); i < count; ++i) {
    if (!*m_ownerAlive[i]) {
      const ClockTimer& t = m_timer[i];
      platform::Log::Warning(Concat("Removing timer with a destroyed owner!: ", FormatInt(t.ID), " ", t.Info));
      swept = true;
    }
  }
  if (swept) DropTimers([this](std::size_t i) { return !*m_ownerAlive[i]; });
  m_sweptChanges = engine::detail::ObjectLife::changes;
  m_unswept = false;
}

void TimeManager::RunSecond(std::int32_t second) {
  // Tick in list order. A timer that answers QUIT is dropped at the end of
  // the second, so no timer in the list has finished when the second
  // starts; a failing callback is logged and the others still run.
  // Callbacks only queue additions and removals, so the lists stay where
  // they are, and they cannot destroy an owner before the frame ends (see
  // SweepOwners).
  Countdown* const countdowns = m_countdown.data();
  ClockTimer::Callback* const callbacks = m_callback.data();
  const std::size_t count = m_countdown.size();
  for (std::size_t i = 0; i < count; ++i) {
    Countdown& c = countdowns[i];
    // Counts one second down; at 0 the callback is due.
    if (c.remaining > 1) {
      --c.remaining;
      continue;
    }
    // Until the callback answers, a failure counts as CONTINUE: the period
    // starts again instead of firing every second from now on.
    c.remaining = c.period;
    bool quit;
    try {
      const ClockTimer::Callback& callback = callbacks[i];
      quit = callback ? callback(second) : true;
    } catch (...) {
      const ClockTimer& t = m_timer[i];
      platform::Log::Error(Concat("Exception in timer ", FormatInt(t.ID), " [", t.Info, "]: ", platform::ExceptionText(std::current_exception())));
      continue;
    }
    if (quit) {
      c.remaining = 0;
      m_quit.push_back(i);
    }
  }
  // Drop the timers that answered QUIT.
  if (!m_quit.empty()) {
    std::size_t next = 0;
    DropTimers([this, &next](std::size_t i) {
      if (next == m_quit.size() || m_quit[next] != i) return false;
      ++next;
      return true;
    });
    m_quit.clear();
  }
}

void TimeManager::Update() {
  if (PauseClock) return;
  ApplyQueues();
  timeStamp += static_cast<double>(DeltaTime());
  const std::int32_t now = TimeStamp();
  if (now <= lastTimeStamp) return;
  const std::int32_t from = lastTimeStamp;
  lastTimeStamp = now;
  // Owners only die between frames: one sweep serves every second below.
  SweepOwners();
  for (std::int64_t s = static_cast<std::int64_t>(from) + 1; s <= now; ++s) RunSecond(static_cast<std::int32_t>(s));
}

// ---- Dates ---------------------------------------------------------------------

platform::DateTime TimeManager::TStoDate(std::int32_t second) const {
  platform::DateTime d = StartDate;
  d.ticks += static_cast<std::int64_t>(second) * platform::DateTime::kTicksPerSecond;
  d.ticks = std::clamp<std::int64_t>(d.ticks, 0, platform::DateTime::kMaxTicks);
  return d;
}

platform::DateTime TimeManager::GetTime() const { return TStoDate(TimeStamp()); }

std::string TimeManager::TStoString(std::int32_t second, std::string_view pattern) const {
  return FormatDate(TStoDate(second), pattern);
}

std::string TimeManager::GetCurrentTime(std::string_view pattern) const { return FormatDate(GetTime(), pattern); }

platform::DateTime TimeManager::LocalNow() {
  const auto now = platform::WallClock::Now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto fraction = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            now - std::chrono::system_clock::from_time_t(seconds))
                            .count();
  auto date = platform::DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                            local.tm_min, std::min(local.tm_sec, 59),
                                            std::clamp<std::int64_t>(fraction / 100, 0, 9'999'999),
                                            platform::DateTimeKind::Local);
  platform::DateTime out = date.value_or(platform::DateTime{});
  out.offsetMinutes = static_cast<std::int16_t>(local.tm_gmtoff / 60);
  return out;
}

// ---- Life and saving -----------------------------------------------------------

void TimeManager::Initialize() {
  if (Paused) Paused->TransitionTo(0.0f);
  StartDate = LocalNow();
  platform::Log::Info(Concat("StartDate: ", DefaultDateText(StartDate)));
  Manager::Initialize();
}

void TimeManager::OnDestroy() {
  Manager::OnDestroy();
  s_speed = 1.0f;
}

Ptr<SaveGameData> TimeManager::Save() {
  auto record = std::make_shared<SaveGameData>();
  record->XmlData->Add("TS", Str(platform::num::FormatGeneral(timeStamp)));
  record->XmlData->Add("lastTS", lastTimeStamp);
  record->XmlData->Add("StartDate", Str(StartDate.ToXml()));
  record->XmlData->Add("ID_Counter", ID_counter);
  platform::Log::Info(
      Concat("Saving: StartDate: ", DefaultDateText(StartDate), " TimeStamp: ", FormatInt(TimeStamp())));
  return record;
}

void TimeManager::Load(const Ptr<LoadGameData>& data) {
  Manager::Load(data ? data->BaseData : nullptr);
  if (data && data->XmlData) {
    const XmlData& node = *data->XmlData;
    node.GetStr("TS", [this](const Str& text) {
      if (text) timeStamp = XmlData::ParseDouble(*text);
    });
    node.GetInt("lastTS", [this](std::int32_t v) { lastTimeStamp = v; });
    node.GetStr("StartDate", [this](const Str& text) {
      if (!text) return;
      auto date = platform::DateTime::ParseXml(*text);
      if (!date) throw platform::FormatException(Concat("The text '", *text, "' is not a valid date."));
      StartDate = *date;
    });
    node.GetInt("ID_Counter", [this](std::int32_t v) { ID_counter = v; });
  }
  if (s_speed == 0.0f) s_speed = 1.0f;
  platform::Log::Info(
      Concat("Loading: StartDate: ", DefaultDateText(StartDate), " TimeStamp: ", FormatInt(TimeStamp())));
}
