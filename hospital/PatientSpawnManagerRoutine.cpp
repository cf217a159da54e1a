// The spawn routine of one request: load, copy, name, create, model and
// hand over the patient.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/LabData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/RangedData.h"
#include "characters/CharacterRandom.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "game/core/BWKLogger.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientController.h"
#include "hospital/PatientEnterJob.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "platform/engine/RealClock.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorkerPool.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/nav/NavMeshAgent.h"

using platform::Log;
using platform::engine::Handle;
using platform::engine::Routine;
namespace ev = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// Holds what one spawn routine takes for itself: the save block and the
// manager's spawning flag. Every way out of the routine (an early end, an
// error, an exception, the routine stopped with its manager) frees both; a
// request that did not complete is dropped with a log line, so the queue
// never stays blocked.
class SpawnGuard {
public:
  // The save block is taken as soon as the guard exists, thus already while the request still
  // waits for its turn. Without a UniqueIDManager there is no block, and Release skips it.
  SpawnGuard(PatientSpawnManager& spawner, std::string name) : m_spawner(&spawner), m_name(std::move(name)) {
    if (UniqueIDManager* ids = UniqueIDManager::Instance())
      m_block = ids->BlockSave(PatientSpawnManager::kSaveBlockReason);
  }
  // A copy would free the same block and clear the same flag a second time, so the guard cannot be
  // copied.
  SpawnGuard(const SpawnGuard&) = delete;
  SpawnGuard& operator=(const SpawnGuard&) = delete;
  ~SpawnGuard() {
    if (!m_completed) Log::Warning("[PatientSpawnManager] The spawn request [" + m_name + "] was dropped");
    Release();
  }

  void SetName(std::string name) { m_name = std::move(name); }
  // The spawn completed: frees the block and the flag now.
  void Complete() {
    // Set before the end of the routine, so that the destructor does not report a finished request
    // as dropped.
    m_completed = true;
    Release();
  }

private:
  void Release() {
    // The pointer is reset after Free because Release runs twice for a completed spawn, from
    // Complete and from the destructor; the block is freed once.
    if (m_block) {
      m_block->Free();
      m_block.reset();
    }
    if (PatientSpawnManager* spawner = m_spawner.Get()) spawner->spawning = false;
  }

  // A handle, not a plain pointer: the routine can be torn down together with its manager, and
  // Release then finds null instead of a dead object.
  Handle<PatientSpawnManager> m_spawner;
  std::string m_name;
  std::shared_ptr<UniqueIDManager::BlockInfo> m_block;
  bool m_completed = false;
};

// "first last ..." split at single blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  // Two blanks in a row give an empty part: "Ann Lee" becomes "Ann", "Lee", but with a second
  // blank between them it becomes "Ann", "", "Lee". A text without a blank comes back as one part.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    parts.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) return parts;
    start = blank + 1;
  }
}

// Minimum, maximum and value all become the same number, in the limit too where there is one: a
// forced age of 30 leaves the range 30 to 30 with the value 30. Only the first entry with the ID
// "Age" is changed; a patient without one stays as it was.
void ForceAge(PatientData& patient, int age) {
  for (const Ptr<LabData>& value : patient.LabResults()) {
    if (!value || value->ID() != Str("Age")) continue;
    const auto years = static_cast<float>(age);
    value->SetMin(years);
    value->SetMax(years);
    if (const Ptr<RangedData>& limit = value->Limit()) {
      limit->SetMin(years);
      limit->SetMax(years);
    }
    value->SetValue(years);
    return;
  }
}

}  // namespace

// The patient leaves the registry before the object is destroyed, so that no listing outlives it.
// Null is accepted, which lets SpawnRoutine pass on a handle whose patient has already gone.
void PatientSpawnManager::DiscardPatient(PatientController* patient) {
  if (patient == nullptr) return;
  if (PatientManager* registry = PatientManager::Current()) registry->RemovePatient(patient);
  if (UniqueIDManager* ids = UniqueIDManager::Existing())
    ids->Destroy(patient);
  else
    platform::engine::Object::Destroy(patient->GetGameObject());
}

// Runs in slices: at each co_yield other code gets its turn and may destroy the patient, the bed
// or the manager's objects, which is why the handles are tested again after the waits. A co_return
// before guard.Complete() drops the request and frees what the guard holds.
Routine PatientSpawnManager::SpawnRoutine(std::shared_ptr<SpawnCase> request) {
  // 1. Saving waits until this routine has ended, however it ends.
  SpawnGuard guard(*this, request->Name);
  // 2.
  while (spawning) co_yield platform::engine::WaitForEndOfFrame();
  // Nothing is yielded between the last test of the flag and this line, so of several waiting
  // routines only one gets through. The flag stays set over all later waits, which makes the
  // spawns run one after the other.
  spawning = true;
  // In whole seconds; values below 1 do not wait. The delay is spent after loading and with the
  // spawning flag set, so requests behind this one wait for it as well.
  const int delay = request->Delay;
  const std::string name = request->Name;

  // 3., 4.
  FindWaitingRoom();
  FindAmbulanceWaitingRoom();
  // Without a waiting room the test is passed over and the spawn goes on.
  if (::WaitingRoom* room = waitingRoom.Get(); room != nullptr && room->IsFull()) {
    Log::Warning(kWaitingRoomFull);
    co_return;
  }
  // 5.
  if (name.empty()) {
    Log::Error(kEmptyName);
    co_return;
  }

  // 6. The loader runs on its own; a load that takes too long is given up.
  auto load = std::make_shared<LoadState>();
  StartCoroutine(GetCase(name, load));
  const double started = platform::engine::RealClock::Now();
  while (!load->done) {
    // The clock counts seconds and the limit is in milliseconds: 2.5 seconds passed become 2500.
    const double elapsed = (platform::engine::RealClock::Now() - started) * 1000.0;
    if (elapsed > kMaxLoadMilliseconds) {
      Log::Error(kMaxTimePrefix + std::to_string(kMaxLoadMilliseconds) + kMaxTimeSuffix + name);
      co_return;
    }
    co_yield nullptr;
  }
  // The loader sets done for a failed load too, so an empty result has to be told apart here.
  if (!load->result) {
    Log::Error(kNoCaseLoaded);
    co_return;
  }
  const std::shared_ptr<const Case> prototype = load->result;

  // 8.
  if (AmbulanceBayFull() && ArrivesByAmbulance(*prototype)) {
    Log::Error(kErCaseNotAllowed);
    co_return;
  }

  // 9.
  if (delay >= 1) co_yield platform::engine::WaitForSeconds(static_cast<double>(delay));
  co_yield CopyCase(prototype);
  // CopyCase hands its result over in the member main and leaves it null on failure. It is taken
  // into a local pointer at once, because the next copy resets the member.
  const std::shared_ptr<Case> copy = main;
  if (!copy || !copy->CaseData() || !copy->CaseData()->Patient()) {
    Log::Error("[PatientSpawnManager] The case [" + name + "] could not be copied");
    co_return;
  }
  const Ptr<::CaseData> data = copy->CaseData();
  const Ptr<PatientData> patientData = data->Patient();

  // 7. The machines stay off until the arrival starts them. Switched off on
  // the copy: the cached prototype is shared by every spawn of the case and
  // stays as it was read.
  patientData->SetStateMachinesActive(false);

  // 10.
  if (auto* clock = Manager::GetManager<TimeManager>()) data->SetTimeOfCreation(clock->TimeStamp());
  // The ordinary spawn point, replaced further down when the case arrives by ambulance.
  platform::engine::Transform* spawnAt = PatientSpawnPos.Get();

  // 11.
  if (request->ForceGender != Genders::Random) patientData->SetGender(request->ForceGender);
  // A forced gender is written to the patient before this draw, so that the name comes from the
  // pool of that gender.
  Ptr<PatientNameData> drawn = DefineGender(patientData->Gender());
  if (!drawn) {
    // No name to give: the patient keeps the case's own name, and the rest
    // of the patient's values are still drawn.
    drawn = std::make_shared<PatientNameData>();
    drawn->SetFirstName(patientData->FirstName());
    drawn->SetLastName(patientData->LastName());
    Genders own = patientData->Gender();
    // DefineGender settles a random gender only inside itself and returns null without naming it,
    // so the gender is drawn here once more.
    if (own == Genders::Random) own = characters::Random().Next(0, 2) == 0 ? Genders::Female : Genders::Male;
    drawn->SetGender(own);
  }
  // A failure here does not end the spawn: it is logged and the patient goes on with the values it
  // has by then.
  try {
    patientData->InitPatient(drawn, DataLoader::GetGameData(data->Version()));
  } catch (const KovantException& e) {
    Log::Error(kMedDataPrefix + (data->Version() ? data->Version()->ToString() : std::string("null")) +
               kMedDataCase + name + kMedDataException + e.what());
  }

  // 12.
  if (ArrivesByAmbulance(*copy)) spawnAt = PatientSpawnPosEmergency.Get();
  // 13.
  if (!request->ForceModel.empty()) data->SetModelPath(request->ForceModel);
  // 14.
  if (request->ForceAge != -1) ForceAge(*patientData, request->ForceAge);
  // 15.
  if (request->ForceTimeTillArrival != -1) {
    patientData->SetTimeTillERArrival(request->ForceTimeTillArrival);
  } else {
    // The new patient is created only in step 19, so it does not count itself among the active
    // ones.
    PatientManager* registry = PatientManager::Current();
    const bool anyActive = registry != nullptr && registry->ActivePatients.Count() > 0;
    patientData->SetTimeTillERArrival(anyActive ? kArrivalWhileBusy : kArrivalWhileIdle);
  }
  // 16.
  if (!request->ForcePatientName.empty()) {
    if (request->ForcePatientName.find(' ') != std::string::npos) {
      // The blank found above guarantees at least two parts, so parts[1] exists. A forced name
      // without a blank is refused, and the name set before stays.
      const std::vector<std::string> parts = SplitAtBlanks(request->ForcePatientName);
      patientData->SetFirstName(parts[0]);
      patientData->SetLastName(parts[1]);
    } else {
      Log::Error(kForcedNameNeedsBlank);
    }
  }
  // 17.
  if (patientData->Gender() == Genders::Random)
    patientData->SetGender(characters::Random().Next(0, 2) == 0 ? Genders::Male : Genders::Female);
  // 18.
  if (request->PatientID.empty()) request->PatientID = kPatientIdPrefix + GlobalVariables::Instance()->GenerateUniqueID();
  // A generated ID was also written back to the request, so the receivers of PatientSpawned find
  // it in SpawnInfo; an ID that came with the request is kept.
  patientData->SetPatientID(request->PatientID);

  // 19.
  const platform::engine::Vector3 position = spawnAt != nullptr ? spawnAt->Position() : platform::engine::Vector3();
  // A missing spawn point leads to a default position instead of ending the spawn.
  Routine create =
      UniqueIDManager::InstantiateAsync(kPatientTemplate, position, platform::engine::Quaternion::Identity(), nullptr);
  Handle<platform::engine::GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  platform::engine::GameObject* object = made.Get();
  Handle<PatientController> patient(object != nullptr ? object->GetComponent<PatientController>() : nullptr);
  if (!patient) {
    Log::Error("[PatientSpawnManager] The patient of the case [" + name + "] could not be created" +
               (failure.empty() ? std::string() : ": " + failure));
    // An object without a PatientController was never a listed patient, so it is destroyed
    // directly and not through DiscardPatient.
    if (object != nullptr) platform::engine::Object::Destroy(object);
    co_return;
  }

  // 20.
  patient->SetCase(copy);

  // 21. A model that never loads ends the spawn: the patient is unlisted
  // and destroyed.
  if (!data->ModelPath() || data->ModelPath()->empty()) data->SetModelPath(GetModelForCase(*copy));
  // Chosen this late on purpose of order: GetModelForCase reads gender, age, height and weight
  // from the copy, so the forced values and the draws above have to be in place. A path already
  // set, forced or from the case, wins over the choice.
  const std::string modelKey = data->ModelPath().value_or("");
  if (modelKey.empty()) {
    Log::Error("[PatientSpawnManager] No patient model for the case [" + name + "]: the model catalogue is empty");
    DiscardPatient(patient.Get());
    co_return;
  }
  co_yield patient->CreateModel(modelKey);
  // Loading the model takes time, so the patient itself is tested first; reading Properties of a
  // destroyed one would fail.
  if (!patient || patient->Properties() == nullptr) {
    Log::Error("[PatientSpawnManager] The model [" + modelKey + "] of the case [" + name + "] could not be loaded");
    DiscardPatient(patient.Get());
    co_return;
  }
  co_yield nullptr;
  if (!patient) {
    Log::Error("[PatientSpawnManager] The patient of the case [" + name + "] was destroyed while spawning");
    co_return;
  }

  // 22.
  Handle<::Bed> bed;
  // The bed is asked for only now, with the patient ready, so the choice rests on the beds as they
  // are at this moment. The callback gets the case's non-null tags.
  if (request->Bed) {
    std::vector<std::string> tags;
    if (const Ptr<CaseInfo>& info = copy->InfoData())
      for (const Str& tag : info->Tags())
        if (tag) tags.push_back(*tag);
    if (Hospital::IBedView* chosen = request->Bed(tags)) {
      // Another kind of view turns into null here. After the error the patient is not lost:
      // AddPatient sends it in without a bed.
      bed = dynamic_cast<::Bed*>(chosen);
      if (!bed) Log::Error("[PatientSpawnManager] The bed chosen for the case [" + name + "] is no bed");
    }
  }

  // 23.
  const bool bedChosen = bed.Get() != nullptr;
  // Whether a bed was chosen is noted beforehand, because the handle also reads null once the bed
  // is destroyed, and the wait below must tell the two apart.
  co_yield AddPatient(patient.Get(), bed.Get());

  // 24. The wait ends with the link, or with an error once bed or patient
  // is gone.
  if (bedChosen) {
    for (;;) {
      if (!bed || !patient) {
        Log::Error("[PatientSpawnManager] The bed or the patient of the case [" + name +
                   "] was destroyed before the patient lay in it");
        co_return;
      }
      if (bed->Patient() != nullptr) break;
      co_yield platform::engine::WaitForSeconds(1.0);
    }
  }
  if (!patient) {
    Log::Error("[PatientSpawnManager] The patient of the case [" + name + "] was destroyed while spawning");
    co_return;
  }

  // 25.
  BWKLogger::LogCase(data.get(), kCaseStarted);
  request->patient = patient.Get();
  // The block and the flag are freed before the event goes out, and request->patient is already
  // filled in, so receivers meet a finished spawn.
  guard.Complete();
  auto spawned = std::make_shared<ev::PatientSpawned>();
  spawned->Patient = patient.Get();
  spawned->SpawnInfo = request;
  EventManager::Raise(spawned);
}

// The name is taken by value, because the routine lives on after the call that started it. The ask
// function refers to locals of this routine and must not be used beyond it.
Routine PatientSpawnManager::GetCase(std::string name, std::shared_ptr<LoadState> state) {
  auto out = std::make_shared<CasePrototype>();
  auto ask = [this, &name, &out]() -> Routine {
    return caseSource ? caseSource(name, out) : DataFiles::Instance().GetCase(name, out);
  };
  co_yield ask();
  int tries = 0;
  while (*out && tries < kCaseRetries && AmbulanceBayFull() && ArrivesByAmbulance(**out)) {
    // The old answer is cleared before asking again; a request that brings nothing then ends the
    // loop with null instead of passing on the refused ambulance case.
    ++tries;
    *out = nullptr;
    co_yield ask();
  }
  if (tries == kCaseRetries)
    Log::Warning(kRetriesPrefix + std::to_string(kCaseRetries) + kRetriesSuffix);
  // The result comes before done, since SpawnRoutine reads it as soon as done is set.
  state->result = *out;
  state->done = true;
}

Routine PatientSpawnManager::CopyCase(std::shared_ptr<const Case> prototype) {
  // Cleared first, so a failed copy cannot leave the case of an earlier spawn behind. The worker
  // holds its own reference to the prototype, which keeps it alive for the length of the copy.
  main.reset();
  // Member by member (xmlClone false): every member, stored or not, comes
  // along (the picture bytes the patient shows among them), and it is the
  // faster of the two copies. The prototype is read only: the copy shares
  // its authored states, which the main thread only reads too, so the
  // worker writes nothing the main thread touches while it copies.
  auto copying = platform::engine::WorkerPool::Shared().Run<std::shared_ptr<Case>>(
      [prototype] { return std::make_shared<Case>(prototype->Copy(false)); });
  while (!copying->IsDone()) co_yield platform::engine::WaitForEndOfFrame();
  if (copying->Failed()) {
    // The worker's exception is thrown again on this side only to get at its text; it ends here,
    // and the caller sees the null in main.
    try {
      std::rethrow_exception(copying->Error());
    } catch (const std::exception& e) {
      Log::Error(std::string("[PatientSpawnManager] The case copy failed: ") + e.what());
    }
    co_return;
  }
  main = *copying->Result();
}

// Three ways in: a given bed comes first, even for an ambulance case; then the emergency arrival
// through the registry; otherwise the patient walks in with a PatientEnterJob.
Routine PatientSpawnManager::AddPatient(PatientController* patient, ::Bed* bed) {
  if (patient == nullptr) co_return;
  if (bed != nullptr) {
    auto* agent = patient->GetComponent<platform::nav::NavMeshAgent>();
    // The agent is off while the patient is placed by hand, so that its own steering does not
    // compete with the new position; it is switched on again at the end.
    if (agent != nullptr) agent->SetEnabled(false);
    patient->StartStateMachine(false);
    if (MoveTarget* place = bed->MoveTargetPatient.Get())
      patient->GetTransform()->SetPositionAndRotation(place->GetTransform()->Position(),
                                                      place->GetTransform()->Rotation());
    patient->SetJobAndCancelCurrent(std::make_shared<GoToBedJob>(bed));
    BedParking* parking = bed->RoomTarget.Get();
    // A bed without parking, or whose room is no TreatmentRoom, is still assigned, with a null
    // room and, without parking, an empty bed name.
    auto* room = parking != nullptr ? dynamic_cast<TreatmentRoom*>(parking->Room.Get()) : nullptr;
    if (PatientManager* registry = PatientManager::Current())
      registry->AssignToBed(patient, room, parking != nullptr ? parking->BedName : std::string());
    else
      Log::Error("[PatientSpawnManager] No patient registry: the bed of " + patient->Info() + " is not assigned");
    if (agent != nullptr) agent->SetEnabled(true);
    co_return;
  }
  if (patient->Case() && ArrivesByAmbulance(*patient->Case())) {
    PatientManager* registry = PatientManager::Current();
    if (registry == nullptr) {
      Log::Error("[PatientSpawnManager] No patient registry: the emergency " + patient->Info() + " cannot arrive");
      co_return;
    }
    co_yield registry->CreateEmergencyPatient(patient);
    co_return;
  }
  patient->SetJobAndCancelCurrent(std::make_shared<PatientEnterJob>(MoveTargetPatients.Get()));
}
