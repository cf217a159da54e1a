// Scripts run once per game second for every patient and every scenario
// condition; case texts are expanded whenever they are shown. This program
// measures the interpreter on four pieces of that work against Lua 5.4
// doing the same work in the same run, and prints both rates and their
// ratio:
//  - the scenario's countdown condition (a unit that keeps its variable
//    between runs; Lua keeps it in a global),
//  - reading a variable (a unit holding it; a Lua global),
//  - a call of a host function,
//  - a text template with two blocks that call host functions (ours cuts
//    the template at every expansion, as the game does; Lua runs a
//    precompiled chunk that joins the same text).
// A last run expands a template a million times and reports the caches'
// sizes and the growth of the resident memory, which stay flat. After the
// table the program counts the heap allocations of one run of each piece
// of work (and of a SetVar of a number and of a truth value). The four ratios
// are printed twice: from the table's medians, and from both sides measured
// in alternating bursts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/PeerComparison.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/StatementCache.h"
#include "scripting/qsl/tests/alloc/CountingNew.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

using qsl::Value;

constexpr int kCount = 1 << 30;  // the countdown never reaches 0 here

const char* const kTemplate = "Temperatur: {Temp()} Grad, Puls {Pulse()} pro Minute";

// ---- ours ------------------------------------------------------------------------

std::shared_ptr<Interpreter> MakeInterpreter() {
  auto in = std::make_shared<Interpreter>("KOVANT");
  in->AddFunction(QSLFunction("Host", 2, [](std::span<const Value> a) { return qsl::Add(a[0], a[1]); }));
  in->AddFunction(QSLFunction("Temp", 0, [](std::span<const Value>) { return Value(38.5); }));
  in->AddFunction(QSLFunction("Pulse", 0, [](std::span<const Value>) { return Value(112); }));
  return in;
}

struct Ours {
  std::shared_ptr<Interpreter> in = MakeInterpreter();
  Ptr<QSLCode> counter = std::make_shared<QSLCode>("VarIfNotExisting('c'," + std::to_string(kCount) +
                                                   ");If(c==0,{true},{SetVar('c',c-1);false;});");
  Ptr<QSLCode> read = std::make_shared<QSLCode>(std::string("x"));
  Ptr<QSLCode> call = std::make_shared<QSLCode>(std::string("Host(1, 2)"));
  Ours() {
    read->qsl_functions.Add("x", std::make_shared<RuntimeFunction>(0, std::make_shared<QSLCode>(std::string("5"))));
  }
  void Counter() { benchmark::DoNotOptimize(in->Run(counter)); }
  void Read() { benchmark::DoNotOptimize(in->Run(read)); }
  void Call() { benchmark::DoNotOptimize(in->Run(call)); }
  // The game keeps its texts in the case records.
  const Str templateText = std::string(kTemplate);
  void Template() { benchmark::DoNotOptimize(in->ParseString(templateText, false)); }
};

// ---- Lua ---------------------------------------------------------------------------

int LuaHost(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
  return 1;
}
int LuaTemp(lua_State* L) {
  lua_pushnumber(L, 38.5);
  return 1;
}
int LuaPulse(lua_State* L) {
  lua_pushinteger(L, 112);
  return 1;
}

struct Theirs {
  lua_State* L = luaL_newstate();
  int counter, read, call, text;
  Theirs() {
    luaL_openlibs(L);
    lua_register(L, "Host", LuaHost);
    lua_register(L, "Temp", LuaTemp);
    lua_register(L, "Pulse", LuaPulse);
    lua_pushinteger(L, 5);
    lua_setglobal(L, "x");
    // The blocks are functions, as ours are.
    counter = Load(("if c == nil then c = " + std::to_string(kCount) +
                    " end local function a() return true end local function b() c = c - 1 return false end "
                    "if c == 0 then return a() else return b() end")
                       .c_str());
    read = Load("return x");
    call = Load("return Host(1, 2)");
    text = Load("return 'Temperatur: ' .. tostring(Temp()) .. ' Grad, Puls ' .. tostring(Pulse()) .. ' pro Minute'");
  }
  ~Theirs() { lua_close(L); }
  int Load(const char* source) {
    if (luaL_loadstring(L, source) != LUA_OK) {
      std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
      std::abort();
    }
    return luaL_ref(L, LUA_REGISTRYINDEX);
  }
  void Run(int chunk) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_call(L, 0, 1);
    benchmark::DoNotOptimize(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
};

// ---- the benchmarks ------------------------------------------------------------------

template <void (Ours::*Work)()>
void Qsl(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) (ours.*Work)();
  state.SetItemsProcessed(state.iterations());
}

template <int Theirs::*Chunk>
void Lua(benchmark::State& state) {
  Theirs theirs;
  for (auto _ : state) theirs.Run(theirs.*Chunk);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Qsl<&Ours::Counter>)->Name("QSL/Counter");
BENCHMARK(Lua<&Theirs::counter>)->Name("Lua/Counter");
BENCHMARK(Qsl<&Ours::Read>)->Name("QSL/VariableRead");
BENCHMARK(Lua<&Theirs::read>)->Name("Lua/VariableRead");
BENCHMARK(Qsl<&Ours::Call>)->Name("QSL/HostCall");
BENCHMARK(Lua<&Theirs::call>)->Name("Lua/HostCall");
BENCHMARK(Qsl<&Ours::Template>)->Name("QSL/Template");
BENCHMARK(Lua<&Theirs::text>)->Name("Lua/Template");

// The resident memory in kilobytes.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

// A million expansions of a template: the caches stay within their bounds
// and the resident memory does not grow with the count.
void MillionTemplates(benchmark::State& state) {
  Ours ours;
  constexpr int kExpansions = 1000000;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) ours.Template();  // warm up
    const long before = ResidentKb();
    for (int i = 0; i < kExpansions; ++i) ours.Template();
    state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
  }
  state.counters["statement_cache"] = static_cast<double>(qsl::StatementCache::Instance().GetStats().entries);
  state.counters["dictionary_cache"] = static_cast<double>(QSL_Objects::CachedDictionaries());
  state.SetItemsProcessed(state.iterations() * kExpansions);
}
BENCHMARK(MillionTemplates)->Name("QSL/MillionTemplates")->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);


// The operator new calls of one run of f, averaged over many runs after a
// few warm ones.
double AllocationsPerRun(const std::function<void()>& f) {
  for (int i = 0; i < 10; ++i) f();
  constexpr int kRuns = 1000;
  const long before = qsl::testing::AllocationCount();
  for (int i = 0; i < kRuns; ++i) f();
  return static_cast<double>(qsl::testing::AllocationCount() - before) / kRuns;
}

void PrintAllocations() {
  Ours ours;
  Ptr<QSLCode> setNumber = std::make_shared<QSLCode>(std::string("VarIfNotExisting('n',0);SetVar('n',n+1)"));
  Ptr<QSLCode> setTruth = std::make_shared<QSLCode>(std::string("VarIfNotExisting('b',true);SetVar('b',!b)"));
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"Counter", [&] { ours.Counter(); }},
      {"VariableRead", [&] { ours.Read(); }},
      {"HostCall", [&] { ours.Call(); }},
      {"Template", [&] { ours.Template(); }},
      {"SetVar number", [&] { benchmark::DoNotOptimize(ours.in->Run(setNumber)); }},
      {"SetVar truth", [&] { benchmark::DoNotOptimize(ours.in->Run(setTruth)); }},
  };
  std::printf("\nHeap allocations per run (the template's result text is one):\n");
  for (const auto& [name, f] : rows) std::printf("%-14s %8.2f\n", name, AllocationsPerRun(f));
}

// The four ratios again, both sides measured in alternating bursts, so
// that a load that comes and goes on a shared machine falls on both alike
// (the table above runs all of one side before the other).
void PrintPaired() {
  Ours ours;
  Theirs theirs;
  constexpr int kBurst = 5000, kRounds = 41, kWarm = 1000;
  const std::pair<const char*, bench::Paired> rows[] = {
      {"Counter", bench::MeasurePaired([&] { ours.Counter(); }, [&] { theirs.Run(theirs.counter); }, kBurst, kRounds,
                                       kWarm)},
      {"VariableRead",
       bench::MeasurePaired([&] { ours.Read(); }, [&] { theirs.Run(theirs.read); }, kBurst, kRounds, kWarm)},
      {"HostCall", bench::MeasurePaired([&] { ours.Call(); }, [&] { theirs.Run(theirs.call); }, kBurst, kRounds, kWarm)},
      {"Template",
       bench::MeasurePaired([&] { ours.Template(); }, [&] { theirs.Run(theirs.text); }, kBurst, kRounds, kWarm)},
  };
  std::printf("\nPaired, alternating bursts (median ratio of %d bursts of %d runs):\n", kRounds, kBurst);
  std::printf("%-14s %16s %16s %8s\n", "work", "QSL runs/s", "Lua runs/s", "QSL/Lua");
  for (const auto& [name, p] : rows) std::printf("%-14s %16.0f %16.0f %8.3f\n", name, p.firstRate, p.secondRate, p.ratio);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=3", "--benchmark_min_time=0.2",
                                       "--benchmark_report_aggregates_only=true"};
  if (!bench::Initialize(argc, argv, defaults)) return 1;
  bench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::PrintComparison(reporter, "Medians of the runs above:", "runs/s",
                         {"Counter", "VariableRead", "HostCall", "Template"}, 3);
  PrintPaired();
  PrintAllocations();
  benchmark::Shutdown();
  return 0;
}
