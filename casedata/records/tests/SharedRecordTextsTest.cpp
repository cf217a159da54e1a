// Questions and results hold their texts as shared texts: every read,
// notice, copy and XML form answers as a record holding its own texts
// would, and a write through one record never shows in another.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/tests/RecordTestSupport.h"

namespace {

class SharedRecordTextsTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

const std::vector<Str>& Texts() {
  static const std::vector<Str> texts = {Str(),
                                         Str(""),
                                         Str("Q1"),
                                         Str("Q_BESCHWERDEN"),
                                         Str("Was führt Sie heute zu uns?"),
                                         Str("Seit drei Tagen habe ich Husten und Fieber."),
                                         Str("Es sind {1+1} Tage"),
                                         Str(std::string(SharedText::kListedLength + 5, 'y'))};
  return texts;
}

// One text property of a record kind: its name, getter and setter.
template <class R>
struct TextProperty {
  const char* name;
  std::function<const Str&(const R&)> get;
  std::function<void(R&, Str)> set;
};

std::vector<TextProperty<QuestionData>> QuestionTexts() {
  return {{"Question", &QuestionData::Question, &QuestionData::SetQuestion},
          {"Category", &QuestionData::Category, &QuestionData::SetCategory},
          {"ID", &QuestionData::ID, &QuestionData::SetID},
          {"Answer", &QuestionData::Answer, &QuestionData::SetAnswer}};
}

std::vector<TextProperty<ActionResult>> ResultTexts() {
  return {{"ActionID", &ActionResult::ActionID, &ActionResult::SetActionID},
          {"Text", &ActionResult::Text, &ActionResult::SetText}};
}

// The plain twin of a record: its texts, as a fresh record starts them.
template <class R>
std::vector<Str> FreshTexts(const std::vector<TextProperty<R>>& props) {
  const R fresh;
  std::vector<Str> out;
  for (const auto& p : props) out.push_back(p.get(fresh));
  return out;
}

// A record of the texts made afresh through its setters alone.
template <class R>
Ptr<R> Made(const std::vector<TextProperty<R>>& props, const std::vector<Str>& texts) {
  auto made = std::make_shared<R>();
  for (std::size_t k = 0; k < props.size(); ++k) props[k].set(*made, texts[k]);
  return made;
}

template <class R>
struct Slot {
  Ptr<R> record;
  std::vector<Str> plain;
  std::unique_ptr<casedata_test::NoticeRecorder> notices;
  std::vector<std::string> expected;

  void Take(Ptr<R> r, std::vector<Str> p) {
    notices.reset();
    record = std::move(r);
    plain = std::move(p);
    notices = std::make_unique<casedata_test::NoticeRecorder>(*record);
    expected.clear();
  }
};

// Seeded runs of text writes, copies (copy construction, assignment, XML
// and full clones) over a few records, against plain twins. After every
// step each record reads as its twin, raised exactly the twin's notices
// (none for an equal text), and each XML form is the one a record made
// afresh from the twin's texts writes.
template <class R>
void RunAgainstTwins(const std::vector<TextProperty<R>>& props) {
  const std::vector<Str>& texts = Texts();
  constexpr std::size_t kSlots = 5;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<Slot<R>> slots(kSlots);
    for (auto& s : slots) s.Take(std::make_shared<R>(), FreshTexts(props));
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE(step);
      Slot<R>& s = slots[pick(kSlots)];
      const Slot<R>& other = slots[pick(kSlots)];
      switch (pick(7)) {
        case 0:
        case 1:
        case 2: {
          const std::size_t k = pick(props.size());
          const Str& text = texts[pick(texts.size())];
          if (s.plain[k] != text) s.expected.emplace_back(props[k].name);
          s.plain[k] = text;
          props[k].set(*s.record, text);
          break;
        }
        case 3: {
          const std::vector<Str> plain = other.plain;
          *s.record = *other.record;
          s.plain = plain;
          break;
        }
        case 4: s.Take(std::make_shared<R>(*other.record), other.plain); break;
        case 5: {
          // The XML form leaves a null text out: it reads back as a fresh
          // record's.
          std::vector<Str> plain = other.plain;
          const std::vector<Str> fresh = FreshTexts(props);
          for (std::size_t k = 0; k < plain.size(); ++k)
            if (!plain[k]) plain[k] = fresh[k];
          s.Take(ObjectCopier::XmlClone<R>(other.record), std::move(plain));
          break;
        }
        case 6: s.Take(ObjectCopier::BinaryClone<R>(other.record), other.plain); break;
      }
      for (std::size_t i = 0; i < kSlots; ++i) {
        for (std::size_t k = 0; k < props.size(); ++k)
          ASSERT_EQ(props[k].get(*slots[i].record), slots[i].plain[k]) << i << " " << props[k].name;
        ASSERT_EQ(slots[i].notices->Names(), slots[i].expected) << i;
      }
    }
    for (const auto& s : slots)
      EXPECT_EQ(SerializationHelper::WriteDataToString<R>(s.record, true),
                SerializationHelper::WriteDataToString<R>(Made(props, s.plain), true));
  }
}

TEST_F(SharedRecordTextsTest, QuestionsReadNotifyAndCopyAsQuestionsHoldingTheirOwnTexts) {
  RunAgainstTwins(QuestionTexts());
}

TEST_F(SharedRecordTextsTest, ResultsReadNotifyAndCopyAsResultsHoldingTheirOwnTexts) {
  RunAgainstTwins(ResultTexts());
}

// The XML form of a question and a result with every text set, read back:
// the same bytes, the same texts, and the copy's texts shared with the
// original's.
TEST_F(SharedRecordTextsTest, AReadBackRecordSharesTheTextsOfTheRecordWritten) {
  auto question = std::make_shared<QuestionData>();
  question->SetID(std::string("Q_FIEBER"));
  question->SetQuestion(std::string("Haben Sie Fieber gemessen?"));
  question->SetCategory(std::string("Aktuelle Beschwerden"));
  question->SetAnswer(std::string("Ja, gestern Abend 39,2 Grad."));
  const std::string xml = SerializationHelper::WriteDataToString<QuestionData>(question, true);
  const Ptr<QuestionData> back = ObjectCopier::XmlClone<QuestionData>(question);
  EXPECT_EQ(SerializationHelper::WriteDataToString<QuestionData>(back, true), xml);
  EXPECT_EQ(back->Answer(), question->Answer());
  EXPECT_EQ(&back->Answer(), &question->Answer());  // one block between them
  // A write through the copy leaves the original alone.
  back->SetAnswer(std::string("Nein."));
  EXPECT_EQ(question->Answer(), Str("Ja, gestern Abend 39,2 Grad."));
  EXPECT_EQ(SerializationHelper::WriteDataToString<QuestionData>(question, true), xml);

  auto result = std::make_shared<ActionResult>(Str("Leukozyten: 14,2~CRP: 86"));
  result->SetActionID(std::string("LP_Sepsis"));
  const Ptr<ActionResult> copy = ObjectCopier::BinaryClone<ActionResult>(result);
  EXPECT_EQ(&copy->Text(), &result->Text());
  copy->SetText(Str());
  EXPECT_EQ(result->Text(), Str("Leukozyten: 14,2~CRP: 86"));
  EXPECT_EQ(copy->Text(), Str());
}

}  // namespace
