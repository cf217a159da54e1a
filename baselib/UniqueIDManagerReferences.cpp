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

// These prefixes are how LoadReference tells what an id stands for, so the saver and the loader
// must agree on them. Neither text is the beginning of the other, so an id can match at most one.
constexpr std::string_view kObjectPrefix = "ObjectReference_";
constexpr std::string_view kSerializedPrefix = "SerializedObjectReference_";

// A registered component as an object reference that does not own it.
std::shared_ptr<platform::Reflectable> Unowned(UniqueID* u) {
  // The empty owner gives a pointer with no control block: dropping it never deletes the
  // component, and holding it doesn't keep the component alive. A null u yields a pointer that
  // compares equal to null.
  return std::shared_ptr<platform::Reflectable>(std::shared_ptr<void>(), static_cast<platform::Reflectable*>(u));
}

}  // namespace

// ---- The index of the table ------------------------------------------------------

void UniqueIDManager::ReferenceIndex::Forget() {
  m_byObject.clear();
  m_byId.clear();
  m_covered = 0;
}

// Dropping the covered count along with the maps makes Sync read the table again from position 0.
void UniqueIDManager::ReferenceIndex::Rebuild(const std::vector<ObjectInfo>& table) {
  Forget();
  Sync(table);
}

// Reads just the entries appended since the last call, so repeated lookups don't walk the whole
// table. A table shorter than the covered part means the recorded positions can't be relied on,
// and indexing starts over.
void UniqueIDManager::ReferenceIndex::Sync(const std::vector<ObjectInfo>& table) {
  if (table.size() < m_covered) Forget();
  // emplace keeps an earlier position: the first matching entry wins.
  for (; m_covered < table.size(); ++m_covered) {
    const ObjectInfo& e = table[m_covered];
    if (e.Reference) m_byObject.emplace(e.Reference.get(), m_covered);
    m_byId.emplace(e.ID, m_covered);
  }
}

// Adds an object that was put into an already indexed entry, which Sync won't visit again.
// Positions not yet covered are left to Sync. The lowest position is kept, as in Sync: an object
// known at 5 and noted at 2 is then found at 2.
void UniqueIDManager::ReferenceIndex::NoteObject(std::size_t position, const platform::Reflectable* object) {
  if (object == nullptr || position >= m_covered) return;
  auto [it, added] = m_byObject.emplace(object, position);
  if (!added && it->second > position) it->second = position;
}

std::ptrdiff_t UniqueIDManager::ReferenceIndex::FindObject(const std::vector<ObjectInfo>& table,
                                                           const platform::Reflectable* object) {
  Sync(table);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A null object ends here with -1, because entries without a Reference are never put in this
    // map.
    auto it = m_byObject.find(object);
    if (it == m_byObject.end()) return -1;
    // The map is just a hint; the table decides. After one rebuild the positions match the table
    // again, so a second try is enough.
    if (it->second < table.size() && table[it->second].Reference.get() == object)
      return static_cast<std::ptrdiff_t>(it->second);
    // The entry was changed in place since it was indexed.
    Rebuild(table);
  }
  return -1;
}

std::ptrdiff_t UniqueIDManager::ReferenceIndex::FindId(const std::vector<ObjectInfo>& table, const std::string& id) {
  Sync(table);
  auto it = m_byId.find(id);
  // The range is tested before the subscript, and the ID is compared again because an entry's ID
  // may differ from the one indexed.
  if (it != m_byId.end() && it->second < table.size() && table[it->second].ID == id)
    return static_cast<std::ptrdiff_t>(it->second);
  // A miss (an unknown id, which the load reports) or an entry changed in
  // place: the table answers, and the index is made anew.
  Rebuild(table);
  auto found = std::find_if(table.begin(), table.end(), [&id](const ObjectInfo& e) { return e.ID == id; });
  return found == table.end() ? -1 : found - table.begin();
}

// ---- Saving and loading references ------------------------------------------------

std::string UniqueIDManager::SaveReference(const UniqueID* component) {
  return component != nullptr ? component->ID : std::string("null");
}

// Components answer their own ID and get no table entry. Other objects must be ISavable: the first
// request stores the data and returns a new id, and later ones raise the counter and return the
// same id.
std::string UniqueIDManager::SaveReference(const std::shared_ptr<platform::Reflectable>& object) {
  if (!object) return "null";
  if (const auto* u = dynamic_cast<const UniqueID*>(object.get())) return u->ID;
  const auto* savable = dynamic_cast<const ISavable*>(object.get());
  if (savable == nullptr) {
    platform::Log::Error(Concat("Unknown Type [", baselib::FullClassName(typeid(*object)), "]"));
    return "null";
  }
  // This check has to come before the table lookup, since an object still being saved has no entry
  // yet. Without it, two objects that refer to each other would save one another without end.
  if (auto it = stackOverflowProtection.find(savable); it != stackOverflowProtection.end()) {
    Log(LogType::SaveGame, Concat("Found circular dependencies: ", it->second));
    // Counted like any other reference, so that loading ends at 0.
    ++m_cycleReferences[it->second];
    return it->second;
  }
  if (const std::ptrdiff_t at = m_referenceIndex.FindObject(objects_to_save, object.get()); at >= 0) {
    ObjectInfo& e = objects_to_save[static_cast<std::size_t>(at)];
    ++e.counter;
    return e.ID;
  }
  const std::string id = Concat(kObjectPrefix, platform::num::FormatInt(NextObjectId()));
  // Registered before Save runs, so that a nested request for the same object finds the id.
  stackOverflowProtection[savable] = id;
  ObjectInfo info(id, object);
  info.counter = 1;
  try {
    info.data = ObjectSave::Save(object);
  } catch (...) {
    // Without this, a later attempt to save the object would be taken for a cycle and return an id
    // that has no entry.
    stackOverflowProtection.erase(savable);
    throw;
  }
  // References met during the object's own save are added now. If A refers to B and B back to A, A
  // ends with 1 + 1 = 2 and B with 1, and B stands before A in the table.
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
  // The lookup ignores the kind of entry: an object already stored by SaveReference keeps that id
  // and isn't serialized a second time.
  if (const std::ptrdiff_t at = m_referenceIndex.FindObject(objects_to_save, object.get()); at >= 0) {
    ObjectInfo& e = objects_to_save[static_cast<std::size_t>(at)];
    ++e.counter;
    return e.ID;
  }
  const std::string id = Concat(kSerializedPrefix, platform::num::FormatInt(NextObjectId()));
  ObjectInfo info(id, object);
  info.counter = 1;
  info.data = ObjectSave::Serialize(object);
  objects_to_save.push_back(std::move(info));
  Log(LogType::SaveGame, Concat("Create new Object to save: ", id, " Type: ", baselib::ShortClassName(typeid(*object))));
  return id;
}

// Creates the object at the first request and hands out the same one afterwards, lowering the
// entry's counter each time. An entry saved with counter 2 goes to 1, then to 0.
std::shared_ptr<platform::Reflectable> UniqueIDManager::LoadReference(const Str& idText) {
  if (!idText || idText->empty() || *idText == "null") return nullptr;
  const std::string& id = *idText;
  const bool plain = id.starts_with(kObjectPrefix);
  const bool serialized = id.starts_with(kSerializedPrefix);
  // An id with neither prefix is taken as the ID of a registered component, which the result
  // doesn't own.
  if (!plain && !serialized) return Unowned(GetObjectByUniqueID(id));

  std::ptrdiff_t at = -1;
  // Also records the position in at, which NoteObject needs later. The returned pointer goes into
  // the vector, so it is valid only until the table grows.
  auto find = [this, &id, &at]() -> ObjectInfo* {
    at = m_referenceIndex.FindId(objects_to_save, id);
    return at < 0 ? nullptr : &objects_to_save[static_cast<std::size_t>(at)];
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
    // A pointer of its own to the data, because entry may dangle once nested loads append to the
    // table.
    const Ptr<XmlData> data = entry->data;
    if (plain) {
      try {
        // Publishes the object under its id while Load is still running; this is what the cycle
        // branch above finds.
        object = ObjectSave::Load(data, [this, &id](const std::shared_ptr<platform::Reflectable>& created) {
          Load_stackOverflowProtection[id] = created;
        });
      } catch (...) {
        // A failed load leaves neither a half-made object here nor a Reference in the entry, so
        // the next request starts again from the data.
        Load_stackOverflowProtection.erase(id);
        throw;
      }
      Load_stackOverflowProtection.erase(id);
    } else {
      object = ObjectSave::Desiralize(data);
    }
    // Loading may have added entries: find this one again.
    entry = find();
    // If the entry has vanished during the load, the object is still returned, just without being
    // shared or counted.
    if (entry == nullptr) return object;
    entry->Reference = object;
    // The index covered this entry while its Reference was empty. Noting the object now lets a
    // later save find it under this id instead of adding a second entry.
    m_referenceIndex.NoteObject(static_cast<std::size_t>(at), object.get());
  }
  // A counter below zero is logged but doesn't stop the load; the object is returned all the same.
  if (--entry->counter < 0) {
    platform::Log::Error(Concat("The reference counter is below null! this should never happen! ",
                                entry->Reference ? Concat("Type [", baselib::FullClassName(typeid(*entry->Reference)), "]")
                                                 : std::string(),
                                entry->ToString()));
  }
  Log(LogType::LoadGame, Concat("Loaded object to save: ", id));
  return entry->Reference;
}
