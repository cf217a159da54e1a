/*
 * Lets scripts reach the hospital's patients, rooms, spawner and incidents through small view
 * objects placed in the script slots. Attach builds the view of an owner, keeps it in a map under
 * the owner's address and registers it; Detach unregisters it and then frees it. Views of single
 * patients and treatment rooms are made during listings and cached, so the pointers handed out
 * remain owned here. Views of engine objects hold a handle and resolve it on every call, so after
 * the object's destruction a call gives an empty answer or does nothing.
 */
#include "hospital/ScriptHospitalSeams.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseData.h"
#include "game/core/ScriptHospital.h"
#include "hospital/BedParking.h"
#include "hospital/IActionManager.h"
#include "hospital/IncidentManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/PatientStates.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/engine/Handle.h"

namespace {

// Keeps one view per live object, so the pointers handed out stay valid for
// as long as their object lives. Views of destroyed objects are dropped when
// a listing starts (objects die at the end of a frame, never inside a host
// function, so no caller still holds one); until then such a view answers
// nothing.
template <class Object, class View>
class Views {
public:
  // Drops the views of destroyed objects; call it before a listing.
  void Prune() {
    // Asks the view, not the key: the key may be the address of an object already destroyed and
    // must not be followed.
    std::erase_if(m_views, [](const auto& entry) { return !entry.second->Alive(); });
  }
  // The view of a live object (made on first use).
  View* Of(Object* object) {
    // Indexing inserts an empty pointer for a new address, which is then filled. An address can be
    // reused, and without a Prune beforehand a new object could be given the dead view of the one
    // that stood there before.
    std::unique_ptr<View>& view = m_views[object];
    if (!view) view = std::make_unique<View>(object);
    return view.get();
  }

private:
  // The keys are only compared. The views sit behind unique_ptr, so a pointer from Of stays the
  // same while other entries come and go.
  std::map<const Object*, std::unique_ptr<View>> m_views;
};

// One active patient.
class PatientView final : public Hospital::IScriptPatient {
public:
  explicit PatientView(PatientController* patient) : m_patient(patient) {}
  bool Alive() const { return m_patient.Get() != nullptr; }

  std::string PatientID() const override {
    const PatientController* p = m_patient.Get();
    // A patient without an id and a destroyed patient both read as an empty string, so callers
    // cannot tell them apart by this.
    return p != nullptr ? p->PatientID().value_or(std::string()) : std::string();
  }
  bool IsUnadmitted() const override {
    const PatientController* p = m_patient.Get();
    return p != nullptr && p->IsInState({PatientStates::UnadmittedPatient});
  }
  bool HasRunningCase() const override {
    const PatientController* p = m_patient.Get();
    // A case counts as running as soon as the patient has a state controller; the state it is in
    // is not looked at.
    return p != nullptr && p->StateController() != nullptr;
  }
  Ptr<CaseData> Data() const override {
    const PatientController* p = m_patient.Get();
    return p != nullptr ? p->CaseData() : nullptr;
  }
  // The manager on the patient's object; its absence is logged there.
  Ptr<ActionData> CreateAction(const Ptr<ActionData>& catalogueAction) override {
    const PatientController* p = m_patient.Get();
    return p != nullptr ? ActionManagerAccess::CreateAction(p->GetGameObject(), catalogueAction) : nullptr;
  }
  void AddActionToCaseFile(const Ptr<ActionData>& action) override {
    // For a patient that is gone the action is dropped silently.
    if (const PatientController* p = m_patient.Get()) ActionManagerAccess::AddActionToCaseFile(p->GetGameObject(), action);
  }

private:
  platform::engine::Handle<PatientController> m_patient;
};

// The patients of one registry.
class PatientsView final : public Hospital::IScriptPatients {
public:
  explicit PatientsView(PatientManager* registry) : m_registry(registry) {}

  std::vector<Hospital::IScriptPatient*> ActivePatients() const override {
    std::vector<Hospital::IScriptPatient*> views;
    const PatientManager* registry = m_registry.Get();
    if (registry == nullptr) return views;
    const std::vector<PatientController*> patients = registry->ActivePatients.Items();
    views.reserve(patients.size());
    // Must come before the loop, since Of returns whatever view is cached for an address without
    // checking that it is alive.
    m_views.Prune();
    for (PatientController* patient : patients) views.push_back(m_views.Of(patient));
    return views;
  }
  Ptr<CaseData> GetPatientDataByID(const std::string& id) const override {
    const PatientManager* registry = m_registry.Get();
    return registry != nullptr ? registry->GetPatientDataByID(id) : nullptr;
  }

private:
  platform::engine::Handle<PatientManager> m_registry;
  // Mutable because ActivePatients is const to its callers but still fills and prunes this cache.
  mutable Views<PatientController, PatientView> m_views;
};

// One treatment room.
class TreatmentRoomView final : public Hospital::IScriptTreatmentRoom {
public:
  explicit TreatmentRoomView(TreatmentRoom* room) : m_room(room) {}
  bool Alive() const { return m_room.Get() != nullptr; }

  bool DestroyBed(const std::string& bedName) override {
    const TreatmentRoom* room = m_room.Get();
    BedParking* spot = room != nullptr ? room->BedSpot(bedName) : nullptr;
    // False covers both a destroyed room and a name for which the room has no spot. True means
    // that the spot was found and asked to destroy its bed.
    if (spot == nullptr) return false;
    spot->DestroyBed();
    return true;
  }

private:
  platform::engine::Handle<TreatmentRoom> m_room;
};

// The rooms of the identity registry, in its order.
class RoomsView final : public Hospital::IScriptRooms {
public:
  Str FindRoomID(const std::string& roomName) const override {
    // With several rooms of one name, the first in registry order wins; no match gives nullopt.
    for (const Room* room : RegisteredRooms())
      if (room->RoomName == roomName) return room->ID;
    return std::nullopt;
  }
  std::optional<int> BedCount(const std::string& roomID) const override {
    const UniqueIDManager* ids = UniqueIDManager::Existing();
    if (ids == nullptr) return std::nullopt;
    // The cast rejects ids that belong to anything but a treatment room, and a null lookup stays
    // null. Both give nullopt, whereas a treatment room without spots gives 0, so "no such room"
    // and "no beds" stay distinct.
    const auto* room = dynamic_cast<const TreatmentRoom*>(ids->GetObjectByUniqueID(roomID));
    if (room == nullptr) return std::nullopt;
    return static_cast<int>(room->BedSpots().size());
  }
  std::vector<Hospital::IScriptTreatmentRoom*> TreatmentRoomsNamed(const std::string& roomName) const override {
    std::vector<Hospital::IScriptTreatmentRoom*> found;
    m_views.Prune();
    // Unlike FindRoomID this collects every match. Rooms that share the name but are not treatment
    // rooms are left out.
    for (Room* room : RegisteredRooms())
      if (auto* treatment = dynamic_cast<TreatmentRoom*>(room); treatment != nullptr && room->RoomName == roomName)
        found.push_back(m_views.Of(treatment));
    return found;
  }

private:
  static std::vector<Room*> RegisteredRooms() {
    const UniqueIDManager* ids = UniqueIDManager::Existing();
    // Without an identity registry there are simply no rooms, so the name searches need no null
    // check of their own.
    return ids != nullptr ? ids->GetUniqueIDComponents<Room>() : std::vector<Room*>{};
  }
  mutable Views<TreatmentRoom, TreatmentRoomView> m_views;
};

// The spawner.
class SpawnerView final : public Hospital::IScriptSpawner {
public:
  explicit SpawnerView(PatientSpawnManager* spawner) : m_spawner(spawner) {}
  void SpawnPatient(std::shared_ptr<SpawnCase> request) override {
    // Ownership of the request moves on only while the spawner lives; otherwise this reference to
    // it is released on return.
    if (PatientSpawnManager* spawner = m_spawner.Get()) spawner->SpawnPatient(std::move(request));
  }
  void StartAutoSpawn(const platform::Ptr<ScenarioData>& scenario) override {
    if (PatientSpawnManager* spawner = m_spawner.Get()) spawner->StartAutoSpawn(scenario);
  }

private:
  platform::engine::Handle<PatientSpawnManager> m_spawner;
};

// The incident manager.
class IncidentsView final : public Hospital::IScriptIncidents {
public:
  explicit IncidentsView(IncidentManager* incidents) : m_incidents(incidents) {}
  void StartIncidents() override {
    if (IncidentManager* incidents = m_incidents.Get()) incidents->StartIncidents();
  }

private:
  platform::engine::Handle<IncidentManager> m_incidents;
};

// Keyed by the manager's address, which serves for lookup only; calls to the manager go through
// the handle inside the view.
std::map<const IncidentManager*, std::unique_ptr<IncidentsView>>& IncidentViews() {
  static std::map<const IncidentManager*, std::unique_ptr<IncidentsView>> views;
  return views;
}

// Both views share one owner: the rooms view needs nothing from the patient registry, but it is
// published and withdrawn together with it.
struct RegistryViews {
  explicit RegistryViews(PatientManager* registry) : patients(registry) {}
  PatientsView patients;
  RoomsView rooms;
};

// The views of every attached owner, by owner.
std::map<const PatientManager*, std::unique_ptr<RegistryViews>>& Registries() {
  static std::map<const PatientManager*, std::unique_ptr<RegistryViews>> registries;
  return registries;
}
std::map<const PatientSpawnManager*, std::unique_ptr<SpawnerView>>& Spawners() {
  static std::map<const PatientSpawnManager*, std::unique_ptr<SpawnerView>> spawners;
  return spawners;
}

}  // namespace

void ScriptHospitalSeams::Attach(PatientManager* registry) {
  if (registry == nullptr) return;
  // Fresh views each time: an entry left by a registry that died without
  // its end (the engine reset) may carry the same address.
  std::unique_ptr<RegistryViews>& views = Registries()[registry];
  views = std::make_unique<RegistryViews>(registry);
  // The slots receive addresses inside the object the map now owns, so the views must be stored
  // first and must stay there until Detach.
  ScriptPatientsSlot::Register(&views->patients);
  ScriptRoomsSlot::Register(&views->rooms);
}

void ScriptHospitalSeams::Detach(PatientManager* registry) {
  const auto it = Registries().find(registry);
  // Detaching an owner that was not attached, or detaching twice, ends here. So does null, which
  // Attach does not store.
  if (it == Registries().end()) return;
  // Both slots must let go before the erase below, because that frees the views they point to.
  ScriptPatientsSlot::Unregister(&it->second->patients);
  ScriptRoomsSlot::Unregister(&it->second->rooms);
  Registries().erase(it);
}

void ScriptHospitalSeams::Attach(PatientSpawnManager* spawner) {
  if (spawner == nullptr) return;
  std::unique_ptr<SpawnerView>& view = Spawners()[spawner];
  // Replaces any view already kept under this address, so the new one holds a handle made from the
  // current spawner.
  view = std::make_unique<SpawnerView>(spawner);
  ScriptSpawnerSlot::Register(view.get());
}

void ScriptHospitalSeams::Detach(PatientSpawnManager* spawner) {
  const auto it = Spawners().find(spawner);
  if (it == Spawners().end()) return;
  // Needs the view still alive to name it to the slot, hence before the erase.
  ScriptSpawnerSlot::Unregister(it->second.get());
  Spawners().erase(it);
}

void ScriptHospitalSeams::Attach(IncidentManager* incidents) {
  if (incidents == nullptr) return;
  std::unique_ptr<IncidentsView>& view = IncidentViews()[incidents];
  // As with the spawner, the view is rebuilt on every attach instead of reusing an entry found
  // under the same address.
  view = std::make_unique<IncidentsView>(incidents);
  ScriptIncidentsSlot::Register(view.get());
}

void ScriptHospitalSeams::Detach(IncidentManager* incidents) {
  const auto it = IncidentViews().find(incidents);
  if (it == IncidentViews().end()) return;
  // The slot is told which view to drop while the map still owns it; erasing first would leave the
  // iterator invalid.
  ScriptIncidentsSlot::Unregister(it->second.get());
  IncidentViews().erase(it);
}
