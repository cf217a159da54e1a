#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "baselib/TimeManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"

namespace {

using platform::DateTime;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Time;

class TimeManagerTest : public basetest::BaseLibTest {
protected:
  void SetUp() override {
    clock = GameObject::Create("Clock")->AddComponent<TimeManager>();
    clock->StartDate = *DateTime::FromParts(2026, 12, 27, 14, 42);
    patient = GameObject::Create("Patient");
  }

  // Places the clock at a game time, as a loaded save does.
  void PlaceAt(const std::string& ts, int lastTs) {
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("TS", Str(ts));
    record->XmlData->Add("lastTS", lastTs);
    clock->Load(std::make_shared<LoadGameData>(record.get()));
  }

  // One frame that carries the clock by gameSeconds (at most 1/3 s of frame
  // time at speed 10).
  void Advance(float gameSeconds) {
    clock->SetClockspeed(10.0f);
    Engine::Step(static_cast<double>(gameSeconds) / 10.0);
  }

  // A timer that notes "<name>@<second>" and answers answer(second).
  int Note(const std::string& name, int minutes, int seconds,
           std::function<bool(int)> answer = [](int) { return TimeManager::CONTINUE; }, GameObject* owner = nullptr) {
    return clock->AddTimer(owner ? owner : patient, minutes, seconds, [this, name, answer](int s) {
      calls.push_back(name + "@" + std::to_string(s));
      stamps.push_back(clock->TimeStamp());
      return answer(s);
    });
  }

  TimeManager* clock = nullptr;
  GameObject* patient = nullptr;
  std::vector<std::string> calls;
  std::vector<int> stamps;
};

TEST_F(TimeManagerTest, AFrameTicksEveryWholeSecondItCrosses) {
  struct Case {
    const char* ts;
    int last;
    float advance;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"9.7", 9, 2.5f, {"a@10", "b@10", "a@11", "b@11", "a@12", "b@12"}},
      {"9.2", 9, 0.7f, {}},
      {"9.5", 9, 0.5f, {"a@10", "b@10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ts);
    calls.clear();
    stamps.clear();
    Note("a", 0, 0);
    Note("b", 0, 0);
    Engine::Step(0.0);  // the timers become active
    PlaceAt(c.ts, c.last);
    Advance(c.advance);
    EXPECT_EQ(calls, c.calls);
    for (int s : stamps) EXPECT_EQ(s, clock->TimeStamp());
    clock->RemoveAllTimer(patient);
    Engine::Step(0.0);
    EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  }
}

TEST_F(TimeManagerTest, ATimerCallsBackEveryPeriodAfterItBecameActive) {
  PlaceAt("100.3", 100);
  int quitAt = 115;
  const int id = Note("five", 0, 5, [&](int s) { return s >= quitAt; });
  EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  EXPECT_EQ(clock->QueuedTimerCount(), 1u);
  for (int i = 0; i < 40; ++i) Advance(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"five@105", "five@110", "five@115"}));
  EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(Note("next", 1, 0), 1);
}

TEST_F(TimeManagerTest, PeriodsCountHoursMinutesAndSeconds) {
  struct Case {
    int hours, minutes, seconds;
    int firstCall;
  };
  const Case cases[] = {{0, 0, 0, 1}, {0, 0, -3, 1}, {0, 0, 1, 1}, {0, 1, 30, 90}, {1, 0, 0, 3600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours * 3600 + c.minutes * 60 + c.seconds);
    clock->ForceResetClock();
    std::vector<int> seen;
    clock->AddTimer(patient, c.hours, c.minutes, c.seconds, [&](int s) {
      seen.push_back(s);
      return TimeManager::QUIT;
    });
    Engine::Step(0.0);
    PlaceAt("0", 0);
    clock->SetClockspeed(10000.0f);
    Engine::Step(0.3);
    Engine::Step(0.3);
    EXPECT_EQ(seen, std::vector<int>{c.firstCall});
  }
}

TEST_F(TimeManagerTest, CallbacksQueueTheirAddsAndRemoves) {
  int added = -1;
  int cancelled = -1;
  const int removed = Note("removed", 0, 0);
  Note("host", 0, 0, [&](int s) {
    if (s == 1) {
      added = Note("added", 0, 0);
      cancelled = Note("cancelled", 0, 0);
      clock->RemoveTimer(cancelled);
      clock->RemoveTimer(removed);
    }
    return TimeManager::CONTINUE;
  });
  Engine::Step(0.0);
  Advance(2.0f);
  // Second 2 of the same frame still runs the removed timer and not the new one.
  EXPECT_EQ(calls, (std::vector<std::string>{"removed@1", "host@1", "removed@2", "host@2"}));
  calls.clear();
  Advance(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"host@3", "added@3"}));
  EXPECT_EQ(clock->ActiveTimerCount(), 2u);
  EXPECT_EQ(clock->QueuedTimerCount(), 0u);
}

TEST_F(TimeManagerTest, RemoveAllTimerTakesEveryTimerOfTheOwner) {
  GameObject* nurse = GameObject::Create("Nurse");
  Note("p1", 0, 0);
  Note("p2", 0, 0);
  Note("n", 0, 0, [](int) { return TimeManager::CONTINUE; }, nurse);
  Engine::Step(0.0);
  Note("p3", 0, 0);  // still queued
  clock->RemoveAllTimer(patient);
  Advance(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"n@1"});
  EXPECT_EQ(clock->ActiveTimerCount(), 1u);
}

TEST_F(TimeManagerTest, DestroyedOwnersAreSweptWithoutACall) {
  GameObject* visitor = GameObject::Create("Besucher");
  auto* bed = GameObject::Create("Bett 3")->AddComponent<basetest::Bed>();
  Note("visitor", 0, 0, [](int) { return TimeManager::CONTINUE; }, visitor);
  Note("bed", 0, 0, [](int) { return TimeManager::CONTINUE; }, bed->GetGameObject());
  Note("patient", 0, 0);
  Engine::Step(0.0);
  Object::Destroy(visitor);
  Object::Destroy(bed->GetGameObject());
  Engine::Step(0.0);
  LogCapture log;
  Advance(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"patient@1"});
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            (std::vector<std::string>{"Removing timer with a destroyed owner!: 0 Besucher",
                                      "Removing timer with a destroyed owner!: 1 Bett 3 [Runtime_Bett 3_Bed]"}));
  EXPECT_EQ(clock->ActiveTimerCount(), 1u);
}

// Each active timer keeps its owner's liveness beside it; drops in the
// middle of the list (QUIT, RemoveTimer, a swept owner) must leave every
// later timer paired with its own owner.
TEST_F(TimeManagerTest, OwnersStayPairedWithTheirTimersAcrossDrops) {
  struct Step {
    const char* what;
    std::function<void()> before;  // runs between the frames
    std::vector<std::string> calls;
    std::vector<std::string> warnings;
  };
  GameObject* owners[5];
  int ids[5];
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    owners[i] = GameObject::Create(std::string("Owner ") + names[i]);
    ids[i] = Note(names[i], 0, 0, [i](int s) { return i == 1 && s == 1; }, owners[i]);  // b quits at once
  }
  Engine::Step(0.0);
  const Step steps[] = {
      {"b quits", [] {}, {"a@1", "b@1", "c@1", "d@1", "e@1"}, {}},
      {"d's owner goes", [&] { Object::Destroy(owners[3]); }, {"a@2", "c@2", "e@2"},
       {"Removing timer with a destroyed owner!: 3 Owner d"}},
      {"a is removed, e's owner goes", [&] {
         clock->RemoveTimer(ids[0]);
         Object::Destroy(owners[4]);
       },
       {"c@3"}, {"Removing timer with a destroyed owner!: 4 Owner e"}},
      {"only c is left", [] {}, {"c@4"}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    Engine::Step(0.0);  // deferred destroys and queues take effect
    calls.clear();
    LogCapture log;
    Advance(1.0f);
    EXPECT_EQ(calls, step.calls);
    EXPECT_EQ(log.Texts(LogLevel::Warning), step.warnings);
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  }
  EXPECT_EQ(clock->ActiveTimerCount(), 1u);
}

// Owners die only at the end of a frame: a callback that destroys another
// timer's owner leaves that timer running through the frame's remaining
// seconds, and the next frame sweeps it before its first second. A timer
// without an owner is swept at its first second.
TEST_F(TimeManagerTest, OwnersDestroyedByACallbackAreSweptAtTheNextFrame) {
  GameObject* victim = GameObject::Create("Opfer");
  Note("killer", 0, 0, [&](int s) {
    if (s == 1) Object::Destroy(victim);
    return TimeManager::CONTINUE;
  });
  Note("victim", 0, 0, [](int) { return TimeManager::CONTINUE; }, victim);
  const int orphan = clock->AddTimer(nullptr, 0, 0, [this](int s) {
    calls.push_back("orphan@" + std::to_string(s));
    return TimeManager::CONTINUE;
  });
  Note("last", 0, 0);
  Engine::Step(0.0);
  EXPECT_EQ(clock->ActiveTimerCount(), 4u);
  LogCapture log;
  Advance(2.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer@1", "victim@1", "last@1", "killer@2", "victim@2", "last@2"}));
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>{"Removing timer with a destroyed owner!: " + std::to_string(orphan) + " "});
  calls.clear();
  Advance(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer@3", "last@3"}));
  EXPECT_EQ(log.Texts(LogLevel::Warning).back(), "Removing timer with a destroyed owner!: 1 Opfer");
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(clock->ActiveTimerCount(), 2u);
}

TEST_F(TimeManagerTest, AFailingCallbackStopsNeitherOthersNorAFinishedTimer) {
  Note("quits", 0, 0, [](int) { return TimeManager::QUIT; });
  Note("throws", 0, 2, [](int) -> bool { throw platform::InvalidOperationException("Kein Bett frei"); });
  Note("after", 0, 0);
  Engine::Step(0.0);
  LogCapture log;
  for (int i = 0; i < 4; ++i) Advance(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"quits@1", "after@1", "throws@2", "after@2", "after@3", "throws@4",
                                             "after@4"}));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Exception in timer 1 [Patient]: InvalidOperationException: Kein Bett frei"));
}

TEST_F(TimeManagerTest, ResettingTheClock) {
  Note("t", 0, 3);
  EXPECT_TRUE(clock->ResetClock());  // only queued timers: nothing is active
  Engine::Step(0.0);
  PlaceAt("7.5", 7);
  LogCapture log;
  EXPECT_FALSE(clock->ResetClock());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "There are still 1 timer running!"));
  EXPECT_EQ(clock->TimeStamp(), 7);
  clock->ForceResetClock();
  EXPECT_EQ(clock->TimeStamp(), 0);
  for (int i = 0; i < 3; ++i) Advance(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"t@3"});
}

TEST_F(TimeManagerTest, ClockSpeedSetsTimeScaleSnapshotAndPace) {
  auto mixer = platform::engine::AudioMixer::Create("Master");
  clock->Paused = mixer->AddSnapshot("Paused");
  clock->Normal = mixer->AddSnapshot("Normal");
  clock->SpeedUp = mixer->AddSnapshot("SpeedUp");
  struct Case {
    float speed;
    float timeScale;
    const char* snapshot;
    int secondsAfterTen;  // game seconds after ten frames of 0.1 s
  };
  const Case cases[] = {{0.0f, 0.0f, "Paused", 0}, {-1.0f, 0.0f, "Paused", 0}, {0.5f, 1.0f, "Normal", 0},
                        {1.0f, 1.0f, "Normal", 1}, {4.0f, 1.0f, "SpeedUp", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    clock->ForceResetClock();
    clock->SetClockspeed(c.speed);
    EXPECT_EQ(clock->Clockspeed(), c.speed);
    EXPECT_EQ(Time::TimeScale(), c.timeScale);
    EXPECT_EQ(mixer->CurrentSnapshot(), c.snapshot);
    EXPECT_EQ(mixer->Transitions().back().seconds, 0.1f);
    for (int i = 0; i < 10; ++i) Engine::Step(0.1);
    EXPECT_EQ(clock->TimeStamp(), c.secondsAfterTen);
  }
  // Half speed: one game second after twenty frames of 0.1 s.
  clock->ForceResetClock();
  clock->SetClockspeed(0.5f);
  for (int i = 0; i < 21; ++i) Engine::Step(0.1);
  EXPECT_EQ(clock->TimeStamp(), 1);
  // Without snapshots the time scale is still set.
  clock->Paused = nullptr;
  clock->SetClockspeed(0.0f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
}

TEST_F(TimeManagerTest, PauseClockAndTimeModifier) {
  clock->PauseClock = true;
  Note("t", 0, 0);
  for (int i = 0; i < 10; ++i) Engine::Step(0.2);
  EXPECT_EQ(clock->TimeStamp(), 0);
  EXPECT_EQ(clock->QueuedTimerCount(), 1u);
  clock->PauseClock = false;
  clock->TIMEMODIFIER = 5.0f;
  Engine::Step(0.2);
  EXPECT_EQ(clock->TimeStamp(), 1);
  EXPECT_EQ(calls, std::vector<std::string>{"t@1"});
}

TEST_F(TimeManagerTest, DateAndDurationTexts) {
  struct Case {
    std::function<std::string()> text;
    std::string expected;
  };
  const Case cases[] = {
      {[&] { return clock->TStoString(3600, "HH:mm"); }, "15:42"},
      {[&] { return clock->TStoString(3600, "HH: mm"); }, "15: 42"},
      {[&] { return clock->TStoString(36000); }, "28.12.2026 00:42"},
      {[&] { return clock->TStoString(5, "yyyy-MM-dd HH:mm:ss \\H\\h x"); }, "2026-12-27 14:42:05 Hh x"},
      {[&] { return clock->GetCurrentTime(); }, "14:42"},
      {[] { return TimeManager::TimeDeltaToString(330); }, "00:05:30"},
      {[] { return TimeManager::TimeDeltaToString(90000); }, "01:00:00"},
      {[] { return TimeManager::TimeDeltaToString(0); }, "00:00:00"},
      {[] { return TimeManager::TimeDeltaToString(-75, "mm:ss"); }, "01:15"},
      {[] { return TimeManager::TimeDeltaToString(93784, "dd hh mm ss"); }, "01 02 03 04"},
      {[&] { return TimeManager::DefaultDateText(clock->TStoDate(59)); }, "12/27/2026 14:42:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text(), c.expected);
  }
  PlaceAt("61.9", 61);
  EXPECT_EQ(clock->GetCurrentTime("HH:mm:ss"), "14:43:01");
}

TEST_F(TimeManagerTest, SaveAndLoadKeepTheCounters) {
  Note("a", 0, 1);
  Note("b", 0, 1);
  PlaceAt("1234.75", 1234);
  LogCapture log;
  Ptr<SaveGameData> record = clock->Save();
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Saving: StartDate: 12/27/2026 14:42:00 TimeStamp: 1234"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->BaseData, nullptr);
  std::vector<std::string> keys;
  for (const auto& [key, child] : record->XmlData->Sub) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"TS", "lastTS", "StartDate", "ID_Counter"}));
  EXPECT_EQ(record->XmlData->GetStr("TS"), "1234.75");
  EXPECT_EQ(record->XmlData->GetInt("ID_Counter"), 2);

  auto* other = GameObject::Create("Clock 2")->AddComponent<TimeManager>();
  other->SetClockspeed(0.0f);
  other->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loading: StartDate: 12/27/2026 14:42:00 TimeStamp: 1234"));
  EXPECT_EQ(other->TimeStamp(), 1234);
  EXPECT_EQ(other->StartDate, clock->StartDate);
  EXPECT_EQ(other->Clockspeed(), 1.0f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  EXPECT_EQ(other->AddTimer(patient, 0, 1, [](int) { return true; }), 2);

  // Absent keys leave their fields; a bad date ends the load.
  other->Load(std::make_shared<LoadGameData>());
  EXPECT_EQ(other->TimeStamp(), 1234);
  auto bad = std::make_shared<SaveGameData>();
  bad->XmlData->Add("StartDate", "gestern");
  EXPECT_THROW(other->Load(std::make_shared<LoadGameData>(bad.get())), platform::FormatException);
}

TEST_F(TimeManagerTest, LongSessionsKeepCountingFractions) {
  PlaceAt("10000000", 10000000);  // about 116 days of game time
  clock->SetClockspeed(1.0f);
  for (int i = 0; i < 300; ++i) Engine::Step(1.0 / 30.0);
  EXPECT_EQ(clock->TimeStamp(), 10000010);
}

TEST_F(TimeManagerTest, InitializeTakesTheWallClockAndEntersPaused) {
  auto mixer = platform::engine::AudioMixer::Create("Master");
  platform::ScopedWallClock wall(std::chrono::system_clock::from_time_t(1798382520));  // 2026-12-27 14:42 UTC
  platform::engine::Template withSnapshot("Prefabs/Clock", "Clock", [&](GameObject& root) {
    root.AddComponent<TimeManager>()->Paused = mixer->AddSnapshot("Paused");
  });
  LogCapture log;
  Object::Destroy(clock->GetGameObject());
  Engine::Step(0.0);
  GameObject* go = Object::Instantiate(withSnapshot);
  auto* fresh = go->GetComponent<TimeManager>();
  ASSERT_EQ(mixer->Transitions().size(), 1u);
  EXPECT_EQ(mixer->Transitions()[0].snapshot, "Paused");
  EXPECT_EQ(mixer->Transitions()[0].seconds, 0.0f);
  const std::string expected = TimeManager::DefaultDateText(TimeManager::LocalNow());
  EXPECT_TRUE(log.Contains(LogLevel::Information, "StartDate: " + expected));
  EXPECT_EQ(TimeManager::DefaultDateText(fresh->StartDate), expected);
  EXPECT_EQ(Manager::GetManager<TimeManager>(), fresh);
  // Destroying the clock puts the shared speed back to 1.
  fresh->SetClockspeed(3.0f);
  Object::Destroy(go);
  Engine::Step(0.0);
  EXPECT_EQ(TimeManager::TimeDeltaToString(1), "00:00:01");
  auto* probe = GameObject::Create("Probe")->AddComponent<TimeManager>();
  EXPECT_EQ(probe->Clockspeed(), 1.0f);
}

}  // namespace
