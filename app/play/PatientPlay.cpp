/*
 * Turns a player's order for one patient into calls on the patient's controller, action manager
 * and case engine, and reports what came of it. Apply picks a handler by order kind; examinations,
 * treatments, drugs and labs meet in Perform, while questions, diagnoses and transfers go to the
 * patient or the registry directly. Ids are resolved against the catalogue first, and an unknown
 * one ends in an ArgumentException. The state shared between calls is the open anamnesis record,
 * which a run of questions fills and the next order of another kind closes. The case must be bound
 * and its engine running before questions or results are asked for.
 */
#include "app/play/PatientPlay.h"

#include <algorithm>
#include <functional>

#include "care/ActionManager.h"
#include "characters/NPC.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/GameData.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "baselib/Manager.h"
#include "game/core/BWKLogger.h"
#include "game/core/GlobalVariables.h"
#include "game/core/LocalizationService.h"
#include "game/core/ScoreManager.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientRuntimeData.h"
#include "hospital/PatientStates.h"
#include "hospital/PatientController.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"

namespace play {

namespace {

// Who orders and performs without a doctor of the player.
constexpr const char* kDoctorId = "Doctor";
// Serves both as the id of the anamnesis record and as the action name in the evaluation log, so
// the two stay in step.
constexpr const char* kAnamnesisId = "Anamnesis";
// The transfer tab's refusals.
constexpr const char* kTransferWhileRunning =
    "\nSie können den Patienten nicht verlegen solange noch Untersuchungen oder Behandlungen laufen";
constexpr const char* kTransferWithoutDiagnosis = "\nSie können den Patienten nicht ohne eine Diagnose verlegen.";

// The localized name of the anamnesis record and its score entry.
std::string AnamnesisName() {
  // Without a localization service the fixed word below is used, so the record and its score entry
  // still get a name.
  if (LocalizationService* texts = LocalizationService::Instance()) return texts->GetTextByKey("GUI_Anamnesis");
  return "Anamnese";
}

// Returns the first entry with the id, or null when there is none. Null entries in the list are
// skipped, so callers need not filter them.
template <class List>
auto FindById(const List& list, const std::string& id) -> typename List::value_type {
  for (const auto& entry : list)
    if (entry && entry->ID() == id) return entry;
  return nullptr;
}

// Never returns, which lets the finders below use their pointer without a further check and lets
// Apply end without a return value.
[[noreturn]] void Unknown(const char* what, const std::string& id) {
  throw platform::ArgumentException("The catalogue has no " + std::string(what) + " [" + id + "]", "order");
}

// A missing result and a result without a points record both count as 0.
int PointsOf(const Ptr<ActionResult>& r) { return r && r->Points() ? r->Points()->Points() : 0; }

}  // namespace

PatientPlay::PatientPlay(PatientController& patient, const PlayContent& content, NPC* doctor)
    : m_patient(patient), m_content(content), m_doctor(doctor) {}

// Throws instead of returning null, so callers can chain on the reference. Everything that goes
// through here, ResultOf and FindQuestion included, therefore needs a running engine.
StateLogic& PatientPlay::Engine() const {
  StateLogic* engine = m_patient.StateController();
  if (engine == nullptr)
    throw platform::InvalidOperationException("The case engine of the patient [" + m_patient.Info() +
                                              "] does not run");
  return *engine;
}

// Dereferences the controller's case, so the case must be bound before the call. The reference is
// only good while the controller keeps that case.
const Case& PatientPlay::CaseCopy() const { return *m_patient.Case(); }

Ptr<PatientData> PatientPlay::Patient() const { return m_patient.Patient_Data(); }

Interpreter& PatientPlay::ScriptInterpreter() const { return *m_patient.Interpreter(); }

std::string PatientPlay::Expand(const Str& text) { return ScriptInterpreter().ParseString(text, true); }

// The case's answer takes precedence over the catalogue's default. The returned pointer is null
// when neither has a result, and callers test for that.
Ptr<ActionResult> PatientPlay::ResultOf(const Str& id) const {
  if (Ptr<ActionResult> r = Engine().GetActionResult(id)) return r;
  return m_content.Catalogue()->GetActionResult(id);
}

namespace {

Ptr<ExaminationData> FindExamination(const MedicalData& md, const std::string& id) {
  Ptr<ExaminationData> e = FindById(md.AllExaminations(), id);
  if (!e) Unknown("examination", id);
  return e;
}

// Searches the non-medicinal treatments before the specials, so an id present in both lists yields
// the non-medicinal one.
Ptr<TreatmentData> FindTreatment(const MedicalData& md, const std::string& id) {
  Ptr<TreatmentData> t = FindById(md.NonMedicinalTreatments, id);
  if (!t) t = FindById(md.Specials, id);
  if (!t) Unknown("treatment", id);
  return t;
}

// A drug treatment by its own id or by its drug's id.
Ptr<MedicinalTreatment> FindDrugTreatment(const MedicalData& md, const std::string& id) {
  // A match on the treatment's own id wins over any match on a drug id. The drug is compared only
  // when that first search finds nothing; if several treatments carry the same drug, the loop runs
  // on and the last of them is taken.
  Ptr<MedicinalTreatment> treatment = FindById(md.MedicinalTreatments, id);
  if (!treatment) {
    for (const auto& t : md.MedicinalTreatments)
      if (t && t->Drug && t->Drug->ID() == id) treatment = t;
  }
  if (!treatment) Unknown("drug treatment", id);
  return treatment;
}

// Only tests that the id exists. OrderLab repeats the lookup because it needs to know whether the
// id names a single lab or a profile.
void RequireLab(const MedicalData& md, const std::string& id) {
  if (!FindById(md.Labs, id) && !FindById(md.LabProfiles, id)) Unknown("lab value or profile", id);
}

void RequireDiagnosis(const MedicalData& md, const std::string& id) {
  if (!FindById(md.Diagnoses, id) && !FindById(md.AvailableDiagnosis, id)) Unknown("diagnosis", id);
}

Ptr<ActionData> FindTransfer(const MedicalData& md, const std::string& id) {
  Ptr<ActionData> option = FindById(md.TransferOptions, id);
  if (!option) Unknown("transfer destination", id);
  return option;
}

}  // namespace

// The case's question is tried first, so a case can replace a standard question by reusing its id.
// The engine is needed even for a standard question.
Ptr<QuestionData> PatientPlay::FindQuestion(const std::string& id) const {
  Ptr<QuestionData> question = Engine().GetCaseSpecificQuestion(id);
  if (!question) question = FindById(m_content.Catalogue()->StandardQuestions, id);
  if (!question) Unknown("question", id);
  return question;
}

// Runs the same finders as Apply and drops what they return; the exception is the only answer. An
// order list can thus be tested as a whole before its first order changes the patient. The first
// unknown id stops the loop.
void PatientPlay::Check(const std::vector<PlayerOrder>& orders) const {
  const MedicalData& md = *m_content.Catalogue();
  for (const PlayerOrder& order : orders) {
    switch (order.kind) {
      case OrderKind::Examination: FindExamination(md, order.id); break;
      case OrderKind::Treatment: FindTreatment(md, order.id); break;
      case OrderKind::Drug: FindDrugTreatment(md, order.id); break;
      case OrderKind::Lab: RequireLab(md, order.id); break;
      case OrderKind::Question: FindQuestion(order.id); break;
      case OrderKind::Diagnosis: RequireDiagnosis(md, order.id); break;
      case OrderKind::Transfer: FindTransfer(md, order.id); break;
    }
  }
}

bool PatientPlay::ForStaff(const PlayerOrder& order) const {
  const MedicalData& md = *m_content.Catalogue();
  Ptr<ActionData> entry;
  switch (order.kind) {
    case OrderKind::Examination: entry = FindExamination(md, order.id); break;
    case OrderKind::Treatment: entry = FindTreatment(md, order.id); break;
    case OrderKind::Drug: entry = FindDrugTreatment(md, order.id); break;
    // Labs, questions, diagnoses and transfers are not looked up here, so an unknown id of these
    // kinds gives false and no exception.
    default: return false;
  }
  // The entry is set here because each finder throws when it has no match. The test is the reverse
  // of the one in Perform that picks the doctor's branch; the two must change together.
  const Practitioners practitioner = entry->Practitioner();
  return practitioner != Practitioners::Doctor && practitioner != Practitioners::Lab;
}

// For the orders question, question, examination, the first question opens an anamnesis, the
// second joins it, and the examination closes it with one score entry before it is filed itself.
// The closing comes before the id lookup, so it also happens when that lookup then throws.
OrderOutcome PatientPlay::Apply(const PlayerOrder& order, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  // Any order but a question closes the anamnesis the questions before it
  // opened.
  if (order.kind != OrderKind::Question) CloseAnamnesis();
  switch (order.kind) {
    case OrderKind::Examination: return FileAction(FindExamination(md, order.id), ts);
    case OrderKind::Treatment: return FileAction(FindTreatment(md, order.id), ts);
    case OrderKind::Drug: return GiveDrug(order.id, ts);
    case OrderKind::Lab: return OrderLab(order.id, ts);
    case OrderKind::Question: return AskQuestion(order.id, ts);
    case OrderKind::Diagnosis: return StateDiagnosis(order.id, ts);
    case OrderKind::Transfer: return Transfer(order.id, ts);
  }
  // Reached only with a kind outside the enumerators handled above.
  Unknown("order kind for", order.id);
}

// Resolves the display name, clones the catalogue entry through the action manager and passes the
// clone to Perform. If the manager refuses to queue it, the outcome returned holds the name and
// nothing else.
OrderOutcome PatientPlay::FileAction(const Ptr<ActionData>& templ, int) {
  OrderOutcome out;
  // The name before the manager files it (a drug treatment is filed under
  // its drug's id).
  out.name = platform::TextOf(m_content.Catalogue()->GetName(templ->ID()));
  if (out.name.empty()) out.name = platform::TextOf(templ->Name());
  // The patient gets a registered copy of the catalogue entry, never the
  // entry itself.
  const Ptr<ActionData> action = ActionManagerAccess::CreateAction(m_patient.GetGameObject(), templ);
  if (!action)
    throw platform::InvalidOperationException("The action manager of the patient [" + m_patient.Info() +
                                              "] did not take the action [" + platform::TextOf(templ->ID()) + "]");
  Perform(out, action);
  return out;
}

// Expects an action that is already registered. Fills the outcome in place and leaves it untouched
// when the queue refuses the action, so callers recognise a refusal by a null out.action.
void PatientPlay::Perform(OrderOutcome& out, const Ptr<ActionData>& action) {
  // The player's doctor's persistent ID marks what the player ordered.
  const std::string by = m_doctor != nullptr && !m_doctor->ID.empty() ? m_doctor->ID : std::string(kDoctorId);
  // Must be set before the hand-over: the manager compares the orderer with the player's id while
  // it starts the action, and scores and charges only on a match.
  action->SetOrderedBy(by);
  const Practitioners practitioner = action->Practitioner();
  if (practitioner == Practitioners::Doctor || practitioner == Practitioners::Lab) {
    // The doctor performs it himself: the manager starts it and fixes its
    // result, scores and pays it.
    action->SetDoneBy(by);
    ActionManagerAccess::PerformActionOnPatient(m_patient.GetGameObject(), action, m_doctor);
  } else {
    // Staff perform it: the manager fixes its result, scores and pays it as
    // it queues it in the staff's pool.
    auto* manager = m_patient.GetComponent<ActionManager>();
    if (manager == nullptr)
      throw platform::InvalidOperationException("The patient [" + m_patient.Info() +
                                                "] has no action manager to queue the action [" +
                                                platform::TextOf(action->ID()) + "]");
    if (!manager->QueueAction(action, m_doctor)) return;
  }
  Ptr<ActionResult> result = action->Result();
  // An action without a result gets an empty one, so the score entry below can take its default
  // grade and GiveDrug can read out.result without a null test.
  if (!result) {
    result = std::make_shared<ActionResult>();
    action->SetResult(result);
  }
  ERHistory& stay = *Patient()->History();
  // Booked after the hand-over because the grade comes from the result the manager has just fixed.
  // The stay and the outcome share this entry, so a later change of grade shows in both.
  out.score = std::make_shared<ScoreData>(action, result->DefaultScore());
  stay.Score.push_back(out.score);
  out.action = action;
  out.result = std::move(result);
  out.points = PointsOf(out.result);
  out.graded = true;
}

// Files the treatment like any other action, then corrects the grade where the answer belongs to
// the drug. With treatment T1 holding drug D1, a result whose action id is D1 turns the entry
// Neutral and ungraded; a result under T1 keeps its grade.
OrderOutcome PatientPlay::GiveDrug(const std::string& id, int ts) {
  const Ptr<MedicinalTreatment> treatment = FindDrugTreatment(*m_content.Catalogue(), id);
  OrderOutcome out = FileAction(treatment, ts);
  if (!out.action) return out;  // refused by the action manager
  // A drug of a required group answers under the drug's own id; the group,
  // not the result, grades it.
  const Str drugID = treatment->Drug ? treatment->Drug->ID() : Str();
  if (!platform::IsNullOrEmpty(drugID) && drugID != treatment->ID() && out.result->ActionID() == drugID) {
    out.score->SetCorrect(Correctness::Neutral);
    out.graded = false;
  }
  return out;
}

// Builds the lab order by hand, since the catalogue holds labs and profiles but no ready order to
// clone. The values are measured at the moment of ordering and stored with the order.
OrderOutcome PatientPlay::OrderLab(const std::string& id, int) {
  const MedicalData& md = *m_content.Catalogue();
  const PatientData& patient = *Patient();
  auto order = std::make_shared<LabExamination>();
  OrderOutcome out;
  // Measures one lab and appends it to out.text. The patient's own value comes first and carries
  // the out-of-norm mark; without one, the text of the case's or catalogue's result is expanded
  // and stays unmarked. Two labs might give "A 9 (!); B 140".
  const auto measure = [&](const LabInfo& info) {
    Str text;
    bool red = false;
    for (const auto& v : patient.Stats()) {
      if (v && v->ID() == info.ID()) {
        text = v->GetLabResult();
        red = v->IsOutOfNorm();
      }
    }
    if (!text) {
      if (Ptr<ActionResult> r = ResultOf(info.ID())) text = Expand(r->Text());
    }
    // Each measurement counts down its own duration from the start.
    auto m = std::make_shared<LabMeasurement>(info.ID(), info.Duration, text, info.Costs);
    m->MarkRed = red;
    if (!out.text.empty()) out.text += "; ";
    out.text += platform::TextOf(info.Name()) + " " + platform::TextOf(text) + (red ? " (!)" : "");
    return m;
  };
  if (Ptr<LabInfo> lab = FindById(md.Labs, id)) {
    order->Labs.push_back(measure(*lab));
    order->SetCosts(lab->Costs);
    order->SetDuration(lab->Duration);
    out.name = platform::TextOf(lab->Name());
  } else if (Ptr<LabGroupData> profile = FindById(md.LabProfiles, id)) {
    // The labs of a profile run side by side, so their durations are not added, but their costs
    // are. Labs of 60 and 120 seconds costing 5 and 8 give a profile of 120 seconds and 13.
    std::vector<Ptr<LabMeasurement>> labs;
    int duration = 0;
    int costs = 0;
    for (const auto& info : profile->Labs) {
      if (!info) continue;
      labs.push_back(measure(*info));
      duration = std::max(duration, info->Duration);
      costs += info->Costs;
    }
    auto measured = std::make_shared<LabProfileMeasurement>(profile->ID(), duration, std::move(labs), costs);
    // The profile counts down with its longest measurement.
    measured->TimeLeft = duration;
    order->Profiles.push_back(std::move(measured));
    order->SetCosts(costs);
    order->SetDuration(duration);
    out.name = platform::TextOf(profile->Name());
  } else {
    Unknown("lab value or profile", id);
  }
  // Set before Register, which uses the id for its log line and name lookup, and before Perform,
  // where the result is looked up by it.
  order->SetID(std::string(id));
  // The measured values are the order's result unless the case or the
  // catalogue has one for it; the lab tab registers and performs at once.
  order->SetResult(std::make_shared<ActionResult>(out.text));
  ActionManagerAccess::Register(m_patient.GetGameObject(), order);
  // Register gives no answer of its own, so the runtime id it assigns is the sign that the order
  // was taken.
  if (platform::IsNullOrEmpty(order->RuntimeID()))
    throw platform::InvalidOperationException("The action manager of the patient [" + m_patient.Info() +
                                              "] did not take the lab order [" + id + "]");
  // The values are known once the order finishes (the action log prints
  // them then, LabValuesText).
  out.text.clear();
  Perform(out, order);
  return out;
}

// Adds the question to the open anamnesis and lets the patient answer it. No score entry is made
// for the single question here; CloseAnamnesis books one for the whole run.
OrderOutcome PatientPlay::AskQuestion(const std::string& id, int ts) {
  const Ptr<QuestionData> question = FindQuestion(id);
  OrderOutcome out;
  out.name = platform::TextOf(question->Question());
  ERHistory& stay = *Patient()->History();
  // The anamnesis tab's record of this opening, made on its first question
  // and filed at once.
  if (!m_anamnesis) {
    // The stay and m_anamnesis share this record, so questions added later appear in the filed one
    // without filing it again.
    m_anamnesis = std::make_shared<AnamnesisData>();
    m_anamnesis->SetStartTime(ts);
    m_anamnesis->SetName(AnamnesisName());
    m_anamnesis->SetID(std::string(kAnamnesisId));
    m_anamnesis->SetState(ActionStates::Completed);
    m_anamnesis->SetPractitioner(Practitioners::Doctor);
    stay.Anamnesis.push_back(m_anamnesis);
  }
  // A fresh record takes the answer, so the question found in the case or the catalogue is not
  // written to.
  auto asked = std::make_shared<QuestionData>();
  asked->SetID(std::string(id));
  asked->SetQuestion(question->Question());
  m_anamnesis->Questions.push_back(asked);
  if (const std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance(); global && global->Evaluation())
    BWKLogger::Evaluate(m_patient.Case(), std::string(kAnamnesisId), std::string(id), Str{});
  // The patient answers, records and scores the question itself.
  out.text = m_patient.AskQuestion(id, m_doctor);
  asked->SetAnswer(out.text);
  return out;
}

// Returns null and books nothing when no anamnesis is open, so a second call in a row does no
// harm. A run that ends with a question stays open until another kind of order arrives or a caller
// ends it here.
Ptr<ScoreData> PatientPlay::CloseAnamnesis() {
  if (!m_anamnesis) return nullptr;
  auto score = std::make_shared<ScoreData>();
  score->SetInfo(AnamnesisName());
  score->SetActionType(ActionTypes::Anamnesis);
  score->SetCorrect(Correctness::Correct);
  score->SetStartTime(m_anamnesis->StartTime());
  Patient()->History()->Score.push_back(score);
  // Drops only this handle; the record stays in the stay's list. The next question then opens a
  // new one.
  m_anamnesis = nullptr;
  return score;
}

// Validates the id before the patient is touched. The outcome carries the name only: points, score
// and grade keep their defaults, because the patient books them.
OrderOutcome PatientPlay::StateDiagnosis(const std::string& id, int) {
  const MedicalData& md = *m_content.Catalogue();
  RequireDiagnosis(md, id);
  OrderOutcome out;
  out.name = platform::TextOf(md.GetName(std::string(id)));
  // The diagnosis tab: the diagnosis is chosen, then graded main; the
  // patient records and scores both.
  m_patient.SetDiagnosis(id, DE_Diagnosis::DiagnosisState::ADDED, m_doctor);
  m_patient.SetDiagnosis(id, DE_Diagnosis::DiagnosisState::MAIN, m_doctor);
  return out;
}

// A refusal is a normal outcome with its reason in text and transferred false; only an unknown
// destination throws.
OrderOutcome PatientPlay::Transfer(const std::string& id, int) {
  const Ptr<ActionData> option = FindTransfer(*m_content.Catalogue(), id);
  OrderOutcome out;
  out.name = platform::TextOf(m_content.Catalogue()->GetName(std::string(id)));
  if (out.name.empty()) out.name = platform::TextOf(option->Name());
  // The transfer tab refuses while actions run or before a main diagnosis.
  if (!m_patient.IsInState({PatientStates::ReadyForTransfer_IgnoreDocTarget})) {
    out.text = kTransferWhileRunning;
    return out;
  }
  if (!Patient()->History()->HasReceivedDiagnosis()) {
    out.text = kTransferWithoutDiagnosis;
    return out;
  }
  // A destination without a result is allowed: the text stays empty and the points are 0.
  out.result = ResultOf(std::string(id));
  if (out.result) out.text = platform::TextOf(out.result->Text());
  if (auto* ledger = Manager::GetManager<ScoreManager>())
    ledger->AddPatientScore(&m_patient, out.text, PointsOf(out.result), false);
  out.transferred = m_registry != nullptr && m_registry->TransferToStation(&m_patient, id);
  return out;
}

// Lists the single labs first, then the labs of each profile, in their stored order. It reads the
// stored measurements and not the patient's current values, so the text shows what was measured at
// the time of the order.
std::string LabValuesText(const LabExamination& order, const MedicalData& catalogue) {
  std::string text;
  const auto add = [&](const Ptr<LabMeasurement>& m) {
    if (!m) return;
    std::string name;
    if (const Ptr<LabInfo> info = catalogue.GetMeasurementInfo(m->ID)) name = platform::TextOf(info->Name());
    // A lab the catalogue cannot name is shown under its id, so its value is not left without a
    // label.
    if (name.empty()) name = platform::TextOf(m->ID);
    if (!text.empty()) text += "; ";
    text += name + " " + platform::TextOf(m->Result) + (m->MarkRed ? " (!)" : "");
  };
  for (const Ptr<LabMeasurement>& m : order.Labs) add(m);
  for (const Ptr<LabProfileMeasurement>& profile : order.Profiles)
    if (profile)
      for (const Ptr<LabMeasurement>& m : profile->Labs) add(m);
  return text;
}

const char* CorrectnessWord(Correctness c) {
  switch (c) {
    case Correctness::Perfect: return "Perfect";
    case Correctness::Correct: return "Correct";
    case Correctness::Neutral: return "Neutral";
    case Correctness::Wrong: return "Wrong";
    case Correctness::VeryWrong: return "VeryWrong";
  }
  // Covers a value outside the enumerators, so the caller gets a printable string and never null.
  return "?";
}

}  // namespace play
