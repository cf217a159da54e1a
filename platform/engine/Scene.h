#pragma once

// Scene: a loaded scene as a small value that reads as invalid once the scene
// is unloaded.

#include <string>
#include <vector>

namespace platform::engine {

class GameObject;
namespace detail {
class World;
}

// A loaded scene, as a small value: it names the scene by its engine handle,
// so a copy kept after the scene was unloaded reads as invalid.
class Scene {
public:
  // A scene value that names no scene.
  Scene() = default;

  // True while the scene is loaded.
  bool IsValid() const;
  bool IsLoaded() const { return IsValid(); }
  // The scene's name (the name it was registered under; "DontDestroyOnLoad"
  // for the persistent scene); empty when invalid.
  std::string Name() const;
  // The engine's number of this scene; 0 for none.
  int GetHandle() const { return m_handle; }
  // True for the persistent scene that survives single loads.
  bool IsPersistent() const;
  // The live objects of the scene that have no parent, in creation order.
  std::vector<GameObject*> GetRootGameObjects() const;

  friend bool operator==(const Scene& a, const Scene& b) { return a.m_handle == b.m_handle; }

private:
  friend class detail::World;
  explicit Scene(int handle) : m_handle(handle) {}

  int m_handle = 0;
};

}  // namespace platform::engine
