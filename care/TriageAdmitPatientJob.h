#pragma once

// TriageAdmitPatientJob: the triage nurse walks up to a seated patient,
// treats it for a while and assigns it a bed.

#include "baselib/BaseTypes.h"
#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class PatientController;
namespace platform {
class TypeModule;
}

// One admission. OnGetNext hands out, by index: 0 a walk to the patient's
// seat with mo, 1 a turn toward the seat's occupant, 2 the "Treat"
// animation, 3 a wait of timeToAdmit game seconds, 4 the animation's stop,
// 5 the bed assignment (Triage::AssignBed); after that the job ends.
// Before the turn, the "Treat" animation and the bed assignment the patient
// must still wait on the seat (listed in the registry's waiting list and the
// seat's occupant): one that was given a bed meanwhile, left the seat or is
// gone ends the admission with the warning "[Triage] Patient <id> no longer
// waits; the admission ends" ("[Triage] Patient to admit is gone; the
// admission ends"), a release of what the nurse's mover holds and no error;
// an admission ended so before its treatment does not count toward the
// triage nurse's idle break (PatientCounter goes back by one). A
// cancel while the "Treat" animation is the current step (index 3) sets
// index to -1: the job ends with the animation's stop and assigns no bed. A
// cancel at any other step only ends that step early (a cancelled wait ends
// at the next game second and the bed is assigned then).
class TriageAdmitPatientJob : public Job {
public:
  // Steps of index -1: the animation's stop, then the end.
  static constexpr int kCancelledInTreat = -1;
  static constexpr int kEnded = 100;

  // The seat the patient occupies.
  platform::engine::Handle<::MoveTarget> mt;
  Ptr<::MoveOptions> mo;
  // Game seconds of treatment.
  int timeToAdmit = 0;
  platform::engine::Handle<PatientController> patient;
  // The step counter.
  int index = 0;

  // Without members (for loading).
  TriageAdmitPatientJob() = default;
  TriageAdmitPatientJob(::MoveTarget* target, Ptr<::MoveOptions> options, int time, PatientController* who);

  void OnCancel() override;
  Ptr<NPCAction> OnGetNext() override;
  // A job loaded during its bed assignment gets the assignment back (a
  // callback is not saved).
  void Load(const Ptr<XmlData>& data) override;

  ::MoveTarget* GetMt() const { return mt.Get(); }
  void SetMt(::MoveTarget* value) { mt = value; }
  PatientController* GetPatient() const { return patient.Get(); }
  void SetPatient(PatientController* value);

  // Registers the class with its saved members.
  static void Describe(platform::TypeModule& m);

private:
  Ptr<NPCAction> Assignment() const;
  // The patient still occupies mt and is listed as waiting.
  bool StillWaits() const;
  // The warning, the count back when not treated, and the release step.
  Ptr<NPCAction> EndAdmission(bool treated);
};
