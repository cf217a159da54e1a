#include "casedata/records/StateMachineData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/records/CaseRecordTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using platform::Concat;

namespace {

// The most the correct procedure lists; a loop of correct transitions ends
// here.
constexpr int kMaxProcedureLength = 20;

// Among the state's transitions, in order: the first graded Perfect, else
// the first graded Correct, else (when allowed) the first one; null entries
// are passed over.
Ptr<TransitionData> BestTransition(const StateData& state, bool firstAsFallback) {
  Ptr<TransitionData> correct, first;
  for (const auto& t : state.Transitions()) {
    if (!t) continue;
    if (t->Correct() == Correctness::Perfect) return t;
    if (!correct && t->Correct() == Correctness::Correct) correct = t;
    if (!first) first = t;
  }
  if (correct) return correct;
  return firstAsFallback ? first : nullptr;
}

// True when the text reads back from its XML form as the same bytes: tab,
// line feed, printable ASCII and well-formed UTF-8 of characters XML can
// hold. Carriage returns (read back as line feeds), other control
// characters, NUL (dropped on write) and broken UTF-8 are left to the XML
// copy itself.
bool KeepsTextInXml(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
      ++p;
      continue;
    }
    int more = 0;
    std::uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) more = 1, code = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, code = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, code = c & 0x07u;
    else return false;
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (p[i] & 0x3Fu);
    }
    // Overlong forms, surrogates, the two non-characters XML excludes, and
    // beyond the last code point.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF))) return false;
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return false;
    // Line separators of other conventions stay unread as well.
    if (code == 0x85 || code == 0x2028) return false;
    p += more + 1;
  }
  return true;
}

bool KeepsStrInXml(const Str& text) { return !text || KeepsTextInXml(std::string_view(*text)); }

// True when the version reads back from its XML form with the same bits.
bool KeepsVersionInXml(float version) {
  const auto back = platform::num::ParseXmlFloat(platform::num::FormatXml(version));
  return back.ok() && std::memcmp(&back.value, &version, sizeof version) == 0;
}

// True when the image's XML form reads back into an ImageInfo with the same
// stored members (Data and Container are not stored).
bool MakesPlainShellImage(const Ptr<ImageInfo>& image) {
  return image && typeid(*image) == typeid(ImageInfo) && KeepsStrInXml(image->Path()) &&
         KeepsStrInXml(image->ID()) && KeepsStrInXml(image->Name()) && KeepsStrInXml(image->SourceURL()) &&
         KeepsStrInXml(image->SourceAuthor()) && KeepsStrInXml(image->SourceLicense()) &&
         KeepsStrInXml(image->ImageHash()) && KeepsVersionInXml(image->Version());
}

// True when the run-time record holds nothing but its current state id, its
// ECG image id and its enter time, in texts the XML form keeps.
bool IsPlainRuntimeData(const SM_RuntimeData& rt) {
  return typeid(rt) == typeid(SM_RuntimeData) && rt.TriggerRandomTransition.Count() == 0 &&
         rt.TransitionHistory.empty() && rt.SubStateMachines.Count() == 0 && rt.ParallelStateMachines.Count() == 0 &&
         rt.ActionResults.empty() && rt.Anamnesis.empty() && rt.CorrectDiagnoses.empty() && rt.Trigger.empty() &&
         !rt.ResuscitationData() && KeepsTextInXml(rt.CurrentStateID) && KeepsTextInXml(rt.EKGMonitor);
}

}  // namespace

StateMachineData::StateMachineData() {
  SetDescription(std::string());
  SetFileName(std::string());
  SetName(std::string());
  SetRuntimeData(std::make_shared<SM_RuntimeData>());
}

void StateMachineData::SetStartState(Ptr<StateData> value) {
  if (RecordEquals(m_startState, value)) return;
  m_startState = std::move(value);
  OnPropertyChanged("AllStates");
  OnPropertyChanged("CorrectEndState");
  OnPropertyChanged("StartState");
}

void StateMachineData::SetStates(std::vector<Ptr<StateData>> value) {
  if (RecordEquals(m_states, value)) return;
  m_states = std::move(value);
  OnPropertyChanged("AllStates");
  OnPropertyChanged("CorrectEndState");
  OnPropertyChanged("States");
}

void StateMachineData::SetIsMainData(bool value) {
  if (m_isMainData == value) return;
  m_isMainData = value;
  OnPropertyChanged("CorrectEndState");
  OnPropertyChanged("IsMainData");
}

std::vector<Ptr<StateData>> StateMachineData::AllStates() const {
  std::vector<Ptr<StateData>> all = m_states;
  all.push_back(m_startState);
  return all;
}

std::optional<StateMachineData::Transitions> StateMachineData::GetCorrectProcedure() const {
  if (!m_isMainData) {
    platform::Trace::Write("GetCorrectProcedure can only be called on the main StateMachineData");
    return std::nullopt;
  }
  Transitions procedure;
  if (!m_startState) return procedure;
  Ptr<TransitionData> current = BestTransition(*m_startState, true);
  for (int pass = 0; current && pass < kMaxProcedureLength; ++pass) {
    procedure.push_back(current);
    Ptr<StateData> reached;
    for (const auto& state : m_states) {
      if (state && state->ID() == current->EndStateID()) {
        reached = state;
        break;
      }
    }
    // A target outside States (or missing) ends the walk here.
    if (!reached) break;
    // The flag of the state the transition leaves, not of the state reached.
    const bool leftEndState = current->StartState() && current->StartState()->IsEndState;
    current = BestTransition(*reached, !leftEndState);
  }
  return procedure;
}

Ptr<StateData> StateMachineData::CorrectEndState() const {
  const auto procedure = GetCorrectProcedure();
  if (!procedure || procedure->empty()) return nullptr;
  const Str& target = procedure->back()->EndStateID();
  for (const auto& state : m_states)
    if (state && state->ID() == target) return state;
  return nullptr;
}

Ptr<ImageInfo> StateMachineData::GetImageInfo(const Str& id) const { return casedata_detail::FindImage(m_imageIDs, id); }

int StateMachineData::CountReferences(const Str& imageId) const {
  const auto showing = [&imageId](const StateData::Results& results) {
    int n = 0;
    for (const auto& r : results)
      if (r && r->Images().Contains(imageId)) ++n;
    return n;
  };
  int count = 0;
  for (const auto& state : AllStates()) {
    if (!state) continue;
    count += showing(state->Treatments()) + showing(state->Examinations());
    for (const auto& [key, value] : state->Images())
      if (value == imageId) ++count;
    if (state->EKG_Image() == imageId) ++count;
  }
  return count;
}

Ptr<StateMachineData> StateMachineData::ShareStates(const Ptr<StateMachineData>& machine) {
  if (!machine) return nullptr;
  casedata::EnsureCaseRecordTypesRegistered();
  const StateMachineData& m = *machine;
  // Sub and parallel machines registered in the run-time record would be
  // shared with it; such a machine is copied whole.
  if (m.m_runtimeData &&
      (m.m_runtimeData->SubStateMachines.Count() > 0 || m.m_runtimeData->ParallelStateMachines.Count() > 0))
    return ObjectCopier::XmlClone<StateMachineData>(machine);
  if (Ptr<StateMachineData> shell = PlainShell(m)) return shell;
  // The machine without its states, through the XML form; the members are
  // only read, and the stand-in changes nothing of them.
  auto bare = std::make_shared<StateMachineData>();
  bare->m_description = m.m_description;
  bare->m_fileName = m.m_fileName;
  bare->m_name = m.m_name;
  bare->m_imageIDs = m.m_imageIDs;
  bare->m_isMainData = m.m_isMainData;
  bare->m_runtimeData = m.m_runtimeData;
  bare->m_parallel = m.m_parallel;
  bare->m_version = m.m_version;
  Ptr<StateMachineData> shell = ObjectCopier::XmlClone<StateMachineData>(bare);
  shell->m_startState = m.m_startState;
  shell->m_states = m.m_states;
  shell->m_sharesStates = true;
  return shell;
}

Ptr<StateMachineData> StateMachineData::PlainShell(const StateMachineData& m) {
  // Where the XML form would not give the members back as they are (or the
  // reads are seen by the change notices), the shell takes that way itself.
  if (PropertyChangedNotificationInterceptor::Enabled() || typeid(m) != typeid(StateMachineData)) return nullptr;
  if (!KeepsStrInXml(m.m_description) || !KeepsStrInXml(m.m_fileName) || !KeepsStrInXml(m.m_name)) return nullptr;
  if (m.m_runtimeData && !IsPlainRuntimeData(*m.m_runtimeData)) return nullptr;
  if (m.m_version && typeid(*m.m_version) != typeid(VersionData)) return nullptr;
  for (const Ptr<ImageInfo>& image : m.m_imageIDs)
    if (!MakesPlainShellImage(image)) return nullptr;

  // What the XML form reads back: absent (null) texts leave the
  // constructor's empty ones, a new run-time record, new images without
  // bytes (sharing the machine's images' stored members until either side
  // writes), a new version.
  auto shell = std::make_shared<StateMachineData>();
  if (m.m_description) shell->m_description = m.m_description;
  if (m.m_fileName) shell->m_fileName = m.m_fileName;
  if (m.m_name) shell->m_name = m.m_name;
  shell->m_isMainData = m.m_isMainData;
  shell->m_parallel = m.m_parallel;
  if (m.m_runtimeData) {
    SM_RuntimeData& rt = *shell->m_runtimeData;
    rt.CurrentStateID = m.m_runtimeData->CurrentStateID;
    rt.EKGMonitor = m.m_runtimeData->EKGMonitor;
    rt.SetEnterTime(m.m_runtimeData->EnterTime());
  }
  shell->m_imageIDs.reserve(m.m_imageIDs.size());
  for (const Ptr<ImageInfo>& image : m.m_imageIDs) shell->m_imageIDs.push_back(ImageInfo::WithStoredMembersOf(*image));
  if (m.m_version) shell->m_version = std::make_shared<VersionData>(m.m_version->v1(), m.m_version->v2(), m.m_version->v3());
  shell->m_startState = m.m_startState;
  shell->m_states = m.m_states;
  shell->m_sharesStates = true;
  return shell;
}

Ptr<StateData> StateMachineData::OwnState(const StateData* state) {
  if (state == nullptr) return nullptr;
  Ptr<StateData>* slot = nullptr;
  if (m_startState.get() == state) {
    slot = &m_startState;
  } else {
    for (Ptr<StateData>& s : m_states)
      if (s.get() == state) {
        slot = &s;
        break;
      }
  }
  if (slot == nullptr) return nullptr;
  if (!m_sharesStates || std::find(m_ownStates.begin(), m_ownStates.end(), state) != m_ownStates.end()) return *slot;
  // Only this place takes the copy: a state listed twice (start state and
  // member of States) is two states in a full copy too.
  *slot = ObjectCopier::XmlClone<StateData>(*slot);
  m_ownStates.push_back(slot->get());
  return *slot;
}

std::string StateMachineData::ToString() const { return Concat("Name: ", m_name, "file: ", m_fileName); }

std::string StateMachineData::ToJSON() const { return Concat("Name: ", m_name, "\nfile: ", m_fileName, "\n"); }

void StateMachineData::Describe(platform::TypeModule& m) {
  using M = StateMachineData;
  using States_t = const std::vector<Ptr<StateData>>& (M::*)() const;
  using Images = const std::vector<Ptr<ImageInfo>>& (M::*)() const;
  m.Class<M>("StateMachineData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Description", &M::Description, &M::SetDescription)
      .Property("FileName", &M::FileName, &M::SetFileName)
      .Property("Name", &M::Name, &M::SetName)
      .Property("StartState", &M::StartState, &M::SetStartState)
      .Property("States", static_cast<States_t>(&M::States), &M::SetStates)
      .Property("ImageIDs", static_cast<Images>(&M::ImageIDs), &M::SetImageIDs)
      .Property("IsMainData", &M::IsMainData, &M::SetIsMainData)
      .Property("RuntimeData", &M::RuntimeData, &M::SetRuntimeData)
      .Property("Parallel", &M::Parallel, &M::SetParallel)
      .Property("Version", &M::Version, &M::SetVersion);
}
