#pragma once

// GameStateManager: ends a scenario with the scenario-finished menu, quits
// the app and loads a save game.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/Manager.h"
#include "game/core/GameEvents.h"
#include "platform/core/Ptr.h"
#include "platform/core/Text.h"

class BWKEventArgs;

// The manager that ends a game and starts another (one per level scene, so
// a new one in every scenario). When it starts it routes the save-game
// registry's log lines into BWKLogger, switches the process locale to the
// invariant "C" locale when another one is set, and listens for the first
// EndScenario of its scenario, which it turns into the scenario-finished
// menu once no window is open. Main thread only.
class GameStateManager : public Manager {
public:
  // The name of the process's invariant locale.
  static constexpr const char* kInvariantCulture = "C";
  // The scene that LoadGame restarts from.
  static constexpr const char* kStartScene = "StartScene";

  // True while the app has lost the focus or is paused; not read elsewhere.
  bool isPaused = false;
  // Called by QuitGame, in the order they were added, before the process
  // ends.
  std::vector<std::function<void()>> OnQuitGame;

  // The registered manager (Manager::GetManager: made under the manager
  // root when none is registered; null before any manager initialized).
  static GameStateManager* Instance();

  // A new EndScenario event carrying the default star score: the mean over
  // the finished cases of each case's five ratings / 5 (single precision),
  // times 1.6666666f, rounded halves to even; 0 with no finished case.
  // Finished cases without a case result are left out of the mean. Title is
  // the localized "GUI_Congratulations", Text the localized
  // "GUI_ScenarioFinished"; Success stays false.
  static Ptr<Brindlewood::KOVANT::Events::KovantEngineEvents::EndScenario> GetDefaultScenarioScore();

  // Logs "Quit" on GSM, writes the evaluation files, calls every OnQuitGame
  // callback, then ends the process through Engine::QuitProcess (there is
  // neither a browser build nor an editor to stop in).
  void QuitGame();

  // Loads a save game: logs "Loading..."; an empty path logs the error
  // "Loading path is null or emtpy! Skipping!" and does nothing else;
  // otherwise resets the save-game registry, stores the path as the path to
  // load and loads the scene "StartScene" alone.
  void LoadGame(const platform::Str& path);

  // The EndScenario listener: removes itself after the current dispatch and
  // starts a game-clock timer of 1 game second that opens the menu
  // ScenarioFinished (EndScenarioEventArgs from the event) at the first
  // firing with no open window.
  void OnEndScenario(BWKEventArgs& event);

  // True when a locale name stands for the invariant locale ("C", or its
  // other name "POSIX").
  static bool IsInvariantCulture(const std::string& name);
  // Switches the process to the invariant locale when the C locale or the
  // global C++ locale is another one, logging "Wrong culture: " + its name
  // on the Warning channel. Answers true when it had to switch.
  static bool EnsureInvariantCulture();

  // Engine focus and pause notifications: losing the focus or pausing sets
  // isPaused, regaining or resuming clears it.
  void OnApplicationFocus(bool hasFocus) { isPaused = !hasFocus; }
  void OnApplicationPause(bool paused) { isPaused = paused; }

protected:
  // Routes the save-game log, fixes the locale, listens for EndScenario.
  void Start() override;
  // Stops listening for EndScenario, then leaves the registry.
  void OnDestroy() override;

private:
  BWKDelegate EndScenarioListener();

  // True from Start until the listener is removed again.
  bool m_listening = false;
};
