/*
 * Colours a character's model, answers its walking speed by age, and renders its portrait. Start
 * looks for a camera and colours the materials, then the model and its parents are told that the
 * textures are ready. Portraits run on their own path: GetPortrait or SetLivePortrait starts a
 * coroutine when there is no camera, and that coroutine sets myPortraitCam and portraitTexture,
 * the two fields GetPortrait works from. Until it is done GetPortrait can return null, so callers
 * have to ask again.
 */
#include "characters/ModelProperties.h"

#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Camera;
using platform::engine::GameObject;
using platform::engine::RenderTexture;
using platform::engine::Routine;
using platform::engine::Transform;

namespace {

// Puts the object and every object below it on the layer.
void SetLayerRecursively(GameObject* go, int layer) {
  go->SetLayer(layer);
  Transform* t = go->GetTransform();
  for (std::size_t i = 0; i < t->ChildCount(); ++i) SetLayerRecursively(t->GetChild(i)->GetGameObject(), layer);
}

}  // namespace

void ModelProperties::Start() {
  myPortraitCam = GetComponentInChildren<Camera>(true);
  // Without a definition Speed() is 1, so this catches only speed fields set to zero or less.
  if (Speed() <= 0.0f) Log::Error("The model for " + Name() + " has a speed of <= 0 and thus will never move!");
  RandomizeMaterials();
}

void ModelProperties::OnDestroy() {
  for (const auto& texture : loadedTextures) platform::engine::ContentAssets::Release(texture);
  ModelPropertiesBase::OnDestroy();
}

float ModelProperties::Speed() const {
  const ModelDefintion* d = Definition();
  if (d == nullptr) {
    Log::Warning("This model has no ModelDefinition. Returning Speed 1");
    return 1.0f;
  }
  // Teenage, Grownup and Midage share speed_grownUp. There is no default label; the return after
  // the switch serves a value outside the enumeration.
  switch (d->AgeType) {
    case AgeTypes::Kid:
      return speed_kid;
    case AgeTypes::Teenage:
    case AgeTypes::Grownup:
    case AgeTypes::Midage:
      return speed_grownUp;
    case AgeTypes::Old:
      return speed_old;
    case AgeTypes::Senior:
      return speed_senior;
  }
  return 1.0f;
}

void ModelProperties::RandomizeMaterials() {
  ModelPropertiesBase::RandomizeMaterials();
  // Base-only data has no skin colour; the cast then gives null and the skin materials stay as
  // they are.
  if (auto full = std::dynamic_pointer_cast<ModelPropertiesData>(Data())) ChangeSkinColor(full->skinColor);
  // Set before the message goes out, so a listener that checks it already finds it true.
  m_texturesLoaded = true;
  // To the model and its parents; nobody has to listen.
  for (Transform* t = GetTransform(); t != nullptr; t = t->Parent())
    t->GetGameObject()->SendMessage("OnTexturesLoaded", {}, platform::engine::SendMessageOptions::DontRequireReceiver);
}

void ModelProperties::ChangeSkinColor(const Ptr<SkinValue>& skinColor) {
  if (!skinColor) return;
  for (platform::engine::Renderer* r : SkinRenderers) {
    if (r == nullptr) continue;
    auto material = r->GetMaterial();
    if (!material) continue;
    material->SetColor(SKIN_PROPERTY_COLOR, skinColor->color);
    // Drawn for each renderer on its own, so the skin parts of one model may differ in saturation.
    material->SetFloat(SKIN_PROPERTY_SATURATION,
                       characters::Random().Range(skinColor->MinSaturation, skinColor->MaxSaturation));
  }
}

// Once Character::UpdateAnimator has removed the model's own animator, the search goes on to the
// parents and finds the one on the character's root.
platform::engine::Animator* ModelProperties::Animator() const {
  if (auto* own = GetComponent<platform::engine::Animator>()) return own;
  return GetComponentInParent<platform::engine::Animator>();
}

Transform* ModelProperties::Head() const {
  const platform::engine::Animator* a = Animator();
  return a != nullptr ? a->GetBoneTransform(platform::engine::HumanBodyBones::Head) : nullptr;
}

Transform* ModelProperties::TalkTarget() {
  // Kept once found; while Head() gives null, the search is made again at each call.
  if (talkTarget == nullptr) talkTarget = Head();
  return talkTarget;
}

ModelDefintion* ModelProperties::Definition() const {
  if (definition == nullptr) definition = GetComponent<ModelDefintion>();
  return definition;
}

void ModelProperties::StartPortraitCam() {
  createPortratiCamCoroutine = StartCoroutine(CreatePortraitCam(true));
}

std::shared_ptr<RenderTexture> ModelProperties::GetPortrait(bool renderNewPortrait) {
  if (!portraitTexture && myPortraitCam == nullptr && !createPortratiCamCoroutine.IsValid()) StartPortraitCam();
  if (myPortraitCam == nullptr) return portraitTexture;
  GameObject* camera = myPortraitCam->GetGameObject();
  if (!LivePortrait() && renderNewPortrait) {
    camera->SetActive(true);
    myPortraitCam->Render();
  }
  // With LivePortrait() false and a new portrait wanted, the camera goes on, renders once and goes
  // off here; a live one stays on and keeps drawing.
  camera->SetActive(LivePortrait());
  return portraitTexture;
}

void ModelProperties::SetLivePortrait(bool value) {
  if (myPortraitCam == nullptr && !createPortratiCamCoroutine.IsValid()) StartPortraitCam();
  if (myPortraitCam != nullptr) myPortraitCam->GetGameObject()->SetActive(value);
  // Stored even while there is no camera; GetPortrait applies it later.
  livePortrait = value;
}

Routine ModelProperties::CreatePortraitCam(bool UseSeperatePortraitTexture) {
  myPortraitCam = GetComponentInChildren<Camera>(true);
  const int portraitLayer = platform::engine::LayerMask::NameToLayer(PORTRAIT_LAYER);
  if (portraitLayer < 0) {
    Log::Error("The layer Portrait is not defined: no portrait for " + Name());
    co_return;
  }
  if (GetGameObject()->Layer() != portraitLayer) {
    Log::Warning("The Layer of " + Name() +
                 " is not set to Portrait! This will cause the PortraitCam to not render the model...FIXING!...this "
                 "may have sideffects");
    SetLayerRecursively(GetGameObject(), portraitLayer);
  }
  if (myPortraitCam == nullptr) {
    Transform* head = Head();
    if (head == nullptr) {
      Log::Error("No transform with the name: mixamorig:Spine2 found. Can't create portrait cam");
      co_return;
    }
    auto operation = platform::engine::ContentAssets::InstantiateAsync(PORTRAIT_CAMERA_KEY, head);
    while (!operation->IsDone()) co_yield nullptr;
    GameObject* instance = operation->Result();
    Camera* camera = instance != nullptr ? instance->GetComponentInChildren<Camera>(true) : nullptr;
    if (camera == nullptr) {
      Log::Error(std::string("The portrait camera [") + PORTRAIT_CAMERA_KEY + "] could not be made for " + Name() +
                 ": no portrait");
      co_return;
    }
    myPortraitCam = camera;
  }
  const std::shared_ptr<RenderTexture> current = myPortraitCam->TargetTexture();
  if (!current) {
    Log::Error("The portrait camera of " + Name() + " has no target texture: no portrait");
    // Dropped so that GetPortrait returns early instead of rendering with a camera that has no
    // target.
    myPortraitCam = nullptr;
    co_return;
  }
  // A texture of its own, equal in size, depth and format, keeps cameras that share one target
  // from drawing over each other's portraits.
  if (UseSeperatePortraitTexture)
    myPortraitCam->SetTargetTexture(
        std::make_shared<RenderTexture>(current->Width(), current->Height(), current->Depth(), current->Format()));
  portraitTexture = myPortraitCam->TargetTexture();
  GameObject* camera = myPortraitCam->GetGameObject();
  camera->SetActive(true);
  myPortraitCam->Render();
  camera->SetActive(false);
}
