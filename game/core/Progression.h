#pragma once

// Progression: the player's progress through the scenario packs, kept across
// runs of the app.

#include <memory>

#include "game/core/ProgressionData.h"
#include "game/core/ScenarioPackData.h"

// The player's progress through the scenario packs across runs of the app:
// per pack the unlocked scenarios, their best scores and whether the pack's
// content was downloaded; besides that the last selected pack, the doctor
// hints left and whether the rating request was shown. One ProgressionData
// record kept in the key-value store under "ProgressionData", written back
// after every change. A process-wide object made on first use.
//
// Operations on a pack that has no record log an error naming the pack and
// answer none or false; they save nothing.
class Progression {
public:
  static constexpr const char* kKey = "ProgressionData";

  // The shared progression. On first use it reads the record from the store;
  // without one it makes a default record and saves it at once. A stored
  // record that cannot be read is logged and replaced by a default record
  // (saved with the next change).
  static Progression& Instance();
  // Forgets the shared progression; the next Instance reads the store again.
  static void DropInstance();

  // Writes the record to the store and the store's file. A failed write is
  // logged; the record in memory stays.
  void Save();
  // Deletes the stored key, starts a new default record and saves it.
  void Reset();

  int NumDocHints() const { return m_data->NumDocHints; }
  void SetNumDocHints(int value);
  bool RatingsPopupShown() const { return m_data->RatingRequestShown; }
  void SetRatingsPopupShown(bool value);
  const Str& LastSelectedScenarioPack() const { return m_data->LastSelectedScenarioPackID; }
  void SetLastSelectedScenarioPack(Str value);

  // The first pack record with that id, or none.
  Ptr<ScenarioProgressionData> GetScenarioProgression(const Str& packID) const;
  // The first score record of the scenario in the pack's record, or none.
  Ptr<ScenarioScoreData> GetScenarioScore(const Str& packID, const Str& scenarioID) const;
  bool IsScenarioDataDownloaded(const Str& packID) const;
  void SetScenarioDataDownloaded(const Str& packID);

  // Registers a pack: true when it got its record now, false (with a
  // warning) when it had one. A new record takes contentDownloaded.
  bool UnlockScenarioPack(const ScenarioPackData& pack, bool contentDownloaded = false);
  // Finds or appends the pack's record (a new one takes contentDownloaded)
  // and gives it one score record per scenario of the pack, score 0, only
  // the first unlocked. Does not save.
  void CreateProgressionData(const ScenarioPackData& pack, bool contentDownloaded = false);

  // Keeps the better of the stored and the new score and saves (also when
  // the score did not improve). An unknown scenario is logged, nothing saved;
  // a NaN or infinite score is refused with a logged error.
  void SetScore(ScenarioProgressionData& pack, const Str& scenarioID, float score);
  void SetScore(const Str& packID, const Str& scenarioID, float score);
  // The same in the last selected pack.
  void SetScore(const Str& scenarioID, float score);

  // The score record after the current one in play order, or none when it
  // is the last (errors logged for a pack without record or scores; an
  // unknown current scenario is logged and answers the pack's first one).
  Ptr<ScenarioScoreData> GetNextScenario(const Str& packID, const Str& currentScenarioID);
  Ptr<ScenarioScoreData> GetNextScenario(const Str& currentScenarioID);
  // Unlocks the next scenario, saves and answers its id; none when there is
  // no next one.
  Str UnlockNextScenario(const Str& packID, const Str& currentScenarioID);
  Str UnlockNextScenario(const Str& currentScenarioID);
  // Unlocks the first locked scenario of the last selected pack and saves.
  void UnlockNextLockedScenario();
  // The number of the pack's scenarios with a best score above 0.
  int GetNumFinishedScenarios(const Str& packID) const;

  const ProgressionData& Data() const { return *m_data; }

private:
  Progression();
  // The pack's record; none with the error logged.
  Ptr<ScenarioProgressionData> RecordOrLog(const Str& packID, const char* operation) const;

  Ptr<ProgressionData> m_data;
};
