// The treatment room: its spots and beds collected on every call, the
// start-up checks, the admission test, and placing a walk-in or a patient
// on its stretcher at a named spot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/records/ActionData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "characters/StockActions.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "baselib/Manager.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

// Supplies patients, rooms and the nurse pool from the shared fixture, and adds the stretcher
// set-up that separates a patient brought in on a bed from a walk-in.
class TreatmentRoomTest : public hosptest::PatientFixture {
protected:
  // A stretcher (a bed away from any spot) with the patient linked to it.
  static Bed* OnStretcher(PatientController* patient) {
    // The name "Trage" doubles as a marker: a takeover renames the stretcher after the spot, so a
    // stretcher still called "Trage" was not placed.
    Bed* stretcher = MakeBed("Trage", nullptr, {0.0f, 0.0f, -8.0f});
    Frames(1);
    patient->SetBed(stretcher);
    return stretcher;
  }
  // Keeps the order of the spots, so comparisons check the order as well as the selection.
  static std::vector<std::string> Names(const std::vector<BedParking*>& spots) {
    std::vector<std::string> names;
    for (BedParking* spot : spots) names.push_back(spot->BedName);
    return names;
  }
};

TEST_F(TreatmentRoomTest, StartUpLogsAMissingBedSpotAndAMissingNursePool) {
  // The pool is taken away before the room is made, since the room checks for it as it starts up.
  Manager::GetManager<NurseManager>()->NurseManagerLogic = nullptr;
  LogCapture log;
  MakeRoom<TreatmentRoom>("Raum 3");
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Room Raum 3has no bed spot!"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "NurseManager is not set"));
}

TEST_F(TreatmentRoomTest, StartUpIsSilentWithASpotAndAWardPool) {
  // Opened before the ward is built, so that messages logged while it is being made are caught
  // too.
  LogCapture log;
  Ward ward = MakeWard("Raum 3", {"Bett 1"});
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "has no bed spot!"));
  EXPECT_FALSE(log.Contains(LogLevel::Error, "NurseManager is not set"));
  // Every treatment room answers with the same pool.
  EXPECT_EQ(ward.room->NurseManager(), pool);
  EXPECT_EQ(MakeRoom<ShockRoom>("Schockraum")->NurseManager(), pool);
}

TEST_F(TreatmentRoomTest, SpotsAndBedsAreCollectedAgainOnEveryCall) {
  Ward ward = MakeWard("Raum 3", {"Bett 1", "Bett 2"});
  EXPECT_EQ(Names(ward.room->BedSpots()), (std::vector<std::string>{"Bett 1", "Bett 2"}));
  EXPECT_EQ(ward.room->Beds(), ward.beds);

  // The room is changed after its first answers and is not told about it; a list kept from the
  // first call would miss the new spot and still hold the removed bed.
  MakeSpot(ward.room, "Bett 3", 4.0f);
  Bed* wheeledAway = ward.beds[0];
  // Taking the bed out of the room's hierarchy is enough for it to stop counting, although the bed
  // itself still exists. Its spot stays in the list of spots.
  wheeledAway->GetTransform()->SetParent(nullptr);
  EXPECT_EQ(Names(ward.room->BedSpots()), (std::vector<std::string>{"Bett 1", "Bett 2", "Bett 3"}));
  EXPECT_EQ(ward.room->Beds(), (std::vector<Bed*>{ward.beds[1]}));
}

// The first three spots each drop out for a different reason, which leaves "Bett 4" and "Bett 5".
// A spot whose bed is assigned but not yet used does not count as free.
TEST_F(TreatmentRoomTest, ReadyAndEmptyBedsAreTheReadySpotsWhoseBedIsFree) {
  Ward ward = MakeWard("Raum 3", {"Bett 1", "Bett 2", "Bett 3", "Bett 4", "Bett 5"});
  ward.spots[0]->SetDirty();                                      // Dirty
  MakePatient("P1")->SetBed(ward.beds[1]);                         // a patient lies in it
  registry->AssignToBed(MakePatient("P2"), ward.room, "Bett 3");   // assigned, nobody in it yet
  Frames(1);
  EXPECT_EQ(Names(ward.room->GetReadyAndEmptyBeds()), (std::vector<std::string>{"Bett 4", "Bett 5"}));
}

// An empty treatment list is not enough for admission: the patient must also be Alive.
// Resuscitated gets the same refusal as Dead.
TEST_F(TreatmentRoomTest, TheDeathTestComesBeforeTheTreatmentTest) {
  TreatmentRoom* room = MakeRoom<TreatmentRoom>("Raum 3");
  struct Case {
    const char* name;
    PatientData::AliveState alive;
    bool actionRunning;
    bool concurrent;
    std::string answer;
  };
  const std::string dead = "Diese Aktion kann nicht mit toten Patienten ausgeführt werden!";
  const std::string busy = "Diese Aktion kann nicht mit Patienten in Behandlungen ausgeführt werden!";
  // The row "dead, in treatment" settles the order, because both refusals apply to it and the one
  // about death has to win.
  const std::vector<Case> cases = {
      {"alive, idle", PatientData::AliveState::Alive, false, false, StaticStrings::CanAddPatient},
      {"alive, in treatment", PatientData::AliveState::Alive, true, false, busy},
      {"alive, only a concurrent action", PatientData::AliveState::Alive, true, true, StaticStrings::CanAddPatient},
      {"dead, in treatment", PatientData::AliveState::Dead, true, false, dead},
      {"resuscitated, idle", PatientData::AliveState::Resuscitated, false, false, dead},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatientController* patient = MakePatient("P" + std::to_string(++n));
    patient->Patient_Data()->SetAlive(c.alive);
    if (c.actionRunning) {
      auto action = std::make_shared<ActionData>();
      // A concurrent action does not count as treatment, so a patient whose single running action
      // is concurrent is still admitted.
      action->SetConcurrent(c.concurrent);
      patient->GetERHistroy()->OngoingActions.push_back(action);
    }
    EXPECT_EQ(room->CanAddPatient(patient), c.answer);
  }
  // No patient gets the refusal for the dead, so callers receive a text here too and not a crash.
  EXPECT_EQ(room->CanAddPatient(nullptr), dead);
}

TEST_F(TreatmentRoomTest, AWalkInGetsAJobWaitingForItsSpot) {
  // The false leaves both spots without beds. A walk-in is accepted all the same, because it is
  // given a job for the spot and not put into a bed at once.
  Ward ward = MakeWard("Raum 3", {"Bett 1", "Bett 2"}, false);
  PatientController* patient = MakePatient("P1");

  // True means that the request was taken on, not that the patient has already arrived.
  EXPECT_TRUE(ward.room->AddCharacter(patient, "Bett 2"));

  auto job = std::dynamic_pointer_cast<AssignPatientToRoom>(patient->CurrentAction());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->room.Get(), ward.room);
  EXPECT_EQ(job->bedname, "Bett 2");
}

// The stretcher replaces the spot's bed: it takes the spot's name, stays linked to the patient,
// and the bed that stood there is destroyed.
TEST_F(TreatmentRoomTest, APatientOnItsStretcherTakesOverTheReadySpotsBed) {
  Ward ward = MakeWard("Raum 3", {"Bett 1", "Bett 2"});
  PatientController* patient = MakePatient("P1");
  Bed* stretcher = OnStretcher(patient);
  Bed* spotBed = ward.beds[1];
  LogCapture log;

  EXPECT_TRUE(ward.room->AddCharacter(patient, "Bett 2"));

  EXPECT_EQ(stretcher->GetGameObject()->Name(), "Bett 2");
  // Right after the call the spot has lost its own bed, and the renamed stretcher does not yet
  // count as parked there, so the state is Empty and not Ready.
  EXPECT_EQ(ward.spots[1]->State(), BedParkingState::Empty);
  EXPECT_EQ(patient->Bed(), stretcher);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  // A handle reads as null once its object is destroyed, which a raw pointer cannot show. It is
  // made before the frame in which the destruction takes effect.
  platform::engine::Handle<Bed> gone = spotBed;
  Frames(1);
  EXPECT_EQ(gone.Get(), nullptr);
  // The other spot keeps its bed.
  EXPECT_EQ(ward.spots[0]->State(), BedParkingState::Ready);
}

// Here the spot's bed and the patient's bed are the same object. Treating this as a takeover would
// destroy the bed the patient lies in.
TEST_F(TreatmentRoomTest, APatientAlreadyInTheSpotsBedKeepsIt) {
  Ward ward = MakeWard("Raum 3", {"Bett 1"});
  PatientController* patient = MakePatient("P1");
  patient->SetBed(ward.beds[0]);
  platform::engine::Handle<Bed> bed = ward.beds[0];
  LogCapture log;

  EXPECT_TRUE(ward.room->AddCharacter(patient, "Bett 1"));

  // A destruction requested by the call would show after this frame, so the bed is checked
  // afterwards.
  Frames(1);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  ASSERT_NE(bed.Get(), nullptr);
  EXPECT_EQ(patient->Bed(), ward.beds[0]);
  EXPECT_EQ(ward.spots[0]->State(), BedParkingState::Ready);
}

// A takeover needs a Ready spot. In the other three states the call must return false and leave
// stretcher, spot and the spot's bed as they were.
TEST_F(TreatmentRoomTest, AStretcherAtASpotThatIsNotReadyIsRefused) {
  struct Case {
    const char* name;
    BedParkingState state;
  };
  int n = 0;
  for (const Case& c : {Case{"Empty", BedParkingState::Empty}, Case{"Dirty", BedParkingState::Dirty},
                        Case{"BedIsOnTheWay", BedParkingState::BedIsOnTheWay}}) {
    SCOPED_TRACE(c.name);
    const std::string roomName = "Raum " + std::to_string(++n);
    // The ward gets a bed except in the Empty case, where the spot has to start without one.
    Ward ward = MakeWard(roomName, {"Bett 1"}, c.state != BedParkingState::Empty);
    BedParking* spot = ward.spots[0];
    if (c.state == BedParkingState::Dirty) spot->SetDirty();
    if (c.state == BedParkingState::BedIsOnTheWay) {
      // The spot is led through Dirty and Empty before the bed is announced, so its own former bed
      // becomes the one on the way.
      spot->SetDirty();
      spot->SetEmpty();
      spot->SetBedIsOnTheWay(ward.beds[0]);
    }
    // Confirms the set-up, so a later failure points to the refusal and not to a spot in the wrong
    // state.
    ASSERT_EQ(spot->State(), c.state);
    PatientController* patient = MakePatient("P" + std::to_string(n));
    Bed* stretcher = OnStretcher(patient);
    // The Empty case has no bed to index, so its handle stays null and the survival check below is
    // skipped.
    platform::engine::Handle<Bed> spotBed = ward.beds.empty() ? nullptr : ward.beds[0];
    LogCapture log;

    EXPECT_FALSE(ward.room->AddCharacter(patient, "Bett 1"));

    // The whole list is compared, so a second error would fail the test too.
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"WHAT NOW??"}));
    EXPECT_EQ(stretcher->GetGameObject()->Name(), "Trage");
    EXPECT_EQ(spot->State(), c.state);
    // Gives a wrongly requested destruction of the spot's bed the time to show.
    Frames(1);
    if (!ward.beds.empty()) {
      EXPECT_NE(spotBed.Get(), nullptr);
    }
  }
}

TEST_F(TreatmentRoomTest, ABedNameNoSpotCarriesIsAnErrorAndNobodyIsPlaced) {
  struct Case {
    const char* name;
    bool onStretcher;
    std::string bedName;
    std::vector<std::string> errors;
  };
  // An empty name logs two errors in this order: first the one about the name itself, then the
  // failed search, which runs all the same and prints empty brackets.
  const std::vector<Case> cases = {
      {"walk-in, unknown name", false, "Bett 9", {"TreatmentRoom [Raum 3] has no bed spot named [Bett 9]"}},
      {"stretcher, unknown name", true, "Bett 9", {"TreatmentRoom [Raum 3] has no bed spot named [Bett 9]"}},
      {"walk-in, no name",
       false,
       "",
       {"The bed name is null or empty! this should not happen", "TreatmentRoom [Raum 3] has no bed spot named []"}},
  };
  // One ward serves all the cases, because a refused call must leave it unchanged; the Ready check
  // at the end of each round confirms that.
  Ward ward = MakeWard("Raum 3", {"Bett 1"});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatientController* patient = MakePatient("P" + std::to_string(++n));
    Bed* stretcher = c.onStretcher ? OnStretcher(patient) : nullptr;
    // A fresh capture for each round, opened after the patient is set up, so the exact comparison
    // sees just the errors of this call.
    LogCapture log;

    EXPECT_FALSE(ward.room->AddCharacter(patient, c.bedName));

    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
    // Neither a current action nor a replacement may be left behind, or the patient would set off
    // for a spot that does not exist.
    EXPECT_EQ(patient->CurrentAction(), nullptr);
    EXPECT_EQ(patient->GetReplacementActionOrNull(), nullptr);
    if (stretcher != nullptr) {
      EXPECT_EQ(stretcher->GetGameObject()->Name(), "Trage");
    }
    EXPECT_EQ(ward.spots[0]->State(), BedParkingState::Ready);
  }
  // The one-argument form passes no name.
  LogCapture log;
  EXPECT_FALSE(ward.room->AddCharacter(MakePatient("P9")));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The bed name is null or empty! this should not happen"));
}

// A sitter is a character but not a patient, and null is no character at all. Both are refused
// even though the named spot exists and is Ready.
TEST_F(TreatmentRoomTest, OnlyPatientsArePlaced) {
  Ward ward = MakeWard("Raum 3", {"Bett 1"});
  EXPECT_FALSE(ward.room->AddCharacter(MakeSitter("Besucher"), "Bett 1"));
  EXPECT_FALSE(ward.room->AddCharacter(nullptr, "Bett 1"));
  EXPECT_EQ(ward.spots[0]->State(), BedParkingState::Ready);
}

}  // namespace
