// Text templates: blocks spliced into texts, catch mode, bounded caches.

#include <gtest/gtest.h>

#include "scripting/qsl/StatementCache.h"
#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using namespace qsl::testing;

TEST(Templates, ExpansionTable) {
  Harness h;
  h.in->AddFunction(QSLFunction("Name", 0, [](std::span<const Value>) { return Value("Anna"); }));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"it's plain // kept", "it's plain // kept"},
      {"", ""},
      {"a {1 + 2} b", "a 3 b"},
      {"{true}/{false}", "True/False"},
      {"x{Call(5)}y", "xy"},
      {"{2.5}", "2.5"},
      {"Hallo {Name()}!", "Hallo Anna!"},
      {"{If(true, {'nested'})}", "nested"},
      {"{Var('x', 2); x * x}", "4"},
      {"{Var('x', 2); x}{Var('x', 3); x}", "23"},
      // An apostrophe of the text opens a literal: the block in it is text.
      {"it's {1} ok", "it's {1} ok"},
      {"it's {1}' {2}", "it's {1}' 2"},
      // Backslashes inside apostrophes are doubled.
      {"'a\\b' {1}", "'a\\\\b' 1"},
      {"a\\b {1}", "a\\b 1"},
      // With a block, a comment of the text's own disappears with its line
      // feed; without one it stays.
      {"a // c\nb {1}", "a b 1"},
      {"a /* c */b {1}", "a b 1"},
      {"a // c\nb", "a // c\nb"},
      {"{1}{2}{3}", "123"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(h.in->ParseString(text, false), expected);
  }
  EXPECT_EQ(h.in->ParseString(std::nullopt, false), "");
  EXPECT_EQ(h.in->Stack.Level, 0);
}

TEST(Templates, OldSyntaxFailsAlsoInCatchMode) {
  Harness h;
  const QSLException e = Raised([&] { h.in->ParseString(std::string("#QSL x"), false); });
  EXPECT_EQ(e.MessageText(), "This syntax is not supported anymore: #QSL x");
  EXPECT_EQ(h.in->ParseString(std::string("#QSL {x}"), true),
            "This syntax is not supported anymore: #QSL {x}\n\nCode: ");
  EXPECT_EQ(h.in->ParseString(std::string(" #QSL"), false), " #QSL");
}

TEST(Templates, CatchModeGivesTheFailureTextInPlaceOfTheTemplate) {
  Harness h;
  const std::string text = "a {1} b {Exception('boom')} c";
  const QSLException e = Raised([&] { h.in->ParseString(text, false); });
  EXPECT_EQ(e.MessageText(), std::string(kCaught) + std::string(kCaught) + "boom");
  EXPECT_EQ(e.QSLCode(), Str("Call('QSL_Function_1')"));
  EXPECT_EQ(h.in->ParseString(text, true),
            std::string(kCaught) + std::string(kCaught) + "boom\n\nCode: Call('QSL_Function_3')");
  EXPECT_EQ(h.in->Stack.Level, 0);
  // A marker of the text that names no block.
  EXPECT_EQ(h.in->ParseString(std::string("{1} 'QSL_Function_99'"), true),
            std::string(kCaught) + "Calling [QSL_Function_99] failed\n\nCode: Call('QSL_Function_99')");
}

TEST(Templates, EachBlockRunsOneLevelBelowTheCaller) {
  Harness h;
  std::vector<int> levels;
  h.in->AddFunction(QSLFunction("Level", 0, [&](std::span<const Value>) {
    levels.push_back(h.in->Stack.Level);
    return Value();
  }));
  h.in->ParseString(std::string("{Level()}{Level()}"), false);
  // The template's unit, then the block.
  EXPECT_EQ(levels, (std::vector<int>{2, 2}));
  h.in->AddFunction(QSLFunction("Expand", 1, [&](std::span<const Value> a) {
    return Value(h.in->ParseString(std::string(a[0].AsText()), false));
  }));
  levels.clear();
  EXPECT_EQ(Text(h.Run("Expand('x{Level()}')")), "x");
  EXPECT_EQ(levels, (std::vector<int>{3}));
}

TEST(Templates, TheTimeWarningNamesTheBlockCall) {
  Harness h;
  auto now = std::chrono::steady_clock::time_point{};
  h.in->SetClock([&] { return now; });
  h.in->AddFunction(QSLFunction("Slow", 0, [&](std::span<const Value>) {
    now += std::chrono::milliseconds(20);
    return Value();
  }));
  h.in->SetMaxTime(10);
  h.in->ParseString(std::string("{Slow()}"), false);
  EXPECT_EQ(h.log, std::vector<std::string>{"QSL Interpreter time warning: 20 Code: Call('QSL_Function_0');"});
}

TEST(Templates, ManyExpansionsKeepTheCachesBounded) {
  Harness h;
  auto& cache = qsl::StatementCache::Instance();
  cache.Reset();
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(h.in->ParseString(std::string("T {1 + 1} and {Array_Length(Range(2))}"), false), "T 2 and 2");
  }
  // Every expansion makes new block names, none of which reaches the
  // statement cache: it holds the two block bodies only.
  EXPECT_LE(cache.GetStats().entries, 4u);
  EXPECT_EQ(h.in->Stack.Level, 0);
}

// An interpreter keeps the cut form of a template it expanded before: a
// later expansion must give what a first expansion at the same block
// number gives, leave the same script-visible traces and take as many
// block numbers.
TEST(Templates, ALaterExpansionBehavesAsAFirstOne) {
  const auto setUp = [](Harness& h) {
    h.in->AddFunction(QSLFunction("Temp", 0, [](std::span<const Value>) { return Value(38.5); }));
    Interpreter* in = h.in.get();
    // How many functions a unit made from the interpreter's scope sees.
    h.in->AddFunction(QSLFunction("Visible", 0, [in](std::span<const Value>) {
      return Value(static_cast<std::int32_t>(QSLCode(*in).qsl_functions.Count()));
    }));
    // Expands a template inside a block: the template itself again, two
    // levels deep, or another one.
    h.in->AddFunction(QSLFunction("Again", 1, [in, depth = 0](std::span<const Value> a) mutable {
      if (depth >= 2) return Value("|");
      ++depth;
      const std::string out = in->ParseString(std::string(a[0].AsText()), true);
      --depth;
      return Value(out);
    }));
    h.in->AddFunction(QSLFunction("Self", 0, [](std::span<const Value>) { return Value("<{Again(Self())}>"); }));
    h.in->AddFunction(QSLFunction("Other", 0, [](std::span<const Value>) { return Value("x{1}y"); }));
  };
  const std::vector<std::string> cases = {
      "T {1 + 1} und {Temp()} Grad",
      "{Var('x', 1); x}{VarExisting('x')}",
      "a {1} b {Exception('boom')} c",
      "{If(true, {1}, {2})}",
      "'QSL_Function_3' {1} {2} {3}",
      "{VarExisting('QSL_Function_4')} {VarExisting('QSL_Function_5')}",
      "{Visible()}{Call('QSL_Function_6')}",
      "{unbekannt}",
      "{1} {SetVar('QSL_Function_8', 7)} {2}",
      "<{Again(Self())}>",
      "{Again(Other())}{Again(Other())}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    Harness kept;
    setUp(kept);
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(round);
      // A fresh interpreter whose next block number is the same.
      const int next = std::stoi(kept.in->UniqueID()) + 1;
      Harness first;
      setUp(first);
      for (int i = 0; i < next; ++i) (void)first.in->UniqueID();
      EXPECT_EQ(kept.in->ParseString(text, true), first.in->ParseString(text, true));
      EXPECT_EQ(kept.in->ToString(), first.in->ToString());
      EXPECT_EQ(kept.log, first.log);
      EXPECT_EQ(kept.in->UniqueID(), first.in->UniqueID());
      kept.log.clear();
    }
  }
}

}  // namespace
