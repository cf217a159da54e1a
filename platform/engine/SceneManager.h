#pragma once

// SceneManager: scenes built by registered builders, loaded and unloaded at
// frame boundaries.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneOperation.h"

namespace platform::engine {

enum class LoadSceneMode {
  Single,    // every scene but the persistent one is unloaded first
  Additive,  // added beside the loaded scenes
};

// Scenes built by registered builders. A load or unload is requested at any
// time and completes at the next frame boundary (phase 2 of Engine::Step):
// a single load first destroys the objects of every loaded scene except the
// persistent one (their OnDisable and OnDestroy run then), then builds the
// new scene and makes it active; an additive load builds the scene beside
// the others. A built scene's creation callbacks run once its builder has
// returned; its Start callbacks in the same frame.
class SceneManager {
public:
  // Creates the scene's objects; GameObject::Create puts new roots into the
  // scene being built.
  using Builder = std::function<void(Scene scene)>;

  // Registers a scene builder; a name registered twice raises ArgumentException.
  static void RegisterScene(std::string name, Builder builder);
  static bool IsSceneRegistered(std::string_view name);

  // Requests a load. An unregistered name logs an error and answers null.
  static std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single) {
    LoadSceneAsync(name, mode);
  }
  // Requests the unload of a loaded scene: its objects are destroyed at the
  // frame boundary. The persistent scene, a scene that is not loaded, and
  // the last loaded scene cannot be unloaded (an error is logged, null answered).
  static std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene scene);
  static std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);

  // The scene that receives new root objects.
  static Scene GetActiveScene();
  // Makes a loaded, not persistent scene active; false otherwise.
  static bool SetActiveScene(Scene scene);
  // The first loaded scene with this name (persistent one excluded); invalid when none.
  static Scene GetSceneByName(std::string_view name);
  // The loaded scenes, in load order, without the persistent scene.
  static int SceneCount();
  static Scene GetSceneAt(int index);
  // The persistent scene ("DontDestroyOnLoad"); invalid until an object was
  // made persistent.
  static Scene PersistentScene();
};

}  // namespace platform::engine
