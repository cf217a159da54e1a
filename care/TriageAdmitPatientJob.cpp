#include "care/TriageAdmitPatientJob.h"

#include <string>
#include <utility>

#include "care/Triage.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"

using platform::Log;

TriageAdmitPatientJob::TriageAdmitPatientJob(::MoveTarget* target, Ptr<::MoveOptions> options, int time,
                                             PatientController* who)
    : mt(target), mo(std::move(options)), timeToAdmit(time), patient(who) {}

void TriageAdmitPatientJob::SetPatient(PatientController* value) { patient = value; }

void TriageAdmitPatientJob::OnCancel() {
  // The "Treat" animation was handed out last: the admission breaks off
  // without a bed. Elsewhere the cancel only shortens the running step.
  if (index == 3) index = kCancelledInTreat;
  Job::OnCancel();
}

Ptr<NPCAction> TriageAdmitPatientJob::Assignment() const {
  const platform::engine::Handle<PatientController> who = patient;
  return std::make_shared<LambdaAction>([who] { Triage::AssignBed(who.Get()); });
}

bool TriageAdmitPatientJob::StillWaits() const {
  const PatientController* who = patient.Get();
  const ::MoveTarget* seat = mt.Get();
  if (who == nullptr || seat == nullptr || seat->Occupant() != who->GetGameObject()) return false;
  // Without a registry there is no list to be missing from (as in the bed
  // assignment).
  const PatientManager* registry = PatientManager::Current();
  return registry == nullptr || registry->WaitingRoom.Contains(who);
}

Ptr<NPCAction> TriageAdmitPatientJob::EndAdmission(bool treated) {
  const PatientController* who = patient.Get();
  if (who == nullptr) Log::Warning("[Triage] Patient to admit is gone; the admission ends");
  else Log::Warning(std::string(Triage::kNoLongerWaiting) + who->PatientID().value_or("") +
                    " no longer waits; the admission ends");
  // The admission was counted when the nurse chose it; one that never
  // reached the treatment does not count toward the idle break.
  if (auto* nurse = dynamic_cast<Triage*>(agent.Get()); nurse != nullptr && !treated && nurse->PatientCounter > 0)
    --nurse->PatientCounter;
  index = kEnded;
  // The walk neither locks nor occupies the seat; the release lets go of
  // whatever the nurse's mover still holds all the same.
  return std::make_shared<ReleaseMTAction>();
}

Ptr<NPCAction> TriageAdmitPatientJob::OnGetNext() {
  switch (index) {
    case 0:
      index = 1;
      return std::make_shared<MoveAction>(mt.Get(), mo);
    case 1: {
      // The player or a script may have given the patient a bed during the
      // walk: there is nobody on the seat to turn to.
      if (!StillWaits()) return EndAdmission(false);
      index = 2;
      const ::MoveTarget* seat = mt.Get();
      return std::make_shared<TurnToObjectAction>(seat != nullptr ? seat->Occupant() : nullptr);
    }
    case 2:
      if (!StillWaits()) return EndAdmission(false);
      index = 3;
      return std::make_shared<AnimationAction>("Treat");
    case 3:
      index = 4;
      return std::make_shared<WaitAction>(timeToAdmit);
    case 4:
      index = 5;
      return std::make_shared<AnimationStopAction>();
    case 5:
      if (!StillWaits()) return EndAdmission(true);
      index = 6;
      return Assignment();
    case kCancelledInTreat:
      index = kEnded;
      return std::make_shared<AnimationStopAction>();
    default: return FINISH;
  }
}

void TriageAdmitPatientJob::Load(const Ptr<XmlData>& data) {
  Job::Load(data);
  if (auto* step = dynamic_cast<LambdaAction*>(SubAction.get()); step != nullptr && !step->action)
    step->action = std::static_pointer_cast<LambdaAction>(Assignment())->action;
}

void TriageAdmitPatientJob::Describe(platform::TypeModule& m) {
  m.Class<TriageAdmitPatientJob>("TriageAdmitPatientJob")
      .Base<Job>()
      .Property("mt", &TriageAdmitPatientJob::GetMt, &TriageAdmitPatientJob::SetMt)
      .Save()
      .Field("mo", &TriageAdmitPatientJob::mo)
      .Save()
      .Field("timeToAdmit", &TriageAdmitPatientJob::timeToAdmit)
      .Save()
      .Property("patient", &TriageAdmitPatientJob::GetPatient, &TriageAdmitPatientJob::SetPatient)
      .Save()
      .Field("index", &TriageAdmitPatientJob::index)
      .Save();
}
