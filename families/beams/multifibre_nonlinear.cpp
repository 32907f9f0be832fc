// Multifibre beams in the non-linear modules: the fibre strains at the two
// end sections, the update of one fibre by the integration procedure of its
// law, the equivalent nodal forces of one fibre and the element residuals
// of option codes 50 to 54 (and 510, 520 of the impact module for family
// 14).
//
// Fibre state, NPF = 2 points a fibre (the end sections), C = cont word 1:
//   stress record S0 and words 1 to C of the saved state S: fibre i, point
//   j: sigma_11, sigma_12, sigma_13 at 3 NPF (i - 1) + 3 (j - 1) + 1;
//   words C + 1 to 2 C of S: the same for the second tensor of the laws;
//   word 2 C + 4 NPF (i - 1) + j + NPF (k - 1) of S: internal variable k.
// Tensors are those of laws/classical/classical.hpp (9 reals by columns, tension
// positive), in the beam's local axes for a straight fibre and in the
// fibre's own axes for an inclined one.  The laws get the dimension code 2
// and the group's stress indicator (word 2 of the group) as problem kind:
// 5 makes the fibre's state uniaxial.
#include "families/beams/multifibre.hpp"
#include "records/families.hpp"

#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string_view>

namespace voran {

namespace {

// Room for 3 NPF stress words a fibre in the local buffers of the residuals. With two points a
// fibre takes 6 words, so 400 fibres fill it (400 x 6 = 2400), and a larger group is reported
// through ertblo. Both buffers are automatic arrays, so a larger value also costs stack.
constexpr int32_t kBufferWords = 2400;
constexpr int32_t kLawIntegers = 100;
constexpr int32_t kLawReals = 200;

// Integration procedure of law model `ltyp` (-1: none).
int32_t fibre_procedure(int32_t ltyp) {
    // The result picks the case of the switch in update_fibre, so the two lists must change
    // together. Models up to 100 that are not listed fall to procedure 0, cplas1; 8 reaches the
    // default case there. ctmcci14 uses nothing but the sign of the result.
    switch (ltyp) {
    case 16: case 28: case 31: case 32: case 33: case 36: return 1;
    case 76: case 77: case 78: case 79: case 84: case 85: case 86: case 87: return 2;
    case 90: case 91: case 92: case 95: case 97: case 98: case 99: return 3;
    case 93: case 96: return 4;
    case 83: case 88: case 100: return 5;
    case 80: return 6;
    case 81: case 82: return 7;
    case 51: case 52: case 53: case 89: return 8;
    case 44: case 60: case 61: case 94: return -1;
    default: return ltyp > 100 ? -1 : 0;
    }
}

// The fibre whose entry starts at VPG slot `start`.
Fibre fibre_of(FView<int32_t> kprop, FView<double> vpg, int64_t start, bool prestressed) {
    // The group is built on an empty view of vpe, so no material real can be read through it.
    // Callers take the geometry and the law's type and offset from the fibre and fetch the reals
    // themselves.
    return FibreGroup{kprop, FView<double>(), vpg, prestressed}.fibre_at(start, 0);
}

// The local components of the four triples of u, then the sliding values.
struct Local {
    std::array<double, 12> d{};
    double s1 = 0.0, s2 = 0.0;
};

// Each triple is projected on the three beam axes by scalar products. The triples are the
// translations then the rotations of node 1, then the same for node 2. Words 13 and 14 of u are
// read for prestressed groups alone, since the other families have 12 values; the sliding is
// measured along the fibre and is not turned.
Local to_local(FView<double> u, const BeamAxes &a, bool prestressed) {
    Local v;
    for (int32_t t = 0; t < 4; ++t) {
        const double g[3] = {u(3 * t + 1), u(3 * t + 2), u(3 * t + 3)};
        for (int32_t k = 0; k < 3; ++k) {
            const Vec3 &r = k == 0 ? a.x : k == 1 ? a.y : a.z;
            v.d[std::size_t(3 * t + k)] = r[0] * g[0] + r[1] * g[1] + r[2] * g[2];
        }
    }
    if (prestressed) {
        v.s1 = u(13);
        v.s2 = u(14);
    }
    return v;
}

// The first twelve entries of f from local to global axes, triple by triple.
void to_global(FView<double> f, const BeamAxes &a) {
    for (int32_t t = 0; t < 4; ++t) {
        // The triple is copied out first because the result overwrites it in place. The sum runs
        // over the axes, the transpose of the product in to_local. Entries 13 and 14 are left as
        // they are.
        const double l0 = f(3 * t + 1), l1 = f(3 * t + 2), l2 = f(3 * t + 3);
        for (int32_t d = 0; d < 3; ++d)
            f(3 * t + 1 + d) = a.x[std::size_t(d)] * l0 + a.y[std::size_t(d)] * l1 + a.z[std::size_t(d)] * l2;
    }
}

// The axial strain of a fibre line at point j from the local values.
double axial_strain(const Local &v, double l, double y, double z, int32_t j) {
    // The strain is the derivative of the Hermite interpolation taken at one end; a j other than 1
    // means the second end. With l = 2, u2 - u1 = 0.002, rz1 = 0.001, y = 0.1 and the rest zero,
    // end 1 gives 0.001 + 0.1 x 0.004 / 2 = 0.0012 and end 2 gives 0.001 - 0.1 x 0.002 / 2 =
    // 0.0009.
    const auto &d = v.d;
    const double eps0 = (d[6] - d[0]) / l, dv = d[7] - d[1], dw = d[8] - d[2];
    if (j == 1)
        return eps0 - y * (6.0 * dv / (l * l) - (4.0 * d[5] + 2.0 * d[11]) / l) -
               z * (6.0 * dw / (l * l) + (4.0 * d[4] + 2.0 * d[10]) / l);
    return eps0 - y * (-6.0 * dv / (l * l) + (2.0 * d[5] + 4.0 * d[11]) / l) +
           z * (6.0 * dw / (l * l) + (2.0 * d[4] + 4.0 * d[10]) / l);
}

// The fibre axes of an inclined fibre by rows (t1, t2, t3 in local axes).
using Rows = std::array<std::array<double, 3>, 3>;

// Strain tensor of one fibre at end section j, in the axes its law works in. It is built in the
// beam's axes from the axial strain and the twist shear, then turned when the fibre is inclined.
// Components 22, 33 and 23 are left at their initial value, even where the turn would give them
// one.
Tensor fibre_strain(const Fibre &f, FView<double> u, FView<double> vcore, FView<double> vpg, int32_t j,
                    bool prestressed) {
    const FibreFrame frame = baso14(vcore, vpg);
    const double l = frame.l;
    const Local v = to_local(u, frame.axes, prestressed);
    const double y = j == 1 ? f.y0 : f.yl, z = j == 1 ? f.z0 : f.zl;
    Tensor e;
    const double eps = axial_strain(v, l, y, z, j);
    // The Saint-Venant shear of the twist about the torsion centre, as the
    // stiffness has it (tensor components, times the group's torsion factor).
    const double yc = vpg(1), zc = vpg(2), twist = vpg(7) * (v.d[9] - v.d[3]) / l;
    const double gy = -(z - zc) * twist / 2.0, gz = (y - yc) * twist / 2.0;
    if (!f.inclined) {
        e(1, 1) = eps;
        e(1, 2) = e(2, 1) = gy;
        e(1, 3) = e(3, 1) = gz;
        return e;
    }
    // M eps M^T with M's rows the fibre axes; eps has its first row and
    // column only.
    const InclinedFibre fi = inclined_fibre(f, l);
    const Rows &m = fi.f;
    const double b[3][3] = {{eps, gy, gz}, {gy, 0.0, 0.0}, {gz, 0.0, 0.0}};
    auto turned = [&](std::size_t r, std::size_t c) {
        double x = 0.0;
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t k = 0; k < 3; ++k) x += m[r][a] * b[a][k] * m[c][k];
        return x;
    };
    // The sliding difference is divided by the fibre's own length, s times l, and added after the
    // turn because it acts along the fibre axis. With l = 4 and s = 1.25 the fibre is 5 long, so a
    // difference of 0.01 adds 0.002.
    e(1, 1) = turned(0, 0) + (v.s2 - v.s1) / (fi.s * l);
    e(1, 2) = e(2, 1) = turned(0, 1);
    e(1, 3) = e(3, 1) = turned(0, 2);
    return e;
}

// The law integers of a fibre: its model, then the group's words 2 to 100
// (0 beyond the group's slots).
FArray<int32_t> law_integers(int32_t ltyp, FView<int32_t> kprop) {
    FArray<int32_t> k(kLawIntegers);
    k.fill(0);
    k(1) = ltyp;
    // A group may hold fewer than 100 slots; the bound keeps the copy from reading into whatever
    // follows it in kprop.
    const int64_t last = std::min<int64_t>(kLawIntegers, elem.ncg);
    for (int64_t w = 2; w <= last; ++w) k(w) = kprop(w);
    return k;
}

// Copies the law's reals from vpe(offset + 1) on into a private array, so a procedure that writes
// to its parameters cannot alter the group's. Words past count stay 0, and a count above 200 is
// cut to 200.
FArray<double> law_reals(FView<double> vpe, int32_t offset, int32_t count) {
    FArray<double> r(kLawReals);
    r.fill(0.0);
    for (int32_t w = 1; w <= std::min(count, kLawReals); ++w) r(w) = vpe(offset + w);
    return r;
}

// Word of internal variable k of fibre i at point j.
int64_t variable_word(int32_t i, int32_t j, int32_t k, int32_t npf) {
    // A fibre owns 4 NPF consecutive words, with the points side by side for each variable, so k
    // must stay within 1 to 4 or it lands in the next fibre. For NPF = 2, fibre 2, point 1,
    // variable 3: 2 C + 8 + 1 + 4 = 2 C + 13.
    return 2 * int64_t{cont.nsig} + 4 * int64_t{npf} * (i - 1) + j + int64_t{npf} * (k - 1);
}

// What separates the two families in update_fibre: whether the sliding values and the caldim call
// apply, and the text given when the law has no procedure.
struct FibreUpdate {
    bool prestressed;
    std::string_view stop_text;
};

// Updates one fibre at all its points. Stresses, second tensor and four internal variables are
// unpacked, handed with the strain to the procedure of the law, then packed back into the same
// words. Both s0 and s are overwritten, so a caller that needs the earlier stresses must copy them
// first.
void update_fibre(const FibreUpdate &kind, FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u,
                  FView<double> /*u2*/, FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start,
                  int32_t i, int32_t iopt, int32_t npf, int32_t &flag, int32_t icod) {
    const Fibre f = fibre_of(kprop, vpg, start, kind.prestressed);
    const int32_t ltyp = f.law.type, procedure = fibre_procedure(ltyp);
    if (procedure < 0) stop_at_once({std::string(kind.stop_text)});
    // The flag is raised here but not cleared, so the caller has to zero it beforehand. For
    // procedure 0 it is left to cplas1, which receives it by reference.
    if (procedure != 0) flag = 1;
    const int64_t c = cont.nsig;
    FArray<int32_t> integers = law_integers(ltyp, kprop);
    FArray<double> reals = law_reals(vpe, f.law.offset, kel14(ltyp));
    for (int32_t j = 1; j <= npf; ++j) {
        // Words before this point's three stresses: fibre 2, point 2 with NPF = 2 gives 6 + 3 = 9,
        // hence words 10 to 12. The same offset serves s0, s and, shifted by C, the second tensor.
        const int64_t o = 3 * int64_t{npf} * (i - 1) + 3 * (j - 1);
        Tensor t0, t, t2;
        rvpou(o, s0, t0, 1);
        rvpou(o, s, t, 1);
        rvpou(c + o, s, t2, 1);
        double hv[4];
        for (int32_t k = 1; k <= 4; ++k) hv[k - 1] = s(variable_word(i, j, k, npf));
        // The strain of the second vector u2 would go to the incremental
        // procedure alone, which changes nothing.
        const Tensor e = fibre_strain(f, u, vcore, vpg, j, kind.prestressed);
        if (kind.prestressed) {
            // The depth of the depth-dependent laws is taken at 0.
            double weights[2] = {0.0, 0.0};
            caldim(vcore, reals.view(), integers.view(), FView<double>(weights, 2), 0, hv[1], 2, 2);
        }
        switch (procedure) {
        case 0:
            cplas1(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], 2, iopt, Rgdt{icod, npf, 0}, plas,
                   flag);
            break;
        case 1: {
            FArray<double> kinematic(27); // a kinematic state not kept between passes
            kinematic.fill(0.0);
            cplas2(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], hv[2], hv[3], 2, iopt,
                   kinematic.view());
            break;
        }
        case 2: elnoli(t, t0, e, reals.view(), integers.view(), 2, iopt, noli.nsub); break;
        case 3: cnoli1(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], 2, iopt, plas); break;
        case 4: cnoli2(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], hv[2], hv[3], 2, iopt); break;
        case 5: elasni(t, t0, t2, e, reals.view(), integers.view(), 2, iopt); break;
        case 6: elasmo(t, t0, e, reals.view(), integers.view(), hv[0], 2, iopt); break;
        case 7: cdunca(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], hv[2], hv[3], 2, iopt); break;
        // Procedure 8 ends here. increm takes none of the tensors, so the stresses are written
        // back with the values they were read with.
        default: increm(); break;
        }
        rvpou(o, s0, t0, 2);
        rvpou(o, s, t, 2);
        rvpou(c + o, s, t2, 2);
        for (int32_t k = 1; k <= 4; ++k) s(variable_word(i, j, k, npf)) = hv[k - 1];
    }
}

// ------------------------------------------------------------ fibre forces

// Straight fibre, 12 local values from f(1): the entries of B^T sigma A.
void straight_forces(int32_t imod, double y, double z, double yc, double zc, double a, double l, const Local &v,
                     FView<double> st, int64_t o, FView<double> f, bool second_order_models) {
    // Stress of the two ends is taken as varying linearly along the fibre, and each entry is its
    // integral against the strain interpolation. With s1 = s2 = 100, a = 2, y = 0.1 and z = 0:
    // f(1) = -200, f(7) = 200, f(6) = 20, f(12) = -20, and the transverse force f(2) is 0 because
    // the stress does not vary.
    const double s1 = st(o + 1), t1y = st(o + 2), t1z = st(o + 3);
    const double s2 = st(o + 4), t2y = st(o + 5), t2z = st(o + 6);
    const double sum = s1 + s2, diff = s1 - s2;
    f(1) = -sum * a / 2.0;
    f(2) = diff * y * a / l;
    f(3) = diff * z * a / l;
    f(4) = ((t1y + t2y) * (z - zc) - (t1z + t2z) * (y - yc)) * a / 2.0;
    f(5) = -z * s1 * a;
    f(6) = y * s1 * a;
    f(7) = sum * a / 2.0;
    f(8) = -f(2);
    f(9) = -f(3);
    f(10) = -f(4);
    f(11) = z * s2 * a;
    f(12) = -y * s2 * a;
    // Models 6 and 10 go on to add the terms in stress times displacement, which need v; for the
    // others v is not read.
    if (!second_order_models || (imod != 6 && imod != 10)) return;
    const auto &d = v.d;
    const double uy1 = d[1], uz1 = d[2], rx1 = d[3], ry1 = d[4], rz1 = d[5];
    const double uy2 = d[7], uz2 = d[8], rx2 = d[9], ry2 = d[10], rz2 = d[11];
    f(2) += a / 10.0 * (rz1 * s2 + 6.0 * sum * (uy1 - uy2) / l + rz2 * s1);
    f(3) += a / 10.0 * (6.0 * sum * (uz1 - uz2) / l - ry1 * s2 - ry2 * s1);
    // f(2) and f(3) have just changed, so their opposites at node 2 are formed again; otherwise
    // the transverse forces would no longer balance.
    f(8) = -f(2);
    f(9) = -f(3);
    // Torque of the axial stress on the relative twist, growing with the squared distance to the
    // torsion centre. With squared distance 0.04, a = 2, l = 4, mean stress 100 and a relative
    // twist of 0.01 it is -0.04 x 0.5 x 100 x 0.01 = -0.02, added at node 1 and subtracted at node
    // 2.
    const double g = -((y - yc) * (y - yc) + (z - zc) * (z - zc)) * (a / l) * (sum / 2.0) * (rx2 - rx1);
    f(4) += g;
    f(10) -= g;
    f(5) += a / 10.0 * ((3.0 * s1 + s2) * ry1 * l / 3.0 - (uz1 - uz2) * s2 - sum * ry2 * l / 6.0);
    f(6) += a / 10.0 * ((3.0 * s1 + s2) * rz1 * l / 3.0 + (uy1 - uy2) * s2 - sum * rz2 * l / 6.0);
    f(11) += a / 10.0 * ((3.0 * s2 + s1) * ry2 * l / 3.0 - (uz1 - uz2) * s1 - sum * ry1 * l / 6.0);
    f(12) += a / 10.0 * ((3.0 * s2 + s1) * rz2 * l / 3.0 + (uy1 - uy2) * s1 - sum * rz1 * l / 6.0);
}

// The fibre-axes stresses of one node turned to beam axes: Mv^T S Mv.
std::array<double, 3> beam_axes_stresses(const Rows &mv, double s11, double s12, double s13) {
    // The inverse of the turn in fibre_strain. Just the first row of the product is formed, as the
    // section forces use no other term. A pure s11 = 100 along the axis (0.8, 0.6, 0) gives 64, 48
    // and 0.
    const double t[3][3] = {{s11, s12, s13}, {s12, 0.0, 0.0}, {s13, 0.0, 0.0}};
    std::array<double, 3> out{};
    for (int32_t b = 0; b < 3; ++b) {
        double v = 0.0;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t k = 0; k < 3; ++k) v += mv[std::size_t(i)][0] * t[i][k] * mv[std::size_t(k)][std::size_t(b)];
        out[std::size_t(b)] = v;
    }
    return out;
}

// Same integrals as for a straight fibre, but with lever arms that also vary linearly from (y0,
// z0) to (yl, zl); when both ends coincide they reduce to the straight formulas. b is the fibre's
// length over the beam's, so a times b is the fibre volume per unit length of beam.
void inclined_forces(double y0, double z0, double yl, double zl, double yc, double zc, double a, double l,
                     const Rows &mv, double b, FView<double> st, int64_t o, FView<double> f) {
    const std::array<double, 3> n1 = beam_axes_stresses(mv, st(o + 1), st(o + 2), st(o + 3));
    const std::array<double, 3> n2 = beam_axes_stresses(mv, st(o + 4), st(o + 5), st(o + 6));
    const double sx1 = n1[0], txy1 = n1[1], txz1 = n1[2], sx2 = n2[0], txy2 = n2[1], txz2 = n2[2];
    const double ab = a * b;
    f(1) = -(sx1 + sx2) * ab / 2.0;
    // Even a uniform stress gives a transverse force here. With sx1 = sx2 = 100, y0 = 0, yl = 0.3,
    // ab = 2 and l = 3, f(2) = -30 x 2 / 3 = -20, f(6) = 0 and f(12) = -60.
    f(2) = (sx1 * y0 - sx2 * yl) * ab / l;
    f(3) = (sx1 * z0 - sx2 * zl) * ab / l;
    f(4) = ab / 6.0 *
           ((2.0 * z0 + zl - 3.0 * zc) * txy1 + (2.0 * zl + z0 - 3.0 * zc) * txy2 -
            (2.0 * y0 + yl - 3.0 * yc) * txz1 - (2.0 * yl + y0 - 3.0 * yc) * txz2);
    f(5) = -ab / 6.0 * (5.0 * z0 * sx1 + z0 * sx2 + zl * sx1 - zl * sx2);
    f(6) = ab / 6.0 * (5.0 * y0 * sx1 + y0 * sx2 + yl * sx1 - yl * sx2);
    // Node 2 balances node 1 for the three forces and the torque. The bending moments differ
    // between the ends and have their own formulas.
    for (int32_t k = 1; k <= 4; ++k) f(6 + k) = -f(k);
    f(11) = -ab / 6.0 * (z0 * sx1 - z0 * sx2 - zl * sx1 - 5.0 * zl * sx2);
    f(12) = ab / 6.0 * (y0 * sx1 - y0 * sx2 - yl * sx1 - 5.0 * yl * sx2);
}

// vei14 and veimf: the forces of the fibre at `start`, stresses from
// st(offset + 7) (offset += 6 first), in global axes.
void fibre_forces(FView<int32_t> kprop, FView<double> u, FView<double> vpg, FView<double> vcore, FView<double> f,
                  FView<double> st, int64_t start, int64_t &offset, bool prestressed) {
    const int32_t n = prestressed ? 14 : 12;
    for (int32_t k = 1; k <= n; ++k) f(k) = 0.0;
    // The offset is moved before use and stays moved for the caller, so a loop over fibres with
    // two points can pass the same variable again. The first fibre therefore needs a start of -6.
    offset += 6;
    const FibreFrame frame = baso14(vcore, vpg);
    const Local v = to_local(u, frame.axes, prestressed);
    const Fibre fib = fibre_of(kprop, vpg, start, prestressed);
    const double yc = vpg(1), zc = vpg(2);
    if (fib.inclined) {
        const InclinedFibre fi = inclined_fibre(fib, frame.l);
        inclined_forces(fib.y0, fib.z0, fib.yl, fib.zl, yc, zc, fib.area, frame.l, fi.f, fi.s, st, offset, f);
    } else {
        // The prestressed switch also opens the second-order terms, so a group without prestress
        // gets none whatever its model. The local displacements in v serve those terms alone.
        straight_forces(kprop(1), fib.y0, fib.z0, yc, zc, fib.area, frame.l, v, st, offset, f, prestressed);
    }
    to_global(f, frame.axes);
}

// Adds the 14 internal-order values of g to f in node order.
void add_in_node_order(FView<double> f, const std::array<double, 14> &g) {
    // The internal order keeps both sliding values last, while the element vector has seven values
    // a node. So g[5] goes to f(6), g[12] to f(7), g[6] to f(8) and g[13] to f(14).
    for (int32_t k = 1; k <= 6; ++k) {
        f(k) += g[std::size_t(k - 1)];
        f(7 + k) += g[std::size_t(6 + k - 1)];
    }
    f(7) += g[12];
    f(14) += g[13];
}

// Removes rounding residue left by cancelling fibre sums. The threshold is absolute, so it does
// not scale with the units of the model.
void clear_small(FView<double> f, int32_t n) {
    for (int32_t k = 1; k <= n; ++k)
        if (std::fabs(f(k)) < 1e-15) f(k) = 0.0;
}

// rsmc14 and rsmcmf.
void classical_residual(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore,
                        FView<double> s0, FView<double> s, FView<double> f, FView<double> u, FView<double> u2,
                        int32_t npf, int32_t icod, bool prestressed, std::string_view routine) {
    // Sums the fibre forces over the group after choosing which stress each fibre contributes: the
    // stored one for code 50, otherwise the updated one, the change, or the earlier one, according
    // to the method and tangent settings. The fibre states are updated on the way for every code
    // but 50.
    const int32_t n = prestressed ? 14 : 12, nfib = kprop(3);
    for (int32_t k = 1; k <= n; ++k) f(k) = 0.0;
    const int64_t words = 3 * int64_t{npf} * nfib;
    if (words > kBufferWords) ertblo(routine, "SIG", static_cast<int32_t>(std::min<int64_t>(words, INT32_MAX)),
                                     kBufferWords);
    std::array<double, kBufferWords> buffer{};
    const FView<double> buf(buffer.data(), kBufferWords);
    const FibreUpdate kind{prestressed, prestressed ? " Sous-programme CTMC14 " : " Sous-programme CTMCNL "};
    // Fibre entries start at slot 9 of vpg and take 4 slots when straight, 6 when inclined, so a
    // start can be found only by walking the earlier fibres. A straight, an inclined and a
    // straight fibre start at 9, 13 and 19.
    int64_t p = 9;
    for (int32_t i = 1; i <= nfib; ++i) {
        const int64_t start = p;
        p += fibre_of(kprop, vpg, start, prestressed).inclined ? 6 : 4;
        const int64_t first = 3 * int64_t{npf} * (i - 1);
        // Taken before the update because update_fibre overwrites s0; the difference below needs
        // the earlier values.
        for (int32_t w = 1; w <= 3 * npf; ++w) buf(first + w) = s0(first + w);
        if (icod != 50) {
            // Zeroed for each fibre, so one that raised the flag does not make the following
            // fibres count.
            int32_t flag = 0;
            update_fibre(kind, vcore, s0, s, u, u2, kprop, vpe, vpg, start, i, 0, npf, flag, icod);
            // Code 54 just updates the state: no fibre adds forces and f stays zero.
            if (icod == 54) continue;
            if (flag == 0 && plas.imet == 1) continue;
            for (int32_t w = 1; w <= 3 * npf; ++w) {
                const double before = buf(first + w), after = s0(first + w);
                // With 120 before and 100 after, the first branch passes on 100 and the second 120
                // - 100 = 20, the stress the law could not carry. With imet other than 2 and a
                // tangent value other than 0 or 1, the buffer keeps the 120.
                if (plas.imet == 2 || matini.tangent == 1)
                    buf(first + w) = after;
                else if (matini.tangent == 0)
                    buf(first + w) = before - after;
            }
        }
        std::array<double, 14> g{};
        // Six words early, because fibre_forces advances the offset before it reads.
        int64_t offset = first - 6;
        fibre_forces(kprop, u, vpg, vcore, FView<double>(g.data(), 14), buf, start, offset, prestressed);
        if (prestressed) {
            add_in_node_order(f, g);
        } else {
            // Without sliding values the internal order is already six values a node, so no
            // reordering is needed.
            for (int32_t k = 1; k <= 12; ++k) f(k) += g[std::size_t(k - 1)];
        }
    }
    clear_small(f, n);
}

} // namespace

// Moves three stress words to a tensor (direction 1) or back (anything else); offset counts the
// words before them. Reading zeroes the other components and writing drops them, so a transverse
// stress set by a law does not survive between calls. Writing averages each symmetric pair, which
// evens out a slightly unsymmetric result.
void rvpou(int64_t offset, FView<double> v, Tensor &t, int32_t direction) {
    if (direction == 1) {
        t = Tensor{};
        t(1, 1) = v(offset + 1);
        t(1, 2) = t(2, 1) = v(offset + 2);
        t(1, 3) = t(3, 1) = v(offset + 3);
        return;
    }
    v(offset + 1) = t(1, 1);
    v(offset + 2) = (t(1, 2) + t(2, 1)) / 2.0;
    v(offset + 3) = (t(1, 3) + t(3, 1)) / 2.0;
}

// Strain of the prestressed family for the fibre entry at slot start; u must hold 14 values, the
// sliding ones last.
Tensor caldef14(FView<double> vcore, FView<double> u, FView<int32_t> kprop, FView<double> vpg, int64_t start,
                int32_t j) {
    return fibre_strain(fibre_of(kprop, vpg, start, true), u, vcore, vpg, j, true);
}

// Counterpart of caldef14 without sliding, so 12 values of u are enough.
Tensor caldefmf(FView<double> vcore, FView<double> u, FView<int32_t> kprop, FView<double> vpg, int64_t start,
                int32_t j) {
    return fibre_strain(fibre_of(kprop, vpg, start, false), u, vcore, vpg, j, false);
}

// Single-fibre entry for the prestressed family. start and i must designate the same fibre: start
// locates its geometry and law in vpg, i its words in the records.
void ctmc14(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
            FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t iopt,
            int32_t npf, int32_t &flag, int32_t icod) {
    update_fibre({true, " Sous-programme CTMC14 "}, vcore, s0, s, u, u2, kprop, vpe, vpg, start, i, iopt, npf, flag,
                 icod);
}

// Takes icod before flag, the reverse of ctmc14. Both are 32-bit integers, so swapped variables
// would still compile.
void ctmcmf(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
            FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t iopt,
            int32_t npf, int32_t icod, int32_t &flag) {
    update_fibre({false, " Sous-programme CTMCNL "}, vcore, s0, s, u, u2, kprop, vpe, vpg, start, i, iopt, npf, flag,
                 icod);
}

void ctmcci14(FView<double> vcore, FView<double> s0, FView<double> s, FView<double> u, FView<double> u2,
              FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, int64_t start, int32_t i, int32_t mode,
              int32_t npf, int32_t &flag) {
    const Fibre f = fibre_of(kprop, vpg, start, true);
    const int32_t law = fibre_law_index(vpg(start));
    // Each law has five words in kprop, of which four are read here: three model numbers, then the
    // offset of its reals in vpe. Law 1 uses words 6 to 9 and law 2 words 11 to 14.
    const int32_t iloip = kprop(5 * law + 1), iloiv = kprop(5 * law + 2), ilend = kprop(5 * law + 3);
    const int32_t offset = kprop(5 * law + 4);
    // A model without a procedure gives -1 and simply leaves the flag alone; unlike update_fibre,
    // nothing stops here.
    if (fibre_procedure(iloip) > 0) flag = 1;
    const int64_t c = cont.nsig;
    // Each model's count is taken less 3, and the 3 are added back once for the whole law; a model
    // number of 0 adds nothing. Counts of 7 and 5 with no third model give 3 + 4 + 2 = 9 reals.
    const auto count = [](int32_t l) { return l == 0 ? 0 : jmcci(l) - 3; };
    // The loop runs on a shared record, which makes the current point visible outside this
    // function. It is left at npf + 1 on exit.
    for (jeje.point = 1; jeje.point <= npf; ++jeje.point) {
        const int32_t j = jeje.point;
        const int64_t o = 3 * int64_t{npf} * (i - 1) + 3 * (j - 1);
        double hv[4];
        for (int32_t k = 1; k <= 4; ++k) hv[k - 1] = s(variable_word(i, j, k, npf));
        // In the explicit scheme, mode 1 integrates nothing: it takes the stresses of s0 into s
        // and internal variable 3 into variable 4, making the last result the new starting state.
        if (exp_.explicit_scheme != 0 && mode == 1) {
            for (int32_t w = 1; w <= 3; ++w) s(o + w) = s0(o + w);
            s(variable_word(i, j, 4, npf)) = hv[2];
            continue;
        }
        // Words 1 and 3 both carry the first model, words 4 and 5 the other two, and from word 6
        // on the group's own words follow. The arrays are rebuilt at each point, so changes made
        // by a law do not reach the next one.
        FArray<int32_t> integers(kLawIntegers);
        integers.fill(0);
        integers(1) = iloip;
        integers(2) = kprop(2);
        integers(3) = iloip;
        integers(4) = iloiv;
        integers(5) = ilend;
        for (int64_t w = 6; w <= std::min<int64_t>(kLawIntegers, elem.ncg); ++w) integers(w) = kprop(w);
        FArray<double> reals = law_reals(vpe, offset, 3 + count(iloip) + count(iloiv) + count(ilend));
        Tensor t, t0, t2;
        rvpou(c + o, s, t2, 1);
        // The implicit branch starts from the stresses in s with the strain of u and writes t back
        // to s. The explicit one starts from s0 with the strain of u2 and leaves the stresses in s
        // untouched. Both store t0 in s0 afterwards.
        if (exp_.explicit_scheme == 0) {
            rvpou(o, s, t, 1);
            const Tensor e = fibre_strain(f, u, vcore, vpg, j, true);
            retmat(reals.view(), integers.view(), t, t0, e, t2, hv[0], hv[1], hv[2], hv[3], 2, mode, flag);
            rvpou(o, s, t, 2);
        } else {
            rvpou(o, s0, t, 1);
            const Tensor e = fibre_strain(f, u2, vcore, vpg, j, true);
            cplasd(t, t0, t2, e, reals.view(), integers.view(), hv[0], hv[1], hv[2], hv[3], 2, mode);
        }
        rvpou(o, s0, t0, 2);
        rvpou(c + o, s, t2, 2);
        for (int32_t k = 1; k <= 4; ++k) s(variable_word(i, j, k, npf)) = hv[k - 1];
    }
}

// Here d already holds local values, and the forces come back in local axes: no turn is made on
// either side. f needs 12 words.
void vfec14(int32_t imod, double y, double z, double yc, double zc, double a, double l, FView<double> d,
            FView<double> st, int64_t offset, FView<double> f) {
    Local v;
    for (int32_t k = 0; k < 12; ++k) v.d[std::size_t(k)] = d(k + 1);
    straight_forces(imod, y, z, yc, zc, a, l, v, st, offset, f, true);
}

void vfecmf(double y, double z, double yc, double zc, double a, double l, FView<double> st, int64_t offset,
            FView<double> f) {
    // The model 5 and the zero displacements are placeholders: with the last argument false,
    // neither affects the result.
    straight_forces(5, y, z, yc, zc, a, l, Local{}, st, offset, f, false);
}

void vfel14(double y0, double z0, double yl, double zl, double yc, double zc, double a, double l,
            const std::array<std::array<double, 3>, 3> &mv, FView<double> st, int64_t offset, FView<double> f) {
    // The length ratio comes from the slopes of the fibre: with l = 4, yl - y0 = 3 and no change
    // in z it is sqrt(1 + 0.75 x 0.75) = 1.25.
    const double dy = (yl - y0) / l, dz = (zl - z0) / l;
    inclined_forces(y0, z0, yl, zl, yc, zc, a, l, mv, std::sqrt(1.0 + dy * dy + dz * dz), st, offset, f);
}

// offset returns advanced by 6, ready for the next fibre.
void vei14(FView<int32_t> kprop, FView<double> u, FView<double> /*vpe*/, FView<double> vpg, FView<double> vcore,
           FView<double> f, FView<double> st, FView<double> /*state*/, int64_t start, int64_t &offset,
           int32_t /*icod*/) {
    fibre_forces(kprop, u, vpg, vcore, f, st, start, offset, true);
}

void veimf(FView<int32_t> kprop, FView<double> u, FView<double> /*vpe*/, FView<double> vpg, FView<double> vcore,
           FView<double> f, FView<double> st, FView<double> /*state*/, int64_t start, int64_t stress) {
    // A local copy takes the advance, so the caller's position is unchanged and must be set for
    // each fibre, 6 words before its stresses.
    int64_t offset = stress;
    fibre_forces(kprop, u, vpg, vcore, f, st, start, offset, false);
}

void rsmc14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s0,
            FView<double> s, FView<double> f, FView<double> u, FView<double> u2, int32_t npf, int32_t icod) {
    classical_residual(kprop, vpe, vpg, vcore, s0, s, f, u, u2, npf, icod, true, "RSMC14");
}

// Here the argument s is the stress record that classical_residual calls s0, and state is its s;
// nnel serves as the number of points.
void rsmcmf(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s,
            FView<double> state, FView<double> f, FView<double> u, FView<double> u2, int32_t nnel, int32_t /*nrep*/,
            FView<int32_t> /*krep*/, FView<double> /*vrep*/, int32_t icod) {
    classical_residual(kprop, vpe, vpg, vcore, s, state, f, u, u2, nnel, icod, false, "RSMCMF");
}

void rsmcci14(FView<int32_t> kprop, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> s0,
              FView<double> s, FView<double> f, FView<double> u, FView<double> u2, int32_t npf, int32_t icod) {
    for (int32_t k = 1; k <= 14; ++k) f(k) = 0.0;
    const int32_t nfib = kprop(3);
    const int64_t words = 3 * int64_t{npf} * nfib;
    if (words > kBufferWords)
        ertblo("RSMCCI14", "SIG", static_cast<int32_t>(std::min<int64_t>(words, INT32_MAX)), kBufferWords);
    std::array<double, kBufferWords> buffer{};
    const FView<double> buf(buffer.data(), kBufferWords);
    int64_t p = 9;
    for (int32_t i = 1; i <= nfib; ++i) {
        const int64_t start = p;
        p += fibre_of(kprop, vpg, start, true).inclined ? 6 : 4;
        // Code 520 selects mode 1 of ctmcci14; the other codes run mode 0.
        const int32_t mode = icod == 520 ? 1 : 0;
        const int64_t first = 3 * int64_t{npf} * (i - 1);
        for (int32_t w = 1; w <= 3 * npf; ++w) buf(first + w) = 0.0;
        int32_t flag = 0;
        ctmcci14(vcore, s0, s, u, u2, kprop, vpe, vpg, start, i, mode, npf, flag);
        for (int32_t w = 1; w <= 3 * npf; ++w) {
            // The tiny stresses are zeroed in the record itself, so the cleared values are also
            // what later steps read.
            if (std::fabs(s0(first + w)) < 1e-15) s0(first + w) = 0.0;
            // The forces come from the gap between the two records after the update. In explicit
            // mode 1 the stresses of s have just been copied from s0, so the gap vanishes apart
            // from the values cleared above.
            buf(first + w) = s0(first + w) - s(first + w);
        }
        std::array<double, 14> g{};
        int64_t offset = first - 6;
        fibre_forces(kprop, u, vpg, vcore, FView<double>(g.data(), 14), buf, start, offset, true);
        add_in_node_order(f, g);
    }
    clear_small(f, 14);
}

// Adds the forces of the full stresses in s0, with the sign opposite to fibre_forces, to f in node
// order. f is not cleared first, so the caller must hand in a vector that is zero or already holds
// other forces.
void internal_fibre_forces14(FView<int32_t> kprop, FView<double> u, FView<double> vpg, FView<double> vcore,
                             FView<double> s0, FView<double> f, int32_t npf) {
    int64_t p = 9;
    for (int32_t i = 1; i <= kprop(3); ++i) {
        const int64_t start = p;
        p += fibre_of(kprop, vpg, start, true).inclined ? 6 : 4;
        std::array<double, 14> g{};
        int64_t offset = 3 * int64_t{npf} * (i - 1) - 6;
        fibre_forces(kprop, u, vpg, vcore, FView<double>(g.data(), 14), s0, start, offset, true);
        for (auto &x : g) x = -x;
        add_in_node_order(f, g);
    }
}

} // namespace voran
