#include "baselib/CoroutineRunner.h"

#include "platform/engine/GameObject.h"

CoroutineRunner* CoroutineRunner::Instance() {
  if (CoroutineRunner* runner = instance.Get()) return runner;
  return platform::engine::GameObject::Create("CoroutineRunner")->AddComponent<CoroutineRunner>();
}

void CoroutineRunner::Awake() { instance = this; }

void CoroutineRunner::OnDestroy() {
  if (instance.Get() == this) instance = nullptr;
}
