/*
 * Loads the device animator controllers, builds whole rooms with BuildExternalRoom and plays one
 * scan from beginning to end. State and parameter names are checked in the assets first, then the
 * provider and devices that each kind of room receives, and finally a CT job is driven frame by
 * frame until it finishes. The fixture registers the external room types before each test body.
 * Devices are looked up in the scene by name, so the names built into the rooms and those listed
 * here have to agree.
 */
#include "hospital/ExternalRoomScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/ModelDefintion.h"
#include "characters/PatientProperties.h"
#include "hospital/ControllerAsset.h"
#include "hospital/ExternalRoom.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using platform::engine::AnimatorController;
using platform::engine::GameObject;

namespace {

class ExternalRoomSceneTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterExternalRoomTypes();
  }
};

TEST_F(ExternalRoomSceneTest, TheDeviceControllersHaveTheStatesAndParametersTheJobsDrive) {
  struct Case {
    const char* asset;
    std::vector<const char*> parameters;
    std::vector<const char*> states;
    // The state the animator is in directly after the controller is assigned, before a frame has
    // run. It need not be among the listed states: the X-ray row starts in "Ready" while its list
    // holds only "Idle".
    const char* first;
  };
  const std::vector<Case> cases = {
      {kCTScannerControllerAsset, {"timer", "moveBedIn"}, {"Idle", "moveBedIn"}, "Idle"},
      {kXRayControllerAsset, {"spinn"}, {"Idle"}, "Ready"},
      {kLungcabinControllerAsset, {"openDoor", "closeDoor"}, {"Idle"}, "Idle"},
      {kErgometerControllerAsset, {"timer", "end_move"}, {"Idle", "pedal_spin_start"}, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    // The capture has to exist before the asset is read, because the empty log is what shows that
    // reading raised no complaint.
    LogCapture log;
    std::shared_ptr<const AnimatorController> controller = ReadControllerAsset(c.asset);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(log.Entries().empty());
    // Both lookups answer an index, so 0 is a hit and only a negative number means that the name
    // is missing.
    for (const char* p : c.parameters) EXPECT_GE(controller->FindParameter(p), 0) << p;
    for (const char* s : c.states) EXPECT_GE(controller->FindState(0, s), 0) << s;
    EXPECT_EQ(controller->layers[0].name, "Base Layer");
    Animator* animator = GameObject::Create("Gerät")->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.first));
  }
}

TEST_F(ExternalRoomSceneTest, EachKindOfRoomGetsItsProviderAndTheDevicesItDrives) {
  struct Case {
    ExternalRoomKind kind;
    const char* name;
    // Gets the room's object and answers whether the provider sits on it with its references
    // filled. The CT row also demands that the scanner bed hangs directly below the scanner.
    std::function<bool(GameObject*)> provided;
    std::vector<const char*> devices;  // found by name, each with an animator
  };
  const std::vector<Case> cases = {
      {ExternalRoomKind::CT, "CT-Raum",
       [](GameObject* go) {
         auto* p = go->GetComponent<CT_ActionProvider>();
         return p != nullptr && p->ctScanner && p->ctScannerBed && p->laydownTarget &&
                p->ctScannerBed.Get()->GetTransform()->Parent() == p->ctScanner.Get()->GetTransform();
       },
       {"CT"}},
      {ExternalRoomKind::XRay, "Röntgen",
       [](GameObject* go) {
         auto* p = go->GetComponent<XRay_ActionProvider>();
         // The X-ray room carries two components side by side; the references are read from
         // XRay_ActionProvider, while for the other one its presence is enough.
         return p != nullptr && p->xray && p->laydownTarget && go->GetComponent<Röntgen_ActionProvider>() != nullptr;
       },
       {"XRay"}},
      {ExternalRoomKind::Lung, "Lungenfunktion",
       [](GameObject* go) {
         auto* p = go->GetComponent<Lung_ActionProvider>();
         return p != nullptr && p->cabinSitPosition;
       },
       {"SM_Lungcabin_low"}},
      {ExternalRoomKind::Endoscopy, "Endoskopie",
       [](GameObject* go) { return go->GetComponent<Öso_ActionProvider>() != nullptr; },
       {}},
      {ExternalRoomKind::Ergometer, "Ergometrie",
       [](GameObject* go) { return go->GetComponent<Ergo_ActionProvider>() != nullptr; },
       {"SM_Ergometer_low"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row removes its room again, so the rooms pile up in the scene and the device names must
    // differ between kinds. The seat lookup after the loop relies on the ergometer room still
    // standing.
    ExternalRoom* room = BuildExternalRoom({c.name, c.kind, {"Exa_1"}, {3.0f, 0.0f, 3.0f}, {1.0f, 0.0f, 0.0f}});
    GameObject* go = room->GetGameObject();
    EXPECT_EQ(go->Name(), c.name);
    EXPECT_EQ(go->Tag(), ExternalRoom::kTag);
    EXPECT_EQ(room->ActionIDs, std::vector<std::string>{"Exa_1"});
    ASSERT_NE(room->PatientMoveTarget.Get(), nullptr);
    ASSERT_NE(room->BedMoveTarget.Get(), nullptr);
    EXPECT_TRUE(c.provided(go));
    for (const char* device : c.devices) {
      GameObject* found = GameObject::Find(device);
      ASSERT_NE(found, nullptr) << device;
      ASSERT_NE(found->GetComponent<Animator>(), nullptr);
      EXPECT_NE(found->GetComponent<Animator>()->runtimeAnimatorController(), nullptr);
    }
  }
  // The ergometer's seat carries the place the patient's body is matched to.
  GameObject* seat = GameObject::Find("PM_Ergometer_low");
  ASSERT_NE(seat, nullptr);
  EXPECT_NE(seat->GetTransform()->Find("sitTarget"), nullptr);
}

TEST_F(ExternalRoomSceneTest, APatientLiesDownInABuiltScannerRoomAndRidesThroughTheScan) {
  ExternalRoom* built = BuildExternalRoom({"CT-Raum", ExternalRoomKind::CT, {"Exa_1"}, {0.0f, 0.0f, 3.0f}});
  auto* manager = GameObject::Create("ExternalRoomManager")->AddComponent<ExternalRoomManager>();
  PatientController* patient = MakePatient("P-1", {-1.0f, 0.0f, 0.0f});
  patient->StateMaschineRunning = true;
  GameObject* model = GameObject::Create("Model", patient->GetTransform());
  model->AddComponent<ModelDefintion>();
  model->AddComponent<PatientProperties>();
  // This frame gets the manager waiting for the game to run; RunScenario then makes it collect the
  // room built above.
  Frames(1);
  RunScenario();

  ExternalRoom* room = manager->GetExternalRoomForAction("Exa_1");
  ASSERT_EQ(room, built);
  auto job = std::dynamic_pointer_cast<CT_ActionProvider::LayOntoCTJob>(room->BeginInteraction(patient));
  ASSERT_NE(job, nullptr);
  patient->SetJobAndCancelCurrent(job);
  GameObject* table = GameObject::Find("CT_Table");
  bool rode = false;
  // At most 90 * 60 = 5400 frames are played. A job that gets stuck therefore fails the Finished
  // check below instead of hanging the test.
  for (int i = 0; i < 90 * 60 && !job->Finished(); ++i) {
    Frames(1);
    // The ride shows in the model's parent, which is the table only for a while. The flag keeps a
    // match from any frame, since at the end the model hangs below the patient again.
    rode = rode || model->GetTransform()->Parent() == table->GetTransform();
  }
  EXPECT_TRUE(job->Finished());
  // The job counts its progress in stateIndex, which is -1 when BeginInteraction hands it out and
  // 5 once the scan is through.
  EXPECT_EQ(job->stateIndex, 5);
  EXPECT_TRUE(rode);
  EXPECT_EQ(model->GetTransform()->Parent(), patient->GetTransform());
}

}  // namespace
