#pragma once

// Tracking: the one gateway for the game's analytics reports, each built with
// its keys in order.

#include <cstdint>
#include <string>

#include "casedata/records/ActionInterfaces.h"
#include "game/core/QuestState.h"

// The one gateway for the game's analytics reports. Each operation builds
// the event's data (keys as the reports define them, in this order) and
// hands it to the analytics service, which decides about delivery.
class Tracking {
public:
  // Runs once when the program starts: a debug build switches analytics off.
  static void InitStepOne();
  // Logs "Disabling Analytics for Tessal Editor" and switches off the
  // service's start-up initialisation, the service, its device statistics
  // and the engine's performance reporting.
  static void DisableAnalytics();

  static void ReportTutorialStart();
  static void ReportTutorialComplete();
  static void ReportTutorialStep(std::int32_t stepIndex);
  static void ReportScreenVisit(const std::string& screenName, const std::string& currentScreenName);
  static void ReportLevelStart(const std::string& levelID);
  static void ReportLevelComplete(const std::string& levelID, float stars, std::int32_t currentScore,
                                  std::int32_t currentBudget, std::int32_t timeStamp);
  static void ReportLevelFail(const std::string& levelID, float stars, std::int32_t currentScore,
                              std::int32_t currentBudget, std::int32_t timeStamp);
  // A quit is reported as a level fail without "stars".
  static void ReportLevelQuit(const std::string& levelID, std::int32_t currentScore, std::int32_t currentBudget,
                              std::int32_t timeStamp);
  static void ReportActionMade(const std::string& actionID, const std::string& caseID, std::int32_t score,
                               ActionTypes type);
  // "ActionMade" with the game clock's time stamp (0 without a clock).
  static void ReportActionMade(const std::string& actionID, const std::string& caseID, std::int32_t score,
                               const std::string& type);
  static void ReportGetHelp(const std::string& caseID, const std::string& stateID);
  static void ReportScore(std::int32_t score, const std::string& text, bool nonUserInteractionScore, std::int32_t tS);
  static void ReportQuestStateChanged(const std::string& iD, QuestState state);
  static void AdOffer(bool rewarded);
  static void AdStart(bool rewarded);
  static void AdComplete(bool rewarded);
  static void AdFailedToLoad(const std::string& error, const std::string& message);
  static void AdFailedToShow(const std::string& error, const std::string& message);

  // The name of an action type ("Lab").
  static std::string ActionTypeName(ActionTypes type);
};
