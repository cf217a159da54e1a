#include "casedata/records/ERHistory.h"

#include <algorithm>
#include <cstring>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/LabExamination.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

namespace {

// The finished actions of class T (or derived), in order.
template <class T>
std::vector<Ptr<T>> FinishedOf(const std::vector<Ptr<ActionData>>& finished) {
  std::vector<Ptr<T>> out;
  for (const auto& action : finished)
    if (auto typed = std::dynamic_pointer_cast<T>(action)) out.push_back(std::move(typed));
  return out;
}

template <class T>
bool AnyFinished(const std::vector<Ptr<ActionData>>& finished) {
  return std::any_of(finished.begin(), finished.end(),
                     [](const Ptr<ActionData>& a) { return dynamic_cast<const T*>(a.get()) != nullptr; });
}

}  // namespace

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
  if (const std::size_t found = FindTrigger(id); found < Trigger.size()) {
    Trigger[found]->SetSet(set);
    return;
  }
  auto created = std::make_shared<::Trigger>();
  created->SetID(id);
  if (nameIfNew) created->SetName(nameIfNew);
  created->SetSet(set);
  Trigger.push_back(std::move(created));
}

bool ERHistory::GetTrigger(const Str& id) const {
  const std::size_t found = FindTrigger(id);
  return found < Trigger.size() && Trigger[found]->Set();
}

std::size_t ERHistory::FindTrigger(const Str& id) const {
  std::size_t found = Trigger.size();
  const std::optional<std::string_view> probe = id ? std::optional<std::string_view>(*id) : std::nullopt;
  m_triggerIndex.ForEach(Trigger, probe, [&found](std::size_t position) {
    found = position;
    return false;
  });
  return found;
}

bool ERHistory::AnyTriggerSet(std::string_view id) const {
  bool set = false;
  m_triggerIndex.ForEach(Trigger, id, [&](std::size_t position) {
    set = Trigger[position]->Set();
    return !set;
  });
  return set;
}

std::size_t ERHistory::TriggerIndex::HashOf(std::optional<std::string_view> id) {
  // A null id has a hash of its own beside the empty text's.
  if (!id) return std::size_t{0x9e3779b97f4a7c15ull};
  // The ids share long beginnings ("Trigger_", "MedGroupTrigger_"): their
  // length and last eight bytes tell them apart at a few instructions, and
  // ids of equal hash are told apart by their text.
  const std::string_view text = *id;
  const std::size_t n = std::min<std::size_t>(sizeof(std::uint64_t), text.size());
  std::uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, text.data() + text.size() - n, n);
  return static_cast<std::size_t>((tail ^ (text.size() * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull);
}

bool ERHistory::TriggerIndex::Holds(const std::vector<Ptr<::Trigger>>& list) const {
  if (m_changes == 0 || m_changes != ::Trigger::IdChanges() || m_entries.size() != list.size()) return false;
  for (const Entry& e : m_entries)
    if (list[e.position].get() != e.trigger) return false;
  return true;
}

void ERHistory::TriggerIndex::Make(const std::vector<Ptr<::Trigger>>& list) {
  m_changes = ::Trigger::IdChanges();
  m_entries.clear();
  m_names.clear();
  m_entries.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry e;
    e.trigger = list[i].get();
    e.position = static_cast<std::uint32_t>(i);
    if (e.trigger) {
      const Str& id = e.trigger->ID();
      e.hash = HashOf(id ? std::optional<std::string_view>(*id) : std::nullopt);
      e.null = !id;
      if (id) {
        e.nameOffset = static_cast<std::uint32_t>(m_names.size());
        e.nameLength = static_cast<std::uint32_t>(id->size());
        m_names += *id;
      }
    }
    m_entries.push_back(e);
  }
  // A null entry (no trigger) never matches; it stays in the list so that
  // Holds sees every place.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.position < b.position;
  });
}

void ERHistory::Describe(platform::TypeModule& m) {
  // The derived lists are written with the record; reading one back parses
  // its items and drops them (the list is computed from FinishedActions).
  const auto dropExaminations = [](ERHistory&, std::vector<Ptr<ExaminationData>>&&) {};
  const auto dropTreatments = [](ERHistory&, std::vector<Ptr<TreatmentData>>&&) {};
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
