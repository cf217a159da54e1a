#pragma once

// Triage: the nurse at the reception who admits waiting walk-ins into free
// beds and idles between admissions.

#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "hospital/Staff.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class NurseManagerLogic;
class PatientController;
namespace platform {
class TypeModule;
}
namespace platform::engine {
class Animator;
}

// The template of the triage nurse.
inline constexpr const char* kTriageTemplate = "Prefabs/Characters/Triage_Prefab";
// The idle tag of the places where the triage nurse takes its breaks.
inline constexpr const char* kNurseIdleTargetTag = "NurseIdleTarget";

// The triage nurse. Whenever it has no current action it chooses, in this
// order: one idle break at a random "NurseIdleTarget" place once
// IdleAfterXPatients admissions have been made since the last break; an
// admission (TriageAdmitPatientJob) of the first seated patient of the
// registry's waiting list when two or more patients wait (a patient waiting
// alone is left to the player); otherwise an idle break that does not reset
// the count. While selected it waits.
//
// Saved: the framework NPC's record as base and "NurseManagers" with one
// "NM" element per linked pool holding the pool's id (each id is required
// to be restored first).
class Triage : public Staff {
public:
  // Admissions before one idle break.
  int IdleAfterXPatients = 1;
  // Game seconds the nurse treats a waiting patient before assigning a bed.
  int TimeToAdmit = 60;
  // Staff pools linked to the triage (scene); only saved and restored.
  std::vector<platform::engine::Handle<::NurseManagerLogic>> NurseManagers;
  // The nurse's animator, taken at creation.
  platform::engine::Handle<platform::engine::Animator> anim;
  // Admissions since the last idle break.
  int PatientCounter = 0;

  // Log texts; the patient's id follows each.
  static constexpr const char* kNoFreeBed = "[Triage] Could not find a free bed for patient ";
  static constexpr const char* kAssign = "[Triage] Assign patient ";
  // The start of the line for a patient that no longer waits when its bed
  // would be assigned (the player assigned it, or it is gone).
  static constexpr const char* kNoLongerWaiting = "[Triage] Patient ";

  Ptr<SaveGameData> Save() override;
  // The framework character load of the base record, then every "NM"
  // element that names a NurseManagerLogic is linked, in saved order.
  void Load(const Ptr<LoadGameData>& data) override;
  // The nurse's child objects are saved with it.
  bool SaveHierarchy() override { return true; }

  // Chooses the next work (see the class comment).
  void DoSomething() override;

  // Selected by the player: the current action is cancelled and the nurse
  // waits (2147483647 game seconds) until deselected.
  void OnSelected() override;
  // Deselected: only the selection's wait is dropped (current or waiting as
  // replacement); an admission that still winds down after its cancel runs
  // on to its end.
  void OnDeselected() override;

  // The creation routine, run once when the character starts: the name
  // (the localized "Code_Nursing"), the animator, and a random model of
  // Models on a first run (a restored game restores its model; without
  // models an error, and the nurse works as it is).
  virtual platform::engine::Routine Create();

  // The bed assignment at the end of an admission: nothing while the
  // player's doctor stands at the reception desk; a patient that is gone or
  // no longer in the registry's waiting list is skipped with a warning;
  // without a free bed for the case's tags (or one without a bed spot) the
  // error kNoFreeBed + id; otherwise kAssign + id + " to " + bed name and
  // PatientManager::AssignToBed with the spot's treatment room (none when
  // the room is no treatment room).
  static void AssignBed(PatientController* patient);

  // Registers the class (made by the engine only).
  static void Describe(platform::TypeModule& m);

protected:
  // Starts the creation routine.
  void Start() override;

private:
  // The idle job of the fixture at a random "NurseIdleTarget" place (free
  // or not); none without place or fixture.
  static Ptr<NPCAction> IdleBreak();
};

// Registers "Prefabs/Characters/Triage_Prefab" unless the template catalogue
// has it: a Triage choosing from the ward nurses' models (kNurseModels) with
// the staff's walking body (an animator of the staff controller, a
// navigation agent and path follower, a Move mover), the outline, a
// selection highlighter and a Clickable. Also registers the care content
// (RegisterCareContent: the care library's types and the staff models).
void RegisterTriageContent();
