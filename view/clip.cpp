// Clipping of one part to the view pyramid, one plane at a time.
#include "view/clip.h"

#include "display/line_state.h"
#include "startup/arith.h"

namespace view {

VertexList vertex_list;

namespace {

using arith::idiv32;
using arith::mul16;
using arith::neg16;
using arith::s16;
using arith::s32;
using arith::sub16;
using arith::sub32;

VertexList scratch;

// The five planes in clipping order. For the side planes s x u <= depth, u is x
// (right s = +1, left s = -1) or height (top s = +1, bottom s = -1).
enum class Plane { near, right, top, left, bottom };

bool inside(Plane plane, const ViewVertex& v) {
    switch (plane) {
    case Plane::near:
        return v.depth >= near_depth;
    case Plane::right:
        return v.x <= v.depth;
    case Plane::top:
        return v.height <= v.depth;
    case Plane::left:
        return neg16(v.x) <= v.depth;
    case Plane::bottom:
        return neg16(v.height) <= v.depth;
    }
    return true;
}

// Near plane: the point at depth 5 on P..V, measured back from V. An
// overflowing quotient counts as 0.
ViewVertex near_crossing(const ViewVertex& p, const ViewVertex& v) {
    const s16 d_depth = sub16(v.depth, p.depth);
    const s16 behind = sub16(v.depth, near_depth);
    const auto along = [&](s16 pc, s16 vc) {
        const arith::DivResult q = idiv32(mul16(behind, sub16(vc, pc)), d_depth);
        return sub16(vc, q.overflowed() ? s16{0} : q.quotient);
    };
    return {along(p.x, v.x), near_depth, along(p.height, v.height)};
}

// Side plane s x u = depth: the depth Q at the crossing from the two products,
// then the other coordinate w by proportion along u (or along depth when u does
// not change).
ViewVertex side_crossing(Plane plane, const ViewVertex& p, const ViewVertex& v) {
    const bool on_x = plane == Plane::right || plane == Plane::left;
    const bool negative = plane == Plane::left || plane == Plane::bottom;
    const s16 pu = on_x ? p.x : p.height;
    const s16 vu = on_x ? v.x : v.height;
    const s16 pw = on_x ? p.height : p.x;
    const s16 vw = on_x ? v.height : v.x;
    const s16 du = sub16(vu, pu);
    const s16 dw = sub16(vw, pw);
    const s16 d_depth = sub16(v.depth, p.depth);
    const s16 s_pu = negative ? neg16(pu) : pu;
    const s16 s_du = negative ? neg16(du) : du;

    const s32 numerator = sub32(mul16(s_pu, d_depth), mul16(s_du, p.depth));
    const s16 q = idiv32(numerator, sub16(d_depth, s_du)).quotient;
    const s16 iu = negative ? neg16(q) : q;
    s16 iw;
    if (du != 0) {
        iw = arith::add16(pw, idiv32(mul16(dw, sub16(iu, pu)), du).quotient);
    } else {
        s16 g = sub16(q, p.depth);
        if (g == 0) {
            g = 1;
        }
        iw = arith::add16(pw, idiv32(mul16(dw, g), d_depth).quotient);
    }
    ViewVertex i;
    i.depth = q;
    if (on_x) {
        i.x = iu;
        i.height = iw;
    } else {
        i.height = iu;
        i.x = iw;
    }
    return i;
}

ViewVertex crossing(Plane plane, const ViewVertex& p, const ViewVertex& v) {
    return plane == Plane::near ? near_crossing(p, v) : side_crossing(plane, p, v);
}

// One pass: keeps what lies inside the plane, replacing a vertex that leaves by
// the crossing and inserting the crossing before a vertex that comes back.
void clip_against(Plane plane, bool closed) {
    const VertexList& in = vertex_list;
    scratch.clear();
    ViewVertex p = closed ? in.nodes[static_cast<std::size_t>(in.count - 1)] : in.nodes[0];
    bool p_inside = inside(plane, p);
    for (int k = 0; k < in.count; ++k) {
        const ViewVertex& v = in.nodes[static_cast<std::size_t>(k)];
        const bool v_inside = inside(plane, v);
        if (p_inside && v_inside) {
            scratch.append(v);
        } else if (p_inside) {
            scratch.append(crossing(plane, p, v));
        } else if (v_inside) {
            scratch.append(crossing(plane, p, v));
            scratch.append(v);
        }
        p = v;
        p_inside = v_inside;
    }
    vertex_list.count = scratch.count;
    for (int k = 0; k < scratch.count; ++k) {
        vertex_list.nodes[static_cast<std::size_t>(k)] = scratch.nodes[static_cast<std::size_t>(k)];
    }
}

} // namespace

void clip_part() {
    const bool closed = display::outline_mode == 0;
    for (Plane plane : {Plane::near, Plane::right, Plane::top, Plane::left, Plane::bottom}) {
        if (vertex_list.empty()) {
            return;
        }
        clip_against(plane, closed);
    }
    if (closed && !vertex_list.empty()) {
        vertex_list.append(vertex_list.nodes[0]);
    }
}

} // namespace view
