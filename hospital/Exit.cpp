// The exit: departures, their scores and the debrief of a case.
#include "hospital/Exit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/BWKLogger.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/L.h"
#include "hospital/Bed.h"
#include "hospital/BedTransport.h"
#include "hospital/CrowdMember.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/RoomTypes.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/GameObject.h"
#include "scripting/caseengine/StateLogic.h"

using platform::Log;
using platform::engine::GameObject;

namespace {

// An absent string and an empty one become the same here, so callers that compare the result
// cannot tell a missing id from a blank one.
std::string Text(const Str& value) { return value.value_or(std::string()); }

// Without a TimeManager the stamp is 0, so a departure is still scored and released, with time 0.
int Now() {
  TimeManager* clock = Manager::GetManager<TimeManager>();
  return clock != nullptr ? clock->TimeStamp() : 0;
}

// The MoveTarget on the object tagged tag; null (with an error naming what
// was looked for) when there is none.
MoveTarget* TaggedPlace(const char* tag, const std::string& what) {
  GameObject* object = GameObject::FindWithTag(tag);
  MoveTarget* place = object != nullptr ? object->GetComponent<MoveTarget>() : nullptr;
  if (place == nullptr) Log::Error(what + ": no object tagged [" + tag + "] carries a MoveTarget");
  return place;
}

// True when a state of the machine lists the transfer target.
bool MachineLists(const Ptr<StateMachineData>& machine, const std::string& target) {
  // The match is on the whole string, and an absent entry equals no target, not even an empty one.
  // A missing machine lists nothing, which makes the scored decision Wrong.
  if (machine == nullptr) return false;
  for (const Ptr<StateData>& state : machine->AllStates()) {
    if (state == nullptr) continue;
    const auto& transfers = state->Transfers();
    if (std::any_of(transfers.begin(), transfers.end(), [&](const Str& t) { return t == target; })) return true;
  }
  return false;
}

// The patient's object goes with the end of the frame; the departure can
// still read it meanwhile.
void DestroyNow(UniqueID* component) {
  // Null is accepted, so callers can pass on a lookup or handle result unchecked. The registry is
  // only used if it already exists; none is created just to destroy something.
  if (component == nullptr) return;
  if (UniqueIDManager* registry = UniqueIDManager::Existing()) registry->Destroy(component);
}

// The step of a departure that needs the patient's bed found none: the
// patient cannot be moved out, so it goes at once.
void DestroyBedless(PatientController* patient, const std::string& step) {
  Log::Error("Exit: the patient " + patient->Info() + " has no bed to " + step + "; it is removed at once");
  DestroyNow(patient);
}

// A patient that died outside a bed has nothing to be wheeled out in: its
// object goes at the end of the frame, never inside the clock's tick that
// may have killed it.
platform::engine::Routine DestroyAtEndOfFrame(platform::engine::Handle<PatientController> patient) {
  // The handle is resolved after the wait, not before, because the patient may have gone in the
  // meantime; DestroyNow then gets null and does nothing.
  co_yield platform::engine::WaitForEndOfFrame();
  DestroyNow(patient.Get());
}

std::string CatalogueName(const MedicalData* catalogue, const Str& id) {
  return catalogue != nullptr ? Text(catalogue->GetName(id)) : std::string();
}

template <class T>
Ptr<T> FindByID(const std::vector<Ptr<T>>& list, const Str& id) {
  // A linear search in which null entries are skipped and the first match wins, so with duplicate
  // ids the earlier catalogue entry is used.
  for (const Ptr<T>& entry : list)
    if (entry != nullptr && entry->ID() == id) return entry;
  return nullptr;
}

// Being noreturn, this lets callers use the looked-up pointer right after their null check. The
// exception leaves GetCorrectProcedure altogether, so its caller gets no partial list.
[[noreturn]] void MissingFromCatalogue(const char* what, const Str& id) {
  throw platform::InvalidOperationException(std::string("The correct procedure names the ") + what + " [" +
                                            Text(id) + "], which the catalogue lacks");
}

}  // namespace

Exit* Exit::Find() {
  GameObject* object = GameObject::FindWithTag(kTag);
  return object != nullptr ? object->GetComponent<Exit>() : nullptr;
}

// The concrete type of the character picks the route. AddPatient's result can be ignored because
// it is false only for null, which has been ruled out by then.
bool Exit::AddCharacter(KOVANT_NPC* character) {
  if (character == nullptr) return false;
  if (auto* patient = dynamic_cast<PatientController*>(character)) {
    AddPatient(patient);
    return true;
  }
  if (dynamic_cast<CrowdMember*>(character) != nullptr) {
    // A visitor only walks to the exit's place; it does not take it, so any
    // number of visitors may head there at once.
    Move* move = character->GetComponent<Move>();
    MoveTarget* place = GetComponent<MoveTarget>();
    if (move == nullptr || place == nullptr) {
      Log::Error("Exit [" + Name() + "]: the visitor " + character->Name() +
                 (move == nullptr ? " has no Move" : " finds no MoveTarget on the exit"));
      return false;
    }
    move->MoveToTarget(place, false, nullptr, true);
    return true;
  }
  return false;
}

bool Exit::AddPatient(PatientController* patient) {
  if (patient == nullptr) {
    Log::Error("Exit [" + Name() + "] was given no patient");
    return false;
  }
  // The case outlives the patient's object, which a departure step may
  // already have destroyed (at the end of this frame).
  const Ptr<::Case> cas = patient->Case();
  // The data, the history and the target text are fetched before CalculatReleaseScore runs,
  // because that call may start the patient's destruction. The steps after it work mainly on these
  // local copies and shared pointers.
  const Ptr<PatientData> data = patient->Patient_Data();
  const Ptr<ERHistory> history = patient->GetERHistroy();
  const std::string target = history != nullptr ? Text(history->TransferTo) : std::string();

  if (PatientManager* registry = PatientManager::Current()) registry->RemovePatient(patient);
  // Scoring comes before AddFinishedCase, so the departure record is already in the patient's
  // history when the case is handed over. The release time is stamped between the two for the same
  // reason.
  CalculatReleaseScore(patient);
  if (data != nullptr) data->SetStateMachinesActive(false);
  if (cas != nullptr && cas->CaseData() != nullptr) cas->CaseData()->SetTimeOfRelease(Now());
  // The finished case is kept with its release time and departure record.
  if (cas != nullptr)
    if (auto* finished = Manager::GetManager<FinishedCasesManager>()) finished->AddFinishedCase(*cas);
  if (auto globals = GlobalVariables::Instance(); globals && globals->Evaluation()) {
    // The patient is still dereferenced here, after its way out has begun. This relies on
    // destruction waiting for the end of the frame; a departure step that freed the patient
    // immediately would break this line.
    const Ptr<MedicalData> catalogue = patient->MedData();
    BWKLogger::Evaluate(cas, kEvaluationEvent, target, CatalogueName(catalogue.get(), target));
  }
  return true;
}

// A null patient gets the same refusal as one without a bed. AddPatient does not consult this
// check, so a bedless patient handed straight to it is accepted and dealt with by the departure
// steps.
std::string Exit::CanAddPatient(PatientController* patient) {
  if (patient == nullptr || patient->Bed() == nullptr) return kNoBedRefusal;
  return StaticStrings::CanAddPatient;
}

// Picks one of four departures from the target text: other hospital, release, morgue or station.
// Each adds exactly one record to the history, and adds it before starting the way out, because
// that step may destroy the patient. Without a history nothing is scored and no way out is
// started.
void Exit::CalculatReleaseScore(PatientController* patient) {
  if (patient == nullptr) return;
  const Ptr<ERHistory> history = patient->GetERHistroy();
  if (history == nullptr) {
    Log::Error("Exit: the patient " + patient->Info() + " has no stay record to score its departure");
    return;
  }
  const std::string target = Text(history->TransferTo);
  const Ptr<StateMachineData> machine = patient->StateMachineData();
  const Ptr<::CaseData> caseData = patient->CaseData();
  const int now = Now();

  auto record = std::make_shared<ScoreData>();
  record->SetStartTime(now);

  // This exact test must stay ahead of the substring test for a release: "Release_DifHospital"
  // also contains "Release", so in the other order such a patient would be scored as released and
  // sent walking to the exit.
  if (target == StaticStrings::DifferentHospital) {
    record->SetID(std::string(kNotAdmitted));
    record->SetInfo(std::string(kNotAdmitted));
    record->SetCorrect(Correctness::Wrong);
    record->SetActionType(ActionTypes::CaseComplete);
    history->Score.push_back(record);
    // The patient lies in the bed and goes with it.
    if (::Bed* bed = patient->Bed())
      DestroyNow(bed);
    else
      DestroyBedless(patient, "be destroyed with");
    return;
  }

  record->SetActionType(ActionTypes::Transfer);
  if (target.find(StaticStrings::Release) != std::string::npos) {
    // The machine is searched for the plain release id, not for the patient's own target. A longer
    // target that merely contains "Release" is therefore Correct as soon as some state lists
    // "Release" itself.
    const bool correct = MachineLists(machine, StaticStrings::Release);
    record->SetInfo(std::string(kReleased));
    record->SetCorrect(correct ? Correctness::Correct : Correctness::Wrong);
    record->SetID(record->Info());
    history->Score.push_back(record);
    BWKLogger::LogCase(caseData.get(), correct ? kReleasedCorrectly : kReleasedIncorrectly);
    // The score and the log line are already written at this point, so a scene without the exit's
    // MoveTarget loses only the walk: the patient is destroyed directly.
    MoveTarget* way = TaggedPlace(kTag, "Exit");
    if (way == nullptr) {
      DestroyNow(patient);
      return;
    }
    // The current job is cancelled so that the patient heads out now instead of finishing what it
    // was doing. Destruction is the last link, since the walk and the release of the place need
    // the patient.
    patient->SetJobAndCancelCurrent(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
        std::make_shared<MoveAction>(way, false), std::make_shared<ReleaseMTAction>(),
        std::make_shared<DestroyNPCAction>()}));
    return;
  }

  // A death is Wrong whatever the machine lists, even if a state names the morgue, and it writes
  // no case log line. A station is compared with the machine and logged.
  if (target == StaticStrings::Morgue) {
    record->SetInfo(std::string(kDied));
    record->SetCorrect(Correctness::Wrong);
  } else {
    const bool correct = MachineLists(machine, target);
    record->SetInfo(target);
    record->SetCorrect(correct ? Correctness::Correct : Correctness::Wrong);
    BWKLogger::LogCase(caseData.get(), (correct ? kCorrectTransfer : kWrongTransfer) + target);
  }
  record->SetID(record->Info());
  history->Score.push_back(record);
  TransferPatient(patient);
}

void Exit::TransferPatient(PatientController* patient) {
  if (patient == nullptr) return;
  ::Bed* bed = patient->Bed();
  if (bed == nullptr) {
    const Ptr<ERHistory> history = patient->GetERHistroy();
    // All three conditions are needed for the quiet removal. A living patient bound for the
    // morgue, or a dead one bound for a station, falls through to DestroyBedless and its error.
    if (!patient->Alive() && history != nullptr && Text(history->TransferTo) == StaticStrings::Morgue) {
      patient->StartCoroutine(DestroyAtEndOfFrame(patient));
      return;
    }
    DestroyBedless(patient, "be wheeled out in");
    return;
  }
  // The destination is looked up before the bed is marked as away, so a bed that cannot be wheeled
  // anywhere never enters that state.
  MoveTarget* outside = TaggedPlace(kExternalRoomTag, "Exit: the wheel-out of " + patient->Info());
  if (outside == nullptr) {
    // Nowhere to wheel the bed to: it goes at once, the patient with it.
    DestroyNow(bed);
    return;
  }
  bed->SetExtern();
  auto options = std::make_shared<MoveOptions>();
  // The outside place is neither locked nor occupied, so one bed on its way there does not reserve
  // it against the next.
  options->lock_target = false;
  options->occupy_target = false;
  options->SlowDownDistance = 0.5f;
  MoveTarget* pusherPlace = bed->MoveTargetExtern.Get();
  // The order of the chain matters: the nurse must stand at the bed and face it before grabbing
  // it, the replacement is requested only after the old bed is pulled from its spot, and
  // DestroyBed comes last because the push still works on that bed. The arguments, including
  // bed->RoomTarget, are read now while the chain is built, not when each step runs.
  auto job = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<MoveAction>(pusherPlace, nullptr),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<PullBedAction>(bed),
      std::make_shared<CreateBedAction>(bed->RoomTarget.Get()),
      std::make_shared<MoveBedAction>(bed, outside, options),
      std::make_shared<LooseBedAction>(),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<DestroyBed>(bed),
  });
  // The patient's own nurse pool takes the job if there is one; otherwise it goes to the general
  // NurseManager. The job is moved in exactly one branch and must not be used afterwards.
  if (INurseManagerLogic* pool = patient->NurseManager())
    pool->AddJob(std::move(job));
  else
    NurseManager::AddJob(std::move(job));
}

// Suppose the first transition has examination A and treatment T, the second examination B and a
// drug D with minimum 2. The result is A, the diagnosis, T, B, D with amount 2, then the transfer.
// Without a patient, machine or catalogue the list is empty.
std::vector<std::shared_ptr<ActionData>> Exit::GetCorrectProcedure(PatientController* patient) {
  std::vector<std::shared_ptr<ActionData>> actions;
  if (patient == nullptr) return actions;
  const Ptr<StateMachineData> machine = patient->StateMachineData();
  const Ptr<MedicalData> catalogue = patient->MedData();
  if (machine == nullptr || catalogue == nullptr) return actions;
  // A machine without a correct procedure gives an empty loop rather than an early return, so the
  // transfer of its correct end state can still be added below.
  const std::optional<StateMachineData::Transitions> procedure = machine->GetCorrectProcedure();
  // Set only once a diagnosis has really been added. If the engine has none, or the catalogue
  // lacks it, the next transition tries again, and a diagnosis that is never found is left out
  // without an exception.
  bool diagnosisAdded = false;
  for (const Ptr<TransitionData>& transition : procedure.value_or(StateMachineData::Transitions{})) {
    if (transition == nullptr) continue;
    for (const Ptr<Identifier>& id : transition->Examinations()) {
      if (id == nullptr) continue;
      Ptr<ExaminationData> exam = FindByID(catalogue->AllExaminations(), id->ID());
      if (exam == nullptr) MissingFromCatalogue("examination", id->ID());
      // This is the catalogue's own object, not a copy, as are the treatments below. Changing such
      // an entry of the returned list changes the catalogue.
      actions.push_back(exam);
    }
    if (!diagnosisAdded) {
      const StateLogic* engine = patient->StateController();
      const Ptr<ActionResult> diagnosis = engine != nullptr ? engine->GetCorrectDiagnosis() : nullptr;
      if (diagnosis != nullptr) {
        for (const Ptr<ActionData>& entry : catalogue->Diagnoses) {
          if (entry != nullptr && entry->ID() == diagnosis->ActionID()) {
            actions.push_back(ObjectCopier::Clone<ActionData>(entry, false));
            diagnosisAdded = true;
            break;
          }
        }
      }
    }
    for (const Ptr<Identifier>& id : transition->Treatments()) {
      if (id == nullptr) continue;
      Ptr<TreatmentData> treatment = FindByID(catalogue->NonMedicinalTreatments, id->ID());
      if (treatment == nullptr) MissingFromCatalogue("treatment", id->ID());
      actions.push_back(treatment);
    }
    for (const Ptr<DrugGroup>& group : transition->RequiredMedication()) {
      // Only the first drug of a group is taken, and the rest are ignored. The emptiness test has
      // to precede the access to entry 0.
      if (group == nullptr || group->Entries().empty() || group->Entries()[0] == nullptr) continue;
      const Ptr<DrugCondition>& first = group->Entries()[0];
      Ptr<MedicinalTreatment> drug = FindByID(catalogue->MedicinalTreatments, first->DrugID());
      if (drug == nullptr) MissingFromCatalogue("drug", first->DrugID());
      // The amount belongs to this case, so it is set on a clone. Writing it to the catalogue
      // entry would carry one patient's dose over to others that use the same catalogue.
      Ptr<MedicinalTreatment> copy = ObjectCopier::Clone<MedicinalTreatment>(drug, false);
      copy->SetAmount(first->MinAmount());
      actions.push_back(copy);
    }
  }
  if (const Ptr<StateData> end = machine->CorrectEndState(); end != nullptr && !end->Transfers().empty()) {
    auto transfer = std::make_shared<ActionData>();
    const Str name = catalogue->GetName(end->Transfers()[0]);
    transfer->SetName(name);
    transfer->SetActionType(ActionTypes::Transfer);
    transfer->SetID(name);
    actions.push_back(transfer);
  }
  return actions;
}

// Builds the text piece by piece and returns what it has as soon as the machine or the procedure
// is missing, so the heading with the diagnosis always appears, except for a null patient or one
// sent to another hospital.
std::string Exit::DisplayCorrectActions(PatientController* patient) {
  if (patient == nullptr) return std::string();
  const Ptr<ERHistory> history = patient->GetERHistroy();
  if (history != nullptr && history->TransferTo == StaticStrings::DifferentHospital)
    return L::_("Code_NoFreeTraumaRoom");

  const Ptr<MedicalData> catalogue = patient->MedData();
  const StateLogic* engine = patient->StateController();
  const Ptr<ActionResult> diagnosis = engine != nullptr ? engine->GetCorrectDiagnosis() : nullptr;
  // Without a correct diagnosis its name stays empty.
  const std::string diagnosisName = diagnosis != nullptr ? CatalogueName(catalogue.get(), diagnosis->ActionID()) : "";
  std::string text = L::_("Code_CorrectDiagnosesWHB2") + ": " + " " + diagnosisName + "\n\n" +
                     L::_("Code_PossibleApproach") + ":";

  const Ptr<StateMachineData> machine = patient->StateMachineData();
  if (machine == nullptr) return text;
  // Kept as a local value because it is used twice: for the list of steps and, through its last
  // transition, for the end state.
  const StateMachineData::Transitions procedure = machine->GetCorrectProcedure().value_or(StateMachineData::Transitions{});
  for (const Ptr<TransitionData>& transition : procedure) {
    if (transition == nullptr) continue;
    // Names come from the transition's identifiers themselves, without a catalogue lookup, so an
    // entry the catalogue lacks is still printed here, whereas GetCorrectProcedure throws.
    for (const Ptr<Identifier>& id : transition->Examinations())
      if (id != nullptr) text += "\n - " + Text(id->Name());
    for (const Ptr<Identifier>& id : transition->Treatments())
      if (id != nullptr) text += "\n - " + Text(id->Name());
    for (const Ptr<DrugGroup>& group : transition->RequiredMedication()) {
      if (group == nullptr || group->Entries().empty() || group->Entries()[0] == nullptr) continue;
      const Ptr<DrugCondition>& first = group->Entries()[0];
      text += "\n - " + Text(first->Name()) + " " + L::_("Code_Amount") + ": " + std::to_string(first->MinAmount());
    }
  }
  // The emptiness test comes first because back() on an empty vector is undefined.
  if (procedure.empty() || procedure.back() == nullptr) return text;
  const Str endID = procedure.back()->EndStateID();
  for (const Ptr<StateData>& state : machine->AllStates()) {
    if (state == nullptr || state->ID() != endID) continue;
    // Here every transfer of the end state is listed, while GetCorrectProcedure keeps only the
    // first. The state is the one the last transition leads to; if it is not marked as an end
    // state, the section is omitted.
    if (state->IsEndState) {
      text += "\n\n" + L::_("Code_PossibleTransfer") + " : ";
      for (const Str& transfer : state->Transfers()) text += "\n - " + CatalogueName(catalogue.get(), transfer);
    }
    // The first state with the matching id settles the matter, even when it added no text.
    break;
  }
  return text;
}

void RegisterExitTypes() {
  // Exit names Room as its base, so the room types are registered first. This call sits outside
  // the once-guard and runs every time; the guard covers only the exit's own module, also when
  // several threads call at once.
  RegisterRoomTypes();
  static std::once_flag once;
  std::call_once(once, [] {
    platform::TypeRegistry::Global().AddModule("hospital_exit", [](platform::TypeModule& m) {
      // Only the engine makes rooms; references to them are saved as ids.
      m.Class<Exit>("Exit").NoFactory().Base<Room>();
    });
  });
}
