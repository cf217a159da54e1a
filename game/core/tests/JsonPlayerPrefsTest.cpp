/*
 * Tests a key-value store kept in a JSON file, comparing what is set, what stands in the file and
 * what is read back. Each test creates its StoreFolder before it first asks for the store and then
 * inspects or replaces the file through that folder. A value is itself JSON text held in a JSON
 * string, which is why strings appear with escaped quotes. Failures are handled by kind: an
 * unreadable value gives a default and a log line, a failed save throws, and a corrupt file is
 * moved aside.
 */
#include "game/core/JsonPlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "game/core/ProgressionData.h"
#include "game/core/tests/StoreFolder.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

using gametest::StoreFolder;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// A store with every kind of value the game keeps, as it is written.
const char* const kFixtureFile =
    "{\"playerPrefs\":["
    "{\"key\":\"characterChosen\",\"value\":\"true\"},"
    "{\"key\":\"characterSelectionName\",\"value\":\"\\\"Dr. Jana Kühn\\\"\"},"
    "{\"key\":\"selectedModel\",\"value\":\"\\\"Doc_Female_02\\\"\"},"
    "{\"key\":\"soundVolume\",\"value\":\"-80.0\"},"
    "{\"key\":\"musicVolume\",\"value\":\"-12.5\"},"
    "{\"key\":\"ProgressionData\",\"value\":\"{\\\"LastSelectedScenarioPackID\\\":\\\"SP_Grundlagen\\\","
    "\\\"ScenarioProgression\\\":[{\\\"ScenarioPackID\\\":\\\"SP_Grundlagen\\\",\\\"ScenarioScores\\\":["
    "{\\\"ScenarioID\\\":\\\"SC_Pneumonie\\\",\\\"Score\\\":87.5,\\\"Unlocked\\\":true},"
    "{\\\"ScenarioID\\\":\\\"SC_Synkope\\\",\\\"Score\\\":0.0,\\\"Unlocked\\\":false}],"
    "\\\"ContentDownloaded\\\":false}],\\\"NumDocHints\\\":4,\\\"RatingRequestShown\\\":false}\"}"
    "]}\n";

// Builds the object whose JSON stands in kFixtureFile, so the two must be changed together.
// ContentDownloaded and RatingRequestShown are left at their defaults and appear as false in the
// file.
Ptr<ProgressionData> FixtureProgression() {
  auto data = std::make_shared<ProgressionData>();
  data->LastSelectedScenarioPackID = std::string("SP_Grundlagen");
  auto pack = std::make_shared<ScenarioProgressionData>();
  pack->ScenarioPackID = std::string("SP_Grundlagen");
  pack->ScenarioScores = {std::make_shared<ScenarioScoreData>(ScenarioScoreData{std::string("SC_Pneumonie"), 87.5f, true}),
                          std::make_shared<ScenarioScoreData>(ScenarioScoreData{std::string("SC_Synkope"), 0.0f, false})};
  data->ScenarioProgression.push_back(pack);
  data->NumDocHints = 4;
  return data;
}

// The entries stand in the file in the order of these calls. Comparing bytes also pins member
// order, number format and the final line break.
TEST(JsonPlayerPrefsTest, WritesTheFixtureStoreByteForByte) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  // With true as the last argument the value is written to the file at once, so the test needs no
  // separate Save.
  store.SetValue("characterChosen", true, true);
  store.SetValue("characterSelectionName", Str("Dr. Jana Kühn"), true);
  store.SetValue("selectedModel", Str("Doc_Female_02"), true);
  store.SetValue("soundVolume", -80.0f, true);
  store.SetValue("musicVolume", -12.5f, true);
  store.SetValue("ProgressionData", FixtureProgression(), true);
  EXPECT_EQ(folder.Read(), kFixtureFile);
}

TEST(JsonPlayerPrefsTest, ReadsTheFixtureStore) {
  StoreFolder folder;
  // A byte-order mark and members beside "playerPrefs" are accepted.
  folder.Write(std::string("\xEF\xBB\xBF") + std::string(kFixtureFile).insert(1, "\"version\":3,"));
  auto& store = JsonPlayerPrefs::Instance();
  EXPECT_TRUE(store.GetValue<bool>("characterChosen"));
  EXPECT_EQ(store.GetValue<Str>("characterSelectionName"), Str("Dr. Jana Kühn"));
  EXPECT_EQ(store.GetValue<float>("soundVolume"), -80.0f);
  EXPECT_EQ(store.GetValue<float>("musicVolume"), -12.5f);
  const auto progression = store.GetValue<Ptr<ProgressionData>>("ProgressionData");
  ASSERT_TRUE(progression);
  // Both sides are compared as JSON text, since the pointers refer to different objects.
  EXPECT_EQ(json_text::Write(progression->ToJson()), json_text::Write(FixtureProgression()->ToJson()));
  // Saving gives the plain fixture again: the byte-order mark and the "version" member are
  // accepted but not kept.
  store.Save();
  EXPECT_EQ(folder.Read(), kFixtureFile);
}

// An unset key reads as false, zero, an empty optional or a null pointer, depending on the type.
// Reading must not create an entry or a file.
TEST(JsonPlayerPrefsTest, UnsetKeysGiveTheDefaults) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  EXPECT_FALSE(store.GetValue<bool>("characterChosen"));
  EXPECT_EQ(store.GetValue<float>("soundVolume"), 0.0f);
  EXPECT_EQ(store.GetValue<int>("count"), 0);
  EXPECT_FALSE(store.GetValue<Str>("selectedModel").has_value());
  EXPECT_FALSE(store.GetValue<Ptr<ProgressionData>>("ProgressionData"));
  EXPECT_FALSE(store.HasKey("characterChosen"));
  EXPECT_FALSE(folder.Exists());
}

// The text has to be short and still give back the same 32-bit value. 0.1f widened to double is
// about 0.10000000149, yet "0.1" is enough to restore it. Whole numbers keep ".0", and very large
// or small ones use an exponent of at least two digits, as in "1e-07".
TEST(JsonPlayerPrefsTest, FloatsAreWrittenAsTheShortestTextOfTheir32BitValue) {
  struct Row {
    float value;
    const char* text;
  };
  const Row rows[] = {
      {-80.0f, "-80.0"}, {0.0f, "0.0"}, {100.0f, "100.0"}, {0.1f, "0.1"},
      {-12.5f, "-12.5"}, {1e20f, "1e+20"}, {3.4028235e38f, "3.4028235e+38"}, {1.0e-7f, "1e-07"},
  };
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // With false the change stays in memory, which is enough here because the entry is read from
    // the store itself.
    store.SetValue("soundVolume", row.value, false);
    JsonPlayerPrefs::PlayerPref entry;
    ASSERT_TRUE(store.TryGetPlayerPref("soundVolume", entry));
    EXPECT_EQ(entry.value, row.text);
    EXPECT_EQ(store.GetValue<float>("soundVolume"), row.value);
  }
}

// JSON has no form for NaN or infinity, so such a value is refused: an error is logged, the
// earlier value stays and the file is not changed.
TEST(JsonPlayerPrefsTest, ANumberWithoutJsonFormIsRefused) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("soundVolume", -20.0f, true);
  // The NaN sits two lists deep, so the refusal must also reach numbers nested in an object. The
  // object is then rejected as a whole and its key is not created.
  auto progression = std::make_shared<ProgressionData>();
  progression->ScenarioProgression.push_back(std::make_shared<ScenarioProgressionData>());
  progression->ScenarioProgression[0]->ScenarioScores.push_back(
      std::make_shared<ScenarioScoreData>(ScenarioScoreData{std::string("SC_A"), NAN, true}));
  const std::string before = folder.Read();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    // A new capture for each value keeps the count of one error from including earlier rounds.
    LogCapture log;
    store.SetValue("soundVolume", bad, true);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_EQ(store.GetValue<float>("soundVolume"), -20.0f);
  }
  LogCapture log;
  store.SetValue("ProgressionData", progression, true);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "[ProgressionData]"));
  EXPECT_FALSE(store.HasKey("ProgressionData"));
  EXPECT_EQ(folder.Read(), before);
}

// An existing entry is changed where it stands, so musicVolume stays ahead of soundVolume although
// it was set last.
TEST(JsonPlayerPrefsTest, SettingAKeyTwiceKeepsItsFirstPlace) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("musicVolume", -10.0f, true);
  store.SetValue("soundVolume", -5.0f, true);
  store.SetValue("musicVolume", -30.0f, true);
  EXPECT_EQ(folder.Read(),
            "{\"playerPrefs\":[{\"key\":\"musicVolume\",\"value\":\"-30.0\"},"
            "{\"key\":\"soundVolume\",\"value\":\"-5.0\"}]}\n");
}

// Reading and replacing act on the first of two equal keys, so the third entry still holds Doc_B
// after the change. Deleting has to remove both; otherwise Doc_B would surface as the value of a
// deleted key.
TEST(JsonPlayerPrefsTest, AKeyTwiceInTheFileAnswersWithTheFirstAndDeletesBoth) {
  StoreFolder folder;
  folder.Write(
      "{\"playerPrefs\":[{\"key\":\"selectedModel\",\"value\":\"\\\"Doc_A\\\"\"},"
      "{\"key\":\"characterChosen\",\"value\":\"true\"},"
      "{\"key\":\"selectedModel\",\"value\":\"\\\"Doc_B\\\"\"}]}\n");
  auto& store = JsonPlayerPrefs::Instance();
  EXPECT_EQ(store.GetValue<Str>("selectedModel"), Str("Doc_A"));
  // SetString stores the text as given, so the JSON quotes must be part of the argument.
  store.SetString("selectedModel", "\"Doc_C\"");
  EXPECT_EQ(store.PlayerPrefs()[2].value, "\"Doc_B\"");
  store.DeleteKey("selectedModel");
  EXPECT_FALSE(store.HasKey("selectedModel"));
  ASSERT_EQ(store.PlayerPrefs().size(), 1u);
  EXPECT_EQ(store.PlayerPrefs()[0].key, "characterChosen");
}

// Memory and file are cleared together. The file written afterwards holds the new key alone, which
// shows that no old entry was waiting to be saved again.
TEST(JsonPlayerPrefsTest, DeleteAllRemovesTheFileUntilTheNextSave) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("characterChosen", true, true);
  store.SetValue("soundVolume", -3.0f, true);
  ASSERT_TRUE(folder.Exists());
  store.DeleteAll();
  EXPECT_FALSE(folder.Exists());
  EXPECT_FALSE(store.HasKey("characterChosen"));
  EXPECT_FALSE(store.HasKey("soundVolume"));
  store.SetValue("selectedModel", Str("Doc_Male_01"), true);
  EXPECT_EQ(folder.Read(), "{\"playerPrefs\":[{\"key\":\"selectedModel\",\"value\":\"\\\"Doc_Male_01\\\"\"}]}\n");
}

TEST(JsonPlayerPrefsTest, AValueThatDoesNotReadGivesTheDefaultAndOneLogLine) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  struct Row {
    const char* value;
    std::function<bool()> isDefault;
    const char* type;
  };
  // The first text is not JSON at all. The others are valid JSON of the wrong kind, and in the
  // last one only a single field is wrong, which still gives null and not a half-filled object.
  const Row rows[] = {
      {"kein json", [&] { return !store.GetValue<bool>("k"); }, "bool"},
      {"\"laut\"", [&] { return store.GetValue<float>("k") == 0.0f; }, "float"},
      {"42", [&] { return !store.GetValue<Str>("k"); }, "string"},
      {"[1,2]", [&] { return !store.GetValue<Ptr<ProgressionData>>("k"); }, "ProgressionData"},
      {"{\"NumDocHints\":\"fünf\"}", [&] { return !store.GetValue<Ptr<ProgressionData>>("k"); }, "ProgressionData"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    store.SetString("k", row.value);
    LogCapture log;
    EXPECT_TRUE(row.isDefault());
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{std::string("Error while parsing the json string \n") + row.value +
                                       "\nto type " + row.type});
    // A failed read must not change the entry: its raw text stays in the store as it was.
    JsonPlayerPrefs::PlayerPref entry;
    ASSERT_TRUE(store.TryGetPlayerPref("k", entry));
    EXPECT_EQ(entry.value, row.value);
  }
}

// Saving goes through a temporary file, so a failure there leaves the real file untouched. The
// folder put in its place contains another one, so it cannot be removed the way a file or an empty
// folder can.
TEST(JsonPlayerPrefsTest, AFailedSaveKeepsThePreviousFile) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("soundVolume", -6.0f, true);
  const std::string saved = folder.Read();
  // The temporary file cannot be made where a folder stands.
  std::filesystem::create_directories(folder.File("SafeFile.json.tmp") + "/blocked");
  // Changes memory only, so the Save below is the first call to meet the obstacle.
  store.SetString("soundVolume", "-40.0");
  EXPECT_THROW(store.Save(), platform::IOException);
  EXPECT_THROW(store.SetValue("musicVolume", -1.0f, true), platform::IOException);
  EXPECT_EQ(folder.Read(), saved);
}

TEST(JsonPlayerPrefsTest, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  StoreFolder folder;
  // One text is cut off, one has an array at the top, and one has a number as its key. Being valid
  // JSON is not enough; the structure must fit too.
  const char* const broken[] = {"{\"playerPrefs\":[{\"key\":", "[1,2,3]\n",
                                "{\"playerPrefs\":[{\"key\":7,\"value\":\"true\"}]}"};
  // Each round has to find the next free name, so an earlier corrupt file is not overwritten.
  const char* const aside[] = {"SafeFile.json.corrupt", "SafeFile.json.corrupt.1", "SafeFile.json.corrupt.2"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(broken[i]);
    folder.Write(broken[i]);
    // Discards the loaded store so that the next Instance reads the file just written instead of
    // returning the store of the previous round.
    JsonPlayerPrefs::DropInstance();
    LogCapture log;
    auto& store = JsonPlayerPrefs::Instance();
    EXPECT_TRUE(store.PlayerPrefs().empty());
    EXPECT_FALSE(folder.Exists());
    EXPECT_EQ(folder.Read(aside[i]), broken[i]);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, std::string("It was moved aside as ") + aside[i]));
  }
  // The store stays usable after a corrupt file and writes under the normal name again.
  JsonPlayerPrefs::Instance().SetValue("characterChosen", true, true);
  EXPECT_EQ(folder.Read(), "{\"playerPrefs\":[{\"key\":\"characterChosen\",\"value\":\"true\"}]}\n");
}

TEST(JsonPlayerPrefsTest, ForceRelaodDropsWhatWasNotSaved) {
  StoreFolder folder;
  auto& store = JsonPlayerPrefs::Instance();
  store.SetValue("soundVolume", -8.0f, true);
  store.SetValue("musicVolume", -9.0f, false);
  // Fills the store again from the file: soundVolume was saved and returns as -8, while
  // musicVolume was set with false and is lost.
  JsonPlayerPrefs::ForceRelaod();
  // The object itself is kept and only its content replaced, so references that callers already
  // hold stay valid.
  EXPECT_EQ(&JsonPlayerPrefs::Instance(), &store);
  EXPECT_EQ(store.GetValue<float>("soundVolume"), -8.0f);
  EXPECT_FALSE(store.HasKey("musicVolume"));
  EXPECT_EQ(store.SavePath(), folder.File());
}

}  // namespace
