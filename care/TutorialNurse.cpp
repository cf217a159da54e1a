/*
 * Keeps a nurse seated at one configured place: DoSomething starts an endless sitting job, and
 * selection interrupts it with a wait.
 */
#include "care/TutorialNurse.h"

#include <memory>

#include "baselib/UniqueIDManager.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/core/TypeModule.h"

void TutorialNurse::Start() {
  Staff::Start();
  // A restored game restores the model.
  if (UniqueIDManager::FirstRun()) StartCoroutine(LoadRandomModel(*this));
}

void TutorialNurse::DoSomething() {
  const UniqueIDManager* registry = UniqueIDManager::Instance();
  auto* seat = registry != nullptr ? dynamic_cast<::MoveTarget*>(registry->GetObjectByUniqueID(seatMoveTargetID)) : nullptr;
  // A missing registry, an unknown id or an object of another type leaves the nurse without an
  // action.
  if (seat == nullptr) return;
  SetCurrentAction(std::make_shared<IdleJob>(seat, kSit, kForever, kForever));
}

void TutorialNurse::OnSelected() {
  auto wait = std::make_shared<WaitAction>(kForever);
  // Registered first, because the move below empties the pointer and OnDeselected must still find
  // this wait.
  SetSelectionWait(wait);
  SetJobAndCancelCurrent(std::move(wait));
}

void TutorialNurse::OnDeselected() { DropSelectionActions(); }

void TutorialNurse::Describe(platform::TypeModule& m) {
  m.Class<TutorialNurse>("TutorialNurse")
      .NoFactory()
      .Base<Staff>()
      .Field("seatMoveTargetID", &TutorialNurse::seatMoveTargetID)
      .Save();
}
