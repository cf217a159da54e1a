#pragma once

// LayerMask: the names of the 32 object layers, the engine's own and the
// game's, and masks made from names.

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::engine {

// The names of the 32 object layers (GameObject::SetLayer takes the index).
// Layers 0, 1, 2, 4 and 5 are the engine's own: "Default", "TransparentFX",
// "Ignore Raycast", "Water", "UI"; the game names its layers from 8 on, as
// its project settings would. The names are part of the project's set-up,
// not of one run: Engine::Reset keeps them. Main thread only.
class LayerMask {
public:
  // The index of the layer of that name (exact text); -1 when none has it.
  static int NameToLayer(std::string_view name);
  // The name of layer index; empty for an unnamed layer or an index outside 0..31.
  static std::string LayerToName(int layer);
  // The mask with the bit of every named layer set; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);

  // Names a layer of the game (8..31); an empty name clears it. An index
  // outside 8..31 raises ArgumentOutOfRangeException; a name already given to
  // another layer raises ArgumentException.
  static void SetLayerName(int layer, std::string name);
  // Back to the engine's own five names.
  static void ResetLayerNames();
};

}  // namespace platform::engine
