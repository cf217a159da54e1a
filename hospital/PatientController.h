#pragma once

// PatientController: one patient in the hospital, a game character that
// owns one authored case for its whole stay.

#include <memory>
#include <string>

#include "baselib/Connector.h"
#include "casedata/base/Record.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientRuntimeData.h"

class IActionManager;
class PatientController;
class Bed;
class Case;
class CaseData;
class ERHistory;
class PatientData;
class StateMachineData;

// The patient's end of the two-way patient-bed link (content: the
// patient); the bed holds the other end (Bed::CurrentPatient).
using PatientBedLink = Connector<PatientController*, Bed*>;

// A patient: a game character that owns its deep copy of a case, is linked
// to the bed it lies in and is listed by the patient registry
// (PatientManager) while it lives. A patient never chooses a job of its own:
// its jobs are given to it (arrival, bed assignment, transport).
class PatientController : public KOVANT_NPC {
public:
  // The template every patient is made from.
  static constexpr const char* kTemplate = "Prefabs/Characters/Patient_Prefab";
  // The error of the name setter.
  static constexpr const char* kNameNotSettable = "Setting the npc name of a patient is not allowed";

  // Whether the patient may be moved by drag and drop from the reception
  // (saved through the Save marker). A lying patient sets it (GoToBedJob).
  bool AllowReceptionDragDrop = true;
  // What happened to the patient during its stay (not saved).
  PatientRuntimeData RuntimeData;

  // ---- The case.

  // The patient's case; null before SetCase.
  const Ptr<::Case>& Case() const { return cas; }
  // Binds the case: stores it, marks the patient active (PatientActive) and
  // lists it in the registry's ActivePatients (when a registry exists).
  // Binding the same patient again keeps one listing.
  void SetCase(Ptr<::Case> c);
  // The case's CaseData; null without case.
  Ptr<::CaseData> CaseData() const;
  // The case data's PatientData; null without case or patient data.
  Ptr<PatientData> Patient_Data() const;
  // The patient data's stay record; null without patient data.
  Ptr<ERHistory> GetERHistroy() const;
  // The first of the case's machines whose IsMainData is true; null when
  // none is.
  Ptr<::StateMachineData> StateMachineData() const;
  // The patient data's PatientID; null without patient data or id.
  Str PatientID() const;
  // True from SetCase on.
  bool PatientActive() const { return m_patientActive; }
  void SetPatientActive(bool value) { m_patientActive = value; }

  // First name, one blank, last name (empty parts stay empty).
  std::string GetFullName() const;
  // The full name.
  std::string NPCName() const override { return GetFullName(); }
  // Refused: logs kNameNotSettable and changes nothing.
  void SetNPCName(std::string value) override;

  // ---- Living state and treatment.

  // True only while the patient data's Alive is Alive (Resuscitated and Dead
  // answer false; so does a patient without patient data).
  bool Alive() const;
  // True when an action that is not Concurrent is outstanding or ongoing in
  // the stay record.
  bool IsInTreatment() const;

  // ---- The bed link.

  // The bed at the other end of the link; null when unlinked.
  ::Bed* Bed() const;
  // Null breaks the link (both ends are told). A bed links this patient's
  // end to the bed's CurrentPatient end, which drops any patient the bed had
  // and any bed this patient had (each told). A bed without its link end
  // logs an error and leaves the patient unlinked.
  void SetBed(::Bed* value);
  // This patient's end of the link; made in Initialize.
  PatientBedLink* BedLink() const { return bed.get(); }

  // The action manager on the patient's own object (found at creation;
  // null when the object has none).
  IActionManager* ActionManager() const;

  // Makes the bed link end, then the game character's initialisation.
  void Initialize() override;
  // Empty: a patient's jobs are given to it.
  void DoSomething() override {}
  // The base identity text, "\nCase: ", the case's name (empty without
  // case), "\n State: " and the main machine's current state (empty
  // without case engine).
  std::string ToString() const override;

protected:
  // Finds the action manager, then the character's creation.
  void Awake() override;
  // Breaks the bed link and leaves every list of the registry (with its
  // bed assignment), then the identity's end.
  void OnDestroy() override;

  Ptr<PatientBedLink> bed;
  Ptr<::Case> cas;

private:
  bool m_patientActive = false;
  platform::engine::Handle<IActionManager> m_actionManager;
};
