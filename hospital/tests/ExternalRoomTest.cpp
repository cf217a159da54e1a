/*
 * Drives hand-made rooms through the manager's lookup and through BeginInteraction and
 * EndInteraction, and inspects the jobs they answer without running them. The manager gathers the
 * tagged rooms when the game starts running, so its tests play a frame and then call RunScenario
 * before they ask for a room. The provider tests go straight to a room: the provider on its object
 * decides which job comes out, and a provider that takes the patient away from its bed remembers
 * that bed for the way back. The last test makes jobs from their registered names.
 */
#include "hospital/ExternalRoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/ExternalRoomManager.h"
#include "hospital/ExternalRoomProviders.h"
#include "hospital/ExternalRoomTypes.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/TurnToObjectAction.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

class ExternalRoomTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    RegisterExternalRoomTypes();
  }

  // A room object name tagged "ExternalRoom" serving actionIds, with its
  // patient place "<name>/PatientPlace" and bed place.
  static ExternalRoom* MakeExternalRoom(const std::string& name, std::vector<std::string> actionIds) {
    GameObject* go = GameObject::Create(name);
    // The manager searches by this tag and keeps the ExternalRoom component, so a room needs both
    // to be collected.
    go->SetTag(ExternalRoom::kTag);
    auto* room = go->AddComponent<ExternalRoom>();
    room->ActionIDs = std::move(actionIds);
    GameObject* place = GameObject::Create("PatientPlace", go->GetTransform());
    // Each place is its own target: Target points to the transform of the very object that carries
    // the MoveTarget.
    place->AddComponent<MoveTarget>()->Target = place->GetTransform();
    room->PatientMoveTarget = place->GetComponent<MoveTarget>();
    GameObject* bedPlace = GameObject::Create("BedPlace", go->GetTransform());
    bedPlace->AddComponent<MoveTarget>()->Target = bedPlace->GetTransform();
    room->BedMoveTarget = bedPlace->GetComponent<MoveTarget>();
    return room;
  }

  static ExternalRoomManager* MakeManager() {
    return GameObject::Create("ExternalRoomManager")->AddComponent<ExternalRoomManager>();
  }

  // Raises GameRunning again, as a load does.
  static void RunAgain() {
    // The state is taken back directly, so that RunScenario makes the step into the running game a
    // second time.
    UniqueIDManager::Instance()->SetStateDONOTUSE(GameStates::RunLevel3);
    RunScenario();
  }

  // A patient lying in its own bed.
  PatientController* PatientInBed(const std::string& bedName) {
    // Both names come from one argument: PatientInBed("B1") makes the bed "B1" and the patient
    // "P-B1", so two calls with different names give separate pairs in one test.
    Bed* bed = MakeBed(bedName);
    PatientController* patient = MakePatient("P-" + bedName);
    // Bed and patient get a frame to themselves before SetBed ties them together.
    Frames(1);
    patient->SetBed(bed);
    return patient;
  }

  // The yes-or-no form of As. As a static function its address fits the function pointer in the
  // table of the registration test; a null action gives false.
  template <class T>
  static bool Is(const Ptr<NPCAction>& action) {
    return std::dynamic_pointer_cast<T>(action) != nullptr;
  }
  // Answers null for a null action or one of another type, so the tests assert on the result
  // before they read its fields. An object derived from T passes as well.
  template <class T>
  static std::shared_ptr<T> As(const Ptr<NPCAction>& action) {
    return std::dynamic_pointer_cast<T>(action);
  }
};

TEST_F(ExternalRoomTest, TheManagerCollectsTheTaggedRoomsOnceWhenTheGameRuns) {
  ExternalRoom* ct = MakeExternalRoom("CT-Raum", {"Exa_1"});
  ExternalRoom* lung = MakeExternalRoom("Lufu-Raum", {"Exa_2"});
  // Where new beds come from carries the tag too, but is no room.
  GameObject::Create("Bettenlager")->SetTag(ExternalRoom::kTag);
  ExternalRoomManager* manager = MakeManager();
  Frames(1);
  // A frame alone collects nothing: the manager only waits until the game runs, and the list fills
  // in that moment.
  EXPECT_TRUE(manager->externalRooms.empty());
  EXPECT_TRUE(manager->WaitingForGameRunning());

  LogCapture log;
  RunScenario();
  ASSERT_EQ(manager->externalRooms.size(), 2u);
  // The rooms are kept in the order they were made here. That order matters, because the lookup
  // answers the first room in the list that serves an action.
  EXPECT_EQ(manager->externalRooms[0].Get(), ct);
  EXPECT_EQ(manager->externalRooms[1].Get(), lung);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Adding External Room: CT-Raum"));
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Adding External Room: Lufu-Raum"));
  // An object with the tag but without the component leaves neither an entry nor a log line.
  EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "Bettenlager"));
  EXPECT_FALSE(manager->WaitingForGameRunning());

  // A second GameRunning (a load) appends nothing.
  log.Clear();
  RunAgain();
  // The log was cleared before the second run, so a single "Adding External Room" line here would
  // come from a repeated collection.
  EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "Adding External Room"));
  EXPECT_EQ(manager->externalRooms.size(), 2u);
}

TEST_F(ExternalRoomTest, ADestroyedManagerNoLongerListens) {
  MakeExternalRoom("CT-Raum", {"Exa_1"});
  ExternalRoomManager* manager = MakeManager();
  // The manager needs this frame to begin listening. Without it there would be nothing for the
  // destruction to undo, and the test would pass for the wrong reason.
  Frames(1);
  platform::engine::Object::Destroy(manager->GetGameObject());
  // Destruction is given a frame to take effect before the game is set running.
  Frames(1);
  LogCapture log;
  RunScenario();
  EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "Adding External Room"));
}

TEST_F(ExternalRoomTest, TheRoomFoundFirstServesAnActionTwoRoomsList) {
  ExternalRoom* first = MakeExternalRoom("Röntgen 1", {"Exa_3", "Exa_7"});
  ExternalRoom* second = MakeExternalRoom("Röntgen 2", {"Exa_7"});
  ExternalRoomManager* manager = MakeManager();
  Frames(1);
  RunScenario();
  // Asked three times to show that the answer stays the same and does not alternate between the
  // two rooms that list "Exa_7".
  for (int i = 0; i < 3; ++i) EXPECT_EQ(manager->GetExternalRoomForAction("Exa_7"), first);
  EXPECT_NE(manager->GetExternalRoomForAction("Exa_7"), second);

  // The lookup also takes an ActionData and goes by its ID; "Exa_3" is listed by the first room
  // alone.
  auto action = std::make_shared<ActionData>();
  action->SetID(std::string("Exa_3"));
  EXPECT_EQ(manager->GetExternalRoomForAction(action), first);
}

TEST_F(ExternalRoomTest, AnActionNoRoomListsIsAnErrorAndNoRoom) {
  MakeExternalRoom("CT-Raum", {"Exa_1"});
  ExternalRoomManager* manager = MakeManager();
  Frames(1);
  RunScenario();
  // Capturing starts after the rooms were collected, so the error found below belongs to the
  // failed lookup. The caller gets a null room and has to check for it.
  LogCapture log;
  EXPECT_EQ(manager->GetExternalRoomForAction("Exa_9"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No External Room for action: Exa_9 could be found"));
}

TEST_F(ExternalRoomTest, ARoomWithoutProviderAnswersAOneFrameNopWithAnError) {
  PatientController* patient = PatientInBed("B1");
  ExternalRoom* plain = MakeExternalRoom("Leerraum", {"Exa_4"});
  // The X-ray room's old component does nothing: its room has no provider.
  ExternalRoom* xray = MakeExternalRoom("Röntgen-Raum", {"Exa_5"});
  xray->GetGameObject()->AddComponent<Röntgen_ActionProvider>();
  // An empty room and one with only the Röntgen_ActionProvider must behave alike, so both go
  // through the same checks.
  for (ExternalRoom* room : {plain, xray}) {
    SCOPED_TRACE(room->Name());
    LogCapture log;
    EXPECT_NE(As<NopAction>(room->BeginInteraction(patient)), nullptr);
    EXPECT_NE(As<NopAction>(room->EndInteraction(patient)), nullptr);
    const std::string text = "No ActionProvider for Room: " + room->Name() + " using NOPAction";
    // The whole list of errors is compared, so exactly two are allowed: one from BeginInteraction
    // and one from EndInteraction, both worded alike. For the first room each reads "No
    // ActionProvider for Room: Leerraum using NOPAction".
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{text, text}));
  }
}

TEST_F(ExternalRoomTest, TheScannerAndXRayRoomsLayThePatientDownAndSendItBackToItsBed) {
  PatientController* patient = PatientInBed("B1");
  Bed* bed = patient->Bed();
  ExternalRoom* ctRoom = MakeExternalRoom("CT-Raum", {"Exa_1"});
  auto* ct = ctRoom->GetGameObject()->AddComponent<CT_ActionProvider>();
  // The references are set on the provider, not on the room. The job must receive these same
  // objects, while its moveTarget comes from the room's PatientMoveTarget.
  ct->ctScanner = GameObject::Create("CT");
  ct->ctScannerBed = GameObject::Create("CT_Tisch");
  ct->laydownTarget = GameObject::Create("CT_Liegen")->GetTransform();

  auto lay = As<CT_ActionProvider::LayOntoCTJob>(ctRoom->BeginInteraction(patient));
  ASSERT_NE(lay, nullptr);
  EXPECT_EQ(lay->moveTarget.Get(), ctRoom->PatientMoveTarget.Get());
  EXPECT_EQ(lay->ctScanner.Get(), ct->ctScanner.Get());
  EXPECT_EQ(lay->ctScannerBed.Get(), ct->ctScannerBed.Get());
  EXPECT_EQ(lay->laydownTarget.Get(), ct->laydownTarget.Get());
  // The job has been made but not started, so its stateIndex still holds the initial -1.
  EXPECT_EQ(lay->stateIndex, -1);
  // Beginning also leaves the patient's bed in the provider; the GoToBedJob checked at the end
  // leads to this same bed.
  EXPECT_EQ(ct->patientBed.Get(), bed);

  ExternalRoom* xrayRoom = MakeExternalRoom("Röntgen-Raum", {"Exa_5"});
  auto* xray = xrayRoom->GetGameObject()->AddComponent<XRay_ActionProvider>();
  xray->xray = GameObject::Create("XRay");
  xray->laydownTarget = GameObject::Create("XRay_Liegen")->GetTransform();
  // The CT job was never handed to the patient, so the same patient can begin in the second room.
  // Each provider keeps its own patientBed.
  auto under = As<XRay_ActionProvider::LayOntoXRayJob>(xrayRoom->BeginInteraction(patient));
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(under->moveTarget.Get(), xrayRoom->PatientMoveTarget.Get());
  EXPECT_EQ(under->xray.Get(), xray->xray.Get());
  EXPECT_EQ(under->laydownTarget.Get(), xray->laydownTarget.Get());
  EXPECT_EQ(xray->patientBed.Get(), bed);

  for (ExternalRoom* room : {ctRoom, xrayRoom}) {
    SCOPED_TRACE(room->Name());
    auto chain = As<ChainJob>(room->EndInteraction(patient));
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->allowCancel);
    // The size is asserted because the entries are read by index below. The order counts: the
    // running animation is stopped first, then the patient walks to its bed.
    ASSERT_EQ(chain->action_queue.size(), 2u);
    EXPECT_NE(As<AnimationStopAction>(chain->action_queue[0]), nullptr);
    auto back = As<GoToBedJob>(chain->action_queue[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dst_bed.Get(), bed);
  }
}

TEST_F(ExternalRoomTest, TheLungRoomFindsItsCabinByNameAndLeavesItBeforeTheWayBack) {
  PatientController* patient = PatientInBed("B1");
  // The cabin is made before the provider is added, since a search by name can only find an object
  // that already exists. The test sets the seat by hand but leaves lungCabin to the provider.
  GameObject* cabin = GameObject::Create(Lung_ActionProvider::kCabinName);
  ExternalRoom* room = MakeExternalRoom("Lufu-Raum", {"Exa_2"});
  auto* lung = room->GetGameObject()->AddComponent<Lung_ActionProvider>();
  GameObject* seat = GameObject::Create("Kabinensitz", cabin->GetTransform());
  lung->cabinSitPosition = seat->AddComponent<MoveTarget>();

  auto enter = As<Lung_ActionProvider::GoIntoLungcabinJob>(room->BeginInteraction(patient));
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(lung->lungCabin.Get(), cabin);
  EXPECT_EQ(lung->patientBed.Get(), patient->Bed());
  EXPECT_EQ(enter->moveTarget.Get(), room->PatientMoveTarget.Get());
  EXPECT_EQ(enter->cabinSitPosition.Get(), lung->cabinSitPosition.Get());
  EXPECT_EQ(enter->lungcabin.Get(), cabin);

  auto chain = As<ChainJob>(room->EndInteraction(patient));
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(chain->allowCancel);
  ASSERT_EQ(chain->action_queue.size(), 2u);
  // Where the scanner rooms stop an animation, this chain begins with a job of its own: the
  // patient leaves the cabin for the room's patient place, and only then does GoToBedJob follow.
  auto leave = As<Lung_ActionProvider::LeaveLungcabinJob>(chain->action_queue[0]);
  ASSERT_NE(leave, nullptr);
  EXPECT_EQ(leave->moveTarget.Get(), room->PatientMoveTarget.Get());
  EXPECT_EQ(leave->lungcabin.Get(), cabin);
  auto back = As<GoToBedJob>(chain->action_queue[1]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->dst_bed.Get(), patient->Bed());
}

TEST_F(ExternalRoomTest, TheEndoscopyTakesTheColleagueToTheBedsDoctorPlaceUncancellably) {
  PatientController* patient = PatientInBed("B1");
  Bed* bed = patient->Bed();
  // Asserted up front, because the comparison with the walk's target below would also hold if both
  // were null.
  ASSERT_NE(bed->MoveTargetDoc.Get(), nullptr);
  ExternalRoom* room = MakeExternalRoom("Endoskopie", {"Exa_12"});
  room->GetGameObject()->AddComponent<Öso_ActionProvider>();

  auto chain = As<ChainJob>(room->BeginInteraction(patient));
  ASSERT_NE(chain, nullptr);
  // Of the chains checked in these tests this is the one that refuses to be cancelled; its
  // counterpart from EndInteraction allows it again.
  EXPECT_FALSE(chain->allowCancel);
  ASSERT_EQ(chain->action_queue.size(), 3u);
  auto walk = As<MoveAction>(chain->action_queue[0]);
  ASSERT_NE(walk, nullptr);
  // The walk leads to a place at the patient's bed and not to the room's PatientMoveTarget, so the
  // treatment happens where the patient lies.
  EXPECT_EQ(walk->GetMoveTarget(), bed->MoveTargetDoc.Get());
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  auto turn = As<TurnToObjectAction>(chain->action_queue[1]);
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->GetTarget(), bed->GetGameObject());
  auto treat = As<AnimationAction>(chain->action_queue[2]);
  ASSERT_NE(treat, nullptr);
  EXPECT_EQ(treat->Trigger, "Treat");

  auto end = As<ChainJob>(room->EndInteraction(patient));
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->allowCancel);
  // Stopping the animation is all there is to do. The begin chain did not send the patient
  // anywhere, so no GoToBedJob is needed.
  ASSERT_EQ(end->action_queue.size(), 1u);
  EXPECT_NE(As<AnimationStopAction>(end->action_queue[0]), nullptr);
}

TEST_F(ExternalRoomTest, TheErgometerRoomRemembersTheBedOfItsLastPatientUntilTheWayBack) {
  PatientController* first = PatientInBed("B1");
  PatientController* second = PatientInBed("B2");
  ExternalRoom* room = MakeExternalRoom("Ergometrie", {"Exa_6"});
  auto* ergo = room->GetGameObject()->AddComponent<Ergo_ActionProvider>();

  auto use = As<Ergo_ActionProvider::UseErgometerJob>(room->BeginInteraction(first));
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->moveTarget.Get(), room->PatientMoveTarget.Get());
  EXPECT_EQ(ergo->patientBed.Get(), first->Bed());
  // Overwrites patientBed: after the first call it held the bed "B1", now it holds "B2".
  // EndInteraction takes the bed from the provider and not from the patient it is given, so ending
  // for the first patient answers a way to "B2".
  room->BeginInteraction(second);
  auto chain = As<ChainJob>(room->EndInteraction(first));
  ASSERT_NE(chain, nullptr);
  EXPECT_TRUE(chain->allowCancel);
  ASSERT_EQ(chain->action_queue.size(), 1u);
  auto back = As<GoToBedJob>(chain->action_queue[0]);
  ASSERT_NE(back, nullptr);
  // One room serves one bed at a time: the last begin call's bed.
  EXPECT_EQ(back->dst_bed.Get(), second->Bed());
}

TEST_F(ExternalRoomTest, TheProvidersAndJobsAreRegisteredUnderTheirOwnNames) {
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  for (const char* name : {"ExternalRoom", "ExternalRoomManager", "CT_ActionProvider", "XRay_ActionProvider",
                           "Lung_ActionProvider", "Öso_ActionProvider", "Ergo_ActionProvider",
                           "Röntgen_ActionProvider", "Equipment"}) {
    SCOPED_TRACE(name);
    // Shows that the name is known to the registry, which holds because SetUp registered the
    // types. No object is made from these entries, unlike the jobs below.
    EXPECT_NE(registry.FindClassByXmlName(name), nullptr);
  }
  // A save game makes the device jobs and the turn again from their names.
  struct Case {
    const char* name;
    bool (*isIt)(const Ptr<NPCAction>&);
  };
  const std::vector<Case> cases = {
      {"LayOntoCTJob", &Is<CT_ActionProvider::LayOntoCTJob>},
      {"LayOntoXRayJob", &Is<XRay_ActionProvider::LayOntoXRayJob>},
      {"GoIntoLungcabinJob", &Is<Lung_ActionProvider::GoIntoLungcabinJob>},
      {"LeaveLungcabinJob", &Is<Lung_ActionProvider::LeaveLungcabinJob>},
      {"UseErgometerJob", &Is<Ergo_ActionProvider::UseErgometerJob>},
      {"TurnToObjectAction", &Is<TurnToObjectAction>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ClassInfo* info = registry.FindClassByXmlName(c.name);
    ASSERT_NE(info, nullptr);
    // Create answers a general object, so it is cast to NPCAction before its kind can be checked.
    auto made = std::dynamic_pointer_cast<NPCAction>(info->Create());
    EXPECT_TRUE(c.isIt(made));
    // The name an object reports must be the one it is registered under; otherwise a job saved by
    // its TypeName could not be found again on loading.
    EXPECT_EQ(made->TypeName(), c.name);
  }
}

}  // namespace
