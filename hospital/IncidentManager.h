#pragma once

// IncidentManager: the incidents of a shift (fixtures that break down and are
// repaired); for now the interface of what can break.

// The incidents of a shift. What breaks answers IBreakable; the manager
// picks among the breakable ones and the janitor repairs them.
class IncidentManager {
public:
  // Something an incident can put out of order.
  class IBreakable {
  public:
    virtual ~IBreakable() = default;
    // Whether an incident may pick it now.
    virtual bool Breakable() = 0;
    // Puts it out of order.
    virtual void BreakEvent() = 0;
    // Puts it back in order.
    virtual void RepairEvent() = 0;
  };
};
