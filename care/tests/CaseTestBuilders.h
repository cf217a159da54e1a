#pragma once

// Builders of the case records the care tests and benchmarks put together
// in code: a state and a graded transition out of it.

#include <memory>
#include <string>

#include "casedata/records/StateData.h"
#include "casedata/records/TransitionData.h"

namespace caretest {

// A state with its id and name.
inline Ptr<StateData> MakeState(const std::string& id, const std::string& name) {
  auto s = std::make_shared<StateData>();
  s->SetID(id);
  s->SetName(name);
  return s;
}

// A transition `id` (named as its id) from `from` to the state `to`, graded
// `grade`, added to from's transitions.
inline Ptr<TransitionData> MakeTransition(const Ptr<StateData>& from, const std::string& id, const std::string& to,
                                          Correctness grade) {
  auto t = std::make_shared<TransitionData>();
  t->SetID(id);
  t->SetName(id);
  t->SetEndStateID(to);
  t->SetCorrect(grade);
  from->Transitions().Add(t);
  return t;
}

}  // namespace caretest
