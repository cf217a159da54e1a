// The waiting room: its seats found at start, the patients waiting on or
// walking to them, the random free seat, and what happens to a patient when
// every seat is taken.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "casedata/records/FixedIds.h"
#include "characters/Move.h"
#include "characters/MoveTarget.h"
#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/Exit.h"
#include "hospital/Seat.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"

using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

namespace {

// Each test calls MakeWaitingRoom first. Until then room and exitPlace are null, and SeatPlace
// must not be used.
class WaitingRoomTest : public hosptest::PatientFixture {
protected:
  // A waiting room with `count` seats 2 m apart along x (and a plain place
  // that is no seat), and the exit tagged "Rooms/Exit" with its place. One
  // frame runs, so the room has found its seats.
  void MakeWaitingRoom(int count) {
    room = MakeRoom<WaitingRoom>("Warteraum");
    // Names count from 1 and indices from 0: with count 3, "Stuhl 1" to "Stuhl 3" stand at x = 0,
    // 2 and 4, all at z = 6.
    for (int i = 0; i < count; ++i) {
      GameObject* go = GameObject::Create("Stuhl " + std::to_string(i + 1), room->GetTransform());
      go->GetTransform()->SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 6.0f});
      go->AddComponent<MoveTarget>()->Target = go->GetTransform();
      go->AddComponent<Seat>();
    }
    // A place below the room without a Seat, so a room that collected each MoveTarget below it
    // would count one too many.
    GameObject* plain = GameObject::Create("Kein Stuhl", room->GetTransform());
    plain->AddComponent<MoveTarget>()->Target = plain->GetTransform();
    // Created outside the room's transform, so the exit's own MoveTarget is not among the places
    // below the room.
    GameObject* exit = GameObject::Create("Exit");
    exit->SetTag(WaitingRoom::kExitTag);
    exit->AddComponent<Exit>();
    exit->GetTransform()->SetPosition({-10.0f, 0.0f, 0.0f});
    exitPlace = exit->AddComponent<MoveTarget>();
    exitPlace->Target = exit->GetTransform();
    Frames(1);
  }
  // The checked at() throws for an index past the seats instead of reading beyond the list; a
  // negative index becomes a huge one and throws too.
  MoveTarget* SeatPlace(int index) const { return room->WaitingRoomSeats.at(static_cast<std::size_t>(index)).Get(); }

  WaitingRoom* room = nullptr;
  MoveTarget* exitPlace = nullptr;
};

TEST_F(WaitingRoomTest, TheSeatsAreThePlacesBelowTheRoomThatCarryASeat) {
  MakeWaitingRoom(3);
  // Stops the test on a wrong count, so the loop below cannot ask for a seat that is not there.
  ASSERT_EQ(room->WaitingRoomSeats.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SeatPlace(i)->Name(), "Stuhl " + std::to_string(i + 1));
  EXPECT_EQ(room->GetRoomType(), RoomTypes::WaitingRoom);
}

TEST_F(WaitingRoomTest, AFreeSeatIsDrawnAmongTheFreeOnesOnly) {
  MakeWaitingRoom(3);
  Occupy(SeatPlace(1));
  std::set<MoveTarget*> drawn;
  // Both free seats have to turn up for the sets to be equal. With even draws, the chance that 60
  // of them miss one is 2 * (1/2)^60.
  for (int i = 0; i < 60; ++i) drawn.insert(room->GetFreeSeat());
  EXPECT_EQ(drawn, (std::set<MoveTarget*>{SeatPlace(0), SeatPlace(2)}));
  EXPECT_FALSE(room->IsFull());
  EXPECT_EQ(room->CanAddPatient(MakePatient("P1")), StaticStrings::CanAddPatient);
}

TEST_F(WaitingRoomTest, APatientWithASeatWalksThereLockingItAndSitsDown) {
  MakeWaitingRoom(1);
  PatientController* patient = MakePatient("P1");

  // No frame runs after this call, so the chain is inspected before any of its actions could be
  // worked off.
  EXPECT_TRUE(room->AddCharacter(patient));

  auto chain = std::dynamic_pointer_cast<ChainJob>(patient->CurrentAction());
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(chain->action_queue.size(), 2u);
  auto walk = std::dynamic_pointer_cast<MoveAction>(chain->action_queue[0]);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetMoveTarget(), SeatPlace(0));
  // The lock reserves the seat during the walk; the walk to the exit in a later test goes without
  // it.
  EXPECT_TRUE(walk->MoveOptions->lock_target);
  auto sit = std::dynamic_pointer_cast<MTBeginJob>(chain->action_queue[1]);
  ASSERT_NE(sit, nullptr);
  EXPECT_EQ(sit->GetMoveTarget(), SeatPlace(0));
}

TEST_F(WaitingRoomTest, ASeatLockedByAPatientWalkingThereIsTakenAndItsPatientWaits) {
  MakeWaitingRoom(2);
  PatientController* walking = MakePatient("P1");
  PatientController* sitting = MakePatient("P2");
  // Leaves seat 1 as the single free one, so the walker's seat is known in spite of the random
  // draw.
  Occupy(SeatPlace(0), "Besucher");  // no patient: not listed
  ASSERT_TRUE(room->AddCharacter(walking));
  walking->StateMaschineRunning = true;
  // Enough frames for the walk to begin and lock its seat, too few to arrive there.
  Frames(3);

  // Still on its way (6 m off), the seat locked by the walker.
  ASSERT_NE(SeatPlace(1)->LockedBy(), nullptr);
  EXPECT_EQ(SeatPlace(1)->LockedBy()->GetGameObject(), walking->GetGameObject());
  // Nobody stands on the seat yet; the lock alone makes it count as taken, and with it the whole
  // room.
  EXPECT_FALSE(SeatPlace(1)->Free());
  EXPECT_TRUE(room->IsFull());
  EXPECT_EQ(room->GetFreeSeat(), nullptr);
  EXPECT_EQ(room->WaitingPatients(), (std::vector<PatientController*>{walking}));

  // A patient standing on a seat is listed in seat order.
  SeatPlace(0)->Release();
  // Put on the seat directly, without a walk. This patient comes first in the list although the
  // walker was added earlier, because seat 0 precedes seat 1.
  SeatPlace(0)->SetOccupant(sitting->GetGameObject());
  EXPECT_EQ(room->WaitingPatients(), (std::vector<PatientController*>{sitting, walking}));
}

TEST_F(WaitingRoomTest, AFullWaitingRoomRefusesAndSendsThePatientToTheExit) {
  MakeWaitingRoom(2);
  Occupy(SeatPlace(0), "Besucher 1");
  Occupy(SeatPlace(1), "Besucher 2");
  PatientController* patient = MakePatient("P1");
  // Capturing starts after the setup, so the exact comparison of the warnings covers just the
  // calls below.
  LogCapture log;

  EXPECT_TRUE(room->IsFull());
  EXPECT_EQ(room->GetFreeSeat(), nullptr);
  EXPECT_EQ(room->CanAddPatient(patient), "Der Wartebereich ist voll");
  // The result is false although the patient does get an action: it reports that no seat was
  // given.
  EXPECT_FALSE(room->AddCharacter(patient));

  EXPECT_EQ(log.Texts(LogLevel::Warning),
            (std::vector<std::string>{
                "Zu viele Patienten sind im Warteraum, was dann passiert muss noch implementiert werden!"}));
  auto walk = std::dynamic_pointer_cast<MoveAction>(patient->CurrentAction());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetMoveTarget(), exitPlace);
  EXPECT_FALSE(walk->MoveOptions->lock_target);
}

TEST_F(WaitingRoomTest, AFullWaitingRoomWithoutExitLogsItAndLeavesThePatientAsItIs) {
  // With no seats at all the room is full from the start, without any occupant.
  MakeWaitingRoom(0);
  platform::engine::Object::Destroy(exitPlace->GetGameObject());
  // Lets the destruction take effect before the room looks for the exit by its tag.
  Frames(1);
  PatientController* patient = MakePatient("P1");
  LogCapture log;

  EXPECT_FALSE(room->AddCharacter(patient));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No object tagged [Rooms/Exit] is found"));
  // A new patient starts without an action, so null here shows that the failed lookup assigned
  // none.
  EXPECT_EQ(patient->CurrentAction(), nullptr);
}

}  // namespace
