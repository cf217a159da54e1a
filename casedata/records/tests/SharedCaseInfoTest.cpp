// List entries that share their members' blocks (CaseInfo, and InfoData's
// part of it): seeded runs of writes, full and XML copies and entries made
// with another's members, each entry checked against a twin of plain
// values: getters, text form, change notices and XML bytes. Patients' case
// copies read the prototype's entry and keep their own writes.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/tests/RecordTestSupport.h"

namespace {

// The defaults have to mirror CaseInfo's constructor, because a seeded run starts by pairing a
// blank Twin with a blank entry and compares them field by field.
struct Twin {
  Str name, id, summary, fileName;
  Difficulties difficulty = Difficulties::Easy;
  std::vector<Str> areas, symptoms, tags;
  Str localization = std::string("de_de");
};

// Goes through the setters of a brand new entry, so the result owes nothing to the sharing under
// test. That makes its ToString and XML a fair yardstick for the entry being checked.
Ptr<CaseInfo> Made(const Twin& t) {
  auto info = std::make_shared<CaseInfo>();
  info->SetName(t.name);
  info->SetID(t.id);
  info->SetDifficulty(t.difficulty);
  info->SetSummary(t.summary);
  info->SetFileName(t.fileName);
  info->SetMedicalSubareas(t.areas);
  info->SetSymptoms(t.symptoms);
  info->SetTags(t.tags);
  info->SetLocalization(t.localization);
  return info;
}

std::string Xml(const Ptr<CaseInfo>& info) { return SerializationHelper::WriteDataToString<CaseInfo>(info, false); }

// Plain members are compared directly with the twin. The text form has no twin of its own, so it
// is compared with that of an entry built afresh from the same values.
void ExpectAsTwin(const CaseInfo& info, const Twin& t) {
  EXPECT_EQ(info.Name(), t.name);
  EXPECT_EQ(info.ID(), t.id);
  EXPECT_EQ(info.Difficulty(), t.difficulty);
  EXPECT_EQ(info.Summary(), t.summary);
  EXPECT_EQ(info.FileName(), t.fileName);
  EXPECT_EQ(info.MedicalSubareas(), t.areas);
  EXPECT_EQ(info.Symptoms(), t.symptoms);
  EXPECT_EQ(info.Tags(), t.tags);
  EXPECT_EQ(info.Localization(), t.localization);
  EXPECT_EQ(info.ToString(), Made(t)->ToString());
}

// One call in five gives null, and the pool also holds an empty string, so both cases come up and
// must be kept apart. The pool is small on purpose of the test: repeated values reach the silent
// path of the setters.
Str SeededText(std::mt19937& rng) {
  static const char* const texts[] = {"", "Husten und Fieber", "Case_Pneumonie", "INN", "S_FIEBER", "Innere",
                                      "Eine ältere Patientin kommt mit Husten, Fieber und Luftnot in die Notaufnahme."};
  if (rng() % 5 == 0) return std::nullopt;
  return std::string(texts[rng() % std::size(texts)]);
}

// Gives zero to two items, each possibly null. The length is drawn once, in the loop's
// initialiser, before the items draw from the same generator.
std::vector<Str> SeededList(std::mt19937& rng) {
  std::vector<Str> list;
  for (int i = 0, n = static_cast<int>(rng() % 3); i < n; ++i) list.push_back(SeededText(rng));
  return list;
}

// One setter call on the entry and its twin; the name of the notice it
// must raise, or empty when the value equals the one held.
std::string Write(std::mt19937& rng, CaseInfo& info, Twin& t) {
  // A list handed to a setter is always a new list, so it always notifies.
  const auto set = [](auto& field, auto value, auto setter, const char* name) -> std::string {
    // Has to be worked out before the field is overwritten, or old and new would compare equal.
    // The decay strips the reference from the field's type so that a list is recognised as such.
    const bool changes = std::is_same_v<std::decay_t<decltype(field)>, std::vector<Str>> || !(field == value);
    // The twin copies the value before it is moved into the setter; in the other order the twin
    // could be left with a moved-from value.
    field = value;
    setter(std::move(value));
    return changes ? name : "";
  };
  switch (rng() % 9) {
    case 0: return set(t.name, SeededText(rng), [&](Str v) { info.SetName(std::move(v)); }, "Name");
    case 1: return set(t.id, SeededText(rng), [&](Str v) { info.SetID(std::move(v)); }, "ID");
    case 2:
      // Casts 0, 1 or 2 to the enum, so a third of these writes on average repeat the held
      // difficulty and must stay silent.
      return set(t.difficulty, static_cast<Difficulties>(rng() % 3),
                 [&](Difficulties v) { info.SetDifficulty(v); }, "Difficulty");
    case 3: return set(t.summary, SeededText(rng), [&](Str v) { info.SetSummary(std::move(v)); }, "Summary");
    case 4: return set(t.fileName, SeededText(rng), [&](Str v) { info.SetFileName(std::move(v)); }, "FileName");
    case 5:
      return set(t.areas, SeededList(rng), [&](std::vector<Str> v) { info.SetMedicalSubareas(std::move(v)); },
                 "MedicalSubareas");
    case 6:
      return set(t.symptoms, SeededList(rng), [&](std::vector<Str> v) { info.SetSymptoms(std::move(v)); }, "Symptoms");
    case 7: return set(t.tags, SeededList(rng), [&](std::vector<Str> v) { info.SetTags(std::move(v)); }, "Tags");
    default:
      return set(t.localization, SeededText(rng), [&](Str v) { info.SetLocalization(std::move(v)); }, "Localization");
  }
}

class SharedCaseInfoTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// The generator's sequence depends on the seed alone, so the seed and step in a failure message
// lead back to the same run. Half of the steps write to an existing entry; the others add one by
// sharing, by full copy or by XML copy.
TEST_F(SharedCaseInfoTest, EntriesWrittenAndCopiedInAnyOrderReadAndNotifyAsEntriesOfTheirOwn) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // The two vectors run in parallel: twins[k] describes infos[k], so each case that appends to
    // one appends to the other.
    std::vector<Ptr<CaseInfo>> infos{std::make_shared<CaseInfo>()};
    std::vector<Twin> twins{Twin{}};
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const std::size_t i = rng() % infos.size();
      switch (rng() % 6) {
        case 0:
        case 1:
        case 2: {
          // Must exist before the write, since it can record only notices raised while it is
          // attached.
          casedata_test::NoticeRecorder notices(*infos[i]);
          const std::string expected = Write(rng, *infos[i], twins[i]);
          EXPECT_EQ(notices.Names(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
          // The switch is not tied to one entry, so it is turned off here for the steps that
          // follow, which copy entries with notices off.
          PropertyChangedNotificationInterceptor::SetEnabled(false);
          break;
        }
        case 3:
          infos.push_back(CaseInfo::SharingMembersOf(*infos[i]));
          twins.push_back(twins[i]);
          // Checked right after the entry is made; a later write to either one may end the
          // sharing.
          EXPECT_TRUE(infos.back()->SharesMembersWith(*infos[i]));
          break;
        case 4:
          infos.push_back(ObjectCopier::BinaryClone<CaseInfo>(infos[i]));
          twins.push_back(twins[i]);
          break;
        default:
          // Apart from the language, the twin is taken over unchanged, so XML must keep null and
          // empty texts distinct, inside lists too.
          infos.push_back(ObjectCopier::XmlClone<CaseInfo>(infos[i]));
          twins.push_back(twins[i]);
          // An absent language reads back as the constructor's.
          if (!twins.back().localization) twins.back().localization = std::string("de_de");
          break;
      }
      // Checks the untouched entries as well, since a write that leaks through a shared block
      // shows up in an entry other than the one written.
      for (std::size_t k = 0; k < infos.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "entry " << k);
        ExpectAsTwin(*infos[k], twins[k]);
        EXPECT_EQ(Xml(infos[k]), Xml(Made(twins[k])));
      }
      // Stops at the first bad step; otherwise the same mismatch would be reported again on each
      // later one.
      if (HasFailure()) return;
    }
  }
}

// The prototype's entry as the content loader reads it.
Ptr<CaseInfo> ShippedInfo() {
  // Parses anew on each call, so the two uses below get separate entries with equal content.
  return SerializationHelper::ReadUTF8DataFromXMLString<CaseInfo>(std::string(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><CaseInfo><Name>Husten und Fieber</Name><ID>Case_Pneumonie</ID>"
      "<Difficulty>Medium</Difficulty><Summary>Eine ältere Patientin kommt mit Husten.</Summary>"
      "<FileName>Pneumonie</FileName><MedicalSubareas><string>INN</string></MedicalSubareas><Symptoms><string>"
      "S_FIEBER</string><string>S_ATEMNOT</string></Symptoms><Tags><string>Innere</string></Tags>"
      "<Localization>de_de</Localization></CaseInfo>"));
}

TEST_F(SharedCaseInfoTest, PatientsCopiesReadThePrototypesEntryAndKeepTheirOwnWrites) {
  Case prototype(std::make_shared<CaseData>(), {});
  prototype.SetInfoData(ShippedInfo());
  // A snapshot as text, which later writes to the entries cannot alter.
  const std::string before = Xml(prototype.InfoData());
  Case a = prototype.Copy(false), b = prototype.Copy(false);
  const Case full = prototype.FullCopy(false), xml = prototype.Copy(true);
  // Walks pointers so that no Case is copied for the loop; the copies under test are compared with
  // the full copy as they are.
  for (const Case* c : std::vector<const Case*>{&a, &b, &xml}) EXPECT_EQ(Xml(c->InfoData()), Xml(full.InfoData()));
  // The patient has an entry object of its own; what it shares is the block of members behind it.
  EXPECT_NE(a.InfoData(), prototype.InfoData());
  EXPECT_TRUE(a.InfoData()->SharesMembersWith(*prototype.InfoData()));
  EXPECT_TRUE(b.InfoData()->SharesMembersWith(*prototype.InfoData()));
  EXPECT_FALSE(xml.InfoData()->SharesMembersWith(*prototype.InfoData()));

  // A patient's write shows in neither the prototype nor another patient.
  a.InfoData()->SetTags({Str("Chirurgie")});
  // Name belongs to the InfoData part and Tags to CaseInfo itself, so the two writes cover both
  // shared parts.
  a.InfoData()->SetName(std::string("anders"));
  EXPECT_EQ(Xml(prototype.InfoData()), before);
  EXPECT_EQ(Xml(b.InfoData()), before);
  EXPECT_EQ(a.InfoData()->Tags(), (std::vector<Str>{Str("Chirurgie")}));
  // A member that was not written keeps the prototype's value after the patient's entry has gone
  // its own way.
  EXPECT_EQ(a.InfoData()->ID(), Str("Case_Pneumonie"));
  // The prototype's write shows in no copy made before.
  prototype.InfoData()->SetSummary(std::string("neu"));
  // Patient b has written nothing itself, so this checks the other direction: the prototype's
  // write must leave the block that b still reads as it was.
  EXPECT_EQ(Xml(b.InfoData()), before);

  // Without an entry the copy has none; with change notices on, it copies.
  prototype.SetInfoData(nullptr);
  EXPECT_EQ(prototype.Copy(false).InfoData(), nullptr);
  prototype.SetInfoData(ShippedInfo());
  // With notices on, the same Copy(false) gives equal content without sharing, so the choice hangs
  // on this switch at the time of the call.
  PropertyChangedNotificationInterceptor::SetEnabled(true);
  const Case noticed = prototype.Copy(false);
  // Turned off before the checks, since the setting would otherwise outlast this test.
  PropertyChangedNotificationInterceptor::SetEnabled(false);
  EXPECT_FALSE(noticed.InfoData()->SharesMembersWith(*prototype.InfoData()));
  EXPECT_EQ(Xml(noticed.InfoData()), Xml(prototype.InfoData()));
}

}  // namespace
