/*
 * Registers the specialist type as a Nurse without a factory.
 */
#include "care/Specialist.h"

#include "platform/core/TypeModule.h"

void Specialist::Describe(platform::TypeModule& m) { m.Class<Specialist>("Specialist").NoFactory().Base<Nurse>(); }
