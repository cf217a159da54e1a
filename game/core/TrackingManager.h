#pragma once

// TrackingManager: the analytics manager that listens on the bus and switches
// the second analytics SDK on.

#include "baselib/Manager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

class BWKEventArgs;

// The analytics manager: listens on the bus while it lives and activates the
// scene object of the second analytics SDK when tracking is enabled. Menu
// openings, category openings, spawns, tracking events and departures are
// heard but send no report.
class TrackingManager : public Manager {
public:
  static constexpr const char* MenuText = "Menu:";
  static constexpr const char* CategoryText = "Category:";
  static constexpr const char* PatientInteractionText = "PatientInteraction:";

  // The object carrying the second analytics SDK (configured in the scene).
  platform::engine::Handle<platform::engine::GameObject> MetrivonObject;

  // Adds the six listeners, then registers as a manager.
  void Initialize() override;

protected:
  // Removes the six listeners, then leaves the registry.
  void OnDestroy() override;

private:
  // Adds (or removes) the six listeners.
  void Subscribe(bool add);
  void OnEnableTracking(BWKEventArgs& e);
  void OnHeardOnly(BWKEventArgs& e);
};
