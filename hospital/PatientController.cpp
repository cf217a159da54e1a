/*
 * Gives a patient its link to the game's managers and answers questions about its case. Awake and
 * Initialize collect the action manager, the clock and the bed link, and OnDestroy undoes those
 * ties before the base class ends. The read methods follow the chain from cas through case data
 * and patient data to the stay record and hold no copies of it, so a missing link yields a default
 * instead of a failure. The gendered words, the shown vital signs and the living state are worked
 * out afresh from that chain on each call.
 */
#include "hospital/PatientController.h"

#include <exception>
#include <utility>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "baselib/TimeManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseInfo.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "hospital/IActionManager.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Operators.h"

using platform::Log;

// ---- Life cycle -----------------------------------------------------------------------

void PatientController::Awake() {
  // The action manager and a clock not already set are looked up before the base Awake, so
  // whatever runs from there can use them. Either may stay null, which is why later uses test the
  // handle.
  RegisterPatientTypes();
  m_actionManager = GetComponent<IActionManager>();
  if (!clock) clock = Manager::GetManager<TimeManager>();
  KOVANT_NPC::Awake();
}

void PatientController::Initialize() {
  // The link end exists only from here on, and it is made before the base initialisation so that
  // it is present while that runs. A patient destroyed earlier still has a null bed, hence the
  // test in OnDestroy.
  bed = std::make_shared<PatientBedLink>(this);
  KOVANT_NPC::Initialize();
}

void PatientController::OnDestroy() {
  // The timers' callbacks name this patient: both go with it, and any other
  // timer its object owns.
  StopTimers();
  if (TimeManager* c = clock.Get()) c->RemoveAllTimer(GetGameObject());
  // While armed, the GameRunning listener still points at this object, and a later event would
  // call into a destroyed patient. The flag is cleared together with the removal so the two stay
  // in step.
  if (m_timersArmed) {
    EventManager::RemoveListener<GameRunning>(BWKDelegate(this, &PatientController::OnGameRunning, "StartTimer"));
    m_timersArmed = false;
  }
  // The bed must not keep naming a patient that is gone, and the registry
  // must not keep its bed assigned.
  if (bed) bed->Disconnect();
  if (PatientManager* registry = PatientManager::Current()) registry->ForgetPatient(this);
  // The base teardown comes last because the steps above still use this object's members, its game
  // object and its identity.
  KOVANT_NPC::OnDestroy();
}

// Only a found manager is cached: while there is none, each call searches the components again and
// may return null. The const_cast is there because filling the cache does not change the patient
// as callers see it.
IActionManager* PatientController::ActionManager() const {
  if (IActionManager* found = m_actionManager.Get()) return found;
  // A manager added after the patient's creation is found on first use.
  auto* self = const_cast<PatientController*>(this);
  self->m_actionManager = GetComponent<IActionManager>();
  return m_actionManager.Get();
}

TimeManager* PatientController::Clock() const { return clock.Get(); }

void PatientController::Register() {
  if (PatientManager* registry = PatientManager::Current()) registry->ActivePatients.Add(this);
  // Independent of the line above: without a registry the action manager still learns its patient,
  // and the other way round.
  if (IActionManager* manager = ActionManager()) manager->SetPatient(this);
}

// ---- Case access ----------------------------------------------------------------------

Ptr<::CaseData> PatientController::CaseData() const { return cas ? cas->CaseData() : nullptr; }

// The chain case -> case data -> patient -> stay record is read through the
// owners' references, so that only the pointer handed back is copied (every
// copy on the way is a pair of atomic count updates, on each call).
Ptr<PatientData> PatientController::Patient_Data() const {
  if (!cas) return nullptr;
  const Ptr<::CaseData>& data = cas->CaseData();
  return data ? data->Patient() : nullptr;
}

Ptr<ERHistory> PatientController::GetERHistroy() const {
  if (!cas) return nullptr;
  const Ptr<::CaseData>& data = cas->CaseData();
  if (!data) return nullptr;
  const Ptr<PatientData>& patient = data->Patient();
  return patient ? patient->History() : nullptr;
}

Ptr<::StateMachineData> PatientController::StateMachineData() const {
  if (!cas) return nullptr;
  // Null entries are skipped and the first main machine in list order wins; a second one would be
  // ignored.
  for (const auto& machine : cas->StateMachineData())
    if (machine && machine->IsMainData()) return machine;
  return nullptr;
}

Ptr<StateData> PatientController::GetCurrentState() const {
  return stateController ? stateController->CurrentState() : nullptr;
}

namespace {

// The catalogue and the game data come from the content the game loaded at
// its start; a patient never starts that loading itself (a scene without
// loaded content answers none), and a version the content lacks is logged.
template <class T>
Ptr<T> FromContent(const PatientController& patient, const char* what, Ptr<T> (*get)(const Ptr<VersionData>&)) {
  Ptr<::CaseData> data = patient.CaseData();
  // No case and no loaded content are ordinary situations and give null silently; only a failing
  // lookup below is logged.
  if (!data || !DataFiles::Exists()) return nullptr;
  try {
    // The loader reports a failure by exception. It is turned into null here, so callers of
    // MedData and GameData need a null test, not a try block.
    return get(data->Version());
  } catch (const std::exception& e) {
    Log::Error("The patient " + patient.ID + " has no " + what + ": " + e.what());
    return nullptr;
  }
}

}  // namespace

Ptr<::MedicalData> PatientController::MedData() const {
  return FromContent<::MedicalData>(*this, "medical catalogue", &DataLoader::GetMedicalData);
}

Ptr<::GameData> PatientController::GameData() const {
  return FromContent<::GameData>(*this, "game data", &DataLoader::GetGameData);
}

::INurseManagerLogic* PatientController::NurseManager() const { return ::NurseManager::WardPool(); }

Str PatientController::PatientID() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient ? patient->PatientID() : Str{};
}

std::string PatientController::Info() const {
  return GetFullName() + " Case [" + (cas ? cas->CaseID().value_or("") : std::string()) + "] + uID [" + ID + "]";
}

namespace {

// Reads the main machine's state even while a sub machine is active, so the text can differ from
// what GetCurrentState returns. No engine, no state and an unnamed state all give an empty string.
std::string MainStateName(const StateLogic* engine) {
  if (!engine) return {};
  Ptr<StateData> state = engine->GetCurrentStateMain();
  return state ? state->Name().value_or("") : std::string();
}

}  // namespace

std::string PatientController::ToString() const {
  Ptr<::CaseData> data = CaseData();
  const std::string caseName = data ? data->Name().value_or("") : std::string();
  return UniqueID::ToString() + "\nCase: " + caseName + "\n State: " + MainStateName(stateController.get());
}

// Works without case or engine too: the brackets then stay empty, as in "Case [] State []: text".
void PatientController::ShowCaseError(const std::string& errorText) const {
  Ptr<::CaseData> data = CaseData();
  Log::Error("Case [" + (data ? data->Name().value_or("") : std::string()) + "] State [" +
             MainStateName(stateController.get()) + "]: " + errorText);
}

bool PatientController::Ready() const {
  if (cas) return true;
  Log::Warning("PatientClock: Case data for patient [" + Name() + "] is null. Maybe it is not ready yet...");
  return false;
}

// ---- Names and words ------------------------------------------------------------------

std::string PatientController::GetFullName() const {
  Ptr<PatientData> patient = Patient_Data();
  // One blank, the same result as for a patient with both names missing, so testing the full name
  // for emptiness never detects absent data.
  if (!patient) return " ";
  return patient->FirstName().value_or("") + " " + patient->LastName().value_or("");
}

void PatientController::SetNPCName(std::string) { Log::Error(kNameNotSettable); }

// Missing patient data counts as not female, so the word methods below fall back to their
// masculine forms.
bool PatientController::IsFemale() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient && patient->Gender() == Genders::Female;
}

std::string PatientController::sheHe() const { return IsFemale() ? "sie" : "er"; }
std::string PatientController::SheHe() const { return IsFemale() ? "Sie" : "Er"; }
// Dative pronouns, as in "hilft ihr" or "hilft ihm"; the capitalised twin is for the start of a
// sentence.
std::string PatientController::herHim() const { return IsFemale() ? "ihr" : "ihm"; }
std::string PatientController::HerHim() const { return IsFemale() ? "Ihr" : "Ihm"; }
// The ending -e fits a feminine or plural noun, as in "seine Werte"; a text with a masculine or
// neuter noun needs another form.
std::string PatientController::herHis() const { return IsFemale() ? "ihre" : "seine"; }
std::string PatientController::HerHis() const { return IsFemale() ? "Ihre" : "Seine"; }
std::string PatientController::ThePatient() const { return IsFemale() ? "Die Patientin" : "Der Patient"; }
// Accusative, where only the masculine article changes; the two methods after this pair give the
// dative.
std::string PatientController::DenPatienten_DiePatientin() const {
  return IsFemale() ? "Die Patientin" : "Den Patienten";
}
std::string PatientController::denPatienten_diePatientin() const {
  return IsFemale() ? "die Patientin" : "den Patienten";
}
std::string PatientController::demPatienten_derPatientin() const {
  return IsFemale() ? "der Patientin" : "dem Patienten";
}
std::string PatientController::DemPatienten_DerPatientin() const {
  return IsFemale() ? "Der Patientin" : "Dem Patienten";
}
std::string PatientController::Patient() const { return IsFemale() ? "Patientin" : "Patient"; }

// ---- Shown vital signs ----------------------------------------------------------------

namespace {

// The case value as a number; 0 for a missing or non-numeric value.
double CaseValue(const PatientData* patient, const char* id) {
  qsl::Value value;
  double number = 0.0;
  // The lookup and the conversion must both succeed. A caller cannot tell the fallback 0 from a
  // stored 0.
  if (patient && patient->TryGetMedData(id, value) && qsl::TryToDouble(value, number)) return number;
  return 0.0;
}

}  // namespace

std::int32_t PatientController::ShownVital(const char* id, float offset) const {
  // The local pointer keeps the record alive while CaseValue works on the raw pointer.
  const Ptr<PatientData> patient = Patient_Data();
  // Rounding comes before the offset, and the sum is then cut toward zero. A case value of 72.5
  // rounds to 72; with an offset of 1.75 the sum 73.75 shows as 73, and with -0.5 the sum 71.5
  // shows as 71. Without patient data the base is 0, so the offset alone is shown.
  const std::int32_t rounded = platform::num::FloatToInt32(platform::num::RoundHalfEven(CaseValue(patient.get(), id)));
  return platform::num::FloatToInt32(static_cast<float>(rounded) + offset);
}

std::int32_t PatientController::HeartRate() const { return ShownVital("HeartRate", heartRateMod); }
std::int32_t PatientController::BloodpressureSys() const {
  return ShownVital("BloodpressureSys", bloodPressureSysMod);
}
std::int32_t PatientController::BloodpressureDia() const {
  return ShownVital("BloodpressureDia", bloodPressureDiaMod);
}
std::int32_t PatientController::OxygenSaturation() const {
  return ShownVital("OxygenSaturation", oxygenSaturationMod);
}
float PatientController::Temperatur() const {
  const Ptr<PatientData> patient = Patient_Data();
  // Unlike the integer vital signs this one is not rounded: 37.25 with an offset of 0.5 gives
  // 37.75.
  return static_cast<float>(CaseValue(patient.get(), "Temperature")) + temperatureMode;
}

// ---- Living state and treatment ------------------------------------------------------

bool PatientController::Alive() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient && patient->Alive() == PatientData::AliveState::Alive;
}

bool PatientController::IsConcious() const {
  Ptr<PatientData> patient = Patient_Data();
  return patient && patient->IsConcious();
}

bool PatientController::IsInHospital() const {
  Ptr<ERHistory> history = GetERHistroy();
  // A patient without a stay record counts as already in the hospital. With one, a remaining time
  // of 0 is enough, while 1 still means on the way.
  return !history || history->TimeTillERArrival <= 0;
}

// Here a missing stay record means no treatment, the opposite default to IsInHospital.
bool PatientController::IsInTreatment() const {
  Ptr<ERHistory> history = GetERHistroy();
  if (!history) return false;
  // The list holds addresses into the stay record, which the local history pointer keeps alive
  // during the loop. Finished actions are not looked at, and a patient whose open actions are all
  // Concurrent is not in treatment.
  for (const auto* list : {&history->OutstandingActions, &history->OngoingActions})
    for (const auto& action : *list)
      if (action && !action->Concurrent()) return true;
  return false;
}
