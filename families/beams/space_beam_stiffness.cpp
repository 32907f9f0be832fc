// Stiffness formulations of the 3D beams (family 4), in global axes.
//
//   nodes  IMOD                  formulation
//   2      1, 2, 11              rigpt: classical Timoshenko beam with an
//                                eccentric centroid and torsion centre,
//                                closed form in local axes
//   2      12                    rigpt_2n_batoz: Euler-Bernoulli beam
//   2      13 to 16              rigpt_2n_vars: linear interpolation; 13 and
//                                16 one central shear point, 14 and 15 exact
//                                shear integration, 14 scaled to the exact
//                                Timoshenko stiffness
//   3      11                    rigpt_3n_orig: exact Timoshenko element
//   3      15 to 18              rigpt_3n_vars: quadratic interpolation (18:
//                                shear of two linear pieces)
//   3      1, 2, 12, 101,        rigpt_3n_combi: two 2-node elements of
//          111 to 116            model IMOD - 100 (1 for 1 and 2, 12 for 12)
//
// Every formulation but rigpt is a sum of congruence products B^T C B over
// the element's degrees of freedom, each pattern acting on the local
// measures of the nodes: the bar on the axial displacements, the torsion
// (G J / L) on the rotations about x, and in each plane of bending the
// pattern on (displacement, rotation) pairs, rotation terms on its
// rotations and the coupling of its centroid offset on (axial displacement,
// rotation) pairs.
#include "families/beams/space_beam.hpp"

#include "families/beams/beam_patterns.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "records/modules.hpp"

#include <string>
#include <utility>

namespace voran {

namespace {

// The element stiffness as a sum of congruence products over the n = 6 INEL
// degrees of freedom; starts with the bar and the torsion.
class Products {
  public:
    Products(FView<double> k, int32_t inel, const SpaceBeam &b)
        : k_(k), inel_(inel), n_(6 * inel), b_(b), axes_(local_axes(b)), planes_(bending_planes(b, axes_)),
          product_(int64_t{6 * inel} * 6 * inel) {
        for (int64_t i = 1; i <= int64_t{n_} * n_; ++i) k_(i) = 0.0;
        scalar(b.e * b.area / b.l, {false, axes_.x});
        scalar(b.g * b.j / b.l, {true, axes_.x});
    }

    const std::array<BendingPlane, 2> &planes() const { return planes_; }

    // x times the quadratic (3 nodes) or linear one-dimensional pattern on
    // one component per node.
    void scalar(double x, NodeComponent component) {
        FArray<double> c(int64_t{inel_} * inel_);
        calcvknr(c.view(), inel_, x, 1);
        add(c, {component});
    }

    // The upper triangle c on the plane's (displacement, rotation) pairs.
    void plane(FArray<double> &c, const BendingPlane &p) { add(c, {{false, p.along}, {true, p.about}}); }

    // The coupling E A e / L of the plane's centroid offset e on (axial
    // displacement, rotation) pairs; nothing when it is 0.
    void coupling(const BendingPlane &p) {
        const double x = b_.e * b_.area * p.offset / b_.l;
        if (x == 0.0) return;
        const int32_t rows = 2 * inel_;
        FArray<double> c(int64_t{rows} * 3 * inel_);
        calcvkcr(c.view(), rows, 3 * inel_, x);
        add(c, {{false, axes_.x}, {true, p.about}});
    }

    // c (rows square, upper triangle) on the listed components of every node.
    void add(FArray<double> &c, std::initializer_list<NodeComponent> components) {
        const int32_t rows = inel_ * static_cast<int32_t>(components.size());
        FArray<double> sel(int64_t{rows} * n_);
        select_components(sel.view(), rows, n_, components);
        prtcbc(product_.view(), c.view(), sel.view(), n_, rows, 2);
        for (int64_t i = 1; i <= int64_t{n_} * n_; ++i) k_(i) += product_(i);
    }

    const BeamAxes &axes() const { return axes_; }

  private:
    FView<double> k_;
    int32_t inel_, n_;
    const SpaceBeam &b_;
    BeamAxes axes_;
    std::array<BendingPlane, 2> planes_;
    FArray<double> product_;
};

// Entry (i, j) of a 12 x 12 matrix by columns.
double &at12(FView<double> k, int32_t i, int32_t j) { return k(i + 12 * (j - 1)); }

} // namespace

double shear_parameter(const SpaceBeam &b, const BendingPlane &p, double least) {
    return p.ar > least ? 12.0 * b.e * p.inertia / (b.g * p.ar * b.l2) : 0.0;
}

double model14_shear_parameter(const SpaceBeam &b, const BendingPlane &p) {
    if (!(p.ar > 0.0)) {
        const std::string name(p.ar_name);
        print_empty_line();
        print_message(" **** poutre 3D, modele 14 : la section reduite " + name + " doit etre positive ****");
        print_message(" **** 3D beam, model 14: the reduced section " + name + " must be positive ****");
        refuse_real_value("RIGPT_2N_VARS", name, p.ar);
    }
    return 12.0 * b.e * p.inertia / (b.g * p.ar * b.l2);
}

void rigpt(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    for (int32_t q = 1; q <= 144; ++q) k(q) = 0.0;
    const double phi3 = b.ar2 > 1e-10 ? 12.0 * b.e * b.i3 / (b.g * b.ar2 * b.l2) : 0.0;
    const double phi2 = b.ar3 > 1e-10 ? 12.0 * b.e * b.i2 / (b.g * b.ar3 * b.l2) : 0.0;
    const BeamAxes axes = local_axes(b, vcore);
    const double l = b.l, l2 = b.l2, l3 = l * l2, g2 = b.yg, g3 = b.zg, t2 = b.yt, t3 = b.zt;
    const double ea = b.e * b.area, m = b.e * (b.i3 + b.area * g2 * g2), n = b.e * (b.i2 + b.area * g3 * g3);
    const double r = b.e * b.area * g2 * g3, q = 1.0 / ((1.0 + phi2) * (1.0 + phi3));
    const double p = 12.0 * m / (l3 * (1.0 + phi3)), x = 6.0 * m / (l2 * (1.0 + phi3));
    const double y = 12.0 * n / (l3 * (1.0 + phi2)), h = 6.0 * n / (l2 * (1.0 + phi2));
    const double s = 12.0 * r * q / l3, w = 6.0 * r * q / l2, u = 12.0 * ea * q / l3;
    const double v = g2 * g3 * u * t2 - p * t3, z = y * t2 - g2 * g3 * u * t3;
    const double t = p * t3 * t3 + y * t2 * t2 + b.g * b.j / l - 2.0 * g2 * g3 * u * t2 * t3;
    const double c = w * t3 - h * t2, d = w * t2 - x * t3;
    const double phis = phi2 + phi3 + phi2 * phi3;
    const double b55 = (4.0 + phi2) * n / (l * (1.0 + phi2)), b511 = (2.0 - phi2) * n / (l * (1.0 + phi2));
    const double b66 = (4.0 + phi3) * m / (l * (1.0 + phi3)), b612 = (2.0 - phi3) * m / (l * (1.0 + phi3));
    const double r56 = -(4.0 + phis) * r * q / l, r512 = (phis - 2.0) * r * q / l;
    struct Entry {
        int32_t i, j;
        double value;
    };
    const Entry upper[] = {
        {1, 1, ea / l},    {1, 5, ea * g3 / l}, {1, 6, -ea * g2 / l}, {1, 7, -ea / l},   {1, 11, -ea * g3 / l},
        {1, 12, ea * g2 / l},
        {2, 2, p},         {2, 3, s},           {2, 4, v},            {2, 5, -w},        {2, 6, x},
        {2, 8, -p},        {2, 9, -s},          {2, 10, -v},          {2, 11, -w},       {2, 12, x},
        {3, 3, y},         {3, 4, z},           {3, 5, -h},           {3, 6, w},         {3, 8, -s},
        {3, 9, -y},        {3, 10, -z},         {3, 11, -h},          {3, 12, w},
        {4, 4, t},         {4, 5, c},           {4, 6, d},            {4, 8, -v},        {4, 9, -z},
        {4, 10, -t},       {4, 11, c},          {4, 12, d},
        {5, 5, b55},       {5, 6, r56},         {5, 7, -ea * g3 / l}, {5, 8, w},         {5, 9, h},
        {5, 10, -c},       {5, 11, b511},       {5, 12, r512},
        {6, 6, b66},       {6, 7, ea * g2 / l}, {6, 8, -x},           {6, 9, -w},        {6, 10, -d},
        {6, 11, r512},     {6, 12, b612},
        {7, 7, ea / l},    {7, 11, ea * g3 / l}, {7, 12, -ea * g2 / l},
        {8, 8, p},         {8, 9, s},           {8, 10, v},           {8, 11, w},        {8, 12, -x},
        {9, 9, y},         {9, 10, z},          {9, 11, h},           {9, 12, -w},
        {10, 10, t},       {10, 11, -c},        {10, 12, -d},
        {11, 11, b55},     {11, 12, r56},
        {12, 12, b66}};
    for (const Entry &e : upper) at12(k, e.i, e.j) = at12(k, e.j, e.i) = e.value;
    turn_to_global(k, 12, axes);
}

void rigpt_2n_batoz(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    Products sum(k, 2, b);
    for (const BendingPlane &p : sum.planes()) {
        FArray<double> bending(16);
        calcvktr(bending.view(), 4, b.e * p.inertia / (b.l * b.l2), b.l, 12);
        sum.plane(bending, p);
        sum.coupling(p);
    }
}

void rigpt_2n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    // Every variant takes the shear strain dv/dx - rotation (patterns 15
    // and 16), so that a rigid rotation strains none of them.
    const int32_t shear_pattern = imod == 13 || imod == 16 ? 16 : 15;
    Products sum(k, 2, b);
    for (const BendingPlane &p : sum.planes()) {
        double kb = b.e * p.inertia / b.l, ks = b.g * p.ar / b.l;
        if (imod == 14) {
            // The factors that give the exact Timoshenko stiffness.
            const double phi = model14_shear_parameter(b, p);
            kb *= phi / (1.0 + phi);
            ks = 12.0 * b.e * p.inertia / (b.l * b.l2 * (1.0 + phi));
        }
        sum.scalar(kb, {true, p.about});
        FArray<double> shear(16);
        calcvktr(shear.view(), 4, ks, b.l, shear_pattern);
        sum.plane(shear, p);
        sum.coupling(p);
    }
}

void rigpt_3n_orig(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    Products sum(k, 3, b);
    for (const BendingPlane &p : sum.planes()) {
        const double phi = shear_parameter(b, p, 0.0);
        FArray<double> bending = exact_three_node_bending(b.e * p.inertia, b.g * p.ar, phi, b.l);
        sum.plane(bending, p);
        if (b.e * b.area * p.offset / b.l == 0.0) continue;
        // The coupling of the offset on (axial displacement, transverse
        // displacement, rotation) per node.
        FArray<double> c(81);
        calcvkc2(c.view(), 9, 9, b.e * b.area * p.offset / (b.l2 * (1.0 + 25.0 * phi)), phi, b.l);
        sum.add(c, {{false, sum.axes().x}, {false, p.along}, {true, p.about}});
    }
}

void rigpt_3n_vars(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    Products sum(k, 3, b);
    for (const BendingPlane &p : sum.planes()) {
        const double ks = b.g * p.ar / b.l;
        sum.scalar(b.e * p.inertia / b.l, {true, p.about});
        FArray<double> shear(36);
        if (imod == 18)
            shear = two_piece_shear(ks, b.l);
        else
            calcvktr(shear.view(), 6, ks, b.l, imod);
        sum.plane(shear, p);
        sum.coupling(p);
    }
}

void rigpt_3n_combi(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t &ndim,
                    int32_t imod) {
    ndim = 3;
    for (int32_t q = 1; q <= 324; ++q) k(q) = 0.0;
    // Halves from node 1 to node 3 and from node 3 to node 2, each with its
    // own length and direction and the group's reference vector.
    FArray<double> half(144);
    for (const auto &[from, to] : {std::pair{1, 3}, std::pair{3, 2}}) {
        BeamHalf h(vcore, FView<double>(), from, to, ndim, 6);
        rigpt2(vpe, vpg, h.vcore.view(), half.view(), imod - 100);
        add_half(k, half.view(), from, to, 6);
    }
}

void rigpt2(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    switch (imod) {
    case 1: case 2: case 11: rigpt(vpe, vpg, vcore, k); return;
    case 12: rigpt_2n_batoz(vpe, vpg, vcore, k); return;
    case 13: case 14: case 15: case 16: rigpt_2n_vars(vpe, vpg, vcore, k, imod); return;
    default:
        // No stiffness to assemble: the element matrix would go in as the
        // caller left it.
        beam_stop("CAS NON PREVU DANS RIGPT2 -IMOD=", imod);
    }
}

void rigpt3(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod) {
    switch (imod) {
    case 11: rigpt_3n_orig(vpe, vpg, vcore, k); return;
    case 15: case 16: case 17: case 18: rigpt_3n_vars(vpe, vpg, vcore, k, imod); return;
    default: beam_stop("CAS NON PREVU DANS RIGPT3 - IMOD=", imod);
    }
}

void rigptg(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t inel, int32_t imod) {
    if (inel == 2) {
        rigpt2(vpe, vpg, vcore, k, imod);
        return;
    }
    if (inel != 3) return;
    int32_t ndim = 3;
    switch (imod) {
    case 1: case 2: rigpt_3n_combi(vpe, vpg, vcore, k, ndim, 101); return;
    case 12: rigpt_3n_combi(vpe, vpg, vcore, k, ndim, 112); return;
    case 11: case 15: case 16: case 17: case 18: rigpt3(vpe, vpg, vcore, k, imod); return;
    case 101: case 111: case 112: case 113: case 114: case 115: case 116:
        rigpt_3n_combi(vpe, vpg, vcore, k, ndim, imod);
        return;
    default: beam_stop("CAS NON PREVU DANS RIGPTG - INEL/IMOD=", inel, imod);
    }
}

void rgm04(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> k, int32_t imod, int32_t inel,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int32_t n = 6 * inel;
    const int64_t nn = int64_t{n} * n;
    rigptg(vpe, vpg, vcore, k, inel, imod);
    maspt(vpe(1), vpg, vcore, k.at(nn + 1), inel);
    for (int64_t i = 1; i <= nn; ++i) k(i) = comat.a * k(i) + comat.b * k(nn + i);
    if (nrep != 0) charep(k, n, 6, 1, 3, nrep, krep, vrep);
    comp(k, n);
}

} // namespace voran
