// The interaction between the soil and the inclusions of the reinforced-soil
// families: the relative displacement at a point (calder), the interaction
// law at the points of an element (ctcasi, one point by
// integrate_interaction), the residual of the interaction (rscasi) and its
// internal forces from the stored forces (fintcasi).
//
// Interaction laws, ICINT and the parameters p1, p2, ... of the law array:
//   1, 3, 11, 12  elastic, I = I_old + c delta
//   2, 4          elastoplastic between the bounds
//   5             elastoplastic between -p2 and p3
//   14            trilinear: slopes p1 then p2 up to p3, plateau p4
//   15            linear (p1), then IMAX sqrt(d / DREF), plateau IMAX = p3
//                 from d = DREF = p2
//   16, 17        trilinear with parameters that depend on the elevation
// Forces are force densities (force per unit volume of the element, or per
// unit length or area of the lower-dimension elements); delta is a length.
#include "families/consolidation/reinforced_soil.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/porous/porous_media.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;
// Pi as law 17 takes it (the 4-byte value).
constexpr double kPiSingle = 3.1415927410125732;

bool elastic_law(int32_t icint) { return icint == 1 || icint == 3 || icint == 11 || icint == 12; }

bool known_law(int32_t icint) {
    switch (icint) {
    case 1: case 2: case 3: case 4: case 5: case 11: case 12: case 14: case 15: case 16: case 17: return true;
    default: return false;
    }
}

// Unknowns per node of the geometry kind; 0 for a kind of no family.
int32_t dofs_per_node(int32_t kind, int32_t ndim) {
    if (kind == 1 || kind == 2) return ndim + 1;
    if (kind >= 3 && kind <= 5) return 3 * ndim - 2;
    return 0;
}

// The inclusion direction of azimuth theta and elevation phi (degrees).
std::array<double, 3> direction(double theta, double phi) {
    const double t = theta * kDegree, p = phi * kDegree;
    return {std::cos(t) * std::cos(p), std::sin(t) * std::cos(p), std::sin(p)};
}

// Trilinear curve, odd in d: slope c1 up to (ds, iseuil), slope c2 up to
// (dm, imax), then the plateau imax.
struct TrilinearCurve {
    double c1, c2, iseuil, imax, ds, dm;

    TrilinearCurve(double c1_, double c2_, double iseuil_, double imax_)
        : c1(c1_), c2(c2_), iseuil(iseuil_), imax(imax_), ds(iseuil_ / c1_), dm((imax_ - iseuil_) / c2_ + ds) {}

    double force(double d) const {
        if (d >= dm) return imax;
        if (d >= ds) return (d - ds) * c2 + iseuil;
        if (d >= -ds) return c1 * d;
        if (d > -dm) return (d + dm) * c2 - imax;
        return -imax;
    }
    // The abscissa of a force on the curve.
    double abscissa(double i) const {
        if (i <= -imax) return -dm;
        if (i < -iseuil) return (imax + i) / c2 - dm;
        if (i < iseuil) return i / c1;
        if (i < imax) return (i - iseuil) / c2 + ds;
        return dm;
    }
};

// The trilinear curve of law 14, 16 or 17 at the elevation z.
TrilinearCurve trilinear_curve(FView<double> law, int32_t icint, double z) {
    auto p = [&](int32_t k) { return law(k + 1); };
    if (icint == 14) return TrilinearCurve(p(1), p(2), p(3), p(4));
    if (icint == 16) {
        const double pc = p(1) + p(2) * z;
        const double imax = p(3) * pc + p(4), dmax = p(5) * pc + p(6);
        const double iseuil = p(7) * imax, dseuil = p(8) * dmax;
        return TrilinearCurve(iseuil / dseuil, (imax - iseuil) / (dmax - dseuil), iseuil, imax);
    }
    // Law 17: the curve reaches imax at uc.
    const double pc = p(1) * z + p(2);
    const double tau_c = p(4) * pc + p(5);
    const double uc = p(6) * tau_c / pc - p(7);
    const double imax = kPiSingle * p(3) * tau_c;
    const double c1 = (p(9) - (p(9) - 1.0) * p(8)) * imax / uc;
    return TrilinearCurve(c1, c1 / p(9), p(8) * imax, imax);
}

// Root curve of law 15, odd in d: slope c up to de, then imax sqrt(d / dref)
// up to dref, then the plateau imax.
struct RootCurve {
    double c, dref, imax, de, ie;

    explicit RootCurve(FView<double> law)
        : c(law(2)), dref(law(3)), imax(law(4)), de((imax / c) * (imax / c) / dref), ie(c * de) {}

    double force(double d) const {
        if (d >= dref) return imax;
        if (d >= de) return imax * std::sqrt(d / dref);
        if (d >= -de) return c * d;
        if (d > -dref) return -imax * std::sqrt(-d / dref);
        return -imax;
    }
    double abscissa(double i) const {
        if (i <= -imax) return -dref;
        if (i < -ie) return -dref * (i / imax) * (i / imax);
        if (i < ie) return i / c;
        if (i < imax) return dref * (i / imax) * (i / imax);
        return dref;
    }
};

// Directions of the inclusions at the points and nodes of an element, from
// calrn2: theta and phi (degrees) of point i at 2i - 1 and 2i, of node a
// likewise.
void element_directions(FView<double> geo, FView<double> law, FView<double> x, FView<double> n,
                        FArray<double> &point_angles, FArray<double> &node_angles, int32_t inat, int32_t ndim,
                        int32_t nnel, int32_t npg) {
    point_angles.allocate(2 * int64_t{std::max(npg, 1)});
    node_angles.allocate(2 * int64_t{std::max(nnel, 1)});
    point_angles.fill(0.0);
    node_angles.fill(0.0);
    double unused = 0.0;
    for (int32_t i = 1; i <= npg; ++i)
        calrn2(geo, law, x, n, point_angles(2 * i - 1), point_angles(2 * i), unused, (i - 1) * nnel, inat, ndim, 1,
               nnel);
    for (int32_t a = 1; a <= nnel; ++a)
        calrn2(geo, law, x, n, node_angles(2 * a - 1), node_angles(2 * a), unused, -a, inat, ndim, 1, nnel);
}

} // namespace

int32_t stored_code(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t reinforced_soil_slot(int32_t s, int32_t i) {
    const int32_t v = tvplas.nvar - 6 + s;
    return 2 * int64_t{cont.nsig} + int64_t(v - 1) * plas.npg + i;
}

void calder(FView<double> dum, FView<double> dur, FView<double> shp, double &delta, int32_t ndim, int32_t ioff,
            double theta, double phi, int32_t nnel) {
    delta = 0.0;
    if (ndim != 2 && ndim != 3) return;
    const double e[3] = {ndim == 2 ? std::cos(theta) : std::cos(theta) * std::cos(phi),
                         ndim == 2 ? std::sin(theta) : std::sin(theta) * std::cos(phi), std::sin(phi)};
    for (int32_t a = 1; a <= nnel; ++a) {
        double along = 0.0;
        for (int32_t k = 1; k <= ndim; ++k) along += e[k - 1] * dum(int64_t(a - 1) * ndim + k);
        delta += shp(int64_t{ioff} + a) * (dur(a) - along);
    }
}

double integrate_interaction(FView<double> law, int32_t icint, double c, double lower, double upper, double delta,
                             double z, InteractionPoint &p, int32_t &iflag) {
    // While the interaction yields (state word above 2 for the method in
    // use) the tangent is c / 1000.
    const bool yielding = (p.st > 2 && plas.imet == 2) || (p.w5 > 2 && plas.imet == 1);
    const double tangent = (yielding ? c / 1000.0 : c) * delta;
    const double i_old = p.force;
    const double trial = i_old + c * delta;
    double i_new = trial;
    if (!elastic_law(icint)) {
        // Return to the bounds; the excess goes to the plastic relative
        // displacement.
        double i_ref = trial;
        if (trial > upper || trial < lower) {
            i_ref = trial > upper ? upper : lower;
            p.dp += (trial - i_ref) / c;
            iflag = 1;
            if (p.st < 3) p.st += 3;
        }
        if (icint == 2 || icint == 4 || icint == 5) {
            i_new = i_ref;
        } else if (icint == 15) {
            const RootCurve g(law);
            i_new = g.force(g.abscissa(i_old) + (i_ref - i_old) / g.c);
        } else {
            // The curve laws move along their curve from the stored force.
            const TrilinearCurve f = trilinear_curve(law, icint, z);
            i_new = f.force(f.abscissa(i_old) + (i_ref - i_old) / f.c1);
        }
    }
    p.force = i_new;
    const double r = i_new - i_old - tangent;
    if (!(r == 0.0)) {
        iflag = 1;
        convk2.value = 1;
    } else if (iflag == 1) {
        convk2.value = 1;
    }
    return r;
}

void ctcasi(FView<double> x, FView<double> varp, FView<double> dum, FView<double> dur, FView<double> r,
            FView<double> shp, FView<double> law, FView<double> geo, FView<int32_t> kpro, int32_t ndim,
            int32_t istor, int32_t kind, int32_t nnel, int32_t npg, int32_t &iflag) {
    if (npg <= 0) return;
    for (int32_t i = 1; i <= npg; ++i) r(i) = 0.0;
    const int32_t icint = stored_code(law(1));
    if (icint == 0) return;
    if (!known_law(icint)) ervali("CTCASI", "ICINT", icint);
    if (dofs_per_node(kind, ndim) == 0) ervali("CTCASI", "KIND", kind);
    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    for (int32_t i = 1; i <= npg; ++i) {
        const int64_t s2 = reinforced_soil_slot(2, i), s4 = reinforced_soil_slot(4, i);
        const int64_t s5 = reinforced_soil_slot(5, i), s6 = reinforced_soil_slot(6, i);
        InteractionPoint p{varp(s4), varp(s2), stored_code(varp(s6)), stored_code(varp(s5))};
        const int32_t ioff = (i - 1) * nnel;

        // Coefficient and direction (degrees) by geometry kind.
        double c = 0.0, theta = 0.0, phi = 0.0, unused = 0.0;
        switch (kind) {
        case 1: calrn2(geo, law, x, shp, theta, phi, c, ioff, inat, ndim, 2, nnel); break;
        case 2:
            calrn2(geo, law, x, shp, theta, phi, unused, ioff, inat, ndim, 0, nnel);
            c = law(2);
            break;
        case 3:
        case 5:
            // The bars and beams run along their own axis.
            calrn2(geo, law, x, shp, theta, phi, c, ioff, 5, ndim, 2, nnel);
            theta = phi = 0.0;
            break;
        default: c = law(2); break;
        }

        double delta = 0.0;
        if (kind == 4)
            delta = dur(1);
        else
            calder(dum, dur, shp, delta, ndim, ioff, theta * kDegree, phi * kDegree, nnel);

        double lower = 0.0, upper = 0.0;
        if (!elastic_law(icint)) {
            if (kind == 3 || kind == 5 || icint == 4 || icint == 5) {
                upper = icint == 5 ? law(4) : law(3);
                lower = -law(3);
            } else {
                double t = 0.0, f = 0.0;
                calrn2(geo, law, x, shp, t, f, upper, ioff, inat, ndim, 4, nnel);
            }
        }
        double z = 0.0;
        if (icint == 16 || icint == 17) {
            double xp = 0.0, yp = 0.0, zp = 0.0;
            calxyz(x, shp, ioff, xp, yp, zp, ndim, nnel);
            z = ndim == 2 ? yp : zp;
        }

        r(i) = integrate_interaction(law, icint, c, lower, upper, delta, z, p, iflag);
        if (istor == 1 || istor == 4) {
            varp(s4) = p.force;
            varp(s2) = p.dp;
            varp(s6) = p.st;
        }
    }
}

void interaction_forces(FView<double> f, FView<double> x, FView<double> shp, FView<double> fp,
                        FView<double> point_angles, FView<double> node_angles, int32_t ndim, int32_t inat,
                        double thick, int32_t kind, int32_t nnel, int32_t npg) {
    const int32_t ndofn = dofs_per_node(kind, ndim);
    const int64_t nf = int64_t{nnel} * ndofn;
    for (int64_t j = 1; j <= nf; ++j) f(j) = 0.0;
    const int32_t iaxi = inat == 2 ? 1 : 0;
    const FView<double> w = shp, n = shp.at(npg + 1), dn = shp.at(npg + int64_t{npg} * nnel + 1);
    FArray<double> pv(std::max<int64_t>(int64_t{npg} * ndim, 1)), fm(std::max<int64_t>(int64_t{nnel} * ndim, 1));
    pv.fill(0.0);
    if (kind == 1 || kind == 2) {
        for (int32_t i = 1; i <= npg; ++i) {
            const auto e = direction(point_angles(2 * i - 1), point_angles(2 * i));
            for (int32_t k = 1; k <= ndim; ++k) pv(int64_t(i - 1) * ndim + k) = fp(i) * e[k - 1];
        }
        if (kind == 1)
            fogiso(fm.view(), x, w, n, dn, pv.view(), nnel, nnel * ndim, npg, ndim, ndim, ndim, iaxi);
        else
            fog(fm.view(), x, w, n, dn, pv.view(), nnel * ndim, ndim, ndim, ndim, iaxi, kind, nnel, npg);
        for (int32_t a = 1; a <= nnel; ++a) {
            const auto e = direction(node_angles(2 * a - 1), node_angles(2 * a));
            double along = 0.0;
            for (int32_t k = 1; k <= ndim; ++k) {
                const double v = fm(int64_t(a - 1) * ndim + k);
                f(int64_t(a - 1) * ndofn + k) = v;
                along += e[k - 1] * v;
            }
            f(int64_t(a - 1) * ndofn + ndofn) = -along;
        }
    } else if (kind == 3 || kind == 5) {
        for (int32_t i = 1; i <= npg; ++i) pv(int64_t(i - 1) * ndim + 1) = fp(i);
        fog(fm.view(), x, w, n, dn, pv.view(), nnel * ndim, ndim, ndim, ndim, iaxi, kind, nnel, npg);
        for (int32_t a = 1; a <= nnel; ++a) f(int64_t(a - 1) * ndofn + ndofn) = -fm(int64_t(a - 1) * ndim + 1);
    } else if (kind == 4) {
        f(ndofn) = fp(1);
    }
    for (int64_t j = 1; j <= nf; ++j) f(j) = -(inat == 3 ? f(j) * thick : f(j));
}

void rscasi(FView<int32_t> kpro, FView<double> geo, FView<double> law, double thick, FView<double> x,
            FView<double> shp, FView<double> varp, FView<double> f, FView<double> dum, FView<double> dur,
            int32_t ndim, int32_t kind, int32_t nnel, int32_t npg, int32_t icod) {
    const int32_t ndofn = dofs_per_node(kind, ndim);
    for (int64_t j = 1; j <= int64_t{nnel} * ndofn; ++j) f(j) = 0.0;
    FArray<double> r(std::max(npg, 1));
    r.fill(0.0);
    int32_t ifl = 0;
    const FView<double> n = shp.at(npg + 1);
    ctcasi(x, varp, dum, dur, r.view(), n, law, geo, kpro, ndim, plas.imet > 100 ? 0 : 1, kind, nnel, npg, ifl);
    if (icod == 54 || (ifl == 0 && plas.imet == 1) || ndofn == 0) return;

    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    // The tips carry their own local residual; the others the updated
    // forces (tangent method) or the forces the points could not carry.
    FArray<double> fp(std::max(npg, 1));
    fp.fill(0.0);
    for (int32_t i = 1; i <= npg; ++i)
        fp(i) = kind == 4 ? r(i) : plas.imet == 2 ? varp(reinforced_soil_slot(4, i)) : -r(i);
    FArray<double> point_angles, node_angles;
    if (kind == 1 || kind == 2)
        element_directions(geo, law, x, n, point_angles, node_angles, inat, ndim, nnel, npg);
    interaction_forces(f, x, shp, fp.view(), point_angles.view(), node_angles.view(), ndim, inat, thick, kind, nnel,
                       npg);
}

void fintcasi(FView<int32_t> kpro, FView<double> geo, FView<double> law, double thick, FView<double> x,
              FView<double> shp, FView<double> varp, FView<double> f, int32_t ndim, int32_t kind, int32_t nnel,
              int32_t npg) {
    if (kind != 1 && kind != 2) stop_with_text("FINTCASI");
    const int32_t inat = ndim == 2 ? kpro(2) : 4;
    FArray<double> fp(std::max(npg, 1));
    fp.fill(0.0);
    for (int32_t i = 1; i <= npg; ++i) fp(i) = varp(reinforced_soil_slot(4, i));
    FArray<double> point_angles, node_angles;
    element_directions(geo, law, x, shp.at(npg + 1), point_angles, node_angles, inat, ndim, nnel, npg);
    interaction_forces(f, x, shp, fp.view(), point_angles.view(), node_angles.view(), ndim, inat, thick, kind, nnel,
                       npg);
}

} // namespace voran
