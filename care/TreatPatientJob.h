#pragma once

// TreatPatientJob: the staff pool's job around one queued case action. It
// walks the nurse to a free place at the patient's bed, checks that the
// treatment can be given and that nothing more urgent waits, plays the care
// animation while the practitioner action runs and frees the place again.

#include <memory>
#include <string>
#include <vector>

#include "characters/JSM.h"
#include "characters/NPCAction.h"
#include "hospital/NurseManager.h"
#include "platform/engine/Handle.h"

class ActionData;
class Bed;
class MoveTarget;
class NurseManagerLogic;
class PatientController;
class PractitionerAction;
namespace platform {
class TypeModule;
}

// The states, in order: "Start" (walk to the bed's first free nurse place,
// unlocked), "MTBlocked", "CheckIfTreatmentPossible", "CheckJobPriority",
// "TurnTo", "Anim" ("Treat"), "NurseAction" (the practitioner action),
// "AnimStop", "ReleaseMT", "Check", "Finish". A step that aborts without an
// abort state goes on with its success state, so an aborted case action
// still leads through the clean-up steps.
//
// Cancel rule: the next state is "AnimStop" until it was entered, then
// "ReleaseMT" until it was entered, then "Check"; a cancelled job therefore
// stops the animation, frees the place and checks the character, skipping
// what it has done already.
//
// Saved: the framework record plus the practitioner action's patient, pool,
// run-time id and info, and (as marked members) the practitioner action,
// the bed, the chosen place, the state machine and the failed walks. A
// loaded job builds its states again and goes on where it stood; its case
// action is found again by run-time id in the patient's action manager.
class TreatPatientJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // Log texts.
  static constexpr const char* kBedMissing = "TreatPatientJob: Bed is null!";
  static constexpr const char* kHigherPriority = "Found a higher priority";
  static constexpr const char* kFixThis = "FIX THIS!";
  static constexpr const char* kAborted = "TreatPatientJob aborted: ";
  // The route of an oral drug, which an unconscious patient cannot take.
  static constexpr const char* kOralRoute = "p.o.";
  // Walks that end before an unreachable place (the place still free): a
  // retry after this many game seconds, and the last try gives up.
  static constexpr int kRetrySeconds = 1;
  static constexpr int kReachAttempts = 5;

  // The wrapped step that performs the case action.
  Ptr<PractitionerAction> NurseAction;
  // The machine, built on start and on load.
  Ptr<JSM> jsm = std::make_shared<JSM>();
  // Walks that ended before a place that stayed free.
  int failedWalks = 0;

  // For loading only.
  TreatPatientJob() = default;
  // The job of the step at the patient's bed; without a bed the error
  // kBedMissing (the bed is taken from the patient later when it has one).
  TreatPatientJob(Ptr<PractitionerAction> action, ::Bed* bed);

  // "DataAction [" + action id + "] " + the action's catalogue name.
  std::string ToString() const override;
  // The framework record, then the practitioner action's references.
  Ptr<XmlData> Save() override;
  // Restores the practitioner action's references and builds the states
  // again (the machine's position comes back with the marked members).
  void Load(const Ptr<XmlData>& data) override;
  // The case action's priority.
  ActionPriorities GetPriority() const override;
  // Without practitioner action the error kFixThis; otherwise logs
  // kAborted, gives the action back to the pool and refreshes its
  // assignments.
  void OnAbort() override;
  // Cancels the machine (cancel rule), the running step, and refreshes the
  // pool's assignments.
  void OnCancel() override;
  // Builds the machine.
  void OnStart() override;
  // Refreshes the pool's assignments.
  void OnFinish() override;
  Ptr<NPCAction> OnGetNext() override { return jsm ? jsm->GetNext(*this) : nullptr; }
  // Watches the running practitioner action: its patient gone or no longer
  // active aborts the case action or the step (logged); a case action that
  // has ended while the step still runs (a loaded step) ends the step.
  // Then the framework's update.
  void OnUpdate() override;
  // A job that has aborted itself stays Aborted when it ends.
  void Finish() override;
  // The practitioner action's ids plus the bed's.
  std::vector<std::string> RequiredIDs() const override;

  // True when the bed (the patient's, once it has one) holds this job's
  // patient, the patient is ReadyForTreatment, the bed is not away and one
  // of its nurse places is free.
  bool Valid() override;
  // OnAbort (the action goes back to the pool), then the job is cancelled.
  void PutBackInQueue() override;
  // Cancels the job, aborts the case action in the bed patient's action
  // manager, runs OnAbort (the action goes back to the pool, Pending in
  // OutstandingActions) and cancels again (no effect).
  void PauseCurrent() override;

  // The patient's bed at queue time (replaced by the patient's current bed).
  ::Bed* GetBed() const;
  void SetBed(::Bed* value);
  // The nurse place chosen at the bed.
  ::MoveTarget* GetTarget() const;
  void SetTarget(::MoveTarget* value);

  // Registers the class with its marked members.
  static void Describe(platform::TypeModule& m);

private:
  void Build();
  // The states that decide.
  JSM::SC StartState();
  JSM::SC BlockedState();
  JSM::SC TreatmentPossibleState();
  JSM::SC JobPriorityState();
  JSM::SC NurseActionState();
  Str CancelState() const;
  // The step of a state function that may have cancelled the job: the
  // machine records the state being entered, and the state the cancel
  // chose follows (unless the step names its own).
  JSM::SC AfterCancel(JSM::SC step, const Str& entered) const;

  // The practitioner action's patient and pool, and its case action (found
  // again by run-time id after a load).
  PatientController* Patient() const;
  ::NurseManagerLogic* Pool() const;
  Ptr<ActionData> CaseAction() const;
  // The patient lying in the bed, else the practitioner action's.
  PatientController* BedPatient() const;
  // Aborts the case action in the bed patient's action manager (when bed,
  // patient, manager and action exist).
  void AbortCaseAction() const;
  // Cancels the job when it runs and is not cancelled yet.
  void CancelOnce();
  void RefreshPool() const;
  std::string AgentName() const;
  std::string BedName() const;

  platform::engine::Handle<::Bed> bed;
  platform::engine::Handle<::MoveTarget> target;
  // The run-time id of a loaded case action still to be found.
  Str m_runtimeID;
};
