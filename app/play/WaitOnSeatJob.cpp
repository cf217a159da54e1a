/*
 * Plays a seat stay as a small state machine: each OnGetNext call hands out one action and sets
 * iState for the call after it. The state therefore runs ahead of the action in progress. Sitting
 * has no exit of its own; OnCancel moves it on to the getting-up chain.
 */
#include "app/play/WaitOnSeatJob.h"

#include <memory>
#include <mutex>
#include <vector>

#include "baselib/AutoSaver.h"
#include "characters/CharactersTypes.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"

namespace play {

WaitOnSeatJob::WaitOnSeatJob(::MoveTarget* place) : seat(place) {}

Ptr<NPCAction> WaitOnSeatJob::OnGetNext() {
  ::MoveTarget* place = seat.Get();
  // Checked ahead of the switch because the steps below pass the place on. Leaving out kDone keeps
  // a finished job from logging the error again.
  if (place == nullptr && iState != kDone) {
    platform::Log::Error("WaitOnSeatJob: the seat is gone; the job ends");
    iState = kDone;
    return FINISH;
  }
  switch (iState) {
    case kWalking: {
      if (IsCanceled()) return FINISH;
      auto options = std::make_shared<MoveOptions>();
      options->lock_target = true;
      // Set as the walk is handed out, so kArrived also covers the walk itself and a cancel on the
      // way is met there.
      iState = kArrived;
      return std::make_shared<MoveAction>(place, std::move(options));
    }
    case kArrived:
      if (IsCanceled()) {
        // Still on the way: the seat is released without getting up.
        iState = kDone;
        return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<ReleaseMTAction>(),
                                                                      std::make_shared<CheckCharacterState>()});
      }
      iState = kSitting;
      return std::make_shared<MTBeginJob>(place);
    case kSitting:
      return WAIT();
    case kGettingUp:
      iState = kDone;
      return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
          std::make_shared<MTEndJob>(place), std::make_shared<ReleaseMTAction>(),
          std::make_shared<CheckCharacterState>()});
    // Takes kDone and any value without a case, such as a loaded 3.
    default:
      return FINISH;
  }
}

void WaitOnSeatJob::OnCancel() {
  // kSitting is set along with the begin actions, so a cancel during them also leads to getting
  // up. In kGettingUp or kDone a repeated cancel leaves iState alone, and the end chain is handed
  // out once.
  if (iState == kSitting) iState = kGettingUp;
  Job::OnCancel();
}

std::string WaitOnSeatJob::ToString() const {
  const ::MoveTarget* place = seat.Get();
  return NPCAction::ToString() + " Seat: " + (place != nullptr ? place->GetGameObject()->Name() : std::string("-"));
}

void WaitOnSeatJob::RegisterType() {
  static std::once_flag once;
  std::call_once(once, [] {
    characters::Registry();
    AutoSaver::AllowComponentReference<::MoveTarget>();
    platform::TypeRegistry::Global().AddModule("notaufnahme_play", [](platform::TypeModule& m) {
      m.Class<WaitOnSeatJob>("WaitOnSeatJob")
          .Base<Job>()
          .Field("iState", &WaitOnSeatJob::iState)
          .Save()
          .Property(
              "seat", [](const WaitOnSeatJob& j) { return j.seat.Get(); },
              [](WaitOnSeatJob& j, ::MoveTarget* place) { j.seat = place; })
          .Save();
    });
  });
}

}  // namespace play
