/*
 * Checks the pitch and the virtual time of each speaker change that the signal functions cause,
 * using the recording host that ToneTest installs afresh.
 */
#include <gtest/gtest.h>

#include "sound/signals.h"
#include "tone_host.h"

namespace {

using SignalsTest = ToneTest;

TEST_F(SignalsTest, TwoSignalsInARowAreTwoTonesEachEndingSilent) {
    attentionSignal();
    rejectionClick();
    std::vector<ToneChange> expected = {{0, 440}, {100, 0}, {100, 1500}, {150, 0}};
    EXPECT_EQ(fake->changes, expected);
    EXPECT_EQ(fake->speaker, 0u);
}

TEST_F(SignalsTest, PlayToneLeavesTheToneOn) {
    // The first two arguments are multiplied and the product halved, so 440 * 2 / 2 gives 440 Hz.
    playTone(440, 2, 100);
    EXPECT_EQ(fake->changes, (std::vector<ToneChange>{{0, 440}}));
    EXPECT_EQ(fake->clock, 100u);
}

TEST_F(SignalsTest, PlayToneCountsIn16Bits) {
    // 30000 x 3 = 90000 wraps to 24464; half of it is 12232.
    playTone(30000, 3, 10);
    playTone(441, 3, 10);  // 1323 / 2, the remainder dropped
    EXPECT_EQ(fake->changes, (std::vector<ToneChange>{{0, 12232}, {10, 661}}));
}

}  // namespace
