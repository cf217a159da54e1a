#include "baselib/ExtensionMethods.h"

#include <cstddef>
#include <memory>
#include <typeindex>

#include "platform/core/TypeRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace engine = platform::engine;

namespace baselib::detail {

bool CopyOwnMembers(platform::Reflectable& to, const platform::Reflectable& from) {
  if (typeid(to) != typeid(from)) return false;
  const platform::ClassInfo* cls = platform::TypeRegistry::Global().FindClass(std::type_index(typeid(to)));
  if (cls == nullptr) return true;
  for (const auto& member : cls->DeclaredMembers()) {
    if (!member->HasSetter()) continue;
    const platform::TypeInfo& type = member->Type();
    try {
      if (void* field = member->FieldStorage(to)) {
        type.CopyAssign(field, member->Peek(from));
        continue;
      }
      if (!type.CanConstruct()) continue;
      // A property: read it into a scratch value and write it back through its setter.
      auto storage = std::make_unique<std::max_align_t[]>(type.Size() / sizeof(std::max_align_t) + 1);
      type.Construct(storage.get());
      try {
        member->Get(from, storage.get());
        member->Set(to, storage.get());
      } catch (...) {
        type.Destroy(storage.get());
        throw;
      }
      type.Destroy(storage.get());
    } catch (const std::exception&) {
      // A member that cannot be copied is skipped.
    }
  }
  return true;
}

}  // namespace baselib::detail

namespace {

template <class Set>
void SetWorld(engine::Transform* t, Set set) {
  engine::Vector3 p = t->Position();
  set(p);
  t->SetPosition(p);
}

template <class Set>
void SetLocal(engine::Transform* t, Set set) {
  engine::Vector3 p = t->LocalPosition();
  set(p);
  t->SetLocalPosition(p);
}

}  // namespace

void ExtensionMethods::SetX(Transform* t, float v) { SetWorld(t, [v](engine::Vector3& p) { p.x = v; }); }
void ExtensionMethods::SetY(Transform* t, float v) { SetWorld(t, [v](engine::Vector3& p) { p.y = v; }); }
void ExtensionMethods::SetZ(Transform* t, float v) { SetWorld(t, [v](engine::Vector3& p) { p.z = v; }); }
void ExtensionMethods::SetLocalX(Transform* t, float v) { SetLocal(t, [v](engine::Vector3& p) { p.x = v; }); }
void ExtensionMethods::SetLocalY(Transform* t, float v) { SetLocal(t, [v](engine::Vector3& p) { p.y = v; }); }
void ExtensionMethods::SetLocalZ(Transform* t, float v) { SetLocal(t, [v](engine::Vector3& p) { p.z = v; }); }

void ExtensionMethods::BroadcastAll(const GameObject*, std::string_view method, const std::any& argument) {
  std::vector<engine::Handle<GameObject>> roots;
  std::vector<engine::Scene> seen;
  auto collect = [&roots, &seen](const engine::Scene& scene) {
    if (!scene.IsValid()) return;
    for (const engine::Scene& s : seen)
      if (s == scene) return;
    seen.push_back(scene);
    for (GameObject* root : scene.GetRootGameObjects()) roots.emplace_back(root);
  };
  for (int i = 0; i < engine::SceneManager::SceneCount(); ++i) collect(engine::SceneManager::GetSceneAt(i));
  collect(engine::SceneManager::PersistentScene());
  // A receiver may destroy objects; those are skipped.
  for (const auto& root : roots)
    if (GameObject* object = root.Get()) object->BroadcastMessage(method, argument, engine::SendMessageOptions::DontRequireReceiver);
}

engine::Transform* ExtensionMethods::FindRecursive(Transform* t, std::string_view name) {
  if (t == nullptr) return nullptr;
  if (t->GetGameObject()->Name() == name) return t;
  for (std::size_t i = 0; i < t->ChildCount(); ++i)
    if (Transform* found = FindRecursive(t->GetChild(i), name)) return found;
  return nullptr;
}
