#pragma once

// Small helpers shared by the action manager's and the staff pools'
// sources, and by the programs' action manager stand-in.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "hospital/PatientController.h"
#include "hospital/PatientRuntimeData.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "platform/core/Text.h"

namespace care::detail {

// The text of a nullable string; empty for none.
inline std::string Text(const Str& s) { return platform::TextOf(s); }

// The state's name as the log lines give it.
inline const char* StateName(ActionStates state) {
  switch (state) {
    case ActionStates::None: return "None";
    case ActionStates::Completed: return "Completed";
    case ActionStates::InProgress: return "InProgress";
    case ActionStates::Pending: return "Pending";
    case ActionStates::Aborted: return "Aborted";
  }
  return "?";
}

// The points of a result; 0 without result or points.
inline std::int32_t PointsOf(const Ptr<ActionResult>& r) { return r && r->Points() ? r->Points()->Points() : 0; }

// Removes every action with the run-time id (actions are matched by id,
// never by identity).
inline void RemoveByRuntimeID(std::vector<Ptr<ActionData>>& list, const Str& runtimeID) {
  std::erase_if(list, [&](const Ptr<ActionData>& a) { return a && a->RuntimeID() == runtimeID; });
}

// The patient's stay record, read along the references its case holds (no
// counted copies); an empty pointer without case, case data or patient data.
// Valid until something replaces one of them: hold a copy across scripts.
inline const Ptr<ERHistory>& StayRecordOf(const PatientController& patient) {
  static const Ptr<ERHistory> kNone;
  const Ptr<::Case>& c = patient.Case();
  if (!c) return kNone;
  const Ptr<::CaseData>& data = c->CaseData();
  if (!data) return kNone;
  const Ptr<PatientData>& person = data->Patient();
  return person ? person->History() : kNone;
}

// The game clock's time stamp; 0 without clock.
inline std::int32_t Now() {
  const auto* clock = Manager::GetManager<TimeManager>();
  return clock != nullptr ? clock->TimeStamp() : 0;
}

// Adds a run-time record of the kind (DE_ActionQueued, DE_ActionStarted,
// DE_ActionFinished) for the action to the patient's log.
template <class Record>
void AddRecord(PatientController& patient, const Ptr<ActionData>& action) {
  auto record = std::make_unique<Record>();
  record->ActionID = action->ID();
  record->action = action;
  patient.RuntimeData.Add(std::move(record));
}

// A current record of the kind for the catalogue id; with runtimeID, only
// one whose action has that run-time id.
template <class Record>
bool HasRecord(const PatientRuntimeData& log, const Str& actionID, const Str* runtimeID) {
  return log.FirstOrDefault<Record>(
             [&](const Record& r) {
               return r.ActionID == actionID &&
                      (runtimeID == nullptr || (r.action && r.action->RuntimeID() == *runtimeID));
             },
             true) != nullptr;
}

// The text of the evaluation's "PerformAction" event: the catalogue name,
// for a lab order followed by its single values' and profiles' names.
inline std::string EvaluationText(const MedicalData* catalogue, const ActionData& action) {
  const auto name = [&](const Str& id) { return catalogue != nullptr ? Text(catalogue->GetName(id)) : ""; };
  std::string text = name(action.ID());
  if (const auto* lab = dynamic_cast<const LabExamination*>(&action)) {
    text += " => Labs: ";
    for (const auto& m : lab->Labs)
      if (m) text += name(m->ID) + ",";
    text += " Profile: ";
    for (const auto& p : lab->Profiles)
      if (p) text += name(p->ID) + ",";
  }
  return text;
}

}  // namespace care::detail
