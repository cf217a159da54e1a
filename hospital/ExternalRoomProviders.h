#pragma once

// The providers of the external examination rooms and the device sequences
// they hand out: lying down on the scanner table and riding into the
// computed tomograph, lying under the X-ray device, sitting in the
// lung-function cabin, pedalling on the ergometer, and a colleague's
// endoscopy at the bed.

#include <string>

#include "characters/NPCAction.h"
#include "hospital/ExternalRoom.h"
#include "platform/core/Reflectable.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/ScriptBehaviour.h"
#include "platform/engine/Vector3.h"

class Bed;
class MoveTarget;
class PatientController;
class PatientProperties;
class TimeManager;

namespace platform::engine {
class Animator;
class GameObject;
class Transform;
}  // namespace platform::engine

// What the device jobs share: the stage, the patient's references looked up
// at start, the per-frame work run before the base's update, and the
// give-up rule for an animator state that never comes.
class DeviceJob : public Job {
public:
  // How long a stage waits for an animator state, in game seconds.
  static constexpr int kStateTimeoutSeconds = 30;

  // The stage; -1 before the first next-action answer (saved).
  int stateIndex = -1;
  platform::engine::Handle<PatientController> patient;
  platform::engine::Handle<platform::engine::Animator> patientAnim;
  platform::engine::Handle<PatientProperties> props;

  // Looks up the references, then the job's own start (StartDevice).
  void OnStart() override;
  // The per-frame work, then the base's update.
  void OnUpdate() override;
  // Puts the patient's model back, then the base's cancel.
  void OnCancel() override;
  void OnAbort() override;
  void OnFinish() override;

protected:
  // The job's own part of the start; false when the job has finished.
  virtual bool StartDevice() { return true; }
  // Stage work of one frame (not called once cancelled or ended).
  virtual void PerFrame() {}
  // Puts the patient's model back on the patient where the job moved it.
  virtual void RestoreModel() {}

  // The current state of the first layer of an animator is name.
  static bool InState(platform::engine::Animator* animator, const char* name);
  // Counts the game seconds the current stage has waited for the state;
  // after kStateTimeoutSeconds it logs an error naming the job and the
  // state, puts the model back and finishes the job, and answers true.
  bool GiveUpWaitingFor(const char* state);
  // The scene object of that name; none with an error naming it (and the
  // job finishes).
  platform::engine::GameObject* FindDevice(const char* name);
  // The next-action answers of the scanner, X-ray and ergometer jobs:
  // -1 walk to place (stage 0), 0 turn to its facing (1), 1 the animation
  // trigger (2), lastStage the end; a cancelled job ends; any other stage
  // waits a frame.
  Ptr<NPCAction> WalkTurnAnimate(::MoveTarget* place, const char* trigger, int lastStage);
  // The lying down of the scanner and X-ray jobs: while the patient plays
  // "stand_to_lying_down2" its root is matched onto laydown (0.2 to 0.83);
  // true once it lies ("laying_idle_1"), else the wait for that state.
  bool LieDownOnto(platform::engine::Transform* laydown);
  // The lung cabin's animator into cabinAnim when not set; without a cabin
  // an error and the job finishes (false).
  bool TakeCabin(platform::engine::GameObject* cabin, platform::engine::Handle<platform::engine::Animator>& cabinAnim);
  // Advances to stage next (the state wait starts again).
  void Stage(int next);
  // Finishes the job unless it has ended already.
  void End();

private:
  int m_waitStage = -2;
  int m_waitStart = 0;
  float m_waitEngineSeconds = 0.0f;
  platform::engine::Handle<TimeManager> m_clock;
};

// The computed-tomography room.
class CT_ActionProvider : public platform::engine::ScriptBehaviour,
                          public platform::Reflectable,
                          public IExternalRoomActionProvider {
public:
  // Walk to the table, turn, lie down (matched onto laydownTarget), ride
  // into the scanner with the table for 30 s of engine time, and finish
  // once the scanner is back in "Idle".
  class LayOntoCTJob : public DeviceJob {
  public:
    static constexpr float kScanSeconds = 30.0f;

    platform::engine::Handle<::MoveTarget> moveTarget;
    platform::engine::Handle<platform::engine::GameObject> ctScanner;
    platform::engine::Handle<platform::engine::GameObject> ctScannerBed;
    platform::engine::Handle<platform::engine::Transform> laydownTarget;
    platform::engine::Handle<platform::engine::Animator> ctScannerAnim;
    // The patient's model while it rides under the table.
    platform::engine::Handle<platform::engine::GameObject> patientModel;

    LayOntoCTJob() = default;
    LayOntoCTJob(::MoveTarget* target, platform::engine::GameObject* scanner, platform::engine::GameObject* scannerBed,
                 platform::engine::Transform* laydown);

    Ptr<NPCAction> OnGetNext() override;

  protected:
    bool StartDevice() override;
    void PerFrame() override;
    void RestoreModel() override;

  private:
    // Re-parents the patient's model under the table, keeping its world
    // placement, and remembers where it sat on the patient.
    void RideWithTable();

    bool m_modelMoved = false;
    float m_timer = 0.0f;
    platform::engine::Handle<platform::engine::Transform> m_modelParent;
    platform::engine::Vector3 m_modelLocalPosition;
    platform::engine::Quaternion m_modelLocalRotation;
  };

  platform::engine::Handle<platform::engine::GameObject> ctScanner;
  platform::engine::Handle<platform::engine::GameObject> ctScannerBed;
  platform::engine::Handle<platform::engine::Transform> laydownTarget;
  // The bed of the patient of the last begin call.
  platform::engine::Handle<Bed> patientBed;

  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) override;
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) override;
};

// The X-ray room.
class XRay_ActionProvider : public platform::engine::ScriptBehaviour,
                          public platform::Reflectable,
                          public IExternalRoomActionProvider {
public:
  // Walk to the device, turn, lie down (matched onto laydownTarget), let
  // the device spin until it is back in "Idle".
  class LayOntoXRayJob : public DeviceJob {
  public:
    platform::engine::Handle<::MoveTarget> moveTarget;
    platform::engine::Handle<platform::engine::GameObject> xray;
    platform::engine::Handle<platform::engine::Transform> laydownTarget;
    platform::engine::Handle<platform::engine::Animator> xrayAnim;

    LayOntoXRayJob() = default;
    LayOntoXRayJob(::MoveTarget* target, platform::engine::GameObject* device, platform::engine::Transform* laydown);

    Ptr<NPCAction> OnGetNext() override;

  protected:
    bool StartDevice() override;
    void PerFrame() override;
  };

  platform::engine::Handle<platform::engine::GameObject> xray;
  platform::engine::Handle<platform::engine::Transform> laydownTarget;
  platform::engine::Handle<Bed> patientBed;

  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) override;
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) override;
};

// The lung-function room with its cabin.
class Lung_ActionProvider : public platform::engine::ScriptBehaviour,
                          public platform::Reflectable,
                          public IExternalRoomActionProvider {
public:
  static constexpr const char* kCabinName = "SM_Lungcabin_low";
  static constexpr int kSeatedSeconds = 60;

  // Opens the door, walks in, closes the door, sits for 60 game seconds.
  class GoIntoLungcabinJob : public DeviceJob {
  public:
    platform::engine::Handle<::MoveTarget> moveTarget;
    platform::engine::Handle<::MoveTarget> cabinSitPosition;
    platform::engine::Handle<platform::engine::GameObject> lungcabin;
    platform::engine::Handle<platform::engine::Animator> lungcabinAnim;

    GoIntoLungcabinJob() = default;
    GoIntoLungcabinJob(::MoveTarget* target, ::MoveTarget* sitPosition, platform::engine::GameObject* cabin);

    Ptr<NPCAction> OnGetNext() override;

  protected:
    bool StartDevice() override;
  };

  // Stands up, opens the door, walks out; the door closes when it ends.
  class LeaveLungcabinJob : public DeviceJob {
  public:
    platform::engine::Handle<::MoveTarget> moveTarget;
    platform::engine::Handle<platform::engine::GameObject> lungcabin;
    platform::engine::Handle<platform::engine::Animator> lungcabinAnim;

    LeaveLungcabinJob() = default;
    LeaveLungcabinJob(::MoveTarget* target, platform::engine::GameObject* cabin);

    Ptr<NPCAction> OnGetNext() override;
    // Closes the cabin door, then the base's finish.
    void OnFinish() override;

  protected:
    bool StartDevice() override;
  };

  platform::engine::Handle<::MoveTarget> cabinSitPosition;
  platform::engine::Handle<Bed> patientBed;
  platform::engine::Handle<platform::engine::GameObject> lungCabin;

  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) override;
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) override;
};

// The endoscopy done by a colleague at the patient's bed.
class Öso_ActionProvider : public platform::engine::ScriptBehaviour,
                          public platform::Reflectable,
                          public IExternalRoomActionProvider {
public:
  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) override;
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) override;
};

// The ergometer room.
class Ergo_ActionProvider : public platform::engine::ScriptBehaviour,
                          public platform::Reflectable,
                          public IExternalRoomActionProvider {
public:
  static constexpr const char* kErgometerName = "SM_Ergometer_low";
  static constexpr const char* kSeatName = "PM_Ergometer_low";
  static constexpr const char* kSitTargetName = "sitTarget";

  // Walks to the ergometer, turns, mounts it (matched onto its sitTarget),
  // pedals for 30 s of engine time, dismounts.
  class UseErgometerJob : public DeviceJob {
  public:
    static constexpr float kRideSeconds = 30.0f;

    platform::engine::Handle<::MoveTarget> moveTarget;
    platform::engine::Handle<platform::engine::Transform> sitTarget;
    platform::engine::Handle<platform::engine::Animator> ergoAnimator;

    UseErgometerJob() = default;
    explicit UseErgometerJob(::MoveTarget* target) : moveTarget(target) {}

    Ptr<NPCAction> OnGetNext() override;

  protected:
    bool StartDevice() override;
    void PerFrame() override;

  private:
    float m_timer = 0.0f;
  };

  platform::engine::Handle<Bed> patientBed;

  Ptr<NPCAction> BeginExternalRoomAction(ExternalRoom* room, NPC* patient) override;
  Ptr<NPCAction> EndExternalRoomAction(ExternalRoom* room, NPC* patient) override;
};

// A component of the X-ray room kept for its place in the scene; it does
// nothing and is no provider.
class Röntgen_ActionProvider : public platform::engine::ScriptBehaviour, public platform::Reflectable {};

// The patient's bed, or none with an error naming the provider.
Bed* PatientBedOf(NPC* patient, const char* provider);
