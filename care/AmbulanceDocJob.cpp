/*
 * Brings an ambulance patient into the hospital as a small state machine run by the crew's doctor.
 * "Start" queues the push of the stretcher to its bay place, and the last steps of that chain
 * announce the patient and lead to PatientEnteredHospital, which starts the case. "SetTransform"
 * then ties the doctor to the stretcher, and "Wait" holds until the patient is dead or gone or the
 * job is cancelled. A cancel is refused until "SetTransform" or "Wait" has been visited. After
 * loading, the states are built anew and the callbacks of the queued steps are put back.
 */
#include "care/AmbulanceDocJob.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueIDManager.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/BWKLogger.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/L.h"
#include "game/core/MessageData.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::GameObject;

namespace {

// An empty next state: the success state follows (and, as a success state,
// the machine stays in its state).
const Str kKeep = std::string();

Ptr<NPCAction> Nop() { return std::make_shared<NopAction>(); }

// Searches the states the machine has been through, not just its current one, so a state visited
// once counts from then on.
bool Visited(const JSM& m, const std::string& state) {
  return std::find(m.History.begin(), m.History.end(), state) != m.History.end();
}

// Whether the case's main machine starts in a state that makes the patient
// pass out.
bool StartsUnconscious(const PatientController& patient) {
  // Looks only at the main machine's start state, not at the state the patient is in now. Without
  // a main machine or a start state the answer is false.
  const Ptr<StateMachineData> main = patient.StateMachineData();
  const Ptr<StateData> start = main ? main->StartState() : nullptr;
  return start != nullptr && start->Consciousness() == Consciousness::PassOut;
}

}  // namespace

AmbulanceDocJob::AmbulanceDocJob(PatientController* p, BedParking* place) : patient(p), bedTarget(place) {}

// Text for log lines: name and ID joined by a bar, or "none" once the agent is gone.
std::string AmbulanceDocJob::AgentName() const {
  const NPC* npc = agent.Get();
  return npc != nullptr ? npc->Name() + "|" + npc->ID : std::string("none");
}

// ---- the pool's entry

bool AmbulanceDocJob::Valid() {
  const PatientController* p = patient.Get();
  return p != nullptr && !p->BlockNPCsFromTreating;
}

void AmbulanceDocJob::PutBackInQueue() { Log::Error(kNoPutBack); }

// Pausing changes nothing in the job; the lookups only choose which line is logged. A missing
// patient, bed or doctor's place counts as an unoccupied place.
void AmbulanceDocJob::PauseCurrent() {
  const PatientController* p = patient.Get();
  const ::Bed* bed = p != nullptr ? p->Bed() : nullptr;
  const MoveTarget* doctorPlace = bed != nullptr ? bed->MoveTargetDoc.Get() : nullptr;
  const GameObject* occupant = doctorPlace != nullptr ? doctorPlace->Occupant() : nullptr;
  // Only an occupied place asks for the player's doctor (which logs when
  // there is none).
  if (occupant != nullptr && DoctorService::IsPlayerDoctor(occupant)) Log::Info(kPlayerAtPatient);
  else Log::Info(kPauseIgnored);
}

// ---- lifecycle

void AmbulanceDocJob::OnStart() {
  // The crew member works this job to its end: a nurse's idle rule must not
  // break it off for a ward job.
  if (auto* nurse = dynamic_cast<Nurse*>(agent.Get())) nurse->AllowJobAbortion = false;
  // Has no effect when Load has already built the states.
  Build();
}

void AmbulanceDocJob::Cancel() {
  // CancelState sets this flag while Job::Cancel runs. It is cleared first so that an earlier
  // refusal cannot undo a cancel that is accepted now.
  m_cancelRefused = false;
  Job::Cancel();
  // A refused cancel leaves job and machine cancellable, so the hand-over to
  // a treatment room can still end the job later.
  if (m_cancelRefused) {
    canceled = false;
    if (jsm) jsm->canceled = false;
    m_cancelRefused = false;
  }
}

void AmbulanceDocJob::OnCancel() {
  if (jsm) jsm->Cancel();
  // On a refusal the base class must not carry out its part of the cancel, because the push goes
  // on.
  if (m_cancelRefused) return;
  Job::OnCancel();
}

// ---- the machine

void AmbulanceDocJob::Build() {
  if (!jsm) jsm = std::make_shared<JSM>();
  JSM& m = *jsm;
  // Both OnStart and Load come here; this check keeps the states from being added twice.
  if (!m.States().empty()) return;
  // The state functions hold a plain pointer to the job, so the machine must not run them after
  // the job is destroyed.
  m.Add("Start", [this] { return StartState(); });
  m.Add("SetTransform", [this] { return SetTransformState(); });
  m.Add("Wait", [this] { return WaitState(); });
  // Reached from CancelState and from "Wait" after a death. It stops the animation and gives up
  // the move target before going on to "Finish".
  m.Add("Cancel",
        JSM::ActionFunction([] {
          return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<AnimationStopAction>(),
                                                                        std::make_shared<ReleaseMTAction>()});
        }),
        std::string("Finish"), kKeep);
  m.Add("Finish", JSM::FINISH);
  m.OnCancel = [this] { return CancelState(); };
}

// Chooses where a cancelled machine goes. With only "Start" in the history the cancel is refused,
// since breaking off the chain would lose its last steps, and with them the start of the case.
// With "Start" and "SetTransform" in it the answer is "Cancel".
Str AmbulanceDocJob::CancelState() {
  if (Visited(*jsm, "SetTransform") || Visited(*jsm, "Wait")) return std::string("Cancel");
  Log::Warning(kNoCancel + jsm->CurrentState());
  m_cancelRefused = true;
  return kKeep;
}

JSM::SC AmbulanceDocJob::StartState() {
  PatientController* p = patient.Get();
  ::Bed* bed = p != nullptr ? p->Bed() : nullptr;
  BedParking* place = bedTarget.Get();
  if (p == nullptr || bed == nullptr || place == nullptr) {
    Log::Error("AmbulanceDocJob of [" + AgentName() + "]: " +
               (p == nullptr ? "the patient is gone" : bed == nullptr ? "the patient has no bed" : "the bay place is gone") +
               "; the job ends");
    return JSM::SC(nullptr, kKeep, kKeep);
  }

  // 1. The doctor's own pool, which lists it.
  GameObject* made = UniqueIDManager::Instance()->Instantiate(kFreePoolTemplate);
  // A missing pool is logged but does not stop the arrival. An agent that is not a Nurse is simply
  // not listed in the pool.
  auto* freePool = made != nullptr ? made->GetComponent<NurseManagerLogic>() : nullptr;
  if (freePool == nullptr) Log::Error(std::string("AmbulanceDocJob: the template [") + kFreePoolTemplate + "] made no staff pool");
  else if (auto* nurse = dynamic_cast<Nurse*>(agent.Get())) freePool->AddAssignedNurse(nurse);

  // 2. An unconscious start shows on the stretcher at once.
  if (auto* animator = p->GetComponent<platform::engine::Animator>()) animator->SetBool(kUnconscious, StartsUnconscious(*p));

  // 3. Push the stretcher into the bay place, stand beside it, announce.
  MoveTarget* pusherPlace = bed->MoveTargetExtern.Get();
  Ptr<MoveOptions> placeOptions = place->GetMoveOptions();
  placeOptions->lock_target = true;
  // The order matters: the doctor must stand at the pusher's place and hold the bed before it
  // moves, and must let go of bed and place before walking to the nurse's place. The announcement
  // and the entry come last, so the case does not start while the stretcher is still being pushed.
  auto chain = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<MoveAction>(pusherPlace, true),
      std::make_shared<TurnToAction>(pusherPlace),
      std::make_shared<GrabBedAction>(),
      std::make_shared<MoveBedAction>(bed, place->Target.Get(), placeOptions),
      std::make_shared<LooseBedAction>(),
      std::make_shared<ReleaseMTAction>(),
      std::make_shared<MoveAction>(bed->MoveTargetNurse3.Get(), Ptr<MoveOptions>()),
      std::make_shared<TurnToAction>(),
      AnnounceStep(),
      EnteredStep(),
  });
  return JSM::SC(chain, std::string("SetTransform"), kKeep);
}

Ptr<NPCAction> AmbulanceDocJob::AnnounceStep() const {
  // The step copies the handle instead of capturing the job, so it does not depend on the job
  // still existing when it runs.
  const platform::engine::Handle<PatientController> announced = patient;
  return std::make_shared<LambdaAction>([announced] {
    auto e = std::make_shared<Brindlewood::KOVANT::Events::KovantEvents::AmbulancePatientInWaitingArea>();
    e->Patient = announced;
    EventManager::Raise(e);
  });
}

Ptr<NPCAction> AmbulanceDocJob::EnteredStep() {
  // Needs a job owned by a shared pointer, as MakeAmbulanceDocJob makes it, so this must not be
  // called from the constructor. The name in the event must match the method name registered in
  // Describe.
  auto self = std::static_pointer_cast<platform::Reflectable>(shared_from_this());
  return std::make_shared<EventAction>(std::make_shared<IDEvent>(self, "PatientEnteredHospital"));
}

JSM::SC AmbulanceDocJob::SetTransformState() {
  PatientController* p = patient.Get();
  ::Bed* bed = p != nullptr ? p->Bed() : nullptr;
  // Without a bed the error is logged and the machine still goes on to "Wait", which deals with a
  // patient who is gone.
  if (bed == nullptr) {
    Log::Error("AmbulanceDocJob of [" + AgentName() + "]: no stretcher to stay with");
  } else {
    OldKovantEventArgs args;
    bed->BedBackInRoom(args);
    // As a child of the bed the doctor moves along with it, and CareAmbulanceCrew::CrewMemberBelow
    // finds the doctor there.
    if (NPC* doctor = agent.Get()) doctor->GetTransform()->SetParent(bed->GetTransform());
  }
  return JSM::SC(Nop(), std::string("Wait"), kKeep);
}

JSM::SC AmbulanceDocJob::WaitState() {
  const PatientController* p = patient.Get();
  // A living patient keeps the machine here; the way out is then a cancel, which is accepted from
  // this state.
  if (p != nullptr && p->Alive()) return jsm->WAIT();
  // Not left on the stretcher of a dead or vanished patient: the stretcher
  // may go, and the doctor must not go with it.
  if (p == nullptr) Log::Warning("AmbulanceDocJob of [" + AgentName() + "]: the patient is gone; the doctor leaves the stretcher");
  else Log::Info("AmbulanceDocJob of [" + AgentName() + "]: the patient [" + p->ID + "] died; the doctor leaves the stretcher");
  LeaveStretcher();
  // Names the state directly instead of calling Cancel, so the job ends through the machine's own
  // "Cancel" and "Finish" steps.
  return JSM::SC(Nop(), std::string("Cancel"), kKeep);
}

void AmbulanceDocJob::LeaveStretcher() {
  NPC* doctor = agent.Get();
  if (doctor == nullptr) return;
  platform::engine::Transform* own = doctor->GetTransform();
  // Detaches the doctor only if the parent belongs to a bed; a parent of another kind is kept.
  if (own->Parent() != nullptr && own->Parent()->GetGameObject()->GetComponentInParent<::Bed>() != nullptr)
    own->SetParent(nullptr);
}

// ---- the arrival

void AmbulanceDocJob::OnPatientEntered(OldKovantEventArgs&) { PatientEnteredHospital(); }

// Reached through OnPatientEntered when the chain's last step fires. Only the two ambulance
// arrivals show the player a message.
void AmbulanceDocJob::PatientEnteredHospital() {
  BWKLogger::Log(kPatientEntered, ELogType::Patient);
  PatientController* p = patient.Get();
  if (p == nullptr) {
    Log::Error("AmbulanceDocJob: the emergency patient is gone; no case is started");
    return;
  }
  const Ptr<::CaseData> data = p->CaseData();
  const std::string arrival = data ? platform::TextOf(data->ArrivalType()) : std::string();
  if (arrival == kArrivalAmbulance || arrival == kArrivalEmergencyDoctor) {
    const bool ambulance = arrival == kArrivalAmbulance;
    auto message = std::make_shared<MessageData>();
    message->Text = L::_(ambulance ? kAmbulanceText : kEmergencyDoctorText, {p->GetFullName()});
    message->MessageType = MessageTypes::Message;
    message->SenderUniqueID = std::string(kAmbulanceSender);
    // The emergency doctor's message is raised to high priority; the plain ambulance one keeps the
    // default.
    if (!ambulance) message->Priority = MessagePriority::High;
    auto e = std::make_shared<Brindlewood::KOVANT::Events::MenuEvents::ShowMessage>();
    e->Data = message;
    EventManager::Raise(e);
  }
  // Stands outside the check of the arrival, so the case starts for other arrival types and
  // without case data too.
  p->StartStateMachine(false);
}

// ---- save game

void AmbulanceDocJob::Load(const Ptr<XmlData>& data) {
  // The state functions are code and cannot come from the save, so they are set up before the
  // saved data is read. The steps are repaired last because that works on the loaded SubAction.
  Build();
  Job::Load(data);
  RestoreArrivalSteps();
}

void AmbulanceDocJob::RestoreArrivalSteps() {
  // Only the push of "Start" holds these steps; their callbacks are code,
  // which a save game cannot hold, so they come back empty.
  auto* chain = dynamic_cast<ChainJob*>(SubAction.get());
  // Any other current action, or none, has no arrival steps to restore.
  if (chain == nullptr) return;
  // Taken by reference, so that an assignment replaces the step in the queue itself. An empty
  // callback marks a step to replace; the chain of "Cancel" has neither kind of step and passes
  // through unchanged.
  for (Ptr<NPCAction>& step : chain->action_queue) {
    if (auto* lambda = dynamic_cast<LambdaAction*>(step.get()); lambda != nullptr && !lambda->action)
      step = AnnounceStep();
    else if (auto* raise = dynamic_cast<EventAction*>(step.get()); raise != nullptr && raise->e == nullptr)
      step = EnteredStep();
  }
}

// The saved members are the patient, the bay place and the machine. The refusal flag is not among
// them, as it matters only within one call of Cancel.
void AmbulanceDocJob::Describe(platform::TypeModule& m) {
  m.Class<AmbulanceDocJob>("AmbulanceDocJob")
      .Base<Job>()
      .Property("patient", &AmbulanceDocJob::GetPatient, &AmbulanceDocJob::SetPatient)
      .Save()
      .Property("bedTarget", &AmbulanceDocJob::GetBedTarget, &AmbulanceDocJob::SetBedTarget)
      .Save()
      .Field("jsm", &AmbulanceDocJob::jsm)
      .Save()
      .Method("PatientEnteredHospital", &AmbulanceDocJob::OnPatientEntered);
}
