// Kernel types 1 and 2: the Kelvin solutions of isotropic linear
// elastostatics, in the plane and in space (the axisymmetric harmonics of
// type 1 are in axisymmetric_kernels.cpp).
//
//   ICAL   computes
//   1      traction kernel, row KDLY: plane (normal normalised) or 3D
//          (normal as given)
//   2      displacement kernel, row KDLY
//   3      free term row C(KDLY, j) of the sector (2D) or corner (3D) that vn
//          bounds, times the force component of the singular point at the node
//
// Components: plane (x, y), 2 per point; 3D (x, y, z), 3 per point.  E and nu
// from vprop(2) and vprop(3), through tplane for type 1 (plane stress as
// plane strain with E (1 + 2 nu) / (1 + nu)^2 and nu / (1 + nu)).
// mu = E / (2 nu + 2).
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

using namespace kernel_parts;

namespace {

void store(FView<double> out, const Vec3 &acc, int32_t count) {
    for (int32_t j = 1; j <= count; ++j) out(j) = acc[j - 1];
}

Vec3 point3(FView<double> xs, int32_t i) { return {xs(3 * i - 2), xs(3 * i - 1), xs(3 * i)}; }

// The free-term rule: OUT(j) = w C(KDLY, j), w the force component KDLY of
// the singular point at the node, with NDLY components per point.
void free_term_row(FView<double> vprop, FView<int32_t> is, FView<double> out, const Vec3 &cf) {
    const int32_t ndly = rgny.ndly;
    if (ndly <= 0) return;
    const int32_t i = free_term_point(is, rgny.nps);
    const double w = vprop(noya.noya6 + rgny.kdly + int64_t{ndly} * (i - 1));
    for (int32_t j = 1; j <= std::min(ndly, 3); ++j) out(j) = w * cf[j - 1];
}

} // namespace

void depy1(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
           FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    for (int32_t i = 1; i <= nps; ++i)
        plane_displacement(xs.at(2 * i - 1), x, e, nu, f(kdly + 2 * (i - 1)), is(i), kdly, acc);
    store(out, acc, 2);
}

void cony1(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
           int32_t nps, FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    for (int32_t i = 1; i <= nps; ++i)
        plane_traction(xs.at(2 * i - 1), x, vn, nu, f(kdly + 2 * (i - 1)), is(i), kdly, acc);
    store(out, acc, 2);
}

void cij1(FView<double> a, FView<double> b, double nu, FView<double> cf, int32_t kdly) {
    const Sector s = sector(a, b);
    const double sigma = std::sin(s.theta);
    const double c = (s.s1 * s.s1 - s.s2 * s.s2) * sigma / (2.0 * (1.0 - nu));
    const double off = s.s1 * s.s2 * sigma / (two_pi * (1.0 - nu));
    if (kdly == 1) {
        cf(1) = (s.theta + c) / two_pi;
        cf(2) = off;
    } else if (kdly == 2) {
        cf(1) = off;
        cf(2) = (s.theta - c) / two_pi;
    }
}

void depy2(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
           FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    const Vec3 p = {x(1), x(2), x(3)};
    for (int32_t i = 1; i <= nps; ++i)
        kelvin_displacement(point3(xs, i), p, e, nu, f(kdly + 3 * (i - 1)), is(i), kdly, acc);
    store(out, acc, 3);
}

void cony2(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
           int32_t nps, FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    const Vec3 p = {x(1), x(2), x(3)}, n = {vn(1), vn(2), vn(3)};
    for (int32_t i = 1; i <= nps; ++i)
        kelvin_traction(point3(xs, i), p, n, nu, f(kdly + 3 * (i - 1)), is(i), kdly, acc);
    store(out, acc, 3);
}

void cij2(FView<double> a, FView<double> b, FView<double> c, double nu, FView<double> cf, int32_t kdly) {
    if (kdly < 1 || kdly > 3) return;
    const Vec3 va = {a(1), a(2), a(3)}, vb = {b(1), b(2), b(3)}, vc = {c(1), c(2), c(3)};
    const auto dot = [](const Vec3 &u, const Vec3 &v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const auto cross = [](const Vec3 &u, const Vec3 &v) {
        return Vec3{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const auto scaled = [](const Vec3 &u, double s) { return Vec3{u[0] * s, u[1] * s, u[2] * s}; };
    const auto norm = [&](const Vec3 &u) { return std::sqrt(dot(u, u)); };
    const auto sgn = [](double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); };
    // The unit normal of the face through u and v, turned away from the third edge w.
    const auto face_normal = [&](const Vec3 &u, const Vec3 &v, const Vec3 &w) {
        const Vec3 uv = cross(u, v);
        return scaled(uv, -sgn(dot(w, uv)) / norm(uv));
    };
    const auto bisector = [&](const Vec3 &u, const Vec3 &v) {
        const Vec3 s = {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
        return scaled(s, 1.0 / norm(s));
    };
    // A flat corner (coincident or coplanar edges) spans no solid angle and
    // has no free term; its face normals would not be defined.
    const Vec3 bc = cross(vb, vc);
    if (std::abs(dot(va, bc)) <= 1e-12 * norm(va) * norm(vb) * norm(vc)) {
        for (int32_t j = 1; j <= 3; ++j) cf(j) = 0.0;
        return;
    }
    const Vec3 n_ab = face_normal(va, vb, vc), n_bc = face_normal(vb, vc, va), n_ca = face_normal(vc, va, vb);
    const Vec3 s_ab = bisector(va, vb), s_bc = bisector(vb, vc), s_ca = bisector(va, vc);
    // Cosines a rounding beyond 1 would give no angle.
    const auto angle = [](double c) { return std::acos(std::clamp(c, -1.0, 1.0)); };
    const double al_ab = angle(dot(va, vb)), al_bc = angle(dot(vb, vc)), al_ca = angle(dot(va, vc));
    // The dihedral angles at the edges a, b and c.
    const double phi_a = angle(-dot(n_ab, n_ca)), phi_b = angle(-dot(n_ab, n_bc)), phi_c = angle(-dot(n_bc, n_ca));
    const double diag = (phi_a + phi_b + phi_c - pi) / four_pi;
    const int32_t k = kdly - 1;
    for (int32_t j = 0; j < 3; ++j) {
        const double faces = std::sin(al_ab / 2.0) * (n_ab[j] * s_ab[k] + s_ab[j] * n_ab[k]) +
                             std::sin(al_bc / 2.0) * (n_bc[j] * s_bc[k] + s_bc[j] * n_bc[k]) +
                             std::sin(al_ca / 2.0) * (n_ca[j] * s_ca[k] + s_ca[j] * n_ca[k]);
        cf(j + 1) = (j == k ? diag : 0.0) - faces / (eight_pi * (1.0 - nu));
    }
}

void noya01(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA01");
    const int32_t inat = kprop(2);
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, 1, 0.0);
    const bool plane = inat == 1 || inat == 3;
    FView<double> f = vprop.at(noya.noya6 + 1);
    const int32_t ical = rgny.ical, nps = rgny.nps, kdly = rgny.kdly;
    const auto series = [&] {
        if (kprop(4) == 1) return;
        fwrite(esexe.listing_unit, "(//,5X,'VALEUR DE IND NON PREVUE ( NOYA01 )')");
        stop_at_once({});
    };
    switch (ical) {
    case 1:
        if (plane) {
            cony1(xs, x, vn, out, nu, f, nps, is, kdly);
        } else {
            series();
            cony1a(xs, x, vn, out, nu, f, nps, is, kdly, kprop(3));
        }
        return;
    case 2:
        if (plane) {
            depy1(xs, x, out, e, nu, f, nps, is, kdly);
        } else {
            series();
            depy1a(xs, x, out, e, nu, f, nps, is, kdly, kprop(3));
        }
        return;
    case 3: {
        Vec3 cf = {0.0, 0.0, 0.0};
        FView<double> row(cf.data(), 3);
        if (plane)
            cij1(vn.at(1), vn.at(3), nu, row, kdly);
        else
            cij1a(xs, vn.at(1), vn.at(3), nu, row, kdly, kprop(3));
        free_term_row(vprop, is, out, cf);
        return;
    }
    default:
        ical_stop(ical, "NOYA01");
    }
}

void noya02(FView<int32_t>, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x, FView<double> vn,
            FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA02");
    const double e = vprop(2), nu = vprop(3);
    FView<double> f = vprop.at(noya.noya6 + 1);
    const int32_t ical = rgny.ical, nps = rgny.nps, kdly = rgny.kdly;
    switch (ical) {
    case 1:
        cony2(xs, x, vn, out, nu, f, nps, is, kdly);
        return;
    case 2:
        depy2(xs, x, out, e, nu, f, nps, is, kdly);
        return;
    case 3: {
        Vec3 cf = {0.0, 0.0, 0.0};
        cij2(vn.at(1), vn.at(4), vn.at(7), nu, FView<double>(cf.data(), 3), kdly);
        free_term_row(vprop, is, out, cf);
        return;
    }
    default:
        ical_stop(ical, "NOYA02");
    }
}

} // namespace voran
