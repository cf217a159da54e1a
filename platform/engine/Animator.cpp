/*
 * Runs animators frame by frame: a controller's layers, states and transitions are flattened into
 * index tables, and the animation phase walks the list of live animators and steps them. A step
 * advances the layers, works out the root's new pose from the base layer, bends it towards a match
 * target if one is set, then hands over to OnAnimatorMove hooks or writes the pose to the
 * transform. The play, cross-fade and parameter calls only change the layer and parameter state
 * that the next step reads. Without a controller, layers and parameters are free-form records that
 * no step advances.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/AnimationPhase.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;

// Turn rates are in radians per second while AngleAxis is given degrees: a turn of 1 over a step
// of 0.02 s becomes about 1.146 degrees.
constexpr float kRadToDeg = 57.29577951308232f;

// Every live animator, in creation order; the animation phase walks it.
// Never destroyed: animators that outlive it at exit still unregister.
std::vector<Animator*>& Animators() {
  static auto* all = new std::vector<Animator*>();
  return *all;
}

// Bools and triggers both live in Param::b, so either kind may be read or written through the
// other's calls.
bool IsBoolish(Type t) { return t == Type::Bool || t == Type::Trigger; }

// Numbers are not converted between types: asking for a Float does not fit an Int parameter, and
// Slot then treats the parameter as missing.
bool Fits(Type have, Type asked) {
  if (IsBoolish(asked)) return IsBoolish(have);
  return have == asked;
}

}  // namespace

// Accepts the bare state name as well as the "Layer.State" path, since InfoOf and StateOf store a
// hash of each.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int hash = Animator::StringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

// Only InfoOf fills tagHash, so a state set by name or hash without a controller has just the
// default value to compare with.
bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// This is the 32-bit FNV-1a hash. Parameter and state lookups compare its results, and callers may
// keep them as state hashes, so changing the algorithm breaks saved values.
int Animator::StringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast matters for bytes of 0x80 and up: where char is signed, a plain conversion would
    // extend the sign and flip the upper 24 bits of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // About half of the values come out negative, so a hash must not be tested with < 0 to mean
  // "none".
  return static_cast<int>(hash);
}

// Keeps the last rotation, so a root turning at a steady rate with a steady step skips the
// trigonometry. Angles are compared by their bits, which lets a NaN match itself. The reference
// points at the member and changes with the next call for another angle.
const Quaternion& Animator::Turn::About(float degrees) {
  if (std::memcmp(&degrees, &angle, sizeof degrees) != 0 || !known) {
    rotation = Quaternion::AngleAxis(degrees, Vector3::Up());
    angle = degrees;
    known = true;
  }
  return rotation;
}

// Layer 0 exists from the start, so calls that use the default layer work before a controller is
// set.
Animator::Animator() {
  m_layers.push_back(NamedLayer("Base Layer"));
  Animators().push_back(this);
}

// Removing by shifting keeps the rest in creation order, the order in which the animation phase
// steps them.
Animator::~Animator() {
  auto& all = Animators();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::string Animator::ObjectName() const { return GetGameObject() != nullptr ? Name() : std::string(); }

// The insert reports whether the key is new, so a bad name used each frame logs a single line.
// Setting a controller clears the keys, and the same problem can be reported again.
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
  if (m_warned.insert(key).second) Log::Warning(text + " [" + ObjectName() + "]");
}

// ---- controller and model

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  // The check comes before any member is touched, so a throw leaves the animator with its old
  // controller and state. A layer without states is refused too, because Enter below needs a state
  // to start in.
  if (controller != nullptr) {
    for (const auto& layer : controller->layers) {
      bool resolved = !layer.states.empty();
      for (const auto& s : layer.states)
        for (const auto& t : s.transitions) resolved = resolved && t.destinationIndex >= 0;
      for (const auto& t : layer.anyStateTransitions) resolved = resolved && t.destinationIndex >= 0;
      if (!resolved)
        throw ArgumentException("The controller '" + controller->name + "' has not been validated.", "controller");
    }
  }
  // From here on everything tied to the old controller is dropped, even when the same one is set
  // again: parameters return to their defaults, layers to their first state and a running target
  // match ends.
  m_controller = std::move(controller);
  m_layers.clear();
  m_params.clear();
  m_paramHashes.clear();
  m_table.reset();
  m_free.clear();
  m_warned.clear();
  m_match = {};
  if (m_controller == nullptr) {
    m_layers.push_back(NamedLayer("Base Layer"));
    return;
  }
  for (const auto& p : m_controller->parameters) {
    Param slot;
    slot.f = p.defaultFloat;
    slot.i = p.defaultInt;
    slot.b = p.defaultBool;
    m_params.push_back(slot);
    // m_params and m_paramHashes run parallel to the controller's parameters. Find, Slot and the
    // table's rows rely on one index being good for all three.
    m_paramHashes.push_back(StringToHash(p.name));
  }
  for (std::size_t l = 0; l < m_controller->layers.size(); ++l) {
    const auto& layer = m_controller->layers[l];
    m_layers.push_back(NamedLayer(layer.name));
    // With no default state, or one that is not found, the layer starts in state 0.
    const int first = layer.defaultState.empty() ? 0 : m_controller->FindState(static_cast<int>(l), layer.defaultState);
    // Enter uses only the controller and m_layers, so it may run before the table exists, but the
    // layer must have been pushed first.
    Enter(static_cast<int>(l), std::max(first, 0), 0.0f);
  }
  // The table can only be attached once the layers are there, as its offsets are copied into them.
  // AdvanceLayer and RootMotion go by these copies.
  m_table = SharedTable(*m_controller);
  for (std::size_t l = 0; l < m_layers.size(); ++l) {
    m_layers[l].anyBegin = m_table->layers[l][0];
    m_layers[l].anyEnd = m_table->layers[l][1];
    m_layers[l].stateBase = m_table->layers[l][2];
  }
}

// Floats are compared by their bits, so a row holding a NaN still equals its copy and can be
// shared, while 0 and -0 count as different.
bool Animator::StateRow::operator==(const StateRow& o) const {
  const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  return same(speed, o.speed) && same(length, o.length) && loop == o.loop && speedNamed == o.speedNamed &&
         turnNamed == o.turnNamed && kind == o.kind && same(velocity.x, o.velocity.x) &&
         same(velocity.y, o.velocity.y) && same(velocity.z, o.velocity.z) && same(turn, o.turn) &&
         speedDriver == o.speedDriver && turnDriver == o.turnDriver;
}

// Flattens the controller into arrays that refer to each other by index, so a step needs neither
// name lookups nor the nested lists of the controller.
std::shared_ptr<const Animator::TransitionTable> Animator::MakeTable(const AnimatorController& controller) {
  auto table = std::make_shared<TransitionTable>();
  // The float parameters that drive the root, by index, so that steps do not
  // look them up by name; one that is missing or of another type stays -1
  // and is asked for by name (which warns).
  const auto driver = [&controller](const std::string& name) {
    const int index = name.empty() ? -1 : controller.FindParameter(name);
    return index >= 0 && controller.parameters[static_cast<std::size_t>(index)].type == Type::Float ? index : -1;
  };
  const auto stateRow = [&](const AnimatorState& state) {
    StateRow row;
    row.speed = state.speed;
    row.length = state.length;
    row.loop = state.loop;
    const auto& rm = state.rootMotion;
    row.kind = rm.kind;
    if (rm.kind == AnimatorRootMotion::Kind::Fixed) {
      // The state's speed is multiplied in here, so RootMotion must not apply it again. Driven
      // motion takes its parameter's value as it is, without the state's speed.
      row.velocity = rm.velocity * state.speed;
      row.turn = rm.turnRate * state.speed;
    } else if (rm.kind == AnimatorRootMotion::Kind::Driven) {
      // The flag is kept apart from the index because -1 alone is ambiguous: with no name there is
      // no motion on that channel, while a name without a usable index still has to be asked for.
      row.speedNamed = !rm.speedParameter.empty();
      row.turnNamed = !rm.turnParameter.empty();
      row.speedDriver = driver(rm.speedParameter);
      row.turnDriver = driver(rm.turnParameter);
    }
    return row;
  };
  // A validated controller names only parameters it has, so every condition
  // finds its parameter's index.
  const auto add = [&](const AnimatorStateTransition& t) {
    TransitionRow row;
    // The row points into the controller. It stays valid because an animator holds its controller
    // along with the table, and StartTransition reads the duration and offset through it.
    row.source = &t;
    // A transition's conditions lie next to each other, so the first index and a count are enough.
    // It must be taken before the conditions are appended below.
    row.firstCondition = static_cast<std::uint32_t>(table->conditions.size());
    row.conditionCount = static_cast<std::uint32_t>(t.conditions.size());
    row.destination = t.destinationIndex;
    row.exitTime = t.exitTime;
    row.hasExitTime = t.hasExitTime;
    table->transitions.push_back(row);
    for (const auto& c : t.conditions) {
      ConditionRow cond;
      cond.param = controller.FindParameter(c.parameter);
      cond.threshold = c.threshold;
      cond.mode = c.mode;
      cond.type = controller.parameters[static_cast<std::size_t>(cond.param)].type;
      table->conditions.push_back(cond);
    }
  };
  // Example for a first layer with one any-state transition and two states having two and one
  // transitions: the layer's entry is {0, 1, 0}, the any-state row is 0, and stateTransitions
  // becomes {1, 3, 4}, so state 0 owns rows 1 and 2 and state 1 owns row 3. The next layer's
  // states then start at index 3.
  for (const auto& layer : controller.layers) {
    std::array<std::uint32_t, 3>& rows = table->layers.emplace_back();
    rows[0] = static_cast<std::uint32_t>(table->transitions.size());
    for (const auto& t : layer.anyStateTransitions) add(t);
    rows[1] = static_cast<std::uint32_t>(table->transitions.size());
    rows[2] = static_cast<std::uint32_t>(table->stateTransitions.size());
    for (const auto& state : layer.states) {
      table->stateTransitions.push_back(static_cast<std::uint32_t>(table->transitions.size()));
      table->states.push_back(stateRow(state));
      for (const auto& t : state.transitions) add(t);
    }
    // One closing offset per layer lets the last state find its end at the next index, like the
    // others.
    table->stateTransitions.push_back(static_cast<std::uint32_t>(table->transitions.size()));
    // The blank row pairs with the closing offset, which keeps states and stateTransitions in step
    // so that stateBase serves both.
    table->states.emplace_back();
  }
  return table;
}

// Animators with the same controller share one table. The map holds weak pointers, so a table goes
// away with the last animator that uses it.
std::shared_ptr<const Animator::TransitionTable> Animator::SharedTable(const AnimatorController& controller) {
  // By the controller's address: while a table lives, an animator holding it
  // holds its controller too, so the address is that controller's. Never
  // destroyed, like the list of animators.
  static auto* tables = new std::map<const AnimatorController*, std::weak_ptr<const TransitionTable>>();
  // Made anew each time and shared only when it equals the kept one, so an
  // animator taking a controller that was changed since another animator
  // took it gets the table of the controller as it is now.
  std::shared_ptr<const TransitionTable> made = MakeTable(controller);
  // A new address gets an empty entry here, which counts as expired below. If a live table differs
  // from the new one, only the map's entry is replaced; animators that hold the old table keep it.
  auto& kept = (*tables)[&controller];
  if (std::shared_ptr<const TransitionTable> table = kept.lock(); table != nullptr && *table == *made) return table;
  if (kept.expired()) {
    // Tables of controllers that are gone are dropped as new ones come.
    std::erase_if(*tables, [&controller](const auto& entry) {
      return entry.first != &controller && entry.second.expired();
    });
  }
  (*tables)[&controller] = made;
  return made;
}

// Finds the bone by the object name the avatar gives it, walking the hierarchy anew on each call,
// so callers in hot paths should keep the result. Null means not human, not attached, no such bone
// in the avatar or no object of that name. The isHuman test goes first because m_avatar is
// dereferenced after it.
Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (!isHuman() || GetGameObject() == nullptr) return nullptr;
  auto it = m_avatar->humanBones.find(bone);
  if (it == m_avatar->humanBones.end()) return nullptr;
  Transform* found = nullptr;
  GetGameObject()->VisitHierarchy(true, [&](const GameObject& go) {
    if (go.Name() == it->second) found = go.GetTransform();
    return found == nullptr;
  });
  return found;
}

// ---- layers and states

int Animator::AddLayer(std::string name) {
  // Layers must match the controller's by index, since InfoOf and FindStateByHash use one index
  // for both lists.
  if (m_controller != nullptr) throw InvalidOperationException("The layers of an animator with a controller come from it.");
  m_layers.push_back(NamedLayer(std::move(name)));
  return LayerCount() - 1;
}

// The queries are strict: a bad index throws and -1 is not accepted. The calls that change a layer
// go through LayerFor, which warns instead.
const Animator::Layer& Animator::LayerAt(int layer) const {
  if (layer < 0 || layer >= LayerCount()) throw ArgumentOutOfRangeException("layer");
  return m_layers[static_cast<std::size_t>(layer)];
}

const std::string& Animator::GetLayerName(int layer) const { return LayerAt(layer).name; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const { return LayerAt(layer).current; }

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const { return LayerAt(layer).next; }

// A zero hash in next stands for "no next state". The info is used rather than nextState because
// cross-fades without a controller set only the info.
bool Animator::IsInTransition(int layer) const { return LayerAt(layer).next.fullPathHash != 0; }

// The layer is passed by reference so that callers go on with the resolved index: -1 becomes 0.
// Other invalid values stay as they are and return null after a warning, which is not limited to
// once.
Animator::Layer* Animator::LayerFor(int& layer, std::string_view what) {
  if (layer == -1) layer = 0;
  if (layer < 0 || layer >= LayerCount()) {
    Log::Warning("Animator." + std::string(what) + ": invalid layer index " + std::to_string(layer) + " [" +
                 ObjectName() + "]");
    return nullptr;
  }
  return &m_layers[static_cast<std::size_t>(layer)];
}

// Needs a controller and valid indices, and checks neither. It hashes three strings, so it is
// meant for state changes rather than each step.
AnimatorStateInfo Animator::InfoOf(int layer, int state, float normalizedTime) const {
  const auto& l = m_controller->layers[static_cast<std::size_t>(layer)];
  const auto& s = l.states[static_cast<std::size_t>(state)];
  AnimatorStateInfo info;
  info.fullPathHash = StringToHash(l.name + "." + s.name);
  info.shortNameHash = StringToHash(s.name);
  info.normalizedTime = normalizedTime;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  info.tagHash = StringToHash(s.tag);
  return info;
}

AnimatorStateInfo Animator::StateOf(int layer, std::string_view stateName) const {
  // "Layer.State" is a full path already; a bare name lives on the layer.
  AnimatorStateInfo info;
  // With "Base Layer.Run" the full hash covers the whole text and the short one "Run", the same
  // pair that a bare "Run" gives on that layer. A state whose own name has a dot is taken for a
  // path, yet FindStateByHash still finds it, because it also compares the hash of the plain name.
  const auto dot = stateName.rfind('.');
  if (dot != std::string_view::npos) {
    info.fullPathHash = StringToHash(stateName);
    info.shortNameHash = StringToHash(stateName.substr(dot + 1));
  } else {
    info.fullPathHash = StringToHash(m_layers[static_cast<std::size_t>(layer)].name + "." + std::string(stateName));
    info.shortNameHash = StringToHash(stateName);
  }
  return info;
}

// Takes the hash of either form of the name, and the first matching state wins. The names are
// hashed anew on each call.
int Animator::FindStateByHash(int layer, int hash) const {
  const auto& l = m_controller->layers[static_cast<std::size_t>(layer)];
  for (std::size_t i = 0; i < l.states.size(); ++i) {
    if (StringToHash(l.states[i].name) == hash || StringToHash(l.name + "." + l.states[i].name) == hash)
      return static_cast<int>(i);
  }
  return -1;
}

// Cuts straight to a state and drops a running transition. The indices must be valid and a
// controller set.
void Animator::Enter(int layer, int state, float normalizedTime) {
  Layer& l = m_layers[static_cast<std::size_t>(layer)];
  l.state = state;
  l.current = InfoOf(layer, state, normalizedTime);
  // nextState and next have to be cleared together: AdvanceLayer goes by the index, IsInTransition
  // by the info.
  l.nextState = -1;
  l.next = {};
  l.elapsed = l.duration = 0.0f;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  Layer* target = LayerFor(layer, "Play");
  AnimatorStateInfo info = target != nullptr ? StateOf(layer, stateName) : AnimatorStateInfo{};
  // The call is recorded before the checks, so m_calls also holds calls that found no layer or no
  // state; for a bad layer the hash is the default one.
  m_calls.push_back(Call{Call::Kind::Play, std::string(stateName), info.fullPathHash, layer, normalizedTime});
  if (target == nullptr) return;
  if (m_controller != nullptr) {
    const int state = FindStateByHash(layer, info.fullPathHash);
    if (state < 0) {
      WarnOnce("state " + std::string(stateName),
               "Animator.Play: state '" + std::string(stateName) + "' could not be found in layer " + target->name);
      return;
    }
    Enter(layer, state, normalizedTime);
    return;
  }
  // Without a controller any name is taken as the current state, and its time stays at the given
  // value because Update advances layers only with a controller.
  info.normalizedTime = normalizedTime;
  target->current = info;
  target->next = {};
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  // With a controller, -1 searches the layers in order and the first that has the state wins. If
  // none has it, layer stays -1, LayerFor turns that into 0 and the warning names layer 0.
  if (m_controller != nullptr && layer == -1) {
    // A saved hash finds its layer.
    for (int l = 0; l < LayerCount() && layer == -1; ++l) {
      if (FindStateByHash(l, stateHash) >= 0) layer = l;
    }
  }
  Layer* target = LayerFor(layer, "Play");
  m_calls.push_back(Call{Call::Kind::Play, {}, stateHash, layer, normalizedTime});
  if (target == nullptr) return;
  if (m_controller != nullptr) {
    const int state = FindStateByHash(layer, stateHash);
    if (state < 0) {
      WarnOnce("state #" + std::to_string(stateHash),
               "Animator.Play: state " + std::to_string(stateHash) + " could not be found in layer " + target->name);
      return;
    }
    Enter(layer, state, normalizedTime);
    return;
  }
  // A hash stands for the state whichever name it was made from.
  AnimatorStateInfo info;
  info.fullPathHash = info.shortNameHash = stateHash;
  info.normalizedTime = normalizedTime;
  target->current = info;
  target->next = {};
}

// Shared end of both CrossFade calls. Without a controller the target just stays in next until
// another call replaces or clears it.
void Animator::StartCrossFade(Layer& target, int layer, int state, const AnimatorStateInfo& info, float duration) {
  if (m_controller == nullptr) {
    target.next = info;
    return;
  }
  // The duration is a share of the current state's length: 0.25 on a state of 2 s blends for 0.5
  // s.
  const float seconds = duration * target.current.length;
  // Written as a negation so that a NaN also ends in a direct cut, as zero and negative lengths
  // do.
  if (!(seconds > 0.0f)) {
    Enter(layer, state, 0.0f);
    return;
  }
  // A transition already under way is replaced: the current state stays, and the blend starts over
  // towards the new target.
  target.nextState = state;
  target.next = InfoOf(layer, state, 0.0f);
  target.elapsed = 0.0f;
  target.duration = seconds;
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
  Layer* target = LayerFor(layer, "CrossFade");
  const AnimatorStateInfo info = target != nullptr ? StateOf(layer, stateName) : AnimatorStateInfo{};
  m_calls.push_back(Call{Call::Kind::CrossFade, std::string(stateName), info.fullPathHash, layer, duration});
  if (target == nullptr) return;
  // Without a controller the index stays -1, which StartCrossFade does not look at in that case.
  int state = -1;
  if (m_controller != nullptr) {
    state = FindStateByHash(layer, info.fullPathHash);
    if (state < 0) {
      WarnOnce("state " + std::string(stateName),
               "Animator.CrossFade: state '" + std::string(stateName) + "' could not be found in layer " + target->name);
      return;
    }
  }
  StartCrossFade(*target, layer, state, info, duration);
}

void Animator::CrossFade(int stateHash, float duration, int layer) {
  // Here -1 means layer 0, while Play by hash searches the layers for the state.
  Layer* target = LayerFor(layer, "CrossFade");
  m_calls.push_back(Call{Call::Kind::CrossFade, {}, stateHash, layer, duration});
  if (target == nullptr) return;
  int state = -1;
  if (m_controller != nullptr) {
    state = FindStateByHash(layer, stateHash);
    if (state < 0) {
      WarnOnce("state #" + std::to_string(stateHash), "Animator.CrossFade: state " + std::to_string(stateHash) +
                                                          " could not be found in layer " + target->name);
      return;
    }
  }
  AnimatorStateInfo info;
  info.fullPathHash = info.shortNameHash = stateHash;
  StartCrossFade(*target, layer, state, info, duration);
}

// ---- parameters

const Animator::Param* Animator::Find(std::string_view name) const {
  // A free-form parameter that was not used yet gives null here; only Slot creates one.
  if (m_controller == nullptr) {
    auto it = m_free.find(name);
    return it == m_free.end() ? nullptr : &it->second;
  }
  const int hash = StringToHash(name);
  for (std::size_t i = 0; i < m_paramHashes.size(); ++i) {
    // The hash weeds out most names cheaply, and the name itself settles it when two names share a
    // hash.
    if (m_paramHashes[i] == hash && m_controller->parameters[i].name == name) return &m_params[i];
  }
  return nullptr;
}

// Finds the parameter for a getter or setter. Without a controller it is created at first use,
// even by a getter, and the type is ignored, as a Param has separate fields for float, int and
// bool. With a controller, a missing name or an unfitting type gives null.
Animator::Param* Animator::Slot(std::string_view name, std::string_view call, Type type) {
  if (m_controller == nullptr) return &m_free[std::string(name)];
  auto* found = const_cast<Param*>(Find(name));
  if (found != nullptr) {
    // The distance from the start of m_params is the parameter's index in the controller, where
    // its type is kept.
    const auto index = static_cast<std::size_t>(found - m_params.data());
    if (Fits(m_controller->parameters[index].type, type)) return found;
  }
  // The key holds only the parameter's name, so one warning covers it whichever calls use it
  // afterwards.
  WarnOnce("parameter " + std::string(name),
           "Animator." + std::string(call) + ": parameter '" + std::string(name) + "' does not exist");
  return nullptr;
}

float Animator::GetFloat(std::string_view name) const {
  // The const_cast is needed because Slot may create a free-form parameter, which then reads as
  // its initial value.
  const Param* p = const_cast<Animator*>(this)->Slot(name, "GetFloat", Type::Float);
  return p != nullptr ? p->f : 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = Slot(name, "SetFloat", Type::Float)) {
    p->f = value;
    // Without this reset, a later damped SetFloat would start with the speed left over from an
    // earlier one.
    p->velocity = 0.0f;
  }
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  if (Param* p = Slot(name, "SetFloat", Type::Float)) Damp(*p, value, dampTime, deltaTime);
}

// Resolves a name once for callers that want to go by index. It gives -1 without a warning, and an
// index holds only until another controller is set.
int Animator::ParameterIndex(std::string_view name, AnimatorControllerParameterType type) const {
  if (m_controller == nullptr) return -1;
  const Param* found = Find(name);
  if (found == nullptr) return -1;
  const auto index = static_cast<std::size_t>(found - m_params.data());
  return Fits(m_controller->parameters[index].type, type) ? static_cast<int>(index) : -1;
}

void Animator::Damp(Param& slot, float value, float dampTime, float deltaTime) {
  Param* p = &slot;
  // A damp time that is zero, negative, NaN or infinite sets the value at once.
  if (!(dampTime > 0.0f) || !std::isfinite(dampTime)) {
    p->f = value;
    p->velocity = 0.0f;
    return;
  }
  if (!(deltaTime > 0.0f)) return;
  // A critically damped spring, integrated exactly enough for any step
  // (the usual rational approximation of the exponential decay).
  const float omega = 2.0f / dampTime;
  // Example from 0 towards 1 with a damp time of 0.2 and a step of 0.02: omega is 10, x is 0.2,
  // decay is about 0.819 and temp is -0.2. The value moves to about 0.017 and the velocity to
  // about 1.64, so the start is soft and later calls speed up.
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = p->f - value;
  const float temp = (p->velocity + omega * change) * deltaTime;
  p->velocity = (p->velocity - omega * temp) * decay;
  float next = value + (change + temp) * decay;
  // A spring from one side never passes its target.
  if ((value - p->f > 0.0f) == (next > value)) {
    // Rising, the step has overshot when next is above the target; falling, when it is no longer
    // above it. The velocity is cleared as well, or the next call would carry on past the target.
    next = value;
    p->velocity = 0.0f;
  }
  p->f = next;
}

int Animator::GetInteger(std::string_view name) const {
  const Param* p = const_cast<Animator*>(this)->Slot(name, "GetInteger", Type::Int);
  return p != nullptr ? p->i : 0;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = Slot(name, "SetInteger", Type::Int)) p->i = value;
}

bool Animator::GetBool(std::string_view name) const {
  const Param* p = const_cast<Animator*>(this)->Slot(name, "GetBool", Type::Bool);
  return p != nullptr && p->b;
}

// Also sets triggers, since both use the same field, but unlike SetTrigger it leaves no record in
// m_calls.
void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = Slot(name, "SetBool", Type::Bool)) p->b = value;
}

// The flag stays up across steps until a transition that tests it starts or it is lowered by
// ResetTrigger or SetBool.
void Animator::SetTrigger(std::string_view name) {
  m_calls.push_back(Call{Call::Kind::SetTrigger, std::string(name), 0, 0, 0.0f});
  if (Param* p = Slot(name, "SetTrigger", Type::Trigger)) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  m_calls.push_back(Call{Call::Kind::ResetTrigger, std::string(name), 0, 0, 0.0f});
  if (Param* p = Slot(name, "ResetTrigger", Type::Trigger)) p->b = false;
}

// Uses Find rather than Slot, so a query neither creates a parameter nor warns about an unknown
// one.
bool Animator::IsTriggerSet(std::string_view name) const {
  const Param* p = Find(name);
  return p != nullptr && p->b;
}

// ---- stepping

bool Animator::Holds(const ConditionRow& c) const {
  const Param& p = m_params[static_cast<std::size_t>(c.param)];
  // Greater and Less work on ints through this conversion, so one comparison serves both number
  // types.
  const float v = c.type == Type::Int ? static_cast<float>(p.i) : p.f;
  switch (c.mode) {
    case Mode::If: return p.b;
    case Mode::IfNot: return !p.b;
    case Mode::Greater: return v > c.threshold;
    case Mode::Less: return v < c.threshold;
    // The threshold is stored as a float and cut towards zero: 2.0 and 2.9 both compare as 2.
    case Mode::Equals: return p.i == static_cast<int>(c.threshold);
    case Mode::NotEqual: return p.i != static_cast<int>(c.threshold);
  }
  return false;
}

// Decides whether a transition may start in the step that took the normalized time from before to
// after. The exit time is tested first, then the conditions, which must hold together.
bool Animator::Ready(const TransitionRow& t, bool loop, float before, float after) const {
  if (t.hasExitTime) {
    // Normalized time keeps growing over the loops, so the floors count how often the exit time
    // was passed. With 0.75, a step from 1.70 to 1.80 goes from floor(0.95) = 0 to floor(1.05) = 1
    // and may leave; the step from 1.80 to 1.90 may not. The conditions thus have to hold in the
    // very step that passes it.
    if (loop && t.exitTime < 1.0f) {
      // In every loop, in the step that passes the exit time.
      if (!(std::floor(after - t.exitTime) > std::floor(before - t.exitTime))) return false;
    } else if (after < t.exitTime) {
      // Without a loop, or with an exit time of 1 or more, the gate stays open once it is reached,
      // and conditions may come true later.
      return false;
    }
  } else if (t.conditionCount == 0) {
    return false;  // neither conditions nor exit time: never
  }
  const ConditionRow* conditions = m_table->conditions.data() + t.firstCondition;
  for (std::uint32_t k = 0; k < t.conditionCount; ++k) {
    if (!Holds(conditions[k])) return false;
  }
  return true;
}

void Animator::StartTransition(int layer, const TransitionRow& row) {
  // The triggers the transition tested are used up now.
  const ConditionRow* conditions = m_table->conditions.data() + row.firstCondition;
  for (std::uint32_t k = 0; k < row.conditionCount; ++k) {
    // Layers advance in index order, so a trigger used up by one layer is already down for the
    // later ones in the same step.
    if (conditions[k].type == Type::Trigger) m_params[static_cast<std::size_t>(conditions[k].param)].b = false;
  }
  const AnimatorStateTransition& t = *row.source;
  // Without a positive duration the target becomes current at once, starting at the transition's
  // offset.
  if (!(t.duration > 0.0f)) {
    Enter(layer, row.destination, t.offset);
    return;
  }
  Layer& l = m_layers[static_cast<std::size_t>(layer)];
  l.nextState = row.destination;
  l.next = InfoOf(layer, row.destination, t.offset);
  l.elapsed = 0.0f;
  // This duration is in seconds, unlike that of CrossFade, since elapsed grows by dt.
  l.duration = t.duration;
}

// Moves one layer on by dt and starts at most one transition. Layers without a state are left
// alone.
void Animator::AdvanceLayer(int layer, float dt) {
  Layer& l = m_layers[static_cast<std::size_t>(layer)];
  if (l.state < 0) return;
  const TransitionTable& table = *m_table;
  // The same index finds the state's row and the start of its transitions.
  const std::size_t first = l.stateBase + static_cast<std::size_t>(l.state);
  const StateRow& s = table.states[first];
  const float before = l.current.normalizedTime;
  // One unit is one pass through the state, so with dt 0.1, speed 2 and length 0.5 the time grows
  // by 0.4. It is not wrapped: 1.8 means 80 percent through the second pass.
  l.current.normalizedTime += dt * s.speed / s.length;
  // While a transition runs, no other is tested, so a trigger set meanwhile stays up until a later
  // step. When the blend ends, the target keeps the time it has already gathered, so no part of dt
  // is lost.
  if (l.nextState >= 0) {
    const StateRow& ns = table.states[l.stateBase + static_cast<std::size_t>(l.nextState)];
    l.next.normalizedTime += dt * ns.speed / ns.length;
    l.elapsed += dt;
    if (l.elapsed >= l.duration) {
      l.state = l.nextState;
      l.current = l.next;
      l.nextState = -1;
      l.next = {};
      l.elapsed = l.duration = 0.0f;
    }
    return;
  }
  const float after = l.current.normalizedTime;
  const TransitionRow* rows = table.transitions.data();
  for (std::uint32_t k = l.anyBegin; k < l.anyEnd; ++k) {
    // Any-state transitions come before the state's own. One that leads to the current state is
    // skipped, or a condition that stays true would restart that state again and again.
    if (rows[k].destination != l.state && Ready(rows[k], s.loop, before, after)) {
      StartTransition(layer, rows[k]);
      return;
    }
  }
  // For the last state of the layer this reads the closing offset that MakeTable added.
  const std::uint32_t end = table.stateTransitions[first + 1];
  for (std::uint32_t k = table.stateTransitions[first]; k < end; ++k) {
    if (Ready(rows[k], s.loop, before, after)) {
      StartTransition(layer, rows[k]);
      return;
    }
  }
}

// Works out this step's movement from layer 0 alone. It runs after the layers have advanced, so it
// sees the state and blend progress at the end of the step.
void Animator::RootMotion(float dt) {
  // Reset before the early return, so a step without motion reports no movement instead of the
  // last one.
  m_deltaPosition = Vector3::Zero();
  m_deltaRotation = Quaternion::Identity();
  if (m_controller == nullptr || m_layers.empty() || m_layers[0].state < 0 || !(dt > 0.0f)) return;
  const Layer& l = m_layers[0];
  const StateRow* rows = m_table->states.data() + l.stateBase;
  // Gives one state's velocity in the root's own space and its turn rate; a state that is neither
  // Fixed nor Driven gives zero for both.
  const auto motion = [&](int index, Vector3& velocity, float& turn) {
    const StateRow& s = rows[index];
    velocity = Vector3::Zero();
    turn = 0.0f;
    if (s.kind == AnimatorRootMotion::Kind::Fixed) {
      velocity = s.velocity;
      turn = s.turn;
    } else if (s.kind == AnimatorRootMotion::Kind::Driven) {
      // A parameter asked by name is read from the controller's record.
      const auto named = [&](bool speed) -> float {
        const auto& rm = m_controller->layers[0].states[static_cast<std::size_t>(index)].rootMotion;
        return GetFloat(speed ? rm.speedParameter : rm.turnParameter);
      };
      // The speed parameter drives only the z axis, the root's forward direction here. The index
      // is the usual way, and the lookup by name is left for parameters that MakeTable could not
      // resolve.
      if (s.speedNamed) velocity.z = s.speedDriver >= 0 ? m_params[static_cast<std::size_t>(s.speedDriver)].f : named(true);
      if (s.turnNamed) turn = s.turnDriver >= 0 ? m_params[static_cast<std::size_t>(s.turnDriver)].f : named(false);
    }
  };
  Vector3 velocity;
  float turn = 0.0f;
  motion(l.state, velocity, turn);
  if (l.nextState >= 0) {
    // Both states move the root during a transition, blended by its progress.
    Vector3 nextVelocity;
    float nextTurn = 0.0f;
    motion(l.nextState, nextVelocity, nextTurn);
    // With 0.1 s of a 0.4 s transition done, w is 0.25 and the next state adds a quarter of the
    // motion.
    const float w = l.duration > 0.0f ? std::clamp(l.elapsed / l.duration, 0.0f, 1.0f) : 1.0f;
    velocity = Vector3::Lerp(velocity, nextVelocity, w);
    turn += (nextTurn - turn) * w;
  }
  const Quaternion rotation = OwnTransform()->Rotation();
  // Whole and half angle have a Turn each; sharing one would replace the kept rotation twice per
  // step and the cache would not hit while turning.
  m_deltaRotation = m_turn[0].About(turn * dt * kRadToDeg);
  // Moving along the step's middle heading keeps turning walks on their arc.
  const Quaternion middle = m_turn[1].About(turn * dt * 0.5f * kRadToDeg) * rotation;
  // The velocity is in the root's space, so the heading turns it into a world offset.
  m_deltaPosition = middle * (velocity * dt);
}

// Moves the root pose that Update just computed towards the match target, in the part of the step
// that lies between start and end.
void Animator::ApplyMatch(float before, float after) {
  if (!m_match.active) return;
  const Layer& l = m_layers[0];
  // The match belongs to the state it was started in, so leaving that state drops it unfinished.
  if (l.current.fullPathHash != m_match.stateHash) {
    m_match.active = false;
    return;
  }
  if (after < m_match.start) return;
  const float from = std::max(before, m_match.start);
  const float span = m_match.end - from;
  // The share is taken of what is left, which spreads the correction evenly. With an end at 0.6
  // and steps of 0.1 from 0.3, the fractions are 1/3, 1/2 and 1, so the last step closes the gap.
  // A span that is already used up corrects everything at once.
  const float fraction = span > 0.0f ? std::clamp((after - from) / span, 0.0f, 1.0f) : 1.0f;
  const Vector3 offset = m_avatar != nullptr ? m_avatar->targetOffsets[static_cast<std::size_t>(m_match.target)]
                                             : Vector3::Zero();
  // The avatar's offset places the matched body part relative to the root; without an avatar the
  // root itself is matched.
  const Vector3 part = m_rootPosition + m_rootRotation * offset;
  const Vector3 error = Vector3::Scale(m_match.position - part, m_match.mask.positionXYZWeight);
  m_rootPosition += error * fraction;
  if (m_match.mask.rotationWeight > 0.0f)
    m_rootRotation = Quaternion::Slerp(m_rootRotation, m_match.rotation, fraction * m_match.mask.rotationWeight);
  if (after >= m_match.end) m_match.active = false;
}

void Animator::MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation, AvatarTarget target,
                           const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                           float targetNormalizedTime) {
  // A request is ignored without notice while another match is active, without a controller or
  // during a transition of layer 0.
  if (m_match.active || m_controller == nullptr || m_layers[0].state < 0 || m_layers[0].nextState >= 0) return;
  m_match.active = true;
  m_match.position = matchPosition;
  m_match.rotation = matchRotation;
  m_match.target = target;
  m_match.mask = weightMask;
  m_match.start = startNormalizedTime;
  m_match.end = targetNormalizedTime;
  // ApplyMatch compares this hash to notice when the state has been left.
  m_match.stateHash = m_layers[0].current.fullPathHash;
}

void Animator::InterruptMatchTarget(bool completeMatch) {
  if (!m_match.active) return;
  m_match.active = false;
  // Completing applies the whole remaining correction straight to the transform, outside a step,
  // which requires a game object.
  if (!completeMatch || GetGameObject() == nullptr) return;
  Transform* t = GetTransform();
  const Vector3 offset = m_avatar != nullptr ? m_avatar->targetOffsets[static_cast<std::size_t>(m_match.target)]
                                             : Vector3::Zero();
  const Vector3 part = t->Position() + t->Rotation() * offset;
  t->SetPosition(t->Position() + Vector3::Scale(m_match.position - part, m_match.mask.positionXYZWeight));
  if (m_match.mask.rotationWeight > 0.0f)
    t->SetRotation(Quaternion::Slerp(t->Rotation(), m_match.rotation, m_match.mask.rotationWeight));
}

// Computes the new root pose without writing it to the transform; Step decides whether it is
// applied.
void Animator::Update(float deltaTime) {
  float dt = deltaTime * m_speed;
  // Negative or non-finite steps count as zero, so a negative m_speed holds the animation still
  // and does not play it backwards.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  Transform* t = OwnTransform();
  const Vector3 position = t->Position();
  const Quaternion rotation = t->Rotation();
  // Must be read before the layers advance, as ApplyMatch needs the interval that this step
  // covered.
  const float before = m_layers.empty() ? 0.0f : m_layers[0].current.normalizedTime;
  if (m_controller != nullptr) {
    for (int l = 0; l < LayerCount(); ++l) AdvanceLayer(l, dt);
  }
  RootMotion(dt);
  m_rootPosition = position + m_deltaPosition;
  // Renormalizing keeps rounding errors from building up over many steps.
  m_rootRotation = (m_deltaRotation * rotation).Normalized();
  if (m_controller != nullptr) ApplyMatch(before, m_layers[0].current.normalizedTime);
  // Taken again from the final position so that the delta and the velocity include the match
  // correction.
  m_deltaPosition = m_rootPosition - position;
  m_velocity = dt > 0.0f ? m_deltaPosition / dt : Vector3::Zero();
}

// Both size and version must be as they were when the slots were found; otherwise the kept slot
// numbers and handlers may refer to other components.
bool Animator::HookSlotsKept(const GameObject& go) const {
  return m_hooksKnown && go.ComponentSlots().size() == m_hookListSize && go.ComponentsVersion() == m_hookVersion;
}

void Animator::KeepHookSlots(const GameObject& go) {
  if (HookSlotsKept(go)) return;
  const auto& components = go.ComponentSlots();
  m_hookSlots.clear();
  m_hookHandlers.clear();
  for (std::size_t k = 0; k < components.size(); ++k)
    if (IsHook(*components[k])) {
      m_hookSlots.push_back(k);
      // Runs parallel to m_hookSlots, so Step can call a handler without looking it up by name.
      m_hookHandlers.push_back(components[k]->FindMessageHandler("OnAnimatorMove"));
    }
  // The first hook's address and the place of its pointer are kept for PrefetchTargets.
  m_firstHook = m_hookSlots.empty() ? nullptr : components[m_hookSlots.front()].get();
  m_firstHookSlot = m_hookSlots.empty() ? nullptr : &components[m_hookSlots.front()];
  m_hookListSize = components.size();
  m_hookVersion = go.ComponentsVersion();
  m_hooksKnown = true;
  m_hookLiveAt = 0;  // counted anew for these slots (the count of changes starts at 1)
}

void Animator::KeepHookLiveness(const GameObject& go) {
  // The counter covers changes on any object, so a change elsewhere also leads to a recount; an
  // equal count means that these numbers still hold.
  if (m_hookLiveAt == detail::ObjectLife::changes) return;
  const auto& components = go.ComponentSlots();
  m_hookLive.clear();
  std::uint32_t live = 0;
  std::size_t k = 0;
  for (const std::size_t slot : m_hookSlots) {
    // The slots ascend, so k goes on from the last hook and no component is asked twice for the
    // count.
    for (; k <= slot; ++k) live += components[k]->IsAlive() ? 1 : 0;
    // The lowest bit says whether the hook itself is live, the rest is the live count up to and
    // including its slot. With hooks at 1 and 3 and only component 2 dead, the entries are 5 and
    // 7.
    m_hookLive.push_back(live * 2 + (components[slot]->IsAlive() ? 1 : 0));
  }
  m_hookLiveAt = detail::ObjectLife::changes;
}

// The cast test here is what allows Step to use a plain static_cast on hooks.
bool Animator::IsHook(Component& c) {
  // The message first: most components have none, and the cast is dearer.
  return c.ReceivesMessage("OnAnimatorMove") && dynamic_cast<ScriptBehaviour*>(&c) != nullptr;
}

// Updates first, so hooks find this step's deltas and velocity ready. The root pose is written to
// the transform only if no hook ran.
void Animator::Step(float deltaTime) {
  Update(deltaTime);
  GameObject* go = GetGameObject();
  bool hooked = false;
  // The hooks go to the live components in order, by their index among the
  // live ones (a hook may add components, which are visited too). The walk
  // follows the object's list directly and, after a hook ran, checks that
  // the component it stands on is still the same live one; otherwise it
  // counts its place anew.
  //
  // While the list is the one the hook slots were found for, the walk goes
  // from hook slot to hook slot; otherwise it asks every component. The
  // live components are counted only when a hook runs: nothing else runs
  // code in between, so they are the ones the walk passed.
  //
  // While no object's liveness changed since m_hookLive was made, a hook
  // slot's liveness and live count come from there, and a hook that ran
  // with the list unchanged and no liveness changed left everything as the
  // walk needs it: the component it stands on is the same live one.
  const auto& components = go->ComponentSlots();
  KeepHookSlots(*go);
  KeepHookLiveness(*go);
  bool kept = true;
  std::size_t next = 0;     // the next hook slot while kept
  std::size_t counted = 0;  // the slots [0, counted) are counted in live
  std::size_t live = 0;     // live components in [0, counted)
  for (std::size_t r = 0; r < components.size(); ++r) {
    if (kept) {
      if (next == m_hookSlots.size()) break;
      // Jumps over the components between hooks. next is already one ahead afterwards, hence the
      // next - 1 below.
      r = m_hookSlots[next++];
    }
    Component* c = components[r].get();
    const bool known = kept && m_hookLiveAt == detail::ObjectLife::changes;
    if (known ? (m_hookLive[next - 1] & 1) == 0 : !c->IsAlive()) continue;
    if (!kept && !IsHook(*c)) continue;
    auto* script = static_cast<ScriptBehaviour*>(c);
    // A disabled hook is passed over without setting hooked, so it does not keep the root motion
    // from being applied.
    if (!script->IsActiveAndEnabled()) continue;
    if (known) {
      // The components up to r as the count found them, which is as they are.
      live = m_hookLive[next - 1] >> 1;
      counted = r + 1;
    } else {
      // Counting goes on from where it stopped and includes r itself, which the place check after
      // the call relies on.
      for (; counted <= r; ++counted) live += components[counted]->IsAlive() ? 1 : 0;
    }
    hooked = true;
    if (kept) {
      // The handler the call by name would find (see m_hookHandlers), held
      // while it runs.
      const std::shared_ptr<const Component::MessageHandler> call = m_hookHandlers[next - 1];
      detail::World::Guard("OnAnimatorMove", script, [&call] { (*call)(std::any()); });
    } else {
      detail::World::Guard("OnAnimatorMove", script, [script] { script->ReceiveMessage("OnAnimatorMove", std::any()); });
    }
    if (known && m_hookLiveAt == detail::ObjectLife::changes && HookSlotsKept(*go)) continue;
    // The address is compared before c is used, because the hook may have destroyed the component.
    if (r < components.size() && components[r].get() == c && c->IsAlive()) {
      std::size_t before = 0;
      for (std::size_t k = 0; k < r; ++k) before += components[k]->IsAlive() ? 1 : 0;
      // live includes the component at r, so its place is unchanged when one fewer live component
      // stands before it.
      if (before + 1 == live) {
        // If the list changed behind the current component, the walk goes on from here but asks
        // each component, as the kept slots no longer apply.
        kept = kept && HookSlotsKept(*go);
        continue;
      }
    }
    // The list changed under the hook: the next component is the live one
    // at index `live`, wherever it stands now.
    kept = false;
    std::size_t seen = 0;
    r = components.size();
    for (std::size_t k = 0; k < components.size(); ++k) {
      if (!components[k]->IsAlive()) continue;
      // With live at 2 this stops at the third live component, the one with index 2.
      if (seen++ == live) {
        r = k;
        break;
      }
    }
    // No live component has that index, so the walk is at its end.
    if (r == components.size()) break;
    // `live` stays: the component at r is the next to count.
    counted = r;
    --r;  // the loop's step lands on it
  }
  // Once a hook has run, moving the object is left to the script, even with m_applyRootMotion set.
  if (!hooked && m_applyRootMotion) OwnTransform()->SetPositionAndRotation(m_rootPosition, m_rootRotation);
}

// Prefetching is only a hint to the processor; leaving it out would change speed, not results.
void Animator::PrefetchFields() const { PrefetchSpan(this, HotBytes()); }

// This reads the animator's own fields to find the addresses, which is why the phase asks for
// those fields one animator earlier.
void Animator::PrefetchTargets() const {
  PrefetchSpan(GetGameObject(), sizeof(GameObject));
  if (m_transform != nullptr) PrefetchSpan(m_transform, sizeof(Transform));
  if (!m_layers.empty()) PrefetchSpan(m_layers.data(), sizeof(Layer));
  // The cap keeps a controller with many parameters from flooding the cache.
  if (!m_params.empty()) PrefetchSpan(m_params.data(), std::min<std::size_t>(m_params.size(), 16) * sizeof(Param));
  if (!m_hookSlots.empty()) __builtin_prefetch(m_hookSlots.data());
  if (!m_hookLive.empty()) __builtin_prefetch(m_hookLive.data());
  if (m_firstHook != nullptr) {
    PrefetchSpan(m_firstHook, sizeof(Behaviour));
    __builtin_prefetch(m_firstHookSlot);
  }
}

namespace detail {

void RunAnimationPhase() {
  auto& all = Animators();
  const float dt = Time::DeltaTime();
  // Animators made during the phase wait for the next frame.
  const std::size_t count = all.size();
  // The size is tested anew each time, because a hook may destroy animators and shorten the list
  // during the phase.
  for (std::size_t i = 0; i < count && i < all.size(); ++i) {
    // The animators lie apart in memory: ask for the next ones early.
    if (i + 2 < all.size()) all[i + 2]->PrefetchFields();
    if (i + 1 < all.size()) all[i + 1]->PrefetchTargets();
    // Read from the list by index each time: an animator created by a hook is appended, which may
    // move the list's storage.
    Animator* a = all[i];
    if (!a->IsActiveAndEnabled() || a->IsDestroyRequested()) continue;
    World::Guard("the animation phase", a, [a, dt] { a->Step(dt); });
  }
}

}  // namespace detail

}  // namespace platform::engine
