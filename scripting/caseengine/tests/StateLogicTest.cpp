// The case engine of one patient: building it over the case's machines,
// the tick order of main, sub and parallel machines, end states and rewind,
// gating, restore without re-entry, event wiring and the host functions.

#include <gtest/gtest.h>

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "scripting/caseengine/tests/EngineTestSupport.h"

namespace {

using namespace enginetest;

TEST(StateLogicTest, CaseWithoutMainMachineFails) {
  Harness h;
  h.machines = {Machine("Neben", State("A0"), {})};
  try {
    h.Build();
    FAIL() << "no error";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Could not found a main state in the provided case list");
  }
  try {
    h.Build(0, true);
    FAIL() << "no error";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Could not found a main state in the provided case list");
  }
}

TEST(StateLogicTest, TwoMachinesOfOneNameFail) {
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel);
    Harness h;
    h.machines = {Machine("Haupt", State("M0"), {}, true), Machine("Doppelt", State("A0"), {}, false, parallel),
                  Machine("Doppelt", State("B0"), {}, false, parallel)};
    try {
      h.Build();
      FAIL() << "no error";
    } catch (const KovantException& e) {
      EXPECT_EQ(e.MessageText(), "Sub state machine [Doppelt] already exists");
    }
  }
}

TEST(StateLogicTest, MachinesAreRegisteredInTheMainMachinesRecord) {
  ThreeKinds h;
  h.machines.push_back(Machine("Zweiter Haupt", State("X0"), {}, true));
  h.Build();
  const SM_RuntimeData& rt = *h.machines[0]->RuntimeData();
  EXPECT_EQ(rt.SubStateMachines.Keys(), std::vector<std::string>{"Krise"});
  EXPECT_EQ(rt.ParallelStateMachines.Keys(), std::vector<std::string>{"Puls"});
  EXPECT_EQ(h.engine->SMData(), h.machines[0]);
  std::vector<std::string> ids;
  for (const auto& m : h.engine->StateMachines()) ids.push_back(m->ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"Krise", "Puls", "Main"}));
  EXPECT_EQ(h.States(), "M0/A0/P0");
  EXPECT_TRUE(h.machines[3]->RuntimeData()->TransitionHistory.empty());  // the second main is ignored
}

TEST(StateLogicTest, TickTable) {
  // Each row: the triggers set before the tick, then the states after it.
  const struct {
    int ts;
    std::vector<std::pair<const char*, bool>> set;
    const char* states;
    const char* active;
  } rows[] = {
      {1, {}, "M0/A0/P0", "Main"},
      {2, {{"KRISE", true}, {"GO", true}}, "M0/A1/P0", "Krise"},  // the sub machine takes over; main stands still
      {3, {}, "M0/A1/P1", "Krise"},  // Puls reached its end and ... (see next row)
      {4, {{"KRISE", false}}, "M0/A1/P0", "Krise"},
      {5, {{"ENDE", true}}, "M1/A2/P0", "Main"},  // the sub machine ends and hands over in the same tick
  };
  ThreeKinds h;
  h.Build();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ts);
    for (const auto& [id, set] : r.set) h.Set(id, set);
    h.engine->Update(r.ts);
    EXPECT_EQ(h.engine->CurrentStateMachine(), r.active);
    if (r.ts == 3) {
      // The parallel machine rewound at once: its start state again, a new
      // history and new rolls.
      EXPECT_EQ(h.Current("Puls"), "P0");
      const auto& history = h.machines[2]->RuntimeData()->TransitionHistory;
      ASSERT_EQ(history.size(), 1u);
      EXPECT_EQ(history[0]->PreviousState, std::string());
      EXPECT_EQ(history[0]->TimeStamp, 3);
      EXPECT_EQ(h.machines[2]->RuntimeData()->TriggerRandomTransition.Count(), 1);
      continue;
    }
    EXPECT_EQ(h.States(), r.states);
  }
  EXPECT_TRUE(h.Logged("A substate triggert a transition to state Krise"));
  EXPECT_TRUE(h.Logged("A parallel state machine triggert a transition to state Spitze"));
  EXPECT_TRUE(h.Logged("The new state Spitze is an end state and is the case is rewinded to the start state"));
  EXPECT_TRUE(h.Logged("A substate triggert a transition to state Überstanden"));
  EXPECT_TRUE(h.Logged("The main state triggert a transition to state Entlassen"));
  // The main machine's end state stops every later tick.
  EXPECT_FALSE(h.Patient().StateMachinesActive());
  const auto before = h.machines[2]->RuntimeData()->TransitionHistory.size();
  for (int ts = 6; ts < 20; ++ts) h.engine->Update(ts);
  EXPECT_EQ(h.machines[2]->RuntimeData()->TransitionHistory.size(), before);
}

// After every tick the engine has noted what the next tick reads: every
// machine it will tick with its run-time record and the rolls of the
// current state's transitions, and for the main machine its history and the
// stay record's triggers; a record replaced in the tick (a rewind) is noted
// as the new one.
TEST(StateLogicTest, EachTickNotesTheRecordsTheNextTickReads) {
  const struct {
    int ts;
    std::vector<std::pair<const char*, bool>> set;
    std::vector<std::size_t> ticked;  // machines (index in machines) the next tick reads
  } rows[] = {
      {1, {}, {0, 1, 2}},
      {2, {{"KRISE", true}, {"GO", true}}, {0, 1, 2}},  // the active sub machine is noted (the main one too)
      {3, {}, {0, 1, 2}},                               // Puls rewinds into a new record
      {4, {{"KRISE", false}, {"ENDE", true}}, {0, 1, 2}},
  };
  ThreeKinds h;
  h.Build();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ts);
    for (const auto& [id, set] : r.set) h.Set(id, set);
    h.engine->Update(r.ts);
    h.engine->NoteTickMemory();
    EXPECT_LE(h.engine->NotedTickMemory().Count(), TickMemory::kCapacity);
    EXPECT_TRUE(h.Noted(h.data->Patient().get()));
    EXPECT_TRUE(h.Noted(h.data->Patient()->History().get()));
    for (std::size_t m : r.ticked) {
      const SM_RuntimeData* rt = h.machines[m]->RuntimeData().get();
      SCOPED_TRACE(platform::TextOf(h.machines[m]->Name()));
      EXPECT_TRUE(h.Noted(rt));
      EXPECT_TRUE(h.Noted(&rt->TransitionHistory));
      // The rolls the tick tested (those of the current state's transitions).
      for (const auto& t : h.engine->GetStateByID(h.machines[m]->Name(), Str(rt->CurrentStateID), true)->Transitions())
        if (const int* roll = rt->TriggerRandomTransition.Find(*t->ID())) {
          EXPECT_TRUE(h.Noted(roll)) << *t->ID();
        }
    }
    const SM_RuntimeData& main = *h.machines[0]->RuntimeData();
    for (const auto& entry : main.TransitionHistory) EXPECT_TRUE(h.Noted(entry.get()));
    for (const auto& trigger : h.Stay().Trigger) EXPECT_TRUE(h.Noted(&trigger->ID())) << *trigger->ID();
  }
}

// The note keeps addresses in order up to its room, skips null and an
// address in the line of the one before, and starts empty again on Clear.
TEST(StateLogicTest, TheNoteKeepsItsFirstAddressesUpToItsRoom) {
  struct alignas(64) Cell {
    int first = 0;
    int second = 0;
  };
  std::vector<Cell> cells(TickMemory::kCapacity + 10);
  TickMemory memory;
  memory.Add(nullptr);
  EXPECT_EQ(memory.Count(), 0u);
  for (const Cell& cell : cells) {
    memory.Add(&cell.first);
    memory.Add(&cell.second);
  }
  ASSERT_EQ(memory.Count(), TickMemory::kCapacity);
  for (std::size_t i = 0; i < memory.Count(); ++i) EXPECT_EQ(memory.At(i), &cells[i].first);
  memory.Prefetch();
  memory.Clear();
  EXPECT_EQ(memory.Count(), 0u);
  // A line noted before another one is noted again after it.
  memory.Add(&cells[0].first);
  memory.Add(&cells[1].first);
  memory.Add(&cells[0].second);
  EXPECT_EQ(memory.Count(), 3u);
}

// Update notes after its first tick and then after every kNoteEvery-th; the
// ticks between keep the note as it is.
TEST(StateLogicTest, UpdateNotesAfterItsFirstTickAndThenEverySoManyTicks) {
  ThreeKinds h;
  h.Build();
  const auto snapshot = [&h] {
    const TickMemory& memory = h.engine->NotedTickMemory();
    std::vector<const void*> out;
    for (std::size_t i = 0; i < memory.Count(); ++i) out.push_back(memory.At(i));
    return out;
  };
  EXPECT_TRUE(snapshot().empty());
  std::vector<const void*> kept;
  for (int ts = 1; ts <= 3 * StateLogic::kNoteEvery + 1; ++ts) {
    SCOPED_TRACE(ts);
    // The parallel machine rewinds into a new record every third second.
    h.engine->Update(ts);
    if ((ts - 1) % StateLogic::kNoteEvery == 0) {
      kept = snapshot();
      h.engine->NoteTickMemory();
      EXPECT_EQ(snapshot(), kept);
      EXPECT_FALSE(kept.empty());
    } else {
      EXPECT_EQ(snapshot(), kept);
    }
  }
}

TEST(StateLogicTest, OnlyTheFirstOfTwoMovingSubMachinesBecomesActive) {
  Harness h;
  auto m0 = State("M0");
  auto a0 = State("A0");
  auto b0 = State("B0");
  Transition(a0, "TA", "A1");
  Transition(b0, "TB", "B1");
  h.machines = {Machine("Haupt", m0, {}, true), Machine("Erste", a0, {State("A1")}), Machine("Zweite", b0, {State("B1")})};
  h.Build();
  h.engine->Update(1);
  EXPECT_EQ(h.Current("Erste"), "A1");
  EXPECT_EQ(h.Current("Zweite"), "B0");
  EXPECT_EQ(h.engine->CurrentStateMachine(), "Erste");
  // While "Erste" is active, "Zweite" is not ticked at all.
  h.engine->Update(2);
  EXPECT_EQ(h.Current("Zweite"), "B0");
}

TEST(StateLogicTest, SubMachineEndStateWithRewindStartsItAgain) {
  ThreeKinds h;
  h.a2->SetRewindToStartState(true);
  h.Build();
  h.Set("KRISE");
  h.engine->Update(1);
  h.Set("KRISE", false);
  h.Set("ENDE");
  h.engine->Update(2);
  EXPECT_EQ(h.Current("Krise"), "A0");
  EXPECT_EQ(h.engine->CurrentStateMachine(), "Main");
  EXPECT_EQ(h.machines[1]->RuntimeData()->TransitionHistory.size(), 1u);
}

TEST(StateLogicTest, Gating) {
  const struct {
    const char* name;
    void (*set)(PatientData&);
    bool moves;
  } cases[] = {
      {"alive and active", [](PatientData&) {}, true},
      {"needs resuscitation", [](PatientData& p) { p.SetNeedsResuscitation(true); }, false},
      {"dead", [](PatientData& p) { p.SetAlive(PatientData::AliveState::Dead); }, false},
      {"resuscitated", [](PatientData& p) { p.SetAlive(PatientData::AliveState::Resuscitated); }, false},
      {"machines switched off", [](PatientData& p) { p.SetStateMachinesActive(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeKinds h;
    h.Build();
    c.set(h.Patient());
    h.Set("GO");
    h.engine->Update(5);
    EXPECT_EQ(h.Current("Main") == "M1", c.moves) << h.States();
  }
}

TEST(StateLogicTest, ResuscitationPausesTicksUntilItIsCleared) {
  ThreeKinds h;
  h.Build();
  h.Patient().SetNeedsResuscitation(true);
  h.Set("GO");
  h.engine->Update(1);
  EXPECT_EQ(h.Current("Main"), "M0");
  h.Patient().SetNeedsResuscitation(false);
  h.engine->Update(2);
  EXPECT_EQ(h.Current("Main"), "M1");
}

// Saves the case copy as the save game does (its XML form) and reads it back.
template <class T>
Ptr<T> SavedAndRead(const Ptr<T>& record) {
  return SerializationHelper::ReadDataFromString<T>(SerializationHelper::WriteDataToString<T>(record, false));
}

TEST(StateLogicTest, RestoreResumesWithoutEnteringAndFindsTheActiveSubMachine) {
  ThreeKinds h;
  h.Build();
  h.Set("KRISE");
  h.engine->Update(1);
  h.engine->Update(2);
  ASSERT_EQ(h.engine->CurrentStateMachine(), "Krise");

  // The save game: the case data and the main machine, which carries the
  // other machines in its run-time record.
  Harness restored;
  restored.data = SavedAndRead(h.data);
  restored.machines = {SavedAndRead(h.machines[0])};
  const auto mainHistory = restored.machines[0]->RuntimeData()->TransitionHistory.size();
  const auto rolls = restored.machines[0]->RuntimeData()->TriggerRandomTransition["TM"];
  restored.Build(50, true);
  EXPECT_TRUE(restored.events.empty());
  EXPECT_EQ(restored.machines[0]->RuntimeData()->TransitionHistory.size(), mainHistory);
  EXPECT_EQ(restored.machines[0]->RuntimeData()->TriggerRandomTransition["TM"], rolls);
  EXPECT_EQ(restored.engine->CurrentStateMachine(), "Krise");
  EXPECT_EQ(restored.Current("Krise"), "A1");
  EXPECT_EQ(restored.Current("Puls"), "P0");
  EXPECT_EQ(restored.engine->SubStateMachines().size(), 1u);
  EXPECT_EQ(restored.engine->ParallelStateMachines().size(), 1u);
  // The main machine still stands while the restored sub machine runs.
  restored.Stay().SetTrigger(std::string("GO"), true);
  restored.engine->Update(51);
  EXPECT_EQ(restored.Current("Main"), "M0");
  restored.Stay().SetTrigger(std::string("ENDE"), true);
  restored.engine->Update(52);
  EXPECT_EQ(restored.Current("Main"), "M1");
}

TEST(StateLogicTest, RestoreWithNoRunningSubMachineLetsTheMainMachineMove) {
  ThreeKinds h;
  h.Build();
  Harness restored;
  restored.data = SavedAndRead(h.data);
  restored.machines = {SavedAndRead(h.machines[0])};
  restored.Build(10, true);
  EXPECT_EQ(restored.engine->CurrentStateMachine(), "Main");
  restored.Stay().SetTrigger(std::string("GO"), true);
  restored.engine->Update(11);
  EXPECT_EQ(restored.Current("Main"), "M1");
}

TEST(StateLogicTest, EventsReachTheCallbacksSetLast) {
  ThreeKinds h;
  h.a1->SetSkinColor(SkinColors::Pale);
  h.Build();
  std::vector<std::string> second;
  h.engine->SetPatientEvent([&](SM_PatientState e) { second.push_back(SM_PatientStateName(e)); });
  h.Set("KRISE");
  h.engine->Update(1);
  EXPECT_EQ(h.events, std::vector<std::string>{"A1<TA"});
  EXPECT_EQ(second, std::vector<std::string>{"SkinColor"});
}

TEST(StateLogicTest, NotifyJoinsTheTextFormsOfItsArguments) {
  Harness h;
  h.machines = {Machine("Haupt", State("M0"), {}, true)};
  h.Build();
  h.interpreter->Run("Notify('Puls ', 120, ' /min', null, true)");
  ASSERT_EQ(h.engine->OpenNotifications()->size(), 1u);
  const auto& note = h.engine->OpenNotifications()->front();
  EXPECT_EQ(note->Text(), "Puls 120 /minTrue");
  EXPECT_EQ(note->Seconds(), 10);
  EXPECT_EQ(note->NotificationSender(), NotificationSender::Patient);
}

TEST(StateLogicTest, InfoListsTheStatesAndEmptiesTheQueue) {
  ThreeKinds h;
  h.Build();
  h.Set("KRISE");
  h.engine->Update(1);
  h.interpreter->Run("Notify('Hallo')");
  const qsl::Value v = h.interpreter->Run("SM_Info()");
  ASSERT_TRUE(v.IsText());
  EXPECT_EQ(v.AsText(),
            "----------------------------------------------------\n"
            "CURRENT STATES: \n"
            "    [Main.Aufnahme]\n"
            " -> [Krise.Krise]\n"
            "  * [Puls.Ruhe]\n"
            "\nNotifications:  - Hallo\n"
            "----------------------------------------------------\n");
  EXPECT_TRUE(h.engine->OpenNotifications()->empty());
}

TEST(StateLogicTest, DebugAndTransitionsFunctions) {
  ThreeKinds h;
  h.Build();
  EXPECT_EQ(h.interpreter->Run("SM_Debug(true)").AsText(), "Debug modus enabled");
  for (const auto& m : h.engine->StateMachines()) EXPECT_TRUE(m->DebugMode());
  h.engine->Update(1);
  const qsl::Value text = h.interpreter->Run("SM_Transitions()");
  ASSERT_TRUE(text.IsText());
  const std::string t(text.AsText());
  EXPECT_EQ(t.rfind("Main [Main State: Aufnahme]: \nTimeStamp: 1\n", 0), 0u) << t;
  EXPECT_NE(t.find("---------------------------------------------------------\nParallel SM[Puls]: \nTimeStamp: 1\n"),
            std::string::npos)
      << t;
  EXPECT_EQ(h.interpreter->Run("SM_Debug(false)").AsText(), "Debug modus disabled");
  EXPECT_THROW(h.interpreter->Run("SM_Debug(1)"), QSLException);
}

TEST(StateLogicTest, HostFunctionsOutlivingTheirEngineFailCleanly) {
  Harness h;
  h.machines = {Machine("Haupt", State("M0"), {}, true)};
  h.Build();
  h.engine.reset();
  try {
    h.interpreter->Run("Notify('weg')");
    FAIL() << "no error";
  } catch (const QSLException& e) {
    EXPECT_NE(e.MessageText().find("The case engine of this interpreter no longer exists"), std::string::npos);
  }
}

TEST(StateLogicTest, ANewEngineOverTheSameInterpreterTakesTheFunctionsOver) {
  Harness h;
  h.machines = {Machine("Haupt", State("M0"), {}, true)};
  h.Build();
  Harness again;
  again.interpreter = h.interpreter;
  again.machines = {Machine("Haupt", State("N0"), {}, true)};
  again.Build();
  h.engine.reset();
  h.interpreter->Run("Notify('neu')");
  ASSERT_EQ(again.engine->OpenNotifications()->size(), 1u);
  EXPECT_EQ(again.engine->OpenNotifications()->front()->Text(), "neu");
}

TEST(StateLogicTest, EnginesOnTwoInterpretersShareTheFunctionsAndEachReachesItsOwn) {
  Harness a;
  a.machines = {Machine("Haupt", State("A0"), {}, true)};
  a.Build();
  Harness b;
  b.machines = {Machine("Haupt", State("B0"), {}, true)};
  b.Build();
  EXPECT_TRUE(a.interpreter->SharesFunctionsWith(*b.interpreter));
  a.interpreter->Run("Notify('an A')");
  b.interpreter->Run("Notify('an B', 2)");
  ASSERT_EQ(a.engine->OpenNotifications()->size(), 1u);
  ASSERT_EQ(b.engine->OpenNotifications()->size(), 1u);
  EXPECT_EQ(a.engine->OpenNotifications()->front()->Text(), "an A");
  EXPECT_EQ(b.engine->OpenNotifications()->front()->Text(), "an B2");
  // One engine gone leaves the other's functions working.
  a.engine.reset();
  EXPECT_THROW(a.interpreter->Run("Notify('weg')"), QSLException);
  b.interpreter->Run("Notify('noch da')");
  EXPECT_EQ(b.engine->OpenNotifications()->size(), 2u);
}

TEST(StateLogicTest, StateScriptsLogThroughTheirMachine) {
  Harness h;
  auto m0 = State("M0");
  m0->SetQSLCode(std::string("Print('hier')"));
  h.machines = {Machine("Haupt", m0, {}, true)};
  h.Build();
  EXPECT_TRUE(h.Logged("[Main]: hier"));
}

}  // namespace
