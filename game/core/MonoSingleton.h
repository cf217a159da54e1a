#pragma once

// MonoSingleton<T>: the base of scene components that exist once, found
// through a weak slot per class.

#include <string>
#include <typeinfo>

#include "platform/core/Exception.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"

// A component of the wrong class stood where a singleton of another was
// looked for.
NA_DECLARE_EXCEPTION(InvalidCastException, platform::Exception);

namespace game_detail {

// The class name without namespaces or template arguments ("Localization").
std::string SimpleTypeName(const std::type_info& type);

}  // namespace game_detail

// Base of the scene components that exist once. T is the derived class
// (class LocalizationService : public MonoSingleton<LocalizationService>).
// One slot per T holds the registered instance as a weak handle, so a
// destroyed instance (or an engine reset) reads as none.
template <class T>
class MonoSingleton : public platform::engine::ScriptBehaviour {
public:
  // The registered instance; else the first component of this kind on an
  // active object of the loaded scenes (registered then; one that is not a T
  // fails with InvalidCastException); else a new scene object named after
  // T, kept across scene loads, carrying a new T.
  static T* Instance() {
    if (T* registered = s_instance.Get()) return registered;
    if (auto* found = platform::engine::Object::FindObjectOfType<MonoSingleton<T>>()) {
      T* typed = dynamic_cast<T*>(found);
      if (typed == nullptr)
        throw InvalidCastException("The component " + found->TypeName() + " is not a " +
                                   game_detail::SimpleTypeName(typeid(T)) + ".");
      s_instance = typed;
      return typed;
    }
    auto* object = platform::engine::GameObject::Create(game_detail::SimpleTypeName(typeid(T)));
    platform::engine::Object::DontDestroyOnLoad(object);
    // Register before the component's callbacks run, so an Awake that
    // reaches Instance finds itself.
    T* created = object->AddComponent<T>();
    if (!s_instance.Get()) s_instance = created;
    return s_instance.Get();
  }

  // True when an instance is registered and alive.
  static bool HasInstance() { return s_instance.Get() != nullptr; }

protected:
  MonoSingleton() = default;

  // Only the registered instance's own destruction clears the slot; a
  // duplicate that dies leaves the registered one alone.
  void OnDestroy() override {
    MonoSingleton<T>* registered = s_instance.Get();
    if (registered == this || registered == nullptr) s_instance.Reset();
  }

private:
  static inline platform::engine::Handle<T> s_instance;
};
