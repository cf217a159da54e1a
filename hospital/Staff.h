#pragma once

// Staff: the base of every staff character (nurses, specialists, the
// ambulance crew, the porter, colleague doctors).

#include "hospital/KOVANT_NPC.h"

// The component of every staff character. The hospital only tells staff
// from other characters by it: a bed lists the characters standing on its
// staff places that carry one. The staff subsystem derives its characters
// from it and provides their behaviour (their jobs, tapping and the staff
// menu); DoSomething stays abstract here.
class Staff : public KOVANT_NPC {};
