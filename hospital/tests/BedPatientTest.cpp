// The bed and its spot with patients: the patient link, bed assignments and
// the tap rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/UniqueIDManager.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "game/core/Clickable.h"
#include "game/core/GlobalVariables.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/PatientController.h"
#include "hospital/PatientManager.h"
#include "hospital/tests/HospitalSceneSupport.h"
#include "platform/engine/GameObject.h"

using platform::engine::GameObject;

namespace {

// The second bed of the ward is the control in these tests: what happens to bed must not show on
// ward.beds[1].
class BedPatientTest : public hosptest::HospitalScene {
public:
  void SetUp() override {
    HospitalScene::SetUp();
    registry = GameObject::Create("PatientManager")->AddComponent<PatientManager>();
    ward = MakeWard("Notaufnahme", {"Bett 1", "Bett 2"});
    bed = ward.beds[0];
  }
  // A patient with a case whose patient carries the id; a mover lets it
  // occupy places.
  static PatientController* MakePatient(const std::string& id) {
    GameObject* go = GameObject::Create("Patient " + id);
    go->AddComponent<Move>();
    auto* patient = go->AddComponent<PatientController>();
    auto c = std::make_shared<Case>();
    // The id goes into the case before SetCase, so the patient is never handed a case that still
    // lacks it.
    c->CaseData()->Patient()->SetPatientID(id);
    patient->SetCase(c);
    return patient;
  }

  PatientManager* registry = nullptr;
  Ward ward;
  Bed* bed = nullptr;
};

TEST_F(BedPatientTest, ABedWhoseAssignmentStillNamesItIsNotEmpty) {
  PatientController* patient = MakePatient("P1");
  // This second room holds a bed that is also called "Bett 1", so a lookup by bed name alone would
  // wrongly find the patient there.
  Ward other = MakeWard("Beobachtung", {"Bett 1"}, true, {}, {30.0f, 0.0f, 0.0f});
  // Assigning neither moves the patient nor locks the patient place. That is why Patient() stays
  // null and the place stays free while Empty() is already false.
  registry->AssignToBed(patient, ward.room, "Bett 1");
  ASSERT_NE(registry->GetAssignment(patient), nullptr);

  // Nobody lies in it, nobody is on the way: the assignment alone keeps it.
  EXPECT_EQ(bed->Patient(), nullptr);
  EXPECT_TRUE(bed->MoveTargetPatient->Free());
  EXPECT_FALSE(bed->Empty());
  EXPECT_EQ(ward.spots[0]->AssignedPatient(), patient);
  EXPECT_FALSE(GlobalVariables::NoAssignmentsCheck(*bed));
  // Keyed by room and bed name: the other bed of the room and the bed of the
  // same name in another room stay empty.
  EXPECT_TRUE(ward.beds[1]->Empty());
  EXPECT_EQ(ward.spots[1]->AssignedPatient(), nullptr);
  EXPECT_TRUE(other.beds[0]->Empty());
  EXPECT_EQ(other.spots[0]->AssignedPatient(), nullptr);

  registry->RemoveAssignment(patient);
  EXPECT_TRUE(bed->Empty());
  EXPECT_EQ(ward.spots[0]->AssignedPatient(), nullptr);
}

TEST_F(BedPatientTest, ThePatientLinkIsToldToBothEndsAndBreaksWithTheBed) {
  PatientController* patient = MakePatient("P2");
  patient->SetBed(bed);
  EXPECT_EQ(bed->Patient(), patient);
  EXPECT_TRUE(bed->HasPatient());
  EXPECT_FALSE(bed->Empty());
  // The first bed has a patient, so the search passes over it and gives the second one. The empty
  // list asks for no room tag.
  EXPECT_EQ(GlobalVariables::Instance()->GetFreeBed({}), ward.beds[1]);

  // The frame after Destroy lets the removal take effect before the patient's side of the link and
  // the spot are read.
  UniqueIDManager::Instance()->Destroy(bed);
  Frames(1);
  EXPECT_EQ(patient->Bed(), nullptr);
  EXPECT_EQ(ward.spots[0]->State(), BedParkingState::Empty);
}

// The opposite direction of the link: here the patient's object goes, and the bed must drop its
// pointer and count as empty again.
TEST_F(BedPatientTest, ADestroyedPatientLeavesItsBed) {
  PatientController* patient = MakePatient("P3");
  patient->SetBed(bed);
  platform::engine::Object::Destroy(patient->GetGameObject());
  Frames(1);
  EXPECT_EQ(bed->Patient(), nullptr);
  EXPECT_TRUE(bed->Empty());
}

// The conditions are broken one at a time, and each is restored before the next, so every refusal
// has a single cause. Death comes last because nothing afterwards needs the patient alive.
TEST_F(BedPatientTest, TappingTheBedNeedsALivingPatientAFreeDoctorPlaceAndTheBedHome) {
  auto* clickable = bed->GetComponent<Clickable>();
  ASSERT_NE(clickable, nullptr);
  EXPECT_FALSE(clickable->IsClickable()) << "no patient";
  PatientController* patient = MakePatient("P4");
  patient->SetBed(bed);
  EXPECT_TRUE(clickable->IsClickable());

  Move* doctor = Occupy(bed->MoveTargetDoc.Get(), "Doktor");
  EXPECT_FALSE(clickable->IsClickable()) << "doctor place taken";
  bed->MoveTargetDoc->Release();
  (void)doctor;

  bed->SetIsExtern(true);
  EXPECT_FALSE(clickable->IsClickable()) << "bed away";
  bed->SetIsExtern(false);

  patient->Patient_Data()->SetAlive(PatientData::AliveState::Dead);
  EXPECT_FALSE(clickable->IsClickable()) << "patient dead";
}

}  // namespace
