/*
 * Exercises three components that build on each other: an icon set that shows the icon at an index
 * and fades as a group, a highlighter that finds or adds an outline and switches it, and a
 * tappable object that drives both from its state. The fixtures build real engine objects, and the
 * tests advance time by explicit steps, because start handling and fades run with the frames.
 * Building order matters: fields are filled before activation or the first frame, when the
 * components read them. Several table tests call SetUp again for each case, so that a case does
 * not inherit the state of the one before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/MoveTarget.h"
#include "game/core/Clickable.h"
#include "game/core/ClickableState.h"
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

// Green is expected after the enabling handling and on an outline the highlighter adds itself; red
// is expected after the disabling handling.
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Runs frames of a tenth of a second for the given time (a longer frame
// would be cut to the engine's maximum frame time).
void Seconds(double seconds) {
  // The small tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1.0, so a
  // plain comparison would run an eleventh frame for Seconds(1.0).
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
  // The closing step runs the components' start, so a test begins with the group at alpha 0. Tests
  // with several cases call this again, which points the fields at a new bed.
  void SetUp() override {
    bed = GameObject::Create("Bed");
    GameObject* canvas = Child(bed, "Icons");
    group = canvas->AddComponent<CanvasGroup>();
    ui = canvas->AddComponent<ClickablesUI>();
    ui->canvasGroup = group;
    // The order of the names fixes the indexes: None is 0, Happy is 1 and Between is 2.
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

// Both indexes start at 0, which is why a first SetState(0) counts as a repeat in the cases below.
// The default tweenTime of one second is pinned here too.
TEST_F(ClickablesUITest, StartsHidden) {
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_EQ(ui->CurrentIndex(), 0);
  EXPECT_EQ(ui->lastIndex, 0);
  EXPECT_EQ(ui->tweenTime, 1.0f);
}

TEST_F(ClickablesUITest, SetStateAndResetState) {
  // The steps run on a newly started set; current and last are the expected CurrentIndex and
  // lastIndex afterwards, and shown holds the expected active flags.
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
         // The first call gives current 1 and last 0, the second current 2 and last 1. If the
         // third were not ignored, last would become 2 and ResetState would have nowhere to go
         // back to.
         u.SetState(1);
         u.SetState(2);
         u.SetState(2);
       },
       2, 1, {false, false, true}},
      {"ResetState goes back", [](ClickablesUI& u) {
         // SetState(2) remembers 0 as the last index; ResetState returns to it and remembers 2 in
         // turn.
         u.SetState(2);
         u.ResetState();
       },
       0, 2, {true, false, false}},
      {"two ResetState calls swap back and forth",
       [](ClickablesUI& u) {
         // The pair of current and last runs through 2 and 0, then 0 and 2, then 2 and 0 again.
         u.SetState(2);
         u.ResetState();
         u.ResetState();
       },
       2, 0, {false, false, true}},
      {"an index past the list hides every icon", [](ClickablesUI& u) { u.SetState(4); }, 4, 0, {false, false, false}},
      {"a negative index hides every icon", [](ClickablesUI& u) { u.SetState(-1); }, -1, 0, {false, false, false}},
      {"writing CurrentIndex changes no icon",
       [](ClickablesUI& u) {
         // The written number moves to 2, while icon 1 stays visible and lastIndex keeps the 0
         // stored by SetState.
         u.SetState(1);
         u.SetCurrentIndex(2);
       },
       2, 0, {false, true, false}},
      {"SetState after writing CurrentIndex compares with the written one",
       [](ClickablesUI& u) {
         // The written 2 already equals the requested index, so SetState returns without touching
         // the icons and all three stay active.
         u.SetCurrentIndex(2);
         u.SetState(2);
       },
       2, 0, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the set built by the framework, or by the previous case, because the expected flags
    // assume icons that are all still active.
    SetUp();
    c.steps(*ui);
    EXPECT_EQ(ui->CurrentIndex(), c.current);
    EXPECT_EQ(ui->lastIndex, c.last);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(ClickablesUITest, ADestroyedIconIsPassedOver) {
  // The step lets the destruction take effect before the handle is checked. The empty slot stays
  // in the list, so index 2 still means the third icon.
  Object::Destroy(ui->icons[1].Get());
  Engine::Step(0.02);
  ASSERT_EQ(ui->icons[1].Get(), nullptr);
  ui->SetState(2);
  EXPECT_FALSE(ui->icons[0]->ActiveSelf());
  EXPECT_TRUE(ui->icons[2]->ActiveSelf());
}

TEST_F(ClickablesUITest, HideFadesToZeroOverTweenTime) {
  ui->tweenTime = 2.0f;
  // The start left the group hidden, so it is made opaque first; otherwise there would be no fade
  // to observe.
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
  // Two steps of 0.25 add up to exactly the tweenTime of 0.5, so the first lands in the middle and
  // the second at the end.
  Engine::Step(0.25);
  EXPECT_GT(group->Alpha(), 0.0f);
  EXPECT_LT(group->Alpha(), 1.0f);
  Engine::Step(0.25);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

TEST_F(ClickablesUITest, FadesWithoutACanvasGroupDoNothing) {
  // Only the component's reference is cleared; the fixture still holds the group, so the test can
  // see that no tween was started on it.
  ui->canvasGroup = nullptr;
  ui->Show();
  Engine::Step(1.0);
  EXPECT_EQ(group->Alpha(), 0.0f);
  EXPECT_FALSE(Tween::IsTweening(group));
}

// ---------------------------------------------------------------------------
// The outline switch

std::string NoOutlineError(const std::string& name) {
  // Builds the expected message from the component's own constants, with the object's name between
  // them.
  return std::string(SelectionHighlighter::kNoOutlineError) + name + SelectionHighlighter::kNoOutlineErrorTail;
}

// Collects the renderers in target order and also expects submesh 0 for each, so it suits outlines
// the highlighter filled, not one with a target such as {cushion, 2}.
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
  // The cover is switched off by its own flag, so it stays inactive when the seat is activated
  // later. That makes its renderer the one an automatic search must leave out.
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

  // The outline is looked up during SetActive(true), without an engine step, so the targets have
  // to be in the list before that call. An empty list leaves the choice of renderers to the
  // highlighter.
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
  // The targets are what the highlighter is given, outlined what the added outline must hold, in
  // order. With no targets, the skinned sitter and the mesh under the inactive cover are both left
  // out; named explicitly, both are accepted.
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
    // The case is made after SetUp because it copies the fixture's renderer pointers; made
    // earlier, it would name those of the previous seat.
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
  // Submesh 2 differs from the 0 used for targets the highlighter adds, so a rewritten list would
  // show. The sitter passed to Activate below must be ignored, since an outline already exists.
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
  // Activation alone leaves the outline on; the first frame runs the start that switches it off. A
  // selection made before that frame would therefore be undone.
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
  // This activation adds the outline and logs the error before the capture begins. The second one
  // must find that outline, so it neither logs nor adds another.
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
  // Destroyed at once, without a frame in between, so the highlighter is asked while its reference
  // is already dead; Outline() then has to read as null.
  Object::DestroyImmediate(h->Outline());
  EXPECT_EQ(h->Outline(), nullptr);
  h->Select();
  h->DeSelect();
}

// ---------------------------------------------------------------------------
// The tappable object

// A bed with its own outline and highlighter, its own move target and an icon
// set of four icons on a child; the Clickable's fields are set before its
// first frame, as the editor would set them.
class ClickableTest : public ::testing::Test {
protected:
  // The outline is added before the highlighter so that the highlighter's lookup finds it instead
  // of reporting and adding one. No frame is run here: each test decides when the components start
  // and can still change fields before that.
  void SetUp() override {
    bed = GameObject::Create("Bed");
    outline = bed->AddComponent<Outlinable>();
    highlighter = bed->AddComponent<SelectionHighlighter>();
    GameObject* canvas = Child(bed, "Icons");
    group = canvas->AddComponent<CanvasGroup>();
    icons = canvas->AddComponent<ClickablesUI>();
    icons->canvasGroup = group;
    // The icon order follows the state values: Enabled is index 0 and Disabled is index 3.
    for (const char* name : {"Enabled", "Happy", "Between", "Disabled"}) icons->icons.emplace_back(Child(canvas, name));
    target = bed->AddComponent<MoveTarget>();
    clickable = bed->AddComponent<Clickable>();
    clickable->UI = icons;
  }

  // A character standing on the bed's move target.
  void Occupy(MoveTarget* place) {
    // The nurse carries a MoveTargetLocker before being made the occupant. The closing check makes
    // sure that the target really counts as taken, because the callers' expectations rest on it.
    GameObject* nurse = GameObject::Create("Nurse");
    nurse->AddComponent<MoveTargetLocker>();
    place->SetOccupant(nurse);
    ASSERT_FALSE(place->Free());
  }

  // Runs the first frame (the components start) and completes the fade-out
  // the start asks for, so that later fades are the test's own.
  void Started() {
    Engine::Step(0.02);
    // Passing true finishes the tween at its end value instead of leaving the alpha where it was,
    // so the group is at 0 and no longer tweening.
    Tween::Kill(group, true);
  }

  // Painting a colour that the handling does not use makes it visible afterwards whether the
  // handling ran.
  void Paint(const Color& color) {
    outline->FrontParameters().color = color;
    outline->BackParameters().color = color;
  }

  GameObject* bed = nullptr;
  Outlinable* outline = nullptr;
  SelectionHighlighter* highlighter = nullptr;
  CanvasGroup* group = nullptr;
  ClickablesUI* icons = nullptr;
  MoveTarget* target = nullptr;
  Clickable* clickable = nullptr;
};

// The state is used directly as an icon index, so renumbering the enum would show the wrong icon.
// A value without a name, such as 7, is printed as its number.
TEST_F(ClickableTest, TheStateValuesAreTheIconIndexes) {
  EXPECT_EQ(static_cast<int>(ClickableState::Enabled), 0);
  EXPECT_EQ(static_cast<int>(ClickableState::Disabled), 3);
  EXPECT_EQ(ClickableStateName(ClickableState::Disabled), "Disabled");
  EXPECT_EQ(ClickableStateName(static_cast<ClickableState>(7)), "7");
  EXPECT_EQ(clickable->State(), ClickableState::Enabled);
}

TEST_F(ClickableTest, AChangedStateRunsItsHandlingOnce) {
  struct Case {
    ClickableState state;
    const char* line;
    int index;
    Color color;
  };
  // Disabled comes first because the object starts as Enabled, and writing Enabled straight away
  // would be no change. Each row relies on the state left by the row before, so the fixture is not
  // rebuilt.
  const Case cases[] = {
      {ClickableState::Disabled, "Bed was disabled in Clickable. Disabled", 3, kRed},
      {ClickableState::Enabled, "Bed was enabled in Clickable. Enabled", 0, kGreen},
  };
  Engine::Step(0.02);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Paint(Color::White());
    LogCapture log;
    clickable->SetState(c.state);
    EXPECT_EQ(clickable->State(), c.state);
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{c.line});
    // The icon set sits on a child of the tappable object.
    EXPECT_EQ(icons->CurrentIndex(), c.index);
    // Exactly one of the four icons may be active, the one at the state's index.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(icons->icons[i]->ActiveSelf(), i == c.index) << i;
    EXPECT_EQ(outline->FrontParameters().color, c.color);
    EXPECT_EQ(outline->BackParameters().color, c.color);
  }
}

TEST_F(ClickableTest, WritingTheCurrentStateDoesNothing) {
  for (ClickableState state : {ClickableState::Enabled, ClickableState::Disabled}) {
    SCOPED_TRACE(ClickableStateName(state));
    // For Enabled this is already a repeat, for Disabled a real change. Either way the state is
    // settled before the outline is painted and the log captured, so the second write is judged
    // alone.
    clickable->SetState(state);
    Paint(Color::White());
    const int shown = icons->CurrentIndex();
    const int last = icons->lastIndex;
    LogCapture log;
    clickable->SetState(state);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(outline->FrontParameters().color, Color::White());
    EXPECT_EQ(outline->BackParameters().color, Color::White());
    EXPECT_EQ(icons->CurrentIndex(), shown);
    EXPECT_EQ(icons->lastIndex, last);
  }
}

// The component's enabled flag and its stored state are separate. Switching the flag picks the log
// verb and the colour, while the state supplies the name at the end of the line and the icon
// index: with Disabled stored, enabling paints green but still shows icon 3.
TEST_F(ClickableTest, EngineActivationRunsTheHandlingWithTheStoredState) {
  struct Case {
    ClickableState stored;
    const char* disabledLine;
    const char* enabledLine;
  };
  const Case cases[] = {
      {ClickableState::Enabled, "Bed was disabled in Clickable. Enabled", "Bed was enabled in Clickable. Enabled"},
      {ClickableState::Disabled, "Bed was disabled in Clickable. Disabled", "Bed was enabled in Clickable. Disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabledLine);
    // Written before the capture starts, so that a line logged by this change is not counted with
    // those of SetEnabled.
    clickable->SetState(c.stored);
    LogCapture log;
    clickable->SetEnabled(false);
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{c.disabledLine});
    EXPECT_EQ(outline->FrontParameters().color, kRed);
    log.Clear();
    clickable->SetEnabled(true);
    EXPECT_EQ(log.Texts(LogLevel::Information), std::vector<std::string>{c.enabledLine});
    EXPECT_EQ(outline->FrontParameters().color, kGreen);
    EXPECT_EQ(outline->BackParameters().color, kGreen);
    EXPECT_EQ(icons->CurrentIndex(), static_cast<int>(c.stored));
    EXPECT_EQ(clickable->State(), c.stored);
  }
}

TEST_F(ClickableTest, OnlyTheObjectsOwnOutlineIsColoured) {
  GameObject* lamp = GameObject::Create("Lamp");
  Outlinable* childOutline = Child(lamp, "Shade")->AddComponent<Outlinable>();
  // The UI field is left unset, so index 3 below also shows that the icon set is found on a child.
  // The outline, in contrast, has to sit on the object itself.
  auto* lampIcons = Child(lamp, "Icons")->AddComponent<ClickablesUI>();
  Clickable* tappable = lamp->AddComponent<Clickable>();
  tappable->SetState(ClickableState::Disabled);
  EXPECT_EQ(childOutline->FrontParameters().color, Color::White());
  EXPECT_EQ(childOutline->BackParameters().color, Color::White());
  EXPECT_EQ(lampIcons->CurrentIndex(), 3) << "the rest of the handling runs without an outline of its own";
}

TEST_F(ClickableTest, StartTakesTheOwnMoveTargetAndHighlighter) {
  // The field is empty until the first frame; the start fills it from the object's own component.
  EXPECT_EQ(clickable->MoveTarget.Get(), nullptr);
  LogCapture log;
  Engine::Step(0.02);
  EXPECT_EQ(clickable->MoveTarget.Get(), target);
  EXPECT_EQ(clickable->Highlighter(), highlighter);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
  EXPECT_EQ(clickable->GetUI(), icons);

  // A move target set in the editor is kept.
  GameObject* door = GameObject::Create("Door");
  door->AddComponent<MoveTarget>();
  door->AddComponent<Outlinable>();
  door->AddComponent<SelectionHighlighter>();
  MoveTarget* elsewhere = GameObject::Create("Spot")->AddComponent<MoveTarget>();
  Clickable* other = door->AddComponent<Clickable>();
  // The door has a move target of its own as well, so the start has a candidate it must not put in
  // place of this one.
  other->MoveTarget = elsewhere;
  Engine::Step(0.02);
  EXPECT_EQ(other->MoveTarget.Get(), elsewhere);
}

TEST_F(ClickableTest, AMissingHighlighterIsReportedAndAdded) {
  GameObject* sink = GameObject::Create("Sink");
  // With an outline present, the highlighter added at start has nothing to report itself, which
  // leaves exactly one error to expect.
  sink->AddComponent<Outlinable>();
  Clickable* tappable = sink->AddComponent<Clickable>();
  LogCapture log;
  Engine::Step(0.02);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"No SelectionHighlighter found in Sink"});
  ASSERT_EQ(sink->GetComponents<SelectionHighlighter>().size(), 1u);
  EXPECT_EQ(tappable->Highlighter(), sink->GetComponent<SelectionHighlighter>());
  EXPECT_EQ(tappable->MoveTarget.Get(), nullptr) << "no move target of its own";
}

TEST_F(ClickableTest, AllowInteractionFunc) {
  struct Case {
    const char* name;
    bool setField;         // the MoveTarget field is set before writing
    bool write;            // write a predicate (else none)
    bool predicateAnswer;  // what a written predicate answers
    bool stored;           // a predicate is held afterwards
    bool freeClickable;    // IsClickable while the target is free
    bool takenClickable;   // IsClickable while it is occupied
  };
  // In the second row the field is empty when null is written, so no rule is stored. The start
  // fills the field later, yet the object stays clickable with its target occupied, because
  // without a predicate the target is not asked. In the first row the stored rule turns from true
  // to false as the target is taken.
  const Case cases[] = {
      {"none with the field set: the move-target-free rule", true, false, false, true, true, false},
      {"none with the field empty: none stored", false, false, false, false, true, true},
      {"a predicate is stored as given", true, true, false, true, false, false},
      {"a predicate is stored without a field too", false, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.setField) clickable->MoveTarget = target;
    if (c.write) {
      // A copy is captured, so the stored predicate does not depend on the case it came from.
      const bool answer = c.predicateAnswer;
      clickable->SetAllowInteractionFunc([answer] { return answer; });
    } else {
      clickable->SetAllowInteractionFunc(nullptr);
    }
    EXPECT_EQ(static_cast<bool>(clickable->AllowInteractionFunc()), c.stored);
    // From start on the field holds the bed's own target in every case.
    Engine::Step(0.02);
    ASSERT_EQ(clickable->MoveTarget.Get(), target);
    EXPECT_EQ(clickable->IsClickable(), c.freeClickable);
    Occupy(target);
    EXPECT_EQ(clickable->IsClickable(), c.takenClickable);
  }
}

TEST_F(ClickableTest, TheDefaultRuleFollowsTheField) {
  clickable->MoveTarget = target;
  clickable->SetAllowInteractionFunc(nullptr);
  // Copied while the field holds the bed's own target, to show below that the rule is not tied to
  // that target or to the bed's life.
  const Clickable::Predicate rule = clickable->AllowInteractionFunc();
  MoveTarget* spot = GameObject::Create("Spot")->AddComponent<MoveTarget>();
  // The bed's own target stays free, so a refusal can come only from reading the field at the time
  // of the call.
  Occupy(spot);
  clickable->MoveTarget = spot;
  EXPECT_FALSE(clickable->IsClickable()) << "the target in the field now is asked";
  clickable->MoveTarget = nullptr;
  EXPECT_TRUE(clickable->IsClickable()) << "no target, nothing to wait for";
  // A copy kept beyond the object's life answers without it.
  Object::Destroy(bed);
  Engine::Step(0.02);
  // The bed is gone by now, so the copied rule must notice this rather than reach for the object's
  // field; it then answers true.
  EXPECT_TRUE(rule());
}

TEST_F(ClickableTest, ShowUIFadesByClickability) {
  struct Case {
    const char* name;
    bool show;
    bool clickable;
    float alpha;
  };
  // Asking to show is not enough: the second row requests the icons, but the refusing predicate
  // turns the request into a fade to 0.
  const Case cases[] = {
      {"shown while tappable", true, true, 1.0f},
      {"not shown while refusing taps", true, false, 0.0f},
      {"hidden", false, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Started();
    icons->tweenTime = 0.5f;
    // Starting halfway makes a fade in either direction visible; from 0, the two rows that end
    // hidden would pass without any fade.
    group->SetAlpha(0.5f);
    const bool answer = c.clickable;
    clickable->SetAllowInteractionFunc([answer] { return answer; });
    clickable->ShowUI(c.show);
    Engine::Step(0.25);
    EXPECT_NE(group->Alpha(), c.alpha) << "fades over tweenTime";
    Engine::Step(0.25);
    EXPECT_EQ(group->Alpha(), c.alpha);
  }
  // Without an icon set nothing fades.
  clickable->UI = nullptr;
  // The last case's fade has run its full half second, so a tween found after this call would have
  // been started by it.
  clickable->ShowUI(true);
  EXPECT_FALSE(Tween::IsTweening(group));
}

TEST_F(ClickableTest, DeselectSwitchesTheOutlineOffThenCallsBackThenShowsTheIcons) {
  // Completes the fade requested at start; otherwise the first callback would see that one and
  // report the icons as fading.
  Started();
  highlighter->Select();
  std::vector<std::string> calls;
  // Records the outline and the tween at the moment of the call, which pins the order: the outline
  // is already off, and the icon fade has not begun.
  clickable->OnDeselect.emplace_back([&] {
    calls.push_back(std::string("first outline ") + (outline->Enabled() ? "on" : "off") + ", icons " +
                    (Tween::IsTweening(group) ? "fading" : "still"));
  });
  clickable->OnDeselect.emplace_back([&] { calls.push_back("second"); });
  clickable->Deselect();
  EXPECT_EQ(calls, (std::vector<std::string>{"first outline off, icons still", "second"}));
  // One second matches the default tweenTime, so the fade has reached its end.
  Seconds(1.0);
  EXPECT_EQ(group->Alpha(), 1.0f);
}

TEST_F(ClickableTest, OnDocMoveDeselectsForAnyOtherTarget) {
  // The target is a function because a move target has to be created or read after SetUp has
  // rebuilt the scene for the case.
  struct Case {
    const char* name;
    std::function<MoveTarget*()> target;
    bool deselects;
    bool withoutTarget = false;  // the object has no move target of its own
  };
  // The last row keeps the rule from being a plain comparison: the null passed equals the object's
  // own empty field, and the object is deselected all the same.
  const Case cases[] = {
      {"its own target", [this] { return target; }, false},
      {"another target", [] { return GameObject::Create("Chair")->AddComponent<MoveTarget>(); }, true},
      {"none: a walk to a point", [] { return nullptr; }, true},
      {"none, for an object without a move target", [] { return nullptr; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Started();
    // Cleared after the first frame, since the start would fill an empty field with the bed's own
    // target again.
    if (c.withoutTarget) clickable->MoveTarget = nullptr;
    highlighter->Select();
    int deselected = 0;
    clickable->OnDeselect.emplace_back([&deselected] { ++deselected; });
    clickable->OnDocMove(c.target());
    EXPECT_EQ(deselected, c.deselects ? 1 : 0);
    // Deselecting switches the outline off and starts the icon fade; for its own target the object
    // keeps the outline on and starts no fade.
    EXPECT_EQ(outline->Enabled(), !c.deselects);
    EXPECT_EQ(Tween::IsTweening(group), c.deselects);
  }
}

}  // namespace
