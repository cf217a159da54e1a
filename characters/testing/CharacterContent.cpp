/*
 * Fills the template catalogue with a walking character, one model for each age type and a
 * portrait camera. The models are put together in code, with renderers, an avatar and a chain of
 * bones, while the animator controller and the colour combinations are read from the content
 * folder on first use and then shared. RegisterContent ties it together: it names the portrait
 * layer, then registers builders that call the other functions here when they run.
 */
#include "characters/testing/CharacterContent.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "characters/Character.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelProperties.h"
#include "characters/WalkingBody.h"
#include "platform/core/FileRead.h"
#include "platform/core/Paths.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"

using namespace platform::engine;

namespace chartest {

namespace {

// Reads a file of the content folder (the shipped assets unless a program
// or test chose another), so the content does not depend on the working
// folder.
std::string ReadAsset(const std::string& relative) {
  std::string text;
  // True means the read failed.
  if (platform::ReadWholeFile(platform::Paths::Combine(platform::Paths::ContentFolder(), relative), text))
    throw std::runtime_error("The content file [" + relative + "] cannot be read");
  return text;
}

const char* AgeName(AgeTypes age) {
  switch (age) {
    case AgeTypes::Kid: return "Kid";
    case AgeTypes::Teenage: return "Teenage";
    case AgeTypes::Grownup: return "Grownup";
    case AgeTypes::Midage: return "Midage";
    case AgeTypes::Old: return "Old";
    case AgeTypes::Senior: return "Senior";
  }
  // Reached only by a value outside the listed ages, which then shares the key of Grownup.
  return "Grownup";
}

// Each call makes a child object with a material of its own, so the shirt and the trousers hold
// separate materials although both are named "Cloth".
Renderer* AddRenderer(GameObject& parent, const std::string& name, const std::string& material) {
  auto* go = GameObject::Create(name, parent.GetTransform());
  auto* r = go->AddComponent<Renderer>();
  r->SetSharedMaterial(std::make_shared<Material>(material, "Shader Graphs/" + material));
  return r;
}

void BuildModel(GameObject& root, AgeTypes age) {
  auto* definition = root.AddComponent<ModelDefintion>();
  // The same key the model is registered under, so the definition leads back to its own template.
  definition->AssetBundleName = ModelKey(age);
  definition->Gender = age == AgeTypes::Old ? Models::Genders::Female : Models::Genders::Male;
  definition->AgeType = age;
  definition->BodyType = BodyTypes::Normal;
  auto* animator = root.AddComponent<Animator>();
  auto avatar = std::make_shared<Avatar>();
  avatar->name = "PatientAvatar";
  avatar->isHuman = true;
  // These names must match the bone objects created at the end of this function; the chest is
  // mapped to "mixamorig:Spine2".
  avatar->humanBones = {{HumanBodyBones::Hips, "mixamorig:Hips"},
                        {HumanBodyBones::Spine, "mixamorig:Spine"},
                        {HumanBodyBones::Chest, "mixamorig:Spine2"},
                        {HumanBodyBones::Neck, "mixamorig:Neck"},
                        {HumanBodyBones::Head, kHeadBone}};
  animator->SetAvatar(avatar);
  animator->SetHasTransformHierarchy(false);
  auto* properties = root.AddComponent<ModelProperties>();
  properties->Radius = 0.3f;
  properties->colorCombinationsData = Colors();
  properties->animtorController = Controller();
  properties->ClothRenderers = {AddRenderer(root, "Shirt", "Cloth"), AddRenderer(root, "Trousers", "Cloth")};
  properties->HairRenderers = {AddRenderer(root, "Hair", "Hair")};
  properties->SkinRenderers = {AddRenderer(root, "Body", "Skin"), AddRenderer(root, "Face", "Skin")};
  Transform* bone = root.GetTransform();
  // Each bone becomes the parent of the next, 0.3 above it, so the offsets add up: the hips sit at
  // 0.3 and the head, fifth in the chain, at 1.5 above the root.
  for (const char* name : {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Spine2", "mixamorig:Neck", kHeadBone}) {
    bone = GameObject::Create(name, bone)->GetTransform();
    bone->SetLocalPosition({0.0f, 0.3f, 0.0f});
  }
}

}  // namespace

std::string ModelKey(AgeTypes age) { return std::string("Characters/Models/") + AgeName(age); }

std::shared_ptr<const AnimatorController> Controller() {
  // Read once, on the first call; choosing another content folder later has no effect. If reading
  // throws, the static stays uninitialised and the next call tries again.
  static const std::shared_ptr<const AnimatorController> controller =
      AnimatorController::ReadJson(ReadAsset("Characters/Character.controller.json"), "Character.controller.json");
  return controller;
}

Ptr<ColorCombinationsData> Colors() {
  // Loaded once and shared by all models, in the same way as the controller.
  static const Ptr<ColorCombinationsData> colors =
      ColorCombinationsData::FromXml(ReadAsset("Characters/ColorCombinations.xml"));
  return colors;
}

int PortraitLayer() {
  // Layer 9 is named only when no layer has the name yet. If one does, its number is kept, so
  // callers must use the returned number and not assume 9.
  if (LayerMask::NameToLayer(ModelProperties::PORTRAIT_LAYER) < 0)
    LayerMask::SetLayerName(9, ModelProperties::PORTRAIT_LAYER);
  return LayerMask::NameToLayer(ModelProperties::PORTRAIT_LAYER);
}

// Can be called repeatedly: each key is registered only if the catalogue does not contain it yet.
void RegisterContent() {
  PortraitLayer();
  if (!TemplateCatalogue::Contains(kCharacterKey)) {
    TemplateCatalogue::Register(kCharacterKey, [](GameObject& root) {
      AddWalkingBody(root, Controller(), 0.5f);
      root.AddComponent<Character>();
    });
  }
  for (AgeTypes age : {AgeTypes::Kid, AgeTypes::Teenage, AgeTypes::Grownup, AgeTypes::Midage, AgeTypes::Old,
                       AgeTypes::Senior}) {
    // The builder captures the age by value, as it may run after the loop variable is gone.
    if (!TemplateCatalogue::Contains(ModelKey(age)))
      TemplateCatalogue::Register(ModelKey(age), [age](GameObject& root) { BuildModel(root, age); });
  }
  if (!TemplateCatalogue::Contains(ModelProperties::PORTRAIT_CAMERA_KEY)) {
    TemplateCatalogue::Register(ModelProperties::PORTRAIT_CAMERA_KEY, [](GameObject& root) {
      auto* camera = root.AddComponent<Camera>();
      camera->SetTargetTexture(std::make_shared<RenderTexture>(256, 256, 24));
      // A mask with a single bit, so the camera draws the portrait layer alone; for layer 9 it is
      // 1 << 9 = 512.
      camera->SetCullingMask(1 << PortraitLayer());
      root.GetTransform()->SetLocalPosition({0.0f, 0.05f, 0.45f});
      root.SetActive(false);
    });
  }
}

}  // namespace chartest
