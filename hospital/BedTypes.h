#pragma once

// Registration of the bed classes for save games, and of the shipped bed
// template.

// Registers BedParkingState, BedParking, Bed and their link ends in the type
// registry, once per process.
void RegisterBedTypes();

// Registers "Prefabs/Bed" (see Bed.h for what it carries), unless the
// template catalogue has it.
void RegisterBedContent();
