/*
 * Keeps a nurse treating a patient until the need for resuscitation ends, by handing out one
 * action per request. OnGetNext moves jstate on before it returns an action, so the next call
 * picks up where that action leaves off. The need is read afresh from the patient's data on each
 * request before step 4, and again on each update of the wait. Patient and place are held as
 * handles, so code here tests them for null after either is destroyed.
 */
#include "care/ResuscitateJob.h"

#include <memory>

#include "casedata/records/PatientData.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Bed.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"

using platform::Log;

namespace {

// A null patient or one without data counts as not in need, so job and wait end by the same path
// as after a successful resuscitation.
bool NeedsResuscitation(const PatientController* patient) {
  if (patient == nullptr) return false;
  const Ptr<PatientData> data = patient->Patient_Data();
  return data != nullptr && data->NeedsResuscitation();
}

}  // namespace

ResuscitateJob::ResuscitateJob(PatientController* p) : patient(p) {}
PatientController* ResuscitateJob::GetPatient() const { return patient.Get(); }
void ResuscitateJob::SetPatient(PatientController* value) { patient = value; }
::MoveTarget* ResuscitateJob::GetTarget() const { return target.Get(); }
void ResuscitateJob::SetTarget(::MoveTarget* value) { target = value; }

WaitForResuscitationAction::WaitForResuscitationAction(PatientController* p) : patient(p) {}
PatientController* WaitForResuscitationAction::GetPatient() const { return patient.Get(); }
void WaitForResuscitationAction::SetPatient(PatientController* value) { patient = value; }

std::string ResuscitateJob::AgentName() const {
  const NPC* npc = agent.Get();
  return npc != nullptr ? npc->Name() + "|" + npc->ID : std::string("none");
}

// The step shown is the one the next request will run: during the walk from step 0 it already
// reads 1.
std::string ResuscitateJob::ToString() const {
  const PatientController* p = patient.Get();
  return "Resuscitate [" + (p != nullptr ? p->GetFullName() : std::string("none")) + "] step " +
         std::to_string(jstate);
}

std::vector<std::string> ResuscitateJob::RequiredIDs() const {
  std::vector<std::string> ids = Job::RequiredIDs();
  if (const PatientController* p = patient.Get()) ids.push_back(p->ID);
  return ids;
}

Ptr<NPCAction> ResuscitateJob::EndSequence() {
  // Set before the chain is returned, so the next request falls to the default case and the
  // sequence is handed out once.
  jstate = 100;
  return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      std::make_shared<AnimationStopAction>(), std::make_shared<ReleaseMTAction>(),
      std::make_shared<CheckCharacterState>()});
}

Ptr<NPCAction> ResuscitateJob::OnGetNext() {
  PatientController* p = patient.Get();
  // Steps 0 to 3 use p without a null test because this check has already diverted a null patient.
  // Steps 4 and 100 must bypass it, or the end sequence would repeat without end.
  if (jstate < 4 && !NeedsResuscitation(p)) return EndSequence();
  switch (jstate) {
    case 0: {
      ::Bed* bed = p->Bed();
      ::MoveTarget* spot = bed != nullptr ? bed->FreeNurseTarget() : nullptr;
      if (spot == nullptr) return FINISH;
      target = spot;
      jstate = 1;
      auto options = std::make_shared<MoveOptions>();
      // The place is not locked during the walk, so someone else can take it; step 1 therefore
      // looks at it again after an aborted move.
      options->lock_target = false;
      options->Speed = speed;
      return std::make_shared<MoveAction>(spot, options);
    }
    case 1: {
      if (PreviousAction != nullptr && PreviousAction->State() == NPCActionStates::Aborted) {
        jstate = 0;
        speed = MoveSpeed::Normal;
        const ::MoveTarget* spot = target.Get();
        // Taken on the way: search again at once, now walking.
        if (spot == nullptr || !spot->Free() || spot->Blocked()) return std::make_shared<NopAction>();
        // Free but out of reach: again a game second later, until the last try.
        if (++failedWalks < kReachAttempts) return std::make_shared<WaitAction>(kRetrySeconds);
        // Reached on the fifth counted failure: with kReachAttempts 5, counts 1 to 4 return a
        // wait. Walks lost to a taken or blocked place return earlier and are not counted.
        const ::Bed* bed = p->Bed();
        Log::Error("ResuscitateJob: the character [" + AgentName() + "] could not reach a nurse place at the bed [" +
                   (bed != nullptr ? bed->ObjectName() + "|" + bed->ID : std::string("none")) + "] " +
                   std::to_string(failedWalks) + " times: the resuscitation of [" + p->ID + "] is left");
        return FINISH;
      }
      jstate = 2;
      return std::make_shared<TurnToAction>();
    }
    case 2:
      jstate = 3;
      return std::make_shared<AnimationAction>("Treat");
    case 3:
      jstate = 4;
      return std::make_shared<WaitForResuscitationAction>(p);
    case 4: return EndSequence();
    default: return FINISH;
  }
}

void ResuscitateJob::Describe(platform::TypeModule& m) {
  m.Class<ResuscitateJob>("ResuscitateJob")
      .Base<Job>()
      .Field("jstate", &ResuscitateJob::jstate)
      .Save()
      .Field("speed", &ResuscitateJob::speed)
      .Save()
      .Field("failedWalks", &ResuscitateJob::failedWalks)
      .Save()
      .Property("patient", &ResuscitateJob::GetPatient, &ResuscitateJob::SetPatient)
      .Save()
      .Property("target", &ResuscitateJob::GetTarget, &ResuscitateJob::SetTarget)
      .Save();
}

void WaitForResuscitationAction::OnUpdate() {
  const PatientController* p = patient.Get();
  // Tested separately only for the warning, since NeedsResuscitation would end the wait for null
  // as well.
  if (p == nullptr) {
    Log::Warning("WaitForResuscitationAction: the patient is gone; the wait ends");
    Finish();
    return;
  }
  if (!NeedsResuscitation(p)) Finish();
}

void WaitForResuscitationAction::Describe(platform::TypeModule& m) {
  m.Class<WaitForResuscitationAction>("WaitForResuscitationAction")
      .Base<NPCAction>()
      .Property("patient", &WaitForResuscitationAction::GetPatient, &WaitForResuscitationAction::SetPatient)
      .Save();
}
