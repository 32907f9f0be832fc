// The phase quantities of the reinforced-soil families at a point (calrn2):
// the direction and volume-fraction factor FVL of an inclusion family from
// its geometry list, and one value of its behaviour list (modulus, tensile
// capacity with corrosion, largest plastic strains, modulus before the
// stiffness loss) or of its interaction list (coefficient and force limit).
//
// Behaviour list PB: ICOMP, Sa, E, S, ratio, then by law: 4 DPMT, DPMC; the
// corrosion laws 8 to 12 ezer, t, n, eznc, Amin, Amax, Kc, Xm, Ym, L, H,
// DPMT (PB(6) to PB(17)), 10 and 12 also Imax, La; 101 the stiffness ratio
// at PB(4), 102 at PB(6), 104 at PB(8); 108 and 111 ts at PB(18), 110 and 112
// at PB(20).  Interaction list: NTYPI, then its values from PB(2).
#include "laws/toolbox/inclusion_geometry.hpp"
#include "laws/toolbox/toolbox.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

using inclusion::kDegree;
constexpr std::string_view kName = "CALRN2";
// The single-precision value of pi of the trilinear interaction law.
constexpr double kPiSingle = 3.1415927410125732;

int32_t code_of(double v) { return static_cast<int32_t>(v); }

std::string i12(int32_t v) { return fformat1("(I12)", v); }

// The laws with a de-icing or sea-spray corrosion of the section.
bool corrosion_law(int32_t icomp) {
    switch (icomp) {
    case 8: case 10: case 11: case 12: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

// Sea-spray laws: the largest rate above the reference line.
bool sea_spray(int32_t icomp) { return icomp == 11 || icomp == 12 || icomp == 111 || icomp == 112; }

// The corrosion depth c at (x, y) after the time tt.
double corrosion_depth(FView<double> pb, int32_t icomp, double x, double y, double tt) {
    const double n = pb(8), eznc = pb(9), amin = pb(10), amax = pb(11);
    const double xm = pb(13), ym = pb(14), l = pb(15), h = pb(16);
    const double u = std::fabs(x - xm) * h / l + (ym - h);
    double rate = amin;
    if (y > u) rate = sea_spray(icomp) ? amax : amin + (amax - amin) * (y - u) / h;
    return tt > 0.0 ? std::max(0.0, 2.0 * (rate * std::pow(tt, n) - eznc)) : 0.0;
}

// The modulus of a corroded phase: E max(FVL / 10000, FVL (1 - c / ezer)).
double corroded_modulus(FView<double> pb, int32_t icomp, double fvl, double x, double y, double tt) {
    const double c = corrosion_depth(pb, icomp, x, y, tt);
    return pb(3) * std::max(fvl / 10000.0, fvl * (1.0 - c / pb(6)));
}

bool corroded_modulus_law(int32_t icomp) {
    switch (icomp) {
    case 11: case 12: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

double modulus(FView<double> pb, int32_t icomp, double fvl, double x, double y) {
    if (corroded_modulus_law(icomp)) return corroded_modulus(pb, icomp, fvl, x, y, pb(7));
    return pb(3) * fvl;
}

// The tensile capacity of a corroded phase, with the friction limitation of
// laws 10, 12, 110 and 112.
double corroded_capacity(FView<double> pb, int32_t icomp, double fvl, double x, double y) {
    const double s = pb(4), ezer = pb(6), t = pb(7), n = pb(8), eznc = pb(9), amin = pb(10), amax = pb(11);
    const double kc = pb(12), xm = pb(13), ym = pb(14), l = pb(15), h = pb(16);
    const double f0 = s * fvl;
    double f = f0 * (1.0 - corrosion_depth(pb, icomp, x, y, t) * kc / ezer);
    if (icomp == 10 || icomp == 12 || icomp == 110 || icomp == 112) {
        const double imax = pb(18), la = pb(19);
        const double c2 = t > 0.0 ? std::max(0.0, 2.0 * ((amin + (amax - amin) * std::max(0.0, y - ym + h) / h) *
                                                             std::pow(t, n) -
                                                         eznc))
                                  : 0.0;
        const double l1 = std::fabs(la + xm - x) * imax;
        const double hx =
            (y - ym + h) * l / h + xm - ((ezer / kc + eznc) / (2.0 * std::pow(t, n)) - amin) * l / (amax - amin);
        const double l2 = hx > 0.0 ? std::max(0.0, (x - hx) * imax) : (1.0 - c2 * kc / ezer) * f0 + (x - xm) * imax;
        f = std::min({f, l1, l2});
    }
    return std::max(f, 0.0);
}

[[noreturn]] void unlisted_strain(int32_t icomp) {
    stop_at_once({" CAS NON PREVU / ROUTINE CALRN2", "    IC=5 OU 6 / ICOMP =" + i12(icomp)});
}

} // namespace

void calrn2(FView<double> geo, FView<double> lawa, FView<double> x, FView<double> n, double &theta, double &phi,
            double &val, int32_t ioff, int32_t inat, int32_t ndim, int32_t mode, int32_t nnel) {
    theta = phi = val = 0.0;
    if (ndim < 0) ndim = -ndim;
    if (ndim == 3 && inat != 5) inat = 4;
    double px = 0.0, py = 0.0, pz = 0.0;
    calxyz(x, n, ioff, px, py, pz, ndim, nnel);
    const double pt[3] = {px, py, pz};

    // Direction and volume-fraction factor.
    const int32_t igeom = code_of(geo(1));
    const double fv = geo(2);
    double fvl = 1.0;
    if (inat == 1 || inat == 3) {
        if (igeom == 1) {
            theta = geo(3);
            fvl = fv;
        } else if (igeom == 2) {
            const double d = std::hypot(px - geo(3), py - geo(4));
            inclusion::check_distance(d, kName);
            if (px == geo(3))
                theta = py < geo(4) ? -90.0 : 90.0;
            else
                theta = std::atan((py - geo(4)) / (px - geo(3))) / kDegree + (px < geo(3) ? 180.0 : 0.0);
            fvl = fv / d;
        }
    } else if (inat == 2) {
        if (igeom == 1) {
            theta = 90.0;
            fvl = fv;
        } else if (igeom == 2 || igeom == 3) {
            inclusion::check_distance(std::fabs(px), kName);
            theta = igeom == 2 ? 0.0 : 90.0 - geo(3);
            fvl = fv / px;
        } else if (igeom == 4) {
            const double d = std::hypot(px, py - geo(3));
            inclusion::check_distance(d, kName);
            if (px == 0.0)
                theta = py < geo(3) ? -90.0 : 90.0;
            else
                theta = std::atan(((py - geo(3)) / d) / (px / d)) / kDegree;
            fvl = fv / (d * d);
        }
    } else if (inat == 4) {
        if (igeom == 1) {
            theta = geo(3);
            phi = geo(4);
            fvl = fv;
        } else if (igeom == 2 || igeom == 3) {
            const double c[3] = {geo(3), geo(4), geo(5)};
            const inclusion::Direction dir =
                inclusion::cylindrical(pt, c, geo(6), geo(7), igeom == 2 ? 90.0 : geo(8), kName);
            theta = dir.theta, phi = dir.phi, fvl = fv / dir.d;
        } else if (igeom == 4) {
            const double c[3] = {geo(3), geo(4), geo(5)};
            const inclusion::Direction dir = inclusion::spherical(pt, c, true, kName);
            theta = dir.theta, phi = dir.phi, fvl = fv / (dir.d * dir.d);
        }
    }

    const int32_t code = code_of(lawa(1));
    const FView<double> pb = lawa;
    switch (mode) {
    case 1: val = modulus(pb, code, fvl, px, py); break;
    case 2:
        switch (code) {
        // A bar (problem kind 5) has no volume fraction: its coefficient is
        // cI itself.
        case 1:
        case 2: val = inat == 5 ? pb(2) : fvl * pb(2) / fv; break;
        case 3: case 4: case 5: case 14: case 15: val = pb(2); break;
        case 11:
            // The equivalent plate closes when the inclusions fill the soil.
            if (fvl >= 1.0)
                stop_at_once({" INTERACTION 11 : FRACTION VOLUMIQUE >= 1 (CALRN2) / FVL =" +
                              fformat1("(1PE13.5)", fvl)});
            val = 8.0 * pb(2) * fvl * fvl / ((1.0 - fvl) * pb(3) * pb(3));
            break;
        case 12: val = 4.0 * pb(2) * fvl / (pb(3) * pb(3) * (std::log(fvl) / (fvl - 1.0) - 1.0)); break;
        case 16: case 17: {
            const double z = ndim == 2 ? py : pz;
            const double pc = pb(2) * z + pb(3);
            if (code == 16) {
                const double imax = pb(4) * pc + pb(5), dmax = pb(6) * pc + pb(7);
                val = pb(8) * imax / (pb(9) * dmax);
            } else {
                const double tau = pb(5) * pc + pb(6), uc = pb(7) * tau / pc - pb(8);
                val = (pb(10) - (pb(10) - 1.0) * pb(9)) * kPiSingle * pb(4) * tau / uc;
            }
            break;
        }
        default:
            // Without a coefficient the inclusions would come loose.
            stop_at_once({" CAS NON PREVU LMRENF / IC=2 / NTYPI=" + i12(code)});
        }
        break;
    case 3:
        switch (code) {
        case 2: case 3: case 4: case 102: case 104: val = fvl * pb(4); break;
        default:
            if (corrosion_law(code)) val = corroded_capacity(pb, code, fvl, px, py);
        }
        break;
    case 4:
        switch (code) {
        case 1: case 2: val = fvl * pb(3) / fv; break;
        case 3: case 4: case 5: val = pb(3); break;
        case 14: val = pb(5); break;
        case 11: case 12: stop_at_once({" CAS NON PREVU INTERACTION 11/12 ET IC=4 (CALRN2)"});
        default: stop_at_once({" CAS NON PREVU INTERACTION  IC=4 (CALRN2)"});
        }
        break;
    case 5:
        if (code == 4 || code == 104) val = pb(6);
        else if (corrosion_law(code)) val = pb(17);
        else unlisted_strain(code);
        break;
    case 6:
        if (code == 4 || code == 104) val = pb(7);
        else if (corrosion_law(code)) val = 1e99;
        else unlisted_strain(code);
        break;
    case 7:
        if (bfgs.iter <= 1 && bfgs.incr <= 1) {
            switch (code) {
            case 101: val = fvl * pb(3) / pb(4); break;
            case 102: val = fvl * pb(3) / pb(6); break;
            case 104: val = fvl * pb(3) / pb(8); break;
            case 108: case 111: val = corroded_modulus(pb, code, fvl, px, py, pb(7) - pb(18)); break;
            case 110: case 112: val = corroded_modulus(pb, code, fvl, px, py, pb(7) - pb(20)); break;
            default: break;
            }
        } else {
            val = modulus(pb, code, fvl, px, py);
        }
        break;
    default: break;
    }
}

} // namespace voran
