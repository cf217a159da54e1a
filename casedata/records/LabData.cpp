#include "casedata/records/LabData.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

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

TextLabData::TextsRef::TextsRef() noexcept {
  // Every new value reads this block; the handle kept here holds it for good.
  static const TextsRef empty(Texts{});
  m_block = empty.m_block;
  Hold();
}

TextLabData::TextsRef::TextsRef(const Texts& texts) : m_block(new Block{texts}) {}

void TextLabData::SetText(Str Texts::*field, Str value, std::string_view propertyName) {
  if (RecordEquals((*m_texts).*field, value)) return;
  if (!m_texts.Alone()) m_texts = TextsRef(*m_texts);
  m_texts.Mutable().*field = std::move(value);
  OnPropertyChanged(propertyName);
}

void TextLabData::CopyTextMembersTo(TextLabData& target, bool withUnit) const {
  target.LabValue = LabValue;
  const Texts& from = *m_texts;
  if (target.m_texts == m_texts) {
    // Every text is equal already: nothing changes and nothing is reported.
    target.SetCategory(m_category);
    return;
  }
  const bool unitEqual = RecordEquals(target.m_texts->unit, from.unit);
  if ((withUnit || unitEqual) && !PropertyChangedNotificationInterceptor::Enabled()) {
    // The notices go nowhere, so no one sees the texts change one at a
    // time: the target takes this block at once, with the same notices in
    // the same order.
    const Texts& before = *target.m_texts;
    const bool changed[] = {!RecordEquals(before.id, from.id), !RecordEquals(before.name, from.name),
                            !RecordEquals(before.group, from.group), !unitEqual};
    target.m_texts = m_texts;
    if (changed[0]) target.OnPropertyChanged("ID");
    if (changed[1]) target.OnPropertyChanged("Name");
    target.SetCategory(m_category);
    if (changed[2]) target.OnPropertyChanged("Group");
    if (withUnit && changed[3]) target.OnPropertyChanged("Unit");
    return;
  }
  // Someone may watch: one text after the other, as the setters write them.
  target.SetID(from.id);
  target.SetName(from.name);
  target.SetCategory(m_category);
  target.SetGroup(from.group);
  if (withUnit) target.SetUnitText(from.unit);
  const Texts& now = *target.m_texts;
  if (RecordEquals(now.id, from.id) && RecordEquals(now.name, from.name) && RecordEquals(now.group, from.group) &&
      RecordEquals(now.unit, from.unit))
    target.m_texts = m_texts;
}

Ptr<TextLabData> TextLabData::Clone(Ptr<TextLabData> dst) const {
  if (!dst) dst = std::make_shared<TextLabData>();
  CopyTextMembersTo(*dst, false);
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
  CopyTextMembersTo(*target, true);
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

namespace {

// The ranges SetLimitEnds hands out, each made as the copy it stands for
// would be: a clone of a range, then its new ends written. An entry is
// found by everything that copy is made of: the source range's members
// (numbers by their bits) and the two ends. Held for good, at most
// kMaxEntries of them (a few per case), past which a value gets a copy of
// its own; guarded, as patients are set up on worker threads.
class SharedLimits {
public:
  static SharedLimits& Instance() {
    static SharedLimits table;
    return table;
  }

  // The range for source with these ends, or null when the table is full.
  Ptr<RangedData> Find(const RangedData& source, float min, float max) {
    Key key{source.ID(), source.Name(), source.Unit(), Bits(source.Min()), Bits(source.Max()), Bits(min), Bits(max),
            source.DecimalPlaces()};
    const std::size_t hash = HashOf(key);
    std::lock_guard lock(m_mutex);
    auto [first, last] = m_entries.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (it->second.key == key) return it->second.range;
    if (m_entries.size() >= kMaxEntries) return nullptr;
    Ptr<RangedData> range = source.Clone();
    range->SetMin(min);
    range->SetMax(max);
    m_entries.emplace(hash, Entry{std::move(key), range});
    return range;
  }

private:
  static constexpr std::size_t kMaxEntries = 1024;

  struct Key {
    Str id;
    Str name;
    Str unit;
    std::uint32_t sourceMin;
    std::uint32_t sourceMax;
    std::uint32_t min;
    std::uint32_t max;
    int decimalPlaces;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    Ptr<RangedData> range;
  };

  static std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
  static std::size_t HashOf(const Key& key) {
    std::size_t h = 0;
    const auto mix = [&h](std::size_t v) { h = (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; };
    for (const Str* text : {&key.id, &key.name, &key.unit})
      mix(*text ? std::hash<std::string>{}(**text) : 0x51ed270b2u);
    for (std::uint32_t bits : {key.sourceMin, key.sourceMax, key.min, key.max}) mix(bits);
    mix(static_cast<std::size_t>(key.decimalPlaces));
    return h;
  }

  std::mutex m_mutex;
  std::unordered_multimap<std::size_t, Entry> m_entries;
};

}  // namespace

void LabData::SetLimitEnds(float min, float max) {
  if (!m_limit) return;
  // The copy the write would make first (see OwnLimit) is a new range no
  // one holds; its notices reach no one while the interceptor is off.
  if (m_limitShared && m_limit.use_count() > 1 && !PropertyChangedNotificationInterceptor::Enabled()) {
    if (Ptr<RangedData> shared = SharedLimits::Instance().Find(*m_limit, min, max)) {
      m_limit = std::move(shared);
      return;
    }
  }
  const Ptr<RangedData>& limit = Limit();
  limit->SetMin(min);
  limit->SetMax(max);
}

void LabData::OwnLimit() {
  if (m_limit && m_limit.use_count() > 1) m_limit = m_limit->Clone();
  m_limitShared = false;
}

std::string LabData::ToString() const {
  return platform::Concat(Name(), "  ", num::FormatGeneral(m_value), " ", Unit());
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
