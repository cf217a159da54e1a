#pragma once

// PatientEnterJob: a walk-in patient walks to the reception, its case
// starts there, it takes a free seat of the waiting room and sits until a
// replacing job cancels it.

#include <string>

#include "characters/JSM.h"
#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class MoveTarget;
class PatientController;
class WaitingRoom;

// The walk-in job, driven by a job state machine:
//   "Start"  walk to the reception (no lock) and turn to it          -> "1"
//   "1"      at the reception: no waiting room yet: a pause, "1" again;
//            else the case state machine starts (once) and a free seat
//            is asked for. Seat: walk there (locking it), the patient is
//            registered as waiting                                   -> "2"
//            No seat: the full-department message (once per job), a
//            pause of kAskAgainSeconds game seconds at the reception -> "1"
//            (the patient stays in no list until it has a seat)
//   "2"      the seat's begin action (the patient sits down)         -> "3"
//   "3"      a one-frame pause, kept (the patient sits)
//   "Cancel" stop the animation, free the seat, check the character  -> "Finish"
//   "Finish" the job ends
// A cancel while walking to the reception logs kMissingImplementation and
// ends the job (its walk stops); in "1" or "2" the running sub-action is
// cancelled and the job goes to "Cancel".
class PatientEnterJob : public Job {
public:
  static constexpr const char* kFullDepartment =
      "Die Notaufnahme ist voll und es können keine weiteren Patienten aufgenommen werden. Gucken Sie doch mal "
      "nach ob eventuell Patienten schon entlassen werden können";
  static constexpr const char* kSender = "Triage";
  static constexpr const char* kMissingImplementation = "Missing Implementation";
  static constexpr const char* kWaitingRoomTag = "Rooms/WaitingRoom";
  // How long a patient without a seat waits at the reception before it
  // asks again, in game seconds.
  static constexpr int kAskAgainSeconds = 10;

  // The reception place (given at construction; after a load, the
  // spawner's MoveTargetPatients).
  platform::engine::Handle<MoveTarget> reception;
  // The job state machine, made when the job starts (or loads).
  Ptr<JSM> jsm;

  // For loading.
  PatientEnterJob() = default;
  explicit PatientEnterJob(MoveTarget* receptionPlace);

  // A new JSM, its states, then the base start (a loaded job keeps the
  // machine it resumed with).
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  // The machine's cancel (which chooses the state), then the base cancel.
  void OnCancel() override;
  // The base action record only.
  Ptr<XmlData> Save() override;
  // A JSM and its states, then the base record. The machine resumes (when
  // the loaded job first asks for an action, once the save game's links are
  // restored) in "3" when the patient holds a seat (occupies or walks to
  // one), else at "Start" with the spawner's reception.
  void Load(const Ptr<XmlData>& data) override;

  // The full-department message was sent by this job.
  bool FullMessageSent() const { return m_fullMessageSent; }

private:
  // Builds the states and the cancel function into jsm.
  void CreateSM();
  JSM::SC State1();
  // The seat the patient occupies or has locked, if any.
  MoveTarget* HeldSeat() const;
  PatientController* Patient() const;

  // Picks the state a loaded job goes on with.
  void Resume();

  platform::engine::Handle<MoveTarget> m_seat;
  bool m_caseStarted = false;
  bool m_fullMessageSent = false;
  // Made by Load: OnStart keeps the machine, the first action resumes.
  bool m_loaded = false;
  bool m_resumePending = false;
};
