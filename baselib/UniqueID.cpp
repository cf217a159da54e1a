#include "baselib/UniqueID.h"

#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

std::string UniqueID::ToString() const { return platform::Concat("{ID [", ID, "] Name[", Name(), "]}"); }

Ptr<SaveGameData> UniqueID::Save() { return nullptr; }

void UniqueID::Load(const Ptr<LoadGameData>&) {}

platform::engine::Routine UniqueID::WaitForGSM() {
  int counter = 0;
  constexpr int kLimit = 20;
  for (;;) {
    if (UniqueIDManager* registry = UniqueIDManager::Instance()) {
      registry->RegisterID(this);
      co_yield nullptr;
      co_return;
    }
    if (counter > kLimit) {
      platform::Log::Error("RETRY COUNTER!");
      co_yield nullptr;
    }
    ++counter;
    co_yield nullptr;
  }
}

void UniqueID::Awake() {
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) {
    // With a registry at hand WaitForGSM's first step registers the id and
    // its only other step ends it a frame later: run that step here and
    // keep no routine (a slot and a frame per component until the next
    // frame) for it.
    RunAsRoutineStep([&] { registry->RegisterID(this); });
  } else {
    StartCoroutine(WaitForGSM());
  }
  Initialize();
}

void UniqueID::OnDestroy() {
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->UnregisterID(this);
}
