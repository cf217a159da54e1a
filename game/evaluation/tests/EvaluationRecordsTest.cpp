/*
 * Checks the printed and stored forms of single records against expected text written out here.
 * The fixture builders supply sessions, cases and events with fixed local times one hour east of
 * universal time, so no result depends on the machine's clock or zone. The tests climb from one
 * event's line to the case block that embeds it, then to the session head, and last to the XML
 * form, which is written, read back and written again.
 */
#include "game/evaluation/EvaluationRecords.h"

#include <gtest/gtest.h>

#include "game/evaluation/tests/EvaluationFixtures.h"
#include "platform/core/XmlObjectSerializer.h"

using namespace evaltest;

namespace {

TEST(CaseEventTest, TimeLineLineKeepsItsColumnsAndPushesLongValues) {
  struct Row {
    std::string caseName;
    std::size_t eventColumn;  // where the event id starts
  };
  // The case name starts at 7 + 1 + 15 + 1 = 24, and a name of up to 30 characters puts the event
  // id at 55. The 39-character name is written whole and moves the id to column 64, which is byte
  // 65 because of the umlaut.
  const Row rows[] = {
      {"Appendizitis", 7 + 1 + 15 + 1 + 30 + 1},
      {std::string(30, 'x'), 7 + 1 + 15 + 1 + 30 + 1},
      {"Schädel-Hirn-Trauma nach Sturz vom Dach", 7 + 1 + 15 + 1 + 39 + 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caseName);
    const auto e = Event(row.caseName, "Transfer", 630, At(14, 10, 30), std::string("Chirurgie"));
    const std::string line = e->ToString();
    EXPECT_EQ(line.substr(0, 24), "630     14:10           ");
    EXPECT_EQ(line.find(row.caseName), 24u);
    // Columns count characters, so the umlaut (two bytes) counts once.
    const std::size_t umlauts = row.caseName.find("ä") != std::string::npos ? 1 : 0;
    EXPECT_EQ(line.find("Transfer"), row.eventColumn + umlauts);
    // The id column is 20 wide plus one blank, hence 21. With the text padded to 200, an all-ASCII
    // line has 55 + 21 + 200 = 276 bytes.
    EXPECT_EQ(line.find("Chirurgie"), row.eventColumn + umlauts + 21);
    EXPECT_EQ(line.size(), row.eventColumn + umlauts + 21 + 200);
    EXPECT_EQ(e->ToText(), line);
  }
}

TEST(CaseEventTest, CsvLineQuotesOnlyWhatWouldBreakTheRow) {
  struct Row {
    Str text;
    std::string expected;
  };
  // An absent text still writes its semicolon, so the number of fields stays the same. The comma
  // needs no quotes because it is not the separator, and a quoted line break is kept as it is.
  const Row rows[] = {
      {std::string("Chirurgie"), "630;14:10;Appendizitis;Transfer;Chirurgie;"},
      {std::nullopt, "630;14:10;Appendizitis;Transfer;;"},
      {std::string("Raum 2; Bett 1"), "630;14:10;Appendizitis;Transfer;\"Raum 2; Bett 1\";"},
      {std::string("Station \"Nord\""), "630;14:10;Appendizitis;Transfer;\"Station \"\"Nord\"\"\";"},
      {std::string("Zeile 1\nZeile 2"), "630;14:10;Appendizitis;Transfer;\"Zeile 1\nZeile 2\";"},
      {std::string("Übergabe, Kardiologie"), "630;14:10;Appendizitis;Transfer;Übergabe, Kardiologie;"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(Event("Appendizitis", "Transfer", 630, At(14, 10, 30), row.text)->ToCSV(), row.expected);
  }
}

TEST(CaseBlockTest, TextAndCsvBlocks) {
  auto c = MakeCase("Appendizitis");
  EXPECT_EQ(c->ToText(), "Name: Appendizitis\nMedicalData: 0.2.3\nEvents: \n");
  EXPECT_EQ(c->ToCSV(), "Name;Appendizitis\nMedicalData;0.2.3\nEvents: \n");

  c->Events().push_back(Event("Appendizitis", "Spawn", 0, At(14, 0, 0), std::string("Appendizitis")));
  c->SetCustomText(std::string("Gut gelöst"));
  // Reusing the event's own line avoids spelling out its padding; what counts here is the indent
  // of two blanks and the custom text coming last.
  const std::string line = c->Events()[0]->ToString();
  EXPECT_EQ(c->ToText(), "Name: Appendizitis\nMedicalData: 0.2.3\nEvents: \n  " + line + "\nGut gelöst\n");
  EXPECT_EQ(c->ToCSV(),
            "Name;Appendizitis\nMedicalData;0.2.3\nEvents: \n0;14:00;Appendizitis;Spawn;Appendizitis;\nGut gelöst\n");
}

TEST(SessionBlockTest, HeadBlocksWithAndWithoutCases) {
  auto s = MakeSession();
  // The empty line after the case list stays even without cases. The custom text further down ends
  // the block without a line feed, unlike in a case block, so whatever follows has to bring its
  // own.
  EXPECT_EQ(s->ToText(),
            "Szenario: Frühdienst\nStart: 03/14/2026 13:59:00\nEnde: 03/14/2026 14:20:00\nSpieler: lena\n"
            "Host: station-3\nKOVANT Version: 1.4.0\nFälle: \n\n");
  s->Cases().push_back(MakeCase("Appendizitis"));
  s->Cases().push_back(MakeCase("Synkope"));
  s->SetCustomText(std::string("Kurs B"));
  EXPECT_EQ(s->ToText(),
            "Szenario: Frühdienst\nStart: 03/14/2026 13:59:00\nEnde: 03/14/2026 14:20:00\nSpieler: lena\n"
            "Host: station-3\nKOVANT Version: 1.4.0\nFälle: \n - Appendizitis\n - Synkope\n\nKurs B");
  EXPECT_EQ(s->ToCSV(),
            "Szenario;Frühdienst\nStart;03/14/2026 13:59:00\nEnde;03/14/2026 14:20:00\nSpieler;lena\n"
            "Host;station-3\nKOVANT Version;1.4.0\nFälle: \nAppendizitis\nSynkope\n\nKurs B");
}

TEST(SessionXmlTest, RoundTripKeepsEveryMemberAndLeavesAbsentTextsOut) {
  auto s = MakeSession();
  auto c = MakeCase("Appendizitis");
  auto spawn = Event("Appendizitis", "Spawn", 0, At(14, 0, 0), std::string("Appendizitis"));
  spawn->Label().push_back(std::string("Aufnahme"));
  spawn->Label().push_back(std::string("zügig"));
  c->Events().push_back(spawn);
  c->Events().push_back(Event("Appendizitis", "PerformAction", 95, At(14, 1, 35), std::nullopt, std::string("EX_Sono")));
  s->Cases().push_back(c);

  const std::string xml = s->ToXml();
  EXPECT_NE(xml.find("<Session "), std::string::npos);
  EXPECT_NE(xml.find("<StartDate>2026-03-14T13:59:00+01:00</StartDate>"), std::string::npos);
  EXPECT_NE(xml.find("<Case>"), std::string::npos);
  EXPECT_NE(xml.find("<CaseEvent>"), std::string::npos);
  EXPECT_NE(xml.find("<string>zügig</string>"), std::string::npos);
  // No record here has a custom text or an id. Searching without the closing bracket also catches
  // an empty element.
  EXPECT_EQ(xml.find("<CustomText"), std::string::npos);
  EXPECT_EQ(xml.find("<ID>"), std::string::npos);

  const auto back = Evaluation::Session::FromXml(xml);
  ASSERT_TRUE(back);
  // A member lost while reading would be missing from this second text, which covers the written
  // members not checked one by one below.
  EXPECT_EQ(back->ToXml(), xml);
  EXPECT_EQ(back->StartDate(), s->StartDate());
  ASSERT_EQ(back->Cases().size(), 1u);
  ASSERT_EQ(back->Cases()[0]->Events().size(), 2u);
  const auto& action = back->Cases()[0]->Events()[1];
  EXPECT_EQ(action->DataID(), Str("EX_Sono"));
  // A text left out of the XML has to come back absent, not as an empty string.
  EXPECT_FALSE(action->Text().has_value());
  EXPECT_EQ(action->TS(), 95);
  EXPECT_EQ(back->Cases()[0]->Events()[0]->Label(), (std::vector<Str>{std::string("Aufnahme"), std::string("zügig")}));
}

TEST(SessionXmlTest, ABrokenDocumentFailsWithThePosition) {
  EXPECT_THROW(Evaluation::Session::FromXml("<Session><Cases><Case>"), platform::XmlDocumentException);
  // This text is well formed, but its root is a Case, so reading it as a Session has to fail as
  // well.
  EXPECT_THROW(Evaluation::Session::FromXml("<Case />"), platform::Exception);
}

}  // namespace
