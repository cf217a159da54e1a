#pragma once

// ScenarioManager: runs one scenario from its start sequence through the
// per-second tick and the objective polling to its stop.

#include <memory>
#include <string>

#include "baselib/Manager.h"
#include "casedata/base/Record.h"
#include "platform/core/Text.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signals.h"

class Interpreter;
class ScenarioData;

// The manager of the running scenario (one per level scene; leaving a
// scenario reloads the level scenes, so each scenario gets a new manager).
// StartScenario creates the player's doctor, runs the start script, starts
// spawning and incidents, places the bed patients, credits the starting
// budget, restarts the game clock and announces the start. Every game second
// the tick runs the update script and the condition/action pairs; every
// 0.2 s of engine time the objective polling tests the level objectives and
// stops the scenario when one is lost or all required ones are won.
// Main thread only.
class ScenarioManager : public Manager {
public:
  // Command: stop the running scenario.
  class SignalCmd_StopScenario : public platform::engine::Signal<> {};
  // The start sequence has finished.
  class SignalInfo_ScenarioStarted : public platform::engine::Signal<Ptr<ScenarioData>> {};
  // The scenario was stopped.
  class SignalInfo_ScenarioStopped : public platform::engine::Signal<Ptr<ScenarioData>> {};

  // Seconds of engine time between two objective tests.
  static constexpr double kPollInterval = 0.2;
  // Seconds of engine time before the welcome message.
  static constexpr double kWelcomeDelay = 2.0;
  // The scenario that shows no welcome message.
  static constexpr const char* kTutorialID = "Tutorial";
  // The panel the stop shows.
  static constexpr const char* kWinLossPanelID = "WinLossPanel";

  // The template (catalogue key) of the player's doctor, set in the scene;
  // a plain copy of it is created at the start.
  std::string doctorTemplate;
  // The global interpreter, taken at initialization; runs every scenario
  // script.
  std::shared_ptr<::Interpreter> interpreter;
  // The running scenario (this run's own record: the tick marks its
  // conditions processed and prunes its pairs); null before one is set.
  Ptr<ScenarioData> scenario;

  const Ptr<ScenarioData>& Scenario() const { return scenario; }
  void SetScenario(Ptr<ScenarioData> value) { scenario = std::move(value); }

  // True from the end of StartScenario until StopScenario.
  static bool IsScenarioRunning() { return s_isScenarioRunning; }
  static void SetIsScenarioRunning(bool value) { s_isScenarioRunning = value; }

  // The result of the last objective test: no objective lost and every
  // objective required to win won.
  bool Won() const { return m_won; }
  void SetWon(bool value) { m_won = value; }

  // The text of the message shown 2 s after the start; the script function
  // "SetWelcomeMessage" replaces it (none included).
  const platform::Str& WelcomeMessage() const { return m_welcomeMessage; }
  void SetWelcomeMessage(platform::Str value) { m_welcomeMessage = std::move(value); }

  // The registered scenario manager; null when there is none (never makes
  // one, unlike Manager::GetManager).
  static ScenarioManager* Current();

  // Stores the scenario and runs the start sequence; then marks the
  // scenario running. A null scenario (a loaded save game) only marks it
  // running and keeps the record the load restored. An error of the start script reaches the caller: the later
  // steps do not run and the scenario is not marked running.
  void StartScenario(Ptr<ScenarioData> value);
  // Does nothing unless a scenario runs. Otherwise starts the win/loss
  // routine (waits while the score panel animates, then shows the panel
  // "WinLossPanel"), announces the stop, marks the scenario not running and
  // makes every button clickable again. The tick keeps running.
  void StopScenario();

  // One scenario tick (the game clock's timer runs it every game second):
  // the update script, then the condition/action pairs. An error of the
  // update script reaches the caller and skips the pairs of that second.
  void Tick();

  // True while the objective polling routine lives.
  bool IsPolling() const { return m_polling; }

  // Not running, as in a fresh process.
  static void ResetStatics() { s_isScenarioRunning = false; }

  // Marks the scenario not running, takes the global interpreter and
  // listens to SignalCmd_StopScenario.
  void Initialize() override;

protected:
  void OnDestroy() override;

private:
  void CreateDoctor();
  void HideUILayerFromMainCamera();
  void OpenEvaluationSession();
  platform::engine::Routine PollObjectives();
  platform::engine::Routine ShowWelcomeMessage();
  platform::engine::Routine ShowWinLossPanel();

  bool m_won = false;
  bool m_polling = false;
  platform::Str m_welcomeMessage = std::string(
      "Willkommen zu ihrer Schicht! Am besten gehen Sie erstmal an einen Monitor und verschaffen sich einen "
      "Überblick über die Situation in der Notaufnahme!");
  platform::engine::SignalListenerId m_stopListener = 0;

  static inline bool s_isScenarioRunning = false;
};
