// Construction of either look when an allocation fails: the object reports itself not valid and
// can be destroyed without touching what was never allocated.
#include <gtest/gtest.h>

#include <memory>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "tests/support/allocation_hook.h"

namespace {

using testsupport::failArrayAllocation;
using testsupport::failObjectAllocation;

class ArrayAllocationFailure : public ::testing::TestWithParam<int> {
  protected:
    void TearDown() override {
        failArrayAllocation = 0;
        failObjectAllocation = 0;
    }
};

using AirbusAllocationFailure = ArrayAllocationFailure;
using BoeingAllocationFailure = ArrayAllocationFailure;

TEST_P(AirbusAllocationFailure, IsNotValidWhenALineArrayIsMissing) {
    failArrayAllocation = GetParam();
    std::unique_ptr<fmc::FMC> look = std::make_unique<airbus::AirbusFMC>();
    EXPECT_EQ(failArrayAllocation, 0) << "the failing allocation was reached";
    EXPECT_FALSE(static_cast<airbus::AirbusFMC&>(*look).valid());
    look.reset();  // through the base type, as the gauge does
}

TEST_P(BoeingAllocationFailure, IsNotValidWhenALineArrayIsMissing) {
    failArrayAllocation = GetParam();
    std::unique_ptr<fmc::FMC> look = std::make_unique<boeing::BoeingFMC>();
    EXPECT_EQ(failArrayAllocation, 0);
    EXPECT_FALSE(static_cast<boeing::BoeingFMC&>(*look).valid());
    look.reset();
}

// Data and label lines; the Boeing look also allocates its centre lines.
INSTANTIATE_TEST_SUITE_P(EachArray, AirbusAllocationFailure, ::testing::Values(1, 2));
INSTANTIATE_TEST_SUITE_P(EachArray, BoeingAllocationFailure, ::testing::Values(1, 2, 3));

TEST(GpsBridgeAllocation, AFailedBridgeLeavesTheLookWorkingWithoutIt) {
    failObjectAllocation = 1;
    airbus::AirbusFMC look;
    failObjectAllocation = 0;
    ASSERT_TRUE(look.valid());
    EXPECT_EQ(look.gpsBridge, nullptr);
    look.update();
    EXPECT_STREQ(look.getMessage(), "SELECT DESIRED SYSTEM");
    // The DIR key reads the active waypoint through the bridge; without it the plan starts at 0.
    look.planActive = true;
    look.fplnTop = 5;
    look.directKey();
    EXPECT_EQ(look.currentPage, airbus::kDirectToPage);
    EXPECT_EQ(look.fplnTop, 0u);
}

TEST(AllocationSuccess, BothLooksAreValid) {
    EXPECT_TRUE(airbus::AirbusFMC().valid());
    EXPECT_TRUE(boeing::BoeingFMC().valid());
}

}  // namespace
