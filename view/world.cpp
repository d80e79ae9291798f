// The world's content: shapes, object table and base table, as literal data.
#include "view/world.h"

namespace view {

namespace {

constexpr PartKind polygon = PartKind::polygon;
constexpr PartKind outline = PartKind::outline;
// Window bounds are inclusive and count blocks of 256 m, the high word of a position difference.
// The pair 7, -7 covers -1792 m up to just under 2048 m, because negative differences round down:
// -1 m is already block -1. Narrow windows matter for shapes in fine units, which repeat. At 1/16
// m the pattern returns every 4096 m, and the old landing site's bounds -56 and -71 span exactly
// that distance, leaving the one repetition at y = -16384 m.
constexpr std::int16_t all = 32767; // a window that admits every position

// A face names its corners once, in order round the edge: the home pad's square takes four points
// here, while its outline takes five. Parts are drawn in list order, so whatever lies underneath
// has to come first, as the container's shadow does before its walls.
constexpr ShapePart poly(std::uint8_t colour, std::initializer_list<ShapeVertex> v) {
    return make_part(polygon, colour, v);
}
// The lists treat an outline as an open chain, so a closed figure names its first point again at
// the end, as the 1 km square of the base markings does. Two points make a single stroke.
constexpr ShapePart line(std::uint8_t colour, std::initializer_list<ShapeVertex> v) {
    return make_part(outline, colour, v);
}

// A crater: a black hexagon at height 0 around (cx, cy), r shape units across
// half its width, flattened to half its height on the slanted sides.
struct Crater {
    // All three are in the unit of the shape that holds the crater: r = 800 means 800 m in the 1 m
    // field but 50 m in the 1/16 m field. The centre plus or minus r must stay within 16 bits,
    // since the corners are narrowed without a check. The furthest corner in use is at x = 24000 +
    // 650 = 24650.
    std::int16_t cx, cy, r;
};
// The corners start at the smallest y and go round by way of the larger x. For {0, 700, 80} they
// are (0, 620), (80, 660), (80, 740), (0, 780), (-80, 740) and (-80, 660).
constexpr ShapePart crater(Crater c) {
    // The corner sums arrive as int, and brace initialisation does not accept a narrowing from a
    // variable int, hence the casts. Height 0 makes the crater a flat patch without a rim.
    const auto v = [](int x, int y) {
        return ShapeVertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0};
    };
    // Integer half, so an odd radius loses its fraction: 165 gives 82, and the two upright sides
    // are then 164 long.
    const int h = c.r / 2;
    return poly(0x00, {v(c.cx, c.cy - c.r), v(c.cx + c.r, c.cy - h), v(c.cx + c.r, c.cy + h),
                       v(c.cx, c.cy + c.r), v(c.cx - c.r, c.cy + h), v(c.cx - c.r, c.cy - h)});
}

// Twelve craters from a shared list of centres and one list of radii.
constexpr std::array<std::array<std::int16_t, 2>, 12> crater_centres{{{13000, 21000},
                                                                      {24000, 10000},
                                                                      {8000, 8000},
                                                                      {0, 7000},
                                                                      {-4000, 21500},
                                                                      {-11000, 3000},
                                                                      {21000, -8000},
                                                                      {1000, -10000},
                                                                      {14000, -23000},
                                                                      {-10000, -11000},
                                                                      {-800, -20000},
                                                                      {-22000, -9000}}};
// Centre i goes with radius i, so one list of positions serves three scales and each field chooses
// only its sizes. The centre (13000, 21000) lies 104 km and 168 km out at 8 m, 13 km and 21 km at
// 1 m, and 812.5 m and 1312.5 m at 1/16 m. The far field does not pass through here: its centres
// are these twelve divided by ten and written out, so a centre moved in one list stays where it
// was in the other.
constexpr std::array<ShapePart, 12> crater_field(const std::array<std::int16_t, 12>& radii) {
    std::array<ShapePart, 12> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i] = crater({crater_centres[i][0], crater_centres[i][1], radii[i]});
    }
    return parts;
}

// Far crater field, 256-m unit: 12 large craters and 2 rilles.
constexpr std::array<ShapePart, 14> far_crater_parts{
    crater({1300, 2100, 150}),
    crater({2400, 1000, 165}),
    crater({800, 800, 155}),
    crater({0, 700, 80}),
    crater({-400, 2150, 150}),
    crater({-1100, 300, 165}),
    crater({2100, -800, 160}),
    crater({100, -1000, 70}),
    crater({1400, -2300, 165}),
    crater({-1000, -1100, 160}),
    crater({-80, -2000, 50}),
    crater({-2200, -900, 155}),
    line(0x00, {{-220, 1070, 0}, {-140, 1010, 0}, {-20, 990, 0}, {60, 950, 0}}),
    line(0x00, {{-120, 570, 0}, {-40, 510, 0}, {80, 490, 0}, {160, 450, 0}}),
};

// Crater fields at 8 m, 1 m and 1/16 m.
constexpr auto craters_8m_parts =
    crater_field({400, 350, 350, 300, 400, 350, 300, 400, 350, 300, 400, 450});
// In the 1 m unit the field repeats every 65536 m along x and y, because the craft's relative
// position is cut to 16 bits. The station's y is exactly one such step from home, so the same
// craters surround both places.
constexpr auto craters_1m_parts =
    crater_field({800, 650, 850, 600, 800, 650, 600, 800, 650, 600, 800, 850});
// This field shows only in altitude blocks 0 to 7, below 2048 m, and repeats every 4096 m. Its
// radii of 600 to 850 units are 37.5 m to about 53 m, and they differ from the 1 m list only in
// the fourth entry, the crater at (0, 7000). That crater comes closest to the origin, with its
// edge at y = 6300, well clear of the home pad's square, which ends at 480.
constexpr auto craters_16th_parts =
    crater_field({800, 650, 850, 700, 800, 650, 600, 800, 650, 600, 800, 850});

// Base markings, 1 m: a 1 km square, a centre mark and a 200 m mast with guy wires.
constexpr std::array<ShapePart, 7> base_marking_parts{
    line(0x00, {{15, 0, 0}, {-15, 0, 0}}),
    line(0xAA, {{500, 500, 0}, {500, -500, 0}, {-500, -500, 0}, {-500, 500, 0}, {500, 500, 0}}),
    line(0x00, {{100, -400, 0}, {200, -300, 200}, {300, -400, 0}}),
    line(0xAA, {{200, -300, 0}, {200, -300, 65}}),
    line(0xFF, {{200, -300, 65}, {200, -300, 130}}),
    line(0xAA, {{200, -300, 130}, {200, -300, 200}}),
    line(0x00, {{100, -200, 0}, {200, -300, 200}, {300, -200, 0}}),
};

// Home pad, 1/16 m: a 60 m square with a cross, and a hut beside it.
constexpr std::array<ShapePart, 9> home_pad_parts{
    poly(0xAA, {{480, -480, 0}, {480, 480, 0}, {-480, 480, 0}, {-480, -480, 0}}),
    line(0x00, {{480, -480, 0}, {480, 480, 0}, {-480, 480, 0}, {-480, -480, 0}, {480, -480, 0}}),
    line(0x00, {{100, 100, 0}, {-100, -100, 0}}),
    line(0x00, {{100, -100, 0}, {-100, 100, 0}}),
    poly(0x00, {{720, -640, 0}, {960, -800, 0}, {920, -960, 0}, {680, -960, 0}, {680, -800, 0}}),
    poly(0xCC, {{720, -640, 0}, {720, -640, 80}, {720, -800, 80}, {720, -800, 0}}),
    poly(0xCC, {{960, -640, 0}, {960, -640, 80}, {960, -800, 80}, {960, -800, 0}}),
    poly(0xFF, {{960, -640, 0}, {960, -640, 80}, {720, -640, 80}, {720, -640, 0}}),
    poly(0x00, {{960, -640, 80}, {720, -640, 80}, {720, -800, 80}, {960, -800, 80}}),
};

// Station pad, 1/16 m: the home pad's square and cross 1000 m to the right.
constexpr std::array<ShapePart, 4> station_pad_parts = [] {
    std::array<ShapePart, 4> parts{};
    // The length of parts limits the copy to the first four entries of home_pad_parts: the square,
    // its outline and the two strokes of the cross. The hut follows them and is left out, so
    // inserting or reordering parts at the head of the home pad also changes the station.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i] = home_pad_parts[i];
        for (int k = 0; k < parts[i].count; ++k) {
            ShapeVertex& v = parts[i].vertices[static_cast<std::size_t>(k)];
            // 16000 units of 1/16 m are the 1000 m of offset, so the edge at 480 moves to 16480.
            // The y values stay near 0 because the station's distance of 65536 m is a whole number
            // of 4096 m repeats; the dy window of -263 to -249 admits the repetition there. This
            // offset has to agree with the station's position in base_table.
            v.x = static_cast<std::int16_t>(v.x + 16000);
        }
    }
    return parts;
}();

// Beacon tower, 1 m: its shadow, a six-vaned head on a 50 m mast.
constexpr std::array<ShapePart, 9> beacon_tower_parts{
    poly(0x00, {{1097, -150, 0},
                {1086, -200, 0},
                {1073, -200, 0},
                {1040, -260, 0},
                {1043, -320, 0},
                {1077, -320, 0},
                {1110, -260, 0},
                {1107, -200, 0},
                {1090, -200, 0},
                {1103, -150, 0}}),
    poly(0x88, {{1100, -150, 50}, {1117, -160, 80}, {1083, -160, 80}}),
    poly(0x88, {{1100, -150, 50}, {1117, -160, 20}, {1083, -160, 20}}),
    poly(0x88, {{1100, -150, 50}, {1117, -160, 80}, {1135, -160, 50}}),
    poly(0x88, {{1100, -150, 50}, {1117, -160, 20}, {1135, -160, 50}}),
    poly(0x88, {{1100, -150, 50}, {1083, -160, 80}, {1065, -160, 50}}),
    poly(0x88, {{1100, -150, 50}, {1083, -160, 20}, {1065, -160, 50}}),
    poly(0x33, {{1100, -150, 50}, {1103, -150, 0}, {1097, -150, 0}}),
    poly(0x33, {{1100, -150, 50}, {1100, -153, 0}, {1100, -147, 0}}),
};

// Domes, 1/16 m: one flat-topped hexagonal building of seven faces, four times.
constexpr std::array<ShapePart, 7> dome_parts{
    poly(0xC0, {{700, -16600, 266}, {500, -16700, 266}, {500, -16900, 0}, {900, -16700, 0}}),
    poly(0x00, {{500, -16700, 266}, {300, -16600, 266}, {100, -16700, 0}, {500, -16900, 0}}),
    poly(0x33, {{500, -16300, 266},
                {700, -16400, 266},
                {700, -16600, 266},
                {500, -16700, 266},
                {300, -16600, 266},
                {300, -16400, 266}}),
    poly(0xCC, {{700, -16400, 266}, {700, -16600, 266}, {900, -16700, 0}, {900, -16300, 0}}),
    poly(0xC0, {{300, -16400, 266}, {300, -16600, 266}, {100, -16700, 0}, {100, -16300, 0}}),
    poly(0xFF, {{500, -16300, 266}, {700, -16400, 266}, {900, -16300, 0}, {500, -16100, 0}}),
    poly(0xCC, {{300, -16400, 266}, {500, -16300, 266}, {500, -16100, 0}, {100, -16300, 0}}),
};
// The copies stand 1000 units, or 62.5 m, apart in x and y, and their roofs are about 16.6 m high.
// A y of -16500 cannot be taken as it stands: the dy window of 8 to 23 spans one 4096 m repeat on
// the positive side, so that point is seen at 4096 - 1031.25 = 3064.75 m.
constexpr std::array<ShapePart, 28> domes_parts = [] {
    constexpr std::array<std::array<std::int16_t, 2>, 4> offsets{
        {{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}}};
    std::array<ShapePart, 28> parts{};
    std::size_t n = 0;
    // The offsets with the smaller y come first. Depth grows towards smaller y, so the farther
    // pair of buildings is drawn before the nearer pair.
    for (const auto& offset : offsets) {
        for (const ShapePart& face : dome_parts) {
            // Each face is copied before it is moved; dome_parts is constant and has to serve the
            // next offset unchanged.
            ShapePart p = face;
            for (int i = 0; i < p.count; ++i) {
                ShapeVertex& v = p.vertices[static_cast<std::size_t>(i)];
                v.x = static_cast<std::int16_t>(v.x + offset[0]);
                v.y = static_cast<std::int16_t>(v.y + offset[1]);
            }
            // n runs on across both loops and ends at 4 x 7 = 28, exactly the size of parts.
            // Another offset or face needs a larger array, or the constant evaluation fails.
            parts[n++] = p;
        }
    }
    return parts;
}();

// Old landing site, 1/16 m: a landed craft with legs, flag, plaque, footprints
// and rocks.
constexpr std::array<ShapePart, 24> old_landing_site_parts{
    line(0x00, {{-15730, -160, 0},
                {-15710, -80, 0},
                {-15750, -16, 0},
                {-15790, -56, 0},
                {-15830, -16, 0}}),
    poly(0x00, {{-15722, -128, 0},
                {-15710, -142, 0},
                {-15718, -174, 0},
                {-15738, -192, 0},
                {-15750, -178, 0},
                {-15742, -146, 0}}),
    poly(0x88, {{-15710, -80, 24},
                {-15694, -78, 32},
                {-15694, -78, 48},
                {-15710, -80, 56},
                {-15726, -82, 48},
                {-15726, -82, 32}}),
    line(0xFF, {{-15710, -80, 40}, {-15710, -80, 0}}),
    poly(0xCC, {{-15830, 0, 0}, {-15822, -8, 0}, {-15830, -16, 8}, {-15838, -8, 8}}),
    poly(0x88, {{-15790, -40, 0}, {-15782, -48, 0}, {-15790, -56, 8}, {-15798, -48, 8}}),
    poly(0xCC, {{-15750, 0, 0}, {-15742, -8, 0}, {-15750, -16, 8}, {-15758, -8, 8}}),
    poly(0x00, {{-15968, -88, 0},
                {-15984, -152, 0},
                {-16032, -176, 0},
                {-16080, -152, 0},
                {-16080, -104, 0},
                {-16064, -40, 0},
                {-16016, -16, 0},
                {-15968, -40, 0}}),
    line(0x33, {{-16048, -24, 32}, {-16068, -44, 0}, {-16076, -52, 0}}),
    line(0xFF, {{-15952, -24, 32}, {-15932, -44, 0}, {-15924, -52, 0}}),
    line(0xFF, {{-16048, 24, 32}, {-16068, 44, 0}, {-16076, 52, 0}}),
    line(0xFF, {{-15952, 24, 32}, {-15932, 44, 0}, {-15924, 52, 0}}),
    poly(0x30, {{-16048, -24, 64}, {-16048, 24, 64}, {-16048, 24, 32}, {-16048, -24, 32}}),
    poly(0x33, {{-15952, -24, 64}, {-15952, 24, 64}, {-15952, 24, 32}, {-15952, -24, 32}}),
    poly(0x33, {{-16000, 48, 64}, {-16048, 24, 64}, {-16048, 24, 32}, {-16000, 48, 32}}),
    poly(0xFF, {{-16000, 48, 64}, {-15952, 24, 64}, {-15952, 24, 32}, {-16000, 48, 32}}),
    poly(0xCC, {{-16000, 48, 64},
                {-15952, 24, 64},
                {-15952, -24, 64},
                {-16000, -48, 64},
                {-16048, -24, 64},
                {-16048, 24, 64}}),
    poly(0x00, {{-16016, 16, 64}, {-16016, -16, 64}, {-15984, -16, 64}, {-15984, 16, 64}}),
    poly(0x00, {{-15720, 40, 0}, {-15725, 20, 0}, {-15705, 20, 0}, {-15700, 40, 0}}),
    line(0x00, {{-15710, 80, 0}, {-15725, 20, 0}}),
    poly(0xAA, {{-15710, 80, 20}, {-15710, 80, 30}, {-15690, 80, 30}, {-15690, 80, 20}}),
    poly(0x00, {{-15710, 80, 25}, {-15710, 80, 30}, {-15700, 80, 30}, {-15700, 80, 25}}),
    line(0xFF, {{-15700, 80, 25}, {-15690, 80, 25}}),
    line(0xFF, {{-15710, 80, 0}, {-15710, 80, 30}}),
};

// Container, 1/16 m: a square post 5 m high on one corner towards the viewer,
// with its shadow.
constexpr std::array<ShapePart, 6> container_parts{
    poly(0x00, {{-16, 0, 0}, {-56, -160, 0}, {-40, -176, 0}, {-24, -160, 0}, {16, 0, 0}}),
    poly(0x88, {{0, 16, 0}, {-16, 0, 0}, {-16, 0, 80}, {0, 16, 80}}),
    poly(0xAA, {{0, 16, 0}, {16, 0, 0}, {16, 0, 80}, {0, 16, 80}}),
    poly(0xFF, {{0, 16, 80}, {16, 0, 80}, {0, -16, 80}, {-16, 0, 80}}),
    line(0xAA, {{0, 16, 0}, {0, 16, 80}}),
    line(0xFF, {{-16, 0, 80}, {0, 16, 80}, {16, 0, 80}}),
};

// Shadow, 1/16 m: the craft's silhouette on the ground.
constexpr std::array<ShapePart, 1> shadow_parts{
    poly(0x00, {{40, -48, 0},
                {24, -160, 0},
                {-8, -160, 0},
                {0, -256, 0},
                {-56, -352, 0},
                {-120, -352, 0},
                {-128, -256, 0},
                {-72, -160, 0},
                {-104, -160, 0},
                {-88, -48, 0}}),
};

// Headers: scale, collision depth, altitude band (max, min), dx window (max,
// min), dy window (max, min).
const std::array<Shape, shape_count> shapes{{
    {{make_scale(2, 0), 0, all, 8, all, -all, all, -all}, far_crater_parts},
    {{make_scale(1, 3), 0, 1023, 1, all, -all, all, -all}, craters_8m_parts},
    {{make_scale(1, 0), 11, 127, 0, all, -all, all, -all}, craters_1m_parts},
    {{make_scale(0, 4), 176, 7, 0, all, -all, all, -all}, craters_16th_parts},
    {{make_scale(1, 0), 7, 127, 0, 127, -127, 127, -127}, base_marking_parts},
    {{make_scale(0, 4), 112, 7, 0, 7, -7, -249, -263}, station_pad_parts},
    {{make_scale(1, 0), 7, 127, 0, 40, -40, -216, -296}, beacon_tower_parts},
    {{make_scale(0, 4), 112, 7, 0, 7, -7, 7, -7}, home_pad_parts},
    {{make_scale(0, 4), 128, 7, 0, 7, -7, 23, 8}, domes_parts},
    {{make_scale(0, 4), 128, 7, 0, 7, -7, -56, -71}, old_landing_site_parts},
    {{make_scale(0, 4), 64, 3, 0, 3, -3, 3, -3}, container_parts},
    {{make_scale(0, 4), 0, 3, 0, 3, -3, 3, -3}, shadow_parts},
}};

// Positions in the table are whole metres.
constexpr std::int32_t metres(int m) {
    // Positions count 1/256 m, so the high word of a 32-bit position is a block of 256 m, the unit
    // in which the shape windows are tested. A container at 1463 m is stored as 374528.
    return m * 256;
}
// With the position at the origin, dx and dy in set_up_object are simply the craft's own
// coordinates, so the shape's window alone says where the object can be seen. The shadow also
// starts here, but place_shadow overwrites its position in every pass. Its dy is twice the height
// above the contact level, so the window of 3 blocks stops it from 512 m up. Records are drawn in
// table order: craters first, then the bases and sites, the containers, and the shadow last.
constexpr ObjectRecord fixed(std::uint16_t shape) {
    return {shape, 0, 0, 0, 0};
}
// The position is set while the shape is still empty, so draw_objects skips the record until it is
// given a shape id; nothing else is needed to make the container appear. Its window of 3 blocks
// then shows it from less than 1024 m away along x and y.
constexpr ObjectRecord at(int x, int y) {
    return {shape_id::empty, metres(x), metres(y), 0, 0};
}

} // namespace

// The shape's header decides whether set_up_object accepts it, and its highest altitude block is
// tied to its unit. Blocks 7, 127 and 1023 are the last at which the altitude still fits 16 signed
// bits in units of 1/16 m, 1 m and 8 m: block 7 ends at 2048 m, which is 32768 sixteenths. With a
// higher limit rz would wrap and the ground would appear above the craft. The far craters start at
// block 8, just where the 1/16 m field stops.
const Shape& shape_of(std::uint16_t id) {
    // Ids count from 1, so the order of shapes has to follow the shape_id values. The index is not
    // checked: an id outside 1 to shape_count must not be passed in.
    return shapes[static_cast<std::size_t>(id - 1)];
}

// Records 0..9 fixed objects, all stored at the origin (the shape windows pick
// the repetition that is seen); 10..137 the cargo containers, empty until a
// cargo mission gives them a shape; 138 the shadow; then the end marker.
std::array<ObjectRecord, object_count + 1> object_table{{
    fixed(shape_id::far_craters),
    fixed(shape_id::craters_8m),
    fixed(shape_id::craters_1m),
    fixed(shape_id::craters_16th),
    fixed(shape_id::base_markings),
    fixed(shape_id::station_pad),
    fixed(shape_id::beacon_tower),
    fixed(shape_id::home_pad),
    fixed(shape_id::domes),
    fixed(shape_id::old_landing_site),
    // clang-format off
    // 10-41
    at(1463, -1546), at(950, -3147), at(590, -5822), at(1665, -7129),
    at(2702, -1878), at(3456, -2612), at(2513, -4938), at(2434, -7523),
    at(4896, -424), at(5143, -3912), at(5380, -4490), at(5440, -7412),
    at(6900, -345), at(7915, -3140), at(6390, -5175), at(7343, -6223),
    at(-1263, -1920), at(-430, -2960), at(-215, -5422), at(-2214, -6729),
    at(-2402, -1478), at(-3756, -3112), at(-2713, -4438), at(-2134, -7123),
    at(-4296, -224), at(-5443, -3612), at(-5380, -4190), at(-5840, -7412),
    at(-6700, -1345), at(-7315, -3840), at(-6190, -4775), at(-6443, -6823),
    // 42-73
    at(-1463, 920), at(-430, 3160), at(-215, 5622), at(-1914, 7129),
    at(-2402, 1578), at(-3156, 3112), at(-3313, 4438), at(-2134, 6823),
    at(-4296, 724), at(-5543, 3612), at(-4980, 4490), at(-5840, 7712),
    at(-6700, 1745), at(-7515, 3840), at(-6190, 4775), at(-7543, 6823),
    at(1963, 720), at(430, 2960), at(215, 5222), at(1914, 6729),
    at(3102, 1478), at(3156, 3712), at(3813, 4438), at(2134, 7323),
    at(4296, 2324), at(5543, 3612), at(4980, 4190), at(5840, 7212),
    at(6700, 1345), at(7515, 3840), at(6190, 5175), at(7543, 6823),
    // 74-105
    at(1463, -8920), at(430, -10960), at(215, -13422), at(1914, -14729),
    at(2402, -9478), at(3156, -11112), at(3813, -12438), at(2134, -15123),
    at(4296, -8224), at(5543, -11612), at(4980, -12190), at(5840, -15712),
    at(6700, -9345), at(7315, -11840), at(6190, -12775), at(7543, -14823),
    at(-1463, -8920), at(-430, -10960), at(-215, -13422), at(-1914, -14729),
    at(-2402, -9478), at(-3156, -11112), at(-3813, -12438), at(-2134, -15123),
    at(-4296, -8224), at(-5543, -11612), at(-4980, -12190), at(-5840, -15712),
    at(-6700, -9345), at(-7315, -11840), at(-6190, -12775), at(-7543, -14823),
    // 106-137
    at(-1463, 8920), at(-430, 10960), at(-215, 13422), at(-1914, 14729),
    at(-2402, 9478), at(-3156, 11112), at(-3813, 12438), at(-2134, 15123),
    at(-4296, 8224), at(-5543, 11612), at(-4980, 12190), at(-5840, 15712),
    at(-6700, 9345), at(-7315, 11840), at(-6190, 12775), at(-7543, 14823),
    at(1463, 8920), at(430, 10960), at(215, 13422), at(1914, 14729),
    at(2402, 9478), at(3156, 11112), at(3813, 12438), at(2134, 15123),
    at(4296, 8224), at(5543, 11612), at(4980, 12190), at(5840, 15712),
    at(6700, 9345), at(7315, 11840), at(6190, 12775), at(7543, 14823),
    // clang-format on
    // 138: the shadow, placed under the craft by every object pass
    fixed(shape_id::shadow),
    // end marker
    fixed(shape_id::end_of_table),
}};

// Home base (0, 0) radius 500 m; station (1000 m, -65536 m) radius 100 m; end.
const std::array<std::uint8_t, 3 * base_entry_size> base_table{
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, //
    0xE8, 0x03, 0x00, 0x00, 0x00, 0xFF, 0x64, 0x00, //
    0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, //
};

} // namespace view
