/*
 * Drives a TimeManager frame by frame through Engine::Step and checks when its timers call back,
 * along with its resets, speeds, date texts and saved records. The fixture's helpers place the
 * clock by loading a record, carry it forward at a fixed speed, and log each timer call as name
 * and second. Adding, removing and destroying take effect at frame boundaries, so many tests run a
 * frame of zero length to settle them before time moves. The last test runs the clock beside a
 * simple list-based model, feeds both the same random operations and compares calls, warnings and
 * counts after each frame.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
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
    // The expected texts in the date and save tests count from this moment: 3600 seconds later
    // reads 15:42, and 36000 seconds later reads 00:42 on the next day.
    clock->StartDate = *DateTime::FromParts(2026, 12, 27, 14, 42);
    patient = GameObject::Create("Patient");
  }

  // Places the clock at a game time, as a loaded save does.
  void PlaceAt(const std::string& ts, int lastTs) {
    // TS carries the fractional game time as text and lastTS the last whole second already
    // handled. Both are set together so that the jump itself makes no timer calls. StartDate and
    // ID_Counter are left out and so keep their present values.
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("TS", Str(ts));
    record->XmlData->Add("lastTS", lastTs);
    clock->Load(std::make_shared<LoadGameData>(record.get()));
  }

  // One frame that carries the clock by gameSeconds (at most 1/3 s of frame
  // time at speed 10).
  void Advance(float gameSeconds) {
    // The speed stays at 10 after the call. Advance(2.5f) steps a frame of 0.25 s, which the clock
    // turns into 2.5 game seconds.
    clock->SetClockspeed(10.0f);
    Engine::Step(static_cast<double>(gameSeconds) / 10.0);
  }

  // A timer that notes "<name>@<second>" and answers answer(second).
  int Note(const std::string& name, int minutes, int seconds,
           std::function<bool(int)> answer = [](int) { return TimeManager::CONTINUE; }, GameObject* owner = nullptr) {
    // Both lists are filled before answer runs, so a call that quits or throws is still recorded.
    // A true answer ends the timer and false keeps it.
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
  // 9.7 plus 2.5 gives 12.2, which crosses 10, 11 and 12; 9.2 plus 0.7 stops at 9.9 and crosses
  // nothing; 9.5 plus 0.5 lands on 10, which counts as reached. Within a second the timers run in
  // the order they were added, and all of them finish one second before the next begins.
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
    // TimeStamp already shows the end of the frame during every callback. In the first case the
    // callbacks receive 10, 11 and 12 while TimeStamp reads 12 throughout, so a callback that
    // needs its own second must use its argument.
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
  // The timer joins before second 101 is counted, so its fifth second is 105. The forty frames run
  // to about 140, far beyond the quit at 115, which shows that no call follows it.
  for (int i = 0; i < 40; ++i) Advance(1.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"five@105", "five@110", "five@115"}));
  EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  EXPECT_EQ(id, 0);
  // Ids count up from 0, and the id of a finished timer is not handed out again.
  EXPECT_EQ(Note("next", 1, 0), 1);
}

TEST_F(TimeManagerTest, PeriodsCountHoursMinutesAndSeconds) {
  struct Case {
    int hours, minutes, seconds;
    int firstCall;
  };
  // A period of zero or less behaves as one second, so the first two cases are called at second 1.
  // The others add up their parts: one minute and 30 seconds give 90.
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
    // Each frame of 0.3 s now covers 3000 game seconds. The one-hour timer therefore needs the
    // second frame to reach 3600, while the QUIT answer keeps the short timers at a single call.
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
      // This timer is added and removed inside the same callback, so the removal has to find it
      // while it is still queued. If removals looked at active timers alone, cancelled@3 would
      // turn up below.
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
  // p1 and p2 are active here and p3 is still queued; the removal must cover both groups and leave
  // the nurse's timer alone.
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
  // The frame of zero length above completes the destroys but crosses no second, so the sweep and
  // its warnings fall into the next Advance and inside this capture.
  LogCapture log;
  Advance(1.0f);
  EXPECT_EQ(calls, std::vector<std::string>{"patient@1"});
  // The owner's description is still printed after the owner is gone, so it cannot be read from
  // the object at the time of the sweep.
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
    // Ids 0 to 4 belong to a to e. Once b has quit, the list is a, c, d, e; if the liveness
    // entries did not move up with the timers, destroying d's owner would sweep the wrong one.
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
    // A new capture for each step keeps the warnings of earlier sweeps out of the comparison.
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
  // A null owner is accepted and the timer becomes active, which is why four are counted below. It
  // is then swept before its first call, and its warning ends in a blank because there is no name
  // to print.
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
  // The two-second timer throws at second 2 and is called again at 4, so an exception is logged
  // but does not end the timer. The timer after it in the list still gets its call in the same
  // second.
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
  // The forced reset keeps the active timer and must also take back the last handled second. If
  // that stayed at 7, seconds 1 to 3 would count as already done and t@3 would never come.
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
  // A speed of zero or below pauses. Any positive speed leaves the engine's time scale at 1,
  // because the pace is applied to the game time alone: ten frames of 0.1 s at speed 4 give 4
  // seconds, and at 0.5 they give half a second, which still reads 0.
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
  // 21 frames carry the clock to about 1.05, so the result does not hang on how twenty additions
  // of 0.05 round.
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
  // Two seconds of frames pass without moving the clock or activating the queued timer: a paused
  // clock does not work through its queues either.
  for (int i = 0; i < 10; ++i) Engine::Step(0.2);
  EXPECT_EQ(clock->TimeStamp(), 0);
  EXPECT_EQ(clock->QueuedTimerCount(), 1u);
  clock->PauseClock = false;
  // The modifier multiplies the frame time: 0.2 s times 5 is one game second. The queued timer is
  // activated and called within that single frame.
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
  // Durations show the parts that the format names and drop the rest: 90000 seconds are 25 hours
  // and read 01:00:00, because the day has no place in the default format. The sign is dropped
  // too, so -75 reads 01:15. 93784 is 86400 + 7200 + 180 + 4, hence 01 02 03 04.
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
  // The fraction is cut off, not rounded: 61.9 counts as 61 seconds after 14:42:00.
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
  // Loading puts the reported speed back to 1 but does not touch the engine's time scale, which
  // therefore still holds the 0 set here.
  other->SetClockspeed(0.0f);
  other->Load(std::make_shared<LoadGameData>(record.get()));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loading: StartDate: 12/27/2026 14:42:00 TimeStamp: 1234"));
  EXPECT_EQ(other->TimeStamp(), 1234);
  EXPECT_EQ(other->StartDate, clock->StartDate);
  EXPECT_EQ(other->Clockspeed(), 1.0f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  // The two timers noted above took ids 0 and 1, so the loaded counter continues with 2.
  EXPECT_EQ(other->AddTimer(patient, 0, 1, [](int) { return true; }), 2);

  // Absent keys leave their fields; a bad date ends the load.
  other->Load(std::make_shared<LoadGameData>());
  EXPECT_EQ(other->TimeStamp(), 1234);
  auto bad = std::make_shared<SaveGameData>();
  bad->XmlData->Add("StartDate", "gestern");
  EXPECT_THROW(other->Load(std::make_shared<LoadGameData>(bad.get())), platform::FormatException);
}

TEST_F(TimeManagerTest, LongSessionsKeepCountingFractions) {
  // At this size neighbouring float values lie a whole 1 apart, so adding a thirtieth of a second
  // to a float would change nothing. The 300 frames must still add up to 10 seconds.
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
  // The fixture's clock has to be gone before the new one is made, so that the manager look-up
  // below can be held to the new one. From here on the clock member no longer points to a live
  // object.
  Object::Destroy(clock->GetGameObject());
  Engine::Step(0.0);
  GameObject* go = Object::Instantiate(withSnapshot);
  auto* fresh = go->GetComponent<TimeManager>();
  ASSERT_EQ(mixer->Transitions().size(), 1u);
  EXPECT_EQ(mixer->Transitions()[0].snapshot, "Paused");
  EXPECT_EQ(mixer->Transitions()[0].seconds, 0.0f);
  // The expected text comes from LocalNow under the same fixed wall clock, so the check holds in
  // any time zone.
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

namespace {

// The clock's timer rules in their plainest form: each removal walks both
// lists, each RemoveAll walks both lists, every timer is one record. The
// randomized runs below hold the clock to it. It runs after the clock in
// every frame (LateUpdate) and reads the clock's game time.
class PlainClock : public platform::engine::ScriptBehaviour {
public:
  TimeManager* clock = nullptr;
  std::vector<std::string> warnings;

  int Add(GameObject* owner, int period, std::function<bool(int)> fn) {
    const int id = m_counter++;
    // The name is copied now because the sweep prints it after the owner has died. The period
    // needs no lower bound: with 0, remaining drops to -1 at the first tick, which is due just as
    // with 1.
    m_pending.push_back({id, owner, period, period, false, std::move(fn), owner ? owner->Name() : ""});
    return id;
  }
  // Removals are only noted here, so a callback may ask for one while LateUpdate is walking
  // m_active.
  void Remove(int id) { m_removals.push_back(id); }
  // A handle to a destroyed owner yields null, so passing a null owner also collects the timers
  // whose owners are gone.
  void RemoveAll(const GameObject* owner) {
    for (const Timer& t : m_active)
      if (t.owner.Get() == owner) Remove(t.id);
    for (const Timer& t : m_pending)
      if (t.owner.Get() == owner) Remove(t.id);
  }
  std::size_t Active() const { return m_active.size(); }
  std::size_t Pending() const { return m_pending.size(); }

private:
  struct Timer {
    int id;
    platform::engine::Handle<GameObject> owner;
    int period, remaining;
    bool expired;
    std::function<bool(int)> fn;
    std::string info;
  };

  void LateUpdate() override {
    // Removals come before the queued timers join and are applied to both lists, so a timer added
    // and removed between two frames never runs. Unknown ids match nothing.
    for (int id : m_removals) {
      std::erase_if(m_active, [id](const Timer& t) { return t.id == id; });
      std::erase_if(m_pending, [id](const Timer& t) { return t.id == id; });
    }
    m_removals.clear();
    for (Timer& t : m_pending) m_active.push_back(std::move(t));
    m_pending.clear();
    const int now = clock->TimeStamp();
    // Without a new whole second the queues above have still been applied, but nothing is swept or
    // called.
    if (now <= m_last) return;
    const int from = m_last;
    m_last = now;
    // The sweep runs once per frame, ahead of the first second. An owner destroyed by a callback
    // is thus noticed in a later frame.
    for (const Timer& t : m_active)
      if (!t.owner.Get()) warnings.push_back("Removing timer with a destroyed owner!: " + std::to_string(t.id) + " " + t.info);
    std::erase_if(m_active, [](const Timer& t) { return !t.owner.Get(); });
    for (int s = from + 1; s <= now; ++s) {
      // Callbacks add to m_pending and m_removals, never to m_active, so the count and the
      // reference t stay valid during the calls. Expired timers are erased after the pass for the
      // same reason. A period of 3 counts 3, 2, 1, 0 and calls on the third second.
      for (std::size_t i = 0, count = m_active.size(); i < count; ++i) {
        Timer& t = m_active[i];
        if (t.expired || --t.remaining > 0) continue;
        t.remaining = t.period;
        t.expired = t.fn ? t.fn(s) : true;
        if (t.expired) t.remaining = 0;
      }
      std::erase_if(m_active, [](const Timer& t) { return t.expired; });
    }
  }

  int m_counter = 0;
  int m_last = 0;
  std::vector<Timer> m_active, m_pending;
  std::vector<int> m_removals;
};

// Random adds, removals (single, per owner, of unknown ids, from inside
// callbacks), owners destroyed and replaced (their addresses may come back
// for new owners while their timers wait for the sweep), timers that quit,
// over frames of 0 to 3 game seconds: the clock calls back in the same order
// with the same seconds and sweeps the same timers as the plain rules.
TEST_F(TimeManagerTest, TimersFollowThePlainRulesUnderRandomChanges) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto* plain = GameObject::Create("Plain")->AddComponent<PlainClock>();
    plain->clock = clock;
    std::mt19937 random(seed);
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };

    // One side: the clock or the plain rules, with the calls they logged.
    struct Side {
      std::function<int(GameObject*, int, std::function<bool(int)>)> add;
      std::function<void(int)> remove;
      std::function<void(const GameObject*)> removeAll;
      std::vector<std::string> calls;
    };
    Side sides[2];
    sides[0].add = [this](GameObject* o, int p, std::function<bool(int)> f) { return clock->AddTimer(o, 0, p, std::move(f)); };
    sides[0].remove = [this](int id) { clock->RemoveTimer(id); };
    sides[0].removeAll = [this](const GameObject* o) { clock->RemoveAllTimer(o); };
    sides[1].add = [plain](GameObject* o, int p, std::function<bool(int)> f) { return plain->Add(o, p, std::move(f)); };
    sides[1].remove = [plain](int id) { plain->Remove(id); };
    sides[1].removeAll = [plain](const GameObject* o) { plain->RemoveAll(o); };

    // A timer's callback by its kind: 0 to 3 go on, 4 quits at its second
    // call, 5 adds a timer every third second, 6 removes the timer made
    // before it, 7 removes every timer of its owner on even seconds.
    std::function<int(Side&, GameObject*, int, int)> addTimer = [&addTimer](Side& side, GameObject* owner,
                                                                           int period, int kind) {
      // The id is known only after add returns, so the callback reads it through a shared pointer.
      // Timers run in a later frame at the earliest, by which time the -1 has been replaced.
      auto id = std::make_shared<int>(-1);
      auto count = std::make_shared<int>(0);
      // The callback holds references to side and addTimer, which live for one seed only. Every
      // timer must therefore be gone from the clock before the seed's iteration ends.
      const int made = side.add(owner, period, [&side, &addTimer, owner, kind, id, count](int s) {
        side.calls.push_back(std::to_string(*id) + "@" + std::to_string(s));
        ++*count;
        if (kind == 5 && s % 3 == 0) addTimer(side, owner, 1, 0);
        if (kind == 6) side.remove(*id - 1);
        if (kind == 7 && s % 2 == 0) side.removeAll(owner);
        return kind == 4 && *count == 2 ? TimeManager::QUIT : TimeManager::CONTINUE;
      });
      *id = made;
      return made;
    };

    GameObject* owners[5];
    int made = 0;
    for (GameObject*& o : owners) o = GameObject::Create("Owner " + std::to_string(made++));
    int nextId = 0;
    std::vector<GameObject*> dying;  // destroyed since the last frame, not yet gone
    LogCapture log;
    for (int frame = 0; frame < 80; ++frame) {
      for (unsigned op = pick(4); op > 0; --op) {
        const unsigned slot = pick(6);
        GameObject* owner = slot < 5 ? owners[slot] : nullptr;
        switch (pick(6)) {
          case 0:
          case 1: {
            const int period = static_cast<int>(pick(4));
            const int kind = static_cast<int>(pick(8));
            const int a = addTimer(sides[0], owner, period, kind);
            const int b = addTimer(sides[1], owner, period, kind);
            ASSERT_EQ(a, b);
            nextId = a + 1;
            break;
          }
          case 2: {
            // The range reaches past the highest id noted so far: with nextId 3 it gives 0 to 4.
            // Such a removal waits in the queue, so if timer 3 is added before the next frame it
            // is removed again, and both sides must agree on that.
            const int id = static_cast<int>(pick(static_cast<unsigned>(nextId) + 2));
            for (Side& side : sides) side.remove(id);
            break;
          }
          case 3:
            for (Side& side : sides) side.removeAll(owner);
            break;
          case 4:
            if (slot < 5) {
              Object::Destroy(owners[slot]);
              dying.push_back(owners[slot]);
              owners[slot] = GameObject::Create("Owner " + std::to_string(made++));
            }
            break;
          default:
            // A timer for, or the removal of, an owner destroyed in this frame.
            if (!dying.empty()) {
              // These pointers are still valid because a destroy completes at the end of a frame;
              // the list is emptied after each Advance, when the objects are gone.
              GameObject* gone = dying[pick(static_cast<unsigned>(dying.size()))];
              if (pick(2) == 0) {
                for (Side& side : sides) side.removeAll(gone);
              } else {
                ASSERT_EQ(addTimer(sides[0], gone, 1, 0), addTimer(sides[1], gone, 1, 0));
              }
            }
            break;
        }
      }
      // A frame of 0 seconds applies the queues without any ticks, and frames of 2 or 3 put
      // several seconds between an operation and its effect.
      const unsigned seconds[] = {0, 1, 1, 2, 3};
      Advance(static_cast<float>(seconds[pick(5)]));
      dying.clear();
      ASSERT_EQ(sides[0].calls, sides[1].calls) << "frame " << frame;
      ASSERT_EQ(log.Texts(LogLevel::Warning), plain->warnings) << "frame " << frame;
      ASSERT_EQ(clock->ActiveTimerCount(), plain->Active()) << "frame " << frame;
      ASSERT_EQ(clock->QueuedTimerCount(), plain->Pending()) << "frame " << frame;
    }
    // Guards against runs in which both sides agree merely because little happened.
    EXPECT_GT(sides[0].calls.size(), 100u);
    EXPECT_FALSE(plain->warnings.empty());
    // The next seed starts from an empty clock.
    for (GameObject* o : owners) Object::Destroy(o);
    Object::Destroy(plain->GetGameObject());
    Engine::Step(0.0);
    // The owners are gone after the frame above, so their leftover timers now match a null owner.
    // The removal is queued and needs one more frame to take effect.
    clock->RemoveAllTimer(nullptr);
    Engine::Step(0.0);
    ASSERT_EQ(clock->ActiveTimerCount(), 0u);
    // The next seed's PlainClock starts with second 0 and id 0, so the clock's time, last handled
    // second and id counter must go back to 0 as well, or the logged ids and seconds would differ.
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("TS", Str("0"));
    record->XmlData->Add("lastTS", 0);
    record->XmlData->Add("ID_Counter", 0);
    clock->Load(std::make_shared<LoadGameData>(record.get()));
  }
}

}  // namespace
