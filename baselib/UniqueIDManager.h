#pragma once

// The identity registry of persistent components (ids, objects made at run
// time, look-ups, run level) and its load error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/GameStates.h"
#include "baselib/ISavable.h"
#include "baselib/SerializableDictionary.h"
#include "baselib/Tracked.h"
#include "baselib/UniqueID.h"
#include "baselib/XmlData.h"
#include "platform/core/Exception.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class GameObject;
class Template;
class Transform;
}  // namespace platform::engine

// The error a component raises when it cannot restore itself from a save.
class LoadingException : public platform::Exception {
public:
  LoadingException(const UniqueID* component, std::string message, Where where = Where::current());
  const char* TypeName() const override { return "LoadingException"; }
  std::shared_ptr<const platform::Exception> Clone() const override {
    return std::make_shared<LoadingException>(*this);
  }
  // "Loading ID [" + ID + "] component [" + class + "] GO [" + object + "] Msg: " + message.
  std::string ToString() const override;

  // The component that failed (a weak handle: it may be gone by now).
  platform::engine::Handle<UniqueID> component;

private:
  std::string m_id, m_class, m_object;
};

// The identity registry: maps ids to persistent components, gives ids to
// components without one, numbers the objects created at run time so that a
// save game can create them again, answers look-ups by id and by class and
// keeps the run level. One live instance (the newest created).
class UniqueIDManager : public platform::engine::ScriptBehaviour {
public:
  // Kinds of the lines handed to Logger.
  enum class LogType { GSM = 0, SaveGame = 1, LoadGame = 2 };

  // One object created at run time, written in the save file.
  struct RuntimeObjectEntry : platform::Reflectable {
    // The resource path or content key the object was created from.
    std::string Path;
    // The id of the UniqueID on the created object's root.
    std::string ID;
  };

  // One saved plain object of the reference table.
  struct ObjectInfo : platform::Reflectable {
    ObjectInfo() = default;
    ObjectInfo(std::string id, std::shared_ptr<platform::Reflectable> reference)
        : Reference(std::move(reference)), ID(std::move(id)) {}
    // The live object (never written).
    std::shared_ptr<platform::Reflectable> Reference;
    // References written during the save; counted down while loading.
    int counter = 0;
    // "ObjectReference_" + n or "SerializedObjectReference_" + n.
    std::string ID;
    // The object's saved form.
    Ptr<XmlData> data;
    // "ID [" + ID + "] -> " + the object's own text.
    std::string ToString() const;
  };

  // A held save block: saving waits while any is held.
  class BlockInfo {
  public:
    // Why saving must wait.
    const std::string& info() const { return m_info; }
    void Setinfo(std::string text) { m_info = std::move(text); }
    // The block's number (from the object id counter).
    std::string block_id_DONOTUSE;
    // Releases the block (removes it from the registry's list).
    void Free();

  private:
    friend class UniqueIDManager;
    std::string m_info;
    platform::engine::Handle<UniqueIDManager> m_owner;
  };

  // Duplicate ids raise an exception instead of being ignored.
  bool ShowIDErrors = false;
  // Save games are written compressed.
  bool CompressSaveGames = false;
  // Folder of the save games.
  Str SaveGamePath;
  // Receives the registry's and the save game's log lines.
  std::function<void(LogType, const std::string&)> Logger;
  // The load log (grows only inside the engine's editor, which we never run in).
  std::string LogText;
  // True from the request of a save until its file is written.
  bool Saving = false;
  // The save file to load after the next scene load; none: no load pending.
  static inline Str pathToLoad;

  UniqueIDManager() = default;
  ~UniqueIDManager() override;

  // The live registry. When there is none and none was ever made in this
  // process, creates the scene object "UniqueIDManager" with a registry;
  // after that a missing registry is never created again (null until a scene
  // brings its own).
  static UniqueIDManager* Instance();
  // The live registry, without creating one.
  static UniqueIDManager* Existing();
  // Instance(), or InvalidOperationException when there is none.
  static UniqueIDManager& Required();

  // Registers u: during the creation of a runtime object a component inside
  // that object's hierarchy gets "RuntimeID_" + n + "_" + object + "_" +
  // class; an empty id becomes "Runtime_" + object + "_" + class. A taken id
  // leaves u unregistered (with ShowIDErrors: raises).
  void RegisterID(UniqueID* u);
  // Removes u's id (and the runtime entries of that id), but only when u is
  // the component registered under it.
  void UnregisterID(UniqueID* u);
  // The registered component; null for an empty or unregistered id.
  UniqueID* GetObjectByUniqueID(const Str& id) const;
  // Every registered component that is a T, in registry order.
  template <class T>
  std::vector<T*> GetUniqueIDComponents() const {
    std::vector<T*> found;
    for (const auto& [id, handle] : m_registered) {
      if (auto* t = dynamic_cast<T*>(handle.Get())) found.push_back(t);
    }
    return found;
  }
  // Moves a registered component to newID. A taken newID or an unregistered
  // component raises and changes nothing.
  void Rename(UniqueID* u, const std::string& newID);

  // Creates a runtime object from the template at the resource path; none
  // there raises "Could not find the resource [" + path + "]".
  platform::engine::GameObject* Instantiate(const std::string& path);
  platform::engine::GameObject* Instantiate(const std::string& path, const platform::engine::Vector3& position,
                                            const platform::engine::Quaternion& rotation,
                                            platform::engine::Transform* parent);
  // A routine that loads the template by content key across frames and
  // creates the runtime object; its last yielded value is the new object as
  // a platform::engine::Handle<platform::engine::GameObject>. A missing
  // template raises "Could not find the ressource with key [" + key + "]".
  static platform::engine::Routine InstantiateAsync(std::string key, platform::engine::Vector3 position,
                                                    platform::engine::Quaternion rotation,
                                                    platform::engine::Transform* parent);
  // Creates the runtime object "Prefabs/UniqueIDObject" and names it (when a
  // name is given).
  platform::engine::GameObject* InstantiateUniqueIDObject(const Str& name = std::nullopt);
  // Unregisters every UniqueID on the component's object and its active
  // descendants, then destroys the object.
  void Destroy(UniqueID* component);
  // Forgets an id: the component lives on but is neither found nor saved.
  void IgnoreUniqueID(const std::string& id);
  void IgnoreUniqueIDs(const std::vector<std::string>& ids);
  // Drops destroyed components from the registry (logged as errors) and
  // reports runtime entries whose id is not registered.
  void CheckRegisteredComponents();

  // Renumbers the runtime ids on the object and its active descendants to
  // object number objectID.
  void SetObjectID(platform::engine::GameObject* object, int objectID);
  // The number part of a runtime id.
  static int GetObjectID(const std::string& id);

  // The run level.
  GameStates State() const { return m_state; }
  // Changes the run level (also to the same one) and announces it on the
  // event bus: GameStateChanged, then GameRunning for Running or
  // GameRunlevel3 for RunLevel3. Internal to the base library: the game
  // calls it from its scenario start only.
  void SetStateDONOTUSE(GameStates s);
  // True unless a save game is being loaded.
  static bool FirstRun() { return platform::IsNullOrEmpty(pathToLoad); }
  // Empties the registry and the runtime objects, sets the run level to
  // Resetted and starts the object numbers at 0 again.
  void Reset();

  // Appends a line to LogText inside the engine's editor (never here).
  void AppendLog(const std::string& text);
  // Hands the line to Logger when one is set.
  void Log(LogType type, const std::string& text);

  // Takes a save block; saving waits until it is freed.
  std::shared_ptr<BlockInfo> BlockSave(std::string reason);
  // The held save blocks.
  const std::vector<std::shared_ptr<BlockInfo>>& HeldSaveBlocks() const { return m_blockSaveList; }

  // The objects created at run time, in creation order.
  const std::vector<RuntimeObjectEntry>& RuntimeObjects() const { return m_runtimeObjects.Entries(); }
  // The next runtime object number.
  int ObjectIdCounter() const { return m_objectIdCounter; }
  // Takes the next number (runtime objects, saved references, save blocks).
  int NextObjectId() { return m_objectIdCounter++; }
  // True while a runtime object is being created, and the id prefix of the
  // innermost one ("RuntimeID_" + n).
  bool Instantiating() const { return !m_creating.empty(); }
  std::string CurrentRuntimeIDPrefix() const;
  // The number of registered ids.
  std::size_t RegisteredCount() const { return m_registered.Count(); }

  // ---- The reference table of saved plain objects (objects_to_save).

  // A component's reference: its ID.
  static std::string SaveReference(const UniqueID* component);
  // "null" for none; an ISavable gets its table id ("ObjectReference_" + n),
  // stored once however often it is referenced (its saved form is made when
  // it is first met, so the objects it refers to stand before it); a
  // component held this way gives its ID; anything else logs
  // "Unknown Type [..]" and gives "null".
  std::string SaveReference(const std::shared_ptr<platform::Reflectable>& object);
  // The same for an object stored as its own XML text
  // ("SerializedObjectReference_" + n).
  std::string SaveSerializedReference(const std::shared_ptr<platform::Reflectable>& object);
  // The object of a saved id: a table object (created once, on first use;
  // an object being created answers itself, so cycles close), a registered
  // component (a non-owning pointer), or null for "null", "" and unknown ids.
  std::shared_ptr<platform::Reflectable> LoadReference(const Str& id);

  // The reference table and the guards against cycles while saving and loading.
  std::vector<ObjectInfo> objects_to_save;
  std::map<const ISavable*, std::string> stackOverflowProtection;
  std::map<std::string, std::shared_ptr<platform::Reflectable>> Load_stackOverflowProtection;

  // Puts the process-wide state back to a fresh process (tests).
  static void ResetStatics();

  // ---- The save game (SaveGame.h, SaveGame.cpp).

  // The root record of a save file.
  class GSMData;
  // Requests a save under name and answers the path of the file it writes.
  std::string SaveGame(const std::string& name);
  // Deletes a save file (a missing one is logged).
  void DeleteSaveGame(const std::string& path);
  // The stored saves: the ".ksg" files, then the ".kxg" files, each by name.
  std::vector<std::string> GetSavedGames() const;
  // The folder of the save games (SaveGamePath, else the application-data
  // folder + "/KOVANT").
  std::string SaveFolder() const;
  // The load routine for pathToLoad.
  platform::engine::Routine LoadSaveGame();
  // Reads a save file (".kxg" decompressed first).
  static Ptr<GSMData> LoadFromLocation(const std::string& path);
  // Writes the save file.
  void SaveToLocation(const GSMData& data, const std::string& path);
  // The ".kxg" text of an XML text, and back.
  static std::string CompressString(std::string_view text);
  static std::string DecompressString(std::string_view text);
  // The parent link of a component: the id of the UniqueID on its parent
  // object, or empty.
  std::string SaveHierarchy(const UniqueID* component) const;
  // The XML text of a record of class T, and back.
  template <class T>
  static std::string WriteDataToString(const T& data, bool indent);
  template <class T>
  static void WriteDataToXML(const T& data, const std::string& file);
  template <class T>
  static Ptr<T> ReadDataFromString(std::string_view text);
  template <class T>
  static Ptr<T> ReadDataFromXML(const std::string& file);

protected:
  void Awake() override;

private:
  struct Creation {
    int number;
    platform::engine::Handle<platform::engine::GameObject> root;
  };

  platform::engine::Routine SaveRoutine(std::string path);
  void RunLoadPasses(const GSMData& data);

  platform::engine::GameObject* CreateRuntimeObject(const platform::engine::Template& original,
                                                    const platform::engine::Vector3& position,
                                                    const platform::engine::Quaternion& rotation,
                                                    platform::engine::Transform* parent, const std::string& key);
  const Creation* CreationOf(const UniqueID& u) const;
  void Forget(const std::string& id);

  static inline bool s_initialized = false;
  static inline platform::engine::Handle<UniqueIDManager> s_instance;

  int m_objectIdCounter = 0;
  GameStates m_state = GameStates::Initializing;
  // The registered components by id, in registration order (a new id goes
  // last; setting an id that is there replaces its component in place).
  // One hash node per id holds the id, the component and its place in the
  // order: a look-up, and removing the entry it found, hash the id once. A
  // removal leaves its place in the order vacant (the last place and the
  // vacant ones before it go at once); when vacant places outnumber the
  // entries, one pass over the order closes the gaps and tells each entry
  // its new place, so removing every id one by one stays linear.
  class RegistrationList {
  public:
    RegistrationList() = default;
    // The order points into the index's nodes.
    RegistrationList(const RegistrationList&) = delete;
    RegistrationList& operator=(const RegistrationList&) = delete;

    // An entry's component and its place in the order.
    struct Slot : baselib::Tracked<UniqueID> {
      Slot(baselib::Tracked<UniqueID> held, std::size_t at) : baselib::Tracked<UniqueID>(std::move(held)), place(at) {}
      std::size_t place;
    };
    using Entry = std::pair<const std::string, Slot>;

    // Walks the entries in order, over vacant places.
    class const_iterator {
    public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Entry;
      using difference_type = std::ptrdiff_t;
      using reference = const Entry&;
      using pointer = const Entry*;
      const_iterator() = default;
      reference operator*() const { return **m_at; }
      pointer operator->() const { return *m_at; }
      const_iterator& operator++() {
        ++m_at;
        Skip();
        return *this;
      }
      const_iterator operator++(int) {
        const_iterator old = *this;
        ++*this;
        return old;
      }
      friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }

    private:
      friend class RegistrationList;
      const_iterator(Entry* const* at, Entry* const* end) : m_at(at), m_end(end) { Skip(); }
      void Skip() {
        while (m_at != m_end && *m_at == nullptr) ++m_at;
      }
      Entry* const* m_at = nullptr;
      Entry* const* m_end = nullptr;
    };

    const_iterator begin() const { return const_iterator(m_order.data(), m_order.data() + m_order.size()); }
    const_iterator end() const {
      return const_iterator(m_order.data() + m_order.size(), m_order.data() + m_order.size());
    }
    std::size_t Count() const { return m_byId.size(); }
    bool ContainsKey(const std::string& id) const { return m_byId.contains(id); }
    // The component under id, or null when the id is absent.
    const baselib::Tracked<UniqueID>* Find(const std::string& id) const;
    // Replaces the component under id in its place, or appends the entry.
    void Set(const std::string& id, baselib::Tracked<UniqueID> held);
    // The number of Set calls of every list so far: no list can have got an
    // entry naming a component while this number stood.
    static std::uint64_t Sets() { return s_sets; }
    // Removes the entry; false when the id is absent.
    bool Remove(const std::string& id);
    // Removes the entry of id when it names exactly u (alive or dying);
    // false, and nothing changed, otherwise.
    bool RemoveHeldBy(const std::string& id, const UniqueID* u);
    void Clear();

  private:
    using Index = std::unordered_map<std::string, Slot>;
    void Erase(Index::iterator at);
    void Compact();

    Index m_byId;
    // The entries in order; null: a vacant place.
    std::vector<Entry*> m_order;
    // Main thread only, as the registry is.
    static inline std::uint64_t s_sets = 0;
  };
  RegistrationList m_registered;
  // The runtime objects in creation order, with an index from id to places:
  // forgetting an id neither searches nor shifts the list. A removed entry
  // leaves its place vacant until the next read of the list, or until vacant
  // places outnumber the entries; then one pass closes the gaps, keeping the
  // order. Readers always see the plain list, as if entries had been erased.
  // The index names each entry by its number in the order of appending,
  // which closing the gaps leaves as it is, so that pass walks the list
  // alone and never the index; a place is found from its number by a
  // binary search, the numbers of the list being ascending.
  class RuntimeObjectList {
  public:
    // The entries in creation order.
    const std::vector<RuntimeObjectEntry>& Entries() const;
    std::vector<RuntimeObjectEntry>::const_iterator begin() const { return Entries().begin(); }
    std::vector<RuntimeObjectEntry>::const_iterator end() const { return Entries().end(); }
    void Append(RuntimeObjectEntry entry);
    // Removes every entry with that id.
    void RemoveId(const std::string& id);
    // Gives the first entry with oldId the id newId; false when none has oldId.
    bool RenameFirst(const std::string& oldId, const std::string& newId);
    void Clear();

  private:
    void Compact() const;

    // The place of the entry numbered n.
    std::size_t PlaceOf(std::uint64_t n) const;

    mutable std::vector<RuntimeObjectEntry> m_entries;
    // The number of the entry at each place, ascending.
    mutable std::vector<std::uint64_t> m_numbers;
    // Which places are vacant (empty while none is) and how many.
    mutable std::vector<bool> m_vacant;
    mutable std::size_t m_vacantCount = 0;
    // The numbers of the entries of each id, ascending.
    std::unordered_map<std::string, std::vector<std::uint64_t>> m_byId;
    std::uint64_t m_nextNumber = 0;
  };
  RuntimeObjectList m_runtimeObjects;
  // The runtime objects being created, innermost last.
  std::vector<Creation> m_creating;
  std::vector<std::shared_ptr<BlockInfo>> m_blockSaveList;
  // References met while their object was still being saved (a cycle); they
  // count once the object's entry exists.
  std::map<std::string, int> m_cycleReferences;

  // Finds entries of objects_to_save by live object and by id without a
  // search through the table (a save or load meets every shared object
  // once, so a search would make both quadratic in shared objects). The
  // table is a public member, so the index only remembers positions: each
  // answer is checked against the entry it names (a mismatch rebuilds the
  // index), entries appended since the last look-up are indexed on the next
  // one, and a table that shrank is indexed anew. Code that empties or
  // refills the table calls Forget. Answers the first matching entry, as a
  // search in table order would.
  class ReferenceIndex {
  public:
    // The position of the first entry holding object; none: -1.
    std::ptrdiff_t FindObject(const std::vector<ObjectInfo>& table, const platform::Reflectable* object);
    // The position of the first entry with the id; none: -1.
    std::ptrdiff_t FindId(const std::vector<ObjectInfo>& table, const std::string& id);
    // The entry at position now holds object (set in place).
    void NoteObject(std::size_t position, const platform::Reflectable* object);
    // The table was emptied or refilled.
    void Forget();

  private:
    void Sync(const std::vector<ObjectInfo>& table);
    void Rebuild(const std::vector<ObjectInfo>& table);
    std::unordered_map<const platform::Reflectable*, std::size_t> m_byObject;
    std::unordered_map<std::string, std::size_t> m_byId;
    std::size_t m_covered = 0;
  };
  ReferenceIndex m_referenceIndex;
};
