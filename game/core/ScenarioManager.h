#pragma once

// ScenarioManager: the manager of the running scenario.

#include "baselib/Manager.h"
#include "casedata/base/Record.h"
#include "platform/core/Text.h"

class ScenarioData;

// The manager of the running scenario (one per level scene): holds the
// scenario record the level plays.
class ScenarioManager : public Manager {
public:
  // The scenario being played; null before one is set.
  Ptr<ScenarioData> scenario;

  const Ptr<ScenarioData>& Scenario() const { return scenario; }
  void SetScenario(Ptr<ScenarioData> value) { scenario = std::move(value); }

  // The text of the message shown 2 s after the start; the script function
  // "SetWelcomeMessage" replaces it (none included).
  const platform::Str& WelcomeMessage() const { return m_welcomeMessage; }
  void SetWelcomeMessage(platform::Str value) { m_welcomeMessage = std::move(value); }

  // True while a scenario manager lives and holds a scenario.
  static bool IsScenarioRunning();
  // The registered scenario manager; null when there is none (never makes
  // one, unlike Manager::GetManager).
  static ScenarioManager* Current();

  void Initialize() override;

protected:
  void OnDestroy() override;

private:
  platform::Str m_welcomeMessage = std::string(
      "Willkommen zu ihrer Schicht! Am besten gehen Sie erstmal an einen Monitor und verschaffen sich einen "
      "Überblick über die Situation in der Notaufnahme!");
};
