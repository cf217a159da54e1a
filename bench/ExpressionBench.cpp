// Transition conditions and script statements are evaluated many times per
// game second for every patient. This program measures our cached
// evaluation against Lua 5.4 running a precompiled chunk of the same
// expression, both reading the patient's values through the same host
// look-up (an __index metamethod on Lua's side), and prints both rates and
// their ratio. It also counts heap allocations per evaluation.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/PeerComparison.h"
#include "casedata/base/KovantException.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Operators.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "scripting/qsl/tests/alloc/CountingNew.h"

namespace {

using qsl::Value;

// ---- The host: a patient's values ----------------------------------------------

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

// The look-up both sides use.
class PatientValues {
public:
  PatientValues() {
    const std::pair<const char*, float> init[] = {{"Temperature", 38.6f}, {"HeartRate", 112.0f}, {"SpO2", 93.0f},
                                                  {"Systolic", 95.0f},    {"Diastolic", 60.0f},  {"Glucose", 140.0f}};
    for (const auto& [k, v] : init) m_values.emplace(k, v);
  }
  const float* Find(std::string_view id) const {
    auto it = m_values.find(id);
    return it == m_values.end() ? nullptr : &it->second;
  }

private:
  std::unordered_map<std::string, float, NameHash, std::equal_to<>> m_values;
};

PatientValues& Patient() {
  static PatientValues p;
  return p;
}

class CaseValues : public qsl::ICaseValues {
public:
  bool TryGetValue(std::string_view id, Value& out) const override {
    const float* v = Patient().Find(id);
    if (!v) return false;
    out = *v;
    return true;
  }
};

// ---- The expressions -----------------------------------------------------------

struct Workload {
  const char* name;
  const char* qsl;
  const char* lua;
};

const Workload kChain = {"Chain", "Temperature > 38.5 && HeartRate < 120 && SpO2 >= 90 && Systolic > 90",
                         "return Temperature > 38.5 and HeartRate < 120 and SpO2 >= 90 and Systolic > 90"};
const Workload kArithmetic = {"Arithmetic", "(HeartRate * 2 + Systolic - 10) / 3 % 7 + Glucose * 0.5",
                              "return (HeartRate * 2 + Systolic - 10) / 3 % 7 + Glucose * 0.5"};
const Workload kCall = {"Call", "Max(HeartRate, Systolic) + Clamp(SpO2, 90, 100)",
                        "return Max(HeartRate, Systolic) + Clamp(SpO2, 90, 100)"};

double NumberOf(const Value& v) { return qsl::ToDouble(v); }

// Sets the rate, and the heap allocations per evaluation counted over 1000
// further evaluations outside the timed loop.
template <class F>
void Finish(benchmark::State& state, F&& evaluate) {
  state.SetItemsProcessed(state.iterations());
  constexpr int kCounted = 1000;
  const long before = qsl::testing::AllocationCount();
  for (int i = 0; i < kCounted; ++i) evaluate();
  state.counters["allocs/eval"] =
      benchmark::Counter(static_cast<double>(qsl::testing::AllocationCount() - before) / kCounted);
}

// ---- Ours ------------------------------------------------------------------------------

// Case mode: bare names are the patient's values.
void QslCase(benchmark::State& state, const Workload* w) {
  Expression e(w->qsl);
  CaseValues values;
  if (!qsl::ToBoolean(e.Evaluate(values)) && w == &kChain) state.SkipWithError("the chain must be true");
  auto evaluate = [&] { benchmark::DoNotOptimize(e.Evaluate(values)); };
  for (auto _ : state) evaluate();
  Finish(state, evaluate);
}

// The call workload in interpreter mode: two host functions, and a parameter
// hook for the patient's values.
Expression MakeCallExpression() {
  Expression e(kCall.qsl);
  e.AddFunction(QSLFunction("Max", 2, [](std::span<const Value> a) {
    return qsl::Compare(qsl::BinaryOp::Greater, a[0], a[1]) ? a[0] : a[1];
  }));
  e.AddFunction(QSLFunction("Clamp", 3, [](std::span<const Value> a) {
    if (qsl::Compare(qsl::BinaryOp::Less, a[0], a[1])) return a[1];
    if (qsl::Compare(qsl::BinaryOp::Greater, a[0], a[2])) return a[2];
    return a[0];
  }));
  return e;
}

Value CallParameters(std::string_view name) {
  const float* v = Patient().Find(name);
  if (!v) throw QSLException("unknown value " + std::string(name), std::string());
  return *v;
}

void QslCall(benchmark::State& state, const Workload*) {
  Expression e = MakeCallExpression();
  if (NumberOf(e.Evaluate(CallParameters, nullptr, nullptr)) != 112 + 93) state.SkipWithError("wrong result");
  auto evaluate = [&] { benchmark::DoNotOptimize(e.Evaluate(CallParameters, nullptr, nullptr)); };
  for (auto _ : state) evaluate();
  Finish(state, evaluate);
}

// Setting the statement text again before each evaluation, as the
// interpreter does for every statement: a cache hit.
void QslSetAndEvaluate(benchmark::State& state, const Workload* w) {
  Expression e;
  CaseValues values;
  auto evaluate = [&] {
    e.SetExpr(w->qsl);
    benchmark::DoNotOptimize(e.Evaluate(values));
  };
  for (auto _ : state) evaluate();
  Finish(state, evaluate);
}

// ---- Lua -----------------------------------------------------------------------------------

int LuaIndex(lua_State* L) {
  std::size_t len = 0;
  const char* key = lua_tolstring(L, 2, &len);
  const float* v = key ? Patient().Find(std::string_view(key, len)) : nullptr;
  if (!v) return luaL_error(L, "unknown value");
  lua_pushnumber(L, static_cast<lua_Number>(*v));
  return 1;
}

int LuaMax(lua_State* L) {
  const lua_Number a = luaL_checknumber(L, 1), b = luaL_checknumber(L, 2);
  lua_pushnumber(L, a > b ? a : b);
  return 1;
}

int LuaClamp(lua_State* L) {
  const lua_Number x = luaL_checknumber(L, 1), lo = luaL_checknumber(L, 2), hi = luaL_checknumber(L, 3);
  lua_pushnumber(L, x < lo ? lo : (x > hi ? hi : x));
  return 1;
}

// A state whose globals fall back to the patient's values, with the chunk
// compiled once and kept in the registry.
struct LuaChunk {
  lua_State* L = nullptr;
  int ref = LUA_NOREF;
  explicit LuaChunk(const char* source) {
    L = luaL_newstate();
    lua_register(L, "Max", LuaMax);
    lua_register(L, "Clamp", LuaClamp);
    lua_pushglobaltable(L);
    lua_newtable(L);
    lua_pushcfunction(L, LuaIndex);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    if (luaL_loadstring(L, source) != LUA_OK) std::abort();
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~LuaChunk() { lua_close(L); }
  // Runs the chunk; the result stays on the stack for the caller to pop.
  void Call() const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_call(L, 0, 1);
  }
};

void Lua(benchmark::State& state, const Workload* w) {
  LuaChunk chunk(w->lua);
  auto evaluate = [&] {
    chunk.Call();
    benchmark::DoNotOptimize(lua_toboolean(chunk.L, -1) + lua_tonumber(chunk.L, -1));
    lua_pop(chunk.L, 1);
  };
  for (auto _ : state) evaluate();
  Finish(state, evaluate);
}

BENCHMARK_CAPTURE(QslCase, Chain, &kChain)->Name("QSL/Chain");
BENCHMARK_CAPTURE(Lua, Chain, &kChain)->Name("Lua/Chain");
BENCHMARK_CAPTURE(QslCase, Arithmetic, &kArithmetic)->Name("QSL/Arithmetic");
BENCHMARK_CAPTURE(Lua, Arithmetic, &kArithmetic)->Name("Lua/Arithmetic");
BENCHMARK_CAPTURE(QslCall, Call, &kCall)->Name("QSL/Call");
BENCHMARK_CAPTURE(Lua, Call, &kCall)->Name("Lua/Call");
BENCHMARK_CAPTURE(QslSetAndEvaluate, Chain, &kChain)->Name("QSL/ChainSetExpr");

// ---- Paired measurement ---------------------------------------------------------------------

// Both sides in alternating bursts of a few milliseconds, so that both see the
// same load on a shared machine; the ratio is the median of the bursts'
// ratios (Lua's time / ours).
struct Paired {
  double qslRate = 0, luaRate = 0, ratio = 0;
};

template <class Q, class L>
Paired MeasurePaired(Q&& qsl, L&& lua) {
  const bench::Paired p = bench::MeasurePaired(qsl, lua, 5000, 41, 1000);
  return Paired{p.firstRate, p.secondRate, p.ratio};
}

void PrintPaired() {
  CaseValues values;
  Expression chain(kChain.qsl), arithmetic(kArithmetic.qsl);
  LuaChunk luaChain(kChain.lua), luaArithmetic(kArithmetic.lua), luaCall(kCall.lua);
  Expression call = MakeCallExpression();
  auto lua = [](const LuaChunk& c) {
    return [&c] {
      c.Call();
      benchmark::DoNotOptimize(lua_toboolean(c.L, -1) + lua_tonumber(c.L, -1));
      lua_pop(c.L, 1);
    };
  };
  const Paired rows[] = {
      MeasurePaired([&] { benchmark::DoNotOptimize(chain.Evaluate(values)); }, lua(luaChain)),
      MeasurePaired([&] { benchmark::DoNotOptimize(arithmetic.Evaluate(values)); }, lua(luaArithmetic)),
      MeasurePaired([&] { benchmark::DoNotOptimize(call.Evaluate(CallParameters, nullptr, nullptr)); }, lua(luaCall)),
  };
  const char* names[] = {"Chain", "Arithmetic", "Call"};
  std::printf("\nPaired, alternating bursts (median ratio of %d bursts):\n", 41);
  std::printf("%-12s %16s %16s %8s\n", "expression", "QSL evals/s", "Lua evals/s", "QSL/Lua");
  for (int i = 0; i < 3; ++i)
    std::printf("%-12s %16.0f %16.0f %8.2f\n", names[i], rows[i].qslRate, rows[i].luaRate, rows[i].ratio);
}

// ---- The comparison table ---------------------------------------------------------------


}  // namespace

int main(int argc, char** argv) {
  // The machine may be shared: by default every benchmark runs five times,
  // interleaved with the others, and the table compares medians.
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_min_time=0.3", "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintComparison(reporter, "Medians of the runs above:", "evals/s", {"Chain", "Arithmetic", "Call"}, 2);
  PrintPaired();
  benchmark::Shutdown();
  return 0;
}
