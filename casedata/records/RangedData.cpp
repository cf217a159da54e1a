/*
 * Draws random values from numeric ranges and rounds them. A draw scales the next number of the
 * generator into the range in single precision, widens it to double and rounds it, after the digit
 * count has been checked. All ranges share one generator, so each draw moves the sequence on for
 * the others.
 */
#include "casedata/records/RangedData.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

namespace num = platform::num;

float RandExtend::NextFloat(platform::Random& random, float min, float max) {
  // Narrowed to float before the scaling. With min 36, max 40 and r 0.25 the result is 4 * 0.25 +
  // 36 = 37; equal bounds give min.
  const float r = static_cast<float>(random.NextDouble());
  return (max - min) * r + min;
}

namespace casedata_detail {

namespace {
// The rounding of the platform clamps the digit count; the records fail
// instead, as a value with such a count is broken content.
void CheckDecimals(int decimals) {
  // Both ends are allowed: 0 rounds to whole numbers and 15 is the last count accepted.
  if (decimals < 0 || decimals > 15)
    throw platform::ArgumentOutOfRangeException("digits", "Rounding digits must be between 0 and 15, inclusive.");
}
}  // namespace

double RoundChecked(double value, int decimals) {
  CheckDecimals(decimals);
  // A half goes to the even neighbour: with 0 decimals 2.5 becomes 2 and 3.5 becomes 4.
  return num::RoundHalfEven(value, decimals);
}

double DrawRounded(platform::Random& random, float min, float max, int decimals) {
  // Checked before the draw, so a failing value takes no number from the
  // generator.
  CheckDecimals(decimals);
  const float x = RandExtend::NextFloat(random, min, max);
  return RoundChecked(static_cast<double>(x), decimals);
}

}  // namespace casedata_detail

float RangedData::GetConcreteValue() const {
  // Rounding can leave the range: with Min 0.4, Max 0.9 and 0 decimals, a draw of 0.45 gives 0.
  return static_cast<float>(casedata_detail::DrawRounded(Generator(), m_min, m_max, m_decimalPlaces));
}

Ptr<RangedData> RangedData::Clone() const {
  // Built property by property, so a new property has to be added here too or clones will keep its
  // default.
  auto copy = std::make_shared<RangedData>();
  copy->SetID(m_id);
  copy->SetMax(m_max);
  copy->SetMin(m_min);
  copy->SetName(m_name);
  copy->SetUnit(m_unit);
  copy->SetDecimalPlaces(m_decimalPlaces);
  return copy;
}

std::string RangedData::ToString() const {
  return platform::Concat("VitalSign ", m_name, " min: ", num::FormatGeneral(m_min), " max: ", num::FormatGeneral(m_max),
                          " Unit: ", m_unit);
}

platform::Random& RangedData::Generator() {
  static platform::Random generator;
  return generator;
}

void RangedData::Describe(platform::TypeModule& m) {
  m.Class<RangedData>("RangedData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &RangedData::ID, &RangedData::SetID)
      .Property("Max", &RangedData::Max, &RangedData::SetMax)
      .Property("Min", &RangedData::Min, &RangedData::SetMin)
      .Property("Name", &RangedData::Name, &RangedData::SetName)
      .Property("Unit", &RangedData::Unit, &RangedData::SetUnit)
      .Property("DecimalPlaces", &RangedData::DecimalPlaces, &RangedData::SetDecimalPlaces);
}
