#pragma once

// A fixture for the tests of emergencies: the patient scene with the
// ambulance spawn place of the registry, helpers that bring an emergency in
// on its stretcher and the place the ambulance crew leaves by.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "characters/MoveTarget.h"
#include "game/core/DisableRenderer.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/BedTransport.h"
#include "hospital/PatientManager.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"

namespace hosptest {

class EmergencyFixture : public PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterBedTransportTypes();
    platform::engine::GameObject* spawnPos = platform::engine::GameObject::Create("AmbulanceSpawnPos");
    spawnPos->GetTransform()->SetPosition({-8.0f, 0.0f, -8.0f});
    registry->AmbulanceSpawnPos = spawnPos;
  }
  void TearDown() override {
    AmbulanceCrew::Reset();
    PatientFixture::TearDown();
  }

  // Runs frames until done holds, at most that many; answers whether it held.
  static bool RunUntil(const std::function<bool()>& done, int frames = 1200) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }

  // The place "AmbulancePos" the crew leaves by, at position.
  static MoveTarget* MakeAmbulancePos(const platform::engine::Vector3& position) {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(TreatmentRoom::kAmbulancePosName);
    go->GetTransform()->SetPosition(position);
    auto* place = go->AddComponent<MoveTarget>();
    place->Target = go->GetTransform();
    return place;
  }

  // An emergency patient of the arrival type whose case gives seconds until
  // arrival; walks == false keeps it from doing anything (it never lies down).
  static PatientController* Emergency(const std::string& id, const std::string& arrival, int seconds,
                                      bool walks = true, const std::string& first = "Erika",
                                      const std::string& last = "Muster") {
    PatientController* patient = MakePatient(id, {-4.0f, 0.0f, -6.0f}, first, last);
    patient->CaseData()->SetArrivalType(arrival);
    patient->Patient_Data()->SetTimeTillERArrival(seconds);
    patient->StateMaschineRunning = walks;
    return patient;
  }

  // Runs the routine that brings the emergency in to its end, with the game
  // clock held, so no countdown second passes meanwhile.
  void BringIn(PatientController* patient) {
    clock->PauseClock = true;
    platform::engine::Coroutine routine = registry->StartCoroutine(registry->CreateEmergencyPatient(patient));
    EXPECT_TRUE(RunUntil([&] { return !routine.IsRunning(); }, 120));
    clock->PauseClock = false;
  }

  // Brings the emergency in and lets it lie down on its stretcher, the
  // clock held throughout.
  void BringInLying(PatientController* patient) {
    BringIn(patient);
    clock->PauseClock = true;
    EXPECT_TRUE(RunUntil([&] { return patient->Bed() != nullptr; }));
    clock->PauseClock = false;
  }

  static bool IsHidden(const platform::engine::GameObject* object) {
    const auto* hider = object->GetComponent<DisableRenderer>();
    return hider != nullptr && hider->Hidden();
  }
};

}  // namespace hosptest
