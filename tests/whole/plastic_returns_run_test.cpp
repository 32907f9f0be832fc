// Plastic returns that must end on the law's own surface, at the stress the
// law allows, on one element in a homogeneous state under DUVU: the cube
// (one MTH8), the plane-strain square and the axisymmetric ring (one MBQ4),
// held normally on their planes through the origin (the ring on z = 0),
// started from an all-round stress (SIG) where the law needs one, loaded by
// dead pressures on their other faces or shortened along their last axis.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "solid_meshes.hpp"
#include "study.hpp"
#include "unloading_modulus.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// One element of the unit cube (3D), the unit square in plane strain, or the
// ring 1 <= r <= 2 (axisymmetry), its last axis z (3D) or y (2D).
struct Cell {
    int inat = 0; // 0: 3D; 1: plane strain; 2: axisymmetry
    std::string material; // the model record after IMOD and INAT
    int imod = 0;
    double s0 = 0.0;                 // all-round start (SIG)
    double lateral = 0.0, axial = 0.0; // added pressures: the other axes, the last axis
    double shortening = 0.0;         // imposed displacement of the last axis's far face, inwards

    int ndim() const { return inat == 0 ? 3 : 2; }
    // The cell's nodes: the cube's eight, the square's (or ring's) four.
    std::vector<std::vector<double>> nodes() const {
        if (inat == 0) return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        const double r0 = inat == 2 ? 1.0 : 0.0;
        return {{r0, 0}, {r0 + 1, 0}, {r0 + 1, 1}, {r0, 1}};
    }
    // The node at the far corner, whose displacements give the strains.
    int far() const { return inat == 0 ? 7 : 3; }

    // The data file: case 1 the start and the lateral pressure, case 2 the
    // axial pressure, each raised by the factors of `duvu`.
    std::string data(const std::string &duvu) const {
        const int nd = ndim();
        const auto x = nodes();
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(x.size()) + " " + std::to_string(nd) + "\n";
        for (const auto &p : x) s += line_of(p);
        s += "ELEM\n1 0\n1 1\n1 " + std::to_string(x.size() + 1) + "\n" +
             (nd == 3 ? "1 2 3 4 5 6 7 8\nMTH8\n" : "1 2 3 4\nMBQ4\n") + "1\ncell\n" + std::to_string(imod) +
             (nd == 2 ? " " + std::to_string(inat) : "") + " " + material + "\nCOND\n1\nIMP\n";
        for (int d = inat == 2 ? 1 : 0; d < nd; ++d) {
            std::vector<int> list;
            for (size_t n = 0; n < x.size(); ++n)
                if (x[n][size_t(d)] == 0.0) list.push_back(int(n) + 1);
            s += "2\n" + std::to_string(list.size()) + " " + ints(list) + std::to_string(d + 1) + "\n" +
                 line_of(std::vector<double>(list.size(), 0.0));
        }
        if (shortening != 0.0) {
            std::vector<int> list;
            for (size_t n = 0; n < x.size(); ++n)
                if (x[n][size_t(nd - 1)] == 1.0) list.push_back(int(n) + 1);
            s += "2\n" + std::to_string(list.size()) + " " + ints(list) + std::to_string(nd) + "\n" +
                 line_of(std::vector<double>(list.size(), -shortening));
        }
        s += "0\n";
        if (s0 != 0.0 || lateral != 0.0) {
            s += "CHAR\n1\n";
            if (s0 != 0.0) {
                const std::string v = real(s0);
                s += "SIG\n0 0\n1\n1 1 " + (nd == 3 ? v + " " + v + " " + v + " 0. 0. 0." : v + " " + v + " 0. " + v) +
                     "\n";
            }
            if (lateral != 0.0) s += pressure(false);
        }
        if (axial != 0.0) s += "CHAR\n1\n" + pressure(true);
        return s + "IMPR\n2 2\n" + duvu + "STOP\n";
    }
    // PUR on the far faces of the other axes (and the ring's inner face), or
    // of the last axis; each face listed so that a positive value pushes in.
    std::string pressure(bool along_last) const {
        const double p = along_last ? axial : lateral;
        if (inat == 0) {
            const std::string faces = along_last ? "1 4\n5 8 7 6\n" : "2 4\n2 6 7 3 3 7 8 4\n";
            return "PUR\n" + faces + real(p) + "\n";
        }
        if (along_last) return "PUR\n1 2\n4 3\n" + real(p) + "\n";
        return inat == 2 ? "PUR\n2 2\n3 2 1 4\n" + real(p) + "\n" : "PUR\n1 2\n3 2\n" + real(p) + "\n";
    }
};

// DUVU in nincr equal increments of every case present and of the imposed
// displacement.
std::string duvu(const Cell &c, int imet, int nincr, int niter = 400, double tol = 1e-6) {
    std::string s = "DUVU\n1\n" + std::to_string(nincr) + " " + std::to_string(niter) + " " + real(tol) + "\n" +
                    std::to_string(imet) + "\n";
    std::vector<double> ramp;
    for (int i = 1; i <= nincr; ++i) ramp.push_back(double(i) / nincr);
    const int cases = int(c.s0 != 0.0 || c.lateral != 0.0) + int(c.axial != 0.0);
    for (int k = 0; k < cases; ++k) s += line_of(ramp);
    if (c.shortening != 0.0) s += line_of(ramp);
    return s;
}

// Every increment's stresses at the first point (3D: xx, yy, zz, xy, yz,
// xz; 2D: xx, yy, xy, zz) and the far corner's displacements, from the
// results file.
struct Increment {
    std::vector<double> sig, u;
};
std::vector<Increment> increments(const Study &study, const Cell &c) {
    std::vector<Increment> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    const int nd = c.ndim(), ncomp = nd == 3 ? 6 : 4;
    for (const Rsv4Set &set : f.sets) {
        const Rsv4Block *s = set.find("ElementsByGroup", 1, nd == 3 ? "3D Stress tensor" : "2D Stress tensor");
        const Rsv4Block *u = set.find("NodesByGroup", 1, nd == 3 ? "3D Displacements" : "2D Displacements");
        if (s == nullptr || u == nullptr) continue;
        Increment in;
        in.sig.assign(s->values.begin(), s->values.begin() + ncomp);
        in.u.assign(u->values.begin() + nd * (c.far() - 1), u->values.begin() + nd * c.far());
        out.push_back(in);
    }
    return out;
}

// ------------------------------------------------------------ Hoek-Brown

// Hoek-Brown (model 24: sigma_c = 50, s = 1, m = 10, E = 1e4, nu = 0.3) on
// the cube under an all-round confinement c held by its start (none, 5,
// 20) and shortened along z by 0.03: once it yields the axial stress stays
// at the criterion's strength, sigma_zz = -c - sigma_c sqrt(s + m c/sigma_c)
// (-50, -75.7107, -131.803), both lateral stresses at -c: the edge
// sigma_xx = sigma_yy of the surface, both faces active.
TEST(HoekBrownRun, PlateauIsTheStrengthAtEveryConfinement) {
    const double sc = 50, s = 1, m = 10;
    for (double conf : {0.0, 5.0, 20.0})
        for (int imet : {1, 2})
            for (int nincr : {10, 40}) {
                SCOPED_TRACE("confinement " + std::to_string(conf) + " IMET " + std::to_string(imet) + " in " +
                             std::to_string(nincr));
                Cell c;
                c.imod = 24;
                c.material = "0. 1.E4 0.3 50. 1. 10.";
                c.s0 = -conf;
                c.shortening = 0.03;
                const Study study = run_voran(c.data(duvu(c, imet, nincr, 2000)));
                ASSERT_EQ(study.exit_status, 0) << study.screen;
                const double strength = -conf - sc * std::sqrt(s + m * conf / sc);
                const std::vector<Increment> in = increments(study, c);
                ASSERT_EQ(in.size(), size_t(nincr));
                int plateau = 0;
                for (size_t k = 0; k < in.size(); ++k) {
                    // Beyond the elastic range the stress is the strength.
                    const double elastic = -conf - 1.0e4 * 0.03 * double(k + 1) / nincr;
                    EXPECT_GE(in[k].sig[2], strength - 3e-4 * std::fabs(strength)) << "increment " << k + 1;
                    if (elastic > strength) continue;
                    ++plateau;
                    EXPECT_NEAR(in[k].sig[2], strength, 3e-4 * std::fabs(strength)) << "increment " << k + 1;
                    EXPECT_NEAR(in[k].sig[0], -conf, 3e-4 * std::fabs(strength)) << "increment " << k + 1;
                    EXPECT_NEAR(in[k].sig[1], -conf, 3e-4 * std::fabs(strength)) << "increment " << k + 1;
                }
                EXPECT_GE(plateau, nincr / 2);
                keep_on_failure(study);
            }
}

// ------------------------------------------------------- isotropic paths

// The volumetric strain of an isotropic path from p0 to p on a surface that
// hardens with the plastic volume change as ln(pc) with slope 1/c:
// (p - p0)/K + c ln(p/p0).
double isotropic_strain(double p0, double p, double bulk, double c) { return (p - p0) / bulk + c * std::log(p / p0); }

// Every increment of an isotropic dead load on the cube: the point stresses
// the applied ones (no shear), u = v = w, and the volumetric strain
// expected at each increment.
void expect_isotropic_path(const Study &study, const Cell &c, const std::vector<double> &ev, const std::string &what) {
    const std::vector<Increment> in = increments(study, c);
    ASSERT_EQ(in.size(), ev.size()) << what;
    const double load = std::fabs(c.s0) + c.lateral;
    for (size_t k = 0; k < in.size(); ++k) {
        const double p = std::fabs(c.s0) + c.lateral * double(k + 1) / double(in.size());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(in[k].sig[size_t(i)], -p, 1e-5 * load) << what << " " << k + 1;
        for (int i = 3; i < 6; ++i) EXPECT_NEAR(in[k].sig[size_t(i)], 0.0, 1e-5 * load) << what << " " << k + 1;
        // u = v = w to the tolerance of the iterations (1e-6): the tangent
        // of a return by differences is symmetric only to its round-off.
        EXPECT_NEAR(in[k].u[0], in[k].u[1], 1e-6 * std::fabs(ev[k])) << what << " " << k + 1;
        EXPECT_NEAR(in[k].u[0], in[k].u[2], 1e-6 * std::fabs(ev[k])) << what << " " << k + 1;
        EXPECT_NEAR(in[k].u[0] + in[k].u[1] + in[k].u[2], ev[k], 1e-5 * std::fabs(ev[k])) << what << " " << k + 1;
    }
}

// Nova 1982 (model 17: E = 6000, nu = 0.3, B0 = 0.02, L = 0.1, pc0 = p0 =
// 100) on the cube from the all-round start p0, loaded all round to 3 p0: on
// the pressure axis pc = p, so eps_v = (p - p0)/K + (L - B0) ln(p/p0) at
// every increment (0.127889 at 3 p0), whatever the step.
TEST(NovaRun, IsotropicPathFollowsTheLawAtAnyStep) {
    const double bulk = 6000.0 / (3 * (1 - 2 * 0.3));
    EXPECT_NEAR(isotropic_strain(100, 300, bulk, 0.08), 0.127889, 1e-6);
    for (int imet : {1, 2})
        for (int nincr : {1, 10}) {
            const std::string what = "IMET " + std::to_string(imet) + " in " + std::to_string(nincr);
            Cell c;
            c.imod = 17;
            c.material = "0. 6000. 0.3 0.02 0. 1. 0.1 0.5 1. 0.5 100.";
            c.s0 = -100;
            c.lateral = c.axial = 200;
            const Study study = run_voran(c.data(duvu(c, imet, nincr)));
            ASSERT_EQ(study.exit_status, 0) << what << study.screen;
            std::vector<double> ev;
            for (int k = 1; k <= nincr; ++k) ev.push_back(-isotropic_strain(100, 100 + 200.0 * k / nincr, bulk, 0.08));
            expect_isotropic_path(study, c, ev, what);
            keep_on_failure(study);
        }
}

// Melanie (E1 = E2 = 60000, nu1 = nu2 = 0.3, G = E/2.6: isotropic; alpha
// 0.02, e0 1, sigma_v0 100, sigma_p0 500/3 so that the all-round start 100
// is on the surface, K0 1 and 0.6, JTA 0, TOLC 0), loaded all round from 100
// to 300.  On the pressure axis the size of the surface is the mean stress
// p (in plane strain the mean in-plane stress), and the void ratio follows
// the virgin curve of the size: (1 + e0) eps_v^p = -alpha ln(p/p0) + k* (p -
// p0), k* = (1 + e0)/(lambda + mu) from the plane elasticity.  In plane strain
// (34) the areal strain is then -alpha/(1 + e0) ln(p/p0); on the cube (35)
// the volumetric strain adds (p - p0)(1/(lambda + mu) - 1/K).  At every
// increment, u = v (= w), no shear.
TEST(MelanieRun, IsotropicPathFollowsTheLawAtAnyStep) {
    const double e = 6e4, nu = 0.3, lame = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    const double bulk = e / (3 * (1 - 2 * nu));
    for (int inat : {1, 0})
        for (int imet : {1, 2})
            for (int nincr : {1, 10}) {
                const std::string what = (inat == 1 ? "plane strain" : "3D") + std::string(" IMET ") +
                                         std::to_string(imet) + " in " + std::to_string(nincr);
                Cell c;
                c.inat = inat;
                c.imod = inat == 1 ? 34 : 35;
                c.material = std::string("0. 6.E4 6.E4 0.3 0.3 ") + real(e / 2.6) + (inat == 1 ? " 0." : " 0. 0.") +
                             " 0.02 1. 100. " + real(500.0 / 3) + " 1. 0.6 0. 0.";
                c.s0 = -100;
                c.lateral = c.axial = 200;
                const Study study = run_voran(c.data(duvu(c, imet, nincr, 1000)));
                ASSERT_EQ(study.exit_status, 0) << what << study.screen;
                const std::vector<Increment> in = increments(study, c);
                ASSERT_EQ(in.size(), size_t(nincr)) << what;
                for (int k = 1; k <= nincr; ++k) {
                    const double p = 100 + 200.0 * k / nincr;
                    const Increment &r = in[size_t(k - 1)];
                    double want = -0.02 / 2 * std::log(p / 100);
                    if (inat == 0) want += (p - 100) * (1 / (lame + mu) - 1 / bulk);
                    const double got = r.u[0] + r.u[1] + (inat == 0 ? r.u[2] : 0.0);
                    EXPECT_NEAR(got, want, (imet == 1 ? 1e-5 : 3e-5) * std::fabs(want)) << what << " " << k;
                    EXPECT_NEAR(r.u[0], r.u[1], 1e-9 * std::fabs(want)) << what << " " << k;
                    // The stresses: the load on the normal components (3D: xx,
                    // yy, zz; 2D: xx, yy), no shear (3D: xy, yz, xz; 2D: xy).
                    const std::vector<int> normal = inat == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1};
                    const std::vector<int> shear = inat == 0 ? std::vector<int>{3, 4, 5} : std::vector<int>{2};
                    for (int j : normal) EXPECT_NEAR(r.sig[size_t(j)], -p, 1e-5 * p) << what << " " << k << " " << j;
                    for (int j : shear) EXPECT_NEAR(r.sig[size_t(j)], 0.0, 1e-5 * p) << what << " " << k << " " << j;
                    if (inat == 0) {
                        EXPECT_NEAR(r.u[0], r.u[2], 1e-9 * std::fabs(want)) << what << " " << k;
                    }
                }
                keep_on_failure(study);
            }
}

// ------------------------------------------ Mohr-Coulomb on an edge

// Mohr-Coulomb with hardening of the cohesion (E = 1e4, nu = 0.3, phi = psi
// = 30 degrees; 21: c = A kappa/2 + B, A 2e4, B 10; 22: c = sqrt(A kappa +
// B)/2, A 4e5, B 400) from the all-round start 100 under 150 all round and
// 600 along the last axis: the two lateral stresses equal (the ring's radial
// and hoop stresses, the cube's x and y), the edge of the surface with both
// faces active.  On that edge F = 0 gives the cohesion, hence kappa, the sum
// of the two faces' multipliers, each half of it; each face's flow puts
// (1 + sin psi) on its lateral stress and -(1 - sin psi) on the axial one.
// The ring under both methods; the cube under the initial-stress method
// only: the hardening follows the sum of the multipliers, so on the edge a
// stress increment fixes that sum alone, and the edge's tangent has no
// stiffness for eps_x - eps_y, a mode the ring's hoop strain u/r ties down
// but the cube's symmetry planes leave free.
TEST(MohrCoulombEdgeRun, RingAndCubeBalanceTheirLoadOnTheEdge) {
    const double e = 1e4, nu = 0.3, s = 0.5, cphi = std::sqrt(3.0) / 2;
    const double lateral = -150, axial = -600;
    const double c = ((lateral + axial) * s + (lateral - axial)) / (2 * cphi);
    struct Law {
        int imod;
        const char *material;
        double kappa;
    };
    const Law laws[] = {{21, "0. 1.E4 0.3 0. 30. 30. 2.E4 10.", 2 * (c - 10) / 2e4},
                        {22, "0. 1.E4 0.3 0. 30. 30. 4.E5 400.", (4 * c * c - 400) / 4e5}};
    for (const Law &law : laws)
        for (int inat : {2, 0})
            for (int imet : {1, 2})
                for (int nincr : {1, 10}) {
                    if (inat == 0 && imet == 2) continue;
                    const std::string what = std::to_string(law.imod) + (inat == 2 ? " ring" : " cube") + " IMET " +
                                             std::to_string(imet) + " in " + std::to_string(nincr);
                    Cell cell;
                    cell.inat = inat;
                    cell.imod = law.imod;
                    cell.material = law.material;
                    cell.s0 = -100;
                    cell.lateral = 50;
                    cell.axial = 500;
                    const Study study = run_voran(cell.data(duvu(cell, imet, nincr, 1000)));
                    ASSERT_EQ(study.exit_status, 0) << what << study.screen;
                    const std::vector<Increment> in = increments(study, cell);
                    ASSERT_EQ(in.size(), size_t(nincr)) << what;
                    const Increment &end = in.back();
                    // The lateral and axial strains: elastic from the start, plus
                    // the plastic strain of the two faces.
                    const double dl = lateral + 100, da = axial + 100;
                    const double el = (dl - nu * (dl + da)) / e + (1 + s) * law.kappa / 2;
                    const double ea = (da - 2 * nu * dl) / e - (1 - s) * law.kappa;
                    // The ring's far corner is at r = 2: u = 2 eps_theta.
                    const std::vector<double> want = inat == 2 ? std::vector<double>{2 * el, ea}
                                                               : std::vector<double>{el, el, ea};
                    for (size_t k = 0; k < want.size(); ++k)
                        EXPECT_NEAR(end.u[k], want[k], 1e-4 * std::fabs(want[k])) << what << " " << k;
                    // The point stresses: the load, no shear.
                    const std::vector<double> sig = inat == 2 ? std::vector<double>{lateral, axial, 0, lateral}
                                                              : std::vector<double>{lateral, lateral, axial, 0, 0, 0};
                    for (size_t k = 0; k < sig.size(); ++k)
                        EXPECT_NEAR(end.sig[k], sig[k], 1e-5 * std::fabs(axial)) << what << " " << k;
                    keep_on_failure(study);
                }
}

// ------------------------------------- loading and unloading moduli

// Mohr-Coulomb with an unloading modulus (model 44: E = 1e4, nu = 0.3, c =
// 1e6 far away, EUR = 3e4) on the cube from the all-round start 100, loaded
// by 50 all round and 100 more along z: a virgin compression, elastic with
// E at every increment (eps_z = -70/E, eps_x = -5/E at the end), monotone.
// Then (EUR = 1.5e4) the axial load halved, restored, halved and restored:
// virgin loading with E, unloading and reloading with EUR, back to the same
// strain.
TEST(LoadingModuliRun, Model44FollowsItsModuliOnAPath) {
    for (int imet : {1, 2})
        for (int nincr : {1, 10}) {
            const std::string what = "IMET " + std::to_string(imet) + " in " + std::to_string(nincr);
            Cell c;
            c.imod = 44;
            c.material = "0. 1.E4 0.3 1.E6 30. 30. 3.E4";
            c.s0 = -100;
            c.lateral = 50;
            c.axial = 100;
            const Study study = run_voran(c.data(duvu(c, imet, nincr)));
            ASSERT_EQ(study.exit_status, 0) << what << study.screen;
            const std::vector<Increment> in = increments(study, c);
            ASSERT_EQ(in.size(), size_t(nincr)) << what;
            for (int k = 1; k <= nincr; ++k) {
                const double f = double(k) / nincr;
                const Increment &r = in[size_t(k - 1)];
                EXPECT_NEAR(r.u[2], -70e-4 * f, 1e-6 * 70e-4) << what << " " << k;
                EXPECT_NEAR(r.u[0], -5e-4 * f, 1e-6 * 70e-4) << what << " " << k;
                EXPECT_NEAR(r.u[1], r.u[0], 1e-9) << what << " " << k;
            }
            keep_on_failure(study);
        }
    // Load, unload, reload: the axial factors 0.5, 1, 0.5, 1.
    for (int imet : {1, 2}) {
        const std::string what = "cycle IMET " + std::to_string(imet);
        Cell c;
        c.imod = 44;
        c.material = "0. 1.E4 0.3 1.E6 30. 30. 1.5E4";
        c.s0 = -100;
        c.lateral = 50;
        c.axial = 100;
        const std::string module = "DUVU\n1\n4 400 " + real(1e-6) + "\n" + std::to_string(imet) + "\n" +
                                   line_of(std::vector<double>{1, 1, 1, 1}) +
                                   line_of(std::vector<double>{0.5, 1, 0.5, 1});
        const Study study = run_voran(c.data(module));
        ASSERT_EQ(study.exit_status, 0) << what << study.screen;
        const std::vector<Increment> in = increments(study, c);
        ASSERT_EQ(in.size(), 4u) << what;
        // Virgin: eps_z = (dz - nu 2 dx)/E with dx = -50 and dz = -50, -100.
        const double e1 = (-50 + 0.3 * 100) / 1e4, e2 = (-100 + 0.3 * 100) / 1e4;
        const double want[4] = {e1, e2, e2 + 50 / 1.5e4, e2};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(in[size_t(k)].u[2], want[k], 1e-6 * 70e-4) << what << " " << k + 1;
        keep_on_failure(study);
    }
}

// Model 44 (E = 2e4, nu = 0.25, c = 10, phi = psi = 30, EUR = 6e4) from the
// all-round start 100 on the proportional path that first unloads: the
// lateral stress to -40 and the last axis to -140 (the path of '44u'), or
// -80 and -110 ('44small'), both below the strength, against the closed
// form of unloading_modulus.hpp.  Plane strain: t* = 0.19608 ('44u'), 1.05
// ('44small': EUR all along); the cube: t* = 0.42553.  Every method and
// module in 1 and 10 increments, where the initial-stress iterations
// diverged from E (status 200) and the tangent method cycled, or the end
// went to the wrong modulus.
std::string tcnl(int nincr, int niter = 400, double tol = 1e-6) {
    std::string s = "TCNL\n1\n" + std::to_string(nincr) + " " + std::to_string(niter) + " " + real(tol) + "\n0 0 0 0\n";
    std::vector<double> ramp;
    for (int i = 1; i <= nincr; ++i) ramp.push_back(double(i) / nincr);
    s += line_of(ramp);
    s += line_of(ramp);
    return s;
}

TEST(LoadingModuliRun, Model44UnloadsWithEurAndReloadsOntoE) {
    const UnloadingPath paths[] = {{-60, 40}, {-20, 10}};
    for (const UnloadingPath &path : paths)
        for (int inat : {1, 0})
            for (int module : {1, 2, 3}) // DUVU IMET 1, DUVU IMET 2, TCNL
                for (int nincr : {1, 10}) {
                    const std::string what = "lateral " + real(path.lateral) + (inat == 0 ? " cube" : " plane") +
                                             (module == 3 ? " TCNL" : " IMET " + std::to_string(module)) + " in " +
                                             std::to_string(nincr);
                    Cell c;
                    c.inat = inat;
                    c.imod = 44;
                    c.material = "0. 2.E4 0.25 10. 30. 30. 6.E4";
                    c.s0 = -100;
                    c.lateral = path.lateral;
                    c.axial = path.axial;
                    const Study study =
                        run_voran(c.data(module == 3 ? tcnl(nincr) : duvu(c, module, nincr, 1000)));
                    ASSERT_EQ(study.exit_status, 0) << what << study.screen;
                    const std::vector<Increment> in = increments(study, c);
                    ASSERT_GE(in.size(), size_t(nincr)) << what;
                    const Increment &end = in.back();
                    const auto want = model44_strains(path, inat == 0);
                    const std::vector<double> u = inat == 0 ? std::vector<double>{want[0], want[0], want[1]}
                                                            : std::vector<double>{want[0], want[1]};
                    for (size_t k = 0; k < u.size(); ++k)
                        EXPECT_NEAR(end.u[k], u[k], 1e-5 * std::fabs(u[k])) << what << " " << k;
                    const double sl = -100 - path.lateral, sa = -100 - path.axial;
                    const std::vector<double> sig = inat == 0 ? std::vector<double>{sl, sl, sa, 0, 0, 0}
                                                              : std::vector<double>{sl, sa, 0, -100 + 0.25 * (sl + sa + 200)};
                    for (size_t k = 0; k < sig.size(); ++k)
                        EXPECT_NEAR(end.sig[k], sig[k], 1e-5 * 100) << what << " " << k;
                    keep_on_failure(study);
                }
    // EUR = E: model 10's answer, increment by increment.
    for (int inat : {1, 0})
        for (int imet : {1, 2}) {
            std::vector<Increment> runs[2];
            for (int m = 0; m < 2; ++m) {
                Cell c;
                c.inat = inat;
                c.imod = m == 0 ? 44 : 10;
                c.material = m == 0 ? "0. 2.E4 0.25 10. 30. 30. 2.E4" : "0. 2.E4 0.25 10. 30. 30.";
                c.s0 = -100;
                c.lateral = -60;
                c.axial = 40;
                const Study study = run_voran(c.data(duvu(c, imet, 10, 1000)));
                ASSERT_EQ(study.exit_status, 0) << study.screen;
                runs[m] = increments(study, c);
            }
            ASSERT_EQ(runs[0].size(), runs[1].size());
            // The same digits: the two procedures differ in the round-off
            // of the zero shear alone.
            for (size_t i = 0; i < runs[0].size(); ++i) {
                for (size_t k = 0; k < runs[0][i].u.size(); ++k)
                    EXPECT_NEAR(runs[0][i].u[k], runs[1][i].u[k], 1e-12 * 1e-2) << inat << " " << imet << " " << i;
                for (size_t k = 0; k < runs[0][i].sig.size(); ++k)
                    EXPECT_NEAR(runs[0][i].sig[k], runs[1][i].sig[k], 1e-12 * 100) << inat << " " << imet << " " << i;
            }
        }
}

// The Feadam-Duncan law (model 81: K 500, Kur 1000, n 0.5, Kb 200, m 0.5, C
// 10, phi 30, Rf 0.9, Pa 100) on the cube, the plane-strain square and the
// ring from the all-round start 100 (the law needs initial stresses),
// loaded by 100 more along the last axis.  Each increment takes the moduli
// of the converged state it starts from (the virgin curve): the test's own
// integration, increment by increment, of Et = Q^2 K Pa (s3/Pa)^n, Q = 1 -
// Rf (1 - sin phi)(s1 - s3)/(2 C cos phi + 2 s3 sin phi), nu = 1/2 - Et/(6
// Kb Pa (s3/Pa)^m), s3 = 100 the lateral stress, s1 the axial one
// (compression positive), whose limit is the closed form eps_1 = (q/(1 - a
// q))/(K Pa), eps_3 = -eps_1/2 + q/(6 B).  Returns the lateral and axial
// strains at the end of each increment (plane strain: the zz strain held).
std::vector<std::array<double, 2>> duncan_scheme(int nincr, bool plane_strain) {
    const double sphi = 0.5, cphi = std::sqrt(3.0) / 2, s3 = 100;
    const double f = std::sqrt(s3 / 100), b = 200 * 100 * std::sqrt(s3 / 100);
    std::vector<std::array<double, 2>> out;
    double lateral = 0, axial = 0, s1 = 100;
    for (int k = 1; k <= nincr; ++k) {
        const double q = 1 - 0.9 * (1 - sphi) * (s1 - s3) / (2 * 10 * cphi + 2 * s3 * sphi);
        const double et = q * q * 500 * 100 * f, nu = 0.5 - et / (6 * b), ds = 100.0 / nincr;
        axial -= (plane_strain ? 1 - nu * nu : 1.0) * ds / et;
        lateral += (plane_strain ? nu * (1 + nu) : nu) * ds / et;
        s1 += ds;
        out.push_back({lateral, axial});
    }
    return out;
}

struct DuncanCase {
    int inat, imet, nincr;
    double e; // the group's E: 2e5 above the law's moduli, 2e4 below them
};

class DuncanRun : public ::testing::TestWithParam<DuncanCase> {};

// Converged, the stresses the applied ones and the strains the scheme's at
// every increment, whatever the group's E under the tangent method, whose
// matrix takes the points' own moduli (with E 2e4, below K Pa = 5e4, its
// iterations overshot by 1.5 and ended on NaN, status 206).
TEST_P(DuncanRun, FollowsItsModuliFromTheConvergedState) {
    const DuncanCase d = GetParam();
    Cell c;
    c.inat = d.inat;
    c.imod = 81;
    c.material = "0. " + real(d.e) + " 0.3 500. 1000. 0.5 200. 0.5 10. 30. 0. 0.9 100.";
    c.s0 = -100;
    c.axial = 100;
    const Study study = run_voran(c.data(duvu(c, d.imet, d.nincr)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Increment> in = increments(study, c);
    ASSERT_EQ(in.size(), size_t(d.nincr));
    const auto scheme = duncan_scheme(d.nincr, d.inat == 1);
    const int last = c.ndim() - 1;
    const double at = d.inat == 2 ? 2.0 : 1.0; // the ring's far corner at r = 2
    for (int k = 1; k <= d.nincr; ++k) {
        const Increment &r = in[size_t(k - 1)];
        const auto [lateral, axial] = scheme[size_t(k - 1)];
        EXPECT_NEAR(r.u[size_t(last)], axial, 1e-5 * std::fabs(axial)) << k;
        for (int i = 0; i < last; ++i) EXPECT_NEAR(r.u[size_t(i)], at * lateral, 1e-5 * std::fabs(axial)) << k;
        EXPECT_NEAR(r.sig[size_t(last)], -100 - 100.0 * k / d.nincr, 1e-5 * 200) << k;
        EXPECT_NEAR(r.sig[0], -100, 1e-5 * 200) << k;
    }
    keep_on_failure(study);
}

std::vector<DuncanCase> duncan_cases() {
    std::vector<DuncanCase> out;
    for (int inat : {0, 1, 2})
        for (int nincr : {1, 10}) {
            out.push_back({inat, 1, nincr, 2e5});
            out.push_back({inat, 2, nincr, 2e5});
            out.push_back({inat, 2, nincr, 2e4});
        }
    return out;
}

std::string duncan_name(const ::testing::TestParamInfo<DuncanCase> &info) {
    static const char *const kinds[] = {"Cube", "PlaneStrain", "Ring"};
    return std::string(kinds[info.param.inat]) + "Imet" + std::to_string(info.param.imet) + "In" +
           std::to_string(info.param.nincr) + (info.param.e < 1e5 ? "SoftE" : "StiffE");
}

INSTANTIATE_TEST_SUITE_P(Cells, DuncanRun, ::testing::ValuesIn(duncan_cases()), duncan_name);

// The scheme tends to the closed form as the increments shrink.
TEST(DuncanRun, SchemeTendsToTheClosedForm) {
    const double a = 0.9 * 0.5 / (2 * 10 * std::sqrt(3.0) / 2 + 2 * 100 * 0.5), q = 100;
    const double axial = -q / (1 - a * q) / (500 * 100), lateral = -axial / 2 - q / (6 * 200 * 100);
    const auto fine = duncan_scheme(100000, false).back();
    EXPECT_NEAR(fine[1], axial, 1e-5 * std::fabs(axial));
    EXPECT_NEAR(fine[0], lateral, 1e-5 * std::fabs(axial));
}

// Under the initial-stress method the matrix is that of the group's E: an
// E below the law's moduli is said as the group is read, naming E, K Pa
// and KUR Pa (the iterations then diverge, as the second line says, and the
// increment fails even in parts: status 200).
TEST(DuncanRun, AnEBelowTheLawsModuliIsSaidAsTheGroupIsRead) {
    Cell c;
    c.imod = 81;
    c.material = "0. 2.E4 0.3 500. 1000. 0.5 200. 0.5 10. 30. 0. 0.9 100.";
    c.s0 = -100;
    c.axial = 100;
    const Study study = run_voran(c.data(duvu(c, 1, 1)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    const std::string said = " WARNING: the group's E is below the law's moduli, K and KUR times PA: E = 2.00000E+04, K "
                             "PA = 5.00000E+04, KUR PA = 1.00000E+05\n the initial-stress method (IMET = 1), whose "
                             "matrix is that of E, diverges where the law's modulus passes 2 E\n";
    const size_t at = listing.find("READING PROPERTIES OF GROUP:       1");
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_EQ(listing.find(said), listing.find('\n', at) + 1) << listing;
    EXPECT_NE(study.screen.find(said), std::string::npos) << study.screen;
    // Above the moduli nothing is said.
    c.material = "0. 2.E5 0.3 500. 1000. 0.5 200. 0.5 10. 30. 0. 0.9 100.";
    const Study stiff = run_voran(c.data(duvu(c, 1, 1)));
    EXPECT_EQ(stiff.exit_status, 0) << stiff.screen;
    EXPECT_EQ(stiff.read("etude_calc.list").find("WARNING: the group's E"), std::string::npos);
    keep_on_failure(study);
    keep_on_failure(stiff);
}

// ---------------------------------------------- softening past a peak

struct SofteningCase {
    const char *name;
    double psi;          // dilatancy angle: below phi, an unsymmetric tangent
    double a;            // the ellipse's A: the steeper the softening, the nearer to 0
    double shortening;   // in nincr equal increments
    const char *options; // the solver path
    // The shape: "" the plane-strain square of one MBQ4 (Cell), else one
    // unit square or cube of MBQ8, MBT6 (two), MTH8 or MTH20.
    const char *shape = "";
    int nincr = 10;
    // E, nu, phi and the ellipse's B.
    double e = 1.0e4, nu = 0.3, phi = 30.0, b = 10.0;
    // The methods run: both, or the tangent method alone (2).
    int only = 0;
};

void PrintTo(const SofteningCase &c, std::ostream *os) { *os << c.name; }

// The axial stress (compression positive) of Mohr-Coulomb with cohesion
// softening (model 23: c = (sqrt(A^2 + B^2 - (kappa - A)^2) + B)/2 from B at
// kappa = 0 down to B/2 at the end of the ellipse, held there) in
// compression free sideways (in plane strain sigma_zz = nu sigma_yy, the
// intermediate stress; in 3D the edge sigma_1 = sigma_2 = 0, kappa the sum
// of both faces' multipliers), at the axial strain eps: elastic, eps E'
// (E' = E/(1 - nu^2) in plane strain, E in 3D), up to the peak
// 2 c cos(phi)/(1 - sin(phi)); then on the surface the strain is eps =
// P(kappa)/E' + kappa (1 - sin(psi)) (the plastic axial strain of the
// multiplier kappa), followed from kappa = 0 up to its first root, or, past
// every root on the ellipse, the residual strength P at c = B/2.
double softened_stress(const SofteningCase &k, bool plane, double eps) {
    const double rad = std::acos(-1.0) / 180.0, phi = k.phi * rad, psi = k.psi * rad;
    const double ep = plane ? k.e / (1 - k.nu * k.nu) : k.e;
    const double per_c = 2 * std::cos(phi) / (1 - std::sin(phi));
    if (eps * ep <= per_c * k.b) return eps * ep;
    const double a = k.a, b = k.b, end = std::sqrt(a * a + b * b) + a;
    const auto strength = [&](double kappa) {
        return per_c * (std::sqrt(std::max(0.0, a * a + b * b - (kappa - a) * (kappa - a))) + b) / 2;
    };
    const auto g = [&](double kappa) { return strength(kappa) / ep + kappa * (1 - std::sin(psi)) - eps; };
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        double lo = end * i / n, hi = end * (i + 1) / n;
        if (g(lo) > 0.0 || g(hi) < 0.0) continue;
        for (int j = 0; j < 60; ++j) {
            const double m = (lo + hi) / 2;
            (g(m) < 0.0 ? lo : hi) = m;
        }
        return strength((lo + hi) / 2);
    }
    return per_c * b / 2;
}

// The unit square (cube) of one shape, held normally on its planes through
// the origin and shortened along its last axis, under DUVU.
std::string softening_data(const SofteningCase &k, const std::string &material, int imet) {
    const std::string shape = k.shape;
    const bool plane = shape.rfind("MB", 0) == 0;
    Mesh m;
    m.ndim = plane ? 2 : 3;
    const Grid grid = make_grid(m, {0, 0, 0}, {1, 1, 1}, 1, 1, plane ? 0 : 1, 0.0);
    if (plane)
        fill_2d(m, grid, shape);
    else
        fill_3d(m, grid, shape);
    const int nd = m.ndim;
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(m.nnt()) + " " + std::to_string(nd) + "\n";
    for (const Vec3 &p : m.x) s += line_of(std::vector<double>(p.begin(), p.begin() + nd));
    std::vector<int> starts{1}, nodes;
    std::vector<std::string> types;
    for (const Element &e : m.elements) {
        nodes.insert(nodes.end(), e.nodes.begin(), e.nodes.end());
        starts.push_back(int(nodes.size()) + 1);
        types.push_back(e.type);
    }
    s += "ELEM\n1 0\n" + std::to_string(m.elements.size()) + " 1\n" + line_of(starts) + line_of(nodes) + line_of(types) +
         line_of(std::vector<int>(m.elements.size(), 1)) + "cell\n23 " + (plane ? "1 " : "") + material + "\nCOND\n1\nIMP\n";
    const auto on = [&](int d, double v) {
        std::vector<int> list;
        for (int n = 1; n <= m.nnt(); ++n)
            if (m.at(n)[size_t(d)] == v) list.push_back(n);
        return list;
    };
    for (int d = 0; d < nd; ++d) {
        const std::vector<int> held = on(d, 0.0);
        s += "2\n" + std::to_string(held.size()) + " " + ints(held) + std::to_string(d + 1) + "\n" +
             line_of(std::vector<double>(held.size(), 0.0));
    }
    const std::vector<int> top = on(nd - 1, 1.0);
    s += "2\n" + std::to_string(top.size()) + " " + ints(top) + std::to_string(nd) + "\n" +
         line_of(std::vector<double>(top.size(), -k.shortening)) + "0\nIMPR\n2 2\n";
    std::vector<double> ramp;
    for (int i = 1; i <= k.nincr; ++i) ramp.push_back(double(i) / k.nincr);
    return s + "DUVU\n1\n" + std::to_string(k.nincr) + " 200 1.E-6\n" + std::to_string(imet) + "\n" + line_of(ramp) +
           k.options + "STOP\n";
}

class SofteningRun : public ::testing::TestWithParam<SofteningCase> {};

// Mohr-Coulomb with cohesion softening (model 23) in compression under an
// imposed shortening: every increment's axial stress at the first point
// against softened_stress, the lateral stress 0.  The square of one MBQ4:
// E = 1e4, nu = 0.3, phi = 30 degrees, B = 10 (peak -34.64, residual
// -17.32), A = -5e4 or -1e5, in ten increments, on every solver path.  Under
// the tangent method Newton's iterations at the peak circled between two
// states: the run stopped (200) at the increment that crosses the peak on
// the skyline, and on every path without associated flow; with the
// multifrontal Cholesky factors and PARDISO the indefinite tangent of the
// associated flow ended the run at its first factorisation (message 100).
// The shapes of higher order (E = 2e4, nu = 0.2, phi = 35 degrees, A =
// -4e4, B = 12: peak 46.10, residual 23.05; psi 35 or 15, in 4 and 10
// increments of 0.012 in all; the second of ten increments with psi = 15 on
// the softened branch, -42.98 in plane strain and -44.57 in 3D): under the
// tangent method the run stopped on a zero pivot (RESOL0 or SOL1, 100;
// MTH8 and MTH20), or ended at status 0 with the stress inside the surface
// (-3.78, -14.31, -19.94 on MBQ8 and MBT6, +6.25 on MTH8, 0 and +8.12 on
// MTH20, where the residual is -23.05): each return from the increment's
// start went past the end of the ellipse in one linearised pass and
// stopped inside the surface.
TEST_P(SofteningRun, FollowsTheSoftenedBranchUnderBothMethods) {
    const SofteningCase &k = GetParam();
    const bool cell = std::string(k.shape).empty();
    const bool plane = cell || std::string(k.shape).rfind("MB", 0) == 0;
    const int axial = plane ? 1 : 2;
    const double rad = std::acos(-1.0) / 180.0;
    const double peak = 2 * k.b * std::cos(k.phi * rad) / (1 - std::sin(k.phi * rad));
    const std::string material = "0. " + real(k.e) + " " + real(k.nu) + " 0. " + real(k.phi) + " " + real(k.psi) +
                                 " " + real(k.a) + " " + real(k.b);
    for (int imet : {1, 2}) {
        if (k.only != 0 && imet != k.only) continue;
        SCOPED_TRACE(std::string(k.name) + " IMET " + std::to_string(imet));
        Cell c;
        c.inat = 1;
        c.imod = 23;
        c.material = material;
        c.shortening = k.shortening;
        const Study study = run_voran(cell ? c.data(duvu(c, imet, k.nincr, 200) + k.options)
                                           : softening_data(k, material, imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        std::vector<std::vector<double>> sig;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        for (const Rsv4Set &set : f.sets)
            if (const Rsv4Block *b = set.find("ElementsByGroup", 1, plane ? "2D Stress tensor" : "3D Stress tensor"))
                sig.emplace_back(b->values.begin(), b->values.begin() + (plane ? 4 : 6));
        ASSERT_EQ(sig.size(), size_t(k.nincr));
        for (size_t i = 0; i < sig.size(); ++i) {
            const double want = -softened_stress(k, plane, k.shortening / k.nincr * double(i + 1));
            // The initial-stress method's iterations leave the residual
            // strength a little behind (-17.3213 at the tenth increment of
            // the square; 0.17 at the first of four on MTH8 with psi = 15).
            const double within = cell ? 1e-4 * peak : 5e-3 * peak;
            EXPECT_NEAR(sig[i][size_t(axial)], want, within) << "increment " << i + 1;
            EXPECT_NEAR(sig[i][0], 0.0, within) << "increment " << i + 1;
        }
        keep_on_failure(study);
    }
}

// The shapes of higher order under the data of the second group of cases.
SofteningCase shape_case(const char *name, const char *shape, double psi, int nincr, int only = 0) {
    SofteningCase k{name, psi, -4.0e4, 0.012, "", shape, nincr};
    k.only = only;
    k.e = 2.0e4;
    k.nu = 0.2;
    k.phi = 35.0;
    k.b = 12.0;
    return k;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SofteningRun,
    ::testing::Values(SofteningCase{"AssociatedSkyline", 30.0, -5.0e4, 0.01, ""},
                      SofteningCase{"AssociatedMultifrontal", 30.0, -5.0e4, 0.01, "MUL\n1 0\n"},
                      SofteningCase{"AssociatedMultifrontalOnFiles", 30.0, -5.0e4, 0.01, "MUL\n1 1\n"},
                      SofteningCase{"AssociatedPardiso", 30.0, -5.0e4, 0.01, "PAR\n"},
                      SofteningCase{"NonAssociatedSkyline", 10.0, -1.0e5, 0.02, ""},
                      SofteningCase{"NonAssociatedMultifrontal", 10.0, -1.0e5, 0.02, "MUL\n1 0\n"},
                      SofteningCase{"NonAssociatedMultifrontalOnFiles", 10.0, -1.0e5, 0.02, "MUL\n1 1\n"},
                      SofteningCase{"NonAssociatedPardiso", 10.0, -1.0e5, 0.02, "PAR\n"},
                      shape_case("Quad8Associated10", "MBQ8", 35.0, 10),
                      shape_case("Quad8Associated4", "MBQ8", 35.0, 4),
                      shape_case("Quad8NonAssociated10", "MBQ8", 15.0, 10),
                      shape_case("Quad8NonAssociated4", "MBQ8", 15.0, 4),
                      shape_case("Triangle6Associated10", "MBT6", 35.0, 10),
                      shape_case("Triangle6Associated4", "MBT6", 35.0, 4),
                      shape_case("Triangle6NonAssociated10", "MBT6", 15.0, 10),
                      shape_case("Triangle6NonAssociated4", "MBT6", 15.0, 4),
                      shape_case("Hexa8Associated10", "MTH8", 35.0, 10),
                      shape_case("Hexa8Associated4", "MTH8", 35.0, 4),
                      shape_case("Hexa8NonAssociated10", "MTH8", 15.0, 10),
                      // The initial-stress method leaves this cube's points
                      // apart on the edge of the surface, whose two faces
                      // share the flow in any proportion (-22.12 at the
                      // first point, sigma_xx 0.27).
                      shape_case("Hexa8NonAssociated4", "MTH8", 15.0, 4, 2),
                      shape_case("Hexa20Associated10", "MTH20", 35.0, 10),
                      shape_case("Hexa20Associated4", "MTH20", 35.0, 4),
                      shape_case("Hexa20NonAssociated10", "MTH20", 15.0, 10),
                      shape_case("Hexa20NonAssociated4", "MTH20", 15.0, 4)),
    [](const auto &info) { return std::string(info.param.name); });

// The cube of one MTH8 free sideways on the residual plateau of model 23:
// the stress sigma_z = -P at c = B/2, and the plastic strain that of the
// flow on the edge sigma_x = sigma_y, kappa (1 + sin(psi)) sideways in all,
// -kappa (1 - sin(psi)) along z, so that at the shortening s
//   kappa = (s - P/E)/(1 - sin(psi)),
//   eps_x + eps_y = 2 nu P/E + (1 + sin(psi)) kappa.
// At equal lateral stresses the in-plane directions are not defined: the
// gradients took ca = cb = 0 where the two were equal, no lateral flow at
// all, and picked one side by the sign of a round-off where they nearly
// were (A = -1e5, psi 30, s 0.05 in forty increments of the tangent
// method: eps_x + eps_y 0.0707 for 0.1458, the axial stress right).  The
// two sides share it equally: on the edge the return holds both faces, a
// strain that shifts the flow from one to the other does not move the
// stress, and the tangent of the return had no stiffness along it, nor
// along the shear, whose gradient divided a shear stress of round-off by
// an in-plane difference of round-off; Newton's corrections parted the
// sides (0.0749 and 0.0709 in forty increments of the tangent method, the
// points apart in shear).  The method above 100 returns from the
// increment's start as the tangent method does.
TEST(SofteningRun, TheCubeDilatesByTheFlowOnItsEdge) {
    const double rad = std::acos(-1.0) / 180.0;
    struct Path {
        double psi;
        int nincr;
    };
    for (const Path &path : {Path{30.0, 40}, Path{30.0, 10}, Path{20.0, 4}, Path{20.0, 1}}) {
        SofteningCase k{"Hexa8Dilatant", path.psi, -1.0e5, 0.05, "", "MTH8", path.nincr};
        const double residual = 2 * (k.b / 2) * std::cos(k.phi * rad) / (1 - std::sin(k.phi * rad));
        const double spsi = std::sin(k.psi * rad), kappa = (k.shortening - residual / k.e) / (1 - spsi);
        const double sides = 2 * k.nu * residual / k.e + (1 + spsi) * kappa;
        for (int imet : {1, 2, 101}) {
            SCOPED_TRACE("psi " + std::to_string(k.psi) + " in " + std::to_string(k.nincr) + " IMET " +
                         std::to_string(imet));
            Cell c;
            c.imod = 23;
            c.material = "0. " + real(k.e) + " " + real(k.nu) + " 0. " + real(k.phi) + " " + real(k.psi) + " " +
                         real(k.a) + " " + real(k.b);
            c.shortening = k.shortening;
            const Study study = run_voran(c.data(duvu(c, imet, k.nincr, 200)));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<Increment> in = increments(study, c);
            ASSERT_EQ(in.size(), size_t(k.nincr));
            // The iterations' tolerance leaves the plateau a little behind
            // (-17.3238 in forty increments).
            EXPECT_NEAR(in.back().sig[2], -residual, 5e-4 * residual);
            EXPECT_NEAR(in.back().u[2], -k.shortening, 1e-7);
            EXPECT_NEAR(in.back().u[0] + in.back().u[1], sides, 1e-5 * sides);
            EXPECT_NEAR(in.back().u[0], in.back().u[1], 1e-6 * sides);
            keep_on_failure(study);
        }
    }
}

// One MTH8 of model 23 (E 10, nu 0.3, phi 30, psi 10, A = B = 0.01: c from
// 0.01 up to its peak 0.01207 at kappa = A and down) shortened along x past
// its peak by an imposed displacement, its other faces under dead loads,
// sigma_y = -0.005 and sigma_z = -0.01: the three principal stresses
// distinct, sigma_z between the two in-plane ones (the face of sigma_y and
// sigma_x), so that the flow is that face's, (1 + sin psi) kappa along y,
// -(1 - sin psi) kappa along x, none along z.  The law integrated along the
// path, kappa from 0 (law_at): elastic up to yield, then on the face
// sigma_x(kappa) = (sigma_y (1 + sin phi) - 2 c(kappa) cos phi)/(1 - sin phi)
// and eps_x(kappa) = (sigma_x - nu (sigma_y + sigma_z))/E - (1 - sin psi)
// kappa, the first kappa at which eps_x reaches each increment's
// shortening.  Under the tangent method in ten increments the stresses were
// right and the lateral strain eps_y 1.18e-2 for 2.75e-2: Newton's
// corrections from a tangent without stiffness (a first iterate with
// sigma_y = sigma_z, on an edge) went up to 1e16 and back, and the total
// displacements, summed correction by correction, rounded the increments
// before away, while the points strained by the whole increment kept them.
// The method above 100 returned each iteration's whole increment in one
// pass from its elastic prediction, which crossed onto the edge and flowed
// along z: eps_z 1.57e-3 for 4.69e-4 in one increment.
struct ConfinedState {
    double sx, ey, ez;
};
ConfinedState law_at(double ex_target) {
    const double e = 10.0, nu = 0.3, a = 0.01, b = 0.01, sy = -0.005, sz = -0.01;
    const double rad = std::acos(-1.0) / 180.0, sphi = std::sin(30.0 * rad), cphi = std::cos(30.0 * rad),
                 spsi = std::sin(10.0 * rad);
    const auto sx_on_face = [&](double kappa) {
        const double c = (std::sqrt(std::max(0.0, a * a + b * b - (kappa - a) * (kappa - a))) + b) / 2;
        return (sy * (1 + sphi) - 2 * c * cphi) / (1 - sphi);
    };
    const auto ex_at = [&](double kappa) { return (sx_on_face(kappa) - nu * (sy + sz)) / e - (1 - spsi) * kappa; };
    double kappa = 0.0, sx = e * ex_target + nu * (sy + sz);
    if (sx < sx_on_face(0.0)) {
        const double end = a + std::sqrt(a * a + b * b);
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            double lo = end * i / n, hi = end * (i + 1) / n;
            if ((ex_at(lo) - ex_target) * (ex_at(hi) - ex_target) > 0.0) continue;
            for (int j = 0; j < 80; ++j) {
                const double m = (lo + hi) / 2;
                ((ex_at(lo) - ex_target) * (ex_at(m) - ex_target) <= 0.0 ? hi : lo) = m;
            }
            kappa = (lo + hi) / 2;
            break;
        }
        sx = sx_on_face(kappa);
    }
    return {sx, (sy - nu * (sx + sz)) / e + (1 + spsi) * kappa, (sz - nu * (sx + sy)) / e};
}

TEST(SofteningRun, TheConfinedCubeStrainsByTheFlowOfItsFace) {
    const double shortening = 0.02249176462280459;
    struct Path {
        int imet, nincr;
    };
    // The initial-stress method (1) integrates each iteration's correction
    // from the state the iteration before reached and keeps the plastic
    // strain of its iterates: its split follows the law as its increments
    // get small (forty here).
    for (const Path &path : {Path{2, 10}, Path{2, 1}, Path{101, 10}, Path{101, 1}, Path{1, 40}}) {
        SCOPED_TRACE("IMET " + std::to_string(path.imet) + " in " + std::to_string(path.nincr));
        Cell c;
        c.imod = 23;
        c.material = "0. 10. 0.3 0. 30. 10. 0.01 0.01";
        std::string data = c.data("");
        // Held on x = 0, y = 0, z = 0; x = 1 moved by -shortening; the dead
        // loads on the faces y = 1 and z = 1 as nodal forces.
        const std::string cond = "COND\n1\nIMP\n", loads = "IMPR\n2 2\n";
        std::string s = data.substr(0, data.find(cond)) + cond;
        s += "2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n";
        s += "2\n4 2 3 6 7\n1\n" + line_of(std::vector<double>(4, -shortening)) + "0\n";
        s += "CHAR\n1\nSOL\n0\n2\n4 3 4 7 8\n2\n" + line_of(std::vector<double>(4, -0.00125)) +
             "2\n4 5 6 7 8\n3\n" + line_of(std::vector<double>(4, -0.0025)) + "0\n" + loads;
        std::vector<double> ramp;
        for (int i = 1; i <= path.nincr; ++i) ramp.push_back(double(i) / path.nincr);
        s += "DUVU\n1\n" + std::to_string(path.nincr) + " 1000 1.E-6\n" + std::to_string(path.imet) + "\n" +
             line_of(std::vector<double>(size_t(path.nincr), 1.0)) + line_of(ramp) + "STOP\n";
        const Study study = run_voran(s);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<Increment> in = increments(study, c);
        ASSERT_EQ(in.size(), size_t(path.nincr));
        // The results file holds 4-byte reals; the initial-stress
        // iterations converge slowly past the peak.
        const double within = path.imet == 2 ? 1e-6 : 5e-4;
        for (size_t i = 0; i < in.size(); ++i) {
            const double ex = -shortening * double(i + 1) / path.nincr;
            const ConfinedState want = law_at(ex);
            EXPECT_NEAR(in[i].sig[0], want.sx, within * std::abs(want.sx)) << "increment " << i + 1;
            EXPECT_NEAR(in[i].u[0], ex, 1e-7 * shortening) << "increment " << i + 1;
            EXPECT_NEAR(in[i].u[1], want.ey, within * want.ey) << "increment " << i + 1;
            EXPECT_NEAR(in[i].u[2], want.ez, within * 0.0275) << "increment " << i + 1;
        }
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
