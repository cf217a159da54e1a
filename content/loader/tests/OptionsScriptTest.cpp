// The options script: each of its host functions, one row per function.
#include <gtest/gtest.h>

#include <functional>

#include "content/loader/DataFiles.h"
#include "content/loader/tests/LoaderTestSupport.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Screen.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using OptionsScriptTest = loadertest::LoaderTest;

// Runs the start-up load with one small options script after another and checks what each leaves
// behind: a log line, a configuration field or an engine setting. The script is read during the
// load, so a row writes Options.qsl before it boots the loader, and the loader is dropped again
// before the next row. The second test follows the log to show that a case named by the script is
// loaded only after the load has finished.
TEST_F(OptionsScriptTest, EveryHostFunctionDoesWhatItSays) {
  const std::string root = folder.Path();
  // Given with backslashes; the row that prints AppDataFolder() expects the same path with forward
  // slashes.
  platform::Paths::SetApplicationDataFolder(std::string("C:\\Users\\Arzt"));
  struct Row {
    std::string script;
    std::string log;  // "" none; "I:", "W:", "E:" then the line
    std::function<void(const DataFiles&)> check;
  };
  // For rows whose whole effect is the log line or the absence of errors.
  const auto none = [](const DataFiles&) {};
  // A row with a log text only needs that line to appear, so other messages may stand beside it. A
  // row with an empty text is stricter: it allows neither errors nor warnings. Where a call is
  // refused, the check shows that the old value stays, as with Music(1), which leaves
  // BackgroundMusic false because a number is not taken as a boolean. PreloadCase keeps
  // duplicates: naming A twice lists it twice.
  const Row rows[] = {
      {"Console('Hallo ' + 'Welt')", "I:Hallo Welt", none},
      {"Console(AppDataFolder())", "I:C:/Users/Arzt", none},
      {"Resolution(1280, 720)", "",
       [](const DataFiles&) {
         EXPECT_EQ(platform::engine::Screen::Width(), 1280);
         EXPECT_TRUE(platform::engine::Screen::FullScreen());
       }},
      {"GraphicQuality(1)", "", [](const DataFiles&) { EXPECT_EQ(platform::engine::QualitySettings::GetQualityLevel(), 1); }},
      {"ScenarioPath('" + root + "/Substates')", "I:Set scenario path to: " + root + "/Substates",
       [&](const DataFiles& d) { EXPECT_EQ(d.scenario_path, root + "/Substates"); }},
      {"ScenarioPath('/nirgends')", "E:Scenario Path does not exist: /nirgends", none},
      {"AllowFirstPersonView(true)", "", [](const DataFiles& d) { EXPECT_TRUE(d.Config.AllowFirstPersonView); }},
      {"UserDataPath('/nirgends')", "E:User Data Path does not exist: /nirgends",
       [](const DataFiles& d) { EXPECT_EQ(d.userDataPath, DataFiles::Sollerby()); }},
      {"CreateDirectory('x')",
       "W:Creating directories is not supported on Plafrom: " + platform::engine::Platform::PlatformName(), none},
      {"Console(If(DirectoryExists('" + root + "/GameData'), {'da'}, {'fehlt'}))", "I:da", none},
      {"Console(If(DirectoryExists('" + root + "/Options.qsl'), {'da'}, {'fehlt'}))", "I:fehlt", none},
      {"Console(If(FileExists('" + root + "/Options.qsl'), {'da'}, {'fehlt'}))", "I:da", none},
      {"PreloadCase('A'); PreloadCase('A')", "I:Preload case: A",
       [](const DataFiles& d) { EXPECT_EQ(d.preloadCaseList, (std::vector<std::string>{"A", "A"})); }},
      {"SetTimeModifier(4)", "E:Manager.GetManager<TimeManager>().TIMEMODIFIER can not be modified anymore", none},
      {"FPS(30)", "", none},
      {"Music(true)", "", [](const DataFiles& d) { EXPECT_TRUE(d.Config.BackgroundMusic); }},
      {"EnableLogs(true)", "", [](const DataFiles& d) { EXPECT_TRUE(d.Config.EnableLogFiles); }},
      {"EnableEvaluation(true)", "", [](const DataFiles& d) { EXPECT_TRUE(d.Config.EnableEvaluationFiles); }},
      {"GameData('release')", "E:GameData/release/MedicalData_0.2.3.kmd: File not found",
       [](const DataFiles& d) { EXPECT_EQ(d.GameDataPath(), DataFiles::Sollerby() + "GameData/release/"); }},
      {"Localization('en_us')", "", [](const DataFiles& d) { EXPECT_EQ(d.Config.Localization, "en_us"); }},
      {"EnvironmentDetail('Normal'); EnvironmentDetail('Ultra')", "E:Options.qsl: Unknown detail level: Ultra", none},
      {"SetPath('a', 'b')", "W:SetPath is not supported on non Standalone platforms", none},
      {"Music(1)", "E:Could not run Options.qsl:1: Music: the argument must be a boolean, not int",
       [](const DataFiles& d) { EXPECT_FALSE(d.Config.BackgroundMusic); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    // The closing semicolon is added here, so the scripts in the table leave it out.
    Write("Options.qsl", row.script + ";");
    {
      // The capture must exist before the boot, because the script logs while the load runs. The
      // inner block ends it before Restart, so nothing logged while tearing down counts for the
      // row.
      LogCapture log;
      DataFiles& loader = Boot();
      row.check(loader);
      const std::vector<std::string> errors = log.Texts(LogLevel::Error);
      if (row.log.empty()) {
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
      } else {
        const LogLevel level = row.log[0] == 'I' ? LogLevel::Information
                               : row.log[0] == 'W' ? LogLevel::Warning
                                                   : LogLevel::Error;
        // Two characters are cut off: "W:SetPath is" is looked up as "SetPath is" among the
        // warnings.
        EXPECT_TRUE(log.ContainsPart(level, row.log.substr(2))) << row.log;
      }
    }
    Restart();
    // Restart itself sets only the content folder again, so the application data folder is set
    // anew for the next row.
    platform::Paths::SetApplicationDataFolder(std::string("C:\\Users\\Arzt"));
  }
}

TEST_F(OptionsScriptTest, PreloadedCasesStartOnlyAfterTheLoadHasCompleted) {
  // The archive is the shipped case under another file name, so the loader must go by the name A
  // given in the script.
  ShipCase("A");
  Write("Options.qsl", "PreloadCase('A');");
  LogCapture log;
  DataFiles& loader = Boot();
  // Boot returns as soon as the loader is initialized; the preloaded case may need further frames.
  ASSERT_TRUE(StepUntil([&] { return loader.ActiveCases().size() == 1; }));
  std::vector<std::string> order;
  // Only three texts are kept, because other steps log between them. Comparing the whole list also
  // shows that each of them was logged exactly once.
  for (const auto& e : log.Entries())
    if (e.text == "LoadingFinished = true" || e.text == "Loaded CaseData with ID: A from Sollerby" ||
        e.text == "Preload case: A")
      order.push_back(e.text);
  EXPECT_EQ(order, (std::vector<std::string>{"Preload case: A", "LoadingFinished = true",
                                             "Loaded CaseData with ID: A from Sollerby"}));
}

}  // namespace
