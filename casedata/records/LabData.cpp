#include "casedata/records/LabData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/FixedIds.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

namespace num = platform::num;

// ---- TextLabData ------------------------------------------------------------

Str TextLabData::GetLabResult() const { return LabValue; }

void TextLabData::CopyTextMembersTo(TextLabData& target) const {
  target.LabValue = LabValue;
  target.SetID(m_id);
  target.SetName(m_name);
  target.SetCategory(m_category);
  target.SetGroup(m_group);
}

Ptr<TextLabData> TextLabData::Clone(Ptr<TextLabData> dst) const {
  if (!dst) dst = std::make_shared<TextLabData>();
  CopyTextMembersTo(*dst);
  return dst;
}

bool TextLabData::IsOutOfNorm() const { return false; }

void TextLabData::Describe(platform::TypeModule& m) {
  m.Class<TextLabData>("TextLabData")
      .Namespace(casedata_base::kDataNamespace)
      .Include<LabData>()
      .Field("LabValue", &TextLabData::LabValue)
      .Property("ID", &TextLabData::ID, &TextLabData::SetID)
      .Property("Name", &TextLabData::Name, &TextLabData::SetName)
      .Property("Category", &TextLabData::Category, &TextLabData::SetCategory)
      .Property("Group", &TextLabData::Group, &TextLabData::SetGroup);
}

// ---- LabData ------------------------------------------------------------------

namespace {
bool IsUrineStrip(const Str& group) { return group == StaticStrings::LabGroupUrin; }
}  // namespace

void LabData::SetValue(float value) {
  if (!SetAndNotify(m_value, value, "Value")) return;
  if (m_limit) {
    if (m_value > m_limit->Max()) m_value = m_limit->Max();
    if (m_value < m_limit->Min()) m_value = m_limit->Min();
  }
}

void LabData::SetRandomValue() {
  SetValue(static_cast<float>(casedata_detail::DrawRounded(Generator(), m_min, m_max, m_decimalPlaces)));
}

Str LabData::GetLabResult() const {
  const double rounded = casedata_detail::RoundChecked(static_cast<double>(m_value), m_decimalPlaces);
  std::string numeric = platform::Concat(num::FormatGeneral(rounded), " ", Unit());
  if (!IsUrineStrip(Group())) return numeric;
  switch (num::FloatToInt32(m_value)) {
    case 0: return std::string("Negativ");
    case 1: return std::string("+");
    case 2: return std::string("++");
    case 3: return std::string("+++");
    case -1:
      throw KovantException(platform::Concat("[-1] is not a valid value for an urine stix. ID [", ID(), "]"));
    default: return numeric;
  }
}

std::string LabData::GetNorm() const {
  if (IsUrineStrip(Group())) return std::string();
  return platform::Concat(num::FormatGeneral(m_min), " - ", num::FormatGeneral(m_max));
}

bool LabData::IsOutOfNorm() const { return m_value > m_max || m_value < m_min; }

Ptr<TextLabData> LabData::Clone(Ptr<TextLabData> dst) const {
  Ptr<LabData> target;
  if (dst) {
    target = std::dynamic_pointer_cast<LabData>(dst);
    if (!target) throw KovantException(platform::Concat("Wrong type: ", casedata::ClassNameOf(*dst)));
  } else {
    target = std::make_shared<LabData>();
  }
  CopyTextMembersTo(*target);
  target->SetUnit(m_unit);
  target->SetMin(m_min);
  target->SetMax(m_max);
  if (!m_limit) {
    target->SetLimit(nullptr);
  } else if (m_limitShared || m_limit.use_count() == 1) {
    // Only values hold the range: they share it until one writes it.
    if (target->m_limit == m_limit)
      target->OnPropertyChanged("Limit");  // a new range always counted as a change
    else
      target->SetLimit(m_limit);
    target->m_limitShared = true;
    m_limitShared = true;
  } else {
    target->SetLimit(m_limit->Clone());
  }
  target->SetDecimalPlaces(m_decimalPlaces);
  target->SetValue(m_value);
  return target;
}

void LabData::OwnLimit() {
  if (m_limit && m_limit.use_count() > 1) m_limit = m_limit->Clone();
  m_limitShared = false;
}

std::string LabData::ToString() const {
  return platform::Concat(Name(), "  ", num::FormatGeneral(m_value), " ", m_unit);
}

platform::Random& LabData::Generator() {
  static platform::Random generator;
  return generator;
}

void LabData::Describe(platform::TypeModule& m) {
  m.Class<LabData>("LabData")
      .Namespace(casedata_base::kDataNamespace)
      .Base<TextLabData>()
      .Property("Unit", &LabData::Unit, &LabData::SetUnit)
      .Property("Min", &LabData::Min, &LabData::SetMin)
      .Property("Max", &LabData::Max, &LabData::SetMax)
      .Property("Limit", &LabData::KeptLimit, &LabData::SetKeptLimit)
      .Property("DecimalPlaces", &LabData::DecimalPlaces, &LabData::SetDecimalPlaces)
      .Property("Value", &LabData::Value, &LabData::SetValue)
      .Backing(&LabData::m_value);
}
