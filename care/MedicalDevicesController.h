#pragma once

// MedicalDevicesController: shows device models at a patient's bed while
// matching actions run.

#include <set>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "care/DeviceTransforms.h"
#include "care/MedicalDevicesData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/ScriptBehaviour.h"

class BWKEventArgs;
class PatientController;

// Placed under a patient object, it shows the model of Devices[i] at the
// anchor Transforms[i] while an action with the catalogue id
// DeviceActionIDs[i] runs on that patient (a monitor while the monitoring
// runs, for instance). It hears every action state change on the bus and
// ignores those of other patients.
//
// A slot keeps one model while any action of its id runs: a second action
// of the same id started meanwhile adds no model, and the model goes only
// when the last running one completes or is aborted (actions are told apart
// by their RuntimeID). Main thread only.
class MedicalDevicesController : public platform::engine::ScriptBehaviour {
public:
  // The error of a model that cannot be made (no anchor or no template at
  // its index).
  static constexpr const char* kMissingDevice = "MISSING DEVICE IN DEVICE ARRAY";

  // The data asset (set before the first frame).
  Ptr<::MedicalDevicesData> MedicalDevicesData;
  // The anchors (set before the first frame).
  platform::engine::Handle<::DeviceTransforms> DeviceTransforms;
  // The patient among the parents, found at start.
  platform::engine::Handle<PatientController> patient;
  // The shown models, one slot per entry of Devices; an empty slot shows
  // nothing.
  std::vector<platform::engine::Handle<platform::engine::GameObject>> medicalDevices;

  // The bus listener of PatientActionStateChanged: for an action of this
  // patient whose id is listed (at an index below the number of Devices),
  // InProgress shows the slot's model (an error kMissingDevice when it
  // cannot be made), Completed or Aborted takes it away once no action of
  // that id runs any more; other states and events change nothing.
  void OnPatientActionStateChanged(BWKEventArgs& event);
  // Destroys the model in slot idx and empties the slot; an index outside
  // the slots logs an error.
  void RemoveDevice(int idx);

  // Puts the devices of content under the patient object: a child
  // "MedicalDevices" with a DeviceTransforms of one anchor per device (named
  // after its action, at its position) and this controller with the data.
  // The device templates must be registered (RegisterMedicalDeviceTemplates).
  static MedicalDevicesController* AddTo(platform::engine::GameObject& patientObject,
                                         const MedicalDevicesContent& content);

protected:
  // One empty slot per device, the patient among the parents, then listens
  // to the bus.
  void Start() override;
  // Stops listening.
  void OnDestroy() override;

private:
  void ShowDevice(std::size_t idx);

  // Per slot, the runtime ids of the running actions of its id.
  std::vector<std::set<std::string>> m_running;
  bool m_listening = false;
};
