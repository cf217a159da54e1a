// The walk-in patient's arrival: reception, case start, a waiting seat.
#include "hospital/PatientEnterJob.h"

#include <exception>
#include <memory>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientSpawnManager.h"
#include "hospital/Seat.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::Log;
using platform::engine::GameObject;
namespace menus = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// The waiting room on the object tagged "Rooms/WaitingRoom"; none when the
// scene has no such object or it carries no WaitingRoom.
WaitingRoom* FindWaitingRoom() {
  // Looked up afresh at each call, so State1 notices a room that appears later.
  GameObject* object = GameObject::FindWithTag(PatientEnterJob::kWaitingRoomTag);
  return object != nullptr ? object->GetComponent<WaitingRoom>() : nullptr;
}

void SendFullDepartmentMessage() {
  auto message = std::make_shared<MessageData>();
  message->Text = std::string(PatientEnterJob::kFullDepartment);
  message->MessageType = MessageTypes::Message;
  message->Priority = MessagePriority::High;
  message->SenderUniqueID = std::string(PatientEnterJob::kSender);
  auto e = std::make_shared<menus::ShowMessage>();
  e->Data = message;
  EventManager::Raise(e);
}

// A target counts as a seat by its Seat component, which tells it from other places such as the
// reception.
bool IsSeat(MoveTarget* target) { return target != nullptr && target->GetComponent<Seat>() != nullptr; }

}  // namespace

PatientEnterJob::PatientEnterJob(MoveTarget* receptionPlace) : reception(receptionPlace) {}

PatientController* PatientEnterJob::Patient() const { return dynamic_cast<PatientController*>(agent.Get()); }

// Tells Resume whether a loaded patient already has its seat, judged from its Move component and
// not from m_seat.
MoveTarget* PatientEnterJob::HeldSeat() const {
  Move* mover = AgentMove(*this);
  if (mover == nullptr) return nullptr;
  if (MoveTarget* occupied = mover->OccupiedMoveTarget(); IsSeat(occupied)) return occupied;
  // A seat that is merely the target counts if this patient is its occupant. One taken by somebody
  // else does not.
  if (MoveTarget* current = mover->CurrentTarget(); IsSeat(current) && current->Occupant() == mover->GetGameObject())
    return current;
  return nullptr;
}

// Builds the steps: walk to the reception, find a seat, take it, wait there. Each entry gives an
// action and the name of the state that follows it.
void PatientEnterJob::CreateSM() {
  using SC = JSM::SC;
  jsm->Add("Start", [this] {
    MoveTarget* place = reception.Get();
    if (place == nullptr) {
      // Without a reception the patient asks for a seat where it stands.
      Log::Error("PatientEnterJob of [" + (agent.Get() != nullptr ? agent->ID : std::string("-")) +
                 "] has no reception to walk to");
      return SC(std::make_shared<NopAction>(), std::string("1"), std::string());
    }
    // The walk may be cut short by a cancel.
    return SC(std::make_shared<ChainJob>(true, std::vector<Ptr<NPCAction>>{std::make_shared<MoveAction>(place, false),
                                                                           std::make_shared<TurnToAction>(place)}),
              std::string("1"), std::string());
  });
  jsm->Add("1", [this] { return State1(); });
  // Reads m_seat when the state is entered, not when the machine is built; State1 has set it by
  // then.
  jsm->Add("2", [this] { return SC(std::make_shared<MTBeginJob>(m_seat.Get()), std::string("3"), std::string()); });
  jsm->Add("3", jsm->WAIT);
  // Stops the animation and gives up the held place before the character state is checked, then
  // ends the job.
  jsm->Add("Cancel", [] {
    return SC(std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<AnimationStopAction>(),
                                                                      std::make_shared<ReleaseMTAction>(),
                                                                      std::make_shared<CheckCharacterState>()}),
              std::string("Finish"), std::string());
  });
  jsm->Add("Finish", JSM::FINISH);
  // Returns the state to go on with after a cancel. PreviousState names the step whose action is
  // still running, because the machine has already moved its upcoming state on.
  jsm->OnCancel = [this]() -> Str {
    const std::string& previous = jsm->PreviousState;
    if (previous == "Start") {
      // Nothing to undo yet: the walk to the reception stops (the job's own
      // cancel) and the job ends, so the replacing job begins.
      Log::Error(kMissingImplementation);
      return std::string("Finish");
    }
    // The walk to the seat, the wait at the reception or the sitting down is stopped first, then
    // the Cancel state cleans up.
    if ((previous == "1" || previous == "2") && SubAction) SubAction->Cancel();
    return std::string("Cancel");
  };
}

JSM::SC PatientEnterJob::State1() {
  using SC = JSM::SC;
  WaitingRoom* room = FindWaitingRoom();
  if (room == nullptr) return SC(std::make_shared<NopAction>(), std::string("1"), std::string());

  PatientController* patient = Patient();
  // Set before the attempt, so a case that fails to start is logged once and not tried at every
  // repeat of this state. A patient that already has a state controller keeps it.
  if (!m_caseStarted && patient != nullptr) {
    m_caseStarted = true;
    if (patient->StateController() == nullptr) {
      try {
        patient->StartStateMachine(false);
      } catch (const std::exception& e) {
        Log::Error("The case of the walk-in patient [" + patient->ID + "] could not start: " + e.what());
      }
    }
  }

  MoveTarget* seat = room->GetFreeSeat();
  if (seat == nullptr) {
    // The patient waits at the reception and asks again; the player is told
    // once.
    if (!m_fullMessageSent) {
      m_fullMessageSent = true;
      SendFullDepartmentMessage();
    }
    return SC(std::make_shared<WaitAction>(kAskAgainSeconds), std::string("1"), std::string());
  }
  // Stored now because state 2 needs the seat after the walk has ended.
  m_seat = seat;
  auto walk = std::make_shared<MoveAction>(seat, true);
  if (patient != nullptr) {
    // Registered once a seat is found. While the patient queues at the reception for one, this job
    // has not yet added it.
    if (PatientManager* registry = PatientManager::Current()) registry->AddNewPatient(patient);
    else Log::Error("No PatientManager registers the walk-in patient [" + patient->ID + "] as waiting");
  }
  return SC(walk, std::string("2"), std::string());
}

void PatientEnterJob::OnStart() {
  // A loaded job keeps the machine that Load built; a new job gets a fresh one.
  if (!m_loaded || !jsm) {
    jsm = std::make_shared<JSM>();
    CreateSM();
  }
  Job::OnStart();
}

void PatientEnterJob::Resume() {
  m_resumePending = false;
  if (MoveTarget* seat = HeldSeat()) {
    m_seat = seat;
    // A seated patient has passed State1, so its case start is not repeated; the job goes straight
    // to waiting.
    m_caseStarted = true;
    jsm->UpcomingState = std::string("3");
    return;
  }
  reception = nullptr;
  // Without a seat the walk begins again, with the reception taken from the spawn manager. If that
  // is missing too, Start logs it and goes on to the search for a seat.
  if (auto* spawner = Manager::GetManager<PatientSpawnManager>()) reception = spawner->MoveTargetPatients.Get();
  if (reception.Get() == nullptr) Log::Error("The loaded PatientEnterJob finds no reception of the PatientSpawnManager");
  jsm->UpcomingState = std::string("Start");
}

Ptr<NPCAction> PatientEnterJob::OnGetNext() {
  if (!jsm) {
    jsm = std::make_shared<JSM>();
    CreateSM();
  }
  // Runs once, at the first request after loading. It must precede GetNext, which acts on the
  // upcoming state set by it.
  if (m_resumePending) Resume();
  return jsm->GetNext(*this);
}

void PatientEnterJob::OnCancel() {
  if (jsm) jsm->Cancel();
  Job::OnCancel();
}

Ptr<XmlData> PatientEnterJob::Save() { return Job::Save(); }

void PatientEnterJob::Load(const Ptr<XmlData>& data) {
  jsm = std::make_shared<JSM>();
  CreateSM();
  Job::Load(data);
  m_loaded = true;
  // Load just marks the resume as due. The seat and the reception are looked up later, in
  // OnGetNext.
  m_resumePending = true;
}
