#include "app/play/PatientPlay.h"

#include <algorithm>
#include <functional>

#include "casedata/base/ObjectCopier.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/GameData.h"
#include "casedata/records/LabExamination.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateMachineData.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientController.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"

namespace play {

namespace {

constexpr const char* kDoctorId = "Doctor";

template <class List>
auto FindById(const List& list, const std::string& id) -> typename List::value_type {
  for (const auto& entry : list)
    if (entry && entry->ID() == id) return entry;
  return nullptr;
}

[[noreturn]] void Unknown(const char* what, const std::string& id) {
  throw platform::ArgumentException("The catalogue has no " + std::string(what) + " [" + id + "]", "order");
}

int PointsOf(const Ptr<ActionResult>& r) { return r && r->Points() ? r->Points()->Points() : 0; }

}  // namespace

PatientPlay::PatientPlay(PatientController& patient, const PlayContent& content)
    : m_patient(patient), m_content(content) {}

StateLogic& PatientPlay::Engine() const {
  StateLogic* engine = m_patient.StateController();
  if (engine == nullptr)
    throw platform::InvalidOperationException("The case engine of the patient [" + m_patient.Info() +
                                              "] does not run");
  return *engine;
}

const Case& PatientPlay::CaseCopy() const { return *m_patient.Case(); }

Ptr<PatientData> PatientPlay::Patient() const { return m_patient.Patient_Data(); }

Interpreter& PatientPlay::ScriptInterpreter() const { return *m_patient.Interpreter(); }

std::string PatientPlay::Expand(const Str& text) { return ScriptInterpreter().ParseString(text, true); }

Ptr<ActionResult> PatientPlay::ResultOf(const Str& id) const {
  if (Ptr<ActionResult> r = Engine().GetActionResult(id)) return r;
  return m_content.Catalogue()->GetActionResult(id);
}

OrderOutcome PatientPlay::Apply(const PlayerOrder& order, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  switch (order.kind) {
    case OrderKind::Examination: {
      Ptr<ExaminationData> e = FindById(md.AllExaminations(), order.id);
      if (!e) Unknown("examination", order.id);
      return FileAction(e, ts);
    }
    case OrderKind::Treatment: {
      Ptr<TreatmentData> t = FindById(md.NonMedicinalTreatments, order.id);
      if (!t) t = FindById(md.Specials, order.id);
      if (!t) Unknown("treatment", order.id);
      return FileAction(t, ts);
    }
    case OrderKind::Drug: return GiveDrug(order.id, ts);
    case OrderKind::Lab: return OrderLab(order.id, ts);
    case OrderKind::Question: return AskQuestion(order.id, ts);
    case OrderKind::Diagnosis: return StateDiagnosis(order.id, ts);
  }
  Unknown("order kind for", order.id);
}

OrderOutcome PatientPlay::FileAction(const Ptr<ActionData>& templ, int ts) {
  // The patient gets a copy of the catalogue entry, never the entry itself.
  Ptr<ActionData> action = ObjectCopier::XmlClone<ActionData>(templ);
  Ptr<ActionResult> result = ResultOf(action->ID());
  if (!result) result = std::make_shared<ActionResult>();
  OrderOutcome out;
  out.name = platform::TextOf(m_content.Catalogue()->GetName(action->ID()));
  if (out.name.empty()) out.name = platform::TextOf(action->Name());
  out.text = Expand(result->Text());
  result->SetText(out.text);
  Finish(out, action, std::move(result), ts);
  return out;
}

void PatientPlay::Finish(OrderOutcome& out, const Ptr<ActionData>& action, Ptr<ActionResult> result, int ts) {
  ActionManagerAccess::Register(m_patient.GetGameObject(), action);
  action->SetOrderedBy(std::string(kDoctorId));
  action->SetDoneBy(std::string(kDoctorId));
  action->SetStartTime(ts);
  action->SetResult(result);
  ActionManagerAccess::AddActionToCaseFile(m_patient.GetGameObject(), action);
  ERHistory& stay = *Patient()->History();
  out.score = std::make_shared<ScoreData>(action, result->DefaultScore());
  stay.Score.push_back(out.score);
  out.action = action;
  out.result = std::move(result);
  out.points = PointsOf(out.result);
  out.graded = true;
}

OrderOutcome PatientPlay::GiveDrug(const std::string& id, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  Ptr<MedicinalTreatment> treatment = FindById(md.MedicinalTreatments, id);
  if (!treatment) {
    for (const auto& t : md.MedicinalTreatments)
      if (t && t->Drug && t->Drug->ID() == id) treatment = t;
  }
  if (!treatment) Unknown("drug treatment", id);
  OrderOutcome out = FileAction(treatment, ts);
  // A drug of a required group answers under the drug's own id.
  if (!Engine().GetActionResult(treatment->ID()) && treatment->Drug) {
    if (Ptr<ActionResult> r = Engine().GetActionResult(treatment->Drug->ID())) {
      out.text = Expand(r->Text());
      r->SetText(out.text);
      out.action->SetResult(r);
      out.result = r;
      out.points = PointsOf(r);
      out.score->SetCorrect(Correctness::Neutral);
      out.graded = false;
    }
  }
  // One copy of the drug per dose goes into the stay record; its script
  // runs once per dose.
  const auto* given = dynamic_cast<const MedicinalTreatment*>(out.action.get());
  ERHistory& stay = *Patient()->History();
  for (int i = 0; given && given->Drug && i < given->Amount(); ++i) {
    stay.Drugs.push_back(ObjectCopier::XmlClone<Drug>(given->Drug));
    if (!platform::IsNullOrEmpty(given->Drug->QSLCode())) {
      try {
        ScriptInterpreter().Run(*given->Drug->QSLCode());
      } catch (const std::exception& e) {
        platform::Log::Error("[" + platform::TextOf(Patient()->PatientID()) + "] drug script failed: " +
                             platform::ToInner(e)->MessageText());
      }
    }
  }
  return out;
}

OrderOutcome PatientPlay::OrderLab(const std::string& id, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  const PatientData& patient = *Patient();
  auto order = std::make_shared<LabExamination>();
  OrderOutcome out;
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
    auto m = std::make_shared<LabMeasurement>(info.ID(), info.Duration, text, info.Costs);
    m->MarkRed = red;
    m->TimeLeft = 0;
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
    std::vector<Ptr<LabMeasurement>> labs;
    int duration = 0;
    int costs = 0;
    for (const auto& info : profile->Labs) {
      if (!info) continue;
      labs.push_back(measure(*info));
      duration = std::max(duration, info->Duration);
      costs += info->Costs;
    }
    order->Profiles.push_back(std::make_shared<LabProfileMeasurement>(profile->ID(), duration, std::move(labs), costs));
    order->SetCosts(costs);
    order->SetDuration(duration);
    out.name = platform::TextOf(profile->Name());
  } else {
    Unknown("lab value or profile", id);
  }
  order->SetID(std::string(id));
  Ptr<ActionResult> result = ResultOf(std::string(id));
  if (!result) result = std::make_shared<ActionResult>(out.text);
  Finish(out, order, std::move(result), ts);
  return out;
}

OrderOutcome PatientPlay::AskQuestion(const std::string& id, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  Ptr<QuestionData> question = Engine().GetCaseSpecificQuestion(id);
  if (!question) question = FindById(md.StandardQuestions, id);
  if (!question) Unknown("question", id);
  OrderOutcome out;
  out.name = platform::TextOf(question->Question());
  out.text = Expand(question->GetRandomAnswer());
  Ptr<QuestionData> asked = ObjectCopier::XmlClone<QuestionData>(question);
  asked->SetAnswer(out.text);

  ERHistory& stay = *Patient()->History();
  Ptr<AnamnesisData> conversation;
  for (const auto& a : stay.Anamnesis)
    if (a && a->ID() == "Anamnesis") conversation = a;
  if (!conversation) {
    conversation = std::make_shared<AnamnesisData>();
    conversation->SetID(std::string("Anamnesis"));
    conversation->SetName(std::string("Anamnese"));
    conversation->SetStartTime(ts);
    conversation->SetPractitioner(Practitioners::Doctor);
    stay.Anamnesis.push_back(conversation);
  }
  conversation->Questions.push_back(asked);
  stay.AnamnesisAnswers.SetItem(id, out.text);

  Ptr<ActionResult> result = ResultOf(std::string(id));
  if (!result) {
    result = std::make_shared<ActionResult>(out.text);
    result->SetActionID(std::string(id));
  }
  stay.AskedQuestions.push_back(result);
  out.result = result;
  out.points = PointsOf(result);
  return out;
}

OrderOutcome PatientPlay::StateDiagnosis(const std::string& id, int ts) {
  const MedicalData& md = *m_content.Catalogue();
  if (!FindById(md.Diagnoses, id) && !FindById(md.AvailableDiagnosis, id)) Unknown("diagnosis", id);
  ERHistory& stay = *Patient()->History();
  stay.MainDiagnosis = id;
  OrderOutcome out;
  out.name = platform::TextOf(md.GetName(std::string(id)));
  // The stated diagnosis scores by the case engine's answer; none is a
  // wrong diagnosis.
  out.result = Engine().CheckDiagnosis(std::string(id), true);
  out.points = PointsOf(out.result);
  out.text = out.result ? platform::TextOf(out.result->Text()) : std::string();
  auto score = std::make_shared<ScoreData>();
  score->SetID(std::string(id));
  score->SetInfo(out.name);
  score->SetStartTime(ts);
  score->SetActionType(ActionTypes::Diagnosis);
  score->SetCorrect(out.result ? Correctness::Correct : Correctness::Wrong);
  stay.Score.push_back(score);
  out.score = std::move(score);
  out.graded = true;
  return out;
}

}  // namespace play
