#pragma once

// Doctor: a colleague doctor, a staff character that takes care of patients
// on its own through the case solver.

#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "characters/JSM.h"
#include "characters/NPCAction.h"
#include "hospital/Staff.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signals.h"

class AutoSolver;
class BWKEventArgs;
class MoveTarget;
class PatientController;
class ScenarioData;
namespace platform::engine {
class GameObject;
}
namespace platform {
class TypeModule;
}

// A colleague doctor. After each scenario start it counts down
// stats.TimeBetweenPatients seconds of engine time; then, whenever it has no
// current action, it picks a patient the case solver reports as needing
// treatment (FindAPatient), walks to a free nurse place at its bed, treats
// for a while and lets the solver perform one correct step of the case
// (DoctorJob), and releases the patient once the case has reached its end.
// Between patients it idles at an idle target of stats.idleTags. A patient
// stays attended by it until the patient leaves the hospital.
class Doctor : public Staff {
public:
  // The doctor's settings, edited in the scene.
  class DoctorStats : public platform::Reflectable {
  public:
    // Seconds of engine time between two patients.
    int TimeBetweenPatients = 120;
    // How many assigned patients the doctor keeps before it takes no new
    // one (it may end with one more, see FindAPatient).
    int NumConcurrentPatients = 2;
    // Whether, preferring caseTags and finding none idle, the doctor takes
    // only untagged cases (true) or any idle case (false).
    bool treatPatientsWithoutTag = true;
    // Case tags the doctor prefers.
    std::vector<std::string> caseTags;
    // Idle-target tags where the doctor idles (empty: any).
    std::vector<std::string> idleTags;
  };

  // One visit at a patient's bed: walk to the nurse place, turn to the
  // patient, treat for 20 game seconds, one case step through the solver,
  // free the place, the release through the solver, the character check.
  // A cancel (or abort) of a running step goes on at "StopAnimation".
  //
  // Saved: the framework action record, the patient, the place and the
  // solver as references, and the machine's position (states, history,
  // cancel flag); a loaded job builds its states again and goes on where
  // it stood.
  class DoctorJob : public Job {
  public:
    JSM jsm;
    platform::engine::Handle<PatientController> Patient;

    DoctorJob() = default;
    DoctorJob(MoveTarget* nurseSpot, PatientController* patient, AutoSolver* solver);

    // False, with the log line "Treatment of patient not allowed:
    // skipping!", when the doctor place of the patient's bed is occupied
    // or the patient blocks staff from treating; also false (with a
    // warning naming the reason, then that line) for a patient gone,
    // inactive or no longer among the registry's active patients (sent
    // away, still in its bed), or without bed.
    static bool ActionAllowed(PatientController* patient);

    Ptr<XmlData> Save() override;
    void Load(const Ptr<XmlData>& data) override;

    static void Describe(platform::TypeModule& m);

    // The nurse place the visit walks to and frees.
    MoveTarget* GetSpot() const { return spot.Get(); }

  protected:
    void OnAbort() override;
    void OnCancel() override;
    Ptr<NPCAction> OnGetNext() override;

  private:
    // Builds the states (in the constructor, and again after a load).
    void Build();
    // The lambda steps: the case step and the release, each only when
    // ActionAllowed holds for the patient.
    void TreatStep();
    void ReleaseStep();
    // The agent as the doctor the solver orders in the name of; none (with
    // an error) for an agent that is no game character.
    KOVANT_NPC* AgentDoctor() const;

    platform::engine::Handle<MoveTarget> spot;
    platform::engine::Handle<AutoSolver> solver;
    // What the doctor turns to: the bed's patient at construction.
    platform::engine::Handle<platform::engine::GameObject> turnTarget;
  };

  DoctorStats stats;
  platform::engine::Handle<::AutoSolver> autoSolver;
  // The patients this doctor attends who still need treatment, rebuilt at
  // every patient search (the solver's order), reordered by the staff menu.
  std::vector<platform::engine::Handle<PatientController>> AssignedPatients;
  float timeTillNextPatient = 0.0f;
  bool readyForNextPatient = false;

  // The patient to treat next, or none (see the class comment).
  PatientController* FindAPatient();
  // The patients of `patients` the doctor may visit now.
  std::vector<PatientController*> GetIdlePatients(const std::vector<PatientController*>& patients) const;
  // Moves patient to index prio of AssignedPatients (logged).
  void SetPatientPriority(PatientController* patient, int prio);

  void DoSomething() override;
  void OnSelected() override;
  void OnDeselected() override;

  static void Describe(platform::TypeModule& m);

protected:
  // Starts the creation routine.
  void Start() override;
  // Unregisters from the DoctorManager and removes the bus and signal
  // listeners, then the base destruction hook.
  void OnDestroy() override;

private:
  // The creation steps (see the class comment).
  platform::engine::Routine Create();
  // The countdown: engine time, once per frame, until
  // timeTillNextPatient is used up; then readyForNextPatient.
  platform::engine::Routine CountDown();
  // The scenario's start and stop signals.
  void OnScenarioStarted(Ptr<ScenarioData> scenario);
  void OnScenarioStopped(Ptr<ScenarioData> scenario);
  // (Re)starts and stops the countdown routine (nextPatientCR).
  void StartCountdown();
  void StopCountdown();
  // The scene's case solver; none when there is none (nothing is created).
  static ::AutoSolver* FindSolver();
  // Idling: the idle job of the fixture at a random idle target of
  // stats.idleTags, else a wait of one game second.
  void Idle();
  // The bus event: forgets the patient and cancels a visit to it.
  void OnPatientLeftHospital(BWKEventArgs& e);
  BWKDelegate LeftListener();
  // The full names of AssignedPatients, each followed by "; ".
  std::string AssignedNames() const;

  platform::engine::Coroutine nextPatientCR;
  platform::engine::SignalListenerId m_startedListener = 0;
  platform::engine::SignalListenerId m_stoppedListener = 0;
  bool m_listening = false;
  bool m_registered = false;
};
