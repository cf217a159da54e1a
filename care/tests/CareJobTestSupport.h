#pragma once

// A scene for the care jobs: the action manager's scene with a real staff
// pool as the ward pool, the care job makers, a ward with one bed, a patient
// lying in it whose case runs, and walking nurses made from the nurse
// template.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "care/CareContent.h"
#include "care/CareJobs.h"
#include "care/JobMakers.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/ResuscitateJob.h"
#include "care/TreatPatientJob.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/PathfindingController.h"
#include "hospital/Bed.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"

namespace carejobtest {

class CareJobScene : public amtest::ActionManagerFixture {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    RegisterCareContent();
    JobMakers::Reset();
    RegisterCareJobMakers();
    staff = MakeComponent<NurseManagerLogic>("StaffPool");
    pool->GetGameObject()->GetComponent<NurseManager>()->NurseManagerLogic = staff;
    ward = MakeWard("Station", {"Bett1"});
    bed = ward.beds.front();
    patient = StartedPatient();
    patient->SetBed(bed);
    manager = ManagerOf(patient);
    manager->debug = true;
    Run();
  }
  void TearDown() override {
    JobMakers::Reset();
    ActionManagerFixture::TearDown();
  }

  // A nurse of the staff pool from the nurse template at position; it
  // starts working with the next frames.
  Nurse* MakeNurse(const std::string& name, const platform::engine::Vector3& position = {3.0f, 0.0f, 3.0f}) {
    platform::engine::GameObject* go = UniqueIDManager::Instance()->Instantiate(
        kNurseTemplate, position, platform::engine::Quaternion::Identity(), nullptr);
    go->SetName(name);
    auto* nurse = go->GetComponent<Nurse>();
    nurse->SetNurseManagerLogic(staff);
    staff->AddAssignedNurse(nurse);
    return nurse;
  }

  // A nurse action of id queued on the patient through its action manager
  // (the ward pool wraps it in a treatment job).
  Ptr<ActionData> Queue(const std::string& id, int priority = 0, int duration = 5) {
    const Ptr<ActionData> action = manager->CreateAction(amtest::Order(id, Practitioners::Nurse, duration));
    action->SetPriority(priority);
    EXPECT_TRUE(manager->QueueAction(action, player));
    return action;
  }

  // Frames until done answers true, at most maxFrames; answers done().
  template <class F>
  static bool RunUntil(F done, int maxFrames = 1500) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }

  // The nurse's current action as T (null when it is none or another).
  template <class T>
  static std::shared_ptr<T> Current(const Nurse* nurse) {
    return std::dynamic_pointer_cast<T>(nurse->currentAction);
  }
  // The state the job's machine entered last.
  static std::string StateOf(const Ptr<TreatPatientJob>& job) {
    return job != nullptr && job->jsm != nullptr ? job->jsm->CurrentState() : std::string();
  }
  static bool Visited(const Ptr<TreatPatientJob>& job, const std::string& state) {
    const auto& h = job->jsm->History;
    return std::find(h.begin(), h.end(), state) != h.end();
  }
  // The nurse stands in its locomotion state (no care animation runs).
  static bool InLocomotion(const Nurse* nurse) {
    const auto* walker = nurse->GetComponent<PathfindingController>();
    return walker != nullptr && walker->IsInLocomotionState();
  }
  // The nurse places of the bed.
  std::vector<MoveTarget*> Places() const {
    return {bed->MoveTargetNurse.Get(), bed->MoveTargetNurse2.Get(), bed->MoveTargetNurse3.Get()};
  }
  // The queued treatment jobs of the staff pool.
  std::vector<Ptr<TreatPatientJob>> QueuedJobs() const {
    std::vector<Ptr<TreatPatientJob>> jobs;
    for (const auto& j : staff->outstandingJobs)
      if (auto t = std::dynamic_pointer_cast<TreatPatientJob>(j)) jobs.push_back(t);
    return jobs;
  }

  NurseManagerLogic* staff = nullptr;
  Ward ward;
  Bed* bed = nullptr;
  PatientController* patient = nullptr;
  ActionManager* manager = nullptr;
};

// The full road of a treatment job, in order.
inline const std::vector<std::string> kFullRoad = {
    "Start", "CheckIfTreatmentPossible", "CheckJobPriority", "TurnTo", "Anim", "NurseAction",
    "AnimStop", "ReleaseMT", "Check", "Finish"};

}  // namespace carejobtest
