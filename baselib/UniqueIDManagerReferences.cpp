// The reference table of the identity registry: shared plain objects are
// saved once under a numbered id and created once again on load.
#include <algorithm>

#include "baselib/ISavable.h"
#include "baselib/ObjectSave.h"
#include "baselib/UniqueIDManager.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"

using platform::Concat;

namespace {

constexpr std::string_view kObjectPrefix = "ObjectReference_";
constexpr std::string_view kSerializedPrefix = "SerializedObjectReference_";

UniqueIDManager::ObjectInfo* Entry(std::vector<UniqueIDManager::ObjectInfo>& table, const platform::Reflectable* o) {
  auto it = std::find_if(table.begin(), table.end(), [o](const auto& e) { return e.Reference.get() == o; });
  return it == table.end() ? nullptr : &*it;
}

// A registered component as an object reference that does not own it.
std::shared_ptr<platform::Reflectable> Unowned(UniqueID* u) {
  return std::shared_ptr<platform::Reflectable>(std::shared_ptr<void>(), static_cast<platform::Reflectable*>(u));
}

}  // namespace

std::string UniqueIDManager::SaveReference(const UniqueID* component) {
  return component != nullptr ? component->ID : std::string("null");
}

std::string UniqueIDManager::SaveReference(const std::shared_ptr<platform::Reflectable>& object) {
  if (!object) return "null";
  if (const auto* u = dynamic_cast<const UniqueID*>(object.get())) return u->ID;
  const auto* savable = dynamic_cast<const ISavable*>(object.get());
  if (savable == nullptr) {
    platform::Log::Error(Concat("Unknown Type [", baselib::FullClassName(typeid(*object)), "]"));
    return "null";
  }
  if (auto it = stackOverflowProtection.find(savable); it != stackOverflowProtection.end()) {
    Log(LogType::SaveGame, Concat("Found circular dependencies: ", it->second));
    // Counted like any other reference, so that loading ends at 0.
    ++m_cycleReferences[it->second];
    return it->second;
  }
  if (ObjectInfo* e = Entry(objects_to_save, object.get())) {
    ++e->counter;
    return e->ID;
  }
  const std::string id = Concat(kObjectPrefix, platform::num::FormatInt(NextObjectId()));
  stackOverflowProtection[savable] = id;
  ObjectInfo info(id, object);
  info.counter = 1;
  try {
    info.data = ObjectSave::Save(object);
  } catch (...) {
    stackOverflowProtection.erase(savable);
    throw;
  }
  if (auto cycles = m_cycleReferences.find(id); cycles != m_cycleReferences.end()) {
    info.counter += cycles->second;
    m_cycleReferences.erase(cycles);
  }
  // Appended only now: the objects it refers to stand before it.
  objects_to_save.push_back(std::move(info));
  stackOverflowProtection.erase(savable);
  Log(LogType::SaveGame, Concat("Create new Object to save: ", id, " Type: ", baselib::ShortClassName(typeid(*object))));
  return id;
}

std::string UniqueIDManager::SaveSerializedReference(const std::shared_ptr<platform::Reflectable>& object) {
  if (!object) return "null";
  if (ObjectInfo* e = Entry(objects_to_save, object.get())) {
    ++e->counter;
    return e->ID;
  }
  const std::string id = Concat(kSerializedPrefix, platform::num::FormatInt(NextObjectId()));
  ObjectInfo info(id, object);
  info.counter = 1;
  info.data = ObjectSave::Serialize(object);
  objects_to_save.push_back(std::move(info));
  Log(LogType::SaveGame, Concat("Create new Object to save: ", id, " Type: ", baselib::ShortClassName(typeid(*object))));
  return id;
}

std::shared_ptr<platform::Reflectable> UniqueIDManager::LoadReference(const Str& idText) {
  if (!idText || idText->empty() || *idText == "null") return nullptr;
  const std::string& id = *idText;
  const bool plain = id.starts_with(kObjectPrefix);
  const bool serialized = id.starts_with(kSerializedPrefix);
  if (!plain && !serialized) return Unowned(GetObjectByUniqueID(id));

  auto find = [this, &id]() -> ObjectInfo* {
    auto it = std::find_if(objects_to_save.begin(), objects_to_save.end(), [&id](const auto& e) { return e.ID == id; });
    return it == objects_to_save.end() ? nullptr : &*it;
  };
  ObjectInfo* entry = find();
  if (entry == nullptr) {
    platform::Log::Error(Concat("No saved object with the reference [", id, "]"));
    return nullptr;
  }
  if (!entry->Reference) {
    if (auto loading = Load_stackOverflowProtection.find(id); loading != Load_stackOverflowProtection.end()) {
      // A cycle: the object is being created right now; it answers itself and
      // its reference is counted like any other.
      Log(LogType::LoadGame, Concat("Found circular dependencies! ID: [", id, "] Type: ",
                                    baselib::ShortClassName(typeid(*loading->second))));
      std::shared_ptr<platform::Reflectable> object = loading->second;
      --entry->counter;
      return object;
    }
    std::shared_ptr<platform::Reflectable> object;
    const Ptr<XmlData> data = entry->data;
    if (plain) {
      try {
        object = ObjectSave::Load(data, [this, &id](const std::shared_ptr<platform::Reflectable>& created) {
          Load_stackOverflowProtection[id] = created;
        });
      } catch (...) {
        Load_stackOverflowProtection.erase(id);
        throw;
      }
      Load_stackOverflowProtection.erase(id);
    } else {
      object = ObjectSave::Desiralize(data);
    }
    // Loading may have added entries: find this one again.
    entry = find();
    if (entry == nullptr) return object;
    entry->Reference = object;
  }
  if (--entry->counter < 0) {
    platform::Log::Error(Concat("The reference counter is below null! this should never happen! ",
                                entry->Reference ? Concat("Type [", baselib::FullClassName(typeid(*entry->Reference)), "]")
                                                 : std::string(),
                                entry->ToString()));
  }
  Log(LogType::LoadGame, Concat("Loaded object to save: ", id));
  return entry->Reference;
}
