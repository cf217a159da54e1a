#include "casedata/records/StateMachineData.h"

#include <algorithm>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseRecordTypes.h"
#include "platform/core/Log.h"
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
