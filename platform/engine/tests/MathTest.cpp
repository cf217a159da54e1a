/*
 * Checks the vector and quaternion types first against results worked out by hand, then against
 * reference code bit for bit. The hand-worked tests mix exact comparisons with small tolerances
 * where rounding may enter. The last test feeds seeded random values to the inline operators and
 * to two step-by-step helpers, then compares the raw bytes. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

using namespace platform::engine;

namespace {

// The components are variadic so that loose arguments reach the Vector3 constructor. On a failure
// actual is evaluated a second time for the message, so pass an expression without side effects.
#define EXPECT_VEC(actual, ...) EXPECT_TRUE(Vector3::ApproximatelyEqual((actual), Vector3(__VA_ARGS__), 1e-5f)) \
    << (actual).ToString()

TEST(MathTest, VectorArithmetic) {
  const Vector3 a{1, 2, 3};
  const Vector3 b{4, -5, 6};
  EXPECT_EQ(a + b, Vector3(5, -3, 9));
  EXPECT_EQ(a - b, Vector3(-3, 7, -3));
  EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
  EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 12.0f);
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, -10, 18));
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).Magnitude(), 5.0f);
  EXPECT_FLOAT_EQ(Vector3::Distance(a, a + Vector3(0, 0, 2)), 2.0f);
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  EXPECT_VEC(Vector3(0, 0, 9).Normalized(), 0, 0, 1);
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);  // t is clamped
  EXPECT_VEC(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), 3, 0, 0);
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0));  // never past the target
  EXPECT_EQ(Vector3(0.5f, -0.0f, 1e-7f).ToString(), "(0.5, -0, 1E-07)");
}

TEST(MathTest, QuaternionsRotateVectorsAsTheirAnglesSay) {
  struct Case {
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  };
  // The {90, 90, 0} case pins the order of the axes: x takes up to forward, and y then takes
  // forward to right. With y first, up would stay put and end at forward.
  const Case cases[] = {
      {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},
      {{0, -90, 0}, Vector3::Forward(), -Vector3::Right()},
      {{90, 0, 0}, Vector3::Forward(), -Vector3::Up()},
      {{0, 0, 90}, Vector3::Right(), Vector3::Up()},
      // z first, then x, then y.
      {{90, 90, 0}, Vector3::Up(), Vector3::Right()},
      {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.euler.ToString());
    const Quaternion q = Quaternion::Euler(c.euler);
    EXPECT_VEC(q * c.in, c.out.x, c.out.y, c.out.z);
    EXPECT_VEC(q.Inverse() * (q * c.in), c.in.x, c.in.y, c.in.z);
  }
}

TEST(MathTest, EulerAnglesReadBackTheRotation) {
  // The last two triples have x at 90 and 270, where y and z turn about the same axis and many
  // triples give one rotation. The loop therefore compares rotations, not angles.
  const Vector3 angles[] = {{0, 0, 0}, {10, 20, 30}, {350, 5, 270}, {80, 190, 45}, {90, 30, 0}, {270, 0, 0}};
  for (const Vector3& a : angles) {
    SCOPED_TRACE(a.ToString());
    const Quaternion q = Quaternion::Euler(a);
    const Vector3 back = q.EulerAngles();
    EXPECT_TRUE(Quaternion::ApproximatelyEqual(Quaternion::Euler(back), q)) << back.ToString();
    for (float v : {back.x, back.y, back.z}) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LT(v, 360.0f);
    }
  }
  EXPECT_VEC(Quaternion::Euler(10, 20, 30).EulerAngles(), 10, 20, 30);
}

TEST(MathTest, QuaternionHelpers) {
  const Quaternion a = Quaternion::AngleAxis(90, Vector3::Up());
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(a, Quaternion::Euler(0, 90, 0)));
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), a), 90.0f, 1e-3f);
  const Quaternion half = Quaternion::Slerp(Quaternion::Identity(), a, 0.5f);
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(half, Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(Quaternion::Slerp(Quaternion::Identity(), a, 7.0f), a));
  // q and -q are the same rotation.
  EXPECT_TRUE(Quaternion::ApproximatelyEqual(a, Quaternion{-a.x, -a.y, -a.z, -a.w}));
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());

  EXPECT_TRUE(Quaternion::ApproximatelyEqual(Quaternion::LookRotation(Vector3::Right()), a));
  EXPECT_VEC(Quaternion::LookRotation({0, 0, -5}) * Vector3::Forward(), 0, 0, -1);
  EXPECT_VEC(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), 0, 1, 0);  // up parallel: still defined
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

// The rotation of a vector and the normalisation, written out one rounding
// step at a time and kept out of line: the inline operators must give the
// same bits (sign of zero included), wherever the compiler places them.
[[gnu::noinline]] Vector3 RotatedStepByStep(const Quaternion& r, const Vector3& v) {
  // With t as twice the cross product of r's vector part and v, the result is v + w * t plus the
  // cross product of the vector part and t. For a quarter turn about y, r is about (0, 0.707, 0,
  // 0.707); v = (0, 0, 1) gives t = (1.414, 0, 0), a = (1, 0, 1) and the result (1, 0, 0).
  const float tx = (r.y * v.z - r.z * v.y) * 2.0f;
  const float ty = (r.z * v.x - r.x * v.z) * 2.0f;
  const float tz = (r.x * v.y - r.y * v.x) * 2.0f;
  const float ax = v.x + tx * r.w, ay = v.y + ty * r.w, az = v.z + tz * r.w;
  return {ax + (r.y * tz - r.z * ty), ay + (r.z * tx - r.x * tz), az + (r.x * ty - r.y * tx)};
}

[[gnu::noinline]] Quaternion NormalizedStepByStep(const Quaternion& q) {
  const float dot = ((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w;
  const float len = std::sqrt(dot);
  // Components around 1e-30 have squares too small for a float, so their sum is zero and the
  // identity comes back.
  if (len <= 1e-12f) return Quaternion::Identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// memcmp tells 0.0f from -0.0f, which == treats as equal.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MathTest, InlineRotationAndNormalisationKeepTheirBits) {
  std::mt19937 rng(20261229);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> kind(0, 5);
  // Mostly ordinary values, with zeros of both signs, tiny and huge ones.
  const auto value = [&] {
    // Draws of 4 and 5 both reach the default, so about a third of the values lie within -10 to 10
    // and each special case gets a sixth.
    switch (kind(rng)) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      case 2: return unit(rng) * 1e-30f;
      case 3: return unit(rng) * 1e6f;
      default: return unit(rng) * 10.0f;
    }
  };
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    // Braces evaluate their items from left to right, so the seed alone decides which component
    // gets which draw.
    const Quaternion raw{value(), value(), value(), value()};
    const Vector3 v{value(), value(), value()};
    const Quaternion q = raw.Normalized();
    ASSERT_TRUE(SameBits(q, NormalizedStepByStep(raw))) << raw.ToString();
    ASSERT_TRUE(SameBits(q * v, RotatedStepByStep(q, v))) << q.ToString() << " " << v.ToString();
    // The operator must also match for a quaternion of any length, so it may not normalise on its
    // own.
    ASSERT_TRUE(SameBits(raw * v, RotatedStepByStep(raw, v))) << raw.ToString() << " " << v.ToString();
    ++checked;
  }
  EXPECT_EQ(checked, 20000);
}

}  // namespace
