#pragma once

// The patients, the patient spawner and the rooms as the global script
// interpreter's host functions see them, and where they are registered.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/ServiceSlot.h"
#include "platform/core/Ptr.h"
#include "platform/core/Text.h"

class ActionData;
class CaseData;
class ScenarioData;
class SpawnCase;

// The hospital's patient registry, patient spawner and room registry
// implement these views and register themselves while they live
// (ServiceSlot<...>::Register / Unregister). With none registered a host
// function logs one error naming the service and answers the neutral value.
namespace Hospital {

// One active patient.
class IScriptPatient {
public:
  virtual ~IScriptPatient() = default;
  // The patient's id (its PatientData PatientID).
  virtual std::string PatientID() const = 0;
  // True while the patient is in the situation UnadmittedPatient.
  virtual bool IsUnadmitted() const = 0;
  // True while the patient's case engine runs.
  virtual bool HasRunningCase() const = 0;
  // The patient's case data (its PatientData says NeedsResuscitation); null
  // without one.
  virtual platform::Ptr<CaseData> Data() const = 0;
  // A registered copy of the catalogue action made by the patient's action
  // manager; null when the manager refuses it or the patient has none.
  virtual platform::Ptr<ActionData> CreateAction(const platform::Ptr<ActionData>& catalogueAction) = 0;
  // Completes the action and files it in the patient's case file.
  virtual void AddActionToCaseFile(const platform::Ptr<ActionData>& action) = 0;
};

// The patient registry.
class IScriptPatients {
public:
  static constexpr const char* kServiceName = "PatientManager";
  virtual ~IScriptPatients() = default;
  // The active patients in list order.
  virtual std::vector<IScriptPatient*> ActivePatients() const = 0;
  // The case data of the active patient with that id, else of the finished
  // case with that id; null when neither exists.
  virtual platform::Ptr<CaseData> GetPatientDataByID(const std::string& id) const = 0;
};

// The patient spawner.
class IScriptSpawner {
public:
  static constexpr const char* kServiceName = "PatientSpawnManager";
  virtual ~IScriptSpawner() = default;
  // Queues the request.
  virtual void SpawnPatient(std::shared_ptr<SpawnCase> request) = 0;
  // Starts the scenario's automatic spawning (its random or cyclic cases and
  // the filler watch).
  virtual void StartAutoSpawn(const platform::Ptr<ScenarioData>& scenario) = 0;
};

// The incident manager.
class IScriptIncidents {
public:
  static constexpr const char* kServiceName = "IncidentManager";
  virtual ~IScriptIncidents() = default;
  // Lets the incidents start once the game runs.
  virtual void StartIncidents() = 0;
};

// A registered treatment room.
class IScriptTreatmentRoom {
public:
  virtual ~IScriptTreatmentRoom() = default;
  // Destroys the bed of the first bed spot whose BedName equals the name;
  // false when no bed spot has that name.
  virtual bool DestroyBed(const std::string& bedName) = 0;
};

// The registered rooms.
class IScriptRooms {
public:
  static constexpr const char* kServiceName = "Room registry";
  virtual ~IScriptRooms() = default;
  // The unique id of the first registered Room (registry order) whose
  // RoomName equals the name; none when there is none.
  virtual platform::Str FindRoomID(const std::string& roomName) const = 0;
  // The number of bed spots of the treatment room with that unique id; none
  // when the id names no registered treatment room.
  virtual std::optional<int> BedCount(const std::string& roomID) const = 0;
  // Every registered treatment room whose RoomName equals the name, in
  // registry order.
  virtual std::vector<IScriptTreatmentRoom*> TreatmentRoomsNamed(const std::string& roomName) const = 0;
};

}  // namespace Hospital

// The slots the hospital registers its views in.
using ScriptPatientsSlot = ServiceSlot<Hospital::IScriptPatients>;
using ScriptSpawnerSlot = ServiceSlot<Hospital::IScriptSpawner>;
using ScriptRoomsSlot = ServiceSlot<Hospital::IScriptRooms>;
using ScriptIncidentsSlot = ServiceSlot<Hospital::IScriptIncidents>;
