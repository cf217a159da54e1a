#pragma once

// TransferBedJob: a nurse pool job that moves a bed from one spot to
// another.

#include <string>

#include "characters/NPCAction.h"
#include "hospital/NurseManager.h"
#include "platform/engine/Handle.h"

class Bed;
class BedParking;

// Moves the bed linked to the source spot to the destination spot: the bed
// is marked away when the job is made (the source spot becomes Dirty); at
// start the destination awaits it; the first step hands out the pusher's
// chain (walk to the pusher place, turn, grab, pull, a new bed for the
// source spot, push to the destination, let go, back-in-room event).
// A source spot without a linked bed is an error; such a job finishes at
// its first step.
class TransferBedJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // Saved.
  platform::engine::Handle<::Bed> bed;
  platform::engine::Handle<BedParking> src_bed_parking;
  platform::engine::Handle<BedParking> dst_bed_parking;
  bool finished = false;

  TransferBedJob() = default;
  TransferBedJob(BedParking* source, BedParking* destination);
  // A re-queued job: the bed already taken off the source spot.
  TransferBedJob(::Bed* bed, BedParking* source, BedParking* destination);

  // While the destination is Empty, or awaits this job's bed.
  bool Valid() override;
  // Queues a job for the same bed and spots in the ward pool.
  void PutBackInQueue() override;
  void PauseCurrent() override {}
  void OnCancel() override {}

  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override;
  std::string ToString() const override;
};
