// The patient's situations (IsInState) and the small queries on its
// actions, transfer, room and results.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "casedata/records/CaseData.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "hospital/HospitalLevel.h"
#include "hospital/tests/PatientCasePlaySupport.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using caseplay::Action;
using caseplay::Result;

// Checks what the patient reports about itself by changing one fact at a time in the ward, the
// bed, the action lists or the registry and asking again. Each test begins with a running
// one-state case and a patient that lies in no bed, so a test that needs a bed assigns it itself.
// The table tests on the bed call InFreshBed for each row, which replaces ward, bed and patient
// together; otherwise the change of one row would still act in the next. The other tables reuse
// one patient and reset or overwrite what they vary.
class CasePlayStateTest : public caseplay::CasePlayFixture {
public:
  void SetUp() override {
    CasePlayFixture::SetUp();
    ward = MakeWard("Notaufnahme", {"Bett 1", "Bett 2"});
    patient = StartedPatient(&state);
    bed = ward.beds.front();
  }
  ERHistory& History() { return *patient->GetERHistroy(); }
  // A fresh patient in the bed of a fresh room, both named after the row.
  void InFreshBed(const std::string& row) {
    ward = MakeWard("Station " + row, {"Bett"}, true, {}, {0.0f, 0.0f, 5.0f});
    bed = ward.beds.front();
    // The null argument leaves the state member alone, so after this call it still belongs to the
    // case of the patient from SetUp. A test that edits state must not switch to a fresh bed
    // first.
    patient = StartedPatient(nullptr, "P-" + row);
    patient->SetBed(bed);
  }

  Ward ward;
  // Filled by StartedPatient with the only state of the first patient's case. Results added to its
  // examinations are the ones GetActionResult finds.
  Ptr<StateData> state;
  PatientController* patient = nullptr;
  Bed* bed = nullptr;
};

TEST_F(CasePlayStateTest, AnEmptyListHoldsAndAWalkInWithoutBedIsInTheWaitingRoom) {
  EXPECT_TRUE(patient->IsInState({}));
  EXPECT_TRUE(patient->IsInState({PatientStates::InWaitingRoom}));
  // The values of a list are joined by "and": one that fails makes the whole list fail, as after
  // SetBed below. An empty list has nothing to fail and therefore holds with or without a bed.
  EXPECT_TRUE(patient->IsInState({PatientStates::InWaitingRoom, PatientStates::IsInHospital}));
  patient->SetBed(bed);
  EXPECT_FALSE(patient->IsInState({PatientStates::InWaitingRoom}));
  EXPECT_FALSE(patient->IsInState({PatientStates::InWaitingRoom, PatientStates::IsInHospital}));
  EXPECT_TRUE(patient->IsInState({}));
}

TEST_F(CasePlayStateTest, ReadyForTreatmentAllowsTwoStaffAtTheBedButNotThree) {
  patient->SetBed(bed);
  EXPECT_TRUE(patient->IsInState({PatientStates::ReadyForTreatment}));
  // The three nurse places are filled one after the other, which puts the limit between two and
  // three: two occupants still leave the patient ready, the third ends it.
  StandOn(bed->MoveTargetNurse.Get(), "Schwester A");
  StandOn(bed->MoveTargetNurse2.Get(), "Schwester B");
  EXPECT_TRUE(patient->IsInState({PatientStates::ReadyForTreatment}));
  StandOn(bed->MoveTargetNurse3.Get(), "Schwester C");
  EXPECT_FALSE(patient->IsInState({PatientStates::ReadyForTreatment}));
}

// Each row changes one thing about a patient in its bed (nothing: the
// row "as is") and lists the values that hold afterwards among those that
// read the bed and the actions.
TEST_F(CasePlayStateTest, EachValueReadsItsOwnPartOfTheBedAndTheActions) {
  using S = PatientStates;
  // Every row checks all of these, also the ones it expects to be false. A new value has to be
  // added here and to each row in which it holds.
  const std::vector<S> tested = {S::ReadyForTreatment, S::Extern, S::WaitingForTreatment,
                                 S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget,
                                 S::ReadyForExtern};
  // PractitionerOnBed holds while nobody stands around the bed and ends once the doctor, external
  // or nurse place is taken, so go by the rows and not by the name. The two transfer values differ
  // in one row only: a taken doctor place stops ReadyForTransfer but not
  // ReadyForTransfer_IgnoreDocTarget. An ongoing action blocks transfer and ReadyForExtern unless
  // it is concurrent.
  const struct Row {
    const char* name;
    // Takes the fixture as a parameter because the bed and patient of the row do not exist yet
    // when the table is built; they are looked up when the change runs.
    std::function<void(CasePlayStateTest&)> change;
    std::vector<S> holding;
  } rows[] = {
      {"as is", [](CasePlayStateTest&) {},
       {S::ReadyForTreatment, S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget,
        S::ReadyForExtern}},
      {"away on a trip", [](CasePlayStateTest& t) { t.bed->SetIsExtern(true); },
       {S::Extern, S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget}},
      {"an action outstanding", [](CasePlayStateTest& t) { t.History().OutstandingActions.push_back(Action("U1")); },
       {S::ReadyForTreatment, S::WaitingForTreatment, S::PractitionerOnBed, S::ReadyForExtern}},
      {"a blocking action ongoing", [](CasePlayStateTest& t) { t.History().OngoingActions.push_back(Action("U1")); },
       {S::ReadyForTreatment, S::PractitionerOnBed}},
      {"a concurrent action ongoing",
       [](CasePlayStateTest& t) { t.History().OngoingActions.push_back(Action("U1", true)); },
       {S::ReadyForTreatment, S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget,
        S::ReadyForExtern}},
      {"the doctor place taken", [](CasePlayStateTest& t) { Occupy(t.bed->MoveTargetDoc.Get(), "Arzt"); },
       {S::ReadyForTreatment, S::ReadyForTransfer_IgnoreDocTarget, S::ReadyForExtern}},
      {"the external place taken", [](CasePlayStateTest& t) { Occupy(t.bed->MoveTargetExtern.Get(), "Träger"); },
       {S::ReadyForTreatment}},
      {"one nurse at the bed", [](CasePlayStateTest& t) { StandOn(t.bed->MoveTargetNurse.Get(), "Schwester"); },
       {S::ReadyForTreatment}},
      {"dead",
       [](CasePlayStateTest& t) { t.patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead); },
       {S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InFreshBed(row.name);
    row.change(*this);
    for (S value : tested) {
      SCOPED_TRACE(PatientStatesName(value));
      // A value missing from the row's list is expected to be false. One that is listed in the row
      // but not in tested would never be looked at.
      const bool expected = std::find(row.holding.begin(), row.holding.end(), value) != row.holding.end();
      EXPECT_EQ(patient->IsInState({value}), expected);
    }
  }
}

TEST_F(CasePlayStateTest, TheValuesThatReadTheBedDoNotHoldWithoutOne) {
  using S = PatientStates;
  // Extern belongs here too, since the flag for being away is set on the bed and not on the
  // patient.
  for (S value : {S::ReadyForTreatment, S::PractitionerOnBed, S::ReadyForTransfer, S::ReadyForTransfer_IgnoreDocTarget,
                  S::ReadyForExtern, S::Extern}) {
    SCOPED_TRACE(PatientStatesName(value));
    EXPECT_FALSE(patient->IsInState({value}));
  }
  // The values that read the stay record hold without a bed.
  EXPECT_TRUE(patient->IsInState({S::IsInHospital}));
  History().OutstandingActions.push_back(Action("U1"));
  EXPECT_TRUE(patient->IsInState({S::WaitingForTreatment}));
  // A remaining time above zero means the patient is still on its way. This comes last because it
  // changes the stay record that the checks above rely on.
  History().TimeTillERArrival = 5;
  EXPECT_FALSE(patient->IsInState({S::IsInHospital}));
}

TEST_F(CasePlayStateTest, AnUnadmittedPatientWaitsInTheListOfItsArrivalType) {
  using S = PatientStates;
  // The arrival type picks the list that counts: the waiting room for unassisted patients, the
  // unassigned emergencies for the ambulance. Being in the other list does not help, and the right
  // list is not enough while the arrival is still 10 away.
  const struct {
    const char* arrival;
    bool waiting;
    bool unassigned;
    bool arrived;
    bool holds;
  } rows[] = {
      {StaticStrings::AT_Unassisted, true, false, true, true},
      {StaticStrings::AT_Unassisted, false, true, true, false},
      {StaticStrings::AT_Unassisted, true, false, false, false},
      {StaticStrings::AT_Ambulance, false, true, true, true},
      {StaticStrings::AT_Ambulance, true, false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.arrival) + (row.waiting ? " waiting" : "") + (row.unassigned ? " unassigned" : "") +
                 (row.arrived ? "" : " not arrived"));
    // The same patient serves all rows, so both lists are emptied first. Without this the waiting
    // room entry of the first row would make the second row hold, which expects false.
    registry->WaitingRoom.Clear();
    registry->UnassignedEmergencies.Clear();
    patient->CaseData()->SetArrivalType(std::string(row.arrival));
    History().TimeTillERArrival = row.arrived ? 0 : 10;
    if (row.waiting) registry->WaitingRoom.Add(patient);
    if (row.unassigned) registry->UnassignedEmergencies.Add(patient);
    EXPECT_EQ(patient->IsInState({S::UnadmittedPatient}), row.holds);
  }
}

TEST_F(CasePlayStateTest, AnUnadmittedEmergencyLiesInAStandingBedOfTheAmbulanceBay) {
  using S = PatientStates;
  auto* bay = MakeRoom<PlainRoom>("Liegendanfahrt", {}, {0.0f, 0.0f, -5.0f});
  // The kind of the room is what counts: the same patient in a bed of the ward does not qualify.
  bay->Kind = RoomTypes::AmbulanceWaitingRoom;
  BedParking* spot = MakeSpot(bay, "RTW 1");
  Frames(1);
  Bed* arrived = PlaceBed(spot);
  Frames(1);
  EXPECT_FALSE(patient->IsInState({S::UnadmittedEmergencyPatient}));  // no bed
  patient->SetBed(bed);
  EXPECT_FALSE(patient->IsInState({S::UnadmittedEmergencyPatient}));  // a treatment room
  patient->SetBed(nullptr);
  patient->SetBed(arrived);
  EXPECT_TRUE(patient->IsInState({S::UnadmittedEmergencyPatient}));
  // Only the moving flag changes here, so patient, bed and bay are still the ones that held a line
  // earlier.
  arrived->SetIsMoving(true);
  EXPECT_FALSE(patient->IsInState({S::UnadmittedEmergencyPatient}));
}

// Each id sits in exactly one list. It is asked for once with only that list switched on and once
// with only the other two, so a flag that reads the wrong list fails in both rows. CT_1 is in none
// and stays false with all three on.
TEST_F(CasePlayStateTest, ActionRunningLooksOnlyInTheChosenLists) {
  History().OutstandingActions.push_back(Action("Lab_1"));
  History().OngoingActions.push_back(Action("US_1"));
  History().FinishedActions.push_back(Action("Roe_1"));
  const struct {
    const char* id;
    bool outstanding, ongoing, finished;
    bool running;
  } rows[] = {
      {"Lab_1", true, false, false, true},  {"Lab_1", false, true, true, false}, {"US_1", false, true, false, true},
      {"US_1", true, false, true, false},   {"Roe_1", false, false, true, true}, {"Roe_1", true, true, false, false},
      {"CT_1", true, true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.id) + (row.outstanding ? " o" : "") + (row.ongoing ? " g" : "") +
                 (row.finished ? " f" : ""));
    EXPECT_EQ(patient->ActionRunning(row.id, row.outstanding, row.ongoing, row.finished), row.running);
  }
}

TEST_F(CasePlayStateTest, ATransferWaitsForTheBedTheReceptionTheArrivalAndTheOutstandingActions) {
  // AllowTransfer is not the same test as ReadyForTransfer. A non-concurrent ongoing action still
  // allows a transfer here but ends ReadyForTransfer, while a bed away on a trip forbids it here
  // and leaves ReadyForTransfer true.
  const struct Row {
    const char* name;
    std::function<void(CasePlayStateTest&)> change;
    bool allowed;
  } rows[] = {
      {"in its bed", [](CasePlayStateTest&) {}, true},
      {"an action outstanding", [](CasePlayStateTest& t) { t.History().OutstandingActions.push_back(Action("U1")); },
       false},
      {"an action ongoing", [](CasePlayStateTest& t) { t.History().OngoingActions.push_back(Action("U1")); }, true},
      {"away on a trip", [](CasePlayStateTest& t) { t.bed->SetIsExtern(true); }, false},
      {"the bed moving", [](CasePlayStateTest& t) { t.bed->SetIsMoving(true); }, false},
      {"no drag and drop", [](CasePlayStateTest& t) { t.patient->AllowReceptionDragDrop = false; }, false},
      {"not yet arrived", [](CasePlayStateTest& t) { t.History().TimeTillERArrival = 30; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InFreshBed(row.name);
    row.change(*this);
    EXPECT_EQ(patient->AllowTransfer(), row.allowed);
  }
}

TEST_F(CasePlayStateTest, OnlyATreatmentRoomWithAPatientOfTheOtherGenderIsShared) {
  PatientController* neighbour = StartedPatient(nullptr, "P2");
  patient->Patient_Data()->SetGender(Genders::Female);
  // Without a bed the patient is in no room.
  EXPECT_FALSE(patient->SharesRoomWithOppositGender());
  patient->SetBed(ward.beds[0]);
  EXPECT_FALSE(patient->SharesRoomWithOppositGender());  // the other bed is empty
  neighbour->SetBed(ward.beds[1]);
  // The patient is female, and Random counts as different from her. So the rule is "not the same
  // gender", not "exactly the opposite one".
  const struct {
    Genders other;
    bool shared;
  } rows[] = {{Genders::Male, true}, {Genders::Female, false}, {Genders::Random, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.other));
    neighbour->Patient_Data()->SetGender(row.other);
    EXPECT_EQ(patient->SharesRoomWithOppositGender(), row.shared);
  }
}

TEST_F(CasePlayStateTest, AResultComesFromTheCaseEngineOrIsAnErrorAndNone) {
  state->Examinations().Add(Result("KU_1", "Bauch weich", 5));
  Ptr<ActionResult> found = patient->GetActionResult("KU_1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Text(), Str("Bauch weich"));
  // The capture starts after the successful lookup, so the error it holds comes from KU_9. An
  // unknown id gives null and no exception, which callers have to check.
  LogCapture log;
  EXPECT_EQ(patient->GetActionResult("KU_9"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not find a result for: [KU_9]. This should never happen!"));
}

}  // namespace
