// The ward's staff made from the level's description, and the care
// library's part of every patient (the action manager and the bedside
// devices).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "care/ActionManager.h"
#include "care/AutoSolver.h"
#include "care/CareContent.h"
#include "care/Doctor.h"
#include "care/DoctorContent.h"
#include "care/DoctorManager.h"
#include "care/Janitor.h"
#include "care/JanitorContent.h"
#include "care/JobMakers.h"
#include "care/MedicalDevicesController.h"
#include "care/Nurse.h"
#include "care/NurseManagerLogic.h"
#include "care/PractitionerAction.h"
#include "care/SpecialistJobs.h"
#include "care/SpecialistManager.h"
#include "care/Triage.h"
#include "care/WardStaff.h"
#include "care/tests/ActionManagerTestSupport.h"
#include "characters/Move.h"
#include "hospital/HospitalLevel.h"
#include "hospital/NurseManager.h"
#include "hospital/PatientTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Transform.h"

namespace {

using amtest::Order;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

// Two nurses, the triage nurse and a specialist manager, as the shipped
// level has them.
LevelStaffInfo Description(bool withSpecialists = true) {
  // Each entry is an id, a place on the floor and a facing. The second number of a pair is read
  // back as z, not y: {3, 2} for nurse.2 is checked below as Position x 3 and z 2.
  LevelStaffInfo info;
  info.nurseManagerId = "staff.nurses";
  info.nurses = {{"nurse.1", {1.0f, 2.0f}, {0.0f, 1.0f}}, {"nurse.2", {3.0f, 2.0f}, {1.0f, 0.0f}}};
  info.triage = LevelNurseInfo{"staff.triage", {5.0f, 1.0f}, {-1.0f, 0.0f}};
  if (withSpecialists) {
    // An empty specialistManagerId is what asks for no specialist manager, so with false these
    // fields simply stay at their defaults.
    info.specialistManagerId = "staff.specialists";
    info.specialistSpawn = {-4.0f, 6.0f};
    info.specialistFacing = {0.0f, -1.0f};
  }
  return info;
}

// The action manager's scene with its recording pools taken away: the ward
// pool and the specialists' pool are the ones BuildWardStaff makes. A
// treatment job is the practitioner action itself.
class WardStaffTest : public amtest::ActionManagerFixture {
protected:
  // The base runs first because it makes the pools that are destroyed here. The frame lets their
  // destruction go through before a test builds its own ward, so that WardPool() and the
  // specialists' pool can only be the ones from BuildWardStaff.
  void SetUp() override {
    ActionManagerFixture::SetUp();
    SpecialistJobs::Reset();
    platform::engine::Object::Destroy(pool->GetGameObject());
    platform::engine::Object::Destroy(wardPool->GetGameObject());
    Frames(1);
    JobMakers::Reset();
    // Set after the Reset, since a Reset afterwards would take the maker away again. Handing back
    // the step itself means that the job a nurse carries and the action a test looks at are one
    // object.
    JobMakers::SetTreatPatientJobMaker([](const Ptr<PractitionerAction>& step, Bed*) { return step; });
  }
  // Undone in reverse order: this class's job maker goes first, then the scene beneath it.
  void TearDown() override {
    JobMakers::Reset();
    ActionManagerFixture::TearDown();
  }

  static UniqueID* ById(const std::string& id) { return UniqueIDManager::Instance()->GetObjectByUniqueID(id); }
  // Raw pointers in the order of the description, so that one comparison with AssignedNurseList()
  // checks members, order and duplicates together.
  static std::vector<Nurse*> Nurses(const WardStaff& staff) {
    std::vector<Nurse*> nurses;
    for (const auto& n : staff.nurses) nurses.push_back(n.Get());
    return nurses;
  }
};

TEST_F(WardStaffTest, TheWardPoolHoldsItsNursesInOrderAndIsTheScenesPool) {
  const WardStaff staff = BuildWardStaff(Description());
  // These three stop the test on failure, because the lines below dereference the pool and the
  // manager and index both nurses.
  ASSERT_TRUE(staff.pool);
  ASSERT_TRUE(staff.manager);
  ASSERT_EQ(staff.nurses.size(), 2u);
  // Bound at once, before anything starts.
  EXPECT_EQ(staff.pool->AssignedNurseList(), Nurses(staff));
  // The link is checked from both ends: the pool lists the nurse, and the nurse's own logic points
  // back to the pool.
  EXPECT_EQ(staff.nurses[0]->logic.Get(), staff.pool.Get());
  EXPECT_EQ(staff.nurses[1]->logic.Get(), staff.pool.Get());
  EXPECT_EQ(staff.manager->NurseManagerLogic.Get(), staff.pool.Get());
  EXPECT_EQ(staff.manager->GetGameObject(), staff.pool->GetGameObject());
  EXPECT_EQ(staff.pool->GetGameObject()->Name(), "NurseManager");
  EXPECT_EQ(staff.pool->IdleTargetTag, "NurseIdleTarget");
  // At their places, facing as told, roots of the scene.
  const auto* second = staff.nurses[1]->GetTransform();
  // With no parent, the position read below is the place in the scene itself and not an offset
  // from some other object.
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_FLOAT_EQ(second->Position().x, 3.0f);
  EXPECT_FLOAT_EQ(second->Position().z, 2.0f);
  // The facing is compared with a tolerance, as a direction worked out in floats need not come
  // back as exactly 1 and 0.
  EXPECT_NEAR(second->Forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(second->Forward().z, 0.0f, 1e-5f);

  // Frames run here so that the components start; the list is then compared again with what it was
  // right after building.
  Frames(3);
  EXPECT_EQ(NurseManager::WardPool(), staff.pool.Get());
  // A nurse joining its pool at its start is listed once.
  EXPECT_EQ(staff.pool->AssignedNurseList(), Nurses(staff));
  EXPECT_EQ(staff.pool->AssignedNurses().size(), 2u);
}

TEST_F(WardStaffTest, PersistentIdsAreTheDescriptionsOwn) {
  const WardStaff staff = BuildWardStaff(Description());
  // The ids are looked up only after a frame has run, not straight after building.
  Frames(1);
  EXPECT_EQ(ById("staff.nurses"), staff.pool.Get());
  // The description's id goes to the main component of an object, here the pool. Another component
  // on the same object gets that id, a slash and its type name, so the nurse manager is
  // staff.nurses/NurseManager and the Move of nurse.2 is nurse.2/Move.
  EXPECT_EQ(ById("staff.nurses/NurseManager"), staff.manager.Get());
  EXPECT_EQ(ById("nurse.1"), staff.nurses[0].Get());
  EXPECT_EQ(ById("nurse.2"), staff.nurses[1].Get());
  EXPECT_EQ(ById("nurse.2/Move"), staff.nurses[1]->GetComponent<Move>());
  EXPECT_EQ(ById("staff.specialists"), staff.specialists.Get());
  EXPECT_EQ(staff.nurses[0]->GetGameObject()->Name(), "nurse.1");
  // Nothing of the staff is a run-time object a save game would make again.
  EXPECT_TRUE(UniqueIDManager::Instance()->RuntimeObjects().empty());
}

// The triage nurse is made from its template at its place, under the
// description's id, linked to the ward pool alone and not one of the pool's
// nurses.
TEST_F(WardStaffTest, TheTriageNurseIsMadeOnTheWardPool) {
  const WardStaff staff = BuildWardStaff(Description());
  ASSERT_TRUE(staff.triage);
  Triage* triage = staff.triage.Get();
  // The size is asserted before the first element is read; exactly one entry also rules out a link
  // to a second pool.
  ASSERT_EQ(triage->NurseManagers.size(), 1u);
  EXPECT_EQ(triage->NurseManagers[0].Get(), staff.pool.Get());
  EXPECT_EQ(triage->GetGameObject()->Name(), "staff.triage");
  const auto* at = triage->GetTransform();
  EXPECT_EQ(at->Parent(), nullptr);
  EXPECT_FLOAT_EQ(at->Position().x, 5.0f);
  EXPECT_FLOAT_EQ(at->Position().z, 1.0f);
  EXPECT_NEAR(at->Forward().x, -1.0f, 1e-5f);
  Frames(2);
  EXPECT_EQ(ById("staff.triage"), triage);
  EXPECT_EQ(ById("staff.triage/Move"), triage->GetComponent<Move>());
  // The link runs one way: triage names the pool, yet the pool's list still holds just the two
  // ward nurses after the starts have run.
  EXPECT_EQ(staff.pool->AssignedNurseList(), Nurses(staff));
  EXPECT_TRUE(UniqueIDManager::Instance()->RuntimeObjects().empty());

  // Without a triage entry there is none.
  LevelStaffInfo none = Description();
  none.triage.reset();
  // The first ward is still standing and holds its ids, so the second needs its own. With
  // staff.nurses again, the whole second ward would be left out and the check for no triage nurse
  // would prove nothing.
  none.nurseManagerId = "staff.nurses.b";
  none.nurses = {{"nurse.b", {1.0f, 4.0f}, {0.0f, 1.0f}}};
  // Cleared for the same reason: staff.specialists is already held by the first ward's manager.
  none.specialistManagerId.clear();
  const WardStaff without = BuildWardStaff(none);
  EXPECT_FALSE(without.triage);
  EXPECT_EQ(without.nurses.size(), 1u);
}

TEST_F(WardStaffTest, TheSpecialistManagerIsTheSpecialistsPoolWhileItLives) {
  const WardStaff staff = BuildWardStaff(Description());
  ASSERT_TRUE(staff.specialists);
  Frames(1);
  EXPECT_EQ(SpecialistJobs::Current(), staff.specialists.Get());
  EXPECT_EQ(staff.specialists->GetGameObject()->Name(), "SpecialistManager");
  platform::engine::Transform* spawn = staff.specialists->SpawnPos.Get();
  ASSERT_NE(spawn, nullptr);
  // The spawn place is a child of the manager, yet its Position reads exactly as described, x -4
  // and z 6.
  EXPECT_EQ(spawn->Parent(), staff.specialists->GetTransform());
  EXPECT_FLOAT_EQ(spawn->Position().x, -4.0f);
  EXPECT_FLOAT_EQ(spawn->Position().z, 6.0f);
  EXPECT_NEAR(spawn->Forward().z, -1.0f, 1e-5f);
  // The specialists' pool is held in static state that outlives the object, so the manager has to
  // withdraw itself when destroyed. The frame gives the destruction time to happen before
  // Current() is asked.
  platform::engine::Object::Destroy(staff.specialists->GetGameObject());
  Frames(1);
  EXPECT_EQ(SpecialistJobs::Current(), nullptr);
}

TEST_F(WardStaffTest, ADescriptionWithoutSpecialistManagerMakesNone) {
  const WardStaff staff = BuildWardStaff(Description(false));
  Frames(1);
  EXPECT_FALSE(staff.specialists);
  // Searching the scene by name catches a manager that was made but not handed back in the staff.
  EXPECT_EQ(GameObject::Find("SpecialistManager"), nullptr);
  EXPECT_EQ(SpecialistJobs::Current(), nullptr);
  EXPECT_EQ(staff.nurses.size(), 2u);
}

// The ward's staff with two colleague doctors and the janitor.
LevelStaffInfo WithColleagues() {
  // Built on the full description, so nurses, triage nurse and specialist manager are all present
  // beside the colleagues.
  LevelStaffInfo info = Description();
  info.doctors = {{"doctor.1", {7.0f, 2.0f}, {0.0f, -1.0f}}, {"doctor.2", {8.0f, 2.0f}, {0.0f, 1.0f}}};
  info.janitor = LevelNurseInfo{"staff.janitor", {9.0f, 3.0f}, {1.0f, 0.0f}};
  return info;
}

// The colleague doctors and the janitor are made from their templates at
// their places under the description's ids; the doctors find the scene's
// solver and join its doctor registry; nothing of their start is an error.
TEST_F(WardStaffTest, TheColleagueDoctorsAndTheJanitorAreMadeAtTheirPlaces) {
  // The solver is in the scene before the doctors are built and started, since they look for it
  // themselves; nothing in the test hands it to them.
  auto* solver = GameObject::Create("AutoSolver")->AddComponent<AutoSolver>();
  solver->Active = false;
  DoctorManager* registry = doctors;
  // Opened before building, so that errors from the making and from the three frames of starting
  // both count.
  LogCapture log;
  const WardStaff staff = BuildWardStaff(WithColleagues());
  ASSERT_EQ(staff.doctors.size(), 2u);
  ASSERT_TRUE(staff.janitor);
  EXPECT_EQ(staff.doctors[0]->GetGameObject()->Name(), "doctor.1");
  EXPECT_EQ(staff.doctors[1]->GetGameObject()->Name(), "doctor.2");
  const auto* first = staff.doctors[0]->GetTransform();
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_FLOAT_EQ(first->Position().x, 7.0f);
  EXPECT_FLOAT_EQ(first->Position().z, 2.0f);
  EXPECT_NEAR(first->Forward().z, -1.0f, 1e-5f);
  const auto* janitor = staff.janitor->GetTransform();
  EXPECT_EQ(janitor->Parent(), nullptr);
  EXPECT_FLOAT_EQ(janitor->Position().x, 9.0f);
  EXPECT_NEAR(janitor->Forward().x, 1.0f, 1e-5f);
  EXPECT_EQ(staff.janitor->GetGameObject()->Name(), "staff.janitor");
  Frames(3);
  EXPECT_EQ(ById("doctor.1"), staff.doctors[0].Get());
  EXPECT_EQ(ById("doctor.2"), staff.doctors[1].Get());
  EXPECT_EQ(ById("staff.janitor"), staff.janitor.Get());
  EXPECT_EQ(staff.doctors[0]->autoSolver.Get(), solver);
  const std::vector<KOVANT_NPC*> registered = registry->GetDoctors();
  for (const auto& d : staff.doctors) {
    // Converted to the base type the registry lists, so that the search compares pointers of the
    // same type.
    const KOVANT_NPC* doctor = d.Get();
    EXPECT_NE(std::find(registered.begin(), registered.end(), doctor), registered.end());
  }
  // Neither is one of the ward pool's nurses.
  EXPECT_EQ(staff.pool->AssignedNurseList(), Nurses(staff));
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts(LogLevel::Error));
  EXPECT_TRUE(UniqueIDManager::Instance()->RuntimeObjects().empty());
}

// A colleague whose id is taken is logged and left out; the rest is made.
TEST_F(WardStaffTest, AColleagueWhoseIdIsTakenIsLeftOut) {
  // One id taken beforehand, and what must be left of the two doctors and the janitor once the
  // ward is built.
  struct Row {
    const char* takenId;
    std::size_t doctors;
    bool janitor;
    const char* error;
  };
  const Row rows[] = {
      {"doctor.2", 1, true, "BuildWardStaff: the id [doctor.2] is taken; the colleague doctor is left out"},
      {"staff.janitor", 2, false, "BuildWardStaff: the id [staff.janitor] is taken; the janitor is left out"},
  };
  int round = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.takenId);
    // Any component with a unique id would do as the holder. It takes the id by Rename before the
    // ward is built, which makes the ward's own use of it the second one.
    auto* holder = GameObject::Create("Holder")->AddComponent<amtest::StandingNurse>();
    UniqueIDManager::Instance()->Rename(holder, row.takenId);
    // Each round its own ward: the other ids stay free.
    LevelStaffInfo info = WithColleagues();
    // In round 1 the suffix is ".1": doctor.1 becomes doctor.1.1 while doctor.2 keeps its bare id
    // and meets the holder. In round 2 it is ".2", and only staff.janitor stays bare.
    const std::string suffix = "." + std::to_string(++round);
    info.nurseManagerId += suffix;
    for (LevelNurseInfo& n : info.nurses) n.id += suffix;
    // The triage nurse and the specialist manager are dropped because their ids get no suffix and
    // would clash with the first round's, adding errors that the row is not about.
    info.triage.reset();
    info.specialistManagerId.clear();
    for (LevelNurseInfo& d : info.doctors)
      if (d.id != row.takenId) d.id += suffix;
    // The janitor can be read without a check, as WithColleagues always sets one.
    if (info.janitor->id != row.takenId) info.janitor->id += suffix;
    LogCapture log;
    const WardStaff staff = BuildWardStaff(info);
    EXPECT_TRUE(log.Contains(LogLevel::Error, row.error)) << ::testing::PrintToString(log.Texts(LogLevel::Error));
    EXPECT_EQ(staff.doctors.size(), row.doctors);
    EXPECT_EQ(static_cast<bool>(staff.janitor), row.janitor);
    Frames(1);
  }
}

// What cannot be made is logged and left out; the rest is made.
struct FaultRow {
  // Also becomes part of the test's name, so it must be unique among the rows and hold only
  // letters, digits or underscores.
  const char* name;
  const char* takenId;     // held by another component beforehand
  bool templateWithoutNurse;
  // How many nurses must be in the staff, and in the pool's list if there is a pool.
  std::size_t nurses;
  bool pool;
  bool specialists;
  bool triage;
  const char* error;
};

// GoogleTest finds this by overload when it reports a parameter; without it a row would be printed
// as raw bytes.
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class WardStaffFaultTest : public WardStaffTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(WardStaffFaultTest, IsLoggedAndLeftOut) {
  const FaultRow& row = GetParam();
  if (row.takenId != nullptr) {
    auto* holder = GameObject::Create("Holder")->AddComponent<amtest::StandingNurse>();
    UniqueIDManager::Instance()->Rename(holder, row.takenId);
  }
  // Registered under the nurse template's name before building, this maker adds nothing, so the
  // object made from it has no Nurse. Both nurses use that template, hence the expected count of
  // 0.
  if (row.templateWithoutNurse) platform::engine::TemplateCatalogue::Register(kNurseTemplate, [](GameObject&) {});
  LogCapture log;
  const WardStaff staff = BuildWardStaff(Description());
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, row.error)) << ::testing::PrintToString(log.Texts(LogLevel::Error));
  EXPECT_EQ(staff.nurses.size(), row.nurses);
  // A taken pool id is the one fault that takes everything with it: its row expects no pool,
  // nurses, specialists or triage nurse. The other rows lose only the part concerned.
  EXPECT_EQ(static_cast<bool>(staff.pool), row.pool);
  EXPECT_EQ(static_cast<bool>(staff.specialists), row.specialists);
  EXPECT_EQ(static_cast<bool>(staff.triage), row.triage);
  // A nurse left out must be missing from the pool as well, not stay behind as an empty entry:
  // with nurse.1 taken, both counts are 1.
  if (staff.pool) {
    EXPECT_EQ(staff.pool->AssignedNurseList().size(), row.nurses);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WardStaffFaultTest,
    ::testing::Values(
        FaultRow{"TakenNurseId", "nurse.1", false, 1, true, true, true,
                 "BuildWardStaff: the id [nurse.1] is taken; the nurse is left out"},
        FaultRow{"TakenPoolId", "staff.nurses", false, 0, false, false, false,
                 "BuildWardStaff: the id [staff.nurses] is taken; the ward's staff is left out"},
        FaultRow{"TakenSpecialistManagerId", "staff.specialists", false, 2, true, false, true,
                 "BuildWardStaff: the id [staff.specialists] is taken; the specialist manager is left out"},
        FaultRow{"TakenTriageId", "staff.triage", false, 2, true, true, false,
                 "BuildWardStaff: the id [staff.triage] is taken; the triage nurse is left out"},
        FaultRow{"TemplateWithoutNurse", nullptr, true, 0, true, true, true,
                 "BuildWardStaff: the nurse [nurse.1] cannot be made: the template "
                 "[Prefabs/Characters/Nurse_Prefab] holds no Nurse"}),
    [](const ::testing::TestParamInfo<FaultRow>& row) { return std::string(row.param.name); });

TEST_F(WardStaffTest, AQueuedNurseActionIsTakenByAWardNurse) {
  const WardStaff staff = BuildWardStaff(Description());
  // The staff start before the patient exists, so the nurses are already in their pool when the
  // action is queued.
  Frames(2);
  PatientController* patient = StartedPatient();
  ActionManager* manager = ManagerOf(patient);
  ASSERT_NE(manager, nullptr);
  manager->debug = true;  // no room needed
  const Ptr<ActionData> action = manager->CreateAction(Order("TR_INFUSION", Practitioners::Nurse));
  LogCapture log;
  ASSERT_TRUE(manager->QueueAction(action, player));
  // No frame has run since the action was queued, so the job is still waiting and no nurse can
  // have taken it.
  EXPECT_EQ(staff.pool->outstandingJobs.size(), 1u);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "has no staff"));
  // Idle nurses ask their pool again every game second.
  GameSeconds(3);
  EXPECT_TRUE(staff.pool->outstandingJobs.empty());
  ASSERT_EQ(staff.pool->AssignedJobs.size(), 1u);
  Nurse* carrier = staff.pool->AssignedJobs[0].Carrier.Get();
  ASSERT_NE(carrier, nullptr);
  // Which of the two nurses asks first is left open; the test only requires that the carrier
  // belongs to this ward.
  EXPECT_TRUE(carrier == staff.nurses[0].Get() || carrier == staff.nurses[1].Get());
  EXPECT_EQ(action->State(), ActionStates::InProgress);
  // The player queued the action, but it is credited to the nurse who carries it, by her id as
  // text.
  EXPECT_EQ(action->DoneBy(), Str(carrier->ID));
}

// ---- the care hook on patients

struct HookRow {
  const char* name;
  bool devices;
  // How often AddCareToPatients is called before the patient is made; 2 checks that repeating it
  // does not double anything.
  int calls;
};

void PrintTo(const HookRow& row, std::ostream* os) { *os << row.name; }

class CareHookTest : public amtest::ActionManagerFixture, public ::testing::WithParamInterface<HookRow> {
protected:
  void SetUp() override {
    ActionManagerFixture::SetUp();
    // Only the care library's hook dresses the patients here.
    PatientTemplateHooks::Remove("actions");
  }
  // One device throughout: TR_MONITOR is both the device's action id and the key of its anchor,
  // and the single anchor is why one device transform is expected later.
  static MedicalDevicesContent Devices() {
    MedicalDevicesContent content;
    content.Data = std::make_shared<MedicalDevicesData>();
    content.Data->DeviceActionIDs = {"TR_MONITOR"};
    content.Data->Devices = {"Prefabs/Devices/Monitor"};
    content.Anchors = {{"TR_MONITOR", {0.5f, 1.0f, 0.0f}}};
    return content;
  }
  template <class T>
  static std::size_t Count(GameObject* root) {
    return root->GetComponentsInChildren<T>(true).size();
  }
};

TEST_P(CareHookTest, PatientsGetTheManagerAndWithDevicesTheBedsideDevicesOnce) {
  const HookRow& row = GetParam();
  {
    // The hook keeps its own copy of the content.
    const MedicalDevicesContent devices = Devices();
    // A null pointer asks for the action manager alone. The patient is made only after this block
    // has closed and devices is gone, so a hook that kept the pointer would read a dead object.
    for (int i = 0; i < row.calls; ++i) AddCareToPatients(row.devices ? &devices : nullptr);
  }
  // The fixture's own hook was removed in SetUp, so the one counted here comes from
  // AddCareToPatients, and a second call must not add another.
  EXPECT_EQ(PatientTemplateHooks::Count(), 1u);
  // Asked before any patient exists: the call itself registers the device's template, and only
  // when it was given devices.
  EXPECT_EQ(platform::engine::TemplateCatalogue::Contains("Prefabs/Devices/Monitor"), row.devices);
  PatientController* patient = MakePatient("P1");
  GameObject* root = patient->GetGameObject();
  EXPECT_EQ(Count<ActionManager>(root), 1u);
  EXPECT_EQ(Count<MedicalDevicesController>(root), row.devices ? 1u : 0u);
  if (row.devices) {
    auto* controller = root->GetComponentInChildren<MedicalDevicesController>(true);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->MedicalDevicesData, nullptr);
    EXPECT_EQ(controller->MedicalDevicesData->DeviceActionIDs, (std::vector<std::string>{"TR_MONITOR"}));
    ASSERT_TRUE(controller->DeviceTransforms);
    EXPECT_EQ(controller->DeviceTransforms->Transforms.size(), 1u);
  }
  Frames(1);
  // The manager is asked for its patient only after a frame has let it start.
  EXPECT_EQ(ManagerOf(patient)->Patient(), patient);
}

INSTANTIATE_TEST_SUITE_P(Rows, CareHookTest,
                         ::testing::Values(HookRow{"Devices", true, 1}, HookRow{"NoDevices", false, 1},
                                           HookRow{"CalledTwice", true, 2}),
                         [](const ::testing::TestParamInfo<HookRow>& row) { return std::string(row.param.name); });

}  // namespace
