#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "characters/tests/CharacterTestSupport.h"
#include "characters/testing/WalkCourse.h"

namespace chartest {
namespace {

class WalkCourseTest : public CharacterFixture {};

// The course prints the same every run; the golden file is its expected text.
TEST_F(WalkCourseTest, TheCourseMatchesItsGoldenFile) {
  std::ostringstream out, err;
  ASSERT_EQ(RunWalkCourse("assets", out, err), 0) << err.str();
  std::ifstream golden("characters/tests/data/walk_course.txt", std::ios::binary);
  ASSERT_TRUE(golden) << "characters/tests/data/walk_course.txt is missing";
  std::ostringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(out.str(), expected.str());
}

TEST_F(WalkCourseTest, AMissingLevelIsOneErrorLine) {
  std::ostringstream out, err;
  EXPECT_EQ(RunWalkCourse("no/such/folder", out, err), 1);
  EXPECT_EQ(err.str(), "Walk/WalkTargets.json: cannot be read\n");
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace chartest
