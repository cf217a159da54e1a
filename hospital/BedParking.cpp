#include "hospital/BedParking.h"

#include "characters/MoveTarget.h"
#include "hospital/Bed.h"

BedParkingState BedParking::State() const { return BedParkingState::Empty; }
::Bed* BedParking::Bed() const { return nullptr; }
::Bed* BedParking::LinkedBed() const { return nullptr; }
PatientController* BedParking::AssignedPatient() const { return nullptr; }
void BedParking::Initialize() { UniqueID::Initialize(); }
void BedParking::SetDirty() {}
void BedParking::SetEmpty() {}
void BedParking::SetBedIsOnTheWay(::Bed*) {}
void BedParking::ReachedTarget(::Bed*) {}
void BedParking::DestroyBed() {}
Ptr<MoveOptions> BedParking::GetMoveOptions() const { return std::make_shared<MoveOptions>(); }
void BedParking::TriggerEndEvent(OldKovantEventArgs&) {}
Ptr<SaveGameData> BedParking::Save() { return UniqueID::Save(); }
void BedParking::Load(const Ptr<LoadGameData>& data) { UniqueID::Load(data); }
void BedParking::Awake() { UniqueID::Awake(); }
void BedParking::Start() {}
void BedParking::MakeFirstBed() {}
