#pragma once

// The type registration of the patient spawner's classes.

// Registers the spawner and the scenario manager with the type registry
// (once; later calls do nothing).
void RegisterSpawnTypes();
