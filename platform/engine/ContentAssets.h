#pragma once

// ContentAssets: downloadable content served from a local folder through its
// index, with asset locations.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ContentOperation.h"
#include "platform/engine/InstantiateOperation.h"

namespace platform::engine {

class GameObject;
class Texture;
class Transform;

// Where a content asset lies: its key, its file (relative to the content
// folder of the stand-in), its type name and its labels, as the index lists
// them.
struct ResourceLocation {
  std::string primaryKey;
  std::string file;
  std::string type;
  std::vector<std::string> labels;
};

// Downloadable content. The stand-in serves it from a local folder that
// holds an index file, "index.json":
//
//   { "assets": [
//       { "key": "Szenario_Notfall", "file": "Scenarios/Notfall.sce",
//         "type": "TextAsset", "labels": ["Scenario"] },
//       { "key": "Packs", "file": "Packs.json", "labels": ["ScenarioPack"] } ] }
//
// "key" and "file" are required; "type" (default "TextAsset") and "labels"
// (default none) are optional. A file must lie inside the folder (no "..",
// no absolute path). Entries that break these rules, and a second entry
// with a key already listed, are logged as errors and left out; the others
// stay usable. The index is read on the first request after the folder was
// set, and kept.
//
// Object templates offered as content are the template catalogue's
// (TemplateCatalogue): InstantiateAsync makes them.
//
// Every operation completes at the next frame boundary, on the main thread;
// a failed one carries the text of the failure. Main thread only.
class ContentAssets {
public:
  // The name of the index file inside the folder.
  static constexpr const char* kIndexFile = "index.json";

  // The folder: the override when set, else the content folder's
  // "Downloadable" folder.
  static std::string Folder();
  // Sets the folder (none: the default) and forgets the index read so far.
  static void SetFolder(std::optional<std::string> folder);

  // The asset under key as text (UTF-8, without a leading byte-order mark)
  // or as bytes. An unknown key fails with "No content asset under the key
  // [<key>]"; a file that cannot be read fails naming the key and the file.
  static std::shared_ptr<ContentOperation<std::string>> LoadTextAsync(std::string key);
  static std::shared_ptr<ContentOperation<std::vector<std::uint8_t>>> LoadBytesAsync(std::string key);

  // The locations of every asset carrying label, of any type, in index
  // order; an empty list when none does. Fails only when the index itself
  // cannot be read.
  static std::shared_ptr<ContentOperation<std::vector<ResourceLocation>>> LoadResourceLocationsAsync(
      std::string label);

  // Makes an instance of the template under key at the next frame boundary:
  // under parent with the template's local placement, else as a root of the
  // active scene. An unknown key or a destroyed parent logs an error and
  // completes without a result.
  static std::shared_ptr<InstantiateOperation> InstantiateAsync(std::string key, Transform* parent = nullptr);
  // Hands an instance made by InstantiateAsync back: it is destroyed (at the
  // end of the frame) and true is answered. Anything else is left alone and
  // false is answered.
  static bool ReleaseInstance(GameObject* instance);

  // Hands a loaded asset back. The stand-in's assets are reference counted,
  // so this only records the release (by name, in order) for tests; a null
  // asset is ignored.
  static void Release(const std::shared_ptr<Texture>& texture);
  static const std::vector<std::string>& ReleasedAssets();

  // Forgets the folder override, the index, the instances and the releases
  // (Engine::Reset).
  static void Reset();
};

}  // namespace platform::engine
