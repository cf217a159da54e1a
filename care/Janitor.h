#pragma once

// Janitor: the staff character that repairs broken fixtures from a queue of
// repair jobs of its own and idles at the nurses' idle places between them;
// the same class is the porter that brings a new bed to an empty spot.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "baselib/Queue.h"
#include "characters/NPCAction.h"
#include "hospital/Staff.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class Fixture;
class MoveTarget;
namespace platform {
class TypeModule;
}

// Calls the repair event of every fixture of its list that still needs it,
// then finishes at once. A fixture destroyed meanwhile is skipped with a
// warning, one repaired meanwhile (no longer broken) is skipped quietly.
//
// Saved: "Base" (the action record) and "Fixtures", one element per fixture
// still there, holding its id.
class RepairAction : public NPCAction {
public:
  // The fixtures to repair.
  std::vector<platform::engine::Handle<Fixture>> brokenMonitors;

  // For loading only.
  RepairAction() = default;
  // Repairs the fixtures (null entries are left out).
  explicit RepairAction(const std::vector<Fixture*>& fixtures);

  void OnStart() override;
  Ptr<XmlData> Save() override;
  // The action record, then the fixtures found again by id (an id that names
  // no fixture is left out).
  void Load(const Ptr<XmlData>& data) override;
};

// A janitor's repair of broken fixtures: it walks to the repair place of the
// first fixture of its list that is broken and carries its broken marker
// (Fixture::GetBrokenMoveTarget), works there for repairDuration game
// seconds and repairs every fixture of the list at once. Its steps, in this
// order: MoveAction to MoveTarget (locking it), TurnToAction toward it,
// AnimationAction "WashHands", WaitAction of repairDuration, RepairAction
// with the fixtures, AnimationStopAction. A cancel cuts only the running
// step short; the remaining steps still run, so the repair happens.
//
// Without any broken fixture with a marker the error kNothingToRepair is
// logged, the job has no steps and ends when it is run; it never walks to a
// fixture that is whole.
//
// Saved (as marked members): repairDuration, MoveTarget and the steps still
// to come; the running step as the job's SubAction.
class JanitorJob : public Job {
public:
  // The error of a job without a broken fixture to go to.
  static constexpr const char* kNothingToRepair = "JanitorJob: none of the fixtures is broken with a repair place";
  // The animation trigger of the work at the fixture.
  static constexpr const char* kWorkTrigger = "WashHands";

  // Game seconds of work at the fixture.
  int repairDuration = 10;
  // The place the janitor repairs from: the first broken fixture's marker.
  platform::engine::Handle<::MoveTarget> MoveTarget;
  // The steps still to come.
  std::deque<Ptr<NPCAction>> queue;

  // For loading only.
  JanitorJob() = default;
  // The repair of fixtures (see the class comment).
  explicit JanitorJob(const std::vector<Fixture*>& fixtures);

  // The next queued step; none (the job ends) when the queue is empty.
  Ptr<NPCAction> OnGetNext() override;
  // "Target=" + the repair place's name, or "no repair place".
  std::string ToString() const override;

  ::MoveTarget* GetMoveTarget() const { return MoveTarget.Get(); }
  void SetMoveTarget(::MoveTarget* value) { MoveTarget = value; }
};

// The janitor. Whenever it has no current action it takes the first of its
// jobs; with none it idles: the idle job of the Fixture at a random
// "NurseIdleTarget" idle place (free or not); without such a place, fixture
// or idle job it waits one game second and looks again. Selecting it makes
// it wait (2147483647 game seconds) through its own SetJobAndPauseCurrent;
// deselecting drops that wait only.
//
// As the porter (the template "Prefabs/Characters/Bed_Nurse") it is handed
// the whole bed delivery through SetJobAndCancelCurrent and leaves the game
// at its end.
//
// Saved: the framework NPC's record as base; "CurrentJob": the current
// action through ObjectSave::Save, only when there is one; "jobs": the
// queued jobs saved the same way under "Items0", "Items1" ... in queue
// order. Loading restores "CurrentJob" as the current action whatever
// action it is (a job, an idle job, a porter's delivery), so a janitor saved
// at any work goes on with it; what cannot be restored as an action is
// logged as an error and leaves none. Each queued job is restored in order.
class Janitor : public Staff {
public:
  // The save keys.
  static constexpr const char* kCurrentJobKey = "CurrentJob";
  static constexpr const char* kJobsKey = "jobs";
  static constexpr const char* kJobElement = "Items";
  // The idle tag of the places where the janitor idles.
  static constexpr const char* kIdleTag = "NurseIdleTarget";

  // The repair jobs still to come, first in first out.
  std::deque<Ptr<JanitorJob>> jobs;

  // The framework NPC's record, "CurrentJob" and "jobs" (see the class).
  Ptr<SaveGameData> Save() override;
  // The framework character load of the base record, then "CurrentJob" and
  // "jobs" (see the class).
  void Load(const Ptr<LoadGameData>& data) override;
  // The first queued job becomes the current action; else the idle job;
  // else a wait of one game second.
  void DoSomething() override;
  // Waits for the player (a wait of 2147483647 game seconds through
  // SetJobAndPauseCurrent).
  void OnSelected() override;
  // Drops the selection's wait (current or replacement); any other action,
  // such as a cancelled repair still winding down, runs on.
  void OnDeselected() override;
  // Appends job to jobs; none is refused with an error.
  virtual void AddJob(Ptr<JanitorJob> job);

  // The janitor's own break-in: a current action that is not in progress is
  // dropped; without a current action, action becomes current. Otherwise
  // the current action is cancelled, an older replacement is cancelled and
  // action becomes the replacement.
  void SetJobAndPauseCurrent(Ptr<NPCAction> action);

  // The idle job of the fixture at a random "NurseIdleTarget" place; none
  // without the idle place manager, such a place, a fixture on it or its
  // idle job.
  Ptr<NPCAction> FindIdleJob() const;

  // The creation routine, run once when the character starts: a random model
  // of Models unless the character is being restored from a save game (a
  // restored one gets its model and running flag from the save). A janitor
  // made while the game runs is dressed even in a game that was loaded, so
  // a porter sent after a load does its work.
  virtual platform::engine::Routine Create();

  // Registers the janitor, its job and the repair action.
  static void Describe(platform::TypeModule& m);

protected:
  // Starts the creation routine.
  void Start() override;
};
