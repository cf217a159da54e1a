#pragma once

// Object: the base of scene objects and components, with instance ids and the
// liveness that handles observe.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::engine {

class Component;
class GameObject;
class InstantiateOperation;
class Template;
class Transform;
struct Quaternion;
struct Vector3;

namespace detail {
class World;
// Shared between an object and the handles to it, so a handle can tell that
// its object is gone without touching the object's (freed) memory.
struct ObjectLife {
  bool alive = true;
  // Counts every change of any object's liveness or destroy mark, so that
  // whoever saw an object alive and not about to be destroyed knows it still
  // is while the count stands (the routine scheduler spares itself a visit
  // to each owner that way). Main thread only.
  static inline std::uint64_t changes = 1;
};
// Calls visit for every live component of every object, in object creation
// order and per object in component order; objects inactive in the hierarchy
// are skipped unless includeInactive. Stops when visit answers false.
void ForEachComponent(bool includeInactive, const std::function<bool(Component&)>& visit);
}  // namespace detail

// Base of everything the engine creates and destroys: scene objects and their
// components. Every object has an instance id that no other object of this
// engine run shares, and a liveness that weak handles (Handle<T>) observe.
//
// Objects are created and owned by the engine (GameObject::Create,
// GameObject::AddComponent, Instantiate); game code holds raw pointers only
// for the moment and Handle<T> across frames.
class Object {
public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The unique id of this object within the engine run (from 1 upwards).
  int GetInstanceID() const { return m_instanceId; }
  // False once the object has been destroyed; from then on handles to it read
  // as null. An object whose destruction was requested stays alive until the
  // end of the frame.
  bool IsAlive() const { return m_alive; }
  // True once Destroy was called for this object, its component's object or
  // an ancestor. Such objects receive no further frame callbacks.
  virtual bool IsDestroyRequested() const { return m_destroyRequested; }
  // True for a scene object (GameObject), false for a component. Set by the
  // scene object's constructor, so the destruction pass tells the two apart
  // without a cast.
  bool IsSceneObject() const { return m_sceneObject; }

  // The name; for a component, the name of its scene object.
  virtual const std::string& Name() const = 0;
  virtual void SetName(std::string name) = 0;

  // The liveness token shared with the handles (used by Handle<T>).
  const std::shared_ptr<detail::ObjectLife>& LifeToken() const { return m_life; }

  // Requests the destruction of a scene object (with all its descendants) or
  // of a component. The object dies at the end of the current frame (the
  // next one when called between frames): OnDisable and OnDestroy run then,
  // children before parents, and its memory is freed. Calling it again, or
  // with null, does nothing. A Transform cannot be destroyed on its own
  // (logged as an error).
  static void Destroy(Object* object);
  // Destroys a component now, not at the end of the frame: OnDisable and
  // OnDestroy run (when due) and its memory is freed before this returns, so
  // handles to it read null at once and the pointer is invalid afterwards.
  // Null does nothing; a Transform or a scene object is refused with an
  // error (use Destroy for objects). Never call it on the component whose
  // callback is running, nor while its object's components are being
  // walked.
  static void DestroyImmediate(Object* object);
  // Moves a root scene object (or the object of a component) into the
  // persistent scene, which survives single scene loads. For an object that
  // has a parent it logs a warning and does nothing.
  static void DontDestroyOnLoad(Object* object);

  // Builds a new object from a template: the root is named
  // "<template name>(Clone)" and placed at the given world position and
  // rotation under parent (none: a root of the active scene). The whole
  // hierarchy is built, authored values included, before any creation
  // callback (Awake, OnEnable) of it runs. A template builder that throws
  // makes the call throw; the half-built hierarchy is destroyed without
  // callbacks.
  static GameObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent = nullptr);
  // The same keeping the template's own local placement under parent.
  static GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
  // Looks the template up by resource path or content key and instantiates
  // it at the next frame boundary. The operation's progress reads 0 until
  // then; a missing key completes it without a result (and logs an error).
  static std::shared_ptr<InstantiateOperation> InstantiateAsync(const std::string& key, const Vector3& position,
                                                                const Quaternion& rotation,
                                                                Transform* parent = nullptr);

  // The first live component of class T (or derived) on an object that is
  // active in the hierarchy, in object creation order; null when none.
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    detail::ForEachComponent(includeInactive, [&found](Component& c) {
      found = dynamic_cast<T*>(&c);
      return found == nullptr;
    });
    return found;
  }
  // Every such component, in the same order.
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    detail::ForEachComponent(includeInactive, [&found](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) found.push_back(t);
      return true;
    });
    return found;
  }

protected:
  Object();

private:
  friend class detail::World;
  friend class GameObject;

  // Ends the liveness for this object and every handle to it.
  void MarkDead() {
    ++detail::ObjectLife::changes;
    m_alive = false;
    m_life->alive = false;
  }

  int m_instanceId = 0;
  std::shared_ptr<detail::ObjectLife> m_life;
  // The object's own copy of m_life->alive: the frame driver asks every
  // component each frame, and this saves it a visit to the shared token.
  bool m_alive = true;
  bool m_destroyRequested = false;
  bool m_sceneObject = false;
};

// True for a non-null object that has not been destroyed. Only safe on a
// pointer that may not have been freed yet (within the frame it was read);
// keep a Handle<T> across frames.
inline bool IsAlive(const Object* object) { return object != nullptr && object->IsAlive(); }

}  // namespace platform::engine
