/*
 * Serves content assets by key from a folder described by a JSON index, and makes instances of
 * catalogue templates. A request only queues a boundary task and hands back an unfinished
 * operation; when the task runs, it looks up the index and reads the file, or builds the instance,
 * and then completes that operation. The folder, the index, the instances and the release names
 * share one static state without a lock, which is why the calls belong on the main thread.
 */
#include "platform/engine/ContentAssets.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/LocalFile.h"
#include "platform/engine/detail/World.h"

namespace platform::engine {
namespace {

using Json = nlohmann::json;

// The index as read: its entries, or the reason it could not be read.
struct Index {
  std::vector<ResourceLocation> entries;
  // Set only for a fault of the whole index, and entries is then empty. A single bad entry is
  // logged and skipped instead.
  std::optional<std::string> error;
};

struct ContentState {
  std::optional<std::string> folder;
  // Empty until a load needs it. A failed read fills it too, so the file is not tried again until
  // SetFolder or Reset clears it.
  std::optional<Index> index;
  // Handles, not pointers, because an instance can be destroyed without passing through
  // ReleaseInstance.
  std::vector<Handle<GameObject>> instances;
  std::vector<std::string> released;
};

ContentState& State() {
  static ContentState state;
  return state;
}

// A file named by the index stays inside the folder: relative, and no ".."
// that climbs out of it.
bool IsInsideFolder(const std::string& file) {
  if (file.empty()) return false;
  const std::filesystem::path path(file);
  // On Windows is_absolute alone is not enough: "C:notes.txt" and "/notes.txt" are both not
  // absolute there, yet each leaves the folder when combined with it.
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (const auto& part : path) {
    // Compares whole path parts: "a..b.json" passes, while "sub/../x.json" is refused although it
    // would end up inside the folder.
    if (part == "..") return false;
  }
  return true;
}

std::string IndexText(std::string_view what) { return std::string("The content index [") + ContentAssets::kIndexFile + "] " + std::string(what); }

// Reads one entry; answers the reason it is left out, none when it is fine.
std::optional<std::string> ReadEntry(const Json& item, ResourceLocation& out) {
  if (!item.is_object()) return "is not an object";
  auto key = item.find("key");
  // The order of the tests matters: get would throw on a value that is not a string.
  if (key == item.end() || !key->is_string() || key->get<std::string>().empty()) return "has no key";
  // Stored before the remaining checks, since their texts name the entry by its key.
  out.primaryKey = key->get<std::string>();
  auto file = item.find("file");
  if (file == item.end() || !file->is_string()) return "[" + out.primaryKey + "] has no file";
  out.file = file->get<std::string>();
  if (!IsInsideFolder(out.file)) return "[" + out.primaryKey + "] names a file outside its folder: " + out.file;
  // The default holds only when "type" is absent; a null type is not a string and refuses the
  // entry.
  out.type = "TextAsset";
  if (auto type = item.find("type"); type != item.end()) {
    if (!type->is_string()) return "[" + out.primaryKey + "] has a type that is not a text";
    out.type = type->get<std::string>();
  }
  if (auto labels = item.find("labels"); labels != item.end()) {
    if (!labels->is_array()) return "[" + out.primaryKey + "] has labels that are not a list";
    for (const auto& label : *labels) {
      if (!label.is_string()) return "[" + out.primaryKey + "] has a label that is not a text";
      out.labels.push_back(label.get<std::string>());
    }
  }
  return std::nullopt;
}

Index ReadIndex(const std::string& folder) {
  Index index;
  std::vector<std::uint8_t> bytes;
  if (auto error = detail::ReadLocalFile(Paths::Combine(folder, ContentAssets::kIndexFile), bytes)) {
    index.error = IndexText("cannot be read: " + *error);
    return index;
  }
  // With exceptions off, broken text gives a discarded value instead of a throw.
  Json root = Json::parse(detail::TextWithoutBom(bytes), nullptr, false);
  if (root.is_discarded()) {
    // Parse again with exceptions on, for the position of the fault.
    try {
      root = Json::parse(detail::TextWithoutBom(bytes));
    } catch (const Json::exception& e) {
      index.error = IndexText(std::string("is broken: ") + e.what());
      return index;
    }
  }
  // When the root is not an object, assets is only a placeholder; the is_object test comes first
  // below, so it is not dereferenced.
  auto assets = root.is_object() ? root.find("assets") : root.end();
  if (!root.is_object() || assets == root.end() || !assets->is_array()) {
    index.error = IndexText("is broken: it needs an object with an \"assets\" list");
    return index;
  }
  std::size_t number = 0;
  for (const auto& item : *assets) {
    // Counts from 1 and includes entries that are left out, so a logged number is the position in
    // the list: after a bad first entry the next one is still entry 2.
    ++number;
    ResourceLocation entry;
    if (auto problem = ReadEntry(item, entry)) {
      Log::Error(IndexText("entry " + std::to_string(number) + " " + *problem + "; it is left out"));
      continue;
    }
    // The first accepted entry wins: of the keys A, B, A the third is dropped. An entry refused by
    // ReadEntry does not reserve its key, so a later valid one can still use it.
    const bool taken = std::any_of(index.entries.begin(), index.entries.end(),
                                   [&](const ResourceLocation& e) { return e.primaryKey == entry.primaryKey; });
    if (taken) {
      Log::Error(IndexText("entry " + std::to_string(number) + " repeats the key [" + entry.primaryKey +
                           "]; it is left out"));
      continue;
    }
    index.entries.push_back(std::move(entry));
  }
  return index;
}

// The index, read on first use; a failure to read it is logged once.
const Index& CurrentIndex() {
  auto& state = State();
  if (!state.index) {
    // Stored before the error is looked at, so a later load finds the failure here and does not
    // log it again.
    state.index = ReadIndex(ContentAssets::Folder());
    if (state.index->error) Log::Error(*state.index->error);
  }
  return *state.index;
}

// Reads the file of the asset under key into bytes; answers the failure's
// text, none on success.
std::optional<std::string> ReadAsset(const std::string& key, std::vector<std::uint8_t>& bytes) {
  const Index& index = CurrentIndex();
  if (index.error) return index.error;
  auto it = std::find_if(index.entries.begin(), index.entries.end(),
                         [&](const ResourceLocation& e) { return e.primaryKey == key; });
  if (it == index.entries.end()) return "No content asset under the key [" + key + "]";
  if (auto error = detail::ReadLocalFile(Paths::Combine(ContentAssets::Folder(), it->file), bytes)) {
    return "Cannot read the content asset [" + key + "] from [" + it->file + "]: " + *error;
  }
  return std::nullopt;
}

}  // namespace

std::string ContentAssets::Folder() {
  const auto& folder = State().folder;
  // Tests whether an override is set, not whether it has text: an empty string still replaces the
  // default.
  return folder ? *folder : Paths::Combine(Paths::ContentFolder(), "Downloadable");
}

void ContentAssets::SetFolder(std::optional<std::string> folder) {
  auto& state = State();
  state.folder = std::move(folder);
  // File names in the old index are relative to the old folder, so the two must change together.
  // Loads already queued look the folder up when they run and therefore use the new one.
  state.index.reset();
}

std::shared_ptr<ContentOperation<std::string>> ContentAssets::LoadTextAsync(std::string key) {
  auto operation = std::make_shared<ContentOperation<std::string>>();
  // The task shares ownership of the operation, so it can complete even if the caller has dropped
  // its pointer.
  detail::World::Get().boundaryTasks.push_back([operation, key = std::move(key)] {
    std::vector<std::uint8_t> bytes;
    if (auto error = ReadAsset(key, bytes)) return operation->Fail(*error);
    operation->Succeed(detail::TextWithoutBom(bytes));
  });
  return operation;
}

std::shared_ptr<ContentOperation<std::vector<std::uint8_t>>> ContentAssets::LoadBytesAsync(std::string key) {
  auto operation = std::make_shared<ContentOperation<std::vector<std::uint8_t>>>();
  detail::World::Get().boundaryTasks.push_back([operation, key = std::move(key)] {
    std::vector<std::uint8_t> bytes;
    if (auto error = ReadAsset(key, bytes)) return operation->Fail(*error);
    operation->Succeed(std::move(bytes));
  });
  return operation;
}

std::shared_ptr<ContentOperation<std::vector<ResourceLocation>>> ContentAssets::LoadResourceLocationsAsync(
    std::string label) {
  auto operation = std::make_shared<ContentOperation<std::vector<ResourceLocation>>>();
  detail::World::Get().boundaryTasks.push_back([operation, label = std::move(label)] {
    const Index& index = CurrentIndex();
    if (index.error) return operation->Fail(*index.error);
    std::vector<ResourceLocation> found;
    for (const auto& entry : index.entries) {
      // Copies the entry, so the result stays valid after SetFolder drops the index.
      if (std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end()) found.push_back(entry);
    }
    operation->Succeed(std::move(found));
  });
  return operation;
}

std::shared_ptr<InstantiateOperation> ContentAssets::InstantiateAsync(std::string key, Transform* parent) {
  auto operation = std::make_shared<InstantiateOperation>();
  // The parent may be destroyed before the task runs, so a handle is captured instead of the
  // pointer. An empty handle alone could also mean that no parent was asked for, hence hadParent.
  Handle<Transform> parentHandle(parent);
  const bool hadParent = parent != nullptr;
  detail::World::Get().boundaryTasks.push_back([operation, key = std::move(key), parentHandle, hadParent] {
    const Template* original = TemplateCatalogue::Load(key);
    if (original == nullptr) {
      Log::Error("Could not instantiate the content [" + key + "]: no template is registered under this key");
      return operation->Finish(nullptr);
    }
    if (hadParent && !parentHandle) {
      Log::Error("Could not instantiate the content [" + key + "]: its parent has been destroyed");
      return operation->Finish(nullptr);
    }
    GameObject* root = nullptr;
    try {
      root = Object::Instantiate(*original, parentHandle.Get());
    } catch (...) {
      // After a throw root is still null; the operation is finished all the same, so that a
      // routine waiting on it can go on.
      detail::World::LogFailure("instantiating content " + key, nullptr, std::current_exception());
    }
    if (root != nullptr) {
      auto& instances = State().instances;
      // Drops the handles of instances destroyed elsewhere, so the list does not grow with dead
      // entries.
      std::erase_if(instances, [](const Handle<GameObject>& h) { return !h; });
      instances.emplace_back(root);
    }
    operation->Finish(root);
  });
  return operation;
}

bool ContentAssets::ReleaseInstance(GameObject* instance) {
  if (instance == nullptr || !instance->IsAlive()) return false;
  auto& instances = State().instances;
  auto it = std::find_if(instances.begin(), instances.end(),
                         [instance](const Handle<GameObject>& h) { return h.Get() == instance; });
  if (it == instances.end()) return false;
  // Forgotten at once although the object lives until the end of the frame, so a second release in
  // the same frame answers false.
  instances.erase(it);
  Object::Destroy(instance);
  return true;
}

void ContentAssets::Release(const std::shared_ptr<Texture>& texture) {
  // Keeps the name only, not the texture; releasing the same texture twice records its name twice.
  if (texture) State().released.push_back(texture->Name());
}

const std::vector<std::string>& ContentAssets::ReleasedAssets() { return State().released; }

// Assigns into the existing state, so a reference obtained from ReleasedAssets stays valid and
// then shows an empty list.
void ContentAssets::Reset() { State() = ContentState(); }

}  // namespace platform::engine
