/*
 * Keeps the table that maps id strings to components, and builds scene objects from templates
 * while giving the components inside them numbered ids. Components enter through RegisterID and
 * leave through UnregisterID; CreateRuntimeObject first pushes a creation record, so that
 * registrations running during the build can find their number. Both bookkeeping containers pair
 * an ordered list with a hash index, leave gaps on removal and close them later in one pass. A
 * component's ID is also its key in the table, so code that changes a registered ID has to move
 * the entry with it. The last functions turn ids stored in XmlData back into components.
 */
#include "baselib/UniqueIDManager.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

namespace engine = platform::engine;
using platform::Concat;

namespace {

constexpr std::string_view kRuntimePrefix = "RuntimeID_";

// typeid on a reference to a polymorphic object gives the dynamic type, so ids carry the derived
// class's name.
std::string ClassOf(const UniqueID& u) { return baselib::ShortClassName(typeid(u)); }

}  // namespace

// ---- LoadingException --------------------------------------------------------

LoadingException::LoadingException(const UniqueID* c, std::string message, Where where)
    : platform::Exception(std::move(message), where), component(const_cast<UniqueID*>(c)) {
  // The texts are copied now because the handle is weak: ToString can still name the component
  // after it has been destroyed. A null c leaves all three empty.
  if (c != nullptr) {
    m_id = c->ID;
    m_class = baselib::ShortClassName(typeid(*c));
    m_object = c->GetGameObject() != nullptr ? c->Name() : std::string();
  }
}

std::string LoadingException::ToString() const {
  return Concat("Loading ID [", m_id, "] component [", m_class, "] GO [", m_object, "] Msg: ", MessageText());
}

// ---- Small records -------------------------------------------------------------

std::string UniqueIDManager::ObjectInfo::ToString() const {
  // Dereferencing a null pointer inside typeid would throw std::bad_typeid, hence the test first.
  std::string text = Reference ? baselib::FullClassName(typeid(*Reference)) : std::string("null");
  return Concat("ID [", ID, "] -> ", text);
}

// The block is matched by address, so a second call finds nothing and changes nothing. A block
// that outlives its registry has a null owner and is left alone.
void UniqueIDManager::BlockInfo::Free() {
  UniqueIDManager* owner = m_owner.Get();
  if (owner == nullptr) return;
  auto& list = owner->m_blockSaveList;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& b) { return b.get() == this; }), list.end());
}

// ---- The instance --------------------------------------------------------------

UniqueIDManager::~UniqueIDManager() = default;

UniqueIDManager* UniqueIDManager::Existing() { return s_instance.Get(); }

UniqueIDManager* UniqueIDManager::Instance() {
  if (UniqueIDManager* live = s_instance.Get()) return live;
  if (s_initialized) return nullptr;
  // Set before the object is made: a call that re-enters Instance during the creation gets null,
  // or the new registry once its Awake has run, instead of making a second one.
  s_initialized = true;
  engine::GameObject* go = engine::GameObject::Create("UniqueIDManager");
  UniqueIDManager* created = go->AddComponent<UniqueIDManager>();
  // During a template or scene build Awake waits for the build's end; the
  // caller needs the registry now.
  if (!s_instance.Get()) s_instance = created;
  return s_instance.Get();
}

UniqueIDManager& UniqueIDManager::Required() {
  UniqueIDManager* registry = Instance();
  if (registry == nullptr) throw platform::InvalidOperationException("There is no identity registry.");
  return *registry;
}

// The newest registry takes over the handle even while an earlier one still lives.
void UniqueIDManager::Awake() { s_instance = this; }

void UniqueIDManager::ResetStatics() {
  s_initialized = false;
  s_instance.Reset();
  pathToLoad.reset();
}

// ---- Registration --------------------------------------------------------------

const UniqueIDManager::Creation* UniqueIDManager::CreationOf(const UniqueID& u) const {
  const engine::Transform* t = u.GetTransform();
  // The innermost creation is asked first: while object 5 is built inside object 4, a component
  // below both roots gets number 5. Records whose root is not known yet are passed over. The
  // returned pointer goes stale when m_creating grows or shrinks.
  for (auto it = m_creating.rbegin(); it != m_creating.rend(); ++it) {
    const engine::GameObject* root = it->root.Get();
    if (root != nullptr && t->IsChildOf(root->GetTransform())) return &*it;
  }
  return nullptr;
}

std::string UniqueIDManager::CurrentRuntimeIDPrefix() const {
  // This takes the innermost record without looking at any hierarchy, unlike CreationOf. Number 7
  // gives "RuntimeID_7".
  if (m_creating.empty()) return std::string();
  return Concat(kRuntimePrefix, platform::num::FormatInt(m_creating.back().number));
}

// Inside a hierarchy being created even an authored id is replaced: number 7, object Door and
// class Lever give "RuntimeID_7_Door_Lever". The id must be final before the look-up below, since
// it becomes the key.
void UniqueIDManager::RegisterID(UniqueID* u) {
  if (u == nullptr) return;
  // Only components inside the hierarchy being created become runtime
  // objects; a manager made on demand meanwhile keeps its own id.
  if (const Creation* c = CreationOf(*u))
    u->ID = Concat(kRuntimePrefix, platform::num::FormatInt(c->number), "_", u->Name(), "_", ClassOf(*u));
  if (u->ID.empty()) u->ID = Concat("Runtime_", u->Name(), "_", ClassOf(*u));
  if (const baselib::Tracked<UniqueID>* held = m_registered.Find(u->ID)) {
    // A taken id leaves u unregistered; the earlier component keeps it.
    const UniqueID* holder = held->Get();
    // Registering the same component twice is harmless and not reported as a duplicate, even with
    // ShowIDErrors set.
    if (held->Is(u)) return;
    // holder is null when the entry has outlived its component. Such an entry still keeps the id
    // taken until it is removed.
    if (ShowIDErrors)
      throw platform::Exception(Concat("The id [", u->ID, "] is already registered as GO [",
                                       holder != nullptr ? holder->Name() : std::string("null"), "] Component [",
                                       holder != nullptr ? ClassOf(*holder) : std::string("null"), "]"));
    return;
  }
  m_registered.Set(u->ID, baselib::Tracked<UniqueID>(u));
}

// Removes the id whoever holds it, whereas UnregisterID first checks that the component is the
// holder.
void UniqueIDManager::Forget(const std::string& id) {
  m_registered.Remove(id);
  m_runtimeObjects.RemoveId(id);
}

void UniqueIDManager::UnregisterID(UniqueID* u) {
  try {
    if (u == nullptr) return;
    // Removed here before, and no entry set anywhere since: nothing to find.
    if (u->m_removedBy == this && u->m_setsAtRemoval == RegistrationList::Sets()) return;
    // A duplicate that never got the id must not evict the one that has it.
    if (!m_registered.RemoveHeldBy(u->ID, u)) return;
    // These two fields feed the shortcut above. A later Set in any registry raises the count, so
    // the shortcut no longer applies and the next call looks the id up again.
    u->m_removedBy = this;
    u->m_setsAtRemoval = RegistrationList::Sets();
    m_runtimeObjects.RemoveId(u->ID);
  } catch (const std::exception& e) {
    platform::Log::Error(Concat("Exception during Unregister ID: ", e.what()));
    throw;
  }
}

// A destroyed component whose entry is still there also gives null, so null does not prove that
// the id is free.
UniqueID* UniqueIDManager::GetObjectByUniqueID(const Str& id) const {
  if (platform::IsNullOrEmpty(id)) return nullptr;
  const baselib::Tracked<UniqueID>* held = m_registered.Find(*id);
  return held != nullptr ? held->Get() : nullptr;
}

void UniqueIDManager::Rename(UniqueID* u, const std::string& newID) {
  if (u == nullptr) throw platform::ArgumentNullException("u");
  const baselib::Tracked<UniqueID>* held = m_registered.Find(u->ID);
  // Holding the right text is not enough: a duplicate carries the same ID but is not the component
  // registered under it.
  if (held == nullptr || !held->Is(u)) {
    throw platform::Exception(Concat("Trying to rename the ID [", u->ID, "] of GO [", u->Name(), "] Component [",
                                     baselib::FullClassName(typeid(*u)), "] , which is not registered"));
  }
  if (newID == u->ID) return;
  // Checked before anything changes: a taken id leaves the component as it was.
  if (m_registered.ContainsKey(newID)) throw platform::Exception(Concat("The key [", newID, "] is already registered"));
  // The old key is read from u->ID, so it has to go before the ID changes. The component then
  // moves to the end of the registration order.
  m_registered.Remove(u->ID);
  u->ID = newID;
  m_registered.Set(newID, baselib::Tracked<UniqueID>(u));
}

void UniqueIDManager::IgnoreUniqueID(const std::string& id) {
  Log(LogType::GSM, Concat("Ignore uID [", id, "]"));
  Forget(id);
}

void UniqueIDManager::IgnoreUniqueIDs(const std::vector<std::string>& ids) {
  for (const std::string& id : ids) IgnoreUniqueID(id);
}

void UniqueIDManager::CheckRegisteredComponents() {
  // Ids are collected first because removing an entry can shrink or compact the order that the
  // loop is walking.
  std::vector<std::string> gone;
  for (const auto& [id, handle] : m_registered) {
    if (!handle) gone.push_back(id);
  }
  for (const std::string& id : gone) {
    platform::Log::Error(Concat("The registered ID [", id,
                                "] does not exist anymore. We will delete for you now, but this is most likely an "
                                "error that should be fixed"));
  }
  // Removal comes before the runtime check, so a runtime entry whose component was just dropped is
  // reported too. The runtime entry itself stays in its list.
  for (const std::string& id : gone) m_registered.Remove(id);
  for (const RuntimeObjectEntry& e : m_runtimeObjects) {
    if (!m_registered.ContainsKey(e.ID))
      platform::Log::Error(Concat("Runtime object [", e.ID, "] is not present in the current scene"));
  }
}

// ---- Registered components -----------------------------------------------------

const baselib::Tracked<UniqueID>* UniqueIDManager::RegistrationList::Find(const std::string& id) const {
  // The pointer stays good until this entry is removed: nodes of an unordered_map do not move on a
  // rehash. m_order relies on the same guarantee.
  const auto found = m_byId.find(id);
  return found == m_byId.end() ? nullptr : &found->second;
}

void UniqueIDManager::RegistrationList::Set(const std::string& id, baselib::Tracked<UniqueID> held) {
  // Replacements count as well, since they too can make a list name a component it did not name
  // before. UnregisterID's shortcut depends on this.
  ++s_sets;
  // try_emplace leaves held alone when the id is there.
  const auto [at, added] = m_byId.try_emplace(id, std::move(held), m_order.size());
  if (!added) {
    // The cast assigns the Tracked part alone, so the slot keeps its place in the order.
    static_cast<baselib::Tracked<UniqueID>&>(at->second) = std::move(held);
    return;
  }
  // The slot was given m_order.size() as its place, which is the index this push_back fills.
  m_order.push_back(&*at);
}

bool UniqueIDManager::RegistrationList::Remove(const std::string& id) {
  const auto found = m_byId.find(id);
  if (found == m_byId.end()) return false;
  Erase(found);
  return true;
}

// The match goes by life token, so it also works for a component that is already being destroyed,
// when its handle gives null.
bool UniqueIDManager::RegistrationList::RemoveHeldBy(const std::string& id, const UniqueID* u) {
  const auto found = m_byId.find(id);
  if (found == m_byId.end() || !found->second.Is(u)) return false;
  Erase(found);
  return true;
}

void UniqueIDManager::RegistrationList::Erase(Index::iterator at) {
  const std::size_t place = at->second.place;
  m_order[place] = nullptr;
  // The entry goes once the list is whole again: its component's handle
  // and token are the last things released.
  Slot gone = std::move(at->second);
  m_byId.erase(at);
  if (place + 1 == m_order.size()) {
    // The last place, and the vacant ones before it, go at once.
    while (!m_order.empty() && m_order.back() == nullptr) m_order.pop_back();
  } else if (m_order.size() - m_byId.size() > m_byId.size()) {
    // With A to E registered, removing B and C leaves 2 gaps against 3 entries and nothing moves;
    // removing A makes it 3 against 2, and the order closes up to D, E.
    Compact();
  }
}

void UniqueIDManager::RegistrationList::Compact() {
  std::size_t to = 0;
  for (Entry* entry : m_order) {
    if (entry == nullptr) continue;
    // Erase uses place as an index into m_order, so it must change together with the pointer's
    // position.
    entry->second.place = to;
    m_order[to++] = entry;
  }
  m_order.resize(to);
}

void UniqueIDManager::RegistrationList::Clear() {
  m_order.clear();
  m_byId.clear();
}

// ---- Runtime objects -----------------------------------------------------------

const std::vector<UniqueIDManager::RuntimeObjectEntry>& UniqueIDManager::RuntimeObjectList::Entries() const {
  // Even this const read can move entries. Do not hold a reference or iterator into the list
  // across RemoveId or Append.
  if (m_vacantCount > 0) Compact();
  return m_entries;
}

std::size_t UniqueIDManager::RuntimeObjectList::PlaceOf(std::uint64_t n) const {
  // n must be a number still in the list. With numbers 0, 3, 4 left after a compaction, number 3
  // is found at place 1.
  return static_cast<std::size_t>(std::lower_bound(m_numbers.begin(), m_numbers.end(), n) - m_numbers.begin());
}

void UniqueIDManager::RuntimeObjectList::Append(RuntimeObjectEntry entry) {
  const std::uint64_t n = m_nextNumber++;
  // The ID is read before entry is moved from on the next line. The new number is larger than all
  // earlier ones, so appending keeps the id's list ascending.
  m_byId[entry.ID].push_back(n);
  m_entries.push_back(std::move(entry));
  m_numbers.push_back(n);
  // An empty m_vacant means that there are no gaps; once flags exist, they must grow with the
  // entries.
  if (!m_vacant.empty()) m_vacant.push_back(false);
}

void UniqueIDManager::RuntimeObjectList::RemoveId(const std::string& id) {
  const auto found = m_byId.find(id);
  if (found == m_byId.end()) return;
  if (m_vacant.empty()) m_vacant.assign(m_entries.size(), false);
  for (std::uint64_t n : found->second) {
    const std::size_t at = PlaceOf(n);
    m_vacant[at] = true;
    m_entries[at] = RuntimeObjectEntry();
  }
  // Counted before the erase, which destroys the list of numbers being measured.
  m_vacantCount += found->second.size();
  m_byId.erase(found);
  // Of 5 entries, 2 vacant places are left for now (2 against 3), while a third triggers the pass
  // (3 against 2).
  if (m_vacantCount > m_entries.size() - m_vacantCount) Compact();
}

bool UniqueIDManager::RuntimeObjectList::RenameFirst(const std::string& oldId, const std::string& newId) {
  const auto found = m_byId.find(oldId);
  if (found == m_byId.end()) return false;
  // The numbers are ascending, so the front one belongs to the entry created first.
  const std::uint64_t n = found->second.front();
  found->second.erase(found->second.begin());
  if (found->second.empty()) m_byId.erase(found);
  m_entries[PlaceOf(n)].ID = newId;
  std::vector<std::uint64_t>& numbers = m_byId[newId];
  // newId may already have entries on both sides: with 2 and 6 there, number 4 goes between them.
  // Appending would break the ascending order that RenameFirst relies on.
  numbers.insert(std::lower_bound(numbers.begin(), numbers.end(), n), n);
  return true;
}

// m_nextNumber runs on, as the numbers need to be ascending but not to start at 0.
void UniqueIDManager::RuntimeObjectList::Clear() {
  m_entries.clear();
  m_numbers.clear();
  m_vacant.clear();
  m_vacantCount = 0;
  m_byId.clear();
}

void UniqueIDManager::RuntimeObjectList::Compact() const {
  // The entries that stay keep their numbers, and so their order: the index
  // needs no change.
  std::size_t to = 0;
  // Both callers come here with at least one vacant place, so m_vacant has a flag for each entry.
  for (std::size_t from = 0; from < m_entries.size(); ++from) {
    if (m_vacant[from]) continue;
    // Skips moving an entry onto itself, which could lose its strings.
    if (to != from) {
      m_entries[to] = std::move(m_entries[from]);
      m_numbers[to] = m_numbers[from];
    }
    ++to;
  }
  m_entries.resize(to);
  m_numbers.resize(to);
  m_vacant.clear();
  m_vacantCount = 0;
}

engine::GameObject* UniqueIDManager::CreateRuntimeObject(const engine::Template& original,
                                                         const engine::Vector3& position,
                                                         const engine::Quaternion& rotation,
                                                         engine::Transform* parent, const std::string& key) {
  // The number is used up even if the creation fails.
  const int n = m_objectIdCounter++;
  m_creating.push_back(Creation{n, {}});
  const std::size_t depth = m_creating.size();
  struct Pop {
    std::vector<Creation>& stack;
    std::size_t depth;
    // Runs on a normal return and on an exception alike, so a failed build leaves no record that
    // later registrations could match.
    ~Pop() { stack.resize(depth - 1); }
  } pop{m_creating, depth};
  // The wrapper learns the copy's root before any creation callback runs, so
  // registration can tell the new hierarchy from objects made meanwhile.
  engine::Template wrapper(original.Key(), original.Name(), [this, depth, &original](engine::GameObject& root) {
    // The record is reached by index because a nested creation may make the vector reallocate,
    // which would leave a reference dangling.
    m_creating[depth - 1].root = &root;
    original.Build(root);
  });
  engine::GameObject* clone = engine::Object::Instantiate(wrapper, position, rotation, parent);
  RuntimeObjectEntry entry;
  entry.Path = key;
  // Read after Instantiate, so that an id given during the build is the one listed. A root without
  // a UniqueID is listed with an empty ID.
  if (UniqueID* rootId = clone->GetComponent<UniqueID>()) entry.ID = rootId->ID;
  m_runtimeObjects.Append(std::move(entry));
  return clone;
}

engine::GameObject* UniqueIDManager::Instantiate(const std::string& path) {
  return Instantiate(path, engine::Vector3(), engine::Quaternion(), nullptr);
}

engine::GameObject* UniqueIDManager::Instantiate(const std::string& path, const engine::Vector3& position,
                                                 const engine::Quaternion& rotation, engine::Transform* parent) {
  const engine::Template* original = engine::TemplateCatalogue::Load(path);
  if (original == nullptr) throw platform::Exception(Concat("Could not find the resource [", path, "]"));
  return CreateRuntimeObject(*original, position, rotation, parent, path);
}

engine::Routine UniqueIDManager::InstantiateAsync(std::string key, engine::Vector3 position,
                                                  engine::Quaternion rotation, engine::Transform* parent) {
  // Loading can take several frames in which the parent may be destroyed, so it is held weakly.
  engine::Handle<engine::Transform> parentHandle(parent);
  // Tells "no parent was asked for" from "the parent has died", as the handle is null in both
  // cases.
  const bool hadParent = parent != nullptr;
  auto request = engine::TemplateCatalogue::LoadAsync(key);
  while (!request->IsDone()) {
    platform::Log::Info(
        Concat("UniqueIDManager Loading parvane: ", key, " ", platform::num::FormatGeneral(request->Progress())));
    co_yield nullptr;
  }
  const engine::Template* original = request->Result();
  if (original == nullptr) throw platform::Exception(Concat("Could not find the ressource with key [", key, "]"));
  // Looked up after the wait, since the registry may have changed while the template was loading.
  UniqueIDManager* registry = &Required();
  if (hadParent && !parentHandle) throw platform::InvalidOperationException("The parent has been destroyed.");
  engine::GameObject* created = registry->CreateRuntimeObject(*original, position, rotation, parentHandle.Get(), key);
  co_yield engine::Handle<engine::GameObject>(created);
}

engine::GameObject* UniqueIDManager::InstantiateUniqueIDObject(const Str& name) {
  engine::GameObject* go = Instantiate("Prefabs/UniqueIDObject");
  // Ids given during Instantiate were built from the object's earlier name; the new name does not
  // enter them.
  if (name) go->SetName(*name);
  return go;
}

void UniqueIDManager::Destroy(UniqueID* component) {
  if (component == nullptr) return;
  engine::GameObject* go = component->GetGameObject();
  // Unregistering first frees the ids before the engine destroys anything. The destruction hook's
  // later call can then end at the shortcut in UnregisterID.
  for (UniqueID* u : go->GetComponentsInChildren<UniqueID>()) UnregisterID(u);
  engine::Object::Destroy(go);
}

void UniqueIDManager::SetObjectID(engine::GameObject* object, int objectID) {
  if (object == nullptr) return;
  for (UniqueID* u : object->GetComponentsInChildren<UniqueID>()) {
    // A copy, because u->ID is overwritten below while the old id is still needed.
    const std::string oldId = u->ID;
    if (!oldId.starts_with(kRuntimePrefix))
      throw platform::Exception("You can only change the object ID of runtime objects");
    // Parts from the third on keep the object and class names, "_" included.
    std::string newId = Concat(kRuntimePrefix, platform::num::FormatInt(objectID));
    // The search starts behind the prefix, so it finds the "_" after the number: with objectID 12,
    // "RuntimeID_7_Red_Door_Lever" becomes "RuntimeID_12_Red_Door_Lever".
    std::size_t second = oldId.find('_', kRuntimePrefix.size());
    if (second != std::string::npos) newId += oldId.substr(second);
    const baselib::Tracked<UniqueID>* held = m_registered.Find(oldId);
    if (held != nullptr && held->Is(u)) {
      m_registered.Remove(oldId);
    } else {
      platform::Log::Error(Concat("Did not found the game object for ID [", oldId, "] in the registeredComponents list"));
    }
    // A component without a runtime entry of its own, such as one on a child object, makes this
    // return false, which is no error.
    m_runtimeObjects.RenameFirst(oldId, newId);
    u->ID = newId;
    // The old key is gone by now, so renumbering to the same number does not clash with itself. If
    // another component has newId, it keeps it and u stays unregistered.
    if (m_registered.ContainsKey(newId)) {
      platform::Log::Error(Concat("RegisteredComponents already contains key: ", newId));
    } else {
      m_registered.Set(newId, baselib::Tracked<UniqueID>(u));
    }
  }
}

int UniqueIDManager::GetObjectID(const std::string& id) {
  if (!id.starts_with(kRuntimePrefix))
    throw platform::Exception(Concat("You can only change the object ID of runtime objects. ID [", id, "]"));
  const std::size_t start = kRuntimePrefix.size();
  // For "RuntimeID_42_Door_Lever" start is 10 and end is 12, so "42" is parsed. Without a further
  // "_" the whole rest is taken.
  const std::size_t end = id.find('_', start);
  return XmlData::ParseInt(std::string_view(id).substr(start, end == std::string::npos ? end : end - start));
}

// ---- Run level, reset, log, blocks ---------------------------------------------

void UniqueIDManager::Reset() {
  m_registered.Clear();
  objects_to_save.clear();
  // The index remembers positions in objects_to_save, which were just made void.
  m_referenceIndex.Forget();
  m_runtimeObjects.Clear();
  // Assigned directly, so this change does not go through SetStateDONOTUSE. Held save blocks also
  // survive a reset.
  m_state = GameStates::Resetted;
  LogText.clear();
  m_objectIdCounter = 0;
}

void UniqueIDManager::AppendLog(const std::string&) {
  // Only the engine's editor keeps the load log; the game never runs inside it.
}

void UniqueIDManager::Log(LogType type, const std::string& text) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (Logger) Logger(type, text);
}

std::shared_ptr<UniqueIDManager::BlockInfo> UniqueIDManager::BlockSave(std::string reason) {
  auto block = std::make_shared<BlockInfo>();
  block->Setinfo(std::move(reason));
  block->block_id_DONOTUSE = platform::num::FormatInt(NextObjectId());
  block->m_owner = this;
  // The list shares ownership, so dropping the returned pointer does not release the block; the
  // holder must call Free.
  m_blockSaveList.push_back(block);
  return block;
}

// ---- Id helpers of the saved-state tree ----------------------------------------

Ptr<XmlData> XmlData::Add(const std::string& key, const UniqueID* component) {
  if (component == nullptr) return nullptr;
  return Add(key, Str(component->ID));
}

UniqueID* XmlData::GetUniqueID(const std::string& key, const std::function<void(UniqueID*)>& callback) const {
  const Ptr<XmlData>* child = Sub.Find(key);
  // A key can be present with a null child, so both are tested.
  if (child == nullptr || !*child) return nullptr;
  return (*child)->GetUniqueID(callback);
}

UniqueID* XmlData::GetUniqueID(const std::function<void(UniqueID*)>& callback) const {
  if (platform::IsNullOrEmpty(Data)) return nullptr;
  // Existing is used so that a mere look-up does not create a registry.
  UniqueIDManager* registry = UniqueIDManager::Existing();
  UniqueID* found = registry != nullptr ? registry->GetObjectByUniqueID(Data) : nullptr;
  // The callback runs at once, before the return, and is skipped when the id is not found; nothing
  // is retried later.
  if (found != nullptr && callback) callback(found);
  return found;
}
