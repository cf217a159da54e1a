// PatientController: what the game asks of a patient while its case is
// played (situations, questions, diagnoses, results), death with
// resuscitation, and the delayed medical history.

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/ActionResult.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/MedicalData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/QuestionData.h"
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "game/core/BWKLogger.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/Quest.h"
#include "game/core/QuestService.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tracking.h"
#include "hospital/Bed.h"
#include "hospital/IActionManager.h"
#include "hospital/PatientController.h"
#include "hospital/Exit.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/YieldInstruction.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Value.h"

using platform::Log;
namespace kovant = Brindlewood::KOVANT::Events::KovantEvents;

// The switch has no default, so a value outside the enum falls through to the empty text after it.
// A new state needs its case here and in HoldsState, which would answer false for it.
const char* PatientStatesName(PatientStates state) {
  switch (state) {
    case PatientStates::InWaitingRoom: return "InWaitingRoom";
    case PatientStates::IsInHospital: return "IsInHospital";
    case PatientStates::ReadyForTreatment: return "ReadyForTreatment";
    case PatientStates::Extern: return "Extern";
    case PatientStates::WaitingForTreatment: return "WaitingForTreatment";
    case PatientStates::PractitionerOnBed: return "PractitionerOnBed";
    case PatientStates::ReadyForTransfer: return "ReadyForTransfer";
    case PatientStates::ReadyForTransfer_IgnoreDocTarget: return "ReadyForTransfer_IgnoreDocTarget";
    case PatientStates::ReadyForExtern: return "ReadyForExtern";
    case PatientStates::UnadmittedPatient: return "UnadmittedPatient";
    case PatientStates::UnadmittedEmergencyPatient: return "UnadmittedEmergencyPatient";
  }
  return "";
}

namespace {

// An unset text becomes an empty string, so names and answers can be joined or reported without a
// check at each call.
std::string Text(const Str& s) { return s.value_or(std::string()); }

// Null entries in a list are skipped instead of being dereferenced. An empty list gives false.
bool HasID(const std::vector<Ptr<ActionData>>& actions, const std::string& id) {
  return std::any_of(actions.begin(), actions.end(), [&](const Ptr<ActionData>& a) { return a && a->ID() == id; });
}

// Concurrent actions may run beside others. A list holding just these, or no action at all, counts
// as not blocking.
bool AnyNonConcurrent(const std::vector<Ptr<ActionData>>& actions) {
  return std::any_of(actions.begin(), actions.end(), [](const Ptr<ActionData>& a) { return a && !a->Concurrent(); });
}

// A place that is not set, or whose object is gone, counts as free. A bed without such a place is
// therefore not held back by it.
bool PlaceFree(const platform::engine::Handle<MoveTarget>& place) {
  const MoveTarget* target = place.Get();
  return target == nullptr || target->Free();
}

// The list may hold null entries, and these are not counted. A list of three entries with one null
// gives 2.
std::size_t StaffAt(const Bed& bed) {
  const std::vector<Staff*> staff = bed.Staff();
  return static_cast<std::size_t>(std::count_if(staff.begin(), staff.end(), [](const Staff* s) { return s; }));
}

// The catalogue of the data version this system reads; none (logged) when
// the content is not loaded.
Ptr<MedicalData> CurrentCatalogue() {
  // Callers get null both when no data files exist and when loading throws, so one null test
  // covers both cases.
  if (!DataFiles::Exists()) return nullptr;
  try {
    return DataLoader::GetMedicalData();
  } catch (const std::exception& e) {
    Log::Error(std::string("No medical catalogue of the current version: ") + e.what());
    return nullptr;
  }
}

// A missing result and a result without a points record both count as 0, so the value can be used
// without a further test.
std::int32_t PointsOf(const Ptr<ActionResult>& result) {
  return result && result->Points() ? result->Points()->Points() : 0;
}

// SetDiagnosis sends these texts to Tracking as the kind of the reported action. Renaming one
// changes what is reported, not just a log line.
const char* DiagnosisStateName(DE_Diagnosis::DiagnosisState state) {
  switch (state) {
    case DE_Diagnosis::DiagnosisState::ADDED: return "ADDED";
    case DE_Diagnosis::DiagnosisState::DIFFERENTIAL: return "DIFFERENTIAL";
    case DE_Diagnosis::DiagnosisState::MAIN: return "MAIN";
    case DE_Diagnosis::DiagnosisState::REMOVED: return "REMOVED";
  }
  return "";
}

}  // namespace

// ---- Situations -----------------------------------------------------------------------

bool PatientController::IsInState(const std::vector<PatientStates>& States) const {
  // All the states must hold together, and the first that fails ends the loop. An empty list gives
  // true.
  for (PatientStates state : States)
    if (!HoldsState(state)) return false;
  return true;
}

// Each state is worked out afresh from the bed, the stay's history and the registry; nothing is
// cached. Bed, history and registry may each be missing, so the cases below test for null before
// they use them.
bool PatientController::HoldsState(PatientStates state) const {
  // The leading :: names the global class. Inside this class, plain Bed is the method that returns
  // the patient's bed.
  const ::Bed* b = Bed();
  const Ptr<ERHistory> history = GetERHistroy();
  const bool outstanding = history && !history->OutstandingActions.empty();
  // Concurrent ongoing actions do not hold up a transfer or a departure. Outstanding actions block
  // a transfer whether concurrent or not.
  const bool ongoingBlocking = history && AnyNonConcurrent(history->OngoingActions);
  const bool isExtern = b != nullptr && b->IsExtern();
  PatientManager* registry = PatientManager::Current();
  switch (state) {
    case PatientStates::InWaitingRoom:
      return b == nullptr;
    case PatientStates::IsInHospital:
      return IsInHospital();
    case PatientStates::ReadyForTreatment:
      // Up to two staff members at the bed still leave the patient ready; with a third the state
      // no longer holds.
      return b != nullptr && !isExtern && Alive() && StaffAt(*b) <= 2;
    case PatientStates::Extern:
      return isExtern;
    case PatientStates::WaitingForTreatment:
      return outstanding;
    case PatientStates::PractitionerOnBed:
      return b != nullptr && PlaceFree(b->MoveTargetDoc) && StaffAt(*b) == 0 && PlaceFree(b->MoveTargetExtern);
    case PatientStates::ReadyForTransfer:
      return b != nullptr && !ongoingBlocking && !outstanding && PlaceFree(b->MoveTargetExtern) &&
             PlaceFree(b->MoveTargetDoc) && StaffAt(*b) == 0;
    case PatientStates::ReadyForTransfer_IgnoreDocTarget:
      // Same test as ReadyForTransfer without the doctor's place, so an occupied doctor's place
      // does not stop it. Staff listed at the bed still does.
      return b != nullptr && !ongoingBlocking && !outstanding && PlaceFree(b->MoveTargetExtern) && StaffAt(*b) == 0;
    case PatientStates::ReadyForExtern:
      // Outstanding actions are not tested here, unlike for a transfer: a patient with waiting
      // orders can still be ready for this state.
      return b != nullptr && !isExtern && Alive() && !ongoingBlocking && PlaceFree(b->MoveTargetExtern) &&
             StaffAt(*b) == 0;
    case PatientStates::UnadmittedPatient: {
      // An assigned patient counts as admitted. Without a registry there is no list to look in, so
      // the answer is false.
      if (!IsInHospital() || registry == nullptr || registry->GetAssignment(this)) return false;
      const Ptr<::CaseData> data = CaseData();
      // The arrival type picks the list to search: unassisted arrivals are looked up in the
      // waiting room, others among the unassigned emergencies. Missing case data counts as not
      // unassisted.
      const bool walkIn = data && data->ArrivalType() == StaticStrings::AT_Unassisted;
      return walkIn ? registry->WaitingRoom.Contains(this) : registry->UnassignedEmergencies.Contains(this);
    }
    case PatientStates::UnadmittedEmergencyPatient: {
      // A missing registry does not end this test, unlike the one above: room and bed then decide
      // alone.
      if (registry != nullptr && registry->GetAssignment(this)) return false;
      Room* room = CurrentRoom();
      // The bed must have come to rest in the ambulance waiting room. While it is still moving,
      // the patient does not count yet.
      return room != nullptr && room->GetRoomType() == RoomTypes::AmbulanceWaitingRoom && b != nullptr &&
             !b->IsMoving();
    }
  }
  return false;
}

// ---- Questions ------------------------------------------------------------------------

std::string PatientController::AskQuestion(const std::string& questionID, NPC* doctor) {
  // An unconscious patient leaves no trace of the question: no record, no points and no report, so
  // it can be asked afresh later.
  if (!IsConcious()) return kUnconsciousAnswer;

  // The latest record of this question, if there is one. Together with the case's own result it
  // selects one of four ways below: standard answer, repeated answer, new case answer, or the
  // recorded answer when the case has none.
  const DE_QuestionAsked* asked = RuntimeData.LastOrDefault<DE_QuestionAsked>(
      [&](const DE_QuestionAsked& q) { return q.QuestionID == questionID; }, true);
  Ptr<ActionResult> result = stateController ? stateController->GetActionResult(questionID) : nullptr;
  const Ptr<ERHistory> history = GetERHistroy();

  std::string answer;
  std::int32_t points = 0;
  // First asking of a question the case says nothing about: a random standard answer is drawn.
  // Later askings find the record and repeat that answer instead of drawing another.
  if (!asked && !result) {
    Ptr<MedicalData> catalogue = CurrentCatalogue();
    Ptr<QuestionData> question;
    if (catalogue)
      for (const Ptr<QuestionData>& q : catalogue->StandardQuestions)
        if (q && q->ID() == questionID) {
          question = q;
          break;
        }
    if (!question) {
      // An unknown question returns its own ID as the answer and stops here, so nothing is
      // recorded or reported for it.
      Log::Error(std::string(kUnknownQuestion) + questionID);
      return questionID;
    }
    answer = Expand(question->GetRandomAnswer());
  } else if (result) {
    // The earlier answer of this question, raw: the text of its last
    // recorded result. A templated answer expands differently at each
    // asking, so the expanded text would never compare equal.
    // Read in place: the records hold their texts while this runs.
    static const Str kNoText;
    // A pointer avoids copying the text. It starts at a static unset text, so it can be read even
    // when neither history nor record supplies one.
    const Str* earlier = &kNoText;
    if (history)
      for (auto it = history->AskedQuestions.rbegin(); it != history->AskedQuestions.rend(); ++it)
        if (*it && (*it)->ActionID() == questionID) {
          earlier = &(*it)->Text();
          break;
        }
    // Without a stored result text the logged answer stands in for the comparison, though it is
    // the expanded one.
    if (!*earlier && asked) earlier = &asked->Answer.Get();
    // Same raw text as last time: the patient repeats the expanded answer word for word and no
    // points are given. If the case has moved on, say from "no pain" to "strong pain", the texts
    // differ and the branch below answers and scores anew.
    if (asked && result->Text() == *earlier) {
      answer = Text(asked->Answer.Get());
    } else {
      answer = Expand(result->Text());
      // Points stay 0 for other doctors, but their question is still answered and recorded, so a
      // later identical asking by the player counts as a repeat.
      if (DoctorService::IsPlayerDoctor(doctor)) {
        points = PointsOf(result);
        if (auto* score = Manager::GetManager<ScoreManager>()) score->AddPatientScore(this, kGoodQuestion, points, false);
      }
    }
  } else {
    // The record exists here: the first branch took the case where both it and the result are
    // missing.
    answer = Text(asked->Answer.Get());
  }

  // Without a case result the question's default result is what was asked.
  if (!result)
    if (Ptr<MedicalData> catalogue = CurrentCatalogue()) result = catalogue->GetActionResult(questionID);
  if (history) {
    // One answer is kept per question, the latest replacing the one before, while AskedQuestions
    // grows with every asking that has a result. The search above relies on that raw result being
    // stored.
    history->AnamnesisAnswers.SetItem(questionID, answer);
    if (result) history->AskedQuestions.push_back(result);
  }
  // The log's record takes the shared texts of the id and the answer, which
  // the anamnesis record of the conversation holds as well.
  auto record = std::make_unique<DE_QuestionAsked>();
  record->QuestionID = SharedText(questionID);
  record->Answer = SharedText(answer);
  RuntimeData.Add(std::move(record));
  const Ptr<::CaseData> data = CaseData();
  // Repeats are reported too, with 0 points.
  Tracking::ReportActionMade(questionID, data ? Text(data->Name()) : std::string(), points, ActionTypes::Anamnesis);
  return answer;
}

// ---- Diagnoses ------------------------------------------------------------------------

void PatientController::SetDiagnosis(const std::string& id, DE_Diagnosis::DiagnosisState state, NPC* doctor) {
  using State = DE_Diagnosis::DiagnosisState;
  // The current record of this diagnosis, which is replaced at the end. It must be fetched before
  // anything is written, since the branches below compare the new state with the old one.
  DE_Diagnosis* old =
      RuntimeData.LastOrDefault<DE_Diagnosis>([&](const DE_Diagnosis& d) { return d.ActionID == id; }, true);
  // Stays null for added and removed diagnoses, for ones the case does not accept, and for those
  // of colleagues. The record stores it as it is.
  Ptr<ActionResult> result;
  std::int32_t points = 0;

  if (DoctorService::IsPlayerDoctor(doctor)) {
    const Ptr<ERHistory> history = GetERHistroy();
    const Ptr<::CaseData> data = CaseData();
    const std::string caseName = data ? Text(data->Name()) : std::string();
    const Ptr<MedicalData> catalogue = MedData();
    const std::string name = catalogue ? Text(catalogue->GetName(id)) : std::string();
    auto* score = Manager::GetManager<ScoreManager>();
    // The list remembers diagnoses already judged, right or wrong. It limits the deduction for a
    // wrong one to a single time and halves the points for a main diagnosis named before.
    const auto chosen = [&] {
      return std::find(alreadyChosenDiagnosis.begin(), alreadyChosenDiagnosis.end(), id) !=
             alreadyChosenDiagnosis.end();
    };
    // Asked before the new record is stored at the end of the method, so it sees earlier
    // statements and not the present one.
    const auto everRecorded = [&](std::initializer_list<State> states) {
      return RuntimeData.FirstOrDefault<DE_Diagnosis>(
                 [&](const DE_Diagnosis& d) {
                   return d.ActionID == id && std::find(states.begin(), states.end(), d.State) != states.end();
                 },
                 false) != nullptr;
    };

    if (state == State::ADDED || state == State::REMOVED) {
      // Taking back the main diagnosis also clears it from the stay. Changes to another diagnosis
      // leave it alone.
      if (old && old->State == State::MAIN && history) history->MainDiagnosis.reset();
    } else {
      const bool main = state == State::MAIN;
      result = stateController ? stateController->CheckDiagnosis(id, main) : nullptr;
      // No result means the case does not accept the diagnosis. As main diagnosis it is still
      // entered in the stay, since a wrong choice is a choice too.
      if (!result) {
        if (main && history) history->MainDiagnosis = id;
        // A wrong diagnosis costs points on its first statement. Switching it between differential
        // and main afterwards deducts nothing more.
        if (!chosen()) {
          if (score) score->AddPatientScore(this, "Diagnose " + name, kWrongDiagnosisPoints, false);
          alreadyChosenDiagnosis.push_back(id);
        }
        Tracking::ReportActionMade(id, caseName, kWrongDiagnosisPoints, ActionTypes::Diagnosis);
      } else if (main) {
        if (history) history->MainDiagnosis = id;
        // Main points are given once per diagnosis. With 30 points, naming it main at once gives
        // 30; naming it differential first gives 15, then 15 more as main. With 25 points the
        // halves are rounded down: 12 and 12, so 24 in all.
        if (!everRecorded({State::MAIN})) {
          points = PointsOf(result);
          if (chosen()) points /= 2;
          if (score) score->AddPatientScore(this, "Diagnose " + name, points, false);
        }
        // Must follow the halving above. Entered earlier, a diagnosis named for the first time
        // would already count as chosen and lose half its points.
        if (!chosen()) alreadyChosenDiagnosis.push_back(id);
      } else if (!everRecorded({State::DIFFERENTIAL, State::MAIN})) {
        // A differential diagnosis earns half, and nothing if it was already recorded as
        // differential or main. Stepping back from main therefore does not pay again.
        points = PointsOf(result) / 2;
        if (!chosen()) alreadyChosenDiagnosis.push_back(id);
        if (score) score->AddPatientScore(this, "Differentialdiagnose " + name, points, false);
      }
    }
    Tracking::ReportActionMade(id, caseName, points, std::string(DiagnosisStateName(state)));
  } else if (const Ptr<ERHistory> history = GetERHistroy()) {
    // A colleague's diagnosis is the stay's main diagnosis too (else the
    // case solver would state it again on every visit and never treat),
    // without a check, score or report: those are the player's.
    if (state == State::MAIN) {
      history->MainDiagnosis = id;
    } else if ((state == State::ADDED || state == State::REMOVED) && old && old->State == State::MAIN) {
      history->MainDiagnosis.reset();
    }
  }

  auto record = std::make_unique<DE_Diagnosis>();
  record->State = state;
  record->ActionID = id;
  record->ActionResult = result;
  // Replacing keeps one current record per diagnosis. The old pointer leads into RuntimeData, so
  // nothing may read it after this step.
  if (old) {
    RuntimeData.Replace(*old, std::move(record));
  } else {
    RuntimeData.Add(std::move(record));
  }
}

// ---- Actions and results --------------------------------------------------------------

bool PatientController::ActionRunning(const std::string& ID, bool outstanding, bool ongoing, bool finished) const {
  // The three flags choose which lists are searched, and one hit is enough. Without a history, or
  // with all flags false, the answer is false.
  const Ptr<ERHistory> history = GetERHistroy();
  if (!history) return false;
  return (outstanding && HasID(history->OutstandingActions, ID)) || (ongoing && HasID(history->OngoingActions, ID)) ||
         (finished && HasID(history->FinishedActions, ID));
}

// Refuses while the bed is extern or moving, while dragging is switched off, outside the hospital,
// or with outstanding orders. A patient without a bed can pass, and ongoing actions are not looked
// at.
bool PatientController::AllowTransfer() const {
  if (const ::Bed* b = Bed(); b && (b->IsExtern() || b->IsMoving())) return false;
  if (!AllowReceptionDragDrop || !IsInHospital()) return false;
  const Ptr<ERHistory> history = GetERHistroy();
  return !history || history->OutstandingActions.empty();
}

bool PatientController::SharesRoomWithOppositGender() const {
  // The cast gives null both without a room and for other kinds of room. Those answer false, as
  // does a patient without data.
  auto* room = dynamic_cast<TreatmentRoom*>(CurrentRoom());
  if (room == nullptr || room->GetRoomType() != RoomTypes::TreatmentRoom) return false;
  const Ptr<PatientData> self = Patient_Data();
  if (!self) return false;
  const ::Bed* own = Bed();
  for (const ::Bed* other : room->Beds()) {
    if (other == nullptr || other == own) continue;
    const PatientController* neighbour = other->Patient();
    // Empty beds are skipped, and so is this patient should another bed still list it.
    if (neighbour == nullptr || neighbour == this) continue;
    const Ptr<PatientData> data = neighbour->Patient_Data();
    // One differing neighbour settles it. Neighbours without patient data are passed over.
    if (data && data->Gender() != self->Gender()) return true;
  }
  return false;
}

Ptr<ActionResult> PatientController::GetActionResult(const std::string& ID) const {
  // The case's own result wins over the catalogue's default for the same ID. If neither has one,
  // the error is logged and the caller must cope with null.
  if (stateController)
    if (Ptr<ActionResult> result = stateController->GetActionResult(ID)) return result;
  if (const Ptr<MedicalData> catalogue = MedData())
    if (Ptr<ActionResult> result = catalogue->GetActionResult(ID)) return result;
  Log::Error("Could not find a result for: [" + ID + "]. This should never happen!");
  return nullptr;
}

// ---- Death and resuscitation ----------------------------------------------------------

void PatientController::Kill() {
  const ::Bed* b = Bed();
  // A patient in the hospital, or without a bed, goes into resuscitation at once. One whose bed is
  // extern cannot be treated there, so its death waits for the return.
  if (b == nullptr || !b->IsExtern()) {
    // This call may come from the retry timer itself. Removing the timer and clearing its flag
    // ends the retries and lets a later Kill start a new one.
    if (m_killTimerRunning) {
      if (TimeManager* c = clock.Get()) c->RemoveTimer(kill_as_soon_as_possible);
      m_killTimerRunning = false;
    }
    kill_as_soon_as_possible = 0;
    if (std::shared_ptr<GlobalVariables> global = GlobalVariables::Instance(); global && global->Evaluation())
      BWKLogger::Evaluate(cas, std::string("Dead"), std::string("Der Patient ist reanimationpflichtig geworden"),
                          std::string());
    StartResuscitation();
    return;
  }
  Log::Warning(kDelayingKill);
  // Each retry passes here again while the bed is still extern. Without this test every one of
  // them would add a further timer.
  if (m_killTimerRunning) return;
  if (!clock) clock = Manager::GetManager<TimeManager>();
  TimeManager* c = clock.Get();
  if (c == nullptr) {
    Log::Error("The patient " + ID + " finds no game clock; its delayed death is not retried");
    return;
  }
  m_killTimerRunning = true;
  // Each tick simply calls Kill again. The callback asks to continue because Kill removes the
  // timer itself once the bed is no longer extern.
  kill_as_soon_as_possible = c->AddTimer(GetGameObject(), 0, kKillRetrySeconds, [this](std::int32_t) {
    Kill();
    return TimeManager::CONTINUE;
  });
}

void PatientController::StartResuscitation() {
  if (auto* animator = GetComponent<platform::engine::Animator>()) animator->SetBool("Unconcious", true);
  const Ptr<PatientData> data = Patient_Data();
  // Refuses a patient without data, one already being resuscitated and one that is dead. A second
  // start would abort the actions and add the quest again.
  if (!data || data->NeedsResuscitation() || !Alive()) {
    Log::Error(kAlreadyResuscitating);
    return;
  }
  // Resuscitation needs a bed. Without one the patient dies straight away, with no quest and no
  // event.
  if (Bed() == nullptr) {
    Log::Warning("Patient [" + GetFullName() + "] died outside of a bed");
    // A patient that is no longer active has departed already.
    const bool active = m_patientActive;
    // Must run before SendToStation, which clears the active flag for a patient without a bed;
    // DoKill refuses inactive patients.
    DoKill();
    if (active) SendToStation(StaticStrings::Morgue);
    return;
  }
  // Set before the event and the quest go out: ResuscitationFinished accepts an outcome only while
  // this flag is set.
  data->SetNeedsResuscitation(true);
  if (const Ptr<ERHistory> history = GetERHistroy()) {
    IActionManager* actions = ActionManager();
    // Aborting changes the lists: walk over copies.
    const std::vector<Ptr<ActionData>> outstanding = history->OutstandingActions;
    for (const Ptr<ActionData>& action : outstanding)
      if (actions) actions->AbortAction(action);
    // Copied after the outstanding actions are aborted, so that it reflects whatever those aborts
    // changed in this list.
    const std::vector<Ptr<ActionData>> ongoing = history->OngoingActions;
    for (const Ptr<ActionData>& action : ongoing)
      if (actions) actions->AbortAction(action);
  }
  kovant::Resuscitation event;
  event.Patient = this;
  EventManager::Raise(event);

  auto quest = std::make_shared<ResuscitateQuestData>();
  quest->OnStartMessage = GetFullName() +
                          " muss reanimiert werden! Lassen Sie alles stehen und kümmern Sie sich sofort darum!";
  quest->ShortName = std::string("Wiederbelebung");
  quest->Text = GetFullName() + " muss reanimiert werden!";
  quest->Patient = this;
  quest->TimeToComplete = 60;
  quest->OnFailureMessage = std::string("Sie waren zu langsam, der Patient ist leider verstorben!");
  quest->Score = 200;
  quest->PointsToDeductOnFailure = 100;
  QuestService::AddQuest(quest);
}

// Sets the dead state and the vital signs but moves nobody. The callers send the patient to the
// morgue afterwards.
void PatientController::DoKill() {
  if (!m_patientActive) {
    Log::Error(kKillInactive);
    return;
  }
  const Ptr<PatientData> data = Patient_Data();
  if (!data) return;
  data->SetAlive(PatientData::AliveState::Dead);
  // The skeleton model is not available: the patient keeps its model.
  Log::Warning(kSkeletonSkipped);
  // The vital signs of death, each on the value the case gives the patient
  // (a case without one of them has nothing to show for it).
  const struct {
    const char* id;
    float value;
  } deathValues[] = {{MedDataIDs::HeartRate, 0.0f},
                     {MedDataIDs::OxygenSaturation, 0.0f},
                     {MedDataIDs::Temperature, 20.0f},
                     {MedDataIDs::BloodpressureSys, 0.0f},
                     {MedDataIDs::BloodpressureDia, 0.0f}};
  for (const auto& v : deathValues) {
    qsl::Value current;
    // The value read is not used; the call just tells whether the patient has this sign, so none
    // is added that was not there.
    if (data->TryGetMedData(v.id, current)) data->SetMedDataID(std::string(v.id), qsl::Value(v.value));
  }
}

void PatientController::ResuscitationFinished(bool survived) {
  const Ptr<PatientData> data = Patient_Data();
  // The window and the quest may both report an outcome: only the first
  // one ends the resuscitation.
  if (!data || !data->NeedsResuscitation()) {
    Log::Error(std::string(kNoResuscitationPending) + " (" + Info() + ")");
    return;
  }
  // Cleared before the signal goes out, so a listener that reports an outcome in turn is refused
  // above.
  data->SetNeedsResuscitation(false);
  // Listeners run before the outcome is applied: they get it as an argument, while the patient's
  // own state and station are still the old ones.
  platform::engine::Signals::Get<ResuscitationFinishedSignal>().Dispatch(this, survived);
  if (survived) {
    data->SetAlive(PatientData::AliveState::Resuscitated);
    SendToStation(StaticStrings::IntensiveCareUnit);
  } else {
    // Death first, departure second: the patient must still be active for DoKill to take effect.
    DoKill();
    SendToStation(StaticStrings::Morgue);
  }
}

void PatientController::SendToStation(const std::string& station) {
  PatientManager* registry = PatientManager::Current();
  // With a bed the registry does the whole transfer. Without a registry the patient stays where it
  // is and the error is logged.
  if (Bed() != nullptr) {
    if (registry == nullptr) {
      Log::Error("The patient " + Info() + " cannot be sent to " + station + ": there is no patient registry");
      return;
    }
    registry->TransferToStation(this, station);
    return;
  }
  // A patient without a bed is refused by the registry's transfer (the exit
  // admits bedded patients): it departs through the exit directly, which
  // scores it, keeps the finished case and lets its object go at the end of
  // the frame (never inside the clock's tick that may have killed it).
  if (const Ptr<ERHistory> history = GetERHistroy()) history->TransferTo = station;
  auto transfer = std::make_unique<DE_Transfer>();
  transfer->ActionID = station;
  RuntimeData.Add(std::move(transfer));
  // No longer active: the clock timers end at their next call.
  m_patientActive = false;
  Exit* exit = Exit::Find();
  // With no exit the patient is taken off the registry and destroyed here, and no departure event
  // is raised.
  if (exit == nullptr) {
    Log::Error("The patient " + Info() + " cannot depart to " + station + ": there is no exit");
    if (registry) registry->RemovePatient(this);
    StartCoroutine(DestroyAtEndOfFrame());
    return;
  }
  exit->AddPatient(this);
  kovant::PatientLeftHospital left;
  left.Patient = this;
  EventManager::Raise(left);
}

// A coroutine: the part after the yield runs at the end of the frame, so callers still on the
// stack can finish with this object. Destroy comes last because nothing here may touch the patient
// after it.
platform::engine::Routine PatientController::DestroyAtEndOfFrame() {
  co_yield platform::engine::WaitForEndOfFrame();
  if (UniqueIDManager* ids = UniqueIDManager::Existing()) ids->Destroy(this);
}

// ---- Medical history ------------------------------------------------------------------

void PatientController::RequestMedicalHistory() {
  // Kept apart from the timer flag because it is saved: Load reads it and calls this method again,
  // which starts a new timer on the remaining time in the history.
  MedicalHistoryRequested = true;
  if (!clock) clock = Manager::GetManager<TimeManager>();
  TimeManager* c = clock.Get();
  if (c == nullptr) {
    Log::Error("The patient " + ID + " finds no game clock; its medical history does not arrive");
    return;
  }
  // A second request while one is on its way keeps the running countdown.
  if (m_historyTimerRunning) return;
  m_historyTimerRunning = true;
  m_historyTimerID = c->AddTimer(GetGameObject(), 0, 1, [this](std::int32_t) { return MedicalHistoryTick(); });
}

// Counts the remaining time down by one per call. From 3 it goes to 2 and 1, and at 0 the third
// call delivers the history. A start value of 0 or less delivers on the first call.
bool PatientController::MedicalHistoryTick() {
  const Ptr<ERHistory> history = GetERHistroy();
  if (!history) {
    m_historyTimerRunning = false;
    return TimeManager::QUIT;
  }
  history->SetTimeTillPatientHistoryAvailable(history->TimeTillPatientHistoryAvailable() - 1);
  if (history->TimeTillPatientHistoryAvailable() > 0) return TimeManager::CONTINUE;
  // Stamped before the event so that its handlers can already read the time of receipt.
  if (TimeManager* c = clock.Get()) history->SetPatientHistoryReceivedTimestamp(c->TimeStamp());
  kovant::MedicalHistoryReady ready;
  ready.Patient = this;
  EventManager::Raise(ready);
  // Both flags are cleared after the event. A handler that requests the history again therefore
  // finds the timer still marked as running and starts no second one.
  MedicalHistoryRequested = false;
  m_historyTimerRunning = false;
  return TimeManager::QUIT;
}
