#include "care/TriageAdmitPatientJob.h"

#include <utility>

#include "care/Triage.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "hospital/PatientController.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/TypeModule.h"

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

Ptr<NPCAction> TriageAdmitPatientJob::OnGetNext() {
  switch (index) {
    case 0:
      index = 1;
      return std::make_shared<MoveAction>(mt.Get(), mo);
    case 1: {
      index = 2;
      const ::MoveTarget* seat = mt.Get();
      return std::make_shared<TurnToObjectAction>(seat != nullptr ? seat->Occupant() : nullptr);
    }
    case 2:
      index = 3;
      return std::make_shared<AnimationAction>("Treat");
    case 3:
      index = 4;
      return std::make_shared<WaitAction>(timeToAdmit);
    case 4:
      index = 5;
      return std::make_shared<AnimationStopAction>();
    case 5:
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
