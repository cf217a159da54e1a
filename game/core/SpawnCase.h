#pragma once

// SpawnCase: one request to create a patient from a case, as the patient
// spawner queues it and as PatientSpawned hands it to its listeners.

#include <functional>
#include <string>
#include <vector>

#include "baselib/ISavable.h"
#include "casedata/records/GameDataEntries.h"
#include "platform/engine/Handle.h"

class PatientController;

namespace Hospital {
class IBedView;
}

// One spawn request: a plain record, never saved (its save and load throw
// NotImplementedException). Listeners of PatientSpawned keep it referenced.
class SpawnCase : public ISavable {
public:
  // Chooses the bed the patient spawns lying in from the case's tags; null
  // for none.
  using BedChooser = std::function<Hospital::IBedView*(const std::vector<std::string>&)>;

  // Engine-time seconds to wait after the case is loaded and before it is
  // copied; below 1 means no wait.
  int Delay = 0;
  // The case name to load.
  std::string Name;
  // The bed chooser; empty for none.
  BedChooser Bed;
  // "first last": overrides the drawn name.
  std::string ForcePatientName;
  // A model key that overrides the model choice.
  std::string ForceModel;
  // Age in years; -1 = none.
  int ForceAge = -1;
  // Random = none.
  Genders ForceGender = Genders::Random;
  // Arrival countdown in game seconds; -1 = none.
  int ForceTimeTillArrival = -1;
  // The patient id; generated and written back here when empty.
  std::string PatientID;
  // Carried with the request; not read by the spawner.
  bool AllowShockroom = false;
  // Set by scripts that want no standard message for this spawn; carried
  // with the request.
  bool SuppressMsg = false;
  // The new patient, set when the spawn completes.
  platform::engine::Handle<PatientController> patient;

  SpawnCase() = default;
  SpawnCase(int delay, std::string name, BedChooser bed = {})
      : Delay(delay), Name(std::move(name)), Bed(std::move(bed)) {}

  // Throws NotImplementedException: requests are never saved.
  Ptr<XmlData> Save() override;
  // Throws NotImplementedException: requests are never saved.
  void Load(const Ptr<XmlData>& data) override;
};
