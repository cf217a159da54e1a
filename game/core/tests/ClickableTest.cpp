#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/ClickablesUI.h"
#include "game/core/SelectionHighlighter.h"
#include "platform/core/Log.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Object.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"

using namespace platform;
using namespace platform::engine;

namespace {

constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Runs frames of a tenth of a second for the given time (a longer frame
// would be cut to the engine's maximum frame time).
void Seconds(double seconds) {
  for (double run = 0.0; run < seconds - 1e-9; run += 0.1) Engine::Step(0.1);
}

GameObject* Child(GameObject* parent, const std::string& name) {
  return GameObject::Create(name, parent->GetTransform());
}

// ---------------------------------------------------------------------------
// The icon set

// An icon set of three icons on a child of a bed, started (hidden).
class ClickablesUITest : public ::testing::Test {
protected:
  void SetUp() override {
    bed = GameObject::Create("Bed");
    GameObject* canvas = Child(bed, "Icons");
    group = canvas->AddComponent<CanvasGroup>();
    ui = canvas->AddComponent<ClickablesUI>();
    ui->canvasGroup = group;
    for (const char* name : {"None", "Happy", "Between"}) ui->icons.emplace_back(Child(canvas, name));
    Engine::Step(0.02);
  }

  // The active flags of the icons, in order.
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const auto& icon : ui->icons) shown.push_back(icon->ActiveSelf());
    return shown;
  }

  GameObject* bed = nullptr;
  CanvasGroup* group = nullptr;
  ClickablesUI* ui = nullptr;
};

TEST_F(ClickablesUITest, StartsHidden) {
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_EQ(ui->CurrentIndex(), 0);
  EXPECT_EQ(ui->lastIndex, 0);
  EXPECT_EQ(ui->tweenTime, 1.0f);
}

TEST_F(ClickablesUITest, SetStateAndResetState) {
  struct Case {
    const char* name;
    std::function<void(ClickablesUI&)> steps;
    int current;
    int last;
    std::vector<bool> shown;
  };
  const std::vector<Case> cases = {
      // The icons are all active as authored: the index already shown touches none.
      {"the shown index changes nothing", [](ClickablesUI& u) { u.SetState(0); }, 0, 0, {true, true, true}},
      {"a new index shows only its icon", [](ClickablesUI& u) { u.SetState(2); }, 2, 0, {false, false, true}},
      {"repeating the shown index keeps lastIndex",
       [](ClickablesUI& u) {
         u.SetState(1);
         u.SetState(2);
         u.SetState(2);
       },
       2, 1, {false, false, true}},
      {"ResetState goes back", [](ClickablesUI& u) {
         u.SetState(2);
         u.ResetState();
       },
       0, 2, {true, false, false}},
      {"two ResetState calls swap back and forth",
       [](ClickablesUI& u) {
         u.SetState(2);
         u.ResetState();
         u.ResetState();
       },
       2, 0, {false, false, true}},
      {"an index past the list hides every icon", [](ClickablesUI& u) { u.SetState(4); }, 4, 0, {false, false, false}},
      {"a negative index hides every icon", [](ClickablesUI& u) { u.SetState(-1); }, -1, 0, {false, false, false}},
      {"writing CurrentIndex changes no icon",
       [](ClickablesUI& u) {
         u.SetState(1);
         u.SetCurrentIndex(2);
       },
       2, 0, {false, true, false}},
      {"SetState after writing CurrentIndex compares with the written one",
       [](ClickablesUI& u) {
         u.SetCurrentIndex(2);
         u.SetState(2);
       },
       2, 0, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.steps(*ui);
    EXPECT_EQ(ui->CurrentIndex(), c.current);
    EXPECT_EQ(ui->lastIndex, c.last);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(ClickablesUITest, ADestroyedIconIsPassedOver) {
  Object::Destroy(ui->icons[1].Get());
  Engine::Step(0.02);
  ASSERT_EQ(ui->icons[1].Get(), nullptr);
  ui->SetState(2);
  EXPECT_FALSE(ui->icons[0]->ActiveSelf());
  EXPECT_TRUE(ui->icons[2]->ActiveSelf());
}

TEST_F(ClickablesUITest, HideFadesToZeroOverTweenTime) {
  ui->tweenTime = 2.0f;
  group->SetAlpha(1.0f);
  ui->Hide();
  Seconds(1.0);
  EXPECT_GT(group->Alpha(), 0.0f) << "halfway through the fade";
  EXPECT_LT(group->Alpha(), 1.0f);
  Seconds(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f);
}

TEST_F(ClickablesUITest, ShowFadesToOneOverTweenTime) {
  ui->tweenTime = 0.5f;
  ui->Show();
  Engine::Step(0.25);
  EXPECT_GT(group->Alpha(), 0.0f);
  EXPECT_LT(group->Alpha(), 1.0f);
  Engine::Step(0.25);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

TEST_F(ClickablesUITest, FadesWithoutACanvasGroupDoNothing) {
  ui->canvasGroup = nullptr;
  ui->Show();
  Engine::Step(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_FALSE(Tween::IsTweening(group));
}

// ---------------------------------------------------------------------------
// The outline switch

std::string NoOutlineError(const std::string& name) {
  return std::string(SelectionHighlighter::kNoOutlineError) + name + SelectionHighlighter::kNoOutlineErrorTail;
}

std::vector<Renderer*> TargetRenderers(const Outlinable& outline) {
  std::vector<Renderer*> out;
  for (const OutlineTarget& t : outline.OutlineTargets()) {
    EXPECT_EQ(t.subMeshIndex, 0);
    out.push_back(t.renderer.Get());
  }
  return out;
}

// A seat built inactive, so that its highlighter's fields are set before it
// is activated (as a template or scene build does): a mesh on the seat
// itself, a mesh and a skinned mesh on children, and a mesh on an inactive
// child.
class SelectionHighlighterTest : public ::testing::Test {
protected:
  void SetUp() override {
    seat = GameObject::Create("Seat");
    seat->SetActive(false);
    frame = seat->AddComponent<MeshRenderer>();
    cushion = Child(seat, "Cushion")->AddComponent<MeshRenderer>();
    sitter = Child(seat, "Sitter")->AddComponent<SkinnedMeshRenderer>();
    GameObject* cover = Child(seat, "Cover");
    hidden = cover->AddComponent<MeshRenderer>();
    cover->SetActive(false);
  }

  SelectionHighlighter* Activate(const std::vector<Renderer*>& targets = {}) {
    auto* h = seat->AddComponent<SelectionHighlighter>();
    for (Renderer* r : targets) h->OutlineTargets.emplace_back(r);
    seat->SetActive(true);
    return h;
  }

  GameObject* seat = nullptr;
  Renderer* frame = nullptr;
  Renderer* cushion = nullptr;
  Renderer* sitter = nullptr;
  Renderer* hidden = nullptr;
};

TEST_F(SelectionHighlighterTest, AMissingOutlineIsReportedAndAdded) {
  struct Case {
    const char* name;
    std::vector<Renderer*> targets;
    std::vector<Renderer*> outlined;
  };
  // Set up anew per case; the fixture's objects are replaced.
  const std::vector<std::function<Case()>> cases = {
      [this] { return Case{"no targets: every active mesh renderer", {}, {frame, cushion}}; },
      [this] { return Case{"the targets given, and only those", {sitter, hidden}, {sitter, hidden}}; },
  };
  for (const auto& make : cases) {
    SetUp();
    const Case c = make();
    SCOPED_TRACE(c.name);
    LogCapture log;
    SelectionHighlighter* h = Activate(c.targets);
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{NoOutlineError("Seat")});
    ASSERT_EQ(seat->GetComponents<Outlinable>().size(), 1u);
    Outlinable* outline = seat->GetComponent<Outlinable>();
    EXPECT_EQ(h->Outline(), outline);
    EXPECT_EQ(outline->RenderStyle(), OutlineRenderStyle::FrontBack);
    EXPECT_EQ(outline->FrontParameters().color, kGreen);
    EXPECT_EQ(outline->BackParameters().color, kGreen);
    EXPECT_EQ(TargetRenderers(*outline), c.outlined);
  }
}

TEST_F(SelectionHighlighterTest, AnOutlineOnAChildIsUsedUnchanged) {
  Outlinable* own = Child(seat, "Outline")->AddComponent<Outlinable>();
  own->AddTarget({cushion, 2});
  LogCapture log;
  SelectionHighlighter* h = Activate({sitter});
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(h->Outline(), own);
  EXPECT_TRUE(seat->GetComponents<Outlinable>().empty()) << "nothing added to the seat";
  EXPECT_EQ(own->RenderStyle(), OutlineRenderStyle::Single);
  EXPECT_EQ(own->FrontParameters().color, Color::White());
  ASSERT_EQ(own->OutlineTargets().size(), 1u);
  EXPECT_EQ(own->OutlineTargets()[0].subMeshIndex, 2);
}

TEST_F(SelectionHighlighterTest, StartSwitchesTheOutlineOffAndSelectionSwitchesIt) {
  SelectionHighlighter* h = Activate();
  Outlinable* outline = h->Outline();
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->Enabled());
  Engine::Step(0.02);
  EXPECT_FALSE(outline->Enabled());
  h->Select();
  EXPECT_TRUE(outline->Enabled());
  EXPECT_TRUE(outline->IsShown());
  h->DeSelect();
  EXPECT_FALSE(outline->Enabled());
}

TEST_F(SelectionHighlighterTest, ReactivationFindsTheAddedOutline) {
  Activate();
  seat->SetActive(false);
  LogCapture log;
  seat->SetActive(true);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(seat->GetComponents<Outlinable>().size(), 1u);
}

TEST_F(SelectionHighlighterTest, WithoutAnOutlineSelectionDoesNothing) {
  // Not activated yet: no outline looked up.
  auto* h = seat->AddComponent<SelectionHighlighter>();
  h->Select();
  h->DeSelect();
  EXPECT_EQ(h->Outline(), nullptr);
  // Activated, then its outline destroyed.
  seat->SetActive(true);
  Object::DestroyImmediate(h->Outline());
  EXPECT_EQ(h->Outline(), nullptr);
  h->Select();
  h->DeSelect();
}

}  // namespace
