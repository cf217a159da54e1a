#pragma once

// AmbulanceDocJob: the job of the emergency doctor who arrives with an
// emergency patient. It wheels the stretcher into its place in the
// ambulance bay, announces the patient, starts the patient's case and stays
// beside the stretcher until the patient is taken over or dies.

#include <memory>
#include <string>

#include "characters/JSM.h"
#include "characters/NPCAction.h"
#include "hospital/BedParking.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientController.h"
#include "platform/engine/Handle.h"

class OldKovantEventArgs;
namespace platform {
class TypeModule;
}

// The states, in order: "Start" (makes the doctor's free pool, shows an
// unconscious start on the stretcher and hands out the chain that pushes
// the stretcher into the bay place, announces the patient and starts its
// case), "SetTransform" (the stretcher is home in the bay, the doctor
// travels with it as its child), "Wait" (while the patient lives), then
// "Cancel" (stop the animation, free the place) and "Finish".
//
// Cancel rule: once "SetTransform" or "Wait" was entered a cancel leads to
// "Cancel"; before that it is refused with a warning and the job goes on
// (and may still be cancelled later, by the hand-over to a treatment room).
//
// A patient who dies or is destroyed while the doctor waits does not leave
// the doctor on the stretcher: it is taken off the stretcher (unparented)
// and the job ends through "Cancel".
//
// Saved: the framework record with the marked members patient, bedTarget
// and the state machine. A loaded job builds its states again and goes on
// where it stood; the announcement and case-start steps of a push still
// under way (their calls are not saved) are given their calls again, so
// they happen once, after the stretcher arrived.
//
// A pool entry that no pool holds: it is always handed out directly
// (SetJobAndCancelCurrent), pausing is refused and putting it back is not
// supported.
class AmbulanceDocJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // The template of the emergency doctor's own staff pool.
  static constexpr const char* kFreePoolTemplate = "Prefabs/FreeNurseManager";
  // The patient's animator flag of an unconscious patient (spelled so).
  static constexpr const char* kUnconscious = "Unconcious";
  // The arrival types that announce the patient, the texts and the sender.
  static constexpr const char* kArrivalAmbulance = "AT_Ambulance";
  static constexpr const char* kArrivalEmergencyDoctor = "AT_EmergencyDoctor";
  static constexpr const char* kAmbulanceText = "Code_AmbulanceBroughtPatient";
  static constexpr const char* kEmergencyDoctorText = "Code_EmergencyDocBroughtPatient";
  static constexpr const char* kAmbulanceSender = "Ambulance";
  // Log texts.
  static constexpr const char* kNoCancel = "AmbulanceDocJob does not allow a cancel in the current state: ";
  static constexpr const char* kPlayerAtPatient = "Player is staying at the patient, so we ignore the Pause/Cancel";
  static constexpr const char* kPauseIgnored = "We are ignoring the PauseJob in the ambulance doc";
  static constexpr const char* kPatientEntered = "Emergency Patient entered the hospital";
  static constexpr const char* kNoPutBack = "AmbulanceDocJob: PutBackInQueue is not supported; the job stays as it is";

  // The emergency patient.
  platform::engine::Handle<PatientController> patient;
  // The bay place the stretcher is wheeled to.
  platform::engine::Handle<BedParking> bedTarget;
  // The machine, built on start.
  Ptr<JSM> jsm = std::make_shared<JSM>();

  // For the type registry only.
  AmbulanceDocJob() = default;
  // The job for the patient and its bay place.
  AmbulanceDocJob(PatientController* patient, BedParking* bedTarget);

  // The framework cancel; a cancel the rule refuses leaves the job
  // cancellable (it was not cancelled).
  void Cancel() override;
  // Cancels the machine by the cancel rule; an accepted cancel also cancels
  // the running step, a refused one leaves the job running.
  void OnCancel() override;
  // Builds the machine; the doctor takes no other work while the job runs.
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override { return jsm ? jsm->GetNext(*this) : nullptr; }
  // Builds the states, reads the framework record and restores the calls of
  // the push's announcement and case-start steps.
  void Load(const Ptr<XmlData>& data) override;

  // The patient does not have BlockNPCsFromTreating (a patient gone: false).
  bool Valid() override;
  // Not supported: logs the error kNoPutBack.
  void PutBackInQueue() override;
  // Ignored: logs kPlayerAtPatient when the player's doctor stands at the
  // stretcher's doctor place, else kPauseIgnored.
  void PauseCurrent() override;

  // Logs kPatientEntered on the Patient channel, sends the arrival message
  // of the case's arrival type ("AT_Ambulance": kAmbulanceText, sender
  // kAmbulanceSender; "AT_EmergencyDoctor": kEmergencyDoctorText with high
  // priority; any other none) and starts the patient's case.
  void PatientEnteredHospital();

  BedParking* GetBedTarget() const { return bedTarget.Get(); }
  void SetBedTarget(BedParking* value) { bedTarget = value; }
  PatientController* GetPatient() const { return patient.Get(); }
  void SetPatient(PatientController* value) { patient = value; }

  // Registers the class and its method PatientEnteredHospital.
  static void Describe(platform::TypeModule& m);

private:
  void Build();
  JSM::SC StartState();
  JSM::SC SetTransformState();
  JSM::SC WaitState();
  // The state a cancel leads to (empty: refused).
  Str CancelState();
  // The push's announcement step (raises AmbulancePatientInWaitingArea) and
  // its case-start step (calls PatientEnteredHospital).
  Ptr<NPCAction> AnnounceStep() const;
  Ptr<NPCAction> EnteredStep();
  // Gives a loaded push's announcement and case-start steps their calls.
  void RestoreArrivalSteps();
  // The call of the chain's last step.
  void OnPatientEntered(OldKovantEventArgs& args);
  // Takes the doctor off the stretcher (keeping its place in the world).
  void LeaveStretcher();
  std::string AgentName() const;

  // Set while a cancel is being refused.
  bool m_cancelRefused = false;
};
