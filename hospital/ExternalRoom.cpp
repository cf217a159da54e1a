/*
 * Asks a provider component on the room's own object for the actions that begin and end a
 * patient's interaction. The provider is looked up anew on each call. Without one, an error is
 * logged and a NopAction returned, so the caller still gets an action instead of null.
 */
#include "hospital/ExternalRoom.h"

#include <algorithm>
#include <memory>

#include "characters/NPCAction.h"
#include "platform/core/Log.h"

using platform::Log;

bool ExternalRoom::Serves(const std::string& actionId) const {
  return std::find(ActionIDs.begin(), ActionIDs.end(), actionId) != ActionIDs.end();
}

IExternalRoomActionProvider* ExternalRoom::Provider() {
  return GetComponent<IExternalRoomActionProvider>();
}

Ptr<NPCAction> ExternalRoom::BeginInteraction(NPC* patient) {
  if (IExternalRoomActionProvider* provider = Provider()) return provider->BeginExternalRoomAction(this, patient);
  Log::Error("No ActionProvider for Room: " + Name() + " using NOPAction");
  return std::make_shared<NopAction>();
}

Ptr<NPCAction> ExternalRoom::EndInteraction(NPC* patient) {
  if (IExternalRoomActionProvider* provider = Provider()) return provider->EndExternalRoomAction(this, patient);
  Log::Error("No ActionProvider for Room: " + Name() + " using NOPAction");
  return std::make_shared<NopAction>();
}
