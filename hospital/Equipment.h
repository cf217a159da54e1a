#pragma once

// Equipment: a prop that follows one bone of a character's skeleton.

#include "baselib/UniqueID.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

// A prop (a stethoscope, a clipboard) carried by a character: once given
// the character's animator it hangs below the animator's object and, after
// each frame's animation, takes the local position and rotation of the
// animator's humanoid bone Bone.
class Equipment : public UniqueID {
public:
  platform::engine::HumanBodyBones Bone = platform::engine::HumanBodyBones::RightHand;
  platform::engine::Handle<platform::engine::Animator> animator;
  // Configured in the scene; not read.
  platform::engine::Handle<platform::engine::Transform> LocalOffset;

  // Keeps the animator and re-parents the prop under its object.
  void SetAnimator(platform::engine::Animator* value);

protected:
  void LateUpdate() override;
};
