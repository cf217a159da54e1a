/*
 * Checks the patient registry: who holds which bed, who waits, who is away, and how patients and
 * their case data are found by id. The tests drive the registry that the fixture provides with two
 * patients and one treatment room, then compare its lists with the events, log texts and runtime
 * records each call leaves behind. A refused call is checked for what it leaves unchanged as much
 * as for its error. The last part runs the registry's list type beside a simple reference list
 * through seeded random steps, including removals made while a patient is being destroyed.
 */
#include "hospital/PatientManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "baselib/EventManager.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "game/core/FinishedCasesManager.h"
#include "game/core/GameEvents.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/PatientBedJobs.h"
#include "hospital/PatientRuntimeDataEvent.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/Object.h"
#include "platform/nav/NavMeshObstacle.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;
using platform::engine::Object;
namespace Events = Brindlewood::KOVANT::Events::KovantEvents;

namespace {

// Counts the patients an event of class T was raised for.
template <class T>
class Heard {
public:
  Heard() {
    EventManager::AddListener<T>(BWKDelegate(
        [this](BWKEventArgs& e) { patients.push_back(static_cast<T&>(e).Patient.Get()); }, "Heard"));
  }
  // One entry for each event, in the order raised, so a doubled event shows up as a repeated
  // patient.
  std::vector<PatientController*> patients;
};

// A treatment room with the spots "A" and "B" and two patients, one of them
// waiting.
class PatientManagerTest : public hosptest::PatientFixture {
protected:
  void SetUp() override {
    PatientFixture::SetUp();
    room = MakeRoom("Behandlung 1");
    MakeSpot(room, "A", 0.0f);
    MakeSpot(room, "B", 3.0f);
    // anna is made before bernd, and the tests that compare ActivePatients rely on this order.
    anna = MakePatient("P-1", {-5.0f, 0.0f, -5.0f}, "Anna", "Alt");
    bernd = MakePatient("P-2", {-7.0f, 0.0f, -5.0f}, "Bernd", "Bau");
    Frames(1);
  }

  // Builds the error expected when a bed is taken. It has to match the registry's own message, so
  // the two change together. The patient who asks comes first and the holder last; both are anna
  // when she asks for her own bed again.
  static std::string AlreadyAssigned(PatientController* patient, TreatmentRoom* r, const std::string& bed,
                                     PatientController* holder) {
    return "The patient [" + patient->ID + "] assignment failed. Room " + r->GetGameObject()->Name() + "] Bed [" +
           bed + "] is already assinged to patient " + holder->ID;
  }

  TreatmentRoom* room = nullptr;
  PatientController* anna = nullptr;
  PatientController* bernd = nullptr;
};

TEST_F(PatientManagerTest, TheRegistryIsTheCurrentOneAndTheAssignmentViewWhileItLives) {
  EXPECT_EQ(PatientManager::Current(), registry);
  EXPECT_EQ(Hospital::Directory::Assignments(), registry);
  // Binding a case lists the patient once, in binding order.
  anna->SetCase(anna->Case());
  EXPECT_EQ(registry->ActivePatients.Items(), (std::vector<PatientController*>{anna, bernd}));

  Object::Destroy(registry->GetGameObject());
  Frames(1);
  EXPECT_EQ(PatientManager::Current(), nullptr);
  EXPECT_EQ(Hospital::Directory::Assignments(), nullptr);
}

TEST_F(PatientManagerTest, AssigningToTheBedItAlreadyHoldsFailsNamingItselfAndAnotherHolder) {
  registry->AssignToBed(anna, room, "A");
  ASSERT_EQ(registry->GetAssignment(room, "A"), anna);
  const struct {
    const char* what;
    PatientController* who;
  } cases[] = {{"the holder itself", anna}, {"another patient", bernd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Heard<Events::PatientAssignedToBed> assigned;
    registry->AssignToBed(c.who, room, "A");
    EXPECT_TRUE(log.Contains(LogLevel::Error, AlreadyAssigned(c.who, room, "A", anna)));
    EXPECT_TRUE(assigned.patients.empty());
    // The size is checked beside the holder, since a second entry for the same bed could hide
    // behind a lookup that returns the first match.
    EXPECT_EQ(registry->BedAssignements().size(), 1u);
    EXPECT_EQ(registry->GetAssignment(room, "A"), anna);
  }
  EXPECT_EQ(registry->GetAssignment(bernd), nullptr);
}

TEST_F(PatientManagerTest, MovingFromBedAToBedBMovesTheSingleEntry) {
  registry->AssignToBed(anna, room, "A");
  registry->AssignToBed(bernd, room, "B");
  // The entry is kept to compare its identity later: after the move the registry must hold this
  // same object with a new bed, not a fresh entry.
  const Ptr<PatientManager::AssignmentEntry> first = registry->GetAssignment(anna);
  ASSERT_NE(first, nullptr);
  // B is taken: anna stays on A.
  LogCapture log;
  // A refused move must not cost the patient its present bed, so the target has to be found free
  // before the old bed is given up.
  registry->AssignToBed(anna, room, "B");
  EXPECT_TRUE(log.Contains(LogLevel::Error, AlreadyAssigned(anna, room, "B", bernd)));
  EXPECT_EQ(registry->GetAssignment(room, "A"), anna);

  // Once B is free, anna's one entry moves there and keeps its place.
  ASSERT_TRUE(registry->RemoveAssignment(bernd));
  registry->AssignToBed(anna, room, "B");
  // Both directions are checked: A has to be empty again and B held, otherwise one patient would
  // block two beds.
  EXPECT_EQ(registry->GetAssignment(room, "A"), nullptr);
  EXPECT_EQ(registry->GetAssignment(room, "B"), anna);
  const auto entries = registry->BedAssignements();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], first);
  EXPECT_EQ(first->Bed, "B");
  EXPECT_EQ(first->Room.Get(), room);
  EXPECT_EQ(first->Patient.Get(), anna);
  EXPECT_FALSE(registry->HasAssignment(room, "A"));
  EXPECT_TRUE(registry->HasAssignment(room, "B"));
}

TEST_F(PatientManagerTest, AnAssignmentLeavesTheWaitingRoomRecordsTheBedAndHandsThePatientToTheRoom) {
  registry->AddNewPatient(anna);
  ASSERT_TRUE(registry->WaitingRoom.Contains(anna));
  Heard<Events::PatientAssignedToBed> assigned;
  registry->AssignToBed(anna, room, "B");

  EXPECT_FALSE(registry->WaitingRoom.Contains(anna));
  EXPECT_EQ(assigned.patients, (std::vector<PatientController*>{anna}));
  auto* record = anna->RuntimeData.LastOrDefault<DE_PatientAssignedToBed>(nullptr, true);
  // Stops the test here if no record was written, as the next line reads through the pointer.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->BedID, std::optional<std::string>("B"));
  // The room gave the walk-in the job that waits for the spot's bed.
  EXPECT_NE(std::dynamic_pointer_cast<AssignPatientToRoom>(anna->CurrentAction()), nullptr);
}

TEST_F(PatientManagerTest, ARoomThatRefusesThePatientKeepsTheAssignment) {
  LogCapture log;
  registry->AssignToBed(anna, room, "Z");  // no spot carries "Z"
  EXPECT_TRUE(log.Contains(LogLevel::Error, PatientManager::kRoomRefused));
  // The entry outlives the room's refusal, so an entry alone does not show that the room accepted
  // the patient.
  EXPECT_EQ(registry->GetAssignment(room, "Z"), anna);
}

TEST_F(PatientManagerTest, ABedOutsideATreatmentRoomIsRefusedAndNothingIsRecorded) {
  // Puts anna in the waiting room first, so the test can show that the refusal leaves her there.
  // An accepted assignment would have taken her off that list.
  registry->AddNewPatient(anna);
  Heard<Events::PatientAssignedToBed> assigned;
  LogCapture log;
  registry->AssignToBed(anna, nullptr, "Bed 1");

  EXPECT_TRUE(log.Contains(LogLevel::Error, "The patient [" + anna->ID +
                                                "] assignment failed. Bed [Bed 1] is not in a treatment room"));
  EXPECT_EQ(registry->GetAssignment(anna), nullptr);
  EXPECT_TRUE(registry->BedAssignements().empty());
  EXPECT_TRUE(registry->WaitingRoom.Contains(anna));
  EXPECT_TRUE(assigned.patients.empty());
  // The runtime data must hold no trace either: with the list, the event and the entry this covers
  // what a successful assignment changes.
  EXPECT_EQ(anna->RuntimeData.LastOrDefault<DE_PatientAssignedToBed>(nullptr, false), nullptr);
  // The patient can still be assigned to a real bed.
  registry->AssignToBed(anna, room, "A");
  EXPECT_EQ(registry->GetAssignment(room, "A"), anna);
}

TEST_F(PatientManagerTest, ADestroyedPatientLeavesEveryListAndItsAssignmentSoItsBedIsEmpty) {
  // Spot C gets a real bed, unlike A and B in the set-up, because this test also follows the bed's
  // own Empty() answer.
  Bed* bed = BringBed(MakeSpot(room, "C", 6.0f));
  registry->AddNewPatient(anna);
  registry->UnassignedEmergencies.Add(anna);
  registry->PatientEntersExtern(anna);
  registry->AssignToBed(anna, room, "C");
  ASSERT_FALSE(bed->Empty());
  ASSERT_TRUE(registry->HasAssignment(room, "C"));

  // By now anna is in the waiting room or was taken off it by the assignment, and is an emergency,
  // extern, active and assigned. Destroying her has to clear all of this without a call to
  // RemovePatient.
  Object::Destroy(anna->GetGameObject());
  Frames(1);
  EXPECT_TRUE(registry->WaitingRoom.Items().empty());
  EXPECT_TRUE(registry->UnassignedEmergencies.Items().empty());
  EXPECT_FALSE(registry->PatientIsExtern(anna));
  EXPECT_EQ(registry->ActivePatients.Items(), (std::vector<PatientController*>{bernd}));
  EXPECT_TRUE(registry->BedAssignements().empty());
  EXPECT_EQ(registry->GetAssignment(room, "C"), nullptr);
  EXPECT_FALSE(registry->HasAssignment(room, "C"));
  EXPECT_TRUE(bed->Empty());
  // The bed is free for the next patient.
  registry->AssignToBed(bernd, room, "C");
  EXPECT_EQ(registry->GetAssignment(room, "C"), bernd);
}

TEST_F(PatientManagerTest, AWalkInTakesOneWaitingSeat) {
  Heard<Events::PatientEnteredWaitingArea> entered;
  registry->AddNewPatient(anna);
  LogCapture log;
  // The repeated call must do nothing but log: the checks below want one list entry, one event and
  // one runtime record after two calls.
  registry->AddNewPatient(anna);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The waiting room already contains the patient [" + anna->ID + "]"));
  EXPECT_EQ(registry->WaitingRoom.Items(), (std::vector<PatientController*>{anna}));
  EXPECT_EQ(entered.patients, (std::vector<PatientController*>{anna}));
  EXPECT_EQ(anna->RuntimeData.Where<DE_PatientEnteredEmergency>(nullptr, false).size(), 1u);
}

TEST_F(PatientManagerTest, PatientsAreFoundByIdWhileActiveAndTheirDataOnceTheyLeft) {
  EXPECT_EQ(registry->GetPatientByID("P-2"), bernd);
  EXPECT_EQ(registry->GetPatientByID("P-9"), nullptr);
  EXPECT_EQ(registry->GetPatientDataByID("P-1"), anna->CaseData());

  // Without finished cases a patient that left is not found, and the
  // lookup makes no finished-case manager.
  registry->RemovePatient(anna);
  EXPECT_EQ(registry->GetPatientByID("P-1"), nullptr);
  EXPECT_EQ(registry->GetPatientDataByID("P-1"), nullptr);
  // Walks the registered managers instead of asking for the finished-case manager, since asking
  // could itself create one and spoil the check.
  for (Manager* manager : Manager::RegisteredManagers())
    EXPECT_EQ(dynamic_cast<FinishedCasesManager*>(manager), nullptr);

  auto* finished = GameObject::Create("Finished")->AddComponent<FinishedCasesManager>();
  Frames(1);
  auto other = std::make_shared<CaseData>();
  other->Patient()->SetPatientID("P-7");
  // The case of P-7 stands first, so finding P-1 requires the search to go past an entry that does
  // not match.
  finished->FinishedCases = {other, anna->CaseData()};
  EXPECT_EQ(registry->GetPatientDataByID("P-1"), anna->CaseData());
  EXPECT_EQ(registry->GetPatientDataByID("P-7"), other);
  // An active patient comes before the finished cases.
  finished->FinishedCases.push_back(std::make_shared<CaseData>(*bernd->CaseData()));
  EXPECT_EQ(registry->GetPatientDataByID("P-2"), bernd->CaseData());
}

TEST_F(PatientManagerTest, TheExternListCountsTripsAndAReturnSwitchesTheBedsObstacleOn) {
  Bed* bed = BringBed(MakeSpot(room, "C", 6.0f));
  anna->SetBed(bed);
  auto* obstacle = bed->stationaryObstacle.Get();
  ASSERT_NE(obstacle, nullptr);
  // Switched off by hand, so that finding it on again can be credited to the return of the
  // patient.
  obstacle->SetEnabled(false);

  registry->PatientEntersExtern(anna);
  // Entering twice still gives one entry, and the single leave below is enough to clear it; enters
  // and leaves need not be paired.
  registry->PatientEntersExtern(anna);
  EXPECT_TRUE(registry->PatientIsExtern(anna));
  EXPECT_FALSE(registry->PatientIsExtern(bernd));
  EXPECT_EQ(registry->ExternPatients.Count(), 1u);
  registry->PatientLeavesExtern(anna);
  EXPECT_FALSE(registry->PatientIsExtern(anna));
  EXPECT_TRUE(obstacle->Enabled());
  // A patient without a bed only leaves the list.
  registry->PatientEntersExtern(bernd);
  registry->PatientLeavesExtern(bernd);
  EXPECT_FALSE(registry->PatientIsExtern(bernd));
}

}  // namespace

namespace {

// The list's rules as a plain search of its entries.
class PlainPatientList {
public:
  bool Add(PatientController* patient) {
    if (patient == nullptr || Contains(patient)) return false;
    // Dead entries are dropped only when a new patient is really added; a null or a duplicate
    // returns before this. Until then they stay in the vector and the readers skip them.
    std::erase_if(m_items, [](const auto& item) { return !item; });
    m_items.emplace_back(patient);
    return true;
  }
  bool Remove(const PatientController* patient) {
    if (patient == nullptr) return false;
    // Matches by identity alone, without asking Get() as Contains does, so an entry whose patient
    // no longer counts as living can still be removed.
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item.Is(patient); });
    if (it == m_items.end()) return false;
    m_items.erase(it);
    return true;
  }
  bool Contains(const PatientController* patient) const {
    if (patient == nullptr) return false;
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& item) { return item.Get() != nullptr && item.Is(patient); });
  }
  // Gives the living patients in the order they were added.
  std::vector<PatientController*> Items() const {
    std::vector<PatientController*> items;
    for (const auto& item : m_items)
      if (PatientController* patient = item.Get()) items.push_back(patient);
    return items;
  }
  void Clear() { m_items.clear(); }

private:
  std::vector<baselib::Tracked<PatientController>> m_items;
};

// Calls back while its object is being destroyed.
class DyingCall : public platform::engine::ScriptBehaviour {
public:
  std::function<void()> call;

protected:
  void OnDestroy() override {
    // About half of the patients in the seeded runs have no call set, and invoking an empty
    // std::function would throw.
    if (call) call();
  }
};

// Seeded adds, removals, clears and deaths (some patients leave the lists
// while they are being destroyed) give the same answers, the same living
// patients in the same order and the same counts as the plain search.
TEST_F(PatientManagerTest, APatientListAnswersAsAPlainSearchOverSeededRuns) {
  for (unsigned seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Yields 0 to n - 1, so n must be positive. The plain remainder of mt19937 gives the same
    // sequence with every standard library, which the distribution classes do not promise, so a
    // failing seed can be replayed.
    auto draw = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    PatientList list;
    PlainPatientList plain;
    std::vector<PatientController*> pool;
    int made = 0;
    auto make = [&] {
      PatientController* patient = MakePatient("S-" + std::to_string(made++));
      auto* dying = patient->GetGameObject()->AddComponent<DyingCall>();
      if (draw(2) == 0) {
        // The callback refers to list, plain, pool and draw of the current seed, so it must run
        // before they go out of scope. Only the patient pointer is copied, as it is a local of
        // make.
        dying->call = [&list, &plain, &pool, &draw, patient] {
          // Others leave first, so that the gaps may be closed meanwhile.
          for (PatientController* other : pool)
            if (draw(3) == 0) {
              // Both sides of the comparison do real work: each list removes the patient, which
              // keeps the two in step.
              EXPECT_EQ(list.Remove(other), plain.Remove(other)) << "beside a dying one";
            }
          EXPECT_EQ(list.Remove(patient), plain.Remove(patient)) << "while dying";
          EXPECT_EQ(list.Contains(patient), plain.Contains(patient)) << "while dying";
        };
      }
      pool.push_back(patient);
    };
    for (int i = 0; i < 24; ++i) make();
    for (int step = 0; step < 800; ++step) {
      const int roll = draw(100);
      PatientController* p = pool[static_cast<std::size_t>(draw(static_cast<int>(pool.size())))];
      // About one step in 40 passes null, which both lists must refuse in the same way.
      if (draw(40) == 0) p = nullptr;
      // Out of 100 rolls, 40 add, 35 remove, 10 ask, 12 destroy a patient and 1 clears the lists.
      // The remaining 2 change nothing and just compare again.
      if (roll < 40) {
        ASSERT_EQ(list.Add(p), plain.Add(p)) << "step " << step;
      } else if (roll < 75) {
        ASSERT_EQ(list.Remove(p), plain.Remove(p)) << "step " << step;
      } else if (roll < 85) {
        ASSERT_EQ(list.Contains(p), plain.Contains(p)) << "step " << step;
      } else if (roll < 97) {
        if (p == nullptr) continue;
        // Leaves the pool before it is destroyed, so neither its callback nor a later step can
        // pick it from there. The make() below restores the pool to 24, so the draw of an index
        // always has a range.
        std::erase(pool, p);
        Object::Destroy(p->GetGameObject());
        Frames(1);
        make();
      } else if (roll < 98) {
        list.Clear();
        plain.Clear();
      }
      ASSERT_EQ(list.Items(), plain.Items()) << "step " << step;
      // Count is held against the living patients, so dead entries that have not been dropped yet
      // must not be counted.
      ASSERT_EQ(list.Count(), plain.Items().size()) << "step " << step;
    }
    // The remaining patients have to die inside this seed's scope, and the frame after it runs
    // their callbacks while the lists and the pool still exist.
    for (PatientController* p : pool) Object::Destroy(p->GetGameObject());
    Frames(1);
  }
}

}  // namespace
