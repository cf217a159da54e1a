#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/SaveGame.h"
#include "baselib/TimeManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "baselib/tests/SaveGameFixture.h"
#include "platform/core/Base64.h"
#include "platform/core/Gzip.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/WallClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Engine;
using platform::engine::GameObject;
using namespace wardscene;

// The wall-clock instant of a local date and time.
platform::WallClock::TimePoint LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class SaveGameTest : public basetest::BaseLibTest {
protected:
  void SetUp() override {
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
  }
  void TearDown() override {
    platform::Paths::ResetOverrides();
    basetest::BaseLibTest::TearDown();
  }
public:
  std::string Folder() const { return m_root + "/KOVANT"; }
  UniqueIDManager& Registry() { return *UniqueIDManager::Instance(); }

protected:

  // Starts the load of path in a fresh process state and runs frames until
  // the routine has ended.
  void LoadInFreshScene(const std::string& path, int beds = 1) {
    platform::testing::RunResetHooks();
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
    UniqueIDManager::pathToLoad = path;
    BuildAuthored(beds);
    RunLoad();
  }
  void RunLoad() {
    auto handle = Registry().StartCoroutine(Registry().LoadSaveGame());
    for (int frame = 0; frame < 50 && handle.IsRunning(); ++frame) Engine::Step(0.02);
    ASSERT_FALSE(handle.IsRunning());
  }

  platform::testing::TempFolder m_temp{"savegame"};
  std::string m_root = m_temp.Path();
};

TEST_F(SaveGameTest, SavedSceneComesBackInBothForms) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "kxg" : "ksg");
    platform::testing::RunResetHooks();
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
    BuildAuthored();
    Play();
    Registry().CompressSaveGames = compressed;
    const std::string trolleyId = Registry().RuntimeObjects().at(0).ID;
    const std::string path = Registry().SaveGame("visite");
    const int counter = UniqueIDManager::LoadFromLocation(path)->ID_Counter;
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(path.ends_with(compressed ? ".kxg" : ".ksg"));
    EXPECT_FALSE(Registry().Saving);
    EXPECT_EQ(Manager::GetManager<TimeManager>()->Clockspeed(), 0.0f);
    if (compressed) {
      EXPECT_EQ(ReadFile(path).find('<'), std::string::npos);
    }
    const std::string xml = compressed ? UniqueIDManager::DecompressString(ReadFile(path)) : ReadFile(path);
    EXPECT_TRUE(xml.starts_with("<?xml"));
    for (const char* part : {"<GSMData xmlns:xsi=", "<ID_Counter>", "<Path>" , "<Slot>0</Slot>", "<RuntimeObjectEntry>",
                             "<saveGameData>", "<AvailableCases />", "<ActiveCases />", "<ObjectInfo>", "<counter>2</counter>"})
      EXPECT_NE(xml.find(part), std::string::npos) << part;

    LoadInFreshScene(path);
    auto& r = Registry();
    auto* walker = r.GetObjectByUniqueID("Patient1")->GetGameObject()->GetComponent<platform::nav::NavMeshAgent>();
    ASSERT_NE(walker, nullptr);
    EXPECT_FALSE(walker->Enabled()) << "agents are switched off for the load";
    EXPECT_FALSE(UniqueIDManager::FirstRun());
    auto* bed = static_cast<BedSpot*>(r.GetObjectByUniqueID("Bed1"));
    auto* patient = static_cast<PatientSpot*>(r.GetObjectByUniqueID("Patient1"));
    auto* monitor = static_cast<Monitor*>(r.GetObjectByUniqueID("Monitor1"));
    auto* trolley = dynamic_cast<Trolley*>(r.GetObjectByUniqueID(trolleyId));
    ASSERT_TRUE(bed && patient && monitor && trolley);
    EXPECT_EQ(bed->Name(), "Bett 1");
    EXPECT_EQ(bed->Tag, "Schockraum");
    EXPECT_EQ(patient->Name(), "Frau Müller 1");
    EXPECT_EQ(monitor->GetTransform()->Parent(), bed->GetTransform());
    EXPECT_EQ(monitor->Rate, 81);
    EXPECT_EQ(monitor->loads, 1);
    EXPECT_EQ(trolley->Supplies, 12);
    EXPECT_EQ(r.GetUniqueIDComponents<WardManager>().front()->Beds, 1);
    ASSERT_TRUE(bed->Patient && bed->End && patient->End);
    EXPECT_EQ(bed->Patient, patient->Record) << "the shared chart is one object again";
    EXPECT_EQ(bed->Patient->Diagnosis, "Pneumonie");
    EXPECT_EQ(bed->Patient->Note, "Sauerstoff 2 l/min");
    EXPECT_EQ(bed->End->Get(), 101);
    EXPECT_EQ(patient->End->Get(), 1);
    EXPECT_EQ(bed->End->GetCounterpartDONOTUSE(), patient->End.get());
    EXPECT_EQ(r.ObjectIdCounter(), counter + 1);
    ASSERT_EQ(r.RuntimeObjects().size(), 1u);
    EXPECT_EQ(r.RuntimeObjects()[0].ID, trolleyId);
  }
}

TEST_F(SaveGameTest, FileNameCarriesTheLocalTimeAndASecondSaveReplacesTheFirst) {
  BuildAuthored();
  platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
  const std::string first = Registry().SaveGame("testsave");
  EXPECT_EQ(first, Folder() + "/testsave_5_3_2021_14_07.ksg");
  EXPECT_TRUE(fs::exists(first));
  clock.Set(LocalTime(2021, 11, 25, 9, 30));
  LogCapture log;
  const std::string second = Registry().SaveGame("testsave");
  EXPECT_EQ(second, Folder() + "/testsave_25_11_2021_09_30.ksg");
  EXPECT_TRUE(fs::exists(second));
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "SaveGame: " + Folder() + "/testsave allready exists. Deleteing"));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Game Saved to: " + second));
  // Saving again in the same minute replaces the file in place.
  EXPECT_EQ(Registry().SaveGame("testsave"), second);
  EXPECT_TRUE(fs::exists(second));
}

TEST_F(SaveGameTest, StoredSavesAreListedByFormThenName) {
  EXPECT_TRUE(Registry().GetSavedGames().empty()) << "no folder yet";
  fs::create_directories(Folder());
  for (const char* name : {"b_1_1_2021_10_00.kxg", "z_1_1_2021_10_00.ksg", "a_1_1_2021_10_00.kxg",
                           "c_1_1_2021_10_00.ksg", "notes.txt"})
    WriteFile(Folder() + "/" + name, "x");
  const std::vector<std::string> expected = {
      Folder() + "/c_1_1_2021_10_00.ksg", Folder() + "/z_1_1_2021_10_00.ksg",
      Folder() + "/a_1_1_2021_10_00.kxg", Folder() + "/b_1_1_2021_10_00.kxg"};
  EXPECT_EQ(Registry().GetSavedGames(), expected);
  LogCapture log;
  Registry().DeleteSaveGame(Folder() + "/gone.ksg");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "File: " + Folder() + "/gone.ksg can not be deleted because it does not exist"));
}

// A bare component: nothing of its own to save.
class Lamp : public UniqueID {
public:
  using UniqueID::UniqueID;
};
// A bare component that keeps its place under its parent.
class Shelf : public UniqueID {
public:
  using UniqueID::UniqueID;
  bool SaveHierarchy() override { return true; }
};

TEST_F(SaveGameTest, OnlyComponentsWithSomethingToStoreAreWritten) {
  auto* room = GameObject::Create("Raum 2")->AddComponent<Lamp>("Room2");
  GameObject::Create("Lampe")->AddComponent<Lamp>("Lamp1");
  auto* shelf = GameObject::Create("Regal", room->GetTransform())->AddComponent<Shelf>("Shelf1");
  shelf->Tag = "Vorrat";
  auto* required = GameObject::Create("Akte")->AddComponent<Lamp>("File1");
  required->RequiredObjects = {"Room2"};
  const auto data = UniqueIDManager::LoadFromLocation(Registry().SaveGame("leer"));
  const auto& records = data->saveGameData;
  EXPECT_FALSE(records.ContainsKey("Room2"));
  EXPECT_FALSE(records.ContainsKey("Lamp1"));
  ASSERT_TRUE(records.ContainsKey("Shelf1"));
  const SaveGameData& s = *records.At("Shelf1");
  EXPECT_EQ(s.Parent, Str("Room2"));
  EXPECT_EQ(s.Name, Str("Regal"));
  EXPECT_EQ(s.Tag, Str("Vorrat"));
  ASSERT_TRUE(records.ContainsKey("File1"));
  EXPECT_EQ(records.At("File1")->RequiredObjects, std::vector<std::string>{"Room2"});
  EXPECT_EQ(data->Slot, 0);
  EXPECT_TRUE(data->AvailableCases.empty());
}

TEST_F(SaveGameTest, HeldBlockDefersTheFileToTheFirstFreeEndOfFrame) {
  BuildAuthored();
  auto block = Registry().BlockSave("Kamerafahrt zum Bett");
  LogCapture log;
  const std::string path = Registry().SaveGame("block");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(Registry().Saving);
  EXPECT_EQ(Manager::GetManager<TimeManager>()->Clockspeed(), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "Saving game state rescheduled, because some components need some time to finish the "
                           "coroutines: \nKamerafahrt zum Bett"));
  Engine::Step(0.02);
  EXPECT_FALSE(fs::exists(path));
  block->Free();
  Engine::Step(0.02);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(Registry().Saving);
  EXPECT_EQ(Manager::GetManager<TimeManager>()->Clockspeed(), 0.0f);
}

TEST_F(SaveGameTest, FailedSavesWriteNothingKeepTheOldSaveAndClearSaving) {
  struct Case {
    const char* name;
    std::function<void(SaveGameTest&)> arrange;
    const char* error;  // part of the logged error
  };
  const Case cases[] = {
      {"not the desktop player", [](SaveGameTest&) { platform::engine::Platform::SetDesktopPlayerOverride(false); },
       "Saving on this Platform is not yet supported!"},
      {"a runtime object under a parent without id",
       [](SaveGameTest& t) {
         auto* trolley = t.Registry().Instantiate("Prefabs/Trolley");
         trolley->GetTransform()->SetParent(GameObject::Create("Flur")->GetTransform());
       },
       "needs a UniqueID object as parent [Flur]"},
      {"a text XML cannot hold",
       [](SaveGameTest& t) { t.Registry().GetObjectByUniqueID("Bed1")->Tag = std::string("Bett\x01", 5); },
       "a character that XML cannot hold"},
      {"the file cannot be written",
       [](SaveGameTest& t) {
         fs::create_directories(t.Folder() + "/kaputt_5_3_2021_14_07.ksg.tmp");
       },
       "Could not write the save game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::RunResetHooks();
    platform::engine::Platform::SetDesktopPlayerOverride(std::nullopt);
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
    fs::remove_all(Folder());
    BuildAuthored();
    platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 0));
    const std::string old = Registry().SaveGame("kaputt");
    ASSERT_TRUE(fs::exists(old));
    clock.Set(LocalTime(2021, 3, 5, 14, 7));
    c.arrange(*this);
    LogCapture log;
    const std::string path = Registry().SaveGame("kaputt");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(old)) << "the previous save stays";
    EXPECT_FALSE(Registry().Saving);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, c.error));
  }
}

TEST_F(SaveGameTest, AnEmptySaveFolderIsRefused) {
  BuildAuthored();
  Registry().SaveGamePath = std::string();
  LogCapture log;
  EXPECT_EQ(Registry().SaveGame("leer"), "");
  EXPECT_FALSE(Registry().Saving);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "the save folder is empty"));
}

TEST_F(SaveGameTest, ANameThatIsNoPlainFileNameIsRefused) {
  BuildAuthored();
  platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
  struct Case {
    std::string name;
    std::string shown;  // as the error line shows it
  };
  const Case cases[] = {
      {"", ""},
      {".", "."},
      {"..", ".."},
      {"../draußen", "../draußen"},
      {"../../KOVANT2/fremd", "../../KOVANT2/fremd"},
      {"Station/Bett", "Station/Bett"},
      {"/absolut", "/absolut"},
      {"Station\\Bett", "Station\\Bett"},
      {std::string("Bett\0.ksg", 9), "Bett\\x00.ksg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    LogCapture log;
    EXPECT_EQ(Registry().SaveGame(c.name), "");
    EXPECT_FALSE(Registry().Saving);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"SaveGame: the name [" + c.shown + "] is not a plain file name; nothing is saved"});
    Engine::Step(0.02);
  }
  for (const auto& entry : fs::recursive_directory_iterator(m_root))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
  // Dots, blanks and umlauts inside a name are plain.
  for (const char* name : {"Visite am Morgen", "Übergabe.2", "...Nacht"}) {
    SCOPED_TRACE(name);
    const std::string path = Registry().SaveGame(name);
    EXPECT_EQ(path, Folder() + "/" + name + "_5_3_2021_14_07.ksg");
    EXPECT_TRUE(fs::exists(path));
  }
}

TEST_F(SaveGameTest, CompressedTextRoundTripsBehindItsLength) {
  for (const std::string& text : {std::string(), std::string("<GSMData />"), std::string("Übergabe: Patientin wach, "
                                                                                       "orientiert.\n"),
                                 std::string(70000, 'x')}) {
    SCOPED_TRACE(text.substr(0, 20));
    const std::string packed = UniqueIDManager::CompressString(text);
    EXPECT_EQ(packed.find_first_of("\r\n "), std::string::npos);
    const std::string block = platform::Base64DecodeStrict(packed).value();
    ASSERT_GE(block.size(), 4u);
    const std::uint32_t n = std::uint8_t(block[0]) | std::uint8_t(block[1]) << 8 | std::uint8_t(block[2]) << 16 |
                            std::uint32_t(std::uint8_t(block[3])) << 24;
    EXPECT_EQ(n, text.size());
    EXPECT_EQ(UniqueIDManager::DecompressString(packed), text);
  }
}

TEST_F(SaveGameTest, BrokenCompressedSavesAreUnreadableFiles) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GSMData />";
  const std::string gzip = platform::GzipCompress(text);
  std::string badCrc = gzip;
  badCrc[badCrc.size() - 6] ^= 0x55;
  std::string badData = gzip;
  badData[12] ^= 0x7F;
  const std::uint32_t n = static_cast<std::uint32_t>(text.size());
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"not Base64", "das ist kein Spielstand", "not valid Base64"},
      {"Base64 with a line break", Packed(n, gzip).insert(8, "\n"), "not valid Base64"},
      {"no room for the length", platform::Base64Encode("ab"), "no length prefix"},
      {"a length beyond the cap", Packed(0xFFFFFFF0u, gzip), "more than the limit"},
      {"a length shorter than the text", Packed(n - 1, gzip), "broken"},
      {"a length longer than the text", Packed(n + 1, gzip), "broken"},
      {"a truncated stream", Packed(n, gzip.substr(0, gzip.size() - 9)), "broken"},
      {"a wrong checksum", Packed(n, badCrc), "broken"},
      {"corrupt data", Packed(n, badData), "broken"},
      {"bytes after the stream", Packed(n, gzip + "xx"), "broken"},
  };
  fs::create_directories(Folder());
  const std::string path = Folder() + "/kaputt_1_1_2021_10_00.kxg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, c.file);
    try {
      UniqueIDManager::LoadFromLocation(path);
      ADD_FAILURE() << "read";
    } catch (const platform::IOException& e) {
      EXPECT_NE(e.MessageText().find("The save game [" + path + "] cannot be read"), std::string::npos);
      EXPECT_NE(e.MessageText().find(c.reason), std::string::npos) << e.MessageText();
    }
  }
  WriteFile(path, Packed(n, gzip));
  EXPECT_TRUE(UniqueIDManager::LoadFromLocation(path)->saveGameData.Empty());
}

// Components whose records name each other's ids as required.
class Needy : public UniqueID {
public:
  using UniqueID::UniqueID;
  int* order = nullptr;
  int loadedAt = -1;
  void Load(const Ptr<LoadGameData>&) override { loadedAt = order ? (*order)++ : 0; }
};

TEST_F(SaveGameTest, RequiredIdsOrderTheLoadPasses) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> records;  // id, required ids
    std::vector<std::string> loadOrder;                                     // empty: the load aborts
  };
  const Case cases[] = {
      {"a chain loads required first", {{"A", {"B"}}, {"B", {"C"}}, {"C", {}}}, {"C", "B", "A"}},
      {"an id without a record does not hold back", {{"A", {"Elsewhere"}}, {"B", {"A"}}}, {"A", "B"}},
      {"A and B require each other", {{"A", {"B"}}, {"B", {"A"}}}, {}},
      {"a record that requires itself", {{"A", {"A"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::RunResetHooks();
    fs::create_directories(Folder());
    UniqueIDManager::GSMData data;
    int order = 0;
    std::vector<Needy*> needy;
    for (const auto& [id, required] : c.records) {
      auto record = std::make_shared<SaveGameData>();
      record->RequiredObjects = required;
      record->Name = id;
      data.saveGameData.Set(id, record);
      needy.push_back(GameObject::Create(id)->AddComponent<Needy>(id));
      needy.back()->order = &order;
    }
    const std::string path = Folder() + "/ring_1_1_2021_10_00.ksg";
    UniqueIDManager::WriteDataToXML(data, path);
    UniqueIDManager::pathToLoad = path;
    LogCapture log;
    RunLoad();
    if (c.loadOrder.empty()) {
      EXPECT_EQ(log.Texts(LogLevel::Warning), (std::vector<std::string>{"Retry counter: 1", "Retry counter: 0"}));
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error,
                                   "The loaded objects list does not increase, which is an indicator for an error. "
                                   "Aborting now!\nAlreadyLoaded: 0\nsgd.count: "));
      for (const Needy* n : needy) EXPECT_EQ(n->loadedAt, -1);
    } else {
      EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
      for (std::size_t i = 0; i < c.loadOrder.size(); ++i)
        EXPECT_EQ(static_cast<Needy*>(Registry().GetObjectByUniqueID(c.loadOrder[i]))->loadedAt, static_cast<int>(i))
            << c.loadOrder[i];
    }
  }
}

TEST_F(SaveGameTest, TheLoadWaitsForEverySavedIdAndGoesOnAfterALoadingException) {
  class Stubborn : public UniqueID {
  public:
    using UniqueID::UniqueID;
    void Load(const Ptr<LoadGameData>&) override { throw LoadingException(this, "Bett nicht gefunden"); }
  };
  fs::create_directories(Folder());
  UniqueIDManager::GSMData data;
  for (const char* id : {"Late", "Broken", "Fine"}) {
    auto record = std::make_shared<SaveGameData>();
    record->XmlData->Add("v", 1);
    data.saveGameData.Set(id, record);
  }
  const std::string path = Folder() + "/warten_1_1_2021_10_00.ksg";
  UniqueIDManager::WriteDataToXML(data, path);
  UniqueIDManager::pathToLoad = path;
  GameObject::Create("Broken")->AddComponent<Stubborn>("Broken");
  auto* fine = GameObject::Create("Fine")->AddComponent<Needy>("Fine");
  LogCapture log;
  auto handle = Registry().StartCoroutine(Registry().LoadSaveGame());
  for (int frame = 0; frame < 120; ++frame) Engine::Step(0.02);
  EXPECT_TRUE(handle.IsRunning());
  EXPECT_EQ(fine->loadedAt, -1);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Waiting for ID [Late]"));
  EXPECT_FALSE(log.Contains(LogLevel::Information, "Waiting for ID [Fine]"));
  GameObject::Create("Late")->AddComponent<Needy>("Late");
  for (int frame = 0; frame < 60 && handle.IsRunning(); ++frame) Engine::Step(0.02);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(fine->loadedAt, 0);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "An error occurred while loading the gamestate: Loading ID [Broken]"));
}

TEST_F(SaveGameTest, WithoutAPendingLoadTheRoutineSkips) {
  LogCapture log;
  RunLoad();
  EXPECT_TRUE(log.Contains(LogLevel::Information, "pathToLoad is null, skipping"));
}

}  // namespace
