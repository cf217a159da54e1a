/*
 * Lays a doctor in the bed by hanging it below a holder object made for the purpose, and takes it
 * out again. PutIntoBed is a routine that runs over several frames. It leaves the doctor below the
 * holder and the holder below the bed; no field records this, so EndInteraction reads it back from
 * the transforms.
 */
#include "hospital/SleepingBedInteraction.h"

#include <string>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/NPC.h"
#include "hospital/FixtureTypes.h"
#include "hospital/InstantiateWait.h"
#include "hospital/RuntimeObject.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMeshAgent.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Routine;
using platform::engine::Transform;

void SleepingBedInteraction::Awake() {
  RegisterFixtureContent();
  UniqueID::Awake();
}

Routine SleepingBedInteraction::PutIntoBed(NPC* doctor) {
  // The routine is suspended while the holder is made, and the doctor may be destroyed meanwhile.
  // After the first yield it is reached only through this handle.
  Handle<NPC> who(doctor);
  Routine create = UniqueIDManager::InstantiateAsync(kHolderTemplate, platform::engine::Vector3::Zero(),
                                                     platform::engine::Quaternion::Identity(), nullptr);
  Handle<GameObject> holder;
  std::string failure;
  while (NextInstantiateWait(create, holder, failure)) co_yield create.TakeCurrent();
  GameObject* made = holder.Get();
  NPC* character = who.Get();
  if (made == nullptr || character == nullptr) {
    Log::Error("SleepingBedInteraction [" + ID + "] cannot put the doctor into bed: " +
               (made == nullptr ? "no holder [" + std::string(kHolderTemplate) + "] was made" +
                                      (failure.empty() ? std::string() : ": " + failure)
                                : std::string("the doctor is gone")));
    // A holder made for a doctor that has vanished would otherwise stay in the scene with nothing
    // below it.
    if (made != nullptr) DestroyRuntimeObject(made);
    co_return;
  }
  Transform* body = character->GetTransform();
  body->SetParent(made->GetTransform());
  // Switched off before the body is placed, so that navigation does not move the doctor off the
  // bed.
  if (auto* agent = character->GetComponent<platform::nav::NavMeshAgent>()) agent->SetEnabled(false);
  if (const Transform* lay = LayTarget.Get()) body->SetPosition(lay->Position());
  else Log::Error("SleepingBedInteraction [" + ID + "] has no LayTarget; the doctor lies where it stood");
  made->GetTransform()->SetParent(GetTransform());
  Handle<Animator> animator(character->GetComponentInChildren<Animator>());
  if (Animator* a = animator.Get()) a->SetTrigger("LayDown");
  for (;;) {
    // Yields before the first look, because the animator needs an update to act on the trigger. A
    // doctor without an animator, or one whose animator goes away, ends the wait at the next
    // check.
    co_yield platform::engine::WaitForEndOfFrame();
    const Animator* a = animator.Get();
    if (a == nullptr || !a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion")) break;
  }
}

void SleepingBedInteraction::EndInteraction(NPC* doctor) {
  if (doctor == nullptr) {
    Log::Error("SleepingBedInteraction [" + ID + "]: no doctor to take out of bed");
    return;
  }
  Transform* body = doctor->GetTransform();
  Transform* holder = body->Parent();
  // The parent is read before this line, which clears it. The doctor must be detached before the
  // holder is destroyed, since destroying an object takes its children along.
  body->SetParent(nullptr);
  // Only this bed's holder goes: a doctor that was never put into it keeps
  // whatever it hung below.
  if (holder != nullptr && holder->Parent() == GetTransform()) DestroyRuntimeObject(holder->GetGameObject());
  else Log::Warning("SleepingBedInteraction [" + ID + "]: the doctor lay in no holder of this bed");
  // Reached even when no holder of this bed was found, so clock and animator are reset in both
  // cases.
  if (auto* clock = Manager::GetManager<TimeManager>()) clock->SetClockspeed(1.0f);
  if (auto* animator = doctor->GetComponentInChildren<Animator>()) animator->SetTrigger("ActionFinished");
}
