#pragma once

// Helpers on scene objects, components and transforms: find, add or copy
// components, set coordinates, broadcast.

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "baselib/BaseTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace baselib::detail {
// Copies the members that the registry lists for the run-time class of
// `to` itself (inherited ones excluded) from `from`; members that cannot be
// copied are skipped. False when the two run-time classes differ.
bool CopyOwnMembers(platform::Reflectable& to, const platform::Reflectable& from);
}  // namespace baselib::detail

// Small operations on scene objects, components and transforms.
class ExtensionMethods {
public:
  using GameObject = platform::engine::GameObject;
  using Component = platform::engine::Component;
  using Transform = platform::engine::Transform;

  // Copies other's own registered members into component; none when the
  // run-time classes differ (nothing is then changed).
  template <class T>
  static T* GetCopyOf(T* component, const T* other) {
    if (component == nullptr || other == nullptr) return nullptr;
    if (!baselib::detail::CopyOwnMembers(*component, *other)) return nullptr;
    return component;
  }
  // Adds a new T to the object and copies the model into it.
  template <class T>
  static T* AddComponent(GameObject* object, const T* model) {
    return GetCopyOf<T>(object->AddComponent<T>(), model);
  }
  // The object's T; added when it has none.
  template <class T>
  static T* AddMissingComponent(GameObject* object) {
    if (T* t = object->GetComponent<T>()) return t;
    return object->AddComponent<T>();
  }
  template <class T>
  static bool HasComponent(const GameObject* object) {
    return object != nullptr && object->GetComponent<T>() != nullptr;
  }
  template <class T>
  static bool HasComponent(const Component* component) {
    return component != nullptr && HasComponent<T>(component->GetGameObject());
  }
  // Whether the object has a T; when it has, callback gets it.
  template <class T>
  static bool HasComponent(const GameObject* object, const std::function<void(T*)>& callback) {
    T* t = object != nullptr ? object->GetComponent<T>() : nullptr;
    if (t != nullptr && callback) callback(t);
    return t != nullptr;
  }
  template <class T>
  static bool HasComponent(const Component* component, const std::function<void(T*)>& callback) {
    return component != nullptr && HasComponent<T>(component->GetGameObject(), callback);
  }
  // The object's T or none; none with printError logs
  // "Component <T's full name> does not exist in <object name>".
  template <class T>
  static T* GetComponent(const GameObject* object, bool printError) {
    T* t = object->GetComponent<T>();
    if (t == nullptr && printError)
      platform::Log::Error("Component " + baselib::FullClassName(typeid(T)) + " does not exist in " + object->Name());
    return t;
  }
  template <class T>
  static T* GetComponent(const Component* component, bool printError) {
    return GetComponent<T>(component->GetGameObject(), printError);
  }
  // The object's own T, else the first T among its children, else none.
  template <class T>
  static T* GetComponentInAll(const GameObject* object) {
    if (T* t = object->GetComponent<T>()) return t;
    return object->GetComponentInChildren<T>();
  }
  template <class T>
  static T* GetComponentInAll(const Component* component) {
    return GetComponentInAll<T>(component->GetGameObject());
  }
  // Every T on the object and its children, the object's own first.
  template <class T>
  static std::vector<T*> GetComponentsInAll(const GameObject* object) {
    return object->GetComponentsInChildren<T>();
  }
  template <class T>
  static std::vector<T*> GetComponentsInAll(const Component* component) {
    return GetComponentsInAll<T>(component->GetGameObject());
  }

  // One coordinate of the world position, keeping the other two.
  static void SetX(Transform* t, float value);
  static void SetY(Transform* t, float value);
  static void SetZ(Transform* t, float value);
  // One coordinate of the local position, keeping the other two.
  static void SetLocalX(Transform* t, float value);
  static void SetLocalY(Transform* t, float value);
  static void SetLocalZ(Transform* t, float value);

  // Sends the message with the argument to every live root object of the
  // loaded scenes and all of their children; objects without a receiver
  // are skipped silently. The object argument is not used.
  static void BroadcastAll(const GameObject* unused, std::string_view method, const std::any& argument);
  // The first transform named name among t and its descendants (depth
  // first); none for an absent t or when nothing matches.
  static Transform* FindRecursive(Transform* t, std::string_view name);
};
