/*
 * Raises patient-action events on the bus and checks which device model a controller shows at
 * which anchor. The fixture gives one patient two slots kept in parallel lists, so index 0 stands
 * for TR_MONITOR and index 1 for TR_O2 among ids, models, anchors and shown objects. After an
 * event a test reads the slot's handle straight away, but after a removal it lets a frame pass
 * before counting the anchor's children.
 */
#include "care/MedicalDevicesController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "baselib/EventManager.h"
#include "care/DeviceTransforms.h"
#include "care/MedicalDevicesData.h"
#include "care/tests/CareTestSupport.h"
#include "game/core/GameEvents.h"
#include "hospital/PatientController.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Transform;
using platform::engine::Vector3;

namespace {

class MedicalDevicesControllerTest : public caretest::CareScene {
protected:
  void SetUp() override {
    CareScene::SetUp();
    content.Data = std::make_shared<MedicalDevicesData>();
    content.Data->DeviceActionIDs = {"TR_MONITOR", "TR_O2"};
    content.Data->Devices = {"M/Monitor", "M/Sauerstoff"};
    content.Anchors = {{"TR_MONITOR", {0.5f, 1.0f, 0.0f}}, {"TR_O2", {-0.5f, 1.0f, 0.0f}}};
    // The models are made from templates by name when an action starts; a name without a template
    // would end in the logged device error instead of a model.
    RegisterMedicalDeviceTemplates(*content.Data);
    patient = MakePatient("Patient A");
    controller = MedicalDevicesController::AddTo(*patient->GetGameObject(), content);
    // The controller gets a frame after AddTo before its slots or its bus listener are looked at;
    // the tests that add a second controller do the same.
    Frames(1);
  }

  static PatientController* MakePatient(const std::string& name) {
    return Make<PatientController>(name);
  }
  // The anchor of slot idx.
  Transform* Anchor(std::size_t idx) const { return controller->DeviceTransforms->Transforms[idx].Get(); }
  // The model shown in slot idx; null when none.
  GameObject* Shown(std::size_t idx) const { return controller->medicalDevices.at(idx).Get(); }
  // The device models below the anchor of slot idx (destroyed ones gone).
  std::size_t ModelsAt(std::size_t idx) const { return Anchor(idx)->ChildCount(); }

  MedicalDevicesContent content;
  PatientController* patient = nullptr;
  MedicalDevicesController* controller = nullptr;
};

TEST_F(MedicalDevicesControllerTest, AtStartEverySlotIsEmptyAndThePatientIsTheParent) {
  EXPECT_EQ(controller->patient.Get(), patient);
  ASSERT_EQ(controller->medicalDevices.size(), 2u);
  EXPECT_EQ(Shown(0), nullptr);
  EXPECT_EQ(Shown(1), nullptr);
  // The controller sits on a child object of its own below the patient, so destroying that object
  // leaves the patient usable.
  EXPECT_EQ(controller->GetTransform()->Parent(), patient->GetTransform());
  EXPECT_EQ(Anchor(1)->GetGameObject()->Name(), "TR_O2");
}

TEST_F(MedicalDevicesControllerTest, ARunningActionShowsItsModelAtItsAnchorUntilItEnds) {
  for (const ActionStates end : {ActionStates::Completed, ActionStates::Aborted}) {
    SCOPED_TRACE(static_cast<int>(end));
    LogCapture log;
    auto o2 = Action("TR_O2", "7", ActionStates::InProgress);
    Raise(patient, o2);
    GameObject* model = Shown(1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), "Sauerstoff(Clone)");
    EXPECT_EQ(model->GetTransform()->Parent(), Anchor(1));
    // A zero local position puts the model exactly on the anchor; the offset from the patient,
    // here {-0.5, 1, 0}, belongs to the anchor alone.
    EXPECT_EQ(model->GetTransform()->LocalPosition(), Vector3());
    EXPECT_EQ(Shown(0), nullptr);

    Change(patient, o2, end);
    EXPECT_EQ(Shown(1), nullptr);
    // The handle already reads null above, but the child count needs the frame in which the
    // destroyed object goes.
    Frames(1);
    EXPECT_EQ(ModelsAt(1), 0u);
    EXPECT_TRUE(log.Entries().empty());
  }
}

// A running monitor serves as the baseline: a wrongly accepted end would empty slot 0, a wrongly
// accepted start would fill slot 1. The first row repeats the id and number of the running action,
// so only the patient sets the two apart.
TEST_F(MedicalDevicesControllerTest, EventsThatAreNotThisBedsLeaveTheDevicesAlone) {
  PatientController* other = MakePatient("Patient B");
  auto monitor = Action("TR_MONITOR", "1", ActionStates::InProgress);
  Raise(patient, monitor);
  GameObject* shown = Shown(0);
  ASSERT_NE(shown, nullptr);
  const struct {
    const char* name;
    PatientController* patient;
    Ptr<ActionData> action;
  } rows[] = {
      {"another patient's end", other, Action("TR_MONITOR", "1", ActionStates::Completed)},
      {"another patient's start", other, Action("TR_O2", "2", ActionStates::InProgress)},
      {"no patient", nullptr, Action("TR_O2", "2", ActionStates::InProgress)},
      {"an id without device", patient, Action("TR_EKG", "3", ActionStates::InProgress)},
      {"no action", patient, nullptr},
      {"pending", patient, Action("TR_O2", "4", ActionStates::Pending)},
      {"none", patient, Action("TR_O2", "4", ActionStates::None)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LogCapture log;
    Raise(row.patient, row.action);
    Frames(1);
    EXPECT_EQ(Shown(0), shown);
    EXPECT_EQ(Shown(1), nullptr);
    EXPECT_EQ(ModelsAt(0), 1u);
    EXPECT_EQ(ModelsAt(1), 0u);
    EXPECT_TRUE(log.Entries().empty());
  }
}

// What matters is which actions run, not how many events came. Starts of "1", "5" and "1" again
// followed by the ends of "1" and "5" would leave a plain event count at 3 - 2 = 1 and the model
// standing, while the test expects an empty slot.
TEST_F(MedicalDevicesControllerTest, ASlotKeepsOneModelWhileAnyActionOfItsIdRuns) {
  auto first = Action("TR_MONITOR", "1", ActionStates::InProgress);
  auto second = Action("TR_MONITOR", "5", ActionStates::InProgress);
  Raise(patient, first);
  GameObject* model = Shown(0);
  ASSERT_NE(model, nullptr);
  // A second start of the same id, and the first one told twice, add none.
  Raise(patient, second);
  Raise(patient, first);
  Frames(1);
  EXPECT_EQ(Shown(0), model);
  EXPECT_EQ(ModelsAt(0), 1u);

  // The first ends: the second still runs, the model stays.
  Change(patient, first, ActionStates::Completed);
  Frames(1);
  EXPECT_EQ(Shown(0), model);
  // An abort of one that never ran (a queued one withdrawn) changes nothing either.
  Raise(patient, Action("TR_MONITOR", "9", ActionStates::Aborted));
  Frames(1);
  EXPECT_EQ(Shown(0), model);

  // The last one ends: nothing is left behind.
  Change(patient, second, ActionStates::Aborted);
  Frames(1);
  EXPECT_EQ(Shown(0), nullptr);
  EXPECT_EQ(ModelsAt(0), 0u);

  // A new start shows a new model.
  Raise(patient, Action("TR_MONITOR", "11", ActionStates::InProgress));
  EXPECT_NE(Shown(0), nullptr);
  EXPECT_EQ(ModelsAt(0), 1u);
}

TEST_F(MedicalDevicesControllerTest, AModelThatCannotBeMadeIsLoggedAndTheEventOtherwiseIgnored) {
  // The anchors run short of the second device; a third id has no device.
  controller->DeviceTransforms->Transforms.pop_back();
  controller->MedicalDevicesData->DeviceActionIDs.push_back("TR_EKG");
  LogCapture log;
  Raise(patient, Action("TR_O2", "1", ActionStates::InProgress));
  Raise(patient, Action("TR_EKG", "2", ActionStates::InProgress));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"MISSING DEVICE IN DEVICE ARRAY"});
  EXPECT_EQ(Shown(1), nullptr);

  // A device whose template is gone fails the same way.
  log.Clear();
  controller->MedicalDevicesData->Devices[0] = "M/Unbekannt";
  Raise(patient, Action("TR_MONITOR", "3", ActionStates::InProgress));
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"MISSING DEVICE IN DEVICE ARRAY"});
  EXPECT_EQ(Shown(0), nullptr);
}

// With two slots the valid indices are 0 and 1, so 2 is one past the end and -1 below the start.
// Index 1 is valid but empty, and removing from it logs no error.
TEST_F(MedicalDevicesControllerTest, RemoveDeviceOutsideTheSlotsLogsAnError) {
  LogCapture log;
  controller->RemoveDevice(2);
  controller->RemoveDevice(-1);
  controller->RemoveDevice(1);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{"MedicalDevicesController: RemoveDevice(2) has no such slot",
                                      "MedicalDevicesController: RemoveDevice(-1) has no such slot"}));
}

TEST_F(MedicalDevicesControllerTest, TheControllerHearsTheBusOnlyWhileItLives) {
  const std::string key = EventManager::KeyOf(typeid(Brindlewood::KOVANT::Events::KovantEvents::PatientActionStateChanged));
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  // A second bed hears the same bus.
  PatientController* other = MakePatient("Patient B");
  MedicalDevicesController* second = MedicalDevicesController::AddTo(*other->GetGameObject(), content);
  Frames(1);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 2u);
  DestroyObjectOf(controller);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 1u);
  DestroyObjectOf(second);
  EXPECT_EQ(EventManager::Instance().ListenerCount(key), 0u);
  LogCapture log;
  // The patient outlives both controllers, so the event still names a living patient; with no
  // listener left it must pass without an error.
  Raise(patient, Action("TR_MONITOR", "1", ActionStates::InProgress));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(MedicalDevicesControllerTest, TheShippedMonitorSitsAtItsAnchorBesideThePatient) {
  const std::optional<MedicalDevicesContent> shipped = LoadMedicalDevices(platform::Paths::ContentFolder());
  ASSERT_TRUE(shipped.has_value());
  RegisterMedicalDeviceTemplates(*shipped->Data);
  PatientController* other = MakePatient("Patient C");
  other->GetTransform()->SetPosition({10.0f, 0.0f, 4.0f});
  MedicalDevicesController* devices = MedicalDevicesController::AddTo(*other->GetGameObject(), *shipped);
  Frames(1);

  // The fixture's controller hears this event too and also has a TR_MONITOR slot; the patient
  // alone keeps its slot 0 empty.
  Raise(other, Action("TR_MONITOR", "0", ActionStates::InProgress));

  GameObject* monitor = devices->medicalDevices.at(0).Get();
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(monitor->Name(), "Monitor(Clone)");
  // The world position is the patient's plus the anchor's: 10 + 0.75 = 10.75, 0 + 1.2 = 1.2 and 4
  // - 0.85 = 3.15.
  const Vector3 at = monitor->GetTransform()->Position();
  EXPECT_FLOAT_EQ(at.x, 10.75f);
  EXPECT_FLOAT_EQ(at.y, 1.2f);
  EXPECT_FLOAT_EQ(at.z, 3.15f);
  // The first bed's devices are not touched.
  EXPECT_EQ(Shown(0), nullptr);
}

}  // namespace
