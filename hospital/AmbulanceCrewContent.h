#pragma once

// The ambulance crews' characters as the ambulance bay makes them.

#include "hospital/KOVANT_NPC.h"

// The stand-in ambulance crew member (paramedic or emergency doctor) made
// at the bay when the care library's crew templates are missing: an idle
// character that runs only the job it is given through its NPC
// (SetJobAndCancelCurrent) and asks for no work of its own. It runs as soon
// as it starts.
class AmbulanceCrewMember : public KOVANT_NPC {
public:
  void DoSomething() override {}

protected:
  void Start() override;
};

// Registers "Prefabs/Characters/Paramedic" and "Prefabs/Characters/EmergencyDoc"
// unless the template catalogue has them (the game registers the care
// library's crew first, so these stand-ins serve only where the hospital
// runs without it, as in its own tests): an AmbulanceCrewMember with the
// stretcher pusher's body (the porter's animator controller, navigation
// agent and path follower, a Move mover, a GrabObject and a Clickable), so
// the job it is given can push the stretcher. Also registers the room and
// bed types the bay needs.
void RegisterAmbulanceContent();
