/*
 * Checks the game data record on small documents built in memory: how names are looked up, which
 * defaults hold, and how objects are written and read back. GetName asks the record's own
 * dictionary first and then the attached MedicalData, and it traces a line when only the latter
 * knows the ID. The serialization tests go through SerializationHelper and the type registry, so
 * the types have to be registered before any of them runs. The last test fixes the member order
 * and the element names on which the file format depends.
 */
#include <gtest/gtest.h>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/GameData.h"
#include "platform/core/Log.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
  // Runs before each test, so registration has to tolerate being asked for repeatedly.
  void SetUp() override { casedata::EnsureTypesRegistered(); }
};

// The start of the traced line; the ID that was looked up follows directly.
constexpr const char* kMissing = "ID is missing in GameData but exists in MedicalData: ";

TEST_F(GameDataTest, GetName) {
  GameData gd;
  gd.ID_Dictionary.Add("EKG", std::string("EKG (Spiel)"));
  gd.ID_Dictionary.Add("Leer", std::string(""));
  auto md = std::make_shared<MedicalData>();
  // EKG is in both dictionaries under different names, which shows below that the game data's name
  // wins over the catalogue's.
  md->ID_Dictionary.Add("EKG", std::string("EKG (Katalog)"));
  md->ID_Dictionary.Add("Sono", std::string("Sonographie"));
  md->ID_Dictionary.Add("Nichts", std::string(""));
  gd.SetMedicalData(md);

  platform::TraceCapture trace;
  EXPECT_EQ(gd.GetName(std::nullopt), Str("Error: ID is null"));
  EXPECT_EQ(gd.GetName("EKG"), Str("EKG (Spiel)"));
  EXPECT_EQ(gd.GetName("Leer"), Str(""));
  // Nothing is traced up to here: a null ID is answered with an error text, and the other two IDs
  // are found in the game data.
  EXPECT_TRUE(trace.Lines().empty());
  EXPECT_EQ(gd.GetName("Sono"), Str("Sonographie"));
  EXPECT_EQ(trace.Lines(), std::vector<std::string>{std::string(kMissing) + "Sono"});
  EXPECT_EQ(gd.GetName("Nichts"), std::nullopt);
  EXPECT_EQ(gd.GetName("Unbekannt"), std::nullopt);
  // Still the one line from Sono: a look-up that ends in null adds no trace.
  EXPECT_EQ(trace.Lines().size(), 1u);
}

TEST_F(GameDataTest, GetNameWithoutCatalogueAnswersNull) {
  GameData gd;
  gd.ID_Dictionary.Add("A", std::string("a"));
  EXPECT_EQ(gd.GetName("A"), Str("a"));
  // Without a catalogue the second step is skipped, so an unknown ID gives null instead of
  // following a null pointer.
  EXPECT_EQ(gd.GetName("B"), std::nullopt);
}

TEST_F(GameDataTest, Defaults) {
  GameData gd;
  EXPECT_EQ(gd.Version(), nullptr);
  EXPECT_EQ(gd.MedicalData(), nullptr);
  EXPECT_EQ(gd.CreationDate().ticks, 0);
  EXPECT_TRUE(gd.Names().empty());
  EXPECT_TRUE(gd.LevelObjectives().empty());
  EXPECT_EQ(gd.URLs().Count(), 0);
  TriggerCondition tc;
  // A condition requires its trigger to be set unless told otherwise, while a trigger itself
  // starts unset.
  EXPECT_TRUE(tc.CheckIfTrue());
  Trigger t;
  EXPECT_FALSE(t.Set());
  PatientNameData n;
  EXPECT_EQ(n.Gender(), Genders::Random);
  StringWrapper w;
  w.SetValue("x");
  EXPECT_EQ(w.ToString(), Str("x"));
  // These constants are C strings, so the text has to be compared and not the pointers. Each one's
  // text equals its own name.
  EXPECT_STREQ(Trigger::StaticStrings::Trigger_Anamnesis_75P, "Trigger_Anamnesis_75P");
  EXPECT_STREQ(Trigger::StaticStrings::Trigger_CorrectDifferential, "Trigger_CorrectDifferential");
}

TEST_F(GameDataTest, MissingElementsKeepDefaults) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><GameData><Version><v1>0</v1><v2>2</v2><v3>3</v3></Version>"
      "<Trigger><Trigger><ID>T1</ID></Trigger></Trigger></GameData>";
  auto gd = SerializationHelper::ReadUTF8DataFromXMLString<GameData>(xml);
  ASSERT_NE(gd, nullptr);
  // Collections without an element in the document stay empty but usable; they can be counted
  // without a null check.
  EXPECT_EQ(gd->URLs().Count(), 0);
  EXPECT_EQ(gd->ID_Dictionary.Count(), 0);
  ASSERT_NE(gd->Version(), nullptr);
  EXPECT_EQ(gd->Version()->ToString(), "0.2.3");
  ASSERT_EQ(gd->Trigger().size(), 1u);
  EXPECT_EQ(gd->Trigger()[0]->ID(), Str("T1"));
}

TEST_F(GameDataTest, TriggerConditionWithoutCheckIfTrueRequiresTheTrigger) {
  // An absent element leaves the default of true in place, whereas an explicit 0 is read as false.
  auto tc = SerializationHelper::ReadDataFromString<TriggerCondition>(
      "<TriggerCondition><Name>n</Name><ID>T</ID></TriggerCondition>");
  ASSERT_NE(tc, nullptr);
  EXPECT_TRUE(tc->CheckIfTrue());
  auto off = SerializationHelper::ReadDataFromString<TriggerCondition>(
      "<TriggerCondition><CheckIfTrue>0</CheckIfTrue></TriggerCondition>");
  EXPECT_FALSE(off->CheckIfTrue());
}

TEST_F(GameDataTest, LevelObjectivesAreWrittenWithTheirKind) {
  auto gd = std::make_shared<GameData>();
  auto points = std::make_shared<LevelObjective_Points>();
  points->SetID("LO_Punkte");
  points->SetPoints(300);
  gd->LevelObjectives().push_back(points);
  gd->LevelObjectives().push_back(std::make_shared<LevelObjective>());
  const std::string xml = SerializationHelper::WriteDataToString<GameData>(gd, false);
  // The derived kind carries an xsi:type attribute and the base class none. The points objective
  // is written with WIN although the test does not set it; the plain one stays UNDEFINED. ID is
  // left out where it was not set.
  EXPECT_NE(xml.find("<LevelObjectives><LevelObjective xsi:type=\"LevelObjective_Points\"><ID>LO_Punkte</ID>"
                     "<ConditionType>WIN</ConditionType><Points>300</Points></LevelObjective>"
                     "<LevelObjective><ConditionType>UNDEFINED</ConditionType></LevelObjective></LevelObjectives>"),
            std::string::npos)
      << xml;
  auto back = SerializationHelper::ReadDataFromString<GameData>(xml);
  ASSERT_EQ(back->LevelObjectives().size(), 2u);
  // The list holds base pointers, so the cast succeeds only if the reader created the derived
  // class from xsi:type.
  auto p = std::dynamic_pointer_cast<LevelObjective_Points>(back->LevelObjectives()[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Points(), 300);
}

TEST_F(GameDataTest, UnknownObjectiveKindFailsTheWholeRead) {
  const std::string xml =
      "<GameData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><LevelObjectives>"
      "<LevelObjective xsi:type=\"LevelObjective_Money\" /></LevelObjectives></GameData>";
  // One unknown kind deep in the document makes the read throw, so the caller gets no game data
  // with an objective silently left out.
  EXPECT_THROW(SerializationHelper::ReadDataFromString<GameData>(xml), platform::XmlDocumentException);
}

TEST_F(GameDataTest, MemberOrder) {
  // Collects the XML member names in registry order. Comparing whole vectors makes a moved, added
  // or dropped member fail, since each of these changes the written files.
  auto names = [](const platform::ClassInfo& c) {
    std::vector<std::string> out;
    for (const auto* m : c.XmlMembers()) out.push_back(m->Name());
    return out;
  };
  const auto& reg = casedata::Types();
  EXPECT_EQ(names(reg.ClassOf<GameData>()),
            (std::vector<std::string>{"ID_Dictionary", "Version", "CreationDate", "DataSrcDirName", "DataSrcFullPath",
                                      "MedicalData", "Names", "Quests", "Trigger", "LevelObjectives",
                                      "CaseHelpEntries", "Trivia", "URLs"}));
  EXPECT_EQ(names(reg.ClassOf<TriggerCondition>()), (std::vector<std::string>{"Name", "ID", "CheckIfTrue"}));
  EXPECT_EQ(names(reg.ClassOf<PatientNameData>()),
            (std::vector<std::string>{"GUID", "Gender", "FirstName", "LastName"}));
  EXPECT_EQ(names(reg.ClassOf<CaseHelpEntry>()),
            (std::vector<std::string>{"ID", "Name", "Keywords", "SymptomsText", "DiagnosisText", "TreatmentText"}));
  // The nested class is named without its outer class.
  EXPECT_EQ(reg.ClassOf<GameData::Quest>().XmlName(), "Quest");
  // A list used as a document gets the root name ArrayOf plus the element's name, as in the
  // shipped name pool.
  EXPECT_EQ(reg.TypeOf<std::vector<Ptr<PatientNameData>>>().XmlName(), "ArrayOfPatientNameData");
}

}  // namespace
