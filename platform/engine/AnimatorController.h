#pragma once

// AnimatorController: the states, transitions, conditions and parameters that
// animators play, made in code or read from JSON.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector3.h"

namespace platform::engine {

// The kinds of animator parameters. A trigger is a bool that stays set
// until a transition that tests it starts (or it is reset).
enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// How a condition tests its parameter: If / IfNot for bools and triggers,
// Greater / Less for floats and ints, Equals / NotEqual for ints.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

// A transition to another state of the same layer. It starts when all its
// conditions hold and, with an exit time, once the state has played that far
// (normalized time; for a looping state below 1, in every loop). It lasts
// duration seconds, during which both states play; the new state starts at
// offset (normalized).
struct AnimatorStateTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.25f;
  float offset = 0.0f;
  int destinationIndex = -1;  // filled in by AnimatorController::Validate
};

// How a state moves its character's root. Fixed: a constant velocity in the
// character's own frame (m/s) and turn rate (rad/s about up). Driven: forward
// at the value of a float parameter (m/s) and turning at the value of another
// (rad/s); an empty name drives nothing.
struct AnimatorRootMotion {
  enum class Kind { None, Fixed, Driven };
  Kind kind = Kind::None;
  Vector3 velocity;
  float turnRate = 0.0f;
  std::string speedParameter;
  std::string turnParameter;
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1.0f;  // seconds of one play at speed 1
  bool loop = true;
  float speed = 1.0f;
  AnimatorRootMotion rootMotion;
  std::vector<AnimatorStateTransition> transitions;
};

struct AnimatorControllerLayer {
  std::string name;
  std::string defaultState;  // the first state when empty
  std::vector<AnimatorState> states;
  // Transitions that may start from whichever state plays (never to the
  // state that plays already); they are tried before the state's own.
  std::vector<AnimatorStateTransition> anyStateTransitions;
};

// The states, transitions and parameters an Animator plays: made in code or
// read from a JSON file, then checked once by Validate and shared, read-only,
// by every animator that uses it.
class AnimatorController {
public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  // Checks the controller and resolves the transitions' destinations. A
  // fault raises FormatException naming the place ("layers/0/states/2/...")
  // and what is wrong: names that repeat or are empty, a transition to a
  // state the layer lacks, a condition on a missing parameter or in a mode
  // its type has not, lengths and durations that are not positive finite
  // numbers, a layer without states.
  void Validate();

  // The index of a parameter or of a layer's state; -1 when there is none.
  int FindParameter(std::string_view parameter) const;
  int FindState(int layer, std::string_view state) const;

  // Reads a controller from its JSON form and validates it. Faults raise
  // FormatException whose message starts with "<fileName>: " and names the
  // byte offset of a syntax error or the place of a wrong value.
  //
  // {"name": "...",
  //  "parameters": [{"name": "Speed", "type": "Float", "default": 0}, ...],
  //  "layers": [{"name": "Base Layer", "defaultState": "Locomotion",
  //              "states": [{"name": "...", "tag": "...", "length": 1, "loop": true, "speed": 1,
  //                          "rootMotion": {"speed": "Speed", "turn": "AngularSpeed"}
  //                                     or {"velocity": [0, 0, 1], "turnRate": 0},
  //                          "transitions": [TRANSITION, ...]}],
  //              "anyState": [TRANSITION, ...]}]}
  // TRANSITION: {"to": "...", "conditions": [{"parameter": "Sit", "mode": "If", "threshold": 0}],
  //              "exitTime": 0.9, "duration": 0.25, "offset": 0}
  // Only "name", "layers" and each state's "name" are required; unknown
  // keys are refused.
  static std::shared_ptr<AnimatorController> ReadJson(std::string_view text, std::string_view fileName);
};

}  // namespace platform::engine
