// The room base and the staff rest room: fixtures gathered at creation, the
// room's box collider and layer, the kinds of the room classes, and the rest
// room that places everybody and admits no patient.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "characters/StockActions.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/ChillRoom.h"
#include "hospital/Room.h"
#include "hospital/Seat.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "hospital/tests/PatientTestSupport.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/GameObject.h"

using platform::engine::BoxCollider;
using platform::engine::GameObject;

namespace {

// Adds nothing to PatientFixture but a suite name of its own; MakeRoom, MakePatient, MakeSitter
// and Frames are inherited from it.
class RoomTest : public hosptest::PatientFixture {};

// A fixture of class T named name below parent, with its place.
template <class T>
T* FixtureBelow(platform::engine::Transform* parent, const std::string& name) {
  // T is added last, so the object already has its place, pointing at its own transform, when the
  // fixture component is created.
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<MoveTarget>()->Target = go->GetTransform();
  return go->AddComponent<T>();
}

// The expected order differs from the order of creation. "Ecke" is the room's first child, so the
// "Waschbecken" below it comes before "Stuhl 1", although that chair was made earlier. "Stuhl
// draussen" has no parent and must not appear.
TEST_F(RoomTest, InitializeCollectsTheFixturesBelowTheRoomInHierarchyOrder) {
  GameObject* go = GameObject::Create("Flur");
  GameObject* corner = GameObject::Create("Ecke", go->GetTransform());
  FixtureBelow<Seat>(go->GetTransform(), "Stuhl 1");
  FixtureBelow<Fixture>(corner->GetTransform(), "Waschbecken");
  FixtureBelow<Seat>(go->GetTransform(), "Stuhl 2");
  FixtureBelow<Seat>(nullptr, "Stuhl draussen");
  // A place without a fixture is no fixture.
  GameObject::Create("Nur Platz", go->GetTransform())->AddComponent<MoveTarget>();

  // The room component goes on after its children exist, since it gathers what is below it at
  // creation; added earlier, it would have nothing to find.
  auto* room = go->AddComponent<ChillRoom>();
  Frames(1);

  std::vector<std::string> names;
  // A handle whose fixture is gone becomes "none", so the comparison below fails with a readable
  // list instead of following a null pointer.
  for (const auto& fixture : room->Fixtures) names.push_back(fixture.Get() != nullptr ? fixture->Name() : "none");
  EXPECT_EQ(names, (std::vector<std::string>{"Waschbecken", "Stuhl 1", "Stuhl 2"}));
}

TEST_F(RoomTest, TheRoomObjectCarriesOneBoxColliderOnLayerTwo) {
  struct Case {
    const char* name;
    bool colliderInScene;
  };
  for (const Case& c : {Case{"without collider", false}, Case{"with its own collider", true}}) {
    SCOPED_TRACE(c.name);
    GameObject* go = GameObject::Create(c.name);
    // The scene's collider has to be there before the TreatmentRoom is added, so that the room
    // meets it and must keep it rather than add a second.
    BoxCollider* own = c.colliderInScene ? go->AddComponent<BoxCollider>() : nullptr;
    if (own != nullptr) own->SetSize({4.0f, 3.0f, 5.0f});
    go->AddComponent<TreatmentRoom>();

    // No frame runs before these checks: layer and collider must be in place once AddComponent
    // returns.
    EXPECT_EQ(go->Layer(), Room::kRoomLayer);
    EXPECT_EQ(go->GetComponents<BoxCollider>().size(), 1u);
    if (own != nullptr) {
      // A count of one would also fit a replaced collider, so the pointer is compared too.
      EXPECT_EQ(go->GetComponent<BoxCollider>(), own);
    }
  }
}

TEST_F(RoomTest, EveryRoomClassAnswersItsKindAndWhetherItIsATreatmentRoom) {
  struct Case {
    const char* name;
    Room* room;
    RoomTypes type;
    int value;
    bool treatment;
  };
  // The numbers are written out beside the enumerators, so renumbering RoomTypes fails here even
  // though the comparison by enumerator would still pass.
  const std::vector<Case> cases = {
      {"WaitingRoom", MakeRoom<WaitingRoom>("Warteraum"), RoomTypes::WaitingRoom, 3, false},
      {"TreatmentRoom", MakeRoom<TreatmentRoom>("Behandlung"), RoomTypes::TreatmentRoom, 1, true},
      {"ShockRoom", MakeRoom<ShockRoom>("Schockraum"), RoomTypes::ShockRoom, 2, true},
      {"ChillRoom", MakeRoom<ChillRoom>("Pausenraum"), RoomTypes::RelaxaRoom, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.room->GetRoomType(), c.type);
    EXPECT_EQ(static_cast<int>(c.room->GetRoomType()), c.value);
    // ChillRoom is the one class whose kind has another name, RelaxaRoom. The std::string makes
    // this a comparison of text, not of pointers.
    EXPECT_STREQ(RoomTypeName(c.room->GetRoomType()), c.name == std::string("ChillRoom") ? "RelaxaRoom" : c.name);
    const Hospital::IRoomView* view = c.room;
    EXPECT_EQ(view->IsTreatmentRoom(), c.treatment);
  }
}

TEST_F(RoomTest, TheBedChooserReadsTheTagsSetInTheScene) {
  TreatmentRoom* room = MakeRoom<TreatmentRoom>("Schockraum", {"Schockraum", "Trauma"});
  const Hospital::IRoomView* view = room;
  EXPECT_EQ(view->Tags(), (std::vector<std::string>{"Schockraum", "Trauma"}));
  // The view was taken before this call, so it must read the room's present tags and not a copy
  // from its creation.
  room->SetTags({});
  EXPECT_TRUE(view->Tags().empty());
}

TEST_F(RoomTest, TheChillRoomIsNamedAtStartAndPlacesAnyCharacterWithoutChangingIt) {
  ChillRoom* room = MakeRoom<ChillRoom>("Raum 12");
  Frames(1);
  EXPECT_EQ(room->GetGameObject()->Name(), ChillRoom::kObjectName);

  PatientController* patient = MakePatient("P1");
  // The patient gets a job and the visitor none, so both a lost action and a newly given one would
  // show at the end.
  auto job = std::make_shared<MoveToPointAction>(platform::engine::Vector3{1.0f, 0.0f, 1.0f});
  patient->SetCurrentAction(job);
  hosptest::Sitter* visitor = MakeSitter("Besucher");

  // The element type is spelled out because a patient, a sitter and nullptr share no type a bare
  // list could deduce.
  for (KOVANT_NPC* character : std::vector<KOVANT_NPC*>{patient, visitor, nullptr}) {
    SCOPED_TRACE(character != nullptr ? character->Name() : "none");
    EXPECT_TRUE(room->AddCharacter(character));
  }
  EXPECT_EQ(patient->CurrentAction(), job);
  EXPECT_EQ(visitor->CurrentAction(), nullptr);
}

TEST_F(RoomTest, TheChillRoomNeverAdmitsAPatient) {
  ChillRoom* room = MakeRoom<ChillRoom>("Pausenraum");
  PatientController* living = MakePatient("P1");
  PatientController* dead = MakePatient("P2");
  dead->Patient_Data()->SetAlive(PatientData::AliveState::Dead);

  // The cast gives the null entry the same type as the others, which the braced list needs.
  // Living, dead and no patient must all get the same refusal.
  for (PatientController* patient : {living, dead, static_cast<PatientController*>(nullptr)}) {
    SCOPED_TRACE(patient != nullptr ? patient->Name() : "none");
    const std::string answer = room->CanAddPatient(patient);
    EXPECT_EQ(answer, "Patienten koennen nicht in den Chillroom verlegt werden!");
    // The answer is a text and not a flag, so the refusal must also differ from the CanAddPatient
    // text.
    EXPECT_NE(answer, StaticStrings::CanAddPatient);
  }
}

}  // namespace
