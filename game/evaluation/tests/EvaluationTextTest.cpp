/*
 * Checks the two whole reports and the durations inside them. The tests build a session from the
 * fixtures, render it as text and as CSV, and either cut out one case's summary or compare the
 * entire output. The summary tests find a case's block by rendering that case alone, so they
 * depend on the reports embedding the block unchanged. The last tests compare a two-patient shift
 * with stored files, which have to be updated together with any intended change of wording, column
 * widths or XML form.
 */
#include "game/evaluation/EvaluationText.h"

#include <gtest/gtest.h>

#include "game/evaluation/tests/EvaluationFixtures.h"

using namespace evaltest;
using Evaluation::Case;
using Evaluation::Session;

namespace {

// What the report writes after a case's own block: its summary lines.
std::string SummaryOf(const std::string& report, const std::string& block) {
  // The block serves as the search key and has to occur verbatim. If it does not, the marker text
  // returned below makes the comparison fail readably instead of cutting at a meaningless
  // position.
  const auto at = report.find(block);
  if (at == std::string::npos) return "<case block missing>";
  const auto from = at + block.size();
  // The next case block opens with "Name" in both forms, so the summary ends there, or at the end
  // of the report for the last case. The search starts behind the block because the block itself
  // begins with that word, and no summary under test may contain it.
  const auto next = report.find("Name", from);
  return report.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

struct SummaryRow {
  const char* name;
  std::vector<Ptr<Evaluation::CaseEvent>> events;
  std::string text;
  std::string csv;
};

TEST(EvaluationTextTest, SummaryOfEachKindOfStay) {
  const std::string n = "Appendizitis";
  // The span in game seconds and the wall-clock span are computed separately, so the second row
  // expects 45 beside 00:00:50. In the row with two beds the stay runs from the first bed at 70 to
  // the last transfer at 3670, giving 3600, and the wait is 70 - 10 = 60. The later diagnosis
  // replaces the earlier one, and its semicolon puts it in quotes in the CSV form only. A transfer
  // without a bed drops the line for the stay altogether, whereas a missing transfer prints it
  // with a dash.
  const SummaryRow rows[] = {
      {"bed after 30 s, transferred after 10 min",
       {Event(n, "Spawn", 0, At(14, 0, 0), n), Event(n, "AssignToRoom", 30, At(14, 0, 30), std::string("Schockraum,Bett 1")),
        Event(n, "Transfer", 630, At(14, 10, 30), std::string("Chirurgie"), std::string("Chirurgie"))},
       "Keine Diagnose.\nZNA Aufenthalt: 600 => 00:10:00\nWartezeit Aufnahme: 30 => 00:00:30\n\n\n",
       "Diagnose;Keine Diagnose.\nZNA Aufenthalt;600;00:10:00\nWartezeit Aufnahme;30;00:00:30\n\n\n"},
      {"still in the department",
       {Event(n, "Spawn", 0, At(14, 0, 0), n), Event(n, "AssignToRoom", 45, At(14, 0, 50), std::string("Raum 2,Bett 1"))},
       "Diagnose: - \nZNA Aufenthalt: -\nWartezeit Aufnahme: 45 => 00:00:50\n\n\n",
       "Diagnose;- \nZNA Aufenthalt;-\nWartezeit Aufnahme;45;00:00:50\n\n\n"},
      {"transferred without a bed",
       {Event(n, "Spawn", 0, At(14, 0, 0), n), Event(n, "Diagnosis", 100, At(14, 1, 40), std::string("Appendizitis acuta")),
        Event(n, "Transfer", 200, At(14, 3, 20), std::string("Andere Klinik"))},
       "Diagnose: Appendizitis acuta\nWartezeit Aufnahme: -\n\n\n",
       "Diagnose;Appendizitis acuta\nWartezeit Aufnahme;-\n\n\n"},
      {"two beds and two transfers: from the first bed to the last transfer",
       {Event(n, "Spawn", 10, At(14, 0, 0), n), Event(n, "AssignToRoom", 70, At(14, 1, 0), std::string("Raum 1,Bett 1")),
        Event(n, "Diagnosis", 80, At(14, 1, 10), std::string("Verdacht")),
        Event(n, "AssignToRoom", 300, At(14, 5, 0), std::string("Raum 3,Bett 2")),
        Event(n, "Transfer", 400, At(14, 6, 40), std::string("Röntgen")),
        Event(n, "Diagnosis", 500, At(14, 8, 20), std::string("Perforierte Appendizitis; Peritonitis")),
        Event(n, "Transfer", 3670, At(15, 1, 0), std::string("Chirurgie"))},
       "Diagnose: Perforierte Appendizitis; Peritonitis\nZNA Aufenthalt: 3600 => 01:00:00\n"
       "Wartezeit Aufnahme: 60 => 00:01:00\n\n\n",
       "Diagnose;\"Perforierte Appendizitis; Peritonitis\"\nZNA Aufenthalt;3600;01:00:00\n"
       "Wartezeit Aufnahme;60;00:01:00\n\n\n"},
      {"a bed but no spawn event",
       {Event(n, "AssignToRoom", 30, At(14, 0, 30), std::string("Raum 1,Bett 1"))},
       "Diagnose: - \nZNA Aufenthalt: -\nWartezeit Aufnahme: -\n\n\n",
       "Diagnose;- \nZNA Aufenthalt;-\nWartezeit Aufnahme;-\n\n\n"},
      {"event ids compare with their letter case",
       {Event(n, "spawn", 0, At(14, 0, 0), n), Event(n, "transfer", 30, At(14, 0, 30))},
       "Diagnose: - \nZNA Aufenthalt: -\nWartezeit Aufnahme: -\n\n\n",
       "Diagnose;- \nZNA Aufenthalt;-\nWartezeit Aufnahme;-\n\n\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a session of its own, so its case is the only one and the summary runs to the
    // end of the report.
    Session s = *MakeSession();
    auto c = MakeCase(n);
    c->SetEvents(row.events);
    s.Cases().push_back(c);
    EXPECT_EQ(SummaryOf(EvaluationText::ToText(s), c->ToText()), row.text);
    EXPECT_EQ(SummaryOf(EvaluationText::ToCSV(s), c->ToCSV()), row.csv);
  }
}

TEST(EvaluationTextTest, ACaseSummaryReadsOnlyItsOwnEvents) {
  Session s = *MakeSession();
  auto first = MakeCase("Appendizitis");
  first->Events() = {Event("Appendizitis", "Spawn", 0, At(14, 0, 0), std::string("Appendizitis"))};
  auto second = MakeCase("Synkope");
  second->Events() = {Event("Synkope", "Spawn", 5, At(14, 0, 5), std::string("Synkope")),
                      Event("Synkope", "AssignToRoom", 20, At(14, 0, 20), std::string("Raum 1,Bett 2")),
                      Event("Synkope", "Transfer", 90, At(14, 1, 30), std::string("Kardiologie"))};
  s.Cases() = {first, second};
  const std::string csv = EvaluationText::ToCSV(s);
  EXPECT_EQ(SummaryOf(csv, first->ToCSV()), "Diagnose;- \nZNA Aufenthalt;-\nWartezeit Aufnahme;-\n\n\n");
  // The second case gives 90 - 20 = 70 and 20 - 5 = 15 game seconds. Were the events of both cases
  // pooled, the first would show a bed and a transfer instead of dashes.
  EXPECT_EQ(SummaryOf(csv, second->ToCSV()),
            "Diagnose;Keine Diagnose.\nZNA Aufenthalt;70;00:01:10\nWartezeit Aufnahme;15;00:00:15\n\n\n");
}

TEST(EvaluationTextTest, TimeLineSortsByGameTimeAndKeepsSessionOrderOnTies) {
  Session s = *MakeSession();
  auto first = MakeCase("Appendizitis");
  first->Events() = {Event("Appendizitis", "Spawn", 0, At(14, 0, 0), std::string("Appendizitis")),
                     Event("Appendizitis", "Anamnesis", 60, At(14, 1, 0), std::nullopt, std::string("Q_Schmerz"))};
  auto second = MakeCase("Synkope");
  second->Events() = {Event("Synkope", "Spawn", 60, At(14, 1, 0), std::string("Synkope")),
                      Event("Synkope", "Dead", 30, At(14, 0, 30))};
  s.Cases() = {first, second};
  const std::string csv = EvaluationText::ToCSV(s);
  // The event at 30 moves ahead of the one at 60 recorded before it in the same case. The two at
  // 60 keep the order of their cases, which needs a stable sort. Including both heads in the
  // expected text proves that no other line stands between them.
  EXPECT_NE(csv.find("\n\nTime line\n"
                     "0;14:00;Appendizitis;Spawn;Appendizitis;\n"
                     "30;14:00;Synkope;Dead;;\n"
                     "60;14:01;Appendizitis;Anamnesis;;\n"
                     "60;14:01;Synkope;Spawn;Synkope;\n"
                     "\nFälle\n"),
            std::string::npos)
      << csv;
  const std::string text = EvaluationText::ToText(s);
  const auto timeLine = text.find("Time line:");
  // Each event's line appears again in its case block further down. Searching from the time line's
  // head finds the earlier copy, so this compares the order within the time line.
  EXPECT_LT(text.find(first->Events()[1]->ToString(), timeLine), text.find(second->Events()[0]->ToString(), timeLine));
}

TEST(EvaluationTextTest, EmptySessionKeepsEveryHead) {
  Session s = *MakeSession();
  s.SetCustomText(std::string("Übungslauf"));
  // This is what a section head writes after its name. The custom text has no line feed of its
  // own, so the three in front of the next head directly follow it.
  const std::string rule = "\n" + std::string(76, '-') + "\n\n";
  EXPECT_EQ(EvaluationText::ToText(s),
            "\n\n\nSzenario:" + rule +
                "Szenario: Frühdienst\nStart: 03/14/2026 13:59:00\nEnde: 03/14/2026 14:20:00\nSpieler: lena\n"
                "Host: station-3\nKOVANT Version: 1.4.0\nFälle: \n\nÜbungslauf"
                "\n\n\nTime line:" + rule + "\n\n\nFälle: " + rule);
  EXPECT_EQ(EvaluationText::ToCSV(s),
            "Szenario\nSzenario;Frühdienst\nStart;03/14/2026 13:59:00\nEnde;03/14/2026 14:20:00\nSpieler;lena\n"
            "Host;station-3\nKOVANT Version;1.4.0\nFälle: \n\nÜbungslauf\n\nTime line\n\nFälle\n");
  // An absent custom text and absent head values write nothing.
  Session bare;
  // A new session starts with the current time in both dates, so they have to be set for the
  // output to be predictable.
  bare.SetStartDate(At(8, 0, 0));
  bare.SetEndDate(At(8, 0, 0));
  EXPECT_EQ(bare.ToCSV(), "Szenario;\nStart;03/14/2026 08:00:00\nEnde;03/14/2026 08:00:00\nSpieler;\nHost;\n"
                          "KOVANT Version;\nFälle: \n\n");
}

TEST(EvaluationTextTest, DurationOfSpans) {
  struct Row {
    platform::DateTime start, end;
    const char* expected;
  };
  // Its local clock reads 15:10:30, but two hours east of universal time that is 13:10:30 there,
  // against 13:00:00 for the start. Subtracting the local values alone would give 01:10:30 instead
  // of 00:10:30.
  auto shifted = At(15, 10, 30);
  shifted.offsetMinutes = 120;  // the same instant as 14:10:30 one hour east
  auto fraction = At(14, 0, 59);
  // Multiplying before dividing keeps the nine tenths in whole ticks. The span of 59.9 seconds has
  // to read 59, as fractions are cut and not rounded.
  fraction.ticks += platform::DateTime::kTicksPerSecond * 9 / 10;
  // The fourth row ends on the next day: 24 hours plus 3 hours and 5 seconds make 27:00:05, with
  // no separate count of days.
  const Row rows[] = {
      {At(14, 0, 0), At(14, 10, 30), "00:10:30"},
      {At(14, 0, 0), At(14, 0, 0), "00:00:00"},
      {At(14, 0, 0), fraction, "00:00:59"},
      {At(14, 0, 0), At(17, 0, 5, 15), "27:00:05"},
      {At(14, 0, 30), At(14, 0, 0), "-00:00:30"},
      {At(14, 0, 0), shifted, "00:10:30"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(EvaluationText::Duration(row.start, row.end), row.expected);
  }
}

// The whole reports of a two-patient shift against their reviewed copies.
TEST(EvaluationTextTest, ReportsMatchTheirGoldenCopies) {
  // The action of the first patient and the arrival of the second both happen at 120, so the
  // stored time lines also fix the order of a tie. The paths are relative, so the tests have to
  // run from the root of the source tree.
  const auto s = ShiftSession();
  EXPECT_EQ(EvaluationText::ToText(*s), ReadSourceFile("game/evaluation/tests/golden/shift.txt"));
  EXPECT_EQ(EvaluationText::ToCSV(*s), ReadSourceFile("game/evaluation/tests/golden/shift.csv"));
}

TEST(SessionXmlTest, TheShiftReadsBackFromItsStoredForm) {
  const std::string stored = ReadSourceFile("game/evaluation/tests/golden/shift.xml");
  // An empty stored text stops the test here, before it is compared and parsed.
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(ShiftSession()->ToXml(), stored);
  const auto back = Evaluation::Session::FromXml(stored);
  ASSERT_TRUE(back);
  // The text report of the session read back has to equal the one built in memory, so the XML has
  // to carry whatever that report uses.
  EXPECT_EQ(EvaluationText::ToText(*back), ReadSourceFile("game/evaluation/tests/golden/shift.txt"));
}

}  // namespace
