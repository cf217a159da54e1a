// The bed transport actions.
#include "hospital/BedTransport.h"

#include <cmath>
#include <memory>

#include "hospital/Bed.h"
#include "hospital/BedParking.h"

MoveBedAction::MoveBedAction(::Bed* bed, ::MoveTarget* target, Ptr<::MoveOptions> options)
    : Target(target), Bed(bed), MoveOptions(std::move(options)) {
  if (!MoveOptions) {
    MoveOptions = std::make_shared<::MoveOptions>();
    MoveOptions->lock_target = false;
  }
}

void MoveBedAction::OnStart() {}
Ptr<NPCAction> MoveBedAction::OnGetNext() { return FINISH; }
void MoveBedAction::OnFinish() {}
void MoveBedAction::OnAbort() {}
void MoveBedAction::OnCancel() { Job::OnCancel(); }
void MoveBedAction::TargetReached(OldKovantEventArgs&) {}
void MoveBedAction::TurnFinished() {}
std::string MoveBedAction::ToString() const { return Job::ToString(); }
Ptr<XmlData> MoveBedAction::Save() { return Job::Save(); }
void MoveBedAction::Load(const Ptr<XmlData>& data) { Job::Load(data); }
void MoveBedAction::RemovePusherPredicate() {}

bool PullBedAction::BackupPosSet() const {
  return !(backupPos.x == kUnset && backupPos.y == kUnset && backupPos.z == kUnset);
}
float PullBedAction::Heading(const platform::engine::Vector3& bedPos, const platform::engine::Vector3& backup) {
  (void)bedPos;
  (void)backup;
  return 0.0f;
}
void PullBedAction::OnStart() {}
void PullBedAction::OnUpdate() {}
Ptr<XmlData> PullBedAction::Save() { return NPCAction::Save(); }
void PullBedAction::Load(const Ptr<XmlData>& data) { NPCAction::Load(data); }
void PullBedAction::Stop() {}

void GrabBedAction::OnStart() {}
void GrabBedAction::OnUpdate() { Finish(); }
void LooseBedAction::OnStart() {}
void LooseBedAction::OnUpdate() { Finish(); }
void CreateBedAction::OnStart() { Finish(); }
void DestroyBed::OnStart() { Finish(); }

::Bed* HeldBed(const NPCAction&) { return nullptr; }
void RegisterBedTransportTypes() {}
