// The small records of cases and states: case info, image descriptors, score
// entries, extra points, resuscitation, messages and case log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ImageInfo.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/tests/RecordTestSupport.h"
#include "platform/core/Exception.h"

using casedata_test::NoticeRecorder;

namespace {

class ScoreAndInfoTest : public ::testing::Test {
protected:
  void SetUp() override { casedata::EnsureCaseRecordTypesRegistered(); }
};

// Reads the registry's description of a class, so no instance is needed. The order of XmlMembers
// is kept, which makes the comparisons below sensitive to order as well as to names.
std::vector<std::string> XmlNames(const platform::ClassInfo& c) {
  std::vector<std::string> names;
  for (const auto* m : c.XmlMembers()) names.push_back(m->Name());
  return names;
}

// These names and their order are the stored format: the CaseInfo list is the element order seen
// in the golden XML further down. Moving or renaming a member changes the files written.
TEST_F(ScoreAndInfoTest, StoredMembersInOrder) {
  const auto& reg = casedata::Types();
  using Names = std::vector<std::string>;
  // Data and Container are absent from this list, which is why an XML copy of an image comes back
  // without its bytes.
  EXPECT_EQ(XmlNames(reg.ClassOf<ImageInfo>()), (Names{"Path", "ReferenceCount", "ID", "Name", "Version", "SourceURL",
                                                       "SourceAuthor", "SourceLicense", "ImageHash"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<CaseInfo>()), (Names{"Name", "ID", "Difficulty", "Summary", "FileName",
                                                      "MedicalSubareas", "Symptoms", "Tags", "Localization"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<ScoreData>()), (Names{"StartTime", "ActionType", "ID", "Info", "Correct"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<ExtraPoints>()), (Names{"ID", "Text", "Points"}));
  // The ID is not stored here, although the record has one: the constructor supplies
  // "Resuscitation", as the defaults test shows.
  EXPECT_EQ(XmlNames(reg.ClassOf<ResuscitationData>()), (Names{"Text", "Survivability"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<NotificationData>()),
            (Names{"NotificationType", "NotificationSender", "Text", "ID", "Seconds", "Read", "Time", "HeadLine"}));
  EXPECT_EQ(XmlNames(reg.ClassOf<CaseLogData>()),
            (Names{"TimeTillAdmission", "TimeTillRelease", "Name", "Difficulty", "Category"}));
}

// Defaults matter beyond new records: an element missing from XML leaves the constructor's value
// standing, so a change here also changes how sparse files read.
TEST_F(ScoreAndInfoTest, Defaults) {
  NotificationData n;
  EXPECT_EQ(n.NotificationType(), NotificationTypes::Unimportant);
  EXPECT_EQ(n.NotificationSender(), NotificationSender::Patient);
  EXPECT_EQ(n.Seconds(), 10);
  EXPECT_FALSE(n.Read());
  ResuscitationData r;
  EXPECT_EQ(r.Survivability(), 50);
  EXPECT_EQ(r.ID(), Str("Resuscitation"));
  ScoreData s;
  EXPECT_EQ(s.Correct(), Correctness::Neutral);
  CaseInfo info;
  EXPECT_EQ(info.Difficulty(), Difficulties::Easy);
  // Unlike the other texts of a case entry, the language starts out set instead of null.
  EXPECT_EQ(info.Localization(), Str("de_de"));
  ImageInfo image;
  // Null, not an empty string; the two are distinct values of Str.
  EXPECT_EQ(image.ID(), std::nullopt);
  EXPECT_EQ(image.Version(), 0.0f);
  EXPECT_EQ(image.Container(), nullptr);
}

// The score takes ID, start time and action type from the action, and the action's Name becomes
// Info, which ToString returns.
TEST_F(ScoreAndInfoTest, ScoreFromAnActionAndItsRatings) {
  auto exam = std::make_shared<ExaminationData>();
  exam->SetID("Roentgen_Thorax");
  exam->SetName("Röntgen Thorax");
  exam->SetStartTime(120);
  ScoreData s(exam, Correctness::Wrong);
  EXPECT_EQ(s.ID(), Str("Roentgen_Thorax"));
  EXPECT_EQ(s.Info(), Str("Röntgen Thorax"));
  EXPECT_EQ(s.ToString(), Str("Röntgen Thorax"));
  EXPECT_EQ(s.ActionType(), ActionTypes::Examination);
  EXPECT_EQ(s.StartTime(), 120);
  // A score cannot be made without an action; null is refused with an exception instead of giving
  // an empty score.
  EXPECT_THROW(ScoreData(nullptr, Correctness::Correct), platform::ArgumentNullException);

  struct Case {
    Correctness stored, given, expected;
  };
  // Together the rows fix the ranking VeryWrong, Wrong, Neutral, Correct, Perfect. A rating only
  // climbs: Wrong given Neutral becomes Neutral, while Correct given Neutral stays Correct. An
  // equal rating changes nothing.
  const Case cases[] = {
      {Correctness::Wrong, Correctness::Neutral, Correctness::Neutral},
      {Correctness::Correct, Correctness::Neutral, Correctness::Correct},
      {Correctness::VeryWrong, Correctness::VeryWrong, Correctness::VeryWrong},
      {Correctness::Correct, Correctness::Perfect, Correctness::Perfect},
      {Correctness::Neutral, Correctness::VeryWrong, Correctness::Neutral},
      {Correctness::VeryWrong, Correctness::Wrong, Correctness::Wrong},
  };
  for (const auto& c : cases) {
    // Packs both enum values into one number for the failure message, the stored one in the tens
    // and the given one in the units; stored 3 with given 1 would read 31.
    SCOPED_TRACE(static_cast<int>(c.stored) * 10 + static_cast<int>(c.given));
    ScoreData d;
    // A new score is Neutral, so the starting rating has to be set before the comparison means
    // anything.
    d.SetCorrect(c.stored);
    d.SetRatingIfBetter(c.given);
    EXPECT_EQ(d.Correct(), c.expected);
  }
}

TEST_F(ScoreAndInfoTest, InfoTexts) {
  CaseInfo info;
  info.SetName("Pneumonie");
  info.SetID("C1");
  info.SetDifficulty(Difficulties::Medium);
  info.SetSummary("Husten und Fieber");
  const std::string base = "Name: Pneumonie\n\nID: C1\n\nAnforderung: Medium\nZusammenfassung: Husten und Fieber\n\n";
  // The qualified call bypasses CaseInfo's override and yields the base part alone. The override
  // adds a line break to it even when the lists are empty.
  EXPECT_EQ(info.InfoData::ToString(), base);
  EXPECT_EQ(info.ToString(), base + "\n");
  info.SetMedicalSubareas({Str("Innere"), Str("Pneumologie")});
  info.SetSymptoms({Str("Fieber")});
  // Each item is followed by a line break and a semicolon, and a list's heading appears only when
  // the list has items. The areas come before the symptoms, with no separator beyond the last
  // item's semicolon.
  EXPECT_EQ(info.ToString(), base + "\nAreas: \nInnere\n;Pneumologie\n;Symptoms: \nFieber\n;");
  // Null texts print as nothing after their label, so a blank record still has the full frame.
  EXPECT_EQ(InfoData().ToString(), "Name: \n\nID: \n\nAnforderung: Easy\nZusammenfassung: \n\n");
}

// Setting an equal value is silent: the second "A" and the language that is already "de_de" raise
// nothing. Tags notifies although the list was empty and stays empty, because lists are not
// compared by content.
TEST_F(ScoreAndInfoTest, ChangeNoticesOfInfoAndStateRecords) {
  CaseInfo info;
  NoticeRecorder notices(info);
  info.SetName("A");
  info.SetName("A");
  info.SetDifficulty(Difficulties::Hard);
  info.SetTags({});
  info.SetLocalization(Str("de_de"));
  EXPECT_EQ(notices.Names(), (std::vector<std::string>{"Name", "Difficulty", "Tags"}));

  ExtraPoints points;
  NoticeRecorder pointNotices(points);
  points.SetPoints(5);
  points.SetText(Str("Gut gemacht"));
  // Points already holds 5, so the notices end with Text.
  points.SetPoints(5);
  EXPECT_EQ(pointNotices.Names(), (std::vector<std::string>{"Points", "Text"}));
}

// Two kinds of emptiness look different in the file: Summary and FileName are null and leave no
// element, while the empty Symptoms and Tags lists are written as empty elements.
TEST_F(ScoreAndInfoTest, CaseInfoXmlIsGolden) {
  auto info = std::make_shared<CaseInfo>();
  info->SetName("Pneumonie");
  info->SetID("Case_Pneumonie");
  info->SetDifficulty(Difficulties::Medium);
  info->SetMedicalSubareas({Str("Innere Medizin")});
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
      "<CaseInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <Name>Pneumonie</Name>\n"
      "  <ID>Case_Pneumonie</ID>\n"
      "  <Difficulty>Medium</Difficulty>\n"
      "  <MedicalSubareas>\n"
      "    <string>Innere Medizin</string>\n"
      "  </MedicalSubareas>\n"
      "  <Symptoms />\n"
      "  <Tags />\n"
      "  <Localization>de_de</Localization>\n"
      "</CaseInfo>";
  EXPECT_EQ(SerializationHelper::WriteDataToString<CaseInfo>(info, true), expected);
  // The expected text is read back, not the string just written, so reading is tested even if
  // writing goes wrong.
  auto back = SerializationHelper::ReadDataFromString<CaseInfo>(expected);
  EXPECT_EQ(back->Difficulty(), Difficulties::Medium);
  EXPECT_EQ(back->MedicalSubareas(), (std::vector<Str>{Str("Innere Medizin")}));
  // The missing element comes back as null, not as an empty text.
  EXPECT_EQ(back->Summary(), std::nullopt);

  // Case a names no language and keeps the constructor's "de_de"; case b overrides it with
  // "en_us". The root element ArrayOfCaseInfo is what maps to a vector of entries.
  const std::string list =
      "<ArrayOfCaseInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><CaseInfo><ID>a</ID></CaseInfo>"
      "<CaseInfo><ID>b</ID><Localization>en_us</Localization></CaseInfo></ArrayOfCaseInfo>";
  auto cases = SerializationHelper::ReadUTF8DataFromXMLString<std::vector<Ptr<CaseInfo>>>(list);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0]->Localization(), Str("de_de"));
  EXPECT_EQ(cases[1]->Localization(), Str("en_us"));
}

TEST_F(ScoreAndInfoTest, SmallRecordsRoundTripThroughBothCopies) {
  auto n = std::make_shared<NotificationData>();
  n->SetNotificationType(NotificationTypes::Urgent);
  n->SetNotificationSender(NotificationSender::HelpDoc);
  n->SetText("Der Patient klagt über Luftnot.");
  n->SetSeconds(4);
  auto image = std::make_shared<ImageInfo>();
  image->SetID("Thorax_pa");
  image->SetVersion(1.5f);
  image->SetData({1, 2, 3});
  // True copies by way of XML and carries stored members only; false copies the object itself with
  // its run-time state. Hence the image's three bytes survive the second pass and not the first.
  for (bool xml : {true, false}) {
    SCOPED_TRACE(xml);
    auto copy = ObjectCopier::Clone<NotificationData>(n, xml);
    EXPECT_EQ(copy->NotificationType(), NotificationTypes::Urgent);
    EXPECT_EQ(copy->NotificationSender(), NotificationSender::HelpDoc);
    EXPECT_EQ(copy->Text(), n->Text());
    EXPECT_EQ(copy->Seconds(), 4);
    auto imageCopy = ObjectCopier::Clone<ImageInfo>(image, xml);
    EXPECT_EQ(imageCopy->ID(), Str("Thorax_pa"));
    EXPECT_EQ(imageCopy->Version(), 1.5f);
    EXPECT_EQ(imageCopy->Data().size(), xml ? 0u : 3u) << "the bytes are run-time state";
  }
  // A null entry in the list is skipped, and the result is the very object from the list, not a
  // copy.
  EXPECT_EQ(casedata_detail::FindImage({nullptr, image}, Str("Thorax_pa")), image);
  // IDs are matched with regard to case, and no match gives null.
  EXPECT_EQ(casedata_detail::FindImage({image}, Str("thorax_pa")), nullptr);
}

}  // namespace
