/*
 * Checks the player's progression: which packs are registered, which scenarios are unlocked, their
 * scores, and what of this reaches the store. Progression keeps its record in memory and saves it
 * as one text entry through JsonPlayerPrefs, so tests compare the file before and after a call or
 * drop the instances and read again. A StoreFolder comes first in each test that uses the store,
 * before the first call to Progression::Instance(). Most tests start from Registered(), which
 * registers and selects a pack of three scenarios.
 */
#include "game/core/Progression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/core/tests/StoreFolder.h"
#include "platform/core/Log.h"

using gametest::StoreFolder;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Builds a pack with a fixed name. The order of the scenarios matters, because the first one
// starts unlocked and the others are unlocked in this order.
ScenarioPackData Pack(const std::string& id, std::vector<std::string> scenarios) {
  ScenarioPackData pack;
  pack.ID = id;
  pack.Name = std::string("Grundlagen");
  for (auto& s : scenarios) pack.Scenarios.emplace_back(std::move(s));
  return pack;
}

const ScenarioPackData kBasics = Pack("SP_Grundlagen", {"SC_Pneumonie", "SC_Synkope", "SC_Appendizitis"});

// Registers the three-scenario pack and selects it.
Progression& Registered() {
  auto& progression = Progression::Instance();
  progression.UnlockScenarioPack(kBasics);
  // The calls that take no pack id, such as SetScore(scenario, score) and
  // UnlockNextLockedScenario(), work on the pack selected here.
  progression.SetLastSelectedScenarioPack(kBasics.ID);
  return progression;
}

TEST(ProgressionTest, AFreshInstallStoresADefaultRecordAtOnce) {
  StoreFolder folder;
  LogCapture quiet;
  // Asking for the instance is enough to create the record and write it; no setter is called
  // before the file is read below.
  const auto& data = Progression::Instance().Data();
  EXPECT_TRUE(data.ScenarioProgression.empty());
  EXPECT_EQ(data.NumDocHints, 5);
  EXPECT_FALSE(data.RatingRequestShown);
  // The record is stored as text inside the outer JSON, hence the escaped quotes. The comparison
  // fixes the field order too, and an unselected pack is written as null.
  EXPECT_EQ(folder.Read(),
            "{\"playerPrefs\":[{\"key\":\"ProgressionData\",\"value\":\"{\\\"LastSelectedScenarioPackID\\\":null,"
            "\\\"ScenarioProgression\\\":[],\\\"NumDocHints\\\":5,\\\"RatingRequestShown\\\":false}\"}]}\n");
}

TEST(ProgressionTest, EdgeCasesOfScoresAndUnlocking) {
  struct Row {
    const char* name;
    // Each check gets the progression with the pack already registered, the log since before that
    // registration, and the store folder it writes to.
    std::function<void(Progression&, LogCapture&, StoreFolder&)> check;
  };
  const Row rows[] = {
      {"registering gives three locked-but-first scores; again warns and changes nothing",
       [](Progression& p, LogCapture& log, StoreFolder& folder) {
         const auto pack = p.GetScenarioProgression(kBasics.ID);
         ASSERT_TRUE(pack);
         ASSERT_EQ(pack->ScenarioScores.size(), 3u);
         for (std::size_t i = 0; i < 3; ++i) {
           EXPECT_EQ(pack->ScenarioScores[i]->ScenarioID, kBasics.Scenarios[i]);
           EXPECT_EQ(pack->ScenarioScores[i]->Score, 0.0f);
           // Registering unlocks the scenario at index 0 and no other.
           EXPECT_EQ(pack->ScenarioScores[i]->Unlocked, i == 0);
         }
         EXPECT_TRUE(log.Contains(LogLevel::Information, "Unlocking ScenarioPack: SP_Grundlagen"));
         const std::string before = folder.Read();
         // A repeated registration answers false, adds no second record and leaves the file as it
         // was.
         EXPECT_FALSE(p.UnlockScenarioPack(kBasics));
         EXPECT_TRUE(log.Contains(LogLevel::Warning, "ScenarioPack with the ID:  SP_Grundlagen was allready added!"));
         EXPECT_EQ(p.Data().ScenarioProgression.size(), 1u);
         EXPECT_EQ(folder.Read(), before);
       }},
      {"a lower score keeps the stored one and still writes the file",
       [](Progression& p, LogCapture& log, StoreFolder& folder) {
         p.SetScore(std::string("SC_Synkope"), 80.5f);
         // With the file gone, the read below can find the 80.5 only if the next SetScore writes
         // the file again, even though 40 is below the stored score and changes nothing.
         std::filesystem::remove(folder.File());
         p.SetScore(std::string("SC_Synkope"), 40.0f);
         EXPECT_TRUE(log.Contains(LogLevel::Information, "Setting score for Scenario: SC_Synkope to: 40"));
         EXPECT_EQ(p.GetScenarioScore(kBasics.ID, std::string("SC_Synkope"))->Score, 80.5f);
         EXPECT_NE(folder.Read().find("\\\"Score\\\":80.5"), std::string::npos);
       }},
      {"unlocking after the last scenario answers none and changes nothing",
       [](Progression& p, LogCapture&, StoreFolder& folder) {
         const std::string before = folder.Read();
         // The last scenario has no successor, so the answer is empty and nothing is saved. The
         // call for the first scenario then shows the normal case, where the second is unlocked
         // and its id answered.
         EXPECT_FALSE(p.UnlockNextScenario(std::string("SC_Appendizitis")));
         EXPECT_EQ(folder.Read(), before);
         EXPECT_EQ(p.UnlockNextScenario(std::string("SC_Pneumonie")), Str("SC_Synkope"));
         EXPECT_TRUE(p.GetScenarioScore(kBasics.ID, std::string("SC_Synkope"))->Unlocked);
       }},
      {"an unknown current scenario logs and answers the first",
       [](Progression& p, LogCapture& log, StoreFolder&) {
         const auto next = p.GetNextScenario(std::string("SC_Unbekannt"));
         ASSERT_TRUE(next);
         EXPECT_EQ(next->ScenarioID, Str("SC_Pneumonie"));
         EXPECT_TRUE(log.Contains(LogLevel::Error,
                                  "Progression.GetNextScenario(): No progressionData.ScenarioScores for scenarioPackID: "
                                  "SP_Grundlagen and currentScenarioID: SC_Unbekannt could be found. Generating a new "
                                  "ScenarioScoreData but this should not happen!"));
         // The unknown id is not added to the pack: it still has its three scores.
         EXPECT_EQ(p.GetScenarioProgression(kBasics.ID)->ScenarioScores.size(), 3u);
       }},
      {"finished scenarios count only above 0",
       [](Progression& p, LogCapture&, StoreFolder&) {
         EXPECT_EQ(p.GetNumFinishedScenarios(kBasics.ID), 0);
         // A score of 0.0 does not count as finished, while 0.5 and 95.0 do, which gives 2.
         p.SetScore(std::string("SC_Pneumonie"), 0.0f);
         p.SetScore(std::string("SC_Synkope"), 0.5f);
         p.SetScore(std::string("SC_Appendizitis"), 95.0f);
         EXPECT_EQ(p.GetNumFinishedScenarios(kBasics.ID), 2);
         EXPECT_EQ(p.GetNumFinishedScenarios(std::string("SP_Fehlt")), 0);
       }},
      {"the next locked scenario is unlocked in order",
       [](Progression& p, LogCapture& log, StoreFolder& folder) {
         // The first scenario is already open, so the first call unlocks SC_Synkope and the second
         // SC_Appendizitis; the third finds nothing locked and must do no harm.
         p.UnlockNextLockedScenario();
         p.UnlockNextLockedScenario();
         p.UnlockNextLockedScenario();
         EXPECT_TRUE(log.Contains(LogLevel::Information, "Scenario: SC_Appendizitis unlocked for ScenarioPack: SP_Grundlagen"));
         for (const auto& s : p.GetScenarioProgression(kBasics.ID)->ScenarioScores) EXPECT_TRUE(s->Unlocked);
         EXPECT_NE(folder.Read().find("SC_Appendizitis\\\",\\\"Score\\\":0.0,\\\"Unlocked\\\":true"), std::string::npos);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StoreFolder folder;
    // Created before Registered(), because the first row looks for the message logged while the
    // pack is registered.
    LogCapture log;
    Progression& progression = Registered();
    // A failed ASSERT inside a check leaves that lambda only, so the read-back below still runs
    // for the row.
    row.check(progression, log, folder);
    // What was saved reads back the same.
    const std::string saved = json_text::Write(progression.Data().ToJson()).value();
    // Both instances are dropped so that the comparison goes through the stored file and not
    // through memory. The expected text is taken before this, and the old reference is not used
    // afterwards.
    Progression::DropInstance();
    JsonPlayerPrefs::DropInstance();
    EXPECT_EQ(json_text::Write(Progression::Instance().Data().ToJson()).value(), saved);
  }
}

TEST(ProgressionTest, GetNextScenarioOfAPackWithoutRecordOrScores) {
  StoreFolder folder;
  LogCapture quiet;
  auto& p = Progression::Instance();
  // A pack without scenarios still gets a record, which sets it apart from SP_Fehlt, which has
  // none; the two cases log different errors.
  p.UnlockScenarioPack(Pack("SP_Leer", {}));
  LogCapture log;
  EXPECT_FALSE(p.GetNextScenario(std::string("SP_Fehlt"), std::string("SC_A")));
  EXPECT_FALSE(p.GetNextScenario(std::string("SP_Leer"), std::string("SC_A")));
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{
                "Progression.GetNextScenario(): progressionData for scenarioPackID: SP_Fehlt is null This should not happen!",
                "Progression.GetNextScenario(): progressionData.ScenarioScores for scenarioPackID: SP_Leer is null or "
                "empty. This should not happen!"}));
}

TEST(ProgressionTest, OperationsOnAPackWithoutRecordLogAndSaveNothing) {
  StoreFolder folder;
  LogCapture quiet;
  auto& p = Registered();
  // Selecting a pack without a record is accepted. It sends the two calls below that name no pack
  // to SP_Fehlt as well.
  p.SetLastSelectedScenarioPack(std::string("SP_Fehlt"));
  // Read after the selection, so that a save made by the selection itself does not count as a
  // change.
  const std::string before = folder.Read();
  const Str missing("SP_Fehlt");
  const Str scenario("SC_Pneumonie");
  const std::function<void(Progression&)> calls[] = {
      [&](Progression& q) { EXPECT_FALSE(q.GetScenarioScore(missing, scenario)); },
      [&](Progression& q) { EXPECT_FALSE(q.IsScenarioDataDownloaded(missing)); },
      [&](Progression& q) { q.SetScenarioDataDownloaded(missing); },
      [&](Progression& q) { q.SetScore(missing, scenario, 50.0f); },
      [&](Progression& q) { q.SetScore(scenario, 50.0f); },
      [&](Progression& q) { q.UnlockNextLockedScenario(); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(i);
    LogCapture log;
    calls[i](p);
    const auto errors = log.Texts(LogLevel::Error);
    // Exactly one error per call: a call that passes through another one must not report the same
    // pack twice.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no progression for the ScenarioPack with id: SP_Fehlt"), std::string::npos) << errors[0];
    EXPECT_EQ(folder.Read(), before);
  }
  // The failed calls named a scenario of the registered pack, whose own score must stay untouched.
  EXPECT_EQ(p.GetScenarioScore(kBasics.ID, scenario)->Score, 0.0f);
}

TEST(ProgressionTest, SettersAndResetSave) {
  StoreFolder folder;
  LogCapture quiet;
  auto& p = Registered();
  p.SetNumDocHints(2);
  p.SetRatingsPopupShown(true);
  p.SetScenarioDataDownloaded(kBasics.ID);
  // The pack has no such scenario, so no score is stored; the same call is repeated below with a
  // log to show its error.
  p.SetScore(kBasics.ID, std::string("SC_Unbekannt"), 10.0f);
  // The preferences are read again and the progression dropped, so the values below come from the
  // store.
  JsonPlayerPrefs::ForceRelaod();
  Progression::DropInstance();
  auto& again = Progression::Instance();
  EXPECT_EQ(again.NumDocHints(), 2);
  EXPECT_TRUE(again.RatingsPopupShown());
  EXPECT_TRUE(again.IsScenarioDataDownloaded(kBasics.ID));
  EXPECT_EQ(again.LastSelectedScenarioPack(), kBasics.ID);

  LogCapture log;
  again.SetScore(kBasics.ID, std::string("SC_Unbekannt"), 10.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "No Scenario with the id: SC_Unbekannt could be found for ScenarioPack with id: SP_Grundlagen"));
  // Not a number is refused with an error, and the score stays at 0.
  again.SetScore(kBasics.ID, std::string("SC_Pneumonie"), NAN);
  EXPECT_EQ(again.GetScenarioScore(kBasics.ID, std::string("SC_Pneumonie"))->Score, 0.0f);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "is not a finite number"));

  again.Reset();
  EXPECT_TRUE(again.Data().ScenarioProgression.empty());
  EXPECT_EQ(again.NumDocHints(), 5);
  // After the reset the store still holds one entry.
  EXPECT_EQ(JsonPlayerPrefs::Instance().PlayerPrefs().size(), 1u);
}

TEST(ProgressionTest, RebuildingAPackRecordKeepsItsDownloadFlagAndPlace) {
  StoreFolder folder;
  LogCapture quiet;
  auto& p = Registered();
  // The third argument marks the content as downloaded, as the next line shows.
  p.UnlockScenarioPack(Pack("SP_Zweit", {"SC_X"}), true);
  EXPECT_TRUE(p.IsScenarioDataDownloaded(std::string("SP_Zweit")));
  p.SetScenarioDataDownloaded(kBasics.ID);
  p.SetScore(std::string("SC_Pneumonie"), 70.0f);
  // Rebuilding replaces the scores: the 70 of SC_Pneumonie falls back to 0, and SC_Neu, now first,
  // is the unlocked one. The record keeps its index and its download flag.
  p.CreateProgressionData(Pack("SP_Grundlagen", {"SC_Neu", "SC_Pneumonie"}));
  const auto& packs = p.Data().ScenarioProgression;
  ASSERT_EQ(packs.size(), 2u);
  EXPECT_EQ(packs[0]->ScenarioPackID, kBasics.ID);
  EXPECT_TRUE(packs[0]->ContentDownloaded);
  ASSERT_EQ(packs[0]->ScenarioScores.size(), 2u);
  EXPECT_EQ(packs[0]->ScenarioScores[1]->Score, 0.0f);
  EXPECT_TRUE(packs[0]->ScenarioScores[0]->Unlocked);
}

TEST(ProgressionTest, AnUnreadableStoredRecordGivesADefaultOne) {
  StoreFolder folder;
  // NumDocHints holds a text where a number belongs, so the JSON parses but the record cannot be
  // read from it.
  folder.Write("{\"playerPrefs\":[{\"key\":\"ProgressionData\",\"value\":\"{\\\"NumDocHints\\\":\\\"viele\\\"}\"}]}\n");
  LogCapture log;
  auto& p = Progression::Instance();
  EXPECT_EQ(p.NumDocHints(), 5);
  EXPECT_TRUE(p.Data().ScenarioProgression.empty());
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Progression: the stored progression could not be read; starting with a new one"));
}

TEST(ScenarioPackDataTest, MadeFromThePackListRecord) {
  ::ScenarioPack source;
  source.SetID(std::string("SP_Grundlagen"));
  source.SetName(std::string("Grundlagen"));
  source.SetScenarioIDs({std::string("SC_Pneumonie")});
  source.SetCategories({std::string("Innere")});
  const ScenarioPackData withoutDescription(source);
  EXPECT_EQ(withoutDescription.ID, Str("SP_Grundlagen"));
  EXPECT_EQ(withoutDescription.Scenarios, (std::vector<Str>{std::string("SC_Pneumonie")}));
  EXPECT_EQ(withoutDescription.Categories, (std::vector<Str>{std::string("Innere")}));
  // An absent description is taken over as absent; the default text checked below belongs to a
  // record made without a source.
  EXPECT_FALSE(withoutDescription.Description);
  EXPECT_FALSE(withoutDescription.Author);
  EXPECT_EQ(ScenarioPackData().Description, Str("No Disciption provided"));
  source.SetDescription(std::string("Die ersten Dienste"));
  // The namespace is needed: this type wraps shared pack data, while the global ScenarioPack above
  // is the record the data is made from.
  const KOVANT::ScenarioPack asset(std::make_shared<ScenarioPackData>(source));
  EXPECT_EQ(asset.Data->Description, Str("Die ersten Dienste"));
}

}  // namespace
