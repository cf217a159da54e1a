/*
 * Keeps the score ledger of a scenario. Direct credits, patient credits and quest results all end
 * in the AddScore overload that takes an entry, which updates the running score, stores the entry,
 * signals it and reports it. The running score is floored at 0 with each entry, so it can differ
 * from the plain sum GetPoints works out. Quest results arrive over the event bus between
 * Initialize and OnDestroy.
 */
#include "game/core/ScoreManager.h"

#include <algorithm>
#include <limits>

#include "baselib/EventManager.h"
#include "game/core/GameClock.h"
#include "game/core/GameEvents.h"
#include "game/core/IScorePatient.h"
#include "game/core/Quest.h"
#include "game/core/Tracking.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/engine/Platform.h"

namespace ev = Brindlewood::KOVANT::Events;

namespace {

// Limits instead of wrapping: 2147483650 becomes 2147483647.
std::int32_t Saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Adding and removing the listener both build their delegate here, so the two name the same object
// and method.
BWKDelegate ScoreManager::QuestListener() { return BWKDelegate(this, &ScoreManager::OnQuesCompleted, "OnQuesCompleted"); }

void ScoreManager::Initialize() {
  ev::EnsureEventTypesRegistered();
  EventManager::AddListener<ev::KovantEvents::QuestCompleted>(QuestListener());
  Manager::Initialize();
}

void ScoreManager::OnDestroy() {
  EventManager::RemoveListener<ev::KovantEvents::QuestCompleted>(QuestListener());
  Manager::OnDestroy();
}

void ScoreManager::AddScore(const std::string& text, std::int32_t points, bool nonUserInteraction) {
  AddScore(GameScoreData{GameClockTimeStamp().value_or(0), text, points, nonUserInteraction});
}

void ScoreManager::AddScore(const GameScoreData& entry) {
  // The sum is taken in 64 bits and cannot overflow before it is limited. Entries of 30, -50 and
  // 20 take the running score to 30, 0 and 20, while GetPoints answers 0.
  m_currentScore = Saturated(std::max<std::int64_t>(0, std::int64_t{m_currentScore} + entry.Points));
  // Stored before the signal, so a listener that calls GetPoints finds the new entry counted.
  gameScoreEntries.push_back(entry);
  platform::engine::Signals::Get<SignalInfo_ScoreAdded>().Dispatch(entry);
  Tracking::ReportScore(entry.Points, entry.Text, entry.NonUserInteractionScore, entry.TS);
}

std::int32_t ScoreManager::AddPatientScore(IScorePatient* patient, const std::string& text, std::int32_t points,
                                           bool nonUserInteraction) {
  if (patient == nullptr) {
    platform::Log::Error(platform::Concat("AddPatientScore without a patient: [", text, "] (", std::to_string(points),
                                          " points) is not scored"));
    return 0;
  }
  // The mood before any change weights the points; the product stays in
  // single precision and is rounded halves to even (37.5 -> 38, 2.5 -> 2).
  const float mood = patient->Mood();
  // With a mood of 0.75 and 50 points this is 37.5, scored as 38; an attending player's doctor
  // then lifts the mood to 50 / 500 + 0.75 = 0.85.
  const float weighted = mood * static_cast<float>(points);
  GameScoreData entry{GameClockTimeStamp().value_or(0), text,
                      platform::num::FloatToInt32(platform::num::RoundHalfEven(static_cast<double>(weighted))),
                      nonUserInteraction};
  // Treating the patient personally lifts its mood by the unweighted points.
  if (patient->PlayerIsAttendingDoctor()) patient->SetMood(static_cast<float>(points) / 500.0f + mood);
  patient->AddPointsEvent(entry.Text, entry.Points);
  AddScore(entry);
  return entry.Points;
}

std::int32_t ScoreManager::GetPoints() const {
  // Only the final sum is limited, so a total that leaves the 32-bit range midway and comes back
  // is still exact.
  std::int64_t sum = 0;
  for (const GameScoreData& entry : gameScoreEntries) sum += entry.Points;
  return Saturated(sum);
}

void ScoreManager::SetScoreDebug(std::int32_t score) {
  if (!platform::engine::Platform::IsDebugBuild()) {
    platform::Log::Error(kSetScoreDebugInRelease);
    return;
  }
  m_currentScore = score;
}

void ScoreManager::OnQuesCompleted(BWKEventArgs& event) {
  auto* completed = dynamic_cast<ev::KovantEvents::QuestCompleted*>(&event);
  // Also catches an event of another type, for which the cast gives null.
  if (completed == nullptr || !completed->Entry) {
    platform::Log::Error("ScoreManager: a QuestCompleted event without a quest scores nothing");
    return;
  }
  const Quest& quest = *completed->Entry;
  const bool nonUserInteraction = !completed->ShowPointsOnTouchLocation;
  if (quest.State == QuestState::Completed_Success && quest.Score > 0) {
    AddScore(platform::TextOf(quest.ShortName), quest.Score, nonUserInteraction);
  } else if (quest.State == QuestState::Completed_Failed && quest.PointsToDeductOnFailure > 0) {
    // The deduction is held as a positive number and negated here: 20 becomes an entry of -20.
    AddScore(platform::TextOf(quest.ShortName), -quest.PointsToDeductOnFailure, nonUserInteraction);
  }
}
