#pragma once

// NurseManagerLogic: a staff job pool. It holds the queue of jobs, the
// staff bound to it, who carries which handed-out job, and one record per
// queued case action, so that an aborted action's job can be withdrawn.

#include <string>
#include <utility>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/BWKEventArgs.h"
#include "baselib/ISavable.h"
#include "hospital/NurseManager.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Handle.h"

class Nurse;
class MoveTarget;

// A staff job pool. Nurses ask it for work (GetJob); the action manager
// queues case actions (AddJob(patient, action)) and withdraws them
// (RemoveJob); hospital code adds ready-made jobs (AddJob(job)).
//
// Order of hand-out: a resuscitation job for the first active patient who
// needs one and whose bed has a free nurse place, then the first valid
// Critical job, then the first valid UserPrioritized one, then the oldest
// valid one. Main thread only.
class NurseManagerLogic : public INurseManagerLogic {
public:
  // One queued case action: its job, catalogue id, run-time id and patient.
  // Saved with the pool (job and patient as references) so that a queued
  // action can still be withdrawn after a load.
  class NM_JobInfo : public platform::Reflectable, public ISavable {
  public:
    Ptr<NPCAction> Job;
    Str ActionID;
    Str ActionRuntimeID;
    platform::engine::Handle<PatientController> Patient;

    NM_JobInfo() = default;
    NM_JobInfo(Ptr<NPCAction> job, Str actionID, Str runtimeID, PatientController* patient);

    // The same text as GetInfo.
    std::string ToString() const;
    // "Patient: " + full name + "\n" + "Aktion: " + catalogue name + "\n" +
    // "Job: " + the job's debug text.
    std::string GetInfo() const;
    // "Job" and "Patient" as saved references, "ActionID", "ActionRuntimeID".
    Ptr<XmlData> Save() override;
    // Restores the ids and resolves both references through the identity
    // registry (a reference that does not resolve stays null).
    void Load(const Ptr<XmlData>& data) override;
  };

  // One handed-out job and the nurse who carries it.
  struct AssignedJob {
    Ptr<NPCAction> Job;
    platform::engine::Handle<Nurse> Carrier;
  };

  // Tag of the idle places this pool's staff wait at.
  std::string IdleTargetTag = "NurseIdleTarget";
  // The queue, oldest first.
  std::vector<Ptr<NPCAction>> outstandingJobs;
  // Jobs handed out with assignment, in hand-out order, with their nurse.
  std::vector<AssignedJob> AssignedJobs;
  // One record per queued case action.
  std::vector<Ptr<NM_JobInfo>> ActionData_Info;

  // ---- the staff bound to the pool

  // The bound staff as the hospital reads them (destroyed ones left out).
  std::vector<Staff*> AssignedNurses() const override;
  // The bound nurses, destroyed ones left out, in the pool's order.
  std::vector<Nurse*> AssignedNurseList() const;
  // Replaces the list of bound nurses (nulls are left out).
  void SetAssignedNurses(const std::vector<Nurse*>& nurses);
  // Binds the nurse (once; null does nothing).
  void AddAssignedNurse(Nurse* nurse);
  // Unbinds the nurse (not bound: nothing).
  void RemoveAssignedNurse(Nurse* nurse);

  // ---- jobs

  // Appends a ready-made job to the queue: no record, no check.
  void AddJob(Ptr<NPCAction> job) override;
  // Wraps the patient's queued case action in a job (an external trip for
  // an Extern action, else a treatment job with its practitioner action),
  // records it and queues it. A Completed or Aborted action or a missing
  // patient or action: an error, nothing queued. A pool without staff: an
  // error naming pool and action, and the job is queued all the same for
  // staff still to come.
  void AddJob(PatientController* patient, const Ptr<ActionData>& action) override;
  // The next job for the nurse (see above); with assign the job leaves the
  // queue and is recorded as carried by the nurse. None when nothing valid
  // waits. Jobs and records of destroyed patients leave first (a warning),
  // and so do the carried jobs of destroyed nurses (an error; an entry
  // gives its work back). With assign, a nurse that is none or destroyed
  // gets none (an error) and the queue stays as it was.
  Ptr<NPCAction> GetJob(Nurse* nurse, bool assign);
  // Some queued job is valid.
  bool JobAvailable();
  // The queue is not empty.
  bool HasJob() const;
  // The queued jobs, in queue order, that are not entries or are valid.
  std::vector<Ptr<NPCAction>> ValidJobs();
  // Withdraws the job of the patient's aborted case action: a queued job
  // leaves the queue together with its record, a carried one is cancelled.
  void RemoveJob(PatientController* patient, const Ptr<ActionData>& action) override;
  // Gives a started case action back: the action is listed once in the
  // patient's OutstandingActions (taken out of every other list), Pending,
  // and queued with a fresh job and record at the end of the queue.
  void PutBack(PatientController* patient, const Ptr<ActionData>& action);
  // Forgets finished carried jobs and the records of finished jobs, the
  // jobs and records of destroyed patients (a warning) and the carried jobs
  // of destroyed nurses (an error; an entry gives its work back).
  void RefreshAssignments();
  // A random idle place of IdleTargetTag (free or not); none with one error
  // when there is no idle-target registry.
  MoveTarget* GetIdlePosition() const;
  // On a Resuscitation event (other events are ignored) every bound nurse
  // pauses its current job and asks again; a destroyed one is skipped with
  // an error.
  void OnResuscitation(BWKEventArgs& args);
  // The debug text of queue, carried jobs and records.
  std::string GetInfo() const;

  // ---- lifecycle and save game

  // Listens to Resuscitation, then the base's.
  void Initialize() override;
  Ptr<SaveGameData> Save() override;
  void Load(const Ptr<LoadGameData>& data) override;

  // Registers NurseManagerLogic and NM_JobInfo with their saved members.
  static void Describe(platform::TypeModule& m);

  // Log texts.
  static constexpr const char* kNullJobsSaving =
      "Outstanding jobs contained null elements while saving! Removed them for safety reasons. This should not "
      "happen!";
  static constexpr const char* kNullJobsLoading =
      "Outstanding jobs contained null elements while loading! Removed them for safety reasons. This should not "
      "happen!";
  static constexpr const char* kNullNurseSaving = "NurseManager contained a null Nurse while saving. This shouldn't happen!";
  static constexpr const char* kNullNurseLoading =
      "NurseManager contained a null Nurse while loading. This shouldn't happen!";

protected:
  void OnDestroy() override;

private:
  BWKDelegate ResuscitationListener();
  void StopListening();
  // Drops jobs and records of destroyed patients (one warning each).
  void DropDestroyedPatients();
  // Takes the carried jobs of destroyed nurses out of AssignedJobs (one
  // error each); an entry or a bare practitioner action among them gives
  // its work back (PutBackInQueue), any other job is dropped.
  void ReleaseJobsOfDestroyedNurses();
  // Records of the patient with this run-time id, in record order.
  std::vector<Ptr<NM_JobInfo>> RecordsOf(PatientController* patient, const Str& runtimeID) const;

  std::vector<platform::engine::Handle<Nurse>> m_assignedNurses;
  bool m_listening = false;
};
