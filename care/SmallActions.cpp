/*
 * Runs two one-shot steps of a character's job and registers the small care types. Each OnStart
 * looks up what it needs, changes the agent at most once and calls Finish on every path, so a
 * missing object is logged or passed over and the job goes on instead of hanging. Agent and target
 * are handles read when the step starts, so either may have vanished since the step was made.
 */
#include "care/SmallActions.h"

#include <cmath>

#include "baselib/UniqueIDManager.h"
#include "care/DestroyMover.h"
#include "care/FPSJob.h"
#include "characters/Character.h"
#include "characters/ModelProperties.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

using platform::Log;
using platform::engine::Vector3;

namespace {

std::string AgentID(const NPCAction& a) {
  const NPC* npc = a.agent.Get();
  return npc != nullptr ? npc->ID : std::string("none");
}

// Null for a missing character as well as for one whose properties are of another type, so a
// single null test covers both.
ModelProperties* PropertiesOf(const Character* character) {
  return character != nullptr ? dynamic_cast<ModelProperties*>(character->Properties()) : nullptr;
}

}  // namespace

SetTalkTargetAction::SetTalkTargetAction(::Character* character) : target(character) {}
::Character* SetTalkTargetAction::GetTarget() const { return target.Get(); }
void SetTalkTargetAction::SetTarget(::Character* value) { target = value; }

void SetTalkTargetAction::OnStart() {
  ModelProperties* own = PropertiesOf(agent.Get());
  ModelProperties* other = PropertiesOf(target.Get());
  if (own == nullptr || other == nullptr) {
    // With both the agent's properties and the target missing, the text names only the target.
    Log::Error("SetTalkTargetAction: Actor [" + AgentID(*this) + "] " +
               (target.Get() == nullptr ? std::string("has no target") : std::string("or its target has no model properties")) +
               "; the talk target stays");
    Finish();
    return;
  }
  own->SetTalkTarget(other->TalkTarget());
  Finish();
}

void LookAtObject::OnStart() {
  NPC* npc = agent.Get();
  UniqueIDManager* registry = UniqueIDManager::Existing();
  // Without a registry, or with a null or empty id, the lookup is skipped and ends in the same
  // warning as an unknown id.
  const UniqueID* object = registry != nullptr && !platform::IsNullOrEmpty(uID) ? registry->GetObjectByUniqueID(uID) : nullptr;
  if (object == nullptr) {
    Log::Warning("LookAtObject: Actor [" + AgentID(*this) + "] finds no object with the id [" + platform::TextOf(uID) +
                 "] to look at");
    Finish();
    return;
  }
  if (npc != nullptr) {
    platform::engine::Transform* self = npc->GetTransform();
    const Vector3 from = self->Position();
    Vector3 to = object->GetTransform()->Position();
    to.y = from.y;  // about the vertical axis only
    const Vector3 direction{to.x - from.x, 0.0f, to.z - from.z};
    // An object at (3, 5, 4) seen from the origin gives the direction (3, 0, 4). One straight
    // above or below gives a zero vector, which has no heading, so the agent keeps its rotation.
    if (direction.x != 0.0f || direction.z != 0.0f)
      self->SetRotation(platform::engine::Quaternion::LookRotation(direction, Vector3::Up()));
  }
  Finish();
}

void DescribeSmallCareActions(platform::TypeModule& m) {
  m.Class<DoNothingAction>("DoNothingAction").Base<NPCAction>();
  m.Class<SetTalkTargetAction>("SetTalkTargetAction")
      .Base<NPCAction>()
      .Property("target", &SetTalkTargetAction::GetTarget, &SetTalkTargetAction::SetTarget)
      .Save();
  m.Class<LookAtObject>("LookAtObject").Base<NPCAction>().Field("uID", &LookAtObject::uID).Save();
  m.Class<FPSJob>("FPSJob")
      .Base<Job>()
      .Property("mt", &FPSJob::GetTarget, &FPSJob::SetTarget)
      .Save()
      .Field("state", &FPSJob::state)
      .Save();
}
