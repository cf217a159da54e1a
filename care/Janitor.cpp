// The janitor, its repair job and the repair action.
#include "care/Janitor.h"

#include <utility>

#include "baselib/Manager.h"
#include "baselib/ObjectSave.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"

using platform::Log;

namespace {

// The text of a failed save or load step.
std::string Why(const platform::Exception& e) { return e.Message().value_or(e.what()); }

}  // namespace

// ---- RepairAction --------------------------------------------------------------------

RepairAction::RepairAction(const std::vector<Fixture*>& fixtures) {
  // Handles are kept instead of raw pointers because the repair comes after a walk and a wait,
  // during which a fixture may be destroyed.
  for (Fixture* fixture : fixtures)
    if (fixture != nullptr) brokenMonitors.emplace_back(fixture);
}

void RepairAction::OnStart() {
  for (const auto& handle : brokenMonitors) {
    Fixture* fixture = handle.Get();
    if (fixture == nullptr) {
      Log::Warning("RepairAction: a fixture to repair is gone; it is skipped");
      continue;
    }
    // Repaired meanwhile (by another janitor, or a job queued twice): a
    // second repair would find no marker and nothing to unblock.
    if (!fixture->Broken) continue;
    fixture->RepairEvent();
  }
  // Reached even when the list is empty or all its fixtures were skipped, so the job can go on to
  // its next step.
  Finish();
}

Ptr<XmlData> RepairAction::Save() {
  auto node = std::make_shared<XmlData>();
  // The base record is nested under its own key, and Load has to unwrap it the same way.
  node->Add("Base", NPCAction::Save());
  Ptr<XmlData> fixtures = node->Add("Fixtures");
  for (const auto& handle : brokenMonitors)
    if (const Fixture* fixture = handle.Get()) fixtures->AddToArray("Items", std::make_shared<XmlData>(Str(fixture->ID)));
  return node;
}

void RepairAction::Load(const Ptr<XmlData>& data) {
  NPCAction::Load(data ? data->GetXmlData("Base") : nullptr);
  // Emptied before the early return, so a record without fixtures leaves an empty list and not the
  // old one.
  brokenMonitors.clear();
  const Ptr<XmlData> fixtures = data ? data->GetXmlData("Fixtures") : nullptr;
  if (!fixtures) return;
  fixtures->ForEachInArray("Items", [this](const Ptr<XmlData>& entry) {
    if (!entry) return;
    // The id is resolved through a callback that writes into this action. The cast leaves out an
    // id that is unknown or belongs to something other than a Fixture.
    entry->GetUniqueID([this](UniqueID* found) {
      if (auto* fixture = dynamic_cast<Fixture*>(found)) brokenMonitors.emplace_back(fixture);
    });
  });
}

// ---- JanitorJob ----------------------------------------------------------------------

JanitorJob::JanitorJob(const std::vector<Fixture*>& fixtures) {
  ::MoveTarget* place = nullptr;
  // Looks only for a place to stand. With a whole fixture A, a broken B without a marker and a
  // broken C with one, the job goes to C. The full list still goes to RepairAction, which sorts
  // out the whole ones when it runs.
  for (Fixture* fixture : fixtures) {
    if (fixture == nullptr || !fixture->Broken) continue;
    place = fixture->GetBrokenMoveTarget();
    if (place != nullptr) break;
  }
  if (place == nullptr) {
    Log::Error(kNothingToRepair);
    return;
  }
  MoveTarget = place;
  // The order matters: the wait must come before RepairAction for the work to take time, and the
  // animation is stopped last. repairDuration is read while the queue is built, so it must have
  // its value by then.
  queue = {std::make_shared<MoveAction>(place, true),
           std::make_shared<TurnToAction>(place),
           std::make_shared<AnimationAction>(kWorkTrigger),
           std::make_shared<WaitAction>(repairDuration),
           std::make_shared<RepairAction>(fixtures),
           std::make_shared<AnimationStopAction>()};
}

Ptr<NPCAction> JanitorJob::OnGetNext() {
  if (queue.empty()) return FINISH;
  // A step leaves the queue as it is handed out, so the saved queue does not contain the running
  // step.
  Ptr<NPCAction> next = std::move(queue.front());
  queue.pop_front();
  return next;
}

std::string JanitorJob::ToString() const {
  const ::MoveTarget* place = MoveTarget.Get();
  return place != nullptr ? "Target=" + place->Name() : std::string("no repair place");
}

// ---- Janitor -------------------------------------------------------------------------

void Janitor::Start() {
  Staff::Start();
  StartCoroutine(Create());
}

platform::engine::Routine Janitor::Create() {
  // A character of a restored scene is made before the game runs again and
  // gets its model from the save; one made in a running game (a porter
  // sent after a load) is new and must be dressed, or it would never run.
  const UniqueIDManager* registry = UniqueIDManager::Existing();
  // Without a registry this is false and FirstRun alone decides. In a loaded game, a janitor made
  // before the state is Running is left to the save, and one made afterwards is dressed.
  const bool running = registry != nullptr && registry->State() == GameStates::Running;
  if (UniqueIDManager::FirstRun() || running) co_yield LoadRandomModel(*this);
}

void Janitor::AddJob(Ptr<JanitorJob> job) {
  if (!job) {
    Log::Error("Janitor:" + Name() + " was given no job");
    return;
  }
  jobs.push_back(std::move(job));
}

// Each lookup depends on the one before, so a missing manager, place or fixture ends in no job.
Ptr<NPCAction> Janitor::FindIdleJob() const {
  auto* places = Manager::GetManager<IdleTargetManager>();
  ::MoveTarget* place = places != nullptr ? places->GetRandomTarget(Str(kIdleTag), false) : nullptr;
  Fixture* fixture = place != nullptr ? place->GetGameObject()->GetComponent<Fixture>() : nullptr;
  return fixture != nullptr ? fixture->GetIdleJob() : nullptr;
}

void Janitor::DoSomething() {
  if (!jobs.empty()) {
    // The job is taken out of the queue before it becomes current, so a save does not write it
    // both as the current action and as a queued one.
    Ptr<JanitorJob> job = std::move(jobs.front());
    jobs.pop_front();
    SetCurrentAction(std::move(job));
    return;
  }
  if (Ptr<NPCAction> idle = FindIdleJob()) {
    SetCurrentAction(std::move(idle));
    return;
  }
  // Look again in a game second rather than every frame.
  SetCurrentAction(std::make_shared<WaitAction>(1));
}

void Janitor::SetJobAndPauseCurrent(Ptr<NPCAction> action) {
  // An action that is no longer in progress must not count as current, or the new action would be
  // parked as a replacement behind it instead of starting.
  if (currentAction && currentAction->State() != NPCActionStates::InProgress) currentAction = nullptr;
  if (!currentAction) {
    SetCurrentAction(std::move(action));
    return;
  }
  // A repair job cut short goes on with its remaining steps and still
  // repairs before the new action starts.
  currentAction->Cancel();
  // Only the newest request is kept. With A running and B waiting, a call with C cancels A and B
  // and leaves C as the replacement.
  if (ReplacementAction) ReplacementAction->Cancel();
  ReplacementAction = std::move(action);
}

void Janitor::OnSelected() {
  auto wait = std::make_shared<WaitAction>(kForever);
  // The wait is remembered before it is moved into the call below, because the local pointer is
  // empty after the move. OnDeselected relies on this record to drop the selection's wait and
  // nothing else.
  SetSelectionWait(wait);
  SetJobAndPauseCurrent(std::move(wait));
}

void Janitor::OnDeselected() { DropSelectionActions(); }

Ptr<SaveGameData> Janitor::Save() {
  auto data = std::make_shared<SaveGameData>();
  // Calls the NPC version directly, and Load does the same; the two must stay a pair, since the
  // base record has to be read by the class that wrote it.
  data->BaseData = NPC::Save();
  if (currentAction) {
    // Caught here so that an action that cannot be saved costs only its own entry; the queued jobs
    // below are still written.
    try {
      data->XmlData->Add(kCurrentJobKey, ObjectSave::Save(currentAction));
    } catch (const platform::Exception& e) {
      Log::Error("Janitor:" + Name() + " cannot save its current action [" + currentAction->TypeName() + "]: " + Why(e));
    }
  }
  // Added even when no job is queued, so the record then holds an empty list.
  Ptr<XmlData> queued = data->XmlData->Add(kJobsKey);
  for (const Ptr<JanitorJob>& job : jobs) {
    if (!job) continue;
    try {
      queued->AddToArray(kJobElement, ObjectSave::Save(job));
    } catch (const platform::Exception& e) {
      Log::Error("Janitor:" + Name() + " cannot save a queued job: " + Why(e));
    }
  }
  return data;
}

void Janitor::Load(const Ptr<LoadGameData>& data) {
  NPC::Load(data ? data->BaseData : nullptr);
  // Cleared before the record is checked, so loading without data leaves no earlier jobs behind.
  jobs.clear();
  const Ptr<XmlData> xml = data ? data->XmlData : nullptr;
  if (!xml) return;
  if (xml->Contains(kCurrentJobKey)) {
    Ptr<NPCAction> restored;
    // This text stands when loading succeeds but yields something that is not an action; an
    // exception replaces it with its own message.
    std::string why = "it is no action";
    try {
      restored = std::dynamic_pointer_cast<NPCAction>(ObjectSave::Load(xml->GetXmlData(kCurrentJobKey)));
    } catch (const platform::Exception& e) {
      why = Why(e);
    }
    if (restored) {
      // Whatever it was, it goes on: a porter's delivery as well as a repair.
      SetCurrentAction(std::move(restored));
    } else {
      Log::Error("Janitor:" + Name() + " could not restore its current action: " + why);
      // Drops whatever action was current before the load, so the janitor does not go on with work
      // the save does not describe.
      currentAction = nullptr;
    }
  }
  const Ptr<XmlData> queued = xml->GetXmlData(kJobsKey);
  if (!queued) return;
  // Each entry is handled on its own and appended in order. If the second of three fails, the
  // first and third are queued, still in that order, and one error is logged.
  queued->ForEachInArray(kJobElement, [this](const Ptr<XmlData>& entry) {
    Ptr<JanitorJob> job;
    std::string why = "it is no JanitorJob";
    try {
      job = std::dynamic_pointer_cast<JanitorJob>(ObjectSave::Load(entry));
    } catch (const platform::Exception& e) {
      why = Why(e);
    }
    if (job) jobs.push_back(std::move(job));
    else Log::Error("Janitor:" + Name() + " could not restore a queued job: " + why);
  });
}

// JanitorJob is saved through the members marked here, so a new member that must survive a save
// needs its own entry. RepairAction lists none because it writes and reads its record in its own
// Save and Load.
void Janitor::Describe(platform::TypeModule& m) {
  m.Class<Janitor>("Janitor").NoFactory().Base<Staff>();
  m.Class<JanitorJob>("JanitorJob")
      .Base<Job>()
      .Field("repairDuration", &JanitorJob::repairDuration)
      .Save()
      .Property("MoveTarget", &JanitorJob::GetMoveTarget, &JanitorJob::SetMoveTarget)
      .Save()
      .Field("queue", &JanitorJob::queue)
      .Save();
  m.Class<RepairAction>("RepairAction").Base<NPCAction>();
}
