/*
 * Tests routines that a component starts through StartCoroutine and the named locks that make them
 * take turns. Small coroutines record frame numbers or step counts in variables of the test,
 * Engine::Step drives them on, and the returned handle gives the result or the stored failure. A
 * routine runs up to its first co_yield inside StartCoroutine, so the expected frames count from
 * there. The last test works on the lock queue alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "baselib/ComponentRoutine.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Routine;
using platform::engine::Time;

struct Finding {
  std::string text;
};
struct LabFinding : Finding {};

// Notes the frame at which it starts and ends; runs `frames` frames.
Routine Work(std::vector<std::string>* trace, std::string name, int frames) {
  trace->push_back(name + " start " + std::to_string(Time::FrameCount()));
  // With frames 0 the loop yields nothing and both notes carry the same frame; the co_yield in the
  // body still makes this a coroutine.
  for (int i = 0; i < frames; ++i) co_yield nullptr;
  trace->push_back(name + " end " + std::to_string(Time::FrameCount()));
}

class ComponentRoutineTest : public basetest::BaseLibTest {
protected:
  basetest::Bed* Bed() {
    if (m_bed == nullptr) m_bed = GameObject::Create("Bett 3")->AddComponent<basetest::Bed>();
    return m_bed;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(0.02);
  }
  basetest::Bed* m_bed = nullptr;
};

TEST_F(ComponentRoutineTest, RoutinesSharingALockTakeTurns) {
  struct Case {
    const char* name;
    float wait;
    std::vector<std::string> trace;  // frame numbers count from 0
    const char* error;               // part of the second handle's failure, or null
  };
  // One step lasts 0.02 s and the first routine ends in frame 3, so a wait of 0.04 s covers two
  // frames and runs out too early. With 5 s the second routine gets the lock and starts in frame
  // 4, the frame after the release.
  const Case cases[] = {
      {"the second waits its turn", 5.0f, {"first start 0", "first end 3", "second start 4", "second end 5"}, nullptr},
      {"no wait time: the second never runs", 0.0f, {"first start 0", "first end 3"}, nullptr},
      {"the turn comes too late", 0.04f, {"first start 0", "first end 3"}, "bailing! due to timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    // Makes Bed() build a new component after the reset; otherwise it would hand back the pointer
    // from the previous case.
    m_bed = nullptr;
    std::vector<std::string> trace;
    LogCapture log;
    auto first = Bed()->StartCoroutine<int>(Work(&trace, "first", 3), "Röntgen", 5.0f);
    auto second = Bed()->StartCoroutine<int>(Work(&trace, "second", 1), "Röntgen", c.wait);
    Frames(8);
    EXPECT_EQ(trace, c.trace);
    EXPECT_FALSE(Bed()->LockedCoroutineQueue->Contains("Röntgen")) << "the lock goes with its last routine";
    if (c.error == nullptr) {
      // Also holds when the second routine did not run: a handle without a result answers a
      // default value, 0 for int.
      EXPECT_EQ(second.Value(), 0);
      EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    } else {
      try {
        second.Value();
        ADD_FAILURE() << "no time-out";
      } catch (const platform::Exception& e) {
        EXPECT_NE(e.MessageText().find(c.error), std::string::npos) << e.MessageText();
        // rfind with position 0 can match at the start of the text only, so this tests the prefix.
        EXPECT_EQ(e.MessageText().rfind("Coroutine: coroutine Röntgen bailing! due to timeout: ", 0), 0u);
      }
      EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    }
  }
}

// The start runs to the null yield, the first step reaches the LabFinding and the second the
// diagnosis, which ends the routine; the lines after it must not run.
Routine Examination(bool* afterResult) {
  co_yield nullptr;
  LabFinding lab;
  lab.text = "Leukozytose";
  co_yield lab;
  Finding diagnosis{"Pneumonie"};
  co_yield diagnosis;
  *afterResult = true;
  Finding more{"Pleuraerguss"};
  co_yield more;
}

TEST_F(ComponentRoutineTest, AYieldedValueOfExactlyTEndsTheRoutineWithItsResult) {
  bool afterResult = false;
  auto handle = Bed()->StartCoroutine<Finding>(Examination(&afterResult));
  EXPECT_EQ(handle.Value().text, "") << "no result yet";
  Frames(1);
  EXPECT_FALSE(handle.HasResult()) << "a subclass of T is a wait";
  Frames(1);
  EXPECT_TRUE(handle.HasResult());
  // Further steps would resume the routine if it were still scheduled, and afterResult would
  // become true.
  Frames(3);
  EXPECT_EQ(handle.Value().text, "Pneumonie");
  EXPECT_FALSE(afterResult);
  EXPECT_FALSE(handle.coroutine.IsRunning());
}

Routine FailsAtThirdStep(int* steps) {
  ++*steps;
  co_yield nullptr;
  ++*steps;
  co_yield nullptr;
  ++*steps;
  throw platform::InvalidOperationException("Labor antwortet nicht");
}

TEST_F(ComponentRoutineTest, AFailureIsLoggedOnceKeptForTheCallerAndPassesTheLock) {
  int steps = 0;
  std::vector<std::string> trace;
  LogCapture log;
  auto failing = Bed()->StartCoroutine<int>(FailsAtThirdStep(&steps), "Labor", 5.0f);
  auto next = Bed()->StartCoroutine<int>(Work(&trace, "next", 0), "Labor", 5.0f);
  // The routine counts in frames 0, 1 and 2 and throws in the last of them, which lets the next
  // one start in frame 3.
  Frames(4);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(trace, (std::vector<std::string>{"next start 3", "next end 3"}));
  const auto errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Coroutine: caught Coroutine exception! Labor antwortet nicht\n", 0), 0u);
  EXPECT_THROW(failing.Value(), platform::InvalidOperationException);
  EXPECT_NO_THROW(next.Value());
}

TEST_F(ComponentRoutineTest, LockQueueKeepsArrivalOrderPerLock) {
  UniqueID::LockQueue q;
  // The addresses stand for two routines; the values play no part.
  int a = 0, b = 0;
  struct Step {
    const char* name;
    std::function<bool()> act;
    bool answer;
  };
  // The steps share one queue and must run in this order. Adding a, b and a again leaves [a, b];
  // removing a makes b the holder, and removing b drops the lock name itself.
  const Step steps[] = {
      {"nothing yet", [&] { return q.Contains("CT"); }, false},
      {"remove from a missing lock", [&] { return q.Remove("CT", &a); }, false},
      {"first arrival holds the lock", [&] { q.Add("CT", &a); return q.First("CT", &a); }, true},
      {"second arrival waits", [&] { q.Add("CT", &b); return q.First("CT", &b); }, false},
      {"adding twice keeps one entry", [&] { q.Add("CT", &a); return q.LockedCoroutines().at("CT").size() == 2; }, true},
      {"removing an absent routine", [&] { int c = 0; return q.Remove("CT", &c); }, false},
      {"removing the holder answers it was removed", [&] { return q.Remove("CT", &a); }, true},
      {"the next one holds it", [&] { return q.First("CT", &b); }, true},
      {"removing the last one empties the lock", [&] { return q.Remove("CT", &b) && !q.Contains("CT"); }, true},
      {"first of a missing lock", [&] { return q.First("CT", &a); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.act(), s.answer);
  }
}

}  // namespace
