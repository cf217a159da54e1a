// The global interpreter's bindings about patients, rooms and spawning:
// they read and steer the hospital through the views of ScriptHospital.h.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "content/loader/DataLoader.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GlobalVariables.h"
#include "game/core/ScriptHospital.h"
#include "game/core/ScriptHostArguments.h"
#include "game/core/ScriptHostBindings.h"
#include "game/core/SpawnCase.h"
#include "platform/core/Log.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/QSLMemberFunction.h"
#include "scripting/qsl/QSL_Objects.h"

namespace {

using Args = std::span<const qsl::Value>;
using platform::Ptr;

// This name registers the object type, builds the references in PatientArray and is compared in
// PatientIdArgument, so the three agree only while they share it.
constexpr const char* kPatientObject = "Patient";
constexpr const char* kRoomObject = "Room";
constexpr const char* kSpawnObject = "SpawnObj";
constexpr const char* kArrayObject = "Array";
constexpr const char* kPretreatExamination = "Exa_1";

using scripthost::FlagArgument;

// A text argument: the text, or empty when the value is no text (a missing
// text).
std::string TextArgument(const qsl::Value& v) { return platform::TextOf(scripthost::TextArgument(v)); }

// The patient id a "Patient" argument stands for: the data of a "Patient"
// reference, else the text itself.
std::string PatientIdArgument(const qsl::Value& v) {
  if (!v.IsText()) return {};
  const std::string_view text = v.AsText();
  // The cheap prefix test keeps ordinary ids away from the reference parser, which reports
  // malformed text by throwing.
  if (text.starts_with("interpreter=")) {
    try {
      // A reference to another object type falls through and is returned whole, as if it were an
      // id. Only a "Patient" reference is reduced to its data.
      if (QSL_Objects::GetObjectType(text) == kPatientObject) return std::string(QSL_Objects::GetObjectData(text));
    } catch (const KovantException&) {
      // Not a reference after all: the text is the id.
    }
  }
  return std::string(text);
}

// The patients service, or null after logging what the calling binding answers instead, for
// example "PatientActive answers false". Callers test for null and then return just that outcome,
// so the text and the code must be changed together.
Hospital::IScriptPatients* Patients(const char* function, const char* outcome) {
  return ScriptPatientsSlot::CurrentOrLog(Hospital::IScriptPatients::kServiceName,
                                          std::string(function) + " answers " + outcome);
}

// The active patients with that id, in list order.
std::vector<Hospital::IScriptPatient*> ActiveWithId(const Hospital::IScriptPatients& patients, const std::string& id) {
  // The list may hold null entries and several patients with one id. The result has no null
  // entries, so callers use its pointers unchecked; it is empty when nobody matches.
  std::vector<Hospital::IScriptPatient*> found;
  for (Hospital::IScriptPatient* p : patients.ActivePatients())
    if (p && p->PatientID() == id) found.push_back(p);
  return found;
}

// The finished cases (none without a finished-cases manager).
std::vector<Ptr<CaseData>> FinishedCases() {
  auto* finished = Manager::GetManager<FinishedCasesManager>();
  if (!finished) return {};
  // The answer is a copy of the list that shares the case records, so a caller's loop is not
  // disturbed when the manager's list changes. Entries can be null and each caller skips them.
  return finished->FinishedCases;
}

// The patient id of a case's stay data; none without patient data.
platform::Str CasePatientId(const CaseData& data) {
  if (!data.Patient()) return std::nullopt;
  return data.Patient()->PatientID();
}

// The patient id a finished case is listed under: its result sheet's, else
// (a case restored from a save has no sheet) its patient data's.
platform::Str FinishedPatientId(const CaseData& data) {
  // An empty id on the sheet counts as missing: with "" on the sheet and "P1" in the patient data
  // the case is listed under "P1".
  if (data.CaseResult() && !platform::IsNullOrEmpty(data.CaseResult()->PatientID()))
    return data.CaseResult()->PatientID();
  return CasePatientId(data);
}

// An "Array" reference of this interpreter over "Patient" references made
// from the ids, keyed "0", "1", ...
std::string PatientArray(Interpreter& interpreter, const std::vector<std::string>& ids) {
  // Each patient becomes a reference, which is then serialized as a text value inside the array's
  // dictionary. The ids "P1" and "P2" give the entries "0" for P1 and "1" for P2; equal ids keep
  // separate entries, and no ids give an array without entries.
  QSL_Objects::Dictionary entries;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string reference = QSL_Objects::CreateObject(interpreter.Interpreter_ID(), kPatientObject, ids[i]);
    entries.Add(std::to_string(i), QSL_Objects::SerializeQSLType(qsl::Value(std::string_view(reference))));
  }
  return QSL_Objects::CreateObject(interpreter.Interpreter_ID(), kArrayObject, QSL_Objects::DicToString(entries));
}

// The case data of the id (active patient, else finished case); null with
// the error "<notFound><id><suffix>" when there is none.
Ptr<CaseData> CaseDataOrLog(const std::string& id, const char* function, const std::string& notFound,
                            const char* suffix) {
  // A missing service is logged by Patients and an unknown id below, so a failed lookup writes one
  // error here. The outcome passed on is fixed to "false", which suits only callers that answer a
  // flag.
  Hospital::IScriptPatients* patients = Patients(function, "false");
  if (!patients) return nullptr;
  Ptr<CaseData> data = patients->GetPatientDataByID(id);
  if (!data) platform::Log::Error(notFound + id + suffix);
  return data;
}

// The pointer is borrowed from the patient's history, so the caller must hold the case data for as
// long as it reads the record. Null when the case has no patient data or no history.
const ERHistory* StayRecord(const CaseData& data) {
  return data.Patient() ? data.Patient()->History().get() : nullptr;
}

// True once at least one question has been asked. An unknown patient, missing patient data and an
// empty question list all answer false; only the failed lookup is logged.
bool HasReceivedAnamneses(const std::string& id) {
  Ptr<CaseData> data = CaseDataOrLog(id, "PatientHasReceivedAnamneses", "Could not find patient with ID: [", "]");
  const ERHistory* stay = data ? StayRecord(*data) : nullptr;
  return stay && !stay->AskedQuestions.empty();
}

// Same lookup as for the anamneses, so a finished case can answer true as well; the stay record
// itself decides what counts as a received examination.
bool HasReceivedExamination(const std::string& id) {
  Ptr<CaseData> data = CaseDataOrLog(id, "PatientHasReceivedExamination", "Could not find patient with ID: [", "]");
  const ERHistory* stay = data ? StayRecord(*data) : nullptr;
  return stay && stay->HasReceivedExamination();
}

// Being on the active list is not enough: a patient must also have a running case. Every entry
// with the id is tried, so one running case among several entries gives true.
bool IsActive(const std::string& id) {
  Hospital::IScriptPatients* patients = Patients("PatientActive", "false");
  if (!patients) return false;
  for (Hospital::IScriptPatient* p : ActiveWithId(*patients, id))
    if (p->HasRunningCase()) return true;
  return false;
}

// Looks through the active list only, so a finished patient answers false. One unadmitted entry
// with the id is enough.
bool IsToAdmit(const std::string& id) {
  Hospital::IScriptPatients* patients = Patients("PatientToAdmit", "false");
  if (!patients) return false;
  for (Hospital::IScriptPatient* p : ActiveWithId(*patients, id))
    if (p->IsUnadmitted()) return true;
  return false;
}

// Unlike the other checks over the active list, this one lets the first entry with a running case
// decide. If the first of two entries with the id has no running case and the second has one, the
// second one's data gives the answer.
bool NeedsResuscitation(const std::string& id) {
  Hospital::IScriptPatients* patients = Patients("Patient_NeedsResuscitation", "false");
  if (!patients) return false;
  for (Hospital::IScriptPatient* p : ActiveWithId(*patients, id)) {
    if (!p->HasRunningCase()) continue;
    Ptr<CaseData> data = p->Data();
    // Missing case or patient data answers false here and ends the search; later entries are not
    // asked.
    return data && data->Patient() && data->Patient()->NeedsResuscitation();
  }
  return false;
}

// True only for the state Alive. False therefore does not prove a death: an unknown id, a missing
// service or a case without patient data gives it too.
bool IsAlive(const std::string& id) {
  Ptr<CaseData> data = CaseDataOrLog(id, "Patient_Alive", "Could not find the patient with id: ", "");
  return data && data->Patient() && data->Patient()->Alive() == PatientData::AliveState::Alive;
}

// A finished case of the id whose result sheet says it was finished; a case
// without a sheet (restored from a save) does not count.
bool FinishedCorrectly(const std::string& id) {
  for (const Ptr<CaseData>& data : FinishedCases()) {
    if (!data || !data->CaseResult()) continue;
    // The id is matched the way FinishedPatients lists it, sheet first. The loop goes on after a
    // matching case that was not finished, so a later case of the same patient can still give
    // true.
    if (FinishedPatientId(*data) == id && data->CaseResult()->CaseFinished()) return true;
  }
  return false;
}

// Queues the request with the spawner; with none it is dropped (logged).
void QueueSpawn(std::shared_ptr<SpawnCase> request, const char* function) {
  // Having no spawner is no script error: the log entry reads, for example, "Spawn spawns nothing"
  // and the script runs on.
  Hospital::IScriptSpawner* spawner = ScriptSpawnerSlot::CurrentOrLog(
      Hospital::IScriptSpawner::kServiceName, std::string(function) + " spawns nothing");
  if (spawner) spawner->SpawnPatient(std::move(request));
}

}  // namespace

// "Patients"(): an "Array" of "Patient" references in the order of the active list. Without the
// patients service the script still gets an array, an empty one, so it can loop over the answer
// without testing it.
void AddPatients(GlobalVariables&, Interpreter& interpreter) {
  // The callback keeps a reference to the interpreter it is registered on, because the array and
  // its entries carry that interpreter's id. It must not be called after that interpreter is gone.
  interpreter.AddFunction(QSLFunction("Patients", 0, [&interpreter](Args) -> qsl::Value {
    std::vector<std::string> ids;
    if (Hospital::IScriptPatients* patients = Patients("Patients", "an empty array"))
      for (Hospital::IScriptPatient* p : patients->ActivePatients())
        if (p) ids.push_back(p->PatientID());
    return qsl::Value(std::string_view(PatientArray(interpreter, ids)));
  }));
}

// "FinishedPatients"(): the same kind of array over the finished cases. A patient with two
// finished cases appears twice, since nothing removes duplicates.
void AddFinishedPatients(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("FinishedPatients", 0, [&interpreter](Args) -> qsl::Value {
    std::vector<std::string> ids;
    for (const Ptr<CaseData>& data : FinishedCases()) {
      if (!data) continue;
      // A case with neither sheet nor patient data names no patient.
      if (platform::Str id = FinishedPatientId(*data)) ids.push_back(*id);
    }
    return qsl::Value(std::string_view(PatientArray(interpreter, ids)));
  }));
}

// "PretreatPatient"(patient id): adds one catalogue examination to the case file of the first
// active patient with that id. An unknown patient is only logged, while a catalogue without the
// examination is a script error. It answers none in each case that does not throw.
void AddPretreatPatient(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PretreatPatient", 1, [](Args args) -> qsl::Value {
    const std::string id = TextArgument(args[0]);
    Hospital::IScriptPatients* patients = Patients("PretreatPatient", "none");
    if (!patients) return {};
    // The patient is looked up before the catalogue, so a wrong id ends here and never reaches the
    // exception for a missing examination.
    std::vector<Hospital::IScriptPatient*> found = ActiveWithId(*patients, id);
    if (found.empty()) {
      platform::Log::Error("QSL PretreatPatient: Could not find patient with ID " + id);
      return {};
    }
    platform::Log::Error("Anamnesis for QSL function PretreatPatient is currently disabled since the logic was deprecated!");
    Ptr<MedicalData> catalogue = DataLoader::GetMedicalData();
    Ptr<ExaminationData> examination;
    if (catalogue)
      for (const Ptr<ExaminationData>& e : catalogue->Examinations)
        if (e && e->ID() == kPretreatExamination) {
          examination = e;
          break;
        }
    // This one test covers both a null catalogue and a catalogue that lacks the id.
    if (!examination)
      throw QSLException(std::string("The catalogue has no examination [") + kPretreatExamination + "]",
                         std::string("PretreatPatient"));
    Ptr<ActionData> action = found.front()->CreateAction(examination);
    // The patient may yield no action for the examination; then nothing is stamped or filed.
    if (!action) return {};
    auto* clock = Manager::GetManager<TimeManager>();
    // The start time is set before the action is filed, so the case file receives it already
    // stamped. Without a clock the stamp is 0.
    action->SetStartTime(clock ? clock->TimeStamp() : 0);
    found.front()->AddActionToCaseFile(action);
    return {};
  }));
}

// "Spawn"(case name): queues a request that carries just this name. A value that is no text gives
// an empty name, not a type error.
void AddSpawn(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("Spawn", 1, [](Args args) -> qsl::Value {
    QueueSpawn(std::make_shared<SpawnCase>(0, TextArgument(args[0])), "Spawn");
    return {};
  }));
}

// "DestroyBed"(room name, bed name): asks every treatment room of that name to destroy the bed. If
// two rooms share the name and one has the bed, that bed goes and the other room logs an error. A
// name that matches no room does nothing and logs nothing.
void AddDestroyBed(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("DestroyBed", 2, [](Args args) -> qsl::Value {
    const std::string room = TextArgument(args[0]);
    const std::string bed = TextArgument(args[1]);
    Hospital::IScriptRooms* rooms =
        ScriptRoomsSlot::CurrentOrLog(Hospital::IScriptRooms::kServiceName, "DestroyBed destroys nothing");
    if (!rooms) return {};
    for (Hospital::IScriptTreatmentRoom* r : rooms->TreatmentRoomsNamed(room))
      if (r && !r->DestroyBed(bed))
        platform::Log::Error("Could not find the bed to destroy: Room [" + room + "] Bed: [" + bed + "]");
    return {};
  }));
}

// "Room"(name): the constructor resolves the name to a room id, and that id is the object's data,
// which the members receive as their first parameter.
void AddRoom(GlobalVariables&, Interpreter& interpreter) {
  std::vector<QSLMemberFunction> members;
  members.emplace_back("GetFreeBed", 0, [](std::string_view, Args) -> qsl::Value { return {}; });
  members.emplace_back("BedCount", 0, [](std::string_view data, Args) -> qsl::Value {
    Hospital::IScriptRooms* rooms =
        ScriptRoomsSlot::CurrentOrLog(Hospital::IScriptRooms::kServiceName, "Room_BedCount answers 0");
    if (!rooms) return qsl::Value(std::int32_t{0});
    std::optional<int> count = rooms->BedCount(std::string(data));
    // No rooms service and a wrong room are kept apart: the first answers 0 with a log entry, the
    // second stops the script with an error.
    if (!count)
      throw QSLException("The room [" + std::string(data) + "] is not a treatment room", std::string("Room_BedCount"));
    return qsl::Value(static_cast<std::int32_t>(*count));
  });
  interpreter.AddQSLObject(kRoomObject, 1, [](Args args) -> std::string {
    const std::string name = TextArgument(args[0]);
    Hospital::IScriptRooms* rooms =
        ScriptRoomsSlot::CurrentOrLog(Hospital::IScriptRooms::kServiceName, "Room finds no room");
    platform::Str id = rooms ? rooms->FindRoomID(name) : std::nullopt;
    // A missing service ends here as well, so the script then gets this error in addition to the
    // log entry. No "Room" object is ever made without an id.
    if (!id) throw QSLException("Could not find the room with the Name [" + name + "]", std::string());
    return *id;
  }, members);
}

// "SpawnObj"(): a spawn request that a script fills in step by step. The constructor stores an
// empty request under a new id, the setters change it, and SpawnPatient takes it out of the table
// and queues it. The constructor and the members that need a request share one table through their
// captures.
void AddSpawnObj(GlobalVariables& globals, Interpreter& interpreter) {
  // The spawn requests scripts are filling in, by spawn-object id; it lives
  // with the bindings, that is with the context.
  auto table = std::make_shared<std::map<std::string, std::shared_ptr<SpawnCase>>>();
  // Finds the request behind an object's data. An id leaves the table when it is spawned, so any
  // later member call on that object raises this error. The returned pointer shares ownership,
  // which lets SpawnPatient erase the entry and still use the request.
  auto request = [table](std::string_view data, const char* member) -> std::shared_ptr<SpawnCase> {
    auto it = table->find(std::string(data));
    if (it == table->end())
      throw QSLException("The spawn object [" + std::string(data) + "] is no longer waiting to spawn",
                         std::string(member));
    return it->second;
  };
  std::vector<QSLMemberFunction> members;
  members.emplace_back("Case", 1, [request](std::string_view data, Args args) -> qsl::Value {
    // The member declares one parameter, yet it is read at index 1; the other setters do the same.
    request(data, "SpawnObj_Case")->Name = TextArgument(args[1]);
    return {};
  });
  members.emplace_back("PatientID", 1, [request](std::string_view data, Args args) -> qsl::Value {
    request(data, "SpawnObj_PatientID")->PatientID = TextArgument(args[1]);
    return {};
  });
  members.emplace_back("SpawnInBed", 1, [request](std::string_view data, Args args) -> qsl::Value {
    std::shared_ptr<SpawnCase> r = request(data, "SpawnObj_SpawnInBed");
    // The flag must be a real true or false even when nothing follows from it. Only true installs
    // a search, and no bed is chosen yet: the search runs when the request's Bed is called.
    if (FlagArgument(args[1], "SpawnObj_SpawnInBed")) {
      // The free-bed search of the running context; once that context is
      // dropped the request finds no bed.
      std::weak_ptr<GlobalVariables> context = GlobalVariables::Instance();
      r->Bed = [context](const std::vector<std::string>& tags) -> Hospital::IBedView* {
        std::shared_ptr<GlobalVariables> current = context.lock();
        return current ? const_cast<Hospital::IBedView*>(current->GetFreeBed(tags)) : nullptr;
      };
    }
    return {};
  });
  members.emplace_back("SuppressMsg", 1, [request](std::string_view data, Args args) -> qsl::Value {
    std::shared_ptr<SpawnCase> r = request(data, "SpawnObj_SuppressMsg");
    r->SuppressMsg = FlagArgument(args[1], "SpawnObj_SuppressMsg");
    return {};
  });
  members.emplace_back("SpawnPatient", 0, [table, request](std::string_view data, Args) -> qsl::Value {
    std::shared_ptr<SpawnCase> r = request(data, "SpawnObj_SpawnPatient");
    // Erased before queueing, so each object spawns at most once. The id is used up even when no
    // spawner is there and the request is dropped.
    table->erase(std::string(data));
    QueueSpawn(std::move(r), "SpawnObj_SpawnPatient");
    return {};
  });
  interpreter.AddQSLObject(kSpawnObject, 0, [table, &globals](Args) -> std::string {
    // The id comes from the context that owns the bindings, which is captured by reference and
    // must still exist whenever a script creates a spawn object.
    std::string id = globals.GenerateUniqueID();
    (*table)[id] = std::make_shared<SpawnCase>();
    return id;
  }, members);
}

// "Patient"(id or reference): the object's data is the bare id, so wrapping a reference to "P1"
// again still gives "P1". The id is not checked here; an unknown patient shows only when a member
// looks it up, and each member does so afresh.
void AddPatient(GlobalVariables&, Interpreter& interpreter) {
  std::vector<QSLMemberFunction> members;
  members.emplace_back("PatientID", 0,
                       [](std::string_view data, Args) -> qsl::Value { return qsl::Value(data); });
  members.emplace_back("Active", 0,
                       [](std::string_view data, Args) -> qsl::Value { return qsl::Value(IsActive(std::string(data))); });
  members.emplace_back("NeedsResuscitation", 0, [](std::string_view data, Args) -> qsl::Value {
    return qsl::Value(NeedsResuscitation(std::string(data)));
  });
  members.emplace_back("Alive", 0,
                       [](std::string_view data, Args) -> qsl::Value { return qsl::Value(IsAlive(std::string(data))); });
  members.emplace_back("CaseFinishedAndCorrectTreatment", 0, [](std::string_view data, Args) -> qsl::Value {
    return qsl::Value(FinishedCorrectly(std::string(data)));
  });
  interpreter.AddQSLObject(kPatientObject, 1, [](Args args) -> std::string { return PatientIdArgument(args[0]); },
                           members);
}

// "PatientsCompleted"(ids...): true when each given id has a finished case, and also when no id is
// given. With "P1" finished and "P2" not, ("P1") is true and ("P1", "P2") is false.
void AddPatientsCompleted(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PatientsCompleted", -1, [](Args args) -> qsl::Value {
    if (args.empty()) return qsl::Value(true);
    // Fetched once, so all ids are checked against the same list. Repeated ids may match the same
    // case; the call does not count cases.
    const std::vector<Ptr<CaseData>> finished = FinishedCases();
    for (const qsl::Value& arg : args) {
      // A value that is no text names no patient.
      if (!arg.IsText()) return qsl::Value(false);
      const std::string_view id = arg.AsText();
      bool found = false;
      for (const Ptr<CaseData>& data : finished) {
        if (!data) continue;
        // Compares the id in the patient data and does not consult the result sheet, unlike
        // FinishedPatients. A case without patient data matches no id.
        const platform::Str patient = CasePatientId(*data);
        if (patient && *patient == id) {
          found = true;
          break;
        }
      }
      if (!found) return qsl::Value(false);
    }
    return qsl::Value(true);
  }));
}

// "PatientToAdmit"(patient id): whether an active patient with that id is still unadmitted. The
// argument is the id itself.
void AddPatientToAdmit(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PatientToAdmit", 1, [](Args args) -> qsl::Value {
    return qsl::Value(IsToAdmit(TextArgument(args[0])));
  }));
}

// "PatientActive"(patient id): shares IsActive with the "Patient" object's Active member, so a
// change there alters both.
void AddPatientActive(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PatientActive", 1, [](Args args) -> qsl::Value {
    return qsl::Value(IsActive(TextArgument(args[0])));
  }));
}

// "PatientHasReceivedAnamneses"(patient id): an id without a case is logged as an error and
// answers false, so the script carries on.
void AddPatientHasReceivedAnamneses(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PatientHasReceivedAnamneses", 1, [](Args args) -> qsl::Value {
    return qsl::Value(HasReceivedAnamneses(TextArgument(args[0])));
  }));
}

// "PatientHasReceivedExamination"(patient id): handles an unknown id the same way. A value that is
// no text is looked up as an empty id.
void AddPatientHasReceivedExamination(GlobalVariables&, Interpreter& interpreter) {
  interpreter.AddFunction(QSLFunction("PatientHasReceivedExamination", 1, [](Args args) -> qsl::Value {
    return qsl::Value(HasReceivedExamination(TextArgument(args[0])));
  }));
}
