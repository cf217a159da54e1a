#pragma once

// A fixture for the tests of patients, the patient registry and the bed
// jobs: the small hospital scene with a floor to walk on, a game clock and
// the registry, and helpers that make patients with a case and bring a bed
// onto a spot as a porter would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/TimeManager.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "characters/MoveTarget.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/PatientTypes.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

namespace hosptest {

class PatientFixture : public HospitalScene {
protected:
  void SetUp() override {
    HospitalScene::SetUp();
    Hospital::Directory::Reset();
    PatientTemplateHooks::Reset();
    RegisterPatientContent();
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(-20.0f, -20.0f, 40.0f, 40.0f, 0.0f));
    clock = platform::engine::GameObject::Create("Clock")->AddComponent<TimeManager>();
    registry = platform::engine::GameObject::Create("PatientManager")->AddComponent<PatientManager>();
  }
  void TearDown() override {
    PatientTemplateHooks::Reset();
    HospitalScene::TearDown();
  }

  // A patient made from the patient template at position, with a case
  // whose patient is named "<first> <last>" and carries patientId; its case
  // is bound (so it is active).
  static PatientController* MakePatient(const std::string& patientId, const platform::engine::Vector3& position = {},
                                        const std::string& first = "Erika", const std::string& last = "Muster") {
    platform::engine::GameObject* go = Make(PatientController::kTemplate, position);
    auto* patient = go->GetComponent<PatientController>();
    auto c = std::make_shared<Case>();
    c->CaseData()->Patient()->SetPatientID(patientId);
    c->CaseData()->Patient()->SetFirstName(first);
    c->CaseData()->Patient()->SetLastName(last);
    patient->SetCase(c);
    return patient;
  }

  // A bed brought onto the spot by hand, as a porter's chain ends: on its
  // way, arrived, home again below the spot's room. One frame runs.
  static Bed* BringBed(BedParking* spot) {
    Bed* bed = MakeBed(spot->BedName, nullptr, spot->GetTransform()->Position());
    Frames(1);
    bed->RoomTarget = spot;
    spot->SetBedIsOnTheWay(bed);
    spot->ReachedTarget(bed);
    bed->GetTransform()->SetParent(spot->GetTransform()->Parent());
    return bed;
  }

  TimeManager* clock = nullptr;
  PatientManager* registry = nullptr;
};

}  // namespace hosptest
