// Names and models of spawned patients: the name pool, the age and body
// bands and the model choice.

#include <algorithm>
#include <string>
#include <vector>

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "characters/CharacterRandom.h"
#include "characters/ModelDefintion.h"
#include "characters/ModelManager.h"
#include "content/loader/DataFiles.h"
#include "hospital/PatientSpawnManager.h"
#include "platform/core/Log.h"

using platform::Log;

namespace {

// Turns a case's patient record into a look, picks a model asset for it and draws a name from the
// pool. Gender, an age band and a body band are compared with the model catalogue: GetModelForCase
// wants a full match, and FindClosestMatch drops the demands that nothing meets. Both draw at
// random among the models left, so the same case can appear with different models. DefineGender is
// separate from this: it keeps the GUIDs of the names given in used_names_guids, so a name returns
// only after its gender's pool has run out.
const char* GenderName(Genders gender) { return gender == Genders::Female ? "female" : "male"; }

// The model catalogue speaks its own gender type; both share their values'
// meaning, not their type.
Models::Genders ModelGender(Genders gender) {
  switch (gender) {
    case Genders::Male: return Models::Genders::Male;
    case Genders::Female: return Models::Genders::Female;
    case Genders::Random: break;
  }
  return Models::Genders::Random;
}

// The patient's gender and bands; a value the patient lacks matches no band.
struct PatientLook {
  Models::Genders gender = Models::Genders::Random;
  int ageBand = -1;
  int bodyBand = -1;
};

// Each band is read in its own try block, so a patient without an age still gets a body band and
// the other way round. A case without data or patient keeps the defaults: gender Random and both
// bands at -1.
PatientLook LookOf(const Case& patientCase) {
  PatientLook look;
  const Ptr<CaseData>& data = patientCase.CaseData();
  const Ptr<PatientData> patient = data ? data->Patient() : nullptr;
  if (!patient) return look;
  look.gender = ModelGender(patient->Gender());
  try {
    look.ageBand = PatientSpawnManager::GetAgeType(patient->Age());
  } catch (const KovantException& e) {
    Log::Warning(std::string("[PatientSpawnManager] The patient has no age: ") + e.what());
  }
  try {
    look.bodyBand = PatientSpawnManager::GetBodyType(patient->Height(), patient->Weight());
  } catch (const KovantException& e) {
    Log::Warning(std::string("[PatientSpawnManager] The patient has no height or weight: ") + e.what());
  }
  return look;
}

// The pointers belong to the model manager and are only borrowed here. Null entries are left out,
// so the filters below can read every model without a test. Without a manager the list is empty.
std::vector<ModelDefintion*> PatientModels() {
  std::vector<ModelDefintion*> models;
  if (auto* manager = Manager::GetManager<ModelManager>())
    for (ModelDefintion* model : manager->PatientModels)
      if (model != nullptr) models.push_back(model);
  return models;
}

// Narrows the list only when something is left of it; otherwise the whole list comes back. The
// count in kept is that of the real matches, so it can be 0 while the returned list is not empty.
template <class Keep>
std::vector<ModelDefintion*> KeepIfAny(const std::vector<ModelDefintion*>& models, Keep keep, std::size_t& kept) {
  std::vector<ModelDefintion*> matching;
  std::copy_if(models.begin(), models.end(), std::back_inserter(matching), keep);
  kept = matching.size();
  return matching.empty() ? models : matching;
}

// Null for an empty list, as there is no index to draw then; callers have to test the result.
ModelDefintion* PickOne(const std::vector<ModelDefintion*>& models) {
  if (models.empty()) return nullptr;
  return models[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(models.size())))];
}

}  // namespace

// The upper limits belong to the lower band, except the first: 13 gives 0, 14 and 20 give 1, 21
// gives 2, 70 gives 4 and 71 gives 5. The numbers are compared with the models' AgeType values, so
// both have to change together.
int PatientSpawnManager::GetAgeType(int age) {
  if (age < 14) return 0;
  if (age <= 20) return 1;
  if (age <= 30) return 2;
  if (age <= 40) return 3;
  if (age <= 70) return 4;
  return 5;
}

// Example: 170 cm and 60 kg give 60 / (1.7 * 1.7) = 20.76, band 1; 55 kg give 19.03, band 0; 75 kg
// give 25.95, band 2. The result is compared with the models' BodyType values.
int PatientSpawnManager::GetBodyType(int height, int weight) {
  // The index in single precision, the height in metres from whole centimetres.
  const float metres = static_cast<float>(height) / 100.0f;
  const float index = static_cast<float>(weight) / (metres * metres);
  if (index <= 20.0f) return 0;
  if (index <= 25.0f) return 1;
  return 2;
}

// Returns null when the pool has no entry for the gender; SpawnRoutine then builds a name from the
// case itself. Any value other than Male or Female is settled by a draw first, because the pools
// are kept per gender.
Ptr<PatientNameData> PatientSpawnManager::DefineGender(Genders gender) {
  if (gender != Genders::Male && gender != Genders::Female)
    gender = characters::Random().Next(0, 2) == 0 ? Genders::Female : Genders::Male;
  const std::vector<Ptr<PatientNameData>>* pool = nullptr;
  if (DataFiles::Exists()) {
    const auto& names = gender == Genders::Female ? DataFiles::Instance().FemaleNames : DataFiles::Instance().MaleNames;
    if (names) pool = &*names;
  }
  std::vector<Ptr<PatientNameData>> entries;
  if (pool != nullptr)
    for (const Ptr<PatientNameData>& entry : *pool)
      if (entry) entries.push_back(entry);
  if (entries.empty()) {
    Log::Warning(std::string("[PatientSpawnManager] The name pool holds no ") + GenderName(gender) +
                 " names: the patient keeps the case's name");
    return nullptr;
  }
  auto used = [this](const Ptr<PatientNameData>& entry) {
    const std::string guid = entry->GUID().value_or("");
    return std::find(used_names_guids.begin(), used_names_guids.end(), guid) != used_names_guids.end();
  };
  std::vector<Ptr<PatientNameData>> fresh;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(fresh), [&](const auto& e) { return !used(e); });
  if (fresh.empty()) {
    // Every name of this gender was given: they are given again.
    Log::Warning(std::string("[PatientSpawnManager] Every ") + GenderName(gender) +
                 " name of the name pool was given; names are given again");
    // Only the GUIDs of this gender's entries are forgotten; the names already given to the other
    // gender stay used.
    std::erase_if(used_names_guids, [&](const std::string& guid) {
      return std::any_of(entries.begin(), entries.end(),
                         [&](const Ptr<PatientNameData>& e) { return e->GUID().value_or("") == guid; });
    });
    fresh = entries;
  }
  // A copy: the pool's entries stay as they were read.
  auto chosen = std::make_shared<PatientNameData>(
      *fresh[static_cast<std::size_t>(characters::Random().Next(0, static_cast<int>(fresh.size())))]);
  chosen->SetGender(gender);
  used_names_guids.push_back(chosen->GUID().value_or(""));
  return chosen;
}

std::string PatientSpawnManager::GetModelForCase(const Case& patientCase) {
  const PatientLook look = LookOf(patientCase);
  std::vector<ModelDefintion*> candidates;
  // A band of -1 finds no partner here, so a patient with a missing value goes on to
  // FindClosestMatch. An unknown gender rules out no model.
  for (ModelDefintion* model : PatientModels()) {
    if (look.gender != Models::Genders::Random && model->Gender != look.gender) continue;
    if (static_cast<int>(model->AgeType) != look.ageBand || static_cast<int>(model->BodyType) != look.bodyBand)
      continue;
    candidates.push_back(model);
  }
  if (ModelDefintion* model = PickOne(candidates)) return model->AssetBundleName;
  ModelDefintion* closest = FindClosestMatch(patientCase);
  return closest != nullptr ? closest->AssetBundleName : std::string();
}

// The filters run in order of weight: gender, then age, then body. Example: a female patient with
// bands 3 and 2, and two female models with bands 3 and 1: gender and age keep both, body matches
// none, so both stay and one is drawn. Null comes back only for an empty catalogue.
ModelDefintion* PatientSpawnManager::FindClosestMatch(const Case& patientCase) {
  const PatientLook look = LookOf(patientCase);
  std::vector<ModelDefintion*> models = PatientModels();
  std::size_t kept = 0;
  if (look.gender != Models::Genders::Random) {
    models = KeepIfAny(models, [&](const ModelDefintion* m) { return m->Gender == look.gender; }, kept);
    Log::Info(kMatchingGenders + std::to_string(kept));
  }
  models = KeepIfAny(models, [&](const ModelDefintion* m) { return static_cast<int>(m->AgeType) == look.ageBand; },
                     kept);
  std::string note = kMatchingAge + std::to_string(kept);
  models = KeepIfAny(
      models, [&](const ModelDefintion* m) { return static_cast<int>(m->BodyType) == look.bodyBand; }, kept);
  note += kMatchingWeight + std::to_string(kept);
  const Ptr<CaseData>& data = patientCase.CaseData();
  const std::string caseName = data && data->Name() ? *data->Name() : std::string();
  Log::Warning(kNoModelPrefix + caseName + kNoModelSuffix + note);
  return PickOne(models);
}
