#pragma once

// The hospital level: its description (rooms, places, seats, bed spots and
// their scene values, with the OBJ floor the navigation mesh is built from),
// the strict reader of that description and the builder that makes the
// scene from it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hospital/Exit.h"
#include "hospital/Room.h"
#include "hospital/RoomTypes.h"
#include "platform/engine/Handle.h"

namespace platform::nav {
class NavGeometry;
}
namespace platform::engine {
class GameObject;
}

class AmbulanceWaitingRoom;
class Bed;
class CrowdManager;
class ExternalRoom;
class ExternalRoomManager;
class Fixture;
class IdleTargetManager;
class IncidentManager;
class BedParking;
class ChillRoom;
class MoveTarget;
class PatientManager;
class PatientSpawnManager;
class ShockRoom;
class TreatmentRoom;
class WaitingRoom;

// A room of a kind that has no class of its own: it answers its kind,
// places nobody and admits no patient.
class PlainRoom : public Room {
public:
  static constexpr const char* kRefusal = "Patienten koennen nicht in diesen Raum verlegt werden!";
  // Set by the level.
  RoomTypes Kind = RoomTypes::None;

  // False: nobody is placed here.
  bool AddCharacter(KOVANT_NPC* character) override;
  RoomTypes GetRoomType() override { return Kind; }
  // Always kRefusal.
  std::string CanAddPatient(PatientController* patient) override;
};

// A point on the floor (metres; the floor lies at y = 0).
struct LevelPoint {
  float x = 0.0f;
  float z = 0.0f;
};

// A named place: an object with a MoveTarget facing `facing`.
struct LevelPlaceInfo {
  std::string id;    // the stable id of its persistent components
  std::string name;  // the scene object's name ("Stations", "AmbulancePos"...)
  std::string tag;   // the scene object's tag ("Rooms/Exit", "ExternalRoom"), may be empty
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
  std::vector<std::string> idleTags;  // MoveTarget::IdleTags: who idles here
};

// A seat: an object with a Seat, its MoveTarget and the "sitTarget" child.
struct LevelSeatInfo {
  std::string id;
  std::string name;
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
  std::vector<std::string> idleTags;
};

// The kinds of fixture the level places.
enum class LevelFixtureKind { Sink, VendingMachine, Pissior, Sideboard, FileCabinet, Reception, OverviewMonitor,
                              SleepingBed };

// A fixture: an object with the kind's component and its MoveTarget on the
// object itself (a sleeping bed: its "LayTarget" child at `layAt`).
struct LevelFixtureInfo {
  std::string id;
  std::string name;
  LevelFixtureKind kind = LevelFixtureKind::Sideboard;
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
  std::vector<std::string> idleTags;
  LevelPoint layAt;  // a sleeping bed only
};

// One incident the incident manager draws from.
struct LevelIncidentInfo {
  std::string kind;  // "BrokenFixture", "DelayLabs", "MadNurses"
  float probability = 1.0f;
};

// The incident manager's scene values.
struct LevelIncidentsInfo {
  std::string id;
  int minWaitMinutes = 10;
  int maxWaitMinutes = 30;
  std::vector<LevelIncidentInfo> kinds;
};

// An external examination room (CT, X-ray...), made by BuildExternalRoom.
struct LevelExternalRoomInfo {
  std::string id;
  std::string name;
  std::string kind;  // "CT", "XRay", "Lung", "Endoscopy", "Ergometer"
  std::vector<std::string> actionIds;
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
};

// The visitors' crowd manager's scene values.
struct LevelCrowdInfo {
  std::string id;
  std::vector<std::string> spawnPositions;  // names of spawn places
  float timeBetweenSpawns = 60.0f;
  int maxCrowdNumber = 10;
  int initialSpawnAmount = 5;
  bool autoSpawn = true;
};

// One nurse of the ward: made from the nurse template at `at`, facing
// `facing`, with the level's id as its persistent id.
struct LevelNurseInfo {
  std::string id;
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
};

// The ward's staff as the level describes it. The hospital library only
// reads it and hands it on (HospitalLevel::staff); the staff library makes
// the objects (the NurseManager with its pool and nurses, the specialist
// manager).
struct LevelStaffInfo {
  std::string nurseManagerId;  // the persistent id of the ward pool's object
  std::vector<LevelNurseInfo> nurses;
  // The triage nurse at the reception (made from the triage template at
  // `at`, facing `facing`, with the level's id); none when the level has
  // none.
  std::optional<LevelNurseInfo> triage;
  // The specialist manager; none when the level has none.
  std::string specialistManagerId;  // empty: no specialist manager
  LevelPoint specialistSpawn;       // where specialists appear
  LevelPoint specialistFacing{0.0f, 1.0f};
  // The colleague doctors, each made from the colleague doctor's template
  // at `at`, facing `facing`, with the level's id (file order; may be
  // empty).
  std::vector<LevelNurseInfo> doctors;
  // The janitor who repairs broken fixtures (made from the janitor's
  // template likewise); none when the level has none.
  std::optional<LevelNurseInfo> janitor;
};

// A bed spot: an object with a BedParking and its MoveTarget, and the
// children "TurnPos" (at the spot, facing `facing`) and "BackUpPos".
struct LevelSpotInfo {
  std::string id;
  std::string bedName;  // "Bett 1": the spot's BedName and its bed's scene name
  LevelPoint at;
  LevelPoint facing{0.0f, 1.0f};
  LevelPoint backUp;  // where a leaving bed is backed towards
  float stopBackupDistance = 0.2f;
  float alignDistance = 0.3f;
  bool hasMonitor = false;
  bool bed = false;  // the spot makes its own bed from "Prefabs/Bed" in a new game
};

// A room: its root object at `at`, spanning `size` (the box collider), and
// what stands in it.
struct LevelRoomInfo {
  std::string id;
  std::string name;      // the scene object's name
  RoomTypes kind = RoomTypes::None;
  std::string roomName;  // Room::RoomName, shown to the player ("Behandlung 1")
  std::string tag;       // the scene object's tag, may be empty
  std::vector<std::string> tags;  // Room::Tags
  LevelPoint at;
  LevelPoint size{1.0f, 1.0f};
  std::vector<LevelSeatInfo> seats;
  std::vector<LevelSpotInfo> spots;
  std::vector<LevelPlaceInfo> places;  // below the room (the reception place, the exit's place...)
  std::vector<LevelFixtureInfo> fixtures;  // below the room
  std::string ambulancePos;            // a shock room: the name of the place that is its ambulancePos
};

// Where patients arrive: the spawner's and the patient registry's scene
// values (places by their object names).
struct LevelArrivalsInfo {
  std::string patientSpawnPos;           // walk-in and bed patients are created here
  std::string patientSpawnPosEmergency;  // ambulance and emergency-doctor patients
  std::string moveTargetPatients;        // the reception place walk-ins walk to first
  std::string ambulanceSpawnPos;         // the registry makes the emergencies' stretchers here
  int timeBetweenSpawns = 0;             // period of the automatic spawning, game seconds
};

// The whole description as read.
struct HospitalLevelInfo {
  std::string navmesh;  // the OBJ, relative to the content folder
  std::vector<LevelRoomInfo> rooms;
  std::vector<LevelPlaceInfo> places;  // places outside any room
  std::vector<LevelPlaceInfo> spawns;  // where arriving characters appear
  std::optional<LevelArrivalsInfo> arrivals;
  std::vector<LevelFixtureInfo> fixtures;  // fixtures outside any room
  std::vector<LevelExternalRoomInfo> externalRooms;
  std::optional<LevelIncidentsInfo> incidents;
  std::optional<LevelCrowdInfo> crowd;
  std::optional<LevelStaffInfo> staff;
};

// What the builder made.
struct HospitalLevel {
  platform::engine::Handle<::WaitingRoom> waitingRoom;
  std::vector<platform::engine::Handle<::TreatmentRoom>> treatmentRooms;  // shock room not included
  platform::engine::Handle<::ShockRoom> shockRoom;
  // The ambulance bay; its parking places are its bed spots.
  platform::engine::Handle<::AmbulanceWaitingRoom> ambulanceBay;
  platform::engine::Handle<::ChillRoom> chillRoom;
  platform::engine::Handle<::Exit> exit;
  // Every room in file order.
  std::vector<platform::engine::Handle<::Room>> rooms;
  // Every bed spot in file order.
  std::vector<platform::engine::Handle<::BedParking>> spots;
  // The waiting room's seat places in file order.
  std::vector<platform::engine::Handle<::MoveTarget>> seats;
  // Every named place (in rooms and outside), in file order.
  std::vector<platform::engine::Handle<::MoveTarget>> places;
  // The spawn places in file order.
  std::vector<platform::engine::Handle<::MoveTarget>> spawns;
  // The arrivals' places and period (none when the description has no
  // "arrivals").
  platform::engine::Handle<::MoveTarget> patientSpawnPos;
  platform::engine::Handle<::MoveTarget> patientSpawnPosEmergency;
  platform::engine::Handle<::MoveTarget> moveTargetPatients;
  platform::engine::Handle<::MoveTarget> ambulanceSpawnPos;
  int timeBetweenSpawns = 0;
  // Every fixture (in rooms, then outside), in file order.
  std::vector<platform::engine::Handle<::Fixture>> fixtures;
  // The external examination rooms in file order.
  std::vector<platform::engine::Handle<::ExternalRoom>> externalRooms;
  // The managers the level makes: the idle places' registry and the
  // external rooms' manager always, the incidents and the crowd when the
  // description has them.
  platform::engine::Handle<::IdleTargetManager> idleTargets;
  platform::engine::Handle<::ExternalRoomManager> externalRoomManager;
  platform::engine::Handle<::IncidentManager> incidents;
  platform::engine::Handle<::CrowdManager> crowd;
  // The ward's staff as described (none when the description has no
  // "staff"); the staff library makes it (BuildWardStaff).
  std::optional<LevelStaffInfo> staff;

  // The room whose Room::RoomName (else object name) is name; none without.
  ::Room* RoomNamed(std::string_view name) const;
  // The spot whose BedName is bedName; none without.
  ::BedParking* Spot(std::string_view bedName) const;
  // The place (or fixture's place) whose object is named name; none
  // without.
  ::MoveTarget* Place(std::string_view name) const;
  // The fixture whose object is named name; none without.
  ::Fixture* FixtureNamed(std::string_view name) const;
  // The beds linked to or on the way to the spots, in spot order.
  std::vector<::Bed*> Beds() const;

  // Gives the spawner the level's scene values: its spawn positions, the
  // reception place and the period of the automatic spawning.
  void ConfigureSpawner(::PatientSpawnManager& spawner) const;
  // Gives the patient registry the place where it makes the emergencies'
  // stretchers.
  void ConfigureRegistry(::PatientManager& registry) const;
};

// The level's description, relative to the content folder.
inline constexpr const char* kHospitalLevelFile = "Hospital/Hospital.json";

// The description is one JSON object (metres, the floor at y = 0, points
// and directions as [x, z], "facing" +z when absent):
//   "navmesh"  the OBJ of the floor, relative to the content folder (required)
//   "rooms"    rooms: "id", "name" (the object's), "kind" (WaitingRoom,
//              TreatmentRoom, ShockRoom, RelaxaRoom, AmbulanceWaitingRoom,
//              Exit), "roomName" (shown to the player), "at" (the centre),
//              "size" (the extent), optional "tag" and "tags"; a waiting
//              room's "seats" ("id", "name", "at", "facing"), the bed spots
//              of a treatment room, shock room or ambulance bay ("id",
//              "bedName", "at", "facing", "backUp", optional
//              "stopBackupDistance" 0.2, "alignDistance" 0.3, "hasMonitor"
//              and "bed" false), a shock room's "ambulancePos" (a place's
//              name), an exit's "facing"; "places" and "fixtures" inside
//              the room. What stands in a room lies inside its extent.
//              Seats take optional "idleTags" (texts) too.
//   "places"   places outside the rooms: "id", "name", "at", optional
//              "facing", "tag" and "idleTags"
//   "fixtures" fixtures outside the rooms (and in a room's "fixtures"):
//              "id", "name", "kind" (Sink, VendingMachine, Pissior,
//              Sideboard, FileCabinet, Reception, OverviewMonitor,
//              SleepingBed), "at", optional "facing" and "idleTags"; a
//              SleepingBed needs "layAt", no other kind has it
//   "externalRooms" external examination rooms: "id", "name", "kind" (CT,
//              XRay, Lung, Endoscopy, Ergometer; Lung and Ergometer at
//              most once), "actionIds" (texts), "at", optional "facing"
//   "incidents" optional: "id", "minWaitMinutes" and "maxWaitMinutes"
//              (whole game minutes, 1 to 1440, min not above max),
//              "kinds" (each "kind" BrokenFixture, DelayLabs or MadNurses,
//              at most once, and "probability" above 0)
//   "crowd"    optional: "id", "spawnPositions" (names of spawn places, at
//              least one), optional "timeBetweenSpawns" (engine seconds
//              above 0, 60), "maxCrowdNumber" (0 to 1000, 10),
//              "initialSpawnAmount" (0 to 1000, 5), "autoSpawn" (true)
//   "spawns"   spawn places: "id", "name", "at", optional "facing"
//   "arrivals" optional, where patients arrive: "patientSpawnPos",
//              "patientSpawnPosEmergency", "moveTargetPatients" (the
//              reception) and "ambulanceSpawnPos" (names of places or spawn
//              places) and "timeBetweenSpawns" (whole game seconds, 1 to 86400)
//   "staff"    optional, the ward's staff (LevelStaffInfo): "nurseManager"
//              (required: "id" and "nurses", at least one, each "id", "at"
//              and optional "facing"), optional "triage" (the triage
//              nurse: "id", "at", optional "facing"), optional
//              "specialistManager" ("id", "spawnAt", optional "facing"),
//              optional "doctors" (the colleague doctors: a list, each "id",
//              "at", optional "facing") and optional "janitor" ("id", "at",
//              optional "facing")
// Ids hold letters, digits, '.', '_' and '-' and are unique in the level, as
// are the object names and the bed names. The level has one waiting room
// and one exit (at most one room of every kind but TreatmentRoom), a place
// named "Stations", the exit tagged "Rooms/Exit" (no other room or place
// carries that tag) and a place or exit tagged "ExternalRoom".
//
// Reads a level description strictly: unknown keys, wrong types, missing
// required keys, duplicate ids or names and references to unknown places
// raise platform::FormatException "<fileName>:<line>:<column>: <cause>"
// (the position of the offending value or key). fileName is shown as given.
HospitalLevelInfo ReadHospitalLevel(std::string_view text, std::string_view fileName = kHospitalLevelFile);

// Makes the navigation mesh from geometry (it becomes the active one) and
// the scene objects of the description: the rooms with their box colliders,
// seats, spots and places, every persistent component with its id taken
// from the file (object id for the object's main component, id + "/" +
// class for the others), so a save can be loaded onto a freshly built level.
// Needs the identity registry (UniqueIDManager::Instance()); registers the
// room, bed, fixture, external room and crowd types and the bed template.
// The idle places' registry ("IdleTargetManager") and the external rooms'
// manager ("ExternalRoomManager") are made before anything else, so every
// idle place that starts is filed; the incident manager ("IncidentManager",
// one child per incident kind) and the crowd ("CrowdManager") when
// described. The objects start with the next
// frame (then the spots marked "bed" make their beds in a new game; the
// treatment rooms look for the scene's NurseManager then). A floor the mesh
// cannot be built from raises platform::FormatException naming the OBJ, and
// nothing is made. The ids are the level's own: a second build into the same
// game raises the registry's error for the first id already taken.
HospitalLevel BuildHospitalLevel(const HospitalLevelInfo& info, const platform::nav::NavGeometry& geometry);

// Reads contentFolder/Hospital/Hospital.json and its OBJ, then builds them.
// A missing or broken file raises platform::FormatException naming it
// relative to the content folder; nothing is made then.
HospitalLevel LoadHospitalLevel(const std::string& contentFolder);
