// The program's command line, driven in-process: a wrong argument is named,
// and boot and play on a broken copy of the shipped content play on, name
// the file that failed in the authors' form and end with status 1.
#include "app/cli/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/core/Paths.h"
#include "platform/core/ZipArchive.h"
#include "platform/testing/TempFolder.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

struct Result {
  int status = 0;
  std::string out, err;
};

class CommandLineTest : public ::testing::Test {
protected:
  ~CommandLineTest() override { platform::Paths::SetContentFolder(std::nullopt); }

  Result Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, [this] {
      walked = platform::Paths::ContentFolder();
      return 0;
    });
    return {status, out.str(), err.str()};
  }

  // The content folder the walking course was run with; empty when it was
  // not run.
  std::string walked;
};

TEST_F(CommandLineTest, AWrongArgumentIsNamedBeforeTheUsage) {
  struct Row {
    std::vector<std::string> args;
    std::string error;
  };
  const Row rows[] = {
      {{"play", "--seconds", "abc"}, "--seconds: not a number: abc"},
      {{"play", "--seconds", "-5"}, "--seconds: must not be negative: -5"},
      {{"boot", "--seed", "abc"}, "--seed: not a number: abc"},
      {{"boot", "--seed", "-1"}, "--seed: not a number: -1"},
      {{"play", "--bogus"}, "--bogus: unknown option"},
      {{"boot", "-x"}, "-x: unknown option"},
      {{"play", "--order", "200:fly:X"}, "--order: not an order: 200:fly:X"},
      {{"play", "--seconds"}, "--seconds: the value is missing"},
      {{"play", "--budget", "viel"}, "--budget: not a number: viel"},
      {{"boot", "--budget", "-5"}, "--budget: must not be negative: -5"},
      {{"play", "--budget"}, "--budget: the value is missing"},
      {{"info", "--budget", "5"}, "--budget: not an option of info"},
      {{"boot", "--content"}, "--content: the value is missing"},
      {{"play", "Pneumonie", "Zweiter"}, "Zweiter: unexpected argument"},
      {{"--bogus"}, "--bogus: unknown option"},
      {{"info", "--seconds", "5"}, "--seconds: not an option of info"},
      {{"--verbose", "info"}, "--verbose: not an option of info"},
      {{"info", "Pneumonie"}, "Pneumonie: unexpected argument"},
      {{"walk", "--bogus"}, "--bogus: unknown option"},
      {{"walk", "weit"}, "weit: unexpected argument"},
      {{"walk", "--content"}, "--content: the value is missing"},
      {{"report", "--bogus"}, "--bogus: unknown option"},
      {{"report"}, "the session file is missing"},
      {{"ward", "--seconds", "abc"}, "--seconds: not a number: abc"},
      {{"ward", "--save-at", "5"}, "--save-at: the value is missing"},
      {{"ward", "--save-at", "x", "eins"}, "--save-at: not a number: x"},
      {{"ward", "--save-at", "5", "a_b"}, "--save-at: not a save name (a plain file name without \"_\"): a_b"},
      {{"ward", "--save-at", "5", "../x"}, "--save-at: not a save name (a plain file name without \"_\"): ../x"},
      {{"ward", "--seconds", "30", "--save-at", "60", "w"}, "--save-at: 60 lies beyond the run (--seconds 30)"},
      {{"ward", "--load"}, "--load: the value is missing"},
      {{"ward", "--bogus"}, "--bogus: unknown option"},
      {{"ward", "Pneumonie", "Zweiter"}, "Zweiter: unexpected argument"},
      {{"ward", "--spawn", "Pneumonie"}, "Pneumonie: --spawn spawns the case list's cases"},
      {{"ward", "--spawn", "--save-at", "5", "w"}, "--save-at: not with --spawn"},
      {{"ward", "--load", "x.ksg", "--spawn"}, "--load: not with --spawn"},
      {{"scenario", "--seconds", "abc"}, "--seconds: not a number: abc"},
      {{"scenario", "--seconds", "-1"}, "--seconds: must not be negative: -1"},
      {{"scenario", "--seed", "x"}, "--seed: not a number: x"},
      {{"scenario", "--out"}, "--out: the value is missing"},
      {{"scenario", "--out", ""}, "--out: the folder name is empty"},
      {{"scenario", "--content"}, "--content: the value is missing"},
      {{"scenario", "--bogus"}, "--bogus: unknown option"},
      {{"scenario", "SC_A", "SC_B"}, "SC_B: unexpected argument"},
      {{"scenario", ""}, "\"\": not a scenario ID"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    const Result r = Run(row.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "notaufnahme: " + row.error + "\n");
    EXPECT_THAT(r.err, HasSubstr("\nusage: notaufnahme "));
  }
  EXPECT_EQ(walked, "") << "a wrong call runs nothing";
}

TEST_F(CommandLineTest, WalkRunsTheCourseOnTheContentFolderGiven) {
  const Result r = Run({"walk", "--content", "/inhalt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(walked, "/inhalt");
}

// A copy of the shipped content for each run, broken as a row says.
class BrokenContentTest : public CommandLineTest {
protected:
  BrokenContentTest() : copy("cli_content") {
    std::filesystem::copy(NA_SOURCE_ASSETS, copy.Path(), std::filesystem::copy_options::recursive);
  }

  // The first `bytes` bytes of a file of the copy.
  void Truncate(const std::string& file, std::size_t bytes) const {
    copy.Write(file, copy.Read(file).substr(0, bytes));
  }
  void Remove(const std::string& file) const { std::filesystem::remove(copy.Path(file)); }

  platform::testing::TempFolder copy;
};

TEST_F(BrokenContentTest, BootPlaysOnAfterAContentErrorAndCountsIt) {
  struct Row {
    const char* what;
    std::function<void()> breakIt;
    std::vector<std::string> errors;  // regular expressions the error stream holds
    // Content errors counted. A catalogue that does not read counts five
    // times: at the start-up load and again when the loader reads the
    // versions its loaded cases need (the play scene runs its frames),
    // once from the specialist manager, which makes no specialist pool
    // without it, and twice more from the patient, whose case binding and
    // interpreter look for the case's catalogue.
    int count;
    bool plays;                       // the case is played
  };
  const Row rows[] = {
      {"a failing options script",
       [this] { copy.Write("Options.qsl", "GameData('develop');\nMusic(1);\n"); },
       {"\\[Error\\] Could not run Options\\.qsl:2: Music: the argument must be a boolean, not int\n"}, 1, true},
      {"a truncated catalogue",
       [this] { Truncate("GameData/develop/MedicalData_0.2.3.kmd", 2000); },
       {"\\[Error\\] Could not read GameData/develop/MedicalData_0\\.2\\.3\\.kmd:[0-9]+:[0-9]+: [^\n]+\n",
        "\\[Error\\] The patient [^ ]+ has no medical catalogue: The MedData version 0\\.2\\.3 does not exist\n",
        "\\[Error\\] SpecialistManager: no medical catalogue, no specialist pool is made: The MedData version 0\\.2\\.3 "
        "does not exist\n"},
       5, true},
      {"a missing catalogue", [this] { Remove("GameData/develop/MedicalData_0.2.3.kmd"); },
       {"\\[Error\\] ERROR while downloading \\[GameData/develop/MedicalData_0\\.2\\.3\\.kmd\\]:!"
        "GameData/develop/MedicalData_0\\.2\\.3\\.kmd: File not found\n"},
       5, true},
      {"a truncated case list", [this] { Truncate("CaseList.xml", 300); },
       {"\\[Error\\] Could not read CaseList\\.xml:[0-9]+:[0-9]+: [^\n]+\n",
        "notaufnahme: CaseList\\.xml: the case list names no case\n"},
       1, false},
      {"a case list without a case",
       [this] { copy.Write("CaseList.xml", "<ArrayOfCaseInfo></ArrayOfCaseInfo>"); },
       {"^notaufnahme: CaseList\\.xml: the case list names no case\n$"}, 0, false},
      {"a truncated case archive", [this] { Truncate("CaseFiles/Pneumonie.kxc", 4000); },
       {"\\[Error\\] Error Loading data for Case Pneumonie Exception: CaseFiles/Pneumonie\\.kxc: Not a zip archive\n",
        "notaufnahme: cannot load the case \"Pneumonie\""},
       3, false},
      {"a case archive with a broken entry",
       [this] {
         platform::ZipWriter zip;
         const std::string broken = "<CaseData>\n  <Name>Pneumonie</Nam>\n</CaseData>";
         zip.Add("case.dat", platform::ByteArray(broken.begin(), broken.end()));
         const platform::ByteArray bytes = zip.Finish();
         copy.Write("CaseFiles/Pneumonie.kxc", std::string(bytes.begin(), bytes.end()));
       },
       {"\\[Error\\] Error Loading data for Case Pneumonie Exception: CaseFiles/Pneumonie\\.kxc!case\\.dat:2:[0-9]+: "
        "The end tag </Nam> does not match the start tag <Name>\\.\n"},
       3, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.breakIt();
    const Result r = Run({"boot", "--content", copy.Path(), "--seconds", "5"});
    EXPECT_EQ(r.status, 1);
    for (const std::string& error : row.errors) EXPECT_THAT(r.err, ContainsRegex(error));
    if (row.count > 0)
      EXPECT_THAT(r.err, HasSubstr("content errors: " + std::to_string(row.count) + " (see above)\n"));
    else
      EXPECT_THAT(r.err, Not(HasSubstr("content errors")));
    EXPECT_EQ(r.out.find("score entries") != std::string::npos, row.plays) << r.out << r.err;
    // Files are named from the content folder, never by the machine's path.
    EXPECT_THAT(r.err, Not(HasSubstr(copy.Path()))) << r.err;
    // The next row breaks a fresh copy.
    std::filesystem::remove_all(copy.Path());
    std::filesystem::copy(NA_SOURCE_ASSETS, copy.Path(), std::filesystem::copy_options::recursive);
  }
}

TEST_F(BrokenContentTest, AMissingContentFolderSaysTheCaseListNamesNoCase) {
  const Result r = Run({"boot", "--content", copy.Path("fehlt"), "--seconds", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("[Error] Error loading CaseList.xml from: CaseList.xml; Error: CaseList.xml: File not found\n"));
  EXPECT_THAT(r.err, HasSubstr("notaufnahme: CaseList.xml: the case list names no case\n"));
  EXPECT_THAT(r.err, Not(HasSubstr(".kxc")));
  EXPECT_THAT(r.err, Not(HasSubstr(copy.Path())));
  EXPECT_EQ(r.out, "");
}

TEST_F(BrokenContentTest, PlayPlaysOnAfterAContentErrorAndCountsIt) {
  // The case names a default sub machine that is not there: the case plays
  // without it.
  const std::string source = "cases/Pneumonie/case.dat";
  std::string text = copy.Read(source);
  const std::string none = "<DefaultSubStateMachines />";
  ASSERT_NE(text.find(none), std::string::npos);
  text.replace(text.find(none), none.size(), "<DefaultSubStateMachines><string>Fehlt</string></DefaultSubStateMachines>");
  copy.Write(source, text);
  const Result r = Run({"play", "--content", copy.Path(), "--seconds", "5"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("[Error] Cannot find DefaultSubStateMachine Fehlt\n"));
  EXPECT_THAT(r.err, HasSubstr("content errors: 1 (see above)\n"));
  EXPECT_THAT(r.out, HasSubstr("score entries"));
}

TEST_F(BrokenContentTest, ACaseWithoutSourcesIsNamedByItsFile) {
  const Result r = Run({"play", "Unbekannt", "--content", copy.Path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "notaufnahme: cannot load the case \"Unbekannt\": cases/Unbekannt/case.dat: there is no case source\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(BrokenContentTest, ABrokenCourseFileIsOneErrorNamingFileAndLine) {
  copy.Write("courses/Pneumonie.txt", "# the course\n15:ask:Q_BESCHWERDEN\n80 exam EX_KOERPER\n");
  for (const char* command : {"boot", "play"}) {
    SCOPED_TRACE(command);
    const Result r = Run({command, "--content", copy.Path(), "--seconds", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("notaufnahme: courses/Pneumonie.txt:3: not an order: 80 exam EX_KOERPER\n"));
    EXPECT_THAT(r.err, Not(HasSubstr(copy.Path())));
    // Orders of the caller's own replace the course: it is not read.
    const Result own = Run({command, "--content", copy.Path(), "--seconds", "5", "--order", "1:exam:EX_AUSK"});
    EXPECT_EQ(own.status, 0) << own.err;
  }
}

// The budget is set before the first order: a credit to the scene's 0,
// then each purchase the budget covers; one it does not cover is refused
// and the action goes ahead unpaid. Without --budget it is 1000.
TEST_F(CommandLineTest, PlaySetsTheBudgetBeforeTheFirstOrder) {
  const struct {
    std::vector<std::string> budget;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  } rows[] = {
      {{}, {"[   0] budget   +1000  IncreaseBudget, budget 1000\n", "budget   -10  Sauerstoffgabe, budget 990\n"}, {}},
      {{"--budget", "15"},
       {"[   0] budget   +15  IncreaseBudget, budget 15\n", "budget   -10  Sauerstoffgabe, budget 5\n"},
       // 12 is more than the 5 left: refused, no line, the drug is given.
       {"Ceftriaxon 2 g i.v., budget"}},
      {{"--budget", "0"}, {}, {"IncreaseBudget", "Sauerstoffgabe, budget"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.budget.empty() ? std::string("default") : row.budget[1]);
    std::vector<std::string> args = {"play", "--seconds", "90", "--order", "5:treat:TR_O2", "--order",
                                     "6:drug:MT_CEFTRIAXON"};
    args.insert(args.end(), row.budget.begin(), row.budget.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : row.lines) EXPECT_THAT(r.out, HasSubstr(line));
    for (const std::string& text : row.absent) EXPECT_THAT(r.out, Not(HasSubstr(text)));
    EXPECT_THAT(r.out, ContainsRegex("action   Patient_1 finished D_CEFTRIAXON "));
  }
}

TEST_F(BrokenContentTest, TheShippedContentBootsAndPlaysWithoutAnError) {
  for (const char* command : {"boot", "play"}) {
    SCOPED_TRACE(command);
    const Result r = Run({command, "--content", copy.Path(), "--seconds", "5"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.out, HasSubstr("score entries"));
  }
  // With every log line shown, still no path of the machine.
  const Result verbose = Run({"boot", "--content", copy.Path(), "--seconds", "5", "--verbose"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_THAT(verbose.err, HasSubstr("[Information] Loading CaseList.xml from CaseList.xml\n"));
  EXPECT_THAT(verbose.err, Not(HasSubstr(copy.Path())));
}

}  // namespace
