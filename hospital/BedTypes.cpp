// Registration of the bed classes and of the shipped bed template.
#include "hospital/BedTypes.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "baselib/AutoSaver.h"
#include "baselib/SaveGame.h"
#include "characters/CharactersTypes.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "game/core/Clickable.h"
#include "game/core/EnumNames.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedParkingState.h"
#include "hospital/BedTransport.h"
#include "hospital/ControllerAsset.h"
#include "hospital/PorterTypes.h"
#include "hospital/PatientController.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::engine::GameObject;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

// Registers one link end under an explicit XML name, with the members every
// link end saves: the other end and the content, both marked Save. The
// member pointers come from the end's own Describe, which may name them.
template <class Link, class Other, class Content>
void DescribeLinkEnd(platform::TypeModule& m, const std::string& nameSpace, const char* xmlName,
                     Other (Link::*saved)() const, void (Link::*load)(Other), Content Link::*content) {
  m.Class<Link>("Connector")
      .Namespace(nameSpace)
      .XmlName(xmlName)
      .Property("cp", saved, load)
      .Private()
      .Save()
      .Field("my_content", content)
      .Private()
      .Save();
}

}  // namespace

// The two ends of the spot-bed link and the two ends of the bed-patient
// link (each end refers to the other, so both are registered here; the
// patient saves its end). Their type arguments are component pointers,
// which have no XML name of their own, so each end is registered under the
// name the generic naming would give it.
template <>
void BedParkingLink::Describe(platform::TypeModule& m, const std::string& nameSpace) {
  DescribeLinkEnd(m, nameSpace, "ConnectorOfBedParkingBed", &BedParkingLink::SavedCounterpart,
                  &BedParkingLink::LoadCounterpart, &BedParkingLink::my_content);
}
template <>
void BedLink::Describe(platform::TypeModule& m, const std::string& nameSpace) {
  DescribeLinkEnd(m, nameSpace, "ConnectorOfBedBedParking", &BedLink::SavedCounterpart, &BedLink::LoadCounterpart,
                  &BedLink::my_content);
}
template <>
void BedPatientLink::Describe(platform::TypeModule& m, const std::string& nameSpace) {
  DescribeLinkEnd(m, nameSpace, "ConnectorOfBedPatientController", &BedPatientLink::SavedCounterpart,
                  &BedPatientLink::LoadCounterpart, &BedPatientLink::my_content);
}
template <>
void PatientBedLink::Describe(platform::TypeModule& m, const std::string& nameSpace) {
  DescribeLinkEnd(m, nameSpace, "ConnectorOfPatientControllerBed", &PatientBedLink::SavedCounterpart,
                  &PatientBedLink::LoadCounterpart, &PatientBedLink::my_content);
}

namespace {

constexpr std::array<const char*, 4> kStateNames = {"Empty", "Dirty", "BedIsOnTheWay", "Ready"};

// A child place of the bed at a local position, facing along the bed.
MoveTarget* Place(GameObject& bed, const char* name, const Vector3& local) {
  GameObject* child = GameObject::Create(name, bed.GetTransform());
  child->GetTransform()->SetLocalPosition(local);
  auto* place = child->AddComponent<MoveTarget>();
  place->Target = child->GetTransform();
  return place;
}

Transform* Marker(Transform* parent, const char* name, const Vector3& local) {
  Transform* t = GameObject::Create(name, parent)->GetTransform();
  t->SetLocalPosition(local);
  return t;
}

}  // namespace

const char* BedParkingStateName(BedParkingState state) {
  return EnumValueName(kStateNames, static_cast<long long>(state));
}

void RegisterBedTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureSaveGameTypesRegistered();
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("hospital_beds", [](platform::TypeModule& m) {
      m.Enum<BedParkingState>("BedParkingState", {{BedParkingState::Empty, "Empty"},
                                                  {BedParkingState::Dirty, "Dirty"},
                                                  {BedParkingState::BedIsOnTheWay, "BedIsOnTheWay"},
                                                  {BedParkingState::Ready, "Ready"}});
      // The two ends of the spot-bed link; their contents are saved as ids.
      BedParkingLink::Describe(m, "Hospital");
      BedLink::Describe(m, "Hospital");
      BedPatientLink::Describe(m, "Hospital");
      PatientBedLink::Describe(m, "Hospital");
      // Only the engine makes spots and beds.
      m.Class<BedParking>("BedParking")
          .NoFactory()
          .Field("PosReached", &BedParking::PosReached)
          .Save()
          .Field("HasMonitor", &BedParking::HasMonitor)
          .Save()
          .Field("CurrentBed", &BedParking::CurrentBed)
          .Save()
          .Method("TriggerEndEvent", &BedParking::TriggerEndEvent);
      m.Class<Bed>("Bed")
          .NoFactory()
          .Property(
              "RoomTarget", [](const Bed& bed) { return bed.RoomTarget.Get(); },
              [](Bed& bed, BedParking* spot) { bed.RoomTarget = spot; })
          .Save()
          .Field("CurrentBedParking", &Bed::CurrentBedParking)
          .Save()
          .Property("IsMoving", &Bed::IsMoving, &Bed::SetIsMoving)
          .Save()
          .Method("BedBackInRoom", &Bed::BedBackInRoom);
    });
    AutoSaver::AllowComponentReference<Bed>();
    AutoSaver::AllowComponentReference<BedParking>();
    AutoSaver::AllowComponentReference<PatientController>();
    AddBedTransportModule();
  });
}

void RegisterBedContent() {
  using platform::engine::TemplateCatalogue;
  if (TemplateCatalogue::Contains(BedParking::kBedTemplate)) return;
  TemplateCatalogue::Register(BedParking::kBedTemplate, [](GameObject& root) {
    // Tapping walks the player's doctor to the doctor place.
    root.AddComponent<platform::engine::Outlinable>();
    root.AddComponent<SelectionHighlighter>();
    auto* clickable = root.AddComponent<Clickable>();
    auto* animator = root.AddComponent<platform::engine::Animator>();
    animator->SetRuntimeAnimatorController(ReadControllerAsset(kBedControllerAsset));
    animator->SetHasTransformHierarchy(false);
    auto* agent = root.AddComponent<platform::nav::NavMeshAgent>();
    agent->SetSpeed(1.0f);
    agent->SetRadius(0.5f);
    root.AddComponent<PathfindingController>();
    root.AddComponent<Move>();
    // Standing, the bed blocks its own box; moving, a smaller one around
    // its middle.
    auto* standing = root.AddComponent<platform::nav::NavMeshObstacle>();
    standing->SetShape(platform::nav::NavMeshObstacleShape::Box);
    standing->SetCenter({0.0f, 0.5f, 0.0f});
    standing->SetSize({1.0f, 1.0f, 2.2f});
    standing->SetCarving(true);
    GameObject* body = GameObject::Create("MoveObstacle", root.GetTransform());
    auto* moving = body->AddComponent<platform::nav::NavMeshObstacle>();
    moving->SetShape(platform::nav::NavMeshObstacleShape::Box);
    moving->SetCenter({0.0f, 0.5f, 0.0f});
    moving->SetSize({0.9f, 1.0f, 2.0f});
    moving->SetEnabled(false);

    auto* bed = root.AddComponent<Bed>();
    // Beside the bed at its head, on walkable ground: the standing bed carves
    // its own box out of the floor. The body is matched onto LayDownTarget.
    bed->MoveTargetPatient = Place(root, "MoveTargetPatient", {-0.9f, 0.0f, 1.0f});
    bed->MoveTargetNurse = Place(root, "MoveTargetNurse", {-0.9f, 0.0f, 0.3f});
    bed->MoveTargetNurse2 = Place(root, "MoveTargetNurse2", {0.9f, 0.0f, 0.3f});
    bed->MoveTargetNurse3 = Place(root, "MoveTargetNurse3", {-0.9f, 0.0f, -0.5f});
    bed->MoveTargetNurse4 = Place(root, "MoveTargetNurse4", {0.9f, 0.0f, -0.5f});
    bed->MoveTargetDoc = Place(root, "MoveTargetDoc", {0.9f, 0.0f, 1.0f});
    bed->MoveTargetExtern = Place(root, "MoveTargetExtern", {0.0f, 0.0f, -1.5f});
    Transform* pusherPlace = bed->MoveTargetExtern->GetTransform();
    bed->LeftHandGrabTarget = Marker(pusherPlace, "LeftHandGrabTarget", {-0.25f, 0.9f, 0.3f});
    bed->RightHandGrabTarget = Marker(pusherPlace, "RightHandGrabTarget", {0.25f, 0.9f, 0.3f});
    bed->LayTarget = Marker(root.GetTransform(), "LayTarget", {0.0f, 0.7f, 0.0f});
    Marker(root.GetTransform(), Bed::kLayDownTarget, {0.0f, 0.7f, 0.0f});
    clickable->MoveTarget = bed->MoveTargetDoc;
  });
}
