#pragma once

// RangedData: the numeric ranges of patient values, and drawing and rounding
// numbers within them.

#include <string>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

// The random extension of the generator: (max - min) x the next double taken
// as a float, plus min, in single precision; in [min, max) when min < max.
struct RandExtend {
  static float NextFloat(platform::Random& random, float min, float max);
};

// A numeric range: the clamp range of a patient value, the ranges of general
// patient information and of a case's random patient data. Change-notified
// properties; note Max before Min in declaration (and XML) order.
class RangedData : public NotifyingRecord {
public:
  RangedData() = default;
  ~RangedData() override = default;

  const Str& ID() const { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  float Max() const { return m_max; }
  void SetMax(float value) { SetAndNotify(m_max, value, "Max"); }
  float Min() const { return m_min; }
  void SetMin(float value) { SetAndNotify(m_min, value, "Min"); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  const Str& Unit() const { return m_unit; }
  void SetUnit(Str value) { SetAndNotify(m_unit, std::move(value), "Unit"); }
  int DecimalPlaces() const { return m_decimalPlaces; }
  void SetDecimalPlaces(int value) { SetAndNotify(m_decimalPlaces, value, "DecimalPlaces"); }

  // A value drawn from the range with the class's generator, rounded to
  // DecimalPlaces (halves to even), not clamped. A DecimalPlaces outside
  // 0..15 fails with platform::ArgumentOutOfRangeException ("digits").
  float GetConcreteValue() const;
  // A new range with ID, Max, Min, Name, Unit and DecimalPlaces copied.
  Ptr<RangedData> Clone() const;
  // "VitalSign <Name> min: <Min> max: <Max> Unit: <Unit>".
  std::string ToString() const;

  // The generator every RangedData draws from, made at first use and never
  // reseeded by the records (tests seed it).
  static platform::Random& Generator();

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  float m_max = 0;
  float m_min = 0;
  Str m_name;
  Str m_unit;
  int m_decimalPlaces = 0;
};

namespace casedata_detail {
// x = min + (max - min) x r for the next r of the generator (single
// precision), then rounded as a double to `decimals` places, halves to even.
// Decimals outside 0..15 fail with ArgumentOutOfRangeException("digits").
double DrawRounded(platform::Random& random, float min, float max, int decimals);
// Rounds to `decimals` places, halves to even, failing as DrawRounded does.
double RoundChecked(double value, int decimals);
}  // namespace casedata_detail
