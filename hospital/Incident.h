#pragma once

// Incident: the base of the disturbances the incident manager draws.

#include "baselib/UniqueID.h"

// One kind of incident, a component below the incident manager. Incidents
// save nothing; only the manager starts them.
class Incident : public UniqueID {
public:
  // The incident's weight in the draw.
  float Probability = 1.0f;
  // Its offset in the cumulative weights of the last draw (not shown in the
  // editor).
  float calc_offset = 0.0f;

  // Whether the incident may be drawn now.
  virtual bool Ready() = 0;
  // Starts it.
  virtual void StartIncident() = 0;
};
