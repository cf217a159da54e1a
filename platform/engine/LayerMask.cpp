/*
 * Turns layer names into indices and bit masks, and back, through one process-wide table of 32
 * strings where an empty string marks an unnamed layer. Lookups search the table from layer 0 up,
 * and renaming writes to the same table, so the next lookup sees the new name while masks already
 * built keep their bits.
 */
#include "platform/engine/LayerMask.h"

#include <array>

#include "platform/core/Exception.h"

namespace platform::engine {
namespace {

constexpr int kLayers = 32;
constexpr int kFirstGameLayer = 8;

std::array<std::string, kLayers> BuiltIn() {
  std::array<std::string, kLayers> names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  return names;
}

std::array<std::string, kLayers>& Names() {
  static std::array<std::string, kLayers> names = BuiltIn();
  return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this check an empty name would match layer 3.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < kLayers; ++i) {
    if (names[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayers) return {};
  return Names()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    // With "Default", "UI" and an unknown name this gives 1 | 32 = 33.
    if (layer >= 0) mask |= 1u << static_cast<unsigned>(layer);
  }
  return static_cast<int>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < kFirstGameLayer || layer >= kLayers) {
    throw ArgumentOutOfRangeException("layer", "The game names layers 8 to 31");
  }
  const int existing = NameToLayer(name);
  // Giving a layer its present name passes, and so does an empty name, which is never found.
  if (existing >= 0 && existing != layer) {
    throw ArgumentException("The layer name [" + name + "] is already given to layer " + std::to_string(existing),
                            "name");
  }
  Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

void LayerMask::ResetLayerNames() { Names() = BuiltIn(); }

}  // namespace platform::engine
