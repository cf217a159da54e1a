// The stay record: triggers, the derived flags and lists, and its XML form
// (the derived lists written, ignored when read).

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/LabExamination.h"

namespace {

// Runs the registration before each test in this process, so the registration call has to tolerate
// being repeated. The XML and clone tests below depend on the record classes being known by name.
class StayRecordTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// Builds an action of class T whose ID and name are both the given text. T needs SetID and
// SetName. Returning Ptr<T> lets the case table below put several action classes into one list of
// Ptr<ActionData>.
template <class T>
Ptr<T> Action(const char* id) {
  auto a = std::make_shared<T>();
  a->SetID(id);
  a->SetName(id);
  return a;
}

// Walks one record through append, change in place, and a look-up that finds nothing. Ids compare
// with case, so "fieber" does not find "Fieber", and a null id finds nothing while no trigger has
// a null id.
TEST_F(StayRecordTest, TriggersAreSetInPlaceOrAppended) {
  ERHistory h;
  h.SetTrigger(Str("Fieber"), true);
  ASSERT_EQ(h.Trigger.size(), 1u);
  EXPECT_TRUE(h.GetTrigger(Str("Fieber")));
  h.SetTrigger(Str("Fieber"), false);
  EXPECT_EQ(h.Trigger.size(), 1u);
  EXPECT_FALSE(h.GetTrigger(Str("Fieber")));
  EXPECT_FALSE(h.GetTrigger(Str("fieber")));
  EXPECT_FALSE(h.GetTrigger(Str()));
  // A null slot at the front must be stepped over, not dereferenced. "Husten" is then appended
  // behind it and "Fieber", which gives 1 + 1 + 1 = 3 entries.
  h.Trigger.insert(h.Trigger.begin(), nullptr);
  h.SetTrigger(Str("Husten"), true);
  EXPECT_EQ(h.Trigger.size(), 3u);
  EXPECT_EQ(h.Trigger.back()->ID(), Str("Husten"));
  // SetTrigger was called without a name here, and the new trigger's name stays null instead of
  // taking over the id.
  EXPECT_EQ(h.Trigger.back()->Name(), std::nullopt);
}

// The plain rule the look-ups must keep: the first trigger of the list
// whose id equals (null entries never match; a null id matches a trigger
// whose id is null).
std::size_t PlainFind(const ERHistory& h, const Str& id) {
  // The size of the list stands for "not found", so callers compare the result with size() before
  // they index.
  for (std::size_t i = 0; i < h.Trigger.size(); ++i)
    if (h.Trigger[i] && h.Trigger[i]->ID() == id) return i;
  return h.Trigger.size();
}

// Differs from PlainFind when an id occurs twice: it goes on past a match that is not set. With
// A(false), A(true) in the list, PlainFind gives index 0, whose flag is false, yet this returns
// true.
bool PlainAnySet(const ERHistory& h, const std::string& id) {
  for (const auto& t : h.Trigger)
    if (t && t->ID() == id && t->Set()) return true;
  return false;
}

// Seeded edits of the list and of its triggers between look-ups: appends,
// removals, a slot given a fresh trigger (often at the freed address), ids
// changed, a trigger assigned another's fields, swaps, nulls, a copy of the
// record and clearing. After every edit each look-up answers as the plain
// walk of the list does, and SetTrigger writes the trigger the plain walk
// finds (or appends one).
TEST_F(StayRecordTest, TriggerLookUpsFollowTheListThroughSeededEdits) {
  // Ten ids against hundreds of edits make duplicates common, which is what tests the "first
  // match" rule. The empty text and the null id are separate entries because they must not match
  // each other.
  const std::vector<Str> ids = {Str("Trigger_CorrectDiagnosis"), Str("Trigger_CorrectDifferential"), Str("A"),
                                Str("B"), Str(""), Str(), Str("Trigger_Anamnesis_10P"), Str("MedGroupTrigger_G1"),
                                // Same length and end.
                                Str("Gruppe_1_Trigger"), Str("Gruppe_2_Trigger")};
  // Fixed seeds make a failing run repeatable: 12 seeds with 400 steps are 4800 edits, and after
  // each one all ten ids are looked up.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Needs n > 0, since a remainder by zero is undefined. That is why the cases below test for an
    // empty list first, and why the insert position is picked from size() + 1.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto h = std::make_unique<ERHistory>();
    // A null id is left unset on the new trigger instead of being passed to SetID.
    const auto fresh = [&](const Str& id) {
      auto t = std::make_shared<Trigger>();
      if (id) t->SetID(id);
      t->SetSet(rng() % 2 == 0);
      return t;
    };
    for (int step = 0; step < 400; ++step) {
      // Taken anew in each step because case 7 replaces the whole record. After that case the
      // reference is dangling until the next step, so the checks after the switch go through
      // h->Trigger.
      auto& list = h->Trigger;
      // Values 0 to 9 edit the list directly, behind the record's back, and 10 goes through
      // SetTrigger.
      switch (pick(11)) {
        case 0: list.push_back(fresh(ids[pick(ids.size())])); break;
        case 1:
          if (!list.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size())));
          break;
        case 2:
          if (!list.empty()) {
            const std::size_t at = pick(list.size());
            // Freeing the old trigger before making the new one lets the allocator hand out the
            // same address again. A look-up that recognised triggers by pointer alone would then
            // answer with the old id.
            list[at].reset();
            list[at] = fresh(ids[pick(ids.size())]);
          }
          break;
        case 3:
          // The slot tested here and the slot picked next are drawn separately, so the inner null
          // check is still needed.
          if (!list.empty() && list[pick(list.size())]) {
            const std::size_t at = pick(list.size());
            if (list[at]) list[at]->SetID(ids[pick(ids.size())]);
          }
          break;
        case 4:
          if (list.size() >= 2) {
            const std::size_t a = pick(list.size()), b = pick(list.size());
            // Overwrites id and flag together without calling SetID, so a look-up cannot count on
            // that setter to learn of a changed id. a and b may be equal, which makes it a
            // self-assignment.
            if (list[a] && list[b]) *list[a] = *list[b];
          }
          break;
        case 5:
          if (list.size() >= 2) std::swap(list[pick(list.size())], list[pick(list.size())]);
          break;
        case 6: list.insert(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size() + 1)), nullptr); break;
        // The copy is finished before the old record is destroyed, so look-ups on the copy must
        // not lean on anything the old one owned.
        case 7: h = std::make_unique<ERHistory>(*h); break;
        case 8:
          // Clearing is thinned out to one in eight of these draws, about one step in 88, so that
          // lists have time to grow between clears.
          if (pick(8) == 0) list.clear();
          break;
        case 9:
          if (!list.empty() && list[pick(list.size())]) {
            const std::size_t at = pick(list.size());
            if (list[at]) list[at]->SetSet(!list[at]->Set());
          }
          break;
        default: {
          const Str& id = ids[pick(ids.size())];
          const bool set = rng() % 2 == 0;
          // Both values are taken before the call, because SetTrigger may append and so change
          // what the plain walk would find.
          const std::size_t plain = PlainFind(*h, id);
          const std::size_t before = list.size();
          h->SetTrigger(id, set, Str("Name"));
          if (plain < before) {
            ASSERT_EQ(list.size(), before);
            EXPECT_EQ(list[plain]->Set(), set);
          } else {
            ASSERT_EQ(list.size(), before + 1);
            EXPECT_EQ(list.back()->ID(), id);
            EXPECT_EQ(list.back()->Set(), set);
          }
          break;
        }
      }
      for (const Str& id : ids) {
        SCOPED_TRACE("step " + std::to_string(step) + " id " + platform::TextOf(id));
        const std::size_t plain = PlainFind(*h, id);
        // An assertion, not an expectation: once the index is wrong, the checks after it say
        // nothing useful.
        ASSERT_EQ(h->FindTrigger(id), plain);
        EXPECT_EQ(h->GetTrigger(id), plain < h->Trigger.size() && h->Trigger[plain]->Set());
        // AnyTriggerSet takes a plain string, so the null id cannot be asked of it.
        if (id) {
          EXPECT_EQ(h->AnyTriggerSet(*id), PlainAnySet(*h, *id));
        }
      }
    }
  }
}

// Derives flags and counts from FinishedActions alone. A lab order sets the lab flag without
// counting as an examination, and a medicinal treatment counts as a treatment. In "mixed" the null
// entry and the plain action add nothing, which leaves 2 examinations and 1 treatment.
TEST_F(StayRecordTest, DerivedFlagsFollowTheFinishedActions) {
  struct Case {
    const char* name;
    std::vector<Ptr<ActionData>> finished;
    bool examination, treatment, lab;
    std::size_t examinations, treatments;
  };
  const Case cases[] = {
      {"nothing", {}, false, false, false, 0, 0},
      {"lab order only", {Action<LabExamination>("Lab")}, false, false, true, 0, 0},
      {"drug only", {Action<MedicinalTreatment>("Abx")}, false, true, false, 0, 1},
      {"mixed",
       {Action<ExaminationData>("Roe"), nullptr, Action<TreatmentData>("O2"), Action<ActionData>("Plain"),
        Action<ExaminationData>("US")},
       true, true, false, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ERHistory h;
    h.FinishedActions = c.finished;
    EXPECT_EQ(h.HasReceivedExamination(), c.examination);
    EXPECT_EQ(h.HasReceivedTreatment(), c.treatment);
    EXPECT_EQ(h.LabPerformed(), c.lab);
    EXPECT_EQ(h.FinishedExaminations().size(), c.examinations);
    EXPECT_EQ(h.FinishedTreatments().size(), c.treatments);
  }
  // The diagnosis flag rests on MainDiagnosis, where an unset value and an empty text both count
  // as no diagnosis.
  ERHistory h;
  EXPECT_FALSE(h.HasReceivedDiagnosis());
  h.MainDiagnosis = "";
  EXPECT_FALSE(h.HasReceivedDiagnosis());
  h.MainDiagnosis = "DG_PNEU";
  EXPECT_TRUE(h.HasReceivedDiagnosis());
}

TEST_F(StayRecordTest, WrittenTwiceReadOnce) {
  auto h = std::make_shared<ERHistory>();
  h->FinishedActions.push_back(Action<ExaminationData>("Roe_Thorax"));
  // A stored amount of zero must come back as an entry with value 0, not as a missing one.
  h->AbsorbedDrugs.Add("Amoxicillin", 0.0f);
  h->AnamnesisAnswers.Add("Q_Husten", Str("Seit drei Tagen."));
  h->TransferTo = "Normalstation";
  // 600.5 has an exact float form, so the comparison after reading can ask for equality.
  h->SetTimeTillPatientHistoryAvailable(600.5f);
  const std::string xml = SerializationHelper::WriteDataToString<ERHistory>(h, true);
  // The first list is typed by the base class, so its element is named ActionData and carries
  // xsi:type. The derived list is typed by ExaminationData and needs no such mark.
  EXPECT_EQ(xml.find("<FinishedActions>\n    <ActionData xsi:type=\"ExaminationData\">"), xml.find("<FinishedActions>"))
      << xml;
  const auto examinations = xml.find("<FinishedExaminations>\n    <ExaminationData>");
  ASSERT_NE(examinations, std::string::npos) << xml;
  // The closing tag has 23 characters, and a line break with two blanks adds 3, so 26 puts the
  // empty treatments list directly after it.
  EXPECT_EQ(xml.find("<FinishedTreatments />"), xml.find("</FinishedExaminations>") + 26) << xml;
  EXPECT_LT(xml.find("<TransferTo>"), examinations) << "fields before properties";
  EXPECT_EQ(xml.find("HasReceived"), std::string::npos);

  // Reads the text directly and then goes through XmlClone; both ways must give the same record.
  for (bool viaCopy : {false, true}) {
    SCOPED_TRACE(viaCopy);
    auto back = viaCopy ? ObjectCopier::XmlClone<ERHistory>(h) : SerializationHelper::ReadDataFromString<ERHistory>(xml);
    ASSERT_EQ(back->FinishedActions.size(), 1u);
    // One entry, not two, shows that the written derived list was not read in addition to
    // FinishedActions.
    ASSERT_EQ(back->FinishedExaminations().size(), 1u);
    // Compares pointers: the derived list hands out the same objects that FinishedActions holds.
    EXPECT_EQ(back->FinishedExaminations()[0], back->FinishedActions[0]);
    EXPECT_EQ(*back->AbsorbedDrugs.Find("Amoxicillin"), 0.0f);
    EXPECT_EQ(*back->AnamnesisAnswers.Find("Q_Husten"), Str("Seit drei Tagen."));
    EXPECT_EQ(back->TimeTillPatientHistoryAvailable(), 600.5f);
    EXPECT_EQ(SerializationHelper::WriteDataToString<ERHistory>(back, true), xml);
  }
  // The binary clone makes its own action objects, and its derived list must point to those, not
  // to the source's.
  auto full = ObjectCopier::BinaryClone<ERHistory>(h);
  ASSERT_EQ(full->FinishedActions.size(), 1u);
  EXPECT_NE(full->FinishedActions[0], h->FinishedActions[0]);
  EXPECT_EQ(full->FinishedExaminations()[0], full->FinishedActions[0]);
}

// Fixes the exact text of an untouched record: empty lists still appear as empty elements and zero
// times are written, while an unset text such as TransferTo has no element. A new, renamed or
// reordered member shows up here.
TEST_F(StayRecordTest, EmptyRecordIsGolden) {
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<ERHistory xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <DifferentialDiagnoses />\n"
      "  <FinishedActions />\n"
      "  <OutstandingActions />\n"
      "  <OngoingActions />\n"
      "  <AbortedActions />\n"
      "  <Anamnesis />\n"
      "  <Score />\n"
      "  <Trigger />\n"
      "  <TimeTillERArrival>0</TimeTillERArrival>\n"
      "  <Tasks />\n"
      "  <QSL_Parallel />\n"
      "  <Drugs />\n"
      "  <AbsorbedDrugs />\n"
      "  <AnamnesisAnswers />\n"
      "  <AskedQuestions />\n"
      "  <FinishedExaminations />\n"
      "  <FinishedTreatments />\n"
      "  <TimeTillPatientHistoryAvailable>0</TimeTillPatientHistoryAvailable>\n"
      "  <PatientHistoryReceivedTimestamp>0</PatientHistoryReceivedTimestamp>\n"
      "</ERHistory>";
  EXPECT_EQ(SerializationHelper::WriteDataToString<ERHistory>(std::make_shared<ERHistory>(), true), expected);
}

}  // namespace
