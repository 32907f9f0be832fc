// Stiffness formulations of the plane beams (family 3), in global axes.
//
//   nodes  IMOD               formulation
//   2      1, 2, 4            rigpp_old: classical Timoshenko beam with an
//                             eccentric centroid, closed form
//   2      11                 rigpp_2n_orig: the same from the patterns
//   2      12                 rigpp_2n_batoz: Euler-Bernoulli beam
//   2      13 to 16           rigpp_2n_vars: linear v and rotation; 13 and
//                             16 one central shear point, 14 and 15 exact
//                             shear integration, 14 scaled to the exact
//                             Timoshenko stiffness
//   3      11                 rigpp_3n_orig: exact Timoshenko element
//   3      12                 rigpp_3n_batoz: quintic Euler-Bernoulli element
//   3      15 to 18           rigpp_3n_vars: quadratic interpolation (18:
//                             shear of two linear pieces)
//   3      1, 2, 101, 111..116  rigpp_3n_combi: two 2-node elements of model
//                             IMOD - 100 (1 for IMOD 1 and 2)
//
// Every formulation but rigpp_old is a sum of congruence products B^T C B
// over the element's degrees of freedom: the axial bar, the bending and
// shear terms on (v, rotation) per node and rotation terms.  An eccentric
// centroid: the classical beam of IMOD 11 bends about the line of the nodes
// (I + A e^2) with its coupling; the other formulations take the bar along
// the line of the centroids (rigid links from the nodes), which gives the
// coupling and the A e^2 term together.  phi = 12 E I / (G Ar L^2) is the shear parameter
// (0 for IMOD 1, 2, 4 and 11 when Ar is 0).
#include "families/beams/plane_beam.hpp"

#include "families/beams/beam_patterns.hpp"
#include "kernel/fortio/listio.hpp"
#include "records/kernel.hpp"

#include <utility>

namespace voran {

double shear_parameter(const PlaneBeam &b, bool zero_without_ar) {
    if (zero_without_ar && b.ar == 0.0) return 0.0;
    return 12.0 * b.e * b.inertia / (b.g * b.ar * b.l2);
}

namespace {

struct Entry {
    int32_t i, j;
    double value;
};

// The upper triangle of a pattern of order n, times x.
template <std::size_t N> FArray<double> pattern(int32_t n, double x, const Entry (&entries)[N]) {
    FArray<double> c(int64_t{n} * n);
    c.fill(0.0);
    for (const Entry &e : entries) c(e.i + int64_t{e.j - 1} * n) = x * e.value;
    return c;
}

// The element stiffness as a sum of congruence products over the n = 3 INEL
// degrees of freedom of the element.
class Products {
  public:
    Products(FView<double> k, int32_t inel, const PlaneBeam &b)
        : k_(k), inel_(inel), n_(3 * inel), b_(b), product_(int64_t{3 * inel} * 3 * inel) {
        for (int64_t i = 1; i <= int64_t{n_} * n_; ++i) k_(i) = 0.0;
    }

    // The bar: E A / L times the one-dimensional pattern iint.  With
    // `at_centroid` the bar is the line of the centroids, u - e rotation
    // per node (u = c U + s V): its congruence holds the coupling of the
    // offset and the A e^2 of bending about the line of the nodes, so that
    // the offset beam is the centred one seen through rigid links.
    void axial(int32_t iint, bool at_centroid = false) {
        FArray<double> c(int64_t{inel_} * inel_), sel(int64_t{inel_} * n_);
        calcvknr(c.view(), inel_, b_.e * b_.area / b_.l, iint);
        calcmat1(sel.view(), inel_, n_, b_.c, b_.s, 0.0);
        if (at_centroid)
            for (int32_t node = 1; node <= inel_; ++node) sel(node + int64_t{inel_} * (3 * node - 1)) = -b_.ecc;
        add(c, inel_, sel);
    }

    // A pattern on (v, rotation) per node, v = -s U + c V.
    void transverse(FArray<double> &c) {
        FArray<double> sel(int64_t{2 * inel_} * n_);
        calcmat2(sel.view(), 2 * inel_, n_, b_.c, b_.s, 0.0, 0);
        add(c, 2 * inel_, sel);
    }

    // x times the one-dimensional pattern iint on the rotations.
    void rotations(double x, int32_t iint) {
        FArray<double> c(int64_t{inel_} * inel_), sel(int64_t{inel_} * n_);
        calcvknr(c.view(), inel_, x, iint);
        calcmatr(sel.view(), inel_, n_, 0);
        add(c, inel_, sel);
    }

    // Coupling of the centroid offset e on (u, rotation) per node, u = c U
    // + s V, of the classical beam (which bends about the line of the nodes).
    void coupling() {
        const int32_t rows = 2 * inel_;
        FArray<double> c(int64_t{rows} * n_), sel(int64_t{rows} * n_);
        calcvkcr(c.view(), rows, n_, b_.e * b_.area * b_.ecc / b_.l);
        calcmat2(sel.view(), rows, n_, b_.s, -b_.c, 0.0, 0);
        add(c, rows, sel);
    }

  private:
    void add(FArray<double> &c, int32_t rows, FArray<double> &sel) {
        prtcbc(product_.view(), c.view(), sel.view(), n_, rows, 2);
        for (int64_t i = 1; i <= int64_t{n_} * n_; ++i) k_(i) += product_(i);
    }

    FView<double> k_;
    int32_t inel_, n_;
    const PlaneBeam &b_;
    FArray<double> product_;
};

// The quintic Euler-Bernoulli element on (v, rotation) of end 1, end 2, middle.
FArray<double> quintic_bending(double x, double l) {
    const double l2 = l * l;
    return pattern(6, x,
                   {{1, 1, 5092.0 / 35.0},   {3, 3, 5092.0 / 35.0},     {1, 2, 1138.0 * l / 35.0},
                    {3, 4, -1138.0 * l / 35.0}, {1, 3, -1508.0 / 35.0}, {1, 4, 242.0 * l / 35.0},
                    {2, 3, -242.0 * l / 35.0}, {1, 5, -512.0 / 5.0},   {3, 5, -512.0 / 5.0},
                    {1, 6, 384.0 * l / 7.0},   {3, 6, -384.0 * l / 7.0}, {2, 2, 332.0 * l2 / 35.0},
                    {4, 4, 332.0 * l2 / 35.0}, {2, 4, 38.0 * l2 / 35.0}, {2, 5, -128.0 * l / 5.0},
                    {4, 5, 128.0 * l / 5.0},   {2, 6, 64.0 * l2 / 7.0},  {4, 6, 64.0 * l2 / 7.0},
                    {5, 5, 1024.0 / 5.0},      {6, 6, 256.0 * l2 / 7.0}});
}

} // namespace

void rigpp_old(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double phi = shear_parameter(b, true), l2 = b.l2, c = b.c, s = b.s;
    const double f2 = (1.0 + phi) * (1.0 + phi);
    const double kb = b.e * (b.inertia + b.area * b.ecc * b.ecc) / (b.l * l2 * f2);
    const double ks = b.e * b.inertia * phi / (b.l * l2 * f2);
    const double ea = b.e * b.area / b.l, c12 = 12.0 * (kb + ks), c6 = 6.0 * b.l * (kb + ks);
    const double beta = -b.e * b.area * b.ecc / b.l;
    auto K = [&](int32_t i, int32_t j) -> double & { return k(i + 6 * (j - 1)); };
    K(1, 1) = c * c * ea + s * s * c12;
    K(1, 2) = s * c * (ea - c12);
    K(2, 2) = s * s * ea + c * c * c12;
    K(1, 3) = c * beta - s * c6;
    K(2, 3) = c * c6 + s * beta;
    K(3, 3) = (phi * phi + 2.0 * phi + 4.0) * l2 * kb + 3.0 * l2 * ks;
    K(3, 6) = (2.0 - 2.0 * phi - phi * phi) * l2 * kb + 3.0 * l2 * ks;
    K(4, 6) = s * c6 + c * beta;
    K(5, 6) = s * beta - c * c6;
    K(4, 4) = K(1, 1);
    K(4, 5) = K(1, 2);
    K(5, 5) = K(2, 2);
    K(6, 6) = K(3, 3);
    K(1, 4) = -K(1, 1);
    K(1, 5) = K(2, 4) = -K(1, 2);
    K(2, 5) = -K(2, 2);
    K(3, 4) = -K(1, 3);
    K(3, 5) = -K(2, 3);
    K(1, 6) = -K(4, 6);
    K(2, 6) = -K(5, 6);
}

void rigpp_2n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double phi = shear_parameter(b, true), f2 = (1.0 + phi) * (1.0 + phi);
    // Bending with the inertia about the line of the nodes, shear with I.
    const double kb = b.e * (b.inertia + b.area * b.ecc * b.ecc) / (b.l * b.l2 * f2);
    const double ks = b.e * b.inertia * phi / (b.l * b.l2 * f2);
    Products sum(k, 2, b);
    sum.axial(1);
    FArray<double> bending(16), shear(16);
    calcvkfr(bending.view(), 4, kb, phi, b.l, 1);
    calcvktr(shear.view(), 4, ks, b.l, 1);
    for (int32_t i = 1; i <= 16; ++i) bending(i) += shear(i);
    sum.transverse(bending);
    sum.coupling();
}

void rigpp_2n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    Products sum(k, 2, b);
    sum.axial(1, true);
    FArray<double> bending(16);
    calcvktr(bending.view(), 4, b.e * b.inertia / (b.l * b.l2), b.l, 12);
    sum.transverse(bending);
}

void rigpp_2n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    double kb = b.e * b.inertia / b.l, ks = b.g * b.ar / b.l;
    // Every variant takes the shear strain dv/dx - rotation (patterns 15
    // and 16), so that a rigid rotation strains none of them.
    int32_t shear_pattern = imod == 13 || imod == 16 ? 16 : 15;
    if (imod == 14) {
        // The factors that give the exact Timoshenko stiffness.
        const double phi = shear_parameter(b, false);
        kb *= phi / (1.0 + phi);
        ks = 12.0 * b.e * b.inertia / (b.l * b.l2 * (1.0 + phi));
    }
    Products sum(k, 2, b);
    sum.axial(1, true);
    sum.rotations(kb, 1);
    FArray<double> shear(16);
    calcvktr(shear.view(), 4, ks, b.l, shear_pattern);
    sum.transverse(shear);
}

void rigpp_3n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    Products sum(k, 3, b);
    sum.axial(1, true);
    FArray<double> bending = exact_three_node_bending(b.e * b.inertia, b.g * b.ar, shear_parameter(b, true), b.l);
    sum.transverse(bending);
}

void rigpp_3n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    Products sum(k, 3, b);
    sum.axial(2, true);
    FArray<double> bending = quintic_bending(b.e * b.inertia / (b.l * b.l2), b.l);
    sum.transverse(bending);
}

void rigpp_3n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double ks = b.g * b.ar / b.l, l = b.l;
    Products sum(k, 3, b);
    sum.axial(2, true);
    sum.rotations(b.e * b.inertia / b.l, 2);
    FArray<double> shear(36);
    if (imod == 18) {
        shear = two_piece_shear(ks, l);
    } else {
        calcvktr(shear.view(), 6, ks, l, imod);
    }
    sum.transverse(shear);
}

void rigpp_3n_combi(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t ndim,
                    int32_t imod) {
    for (int32_t i = 1; i <= 81; ++i) k(i) = 0.0;
    // Halves from node 1 to node 3 and from node 3 to node 2, each with its
    // own length and direction.
    for (const auto &[from, to] : {std::pair{1, 3}, std::pair{3, 2}}) {
        BeamHalf h(vcore, FView<double>(), from, to, ndim, 3);
        FArray<double> half(36);
        half.fill(0.0);
        rigpp2(vpe, vpg, h.vcore.view(), half.view(), imod - 100);
        for (int32_t j = 2; j <= 6; ++j)
            for (int32_t i = 1; i < j; ++i) half(j + 6 * (i - 1)) = half(i + 6 * (j - 1));
        add_half(k, half.view(), from, to, 3);
    }
}

void rigpp2(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    switch (imod) {
    case 1: case 2: case 4: rigpp_old(vpe, vpg, vcore, k); return;
    case 11: rigpp_2n_orig(vpe, vpg, vcore, k); return;
    case 12: rigpp_2n_batoz(vpe, vpg, vcore, k); return;
    case 13: case 14: case 15: case 16: rigpp_2n_vars(vpe, vpg, vcore, k, imod); return;
    default:
        // The group reader refuses such a model; the matrix is left as given.
        lwrite(eclav.screen, "CAS NON PREVU DANS RIGPP2 -IMOD=", imod);
        return;
    }
}

void rigpp3(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    switch (imod) {
    case 11: rigpp_3n_orig(vpe, vpg, vcore, k); return;
    case 12: rigpp_3n_batoz(vpe, vpg, vcore, k); return;
    case 15: case 16: case 17: case 18: rigpp_3n_vars(vpe, vpg, vcore, k, imod); return;
    default: beam_stop("CAS NON PREVU DANS RIGPP3 - IMOD=", imod);
    }
}

void rigppg(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t inel, int32_t imod) {
    if (inel == 2) {
        rigpp2(vpe, vpg, vcore, k, imod);
        return;
    }
    if (inel != 3) return;
    switch (imod) {
    case 1: case 2: rigpp_3n_combi(vpe, vpg, vcore, k, 2, 101); return;
    case 4: beam_stop("ERREUR- IMOD=4 NON DISPONIBLE POUTRES A 3 NOEUDS");
    case 11: case 12: case 15: case 16: case 17: case 18: rigpp3(vpe, vpg, vcore, k, imod); return;
    case 101: case 111: case 112: case 113: case 114: case 115: case 116:
        rigpp_3n_combi(vpe, vpg, vcore, k, 2, imod);
        return;
    default: beam_stop("CAS NON PREVU DANS RIGPPG - INEL/IMOD=", inel, imod);
    }
}

} // namespace voran
