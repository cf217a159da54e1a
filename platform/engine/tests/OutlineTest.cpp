/*
 * Checks how an outline keeps its list of target renderers and decides whether it is shown,
 * together with the skinned renderer, bone and mesh behaviour it builds on. The fixture creates
 * one small character per test and keeps raw pointers to its parts, through which the tests act
 * and look. Targets are not part of that setup: a test that needs them calls OutlineSkinnedMeshes
 * itself. The last test rebuilds the character for each row of its table, so the pointers refer to
 * the newest one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Outlinable.h"
#include "platform/engine/SkinnedMeshRenderer.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

// A character as the models build it: a root with an outline, a model child
// with a skinned body and skinned hair, a skeleton, and a rigid prop.
class OutlineTest : public EngineTest {
protected:
  // Body is created before Hair, and the tests rely on that order when they compare search results
  // and target positions. The table test below calls this again after a reset, so every pointer
  // has to be assigned afresh here.
  void SetUp() override {
    root = GameObject::Create("Patient(Clone)");
    outline = root->AddComponent<Outlinable>();
    GameObject* model = GameObject::Create("Model", root->GetTransform());
    hips = GameObject::Create("mixamorig:Hips", model->GetTransform())->GetTransform();
    head = GameObject::Create("mixamorig:Head", hips)->GetTransform();
    body = GameObject::Create("Body", model->GetTransform())->AddComponent<SkinnedMeshRenderer>();
    hair = GameObject::Create("Hair", model->GetTransform())->AddComponent<SkinnedMeshRenderer>();
    prop = GameObject::Create("Clipboard", root->GetTransform())->AddComponent<MeshRenderer>();
  }

  // What the character base does once the model's materials are set: every
  // skinned mesh below the character becomes an outline target.
  void OutlineSkinnedMeshes() {
    // AddTarget appends without looking for an earlier entry, so a second call doubles the list
    // instead of leaving it alone.
    for (auto* r : root->GetComponentsInChildren<SkinnedMeshRenderer>(true)) outline->AddTarget(r);
  }

  // These pointers do not own anything. They go stale when the engine is reset or the part is
  // destroyed, and stay so until SetUp assigns them again.
  GameObject* root = nullptr;
  Outlinable* outline = nullptr;
  Transform* hips = nullptr;
  Transform* head = nullptr;
  SkinnedMeshRenderer* body = nullptr;
  SkinnedMeshRenderer* hair = nullptr;
  MeshRenderer* prop = nullptr;
};

TEST_F(OutlineTest, SkinnedAndRigidRenderersAreRenderersOfTwoKinds) {
  // The three are body, hair and prop. The outline on the root is a component too but not a
  // renderer.
  EXPECT_EQ(root->GetComponentsInChildren<Renderer>().size(), 3u);
  EXPECT_EQ(root->GetComponentsInChildren<SkinnedMeshRenderer>(), (std::vector<SkinnedMeshRenderer*>{body, hair}));
  EXPECT_EQ(root->GetComponentsInChildren<MeshRenderer>(), (std::vector<MeshRenderer*>{prop}));

  // A skinned renderer keeps what every renderer keeps.
  auto skin = std::make_shared<Material>("Skin", "Shader Graphs/Skin");
  body->SetSharedMaterial(skin);
  // GetMaterial hands out the renderer's own copy, which is why the colour set on it does not show
  // up in the shared skin material.
  auto own = body->GetMaterial();
  own->SetColor("SkinColor", Color(1.0f, 1.0f, 0.5882353f));
  EXPECT_FALSE(skin->HasProperty("SkinColor"));
  hair->SetShadowCasting(ShadowCastingMode::Off);
  hair->SetEnabled(false);
  EXPECT_FALSE(hair->Enabled());
  EXPECT_EQ(hair->ShadowCasting(), ShadowCastingMode::Off);

  EXPECT_EQ(body->SharedMesh(), nullptr);
  auto mesh = std::make_shared<Mesh>("Body_Mesh", 2, 5400);
  body->SetSharedMesh(mesh);
  hair->SetSharedMesh(mesh);  // a shared asset
  EXPECT_EQ(hair->SharedMesh()->Name(), "Body_Mesh");
  EXPECT_EQ(body->SharedMesh()->SubMeshCount(), 2);
  // Out of range counts are raised to the nearest legal value: 0 submeshes become 1 and -4
  // vertices become 0.
  EXPECT_EQ(Mesh("Odd", 0, -4).SubMeshCount(), 1);
  EXPECT_EQ(Mesh("Odd", 0, -4).VertexCount(), 0);
}

TEST_F(OutlineTest, BonesAreWeakAndADestroyedBoneReadsNullInItsPlace) {
  EXPECT_EQ(body->BoneCount(), 0u);
  EXPECT_EQ(body->RootBone(), nullptr);
  // A null bone is accepted and keeps its slot, since the position of a bone in the list carries
  // meaning.
  body->SetBones({hips, head, nullptr});
  body->SetRootBone(hips);
  EXPECT_EQ(body->Bones(), (std::vector<Transform*>{hips, head, nullptr}));
  EXPECT_EQ(body->RootBone(), hips);

  // Destroy only requests the removal, so a frame has to pass before the slot reads null. The
  // count stays at 3 because the slot is not closed up.
  Object::Destroy(head->GetGameObject());
  Engine::Step(0.02);
  EXPECT_EQ(body->Bones(), (std::vector<Transform*>{hips, nullptr, nullptr}));
  EXPECT_EQ(body->BoneCount(), 3u);
  Object::Destroy(hips->GetGameObject());
  Engine::Step(0.02);
  EXPECT_EQ(body->RootBone(), nullptr);
}

TEST_F(OutlineTest, TargetsKeepTheirOrderAndSubMeshAndCanBeListedTwice) {
  EXPECT_EQ(outline->RenderStyle(), OutlineRenderStyle::Single);
  EXPECT_EQ(outline->FrontParameters(), (OutlineParameters{Color::White(), true}));
  EXPECT_EQ(outline->BackParameters(), (OutlineParameters{Color::White(), true}));
  EXPECT_TRUE(outline->OutlineTargets().empty());

  // A null target is dropped silently. That is why the list below holds 2 + 2 + 1 = 5 entries and
  // not 6.
  outline->AddTarget(nullptr);
  OutlineSkinnedMeshes();
  OutlineSkinnedMeshes();  // the models announce their materials twice
  outline->AddTarget(OutlineTarget(prop, 1));
  const auto& targets = outline->OutlineTargets();
  ASSERT_EQ(targets.size(), 5u);
  EXPECT_EQ(targets[0].renderer.Get(), body);
  EXPECT_EQ(targets[1].renderer.Get(), hair);
  EXPECT_EQ(targets[2].renderer.Get(), body);
  EXPECT_EQ(targets[4].renderer.Get(), prop);
  EXPECT_EQ(targets[4].subMeshIndex, 1);
  // A target added from a bare renderer gets submesh 0, while the prop was given 1 explicitly.
  EXPECT_EQ(targets[0].subMeshIndex, 0);

  // All entries of the renderer go at once and their number is returned. Body stood at 0 and 2, so
  // hair, hair and prop remain.
  EXPECT_EQ(outline->RemoveTarget(body), 2u);
  EXPECT_FALSE(outline->HasTarget(body));
  EXPECT_TRUE(outline->HasTarget(hair));
  EXPECT_EQ(outline->RemoveTarget(nullptr), 0u);
  Object::DestroyImmediate(prop);
  EXPECT_EQ(outline->OutlineTargets().size(), 3u);  // the dead one keeps its place, reading null
  EXPECT_EQ(outline->OutlineTargets().back().renderer.Get(), nullptr);
  outline->ClearTargets();
  EXPECT_TRUE(outline->OutlineTargets().empty());
}

TEST_F(OutlineTest, AnOutlineIsShownOnlyWhenItsSwitchesAPartAndALiveTargetAllAgree) {
  struct Case {
    std::string name;
    // The changes capture the fixture and read its pointers when they run, not when the table is
    // built, so they reach the character rebuilt for their own row.
    std::function<void()> change;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"as set up", [] {}, true},
      {"switched off", [this] { outline->SetEnabled(false); }, false},
      {"its object inactive", [this] { root->SetActive(false); }, false},
      {"single style with the front off", [this] { outline->FrontParameters().enabled = false; }, false},
      {"front and back with only the back on",
       [this] {
         // With this style one enabled side is enough, whereas the single style looks at the front
         // alone.
         outline->SetRenderStyle(OutlineRenderStyle::FrontBack);
         outline->FrontParameters().enabled = false;
       },
       true},
      {"front and back both off",
       [this] {
         outline->SetRenderStyle(OutlineRenderStyle::FrontBack);
         outline->FrontParameters().enabled = false;
         outline->BackParameters().enabled = false;
       },
       false},
      {"every target renderer off",
       [this] {
         body->SetEnabled(false);
         hair->SetEnabled(false);
       },
       false},
      {"one target renderer still on", [this] { body->SetEnabled(false); }, true},
      {"the targets' object inactive", [this] { body->GetGameObject()->GetTransform()->Parent()->GetGameObject()->SetActive(false); },
       false},
      {"the targets destroyed",
       [this] {
         Object::DestroyImmediate(body);
         Object::DestroyImmediate(hair);
       },
       false},
      {"no targets", [this] { outline->ClearTargets(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: the reset removes the previous row's objects, SetUp builds new ones, and
    // the targets are added before the change so that the change has something to switch off,
    // destroy or clear.
    Engine::Reset();
    SetUp();
    OutlineSkinnedMeshes();
    c.change();
    EXPECT_EQ(outline->IsShown(), c.shown);
  }
}

}  // namespace
