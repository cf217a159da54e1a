#pragma once

// The animator controllers the hospital's templates read from the content
// folder.

#include <memory>
#include <string>

namespace platform::engine {
class AnimatorController;
}

// The controller in the JSON asset (relative to the content folder), read
// once per process and asset; null (logged once, naming the asset) when it
// cannot be read or is not a valid controller. Main thread only.
std::shared_ptr<const platform::engine::AnimatorController> ReadControllerAsset(const std::string& asset);
