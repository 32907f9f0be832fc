// The walk of module PROB over its interface elements (type names FD...):
// the k-th interface element in element order owns the point entries
// (k - 1) NPC + 1 .. k NPC of every per-point array and the stress entries
// (k - 1) NSC + 1 .. k NSC, NPC and NSC words 1 and 2 of tact2.  Every walk
// steps over every interface element's blocks, stiff or soft.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cstdint>
#include <string>

namespace voran::prob_walk {

inline bool interface_type(const std::string &type) { return type.compare(0, 2, "FD") == 0; }
inline bool solid_type(const std::string &type) { return type.compare(0, 2, "MB") == 0; }

inline FView<int32_t> group_kprop(FView<int32_t> kprop, int32_t g) { return kprop.at(int64_t{g - 1} * elem.ncg + 1); }
inline FView<double> group_vprop(FView<double> vprop, int32_t g) {
    return vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
}

// Offsets of the blocks of one interface element in the per-point and
// per-stress arrays.
struct Offsets {
    int64_t point = 0, stress = 0;
};

// Calls f(ie, offsets) for every interface element, in element order.
template <class F> void for_each_interface(FView<std::string> ktype, F f) {
    const int32_t npc = tact2.word(1), nsc = tact2.word(2);
    Offsets o{-int64_t{npc}, -int64_t{nsc}};
    for (int32_t ie = 1; ie <= elem.nelt; ++ie) {
        if (!interface_type(ktype(ie))) continue;
        o.point += npc;
        o.stress += nsc;
        f(ie, o);
    }
}

// The budget check of the middle point of interface ie when fibres are
// modelled: both solid neighbours must still have a crack to give; both
// give one when they have.  A missing neighbour has none.
inline bool budget_check(FView<int32_t> kmail, FView<int32_t> kvois, int32_t ie) {
    const int32_t a = kmail(2 * int64_t{ie} - 1), b = kmail(2 * int64_t{ie});
    if (a < 1 || b < 1 || kvois(a) == 0 || kvois(b) == 0) return false;
    --kvois(a);
    --kvois(b);
    return true;
}

// The normal opening of point p (1 to 3) of an FDQ6 from its nodal values u
// (x, y per node) and the point normals n (2 per point): point 1 pairs the
// nodes 1 and 4, point 2 the nodes 5 and 6, point 3 the nodes 2 and 3;
// VUN = (u(upper) - u(lower)) . n.
inline double normal_opening(FView<double> u, FView<double> n, int32_t p) {
    static constexpr int32_t lower[3] = {1, 5, 2}, upper[3] = {4, 6, 3};
    const int32_t a = lower[p - 1], b = upper[p - 1];
    const double dx = u(2 * b - 1) - u(2 * a - 1), dy = u(2 * b) - u(2 * a);
    return dx * n(2 * p - 1) + dy * n(2 * p);
}

} // namespace voran::prob_walk
