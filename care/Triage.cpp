/*
 * Runs the triage nurse as a loop of single decisions: DoSomething picks either an idle break or
 * one admission job for a seated patient. The job's last step calls back into the static
 * AssignBed, which checks the waiting list again because game time has passed since the choice.
 * PatientCounter ties the two kinds of work together, since admissions raise it and a due break
 * clears it. Selection by the player replaces the current action with a long wait until
 * deselection. Save and Load carry the linked staff pools across a saved game by id.
 */
#include "care/Triage.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "baselib/Manager.h"
#include "baselib/SaveGameData.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "care/CareContent.h"
#include "care/CareTypes.h"
#include "care/NurseManagerLogic.h"
#include "care/TriageAdmitPatientJob.h"
#include "care/TriageIdleJob.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseInfo.h"
#include "characters/Move.h"
#include "characters/StockActions.h"
#include "game/core/GlobalVariables.h"
#include "game/core/L.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/Reception.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"

using platform::Log;

namespace {

// The key of the linked pools in the saved record and of each element.
constexpr const char* kPoolsKey = "NurseManagers";
// Save and Load share both keys; a changed key would leave the pools of existing saves unlinked.
constexpr const char* kPoolElement = "NM";

// The case's tags, for the bed choice.
std::vector<std::string> CaseTags(const PatientController& patient) {
  std::vector<std::string> tags;
  const Ptr<Case>& c = patient.Case();
  // A patient without a case or case info gives an empty list, so the bed search runs without
  // tags.
  if (c && c->InfoData())
    for (const Str& tag : c->InfoData()->Tags())
      if (tag) tags.push_back(*tag);
  return tags;
}

// The patient's id for log lines.
std::string IdOf(const PatientController& patient) { return patient.PatientID().value_or(""); }

}  // namespace

void Triage::Start() {
  Staff::Start();
  StartCoroutine(Create());
}

platform::engine::Routine Triage::Create() {
  SetNPCName(L::_("Code_Nursing"));
  anim = GetComponentInChildren<platform::engine::Animator>();
  // A restored game restores its model.
  if (UniqueIDManager::FirstRun()) co_yield LoadRandomModel(*this);
}

// Each lookup may come back empty, and the result is then null: the caller sets no action and the
// nurse stays without one.
Ptr<NPCAction> Triage::IdleBreak() {
  auto* places = Manager::GetManager<IdleTargetManager>();
  MoveTarget* place = places != nullptr ? places->GetRandomTarget(Str(kNurseIdleTargetTag), false) : nullptr;
  Fixture* fixture = place != nullptr ? place->GetGameObject()->GetComponent<Fixture>() : nullptr;
  return fixture != nullptr ? fixture->GetIdleJob() : nullptr;
}

void Triage::DoSomething() {
  SetCurrentAction(nullptr);
  // With IdleAfterXPatients at 1, one admission raises the counter to 1, so the next call takes a
  // break and resets it to 0. The reset happens even when no idle place was found; otherwise the
  // nurse would try for a break on each call and never admit again.
  if (PatientCounter >= IdleAfterXPatients) {
    SetCurrentAction(IdleBreak());
    PatientCounter = 0;
    return;
  }
  // A patient waiting alone is left to the player.
  const PatientManager* registry = PatientManager::Current();
  if (registry != nullptr && registry->WaitingRoom.Count() > 1) {
    for (PatientController* waiting : registry->WaitingRoom.Items()) {
      const auto* mover = waiting->GetComponent<Move>();
      MoveTarget* seat = mover != nullptr ? mover->OccupiedMoveTarget() : nullptr;
      // A patient who occupies no place is passed over, and the next in the list is tried.
      if (seat == nullptr) continue;
      auto options = std::make_shared<MoveOptions>();
      // The patient already occupies this seat, so the nurse's walk must claim neither a lock nor
      // the place.
      options->lock_target = false;
      options->occupy_target = false;
      options->CheckIfFreeDistance = 1.0f;
      SetCurrentAction(std::make_shared<TriageAdmitPatientJob>(seat, std::move(options), TimeToAdmit, waiting));
      // Counted when chosen, not when finished; the job takes the count back if the patient stops
      // waiting before the treatment.
      ++PatientCounter;
      break;
    }
  }
  if (!CurrentAction()) SetCurrentAction(IdleBreak());
}

void Triage::AssignBed(PatientController* patient) {
  // Nothing is changed on this path, so the patient stays in the waiting list and can be chosen
  // again.
  if (Reception::PlayerAtReception()) return;
  PatientManager* registry = PatientManager::Current();
  // The player may have assigned the patient meanwhile, or it left: a second
  // bed would be held for nobody.
  if (patient == nullptr) {
    Log::Warning(std::string(kNoLongerWaiting) + "to admit is gone; no bed is assigned");
    return;
  }
  if (registry != nullptr && !registry->WaitingRoom.Contains(patient)) {
    Log::Warning(std::string(kNoLongerWaiting) + IdOf(*patient) + " no longer waits; no bed is assigned");
    return;
  }
  const Hospital::IBedView* free = GlobalVariables::Instance()->GetFreeBed(CaseTags(*patient));
  // No free bed, a view that is not a Bed and a bed without a spot all leave spot null and share
  // the error below.
  const auto* bed = dynamic_cast<const Bed*>(free);
  BedParking* spot = bed != nullptr ? bed->RoomTarget.Get() : nullptr;
  if (spot == nullptr) {
    Log::Error(kNoFreeBed + IdOf(*patient));
    return;
  }
  if (registry == nullptr) return;
  Log::Info(kAssign + IdOf(*patient) + " to " + spot->BedName);
  registry->AssignToBed(patient, dynamic_cast<TreatmentRoom*>(spot->Room.Get()), spot->BedName);
}

void Triage::OnSelected() {
  auto wait = std::make_shared<WaitAction>(kForever);
  // The wait is registered before the move below empties the pointer; DropSelectionActions later
  // removes this wait.
  SetSelectionWait(wait);
  SetJobAndCancelCurrent(std::move(wait));
}

void Triage::OnDeselected() {
  // Only the selection's wait goes: an admission winding down after its
  // cancel runs on to its end.
  DropSelectionActions();
}

Ptr<SaveGameData> Triage::Save() {
  auto data = std::make_shared<SaveGameData>();
  data->BaseData = NPC::Save();
  Ptr<XmlData> pools = data->XmlData->Add(kPoolsKey);
  for (const auto& handle : NurseManagers) {
    const ::NurseManagerLogic* pool = handle.Get();
    // A pool that no longer exists is left out of both the record and the required ids.
    if (pool == nullptr) continue;
    pools->AddToArray(kPoolElement, std::make_shared<XmlData>(Str(pool->ID)));
    data->RequiredObjects.push_back(pool->ID);
  }
  return data;
}

void Triage::Load(const Ptr<LoadGameData>& data) {
  NPC::Load(data ? data->BaseData : nullptr);
  // Cleared before the early return, so a record without pools leaves the nurse with no links.
  NurseManagers.clear();
  const Ptr<XmlData> pools = data && data->XmlData ? data->XmlData->GetXmlData(kPoolsKey) : nullptr;
  if (!pools) return;
  pools->ForEachInArray(kPoolElement, [this](const Ptr<XmlData>& entry) {
    if (!entry) return;
    entry->GetUniqueID([this](UniqueID* found) {
      // An id that resolves to another type is dropped without a log line.
      if (auto* pool = dynamic_cast<::NurseManagerLogic*>(found)) NurseManagers.emplace_back(pool);
    });
  });
}

void Triage::Describe(platform::TypeModule& m) {
  m.Class<Triage>("Triage")
      .NoFactory()
      .Base<Staff>()
      .Field("IdleAfterXPatients", &Triage::IdleAfterXPatients)
      .Field("TimeToAdmit", &Triage::TimeToAdmit)
      .Field("PatientCounter", &Triage::PatientCounter);
  // The jobs are registered along with the nurse, so one call covers what she hands out.
  TriageAdmitPatientJob::Describe(m);
  TriageIdleJob::Describe(m);
}

void RegisterTriageContent() {
  using platform::engine::GameObject;
  using platform::engine::TemplateCatalogue;
  // The care content registers the types and the nurse models the triage
  // nurse chooses from.
  RegisterCareContent();
  // Repeated calls are expected, as each ward build with a triage nurse makes one; the first
  // template stays.
  if (TemplateCatalogue::Contains(kTriageTemplate)) return;
  TemplateCatalogue::Register(kTriageTemplate, [](GameObject& root) {
    AddStaffBody(root);
    // Dressed as the ward nurses are.
    root.AddComponent<Triage>()->Models.assign(std::begin(kNurseModels), std::end(kNurseModels));
  });
}
