/*
 * Holds a character at a move target by means of a small integer state. OnStart places the agent
 * and starts the Escape watch, and OnGetNext turns the state into the next step. The watch and
 * OnCancel both steer the job by raising the state to kEscape, which leads to the target's End
 * action.
 */
#include "care/FPSJob.h"

#include <memory>

#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "platform/core/Log.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/engine/YieldInstruction.h"

namespace {

constexpr int kEscape = 100;

}  // namespace

FPSJob::FPSJob(::MoveTarget* target) : mt(target) {}
::MoveTarget* FPSJob::GetTarget() const { return mt.Get(); }
void FPSJob::SetTarget(::MoveTarget* value) { mt = value; }

void FPSJob::OnStart() {
  NPC* npc = agent.Get();
  // The agent runs the coroutine, so a job without an agent has no Escape watch.
  if (npc != nullptr) npc->StartCoroutine(WatchEscape(weak_from_this()));
  if (const ::MoveTarget* target = mt.Get(); target != nullptr && npc != nullptr) {
    const platform::engine::Transform* place =
        target->GetMoveTarget() != nullptr ? target->GetMoveTarget() : target->GetTransform();
    platform::engine::Vector3 at = place->Position();
    // For example, a place at (4, 0, 7) and an agent at height 1.2 give (4, 1.2, 7).
    at.y = npc->GetTransform()->Position().y;
    npc->GetTransform()->SetPosition(at);
  } else {
    platform::Log::Error("FPSJob: " + std::string(npc == nullptr ? "no actor" : "no move target") +
                         "; the character stays where it is");
  }
  state = 1;
}

platform::engine::Routine FPSJob::WatchEscape(std::weak_ptr<NPCAction> job) {
  while (true) {
    co_yield platform::engine::WaitForEndOfFrame();
    // The strong pointer lives for one pass only and is dropped before the next yield.
    auto self = std::static_pointer_cast<FPSJob>(job.lock());
    // Escape or a cancel has been handled: the watch is over.
    if (self == nullptr || self->Finished() || self->state >= kEscape) co_return;
    if (platform::engine::Input::GetKeyDown(platform::engine::KeyCode::Escape)) {
      self->state = kEscape;
      co_return;
    }
  }
}

Ptr<NPCAction> FPSJob::OnGetNext() {
  ::MoveTarget* target = mt.Get();
  switch (state) {
    case 1:
      // Advanced before Begin is called, so the next request waits instead of beginning again.
      state = 2;
      if (target != nullptr && target->Begin)
        if (Ptr<NPCAction> begin = target->Begin()) return begin;
      return WAIT();
    case 2: return WAIT();
    case kEscape:
      state = kEscape + 1;
      if (target != nullptr && target->End)
        if (Ptr<NPCAction> end = target->End()) return end;
      return WAIT();
    default:
      // State 101 waits here, while 0 or 3 would finish the job.
      if (state > kEscape) return WAIT();
      return FINISH;
  }
}

void FPSJob::OnCancel() {
  state = kEscape;
  Job::OnCancel();
}

void FPSJob::OnFinish() {
  if (NPC* npc = agent.Get()) npc->SetJobAndCancelCurrent(std::make_shared<NopAction>());
}
