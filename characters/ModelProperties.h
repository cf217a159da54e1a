#pragma once

// ModelProperties: the component every character model carries (speed by age,
// skin, head, portrait).

#include <memory>
#include <vector>

#include "characters/ModelPropertiesBase.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"

namespace platform::engine {
class Animator;
class Camera;
class RenderTexture;
class Texture;
class Transform;
}  // namespace platform::engine
class ModelDefintion;

// The component every character model carries: walking speed by age, skin
// colour, the head as the point to look at when talking, and a portrait
// rendered by a small camera at the head.
class ModelProperties : public ModelPropertiesBase {
public:
  // The content key of the portrait camera template.
  static constexpr const char* PORTRAIT_CAMERA_KEY = "Prefabs/Characters/PortraitCam/PortraitCamera";
  // The layer the portrait camera renders.
  static constexpr const char* PORTRAIT_LAYER = "Portrait";

  platform::engine::Camera* myPortraitCam = nullptr;
  float speed_kid = 2.0f;
  float speed_old = 1.5f;
  float speed_grownUp = 1.8f;
  float speed_senior = 1.3f;

  bool TexturesLoaded() const { return m_texturesLoaded; }
  void SetTexturesLoaded(bool value) { m_texturesLoaded = value; }

  // By the definition's age: kid, grown-up (teenage to mid-age), old,
  // senior. Without a definition 1, with a warning.
  float Speed() const override;
  // The base colouring, the skin colour of a ModelPropertiesData, then
  // "OnTexturesLoaded" to the model and its parents.
  void RandomizeMaterials() override;
  // Every skin renderer gets the colour and a saturation drawn between
  // MinSaturation and MaxSaturation, per renderer.
  void ChangeSkinColor(const Ptr<SkinValue>& skinColor);

  // The animator on the model, else the one in its parents.
  platform::engine::Animator* Animator() const;
  // The humanoid head bone of that animator; null without.
  platform::engine::Transform* Head() const;
  platform::engine::Transform* TalkTarget();
  void SetTalkTarget(platform::engine::Transform* value) { talkTarget = value; }
  ModelDefintion* Definition() const;
  void SetDefinition(ModelDefintion* value) { definition = value; }

  // The portrait. The first request starts making the camera (it may take
  // frames) and answers what there is so far; once the camera exists, a new
  // portrait is rendered on request unless the portrait is live.
  virtual std::shared_ptr<platform::engine::RenderTexture> GetPortrait(bool renderNewPortrait);
  std::shared_ptr<platform::engine::RenderTexture> Portrait() { return GetPortrait(false); }
  // A live portrait keeps the camera rendering every frame.
  virtual bool LivePortrait() const { return livePortrait; }
  virtual void SetLivePortrait(bool value);

  // Textures loaded for this model; handed back when it is destroyed.
  std::vector<std::shared_ptr<platform::engine::Texture>> loadedTextures;

protected:
  // Finds a camera below the model, checks the speed and colours the model.
  void Start() override;
  void OnDestroy() override;

  platform::engine::Transform* talkTarget = nullptr;
  mutable ModelDefintion* definition = nullptr;
  std::shared_ptr<platform::engine::RenderTexture> portraitTexture;
  platform::engine::Coroutine createPortratiCamCoroutine;
  bool livePortrait = false;

private:
  platform::engine::Routine CreatePortraitCam(bool UseSeperatePortraitTexture);
  void StartPortraitCam();
  bool m_texturesLoaded = false;
};
