// Creation, activation and enabling of objects and components, and the
// creation callbacks they cause.
#include "platform/core/Exception.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/ScriptKind.h"
#include "platform/engine/detail/World.h"

namespace platform::engine::detail {
namespace {

// The hierarchy-active flag of object and its descendants from their parents.
void RecomputeActive(GameObject& object, bool parentActive, std::vector<GameObject*>& changed);

}  // namespace

// Objects are built here, get their components and are woken or put to sleep as the hierarchy's
// active flags change. Creating and attaching only link and register. The script callbacks come
// from ActivateComponent and Disable, which record a state flag before they call out, so repeated
// or nested calls do not run a callback twice. During a build, activations are queued, and
// EndBuild replays them. The scripts' liveness and enabled state are mirrored into behaviourHooks,
// at the same index as in behaviours.
bool World::IsLive(const GameObject& object) { return object.IsAlive(); }

std::size_t World::ObjectCount() const {
  std::size_t count = 0;
  ForEachObject([&count](GameObject&) {
    ++count;
    return true;
  });
  return count;
}

// The new object holds only a transform, so it is linked to its parent directly and no callback
// runs. With a parent, scene and active flag are copied from it: if buildScene is 0, activeScene 3
// and the parent's scene 5, the object ends in scene 5.
GameObject* World::CreateObject(std::string name, Transform* parent) {
  if (parent != nullptr && !parent->IsAlive()) {
    throw InvalidOperationException("An object cannot be created under a destroyed parent.");
  }
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
  GameObject* object = owned.get();
  object->m_worldIndex = m_objects.size();
  m_objects.push_back(std::move(owned));

  auto transform = std::make_unique<Transform>();
  transform->m_gameObject = object;
  // Counting the transform as awoken from the start leaves ActivateComponent nothing to do for it.
  transform->m_awoken = true;
  object->m_transform = transform.get();
  object->m_components.push_back(std::move(transform));

  object->m_scene = buildScene != 0 ? buildScene : activeScene;
  if (parent != nullptr) {
    parent->m_children.push_back(object->m_transform);
    object->m_transform->m_parent = parent;
    GameObject& parentObject = *parent->GetGameObject();
    object->m_scene = parentObject.m_scene;
    object->m_activeInHierarchy = parentObject.m_activeInHierarchy;
    SetObjectRequested(*object, parentObject.m_destroyRequested);
  }
  if (Building()) m_buildObjects.emplace_back(*object);
  return object;
}

// Takes ownership of the component and registers it before any callback, so Awake already finds it
// listed on its object. A build postpones only the callbacks, not the registration.
void World::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
  if (!object.IsAlive()) throw InvalidOperationException("A component cannot be added to a destroyed object.");
  if (dynamic_cast<Transform*>(component.get()) != nullptr) {
    throw InvalidOperationException("An object has exactly one transform; it cannot get another.");
  }
  Component* raw = component.get();
  raw->m_gameObject = &object;
  // Raising the count makes RoutineScheduler::OwnerCanRun look at its owners again instead of
  // relying on what it last saw.
  ++ObjectLife::changes;
  raw->m_objectDestroyRequested = object.m_destroyRequested;
  object.m_components.push_back(std::move(component));
  if (auto* script = dynamic_cast<ScriptBehaviour*>(raw)) {
    raw->m_scriptBehaviour = true;
    script->m_behaviourIndex = behaviours.size();
    behaviours.push_back(script);
    // A script attached to an object already marked for destruction starts without the live bit.
    behaviourHooks.push_back(raw->IsDestroyRequested() ? kHookAll : static_cast<std::uint8_t>(kHookAll | kHookLive));
    for (std::size_t& count : hookCounts) ++count;
    unstartedBehaviours = true;
  }
  if (Building()) {
    m_buildComponents.emplace_back(*raw);
    return;
  }
  ActivateComponent(*raw);
}

void World::AssignScene(GameObject& object, int sceneHandle) {
  object.m_scene = sceneHandle;
  for (Transform* child : object.m_transform->m_children) AssignScene(*child->GetGameObject(), sceneHandle);
}

// Awake does not depend on m_enabled: a disabled script on an active object still gets it, and
// OnEnable follows once it is enabled.
void World::ActivateComponent(Component& component) {
  GameObject& object = *component.m_gameObject;
  auto usable = [&] {
    return component.IsAlive() && !component.IsDestroyRequested() && object.m_activeInHierarchy;
  };
  if (!usable()) return;
  ScriptBehaviour* script = AsScript(component);
  if (!component.m_awoken) {
    // Set before the call, so an Awake that leads back here is not run again.
    component.m_awoken = true;
    if (script != nullptr) Guard("Awake", script, [script] { script->Awake(); });
  }
  // Everything is tested anew because Awake may have disabled, deactivated or destroyed the
  // script, or already caused its OnEnable.
  if (script != nullptr && script->m_enabled && !script->m_enabledState && usable()) {
    SetEnabledState(*script, true);
    Guard("OnEnable", script, [script] { script->OnEnable(); });
  }
}

void World::ActivateTree(GameObject& object) {
  if (!object.IsAlive() || !object.m_activeInHierarchy) return;
  // By index and re-checked each time: callbacks may add components, add or
  // move children, or deactivate the object again.
  for (std::size_t i = 0; i < object.m_components.size() && object.m_activeInHierarchy; ++i) {
    ActivateComponent(*object.m_components[i]);
  }
  // The children are copied into tracked references because callbacks may change m_children during
  // the walk. A child that has died or moved to another parent by its turn is skipped.
  std::vector<Tracked> children;
  for (Transform* child : object.m_transform->m_children) children.emplace_back(*child->GetGameObject());
  for (const Tracked& child : children) {
    auto* go = static_cast<GameObject*>(child.object);
    if (child.Alive() && go->m_transform->m_parent == object.m_transform) ActivateTree(*go);
  }
}

// OnDisable runs only for a script whose enabled state was set, but its routines are stopped in
// either case.
void World::Disable(ScriptBehaviour& behaviour) {
  if (behaviour.m_enabledState) {
    SetEnabledState(behaviour, false);
    Guard("OnDisable", &behaviour, [&behaviour] { behaviour.OnDisable(); });
  }
  if (behaviour.m_routineCount > 0) routines.StopAll(behaviour);
}

// Reads the current flags, so it must be called after they have changed.
void World::NoteLiveness(Object& object) {
  World* world = s_current;
  // Only listed behaviours have hooks to note; a component that is not
  // attached is not listed, so reading its kind flag answers as the cast.
  if (world == nullptr || object.IsSceneObject()) return;
  ScriptBehaviour* script = AsScript(static_cast<Component&>(object));
  if (script == nullptr) return;
  const std::size_t i = script->m_behaviourIndex;
  // The stored index counts only if that place still holds this very script; otherwise another
  // script's bits would be changed.
  if (i >= world->behaviours.size() || world->behaviours[i] != script) return;
  if (script->IsAlive() && !script->IsDestroyRequested()) {
    world->behaviourHooks[i] |= kHookLive;
  } else {
    world->behaviourHooks[i] &= static_cast<std::uint8_t>(~kHookLive);
  }
}

void World::SetEnabledState(ScriptBehaviour& behaviour, bool enabled) {
  behaviour.m_enabledState = enabled;
  const std::size_t i = behaviour.m_behaviourIndex;
  if (i >= behaviours.size() || behaviours[i] != &behaviour) return;
  if (enabled) {
    behaviourHooks[i] |= kHookEnabledState;
  } else {
    behaviourHooks[i] &= static_cast<std::uint8_t>(~kHookEnabledState);
  }
}

void World::DeactivateTree(GameObject& object) {
  if (!object.IsAlive()) return;
  for (std::size_t i = 0; i < object.m_components.size(); ++i) {
    if (ScriptBehaviour* script = AsScript(*object.m_components[i])) Disable(*script);
  }
  std::vector<Tracked> children;
  for (Transform* child : object.m_transform->m_children) children.emplace_back(*child->GetGameObject());
  for (const Tracked& child : children) {
    if (child.Alive()) DeactivateTree(*static_cast<GameObject*>(child.object));
  }
}

// All flags of the subtree are settled before the first callback, so callbacks see the final
// state. During a build activation is queued, while deactivation takes effect at once.
void World::RefreshActive(GameObject& object) {
  const Transform* parent = object.m_transform->m_parent;
  const bool parentActive = parent == nullptr || parent->GetGameObject()->m_activeInHierarchy;
  std::vector<GameObject*> changed;
  RecomputeActive(object, parentActive, changed);
  if (changed.empty()) return;
  // The subtree turned as a whole: its root is the first changed object.
  if (object.m_activeInHierarchy) {
    if (Building()) {
      m_buildObjects.emplace_back(object);
      return;
    }
    ActivateTree(object);
  } else {
    DeactivateTree(object);
  }
}

void World::EnabledChanged(Behaviour& behaviour) {
  auto* script = dynamic_cast<ScriptBehaviour*>(&behaviour);
  if (script == nullptr) return;
  if (!behaviour.m_enabled) {
    Disable(*script);
    return;
  }
  if (Building()) {
    m_buildComponents.emplace_back(behaviour);
    return;
  }
  // A script not yet awoken, for instance on an inactive object, is left for ActivateTree, which
  // runs Awake before OnEnable.
  if (script->m_awoken) ActivateComponent(*script);
}

void World::EndBuild() {
  // Only the outermost build goes on: a nested one takes the depth from 2 to 1 and returns.
  if (--m_buildDepth > 0) return;
  // The lists are emptied before any callback runs, so a build started by a callback fills fresh
  // ones and does not disturb these loops.
  auto objects = std::move(m_buildObjects);
  auto components = std::move(m_buildComponents);
  m_buildObjects.clear();
  m_buildComponents.clear();
  // Whole hierarchies in creation order: the callbacks of a template's root
  // and descendants run depth first; objects already handled are skipped.
  for (const Tracked& t : objects) {
    if (t.Alive()) ActivateTree(*static_cast<GameObject*>(t.object));
  }
  for (const Tracked& t : components) {
    if (t.Alive()) ActivateComponent(*static_cast<Component*>(t.object));
  }
}

namespace {

// Parents come before children, so each child gets its parent's new flag. Under an inactive
// parent, an object whose own flag is true still becomes inactive, and so do its descendants.
void RecomputeActive(GameObject& object, bool parentActive, std::vector<GameObject*>& changed) {
  const bool active = parentActive && object.ActiveSelf();
  if (active != object.ActiveInHierarchy()) changed.push_back(&object);
  World::SetActiveInHierarchy(object, active);
  for (std::size_t i = 0; i < object.GetTransform()->ChildCount(); ++i) {
    RecomputeActive(*object.GetTransform()->GetChild(i)->GetGameObject(), active, changed);
  }
}

}  // namespace
}  // namespace platform::engine::detail

namespace platform::engine::detail {
void World::SetActiveInHierarchy(GameObject& object, bool active) { object.m_activeInHierarchy = active; }
}  // namespace platform::engine::detail
