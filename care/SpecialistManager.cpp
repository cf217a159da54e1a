/*
 * Maps the id of each specialist action to a nurse pool and passes jobs on to it. GameRunning on a
 * first run starts one coroutine per specialist entry of the catalogue, and each lists its pool
 * once it is made. AddJob runs as a coroutine because it may have to spawn the specialist first,
 * while RemoveJob acts at once. Both find the pool through PoolOf, as the map itself cannot tell
 * whether a pool still lives. Whatever a coroutine uses after a wait is held by a handle and read
 * again, since pools and patients can vanish between frames.
 */
#include "care/SpecialistManager.h"

#include <exception>
#include <utility>

#include "baselib/AutoSaver.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/UniqueIDManager.h"
#include "care/CareTypes.h"
#include "care/NurseManagerLogic.h"
#include "care/Specialist.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/MedicalData.h"
#include "content/loader/DataLoader.h"
#include "hospital/InstantiateWait.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::Log;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::Routine;
using platform::engine::Vector3;

namespace {

std::string IdOf(const Ptr<ActionData>& action) {
  return action != nullptr ? platform::TextOf(action->ID()) : std::string();
}

// Destroys what a failed creation left behind.
void Discard(GameObject* object) {
  if (object == nullptr) return;
  // An object with a UniqueID is destroyed through the registry that tracks it. Without a registry
  // or a UniqueID the engine destroys it directly.
  if (UniqueIDManager* registry = UniqueIDManager::Existing())
    if (auto* u = object->GetComponent<UniqueID>()) {
      registry->Destroy(u);
      return;
    }
  platform::engine::Object::Destroy(object);
}

}  // namespace

void SpecialistManager::RegisterPoolTemplate() {
  using platform::engine::TemplateCatalogue;
  RegisterCareTypes();
  if (TemplateCatalogue::Contains(kPoolTemplate)) return;
  TemplateCatalogue::Register(kPoolTemplate, [](GameObject& root) {
    root.AddComponent<NurseManagerLogic>()->IdleTargetTag = kIdleTag;
  });
}

void SpecialistManager::Awake() {
  RegisterCareTypes();
  Manager::Awake();
}

void SpecialistManager::Initialize() {
  Manager::Initialize();
  // The service slot is taken only by a manager that the base call left in the list of registered
  // managers, so an instance that is not listed never receives jobs.
  const std::vector<Manager*> managers = RegisteredManagers();
  if (std::find(managers.begin(), managers.end(), this) != managers.end()) SpecialistJobs::Register(this);
}

void SpecialistManager::Start() {
  if (!m_listening) {
    EventManager::AddListener<GameRunning>(GameRunningListener());
    m_listening = true;
  }
}

// Built in one place so that adding and removing the listener name the same object and method.
BWKDelegate SpecialistManager::GameRunningListener() {
  return BWKDelegate(this, &SpecialistManager::OnGameRunning, "OnGameRunning");
}

void SpecialistManager::StopListening() {
  if (!m_listening) return;
  EventManager::RemoveListener<GameRunning>(GameRunningListener());
  m_listening = false;
}

void SpecialistManager::OnDestroy() {
  StopListening();
  // The slot holds a plain pointer to this manager, so it is given up before the manager goes
  // away.
  SpecialistJobs::Unregister(this);
  Manager::OnDestroy();
}

// Compares the stored pointer with the living pools and never dereferences it, because it may
// dangle. An unknown id, a null entry and a destroyed pool all give null.
NurseManagerLogic* SpecialistManager::PoolOf(const std::string& id) const {
  NurseManagerLogic* const* found = specialists.Find(id);
  if (found == nullptr || *found == nullptr) return nullptr;
  // The map holds plain pointers (as saved); a pool destroyed meanwhile is
  // no longer registered and counts as absent.
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr) return nullptr;
  for (NurseManagerLogic* pool : registry->GetUniqueIDComponents<NurseManagerLogic>())
    if (pool == *found) return pool;
  return nullptr;
}

void SpecialistManager::OnGameRunning(BWKEventArgs&) {
  if (!UniqueIDManager::FirstRun()) return;  // the pools come back with the save game
  Ptr<MedicalData> catalogue;
  // The catalogue can fail by throwing or by being null; either way no pool is made, and later
  // specialist jobs end in the error of AddJobRoutine.
  try {
    catalogue = DataLoader::GetMedicalData();
  } catch (const std::exception& e) {
    Log::Error(std::string("SpecialistManager: no medical catalogue, no specialist pool is made: ") + e.what());
    return;
  }
  if (catalogue == nullptr) {
    Log::Error("SpecialistManager: no medical catalogue, no specialist pool is made");
    return;
  }
  // Generic because the four lists may hold different record types. The pools are created side by
  // side, each in its own coroutine.
  const auto walk = [this](const auto& list) {
    for (const auto& entry : list)
      if (entry != nullptr && entry->Practitioner() == Practitioners::Specialist)
        StartCoroutine(CreateSpecialistManager(entry));
  };
  walk(catalogue->Examinations);
  walk(catalogue->MedicinalTreatments);
  walk(catalogue->NonMedicinalTreatments);
  walk(catalogue->Konsils);
}

// The action is taken by value so that the coroutine keeps it alive across its waits.
Routine SpecialistManager::CreateSpecialistManager(Ptr<ActionData> action) {
  const std::string id = IdOf(action);
  Routine create = UniqueIDManager::InstantiateAsync(kPoolTemplate, Vector3::Zero(), Quaternion::Identity(), nullptr);
  Handle<GameObject> made;
  std::string failure;
  while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
  GameObject* object = made.Get();
  NurseManagerLogic* pool = object != nullptr ? object->GetComponent<NurseManagerLogic>() : nullptr;
  if (pool == nullptr) {
    Log::Error("SpecialistManager: the pool of [" + id + "] could not be made from [" + kPoolTemplate +
               "]: " + (failure.empty() ? std::string("it holds no NurseManagerLogic") : failure));
    // The object may exist and merely lack the NurseManagerLogic, so it is removed here rather
    // than left in the scene.
    Discard(object);
    co_return;
  }
  // An action named "CT" gives an object named "CT_Manager".
  object->SetName(platform::TextOf(action->Name()) + kPoolSuffix);
  object->GetTransform()->SetParent(GetTransform(), false);
  object->GetTransform()->SetLocalPosition(Vector3::Zero());
  // Set again although RegisterPoolTemplate sets it too: that method keeps a template registered
  // earlier, which need not carry this tag.
  pool->IdleTargetTag = kIdleTag;
  pool->SetAssignedNurses({});
  // Listed last, when the pool is fully set up. A job for this id that arrives earlier finds no
  // pool and is refused with an error.
  specialists.Set(id, pool);
}

void SpecialistManager::AddJob(PatientController* patient, const Ptr<ActionData>& action) {
  // The patient goes in as a handle, so the routine notices if it is destroyed during the spawn.
  StartCoroutine(AddJobRoutine(Handle<PatientController>(patient), action));
}

Routine SpecialistManager::AddJobRoutine(Handle<PatientController> patient, Ptr<ActionData> action) {
  const std::string id = IdOf(action);
  NurseManagerLogic* pool = PoolOf(id);
  if (pool == nullptr) {
    Log::Error("Could not found the specialist action with ID: [" + id + "]");
    co_return;
  }
  Handle<NurseManagerLogic> poolHandle(pool);
  // Only a pool without nurses spawns one; otherwise the routine reaches the queueing below
  // without waiting.
  if (pool->AssignedNurseList().empty()) {
    const Vector3 at = SpawnPos.Get() != nullptr ? SpawnPos->Position() : Vector3::Zero();
    if (SpawnPos.Get() == nullptr) Log::Error("SpecialistManager: no SpawnPos, the specialist of [" + id + "] appears at the origin");
    Routine create = UniqueIDManager::InstantiateAsync(kSpecialistTemplate, at, Quaternion::Identity(), nullptr);
    Handle<GameObject> made;
    std::string failure;
    while (NextInstantiateWait(create, made, failure)) co_yield create.TakeCurrent();
    GameObject* object = made.Get();
    Specialist* specialist = object != nullptr ? object->GetComponent<Specialist>() : nullptr;
    // The spawn may have taken several frames, so the pointer from before the wait is no longer
    // used.
    pool = poolHandle.Get();
    if (specialist == nullptr) {
      // The job is queued all the same; the next action of the pool tries again.
      Log::Error("SpecialistManager: the specialist of [" + id + "] could not be made from [" + kSpecialistTemplate +
                 "]: " + (failure.empty() ? std::string("it holds no Specialist") : failure));
      Discard(object);
    } else if (pool != nullptr) {
      // Links both sides: the pool lists the nurse, and the nurse knows its pool.
      pool->AddAssignedNurse(specialist);
      specialist->SetNurseManagerLogic(pool);
    }
  }
  pool = poolHandle.Get();
  if (pool == nullptr) {
    Log::Error("SpecialistManager: the pool of [" + id + "] is gone, the job is not queued");
    co_return;
  }
  // Checked after the wait and not at the start, because the patient can leave while the
  // specialist is being made.
  if (patient.Get() == nullptr) {
    Log::Error("SpecialistManager: the patient of [" + id + "] is gone, the job is not queued");
    co_return;
  }
  pool->AddJob(patient.Get(), action);
}

void SpecialistManager::RemoveJob(PatientController* patient, const Ptr<ActionData>& action) {
  const std::string id = IdOf(action);
  NurseManagerLogic* pool = PoolOf(id);
  if (pool == nullptr) {
    Log::Error("Could not find the key [" + id + "] in the specialist manager!");
    return;
  }
  pool->RemoveJob(patient, action);
}

void SpecialistManager::Describe(platform::TypeModule& m) {
  // The specialists map stores component pointers, so the saver has to accept references to this
  // type.
  AutoSaver::AllowComponentReference<NurseManagerLogic>();
  m.Class<SpecialistManager>("SpecialistManager")
      .NoFactory()
      .Field("specialists", &SpecialistManager::specialists)
      .Save();
}
