/*
 * Provides Q15 sines and cosines from a stored table, the multiplications that go with them, and
 * the view quantities derived from the flight state, which are kept in the shared view object. The
 * horizon and roll updates remember the altitude block and the roll they last worked for and
 * return early while these stay the same. The pitch split has no such memory: it works from
 * view_pitch on each call, so that field must be set first. The JSON writer only reads the shared
 * state.
 */
#include "view/trig.h"

#include "display/driver_table.h"
#include "flight/flight_state.h"
#include "startup/arith.h"

namespace view {

using namespace arith;

namespace {

// Eight zero words, the 300 table entries, then seven words of 32767.
constexpr std::array<std::int16_t, 8 + 300 + 7> sine_storage = {
    0,     0,     0,     0,     0,     0,     0,     0,                   // -8
    0,     172,   343,   515,   686,   858,   1029,  1201,  1372,  1544,  // 0
    1715,  1886,  2057,  2229,  2400,  2571,  2742,  2913,  3084,  3254,  // 10
    3425,  3596,  3766,  3937,  4107,  4277,  4447,  4617,  4787,  4956,  // 20
    5126,  5295,  5465,  5634,  5803,  5971,  6140,  6308,  6477,  6645,  // 30
    6813,  6980,  7148,  7315,  7482,  7649,  7816,  7983,  8149,  8315,  // 40
    8481,  8646,  8812,  8977,  9142,  9306,  9471,  9635,  9799,  9962,  // 50
    10126, 10289, 10451, 10614, 10776, 10938, 11099, 11261, 11422, 11582, // 60
    11743, 11903, 12062, 12222, 12381, 12539, 12698, 12856, 13013, 13171, // 70
    13328, 13484, 13640, 13796, 13952, 14107, 14261, 14415, 14569, 14723, // 80
    14876, 15029, 15181, 15333, 15484, 15635, 15786, 15936, 16085, 16235, // 90
    16383, 16532, 16680, 16827, 16974, 17121, 17267, 17412, 17557, 17702, // 100
    17846, 17990, 18133, 18276, 18418, 18559, 18701, 18841, 18981, 19121, // 110
    19260, 19398, 19536, 19674, 19811, 19947, 20083, 20218, 20353, 20487, // 120
    20621, 20754, 20886, 21018, 21150, 21280, 21411, 21540, 21669, 21798, // 130
    21925, 22053, 22179, 22305, 22431, 22555, 22679, 22803, 22926, 23048, // 140
    23170, 23291, 23411, 23531, 23650, 23768, 23886, 24003, 24120, 24235, // 150
    24351, 24465, 24579, 24692, 24804, 24916, 25027, 25138, 25247, 25356, // 160
    25465, 25572, 25679, 25785, 25891, 25996, 26100, 26203, 26306, 26408, // 170
    26509, 26610, 26709, 26808, 26907, 27004, 27101, 27197, 27292, 27387, // 180
    27481, 27574, 27666, 27758, 27848, 27938, 28028, 28116, 28204, 28291, // 190
    28377, 28462, 28547, 28631, 28714, 28796, 28878, 28958, 29038, 29117, // 200
    29196, 29273, 29350, 29426, 29501, 29575, 29648, 29721, 29793, 29864, // 210
    29934, 30004, 30072, 30140, 30207, 30273, 30338, 30402, 30466, 30529, // 220
    30591, 30652, 30712, 30771, 30830, 30888, 30944, 31000, 31056, 31110, // 230
    31163, 31216, 31268, 31318, 31368, 31418, 31466, 31513, 31560, 31606, // 240
    31650, 31694, 31738, 31780, 31821, 31862, 31901, 31940, 31978, 32015, // 250
    32051, 32086, 32121, 32154, 32187, 32218, 32249, 32279, 32308, 32336, // 260
    32364, 32390, 32415, 32440, 32464, 32487, 32509, 32530, 32550, 32569, // 270
    32587, 32605, 32622, 32637, 32652, 32666, 32679, 32691, 32702, 32713, // 280
    32722, 32731, 32739, 32747, 32754, 32759, 32764, 32766, 32767, 32767, // 290
    32767, 32767, 32767, 32767, 32767, 32767, 32767,                      // 300
};

// A table read at k = -8..306. Callers keep their angles inside that range;
// here we define anything beyond it to read as the nearest end (0 or 32767).
s16 entry(int k) {
    if (k < sine_table_first) {
        return 0;
    }
    if (k > sine_table_last) {
        return 32767;
    }
    return sine_table[k];
}

} // namespace

// Pointing eight words into the storage makes the indices -8 to -1 valid reads of the leading
// zeros.
const std::int16_t* const sine_table = sine_storage.data() + 8;

ViewState view;

s16 sine(int k) {
    return k >= 0 ? entry(k) : neg16(entry(-k));
}

s16 cosine(int k) {
    // Reads the sine table backwards from the right angle: cosine(100) is entry 200, 28377.
    return entry(300 - (k < 0 ? -k : k));
}

s16 mul_q15(s16 a, s16 b) {
    return lo16(sar32(mul16(a, b), 15));
}

// Doubling the high word leaves an even result, rounded down: -1 x 1 gives -2 here and -1 in
// mul_q15.
s16 mul_q15_even(s16 a, s16 b) {
    return shl16(hi16(mul16(a, b)), 1);
}

u16 mul_q15_unsigned(u16 a, u16 b) {
    return static_cast<u16>(mulu16(a, b) >> 15);
}

u16 mul_q15_even_unsigned(u16 a, u16 b) {
    return static_cast<u16>((mulu16(a, b) >> 16) << 1);
}

void update_horizon() {
    ViewState& v = view;
    const s16 a = hi16(flight::state.altitude);
    if (a == v.horizon_altitude) {
        return;
    }
    v.horizon_altitude = a;
    // m is the distance from the planet's centre in blocks, and m * m - 6400 * 6400 is the squared
    // length of the tangent to the horizon. Altitude block 100 gives m = 6500, n = 1290000 and,
    // after the loop, d = 1135.
    const u16 m = static_cast<u16>(add16(a, planet_radius));
    const u32 n = mulu16(m, m) - 40960000u;

    // Newton's iteration for the square root, from above.
    u16 e = 32767;
    u16 d = 0;
    for (;;) {
        const u16 q = div32(n, e).quotient;
        const u16 next = static_cast<u16>((static_cast<u32>(q) + e) / 2);
        const int step = static_cast<int>(e) - static_cast<int>(next);
        // Integer division can leave the estimate moving by one, so a step of 1 ends the loop as
        // well as 0. This also ends n = 0 in time: e shrinks to 1, next becomes 0, and no division
        // by 0 follows.
        if (step >= -1 && step <= 1) {
            d = next;
            break;
        }
        e = next;
    }

    v.disc_radius = idiv_q(planet_radius, static_cast<s16>(d / horizon_scale));

    // Sine of the dip angle, then the largest entry at or below it by a binary
    // search in half entries: probes at 128, +-64, ... +-1, a last move of +-1/2.
    const u16 s = div32(static_cast<u32>(d) << 15, m).quotient;
    // For block 100 s is 5721, and the probes read entries 128, 64, 32, 48, 40, 36, 34 and 33. The
    // last move ends at half entry 67, so dip is 33, between the table values 5634 and 5803. The
    // position stays within 1 to 511, which limits dip to 0 to 255.
    int position = 256; // in half entries
    int move = 128;
    int dip = -1;
    for (int probe = 0; probe < 8; ++probe) {
        const int k = position / 2;
        const u16 t = static_cast<u16>(sine_table[k]);
        if (s == t) {
            dip = k;
            break;
        }
        position += s > t ? move : -move;
        move /= 2;
    }
    if (dip < 0) {
        dip = position / 2;
    }
    v.horizon_dip = static_cast<s16>(dip);
    const int arc = arc_per_angle * dip;
    // At dip 0 the arc would be 0; the floor of 8 blocks, 2048 m, keeps a usable cull distance for
    // the curved shapes near the ground. A dip of 33 gives 1122 blocks.
    v.horizon_arc = static_cast<s16>(arc > 8 ? arc : 8);
}

void update_roll_shear() {
    ViewState& v = view;
    const s16 roll = flight::state.roll;
    if (roll == v.view_roll) {
        return;
    }
    v.view_roll = roll;
    // Widened before negating, because the magnitude of -32768 does not fit 16 bits.
    const std::int32_t magnitude = roll < 0 ? -static_cast<std::int32_t>(roll) : roll;
    v.roll_magnitude = lo16(magnitude);
    for (std::int32_t i = 0; i < 128; ++i) {
        // The division works on the magnitude and the sign is applied afterwards, so opposite
        // rolls give mirrored tables. A roll of 50 yields -1, -3 and -4 in the first entries and
        // -50 at i = 31.
        const std::int32_t step = (i + 1) * magnitude / 32;
        v.roll_shear[static_cast<std::size_t>(i)] = lo16(roll > 0 ? -step : step);
    }
}

void split_pitch() {
    ViewState& v = view;
    const s16 p = v.view_pitch;
    s16 rotation = 0;
    // From -60 to 100 the pitch only shifts the picture. Outside that band the rotation takes 3/2
    // of the excess above and 5/4 of it below, and the shift backs off to make up the sum: a pitch
    // of 140 splits into rotation 60 and shift 80, and -100 into -50 and -50.
    if (p > 100) {
        const s16 b = sub16(p, 100);
        rotation = add16(b, sar16(b, 1));
    } else if (p < -60) {
        const s16 b = add16(p, 60);
        rotation = add16(b, sar16(b, 2));
    }
    v.pitch_rotation = rotation;
    const s16 shift = sub16(p, rotation);
    // Doubled only after the split, so the rotation of object points is the same for either view
    // height.
    v.pitch_screen_shift = display::driver.tall_view == 1 ? shl16(shift, 1) : shift;
}

std::string view_json() {
    const ViewState& v = view;
    std::string s = "{";
    auto field = [&s](const char* name, int value) {
        // The length test tells the first field from the rest: until then the string holds just
        // the opening brace.
        if (s.size() > 1) {
            s += ',';
        }
        s += '"';
        s += name;
        s += "\":" + std::to_string(value);
    };
    field("horizon_altitude", v.horizon_altitude);
    field("disc_radius", v.disc_radius);
    field("horizon_dip", v.horizon_dip);
    field("horizon_arc", v.horizon_arc);
    field("view_roll", v.view_roll);
    field("roll_magnitude", v.roll_magnitude);
    field("view_pitch", v.view_pitch);
    field("pitch_rotation", v.pitch_rotation);
    field("pitch_screen_shift", v.pitch_screen_shift);
    field("travel_angle", v.travel_angle);
    field("horizon_row", v.horizon_row);
    s += ",\"roll_shear\":[";
    for (std::size_t i = 0; i < v.roll_shear.size(); ++i) {
        if (i != 0) {
            s += ',';
        }
        s += std::to_string(v.roll_shear[i]);
    }
    s += "]}";
    return s;
}

} // namespace view
