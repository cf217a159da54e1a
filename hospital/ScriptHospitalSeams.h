#pragma once

// The hospital's side of the views that the global script interpreter's host
// functions read (game/core/ScriptHospital.h): the patients, the rooms and
// the patient spawner, and the incidents the scenario start switches on.

class IncidentManager;
class PatientManager;
class PatientSpawnManager;

// Registers the hospital's implementations of the script views while their
// owners live. The patient registry brings the patients view and the rooms
// view (the rooms are read from the identity registry, in its order); the
// spawner brings the spawner view. A second owner of the same kind takes the
// slot over; an owner that goes unregisters only its own views, so it never
// removes its successor's. Main thread only.
class ScriptHospitalSeams {
public:
  // The registry's patients and rooms views; called from its initialisation
  // and its end. Attaching again replaces the registry's views.
  static void Attach(PatientManager* registry);
  static void Detach(PatientManager* registry);
  // The spawner's view; called from its initialisation and its end.
  static void Attach(PatientSpawnManager* spawner);
  static void Detach(PatientSpawnManager* spawner);
  // The incident manager's view; called from its initialisation and its end.
  static void Attach(IncidentManager* incidents);
  static void Detach(IncidentManager* incidents);
};
