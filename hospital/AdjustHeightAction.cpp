#include "hospital/AdjustHeightAction.h"

#include "characters/Move.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/Seat.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

using platform::engine::Animator;
using platform::engine::Vector3;

namespace {

// True when the animator's controller cannot play the state on layer 0: it
// has a controller without such a state. Without a controller the animator
// plays whatever it is told, so the state may still come.
bool CannotPlay(const Animator& animator, const char* state) {
  const auto& controller = animator.runtimeAnimatorController();
  return controller != nullptr && controller->FindState(0, state) < 0;
}

}  // namespace

void AdjustHeightAction::FindSeat() {
  auto* npc = dynamic_cast<KOVANT_NPC*>(agent.Get());
  if (npc == nullptr) return;
  anim = npc->GetComponentInChildren<Animator>();
  const auto* mover = npc->GetComponent<Move>();
  const MoveTarget* place = mover != nullptr ? mover->CurrentTarget() : nullptr;
  seat = place != nullptr ? place->GetComponent<Seat>() : nullptr;
  const Seat* found = seat.Get();
  target = found != nullptr ? found->GetTransform()->Find(kSitTargetName) : nullptr;
  const Animator* a = anim.Get();
  const bool kid = a != nullptr && a->avatar() != nullptr && a->avatar()->name.find("Kid") != std::string::npos;
  kidHeightOffset = kid ? kKidHeightOffset : 0.0f;
}

void AdjustHeightAction::OnStart() { FindSeat(); }

void AdjustHeightAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data);
  if (State() == NPCActionStates::InProgress) FindSeat();
}

void AdjustHeightAction::OnUpdate() {
  const platform::engine::Transform* sitTarget = target.Get();
  Animator* a = anim.Get();
  if (sitTarget == nullptr || a == nullptr) {
    // Nothing to match the body to (or nothing to match it with): the
    // character is only lifted onto the seat.
    if (NPC* npc = agent.Get()) {
      platform::engine::Transform* t = npc->GetTransform();
      t->SetLocalPosition(t->LocalPosition() + Vector3{0.0f, HeightMod, 0.0f});
    }
    Finish();
    return;
  }
  const auto info = a->GetCurrentAnimatorStateInfo(0);
  if (!info.IsName(kSitState)) {
    // Once left, or never to be entered, the state cannot bring the end time.
    if (m_sitting || CannotPlay(*a, kSitState)) Finish();
    return;
  }
  m_sitting = true;
  if (info.normalizedTime >= animEndTime) {
    Finish();
    return;
  }
  platform::engine::MatchTargetWeightMask mask;
  mask.positionXYZWeight = Vector3::One();
  mask.rotationWeight = 1.0f;
  a->MatchTarget(sitTarget->Position() + Vector3{0.0f, kidHeightOffset, 0.0f}, sitTarget->Rotation(),
                 platform::engine::AvatarTarget::Body, mask, kMatchStart, kMatchEnd);
}
