/*
 * Runs DisableRenderer::Hide, Save and Load on a small object tree and checks which renderers are
 * on afterwards. The fixture builds the tree anew for each test; the tests then hide, show, hide
 * twice, destroy a part or load a record, and compare both the enabled flags and the list from
 * DisabledRenderers(). That list is compared as a sequence, so the order in which SetUp creates
 * the children matters. Each LogCapture is opened ahead of the calls whose messages count.
 */
#include "game/core/DisableRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/XmlData.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Object.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/Transform.h"

using namespace platform;
using namespace platform::engine;

namespace {

// A body of three renderers that are on (one on an inactive child) and one
// that is off before any hiding.
class DisableRendererTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = GameObject::Create("Patient");
    skin = Child("Body")->AddComponent<SkinnedMeshRenderer>();
    mesh = Child("Stethoscope")->AddComponent<MeshRenderer>();
    GameObject* bag = Child("Bag");
    inactive = bag->AddComponent<MeshRenderer>();
    // Deactivating the object leaves the renderer's own enabled flag on. Hide therefore has to
    // find and remember this renderer although its object is inactive.
    bag->SetActive(false);
    off = Child("Shadow")->AddComponent<MeshRenderer>();
    off->SetEnabled(false);
    hider = root->AddComponent<DisableRenderer>();
  }

  GameObject* Child(const std::string& name) { return GameObject::Create(name, root->GetTransform()); }
  // Same order as the children in SetUp, because Remembered() is compared with it element by
  // element.
  std::vector<Renderer*> On() const { return {skin, mesh, inactive}; }
  void ExpectEnabled(const std::vector<Renderer*>& renderers, bool enabled) const {
    for (const Renderer* r : renderers) EXPECT_EQ(r->Enabled(), enabled) << r->Name();
  }
  // A renderer that has been destroyed shows up as nullptr in its old place, so the tests can
  // still see the length and order of the list.
  std::vector<Renderer*> Remembered() const {
    std::vector<Renderer*> out;
    for (const auto& held : hider->DisabledRenderers()) out.push_back(held.Get());
    return out;
  }

  GameObject* root = nullptr;
  Renderer* skin = nullptr;
  Renderer* mesh = nullptr;
  Renderer* inactive = nullptr;
  Renderer* off = nullptr;
  DisableRenderer* hider = nullptr;
};

TEST_F(DisableRendererTest, HidingSwitchesOffWhatIsOnAndShowingRestoresOnlyThat) {
  LogCapture log;
  hider->Hide(true);
  EXPECT_TRUE(hider->Hidden());
  ExpectEnabled(On(), false);
  EXPECT_FALSE(off->Enabled());
  EXPECT_EQ(Remembered(), On()) << "the renderer that was off is not remembered";
  hider->Hide(false);
  EXPECT_FALSE(hider->Hidden());
  ExpectEnabled(On(), true);
  EXPECT_FALSE(off->Enabled()) << "a renderer off before the hiding stays off";
  EXPECT_TRUE(hider->DisabledRenderers().empty());
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(DisableRendererTest, ASecondHideIsReportedAndLosesNothing) {
  hider->Hide(true);
  // A model loaded while hidden brings a renderer that is on.
  Renderer* late = Child("Model")->AddComponent<SkinnedMeshRenderer>();
  // Someone switches a remembered renderer on again.
  mesh->SetEnabled(true);
  // Opened only now, so the error compared below can come from the second Hide alone.
  LogCapture log;
  hider->Hide(true);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{DisableRenderer::kHiddenTwiceError});
  // The comparison above would follow any change of the constant, so the text itself is pinned
  // here, character by character.
  EXPECT_EQ(std::string(DisableRenderer::kHiddenTwiceError),
            "You called Hide(true) twice without calling Hide(false) first. This will lead to some renderers beeing "
            "permanentally disabled!");
  EXPECT_FALSE(late->Enabled());
  EXPECT_FALSE(mesh->Enabled());
  // mesh was remembered by the first Hide and was on again at the second, yet it keeps its one
  // place. late is appended, so the list grows from three to four.
  EXPECT_EQ(Remembered(), (std::vector<Renderer*>{skin, mesh, inactive, late})) << "each listed once";
  hider->Hide(false);
  ExpectEnabled({skin, mesh, inactive, late}, true);
  EXPECT_FALSE(off->Enabled());
}

// With every renderer off, the list stays empty after the first Hide. The second Hide must still
// be recognised, so an empty list cannot serve as the sign for "not hidden".
TEST_F(DisableRendererTest, ASecondHideOfABodyWithoutRenderersOnIsReportedToo) {
  for (Renderer* r : On()) r->SetEnabled(false);
  hider->Hide(true);
  EXPECT_TRUE(hider->DisabledRenderers().empty());
  LogCapture log;
  hider->Hide(true);
  EXPECT_TRUE(log.Contains(LogLevel::Error, DisableRenderer::kHiddenTwiceError));
  hider->Hide(false);
  ExpectEnabled(On(), false);
}

TEST_F(DisableRendererTest, ShowingWithoutHidingChangesNothing) {
  LogCapture log;
  hider->Hide(false);
  EXPECT_FALSE(hider->Hidden());
  ExpectEnabled(On(), true);
  EXPECT_FALSE(off->Enabled());
  EXPECT_TRUE(log.Entries().empty());
  // Hiding after a show is a first hiding again.
  hider->Hide(true);
  hider->Hide(false);
  hider->Hide(true);
  EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
}

TEST_F(DisableRendererTest, ARendererDestroyedWhileHiddenIsSkipped) {
  hider->Hide(true);
  Object::Destroy(mesh->GetGameObject());
  Engine::Step(1.0 / 60.0);
  // The list keeps its three places after the engine step, with null in the middle one, and the
  // show that follows has to pass over it.
  EXPECT_EQ(Remembered(), (std::vector<Renderer*>{skin, nullptr, inactive}));
  hider->Hide(false);
  ExpectEnabled({skin, inactive}, true);
  hider->Hide(true);
  // The next hiding starts from the renderers that exist now, so the gap is not carried over and
  // two entries remain.
  EXPECT_EQ(Remembered(), (std::vector<Renderer*>{skin, inactive}));
}

TEST_F(DisableRendererTest, TheHiddenFlagIsSavedAndALoadHidesAgain) {
  EXPECT_EQ(hider->Save(), nullptr) << "nothing to save while shown";
  hider->Hide(true);
  const Ptr<XmlData> saved = hider->Save();
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(saved->Contains("Hidden"));
  // hider goes back to shown for the loop below, while the record taken before still carries the
  // flag.
  hider->Hide(false);

  GameObject* other = GameObject::Create("Nurse");
  Renderer* body = GameObject::Create("Body", other->GetTransform())->AddComponent<SkinnedMeshRenderer>();
  auto* loaded = other->AddComponent<DisableRenderer>();
  LogCapture log;
  loaded->Load(saved);
  EXPECT_TRUE(log.Contains(LogLevel::Information, "Hide: Nurse"));
  EXPECT_TRUE(loaded->Hidden());
  EXPECT_FALSE(body->Enabled());

  // A record without the key, or none, leaves the object as it is.
  for (const Ptr<XmlData>& record : {Ptr<XmlData>(), std::make_shared<XmlData>()}) {
    SCOPED_TRACE(record ? "record without Hidden" : "no record");
    // The capture already holds the "Hide: Nurse" line, which would fail the check for an empty
    // log in the first pass.
    log.Clear();
    hider->Load(record);
    EXPECT_FALSE(hider->Hidden());
    ExpectEnabled(On(), true);
    EXPECT_TRUE(log.Entries().empty());
  }
}

}  // namespace
