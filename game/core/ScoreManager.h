#pragma once

// ScoreManager: the score ledger of one scenario, with the signal that
// announces each new entry.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/Manager.h"
#include "platform/engine/Signals.h"

class BWKEventArgs;
class IScorePatient;

// The score ledger of one scenario. Every credit or deduction of points
// becomes one entry with its game time and text. The running score
// (CurrentScore) never falls below 0, while GetPoints sums the entries as
// they are. Points won on a patient are weighted by the patient's mood. A
// new ledger starts empty in every scenario; it is not saved. Main thread
// only.
class ScoreManager : public Manager {
public:
  // One entry of the ledger.
  struct GameScoreData {
    // Game seconds of the clock when the entry was added.
    std::int32_t TS = 0;
    // The text shown with the points.
    std::string Text;
    // The points; negative for a deduction.
    std::int32_t Points = 0;
    // True when the points did not come from a direct action of the player.
    bool NonUserInteractionScore = false;
  };

  // Dispatched with every new entry (the score panel listens).
  class SignalInfo_ScoreAdded : public platform::engine::Signal<GameScoreData> {};

  // The error SetScoreDebug logs outside a debug build.
  static constexpr const char* kSetScoreDebugInRelease =
      "Trying to use SetScoreDebug in release build. This is not allowed!";

  // The running score; never below 0.
  std::int32_t CurrentScore() const { return m_currentScore; }

  // Listens for QuestCompleted on the bus, then registers as a manager.
  void Initialize() override;

  // Adds an entry stamped with the game clock's current second (0 without a
  // clock).
  void AddScore(const std::string& text, std::int32_t points, bool nonUserInteraction);
  // Adds the entry: CurrentScore becomes the larger of 0 and CurrentScore +
  // Points (so credits after a deduction below 0 count from 0), the entry is
  // appended, dispatched with SignalInfo_ScoreAdded and reported to
  // analytics.
  void AddScore(const GameScoreData& entry);
  // Credits points won on a patient: the entry's points are the patient's
  // mood times points in single precision, rounded halves to even. When the
  // player's doctor attends the patient, its mood becomes points / 500 +
  // the mood it had before (the unweighted points; the patient clamps).
  // Then a DE_Points record with the text and the weighted points goes to
  // the patient's event log, and the entry to the ledger. Answers the
  // weighted points. A null patient logs an error, adds nothing and
  // answers 0.
  std::int32_t AddPatientScore(IScorePatient* patient, const std::string& text, std::int32_t points,
                               bool nonUserInteraction);
  // The sum of the points of every entry, not clamped (may be negative);
  // a sum beyond the 32-bit range gives its limit.
  std::int32_t GetPoints() const;
  // In a debug build sets CurrentScore to the value (no entry, no signal);
  // otherwise logs kSetScoreDebugInRelease and changes nothing.
  void SetScoreDebug(std::int32_t score);
  // The QuestCompleted listener: a successful quest with a Score above 0
  // credits it, a failed quest with PointsToDeductOnFailure above 0 deducts
  // that, each under the quest's ShortName and flagged as not from a direct
  // action unless the points are shown where the player touched; any other
  // quest adds nothing.
  void OnQuesCompleted(BWKEventArgs& event);

protected:
  // Stops listening for QuestCompleted, then leaves the registry.
  void OnDestroy() override;

private:
  BWKDelegate QuestListener();

  std::int32_t m_currentScore = 0;
  std::vector<GameScoreData> gameScoreEntries;
};
