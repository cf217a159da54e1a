/*
 * Checks text lookup by key, the loading of key tables and the filling of numbered placeholders.
 * Lookups go through L::_ or the shared LocalizationService instance, whose current table decides
 * the answer. The first two tests need the German table in place, while the broken-table test
 * loads its own tables into the instance. Format is static and works on its arguments alone.
 */
#include "game/core/LocalizationService.h"

#include <gtest/gtest.h>

#include "game/core/L.h"
#include "platform/core/Log.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

TEST(LocalizationServiceTest, ReadsTheShippedGermanTable) {
  LogCapture log;
  EXPECT_EQ(L::_("GUI_Congratulations"), "Herzlichen Glückwunsch!");
  EXPECT_EQ(L::_("GUI_ScenarioFinished"), "Sie haben das Szenario abgeschlossen.");
  EXPECT_EQ(L::_("Code_CanceledPatient", {"Erika Muster"}),
            "Erika Muster hat die Notaufnahme nicht rechtzeitig erreicht und wurde in ein anderes Krankenhaus gebracht.");
  EXPECT_EQ(LocalizationService::Instance()->Language(), "de_de");
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST(LocalizationServiceTest, AMissingKeyAnswersItselfWithOneWarning) {
  LogCapture log;
  EXPECT_EQ(L::_("GUI_NoSuchKey"), "GUI_NoSuchKey");
  // The second lookup passes values and gives the same answer, yet the list below holds one
  // warning: a key is reported once, not per lookup.
  EXPECT_EQ(L::_("GUI_NoSuchKey", {"x"}), "GUI_NoSuchKey");
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>{"Localization: no text for the key [GUI_NoSuchKey] in de_de"});
}

TEST(LocalizationServiceTest, BrokenTablesLeaveKeysStandingForThemselves) {
  auto* service = LocalizationService::Instance();
  struct Row {
    const char* json;
    std::size_t keys;
    const char* logPart;
  };
  const Row rows[] = {
      {"{\"GUI_A\": \"Ja\", \"GUI_B\": 3}", 1, "the key [GUI_B] in [test.json] has no text"},
      {"[\"GUI_A\"]", 0, "the key table [test.json] is not an object of texts"},
      {"{\"GUI_A\": ", 0, "the key table [test.json] could not be read"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    LogCapture log;
    // Each load replaces the table before it: the first row leaves one key, and the rejected
    // tables after it leave none.
    service->LoadTable(row.json, "test.json");
    EXPECT_EQ(service->KeyCount(), row.keys);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Warning, row.logPart) || log.ContainsPart(LogLevel::Error, row.logPart));
    EXPECT_EQ(service->GetTextByKey("GUI_B"), "GUI_B");
  }
}

TEST(LocalizationServiceTest, PlaceholdersAreFilledByNumber) {
  struct Row {
    const char* text;
    const char* expected;
  };
  const std::vector<std::string> values{"Herr Weber", "Raum 2"};
  // With two values, {0} and {1} are valid and may repeat or swap. {2} is out of range and stays
  // as written, as do {x} and a lone brace; doubled braces come out as single ones.
  const Row rows[] = {
      {"{0} liegt in {1}.", "Herr Weber liegt in Raum 2."},
      {"{1}, {0}, {1}", "Raum 2, Herr Weber, Raum 2"},
      {"{{0}} bleibt", "{0} bleibt"},
      {"{2} fehlt", "{2} fehlt"},
      {"{x} und {", "{x} und {"},
      {"ohne Platzhalter", "ohne Platzhalter"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(LocalizationService::Format(row.text, values), row.expected);
  }
}

}  // namespace
