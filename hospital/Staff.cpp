// The staff base: the talk place, the selection callbacks and the
// conversation begin; the random model of game characters.
#include "hospital/Staff.h"

#include <string>
#include <utility>
#include <vector>

#include "baselib/EventManager.h"
#include "characters/CharacterRandom.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/Clickable.h"
#include "game/core/FrontEndService.h"
#include "game/core/GameEvents.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Avatar.h"
#include "platform/engine/GameObject.h"

using platform::engine::Handle;

void Staff::Initialize() {
  moveTarget = GetComponentInChildren<::MoveTarget>();
  if (::MoveTarget* place = moveTarget.Get()) {
    // The callbacks below outlive this call, so they hold a handle and check it each time. If the
    // character is gone, an arriving doctor still gets an action, a NopAction, and selections do
    // nothing.
    Handle<Staff> self(this);
    place->Begin = [self]() -> Ptr<NPCAction> {
      Staff* staff = self.Get();
      return staff != nullptr ? staff->BeginConversation() : std::make_shared<NopAction>();
    };
    if (auto* clickable = GetComponentInChildren<Clickable>()) {
      clickable->OnSelect.emplace_back([self] {
        if (Staff* staff = self.Get()) staff->OnSelected();
      });
      clickable->OnDeselect.emplace_back([self] {
        if (Staff* staff = self.Get()) staff->OnDeselected();
      });
    }
  }
  KOVANT_NPC::Initialize();
}

void Staff::SetProperties(ModelPropertiesBase* value) {
  KOVANT_NPC::SetProperties(value);
  GetPortrait();
}

Ptr<NPCAction> Staff::BeginConversation() {
  const ::MoveTarget* place = moveTarget.Get();
  platform::engine::GameObject* doctor = place != nullptr ? place->Occupant() : nullptr;
  // kForever is the largest 32-bit int, about 68 years in seconds, so in practice the chain ends
  // by being dropped or replaced and not by running out.
  auto chain = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<TurnToObjectAction>(doctor),
                                                                      std::make_shared<WaitAction>(kForever)});
  // Held weakly: the member only serves to recognise the chain later and does not keep it alive.
  m_conversation = chain;
  SetJobAndCancelCurrent(chain);

  auto cam = std::make_shared<Brindlewood::KOVANT::Events::KovantEvents::EnableFPSCam>();
  if (const auto* animator = GetComponentInChildren<platform::engine::Animator>())
    cam->LookTarget = animator->GetBoneTransform(platform::engine::HumanBodyBones::Head);
  cam->Offset = {kCamOffsetX, kCamOffsetY};
  EventManager::Raise(cam);

  auto properties = std::make_shared<StaffMenuWindowProperties>();
  properties->WindowID = kStaffMenu;
  properties->Npc = this;
  UIControllerService::OpenWindowWithData(std::move(properties));
  // The staff member's part runs as its own job, set above, so nothing is left for the doctor's
  // begin action to do.
  return std::make_shared<NopAction>();
}

bool Staff::IsSelectionAction(const NPCAction* action) const {
  // Needed for more than speed: an expired weak pointer locks to null, so without this line a null
  // action would count as the selection's.
  if (action == nullptr) return false;
  return action == m_selectionWait.lock().get() || action == m_conversation.lock().get();
}

// The answer concerns the current action alone. If the selection's wait is still the replacement
// while another action runs, the wait is cleared, the running action stays and the result is
// false.
bool Staff::DropSelectionActions() {
  if (IsSelectionAction(ReplacementAction.get())) ReplacementAction = nullptr;
  if (!IsSelectionAction(currentAction.get())) return false;
  // Dropped, not cancelled: DoSomething runs again in the next frame.
  currentAction = nullptr;
  return true;
}

platform::engine::Routine LoadRandomModel(KOVANT_NPC& npc) {
  if (npc.Models.empty()) {
    platform::Log::Error(npc.Name() + " has no Models to choose a model from; it runs without one");
    // LoadModel is not reached on this path, so the state machine is switched on here.
    npc.StateMaschineRunning = true;
    co_return;
  }
  // The upper bound is excluded: three models give an index from 0 to 2. The empty list has been
  // ruled out above.
  const int index = characters::Random().Next(static_cast<int>(npc.Models.size()));
  co_yield npc.LoadModel(npc.Models[static_cast<std::size_t>(index)], nullptr);
}
