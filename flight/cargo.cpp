#include "flight/cargo.h"

#include <cstdint>

#include "flight/flight_state.h"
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

void cargo_step() {}
void refuel_request() {}
void refuel_step() {}
} // namespace flight
