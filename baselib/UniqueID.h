#pragma once

// The base of scene components kept in the save game: a unique ID, Save and
// Load, routines with a result and locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BaseTypes.h"
#include "baselib/SaveGameData.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"

class UniqueIDManager;

// The base of every scene component whose state belongs in the save game.
// It carries a string ID that is unique in the running game: authored, or
// given by the identity registry (UniqueIDManager) at registration.
//
// At creation (Awake) the component registers its id at once when a
// registry exists (as WaitForGSM's first step would, with the routine's
// checks and error logging, but without starting it), else starts
// WaitForGSM, which retries once per frame; then it calls Initialize. When destroyed it unregisters its id (while a registry exists).
// Subclasses that override Initialize, OnDestroy, Save or Load call the base
// operation (Save: nest the base's record in BaseData; Load: hand BaseData
// to the base first).
//
// It is also a Reflectable, so persistent classes can describe themselves in
// the type registry (members marked Save, methods callable by name); such
// registrations use NoFactory(): only the engine creates components.
class UniqueID : public platform::engine::ScriptBehaviour, public platform::Reflectable {
public:
  // The registry key.
  std::string ID;
  // A free label saved and restored with the object (game code tests it).
  // Not the scene object's tag (Component::Tag()), which it hides here.
  std::string Tag;
  // Ids of components that must be loaded before this one; persistent
  // classes add to it while saving.
  std::vector<std::string> RequiredObjects;

  UniqueID() = default;
  explicit UniqueID(std::string id) : ID(std::move(id)) {}

  // "{ID [" + ID + "] Name[" + object name + "]}".
  virtual std::string ToString() const;
  // Runs once the component has been created (after the first registration
  // attempt). The base does nothing.
  virtual void Initialize() {}
  // The component's saved record; the base has nothing to save (null).
  virtual Ptr<SaveGameData> Save();
  // Restores the component from its record; the base does nothing.
  virtual void Load(const Ptr<LoadGameData>& data);
  // Whether the save routine stores the object's hierarchy; the base: false.
  virtual bool SaveHierarchy() { return false; }

  // The routine that registers the id once a registry exists; it retries
  // once per frame and logs "RETRY COUNTER!" every second frame after 21
  // frames without a registry.
  platform::engine::Routine WaitForGSM();

  // ---- Routines with a result and optional locks (ComponentRoutine.h).

  // The handle of a routine started with StartCoroutine<T>.
  template <class T>
  class Coroutine;
  // The component's locks: per lock id the routines holding or waiting.
  class LockQueue;
  using platform::engine::ScriptBehaviour::StartCoroutine;
  // Starts the routine on this component; a yielded T becomes the result.
  template <class T>
  Coroutine<T> StartCoroutine(platform::engine::Routine routine);
  // The same, run only while it holds lockID, waiting up to waitTime
  // seconds of engine time for its turn.
  template <class T>
  Coroutine<T> StartCoroutine(platform::engine::Routine routine, std::string lockID, float waitTime);
  // Made with the first locked routine.
  std::shared_ptr<LockQueue> LockedCoroutineQueue;

protected:
  void Awake() override;
  // The destruction hook: unregisters the id.
  void OnDestroy() override;

private:
  friend class UniqueIDManager;
  // The registry that last removed this component's entry, and the number of
  // entries any registry had set by then. While that registry is the one
  // asked and the number stands, it holds no entry naming this component,
  // so unregistering again (the destruction hook after Destroy) needs no
  // look-up.
  const UniqueIDManager* m_removedBy = nullptr;
  std::uint64_t m_setsAtRemoval = 0;
};
