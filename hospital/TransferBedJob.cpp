// The nurse pool job that moves a bed from spot to spot.
#include "hospital/TransferBedJob.h"

#include <memory>
#include <vector>

#include "baselib/OldEvents.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "platform/core/Log.h"

using platform::Log;

namespace {

// Lets the log texts name a spot that may be missing: null gives "-".
std::string SpotID(const BedParking* spot) { return spot != nullptr ? spot->ID : std::string("-"); }

}  // namespace

TransferBedJob::TransferBedJob(BedParking* source, BedParking* destination)
    : src_bed_parking(source), dst_bed_parking(destination) {
  ::Bed* linked = source != nullptr ? source->LinkedBed() : nullptr;
  // A null source and a source without a linked bed both end here. The job keeps an empty bed
  // handle and is already finished, so Valid accepts it and OnGetNext closes it.
  if (linked == nullptr) {
    Log::Error("TransferBedJob: the bed spot [" + SpotID(source) + "] has no bed to move to [" +
               SpotID(destination) + "]");
    finished = true;
    return;
  }
  bed = linked;
  // Done on creation, so the bed already counts as away while the job waits in the pool.
  linked->SetExtern();
}

// Does not call SetExtern: the bed was marked away when the first job for it was made.
TransferBedJob::TransferBedJob(::Bed* b, BedParking* source, BedParking* destination)
    : bed(b), src_bed_parking(source), dst_bed_parking(destination) {
  if (b == nullptr) finished = true;
}

bool TransferBedJob::Valid() {
  // A job without bed is taken only to end at once.
  if (finished || !bed) return true;
  const BedParking* dst = dst_bed_parking.Get();
  if (dst == nullptr) return false;
  // For example, Empty passes, BedIsOnTheWay passes only with this job's bed, and Ready is
  // refused.
  const BedParkingState state = dst->State();
  // Started once already, the destination awaits this very bed.
  return state == BedParkingState::Empty ||
         (state == BedParkingState::BedIsOnTheWay && dst->BedOnTheWay.Get() == bed.Get());
}

void TransferBedJob::PutBackInQueue() {
  // A fresh job starts with finished false, so its chain is built again from the first step.
  NurseManager::AddJob(std::make_shared<TransferBedJob>(bed.Get(), src_bed_parking.Get(), dst_bed_parking.Get()));
}

void TransferBedJob::OnStart() {
  if (finished) return;
  BedParking* dst = dst_bed_parking.Get();
  if (dst == nullptr) {
    Log::Error("TransferBedJob: the bed [" + (bed ? bed->ID : std::string("-")) + "] has no destination spot");
    finished = true;
    return;
  }
  // A re-queued job may find its bed already announced at the destination; the comparison keeps it
  // from being announced twice.
  if (::Bed* b = bed.Get(); b != nullptr && dst->BedOnTheWay.Get() != b) dst->SetBedIsOnTheWay(b);
}

Ptr<NPCAction> TransferBedJob::OnGetNext() {
  ::Bed* b = bed.Get();
  BedParking* dst = dst_bed_parking.Get();
  if (finished || b == nullptr || dst == nullptr) {
    finished = true;
    return FINISH;
  }
  // Set as the chain is handed out, not when the bed arrives: the chain is the job's single step,
  // and the next call returns FINISH.
  finished = true;
  MoveTarget* pusherPlace = b->MoveTargetExtern.Get();
  // The order matters: the bed is grabbed before it is pulled, the source spot gets its new bed
  // only after the old one is pulled out, and the event follows once the bed is let go.
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<MoveAction>(pusherPlace, nullptr),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<PullBedAction>(b),
      std::make_shared<CreateBedAction>(src_bed_parking.Get()),
      std::make_shared<MoveBedAction>(b, dst->Target.Get(), dst->GetMoveOptions()),
      std::make_shared<LooseBedAction>(),
      std::make_shared<EventAction>(std::make_shared<IDEvent>(b, "BedBackInRoom")),
  });
}

std::string TransferBedJob::ToString() const {
  return "Bed=" + (bed ? bed->Name() : std::string("-")) + " From=" + SpotID(src_bed_parking.Get()) +
         " To=" + SpotID(dst_bed_parking.Get());
}
