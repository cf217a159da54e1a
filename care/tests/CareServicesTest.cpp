// The budget, the doctor registry and the bedside devices side by side: the
// cases their callers rely on most, one row each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "care/BudgetManager.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "care/MedicalDevicesController.h"
#include "care/MedicalDevicesData.h"
#include "care/tests/CareTestSupport.h"
#include "platform/engine/Signals.h"

using platform::engine::GameObject;
using platform::engine::Signals;

namespace {

using caretest::BudgetChange;

// The members are public because the row functions reach them through a CareServicesTest
// reference, which protected access would not allow from the test's derived class.
class CareServicesTest : public caretest::CareScene {
public:
  void SetUp() override {
    CareScene::SetUp();
    budget = Make<BudgetManager>("BudgetManager");
    doctors = Make<DoctorManager>("DoctorManager");
    Signals::Get<BudgetManager::SignalInfo_BudgetChanged>().AddListener(
        [this](std::string reason, std::int32_t amount, std::int32_t now) { heard.push_back({reason, amount, now}); });
  }

  // A bed's patient with the monitor as its one device.
  MedicalDevicesController* BedWithMonitor(PatientController* patient) {
    // The single device ends up at index 0 of both medicalDevices and the anchor transforms, which
    // the device row below reads directly.
    MedicalDevicesContent content;
    content.Data = std::make_shared<MedicalDevicesData>();
    content.Data->DeviceActionIDs = {"TR_MONITOR"};
    content.Data->Devices = {"Prefabs/MedicalDevices/Monitor"};
    content.Anchors = {{"TR_MONITOR", {0.75f, 1.2f, -0.85f}}};
    RegisterMedicalDeviceTemplates(*content.Data);
    return MedicalDevicesController::AddTo(*patient->GetGameObject(), content);
  }

  BudgetManager* budget = nullptr;
  DoctorManager* doctors = nullptr;
  std::vector<BudgetChange> heard;
};

// SetUp runs once for the whole table, so budget, doctors and scene objects carry over from row to
// row. The order matters: the second row counts on the budget of 0 that the first one leaves.
TEST_F(CareServicesTest, EdgeCases) {
  const struct {
    const char* name;
    std::function<void(CareServicesTest&)> run;
  } rows[] = {
      {"a budget of 100 buys 100 once, then not 1 more",
       [](CareServicesTest& t) {
         t.budget->IncreaseBudget(100);
         t.heard.clear();
         EXPECT_TRUE(t.budget->Buy("X", 100));
         EXPECT_EQ(t.budget->CurrentBudget(), 0);
         EXPECT_EQ(t.heard, (std::vector<BudgetChange>{{"X", 100, 0}}));
         EXPECT_FALSE(t.budget->Buy("Y", 1));
         EXPECT_EQ(t.budget->CurrentBudget(), 0);
         // The count is still the one from the purchase of X, so the refused purchase of Y
         // announced nothing.
         EXPECT_EQ(t.heard.size(), 1u);
       }},
      {"an increase of 250 on 0 is announced",
       [](CareServicesTest& t) {
         t.budget->IncreaseBudget(250);
         EXPECT_EQ(t.heard, (std::vector<BudgetChange>{{"IncreaseBudget", 250, 250}}));
       }},
      {"a colleague leaves the player's doctor, the player's unregistering empties it",
       [](CareServicesTest& t) {
         auto* player = Make<DoctorController>("Spieler");
         // The row never registers the player's doctor itself; it runs a frame and then expects to
         // find it. The colleague below is registered by hand.
         Frames(1);
         // A failed ASSERT returns from this row's function only, so the remaining rows still run.
         ASSERT_EQ(t.doctors->GetPlayer(), player);
         auto* colleague = Make<caretest::Colleague>("Dr. Adler");
         t.doctors->Register(colleague);
         EXPECT_EQ(t.doctors->GetPlayer(), player);
         t.doctors->Unregister(player);
         EXPECT_EQ(t.doctors->GetPlayer(), nullptr);
         // Unregistering takes the player out of the list as well as out of the player slot, and
         // the colleague does not move up into that slot.
         EXPECT_EQ(t.doctors->GetDoctors(), std::vector<KOVANT_NPC*>{colleague});
       }},
      {"a listed action shows its model at its anchor until it ends; other patients' do not touch it",
       [](CareServicesTest& t) {
         PatientController* patient = Make<PatientController>("Patient A");
         PatientController* other = Make<PatientController>("Patient B");
         MedicalDevicesController* devices = t.BedWithMonitor(patient);
         Frames(1);
         // The second pass uses a new action with the same ids, so it also shows that the device
         // can appear again after its first action ended.
         for (const ActionStates end : {ActionStates::Completed, ActionStates::Aborted}) {
           auto monitor = Action("TR_MONITOR", "0", ActionStates::InProgress);
           Raise(other, monitor);
           EXPECT_EQ(devices->medicalDevices[0].Get(), nullptr);
           Raise(patient, monitor);
           GameObject* model = devices->medicalDevices[0].Get();
           ASSERT_NE(model, nullptr);
           EXPECT_EQ(model->GetTransform()->Parent(), devices->DeviceTransforms->Transforms[0].Get());
           // This already sets the shared action to its end state, but the event names the other
           // patient. The model must stay, so the controller has to go by the event's patient and
           // not by the action's state alone.
           Change(other, monitor, end);
           EXPECT_EQ(devices->medicalDevices[0].Get(), model);
           Change(patient, monitor, end);
           // Destruction takes effect with a frame; the anchor is checked for leftover children
           // after it.
           Frames(1);
           EXPECT_EQ(devices->medicalDevices[0].Get(), nullptr);
           EXPECT_EQ(devices->DeviceTransforms->Transforms[0]->ChildCount(), 0u);
         }
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, the second row would also find the first row's entry for X in its exact
    // comparison.
    heard.clear();
    row.run(*this);
  }
}

}  // namespace
