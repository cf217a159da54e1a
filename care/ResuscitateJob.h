#pragma once

// ResuscitateJob: a nurse at the bed of a patient who needs resuscitation,
// with the "Treat" animation until the need ends; and the step that waits
// for that end.

#include <string>
#include <vector>

#include "characters/Move.h"
#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class MoveTarget;
class PatientController;
namespace platform {
class TypeModule;
}

// Steps by jstate: 0 walks (running at first) to the patient's bed's first
// free nurse place, unlocked (none free: the job ends); 1 turns to the
// place's facing, or after a move that was aborted searches again, now
// walking; 2 starts "Treat"; 3 waits for the end of the need; 4 hands out
// the end sequence (stop the animation, free the place, check the
// character) and sets jstate 100; 100 ends the job. A patient who no longer
// needs resuscitation before that (or is gone) gets the end sequence at
// once. A place that stays free but cannot be reached is tried again each
// game second; the last try (an error naming character and bed) ends the
// job.
class ResuscitateJob : public Job {
public:
  static constexpr int kRetrySeconds = 1;
  static constexpr int kReachAttempts = 5;

  // The step counter (saved).
  int jstate = 0;
  // The walking speed of the next walk (saved).
  MoveSpeed speed = MoveSpeed::Run;
  // Walks that ended before a place that stayed free (saved).
  int failedWalks = 0;

  // For loading only.
  ResuscitateJob() = default;
  explicit ResuscitateJob(PatientController* p);

  // Always Critical.
  ActionPriorities GetPriority() const override { return ActionPriorities::Critical; }
  Ptr<NPCAction> OnGetNext() override;
  // The patient's id.
  std::vector<std::string> RequiredIDs() const override;
  std::string ToString() const override;

  PatientController* GetPatient() const;
  void SetPatient(PatientController* value);
  ::MoveTarget* GetTarget() const;
  void SetTarget(::MoveTarget* value);

  static void Describe(platform::TypeModule& m);

private:
  Ptr<NPCAction> EndSequence();
  std::string AgentName() const;

  platform::engine::Handle<PatientController> patient;
  // The place of the last walk.
  platform::engine::Handle<::MoveTarget> target;
};

// Finishes as soon as the patient no longer needs resuscitation, or is gone;
// until then it does nothing.
class WaitForResuscitationAction : public NPCAction {
public:
  WaitForResuscitationAction() = default;
  explicit WaitForResuscitationAction(PatientController* p);

  void OnUpdate() override;

  PatientController* GetPatient() const;
  void SetPatient(PatientController* value);

  static void Describe(platform::TypeModule& m);

private:
  platform::engine::Handle<PatientController> patient;
};
