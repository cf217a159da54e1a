/*
 * Connects a seat's place with the actions of whoever arrives there. Start hands the place its
 * begin and end factories and lets the Clickable read the place's state. The begin factory marks
 * the occupant's mesh and returns the chain that seats the character; the end factory takes the
 * mark off again. Both work through skinnedMeshRenderer, so an end reaches the mesh that the
 * latest begin remembered.
 */
#include "hospital/Seat.h"

#include <memory>
#include <vector>

#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelProperties.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "game/core/DoctorService.h"
#include "game/core/SelectionHighlighter.h"
#include "hospital/AdjustHeightAction.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/SitPositionAdjuster.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::SkinnedMeshRenderer;

void Seat::Start() {
  Fixture::Start();
  SetPlaceActions(&Seat::BeginInteraction, &Seat::EndInteraction);
  // The callback keeps a handle instead of this, so a check made after the seat is gone finds null
  // and refuses the tap.
  Handle<Seat> self(this);
  if (auto* clickable = GetComponent<Clickable>()) {
    clickable->SetAllowInteractionFunc([self] {
      const Seat* seat = self.Get();
      const MoveTarget* place = seat != nullptr ? seat->moveTarget.Get() : nullptr;
      return place != nullptr && place->Free();
    });
  }
}

Ptr<NPCAction> Seat::GetIdleJob() {
  // Next's upper bound is never drawn: 100 makes 99 the longest wait.
  const int seconds = characters::Random().Next(50, 100);
  return std::make_shared<IdleJob>(moveTarget.Get(), "Sit", seconds);
}

Ptr<NPCAction> Seat::BeginInteraction() {
  MoveTarget* place = moveTarget.Get();
  GameObject* occupant = place != nullptr ? place->Occupant() : nullptr;
  if (occupant != nullptr) {
    skinnedMeshRenderer = occupant->GetComponentInChildren<SkinnedMeshRenderer>();
    // The adjuster goes onto the mesh's own object, because EndInteraction looks for it there.
    if (SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get()) mesh->GetGameObject()->AddComponent<SitPositionAdjuster>();
    if (DoctorService::IsPlayerDoctor(occupant)) {
      if (auto* highlighter = GetComponent<SelectionHighlighter>()) highlighter->DeSelect();
    }
  } else {
    Log::Warning(kNoOccupantWarning);
  }
  // GetSitAnimation runs while the chain is built, so the random draw is made once per begin and
  // not when the trigger step is reached. Without an occupant it yields nothing and the trigger
  // name is empty.
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<TurnToAction>(place), std::make_shared<AnimationAction>("Sit"),
      std::make_shared<SetAnimationTriggerAction>(GetSitAnimation(occupant).value_or(std::string())),
      std::make_shared<AdjustHeightAction>()});
}

Ptr<NPCAction> Seat::EndInteraction() {
  const MoveTarget* place = moveTarget.Get();
  if (place != nullptr && place->Occupant() != nullptr) {
    if (SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get()) {
      if (auto* adjuster = mesh->GetComponent<SitPositionAdjuster>()) platform::engine::Object::Destroy(adjuster);
    }
  }
  return std::make_shared<AnimationStopAction>();
}

Str Seat::GetSitAnimation(GameObject* occupant) {
  if (occupant == nullptr) return std::nullopt;
  const auto* character = occupant->GetComponent<KOVANT_NPC>();
  const ModelProperties* properties = character != nullptr ? character->Properties() : nullptr;
  const ModelDefintion* definition = properties != nullptr ? properties->Definition() : nullptr;
  // A missing component, properties or definition ends in a null definition and falls through to
  // the draw below, as a Big female does.
  if (definition != nullptr && definition->BodyType != BodyTypes::Big && definition->Gender == Models::Genders::Female) {
    return std::string("Talking2");
  }
  return std::string(characters::Random().Next(0, 2) == 1 ? "SittingIdle" : "Talking1");
}
