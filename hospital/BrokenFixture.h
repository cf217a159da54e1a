#pragma once

// BrokenFixture: the incident of a fixture breaking down.

#include <vector>

#include "baselib/BWKDelegate.h"
#include "hospital/Incident.h"
#include "platform/engine/Handle.h"

class BWKEventArgs;
class Fixture;

// Breaks one breakable fixture that is whole. The fixtures are gathered
// from the identity registry on the first GameRunning (at start when the
// game runs already) and on every GameRunlevel3.
class BrokenFixture : public Incident {
public:
  // Every fixture of the identity registry, in registry order.
  std::vector<platform::engine::Handle<Fixture>> fixtures;
  // Those of them that answered Breakable() when gathered.
  std::vector<platform::engine::Handle<Fixture>> breakable_fixtures;

  // True while at least one breakable fixture is not broken.
  bool Ready() override;
  // Breaks one of the breakable fixtures that are whole, chosen uniformly.
  void StartIncident() override;

  // Gathers fixtures and breakable_fixtures from the identity registry.
  void FillFixtures();

protected:
  // Listens to GameRunning (once) and GameRunlevel3.
  void Start() override;
  // Stops listening, then the identity's destruction.
  void OnDestroy() override;

private:
  BWKDelegate GameRunningListener();
  BWKDelegate RunLevel3Listener();
  void OnGameRunning(BWKEventArgs& e);
  void OnRunLevel3(BWKEventArgs& e);
  bool m_waitingForRunning = false;
  bool m_listeningRunLevel3 = false;
};
