/*
 * Registers scene builders by name and loads and unloads scenes at frame boundaries. A request is
 * checked at once, then queued as a boundary task together with its operation; the task checks
 * again, since the world may have changed in between, and finishes the operation. Scenes are
 * records in the world, addressed by handle, with 0 for none. A single load or an unload sees to
 * the active scene first, then destroys the old root objects, then drops the old records. The
 * persistent scene is left out of unloading, counting and lookup by name.
 */
#include "platform/engine/SceneManager.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {

namespace detail {

// The pointer leads into the scenes list, so use it before anything adds or erases a scene.
SceneRecord* World::FindScene(int handle) {
  for (auto& scene : scenes) {
    if (scene.handle == handle) return &scene;
  }
  return nullptr;
}

int World::AddScene(std::string name, bool persistent) {
  // Handles count up and a freed one is not handed out again here, so an old Scene value does not
  // come to name a later scene.
  const int handle = nextSceneHandle++;
  scenes.push_back(SceneRecord{handle, std::move(name), persistent});
  return handle;
}

int World::EnsurePersistentScene() {
  if (persistentScene == 0) persistentScene = AddScene("DontDestroyOnLoad", true);
  return persistentScene;
}

}  // namespace detail

namespace {

using detail::World;

// The live root objects of the scenes that match.
template <class Match>
std::vector<detail::Tracked> RootsOf(World& world, Match match) {
  // The roots are collected before the caller destroys them, so the walk is over by the time
  // objects go away.
  std::vector<detail::Tracked> roots;
  world.ForEachObject([&](GameObject& object) {
    if (object.GetTransform()->Parent() == nullptr && match(object.GetScene().GetHandle())) roots.emplace_back(object);
    return true;
  });
  return roots;
}

// Runs the builder into the scene; its creation callbacks follow when it returns.
void Build(World& world, int handle, const std::string& name, const SceneManager::Builder& builder) {
  // Put back after the build, so a build that runs inside another returns to the outer scene.
  const int previous = world.buildScene;
  world.buildScene = handle;
  world.BeginBuild();
  try {
    builder(World::MakeScene(handle));
  } catch (...) {
    // What was built so far stays: a half scene with an error in the log.
    World::LogFailure("building scene " + name, nullptr, std::current_exception());
  }
  world.buildScene = previous;
  // Reached after a failed builder too, as the catch above takes any exception type; the caller
  // then still finishes its operation.
  world.EndBuild();
}

// A loaded scene other than the persistent one and except, to become active.
int OtherScene(World& world, int except) {
  for (const auto& scene : world.scenes) {
    if (!scene.persistent && scene.handle != except) return scene.handle;
  }
  return 0;
}

void LoadNow(const std::string& name, LoadSceneMode mode, const std::shared_ptr<SceneOperation>& operation,
             const std::function<void(const std::shared_ptr<SceneOperation>&, Scene)>& finish) {
  World& world = World::Get();
  // Looked up again because the request was checked earlier, when the task was queued.
  auto it = world.sceneBuilders.find(name);
  if (it == world.sceneBuilders.end()) {
    Log::Error("Scene [" + name + "] cannot be loaded: it is no longer registered");
    finish(operation, Scene());
    return;
  }
  // A copy, so the running builder does not depend on its entry in the map.
  const SceneManager::Builder builder = it->second;
  const int handle = world.AddScene(name, false);
  if (mode == LoadSceneMode::Single) {
    // The new scene is active first, so objects made by destruction
    // callbacks land in it and not in a scene that is going away.
    const int keep = world.persistentScene;
    world.activeScene = handle;
    world.DestroyNow(RootsOf(world, [&](int scene) { return scene != keep && scene != handle; }));
    // The records go after the objects, so the old scenes still count as loaded while DestroyNow
    // runs. An additive load skips this block and leaves the active scene as it is.
    std::erase_if(world.scenes, [&](const detail::SceneRecord& s) { return !s.persistent && s.handle != handle; });
  }
  Build(world, handle, name, builder);
  finish(operation, World::MakeScene(handle));
}

void UnloadNow(int handle, const std::shared_ptr<SceneOperation>& operation,
               const std::function<void(const std::shared_ptr<SceneOperation>&, Scene)>& finish) {
  World& world = World::Get();
  // A second request for the same scene, queued before the first has run, ends here: its operation
  // still finishes, with an empty Scene.
  if (world.FindScene(handle) == nullptr) {
    finish(operation, Scene());
    return;
  }
  if (world.activeScene == handle) {
    // With only A and B loaded and both unloads requested in one frame, both requests pass the
    // last-scene check. Once A is gone, B finds no other scene, gets 0, and the empty one is
    // added.
    int next = OtherScene(world, handle);
    // Never without an active scene: an empty one takes the place.
    if (next == 0) next = world.AddScene("Untitled", false);
    world.activeScene = next;
  }
  world.DestroyNow(RootsOf(world, [&](int scene) { return scene == handle; }));
  std::erase_if(world.scenes, [&](const detail::SceneRecord& s) { return s.handle == handle; });
  finish(operation, Scene());
}

}  // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
  if (!builder) throw ArgumentNullException("builder");
  auto& builders = World::Get().sceneBuilders;
  // A duplicate name is refused, so the first builder stays in place.
  if (builders.contains(name)) throw ArgumentException("A scene is already registered as [" + name + "]", "name");
  builders.emplace(std::move(name), std::move(builder));
}

bool SceneManager::IsSceneRegistered(std::string_view name) { return World::Get().sceneBuilders.contains(name); }

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  World& world = World::Get();
  if (!world.sceneBuilders.contains(name)) {
    Log::Error("Scene [" + std::string(name) + "] cannot be loaded: it has not been registered");
    return nullptr;
  }
  auto operation = std::make_shared<SceneOperation>();
  // The task owns a copy of the name, since the text behind the view may be gone when it runs.
  world.boundaryTasks.push_back([name = std::string(name), mode, operation] {
    LoadNow(name, mode, operation, [](const auto& op, Scene scene) { op->Finish(scene); });
  });
  return operation;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  World& world = World::Get();
  const detail::SceneRecord* record = scene.GetHandle() != 0 ? world.FindScene(scene.GetHandle()) : nullptr;
  if (record == nullptr) {
    Log::Error("A scene that is not loaded cannot be unloaded");
    return nullptr;
  }
  if (record->persistent) {
    Log::Error("The persistent scene cannot be unloaded");
    return nullptr;
  }
  if (OtherScene(world, record->handle) == 0) {
    Log::Error("Scene [" + record->name + "] is the last loaded scene and cannot be unloaded");
    return nullptr;
  }
  auto operation = std::make_shared<SceneOperation>();
  // Captures the handle and not the record pointer, which may no longer be valid at the boundary.
  world.boundaryTasks.push_back([handle = record->handle, operation] {
    UnloadNow(handle, operation, [](const auto& op, Scene s) { op->Finish(s); });
  });
  return operation;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  const Scene scene = GetSceneByName(name);
  if (!scene.IsValid()) {
    Log::Error("Scene [" + std::string(name) + "] is not loaded and cannot be unloaded");
    return nullptr;
  }
  return UnloadSceneAsync(scene);
}

Scene SceneManager::GetActiveScene() { return World::MakeScene(World::Get().activeScene); }

bool SceneManager::SetActiveScene(Scene scene) {
  World& world = World::Get();
  const detail::SceneRecord* record = scene.GetHandle() != 0 ? world.FindScene(scene.GetHandle()) : nullptr;
  // On refusal the active scene stays as it was.
  if (record == nullptr || record->persistent) return false;
  world.activeScene = record->handle;
  return true;
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  for (const auto& scene : World::Get().scenes) {
    // One name can be loaded several times; the first in list order is returned.
    if (!scene.persistent && scene.name == name) return World::MakeScene(scene.handle);
  }
  return Scene();
}

int SceneManager::SceneCount() {
  const auto& scenes = World::Get().scenes;
  return static_cast<int>(std::count_if(scenes.begin(), scenes.end(), [](const auto& s) { return !s.persistent; }));
}

Scene SceneManager::GetSceneAt(int index) {
  int i = 0;
  for (const auto& scene : World::Get().scenes) {
    if (scene.persistent) continue;
    // The persistent scene takes no index: with A, the persistent scene and B in the list, index 1
    // gives B. A negative index, or one of SceneCount() or more, matches nothing and reaches the
    // throw.
    if (i++ == index) return World::MakeScene(scene.handle);
  }
  throw ArgumentOutOfRangeException("index");
}

// Only reads the handle; adding the scene is the work of EnsurePersistentScene.
Scene SceneManager::PersistentScene() { return World::MakeScene(World::Get().persistentScene); }

}  // namespace platform::engine
