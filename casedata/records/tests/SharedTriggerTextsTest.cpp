// Triggers share their text blocks: every read, notice and copy answers as
// a trigger holding its three texts itself would.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/Trigger.h"
#include "casedata/records/tests/RecordTestSupport.h"

namespace {

class SharedTriggerTextsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// A trigger as it was: its own three texts and flag; a setter notifies when
// the value differs.
struct PlainTrigger {
  Str id;
  Str name;
  Str info;
  bool set = false;
};

bool SameTexts(const PlainTrigger& a, const PlainTrigger& b) {
  return a.id == b.id && a.name == b.name && a.info == b.info;
}

// One trigger of the run, its twin and its notices.
struct Slot {
  Ptr<Trigger> trigger;
  PlainTrigger plain;
  std::unique_ptr<casedata_test::NoticeRecorder> notices;
  std::vector<std::string> expected;

  void Take(Ptr<Trigger> t, PlainTrigger p) {
    notices.reset();
    trigger = std::move(t);
    plain = std::move(p);
    notices = std::make_unique<casedata_test::NoticeRecorder>(*trigger);
    expected.clear();
  }
};

// Seeded runs of writes, copies (plain, assigned, XML and full) and clones
// over a few triggers, against twins that hold their texts themselves. After
// every step each trigger reads as its twin, raised exactly the twin's
// notices, and two triggers share a block exactly when their texts are equal.
TEST_F(SharedTriggerTextsTest, TriggersReadNotifyAndCopyAsTriggersHoldingTheirOwnTexts) {
  const std::vector<Str> texts = {Str(),
                                  Str(""),
                                  Str("A"),
                                  Str("B"),
                                  Str("Trigger_CorrectDiagnosis"),
                                  Str("Trigger_Anamnesis_10P"),
                                  Str("MedGroupTrigger_Antibiotika"),
                                  Str("Richtige Diagnose gestellt und begründet")};
  constexpr std::size_t kSlots = 6;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<Slot> slots(kSlots);
    for (Slot& s : slots) s.Take(std::make_shared<Trigger>(), PlainTrigger{});

    for (int step = 0; step < 120; ++step) {
      SCOPED_TRACE(step);
      Slot& s = slots[pick(kSlots)];
      const Slot& other = slots[pick(kSlots)];
      const Str& text = texts[pick(texts.size())];
      switch (pick(9)) {
        case 0:
        case 1:
          if (s.plain.id != text) s.expected.emplace_back("ID");
          s.plain.id = text;
          s.trigger->SetID(text);
          break;
        case 2:
          if (s.plain.name != text) s.expected.emplace_back("Name");
          s.plain.name = text;
          s.trigger->SetName(text);
          break;
        case 3:
          if (s.plain.info != text) s.expected.emplace_back("Info");
          s.plain.info = text;
          s.trigger->SetInfo(text);
          break;
        case 4: {
          const bool set = pick(2) == 1;
          if (s.plain.set != set) s.expected.emplace_back("Set");
          s.plain.set = set;
          s.trigger->SetSet(set);
          break;
        }
        case 5: {
          // Assignment keeps the target's subscribers and raises nothing.
          const PlainTrigger plain = other.plain;
          *s.trigger = *other.trigger;
          s.plain = plain;
          break;
        }
        case 6: s.Take(std::make_shared<Trigger>(*other.trigger), other.plain); break;
        case 7: s.Take(ObjectCopier::XmlClone<Trigger>(other.trigger), other.plain); break;
        case 8: s.Take(ObjectCopier::BinaryClone<Trigger>(other.trigger), other.plain); break;
      }
      const bool tableFull = Trigger::SharedTextsCount() >= Trigger::kSharedTextsLimit;
      for (std::size_t i = 0; i < kSlots; ++i) {
        const Slot& a = slots[i];
        ASSERT_EQ(a.trigger->ID(), a.plain.id) << i;
        ASSERT_EQ(a.trigger->Name(), a.plain.name) << i;
        ASSERT_EQ(a.trigger->Info(), a.plain.info) << i;
        ASSERT_EQ(a.trigger->Set(), a.plain.set) << i;
        ASSERT_EQ(a.notices->Names(), a.expected) << i;
        for (std::size_t j = 0; j < kSlots && !tableFull; ++j)
          ASSERT_EQ(a.trigger->TextsBlock() == slots[j].trigger->TextsBlock(), SameTexts(a.plain, slots[j].plain))
              << i << " and " << j;
      }
    }
    // The XML form is the one a trigger of the same texts made afresh writes.
    for (const Slot& s : slots) {
      auto fresh = std::make_shared<Trigger>();
      fresh->SetInfo(s.plain.info);
      fresh->SetName(s.plain.name);
      fresh->SetID(s.plain.id);
      fresh->SetSet(s.plain.set);
      EXPECT_EQ(SerializationHelper::WriteDataToString<Trigger>(s.trigger, true),
                SerializationHelper::WriteDataToString<Trigger>(fresh, true));
    }
  }
}

// The stay records of many patients hold one block per kind of trigger, and
// a patient's own write stays in that patient.
TEST_F(SharedTriggerTextsTest, PatientsStayRecordsShareTheirTriggersTextsAndKeepTheirOwnWrites) {
  std::vector<Ptr<ERHistory>> patients;
  for (int i = 0; i < 20; ++i) {
    auto h = std::make_shared<ERHistory>();
    h->SetTrigger(Str(Trigger::StaticStrings::Trigger_CorrectDiagnosis), i % 2 == 0);
    h->SetTrigger(Str(Trigger::StaticStrings::Trigger_Anamnesis_25P), true,
                  Str(Trigger::StaticStrings::Trigger_Anamnesis_25P));
    h->SetTrigger(Str("MedGroupTrigger_G" + std::to_string(i % 3)), true, Str("Gruppe"));
    patients.push_back(std::move(h));
  }
  if (Trigger::SharedTextsCount() >= Trigger::kSharedTextsLimit) GTEST_SKIP() << "the table is full";
  for (const auto& h : patients) {
    ASSERT_EQ(h->Trigger.size(), 3u);
    EXPECT_EQ(h->Trigger[0]->TextsBlock(), patients[0]->Trigger[0]->TextsBlock());
    EXPECT_EQ(h->Trigger[1]->TextsBlock(), patients[0]->Trigger[1]->TextsBlock());
    EXPECT_EQ(h->Trigger[1]->Name(), h->Trigger[1]->ID());
  }
  EXPECT_EQ(patients[3]->Trigger[2]->TextsBlock(), patients[0]->Trigger[2]->TextsBlock());
  EXPECT_NE(patients[1]->Trigger[2]->TextsBlock(), patients[0]->Trigger[2]->TextsBlock());

  patients[4]->Trigger[1]->SetInfo(Str("nur hier"));
  for (std::size_t i = 0; i < patients.size(); ++i) {
    const Trigger& t = *patients[i]->Trigger[1];
    EXPECT_EQ(t.Info(), i == 4 ? Str("nur hier") : Str()) << i;
    EXPECT_EQ(t.ID(), Str(Trigger::StaticStrings::Trigger_Anamnesis_25P)) << i;
  }
  EXPECT_EQ(SerializationHelper::WriteDataToString<ERHistory>(patients[5], true),
            SerializationHelper::WriteDataToString<ERHistory>(ObjectCopier::BinaryClone<ERHistory>(patients[5]), true));
}

// A full table hands out blocks of the right texts without listing them.
TEST_F(SharedTriggerTextsTest, AFullTableStillGivesEveryTriggerItsTexts) {
  std::vector<Trigger> many(Trigger::kSharedTextsLimit + 50);
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i].SetID(Str("Voll_" + std::to_string(i)));
    many[i].SetName(Str("Name " + std::to_string(i % 7)));
  }
  EXPECT_LE(Trigger::SharedTextsCount(), Trigger::kSharedTextsLimit);
  for (std::size_t i = 0; i < many.size(); ++i) {
    ASSERT_EQ(many[i].ID(), Str("Voll_" + std::to_string(i)));
    ASSERT_EQ(many[i].Name(), Str("Name " + std::to_string(i % 7)));
    ASSERT_EQ(many[i].Info(), Str());
  }
}

}  // namespace
