#pragma once

// Animator: plays a controller's states layer by layer, follows its
// transitions and moves the character by root motion.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimatorController.h"
#include "platform/engine/AnimatorStateInfo.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

class Transform;

// How strongly target matching pulls the position (per axis) and the
// rotation of the matched body part.
struct MatchTargetWeightMask {
  Vector3 positionXYZWeight;
  float rotationWeight = 0.0f;
};

// A character animator: it plays the states of its controller layer by
// layer, follows the controller's transitions on its parameters, and moves
// its character by the root motion of the state on layer 0.
//
// Once per frame, in the engine's animation phase (after the navigation
// phase, before LateUpdate), every enabled animator on an active object
// advances by the scaled frame time times its speed. Then, when an enabled
// script component of its object registered the message "OnAnimatorMove",
// those hooks run and the character is not moved otherwise; without hooks,
// with applyRootMotion, the object takes rootPosition and rootRotation.
//
// Without a controller the animator keeps states and parameters by name as
// it is told, without checking them (for tests of code that only drives it).
// With a controller, an unknown state or parameter logs one warning per name
// and changes nothing.
class Animator final : public Behaviour {
public:
  // One recorded call of Play, CrossFade, SetTrigger or ResetTrigger.
  struct Call {
    enum class Kind { Play, CrossFade, SetTrigger, ResetTrigger };
    Kind kind = Kind::Play;
    std::string name;   // state or trigger name; empty when called by hash
    int stateHash = 0;  // the state's hash as passed or computed (0 for triggers)
    int layer = 0;
    float value = 0.0f;  // normalized time (Play) or duration (CrossFade)
  };

  // The 32-bit hash of a state, parameter or path name (FNV-1a of its UTF-8
  // bytes); the same text always gives the same number.
  static int StringToHash(std::string_view name);

  // Starts with one layer, "Base Layer", and no controller.
  Animator();
  ~Animator() override;

  // ---- controller and model
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return m_controller; }
  // Takes a validated controller (AnimatorController::Validate; an
  // unvalidated one raises ArgumentException): its layers replace the
  // animator's, each starts in its default state, parameters take their
  // defaults. Null returns to the unchecked mode with one "Base Layer".
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const Avatar>& avatar() const { return m_avatar; }
  void SetAvatar(std::shared_ptr<const Avatar> avatar) { m_avatar = std::move(avatar); }
  bool isHuman() const { return m_avatar != nullptr && m_avatar->isHuman; }
  // The transform that plays a humanoid bone: the avatar's bone name looked
  // up in this object's hierarchy (depth first, self first); null without a
  // humanoid avatar, a mapping or such a transform.
  Transform* GetBoneTransform(HumanBodyBones bone) const;
  // Whether the model keeps its bones as scene objects (a model import
  // setting; true unless the model's hierarchy was optimised away).
  bool hasTransformHierarchy() const { return m_hasTransformHierarchy; }
  void SetHasTransformHierarchy(bool value) { m_hasTransformHierarchy = value; }

  // ---- layers and states
  int LayerCount() const { return static_cast<int>(m_layers.size()); }
  // Adds a layer (only without a controller; with one it raises
  // InvalidOperationException); answers its index.
  int AddLayer(std::string name);
  // The layer's name; an index out of range raises ArgumentOutOfRangeException.
  const std::string& GetLayerName(int layer) const;

  // The state the layer plays, and the state a running transition leads to
  // (all zero when none runs). Out of range raises ArgumentOutOfRangeException.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;

  // Makes the state the layer's current one at normalizedTime and ends a
  // running transition. The state is named by its name, by "<layer>.<name>",
  // or by the hash of either (as GetCurrentAnimatorStateInfo gives them, so
  // saved states can be played again). Layer -1 means layer 0, or with a hash
  // the first layer that has the state. A layer out of range logs a warning;
  // an unknown state logs one; neither changes anything.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  // Starts a transition to the state lasting duration times the current
  // state's length; the state becomes the layer's next state.
  void CrossFade(std::string_view stateName, float duration, int layer = -1);
  void CrossFade(int stateHash, float duration, int layer = -1);

  // ---- parameters
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  // Moves the float towards value as a critically damped spring that would
  // settle in about dampTime seconds, by deltaTime seconds; the spring's
  // speed is kept per parameter. dampTime 0 sets the value.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  int GetInteger(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  // A trigger reads true while it is set.
  bool GetBool(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // ---- parameters by index, for callers that ask every frame
  // The index of the controller's parameter name if it takes calls of the
  // given type (a trigger answers for Bool as well); -1 without a
  // controller or such a parameter. An index holds while
  // runtimeAnimatorController() is the controller it was found for; the
  // calls below give what the named calls give, without warnings (a missing
  // parameter is asked by name, which warns).
  int ParameterIndex(std::string_view name, AnimatorControllerParameterType type) const;
  bool GetBoolAt(int index) const { return m_params[static_cast<std::size_t>(index)].b; }
  // SetFloat(name, value, dampTime, deltaTime) for the parameter at index.
  void SetFloatAt(int index, float value, float dampTime, float deltaTime) {
    Damp(m_params[static_cast<std::size_t>(index)], value, dampTime, deltaTime);
  }

  // ---- root motion
  bool applyRootMotion() const { return m_applyRootMotion; }
  void SetApplyRootMotion(bool value) { m_applyRootMotion = value; }
  // The playback speed factor of every layer.
  float speed() const { return m_speed; }
  void SetSpeed(float value) { m_speed = value; }
  // What the last animation step moved the root by, and the root's place
  // and rotation after it (the object's, moved by the step).
  const Vector3& deltaPosition() const { return m_deltaPosition; }
  const Quaternion& deltaRotation() const { return m_deltaRotation; }
  const Vector3& rootPosition() const { return m_rootPosition; }
  const Quaternion& rootRotation() const { return m_rootRotation; }
  // deltaPosition per second of the last step (zero after a step of 0 s).
  Vector3 velocity() const { return m_velocity; }

  // Moves the root, while layer 0 plays its current state from
  // startNormalizedTime to targetNormalizedTime, so that the body part ends
  // at matchPosition (per axis by the mask's weights) and turns towards
  // matchRotation (by its rotation weight), in equal parts of the remaining
  // error per step. A call while a match runs, or in a transition, is
  // ignored; a match ends at its target time or when the state changes.
  void MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation, AvatarTarget target,
                   const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                   float targetNormalizedTime = 1.0f);
  // Ends a running match; with completeMatch the root jumps to the target.
  void InterruptMatchTarget(bool completeMatch = true);
  bool isMatchingTarget() const { return m_match.active; }

  // Advances every layer by deltaTime seconds (times speed) and computes the
  // root motion of the step without moving the object. The animation phase
  // calls it; tests may too.
  void Update(float deltaTime);
  // Update, then the hooks or the root motion, as the animation phase does.
  void Step(float deltaTime);

  // Hints for the animation phase, which steps the animators one after
  // another: the first asks the memory for the fields of this animator that
  // a step reads, the second (a step later, when those have come) for what
  // they lead to: the object's fields, the transform, layer 0, the
  // parameters, the hook slots and their liveness, the first hook's
  // behaviour fields (its liveness and enabled flag) and its entry in the
  // object's list. Each
  // asks for every cache line of what it names. Neither changes anything.
  void PrefetchFields() const;
  void PrefetchTargets() const;

  // Every Play, CrossFade, SetTrigger and ResetTrigger so far, in order.
  const std::vector<Call>& Calls() const { return m_calls; }

private:
  // What a step reads comes first: a step of a layer that plays one state
  // reads its first 48 bytes.
  struct Layer {
    int state = -1;  // controller state index (-1 without controller)
    int nextState = -1;
    // The layer's rows of the transition table: its any-state transitions
    // are [anyBegin, anyEnd); state s's are [stateTransitions[stateBase + s],
    // stateTransitions[stateBase + s + 1]) of the table.
    std::uint32_t anyBegin = 0;
    std::uint32_t anyEnd = 0;
    std::uint32_t stateBase = 0;
    float elapsed = 0.0f;   // seconds into the running transition
    float duration = 0.0f;  // its length in seconds
    AnimatorStateInfo current;
    AnimatorStateInfo next;
    std::string name;
  };
  static Layer NamedLayer(std::string name) {
    Layer layer;
    layer.name = std::move(name);
    return layer;
  }
  struct Param {
    float f = 0.0f;
    float velocity = 0.0f;  // of the damped float
    int i = 0;
    bool b = false;
  };
  struct Match {
    bool active = false;
    Vector3 position;
    Quaternion rotation;
    AvatarTarget target = AvatarTarget::Root;
    MatchTargetWeightMask mask;
    float start = 0.0f;
    float end = 1.0f;
    int stateHash = 0;
  };

  // A turn about up by an angle, remembered for the last angle asked (a walk
  // keeps its turn rate for many steps, and the rotation is the same then).
  struct Turn {
    float angle = 0.0f;
    bool known = false;
    Quaternion rotation;
    const Quaternion& About(float degrees);
  };

  AnimatorStateInfo InfoOf(int layer, int state, float normalizedTime) const;
  AnimatorStateInfo StateOf(int layer, std::string_view stateName) const;
  Layer* LayerFor(int& layer, std::string_view what);
  const Layer& LayerAt(int layer) const;
  int FindStateByHash(int layer, int hash) const;
  void Enter(int layer, int state, float normalizedTime);
  struct TransitionRow;
  struct ConditionRow;
  void StartTransition(int layer, const TransitionRow& t);
  void StartCrossFade(Layer& target, int layer, int state, const AnimatorStateInfo& info, float duration);

  // The parameter of a name: its slot, or null (with one warning per name
  // when a controller is set; without one the slot is made).
  Param* Slot(std::string_view name, std::string_view call, AnimatorControllerParameterType type);
  // The damped float step of SetFloat on the slot.
  static void Damp(Param& p, float value, float dampTime, float deltaTime);
  const Param* Find(std::string_view name) const;
  void WarnOnce(const std::string& key, const std::string& text) const;
  std::string ObjectName() const;

  // Whether the condition holds on its parameter's value.
  bool Holds(const ConditionRow& c) const;
  // Whether the transition starts in a step of a state (looping or not) from
  // normalized time before to after.
  bool Ready(const TransitionRow& t, bool loop, float before, float after) const;
  void AdvanceLayer(int layer, float dt);
  void RootMotion(float dt);
  void ApplyMatch(float before, float after);
  // Whether c is a script with an "OnAnimatorMove" handler (enabled or not).
  static bool IsHook(Component& c);
  // The slots of go's component list that hold hooks (IsHook), found anew
  // when the list or its handlers changed since they were last found.
  void KeepHookSlots(const GameObject& go);
  // m_hookLive made anew when a liveness changed since it was made.
  void KeepHookLiveness(const GameObject& go);
  bool HookSlotsKept(const GameObject& go) const;

  // The controller's transitions as a flat table, so that a step reads what
  // it tests in order from two arrays rather than from the controller's
  // nested records and by name: a row per transition (all of a layer's
  // any-state transitions, then each state's, in the controller's order),
  // and a row per condition with its parameter index, mode, parameter type
  // and threshold. It is made from the controller when one is set and
  // shared by the animators of that controller (see SharedTable), so its
  // rows stay warm in the cache from one animator's step to the next.
  struct ConditionRow {
    std::int32_t param = 0;
    float threshold = 0.0f;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    bool operator==(const ConditionRow&) const = default;
  };
  struct TransitionRow {
    const AnimatorStateTransition* source = nullptr;  // its duration and offset
    std::uint32_t firstCondition = 0;                 // into conditions
    std::uint32_t conditionCount = 0;
    std::int32_t destination = -1;
    float exitTime = 1.0f;
    bool hasExitTime = false;
    bool operator==(const TransitionRow&) const = default;
  };
  // What a step reads of a state, beside its transitions: its playback
  // numbers and its root motion. A fixed motion keeps its velocity and turn
  // rate already times the state's speed (the products a step would form);
  // a driven one keeps the indices of its float parameters (-1: the
  // parameter is missing or of another type, so a step asks by name, which
  // warns) and whether it names them at all.
  struct StateRow {
    float speed = 1.0f;
    float length = 1.0f;
    bool loop = true;
    bool speedNamed = false;
    bool turnNamed = false;
    AnimatorRootMotion::Kind kind = AnimatorRootMotion::Kind::None;
    Vector3 velocity;
    float turn = 0.0f;
    std::int32_t speedDriver = -1;
    std::int32_t turnDriver = -1;
    // Bit for bit (0 and -0 give steps of other signs).
    bool operator==(const StateRow& o) const;
  };
  struct TransitionTable {
    std::vector<TransitionRow> transitions;
    std::vector<ConditionRow> conditions;
    // Per layer its states' first rows in transitions and one past the last.
    std::vector<std::uint32_t> stateTransitions;
    // Beside stateTransitions, row for row: each state's row (the row past a
    // layer's last state is unused).
    std::vector<StateRow> states;
    // Per layer: anyBegin, anyEnd, stateBase (see Layer).
    std::vector<std::array<std::uint32_t, 3>> layers;
    bool operator==(const TransitionTable&) const = default;
  };
  static std::shared_ptr<const TransitionTable> MakeTable(const AnimatorController& c);
  // The table of the controller as it is now: the one its other animators
  // use when that is still the same, else made anew.
  static std::shared_ptr<const TransitionTable> SharedTable(const AnimatorController& c);
  Transform* OwnTransform() {
    if (m_transform == nullptr) m_transform = GetTransform();
    return m_transform;
  }

  // The fields a step reads, together and first (see HotBytes), then the
  // rest.
  std::shared_ptr<const AnimatorController> m_controller;
  std::shared_ptr<const TransitionTable> m_table;
  std::vector<Layer> m_layers;
  std::vector<Param> m_params;  // by controller parameter index
  // The object's transform, kept at the first step (an object has the same
  // one for its whole life), so a step need not go through the object.
  Transform* m_transform = nullptr;
  float m_speed = 1.0f;
  bool m_applyRootMotion = false;
  bool m_hooksKnown = false;
  std::uint32_t m_hookVersion = 0;
  std::size_t m_hookListSize = 0;
  // The hook slots of the object's component list in order, valid for the
  // list's length and ComponentsVersion when they were found.
  std::vector<std::size_t> m_hookSlots;
  // Per hook slot its "OnAnimatorMove" handler, found with the slots: while
  // the slots stand no handler was registered since, so it is the one a
  // call by name would find.
  std::vector<std::shared_ptr<const Component::MessageHandler>> m_hookHandlers;
  // Per hook slot whether its component was alive, and how many of the
  // list's components up to it (itself included) were, when
  // detail::ObjectLife::changes stood at m_hookLiveAt: while it still
  // stands there no object's liveness changed, so both still hold.
  std::vector<std::uint32_t> m_hookLive;  // the count, times 2, plus 1 when alive
  std::uint64_t m_hookLiveAt = 0;
  // The address of the first hook's component, and of its entry in the
  // object's list, when the slots were found: only ever handed to the
  // prefetch hints (never read through; the list may have moved since).
  const void* m_firstHook = nullptr;
  const void* m_firstHookSlot = nullptr;
  Vector3 m_deltaPosition;
  Quaternion m_deltaRotation;
  Vector3 m_rootPosition;
  Quaternion m_rootRotation;
  Vector3 m_velocity;
  Turn m_turn[2];  // the step's turn and its half
  Match m_match;

  std::shared_ptr<const Avatar> m_avatar;
  std::vector<int> m_paramHashes;
  std::map<std::string, Param, std::less<>> m_free;  // without a controller
  mutable std::set<std::string, std::less<>> m_warned;
  std::vector<Call> m_calls;
  bool m_hasTransformHierarchy = true;

  // The bytes of this animator from its start to the end of the fields a
  // step reads (its match's flag included).
  std::size_t HotBytes() const {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&m_match.active) -
                                    reinterpret_cast<const char*>(this)) + 1;
  }
  // Asks for every cache line of [p, p + bytes).
  static void PrefetchSpan(const void* p, std::size_t bytes) {
    const char* first = static_cast<const char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at);
    __builtin_prefetch(first + bytes - 1);
  }
};

}  // namespace platform::engine
