/*
 * Answers questions about a patient's stay from the public lists of the record, and registers the
 * record with the type module. The facts about examinations, treatments and lab orders come from a
 * scan of FinishedActions by type, with nothing cached, so code may change that list directly.
 * Trigger lookups go through FindTrigger, which settles on the first match, except for
 * AnyTriggerSet, which considers each entry.
 */
#include "casedata/records/ERHistory.h"

#include <algorithm>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/LabExamination.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

namespace {

// The finished actions of class T (or derived), in order.
template <class T>
std::vector<Ptr<T>> FinishedOf(const std::vector<Ptr<ActionData>>& finished) {
  // The cast gives null for a null entry as well as for another type, so both are skipped. The new
  // list shares its action objects with FinishedActions: changing an action through one shows in
  // the other.
  std::vector<Ptr<T>> out;
  for (const auto& action : finished)
    if (auto typed = std::dynamic_pointer_cast<T>(action)) out.push_back(std::move(typed));
  return out;
}

template <class T>
bool AnyFinished(const std::vector<Ptr<ActionData>>& finished) {
  // Stops at the first match and builds no list; an empty list gives false.
  return std::any_of(finished.begin(), finished.end(),
                     [](const Ptr<ActionData>& a) { return dynamic_cast<const T*>(a.get()) != nullptr; });
}

}  // namespace

// Only the main diagnosis counts; ids in DifferentialDiagnoses leave this false.
bool ERHistory::HasReceivedDiagnosis() const { return !platform::IsNullOrEmpty(MainDiagnosis); }
bool ERHistory::HasReceivedExamination() const { return AnyFinished<ExaminationData>(FinishedActions); }
bool ERHistory::HasReceivedTreatment() const { return AnyFinished<TreatmentData>(FinishedActions); }
bool ERHistory::LabPerformed() const { return AnyFinished<LabExamination>(FinishedActions); }

std::vector<Ptr<ExaminationData>> ERHistory::FinishedExaminations() const {
  return FinishedOf<ExaminationData>(FinishedActions);
}

std::vector<Ptr<TreatmentData>> ERHistory::FinishedTreatments() const {
  return FinishedOf<TreatmentData>(FinishedActions);
}

void ERHistory::SetTrigger(const Str& id, bool set, const Str& nameIfNew) {
  // FindTrigger returns the list size for "not found", so the comparison is the found test, and a
  // found entry is never null. With duplicate ids only the first is changed, the same one
  // GetTrigger reads.
  if (const std::size_t found = FindTrigger(id); found < Trigger.size()) {
    Trigger[found]->SetSet(set);
    return;
  }
  // The field Trigger hides the type of that name inside the class, hence the leading colons.
  auto created = std::make_shared<::Trigger>();
  created->SetID(id);
  // An existing trigger keeps its name, since this is reached for new ones only. An empty but
  // non-null name is still stored.
  if (nameIfNew) created->SetName(nameIfNew);
  created->SetSet(set);
  Trigger.push_back(std::move(created));
}

bool ERHistory::GetTrigger(const Str& id) const {
  const std::size_t found = FindTrigger(id);
  // The range test must come first, as the index equals the list size when nothing was found.
  return found < Trigger.size() && Trigger[found]->Set();
}

std::size_t ERHistory::FindTrigger(const Str& id) const {
  // A null id matches a trigger whose own id is null.
  for (std::size_t i = 0; i < Trigger.size(); ++i)
    if (Trigger[i] && Trigger[i]->ID() == id) return i;
  return Trigger.size();
}

// Goes on past a matching trigger that is not set. If two entries have the id "X", the first clear
// and the second set, this returns true while GetTrigger returns false.
bool ERHistory::AnyTriggerSet(std::string_view id) const {
  for (const auto& t : Trigger)
    if (t && t->ID() && *t->ID() == id && t->Set()) return true;
  return false;
}

void ERHistory::Describe(platform::TypeModule& m) {
  // The derived lists are written with the record; reading one back parses
  // its items and drops them (the list is computed from FinishedActions).
  const auto dropExaminations = [](ERHistory&, std::vector<Ptr<ExaminationData>>&&) {};
  const auto dropTreatments = [](ERHistory&, std::vector<Ptr<TreatmentData>>&&) {};
  // The four yes/no facts have no setter and are kept out of the XML, as they can be worked out
  // again from MainDiagnosis and FinishedActions.
  m.Class<ERHistory>("ERHistory")
      .Namespace(casedata_base::kDataNamespace)
      .Field("MainDiagnosis", &ERHistory::MainDiagnosis)
      .Field("DifferentialDiagnoses", &ERHistory::DifferentialDiagnoses)
      .Field("FinishedActions", &ERHistory::FinishedActions)
      .Field("OutstandingActions", &ERHistory::OutstandingActions)
      .Field("OngoingActions", &ERHistory::OngoingActions)
      .Field("AbortedActions", &ERHistory::AbortedActions)
      .Field("Anamnesis", &ERHistory::Anamnesis)
      .Field("Score", &ERHistory::Score)
      .Field("Trigger", &ERHistory::Trigger)
      .Field("TimeTillERArrival", &ERHistory::TimeTillERArrival)
      .Field("Tasks", &ERHistory::Tasks)
      .Field("QSL_Parallel", &ERHistory::QSL_Parallel)
      .Field("Drugs", &ERHistory::Drugs)
      .Field("AbsorbedDrugs", &ERHistory::AbsorbedDrugs)
      .Field("AnamnesisAnswers", &ERHistory::AnamnesisAnswers)
      .Field("AskedQuestions", &ERHistory::AskedQuestions)
      .Field("TransferTo", &ERHistory::TransferTo)
      .Property("HasReceivedDiagnosis", &ERHistory::HasReceivedDiagnosis)
      .XmlIgnore()
      .Property("HasReceivedExamination", &ERHistory::HasReceivedExamination)
      .XmlIgnore()
      .Property("HasReceivedTreatment", &ERHistory::HasReceivedTreatment)
      .XmlIgnore()
      .Property("LabPerformed", &ERHistory::LabPerformed)
      .XmlIgnore()
      .Property("FinishedExaminations", &ERHistory::FinishedExaminations, dropExaminations)
      .NotCopied()
      .Property("FinishedTreatments", &ERHistory::FinishedTreatments, dropTreatments)
      .NotCopied()
      .Property("TimeTillPatientHistoryAvailable", &ERHistory::TimeTillPatientHistoryAvailable,
                &ERHistory::SetTimeTillPatientHistoryAvailable)
      .Property("PatientHistoryReceivedTimestamp", &ERHistory::PatientHistoryReceivedTimestamp,
                &ERHistory::SetPatientHistoryReceivedTimestamp)
      .Property("Notes", &ERHistory::Notes, &ERHistory::SetNotes);
}
