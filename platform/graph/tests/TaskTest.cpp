/*
 * Checks the life cycle of action and condition tasks through small subclasses that write each
 * hook call into a journal owned by the test. A test drives a task by hand with Execute, Stop,
 * Check or Happen, then compares the journal, the callback results and the status with what it
 * expects. Because the journal keeps order and repeats, a hook that runs twice or too early fails
 * the comparison. The journal is held by reference and has to outlive the task.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/graph/ActionTask.h"
#include "platform/graph/ConditionTask.h"

using namespace platform;
using namespace platform::graph;

namespace gameflow {

using Journal = std::vector<std::string>;

// An action that ends after a number of ticks (0: inside OnExecute).
class CountDown : public ActionTask {
public:
  CountDown(Journal& journal, int ticks, bool success = true) : m_journal(journal), m_ticks(ticks), m_success(success) {}
  // Ends the action from outside its hooks, as a callback between two ticks would.
  void Finish(bool success) { EndAction(success); }

protected:
  void OnExecute() override {
    m_journal.push_back("execute");
    // The countdown is refilled here and not in the constructor, so a second run lasts as long as
    // the first.
    m_left = m_ticks;
    if (m_left == 0) EndAction(m_success);
  }
  void OnUpdate() override {
    m_journal.push_back("update");
    // With two ticks, m_left goes from 2 to 1 on the first update and to 0 on the second, which
    // ends the action.
    if (--m_left <= 0) EndAction(m_success);
  }
  void OnStop() override { m_journal.push_back("stop"); }

private:
  Journal& m_journal;
  int m_ticks;
  bool m_success;
  int m_left = 0;
};

struct Opened {};

// A condition that waits for something to happen, as event conditions do;
// Happen stands for the event arriving.
template <class T>
class WaitFor : public ConditionTask {
public:
  // The initError is what OnInit will answer: nullopt lets the initialisation succeed, a text
  // makes it fail with that text.
  explicit WaitFor(Journal& journal, std::optional<std::string> initError = std::nullopt)
      : m_journal(journal), m_initError(std::move(initError)) {}
  void Happen() { YieldReturn(true); }
  // Differs from the default on purpose, so that a test can tell which of the two texts the error
  // log uses.
  std::string Summary() const override { return "Waiting:  " + ShortTypeName(); }

protected:
  std::optional<std::string> OnInit() override {
    m_journal.push_back("init");
    return m_initError;
  }
  void OnEnable() override { m_journal.push_back("enable"); }
  void OnDisable() override { m_journal.push_back("disable"); }

private:
  Journal& m_journal;
  std::optional<std::string> m_initError;
};

// A condition that answers from its own state.
class Flag : public ConditionTask {
public:
  bool value = false;

protected:
  bool OnCheck() override { return value; }
};

}  // namespace gameflow

namespace {

using namespace gameflow;

TEST(TaskTest, ActionsRunUntilTheyEndThemselves) {
  struct Row {
    const char* name;
    int ticks;
    bool success;
    std::vector<TaskStatus> statuses;  // after each Execute
    Journal journal;
  };
  const Row rows[] = {
      {"ends at once", 0, true, {TaskStatus::Success}, {"execute", "stop"}},
      {"fails at once", 0, false, {TaskStatus::Failure}, {"execute", "stop"}},
      {"two ticks", 2, true,
       {TaskStatus::Running, TaskStatus::Running, TaskStatus::Success},
       {"execute", "update", "update", "stop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Journal journal;
    CountDown action(journal, row.ticks, row.success);
    std::vector<bool> ended;
    action.SetOnEnded([&](bool success) { ended.push_back(success); });
    EXPECT_EQ(action.Status(), TaskStatus::Resting);
    std::vector<TaskStatus> statuses;
    // The body runs before the test of IsRunning, since an action of zero ticks is already over
    // after its first Execute. The row with two ticks takes three calls: one for OnExecute and two
    // for OnUpdate.
    do {
      statuses.push_back(action.Execute());
    } while (action.IsRunning());
    EXPECT_EQ(statuses, row.statuses);
    EXPECT_EQ(journal, row.journal);
    // Comparing the whole vector also proves that the callback came exactly once.
    EXPECT_EQ(ended, std::vector<bool>{row.success});
    // Executed again, it runs from the start.
    journal.clear();
    action.Execute();
    EXPECT_EQ(journal.front(), "execute");
  }
}

TEST(TaskTest, AStoppedActionRestsWithoutEnding) {
  Journal journal;
  CountDown action(journal, 5);
  bool ended = false;
  action.SetOnEnded([&](bool) { ended = true; });
  action.Execute();
  action.Stop();
  EXPECT_EQ(action.Status(), TaskStatus::Resting);
  action.Stop();               // not running: nothing
  action.Finish(true);         // ending a resting action: nothing
  // One "stop" for the first Stop; neither the second Stop nor Finish on the resting action added
  // another.
  EXPECT_EQ(journal, (Journal{"execute", "stop"}));
  EXPECT_FALSE(ended);
  // An action may end between ticks, from a callback.
  action.Execute();
  action.Finish(false);
  EXPECT_EQ(action.Status(), TaskStatus::Failure);
  EXPECT_TRUE(ended);
}

TEST(TaskTest, AConditionReportsAnEventOnceWhileItIsOn) {
  Journal journal;
  WaitFor<Opened> condition(journal);
  std::vector<bool> heard;
  condition.SetOnYield([&](bool v) { heard.push_back(v); });

  // The journal is still empty after this call: an event does not initialise the condition, only
  // the check below does.
  condition.Happen();  // not initialised: lost
  EXPECT_FALSE(condition.IsInitialized());
  EXPECT_FALSE(condition.Check());  // the first check initialises and enables
  EXPECT_EQ(journal, (Journal{"init", "enable"}));
  EXPECT_TRUE(heard.empty());

  condition.Happen();
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(condition.Check());
  // The check before this one used up the pending result, so the condition is false again until
  // the next event.
  EXPECT_FALSE(condition.Check());  // once only

  condition.Happen();
  condition.Disable();  // a pending result goes with the disabling
  condition.Happen();   // off: lost
  // The second entry comes from the event before Disable, which was reported at once although its
  // pending result was dropped. The event after Disable added nothing.
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));
  condition.Enable();
  EXPECT_FALSE(condition.Check());
  EXPECT_EQ(journal, (Journal{"init", "enable", "disable", "enable"}));
  EXPECT_EQ(condition.Initialize(), std::nullopt);  // initialised once only
  EXPECT_EQ(journal.size(), 4u);
}

TEST(TaskTest, AConditionThatFailsToInitialiseNeverHolds) {
  Journal journal;
  WaitFor<Opened> condition(journal, "no event bus");
  LogCapture log;
  EXPECT_EQ(condition.Initialize(), "no event bus");
  // Inversion must not turn the false of a failed condition into true, so the checks below expect
  // false with it switched on.
  condition.SetInvert(true);
  EXPECT_FALSE(condition.Check());
  condition.Happen();
  EXPECT_FALSE(condition.Check());
  EXPECT_FALSE(condition.IsEnabled());
  // Two checks after the failure neither repeat "init" nor reach "enable".
  EXPECT_EQ(journal, (Journal{"init"}));
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"The condition [Waiting:  WaitFor<Opened>] could not be initialised: no event bus"}));
}

TEST(TaskTest, ConditionsAnswerFromTheirStateAndInvert) {
  struct Row {
    bool value;
    bool invert;
    bool answer;
  };
  const Row rows[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
  for (const Row& row : rows) {
    // Names the row by its two inputs, for example "10" for value true and invert false.
    SCOPED_TRACE(std::to_string(row.value) + std::to_string(row.invert));
    Flag flag;
    flag.value = row.value;
    flag.SetInvert(row.invert);
    EXPECT_EQ(flag.Check(), row.answer);
    EXPECT_EQ(flag.Check(), row.answer);  // a state answers every time
  }
}

TEST(TaskTest, TheDefaultSummaryIsTheClassNameWithoutNamespaces) {
  Journal journal;
  CountDown action(journal, 1);
  WaitFor<Opened> condition(journal);
  Flag flag;
  EXPECT_EQ(action.Summary(), "CountDown");
  EXPECT_EQ(flag.Summary(), "Flag");
  // Both the template and its argument live in gameflow, so this covers a qualifier at the start
  // and one inside the angle brackets.
  EXPECT_EQ(condition.ShortTypeName(), "WaitFor<Opened>");
  EXPECT_EQ(condition.Summary(), "Waiting:  WaitFor<Opened>");
}

}  // namespace
