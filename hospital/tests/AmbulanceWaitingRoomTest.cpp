// The ambulance bay: its parking places, taking an emergency patient into
// the first free one, the crew member that brings it (by arrival type), a
// bay without room or crew, and the stretcher's accompanying figure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/base/ListObject.h"
#include "characters/NPC.h"
#include "characters/PathfindingController.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "game/core/DisableRenderer.h"
#include "hospital/AmbulanceBed.h"
#include "hospital/AmbulanceCrew.h"
#include "hospital/AmbulanceCrewContent.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Renderer.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

// Records what the bay asks for and answers a job that keeps the crew
// member busy (or none, when told so).
class RecordingCrew : public IAmbulanceCrew {
public:
  // One request as the bay made it, together with the job handed back, so a test can later compare
  // that very object with the crew member's current action.
  struct Call {
    PatientController* patient;
    BedParking* place;
    std::shared_ptr<Job> job;
  };
  std::vector<Call> calls;
  // When a test clears this, the call is still recorded but with a null job, so calls.size()
  // counts requests and not jobs handed out.
  bool giveJob = true;

  std::shared_ptr<Job> MakeAmbulanceDocJob(PatientController* patient, BedParking* place) override {
    std::shared_ptr<Job> job;
    if (giveJob) job = std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{std::make_shared<WaitAction>(1000)});
    calls.push_back({patient, place, job});
    return job;
  }
  NPC* CrewMemberBelow(Bed&) override { return nullptr; }
};

class AmbulanceWaitingRoomTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    // The base fixture comes up first and the crew is registered last. Registration passes the
    // address of a fixture member, so it has to be taken back before the fixture goes.
    PatientFixture::SetUp();
    RegisterAmbulanceContent();
    AmbulanceCrew::Register(&crew);
  }
  void TearDown() override {
    // Runs before the base teardown because crew is a member of this fixture and dies with the
    // test; a registration left behind would point at a destroyed object.
    AmbulanceCrew::Reset();
    PatientFixture::TearDown();
  }

  // The bay with `places` parking places 3 m apart below it (and one below
  // a place's own object, which is no place of the bay). One frame runs.
  void MakeBay(int places) {
    bay = MakeRoom<AmbulanceWaitingRoom>("Liegendanfahrt", {}, {-8.0f, 0.0f, 0.0f});
    // Three places sit at offsets 0, 3 and 6 and are named "RTW 1" to "RTW 3". They are pushed in
    // creation order, which is the child order the bay's own list is compared with.
    for (int i = 0; i < places; ++i) spots.push_back(MakeSpot(bay, "RTW " + std::to_string(i + 1), 3.0f * static_cast<float>(i)));
    // This extra spot becomes a grandchild of the bay and is not kept in spots. A bay that
    // collected places from its whole subtree would count one too many. With zero places there is
    // no parent for it, so it is left out.
    if (!spots.empty()) MakeSpot(nullptr, "Kein Platz")->GetTransform()->SetParent(spots.front()->GetTransform());
    Frames(1);
  }

  // An emergency patient of the arrival type on its hidden stretcher (as the
  // registry leaves it when its countdown ends). One frame runs.
  PatientController* Emergency(const std::string& id, const std::string& arrivalType,
                               const platform::engine::Vector3& at = {6.0f, 0.0f, 6.0f}) {
    // The arrival type is set on the case before the patient is made from it, since it later
    // decides which crew member comes.
    Ptr<Case> c = hosptest::ChainCase(id, 1);
    c->CaseData()->SetArrivalType(arrivalType);
    PatientController* patient = MakePatientWith(c, at);
    Bed* bed = MakeBed("Trage " + id, nullptr, at);
    Frames(1);
    patient->SetBed(bed);
    patient->Hide(true);
    // The stretcher gets its DisableRenderer here, and the crew test reads that component back to
    // see whether the bay has shown the stretcher again.
    bed->GetGameObject()->AddComponent<DisableRenderer>()->Hide(true);
    return patient;
  }

  // Frames until the bay has made `count` crew members (at most 100).
  void RunUntilCrew(std::size_t count) {
    // Frames run one at a time, so the loop stops in the frame the member appears. Reaching the
    // limit of 100 is no failure here, so callers have to assert the count themselves. MakeBay
    // must have run, as bay is null before it.
    for (int frame = 0; frame < 100 && bay->CrewMembers().size() < count; ++frame) Frames(1);
  }

  // Stops at the first enabled renderer. An object without renderers also gives false.
  static bool AnyRendererOn(GameObject* object) {
    for (auto* renderer : object->GetComponentsInChildren<platform::engine::Renderer>(true))
      if (renderer->Enabled()) return true;
    return false;
  }

  RecordingCrew crew;
  AmbulanceWaitingRoom* bay = nullptr;
  // The test's own record of the places, independent of bay->ParkingSpots. MakeBay appends to it
  // without clearing, so it is meant to be called once per test.
  std::vector<BedParking*> spots;
};

TEST_F(AmbulanceWaitingRoomTest, TheParkingPlacesAreTheBedParkingsBelowTheBayInChildOrder) {
  MakeBay(3);
  ASSERT_EQ(bay->ParkingSpots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(bay->ParkingSpots[i].Get(), spots[i]);
  EXPECT_EQ(bay->GetRoomType(), RoomTypes::AmbulanceWaitingRoom);
  // The number is checked apart from the enumerator: reordering the enum would pass the line above
  // but fail here.
  EXPECT_EQ(static_cast<int>(bay->GetRoomType()), 9);
  EXPECT_TRUE(bay->IsFree());
  EXPECT_THROW(bay->CanAddPatient(nullptr), NotImplementedException);
}

TEST_F(AmbulanceWaitingRoomTest, ABayWithoutParkingPlaceIsNotFreeAndTakesNobody) {
  MakeBay(0);
  PatientController* patient = Emergency("P1", "AT_Ambulance");
  EXPECT_FALSE(bay->IsFree());
  EXPECT_FALSE(bay->AddCharacter(patient));
  // A refusal must not leave the patient queued either, so a few frames pass before the lists are
  // checked.
  Frames(5);
  EXPECT_TRUE(bay->CrewMembers().empty());
  EXPECT_TRUE(crew.calls.empty());
}

TEST_F(AmbulanceWaitingRoomTest, TheFirstFreePlaceTakesThePatientAndWithBothTakenNoCrewMemberIsMade) {
  MakeBay(2);
  // The first place is physically occupied through its Target, so the patient has to be given the
  // second, spots[1]. From then on one place is occupied and the other promised, which together
  // make the bay full.
  Occupy(spots[0]->Target.Get(), "Stehende Trage");
  PatientController* first = Emergency("P1", "AT_Ambulance");

  ASSERT_TRUE(bay->AddCharacter(first));
  RunUntilCrew(1);
  ASSERT_EQ(crew.calls.size(), 1u);
  EXPECT_EQ(crew.calls[0].patient, first);
  EXPECT_EQ(crew.calls[0].place, spots[1]);
  // Promised to the first patient until its crew member takes the place.
  EXPECT_FALSE(bay->IsFree());

  PatientController* second = Emergency("P2", "AT_Ambulance", {6.0f, 0.0f, 9.0f});
  EXPECT_FALSE(bay->AddCharacter(second));
  // Ten further frames would bring out a second crew member if the refused patient had been
  // remembered; both counts stay at 1.
  Frames(10);
  EXPECT_EQ(bay->CrewMembers().size(), 1u);
  EXPECT_EQ(crew.calls.size(), 1u);
}

TEST_F(AmbulanceWaitingRoomTest, APromiseEndsOnceTheStretcherHasAHomeSoAPlaceUsedOnceServesTheNext) {
  MakeBay(1);
  PatientController* first = Emergency("P1", "AT_Ambulance");
  ASSERT_TRUE(bay->AddCharacter(first));
  RunUntilCrew(1);
  ASSERT_EQ(crew.calls.size(), 1u);
  // The place itself was never seen taken (the bay is asked only now and
  // then): the promise alone keeps it.
  ASSERT_TRUE(spots[0]->Target->Free());
  // The Target still reports free, so the bay's answer can come only from the promise and not from
  // the place's occupancy.
  EXPECT_FALSE(bay->IsFree());

  // The stretcher has stood in its place (and left it again since): the
  // place is the next emergency's.
  first->Bed()->RoomTarget = spots[0];
  EXPECT_TRUE(bay->IsFree());
  PatientController* second = Emergency("P2", "AT_EmergencyDoctor", {6.0f, 0.0f, 9.0f});
  ASSERT_TRUE(bay->AddCharacter(second));
  // The count is cumulative: the first crew member is still in the list, so waiting for the second
  // patient's means waiting for 2.
  RunUntilCrew(2);
  ASSERT_EQ(crew.calls.size(), 2u);
  EXPECT_EQ(crew.calls[1].place, spots[0]);
}

TEST_F(AmbulanceWaitingRoomTest, TwoEmergenciesInOneFrameGetTwoPlaces) {
  MakeBay(2);
  PatientController* first = Emergency("P1", "AT_Ambulance");
  PatientController* second = Emergency("P2", "AT_EmergencyDoctor", {6.0f, 0.0f, 9.0f});
  // No frame runs between the two calls, so nothing has moved yet. The second call has to respect
  // the promise made by the first, or both patients would get spots[0].
  ASSERT_TRUE(bay->AddCharacter(first));
  ASSERT_TRUE(bay->AddCharacter(second));
  EXPECT_FALSE(bay->IsFree());
  RunUntilCrew(2);
  ASSERT_EQ(crew.calls.size(), 2u);
  EXPECT_EQ(crew.calls[0].place, spots[0]);
  EXPECT_EQ(crew.calls[1].place, spots[1]);
}

TEST_F(AmbulanceWaitingRoomTest, TheCrewMemberComesByArrivalTypeAtTheStretchersPorterPlaceWithItsJob) {
  struct Row {
    const char* arrivalType;
    const char* crewTemplate;
  };
  const std::vector<Row> rows = {
      {"AT_Ambulance", "Prefabs/Characters/Paramedic"},
      {"AT_EmergencyDoctor", "Prefabs/Characters/EmergencyDoc"},
  };
  // Both rows share one bay and each uses up one place, so there must be at least as many places
  // as rows. For the same reason made counts on across the rows.
  MakeBay(2);
  std::size_t made = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arrivalType);
    PatientController* patient = Emergency(std::string("P_") + row.arrivalType, row.arrivalType);
    Bed* bed = patient->Bed();
    ASSERT_NE(bed, nullptr);
    // Confirms that the patient starts out invisible; without this the later check that it is
    // shown would prove nothing.
    EXPECT_FALSE(AnyRendererOn(patient->GetGameObject()));

    ASSERT_TRUE(bay->AddCharacter(patient));
    RunUntilCrew(++made);
    ASSERT_EQ(bay->CrewMembers().size(), made);
    NPC* member = bay->CrewMembers().back().Get();
    ASSERT_NE(member, nullptr);

    const std::string name = member->GetGameObject()->Name();
    const std::string key = row.crewTemplate;
    // Takes the part after the last slash, so "Prefabs/Characters/Paramedic" gives "Paramedic". It
    // is searched for and not compared whole, so the object's name may carry more text around it.
    EXPECT_NE(name.find(key.substr(key.rfind('/') + 1)), std::string::npos) << name;
    EXPECT_NE(dynamic_cast<AmbulanceCrewMember*>(member), nullptr);
    EXPECT_TRUE(platform::engine::Vector3::ApproximatelyEqual(member->GetTransform()->Position(),
                                                              bed->MoveTargetExtern->GetTransform()->Position(), 1e-3f));
    // Stretcher and patient are shown again; the crew member runs its job.
    EXPECT_FALSE(patient->GetComponent<DisableRenderer>()->Hidden());
    EXPECT_FALSE(bed->GetComponent<DisableRenderer>()->Hidden());
    ASSERT_EQ(crew.calls.size(), made);
    // Two frames let the job become the current action, which is then compared by pointer with the
    // job the recording crew handed out last.
    Frames(2);
    EXPECT_EQ(member->CurrentAction(), crew.calls.back().job);
  }
}

TEST_F(AmbulanceWaitingRoomTest, WithoutCrewOrJobTheCrewMemberIdlesAndItIsLoggedOnce) {
  struct Row {
    const char* what;
    bool registered;
    bool giveJob;
  };
  // In the first row nobody is asked, so giveJob has no effect there. In the second the crew is
  // asked and answers null.
  const std::vector<Row> rows = {{"no crew registered", false, true}, {"no job given", true, false}};
  MakeBay(2);
  std::size_t made = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    crew.giveJob = row.giveJob;
    if (row.registered) AmbulanceCrew::Register(&crew);
    else AmbulanceCrew::Reset();
    PatientController* patient = Emergency(std::string("P_") + row.what, "AT_Ambulance");
    // Made anew in each row and after the patient, so the count covers just this patient's
    // arrival.
    LogCapture log;

    ASSERT_TRUE(bay->AddCharacter(patient));
    RunUntilCrew(++made);
    Frames(5);

    ASSERT_EQ(bay->CrewMembers().size(), made);
    EXPECT_EQ(bay->CrewMembers().back()->CurrentAction(), nullptr);
    // Five more frames have passed since the crew member appeared, so exactly one error also shows
    // that the message is not repeated each frame.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
  }
}

TEST_F(AmbulanceWaitingRoomTest, JobFinishedPutsTheBayBedHomeAndStartsItsPatientsCase) {
  MakeBay(1);
  PatientController* patient = Emergency("P1", "AT_Ambulance");
  Bed* bed = patient->Bed();
  // The stretcher is put by hand where a finished crew job would have left it: its home is the
  // place and its parent the bay. AddCharacter is not called, so no crew member is involved.
  bed->RoomTarget = spots[0];
  bed->GetTransform()->SetParent(bay->GetTransform());
  ASSERT_EQ(patient->StateController(), nullptr);
  OldKovantEventArgs args;

  // The arguments are default-made and name neither bed nor patient, so the bay has to find both
  // by itself.
  bay->JobFinished(args);

  EXPECT_NE(patient->StateController(), nullptr);
  EXPECT_EQ(bed->GetTransform()->Parent(), bay->GetTransform());
}

class AmbulanceBedTest : public hosptest::PatientFixture {};

TEST_F(AmbulanceBedTest, TheFigureLosesRootMotionThePathFollowerStartsLaterAndItsAnimatorStateIsSaved) {
  Bed* stretcher = MakeBed("Trage");
  GameObject* figure = GameObject::Create("Sanitaeter", stretcher->GetTransform());
  auto* animator = figure->AddComponent<platform::engine::Animator>();
  // Set to true beforehand, so that the false read after the first frame is known to be the
  // component's doing. The path follower is switched off below for the same reason.
  animator->SetBool("ApplyRootMotion", true);
  auto* path = stretcher->GetComponent<PathfindingController>();
  ASSERT_NE(path, nullptr);
  path->SetEnabled(false);
  auto* component = stretcher->GetGameObject()->AddComponent<AmbulanceBed>();
  // Assigned before the first frame runs, because the figure's animator is expected to be changed
  // within that frame.
  component->ExternNurse = figure;
  Frames(1);

  EXPECT_FALSE(animator->GetBool("ApplyRootMotion"));
  EXPECT_FALSE(path->Enabled());
  // The follower is still off after one frame and on after twelve more, so the test fixes a range
  // for the delay and not an exact frame.
  Frames(12);
  EXPECT_TRUE(path->Enabled());

  const Ptr<SaveGameData> saved = component->Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->XmlData->GetStr("PleaseSaveMe"), Str("thx"));
  ASSERT_NE(saved->XmlData->GetXmlData("Animator"), nullptr);
  EXPECT_NE(saved->XmlData->GetXmlData("Animator")->GetXmlData("Layer"), nullptr);
  // Load gets a raw pointer into saved, which has to stay alive during the call. Nothing is
  // checked afterwards; the component just has to take back its own record without throwing.
  component->Load(std::make_shared<LoadGameData>(saved.get()));
}

}  // namespace
