#pragma once

// Fixture: the base of the usable furniture of the hospital (seats, sinks,
// vending machines...), with its place, its broken state and its idle job.

#include <functional>
#include <memory>
#include <string>

#include "baselib/UniqueID.h"
#include "characters/MoveTarget.h"
#include "characters/NPCAction.h"
#include "hospital/IncidentManager.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

// A piece of furniture a character uses standing at its place (the
// MoveTarget on the fixture's own object). It may break down in an incident:
// then its place is blocked, tapping it shows it broken, and a marker object
// with a MoveTarget of its own (the repairer's place) hangs below the place
// until it is repaired.
//
// Saved: the identity's record and, only while broken, "Broken" = "True"
// and "BrokeTarget" = the id of the marker's MoveTarget (once made). The
// marker and the blocker are runtime objects the save game recreates below
// the place; loading links the marker again (by that id, else, for a save
// game without the key, the marker hanging below the place), so a repair
// after the load finds its place and removes it.
class Fixture : public UniqueID, public IncidentManager::IBreakable {
public:
  // The template of the marker of a broken fixture; it carries a MoveTarget.
  static constexpr const char* kBrokenMarkerTemplate = "Prefabs/BrokeTarget";
  // The reason the save is blocked while the marker is being made.
  static constexpr const char* kMarkerSaveBlock = "Fixture:CreateBrokenMoveTarget";
  // The error of a fixture without a place; the object's name follows.
  static constexpr const char* kNoMoveTargetError = "NO MOVE TARGET FOUND: ";

  // The place on the fixture's own object, found at start.
  platform::engine::Handle<MoveTarget> moveTarget;
  // The fixture is out of order.
  bool Broken = false;
  // Set in the scene; the sink plays it.
  platform::engine::Handle<platform::engine::AudioSource> InteractionSound;
  // The marker of the broken fixture, or none.
  platform::engine::Handle<platform::engine::GameObject> brokeTarget;

  // "Broken" = "True" while broken, beside the identity's record.
  Ptr<SaveGameData> Save() override;
  // Broken from "Broken" (absent: unchanged); a value that is no flag
  // raises LoadingException. A broken fixture links its marker again.
  void Load(const Ptr<LoadGameData>& data) override;

  // Whether an incident may break the fixture; the base: false.
  bool Breakable() override;
  // Nothing while the place has an occupant or a locker (a broken fixture's
  // place holds its blocker). Otherwise starts making the marker, marks the
  // fixture broken, blocks the place and disables tapping (Clickable).
  void BreakEvent() override;
  // Whole again: the place unblocked, tapping enabled, the marker (or its
  // making) gone.
  void RepairEvent() override;

protected:
  // Finds the place on the object; none logs kNoMoveTargetError + name.
  void Start() override;

public:
  // The idle job at the place; the base: "WashHands" for 20 game seconds.
  virtual Ptr<NPCAction> GetIdleJob();

  // The repairer's place: none without a marker; else the marker's
  // MoveTarget, first aimed at the Target of the fixture's place.
  MoveTarget* GetBrokenMoveTarget();

  // The routine making the marker, while it runs (tests).
  bool MakingMarker() const { return m_markerRoutine.IsRunning(); }

protected:
  void Awake() override;

  // The janitor's sender id of the break messages.
  static constexpr const char* kJanitorSender = "Janitor";
  // Runs this fixture's BreakEvent of the base; when the fixture broke by
  // it (it was whole and is broken now), posts the text from the janitor.
  void BreakAndTell(const char* text);

  // Sets the place's begin and end factories (an empty one stays unset) to
  // call the member of this fixture through a weak handle, since the place
  // may outlive the fixture. Without a place nothing is set.
  template <class T>
  void SetPlaceActions(Ptr<NPCAction> (T::*begin)(), Ptr<NPCAction> (T::*end)()) {
    MoveTarget* place = moveTarget.Get();
    if (place == nullptr) return;
    platform::engine::Handle<T> self(static_cast<T*>(this));
    auto factory = [self](Ptr<NPCAction> (T::*member)()) -> std::function<Ptr<NPCAction>()> {
      if (member == nullptr) return nullptr;
      return [self, member]() -> Ptr<NPCAction> {
        T* fixture = self.Get();
        return fixture != nullptr ? (fixture->*member)() : nullptr;
      };
    };
    if (begin != nullptr) place->Begin = factory(begin);
    if (end != nullptr) place->End = factory(end);
  }

private:
  // Takes a save block, creates the marker at the origin, hangs it below the
  // place (identity local transform) and frees the block two ends of frame
  // later; the block is freed as well when the routine fails or dies early.
  platform::engine::Routine CreateBrokenMoveTarget();
  // The recreated marker of a loaded broken fixture: the saved marker's
  // object, else the first object below the place that carries a MoveTarget
  // and is not the place's blocker; none when there is neither.
  platform::engine::GameObject* FindLoadedMarker(const Ptr<LoadGameData>& data);

  platform::engine::Coroutine m_markerRoutine;
};
