// The start-up load over a content folder of the test's own: the order of
// its steps, both flags, and what each step makes of a missing or broken file.
#include <gtest/gtest.h>

#include "casedata/records/CaseInfo.h"
#include "casedata/records/GameDataEntries.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/ScenarioPack.h"
#include "casedata/records/StateMachineData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataFilesIntializer.h"
#include "content/loader/DataLoader.h"
#include "content/loader/tests/LoaderTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/engine/RealClock.h"
#include "platform/engine/SceneManager.h"

using platform::LogCapture;
using platform::LogLevel;

namespace {

using StartupLoadTest = loadertest::LoaderTest;

// The lines of a capture that start with one of the step texts.
std::vector<std::string> StepLines(const LogCapture& log) {
  // Runs the start-up load over a temporary content folder and checks the order of its steps, what
  // each step stores, and how the load goes on when a file is absent or broken. Creating the
  // loader starts the load, and stepping frames carries it to the end, when both flags are set.
  // Most tests change files first, boot the loader and then read its public fields or the log.
  // Later tests cover further catalogue versions, the scene loaded after the start and paths
  // inside the editor. The texts listed here are the beginnings of the step messages.
  static const char* const kSteps[] = {"StartLoading cases at: ", "Loading Names file from ",
                                       "Loading Options.qsl from ", "Optionen gelesen",
                                       "Loading MedicalData file from ", "Loading GameData file from ",
                                       "Loading CaseList.xml from ", "Loading substate from ",
                                       "ScenarioPackContainer loaded from Parvane: ", "LoadingFinished = true",
                                       "Finished Loading Cases at: "};
  std::vector<std::string> lines;
  // A line counts only if the step text stands at its very beginning. The step text is stored
  // instead of the line, which drops paths and times, and going through the entries on the outside
  // keeps the order of the log.
  for (const auto& e : log.Entries())
    for (const char* step : kSteps)
      if (e.text.rfind(step, 0) == 0) lines.push_back(step);
  return lines;
}

TEST_F(StartupLoadTest, ReadsEveryFileInItsFixedOrderAndSetsBothFlagsLast) {
  // The clock stands at 2.5 while the loader is created, and that is the start time the log must
  // show.
  platform::engine::ScopedRealClock clock(2.5);
  LogCapture log;
  DataFiles& loader = DataFiles::Instance();
  // Creating the loader begins the load but completes nothing; both flags need stepped frames.
  EXPECT_FALSE(loader.LoadingCompleted);
  EXPECT_FALSE(loader.Initialized());
  // Moved on before the first frame, so the load ends at 4 and its duration is 4 - 2.5 = 1.5.
  clock.Set(4.0);
  ASSERT_TRUE(StepUntil([&] { return loader.Initialized(); }));

  // "Optionen gelesen" is printed by the script itself, so the script has run before the two
  // catalogues are read, and its GameData option can still choose their folder. Comparing the
  // whole list also shows that no step runs twice.
  EXPECT_EQ(StepLines(log),
            (std::vector<std::string>{"StartLoading cases at: ", "Loading Names file from ",
                                      "Loading Options.qsl from ", "Optionen gelesen",
                                      "Loading MedicalData file from ", "Loading GameData file from ",
                                      "Loading CaseList.xml from ", "Loading substate from ",
                                      "ScenarioPackContainer loaded from Parvane: ", "LoadingFinished = true",
                                      "Finished Loading Cases at: "}));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "StartLoading cases at: 2.5"));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Finished Loading Cases at: 4 Duration: 1.5"));
  EXPECT_TRUE(log.Contains(LogLevel::Information,
                           "Loading Names file from " + DataFiles::Sollerby() + "GameData/develop/Names.xml"));
  EXPECT_TRUE(log.Contains(LogLevel::Information,
                           "Loading substate from " + DataFiles::Sollerby() + "Substates/KritischeWerte.kcf"));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_TRUE(loader.LoadingCompleted);
  // The same 1.5 seconds as in the log line, kept in a static member.
  EXPECT_FLOAT_EQ(DataFiles::LOADINGTIME, 1.5f);

  // What the steps filled.
  ASSERT_TRUE(loader.MaleNames && loader.FemaleNames);
  ASSERT_EQ(loader.MedicalDataFiles.size(), 1u);
  EXPECT_EQ(loader.GameDataFiles.size(), 1u);
  // INN and CHI. The third case has no subarea and adds no category.
  EXPECT_EQ(loader.CategorizedCases.size(), 2u);
  ASSERT_EQ(loader.DefaultSubStateMachines.count("KritischeWerte"), 1u);
  EXPECT_EQ(platform::TextOf(loader.DefaultSubStateMachines["KritischeWerte"]->Name()), "KritischeWerte");
  ASSERT_EQ(loader.ScenarioPackContainers.size(), 1u);
  EXPECT_EQ(platform::TextOf(loader.ScenarioPackContainers[0]->Packs().at(0)->ID()), "P1");

  // A second read is the same loader and loads nothing again.
  log.Clear();
  EXPECT_EQ(&DataFiles::Instance(), &loader);
  // One frame gives a load that had started again the chance to log something.
  platform::engine::Engine::Step(1.0 / 30.0);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(StartupLoadTest, AMissingOrBrokenFileIsLoggedByNameAndTheLoadStillCompletes) {
  const std::string root = DataFiles::Sollerby();
  struct Row {
    const char* file;
    const char* content;  // null: the file is removed
    std::string error;    // the error line the step logs
    std::function<void(const DataFiles&)> check;
  };
  const Row rows[] = {
      {"GameData/develop/Names.xml", nullptr, "ERROR:!GameData/develop/Names.xml: File not found",
       [](const DataFiles& d) { EXPECT_FALSE(d.MaleNames || d.FemaleNames); }},
      // A file that does not read names itself, the position and the cause.
      {"GameData/develop/Names.xml", "<ArrayOfPatientNameData><Patient",
       "Could not read GameData/develop/Names.xml:1:25: The start tag <Patient> is not closed.",
       [](const DataFiles& d) { EXPECT_FALSE(d.MaleNames); }},
      {"Options.qsl", nullptr,
       "Error loading Options.qsl from: " + root + "Options.qsl; Error: Options.qsl: File not found",
       [](const DataFiles& d) { EXPECT_EQ(d.Config.GameData, "develop"); }},
      {"Options.qsl", "GameData('develop');\n\nNonsense(1);", "Could not run Options.qsl:3: Could not resolve [Nonsense].",
       [](const DataFiles& d) { EXPECT_EQ(d.MedicalDataFiles.size(), 1u); }},
      {"GameData/develop/MedicalData_0.2.3.kmd", nullptr,
       "ERROR while downloading [" + root + "GameData/develop/MedicalData_0.2.3.kmd]:!" +
           "GameData/develop/MedicalData_0.2.3.kmd: File not found",
       [](const DataFiles& d) { EXPECT_TRUE(d.MedicalDataFiles.empty()); }},
      {"GameData/develop/MedicalData_0.2.3.kmd", "<MedicalData><Labs>",
       "Could not read GameData/develop/MedicalData_0.2.3.kmd:1:14: The element <Labs> is not closed.",
       [](const DataFiles& d) { EXPECT_TRUE(d.MedicalDataFiles.empty()); }},
      {"GameData/develop/MedicalData_0.2.3.kmd", "<MedicalData />", "MedicalData Version is null!",
       [](const DataFiles& d) { EXPECT_EQ(d.MedicalDataFiles.size(), 1u); }},
      {"GameData/develop/GameData_0.2.3.kgd", nullptr,
       "ERROR while downloading [" + root + "GameData/develop/GameData_0.2.3.kgd]:!" +
           "GameData/develop/GameData_0.2.3.kgd: File not found",
       [](const DataFiles& d) { EXPECT_TRUE(d.GameDataFiles.empty()); }},
      {"GameData/develop/GameData_0.2.3.kgd", "<GameData />", "GameData Version is null!",
       [](const DataFiles& d) { EXPECT_EQ(d.GameDataFiles.size(), 1u); }},
      {"CaseList.xml", nullptr,
       "Error loading CaseList.xml from: " + root + "CaseList.xml; Error: CaseList.xml: File not found",
       [](const DataFiles& d) { EXPECT_TRUE(d.CategorizedCases.empty()); }},
      {"CaseList.xml", "<ArrayOfCaseInfo><CaseInfo><Difficulty>Schwer</Difficulty></CaseInfo></ArrayOfCaseInfo>",
       "Could not read CaseList.xml:1:29: Instance validation error: 'Schwer' is not a valid value for Difficulties.",
       [](const DataFiles& d) { EXPECT_TRUE(d.CategorizedCases.empty()); }},
      {"Substates/KritischeWerte.kcf", nullptr,
       "ERROR:!Substates/KritischeWerte.kcf: File not found for file: " + root + "Substates/KritischeWerte.kcf",
       [](const DataFiles& d) { EXPECT_TRUE(d.DefaultSubStateMachines.empty()); }},
      {"Substates/KritischeWerte.kcf", "kein Archiv", "Could not read Substates/KritischeWerte.kcf: ",
       [](const DataFiles& d) { EXPECT_TRUE(d.DefaultSubStateMachines.empty()); }},
      {"Downloadable/Packs.json", "{\"Packs\": [", "Could not read the scenario pack list [Packs] (Packs.json): ",
       [](const DataFiles& d) { EXPECT_TRUE(d.ScenarioPackContainers.empty()); }},
      {"Downloadable/Packs.json", nullptr, "Cannot read the content asset [Packs] from [Packs.json]",
       [](const DataFiles& d) { EXPECT_TRUE(d.ScenarioPackContainers.empty()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + (row.content ? " (broken)" : " (missing)"));
    // Read before the change, because the file is put back at the end of the row and the next rows
    // expect a whole folder.
    const std::string original = loadertest::ReadBytes(folder.Path(row.file));
    if (row.content)
      Write(row.file, row.content);
    else
      Remove(row.file);
    {
      // The capture ends with this block, before Restart, so only the lines of this row's load are
      // judged.
      LogCapture log;
      DataFiles& loader = DataFiles::Instance();
      ASSERT_TRUE(StepUntil([&] { return loader.Initialized(); }));
      EXPECT_TRUE(loader.LoadingCompleted);
      const std::vector<std::string> errors = log.Texts(LogLevel::Error);
      ASSERT_FALSE(errors.empty());
      // Only the first error is compared, and only its beginning: some rows leave out the cause
      // that follows, and a damaged file may lead to further errors later in the load.
      EXPECT_EQ(errors.front().rfind(row.error, 0), 0u) << errors.front();
      EXPECT_TRUE(log.Contains(LogLevel::Information, "LoadingFinished = true"));
      row.check(loader);
    }
    // The loader is dropped before the file is restored, so the next row begins with a new loader
    // and an intact folder.
    Restart();
    Write(row.file, original);
  }
}

TEST_F(StartupLoadTest, LogAndEvaluationFilesGoToThePersistentDataFolder) {
  // No frame is stepped here: the paths are set as soon as the loader exists.
  DataFiles& loader = DataFiles::Instance();
  const std::string data = platform::Paths::PersistentDataFolder();
  EXPECT_EQ(loader.Config.Path_LogFiles, platform::Paths::Combine(data, "Logs"));
  EXPECT_EQ(loader.Config.Path_Evaluation, platform::Paths::Combine(data, "Evaluation"));
  // What is only read stays in the content folder.
  EXPECT_EQ(loader.Config.Path_Cases, DataFiles::Sollerby() + "CaseFiles");
}

// The file lists Lukas, Anna, Kim and Jana. Kim has the gender Random and goes into neither list,
// and the two women keep their order in the file.
TEST_F(StartupLoadTest, SplitsTheNamePoolByGenderInFileOrderAndLeavesItUnsetForAnEmptyFile) {
  DataFiles& loader = Boot();
  auto names = [](const std::vector<Ptr<PatientNameData>>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(platform::TextOf(n->FirstName()));
    return out;
  };
  EXPECT_EQ(names(*loader.MaleNames), (std::vector<std::string>{"Lukas"}));
  EXPECT_EQ(names(*loader.FemaleNames), (std::vector<std::string>{"Anna", "Jana"}));

  Restart();
  Write("GameData/develop/Names.xml", "");
  // The reference from the first boot must not be used after Restart, so the new loader gets a
  // name of its own.
  DataFiles& again = Boot();
  // Unset, not an empty list: code that reads the pool has to test for a value before it
  // dereferences it.
  EXPECT_FALSE(again.MaleNames.has_value());
  EXPECT_FALSE(again.FemaleNames.has_value());
}

// C1 names INN and CHI and appears under both. C2 names only INN and follows C1 there, as in the
// file.
TEST_F(StartupLoadTest, ListsACaseUnderEachOfItsSubareas) {
  DataFiles& loader = Boot();
  // The lookup by area adds an empty list for an area that is not there yet, so a wrong name shows
  // up as an empty result and not as a crash.
  auto ids = [&](const std::string& area) {
    std::vector<std::string> out;
    for (const auto& c : loader.CategorizedCases[area]) out.push_back(platform::TextOf(c->ID()));
    return out;
  };
  EXPECT_EQ(ids("INN"), (std::vector<std::string>{"C1", "C2"}));
  EXPECT_EQ(ids("CHI"), (std::vector<std::string>{"C1"}));
}

TEST_F(StartupLoadTest, KeysTheCatalogueByTheAskedVersionAndReadsALoadedVersionOnlyOnce) {
  // The file of version 0.1.0 says it is 0.2.3; it is kept under 0.1.0.
  Write("GameData/develop/MedicalData_0.1.0.kmd",
        std::string("<MedicalData>") + loadertest::kVersion + "</MedicalData>");
  DataFiles& loader = Boot();
  // Versions are passed as shared objects; the three numbers form the 0.1.0 of the file name.
  auto older = std::make_shared<VersionData>(0, 1, 0);
  {
    LogCapture log;
    loader.StartCoroutine(loader.LoadMedicalDataFromFile(older));
    // The boot has already stored one version, so a size of 2 means that the older one has
    // arrived.
    ASSERT_TRUE(StepUntil([&] { return loader.MedicalDataFiles.size() == 2; }));
  }
  // The two versions are separate objects, although both files say 0.2.3 inside. Had the stated
  // version been the key, they would have shared one entry.
  EXPECT_NE(DataLoader::GetMedicalData(older), DataLoader::GetMedicalData());
  // A null version asks for the same catalogue as no argument at all.
  EXPECT_EQ(DataLoader::GetMedicalData(nullptr), DataLoader::GetMedicalData());
  // Read from the file of the asked version, whatever the file says.
  EXPECT_EQ(DataLoader::GetMedicalData(older)->Version()->ToString(), "0.2.3");

  LogCapture log;
  loader.StartCoroutine(loader.LoadMedicalDataFromFile(older));
  platform::engine::Engine::Step(1.0 / 30.0);
  // A silent log shows that the second request neither opened the file again nor reported an
  // error.
  EXPECT_TRUE(log.Entries().empty());

  auto missing = std::make_shared<VersionData>(9, 0, 0);
  try {
    // A version that was not loaded throws instead of giving null, so callers have to load it
    // first.
    DataLoader::GetMedicalData(missing);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(platform::ToInner(e)->MessageText(), "The MedData version 9.0.0 does not exist");
  }
  // For the game data only the throwing is checked, not the text.
  EXPECT_THROW(DataLoader::GetGameData(missing), std::exception);
}

TEST_F(StartupLoadTest, TheGameDataOptionMovesTheCatalogueButNotTheNamePool) {
  // The name pool is read before the script runs, so this option comes too late for it and its
  // path stays in the develop folder.
  Write("Options.qsl", "GameData('release');");
  // Only the medical catalogue exists in the release folder. The game data file is not written
  // there, so this test makes no claim about a log without errors.
  Write("GameData/release/MedicalData_0.2.3.kmd", std::string("<MedicalData>") + loadertest::kVersion + "</MedicalData>");
  LogCapture log;
  DataFiles& loader = Boot();
  EXPECT_EQ(loader.GameDataPath(), DataFiles::Sollerby() + "GameData/release/");
  EXPECT_TRUE(log.Contains(LogLevel::Information,
                           "Loading Names file from " + DataFiles::Sollerby() + "GameData/develop/Names.xml"));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loading MedicalData file from " + DataFiles::Sollerby() +
                                                       "GameData/release/MedicalData_0.2.3.kmd"));
  EXPECT_EQ(loader.MedicalDataFiles.size(), 1u);
  EXPECT_TRUE(loader.MaleNames.has_value());
}

}  // namespace

namespace {

// The initializer has to create the loader, wait for it and then load the scene exactly once. The
// scene's build function records how often it ran and what state the loader was in at that moment.
TEST_F(StartupLoadTest, TheBootInitializerLoadsItsSceneOnceTheLoaderIsInitialized) {
  int built = 0;
  bool initializedWhenBuilt = false;
  platform::engine::SceneManager::RegisterScene("Krankenhaus", [&](platform::engine::Scene) {
    ++built;
    // Exists() is asked first because Instance() would create the loader itself and hide that the
    // initializer had not done so.
    initializedWhenBuilt = DataFiles::Exists() && DataFiles::Instance().Initialized();
  });
  auto* boot = platform::engine::GameObject::Create("Boot")->AddComponent<DataFilesIntializer>();
  // Set after the component has been added but before the first frame, so the initializer must not
  // rely on the name while it is being created.
  boot->SceneToLoad = "Krankenhaus";
  // Adding the component does not make the loader yet; that happens in the frames that follow.
  EXPECT_FALSE(DataFiles::Exists());
  ASSERT_TRUE(StepUntil([&] { return built > 0; }));
  // Ten more frames after the first build, so that a second load of the scene would raise the
  // count above 1.
  for (int i = 0; i < 10; ++i) platform::engine::Engine::Step(1.0 / 30.0);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(initializedWhenBuilt);
  EXPECT_TRUE(platform::engine::SceneManager::GetSceneByName("Krankenhaus").IsLoaded());
}

}  // namespace

namespace {

TEST_F(StartupLoadTest, InsideTheEditorEveryPathGetsFileSchemeOnceAndTheLoadStillReadsIt) {
  struct Row {
    bool editor;
    std::string path;
    std::string expected;
  };
  const Row rows[] = {
      {true, "/inhalt/Names.xml", "file:///inhalt/Names.xml"},
      {true, "file:///inhalt/Names.xml", "file:///inhalt/Names.xml"},
      {false, "/inhalt/Names.xml", "/inhalt/Names.xml"},
      {false, "file:///inhalt/Names.xml", "file:///inhalt/Names.xml"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path + (row.editor ? " (editor)" : ""));
    platform::engine::Platform::SetEditorOverride(row.editor);
    EXPECT_EQ(DataFiles::GetPlatformspecificFilePath(row.path), row.expected);
  }

  // Set before the boot, because the loader builds its paths during the load; the file reading
  // behind it then has to accept the scheme.
  platform::engine::Platform::SetEditorOverride(true);
  ShipCase("A");
  LogCapture log;
  DataFiles& loader = Boot();
  auto c = std::make_shared<CasePrototype>();
  // The case archive is read on demand after the load, so this covers a path that the start-up
  // steps do not use.
  loader.StartCoroutine(loader.GetCase("A", c));
  ASSERT_TRUE(StepUntil([&] { return *c != nullptr; }));
  // Sollerby() itself carries no scheme; it is added when the path is formed for reading.
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Loading Names file from file://" + DataFiles::Sollerby() +
                                                      "GameData/develop/Names.xml"));
  // An empty error list shows that the start-up files and the case were all read through such
  // paths.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  EXPECT_TRUE(loader.MaleNames.has_value());
  EXPECT_EQ(loader.DefaultSubStateMachines.size(), 1u);
}

}  // namespace
