// The exit: how a departure is scored, how the patient leaves, the finished
// case it leaves behind, and the registry's transfer through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/Identifier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "characters/Move.h"
#include "characters/StockActions.h"
#include "content/loader/DataFiles.h"
#include "characters/StockJobs.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/L.h"
#include "hospital/BedTransport.h"
#include "hospital/CrowdMember.h"
#include "hospital/Exit.h"
#include "hospital/HospitalLevel.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// A case whose main machine has a start state listing `transfers` and a
// second state listing none.
Ptr<Case> CaseListing(const std::vector<std::string>& transfers) {
  casedata::EnsureCaseRecordTypesRegistered();
  auto data = std::make_shared<CaseData>();
  // Builds the smallest case the exit can score: a named patient and one machine. The age is set
  // too because keeping the finished case needs it.
  data->SetName(std::string("Ausgang"));
  data->Patient()->SetPatientID(std::string("P1"));
  data->Patient()->SetFirstName(std::string("Erika"));
  data->Patient()->SetLastName(std::string("Muster"));
  // The finished case's sheet reads the age.
  data->Patient()->SetStats({hosptest::Value("Age", 40.0f)});
  auto start = std::make_shared<StateData>();
  start->SetID(std::string("S0"));
  start->SetName(std::string("Aufnahme"));
  // The allowed targets go into the start state, so a patient whose machine is in that state finds
  // them there.
  for (const std::string& t : transfers) start->Transfers().Add(t);
  // Lists no transfers here; ExitProcedureTest later turns this state into the end state.
  auto other = std::make_shared<StateData>();
  other->SetID(std::string("S1"));
  other->SetName(std::string("Verlauf"));
  auto machine = std::make_shared<StateMachineData>();
  machine->SetName(std::string("Haupt"));
  // The start state is held apart from the other states. States() therefore begins with S1, which
  // ExitProcedureTest relies on when it takes the front as its end state.
  machine->SetStartState(start);
  machine->SetStates({other});
  // Marks the machine as the main one, against which departures are scored.
  machine->SetIsMainData(true);
  return std::make_shared<Case>(data, std::vector<Ptr<StateMachineData>>{machine});
}

class ExitTest : public hosptest::PatientFixture {
protected:
  // Runs after the base setup, whose room helpers, pool, registry and clock it uses. The tags and
  // move targets must exist before a patient leaves, as the ways out lead to these two places.
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterBedTransportTypes();
    ward = MakeWard("Behandlung 1", {"Bett 1"});
    bed = ward.beds.front();
    exit = MakeRoom<Exit>("Exit", {}, {10.0f, 0.0f, 0.0f});
    exit->GetGameObject()->SetTag(Exit::kTag);
    // Walkers are compared with this very component, not just with its position, so the exit's
    // object needs a MoveTarget of its own.
    exitPlace = exit->GetGameObject()->AddComponent<MoveTarget>();
    exitPlace->Target = exit->GetTransform();
    GameObject* outside = GameObject::Create("ExternalRoom");
    outside->SetTag(Exit::kExternalRoomTag);
    outside->GetTransform()->SetPosition({-10.0f, 0.0f, 0.0f});
    // Goal of the wheel-outs, at x -10, while the exit stands at x 10. The two ways out cannot be
    // mistaken for each other.
    externalPlace = outside->AddComponent<MoveTarget>();
    externalPlace->Target = outside->GetTransform();
    finished = Manager::GetManager<FinishedCasesManager>();
    EventManager::AddListener<kovant::PatientLeftHospital>(
        BWKDelegate([this](BWKEventArgs&) { ++departures; }, "departures"));
    Frames(1);
    // Moves the clock away from zero, so a stamped release time can be told from one that was left
    // unset.
    GameSeconds(5);
  }

  // The patient lies in the bed: linked to it and below its patient place,
  // as lying down leaves it.
  static void LayInto(PatientController* patient, Bed* b) {
    // Both steps are needed: the link is what the exit reads as the patient's bed, and the parent
    // makes the patient go along when the bed is destroyed.
    patient->SetBed(b);
    patient->GetTransform()->SetParent(b->MoveTargetPatient->GetTransform());
  }

  // A patient of a case listing transfers, lying in the ward's bed and
  // assigned to it.
  PatientController* PatientInBed(const std::vector<std::string>& transfers) {
    // The bed name given to the registry must be the one SetUp handed to MakeWard, "Bett 1". Lying
    // in the bed and being assigned to it are separate states, and a transfer has to end the
    // second.
    PatientController* patient = MakePatientWith(CaseListing(transfers));
    LayInto(patient, bed);
    registry->AssignToBed(patient, ward.room, "Bett 1");
    return patient;
  }

  // Returns the steps of a chained job as a copy. A null job or one that is no chain gives an
  // empty list, so the size check in the test fails cleanly instead of an index running past the
  // end.
  static std::vector<Ptr<NPCAction>> Steps(const Ptr<NPCAction>& job) {
    auto chain = std::dynamic_pointer_cast<ChainJob>(job);
    if (chain == nullptr) return {};
    return {chain->action_queue.begin(), chain->action_queue.end()};
  }

  // Tests that go through several rows replace the ward and the bed with fresh ones, so these
  // fields mean the current row's and not necessarily those of SetUp.
  Ward ward;
  Bed* bed = nullptr;
  Exit* exit = nullptr;
  MoveTarget* exitPlace = nullptr;
  MoveTarget* externalPlace = nullptr;
  FinishedCasesManager* finished = nullptr;
  // Counts the PatientLeftHospital events since SetUp; nothing sets it back during a test.
  int departures = 0;
};

// How each way out is scored, and which way the patient then takes.
TEST_F(ExitTest, EachTransferTargetIsScoredAgainstTheMainMachineAndTakesItsWayOut) {
  enum class Way { Walk, WheelOut, Destroyed };
  struct Row {
    const char* what;
    std::vector<std::string> listed;
    const char* target;
    const char* info;
    Correctness grade;
    ActionTypes type;
    // Part of a log line that must appear. An empty text skips the check and does not demand that
    // the line be absent.
    const char* caseLine;  // "" when none
    Way way;
  };
  // Grade and way are independent of each other: an unlisted release is wrong, yet the patient
  // walks out just like a correctly released one. Listing "Intensivstation" does not cover "IMC",
  // since the names differ, and the morgue is graded wrong even though its row lists it. The other
  // hospital alone is recorded as CaseComplete.
  const Row rows[] = {
      {"a listed release", {"Release"}, "Release", "Patienten entlassen", Correctness::Correct, ActionTypes::Transfer,
       "Patient released correctly", Way::Walk},
      {"an unlisted release", {"Normalstation"}, "Release", "Patienten entlassen", Correctness::Wrong,
       ActionTypes::Transfer, "Patient released incorrectly", Way::Walk},
      {"IMC when only Intensivstation is listed", {"Intensivstation"}, "IMC", "IMC", Correctness::Wrong,
       ActionTypes::Transfer, "Wrong transfer to: IMC", Way::WheelOut},
      {"a listed station", {"Normalstation"}, "Normalstation", "Normalstation", Correctness::Correct,
       ActionTypes::Transfer, "Correct transfer to: Normalstation", Way::WheelOut},
      {"the morgue, even when listed", {"Morgue"}, "Morgue", "Patient verstorben", Correctness::Wrong,
       ActionTypes::Transfer, "", Way::WheelOut},
      {"another hospital", {"Release"}, "Release_DifHospital", "Notfall nicht aufgenommen", Correctness::Wrong,
       ActionTypes::CaseComplete, "", Way::Destroyed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs a bed of its own, because the row before may have marked its bed as away or
    // destroyed it.
    ward = MakeWard("Behandlung", {"Bett"});
    bed = ward.beds.front();
    // Wheel-out jobs pile up in the pool across rows; without clearing it the expected count of
    // one would hold for the first wheel-out alone.
    pool->jobs.clear();
    PatientController* patient = MakePatientWith(CaseListing(row.listed));
    LayInto(patient, bed);
    // Handles taken before the departure show afterwards whether the objects still exist, without
    // touching a destroyed one.
    const platform::engine::Handle<Bed> bedHandle(bed);
    const platform::engine::Handle<PatientController> patientHandle(patient);
    const Ptr<ERHistory> history = patient->GetERHistroy();
    // The exit reads its target from the record. The test fills it in itself because it calls the
    // exit directly and not through TransferToStation.
    history->TransferTo = std::string(row.target);
    const std::size_t scoresBefore = history->Score.size();
    LogCapture log;

    EXPECT_TRUE(exit->AddCharacter(patient));

    // Exactly one record may be added, and it must be the last one; the checks below depend on
    // both. ASSERT ends the test here, as back() on an empty list would be invalid.
    ASSERT_EQ(history->Score.size(), scoresBefore + 1);
    const ScoreData& record = *history->Score.back();
    EXPECT_EQ(record.Info(), row.info);
    EXPECT_EQ(record.ID(), row.info);
    EXPECT_EQ(record.Correct(), row.grade);
    EXPECT_EQ(record.ActionType(), row.type);
    // No game time passes between the departure and this check, so the two stamps must be equal.
    EXPECT_EQ(record.StartTime(), clock->TimeStamp());
    if (*row.caseLine != '\0') {
      EXPECT_TRUE(log.ContainsPart(LogLevel::Information, row.caseLine));
    }
    EXPECT_FALSE(registry->ActivePatients.Contains(patient));
    EXPECT_FALSE(patient->Patient_Data()->StateMachinesActive());
    // The front() after the arrow is evaluated only when the check fails, that is when the list
    // holds at least one error, so an empty list does no harm.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();

    switch (row.way) {
      case Way::Walk: {
        // The patient walks to the exit, gives up the move target and is then destroyed. The order
        // matters: a patient destroyed first could not do the remaining steps.
        const auto steps = Steps(patient->CurrentAction());
        ASSERT_EQ(steps.size(), 3u);
        auto walk = std::dynamic_pointer_cast<MoveAction>(steps[0]);
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->GetMoveTarget(), exitPlace);
        // The walk does not lock the exit's place, so one leaving patient does not block it for
        // the next.
        EXPECT_FALSE(walk->MoveOptions->lock_target);
        EXPECT_NE(std::dynamic_pointer_cast<ReleaseMTAction>(steps[1]), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<DestroyNPCAction>(steps[2]), nullptr);
        EXPECT_TRUE(pool->jobs.empty());
        break;
      }
      case Way::WheelOut:
        // The job goes to the ward's pool for somebody else to carry out, while the bed already
        // counts as away before the first step has been done.
        EXPECT_EQ(pool->jobs.size(), 1u);
        EXPECT_TRUE(bed->IsExtern());
        break;
      case Way::Destroyed:
        // Nobody is sent for this patient: one frame later the bed and the patient in it are gone.
        EXPECT_TRUE(pool->jobs.empty());
        Frames(1);
        EXPECT_FALSE(bedHandle);
        EXPECT_FALSE(patientHandle);
        break;
    }
  }
}

// The wheel-out is the nine-step chain of the patient's ward pool, and its
// fifth step asks for a fresh bed for the emptied spot.
TEST_F(ExitTest, AWheelOutIsTheNineStepChainAndRequestsAFreshBedForTheSpot) {
  PatientController* patient = PatientInBed({"Intensivstation"});
  BedParking* spot = ward.spots.front();
  // The case lists "Intensivstation" and the target is the morgue. The departure is carried out
  // all the same, because the list influences the grade and not the way.
  patient->GetERHistroy()->TransferTo = std::string(StaticStrings::Morgue);

  exit->AddPatient(patient);

  ASSERT_EQ(pool->jobs.size(), 1u);
  const auto steps = Steps(pool->jobs.front());
  // The size is asserted before the steps are indexed, as an unexpected job would otherwise be
  // read past its end.
  ASSERT_EQ(steps.size(), 9u);
  auto walk = std::dynamic_pointer_cast<MoveAction>(steps[0]);
  ASSERT_NE(walk, nullptr);
  // The first walk leads to the bed's own place for being fetched. Turning and grabbing come after
  // it, so the carrier stands at the bed when taking hold of it.
  EXPECT_EQ(walk->GetMoveTarget(), bed->MoveTargetExtern.Get());
  EXPECT_NE(std::dynamic_pointer_cast<TurnToAction>(steps[1]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<GrabBedAction>(steps[2]), nullptr);
  auto pull = std::dynamic_pointer_cast<PullBedAction>(steps[3]);
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->Bed.Get(), bed);
  // Stands after the pull and before the push: the old bed has left the spot when the new one is
  // asked for, and the request need not wait until the old bed reaches the external room.
  auto fresh = std::dynamic_pointer_cast<CreateBedAction>(steps[4]);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->parking.Get(), spot);
  auto push = std::dynamic_pointer_cast<MoveBedAction>(steps[5]);
  ASSERT_NE(push, nullptr);
  // Target and bed are both checked, since the step has to push this patient's bed and bring it to
  // the external room, not to the exit.
  EXPECT_EQ(push->Target.Get(), externalPlace);
  EXPECT_EQ(push->Bed.Get(), bed);
  // Neither locked nor occupied, so the external place stays open for further beds on their way
  // there.
  EXPECT_FALSE(push->MoveOptions->lock_target);
  EXPECT_FALSE(push->MoveOptions->occupy_target);
  EXPECT_FLOAT_EQ(push->MoveOptions->SlowDownDistance, 0.5f);
  EXPECT_NE(std::dynamic_pointer_cast<LooseBedAction>(steps[6]), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<ReleaseMTAction>(steps[7]), nullptr);
  // Comes last, after the bed has been let go and the move target released; destroying the bed
  // earlier would take it away from the steps that still use it.
  auto destroy = std::dynamic_pointer_cast<DestroyBed>(steps[8]);
  ASSERT_NE(destroy, nullptr);
  EXPECT_EQ(destroy->bed.Get(), bed);
  // The bed is marked away: its spot waits to be cleared.
  EXPECT_TRUE(bed->IsExtern());
  // Holds immediately, although none of the nine steps has run yet.
  EXPECT_EQ(spot->State(), BedParkingState::Dirty);
}

// The finished case is kept after the release time is stamped, so its
// sheet sees the departure record and the time.
TEST_F(ExitTest, TheFinishedCaseCarriesTheReleaseTimeAndTheDepartureRecord) {
  PatientController* patient = PatientInBed({"Normalstation"});
  const std::size_t before = finished->FinishedCases.size();

  // Goes through the registry and not straight to the exit, because the event, the end of the
  // assignment and the DE_Transfer entry are checked here too.
  ASSERT_TRUE(registry->TransferToStation(patient, "Normalstation"));

  // Asserted before back() is read, so that the case looked at is the one just added and not an
  // earlier one.
  ASSERT_EQ(finished->FinishedCases.size(), before + 1);
  const Ptr<CaseData>& kept = finished->FinishedCases.back();
  EXPECT_EQ(kept->TimeOfRelease(), clock->TimeStamp());
  // Guards the comparison above: without the five seconds of SetUp, a time that was never stamped
  // could equal a clock at zero.
  EXPECT_GT(kept->TimeOfRelease(), 0);
  ASSERT_NE(kept->CaseResult(), nullptr);
  EXPECT_TRUE(kept->CaseResult()->CaseFinished());
  EXPECT_EQ(departures, 1);
  EXPECT_EQ(registry->GetAssignment(patient), nullptr);
  // The departure also leaves an entry in the patient's runtime data that carries the target as
  // its action ID, next to the score record in the history.
  const DE_Transfer* transfer = patient->RuntimeData.LastOrDefault<DE_Transfer>(nullptr, false);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(transfer->ActionID, "Normalstation");
}

// A departure step on the bed of a patient without one is an error, and
// the patient is removed at once rather than left behind.
TEST_F(ExitTest, ADepartureStepOnTheBedOfABedlessPatientIsAnErrorAndRemovesThePatient) {
  // Three targets whose way out works on the bed: two wheel-outs and the immediate destruction.
  // "Release" is left out because that patient walks and needs no bed step.
  for (const char* target : {"Normalstation", "Morgue", "Release_DifHospital"}) {
    SCOPED_TRACE(target);
    pool->jobs.clear();
    // Made without LayInto, so the patient has no bed. "Normalstation" is listed, which shows that
    // even a correct transfer ends this way.
    PatientController* patient = MakePatientWith(CaseListing({"Normalstation"}));
    platform::engine::Handle<PatientController> handle(patient);
    LogCapture log;

    // The transfer still counts as done and returns true; the missing bed shows in the log and in
    // the patient's removal.
    EXPECT_TRUE(registry->TransferToStation(patient, target));

    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "has no bed"));
    EXPECT_TRUE(pool->jobs.empty());
    EXPECT_FALSE(registry->ActivePatients.Contains(patient));
    // The patient is off the active list at once, but the object goes with the next frame.
    Frames(1);
    EXPECT_FALSE(handle);
  }
}

// Without an exit in the scene nobody can leave: an error, the transfer
// target is reset, no event, false; the patient stays as it was.
TEST_F(ExitTest, ATransferThatNoExitTakesIsAnErrorAndRaisesNoEvent) {
  // In this order: first the exit goes from its tagged object, then the
  // object itself.
  struct Row {
    const char* what;
    // False removes the Exit component and leaves its tagged object standing; true removes that
    // object. The rows cannot be swapped, since destroying the object takes the component with it
    // and leaves nothing for the other row.
    bool wholeObject;
  };
  const Row rows[] = {
      {"a tagged object that is no exit", false},
      {"no tagged object", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.wholeObject)
      platform::engine::Object::Destroy(GameObject::FindWithTag(Exit::kTag));
    else
      platform::engine::Object::Destroy(exit);
    // Lets the destruction take effect before the transfer looks for an exit.
    Frames(1);
    // The row's text makes the ward name differ, so the assignment of the second patient does not
    // meet the ward of the first.
    ward = MakeWard(std::string("Behandlung ") + row.what, {"Bett"});
    bed = ward.beds.front();
    PatientController* patient = MakePatientWith(CaseListing({"Normalstation"}));
    LayInto(patient, bed);
    registry->AssignToBed(patient, ward.room, "Bett");
    const std::size_t finishedBefore = finished->FinishedCases.size();
    LogCapture log;

    // The checks that follow make sure the failure leaves no half-done departure: the patient
    // stays active, assigned and in bed, without a score, a finished case or a wheel-out job.
    EXPECT_FALSE(registry->TransferToStation(patient, "Normalstation"));

    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Error: Could not remove Patient: "));
    // The target must hold an empty text. An optional without a value would not equal an empty
    // string, so clearing it altogether would fail here.
    EXPECT_EQ(patient->GetERHistroy()->TransferTo, std::string());
    // The counter runs across both rows, so zero in the second row covers the first as well.
    EXPECT_EQ(departures, 0);
    EXPECT_TRUE(registry->ActivePatients.Contains(patient));
    EXPECT_NE(registry->GetAssignment(patient), nullptr);
    EXPECT_EQ(finished->FinishedCases.size(), finishedBefore);
    EXPECT_TRUE(patient->GetERHistroy()->Score.empty());
    EXPECT_EQ(patient->Bed(), bed);
    EXPECT_TRUE(pool->jobs.empty());
  }
}

TEST_F(ExitTest, OnlyAPatientInABedMayBeDischarged) {
  PatientController* walkIn = MakePatient("W1");
  // The refusal is a text rather than false: the caller gets the reason for it and compares with
  // the accepting text to learn whether the patient may be added.
  EXPECT_EQ(exit->CanAddPatient(walkIn), Exit::kNoBedRefusal);
  // The case lists no transfers at all and the patient is still accepted; whether a departure is
  // correct is decided when it is scored.
  EXPECT_EQ(exit->CanAddPatient(PatientInBed({})), StaticStrings::CanAddPatient);
  EXPECT_EQ(exit->GetRoomType(), RoomTypes::Exit);
  EXPECT_EQ(Exit::Find(), exit);
  // Nobody but a patient leaves through the exit.
  EXPECT_FALSE(exit->AddCharacter(nullptr));
  EXPECT_FALSE(exit->AddPatient(nullptr));
}

// A full waiting room sends the patient to the exit's place; a tagged
// object that is no exit is not a way out.
TEST_F(ExitTest, AFullWaitingRoomSendsThePatientToTheExitsPlaceOnly) {
  auto* waiting = MakeRoom<WaitingRoom>("Warteraum", {}, {0.0f, 0.0f, 8.0f});
  Frames(1);
  // Precondition of the test: a waiting room with a free place would take the patient and the exit
  // would not come into play.
  ASSERT_TRUE(waiting->IsFull());
  PatientController* first = MakePatient("W1");
  // False means that the room did not take the patient, even though it has given the patient a
  // walk to the exit.
  EXPECT_FALSE(waiting->AddCharacter(first));
  auto walk = std::dynamic_pointer_cast<MoveAction>(first->CurrentAction());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetMoveTarget(), exitPlace);

  // Removes the component alone. The object keeps its tag and its MoveTarget, so the place could
  // still be found; the patient must not be sent there all the same.
  platform::engine::Object::Destroy(exit);
  Frames(1);
  PatientController* second = MakePatient("W2");
  LogCapture log;
  EXPECT_FALSE(waiting->AddCharacter(second));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The object [Exit] tagged [Rooms/Exit] is no Exit"));
  // The second patient gets no action, since no exit was found to walk to.
  EXPECT_EQ(second->CurrentAction(), nullptr);
}

// Visitors of the crowd leave by walking to the exit's place without taking
// it: any number of them may head there at once, and they arrive.
TEST_F(ExitTest, VisitorsWalkToTheExitsPlaceWithoutTakingIt) {
  // Comes before Instantiate, which needs the visitor template to be known.
  RegisterCrowdContent();
  std::vector<CrowdMember*> visitors;
  // Two visitors start on either side of the exit's line, at x 0. With the exit at x 10 each has
  // about 10.2 units to go.
  for (const float z : {2.0f, -2.0f}) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(CrowdMember::kTemplate);
    go->GetTransform()->SetPosition({0.0f, 0.0f, z});
    visitors.push_back(go->GetComponent<CrowdMember>());
  }
  Frames(1);
  LogCapture log;
  for (CrowdMember* visitor : visitors) {
    SCOPED_TRACE(visitor->ID);
    EXPECT_TRUE(exit->AddCharacter(visitor));
    // Both have the same place as their target at the same time, which would fail for the second
    // if the first had locked it.
    EXPECT_EQ(visitor->GetComponent<Move>()->CurrentTarget(), exitPlace);
  }
  // Checked while both are on their way, before the frames below let them arrive.
  EXPECT_EQ(exitPlace->LockedBy(), nullptr);
  EXPECT_TRUE(exitPlace->Free());
  // Long enough for the distance to be walked; the check afterwards allows each to stand up to one
  // unit away, as two visitors share one goal.
  Frames(600);
  for (CrowdMember* visitor : visitors) {
    SCOPED_TRACE(visitor->ID);
    EXPECT_LT(platform::engine::Vector3::Distance(visitor->GetTransform()->Position(), exit->GetTransform()->Position()),
              1.0f);
  }
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

// A patient sent to another hospital gets the no-room debrief only.
TEST_F(ExitTest, TheDebriefOfAPatientSentToAnotherHospitalIsTheNoRoomText) {
  PatientController* patient = PatientInBed({"Release"});
  patient->GetERHistroy()->TransferTo = std::string(StaticStrings::DifferentHospital);
  // The whole text is compared, so the approach and the transfers of the normal debrief must be
  // missing, although the case lists "Release".
  EXPECT_EQ(exit->DisplayCorrectActions(patient), L::_("Code_NoFreeTraumaRoom"));
  // Without a correct diagnosis the name is left empty.
  patient->GetERHistroy()->TransferTo = std::string();
  // A search from the back that is limited to position 0 tests whether the text starts this way.
  // Colon, two spaces and the line breaks follow each other directly because the name between them
  // is empty.
  EXPECT_EQ(exit->DisplayCorrectActions(patient).rfind(L::_("Code_CorrectDiagnosesWHB2") + ":  \n\n", 0), 0u);
}

// A case whose correct procedure is one transition (an examination, a
// treatment and a drug) from the start state, which holds the correct
// diagnosis, to an end state listing "Normalstation"; the catalogue of the
// current data version knows what the case names.
class ExitProcedureTest : public ExitTest {
protected:
  void SetUp() override {
    ExitTest::SetUp();
    catalogue = std::make_shared<MedicalData>();
    // The catalogue is shared and not copied here, so the entries added below are found through
    // DataFiles too. It is in place before the patient is made.
    DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = catalogue;
    auto exam = std::make_shared<ExaminationData>();
    exam->SetID(std::string("EX1"));
    exam->SetName(std::string("Röntgen Thorax"));
    catalogue->Examinations.push_back(exam);
    auto treatment = std::make_shared<TreatmentData>();
    treatment->SetID(std::string("TR1"));
    treatment->SetName(std::string("Sauerstoff"));
    catalogue->NonMedicinalTreatments.push_back(treatment);
    auto drug = std::make_shared<MedicinalTreatment>();
    drug->SetID(std::string("D1"));
    drug->SetName(std::string("Antibiotikum"));
    catalogue->MedicinalTreatments.push_back(drug);
    auto diagnosis = std::make_shared<ActionData>();
    diagnosis->SetID(std::string("DG_X"));
    diagnosis->SetName(std::string("Pneumonie"));
    catalogue->Diagnoses.Add(diagnosis);
    // The dictionary texts differ on purpose from the names in the records, "Pneumonie" and
    // "Normalstation". The tests can thus tell that the text shown comes from the dictionary.
    catalogue->ID_Dictionary.Add("DG_X", std::string("Ambulant erworbene Pneumonie"));
    catalogue->ID_Dictionary.Add("Normalstation", std::string("Normalstation (Innere)"));

    // The start state lists no transfer, so the one found in the procedure can only come from the
    // end state.
    Ptr<Case> c = CaseListing({});
    const Ptr<StateMachineData>& machine = c->StateMachineData().front();
    const Ptr<StateData>& start = machine->StartState();
    auto correct = std::make_shared<ActionResult>();
    // Refers to the diagnosis by its ID alone; the name has to be looked up in the catalogue.
    correct->SetActionID(std::string("DG_X"));
    start->MainDiagnoses().Add(correct);
    auto t = std::make_shared<TransitionData>();
    t->SetID(std::string("T1"));
    // Must be the ID CaseListing gives its second state, as the transition finds its end through
    // it.
    t->SetEndStateID(std::string("S1"));
    t->Examinations().Add(Named("EX1", "Röntgen Thorax"));
    t->Treatments().Add(Named("TR1", "Sauerstoff"));
    auto condition = std::make_shared<DrugCondition>();
    condition->SetDrugID(std::string("D1"));
    condition->SetName(std::string("Antibiotikum"));
    // The catalogue's drug has the amount 1. The 2 asked for here makes it visible whether the
    // procedure takes over the condition's amount.
    condition->SetMinAmount(2);
    // Medication is required in groups of conditions; this one has a single entry, so there is no
    // choice between drugs.
    auto group = std::make_shared<DrugGroup>();
    group->Entries().Add(condition);
    t->RequiredMedication().Add(group);
    start->Transitions().Add(t);
    // The front is S1, since the start state is not among the states. Marking it as the end state
    // gives the procedure a goal, and its transfer becomes the last action.
    const Ptr<StateData>& end = machine->States().front();
    end->IsEndState = true;
    end->Transfers().Add(std::string("Normalstation"));
    patient = MakePatientWith(c);
    // Started last, when the transition and the end state are complete.
    patient->StartStateMachine(false);
  }
  void TearDown() override {
    // The catalogue was put into shared data that outlives the test, so it is reset for the tests
    // that follow. The check for existence keeps the teardown from resetting data that is not
    // there.
    if (DataFiles::Exists()) DataFiles::ResetStatics();
    ExitTest::TearDown();
  }
  // Builds an entry that refers to the catalogue by ID; both the examination and the treatment of
  // the transition are given in this form.
  static Ptr<Identifier> Named(const char* id, const char* name) {
    auto entry = std::make_shared<Identifier>();
    entry->SetID(std::string(id));
    entry->SetName(std::string(name));
    return entry;
  }

  Ptr<MedicalData> catalogue;
  PatientController* patient = nullptr;
};

TEST_F(ExitProcedureTest, TheCorrectProcedureIsTheExaminationsTheDiagnosisTheTreatmentsTheDrugsAndTheTransfer) {
  const auto actions = exit->GetCorrectProcedure(patient);

  // Asserted first because the entries are read by index. Their order is fixed: examination,
  // diagnosis, treatment, drug, transfer.
  ASSERT_EQ(actions.size(), 5u);
  // Catalogue entries as they are, copies where the procedure changes them.
  EXPECT_EQ(actions[0], catalogue->AllExaminations().front());
  // A copy, since its content is changed for display; the ID still leads back to the catalogue's
  // diagnosis.
  EXPECT_NE(actions[1], catalogue->Diagnoses[0]);
  EXPECT_EQ(actions[1]->ID(), "DG_X");
  EXPECT_EQ(actions[2], catalogue->NonMedicinalTreatments.front());
  auto drug = std::dynamic_pointer_cast<MedicinalTreatment>(actions[3]);
  ASSERT_NE(drug, nullptr);
  EXPECT_NE(drug, catalogue->MedicinalTreatments.front());
  EXPECT_EQ(drug->ID(), "D1");
  EXPECT_EQ(drug->Amount(), 2);
  // The amount 2 was written into the copy. Had the shared entry been used, the catalogue would
  // now say 2 for every later reader.
  EXPECT_EQ(catalogue->MedicinalTreatments.front()->Amount(), 1);
  EXPECT_EQ(actions[4]->ActionType(), ActionTypes::Transfer);
  // Name and ID both carry the dictionary text, so code that needs the plain target
  // "Normalstation" cannot take it from this action.
  EXPECT_EQ(actions[4]->Name(), "Normalstation (Innere)");
  EXPECT_EQ(actions[4]->ID(), "Normalstation (Innere)");
}

TEST_F(ExitProcedureTest, AnExaminationTheCatalogueLacksMakesTheProcedureFail) {
  catalogue->Examinations.clear();
  // Registers a new MedicalData copied from the emptied catalogue, so the lookup works on an
  // object that has been without the examination from the start. The transition still names EX1,
  // which leads to the exception instead of a procedure with a gap.
  DataFiles::Instance().MedicalDataFiles[VersionData::CurrentVersion()] = std::make_shared<MedicalData>(*catalogue);
  EXPECT_THROW(exit->GetCorrectProcedure(patient), platform::InvalidOperationException);
}

TEST_F(ExitProcedureTest, TheDebriefNamesTheDiagnosisTheApproachAndThePossibleTransfers) {
  // Compared character by character, including the blanks around the colons. The drug line carries
  // its amount, "Antibiotikum", the label and then 2, while examination and treatment show their
  // names alone.
  EXPECT_EQ(exit->DisplayCorrectActions(patient),
            L::_("Code_CorrectDiagnosesWHB2") + ":  Ambulant erworbene Pneumonie\n\n" + L::_("Code_PossibleApproach") +
                ":\n - Röntgen Thorax\n - Sauerstoff\n - Antibiotikum " + L::_("Code_Amount") + ": 2\n\n" +
                L::_("Code_PossibleTransfer") + " : \n - Normalstation (Innere)");
}

// The level's exit is this Exit, and only the exit room may carry its tag.
TEST(ExitLevelTest, OnlyTheExitRoomMayCarryTheExitTag) {
  // The rightful owner of the tag, contained in both levels, so the fault lies in the second use
  // of the tag and not in a missing exit.
  const std::string room =
      R"({ "id": "x", "name": "Exit", "kind": "Exit", "roomName": "Ausgang", "tag": "Rooms/Exit", "at": [0, 0], "size": [2, 2] })";
  struct Row {
    const char* what;
    const char* text;
  };
  const std::string place = R"({ "id": "p", "name": "Aus", "tag": "Rooms/Exit", "at": [5, 5] })";
  const std::string other =
      R"({ "id": "w", "name": "W", "kind": "RelaxaRoom", "roomName": "Pause", "tag": "Rooms/Exit", "at": [5, 0], "size": [2, 2] })";
  // One text gives the tag to a mere place as well, the other to a second room of another kind;
  // both must be refused.
  for (const std::string& text :
       {R"({ "navmesh": "Hospital/Hospital.obj", "rooms": [)" + room + "], \"places\": [" + place + "] }",
        R"({ "navmesh": "Hospital/Hospital.obj", "rooms": [)" + room + "," + other + "] }"}) {
    SCOPED_TRACE(text);
    try {
      ReadHospitalLevel(text);
      // Reached when reading raised no exception, which has to be reported by hand, as the checks
      // in the catch block would simply not run.
      ADD_FAILURE() << "read";
    } catch (const platform::FormatException& e) {
      // Looks for the sentence about the tag and the room kind. A FormatException for some other
      // reason, such as a mistake in the JSON text, would therefore not pass for the expected one.
      EXPECT_NE(e.MessageText().find("the tag \"Rooms/Exit\" belongs to the room of kind \"Exit\""), std::string::npos)
          << e.MessageText();
    }
  }
}

}  // namespace
