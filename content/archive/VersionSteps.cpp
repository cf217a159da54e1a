/*
 * Migration steps that check or edit a case or state machine record in place and log what they
 * find. The steps in the older form return the version reached, or null when they cannot go on;
 * edits made before a null stay in the record. The AddUpdate steps return true throughout, so what
 * they could not resolve shows only in the log. No step stores the new version in the record.
 * Steps walk the lists through States and Items, which drop null entries and return copies, so a
 * step may change the real list while it loops.
 */
#include "content/archive/VersionSteps.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "casedata/base/Identifier.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/Drug.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/LabData.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/QuestionData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "casedata/records/TransitionData.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"

namespace content::steps {

namespace {

using platform::Concat;
using platform::TextOf;

// A fixed target: the steps that return it give the same version whatever version the record had
// before.
Ptr<VersionData> V(int a, int b, int c) { return std::make_shared<VersionData>(a, b, c); }

// A record without a version gives null, the same answer a step gives when it cannot go on.
Ptr<VersionData> Next(const Ptr<VersionData>& v) { return v ? VersionUpdater::IncVersion(*v) : nullptr; }

std::vector<Ptr<StateData>> States(const StateMachineData& m) {
  std::vector<Ptr<StateData>> out;
  for (const auto& s : m.AllStates())
    if (s) out.push_back(s);
  return out;
}

// Copies the non-null elements into a vector. Where the elements are pointers the copy shares the
// objects, so a change made through it reaches the record, while adding to or removing from the
// list leaves a running loop undisturbed.
template <class List>
auto Items(const List& list) {
  std::vector<std::remove_cvref_t<decltype(list[0])>> out;
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]) out.push_back(list[i]);
  return out;
}

// A null string matches no ID, not even an empty one.
bool Is(const Str& s, std::string_view id) { return s && *s == id; }

// The catalogue's numeric patient value with this id, or null.
Ptr<LabData> NumericLab(const MedicalData& med, const Str& id) {
  for (const auto& lab : med.NumericLabs())
    if (lab && lab->ID() == id) return lab;
  return nullptr;
}

// A number as the editor wrote it into a modifier's words.
std::string NumberWord(float value) {
  std::string s = platform::num::FormatGeneral(value);
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// Splits at every single blank and keeps empty words, so positions stay meaningful: "a  b" with
// two blanks gives "a", "" and "b". The result has at least one word, as an empty text gives one
// empty word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t blank = text.find(' ', start);
    out.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) return out;
    start = blank + 1;
  }
}

// Creates the points object when the result has none, since there would be nothing to set the
// value on; points already there are overwritten.
void SetPoints100(ActionResult& r) {
  if (!r.Points()) r.SetPoints(std::make_shared<PointsData>());
  r.Points()->SetPoints(100);
}

}  // namespace

// ---- cases ---------------------------------------------------------------

Ptr<VersionData> AddCriticalValuesMachine(UpdateResult& result, CaseData& c, const MedicalData*) {
  constexpr std::string_view kName = "KritischeWerte";
  const auto& subs = c.DefaultSubStateMachines();
  // Adding only when the name is absent keeps the list free of a duplicate if the case has the
  // machine already or the step runs again.
  if (std::none_of(subs.begin(), subs.end(), [&](const Str& s) { return Is(s, kName); })) {
    result.Log.push_back("Adding the missing [KritischeWerte] sub state machine");
    c.DefaultSubStateMachines().Add(std::string(kName));
  }
  return V(0, 1, 3);
}

Ptr<VersionData> ActivateStateMachines(UpdateResult& result, CaseData& c, const MedicalData*) {
  if (!c.Patient()) {
    result.Log.push_back("The case has no patient whose state machines could be switched on");
    return nullptr;
  }
  c.Patient()->SetStateMachinesActive(true);
  return Next(c.Version());
}

// ---- state machines, older form -------------------------------------------

Ptr<VersionData> RemoveTransitionDrugs(UpdateResult& result, StateMachineData& m, const MedicalData*) {
  const auto states = States(m);
  for (const auto& state : states) {
    for (const auto& t : Items(state->Transitions())) {
      if (t->RequiredMedication().Count() == 0) continue;
      auto end = std::find_if(states.begin(), states.end(), [&](const Ptr<StateData>& s) { return s->ID() == t->EndStateID(); });
      // The log line below needs the end state's name, so a transition with drugs but no such
      // state ends the step with its drugs still in place. Transitions handled earlier have
      // already lost theirs.
      if (end == states.end()) {
        result.Log.push_back(Concat("Could not find the end state [", t->EndStateID(), "] of transition [", t->ID(), "]"));
        return nullptr;
      }
      result.Log.push_back(Concat("Found a drug/medication. This changed in this version and all drugs are remove from transition [",
                                  t->ID(), "]. This transition connects State [", state->Name(), "] with [", (*end)->Name(), "]"));
      t->RequiredMedication().Clear();
    }
  }
  return V(0, 1, 1);
}

// Drops start state modifiers of the main machine that merely repeat the catalogue's normal range,
// belong to the urine group or do not match the catalogue, then checks the transition IDs of any
// machine, main or not. Modifiers are first marked and only removed after all were examined, so a
// null return from within the marking loop leaves the list whole.
Ptr<VersionData> CleanModifiersAndIds(UpdateResult& result, StateMachineData& m, const MedicalData* med) {
  if (m.IsMainData()) {
    result.Log.push_back(Concat("Seeking useless QSL value setter in the main state machine: ", m.FileName(), " ", m.Name()));
    const Ptr<StateData> start = m.StartState();
    std::vector<std::string> marked;
    if (start) {
      for (const auto& mod : Items(start->KalqModifier())) {
        const std::vector<std::string> words = Words(TextOf(mod->GUI_Info()));
        // The words at positions 1, 2 and 3 are read below as ID, minimum and maximum, so fewer
        // than four would be read past the end.
        if (words.size() < 4) {
          result.Log.push_back(Concat("The value modifier [", mod->ID(), "] has no complete GUI info: [", mod->GUI_Info(), "]"));
          return nullptr;
        }
        // Tested inside the loop, so a machine whose start state has no modifiers passes without a
        // catalogue.
        if (!med) {
          result.Log.push_back("The medical catalogue is missing: value modifiers cannot be checked");
          return nullptr;
        }
        const std::string& id = words[1];
        const Ptr<LabData> value = NumericLab(*med, id);
        if (value && Is(mod->ID(), id)) {
          // With a catalogue range of 3.5 to 5, a modifier whose words 2 and 3 are "3.5" and "5"
          // changes nothing and is marked. The comparison is on text, so "5.0" would count as a
          // different value.
          const bool normRange = words[2] == NumberWord(value->Min()) && words[3] == NumberWord(value->Max());
          if (normRange || Is(value->Group(), StaticStrings::LabGroupUrin)) marked.push_back(id);
        } else {
          result.Log.push_back(Concat("Fatal error found! ID does not exist: gui id= [", id, "] mod.ID= [", mod->ID(), "]. It will be removed"));
          // Here the two IDs may differ, so the modifier's own ID is marked, because the removal
          // below goes by that one.
          marked.push_back(TextOf(mod->ID()));
        }
      }
    }
    std::string line = "Removing IDs: ";
    for (const auto& id : marked) line += id + ",";
    result.Log.push_back(line);
    if (start)
      start->KalqModifier().RemoveAll([&](const Ptr<KalqModifier>& mod) {
        // Matching is by ID, so every modifier of the start state that shares a marked ID goes,
        // not just the one that caused the mark.
        return mod && std::find(marked.begin(), marked.end(), TextOf(mod->ID())) != marked.end();
      });
  }
  result.Log.push_back("Seeking broken DiagramIDs");
  for (const auto& state : States(m))
    for (const auto& t : Items(state->Transitions())) {
      if (platform::IsNullOrEmpty(t->DiagramID())) {
        result.Log.push_back(Concat("Found a broken DiagramID in transition: ", t->ID()));
        return nullptr;
      }
      if (platform::IsNullOrEmpty(t->ID())) {
        result.Log.push_back(Concat("Found a broken tranistion ID : ", t->DiagramID()));
        return nullptr;
      }
    }
  return V(0, 1, 2);
}

// Changes nothing in the machine: it returns the new version only if no state overrides question
// Q_20 or lists one of the removed diagnoses, and otherwise logs the find and returns null.
Ptr<VersionData> CheckQuestionsAndDiagnoses(UpdateResult& result, StateMachineData& m, const MedicalData*) {
  static const char* const kRemoved[] = {"Dia_2", "Dia_11", "Dia_24", "Dia_25", "Dia_33", "Dia_36", "Dia_37"};
  for (const auto& state : States(m)) {
    for (const auto& q : Items(state->Questions())) {
      if (!Is(q->ID(), "Q_20")) continue;
      result.Log.push_back("Found an overriden Question [Q_20]: ");
      const std::string& answer = TextOf(q->Answer());
      // The loop has no increment of its own because DecodeUtf8 moves `i` on. Each character gets
      // its own log line, so a multi-byte character is not cut apart.
      for (std::size_t i = 0; i < answer.size();) {
        std::string ch;
        platform::AppendUtf8(ch, platform::DecodeUtf8(answer, i));
        result.Log.push_back("A -> " + ch);
      }
      return nullptr;
    }
    // The return waits until the state's list has been gone through, so the log names all removed
    // diagnoses of that state; later states are not looked at.
    bool found = false;
    for (const Str& id : state->PossibleDiagnosis())
      if (id && std::find(std::begin(kRemoved), std::end(kRemoved), *id) != std::end(kRemoved)) {
        result.Log.push_back(Concat("Diagnosis ", id, " is set"));
        found = true;
      }
    if (found) return nullptr;
  }
  return V(0, 1, 5);
}

Ptr<VersionData> CheckUrineValues(UpdateResult& result, StateMachineData& m, const MedicalData* med) {
  const Ptr<StateData> start = m.StartState();
  // The catalogue is dereferenced in the loop below, so it must be there as soon as there are
  // modifiers. Without modifiers the loop does not run and a null catalogue is accepted.
  if (start && start->KalqModifier().Count() > 0 && !med) {
    result.Log.push_back("The medical catalogue is missing: value modifiers cannot be checked");
    return nullptr;
  }
  if (start)
    for (const auto& mod : Items(start->KalqModifier())) {
      const Ptr<LabData> value = NumericLab(*med, mod->ID());
      // An ID unknown to the catalogue is only logged and does not stop the step, whereas a
      // suspicious urine value does.
      if (!value) {
        result.Log.push_back(Concat("Unknown modifier ID [", mod->ID(), "]"));
        continue;
      }
      // The search is for "-1" anywhere in the text, so "-1.5" and "-10" stop the step as well.
      if (Is(value->Group(), StaticStrings::LabGroupUrin) && !Is(value->ID(), "Urin_pH-Wert") &&
          TextOf(mod->GUI_Info()).find("-1") != std::string::npos) {
        result.Log.push_back(Concat("Found an urine lab that might contain a wrong value [-1]. ID [", mod->ID(),
                                    "] GUI info: [", mod->GUI_Info(), "]"));
        return nullptr;
      }
    }
  return Next(m.Version());
}

Ptr<VersionData> RemoveOverriddenResults(UpdateResult& result, StateMachineData& m, const MedicalData*) {
  // The returned predicates keep only a view of the ID, which holds here because they are built
  // from string literals.
  auto byAction = [](std::string_view id) { return [id](const Ptr<ActionResult>& r) { return r && Is(r->ActionID(), id); }; };
  auto byId = [](std::string_view id) { return [id](const Ptr<Identifier>& i) { return i && Is(i->ID(), id); }; };
  for (const auto& state : States(m)) {
    const auto& exams = state->Examinations();
    // The test before the removal is there for the log: the line is written only when something
    // will be removed.
    if (std::any_of(exams.begin(), exams.end(), byAction("Konsil_7"))) {
      result.Log.push_back("Found Konsil_7 overwritten! Removing!");
      state->Examinations().RemoveAll(byAction("Konsil_7"));
    }
    const auto& treatments = state->Treatments();
    if (std::any_of(treatments.begin(), treatments.end(), byAction("Treatment_13"))) {
      result.Log.push_back("Found Treatment_13 overwritten! Removing!");
      state->Treatments().RemoveAll(byAction("Treatment_13"));
    }
    for (const auto& t : Items(state->Transitions())) {
      if (std::any_of(t->Examinations().begin(), t->Examinations().end(), byId("Konsil_7"))) {
        result.Log.push_back("Found Konsil_7 overwritten in a transition! Removing!");
        t->Examinations().RemoveAll(byId("Konsil_7"));
      }
      if (std::any_of(t->Treatments().begin(), t->Treatments().end(), byId("Treatment_13"))) {
        result.Log.push_back("Found Treatment_13 overwritten in a transition! Removing!");
        t->Treatments().RemoveAll(byId("Treatment_13"));
      }
      for (const auto& group : Items(t->RequiredMedication())) {
        // These are shared pointers to the group's own conditions, so setting the ID below changes
        // the machine itself and leaves the condition's other settings as they were.
        const auto drugs = Items(group->Entries());
        if (std::none_of(drugs.begin(), drugs.end(), [](const Ptr<DrugCondition>& d) { return Is(d->DrugID(), "med_125"); }))
          continue;
        result.Log.push_back("Found med_125! replacing with med_64");
        for (const auto& d : drugs)
          if (Is(d->DrugID(), "med_125")) d->SetDrugID(std::string("med_64"));
      }
    }
  }
  return Next(m.Version());
}

// ---- state machines, AddUpdate form ----------------------------------------

bool SplitPhysicalExamination(StateMachineData& m, const Logger& log, const MedicalData* med) {
  static const std::pair<const char*, const char*> kSections[] = {
      {"Allgemeines", "KU_Allgemein"}, {"Neurologie", "KU_Neuro"}, {"Kopf & Hals", "KU_KopfHals"},
      {"Thorax", "KU_Thorax"},         {"Abdomen", "KU_Abdomen"},  {"Extremit\xC3\xA4ten", "KU_Ext"},
  };
  for (const auto& state : States(m)) {
    auto& exams = state->Examinations();
    int at = -1;
    for (int i = 0; i < exams.Count() && at < 0; ++i)
      if (exams[i] && Is(exams[i]->ActionID(), "Exa_1")) at = i;
    if (at < 0) continue;
    // Keeps the result alive after RemoveAt takes it from the list; its text and images are still
    // needed below.
    const Ptr<ActionResult> old = exams[at];
    exams.RemoveAt(at);
    log("Found Exa_1");
    for (const auto& pair : ActionResult::GetCategorisedResult(old->Text())) {
      if (!pair) continue;
      auto fresh = std::make_shared<ActionResult>();
      fresh->SetText(pair->Second());
      if (old->Images().Count() > 0) {
        log(Concat("Found ", std::to_string(old->Images().Count()), " images."));
        for (const Str& image : old->Images()) fresh->Images().Add(image);
      }
      const std::string section = TextOf(pair->First());
      const char* id = nullptr;
      for (const auto& [name, action] : kSections)
        if (pair->First() && section == name) id = action;
      // The fallback may give a state several KU_Allgemein results, for example one from
      // "Allgemeines" and one from an unknown section. The text is kept rather than lost.
      if (!id) {
        log(Concat("Could not find section: [", section, "]. Added KU_Allgemein instead. Please fix the case."));
        id = "KU_Allgemein";
      }
      fresh->SetActionID(std::string(id));
      // Without a catalogue default there is nothing the text could repeat.
      const Ptr<ActionResult> standard = med ? med->GetActionResult(std::string(id)) : nullptr;
      // A section equal to the catalogue's default text is dropped together with the images copied
      // to it.
      if (standard && VersionUpdater::StringCompare(pair->Second(), standard->Text())) {
        log(Concat(id, " skipped, because it contains the default text"));
        continue;
      }
      exams.Add(fresh);
    }
  }
  return true;
}

// Must run once per machine: the values carry no sign of their unit, so a second run would
// multiply them by 60 again.
bool ScaleAutoTriggerTimes(StateMachineData& m, const Logger&, const MedicalData*) {
  for (const auto& state : States(m))
    for (const auto& t : Items(state->Transitions())) {
      // Minutes to seconds, held within the range of the field.
      const std::int64_t seconds = static_cast<std::int64_t>(t->AutoTriggerTime()) * 60;
      // A time of 5 becomes 300. With a 32-bit int, 40000000 would become 2400000000 and is held
      // at 2147483647 instead of wrapping to a negative time.
      t->SetAutoTriggerTime(static_cast<int>(std::clamp<std::int64_t>(
          seconds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
  return true;
}

bool SetResultPoints(StateMachineData& m, const Logger&, const MedicalData*) {
  for (const auto& state : States(m)) {
    for (const auto& r : Items(state->Examinations())) SetPoints100(*r);
    for (const auto& r : Items(state->Treatments())) SetPoints100(*r);
  }
  return true;
}

// Turns the plain ID lists of diagnoses and transfers into full results taken from the catalogue.
// The results are appended without a look at what the target list holds, so a second run would add
// them twice.
bool FillDiagnosisAndTransferResults(StateMachineData& m, const Logger& log, const MedicalData* med) {
  auto fill = [&](const NotifierList<Str>& ids, StateData::Results& into) {
    for (const Str& id : Items(ids)) {
      // GetActionResult hands out a copy made through the XML form.
      Ptr<ActionResult> standard = med ? med->GetActionResult(id) : nullptr;
      // Without a catalogue this is reached for every ID: the log then names each one and no
      // result is added.
      if (!standard) {
        log(Concat("Could not finde Diagnoses: ", id));
        continue;
      }
      log(Concat("Fixed: ", id));
      SetPoints100(*standard);
      into.Add(standard);
    }
  };
  for (const auto& state : States(m)) {
    fill(state->PossibleDiagnosis(), state->MainDiagnoses());
    fill(state->Transfers(), state->TransferResults());
    auto& texts = state->GeneralTextDictionary();
    // Only missing help texts are added, as empty strings; a text already written is kept.
    for (TextEntries key : {TextEntries::HelpTextBeginner, TextEntries::HelpTextProfessional})
      if (!texts.Find(key)) texts.Add(key, std::string());
  }
  return true;
}

namespace {

// Moves a question to another ID. If the target exists it receives the source's answers after its
// own; if not, the source itself is renamed and becomes the target.
void MoveQuestion(NotifierList<Ptr<QuestionData>>& questions, std::string_view from, std::string_view to,
                  const Logger& log) {
  const auto list = Items(questions);
  auto source = std::find_if(list.begin(), list.end(), [&](const Ptr<QuestionData>& q) { return Is(q->ID(), from); });
  if (source == list.end()) return;
  log(Concat("Moved question ", from, " to ", to));
  auto target = std::find_if(list.begin(), list.end(), [&](const Ptr<QuestionData>& q) { return Is(q->ID(), to); });
  if (target != list.end()) {
    for (const Str& answer : Items((*source)->Answers())) (*target)->Answers().Add(answer);
  } else {
    (*source)->SetID(std::string(to));
    (*source)->SetQuestion(std::string("Invalid"));
  }
  // After a merge this removes the source. After a rename the source no longer carries the old ID
  // and so stays.
  questions.RemoveAll([&](const Ptr<QuestionData>& q) { return q && Is(q->ID(), from); });
}

}  // namespace

bool MergeAnamnesisQuestions(StateMachineData& m, const Logger& log, const MedicalData*) {
  for (const auto& state : States(m)) {
    auto& questions = state->Questions();
    MoveQuestion(questions, "SM_Q1", "Q4", log);
    // SM_Q6 and SM_Q9 share the target Q37. When the state has no Q37, the first call turns SM_Q6
    // into it and the second adds the answers of SM_Q9 to that question.
    MoveQuestion(questions, "SM_Q6", "Q37", log);
    MoveQuestion(questions, "SM_Q9", "Q37", log);
    // The loop runs over a copy, which is what allows Remove to change the list inside it.
    for (const auto& q : Items(questions))
      if (Is(q->ID(), "SM_Q8") || Is(q->ID(), "SM_Q10_2")) {
        log(Concat("Removed Questiond: ", q->ID()));
        questions.Remove(q);
      }
  }
  return true;
}

}  // namespace content::steps
