// Linear inclusions at an integration point: the direction and homogenised
// modulus of a toolbox reinforcement line (rnfloc) and of the families of
// material model 43 (calren), the axial law of a phase (intrnf) and the
// update of a toolbox line at every point of an element (ctcast).
#include "laws/toolbox/inclusion_geometry.hpp"
#include "laws/toolbox/toolbox.hpp"

#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace inclusion {

void check_distance(double d, std::string_view routine) {
    // The test is strict, so a distance of exactly 1e-10 passes. The callers divide by d and
    // therefore make this check first.
    if (d < 1e-10) msgerr(routine, 126, 1, 9999);
}

// atan alone covers -90 to 90, so the added 180 separates opposite directions: w = (-1, 1, 0)
// gives -45, then 135. In signed mode w2 = 0 counts as not positive, so a vector along the third
// axis gets theta = -90.
void angles_of(const double w[3], bool w1_zero_signed, double &theta, double &phi) {
    const double norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    phi = std::asin(norm > 0.0 ? w[2] / norm : 0.0) / kDegree;
    if (w[0] == 0.0)
        theta = w1_zero_signed && !(w[1] > 0.0) ? -90.0 : 90.0;
    else
        theta = std::atan(w[1] / w[0]) / kDegree + (w[0] < 0.0 ? 180.0 : 0.0);
}

// Worked case: c = 0 and alpha = beta = 0 give u = (1, 0, 0). The point x = (5, 3, 4) then has
// along = 5, r = (0, 3, 4) and d = 5; with gamma = 90 the result is theta = 90 and phi = 53.13.
Direction cylindrical(const double x[3], const double c[3], double alpha, double beta, double gamma,
                      std::string_view routine) {
    const double a = alpha * kDegree, b = beta * kDegree, g = gamma * kDegree;
    const double u[3] = {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)};
    double along = 0.0;
    for (int k = 0; k < 3; ++k) along += (x[k] - c[k]) * u[k];
    double r[3], d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        r[k] = x[k] - (c[k] + along * u[k]);
        d2 += r[k] * r[k];
    }
    Direction out;
    out.d = std::sqrt(d2);
    check_distance(out.d, routine);
    double w[3];
    // u and r / d are perpendicular unit vectors, so w has unit length as well. gamma = 0 leaves
    // the axis direction and gamma = 90 the radial one.
    for (int k = 0; k < 3; ++k) w[k] = u[k] * std::cos(g) + r[k] / out.d * std::sin(g);
    angles_of(w, true, out.theta, out.phi);
    return out;
}

Direction spherical(const double x[3], const double c[3], bool r1_zero_signed, std::string_view routine) {
    double r[3], d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        r[k] = x[k] - c[k];
        d2 += r[k] * r[k];
    }
    Direction out;
    out.d = std::sqrt(d2);
    check_distance(out.d, routine);
    for (double &v : r) v /= out.d;
    angles_of(r, r1_zero_signed, out.theta, out.phi);
    return out;
}

} // namespace inclusion

namespace {

using inclusion::kDegree;

// Codes are stored as reals among the other parameters; the cast drops the fraction, so 2.9 reads
// as 2.
int32_t code_of(double v) { return static_cast<int32_t>(v); }

// Axisymmetric spherical arrangement around (0, zc): theta = atan(h / t),
// t = x / d, h = (y - zc) / d; on the axis 90, or -90 below the centre when
// `signed_on_axis`.
inclusion::Direction axisymmetric_spherical(double x, double y, double zc, bool signed_on_axis,
                                            std::string_view routine) {
    inclusion::Direction out;
    out.d = std::hypot(x, y - zc);
    inclusion::check_distance(out.d, routine);
    const double t = x / out.d, h = (y - zc) / out.d;
    // t is zero only for x = 0, where h / t cannot be formed. No 180 is added for negative x, so
    // theta stays between -90 and 90.
    if (t == 0.0)
        out.theta = signed_on_axis && h < 0.0 ? -90.0 : 90.0;
    else
        out.theta = std::atan(h / t) / kDegree;
    return out;
}

} // namespace

// Angles leave in degrees, although intrnf takes radians; ctcast converts between the two. The
// fraction read from g applies at unit distance and thins out with d: k = 200000 and a fraction of
// 0.01 at d = 2 give 1000 for a radial arrangement and 500 for a spherical one. A geometry code
// with no case returns three zeros.
void rnfloc(FView<double> p, FView<double> g, double x, double y, double z, FView<double> out, int32_t nat) {
    constexpr std::string_view kName = "RNFLOC";
    const double k = p(2);
    const int32_t igeom = code_of(g(1));
    double theta = 0.0, phi = 0.0, e = 0.0;
    const double pt[3] = {x, y, z};
    if (nat == 1 || nat == 3) {
        if (igeom == 1) {
            theta = g(2);
            e = k * g(3);
        } else if (igeom == 2) {
            const double d = std::hypot(x - g(2), y - g(3));
            inclusion::check_distance(d, kName);
            // No 180 is needed left of the centre: ctcast uses the direction twice in n . eps . n,
            // so opposite directions give the same strain.
            theta = x == g(2) ? 90.0 : std::atan((y - g(3)) / (x - g(2))) / kDegree;
            e = k * g(4) / d;
        }
    } else if (nat == 2) {
        switch (igeom) {
        case 1: theta = 90.0, e = k * g(2); break;
        case 2:
            // In this axisymmetric case x is the radius. The check looks at its magnitude, but e
            // is divided by x itself and so takes its sign.
            inclusion::check_distance(std::fabs(x), kName);
            e = k * g(2) / x;
            break;
        case 3:
            inclusion::check_distance(std::fabs(x), kName);
            theta = 90.0 - g(2);
            e = k * g(3) / x;
            break;
        case 4: {
            const inclusion::Direction dir = axisymmetric_spherical(x, y, g(2), true, kName);
            theta = dir.theta;
            e = k * g(3) / (dir.d * dir.d);
            break;
        }
        default: break;
        }
    } else if (nat == 4) {
        if (igeom == 1) {
            theta = g(2), phi = g(3), e = k * g(4);
        } else if (igeom == 2 || igeom == 3) {
            const double c[3] = {g(2), g(3), g(4)};
            // The two cylindrical layouts differ: code 2 has no gamma and keeps its fraction in
            // g(7), while code 3 has gamma there and the fraction in g(8).
            const double gamma = igeom == 2 ? 90.0 : g(7), fv = igeom == 2 ? g(7) : g(8);
            const inclusion::Direction dir = inclusion::cylindrical(pt, c, g(5), g(6), gamma, kName);
            theta = dir.theta, phi = dir.phi, e = k * fv / dir.d;
        } else if (igeom == 4) {
            const double c[3] = {g(2), g(3), g(4)};
            const inclusion::Direction dir = inclusion::spherical(pt, c, false, kName);
            theta = dir.theta, phi = dir.phi, e = k * g(5) / (dir.d * dir.d);
        }
    }
    out(1) = theta;
    out(2) = phi;
    out(3) = e;
}

void calren(FView<double> coords, FView<double> vprop, FView<int32_t> kprop, FView<double> fn, FView<double> out,
            int32_t offset, int32_t ndim, int32_t nnel) {
    constexpr std::string_view kName = "CALREN";
    for (int32_t i = 1; i <= 7; ++i) out(i) = 0.0;
    // For another law the zeros just written remain, so out(1) = 0 tells the caller that there are
    // no families.
    if (kprop(1) != 43) return;
    double x = 0.0, y = 0.0, z = 0.0;
    calxyz(coords, fn, offset, x, y, z, ndim, nnel);
    const double pt[3] = {x, y, z};
    const int32_t nf = static_cast<int32_t>(vprop(7));
    const int32_t inat = ndim == 2 ? kprop(2) : 4;
    for (int32_t f = 1; f <= nf; ++f) {
        double theta = 0.0, phi = 0.0, e = 0.0;
        if (ndim == 2 && (inat == 1 || inat == 2 || inat == 3)) {
            // A plane record holds 8 values: family 1 starts at vprop(8), family 2 at vprop(16).
            // Codes count from 0 here, whereas rnfloc counts from 1.
            const int64_t b = 8 * int64_t{f};
            const int32_t code = code_of(vprop(b));
            const double k = vprop(b + 1), fv = vprop(b + 7);
            if (inat != 2) {
                if (code == 0) {
                    theta = vprop(b + 5);
                    e = k * fv;
                } else if (code == 1) {
                    const double xc = vprop(b + 5), yc = vprop(b + 6);
                    const double d = std::hypot(x - xc, y - yc);
                    inclusion::check_distance(d, kName);
                    if (x == xc)
                        theta = y < yc ? -90.0 : 90.0;
                    else
                        theta = std::atan((y - yc) / (x - xc)) / kDegree;
                    e = k * fv / d;
                }
            } else {
                switch (code) {
                case 0: theta = 90.0, e = k * fv; break;
                case 1:
                    inclusion::check_distance(std::fabs(x), kName);
                    e = k * fv / x;
                    break;
                case 2:
                    inclusion::check_distance(std::fabs(x), kName);
                    theta = 90.0 - vprop(b + 5);
                    e = k * fv / x;
                    break;
                case 3: {
                    const inclusion::Direction dir = axisymmetric_spherical(x, y, vprop(b + 5), false, kName);
                    theta = dir.theta;
                    e = k * fv / (dir.d * dir.d);
                    break;
                }
                default: break;
                }
            }
        } else if (ndim == 3) {
            // A space record holds 12 values, so the families start at vprop(8) and vprop(20).
            const int64_t b = 12 * int64_t{f} - 4;
            const int32_t code = code_of(vprop(b));
            const double k = vprop(b + 1), fv = vprop(b + 11);
            const double c[3] = {vprop(b + 5), vprop(b + 6), vprop(b + 7)};
            const double alpha = vprop(b + 8), beta = vprop(b + 9), gamma = vprop(b + 10);
            if (code == 0) {
                theta = alpha, phi = beta, e = k * fv;
            } else if (code == 1 || code == 2) {
                const inclusion::Direction dir =
                    inclusion::cylindrical(pt, c, alpha, beta, code == 1 ? 90.0 : gamma, kName);
                theta = dir.theta, phi = dir.phi, e = k * fv / dir.d;
            } else if (code == 3) {
                const inclusion::Direction dir = inclusion::spherical(pt, c, false, kName);
                theta = dir.theta, phi = dir.phi, e = k * fv / (dir.d * dir.d);
            }
        }
        // The output has room for two families, at 2 to 4 and 5 to 7. Any family after the first
        // goes to position 5, so nf must not exceed 2.
        const int32_t at = f == 1 ? 2 : 5;
        out(at) = theta;
        out(at + 1) = phi;
        out(at + 2) = e;
    }
    out(1) = vprop(7);
}

namespace {

// The laws whose stress first follows a change of the modulus.
bool follows_modulus(int32_t icomp) {
    switch (icomp) {
    case 101: case 102: case 104: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

// The laws that yield, then break at a plastic strain.
bool plastic_brittle(int32_t icomp) {
    switch (icomp) {
    case 4: case 8: case 10: case 11: case 12: case 104: case 108: case 110: case 111: case 112: return true;
    default: return false;
    }
}

} // namespace

// On entry sr and ep are the converged force and plastic strain; on return they are the updated
// ones. nc and epc are positive magnitudes, which is why compression is tested as nc + sr < 0 and
// ep < -epc. theta and phi are in radians, and zero angles reduce the strain to eps(1, 1).
void intrnf(const Tensor &eps, double &sr, double &ep, double &r, double theta, double phi, double e, double e7,
            double &nt, double &nc, double epr, double epc, int32_t icomp, int32_t &w5, int32_t &w6, int32_t &iflag,
            int32_t ndim) {
    if (ndim == 2) phi = 0.0;
    const double strain =
        std::cos(theta) * std::cos(phi) * eps(1, 1) + 2.0 * (std::sin(theta) * std::cos(phi) * eps(1, 2) +
                                                             std::sin(phi) * eps(1, 3));
    // The modulus u of the phase in the element matrices: a tenth of a
    // percent of E at a point that yielded or broke before (tangent state
    // under IMET 2, rupture state under IMET 1); the residual R is the force
    // change beyond u times the strain.  The trial force itself follows the
    // elastic modulus from the converged force: predicted with u, a yielded
    // phase took a thousandth of its plastic strain (a plastic-brittle
    // inclusion never reached its rupture strain).
    double u = e;
    bool lowered = false;
    if (plas.imet == 2) {
        // A w6 of 4 or more carries an offset of 3. It is removed for the tests below and put back
        // by finish, so every return must go through finish. For example 5 is read as 2, lowers u,
        // and leaves as 4 if the point yields with code 1.
        if (w6 >= 4) {
            w6 -= 3;
            lowered = true;
        }
        if (w6 == 1 || w6 == 2) u = e / 1000.0;
    } else if (plas.imet == 1) {
        if (w5 > 3) w5 -= 3;
        if (w5 == 1 || w5 == 2) u = e / 1000.0;
    }
    const auto finish = [&] {
        if (lowered) w6 += 3;
    };
    const double sr0 = sr;
    if (follows_modulus(icomp)) {
        // The stored force is rescaled to the new modulus, which needs a non-zero e7. sr0 was
        // saved before this, so the residual includes the rescaling.
        sr = sr * e / e7;
        if (e != e7) iflag = 1;
    }
    sr += e * strain;
    r = 0.0;
    // Law 101 leaves here only with an unchanged modulus. Otherwise it runs on to the residual:
    // with u = e, sr0 = 10, e7 = 100 and e = 110 give r = 1.
    if (icomp == 1 || (icomp == 101 && e == e7)) {
        finish();
        return;
    }
    if (icomp == 2 || icomp == 102) {
        w5 = 0;
        // The excess over the limit becomes plastic strain: with e = 1000, nt = 10 and a trial
        // force of 12, ep grows by 0.002 and sr returns to 10.
        if (sr - nt > 0.0) {
            ep += (sr - nt) / e;
            sr = nt;
            iflag = w5 = w6 = 1;
        }
        if (nc + sr < 0.0) {
            ep += (nc + sr) / e;
            sr = -nc;
            iflag = w5 = w6 = 1;
        }
    } else if (icomp == 3) {
        // A broken phase has no strength left. With both limits at zero, any trial force is
        // released entirely into ep; nt and nc are references, so the caller's limits change too.
        if (w5 == 2) nt = nc = 0.0;
        if (sr - nt > 0.0) {
            ep += sr / e;
            sr = 0.0;
            iflag = 1;
            w5 = w6 = 2;
        }
        if (nc + sr < 0.0) {
            ep += sr / e;
            sr = 0.0;
            iflag = 1;
            w5 = w6 = 2;
        }
    } else if (plastic_brittle(icomp)) {
        if (w5 == 2) {
            nt = nc = 0.0;
            if (sr > 0.0) {
                ep += sr / e;
                sr = 0.0;
                iflag = w6 = 1;
            }
            if (sr < 0.0) {
                ep += sr / e;
                sr = 0.0;
                iflag = w6 = 1;
            }
        } else {
            w5 = 0;
            if (sr - nt > 0.0) {
                ep += (sr - nt) / e;
                sr = nt;
                iflag = w6 = w5 = 1;
                // At rupture the force falls from nt to zero, and its elastic strain nt / e moves
                // to ep as well. With e = 1000, nt = 10 and epr = 0.05, an ep of 0.051 becomes
                // 0.061.
                if (ep > epr) {
                    w5 = 2;
                    ep += nt / e;
                    sr = 0.0;
                }
            }
            if (nc + sr < 0.0) {
                ep += (nc + sr) / e;
                sr = -nc;
                iflag = w6 = 1;
                if (w5 != 2) w5 = 1;
                if (ep < -epc) {
                    w5 = 2;
                    ep -= nc / e;
                    sr = 0.0;
                }
            }
        }
    }
    // An elastic step with u = e gives zero. For e = 1000, strain 0.005, sr0 = 8 and nt = 10 the
    // trial force is 13 and r = 10 - 8 - 5 = -3, the part cut off by yielding.
    r = sr - sr0 - u * strain;
    finish();
}

void ctcast(FView<double> vcore, FView<double> state, FView<double> vdle, FView<double> vn, FView<double> vdn,
            FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t line, int32_t nnel, int32_t npi,
            int32_t &iplas, FView<double> plastic_increment) {
    std::array<double, 40> p{}, g{}, unused{};
    par000(kprop, vprop, FView<double>(p.data(), 40), FView<double>(g.data(), 40), FView<double>(unused.data(), 40),
           3, line);
    const int32_t icomp = code_of(p[0]);
    const int32_t nat = ndim == 2 ? kprop(2) : 4;
    const int32_t iaxi = ndim == 2 ? kprop(2) : 0;
    const FView<double> pv(p.data(), 40), gv(g.data(), 40);
    for (int32_t ip = 1; ip <= npi; ++ip) {
        Tensor strain;
        caldef(vcore, vdle, iaxi, vn, vdn, strain, ndim, (ip - 1) * nnel, (ip - 1) * nnel * ndim, nnel);
        if (nat == 3 && plas.imet == 2) iterlo.pil = 1;
        double x = 0.0, y = 0.0, z = 0.0;
        calxyz(vcore, vn, (ip - 1) * nnel, x, y, z, ndim, nnel);
        double local[3] = {};
        rnfloc(pv, gv, x, y, z, FView<double>(local, 3), nat);
        const double theta = local[0] * kDegree, phi = local[1] * kDegree, e = local[2];

        std::array<double, 99> w{};
        int32_t ioff = 0;
        var000(kprop, FView<double>(), state, ip, FView<double>(w.data(), 99), 3, line, ioff, 0);
        double sig = w[0], epsp = 0.0, smax = 0.0, smin = 0.0, dpmt = 0.0, dpmc = 0.0;
        int32_t irupt = 0;
        // The place of the rupture code depends on the law: second for law 3, third for laws 4 and
        // 5. The write at the end of the loop must keep the same layout.
        if (icomp == 2) epsp = w[1];
        if (icomp == 3) irupt = code_of(w[1]);
        if (icomp == 4 || icomp == 5) {
            epsp = w[1];
            irupt = code_of(w[2]);
        }
        if (icomp >= 2 && icomp <= 5) {
            // e / p[1] is the homogenised fraction, and the strength is reduced by it as well:
            // p[1] = 200000, e = 1000 and p[3] = 400 give smax = 2. p[4] is the ratio of the
            // compressive limit to the tensile one.
            smax = e * p[3] / p[1];
            smin = smax * p[4];
            if (icomp == 4) dpmt = p[5], dpmc = p[6];
        }
        // n . eps . n along the line.
        const double n[3] = {std::cos(theta) * std::cos(phi), std::sin(theta) * std::cos(phi), std::sin(phi)};
        double along = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) along += n[i - 1] * strain(i, j) * n[j - 1];
        // The strain is already projected on the line, so it is passed as the only component with
        // both angles zero; passing the real angles would project it twice.
        Tensor axial;
        axial(1, 1) = along;
        // The tangent state selects the predictor of this point only.
        int32_t itan = 0;
        double dsig = 0.0;
        const double epsp0 = epsp;
        intrnf(axial, sig, epsp, dsig, 0.0, 0.0, e, 0.0, smax, smin, dpmt, dpmc, icomp, irupt, itan, iplas, ndim);
        // The increment is optional: a view shorter than ip receives nothing for that point.
        if (plastic_increment.size() >= ip) plastic_increment(ip) = epsp - epsp0;
        w[0] = sig;
        w[1] = epsp;
        if (icomp == 3) w[1] = irupt;
        if (icomp == 2 || icomp == 4 || icomp == 5) w[2] = irupt;
        var000(kprop, FView<double>(), state, ip, FView<double>(w.data(), 99), 3, line, ioff, 1);
    }
}

} // namespace voran
