// The device sequences of the external rooms: the stages of the scanner,
// X-ray, lung-cabin and ergometer jobs.
#include <memory>
#include <string>

#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "characters/ModelDefintion.h"
#include "characters/NPC.h"
#include "characters/PatientProperties.h"
#include "characters/StockActions.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/PatientController.h"
#include "hospital/TurnToObjectAction.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using platform::Log;
using platform::engine::Animator;
using platform::engine::GameObject;
using platform::engine::Transform;

namespace {

// Null in gives null out, and the two setters below ignore a null animator, so a device without an
// animator does not stop a job at its triggers.
Animator* AnimatorOf(GameObject* go) { return go != nullptr ? go->GetComponent<Animator>() : nullptr; }

void SetTrigger(Animator* a, const char* trigger) {
  if (a != nullptr) a->SetTrigger(trigger);
}

void SetFloat(Animator* a, const char* name, float value) {
  if (a != nullptr) a->SetFloat(name, value);
}

// Target matching of the patient's animator toward a transform's position
// and rotation, fully weighted, between two normalized times of the
// current animation.
void Match(Animator* a, Transform* target, platform::engine::AvatarTarget part, float from, float to) {
  // A missing target or a running transition on layer 0 only skips this frame; the callers try
  // again on the next one while their animation state lasts.
  if (a == nullptr || target == nullptr || a->IsInTransition(0)) return;
  platform::engine::MatchTargetWeightMask mask;
  mask.positionXYZWeight = {1.0f, 1.0f, 1.0f};
  mask.rotationWeight = 1.0f;
  a->MatchTarget(target->Position(), target->Rotation(), part, mask, from, to);
}

// The clock among the registered managers; none is made for the asking.
TimeManager* RegisteredClock() {
  for (Manager* m : Manager::RegisteredManagers()) {
    if (auto* clock = dynamic_cast<TimeManager*>(m)) return clock;
  }
  return nullptr;
}

}  // namespace

// ---- DeviceJob ---------------------------------------------------------------------

void DeviceJob::OnStart() {
  NPC* npc = agent.Get();
  if (npc != nullptr) {
    patient = npc->GetComponent<PatientController>();
    patientAnim = npc->GetComponent<Animator>();
    props = npc->GetComponentInChildren<PatientProperties>();
    // Only a warning: the job goes on without the properties.
    if (!props) Log::Warning("Could not find a PatientProperties component on " + npc->Name() + ".");
  }
  // The result is not needed here, because a StartDevice that fails has already ended the job
  // through End.
  StartDevice();
}

void DeviceJob::OnUpdate() {
  // PerFrame goes first, so a stage it sets is in place before the base update runs. It can also
  // end the job, which is why Finished is asked again before the base class is called.
  if (!IsCanceled() && !Finished()) PerFrame();
  if (Finished()) return;
  Job::OnUpdate();
}

void DeviceJob::OnCancel() {
  // Cancel, abort and finish all give the model back, so a patient does not stay attached to a
  // device whichever way the job ends.
  RestoreModel();
  Job::OnCancel();
}

void DeviceJob::OnAbort() { RestoreModel(); }

void DeviceJob::OnFinish() { RestoreModel(); }

bool DeviceJob::InState(Animator* animator, const char* name) {
  // A null animator counts as not being in the state, so waiting on a device without an animator
  // ends by the time limit.
  return animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(name);
}

// stateIndex is shared by both halves of a job: OnGetNext moves it while handing out actions,
// PerFrame moves it while watching timers and animators. The numbers used in the two must agree.
void DeviceJob::Stage(int next) { stateIndex = next; }

void DeviceJob::End() {
  // Several paths may end the same job; the test keeps Finish from being called on one that has
  // finished.
  if (!Finished()) Finish();
}

// Meant to be called on each frame of a waiting stage. The first call in a stage only notes the
// start time. Later calls measure from there, and the one that reaches the limit restores the
// model, ends the job and returns true, after which the caller must leave the stage alone. The
// limit belongs to the stage, not to the state name passed in.
bool DeviceJob::GiveUpWaitingFor(const char* state) {
  if (m_waitStage != stateIndex) {
    // A new stage waits from now.
    m_waitStage = stateIndex;
    m_clock = RegisteredClock();
    m_waitStart = m_clock ? m_clock->TimeStamp() : 0;
    m_waitEngineSeconds = 0.0f;
    return false;
  }
  float waited = 0.0f;
  // The handle is resolved on every call. If the clock disappears during a stage, the wait starts
  // over from 0 in engine seconds, since those are added up only while there is no clock.
  if (TimeManager* clock = m_clock.Get()) {
    waited = static_cast<float>(clock->TimeStamp() - m_waitStart);
  } else {
    // Without a game clock, engine time stands in for it.
    m_waitEngineSeconds += platform::engine::Time::DeltaTime();
    waited = m_waitEngineSeconds;
  }
  if (waited < static_cast<float>(kStateTimeoutSeconds)) return false;
  NPC* npc = agent.Get();
  Log::Error(TypeName() + " of [" + (npc != nullptr ? npc->Name() : std::string()) + "]: the animator state \"" +
             state + "\" did not come within " + std::to_string(kStateTimeoutSeconds) +
             " game seconds; the job gives up");
  RestoreModel();
  End();
  return true;
}

// On null the job has already been ended, so the caller only has to return.
GameObject* DeviceJob::FindDevice(const char* name) {
  GameObject* go = GameObject::Find(name);
  if (go == nullptr) {
    Log::Error(TypeName() + ": the scene object " + name + " could not be found; the job ends");
    End();
  }
  return go;
}

// Each call in the first three stages hands out one action and moves on: -1 walks, 0 turns, 1
// starts the animation and leaves stage 2 to PerFrame. With lastStage 5, the stages 2, 3 and 4
// then answer WAIT, until PerFrame sets 5 and the answer is FINISH.
Ptr<NPCAction> DeviceJob::WalkTurnAnimate(::MoveTarget* place, const char* trigger, int lastStage) {
  if (IsCanceled()) return FINISH;
  switch (stateIndex) {
    case -1: Stage(0); return std::make_shared<MoveAction>(place, nullptr);
    case 0: Stage(1); return std::make_shared<TurnToAction>(place);
    case 1: Stage(2); return std::make_shared<AnimationAction>(trigger);
    default: return stateIndex == lastStage ? FINISH : WAIT();
  }
}

// True once the body has reached laying_idle_1. While the lie-down animation plays, the root is
// drawn onto the laydown transform between 20 and 83 percent of it. The time limit runs during
// that animation too, so false can also mean that the job has just ended.
bool DeviceJob::LieDownOnto(Transform* laydown) {
  Animator* body = patientAnim.Get();
  if (InState(body, "stand_to_lying_down2")) {
    Match(body, laydown, platform::engine::AvatarTarget::Root, 0.2f, 0.83f);
  } else if (InState(body, "laying_idle_1")) {
    return true;
  }
  GiveUpWaitingFor("laying_idle_1");
  return false;
}

bool DeviceJob::TakeCabin(GameObject* cabin, platform::engine::Handle<Animator>& cabinAnim) {
  if (cabin == nullptr) {
    Log::Error(TypeName() + ": no lung cabin (" + std::string(Lung_ActionProvider::kCabinName) +
               ") is set; the job ends");
    End();
    return false;
  }
  // An animator that still resolves is kept; the lookup is made only for an empty handle.
  if (!cabinAnim) cabinAnim = AnimatorOf(cabin);
  return true;
}

// ---- LayOntoCTJob ------------------------------------------------------------------

CT_ActionProvider::LayOntoCTJob::LayOntoCTJob(::MoveTarget* target, GameObject* scanner, GameObject* scannerBed,
                                              Transform* laydown)
    : moveTarget(target), ctScanner(scanner), ctScannerBed(scannerBed), laydownTarget(laydown) {}

bool CT_ActionProvider::LayOntoCTJob::StartDevice() {
  ctScannerAnim = AnimatorOf(ctScanner.Get());
  // Clears the remembered model, the one-time mark and the timer, and sets the scanner's own timer
  // parameter to match, so that the scan counts from 0.
  patientModel = nullptr;
  m_modelMoved = false;
  m_timer = 0.0f;
  SetFloat(ctScannerAnim.Get(), "timer", 0.0f);
  return true;
}

Ptr<NPCAction> CT_ActionProvider::LayOntoCTJob::OnGetNext() {
  // The 5 must stay the stage that PerFrame sets last, or the job would keep waiting or finish
  // early.
  return WalkTurnAnimate(moveTarget.Get(), "LayDown", 5);
}

// Stage 2 waits for the patient to lie and sends the bed in, stage 3 runs the scan time, and stage
// 4 waits for the scanner to be in Idle before the model goes back to the patient.
void CT_ActionProvider::LayOntoCTJob::PerFrame() {
  Animator* scanner = ctScannerAnim.Get();
  switch (stateIndex) {
    case 2:
      if (LieDownOnto(laydownTarget.Get())) {
        SetTrigger(scanner, "moveBedIn");
        Stage(3);
      }
      break;
    case 3:
      // Tried on the first frame of stage 3 only, as RideWithTable sets the mark even when it
      // finds nothing to move.
      if (!m_modelMoved) RideWithTable();
      m_timer += platform::engine::Time::DeltaTime();
      SetFloat(scanner, "timer", m_timer);
      if (m_timer >= kScanSeconds) Stage(4);
      break;
    case 4:
      if (InState(scanner, "Idle")) {
        RestoreModel();
        Stage(5);
        return;
      }
      GiveUpWaitingFor("Idle");
      break;
    default: break;
  }
}

void CT_ActionProvider::LayOntoCTJob::RideWithTable() {
  NPC* npc = agent.Get();
  auto* definition = npc != nullptr ? npc->GetComponentInChildren<ModelDefintion>() : nullptr;
  GameObject* table = ctScannerBed.Get();
  // Set before the null test, so a missing model or table is not searched for on every frame; the
  // scan then runs without moving the model.
  m_modelMoved = true;
  if (definition == nullptr || table == nullptr) return;
  patientModel = definition->GetGameObject();
  Transform* model = definition->GetTransform();
  // The parent and the local pose must be read before SetParent, which changes what the local
  // values are relative to.
  m_modelParent = model->Parent();
  m_modelLocalPosition = model->LocalPosition();
  m_modelLocalRotation = model->LocalRotation();
  model->SetParent(table->GetTransform(), true);
}

void CT_ActionProvider::LayOntoCTJob::RestoreModel() {
  GameObject* model = patientModel.Get();
  if (model == nullptr) return;
  // Cleared at once, so a second call, such as the one at the finish after stage 4 has restored
  // the model, returns early and does not move it again.
  patientModel = nullptr;
  Transform* parent = m_modelParent.Get();
  // If the former parent is gone, the model goes directly under the patient.
  if (parent == nullptr && agent.Get() != nullptr) parent = agent.Get()->GetTransform();
  if (parent == nullptr) return;
  // Back where it was on the patient, wherever the table has taken it.
  model->GetTransform()->SetParent(parent, true);
  // Local values count relative to the parent, so they are set only after the parent is back.
  model->GetTransform()->SetLocalPosition(m_modelLocalPosition);
  model->GetTransform()->SetLocalRotation(m_modelLocalRotation);
}

// ---- LayOntoXRayJob ----------------------------------------------------------------

XRay_ActionProvider::LayOntoXRayJob::LayOntoXRayJob(::MoveTarget* target, GameObject* device, Transform* laydown)
    : moveTarget(target), xray(device), laydownTarget(laydown) {}

bool XRay_ActionProvider::LayOntoXRayJob::StartDevice() {
  xrayAnim = AnimatorOf(xray.Get());
  return true;
}

Ptr<NPCAction> XRay_ActionProvider::LayOntoXRayJob::OnGetNext() {
  // This job has one stage less than the scanner's, so PerFrame ends it at 4.
  return WalkTurnAnimate(moveTarget.Get(), "LayDown", 4);
}

void XRay_ActionProvider::LayOntoXRayJob::PerFrame() {
  Animator* device = xrayAnim.Get();
  switch (stateIndex) {
    case 2:
      if (LieDownOnto(laydownTarget.Get())) Stage(3);
      break;
    case 3:
      SetTrigger(device, "spinn");
      // InState is false for a null animator, so device can be used directly inside this branch.
      if (InState(device, "Idle")) {
        // A trigger left set would start the next spin without a patient.
        device->ResetTrigger("spinn");
        Stage(4);
        return;
      }
      GiveUpWaitingFor("Idle");
      break;
    default: break;
  }
}

// ---- GoIntoLungcabinJob ------------------------------------------------------------

Lung_ActionProvider::GoIntoLungcabinJob::GoIntoLungcabinJob(::MoveTarget* target, ::MoveTarget* sitPosition,
                                                            GameObject* cabin)
    : moveTarget(target), cabinSitPosition(sitPosition), lungcabin(cabin) {}

bool Lung_ActionProvider::GoIntoLungcabinJob::StartDevice() {
  return TakeCabin(lungcabin.Get(), lungcabinAnim);
}

Ptr<NPCAction> Lung_ActionProvider::GoIntoLungcabinJob::OnGetNext() {
  // The stages -1 to 4 each hand out one action and stage 5 finishes; the job advances through its
  // actions alone, with no WAIT in between.
  if (IsCanceled()) return FINISH;
  ::MoveTarget* seat = cabinSitPosition.Get();
  switch (stateIndex) {
    case -1:
      Stage(0);
      // Triggered together with the walk to the cabin, so the door opens while the patient is on
      // the way.
      SetTrigger(lungcabinAnim.Get(), "openDoor");
      return std::make_shared<MoveAction>(moveTarget.Get(), nullptr);
    case 0: Stage(1); return std::make_shared<TurnToObjectAction>(seat != nullptr ? seat->GetGameObject() : nullptr);
    case 1: Stage(2); return std::make_shared<MoveAction>(seat, nullptr);
    case 2:
      Stage(3);
      // The walk to the seat was handed out in the stage before, so the door closes behind the
      // patient, along with the last turn.
      SetTrigger(lungcabinAnim.Get(), "closeDoor");
      return std::make_shared<TurnToAction>(seat);
    case 3: Stage(4); return std::make_shared<AnimationAction>("Sit");
    case 4: Stage(5); return std::make_shared<WaitAction>(kSeatedSeconds);
    default: return FINISH;
  }
}

// ---- LeaveLungcabinJob -------------------------------------------------------------

Lung_ActionProvider::LeaveLungcabinJob::LeaveLungcabinJob(::MoveTarget* target, GameObject* cabin)
    : moveTarget(target), lungcabin(cabin) {}

bool Lung_ActionProvider::LeaveLungcabinJob::StartDevice() {
  return TakeCabin(lungcabin.Get(), lungcabinAnim);
}

Ptr<NPCAction> Lung_ActionProvider::LeaveLungcabinJob::OnGetNext() {
  if (IsCanceled()) return FINISH;
  ::MoveTarget* exit = moveTarget.Get();
  switch (stateIndex) {
    // The stop action comes first, before the patient is turned to the exit and walks out.
    case -1: Stage(0); return std::make_shared<AnimationStopAction>();
    case 0:
      Stage(1);
      SetTrigger(lungcabinAnim.Get(), "openDoor");
      return std::make_shared<TurnToObjectAction>(exit != nullptr ? exit->GetGameObject() : nullptr);
    case 1: Stage(2); return std::make_shared<MoveAction>(exit, nullptr);
    default: return FINISH;
  }
}

void Lung_ActionProvider::LeaveLungcabinJob::OnFinish() {
  // Closed at the finish and not in a stage, because stage 1 only hands out the walk to the exit.
  // The base call must stay, as it restores the model.
  SetTrigger(lungcabinAnim.Get(), "closeDoor");
  DeviceJob::OnFinish();
}

// ---- UseErgometerJob ---------------------------------------------------------------

bool Ergo_ActionProvider::UseErgometerJob::StartDevice() {
  // The devices are looked up by name at each start. Each failed step below has ended the job
  // before it returns false.
  GameObject* ergometer = FindDevice(kErgometerName);
  if (ergometer == nullptr) return false;
  GameObject* seat = FindDevice(kSeatName);
  if (seat == nullptr) return false;
  ergoAnimator = AnimatorOf(ergometer);
  sitTarget = seat->GetTransform()->Find(kSitTargetName);
  if (!sitTarget) {
    Log::Error(TypeName() + ": the scene object " + std::string(kSeatName) + " has no child " + kSitTargetName +
               "; the job ends");
    End();
    return false;
  }
  m_timer = 0.0f;
  SetFloat(ergoAnimator.Get(), "timer", 0.0f);
  return true;
}

Ptr<NPCAction> Ergo_ActionProvider::UseErgometerJob::OnGetNext() {
  return WalkTurnAnimate(moveTarget.Get(), "Ergometer", 5);
}

void Ergo_ActionProvider::UseErgometerJob::PerFrame() {
  Animator* body = patientAnim.Get();
  Animator* ergometer = ergoAnimator.Get();
  // The stages in the order 2, 3, 4: a stage entered now is worked now.
  if (stateIndex == 2) {
    if (InState(body, "mount_ergometer")) {
      // A normalized time of 1 means the mount animation has played through once. The pedals and
      // the rider are then both started from time 0 in the same frame, which keeps them in step.
      // Before that, the body is drawn to the seat between 50 and 83 percent of the animation.
      if (body->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1.0f) {
        if (ergometer != nullptr) ergometer->Play("Base Layer.pedal_spin_start", -1, 0.0f);
        body->Play("Ergometer.riding_start", -1, 0.0f);
        Stage(3);
      } else {
        Match(body, sitTarget.Get(), platform::engine::AvatarTarget::Body, 0.5f, 0.83f);
      }
    }
    // The stage is tested again because the block above may just have moved on to 3, where the
    // mount no longer has to be waited for.
    if (stateIndex == 2 && GiveUpWaitingFor("mount_ergometer")) return;
  }
  if (stateIndex == 3) {
    m_timer += platform::engine::Time::DeltaTime();
    // The ergometer's timer parameter follows m_timer on each frame of the ride.
    SetFloat(ergometer, "timer", m_timer);
    if (m_timer >= kRideSeconds) {
      // Rider and ergometer get their end triggers in the same frame, so neither goes on without
      // the other.
      SetTrigger(body, "EndErgoMove");
      SetTrigger(ergometer, "end_move");
      Stage(4);
    }
  }
  if (stateIndex == 4) {
    // The ride is over only when the patient's animator is back in Locomotion; stage 5 then lets
    // OnGetNext answer FINISH.
    if (InState(body, "Locomotion")) {
      Stage(5);
      return;
    }
    GiveUpWaitingFor("Locomotion");
  }
}
