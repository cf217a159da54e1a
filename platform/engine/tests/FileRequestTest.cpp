/*
 * Runs file requests against real files in a temporary folder and checks their bytes, text and
 * errors. One table takes a request from creation through a single frame to its disposal, a
 * coroutine then polls a request from inside a component, and the last test looks at the step from
 * URL to path alone. In the first two tests the outcome arrives only with an engine step, so the
 * order of get, step and read matters.
 */
#include "platform/engine/FileRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/testing/TempFolder.h"

using namespace platform;
using namespace platform::engine;
using namespace enginetest;
using platform::testing::TempFolder;

namespace {

using FileRequestTest = EngineTest;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(FileRequestTest, ReadsPathsAndFileUrlsInTheNextFrame) {
  TempFolder folder("file_request");
  // The literal is split after the mark because a hex escape swallows every hex digit that
  // follows, and the C of Console is one.
  folder.Write("Options.qsl", "\xEF\xBB\xBF" "Console(\"Grüß\");");
  folder.Write("CaseFiles/empty.kxc", "");
  folder.Write("Names.xml", "<Names/>");

  struct Row {
    std::string url;
    std::optional<std::string> error;
    std::string bytes;
    std::string text;
  };
  const Row rows[] = {
      {folder.Path("Names.xml"), std::nullopt, "<Names/>", "<Names/>"},
      {"file://" + folder.Path("Names.xml"), std::nullopt, "<Names/>", "<Names/>"},
      {"FILE://" + folder.Path("Names.xml"), std::nullopt, "<Names/>", "<Names/>"},
      {folder.Path("Options.qsl"), std::nullopt, "\xEF\xBB\xBF" "Console(\"Grüß\");", "Console(\"Grüß\");"},
      {folder.Path("CaseFiles/empty.kxc"), std::nullopt, "", ""},
      {folder.Path("Missing.xml"), "File not found", "", ""},
      {"file://" + folder.Path("Missing.xml"), "File not found", "", ""},
      {folder.Path("CaseFiles"), "Not a file", "", ""},
      {"", "No file path given", "", ""},
      {"file://", "No file path given", "", ""},
      {"https://example.org/Names.xml", "Unsupported location: https", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    auto request = FileRequest::Get(row.url);
    // Even a request that is bound to fail, such as one for an empty path, shows no error before
    // the frame.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Error(), std::nullopt);
    Engine::Step(0.016);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), row.error);
    EXPECT_EQ(request->Succeeded(), !row.error);
    EXPECT_EQ(Text(request->Bytes()), row.bytes);
    EXPECT_EQ(request->Text(), row.text);
    request->Dispose();
    // Disposal drops the bytes, but the error stays readable.
    EXPECT_TRUE(request->Bytes().empty());
    EXPECT_EQ(request->Error(), row.error);
  }
}

TEST_F(FileRequestTest, ARoutineWaitsFrameByFrameUntilTheRequestIsDone) {
  TempFolder folder("file_request_routine");
  folder.Write("CaseList.xml", "<ArrayOfCaseInfo/>");

  struct Reader : ScriptBehaviour {
    std::string path;
    std::vector<std::string>* journal = nullptr;
    Routine Read() {
      auto request = FileRequest::Get(path);
      while (!request->IsDone()) {
        journal->push_back("waiting");
        co_yield nullptr;
      }
      journal->push_back(request->Error() ? *request->Error() : request->Text());
    }
  };
  auto* reader = GameObject::Create("DataFiles")->AddComponent<Reader>();
  reader->path = "file://" + folder.Path("CaseList.xml");
  reader->journal = &journal;
  // The routine runs up to its first yield inside this call, so path and journal must be set
  // before it. The step finishes the request before the routine resumes, hence exactly one
  // "waiting".
  reader->StartCoroutine(reader->Read());
  EXPECT_EQ(journal, (Journal{"waiting"}));
  Engine::Step(0.016);
  EXPECT_EQ(journal, (Journal{"waiting", "<ArrayOfCaseInfo/>"}));
}

TEST_F(FileRequestTest, LocalPathTakesTheTextAfterTheFileScheme) {
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"/data/CaseFiles/a.kxc", "/data/CaseFiles/a.kxc"},
      {"file:///data/a.kxc", "/data/a.kxc"},
      {"file://relative/a.kxc", "relative/a.kxc"},
      {"Substates/KritischeWerte.kcf", "Substates/KritischeWerte.kcf"},
      {"http://host/a", std::nullopt},
      {"jar:file://x", "jar:file://x"},  // "jar:file" is no scheme name: a plain path
  };
  for (const auto& [url, path] : rows) {
    SCOPED_TRACE(url);
    EXPECT_EQ(FileRequest::LocalPath(url), path);
  }
}

}  // namespace
