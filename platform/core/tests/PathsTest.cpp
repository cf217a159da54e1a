#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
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
  std::optional<std::string> m_old;
};

TEST(PathsTest, OverrideBeatsEnvironmentBeatsDefault) {
  ScopedEnv content("NOTAUFNAHME_CONTENT_DIR", "/env/content");
  ScopedEnv xdg("XDG_CONFIG_HOME", "/home/u/.cfg");
  ScopedEnv cfg("NOTAUFNAHME_CONFIG_DIR", nullptr);
  ScopedEnv data("NOTAUFNAHME_DATA_DIR", nullptr);
  ScopedEnv xdgData("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(Paths::ContentFolder(), "/env/content");
  EXPECT_EQ(Paths::ApplicationDataFolder(), "/home/u/.cfg");
  EXPECT_EQ(Paths::PersistentDataFolder(), "/home/u/.local/share/notaufnahme");
  Paths::SetContentFolder("/tmp/fixture");
  Paths::SetApplicationDataFolder("/tmp/appdata");
  EXPECT_EQ(Paths::ContentFolder(), "/tmp/fixture");
  EXPECT_EQ(Paths::ApplicationDataFolder(), "/tmp/appdata");
  Paths::ResetOverrides();
  EXPECT_EQ(Paths::ContentFolder(), "/env/content");
}

TEST(PathsTest, DefaultContentIsTheSourceAssetsFolder) {
  ScopedEnv content("NOTAUFNAHME_CONTENT_DIR", nullptr);
  const std::string folder = Paths::ContentFolder();
  EXPECT_EQ(folder.substr(folder.size() - 7), "/assets");
}

TEST(PathsTest, CombineJoinsWithOneSlash) {
  EXPECT_EQ(Paths::Combine("a", "b"), "a/b");
  EXPECT_EQ(Paths::Combine("a/", "/b"), "a/b");
  EXPECT_EQ(Paths::Combine("/", "b"), "/b");
  EXPECT_EQ(Paths::Combine("", "b"), "b");
  EXPECT_EQ(Paths::Combine("a", ""), "a");
}

}  // namespace
