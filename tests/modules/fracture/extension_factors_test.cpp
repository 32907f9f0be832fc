// Fracture parameters of a tip whose rosette and ring carry the analytic
// near-tip field of given factors (K1, K2): the energy release rate by
// virtual extension of the crack-tip elements, the factors by the ring
// extension with auxiliary fields and by the lip displacements, for a crack
// in one material (plane strain and plane stress, level and inclined) and
// on an interface; the auxiliary fields themselves and the stops.
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

constexpr double kPi = 3.14159265358979323846;

// The classical near-tip displacements (crack frame) of K1 and K2.
void classical(double k1, double k2, double r, double theta, double kappa, double mu, double &vt, double &vn) {
    const double f = std::sqrt(r / (2 * kPi)) / (2 * mu), ct = std::cos(theta);
    vt = f * (k1 * (kappa - ct) * std::cos(theta / 2) + k2 * (kappa + 2 + ct) * std::sin(theta / 2));
    vn = f * (k1 * (kappa - ct) * std::sin(theta / 2) + k2 * (2 - kappa - ct) * std::cos(theta / 2));
}

class ExtensionFactors : public testing::Sandbox {
  protected:
    void build(double tx, double ty, double phi_degrees, int32_t inat, double e1) {
        m = FractureMesh();
        ro = testing::add_rosette(m, tx, ty, phi_degrees, 2.0, 0.2, {1, 2, 3, 4});
        testing::add_ring(m, ro, 2.0, 0.2, 5);
        arrays = std::make_unique<FractureArrays>(m);
        fonfis.nfon = 1;
        fonfis.nofon(1) = ro.ids[10];
        const int32_t nnt = m.nnt(), nelt = elem.nelt;
        codl.ndlt = 2 * nnt;
        reso.neq = 2 * nnt;
        vprop = FArray<double>(5 * (int64_t{elem.ncm} + elem.nprel));
        kprop = FArray<int32_t>(5 * int64_t{elem.ncg});
        for (int32_t g = 1; g <= 5; ++g) {
            const bool stiff = g == 1 || g == 3;
            vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 2) = stiff ? e1 : 210000.0;
            vprop((g - 1) * (int64_t{elem.ncm} + elem.nprel) + 3) = 0.3;
            kprop((g - 1) * int64_t{elem.ncg} + 2) = inat;
        }
        kdlnc = FArray<int32_t>(nnt + 1);
        kneq = FArray<int32_t>(2 * nnt);
        for (int32_t n = 1; n <= nnt + 1; ++n) kdlnc(n) = 2 * (n - 1);
        for (int32_t q = 1; q <= 2 * nnt; ++q) kneq(q) = q;
        u = FArray<double>(2 * nnt);
        prescribed = FArray<double>(1);
        work = FArray<double>(2 * nnt);
        FArray<int32_t> marks(nelt), kni(arrays->kpnte(nelt + 1)), kpni(nnt + 1);
        marks.fill(-1);
        borli.value = 16 * nelt;
        kliai = FArray<int32_t>(5 * 16 * int64_t{nelt});
        calbor(arrays->knte.view(), arrays->kpnte.view(), arrays->ktype.view(), marks.view(), kni.view(), kpni.view(),
               kliai.view(), -1, npair);
    }
    // The homogeneous field of (k1, k2) at every node.
    void homogeneous(double k1, double k2, int32_t inat) {
        const double nu = 0.3, mu = 210000.0 / (2 * (1 + nu));
        const double kappa = inat == 1 ? 3 - 4 * nu : (3 - nu) / (1 + nu);
        for (int32_t n = 1; n <= m.nnt(); ++n) {
            const double dx = m.x(n) - ro.tx, dy = m.y(n) - ro.ty;
            const double lx = ro.c * dx + ro.s * dy, ly = -ro.s * dx + ro.c * dy;
            const double r = std::hypot(lx, ly);
            double vt = 0, vn = 0;
            if (r > 0) classical(k1, k2, r, std::atan2(ly, lx), kappa, mu, vt, vn);
            u(2 * n - 1) = ro.c * vt - ro.s * vn;
            u(2 * n) = ro.s * vt + ro.c * vn;
        }
    }
    LipArgs args() {
        LipArgs a;
        a.vcorg = arrays->vcorg.view();
        a.solution = u.view();
        a.prescribed = prescribed.view();
        a.vprop = vprop.view();
        a.kdlnc = kdlnc.view();
        a.kneq = kneq.view();
        a.pairs = kliai.view();
        a.ktype = arrays->ktype.view();
        a.knte = arrays->knte.view();
        a.kpnte = arrays->kpnte.view();
        a.kpgre = arrays->kpgre.view();
        a.kprop = kprop.view();
        a.npair = npair;
        return a;
    }
    double h() const { return std::hypot(0.6, 0.03); }

    FractureMesh m;
    testing::Rosette ro;
    std::unique_ptr<FractureArrays> arrays;
    FArray<double> vprop, u, prescribed, work;
    FArray<int32_t> kprop, kdlnc, kneq, kliai;
    int32_t npair = 0;
};

TEST_F(ExtensionFactors, HomogeneousFieldsGiveBackTheirFactors) {
    struct Case {
        double k1, k2, phi;
        int32_t inat;
    };
    const Case cases[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0.5, 0, 1}, {1, 0, 30, 1},
                          {0, 1, 30, 1}, {1, 0.5, 30, 1}, {1, 0.5, 0, 3}, {1, 0.5, 30, 3}};
    for (const Case &k : cases) {
        build(3.0, -2.0, k.phi, k.inat, 210000.0);
        homogeneous(k.k1, k.k2, k.inat);
        const double eprime = k.inat == 1 ? 210000.0 / 0.91 : 210000.0;
        const double modulus = std::hypot(k.k1, k.k2), gexact = modulus * modulus / eprime;
        const std::string label = std::to_string(k.k1) + " " + std::to_string(k.k2) + " " + std::to_string(k.phi);
        double e = 0, g = 0, k1 = 0, k2 = 0;
        kikiil(args(), 1, e, g, k1, k2);
        EXPECT_NEAR(k1, k.k1, 0.03 * modulus) << label;
        EXPECT_NEAR(k2, k.k2, 0.03 * modulus) << label;
        kikiig(args(), 1, h() / 100, h() / 100, 1, e, g, k1, k2);
        EXPECT_NEAR(e, 1 / eprime, 1e-12 / eprime);
        // The field is interpolated, not solved for: its sliding part
        // leaves the lips of the opened rosette loaded, a few percent.
        const double tol = k.k2 == 0.0 ? 0.02 : 0.05;
        EXPECT_NEAR(k1, k.k1, tol * modulus) << label;
        EXPECT_NEAR(k2, k.k2, tol * modulus) << label;
        double previous = 0.0;
        for (double f : {1e-2, 1e-3, 1e-4}) {
            taures(args(), work.view(), 1, fonfis.nofon(1), f * h(), 1, 1, g);
            EXPECT_NEAR(g, gexact, tol * gexact) << label << " Da/h " << f;
            if (f < 1e-2) {
                EXPECT_NEAR(g, previous, 0.01 * gexact) << label << " Da/h " << f;
            }
            previous = g;
        }
    }
}

// The auxiliary field of an interface crack, side 1 (the clockwise side)
// ten times stiffer, on a crack at 30 degrees: continuous in displacement
// and traction across the bond ahead of the tip, free of traction on both
// faces, and its bond tractions those of the factors, s_nn + i s_tn =
// (K1 + i K2) r^(-i eps) / sqrt(2 pi r) with eps = -0.07581 (the pair taken
// side 1 first); the faces part by the jump that the lip factors invert.  Stresses by differences of the field in the crack frame
// (plane strain), steps of 1e-4 r.
TEST_F(ExtensionFactors, TheInterfaceFieldIsContinuousAcrossTheBondAndFreeOnTheFaces) {
    build(1.0, 2.0, 30.0, 1, 2100000.0);
    FArray<int32_t> lista(8), listb(8), crowna(144), crownb(144), lip1(6), lip2(6);
    double c = 0, s = 0;
    int32_t na = 0, nb = 0;
    calcar(arrays->vcorg.view(), kliai.view(), arrays->ktype.view(), arrays->knte.view(), arrays->kpnte.view(), npair, 1,
           c, s, lista.view(), listb.view(), crowna.view(), crownb.view(), na, nb, lip1.view(), lip2.view(), 1);
    const int32_t mat1 = crowna(1), mat2 = crownb(1), probe = m.nnt() + 1;
    FArray<double> xy(2 * int64_t{probe});
    for (int32_t k = 1; k <= 2 * m.nnt(); ++k) xy(k) = arrays->vcorg(k);
    const double nu = 0.3, mus[3] = {0.0, 2100000.0 / 2.6, 210000.0 / 2.6};
    // The field of (k1, k2) on a side at (lx, ly) of the crack frame, in that frame.
    auto field = [&](int32_t side, double k1, double k2, double lx, double ly, double &vt, double &vn) {
        const auto g = ro.global(lx, ly);
        xy(2 * int64_t{probe} - 1) = g[0];
        xy(2 * int64_t{probe}) = g[1];
        int32_t kn[1] = {probe};
        double f1[2], f2[2], e = 0;
        dlana(xy.view(), vprop.view(), kprop.view(), arrays->kpgre.view(), FView<int32_t>(kn, 1), 1, c, s, mat1, mat2,
              side, 1, 1, e, FView<double>(f1, 2));
        dlana(xy.view(), vprop.view(), kprop.view(), arrays->kpgre.view(), FView<int32_t>(kn, 1), 1, c, s, mat1, mat2,
              side, 2, 1, e, FView<double>(f2, 2));
        const double fx = k1 * f1[0] + k2 * f2[0], fy = k1 * f1[1] + k2 * f2[1];
        vt = c * fx + s * fy;
        vn = -s * fx + c * fy;
    };
    // s_nn and s_tn on a side at (lx, 0): differences along t centred, along
    // n one-sided into the side's own half.
    auto traction = [&](int32_t side, double k1, double k2, double lx, double &snn, double &stn) {
        const double h = 1e-4 * std::fabs(lx), dir = side == 1 ? -1.0 : 1.0, mu = mus[side];
        const double lambda = 2 * mu * nu / (1 - 2 * nu);
        double t0, n0, t1, n1, t2, n2, ta, na_, tb, nb_;
        field(side, k1, k2, lx, 0.0, t0, n0);
        field(side, k1, k2, lx, dir * h, t1, n1);
        field(side, k1, k2, lx, 2 * dir * h, t2, n2);
        field(side, k1, k2, lx + h, 0.0, ta, na_);
        field(side, k1, k2, lx - h, 0.0, tb, nb_);
        const double dt_dt = (ta - tb) / (2 * h), dn_dt = (na_ - nb_) / (2 * h);
        const double dt_dn = dir * (-3 * t0 + 4 * t1 - t2) / (2 * h), dn_dn = dir * (-3 * n0 + 4 * n1 - n2) / (2 * h);
        snn = lambda * (dt_dt + dn_dn) + 2 * mu * dn_dn;
        stn = mu * (dt_dn + dn_dt);
    };
    const double eps = -0.07581177769;
    for (const auto &k : {std::array<double, 2>{1.0, 0.0}, std::array<double, 2>{0.0, 1.0}})
        for (double r : {0.05, 0.3, 1.5}) {
            const std::string label = std::to_string(k[0]) + " " + std::to_string(k[1]) + " r " + std::to_string(r);
            double t1, n1, t2, n2;
            field(1, k[0], k[1], r, 0.0, t1, n1);
            field(2, k[0], k[1], r, 0.0, t2, n2);
            const double size = std::hypot(t2, n2);
            EXPECT_NEAR(t1, t2, 1e-12 * size) << label;
            EXPECT_NEAR(n1, n2, 1e-12 * size) << label;
            // The bond tractions of the factors, the same from both sides.
            const double l = -eps * std::log(r), scale = 1 / std::sqrt(2 * kPi * r);
            const double snn = (k[0] * std::cos(l) - k[1] * std::sin(l)) * scale;
            const double stn = (k[0] * std::sin(l) + k[1] * std::cos(l)) * scale;
            for (int32_t side = 1; side <= 2; ++side) {
                double a = 0, b = 0;
                traction(side, k[0], k[1], r, a, b);
                EXPECT_NEAR(a, snn, 1e-6 * scale) << label << " side " << side;
                EXPECT_NEAR(b, stn, 1e-6 * scale) << label << " side " << side;
                // Both faces free.
                traction(side, k[0], k[1], -r, a, b);
                EXPECT_NEAR(a, 0.0, 1e-6 * scale) << label << " face " << side;
                EXPECT_NEAR(b, 0.0, 1e-6 * scale) << label << " face " << side;
            }
            // The faces part by d_n + i d_t = H K r^(-i eps) sqrt(r / (2 pi)) /
            // ((1 - 2 i eps) cosh(pi eps)), H = 4 / E'1 + 4 / E'2.
            field(1, k[0], k[1], -r, 0.0, t1, n1);
            field(2, k[0], k[1], -r, 0.0, t2, n2);
            const double hh = 4 * 0.91 / 2100000.0 + 4 * 0.91 / 210000.0;
            const std::complex<double> d = hh * std::complex<double>(k[0], k[1]) *
                                           std::exp(std::complex<double>(0.0, l)) * std::sqrt(r / (2 * kPi)) /
                                           (std::complex<double>(1.0, -2 * eps) * std::cosh(kPi * eps));
            EXPECT_NEAR(n2 - n1, d.real(), 1e-9 * std::abs(d)) << label;
            EXPECT_NEAR(t2 - t1, d.imag(), 1e-9 * std::abs(d)) << label;
        }
}

TEST_F(ExtensionFactors, AnInterfaceFieldGivesBackItsFactorsByTheLips) {
    build(0.0, 0.0, 0.0, 1, 2100000.0);
    // The field of dlana for (1, 0.5) at every node, by the side of its
    // element's group.
    FArray<int32_t> lista(8), listb(8), crowna(144), crownb(144), lip1(6), lip2(6);
    double c = 0, s = 0, e = 0;
    int32_t na = 0, nb = 0;
    calcar(arrays->vcorg.view(), kliai.view(), arrays->ktype.view(), arrays->knte.view(), arrays->kpnte.view(), npair, 1,
           c, s, lista.view(), listb.view(), crowna.view(), crownb.view(), na, nb, lip1.view(), lip2.view(), 1);
    const int32_t mat1 = crowna(1), mat2 = crownb(1);
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        if (n == fonfis.nofon(1)) continue;
        const int32_t side = m.y(n) < 0 || (m.y(n) == 0 && m.x(n) > 0) ? 1 : 2;
        int32_t kn[1] = {n};
        double f1[2], f2[2];
        dlana(arrays->vcorg.view(), vprop.view(), kprop.view(), arrays->kpgre.view(), FView<int32_t>(kn, 1), 1, c, s,
              mat1, mat2, side, 1, 1, e, FView<double>(f1, 2));
        dlana(arrays->vcorg.view(), vprop.view(), kprop.view(), arrays->kpgre.view(), FView<int32_t>(kn, 1), 1, c, s,
              mat1, mat2, side, 2, 1, e, FView<double>(f2, 2));
        u(2 * n - 1) = f1[0] + 0.5 * f2[0];
        u(2 * n) = f1[1] + 0.5 * f2[1];
    }
    EXPECT_NEAR(e * 210000.0, 0.4731, 5e-5);
    // The lip nodes of the opened rosette lie a little off the crack line.
    const double modulus = std::sqrt(1.25);
    double g = 0, k1 = 0, k2 = 0;
    kikiil(args(), 1, e, g, k1, k2);
    EXPECT_NEAR(k1, 1.0, 0.03 * modulus);
    EXPECT_NEAR(k2, 0.5, 0.03 * modulus);
    EXPECT_NEAR(g, e * (k1 * k1 + k2 * k2), 1e-15);
    // The ring extension with the auxiliary fields, and the energy release
    // rate e |K|^2 of the interface crack by the extension of the crack-tip
    // elements.
    kikiig(args(), 1, h() / 100, h() / 100, 1, e, g, k1, k2);
    EXPECT_NEAR(k1, 1.0, 0.03 * modulus);
    EXPECT_NEAR(k2, 0.5, 0.03 * modulus);
    EXPECT_NEAR(g, e * 1.25, 0.02 * e * 1.25);
    taures(args(), work.view(), 1, fonfis.nofon(1), h() / 100, 1, 1, g);
    EXPECT_NEAR(g, e * 1.25, 0.02 * e * 1.25);
}

TEST_F(ExtensionFactors, TheAuxiliaryFieldsOfOneMaterial) {
    build(1.0, 2.0, 30.0, 1, 210000.0);
    const double c = ro.c, s = ro.s, kappa = 3 - 4 * 0.3, mu = 210000.0 / 2.6;
    const int32_t mat = ro.elements[1];
    // Every rosette node but the tip, on both sides; ahead of the tip and on
    // the lips the angle is fixed by the side.
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t k = 1; k <= 79; ++k) {
            if (k == 10) continue;
            const int32_t n = ro.ids[static_cast<std::size_t>(k)];
            const double dx = m.x(n) - ro.tx, dy = m.y(n) - ro.ty, r = std::hypot(dx, dy);
            const double cs = (dx * c + dy * s) / r;
            const double theta = side == 1 ? -std::acos(std::min(1.0, std::max(-1.0, cs)))
                                           : std::acos(std::min(1.0, std::max(-1.0, cs)));
            int32_t kn[1] = {n};
            for (int32_t mode = 1; mode <= 2; ++mode) {
                double f[2], e = 0, vt = 0, vn = 0;
                dlana(arrays->vcorg.view(), vprop.view(), kprop.view(), arrays->kpgre.view(), FView<int32_t>(kn, 1), 1,
                      c, s, mat, mat, side, mode, 1, e, FView<double>(f, 2));
                classical(mode == 1 ? 1 : 0, mode == 2 ? 1 : 0, r, theta, kappa, mu, vt, vn);
                EXPECT_NEAR(f[0], c * vt - s * vn, 1e-14 * std::sqrt(r) / mu * 10) << k << " " << side << " " << mode;
                EXPECT_NEAR(f[1], s * vt + c * vn, 1e-14 * std::sqrt(r) / mu * 10) << k << " " << side << " " << mode;
                EXPECT_NEAR(e, 0.91 / 210000.0, 1e-20);
            }
        }
    // Ahead (cs = 1) the two sides agree; on the lip (cs = -1) mode 1 opens
    // them by the full jump.
    const auto ahead = ro.global(1.0, 0.0), behind = ro.global(-1.0, 0.0);
    const int32_t na = m.node(ahead[0], ahead[1]), nb = m.node(behind[0], behind[1]);
    FractureArrays more(m);
    int32_t kn[2] = {na, nb};
    double f1[4], f2[4], e = 0;
    dlana(more.vcorg.view(), vprop.view(), kprop.view(), more.kpgre.view(), FView<int32_t>(kn, 2), 1, c, s, mat, mat, 1, 1,
          2, e, FView<double>(f1, 4));
    dlana(more.vcorg.view(), vprop.view(), kprop.view(), more.kpgre.view(), FView<int32_t>(kn, 2), 1, c, s, mat, mat, 2, 1,
          2, e, FView<double>(f2, 4));
    EXPECT_NEAR(f1[0], f2[0], 1e-18);
    EXPECT_NEAR(f1[1], f2[1], 1e-18);
    const double jump = (kappa + 1) / mu * std::sqrt(1.0 / (2 * kPi));
    EXPECT_NEAR(-s * (f2[2] - f1[2]) + c * (f2[3] - f1[3]), jump, 1e-14 * jump);
    EXPECT_NEAR(c * (f2[2] - f1[2]) + s * (f2[3] - f1[3]), 0.0, 1e-14 * jump);
}

TEST_F(ExtensionFactors, TheStops) {
    build(0.0, 0.0, 0.0, 1, 210000.0);
    homogeneous(1.0, 0.0, 1);
    double e = 0, g = 0, k1 = 0, k2 = 0;
    kprop(2 * int64_t{elem.ncg} + 2) = 2; // group 3: the quadrilaterals of side 1
    EXPECT_EQ(exit_status_of([&] { kikiig(args(), 1, 0.01, 0.01, 1, e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find(" AXISYMETRIQUE NON DISPONIBLE S.P. DLANA"), std::string::npos) << errors();
    kprop(2 * int64_t{elem.ncg} + 2) = 1;
    kprop(2) = 2; // group 1: the crack-tip elements of side 1
    EXPECT_EQ(exit_status_of([&] { taures(args(), work.view(), 1, fonfis.nofon(1), 0.01, 1, 1, g); }), 1);
    EXPECT_NE(errors().find("AXISYMETRIQUE NON PREVU  S.P RIGDER "), std::string::npos) << errors();
    kprop(2) = 1;
    // A crack-tip element without its quadrilaterals: the outer ring of
    // quadrilateral 9 (rosette element 9, beyond element 1) renamed.
    arrays->ktype(ro.elements[9]) = "MBT6    ";
    arrays->ktype(ro.elements[1]) = "MBT6    ";
    EXPECT_EQ(exit_status_of([&] { kikiig(args(), 1, 0.01, 0.01, 1, e, g, k1, k2); }), 1);
    EXPECT_NE(errors().find("FISSURE 1 : ELEMENT DE POINTE " + std::to_string(ro.elements[17]) + " SANS COURONNE"),
              std::string::npos)
        << errors();
}

} // namespace
} // namespace voran
