#include "hospital/PatientSpawnManager.h"

void PatientSpawnManager::SpawnPatient(int delay, const std::string& name, SpawnCase::BedChooser bed) {
  SpawnPatient(std::make_shared<SpawnCase>(delay, name, std::move(bed)));
}

void PatientSpawnManager::SpawnPatient(std::shared_ptr<SpawnCase> request) {
  if (!request) request = std::make_shared<SpawnCase>();
  patientToSpawn.push_back(std::move(request));
}

void PatientSpawnManager::SpawnPatient(const std::string& name, SpawnCase::BedChooser bed) {
  SpawnPatient(0, name, std::move(bed));
}

void PatientSpawnManager::SpawnPatient(const std::string& name) { SpawnPatient(0, name, {}); }

void PatientSpawnManager::StartAutoSpawn(const Ptr<ScenarioData>&) {}
std::string PatientSpawnManager::GetNextCase(bool, const std::vector<std::string>*) { return {}; }
std::string PatientSpawnManager::GetModelForCase(const Case&) { return {}; }
ModelDefintion* PatientSpawnManager::FindClosestMatch(const Case&) { return nullptr; }
int PatientSpawnManager::GetAgeType(int) { return 0; }
int PatientSpawnManager::GetBodyType(int, int) { return 0; }
Ptr<PatientNameData> PatientSpawnManager::DefineGender(Genders) { return nullptr; }
void PatientSpawnManager::SpawnFamilyMember(platform::engine::Transform*, PatientController*) {}
void PatientSpawnManager::Initialize() { Manager::Initialize(); }
Ptr<SaveGameData> PatientSpawnManager::Save() { return Manager::Save(); }
void PatientSpawnManager::Load(const Ptr<LoadGameData>& data) { Manager::Load(data); }
void PatientSpawnManager::Update() {}
void PatientSpawnManager::OnDestroy() { Manager::OnDestroy(); }
