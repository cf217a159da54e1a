#pragma once

// SitJob: the job of sitting that ends at its first step.

#include "characters/NPCAction.h"

// Hands out no step: the job ends at its first step.
class SitJob : public Job {
public:
  Ptr<NPCAction> OnGetNext() override { return FINISH; }
};
