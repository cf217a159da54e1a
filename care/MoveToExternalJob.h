#pragma once

// MoveToExternalJob: the staff pool's job around one queued external case
// action (an examination in a room of its own). A nurse wheels the
// patient's bed to the room that offers the action, hands the patient to
// the room's own interaction and is free again; once the action has ended
// the room's closing interaction runs and a plain return job of the pool
// brings the bed back to its spot.

#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/OldEvents.h"
#include "baselib/UniqueID.h"
#include "characters/JSM.h"
#include "characters/NPCAction.h"
#include "characters/StockJobs.h"
#include "hospital/NurseManager.h"
#include "platform/engine/Handle.h"

class ActionData;
class Bed;
class Doctor;
class ExternalRoom;
class IActionManager;
class MoveAction;
class NurseManagerLogic;
class PatientController;
class UniqueID;
namespace platform {
class TypeModule;
}

// The states, in order: "Start" (walk to the bed's pusher place, unlocked),
// "MTBlocked" (after a walk that did not arrive), "TurnTo", "Grab" (the bed
// leaves its spot; waits while the player's doctor stands at the bed),
// "Pull", "MoveBed" (to the room's bed place), "Loose",
// "PerformExternalAction" (the hand-over; the job ends) and "Finish". A step
// that aborts without an abort state goes on with its success state.
//
// Before the bed has left ("Start" to "Grab") the trip can still give its
// action back: it is then put back into the pool (invalid, paused) or
// dropped (cancelled), the nurse frees the pusher place, and the room this
// job reserved is freed again. From "Grab" on the trip goes on: a cancel
// only cancels the running step.
//
// From "Grab" on the job listens to the patient's action-state
// notification. An action that ends (Completed or Aborted) after the
// hand-over gives the room's closing interaction to whoever ran the room's
// begin action and queues the return; one that ends while the bed is still
// being wheeled is left to "PerformExternalAction", which then performs
// nothing and queues the return at once, so one nurse handles the bed at a
// time. While the examination runs the job is held by the listener and by
// its keeper, a runtime object (kKeeperTemplate) that the save game holds:
// it saves the job and, loaded, makes it listen again, so the end of the
// action after a load still ends the interaction and queues the return,
// once. The keeper goes once the return is queued.
//
// Saved: a record with the sub-record "Base" (the framework action record)
// and, as marked members, bed, patient, run-time id, state machine, room,
// colleague and the job's own flags. Loading builds the states first, then
// reads "Base"; a job loaded on the way listens again at the hand-over.
class MoveToExternalJob : public Job, public INurseManagerLogic::INurseManagerEntry {
public:
  // The template of the keeper of a handed-over trip.
  static constexpr const char* kKeeperTemplate = "Prefabs/ExternalTripKeeper";
  // The action a colleague doctor runs in the room in place of the patient.
  static constexpr const char* kColleagueAction = "Exa_12";
  // Characters of this tag are the player's, never the colleague.
  static constexpr const char* kPlayerTag = "Player";
  // The patient's animator trigger that lets it leave the lying pose.
  static constexpr const char* kActionFinishedTrigger = "ActionFinished";
  // Walks that end before a free but unreachable pusher place: a retry after
  // this many game seconds, and the last try gives up.
  static constexpr int kRetrySeconds = 1;
  static constexpr int kReachAttempts = 5;

  // The patient's bed at creation.
  platform::engine::Handle<::Bed> Bed;
  // The bed's patient at creation.
  platform::engine::Handle<PatientController> Patient;
  // The run-time id of the queued case action; the action itself is looked
  // up again in the patient's action manager each time.
  std::string RuntimeID;
  // The machine; its states are added on start or on load.
  Ptr<JSM> jsm = std::make_shared<JSM>();
  // The room for the action, found at creation (none: no room lists it).
  platform::engine::Handle<ExternalRoom> externalRoom;
  // The colleague doctor running the room interaction of kColleagueAction.
  platform::engine::Handle<Doctor> doc;
  // Walks to the pusher place that ended before a place that stayed free.
  int failedWalks = 0;
  // This job reserved the room at its start (and frees it if it gives up
  // before the bed has left).
  bool reservedRoom = false;
  // The room's begin action was handed out (to the patient or the colleague).
  bool handedOver = false;
  // The colleague was given the room's begin action.
  bool colleagueRuns = false;

  // For loading only.
  MoveToExternalJob() = default;
  // The trip of the patient's queued action of that run-time id: the
  // patient's bed, and the room offering the action (an error is logged by
  // the room registry when none does).
  MoveToExternalJob(PatientController* patient, std::string runtimeID);

  // "MoveToExternalJob [" + action id + "|" + run-time id + "]".
  std::string ToString() const override;
  // Builds the states, then reads the framework record from "Base".
  void Load(const Ptr<XmlData>& data) override;
  // A record holding the framework action record under "Base".
  Ptr<XmlData> Save() override;
  // The case action's priority (Normal when it is gone).
  ActionPriorities GetPriority() const override;
  // Cancels the running step; before the bed has left ("Start",
  // "MTBlocked") it also marks the machine cancelled and frees the room, so
  // the next state releases the place and ends.
  void OnCancel() override;
  // Reserves the room for the bed when nobody holds it and builds the
  // machine. Without a room: an error, the case action is aborted and the
  // job ends, the bed untouched.
  void OnStart() override;
  Ptr<NPCAction> OnGetNext() override { return jsm ? jsm->GetNext(*this) : nullptr; }
  // The patient's and the bed's ids.
  std::vector<std::string> RequiredIDs() const override;

  // False when (in this order) the patient blocks staff from treating (or
  // is gone); the bed is gone, away, moving or has staff at its nurse
  // places; the patient has an outstanding action that is not external;
  // the pusher place is held by anyone but this job's nurse (without a
  // nurse: by anyone); the patient has an ongoing action that is not
  // concurrent; the room is reserved by another bed. A job without room is
  // valid, so that a nurse takes it and it ends (see OnStart).
  bool Valid() override;
  // Gives the action back to the patient's pool (NurseManagerLogic::PutBack)
  // and frees the room this job reserved, unless the bed has left.
  void PutBackInQueue() override;
  // Only before the bed has left: cancels the job, frees the room and puts
  // the action back into the pool. Later the trip goes on.
  void PauseCurrent() override;

  // The action-state listener (see the class comment); answers whether it
  // goes on listening.
  EventReturn ExternalStateChanged(OldKovantEventArgs& args);
  // Frees the room and queues in the patient's pool the return job: walk
  // to the pusher place (locking it), turn to it, grab, wait until the
  // patient lies in the bed, push the bed to its spot with the spot's
  // options, let go, release the place, the bed's BedBackInRoom once, the
  // character check. patientInBed: the patient never left the bed.
  void MoveBackFromExternalAction(bool patientInBed = false);

  // The case action, looked up again by run-time id (none: an error).
  Ptr<ActionData> CaseAction() const;

  ::Bed* GetBed() const;
  void SetBed(::Bed* value);
  PatientController* GetPatient() const;
  void SetPatient(PatientController* value);
  ExternalRoom* GetExternalRoom() const;
  void SetExternalRoom(ExternalRoom* value);
  // The saved forms of room and colleague (saved through their bases).
  UniqueID* GetExternalRoomID() const;
  void SetExternalRoomID(UniqueID* value);
  NPC* GetDoc() const;
  void SetDoc(NPC* value);

  // Registers the job, its return job, WaitForPatientInBedAction and their
  // marked members.
  static void Describe(platform::TypeModule& m);

  // The keeper of a trip whose patient is in the room (see the class
  // comment). Its record: "Job" = the trip's saved reference, and the
  // patient's action manager as a required object, so the manager's
  // listener list is loaded before the trip listens to it again.
  class Keeper : public UniqueID {
  public:
    Ptr<MoveToExternalJob> job;

    Ptr<SaveGameData> Save() override;
    // Loads the trip and lets it listen again; a record without a trip
    // is an error and the keeper goes.
    void Load(const Ptr<LoadGameData>& data) override;
  };
  // Registers kKeeperTemplate (an object with a Keeper) unless the template
  // catalogue has it.
  static void RegisterContent();

  // The return job queued by MoveBackFromExternalAction: a chain of the nine
  // return steps whose first walk must arrive before the bed is touched. A
  // walk that does not arrive is tried again a game second later; after
  // kReachAttempts failures an error names character and bed, the chain
  // ends without touching the bed and a fresh return job is queued.
  class MoveBackJob : public ChainJob {
  public:
    platform::engine::Handle<::Bed> bed;
    int failedWalks = 0;
    // The patient never left the bed (the action ended on the way).
    bool patientInBed = false;

    MoveBackJob() = default;
    MoveBackJob(::Bed* b, bool inBed);

    Ptr<NPCAction> OnGetNext() override;

    ::Bed* GetBed() const;
    void SetBed(::Bed* value);

  private:
    // The chain's first walk (turn and grab still to come) did not arrive.
    bool WalkFailed() const;
    // Ends the chain without touching the bed and queues a fresh return.
    Ptr<NPCAction> GiveUp();
  };

  // Waits until the patient lies in the bed again: a PatientEnteredBed for
  // a patient of this bed, or the bed's patient's animator in
  // "laying_idle_1" on layer 0. A patient who died, left the game or its
  // bed, or was destroyed ends the wait (a warning), so the bed goes home.
  class WaitForPatientInBedAction : public NPCAction {
  public:
    static constexpr const char* kLyingState = "laying_idle_1";

    platform::engine::Handle<::Bed> bed;
    bool patientInBed = false;

    WaitForPatientInBedAction() = default;
    // Listens to PatientEnteredBed at once; inBed: the patient never left
    // the bed, nothing is waited for.
    explicit WaitForPatientInBedAction(::Bed* b, bool inBed = false);
    ~WaitForPatientInBedAction() override;
    WaitForPatientInBedAction(const WaitForPatientInBedAction&) = delete;
    WaitForPatientInBedAction& operator=(const WaitForPatientInBedAction&) = delete;

    // The patient lying in the bed when the wait starts is the one waited for.
    void OnStart() override;
    void OnUpdate() override;
    // A loaded wait listens again.
    void Load(const Ptr<XmlData>& data) override;

    ::Bed* GetBed() const;
    void SetBed(::Bed* value);

  private:
    void Listen();
    void StopListening();
    void OnPatientEnteredBed(BWKEventArgs& e);
    void Stop(const std::string& why);

    platform::engine::Handle<PatientController> m_patient;
    BWKDelegate m_listener;
    bool m_listening = false;
  };

private:
  void Build();
  JSM::SC StartState();
  JSM::SC BlockedState();
  JSM::SC TurnToState();
  JSM::SC GrabState();
  JSM::SC PerformExternalActionState();
  // The step of a trip that stops before the bed has left: the action goes
  // back into the pool when putBack, then the place is released and the job
  // ends.
  JSM::SC GiveUp(bool putBack);

  // Cancelled, by the job's cancel or the machine's.
  bool Cancelled() const;
  // Before the bed has left its spot ("Start" or "MTBlocked").
  bool BeforeTheGrab() const;
  // Frees the room when this job reserved it and the bed still holds it.
  void FreeReservedRoom();
  // Puts the action back into the patient's pool.
  void PutActionBack();
  // Aborts the case action in the patient's action manager.
  void AbortCaseAction() const;
  IActionManager* Manager() const;
  ::NurseManagerLogic* Pool() const;
  // Starts listening to the patient's action states (once).
  void Listen();
  void StopListening();
  // The runner's room end action (see ExternalStateChanged).
  void GiveEndAction();
  // Makes the keeper (once); removes it.
  void Keep();
  void DropKeeper();
  // A loaded keeper hands the job back: it listens again for the end.
  void Resume(Keeper* keeper);
  std::string AgentName() const;
  std::string BedName() const;

  // The listener in the action manager's list (it holds this job).
  std::weak_ptr<IKovantEventListener> m_listener;
  // The hand-over step has begun: the bed is let go.
  bool m_bedLetGo = false;
  // The keeper of the handed-over trip.
  platform::engine::Handle<Keeper> m_keeper;
};
