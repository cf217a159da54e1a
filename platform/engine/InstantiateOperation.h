#pragma once

// InstantiateOperation: an asynchronous instantiation that completes with the
// new root object.

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace platform::engine {

class ContentAssets;

// An asynchronous instantiation (Object::InstantiateAsync); it completes at
// the next frame boundary with the new root object.
class InstantiateOperation final : public AsyncOperation {
public:
  // The new root object once done; null before, when the template was not
  // found or failed to build, and once the object has been destroyed.
  GameObject* Result() const { return m_result.Get(); }

private:
  friend class Object;
  friend class ContentAssets;
  void Finish(GameObject* result) {
    m_result = result;
    Complete();
  }

  Handle<GameObject> m_result;
};

}  // namespace platform::engine
