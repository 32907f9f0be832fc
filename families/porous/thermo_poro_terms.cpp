// Material terms of the family-45 element matrices: for each term a
// selector (name ending in 45) gives one value set for the whole element
// from the group's reals, or asks its point routine (name ending in nl) for
// one set per integration point, evaluated from the nodal values and the
// point state through the saturated material functions.
//
//   calv45/calvnl  volumetric heat / T0            1 real per set
//   cala45/calanl  thermal stress coefficient a0    (xx, yy, xy, zz)
//   calb45/calbnl  Biot coefficient                 (xx, yy, xy, zz)
//   calp45/calpnl  latent heat of pressure 3am      1 real
//   caln45/calnnl  inverse Biot modulus 1/M         1 real
//   calk45/calknl  permeability                     (k11, k12, k21, k22)
//   calt45/caltnl  conductivity / T0                (k11, k12, k21, k22)
//   cald45/caldnl  drained elasticity               D (nc x nc) and blocks
//   cldp45/cldpnl  tangent drained elasticity       D (nc x nc) and blocks
//                  (under plane stress the point laws condense the zz
//                  strain out of D and out of every coupling term, with
//                  each point's elastic lambda + 2 mu; model 2 with its
//                  own stiffness across the plate)
//
// The flag is 0 for one set for the element, else the stride between the
// sets of consecutive points.  Nodal vectors hold u_x, u_y, p, T per node;
// the point state is the element state vector of the constitutive pass
// (blocks 1, 2 start stress and plastic records, 3, 4 the latest ones).
#include "families/porous/thermo_poro.hpp"

#include "fe/elasticity.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/model.hpp"

#include <cmath>
#include <numbers>

namespace voran {

namespace {

int32_t components(FView<int32_t> kprop) { return kprop(2) == 2 ? 4 : 3; }

// A point record of block b (1 to 4): 2d components, then four words.
struct Record {
    Tensor t;
    double w[4] = {};
};

Record read_record(FView<double> state, int32_t block, int32_t g, int32_t d) {
    Record r;
    const int32_t offset = (block - 1) * cont.nsig + (g - 1) * cont.ncomp;
    rvcone(offset, state, r.t, d, 1);
    for (int32_t k = 0; k < 4; ++k) r.w[k] = state(offset + 2 * d + 1 + k);
    return r;
}

// (c^2 a1 + s^2 a2, s^2 a1 + c^2 a2, c s (a1 - a2), a1) for the orthotropy
// angle of model 2 (position 7, degrees).
void rotated(FView<double> r, FView<double> vprop, double a1, double a2) {
    const double t = vprop(7) * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
    r(1) = c * c * a1 + s * s * a2;
    r(2) = s * s * a1 + c * c * a2;
    r(3) = c * s * (a1 - a2);
    r(4) = a1;
}

void isotropic_vector(FView<double> r, double a) {
    r(1) = a;
    r(2) = a;
    r(3) = 0.0;
    r(4) = a;
}

void planar_tensor(FView<double> r, FView<double> vprop, int32_t first) {
    r(1) = vprop(first);
    r(2) = vprop(first + 2);
    r(3) = vprop(first + 2);
    r(4) = vprop(first + 1);
}

void zeros(FView<double> r, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) r(i) = 0.0;
}

bool plastic(int32_t imod) { return imod >= 10 && imod <= 75; }

// Plane stress (INAT 3) of a point law: sigma_zz = 0 gives
// eps_zz = -(C_zz,kl eps_kl) / C_zz,zz, so every C_ij,kl loses
// C_ij,zz C_zz,kl / C_zz,zz (for the plastic models on their elastoplastic
// tensor, as their stress updates keep sigma_zz at 0 too).
void condense_plane_stress(Mat9 &c, FView<int32_t> kprop) {
    if (kprop(2) != 3) return;
    const double zz = c(9, 9);
    Mat9 r = c;
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t j = 1; j <= 9; ++j) r(i, j) -= c(i, 9) * c(9, j) / zz;
    c = r;
}

// Plane stress (INAT 3) of the linear isotropic model with constant terms:
// sigma_zz = lambda (eps_xx + eps_yy) + (lambda + 2 mu) eps_zz - b p - a0 T
// = 0 gives eps_zz, which the fluid content m = b tr(eps) + p/M - 3am T and
// the entropy s = a0 tr(eps) - 3am p + (C/T0) T take in too.  Condensed, the
// in-plane coupling vectors are b and a0 times 2 mu/(lambda + 2 mu), with
// no zz term, and 1/M, C/T0 and 3am gain b^2, a0^2 and -a0 b over
// lambda + 2 mu.  The plastic models with constant elastic coefficients
// take the same terms, exact while a point is elastic.  0 when the group is
// not of that kind.
double plane_stress_zz(FView<double> vprop, FView<int32_t> kprop) {
    const bool constant_elasticity = kprop(1) == 1 || (plastic(kprop(1)) && (kprop(3) < 21 || kprop(3) > 25));
    if (kprop(2) != 3 || !constant_elasticity) return 0.0;
    const double e = vprop(2), nu = vprop(3);
    return e * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

void condense_vector(FView<double> r, FView<double> vprop, double zz) {
    const double e = vprop(2), nu = vprop(3), two_mu = e / (1.0 + nu);
    r(1) *= two_mu / zz;
    r(2) *= two_mu / zz;
    r(4) = 0.0;
}

// Plane stress of the orthotropic model 2.  Direction 1 and z span its
// plane of isotropy, direction 2 is its axis: with E1, E2, P1, P2 at
// positions 2 to 5 and k = P2^2 E1/E2, the stiffness across the plate is
// C_zz,zz = (1 - k) E1/((1 - P1 - 2k)(1 + P1)), and C_11,zz and C_22,zz are
// (k + P1) and P2 (1 + P1) times C_zz,zz/(1 - k).  sigma_zz = 0 takes
// C_ii,zz B_zz/C_zz,zz off each in-plane coupling (B_zz = B1, the value of
// direction 1) and adds B_zz^2/C_zz,zz to the storage, as for model 1.
struct OrthotropicZz {
    bool on = false;
    double inverse = 0.0, r1 = 0.0, r2 = 0.0; // 1/C_zz,zz, C_11,zz/C_zz,zz, C_22,zz/C_zz,zz
};

OrthotropicZz orthotropic_zz(FView<double> vprop, FView<int32_t> kprop) {
    OrthotropicZz o;
    if (kprop(1) != 2 || kprop(2) != 3) return o;
    const double y1 = vprop(2), y2 = vprop(3), p1 = vprop(4), p2 = vprop(5);
    if (!(y1 > 0.0 && y2 > 0.0)) return o;
    const double k = p2 * p2 * y1 / y2;
    o.on = true;
    o.inverse = (1.0 - p1 - 2.0 * k) * (1.0 + p1) / ((1.0 - k) * y1);
    o.r1 = (k + p1) / (1.0 - k);
    o.r2 = p2 * (1.0 + p1) / (1.0 - k);
    return o;
}

// Model 2's coupling vector of (a1, a2) in the axes of orthotropy, rotated,
// condensed under plane stress.
void orthotropic_vector(FView<double> r, FView<double> vprop, FView<int32_t> kprop, double a1, double a2) {
    const OrthotropicZz o = orthotropic_zz(vprop, kprop);
    if (!o.on) {
        rotated(r, vprop, a1, a2);
        return;
    }
    rotated(r, vprop, a1 * (1.0 - o.r1), a2 - o.r2 * a1);
    r(4) = 0.0;
}

// Plane stress (INAT 3) of a point law whose terms vary from point to
// point (model 77, a non-linearity type 21 to 25): each point routine
// condenses its own term with the point's elastic lambda + 2 mu, b and a0,
// as plane_stress_zz does for constant terms.  On a plastic model that is
// exact while the point is elastic, as for the constant terms.
bool condensed_points(FView<int32_t> kprop) {
    const int32_t imod = kprop(1), imnl = kprop(3);
    return kprop(2) == 3 && imod != 2 && (imod == 77 || (imnl >= 21 && imnl <= 25));
}

// Model 43's volumetric heat reads each point's hardening, so it goes point
// by point whatever the type; its other terms are constant.
bool condensed_heat(FView<int32_t> kprop) { return condensed_points(kprop) || (kprop(2) == 3 && kprop(1) == 43); }

struct OutOfPlane {
    double zz = 0.0, two_mu = 0.0, b = 0.0, a0 = 0.0;
};

// lambda + 2 mu, 2 mu, b and a0 of a point at (v, sigma).
OutOfPlane out_of_plane(FView<double> vprop, FView<int32_t> kprop, const PointValues &v, const Tensor &sigma,
                        int32_t d) {
    OutOfPlane o;
    double e = 0.0, nu = 0.0;
    eladnl(e, nu, vprop, kprop, v.eps, v.p, v.theta, sigma, d);
    o.two_mu = e / (1.0 + nu);
    o.zz = o.two_mu * (1.0 - nu) / (1.0 - 2.0 * nu);
    cobinl(o.b, vprop, kprop, v.eps, v.p, v.theta, d);
    chldnl(o.a0, vprop, kprop, v.eps, v.p, v.theta, sigma, d);
    return o;
}

// (a 2 mu/(lambda + 2 mu), same, 0, 0): an isotropic coupling condensed.
void condensed_vector(FView<double> r, double a, const OutOfPlane &o) {
    isotropic_vector(r, a * o.two_mu / o.zz);
    r(4) = 0.0;
}

} // namespace

PointValues point_values(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> shapes,
                         FView<double> derivatives, int32_t d, int32_t g, int32_t nnel) {
    PointValues v;
    const int32_t ip = (g - 1) * nnel, id = (g - 1) * d * nnel;
    caldfg(x, u, kprop, shapes, derivatives, v.eps, d, d + 2, ip, id, nnel);
    calpar(u, shapes, v.p, d + 2, d + 1, ip, nnel);
    calpar(u, shapes, v.theta, d + 2, d + 2, ip, nnel);
    return v;
}

// ---- Point routines ------------------------------------------------------

void calvnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = 1;
    const bool condensed = condensed_heat(kprop);
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        const Record s = read_record(state, 3, g, d);
        FArray<double> h(2);
        h(1) = s.w[2];
        h(2) = s.w[3];
        chvnl(r(g), vprop, kprop, v.eps, v.p, v.theta, s.t, h.view(), d);
        if (condensed) {
            const OutOfPlane o = out_of_plane(vprop, kprop, v, s.t, d);
            r(g) += o.a0 * o.a0 / o.zz;
        }
    }
}

void calanl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = 2 * d;
    const bool condensed = condensed_points(kprop);
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        const Record s = read_record(state, 3, g, d);
        double a0 = 0.0;
        chldnl(a0, vprop, kprop, v.eps, v.p, v.theta, s.t, d);
        if (condensed)
            condensed_vector(r.at((g - 1) * flag + 1), a0, out_of_plane(vprop, kprop, v, s.t, d));
        else
            isotropic_vector(r.at((g - 1) * flag + 1), a0);
    }
}

void calbnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = 2 * d;
    const bool condensed = condensed_points(kprop);
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        double b = 0.0;
        cobinl(b, vprop, kprop, v.eps, v.p, v.theta, d);
        if (condensed) {
            const Tensor sigma = read_record(state, 3, g, d).t;
            condensed_vector(r.at((g - 1) * flag + 1), b, out_of_plane(vprop, kprop, v, sigma, d));
        } else {
            isotropic_vector(r.at((g - 1) * flag + 1), b);
        }
    }
}

void calpnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = 1;
    const bool condensed = condensed_points(kprop);
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        chlpnl(r(g), vprop, kprop, v.eps, v.p, v.theta, d);
        if (condensed) {
            const OutOfPlane o = out_of_plane(vprop, kprop, v, read_record(state, 3, g, d).t, d);
            r(g) -= o.a0 * o.b / o.zz;
        }
    }
}

void calnnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = 1;
    const bool condensed = condensed_points(kprop);
    for (int32_t g = 1; g <= npi; ++g) {
        PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        if (!condensed) {
            mobinl(r(g), vprop, kprop, v.eps, v.p, v.theta, d);
            continue;
        }
        // The porosity takes in the strain across the plate: kept by the
        // update of an elastic model (initial stresses and moduli that
        // vary along the path in it), else that of the latest stresses.
        const Tensor sigma = read_record(state, 3, g, d).t;
        const OutOfPlane o = out_of_plane(vprop, kprop, v, sigma, d);
        v.eps(3, 3) = strain_across_plate_kept(kprop, d) ? read_record(state, 4, g, d).t(3, 3)
                                                         : plane_stress_strain_zz(v.eps, sigma, o.two_mu);
        mobinl(r(g), vprop, kprop, v.eps, v.p, v.theta, d);
        r(g) += o.b * o.b / o.zz;
    }
}

void calknl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi) {
    flag = d * d;
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        const Record pl = read_record(state, 4, g, d);
        Tensor k;
        knl(k, vprop, kprop, v.eps, v.p, v.theta, pl.t, pl.w[0], d);
        FView<double> set = r.at((g - 1) * flag + 1);
        for (int32_t i = 1; i <= d; ++i)
            for (int32_t j = 1; j <= d; ++j) set((i - 1) * d + j) = k(i, j);
    }
}

void caltnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, int32_t d, int32_t &flag, int32_t nnel, int32_t npi) {
    flag = d * d;
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        Tensor k;
        ktnl(k, vprop, kprop, v.eps, v.p, v.theta, d);
        FView<double> set = r.at((g - 1) * flag + 1);
        for (int32_t i = 1; i <= d; ++i)
            for (int32_t j = 1; j <= d; ++j) set((i - 1) * d + j) = k(i, j);
    }
}

void caled(const Mat9 &c, FView<int32_t> kprop, int32_t mode, FView<double> dm, FView<double> d2) {
    const int32_t inat = kprop(2);
    const int32_t nc = components(kprop);
    // Engineering components xx, yy, xy, zz as tensor positions.
    static constexpr int32_t kPosition[4] = {1, 5, 4, 9};
    for (int32_t a = 1; a <= nc; ++a)
        for (int32_t b = 1; b <= nc; ++b) dm(a + nc * (b - 1)) = c(kPosition[a - 1], kPosition[b - 1]);
    if (mode != 1) return;
    static constexpr int32_t kPlane[16] = {1, 3, 7, 9, 7, 9, 4, 6, 3, 2, 9, 8, 9, 8, 6, 5};
    static constexpr int32_t kAxi[25] = {1, 3, 9, 11, 9, 11, 5, 7, 3, 2, 11, 10, 11, 10, 7, 6, 4, 12, 12, 8, 13, 15, 15, 14, 16};
    if (inat == 1 || inat == 3) {
        for (int32_t k = 1; k <= 16; ++k) d2(k) = dm(kPlane[k - 1]);
    } else if (inat == 2) {
        for (int32_t k = 1; k <= 25; ++k) d2(k) = dm(kAxi[k - 1]);
    }
}

void caldnl(FView<double> vprop, FView<double> x, FView<double> shapes, FView<double> derivatives, FView<double> u,
            FView<double> state, FView<int32_t> kprop, int32_t mode, FView<double> dm, FView<double> d2, int32_t d,
            int32_t &flag, int32_t nnel, int32_t npi) {
    const int32_t nc = components(kprop);
    flag = mode == 1 ? (nc + 1) * (nc + 1) : nc * nc;
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        const Record s = read_record(state, 3, g, d);
        Mat9 c;
        cijkl(c, vprop, kprop, v.eps, v.p, v.theta, s.t, d);
        condense_plane_stress(c, kprop);
        caled(c, kprop, mode, dm.at((g - 1) * nc * nc + 1), d2.at((g - 1) * (nc + 1) * (nc + 1) + 1));
    }
}

void cldpnl(FView<double> vprop, FView<double> x, FView<double> shapes, FView<double> derivatives,
            FView<double> increment, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t d, int32_t &flag, int32_t nnel, int32_t npi) {
    const int32_t nc = components(kprop);
    flag = mode == 1 ? (nc + 1) * (nc + 1) : nc * nc;
    for (int32_t g = 1; g <= npi; ++g) {
        const PointValues v = point_values(x, u, kprop, shapes, derivatives, d, g, nnel);
        const PointValues dv = point_values(x, increment, kprop, shapes, derivatives, d, g, nnel);
        const Record now = read_record(state, 3, g, d), plastic_now = read_record(state, 4, g, d);
        const Record start = read_record(state, 1, g, d), plastic_start = read_record(state, 2, g, d);

        double e = 0.0, nu = 0.0, inverse_m = 0.0, b = 0.0, heat = 0.0, a0 = 0.0, am3 = 0.0;
        FArray<double> h_now(2);
        h_now(1) = now.w[2];
        h_now(2) = now.w[3];
        eladnl(e, nu, vprop, kprop, v.eps, v.p, v.theta, now.t, d);
        mobinl(inverse_m, vprop, kprop, v.eps, v.p, v.theta, d);
        cobinl(b, vprop, kprop, v.eps, v.p, v.theta, d);
        chvnl(heat, vprop, kprop, v.eps, v.p, v.theta, now.t, h_now.view(), d);
        chldnl(a0, vprop, kprop, v.eps, v.p, v.theta, now.t, d);
        chlpnl(am3, vprop, kprop, v.eps, v.p, v.theta, d);
        (void)inverse_m, (void)heat, (void)am3; // the trial fluid mass and entropy enter no criterion

        // Elastic trial stress from the start of the step; under plane
        // stress with the out-of-plane strain of a zero sigma_zz, as the
        // stress update starts from.
        const double g2 = e / (1.0 + nu), lame = g2 * nu / (1.0 - 2.0 * nu);
        Tensor deps = dv.eps;
        if (kprop(2) == 3)
            deps(3, 3) = -(start.t(3, 3) + lame * (deps(1, 1) + deps(2, 2)) - b * dv.p - a0 * dv.theta) / (lame + g2);
        const double ev = deps(1, 1) + deps(2, 2) + deps(3, 3);
        Tensor trial;
        for (int32_t i = 1; i <= 9; ++i) trial(i) = start.t(i) + g2 * deps(i);
        for (int32_t i = 1; i <= 3; ++i) trial(i, i) += lame * ev - b * dv.p - a0 * dv.theta;

        // The criterion works on copies: the tangent changes no state.
        FArray<double> h(2);
        h(1) = start.w[2];
        h(2) = start.w[3];
        PorousFlow flow;
        critmp(trial, h.view(), plastic_start.t, flow, vprop, now.t, v.eps, v.p, v.theta, kprop, d, 0);
        Mat9 c;
        if (flow.f <= 0.0) {
            cijkl(c, vprop, kprop, v.eps, v.p, v.theta, now.t, d);
        } else {
            critmp(trial, h.view(), plastic_start.t, flow, vprop, now.t, v.eps, v.p, v.theta, kprop, d, 1);
            ctijkl(c, flow.nf, flow.ng, flow.hmod, vprop, kprop, v.eps, v.p, v.theta, now.t, d);
        }
        (void)plastic_now;
        condense_plane_stress(c, kprop);
        caled(c, kprop, mode, dm.at((g - 1) * nc * nc + 1), d2.at((g - 1) * (nc + 1) * (nc + 1) + 1));
    }
}

// ---- Selectors ----------------------------------------------------------

void calv45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    flag = 0;
    r(1) = 0.0;
    if (imod == 1 || (imod >= 10 && imod != 43)) r(1) = vprop(11);
    if (imod == 2) {
        r(1) = vprop(16);
        if (const OrthotropicZz o = orthotropic_zz(vprop, kprop); o.on) r(1) += vprop(20) * vprop(20) * o.inverse;
    }
    if (imod == 43 || condensed_heat(kprop)) {
        flag = 1;
        calvnl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
        return;
    }
    if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) r(1) += vprop(15) * vprop(15) / zz;
}

void cala45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    flag = 0;
    zeros(r, 4);
    if (imod == 1 || imod >= 10) isotropic_vector(r, vprop(15));
    if (imod == 2) orthotropic_vector(r, vprop, kprop, vprop(20), vprop(21));
    if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) condense_vector(r, vprop, zz);
    if (kprop(3) == 21 || condensed_points(kprop)) {
        flag = 1;
        calanl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
    }
}

void calb45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    flag = 0;
    zeros(r, 4);
    if (imod == 1 || plastic(imod)) isotropic_vector(r, vprop(10));
    if (imod == 2) orthotropic_vector(r, vprop, kprop, vprop(14), vprop(15));
    if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) condense_vector(r, vprop, zz);
    if (imod == 77 || condensed_points(kprop)) {
        flag = 1;
        calbnl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
    }
}

void calp45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1);
    flag = 0;
    r(1) = 0.0;
    if (imod == 1 || imod >= 10) r(1) = vprop(16);
    if (imod == 2) {
        r(1) = vprop(22);
        if (const OrthotropicZz o = orthotropic_zz(vprop, kprop); o.on) r(1) -= vprop(20) * vprop(14) * o.inverse;
    }
    if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) r(1) -= vprop(15) * vprop(10) / zz;
    if (kprop(3) == 23 || kprop(3) == 24 || condensed_points(kprop)) {
        flag = 1;
        calpnl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
    }
}

void caln45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1), imnl = kprop(3);
    flag = 0;
    r(1) = 0.0;
    if (imod == 1 || plastic(imod)) r(1) = vprop(6);
    if (imod == 2) {
        r(1) = vprop(10);
        if (const OrthotropicZz o = orthotropic_zz(vprop, kprop); o.on) r(1) += vprop(14) * vprop(14) * o.inverse;
    }
    if (const double zz = plane_stress_zz(vprop, kprop); zz != 0.0) r(1) += vprop(10) * vprop(10) / zz;
    // IMNL 22 makes 1/M depend on the temperature: point by point too.
    if (imod == 77 || imnl == 22 || imnl == 23 || imnl == 24 || condensed_points(kprop)) {
        flag = 1;
        calnnl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
    }
}

void calk45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi) {
    const int32_t imod = kprop(1), imnl = kprop(3);
    flag = 0;
    zeros(r, 4);
    if (imod == 1 || plastic(imod)) planar_tensor(r, vprop, 7);
    if (imod == 2) planar_tensor(r, vprop, 11);
    if (imod == 77 || (imnl >= 1 && imnl <= 7)) {
        flag = 1;
        calknl(r, vprop, kprop, x, shapes, derivatives, u, state, 2, flag, nnel, npi);
    }
}

void calt45(FView<double> r, FView<int32_t>, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<int32_t> kprop, int32_t &flag, int32_t nnel,
            int32_t npi) {
    const int32_t imod = kprop(1);
    flag = 0;
    zeros(r, 4);
    if (imod == 1 || imod >= 10) planar_tensor(r, vprop, 12);
    if (imod == 2) planar_tensor(r, vprop, 17);
    if (kprop(3) == 9) {
        flag = 1;
        caltnl(r, vprop, kprop, x, shapes, derivatives, u, 2, flag, nnel, npi);
    }
}

void cald45(FView<int32_t> kn, double thickness, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t &flag, int32_t nnel, int32_t npi, std::string_view type) {
    const int32_t imod = kprop(1);
    if (imod == 1 || imod == 2)
        cald1(kn, thickness, vprop, x, derivatives, kprop(2), imod, mode, dm, d2, flag, nnel, 0, npi, type, 0);
    else if (imod >= 10 && imod <= 77)
        cald1(kn, thickness, vprop, x, derivatives, kprop(2), 1, mode, dm, d2, flag, nnel, 0, npi, type, 0);
    if (kprop(3) >= 21 && kprop(3) <= 25) {
        flag = 1;
        caldnl(vprop, x, shapes, derivatives, u, state, kprop, mode, dm, d2, 2, flag, nnel, npi);
        // The stiffness blocks of a plane-stress group carry its thickness,
        // as those of the linear laws do.
        if (mode == 1 && kprop(2) == 3) {
            const int32_t nc = components(kprop);
            for (int32_t k = 1; k <= npi * nc * nc; ++k) dm(k) *= thickness;
            for (int32_t k = 1; k <= npi * (nc + 1) * (nc + 1); ++k) d2(k) *= thickness;
        }
    }
}

void cldp45(FView<int32_t> kn, double thickness, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> values, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t &flag, int32_t nnel, int32_t n, int32_t npi,
            std::string_view type) {
    const int32_t imod = kprop(1);
    FView<double> increment = values.at(n + 1);
    if (imod >= 10 && imod <= 75) {
        flag = 1;
        cldpnl(vprop, x, shapes, derivatives, increment, values, state, kprop, mode, dm, d2, 2, flag, nnel, npi);
        return;
    }
    // A linear law's tangent is its elasticity; the orthotropic model 2
    // needs one too, or the displacement block of the tangent is singular.
    if (imod == 1 || imod == 77)
        cald1(kn, thickness, vprop, x, derivatives, kprop(2), 1, mode, dm, d2, flag, nnel, 0, npi, type, 0);
    else if (imod == 2)
        cald1(kn, thickness, vprop, x, derivatives, kprop(2), 2, mode, dm, d2, flag, nnel, 0, npi, type, 0);
    if (kprop(3) >= 21 && kprop(3) <= 25) {
        flag = 1;
        cldpnl(vprop, x, shapes, derivatives, increment, values, state, kprop, mode, dm, d2, 2, flag, nnel, npi);
    }
}

} // namespace voran
