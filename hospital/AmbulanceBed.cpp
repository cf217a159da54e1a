#include "hospital/AmbulanceBed.h"

Ptr<SaveGameData> AmbulanceBed::Save() { return UniqueID::Save(); }
void AmbulanceBed::Load(const Ptr<LoadGameData>& data) { UniqueID::Load(data); }
void AmbulanceBed::Start() {}
