#pragma once

// PatientProperties: the model properties of patients, with the portrait
// camera and picture in use.

#include <memory>

#include "characters/ModelProperties.h"

// The model properties of patient models: the one portrait camera in use
// and the portrait picture shared by the patient screens.
class PatientProperties : public ModelProperties {
public:
  static inline platform::engine::Camera* activePortraitCam = nullptr;
  static inline std::shared_ptr<platform::engine::Texture> _portraitSprite;

protected:
  void OnDestroy() override {
    activePortraitCam = nullptr;
    ModelProperties::OnDestroy();
  }
};
