/*
 * Turns a level description and a floor mesh into scene objects, and answers lookups by name on
 * the result. LoadHospitalLevel reads the two files and calls BuildHospitalLevel, which registers
 * types, activates the navigation mesh, then creates managers, rooms with their contents, free
 * places, fixtures, external rooms, incidents and crowd. GiveId swaps each generated id for a
 * fixed one. HospitalLevel keeps handles, so its lookups pass over entries that no longer resolve.
 * Crowd spawns, the ambulance position and arrivals are given as names resolved through Place, so
 * they are wired last. The Configure methods then copy the results into the spawner and the
 * patient registry.
 */
#include "hospital/HospitalLevel.h"

#include <memory>
#include <string>
#include <utility>

#include "baselib/UniqueIDManager.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "characters/MoveTarget.h"
#include "game/core/Clickable.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/BrokenFixture.h"
#include "hospital/ChillRoom.h"
#include "hospital/CrowdManager.h"
#include "hospital/CrowdMember.h"
#include "hospital/DelayLabs.h"
#include "hospital/Exit.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomScene.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/FileCabinet.h"
#include "hospital/Fixture.h"
#include "hospital/FixtureTypes.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/IncidentManager.h"
#include "hospital/MadNurses.h"
#include "hospital/OverviewMonitor.h"
#include "hospital/Pissior.h"
#include "hospital/Reception.h"
#include "hospital/Sideboard.h"
#include "hospital/Sink.h"
#include "hospital/SleepingBedInteraction.h"
#include "hospital/VendingMachine.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/Seat.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/AuthorError.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

// Refuses whoever is passed in, without looking at the argument.
bool PlainRoom::AddCharacter(KOVANT_NPC*) { return false; }

// The answer is the same fixed text for any patient, null included.
std::string PlainRoom::CanAddPatient(PatientController*) { return kRefusal; }

// Matches either the room's RoomName or the name of its object. The first match in build order
// wins, so an earlier room whose object name fits hides a later one whose RoomName fits.
Room* HospitalLevel::RoomNamed(std::string_view name) const {
  for (const auto& handle : rooms)
    if (Room* room = handle.Get(); room != nullptr && (room->RoomName == name || room->Name() == name)) return room;
  return nullptr;
}

// Compares with BedName as given in the description, not with the object's name, which carries the
// prefix "BedParking ".
BedParking* HospitalLevel::Spot(std::string_view bedName) const {
  for (const auto& handle : spots)
    if (BedParking* spot = handle.Get(); spot != nullptr && spot->BedName == bedName) return spot;
  return nullptr;
}

Fixture* HospitalLevel::FixtureNamed(std::string_view name) const {
  for (const auto& handle : fixtures)
    if (Fixture* fixture = handle.Get(); fixture != nullptr && fixture->Name() == name) return fixture;
  return nullptr;
}

// Searches free places and exits first, then spawns, then fixtures, so a name used twice resolves
// to the earlier group. Seats, bed spots and sleeping beds are in none of these lists and cannot
// be found here. An unknown name gives null.
MoveTarget* HospitalLevel::Place(std::string_view name) const {
  for (const auto& handle : places)
    if (MoveTarget* place = handle.Get(); place != nullptr && place->Name() == name) return place;
  for (const auto& handle : spawns)
    if (MoveTarget* place = handle.Get(); place != nullptr && place->Name() == name) return place;
  // Asks the object for the component instead of reading Fixture::moveTarget, because that handle
  // stays empty until the fixture's Start has run, and BuildHospitalLevel may look a fixture up
  // before that.
  if (Fixture* fixture = FixtureNamed(name)) return fixture->GetComponent<MoveTarget>();
  return nullptr;
}

// Asks the spots anew on each call, in spot order, and leaves out spots without a bed. The result
// can be shorter than spots, so an index into it is no spot index.
std::vector<Bed*> HospitalLevel::Beds() const {
  std::vector<Bed*> beds;
  for (const auto& handle : spots)
    if (BedParking* spot = handle.Get())
      if (Bed* bed = spot->Bed()) beds.push_back(bed);
  return beds;
}

namespace {

using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Transform;
using platform::engine::Vector3;

// The ids of the managers every level has.
constexpr const char* kIdleTargetManagerId = "manager.idletargets";
constexpr const char* kExternalRoomManagerId = "manager.externalrooms";

// The height of a room's box collider (m).
constexpr float kRoomHeight = 3.0f;
// Where a seated character's body goes, above the seat's place (m).
constexpr float kSitHeight = 0.45f;

// Level points are floor plan coordinates: {2, 5} becomes (2, 0, 5), at floor height.
Vector3 World(LevelPoint p) { return {p.x, 0.0f, p.z}; }
// Turns a direction on the floor plan into a rotation about the vertical axis: {0, 1} is no turn
// at all, {1, 0} looks along +X. The direction must not be {0, 0}.
Quaternion Facing(LevelPoint f) { return Quaternion::LookRotation({f.x, 0.0f, f.z}); }

// The component takes the level's id: components register as they are made,
// under an id of the registry's; the level's id replaces it.
void GiveId(UniqueID* component, const std::string& id) {
  // The registry must exist before a level object is made, since it is used directly here.
  UniqueIDManager* registry = UniqueIDManager::Instance();
  // A component the registry already holds is renamed through it, so that lookups by the new id
  // find it. One it does not hold, or whose id belongs to another component, only gets its field
  // set.
  if (registry->GetObjectByUniqueID(component->ID) == component)
    registry->Rename(component, id);
  else
    component->ID = id;
}

// An object name at the world position and facing, below parent.
GameObject* MakeObject(const std::string& name, Transform* parent, LevelPoint at, LevelPoint facing) {
  // The parent is set first and the pose afterwards in world space, so positions in the
  // description are not relative to the room. A seat at {12, 3} in a room at {10, 0} ends up at
  // local (2, 0, 3).
  GameObject* go = GameObject::Create(name, parent);
  go->GetTransform()->SetPositionAndRotation(World(at), Facing(facing));
  return go;
}

// A MoveTarget on go, aimed at go itself.
MoveTarget* AddPlace(GameObject* go, const std::string& id) {
  // Needs the object posed already only by its callers' order; the target follows the transform.
  // Fixture::GetBrokenMoveTarget later copies this Target to the repairer's place.
  auto* target = go->AddComponent<MoveTarget>();
  target->Target = go->GetTransform();
  GiveId(target, id);
  return target;
}

// The object takes the description's name, which is what HospitalLevel::Place compares; the id
// serves the registry only.
MoveTarget* MakePlace(const LevelPlaceInfo& p, Transform* parent) {
  GameObject* go = MakeObject(p.name, parent, p.at, p.facing);
  if (!p.tag.empty()) go->SetTag(p.tag);
  MoveTarget* place = AddPlace(go, p.id);
  place->IdleTags = p.idleTags;
  return place;
}

// What the player can click on: a clickable object is highlighted under
// the pointer.
void MakeClickable(GameObject* go) {
  go->AddComponent<platform::engine::Outlinable>();
  go->AddComponent<SelectionHighlighter>();
  go->AddComponent<Clickable>();
}

// The fixture's component on its object; the place is already there.
Fixture* AddFixture(GameObject* go, LevelFixtureKind kind) {
  // Fixture::Start looks for the MoveTarget on this same object and logs an error without one,
  // which is why the place is added beforehand. Kinds made clickable also get their Clickable
  // disabled by BreakEvent and enabled by RepairEvent; for the others that step is skipped.
  switch (kind) {
    case LevelFixtureKind::Sink: {
      MakeClickable(go);
      auto* sink = go->AddComponent<Sink>();
      sink->InteractionSound = go->AddComponent<platform::engine::AudioSource>();
      return sink;
    }
    case LevelFixtureKind::VendingMachine:
      MakeClickable(go);
      return go->AddComponent<VendingMachine>();
    case LevelFixtureKind::Pissior:
      return go->AddComponent<Pissior>();
    case LevelFixtureKind::Sideboard:
      return go->AddComponent<Sideboard>();
    case LevelFixtureKind::FileCabinet:
      MakeClickable(go);
      return go->AddComponent<FileCabinet>();
    case LevelFixtureKind::Reception:
      MakeClickable(go);
      return go->AddComponent<Reception>();
    case LevelFixtureKind::OverviewMonitor:
      MakeClickable(go);
      return go->AddComponent<OverviewMonitor>();
    // MakeFixture handles sleeping beds itself and never gets here with one, so the null below
    // does not reach its GiveId call.
    case LevelFixtureKind::SleepingBed:
      break;
  }
  return nullptr;
}

// A fixture below parent (a room: the room lists it among its fixtures).
// A sleeping bed is no fixture: its object carries the interaction and the
// "LayTarget" child only; it answers none.
Fixture* MakeFixture(const LevelFixtureInfo& f, Transform* parent, HospitalLevel& level) {
  // Name, position and facing are common to both branches; only the components differ.
  GameObject* go = MakeObject(f.name, parent, f.at, f.facing);
  if (f.kind == LevelFixtureKind::SleepingBed) {
    GameObject* lay = MakeObject("LayTarget", go->GetTransform(), f.layAt, f.facing);
    auto* bed = go->AddComponent<SleepingBedInteraction>();
    bed->LayTarget = lay->GetTransform();
    GiveId(bed, f.id);
    return nullptr;
  }
  // Place and fixture are two components on one object, each with an id of its own: a fixture
  // "sink1" has the place "sink1/MoveTarget".
  MoveTarget* place = AddPlace(go, f.id + "/MoveTarget");
  place->IdleTags = f.idleTags;
  Fixture* fixture = AddFixture(go, f.kind);
  GiveId(fixture, f.id);
  // Only listed fixtures can be found by FixtureNamed and, through it, by Place.
  level.fixtures.emplace_back(fixture);
  return fixture;
}

// Matching is exact and case-sensitive. Text that fits none of the four comparisons yields CT, so
// a new kind needs a line here as well as its enum value.
ExternalRoomKind ExternalKind(const std::string& kind) {
  if (kind == "XRay") return ExternalRoomKind::XRay;
  if (kind == "Lung") return ExternalRoomKind::Lung;
  if (kind == "Endoscopy") return ExternalRoomKind::Endoscopy;
  if (kind == "Ergometer") return ExternalRoomKind::Ergometer;
  return ExternalRoomKind::CT;
}

// The incident manager with one child per incident kind.
IncidentManager* MakeIncidents(const LevelIncidentsInfo& info) {
  // The manager's object is made first because the incidents hang below it.
  GameObject* go = GameObject::Create("IncidentManager");
  auto* manager = go->AddComponent<IncidentManager>();
  manager->MinWaitMinutes = info.minWaitMinutes;
  manager->MaxWaitMinutes = info.maxWaitMinutes;
  GiveId(manager, info.id);
  for (const LevelIncidentInfo& k : info.kinds) {
    GameObject* child = GameObject::Create(k.kind, go->GetTransform());
    Incident* incident = nullptr;
    if (k.kind == "BrokenFixture")
      incident = child->AddComponent<BrokenFixture>();
    else if (k.kind == "DelayLabs")
      incident = child->AddComponent<DelayLabs>();
    else
      incident = child->AddComponent<MadNurses>();
    incident->Probability = k.probability;
    // The id is built from the manager's id and the kind, so a kind should be listed once: a
    // second entry would ask for the same id.
    GiveId(incident, info.id + "/" + k.kind);
  }
  return manager;
}

// Returns the place and not the Seat, so level.seats holds MoveTargets; the Seat component sits on
// the same object.
MoveTarget* MakeSeat(const LevelSeatInfo& s, Transform* parent) {
  GameObject* go = MakeObject(s.name, parent, s.at, s.facing);
  MoveTarget* place = AddPlace(go, s.id + "/MoveTarget");
  place->IdleTags = s.idleTags;
  GameObject* sit = GameObject::Create("sitTarget", go->GetTransform());
  // Local to the seat, unlike the world poses of MakeObject: the body's target stays 0.45 m above
  // the seat's origin.
  sit->GetTransform()->SetLocalPosition({0.0f, kSitHeight, 0.0f});
  go->AddComponent<platform::engine::Outlinable>();
  go->AddComponent<SelectionHighlighter>();
  go->AddComponent<Clickable>();
  GiveId(go->AddComponent<Seat>(), s.id);
  return place;
}

// TurnPos starts at the spot's own pose, while BackUpPos has its own position with the same
// facing. Both are children, so they move along with the spot.
BedParking* MakeSpot(const LevelSpotInfo& s, Transform* parent) {
  GameObject* go = MakeObject("BedParking " + s.bedName, parent, s.at, s.facing);
  AddPlace(go, s.id + "/MoveTarget");
  GameObject* turn = MakeObject("TurnPos", go->GetTransform(), s.at, s.facing);
  GameObject* backUp = MakeObject("BackUpPos", go->GetTransform(), s.backUp, s.facing);
  auto* spot = go->AddComponent<BedParking>();
  spot->BedName = s.bedName;
  spot->TurnPos = turn;
  spot->BackUpPos = backUp;
  spot->StopBackupDistance = s.stopBackupDistance;
  spot->AllignDistance = s.alignDistance;
  spot->HasMonitor = s.hasMonitor;
  spot->InitializeBedOnStart = s.bed;
  GiveId(spot, s.id);
  return spot;
}

// Adds the room class for the kind and records it in the level's own handle. Treatment rooms
// collect in a list; the other kinds have one handle, so a second room of such a kind replaces the
// first there, though both stay in level.rooms.
Room* AddRoom(GameObject* go, RoomTypes kind, HospitalLevel& level) {
  switch (kind) {
    case RoomTypes::WaitingRoom:
      level.waitingRoom = go->AddComponent<WaitingRoom>();
      return level.waitingRoom.Get();
    case RoomTypes::TreatmentRoom:
      level.treatmentRooms.emplace_back(go->AddComponent<TreatmentRoom>());
      return level.treatmentRooms.back().Get();
    case RoomTypes::ShockRoom:
      level.shockRoom = go->AddComponent<ShockRoom>();
      return level.shockRoom.Get();
    case RoomTypes::RelaxaRoom:
      level.chillRoom = go->AddComponent<ChillRoom>();
      return level.chillRoom.Get();
    case RoomTypes::AmbulanceWaitingRoom:
      // Its bed spots, made below it next, are its parking places.
      level.ambulanceBay = go->AddComponent<AmbulanceWaitingRoom>();
      return level.ambulanceBay.Get();
    case RoomTypes::Exit:
      level.exit = go->AddComponent<Exit>();
      return level.exit.Get();
    default:
      // A kind without a case stops the build, so a new room type needs a case above before a
      // level can use it.
      throw platform::ArgumentOutOfRangeException("kind", std::string("no room class for ") + RoomTypeName(kind));
  }
}

}  // namespace

// Creation order matters throughout: each step relies on objects made earlier, and names are
// resolved once the named objects exist.
HospitalLevel BuildHospitalLevel(const HospitalLevelInfo& info, const platform::nav::NavGeometry& geometry) {
  RegisterRoomTypes();
  RegisterExitTypes();
  RegisterBedTypes();
  RegisterBedContent();
  RegisterFixtureTypes();
  RegisterExternalRoomTypes();
  RegisterCrowdTypes();
  // The mesh first: a floor it cannot be built from leaves the scene as it was.
  std::shared_ptr<platform::nav::NavMeshData> mesh;
  try {
    mesh = platform::nav::NavMesh::Build(geometry);
  } catch (const platform::InvalidOperationException& e) {
    // Reported against the mesh file, since the geometry came from there; 0, 0 stands in for a
    // position, as the builder gives none.
    throw platform::FormatException(platform::FormatAuthorError(info.navmesh, 0, 0, e.MessageText()));
  }
  platform::nav::NavMesh::SetActive(std::move(mesh));

  HospitalLevel level;
  // The idle places' registry hears every place that starts: it is made
  // before them.
  level.idleTargets = GameObject::Create("IdleTargetManager")->AddComponent<IdleTargetManager>();
  GiveId(level.idleTargets.Get(), kIdleTargetManagerId);
  level.externalRoomManager = GameObject::Create("ExternalRoomManager")->AddComponent<ExternalRoomManager>();
  GiveId(level.externalRoomManager.Get(), kExternalRoomManagerId);
  for (const LevelRoomInfo& r : info.rooms) {
    // Rooms face {0, 1} and so are unrotated, which keeps the collider aligned with the world
    // axes.
    GameObject* go = MakeObject(r.name, nullptr, r.at, {0.0f, 1.0f});
    if (!r.tag.empty()) go->SetTag(r.tag);
    // The room's volume, floor to ceiling; the room keeps a collider it is given.
    auto* box = go->AddComponent<platform::engine::BoxCollider>();
    // The collider is centred at half its height, so it spans the floor to 3 m: a 6 by 8 room gets
    // size (6, 3, 8) and centre (0, 1.5, 0).
    box->SetSize({r.size.x, kRoomHeight, r.size.z});
    box->SetCenter({0.0f, kRoomHeight / 2.0f, 0.0f});
    // The fixtures first: the room lists the fixtures below it as it is made.
    for (const LevelFixtureInfo& f : r.fixtures) MakeFixture(f, go->GetTransform(), level);
    // Throws for an unsupported kind.
    Room* room = AddRoom(go, r.kind, level);
    room->RoomName = r.roomName;
    room->SetTags(r.tags);
    GiveId(room, r.id);
    if (r.kind == RoomTypes::Exit) {
      // The exit's place is on its own object, where everybody leaving walks.
      level.places.emplace_back(AddPlace(go, r.id + "/MoveTarget"));
    }
    level.rooms.emplace_back(room);
    for (const LevelSeatInfo& s : r.seats) level.seats.emplace_back(MakeSeat(s, go->GetTransform()));
    for (const LevelSpotInfo& s : r.spots) level.spots.emplace_back(MakeSpot(s, go->GetTransform()));
    for (const LevelPlaceInfo& p : r.places) level.places.emplace_back(MakePlace(p, go->GetTransform()));
  }
  for (const LevelPlaceInfo& p : info.places) level.places.emplace_back(MakePlace(p, nullptr));
  for (const LevelPlaceInfo& p : info.spawns) level.spawns.emplace_back(MakePlace(p, nullptr));
  for (const LevelFixtureInfo& f : info.fixtures) MakeFixture(f, nullptr, level);
  // External rooms have a builder of their own; only the id is given here, and they go into
  // externalRooms, where RoomNamed does not search.
  for (const LevelExternalRoomInfo& r : info.externalRooms) {
    ExternalRoomLayout layout;
    layout.name = r.name;
    layout.kind = ExternalKind(r.kind);
    layout.actionIds = r.actionIds;
    layout.at = World(r.at);
    layout.facing = {r.facing.x, 0.0f, r.facing.z};
    ExternalRoom* room = BuildExternalRoom(layout);
    GiveId(room, r.id);
    level.externalRooms.emplace_back(room);
  }
  if (info.incidents) level.incidents = MakeIncidents(*info.incidents);
  if (const auto& c = info.crowd) {
    GameObject* go = GameObject::Create("CrowdManager");
    auto* crowd = go->AddComponent<CrowdManager>();
    // Place covers spawns and fixtures too, so this runs after both are made. A name that resolves
    // to nothing is left out, and the crowd then has fewer positions.
    for (const std::string& name : c->spawnPositions)
      if (MoveTarget* spawn = level.Place(name)) crowd->SpawnPositions.emplace_back(spawn->GetTransform());
    crowd->TimeBetweenSpawns = c->timeBetweenSpawns;
    crowd->MaxCrowdNumber = c->maxCrowdNumber;
    crowd->InitialSpawnAmount = c->initialSpawnAmount;
    crowd->autoSpawn = c->autoSpawn;
    GiveId(crowd, c->id);
    level.crowd = crowd;
  }
  // A second pass over the descriptions, because the ambulance position may name a spawn or
  // fixture created after the shock room. An unknown name leaves the position empty.
  for (const LevelRoomInfo& r : info.rooms)
    if (r.kind == RoomTypes::ShockRoom && level.shockRoom) level.shockRoom->ambulancePos = level.Place(r.ambulancePos);
  // Without arrivals the handles stay empty, and the Configure methods pass null on.
  if (const auto& a = info.arrivals) {
    level.patientSpawnPos = level.Place(a->patientSpawnPos);
    level.patientSpawnPosEmergency = level.Place(a->patientSpawnPosEmergency);
    level.moveTargetPatients = level.Place(a->moveTargetPatients);
    level.ambulanceSpawnPos = level.Place(a->ambulanceSpawnPos);
    level.timeBetweenSpawns = a->timeBetweenSpawns;
  }
  // The staff are the care library's to make; the level hands the
  // description on.
  level.staff = info.staff;
  return level;
}

// Needs a level that is already built. Spawn positions are handed over as transforms, the
// patients' destination as the MoveTarget itself; an empty handle becomes null.
void HospitalLevel::ConfigureSpawner(PatientSpawnManager& spawner) const {
  auto transformOf = [](const platform::engine::Handle<MoveTarget>& place) -> Transform* {
    return place ? place->GetTransform() : nullptr;
  };
  spawner.PatientSpawnPos = transformOf(patientSpawnPos);
  spawner.PatientSpawnPosEmergency = transformOf(patientSpawnPosEmergency);
  spawner.MoveTargetPatients = moveTargetPatients.Get();
  spawner.TimeBetweenSpawns = timeBetweenSpawns;
}

// The registry takes the object carrying the ambulance place, not the place.
void HospitalLevel::ConfigureRegistry(PatientManager& registry) const {
  registry.AmbulanceSpawnPos = ambulanceSpawnPos ? ambulanceSpawnPos->GetGameObject() : nullptr;
}

namespace {

std::string ReadContentFile(const std::string& contentFolder, const std::string& file) {
  std::string text;
  // A truthy result means failure. The message names the file without its folder.
  if (const auto failure = platform::ReadWholeFile(contentFolder + "/" + file, text))
    throw platform::FormatException(platform::FormatAuthorError(file, 0, 0, "cannot be read"));
  return text;
}

}  // namespace

// The description comes first because it names the mesh file. Both are read before the scene is
// touched, so an unreadable file leaves nothing half built.
HospitalLevel LoadHospitalLevel(const std::string& contentFolder) {
  const HospitalLevelInfo info = ReadHospitalLevel(ReadContentFile(contentFolder, kHospitalLevelFile));
  const platform::nav::NavGeometry geometry =
      platform::nav::NavGeometry::ReadObj(ReadContentFile(contentFolder, info.navmesh), info.navmesh);
  return BuildHospitalLevel(info, geometry);
}
