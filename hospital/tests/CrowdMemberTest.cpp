// The visitor's choice of what to do next.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/StockActions.h"
#include "characters/StockJobs.h"
#include "hospital/CrowdMember.h"
#include "hospital/Fixture.h"
#include "hospital/IdleTargetManager.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/engine/GameObject.h"

using platform::engine::GameObject;

namespace {

class CrowdMemberTest : public hosptest::FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    RegisterCrowdTypes();
  }
  // An idle place tagged tag, with a fixture when asked.
  static MoveTarget* Place(const std::string& tag, bool withFixture) {
    GameObject* go = GameObject::Create("Platz " + tag);
    auto* place = go->AddComponent<MoveTarget>();
    place->Target = go->GetTransform();
    place->IdleTags = {tag};
    if (withFixture) go->AddComponent<Fixture>();
    return place;
  }
};

// What the visitor does when it has no current action.
TEST_F(CrowdMemberTest, AVisitorIdlesAtAFixtureOrAsksAgainAfterAGameSecond) {
  const struct {
    const char* name;
    bool manager;
    bool place;
    bool fixture;
    bool idles;
  } rows[] = {
      {"a place with a fixture", true, true, true, true},
      {"a place without a fixture", true, true, false, false},
      {"no place of its tags", true, false, false, false},
      {"no idle-place registry", false, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    GameObject* manager = row.manager ? GameObject::Create("IdleTargetManager") : nullptr;
    if (manager != nullptr) manager->AddComponent<IdleTargetManager>();
    MoveTarget* place = row.place ? Place("Visitor_Male", row.fixture) : nullptr;
    auto* visitor = GameObject::Create("Besucher")->AddComponent<CrowdMember>();
    visitor->IdleTargetNames = {"Visitor_Male"};
    Frames(1);
    visitor->DoSomething();
    auto idle = std::dynamic_pointer_cast<IdleJob>(visitor->currentAction);
    EXPECT_EQ(idle != nullptr, row.idles);
    if (idle) {
      EXPECT_EQ(idle->moveTarget.Get(), place);
    } else {
      // Not every frame: a wait of one game second.
      auto wait = std::dynamic_pointer_cast<WaitAction>(visitor->currentAction);
      ASSERT_NE(wait, nullptr);
      EXPECT_EQ(wait->Time, 1);
    }
    GameObject::Destroy(visitor->GetGameObject());
    if (place != nullptr) GameObject::Destroy(place->GetGameObject());
    if (manager != nullptr) GameObject::Destroy(manager);
    Frames(1);
  }
}

}  // namespace
