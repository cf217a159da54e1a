// Emergencies of the patient registry: the stretcher made at the ambulance
// spawn place, the announcement, the arrival countdown, the hand-over to the
// ambulance bay, the transfer to another hospital and the cancellation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "characters/MoveTarget.h"
#include "game/core/DisableRenderer.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/BedTransport.h"
#include "hospital/Exit.h"
#include "hospital/PatientManager.h"
#include "hospital/Room.h"
#include "hospital/tests/EmergencySupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Coroutine.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Handle;
namespace Menu = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// The leading space belongs to the text: the tests put "Bernd Bau" or "Clara Creutz" directly in
// front of it and compare the whole message.
constexpr const char* kCanceledText =
    " hat die Notaufnahme nicht rechtzeitig erreicht und wurde in ein anderes Krankenhaus gebracht.";

// A stand-in ambulance bay: it takes patients while it has places left.
class TestBay : public Room {
public:
  // Total capacity, compared with the size of `taken`, from which nothing is removed. With 2
  // places the third patient is refused; a test sets 0 to make the first arrival fail.
  std::size_t places = 2;
  // Kept in order of arrival, which the overlap test relies on.
  std::vector<Handle<PatientController>> taken;

  // A null character and one that is no patient both end as a null cast result and are refused.
  // The same patient handed over twice would be listed twice, so a repeated arrival shows up in
  // the size of `taken`.
  bool AddCharacter(KOVANT_NPC* character) override {
    auto* patient = dynamic_cast<PatientController*>(character);
    if (patient == nullptr || taken.size() >= places) return false;
    taken.emplace_back(patient);
    return true;
  }
  RoomTypes GetRoomType() override { return RoomTypes::AmbulanceWaitingRoom; }
  // Gives the accepting answer even when the bay is full, so a refusal shows solely in the false
  // result of AddCharacter.
  std::string CanAddPatient(PatientController*) override { return StaticStrings::CanAddPatient; }
};

// The spawn place of ambulance beds, a bay with two places, the exit and
// the external room its wheel-outs go to; the player messages are heard.
class EmergencyTest : public hosptest::EmergencyFixture {
protected:
  // The base fixture is set up first, as the rooms are made with its helpers. The tags are in
  // place before the first frame and before an emergency is brought in, because the bay, the exit
  // and the external room are marked by tag.
  void SetUp() override {
    EmergencyFixture::SetUp();
    bay = MakeRoom<TestBay>("AmbulanceWaitingRoom", {}, {-8.0f, 0.0f, 0.0f});
    bay->GetGameObject()->SetTag(PatientManager::kAmbulanceBayTag);
    exit = MakeRoom<Exit>("Exit", {}, {10.0f, 0.0f, 0.0f});
    exit->GetGameObject()->SetTag(Exit::kTag);
    exit->GetGameObject()->AddComponent<MoveTarget>()->Target = exit->GetTransform();
    GameObject* outside = GameObject::Create("ExternalRoom");
    outside->SetTag(Exit::kExternalRoomTag);
    outside->GetTransform()->SetPosition({-10.0f, 0.0f, 10.0f});
    outside->AddComponent<MoveTarget>()->Target = outside->GetTransform();
    // Listening starts here, before a test brings in a patient, so announcements are caught as
    // well as cancellations. A message without data is kept as "-" and one without a text as an
    // empty string; neither gets lost from the count.
    EventManager::AddListener<Menu::ShowMessage>(BWKDelegate(
        [this](BWKEventArgs& e) {
          const auto& data = static_cast<Menu::ShowMessage&>(e).Data;
          messages.push_back(data != nullptr ? data->Text.value_or("") : std::string("-"));
        },
        "messages"));
    Frames(1);
  }

  // Reads the seconds left from the patient's record. Whether a countdown is still running is a
  // separate question, put to the registry's EmergencyCountdownRunning.
  static int Countdown(const PatientController* patient) { return patient->GetERHistroy()->TimeTillERArrival; }

  // Turns the handles into plain pointers so that a test can compare content and order of arrival
  // with one vector.
  std::vector<PatientController*> InBay() const {
    std::vector<PatientController*> in;
    for (const auto& p : bay->taken) in.push_back(p.Get());
    return in;
  }

  TestBay* bay = nullptr;
  Exit* exit = nullptr;
  std::vector<std::string> messages;
};

// Both kinds of emergency: the stretcher at the spawn place, the
// announcement of their own, the patient on the stretcher, both hidden,
// the countdown taken from the case.
TEST_F(EmergencyTest, AnEmergencyIsAnnouncedAndLiesHiddenOnItsOwnStretcher) {
  struct Row {
    const char* arrival;
    std::string announcement;
  };
  // The texts are compared whole. The ambulance text names nobody, while the emergency doctor's
  // names the patient, so the second row also depends on the default name Emergency gives.
  const std::vector<Row> rows = {
      {"AT_Ambulance", "Ein Patient wird in Kürze vom Rettungssantiäter eingeliefert."},
      {"AT_EmergencyDoctor", "Der Notarzt kündigt die Einlieferung von Erika Muster an."},
  };
  // Gives the patients the distinct IDs P-1 and P-2, since the first is still registered when the
  // second is brought in.
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arrival);
    // Drops the announcement of the previous row; the comparison below expects exactly one
    // message.
    messages.clear();
    PatientController* patient = Emergency("P-" + std::to_string(++n), row.arrival, 30);
    BringInLying(patient);

    Bed* stretcher = registry->EmergencyBed(patient);
    ASSERT_NE(stretcher, nullptr);
    // AmbulanceBed refers to the newest stretcher. It equals the patient's own here because no
    // later emergency has been brought in yet.
    EXPECT_EQ(registry->AmbulanceBed.Get(), stretcher);
    EXPECT_EQ(patient->Bed(), stretcher);
    // Both rows expect the same name, so a stretcher is told from another by its pointer and not
    // by its name.
    EXPECT_EQ(stretcher->GetGameObject()->Name(), "Bed 1");
    EXPECT_TRUE(stretcher->IsExtern());
    // The bay stands at z 0 and the stretcher at z -8, which shows that it appears at the spawn
    // place and not in the bay.
    const auto at = stretcher->GetTransform()->Position();
    EXPECT_NEAR(at.x, -8.0f, 1e-4f);
    EXPECT_NEAR(at.z, -8.0f, 1e-4f);
    EXPECT_EQ(messages, std::vector<std::string>{row.announcement});
    EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
    EXPECT_TRUE(registry->EmergencyCountdownRunning(patient));
    EXPECT_EQ(Countdown(patient), 30) << "taken from the case";
    EXPECT_TRUE(IsHidden(stretcher->GetGameObject()));
    EXPECT_TRUE(IsHidden(patient->GetGameObject()));
  }
}

// Checks the edge of the countdown: after 19 ticks 20 - 19 = 1 second is left and the bay is
// empty, and the next tick reaches 0 and hands the patient over.
TEST_F(EmergencyTest, ATwentySecondCountdownArrivesOnTheTwentiethTick) {
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 20);
  BringInLying(patient);
  ASSERT_EQ(Countdown(patient), 20);

  GameSeconds(19);
  EXPECT_EQ(Countdown(patient), 1);
  EXPECT_TRUE(InBay().empty());
  EXPECT_TRUE(registry->EmergencyCountdownRunning(patient));

  GameSeconds(1);
  EXPECT_EQ(InBay(), std::vector<PatientController*>{patient});
  EXPECT_FALSE(registry->EmergencyCountdownRunning(patient));
  // Taken by the bay, the emergency waits there for a room.
  EXPECT_TRUE(registry->UnassignedEmergencies.Contains(patient));
  EXPECT_TRUE(registry->ActivePatients.Contains(patient));

  // Five ticks past the arrival the record still reads 0 instead of -5, and the bay has not been
  // given the patient a second time.
  GameSeconds(5);
  EXPECT_EQ(Countdown(patient), 0) << "the countdown stopped";
  EXPECT_EQ(bay->taken.size(), 1u);
}

TEST_F(EmergencyTest, AStayThatCountsAlreadyKeepsItsOwnCountdown) {
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 20);
  // Has to be set before the patient is brought in. The 4 already in the record wins over the 20
  // of the case, so the arrival comes on the fourth tick.
  patient->GetERHistroy()->TimeTillERArrival = 4;
  BringInLying(patient);
  EXPECT_EQ(Countdown(patient), 4);
  GameSeconds(3);
  EXPECT_TRUE(InBay().empty());
  GameSeconds(1);
  EXPECT_EQ(InBay(), std::vector<PatientController*>{patient});
}

// Calls the arrival directly instead of letting the three seconds run, so the state right after
// the refusal can be checked before a frame passes.
TEST_F(EmergencyTest, AFullBaySendsTheEmergencyToAnotherHospitalAndDestroysItsStretcher) {
  bay->places = 0;
  PatientController* patient = Emergency("P-1", "AT_EmergencyDoctor", 3, true, "Bernd", "Bau");
  BringInLying(patient);
  // Handles are taken while both objects exist: they turn false once the object is destroyed,
  // whereas a plain pointer could not be asked.
  Handle<Bed> stretcher(registry->EmergencyBed(patient));
  Handle<PatientController> alive(patient);
  // Removes the announcement made while bringing the patient in, leaving the cancellation as the
  // one expected message.
  messages.clear();

  LogCapture log;
  registry->EmergencyPatientArrived(patient);
  EXPECT_EQ(patient->GetERHistroy()->TransferTo.value_or(""), PatientManager::kOtherHospital);
  EXPECT_FALSE(registry->ActivePatients.Contains(patient));
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(patient));
  EXPECT_FALSE(registry->EmergencyCountdownRunning(patient));
  EXPECT_EQ(messages, std::vector<std::string>{std::string("Bernd Bau") + kCanceledText});
  EXPECT_TRUE(log.Contains(LogLevel::Information, "No room is assigned to the emergency patient Bernd Bau"));
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, PatientManager::kNoBedForEmergency));
  EXPECT_TRUE(IsHidden(patient->GetGameObject()));

  // The destruction takes effect in the frames run here, which is why the patient's record could
  // still be read above.
  Frames(2);
  EXPECT_FALSE(stretcher) << "the stretcher is destroyed";
  EXPECT_FALSE(alive) << "the patient lying in it goes with it";
}

TEST_F(EmergencyTest, AnEmergencyThatNeverLayDownIsCancelledWithItsStretcher) {
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 3, /*walks=*/false, "Clara", "Creutz");
  // BringIn is used instead of BringInLying, so the registry holds a stretcher for the patient
  // while the patient's own Bed() is null. That difference is what leads to the cancellation.
  BringIn(patient);
  ASSERT_EQ(patient->Bed(), nullptr);
  Handle<Bed> stretcher(registry->EmergencyBed(patient));
  Handle<PatientController> alive(patient);
  ASSERT_TRUE(stretcher);
  messages.clear();

  LogCapture log;
  registry->EmergencyPatientArrived(patient);
  EXPECT_TRUE(log.Contains(LogLevel::Error, PatientManager::kTooShort));
  EXPECT_EQ(messages, std::vector<std::string>{std::string("Clara Creutz") + kCanceledText});
  // The case gave 3 seconds and the arrival was called by hand; the cancelled patient's record is
  // expected to end at 1, not 0.
  EXPECT_EQ(Countdown(patient), 1);
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(patient));
  EXPECT_FALSE(registry->ActivePatients.Contains(patient));
  // The bay has two free places, so its being empty comes from the cancellation and not from a
  // refusal.
  EXPECT_TRUE(InBay().empty());
  EXPECT_TRUE(patient->GetERHistroy()->TransferTo.value_or("").empty()) << "cancelled, not transferred";
  Frames(2);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(stretcher);
}

// A cancelled emergency destroys its own stretcher, not the newest one.
TEST_F(EmergencyTest, ACancelledEmergencyLeavesTheStretcherOfALaterOne) {
  // The early patient does not lie down and its 3 seconds run out first. The late one has 30, so
  // about 27 remain when the early one is cancelled.
  PatientController* early = Emergency("P-1", "AT_Ambulance", 3, /*walks=*/false);
  BringIn(early);
  PatientController* late = Emergency("P-2", "AT_Ambulance", 30);
  BringInLying(late);
  Handle<Bed> earlyStretcher(registry->EmergencyBed(early));
  Handle<Bed> lateStretcher(registry->EmergencyBed(late));
  ASSERT_TRUE(earlyStretcher);
  ASSERT_TRUE(lateStretcher);
  ASSERT_NE(earlyStretcher.Get(), lateStretcher.Get());
  // Makes sure the case is a real test: AmbulanceBed now refers to the late stretcher, so a
  // cancellation that destroyed AmbulanceBed would hit the wrong patient.
  ASSERT_EQ(registry->AmbulanceBed.Get(), lateStretcher.Get());

  GameSeconds(3);
  Frames(2);
  EXPECT_FALSE(earlyStretcher);
  ASSERT_TRUE(lateStretcher);
  EXPECT_EQ(late->Bed(), lateStretcher.Get());
  EXPECT_EQ(registry->AmbulanceBed.Get(), lateStretcher.Get());
  EXPECT_TRUE(registry->UnassignedEmergencies.Contains(late));
  EXPECT_TRUE(registry->EmergencyCountdownRunning(late));
}

// Two emergencies announced five seconds apart: each keeps its stretcher
// and counts down on its own.
TEST_F(EmergencyTest, TwoOverlappingEmergenciesKeepTheirOwnStretchersAndCountdowns) {
  PatientController* first = Emergency("P-1", "AT_Ambulance", 20, true, "Anna", "Alt");
  BringInLying(first);
  // Five ticks before the second emergency leave the first at 20 - 5 = 15, while the second starts
  // at 10.
  GameSeconds(5);
  PatientController* second = Emergency("P-2", "AT_EmergencyDoctor", 10, true, "Bernd", "Bau");
  BringInLying(second);
  ASSERT_EQ(Countdown(first), 15);
  ASSERT_EQ(Countdown(second), 10);
  Bed* firstStretcher = registry->EmergencyBed(first);
  Bed* secondStretcher = registry->EmergencyBed(second);
  ASSERT_NE(firstStretcher, nullptr);
  ASSERT_NE(secondStretcher, nullptr);
  EXPECT_NE(firstStretcher, secondStretcher);
  EXPECT_EQ(first->Bed(), firstStretcher);
  EXPECT_EQ(second->Bed(), secondStretcher);

  // After 9 ticks the two stand at 15 - 9 = 6 and 10 - 9 = 1. The tenth brings in the second
  // patient, and five more bring in the first, so the bay's order is the reverse of the
  // announcements.
  GameSeconds(9);
  EXPECT_EQ(Countdown(first), 6);
  EXPECT_EQ(Countdown(second), 1);
  EXPECT_TRUE(InBay().empty());
  GameSeconds(1);
  EXPECT_EQ(InBay(), std::vector<PatientController*>{second});
  GameSeconds(4);
  EXPECT_EQ(Countdown(first), 1);
  EXPECT_EQ(InBay(), std::vector<PatientController*>{second});
  GameSeconds(1);
  EXPECT_EQ(InBay(), (std::vector<PatientController*>{second, first}));
  EXPECT_EQ(first->Bed(), firstStretcher);
  EXPECT_EQ(second->Bed(), secondStretcher);
}

TEST_F(EmergencyTest, AnEmergencyListedTwiceIsRefusedAndCountsDownOnce) {
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 10);
  BringInLying(patient);
  LogCapture log;
  // The patient is already registered by BringInLying. A second countdown would take two seconds
  // per tick and leave 10 - 8 = 2 after four ticks instead of 6.
  registry->AddNewEmergencyPatient(patient);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The emergency list already contains the patient [" + patient->ID + "]"));
  EXPECT_EQ(registry->UnassignedEmergencies.Count(), 1u);
  GameSeconds(4);
  EXPECT_EQ(Countdown(patient), 6) << "one second per tick";
}

TEST_F(EmergencyTest, AnEmergencyDestroyedDuringItsCountdownNeverArrives) {
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 3);
  BringInLying(patient);
  // Destroying the stretcher takes the patient lying in it along, while the three seconds are
  // still running.
  UniqueIDManager::Instance()->Destroy(registry->EmergencyBed(patient));
  Frames(2);
  // Capturing begins after the destruction, so an error found here would come from the countdown
  // running on without its patient. Five ticks reach past the three of the case.
  LogCapture log;
  GameSeconds(5);
  EXPECT_TRUE(InBay().empty());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(registry->UnassignedEmergencies.Count(), 0u);
}

TEST_F(EmergencyTest, WithoutASpawnPlaceNoStretcherIsMade) {
  // Cleared before the patient is brought in, because the stretcher is made during that call.
  // BringIn is used since there will be nothing to lie on; neither a list entry nor an
  // announcement may remain from the failed attempt.
  registry->AmbulanceSpawnPos = nullptr;
  PatientController* patient = Emergency("P-1", "AT_Ambulance", 3);
  LogCapture log;
  BringIn(patient);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "AmbulanceSpawnPos is not set"));
  EXPECT_EQ(registry->EmergencyBed(patient), nullptr);
  EXPECT_FALSE(registry->UnassignedEmergencies.Contains(patient));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
