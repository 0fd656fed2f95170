/*
 * Checks the integer geometry against fixed values. It covers sine and cosine in each quadrant and
 * for negative and multi-turn angles, bearing rounding on each side of a half-degree boundary, a
 * round trip from each degree's cosine and sine back through bearing, angle wrap-around, and the
 * edges of the square root and of rounded division.
 */
#include "world/geometry.h"

#include <gtest/gtest.h>

namespace gearfray::arena {
namespace {

TEST(Geometry, SineAndCosineInEveryQuadrant) {
  struct Case {
    int degrees;
    std::int64_t sine;
    std::int64_t cosine;
  };
  // -90 and 750 check that an angle is normalised before the table is read.
  for (Case c : {Case{0, 0, 10000}, Case{30, 5000, 8660}, Case{90, 10000, 0},
                 Case{150, 5000, -8660}, Case{180, 0, -10000}, Case{210, -5000, -8660},
                 Case{270, -10000, 0}, Case{330, -5000, 8660}, Case{-90, -10000, 0},
                 Case{720 + 30, 5000, 8660}}) {
    EXPECT_EQ(sin_scaled(c.degrees), c.sine) << c.degrees;
    EXPECT_EQ(cos_scaled(c.degrees), c.cosine) << c.degrees;
  }
}

TEST(Geometry, BearingRoundsToTheNearestDegreeAllRoundTheCircle) {
  struct Case {
    std::int64_t dx;
    std::int64_t dy;
    int degrees;
  };
  // (1000, -1) lies just below the x axis and must give 0 rather than 360. The (-10000, -5910)
  // case mirrors the 31-degree case into the third quadrant.
  for (Case c : {Case{0, 0, 0}, Case{5, 0, 0}, Case{1, 1, 45}, Case{0, 7, 90},
                 Case{-1, 1, 135}, Case{-3, 0, 180}, Case{-1, -1, 225}, Case{0, -2, 270},
                 Case{1, -1, 315}, Case{1000, -1, 0},
                 // tan(30.4) = 0.5870, tan(30.6) = 0.5910
                 Case{10000, 5870, 30}, Case{10000, 5910, 31}, Case{-10000, -5910, 211},
                 Case{8660, 5000, 30}}) {
    EXPECT_EQ(bearing(c.dx, c.dy), c.degrees) << c.dx << "," << c.dy;
  }
}

TEST(Geometry, BearingAgreesWithSineAndCosineForEveryDegree) {
  for (int degrees = 0; degrees < 360; ++degrees) {
    // The vector built from each degree's cosine and sine must map back to that same degree, so
    // the sine table and the tangent boundaries have to agree.
    EXPECT_EQ(bearing(cos_scaled(degrees) * 100, sin_scaled(degrees) * 100), degrees);
  }
}

TEST(Geometry, AnglesBetweenDirectionsWrapAround) {
  EXPECT_EQ(angle_between(355, 5), 10);
  EXPECT_EQ(angle_between(5, 355), 10);
  EXPECT_EQ(angle_between(0, 180), 180);
  EXPECT_EQ(angle_between(90, 90), 0);
  EXPECT_EQ(normal_degrees(-1), 359);
  EXPECT_EQ(normal_degrees(360), 0);
}

TEST(Geometry, IntegerSquareRootAndRoundedDivision) {
  EXPECT_EQ(isqrt(-4), 0);
  EXPECT_EQ(isqrt(0), 0);
  EXPECT_EQ(isqrt(15), 3);
  EXPECT_EQ(isqrt(16), 4);
  // 2^62 is the power of four that isqrt's loop starts from, and its root is exactly 2^31.
  EXPECT_EQ(isqrt(std::int64_t{1} << 62), std::int64_t{1} << 31);
  EXPECT_EQ(isqrt(999999999999), 999999);
  EXPECT_EQ(divide_rounded(15, 10), 2);
  EXPECT_EQ(divide_rounded(14, 10), 1);
  // On the negative side, halves also go away from zero.
  EXPECT_EQ(divide_rounded(-15, 10), -2);
  EXPECT_EQ(divide_rounded(-14, 10), -1);
}

}  // namespace
}  // namespace gearfray::arena
