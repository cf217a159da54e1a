#include "baselib/Manager.h"

#include <algorithm>
#include <typeinfo>

namespace engine = platform::engine;

void Manager::CreateManagerRootTransform() {
  if (!s_managerRootTransform) {
    if (engine::GameObject* found = engine::GameObject::Find("Manager")) s_managerRootTransform = found->GetTransform();
  }
  if (!s_managerRootTransform) s_managerRootTransform = engine::GameObject::Create("Manager")->GetTransform();
}

void Manager::PurgeDestroyed() {
  auto& list = *s_managers;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return !h; }), list.end());
}

void Manager::Initialize() {
  if (!s_managers) {
    s_managers.emplace();
    s_managerRootTransform = GetTransform()->Parent();
    CreateManagerRootTransform();
  }
  for (const auto& handle : *s_managers) {
    const Manager* m = handle.Get();
    if (m != nullptr && typeid(*m) == typeid(*this)) {
      platform::Log::Error(platform::Concat("Manager of Type: ", baselib::FullClassName(typeid(*this)),
                                            " is allready registered! Skipping"));
      return;
    }
  }
  s_managers->push_back(baselib::Tracked<Manager>(this));
}

void Manager::OnDestroy() {
  if (s_managers) {
    auto& list = *s_managers;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& h) { return !h || h.Is(this); }),
               list.end());
  }
  UniqueID::OnDestroy();
}

void Manager::ResetOnLoad() {
  s_managers.reset();
  s_managerRootTransform.Reset();
}

std::vector<Manager*> Manager::RegisteredManagers() {
  std::vector<Manager*> out;
  if (!s_managers) return out;
  for (const auto& h : *s_managers) {
    if (Manager* m = h.Get()) out.push_back(m);
  }
  return out;
}
