#pragma once
// Fixed-width arithmetic as the PC performs it: 16- and 32-bit two's complement
// with wrap-around, arithmetic shifts, and the one division routine that carries
// the division-overflow rule (quotient 7FFFh, remainder 8000h).
#include <cstdint>

namespace arith {

using s8 = std::int8_t;
using u8 = std::uint8_t;
using s16 = std::int16_t;
using u16 = std::uint16_t;
using s32 = std::int32_t;
using u32 = std::uint32_t;

// "Taken as 16 bits": the low 16 bits, read as signed or unsigned.
constexpr s16 lo16(s32 v) {
    return static_cast<s16>(static_cast<u16>(static_cast<u32>(v)));
}
constexpr s16 lo16(std::int64_t v) {
    return static_cast<s16>(static_cast<u16>(v));
}
constexpr u16 ulo16(std::int64_t v) {
    return static_cast<u16>(v);
}
constexpr s16 hi16(s32 v) {
    return static_cast<s16>(static_cast<u16>(static_cast<u32>(v) >> 16));
}
constexpr s8 lo8(std::int64_t v) {
    return static_cast<s8>(static_cast<u8>(v));
}

// Wrapping add, subtract and multiply, done on unsigned types.
constexpr s16 add16(s16 a, s16 b) {
    return static_cast<s16>(static_cast<u16>(a) + static_cast<u16>(b));
}
constexpr s16 sub16(s16 a, s16 b) {
    return static_cast<s16>(static_cast<u16>(a) - static_cast<u16>(b));
}
constexpr u16 addu16(u16 a, u16 b) {
    return static_cast<u16>(a + b);
}
constexpr s32 add32(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b));
}
constexpr s32 sub32(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b));
}
constexpr s32 neg32(s32 a) {
    return static_cast<s32>(0u - static_cast<u32>(a));
}
constexpr s16 neg16(s16 a) {
    return static_cast<s16>(static_cast<u16>(0u - static_cast<u16>(a)));
}
// 16 x 16 -> 32 signed product (IMUL): always fits.
constexpr s32 mul16(s16 a, s16 b) {
    return static_cast<s32>(a) * static_cast<s32>(b);
}
// 16 x 16 -> 32 unsigned product (MUL).
constexpr u32 mulu16(u16 a, u16 b) {
    return static_cast<u32>(a) * static_cast<u32>(b);
}
// 32 x 32 wrapping product (low 32 bits).
constexpr s32 mul32(s32 a, s32 b) {
    return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b));
}

// Arithmetic shifts (C++20 defines >> of a negative value as arithmetic).
constexpr s32 sar32(s32 v, int n) {
    return v >> n;
}
constexpr s16 sar16(s16 v, int n) {
    return static_cast<s16>(v >> n);
}
// Left shift that wraps instead of overflowing.
constexpr s32 shl32(s32 v, int n) {
    return static_cast<s32>(static_cast<u32>(v) << n);
}
constexpr s16 shl16(s16 v, int n) {
    return static_cast<s16>(static_cast<u16>(static_cast<u16>(v) << n));
}

// Rotate right within 16 and 8 bits.
constexpr u16 ror16(u16 v, int n) {
    return static_cast<u16>((v >> n) | (v << (16 - n)));
}
constexpr u8 ror8(u8 v, int n) {
    return static_cast<u8>((v >> n) | (v << (8 - n)));
}

// Result of a 32 / 16 division: the AX and DX registers.
struct DivResult {
    s16 quotient;
    s16 remainder;
    bool overflowed() const { return static_cast<u16>(remainder) == 0x8000 && quotient == 0x7FFF; }
};
struct UDivResult {
    u16 quotient;
    u16 remainder;
};

// The division-overflow rule: division by 0, or a quotient that does not fit in
// 16 bits, yields quotient 7FFFh and remainder 8000h and the computation goes on.
// A signed quotient fits when it lies in -32768..32767.
constexpr DivResult idiv32(s32 dividend, s16 divisor) {
    if (divisor == 0) {
        return {0x7FFF, static_cast<s16>(-0x8000)};
    }
    const std::int64_t q = static_cast<std::int64_t>(dividend) / divisor;
    const std::int64_t r = static_cast<std::int64_t>(dividend) % divisor;
    if (q < -32768 || q > 32767) {
        return {0x7FFF, static_cast<s16>(-0x8000)};
    }
    return {static_cast<s16>(q), static_cast<s16>(r)};
}

constexpr UDivResult div32(u32 dividend, u16 divisor) {
    if (divisor == 0 || dividend / divisor > 0xFFFFu) {
        return {0x7FFF, 0x8000};
    }
    return {static_cast<u16>(dividend / divisor), static_cast<u16>(dividend % divisor)};
}

// 16 / 8 divisions (AX by an 8-bit register): on overflow the quotient byte is FFh
// and the remainder byte 7Fh (AX = 7FFFh), with DX = 8000h as well.
struct Div8Result {
    s8 quotient;
    s8 remainder;
};
constexpr Div8Result idiv16(s16 dividend, s8 divisor) {
    if (divisor == 0) {
        return {static_cast<s8>(-1), 0x7F};
    }
    const int q = dividend / divisor;
    const int r = dividend % divisor;
    if (q < -128 || q > 127) {
        return {static_cast<s8>(-1), 0x7F};
    }
    return {static_cast<s8>(q), static_cast<s8>(r)};
}
struct UDiv8Result {
    u8 quotient;
    u8 remainder;
};
constexpr UDiv8Result div16(u16 dividend, u8 divisor) {
    if (divisor == 0 || dividend / divisor > 0xFF) {
        return {0xFF, 0x7F};
    }
    return {static_cast<u8>(dividend / divisor), static_cast<u8>(dividend % divisor)};
}

// Convenience: the quotient alone.
constexpr s16 idiv_q(s32 dividend, s16 divisor) {
    return idiv32(dividend, divisor).quotient;
}

} // namespace arith
