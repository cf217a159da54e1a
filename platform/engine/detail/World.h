#pragma once

// World: the whole state of one engine run (objects, components, routines,
// time, scenes, templates).

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/detail/RoutineScheduler.h"
#include "platform/engine/detail/TimeState.h"

namespace platform::engine {
class Behaviour;
class Component;
class GameObject;
class ScriptBehaviour;
class Template;
class Transform;
}  // namespace platform::engine

namespace platform::engine::detail {

// A pointer to an engine object together with its liveness token, so lists
// of pending work never touch an object that has been freed meanwhile.
struct Tracked {
  std::shared_ptr<ObjectLife> life;
  Object* object = nullptr;

  explicit Tracked(Object& o) : life(o.LifeToken()), object(&o) {}
  bool Alive() const { return life->alive; }
};

// The frame callbacks a behaviour's class may have (World::behaviourHooks).
inline constexpr std::uint8_t kHookFixedUpdate = 1;
inline constexpr std::uint8_t kHookUpdate = 2;
inline constexpr std::uint8_t kHookLateUpdate = 4;
inline constexpr std::uint8_t kHookAll = kHookFixedUpdate | kHookUpdate | kHookLateUpdate;
// Beside the hooks: the behaviour's OnEnable was delivered and its OnDisable
// not yet (its m_enabledState), so the walks pass over disabled ones too
// without a visit.
inline constexpr std::uint8_t kHookEnabledState = 8;
// Its Start has run (its m_started).
inline constexpr std::uint8_t kHookStarted = 16;
// It is alive and not about to be destroyed (neither it nor its object):
// with the three above, a walk knows from the byte alone that the
// behaviour takes its callback.
inline constexpr std::uint8_t kHookLive = 32;

struct SceneRecord {
  int handle = 0;
  std::string name;
  bool persistent = false;
};

// The whole state of one engine run: objects, components, routines, time,
// scenes and templates. One instance per process, replaced by Engine::Reset.
// Main thread only.
class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current run's world, made on first use. Inline and without a
  // guard: every engine call that reaches the world passes here.
  static World& Get() { return s_current != nullptr ? *s_current : Create(); }
  // Frees everything of the current run without lifecycle callbacks (C++
  // destructors and routine frames do run) and starts a fresh one.
  static void Reset();

  // ---- objects (Objects.cpp)
  int NewInstanceId() { return m_nextInstanceId++; }
  GameObject* CreateObject(std::string name, Transform* parent);
  void AttachComponent(GameObject& object, std::unique_ptr<Component> component);
  // Live objects in creation order (slots of freed objects are skipped).
  template <class F>
  void ForEachObject(F&& visit) const {
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
      GameObject* o = m_objects[i].get();
      if (o != nullptr && IsLive(*o) && !visit(*o)) return;
    }
  }
  static bool IsLive(const GameObject& object);
  std::size_t ObjectCount() const;
  // Puts object and its descendants into the scene with this handle.
  void AssignScene(GameObject& object, int sceneHandle);

  // ---- lifecycle (Lifecycle.cpp)
  // Recomputes the hierarchy-active flags below object and runs the
  // callbacks of components that became active or inactive.
  void RefreshActive(GameObject& object);
  void EnabledChanged(Behaviour& behaviour);
  void ActivateComponent(Component& component);
  void ActivateTree(GameObject& object);
  void DeactivateTree(GameObject& object);
  void Disable(ScriptBehaviour& behaviour);
  static void SetActiveInHierarchy(GameObject& object, bool active);
  // Template and scene builds: creation callbacks wait until the outermost
  // build has ended.
  void BeginBuild() { ++m_buildDepth; }
  void EndBuild();
  bool Building() const { return m_buildDepth > 0; }
  int buildScene = 0;

  // ---- destruction (Destruction.cpp)
  void RequestDestroy(Object& object);
  // The destroy-requested marks of object and its descendants from their
  // own requests and their parents' marks (after a request or a move).
  static void RefreshRequested(GameObject& object);
  // Sets the destroy-requested mark of object, and its copy in each of the
  // object's components.
  static void SetObjectRequested(GameObject& object, bool requested);
  // The end-of-frame phase: destroys everything requested, also what the
  // destruction callbacks request.
  void RunRequestedDestroys();
  // Destroys these objects now: callbacks children first, then frees them.
  void DestroyNow(const std::vector<Tracked>& requests);

  // ---- frame state
  TimeState time;
  std::uint64_t phase = 0;
  bool inStep = false;
  RoutineScheduler routines{*this};
  std::vector<ScriptBehaviour*> behaviours;  // creation order; null after free
  // Beside each listed behaviour, the frame callbacks (kHook...) its class
  // may have: all of them until the default of one has run, which tells
  // that the class does without it. The walks of the frame callbacks read
  // these bytes and visit only the components that may have the callback.
  std::vector<std::uint8_t> behaviourHooks;
  // How many listed behaviours may have each callback (by the bit's place in
  // kHook...): a walk that none of them needs is left out.
  std::array<std::size_t, 3> hookCounts{};
  static std::size_t HookPlace(std::uint8_t hook) { return static_cast<std::size_t>(std::countr_zero(hook)); }
  void LacksHook(std::size_t behaviourIndex, std::uint8_t hook) {
    if (behaviourIndex >= behaviourHooks.size() || (behaviourHooks[behaviourIndex] & hook) == 0) return;
    behaviourHooks[behaviourIndex] &= static_cast<std::uint8_t>(~hook);
    --hookCounts[HookPlace(hook)];
  }
  // Brings the kHookLive bit of a listed script behaviour in line with the
  // component's liveness and destroy marks; others are left alone. Called
  // wherever those change.
  static void NoteLiveness(Object& object);
  // Sets a behaviour's enabled state and its copy beside it.
  void SetEnabledState(ScriptBehaviour& behaviour, bool enabled);
  // Empties the slot of a behaviour that is being freed.
  void UnlistBehaviour(std::size_t behaviourIndex);
  // Set when a component joins behaviours; the start phase clears it once
  // every listed component has started.
  bool unstartedBehaviours = true;
  // Drops freed slots of the object and behaviour lists (outside iteration).
  void Compact();

  // ---- scenes (SceneManager.cpp)
  std::vector<SceneRecord> scenes;  // loaded, in load order; the persistent one among them
  int activeScene = 0;
  int persistentScene = 0;
  int nextSceneHandle = 1;
  std::map<std::string, std::function<void(Scene)>, std::less<>> sceneBuilders;
  // Work that completes at the next frame boundary (loads, unloads, async
  // template requests), in request order.
  std::vector<std::function<void()>> boundaryTasks;
  void RunBoundaryTasks();
  SceneRecord* FindScene(int handle);
  int AddScene(std::string name, bool persistent);
  int EnsurePersistentScene();
  static Scene MakeScene(int handle) { return Scene(handle); }

  // ---- templates (TemplateCatalogue.cpp)
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;

  // ---- callback isolation
  // Logs an exception that escaped a callback: "Exception in <what> of
  // <class> on [<object>]: <text>".
  static void LogFailure(std::string_view what, const Component* component, std::exception_ptr error);
  template <class F>
  static void Guard(std::string_view what, const Component* component, F&& call) {
    try {
      call();
    } catch (...) {
      LogFailure(what, component, std::current_exception());
    }
  }

private:
  static World& Create();
  // The world that Get answers; owned by a static in World.cpp, which
  // destroys it at exit.
  static inline World* s_current = nullptr;

  void TearDown();
  void FreeObject(GameObject& object);
  void FreeComponent(Component& component);

  int m_nextInstanceId = 1;
  int m_buildDepth = 0;
  std::vector<Tracked> m_buildObjects;
  std::vector<Tracked> m_buildComponents;
  std::vector<Tracked> m_destroyQueue;
  std::vector<std::unique_ptr<GameObject>> m_objects;  // creation order; null after free
  bool m_freedSlots = false;  // a slot of m_objects or behaviours was emptied since Compact
};

// The text of an exception for the log: the full text of the engine's own
// errors, what() of other standard errors, "Unknown error" otherwise.
std::string ExceptionText(std::exception_ptr error);

}  // namespace platform::engine::detail
