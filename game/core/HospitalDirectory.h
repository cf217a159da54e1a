#pragma once

// The rooms, beds and patient registry as the bed chooser sees them, and
// where their views are registered.

#include <string>
#include <string_view>
#include <vector>

// What the global context reads of the hospital's rooms, beds and patient
// registry. The room, bed and registry components implement these views and
// register themselves while they live (beds in registry order); with none
// registered there is no bed and no assignment.
namespace Hospital {

// A room as the bed chooser sees it.
class IRoomView {
public:
  virtual ~IRoomView() = default;
  // True for a treatment room (the registry keys its assignments by it).
  virtual bool IsTreatmentRoom() const = 0;
  // The room's tags (such as "Schockraum").
  virtual std::vector<std::string> Tags() const = 0;
};

// A bed as the bed chooser sees it.
class IBedView {
public:
  virtual ~IBedView() = default;
  virtual bool HasPatient() const = 0;
  virtual bool IsMoving() const = 0;
  // True while the bed is away at an external examination room.
  virtual bool IsAtExternalRoom() const = 0;
  // The bed's object name.
  virtual std::string ObjectName() const = 0;
  // True when the bed has a room target.
  virtual bool HasRoomTarget() const = 0;
  // The room of its room target; null when there is none.
  virtual const IRoomView* Room() const = 0;
};

// The patient registry as the bed chooser sees it.
class IAssignmentView {
public:
  virtual ~IAssignmentView() = default;
  // True when an assignment exists for the bed name in the room (null: no
  // treatment room).
  virtual bool HasAssignment(const IRoomView* treatmentRoom, std::string_view bedName) const = 0;
};

// The registered views. Main thread only.
class Directory {
public:
  // Appends a bed (a bed registered twice stays once); Unregister removes it.
  static void RegisterBed(const IBedView* bed);
  static void UnregisterBed(const IBedView* bed);
  static const std::vector<const IBedView*>& Beds();
  // Sets the registry (null: none); clearing only clears when it is the one set.
  static void SetAssignments(const IAssignmentView* registry);
  static void ClearAssignments(const IAssignmentView* registry);
  static const IAssignmentView* Assignments();
  // Forgets everything.
  static void Reset();
};

}  // namespace Hospital
