#include "casedata/records/PatientData.h"

#include <algorithm>
#include <functional>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/GameData.h"
#include "casedata/records/MedicalData.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "scripting/qsl/Value.h"

using platform::Concat;

namespace {

Ptr<RangedData> Range(float min, float max) {
  auto range = std::make_shared<RangedData>();
  range->SetMin(min);
  range->SetMax(max);
  return range;
}

[[noreturn]] void InitFails(std::string_view what) { throw KovantException(Concat("InitPatient: ", what)); }

}  // namespace

// ---- RandomPatientData ----------------------------------------------------------

RandomPatientData::RandomPatientData() {
  SetWeight(Range(60, 80));
  SetHeight(Range(160, 180));
  SetAge(Range(20, 35));
  SetTimeTillERArrival(Range(300, 1200));
}

void RandomPatientData::Describe(platform::TypeModule& m) {
  m.Class<RandomPatientData>("RandomPatientData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Weight", &RandomPatientData::Weight, &RandomPatientData::SetWeight)
      .Property("Height", &RandomPatientData::Height, &RandomPatientData::SetHeight)
      .Property("Age", &RandomPatientData::Age, &RandomPatientData::SetAge)
      .Property("TimeTillERArrival", &RandomPatientData::TimeTillERArrival, &RandomPatientData::SetTimeTillERArrival);
}

// ---- CaseFileEntry --------------------------------------------------------------

CaseFileEntry::CaseFileEntry() : m_result(std::make_shared<ActionResult>()) {}

void CaseFileEntry::Describe(platform::TypeModule& m) {
  m.Class<CaseFileEntry>("CaseFileEntry")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &CaseFileEntry::ID, &CaseFileEntry::SetID)
      .Property("Name", &CaseFileEntry::Name, &CaseFileEntry::SetName)
      .Property("Result", &CaseFileEntry::Result, &CaseFileEntry::SetResult)
      .Property("State", &CaseFileEntry::State, &CaseFileEntry::SetState)
      .Property("Practitioner", &CaseFileEntry::Practitioner, &CaseFileEntry::SetPractitioner)
      .Property("StartTime", &CaseFileEntry::StartTime, &CaseFileEntry::SetStartTime)
      .Property("ActionType", &CaseFileEntry::ActionType, &CaseFileEntry::SetActionType);
}

// ---- PatientData: state ---------------------------------------------------------

PatientData::PatientData() {
  SetGender(Genders::Random);
  SetMTS(1);
  SetStats({});
  SetHistoryImages({});
  SetRandomData(std::make_shared<RandomPatientData>());
  // "Kein Informationen" is the player text's own wording, kept byte for byte.
  SetMedicalHistory(std::string("Kein Informationen vorhanden."));
  SetAlive(AliveState::Alive);
  SetStateMachinesActive(true);
  SetIsConcious(true);
  SetHistory(std::make_shared<ERHistory>());
}

void PatientData::SetGameData(Ptr<::GameData> value) {
  if (RecordEquals(m_gameData, value)) return;
  m_gameData = std::move(value);
  OnPropertyChanged("MedData");
  OnPropertyChanged("GameData");
}

void PatientData::SetStats(std::vector<Ptr<TextLabData>> value) {
  if (RecordEquals(m_stats, value)) return;
  m_stats = std::move(value);
  // A new list may sit where an earlier one the index was made for did.
  m_statIndex.Forget();
  for (const char* name : {"Weight", "Height", "Age", "LabResults", "VitalSigns", "Stats"}) OnPropertyChanged(name);
}

Ptr<::MedicalData> PatientData::MedData() const { return m_gameData ? m_gameData->MedicalData() : nullptr; }

void PatientData::StatIndex::Make(const std::vector<Ptr<TextLabData>>& list) {
  data = list.data();
  size = list.size();
  lastPos = kNone;
  byHash.clear();
  // The list's room: values appended into it join without a new allocation.
  byHash.reserve(list.capacity());
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->ID()) byHash.emplace_back(std::hash<std::string_view>{}(*list[i]->ID()), i);
  std::sort(byHash.begin(), byHash.end());
}

void PatientData::StatIndex::Append(const std::vector<Ptr<TextLabData>>& list) {
  data = list.data();
  size = list.size();
  const std::size_t pos = list.size() - 1;
  const Ptr<TextLabData>& stat = list[pos];
  if (!stat || !stat->ID()) return;
  // The new position is the largest: it goes after every entry of its hash.
  const std::pair<std::size_t, std::size_t> entry(std::hash<std::string_view>{}(*stat->ID()), pos);
  byHash.insert(std::upper_bound(byHash.begin(), byHash.end(), entry), entry);
}

const Ptr<TextLabData>* PatientData::FindStatById(std::string_view id) const {
  StatIndex& index = m_statIndex;
  if (!index.Stands(m_stats)) index.Make(m_stats);
  const std::size_t hash = std::hash<std::string_view>{}(id);
  if (index.lastPos != StatIndex::kNone && index.lastHash == hash) {
    const Ptr<TextLabData>& stat = m_stats[index.lastPos];
    if (stat && stat->ID() && *stat->ID() == id) return &stat;
  }
  // The positions of equal hashes come in list order: the first whose id
  // is the one asked for is the first value of the list with it.
  const auto first = std::lower_bound(index.byHash.begin(), index.byHash.end(), std::make_pair(hash, std::size_t{0}));
  for (auto it = first; it != index.byHash.end() && it->first == hash; ++it) {
    const Ptr<TextLabData>& stat = m_stats[it->second];
    if (stat && stat->ID() && *stat->ID() == id) {
      if (it == first) {
        index.lastHash = hash;
        index.lastPos = it->second;
      }
      return &stat;
    }
  }
  // A value renamed since the index was made is found by walking the list.
  for (const auto& stat : m_stats)
    if (stat && stat->ID() && *stat->ID() == id) return &stat;
  return nullptr;
}

std::array<const void*, 4> PatientData::LookupMemory() const {
  std::array<const void*, 4> out{};
  const StatIndex& index = m_statIndex;
  if (!index.Stands(m_stats) || index.lastPos == StatIndex::kNone) return out;
  const Ptr<TextLabData>& stat = m_stats[index.lastPos];
  out[0] = &stat;
  if (!stat) return out;
  out[1] = stat.get();
  out[2] = &stat->ID();
  if (stat->ID()) out[3] = stat->ID()->data();
  return out;
}

Ptr<TextLabData> PatientData::FindStat(const Str& id) const {
  if (!id) {
    for (const auto& stat : m_stats)
      if (stat && !stat->ID()) return stat;
    return nullptr;
  }
  const Ptr<TextLabData>* found = FindStatById(*id);
  return found ? *found : nullptr;
}

Ptr<LabData> PatientData::FindNumericStat(const Str& id) const {
  for (const auto& stat : m_stats)
    if (stat && stat->ID() == id)
      if (auto numeric = std::dynamic_pointer_cast<LabData>(stat)) return numeric;
  return nullptr;
}

int PatientData::WholeValue(const char* id) const {
  auto numeric = std::dynamic_pointer_cast<LabData>(FindStat(Str(id)));
  if (!numeric) throw KovantException(Concat("The patient has no numeric value with the ID [", id, "]"));
  return platform::num::FloatToInt32(numeric->Value());
}

int PatientData::Weight() const { return WholeValue("Weight"); }
int PatientData::Height() const { return WholeValue("Height"); }
int PatientData::Age() const { return WholeValue("Age"); }

std::vector<Ptr<LabData>> PatientData::LabResults() const {
  std::vector<Ptr<LabData>> out;
  for (const auto& stat : m_stats)
    if (auto numeric = std::dynamic_pointer_cast<LabData>(stat)) out.push_back(std::move(numeric));
  return out;
}

std::vector<Ptr<LabData>> PatientData::VitalSigns() const {
  std::vector<Ptr<LabData>> out;
  for (auto& value : LabResults())
    if (value->Category() == MedCategory::VitalSign) out.push_back(std::move(value));
  return out;
}

std::string PatientData::ToString() const {
  return Concat(m_firstName, " ", m_lastName, " (", std::to_string(Age()), ")");
}

void PatientData::AdministerMedicine() {}

// ---- PatientData: the random data shared with the prototype ----------------------

const Ptr<RandomPatientData>& PatientData::RandomData() {
  if (m_randomDataShared.load(std::memory_order_relaxed)) {
    // The full copy the case copy would have made; no notice, since the
    // values read the same.
    casedata::EnsureCaseRecordTypesRegistered();
    m_randomData = ObjectCopier::BinaryClone<RandomPatientData>(m_randomData);
    m_randomDataShared.store(false, std::memory_order_relaxed);
  }
  return m_randomData;
}

namespace {
// True when the set's ranges have no holder but the set.
bool RangesHeldOnlyByTheSet(const RandomPatientData& set) {
  for (const Ptr<RangedData>* range : {&set.Weight(), &set.Height(), &set.Age(), &set.TimeTillERArrival()})
    if (*range && range->use_count() != 1) return false;
  return true;
}
}  // namespace

bool PatientData::ShareRandomDataOf(const PatientData& source) {
  const Ptr<RandomPatientData>& theirs = source.m_randomData;
  if (!theirs || !m_randomData || theirs == m_randomData) return false;
  // A holder of the source's set or ranges besides the source (and the
  // copies sharing it) could change them behind the set's back; in the
  // copy, a range held elsewhere in the case as well would be one object
  // with that holder. The full copy has the source's shape, so both show
  // as another holder in the source: then the copy stays. (A handle to the
  // shared set taken later comes through a getter: the const one reads
  // only, the non-const one takes the holder's own copy first.)
  if (!source.m_randomDataShared.load(std::memory_order_relaxed) && theirs.use_count() != 1) return false;
  if (!RangesHeldOnlyByTheSet(*theirs)) return false;
  source.m_randomDataShared.store(true, std::memory_order_relaxed);
  m_randomData = theirs;
  m_randomDataShared.store(true, std::memory_order_relaxed);
  return true;
}

// ---- PatientData: set-up and value access ---------------------------------------

void PatientData::InitPatient(const Ptr<PatientNameData>& name, const Ptr<::GameData>& gameData) {
  // What the steps need is checked first, so a refused call changes nothing.
  if (!name) InitFails("the patient name entry is missing");
  if (!gameData) InitFails("the game data is missing");
  if (!gameData->MedicalData()) InitFails("the game data holds no medical catalogue (MedicalData)");
  if (!m_randomData) InitFails("the patient has no RandomData");
  const std::pair<const char*, Ptr<RangedData>> ranges[] = {
      {"Age", m_randomData->Age()}, {"Weight", m_randomData->Weight()}, {"Height", m_randomData->Height()}};
  for (const auto& [id, range] : ranges)
    if (!range) InitFails(Concat("the RandomData has no range for ", id));
  if (!m_randomData->TimeTillERArrival()) InitFails("the RandomData has no range for TimeTillERArrival");

  SetFirstName(name->FirstName());
  SetLastName(name->LastName());
  SetGender(name->Gender());
  SetGameData(gameData);

  // The template adds only the ids the case does not author itself. Each
  // value appended joins the index as it stands instead of the index being
  // made again for the longer list (nothing is renamed in between); the
  // first append makes it anew, as the next look-up would.
  const auto& templates = gameData->MedicalData()->PatientStats;
  bool appended = false;
  for (auto it = templates.begin(); it != templates.end(); ++it) {
    const auto& templ = *it;
    if (!templ || FindStat(templ->ID())) continue;
    if (appended) {
      m_stats.push_back(templ->Clone(nullptr));
      m_statIndex.Append(m_stats);
    } else {
      // Room for every template value that may follow, in one allocation.
      m_stats.reserve(m_stats.size() + static_cast<std::size_t>(templates.end() - it));
      m_stats.push_back(templ->Clone(nullptr));
      m_statIndex.Make(m_stats);
      appended = true;
    }
  }

  SetTimeTillERArrival(platform::num::FloatToInt32(m_randomData->TimeTillERArrival()->GetConcreteValue()));

  Ptr<LabData> values[3];
  for (int i = 0; i < 3; ++i) {
    values[i] = FindNumericStat(Str(ranges[i].first));
    if (!values[i]) InitFails(Concat("the patient values lack a numeric [", ranges[i].first, "]"));
    if (!values[i]->ReadLimit())
      InitFails(Concat("the patient value [", ranges[i].first, "] has no clamp range (Limit)"));
  }
  for (int i = 0; i < 3; ++i) {
    LabData& value = *values[i];
    value.SetMin(ranges[i].second->Min());
    value.SetMax(ranges[i].second->Max());
    value.SetLimitEnds(value.Min(), value.Max());
  }

  for (const auto& numeric : LabResults()) numeric->SetRandomValue();
}

namespace {

qsl::Value ValueOf(const TextLabData& stat) {
  if (const auto* numeric = dynamic_cast<const LabData*>(&stat)) return qsl::Value(numeric->Value());
  if (!stat.LabValue) return qsl::Value();
  return qsl::Value(*stat.LabValue);
}

}  // namespace

qsl::Value PatientData::GetMedData(const Str& id) const {
  const Ptr<TextLabData> stat = FindStat(id);
  return stat ? ValueOf(*stat) : qsl::Value();
}

bool PatientData::TryGetMedData(std::string_view id, qsl::Value& out) const {
  const Ptr<TextLabData>* stat = FindStatById(id);
  if (!stat) return false;
  out = ValueOf(**stat);
  return true;
}

void PatientData::SetMedDataID(const Str& id, const qsl::Value& value) {
  const Ptr<TextLabData> stat = FindStat(id);
  if (!stat) throw KovantException(Concat("ID [", id, "] does not exist"));
  if (auto* numeric = dynamic_cast<LabData*>(stat.get())) {
    if (value.Kind() != qsl::ValueKind::Single)
      throw KovantException(Concat("Wrong type: ", qsl::TypeWord(value.Kind()), " Expected: float"));
    numeric->SetValue(value.AsSingle());
    return;
  }
  if (!value.IsText()) throw KovantException(Concat("Wrong type: ", qsl::TypeWord(value.Kind()), " Expected: string"));
  stat->LabValue = std::string(value.AsText());
}

// ---- PatientData: registration --------------------------------------------------

void PatientData::Describe(platform::TypeModule& m) {
  m.Class<PatientData>("PatientData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("PatientID", &PatientData::PatientID, &PatientData::SetPatientID)
      .Property("FirstName", &PatientData::FirstName, &PatientData::SetFirstName)
      .Property("LastName", &PatientData::LastName, &PatientData::SetLastName)
      .Property("ModelID", &PatientData::ModelID, &PatientData::SetModelID)
      .Property("Gender", &PatientData::Gender, &PatientData::SetGender)
      .Property("GameData", &PatientData::GameData, &PatientData::SetGameData)
      .Property("TimeTillERArrival", &PatientData::TimeTillERArrival, &PatientData::SetTimeTillERArrival)
      .Property("MTS", &PatientData::MTS, &PatientData::SetMTS)
      .Property("Medication", &PatientData::Medication, &PatientData::SetMedication)
      .Property("MedicalHistory", &PatientData::MedicalHistory, &PatientData::SetMedicalHistory)
      .Property("HandoverText", &PatientData::HandoverText, &PatientData::SetHandoverText)
      .Property("ShortInfo", &PatientData::ShortInfo, &PatientData::SetShortInfo)
      .Property("HistoryImages", &PatientData::HistoryImages, &PatientData::SetHistoryImages)
      .Property("RandomData", &PatientData::KeptRandomData, &PatientData::SetRandomData)
      .Property("ExistingCaseFileEntries", &PatientData::ExistingCaseFileEntries,
                &PatientData::SetExistingCaseFileEntries)
      .Property("Stats", &PatientData::Stats, &PatientData::SetStats)
      .Property("History", &PatientData::History, &PatientData::SetHistory)
      .Property("SkinColor", &PatientData::SkinColor, &PatientData::SetSkinColor)
      .Property("Alive", &PatientData::Alive, &PatientData::SetAlive)
      .Property("NeedsResuscitation", &PatientData::NeedsResuscitation, &PatientData::SetNeedsResuscitation)
      .Property("IsConcious", &PatientData::IsConcious, &PatientData::SetIsConcious)
      .Property("StateMachinesActive", &PatientData::StateMachinesActive, &PatientData::SetStateMachinesActive);
}

namespace casedata_detail {

void DescribeAliveState(platform::TypeModule& m) {
  using A = PatientData::AliveState;
  m.Enum<A>("AliveState", {{A::Alive, "Alive"}, {A::Resuscitated, "Resuscitated"}, {A::Dead, "Dead"}})
      .Namespace(casedata_base::kDataNamespace)
      .FullName(std::string(casedata_base::kDataNamespace) + ".PatientData+AliveState");
}

}  // namespace casedata_detail
