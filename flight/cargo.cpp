#include "flight/cargo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "flight/controls.h"
#include "flight/flight_state.h"
#include "flight/sound.h"
#include "startup/arith.h"
#include "view/world.h"

namespace flight {
// Mission start: every container record gets the container shape (cargo
// missions) or none, its score value cleared, and a move of up to 512 m in X and
// Y taken from random_word, which turns through all 16 bits over the 128
// records and so ends as it began. The moves add up from mission to mission.
void set_up_containers(bool with_shapes) {
    std::uint16_t word = state.random_word;
    for (int i = 0; i < view::container_count; ++i) {
        view::ObjectRecord& r =
            view::object_table[static_cast<std::size_t>(view::first_container + i)];
        r.shape = with_shapes ? view::shape_id::container : view::shape_id::empty;
        r.points = 0;
        r.spare = 0;
        word = static_cast<std::uint16_t>((word << 1) | (word >> 15));
        const auto low = static_cast<std::int8_t>(word & 0xFF);
        const auto high = static_cast<std::int8_t>(word >> 8);
        r.x = arith::add32(r.x, low * 1024);
        r.y = arith::add32(r.y, high * 1024);
    }
    state.random_word = word;
}

namespace {

constexpr std::int16_t transfer_rate = 800;       // fuel units per work tick
constexpr std::int16_t fuel_per_container = 6500; // what one unloaded container pays
constexpr std::int32_t pull_step = 512;           // 2 m a frame
constexpr std::int32_t reach_m = 100;             // containers further ahead are not seen
constexpr std::int32_t load_distance_m = 9;       // at or under this, a container is taken in
constexpr std::uint16_t side_pull_min_m = 3;      // closer sideways than this: forward pull only
constexpr std::uint8_t mass_per_container = 10;

// A signed 24-bit little-endian field of a base-table entry.
std::int32_t base_coordinate(const std::uint8_t* b) {
    const std::uint32_t raw = b[0] | (b[1] << 8) | (static_cast<std::uint32_t>(b[2]) << 16);
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

// Whether a whole-metre coordinate lies within `radius` of a base coordinate: the
// 24-bit difference must have a top byte of 0 (then its low word is the distance)
// or FFh (then the complement of its low word is, one short of the true distance).
bool within(std::int32_t craft_m, std::int32_t base_m, std::uint16_t radius) {
    const std::uint32_t d =
        static_cast<std::uint32_t>(craft_m) - static_cast<std::uint32_t>(base_m);
    const auto top = static_cast<std::uint8_t>(d >> 16);
    const auto low = static_cast<std::uint16_t>(d);
    std::uint16_t m = 0;
    if (top == 0x00) {
        m = low;
    } else if (top == 0xFF) {
        m = static_cast<std::uint16_t>(~low);
    } else {
        return false;
    }
    return m <= radius;
}

// The first base whose square holds the craft, or none.
bool at_a_base() {
    const std::int32_t x = arith::sar32(state.pos_x, 8);
    const std::int32_t y = arith::sar32(state.pos_y, 8);
    for (std::size_t e = 0; e + view::base_entry_size <= view::base_table.size();
         e += view::base_entry_size) {
        const std::uint8_t* b = &view::base_table[e];
        if (b[2] == 0x80) {
            break;
        }
        const auto radius = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
        if (within(x, base_coordinate(b), radius) && within(y, base_coordinate(b + 3), radius)) {
            return true;
        }
    }
    return false;
}

void finish_refuel(FlightState& s) {
    s.engine_time = 0;
    s.has_flown = s.cargo_mode;
    s.refuelling = 0;
    s.fuel_row_drawn = 0;
}

} // namespace

// While loading: every container ahead within reach and inside the 45-degree
// cone is pulled 2 m nearer (and 2 m sideways towards the craft) each frame and
// taken on board once 9 m or less ahead. Its value is fixed when first seen: the
// nearer, the more. Loading stops when nothing is in reach or the engine runs.
void cargo_step() {
    FlightState& s = state;
    if (s.loading == 0) {
        return;
    }
    const bool engine_running = s.engine_on != 0;
    std::uint8_t found = 0;
    for (int i = 0; i < view::container_count; ++i) {
        view::ObjectRecord& r =
            view::object_table[static_cast<std::size_t>(view::first_container + i)];
        if (r.shape == view::shape_id::empty) {
            continue;
        }
        const std::int32_t dy = arith::sub32(s.pos_y, r.y);
        const std::int32_t ahead_m = arith::sar32(dy, 8);
        if (dy < 0 || ahead_m >= reach_m) {
            continue;
        }
        const std::int32_t dx = arith::sub32(s.pos_x, r.x);
        const std::int32_t block = arith::sar32(dx, 16);
        if (block != 0 && block != -1) {
            continue;
        }
        const auto low = static_cast<std::uint16_t>(dx);
        const std::uint16_t m = block == 0 ? low : static_cast<std::uint16_t>(0u - low);
        const std::int32_t side = dx >= 0 ? 1 : -1;
        const std::uint16_t side_m = m >> 8;
        if (side_m >= ahead_m) {
            continue;
        }
        found = 1;
        if (r.points == 0) {
            r.points = static_cast<std::uint8_t>(10 - ahead_m / 10);
        }
        if (ahead_m <= load_distance_m) {
            r.shape = view::shape_id::empty;
            s.cargo_count = static_cast<std::uint8_t>(s.cargo_count + 1);
            s.score = arith::add16(s.score, static_cast<std::int16_t>(r.points | (r.spare << 8)));
            s.payload_mass = static_cast<std::uint8_t>(s.payload_mass + mass_per_container);
            beep();
        } else {
            r.y = arith::add32(r.y, pull_step);
            if (side_m >= side_pull_min_m) {
                r.x = arith::add32(r.x, side * pull_step);
            }
        }
    }
    s.loading = engine_running ? 0 : found;
}

// Key R on the ground with the engine off. At a base the transfer starts towards
// a full tank; in a cargo mission after a flight the fuel comes only from the
// containers on board, and with none on board the request is refused (the cargo
// line shows it). Away from every base nothing happens.
void request_refuel() {
    FlightState& s = state;
    if (!at_a_base()) {
        return;
    }
    s.refuelling = 1;
    s.refuel_target = full_fuel;
    if (s.cargo_mode != 0 && s.has_flown != 0) {
        if (s.cargo_count == 0) {
            s.cargo_mode = 2;
            s.refuelling = 0;
            take_over();
            return;
        }
        s.refuel_delay = 0;
        s.refuel_target = 0;
    }
    beep();
    take_over();
}

// Every work tick while refuelling: up to 800 units flow towards the target. Once
// it is reached, a cargo mission waits out the delay, then unloads the next
// container, each worth 6500 units and as long a wait whether they fit or not.
void refuel_transfer() {
    FlightState& s = state;
    if (s.refuelling != 1) {
        return;
    }
    const std::int16_t short_by = arith::sub16(s.refuel_target, s.fuel);
    if (short_by > 0) {
        s.fuel = arith::add16(s.fuel, std::min(short_by, transfer_rate));
        return;
    }
    if (s.cargo_mode == 0) {
        finish_refuel(s);
        return;
    }
    if (s.refuel_delay > 0) {
        s.refuel_delay = arith::sub16(s.refuel_delay, transfer_rate);
        return;
    }
    if (s.cargo_count == 0) {
        finish_refuel(s);
        return;
    }
    s.cargo_count = static_cast<std::uint8_t>(s.cargo_count - 1);
    s.payload_mass = static_cast<std::uint8_t>(s.payload_mass - mass_per_container);
    const std::int16_t room = arith::sub16(full_fuel, s.fuel);
    if (room <= 0) {
        s.refuel_delay = fuel_per_container;
    } else if (room > fuel_per_container) {
        s.refuel_target = arith::add16(s.fuel, fuel_per_container);
    } else {
        s.refuel_delay = static_cast<std::int16_t>(fuel_per_container - room);
        s.refuel_target = full_fuel;
    }
}
} // namespace flight
