#pragma once

// The ward's nurse pool of a headless run: one nurse taking the queued jobs
// in the order they came.

#include <cstddef>
#include <deque>

#include "hospital/NurseManager.h"
#include "hospital/Staff.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Handle.h"

namespace play {

// The nurse of the headless pool: a walking staff character that runs only
// the jobs its pool gives it and does nothing of its own between them.
class PlayNurse : public Staff {
public:
  void DoSomething() override {}

protected:
  void Start() override;
};

// Stands in for the ward's nurse pool until the staff subsystem exists: one
// nurse, made from kNurseTemplate at the pool's start, takes the queued jobs
// in the order they came. Every frame, when the nurse has no current job,
// it takes the first queued job that may be taken now (a pool entry whose
// Valid() holds; a job that is no pool entry always may) and the others
// stay queued in their order.
class PlayNursePool : public INurseManagerLogic {
public:
  // The template of the pool's nurse.
  static constexpr const char* kNurseTemplate = "Prefabs/Characters/PlayNurse";

  // Where the nurse is made at the pool's start; unset: the pool's position.
  void SetNursePlace(const platform::engine::Vector3& place);

  // Queues the job at the end (a missing job is logged and dropped).
  void AddJob(Ptr<NPCAction> job) override;
  // The case actions are the base's: this pool carries none.
  using INurseManagerLogic::AddJob;
  // The one nurse (none before the pool's start or once it is gone).
  std::vector<Staff*> AssignedNurses() const override;

  // The nurse; null before the pool's start or once it is gone.
  Staff* Nurse() const;
  // The jobs waiting for the nurse.
  std::size_t QueuedJobs() const;

protected:
  void Start() override;
  void Update() override;

private:
  std::deque<Ptr<NPCAction>> m_jobs;
  platform::engine::Handle<PlayNurse> m_nurse;
  bool m_hasPlace = false;
  platform::engine::Vector3 m_place{};
};

// Registers the nurse's type and the template kNurseTemplate (a PlayNurse
// with a walking body: the character animator controller, a navigation
// agent and path follower, a Move mover) unless the catalogue has it.
void RegisterPlayNurseContent();

}  // namespace play
