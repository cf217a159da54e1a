/*
 * Tests the logger against real files in a test data folder: the HTML log, the evaluation files of
 * a session and the mapping of runtime cases to their evaluation records. The logger and the
 * settings are reached through static calls, so the fixture sets them up before each test and
 * resets the engine afterwards. Most tests drive the logger, then compare the files byte for byte
 * or by content, and capture the engine log to check what was reported there.
 */
#include "game/core/BWKLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "baselib/SaveGameData.h"
#include "baselib/TimeManager.h"
#include "baselib/XmlData.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "content/loader/DataFiles.h"
#include "game/core/tests/GameCoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using platform::engine::Platform;

namespace {

// The data folder is a member, so it exists before SetUp runs and is destroyed only after
// TearDown.
class BWKLoggerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Recording needs both the desktop player and EnableLogFiles, so both are switched on here and
    // single tests take them away again.
    Platform::SetDesktopPlayerOverride(true);
    GameSettings::Current().EnableLogFiles = true;
    // The user and host names become part of the evaluation file names, which is why kBase depends
    // on these two values.
    GameSettings::Current().Username = "jkuehn";
    GameSettings::Current().HostName = "ws01";
  }
  void TearDown() override { Engine::Reset(); }

  std::string LogFile() const { return folder.Read("Logs/" + BWKLogger::FileName()); }

  // An open session that started at 27.12.2026 14:42 with one mapped case.
  std::shared_ptr<::Case> OpenSessionWithCase() {
    // The session must be set before AddCase, which maps nothing without one. Its start date is
    // fixed because it goes into the file names.
    auto session = std::make_shared<Evaluation::Session>();
    session->SetStartDate(*platform::DateTime::FromParts(2026, 12, 27, 14, 42, 0));
    session->SetScenario(std::string("SC_Pneumonie"));
    BWKLogger::SetSession(session);
    // Two different types meet here: the global Case is the running case used as the key, and
    // Evaluation::Case is the record that collects its events.
    auto runtime = std::make_shared<::Case>();
    auto record = std::make_shared<Evaluation::Case>();
    record->SetName(std::string("Pneumonie"));
    BWKLogger::AddCase(runtime, record);
    return runtime;
  }

  // User, host and the session's start, day first, without an extension; the tests append .xml,
  // .txt or .csv.
  static constexpr const char* kBase = "Evaluation/_jkuehn_ws01_27_12_2026_14_42_00";

  int WrittenEvents() const {
    const std::string xml = folder.Read(std::string(kBase) + ".xml");
    int count = 0;
    // Counts opening tags only, as a closing tag has a slash before the name. Continuing at one
    // past the last match keeps the search from finding the same tag again.
    for (std::size_t at = xml.find("<CaseEvent>"); at != std::string::npos; at = xml.find("<CaseEvent>", at + 1))
      ++count;
    return count;
  }

  gametest::DataFolder folder;
};

TEST_F(BWKLoggerTest, AnEntryIsWrittenByteForByteWithItsTextEscaped) {
  // The message holds a less-than sign, an ampersand and quotes, and the stack holds angle
  // brackets, so escaping is checked in both places.
  BWKLogger::AppendText("Budget<=0 & \"Notfall\"", ELogType::Patient, "at Skript <Zeile 3>");
  BWKLogger::Log("Schicht beginnt", ELogType::GSM);
  // Day and month may have one digit, while the time parts have two.
  EXPECT_TRUE(std::regex_match(BWKLogger::FileName(), std::regex(R"(Log_\d{1,2}_\d{1,2}_\d{4}_\d{2}_\d{2}_\d{2}\.html)")))
      << BWKLogger::FileName();
  // No game clock is placed, so the time span stays empty. The trace number rises with each entry
  // and links the STACK anchor to its own block, which also gives the counter of 2 below.
  EXPECT_EQ(LogFile(),
            "<p class=\"Patient\"><span class=\"time\"></span> <a onclick=\"hide('trace1')\">STACK</a> "
            "Budget&lt;=0 &amp; &quot;Notfall&quot;</p>\n"
            "<pre id=\"trace1\">at Skript &lt;Zeile 3&gt;</pre>\n\n"
            "<p class=\"GSM\"><span class=\"time\"></span> <a onclick=\"hide('trace2')\">STACK</a> "
            "Schicht beginnt</p>\n"
            "<pre id=\"trace2\"></pre>\n\n");
  EXPECT_EQ(BWKLogger::StackCounter(), 2);
}

TEST_F(BWKLoggerTest, EntriesCarryTheGameSecondAndEngineLogsAreRoutedByKind) {
  gametest::PlaceGameClockAt(42);
  // Errors and exceptions share the class "Error" and keep their stack, warnings and plain logs
  // are written with an empty stack block, and an assert writes no entry.
  const struct {
    EngineLogType type;
    const char* expected;  // the entry's start, or null for none
  } rows[] = {
      {EngineLogType::Error, "<p class=\"Error\"><span class=\"time\">42</span> <a onclick=\"hide('trace1')\">STACK</a> "
                             "Fehler</p>\n<pre id=\"trace1\">Stapel</pre>\n\n"},
      {EngineLogType::Exception, "<p class=\"Error\"><span class=\"time\">42</span> <a onclick=\"hide('trace2')\">STACK</a> "
                                 "Fehler</p>\n<pre id=\"trace2\">Stapel</pre>\n\n"},
      {EngineLogType::Warning, "<p class=\"Warning\"><span class=\"time\">42</span> <a onclick=\"hide('trace3')\">STACK</a> "
                               "Fehler</p>\n<pre id=\"trace3\"></pre>\n\n"},
      {EngineLogType::Log, "<p class=\"Log\"><span class=\"time\">42</span> <a onclick=\"hide('trace4')\">STACK</a> "
                           "Fehler</p>\n<pre id=\"trace4\"></pre>\n\n"},
      {EngineLogType::Assert, nullptr},
  };
  // The expected text grows row by row, so each comparison also proves that earlier entries are
  // unchanged and, for the assert, that nothing was added.
  std::string expected;
  for (const auto& row : rows) {
    BWKLogger::HandleTessalLog("Fehler", "Stapel", row.type);
    if (row.expected != nullptr) expected += row.expected;
    EXPECT_EQ(LogFile(), expected);
  }
}

TEST_F(BWKLoggerTest, TheCaseLineShowsTheRuntimeSinceTheCaseWasMade) {
  // The runtime is the clock minus the time of creation: 160 - 100 = 60.
  gametest::PlaceGameClockAt(160);
  CaseData data;
  data.SetName(std::string("Appendizitis"));
  data.Patient()->SetFirstName(std::string("Anna"));
  data.Patient()->SetLastName(std::string("Berger"));
  data.SetTimeOfCreation(100);
  LogCapture log;
  BWKLogger::LogCase(&data, "Schmerzen im rechten Unterbauch", ELogType::Patient);
  // The engine log names the channel as a prefix, "Patient: "; in the HTML entry the text starts
  // with the case name.
  EXPECT_EQ(log.Texts(LogLevel::Information),
            std::vector<std::string>{"Patient: Appendizitis (Patient: Anna Berger)  {Runtime: 60} "
                                     "Schmerzen im rechten Unterbauch"});
  EXPECT_NE(LogFile().find("STACK</a> Appendizitis (Patient: Anna Berger)  {Runtime: 60} Schmerzen im rechten "
                           "Unterbauch</p>"),
            std::string::npos);
}

TEST_F(BWKLoggerTest, WithoutTheDesktopPlayerOrLogFilesNothingIsRecordedButCaseLinesStillReachTheEngineLog) {
  const struct {
    bool desktop;
    bool enabled;
  } rows[] = {{false, true}, {true, false}, {false, false}};
  // The rows cover the three combinations in which at least one of the two conditions is missing.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.desktop) + "/" + std::to_string(row.enabled));
    // The rows share one static logger, so it is reset before each of them opens its own session.
    BWKLogger::ResetStatics();
    Platform::SetDesktopPlayerOverride(row.desktop);
    GameSettings::Current().EnableLogFiles = row.enabled;
    EXPECT_FALSE(BWKLogger::LoggingAllowed());
    const std::shared_ptr<::Case> runtime = OpenSessionWithCase();
    LogCapture log;
    // Five events are enough to cause a write when logging is allowed, so the missing folder below
    // is not just a matter of too few events.
    for (int i = 0; i < 5; ++i) BWKLogger::Evaluate(runtime, std::string("Spawn"), std::nullopt, std::string("x"));
    BWKLogger::WriteEvaluation();
    BWKLogger::LogCase(runtime->CaseData().get(), "aufgenommen");
    // The case is still mapped while logging is off, so GetCase gives a record; only its events
    // stay empty.
    EXPECT_TRUE(BWKLogger::GetCase(runtime)->Events().empty());
    EXPECT_EQ(BWKLogger::EventCounter(), 0);
    // The call without a channel logs as "Case: ". A case without a name appears as "NoName", and
    // without a game clock the runtime is 0.
    EXPECT_EQ(log.Texts(LogLevel::Information),
              std::vector<std::string>{"Case: NoName (Patient:  )  {Runtime: 0} aufgenommen"});
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Logs")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Evaluation")));
  }
}

TEST_F(BWKLoggerTest, EveryFifthEventRewritesTheThreeFiles) {
  gametest::PlaceGameClockAt(300);
  const std::shared_ptr<::Case> runtime = OpenSessionWithCase();
  LogCapture log;
  for (int event = 1; event <= 15; ++event) {
    SCOPED_TRACE(event);
    BWKLogger::Evaluate(runtime, std::string("PerformAction"), std::string("Exa_" + std::to_string(event)),
                        std::string("Auskultation"));
    // Before the fifth event none of the three files exists; from then on they stay, and events in
    // between do not change them.
    const bool written = event >= 5;
    for (const char* extension : {".xml", ".txt", ".csv"})
      EXPECT_EQ(std::filesystem::exists(folder.Path(std::string(kBase) + extension)), written) << extension;
    if (written) {
      // The integer division rounds down to the last multiple of five: after event 7 the file
      // holds 7 / 5 * 5 = 5 events, after event 10 it holds 10.
      EXPECT_EQ(WrittenEvents(), event / 5 * 5);
    }
  }
  // Fifteen events make three writes, after the 5th, 10th and 15th.
  EXPECT_EQ(log.Texts(LogLevel::Information),
            (std::vector<std::string>{"Writing evaluation", "Writing evaluation", "Writing evaluation"}));
  const auto& recorded = BWKLogger::GetCase(runtime)->Events();
  // The size is asserted because the next checks index into the list.
  ASSERT_EQ(recorded.size(), 15u);
  EXPECT_EQ(recorded[0]->CaseName(), std::string("Pneumonie"));
  EXPECT_EQ(recorded[0]->TS(), 300);
  EXPECT_EQ(recorded[0]->DataID(), std::string("Exa_1"));
  EXPECT_NE(folder.Read(std::string(kBase) + ".txt").find("Auskultation"), std::string::npos);
  EXPECT_NE(folder.Read(std::string(kBase) + ".csv").find("PerformAction"), std::string::npos);
  EXPECT_GE(BWKLogger::Session()->EndDate().ticks, BWKLogger::Session()->StartDate().ticks);
}

TEST_F(BWKLoggerTest, AFailedWriteKeepsThePreviousFilesAndTheSessionGoesOn) {
  // The evaluation folder lies below folders the test has not made, so the first write also has to
  // create them. kBase already begins with "Evaluation/", so only the parent folders are put in
  // front of it.
  GameSettings::Current().Path_Evaluation = folder.Path("Auswertung/Schicht/Evaluation");
  const std::string base = "Auswertung/Schicht/" + std::string(kBase);
  const std::shared_ptr<::Case> runtime = OpenSessionWithCase();
  for (int event = 1; event <= 5; ++event) BWKLogger::Evaluate(runtime, std::string("Anamnesis"), std::nullopt, {});
  // The contents after the first successful write are the reference for the failed one.
  const std::string xml = folder.Read(base + ".xml");
  const std::string txt = folder.Read(base + ".txt");
  ASSERT_FALSE(xml.empty());

  // The CSV's temporary file cannot be made: nothing of the three is replaced.
  std::filesystem::create_directories(folder.Path(base + ".csv.tmp"));
  LogCapture log;
  // Events 6 to 10 reach the next write once, at the tenth, so exactly one error is expected.
  for (int event = 6; event <= 10; ++event) BWKLogger::Evaluate(runtime, std::string("Anamnesis"), std::nullopt, {});
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Error writing evaluation: ")) << errors[0];
  EXPECT_EQ(folder.Read(base + ".xml"), xml);
  EXPECT_EQ(folder.Read(base + ".txt"), txt);
  // The temporary files of the other two formats must not be left behind by the failed write.
  EXPECT_FALSE(std::filesystem::exists(folder.Path(base + ".xml.tmp")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path(base + ".txt.tmp")));

  // With the obstacle gone, an explicit write succeeds. The XML differs from the reference because
  // events 6 to 10 were kept in memory during the failure.
  std::filesystem::remove(folder.Path(base + ".csv.tmp"));
  BWKLogger::WriteEvaluation();
  EXPECT_NE(folder.Read(base + ".xml"), xml);
  EXPECT_EQ(BWKLogger::GetCase(runtime)->Events().size(), 10u);
}

TEST_F(BWKLoggerTest, CasesAreMappedBySharedReference) {
  auto runtime = std::make_shared<::Case>();
  auto first = std::make_shared<Evaluation::Case>();
  auto second = std::make_shared<Evaluation::Case>();
  BWKLogger::AddCase(runtime, first);  // no session: not mapped
  EXPECT_EQ(BWKLogger::GetCase(runtime), nullptr);

  BWKLogger::SetSession(std::make_shared<Evaluation::Session>());
  LogCapture log;
  BWKLogger::AddCase(runtime, first);
  // The second record for the same runtime case is refused with an error, and neither the mapping
  // nor the session's case list changes.
  BWKLogger::AddCase(runtime, second);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Case already exists"});
  EXPECT_EQ(BWKLogger::GetCase(runtime), first);
  EXPECT_EQ(BWKLogger::Session()->Cases(), std::vector<Ptr<Evaluation::Case>>{first});

  // An equal copy is another case; the mapped case stays alive while mapped,
  // so no later case can take its address.
  auto copy = std::make_shared<::Case>(*runtime);
  EXPECT_EQ(BWKLogger::GetCase(copy), nullptr);
  // The weak pointer does not keep the case alive, so once the test's own reference is gone, its
  // survival proves that the logger holds a shared one.
  std::weak_ptr<::Case> watched = runtime;
  runtime.reset();
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(BWKLogger::GetCase(watched.lock()), first);

  log.Clear();
  // The unmapped copy is passed over without an error, the null case is reported, and neither of
  // them counts as an event.
  BWKLogger::Evaluate(copy, std::string("Spawn"), std::nullopt, std::nullopt);
  BWKLogger::Evaluate(nullptr, std::string("Spawn"), std::nullopt, std::nullopt);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Case is not allowed to be null!"});
  EXPECT_EQ(BWKLogger::EventCounter(), 0);
}

TEST_F(BWKLoggerTest, AFailedAppendIsReportedOnceAndNeverEscapes) {
  // A plain file stands where the log folder is expected, so the log cannot be created below it.
  folder.Write("kein Ordner", "blocked");
  GameSettings::Current().Path_LogFiles = folder.Path("blocked");
  LogCapture log;
  EXPECT_NO_THROW(BWKLogger::Log("erste Zeile"));
  EXPECT_NO_THROW(BWKLogger::Error("zweite Zeile", "Stapel"));
  const std::vector<std::string> errors = log.Texts(LogLevel::Error);
  // Both appends fail, but only the first failure is reported, and neither call throws.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Could not write the log file ")) << errors[0];
}

TEST_F(BWKLoggerTest, ChannelNamesAndFolders) {
  EXPECT_EQ(LogTypeName(ELogType::DevChannelA), "DevChannelA");
  EXPECT_EQ(LogTypeName(ELogType::KnownWarnings), "KnownWarnings");
  EXPECT_EQ(LogTypeName(ELogType::FirstPersonController), "FirstPersonController");
  EXPECT_EQ(LogTypeName(ELogType::FPS), "FPS");
  // A value without a name falls back to its number as text.
  EXPECT_EQ(LogTypeName(static_cast<ELogType>(20)), "20");
  // Resetting the settings brings back the default paths, which lie inside the test's data folder.
  GameSettings::Reset();
  EXPECT_EQ(BWKLogger::path(), folder.Path("Logs") + "/");
  EXPECT_EQ(GameSettings::Current().Path_Evaluation, folder.Path("Evaluation"));
}

TEST_F(BWKLoggerTest, OnceTheContentLoaderExistsItsConfigurationDecides) {
  // Asking for the instance makes the loader exist, and from then on its configuration replaces
  // the settings made in SetUp. Logging is therefore off although EnableLogFiles was set there.
  DataFiles& loader = DataFiles::Instance();
  EXPECT_FALSE(BWKLogger::LoggingAllowed());  // the loader's switch is off by default
  EXPECT_EQ(BWKLogger::path(), folder.Path("Logs") + "/");
  loader.Config.EnableLogFiles = true;
  loader.Config.Path_Evaluation = folder.Path("Auswertung");
  loader.Username = "pflege.team";
  loader.HostName = "station-2";
  // The loader's values are read when they are asked for, so changing its configuration takes
  // effect without a restart of the logger.
  EXPECT_TRUE(BWKLogger::LoggingAllowed());
  EXPECT_EQ(GameSettings::Current().Path_Evaluation, folder.Path("Auswertung"));
  EXPECT_EQ(GlobalVariables::UserDataPath(), loader.UserDataPath());
  // In the file name the dot in the user name becomes an underscore, while the hyphen in the host
  // name stays.
  EXPECT_EQ(GlobalVariables::Instance()->UniqueFileName(std::string("1_1_2027_00_00_00")),
            "_pflege_team_station-2_1_1_2027_00_00_00");
}

}  // namespace
