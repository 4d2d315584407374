/*
 * Checks the line and quadratic segment kernels, which evaluate a parameter block over an evenly
 * stepped range or over given positions. The range forms return the count they were given, even
 * when it is 0 or negative and nothing may be written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/ZLineSegments.h"
#include "tests/dsp/KernelTestSupport.h"

namespace {

// A stand-in for the segment objects' parameter blocks.
struct LsLineBlock {
    // The kernels receive only the address of the first field and find the others by position, so
    // the order and type of the fields must stay as they are.
    double end = 2, intercept = 1, slope = 2; // from (0, 1) to (2, 5)
};
struct LsQuadraticBlock {
    double a = 1, b = 0, c = 0;
};

TEST(LineSegments, BlocksGiveTheirValuesAndTheRangesReturnTheCount) {
    const LsLineBlock line;
    const LsQuadraticBlock square;
    for (auto& b : kt::AllBodies(ControlPointT7RangeD)) {
        double dst[5];
        EXPECT_EQ(b.body(&line.end, dst, 0.0, 0.5, 5), 5) << b.label;
        EXPECT_EQ(std::vector<double>(dst, dst + 5), (std::vector<double>{1, 2, 3, 4, 5})) << b.label;
        // A step of 0 repeats one position: 1 + 2 * 0.75 = 2.5 each time.
        EXPECT_EQ(b.body(&line.end, dst, 0.75, 0.0, 3), 3) << b.label;
        EXPECT_EQ(std::vector<double>(dst, dst + 3), (std::vector<double>{2.5, 2.5, 2.5})) << b.label;
        kt::GuardedRegion region(64);
        for (int32_t count : {0, -1, -70000})
            EXPECT_EQ(b.body(&line.end, region.Place<double>(0, true), 0, 1, count), count) << b.label;
    }
    for (auto& b : kt::AllBodies(ControlPointT8RangeD)) {
        double dst[3];
        EXPECT_EQ(b.body(&square.a, dst, -1.0, 1.0, 3), 3) << b.label;
        EXPECT_EQ(std::vector<double>(dst, dst + 3), (std::vector<double>{1, 0, 1})) << b.label;
        EXPECT_EQ(b.body(&square.a, dst, 0, 1, -2), -2) << b.label;
    }
    for (auto& b : kt::AllBodies(ControlPointT7MapD)) {
        double values[3] = {0, 0.5, 2};
        b.body(&line.end, values, values, 3); // in place
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 5})) << b.label;
    }
}

} // namespace
