#pragma once
// The flight state: the one record of game variables shared by the tick handler,
// the frame loop, the view and the panel. Units: positions in 1/256 m, velocities
// in 1/4096 m/s, accelerations in 1/256 m/s^2, pitch in 0.3 degree, roll in
// 0.5 degree, fuel in 1/32700 of a full tank.
#include <cstdint>
#include <string>
#include <string_view>

namespace flight {

// Every field once: type, name, value at program start. The list drives the
// record itself, the reset, the JSON dump and the harness's "set" by name.
#define KESTRANO_FLIGHT_FIELDS(X)                                                                  \
    /* kinematics */                                                                               \
    X(std::int32_t, pos_x, 0)                                                                      \
    X(std::int32_t, pos_y, 0)                                                                      \
    X(std::int32_t, altitude, 0)                                                                   \
    X(std::int32_t, vel_x, 0)                                                                      \
    X(std::int32_t, vel_y, 0)                                                                      \
    X(std::int32_t, vel_z, 0)                                                                      \
    X(std::int16_t, accel_x, 0)                                                                    \
    X(std::int16_t, accel_y, 0)                                                                    \
    X(std::int16_t, accel_z, 0)                                                                    \
    X(std::int16_t, pitch, 0)                                                                      \
    X(std::int16_t, roll, 0)                                                                       \
    /* engine, fuel and dynamics terms */                                                          \
    X(std::uint8_t, engine_on, 0)                                                                  \
    X(std::uint8_t, throttle, 0)                                                                   \
    X(std::int16_t, fuel, 0)                                                                       \
    X(std::uint8_t, fuel_percent, 0)                                                               \
    X(std::uint16_t, engine_time, 0)                                                               \
    X(std::int16_t, thrust_accel, 0)                                                               \
    X(std::int16_t, radius, 6400)                                                                  \
    X(std::uint16_t, gravity, 0)                                                                   \
    X(std::int16_t, centrifugal, 0)                                                                \
    X(std::int16_t, coriolis, 0)                                                                   \
    /* ground, landing and end of flight */                                                        \
    X(std::uint8_t, on_ground, 0)                                                                  \
    X(std::uint8_t, has_flown, 0)                                                                  \
    X(std::uint8_t, crashed, 0)                                                                    \
    X(std::uint8_t, hard_landing, 0)                                                               \
    X(std::uint8_t, exit_request, 0)                                                               \
    X(std::uint16_t, warn_divisor, 0)                                                              \
    /* cargo and refuelling */                                                                     \
    X(std::uint8_t, cargo_mode, 0)                                                                 \
    X(std::uint8_t, loading, 0)                                                                    \
    X(std::uint8_t, cargo_count, 0)                                                                \
    X(std::uint8_t, payload_mass, 0)                                                               \
    X(std::uint8_t, refuelling, 0)                                                                 \
    X(std::int16_t, refuel_target, 0)                                                              \
    X(std::int16_t, refuel_delay, 0)                                                               \
    X(std::int16_t, score, 0)                                                                      \
    X(std::int16_t, high_score, 0)                                                                 \
    /* panel refresh and attitude-limit flags */                                                   \
    X(std::uint8_t, pos_row_drawn, 0)                                                              \
    X(std::uint8_t, vel_row_drawn, 0)                                                              \
    X(std::uint8_t, fuel_row_drawn, 0)                                                             \
    X(std::uint8_t, msg_drawn_a, 0)                                                                \
    X(std::uint8_t, msg_drawn_b, 0)                                                                \
    X(std::uint8_t, pitch_limit_hit, 0)                                                            \
    X(std::uint8_t, roll_limit_hit, 0)                                                             \
    X(std::uint8_t, roll_locked, 0)                                                                \
    /* game flow */                                                                                \
    X(std::uint8_t, paused, 0)                                                                     \
    X(std::uint8_t, demo_counter, 0)                                                               \
    X(std::int8_t, frame_watchdog, 32)                                                             \
    X(std::uint8_t, radar_on, 0)                                                                   \
    X(std::uint8_t, frame_state, 0)                                                                \
    /* timing and randomness */                                                                    \
    X(std::uint8_t, sub_tick, 0)                                                                   \
    X(std::int8_t, tick_divider, 1)                                                                \
    X(std::uint16_t, random_word, 0x0C54)                                                          \
    X(std::uint16_t, pit_count_top, 14105)                                                         \
    X(std::uint16_t, pit_count_bottom, 5630)                                                       \
    /* dust specks */                                                                              \
    X(std::uint16_t, dust_count, 0)                                                                \
    X(std::uint16_t, dust_limit, 0)                                                                \
    X(std::uint16_t, dust_count_drawn, 0)                                                          \
    X(std::uint16_t, dust_limit_drawn, 0)                                                          \
    X(std::uint16_t, dust_seed, 0)                                                                 \
    /* joystick calibration */                                                                     \
    X(std::uint8_t, joystick_present, 0)                                                           \
    X(std::uint16_t, joystick_timeout, 136)                                                        \
    X(std::uint16_t, joy_x_far_low, 0)                                                             \
    X(std::uint16_t, joy_x_low, 0)                                                                 \
    X(std::uint16_t, joy_x_high, 0)                                                                \
    X(std::uint16_t, joy_x_far_high, 0)                                                            \
    X(std::uint16_t, joy_y_far_low, 0)                                                             \
    X(std::uint16_t, joy_y_low, 0)                                                                 \
    X(std::uint16_t, joy_y_high, 0)                                                                \
    X(std::uint16_t, joy_y_far_high, 0)

struct FlightState {
#define KESTRANO_DECLARE_FIELD(type, name, start) type name = start;
    KESTRANO_FLIGHT_FIELDS(KESTRANO_DECLARE_FIELD)
#undef KESTRANO_DECLARE_FIELD
};

// The one instance, shared by the frame loop and the tick handler.
extern FlightState state;

constexpr std::int16_t planet_radius = 6400; // blocks of 256 m
constexpr std::int16_t fuel_per_percent = 326;
constexpr std::uint16_t steps_per_minute = 480;
constexpr std::int16_t full_fuel = 32700;         // 7FBCh
constexpr std::int32_t contact_altitude = 0x0A00; // 10 m

// Reset for a new flight: the listed fields become 0, all others keep their values.
void reset_for_flight(FlightState& s);

// Write the record as a JSON object of its fields, with their signed or unsigned values.
std::string to_json(const FlightState& s);

// Set one field by name from a decimal value (taken modulo the field's width).
// Returns false when no field has that name.
bool set_field(FlightState& s, std::string_view name, long long value);

// Whether a field has this name (the harness checks scripts with it).
bool has_field(std::string_view name);

} // namespace flight
