/*
 * Checks a controller's data before it is played and turns each transition's destination name into
 * a state index. Validate goes through the parameters first, then layer by layer through states,
 * default state and transitions, using the two name lookups, which answer -1 when nothing matches.
 * The first problem raises a FormatException whose text starts with the path of the bad record, so
 * later problems stay unreported until that one is gone.
 */
#include "platform/engine/AnimatorController.h"

#include <cmath>
#include <set>
#include <string>

#include "platform/core/Exception.h"

namespace platform::engine {

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw FormatException(where + ": " + what); }

// Infinity needs the finite test; NaN would fail the comparison anyway.
bool Positive(float v) { return std::isfinite(v) && v > 0.0f; }

// Takes the transition by mutable reference because it stores destinationIndex. The destination is
// looked up in the transition's own layer, so a state of another layer doesn't count.
void CheckTransition(const AnimatorController& c, int layer, AnimatorStateTransition& t, const std::string& where) {
  t.destinationIndex = c.FindState(layer, t.destination);
  if (t.destinationIndex < 0) Fail(where + "/to", "the layer has no state '" + t.destination + "'");
  if (!std::isfinite(t.duration) || t.duration < 0.0f) Fail(where + "/duration", "not a duration of 0 s or more");
  if (!std::isfinite(t.offset) || t.offset < 0.0f) Fail(where + "/offset", "not a normalized time of 0 or more");
  // An exit time is checked only when it is in use. Values above 1 pass, as they do for offset.
  if (t.hasExitTime && (!std::isfinite(t.exitTime) || t.exitTime < 0.0f))
    Fail(where + "/exitTime", "not a normalized time of 0 or more");
  for (std::size_t i = 0; i < t.conditions.size(); ++i) {
    const AnimatorCondition& cond = t.conditions[i];
    // For example "layers/0/states/2/transitions/1/conditions/0", to which the failing field is
    // added.
    const std::string at = where + "/conditions/" + std::to_string(i);
    const int p = c.FindParameter(cond.parameter);
    if (p < 0) Fail(at + "/parameter", "there is no parameter '" + cond.parameter + "'");
    if (!std::isfinite(cond.threshold)) Fail(at + "/threshold", "not a finite number");
    const Type type = c.parameters[static_cast<std::size_t>(p)].type;
    const bool boolish = type == Type::Bool || type == Type::Trigger;
    // If and IfNot need a Bool or Trigger, Greater and Less refuse those two, and the remaining
    // modes take only an Int. So Greater on an Int passes, and on a Trigger fails.
    const bool ok = (cond.mode == Mode::If || cond.mode == Mode::IfNot) ? boolish
                    : (cond.mode == Mode::Greater || cond.mode == Mode::Less)
                        ? !boolish
                        : type == Type::Int;
    if (!ok) Fail(at + "/mode", "the mode does not fit the type of '" + cond.parameter + "'");
  }
}

}  // namespace

int AnimatorController::FindParameter(std::string_view parameter) const {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == parameter) return static_cast<int>(i);
  }
  return -1;
}

// A layer out of range gives the same -1 as an unknown name.
int AnimatorController::FindState(int layer, std::string_view state) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == state) return static_cast<int>(i);
  }
  return -1;
}

// Stored destination indices are positions in the layer's state list, so reordering states
// afterwards makes them stale until this runs again. A throw leaves the indices already written in
// place.
void AnimatorController::Validate() {
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string where = "parameters/" + std::to_string(i);
    const auto& p = parameters[i];
    if (p.name.empty()) Fail(where + "/name", "a parameter needs a name");
    // Names must be unique because FindParameter answers the first match; a second parameter of
    // that name could never be reached by name.
    if (!names.insert(p.name).second) Fail(where + "/name", "the parameter '" + p.name + "' is there twice");
    if (!std::isfinite(p.defaultFloat)) Fail(where + "/default", "not a finite number");
  }
  if (layers.empty()) Fail("layers", "a controller needs a layer");
  std::set<std::string, std::less<>> layerNames;
  for (std::size_t l = 0; l < layers.size(); ++l) {
    auto& layer = layers[l];
    const std::string where = "layers/" + std::to_string(l);
    if (layer.name.empty()) Fail(where + "/name", "a layer needs a name");
    if (!layerNames.insert(layer.name).second) Fail(where + "/name", "the layer '" + layer.name + "' is there twice");
    if (layer.states.empty()) Fail(where + "/states", "a layer needs a state");
    std::set<std::string, std::less<>> stateNames;
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      const auto& st = layer.states[s];
      const std::string at = where + "/states/" + std::to_string(s);
      if (st.name.empty()) Fail(at + "/name", "a state needs a name");
      if (!stateNames.insert(st.name).second) Fail(at + "/name", "the state '" + st.name + "' is there twice");
      // Length must be above 0, while speed may be zero or negative.
      if (!Positive(st.length)) Fail(at + "/length", "not a positive length in seconds");
      if (!std::isfinite(st.speed)) Fail(at + "/speed", "not a finite number");
      const auto& rm = st.rootMotion;
      if (!std::isfinite(rm.velocity.x) || !std::isfinite(rm.velocity.y) || !std::isfinite(rm.velocity.z) ||
          !std::isfinite(rm.turnRate))
        Fail(at + "/rootMotion", "not finite numbers");
      for (const std::string* driver : {&rm.speedParameter, &rm.turnParameter}) {
        // An empty name means that no parameter drives this part of the motion.
        if (driver->empty()) continue;
        const int p = FindParameter(*driver);
        if (p < 0 || parameters[static_cast<std::size_t>(p)].type != Type::Float)
          Fail(at + "/rootMotion", "there is no float parameter '" + *driver + "'");
      }
    }
    // An empty default state is accepted here.
    if (!layer.defaultState.empty() && FindState(static_cast<int>(l), layer.defaultState) < 0)
      Fail(where + "/defaultState", "the layer has no state '" + layer.defaultState + "'");
    // A second pass over the states: by now their names are known to be unique, so a destination
    // name can match only one of them.
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      auto& transitions = layer.states[s].transitions;
      for (std::size_t t = 0; t < transitions.size(); ++t)
        CheckTransition(*this, static_cast<int>(l), transitions[t],
                        where + "/states/" + std::to_string(s) + "/transitions/" + std::to_string(t));
    }
    for (std::size_t t = 0; t < layer.anyStateTransitions.size(); ++t)
      CheckTransition(*this, static_cast<int>(l), layer.anyStateTransitions[t],
                      where + "/anyState/" + std::to_string(t));
  }
}

}  // namespace platform::engine
