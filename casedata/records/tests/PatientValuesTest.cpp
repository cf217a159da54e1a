#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/DataValue.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/LabCatalogue.h"
#include "casedata/records/LabData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/RangedData.h"
#include "casedata/records/tests/RecordTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Numbers.h"
#include "platform/core/XmlObjectSerializer.h"

using casedata_test::NoticeRecorder;

namespace {

Ptr<RangedData> Range(float min, float max) {
  auto r = std::make_shared<RangedData>();
  r->SetMin(min);
  r->SetMax(max);
  return r;
}

Ptr<LabData> Value(float min, float max, int decimals, const char* unit = "mmol/l") {
  auto v = std::make_shared<LabData>();
  v->SetID("K");
  v->SetName("Kalium");
  v->SetUnit(unit);
  v->SetMin(min);
  v->SetMax(max);
  v->SetDecimalPlaces(decimals);
  return v;
}

TEST(LabDataTest, DefaultsAfterConstruction) {
  LabData v;
  EXPECT_EQ(v.LabValue, Str(""));
  EXPECT_EQ(v.ID(), std::nullopt);
  EXPECT_EQ(v.Category(), MedCategory::None);
  EXPECT_EQ(v.DecimalPlaces(), 2);
  EXPECT_EQ(v.Limit(), nullptr);
  EXPECT_EQ(v.Value(), 0.0f);
  RangedData r;
  EXPECT_EQ(r.DecimalPlaces(), 0);
}

TEST(LabDataTest, WritingValueClampsIntoLimit) {
  struct Case {
    float limitMin, limitMax;
    bool hasLimit;
    float written, expected;
  };
  const Case cases[] = {
      {0, 10, true, 12, 10},  {0, 10, true, -3, 0},   {0, 10, true, 5, 5},     {0, 10, true, 10, 10},
      {0, 10, false, 12, 12}, {0, 10, false, -3, -3}, {8, 2, true, 5, 8},      {8, 2, true, 100, 8},
      {8, 2, true, -100, 8},  {0, 10, true, std::numeric_limits<float>::infinity(), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "limit " << c.limitMin << ".." << c.limitMax << (c.hasLimit ? "" : " (none)")
                                      << ", written " << c.written);
    auto v = Value(0, 1, 2);
    if (c.hasLimit) v->SetLimit(Range(c.limitMin, c.limitMax));
    v->SetValue(c.written);
    EXPECT_EQ(v->Value(), c.expected);
  }
}

TEST(LabDataTest, ClampRaisesOneNoticeAndEqualValueNone) {
  auto v = Value(0, 1, 2);
  v->SetValue(20);
  v->SetLimit(Range(0, 10));
  NoticeRecorder notices(*v);
  // The stored 20 lies outside the limit set later; writing it again is no
  // change, so it is neither reported nor clamped.
  v->SetValue(20);
  EXPECT_EQ(v->Value(), 20.0f);
  EXPECT_TRUE(notices.Names().empty());
  v->SetValue(30);
  EXPECT_EQ(v->Value(), 10.0f);
  EXPECT_EQ(notices.Names(), std::vector<std::string>{"Value"});
}

TEST(LabDataTest, RandomValueStaysInNormAndRoundsHalvesToEven) {
  LabData::Generator().Seed(11);
  auto fixed = Value(5, 5, 2);
  for (int i = 0; i < 20; ++i) {
    fixed->SetRandomValue();
    EXPECT_EQ(fixed->Value(), 5.0f);
  }
  auto whole = Value(1, 3, 0);
  std::set<float> seen;
  for (int i = 0; i < 400; ++i) {
    whole->SetRandomValue();
    seen.insert(whole->Value());
  }
  EXPECT_EQ(seen, (std::set<float>{1, 2, 3}));
  auto fine = Value(3.5f, 5.1f, 1);
  for (int i = 0; i < 200; ++i) {
    fine->SetRandomValue();
    EXPECT_GE(fine->Value(), 3.5f);
    EXPECT_LE(fine->Value(), 5.1f);
    const float tenths = fine->Value() * 10;
    EXPECT_FLOAT_EQ(tenths, std::round(tenths));
  }
}

TEST(LabDataTest, DrawIsTheDocumentedFormula) {
  // The same seed gives the same r; x = min + (max - min) * r in float,
  // rounded as a double to the decimals, halves to even.
  platform::Random mirror(99);
  LabData::Generator().Seed(99);
  auto v = Value(1, 3, 0);
  for (int i = 0; i < 50; ++i) {
    const float r = static_cast<float>(mirror.NextDouble());
    const float x = 1.0f + (3.0f - 1.0f) * r;
    v->SetRandomValue();
    EXPECT_EQ(v->Value(), static_cast<float>(platform::num::RoundHalfEven(static_cast<double>(x), 0)));
  }
  EXPECT_EQ(platform::num::RoundHalfEven(2.5, 0), 2.0);
}

TEST(LabDataTest, RandomValueIsClampedIntoLimit) {
  LabData::Generator().Seed(5);
  auto v = Value(0, 100, 0);
  v->SetLimit(Range(40, 60));
  for (int i = 0; i < 50; ++i) {
    v->SetRandomValue();
    EXPECT_GE(v->Value(), 40.0f);
    EXPECT_LE(v->Value(), 60.0f);
  }
}

TEST(LabDataTest, DecimalsOutsideRangeFailDrawAndResult) {
  for (int decimals : {-1, 16}) {
    SCOPED_TRACE(decimals);
    auto v = Value(1, 2, decimals);
    EXPECT_THROW(v->SetRandomValue(), platform::ArgumentOutOfRangeException);
    EXPECT_THROW(v->GetLabResult(), platform::ArgumentOutOfRangeException);
    auto r = Range(1, 2);
    r->SetDecimalPlaces(decimals);
    EXPECT_THROW(r->GetConcreteValue(), platform::ArgumentOutOfRangeException);
  }
}

TEST(LabDataTest, ResultText) {
  struct Case {
    float value;
    int decimals;
    const char* group;
    const char* expected;
  };
  const Case cases[] = {
      {7.4f, 2, "Elektrolyte", "7.4 mmol/l"}, {7.456f, 1, nullptr, "7.5 mmol/l"}, {7.45f, 1, nullptr, "7.4 mmol/l"} /* the float lies below 7.45 */,
      {140, 0, nullptr, "140 mmol/l"},         {0.5f, 2, "Urin", "Negativ"},       {-0.5f, 2, "Urin", "Negativ"},
      {1, 0, "Urin", "+"},                     {2.2f, 0, "Urin", "++"},            {3.9f, 2, "Urin", "+++"},
      {4, 0, "Urin", "4 mmol/l"},              {-2, 0, "Urin", "-2 mmol/l"},       {2.5f, 0, nullptr, "2 mmol/l"},
      {3.5f, 0, nullptr, "4 mmol/l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " / " << c.decimals << " / " << (c.group ? c.group : "-"));
    auto v = Value(0, 1, c.decimals);
    if (c.group) v->SetGroup(c.group);
    v->SetValue(c.value);
    EXPECT_EQ(v->GetLabResult(), Str(c.expected));
  }
}

TEST(LabDataTest, UrineStripMinusOneFails) {
  auto v = Value(0, 1, 0);
  v->SetID("U_Nitrit");
  v->SetGroup(StaticStrings::LabGroupUrin);
  v->SetValue(-1.5f);
  try {
    v->GetLabResult();
    FAIL() << "no error";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "[-1] is not a valid value for an urine stix. ID [U_Nitrit]");
  }
}

TEST(LabDataTest, ResultTextOfHugeAndSpecialValuesIsDefined) {
  // The integer part of a urine value is taken for every float (NaN and
  // infinities included) without undefined conversion.
  for (float f : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e9f, -3e9f}) {
    SCOPED_TRACE(f);
    auto v = Value(0, 1, 0, "");
    v->SetGroup("Urin");
    v->SetValue(f);
    EXPECT_NO_THROW(v->GetLabResult());
  }
  auto nan = Value(0, 1, 0, "");
  nan->SetGroup("Urin");
  nan->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(nan->GetLabResult(), Str("Negativ"));
}

TEST(LabDataTest, NormTextAndOutOfNorm) {
  auto v = Value(3.5f, 5, 1);
  EXPECT_EQ(v->GetNorm(), "3.5 - 5");
  v->SetGroup("Urin");
  EXPECT_EQ(v->GetNorm(), "");
  struct Case {
    float value;
    bool out;
  };
  for (const Case& c : {Case{3.5f, false}, Case{5, false}, Case{4, false}, Case{3.49f, true}, Case{5.01f, true}}) {
    SCOPED_TRACE(c.value);
    v->SetValue(c.value);
    EXPECT_EQ(v->IsOutOfNorm(), c.out);
  }
  TextLabData text;
  text.LabValue = "positiv";
  EXPECT_FALSE(text.IsOutOfNorm());
  EXPECT_EQ(text.GetLabResult(), Str("positiv"));
}

TEST(LabDataTest, TextsOfValueAndRange) {
  auto v = Value(3.5f, 5, 1);
  v->SetValue(4.25f);
  EXPECT_EQ(v->ToString(), "Kalium  4.25 mmol/l");
  auto r = Range(60, 100.5f);
  r->SetName("Puls");
  r->SetUnit("/min");
  EXPECT_EQ(r->ToString(), "VitalSign Puls min: 60 max: 100.5 Unit: /min");
  EXPECT_EQ(RangedData().ToString(), "VitalSign  min: 0 max: 0 Unit: ");
}

TEST(LabDataTest, CloneCopiesEveryMemberAndOwnsItsLimit) {
  auto v = Value(3.5f, 5, 1);
  v->LabValue = "old";
  v->SetCategory(MedCategory::Lab);
  v->SetGroup("Elektrolyte");
  auto limit = Range(1, 9);
  limit->SetID("KLimit");
  limit->SetName("Grenze");
  limit->SetUnit("mmol/l");
  limit->SetDecimalPlaces(3);
  v->SetLimit(limit);
  v->SetValue(4.2f);

  auto copy = std::dynamic_pointer_cast<LabData>(v->Clone(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->LabValue, Str("old"));
  EXPECT_EQ(copy->ID(), Str("K"));
  EXPECT_EQ(copy->Name(), Str("Kalium"));
  EXPECT_EQ(copy->Category(), MedCategory::Lab);
  EXPECT_EQ(copy->Group(), Str("Elektrolyte"));
  EXPECT_EQ(copy->Unit(), Str("mmol/l"));
  EXPECT_EQ(copy->Min(), 3.5f);
  EXPECT_EQ(copy->Max(), 5.0f);
  EXPECT_EQ(copy->DecimalPlaces(), 1);
  EXPECT_EQ(copy->Value(), 4.2f);
  ASSERT_NE(copy->Limit(), nullptr);
  EXPECT_NE(copy->Limit(), limit);
  EXPECT_EQ(copy->Limit()->ID(), Str("KLimit"));
  EXPECT_EQ(copy->Limit()->Name(), Str("Grenze"));
  EXPECT_EQ(copy->Limit()->Unit(), Str("mmol/l"));
  EXPECT_EQ(copy->Limit()->DecimalPlaces(), 3);
  EXPECT_EQ(copy->Limit()->Min(), 1.0f);
  EXPECT_EQ(copy->Limit()->Max(), 9.0f);
  copy->Limit()->SetMax(2);
  EXPECT_EQ(limit->Max(), 9.0f);
}

// The XML form of one value, as a save game writes it.
std::string XmlOf(const Ptr<LabData>& v) {
  const auto& reg = casedata::Types();
  const Ptr<TextLabData> text = v;
  return platform::XmlObjectSerializer::Write(reg, reg.TypeOf<Ptr<TextLabData>>(), &text, {true, "utf-8"});
}

// Clones read their source's clamp range until one side writes it. Two
// worlds get the same random steps: in one, values are cloned as they are;
// in the other every clone gets a range of its own at once, as a clone
// always did. Every value must answer the same in both after every step:
// its range, its value and its XML form.
TEST(LabDataTest, ClonesSharingALimitAnswerAsClonesOwningOne) {
  casedata::EnsureTypesRegistered();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const auto number = [&] { return static_cast<float>(std::uniform_int_distribution<int>(-20, 120)(random)); };
    std::vector<Ptr<LabData>> shared, owned;
    for (int i = 0; i < 3; ++i) {
      auto v = Value(10, 90, 1);
      v->SetLimit(Range(0, 100));
      v->SetValue(number());
      shared.push_back(v);
      owned.push_back(std::dynamic_pointer_cast<LabData>(v->Clone(nullptr)));
      owned.back()->SetLimit(v->ReadLimit()->Clone());
    }
    for (int step = 0; step < 60; ++step) {
      const std::size_t i = pick(shared.size()), j = pick(shared.size());
      switch (pick(6)) {
        case 0:  // a new clone
          shared.push_back(std::dynamic_pointer_cast<LabData>(shared[i]->Clone(nullptr)));
          owned.push_back(std::dynamic_pointer_cast<LabData>(owned[i]->Clone(nullptr)));
          if (owned[i]->ReadLimit()) owned.back()->SetLimit(owned[i]->ReadLimit()->Clone());
          break;
        case 1:  // a clone into another value
          if (i == j) break;
          shared[i]->Clone(shared[j]);
          owned[i]->Clone(owned[j]);
          if (owned[i]->ReadLimit()) owned[j]->SetLimit(owned[i]->ReadLimit()->Clone());
          break;
        case 2: {  // a write of the range
          if (!shared[i]->ReadLimit()) break;
          const float x = number();
          const bool min = pick(2) == 0;
          for (auto* world : {&shared, &owned})
            min ? (*world)[i]->Limit()->SetMin(x) : (*world)[i]->Limit()->SetMax(x);
          break;
        }
        case 3: {  // a write of the value (clamped into the range)
          const float x = number();
          shared[i]->SetValue(x);
          owned[i]->SetValue(x);
          break;
        }
        case 4: {  // a range of the caller's own, or none
          const bool none = pick(4) == 0;
          const float low = number();
          shared[i]->SetLimit(none ? nullptr : Range(low, low + 30));
          owned[i]->SetLimit(none ? nullptr : Range(low, low + 30));
          break;
        }
        default: {  // a copy read back from its XML form, or one copied member by member
          const bool xml = pick(2) == 0;
          for (auto* world : {&shared, &owned}) {
            const Ptr<TextLabData> source = (*world)[i];
            world->push_back(std::dynamic_pointer_cast<LabData>(xml ? ObjectCopier::XmlClone<TextLabData>(source)
                                                                    : ObjectCopier::BinaryClone<TextLabData>(source)));
          }
          break;
        }
      }
      ASSERT_EQ(shared.size(), owned.size());
      for (std::size_t k = 0; k < shared.size(); ++k) {
        SCOPED_TRACE(k);
        const RangedData* a = shared[k]->ReadLimit();
        const RangedData* b = owned[k]->ReadLimit();
        ASSERT_EQ(a == nullptr, b == nullptr) << "step " << step;
        if (a) {
          ASSERT_EQ(a->Min(), b->Min()) << "step " << step;
          ASSERT_EQ(a->Max(), b->Max()) << "step " << step;
          ASSERT_EQ(std::as_const(*shared[k]).Limit().get(), a);
        }
        ASSERT_EQ(shared[k]->Value(), owned[k]->Value()) << "step " << step;
        ASSERT_EQ(XmlOf(shared[k]), XmlOf(owned[k])) << "step " << step;
      }
    }
  }
}

// A copy of records that holds a catalogue value and its clone keeps the
// range shared, and a write through one copied value still reaches neither
// the other copy nor the originals; clone notices are as before.
TEST(LabDataTest, CopiedRecordsKeepASharedLimitApart) {
  casedata::EnsureTypesRegistered();
  auto templ = Value(10, 90, 1);
  templ->SetLimit(Range(0, 100));
  auto clone = std::dynamic_pointer_cast<LabData>(templ->Clone(nullptr));
  EXPECT_EQ(clone->ReadLimit(), templ->ReadLimit());  // shared until written

  auto md = std::make_shared<MedicalData>();
  md->PatientStats = {templ, clone};
  auto copy = ObjectCopier::BinaryClone<MedicalData>(md);
  auto first = std::dynamic_pointer_cast<LabData>(copy->PatientStats[0]);
  auto second = std::dynamic_pointer_cast<LabData>(copy->PatientStats[1]);
  ASSERT_TRUE(first && second);
  first->Limit()->SetMax(50);
  EXPECT_EQ(first->ReadLimit()->Max(), 50.0f);
  EXPECT_EQ(second->ReadLimit()->Max(), 100.0f);
  EXPECT_EQ(templ->ReadLimit()->Max(), 100.0f);
  second->Limit()->SetMin(5);
  EXPECT_EQ(first->ReadLimit()->Min(), 0.0f);
  EXPECT_EQ(clone->ReadLimit()->Min(), 0.0f);

  // A clone into a value that already reads the same range still reports
  // its new range once, as a fresh copy of the range did.
  auto again = std::dynamic_pointer_cast<LabData>(templ->Clone(nullptr));
  NoticeRecorder notices(*again);
  templ->Clone(again);
  EXPECT_EQ(std::count(notices.Names().begin(), notices.Names().end(), std::string("Limit")), 1);

  // A range the caller holds as well is the caller's: it is copied at once,
  // and SetLimit keeps the caller's range itself.
  auto held = Range(1, 2);
  auto holder = Value(0, 10, 0);
  holder->SetLimit(held);
  auto heldClone = std::dynamic_pointer_cast<LabData>(holder->Clone(nullptr));
  EXPECT_NE(heldClone->ReadLimit(), held.get());
  holder->Limit()->SetMax(3);
  EXPECT_EQ(held->Max(), 3.0f);
}

// The XML form of a text or numeric value, as a save game writes it.
std::string XmlOfAny(const Ptr<TextLabData>& v) {
  const auto& reg = casedata::Types();
  return platform::XmlObjectSerializer::Write(reg, reg.TypeOf<Ptr<TextLabData>>(), &v, {true, "utf-8"});
}

// Every member a value answers, as one text.
std::string MembersOf(const TextLabData& v) {
  const auto text = [](const Str& s) { return s ? "'" + *s + "'" : std::string("null"); };
  std::string out = text(v.LabValue) + " " + text(v.ID()) + " " + text(v.Name()) + " " +
                    std::to_string(static_cast<int>(v.Category())) + " " + text(v.Group());
  if (const auto* n = dynamic_cast<const LabData*>(&v)) {
    out += " " + text(n->Unit()) + " " + platform::num::FormatGeneral(n->Min()) + " " +
           platform::num::FormatGeneral(n->Max()) + " " + std::to_string(n->DecimalPlaces()) + " " +
           platform::num::FormatGeneral(n->Value());
    if (const RangedData* r = n->ReadLimit())
      out += " [" + platform::num::FormatGeneral(r->Min()) + ".." + platform::num::FormatGeneral(r->Max()) + "]";
  }
  return out;
}

// A clone made member by member through the public setters, in the order
// Clone writes them, every clone with texts and a range of its own.
Ptr<TextLabData> CloneMemberByMember(const TextLabData& source, Ptr<TextLabData> dst) {
  const auto* numeric = dynamic_cast<const LabData*>(&source);
  if (!dst) dst = numeric ? std::make_shared<LabData>() : std::make_shared<TextLabData>();
  auto* target = dynamic_cast<LabData*>(dst.get());
  if (numeric && !target) throw KovantException(std::string("Wrong type: TextLabData"));
  dst->LabValue = source.LabValue;
  dst->SetID(source.ID());
  dst->SetName(source.Name());
  dst->SetCategory(source.Category());
  dst->SetGroup(source.Group());
  if (numeric) {
    target->SetUnit(numeric->Unit());
    target->SetMin(numeric->Min());
    target->SetMax(numeric->Max());
    target->SetLimit(numeric->ReadLimit() ? numeric->ReadLimit()->Clone() : nullptr);
    target->SetDecimalPlaces(numeric->DecimalPlaces());
    target->SetValue(numeric->Value());
  }
  return dst;
}

// Clones read their source's texts (ID, Name, Group, Unit) until one side
// writes one. Two worlds of text and numeric values get the same random
// steps: in one, values are cloned as they are; in the other, member by
// member through the setters, so that every value owns its texts. After
// each step every value answers the same members and XML bytes in both
// worlds, so a write through one value never shows in another; with
// change notices on, every value has reported the same notices in the same
// order. A fresh clone reads its source's texts.
TEST(LabDataTest, ClonesSharingTextsAnswerAsClonesCopiedMemberByMember) {
  casedata::EnsureTypesRegistered();
  const Str pool[] = {std::nullopt, std::string(), std::string("K"), std::string("Kalium"),
                      std::string("Natrium im Serum, venös gemessen")};
  for (const bool notices : {false, true}) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (notices ? ", notices on" : ""));
      std::mt19937 random(seed);
      const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
      const auto text = [&] { return pool[pick(std::size(pool))]; };
      std::vector<Ptr<TextLabData>> shared, owned;
      std::vector<std::unique_ptr<NoticeRecorder>> heard;  // shared[k] at 2k, owned[k] at 2k + 1
      const auto add = [&](Ptr<TextLabData> a, Ptr<TextLabData> b) {
        shared.push_back(std::move(a));
        owned.push_back(std::move(b));
        if (notices) {
          heard.push_back(std::make_unique<NoticeRecorder>(*shared.back()));
          heard.push_back(std::make_unique<NoticeRecorder>(*owned.back()));
        }
      };
      for (int i = 0; i < 4; ++i) {
        Ptr<TextLabData> v = i == 3 ? std::make_shared<TextLabData>() : Value(10, 90, 1, i == 1 ? "g/dl" : "mmol/l");
        v->SetGroup(text());
        if (i == 2) std::static_pointer_cast<LabData>(v)->SetLimit(Range(0, 100));
        add(v, CloneMemberByMember(*v, nullptr));
      }
      for (int step = 0; step < 80; ++step) {
        SCOPED_TRACE(step);
        const std::size_t i = pick(shared.size()), j = pick(shared.size());
        switch (pick(7)) {
          case 0:  // a new clone, reading its source's texts
            add(shared[i]->Clone(nullptr), CloneMemberByMember(*owned[i], nullptr));
            ASSERT_EQ(&shared.back()->ID(), &shared[i]->ID());
            break;
          case 1: {  // a clone into another value, of either class
            if (i == j) break;
            bool refused[2] = {false, false};
            try {
              shared[i]->Clone(shared[j]);
            } catch (const KovantException&) {
              refused[0] = true;
            }
            try {
              CloneMemberByMember(*owned[i], owned[j]);
            } catch (const KovantException&) {
              refused[1] = true;
            }
            ASSERT_EQ(refused[0], refused[1]);
            break;
          }
          case 2:
          case 3: {  // a text written, often to what it already is
            const Str value = text();
            const std::size_t field = pick(5);
            for (auto* world : {&shared, &owned}) {
              TextLabData& v = *(*world)[i];
              auto* numeric = dynamic_cast<LabData*>(&v);
              switch (field) {
                case 0: v.SetID(value); break;
                case 1: v.SetName(value); break;
                case 2: v.SetGroup(value); break;
                case 3: numeric ? numeric->SetUnit(value) : v.SetGroup(value); break;
                default: v.LabValue = value; break;
              }
            }
            break;
          }
          case 4: {  // the category or the value
            const auto category = static_cast<MedCategory>(pick(4));
            const float x = static_cast<float>(pick(200)) - 50;
            for (auto* world : {&shared, &owned}) {
              (*world)[i]->SetCategory(category);
              if (auto* numeric = dynamic_cast<LabData*>((*world)[i].get())) numeric->SetValue(x);
            }
            break;
          }
          case 5:  // a copy read back from its XML form
            add(ObjectCopier::XmlClone<TextLabData>(shared[i]), ObjectCopier::XmlClone<TextLabData>(owned[i]));
            break;
          default:  // a copy member by member through the type registry
            add(ObjectCopier::BinaryClone<TextLabData>(shared[i]), ObjectCopier::BinaryClone<TextLabData>(owned[i]));
            break;
        }
        ASSERT_EQ(shared.size(), owned.size());
        for (std::size_t k = 0; k < shared.size(); ++k) {
          SCOPED_TRACE(k);
          ASSERT_EQ(MembersOf(*shared[k]), MembersOf(*owned[k]));
          ASSERT_EQ(XmlOfAny(shared[k]), XmlOfAny(owned[k]));
          if (notices) {
            ASSERT_EQ(heard[2 * k]->Names(), heard[2 * k + 1]->Names());
            heard[2 * k]->Clear();
            heard[2 * k + 1]->Clear();
          }
        }
      }
    }
    PropertyChangedNotificationInterceptor::SetEnabled(false);
  }
}

TEST(LabDataTest, CloneIntoTargetClampsAndRejectsOtherClasses) {
  auto v = Value(0, 1, 2);
  v->SetValue(50);  // no limit on the source
  auto target = std::make_shared<LabData>();
  auto limited = Value(0, 1, 2);
  limited->SetLimit(Range(0, 10));
  limited->SetValue(50);
  auto result = limited->Clone(target);
  EXPECT_EQ(result, target);
  EXPECT_EQ(target->Value(), 10.0f);

  auto text = std::make_shared<TextLabData>();
  text->SetID("keep");
  try {
    v->Clone(text);
    FAIL() << "no error";
  } catch (const KovantException& e) {
    EXPECT_EQ(e.MessageText(), "Wrong type: TextLabData");
  }
  EXPECT_EQ(text->ID(), Str("keep"));

  auto plain = std::make_shared<TextLabData>();
  plain->LabValue = "x";
  plain->SetID("T");
  auto plainCopy = plain->Clone(nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<LabData>(plainCopy), nullptr);
  EXPECT_EQ(plainCopy->LabValue, Str("x"));
  EXPECT_EQ(plainCopy->ID(), Str("T"));
}

TEST(RangedDataTest, ConcreteValueIsDrawnAndNotClamped) {
  RangedData::Generator().Seed(3);
  auto r = Range(10, 20);
  r->SetDecimalPlaces(0);
  std::set<float> seen;
  for (int i = 0; i < 300; ++i) {
    const float x = r->GetConcreteValue();
    EXPECT_GE(x, 10.0f);
    EXPECT_LE(x, 20.0f);
    EXPECT_EQ(x, std::round(x));
    seen.insert(x);
  }
  EXPECT_EQ(seen.size(), 11u);
  auto copy = r->Clone();
  EXPECT_NE(copy, r);
  EXPECT_EQ(copy->Min(), 10.0f);
  EXPECT_EQ(copy->Max(), 20.0f);
}

TEST(RangedDataTest, GeneratorsAreSeparatePerClass) {
  EXPECT_NE(&LabData::Generator(), &RangedData::Generator());
  platform::Random probe(8);
  const float expected = RandExtend::NextFloat(probe, 2, 4);
  platform::Random same(8);
  const double r = same.NextDouble();
  EXPECT_EQ(expected, (4.0f - 2.0f) * static_cast<float>(r) + 2.0f);
}

TEST(DataValueTest, HookSeesTheOldValue) {
  DataValue<float>* self = nullptr;
  std::vector<std::pair<float, float>> calls;
  DataValue<float> value(1.5f, [&](const float& next) { calls.emplace_back(next, self->Value()); });
  self = &value;
  value.SetValue(4);
  EXPECT_EQ(value.Value(), 4.0f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 4.0f);
  EXPECT_EQ(calls[0].second, 1.5f);
}

TEST(LabCatalogueTest, ConstructorsAndGroupLookup) {
  LabInfo info("HB", "Hämoglobin", 600, 12);
  EXPECT_EQ(info.ID(), Str("HB"));
  EXPECT_EQ(info.Name(), Str("Hämoglobin"));
  EXPECT_EQ(info.Duration, 600);
  EXPECT_EQ(info.Costs, 12);
  EXPECT_EQ(info.LabGroupID, std::nullopt);
  LabGroupData group;
  group.Labs.push_back(nullptr);
  group.Labs.push_back(std::make_shared<LabInfo>(info));
  EXPECT_TRUE(group.ContainsLab("HB"));
  EXPECT_FALSE(group.ContainsLab("K"));
}

TEST(FixedIdsTest, Values) {
  EXPECT_STREQ(MedDataIDs::BloodpressureSys, "BloodpressureSys");
  EXPECT_STREQ(StaticStrings::IntensiveCareUnit, "Intensivstation");
  EXPECT_STREQ(StaticStrings::NormalStation, "Normalstation");
  EXPECT_STREQ(StaticStrings::IntermediateCare, "IMC");
  EXPECT_STREQ(StaticStrings::DifferentHospital, "Release_DifHospital");
  EXPECT_STREQ(StaticStrings::Consciousness_PassOut, "PassOut");
}

TEST(PatientValueTypesTest, RegisteredInDeclarationOrder) {
  const auto& reg = casedata::Types();
  std::vector<std::string> names;
  for (const auto* m : reg.ClassOf<LabData>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"LabValue", "ID", "Name", "Category", "Group", "Unit", "Min", "Max",
                                             "Limit", "DecimalPlaces", "Value"}));
  names.clear();
  for (const auto* m : reg.ClassOf<RangedData>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Max", "Min", "Name", "Unit", "DecimalPlaces"}));
  names.clear();
  for (const auto* m : reg.ClassOf<LabInfo>().XmlMembers()) names.push_back(m->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "Duration", "Costs", "LabGroupID"}));
  EXPECT_NE(reg.ClassOf<TextLabData>().FindAccepted("LabData"), nullptr);
}

}  // namespace
