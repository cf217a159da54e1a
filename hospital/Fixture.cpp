#include "hospital/Fixture.h"

#include <exception>
#include <string>
#include <utility>

#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "hospital/FixtureTypes.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PlayerMessage.h"
#include "hospital/RuntimeObject.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/YieldInstruction.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::Routine;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// Holds a save block and frees it when it goes out of scope, so a marker
// routine that fails or dies with its fixture never keeps saving blocked.
class HeldSaveBlock {
public:
  explicit HeldSaveBlock(std::shared_ptr<UniqueIDManager::BlockInfo> block) : m_block(std::move(block)) {}
  HeldSaveBlock(const HeldSaveBlock&) = delete;
  HeldSaveBlock& operator=(const HeldSaveBlock&) = delete;
  ~HeldSaveBlock() { Free(); }
  void Free() {
    if (m_block) m_block->Free();
    m_block = nullptr;
  }

private:
  std::shared_ptr<UniqueIDManager::BlockInfo> m_block;
};

}  // namespace

void Fixture::Awake() {
  RegisterFixtureTypes();
  RegisterFixtureContent();
  UniqueID::Awake();
}

Ptr<SaveGameData> Fixture::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = UniqueID::Save();
  // Only a broken fixture writes the key: loading leaves Broken as it is
  // when the key is absent.
  if (Broken) {
    data->XmlData->Add("Broken", "True");
    // The marker is a runtime object of its own: its id links it again.
    if (GameObject* marker = brokeTarget.Get())
      data->Save_uID_Ref("BrokeTarget", marker->GetComponent<MoveTarget>(), false);
  }
  return data;
}

void Fixture::Load(const Ptr<LoadGameData>& data) {
  UniqueID::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  try {
    data->XmlData->GetBool("Broken", [this](bool broken) { Broken = broken; });
  } catch (const platform::Exception& e) {
    throw LoadingException(this, "Broken: " + e.Message().value_or(e.what()));
  }
  if (Broken && !brokeTarget) brokeTarget = FindLoadedMarker(data);
}

GameObject* Fixture::FindLoadedMarker(const Ptr<LoadGameData>& data) {
  if (UniqueID* saved = data->Load_uID_Ref("BrokeTarget")) return saved->GetGameObject();
  // A save game without the key: the save game hangs the marker below the
  // place again, beside the place's blocker.
  const MoveTarget* place = moveTarget ? moveTarget.Get() : GetComponent<MoveTarget>();
  if (place == nullptr) return nullptr;
  // Named after its template ("BrokeTarget(Clone)"), so the place's blocker
  // and the other places of the object are passed over.
  const std::string templatePath = kBrokenMarkerTemplate;
  const std::string markerName = templatePath.substr(templatePath.rfind('/') + 1);
  const Transform* below = place->GetTransform();
  for (std::size_t i = 0; i < below->ChildCount(); ++i) {
    GameObject* object = below->GetChild(i)->GetGameObject();
    if (object->GetComponent<MoveTarget>() != nullptr && object->Name().rfind(markerName, 0) == 0) return object;
  }
  return nullptr;
}

bool Fixture::Breakable() { return false; }

void Fixture::BreakEvent() {
  MoveTarget* place = moveTarget.Get();
  if (place == nullptr) {
    Log::Error("Fixture [" + ID + "] cannot break: " + kNoMoveTargetError + Name());
    return;
  }
  // Occupant() answers the locker as well: a character on its way keeps the
  // fixture whole, and so does the blocker of a fixture broken already.
  if (place->Occupant() != nullptr) return;
  m_markerRoutine = StartCoroutine(CreateBrokenMoveTarget());
  Broken = true;
  try {
    place->Block();
  } catch (const platform::Exception& e) {
    Log::Error("Fixture [" + ID + "] could not block its MoveTarget: " + e.Message().value_or(e.what()));
  }
  if (auto* clickable = GetComponent<Clickable>()) clickable->SetState(ClickableState::Disabled);
}

void Fixture::RepairEvent() {
  Broken = false;
  if (MoveTarget* place = moveTarget.Get()) place->Unblock();
  if (auto* clickable = GetComponent<Clickable>()) clickable->SetState(ClickableState::Enabled);
  // A marker still being made would otherwise appear after the repair.
  if (m_markerRoutine.IsRunning()) StopCoroutine(m_markerRoutine);
  DestroyRuntimeObject(brokeTarget.Get());
  brokeTarget = nullptr;
}

void Fixture::Start() {
  moveTarget = GetComponent<MoveTarget>();
  if (!moveTarget) Log::Error(kNoMoveTargetError + Name());
}

Ptr<NPCAction> Fixture::GetIdleJob() { return std::make_shared<IdleJob>(moveTarget.Get(), "WashHands", 20); }

MoveTarget* Fixture::GetBrokenMoveTarget() {
  GameObject* marker = brokeTarget.Get();
  if (marker == nullptr) return nullptr;
  auto* repairPlace = marker->GetComponent<MoveTarget>();
  if (repairPlace == nullptr) return nullptr;
  // The repairer stands at the marker facing the fixture.
  if (const MoveTarget* place = moveTarget.Get()) repairPlace->Target = place->Target;
  return repairPlace;
}

Routine Fixture::CreateBrokenMoveTarget() {
  UniqueIDManager* registry = UniqueIDManager::Instance();
  HeldSaveBlock block(registry != nullptr ? registry->BlockSave(kMarkerSaveBlock) : nullptr);

  Routine create =
      UniqueIDManager::InstantiateAsync(kBrokenMarkerTemplate, Vector3::Zero(), Quaternion::Identity(), nullptr);
  Handle<GameObject> marker;
  std::string failure;
  while (NextInstantiateWait(create, marker, failure)) co_yield create.TakeCurrent();
  GameObject* created = marker.Get();
  if (created == nullptr) {
    Log::Error("Fixture [" + ID + "] could not create its broken marker [" + kBrokenMarkerTemplate +
               "]: " + (failure.empty() ? std::string("no object was made") : failure));
    co_return;
  }
  brokeTarget = created;
  if (const MoveTarget* place = moveTarget.Get()) {
    Transform* t = created->GetTransform();
    t->SetParent(place->GetTransform(), false);
    t->SetLocalPosition(Vector3::Zero());
    t->SetLocalRotation(Quaternion::Identity());
    t->SetLocalScale(Vector3::One());
  }
  co_yield platform::engine::WaitForEndOfFrame();
  co_yield platform::engine::WaitForEndOfFrame();
  block.Free();
}

void Fixture::BreakAndTell(const char* text) {
  const bool wasBroken = Broken;
  Fixture::BreakEvent();
  // A place in use keeps the fixture whole: then there is nothing to tell.
  if (!wasBroken && Broken) PostPlayerMessage(text, kJanitorSender);
}
