// 3D beams (family 4): geometry and local axes, consistent mass, self
// weight and geometric stiffness.
#include "families/beams/space_beam.hpp"

#include "families/beams/beam_patterns.hpp"
#include "fe/dense_products.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"

#include <cmath>
#include <utility>

namespace voran {

namespace {

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The chord from node 1 to node 2 and the section values; the material
// values are left 0.
SpaceBeam geometry(FView<double> vcore, FView<double> vpg) {
    // Leaves e, nu and g at 0, which is enough for mass, weight and a given axial force; parpt
    // fills them. The two nodes must be apart, since the chord is divided by its own length.
    SpaceBeam b;
    for (int32_t d = 0; d < 3; ++d) {
        b.x[std::size_t(d)] = vcore(4 + d) - vcore(1 + d);
        b.v[std::size_t(d)] = vpg(11 + d);
    }
    // Taken while x still holds the raw chord; the division below then makes x a unit vector.
    b.l2 = dot(b.x, b.x);
    b.l = std::sqrt(b.l2);
    for (double &c : b.x) c /= b.l;
    b.area = vpg(1);
    b.ar2 = vpg(2);
    b.ar3 = vpg(3);
    b.j = vpg(4);
    b.i2 = vpg(5);
    b.i3 = vpg(6);
    b.yg = vpg(7);
    b.zg = vpg(8);
    b.yt = vpg(9);
    b.zt = vpg(10);
    return b;
}

// The stop of a reference vector along the beam.  The record lists the
// values given (the projected vector, or the given vector and the end
// coordinates); the output ends at the first descriptor left without one.
[[noreturn]] void reference_along_beam(const FItems &values) {
    constexpr std::string_view format = "(//,10X,'Premier axe d''inertie (',3E12.5,') confondu avec',/,10X,"
                                        "'l''axe de la poutre de coordonnees :',6E12.5,//,10X,"
                                        "'ERREUR D UTILISATION ** ARRET DU PROGRAMME **')";
    for (const std::string &line : format_records(format, values).lines) print_message(line);
    // A reference vector that gives no plane: an incorrect value.
    stop_at_once({}, 1001);
}

// Entry (i, j) of a 12 x 12 or 18 x 18 matrix by columns.
double &at(FView<double> m, int32_t n, int32_t i, int32_t j) { return m(i + int64_t{n} * (j - 1)); }

// Overwrites the lower triangle, so callers need to set just the entries with i < j.
void mirror_upper(FView<double> m, int32_t n) {
    for (int32_t j = 2; j <= n; ++j)
        for (int32_t i = 1; i < j; ++i) at(m, n, j, i) = at(m, n, i, j);
}

// Consistent mass of the 2-node beam between the two nodes of vcore.
void two_node_mass(double ro, FView<double> vpg, FView<double> vcore, FView<double> k) {
    const SpaceBeam b = geometry(vcore, vpg);
    // m is the mass of this piece of beam, rj its rotary inertia about the axis, built on J.
    const double l = b.l, m = ro * b.area * l, rj = ro * b.j * l;
    for (int32_t q = 1; q <= 144; ++q) k(q) = 0.0;
    auto up = [&](int32_t i, int32_t j, double value) { at(k, 12, i, j) = value; };
    // 1/3 and 1/6 as these decimal constants.
    up(1, 1, 0.33333333333 * m);
    up(1, 7, 0.166666666666 * m);
    up(7, 7, 0.33333333333 * m);
    // Together with the 9/70 of the coupling terms, each end takes half the mass in a sideways
    // translation: 26/70 + 9/70 = 1/2.
    for (int32_t i : {2, 3, 8, 9}) up(i, i, 13.0 / 35.0 * m);
    // The two bending planes carry opposite signs here because w along z pairs with -r2, while v
    // along y pairs with +r3.
    up(2, 6, 11.0 / 210.0 * m * l);
    up(3, 5, -11.0 / 210.0 * m * l);
    up(8, 12, -11.0 / 210.0 * m * l);
    up(9, 11, 11.0 / 210.0 * m * l);
    up(2, 8, 9.0 / 70.0 * m);
    up(3, 9, 9.0 / 70.0 * m);
    up(2, 12, -13.0 / 420.0 * m * l);
    up(3, 11, 13.0 / 420.0 * m * l);
    up(5, 9, -13.0 / 420.0 * m * l);
    up(6, 8, 13.0 / 420.0 * m * l);
    up(4, 4, 0.33333333333 * rj);
    up(10, 10, 0.33333333333 * rj);
    up(4, 10, 0.166666666666 * rj);
    // I2 and I3 do not enter: the bending rotations carry just the inertia of the transverse
    // displacement they cause.
    for (int32_t i : {5, 6, 11, 12}) up(i, i, m * b.l2 / 105.0);
    up(5, 11, -m * b.l2 / 140.0);
    up(6, 12, -m * b.l2 / 140.0);
    // turn_to_global takes the full square, so the lower half must be filled first. The second
    // mirror, after the turn, makes the global matrix exactly symmetric.
    mirror_upper(k, 12);
    turn_to_global(k, 12, local_axes(b));
    mirror_upper(k, 12);
}

// Self weight of the 2-node beam between the two nodes of vcore (12 values).
void two_node_weight(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body) {
    const SpaceBeam b = geometry(vcore, vpg);
    const BeamAxes a = local_axes(b);
    const Vec3 g{body(1), body(2), body(3)};
    const double l = b.l;
    const double px = b.area * dot(a.x, g);     // axial load per unit length
    const double qy = b.area * l * dot(a.y, g); // total loads across the beam
    const double qz = b.area * l * dot(a.z, g);
    // Torque of the loads off the torsion centre.
    const double c = px * b.yt * b.zg - px * b.zt * b.yg - b.zg * qy / 2.0 + b.yg * qz / 2.0;
    // Force then moment at node 1, the same at node 2, in local axes. With qy = 12, l = 2 and no
    // offsets, the ends take forces 6 and 6 and moments 2 and -2 about z. The terms in yg px and
    // zg px cancel in the sum of forces; as a couple of arm l they stand for the axial load acting
    // off the axis.
    const Vec3 local[4] = {{px * l / 2.0, qy / 2.0 + b.yg * px, qz / 2.0 + b.zg * px},
                           {c, -qz * l / 12.0, qy * l / 12.0},
                           {px * l / 2.0, qy / 2.0 - b.yg * px, qz / 2.0 - b.zg * px},
                           {c, qz * l / 12.0, -qy * l / 12.0}};
    // Turns each local triple back to global axes by summing it along x, y, z; f is overwritten,
    // not added to.
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t d = 0; d < 3; ++d) {
            const std::size_t du = std::size_t(d);
            f(3 * v + d + 1) = a.x[du] * local[v][0] + a.y[du] * local[v][1] + a.z[du] * local[v][2];
        }
}

// Geometric stiffness of the axial force n, 12 x 12, overwritten.
void geometric(FView<double> k, const SpaceBeam &b, double n) {
    // Common factor of all the entries: n = 30 and l = 1 give f = 1, hence 36 on the transverse
    // displacements and 4 on the bending rotations. Rows 1, 4, 7 and 10 (axial and twist) stay 0
    // in local axes. A negative n, compression, reverses every sign.
    const double f = n / (30.0 * b.l), l = b.l, l2 = b.l2;
    for (int32_t q = 1; q <= 144; ++q) k(q) = 0.0;
    for (int32_t i : {2, 3, 8, 9}) at(k, 12, i, i) = 36.0 * f;
    for (int32_t i : {5, 6, 11, 12}) at(k, 12, i, i) = 4.0 * f * l2;
    at(k, 12, 2, 8) = at(k, 12, 3, 9) = -36.0 * f;
    // Upper-triangle pairs of a displacement with a rotation. Both lists hold terms of both
    // planes, whose signs are opposite because of the -r2 pairing.
    const std::pair<int32_t, int32_t> plus[] = {{2, 6}, {2, 12}, {5, 9}, {9, 11}};
    const std::pair<int32_t, int32_t> minus[] = {{3, 5}, {3, 11}, {6, 8}, {8, 12}};
    for (const auto &[i, j] : plus) at(k, 12, i, j) = 3.0 * f * l;
    for (const auto &[i, j] : minus) at(k, 12, i, j) = -3.0 * f * l;
    at(k, 12, 5, 11) = at(k, 12, 6, 12) = -f * l2;
    mirror_upper(k, 12);
    turn_to_global(k, 12, local_axes(b));
}

} // namespace

SpaceBeam parpt(FView<double> vcore, FView<double> vpg, FView<double> vpe) {
    SpaceBeam b = geometry(vcore, vpg);
    // Slot 1, the density, is not read here; maspt receives it as ro.
    b.e = vpe(2);
    b.nu = vpe(3);
    b.g = b.e / (2.0 * (1.0 + b.nu));
    return b;
}

bool orthonormalise(const Vec3 &x, Vec3 &v, Vec3 &z) {
    // h x is the component along x only because x has unit length. For x = (1, 0, 0) and v = (1,
    // 1, 0), h = 1, v becomes (0, 1, 0) and z (0, 0, 1).
    const double h = dot(x, v);
    for (int32_t d = 0; d < 3; ++d) v[std::size_t(d)] -= h * x[std::size_t(d)];
    const double l = std::sqrt(dot(v, v));
    // An absolute length, tested before v is scaled: a perpendicular reference vector of length
    // 1e-6 is refused too. On this return z is untouched.
    if (l < 1e-5) return false;
    for (double &c : v) c /= l;
    // Already a unit vector, x and v being unit and perpendicular.
    z = cross(x, v);
    return true;
}

void calax3(const Vec3 &x, Vec3 &v, Vec3 &z) {
    if (!orthonormalise(x, v, z)) reference_along_beam({v[0], v[1], v[2]});
}

BeamAxes local_axes(const SpaceBeam &b) {
    // y starts as a copy of the reference vector and is turned into the axis in place, so b keeps
    // the stored one.
    BeamAxes a{b.x, b.v, {}};
    calax3(a.x, a.y, a.z);
    return a;
}

BeamAxes local_axes(const SpaceBeam &b, FView<double> vcore) {
    BeamAxes a{b.x, b.v, {}};
    if (!orthonormalise(a.x, a.y, a.z)) {
        // Read from b.v, since a.y now holds the projected remainder.
        FItems values{b.v[0], b.v[1], b.v[2]};
        for (int32_t k = 1; k <= 6; ++k) values.emplace_back(vcore(k));
        reference_along_beam(values);
    }
    return a;
}

std::array<BendingPlane, 2> bending_planes(const SpaceBeam &b, const BeamAxes &a) {
    // Rotation about -y is -r2, which equals dw/dx without shear strain, so callers can use one
    // set of formulas for both planes. A moment found about this axis is -M2.
    const Vec3 minus_y{-a.y[0], -a.y[1], -a.y[2]};
    return {{{a.y, a.z, b.i3, b.ar2, "SECTIONRD2", b.yg}, {a.z, minus_y, b.i2, b.ar3, "SECTIONRD3", b.zg}}};
}

void turn_to_global(FView<double> k, int32_t n, const BeamAxes &axes) {
    FArray<double> t(int64_t{n} * n), local(int64_t{n} * n);
    t.fill(0.0);
    const Vec3 *rows[3] = {&axes.x, &axes.y, &axes.z};
    for (int32_t block = 0; block < n / 3; ++block)
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                at(t.view(), n, 3 * block + i, 3 * block + j) = (*rows[i - 1])[std::size_t(j - 1)];
    // Rows past the last whole triple get the identity: for n = 14 the four blocks cover 1 to 12
    // and this loop sets 13 and 14. It does nothing when n is a multiple of 3.
    for (int32_t i = 3 * (n / 3) + 1; i <= n; ++i) at(t.view(), n, i, i) = 1.0;
    // The product is written into k, so its input is read from a copy.
    for (int64_t q = 1; q <= int64_t{n} * n; ++q) local(q) = k(q);
    procbc(k, local.view(), t.view(), n, n, 2);
}

Vec3 local_components(FView<double> a, int64_t first, const BeamAxes &axes) {
    const Vec3 g{a(first), a(first + 1), a(first + 2)};
    return {dot(axes.x, g), dot(axes.y, g), dot(axes.z, g)};
}

void maspt(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t inel) {
    if (inel == 3) {
        // 18 x 18 entries, cleared because the two halves are accumulated and both contribute to
        // node 3.
        for (int32_t q = 1; q <= 324; ++q) m(q) = 0.0;
        FArray<double> half(144);
        for (const auto &[from, to] : {std::pair{1, 3}, std::pair{3, 2}}) {
            BeamHalf h(vcore, FView<double>(), from, to, 3, 6);
            // half can be reused as it stands: two_node_mass clears it first.
            two_node_mass(ro, vpg, h.vcore.view(), half.view());
            add_half(m, half.view(), from, to, 6);
        }
    } else {
        two_node_mass(ro, vpg, vcore, m);
    }
    // Assigned, not accumulated, and measured on the straight line from node 1 to node 2, even for
    // a 3-node element whose halves are measured through node 3.
    calmas.mass = ro * vpg(1) * geometry(vcore, vpg).l;
}

void poi4(FView<double> f, FView<double> /*vpe*/, FView<double> vpg, FView<double> vcore, FView<double> body,
          int32_t inel) {
    if (inel == 2) {
        two_node_weight(f, vpg, vcore, body);
        return;
    }
    // For other node counts f is left as it came.
    if (inel != 3) return;
    // Half a gives node 1 and a part of node 3, half b node 2 and the rest.
    FArray<double> part(12);
    BeamHalf a(vcore, FView<double>(), 1, 3, 3, 6), b(vcore, FView<double>(), 3, 2, 3, 6);
    two_node_weight(part.view(), vpg, a.vcore.view(), body);
    // Node 3 is assigned here and added to in the second loop, so half a must come first.
    for (int32_t k = 1; k <= 6; ++k) {
        f(k) = part(k);
        f(12 + k) = part(6 + k);
    }
    two_node_weight(part.view(), vpg, b.vcore.view(), body);
    for (int32_t k = 1; k <= 6; ++k) {
        f(12 + k) += part(k);
        f(6 + k) = part(6 + k);
    }
}

void ksigpt(FView<double> k, FView<double> vcore, FView<double> u, FView<double> vpe, FView<double> vpg) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    double stretch = 0.0;
    // Relative displacement of the ends along the beam, positive when it lengthens. With E A =
    // 1000, l = 2 and a stretch of 0.002, n = 1. Rotations and the centroid offsets have no part
    // in it.
    for (int32_t d = 0; d < 3; ++d) stretch += b.x[std::size_t(d)] * (u(7 + d) - u(1 + d));
    geometric(k, b, b.e * b.area * stretch / b.l);
}

void ksigpt2(FView<double> k, FView<double> vcore, double n, FView<double> /*vpe*/, FView<double> vpg) {
    // The force is given, so no material value is needed and geometry suffices; n is positive in
    // tension, as in ksigpt.
    geometric(k, geometry(vcore, vpg), n);
}

} // namespace voran
