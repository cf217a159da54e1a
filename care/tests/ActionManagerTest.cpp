// The action manager's ids, permission, queue, start, points and payment,
// abort, lookup and filing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "platform/core/Log.h"

using amtest::Order;
using platform::LogCapture;
using platform::LogLevel;

namespace {

namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

// Drives one ActionManager through creating, queueing, starting, aborting, filing and looking up
// actions, and compares what each step leaves behind. A test normally takes a template from Order,
// has CreateAction register a copy of it, and hands that copy to the manager. The results are then
// read from the patient's stay record, the patient's runtime log, the recording staff pools, the
// ledger and the budget. Messages and bus events are collected by the fixture's listeners, so a
// test clears those lists just before the step it checks. No game seconds pass here, so a started
// action stays InProgress until the test itself aborts or files it.
class ActionManagerTest : public amtest::ActionManagerFixture {
protected:
  // The base set-up has to run first, because the patient is made in the world it prepares. The
  // listeners are added after the patient has started, so nothing raised during that start reaches
  // the lists.
  void SetUp() override {
    ActionManagerFixture::SetUp();
    patient = StartedPatient(&state);
    manager = ManagerOf(patient);
    amtest::Listen<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>(
        [this](Brindlewood::KOVANT::Events::MenuEvents::ShowMessage& e) { messages.push_back(e.Data); });
    // Queueing and state changes write into the same list, so one comparison also checks their
    // order. Queueing the action with run-time id 0 gives "queued 0".
    amtest::Listen<ev::ActionQueued>([this](ev::ActionQueued& e) {
      events.push_back("queued " + e.Action->RuntimeID().value_or(""));
    });
    // The line holds the state's number and then the run-time id: "state 2 0" means action 0 went
    // InProgress, "state 4 0" that it was aborted.
    amtest::Listen<ev::PatientActionStateChanged>([this](ev::PatientActionStateChanged& e) {
      events.push_back(std::string("state ") + std::to_string(static_cast<int>(e.Action->State())) + " " +
                       e.Action->RuntimeID().value_or(""));
    });
  }

  // A registered copy of the catalogue action.
  Ptr<ActionData> Create(const Ptr<ActionData>& order) { return manager->CreateAction(order); }
  int Budget() const { return budget->CurrentBudget(); }

  PatientController* patient = nullptr;
  // The case state of the patient made last. Results added to it are what the manager finds for an
  // action; a test that starts another patient with &state must add its results again.
  Ptr<StateData> state;
  ActionManager* manager = nullptr;
  std::vector<std::shared_ptr<MessageData>> messages;
  // Bus events in the order they were raised, as short text lines.
  std::vector<std::string> events;
};

// The counter belongs to the manager and moves on with every registration, also a repeated one.
// Two copies take 0 and 1, registering the first again gives it 2 and leaves IDCounter at 3, and
// the copy made from it takes 3.
TEST_F(ActionManagerTest, RunTimeIdsCountFromZeroAndAnIdAlreadySetIsReplacedWithAnError) {
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Patient(), patient);
  const Ptr<ActionData> order = Order("EX_EKG", Practitioners::Doctor);
  LogCapture log;
  const Ptr<ActionData> first = Create(order);
  const Ptr<ActionData> second = Create(order);
  EXPECT_EQ(first->RuntimeID(), Str("0"));
  EXPECT_EQ(second->RuntimeID(), Str("1"));
  EXPECT_FALSE(order->RuntimeID().has_value()) << "the template is never changed";
  EXPECT_NE(first, order);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Action Registered: RuntimeID [0] ID [EX_EKG] Name []"));
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "RuntimeID"));

  // The action already carries "0". Register reports that but goes on, so the old id is lost and a
  // lookup by "0" would no longer find this action.
  manager->Register(first);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The action.RuntimeID is not null or empty!"));
  EXPECT_EQ(first->RuntimeID(), Str("2"));
  EXPECT_EQ(manager->IDCounter, 3);
  // A registered template is copied (with the error) and the copy gets a new id.
  log.Clear();
  const Ptr<ActionData> copy = Create(first);
  // The copy inherits the id "2" from its template, so the same message comes twice. The log was
  // cleared before, otherwise the line from the direct Register call above would count as a third.
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>(2, "The action.RuntimeID is not null or empty!")))
      << "CreateAction reports the template, Register the copy";
  EXPECT_EQ(copy->RuntimeID(), Str("3"));
  EXPECT_EQ(first->RuntimeID(), Str("2"));
}

// Edge case: a doctor action ordered twice by the player scores once and
// is paid twice.
TEST_F(ActionManagerTest, ADoctorActionOrderedTwiceByThePlayerScoresOnceAndIsPaidTwice) {
  // The catalogue id decides whether points were already given, not the run-time id: both copies
  // are EX_EKG. Payment has no such check, so the budget falls by 2 * 30 to 940 while the score
  // stays at 20.
  state->Examinations().Add(amtest::Result("EX_EKG", "Sinusrhythmus", 20));
  const Ptr<ActionData> order = Order("EX_EKG", Practitioners::Doctor, 5, 30);
  const Ptr<ActionData> first = Create(order);
  const Ptr<ActionData> second = Create(order);
  for (const auto& a : {first, second}) {
    // These actions skip QueueAction, which would have written the orderer, so the test sets it by
    // hand. Without the player's id there they would be neither scored nor paid.
    a->SetOrderedBy(player->ID);
    manager->PerformActionOnPatient(a, player);
  }
  EXPECT_EQ(Points(first), 20);
  // The repeated order has its own result's points set to 0, so adding up the points of the
  // actions still gives the ledger's 20.
  EXPECT_EQ(Points(second), 0);
  EXPECT_EQ(ledger->CurrentScore(), 20);
  EXPECT_EQ(Budget(), 1000 - 60);
  EXPECT_EQ(amtest::Ids(Stay(patient).OngoingActions), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(first->DoneBy(), Str(player->ID));
  EXPECT_EQ(first->State(), ActionStates::InProgress);
  EXPECT_EQ(patient->RuntimeData.Where<DE_ActionStarted>(nullptr, true).size(), 2u);
}

// Edge case: a staff action of the player scores and is paid when queued,
// not again when the nurse starts it.
TEST_F(ActionManagerTest, AStaffActionScoresAndIsPaidWhenQueuedAndNotAgainAtItsStart) {
  // With debug off, a nurse action is refused while the patient has no current room. Putting the
  // patient into a bed of the ward supplies that room.
  Ward ward = MakeWard("Behandlung 1", {"Bett A"});
  patient->SetBed(ward.beds[0]);
  state->Treatments().Add(amtest::Result("TR_INFUSION", "Infusion läuft", 15));
  const Ptr<ActionData> action = Create(Order("TR_INFUSION", Practitioners::Nurse, 5, 25));
  events.clear();
  ASSERT_TRUE(manager->QueueAction(action, player));
  EXPECT_EQ(action->OrderedBy(), Str(player->ID));
  EXPECT_EQ(action->State(), ActionStates::Pending);
  EXPECT_EQ(amtest::Ids(Stay(patient).OutstandingActions), (std::vector<std::string>{"0"}));
  EXPECT_EQ(wardPool->added, (std::vector<std::string>{"0"}));
  // The action is Pending by now, yet the only event is ActionQueued. A listener that follows
  // PatientActionStateChanged alone does not hear of queued actions.
  EXPECT_EQ(events, (std::vector<std::string>{"queued 0"})) << "queueing raises no state change";
  EXPECT_EQ(patient->RuntimeData.Where<DE_ActionQueued>(nullptr, true).size(), 1u);
  EXPECT_EQ(ledger->CurrentScore(), 15);
  EXPECT_EQ(Budget(), 975);

  // The nurse performs the action, but the orderer stays the player. The start moves it from
  // OutstandingActions to OngoingActions and leaves the score at 15 and the budget at 1000 - 25 =
  // 975.
  manager->PerformActionOnPatient(action, colleague);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_EQ(amtest::Ids(Stay(patient).OngoingActions), (std::vector<std::string>{"0"}));
  EXPECT_EQ(ledger->CurrentScore(), 15);
  EXPECT_EQ(Budget(), 975);
  // The start must not treat this as a repeated order: the points stay 15 and are not set to 0 as
  // for a second copy of the same id.
  EXPECT_EQ(Points(action), 15);
}

// Edge cases: a non-player order scores nothing and is not paid; a budget
// too small lets the action run unpaid and silent; a player's action
// without result anywhere is paid with 0 points.
TEST_F(ActionManagerTest, WhoOrderedAndTheBudgetDecidePointsAndPayment) {
  state->Examinations().Add(amtest::Result("EX_ROE", "Befund", 10));
  const struct {
    const char* name;
    const char* id;
    bool byPlayer;
    int budgetBefore;
    int costs;
    // The points the action's result is expected to carry; -1 marks the row in which no result
    // exists, which then reads as 0.
    int points;
    int budgetAfter;
    // How many payment signals the start must raise. An order the budget cannot cover raises none.
    std::size_t signals;
    bool unknown;
  } rows[] = {
      {"colleague", "EX_ROE", false, 1000, 50, 10, 1000, 0, false},
      {"budget 40, costs 50", "EX_ROE", true, 40, 50, 10, 40, 0, false},
      {"no result anywhere", "EX_NONE", true, 1000, 50, -1, 950, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new patient for each row, so EX_ROE scored in one row cannot count as a repeat in the
    // next. The call also points state at the new patient's data, which is why the result is added
    // again below.
    PatientController* p = StartedPatient(&state, std::string("P-") + row.name);
    state->Examinations().Add(amtest::Result("EX_ROE", "Befund", 10));
    ActionManager* m = ManagerOf(p);
    // Moves the shared budget to the row's starting value by adding the difference, which may be
    // negative: from 1000 to 40 it adds -960. The signal list is cleared after this, so it holds
    // only what the action itself causes.
    budget->IncreaseBudget(row.budgetBefore - budget->CurrentBudget());
    paid.clear();
    const int scoreBefore = ledger->CurrentScore();
    const Ptr<ActionData> a = m->CreateAction(Order(row.id, Practitioners::Doctor, 5, row.costs));
    a->SetOrderedBy(row.byPlayer ? player->ID : colleague->ID);
    LogCapture log;
    // The performer is none on purpose: points and payment must follow OrderedBy, not whoever
    // carries the action out.
    m->PerformActionOnPatient(a, nullptr);
    EXPECT_EQ(a->State(), ActionStates::InProgress);
    EXPECT_EQ(Points(a), row.points == -1 ? 0 : row.points) << "the result stays as it was";
    // Scoring does not depend on payment. In the row with budget 40 and costs 50 the score still
    // rises by 10 while the budget stays at 40; the colleague's order keeps its 10 points in the
    // result but adds nothing to the ledger.
    EXPECT_EQ(ledger->CurrentScore(), scoreBefore + (row.byPlayer && !row.unknown ? row.points : 0));
    EXPECT_EQ(budget->CurrentBudget(), row.budgetAfter);
    EXPECT_EQ(paid.size(), row.signals);
    EXPECT_EQ(log.Contains(LogLevel::Error, std::string("Unknow action: ") + row.id), row.unknown);
  }
}

// Edge case: a blocked id and an external action under BlockExternalActions
// show their message and are neither queued nor started.
TEST_F(ActionManagerTest, BlockedActionsShowTheirMessageAndAreNeitherQueuedNorStarted) {
  // Debug switches the room check off. The patient has no bed here, so a refusal can then come
  // only from the blocking rules.
  manager->debug = true;
  manager->BlockedActions.Add("TR_BLOCK", "Key_Blocked");
  const struct {
    const char* name;
    Ptr<ActionData> order;
    bool blockExtern;
    // The expected message text; nullptr leaves the text uncompared for that row.
    const char* text;
  } rows[] = {
      {"blocked id", Order("TR_BLOCK", Practitioners::Nurse), false, nullptr},
      {"extern blocked", Order("EX_CT", Practitioners::Extern), true,
       "Das halte ich zum jetzigen Zeitpunkt nicht für angebracht"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    manager->BlockExternalActions = row.blockExtern;
    // Both ways into the manager have to apply the block, since a doctor's action can be started
    // without being queued. Each pass takes a fresh copy, so the state None at the end belongs to
    // an action that was handed over just once.
    for (bool queue : {true, false}) {
      messages.clear();
      const Ptr<ActionData> a = Create(row.order);
      if (queue) {
        EXPECT_FALSE(manager->QueueAction(a, player));
      } else {
        manager->PerformActionOnPatient(a, player);
      }
      ASSERT_EQ(messages.size(), 1u);
      if (row.text != nullptr) {
        EXPECT_EQ(messages[0]->Text, Str(row.text));
      }
      EXPECT_EQ(messages[0]->Priority, MessagePriority::High);
      EXPECT_EQ(messages[0]->MessageType, MessageTypes::Message);
      EXPECT_EQ(messages[0]->HelpButtonText, Str(""));
      EXPECT_EQ(a->State(), ActionStates::None);
    }
  }
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  EXPECT_TRUE(wardPool->added.empty());
  // BlockExternalActions is still true from the last row. The same id EX_CT is allowed for a
  // doctor, so the practitioner decides here and not the catalogue id.
  EXPECT_TRUE(manager->ActionAllowed(Create(Order("EX_CT", Practitioners::Doctor))));
}

// Edge case (mended): a staff action that no staff can carry out is
// refused before it is scored, paid or listed.
TEST_F(ActionManagerTest, AStaffActionWithoutRoomOrPoolIsRefusedBeforeAnythingHappens) {
  // Every check below looks for a trace a half-done order would leave: a list entry, an event, a
  // log record, 15 points or 40 less in the budget. The manager must find out whether staff can
  // take the action before it writes any of them.
  state->Treatments().Add(amtest::Result("TR_X", "gut", 15));
  const struct {
    const char* name;
    Practitioners practitioner;
    bool noPool;
    bool noSpecialists;
    const char* error;
  } rows[] = {
      {"nurse without room", Practitioners::Nurse, false, false,
       "Patient.CurrentRoom is null (Patient: Erika Muster Kette Skipping action [Name TR_X] for safety reasons"},
      {"extern without room", Practitioners::Extern, false, false, "Patient.CurrentRoom is null (Patient: "},
      {"no specialists' pool", Practitioners::Specialist, false, true, "No [SpecialistManager] is registered: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Takes the specialists' pool away for the rest of the test, so this row has to stay the last
    // one.
    if (row.noSpecialists) SpecialistJobs::Reset();
    events.clear();
    const Ptr<ActionData> a = Create(Order("TR_X", row.practitioner, 5, 40));
    LogCapture log;
    EXPECT_FALSE(manager->QueueAction(a, player));
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.error));
    EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->State(), ActionStates::None);
    // Even the orderer is not written on a refused action, so the same action can be handed over
    // again later as if untouched.
    EXPECT_FALSE(a->OrderedBy().has_value());
    EXPECT_TRUE(patient->RuntimeData.Where<DE_ActionQueued>(nullptr, true).empty());
    EXPECT_EQ(ledger->CurrentScore(), 0);
    EXPECT_EQ(Budget(), 1000);
    EXPECT_TRUE(wardPool->added.empty());
    EXPECT_TRUE(specialists.added.empty());
  }
  // Without a ward pool, with debug set (no room check).
  manager->debug = true;
  // The ward pool is reached through the NurseManager component, so clearing its reference is
  // enough to leave the ward without a pool. Debug is needed with it, or the missing room would
  // refuse the action first.
  pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = nullptr;
  const Ptr<ActionData> a = Create(Order("TR_X", Practitioners::Nurse, 5, 40));
  LogCapture log;
  EXPECT_FALSE(manager->QueueAction(a, player));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nursemanager is null. Skipping action [Name TR_X] for safety reasons"));
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_EQ(Budget(), 1000);
}

// External actions go to the ward pool like nurse actions, and specialists have their own. Doctor,
// Lab and None reach neither pool but are still listed as outstanding. The expected run-time ids
// follow the order of the rows, so a new row must go at the end or the ids shift.
TEST_F(ActionManagerTest, QueueingHandsEachPractitionerToItsPoolAndRefusesAnUnregisteredAction) {
  manager->debug = true;
  const struct {
    Practitioners practitioner;
    std::vector<std::string> ward;
    std::vector<std::string> special;
  } rows[] = {
      {Practitioners::Nurse, {"0"}, {}},     {Practitioners::Extern, {"1"}, {}},
      {Practitioners::Specialist, {}, {"2"}}, {Practitioners::Doctor, {}, {}},
      {Practitioners::Lab, {}, {}},           {Practitioners::None, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.practitioner));
    wardPool->added.clear();
    specialists.added.clear();
    EXPECT_TRUE(manager->QueueAction(Create(Order("A", row.practitioner)), colleague));
    EXPECT_EQ(wardPool->added, row.ward);
    EXPECT_EQ(specialists.added, row.special);
  }
  EXPECT_EQ(Stay(patient).OutstandingActions.size(), 6u);
  LogCapture log;
  // The template itself is handed over, without CreateAction, so it has no run-time id. Lists and
  // pools match actions by that id, and the number of outstanding actions stays at 6.
  EXPECT_FALSE(manager->QueueAction(Order("EX_RAW", Practitioners::Nurse), player));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Action RuntimeID is empty: EX_RAW"));
  EXPECT_EQ(Stay(patient).OutstandingActions.size(), 6u);
}

TEST_F(ActionManagerTest, AResuscitationElsewhereMakesThePatientsNurseSaySoAndTheActionIsQueued) {
  manager->debug = true;
  PatientController* other = StartedPatient(nullptr, "P2");
  // The emergency belongs to the second patient, while the actions below are ordered for the first
  // one.
  other->Patient_Data()->SetNeedsResuscitation(true);
  // Without a nurse in the pool: an error, and the action is queued.
  {
    // The capture lives only in this block, so the error about the missing nurse is kept apart
    // from the second order.
    LogCapture log;
    EXPECT_TRUE(manager->QueueAction(Create(Order("TR_A", Practitioners::Nurse)), player));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not find a nurse for the info message"));
    EXPECT_TRUE(messages.empty());
  }
  // The first nurse of the pool is the sender.
  auto* sister = MakeComponent<amtest::StandingNurse>("Schwester Anna");
  Frames(1);
  wardPool->nurses = {sister};
  EXPECT_TRUE(manager->QueueAction(Create(Order("TR_B", Practitioners::Nurse)), player));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->SenderUniqueID, Str(sister->ID));
  EXPECT_EQ(messages[0]->Priority, MessagePriority::High);
  EXPECT_EQ(platform::TextOf(messages[0]->Text).back(), '.');
  // TR_A and TR_B both reached the pool: the message tells the player about the delay but does not
  // hold the order back, with or without a nurse to send it.
  EXPECT_EQ(wardPool->added.size(), 2u);
}

// Mended: only a registered action that is not running or done can start.
TEST_F(ActionManagerTest, PerformActionOnPatientRefusesAnUnregisteredRunningOrDoneAction) {
  const struct {
    const char* name;
    bool registered;
    ActionStates state;
    const char* error;
  } rows[] = {
      {"no run-time id", false, ActionStates::None, "Action RuntimeID is empty: EX_A"},
      {"in progress", true, ActionStates::InProgress, "whith an invalid state: InProgress"},
      {"completed", true, ActionStates::Completed, "whith an invalid state: Completed"},
      {"aborted", true, ActionStates::Aborted, "whith an invalid state: Aborted"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ptr<ActionData> a = row.registered ? Create(Order("EX_A", Practitioners::Doctor)) : Order("EX_A", Practitioners::Doctor);
    a->SetState(row.state);
    // A start sets the countdown to the action's duration, so the 3 is a marker: if it is still
    // there, the refused call has not touched the action.
    a->SetTimeLeft(3);
    events.clear();
    LogCapture log;
    manager->PerformActionOnPatient(a, player);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, row.error));
    EXPECT_EQ(a->State(), row.state);
    EXPECT_EQ(a->TimeLeft(), 3);
    EXPECT_TRUE(Stay(patient).OngoingActions.empty());
    EXPECT_TRUE(events.empty());
  }
  // A queued (Pending) action starts.
  const Ptr<ActionData> queued = Create(Order("EX_A", Practitioners::Doctor));
  // The state is set by hand and the action is in no list. Pending alone is enough to let it
  // start; being in OutstandingActions is not required.
  queued->SetState(ActionStates::Pending);
  manager->PerformActionOnPatient(queued, player);
  EXPECT_EQ(queued->State(), ActionStates::InProgress);
}

TEST_F(ActionManagerTest, StartingWritesItsRecordThenRaisesBothStateEventsAndRunsTheStartScript) {
  // A listener of the older event kind. It writes into the fixture's list, so its line and the bus
  // line can be compared in order; arguments of another type would show up as "old ?".
  struct Listener : IKovantEventListener {
    std::vector<std::string>* log;
    EventReturn Raise(OldKovantEventArgs& e) override {
      auto* args = dynamic_cast<ActionManager::EEArgs_ActionStateChanged*>(&e);
      log->push_back("old " + (args != nullptr && args->Action ? args->Action->RuntimeID().value_or("") : "?"));
      return EventReturn::ContinueListening;
    }
    Ptr<XmlData> Save() override { return nullptr; }
    void Load(const Ptr<XmlData>&) override {}
  };
  auto listener = std::make_shared<Listener>();
  listener->log = &events;
  manager->ActionStateChanged->Add(listener);
  const Ptr<ActionData> a = Create(Order("EX_A", Practitioners::Doctor, 4));
  a->SetQSL_Start(amtest::Script("Modify('HeartRate', 1)"));
  events.clear();
  manager->PerformActionOnPatient(a, player);
  // The older event comes before the bus event, and both are raised with the action already
  // InProgress, which is the 2.
  EXPECT_EQ(events, (std::vector<std::string>{"old 0", "state 2 0"}));
  // The start script ran once, taking the heart rate from 80 to 81.
  EXPECT_EQ(HeartRate(patient), 81.0);
  EXPECT_EQ(a->TimeLeft(), 4);
  EXPECT_EQ(a->StartTime(), clock->TimeStamp());
}

// Mended: a failing start script is logged and the action starts all the
// same.
TEST_F(ActionManagerTest, AFailingStartScriptIsLoggedAndTheActionStillStarts) {
  const Ptr<ActionData> a = Create(Order("EX_A", Practitioners::Doctor));
  a->SetQSL_Start(amtest::Script("NoSuchFunction()"));
  LogCapture log;
  manager->PerformActionOnPatient(a, player);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "ActionManager-> action.QSL_Start QSL error: "));
  // The script's failure does not undo the start: the action is listed as ongoing and its start
  // record is written once.
  EXPECT_EQ(amtest::Ids(Stay(patient).OngoingActions), (std::vector<std::string>{"0"}));
  EXPECT_EQ(patient->RuntimeData.Where<DE_ActionStarted>(nullptr, true).size(), 1u);
}

// Edge case: aborted at half time the countdown starts over and the action
// is filed as aborted; an aborted queued action is in no list. The staff
// jobs are withdrawn (mended: an indefinite queued one too).
TEST_F(ActionManagerTest, AbortResetsTheCountdownFilesARunningActionDropsAQueuedOneAndWithdrawsTheJob) {
  manager->debug = true;
  int aborted = 0;
  manager->OnActionAborted.Add([&](ActionManager* sender, ActionManager::ActionEventArgs& e) {
    EXPECT_EQ(sender, manager);
    // The state is set before the handlers run, so a handler can rely on seeing Aborted.
    EXPECT_EQ(e.Action->State(), ActionStates::Aborted);
    ++aborted;
  });
  const struct {
    const char* name;
    Practitioners practitioner;
    bool indefinite;
    bool start;
    // What the abort must leave behind. Only an action that had started is filed under
    // AbortedActions. The next two flags tell which pool must be asked to drop its job; a running
    // indefinite action and a doctor's action have none to withdraw.
    bool filed;
    bool jobRemoved;
    bool specialistRemoved;
  } rows[] = {
      {"running nurse action", Practitioners::Nurse, false, true, true, true, false},
      {"queued nurse action", Practitioners::Nurse, false, false, false, true, false},
      {"queued indefinite infusion", Practitioners::Nurse, true, false, false, true, false},
      {"running indefinite infusion", Practitioners::Nurse, true, true, true, false, false},
      {"queued specialist action", Practitioners::Specialist, false, false, false, false, true},
      {"running doctor action", Practitioners::Doctor, false, true, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    wardPool->removed.clear();
    specialists.removed.clear();
    // Emptied for each row, so the size checked below is 1 or 0 for this row's action alone.
    Stay(patient).AbortedActions.clear();
    const Ptr<ActionData> a = Create(Order("A", row.practitioner, 10));
    a->SetRunsIndefinitely(row.indefinite);
    if (row.practitioner != Practitioners::Doctor) {
      ASSERT_TRUE(manager->QueueAction(a, player));
    }
    if (row.start) {
      manager->PerformActionOnPatient(a, colleague);
      // Half of the duration of 10 has gone. Finding 10 again after the abort shows that the
      // countdown was reset and not merely stopped.
      a->SetTimeLeft(5);
    }
    events.clear();
    const int before = aborted;
    manager->AbortAction(a);
    EXPECT_EQ(a->State(), ActionStates::Aborted);
    EXPECT_EQ(a->TimeLeft(), 10);
    EXPECT_TRUE(Stay(patient).OngoingActions.empty());
    EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
    EXPECT_EQ(Stay(patient).AbortedActions.size(), row.filed ? 1u : 0u);
    EXPECT_EQ(wardPool->removed.size(), row.jobRemoved ? 1u : 0u);
    EXPECT_EQ(specialists.removed.size(), row.specialistRemoved ? 1u : 0u);
    EXPECT_EQ(aborted, before + 1);
    // Exactly one state change per abort, for queued and running actions alike; the first row
    // gives "state 4 0".
    EXPECT_EQ(events, (std::vector<std::string>{"state 4 " + a->RuntimeID().value_or("")}));
  }
}

// Mended: an action in neither list is not aborted (it would be filed twice).
TEST_F(ActionManagerTest, AbortingAFinishedOrUnlistedActionLogsAnErrorAndChangesNothing) {
  const Ptr<ActionData> finished = Create(Order("EX_A", Practitioners::Doctor));
  // Files the action directly, without starting it. It is Completed before the abort while the
  // loose one is still None, and both states must survive.
  manager->AddActionToCaseFile(finished);
  const Ptr<ActionData> loose = Create(Order("EX_B", Practitioners::Doctor));
  for (const auto& a : {finished, loose}) {
    const ActionStates before = a->State();
    events.clear();
    LogCapture log;
    manager->AbortAction(a);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "it is neither in the OngoingActions nor in the OutstandingActions"));
    EXPECT_EQ(a->State(), before);
    EXPECT_TRUE(events.empty());
  }
  EXPECT_TRUE(Stay(patient).AbortedActions.empty());
  EXPECT_EQ(amtest::Ids(Stay(patient).FinishedActions), (std::vector<std::string>{"0"}));
}

// Mended: filing takes the action out of both lists first.
TEST_F(ActionManagerTest, AddActionToCaseFileTakesTheActionOutOfBothListsAndRaisesNoEvent) {
  manager->debug = true;
  int finishedHandlers = 0;
  // This handler has to stay silent. Filing only moves the action, sets its state and writes the
  // record; OnActionFinished and the state events belong to the countdown that ends an action, so
  // a direct caller cannot count on them.
  manager->OnActionFinished.Add([&](ActionManager*, ActionManager::ActionEventArgs&) { ++finishedHandlers; });
  const Ptr<ActionData> queued = Create(Order("TR_A", Practitioners::Nurse));
  ASSERT_TRUE(manager->QueueAction(queued, player));
  const Ptr<ActionData> running = Create(Order("EX_B", Practitioners::Doctor));
  manager->PerformActionOnPatient(running, player);
  events.clear();
  manager->AddActionToCaseFile(queued);
  manager->AddActionToCaseFile(running);
  EXPECT_TRUE(Stay(patient).OutstandingActions.empty());
  EXPECT_TRUE(Stay(patient).OngoingActions.empty());
  // The list keeps the order of filing. The queued action is filed as Completed although it never
  // ran.
  EXPECT_EQ(amtest::Ids(Stay(patient).FinishedActions), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(queued->State(), ActionStates::Completed);
  EXPECT_EQ(patient->RuntimeData.Where<DE_ActionFinished>(nullptr, true).size(), 2u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(finishedHandlers, 0);
}

// Edge case: an unknown id with the flag off answers none without a line.
TEST_F(ActionManagerTest, GetActionByRuntimeIDSearchesTheListsInOrderThenKnownActions) {
  manager->debug = true;
  const Ptr<ActionData> queued = Create(Order("TR_A", Practitioners::Nurse));
  manager->QueueAction(queued, player);
  const Ptr<ActionData> known = Create(Order("EX_K", Practitioners::Doctor));
  manager->KnownActions.push_back(known);
  // A copy with the same run-time id in the finished list loses against
  // the queued one.
  auto twin = Order("TR_A", Practitioners::Nurse);
  // The id is written by hand instead of through Register, which would have handed out a new one
  // and left no duplicate to search for.
  twin->SetRuntimeID(std::string("0"));
  Stay(patient).FinishedActions.push_back(twin);
  EXPECT_EQ(manager->GetActionByRuntimeID("0", true), queued);
  // KnownActions is looked at last, so "1" is found there only because none of the patient's lists
  // holds it.
  EXPECT_EQ(manager->GetActionByRuntimeID("1", true), known);
  {
    LogCapture log;
    EXPECT_EQ(manager->GetActionByRuntimeID("7", false), nullptr);
    EXPECT_TRUE(log.Entries().empty());
  }
  LogCapture log;
  EXPECT_EQ(manager->GetActionByRuntimeID("7", true), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknown RuntimeID 7"));
}

// Read through none: a manager without patient refuses with an error.
TEST(ActionManagerWithoutPatient, EveryOperationIsRefusedWithAnError) {
  // This test has no fixture, so it resets the engine and registers the care types itself, and
  // resets again at the end so the lonely manager does not stay behind for later tests.
  platform::engine::Engine::Reset();
  RegisterCareTypes();
  auto* manager = platform::engine::GameObject::Create("Lonely")->AddComponent<ActionManager>();
  // Creating needs no patient: the copy is registered by the manager's own counter. Only the
  // operations that touch a stay record are refused.
  const Ptr<ActionData> a = manager->CreateAction(Order("EX_A", Practitioners::Nurse));
  ASSERT_NE(a, nullptr);
  LogCapture log;
  EXPECT_FALSE(manager->QueueAction(a, nullptr));
  manager->PerformActionOnPatient(a, nullptr);
  manager->AbortAction(a);
  manager->AddActionToCaseFile(a);
  // One error for each of the four calls, and none of them changes the action's state.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 4u);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no patient: QueueAction of [EX_A] is skipped"));
  EXPECT_EQ(a->State(), ActionStates::None);
  // Without a patient the tick answers CONTINUE and not QUIT, so the timer goes on and can still
  // serve a patient set later.
  EXPECT_EQ(manager->Tick(0), TimeManager::CONTINUE);
  platform::engine::Engine::Reset();
}

}  // namespace
