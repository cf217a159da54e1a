// The interpreter's memo of names: a name it resolves, with the memo's
// answer or without one, is the slot that a walk of the scopes as they are
// finds; the memo starts small, grows only when a set of names overflows,
// and keeps every name it remembers while it grows.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using namespace qsl::testing;
using Stack = Interpreter::QSLStack;

// The innermost function slot of that name, aliases not followed.
const Ptr<RuntimeFunction>* WalkForName(const Stack& stack, const std::string& name) {
  const auto entries = stack.StackEntries();
  for (std::size_t i = entries.size(); i-- > 0;)
    if (const Ptr<RuntimeFunction>* f = entries[i]->qsl_functions().Find(name)) return f;
  return nullptr;
}

// What a name resolves to, found by walking the scopes from the innermost
// entry: the target of the innermost alias of that name (when it names
// one), else the innermost function of that name; null when the slot is
// missing or empty.
const Ptr<RuntimeFunction>* WalkedResolve(const Stack& stack, const std::string& name) {
  const Ptr<RuntimeFunction>* slot = nullptr;
  const Str* alias = nullptr;
  const auto entries = stack.StackEntries();
  for (std::size_t i = entries.size(); i-- > 0 && !alias;) alias = entries[i]->FuncNames().Find(name);
  if (alias && alias->has_value() && !(*alias)->empty())
    slot = WalkForName(stack, **alias);
  else
    slot = WalkForName(stack, name);
  return slot && *slot ? slot : nullptr;
}

// A variable whose value is the text.
Ptr<RuntimeFunction> Variable(const std::string& text) { return std::make_shared<RuntimeFunction>(0, Unit(text)); }

// A host function "Check" that resolves every name of the pool through the
// stack and compares the answer with the walk's, counting what differs and
// what the memo gave.
struct Checked {
  Harness h;
  std::vector<std::string> pool;
  int checks = 0, differ = 0, remembered = 0;

  explicit Checked(std::vector<std::string> names) : pool(std::move(names)) {
    Interpreter* in = h.in.get();
    h.in->AddFunction(QSLFunction("Check", 0, [this, in](std::span<const qsl::Value>) {
      for (const std::string& name : pool) {
        const bool known = in->Stack.Remembers(name);
        const Ptr<RuntimeFunction>* resolved = in->Stack.Resolve(name);
        ++checks;
        if (known) ++remembered;
        if (resolved != WalkedResolve(in->Stack, name)) {
          ++differ;
          ADD_FAILURE() << "the name [" << name << "] at level " << in->Stack.Level << ", remembered " << known;
        }
      }
      return qsl::Value(0);
    }));
  }
};

// A unit nesting blocks, each level defining some names of the pool and
// reading what it defined, with checks at every level.
std::string NestedText(std::mt19937& random, const std::vector<std::string>& pool, int depth) {
  std::string text;
  const int defines = static_cast<int>(random() % 4) + 1;
  for (int i = 0; i < defines; ++i) {
    const std::string& name = pool[random() % pool.size()];
    text += "VarIfNotExisting('" + name + "', " + std::to_string(random() % 100) + "); Check(); " + name + "; ";
  }
  text += "Check(); Check()";
  if (depth > 1) text += "; Call({" + NestedText(random, pool, depth - 1) + "}); Check()";
  return text;
}

// Many seeded nestings (deeper than the memo remembers, among them), run
// several times with the unit's tables changed between runs, over a pool
// larger than the memo's room and a name too long for it.
TEST(NameMemo, EveryNameResolvesAsTheWalkOfTheScopesFinds) {
  std::vector<std::string> pool;
  for (int i = 0; i < 40; ++i) pool.push_back("v" + std::to_string(i));
  pool.push_back("der_name_ist_zu_lang_fuer_das_gedaechtnis");
  int checks = 0, remembered = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Checked c(pool);
    const auto unit = Unit("VarIfNotExisting('v0', 1); " + NestedText(random, pool, 1 + static_cast<int>(seed % 8)));
    for (int run = 0; run < 5; ++run) {
      ASSERT_NO_THROW(c.h.Run(unit)) << "run " << run;
      // Between runs: a name set anew, removed, or given an alias (to a name
      // every run defines first) in the unit's tables.
      const std::string& name = pool[random() % pool.size()];
      switch (random() % 4) {
        case 0: unit->qsl_functions.SetItem(name, Variable(std::to_string(run))); break;
        case 1: unit->qsl_functions.Remove(name); break;
        case 2: unit->FuncNames.SetItem(name, Str("v0")); break;
        default: break;
      }
    }
    EXPECT_EQ(c.differ, 0);
    checks += c.checks;
    remembered += c.remembered;
  }
  // The memo answered many of the reads (the pool is larger than its room):
  // the comparison covered its answers.
  EXPECT_GT(remembered, checks / 8) << remembered << " of " << checks;
}

// The memo's sets while an interpreter reads a growing number of names at
// one level: a few names keep the first sets, more make it grow to its
// largest; while it is below its largest, every name it remembered before
// a read is still remembered after it, the name read among them.
TEST(NameMemo, StartsSmallGrowsOnDemandAndKeepsWhatItRemembers) {
  struct Case {
    int names;
    bool grows;  // to kMemoSets
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {60, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.names);
    Harness h;
    Interpreter* in = h.in.get();
    EXPECT_EQ(in->Stack.MemoSets(), Stack::kMemoFirstSets);
    std::vector<std::string> names;
    std::string text;
    for (int i = 0; i < k.names; ++i) {
      names.push_back("n" + std::to_string(i));
      text += "Var('n" + std::to_string(i) + "', " + std::to_string(i) + "); ";
    }
    // After the names are defined, each read is followed by a probe.
    std::set<std::string> before;
    std::size_t setsBefore = 0;
    int probes = 0, lost = 0;
    h.in->AddFunction(QSLFunction("Probe", 1, [&](std::span<const qsl::Value> args) {
      const std::string read = ToText(args[0]);
      std::set<std::string> now;
      for (const std::string& name : names)
        if (in->Stack.Remembers(name)) now.insert(name);
      if (probes > 0 && setsBefore < Stack::kMemoSets) {
        for (const std::string& name : before)
          if (!now.count(name)) {
            ++lost;
            ADD_FAILURE() << "lost [" << name << "] reading [" << read << "]";
          }
        EXPECT_TRUE(now.count(read)) << read;
      }
      before = std::move(now);
      setsBefore = in->Stack.MemoSets();
      ++probes;
      return qsl::Value(0);
    }));
    text += "Probe('')";
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : names) text += "; " + name + "; Probe('" + name + "')";
    ASSERT_NO_THROW(h.Run(Unit(text)));
    EXPECT_EQ(lost, 0);
    if (k.grows)
      EXPECT_EQ(in->Stack.MemoSets(), Stack::kMemoSets);
    else
      EXPECT_EQ(in->Stack.MemoSets(), Stack::kMemoFirstSets);
  }
}

}  // namespace
