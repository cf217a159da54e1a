#pragma once

// VersionData: a data format's version of three numbers ("0.2.3"), compared
// by value, with hash and equality for tables.

#include <cstddef>
#include <string>
#include <string_view>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"

// The version of a data format: three integers written with dots ("0.2.3").
// Versions compare by value, so tables keyed by a version find an entry by an
// equal version made elsewhere (see VersionDataHash / VersionDataEqual), and
// a change-notified setter that receives an equal version keeps its own.
// The three numbers are change-notified ("v1", "v2", "v3").
class VersionData : public NotifyingRecord {
public:
  // Opts in to value equality in setters and lists (RecordEquality).
  static constexpr bool kEqualsByValue = true;

  // 0.0.0.
  VersionData() = default;
  // Parses "a.b.c"; each part is a decimal integer with optional sign and
  // blanks. More than three parts fail with "Wrong version format: [<text>]";
  // fewer parts or a part that is not a 32-bit integer fail with "Could not
  // parse an integer in [<text>]", whose inner error is the cause. Both are
  // general errors (platform::FormatException), not of the Kovant family.
  explicit VersionData(std::string_view text);
  VersionData(int v1, int v2, int v3);
  ~VersionData() override = default;

  int v1() const { return m_v1; }
  void Setv1(int value) { SetAndNotify(m_v1, value, "v1"); }
  int v2() const { return m_v2; }
  void Setv2(int value) { SetAndNotify(m_v2, value, "v2"); }
  int v3() const { return m_v3; }
  void Setv3(int value) { SetAndNotify(m_v3, value, "v3"); }

  // The version this system reads; a new record at every call.
  static Ptr<VersionData> CurrentVersion();

  // "v1.v2.v3" in decimal.
  virtual std::string ToString() const;
  // False for null; otherwise true when all three numbers are pairwise equal.
  virtual bool Equals(const VersionData* other) const;
  // v1 + v2 + v3 as a 32-bit sum that wraps on overflow.
  virtual int GetHashCode() const;
  // True when v1 equals other's v1. A null argument fails with
  // platform::ArgumentNullException ("other").
  bool Compatible(const VersionData* other) const;
  bool Compatible(const Ptr<VersionData>& other) const { return Compatible(other.get()); }

  // Reference-or-value equality of two possibly-null versions: the same object
  // or both null is equal, exactly one null is unequal, otherwise Equals.
  static bool Equal(const VersionData* a, const VersionData* b);
  static bool Equal(const Ptr<VersionData>& a, const Ptr<VersionData>& b) { return Equal(a.get(), b.get()); }

private:
  int m_v1 = 0;
  int m_v2 = 0;
  int m_v3 = 0;
};

inline bool operator==(const VersionData& a, const VersionData& b) { return VersionData::Equal(&a, &b); }

// Hash and equality for tables keyed by Ptr<VersionData> (by value; a null key
// hashes to 0 and equals only null).
struct VersionDataHash {
  std::size_t operator()(const Ptr<VersionData>& v) const {
    return v ? static_cast<std::size_t>(static_cast<unsigned>(v->GetHashCode())) : 0;
  }
  std::size_t operator()(const VersionData& v) const {
    return static_cast<std::size_t>(static_cast<unsigned>(v.GetHashCode()));
  }
};
struct VersionDataEqual {
  bool operator()(const Ptr<VersionData>& a, const Ptr<VersionData>& b) const { return VersionData::Equal(a, b); }
  bool operator()(const VersionData& a, const VersionData& b) const { return VersionData::Equal(&a, &b); }
};
