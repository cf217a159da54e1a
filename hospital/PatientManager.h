#pragma once

// PatientManager: the registry of one scenario's patients (active, waiting,
// on an external trip) and of their bed assignments.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/ISavable.h"
#include "baselib/Manager.h"
#include "baselib/Tracked.h"
#include "casedata/base/Record.h"
#include "game/core/HospitalDirectory.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class GameObject;
}

class Bed;
class CaseData;
class PatientController;
class PatientSpawnManager;
class TimeManager;
class TreatmentRoom;

// A list of patients in the order they were added, held weakly: a patient
// that is destroyed drops out (it is matched by its object even while it is
// being destroyed). Each patient is listed at most once through Add.
class PatientList {
public:
  // Appends the patient; false (nothing changes) for null or one listed.
  bool Add(PatientController* patient);
  // Removes the patient (alive or dying); false when it was not listed.
  bool Remove(const PatientController* patient);
  // True when the living patient is listed.
  bool Contains(const PatientController* patient) const;
  // The living patients, in order.
  std::vector<PatientController*> Items() const;
  // The number of living patients.
  std::size_t Count() const;
  void Clear();

private:
  // One listed patient; a removed one leaves a vacant place (no key) until
  // the gaps are closed. Places carry ascending numbers, so the index can
  // name a place by its number and a binary search finds it whatever gaps
  // were closed since.
  struct Place {
    baselib::Tracked<PatientController> item;
    // The patient's life token: what Tracked::Is compares; null: vacant.
    const void* key = nullptr;
    std::uint64_t number = 0;
  };
  Place* Find(const PatientController* patient);
  const Place* Find(const PatientController* patient) const;
  void CloseGaps();

  std::vector<Place> m_items;
  // The number of the place of each listed patient (by life token).
  std::unordered_map<const void*, std::uint64_t> m_index;
  std::uint64_t m_nextNumber = 0;
  std::size_t m_vacant = 0;
};

// The registry of the patients of one scenario (one per level scene): which
// patients are active, which walk-ins wait for a bed, which emergencies are
// announced and not yet placed, which patient holds which bed, and which
// patients are away on an external examination.
//
// Every list holds patients weakly: a destroyed patient leaves every list
// and its bed assignment, so its bed can become Empty again. While it lives
// the registry is the one the bed chooser asks for assignments
// (Hospital::Directory). Only the base record is saved. Main thread only.
class PatientManager : public Manager, public Hospital::IAssignmentView {
public:
  // One bed assignment: the patient, the treatment room and the bed's name
  // within that room. It is savable but stores nothing.
  class AssignmentEntry : public ISavable {
  public:
    platform::engine::Handle<PatientController> Patient;
    platform::engine::Handle<TreatmentRoom> Room;
    std::string Bed;

    Ptr<XmlData> Save() override { return nullptr; }
    void Load(const Ptr<XmlData>&) override {}
  };

  // Log texts (the game's own spelling).
  static constexpr const char* kAssignmentFailedPrefix = "The patient [";
  static constexpr const char* kRoomRefused = "Assingning to a room failed!";
  // After "The patient [" + id + "] assignment failed. Bed [" + name.
  static constexpr const char* kNoTreatmentRoom = "] is not in a treatment room";

  // The scene's spawner; not read.
  platform::engine::Handle<PatientSpawnManager> patientSpawnController;
  // Walk-ins registered when they took a waiting seat; left when assigned.
  PatientList WaitingRoom;
  // Ambulance and emergency-doctor patients from their announcement until a
  // room takes them or they are cancelled.
  PatientList UnassignedEmergencies;
  // Patients on an external examination trip.
  PatientList ExternPatients;
  // Every patient whose case was bound; left when the patient leaves
  // through the exit or its emergency is cancelled.
  PatientList ActivePatients;
  // The bed created by the most recent emergency.
  platform::engine::Handle<::Bed> AmbulanceBed;
  // Where ambulance beds are created.
  platform::engine::Handle<platform::engine::GameObject> AmbulanceSpawnPos;

  // The registry of the running scenario; null when there is none (never
  // makes one, unlike Manager::GetManager).
  static PatientManager* Current();

  // The bed assignments of living patients, in the order they were first
  // made (an assignment that moves keeps its place).
  std::vector<Ptr<AssignmentEntry>> BedAssignements() const;

  // The first active patient whose case's PatientID equals id; null when
  // none does.
  PatientController* GetPatientByID(std::string_view id) const;
  // That patient's case data; else the first finished case with that
  // PatientID (FinishedCasesManager); else null.
  Ptr<::CaseData> GetPatientDataByID(std::string_view id) const;

  // A walk-in takes a waiting seat: listed in WaitingRoom, a
  // DE_PatientEnteredEmergency in its runtime log and PatientEnteredWaitingArea
  // raised. A patient already waiting is refused with an error.
  void AddNewPatient(PatientController* patient);

  // Assigns the patient to the bed named bedName in the treatment room:
  // - refused with an error, nothing recorded, when any assignment (its own
  //   included) holds that bed name in that room;
  // - refused with kNoTreatmentRoom, nothing recorded, when room is null
  //   (a bed outside a treatment room: spots and beds find assignments by
  //   treatment room and name, so such an entry could never be matched);
  // - otherwise the patient's entry moves there (or a new one is made), the
  //   patient leaves WaitingRoom, the room takes it (a refusal is logged as
  //   kRoomRefused and the assignment stays), the evaluation event
  //   "AssignToRoom" is written when evaluation is on, a
  //   DE_PatientAssignedToBed is logged and PatientAssignedToBed raised.
  void AssignToBed(PatientController* patient, TreatmentRoom* room, const std::string& bedName);
  // The living patient assigned to that bed of that room; null when none.
  PatientController* GetAssignment(const TreatmentRoom* room, std::string_view bedName) const;
  // The patient's assignment; null when it has none.
  Ptr<AssignmentEntry> GetAssignment(const PatientController* patient) const;
  // Drops the patient's assignment; false when it had none.
  bool RemoveAssignment(const PatientController* patient);
  // Removes the patient from ActivePatients.
  void RemovePatient(PatientController* patient);

  // Sends the patient out through the exit (the Exit on the object tagged
  // "Rooms/Exit") to stationID ("Release", "Morgue", "Normalstation"...):
  // sets the stay's TransferTo, records a DE_Transfer, offers the patient
  // to the exit and, when it is taken, drops the bed assignment, raises
  // PatientLeftHospital and answers true. Refused by the exit, or with no
  // exit in the scene: an error, TransferTo back to "", no event, false.
  // A null patient is an error (false).
  bool TransferToStation(PatientController* patient, const std::string& stationID);

  // ---- Emergencies (ambulance and emergency-doctor patients) -----------------

  // Log and player texts (the game's own spelling).
  static constexpr const char* kEmergencyListed = "The emergency list already contains the patient [";
  static constexpr const char* kTooShort =
      "Error: The timeTillArrival was too short and the Patient didnt made it to the bed in time...";
  static constexpr const char* kAmbulanceAnnounced = "Ein Patient wird in Kürze vom Rettungssantiäter eingeliefert.";
  static constexpr const char* kAnnouncedKey = "Code_EmergencyAnnaounced_Message";
  static constexpr const char* kCanceledKey = "Code_CanceledPatient";
  static constexpr const char* kNoBedForEmergency = "Failed to assign a bed for an Emergency Patient";
  static constexpr const char* kAmbulanceBayTag = "Rooms/AmbulanceWaitingRoom";
  static constexpr const char* kOtherHospital = "Release_DifHospital";

  // Lists the emergency in UnassignedEmergencies and starts its countdown;
  // a patient already listed is refused with an error (nothing starts).
  void AddNewEmergencyPatient(PatientController* patient);
  // Starts the countdown: a stay's TimeTillERArrival of 0 takes the case's
  // PatientData TimeTillERArrival first.
  void StartEmergency(PatientController* patient);
  // The per-second game-clock countdown on the stay's TimeTillERArrival;
  // at 0 or less it calls EmergencyPatientArrived and stops. A patient
  // destroyed meanwhile stops it silently.
  void StartEmergencyTimer(PatientController* patient);
  // The countdown ended: a patient on its bed is handed to the ambulance bay
  // (MovePatientToWaitingArea); one without a bed is cancelled (an error, the
  // player message, hidden, unlisted, patient and its own stretcher destroyed).
  void EmergencyPatientArrived(PatientController* patient);
  // Offers the arrived patient to the ambulance bay (the Room on the object
  // tagged kAmbulanceBayTag). Bay full or missing: the patient goes to
  // another hospital through the exit and its bed is destroyed.
  void MovePatientToWaitingArea(PatientController* patient);
  // The routine that brings an emergency in: the stretcher from "Prefabs/Bed"
  // at AmbulanceSpawnPos (named "Bed 1", away from the rooms), the
  // announcement, AddNewEmergencyPatient, the patient put on the stretcher
  // with a GoToBedJob, stretcher and patient hidden.
  platform::engine::Routine CreateEmergencyPatient(PatientController* patient);
  // The stretcher made for this emergency; null when none was made or it is gone.
  ::Bed* EmergencyBed(const PatientController* patient) const;
  // True while the patient's arrival countdown runs.
  bool EmergencyCountdownRunning(const PatientController* patient) const;

  // Adds the patient to ExternPatients.
  void PatientEntersExtern(PatientController* patient);
  // Removes it from ExternPatients and switches the stationary navigation
  // obstacle of its bed on again.
  void PatientLeavesExtern(PatientController* patient);
  // True while the patient is in ExternPatients.
  bool PatientIsExtern(const PatientController* patient) const;

  // After a save game was loaded the registry knows no assignment (only its
  // base record is saved): a loaded patient asks for its own again. A
  // patient in a bed is assigned to the bed's spot (the room of the bed's
  // RoomTarget and the bed's name); one still walking to its spot to the
  // room and bed name of its AssignPatientToRoom job. Only the entry is
  // recorded (the room already holds the patient, no event is raised); a
  // bed name held by another patient is refused with the error of
  // AssignToBed. False when nothing was recorded.
  bool RestoreAssignment(PatientController* patient);

  // The patient is being destroyed: it leaves every list and its bed
  // assignment. The patient calls it from its destruction hook.
  void ForgetPatient(const PatientController* patient);

  // Hospital::IAssignmentView: an assignment of a living patient names the
  // treatment room and the bed name.
  bool HasAssignment(const Hospital::IRoomView* treatmentRoom, std::string_view bedName) const override;

  // Registers the patient template (once), then registers as the current
  // registry, as the directory's assignment view and as the patients and
  // rooms views of the global interpreter's host functions
  // (ScriptHospitalSeams), then the manager's initialisation.
  void Initialize() override;

protected:
  // Unregisters (current registry, assignment view, script views), then the
  // manager's end.
  void OnDestroy() override;

private:
  struct StoredAssignment {
    baselib::Tracked<PatientController> patient;
    Ptr<AssignmentEntry> entry;
  };
  // Records the entry alone (no hand-over, no event).
  bool RecordAssignment(PatientController* patient, TreatmentRoom* room, const std::string& bedName);
  // Drops the assignments of destroyed patients.
  void PurgeAssignments() const;
  const StoredAssignment* FindAssignment(const TreatmentRoom* room, std::string_view bedName) const;

  mutable std::vector<StoredAssignment> m_assignments;

  // One announced emergency: its own stretcher and its countdown timer.
  struct EmergencyEntry {
    baselib::Tracked<PatientController> patient;
    platform::engine::Handle<::Bed> stretcher;
    platform::engine::Handle<TimeManager> clock;
    std::int32_t timer = -1;
  };
  EmergencyEntry* FindEmergency(const PatientController* patient);
  const EmergencyEntry* FindEmergency(const PatientController* patient) const;
  EmergencyEntry& EmergencyOf(PatientController* patient);
  void StopEmergencyTimer(EmergencyEntry& entry);
  void ForgetEmergency(const PatientController* patient);
  std::vector<EmergencyEntry> m_emergencies;
};
