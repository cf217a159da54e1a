#include "hospital/Bed.h"

#include "characters/MoveTarget.h"

PatientController* Bed::Patient() const { return nullptr; }
bool Bed::HasMonitor() const { return false; }
bool Bed::Empty() const { return true; }
std::vector<::Staff*> Bed::Staff() const { return {}; }
MoveTarget* Bed::FreeNurseTarget() const { return nullptr; }
void Bed::SetExtern() {}
void Bed::BlockForMovement() {}
void Bed::UnblockFromMovement() {}
void Bed::SetBedMovement(bool) {}
void Bed::BedBackInRoom(OldKovantEventArgs&) {}
bool Bed::BedInUse() const { return false; }
void Bed::Initialize() { Fixture::Initialize(); }
Ptr<SaveGameData> Bed::Save() { return Fixture::Save(); }
void Bed::Load(const Ptr<LoadGameData>& data) { Fixture::Load(data); }
bool Bed::HasPatient() const { return false; }
std::string Bed::ObjectName() const { return Name(); }
bool Bed::HasRoomTarget() const { return false; }
const Hospital::IRoomView* Bed::Room() const { return nullptr; }
void Bed::Awake() { Fixture::Awake(); }
void Bed::Start() {}
void Bed::Update() {}
void Bed::OnDestroy() { Fixture::OnDestroy(); }
Ptr<NPCAction> Bed::BeginPatientInteraction() { return nullptr; }
Ptr<NPCAction> Bed::EndPatientInteraction() { return nullptr; }
