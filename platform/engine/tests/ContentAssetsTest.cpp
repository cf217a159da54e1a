/*
 * Checks loading content by key through an index file, finding locations by label, and making and
 * releasing instances and textures. Load and instantiate requests return operations that finish
 * during Engine::Step, so the tests ask, step once and then read the result. Failures show up as
 * text on the load operations, while index errors and failed instantiations are looked for in the
 * log. The reset after each test also drops the content folder, which is why the fixture's
 * constructor sets it anew.
 */
#include "platform/engine/ContentAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/engine/TemplateCatalogue.h"
#include "platform/engine/Texture.h"
#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/testing/TempFolder.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using platform::testing::TempFolder;

namespace {

class ContentAssetsTest : public EngineTest {
protected:
  // The folder is set while it is still empty, which works because the index is not read at this
  // point. WriteContent therefore has to run before a test's first request.
  ContentAssetsTest() : folder("content_assets") { ContentAssets::SetFolder(folder.Path()); }

  // The index plus the files of a small content set.
  void WriteContent() {
    // Entries 1 to 4 are usable. Entry 5 names a file that is never written, so it stays in the
    // index and fails only when loaded. Entry 6 leaves the folder, 7 has no key and 8 repeats the
    // key of entry 1, so these three are dropped while the index is read. The error texts count
    // entries from 1 and the label test relies on their order, so a new entry belongs at the end.
    folder.Write("index.json", R"({ "assets": [
      { "key": "Szenario_Sturz", "file": "Scenarios/Sturz.sce", "labels": ["Scenario"] },
      { "key": "Packs_Basis", "file": "Packs/Basis.json", "labels": ["ScenarioPack"] },
      { "key": "Fall_Appendizitis", "file": "Cases/Appendizitis.kxc", "type": "CaseObject" },
      { "key": "Packs_Extra", "file": "Packs/Extra.json", "type": "TextAsset", "labels": ["Extra", "ScenarioPack"] },
      { "key": "Fehlt", "file": "Cases/Fehlt.kxc" },
      { "key": "Ausbruch", "file": "../outside.txt" },
      { "file": "Cases/Ohne.kxc" },
      { "key": "Szenario_Sturz", "file": "Scenarios/Other.sce" } ] })");
    // The text starts with a UTF-8 byte order mark, which the loader must strip: the expected
    // result begins at "<ScenarioData/>".
    folder.Write("Scenarios/Sturz.sce", "\xEF\xBB\xBF<ScenarioData/>");
    folder.Write("Packs/Basis.json", R"({"Packs":[]})");
    folder.Write("Packs/Extra.json", R"({"Packs":[{"Name":"Extra"}]})");
    // The explicit length of 6 keeps the embedded zero byte; without it the string would end after
    // four bytes.
    folder.Write("Cases/Appendizitis.kxc", std::string("PK\x03\x04\x00\xff", 6));
  }

  TempFolder folder;
};

TEST_F(ContentAssetsTest, AssetsLoadByKeyInTheNextFrame) {
  WriteContent();
  // The capture opens before the first request so that the errors from reading the index land in
  // it.
  LogCapture log;
  auto text = ContentAssets::LoadTextAsync("Szenario_Sturz");
  auto bytes = ContentAssets::LoadBytesAsync("Fall_Appendizitis");
  EXPECT_FALSE(text->IsDone());
  EXPECT_EQ(text->Status(), OperationStatus::None);
  Engine::Step(0.016);
  ASSERT_EQ(text->Status(), OperationStatus::Succeeded);
  EXPECT_EQ(*text->Result(), "<ScenarioData/>");
  ASSERT_EQ(bytes->Status(), OperationStatus::Succeeded);
  EXPECT_EQ(*bytes->Result(), (std::vector<std::uint8_t>{'P', 'K', 3, 4, 0, 0xff}));
  // The index's broken entries are reported once, when it is read.
  EXPECT_EQ(log.Texts(LogLevel::Error),
            (std::vector<std::string>{
                "The content index [index.json] entry 6 [Ausbruch] names a file outside its folder: ../outside.txt; "
                "it is left out",
                "The content index [index.json] entry 7 has no key; it is left out",
                "The content index [index.json] entry 8 repeats the key [Szenario_Sturz]; it is left out"}));
}

TEST_F(ContentAssetsTest, FailuresCarryTheirText) {
  WriteContent();
  struct Row {
    std::string key;
    std::string error;
  };
  // An entry dropped from the index fails just like a key that was never there, whereas an indexed
  // entry without its file names that file. The last row shows that keys are case-sensitive.
  const Row rows[] = {
      {"Unbekannt", "No content asset under the key [Unbekannt]"},
      {"Fehlt", "Cannot read the content asset [Fehlt] from [Cases/Fehlt.kxc]: File not found"},
      {"Ausbruch", "No content asset under the key [Ausbruch]"},
      {"szenario_sturz", "No content asset under the key [szenario_sturz]"},
  };
  LogCapture log;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    auto text = ContentAssets::LoadTextAsync(row.key);
    auto bytes = ContentAssets::LoadBytesAsync(row.key);
    Engine::Step(0.016);
    // The casts give both operations their common base type, which the braced list needs to deduce
    // one element type.
    for (const AsyncOperation* op : {static_cast<AsyncOperation*>(text.get()), static_cast<AsyncOperation*>(bytes.get())}) {
      EXPECT_TRUE(op->IsDone());
    }
    EXPECT_EQ(text->Status(), OperationStatus::Failed);
    EXPECT_EQ(text->Result(), nullptr);
    EXPECT_EQ(text->ErrorText(), row.error);
    EXPECT_EQ(bytes->Status(), OperationStatus::Failed);
    EXPECT_EQ(bytes->ErrorText(), row.error);
  }
}

// Packs_Basis is entry 2 and Packs_Extra entry 4, so they come back in that order. A label that no
// entry carries is a success with an empty list, not a failure.
TEST_F(ContentAssetsTest, LocationsByLabelComeInIndexOrder) {
  WriteContent();
  auto packs = ContentAssets::LoadResourceLocationsAsync("ScenarioPack");
  auto none = ContentAssets::LoadResourceLocationsAsync("Tutorial");
  Engine::Step(0.016);
  ASSERT_EQ(packs->Status(), OperationStatus::Succeeded);
  ASSERT_EQ(packs->Result()->size(), 2u);
  const ResourceLocation& first = (*packs->Result())[0];
  const ResourceLocation& second = (*packs->Result())[1];
  EXPECT_EQ(first.primaryKey, "Packs_Basis");
  EXPECT_EQ(first.file, "Packs/Basis.json");
  // The index gives this entry no type, so TextAsset is what the loader fills in for it.
  EXPECT_EQ(first.type, "TextAsset");
  EXPECT_EQ(second.primaryKey, "Packs_Extra");
  EXPECT_EQ(second.labels, (std::vector<std::string>{"Extra", "ScenarioPack"}));
  ASSERT_EQ(none->Status(), OperationStatus::Succeeded);
  EXPECT_TRUE(none->Result()->empty());

  auto text = ContentAssets::LoadTextAsync(second.primaryKey);
  Engine::Step(0.016);
  EXPECT_EQ(*text->Result(), R"({"Packs":[{"Name":"Extra"}]})");
}

TEST_F(ContentAssetsTest, AnUnreadableIndexFailsEveryRequestWithItsReason) {
  struct Row {
    const char* name;
    std::optional<std::string> index;  // none: no index file
    std::string start;                 // the error text begins so
    std::string position;              // and names this position, when the reader has one
  };
  // In the second row the comma after "a" is at column 27, and the reader stops at the closing
  // brace in column 29, where another key should stand.
  const Row rows[] = {
      {"missing", std::nullopt, "The content index [index.json] cannot be read: File not found", ""},
      {"not json", "{ \"assets\": [ { \"key\": \"a\", } ] }", "The content index [index.json] is broken: ",
       "line 1, column 29"},
      {"no list", R"({ "asset": [] })",
       "The content index [index.json] is broken: it needs an object with an \"assets\" list", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder own(std::string("content_index_") + (row.index ? "x" : "none"));
    if (row.index) own.Write("index.json", *row.index);
    // Replaces the fixture's folder, and the index is read afresh for it: each row gets its own
    // error rather than that of the row before.
    ContentAssets::SetFolder(own.Path());
    LogCapture log;
    auto text = ContentAssets::LoadTextAsync("a");
    auto locations = ContentAssets::LoadResourceLocationsAsync("ScenarioPack");
    Engine::Step(0.016);
    const std::string error = text->ErrorText();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind(row.start, 0), 0u) << error;
    if (row.position.empty()) {
      EXPECT_EQ(error, row.start);
    } else {
      EXPECT_NE(error.find(row.position), std::string::npos) << error;
    }
    EXPECT_EQ(locations->Status(), OperationStatus::Failed);
    EXPECT_EQ(locations->ErrorText(), error);
    // Two requests failed on the same index, yet the log holds a single entry.
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{error}));  // logged once
  }
}

TEST_F(ContentAssetsTest, TheFolderDefaultsToTheContentFoldersDownloadableFolder) {
  EXPECT_EQ(ContentAssets::Folder(), folder.Path());
  Engine::Reset();
  EXPECT_EQ(ContentAssets::Folder(), Paths::Combine(Paths::ContentFolder(), "Downloadable"));
}

// The instance is named after the last part of its key plus "(Clone)". The offset set by the
// template stays local to the parent: keeping the world position instead would give (-2, -1.6,
// 0.4) under a head at (2, 1.7, 0).
TEST_F(ContentAssetsTest, InstancesAreMadeUnderTheirParentAndReleasedAgain) {
  TemplateCatalogue::Register("Prefabs/Characters/PortraitCam/PortraitCamera", [](GameObject& root) {
    root.GetTransform()->SetLocalPosition({0.0f, 0.1f, 0.4f});
  });
  GameObject* head = GameObject::Create("mixamorig:Head");
  head->GetTransform()->SetPosition({2.0f, 1.7f, 0.0f});
  auto made = ContentAssets::InstantiateAsync("Prefabs/Characters/PortraitCam/PortraitCamera", head->GetTransform());
  auto unknown = ContentAssets::InstantiateAsync("Prefabs/Missing");
  EXPECT_FALSE(made->IsDone());
  // Opened after both requests, so the error found below was logged during the step.
  LogCapture log;
  Engine::Step(0.016);
  ASSERT_TRUE(made->IsDone());
  GameObject* camera = made->Result();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Name(), "PortraitCamera(Clone)");
  EXPECT_EQ(camera->GetTransform()->Parent(), head->GetTransform());
  EXPECT_EQ(camera->GetTransform()->LocalPosition(), (Vector3{0.0f, 0.1f, 0.4f}));
  EXPECT_TRUE(unknown->IsDone());
  EXPECT_EQ(unknown->Result(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Could not instantiate the content [Prefabs/Missing]: no template is registered under "
                           "this key"));

  // Only objects made through InstantiateAsync can be handed back; the head came from
  // GameObject::Create and is refused, as is null.
  EXPECT_FALSE(ContentAssets::ReleaseInstance(head));
  EXPECT_FALSE(ContentAssets::ReleaseInstance(nullptr));
  // The handle is taken before the release because the raw pointer must not be used once the step
  // has destroyed the camera. The handle then reads null instead.
  Handle<GameObject> handle(camera);
  EXPECT_TRUE(ContentAssets::ReleaseInstance(camera));
  EXPECT_FALSE(ContentAssets::ReleaseInstance(camera));  // handed back once
  Engine::Step(0.016);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_NE(Handle<GameObject>(head).Get(), nullptr);
}

// Assets are recorded by name, whatever their texture type, and the null release between the two
// leaves no entry. The reset clears the record.
TEST_F(ContentAssetsTest, ReleasedTexturesAreRecordedInOrder) {
  auto skin = std::make_shared<Texture2D>(4, 4);
  skin->SetName("Skin_01");
  auto portrait = std::make_shared<RenderTexture>(128, 128, 24);
  portrait->SetName("Portrait");
  ContentAssets::Release(skin);
  ContentAssets::Release(nullptr);
  ContentAssets::Release(portrait);
  EXPECT_EQ(ContentAssets::ReleasedAssets(), (std::vector<std::string>{"Skin_01", "Portrait"}));
  Engine::Reset();
  EXPECT_TRUE(ContentAssets::ReleasedAssets().empty());
}

}  // namespace
