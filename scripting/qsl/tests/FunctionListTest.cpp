// The function lists of interpreters: which of a host function, a builtin,
// a script's function and a variable of one name a statement reaches, in
// every order of definition, and that interpreters and stack levels that
// share a list still see only their own functions.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "scripting/qsl/tests/InterpreterTestSupport.h"

namespace {

using qsl::Value;
using qsl::testing::Harness;
using qsl::testing::Text;
using qsl::testing::Unit;
using qsl::testing::Unwrapped;

// The value of the unit's last statement as text, or "error: " + the
// unwrapped message of its failure.
std::string Outcome(Harness& h, const std::string& script) {
  try {
    return Text(h.Run(Unit(script)));
  } catch (const platform::Exception& e) {
    return "error: " + Unwrapped(e.MessageText());
  }
}

// One name defined as several kinds. `hostFirst` registers the host
// function "X" (answering 'host') before the script runs; the script may
// call "Reg()", which registers it during the run instead. "Builtin" names
// are registered as host functions too, which leaves the builtin in place.
struct ShadowCase {
  const char* name;
  std::vector<std::string> hostBefore;  // names registered as host functions first
  std::string script;
  std::string expected;
  std::vector<std::string> log;
};

const std::string kWarnX = "Warning: The qsl function X already exists in this context!";

const ShadowCase kShadowCases[] = {
    {"host alone, bare", {"X"}, "X", "host", {}},
    {"host alone, call", {"X"}, "X()", "host", {}},
    {"host alone, Call", {"X"}, "Call('X')", "error: Calling [X] failed", {}},
    {"host alone, VarExisting", {"X"}, "VarExisting('X')", "False", {}},
    {"variable alone", {}, "Var('X','var');X", "var", {}},
    {"host then variable, bare", {"X"}, "Var('X','var');X", "host", {}},
    {"host then variable, call", {"X"}, "Var('X','var');X()", "host", {}},
    {"host then variable, Call", {"X"}, "Var('X','var');Call('X')", "var", {}},
    {"variable then host, bare", {}, "Var('X','var');Reg();X", "host", {}},
    {"variable then host, Call", {}, "Var('X','var');Reg();Call('X')", "var", {}},
    {"variable then host, VarExisting", {}, "Var('X','var');Reg();VarExisting('X')", "True", {}},
    {"host twice", {"X", "X"}, "X()", "host", {kWarnX}},
    {"host during the run twice", {"X"}, "Reg();X()", "host", {kWarnX}},
    {"user function alone", {}, "Func('X',0,{'user'});X()", "user", {}},
    {"host then user function, call", {"X"}, "Func('X',0,{'user'});X()", "host", {}},
    {"host then user function, bare", {"X"}, "Func('X',0,{'user'});X", "host", {}},
    {"user function then host", {}, "Func('X',0,{'user'});Reg();X()", "host", {}},
    {"user function, then a variable of its name", {}, "Func('X',0,{'user'});Var('X','var');X",
     "user", {}},
    {"variable, then a user function of its name", {}, "Var('X','var');Func('X',0,{'user'});X", "user", {}},
    {"block named by a variable", {}, "Var('X',{'block'});Call(X)", "block", {}},
    {"variable of a builtin's name, bare", {}, "Var('LB','v');LB", "\n", {}},
    {"variable of a builtin's name, Call", {}, "Var('LB','v');Call('LB')", "v", {}},
    {"variable of an evaluator builtin's name", {}, "Var('String','v');String", "", {}},
    {"user function of a builtin's name", {}, "Func('TAB',0,{'user'});TAB()", "\t", {}},
    {"host of a builtin's name", {"LB"}, "LB()", "\n",
     {"Warning: The qsl function LB already exists in this context!"}},
    {"host of an evaluator builtin's name", {"Print"}, "Print('p')", "p",
     {"Warning: The qsl function Print already exists in this context!", "p"}},
    {"nested block sees the host", {}, "If(true,{Reg()});If(true,{If(true,{X()})})", "host", {}},
    {"nested block, variable of the outer level", {}, "Var('X','outer');If(true,{X})", "outer", {}},
    {"nested block, inner variable wins", {}, "Var('X','outer');If(true,{Var('X','inner');X})", "inner", {}},
    {"nested block, host over both", {"X"}, "Var('X','outer');If(true,{Var('X','inner');X})", "host", {}},
    {"unknown name", {}, "Y", "error: Could not resolve [Y]. QSL functions: \n", {"Could not resolve [Y]. QSL functions: \n"}},
};

class Shadowing : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(Shadowing, TheNameReachesWhatItReachedBefore) {
  const ShadowCase& c = GetParam();
  Harness h;
  const auto add = [&](const std::string& name) {
    h.in->AddFunction(QSLFunction(name, -1, [](std::span<const Value>) { return Value("host"); }));
  };
  h.in->AddFunction(QSLFunction("Reg", 0, [&](std::span<const Value>) {
    add("X");
    return Value();
  }));
  for (const std::string& name : c.hostBefore) add(name);
  EXPECT_EQ(Outcome(h, c.script), c.expected);
  EXPECT_EQ(h.log, c.log);
  // A second interpreter of the same vocabulary but no host "X" is not
  // touched by the first one's list.
  Harness other;
  EXPECT_EQ(Outcome(other, "VarIfNotExisting('X','own');X"), "own");
}

INSTANTIATE_TEST_SUITE_P(Names, Shadowing, ::testing::ValuesIn(kShadowCases),
                         [](const ::testing::TestParamInfo<ShadowCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p)
                             name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

// One function made once and registered in several interpreters answers
// for the interpreter that calls it, on every way a statement reaches it.
TEST(CallerContext, ASharedFunctionServesTheInterpreterThatCallsIt) {
  static const QSLFunction who = QSLFunction::FromCaller("Who", 0, [](void* caller, std::span<const Value>) {
    return Value(static_cast<Interpreter*>(caller)->Interpreter_ID());
  });
  Harness a("A"), b("B");
  a.in->AddFunction(who);
  b.in->AddFunction(who);
  const char* const scripts[] = {"Who()", "String(Who(), '')", "If(true, {If(true, {Who()})})",
                                 "Var('f', {Who()}); Call(f)"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    for (int run = 0; run < 2; ++run) {  // the second run takes the bound statements
      EXPECT_EQ(Outcome(a, script), "A");
      EXPECT_EQ(Outcome(b, script), "B");
    }
  }
  EXPECT_TRUE(a.in->ExtFunctionExisting("Who"));
  EXPECT_FALSE(a.in->ExtFunctionExisting("Print"));
}

}  // namespace

namespace {

// The functions of the sharing test: the same names and counts made once
// for many interpreters, and made anew for one interpreter (its twin).
struct PoolEntry {
  const char* id;
  int parameter;
  bool named;  // FromCallerNamed, else FromCaller
};
constexpr PoolEntry kPool[] = {
    {"S0", 0, false}, {"S1", 1, false}, {"S2", -1, false}, {"N_a", 0, true}, {"N_b", 0, true},
    {"If", 0, false},  // a builtin's name: refused with a warning
    {"S1", 0, false},  // a second function of a name taken: refused too
    {"S3", 0, false},
};
constexpr std::size_t kPoolSize = sizeof kPool / sizeof kPool[0];

// What a pool function answers: the caller's id, the function's name and
// its entry.
std::string Answer(const Interpreter& in, const std::string& name, std::size_t entry) {
  return in.Interpreter_ID() + ":" + name + ":" + std::to_string(entry);
}

// One callback per entry, so that the entries are functions made apart.
template <std::size_t I>
Value PlainOf(void* caller, std::span<const Value>) {
  return Value(Answer(*static_cast<Interpreter*>(caller), kPool[I].id, I));
}
template <std::size_t I>
Value NamedOf(void* caller, const std::string& name, std::span<const Value>) {
  return Value(Answer(*static_cast<Interpreter*>(caller), name, I));
}

const QSLFunction& Shared(std::size_t entry) {
  static const std::vector<QSLFunction> pool = [] {
    const QSLFunction::PlainCallback plains[] = {&PlainOf<0>, &PlainOf<1>, &PlainOf<2>, &PlainOf<3>,
                                                 &PlainOf<4>, &PlainOf<5>, &PlainOf<6>, &PlainOf<7>};
    const QSLFunction::NamedCallback nameds[] = {&NamedOf<0>, &NamedOf<1>, &NamedOf<2>, &NamedOf<3>,
                                                 &NamedOf<4>, &NamedOf<5>, &NamedOf<6>, &NamedOf<7>};
    static_assert(sizeof plains / sizeof plains[0] == kPoolSize);
    std::vector<QSLFunction> out;
    for (std::size_t i = 0; i < kPoolSize; ++i) {
      const PoolEntry& e = kPool[i];
      out.push_back(e.named ? QSLFunction::FromCallerNamed(e.id, e.parameter, nameds[i])
                            : QSLFunction::FromCaller(e.id, e.parameter, plains[i]));
    }
    return out;
  }();
  return pool[entry];
}

// The twin's function of the entry: the same answer from a function made
// for this interpreter alone.
QSLFunction Own(std::size_t entry, Interpreter& in) {
  Interpreter* self = &in;
  return QSLFunction(kPool[entry].id, kPool[entry].parameter, [self, entry](std::span<const Value>) {
    return Value(Answer(*self, kPool[entry].id, entry));
  });
}

// What a script sees of the interpreter's functions.
std::vector<std::string> Seen(Harness& h) {
  std::vector<std::string> seen;
  for (const QSLFunction& f : h.in->HostFunctions()) seen.push_back(f.ID + "/" + std::to_string(f.Parameter));
  for (const char* script : {"S0()", "S1(1)", "S1()", "S2(1, 2)", "N_a()", "N_b()", "S3()", "If(true, {S0()})"})
    seen.push_back(std::string(script) + " = " + Outcome(h, script));
  for (const PoolEntry& e : kPool) seen.push_back(h.in->ExtFunctionExisting(e.id) ? "has" : "lacks");
  seen.insert(seen.end(), h.log.begin(), h.log.end());
  return seen;
}

}  // namespace

// Interpreters that add the same shared functions in the same order share
// one list, and each sees what a twin holding its own copies of the
// functions sees: the same functions, answers, warnings and names, while
// interpreters come and go (a list given up is made again from the tree)
// and some add a function of their own partway.
TEST(SharedLists, InterpretersSeeWhatTheirOwnListsWouldHold) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    struct Pair {
      std::unique_ptr<Harness> shared, twin;
      std::vector<std::size_t> added;
      bool own = false;  // added a function of its own
    };
    std::vector<Pair> alive;
    for (int step = 0; step < 12; ++step) {
      Pair p;
      const std::string id = "P" + std::to_string(step);
      p.shared = std::make_unique<Harness>(id);
      p.twin = std::make_unique<Harness>(id);
      // Mostly the pool in order (a common prefix), then random entries.
      const std::size_t prefix = random() % (kPoolSize + 1);
      for (std::size_t i = 0; i < prefix; ++i) p.added.push_back(i);
      for (std::size_t n = random() % 4; n > 0; --n) p.added.push_back(random() % kPoolSize);
      const std::size_t ownAt = random() % 3 == 0 ? random() % (p.added.size() + 1) : p.added.size() + 1;
      for (std::size_t i = 0; i <= p.added.size(); ++i) {
        if (i == ownAt) {
          const QSLFunction mine("Mine", 0, [](std::span<const Value>) { return Value("mine"); });
          p.shared->in->AddFunction(mine);
          p.twin->in->AddFunction(mine);
          p.own = true;
        }
        if (i == p.added.size()) break;
        // A run between additions makes the list the interpreter stands at.
        if (random() % 3 == 0) {
          EXPECT_EQ(Outcome(*p.shared, "S0()"), Outcome(*p.twin, "S0()"));
        }
        p.shared->in->AddFunction(Shared(p.added[i]));
        p.twin->in->AddFunction(Own(p.added[i], *p.twin->in));
      }
      EXPECT_EQ(Seen(*p.shared), Seen(*p.twin));
      for (const Pair& q : alive) {
        const bool same = !p.own && !q.own && p.added == q.added;
        if (same) {
          EXPECT_TRUE(p.shared->in->SharesFunctionsWith(*q.shared->in));
        }
        if (p.own || q.own) {
          EXPECT_FALSE(p.shared->in->SharesFunctionsWith(*q.shared->in));
        }
      }
      alive.push_back(std::move(p));
      if (random() % 2 == 0) alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(random() % alive.size()));
    }
    // Those still alive answer as before, and as their twins.
    for (Pair& p : alive) EXPECT_EQ(Seen(*p.shared), Seen(*p.twin));
  }
}

// The builtins are one list for all interpreters, acting for the caller.
TEST(SharedLists, FreshInterpretersShareTheBuiltins) {
  Harness a("A"), b("B");
  EXPECT_TRUE(a.in->SharesFunctionsWith(*b.in));
  EXPECT_EQ(Outcome(a, "Var('x', 1); Array_Length(Array(x, 2))"), "2");
  EXPECT_EQ(Outcome(b, "VarExisting('x')"), "False");
  EXPECT_EQ(Outcome(a, "Interpreter_ID(Interpreter())"), "A");
  EXPECT_EQ(Outcome(b, "Interpreter_ID(Interpreter())"), "B");
  EXPECT_EQ(Outcome(b, "Parameter('p'); ParameterCount()"), "0");
}

// A host's data kept per interpreter under its key reaches the shared
// function through the caller, apart from another host's key, and lives
// as long as its interpreter.
TEST(SharedLists, HostDataIsKeptPerInterpreterAndKey) {
  static const int key = 0, otherKey = 0;
  static const QSLFunction read = QSLFunction::FromCaller("ReadData", 0, [](void* caller, std::span<const Value>) {
    const auto& data = static_cast<Interpreter*>(caller)->HostData(&key);
    return data ? Value(*static_cast<const std::string*>(data.get())) : Value("none");
  });
  std::weak_ptr<void> kept;
  {
    Harness a("A"), b("B");
    a.in->AddFunction(read);
    b.in->AddFunction(read);
    EXPECT_TRUE(a.in->SharesFunctionsWith(*b.in));
    EXPECT_EQ(Outcome(a, "ReadData()"), "none");
    a.in->HostData(&key) = std::make_shared<std::string>("for A");
    b.in->HostData(&otherKey) = std::make_shared<std::string>("other host");
    EXPECT_EQ(Outcome(a, "ReadData()"), "for A");
    EXPECT_EQ(Outcome(b, "ReadData()"), "none");
    b.in->HostData(&key) = std::make_shared<std::string>("for B");
    EXPECT_EQ(Outcome(b, "ReadData()"), "for B");
    EXPECT_EQ(*static_cast<const std::string*>(b.in->HostData(&otherKey).get()), "other host");
    kept = a.in->HostData(&key);
    EXPECT_FALSE(kept.expired());
  }
  EXPECT_TRUE(kept.expired());
}
