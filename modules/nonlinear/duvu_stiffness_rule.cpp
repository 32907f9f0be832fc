// When module DUVU assembles and factorises its matrix again, and with which
// element stiffness (calrig); the equations that the convergence accelerator
// leaves alone (calckj).
#include "modules/nonlinear/duvu.hpp"

#include "fe/mesh_queries.hpp"

#include <string_view>

namespace voran {

void calrig(int32_t incr, int32_t it, int32_t iact, int32_t tibrex, int32_t &tangent, int32_t damage,
            int32_t ejoin1, int32_t ejoin2, int32_t imet, int32_t per_increment, int32_t nclnz, int32_t &icod,
            int32_t &irig, int32_t &iflim) {
    const bool very_first = it == 1 && incr == 1;
    icod = 2;
    irig = 0;
    iflim = 0;
    if (it <= 1 && incr <= 1) {
        // The first solution takes the tangent when the materials ask for
        // it; the request serves once.
        if (very_first && (tibrex == 1 || tangent > 0)) icod = 21;
    } else {
        icod = 21;
        tangent = 0;
    }
    // What asks for a new matrix whatever the method: the first solution,
    // a stiffness that changes at every increment, damage, joints that
    // changed state, a group that becomes active.
    const auto new_matrix = [&] {
        return very_first || (it == 1 && per_increment == 1) || (per_increment == 2 && damage == 1) ||
               (ejoin1 == 1 && ejoin2 == 1) || (it == 1 && iact == 1);
    };
    irig = new_matrix() ? 1 : 0;
    if (nclnz != 0 && it == 1) {
        // New prescribed values: the elastic matrix and their forces.
        icod = 2;
        iflim = 1;
        irig = 1;
        if (imet != 3) return;
    } else {
        if (imet == 2) {
            irig = 1;
            if (it > 1) icod = 21;
            return;
        }
        if (imet != 3) return;
    }
    // Mixed stiffness: the elastic matrix, rebuilt only when the materials
    // or the model ask for it.
    icod = very_first && tibrex == 1 ? 21 : 2;
    irig = new_matrix() ? 1 : 0;
}

void calckj(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<std::string> &ktype,
            FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<int32_t> kj, int32_t nnt, int32_t nelt,
            int32_t neq) {
    for (int32_t k = 1; k <= neq; ++k) kj(k) = 0;
    FArray<int32_t> kpoin(int64_t{nnt} + 2), klist(int64_t{kpnte(nelt + 1)} + 1);
    iknteg(knte, kpnte, klist.view(), kpoin.view(), kpgre, nnt, nelt, 0);
    const auto structural = [](std::string_view type) {
        for (std::string_view prefix : {"EJ", "SP", "BB", "BT", "PB", "PT", "KRB", "KRT"})
            if (type.starts_with(prefix)) return true;
        return false;
    };
    for (int32_t node = 1; node <= nnt; ++node) {
        for (int32_t k = kpoin(node); k < kpoin(node + 1); ++k) {
            if (!structural(ktype(klist(k)))) continue;
            for (int32_t d = kdlnc(node) + 1; d <= kdlnc(node + 1); ++d)
                if (kneq(d) > 0) kj(kneq(d)) = 1;
            break;
        }
    }
}

} // namespace voran
