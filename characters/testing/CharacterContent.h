#pragma once

// The character content that tests and benchmarks build on: the shipped
// animator controller and colour asset, a walking character, one model per
// age and the portrait camera, registered as templates.

#include <memory>
#include <string>

#include "characters/ColorCombinationsData.h"
#include "characters/ModelTypes.h"
#include "platform/engine/AnimatorController.h"

namespace platform::engine {
class GameObject;
}

namespace chartest {

// A walking character: Animator (the shipped controller), NavMeshAgent
// (1.4 m/s, radius 0.5), PathfindingController (stuck after 2 s, runs at
// 1.6 × its speed) and Character.
inline constexpr const char* kCharacterKey = "Prefabs/Characters/Character";
// The bone names of the models' skeleton.
inline constexpr const char* kHeadBone = "mixamorig:Head";

// The content key of the model of an age ("Characters/Models/Grownup").
std::string ModelKey(AgeTypes age);

// "assets/Characters/Character.controller.json", read once.
std::shared_ptr<const platform::engine::AnimatorController> Controller();
// "assets/Characters/ColorCombinations.xml", read once.
Ptr<ColorCombinationsData> Colors();
// The layer "Portrait" (named 9 when not named yet).
int PortraitLayer();

// Registers the character, the six models and the portrait camera
// "Prefabs/Characters/PortraitCam/PortraitCamera" (256 × 256, depth 24)
// unless the catalogue has them already.
void RegisterContent();

}  // namespace chartest
