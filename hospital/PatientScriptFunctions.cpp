/*
 * Builds the functions that case scripts can call on a patient, and runs the timed script tasks
 * those calls create. A patient's interpreter gets functions that are made once and shared between
 * patients; they find their patient at call time through the host context of the calling
 * interpreter, so that context must be set before one of them runs. A bare PatientData gets only
 * the value functions, bound to it through a weak pointer. Both routes end in the same bodies,
 * which read and write values by id or append Task objects to the stay record. TickScriptTasks
 * later walks that task list, updates each task and removes those that have finished or failed.
 */
#include "hospital/PatientScriptFunctions.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/ObjectCopier.h"
#include "casedata/base/SerializationHelper.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "game/core/BWKLogger.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/Exit.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/engine/Handle.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/QSLCode.h"
#include "scripting/qsl/QSLMemberFunction.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/Task.h"

namespace {

namespace events = Brindlewood::KOVANT::Events::MenuEvents;

using Args = std::span<const qsl::Value>;
using PatientOf = std::function<PatientData&()>;

// Linear search that skips null entries. If two values carry the same id, the first one in Stats()
// is used; an unknown id gives null, which ExistingValue turns into a script error.
Ptr<TextLabData> FindValue(const PatientData& patient, const std::string& id) {
  for (const auto& v : patient.Stats())
    if (v && v->ID() == id) return v;
  return nullptr;
}

// A text argument (an id or a text); another type is a script error.
std::string TextArgument(const qsl::Value& v, const char* function) {
  // There is no conversion from other types: a call such as Get(5) raises the error instead of
  // looking for an id "5". The function name appears both in the message and as the exception's
  // second argument.
  if (!v.IsText())
    throw QSLException(std::string(function) + " expects a string, not " + QSL_Objects::FullTypeName(v),
                       std::string(function));
  return std::string(v.AsText());
}

// Takes integer kinds only, so a whole number held as a float is refused here, while WholeArgument
// would convert it.
int IntegerArgument(const qsl::Value& v, const char* function) {
  if (!v.IsInteger())
    throw QSLException(std::string(function) + " expects an integer, not " + QSL_Objects::FullTypeName(v),
                       std::string(function));
  // An Int32 is passed through as it is; the other integer kinds take the way through double and
  // FloatToInt32.
  return v.Kind() == qsl::ValueKind::Int32 ? v.AsInt32() : platform::num::FloatToInt32(qsl::ToDouble(v));
}

// Numbers and texts are not read as truth values: 1 or 'true' raises the script error.
bool BoolArgument(const qsl::Value& v, const char* function) {
  if (v.Kind() != qsl::ValueKind::Boolean)
    throw QSLException(std::string(function) + " expects true or false, not " + QSL_Objects::FullTypeName(v),
                       std::string(function));
  return v.AsBool();
}

// A number argument converted to a whole number (deferments, durations).
int WholeArgument(const qsl::Value& v) { return platform::num::FloatToInt32(qsl::ToDouble(v)); }

// For functions that cannot go on without the value: a missing id becomes a script error under the
// name given in code, so the returned pointer is not null and callers use it unchecked.
Ptr<TextLabData> ExistingValue(const PatientData& patient, const std::string& id, const char* code) {
  Ptr<TextLabData> v = FindValue(patient, id);
  if (!v) throw QSLException("The Patient value ID " + id + " does not exist", std::string(code));
  return v;
}

// Turns a missing stay record into an exception, so callers can use the reference without a check.
// The record stays owned by the patient; use the reference within one call and don't store it.
ERHistory& HistoryOf(PatientData& patient) {
  if (!patient.History()) throw KovantException("The patient has no stay record");
  return *patient.History();
}

// The three scripts of a linear change of a value; the update adds step.
void AddLinearTask(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient, const std::string& id,
                   float step, int deferment, int duration) {
  // The step becomes part of a script text. With the id "x" and a step of -2.5 the update script
  // reads Modify('x',-2.5); and so goes through ModifyBody like a call written in a case.
  const std::string stepText = platform::num::FormatGeneral(step);
  // In the two Print scripts the id stands once in quotes, as a label, and once bare. The bare one
  // relies on the getter registered under the value's id, so the printout shows the value at the
  // moment the script runs.
  auto task = std::make_shared<Task>(interpreter, deferment, duration,
                                     std::string("Print('BeginTask: ','" + id + " '," + id + ");"),
                                     std::string("Modify('" + id + "'," + stepText + ");"),
                                     std::string("Print('EndTask: ','" + id + " '," + id + ");"));
  // Nothing changes at the time of the call; the task waits in the stay record until
  // TickScriptTasks updates it.
  HistoryOf(patient).Tasks.push_back(std::move(task));
}

// ---- The value functions (shared by the patient and the bare case) ----------------------

void AddGetters(Interpreter& interpreter, const PatientData& current, const PatientOf& self) {
  // Registers one function without parameters per value, named after the value's id. The names are
  // fixed by what Stats() holds now, so a value added later has no getter until this runs again,
  // but the value itself is read at each call and is therefore current.
  for (const auto& value : current.Stats()) {
    if (!value || !value->ID()) continue;
    // A copy, because the registered function outlives this loop and must not depend on the value
    // object the id came from.
    const std::string id = *value->ID();
    interpreter.AddFunction(
        QSLFunction(id, 0, [self, id](Args) -> qsl::Value { return self().GetMedData(id); }));
  }
}

// The bodies of the value functions, over `self` (a callable giving the
// patient data), so that the patient's shared functions and the bare
// case's own run the same code.
template <class Self>
qsl::Value GetBody(const Self& self, Args args) {
  // The stored value decides the result type: a LabData gives its number, any other value its
  // result text. A script that calculates with Get therefore needs an id that belongs to a
  // LabData.
  const Ptr<TextLabData> v = ExistingValue(self(), TextArgument(args[0], "Get"), "Get");
  if (auto* lab = dynamic_cast<LabData*>(v.get())) return qsl::Value(lab->Value());
  return qsl::Value(platform::TextOf(v->GetLabResult()));
}

template <class Self>
qsl::Value SetBody(const Self& self, Args args) {
  PatientData& p = self();
  const std::string id = TextArgument(args[0], "Set");
  const Ptr<TextLabData> v = ExistingValue(p, id, "Set");
  if (dynamic_cast<LabData*>(v.get())) {
    // The number is narrowed to float before it is stored, and the narrowed number is returned, so
    // the script sees what the patient now holds and not its own argument.
    const qsl::Value stored(static_cast<float>(qsl::ToDouble(args[1])));
    p.SetMedDataID(id, stored);
    return stored;
  }
  // A number is not turned into text here: Set('x', 5) on a text value raises the error and leaves
  // the value unchanged.
  if (!args[1].IsText()) throw QSLException("The value must be a string", std::string("Set"));
  p.SetMedDataID(id, args[1]);
  return args[1];
}

// Adds an amount to a numeric value and returns the sum: with 80 stored, Modify('x', -2.5) stores
// and returns 77.5. The linear tasks use this function for their steps, so a change here also
// changes how they run.
template <class Self>
qsl::Value ModifyBody(const Self& self, Args args) {
  PatientData& p = self();
  const std::string id = TextArgument(args[0], "Modify");
  // Called only for its check; the result is dropped. An unknown id thus ends in a script error
  // before GetMedData is asked for it.
  ExistingValue(p, id, "Modify");
  const qsl::Value current = p.GetMedData(id);
  // The sum below reads the current value with AsSingle, so a value of another kind, such as a
  // text, has to be turned away first.
  if (current.Kind() != qsl::ValueKind::Single)
    throw QSLException("The Patient value ID " + id + " is not a number", std::string("Modify"));
  const qsl::Value next(static_cast<float>(qsl::ToDouble(args[1])) + current.AsSingle());
  p.SetMedDataID(id, next);
  return next;
}

// Plans a linear change towards a target. The step is worked out from the value at the time of
// this call, not from the value when the deferment ends, so changes made in between are not part
// of it. From 100 to 130 with a duration of 10, the step is (130 - 100) / 10 = 3.
template <class Self>
qsl::Value TaskSetBody(const Self& self, const std::weak_ptr<Interpreter>& interpreter, Args args) {
  PatientData& p = self();
  const std::string id = TextArgument(args[0], "Task_Set");
  Ptr<LabData> lab;
  // Searches the lab results and not Stats(), because the step needs a number to start from. The
  // id of a text value therefore counts as not found.
  for (const auto& v : p.LabResults())
    if (v && v->ID() == id) {
      lab = v;
      break;
    }
  if (!lab) throw QSLException("Could not find the ID [" + id + "]", std::string("Task_Set"));
  const float target = static_cast<float>(qsl::ToDouble(args[1]));
  const int deferment = WholeArgument(args[2]);
  int duration = WholeArgument(args[3]);
  // Durations of 1, 0 or less all count as 1. This keeps the division below away from zero and
  // puts the whole change into a single step.
  if (duration < 2) duration = 1;
  const float step = (target - lab->Value()) / static_cast<float>(duration);
  BWKLogger::Log("Add linear set task: " + id + ", " + platform::num::FormatGeneral(target) + ", " +
                     std::to_string(deferment) + ", " + std::to_string(duration) +
                     ", step: " + platform::num::FormatGeneral(step),
                 ELogType::Log);
  AddLinearTask(interpreter.lock(), p, id, step, deferment, duration);
  return nullptr;
}

// Plans a linear change by a relative amount, so the current value is not needed: -20 with a
// duration of 8 gives steps of -2.5. The id is first looked up when the task's own scripts run.
template <class Self>
qsl::Value TaskModifyBody(const Self& self, const std::weak_ptr<Interpreter>& interpreter, Args args) {
  PatientData& p = self();
  const std::string id = TextArgument(args[0], "Task_Modify");
  const float amount = static_cast<float>(qsl::ToDouble(args[1]));
  const int deferment = WholeArgument(args[2]);
  int duration = WholeArgument(args[3]);
  // The same lower limit as in TaskSetBody: a duration below 2 makes the step equal to the full
  // amount.
  if (duration < 2) duration = 1;
  const float step = amount / static_cast<float>(duration);
  BWKLogger::Log("Add linear modifier task: " + id + ", CurrentValue:  New Value: " +
                     platform::num::FormatGeneral(amount) + ", " + std::to_string(deferment) + ", " +
                     std::to_string(duration) + ", step: " + platform::num::FormatGeneral(step),
                 ELogType::Log);
  AddLinearTask(interpreter.lock(), p, id, step, deferment, duration);
  return nullptr;
}

// This maker and the four after it tie a body to one source of patient data and are used for the
// bare case. The shared functions call the same bodies with a CallerPatient, so a rule changed in
// a body holds for both.
QSLFunction GetFunction(const PatientOf& self) {
  return QSLFunction("Get", 1, [self](Args args) -> qsl::Value { return GetBody(self, args); });
}
QSLFunction SetFunction(const PatientOf& self) {
  return QSLFunction("Set", 2, [self](Args args) -> qsl::Value { return SetBody(self, args); });
}
QSLFunction ModifyFunction(const PatientOf& self) {
  return QSLFunction("Modify", 2, [self](Args args) -> qsl::Value { return ModifyBody(self, args); });
}
// The interpreter is captured weakly because the function ends up in that same interpreter. A
// shared pointer would make the two keep each other alive.
QSLFunction TaskSetFunction(const PatientOf& self, const std::weak_ptr<Interpreter>& interpreter) {
  return QSLFunction("Task_Set", 4,
                     [self, interpreter](Args args) -> qsl::Value { return TaskSetBody(self, interpreter, args); });
}
QSLFunction TaskModifyFunction(const PatientOf& self, const std::weak_ptr<Interpreter>& interpreter) {
  return QSLFunction("Task_Modify", 4,
                     [self, interpreter](Args args) -> qsl::Value { return TaskModifyBody(self, interpreter, args); });
}

// "Show": a lab value rounded half to even to its decimal places, with ","
// as the decimal mark; any other value its result text.
std::string ShowText(const TextLabData& value) {
  if (const auto* lab = dynamic_cast<const LabData*>(&value)) {
    // Half to even means that 7.25 with one decimal place becomes 7.2, shown as "7,2", while 7.75
    // becomes 7.8, shown as "7,8".
    const double rounded = platform::num::RoundHalfEven(static_cast<double>(lab->Value()), lab->DecimalPlaces());
    std::string text = platform::num::FormatGeneral(rounded);
    // Only this display text gets the comma. Script texts built from numbers, as in AddLinearTask,
    // keep the point, since a comma there would separate arguments.
    for (char& c : text)
      if (c == '.') c = ',';
    return text;
  }
  return platform::TextOf(value.GetLabResult());
}

// ---- The patient's own functions --------------------------------------------------------

// The patient behind the functions: held by a handle that reads null once
// the patient is destroyed.
struct PatientRef {
  platform::engine::Handle<PatientController> handle;

  // Checked at each use and not once at registration, because the functions can outlive the
  // patient. The exception replaces a null pointer, so callers need no check of their own.
  PatientController& Controller() const {
    PatientController* p = handle.Get();
    if (!p) throw KovantException("The patient of this interpreter no longer exists");
    return *p;
  }
  // Asks the controller anew at each call and keeps nothing, so a function works on the data the
  // controller has at that moment.
  PatientData& Data() const {
    Ptr<PatientData> data = Controller().Patient_Data();
    if (!data) throw KovantException("The patient of this interpreter has no patient data");
    // The case (and with it the data) lives as long as the controller.
    return *data;
  }
  // Throws in three cases: the patient is gone, it has no data, or the data has no stay record.
  ERHistory& History() const { return HistoryOf(Data()); }
  const platform::engine::GameObject* Object() const { return Controller().GetGameObject(); }
};

// Prefers the patient's own clock and falls back to the global one. With neither, the time is 0,
// so the time functions return a number instead of raising an error.
std::int32_t GameTimeNow(PatientController& patient) {
  TimeManager* clock = patient.Clock();
  if (!clock) clock = Manager::GetManager<TimeManager>();
  return clock ? clock->TimeStamp() : 0;
}

// Gives an empty text both without a stay record and before a diagnosis was received. Unlike the
// functions that go through HistoryOf, it does not throw when the record is missing.
std::string CurrentDiagnosis(PatientData& patient) {
  const Ptr<ERHistory>& h = patient.History();
  return h && h->HasReceivedDiagnosis() ? platform::TextOf(h->MainDiagnosis) : std::string();
}

std::string GenderName(Genders g) {
  switch (g) {
    case Genders::Male: return "Male";
    case Genders::Female: return "Female";
    // Any gender other than the two above reads as "Random".
    default: return "Random";
  }
}

// The name comes first; each action list follows under its heading only if it has entries. The
// stay record is required even when both lists are empty, because HistoryOf throws without one.
std::string PatientInfo(PatientData& patient) {
  std::string text = "Name: " + platform::TextOf(patient.FirstName()) + " " + platform::TextOf(patient.LastName()) + "\n";
  const ERHistory& h = HistoryOf(patient);
  if (!h.OngoingActions.empty()) {
    text += "Ongoing Actions:\n";
    for (const auto& a : h.OngoingActions)
      if (a) text += platform::TextOf(a->Name()) + " TimeLeft: " + std::to_string(a->TimeLeft()) + "\n";
  }
  if (!h.FinishedActions.empty()) {
    text += "Finished Actions:\n";
    for (const auto& a : h.FinishedActions)
      if (a) text += platform::TextOf(a->Name()) + "\n";
  }
  return text;
}

// Accepts null, so a task that lacks one of its scripts can still be listed, with an empty text in
// that place.
std::string CodeText(const Ptr<QSLCode>& code) { return code ? platform::TextOf(code->Code()) : std::string(); }

// A task with deferment 5 and 10 left begins with "5 10", followed by its start, update and end
// scripts on lines of their own. The number in the heading is the list's size, so null entries
// count there although they are not listed.
std::string TaskInfo(const ERHistory& h) {
  std::string text = "Tasks [" + std::to_string(h.Tasks.size()) + "]: ";
  for (const auto& t : h.Tasks) {
    if (!t) continue;
    text += std::to_string(t->Deferment) + " " + std::to_string(t->TimeLeft) + "\n  S: " + CodeText(t->OnStart) +
            "\n  U: " + CodeText(t->OnUpdate) + "\n  E: " + CodeText(t->OnEnd);
  }
  return text;
}

// Compares ID() and not RuntimeID(), so it answers whether some action of this kind is in the
// list, not whether one particular run of it is.
bool ListHolds(const std::vector<Ptr<ActionData>>& list, const std::string& id) {
  for (const auto& a : list)
    if (a && a->ID() == id) return true;
  return false;
}

// Returns the list's own entry and not a copy. Whoever wants to change the action needs an object
// of its own first: AddFinishedAction clones the entry, PerformAction hands it to CreateAction.
template <class List>
Ptr<ActionData> FindInCatalogue(const List& list, const std::string& id) {
  for (const auto& a : list)
    if (a && a->ID() == id) return a;
  return nullptr;
}

// Maps a script's number to a grade: 1 is correct, 0 is neutral, and every other number, so 2 as
// well as -1, is wrong.
Correctness GradeOf(int grade) {
  if (grade == 1) return Correctness::Correct;
  if (grade == 0) return Correctness::Neutral;
  return Correctness::Wrong;
}

// The "Action" object's member "Info": the action read back from the
// reference's XML data, as text.
qsl::Value ActionInfo(std::string_view data) {
  Ptr<ActionData> action;
  try {
    // Whatever exception the reader throws is passed on as a script error for "Info", with the
    // reader's message attached.
    action = SerializationHelper::ReadDataFromString<ActionData>(std::string(data));
  } catch (const std::exception& e) {
    throw QSLException(std::string("The Action object does not hold an action: ") + e.what(), std::string("Info"));
  }
  // Covers a read that ends without an exception but yields no action.
  if (!action) throw QSLException("The Action object does not hold an action", std::string("Info"));
  return qsl::Value(action->ToString());
}

// "GetSectionResult": the named section of the id's result, expanded.
std::string SectionResult(PatientController& patient, Interpreter& interpreter, const std::string& id,
                          const std::string& section) {
  platform::Log::Error("Deprecated QSL function: GetSectionResult");
  Ptr<ActionResult> result;
  // The result held by the case's state logic comes first; the general catalogue is asked only if
  // there is none. A case can in this way give its own result for an id that the catalogue also
  // knows.
  if (const ::StateLogic* engine = patient.StateController()) result = engine->GetActionResult(id);
  if (!result) {
    if (Ptr<::MedicalData> catalogue = patient.MedData()) result = catalogue->GetActionResult(id);
  }
  if (!result) {
    // An unknown id is logged and gives an empty text, so the calling script goes on.
    platform::Log::Error("QSL: GetSectionResult cannot find action id [" + id + "]");
    return std::string();
  }
  // The text is expanded before it is split, so sections are looked for in the finished text,
  // including whatever the expansion inserted.
  const std::string expanded = interpreter.ParseString(result->Text(), true);
  for (const ActionResult::Category& c : ActionResult::GetCategorisedResult(expanded)) {
    // The first section with this name wins. The name is put in front again, so a section "A" with
    // the text "b" comes back as "A: b".
    if (c && c->First() == section) return section + ": " + platform::TextOf(c->Second());
  }
  platform::Log::Error("Could not find the seciont: " + section + ". This is probably an old case format!");
  // Without a matching section the whole expanded text is returned under the requested name, so
  // the script still has the content to show.
  return section + ": " + "Old case format: \n" + expanded;
}


// What a patient's interpreter keeps for the shared functions: the patient
// and the interpreter itself (weakly: the interpreter owns this).
struct PatientHost {
  PatientRef ref;
  std::weak_ptr<Interpreter> self;
};

// The host of the interpreter that calls a shared function.
const PatientHost& HostOf(void* caller) {
  // Both casts are unchecked. The caller must be the interpreter that runs the function, and its
  // host context must be a PatientHost, as AddPatientScriptFunctions sets it; a different kind of
  // context must not be put on such an interpreter.
  const auto* in = static_cast<const Interpreter*>(caller);
  const auto* host = in ? static_cast<const PatientHost*>(in->HostContext().get()) : nullptr;
  // Covers a missing caller or context only. A patient that has been destroyed is noticed later,
  // in PatientRef::Controller, with the same message.
  if (!host) throw KovantException("The patient of this interpreter no longer exists");
  return *host;
}

// The patient data of the calling interpreter's patient, as the value
// functions' bodies ask for it.
struct CallerPatient {
  // The plain pointer is valid only during the call that passed it in, so a CallerPatient must not
  // be stored.
  void* caller;
  PatientData& operator()() const { return HostOf(caller).ref.Data(); }
};

// Adds a shared function whose context is the calling interpreter.
void Add(std::vector<QSLFunction>& list, const char* id, int parameter, QSLFunction::PlainCallback callback) {
  // The callbacks handed in here capture nothing. One function object serves many patients, so
  // anything that differs between patients has to be reached through the caller argument.
  list.push_back(QSLFunction::FromCaller(id, parameter, callback));
}

// The gendered words: the first form for a male patient.
qsl::Value Gendered(void* caller, const char* male, const char* other) {
  // Only Male picks the first form. Every other gender, including the one GenderName reports as
  // "Random", gets the second.
  const std::string m = male, o = other;
  return qsl::Value(HostOf(caller).ref.Data().Gender() == Genders::Male ? m : o);
}

// The reference to an action list of the stay that the array functions
// read, named after the patient's own interpreter (empty once it is gone).
qsl::Value ActionArray(void* caller, const std::vector<Ptr<ActionData>>& actions) {
  std::shared_ptr<Interpreter> own = HostOf(caller).self.lock();
  return qsl::Value(ActionArrayReference(own ? own->Interpreter_ID() : std::string(), actions));
}

// One body for the two spellings registered below, OnGoingActionsContain and
// OngoingActionsContain. An argument error names the second spelling in both cases.
qsl::Value OngoingContains(void* caller, Args args) {
  const PatientRef& ref = HostOf(caller).ref;
  return qsl::Value(ListHolds(ref.History().OngoingActions, TextArgument(args[0], "OngoingActionsContain")));
}

// A getter per patient value, as AddGetters adds them, made once per value
// id for every patient: it reads the value of the calling interpreter's
// patient.
void AddSharedGetters(Interpreter& interpreter, const PatientData& current) {
  // Lasts for the whole run and grows with each new value id. The entries hold an id and no
  // patient, which is why patients with different sets of values can share them.
  static std::unordered_map<std::string, QSLFunction> getters;
  for (const auto& value : current.Stats()) {
    if (!value || !value->ID()) continue;
    const std::string& id = *value->ID();
    auto it = getters.find(id);
    // The first patient with a given id creates the getter; a second patient with the same id only
    // looks it up.
    if (it == getters.end()) {
      it = getters
               .emplace(id, QSLFunction::FromCallerNamed(id, 0,
                                                         [](void* caller, const std::string& name, Args) -> qsl::Value {
                                                           // The function's own name is the value id, so the
                                                           // callback can stay free of captures and still know
                                                           // which value to read.
                                                           return HostOf(caller).ref.Data().GetMedData(name);
                                                         }))
               .first;
    }
    // Making the function is shared, adding it is not: each interpreter needs the getters of its
    // own patient's values.
    interpreter.AddFunction(it->second);
  }
}

// The patient's named functions, made once for every patient: they reach
// their patient through the interpreter that calls them (its host context,
// see AddPatientScriptFunctions). Before the "Action" object: from
// "Patient_Info" to "Solve".
const std::vector<QSLFunction>& NamedFunctions() {
  // Built on the first call and kept from then on, so the code in here runs once, while the
  // callbacks it lists run at each script call.
  static const std::vector<QSLFunction> functions = [] {
    std::vector<QSLFunction> list;
    Add(list, "Patient_Info", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(PatientInfo(ref.Data()));
    });
    Add(list, "Patient_Age", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(std::int32_t(ref.Data().Age()));
    });
    Add(list, "Patient_Weight", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(std::int32_t(ref.Data().Weight()));
    });
    Add(list, "Patient_Height", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(std::int32_t(ref.Data().Height()));
    });
    Add(list, "Therapy_CurrentDiagnosis", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      // Apart from this log entry the function gives the same result as CurrentDiagnosis.
      platform::Log::Error("Deprecated QSL Function: Therapy_CurrentDiagnosis");
      return qsl::Value(CurrentDiagnosis(ref.Data()));
    });
    Add(list, "CurrentDiagnosis", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(CurrentDiagnosis(ref.Data()));
    });
    Add(list, "Patient_FullName", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      PatientData& p = ref.Data();
      return qsl::Value(platform::TextOf(p.FirstName()) + " " + platform::TextOf(p.LastName()));
    });
    // The capitals in the name choose the form: for a female patient ErSie gives "Sie", for the
    // start of a sentence, and ersie gives "sie".
    Add(list, "ErSie", 0, [](void* caller, Args) -> qsl::Value { return Gendered(caller, "Er", "Sie"); });
    Add(list, "ersie", 0, [](void* caller, Args) -> qsl::Value { return Gendered(caller, "er", "sie"); });
    Add(list, "IhmIhr", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Controller().HerHim());
    });
    Add(list, "ihmihr", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Controller().herHim());
    });
    Add(list, "DerPatientDiePatientin", 0,
        [](void* caller, Args) -> qsl::Value { return Gendered(caller, "Der Patient", "Die Patientin"); });
    Add(list, "derPatientdiePatientin", 0,
        [](void* caller, Args) -> qsl::Value { return Gendered(caller, "der Patient", "die Patientin"); });
    // The accusative forms are worded here; the dative pair further down takes its words from the
    // controller.
    Add(list, "denPatientendiePatientin", 0,
        [](void* caller, Args) -> qsl::Value { return Gendered(caller, "den Patienten", "die Patientin"); });
    Add(list, "DenPatientenDiePatientin", 0,
        [](void* caller, Args) -> qsl::Value { return Gendered(caller, "Den Patienten", "Die Patientin"); });
    Add(list, "DemPatientenDerPatientin", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Controller().DemPatienten_DerPatientin());
    });
    Add(list, "demPatientenderPatientin", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Controller().demPatienten_derPatientin());
    });
    Add(list, "TimeStamp", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(GameTimeNow(ref.Controller()));
    });
    Add(list, "TimeOfCreation", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      Ptr<::CaseData> c = ref.Controller().CaseData();
      return qsl::Value(std::int32_t(c ? c->TimeOfCreation() : 0));
    });
    Add(list, "TimeSinceCreation", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      PatientController& p = ref.Controller();
      Ptr<::CaseData> c = p.CaseData();
      // With a game time of 500 and a case created at 120 the result is 380. Without a case the
      // creation time counts as 0, so the result equals TimeStamp.
      return qsl::Value(std::int32_t(GameTimeNow(p) - (c ? c->TimeOfCreation() : 0)));
    });
    Add(list, "Patient_Sex", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(GenderName(ref.Data().Gender()));
    });
    Add(list, "Patient_Male", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Data().Gender() == Genders::Male);
    });
    // Not simply the opposite of Patient_Male: for a gender that is neither of the two, both
    // functions return false.
    Add(list, "Patient_Female", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ref.Data().Gender() == Genders::Female);
    });

    // Goes by the runtime id, so it ends one particular run and not every action of that kind. An
    // id that matches no ongoing action changes nothing.
    Add(list, "AbortOngoingAction", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::string id = TextArgument(args[0], "AbortOngoingAction");
      const ERHistory& h = ref.History();
      for (const auto& a : h.OngoingActions) {
        if (a && a->RuntimeID() == id) {
          const Ptr<ActionData> action = a;  // the abort takes it off the list
          ActionManagerAccess::AbortAction(ref.Object(), action);
          // Needed and not just quicker: the abort changes the list this loop is walking over, so
          // the loop must not take another step.
          break;
        }
      }
      return nullptr;
    });
    Add(list, "AddScoreForAction", 2, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::string id = TextArgument(args[0], "AddScoreForAction");
      const int grade = IntegerArgument(args[1], "AddScoreForAction");
      // Fetched before the action is looked up, so a missing stay record raises an error even when
      // the runtime id is unknown as well.
      ERHistory& h = ref.History();
      const Ptr<ActionData> action = ActionManagerAccess::GetActionByRuntimeID(ref.Object(), id, false);
      if (!action) {
        platform::Log::Error("Patient QSL AddScoreForAction: Could not find the RuntimeID: " + id);
        return nullptr;
      }
      // Adds an entry and does not replace an earlier one: two calls for the same action leave two
      // scores in the record.
      h.Score.push_back(std::make_shared<ScoreData>(action, GradeOf(grade)));
      return nullptr;
    });
    Add(list, "Debug_FinishOngoingActions", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      // Runs the normal update until less than 2 is left instead of setting the time directly, so
      // whatever the update does along the way still happens. Actions that already have less than
      // 2 left are not touched.
      for (const auto& a : ref.History().OngoingActions)
        while (a && a->TimeLeft() >= 2) a->OngoingUpdate();
      return nullptr;
    });
    Add(list, "Parallel", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::weak_ptr<Interpreter>& weakInterpreter = HostOf(caller).self;
      const std::string text = TextArgument(args[0], "Parallel");
      ERHistory& h = ref.History();
      // QSLCode is built on a live interpreter, so a weak pointer that no longer locks has to stop
      // the call here.
      std::shared_ptr<Interpreter> own = weakInterpreter.lock();
      if (!own) throw KovantException("The patient's interpreter no longer exists");
      auto code = std::make_shared<QSLCode>(*own);
      // Set before the code joins the list, so a text that makes SetCode throw leaves the list of
      // parallel scripts as it was.
      code->SetCode(text);
      h.QSL_Parallel.push_back(std::move(code));
      return nullptr;
    });
    Add(list, "Parallel_Info", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      std::string text;
      for (const auto& c : ref.History().QSL_Parallel) text += CodeText(c) + "\n\n";
      return qsl::Value(text);
    });
    Add(list, "Task_Info", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(TaskInfo(ref.History()));
    });
    Add(list, "Case_Info", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      Ptr<::CaseData> c = ref.Controller().CaseData();
      return qsl::Value("Name [" + (c ? platform::TextOf(c->Name()) : std::string()) + "]");
    });
    Add(list, "Case_Help", 0, [](void*, Args) -> qsl::Value { return qsl::Value("Not implemented"); });
    // The count of -1 leaves the number of arguments open, and the callback checks it. The order
    // is deferment, duration, start, update, end; the last two may be left out.
    Add(list, "Task_Add", -1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::weak_ptr<Interpreter>& weakInterpreter = HostOf(caller).self;
      if (args.size() < 3) throw QSLException("Task_Add requires at least 3 parameter", std::string("Task_Add"));
      const int deferment = WholeArgument(args[0]);
      const int duration = WholeArgument(args[1]);
      // Scripts are given by name and wrapped in a call, so the argument 'Foo' becomes
      // Call('Foo').
      const std::string start = "Call('" + TextArgument(args[2], "Task_Add") + "')";
      // A missing update or end script becomes an empty text, so a task can do its work at the
      // start alone.
      const std::string update = args.size() > 3 ? "Call('" + TextArgument(args[3], "Task_Add") + "')" : std::string();
      const std::string end = args.size() > 4 ? "Call('" + TextArgument(args[4], "Task_Add") + "')" : std::string();
      ERHistory& h = ref.History();
      platform::Log::Error("Adding task: on_update: " + update);
      h.Tasks.push_back(
          std::make_shared<Task>(weakInterpreter.lock(), deferment, duration, Str(start), Str(update), Str(end)));
      return nullptr;
    });
    // This entry and the next four run the bodies used for the bare case, but take the patient
    // from the calling interpreter instead of a captured source.
    list.push_back(QSLFunction::FromCaller("Task_Modify", 4, [](void* caller, Args args) -> qsl::Value {
      return TaskModifyBody(CallerPatient{caller}, HostOf(caller).self, args);
    }));
    list.push_back(QSLFunction::FromCaller("Task_Set", 4, [](void* caller, Args args) -> qsl::Value {
      return TaskSetBody(CallerPatient{caller}, HostOf(caller).self, args);
    }));
    list.push_back(QSLFunction::FromCaller(
        "Modify", 2, [](void* caller, Args args) -> qsl::Value { return ModifyBody(CallerPatient{caller}, args); }));
    list.push_back(QSLFunction::FromCaller(
        "Set", 2, [](void* caller, Args args) -> qsl::Value { return SetBody(CallerPatient{caller}, args); }));
    list.push_back(QSLFunction::FromCaller(
        "Get", 1, [](void* caller, Args args) -> qsl::Value { return GetBody(CallerPatient{caller}, args); }));
    Add(list, "Kill", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      PatientController& p = ref.Controller();
      platform::Log::Info("Setting patient in Resuscitation");
      p.Kill();
      return nullptr;
    });
    // Reads the state without an argument and sets it with one. Scripts call the function by
    // exactly this spelling.
    Add(list, "Concious", -1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      if (args.size() > 1) throw QSLException("Concious expects 0 or 1 Paramter", std::string("Concious"));
      PatientData& p = ref.Data();
      if (args.size() == 1) {
        if (args[0].Kind() != qsl::ValueKind::Boolean)
          throw QSLException("Concious expects true or false as Parameter", std::string("Concious"));
        p.SetIsConcious(args[0].AsBool());
      }
      // Read back from the patient after a possible change, so the result is the state now in
      // force and not simply the argument.
      return qsl::Value(p.IsConcious());
    });
    Add(list, "ResuscitationFinished", 0, [](void*, Args) -> qsl::Value { return nullptr; });
    Add(list, "Show", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const Ptr<TextLabData> v = ExistingValue(ref.Data(), TextArgument(args[0], "Show"), "Show");
      return qsl::Value(ShowText(*v));
    });
    Add(list, "Message", 3, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const int priority = IntegerArgument(args[0], "Message");
      PatientController& p = ref.Controller();
      auto message = std::make_shared<MessageData>();
      message->MessageType = MessageTypes::Message;
      // A third argument that is not a text raises no error; the message then goes out with its
      // text left unset.
      if (args[2].IsText()) message->Text = std::string(args[2].AsText());
      // Only 2 means high. Every other number, 3 included, gives normal priority.
      message->Priority = priority == 2 ? MessagePriority::High : MessagePriority::Normal;
      message->SenderUniqueID = p.ID;
      auto e = std::make_shared<events::ShowMessage>();
      e->Data = message;
      EventManager::Raise(e);
      return nullptr;
    });
    Add(list, "OnGoingActionsContain", 1, OngoingContains);
    Add(list, "OngoingActionsContain", 1, OngoingContains);
    Add(list, "FinishedActionsContain", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      return qsl::Value(ListHolds(ref.History().FinishedActions, TextArgument(args[0], "FinishedActionsContain")));
    });
    Add(list, "PerformAction", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::string id = TextArgument(args[0], "PerformAction");
      PatientController& p = ref.Controller();
      Ptr<ActionData> entry;
      if (Ptr<::MedicalData> catalogue = p.MedData()) {
        // Examinations are searched first, then treatments, then specials. If an id occurs in more
        // than one of them, the earlier list wins.
        entry = FindInCatalogue(catalogue->AllExaminations(), id);
        if (!entry) entry = FindInCatalogue(catalogue->AllTreatments(), id);
        if (!entry) entry = FindInCatalogue(catalogue->Specials, id);
      }
      if (!entry) {
        // An unknown id is logged and the script goes on, whereas AddFinishedAction raises an
        // error for it.
        platform::Log::Error("QSL PerformAction: Could not find action: " + id);
        return nullptr;
      }
      // The catalogue entry serves only as the source; what is performed is the action
      // CreateAction returns. If it returns none, nothing is performed.
      if (Ptr<ActionData> action = ActionManagerAccess::CreateAction(ref.Object(), entry))
        ActionManagerAccess::PerformActionOnPatient(ref.Object(), action, nullptr);
      return nullptr;
    });
    Add(list, "OutstandingActions", 0, [](void* caller, Args) -> qsl::Value {
      return ActionArray(caller, HostOf(caller).ref.History().OutstandingActions);
    });
    Add(list, "FinishedActions", 0, [](void* caller, Args) -> qsl::Value {
      return ActionArray(caller, HostOf(caller).ref.History().FinishedActions);
    });
    Add(list, "Solve", 0, [](void* caller, Args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      PatientController& p = ref.Controller();
      Exit* exit = Exit::Find();
      if (!exit) {
        // Without an exit the script gets an empty text instead of an error, and the log entry
        // tells which patient was concerned.
        platform::Log::Error("QSL Solve: there is no exit to summarise the correct procedure of " + p.Info());
        return qsl::Value(std::string());
      }
      return qsl::Value(exit->DisplayCorrectActions(&p));
    });
    return list;
  }();
  return functions;
}

// After the "Action" object: "GetSectionResult", "AddFinishedAction" and
// "ActionVisibleInCaseFile".
const std::vector<QSLFunction>& LastFunctions() {
  static const std::vector<QSLFunction> functions = [] {
    std::vector<QSLFunction> list;
    Add(list, "GetSectionResult", 2, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::weak_ptr<Interpreter>& weakInterpreter = HostOf(caller).self;
      const std::string id = TextArgument(args[0], "GetSectionResult");
      const std::string section = TextArgument(args[1], "GetSectionResult");
      std::shared_ptr<Interpreter> own = weakInterpreter.lock();
      if (!own) throw KovantException("The patient's interpreter no longer exists");
      return qsl::Value(SectionResult(ref.Controller(), *own, id, section));
    });
    Add(list, "AddFinishedAction", 1, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::string id = TextArgument(args[0], "AddFinishedAction");
      PatientController& p = ref.Controller();
      Ptr<ActionData> entry;
      // Only examinations are accepted here, so the id of a treatment that PerformAction would
      // find leads to the error below.
      if (Ptr<::MedicalData> catalogue = p.MedData()) entry = FindInCatalogue(catalogue->Examinations, id);
      if (!entry) throw QSLException("Could not find the Action " + id, std::string("AddFinishedAction"));
      ERHistory& h = ref.History();
      // The entry belongs to the catalogue, which other code reads too. Registering and listing a
      // clone keeps what happens to this action away from it.
      Ptr<ActionData> copy = ObjectCopier::BinaryClone<ActionData>(entry);
      ActionManagerAccess::Register(ref.Object(), copy);
      h.FinishedActions.push_back(copy);
      // Handed back so that the script can name this very action later, for example in
      // AddScoreForAction or ActionVisibleInCaseFile, which search by runtime id.
      return qsl::Value(platform::TextOf(copy->RuntimeID()));
    });
    Add(list, "ActionVisibleInCaseFile", 2, [](void* caller, Args args) -> qsl::Value {
      const PatientRef& ref = HostOf(caller).ref;
      const std::string id = TextArgument(args[0], "ActionVisibleInCaseFile");
      const bool visible = BoolArgument(args[1], "ActionVisibleInCaseFile");
      // The script says visible and the action stores invisible, hence the negation: true clears
      // the flag, false sets it. An unknown runtime id is passed over without a message.
      if (Ptr<ActionData> action = ActionManagerAccess::GetActionByRuntimeID(ref.Object(), id, true))
        action->SetInvisibleInCaseFile(!visible);
      return nullptr;
    });
    return list;
  }();
  return functions;
}

}  // namespace

// Gives an interpreter the value functions for patient data that has no controller. Both pointers
// must be set, as they are used without a check.
void AddPatientValueFunctions(const std::shared_ptr<Interpreter>& interpreter, const Ptr<PatientData>& patient) {
  // The functions do not keep the data alive, so the caller has to hold it for as long as scripts
  // run. Once it is gone, a call throws instead of reading freed memory.
  std::weak_ptr<PatientData> weak = patient;
  const PatientOf self = [weak]() -> PatientData& {
    auto p = weak.lock();
    if (!p) throw KovantException("The patient of this interpreter no longer exists");
    return *p;
  };
  const std::weak_ptr<Interpreter> weakInterpreter = interpreter;
  AddGetters(*interpreter, *patient, self);
  interpreter->AddFunction(GetFunction(self));
  interpreter->AddFunction(SetFunction(self));
  interpreter->AddFunction(ModifyFunction(self));
  interpreter->AddFunction(TaskSetFunction(self, weakInterpreter));
  interpreter->AddFunction(TaskModifyFunction(self, weakInterpreter));
}

void AddPatientScriptFunctions(PatientController& patient, const std::shared_ptr<Interpreter>& interpreter) {
  if (!interpreter) return;
  const PatientRef ref{platform::engine::Handle<PatientController>(&patient)};
  // Used only for an interpreter that already has a host: its getters then carry this patient
  // themselves instead of asking the host.
  const PatientOf self = [ref]() -> PatientData& { return ref.Data(); };
  Interpreter& in = *interpreter;
  // The shared functions find the patient here. An interpreter that has a
  // host already keeps it: its first vocabulary keeps its names.
  const bool ownHost = !in.HostContext();
  if (ownHost) in.SetHostContext(std::make_shared<PatientHost>(PatientHost{ref, interpreter}));

  // Without patient data only the getters are left out. The other functions are still added and
  // look for the data when they are called.
  if (Ptr<PatientData> data = patient.Patient_Data()) {
    // The shared getters read the host's patient, which is this one when
    // the host was set here.
    if (ownHost) AddSharedGetters(in, *data);
    else AddGetters(in, *data, self);
  }
  for (const QSLFunction& f : NamedFunctions()) in.AddFunction(f);
  // The "Action" object: its one member, made once for every patient as
  // Interpreter::AddQSLObject would make it.
  static const QSLFunction actionInfo = QSLFunction::ForManyInterpreters(
      QSLMemberFunction("Info", 0, [](std::string_view data, Args) { return ActionInfo(data); }).Create(in, "Action"));
  in.AddFunction(actionInfo);
  for (const QSLFunction& f : LastFunctions()) in.AddFunction(f);
}

// One pass gives each task one update. A patient without a stay record has no tasks, so this
// returns quietly where HistoryOf would throw.
void TickScriptTasks(const std::shared_ptr<Interpreter>& interpreter, PatientData& patient) {
  if (!patient.History()) return;
  auto& tasks = patient.History()->Tasks;
  // Index and size are read anew in each round because an update runs scripts, and Task_Add,
  // Task_Set or Task_Modify can append to this list meanwhile. Iterators could become invalid;
  // with the index, a task appended during the pass is still reached in the same pass.
  for (std::size_t i = 0; i < tasks.size();) {
    // A copy of the pointer, not a reference into the list: if the update appends a task, the list
    // may move its elements while this task is still running.
    const Ptr<Task> task = tasks[i];
    bool drop = !task;
    if (task) {
      // Only fills a gap: a task that already has an interpreter keeps it.
      if (!task->Interpreter) task->Interpreter = interpreter;
      try {
        task->Update();
        // Both conditions are needed: a task that reports itself finished while its deferment is
        // still above 0 stays in the list.
        drop = task->Finished() && task->Deferment <= 0;
      } catch (const std::exception& e) {
        platform::Log::Error("[" + platform::TextOf(patient.PatientID()) + "] script task failed: " +
                             platform::ToInner(e)->MessageText());
        // A task that threw is removed, so the same failure does not come back at each tick, and
        // the loop goes on with the remaining tasks.
        drop = true;
      }
    }
    if (drop) {
      // The index stays where it is, because erasing moves the next task into this place: after
      // removing entry 1 of 4, the former entry 2 is the new entry 1 and would be skipped by an
      // increment.
      tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}
