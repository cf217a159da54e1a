// Death and resuscitation of a patient, and its delayed medical history.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/SaveGameData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "game/core/GameEvents.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/tests/PatientCasePlaySupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Signals.h"
#include "scripting/caseengine/StateMachine.h"

using platform::LogCapture;
using platform::LogLevel;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

using caseplay::Action;

// An action manager that keeps the actions it is asked to abort and takes
// them off the stay record's lists, as the game's does.
class AbortingActionManager : public hosptest::QuietActionManager {
public:
  // Stores the action before touching the lists, so it stays available to the test after they have
  // dropped it.
  void AbortAction(const Ptr<ActionData>& action) override {
    aborted.push_back(action);
    // Without a history the manager just collects the calls.
    if (!history) return;
    // Erase-remove on both lists, since an action may be waiting or already running; an action
    // absent from a list leaves that list unchanged.
    for (auto* list : {&history->OutstandingActions, &history->OngoingActions})
      list->erase(std::remove(list->begin(), list->end(), action), list->end());
  }
  // In the order of the calls, which the tests check by index.
  std::vector<Ptr<ActionData>> aborted;
  Ptr<ERHistory> history;
};

// A patient's death is started through the case event or a direct kill, and the tests follow where
// it leads: resuscitation in a bed, a delayed retry while the bed is away, or departure without a
// bed. Listeners count the events and collect the outcomes, a stand-alone action manager notes
// what was aborted, and the quest list shows what the player was told. The history tests use the
// same counters for a countdown that ends in an event. Time passes just where a test runs frames
// or game seconds, so checks before that see the immediate effects.
class CasePlayDeathTest : public caseplay::CasePlayFixture {
protected:
  void SetUp() override {
    CasePlayFixture::SetUp();
    ward = MakeWard("Notaufnahme", {"Bett 1"});
    bed = ward.beds.front();
    patient = StartedPatient();
    // The manager belongs to this first patient. Tests that put another one into the patient field
    // do not get it along.
    actions = patient->GetGameObject()->AddComponent<AbortingActionManager>();
    actions->history = patient->GetERHistroy();
    // The id is kept because the signal is reached through a static accessor and can outlast the
    // fixture; the listener has to be taken off by hand.
    finished = platform::engine::Signals::Get<PatientController::ResuscitationFinishedSignal>().AddListener(
        [this](PatientController* p, bool survived) { outcomes.emplace_back(p, survived); });
    EventManager::AddListener<kovant::Resuscitation>(
        BWKDelegate([this](BWKEventArgs&) { ++resuscitations; }, "resuscitations"));
    EventManager::AddListener<kovant::PatientLeftHospital>(
        BWKDelegate([this](BWKEventArgs&) { ++departures; }, "departures"));
    EventManager::AddListener<kovant::MedicalHistoryReady>(
        BWKDelegate([this](BWKEventArgs&) { ++histories; }, "histories"));
  }
  void TearDown() override {
    // The listener captures this fixture, so leaving it registered would let a later signal call
    // into a destroyed object.
    platform::engine::Signals::Get<PatientController::ResuscitationFinishedSignal>().RemoveListener(finished);
    CasePlayFixture::TearDown();
  }
  float Value(const char* id) const { return patient->Patient_Data()->GetMedData(std::string(id)).AsSingle(); }
  const ResuscitateQuestData* Quest(std::size_t i) const {
    // Null stands both for a missing quest and for one of another type, so a single null check in
    // a test covers the two.
    return i < quests.added.size() ? dynamic_cast<const ResuscitateQuestData*>(quests.added[i].get()) : nullptr;
  }

  Ward ward;
  Bed* bed = nullptr;
  PatientController* patient = nullptr;
  AbortingActionManager* actions = nullptr;
  platform::engine::SignalListenerId finished{};
  std::vector<std::pair<PatientController*, bool>> outcomes;
  int resuscitations = 0;
  int departures = 0;
  int histories = 0;
};

TEST_F(CasePlayDeathTest, TheCasesDeathPutsAPatientInItsBedIntoResuscitation) {
  // The bed decides the path: with one the patient is resuscitated, without one it dies at once
  // and departs.
  patient->SetBed(bed);
  patient->GetERHistroy()->OutstandingActions.push_back(Action("Lab_1"));
  patient->GetERHistroy()->OngoingActions.push_back(Action("US_1"));
  patient->OnPatientEvent(SM_PatientState::Dead);

  EXPECT_TRUE(patient->Patient_Data()->NeedsResuscitation());
  // Still alive while the resuscitation is pending; the outcome changes the living state later.
  EXPECT_EQ(patient->Patient_Data()->Alive(), PatientData::AliveState::Alive);
  EXPECT_TRUE(patient->GetComponent<platform::engine::Animator>()->GetBool("Unconcious"));
  ASSERT_EQ(actions->aborted.size(), 2u);
  // Outstanding actions are aborted before ongoing ones, which the order of the two entries shows.
  EXPECT_EQ(actions->aborted[0]->ID(), Str("Lab_1"));
  EXPECT_EQ(actions->aborted[1]->ID(), Str("US_1"));
  EXPECT_EQ(resuscitations, 1);
  ASSERT_EQ(quests.added.size(), 1u);
  const ResuscitateQuestData* quest = Quest(0);
  ASSERT_NE(quest, nullptr);
  EXPECT_EQ(quest->OnStartMessage, Str("Erika Muster muss reanimiert werden! Lassen Sie alles stehen und kümmern Sie "
                                       "sich sofort darum!"));
  EXPECT_EQ(quest->ShortName, Str("Wiederbelebung"));
  EXPECT_EQ(quest->Text, Str("Erika Muster muss reanimiert werden!"));
  EXPECT_EQ(quest->Patient, patient);
  EXPECT_EQ(quest->TimeToComplete, 60.0f);
  EXPECT_EQ(quest->OnFailureMessage, Str("Sie waren zu langsam, der Patient ist leider verstorben!"));
  EXPECT_EQ(quest->Score, 200);
  EXPECT_EQ(quest->PointsToDeductOnFailure, 100);

  // A second death while the resuscitation runs: an error, nothing more.
  LogCapture log;
  patient->Kill();
  EXPECT_TRUE(log.Contains(LogLevel::Error, PatientController::kAlreadyResuscitating));
  EXPECT_EQ(quests.added.size(), 1u);
  EXPECT_EQ(resuscitations, 1);
}

TEST_F(CasePlayDeathTest, APatientAwayOnATripIsResuscitatedOnlyWhenBackAndTheRetryStopsThen) {
  patient->SetBed(bed);
  // A bed that is away holds the death back: nothing starts until it has returned.
  bed->SetIsExtern(true);
  LogCapture log;
  patient->Kill();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Delaying kill()"));
  EXPECT_FALSE(patient->Patient_Data()->NeedsResuscitation());
  // A second death while the retry is pending adds no second timer.
  patient->Kill();
  // Tries fall at about 30 and 60 seconds, which with the two direct calls makes 4 warnings. The
  // range of 3 to 5 leaves room for one try either way, while a second timer would bring about 6.
  GameSeconds(65);
  EXPECT_FALSE(patient->Patient_Data()->NeedsResuscitation());
  EXPECT_TRUE(quests.added.empty());
  // The two direct calls and the timer's tries (one every 30 seconds).
  const std::vector<std::string> warnings = log.Texts(LogLevel::Warning);
  const auto delays = std::count(warnings.begin(), warnings.end(), std::string("Delaying kill()"));
  EXPECT_GE(delays, 3);
  EXPECT_LE(delays, 5);

  bed->SetIsExtern(false);
  // One second more than the interval, so at least one try falls after the bed's return.
  GameSeconds(31);
  EXPECT_TRUE(patient->Patient_Data()->NeedsResuscitation());
  EXPECT_EQ(quests.added.size(), 1u);
  // Zero means that no retry is pending.
  EXPECT_EQ(patient->kill_as_soon_as_possible, 0);
  // The timer is gone: no further try reports the resuscitation again.
  log.Clear();
  // Three intervals long: a timer still running would kill again and log the error that a
  // resuscitation is already under way.
  GameSeconds(90);
  EXPECT_FALSE(log.Contains(LogLevel::Error, PatientController::kAlreadyResuscitating));
  EXPECT_EQ(quests.added.size(), 1u);
}

TEST_F(CasePlayDeathTest, TheOutcomeOfAResuscitationDecidesTheLivingStateOnce) {
  const struct {
    bool survived;
    PatientData::AliveState alive;
  } rows[] = {{true, PatientData::AliveState::Resuscitated}, {false, PatientData::AliveState::Dead}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.survived);
    // The signal listener hears about every patient, so the previous row's outcome must go first.
    outcomes.clear();
    patient = StartedPatient(nullptr, row.survived ? "P-lebt" : "P-tot");
    // Setting the flag directly is enough to make an outcome acceptable; no bed or kill is needed
    // for this rule.
    patient->Patient_Data()->SetNeedsResuscitation(true);
    patient->ResuscitationFinished(row.survived);
    EXPECT_FALSE(patient->Patient_Data()->NeedsResuscitation());
    EXPECT_EQ(patient->Patient_Data()->Alive(), row.alive);
    // False in both rows: a resuscitated patient does not count as alive here either, although its
    // data tells the two states apart.
    EXPECT_FALSE(patient->Alive());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], std::make_pair(patient, row.survived));
    // A survivor has a heart rate of 80; a failure writes the 0 of a dead patient.
    EXPECT_EQ(Value("HeartRate"), row.survived ? 80.0f : 0.0f);

    // The window and the quest may both report: the second outcome is an
    // error and changes nothing.
    LogCapture log;
    // The opposite outcome is reported, because a repeat of the same one could overwrite the state
    // unnoticed.
    patient->ResuscitationFinished(!row.survived);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, PatientController::kNoResuscitationPending));
    EXPECT_EQ(patient->Patient_Data()->Alive(), row.alive);
    EXPECT_EQ(outcomes.size(), 1u);
  }
}

TEST_F(CasePlayDeathTest, AFailedResuscitationLeavesThePatientDeadWithTheVitalSignsOfDeath) {
  patient->SetBed(bed);
  patient->Kill();
  ASSERT_TRUE(patient->Patient_Data()->NeedsResuscitation());
  LogCapture log;
  patient->ResuscitationFinished(false);
  EXPECT_EQ(patient->Patient_Data()->Alive(), PatientData::AliveState::Dead);
  EXPECT_EQ(Value("HeartRate"), 0.0f);
  EXPECT_EQ(Value("OxygenSaturation"), 0.0f);
  // Temperature drops to 20, not to 0 like the other vital signs.
  EXPECT_EQ(Value("Temperature"), 20.0f);
  EXPECT_EQ(Value("BloodpressureSys"), 0.0f);
  EXPECT_EQ(Value("BloodpressureDia"), 0.0f);
  // The skipped step is a warning and does not keep the death from being completed.
  EXPECT_TRUE(log.Contains(LogLevel::Warning, PatientController::kSkeletonSkipped));
}

TEST_F(CasePlayDeathTest, TheOutcomeSendsAPatientInItsBedThroughTheExitToItsStation) {
  RegisterBedTransportTypes();
  Exit* exit = MakeRoom<Exit>("Exit", {}, {10.0f, 0.0f, 0.0f});
  exit->GetGameObject()->SetTag(Exit::kTag);
  exit->GetGameObject()->AddComponent<MoveTarget>()->Target = exit->GetTransform();
  platform::engine::GameObject* outside = platform::engine::GameObject::Create("ExternalRoom");
  outside->SetTag(Exit::kExternalRoomTag);
  outside->AddComponent<MoveTarget>()->Target = outside->GetTransform();
  Frames(1);
  // The outcome picks the destination: survivors go to intensive care, the dead to the morgue.
  const struct {
    bool survived;
    const char* station;
  } rows[] = {{true, "Intensivstation"}, {false, "Morgue"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.station);
    // The counter runs across rows, so it starts again at zero to expect exactly one departure in
    // each.
    departures = 0;
    ward = MakeWard(std::string("Station ") + row.station, {"Bett"}, true, {}, {0.0f, 0.0f, 5.0f});
    patient = StartedPatient(nullptr, row.station);
    // The bed must be set before the kill, or the patient would depart without the pending
    // resuscitation this row needs.
    patient->SetBed(ward.beds.front());
    registry->AssignToBed(patient, ward.room, "Bett");
    patient->Kill();
    ASSERT_TRUE(patient->Patient_Data()->NeedsResuscitation());
    patient->ResuscitationFinished(row.survived);
    // No frame has run since the outcome: transfer, departure event and removal from the active
    // patients all happen within that call.
    EXPECT_EQ(patient->GetERHistroy()->TransferTo, Str(row.station));
    const DE_Transfer* transfer = patient->RuntimeData.LastOrDefault<DE_Transfer>(nullptr, true);
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->ActionID, Str(row.station));
    EXPECT_EQ(departures, 1);
    EXPECT_FALSE(registry->ActivePatients.Contains(patient));
  }
}

TEST_F(CasePlayDeathTest, APatientThatDiesWithoutABedDepartsToTheMorgueAtTheEndOfTheFrame) {
  Exit* exit = MakeRoom<Exit>("Exit", {}, {10.0f, 0.0f, 0.0f});
  exit->GetGameObject()->SetTag(Exit::kTag);
  Frames(1);
  // The handle turns null when the object is destroyed, which a plain pointer could not show.
  platform::engine::Handle<PatientController> handle = patient;
  LogCapture log;
  patient->OnPatientEvent(SM_PatientState::Dead);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Patient [Erika Muster] died outside of a bed"));
  // With an exit present, dying outside a bed is worth a warning but is no error.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(patient->Patient_Data()->Alive(), PatientData::AliveState::Dead);
  // The resuscitation stage is left out, so there is neither a flag nor a quest.
  EXPECT_FALSE(patient->Patient_Data()->NeedsResuscitation());
  EXPECT_TRUE(quests.added.empty());
  EXPECT_EQ(patient->GetERHistroy()->TransferTo, Str(StaticStrings::Morgue));
  const DE_Transfer* transfer = patient->RuntimeData.LastOrDefault<DE_Transfer>(nullptr, true);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->ActionID, Str("Morgue"));
  EXPECT_FALSE(registry->ActivePatients.Contains(patient));
  EXPECT_EQ(departures, 1);
  // The exit scored the departure as any death.
  const auto& scores = patient->GetERHistroy()->Score;
  ASSERT_FALSE(scores.empty());
  EXPECT_EQ(scores.back()->Info(), Str(Exit::kDied));
  EXPECT_EQ(scores.back()->Correct(), Correctness::Wrong);
  // Still there while the frame runs; gone after it.
  EXPECT_NE(handle.Get(), nullptr);
  Frames(2);
  EXPECT_EQ(handle.Get(), nullptr);
  // The removal of the object does not count as another departure.
  EXPECT_EQ(departures, 1);
}

TEST_F(CasePlayDeathTest, APatientThatDiesWithoutABedAndWithoutAnExitIsAnErrorAndStillGoes) {
  // No exit is created in this test, which is what makes the departure fail.
  platform::engine::Handle<PatientController> handle = patient;
  LogCapture log;
  patient->OnPatientEvent(SM_PatientState::Dead);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "cannot depart to Morgue: there is no exit"));
  EXPECT_FALSE(registry->ActivePatients.Contains(patient));
  // The departure event is missing, but the patient still leaves the active list and is destroyed,
  // so it cannot stay behind as a leftover.
  EXPECT_EQ(departures, 0);
  Frames(2);
  EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(CasePlayDeathTest, DeathOnADeadOrInactivePatientIsAnErrorAndChangesNothing) {
  {
    LogCapture log;
    patient->SetPatientActive(false);
    patient->DoKill();
    EXPECT_TRUE(log.Contains(LogLevel::Error, PatientController::kKillInactive));
    EXPECT_EQ(patient->Patient_Data()->Alive(), PatientData::AliveState::Alive);
    // The vital signs of death were not written: the refusal comes before any of them changes.
    EXPECT_EQ(Value("HeartRate"), 80.0f);
    // The next block uses the same patient and needs it active, to reach the other refusal.
    patient->SetPatientActive(true);
  }
  {
    patient->SetBed(bed);
    // The living state alone blocks the start here, as the pending flag is not set.
    patient->Patient_Data()->SetAlive(PatientData::AliveState::Resuscitated);
    LogCapture log;
    patient->StartResuscitation();
    EXPECT_TRUE(log.Contains(LogLevel::Error, PatientController::kAlreadyResuscitating));
    // The animator flag is on even though the start is refused.
    EXPECT_TRUE(patient->GetComponent<platform::engine::Animator>()->GetBool("Unconcious"));
    EXPECT_FALSE(patient->Patient_Data()->NeedsResuscitation());
    EXPECT_TRUE(quests.added.empty());
    EXPECT_EQ(resuscitations, 0);
  }
}

TEST_F(CasePlayDeathTest, TheMedicalHistoryArrivesWhenItsCountdownEnds) {
  ERHistory& history = *patient->GetERHistroy();
  EXPECT_EQ(history.TimeTillPatientHistoryAvailable(), 600.0f);
  history.SetTimeTillPatientHistoryAvailable(3);
  patient->RequestMedicalHistory();
  // A second request keeps the one countdown (it does not run twice as fast).
  patient->RequestMedicalHistory();
  EXPECT_TRUE(patient->MedicalHistoryRequested);
  // The countdown is 3 seconds. Two countdowns at once would finish after 1.5, so finding no event
  // at 2 seconds shows that just one is running.
  GameSeconds(2);
  EXPECT_EQ(histories, 0);
  EXPECT_TRUE(patient->MedicalHistoryRequested);
  GameSeconds(4);
  EXPECT_EQ(histories, 1);
  EXPECT_FALSE(patient->MedicalHistoryRequested);
  // The countdown may end slightly below zero, because it falls in steps.
  EXPECT_LE(history.TimeTillPatientHistoryAvailable(), 0.0f);
  EXPECT_GT(history.PatientHistoryReceivedTimestamp(), 0);
  EXPECT_LE(history.PatientHistoryReceivedTimestamp(), clock->TimeStamp());
  // Further time brings no second event.
  GameSeconds(5);
  EXPECT_EQ(histories, 1);
}

TEST_F(CasePlayDeathTest, ALoadedPatientWhoseHistoryWasOnItsWayGetsItAfterTheRemainingDelay) {
  patient->GetERHistroy()->SetTimeTillPatientHistoryAvailable(10);
  patient->RequestMedicalHistory();
  GameSeconds(4);
  const Ptr<SaveGameData> saved = patient->Save();
  // The first patient has to go before the load, or its own countdown would raise the event too.
  // From here on the patient and actions fields point at destroyed objects.
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);

  auto* back = Make(PatientController::kTemplate, {})->GetComponent<PatientController>();
  // The load data is built from a plain pointer, so the saved data is held until the end of the
  // test.
  back->Load(std::make_shared<LoadGameData>(saved.get()));
  EXPECT_TRUE(back->MedicalHistoryRequested);
  const float left = back->GetERHistroy()->TimeTillPatientHistoryAvailable();
  EXPECT_GT(left, 0.0f);
  // Below 10 shows that the elapsed time was saved and the delay not started anew; about 6 seconds
  // should be left.
  EXPECT_LT(left, 10.0f);
  // The cast cuts off the fraction, so the wait ends at least a second early: with 6 left it waits
  // 5 and finds nothing, and 3 more seconds pass the end.
  GameSeconds(static_cast<int>(left) - 1);
  EXPECT_EQ(histories, 0);
  GameSeconds(3);
  EXPECT_EQ(histories, 1);
  EXPECT_FALSE(back->MedicalHistoryRequested);
}

}  // namespace
