#include "care/Nurse.h"

#include <utility>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/NurseManagerLogic.h"
#include "characters/CharacterRandom.h"
#include "characters/StockActions.h"
#include "game/core/L.h"
#include "hospital/CharacterStatus.h"
#include "hospital/NurseManager.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"

void Nurse::Start() {
  Staff::Start();
  StartCoroutine(Create());
}

platform::engine::Routine Nurse::Create() {
  SetNPCName(L::_("Code_Nursing"));
  anim = GetComponentInChildren<platform::engine::Animator>();
  CharacterStatus* mood = GetComponent<CharacterStatus>();
  if (mood == nullptr) mood = GetGameObject()->AddComponent<CharacterStatus>();
  status = mood;
  if (auto* clock = Manager::GetManager<TimeManager>()) {
    platform::engine::Handle<CharacterStatus> moodOf = mood;
    clock->AddTimer(GetGameObject(), 0, 0, 1, [moodOf](std::int32_t) {
      const UniqueIDManager* registry = UniqueIDManager::Instance();
      CharacterStatus* s = moodOf.Get();
      if (s != nullptr && registry != nullptr && registry->State() == GameStates::Running)
        s->SetMood(s->Mood() + s->MoodRate);
      return TimeManager::CONTINUE;
    });
  } else {
    platform::Log::Error("Nurse:" + Name() + " found no [TimeManager]; its mood stays as it is");
  }
  if (UniqueIDManager::FirstRun()) {
    if (Models.empty()) {
      // Nothing to dress: the nurse works as it is.
      StateMaschineRunning = true;
    } else {
      const int index = characters::Random().Next(static_cast<int>(Models.size()));
      co_yield LoadModel(Models[static_cast<std::size_t>(index)], nullptr);
    }
  }
  // Listed once: a specialist is bound to its pool before it starts.
  if (::NurseManagerLogic* pool = NurseManagerLogic()) pool->AddAssignedNurse(this);
}

void Nurse::DoSomething() {
  if (Ptr<NPCAction> job = TryToGetNewJob()) {
    AllowJobAbortion = false;
    SetCurrentAction(std::move(job));
    return;
  }
  // Ask again in a game second.
  SetCurrentAction(std::make_shared<WaitAction>(1));
}

::NurseManagerLogic* Nurse::NurseManagerLogic() {
  if (::NurseManagerLogic* pool = logic.Get()) return pool;
  ::INurseManagerLogic* ward = NurseManager::WardPool();
  if (ward == nullptr) return nullptr;
  auto* pool = dynamic_cast<::NurseManagerLogic*>(ward);
  if (pool == nullptr) {
    platform::Log::Error("Nurse:" + Name() + " found a ward pool [" + ward->ID + "] that hands out no nurse jobs");
    return nullptr;
  }
  logic = pool;
  return pool;
}

void Nurse::SetNurseManagerLogic(::NurseManagerLogic* value) {
  if (::NurseManagerLogic* previous = logic.Get(); previous != nullptr) previous->RemoveAssignedNurse(this);
  logic = value;
}

void Nurse::SetJobAndPauseCurrent(Ptr<NPCAction> action) {
  if (currentAction && currentAction->State() != NPCActionStates::InProgress) currentAction = nullptr;
  if (!currentAction) {
    SetCurrentAction(std::move(action));
    return;
  }
  if (auto* entry = dynamic_cast<::INurseManagerLogic::INurseManagerEntry*>(currentAction.get())) {
    // Keeps the job alive while it pauses: pausing may end it and replace it.
    const Ptr<NPCAction> current = currentAction;
    entry->PauseCurrent();
  } else {
    platform::Log::Info(ID + ": The current Action [" + currentAction->ToString() + "] cannot be paused. Ignoring the request [" +
                        (action ? action->ToString() : std::string("null")) + "].");
  }
  if (ReplacementAction) ReplacementAction->Cancel();
  ReplacementAction = std::move(action);
}

Ptr<NPCAction> Nurse::TryToGetNewJob() {
  if (::NurseManagerLogic* pool = NurseManagerLogic()) return pool->GetJob(this, true);
  platform::Log::Error("Nurse:" + Name() + " has no Nursemanager assigned!");
  return nullptr;
}

void Nurse::Describe(platform::TypeModule& m) {
  m.Class<Nurse>("Nurse")
      .NoFactory()
      .Base<Staff>()
      .Field("AllowIdle", &Nurse::AllowIdle)
      .Field("AllowJobAbortion", &Nurse::AllowJobAbortion);
}
