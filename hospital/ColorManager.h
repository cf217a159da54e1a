#pragma once

// ColorManager: the scene's colours and the three skin tints of patients.

#include "baselib/Manager.h"
#include "casedata/base/Record.h"
#include "platform/engine/Color.h"

class SkinValue;

// The scene manager that holds the skin tints a patient's skin colour maps
// to (normal, icteric, pale) and the colours of texts and senders that the
// scene sets (no operation of the game reads those).
class ColorManager : public Manager {
public:
  platform::engine::Color TextActionToggle;
  platform::engine::Color TextActionHeader;
  platform::engine::Color DoctorColor;
  platform::engine::Color ExternColor;
  platform::engine::Color SpecialistColor;
  platform::engine::Color NurseColor;
  platform::engine::Color LabColor;
  platform::engine::Color DefaultColor;
  platform::engine::Color NormalMessage;
  platform::engine::Color UrgentMessage;
  platform::engine::Color UnimportantMessage;

  // White, saturation 0.75 to 1.
  Ptr<SkinValue> NormalSkin;
  // (1, 1, 0.5882353, 1), saturation 0.75 to 1.
  Ptr<SkinValue> IctericSkin;
  // White, saturation 0.5.
  Ptr<SkinValue> PaleSkin;

  ColorManager();
};
