/*
 * Keeps a queue of jobs and one nurse who works through them. Start creates the nurse from a
 * registered template, AddJob appends to the queue, and Update hands over at most one job per call
 * once the nurse is free. RegisterPlayNurseContent has to run before Start, or the template is not
 * found and queued jobs stay where they are.
 */
#include "app/scenario/PlayNursePool.h"

#include <mutex>

#include "characters/Move.h"
#include "characters/NPCAction.h"
#include "characters/WalkingBody.h"
#include "hospital/ControllerAsset.h"
#include "hospital/KOVANT_NPC.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

namespace play {

namespace {

// The walking characters' animator controller, relative to the content folder.
constexpr const char* kNurseControllerAsset = "Characters/Character.controller.json";
// The nurse's navigation agent radius (metres), as the other staff's.
constexpr float kNurseRadius = 0.3f;

void RegisterPlayNurseTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    KOVANT_NPC::RegisterType();
    platform::TypeRegistry::Global().AddModule("app_play_nurse", [](platform::TypeModule& m) {
      m.Class<PlayNurse>("PlayNurse").NoFactory().Base<KOVANT_NPC>();
    });
  });
}

// Whether a nurse may take the job now: a pool entry answers itself, any
// other job always may.
bool MayTake(const Ptr<NPCAction>& job) {
  // The cast gives null for a job that is not a pool entry, and such a job counts as ready.
  auto* entry = dynamic_cast<INurseManagerLogic::INurseManagerEntry*>(job.get());
  return entry == nullptr || entry->Valid();
}

}  // namespace

// The nurse has no model to load: it runs its jobs from its start.
void PlayNurse::Start() { StateMaschineRunning = true; }

// The place is read only in Start, so a later call does not move a nurse already made.
void PlayNursePool::SetNursePlace(const platform::engine::Vector3& place) {
  m_place = place;
  m_hasPlace = true;
}

// Refusing null here lets Update hand on any queued job without checking the pointer.
void PlayNursePool::AddJob(Ptr<NPCAction> job) {
  if (!job) {
    platform::Log::Error("[PlayNursePool] A missing job is not queued");
    return;
  }
  m_jobs.push_back(std::move(job));
}

// Empty while there is no nurse: before Start, after a Start without a template, or once the
// handle no longer yields one.
std::vector<Staff*> PlayNursePool::AssignedNurses() const {
  if (Staff* nurse = Nurse()) return {nurse};
  return {};
}

Staff* PlayNursePool::Nurse() const { return m_nurse.Get(); }

std::size_t PlayNursePool::QueuedJobs() const { return m_jobs.size(); }

void PlayNursePool::Start() {
  using platform::engine::TemplateCatalogue;
  const platform::engine::Template* original = TemplateCatalogue::Load(kNurseTemplate);
  if (original == nullptr) {
    platform::Log::Error(platform::Concat("[PlayNursePool] The nurse template [", kNurseTemplate,
                                          "] is not registered: the pool has no nurse"));
    return;
  }
  // Without a set place the nurse appears at the pool's own position.
  const platform::engine::Vector3 place = m_hasPlace ? m_place : GetTransform()->Position();
  platform::engine::GameObject* object =
      platform::engine::Object::Instantiate(*original, place, platform::engine::Quaternion::Identity());
  m_nurse = object->GetComponent<PlayNurse>();
}

void PlayNursePool::Update() {
  PlayNurse* nurse = m_nurse.Get();
  if (nurse == nullptr || m_jobs.empty()) return;
  // Busy while a job runs or waits to follow the current one.
  const Ptr<NPCAction> current = nurse->CurrentAction();
  if ((current && !current->Finished()) || nurse->ReplacementAction) return;
  // The oldest job that may be taken wins, not simply the first. With A not valid and B and C
  // valid, B is handed over and A and C remain; A is asked again first at the next free Update.
  for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
    if (!MayTake(*it)) continue;
    // Moved out before the erase, which destroys the queue's element and invalidates the iterator;
    // the return below ends the loop before it could be advanced.
    Ptr<NPCAction> job = std::move(*it);
    m_jobs.erase(it);
    nurse->SetJobAndCancelCurrent(std::move(job));
    return;
  }
}

void RegisterPlayNurseContent() {
  using platform::engine::GameObject;
  using platform::engine::TemplateCatalogue;
  RegisterPlayNurseTypes();
  // Makes repeated calls harmless: the template is registered only if the catalogue does not hold
  // it yet.
  if (TemplateCatalogue::Contains(PlayNursePool::kNurseTemplate)) return;
  TemplateCatalogue::Register(PlayNursePool::kNurseTemplate, [](GameObject& root) {
    AddWalkingBody(root, ReadControllerAsset(kNurseControllerAsset), kNurseRadius);
    root.AddComponent<Move>();
    // The component Start looks up on the new object to fill its nurse handle.
    root.AddComponent<PlayNurse>();
  });
}

}  // namespace play
