// Timed script tasks, and the XML form of tasks and script units.

#include <gtest/gtest.h>

#include "platform/core/DeepCopy.h"
#include "platform/core/XmlObjectSerializer.h"
#include "scripting/qsl/QslTypes.h"
#include "scripting/qsl/Task.h"
#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using namespace qsl::testing;

const platform::TypeRegistry& Registry() {
  qsl::EnsureTypesRegistered();
  return platform::TypeRegistry::Global();
}

// A harness whose scripts note what ran: Note('s') appends to `ran`.
struct TaskHarness : Harness {
  std::string ran;
  TaskHarness() {
    in->AddFunction(QSLFunction("Note", 1, [this](std::span<const Value> a) {
      ran += qsl::ToText(a[0]);
      return Value();
    }));
  }
  Ptr<Task> Make(int deferment, int duration) {
    return std::make_shared<Task>(in, deferment, duration, Str("Note('s')"), Str("Note('u')"), Str("Note('e')"));
  }
};

struct TaskCase {
  int deferment;
  int duration;
  std::vector<std::string> steps;  // what each Update runs
  bool finishedAtEnd;
};

TEST(Tasks, DefermentAndDurationTable) {
  const std::vector<TaskCase> cases = {
      {0, 1, {"sue"}, true},
      {0, 3, {"su", "u", "ue"}, true},
      {3, 2, {"", "", "su", "ue"}, true},
      {1, 2, {"su", "ue"}, true},
      {2, 1, {"", "sue"}, true},
      // Duration 0: one step of start and update, then nothing.
      {0, 0, {"su", "", ""}, true},
      // A negative duration never runs anything.
      {0, -2, {"", "", ""}, true},
      {-3, 1, {"sue"}, true},
      // A finished task that is stepped again (its owner removes it
      // before) runs its update once more and then nothing.
      {0, 1, {"sue", "u", ""}, true},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "deferment " << c.deferment << ", duration " << c.duration);
    TaskHarness h;
    const Ptr<Task> task = h.Make(c.deferment, c.duration);
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      h.ran.clear();
      task->Update();
      steps.push_back(h.ran);
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(task->Finished(), c.finishedAtEnd);
  }
}

TEST(Tasks, FinishedIsTrueOnceNothingIsLeftToRun) {
  TaskHarness h;
  const Ptr<Task> task = h.Make(0, 2);
  EXPECT_FALSE(task->Finished());
  task->Update();
  EXPECT_FALSE(task->Finished());
  task->Update();
  EXPECT_TRUE(task->Finished());
  EXPECT_EQ(task->TimeLeft, 0);
  EXPECT_TRUE(h.Make(0, -1)->Finished());
}

TEST(Tasks, WithoutInterpreterOnlyTheDefermentCountsDown) {
  Task task;
  task.Deferment = 2;
  task.TimeLeft = 1;
  task.OnUpdate = Unit("1");
  EXPECT_NO_THROW(task.Update());
  try {
    task.Update();
    FAIL();
  } catch (const QSLException&) {
    FAIL() << "the plain data-model error is expected";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "No interpreter is provided for the Task");
  }
  EXPECT_EQ(task.TimeLeft, 1);
}

TEST(Tasks, InitCompilesTheUnitsAndRefusesMissingCode) {
  TaskHarness h;
  const Ptr<Task> task = h.Make(0, 1);
  EXPECT_TRUE(task->OnStart->Compiled);
  EXPECT_TRUE(task->OnUpdate->Compiled);
  EXPECT_TRUE(task->OnEnd->Compiled);
  EXPECT_EQ(Raised([&] { Task(h.in, 0, 1, Str("1"), Str(std::nullopt), Str("1")); }).MessageText(),
            "The given code is null!");
  EXPECT_EQ(Raised([&] { Task(h.in, 0, 1, Unit("1"), nullptr, Unit("1")); }).MessageText(),
            "The given code is null!");
}

TEST(Tasks, AFailingScriptKeepsTheCounters) {
  TaskHarness h;
  auto task = std::make_shared<Task>(h.in, 2, 2, Str("Note('s')"),
                                     Str("VarIfNotExisting('n', 0); SetVar('n', n + 1); If(n == 1, {nope}); Note('u')"),
                                     Str("Note('e')"));
  task->Update();                                 // deferment 2 -> 1
  EXPECT_THROW(task->Update(), QSLException);     // deferment 1 -> 0, update fails
  EXPECT_EQ(task->Deferment, 0);
  EXPECT_EQ(task->TimeLeft, 2);
  EXPECT_EQ(h.ran, "s");
  h.ran.clear();
  task->Update();
  task->Update();
  EXPECT_EQ(h.ran, "uue");
  EXPECT_TRUE(task->Finished());

  // A failing start script leaves the first call pending.
  TaskHarness g;
  auto failing = std::make_shared<Task>(g.in, 0, 2, Str("VarIfNotExisting('k', 0); SetVar('k', k + 1); If(k == 1, {nope}); Note('s')"),
                                        Str("Note('u')"), Str("Note('e')"));
  EXPECT_THROW(failing->Update(), QSLException);
  EXPECT_TRUE(failing->FirstCall());
  EXPECT_EQ(failing->TimeLeft, 2);
  failing->Update();
  EXPECT_EQ(g.ran, "su");
}

TEST(Tasks, BlockNamesOfTheCreatingScriptResolve) {
  TaskHarness h;
  Ptr<Task> task;
  h.in->AddFunction(QSLFunction("StartTask", 1, [&](std::span<const Value> a) {
    // The units are made from the interpreter, as a patient's task
    // function makes them.
    auto update = std::make_shared<QSLCode>(*h.in);
    update->SetCode(std::string("Call('" + std::string(a[0].AsText()) + "')"));
    auto start = std::make_shared<QSLCode>(*h.in);
    start->SetCode(std::string(""));
    auto end = std::make_shared<QSLCode>(*h.in);
    end->SetCode(std::string("Note('e')"));
    task = std::make_shared<Task>(h.in, 0, 2, start, update, end);
    return Value();
  }));
  h.Run("StartTask({Note('u')})");
  task->Update();
  task->Update();
  EXPECT_EQ(h.ran, "uue");
}

// ---- XML form --------------------------------------------------------------------

TEST(TaskXml, RoundTripRunsOnStartAgainAndKeepsCounting) {
  TaskHarness h;
  auto task = std::make_shared<Task>(
      h.in, 1, 4, Str("Note('s')"),
      Str("VarIfNotExisting('c', 0); SetVar('c', c + 1); Note(c)"), Str("Note('e')"));
  task->Update();
  task->Update();
  EXPECT_EQ(h.ran, "s12");

  const std::string xml = platform::XmlObjectSerializer::Write(Registry(), task);
  const auto back = platform::XmlObjectSerializer::ReadText<Ptr<Task>>(Registry(), xml);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Deferment, 0);
  EXPECT_EQ(back->TimeLeft, 2);
  EXPECT_FALSE(back->Interpreter);
  EXPECT_TRUE(back->FirstCall());
  EXPECT_TRUE(back->OnUpdate->Compiled);
  back->Interpreter = h.in;
  h.ran.clear();
  back->Update();
  back->Update();
  EXPECT_EQ(h.ran, "s34e");
  EXPECT_TRUE(back->Finished());
  // Written again, the same text.
  EXPECT_EQ(platform::XmlObjectSerializer::Write(Registry(), task), xml);
}

TEST(TaskXml, TheDocumentListsTheStoredMembers) {
  TaskHarness h;
  auto task = std::make_shared<Task>(h.in, 2, 3, Str("1"), Str("x"), Str("If(true, {2})"));
  const std::string xml = platform::XmlObjectSerializer::Write(Registry(), task);
  const std::size_t deferment = xml.find("<Deferment>2</Deferment>");
  const std::size_t timeLeft = xml.find("<TimeLeft>3</TimeLeft>");
  const std::size_t start = xml.find("<OnStart>");
  const std::size_t update = xml.find("<OnUpdate>");
  const std::size_t end = xml.find("<OnEnd>");
  ASSERT_NE(end, std::string::npos) << xml;
  EXPECT_LT(deferment, timeLeft);
  EXPECT_LT(timeLeft, start);
  EXPECT_LT(start, update);
  EXPECT_LT(update, end);
  EXPECT_EQ(xml.find("Interpreter"), std::string::npos);
  // The end script's block is stored in its own table.
  EXPECT_NE(xml.find("<string>QSL_Function_0</string>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<RuntimeFunction>"), std::string::npos) << xml;
}

TEST(QSLCodeXml, AUnitKeepsCountingAfterARoundTrip) {
  Harness h;
  auto unit = Unit("VarIfNotExisting('c',3);If(c==0,{true},{SetVar('c',c-1);false;});");
  EXPECT_FALSE(h.Run(unit).AsBool());
  EXPECT_FALSE(h.Run(unit).AsBool());
  const std::string xml = platform::XmlObjectSerializer::Write(Registry(), unit);
  auto back = platform::XmlObjectSerializer::ReadText<Ptr<QSLCode>>(Registry(), xml);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Compiled);
  EXPECT_EQ(back->CompiledCode, unit->CompiledCode);
  EXPECT_EQ(back->qsl_functions.Keys(), unit->qsl_functions.Keys());
  // The same results as the original from here on, in a new interpreter too.
  Harness other;
  EXPECT_FALSE(other.Run(back).AsBool());
  EXPECT_TRUE(other.Run(back).AsBool());
  EXPECT_TRUE(other.Run(back).AsBool());
  EXPECT_FALSE(h.Run(unit).AsBool());
  EXPECT_TRUE(h.Run(unit).AsBool());
}

TEST(QSLCodeXml, AliasesAndTextsSurvive) {
  Harness h;
  auto unit = Unit("VarIfNotExisting('t', 'it\\'s' + LB + '{x}'); Func('f', 0, {t}); f()");
  const std::string first = Text(h.Run(unit));
  EXPECT_EQ(first, "it's\n{x}");
  auto back = platform::XmlObjectSerializer::ReadText<Ptr<QSLCode>>(
      Registry(), platform::XmlObjectSerializer::Write(Registry(), unit));
  EXPECT_EQ(*back->FuncNames.Find("f"), Str("QSL_Function_0"));
  // Func may not name f twice in one unit; read t through the stored alias.
  back->SetCode(std::string("f()"));
  back->Compiled = false;
  EXPECT_EQ(Text(h.Run(back)), first);
}

TEST(QSLCodeXml, AnEmptyUnitAndTheFullCopy) {
  const Ptr<QSLCode> empty = std::make_shared<QSLCode>();
  const std::string xml = platform::XmlObjectSerializer::Write(Registry(), empty);
  const auto back = platform::XmlObjectSerializer::ReadText<Ptr<QSLCode>>(Registry(), xml);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->Code());
  EXPECT_FALSE(back->Compiled);
  EXPECT_TRUE(back->HasOwnTables());

  TaskHarness h;
  const Ptr<Task> task = h.Make(0, 3);
  task->Update();
  const Ptr<Task> copy = platform::DeepCopy(Registry(), task);
  EXPECT_EQ(copy->TimeLeft, 2);
  EXPECT_FALSE(copy->Interpreter);
  EXPECT_TRUE(copy->FirstCall());
  EXPECT_NE(copy->OnUpdate, task->OnUpdate);
  EXPECT_EQ(copy->OnUpdate->CompiledCode, task->OnUpdate->CompiledCode);
}

}  // namespace
