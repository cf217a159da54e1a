// Creating objects from templates.
#include "platform/core/Log.h"
#include "platform/engine/InstantiateOperation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

// Builds a copy of original; place puts its root where it belongs before
// the creation callbacks run.
template <class Place>
GameObject* BuildCopy(const Template& original, Place place) {
  auto& world = detail::World::Get();
  // Ties the end of the build to leaving the function, so BeginBuild is matched by EndBuild on the
  // normal and the throwing path alike. Create must come after it, or the root would be made
  // outside the build.
  struct Scope {
    detail::World& w;
    explicit Scope(detail::World& world_) : w(world_) { w.BeginBuild(); }
    ~Scope() { w.EndBuild(); }
  } scope(world);
  GameObject* root = GameObject::Create(original.Name() + "(Clone)");
  try {
    original.Build(*root);
    place(*root->GetTransform());
  } catch (...) {
    // No callback of the half-built copy runs; it dies at the frame's end.
    Object::Destroy(root);
    // Leaving by this throw runs EndBuild only now, after Destroy has been requested for the root.
    throw;
  }
  return root;
}

}  // namespace

GameObject* Object::Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  return BuildCopy(original, [&](Transform& t) {
    if (parent != nullptr) t.SetParent(parent, false);
    // Set after the parent, so the requested pose has the last word over whatever parenting did to
    // the transform.
    t.SetPositionAndRotation(position, rotation);
  });
}

GameObject* Object::Instantiate(const Template& original, Transform* parent) {
  return BuildCopy(original, [&](Transform& t) {
    if (parent != nullptr) t.SetParent(parent, false);
  });
}

std::shared_ptr<InstantiateOperation> Object::InstantiateAsync(const std::string& key, const Vector3& position,
                                                               const Quaternion& rotation, Transform* parent) {
  auto operation = std::make_shared<InstantiateOperation>();
  Handle<Transform> parentHandle(parent);
  // A handle reads as null both when no parent was given and when the parent has died. This flag
  // tells them apart: the first makes a copy without a parent, the second fails the operation.
  const bool hadParent = parent != nullptr;
  // Captures by value, because the task runs after this call has returned and the caller's key,
  // position and rotation may be gone.
  detail::World::Get().boundaryTasks.push_back([=] {
    const Template* original = TemplateCatalogue::Load(key);
    if (original == nullptr) {
      Log::Error("Could not instantiate [" + key + "]: no template is registered under this key");
      operation->Finish(nullptr);
      return;
    }
    if (hadParent && !parentHandle) {
      Log::Error("Could not instantiate [" + key + "]: its parent has been destroyed");
      operation->Finish(nullptr);
      return;
    }
    GameObject* root = nullptr;
    try {
      root = Instantiate(*original, position, rotation, parentHandle.Get());
    } catch (...) {
      detail::World::LogFailure("instantiating " + key, nullptr, std::current_exception());
    }
    // Reached after a caught exception too, with root still null, so the operation finishes on
    // every path and nobody waits on it forever.
    operation->Finish(root);
  });
  return operation;
}

}  // namespace platform::engine
