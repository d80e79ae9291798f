#pragma once
// Fixed-point trigonometry and the per-frame view geometry.
#include <string>

namespace view {
// The per-frame view quantities as a JSON object, for the harness.
std::string view_json();
} // namespace view
