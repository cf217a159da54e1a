// The patient on the game clock: when its timers start, that it keeps one
// pair of them, the case tick and the vital-sign drift, and the case engine
// with its events and messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/BWKDelegate.h"
#include "baselib/EventManager.h"
#include "baselib/RunLevelEvents.h"
#include "casedata/base/KovantException.h"
#include "casedata/records/ScoreRecords.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "game/core/MessageData.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Operators.h"

using platform::LogCapture;
using platform::LogLevel;
namespace menu = Brindlewood::KOVANT::Events::MenuEvents;

namespace {

// Drives patients with simulated frames and reads the clock's timer counts, the listener count and
// the patient's own values to see what they did. A patient made before RunScenario is only armed
// and waits for GameRunning; one made afterwards starts its two timers at once, the case tick and
// the drift. New timers are queued first and become active with the next frame, which is why many
// tests pass one frame before they count or measure. Tests that set values by hand leave the
// scenario stopped, so no drift disturbs them.
class PatientClockTest : public hosptest::PatientFixture {
protected:
  // Lets whole game minutes pass, one per frame.
  void GameMinutes(int minutes, int perFrame = 1) {
    const float modifier = clock->TIMEMODIFIER;
    // At 3600 a frame is worth one game minute, so perFrame scales it to that many minutes. The
    // old modifier is put back afterwards because later GameSeconds calls depend on it.
    clock->TIMEMODIFIER = 3600.0f * static_cast<float>(perFrame);
    // Whole-number division: 250 minutes at 5 per frame are 50 frames. A remainder is dropped, so
    // minutes should be a multiple of perFrame.
    Frames(minutes / perFrame);
    clock->TIMEMODIFIER = modifier;
  }
  std::size_t GameRunningListeners() const {
    return EventManager::Instance().ListenerCount(EventManager::KeyOf(typeid(GameRunning)));
  }
};

TEST_F(PatientClockTest, TimersStartWhenTheScenarioRunsOrAtOnceAndNeverTwice) {
  PatientController* early = MakePatient("P-early");
  EXPECT_FALSE(early->TimersRunning());
  EXPECT_TRUE(early->TimersArmed());
  // Queued and active timers are added up because a new timer is in the queue until a frame has
  // passed; either count alone could miss one.
  EXPECT_EQ(clock->QueuedTimerCount() + clock->ActiveTimerCount(), 0u);
  EXPECT_EQ(GameRunningListeners(), 1u);

  RunScenario();
  EXPECT_TRUE(early->TimersRunning());
  EXPECT_FALSE(early->TimersArmed());
  // The listener removed itself after its call.
  EXPECT_EQ(GameRunningListeners(), 0u);
  EXPECT_EQ(clock->QueuedTimerCount(), 2u);

  PatientController* late = MakePatient("P-late");
  EXPECT_TRUE(late->TimersRunning());
  EXPECT_FALSE(late->TimersArmed());
  Frames(1);
  EXPECT_EQ(clock->ActiveTimerCount(), 4u);

  // A second GameRunning and a direct call add no second pair.
  RunScenario();
  // The listener is gone by now, so the direct calls are the second way to a double start.
  // StartTimer has to do nothing while the timers run.
  early->StartTimer();
  late->StartTimer();
  // A surplus timer would become active in this frame and raise the count above two patients times
  // two.
  Frames(1);
  EXPECT_EQ(clock->ActiveTimerCount(), 4u);
  EXPECT_EQ(clock->QueuedTimerCount(), 0u);
}

TEST_F(PatientClockTest, ADestroyedPatientTakesItsTimersAndItsListenerAlong) {
  PatientController* armed = MakePatient("P-armed");
  ASSERT_EQ(GameRunningListeners(), 1u);
  // An armed patient has no timers yet, only its listener. If that stayed behind, the next
  // GameRunning would call into a destroyed patient.
  platform::engine::Object::Destroy(armed->GetGameObject());
  Frames(1);
  EXPECT_EQ(GameRunningListeners(), 0u);

  RunScenario();
  PatientController* running = MakePatient("P-running");
  Frames(1);
  ASSERT_EQ(clock->ActiveTimerCount(), 2u);
  platform::engine::Object::Destroy(running->GetGameObject());
  Frames(2);
  EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  EXPECT_EQ(clock->QueuedTimerCount(), 0u);
}

TEST_F(PatientClockTest, TheCaseEngineMovesOnceEveryGameSecondHoweverOftenTheTimersAreStarted) {
  RunScenario();
  // The chain is longer than the five seconds measured, so the engine cannot stop at its end and
  // hide extra ticks.
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 20));
  patient->StartStateMachine(false);
  ASSERT_NE(patient->StateController(), nullptr);
  EXPECT_EQ(hosptest::CurrentStateID(*patient), "S0");
  patient->StartTimer();
  RunScenario();
  Frames(1);
  const int start = clock->TimeStamp();
  GameSeconds(5);
  // Makes sure that exactly five game seconds passed, since S5 proves one move per second only
  // then. With a second tick timer the engine would be further along.
  ASSERT_EQ(clock->TimeStamp() - start, 5);
  EXPECT_EQ(hosptest::CurrentStateID(*patient), "S5");
}

TEST_F(PatientClockTest, BeforeItsCaseEngineTheTickOnlyChecksAndWarnsWithoutCase) {
  RunScenario();
  PatientController* patient = MakePatient("P-1");
  Frames(1);
  LogCapture log;
  GameSeconds(2);
  // The tick does not create the engine by itself; that takes a call to StartStateMachine. With a
  // case present the waiting is normal and logs no warning.
  EXPECT_EQ(patient->StateController(), nullptr);
  EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
  EXPECT_TRUE(patient->Ready());
}

TEST_F(PatientClockTest, APatientThatIsNoLongerAliveStopsBothTimersAtTheirNextCall) {
  RunScenario();
  PatientController* patient = MakePatient("P-1");
  Frames(1);
  ASSERT_EQ(clock->ActiveTimerCount(), 2u);
  // Resuscitated is enough to stop the timers, not only Dead: whatever is not alive counts.
  patient->Patient_Data()->SetAlive(PatientData::AliveState::Resuscitated);
  GameSeconds(1);
  Frames(1);
  EXPECT_EQ(clock->ActiveTimerCount(), 1u);
  // Each timer ends at its own next call: the case tick after a second, the drift only after its
  // five minutes. Until then TimersRunning stays true, as one of the pair is left.
  EXPECT_TRUE(patient->TimersRunning());
  GameMinutes(5);
  Frames(1);
  EXPECT_EQ(clock->ActiveTimerCount(), 0u);
  EXPECT_FALSE(patient->TimersRunning());
}

TEST_F(PatientClockTest, TheDriftDrawsItsFiveStepsInOrderAndStaysInsideItsBounds) {
  RunScenario();
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));
  // Seeded before the first drift, so that the patient and the reference below draw the same
  // sequence. The case engine is never started here; the drift runs without it.
  patient->DriftRandom.Seed(77);
  Frames(1);
  // One drift every five game minutes: 50 of them.
  GameMinutes(250, 5);

  platform::Random reference(77);
  float heart = 0, sys = 0, dia = 0, oxygen = 0, temperature = 0;
  const auto step = [&reference](float& offset, float range, float limit) {
    // The limit applies to the sum and not to the single step: an offset of 9.8 with a draw of 0.7
    // gives 10.5 and is held at 10.
    offset = std::clamp(offset + reference.Range(-range, range), -limit, limit);
  };
  // All five values share one random sequence, so the order of the draws is part of the result.
  // Swapping two steps or adding a draw changes every later value.
  for (int i = 0; i < 50; ++i) {
    step(heart, 1.0f, 10.0f);
    step(sys, 1.0f, 10.0f);
    step(dia, 1.0f, 10.0f);
    step(oxygen, 0.2f, 2.0f);
    step(temperature, 0.2f, 2.0f);
  }
  // Exact comparison of floats works here because both sides do the same operations on the same
  // draws in the same order.
  EXPECT_EQ(patient->heartRateMod, heart);
  EXPECT_EQ(patient->bloodPressureSysMod, sys);
  EXPECT_EQ(patient->bloodPressureDiaMod, dia);
  EXPECT_EQ(patient->oxygenSaturationMod, oxygen);
  EXPECT_EQ(patient->temperatureMode, temperature);
  EXPECT_GE(patient->heartRateMod, -10.0f);
  EXPECT_LE(patient->heartRateMod, 10.0f);
  EXPECT_GE(patient->HeartRate(), 70);
  EXPECT_LE(patient->HeartRate(), 90);
  // The sum is cut, not rounded: an offset of -0.5 gives 79.5 and shows 79.
  EXPECT_EQ(patient->HeartRate(), platform::num::FloatToInt32(80.0f + patient->heartRateMod));
}

TEST_F(PatientClockTest, ShownVitalSignsRoundHalfToEvenAddTheOffsetAndTruncate) {
  // The case value is rounded first, with halves going to the even number: 80.5 becomes 80 and
  // 81.5 becomes 82. Then the offset is added and the sum cut, so 80 with 0.9 shows 80, and 79.6
  // with 0.5 becomes 80.5 and shows 80.
  const struct {
    const char* name;
    float value;
    float offset;
    int shown;
  } cases[] = {
      {"half rounds down to even", 80.5f, 0.0f, 80},  {"half rounds up to even", 81.5f, 0.0f, 82},
      {"offset below one is cut", 80.0f, 0.9f, 80},   {"negative offset truncates up", 80.0f, -0.5f, 79},
      {"the largest offset", 80.0f, -10.0f, 70},      {"rounded first, then the offset", 79.6f, 0.5f, 80},
  };
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    patient->Patient_Data()->SetStats({hosptest::Value("HeartRate", c.value), hosptest::Value("BloodpressureSys", c.value),
                                       hosptest::Value("BloodpressureDia", c.value),
                                       hosptest::Value("OxygenSaturation", c.value), hosptest::Value("Temperature", 37.5f, 1)});
    patient->heartRateMod = patient->bloodPressureSysMod = patient->bloodPressureDiaMod = patient->oxygenSaturationMod =
        c.offset;
    EXPECT_EQ(patient->HeartRate(), c.shown);
    EXPECT_EQ(patient->BloodpressureSys(), c.shown);
    EXPECT_EQ(patient->BloodpressureDia(), c.shown);
    EXPECT_EQ(patient->OxygenSaturation(), c.shown);
    // The case value itself stays as it was.
    EXPECT_EQ(qsl::ToDouble(patient->Patient_Data()->GetMedData(std::string("HeartRate"))), static_cast<double>(c.value));
  }
  patient->temperatureMode = 0.25f;
  // The temperature keeps its fraction, unlike the other four: 37.5 plus 0.25 is 37.75, which a
  // float holds exactly.
  EXPECT_EQ(patient->Temperatur(), 37.75f);
}

TEST_F(PatientClockTest, TheCaseEngineStartsOnceAndOnlyWithACase) {
  // Made from the template alone, with no case given to it. Starting the engine then throws to the
  // caller.
  PatientController* bare = hosptest::PatientFixture::Make(PatientController::kTemplate)->GetComponent<PatientController>();
  try {
    bare->StartStateMachine(false);
    ADD_FAILURE() << "no exception";
  } catch (const KovantException& e) {
    EXPECT_STREQ(e.what(), PatientController::kNoCaseForEngine);
  }

  RunScenario();
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 5));
  // Cleared first, so that the check below shows that the start itself sets the flag.
  patient->Patient_Data()->SetStateMachinesActive(false);
  patient->StartStateMachine(false);
  EXPECT_TRUE(patient->Patient_Data()->StateMachinesActive());
  ::StateLogic* engine = patient->StateController();
  ASSERT_NE(engine, nullptr);
  Frames(1);
  GameSeconds(2);
  ASSERT_EQ(hosptest::CurrentStateID(*patient), "S2");

  // A second start keeps the running engine and its state.
  LogCapture log;
  // Neither value of the argument forces a restart. Each refused call logs one error, hence two,
  // and the engine stays in S2 instead of going back to S0.
  patient->StartStateMachine(false);
  patient->StartStateMachine(true);
  EXPECT_EQ(patient->StateController(), engine);
  EXPECT_EQ(hosptest::CurrentStateID(*patient), "S2");
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, PatientController::kEngineRunning));
  EXPECT_NE(patient->ToString().find("\n State: Zustand 2"), std::string::npos);
}

TEST_F(PatientClockTest, AFailingCaseEngineIsLoggedAndLeavesThePatientWithoutOne) {
  auto c = hosptest::ChainCase("P-1", 1);
  // Without a main state machine the engine cannot be built. Unlike a missing case, this failure
  // is caught and logged, so the caller notices it only by the null StateController.
  c->StateMachineData().front()->SetIsMainData(false);
  PatientController* patient = MakePatientWith(c);
  LogCapture log;
  patient->StartStateMachine(false);
  EXPECT_EQ(patient->StateController(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "KovantException: Could not found a main state in the provided case list"));
}

TEST_F(PatientClockTest, PatientEventsSetTheUnconsciousFlagAndWarnAboutOthers) {
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));
  auto* animator = patient->GetComponent<platform::engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // The order matters: the second pass wakes the patient while it has no bed, which is the case
  // the trigger check after the loop needs.
  for (bool conscious : {false, true}) {
    SCOPED_TRACE(conscious);
    patient->Patient_Data()->SetIsConcious(conscious);
    patient->OnPatientEvent(SM_PatientState::Consciousness);
    EXPECT_EQ(animator->GetBool("Unconcious"), !conscious);
  }
  EXPECT_FALSE(animator->IsTriggerSet(PatientController::kWakeInBedTrigger)) << "no bed, nothing to lie down in";

  // In a bed, only waking lies down again; staying conscious or falling
  // unconscious there does not.
  patient->SetBed(MakeBed("Bett 1"));
  const struct {
    bool before, after, liesDown;
  } rows[] = {{true, true, false}, {true, false, false}, {false, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.before) + " -> " + std::to_string(row.after));
    patient->Patient_Data()->SetIsConcious(row.before);
    // This first event only brings the patient to the row's starting state. The reset after it
    // clears a trigger left by that step, so the check sees the second event alone.
    patient->OnPatientEvent(SM_PatientState::Consciousness);
    animator->ResetTrigger(PatientController::kWakeInBedTrigger);
    patient->Patient_Data()->SetIsConcious(row.after);
    patient->OnPatientEvent(SM_PatientState::Consciousness);
    EXPECT_EQ(animator->IsTriggerSet(PatientController::kWakeInBedTrigger), row.liesDown);
    animator->ResetTrigger(PatientController::kWakeInBedTrigger);
  }

  LogCapture log;
  patient->OnPatientEvent(SM_PatientState::SkinColor);
  patient->OnPatientEvent(static_cast<SM_PatientState>(7));
  // Comparing the whole list shows that SkinColor passes without a warning and that the unknown
  // value 7 causes exactly one.
  EXPECT_EQ(log.Texts(LogLevel::Warning),
            std::vector<std::string>{std::string(PatientController::kUnhandledEvent) +
                                     SM_PatientStateName(static_cast<SM_PatientState>(7))});
}

TEST_F(PatientClockTest, AStateChangeSpeaksOnlyToThePlayersDoctorWithItsSender) {
  hosptest::Sitter* player = MakeSitter("Doktor");
  hosptest::Sitter* colleague = MakeSitter("Kollege");
  hosptest::OneDoctor doctors;
  doctors.player = player;
  DoctorService::Register(&doctors);
  PatientController* patient = MakePatientWith(hosptest::ChainCase("P-1", 1));

  std::vector<std::shared_ptr<MessageData>> shown;
  // Collects every message that is shown, so the size of shown tells whether a state change spoke
  // at all and how often.
  EventManager::AddListener<menu::ShowMessage>(BWKDelegate(
      [&shown](BWKEventArgs& e) { shown.push_back(static_cast<menu::ShowMessage&>(e).Data); }, "shown"));

  const struct {
    const char* name;
    NotificationSender sender;
    std::string expected;
  } cases[] = {{"nurse", NotificationSender::Nurse, "Nurse_1"},
               {"help doctor", NotificationSender::HelpDoc, ""},
               {"patient", NotificationSender::Patient, patient->ID}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<StateData>();
    auto note = std::make_shared<NotificationData>();
    // The part in braces is evaluated before the message is shown, so the text arrives as "Puls
    // 80".
    note->SetText(std::string("Puls {40 + 40}"));
    note->SetNotificationSender(c.sender);
    state->SetMessage(note);

    shown.clear();
    // The same state is sent twice and only the attending doctor differs: nothing is shown for the
    // colleague, one message for the player.
    patient->SetAttendingDoctor(colleague);
    patient->OnStateChange(state, nullptr);
    EXPECT_TRUE(shown.empty());

    patient->SetAttendingDoctor(player);
    patient->OnStateChange(state, nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Text, std::optional<std::string>("Puls 80"));
    EXPECT_EQ(shown[0]->SenderUniqueID, std::optional<std::string>(c.expected));
    EXPECT_EQ(shown[0]->MessageType, MessageTypes::Message);
  }

  // Extra points come first, as a short message carrying them.
  auto state = std::make_shared<StateData>();
  auto extra = std::make_shared<ExtraPoints>();
  extra->SetText(std::string("Gut gemacht"));
  extra->SetPoints(30);
  // This state has no message of its own, so the single entry in shown comes from the extra
  // points.
  state->SetExtraPoints(extra);
  shown.clear();
  patient->OnStateChange(state, nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Text, std::optional<std::string>("Gut gemacht"));
  EXPECT_EQ(shown[0]->TimeTillClose, 2);
  EXPECT_EQ(shown[0]->Points, 30);
  // An empty message text and zero points show nothing.
  extra->SetPoints(0);
  state->SetMessage(std::make_shared<NotificationData>());
  shown.clear();
  patient->OnStateChange(state, nullptr);
  EXPECT_TRUE(shown.empty());
}

}  // namespace
