#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/ModelDefintion.h"
#include "characters/MoveTarget.h"
#include "characters/PatientProperties.h"
#include "hospital/ControllerAsset.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/PatientTypes.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::Animator;
using platform::engine::AnimatorController;
using platform::engine::AnimatorState;
using platform::engine::AnimatorStateTransition;
using platform::engine::GameObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using LayOntoCTJob = CT_ActionProvider::LayOntoCTJob;
using LayOntoXRayJob = XRay_ActionProvider::LayOntoXRayJob;
using GoIntoLungcabinJob = Lung_ActionProvider::GoIntoLungcabinJob;
using LeaveLungcabinJob = Lung_ActionProvider::LeaveLungcabinJob;
using UseErgometerJob = Ergo_ActionProvider::UseErgometerJob;

namespace {

constexpr const char* kScanner = "Characters/CTScanner.controller.json";
constexpr const char* kXRay = "Characters/XRay.controller.json";
constexpr const char* kLungcabin = "Characters/Lungcabin.controller.json";
constexpr const char* kErgometer = "Characters/Ergometer.controller.json";

using Edit = std::function<void(AnimatorController&)>;

// A copy of a shipped controller changed by edit.
std::shared_ptr<const AnimatorController> Changed(const std::string& asset, const Edit& edit) {
  auto shipped = ReadControllerAsset(asset);
  EXPECT_NE(shipped, nullptr) << asset;
  auto copy = std::make_shared<AnimatorController>(*shipped);
  edit(*copy);
  copy->Validate();
  return copy;
}

AnimatorState& StateOf(AnimatorController& c, const std::string& name) {
  return c.layers[0].states[static_cast<std::size_t>(c.FindState(0, name))];
}

// The state plays on for ever: no way out.
Edit Endless(const std::string& state) {
  return [state](AnimatorController& c) {
    StateOf(c, state).transitions.clear();
    StateOf(c, state).loop = true;
  };
}

// A walk-in patient at the origin with its model "Model" (definition and
// properties) lifted a little above its root, and the place in front of
// the device 2 m ahead, facing +z.
class DeviceJobTest : public hosptest::PatientFixture {
public:
  // Public: the cases of the tables make their scenes through it.
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterExternalRoomTypes();
    patient = MakePatient("P-1", {0.0f, 0.0f, 0.0f});
    patient->StateMaschineRunning = true;
    model = GameObject::Create("Model", patient->GetTransform());
    model->GetTransform()->SetLocalPosition(kModelOffset);
    model->AddComponent<ModelDefintion>();
    model->AddComponent<PatientProperties>();
    place = MakePlace("Geräteplatz", {0.0f, 0.0f, 2.0f});
    Frames(1);
  }

  static constexpr Vector3 kModelOffset{0.0f, 0.05f, 0.0f};

  static MoveTarget* MakePlace(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->GetTransform()->SetPosition(position);
    auto* target = go->AddComponent<MoveTarget>();
    target->Target = go->GetTransform();
    return target;
  }

  // A device object name at position with an animator playing controller
  // (none: an animator without controller).
  static GameObject* MakeDevice(const std::string& name, std::shared_ptr<const AnimatorController> controller,
                                const Vector3& position = {0.0f, 0.0f, 4.0f}) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    auto* animator = go->AddComponent<Animator>();
    animator->SetApplyRootMotion(false);
    if (controller) animator->SetRuntimeAnimatorController(std::move(controller));
    return go;
  }

  // The scanner "CT" with its table "CT_Tisch" and the place to lie down.
  struct Scanner {
    GameObject* scanner = nullptr;
    GameObject* table = nullptr;
    Transform* laydown = nullptr;
  };
  static Scanner MakeScanner(std::shared_ptr<const AnimatorController> controller) {
    Scanner s;
    s.scanner = MakeDevice("CT", std::move(controller));
    s.table = GameObject::Create("CT_Tisch", s.scanner->GetTransform());
    s.table->GetTransform()->SetLocalPosition({0.0f, 0.8f, -1.5f});
    s.laydown = GameObject::Create("CT_Liegen")->GetTransform();
    s.laydown->SetPosition({0.0f, 0.0f, 2.2f});
    return s;
  }

  // The ergometer "SM_Ergometer_low" and its seat "PM_Ergometer_low" with
  // the child "sitTarget".
  static void MakeErgometer(bool withErgometer = true, bool withSeat = true) {
    if (withErgometer) MakeDevice(Ergo_ActionProvider::kErgometerName, ReadControllerAsset(kErgometer));
    if (withSeat) {
      GameObject* seat = GameObject::Create(Ergo_ActionProvider::kSeatName);
      seat->GetTransform()->SetPosition({0.0f, 0.0f, 2.3f});
      GameObject::Create(Ergo_ActionProvider::kSitTargetName, seat->GetTransform())
          ->GetTransform()
          ->SetLocalPosition({0.0f, 0.9f, 0.0f});
    }
  }

  void UsePatientController(std::shared_ptr<const AnimatorController> controller) {
    patient->GetComponent<Animator>()->SetRuntimeAnimatorController(std::move(controller));
  }

  template <class T>
  std::shared_ptr<T> Give(std::shared_ptr<T> job) {
    patient->SetJobAndCancelCurrent(job);
    return job;
  }

  static bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }

  static bool InState(GameObject* go, const char* state) {
    return go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
  }
  static double Now() { return platform::engine::Time::ScaledTimeExact(); }

  // How often trigger was set on the animator of go, and the order of the
  // triggers.
  static std::vector<std::string> Triggers(GameObject* go) {
    std::vector<std::string> names;
    for (const auto& call : go->GetComponent<Animator>()->Calls())
      if (call.kind == Animator::Call::Kind::SetTrigger) names.push_back(call.name);
    return names;
  }

  // The model sits on the patient where it was made.
  void ExpectModelOnPatient() const {
    EXPECT_EQ(model->GetTransform()->Parent(), patient->GetTransform());
    const Vector3 local = model->GetTransform()->LocalPosition();
    EXPECT_NEAR(local.x, kModelOffset.x, 1e-4f);
    EXPECT_NEAR(local.y, kModelOffset.y, 1e-4f);
    EXPECT_NEAR(local.z, kModelOffset.z, 1e-4f);
  }

  PatientController* patient = nullptr;
  GameObject* model = nullptr;
  MoveTarget* place = nullptr;
};

TEST_F(DeviceJobTest, TheScannerJobEndsOnlyAfterThirtySecondsInTheScannerAndItsReturnToIdle) {
  Scanner ct = MakeScanner(ReadControllerAsset(kScanner));
  auto job = Give(std::make_shared<LayOntoCTJob>(place, ct.scanner, ct.table, ct.laydown));
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 3; }, 30.0));
  const double scanStart = Now();
  EXPECT_TRUE(patient->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("laying_idle_1"));
  EXPECT_EQ(Triggers(ct.scanner), (std::vector<std::string>{"moveBedIn"}));

  // The patient rides with the table.
  Frames(2);
  EXPECT_EQ(job->patientModel.Get(), model);
  EXPECT_EQ(model->GetTransform()->Parent(), ct.table->GetTransform());
  const Vector3 before = model->GetTransform()->Position();
  ct.table->GetTransform()->SetLocalPosition({0.0f, 0.8f, 0.5f});
  EXPECT_NEAR(model->GetTransform()->Position().z - before.z, 2.0f, 1e-4f);

  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 4; }, 40.0));
  EXPECT_GE(Now() - scanStart, 30.0 - 1e-3);
  EXPECT_LT(Now() - scanStart, 30.1);
  EXPECT_GE(ct.scanner->GetComponent<Animator>()->GetFloat("timer"), 30.0f);
  // The scanner moves the table out before it is idle again.
  Frames(30);
  EXPECT_FALSE(job->Finished());
  EXPECT_FALSE(InState(ct.scanner, "Idle"));
  EXPECT_EQ(model->GetTransform()->Parent(), ct.table->GetTransform());

  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 10.0));
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_TRUE(InState(ct.scanner, "Idle"));
  EXPECT_GE(Now() - scanStart, 33.0);
  ExpectModelOnPatient();
  EXPECT_EQ(job->patientModel.Get(), nullptr);
}

TEST_F(DeviceJobTest, AScannerJobCancelledBetweenItsStagesPutsTheModelBackOnThePatient) {
  Scanner ct = MakeScanner(ReadControllerAsset(kScanner));
  auto job = Give(std::make_shared<LayOntoCTJob>(place, ct.scanner, ct.table, ct.laydown));
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 3 && job->patientModel.Get() != nullptr; }, 30.0));
  Frames(60);
  ASSERT_EQ(model->GetTransform()->Parent(), ct.table->GetTransform());

  job->Cancel();
  ExpectModelOnPatient();
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 1.0));
  // Nothing re-parents it afterwards.
  Frames(120);
  ExpectModelOnPatient();
}

TEST_F(DeviceJobTest, APatientWithoutModelPropertiesIsWarnedAboutAndTheJobGoesOn) {
  platform::engine::Object::Destroy(model->GetComponent<PatientProperties>());
  Frames(1);
  Scanner ct = MakeScanner(ReadControllerAsset(kScanner));
  LogCapture log;
  auto job = Give(std::make_shared<LayOntoCTJob>(place, ct.scanner, ct.table, ct.laydown));
  Frames(1);
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>{"Could not find a PatientProperties component on " + patient->Name() + "."});
  EXPECT_EQ(job->props.Get(), nullptr);
  EXPECT_EQ(job->patient.Get(), patient);
  EXPECT_TRUE(RunUntil([&] { return job->stateIndex == 3; }, 30.0));
}

// A job waiting in stage `stage` for `state`, which never comes.
struct WaitCase {
  const char* name;
  const char* job;
  const char* state;
  int stage;
  std::function<Ptr<DeviceJob>(DeviceJobTest&)> make;
};

class DeviceJobWaitTest : public DeviceJobTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(DeviceJobWaitTest, AJobWaitingForAnAnimatorStateThatNeverComesGivesUpAfterThirtyGameSeconds) {
  const WaitCase& c = GetParam();
  auto job = Give(c.make(*this));
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == c.stage; }, 60.0));
  const int waitStart = clock->TimeStamp();
  LogCapture log;
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 40.0));
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  EXPECT_GE(clock->TimeStamp() - waitStart, DeviceJob::kStateTimeoutSeconds);
  EXPECT_LE(clock->TimeStamp() - waitStart, DeviceJob::kStateTimeoutSeconds + 1);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{std::string(c.job) + " of [" + patient->Name() + "]: the animator state \"" +
                                     c.state + "\" did not come within 30 game seconds; the job gives up"});
  ExpectModelOnPatient();
  EXPECT_EQ(job->stateIndex, c.stage);
}

INSTANTIATE_TEST_SUITE_P(
    States, DeviceJobWaitTest,
    ::testing::Values(
        WaitCase{"PatientNeverLies", "LayOntoCTJob", "laying_idle_1", 2,
                 [](DeviceJobTest& fixture) -> Ptr<DeviceJob> {
                   fixture.UsePatientController(Changed(kPatientControllerAsset, Endless("stand_to_lying_down2")));
                   DeviceJobTest::Scanner ct = DeviceJobTest::MakeScanner(ReadControllerAsset(kScanner));
                   return std::make_shared<LayOntoCTJob>(fixture.place, ct.scanner, ct.table, ct.laydown);
                 }},
        WaitCase{"ScannerNeverComesBack", "LayOntoCTJob", "Idle", 4,
                 [](DeviceJobTest& fixture) -> Ptr<DeviceJob> {
                   DeviceJobTest::Scanner ct = DeviceJobTest::MakeScanner(Changed(kScanner, Endless("moveBedOut")));
                   return std::make_shared<LayOntoCTJob>(fixture.place, ct.scanner, ct.table, ct.laydown);
                 }},
        WaitCase{"XRayNeverStops", "LayOntoXRayJob", "Idle", 3,
                 [](DeviceJobTest& fixture) -> Ptr<DeviceJob> {
                   GameObject* xray = DeviceJobTest::MakeDevice("XRay", Changed(kXRay, Endless("spin")));
                   return std::make_shared<LayOntoXRayJob>(fixture.place, xray, nullptr);
                 }},
        WaitCase{"PatientNeverGetsOffTheErgometer", "UseErgometerJob", "Locomotion", 4,
                 [](DeviceJobTest& fixture) -> Ptr<DeviceJob> {
                   fixture.UsePatientController(Changed(kPatientControllerAsset, Endless("dismount_ergometer")));
                   DeviceJobTest::MakeErgometer();
                   return std::make_shared<UseErgometerJob>(fixture.place);
                 }}),
    [](const ::testing::TestParamInfo<WaitCase>& param) { return std::string(param.param.name); });

TEST_F(DeviceJobTest, TheXRayJobLetsTheDeviceSpinUntilItIsIdleAgain) {
  GameObject* xray = DeviceJobTest::MakeDevice("XRay", ReadControllerAsset(kXRay));
  Transform* laydown = GameObject::Create("XRay_Liegen")->GetTransform();
  laydown->SetPosition({0.0f, 0.0f, 2.2f});
  auto job = Give(std::make_shared<LayOntoXRayJob>(place, xray, laydown));
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 3; }, 30.0));
  EXPECT_TRUE(patient->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("laying_idle_1"));
  // Past the transition into the spin.
  Frames(12);
  EXPECT_TRUE(InState(xray, "spin"));
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 10.0));
  EXPECT_EQ(job->stateIndex, 4);
  EXPECT_TRUE(InState(xray, "Idle"));
  // No spin is left over for the device to start again without a patient.
  EXPECT_FALSE(xray->GetComponent<Animator>()->IsTriggerSet("spinn"));
  Frames(180);
  EXPECT_TRUE(InState(xray, "Ready"));
}

TEST_F(DeviceJobTest, TheLungCabinHoldsThePatientSeatedForSixtyGameSecondsAndLetsItOutAgain) {
  GameObject* cabin = DeviceJobTest::MakeDevice(Lung_ActionProvider::kCabinName, ReadControllerAsset(kLungcabin));
  MoveTarget* seat = MakePlace("Kabinensitz", {0.0f, 0.0f, 4.0f});
  auto enter = Give(std::make_shared<GoIntoLungcabinJob>(place, seat, cabin));
  ASSERT_TRUE(RunUntil([&] { return enter->stateIndex == 5; }, 40.0));
  EXPECT_EQ(Triggers(cabin), (std::vector<std::string>{"openDoor", "closeDoor"}));
  EXPECT_LT(chartest::Across(patient->GetTransform()->Position(), seat->GetTransform()->Position()), 0.3f);

  // One game second a frame from here.
  clock->TIMEMODIFIER = 60.0f;
  const int seated = clock->TimeStamp();
  ASSERT_TRUE(RunUntil([&] { return clock->TimeStamp() - seated >= Lung_ActionProvider::kSeatedSeconds - 1; }, 2.0));
  EXPECT_FALSE(enter->Finished());
  ASSERT_TRUE(RunUntil([&] { return enter->Finished(); }, 0.2));
  EXPECT_GE(clock->TimeStamp() - seated, Lung_ActionProvider::kSeatedSeconds);
  clock->TIMEMODIFIER = 1.0f;

  auto leave = Give(std::make_shared<LeaveLungcabinJob>(place, cabin));
  ASSERT_TRUE(RunUntil([&] { return leave->Finished(); }, 30.0));
  EXPECT_EQ(Triggers(cabin), (std::vector<std::string>{"openDoor", "closeDoor", "openDoor", "closeDoor"}));
  EXPECT_LT(chartest::Across(patient->GetTransform()->Position(), place->GetTransform()->Position()), 0.3f);
}

TEST_F(DeviceJobTest, TheErgometerJobRidesThirtySecondsAndEndsBackInLocomotion) {
  // The shipped patient controller has the ergometer's states.
  UsePatientController(ReadControllerAsset(kPatientControllerAsset));
  DeviceJobTest::MakeErgometer();
  GameObject* ergometer = GameObject::Find(Ergo_ActionProvider::kErgometerName);
  auto job = Give(std::make_shared<UseErgometerJob>(place));
  Frames(1);
  ASSERT_NE(job->sitTarget.Get(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 3; }, 30.0));
  const double rideStart = Now();
  Animator* body = patient->GetComponent<Animator>();
  EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Ergometer.riding_start"));
  EXPECT_TRUE(InState(ergometer, "pedal_spin_start"));
  ASSERT_TRUE(RunUntil([&] { return job->stateIndex == 4; }, 35.0));
  EXPECT_GE(Now() - rideStart, 30.0 - 1e-3);
  EXPECT_EQ(Triggers(ergometer), (std::vector<std::string>{"end_move"}));
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 5.0));
  EXPECT_EQ(job->stateIndex, 5);
  EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Locomotion"));
}

// A device found by name that the scene lacks, and the errors it gives.
struct MissingCase {
  const char* missing;
  std::function<Ptr<NPCAction>(DeviceJobTest&)> make;
  // "%patient%" stands for the patient's name.
  std::vector<std::string> errors;
};

class DeviceJobMissingTest : public DeviceJobTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(DeviceJobMissingTest, ADeviceFoundByNameThatIsMissingIsAnErrorNamingItAndTheJobEnds) {
  const MissingCase& c = GetParam();
  const Vector3 start = patient->GetTransform()->Position();
  LogCapture log;
  auto job = Give(c.make(*this));
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 0.1));
  EXPECT_EQ(job->State(), NPCActionStates::Completed);
  std::vector<std::string> expected;
  for (std::string text : c.errors) {
    const auto at = text.find("%patient%");
    if (at != std::string::npos) text.replace(at, 9, patient->Name());
    expected.push_back(text);
  }
  EXPECT_EQ(log.Texts(LogLevel::Error), expected);
  Frames(30);
  EXPECT_LT(chartest::Across(patient->GetTransform()->Position(), start), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceJobMissingTest,
    ::testing::Values(
        MissingCase{"SM_Ergometer_low",
                    [](DeviceJobTest& fixture) -> Ptr<NPCAction> {
                      DeviceJobTest::MakeErgometer(false, true);
                      return std::make_shared<UseErgometerJob>(fixture.place);
                    },
                    {"UseErgometerJob: the scene object SM_Ergometer_low could not be found; the job ends"}},
        MissingCase{"PM_Ergometer_low",
                    [](DeviceJobTest& fixture) -> Ptr<NPCAction> {
                      DeviceJobTest::MakeErgometer(true, false);
                      return std::make_shared<UseErgometerJob>(fixture.place);
                    },
                    {"UseErgometerJob: the scene object PM_Ergometer_low could not be found; the job ends"}},
        MissingCase{"SM_Lungcabin_low",
                    [](DeviceJobTest& fixture) -> Ptr<NPCAction> {
                      GameObject* room = GameObject::Create("Lufu-Raum");
                      auto* provider = room->AddComponent<Lung_ActionProvider>();
                      auto* external = room->AddComponent<ExternalRoom>();
                      external->PatientMoveTarget = fixture.place;
                      provider->cabinSitPosition = DeviceJobTest::MakePlace("Kabinensitz", {0.0f, 0.0f, 4.0f});
                      return external->BeginInteraction(fixture.patient);
                    },
                    {"Lung_ActionProvider: the patient [%patient%] has no bed",
                     "Lung_ActionProvider: the scene object SM_Lungcabin_low could not be found",
                     "GoIntoLungcabinJob: no lung cabin (SM_Lungcabin_low) is set; the job ends"}}),
    [](const ::testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.missing); });

}  // namespace
