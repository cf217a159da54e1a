/*
 * Checks the save game from end to end: a ward scene is built, played, written to a .ksg or .kxg
 * file and loaded into a newly built scene. Saving goes through UniqueIDManager, which collects
 * records by id and writes them as XML, either plain or compressed behind a length prefix in
 * Base64. Loading is a coroutine that reads pathToLoad, so tests set that path first and then step
 * frames until the routine ends. File names and contents depend on the wall clock, which is pinned
 * where exact text matters. Further tests cover refused names, failed writes, damaged files and
 * load order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/SaveGame.h"
#include "baselib/TimeManager.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "baselib/tests/SaveGameFixture.h"
#include "platform/core/Base64.h"
#include "platform/core/Gzip.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Paths.h"
#include "platform/core/Sha1.h"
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
  // std::tm counts years from 1900 and months from 0, so 5 March 2021 becomes 121, 2 and 5.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving time holds on that date. With 0,
  // summer dates could come out an hour off.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class SaveGameTest : public basetest::BaseLibTest {
protected:
  void SetUp() override {
    Register();
    // Sends the saves of each test into its own temporary folder. RunResetHooks is followed by the
    // same call wherever a test goes on to use the default save folder.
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
    // The reset has to come first, so that it cannot undo what is set up after it. Register is
    // called again because the reset drops the trolley template. The path is set before the load
    // routine starts, since the routine ends at once without one.
    platform::testing::RunResetHooks();
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
    UniqueIDManager::pathToLoad = path;
    BuildAuthored(beds);
    RunLoad();
  }
  void RunLoad() {
    auto handle = Registry().StartCoroutine(Registry().LoadSaveGame());
    // The limit of 50 frames turns a load that never finishes into a failure instead of a hang.
    for (int frame = 0; frame < 50 && handle.IsRunning(); ++frame) Engine::Step(0.02);
    // A fatal assertion in a helper leaves only the helper. The calling test continues with its
    // own checks.
    ASSERT_FALSE(handle.IsRunning());
  }

  // Must stay above m_root: members are initialised in the order of their declaration, and m_root
  // takes its value from this folder.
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
    // The trolley's id is handed out at run time, so it is noted now in order to find the same
    // trolley after the load.
    const std::string trolleyId = Registry().RuntimeObjects().at(0).ID;
    const std::string path = Registry().SaveGame("visite");
    // Reads the counter from the file rather than from the registry, since the check after the
    // load compares with what was stored.
    const int counter = UniqueIDManager::LoadFromLocation(path)->ID_Counter;
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(path.ends_with(compressed ? ".kxg" : ".ksg"));
    EXPECT_FALSE(Registry().Saving);
    // A completed save leaves the game clock stopped.
    EXPECT_EQ(Manager::GetManager<TimeManager>()->Clockspeed(), 0.0f);
    if (compressed) {
      // Base64 has no '<' in its alphabet, so finding none shows that no XML was written in the
      // clear.
      EXPECT_EQ(ReadFile(path).find('<'), std::string::npos);
    }
    const std::string xml = compressed ? UniqueIDManager::DecompressString(ReadFile(path)) : ReadFile(path);
    EXPECT_TRUE(xml.starts_with("<?xml"));
    // A count of 2 fits the chart, which the bed and the patient both hold.
    for (const char* part : {"<GSMData xmlns:xsi=", "<ID_Counter>", "<Path>" , "<Slot>0</Slot>", "<RuntimeObjectEntry>",
                             "<saveGameData>", "<AvailableCases />", "<ActiveCases />", "<ObjectInfo>", "<counter>2</counter>"})
      EXPECT_NE(xml.find(part), std::string::npos) << part;

    LoadInFreshScene(path);
    auto& r = Registry();
    auto* walker = r.GetObjectByUniqueID("Patient1")->GetGameObject()->GetComponent<platform::nav::NavMeshAgent>();
    ASSERT_NE(walker, nullptr);
    // The authored scene adds this agent to the first patient, so the disabled state comes from
    // the load.
    EXPECT_FALSE(walker->Enabled()) << "agents are switched off for the load";
    EXPECT_FALSE(UniqueIDManager::FirstRun());
    auto* bed = static_cast<BedSpot*>(r.GetObjectByUniqueID("Bed1"));
    auto* patient = static_cast<PatientSpot*>(r.GetObjectByUniqueID("Patient1"));
    auto* monitor = static_cast<Monitor*>(r.GetObjectByUniqueID("Monitor1"));
    // The authored scene has no trolley, so the load must have made this one from its template.
    // The dynamic_cast turns an absent or wrong object into null, which the assertion below
    // catches.
    auto* trolley = dynamic_cast<Trolley*>(r.GetObjectByUniqueID(trolleyId));
    ASSERT_TRUE(bed && patient && monitor && trolley);
    EXPECT_EQ(bed->Name(), "Bett 1");
    EXPECT_EQ(bed->Tag, "Schockraum");
    EXPECT_EQ(patient->Name(), "Frau Müller 1");
    // BuildAuthored makes the monitor a root object, so this parent can only come from the file.
    EXPECT_EQ(monitor->GetTransform()->Parent(), bed->GetTransform());
    EXPECT_EQ(monitor->Rate, 81);
    // Load must be called once for each record, not once per pass over the records.
    EXPECT_EQ(monitor->loads, 1);
    EXPECT_EQ(trolley->Supplies, 12);
    EXPECT_EQ(r.GetUniqueIDComponents<WardManager>().front()->Beds, 1);
    ASSERT_TRUE(bed->Patient && bed->End && patient->End);
    EXPECT_EQ(bed->Patient, patient->Record) << "the shared chart is one object again";
    EXPECT_EQ(bed->Patient->Diagnosis, "Pneumonie");
    EXPECT_EQ(bed->Patient->Note, "Sauerstoff 2 l/min");
    // An end answers its counterpart's value. The bed's end was made with 1 and the patient's with
    // 100 + 1, so the bed reads 101 and the patient reads 1.
    EXPECT_EQ(bed->End->Get(), 101);
    EXPECT_EQ(patient->End->Get(), 1);
    EXPECT_EQ(bed->End->GetCounterpartDONOTUSE(), patient->End.get());
    // The counter goes on from the stored value instead of starting afresh, which keeps new
    // runtime ids apart from loaded ones.
    EXPECT_EQ(r.ObjectIdCounter(), counter + 1);
    // The recreated trolley is listed once and under its old id, so a later save stores it again
    // as the same object.
    ASSERT_EQ(r.RuntimeObjects().size(), 1u);
    EXPECT_EQ(r.RuntimeObjects()[0].ID, trolleyId);
  }
}

TEST_F(SaveGameTest, FileNameCarriesTheLocalTimeAndASecondSaveReplacesTheFirst) {
  BuildAuthored();
  platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
  const std::string first = Registry().SaveGame("testsave");
  // Day and month are written without padding, while hour and minute take two digits: 5 March,
  // 14:07 becomes 5_3_2021_14_07.
  EXPECT_EQ(first, Folder() + "/testsave_5_3_2021_14_07.ksg");
  EXPECT_TRUE(fs::exists(first));
  clock.Set(LocalTime(2021, 11, 25, 9, 30));
  LogCapture log;
  const std::string second = Registry().SaveGame("testsave");
  EXPECT_EQ(second, Folder() + "/testsave_25_11_2021_09_30.ksg");
  EXPECT_TRUE(fs::exists(second));
  // The time stamp differs between the two saves, so the old file is found by the name in front of
  // the stamp.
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
  // The plain files come first and the compressed ones after them, each group sorted by name. That
  // puts "c" and "z" ahead of "a" and "b". The .txt file is left out.
  const std::vector<std::string> expected = {
      Folder() + "/c_1_1_2021_10_00.ksg", Folder() + "/z_1_1_2021_10_00.ksg",
      Folder() + "/a_1_1_2021_10_00.kxg", Folder() + "/b_1_1_2021_10_00.kxg"};
  EXPECT_EQ(Registry().GetSavedGames(), expected);
  LogCapture log;
  // Deleting a file that does not exist is logged as an error and does not throw.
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
  // This is what gives the otherwise empty component a reason to be written: its parent has to be
  // stored.
  bool SaveHierarchy() override { return true; }
};

TEST_F(SaveGameTest, OnlyComponentsWithSomethingToStoreAreWritten) {
  auto* room = GameObject::Create("Raum 2")->AddComponent<Lamp>("Room2");
  GameObject::Create("Lampe")->AddComponent<Lamp>("Lamp1");
  auto* shelf = GameObject::Create("Regal", room->GetTransform())->AddComponent<Shelf>("Shelf1");
  shelf->Tag = "Vorrat";
  auto* required = GameObject::Create("Akte")->AddComponent<Lamp>("File1");
  // Required ids alone are enough to earn a record, even though the component has no other state.
  required->RequiredObjects = {"Room2"};
  const auto data = UniqueIDManager::LoadFromLocation(Registry().SaveGame("leer"));
  const auto& records = data->saveGameData;
  // An object's name is no reason to write a record. The room is left out although the shelf's
  // record refers to it.
  EXPECT_FALSE(records.ContainsKey("Room2"));
  EXPECT_FALSE(records.ContainsKey("Lamp1"));
  ASSERT_TRUE(records.ContainsKey("Shelf1"));
  const SaveGameData& s = *records.At("Shelf1");
  // The parent is stored by its id "Room2", not by its object name "Raum 2".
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
  // The path is returned at once although the file is not written yet, so a returned path is no
  // proof of a saved file.
  const std::string path = Registry().SaveGame("block");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(Registry().Saving);
  // While the save is pending the clock keeps running, so that whatever holds the block can
  // finish. It stops only when the file has been written.
  EXPECT_EQ(Manager::GetManager<TimeManager>()->Clockspeed(), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "Saving game state rescheduled, because some components need some time to finish the "
                           "coroutines: \nKamerafahrt zum Bett"));
  // A frame that ends with the block still held must leave the save pending.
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
    // Runs after a good save has been made, so the fault it sets up meets only the second save.
    std::function<void(SaveGameTest&)> arrange;
    const char* error;  // part of the logged error
  };
  const Case cases[] = {
      {"not the desktop player", [](SaveGameTest&) { platform::engine::Platform::SetDesktopPlayerOverride(false); },
       "Saving on this Platform is not yet supported!"},
      {"a runtime object under a parent without id",
       [](SaveGameTest& t) {
         // The new parent carries no UniqueID component, so there is no id by which the file could
         // name it.
         auto* trolley = t.Registry().Instantiate("Prefabs/Trolley");
         trolley->GetTransform()->SetParent(GameObject::Create("Flur")->GetTransform());
       },
       "needs a UniqueID object as parent [Flur]"},
      {"a text XML cannot hold",
       [](SaveGameTest& t) { t.Registry().GetObjectByUniqueID("Bed1")->Tag = std::string("Bett\x01", 5); },
       "a character that XML cannot hold"},
      {"the file cannot be written",
       [](SaveGameTest& t) {
         // A folder that already bears the temporary file's name makes opening that file fail. The
         // stamp in it has to match the clock set for the second save, 14:07.
         fs::create_directories(t.Folder() + "/kaputt_5_3_2021_14_07.ksg.tmp");
       },
       "Could not write the save game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::RunResetHooks();
    // Takes back the override of the first case, so that the good save in the next cases can
    // succeed.
    platform::engine::Platform::SetDesktopPlayerOverride(std::nullopt);
    Register();
    platform::Paths::SetApplicationDataFolder(m_root);
    // The cases share one temporary root, so files and folders left by the previous case have to
    // go.
    fs::remove_all(Folder());
    BuildAuthored();
    platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 0));
    const std::string old = Registry().SaveGame("kaputt");
    ASSERT_TRUE(fs::exists(old));
    // Seven minutes later the save gets another file name, so the old file and the failed new one
    // can be checked separately.
    clock.Set(LocalTime(2021, 3, 5, 14, 7));
    c.arrange(*this);
    LogCapture log;
    const std::string path = Registry().SaveGame("kaputt");
    // SaveGame is expected to return normally even when it fails. Success shows in the file and
    // the log.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(old)) << "the previous save stays";
    // The flag must be cleared on failure as well, otherwise the game would look as if it were
    // still saving.
    EXPECT_FALSE(Registry().Saving);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, c.error));
  }
}

TEST_F(SaveGameTest, AnEmptySaveFolderIsRefused) {
  BuildAuthored();
  Registry().SaveGamePath = std::string();
  LogCapture log;
  EXPECT_EQ(Registry().SaveGame("leer"), "");
  // A refusal before anything is collected must also leave the flag clear.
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
  // The last entry needs its explicit length of 9 (four letters, the zero byte and ".ksg"),
  // because a plain literal would end at the zero byte. The log shows that byte as \x00.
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
    // Runs one frame in case a refused save was put off to the end of the frame instead of being
    // dropped.
    Engine::Step(0.02);
  }
  // Searches the whole temporary root and not just the save folder, because a name such as
  // "../draußen" would put its file beside that folder.
  for (const auto& entry : fs::recursive_directory_iterator(m_root))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
  // Dots, blanks and umlauts inside a name are plain.
  for (const char* name : {"Visite am Morgen", "Übergabe.2", "...Nacht"}) {
    SCOPED_TRACE(name);
    // Only the names "." and ".." themselves are refused for their dots, so "...Nacht" is a valid
    // name.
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
    // The strict decoder takes no white space, so the packed text has to be one unbroken line.
    EXPECT_EQ(packed.find_first_of("\r\n "), std::string::npos);
    const std::string block = platform::Base64DecodeStrict(packed).value();
    ASSERT_GE(block.size(), 4u);
    // The length is stored in four bytes, lowest first: 70000 is 0x00011170 and is stored as 70 11
    // 01 00. The casts to an unsigned byte stop values above 0x7F from being sign-extended, and
    // the top byte is widened before the shift so that it cannot reach the sign bit of an int.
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
  // A gzip stream ends with a four-byte CRC followed by a four-byte length. The sixth byte from
  // the end lies in the CRC, so the data and the length stay intact and only the checksum is
  // wrong.
  badCrc[badCrc.size() - 6] ^= 0x55;
  std::string badData = gzip;
  // The fixed gzip header takes ten bytes, so index 12 lies behind it.
  badData[12] ^= 0x7F;
  const std::uint32_t n = static_cast<std::uint32_t>(text.size());
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  // The prefix must match the text exactly: one less and one more are both refused. A prefix of
  // 0xFFFFFFF0 is turned down by the limit on the length. Cutting nine bytes removes the
  // eight-byte trailer and one byte more.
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
      // Reached only if no exception was thrown. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "read";
    } catch (const platform::IOException& e) {
      EXPECT_NE(e.MessageText().find("The save game [" + path + "] cannot be read"), std::string::npos);
      EXPECT_NE(e.MessageText().find(c.reason), std::string::npos) << e.MessageText();
    }
  }
  // The intact bytes under the same path must load, which ties the failures above to the damage
  // and not to the file's name or place.
  WriteFile(path, Packed(n, gzip));
  EXPECT_TRUE(UniqueIDManager::LoadFromLocation(path)->saveGameData.Empty());
}

// Components whose records name each other's ids as required.
class Needy : public UniqueID {
public:
  using UniqueID::UniqueID;
  // Points to a counter shared by the components of one case, so that their load positions can be
  // compared. It may stay null when the order does not matter.
  int* order = nullptr;
  // -1 means that Load has not been called.
  int loadedAt = -1;
  // The counter is read before it is raised, so the first component loaded gets 0. Without a
  // counter, 0 simply marks the component as loaded.
  void Load(const Ptr<LoadGameData>&) override { loadedAt = order ? (*order)++ : 0; }
};

TEST_F(SaveGameTest, RequiredIdsOrderTheLoadPasses) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> records;  // id, required ids
    std::vector<std::string> loadOrder;                                     // empty: the load aborts
  };
  // A record waits for a required id only if that id has a record of its own, so "Elsewhere"
  // delays nothing. In the chain, C goes first, then B, then A, although they are stored the other
  // way round. In a ring no record can ever go first.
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
      // Each record gets a live component with the same id, because the load waits until the saved
      // ids are present in the scene.
      needy.push_back(GameObject::Create(id)->AddComponent<Needy>(id));
      needy.back()->order = &order;
    }
    const std::string path = Folder() + "/ring_1_1_2021_10_00.ksg";
    UniqueIDManager::WriteDataToXML(data, path);
    UniqueIDManager::pathToLoad = path;
    LogCapture log;
    RunLoad();
    if (c.loadOrder.empty()) {
      // A pass that loads nothing uses up a retry. The counter is logged as 1, then as 0, and
      // after that the load aborts.
      EXPECT_EQ(log.Texts(LogLevel::Warning), (std::vector<std::string>{"Retry counter: 1", "Retry counter: 0"}));
      EXPECT_TRUE(log.ContainsPart(LogLevel::Error,
                                   "The loaded objects list does not increase, which is an indicator for an error. "
                                   "Aborting now!\nAlreadyLoaded: 0\nsgd.count: "));
      // An abort must leave the components in the ring untouched: none of them is loaded halfway.
      for (const Needy* n : needy) EXPECT_EQ(n->loadedAt, -1);
    } else {
      EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
      // The position in loadOrder is the expected counter value: for the chain, C has 0, B has 1
      // and A has 2.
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
    // Stands for a component whose own load goes wrong. The routine has to log this and carry on
    // with the other records.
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
  // No component with the id "Late" is made yet, so the routine finds a saved id without an
  // object.
  GameObject::Create("Broken")->AddComponent<Stubborn>("Broken");
  auto* fine = GameObject::Create("Fine")->AddComponent<Needy>("Fine");
  LogCapture log;
  auto handle = Registry().StartCoroutine(Registry().LoadSaveGame());
  // 120 frames of 0.02 make 2.4 seconds of game time, in which the routine has to go on waiting
  // and must not give up.
  for (int frame = 0; frame < 120; ++frame) Engine::Step(0.02);
  EXPECT_TRUE(handle.IsRunning());
  // One absent id holds back the whole load, including components that are already there.
  EXPECT_EQ(fine->loadedAt, -1);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Waiting for ID [Late]"));
  // The waiting message names only ids that are absent from the scene.
  EXPECT_FALSE(log.Contains(LogLevel::Information, "Waiting for ID [Fine]"));
  GameObject::Create("Late")->AddComponent<Needy>("Late");
  for (int frame = 0; frame < 60 && handle.IsRunning(); ++frame) Engine::Step(0.02);
  EXPECT_FALSE(handle.IsRunning());
  // Loaded in spite of the exception thrown for "Broken". The value is 0 because this component
  // has no order counter.
  EXPECT_EQ(fine->loadedAt, 0);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "An error occurred while loading the gamestate: Loading ID [Broken]"));
}

TEST_F(SaveGameTest, WithoutAPendingLoadTheRoutineSkips) {
  LogCapture log;
  // RunLoad also asserts that the routine ended, so a skipped load must finish instead of waiting
  // for a path.
  RunLoad();
  EXPECT_TRUE(log.Contains(LogLevel::Information, "pathToLoad is null, skipping"));
}

// ---- The file itself: a rich ward is written exactly as the stored file.

enum class Shift { Early = 0, Late = 1, Night = 2 };

// A note of the ward round; notes may point at each other in a ring.
class RoundNote : public platform::Reflectable, public ISavable {
public:
  Str Text;
  Ptr<RoundNote> Next;
  // Not a registered field: it travels only through Save and Load, while Text and Next are stored
  // as marked fields. The class therefore exercises both ways at once.
  std::string remark;
  void Load(const Ptr<XmlData>& data) override { remark = data ? data->GetStr("remark").value_or("") : ""; }
  Ptr<XmlData> Save() override {
    auto node = std::make_shared<XmlData>();
    node->Add("remark", Str(remark));
    return node;
  }
};

// A plain record, stored as its own XML text.
class Reading : public platform::Reflectable {
public:
  // Neither field gets a Save mark when it is registered, and the class does not implement
  // ISavable. Only the field of the round that holds the reading is marked.
  std::int32_t Pulse = 0;
  float Temperature = 0.0f;
};

// The ward round: it holds every bed's chart, a ring of notes, a reading it
// shares with the other round and values of every kind.
class Round : public UniqueID {
public:
  using UniqueID::UniqueID;
  std::vector<Ptr<Chart>> Charts;
  Ptr<RoundNote> First;
  Ptr<Reading> Last;
  Serialization::SerializableDictionary<std::string, std::int32_t> Doses;
  std::vector<Str> Names;
  Shift When = Shift::Early;
  bool Done = false;
  float Hours = 0.0f;
  std::string Remark;
};

// The stored file and log were written for this number of beds, so changing it makes the
// byte-for-byte test fail.
constexpr int kRichBeds = 9;

void RegisterRich() {
  // Stands outside the once-only part because the trolley template has to be registered again
  // after an engine reset.
  Register();
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TypeRegistry::Global().AddModule("wardscene_rich", [](platform::TypeModule& m) {
      m.Enum<Shift>("Shift", {{Shift::Early, "Early"}, {Shift::Late, "Late"}, {Shift::Night, "Night"}})
          .Namespace("Ward");
      m.Class<RoundNote>("RoundNote")
          .Namespace("Ward")
          .Field("Text", &RoundNote::Text).Save()
          .Field("Next", &RoundNote::Next).Save();
      m.Class<Reading>("Reading")
          .Namespace("Ward")
          .Field("Pulse", &Reading::Pulse)
          .Field("Temperature", &Reading::Temperature);
      m.Class<Round>("WardRound")
          .Namespace("Ward")
          .NoFactory()
          .Field("Charts", &Round::Charts).Save()
          .Field("First", &Round::First).Save()
          .Field("Last", &Round::Last).Save()
          .Field("Doses", &Round::Doses).Save()
          .Field("Names", &Round::Names).Save()
          .Field("When", &Round::When).Save()
          .Field("Done", &Round::Done).Save()
          .Field("Hours", &Round::Hours).Save()
          .Field("Remark", &Round::Remark).Save();
    });
  });
}

// The authored rich ward: the beds of the small ward and two rounds.
void BuildRich() {
  BuildAuthored(kRichBeds);
  // Both rounds share an object name, so only their ids tell them apart.
  GameObject::Create("Visite")->AddComponent<Round>("Round1");
  GameObject::Create("Visite")->AddComponent<Round>("Round2");
}

// The rich ward after a session of play: texts XML must escape, a second
// trolley, the rounds holding the beds' charts, a ring of two notes and one
// reading shared by both rounds.
void PlayRich() {
  // Has to run first: it sets up the charts used below and makes the trolley with 12 supplies. The
  // loading test expects that trolley ahead of the one with -3.
  Play(kRichBeds);
  auto& registry = *UniqueIDManager::Instance();
  registry.Instantiate("Prefabs/Trolley")->GetComponent<Trolley>()->Supplies = -3;
  auto* bed2 = static_cast<BedSpot*>(registry.GetObjectByUniqueID("Bed2"));
  // Angle brackets, an ampersand, quotes and "]]>" all have a meaning in XML, so these texts come
  // back unchanged only if they are escaped correctly.
  bed2->GetGameObject()->SetName("Bett <2> & \"Ecke\"");
  bed2->Tag = "Flur 'Süd' ]]>";
  bed2->Patient->Note = "Ä&Ö<Ü> \"gut\"\ttab";
  auto* round1 = static_cast<Round*>(registry.GetObjectByUniqueID("Round1"));
  auto* round2 = static_cast<Round*>(registry.GetObjectByUniqueID("Round2"));
  // Goes backwards so that the list order differs from the order of the beds: bed 9 lands at index
  // 0 and bed 1 at index 8.
  for (int i = kRichBeds; i >= 1; --i)
    round1->Charts.push_back(static_cast<BedSpot*>(registry.GetObjectByUniqueID("Bed" + std::to_string(i)))->Patient);
  // A null entry must keep its place in the list, which therefore holds ten entries for nine beds.
  round1->Charts.push_back(nullptr);
  auto a = std::make_shared<RoundNote>();
  auto b = std::make_shared<RoundNote>();
  a->Text = "Blutdruck messen";
  a->remark = "früh";
  // An absent text, in contrast to an empty one. The list of names below holds both kinds and they
  // must stay distinct.
  b->Text = std::nullopt;
  b->remark = "spät & dringend";
  a->Next = b;
  // Closes the ring. The two rounds enter it at different notes, so a writer that simply followed
  // the pointers would never finish. The notes now own each other and are not freed until
  // BreakRing cuts a link.
  b->Next = a;
  round1->First = a;
  round2->First = b;
  auto reading = std::make_shared<Reading>();
  reading->Pulse = 72;
  reading->Temperature = 37.25f;
  round1->Last = reading;
  round2->Last = reading;
  round1->Doses.Set("Heparin", 5000);
  round1->Doses.Set("Paracetamol", 1000);
  round1->Names = {Str("Müller"), std::nullopt, Str("")};
  round1->When = Shift::Night;
  round1->Done = true;
  // 0.1 has no exact binary form, unlike 37.25 above, so this value tests how floats are written.
  // The second round adds a negative number with an exponent.
  round1->Hours = 0.1f;
  round1->Remark = "Übergabe <18:00>";
  // Gives the round's record required ids, so its load has to wait for the records of this bed and
  // this monitor.
  round1->RequiredObjects = {"Bed1", "Monitor2"};
  round2->When = Shift::Late;
  round2->Hours = -1.5e-7f;
}

// Breaks the ring of notes of the first round, so that the notes can go.
void BreakRing() {
  // Cutting one of the two links is enough: with it gone, the notes are freed together with the
  // rounds that hold them. An absent round or note is passed over.
  if (auto* round = static_cast<Round*>(UniqueIDManager::Instance()->GetObjectByUniqueID("Round1")))
    if (round->First) round->First->Next.reset();
}

// The same text with the save file's own path written as "@PATH@", so that
// a file from any folder compares with the stored one.
std::string WithoutPath(std::string text, const std::string& path) {
  // The search goes on from the place just replaced. It comes to an end because the marker does
  // not itself contain the path.
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
    text.replace(at, path.size(), "@PATH@");
  return text;
}

// This file and the log below record the result of BuildRich and PlayRich at the pinned time. A
// change to either function, or to the small ward under them, changes both files.
constexpr const char* kRichWardFile = "baselib/tests/data/rich_ward.ksg";
constexpr const char* kRichWardLogFile = "baselib/tests/data/rich_ward_save_log.txt";

TEST_F(SaveGameTest, ARichWardIsWrittenByteForByteAsTheStoredFileInBothForms) {
  const std::string expected = ReadFile(kRichWardFile);
  ASSERT_FALSE(expected.empty()) << kRichWardFile << " is missing";
  const std::string expectedLog = ReadFile(kRichWardLogFile);
  ASSERT_FALSE(expectedLog.empty()) << kRichWardLogFile << " is missing";
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "kxg" : "ksg");
    platform::testing::RunResetHooks();
    // The clock's start date is saved too.
    platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
    RegisterRich();
    platform::Paths::SetApplicationDataFolder(m_root);
    BuildRich();
    PlayRich();
    std::string lines;
    // Collects the lines in the form of the stored log: the number of the log type, a blank, the
    // text and a line end.
    Registry().Logger = [&lines](UniqueIDManager::LogType type, const std::string& text) {
      lines += platform::num::FormatInt(static_cast<int>(type)) + " " + text + "\n";
    };
    Registry().CompressSaveGames = compressed;
    const std::string path = Registry().SaveGame("visite");
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string bytes = ReadFile(path);
    // Both forms are compared with the same stored text, so compression must not alter a single
    // byte of the XML.
    const std::string xml = compressed ? UniqueIDManager::DecompressString(bytes) : bytes;
    // Compares inside EXPECT_TRUE, so a mismatch prints the short message and not two whole files.
    EXPECT_TRUE(WithoutPath(xml, path) == expected) << "the file differs from " << kRichWardFile;
    // The second form replaces the first file, which adds a line.
    if (!compressed) {
      // The size line follows the path's length; it must state the file's size.
      const std::string size = "SaveGame size in bytes: " + std::to_string(bytes.size()) + "\n";
      const std::size_t at = lines.find(size);
      ASSERT_NE(at, std::string::npos) << size;
      lines.replace(at, size.size(), "SaveGame size in bytes: @SIZE@\n");
      EXPECT_EQ(WithoutPath(lines, path), expectedLog);
    }
    // Cut here because the next round of the loop throws the scene away, and the two notes would
    // otherwise keep each other alive.
    BreakRing();
  }
}

// The digest of a text as lowercase hex.
std::string Sha1Hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : platform::Sha1(text)) {
    // The high half of the byte comes first, so 0xE0 gives "e0". The digits are lowercase, as in
    // the digest they are compared with.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
  }
  return out;
}

TEST_F(SaveGameTest, AWardOfManyBedsIsWrittenAsBefore) {
  // 300 beds: the save and the reference table at a size where every look-up
  // goes through its index; the digest is that of the stored file's text.
  constexpr int kBeds = 300;
  platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
  platform::testing::RunResetHooks();
  Register();
  platform::Paths::SetApplicationDataFolder(m_root);
  BuildAuthored(kBeds);
  Play(kBeds);
  const std::string path = Registry().SaveGame("station");
  const std::string xml = ReadFile(path);
  ASSERT_FALSE(xml.empty()) << path;
  // The path is replaced before hashing, since the temporary folder would otherwise change the
  // digest. A mismatch shows only that the text differs, not where.
  EXPECT_EQ(Sha1Hex(WithoutPath(xml, path)), "e0f107540641c52d829e59e0b5d57671c24fd932");
}

// A file whose saved state nests deeper than an XML document may.
class DeepFile : public UniqueID {
public:
  using UniqueID::UniqueID;
  Ptr<SaveGameData> Save() override {
    auto record = std::make_shared<SaveGameData>();
    Ptr<XmlData> node = record->XmlData;
    // Add returns the new child, so each turn goes one level deeper. 100 levels stay below the 256
    // that the text check allows, so the failure comes from the XML writer, when part of the file
    // is already out.
    for (int i = 0; i < 100; ++i) node = node->Add("tiefer");
    return record;
  }
};

TEST_F(SaveGameTest, AWriteThatFailsAfterPartOfTheFileKeepsTheStoredSaveAndNoTemporary) {
  platform::ScopedWallClock clock(LocalTime(2021, 3, 5, 14, 7));
  BuildAuthored(100);
  Play(100);
  const std::string path = Registry().SaveGame("tief");
  // Kept in memory, because the failing save aims at the same path.
  const std::string stored = ReadFile(path);
  ASSERT_GT(stored.size(), std::size_t{1} << 20) << "large enough to be written in several pieces";
  // The failing record comes last, after most of the document.
  GameObject::Create("Akte")->AddComponent<DeepFile>("Deep1");
  LogCapture log;
  // As the clock stands still, the target is the stored save itself. It survives only if the new
  // text goes to another file first and replaces the old one after it is complete. The path is
  // returned although this save fails.
  EXPECT_EQ(Registry().SaveGame("tief"), path) << "the same minute: the same file";
  EXPECT_FALSE(Registry().Saving);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "There was an error generating the XML document."));
  EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "Game Saved to: "));
  EXPECT_TRUE(ReadFile(path) == stored) << "the stored save is unchanged";
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // A single entry in the folder: the stored save, with no leftover under any other name.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(SaveGameTest, TheTextCheckNamesThePlaceOfTheFirstTextXmlCannotHold) {
  struct Case {
    const char* name;
    std::function<void(SaveGameData&)> arrange;
    std::string error;  // empty: the record passes
  };
  auto deep = [](SaveGameData& r, int levels) {
    Ptr<XmlData> node = r.XmlData;
    // Each Add goes one level down, so the chain below the record's root gets exactly the given
    // number of levels.
    for (int i = 0; i < levels; ++i) node = node->Add("a");
  };
  // The message names the place as the id followed by the keys down to the bad text, joined by
  // slashes. A bad tag belongs to the record itself, so only the id appears. U+FFFD is a legal XML
  // character and passes, while U+FFFE is not. The depth limit lies between 256 and 257 levels,
  // and its message lists all 257 keys.
  const Case cases[] = {
      {"umlauts, a stored replacement character, tab and line ends",
       [](SaveGameData& r) { r.XmlData->Add("Notiz")->Add("Text", "Übergabe \xEF\xBF\xBD\t\r\n"); }, ""},
      {"a control character in a node's text",
       [](SaveGameData& r) { r.XmlData->Add("Notiz")->Add("Text", "Bett\x01"); },
       "The save game cannot hold the text of Bed1/Notiz/Text: it has a character that XML cannot hold"},
      {"bytes that are not UTF-8 in a key",
       [](SaveGameData& r) { r.XmlData->Add("Notiz")->Add("M\xFCller", "x"); },
       "The save game cannot hold the text of Bed1/Notiz/M\xFCller: it has a character that XML cannot hold"},
      {"U+FFFE deep down",
       [](SaveGameData& r) { r.XmlData->Add("a")->Add("b")->Add("c", "\xEF\xBF\xBE"); },
       "The save game cannot hold the text of Bed1/a/b/c: it has a character that XML cannot hold"},
      {"a control character in the record's tag",
       [](SaveGameData& r) { r.Tag = std::string("Flur\x1F"); },
       "The save game cannot hold the text of Bed1: it has a character that XML cannot hold"},
      {"256 levels pass", [&deep](SaveGameData& r) { deep(r, 256); }, ""},
      {"257 levels are too deep", [&deep](SaveGameData& r) { deep(r, 257); },
       "The saved state of Bed1" + [] { std::string keys; for (int i = 0; i < 257; ++i) keys += "/a"; return keys; }() +
           " is nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UniqueIDManager::GSMData data;
    auto record = std::make_shared<SaveGameData>();
    c.arrange(*record);
    data.saveGameData.Set("Bed1", record);
    if (c.error.empty()) {
      EXPECT_NO_THROW(baselib::CheckSaveGameText(data));
      continue;
    }
    try {
      baselib::CheckSaveGameText(data);
      // Reached only when the check lets a bad record through.
      ADD_FAILURE() << "the check passed";
    } catch (const platform::InvalidOperationException& e) {
      EXPECT_EQ(e.MessageText(), c.error);
    }
  }
}

TEST_F(SaveGameTest, TheStoredRichWardLoadsIntoTheSameWard) {
  const std::string stored = ReadFile(kRichWardFile);
  ASSERT_FALSE(stored.empty()) << kRichWardFile << " is missing";
  platform::testing::RunResetHooks();
  RegisterRich();
  platform::Paths::SetApplicationDataFolder(m_root);
  fs::create_directories(Folder());
  const std::string path = Folder() + "/visite_5_3_2021_14_07.ksg";
  std::string text = stored;
  // The reverse of WithoutPath: each marker, six characters long, becomes the real path of the
  // file in this run's folder.
  for (std::size_t at = text.find("@PATH@"); at != std::string::npos; at = text.find("@PATH@", at))
    text.replace(at, 6, path);
  WriteFile(path, text);
  UniqueIDManager::pathToLoad = path;
  // Only the authored scene is built and PlayRich is not called, so the played values checked
  // below must come from the file.
  BuildRich();
  LogCapture log;
  RunLoad();
  // The streamed part is evaluated only when the expectation fails. The list then has an entry, so
  // front() is valid.
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
  auto& r = Registry();
  auto* round1 = static_cast<Round*>(r.GetObjectByUniqueID("Round1"));
  auto* round2 = static_cast<Round*>(r.GetObjectByUniqueID("Round2"));
  ASSERT_TRUE(round1 && round2);
  ASSERT_EQ(round1->Charts.size(), static_cast<std::size_t>(kRichBeds + 1));
  for (int i = 1; i <= kRichBeds; ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i);
    auto* bed = static_cast<BedSpot*>(r.GetObjectByUniqueID("Bed" + n));
    auto* patient = static_cast<PatientSpot*>(r.GetObjectByUniqueID("Patient" + n));
    auto* monitor = static_cast<Monitor*>(r.GetObjectByUniqueID("Monitor" + n));
    ASSERT_TRUE(bed && patient && monitor && bed->Patient && bed->End && patient->End);
    EXPECT_EQ(bed->Patient, patient->Record);
    // The list was filled backwards: for i = 9 the index is 0, for i = 1 it is 8. Comparing
    // pointers proves that the list holds the bed's own chart and not an equal copy.
    EXPECT_EQ(round1->Charts[static_cast<std::size_t>(kRichBeds - i)], bed->Patient) << "one chart, three holders";
    EXPECT_EQ(bed->End->GetCounterpartDONOTUSE(), patient->End.get());
    EXPECT_EQ(patient->End->Get(), i);
    EXPECT_EQ(monitor->GetTransform()->Parent(), bed->GetTransform());
    EXPECT_EQ(monitor->Rate, 80 + i);
  }
  EXPECT_EQ(round1->Charts.back(), nullptr);
  auto* bed2 = static_cast<BedSpot*>(r.GetObjectByUniqueID("Bed2"));
  EXPECT_EQ(bed2->Name(), "Bett <2> & \"Ecke\"");
  EXPECT_EQ(bed2->Tag, "Flur 'Süd' ]]>");
  EXPECT_EQ(bed2->Patient->Note, "Ä&Ö<Ü> \"gut\"\ttab");
  ASSERT_TRUE(round1->First && round2->First);
  EXPECT_EQ(round1->First->Next, round2->First);
  // Checked from both sides, since each round enters the ring at a different note.
  EXPECT_EQ(round2->First->Next, round1->First) << "the ring of notes closes again";
  EXPECT_EQ(round1->First->Text, Str("Blutdruck messen"));
  EXPECT_EQ(round2->First->Text, std::nullopt);
  EXPECT_EQ(round2->First->remark, "spät & dringend");
  ASSERT_TRUE(round1->Last);
  EXPECT_EQ(round1->Last, round2->Last) << "the reading is one object again";
  EXPECT_EQ(round1->Last->Pulse, 72);
  EXPECT_EQ(round1->Last->Temperature, 37.25f);
  EXPECT_EQ(round1->Doses.Count(), 2u);
  EXPECT_EQ(round1->Doses.At("Paracetamol"), 1000);
  EXPECT_EQ(round1->Names, (std::vector<Str>{Str("Müller"), std::nullopt, Str("")}));
  EXPECT_EQ(round1->When, Shift::Night);
  EXPECT_TRUE(round1->Done);
  // Compared exactly, without a tolerance: the written digits must give back the very same float.
  EXPECT_EQ(round1->Hours, 0.1f);
  EXPECT_EQ(round1->Remark, "Übergabe <18:00>");
  EXPECT_EQ(round2->When, Shift::Late);
  EXPECT_EQ(round2->Hours, -1.5e-7f);
  const auto trolleys = r.GetUniqueIDComponents<Trolley>();
  ASSERT_EQ(trolleys.size(), 2u);
  // The order of the two runtime objects has to survive as well: first the trolley from Play, then
  // the one from PlayRich.
  EXPECT_EQ(trolleys[0]->Supplies, 12);
  EXPECT_EQ(trolleys[1]->Supplies, -3);
  // A shared object is stored with the number of its holders. Reaching 0 shows that each stored
  // reference was handed out again during the load.
  for (const auto& entry : r.objects_to_save) EXPECT_EQ(entry.counter, 0) << entry.ID << " counted down to 0";
  // The load has closed the ring again, so it has to be cut here just as after a played session.
  BreakRing();
}

}  // namespace
