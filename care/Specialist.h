#pragma once

// Specialist: the nurse of one specialist pool.

#include "care/Nurse.h"

// A nurse that works the jobs of the pool of one specialist action id. The
// specialist manager spawns it on the pool's first job, lists it in that
// pool and binds it there (SetNurseManagerLogic, inherited from Nurse: it
// takes the specialist out of any previous pool's list and sets the pool).
class Specialist : public Nurse {
public:
  // Registers the class (made by the engine only).
  static void Describe(platform::TypeModule& m);
};
