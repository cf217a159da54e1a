#pragma once

// Registration of the external rooms, their providers, the device jobs,
// TurnToObjectAction and Equipment in the type registry.

// Registers them once per process under their own names.
void RegisterExternalRoomTypes();
