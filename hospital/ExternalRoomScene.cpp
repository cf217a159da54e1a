/*
 * Builds one external room as a small object tree: the tagged root with its ExternalRoom, the
 * places for bed and patient, and the provider and devices chosen by layout.kind. Child positions
 * are local to the root, so its placement carries the whole room along. Providers reach their
 * devices in two ways, through handles set here or through object names shared as constants with
 * the provider classes.
 */
#include "hospital/ExternalRoomScene.h"

#include <string>

#include "characters/MoveTarget.h"
#include "hospital/ControllerAsset.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomProviders.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// Local forward, +z. Devices stand at z = 2 and are turned to -z, so a place with this default
// looks at them from the origin.
constexpr Vector3 kAhead{0.0f, 0.0f, 1.0f};

// A child object name of parent at the local position, facing the local
// direction.
GameObject* Child(Transform* parent, const std::string& name, const Vector3& local, const Vector3& facing = kAhead) {
  // The object is created below its parent first, and the local values then count in the parent's
  // frame.
  GameObject* go = GameObject::Create(name, parent);
  go->GetTransform()->SetLocalPosition(local);
  go->GetTransform()->SetLocalRotation(Quaternion::LookRotation(facing));
  return go;
}

MoveTarget* Place(Transform* parent, const std::string& name, const Vector3& local, const Vector3& facing = kAhead) {
  GameObject* go = Child(parent, name, local, facing);
  auto* target = go->AddComponent<MoveTarget>();
  // The target is the object's own transform, so position and facing of the place are those given
  // to Child.
  target->Target = go->GetTransform();
  return target;
}

// A device with its animator playing the shipped controller (without one
// when the asset cannot be read; that is logged once).
GameObject* Device(Transform* parent, const std::string& name, const char* asset, const Vector3& local) {
  GameObject* go = Child(parent, name, local, -kAhead);
  auto* animator = go->AddComponent<Animator>();
  // With root motion off, the animation clips cannot shift the device from the spot it was given.
  animator->SetApplyRootMotion(false);
  if (auto controller = ReadControllerAsset(asset)) animator->SetRuntimeAnimatorController(controller);
  return go;
}

}  // namespace

ExternalRoom* BuildExternalRoom(const ExternalRoomLayout& layout, Transform* parent) {
  GameObject* go = GameObject::Create(layout.name, parent);
  go->SetTag(ExternalRoom::kTag);
  Transform* t = go->GetTransform();
  // Position and rotation are set in world space, so layout.at is not relative to the parent.
  t->SetPosition(layout.at);
  // Height is dropped from the facing to keep the room upright. A facing of (0, 1, 0) flattens to
  // zero, which gives no direction to look in, and falls back to kAhead.
  Vector3 facing{layout.facing.x, 0.0f, layout.facing.z};
  if (facing == Vector3::Zero()) facing = kAhead;
  t->SetRotation(Quaternion::LookRotation(facing));

  auto* room = go->AddComponent<ExternalRoom>();
  room->ActionIDs = layout.actionIds;
  room->BedMoveTarget = Place(t, "BedPlace", {-1.5f, 0.0f, 0.0f});
  const Vector3 device{0.0f, 0.0f, 2.0f};
  // For a room at (10, 0, 5) facing +x, the device spot 2 m ahead lands at (12, 0, 5) in the world
  // when nothing is scaled.
  switch (layout.kind) {
    case ExternalRoomKind::CT: {
      auto* provider = go->AddComponent<CT_ActionProvider>();
      GameObject* scanner = Device(t, "CT", kCTScannerControllerAsset, device);
      provider->ctScanner = scanner;
      // The table reaches out of the scanner toward the room's origin.
      provider->ctScannerBed = Child(scanner->GetTransform(), "CT_Table", {0.0f, 0.8f, 1.2f});
      // The scanner looks toward -z, so the table's local z of 1.2 counts back from it: 2 - 1.2 =
      // 0.8, the same depth as this lying place. The patient waits 1 m to the side at that depth
      // and faces it along -x.
      provider->laydownTarget = Child(t, "CT_Laydown", {0.0f, 0.0f, 0.8f}, {1.0f, 0.0f, 0.0f})->GetTransform();
      room->PatientMoveTarget = Place(t, "PatientPlace", {1.0f, 0.0f, 0.8f}, {-1.0f, 0.0f, 0.0f});
      break;
    }
    case ExternalRoomKind::XRay: {
      auto* provider = go->AddComponent<XRay_ActionProvider>();
      go->AddComponent<Röntgen_ActionProvider>();
      provider->xray = Device(t, "XRay", kXRayControllerAsset, device);
      provider->laydownTarget = Child(t, "XRay_Laydown", {0.0f, 0.0f, 1.2f}, {1.0f, 0.0f, 0.0f})->GetTransform();
      room->PatientMoveTarget = Place(t, "PatientPlace", {1.0f, 0.0f, 1.2f}, {-1.0f, 0.0f, 0.0f});
      break;
    }
    case ExternalRoomKind::Lung: {
      auto* provider = go->AddComponent<Lung_ActionProvider>();
      // The object has to carry kCabinName, as the provider finds the cabin by that name and gets
      // no handle to it here.
      GameObject* cabin = Device(t, Lung_ActionProvider::kCabinName, kLungcabinControllerAsset, device);
      // Seated facing out of the cabin's door.
      provider->cabinSitPosition = Place(cabin->GetTransform(), "CabinSitPosition", {}, kAhead);
      room->PatientMoveTarget = Place(t, "PatientPlace", {0.0f, 0.0f, 0.8f});
      break;
    }
    case ExternalRoomKind::Endoscopy:
      go->AddComponent<Öso_ActionProvider>();
      room->PatientMoveTarget = Place(t, "PatientPlace", {0.0f, 0.0f, 0.8f});
      break;
    case ExternalRoomKind::Ergometer: {
      go->AddComponent<Ergo_ActionProvider>();
      Device(t, Ergo_ActionProvider::kErgometerName, kErgometerControllerAsset, device);
      // The seat is a sibling of the ergometer at the same spot, not its child. sitTarget lies 0.9
      // above it and inherits its turn, so it faces back toward the room's origin.
      GameObject* seat = Child(t, Ergo_ActionProvider::kSeatName, device, -kAhead);
      Child(seat->GetTransform(), Ergo_ActionProvider::kSitTargetName, {0.0f, 0.9f, 0.0f});
      room->PatientMoveTarget = Place(t, "PatientPlace", {0.0f, 0.0f, 1.2f});
      break;
    }
  }
  return room;
}
