/*
 * Holds the single flight record, clears part of it for a new flight and gives access to its
 * fields by name. The text functions expand the field list from the header, so they follow any
 * change to it, while the reset is written out by hand.
 */
#include "flight/flight_state.h"

namespace flight {

FlightState state;

// A field added to the list keeps its value from one flight to the next until it gets a line here.
// Scores, joystick calibration, tick counters and the random word are among those kept.
void reset_for_flight(FlightState& s) {
    s.paused = 0;
    s.cargo_mode = 0;
    s.radar_on = 0;
    s.loading = 0;
    s.refuelling = 0;
    s.cargo_count = 0;
    s.payload_mass = 0;
    s.on_ground = 0;
    s.frame_state = 0;
    s.has_flown = 0;
    s.warn_divisor = 0;
    s.exit_request = 0;
    s.crashed = 0;
    s.hard_landing = 0;
    s.engine_on = 0;
    s.msg_drawn_b = 0;
    s.pos_row_drawn = 0;
    s.vel_row_drawn = 0;
    s.fuel_row_drawn = 0;
    s.pitch_limit_hit = 0;
    s.roll_limit_hit = 0;
    s.roll_locked = 0;
    s.accel_x = 0;
    s.accel_y = 0;
    s.accel_z = 0;
    s.pos_x = 0;
    s.pos_y = 0;
    s.altitude = 0;
    s.vel_x = 0;
    s.vel_y = 0;
    s.vel_z = 0;
    s.pitch = 0;
    s.roll = 0;
    s.fuel = 0;
    s.engine_time = 0;
    s.fuel_percent = 0;
    s.throttle = 0;
}

namespace {

// long long holds the full range of each field type, signed or unsigned, so one conversion to text
// serves them all.
template <typename T>
long long as_number(T v) {
    return static_cast<long long>(v);
}

template <typename T>
void store(T& field, long long value) {
    // Modulo the field's width, as a store of the low bytes would do.
    using U = std::make_unsigned_t<T>;
    // Going through the unsigned type cuts the value to the field's width: 300 stored in an 8-bit
    // unsigned field becomes 44, and 200 in a signed one becomes -56.
    field = static_cast<T>(static_cast<U>(static_cast<unsigned long long>(value)));
}

} // namespace

std::string to_json(const FlightState& s) {
    std::string out = "{";
    bool first = true;
// Fields appear in list order. Names are plain identifiers and need no escaping.
#define KESTRANO_JSON_FIELD(type, name, start)                                                     \
    if (!first)                                                                                    \
        out += ",";                                                                                \
    first = false;                                                                                 \
    out += "\"" #name "\":";                                                                       \
    out += std::to_string(as_number(s.name));
    KESTRANO_FLIGHT_FIELDS(KESTRANO_JSON_FIELD)
#undef KESTRANO_JSON_FIELD
    out += "}";
    return out;
}

// Only the named field changes; values derived from it stay old until their own code runs, as
// fuel_percent does after fuel is set.
bool set_field(FlightState& s, std::string_view name, long long value) {
#define KESTRANO_SET_FIELD(type, fname, start)                                                     \
    if (name == #fname) {                                                                          \
        store(s.fname, value);                                                                     \
        return true;                                                                               \
    }
    KESTRANO_FLIGHT_FIELDS(KESTRANO_SET_FIELD)
#undef KESTRANO_SET_FIELD
    return false;
}

bool has_field(std::string_view name) {
#define KESTRANO_HAS_FIELD(type, fname, start)                                                     \
    if (name == #fname)                                                                            \
        return true;
    KESTRANO_FLIGHT_FIELDS(KESTRANO_HAS_FIELD)
#undef KESTRANO_HAS_FIELD
    return false;
}

} // namespace flight
