// The patient's bed link with its mood icons, the mood and its decay, the
// attending doctor, its words and names, and what binding a case and making
// the interpreter do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "casedata/records/ERHistory.h"
#include "game/core/Clickable.h"
#include "game/core/ClickablesUI.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/GlobalVariables.h"
#include "game/core/MessageData.h"
#include "game/core/ScoreManager.h"
#include "hospital/ColorManager.h"
#include "hospital/tests/PatientTestSupport.h"
#include "characters/ModelPropertiesData.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Signals.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
namespace menu = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

class PatientMoodTest : public hosptest::PatientFixture {
protected:
  // The base fixture is set up first, because the sitter made here and the service registration
  // build on its world. The doctor has to be registered before a test sets an attending doctor,
  // since PlayerIsAttendingDoctor is true for this sitter and false for another. The listener
  // keeps the data of each shown message, so a test can count the messages and read them after the
  // event has passed.
  void SetUp() override {
    PatientFixture::SetUp();
    doctors.player = player = MakeSitter("Doktor");
    DoctorService::Register(&doctors);
    EventManager::AddListener<menu::ShowMessage>(BWKDelegate(
        [this](BWKEventArgs& e) { shown.push_back(static_cast<menu::ShowMessage&>(e).Data); }, "shown"));
  }

  // A bed whose tappable object shows four mood icons.
  ClickablesUI* GiveIcons(Bed* bed) {
    // The tests call this before SetBed, because MoodUI is found while the bed is linked. The bed
    // must still have its Clickable, which is used here without a check. Four icons give the
    // indices 0 to 3, and the tests expect each of them at some mood.
    auto* icons = bed->GetGameObject()->AddComponent<ClickablesUI>();
    for (int i = 0; i < 4; ++i) icons->icons.push_back(GameObject::Create("Icon " + std::to_string(i)));
    bed->GetComponent<Clickable>()->UI = icons;
    return icons;
  }

  // The service is handed the address of this member, so it has to live as long as a patient may
  // ask who the player is.
  hosptest::OneDoctor doctors;
  hosptest::Sitter* player = nullptr;
  // Holding shared pointers keeps the message data alive after the event that carried it is gone.
  std::vector<std::shared_ptr<MessageData>> shown;
};

// Follows one mood down and up again with the player attending. The message and the penalty belong
// to the crossing into the sad range and not to being in it, so further sad values must leave both
// totals at one.
TEST_F(PatientMoodTest, TheMoodShowsItsIconAndPunishesOnlyTheFallToTheSadThreshold) {
  PatientController* patient = MakePatient("P-1", {}, "Erika", "Muster");
  // The expected message says "sie" and "ihr", which are the female forms, so the gender is set
  // before the mood falls.
  patient->Patient_Data()->SetGender(Genders::Female);
  Bed* bed = MakeBed("Bett 1");
  ClickablesUI* icons = GiveIcons(bed);
  Frames(1);
  patient->SetBed(bed);
  ASSERT_EQ(patient->MoodUI(), icons);
  // Without the player as attending doctor the icon would stay at 0 and the steps below could not
  // tell the moods apart.
  patient->SetAttendingDoctor(player);
  ASSERT_NE(Manager::GetManager<ScoreManager>(), nullptr);
  std::vector<ScoreManager::GameScoreData> scores;
  auto& added = platform::engine::Signals::Get<ScoreManager::SignalInfo_ScoreAdded>();
  const auto listener = added.AddListener([&scores](ScoreManager::GameScoreData entry) { scores.push_back(entry); });

  patient->SetMood(0.6f);
  EXPECT_EQ(icons->CurrentIndex(), 2);
  // The steps depend on each other, starting from 0.6 with icon 2. The fall to 0.4 gives icon 3
  // and the first message. The fall to 0.2 keeps icon 3 and adds nothing, because the mood was
  // already sad. The rise to 1.0 gives icon 2 and 2.0 gives icon 1, again without a message. The
  // message column is a running total, not a count per step.
  const struct {
    float to;
    int icon;
    std::size_t messages;
  } steps[] = {{0.4f, 3, 1}, {0.2f, 3, 1}, {1.0f, 2, 1}, {2.0f, 1, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.to);
    patient->SetMood(s.to);
    EXPECT_EQ(icons->CurrentIndex(), s.icon);
    EXPECT_EQ(patient->Mood(), s.to);
    EXPECT_EQ(shown.size(), s.messages);
    EXPECT_EQ(scores.size(), 1u);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Text, std::optional<std::string>("Erika Muster ist unzufrieden, weil sie nicht behandelt wird. "
                                                       "Sie sollten ihr mehr Aufmerksamkeit schenken!"));
  EXPECT_EQ(shown[0]->SenderUniqueID, std::optional<std::string>("SeniorPhysician"));
  EXPECT_EQ(scores[0].Text, "Unzufriedener Patient");
  EXPECT_EQ(scores[0].Points, -50);
  EXPECT_TRUE(scores[0].NonUserInteractionScore);
  // The listener refers to the local vector, so it must be gone from the signal before that vector
  // is.
  added.RemoveListener(listener);

  // While the player does not attend, the icon is 0 whatever the mood.
  patient->SetAttendingDoctor(nullptr);
  EXPECT_FALSE(patient->PlayerIsAttendingDoctor());
  patient->SetMood(0.1f);
  EXPECT_EQ(icons->CurrentIndex(), 0);
  EXPECT_EQ(shown.size(), 1u);

  // Clearing the bed resets, hides and forgets the icons.
  icons->SetState(2);
  patient->SetBed(nullptr);
  EXPECT_EQ(icons->CurrentIndex(), 0);
  EXPECT_EQ(patient->MoodUI(), nullptr);
}

// The stored mood stays within 0 to 3: 3.4 becomes 3.0, -0.5 becomes 0.0, and 1.25 is kept as it
// is. This patient has neither bed nor icons, while the test above covers the same setter with
// them.
TEST_F(PatientMoodTest, TheMoodIsClampedWithOrWithoutIcons) {
  PatientController* patient = MakePatient("P-1");
  const struct {
    float set;
    float stored;
  } cases[] = {{3.4f, 3.0f}, {-0.5f, 0.0f}, {1.25f, 1.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    patient->SetMood(c.set);
    EXPECT_EQ(patient->Mood(), c.stored);
  }
  // The second case drops the mood from 3.0 to 0.0, right through the sad threshold, yet no
  // message comes because there are no icons and no attending player.
  EXPECT_TRUE(shown.empty());
}

// The decay takes the factor off the mood once a second. From 1.0 with a factor of 0.1, three
// ticks leave 0.7. A factor of 0 or a missing player leaves 1.0, although the decay is running in
// those cases too.
TEST_F(PatientMoodTest, TheMoodDecaysEverySecondOnlyWhileThePlayerAttends) {
  const struct {
    const char* name;
    float factor;
    bool attend;
    float after;
  } cases[] = {{"attended", 0.1f, true, 0.7f}, {"no factor", 0.0f, true, 1.0f}, {"not attended", 0.1f, false, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatientController* patient = MakePatient(std::string("P-") + c.name);
    patient->moodReductionFactor = c.factor;
    if (c.attend) patient->SetAttendingDoctor(player);
    Seconds(2.0);
    // No decay before the first bed.
    EXPECT_EQ(patient->Mood(), 1.0f);
    EXPECT_FALSE(patient->MoodDecayRunning());
    // Even a call with no bed counts as the first one and starts the decay, so the test needs no
    // bed at all.
    patient->SetBed(nullptr);
    EXPECT_TRUE(patient->MoodDecayRunning());
    // The extra 0.05 seconds carry the clock safely past the third tick but well short of a
    // fourth. The comparison allows a small error because 0.1 has no exact float value and is
    // subtracted three times.
    Seconds(3.05);
    EXPECT_NEAR(patient->Mood(), c.after, 1e-5);
  }
}

// SetBed does its one-time work on the first call, whatever the argument: it clears
// firstAssignmentToBed, starts the decay and logs the waiting time. Later calls must skip this, or
// the wait would be logged again at every change of bed.
TEST_F(PatientMoodTest, TheFirstCallOfTheBedSetterStartsTheDecayAndLogsTheWaitOnce) {
  RunScenario();
  PatientController* patient = MakePatient("P-1");
  Frames(1);
  // These seven game seconds are the "7 seconds" expected in the log text.
  GameSeconds(7);
  LogCapture log;
  patient->SetBed(nullptr);
  EXPECT_FALSE(patient->firstAssignmentToBed);
  EXPECT_TRUE(patient->MoodDecayRunning());
  EXPECT_TRUE(log.ContainsPart(LogLevel::Information, "Patient first assigned to bed after: 7 seconds in the waiting room"));
  Bed* bed = MakeBed("Bett 1");
  Frames(1);
  // The first message has to be dropped from the capture, or the check below would find that one
  // instead of a second.
  log.Clear();
  patient->SetBed(bed);
  EXPECT_FALSE(log.ContainsPart(LogLevel::Information, "Patient first assigned to bed"));
}

// The two beds stop the icon lookup at different links: one has a Clickable without icons, the
// other has no Clickable. In both cases the bed link itself must still be made.
TEST_F(PatientMoodTest, ABedWithoutIconsOrWithoutTappableObjectLeavesThePatientWithoutMoodIcon) {
  PatientController* patient = MakePatient("P-1");
  patient->SetAttendingDoctor(player);
  Bed* plain = MakeBed("Bett ohne Symbole");
  Bed* untappable = MakeBed("Bett ohne Clickable");
  // The destroyed component is gone after the next frame, which is why a frame runs before the
  // assertion that it is missing.
  platform::engine::Object::Destroy(untappable->GetComponent<Clickable>());
  Frames(1);
  ASSERT_EQ(untappable->GetComponent<Clickable>(), nullptr);
  for (Bed* bed : {plain, untappable}) {
    SCOPED_TRACE(bed->Name());
    patient->SetBed(bed);
    EXPECT_EQ(patient->Bed(), bed);
    EXPECT_EQ(patient->MoodUI(), nullptr);
    patient->SetMood(0.6f);
    // The player attends and the mood falls from 0.6 to 0.3, which brings a message when there are
    // icons. Here none may come, so the message depends on the icons, while the mood is stored
    // regardless.
    patient->SetMood(0.3f);
    EXPECT_EQ(patient->Mood(), 0.3f);
    patient->SetBed(nullptr);
  }
  EXPECT_TRUE(shown.empty());
}

// The signal is raised for every change in the table, including the one to no doctor, so listeners
// can also react when nobody attends any more.
TEST_F(PatientMoodTest, TheAttendingDoctorIsAnnouncedAndTellsWhetherThePlayerAttends) {
  hosptest::Sitter* colleague = MakeSitter("Kollege");
  PatientController* patient = MakePatient("P-1");
  std::vector<PatientController*> heard;
  auto& signal = platform::engine::Signals::Get<PatientController::AttendingDoctorChangedSignal>();
  const auto id = signal.AddListener([&heard](PatientController* p) { heard.push_back(p); });
  const struct {
    const char* name;
    KOVANT_NPC* doctor;
    bool player;
  } cases[] = {{"the player's doctor", player, true}, {"a colleague", colleague, false}, {"none", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list for each case lets the comparison below prove exactly one signal per call,
    // and not merely at least one.
    heard.clear();
    patient->SetAttendingDoctor(c.doctor);
    EXPECT_EQ(patient->AttendingDoctor(), c.doctor);
    EXPECT_EQ(patient->PlayerIsAttendingDoctor(), c.player);
    EXPECT_EQ(heard, std::vector<PatientController*>{patient});
  }
  signal.RemoveListener(id);
}

// Female has its own set of words and the other two genders share the male set, so Random yields
// "er" and "Patient" rather than empty text.
TEST_F(PatientMoodTest, TheGenderedWordsFollowThePatientsGender) {
  PatientController* patient = MakePatient("P-1");
  using Words = std::vector<std::string>;
  // This is a function and not a stored list because the words must be read afresh after each
  // change of gender.
  const auto words = [patient] {
    return Words{patient->sheHe(),
                 patient->SheHe(),
                 patient->herHim(),
                 patient->HerHim(),
                 patient->herHis(),
                 patient->HerHis(),
                 patient->ThePatient(),
                 patient->DenPatienten_DiePatientin(),
                 patient->denPatienten_diePatientin(),
                 patient->demPatienten_derPatientin(),
                 patient->DemPatienten_DerPatientin(),
                 patient->Patient()};
  };
  // The entries stand in the order of the calls above, so a word added there needs its place in
  // both lists. The female accusative equals the nominative, "Die Patientin", while the dative is
  // "Der Patientin". The male forms differ in all three cases.
  const Words female{"sie",           "Sie",           "ihr",           "Ihr",           "ihre",           "Ihre",
                     "Die Patientin", "Die Patientin", "die Patientin", "der Patientin", "Der Patientin", "Patientin"};
  const Words other{"er",          "Er",           "ihm",          "Ihm",          "seine",          "Seine",
                    "Der Patient", "Den Patienten", "den Patienten", "dem Patienten", "Dem Patienten", "Patient"};
  const struct {
    Genders gender;
    const Words& expected;
  } cases[] = {{Genders::Female, female}, {Genders::Male, other}, {Genders::Random, other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gender));
    patient->Patient_Data()->SetGender(c.gender);
    EXPECT_EQ(words(), c.expected);
  }
}

TEST_F(PatientMoodTest, BindingACaseSetsTheHistoryDelayExpandsTheTextsAndListsThePatient) {
  auto c = hosptest::ChainCase("P-1", 1, "Max", "Mann");
  // The texts have to be in the record before SetCase, which replaces each part in braces by its
  // computed value and keeps the rest. "Puls {HeartRate()}" becomes "Puls 80" and "{1 + 2} Tage"
  // becomes "3 Tage".
  c->CaseData()->Patient()->SetShortInfo(std::string("Puls {HeartRate()}"));
  c->CaseData()->Patient()->SetHandoverText(std::string("{1 + 2} Tage"));
  GameObject* go = Make(PatientController::kTemplate);
  // The manager is added before the case is bound, because SetCase hands the patient to the
  // manager it finds on the object.
  auto* manager = go->AddComponent<hosptest::QuietActionManager>();
  auto* patient = go->GetComponent<PatientController>();
  patient->SetCase(c);
  EXPECT_EQ(patient->Case(), c);
  EXPECT_TRUE(patient->PatientActive());
  // The delay is held twice, as a whole number in the case data and as a float in the stay record,
  // and both must agree after binding.
  EXPECT_EQ(c->CaseData()->TimeTillPatientHistoryAvailable(), 600);
  EXPECT_EQ(patient->GetERHistroy()->TimeTillPatientHistoryAvailable(), 600.0f);
  EXPECT_EQ(c->CaseData()->Patient()->ShortInfo(), std::optional<std::string>("Puls 80"));
  EXPECT_EQ(c->CaseData()->Patient()->HandoverText(), std::optional<std::string>("3 Tage"));
  EXPECT_EQ(registry->ActivePatients.Items(), std::vector<PatientController*>{patient});
  EXPECT_EQ(manager->Patient(), patient);
  EXPECT_EQ(patient->Info(), "Max Mann Case [] + uID [" + patient->ID + "]");
}

// The patient's ID is also its interpreter's ID. Each of the two interpreters can find the other
// by ID, so the link is checked from both ends.
TEST_F(PatientMoodTest, TheInterpreterIsMadeOnceAndLinkedWithTheGlobalOne) {
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));
  const std::shared_ptr<Interpreter> interpreter = patient->Interpreter();
  ASSERT_NE(interpreter, nullptr);
  EXPECT_EQ(interpreter->Interpreter_ID(), patient->ID);
  EXPECT_EQ(interpreter->MaxTime(), 10);
  EXPECT_EQ(qsl::ToDouble(interpreter->Run("HeartRate()")), 80.0);
  const std::shared_ptr<Interpreter>& global = GlobalVariables::Instance()->Interpreter();
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(interpreter->GetInterpreterByID(global->Interpreter_ID()), global);
  EXPECT_EQ(global->GetInterpreterByID(patient->ID), interpreter);

  LogCapture log;
  // A second call must not replace the interpreter, since others may already hold or be linked to
  // the first. It logs one error and leaves the pointer unchanged.
  patient->InitInterpreter();
  EXPECT_EQ(patient->Interpreter(), interpreter);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{PatientController::kInterpreterInitialized});
}

TEST_F(PatientMoodTest, APatientWithoutCaseIsNotReadyAndItsCaseErrorsNameCaseAndState) {
  PatientController* bare = Make(PatientController::kTemplate)->GetComponent<PatientController>();
  // With no case there is no patient name to show, so the warning uses the name of the game
  // object, which is set before Ready is asked.
  bare->GetGameObject()->SetName("Leer");
  LogCapture log;
  EXPECT_FALSE(bare->Ready());
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "PatientClock: Case data for patient [Leer] is null. Maybe it is not ready yet..."));
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));
  // The error text names the current state, so the machine has to be started first. It then stands
  // in its first state, "Zustand 0".
  patient->StartStateMachine(false);
  patient->ShowCaseError("kaputt");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Case [Kette] State [Zustand 0]: kaputt"));
}

TEST_F(PatientMoodTest, TheColorManagerHoldsTheThreeSkinTints) {
  auto* colors = Manager::GetManager<ColorManager>();
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(colors->IctericSkin->color.b, 0.5882353f);
  EXPECT_EQ(colors->IctericSkin->MinSaturation, 0.75f);
  EXPECT_EQ(colors->PaleSkin->MaxSaturation, 0.5f);
  // Equal lower and upper bounds leave pale skin a single saturation, 0.5.
  EXPECT_EQ(colors->PaleSkin->MinSaturation, 0.5f);
  EXPECT_EQ(colors->NormalSkin->MaxSaturation, 1.0f);
  EXPECT_EQ(colors->NormalSkin->color.g, 1.0f);
}

// The outline depends on the arrival type or on the room. A walk-in gets it even without a room,
// while an ambulance patient gets it only when lying in a bed of a room.
TEST_F(PatientMoodTest, OnlyAWalkInOrAPatientInARoomGetsItsOutline) {
  Ward ward = MakeWard("Behandlung 1", {"Bett A"});
  const struct {
    const char* name;
    const char* arrival;
    bool inRoom;
    std::size_t targets;
  } cases[] = {{"walk-in", "AT_Unassisted", false, 1},
               {"ambulance outside a room", "AT_Ambulance", false, 0},
               {"ambulance in a room's bed", "AT_Ambulance", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PatientController* patient = MakePatient(std::string("P-") + c.name);
    patient->CaseData()->SetArrivalType(std::string(c.arrival));
    auto* outline = patient->GetGameObject()->AddComponent<platform::engine::Outlinable>();
    // The body must exist before OnTexturesLoaded, which collects the renderers. It is the one
    // target expected in the cases that get an outline.
    GameObject::Create("Body", patient->GetTransform())->AddComponent<platform::engine::SkinnedMeshRenderer>();
    // The bed brings the room with it, so it is set before OnTexturesLoaded decides about the
    // outline.
    if (c.inRoom) patient->SetBed(ward.beds[0]);
    patient->OnTexturesLoaded();
    EXPECT_EQ(outline->OutlineTargets().size(), c.targets);
    EXPECT_EQ(patient->CurrentRoom() != nullptr, c.inRoom);
    patient->SetBed(nullptr);
  }
}

}  // namespace
