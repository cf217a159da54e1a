// The staff templates and the care library's part of every patient.
#include "care/CareContent.h"

#include <optional>

#include "care/ActionManager.h"
#include "care/CareTypes.h"
#include "care/MedicalDevicesController.h"
#include "care/Nurse.h"
#include "care/Specialist.h"
#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "game/core/Clickable.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/ControllerAsset.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::engine::GameObject;

namespace {

// The body every walking staff member shares.
void AddStaffBody(GameObject& root) {
  AddWalkingBody(root, ReadControllerAsset(kStaffControllerAsset), 0.3f);
  root.AddComponent<Move>();
  root.AddComponent<platform::engine::Outlinable>();
  root.AddComponent<SelectionHighlighter>();
  root.AddComponent<Clickable>();
}

}  // namespace

void RegisterCareContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  if (!TemplateCatalogue::Contains(kNurseTemplate)) {
    TemplateCatalogue::Register(kNurseTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Nurse>();
    });
  }
  if (!TemplateCatalogue::Contains(kSpecialistTemplate)) {
    TemplateCatalogue::Register(kSpecialistTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Specialist>();
    });
  }
}

void AddCareToPatients(const MedicalDevicesContent* devices) {
  RegisterCareTypes();
  // The hook keeps its own copy: the caller's content may go before the
  // last patient is made.
  std::optional<MedicalDevicesContent> content;
  if (devices != nullptr) {
    if (devices->Data != nullptr) {
      RegisterMedicalDeviceTemplates(*devices->Data);
      content = *devices;
    } else {
      platform::Log::Error("AddCareToPatients: the devices content holds no [MedicalDevicesData]; patients get no "
                           "bedside devices");
    }
  }
  PatientTemplateHooks::Add(kCarePatientHook, [content](GameObject& root) {
    if (root.GetComponent<ActionManager>() == nullptr) root.AddComponent<ActionManager>();
    if (content && root.GetComponentInChildren<MedicalDevicesController>() == nullptr)
      MedicalDevicesController::AddTo(root, *content);
  });
}
