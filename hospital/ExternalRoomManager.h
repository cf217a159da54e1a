#pragma once

// ExternalRoomManager: the registry of the scene's external examination
// rooms, filled once the game runs.

#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/Manager.h"
#include "platform/core/Ptr.h"
#include "platform/engine/Handle.h"

class ActionData;
class BWKEventArgs;
class ExternalRoom;

// Collects, on the first GameRunning after its initialisation, the
// ExternalRoom component of every object tagged "ExternalRoom" (scene
// order), and finds the room for an action by its id. The rooms are
// appended once: the listener removes itself with its call.
class ExternalRoomManager : public Manager {
public:
  static constexpr const char* kAddingLog = "Adding External Room: ";

  std::vector<platform::engine::Handle<ExternalRoom>> externalRooms;

  // Listens for GameRunning, then the base initialisation.
  void Initialize() override;

  // The first room whose ActionIDs holds the action's id; none with the
  // error "No External Room for action: <id> could be found".
  ExternalRoom* GetExternalRoomForAction(const platform::Ptr<ActionData>& action) const;
  ExternalRoom* GetExternalRoomForAction(const std::string& actionId) const;

  // True while the manager waits for GameRunning to collect its rooms.
  bool WaitingForGameRunning() const { return m_listening; }

protected:
  // Removes the listener, then the base's destruction.
  void OnDestroy() override;

private:
  BWKDelegate GameRunningListener();
  void OnGameRunning(BWKEventArgs& e);
  void StopListening();

  bool m_listening = false;
};
