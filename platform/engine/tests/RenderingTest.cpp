/*
 * Checks the rendering side of the engine through small independent scenes: texture pixels,
 * per-renderer material copies, cameras, layer names, immediate destruction, the asset sweep,
 * random points and the current event system. Each test builds its own objects on the shared
 * engine fixture and compares what the engine reports. Several tests place a disabled or inactive
 * candidate ahead of the expected one, so that creation order and switches are both put to the
 * test. Layer names are static state, so the test that changes them resets them before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Material.h"
#include "platform/engine/RandomPoint.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/tests/EngineTestSupport.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;

namespace {

using RenderingTest = EngineTest;

// Both names serve as plain lookup keys, one for a colour and one for a float. The material needs
// no declaration of them before a value is set.
constexpr const char* kClothA = "Color_03dc6f05597e4bbcb4a34cb5a87d8ea8";
constexpr const char* kPattern = "Vector1_cbe9704ebf8640b98bcd0613fdf57ba8";

TEST_F(RenderingTest, RawPixelsStartAtTheBottomRow) {
  // 2 x 2 in RGB: the bottom row (red, green) comes first, then the top row.
  Texture2D texture(2, 2, TextureFormat::RGB24);
  // 2 x 2 pixels at 3 bytes each make 12 bytes.
  EXPECT_EQ(texture.RawSize(), 12u);
  // This holds 14 bytes, two more than the texture takes. The pair of 99s at the end must not turn
  // up in a pixel.
  const std::vector<std::uint8_t> raw{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 99, 99};
  texture.LoadRawTextureData(raw);
  texture.Apply();
  EXPECT_EQ(texture.ApplyCount(), 1);
  struct Row {
    int x, y;
    Color color;
  };
  // Coordinates outside the texture are clamped per axis: (5, -3) becomes (1, 0), the green pixel.
  const Row rows[] = {
      {0, 0, Color(1, 0, 0)},
      {1, 0, Color(0, 1, 0)},
      {0, 1, Color(0, 0, 1)},
      {1, 1, Color::FromBytes(10, 20, 30)},
      {5, -3, Color(0, 1, 0)},  // clamped to the bottom right
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    EXPECT_EQ(texture.GetPixel(row.x, row.y), row.color);
  }
  EXPECT_EQ(texture.GetRawTextureData().size(), 12u);  // the extra bytes are ignored
}

TEST_F(RenderingTest, TexturesRefuseBadSizesAndTooFewPixels) {
  // Zero and negative sizes are refused on either side, and so is the first size above the limit.
  const std::pair<int, int> badSizes[] = {{0, 4}, {4, 0}, {-1, 4}, {Texture::kMaxSize + 1, 1}};
  for (const auto& [w, h] : badSizes) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    EXPECT_THROW(Texture2D(w, h, TextureFormat::RGB24), ArgumentOutOfRangeException);
    EXPECT_THROW(RenderTexture(w, h, 24), ArgumentOutOfRangeException);
  }
  EXPECT_THROW(RenderTexture(8, 8, 12), ArgumentOutOfRangeException);

  Texture2D texture(3, 2, TextureFormat::RGB24);
  // 3 x 2 pixels at 3 bytes need 18 bytes, so 17 is the largest amount that still has to be
  // refused.
  std::vector<std::uint8_t> few(17, 7);
  // Caught by hand because the message is checked as well, with both byte counts in it. The added
  // failure covers the case that nothing is thrown.
  try {
    texture.LoadRawTextureData(few);
    ADD_FAILURE() << "too few bytes were accepted";
  } catch (const InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "LoadRawTextureData: not enough data provided (17 bytes for 18)");
  }
  // The size is checked before anything is written, so a refused load leaves the pixels of the new
  // texture black.
  EXPECT_EQ(texture.GetPixel(0, 0), Color::Black());  // unchanged
  // Without a format the texture has four bytes per pixel, and the alpha of 0 is kept as given.
  Texture2D rgba(1, 1);
  EXPECT_EQ(rgba.Format(), TextureFormat::RGBA32);
  rgba.LoadRawTextureData({1, 2, 3, 0});
  EXPECT_EQ(rgba.GetPixel(0, 0), Color::FromBytes(1, 2, 3, 0));
}

TEST_F(RenderingTest, RenderersChangeTheirOwnCopiesOfSharedMaterials) {
  auto cloth = std::make_shared<Material>("Cloth", "Shader Graphs/Cloth");
  GameObject* model = GameObject::Create("Patient_Model");
  auto* shirt = model->AddComponent<Renderer>();
  auto* trousers = model->AddComponent<Renderer>();
  shirt->SetSharedMaterial(cloth);
  // The null entry tests that an empty slot keeps its place when the materials are copied further
  // down.
  trousers->SetSharedMaterials({cloth, nullptr});

  auto own = shirt->GetMaterial();
  ASSERT_NE(own, cloth);
  EXPECT_EQ(own->Name(), "Cloth (Instance)");
  EXPECT_EQ(own->ShaderName(), "Shader Graphs/Cloth");
  EXPECT_EQ(shirt->GetMaterial(), own);  // copied once
  own->SetColor(kClothA, Color(0.2f, 0.3f, 0.4f));
  // Setting the same property twice keeps the last value, so 1.0 is read back and not 2.0.
  own->SetFloat(kPattern, 2.0f);
  own->SetFloat(kPattern, 1.0f);
  EXPECT_EQ(own->GetColor(kClothA), Color(0.2f, 0.3f, 0.4f));
  EXPECT_EQ(own->GetFloat(kPattern), 1.0f);
  EXPECT_TRUE(own->HasProperty(kClothA));
  // HasProperty answers for a value of either type, HasFloat for floats alone, and this key holds
  // a colour.
  EXPECT_FALSE(own->HasFloat(kClothA));
  EXPECT_FALSE(cloth->HasProperty(kClothA));  // the shared asset is untouched
  // Reading a property that was not set gives a default, clear for a colour and 0 for a float, and
  // does not throw.
  EXPECT_EQ(cloth->GetColor(kClothA), Color::Clear());
  EXPECT_EQ(cloth->GetFloat(kPattern), 0.0f);
  // Checked before GetMaterials below, which is the call that gives this renderer its copies.
  EXPECT_EQ(trousers->SharedMaterial(), cloth);
  const auto& mats = trousers->GetMaterials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_NE(mats[0], cloth);
  EXPECT_EQ(mats[1], nullptr);

  EXPECT_EQ(shirt->ShadowCasting(), ShadowCastingMode::On);
  shirt->SetShadowCasting(ShadowCastingMode::Off);
  shirt->SetEnabled(false);
  EXPECT_EQ(shirt->ShadowCasting(), ShadowCastingMode::Off);
  EXPECT_FALSE(shirt->Enabled());
  EXPECT_TRUE(shirt->ReceiveShadows());
}

TEST_F(RenderingTest, CamerasCountTheirRendersAndTargets) {
  GameObject* object = GameObject::Create("PortraitCamera(Clone)");
  auto* camera = object->AddComponent<Camera>();
  EXPECT_TRUE(camera->IsRendering());
  // No target texture is set yet, so this render raises the total but not the count of texture
  // renders: 2 against 1 at the end.
  camera->Render();
  auto target = std::make_shared<RenderTexture>(256, 256, 24);
  camera->SetTargetTexture(target);
  object->SetActive(false);
  EXPECT_FALSE(camera->IsRendering());
  camera->Render();  // an explicit render works on a hidden camera too
  EXPECT_EQ(camera->RenderCount(), 2);
  EXPECT_EQ(camera->TextureRenderCount(), 1);
  EXPECT_EQ(camera->LastRenderTarget(), target);
  EXPECT_EQ(camera->TargetTexture()->Depth(), 24);
}

TEST_F(RenderingTest, TheMainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr) << "no camera";
  GameObject::Create("PortraitCamera")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";
  // Created and tagged before the expected camera, so a lookup that ignored the enabled switch
  // would return this one.
  GameObject* off = GameObject::Create("Off");
  off->SetTag("MainCamera");
  off->AddComponent<Camera>()->SetEnabled(false);
  GameObject* tagged = GameObject::Create("Main Camera");
  tagged->SetTag("MainCamera");
  auto* main = tagged->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), main) << "the disabled one is skipped";
  tagged->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "an inactive object is not searched";
}

TEST_F(RenderingTest, LayersAreNamedOnceAndLookedUpExactly) {
  // Starts from the built-in names alone, because names set elsewhere would outlive their test.
  LayerMask::ResetLayerNames();
  LayerMask::SetLayerName(9, "Portrait");
  struct Row {
    std::string name;
    int layer;
  };
  // A name that matches no layer gives -1. That covers a different letter case, the empty name and
  // a longer unknown one.
  const Row rows[] = {{"Default", 0}, {"UI", 5}, {"Portrait", 9}, {"portrait", -1}, {"", -1}, {"Patients", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LayerMask::NameToLayer(row.name), row.layer);
  }
  EXPECT_EQ(LayerMask::LayerToName(9), "Portrait");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // 32 is one past the last layer and answers with an empty name, just as the unnamed layer 3
  // does.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  // Unknown names add no bit: layers 0 and 9 give 1 + 512 = 513.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Portrait", "Nowhere"}), 1 | (1 << 9));
  EXPECT_THROW(LayerMask::SetLayerName(4, "Mine"), ArgumentOutOfRangeException);
  // The name already belongs to layer 9, so giving it to a second layer is refused. Otherwise a
  // lookup by name would be ambiguous.
  EXPECT_THROW(LayerMask::SetLayerName(10, "Portrait"), ArgumentException);
  LayerMask::SetLayerName(9, "Portrait");  // again at the same place: fine
  LayerMask::ResetLayerNames();
  EXPECT_EQ(LayerMask::NameToLayer("Portrait"), -1);
}

class Watched : public Probe {
public:
  using Probe::Probe;
};

TEST_F(RenderingTest, DestroyImmediateFreesAComponentBeforeReturning) {
  GameObject* model = GameObject::Create("Model");
  auto* animator = model->AddComponent<Watched>(&journal, "animator");
  auto* renderer = model->AddComponent<Renderer>();
  Handle<Watched> handle(animator);
  // Drops the creation callbacks, so that the next comparison sees the destruction alone.
  journal.clear();
  Object::DestroyImmediate(animator);
  EXPECT_EQ(journal, (Journal{"animator.OnDisable", "animator.OnDestroy"}));
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(model->GetComponent<Watched>(), nullptr);
  EXPECT_EQ(model->ComponentCount(), 2u);  // the transform and the renderer
  Object::DestroyImmediate(handle.Get());  // gone: the handle reads null, nothing happens

  LogCapture log;
  // Immediate destruction is for ordinary components. For a whole object or its transform it is
  // refused with one logged error each, and both stay alive.
  Object::DestroyImmediate(model);
  Object::DestroyImmediate(model->GetTransform());
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
  Engine::Step(0.016);
  EXPECT_TRUE(model->IsAlive());
  EXPECT_EQ(model->GetComponent<Renderer>(), renderer);
  EXPECT_EQ(Only("animator."), (Journal{"animator.OnDisable", "animator.OnDestroy"}));  // no frame callbacks after
}

TEST_F(RenderingTest, TheAssetSweepCompletesAtTheNextFrameAndIsCounted) {
  // Two requests in the same frame are counted separately, and one frame completes both.
  auto first = Resources::UnloadUnusedAssets();
  auto second = Resources::UnloadUnusedAssets();
  EXPECT_FALSE(first->IsDone());
  EXPECT_EQ(Resources::UnloadUnusedAssetsCount(), 2);
  Engine::Step(0.016);
  EXPECT_TRUE(first->IsDone());
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(*first->Result(), 0);
  Engine::Reset();
  EXPECT_EQ(Resources::UnloadUnusedAssetsCount(), 0);
}

TEST_F(RenderingTest, PointsInTheUnitSphereFillItAndRepeatWithTheSeed) {
  platform::Random source(7);
  // A second generator with the same seed has to give the same points, draw for draw.
  platform::Random again(7);
  int octants[8] = {};
  int inner = 0;  // within radius 0.5: an eighth of the volume
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    const Vector3 p = InsideUnitSphere(source);
    ASSERT_EQ(p, InsideUnitSphere(again));
    ASSERT_LE(p.SqrMagnitude(), 1.0f);
    // Each positive axis adds one bit to the index: a point with x and z positive and y negative
    // lands in 1 + 4 = 5.
    ++octants[(p.x > 0 ? 1 : 0) + (p.y > 0 ? 2 : 0) + (p.z > 0 ? 4 : 0)];
    if (p.Magnitude() < 0.5f) ++inner;
  }
  for (int count : octants) {
    // An even spread puts 4000 / 8 = 500 points in each octant, and counts from 351 to 649 pass.
    EXPECT_GT(count, draws / 8 - 150);
    EXPECT_LT(count, draws / 8 + 150);
  }
  // Half the radius holds 0.5 cubed, an eighth of the volume, so about 500 points. Picking the
  // radius evenly would put about 2000 there.
  EXPECT_NEAR(inner, draws / 8, 120);
}

TEST_F(RenderingTest, TheCurrentEventSystemIsTheFirstEnabledOne) {
  EXPECT_EQ(EventSystem::Current(), nullptr);
  GameObject* hidden = GameObject::Create("EventSystem (hidden)");
  hidden->AddComponent<EventSystem>();
  hidden->SetActive(false);
  auto* off = GameObject::Create("EventSystem (off)")->AddComponent<EventSystem>();
  off->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), nullptr);
  auto* on = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(), on);
  // Enabled last but created earlier, it takes over from the other one, so the order of creation
  // decides and not the order of enabling.
  off->SetEnabled(true);
  EXPECT_EQ(EventSystem::Current(), off);
}

}  // namespace
