#pragma once

// The patient's bed jobs: walking to a bed and lying in it, waiting for the
// bed of an assigned spot, and the actions of the bed's patient place that
// lay the patient down and let it get up.

#include <string>

#include "characters/NPCAction.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Handle.h"

class Bed;
class PatientController;
class PatientProperties;
class TreatmentRoom;
class BedParking;

// Walks the patient to the bed's patient place, lies it down and keeps it
// there until the job is cancelled; then the patient gets up, frees the
// place and the job ends. The states (iState, saved):
//   0  walk to the patient place (a cancelled job logs kNeverHappens, ends)
//   1  arrived: the place's begin actions (turn, GetIntoBed); cancelled:
//      release the place and check the character, then 200
//   2  lying: AllowReceptionDragDrop is set; waits until cancelled
//   100 cancelled while lying: the place's end action (GetOutOfBed), release
//      the place, check the character, then 200
//   200 (or any other) finished
// A job without bed (or whose bed is gone) finishes with an error.
class GoToBedJob : public Job {
public:
  static constexpr const char* kNeverHappens = "THIS SHOULD NEVER HAPPEN";
  static constexpr int kWalking = 0;
  static constexpr int kArrived = 1;
  static constexpr int kLying = 2;
  static constexpr int kGettingUp = 100;
  static constexpr int kDone = 200;

  // Saved.
  int iState = 0;
  platform::engine::Handle<::Bed> dst_bed;

  GoToBedJob() = default;
  explicit GoToBedJob(::Bed* bed);

  Ptr<NPCAction> OnGetNext() override;
  // The job's update (Job::OnUpdate). A lying patient's frame is one round
  // of the job's pause: the pause started last frame ends, the job hands it
  // out again (kLying) and it starts anew. When every step of that round is
  // the plain one, the round is not run step by step: its outcome is set
  // (see KeepLying).
  void OnUpdate() override;
  // While walking the walk is cancelled; while lying the wait is cancelled
  // and the patient gets up first (iState 100); then the job's cancel.
  void OnCancel() override;
  // The action text, " Room: ", the name of the room of the bed's home spot
  // ("-" without spot or room), " Bed: " and the bed's object name.
  std::string ToString() const override;

private:
  // The lying patient's round of the pause, when it is the plain one: the
  // fast update is on; the job is a GoToBedJob itself and its pause a plain
  // NopAction; the pause is the running sub-action and the previous action,
  // in progress at its first count, for the job's agent; bed and agent are
  // alive. Then the round's outcome is what it leaves already, but the
  // agent's mark (AllowReceptionDragDrop), which is set; answers true.
  // Otherwise it changes nothing and answers false.
  bool KeepLying();
  // The agent as a patient, cast once for the agent it was cast for: a
  // lying patient asks every frame. Valid while that agent lives and is
  // still the job's agent (a live object keeps its address and its type).
  PatientController* AgentAsPatient();
  platform::engine::Handle<NPC> m_castAgent;
  PatientController* m_castPatient = nullptr;
};

// Waits until the assigned spot of a treatment room holds a Ready bed, then
// hands out a GoToBedJob for that bed. The spot is the first of the room's
// bed spots whose BedName equals bedname. A room that is gone, or a name no
// spot carries, logs an error naming room and name and the job finishes.
// A cancelled job finishes (the base's saved cancel flag serves as its own).
class AssignPatientToRoom : public Job {
public:
  // After "BedSpot [" + spot id.
  static constexpr const char* kOccupiedMiddle = "] says it is ready, but the assigned bed is occupied by a patient: [";

  // Saved.
  platform::engine::Handle<TreatmentRoom> room;
  std::string bedname;

  AssignPatientToRoom() = default;
  // Stores the room and the spot's BedName.
  AssignPatientToRoom(TreatmentRoom* room, BedParking* spot);
  AssignPatientToRoom(TreatmentRoom* room, std::string bedName);

  Ptr<NPCAction> OnGetNext() override;
  // The action text, "Room: ", the room's object name, " Bed: " and the bed
  // name.
  std::string ToString() const override;
};

// The begin action of a bed's patient place: links patient and bed, takes
// the patient off its collider and agent, parents it under the place and
// plays "LayDown"; while layer 0 plays kLyingDownState the body is matched
// to the bed's kLayDownTarget from kMatchStart to kMatchEnd; once the state
// is kLyingState PatientEnteredBed is raised (once), the bed patient's path
// follower is switched off and the action finishes.
class GetIntoBed : public NPCAction {
public:
  static constexpr const char* kLayDownTrigger = "LayDown";
  static constexpr const char* kLyingDownState = "stand_to_lying_down2";
  static constexpr const char* kLyingState = "laying_idle_1";
  static constexpr const char* kLayDownTarget = "LayDownTarget";
  static constexpr float kMatchStart = 0.2f;
  static constexpr float kMatchEnd = 0.83f;

  // Saved.
  platform::engine::Handle<::Bed> bed;
  platform::engine::Handle<PatientController> patient;
  // Looked up at start (and again when none, as after a load).
  platform::engine::Handle<platform::engine::Animator> anim;
  platform::engine::Handle<PatientProperties> props;

  GetIntoBed() = default;
  explicit GetIntoBed(::Bed* b) : bed(b) {}

  void OnStart() override;
  void OnUpdate() override;
};

// The end action of a bed's patient place: the bed's patient gets
// "ActionFinished", its collider and path follower back, and the link to
// the bed breaks; finishes once the agent is back in locomotion.
class GetOutOfBed : public NPCAction {
public:
  static constexpr const char* kGetUpTrigger = "ActionFinished";

  // Saved.
  platform::engine::Handle<::Bed> bed;

  GetOutOfBed() = default;
  explicit GetOutOfBed(::Bed* b) : bed(b) {}

  void OnStart() override;
  void OnUpdate() override;
};
