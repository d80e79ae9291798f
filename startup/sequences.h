#pragma once
// The end-of-flight sequences that flash the crash picture.
namespace startup {
void crash_sequence();
void hard_landing_sequence();
} // namespace startup
