#pragma once

// A walk-in's stay on a waiting-room seat for the headless ward: walk to the
// seat, sit down, wait until another job replaces this one, then get up.

#include <string>

#include "characters/NPCAction.h"
#include "platform/engine/Handle.h"

class MoveTarget;

namespace play {

// A patient's stay on a seat of the waiting room, as the ward gives it to a
// walk-in (the walk-in's own arrival job does this in the game): the walk
// to the seat, which it locks; the seat's begin actions (it sits down);
// then it waits, the seat held. Cancelled while seated (a bed assignment
// replaces the job), the patient first runs the seat's end actions (it
// stands up), releases the seat and has its character state checked; then
// the job ends. Cancelled on the way, the seat is released without getting
// up. iState and seat are saved, so a seated patient carries on after a
// load.
class WaitOnSeatJob : public Job {
public:
  static constexpr int kWalking = 0;
  static constexpr int kArrived = 1;
  static constexpr int kSitting = 2;
  static constexpr int kGettingUp = 100;
  static constexpr int kDone = 200;

  // Saved.
  int iState = kWalking;
  platform::engine::Handle<::MoveTarget> seat;

  WaitOnSeatJob() = default;
  explicit WaitOnSeatJob(::MoveTarget* place);

  Ptr<NPCAction> OnGetNext() override;
  // Seated, the patient gets up before the job ends; then the job's cancel.
  void OnCancel() override;
  // The action text, " Seat: " and the seat's object name.
  std::string ToString() const override;

  // Registers the job for save games, once per process.
  static void RegisterType();
};

}  // namespace play
