// Element routine of family 11, the axisymmetric solids under one Fourier
// harmonic (AXT3, AXQ8 and the other plane shapes after the prefix AX), and
// its element computations (family11.hpp).
//
//   ICOD          computes
//   1, 11, 12     integration data vint and NPG (11: reduced rule)
//   2, 6          harmonic stiffness, packed (6: then K U)
//   3             consistent mass, packed
//   7             stresses at the nodes (rr, zz, tt, rz, rt, zt)
//   8             body forces (f_r, f_z, f_theta for the whole element)
//   9             forces of the nodal stresses in vcone
//   24, 624       a K + b M (624: then K U)
//   other codes   nothing
//
// Degrees of freedom per node: u_r, u_z, u_theta.  Matrices come out in
// component order with kloce permuted to match; vectors stay node by node.
// Nodes with a local frame: every matrix is turned to the frames (its
// (u_r, u_z) pairs, u_theta carried along) and vdle is turned back to the
// global axes before the stresses, as in the other solid families, so that
// conditions given in a frame hold for every option.  A group that fixes its
// harmonic (NHAR not 99) puts it in axis for its stiffness, mass, stresses
// and forces.
#include "families/solids/family11.hpp"

#include "families/solids/solids.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {

namespace {

// Nodes closer to the axis than this are on it.
constexpr double kAxisTolerance = 1e-10;
// Largest node count of the plane shapes.
constexpr int32_t kMaxNodes = 27;

struct Lame {
    double lambda, mu, l; // l = lambda + 2 mu
};

Lame lame(FView<double> vprop) {
    const double e = vprop(2), nu = vprop(3);
    const double mu = e / (2.0 * (1.0 + nu));
    const double lambda = nu * e / ((1.0 + nu) * (1.0 - 2.0 * nu));
    return {lambda, mu, lambda + 2.0 * mu};
}

double circumferential_factor(int32_t n) { return n == 0 ? 2.0 * std::numbers::pi : std::numbers::pi; }

// Real derivatives at one point from the reference derivatives d (2 per
// node): nr(k) = dN_k/dr, nz(k) = dN_k/dz, and det J.
void real_derivatives(FView<double> d, FView<double> vcore, int32_t nnel, double *nr, double *nz, double &det) {
    std::array<double, 4> vinv{};
    jac(FView<double>(vinv.data(), 4), d, vcore, det, 1, 2, nnel);
    for (int32_t k = 1; k <= nnel; ++k) {
        const double dxi = d(2 * k - 1), deta = d(2 * k);
        nr[k - 1] = vinv[0] * dxi + vinv[2] * deta;
        nz[k - 1] = vinv[1] * dxi + vinv[3] * deta;
    }
}

// kloce from node order (u_r, u_z, u_theta of node 1, then node 2, ...) to
// component order.
void component_order(FView<int32_t> kloce, int32_t nnel) {
    std::array<int32_t, 3 * kMaxNodes> tmp{};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= 3; ++j) tmp[static_cast<std::size_t>((j - 1) * nnel + k - 1)] = kloce(3 * (k - 1) + j);
    for (int32_t i = 1; i <= 3 * nnel; ++i) kloce(i) = tmp[static_cast<std::size_t>(i - 1)];
}

// The same for a vector of degree-of-freedom values.
void component_order(FView<double> v, int32_t nnel) {
    std::array<double, 3 * kMaxNodes> tmp{};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= 3; ++j) tmp[static_cast<std::size_t>((j - 1) * nnel + k - 1)] = v(3 * (k - 1) + j);
    for (int32_t i = 1; i <= 3 * nnel; ++i) v(i) = tmp[static_cast<std::size_t>(i - 1)];
}

void check_node_count(int32_t nnel) {
    if (nnel < 1 || nnel > kMaxNodes) ertblo("ELEM11", "NNEL", nnel, kMaxNodes);
}

} // namespace

void rigi11(FView<int32_t> kprop, FView<double> vke, FView<double> vcore, FView<int32_t> kloce, int32_t nnel,
            int32_t npg, FView<double> vprop, FView<double> w, FView<double> sf, FView<double> dsf, int32_t icod) {
    check_node_count(nnel);
    if (kprop(2) != 99) {
        axis.harmonic = kprop(2);
        axis.symmetry = kprop(3);
    }
    const int32_t n = axis.harmonic, s = axis.symmetry;
    const double ns = static_cast<double>(n) * s, ns2 = ns * ns;
    const double f = circumferential_factor(n);
    const Lame m = lame(vprop);
    const int32_t ndle = 3 * nnel;
    auto K = [&](int32_t i, int32_t j) -> double & { return vke(int64_t(j - 1) * ndle + i); };
    for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) vke(i) = 0.0;

    std::array<double, kMaxNodes> nr{}, nz{};
    for (int32_t p = 1; p <= npg; ++p) {
        FView<double> nv = sf.at(1 + int64_t(p - 1) * nnel);
        double det = 0.0;
        real_derivatives(dsf.at(1 + int64_t(p - 1) * 2 * nnel), vcore, nnel, nr.data(), nz.data(), det);
        double r = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) r += nv(k) * vcore(2 * k - 1);
        const double wp = f * w(p) * det;
        // Entries of F times the integral of B^T D B r dr dz: the blocks on
        // and below the block diagonal.
        for (int32_t l = 1; l <= nnel; ++l) {
            const double n2 = nv(l), n2r = nr[l - 1], n2z = nz[l - 1];
            for (int32_t k = 1; k <= nnel; ++k) {
                const double n1 = nv(k), n1r = nr[k - 1], n1z = nz[k - 1];
                const double nn_r = n1 * n2 / r;
                const int32_t rk = k, zk = nnel + k, tk = 2 * nnel + k;
                const int32_t rl = l, zl = nnel + l, tl = 2 * nnel + l;
                K(rk, rl) += wp * (m.lambda * (n1 * n2r + n1r * n2) + (ns2 * m.mu + m.l) * nn_r +
                                   r * (m.mu * n1z * n2z + m.l * n1r * n2r));
                K(zk, rl) += wp * (m.lambda * (r * n1z * n2r + n1z * n2) + m.mu * r * n1r * n2z);
                K(zk, zl) += wp * (m.mu * (ns2 * nn_r + r * n1r * n2r) + m.l * r * n1z * n2z);
                K(tk, rl) += ns * wp * (m.mu * (nn_r - n1r * n2) + m.l * nn_r + m.lambda * n1 * n2r);
                K(tk, zl) += ns * wp * (m.lambda * n1 * n2z - m.mu * n1z * n2);
                K(tk, tl) += wp * (m.mu * (r * (n1r * n2r + n1z * n2z) + nn_r - n1r * n2 - n1 * n2r) +
                                   ns2 * m.l * nn_r);
            }
        }
    }
    for (int32_t j = 2; j <= ndle; ++j)
        for (int32_t i = 1; i < j; ++i) K(i, j) = K(j, i);

    // Nodes on the axis: the displacements a harmonic allows there.
    auto clear = [&](int32_t d) {
        for (int32_t i = 1; i <= ndle; ++i) K(i, d) = K(d, i) = 0.0;
    };
    bool penalty_known = false;
    double penalty = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) {
        if (std::fabs(vcore(2 * k - 1)) > kAxisTolerance) continue;
        const int32_t dr = k, dz = nnel + k, dt = 2 * nnel + k;
        if (n == 0) {
            // u_r = u_theta = 0 on the axis.
            clear(dr);
            clear(dt);
        } else if (n == 1) {
            // u_z = 0 and u_r + s u_theta = 0, held by a penalty.
            if (!penalty_known) {
                double largest = 0.0;
                for (int32_t i = 1; i <= ndle; ++i) largest = std::max(largest, K(i, i));
                penalty = 1e5 * largest;
                penalty_known = true;
            }
            clear(dz);
            K(dz, dz) = penalty;
            K(dr, dr) += penalty;
            K(dt, dt) += penalty;
            if (s == 1) {
                K(dr, dt) += penalty;
                K(dt, dr) += penalty;
            } else if (s == -1) {
                K(dr, dt) -= penalty;
                K(dt, dr) -= penalty;
            }
        } else if (n >= 2) {
            clear(dr);
            clear(dz);
            clear(dt);
        }
    }
    if (icod != 24 && icod != 624) component_order(kloce, nnel);
}

void mass11(FView<int32_t> kprop, FView<double> vke, FView<double> vcore, FView<int32_t> kloce, int32_t nnel,
            int32_t npg, FView<double> vprop, FView<double> w, FView<double> sf, FView<double> dsf) {
    check_node_count(nnel);
    if (kprop(2) != 99) axis.harmonic = kprop(2);
    const double f = circumferential_factor(axis.harmonic);
    const int32_t ndle = 3 * nnel;
    auto M = [&](int32_t i, int32_t j) -> double & { return vke(int64_t(j - 1) * ndle + i); };
    for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) vke(i) = 0.0;
    std::array<double, kMaxNodes> nr{}, nz{};
    for (int32_t p = 1; p <= npg; ++p) {
        FView<double> nv = sf.at(1 + int64_t(p - 1) * nnel);
        double det = 0.0;
        real_derivatives(dsf.at(1 + int64_t(p - 1) * 2 * nnel), vcore, nnel, nr.data(), nz.data(), det);
        double r = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) r += nv(k) * vcore(2 * k - 1);
        const double v = w(p) * vprop(1) * f * det * r;
        for (int32_t l = 1; l <= nnel; ++l)
            for (int32_t k = 1; k <= l; ++k) {
                const double a = nv(k) * nv(l) * v;
                for (int32_t c = 0; c < 3; ++c) M(c * nnel + k, c * nnel + l) += a;
            }
    }
    for (int32_t j = 2; j <= ndle; ++j)
        for (int32_t i = 1; i < j; ++i) M(j, i) = M(i, j);
    double total = 0.0;
    for (int32_t j = 1; j <= nnel; ++j)
        for (int32_t i = 1; i <= nnel; ++i) total += M(i, j);
    calmas.mass = total;
    component_order(kloce, nnel);
}

void rgm11(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
           FView<double> vint, int32_t nnel, int32_t npg, int32_t icod, int32_t nrep, FView<int32_t> krep,
           FView<double> vrep) {
    const int32_t ndle = 3 * nnel;
    const VintParts v = vint_parts(vint, 2, nnel, npg, false);
    // The stiffness keeps kloce in node order (option 24 or 624); the mass
    // puts it in component order.
    rigi11(kprop, vke, vcore, kloce, nnel, npg, vprop, v.w, v.vn, v.vdn, icod == 624 ? 624 : 24);
    std::vector<double> mass(static_cast<std::size_t>(ndle) * ndle, 0.0);
    FView<double> mv(mass.data(), static_cast<int64_t>(mass.size()));
    mass11(kprop, mv, vcore, kloce, nnel, npg, vprop, v.w, v.vn, v.vdn);
    for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) vke(i) = comat.a * vke(i) + comat.b * mv(i);
    // The frames turn (u_r, u_z) of their nodes, u_theta is carried along.
    if (nrep != 0) charep(vke, ndle, 3, 0, 2, nrep, krep, vrep);
    // Packed for a symmetric assembly only, as the products read it.
    if (asse.nsym == 0) comp(vke, ndle);
}

void cont11(FView<int32_t> nodes, FView<double> vcore, FView<double> vcone, FView<double> vdle, FView<double> vprop,
            int32_t nnel, std::string_view type) {
    check_node_count(nnel);
    const Lame m = lame(vprop);
    const double ns = static_cast<double>(axis.harmonic) * axis.symmetry;
    const std::string name = std::string(type).append(8 > type.size() ? 8 - type.size() : 0, ' ').substr(0, 8);

    // The stress points in reference coordinates.
    std::vector<std::array<double, 2>> points;
    if (name == "AXQ8    ") {
        constexpr double a = 0.5773502691896258;
        points = {{-a, -a}, {a, -a}, {a, a}, {-a, a}};
    } else if (name == "AXT3    ") {
        points = {{1.0 / 3.0, 1.0 / 3.0}};
    } else {
        std::array<double, 2 * kMaxNodes> ref{};
        coloc1(nodes, FView<double>(ref.data(), 2 * kMaxNodes), name);
        for (int32_t k = 1; k <= nnel; ++k) points.push_back({ref[2 * (k - 1)], ref[2 * k - 1]});
    }

    std::array<double, kMaxNodes> vn{}, nr{}, nz{};
    std::array<double, 2 * kMaxNodes> vdn{};
    for (std::size_t p = 0; p < points.size(); ++p) {
        inter1(points[p][0], points[p][1], nodes, FView<double>(vn.data(), kMaxNodes),
               FView<double>(vdn.data(), 2 * kMaxNodes), name);
        double det = 0.0;
        real_derivatives(FView<double>(vdn.data(), 2 * kMaxNodes), vcore, nnel, nr.data(), nz.data(), det);
        double r = 0.0, ur = 0.0, uz = 0.0, ut = 0.0, urr = 0.0, urz = 0.0, uzr = 0.0, uzz = 0.0, utr = 0.0,
               utz = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            const double a = vn[k - 1], br = nr[k - 1], bz = nz[k - 1];
            const double vr = vdle(3 * k - 2), vz = vdle(3 * k - 1), vt = vdle(3 * k);
            r += a * vcore(2 * k - 1);
            ur += a * vr;
            uz += a * vz;
            ut += a * vt;
            urr += br * vr;
            urz += bz * vr;
            uzr += br * vz;
            uzz += bz * vz;
            utr += br * vt;
            utz += bz * vt;
        }
        // On the axis the 1/r terms are left out.
        const double e = r == 0.0 ? 0.0 : m.lambda / r, c = r == 0.0 ? 0.0 : m.mu / r, f = r == 0.0 ? 0.0 : m.l / r;
        const int64_t b = 6 * int64_t(p);
        vcone(b + 1) = m.l * urr + m.lambda * uzz + e * ur + ns * e * ut;
        vcone(b + 2) = m.lambda * urr + m.l * uzz + e * ur + ns * e * ut;
        vcone(b + 3) = m.lambda * urr + m.lambda * uzz + f * ur + ns * (2.0 * c + e) * ut;
        vcone(b + 4) = m.mu * (urz + uzr);
        vcone(b + 5) = m.mu * utr - c * ut - ns * c * ur;
        vcone(b + 6) = m.mu * utz - ns * c * uz;
    }

    if (name == "AXQ8    ") {
        // Bilinear extrapolation of the 2 x 2 Gauss grid to the corners,
        // mid-side nodes as the mean of their corners.
        constexpr double near = 1.8660254037844386, side = -0.5, far = 0.1339745962155614;
        std::array<double, 24> g{};
        for (int32_t i = 1; i <= 24; ++i) g[static_cast<std::size_t>(i - 1)] = vcone(i);
        auto at = [&](int32_t point, int32_t comp) { return g[static_cast<std::size_t>(6 * (point - 1) + comp - 1)]; };
        for (int32_t i = 1; i <= 4; ++i) {
            const int32_t prev = i == 1 ? 4 : i - 1, next = i == 4 ? 1 : i + 1, opp = (i + 1) % 4 + 1;
            for (int32_t j = 1; j <= 6; ++j)
                vcone(6 * (i - 1) + j) = near * at(i, j) + side * (at(prev, j) + at(next, j)) + far * at(opp, j);
        }
        for (int32_t i = 5; i <= 8; ++i) {
            const int32_t a = i - 4, b = i == 8 ? 1 : i - 3;
            for (int32_t j = 1; j <= 6; ++j)
                vcone(6 * (i - 1) + j) = (vcone(6 * (a - 1) + j) + vcone(6 * (b - 1) + j)) / 2.0;
        }
    } else if (name == "AXT3    ") {
        for (int32_t i = 2; i <= 3; ++i)
            for (int32_t j = 1; j <= 6; ++j) vcone(6 * (i - 1) + j) = vcone(j);
    }
}

void sigf11(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> sf, FView<double> dsf,
            FView<double> sig, int32_t nnel, int32_t npg) {
    check_node_count(nnel);
    const int32_t n = axis.harmonic;
    const double ns = static_cast<double>(n) * axis.symmetry, f = circumferential_factor(n);
    for (int32_t i = 1; i <= 3 * nnel; ++i) vfe(i) = 0.0;
    std::array<double, kMaxNodes> nr{}, nz{};
    for (int32_t p = 1; p <= npg; ++p) {
        FView<double> nv = sf.at(1 + int64_t(p - 1) * nnel);
        double det = 0.0;
        real_derivatives(dsf.at(1 + int64_t(p - 1) * 2 * nnel), vcore, nnel, nr.data(), nz.data(), det);
        double r = 0.0;
        std::array<double, 6> s{};
        for (int32_t k = 1; k <= nnel; ++k) {
            r += nv(k) * vcore(2 * k - 1);
            for (int32_t j = 1; j <= 6; ++j) s[static_cast<std::size_t>(j - 1)] += nv(k) * sig(6 * (k - 1) + j);
        }
        const double c = f * w(p) * det;
        const double srr = s[0], szz = s[1], stt = s[2], srz = s[3], srt = s[4], szt = s[5];
        for (int32_t a = 1; a <= nnel; ++a) {
            const double na = nv(a), ar = nr[a - 1], az = nz[a - 1];
            // r B_a^T sigma, B_a the strains of a unit amplitude at node a.
            const double fr = r * (srr * ar + srz * az) + stt * na - ns * srt * na;
            const double fz = r * (szz * az + srz * ar) - ns * szt * na;
            const double ft = ns * stt * na + srt * (r * ar - na) + r * szt * az;
            vfe(3 * a - 2) -= c * fr;
            vfe(3 * a - 1) -= c * fz;
            vfe(3 * a) -= c * ft;
        }
    }
}

namespace {

struct Elem11 {
    ElementCall &c;
    int32_t icod, nnel, ndle, npg;
    VintParts v;

    explicit Elem11(ElementCall &call)
        : c(call), icod(call.icod), nnel(call.inel), ndle(3 * call.inel), npg(call.npi),
          v(vint_parts(call.vint, 2, call.inel, call.npi, false)) {}

    void integration() {
        FArray<double> xi(12), eta(12);
        xi.fill(0.0);
        eta.fill(0.0);
        cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), icod, c.type);
        npg = c.npi;
        v = vint_parts(c.vint, 2, nnel, npg, false);
        int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), nnel, npg, c.type);
    }

    // A matrix in component order to the local frames of the element's
    // nodes: (u_r, u_z) turned, u_theta carried along.
    void frames() const {
        if (c.nrep != 0) charep(c.vke, ndle, 3, 0, 2, c.nrep, c.krep, c.vrep);
    }

    void stiffness() {
        rigi11(c.kprop, c.vke, c.vcore, c.kloce, nnel, npg, c.vprel, v.w, v.vn, v.vdn, icod);
        frames();
        if (asse.nsym == 0) comp(c.vke, ndle);
    }

    void mass() {
        mass11(c.kprop, c.vke, c.vcore, c.kloce, nnel, npg, c.vprel, v.w, v.vn, v.vdn);
        frames();
        comp(c.vke, ndle);
    }

    // A group that fixes its harmonic computes its stresses and forces in
    // it, as its stiffness, whatever another group left in axis.
    void group_harmonic() const {
        if (c.kprop(2) == 99) return;
        axis.harmonic = c.kprop(2);
        axis.symmetry = c.kprop(3);
    }

    // vfe = K U, vdle first put in component order (it stays so).
    void k_times_u() {
        component_order(c.vdle, nnel);
        multke(c.vke, c.vdle, c.vfe, ndle);
    }

    void run() {
        check_node_count(nnel);
        switch (icod) {
        case 1:
        case 11:
        case 12: integration(); return;
        case 2: stiffness(); return;
        case 6:
            stiffness();
            k_times_u();
            return;
        case 3: mass(); return;
        case 7:
            group_harmonic();
            if (c.nrep != 0) tradep(c.vdle, 3, 2, 2, c.nrep, c.krep, c.vrep);
            cont11(c.nodes, c.vcore, c.vpts, c.vdle, c.vprel, nnel, c.type);
            return;
        case 8:
            // One force (f_r, f_z, f_theta) for the whole element, 2 pi r.
            foviso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, 2, 3, 0, 1, nnel, npg);
            return;
        case 9:
            group_harmonic();
            sigf11(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, nnel, npg);
            return;
        case 24:
        case 624:
            rgm11(c.kprop, c.kloce, c.vprel, c.vcore, c.vke, c.vint, nnel, npg, icod, c.nrep, c.krep, c.vrep);
            if (icod == 624) k_times_u();
            return;
        default: return;
        }
    }
};

} // namespace

void elem11(ElementCall &c) {
    Elem11 e(c);
    e.run();
}

} // namespace voran
