// The stretcher's accompanying figure: its animator state across saves and
// the stretcher's path follower switched on shortly after start.
#include "hospital/AmbulanceBed.h"

#include "baselib/TessalComponentSerializer.h"
#include "characters/PathfindingController.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/YieldInstruction.h"

using platform::Log;
using platform::engine::Animator;

namespace {

Animator* FigureAnimator(const platform::engine::Handle<platform::engine::GameObject>& figure) {
  platform::engine::GameObject* object = figure.Get();
  return object != nullptr ? object->GetComponent<Animator>() : nullptr;
}

}  // namespace

Ptr<SaveGameData> AmbulanceBed::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = UniqueID::Save();
  data->XmlData->Add(kSaveMarkKey, kSaveMarkValue);
  Animator* animator = FigureAnimator(ExternNurse);
  if (animator == nullptr) Log::Error("AmbulanceBed [" + ID + "] has no accompanying figure with an Animator to save");
  else data->XmlData->Add(kAnimatorKey, TessalComponentSerializer::Serialize(animator));
  return data;
}

void AmbulanceBed::Load(const Ptr<LoadGameData>& data) {
  UniqueID::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  data->XmlData->GetXmlData(kAnimatorKey, [this](const Ptr<XmlData>& node) {
    Animator* animator = FigureAnimator(ExternNurse);
    if (animator == nullptr) {
      Log::Error("AmbulanceBed [" + ID + "] has no accompanying figure with an Animator to load into");
      return;
    }
    TessalComponentSerializer::Deserialize(node, animator);
  });
}

void AmbulanceBed::Start() {
  if (Animator* animator = FigureAnimator(ExternNurse)) animator->SetBool(kRootMotionParameter, false);
  else Log::Error("AmbulanceBed [" + ID + "] has no accompanying figure with an Animator");
  StartCoroutine([](AmbulanceBed* self) -> platform::engine::Routine {
    co_yield platform::engine::WaitForSeconds(kPathFollowerDelay);
    auto* path = self->GetComponent<PathfindingController>();
    if (path == nullptr) {
      Log::Error("AmbulanceBed [" + self->ID + "] has no PathfindingController to switch on");
      co_return;
    }
    path->SetEnabled(true);
  }(this));
}
