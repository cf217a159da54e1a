// The staff templates and the care library's part of every patient.
#include "care/CareContent.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "care/ActionManager.h"
#include "care/AmbulanceCrewContent.h"
#include "care/CareTypes.h"
#include "care/DoctorContent.h"
#include "care/JanitorContent.h"
#include "care/MedicalDevicesController.h"
#include "care/MoveToExternalJob.h"
#include "care/Nurse.h"
#include "care/Specialist.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelProperties.h"
#include "characters/Move.h"
#include "characters/WalkingBody.h"
#include "game/core/Clickable.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/ControllerAsset.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

using platform::engine::GameObject;

namespace {


// The definition of a staff model. The models are made from the templates
// in every run, so their definitions have nothing to restore from a save
// game: the class stays out of the type registry and leaves no save record.
class StaffModelDefintion final : public ModelDefintion {};

// The bones of a staff model, root first: the portrait camera and the
// first-person camera sit at the head.
constexpr const char* kStaffBones[] = {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine2", "mixamorig:Neck",
                                       "mixamorig:Head"};

// A bare grown-up body of normal build, on the portrait layer: its
// definition (speed by age), a humanoid skeleton of the bones above, and
// the model properties the character reads (radius 0.3 m, as the walking
// body's).
void RegisterStaffModel(const char* key, Models::Genders gender) {
  using namespace platform::engine;
  if (TemplateCatalogue::Contains(key)) return;
  TemplateCatalogue::Register(
      key,
      [key, gender](GameObject& root) {
        auto* definition = root.AddComponent<StaffModelDefintion>();
        definition->AssetBundleName = key;
        definition->Gender = gender;
        definition->AgeType = AgeTypes::Grownup;
        definition->BodyType = BodyTypes::Normal;
        auto avatar = std::make_shared<Avatar>();
        avatar->name = "StaffAvatar";
        avatar->isHuman = true;
        avatar->humanBones = {{HumanBodyBones::Hips, kStaffBones[0]},
                              {HumanBodyBones::Spine, kStaffBones[1]},
                              {HumanBodyBones::Chest, kStaffBones[2]},
                              {HumanBodyBones::Neck, kStaffBones[3]},
                              {HumanBodyBones::Head, kStaffBones[4]}};
        auto* animator = root.AddComponent<Animator>();
        animator->SetAvatar(avatar);
        animator->SetHasTransformHierarchy(false);
        root.AddComponent<ModelProperties>()->Radius = 0.3f;
        Transform* bone = root.GetTransform();
        for (const char* name : kStaffBones) {
          bone = GameObject::Create(name, bone)->GetTransform();
          bone->SetLocalPosition({0.0f, 0.35f, 0.0f});
        }
        const int portrait = LayerMask::NameToLayer(ModelProperties::PORTRAIT_LAYER);
        if (portrait >= 0) {
          root.SetLayer(portrait);
          for (Transform* t = root.GetTransform(); t->ChildCount() > 0; t = t->GetChild(0))
            t->GetChild(0)->GetGameObject()->SetLayer(portrait);
        }
      },
      std::string("Model"));
}

// The camera a model's portrait is rendered with, placed at its head by
// the model properties: 256 x 256, the portrait layer only, off until it
// renders.
void RegisterPortraitCamera() {
  using namespace platform::engine;
  if (TemplateCatalogue::Contains(ModelProperties::PORTRAIT_CAMERA_KEY)) return;
  TemplateCatalogue::Register(ModelProperties::PORTRAIT_CAMERA_KEY, [](GameObject& root) {
    auto* camera = root.AddComponent<Camera>();
    camera->SetTargetTexture(std::make_shared<RenderTexture>(256, 256, 24));
    const int portrait = LayerMask::NameToLayer(ModelProperties::PORTRAIT_LAYER);
    if (portrait >= 0) camera->SetCullingMask(1 << portrait);
    root.GetTransform()->SetLocalPosition({0.0f, 0.05f, 0.45f});
    root.SetActive(false);
  });
}

template <std::size_t N>
std::vector<std::string> Keys(const char* const (&keys)[N]) {
  return std::vector<std::string>(std::begin(keys), std::end(keys));
}

}  // namespace

void AddStaffBody(GameObject& root) {
  AddWalkingBody(root, ReadControllerAsset(kStaffControllerAsset), 0.3f);
  root.AddComponent<Move>();
  root.AddComponent<platform::engine::Outlinable>();
  root.AddComponent<SelectionHighlighter>();
  root.AddComponent<Clickable>();
  AddStaffTalkPlace(root);
}

void AddStaffTalkPlace(GameObject& root) {
  GameObject* talk = GameObject::Create(kStaffTalkPlace, root.GetTransform());
  talk->GetTransform()->SetLocalPosition({0.0f, 0.0f, kStaffTalkDistance});
  talk->GetTransform()->SetLocalRotation(platform::engine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
  auto* place = talk->AddComponent<MoveTarget>();
  place->Target = talk->GetTransform();
  if (auto* clickable = root.GetComponent<Clickable>()) clickable->MoveTarget = place;
}

void RegisterCareContent() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  RegisterPortraitCamera();
  // The models alternate female, male in both lists.
  for (const auto* keys : {&kNurseModels, &kSpecialistModels}) {
    RegisterStaffModel((*keys)[0], Models::Genders::Female);
    RegisterStaffModel((*keys)[1], Models::Genders::Male);
  }
  if (!TemplateCatalogue::Contains(kNurseTemplate)) {
    TemplateCatalogue::Register(kNurseTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Nurse>()->Models = Keys(kNurseModels);
    });
  }
  if (!TemplateCatalogue::Contains(kSpecialistTemplate)) {
    TemplateCatalogue::Register(kSpecialistTemplate, [](GameObject& root) {
      AddStaffBody(root);
      root.AddComponent<Specialist>()->Models = Keys(kSpecialistModels);
    });
  }
  RegisterAmbulanceCrewContent();
  RegisterJanitorContent();
  RegisterDoctorContent();
  MoveToExternalJob::RegisterContent();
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
