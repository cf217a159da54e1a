/*
 * Runs a staff character that draws its work from a shared pool and fills the gaps with idling or
 * short waits. Start launches the Create coroutine, which ends by listing the nurse in its pool.
 * DoSomething picks the next action, and Update calls an idle one off when the pool has valid
 * work; AllowJobAbortion links the two, raised for idling and cleared for pool work. Interruptions
 * go through SetJobAndPauseCurrent, which parks the newcomer in ReplacementAction while the
 * running action ends.
 */
#include "care/Nurse.h"

#include <utility>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "care/NurseIdleJob.h"
#include "care/NurseManagerLogic.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/L.h"
#include "hospital/CharacterStatus.h"
#include "hospital/Fixture.h"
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
    // The timer callback keeps a handle instead of the raw pointer, because it can tick after the
    // component is destroyed; Get then yields null and the tick changes nothing.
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
  if (UniqueIDManager::FirstRun()) co_yield LoadRandomModel(*this);
  // Listed once: a specialist is bound to its pool before it starts.
  if (::NurseManagerLogic* pool = NurseManagerLogic()) pool->AddAssignedNurse(this);
}

void Nurse::DoSomething() {
  if (Ptr<NPCAction> job = TryToGetNewJob()) {
    AllowJobAbortion = false;
    SetCurrentAction(std::move(job));
    return;
  }
  if (AllowIdle) {
    // Reads the handle directly: TryToGetNewJob has just resolved and cached the pool if there is
    // one, and asking the accessor again would only repeat its errors.
    if (::NurseManagerLogic* pool = logic.Get()) {
      AllowJobAbortion = true;
      Ptr<NPCAction> idle;
      if (::MoveTarget* place = pool->GetIdlePosition()) {
        if (auto* fixture = place->GetGameObject()->GetComponent<Fixture>()) idle = fixture->GetIdleJob();
      }
      // An empty idle or another kind of job fails the cast and stays as it is. Only an IdleJob is
      // wrapped, which turns it into a pool entry that SetJobAndPauseCurrent can pause.
      if (auto framework = std::dynamic_pointer_cast<IdleJob>(idle)) idle = std::make_shared<NurseIdleJob>(framework);
      if (idle) {
        SetCurrentAction(std::move(idle));
        return;
      }
    }
  }
  // Ask again in a game second (also when the idle place gives no idle job,
  // so the nurse does not ask its pool every frame).
  SetCurrentAction(std::make_shared<WaitAction>(1));
}

void Nurse::Update() {
  const NPCAction* current = currentAction.get();
  // The IsCanceled test matters because a cancelled action can stay in progress for some frames
  // while it winds down; without it each of those frames would cancel it again.
  if (AllowJobAbortion && current != nullptr && current->State() == NPCActionStates::InProgress &&
      !current->IsCanceled() && !IsSelectionAction(current)) {
    if (::NurseManagerLogic* pool = logic.Get(); pool != nullptr && pool->JobAvailable()) currentAction->Cancel();
  }
  NPCUpdate();
}

void Nurse::OnSelected() {
  auto wait = std::make_shared<WaitAction>(kForever);
  SetSelectionWait(wait);
  // A selected nurse is not called away by new work.
  AllowJobAbortion = false;
  SetJobAndPauseCurrent(std::move(wait));
}

void Nurse::OnDeselected() { DropSelectionActions(); }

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
  // Casts sideways from the action to the entry interface, so any job class that also implements
  // INurseManagerEntry can be paused here.
  if (auto* entry = dynamic_cast<::INurseManagerLogic::INurseManagerEntry*>(currentAction.get())) {
    // Keeps the job alive while it pauses: pausing may end it and replace it.
    const Ptr<NPCAction> current = currentAction;
    entry->PauseCurrent();
  } else {
    platform::Log::Info(ID + ": The current Action [" + currentAction->ToString() + "] cannot be paused. Ignoring the request [" +
                        (action ? action->ToString() : std::string("null")) + "].");
  }
  // A null action is allowed: it clears the waiting replacement and leaves only the pause, which
  // is how the pool's resuscitation handler uses this method.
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
