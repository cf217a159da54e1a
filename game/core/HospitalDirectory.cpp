/*
 * Keeps one process-wide list of bed pointers and one assignment pointer behind the Directory
 * methods; it owns none of them, so a view must be removed before it is destroyed.
 */
#include "game/core/HospitalDirectory.h"

#include <algorithm>

namespace Hospital {

namespace {
struct State {
  std::vector<const IBedView*> beds;
  const IAssignmentView* assignments = nullptr;
};
State& Get() {
  static State state;
  return state;
}
}  // namespace

void Directory::RegisterBed(const IBedView* bed) {
  auto& beds = Get().beds;
  if (bed != nullptr && std::find(beds.begin(), beds.end(), bed) == beds.end()) beds.push_back(bed);
}

void Directory::UnregisterBed(const IBedView* bed) {
  auto& beds = Get().beds;
  beds.erase(std::remove(beds.begin(), beds.end(), bed), beds.end());
}

// This is the live list: registering or removing a bed while looping over it invalidates the
// iterators.
const std::vector<const IBedView*>& Directory::Beds() { return Get().beds; }

void Directory::SetAssignments(const IAssignmentView* registry) { Get().assignments = registry; }

void Directory::ClearAssignments(const IAssignmentView* registry) {
  // After A and then B were set, a late clear for A leaves B in place.
  if (Get().assignments == registry) Get().assignments = nullptr;
}

const IAssignmentView* Directory::Assignments() { return Get().assignments; }

void Directory::Reset() { Get() = State{}; }

}  // namespace Hospital
