/*
 * Checks that the fixed-width arithmetic helpers return defined results where a quotient does not
 * fit its type or a sum wraps: division gives set quotient and remainder values, and the 16-bit
 * and 32-bit helpers wrap in two's complement.
 */
#include <gtest/gtest.h>

#include "startup/arith.h"

using namespace arith;

TEST(Division, OverflowAndDivisionByZeroSaturate) {
    struct Case {
        s32 dividend;
        s16 divisor;
        s16 quotient;
        s16 remainder;
    };
    const Case cases[] = {
        {0x7FFF, 0, 0x7FFF, static_cast<s16>(0x8000)},
        {static_cast<s32>(0x80000000u), -1, 0x7FFF, static_cast<s16>(0x8000)},
        {32767 * 2 + 1, 2, 0x7FFF, 1},                // 65535 / 2 = 32767 r 1: fits
        {65536, 2, 0x7FFF, static_cast<s16>(0x8000)}, // 32768 does not fit
        {-65536, 2, -32768, 0},                       // -32768 fits
        {-7, 2, -3, -1},                              // truncation towards zero
        {7, -2, -3, 1},
    };
    // Both halves are compared because 0x7FFF alone is also a valid quotient, as 65535 / 2 shows;
    // only the remainder 0x8000 marks the overflow.
    for (const Case& c : cases) {
        const DivResult r = idiv32(c.dividend, c.divisor);
        EXPECT_EQ(r.quotient, c.quotient) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(r.remainder, c.remainder) << c.dividend << " / " << c.divisor;
    }
}

TEST(Division, UnsignedAndByteForms) {
    EXPECT_EQ(div32(0xFFFF0000u, 0xFFFF).quotient, 0x7FFF); // 65536 does not fit
    EXPECT_EQ(div32(0xFFFF0000u, 0xFFFF).remainder, 0x8000);
    // 0xFFFF * 0xFFFF + 0xFFFE, the largest dividend whose quotient still fits 16 bits.
    EXPECT_EQ(div32(0xFFFEFFFFu, 0xFFFF).quotient, 0xFFFF);
    EXPECT_EQ(div32(100, 7).remainder, 2);
    EXPECT_EQ(div16(0xFFFF, 0).quotient, 0xFF);
    EXPECT_EQ(div16(0xFFFF, 0).remainder, 0x7F);
    EXPECT_EQ(idiv16(1000, 2).quotient, -1); // 500 does not fit in a byte
    EXPECT_EQ(idiv16(-256, 2).quotient, -128);
}

TEST(Wrap, SixteenAndThirtyTwoBitHelpers) {
    EXPECT_EQ(add16(32767, 1), -32768);
    EXPECT_EQ(sub16(-32768, 1), 32767);
    EXPECT_EQ(add32(0x7FFFFFFF, 1), static_cast<s32>(0x80000000u));
    EXPECT_EQ(lo16(0x12348765), static_cast<s16>(0x8765));
    EXPECT_EQ(hi16(static_cast<s32>(0xFFFE0000u)), -2);
    EXPECT_EQ(sar32(-1, 8), -1);
    // Bit 0 leaves at the bottom and re-enters at bit 15, then moves to bit 14.
    EXPECT_EQ(ror16(0x0001, 2), 0x4000);
    EXPECT_EQ(ror8(0x01, 1), 0x80);
}
