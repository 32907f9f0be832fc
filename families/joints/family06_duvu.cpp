// Interface elements of family 6 under DUVU: the stresses of the contact
// points follow the group's law through opening and Coulomb sliding, while
// the stiffness stays that of the bonded layer (every point in state 1).
//
//   ICOD   computes (argument 11 the element stresses, argument 12 the state)
//   50     internal forces of the current stresses (553: the same, for the
//          reactions at the prescribed nodes)
//   71     elastic stress increments of the degree-of-freedom values
//   73     the initial stresses of the load cases, given per node, to the
//          points in their frames
//   710    above method 100: no increment; at the first iteration of a step
//          the state takes the stresses the step starts from
//   51     up to method 100: the stresses of the stress pass returned to the
//          law, the forces of what the return removed (method 2: of the
//          stresses returned); above method 100 the
//          whole step's increment from the start stresses on a copy of the
//          state, the forces of the change of the step's correction
//   52     as 51 (method 2: the internal forces of the stresses returned,
//          whatever the code, as the solids give them)
//   53     (method 3) the increment added first, then as 51
//   75     above method 100: as 51 with the state stored; else nothing
//
// Local stresses of a point (2 NDIM values each): 2D (0, SN, T, 0), 3D (0,
// 0, SN, 0, T2, T1), SN positive in tension.  The state block of an element
// holds the unit normals of its points first (P NDIM values, P = tact2
// word 1, written by calnor), then for point k, at P NDIM + (k - 1)(1 + 2
// NDIM):
//   1                    the opening: the normal strain beyond zero stress
//                        of an open point, 0 for a closed one
//   2 .. NDIM + 1        the stresses SN, T (2D) or SN, T2, T1 (3D) the step
//                        starts from (above method 100)
//   NDIM + 2 .. 2 NDIM + 1   the step's correction at the last iteration
//                        (above method 100)
//
// Laws (group integer 1; real properties COERI, RT, C, PHI, PSI, angles in
// radians): 1 adhesion, the point stays elastic; 2 and 4 Coulomb friction
// with cohesion, F = SN tan(PHI) + |T| - C, tensile strength RT and
// dilatancy PSI (in 3D the norm of the two shears); 3
// perfect sliding (no shear), tensile strength RT.  Normal stiffness COERI,
// shear stiffness COERI / 2, per unit strain across the layer.
#include "families/joints/family06.hpp"
#include "fe/family_routines.hpp"

#include "families/joints/interface_contact.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// The compact stresses of a point: SN first, then the shears.
using Compact = std::array<double, 3>;

struct Layout {
    int32_t ndim = 0, points = 0;
    int64_t normals = 0, per_point = 0;
    int64_t opening(int32_t k) const { return normals + int64_t{k - 1} * per_point + 1; }
    int64_t start(int32_t k, int32_t j) const { return opening(k) + 1 + j; }
    int64_t previous(int32_t k, int32_t j) const { return opening(k) + 1 + ndim + j; }
    int64_t length() const { return normals + points * per_point; }
};

// Position of compact component j in a point's 2 NDIM stress values.
int32_t position(int32_t ndim, int32_t j) {
    static constexpr int32_t p2[2] = {2, 3}, p3[3] = {3, 5, 6};
    return ndim == 2 ? p2[j] : p3[j];
}

Compact compact_of(FView<double> point, int32_t ndim) {
    Compact s{};
    for (int32_t j = 0; j < ndim; ++j) s[static_cast<std::size_t>(j)] = point(position(ndim, j));
    return s;
}

void store(FView<double> point, int32_t ndim, const Compact &s) {
    for (int32_t i = 1; i <= 2 * ndim; ++i) point(i) = 0.0;
    for (int32_t j = 0; j < ndim; ++j) point(position(ndim, j)) = s[static_cast<std::size_t>(j)];
}

struct Law {
    int32_t imod = 1;
    double kn = 0.0, kt = 0.0, rt = 0.0, c = 0.0, tphi = 0.0, tpsi = 0.0;
};

Law law_of(const ElementCall &c) {
    Law l;
    l.imod = c.kprop(1);
    const double k = std::max(c.vprel(1), 0.0);
    l.kn = k;
    l.kt = l.imod == 3 ? 0.0 : k / 2.0;
    if (l.imod >= 2 && l.imod <= 4) l.rt = c.vprel(2);
    if (l.imod == 2 || l.imod == 4) {
        l.c = c.vprel(3);
        l.tphi = std::tan(c.vprel(4));
        l.tpsi = std::tan(c.vprel(5));
    }
    return l;
}

// One shear slides back onto the criterion: the plastic multiplier dl of
// the excess f, the normal stress moved by the dilatancy.  Returns false
// when the return would pass the apex (the shear would change sign).
bool slide(const Law &l, double f, double tnorm, double &sn, double &scale) {
    const double dl = f / (l.kn * l.tphi * l.tpsi + l.kt);
    if (l.kt * dl >= tnorm) return false;
    sn -= l.kn * l.tpsi * dl;
    scale = 1.0 - l.kt * dl / tnorm;
    return true;
}

// The apex: no shear, the normal stress where the criterion meets the axis.
void apex(const Law &l, Compact &s, int32_t ndim) {
    for (int32_t j = 1; j < ndim; ++j) s[static_cast<std::size_t>(j)] = 0.0;
    if (l.tphi > 0.0) s[0] = std::min(s[0], l.c / l.tphi);
}

// The stresses of a point returned to the law from the trial s, with the
// opening the point starts from (updated).
void point_return(const Law &l, int32_t ndim, Compact &s, double &opening) {
    if (l.imod == 1 || l.kn <= 0.0) {
        opening = 0.0;
        return;
    }
    if (opening > 0.0) {
        // The normal trial of an open point first closes its opening; the
        // faces that meet again start without shear.
        const double gap = opening + s[0] / l.kn;
        s = Compact{};
        if (gap >= 0.0) {
            opening = gap;
            return;
        }
        s[0] = l.kn * gap;
        opening = 0.0;
    } else if (s[0] > l.rt) {
        opening = s[0] / l.kn;
        s = Compact{};
        return;
    }
    if (l.imod == 3) {
        for (int32_t j = 1; j < ndim; ++j) s[static_cast<std::size_t>(j)] = 0.0;
        return;
    }
    // The resultant of the shears (one in 2D, two in 3D) against the
    // criterion, so that the law does not turn with the point's frame.
    const double scale_ref = std::fabs(l.c) + std::fabs(s[0] * l.tphi);
    double tnorm = 0.0;
    for (int32_t j = 1; j < ndim; ++j) tnorm += s[static_cast<std::size_t>(j)] * s[static_cast<std::size_t>(j)];
    tnorm = std::sqrt(tnorm);
    const double f = s[0] * l.tphi + tnorm - l.c;
    if (!(f > 1e-12 * (scale_ref + tnorm))) return;
    double scale = 0.0;
    if (!slide(l, f, tnorm, s[0], scale)) {
        apex(l, s, ndim);
        return;
    }
    for (int32_t j = 1; j < ndim; ++j) s[static_cast<std::size_t>(j)] *= scale;
    if (s[0] * l.tphi - l.c > 0.0) apex(l, s, ndim);
}

} // namespace

void elem06_duvu(ElementCall &c) {
    const int32_t icod = c.icod, ndim = codl.ndim, npg = c.npi, idle = c.idle, imet = plas.imet;
    if (icod == 75 && imet <= 100) return;
    Layout lay;
    lay.ndim = ndim;
    lay.points = tact2.word(1);
    lay.normals = int64_t{lay.points} * ndim;
    lay.per_point = 1 + 2 * int64_t{ndim};
    if (lay.length() > pinl.value) ertblo("ELEM06", "VNOLI", static_cast<int32_t>(lay.length()), pinl.value);

    // Every point bonded for the elastic increments of sigloc.
    for (int32_t k = 1; k <= std::min(lay.points, 9); ++k) tact2.word(2 + k) = 1;
    std::vector<double> x(c.vcore.data(), c.vcore.data() + int64_t{c.inel} * ndim);
    InterfaceElement e;
    e.kprop = c.kprop;
    e.vprop = c.vprel;
    e.vprop2 = c.vpree;
    e.x = FView<double>(x.data(), int64_t(x.size()));
    e.vint = c.vint;
    e.normals = c.vlong;
    e.nodes = c.nodes;
    e.ndim = ndim;
    e.nnode = c.inel;
    e.npg = npg;
    e.type = c.type;
    std::string type = c.type;
    coor06(e.x, e.normals, e.nodes, ndim == 2 ? c.kprop(2) : 0, ndim, type);

    const int64_t stride = 2 * int64_t{ndim};
    const auto point_stresses = [&](FView<double> v, int32_t k) { return v.at(int64_t{k - 1} * stride + 1); };
    const auto increment = [&](int32_t k) {
        std::array<double, 6> sig{};
        sigloc(e, c.vdle, k, FView<double>(sig.data(), 6));
        Compact s{};
        for (int32_t j = 0; j < ndim; ++j) s[static_cast<std::size_t>(j)] = sig[size_t(position(ndim, j) - 1)];
        return s;
    };
    const auto forces_of = [&](FView<double> sigma) {
        for (int32_t i = 1; i <= idle; ++i) c.vfe(i) = 0.0;
        interface_forces(e, sigma, c.vfe);
        if (c.nrep != 0) tradep(c.vfe, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
    };
    if (c.nrep != 0 && icod != 50 && icod != 553 && icod != 73 && icod != 710)
        tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);

    switch (icod) {
    case 50:
    case 553: forces_of(c.vpts); return;
    case 71:
        for (int32_t k = 1; k <= npg; ++k) store(point_stresses(c.vpts, k), ndim, increment(k));
        return;
    case 73: {
        // The initial stresses of the load cases come per node (2 NDIM
        // components each): interpolated to the points and projected on
        // their frames, they replace the element values.
        const int64_t nsig = c.vpts.size(), nodal_count = std::min<int64_t>(int64_t{c.inel} * stride, nsig);
        std::vector<double> nodal(c.vpts.data(), c.vpts.data() + nodal_count);
        nodal.resize(size_t(int64_t{c.inel} * stride), 0.0);
        for (int64_t i = 1; i <= std::min<int64_t>(nsig, cont.nsig); ++i) c.vpts(i) = 0.0;
        interface_point_stresses(FView<double>(nodal.data(), int64_t(nodal.size())), e.vint.at(npg + 1), npg,
                                 c.inel, e.normals, c.vpts);
        return;
    }
    case 710:
        for (int32_t k = 1; k <= npg; ++k) {
            const FView<double> point = point_stresses(c.vpts, k);
            if (bfgs.iter <= 1) {
                const Compact s = compact_of(point, ndim);
                for (int32_t j = 0; j < ndim; ++j) c.vlong(lay.start(k, j)) = s[static_cast<std::size_t>(j)];
            }
            for (int32_t i = 1; i <= stride; ++i) point(i) = 0.0;
        }
        return;
    case 51:
    case 52:
    case 53:
    case 75: break;
    default: return;
    }

    const Law law = law_of(c);
    const bool whole_step = imet > 100 && (icod == 51 || icod == 75);
    std::vector<double> removed(static_cast<std::size_t>(std::max<int64_t>(int64_t{npg} * stride, 1)), 0.0);
    const FView<double> b(removed.data(), int64_t(removed.size()));
    for (int32_t k = 1; k <= npg; ++k) {
        const FView<double> point = point_stresses(c.vpts, k);
        Compact trial{};
        if (whole_step) {
            const Compact d = increment(k);
            for (int32_t j = 0; j < ndim; ++j)
                trial[static_cast<std::size_t>(j)] = c.vlong(lay.start(k, j)) + d[static_cast<std::size_t>(j)];
        } else {
            trial = compact_of(point, ndim);
            if (icod == 53) {
                const Compact d = increment(k);
                for (int32_t j = 0; j < ndim; ++j) trial[static_cast<std::size_t>(j)] += d[static_cast<std::size_t>(j)];
            }
        }
        double opening = c.vlong(lay.opening(k));
        Compact s = trial;
        point_return(law, ndim, s, opening);
        store(point, ndim, s);
        // Above method 100 the iterations work on the state of the start of
        // the step; only code 75 stores it.
        if (!whole_step || icod == 75) c.vlong(lay.opening(k)) = opening;
        Compact out{};
        for (int32_t j = 0; j < ndim; ++j) {
            const std::size_t i = static_cast<std::size_t>(j);
            if (imet == 2) {
                out[i] = s[i];
            } else if (whole_step) {
                // The residual takes the change of the step's correction
                // since the last iteration.
                const double correction = trial[i] - s[i];
                out[i] = correction - c.vlong(lay.previous(k, j));
                c.vlong(lay.previous(k, j)) = icod == 75 ? 0.0 : correction;
            } else {
                out[i] = trial[i] - s[i];
            }
        }
        store(point_stresses(b, k), ndim, out);
    }
    forces_of(b);
}

} // namespace voran
