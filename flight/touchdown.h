#pragma once
// Touchdown judgement and the descent warning.
namespace flight {
void check_contact();
void update_descent_warning();
} // namespace flight
