/*
 * Runs the game as a cycle of screens and flights. frame_loop calls flight_pass once per frame
 * until its PassOutcome says which screen comes next or that the program should end. A pass first
 * checks the reasons to stop, then steps the flight in the shared flight::state, draws and
 * presents the frame, and handles a crash or hard landing last.
 */
#include "startup/frame_loop.h"

#include "display/driver_table.h"
#include "display/dust.h"
#include "flight/cargo.h"
#include "flight/dynamics.h"
#include "flight/flight_state.h"
#include "flight/touchdown.h"
#include "instruments/panel.h"
#include "platform/machine.h"
#include "startup/demo.h"
#include "startup/mission.h"
#include "startup/screens.h"
#include "startup/sequences.h"
#include "view/ground.h"
#include "view/objects.h"

namespace startup {

namespace {

// Altitude limit: the upper 16 bits of `altitude` at or above this end the flight.
constexpr std::int16_t altitude_limit = 25391; // 632Fh

enum class PassOutcome { next_pass, between_games, mission_choice, exit };

// The reason goes into the JSON text unescaped, so it must hold no quotes or backslashes.
void end_flight(const char* reason) {
    platform::set_flight_active(false);
    std::string extra = "\"reason\":\"";
    extra += reason;
    extra += "\"";
    platform::trace_event("flight_end", extra);
}

// One pass of a flight: the checks of its head, then the frame.
PassOutcome flight_pass() {
    flight::FlightState& s = flight::state;
    s.frame_watchdog = 32;
    platform::frame_pass_head();
    if (s.exit_request == 1) {
        end_flight("escape");
        return PassOutcome::between_games;
    }
    if (s.exit_request != 0) {
        return PassOutcome::exit;
    }
    // Altitude counts 1/256 metre, so 25391 in the upper word means 25391 * 256 = 6,500,096
    // metres.
    if (static_cast<std::int16_t>(s.altitude >> 16) >= altitude_limit) {
        end_flight("altitude");
        return PassOutcome::between_games;
    }
    if (s.demo_counter != 0) {
        demonstration_step();
        // Each pass on the ground takes 1 off the counter. From 50, the landed craft gets 19 more
        // frames and the 20th pass ends the demonstration.
        if (s.demo_counter <= 30) {
            end_flight("demonstration");
            title_screen();
            return PassOutcome::mission_choice;
        }
    }
    flight::cargo_step();
    flight::compute_accelerations();
    flight::update_fuel_gauge();
    display::dust_parameters();
    flight::update_descent_warning();
    view::draw_ground();
    view::draw_objects();
    instruments::panel_update();
    // The time the emulated machine takes to draw one frame.
    platform::frame_done();
    display::driver.draw_radar();
    display::driver.present_frame();
    if (s.crashed == 1) {
        crash_sequence();
        end_flight("crash");
        return PassOutcome::between_games;
    }
    if (s.hard_landing == 1) {
        hard_landing_sequence();
        // Cleared so that the next pass does not play the sequence again.
        s.hard_landing = 0;
    }
    return PassOutcome::next_pass;
}

} // namespace

void frame_loop() {
    platform::enable_interrupts();
    title_screen();
    bool show_between_games = true;
    for (;;) {
        if (show_between_games) {
            between_games_screen();
        }
        mission_choice();
        PassOutcome outcome = PassOutcome::next_pass;
        while (outcome == PassOutcome::next_pass) {
            outcome = flight_pass();
        }
        if (outcome == PassOutcome::exit) {
            platform::set_flight_active(false);
            return;
        }
        // After a demonstration the title has already been shown, and the loop goes straight to
        // the mission choice.
        show_between_games = outcome == PassOutcome::between_games;
    }
}

} // namespace startup
