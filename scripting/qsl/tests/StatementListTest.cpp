// A unit's statements can be changed from outside between runs in every way
// a list of texts allows; the next run runs the statements as they are then,
// although the unit keeps the parsed trees of the statements it ran before.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using namespace qsl::testing;

struct Change {
  const char* name;
  // Changes the statements {"1", "2"} so that the last one is "5" (or its
  // text reads 5).
  std::function<void(qsl::StatementList&)> apply;
};

class StatementChanges : public ::testing::TestWithParam<Change> {};

TEST_P(StatementChanges, TheNextRunRunsTheStatementsAsChanged) {
  Harness h;
  const auto unit = Unit("1; 2");
  // From the third run on, the unit evaluates the trees it keeps.
  for (int run = 0; run < 3; ++run) ASSERT_EQ(Text(h.Run(unit)), "2");
  GetParam().apply(unit->CompiledCode);
  EXPECT_EQ(Text(h.Run(unit)), "5");
  EXPECT_EQ(Text(h.Run(unit)), "5");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StatementChanges,
    ::testing::Values(Change{"Index", [](qsl::StatementList& l) { l[1] = "5"; }},
                      Change{"InPlace", [](qsl::StatementList& l) { l[1].back() = '5'; }},
                      Change{"At", [](qsl::StatementList& l) { l.at(1) = "5"; }},
                      Change{"Back", [](qsl::StatementList& l) { l.back() = "5"; }},
                      Change{"Front", [](qsl::StatementList& l) { l.front() = "9"; l[1] = "5"; }},
                      Change{"Iterator", [](qsl::StatementList& l) { *(l.begin() + 1) = "5"; }},
                      Change{"Loop",
                             [](qsl::StatementList& l) {
                               for (std::string& s : l) s = "5";
                             }},
                      Change{"Vector", [](qsl::StatementList& l) { l = std::vector<std::string>{"1", "5"}; }},
                      Change{"List", [](qsl::StatementList& l) { l = {"5"}; }},
                      Change{"Assign", [](qsl::StatementList& l) { l.assign(2, "5"); }},
                      Change{"PushBack", [](qsl::StatementList& l) { l.push_back("5"); }},
                      Change{"PopBack",
                             [](qsl::StatementList& l) {
                               l.pop_back();
                               l.emplace_back("5");
                             }},
                      Change{"Resize",
                             [](qsl::StatementList& l) {
                               l.resize(1);
                               l.push_back("5");
                             }},
                      Change{"Copy", [](qsl::StatementList& l) { l = qsl::StatementList{"4", "5"}; }}),
    [](const ::testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

// A copy of a unit shares the trees of its statements; changing the
// statements of one leaves the other's runs as they were.
TEST(StatementCopies, ChangingTheCopysStatementsLeavesTheOriginalAlone) {
  Harness h;
  const auto unit = Unit("1; 2");
  for (int run = 0; run < 3; ++run) ASSERT_EQ(Text(h.Run(unit)), "2");
  const auto copy = unit->Copy();
  EXPECT_EQ(Text(h.Run(copy)), "2");
  copy->CompiledCode[1] = "7";
  EXPECT_EQ(Text(h.Run(copy)), "7");
  EXPECT_EQ(Text(h.Run(unit)), "2");
  unit->CompiledCode[1] = "8";
  EXPECT_EQ(Text(h.Run(unit)), "8");
  EXPECT_EQ(Text(h.Run(copy)), "7");
}

// Moving the statements away leaves the unit with none.
TEST(StatementCopies, AMovedListLeavesItsUnitWithoutStatements) {
  Harness h;
  const auto unit = Unit("1; 2");
  for (int run = 0; run < 3; ++run) ASSERT_EQ(Text(h.Run(unit)), "2");
  const qsl::StatementList taken = std::move(unit->CompiledCode);
  EXPECT_EQ(taken, (std::vector<std::string>{"1", " 2"}));
  EXPECT_TRUE(unit->CompiledCode.empty());
  EXPECT_TRUE(h.Run(unit).IsNull());
  unit->CompiledCode = taken;
  EXPECT_EQ(Text(h.Run(unit)), "2");
}

}  // namespace
