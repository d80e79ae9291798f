#pragma once
// The vertex list of the current part and the clipper that cuts it to the view
// pyramid: depth >= 5 in front, |x| <= depth and |height| <= depth at the sides.
#include <array>
#include <cstdint>

namespace view {

// A vertex in view space, in the shape's unit: x to the right, depth ahead,
// height up. After projection (emit.h) x holds the view column and depth the
// view row.
struct ViewVertex {
    std::int16_t x = 0;
    std::int16_t depth = 0;
    std::int16_t height = 0;
};

// The current part's vertices in order. A part has at most 10 vertices; each of
// the five cuts adds at most one node per crossing, and a polygon gets its
// closing copy, which all fits in the fixed storage.
struct VertexList {
    static constexpr int capacity = 192;
    std::array<ViewVertex, capacity> nodes{};
    int count = 0;

    void clear() { count = 0; }
    void append(const ViewVertex& v) {
        if (count < capacity) {
            nodes[static_cast<std::size_t>(count++)] = v;
        }
    }
    bool empty() const { return count == 0; }
};

extern VertexList vertex_list;

// The near plane's depth, in shape units.
constexpr std::int16_t near_depth = 5;

// Clips vertex_list in place against the near, right, top, left and bottom
// planes, in that order, as a closed polygon (outline_mode 0) or an open outline
// (outline_mode 1). Afterwards the list is empty or holds the visible part; a
// polygon ends with a copy of its first vertex.
void clip_part();

} // namespace view
