/*
 * Shows and removes bedside device models as a patient's actions start and end. Start sizes one
 * slot per device and subscribes to the event bus; the listener then turns an action id into a
 * slot index and keeps a set of running runtime ids for that slot. The first running id creates
 * the model under the anchor of the same index, and the last one to end destroys it. The data, the
 * anchors, the slots and the sets share this index, so their order must stay the same.
 */
#include "care/MedicalDevicesController.h"

#include <algorithm>
#include <exception>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "casedata/records/ActionData.h"
#include "game/core/GameEvents.h"
#include "hospital/PatientController.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

namespace events = Brindlewood::KOVANT::Events;
namespace ev = Brindlewood::KOVANT::Events::KovantEvents;
using platform::engine::GameObject;
using platform::engine::Object;
using platform::engine::Transform;

namespace {

// Adding and removing both take their delegate from here, so the two are built from the same
// controller, method and name.
BWKDelegate Listener(MedicalDevicesController* controller) {
  return BWKDelegate(controller, &MedicalDevicesController::OnPatientActionStateChanged,
                     "OnPatientActionStateChanged");
}

}  // namespace

void MedicalDevicesController::Start() {
  // Without data there are no slots at all. Data set later does not add any, and the listener's
  // index check then drops its actions.
  const std::size_t count = MedicalDevicesData ? MedicalDevicesData->Devices.size() : 0;
  medicalDevices.assign(count, nullptr);
  m_running.assign(count, {});
  patient = GetComponentInParent<PatientController>();
  events::EnsureEventTypesRegistered();
  EventManager::AddListener<ev::PatientActionStateChanged>(Listener(this));
  m_listening = true;
}

void MedicalDevicesController::OnDestroy() {
  // An object destroyed before Start has not subscribed, so there is nothing to remove.
  if (m_listening) EventManager::RemoveListener<ev::PatientActionStateChanged>(Listener(this));
  m_listening = false;
}

void MedicalDevicesController::OnPatientActionStateChanged(BWKEventArgs& event) {
  auto* changed = dynamic_cast<ev::PatientActionStateChanged*>(&event);
  if (changed == nullptr || !changed->Action || !MedicalDevicesData) return;
  PatientController* own = patient.Get();
  if (own == nullptr || changed->Patient.Get() != own) return;
  const Str& id = changed->Action->ID();
  if (!id) return;
  const std::vector<std::string>& ids = MedicalDevicesData->DeviceActionIDs;
  const auto found = std::find(ids.begin(), ids.end(), *id);
  if (found == ids.end()) return;
  const auto idx = static_cast<std::size_t>(found - ids.begin());
  // A list shorter than the ids (or grown since the start) has no slot there.
  if (idx >= MedicalDevicesData->Devices.size() || idx >= medicalDevices.size()) return;
  // An action without a runtime id is entered under the empty text, so several such actions of one
  // slot count as one.
  const std::string runtimeID = changed->Action->RuntimeID().value_or(std::string());
  switch (changed->Action->State()) {
    case ActionStates::Aborted:
    case ActionStates::Completed:
      // With {a, b} running in a slot, the end of a leaves {b} and the model stays; the end of b
      // empties the set and the model goes. Erasing an id that was not entered changes nothing.
      m_running[idx].erase(runtimeID);
      if (m_running[idx].empty()) RemoveDevice(static_cast<int>(idx));
      return;
    case ActionStates::InProgress:
      m_running[idx].insert(runtimeID);
      // The slot's model stays the one of the first running action.
      if (!medicalDevices[idx]) ShowDevice(idx);
      return;
    default:
      return;
  }
}

// On failure the slot stays empty while the runtime id stays in the set, so the next InProgress
// event of that slot tries again.
void MedicalDevicesController::ShowDevice(std::size_t idx) {
  Transform* anchor = nullptr;
  if (::DeviceTransforms* anchors = DeviceTransforms.Get(); anchors != nullptr && idx < anchors->Transforms.size())
    anchor = anchors->Transforms[idx].Get();
  const platform::engine::Template* model = platform::engine::TemplateCatalogue::Load(MedicalDevicesData->Devices[idx]);
  if (anchor == nullptr || model == nullptr) {
    platform::Log::Error(kMissingDevice);
    return;
  }
  // A template whose building throws is logged here, so the exception does not travel up into the
  // event bus that called the listener.
  try {
    medicalDevices[idx] = Object::Instantiate(*model, anchor);
  } catch (const std::exception& e) {
    platform::Log::Error(std::string(kMissingDevice) + ": " + platform::MessageWithCauses(e));
  }
}

void MedicalDevicesController::RemoveDevice(int idx) {
  if (idx < 0 || static_cast<std::size_t>(idx) >= medicalDevices.size()) {
    platform::Log::Error("MedicalDevicesController: RemoveDevice(" + std::to_string(idx) + ") has no such slot");
    return;
  }
  if (GameObject* shown = medicalDevices[static_cast<std::size_t>(idx)].Get()) Object::Destroy(shown);
  medicalDevices[static_cast<std::size_t>(idx)] = nullptr;
}

MedicalDevicesController* MedicalDevicesController::AddTo(GameObject& patientObject,
                                                          const MedicalDevicesContent& content) {
  GameObject* holder = GameObject::Create("MedicalDevices", patientObject.GetTransform());
  holder->GetTransform()->SetLocalPosition({});
  auto* anchors = holder->AddComponent<::DeviceTransforms>();
  // The anchors are appended in the order of content.Anchors, which the devices file reader fills
  // in step with Devices; that makes Transforms[i] belong to Devices[i].
  for (const DeviceAnchor& a : content.Anchors) {
    GameObject* anchor = GameObject::Create(a.Name, holder->GetTransform());
    anchor->GetTransform()->SetLocalPosition(a.Position);
    anchors->Transforms.emplace_back(anchor->GetTransform());
  }
  auto* controller = holder->AddComponent<MedicalDevicesController>();
  controller->MedicalDevicesData = content.Data;
  controller->DeviceTransforms = anchors;
  return controller;
}
