/*
 * Checks how ModelProperties colours a model, picks its walking speed, makes its portrait and
 * hands back its textures. Tests that need a started model get one from a helper that steps a
 * frame; those that must change something before start-up make the object themselves. Colours are
 * read back from the renderers' shared materials and compared with the colour asset. Random
 * choices are judged by the values allowed and by how many different ones turn up. Portraits need
 * a frame between two calls, because the first request only sets the making of the camera going.
 */
#include "characters/ModelProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "characters/ColorCombinationsData.h"
#include "characters/ModelDefintion.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/XmlObjectSerializer.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ContentAssets.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"

using namespace platform;
using namespace platform::engine;

namespace {

class ModelPropertiesTest : public chartest::CharacterFixture {
protected:
  // A model of the age, started (coloured once).
  ModelProperties* Model(AgeTypes age) {
    GameObject* go = Make(chartest::ModelKey(age));
    // Start-up runs in this frame, so changes that start-up should see have to be made before it,
    // which rules this helper out for them.
    Frames(1);
    return go->GetComponent<ModelProperties>();
  }
  // Both colours and the pattern go into one tuple, so a single comparison covers the whole
  // outfit, including which colour sits in which slot.
  static std::tuple<Color, Color, float> Outfit(const Renderer* r) {
    const auto& m = r->SharedMaterial();
    return {m->GetColor(ModelPropertiesBase::CLOTH_PROPERTY_COLOR_A),
            m->GetColor(ModelPropertiesBase::CLOTH_PROPERTY_COLOR_B),
            m->GetFloat(ModelPropertiesBase::CLOTH_PROPERTY_PATTERN)};
  }
  static Color Hair(const ModelProperties* p) {
    // Reads the first hair renderer only, so the model must have at least one.
    return p->HairRenderers[0]->SharedMaterial()->GetColor(ModelPropertiesBase::HAIR_PROPERTY_HAIRCOLOR);
  }
  static bool Holds(const std::vector<Color>& colors, const Color& c) {
    return std::find(colors.begin(), colors.end(), c) != colors.end();
  }
};

TEST_F(ModelPropertiesTest, TheColourAssetReadsAndWritesThroughTheSerializer) {
  const Ptr<ColorCombinationsData> colors = chartest::Colors();
  ASSERT_EQ(colors->ColorCombinations.size(), 5u);
  EXPECT_EQ(colors->HairColorsNormal.size(), 5u);
  EXPECT_EQ(colors->HairColorsOld.size(), 4u);
  EXPECT_EQ(colors->ColorCombinations[0]->ColorA, Color(0.11f, 0.18f, 0.33f, 1.0f));
  EXPECT_EQ(colors->HairColorsOld[2], Color(0.93f, 0.93f, 0.92f, 1.0f));
  // Comparing the text of a second write covers everything the serializer writes, without an
  // equality operator for each type.
  const Ptr<ColorCombinationsData> back = ColorCombinationsData::FromXml(colors->ToXml());
  EXPECT_EQ(back->ToXml(), colors->ToXml());
  EXPECT_EQ(back->ColorCombinations[4]->ColorB, colors->ColorCombinations[4]->ColorB);

  // The first text is well formed but has a word where a number belongs; the second breaks off
  // with its elements still open. Both must end in the same exception type, so a caller needs one
  // catch for either kind of damage.
  for (const char* broken : {"<ColorCombinationsData><HairColorsOld><Color><r>hell</r></Color></HairColorsOld>"
                             "</ColorCombinationsData>",
                             "<ColorCombinationsData><ColorCombinations>"}) {
    SCOPED_TRACE(broken);
    EXPECT_THROW(ColorCombinationsData::FromXml(broken), XmlDocumentException);
  }
}

TEST_F(ModelPropertiesTest, TheWalkingSpeedFollowsTheAge) {
  // The three ages from Teenage to Midage share 1.8; only the youngest and the two oldest differ
  // from it.
  const std::vector<std::pair<AgeTypes, float>> cases = {
      {AgeTypes::Kid, 2.0f},    {AgeTypes::Teenage, 1.8f}, {AgeTypes::Grownup, 1.8f},
      {AgeTypes::Midage, 1.8f}, {AgeTypes::Old, 1.5f},     {AgeTypes::Senior, 1.3f},
  };
  for (const auto& [age, speed] : cases) {
    SCOPED_TRACE(chartest::ModelKey(age));
    EXPECT_EQ(Model(age)->Speed(), speed);
  }
  // Without a definition there is no age to go by, so the speed falls back to 1 with a warning and
  // the character can still walk.
  ModelProperties* lone = GameObject::Create("Lone")->AddComponent<ModelProperties>();
  LogCapture log;
  EXPECT_EQ(lone->Speed(), 1.0f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "This model has no ModelDefinition. Returning Speed 1"));
}

TEST_F(ModelPropertiesTest, ASpeedOfZeroIsReportedAtStart) {
  GameObject* go = Make(chartest::ModelKey(AgeTypes::Kid));
  // The field is set between making the object and its first frame because the check runs at
  // start-up. It has to be the kid's speed, as that is the one a Kid model uses.
  go->GetComponent<ModelProperties>()->speed_kid = 0.0f;
  LogCapture log;
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "The model for " + go->Name() +
                                                " has a speed of <= 0 and thus will never move!"));
}

TEST_F(ModelPropertiesTest, AllClothRenderersOfOneRandomisationAgree) {
  ModelProperties* model = Model(AgeTypes::Grownup);
  const auto& pairs = chartest::Colors()->ColorCombinations;
  std::set<std::tuple<float, float, float, float>> outfits;
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    model->RandomizeMaterials();
    const auto first = Outfit(model->ClothRenderers[0]);
    // One call dresses the whole model: the renderers share a single draw, so top and bottom
    // match.
    EXPECT_EQ(Outfit(model->ClothRenderers[1]), first);
    const auto& [a, b, pattern] = first;
    EXPECT_TRUE(pattern == 0.0f || pattern == 1.0f || pattern == 2.0f);
    // A pair from the asset may be applied either way round, so ColorA can end up in slot B. Both
    // orders count as coming from the asset.
    const bool fromAsset = std::any_of(pairs.begin(), pairs.end(), [&](const Ptr<ColorCombination>& p) {
      return (p->ColorA == a && p->ColorB == b) || (p->ColorA == b && p->ColorB == a);
    });
    EXPECT_TRUE(fromAsset);
    // A tuple of floats has the ordering that std::set needs, and a few channels are enough to
    // tell the outfits apart.
    outfits.insert({a.r, b.r, a.g, pattern});
  }
  // The asset holds 5 pairs. If only the pair varied there could be at most 5 outfits, so more
  // than 5 shows that the order or the pattern varies as well.
  EXPECT_GT(outfits.size(), 5u) << "randomisations differ";
}

TEST_F(ModelPropertiesTest, HairColourComesFromTheListOfTheAge) {
  const auto colors = chartest::Colors();
  for (AgeTypes age : {AgeTypes::Kid, AgeTypes::Midage, AgeTypes::Old, AgeTypes::Senior}) {
    SCOPED_TRACE(chartest::ModelKey(age));
    // Midage still draws from the normal list; the old list begins with Old.
    const bool old = age == AgeTypes::Old || age == AgeTypes::Senior;
    ModelProperties* model = Model(age);
    std::set<float> seen;
    for (int i = 0; i < 60; ++i) {
      model->RandomizeMaterials();
      const Color hair = Hair(model);
      EXPECT_TRUE(Holds(old ? colors->HairColorsOld : colors->HairColorsNormal, hair));
      // The colour must also be missing from the other list, which works as a check because the
      // two lists have no colour in common.
      EXPECT_FALSE(Holds(old ? colors->HairColorsNormal : colors->HairColorsOld, hair));
      seen.insert(hair.r);
    }
    EXPECT_GT(seen.size(), 2u);
    EXPECT_EQ(model->HairRenderers[0]->ShadowCasting(), ShadowCastingMode::Off);
  }
}

TEST_F(ModelPropertiesTest, HairWithoutADefinitionIsBlack) {
  GameObject* go = Make(chartest::ModelKey(AgeTypes::Grownup));
  // The definition is removed at once and before the first frame, so start-up already runs without
  // it.
  Object::DestroyImmediate(go->GetComponent<ModelDefintion>());
  Frames(1);
  ModelProperties* model = go->GetComponent<ModelProperties>();
  EXPECT_EQ(Hair(model), Color::Black());
  EXPECT_EQ(model->HairRenderers[0]->ShadowCasting(), ShadowCastingMode::Off);
}

TEST_F(ModelPropertiesTest, AnEmptyColourListChangesNothing) {
  struct Case {
    const char* name;
    bool emptyPairs;
    bool emptyHair;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no colour pairs", true, false, "has no colour combinations"},
      {"no hair colours", false, true, "has no hair colours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelProperties* model = Model(AgeTypes::Grownup);
    // Works on a copy of the asset, so clearing a list leaves the shared colours whole for the
    // other case. The entries themselves are still shared, which does no harm as only the lists
    // change.
    auto colors = std::make_shared<ColorCombinationsData>(*chartest::Colors());
    if (c.emptyPairs) colors->ColorCombinations.clear();
    if (c.emptyHair) colors->HairColorsNormal.clear();
    model->colorCombinationsData = colors;
    const auto outfit = Outfit(model->ClothRenderers[0]);
    const Color hair = Hair(model);
    // Seed, note the first value, then seed again. After the call, the next value equals the noted
    // one only if the method drew nothing: a single draw would have moved the sequence on by one.
    characters::Random().Seed(7);
    const auto next = characters::Random().NextBits();
    characters::Random().Seed(7);
    LogCapture log;
    // Only the method whose list was emptied is called. Randomising everything would draw for the
    // other parts too and spoil the check on the random source.
    if (c.emptyPairs) {
      model->RandomizeClothing(model->ClothRenderers);
      EXPECT_EQ(Outfit(model->ClothRenderers[0]), outfit);
      EXPECT_EQ(Outfit(model->ClothRenderers[1]), outfit);
    } else {
      model->RandomizeHairColor(model->HairRenderers);
      EXPECT_EQ(Hair(model), hair);
    }
    EXPECT_TRUE(log.ContainsPart(LogLevel::Error, c.error));
    EXPECT_EQ(characters::Random().NextBits(), next) << "no draw was made";
  }
}

TEST_F(ModelPropertiesTest, SkinColourAndSaturationPerRenderer) {
  ModelProperties* model = Model(AgeTypes::Grownup);
  // The model's data is copied and extended and then set as a whole, so the other fields keep
  // their values.
  auto data = std::make_shared<ModelPropertiesData>(*model->Data());
  data->skinColor = std::make_shared<SkinValue>();
  data->skinColor->color = Color(0.87f, 0.68f, 0.55f);
  data->skinColor->MinSaturation = 0.2f;
  data->skinColor->MaxSaturation = 0.6f;
  model->SetData(data);
  std::set<float> saturations;
  for (int i = 0; i < 10; ++i) {
    model->RandomizeMaterials();
    for (const Renderer* r : model->SkinRenderers) {
      // The colour is the same on every skin renderer and in every round; only the saturation is
      // random, within the two limits.
      EXPECT_EQ(r->SharedMaterial()->GetColor("SkinColor"), data->skinColor->color);
      const float s = r->SharedMaterial()->GetFloat("SkinSaturation");
      EXPECT_GE(s, 0.2f);
      EXPECT_LE(s, 0.6f);
      saturations.insert(s);
    }
  }
  // Ten rounds with one draw each could give at most 10 different saturations, so more than 10
  // requires separate draws for the renderers.
  EXPECT_GT(saturations.size(), 10u) << "drawn per renderer";
  EXPECT_TRUE(model->TexturesLoaded());
}

TEST_F(ModelPropertiesTest, TexturesLoadedIsToldToTheModelAndItsParents) {
  GameObject* holder = GameObject::Create("Holder");
  GameObject* go = Make(chartest::ModelKey(AgeTypes::Kid));
  // The model gets its parent before its first frame, because the message is sent during start-up
  // and would otherwise not reach the holder.
  go->GetTransform()->SetParent(holder->GetTransform());
  EXPECT_FALSE(go->GetComponent<ModelProperties>()->TexturesLoaded());
  struct Listener : ScriptBehaviour {
    int heard = 0;
    // The handler has to be registered before the model starts. The count shows that the message
    // arrives exactly once, not merely that it arrives.
    void Awake() override { RegisterMessage("OnTexturesLoaded", [this](const std::any&) { ++heard; }); }
  };
  auto* listener = holder->AddComponent<Listener>();
  Frames(1);
  EXPECT_EQ(listener->heard, 1);
  EXPECT_TRUE(go->GetComponent<ModelProperties>()->TexturesLoaded());
}

TEST_F(ModelPropertiesTest, TheHeadIsTheTalkTarget) {
  ModelProperties* model = Model(AgeTypes::Grownup);
  ASSERT_NE(model->Head(), nullptr);
  EXPECT_EQ(model->Head()->GetGameObject()->Name(), chartest::kHeadBone);
  // The talk target is the head's own transform, not a copy of its position, so it follows the
  // animation.
  EXPECT_EQ(model->TalkTarget(), model->Head());
  EXPECT_EQ(model->Definition(), model->GetComponent<ModelDefintion>());
  EXPECT_EQ(model->GetComponent<Animator>()->runtimeAnimatorController(), chartest::Controller());
}

TEST_F(ModelPropertiesTest, TheFirstPortraitIsNoneAndALaterOneIsRendered) {
  ModelProperties* model = Model(AgeTypes::Grownup);
  model->GetGameObject()->SetLayer(chartest::PortraitLayer());
  EXPECT_EQ(model->GetPortrait(false), nullptr) << "the camera is still being made";
  // Asking again in the same frame gives null too, even with true: the camera only exists once a
  // frame has gone by.
  EXPECT_EQ(model->GetPortrait(true), nullptr);
  Frames(1);
  ASSERT_NE(model->myPortraitCam, nullptr);
  EXPECT_EQ(model->myPortraitCam->GetTransform()->Parent(), model->Head());
  const auto portrait = model->GetPortrait(false);
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(portrait->Width(), 256);
  EXPECT_EQ(portrait->Depth(), 24);
  // The first successful request renders even with false, since there is no picture yet.
  EXPECT_EQ(model->myPortraitCam->TextureRenderCount(), 1);
  // The camera's object stays inactive between requests, so a portrait costs a render only when
  // one is asked for.
  EXPECT_FALSE(model->myPortraitCam->GetGameObject()->ActiveSelf());
  // Two models never share a portrait texture.
  ModelProperties* other = Model(AgeTypes::Kid);
  other->GetGameObject()->SetLayer(chartest::PortraitLayer());
  other->GetPortrait(false);
  Frames(1);
  EXPECT_NE(other->GetPortrait(false), portrait);
  // Passing true renders again, which takes the count from 1 to 2, but into the same texture, so
  // whoever already holds the portrait sees the new picture.
  EXPECT_EQ(model->GetPortrait(true), portrait);
  EXPECT_EQ(model->myPortraitCam->TextureRenderCount(), 2);
  EXPECT_FALSE(model->myPortraitCam->GetGameObject()->ActiveSelf());
  // A live portrait keeps the camera active. Requests then return without a render of their own,
  // and the count stays at 2.
  model->SetLivePortrait(true);
  EXPECT_TRUE(model->myPortraitCam->GetGameObject()->ActiveSelf());
  model->GetPortrait(true);
  EXPECT_EQ(model->myPortraitCam->TextureRenderCount(), 2) << "a live portrait renders by itself";
  EXPECT_TRUE(model->myPortraitCam->GetGameObject()->ActiveSelf());
}

TEST_F(ModelPropertiesTest, AModelOnAnotherLayerIsMovedToPortrait) {
  ModelProperties* model = Model(AgeTypes::Old);
  LogCapture log;
  // The layer is corrected within this call, before any frame is stepped, and on the children as
  // well as on the model itself.
  model->GetPortrait(false);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "The Layer of " + model->Name() +
                               " is not set to Portrait! This will cause the PortraitCam to not render the "
                               "model...FIXING!...this may have sideffects"));
  const int portrait = chartest::PortraitLayer();
  int checked = 0;
  model->GetGameObject()->VisitHierarchy(true, [&](const GameObject& go) {
    EXPECT_EQ(go.Layer(), portrait) << go.Name();
    ++checked;
    return true;
  });
  // Guards the loop above: a walk that stopped at the root would meet every expectation after
  // looking at one object.
  EXPECT_GT(checked, 8);
}

TEST_F(ModelPropertiesTest, APortraitThatCannotBeMadeIsReportedAndStaysNone) {
  struct Case {
    const char* name;
    int fault;  // 0: no head bone, 1: no camera template, 2: camera without target
    const char* error;
  };
  const std::vector<Case> cases = {
      {"no head bone", 0, "No transform with the name: mixamorig:Spine2 found. Can't create portrait cam"},
      {"no camera template", 1, "[Prefabs/Characters/PortraitCam/PortraitCamera] could not be made for"},
      {"camera without target texture", 2, "has no target texture: no portrait"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty engine with the content registered anew, so nothing a
    // previous case changed or made can affect it.
    Engine::Reset();
    chartest::RegisterContent();
    UniqueIDManager::Instance();
    // Here the content is dropped again and only a small model is registered. It has a mapped head
    // bone, so the head is found and the camera template is the one thing that fails.
    if (c.fault == 1) {
      Engine::Reset();
      UniqueIDManager::Instance();
      TemplateCatalogue::Register(chartest::ModelKey(AgeTypes::Grownup), [](GameObject& root) {
        root.AddComponent<Animator>()->SetAvatar(std::make_shared<Avatar>(Avatar{"A", true, {{HumanBodyBones::Head, "Head"}}, {}}));
        GameObject::Create("Head", root.GetTransform());
        root.AddComponent<ModelProperties>();
      });
    }
    ModelProperties* model = Model(AgeTypes::Grownup);
    model->GetGameObject()->SetLayer(chartest::PortraitLayer());
    // Taking the avatar away after start-up removes the mapping that leads to the head bone.
    if (c.fault == 0) model->GetComponent<Animator>()->SetAvatar(nullptr);
    // A camera already below the head is used instead of a new one from the template; this one was
    // never given a target texture.
    if (c.fault == 2) {
      GameObject* cam = GameObject::Create("Cam", model->Head());
      cam->AddComponent<Camera>();
    }
    LogCapture log;
    EXPECT_EQ(model->GetPortrait(true), nullptr);
    Frames(3);
    EXPECT_EQ(model->GetPortrait(true), nullptr);
    // The errors are counted over both requests and the three frames between them.
    const auto errors = log.Texts(LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [&](const std::string& e) { return e.find(c.error) != std::string::npos; }),
              1)
        << "the camera is made once; a failed one is not tried again";
  }
}

TEST_F(ModelPropertiesTest, DestroyingAModelHandsBackItsTexturesAndSweepsAssets) {
  ModelProperties* model = Model(AgeTypes::Grownup);
  auto texture = std::make_shared<Texture2D>(4, 4);
  texture->SetName("Face_Grownup");
  model->loadedTextures.push_back(texture);
  // The counter keeps running, so it is read first and compared with one more afterwards.
  const int sweeps = Resources::UnloadUnusedAssetsCount();
  Object::Destroy(model->GetGameObject());
  Frames(2);
  EXPECT_EQ(Resources::UnloadUnusedAssetsCount(), sweeps + 1);
  // The whole list is compared: the model's loaded texture is handed back under its name, and
  // nothing else is.
  EXPECT_EQ(ContentAssets::ReleasedAssets(), std::vector<std::string>{"Face_Grownup"});
}

}  // namespace
