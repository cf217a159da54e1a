/*
 * Turns each game report into one call to the analytics service, either as a standard event or as
 * a custom event with a list of keys and values. The level reports share two helpers that build
 * their data, and the enum values are turned into readable texts before they are sent. Nothing is
 * kept between calls: what a report needs comes in as arguments, except the time stamp of an
 * action, which is read from the game clock.
 */
#include "game/core/Tracking.h"

#include <array>

#include "casedata/records/CaseDataTypes.h"
#include "game/core/EnumNames.h"
#include "game/core/GameClock.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/engine/Platform.h"
#include "platform/sdk/Analytics.h"

using platform::sdk::Analytics;
using platform::sdk::AnalyticsData;

// The enum's number is the index into the table, so the order must follow QuestState: value 2
// gives "Active". The texts are sent as report values, so rewording one changes the data that
// QuestStateChanged delivers.
const char* QuestStateText(QuestState state) {
  static constexpr std::array<const char*, 6> kNames = {"Unitialized",       "Pending",          "Active",
                                                        "Completed_Success", "Completed_Failed", "Completed_Neutral"};
  return EnumValueName(kNames, static_cast<int>(state));
}

namespace {

// The part common to completed, failed and quit levels. The time stamp is sent under the key
// "timeLeft".
AnalyticsData LevelData(std::int32_t score, std::int32_t budget, std::int32_t timeStamp) {
  return {{"score", score}, {"budget", budget}, {"timeLeft", timeStamp}};
}

AnalyticsData LevelDataWithStars(float stars, std::int32_t score, std::int32_t budget, std::int32_t timeStamp) {
  AnalyticsData data = LevelData(score, budget, timeStamp);
  // Inserting at the front keeps "stars" as the first key: 2.5 stars with score 300 gives stars,
  // score, budget, timeLeft.
  data.insert(data.begin(), {"stars", stars});
  return data;
}

}  // namespace

// Other builds leave the service's settings as they are.
void Tracking::InitStepOne() {
  if (platform::engine::Platform::IsDebugBuild()) DisableAnalytics();
}

// No operation of this class switches these settings back on, so a caller that disables analytics
// has to restore them elsewhere if needed.
void Tracking::DisableAnalytics() {
  platform::Log::Info("Disabling Analytics for Tessal Editor");
  Analytics::SetInitializeOnStartup(false);
  Analytics::SetEnabled(false);
  Analytics::SetDeviceStatsEnabled(false);
  Analytics::SetPerformanceReportingEnabled(false);
}

void Tracking::ReportTutorialStart() { Analytics::StandardEvent("tutorial_start"); }
void Tracking::ReportTutorialComplete() { Analytics::StandardEvent("tutorial_complete"); }
void Tracking::ReportTutorialStep(std::int32_t stepIndex) { Analytics::StandardEvent("tutorial_step", "step", stepIndex); }

// The visited screen is the event's own parameter, and the screen the player comes from goes along
// as "from_screen".
void Tracking::ReportScreenVisit(const std::string& screenName, const std::string& currentScreenName) {
  Analytics::StandardEvent("screen_visit", "screen", screenName, {{"from_screen", currentScreenName}});
}

void Tracking::ReportLevelStart(const std::string& levelID) { Analytics::StandardEvent("level_start", "level", levelID); }

void Tracking::ReportLevelComplete(const std::string& levelID, float stars, std::int32_t currentScore,
                                   std::int32_t currentBudget, std::int32_t timeStamp) {
  Analytics::StandardEvent("level_complete", "level", levelID,
                           LevelDataWithStars(stars, currentScore, currentBudget, timeStamp));
}

void Tracking::ReportLevelFail(const std::string& levelID, float stars, std::int32_t currentScore,
                               std::int32_t currentBudget, std::int32_t timeStamp) {
  Analytics::StandardEvent("level_fail", "level", levelID,
                           LevelDataWithStars(stars, currentScore, currentBudget, timeStamp));
}

// Sends the same event name as ReportLevelFail, so the absent "stars" key is what tells a quit
// from a failure in the data.
void Tracking::ReportLevelQuit(const std::string& levelID, std::int32_t currentScore, std::int32_t currentBudget,
                               std::int32_t timeStamp) {
  Analytics::StandardEvent("level_fail", "level", levelID, LevelData(currentScore, currentBudget, timeStamp));
}

// Looks the name up in the type registry, which has to be filled first. An enum or value without a
// registered name falls back to its number, so an unnamed value 99 gives "99" and the report still
// carries a type.
std::string Tracking::ActionTypeName(ActionTypes type) {
  casedata::EnsureTypesRegistered();
  const platform::EnumInfo* info = platform::TypeRegistry::Global().FindEnum(std::type_index(typeid(ActionTypes)));
  const std::string* name = info != nullptr ? info->NameOf(static_cast<std::int64_t>(type)) : nullptr;
  return name != nullptr ? *name : std::to_string(static_cast<int>(type));
}

// Converts the type to text and hands over to the string overload, so both ways in send the same
// event.
void Tracking::ReportActionMade(const std::string& actionID, const std::string& caseID, std::int32_t score,
                                ActionTypes type) {
  ReportActionMade(actionID, caseID, score, ActionTypeName(type));
}

void Tracking::ReportActionMade(const std::string& actionID, const std::string& caseID, std::int32_t score,
                                const std::string& type) {
  // The clock gives an optional value; without one the report is still sent, with time stamp 0.
  Analytics::CustomEvent("ActionMade", {{"actionID", actionID},
                                        {"caseID", caseID},
                                        {"score", score},
                                        {"type", type},
                                        {"timeStamp", GameClockTimeStamp().value_or(0)}});
}

void Tracking::ReportGetHelp(const std::string& caseID, const std::string& stateID) {
  Analytics::CustomEvent("GetHelp", {{"caseID", caseID}, {"stateID", stateID}});
}

// The time stamp comes from the caller here, unlike in ReportActionMade, which reads the game
// clock itself.
void Tracking::ReportScore(std::int32_t score, const std::string& text, bool nonUserInteractionScore,
                           std::int32_t tS) {
  Analytics::CustomEvent("ScoreAdded", {{"score", score},
                                        {"text", text},
                                        {"nonUserInteractionScore", nonUserInteractionScore},
                                        {"timeStamp", tS}});
}

void Tracking::ReportQuestStateChanged(const std::string& iD, QuestState state) {
  // Sends the state as text, not as its number, so the reports do not depend on the numbering of
  // the enum.
  Analytics::CustomEvent("QuestStateChanged", {{"questID", iD}, {"questState", std::string(QuestStateText(state))}});
}

void Tracking::AdOffer(bool rewarded) { Analytics::StandardEvent("ad_offer", "rewarded", rewarded); }
void Tracking::AdStart(bool rewarded) { Analytics::StandardEvent("ad_start", "rewarded", rewarded); }
void Tracking::AdComplete(bool rewarded) { Analytics::StandardEvent("ad_complete", "rewarded", rewarded); }

void Tracking::AdFailedToLoad(const std::string& error, const std::string& message) {
  Analytics::CustomEvent("AdFailedToLoad", {{"error", error}, {"message", message}});
}

void Tracking::AdFailedToShow(const std::string& error, const std::string& message) {
  Analytics::CustomEvent("AdFailedToShow", {{"error", error}, {"message", message}});
}
