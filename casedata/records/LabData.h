#pragma once

// The patient's values: text values and numeric ones with unit, norm range,
// clamp range and decimals.

#include <atomic>
#include <string>
#include <utility>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/RangedData.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"

// The kind of a patient value (stored by name).
enum class MedCategory { None = 0, VitalSign = 1, Lab = 2, PatientInfo = 3 };

// A patient value given as text; base of LabData. An element of this type
// may name "LabData" with xsi:type. Change-notified properties; LabValue is
// a public field.
//
// The texts ID, Name, Group (and a numeric value's Unit) sit in one block
// that a clone shares with its source: every patient clones the catalogue's
// values and hardly ever writes their texts. A write gives the writing value
// a block of its own first (when another value reads the same block), so it
// never shows in another value.
class TextLabData : public NotifyingRecord {
public:
  // The value as text (empty text after construction).
  Str LabValue = std::string();

  TextLabData() = default;
  ~TextLabData() override = default;

  // The value id; patient set-up adds a template value only when the patient
  // has no value with that id.
  const Str& ID() const { return m_texts->id; }
  void SetID(Str value) { SetText(&Texts::id, std::move(value), "ID"); }
  const Str& Name() const { return m_texts->name; }
  void SetName(Str value) { SetText(&Texts::name, std::move(value), "Name"); }
  MedCategory Category() const { return m_category; }
  void SetCategory(MedCategory value) { SetAndNotify(m_category, value, "Category"); }
  // The display group (the lab group name, "Urin" for the urine strip).
  const Str& Group() const { return m_texts->group; }
  void SetGroup(Str value) { SetText(&Texts::group, std::move(value), "Group"); }

  // The result text: LabValue.
  virtual Str GetLabResult() const;
  // Copies LabValue, ID, Name, Category and Group into dst, or into a new
  // TextLabData when dst is null, and returns the target.
  virtual Ptr<TextLabData> Clone(Ptr<TextLabData> dst) const;
  // A text value is never out of its norm.
  virtual bool IsOutOfNorm() const;

  static void Describe(platform::TypeModule& m);

protected:
  // The shared texts.
  struct Texts {
    Str id;
    Str name;
    Str group;
    Str unit;  // a numeric value's only
  };

  const Str& UnitText() const { return m_texts->unit; }
  void SetUnitText(Str value) { SetText(&Texts::unit, std::move(value), "Unit"); }

  // The text members of Clone: LabValue, then ID, Name, Category, Group and,
  // with withUnit, Unit, each reported when it changes, in that order. The
  // target ends up reading this value's block of texts whenever its texts
  // then equal these.
  void CopyTextMembersTo(TextLabData& target, bool withUnit) const;

private:
  // A counted handle to a block of texts: one pointer wide (a value holds
  // one, and every patient holds some sixty values), the count inside the
  // block. Copying shares the block; it never is null, so a moved-from
  // value still reads its texts (moving copies).
  class TextsRef {
  public:
    // The block of a new value: every text null, read by all new values.
    TextsRef() noexcept;
    // A new block holding a copy of these texts, held by this handle alone.
    explicit TextsRef(const Texts& texts);
    TextsRef(const TextsRef& other) noexcept : m_block(other.m_block) { Hold(); }
    TextsRef& operator=(const TextsRef& other) noexcept {
      TextsRef(other).Swap(*this);
      return *this;
    }
    ~TextsRef() { Release(); }

    const Texts& operator*() const noexcept { return m_block->texts; }
    const Texts* operator->() const noexcept { return &m_block->texts; }
    // The texts to write: the caller holds the block alone (see Alone).
    Texts& Mutable() noexcept { return m_block->texts; }
    // True when no other handle reads the block.
    bool Alone() const noexcept { return m_block->holders.load(std::memory_order_acquire) == 1; }
    friend bool operator==(const TextsRef& a, const TextsRef& b) noexcept { return a.m_block == b.m_block; }

  private:
    struct Block {
      Texts texts;
      std::atomic<long> holders{1};
    };
    void Hold() noexcept { m_block->holders.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
      if (m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_block;
    }
    void Swap(TextsRef& other) noexcept { std::swap(m_block, other.m_block); }

    Block* m_block;
  };

  // The change-notified write of one text: an equal value changes nothing;
  // otherwise the block is made this value's own (when another value reads
  // it too) and the text written in it.
  void SetText(Str Texts::*field, Str value, std::string_view propertyName);

  TextsRef m_texts;
  MedCategory m_category = MedCategory::None;
};

// A numeric patient value with unit, norm range (Min..Max), clamp range
// (Limit) and decimals. Change-notified properties. LabValue is kept but
// never read. Writing Value clamps it into Limit (see SetValue).
class LabData : public TextLabData {
public:
  LabData() = default;
  ~LabData() override = default;

  const Str& Unit() const { return UnitText(); }
  void SetUnit(Str value) { SetUnitText(std::move(value)); }
  // The lower end of the norm range.
  float Min() const { return m_min; }
  void SetMin(float value) { SetAndNotify(m_min, value, "Min"); }
  // The upper end of the norm range.
  float Max() const { return m_max; }
  void SetMax(float value) { SetAndNotify(m_max, value, "Max"); }
  // The clamp range of Value; none when null. A clone reads its source's
  // range until one of them writes it (see Clone): ReadLimit and the const
  // Limit read it as it is; the non-const Limit is the way to write it, and
  // gives this value a range of its own first when the range is shared.
  const RangedData* ReadLimit() const { return m_limit.get(); }
  Ptr<const RangedData> Limit() const { return m_limit; }
  const Ptr<RangedData>& Limit() {
    if (m_limitShared) [[unlikely]]
      OwnLimit();
    return m_limit;
  }
  // Gives the clamp range the ends min and max: what Limit()->SetMin(min)
  // then Limit()->SetMax(max) leave. Where those would write a copy made
  // of a range read by others too (with notices going nowhere, so the
  // copy's making cannot be seen), this value reads instead a range equal
  // to that copy, the same one for every value given the same ends of an
  // equal range: every patient of a case gets its age, weight and height
  // limits so. That range stays shared (a write through Limit copies it
  // first). Does nothing without a range.
  void SetLimitEnds(float min, float max);
  // Stores the caller's range itself: writes through either reach the other.
  void SetLimit(Ptr<RangedData> value) {
    SetAndNotify(m_limit, std::move(value), "Limit");
    m_limitShared = false;
  }
  // Decimals of the shown value and of drawn values (0 to 15).
  int DecimalPlaces() const { return m_decimalPlaces; }
  void SetDecimalPlaces(int value) { SetAndNotify(m_decimalPlaces, value, "DecimalPlaces"); }
  float Value() const { return m_value; }
  // An equal value changes nothing (no notice, no clamp). Otherwise the value
  // is stored and "Value" reported; then, when Limit is set, a value above
  // Limit.Max becomes Limit.Max and after that a value below Limit.Min
  // becomes Limit.Min, without a second notice. Since files list Limit
  // before Value, a value read from a file is clamped into its limit.
  void SetValue(float value);

  // Draws a new Value inside the norm range with the class's generator,
  // rounded to DecimalPlaces (halves to even), written through SetValue.
  // A DecimalPlaces outside 0..15 fails with ArgumentOutOfRangeException.
  void SetRandomValue();
  // Value rounded to DecimalPlaces (general number text), a blank and Unit.
  // For the urine strip (Group "Urin") the integer part n of Value gives
  // "Negativ", "+", "++", "+++" for 0..3; -1 fails with KovantException;
  // any other n gives the numeric text.
  Str GetLabResult() const override;
  // "<Min> - <Max>" in the general number format; empty for the urine strip.
  std::string GetNorm() const;
  // Value strictly outside Min..Max.
  bool IsOutOfNorm() const override;
  // Copies into dst (which must be a LabData; another class fails with
  // KovantException "Wrong type: <class>") or into a new LabData: the text
  // members, Unit, Min, Max, a clone of Limit, DecimalPlaces, then Value
  // through its setter (so it is clamped into the copied limit). The clone
  // of Limit is the same range read by both until either writes it through
  // the non-const Limit, which copies it then; a range that someone else
  // holds as well is copied at once.
  Ptr<TextLabData> Clone(Ptr<TextLabData> dst) const override;
  // "<Name>  <Value> <Unit>".
  std::string ToString() const;

  // The generator every LabData draws from, made at first use and never
  // reseeded by the records (tests seed it).
  static platform::Random& Generator();

  static void Describe(platform::TypeModule& m);

private:
  // The range for the type registry: read as it is, and set from a record
  // read or copied, which may hand the same range to several values (a copy
  // keeps what its source shared), so such a range counts as shared.
  const Ptr<RangedData>& KeptLimit() const { return m_limit; }
  void SetKeptLimit(Ptr<RangedData> value) {
    SetAndNotify(m_limit, std::move(value), "Limit");
    m_limitShared = m_limit != nullptr;
  }
  // Replaces a shared range by a copy of its own (none is needed when no
  // one else holds it any more).
  void OwnLimit();

  // In this order the members fill the base's tail: a patient holds some
  // sixty values, each a block of its own.
  float m_min = 0;
  float m_max = 0;
  int m_decimalPlaces = 2;
  Ptr<RangedData> m_limit;
  float m_value = 0;
  // m_limit may be read by other values as well (a clone's and its
  // source's); mutable since cloning, a read of the source, shares it.
  mutable bool m_limitShared = false;
};
