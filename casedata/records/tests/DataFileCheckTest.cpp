// The content author's check of data files: every shipped file reads as its
// kind and is already in canonical form; broken files report the first
// error with its position.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "casedata/records/DataFileCheck.h"

namespace {

namespace fs = std::filesystem;

fs::path Assets() { return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DataFileCheckTest, EveryShippedDataFileIsValidAndCanonical) {
  const std::pair<const char*, const char*> files[] = {
      {"GameData/develop/MedicalData_0.2.3.kmd", "MedicalData"},
      {"GameData/develop/GameData_0.2.3.kgd", "GameData"},
      {"GameData/develop/Names.xml", "ArrayOfPatientNameData"},
      {"CaseList.xml", "ArrayOfCaseInfo"},
      {"cases/Pneumonie/case.dat", "CaseData"},
      {"cases/Pneumonie/case.info", "CaseInfo"},
      {"cases/Pneumonie/Pneumonie_Haupt.kcf/data.kcd", "StateMachineData"},
      {"cases/Pneumonie/Pneumonie_Hypoxie.kcf/data.kcd", "StateMachineData"},
      {"Downloadable/Scenarios/SC_Pneumonie.sce", "ScenarioData"},
      {"Substates/KritischeWerte.kcd", "StateMachineData"},
  };
  for (const auto& [file, root] : files) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadFile(Assets() / file);
    const auto report = casedata::CheckDataFile(bytes);
    EXPECT_TRUE(report.ok) << casedata::FormatDataFileError(file, report);
    EXPECT_EQ(report.root, root);
    EXPECT_TRUE(report.canonical == bytes) << "not in canonical form";
  }
  EXPECT_EQ(casedata::DataFileRoots().size(), 8u);
}

TEST(DataFileCheckTest, BrokenFilesReportTheFirstErrorWithItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* part;
  };
  const Case cases[] = {
      {"unknown root", "<?xml version=\"1.0\"?>\n<!-- a note -->\n  <Unknown />", 3, "<Unknown> names no data file"},
      {"no element", "just text", 0, "no XML element"},
      {"empty", "", 0, "no XML element"},
      {"enumeration in another letter case",
       "<CaseInfo xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <Name>x</Name>\n"
       "  <Difficulty>easy</Difficulty>\n</CaseInfo>",
       3, "easy"},
      {"unknown condition kind",
       "<ScenarioData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n<ScenarioActions>\n"
       "<ScenarioConditionEventPair>\n<Condition xsi:type=\"SC_Nothing\" />\n</ScenarioConditionEventPair>\n"
       "</ScenarioActions>\n</ScenarioData>",
       4, "SC_Nothing"},
      {"not well-formed", "<StateMachineData>\n<Name>x</Nam>\n</StateMachineData>", 2, ""},
      {"bad number", "<CaseData>\n<Score>viel</Score>\n</CaseData>", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = casedata::CheckDataFile(c.text);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.line, c.line) << report.message;
    EXPECT_NE(report.message.find(c.part), std::string::npos) << report.message;
    EXPECT_FALSE(report.message.empty());
    EXPECT_TRUE(report.canonical.empty());
  }
}

TEST(DataFileCheckTest, ErrorTextAndAByteOrderMark) {
  casedata::DataFileReport report;
  report.message = "broken";
  EXPECT_EQ(casedata::FormatDataFileError("a.xml", report), "a.xml: broken");
  report.line = 3;
  report.column = 7;
  EXPECT_EQ(casedata::FormatDataFileError("a.xml", report), "a.xml:3:7: broken");
  const auto withMark = casedata::CheckDataFile("\xEF\xBB\xBF<CaseInfo><ID>x</ID></CaseInfo>");
  EXPECT_TRUE(withMark.ok) << withMark.message;
  EXPECT_EQ(withMark.canonical.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CaseInfo", 0), 0u);
}

}  // namespace
