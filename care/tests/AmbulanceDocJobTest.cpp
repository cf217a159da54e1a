// The emergency doctor's job at the ambulance bay: the crew made by the bay
// pushes the stretcher into its place, announces the patient and starts the
// case; the arrival messages, an unconscious start, the cancel rule, taps
// that do not pause it, and the end when the patient dies or vanishes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "care/AmbulanceCrewContent.h"
#include "care/AmbulanceDocJob.h"
#include "care/ERDoc.h"
#include "care/tests/CareJobTestSupport.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/StateData.h"
#include "casedata/records/StateMachineData.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "content/loader/DataFiles.h"
#include "game/core/BWKLogger.h"
#include "game/core/DisableRenderer.h"
#include "game/core/GameEvents.h"
#include "game/core/L.h"
#include "game/core/MessageData.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/BedParking.h"
#include "hospital/BedTransport.h"
#include "hospital/TreatmentRoom.h"
#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Platform.h"
#include "platform/testing/TempFolder.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Handle;
using platform::engine::Object;
using ShowMessageEvent = Brindlewood::KOVANT::Events::MenuEvents::ShowMessage;
using InWaitingArea = Brindlewood::KOVANT::Events::KovantEvents::AmbulancePatientInWaitingArea;

namespace {

// The ambulance bay with three parking places beside the ward, the arrival
// messages and announcements as they are raised, and emergencies brought to
// the bay on their hidden stretcher.
class AmbulanceDocJobTest : public carejobtest::CareJobScene {
protected:
  void SetUp() override {
    CareJobScene::SetUp();
    bay = MakeRoom<AmbulanceWaitingRoom>("Liegendanfahrt", {}, {-8.0f, 0.0f, 0.0f});
    place = MakeSpot(bay, "RTW 1");
    // Further places for the rows of a table.
    MakeSpot(bay, "RTW 2", -3.0f);
    MakeSpot(bay, "RTW 3", -6.0f);
    // Where a crew member leaves by once its job has ended.
    GameObject* exit = GameObject::Create("Exit");
    exit->SetTag(ERDoc::kExitTag);
    exit->GetTransform()->SetPosition({18.0f, 0.0f, 18.0f});
    exit->AddComponent<MoveTarget>()->Target = exit->GetTransform();
    Frames(1);
    amtest::Listen<ShowMessageEvent>([this](ShowMessageEvent& e) { messages.push_back(e.Data); });
    amtest::Listen<InWaitingArea>([this](InWaitingArea& e) { announced.push_back(e.Patient.Get()); });
  }

  // An emergency of the arrival type on its hidden stretcher 5 m in front of
  // the bay place, as the registry leaves it when its countdown ends; its
  // case's main machine starts with the consciousness given.
  PatientController* Emergency(const std::string& id, const std::string& arrivalType,
                               Consciousness start = Consciousness::Unchanged) {
    Ptr<Case> c = hosptest::ChainCase(id, 1, "Nora", "Notfall");
    c->CaseData()->SetArrivalType(arrivalType);
    c->StateMachineData().front()->StartState()->SetConsciousness(start);
    const platform::engine::Vector3 at{-8.0f, 0.0f, 5.0f};
    PatientController* emergency = MakePatientWith(c, at);
    Bed* stretcher = MakeBed("Trage " + id, nullptr, at);
    Frames(1);
    emergency->SetBed(stretcher);
    emergency->GetTransform()->SetParent(stretcher->MoveTargetPatient->GetTransform());
    emergency->Hide(true);
    stretcher->GetGameObject()->AddComponent<DisableRenderer>()->Hide(true);
    return emergency;
  }

  // The bay takes the emergency; frames until its crew member carries the
  // bay's job. Answers the job (null when none came).
  Ptr<AmbulanceDocJob> Arrive(PatientController* emergency) {
    EXPECT_TRUE(bay->AddCharacter(emergency));
    RunUntil([&] { return Job() != nullptr; }, 300);
    return Job();
  }
  // Frames until the job waits beside the stretcher.
  bool RunUntilWaiting(const Ptr<AmbulanceDocJob>& job) {
    return RunUntil([&] { return job->jsm->CurrentState() == "Wait"; }, 1500);
  }

  // The crew member the bay made last (null when none or gone).
  ERDoc* Doc() const {
    if (bay->CrewMembers().empty()) return nullptr;
    return dynamic_cast<ERDoc*>(bay->CrewMembers().back().Get());
  }
  Ptr<AmbulanceDocJob> Job() const {
    ERDoc* doc = Doc();
    return doc != nullptr ? Current<AmbulanceDocJob>(doc) : nullptr;
  }

  // The staff pools that list the nurse.
  static std::vector<NurseManagerLogic*> PoolsOf(Nurse* nurse) {
    std::vector<NurseManagerLogic*> pools;
    for (NurseManagerLogic* p : UniqueIDManager::Instance()->GetUniqueIDComponents<NurseManagerLogic>()) {
      const std::vector<Nurse*> listed = p->AssignedNurseList();
      if (std::find(listed.begin(), listed.end(), nurse) != listed.end()) pools.push_back(p);
    }
    return pools;
  }

  AmbulanceWaitingRoom* bay = nullptr;
  BedParking* place = nullptr;
  std::vector<Ptr<MessageData>> messages;
  std::vector<PatientController*> announced;
};

// ---- the arrival ------------------------------------------------------------

struct ArrivalRow {
  const char* arrival;
  const char* crewTemplate;  // the template the bay makes the crew member from
  const char* textKey;       // none: no message
  MessagePriority priority;
};

class AmbulanceDocArrivalTest : public AmbulanceDocJobTest, public ::testing::WithParamInterface<ArrivalRow> {};

TEST_P(AmbulanceDocArrivalTest, TheCrewBringsTheStretcherIntoTheBayAnnouncesThePatientAndStartsItsCase) {
  const ArrivalRow& row = GetParam();
  PatientController* emergency = Emergency("P-ER", row.arrival);
  Bed* stretcher = emergency->Bed();
  ASSERT_EQ(AmbulanceCrew::Current(), &CareAmbulanceCrew::Instance());

  const Ptr<AmbulanceDocJob> job = Arrive(emergency);
  ASSERT_NE(job, nullptr) << "the care library's crew gave its job to an emergency doctor";
  ERDoc* doc = Doc();
  EXPECT_NE(doc->GetGameObject()->Name().find(row.crewTemplate), std::string::npos) << doc->GetGameObject()->Name();
  EXPECT_EQ(job->patient.Get(), emergency);
  EXPECT_EQ(job->bedTarget.Get(), place);
  // Not announced and not started before the stretcher stands in the bay.
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(emergency->StateController(), nullptr);

  ASSERT_TRUE(RunUntilWaiting(job));
  EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "SetTransform", "Wait"}));
  // The stretcher is home in the bay place, the doctor beside it, travelling with it.
  EXPECT_EQ(stretcher->RoomTarget.Get(), place);
  EXPECT_EQ(stretcher->GetTransform()->Parent(), bay->GetTransform());
  EXPECT_FALSE(stretcher->IsExtern());
  EXPECT_LT(platform::engine::Vector3::Distance(stretcher->GetTransform()->Position(), place->GetTransform()->Position()),
            0.5f);
  EXPECT_EQ(doc->GetTransform()->Parent(), stretcher->GetTransform());
  EXPECT_EQ(stretcher->MoveTargetNurse3->Occupant(), doc->GetGameObject());
  EXPECT_EQ(CareAmbulanceCrew::Instance().CrewMemberBelow(*stretcher), doc);
  // Announced once, its case runs, and the doctor is listed by a pool of its own.
  EXPECT_EQ(announced, std::vector<PatientController*>{emergency});
  EXPECT_NE(emergency->StateController(), nullptr);
  const std::vector<NurseManagerLogic*> pools = PoolsOf(doc);
  ASSERT_EQ(pools.size(), 1u);
  EXPECT_NE(pools.front(), staff) << "not the ward pool";

  if (row.textKey == nullptr) {
    EXPECT_TRUE(messages.empty());
  } else {
    ASSERT_EQ(messages.size(), 1u);
    const MessageData& message = *messages.front();
    EXPECT_EQ(message.Text, L::_(row.textKey, {"Nora Notfall"}));
    EXPECT_NE(message.Text.value_or("").find("Nora Notfall"), std::string::npos) << message.Text.value_or("");
    EXPECT_EQ(message.MessageType, MessageTypes::Message);
    EXPECT_EQ(message.SenderUniqueID, Str("Ambulance"));
    EXPECT_EQ(message.Priority, row.priority);
  }
  // It stays while the patient lives.
  Frames(120);
  EXPECT_EQ(Job(), job);
  EXPECT_EQ(job->jsm->CurrentState(), "Wait");
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, AmbulanceDocArrivalTest,
    ::testing::Values(
        ArrivalRow{"AT_Ambulance", "Paramedic", "Code_AmbulanceBroughtPatient", MessagePriority::Normal},
        ArrivalRow{"AT_EmergencyDoctor", "EmergencyDoc", "Code_EmergencyDocBroughtPatient", MessagePriority::High},
        ArrivalRow{"AT_Unassisted", "EmergencyDoc", nullptr, MessagePriority::Normal}),
    [](const ::testing::TestParamInfo<ArrivalRow>& param) {
      std::string name = param.param.arrival;
      name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
      return name;
    });

TEST_F(AmbulanceDocJobTest, AnUnconsciousStartIsShownOnTheStretcherFromTheJobsStart) {
  const struct {
    const char* what;
    Consciousness start;
    bool unconscious;
  } rows[] = {{"passes out at the start", Consciousness::PassOut, true},
              {"no change at the start", Consciousness::Unchanged, false},
              {"regains at the start", Consciousness::Regain, false}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PatientController* emergency = Emergency("P-" + std::to_string(++n), "AT_EmergencyDoctor", row.start);
    auto* animator = emergency->GetComponent<platform::engine::Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetBool(AmbulanceDocJob::kUnconscious, !row.unconscious);
    const Ptr<AmbulanceDocJob> job = Arrive(emergency);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(RunUntil([&] { return job->jsm->CurrentState() == "Start"; }, 10));
    // Before the case has started.
    EXPECT_EQ(emergency->StateController(), nullptr);
    EXPECT_EQ(animator->GetBool("Unconcious"), row.unconscious);
    ASSERT_TRUE(RunUntilWaiting(job));
    if (row.unconscious) {
      EXPECT_TRUE(animator->GetBool("Unconcious"));
    }
    // The place is free again for the next row.
    job->Cancel();
    ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
    Object::Destroy(emergency->Bed()->GetGameObject());
    Frames(2);
  }
}

// ---- cancel and pause -------------------------------------------------------

TEST_F(AmbulanceDocJobTest, ACancelBeforeTheStretcherIsHomeIsRefusedAndALaterOneLeadsThroughCancel) {
  PatientController* emergency = Emergency("P-ER", "AT_EmergencyDoctor");
  Bed* stretcher = emergency->Bed();
  const Ptr<AmbulanceDocJob> job = Arrive(emergency);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(RunUntil([&] { return job->jsm->CurrentState() == "Start"; }, 10));
  Frames(20);
  {
    LogCapture log;
    job->Cancel();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AmbulanceDocJob does not allow a cancel in the current state: Start"));
    EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Chainjob")) << "the push is not asked to stop";
  }
  EXPECT_FALSE(job->IsCanceled());
  EXPECT_EQ(job->State(), NPCActionStates::InProgress);
  // The job goes on to the bay place.
  ASSERT_TRUE(RunUntilWaiting(job));
  EXPECT_FALSE(announced.empty());

  // Now the hand-over's cancel: the animation stops, the place is freed.
  Handle<ERDoc> doc(Doc());
  job->Cancel();
  EXPECT_TRUE(job->IsCanceled());
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
  EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "SetTransform", "Wait", "Cancel", "Finish"}));
  EXPECT_TRUE(stretcher->MoveTargetNurse3->Free());
  ASSERT_NE(doc.Get(), nullptr);
  Frames(2);
  EXPECT_NE(doc->currentAction, job) << "on to its own work";
}

TEST_F(AmbulanceDocJobTest, TappingTheDoctorDuringItsJobDoesNotPauseItAndTheSelectionWaitsForItsEnd) {
  const struct {
    const char* what;
    bool playerAtStretcher;
    const char* line;
  } rows[] = {{"the player's doctor at the stretcher", true, AmbulanceDocJob::kPlayerAtPatient},
              {"nobody at the stretcher's doctor place", false, AmbulanceDocJob::kPauseIgnored}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PatientController* emergency = Emergency("P-" + std::to_string(++n), "AT_EmergencyDoctor");
    Bed* stretcher = emergency->Bed();
    const Ptr<AmbulanceDocJob> job = Arrive(emergency);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(RunUntilWaiting(job));
    ERDoc* doc = Doc();
    if (row.playerAtStretcher) {
      // The player's doctor stands there as a mover does.
      if (player->GetComponent<Move>() == nullptr) player->GetGameObject()->AddComponent<Move>();
      stretcher->MoveTargetDoc->SetOccupant(player->GetGameObject());
      ASSERT_EQ(stretcher->MoveTargetDoc->Occupant(), player->GetGameObject());
    }

    LogCapture log;
    doc->OnSelected();
    EXPECT_TRUE(log.Contains(LogLevel::Information, row.line));
    EXPECT_FALSE(log.Contains(LogLevel::Information, row.playerAtStretcher ? AmbulanceDocJob::kPauseIgnored
                                                                    : AmbulanceDocJob::kPlayerAtPatient));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    Frames(60);
    EXPECT_EQ(doc->currentAction, job) << "the job runs on";
    EXPECT_EQ(job->jsm->CurrentState(), "Wait");
    EXPECT_FALSE(job->IsCanceled());
    ASSERT_NE(doc->ReplacementAction, nullptr);
    EXPECT_TRUE(doc->IsSelectionAction(doc->ReplacementAction.get()));

    // Once the job has ended, the selection's wait begins.
    if (row.playerAtStretcher) stretcher->MoveTargetDoc->Release();
    job->Cancel();
    ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
    Frames(2);
    EXPECT_TRUE(doc->IsSelectionAction(doc->currentAction.get()));
    doc->OnDeselected();
    Object::Destroy(stretcher->GetGameObject());
    Frames(2);
  }
}

TEST_F(AmbulanceDocJobTest, TheHandOverToATreatmentRoomEndsTheJobThroughCancelAndTheDoctorWheelsTheStretcherOn) {
  Ward room = MakeWard("Behandlung 1", {"A"}, true, {}, {6.0f, 0.0f, -8.0f});
  GameObject* leave = GameObject::Create(TreatmentRoom::kAmbulancePosName);
  leave->GetTransform()->SetPosition({-12.0f, 0.0f, 8.0f});
  leave->AddComponent<MoveTarget>()->Target = leave->GetTransform();
  PatientController* emergency = Emergency("P-ER", "AT_EmergencyDoctor");
  Bed* stretcher = emergency->Bed();
  const Ptr<AmbulanceDocJob> job = Arrive(emergency);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(RunUntilWaiting(job));
  Handle<ERDoc> doc(Doc());

  LogCapture log;
  room.room->MoveERPatientToRoom(emergency);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "MoveERPatientToRoom")) << "the crew member was found below";
  EXPECT_EQ(doc->GetTransform()->Parent(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
  EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "SetTransform", "Wait", "Cancel", "Finish"}));
  Frames(2);
  EXPECT_NE(std::dynamic_pointer_cast<ChainJob>(doc->currentAction), nullptr) << "the hand-over's chain";
  // The stretcher reaches the room's spot and is home there.
  BedParking* spot = room.spots.front();
  ASSERT_TRUE(RunUntil(
      [&] {
        return stretcher->RoomTarget.Get() == spot && stretcher->GetTransform()->Parent() == room.room->GetTransform() &&
               !stretcher->IsMoving() &&
               platform::engine::Vector3::Distance(stretcher->GetTransform()->Position(),
                                                   spot->GetTransform()->Position()) < 0.5f;
      },
      1500));
}

// ---- the end beside the stretcher -------------------------------------------

TEST_F(AmbulanceDocJobTest, ADeadOrVanishedPatientSendsTheDoctorOffTheStretcherThroughCancel) {
  enum class End { Dies, Destroyed };
  const struct {
    const char* what;
    End end;
    LogLevel level;
    const char* line;
  } rows[] = {{"the patient dies", End::Dies, LogLevel::Information, "died; the doctor leaves the stretcher"},
              {"the patient is destroyed", End::Destroyed, LogLevel::Warning,
               "the patient is gone; the doctor leaves the stretcher"}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PatientController* emergency = Emergency("P-" + std::to_string(++n), "AT_Ambulance");
    Handle<Bed> stretcher(emergency->Bed());
    const Ptr<AmbulanceDocJob> job = Arrive(emergency);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(RunUntilWaiting(job));
    Handle<ERDoc> doc(Doc());
    ASSERT_EQ(doc->GetTransform()->Parent(), stretcher->GetTransform());

    LogCapture log;
    if (row.end == End::Dies) {
      emergency->Patient_Data()->SetAlive(PatientData::AliveState::Dead);
    } else {
      emergency->GetTransform()->SetParent(nullptr);
      Object::Destroy(emergency->GetGameObject());
    }
    ASSERT_TRUE(RunUntil([&] { return job->Finished(); }, 300));
    EXPECT_TRUE(log.ContainsPart(row.level, row.line));
    EXPECT_EQ(job->jsm->History, (std::vector<std::string>{"Start", "SetTransform", "Wait", "Cancel", "Finish"}));
    ASSERT_NE(doc.Get(), nullptr);
    EXPECT_EQ(doc->GetTransform()->Parent(), nullptr) << "off the stretcher";
    EXPECT_TRUE(stretcher->MoveTargetNurse3->Free()) << "its place is freed";

    // The stretcher may go now (the dead patient with it): the doctor stays
    // in the game.
    Object::Destroy(stretcher->GetGameObject());
    Frames(2);
    EXPECT_NE(doc.Get(), nullptr);
    Object::Destroy(doc->GetGameObject());
    Frames(2);
  }
}

// ---- the pool entry and the message on its own ------------------------------

TEST_F(AmbulanceDocJobTest, TheJobIsValidUnlessNPCsAreBlockedAndCannotBePutBack) {
  PatientController* emergency = Emergency("P-ER", "AT_Ambulance");
  const struct {
    const char* what;
    bool block;
    bool gone;
    bool valid;
  } rows[] = {{"a patient NPCs may treat", false, false, true},
              {"a patient blocked from NPCs", true, false, false},
              {"no patient", false, true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    emergency->BlockNPCsFromTreating = row.block;
    AmbulanceDocJob job(row.gone ? nullptr : emergency, place);
    EXPECT_EQ(job.Valid(), row.valid);
  }
  AmbulanceDocJob job(emergency, place);
  LogCapture log;
  job.PutBackInQueue();
  EXPECT_TRUE(log.Contains(LogLevel::Error, AmbulanceDocJob::kNoPutBack));
}

TEST_F(AmbulanceDocJobTest, TheArrivalIsLoggedOnThePatientChannel) {
  platform::testing::TempFolder folder("ambulance_doc_log");
  platform::engine::Platform::SetDesktopPlayerOverride(true);
  // The settings are the content loader's.
  DataFiles::Instance().Config.EnableLogFiles = true;
  DataFiles::Instance().Config.Path_LogFiles = folder.Path();
  BWKLogger::ResetStatics();
  PatientController* emergency = Emergency("P-ER", "AT_Ambulance");

  AmbulanceDocJob(emergency, place).PatientEnteredHospital();

  const std::string text = folder.Read(BWKLogger::FileName());
  EXPECT_NE(text.find("<p class=\"Patient\">"), std::string::npos) << text;
  EXPECT_NE(text.find("Emergency Patient entered the hospital"), std::string::npos) << text;
  EXPECT_NE(emergency->StateController(), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  BWKLogger::ResetStatics();
  DataFiles::Instance().Config.EnableLogFiles = false;
  platform::engine::Platform::SetDesktopPlayerOverride(std::nullopt);
}

// ---- the save game ----------------------------------------------------------

// A job saved mid-arrival and loaded again builds its states and goes on
// where it stood: a push under way reaches the bay place, and the patient
// is announced and its case started once; a job saved beside the stretcher
// keeps waiting there without a second announcement.
TEST_F(AmbulanceDocJobTest, AJobLoadedMidArrivalGoesOnAndAnnouncesAndStartsTheCaseOnce) {
  const struct {
    const char* what;
    bool atTheStretcher;  // saved in "Wait", else while the stretcher rolls
  } rows[] = {{"saved while the stretcher rolls", false}, {"saved beside the stretcher", true}};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    announced.clear();
    messages.clear();
    PatientController* emergency = Emergency("P-L" + std::to_string(++n), "AT_Ambulance");
    // Saved references name the patient by its id: one of its own.
    UniqueIDManager* ids = UniqueIDManager::Instance();
    if (ids->GetObjectByUniqueID(emergency->ID) != emergency) {
      emergency->ID = "Emergency_P-L" + std::to_string(n);
      ids->RegisterID(emergency);
    }
    ASSERT_EQ(ids->GetObjectByUniqueID(emergency->ID), emergency);
    Bed* stretcher = emergency->Bed();
    const Ptr<AmbulanceDocJob> job = Arrive(emergency);
    ASSERT_NE(job, nullptr);
    if (row.atTheStretcher) {
      ASSERT_TRUE(RunUntilWaiting(job));
    } else {
      ASSERT_TRUE(RunUntil(
          [&] {
            const auto chain = std::dynamic_pointer_cast<ChainJob>(job->SubAction);
            return chain != nullptr && std::dynamic_pointer_cast<MoveBedAction>(chain->SubAction) != nullptr;
          },
          600));
      Frames(5);
      ASSERT_EQ(job->jsm->CurrentState(), "Start");
      ASSERT_TRUE(announced.empty());
    }
    const std::size_t announcedBefore = announced.size();
    const std::string reference = ids->SaveReference(std::static_pointer_cast<platform::Reflectable>(job));
    for (auto& entry : ids->objects_to_save) entry.Reference.reset();
    LogCapture log;
    const auto loaded = std::dynamic_pointer_cast<AmbulanceDocJob>(ids->LoadReference(Str(reference)));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, job);
    EXPECT_EQ(loaded->jsm->CurrentState(), job->jsm->CurrentState());
    EXPECT_EQ(loaded->jsm->History, job->jsm->History);
    EXPECT_EQ(loaded->patient.Get(), emergency);
    BedParking* target = job->bedTarget.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(loaded->bedTarget.Get(), target);
    EXPECT_EQ(loaded->State(), NPCActionStates::InProgress);
    // The loaded job takes the live one's place.
    ERDoc* doc = Doc();
    doc->currentAction = loaded;

    ASSERT_TRUE(RunUntil([&] { return loaded->jsm->CurrentState() == "Wait"; }, 1500));
    Frames(60);
    EXPECT_EQ(loaded->jsm->CurrentState(), "Wait");
    EXPECT_EQ(loaded->jsm->History, (std::vector<std::string>{"Start", "SetTransform", "Wait"}));
    EXPECT_EQ(announced.size(), announcedBefore + (row.atTheStretcher ? 0u : 1u));
    EXPECT_EQ(announced.back(), emergency);
    if (!row.atTheStretcher) {
      EXPECT_EQ(messages.size(), 1u) << "the arrival message once";
    }
    EXPECT_NE(emergency->StateController(), nullptr);
    EXPECT_EQ(stretcher->RoomTarget.Get(), target);
    EXPECT_LT(platform::engine::Vector3::Distance(stretcher->GetTransform()->Position(),
                                                  target->GetTransform()->Position()),
              0.5f);
    EXPECT_EQ(doc->GetTransform()->Parent(), stretcher->GetTransform());
    EXPECT_FALSE(log.ContainsPart(LogLevel::Error, "Can not find Key"));
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();

    // The place is free again for the next row.
    loaded->Cancel();
    ASSERT_TRUE(RunUntil([&] { return loaded->Finished(); }, 300));
    Object::Destroy(stretcher->GetGameObject());
    Frames(2);
  }
}

// ---- the crew's seam --------------------------------------------------------

TEST_F(AmbulanceDocJobTest, TheCrewMemberBelowAStretcherIsTheERDocTravellingWithIt) {
  PatientController* emergency = Emergency("P-ER", "AT_Ambulance");
  Bed* stretcher = emergency->Bed();
  CareAmbulanceCrew& crew = CareAmbulanceCrew::Instance();
  EXPECT_EQ(crew.CrewMemberBelow(*stretcher), nullptr) << "nobody";
  auto* walker = GameObject::Create("Pfleger", stretcher->MoveTargetNurse3->GetTransform())->AddComponent<Nurse>();
  EXPECT_EQ(crew.CrewMemberBelow(*stretcher), nullptr) << "a nurse is no crew member";
  auto* doc = GameObject::Create("Notarzt", walker->GetTransform())->AddComponent<ERDoc>();
  EXPECT_EQ(crew.CrewMemberBelow(*stretcher), doc);

  const auto job = std::dynamic_pointer_cast<AmbulanceDocJob>(crew.MakeAmbulanceDocJob(emergency, place));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->patient.Get(), emergency);
  EXPECT_EQ(job->bedTarget.Get(), place);
}

}  // namespace
