#pragma once

// Nurse: the staff character that works the jobs of its staff pool.

#include <memory>
#include <string>

#include "hospital/Staff.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

class CharacterStatus;
class NPCAction;
class NurseManagerLogic;
namespace platform {
class TypeModule;
}
namespace platform::engine {
class Animator;
}

// A nurse of a staff pool. Whenever it has no current action it asks its
// pool for a job (GetJob with assignment) and runs it; with none it idles at
// an idle place of its pool (AllowIdle), or else waits one game second and
// asks again. An idling nurse gives up its idle job as soon as its pool has
// a valid job. Its pool is the one set through the
// NurseManagerLogic property, else the ward pool of the scene's
// NurseManager, taken on first use and kept. SetJobAndPauseCurrent lets
// something more urgent (a resuscitation, the player's selection) break in:
// a pool job is paused (its case action goes back to the pool), any other
// action runs on and the new one waits as replacement.
class Nurse : public Staff {
public:
  // The nurse's pool; none until set or first taken from the ward.
  platform::engine::Handle<::NurseManagerLogic> logic;
  // Whether the nurse idles between jobs.
  bool AllowIdle = true;
  // The nurse's animator.
  platform::engine::Handle<platform::engine::Animator> anim;
  // True while the nurse idles and may be interrupted by a new job.
  bool AllowJobAbortion = false;
  // The mood component.
  platform::engine::Handle<CharacterStatus> status;

  // The nurse's child objects are saved with it.
  bool SaveHierarchy() override { return true; }

  // Asks the pool for a job (TryToGetNewJob): a job becomes the current
  // action (AllowJobAbortion false). Without one, with AllowIdle and a
  // pool, the nurse idles (AllowJobAbortion true): the idle job of the
  // Fixture at the pool's idle position, a framework IdleJob wrapped in a
  // NurseIdleJob. Otherwise, or when that place gives no idle job, it waits
  // one game second.
  void DoSomething() override;

  // The player selected the nurse: it stands still (a wait of 2147483647
  // game seconds through SetJobAndPauseCurrent) and takes no new work
  // meanwhile.
  void OnSelected() override;
  // The selection's wait (or its conversation) is dropped, so DoSomething
  // runs again in the next frame; any other action runs on.
  void OnDeselected() override;

  // The nurse's pool: the one set, else the ward pool of the scene's
  // NurseManager (taken and kept). Null with an error when the ward pool is
  // missing or is no NurseManagerLogic.
  virtual ::NurseManagerLogic* NurseManagerLogic();
  // Takes the nurse out of the previous pool's AssignedNurses (when there
  // was one) and sets the new pool; it does not add the nurse to the new
  // pool's list.
  virtual void SetNurseManagerLogic(::NurseManagerLogic* value);

  // Lets action break in: a current action that is not in progress is
  // dropped; without a current action, action becomes current. Else a
  // current pool job is paused (PauseCurrent) and any other current action
  // runs on with a log line; action becomes the replacement (an older
  // replacement is cancelled) and starts once the current action has ended.
  void SetJobAndPauseCurrent(Ptr<NPCAction> action);
  // A job of the pool, taken with assignment; none (with the error
  // "Nurse:" + name + " has no Nursemanager assigned!") without a pool.
  Ptr<NPCAction> TryToGetNewJob();

  // The creation routine, run once when the character starts: the name
  // (the localized "Code_Nursing"), the animator, a CharacterStatus (added
  // when missing) whose Mood rises by MoodRate every game second while the
  // game runs, a random model of Models on a first run (a restored game
  // restores its model; without models the nurse runs at once), and the
  // nurse joins its pool's AssignedNurses (once). Without Models an error,
  // and the nurse runs without a model.
  virtual platform::engine::Routine Create();

  // Registers the class (made by the engine only).
  static void Describe(platform::TypeModule& m);

protected:
  // Starts the creation routine.
  void Start() override;
  // With a pool that has a valid job and AllowJobAbortion, a current action
  // in progress is cancelled (once; not the selection's wait or
  // conversation); then the framework NPC update.
  void Update() override;
};
