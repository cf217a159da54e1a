// The colleague doctor's visit at a patient's bed.
#include <memory>
#include <string>
#include <utility>

#include "baselib/UniqueIDManager.h"
#include "care/AutoSolver.h"
#include "care/Doctor.h"
#include "characters/MoveTarget.h"
#include "characters/SmallActions.h"
#include "characters/StockActions.h"
#include "hospital/Bed.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/engine/GameObject.h"

using platform::Log;

namespace {

// The step of each state, the next state and the log texts.
constexpr const char* kNotAllowed = "Treatment of patient not allowed: skipping!";
// Shared by the table entry, the normal step after Wait and OnCancel, so the treating animation is
// stopped on either path.
constexpr const char* kCancelState = "StopAnimation";
// The wait at the bed, in game seconds.
constexpr int kTreatSeconds = 20;

const Str kKeep = std::string();

// A missing component is written as the text "null", so all three reference keys are present in
// each saved visit.
std::string RefOf(const UniqueID* component) {
  return component != nullptr ? UniqueIDManager::SaveReference(component) : std::string("null");
}

// Gives null without a registry or a record. The dynamic_cast also turns a reference to an object
// of another type into null, so callers have one case to check.
template <class T>
T* Resolve(const Ptr<XmlData>& data, const std::string& key) {
  UniqueIDManager* registry = UniqueIDManager::Existing();
  if (registry == nullptr || data == nullptr) return nullptr;
  return dynamic_cast<T*>(registry->LoadReference(data->GetStr(key)).get());
}

// The registry still counts the patient among its active patients (a
// transferred patient leaves the list at once, still lying in its bed).
bool Listed(const PatientController* patient) {
  // Without a PatientManager there is no list to ask, and the patient counts as listed; otherwise
  // each visit in such a scene would be refused.
  const PatientManager* registry = PatientManager::Current();
  return registry == nullptr || registry->ActivePatients.Contains(patient);
}

}  // namespace

// Patient and turnTarget may differ: the case steps act on Patient, while the turn goes to the
// bed's present occupant.
Doctor::DoctorJob::DoctorJob(MoveTarget* nurseSpot, PatientController* patient, AutoSolver* caseSolver)
    : Patient(patient), spot(nurseSpot), solver(caseSolver) {
  // The one the doctor turns to is whoever lies in the bed now.
  PatientController* lying = patient != nullptr && patient->Bed() != nullptr ? patient->Bed()->Patient() : nullptr;
  // An empty bed, or a patient without a bed, falls back to the patient itself; with no patient at
  // all the turn target stays null.
  if (lying == nullptr) lying = patient;
  turnTarget = lying != nullptr ? lying->GetGameObject() : nullptr;
  Build();
}

// Fills the state table: each entry has a name, a factory for its action and the state that
// follows. The constructor and Load both call it, and the check on existing states keeps a second
// call from adding them twice. The factories read spot and turnTarget when they run, not when the
// table is built. Several capture this, so the table belongs to this one job object.
void Doctor::DoctorJob::Build() {
  if (!jsm.States().empty()) return;
  using Action = JSM::ActionFunction;
  // The true asks MoveAction to lock the spot; the ReleaseMT state comes later in the table, after
  // the treatment.
  jsm.Add("Start", Action([this] { return std::make_shared<MoveAction>(spot.Get(), true); }), std::string("TurnTo"),
          kKeep);
  jsm.Add("TurnTo", Action([this] { return std::make_shared<TurnToObjectAction>(turnTarget.Get()); }),
          std::string("Treat"), kKeep);
  jsm.Add("Treat", Action([] { return std::make_shared<AnimationAction>("Treat"); }), std::string("Wait"), kKeep);
  jsm.Add("Wait", Action([] { return std::make_shared<WaitAction>(kTreatSeconds); }), std::string(kCancelState),
          kKeep);
  jsm.Add(kCancelState, Action([] { return std::make_shared<AnimationStopAction>(); }), std::string("TreatPatient"),
          kKeep);
  // The state's factory makes a LambdaAction, so TreatStep runs as a step of the visit and not
  // while the table is being built.
  jsm.Add("TreatPatient", Action([this] { return std::make_shared<LambdaAction>([this] { TreatStep(); }); }),
          std::string("ReleaseMT"), kKeep);
  jsm.Add("ReleaseMT", Action([] { return std::make_shared<ReleaseMTAction>(); }), std::string("ReleasePatient"),
          kKeep);
  jsm.Add("ReleasePatient", Action([this] { return std::make_shared<LambdaAction>([this] { ReleaseStep(); }); }),
          std::string("Check"), kKeep);
  jsm.Add("Check", Action([] { return std::make_shared<CheckCharacterState>(); }), std::string("Finish"), kKeep);
  jsm.Add("Finish", JSM::FINISH);
  // Names the state to go to on a cancel. Its successors in the table are TreatPatient, ReleaseMT,
  // ReleasePatient and Check, so a cancel during Wait shortens the stay but does not leave those
  // steps out of the path.
  jsm.OnCancel = [] { return Str(std::string(kCancelState)); };
}

// Tests the patient from the outside in: existence first, since the later tests dereference it,
// then activity, then the bed, whose doctor spot is read last. Each refusal ends in the same info
// line; a missing, inactive or bedless patient gets a warning before it.
bool Doctor::DoctorJob::ActionAllowed(PatientController* patient) {
  // A patient who has left (destroyed, sent away or taken from its bed)
  // gets no case step and no second transfer.
  if (patient == nullptr) {
    Log::Warning("DoctorJob: the patient of the visit is gone");
  } else if (!patient->PatientActive() || !Listed(patient)) {
    Log::Warning("DoctorJob: the patient [" + patient->ID + "] of the visit is no longer active");
  } else if (patient->Bed() == nullptr) {
    Log::Warning("DoctorJob: the patient [" + patient->ID + "] of the visit has no bed");
  } else {
    const ::MoveTarget* doc = patient->Bed()->MoveTargetDoc.Get();
    // A bed without a doctor spot passes this test. With the spot taken, or with
    // BlockNPCsFromTreating set, the step is refused with the info line alone.
    if ((doc == nullptr || doc->Free()) && !patient->BlockNPCsFromTreating) return true;
  }
  Log::Info(kNotAllowed);
  return false;
}

// Null when the agent is gone or is no KOVANT_NPC. Both case steps then do nothing beyond the
// logged error, as AutoSolver is called only with a doctor.
KOVANT_NPC* Doctor::DoctorJob::AgentDoctor() const {
  auto* doctor = dynamic_cast<KOVANT_NPC*>(agent.Get());
  if (doctor == nullptr) Log::Error("DoctorJob: the visit has no doctor to order in the name of");
  return doctor;
}

// A refusal just returns, so the LambdaAction has no failure to report and the table's next state,
// ReleaseMT, is unaffected.
void Doctor::DoctorJob::TreatStep() {
  PatientController* patient = Patient.Get();
  if (!ActionAllowed(patient)) return;
  if (KOVANT_NPC* doctor = AgentDoctor()) AutoSolver::TreatPatient(patient, doctor, true);
}

// Asks ActionAllowed again instead of reusing the answer from TreatStep, because the patient may
// leave, lose its bed or be blocked between the two steps.
void Doctor::DoctorJob::ReleaseStep() {
  PatientController* patient = Patient.Get();
  if (!ActionAllowed(patient)) return;
  if (KOVANT_NPC* doctor = AgentDoctor()) AutoSolver::ReleasePatient(patient, doctor);
}

// ---- lifecycle

void Doctor::DoctorJob::OnCancel() {
  jsm.Cancel();
  Job::OnCancel();
}

void Doctor::DoctorJob::OnAbort() {
  jsm.Cancel();
  Job::OnCancel();
}

// The job keeps no step list of its own; the machine picks each step from its current position.
Ptr<NPCAction> Doctor::DoctorJob::OnGetNext() { return jsm.GetNext(*this); }

// ---- save game

Ptr<XmlData> Doctor::DoctorJob::Save() {
  // The base record is extended in place, which is why Load hands the same node to Job::Load
  // before reading its own keys.
  Ptr<XmlData> node = Job::Save();
  node->Add("Patient", Str(RefOf(Patient.Get())));
  node->Add("Spot", Str(RefOf(spot.Get())));
  node->Add("Solver", Str(RefOf(solver.Get())));
  // The machine's position; its states are built again on load.
  Ptr<XmlData> machine = node->Add("jsm");
  machine->Add("PreviousState", Str(jsm.PreviousState));
  machine->Add("UpcomingState", jsm.UpcomingState);
  machine->Add("OnAbort", Str(jsm.OnAbort));
  machine->Add("canceled", Str(jsm.canceled ? "True" : "False"));
  Ptr<XmlData> history = machine->Add("History");
  for (const std::string& state : jsm.History) history->AddToArray("Item", std::make_shared<XmlData>(Str(state)));
  return node;
}

// Restores the references first, then the machine's position, then what is derived from them. The
// turn target is not saved: it is worked out again from the patient, by the same rule as in the
// constructor. Null data skips the reading, but the states are still built.
void Doctor::DoctorJob::Load(const Ptr<XmlData>& data) {
  Job::Load(data);
  if (data != nullptr) {
    Patient = Resolve<PatientController>(data, "Patient");
    spot = Resolve<::MoveTarget>(data, "Spot");
    solver = Resolve<AutoSolver>(data, "Solver");
    if (const Ptr<XmlData> machine = data->GetXmlData("jsm")) {
      jsm.PreviousState = machine->GetStr("PreviousState").value_or("");
      // UpcomingState is optional and keeps the difference between no value and a text;
      // PreviousState and OnAbort are plain strings and fall back to empty text.
      jsm.UpcomingState = machine->GetStr("UpcomingState");
      jsm.OnAbort = machine->GetStr("OnAbort").value_or("");
      // A record without this key reads as not cancelled.
      jsm.canceled = machine->Contains("canceled") && machine->GetBool("canceled");
      // Cleared first, so loading replaces the history instead of appending to it; entries without
      // text are dropped below.
      jsm.History.clear();
      if (const Ptr<XmlData> history = machine->GetXmlData("History"))
        history->ForEachInArray("Item", [this](const Ptr<XmlData>& item) {
          if (item != nullptr && item->Data) jsm.History.push_back(*item->Data);
        });
    }
  }
  PatientController* patient = Patient.Get();
  PatientController* lying = patient != nullptr && patient->Bed() != nullptr ? patient->Bed()->Patient() : nullptr;
  if (lying == nullptr) lying = patient;
  turnTarget = lying != nullptr ? lying->GetGameObject() : nullptr;
  Build();
}

// The full name includes the enclosing Doctor because the job is a nested type.
void Doctor::DoctorJob::Describe(platform::TypeModule& m) {
  m.Class<DoctorJob>("DoctorJob").FullName("Doctor+DoctorJob").Base<Job>();
}
