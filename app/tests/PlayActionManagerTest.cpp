// The headless programs' action manager: an order is performed and filed
// finished at once, with its result, its points once per catalogue id for
// the player's doctor, its costs once per run-time action, its drug doses,
// the patient's event-log records and the state events on the bus.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/play/PlayActionManager.h"
#include "app/play/PlayContent.h"
#include "app/play/PlayDoctor.h"
#include "app/play/PlayScene.h"
#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "care/BudgetManager.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/ScoreManager.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "hospital/PatientRuntimeData.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Signals.h"
#include "scripting/qsl/Interpreter.h"

namespace {

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

using Change = std::tuple<std::string, std::int32_t, std::int32_t>;

// The shipped content and hospital with the player's doctor, the score
// ledger and the scene's budget; patients of the shipped case, their case
// engines running.
class PlayActionManagerTest : public ::testing::Test {
protected:
  // The steps build on one another: the content is booted before it is read, and the scene has its
  // player and is running before the budget is taken. The two listeners come last, so m_changes
  // and m_ledger start without anything the start-up may have announced.
  void SetUp() override {
    const std::string folder = platform::Paths::ContentFolder();
    ASSERT_TRUE(play::BootContent({}));
    m_content = play::LoadedContent();
    m_case = play::LoadCaseSource(folder, "Pneumonie");
    m_scene = play::PlayScene::Build(folder);
    m_doctor = &m_scene->AddPlayer();
    m_scene->StartRunning();
    // The target is relative to the scene's own clock, so the fixture assumes nothing about the
    // time stamp a scene starts with.
    m_scene->RunUntil(m_scene->Clock().TimeStamp() + 2);
    m_budget = m_scene->Budget();
    ASSERT_NE(m_budget, nullptr);
    // Both listeners capture the fixture itself. Their ids are kept because TearDown needs them to
    // take the listeners off again.
    m_budgetListener = platform::engine::Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().AddListener(
        [this](const std::string& reason, std::int32_t amount, std::int32_t now) {
          m_changes.emplace_back(reason, amount, now);
        });
    m_ledgerListener = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().AddListener(
        [this](const ScoreManager::GameScoreData& entry) { m_ledger.push_back(entry); });
  }
  // The signals are reached through the engine, not through the fixture, so the listeners have to
  // go while the vectors they write to still exist. The scene is then destroyed before the engine
  // is reset underneath it.
  void TearDown() override {
    platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>().RemoveListener(m_ledgerListener);
    platform::engine::Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().RemoveListener(m_budgetListener);
    m_scene.reset();
    platform::engine::Engine::Reset();
  }

  // Patients made in one test share m_case and the scene but have their own runtime data and stay.
  // Tests with several rows therefore pass a new id per row.
  PatientController* NewPatient(const std::string& id) {
    PatientController* patient = m_scene->MakePatient(m_case, m_content, id, {});
    patient->StartStateMachine(false);
    return patient;
  }
  static play::PlayActionManager& Manager(PatientController* patient) {
    auto* manager = patient->GetComponent<play::PlayActionManager>();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  // A template, because the catalogue's lists need only have entries that convert to an ActionData
  // pointer. Null entries are skipped and the first match wins. An unknown id fails the test
  // without ending it and gives null.
  template <class List>
  static Ptr<ActionData> Find(const List& list, const std::string& id) {
    for (const auto& entry : list)
      if (entry && entry->ID() == id) return entry;
    ADD_FAILURE() << "the catalogue has no " << id;
    return nullptr;
  }
  const MedicalData& Catalogue() const { return *m_content.Catalogue(); }
  std::string PlayerID() const { return m_doctor->Character()->ID; }
  // Brings the scene's budget to the value (a credit of the difference)
  // and forgets the changes seen so far.
  void SetBudget(std::int32_t value) {
    // The difference may be negative: going from 1000 to 40 is a credit of -960. The credit is a
    // budget change of its own, which is why the list is emptied after it and not before.
    m_budget->IncreaseBudget(value - m_budget->CurrentBudget());
    m_changes.clear();
  }
  // A missing result and a result without points read as 0 too, so a test that must tell these
  // apart checks Result() first.
  static int PointsOf(const Ptr<ActionData>& action) {
    return action->Result() && action->Result()->Points() ? action->Result()->Points()->Points() : 0;
  }

  play::PlayContent m_content;
  Case m_case;
  std::unique_ptr<play::PlayScene> m_scene;
  // This pointer and m_budget point to what the scene handed out and are not to be used once
  // TearDown has reset m_scene.
  play::PlayDoctor* m_doctor = nullptr;
  BudgetManager* m_budget = nullptr;
  // Each entry is the reason, the amount and the budget after the change, in the order the signals
  // came.
  std::vector<Change> m_changes;
  platform::engine::SignalListenerId m_budgetListener = 0;
  std::vector<ScoreManager::GameScoreData> m_ledger;
  platform::engine::SignalListenerId m_ledgerListener = 0;
};

// Who orders, what the budget holds, what the action costs, how often it
// is ordered, and what that scores and pays.
struct OrderCase {
  const char* name;
  // Decides both the name set as the orderer and whether the doctor's character is passed along. A
  // colleague's order is performed with a null character.
  bool byPlayer;
  std::int32_t budget;
  std::int32_t costs;
  int orders;
  // Counts scores, not orders: two orders of the same id by the player give 1 entry here but 2
  // payments.
  std::size_t ledgerEntries;
  std::size_t payments;
  std::int32_t budgetAfter;
};

// Worked through: two player orders at 25 take 1000 to 950 with one score. A colleague's order
// leaves 1000 and no score. Costs of 50 against 40 are not taken, yet the order still scores.
TEST_F(PlayActionManagerTest, TheFirstOrderOfAnIdScoresEveryOrderOfThePlayerIsPaidOthersAreNeither) {
  const OrderCase cases[] = {
      // The second start finds the first one's DE_ActionStarted: 0 points,
      // but a run-time action of its own, so paid again.
      {"the same action twice by the player", true, 1000, 25, 2, 1, 2, 950},
      {"by a colleague doctor", false, 1000, 25, 1, 0, 0, 1000},
      // The action goes ahead unpaid, without a budget signal.
      {"a budget below the costs", true, 40, 50, 1, 1, 0, 40},
  };
  int n = 0;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new patient per row has an empty event log for EX_AUSK. With a shared one, the third row
    // would find the first row's start record and score 0.
    PatientController* patient = NewPatient("Patient_" + std::to_string(++n));
    play::PlayActionManager& manager = Manager(patient);
    const ERHistory& stay = *patient->Patient_Data()->History();
    // The scene's budget and the ledger outlive a row, so both are set back before the orders: the
    // first row leaves 950, and the second begins with a credit of 50.
    SetBudget(c.budget);
    m_ledger.clear();
    std::vector<Ptr<ActionData>> ordered;
    platform::LogCapture log;
    for (int i = 0; i < c.orders; ++i) {
      // Every order makes its own copy of the catalogue entry. The costs and the orderer set below
      // belong to that copy and have to be in place before it is performed.
      Ptr<ActionData> action = manager.CreateAction(Find(Catalogue().Examinations, "EX_AUSK"));
      ASSERT_NE(action, nullptr);
      action->SetCosts(c.costs);
      action->SetOrderedBy(c.byPlayer ? PlayerID() : std::string("Dr. Kollege"));
      manager.PerformActionOnPatient(action, c.byPlayer ? m_doctor->Character() : nullptr);
      ordered.push_back(action);
    }
    EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty());
    // Fatal on a mismatch, because the checks below rest on every order having been filed.
    ASSERT_EQ(stay.FinishedActions.size(), ordered.size()) << "every order runs, paid or not";
    for (const Ptr<ActionData>& action : ordered) {
      EXPECT_EQ(action->State(), ActionStates::Completed);
      // The clock does not move during the loop, so a completed action still carries the present
      // time stamp as its start.
      EXPECT_EQ(action->StartTime(), m_scene->Clock().TimeStamp());
    }
    ASSERT_EQ(m_ledger.size(), c.ledgerEntries);
    if (c.byPlayer) {
      // The ledger's weighted points are written back into the result.
      EXPECT_EQ(m_ledger[0].Text, platform::TextOf(ordered[0]->Name()));
      // Compared with the ledger entry instead of a fixed number, so the check holds whatever the
      // weighting makes of the case's points. The next line rules out that both are merely 0.
      EXPECT_EQ(PointsOf(ordered[0]), m_ledger[0].Points);
      EXPECT_NE(PointsOf(ordered[0]), 0);
      EXPECT_EQ(ordered[0]->DoneBy(), PlayerID());
    } else {
      EXPECT_EQ(PointsOf(ordered[0]), 10) << "the case's result, unweighted and unbooked";
    }
    if (c.orders > 1) {
      EXPECT_NE(ordered[0]->RuntimeID(), ordered[1]->RuntimeID());
      EXPECT_EQ(PointsOf(ordered[1]), 0);
    }
    EXPECT_EQ(m_changes.size(), c.payments);
    // Runs for paid rows alone; in the other rows m_changes is empty and the count above is the
    // whole check.
    for (const Change& change : m_changes) {
      EXPECT_EQ(std::get<0>(change), platform::TextOf(ordered[0]->Name())) << "the action's name is the reason";
      EXPECT_EQ(std::get<1>(change), c.costs);
    }
    EXPECT_EQ(m_budget->CurrentBudget(), c.budgetAfter);
  }
}

// The programs without a scenario (play, boot) keep the scene's budget at
// its start, 0: every paid order is refused its purchase and goes ahead.
TEST_F(PlayActionManagerTest, AtTheScenesStartingBudgetOf0APaidOrderGoesAheadUnpaidAndNothingIsLogged) {
  // States the precondition: SetBudget is not called in this test, so the 0 is the scene's own.
  ASSERT_EQ(m_budget->CurrentBudget(), 0);
  PatientController* patient = NewPatient("Patient_1");
  play::PlayActionManager& manager = Manager(patient);
  Ptr<ActionData> action = manager.CreateAction(Find(Catalogue().Examinations, "EX_AUSK"));
  action->SetCosts(25);
  action->SetOrderedBy(PlayerID());
  platform::LogCapture log;
  manager.PerformActionOnPatient(action, m_doctor->Character());
  EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty());
  EXPECT_EQ(action->State(), ActionStates::Completed);
  // Scoring does not depend on the purchase: the unpaid order still gives its one ledger entry.
  EXPECT_EQ(m_ledger.size(), 1u);
  EXPECT_TRUE(m_changes.empty());
  EXPECT_EQ(m_budget->CurrentBudget(), 0);
}

TEST_F(PlayActionManagerTest, AnActionWithoutAnyResultIsLoggedAndFiledAllTheSame) {
  PatientController* patient = NewPatient("Patient_1");
  play::PlayActionManager& manager = Manager(patient);
  // Built by hand because the catalogue has no such id to copy from. Register gives it the
  // run-time id that CreateAction would otherwise have supplied.
  auto unknown = std::make_shared<ExaminationData>();
  unknown->SetID(std::string("EX_GIBTS_NICHT"));
  manager.Register(unknown);
  unknown->SetOrderedBy(PlayerID());
  platform::LogCapture log;
  manager.PerformActionOnPatient(unknown, m_doctor->Character());
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Unknow action: EX_GIBTS_NICHT"));
  EXPECT_TRUE(log.ContainsPart(platform::LogLevel::Warning, "Action result or the result text is null! "));
  // Needed before the points are read, since PointsOf would also answer 0 for a null result.
  ASSERT_NE(unknown->Result(), nullptr);
  EXPECT_EQ(PointsOf(unknown), 0) << "the result it had";
  // Compares pointers: the very object that was performed is filed, not a copy of it.
  EXPECT_EQ(patient->Patient_Data()->History()->FinishedActions.back(), unknown);
  EXPECT_TRUE(m_ledger.empty());
  // A registered action is not copied again, and registering it again is a
  // logged fault that gives it a new id.
  const Str first = unknown->RuntimeID();
  EXPECT_EQ(manager.CreateAction(unknown), nullptr);
  manager.Register(unknown);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "The action.RuntimeID is not null or empty!"));
  EXPECT_NE(unknown->RuntimeID(), first);
}

TEST_F(PlayActionManagerTest, AMedicinalTreatmentOfThreeDosesAddsThreeDrugsAndRunsTheScriptThrice) {
  PatientController* patient = NewPatient("Patient_1");
  play::PlayActionManager& manager = Manager(patient);
  const Ptr<ActionData> templ = Find(Catalogue().MedicinalTreatments, "MT_CEFTRIAXON");
  Ptr<ActionData> action = manager.CreateAction(templ);
  // CreateAction hands back the base type, while the amount and the drug belong to the treatment.
  auto* treatment = dynamic_cast<MedicinalTreatment*>(action.get());
  ASSERT_NE(treatment, nullptr);
  ASSERT_NE(treatment->Drug, nullptr);
  treatment->SetAmount(3);
  // The script adds 1 per run, so the heart rate counts the runs: from 100, three doses end at
  // 103, while a single run would give 101.
  treatment->Drug->SetQSLCode(std::string("Modify('HeartRate', 1)"));
  Interpreter& in = *patient->Interpreter();
  // Fixes the starting value, so the result does not depend on what the case set before.
  in.Run("Set('HeartRate', 100)");
  const ERHistory& stay = *patient->Patient_Data()->History();
  // Drugs already on the stay are left out of the count; the loop below looks at the added ones
  // alone.
  const std::size_t before = stay.Drugs.size();
  action->SetOrderedBy(PlayerID());
  manager.PerformActionOnPatient(action, m_doctor->Character());
  ASSERT_EQ(stay.Drugs.size(), before + 3);
  for (std::size_t i = before; i < stay.Drugs.size(); ++i) EXPECT_EQ(stay.Drugs[i]->ID(), "D_CEFTRIAXON");
  EXPECT_FLOAT_EQ(in.Run("Get('HeartRate')").AsSingle(), 103.0f);
  EXPECT_EQ(action->ID(), "D_CEFTRIAXON") << "filed under its drug's id";
  EXPECT_EQ(templ->ID(), "MT_CEFTRIAXON") << "the catalogue entry stays as it was";
  // The case does not name the drug in its first state: the catalogue's
  // default result of the treatment answers.
  ASSERT_NE(action->Result(), nullptr);
  EXPECT_EQ(action->Result()->ActionID(), "MT_CEFTRIAXON");
}

TEST_F(PlayActionManagerTest, StartAndFinishWriteTheirRecordsAndRaiseTheStateEventInOrder) {
  PatientController* patient = NewPatient("Patient_1");
  play::PlayActionManager& manager = Manager(patient);
  const ERHistory& stay = *patient->Patient_Data()->History();
  // What each state event saw: the action's state, the newest action
  // record, and whether the action was filed already.
  struct Seen {
    ActionStates state;
    // Stays null when the event comes before any record was written, which would show a wrong
    // order of record and event.
    PatientRuntimeDataEvent::Kind lastRecord;
    bool filed;
    bool forThisPatient;
  };
  std::vector<Seen> seen;
  Ptr<ActionData> action;
  // The state is copied at the moment of the event. Read after the order, the action would show
  // Completed for both events, and the InProgress step could not be seen.
  const BWKDelegate listener([&](BWKEventArgs& e) {
    auto& changed = dynamic_cast<ev::PatientActionStateChanged&>(e);
    PatientRuntimeDataEvent::Kind last = nullptr;
    for (const auto& record : patient->RuntimeData.GetRuntimeEvents()) last = record->RuntimeKind();
    // The emptiness test has to come first, as back() on an empty list is undefined.
    const bool filed = !stay.FinishedActions.empty() && stay.FinishedActions.back() == changed.Action;
    seen.push_back({changed.Action->State(), last, filed, changed.Patient.Get() == patient});
  });
  EventManager::AddListener<ev::PatientActionStateChanged>(listener);
  action = manager.CreateAction(Find(Catalogue().Examinations, "EX_AUSK"));
  action->SetOrderedBy(PlayerID());
  manager.PerformActionOnPatient(action, m_doctor->Character());
  // Filing into the case file raises nothing.
  Ptr<ActionData> filed = manager.CreateAction(Find(Catalogue().Examinations, "EX_KOERPER"));
  manager.AddActionToCaseFile(filed);
  // The listener refers to locals of this test, so it must be off the bus before they go out of
  // scope.
  EventManager::RemoveListener<ev::PatientActionStateChanged>(listener);

  // Both events come from the performed order; a third would mean that filing into the case file
  // raised one.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].state, ActionStates::InProgress);
  EXPECT_EQ(seen[0].lastRecord, PatientRuntimeDataEvent::KindOf<DE_ActionStarted>());
  EXPECT_FALSE(seen[0].filed);
  EXPECT_EQ(seen[1].state, ActionStates::Completed);
  EXPECT_EQ(seen[1].lastRecord, PatientRuntimeDataEvent::KindOf<DE_ActionFinished>());
  EXPECT_TRUE(seen[1].filed);
  EXPECT_TRUE(seen[0].forThisPatient && seen[1].forThisPatient);

  // The records name the catalogue id and the action.
  std::vector<std::tuple<PatientRuntimeDataEvent::Kind, std::string, const ActionData*>> records;
  for (const auto& record : patient->RuntimeData.GetRuntimeEvents()) {
    // The cast gives null for other kinds of record, so whatever else the log holds does not
    // disturb the comparison.
    if (auto* s = dynamic_cast<const DE_ActionStarted*>(record.get()))
      records.emplace_back(record->RuntimeKind(), platform::TextOf(s->ActionID), s->action.get());
    if (auto* f = dynamic_cast<const DE_ActionFinished*>(record.get()))
      records.emplace_back(record->RuntimeKind(), platform::TextOf(f->ActionID), f->action.get());
  }
  using Row = std::tuple<PatientRuntimeDataEvent::Kind, std::string, const ActionData*>;
  // The last row shows the difference between the two ways: an action put straight into the case
  // file gets a finished record but no started one.
  EXPECT_EQ(records, (std::vector<Row>{{PatientRuntimeDataEvent::KindOf<DE_ActionStarted>(), "EX_AUSK", action.get()},
                                       {PatientRuntimeDataEvent::KindOf<DE_ActionFinished>(), "EX_AUSK", action.get()},
                                       {PatientRuntimeDataEvent::KindOf<DE_ActionFinished>(), "EX_KOERPER",
                                        filed.get()}}));
  EXPECT_EQ(filed->State(), ActionStates::Completed);
  EXPECT_TRUE(stay.OngoingActions.empty());
  EXPECT_TRUE(stay.OutstandingActions.empty());
}

TEST_F(PlayActionManagerTest, AnAbortedRunningActionIsFiledAQueuedOneIsDropped) {
  const struct {
    const char* name;
    bool running;
  } cases[] = {{"running at half time", true}, {"queued", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatientController* patient = NewPatient("Patient_" + std::to_string(++n));
    play::PlayActionManager& manager = Manager(patient);
    ERHistory& stay = *patient->Patient_Data()->History();
    Ptr<ActionData> action = manager.CreateAction(Find(Catalogue().Examinations, "EX_AUSK"));
    // The action is put into the stay's list by hand, because performing it would finish it at
    // once and leave nothing to abort. Half of its 60 is used up, so that a reset of the time left
    // can be seen.
    action->SetDuration(60);
    action->SetTimeLeft(30);
    (c.running ? stay.OngoingActions : stay.OutstandingActions).push_back(action);
    int events = 0;
    // Registered anew in each round and removed before the round ends, since it counts into that
    // round's local variable.
    const BWKDelegate listener([&](BWKEventArgs&) { ++events; });
    EventManager::AddListener<ev::PatientActionStateChanged>(listener);
    manager.AbortAction(action);
    EventManager::RemoveListener<ev::PatientActionStateChanged>(listener);
    EXPECT_EQ(action->State(), ActionStates::Aborted);
    // Aborting puts the time left back from 30 to the full duration, for the queued action as
    // well.
    EXPECT_EQ(action->TimeLeft(), 60);
    EXPECT_TRUE(stay.OngoingActions.empty());
    EXPECT_TRUE(stay.OutstandingActions.empty());
    // The queued action ends in none of the three lists, although its state is Aborted and its
    // event was raised like the running one's.
    EXPECT_EQ(stay.AbortedActions.size(), c.running ? 1u : 0u);
    EXPECT_EQ(events, 1);
  }
}

}  // namespace
