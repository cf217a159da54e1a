/*
 * Runs the walk course against content folders and checks its return code, printed lines and error
 * text. Two tests call RunWalkCourse directly, on the shipped assets and on a folder that is not
 * there. The others first call WriteLevel to put an edited copy of the shipped level in a
 * temporary folder, then Run, then search what m_out and m_err collected. Both streams keep
 * growing between runs, so a test that runs more than once has to empty them itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>

#include "characters/WalkCourse.h"
#include "characters/tests/CharacterTestSupport.h"
#include "platform/testing/FileText.h"
#include "platform/testing/TempFolder.h"

namespace chartest {
namespace {

using characters::RunWalkCourse;

class WalkCourseTest : public CharacterFixture {
protected:
  // A content folder with the shipped level whose targets carry the given
  // "blocked" values (JSON text by target name) and no other.
  void WriteLevel(const std::map<std::string, std::string>& blocked) {
    nlohmann::json level = nlohmann::json::parse(platform::testing::FileText("assets/Walk/WalkTargets.json"));
    for (auto& target : level.at("targets")) {
      // The shipped mark goes first, so a target missing from the map ends with no "blocked" key
      // at all, not with false. A map name that matches no target changes nothing.
      target.erase("blocked");
      const auto mark = blocked.find(target.at("name").get<std::string>());
      if (mark != blocked.end()) target["blocked"] = nlohmann::json::parse(mark->second);
    }
    m_content.Write("Walk/WalkTargets.json", level.dump(2));
    m_content.Write("Walk/WalkLevel.obj", platform::testing::FileText("assets/Walk/WalkLevel.obj"));
  }
  int Run() { return RunWalkCourse(m_content.Path(), m_out, m_err); }
  // The added newline ties the match to the end of a line: "Seat 1: free" does not match a line
  // that goes on after "free".
  bool Printed(const std::string& line) const { return m_out.str().find(line + "\n") != std::string::npos; }

  platform::testing::TempFolder m_content{"walk-course"};
  std::ostringstream m_out, m_err;
};

// The course prints the same every run; the golden file is its expected text.
TEST_F(WalkCourseTest, TheCourseMatchesItsGoldenFile) {
  std::ostringstream out, err;
  ASSERT_EQ(RunWalkCourse("assets", out, err), 0) << err.str();
  const std::string expected = platform::testing::FileText("characters/tests/data/walk_course.txt");
  ASSERT_FALSE(expected.empty()) << "characters/tests/data/walk_course.txt is missing";
  EXPECT_EQ(out.str(), expected);
}

TEST_F(WalkCourseTest, AMissingLevelIsOneErrorLine) {
  std::ostringstream out, err;
  EXPECT_EQ(RunWalkCourse("no/such/folder", out, err), 1);
  EXPECT_EQ(err.str(), "Walk/WalkTargets.json: cannot be read\n");
  EXPECT_TRUE(out.str().empty());
}

// Which places are blocked comes from the file: here the first treatment
// place instead of the second, which Clara's idle job then finds blocked.
TEST_F(WalkCourseTest, TheTargetsTheFileMarksBlockedAreBlocked) {
  WriteLevel({{"Treatment 1", "true"}, {"Treatment 2", "false"}});
  ASSERT_EQ(Run(), 0) << m_err.str();
  EXPECT_TRUE(Printed("[  0.02 s] Treatment 1: blocked")) << m_out.str();
  EXPECT_TRUE(Printed("[  0.02 s] Treatment 2: free")) << m_out.str();
  // Searched without its time, so the test does not depend on when the arrival happens.
  EXPECT_NE(m_out.str().find("Clara arrives at Treatment 1, which is blocked: the walk aborts\n"), std::string::npos)
      << m_out.str();
  EXPECT_EQ(m_out.str().find("Treatment 2: blocked"), std::string::npos) << m_out.str();
  EXPECT_EQ(m_out.str().find("Treatment 2, which is blocked"), std::string::npos) << m_out.str();
}

TEST_F(WalkCourseTest, WithoutAMarkEveryPlaceIsFree) {
  WriteLevel({});
  ASSERT_EQ(Run(), 0) << m_err.str();
  for (const char* place : {"Seat 1", "Seat 2", "Seat 3", "Treatment 1", "Treatment 2", "Exit"}) {
    SCOPED_TRACE(place);
    EXPECT_TRUE(Printed(std::string("[  0.02 s] ") + place + ": free"));
  }
  EXPECT_EQ(m_out.str().find("blocked"), std::string::npos) << m_out.str();
}

TEST_F(WalkCourseTest, ABlockedMarkThatIsNoTruthValueIsOneErrorLine) {
  // A null mark counts as present and is refused, unlike a missing key, which leaves the place
  // free.
  for (const char* mark : {"\"ja\"", "1", "null", "[true]"}) {
    SCOPED_TRACE(mark);
    platform::engine::Engine::Reset();
    // Without this the second pass would find two error lines in m_err and the exact comparison
    // would fail.
    m_out.str("");
    m_err.str("");
    WriteLevel({{"Seat 2", mark}});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(m_err.str(), "Walk/WalkTargets.json: target \"Seat 2\": \"blocked\" is not true or false\n");
    EXPECT_TRUE(m_out.str().empty());
  }
}

}  // namespace
}  // namespace chartest
