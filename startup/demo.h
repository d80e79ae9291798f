#pragma once
// The demonstration pilot.
namespace startup {
void demonstration_step();
} // namespace startup
