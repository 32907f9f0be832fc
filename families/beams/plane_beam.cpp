// Plane beams (family 3): geometry, consistent mass, self weight,
// geometric stiffness, internal forces and the equivalent loads of a
// distributed load.
#include "families/beams/plane_beam.hpp"

#include "families/beams/beam_patterns.hpp"
#include "model/char.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <cmath>

namespace voran {

namespace {

struct Chord {
    double l, l2, c, s;
};

// The chord from node 1 to node 2 of the coordinates x, y per node.
Chord chord(FView<double> vcore) {
    const double dx = vcore(3) - vcore(1), dy = vcore(4) - vcore(2);
    const double l2 = dx * dx + dy * dy, l = std::sqrt(l2);
    return {l, l2, dx / l, dy / l};
}

// Local values of node i of the degree-of-freedom values u: axial, transverse
// and rotation.
struct NodeValues {
    double ul, vl, rot;
};
NodeValues local_values(FView<double> u, int32_t i, double c, double s) {
    const double x = u(3 * i - 2), y = u(3 * i - 1);
    return {x * c + y * s, y * c - x * s, u(3 * i)};
}

// T = diag(R, R), R = [[c, s, 0], [-s, c, 0], [0, 0, 1]]: local = T global.
FArray<double> rotation(double c, double s) {
    FArray<double> t(36);
    t.fill(0.0);
    for (int32_t n = 0; n < 2; ++n) {
        const int32_t d = 3 * n;
        t(d + 1 + 6 * d) = c;
        t(d + 1 + 6 * (d + 1)) = s;
        t(d + 2 + 6 * d) = -s;
        t(d + 2 + 6 * (d + 1)) = c;
        t(d + 3 + 6 * (d + 2)) = 1.0;
    }
    return t;
}

// The global 6 x 6 matrix T^T K T of the local matrix k (upper triangle
// read when iopt is 2).
FArray<double> to_global(FArray<double> &local, double c, double s, int32_t iopt) {
    FArray<double> t = rotation(c, s), global(36);
    prtcbc(global.view(), local.view(), t.view(), 6, 6, iopt);
    return global;
}

// Geometric stiffness f [[0..], [0, 36, 3L, 0, -36, 3L], ...] of the axial
// force n, turned to global axes and added to k.
void add_geometric(FView<double> k, const PlaneBeam &b, double n) {
    const double f = n / (30.0 * b.l), l = b.l, l2 = b.l2;
    const double rows[6][6] = {{0, 0, 0, 0, 0, 0},
                               {0, 36, 3 * l, 0, -36, 3 * l},
                               {0, 3 * l, 4 * l2, 0, -3 * l, -l2},
                               {0, 0, 0, 0, 0, 0},
                               {0, -36, -3 * l, 0, 36, -3 * l},
                               {0, 3 * l, -l2, 0, -3 * l, 4 * l2}};
    FArray<double> local(36);
    for (int32_t j = 1; j <= 6; ++j)
        for (int32_t i = 1; i <= 6; ++i) local(i + 6 * (j - 1)) = f * rows[i - 1][j - 1];
    const FArray<double> global = to_global(local, b.c, b.s, 1);
    for (int32_t i = 1; i <= 36; ++i) k(i) += global(i);
}

// N, T, M at point p (1 node 1, 2 node 2, 3 the middle) of the result vector.
void set_point(FView<double> s, int32_t p, double n, double t, double m) {
    s(3 * p - 2) = n;
    s(3 * p - 1) = t;
    s(3 * p) = m;
}

// Classical beam with shear deformation and an offset centroid; the middle
// values only when `middle` is set (else 0).
void conpp_values(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
                  bool middle) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const NodeValues n1 = local_values(u, 1, b.c, b.s), n2 = local_values(u, 2, b.c, b.s);
    const double phi = b.ar > 1e-20 ? 12.0 * b.e * b.inertia / (b.g * b.ar * b.l2) : 0.0;
    const double dv = n1.vl - n2.vl, ea = b.e * b.area;
    auto bracket = [&](double xi) {
        return (6.0 * xi - phi - 4.0) * n1.rot + (6.0 / b.l) * (2.0 * xi - 1.0) * dv + (6.0 * xi + phi - 2.0) * n2.rot;
    };
    const double shear = -6.0 * b.e * (b.inertia + b.area * b.ecc * b.ecc) / (b.l2 * (1.0 + phi)) *
                         (2.0 * dv / b.l + n1.rot + n2.rot);
    const double xis[3] = {0.0, 1.0, 0.5};
    for (int32_t p = 1; p <= 3; ++p) {
        if (p == 3 && !middle) {
            set_point(s, 3, 0.0, 0.0, 0.0);
            continue;
        }
        const double br = bracket(xis[p - 1]);
        set_point(s, p, ea * (n2.ul - n1.ul) / b.l - b.ecc * ea / (b.l * (1.0 + phi)) * br, shear,
                  b.e * b.inertia / (b.l * (1.0 + phi)) * br);
    }
}

} // namespace

PlaneBeam parpp(FView<double> vcore, FView<double> vpg, FView<double> vpe) {
    const Chord ch = chord(vcore);
    PlaneBeam b;
    b.l = ch.l;
    b.l2 = ch.l2;
    b.c = ch.c;
    b.s = ch.s;
    b.e = vpe(2);
    b.nu = vpe(3);
    b.g = b.e / (2.0 * (1.0 + b.nu));
    b.area = vpg(1);
    b.ar = vpg(2);
    b.inertia = vpg(3);
    b.ecc = vpg(4);
    return b;
}

void maspp(double ro, FView<double> vpg, FView<double> vpe, FView<double> vcore, FView<double> m, int32_t inel) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double l = inel == 3 ? b.l / 2.0 : b.l, l2 = inel == 3 ? b.l2 / 4.0 : b.l2;
    const double w = ro * b.area * l / 420.0;
    FArray<double> local(36);
    local.fill(0.0);
    auto up = [&](int32_t i, int32_t j, double v) { local(i + 6 * (j - 1)) = v * w; };
    up(1, 1, 140.0);
    up(1, 4, 70.0);
    up(4, 4, 140.0);
    up(2, 2, 156.0);
    up(2, 3, 22.0 * l);
    up(3, 3, 4.0 * l2);
    up(2, 5, 54.0);
    up(3, 5, 13.0 * l);
    up(5, 5, 156.0);
    up(2, 6, -13.0 * l);
    up(3, 6, -3.0 * l2);
    up(5, 6, -22.0 * l);
    up(6, 6, 4.0 * l2);
    FArray<double> half = to_global(local, b.c, b.s, 2);
    if (inel == 2) {
        for (int32_t i = 1; i <= 36; ++i) m(i) = half(i);
    } else if (inel == 3) {
        for (int32_t i = 1; i <= 81; ++i) m(i) = 0.0;
        add_half(m, half.view(), 1, 3, 3);
        add_half(m, half.view(), 3, 2, 3);
    }
    calmas.mass = ro * b.area * b.l;
}

void poipp2(FView<double> f, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double gx = body(1), gy = body(2);
    const double p = b.area * (gx * b.c + gy * b.s);      // axial load per unit length
    const double q = b.area * b.l * (gy * b.c - gx * b.s); // total transverse load
    const double m = p * b.ecc;                           // moment of the offset centroid
    const double axial = p * b.l / 2.0;
    f(1) = b.c * axial - b.s * (q / 2.0 + m);
    f(2) = b.s * axial + b.c * (q / 2.0 + m);
    f(3) = q * b.l / 12.0;
    f(4) = b.c * axial - b.s * (q / 2.0 - m);
    f(5) = b.s * axial + b.c * (q / 2.0 - m);
    f(6) = -q * b.l / 12.0;
}

void poippg(FView<double> f, FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> body,
            int32_t inel) {
    if (inel == 2) {
        poipp2(f, vpe, vpg, vcore, body);
        return;
    }
    if (inel != 3) return;
    for (int32_t i = 1; i <= 9; ++i) f(i) = 0.0;
    FArray<double> part(6);
    BeamHalf a(vcore, FView<double>(), 1, 3, 2, 3), b(vcore, FView<double>(), 3, 2, 2, 3);
    poipp2(part.view(), vpe, vpg, a.vcore.view(), body);
    for (int32_t k = 1; k <= 3; ++k) {
        f(k) = part(k);
        f(6 + k) = part(3 + k);
    }
    poipp2(part.view(), vpe, vpg, b.vcore.view(), body);
    for (int32_t k = 1; k <= 3; ++k) {
        f(6 + k) += part(k);
        f(3 + k) = part(3 + k);
    }
}

void ksigpp(FView<double> k, FView<double> vcore, FView<double> u, FView<double> vpe, FView<double> vpg) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const double n = b.e * b.area * (local_values(u, 2, b.c, b.s).ul - local_values(u, 1, b.c, b.s).ul) / b.l;
    add_geometric(k, b, n);
}

void ksigpp2(FView<double> k, FView<double> vcore, double n, FView<double> vpe, FView<double> vpg) {
    add_geometric(k, parpp(vcore, vpg, vpe), n);
}

void conppg(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
            int32_t inel, int32_t imod, int32_t icod) {
    if (icod == 721) return;
    const bool classical = imod == 1 || imod == 2 || imod == 4;
    if (inel == 2) {
        if (classical)
            conpp(u, vcore, vpg, vpe, s);
        else
            conpp_2n(u, vcore, vpg, vpe, s, imod);
    } else if (inel == 3) {
        if (classical)
            conpp_3n_combi(u, vcore, vpg, vpe, s, 101);
        else if (imod <= 100)
            conpp_3n(u, vcore, vpg, vpe, s, imod);
        else
            conpp_3n_combi(u, vcore, vpg, vpe, s, imod);
    }
}

void conpp(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s) {
    conpp_values(u, vcore, vpg, vpe, s, sigz.ltable == 0);
}

void conpp_2n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod) {
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const NodeValues n1 = local_values(u, 1, b.c, b.s), n2 = local_values(u, 2, b.c, b.s);
    const double l = b.l, ei = b.e * b.inertia, d = n2.vl - n1.vl, r1 = n1.rot, r2 = n2.rot;
    const double n0 = b.e * b.area * (n2.ul - n1.ul) / l;
    // The normal force of the bar along the centroids (u - e rotation at
    // the nodes), as the stiffness of these formulations takes it.
    const double n_centroid = n0 - b.e * b.area * b.ecc * (r2 - r1) / l;
    const double mean_moment = ei * (r2 - r1) / l;
    // Shear of the linear interpolations: G Ar (dv/dx - mean rotation).
    const double shear_strain_force = b.ar * b.g * (d - (r1 + r2) * l / 2.0) / l;
    switch (imod) {
    case 11: {
        const double phi = b.ar > 1e-11 ? 12.0 * ei / (b.ar * b.g * b.l2) : 0.0;
        const double k = b.e * b.area * b.ecc / (b.l2 * (1.0 + phi)), j = ei / (b.l2 * (1.0 + phi));
        const double t = ei / (l * b.l2 * (1.0 + phi)) * (12.0 * d - 6.0 * l * (r1 + r2));
        set_point(s, 1, n0 + k * (((2.0 - phi) * r2 + (phi + 4.0) * r1) * l - 6.0 * d), t,
                  j * (((phi - 2.0) * r2 - (phi + 4.0) * r1) * l + 6.0 * d));
        set_point(s, 2, n0 + k * (((phi - 2.0) * r1 - (phi + 4.0) * r2) * l + 6.0 * d), t,
                  j * (((2.0 - phi) * r1 + (phi + 4.0) * r2) * l - 6.0 * d));
        set_point(s, 3, n0 + k * (1.0 + phi) * (r1 - r2) * l, t, mean_moment);
        return;
    }
    case 12: {
        const CubicBendingForces f = cubic_bending_forces(ei, l, n1.vl, r1, n2.vl, r2);
        for (int32_t p = 1; p <= 3; ++p) set_point(s, p, n_centroid, f.t, f.m[p - 1]);
        return;
    }
    case 14: {
        // The shear rigidity of the stiffness: G Ar phi / (1 + phi), which
        // makes the element exact in shear (T = P on a cantilever).
        const double phi = shear_parameter(b, false);
        for (int32_t p = 1; p <= 3; ++p)
            set_point(s, p, n_centroid, shear_strain_force * phi / (1.0 + phi), mean_moment);
        return;
    }
    case 13: case 15: case 16:
        for (int32_t p = 1; p <= 3; ++p) set_point(s, p, n_centroid, shear_strain_force, mean_moment);
        return;
    default:
        for (int32_t p = 1; p <= 3; ++p) set_point(s, p, n0, 0.0, 0.0);
        return;
    }
}

void conpp_3n(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
              int32_t imod) {
    for (int32_t i = 1; i <= 9; ++i) s(i) = 0.0;
    if (imod != 11 && imod != 12 && (imod < 15 || imod > 17)) return;
    const PlaneBeam b = parpp(vcore, vpg, vpe);
    const NodeValues n1 = local_values(u, 1, b.c, b.s), n2 = local_values(u, 2, b.c, b.s),
                     n3 = local_values(u, 3, b.c, b.s);
    const double l = b.l, ea = b.e * b.area, ei = b.e * b.inertia;
    double t = 0.0;
    if (imod == 11) {
        const double phi = b.ar > 1e-12 ? 12.0 * ei / (b.ar * b.g * b.l2) : 0.0;
        t = b.ar * b.g * phi / (2.0 * l * (1.0 + 4.0 * phi) * (1.0 + 25.0 * phi)) *
            ((-50.0 - 200.0 * phi) * n1.vl + (50.0 + 200.0 * phi) * n2.vl + (-9.0 - 36.0 * phi) * (n1.rot + n2.rot) * l +
             (-32.0 - 128.0 * phi) * n3.rot * l);
    } else if (imod == 12) {
        t = 6.0 * ei / (l * b.l2) * ((n1.rot + n2.rot + 8.0 * n3.rot) * l + 10.0 * (n1.vl - n2.vl));
    } else {
        // G Ar times the shear strain dv/dx - rotation at the middle, the sign
        // of the other formulations.
        t = b.ar * b.g * (n2.vl - n1.vl - n3.rot * l) / l;
    }
    const double m = ei * (n2.rot - n1.rot) / l;
    // The axial displacements of the centroids (u - e rotation).
    const double u1 = n1.ul - b.ecc * n1.rot, u2 = n2.ul - b.ecc * n2.rot, u3 = n3.ul - b.ecc * n3.rot;
    set_point(s, 1, ea * (4.0 * u3 - 3.0 * u1 - u2) / l, t, m);
    set_point(s, 2, ea * (u1 + 3.0 * u2 - 4.0 * u3) / l, t, m);
    set_point(s, 3, ea * (u2 - u1) / l, t, m);
}

void conpp_3n_combi(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> s,
                    int32_t imod) {
    BeamHalf a(vcore, u, 1, 3, 2, 3), b(vcore, u, 3, 2, 2, 3);
    FArray<double> sa(9), sb(9);
    if (imod == 101) {
        // Each half's middle values, whatever the load records say: their
        // mean is the (constant) result.
        conpp_values(a.u.view(), a.vcore.view(), vpg, vpe, sa.view(), true);
        conpp_values(b.u.view(), b.vcore.view(), vpg, vpe, sb.view(), true);
        for (int32_t p = 1; p <= 3; ++p)
            for (int32_t k = 1; k <= 3; ++k) s(3 * (p - 1) + k) = (sa(6 + k) + sb(6 + k)) / 2.0;
        return;
    }
    conpp_2n(a.u.view(), a.vcore.view(), vpg, vpe, sa.view(), imod - 100);
    conpp_2n(b.u.view(), b.vcore.view(), vpg, vpe, sb.view(), imod - 100);
    for (int32_t k = 1; k <= 3; ++k) {
        s(k) = sa(k);
        s(3 + k) = sb(3 + k);
        s(6 + k) = (sa(3 + k) + sb(k)) / 2.0;
    }
}

void pres2p(FView<double> f, FView<double> vcore, FView<double> p, FView<double> record, bool from_node1,
            int32_t kind, int32_t ld, int32_t nnf) {
    if (nnf == 3) {
        // A 3-node face (ends 1 and 2, middle 3) is loaded as the two halves
        // of the 3-node beam, from node 1 to node 3 and from node 3 to node
        // 2, each with the intensities of its own nodes; the fixed-end record
        // is that of the whole chord.
        auto half = [&](int32_t from, int32_t to, FArray<double> &fh) {
            FArray<double> xh(4), ph(2 * int64_t{ld}), rh(9);
            for (int32_t k = 1; k <= 2; ++k) {
                xh(k) = vcore(2 * (from - 1) + k);
                xh(2 + k) = vcore(2 * (to - 1) + k);
            }
            for (int32_t k = 1; k <= ld; ++k) {
                ph(k) = p(int64_t(from - 1) * ld + k);
                ph(ld + k) = p(int64_t(to - 1) * ld + k);
            }
            fh.fill(0.0);
            pres2p(fh.view(), xh.view(), ph.view(), rh.view(), true, kind, ld, 2);
        };
        FArray<double> fa(2 * int64_t{ld}), fb(2 * int64_t{ld});
        half(1, 3, fa);
        half(3, 2, fb);
        pres2p(f, vcore, p, record, from_node1, kind, ld, 2);
        for (int32_t k = 1; k <= 3; ++k) {
            f(k) = fa(k);
            f(ld + k) = fb(ld + k);
            f(2 * int64_t{ld} + k) = fa(ld + k) + fb(k);
        }
        return;
    }
    const Chord ch = chord(vcore);
    const double l = ch.l, c = ch.c, s = ch.s;
    // Intensities in the sense of a pressure: the load per unit length is
    // -pa along the face's axis and -pt across it (kinds 1, 2 and 21 are
    // pressures, 3 and 4 shears, 7 given by its x and y components).
    double pa[2] = {0.0, 0.0}, pt[2] = {0.0, 0.0};
    for (int32_t i = 0; i < 2; ++i) {
        const double first = p(1 + int64_t{i} * ld);
        if (kind == 1 || kind == 2 || kind == 21) {
            pt[i] = first;
        } else if (kind == 3 || kind == 4) {
            pa[i] = first;
        } else if (kind == 7) {
            const double second = p(2 + int64_t{i} * ld);
            pa[i] = -(first * c + second * s);
            pt[i] = -(second * c - first * s);
        }
    }
    const double a1 = -(2.0 * pa[0] + pa[1]) * l / 6.0, a2 = -(pa[0] + 2.0 * pa[1]) * l / 6.0;
    const double t1 = -(7.0 * pt[0] + 3.0 * pt[1]) * l / 20.0, t2 = -(3.0 * pt[0] + 7.0 * pt[1]) * l / 20.0;
    const double m1 = -(3.0 * pt[0] + 2.0 * pt[1]) * ch.l2 / 60.0, m2 = (2.0 * pt[0] + 3.0 * pt[1]) * ch.l2 / 60.0;
    f(1) = a1 * c - t1 * s;
    f(2) = a1 * s + t1 * c;
    f(3) = m1;
    f(1 + ld) = a2 * c - t2 * s;
    f(2 + ld) = a2 * s + t2 * c;
    f(3 + ld) = m2;
    // Fixed-end record in the element's axes: end forces of the load at the
    // element's first and second ends, then the shear and the moment terms
    // that carry the end values to mid-span.
    const double end1[3] = {a1, t1, m1}, end2[3] = {a2, t2, m2};
    for (int32_t k = 1; k <= 9; ++k) record(k) = 0.0;
    if (from_node1) {
        for (int32_t k = 1; k <= 3; ++k) {
            record(k) = -end1[k - 1];
            record(3 + k) = end2[k - 1];
        }
        record(8) = -(3.0 * pt[0] + pt[1]) * l / 8.0;
        record(9) = (5.0 * pt[0] + pt[1]) * ch.l2 / 48.0;
    } else {
        record(1) = a2;
        record(2) = t2;
        record(3) = -m2;
        record(4) = -a1;
        record(5) = -t1;
        record(6) = m1;
        record(8) = (3.0 * pt[1] + pt[0]) * l / 8.0;
        record(9) = -(5.0 * pt[1] + pt[0]) * ch.l2 / 48.0;
    }
}

} // namespace voran
