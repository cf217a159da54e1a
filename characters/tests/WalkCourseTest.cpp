#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "characters/tests/CharacterTestSupport.h"
#include "characters/testing/WalkCourse.h"
#include "platform/testing/FileText.h"

namespace chartest {
namespace {

class WalkCourseTest : public CharacterFixture {};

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

}  // namespace
}  // namespace chartest
