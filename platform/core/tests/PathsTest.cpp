/*
 * Checks how Paths chooses the content, application data and persistent data folders, and how it
 * joins and shortens paths. The tests steer the lookup through environment variables, which
 * ScopedEnv sets and puts back, and through the setters of Paths, whose values hold until
 * ResetOverrides runs. Both are state of the whole process, so a test that sets an override clears
 * it again before it ends.
 */
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
  // The old value is copied before setenv runs, because a later setenv may change the text getenv
  // points to. A null value unsets the variable for the scope. The name is kept as a bare pointer,
  // so it must outlive the object, as a string literal does.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

private:
  const char* m_name;
  // Empty means that the variable did not exist before, so the destructor unsets it instead of
  // leaving an empty text behind.
  std::optional<std::string> m_old;
};

TEST(PathsTest, OverrideBeatsEnvironmentBeatsDefault) {
  ScopedEnv content("NOTAUFNAHME_CONTENT_DIR", "/fixture/env-content");
  ScopedEnv xdg("XDG_CONFIG_HOME", "/fixture/user/.cfg");
  ScopedEnv cfg("NOTAUFNAHME_CONFIG_DIR", nullptr);
  ScopedEnv data("NOTAUFNAHME_DATA_DIR", nullptr);
  ScopedEnv xdgData("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", "/fixture/user");
  EXPECT_EQ(Paths::ContentFolder(), "/fixture/env-content");
  EXPECT_EQ(Paths::ApplicationDataFolder(), "/fixture/user/.cfg");
  // With XDG_DATA_HOME unset, the folder is built from HOME: /fixture/user gives
  // /fixture/user/.local/share/notaufnahme. The configuration folder above is XDG_CONFIG_HOME as
  // it stands, with nothing appended.
  EXPECT_EQ(Paths::PersistentDataFolder(), "/fixture/user/.local/share/notaufnahme");
  Paths::SetContentFolder("/fixture/set-content");
  Paths::SetApplicationDataFolder("/fixture/set-appdata");
  EXPECT_EQ(Paths::ContentFolder(), "/fixture/set-content");
  EXPECT_EQ(Paths::ApplicationDataFolder(), "/fixture/set-appdata");
  Paths::ResetOverrides();
  EXPECT_EQ(Paths::ContentFolder(), "/fixture/env-content");
}

TEST(PathsTest, DefaultContentIsTheSourceAssetsFolder) {
  ScopedEnv content("NOTAUFNAHME_CONTENT_DIR", nullptr);
  const std::string folder = Paths::ContentFolder();
  // The ending has seven characters. For a shorter folder the subtraction wraps around and substr
  // throws, which fails the test as well.
  EXPECT_EQ(folder.substr(folder.size() - 7), "/assets");
}

TEST(PathsTest, CombineJoinsWithOneSlash) {
  EXPECT_EQ(Paths::Combine("a", "b"), "a/b");
  EXPECT_EQ(Paths::Combine("a/", "/b"), "a/b");
  EXPECT_EQ(Paths::Combine("/", "b"), "/b");
  EXPECT_EQ(Paths::Combine("", "b"), "b");
  EXPECT_EQ(Paths::Combine("a", ""), "a");
}

TEST(PathsTest, ContentRelativeNamesFilesInsideTheContentFolderFromIt) {
  Paths::SetContentFolder("/fixture/content/");
  struct Case {
    const char* path;
    const char* shown;
  };
  // Dot segments are resolved before the comparison, so ./cases/../Names.xml becomes Names.xml.
  // The folder /fixture/contents shares the leading text but is another folder, so its path must
  // come back whole.
  const Case cases[] = {
      {"/fixture/content/cases/Fall/case.dat", "cases/Fall/case.dat"},
      {"/fixture/content/./cases/../Names.xml", "Names.xml"},
      {"/fixture/content", "."},
      {"/fixture/contents/Names.xml", "/fixture/contents/Names.xml"},
      {"/fixture/other/Names.xml", "/fixture/other/Names.xml"},
      {"relative/Names.xml", "relative/Names.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Paths::ContentRelative(c.path), c.shown);
  }
  Paths::ResetOverrides();
}

}  // namespace
