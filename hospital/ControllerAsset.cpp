// The animator controllers read from the content folder.
#include "hospital/ControllerAsset.h"

#include <exception>
#include <map>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/AnimatorController.h"

using platform::Log;
using platform::engine::AnimatorController;

std::shared_ptr<const AnimatorController> ReadControllerAsset(const std::string& asset) {
  // A failed read is remembered as null, so it is logged once.
  static std::map<std::string, std::shared_ptr<const AnimatorController>> read;
  // The key is the asset string as given, so two spellings of the same path are read and
  // remembered separately.
  if (auto it = read.find(asset); it != read.end()) return it->second;
  // The lookup inserts a null entry before anything is read, so both failure paths leave that null
  // behind as the remembered result. Assigning through the reference fills the cache entry itself.
  std::shared_ptr<const AnimatorController>& controller = read[asset];
  std::string text;
  const std::string path = platform::Paths::Combine(platform::Paths::ContentFolder(), asset);
  if (auto failure = platform::ReadWholeFile(path, text, platform::FileKinds::PlainOnly)) {
    Log::Error("The animator controller [" + asset + "] cannot be read: " +
               std::string(platform::FileReadFailureText(*failure)));
    return controller;
  }
  try {
    // When this throws, the assignment does not happen and the entry stays null.
    controller = AnimatorController::ReadJson(text, asset);
  } catch (const std::exception& e) {
    Log::Error("The animator controller [" + asset + "] is not valid: " + e.what());
  }
  return controller;
}
