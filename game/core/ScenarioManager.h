#pragma once

// ScenarioManager: the manager of the running scenario.

#include "baselib/Manager.h"
#include "casedata/base/Record.h"

class ScenarioData;

// The manager of the running scenario (one per level scene): holds the
// scenario record the level plays.
class ScenarioManager : public Manager {
public:
  // The scenario being played; null before one is set.
  Ptr<ScenarioData> scenario;

  const Ptr<ScenarioData>& Scenario() const { return scenario; }
  void SetScenario(Ptr<ScenarioData> value) { scenario = std::move(value); }

  // True while a scenario manager lives and holds a scenario.
  static bool IsScenarioRunning();
  // The registered scenario manager; null when there is none (never makes
  // one, unlike Manager::GetManager).
  static ScenarioManager* Current();

  void Initialize() override;

protected:
  void OnDestroy() override;
};
