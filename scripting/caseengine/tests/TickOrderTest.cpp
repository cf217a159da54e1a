// The engines of several patients ticked in turn: the chain of the tick
// order each tick asks ahead along, kept as engines tick in changing orders
// and are destroyed; engines in the chain play exactly as engines ticked one
// after another on their own; what the owner and the value look-ups read is
// noted with the engine's records.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "scripting/caseengine/tests/EngineTestSupport.h"

namespace {

using namespace enginetest;

// The case of ThreeKinds, built.
struct Patient : ThreeKinds {
  Patient() { Build(); }
  // The triggers this patient's schedule sets before the tick at ts.
  void Prepare(unsigned seed, int ts) {
    std::mt19937 draw(seed * 7919u + static_cast<unsigned>(ts));
    static const char* const kTriggers[] = {"GO", "KRISE", "ENDE"};
    if (draw() % 4 == 0) Stay().SetTrigger(std::string(kTriggers[draw() % 3]), draw() % 3 != 0);
  }
  std::string Played() const {
    std::string out = Current("Main") + "/" + Current("Krise") + "/" + Current("Puls") + "|";
    for (const auto& e : events) out += e + ",";
    out += "|" + std::to_string(log.size());
    return out;
  }
};

// The chain as the engine keeps it, from what ticked and what was destroyed:
// a tick links the engine after the one that ticked just before it (which
// then follows no other), a destroyed engine leaves it.
struct ChainModel {
  std::map<const StateLogic*, const StateLogic*> next;
  const StateLogic* last = nullptr;
  void Ticked(const StateLogic* e) {
    if (last && last != e && next[last] != e) {
      for (auto& [from, to] : next)
        if (to == e) to = nullptr;
      next[last] = e;
    }
    last = e;
  }
  void Destroyed(const StateLogic* e) {
    next.erase(e);
    for (auto& [from, to] : next)
      if (to == e) to = nullptr;
    if (last == e) last = nullptr;
  }
};

// Seeded schedules: patients ticked in one order for a while, then in
// another, some destroyed and new ones made among them. After every tick
// each engine's follower is the model's; every patient plays as its twin
// playing the same schedule alone, one patient after another.
TEST(TickOrderTest, EnginesTickedInTurnFollowTheOrderAndPlayAsTickedAlone) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 draw(seed);
    constexpr int kPatients = 6;
    constexpr int kSeconds = 40;
    // Which patient (by number) is destroyed and made anew before a second.
    std::vector<std::pair<int, int>> renewals;  // (second, patient)
    for (int i = 0; i < 4; ++i) renewals.emplace_back(1 + static_cast<int>(draw() % kSeconds), static_cast<int>(draw() % kPatients));
    std::vector<int> order(kPatients);
    for (int i = 0; i < kPatients; ++i) order[static_cast<std::size_t>(i)] = i;

    std::vector<std::unique_ptr<Patient>> patients;
    for (int i = 0; i < kPatients; ++i) patients.push_back(std::make_unique<Patient>());
    // The played text of every life of every patient: (patient, life) -> text.
    std::map<std::pair<int, int>, std::string> played;
    std::vector<int> lives(kPatients, 0);
    std::vector<int> born(kPatients, 1);
    std::map<std::pair<int, int>, std::pair<int, int>> span;  // (patient, life) -> first and last second
    ChainModel model;
    for (int ts = 1; ts <= kSeconds; ++ts) {
      if (ts % 10 == 1) std::shuffle(order.begin(), order.end(), draw);
      for (const auto& [at, who] : renewals) {
        if (at != ts) continue;
        auto& p = patients[static_cast<std::size_t>(who)];
        played[{who, lives[static_cast<std::size_t>(who)]}] = p->Played();
        span[{who, lives[static_cast<std::size_t>(who)]}] = {born[static_cast<std::size_t>(who)], ts - 1};
        model.Destroyed(p->engine.get());
        p = std::make_unique<Patient>();
        ++lives[static_cast<std::size_t>(who)];
        born[static_cast<std::size_t>(who)] = ts;
      }
      for (int who : order) {
        Patient& p = *patients[static_cast<std::size_t>(who)];
        p.Prepare(seed * 100u + static_cast<unsigned>(who), ts);
        p.engine->Update(ts);
        model.Ticked(p.engine.get());
        ASSERT_EQ(StateLogic::LastTicked(), p.engine.get());
        for (const auto& q : patients) {
          const StateLogic* e = q->engine.get();
          const auto it = model.next.find(e);
          ASSERT_EQ(e->NextTicked(), it == model.next.end() ? nullptr : it->second);
        }
      }
    }
    for (int who = 0; who < kPatients; ++who) {
      played[{who, lives[static_cast<std::size_t>(who)]}] = patients[static_cast<std::size_t>(who)]->Played();
      span[{who, lives[static_cast<std::size_t>(who)]}] = {born[static_cast<std::size_t>(who)], kSeconds};
    }
    patients.clear();
    EXPECT_EQ(StateLogic::LastTicked(), nullptr);

    // The twins: one patient's whole life after another's.
    for (const auto& [key, text] : played) {
      SCOPED_TRACE(key.first);
      const auto [from, to] = span[key];
      Patient twin;
      for (int ts = from; ts <= to; ++ts) {
        twin.Prepare(seed * 100u + static_cast<unsigned>(key.first), ts);
        twin.engine->Update(ts);
      }
      EXPECT_EQ(twin.Played(), text);
    }
  }
}

// Destroying the engines around one that goes on ticking, in every place of
// the chain: what ticks next never reaches a destroyed engine's note (the
// sanitized build checks the reads).
TEST(TickOrderTest, AnEngineLeavesTheChainWhereverItStands) {
  const struct {
    const char* name;
    int destroyed;  // 0, 1 or 2 of the chain a -> b -> c
  } rows[] = {{"first", 0}, {"middle", 1}, {"last", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::unique_ptr<Patient>> chain;
    for (int i = 0; i < 3; ++i) chain.push_back(std::make_unique<Patient>());
    for (int ts = 1; ts <= 3; ++ts)
      for (auto& p : chain) p->engine->Update(ts);
    ASSERT_EQ(chain[0]->engine->NextTicked(), chain[1]->engine.get());
    ASSERT_EQ(chain[1]->engine->NextTicked(), chain[2]->engine.get());
    ASSERT_EQ(chain[2]->engine->NextTicked(), chain[0]->engine.get());
    const StateLogic* gone = chain[static_cast<std::size_t>(r.destroyed)]->engine.get();
    chain[static_cast<std::size_t>(r.destroyed)].reset();
    for (auto& p : chain) {
      if (!p) continue;
      EXPECT_NE(p->engine->NextTicked(), gone);
    }
    EXPECT_NE(StateLogic::LastTicked(), gone);
    for (int ts = 4; ts <= 6; ++ts)
      for (auto& p : chain)
        if (p) p->engine->Update(ts);
    for (auto& p : chain) {
      if (!p) continue;
      EXPECT_EQ(p->Current("Puls"), "P0");
    }
  }
}

// An engine ticked again right after itself follows no one; one ticked
// after another takes that one's place in the chain.
TEST(TickOrderTest, AnEngineTickedTwiceInARowFollowsNoOne) {
  Patient a;
  Patient b;
  a.engine->Update(1);
  a.engine->Update(2);
  EXPECT_EQ(a.engine->NextTicked(), nullptr);
  b.engine->Update(2);
  EXPECT_EQ(a.engine->NextTicked(), b.engine.get());
  a.engine->Update(3);
  EXPECT_EQ(b.engine->NextTicked(), a.engine.get());
  EXPECT_EQ(a.engine->NextTicked(), b.engine.get());
}

// What the owner reads is noted first, in order, nulls skipped and up to
// its room; the value a condition looked up is noted with the patient.
TEST(TickOrderTest, TheNoteHoldsTheOwnersAndTheLookedUpValuesMemory) {
  struct alignas(64) Cell {
    int value = 0;
  };
  std::vector<Cell> cells(StateLogic::kOwnerMemory + 2);
  Harness h;
  auto m0 = State("M0");
  auto t = Transition(m0, "TM", "M1");
  auto c = std::make_shared<KalqCondition>();
  c->SetCode(std::string("HeartRate > 200"));
  t->KalqConditions().Add(c);
  h.machines = {Machine("Haupt", m0, {State("M1")}, true)};
  h.Build();
  h.engine->SetOwnerMemory({&cells[0], nullptr, &cells[1], &cells[2], &cells[3], &cells[4], &cells[5]});
  h.engine->Update(1);
  h.engine->NoteTickMemory();
  const TickMemory& memory = h.engine->NotedTickMemory();
  ASSERT_GE(memory.Count(), StateLogic::kOwnerMemory);
  for (std::size_t i = 0; i < StateLogic::kOwnerMemory; ++i) EXPECT_EQ(memory.At(i), &cells[i]);
  EXPECT_FALSE(h.Noted(&cells[StateLogic::kOwnerMemory]));
  // HeartRate is the second value of the patient.
  const Ptr<TextLabData>& rate = h.Patient().Stats()[1];
  EXPECT_TRUE(h.Noted(rate.get()));
  EXPECT_TRUE(h.Noted(&rate->ID()));
  EXPECT_EQ(h.Current("Main"), "M0");
  // A shorter list empties the rest.
  h.engine->SetOwnerMemory({&cells[5]});
  h.engine->NoteTickMemory();
  EXPECT_EQ(h.engine->NotedTickMemory().At(0), &cells[5]);
  EXPECT_FALSE(h.Noted(&cells[0]));
}

}  // namespace
