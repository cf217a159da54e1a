/*
 * Holds the player's progress in one shared record, m_data, and mirrors it to JsonPlayerPrefs. The
 * constructor loads or creates the record; the setters and unlock methods change it in memory and
 * then call Save. Pack lookups go through GetScenarioProgression, or through RecordOrLog where a
 * missing pack should be logged. Overloads without a pack id use the last selected pack, so that
 * must be set before they are called.
 */
#include "game/core/Progression.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"

using platform::Concat;
using platform::Log;

namespace {

// Holding a pointer lets DropInstance empty the slot and Instance build a new object later.
// References obtained from Instance before the drop are then dangling.
std::unique_ptr<Progression>& Shared() {
  static std::unique_ptr<Progression> instance;
  return instance;
}

}  // namespace

Progression::Progression() {
  JsonPlayerPrefs& store = JsonPlayerPrefs::Instance();
  if (!store.HasKey(kKey)) {
    m_data = std::make_shared<ProgressionData>();
    Save();
    return;
  }
  // A null here leads to a default record in memory only; the stored value stays untouched until
  // the next Save.
  m_data = store.GetValue<Ptr<ProgressionData>>(kKey);
  if (!m_data) {
    Log::Error("Progression: the stored progression could not be read; starting with a new one");
    m_data = std::make_shared<ProgressionData>();
  }
}

Progression& Progression::Instance() {
  auto& shared = Shared();
  // The constructor is private, so std::make_unique could not reach it.
  if (!shared) shared.reset(new Progression());
  return *shared;
}

void Progression::DropInstance() { Shared().reset(); }

void Progression::Save() {
  try {
    JsonPlayerPrefs::Instance().SetValue(kKey, m_data, true);
  } catch (const std::exception& e) {
    // Setters therefore do not fail on a store error; memory stays ahead of the store until a
    // later Save succeeds.
    Log::Error(Concat("Progression: the progression could not be saved: ", e.what()));
  }
}

void Progression::Reset() {
  JsonPlayerPrefs::Instance().DeleteKey(kKey);
  m_data = std::make_shared<ProgressionData>();
  Save();
}

void Progression::SetNumDocHints(int value) {
  m_data->NumDocHints = value;
  Save();
}

void Progression::SetRatingsPopupShown(bool value) {
  m_data->RatingRequestShown = value;
  Save();
}

void Progression::SetLastSelectedScenarioPack(Str value) {
  m_data->LastSelectedScenarioPackID = std::move(value);
  Save();
}

// The answer shares ownership of the live record, not a copy, so a caller's changes to it are
// written by the next Save.
Ptr<ScenarioProgressionData> Progression::GetScenarioProgression(const Str& packID) const {
  for (const auto& pack : m_data->ScenarioProgression)
    if (pack && pack->ScenarioPackID == packID) return pack;
  return nullptr;
}

Ptr<ScenarioProgressionData> Progression::RecordOrLog(const Str& packID, const char* operation) const {
  auto pack = GetScenarioProgression(packID);
  if (!pack) Log::Error(Concat("Progression.", operation, "(): no progression for the ScenarioPack with id: ", packID));
  return pack;
}

Ptr<ScenarioScoreData> Progression::GetScenarioScore(const Str& packID, const Str& scenarioID) const {
  auto pack = RecordOrLog(packID, "GetScenarioScore");
  if (!pack) return nullptr;
  for (const auto& score : pack->ScenarioScores)
    if (score && score->ScenarioID == scenarioID) return score;
  return nullptr;
}

bool Progression::IsScenarioDataDownloaded(const Str& packID) const {
  auto pack = RecordOrLog(packID, "IsScenarioDataDownloaded");
  return pack && pack->ContentDownloaded;
}

void Progression::SetScenarioDataDownloaded(const Str& packID) {
  auto pack = RecordOrLog(packID, "SetScenarioDataDownloaded");
  if (!pack) return;
  pack->ContentDownloaded = true;
  Save();
}

bool Progression::UnlockScenarioPack(const ScenarioPackData& pack, bool contentDownloaded) {
  Log::Info(Concat("Unlocking ScenarioPack: ", pack.ID));
  // This check protects existing progress: CreateProgressionData would clear the scores of a pack
  // that is already registered.
  if (GetScenarioProgression(pack.ID)) {
    Log::Warning(Concat("ScenarioPack with the ID:  ", pack.ID, " was allready added!"));
    return false;
  }
  CreateProgressionData(pack, contentDownloaded);
  Save();
  return true;
}

void Progression::CreateProgressionData(const ScenarioPackData& pack, bool contentDownloaded) {
  // A pack that already has a record keeps its ContentDownloaded flag and its place in the list,
  // but loses its scores and unlocks.
  auto record = GetScenarioProgression(pack.ID);
  if (!record) {
    record = std::make_shared<ScenarioProgressionData>();
    record->ContentDownloaded = contentDownloaded;
    m_data->ScenarioProgression.push_back(record);
  }
  record->ScenarioPackID = pack.ID;
  record->ScenarioScores.clear();
  for (const auto& id : pack.Scenarios) {
    auto score = std::make_shared<ScenarioScoreData>();
    score->ScenarioID = id;
    // The list is empty only before the first push, so three scenarios get true, false, false. The
    // flag must be set before the record is appended.
    score->Unlocked = record->ScenarioScores.empty();
    record->ScenarioScores.push_back(std::move(score));
  }
}

void Progression::SetScore(ScenarioProgressionData& pack, const Str& scenarioID, float score) {
  Log::Info(Concat("Setting score for Scenario: ", scenarioID, " to: ", platform::num::FormatGeneral(score)));
  // JSON has no number for NaN or infinity, and a stored positive infinity could never be beaten.
  if (!std::isfinite(score)) {
    Log::Error(Concat("Progression.SetScore(): the score of the Scenario: ", scenarioID,
                      " is not a finite number and was not stored"));
    return;
  }
  for (const auto& stored : pack.ScenarioScores) {
    if (!stored || stored->ScenarioID != scenarioID) continue;
    // With 80 stored, a new 65 leaves 80 and a new 90 replaces it. A score of 0 or below never
    // replaces the initial 0, so the scenario does not count as finished.
    if (score > stored->Score) stored->Score = score;
    Save();
    return;
  }
  Log::Error(Concat("No Scenario with the id: ", scenarioID, " could be found for ScenarioPack with id: ",
                    pack.ScenarioPackID));
}

void Progression::SetScore(const Str& packID, const Str& scenarioID, float score) {
  // A pack without a record ends here, with the error logged under the name SetScore.
  if (auto pack = RecordOrLog(packID, "SetScore")) SetScore(*pack, scenarioID, score);
}

void Progression::SetScore(const Str& scenarioID, float score) {
  SetScore(m_data->LastSelectedScenarioPackID, scenarioID, score);
}

Ptr<ScenarioScoreData> Progression::GetNextScenario(const Str& packID, const Str& currentScenarioID) {
  auto pack = GetScenarioProgression(packID);
  if (!pack) {
    Log::Error(Concat("Progression.GetNextScenario(): progressionData for scenarioPackID: ", packID,
                      " is null This should not happen!"));
    return nullptr;
  }
  const auto& scores = pack->ScenarioScores;
  if (scores.empty()) {
    Log::Error(Concat("Progression.GetNextScenario(): progressionData.ScenarioScores for scenarioPackID: ", packID,
                      " is null or empty. This should not happen!"));
    return nullptr;
  }
  // The position of the current scenario; an unknown one stands before the
  // first, so the answer is the pack's first scenario.
  std::ptrdiff_t current = -1;
  // Stops at the first match, so a duplicate id later in the list has no effect.
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (scores[i] && scores[i]->ScenarioID == currentScenarioID) {
      current = static_cast<std::ptrdiff_t>(i);
      break;
    }
  }
  if (current < 0)
    Log::Error(Concat("Progression.GetNextScenario(): No progressionData.ScenarioScores for scenarioPackID: ", packID,
                      " and currentScenarioID: ", currentScenarioID,
                      " could be found. Generating a new ScenarioScoreData but this should not happen!"));
  // With three scores, position 0 leads to 1, while position 2 leads to 3, which is past the end
  // and answers none. An unknown scenario gives -1 + 1 = 0.
  const auto next = static_cast<std::size_t>(current + 1);
  return next < scores.size() ? scores[next] : nullptr;
}

Ptr<ScenarioScoreData> Progression::GetNextScenario(const Str& currentScenarioID) {
  return GetNextScenario(m_data->LastSelectedScenarioPackID, currentScenarioID);
}

// Does not check whether the current scenario was finished or even unlocked; the caller decides
// that. An unknown current scenario unlocks the pack's first one, and a next one that is already
// unlocked is saved again and its id returned.
Str Progression::UnlockNextScenario(const Str& packID, const Str& currentScenarioID) {
  Log::Info(Concat("Trying to unlock next scenario after ", currentScenarioID, " for ScenarioPack: ", packID));
  auto next = GetNextScenario(packID, currentScenarioID);
  if (!next) return std::nullopt;
  next->Unlocked = true;
  Log::Info(Concat("Scenario: ", next->ScenarioID, " unlocked for ScenarioPack: ", packID));
  Save();
  return next->ScenarioID;
}

Str Progression::UnlockNextScenario(const Str& currentScenarioID) {
  return UnlockNextScenario(m_data->LastSelectedScenarioPackID, currentScenarioID);
}

// Goes by the unlocked flags instead of a current scenario: with true, false, false the second one
// is opened. When none is locked, nothing changes and nothing is saved.
void Progression::UnlockNextLockedScenario() {
  const Str& packID = m_data->LastSelectedScenarioPackID;
  Log::Info(Concat("Trying to unlock next scenario for ScenarioPack: ", packID));
  auto pack = RecordOrLog(packID, "UnlockNextLockedScenario");
  if (!pack) return;
  for (const auto& score : pack->ScenarioScores) {
    if (!score || score->Unlocked) continue;
    score->Unlocked = true;
    Log::Info(Concat("Scenario: ", score->ScenarioID, " unlocked for ScenarioPack: ", packID));
    Save();
    return;
  }
}

// Unlike the lookups through RecordOrLog, a pack without a record counts as 0 with no error
// logged. Scores of 0, 40 and 75 give 2.
int Progression::GetNumFinishedScenarios(const Str& packID) const {
  auto pack = GetScenarioProgression(packID);
  if (!pack) return 0;
  int finished = 0;
  for (const auto& score : pack->ScenarioScores)
    if (score && score->Score > 0) ++finished;
  return finished;
}
