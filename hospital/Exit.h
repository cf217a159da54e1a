#pragma once

// Exit: the room through which every patient leaves the department
// (released, transferred to a station, dead, or sent to another hospital).

#include <memory>
#include <string>
#include <vector>

#include "hospital/Room.h"

class ActionData;
class KOVANT_NPC;
class PatientController;

// The exit. The patient registry sets a patient's transfer target
// (ERHistory TransferTo) and hands the patient here: the exit scores the
// decision against the case, stops the case, stamps the release time, hands
// the case to the finished cases and moves the patient out. A released
// patient walks to the exit's MoveTarget and disappears; a dead or
// transferred patient is wheeled out in its bed by a nurse of its ward and a
// fresh bed is requested for the emptied spot; a patient sent to another
// hospital is destroyed at once with its bed. Visitors of the crowd walk to
// the exit's MoveTarget. The exit saves only its base record.
class Exit : public Room {
public:
  // The tag of the exit's object.
  static constexpr const char* kTag = "Rooms/Exit";
  // The tag of the object whose MoveTarget wheeled-out beds are pushed to.
  static constexpr const char* kExternalRoomTag = "ExternalRoom";
  // CanAddPatient's refusal for a patient without a bed.
  static constexpr const char* kNoBedRefusal =
      "Sie können den Patienten nicht entlassen, bevor Sie ihn aufgenommen haben.";
  // Score texts.
  static constexpr const char* kNotAdmitted = "Notfall nicht aufgenommen";
  static constexpr const char* kReleased = "Patienten entlassen";
  static constexpr const char* kDied = "Patient verstorben";
  // Case log lines.
  static constexpr const char* kReleasedCorrectly = "Patient released correctly";
  static constexpr const char* kReleasedIncorrectly = "Patient released incorrectly";
  static constexpr const char* kCorrectTransfer = "Correct transfer to: ";
  static constexpr const char* kWrongTransfer = "Wrong transfer to: ";
  // The evaluation event of a departure.
  static constexpr const char* kEvaluationEvent = "Transfer";

  // The exit of the running scene: the Exit on the object tagged kTag; null
  // when there is none.
  static Exit* Find();

  // Null: false. A patient: AddPatient, true. A visitor of the crowd: walks
  // to the exit's MoveTarget without locking it, true. Anybody else: false.
  bool AddCharacter(KOVANT_NPC* character) override;
  // The departure: the patient leaves the active patients, is scored and
  // moved out (CalculatReleaseScore), its case's state machines stop, the
  // case's TimeOfRelease is stamped, the finished cases take the case and
  // the evaluation event "Transfer" is written when evaluation is on. True
  // for a patient; null is refused with an error (false).
  bool AddPatient(PatientController* patient);
  RoomTypes GetRoomType() override { return RoomTypes::Exit; }
  // kNoBedRefusal for a patient without a bed, else the allowed marker.
  std::string CanAddPatient(PatientController* patient) override;

  // Scores the departure by the stay's TransferTo and starts the way out:
  // - "Release_DifHospital": one record kNotAdmitted, Wrong, CaseComplete;
  //   the bed is destroyed (the patient lies in it);
  // - containing "Release": kReleased, Correct when a state of the main
  //   state machine lists "Release", else Wrong; the patient walks out to
  //   the exit's MoveTarget and is destroyed;
  // - "Morgue": kDied, Wrong; TransferPatient;
  // - a station: the id, Correct when a state of the main machine lists it,
  //   else Wrong; TransferPatient.
  // A step on the bed of a patient without one is an error, and the patient
  // is destroyed at once.
  void CalculatReleaseScore(PatientController* patient);
  // The wheel-out: the bed is marked away and a nurse of the patient's ward
  // pool runs the nine-step chain (walk to the bed's porter place, turn to
  // it, grab, pull, a new bed for the home spot, push to the object tagged
  // kExternalRoomTag, let go, release the place, destroy the bed with the
  // patient). A patient without a bed: an error, and the patient is
  // destroyed at once; a dead one bound for "Morgue" (it died outside a
  // bed) goes without an error at the end of the frame.
  void TransferPatient(PatientController* patient);

  // The correct procedure of the patient's case as actions: per transition
  // of the main machine's correct procedure its examinations, the correct
  // diagnosis once (after the first transition's examinations), its
  // treatments and its drugs (with the minimum amount), then the first
  // transfer of the correct end state. An examination, treatment or drug
  // the catalogue lacks raises platform::InvalidOperationException.
  std::vector<std::shared_ptr<ActionData>> GetCorrectProcedure(PatientController* patient);
  // The debrief text of the patient's case (the correct diagnosis, the
  // possible approach and the possible transfers). A case without a correct
  // diagnosis leaves the diagnosis's name empty.
  std::string DisplayCorrectActions(PatientController* patient);
};

// Registers the Exit in the type registry (with the room types), once per
// process.
void RegisterExitTypes();
