#pragma once
// Touchdown judgement and the descent warning.
namespace flight {
// Contact with the ground and the verdict: good, hard or crash (end of each
// integration step).
void check_contact();
// warn_divisor: the pip tone while the present sink rate threatens an impact
// (frame loop, after the fuel gauge).
void update_descent_warning();
} // namespace flight
