/*
 * Parents a prop under an animator's object and copies one bone's local pose on each LateUpdate; a
 * null animator stops the copying but leaves the parent as it was.
 */
#include "hospital/Equipment.h"

#include "platform/engine/GameObject.h"

void Equipment::SetAnimator(platform::engine::Animator* value) {
  animator = value;
  if (value != nullptr) GetTransform()->SetParent(value->GetTransform());
}

void Equipment::LateUpdate() {
  platform::engine::Animator* a = animator.Get();
  if (a == nullptr) return;
  platform::engine::Transform* bone = a->GetBoneTransform(Bone);
  if (bone == nullptr) return;
  platform::engine::Transform* t = GetTransform();
  t->SetLocalPosition(bone->LocalPosition());
  t->SetLocalRotation(bone->LocalRotation());
}
