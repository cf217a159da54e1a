// The nurse pool job that moves a bed from spot to spot.
#include "hospital/TransferBedJob.h"

#include "hospital/Bed.h"
#include "hospital/BedParking.h"

TransferBedJob::TransferBedJob(BedParking* source, BedParking* destination)
    : src_bed_parking(source), dst_bed_parking(destination) {}
TransferBedJob::TransferBedJob(::Bed* b, BedParking* source, BedParking* destination)
    : bed(b), src_bed_parking(source), dst_bed_parking(destination) {}
bool TransferBedJob::Valid() { return false; }
void TransferBedJob::PutBackInQueue() {}
void TransferBedJob::OnStart() {}
Ptr<NPCAction> TransferBedJob::OnGetNext() { return FINISH; }
std::string TransferBedJob::ToString() const { return Job::ToString(); }
