// The walk of a scenario's condition/action tree on each tick: firing,
// sub pairs one tick later, failures, logging and pruning, with a runner
// that answers from a table instead of an interpreter.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ScenarioActions.h"
#include "casedata/records/ScenarioConditions.h"
#include "casedata/records/ScenarioTree.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;

// Answers each script text from a table (true when absent), counts runs
// and records the order in which scripts ran.
struct FakeRunner {
  // Looked up by the exact script text, so a test picks the verdict of a condition by the label it
  // gave Pair. A qsl::Value() here stands for a script that returned null.
  std::map<std::string, qsl::Value> answers;
  // Runner tests membership with count(), so the mapped bool is not read: an entry set to false
  // would throw as well.
  std::map<std::string, bool> throws;
  // Shared by the functions Runner hands out, so the order runs on across ticks until the
  // FakeRunner itself goes.
  std::vector<std::string> ran;

  // The returned function captures this, so the FakeRunner has to outlive it. Each Tick in these
  // tests gets a fresh function, and they write to the same ran list.
  ScenarioTree::ScriptRunner Runner() {
    return [this](const Ptr<QSLCode>& code) -> qsl::Value {
      const std::string text = code->Code().value_or("");
      // Recorded before the throw below, so a failing script still shows up in ran.
      ran.push_back(text);
      if (throws.count(text)) throw KovantException(std::string("boom in ") + text);
      // Reached after the throw check, so a text listed in both tables throws and its answer is
      // ignored.
      auto it = answers.find(text);
      return it == answers.end() ? qsl::Value(true) : it->second;
    };
  }
};

// Builds new condition, action and pair objects on each call, so no Processed flag is shared
// between pairs. Under FakeRunner the two strings are mere labels; only the countdown test passes
// text that a real interpreter runs.
Ptr<ScenarioConditionEventPair> Pair(const std::string& condition, const std::string& action) {
  auto c = std::make_shared<SC_QSL>();
  c->SetCondition(condition);
  auto a = std::make_shared<SA_QSL>();
  a->SetActionCode(action);
  auto p = std::make_shared<ScenarioConditionEventPair>();
  p->SetCondition(c);
  p->SetAction(a);
  return p;
}

class ScenarioTreeTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// Tick 1 runs c1, gets true and runs a1 at once, but leaves the child alone because the parent was
// not yet processed when the tick reached it. Tick 2 skips c1, runs c2 and a2, and then finds
// parent and child both done, so the whole tree is pruned within that tick.
TEST_F(ScenarioTreeTest, TrueConditionFiresOnItsTickAndSubPairsFollowOnTheNext) {
  FakeRunner fake;
  auto parent = Pair("c1", "a1");
  auto child = Pair("c2", "a2");
  parent->SubConditionEventPairs().push_back(child);
  ScenarioTree::Pairs top{parent};

  ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"c1", "a1"}));
  EXPECT_TRUE(parent->Condition()->Processed);
  EXPECT_FALSE(child->Condition()->Processed);
  ASSERT_EQ(top.size(), 1u) << "an unfinished sub pair keeps its parent";

  ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"c1", "a1", "c2", "a2"}));
  EXPECT_TRUE(top.empty());
}

// Tick 1 runs wait, go and act and prunes the fired pair; ticks 2 and 3 ask wait again, which
// gives five runs. The label "never" is missing from the list, so a false condition holds back its
// action without blocking the sibling after it.
TEST_F(ScenarioTreeTest, FalseConditionWaitsAndSiblingsAreIndependent) {
  FakeRunner fake;
  fake.answers["wait"] = qsl::Value(false);
  auto waiting = Pair("wait", "never");
  auto firing = Pair("go", "act");
  ScenarioTree::Pairs top{waiting, firing};
  for (int tick = 0; tick < 3; ++tick) ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"wait", "go", "act", "wait", "wait"}));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0], waiting);
}

// Neither kind of answer counts as true or as a failure: the pair stays unprocessed, is asked
// again on the next tick and logs again. Two ticks therefore give two runs of c, two equal log
// lines and no run of a.
TEST_F(ScenarioTreeTest, NullAndNonBooleanResultsAreLoggedAndRetried) {
  struct Case {
    qsl::Value answer;
    std::string log;
  };
  // The log lines are compared whole, letter for letter, so a changed wording in the walk has to
  // be changed here too.
  const Case cases[] = {
      {qsl::Value(), "Condition returned null! QSLCode: c"},
      {qsl::Value(3), "Condtion must return a bool. Type int Value: 3 QSLCode: c"},
      {qsl::Value("yes"), "Condtion must return a bool. Type string Value: yes QSLCode: c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    // A new capture and runner per case keep the expected counts at two instead of adding up over
    // the loop.
    LogCapture log;
    FakeRunner fake;
    fake.answers["c"] = c.answer;
    ScenarioTree::Pairs top{Pair("c", "a")};
    ScenarioTree::Tick(top, fake.Runner());
    ScenarioTree::Tick(top, fake.Runner());
    EXPECT_EQ(fake.ran, (std::vector<std::string>{"c", "c"}));
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{c.log, c.log}));
    EXPECT_EQ(top.size(), 1u);
    EXPECT_FALSE(top[0]->Condition()->Processed);
  }
}

// With c failing, the condition itself throws; with a failing, the condition holds and its action
// throws. Both end alike: one error logged, Processed set, and the pair pruned in the same tick,
// unlike the null and non-boolean answers, which keep the pair.
TEST_F(ScenarioTreeTest, ScriptErrorsMarkThePairProcessedAndAreNotRetried) {
  for (const char* failing : {"c", "a"}) {
    SCOPED_TRACE(failing);
    LogCapture log;
    FakeRunner fake;
    fake.throws[failing] = true;
    ScenarioTree::Pairs top{Pair("c", "a")};
    // Held apart from the list because Tick empties top, after which top[0] would be out of range.
    auto pair = top[0];
    ScenarioTree::Tick(top, fake.Runner());
    EXPECT_TRUE(pair->Condition()->Processed);
    EXPECT_TRUE(top.empty());
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    // rfind with position 0 can match only at the start, so this checks a prefix; the next line
    // looks for the thrown text anywhere.
    EXPECT_EQ(log.Texts(LogLevel::Error)[0].rfind("QSL interpreter error: ", 0), 0u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find(std::string("boom in ") + failing), std::string::npos);
  }
}

TEST_F(ScenarioTreeTest, ActionsThatCannotBeBuiltCountAsErrors) {
  LogCapture log;
  FakeRunner fake;
  // No condition is set, yet the runner sees the text "true": a new pair brings a condition of its
  // own. The action then fails before it yields a script, so nothing else reaches the runner.
  auto pair = std::make_shared<ScenarioConditionEventPair>();
  pair->SetAction(std::make_shared<SA_SpawnRandomPatients>());  // nothing to spawn
  ScenarioTree::Pairs top{pair};
  ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"true"}));
  EXPECT_TRUE(top.empty());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "SA_SpawnRandomPatients has no case file to spawn"));
}

TEST_F(ScenarioTreeTest, MissingPartsAreLoggedOnceAndMarkedProcessed) {
  LogCapture log;
  FakeRunner fake;
  auto noCondition = Pair("unused", "must not run");
  // Null has to be set by hand, since Pair fills in a condition and even a bare pair has one.
  noCondition->SetCondition(nullptr);
  noCondition->SubConditionEventPairs().push_back(Pair("sub", "subAction"));
  auto noAction = Pair("holds", "");
  noAction->SetAction(nullptr);
  // Three kinds of gap in one list: no condition, no action, and no pair at all. Only "holds" runs
  // on the first tick, and its pair is done although there was no action to run.
  ScenarioTree::Pairs top{noCondition, noAction, nullptr};

  ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"holds"}));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  ASSERT_EQ(top.size(), 1u) << "the pair without action and the null pair are finished";
  EXPECT_EQ(top[0], noCondition);
  // The condition was null before the tick, so this dereference relies on the walk having put a
  // condition in its place to carry the flag.
  EXPECT_TRUE(noCondition->Condition()->Processed);

  ScenarioTree::Tick(top, fake.Runner());
  EXPECT_EQ(fake.ran, (std::vector<std::string>{"holds", "sub", "subAction"}));
  // Still two errors: the pair without a condition is now processed, so the second tick goes
  // straight to its sub pair instead of reporting the gap again.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(top.empty());
}

TEST_F(ScenarioTreeTest, FinishedNeedsEverySubPairFinishedAtAnyDepth) {
  auto root = Pair("r", "r");
  auto mid = Pair("m", "m");
  auto leaf = Pair("l", "l");
  mid->SubConditionEventPairs().push_back(leaf);
  root->SubConditionEventPairs().push_back(mid);
  // The flags are set directly, without a tick, so this checks IsFinished alone. The open leaf two
  // levels down keeps the root unfinished although root and mid are processed.
  root->Condition()->Processed = true;
  mid->Condition()->Processed = true;
  EXPECT_FALSE(ScenarioTree::IsFinished(root));
  leaf->Condition()->Processed = true;
  EXPECT_TRUE(ScenarioTree::IsFinished(root));
  ScenarioTree::Pairs top{root, Pair("x", "x")};
  // The return value is the number of pairs removed: root goes with its whole tree, the
  // unprocessed x stays.
  EXPECT_EQ(ScenarioTree::RemoveFinished(top), 1);
  EXPECT_EQ(top.size(), 1u);
}

TEST_F(ScenarioTreeTest, CountdownInASubPairFiresSecondsPlusOneTicksAfterItsParent) {
  Interpreter interpreter("Scenario");
  // Holds the argument of the latest Fire call, so a second run of the parent's action would show
  // as a return to 1.
  int fired = 0;
  interpreter.AddFunction(QSLFunction("Fire", 1, [&](std::span<const qsl::Value> args) {
    fired = args[0].AsInt32();
    return qsl::Value();
  }));
  auto parent = Pair("true", "Fire(1)");
  auto wait = std::make_shared<SC_WaitFor>();
  wait->SetSeconds(2);
  auto child = std::make_shared<ScenarioConditionEventPair>();
  child->SetCondition(wait);
  auto action = std::make_shared<SA_QSL>();
  action->SetActionCode("Fire(2)");
  child->SetAction(action);
  parent->SubConditionEventPairs().push_back(child);
  ScenarioTree::Pairs top{parent};
  const auto run = [&](const Ptr<QSLCode>& code) { return interpreter.Run(code); };
  std::vector<int> history;
  for (int tick = 0; tick < 5; ++tick) {
    ScenarioTree::Tick(top, run);
    history.push_back(fired);
  }
  // Tick 1 fires the parent. The sub pair is first asked on tick 2, spends ticks 2 and 3 counting
  // down its two seconds, and fires on tick 4, three ticks after the parent. Tick 5 finds an empty
  // list and changes nothing.
  EXPECT_EQ(history, (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_TRUE(top.empty());
}

}  // namespace
