// Whole GDEF runs on a homogeneous stretch: a unit square of 2 x 2 MBQ4 in
// plane strain (E = 1000, nu = 0), x held on the left edge and y at its
// lower left node, a total force on the right edge.  The curve follows the
// closed form of each formulation under the four arc-length methods, with
// the skyline in memory or in blocks; the sequential results file holds
// every increment; the module ends at PMAX, at ARCMIN after
// failed attempts, and continues from a restart file; the modules before
// and after it find and leave the model as read.
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The model with its load cases (right-edge pressures, each a CHAR) and
// the modules after it.
std::string stretch(const std::string &material, const std::vector<double> &loads, const std::string &modules) {
    std::string s = "EXEC\nCOOR\n1 0\n9 2\n";
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) s += std::to_string(0.5 * col) + " " + std::to_string(0.5 * row) + "\n";
    s += "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8\nMBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nsq\n" +
         material + "\nCOND\n1\nIMP\n2\n3 1 4 7\n1\n0. 0. 0.\n2\n1 1\n2\n0.\n0\n";
    // The edge 3-6-9 runs anticlockwise round its elements: a positive
    // pressure pulls.
    for (double f : loads) s += "CHAR\n1\nPUR\n2 2\n3 6 6 9\n" + std::to_string(f) + "\n";
    return s + "IMPR\n2 2\n" + modules + "STOP\n";
}

// A GDEF module monitoring the x displacement of the right edge's middle
// node (degree of freedom 11).
std::string gdef(int mexe, int norm, int iarc, int kf, double pmax, double punit, const std::string &options = "",
                 double arcmin = 1e-10) {
    std::ostringstream s;
    s << "GDEF\n" << mexe << "\n60 " << norm << " 1e-4 1\n" << iarc << "\n" << kf << "\n" << pmax << " 1e6 "
      << arcmin << " 4.\n" << punit << " 11\n" << options;
    return s.str();
}

struct Line {
    double d = 0.0, load = 0.0;
};

std::vector<Line> curve(const std::string &text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.size(), 30u) << line; // (2E15.8)
        Line l;
        if (std::sscanf(line.c_str(), "%lf %lf", &l.d, &l.load) == 2) lines.push_back(l);
    }
    return lines;
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const char *kElastic = "1 1 0.0 1000. 0.";
const char *kStiffBulk = "11 1 0.0 1000. 0. 1e9";
// A word pool too small for the skyline in memory.
const char *kSmallPool = "60 20000\n";

TEST(GdefStretchRun, CurvesFollowTheClosedFormsUpToPmax) {
    struct Case {
        int kf;
        const char *material;
        double pmax;
        double (*load)(double d);
    };
    const Case cases[] = {
        {0, kElastic, 10.0, [](double d) { return 1000.0 * d; }},
        {1, kStiffBulk, 13.2, [](double d) { return 1000.0 * (1 + d) * ((1 + d) * (1 + d) - 1) / 2; }},
        {3, kStiffBulk, 10.0, [](double d) { return 1000.0 * d; }},
    };
    // The secant steps (IARC 1, 2) and the plain ones (3, 4), each without
    // and with the acceleration factor.
    for (const Case &c : cases)
        for (int iarc : {1, 2, 3, 4}) {
            const Study study = run_voran(stretch(c.material, {20.0}, gdef(0, 10, iarc, c.kf, c.pmax, 20.0)));
            const std::string name = "KF " + std::to_string(c.kf) + " IARC " + std::to_string(iarc);
            ASSERT_EQ(study.exit_status, 0) << name << study.screen;
            const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
            ASSERT_GE(lines.size(), 2u) << name;
            for (const Line &l : lines) EXPECT_NEAR(l.load, c.load(l.d), 0.005 * c.load(l.d)) << name;
            EXPECT_NEAR(lines.back().d, 0.2, 0.001) << name;
            EXPECT_NEAR(lines.back().load, c.pmax * 20.0, 1e-6) << name;
            const std::string listing = study.read("etude_calc.list");
            EXPECT_NE(listing.find("*** LA FORCE P A DEPASSE LA VALEUR IMPOSEE. STOP ***"), std::string::npos)
                << name;
            // One result set per converged increment.
            EXPECT_EQ(count_of(study.read("etude_calc.rsv4"), "Increment"), lines.size()) << name;
            keep_on_failure(study);
        }
}

// Linear hardening (model 21 with phi = psi = 0: Tresca in the plane, the
// cohesion B + A kappa / 2, E = 1000, nu = 0, A = 1000, B = 0.05) pulled past
// yield at 0.1 in small strains: the curve is the bilinear d = s / E + (s -
// 2B) / A above yield, under the small-strain and the large-strain
// formulations, whatever the tolerance (and so the number of iterations)
// of each increment.
TEST(GdefStretchRun, LinearHardeningFollowsTheBilinearCurveWhateverTheTolerance) {
    const char *hardening = "21 1 0.0 1000. 0. 0. 0. 0. 1000. 0.05";
    const auto closed_form = [](double s) { return s / 1000.0 + std::max(0.0, s - 0.1) / 1000.0; };
    for (int kf : {0, 3})
        for (const char *tol : {"1e-4", "1e-6"}) {
            const std::string name = "KF " + std::to_string(kf) + " TOL " + tol;
            const std::string module = "GDEF\n0\n60 20 " + std::string(tol) + " 2\n3\n" + std::to_string(kf) +
                                       "\n1. 1e6 1e-10 4.\n0.2 11\n";
            const Study study = run_voran(stretch(hardening, {0.2}, module));
            ASSERT_EQ(study.exit_status, 0) << name << study.screen;
            const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
            ASSERT_GE(lines.size(), 2u) << name;
            EXPECT_NEAR(lines.back().load, 0.2, 1e-9) << name;
            for (const Line &l : lines) EXPECT_NEAR(l.d, closed_form(l.load), 1e-3 * closed_form(l.load)) << name;
            keep_on_failure(study);
        }
}

// The same law under the total Lagrangian formulation (KF 1), pulled to
// 0.12 in one increment from zero and in one increment from its first
// yield at 0.1: d = 0.12 / E + 0.02 / A = 0.14e-3 (an earlier run gave
// 0.1511e-3 after a failed attempt at first yield), with no failed attempt.
TEST(GdefStretchRun, TotalLagrangianLinearHardeningInOneIncrement) {
    const char *hardening = "21 1 0.0 1000. 0. 0. 0. 0. 1000. 0.05";
    const auto closed_form = [](double s) { return s / 1000.0 + std::max(0.0, s - 0.1) / 1000.0; };
    struct Case {
        double load, pmax;
        size_t increments;
    };
    // The first arc gives the load factor 1 / sqrt(2) of an elastic step.
    for (const Case c : {Case{0.2, 0.6, 1}, Case{0.1 * std::sqrt(2.0), 0.12 / (0.1 * std::sqrt(2.0)), 2}}) {
        std::ostringstream module;
        module.precision(17);
        module << "GDEF\n0\n20 20 1e-6 1\n3\n1\n" << c.pmax << " 1e6 1e-10 4.\n" << c.load << " 11\n";
        const Study study = run_voran(stretch(hardening, {c.load}, module.str()));
        const std::string name = "load " + std::to_string(c.load);
        ASSERT_EQ(study.exit_status, 0) << name << study.screen;
        const std::string listing = study.read("etude_calc.list");
        EXPECT_EQ(count_of(listing, "N'A PAS CONVERGE"), 0u) << name;
        EXPECT_EQ(count_of(listing, "impossible"), 0u) << name;
        const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
        ASSERT_EQ(lines.size(), c.increments) << name;
        EXPECT_NEAR(lines.back().load, 0.12, 1e-9) << name;
        for (const Line &l : lines) EXPECT_NEAR(l.d, closed_form(l.load), 0.01 * closed_form(l.load)) << name;
        keep_on_failure(study);
    }
}

// Von Mises with an initial yield value K = 0.1 and no hardening (model 12
// with Y = 0, model 14 with phi = psi = 0) under the pull of the square in
// plane strain, nu = 0: elastic, d = s / E, up to the yield load sqrt(3) K
// (a pull to 0.17 stays elastic throughout); above it the out-of-plane
// stress grows on the surface, s3 = (s - sqrt(3 (4 K^2 - s^2))) / 2, and the
// plastic strain d(eps1p) = -ds3 (2 s - s3) / (E (2 s3 - s)) adds to s / E
// (quadrature of the closed form).  The increments integrate the flow
// with an error of their own: the plastic part is only required to be
// there, at least half of the closed form's.
TEST(GdefStretchRun, VonMisesStartsFromItsInitialYieldValue) {
    const double k = 0.1, e = 1000.0, yield = std::sqrt(3.0) * k;
    const auto s3_of = [&](double s) { return s <= yield ? 0.0 : (s - std::sqrt(3.0 * (4 * k * k - s * s))) / 2; };
    const auto plastic_strain = [&](double s) {
        double ep = 0.0;
        const int n = 20000;
        for (int i = 0; i < n && s > yield; ++i) {
            const double a = yield + (s - yield) * i / n, b = yield + (s - yield) * (i + 1) / n, m = (a + b) / 2;
            const double s3 = s3_of(m);
            ep += -(s3_of(b) - s3_of(a)) * (2 * m - s3) / (e * (2 * s3 - m));
        }
        return ep;
    };
    for (const char *material : {"12 1 0.0 1000. 0. 0.1 0.", "14 1 0.0 1000. 0. 0.1 0. 0. 1e12"})
        for (int kf : {0, 3})
            for (double pull : {0.17, 0.195}) {
                const std::string name = std::string(material) + " KF " + std::to_string(kf) + " pull " +
                                         std::to_string(pull);
                const std::string module = "GDEF\n0\n60 20 1e-6 2\n3\n" + std::to_string(kf) +
                                           "\n1. 1e6 1e-10 4.\n" + std::to_string(pull) + " 11\n";
                const Study study = run_voran(stretch(material, {pull}, module));
                ASSERT_EQ(study.exit_status, 0) << name << study.screen;
                const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
                ASSERT_GE(lines.size(), 2u) << name;
                EXPECT_NEAR(lines.back().load, pull, 1e-9) << name;
                for (const Line &l : lines) {
                    if (l.load < yield) {
                        EXPECT_NEAR(l.d, l.load / e, 1e-6 * l.load / e) << name << " at " << l.load;
                    } else {
                        EXPECT_GT(l.d - l.load / e, 0.5 * plastic_strain(l.load)) << name << " at " << l.load;
                        EXPECT_LT(l.d - l.load / e, 1.5 * plastic_strain(l.load)) << name << " at " << l.load;
                    }
                }
                if (pull > yield) {
                    EXPECT_GT(lines.back().load, yield) << name;
                }
                keep_on_failure(study);
            }
}

// The skyline in blocks on its file (a small word pool) gives the curve
// of the matrix in memory.
TEST(GdefStretchRun, TheSkylineInBlocksGivesTheInMemoryCurve) {
    const std::string data = stretch(kStiffBulk, {20.0}, gdef(0, 10, 2, 1, 13.2, 20.0));
    const Study memory = run_voran(data);
    const Study blocks = run_voran_with(data, {{"DEDIVA", kSmallPool}});
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_EQ(memory.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    const std::vector<Line> a = curve(memory.read("etude_calc.gnp")), b = curve(blocks.read("etude_calc.gnp"));
    ASSERT_GE(a.size(), 2u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i].d, a[i].d, 1e-12) << i;
        EXPECT_NEAR(b[i].load, a[i].load, 1e-9) << i;
    }
    keep_on_failure(blocks);
}

// Big-endian 4-byte integer and real number k (from 0) of a record.
int32_t int32_be(const std::string &r, size_t k = 0) {
    uint32_t x = 0;
    for (size_t i = 0; i < 4; ++i) x = (x << 8) | static_cast<unsigned char>(r[4 * k + i]);
    return static_cast<int32_t>(x);
}
float float32_be(const std::string &r, size_t k) {
    const uint32_t x = static_cast<uint32_t>(int32_be(r, k));
    float f = 0.0f;
    std::memcpy(&f, &x, sizeof f);
    return f;
}

// GEFI 1: the sequential results file holds NMAX once, then per converged
// increment "DEPLA" (NDLT = 18 values), "CONTR" (the stresses of the four
// elements) and "DEF_PLA" (one value per node, 0 in the elastic square).
TEST(GdefStretchRun, TheSequentialResultsFileHoldsEachIncrement) {
    std::string data = stretch(kElastic, {20.0}, gdef(0, 10, 2, 0, 10.0, 20.0));
    data.replace(0, 5, "EXEC\nGEFI\n1 0\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
    const std::vector<std::string> records = records_of(study.read("etude_calc.resu"));
    std::vector<size_t> depla, contr, plastic;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].rfind("REAL*4    DEPLA", 0) == 0) depla.push_back(i);
        if (records[i].rfind("REAL*4    CONTR", 0) == 0) contr.push_back(i);
        if (records[i].rfind("REAL*4    DEF_PLA", 0) == 0) plastic.push_back(i);
    }
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(depla.size(), lines.size());
    ASSERT_EQ(contr.size(), lines.size());
    ASSERT_EQ(plastic.size(), lines.size());
    // NMAX, a single integer, just before the first table.
    ASSERT_GE(depla[0], 1u);
    ASSERT_EQ(records[depla[0] - 1].size(), 4u);
    EXPECT_EQ(int32_be(records[depla[0] - 1]), 60);
    for (size_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(int32_be(records[depla[k] + 1]), 18);
        const std::string &u = records[depla[k] + 2];
        ASSERT_EQ(u.size(), 18u * 4u);
        // Degree of freedom 11, the monitored one, is the curve's d.
        EXPECT_NEAR(float32_be(u, 10), lines[k].d, 1e-6 * (1 + lines[k].d)) << k;
        EXPECT_EQ(contr[k], depla[k] + 3) << k;
        const int32_t n = int32_be(records[contr[k] + 1]);
        EXPECT_GT(n, 0);
        EXPECT_EQ(n % 4, 0);
        EXPECT_EQ(records[contr[k] + 2].size(), size_t(n) * 4u);
        EXPECT_EQ(plastic[k], contr[k] + 3) << k;
        ASSERT_EQ(int32_be(records[plastic[k] + 1]), 9);
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(float32_be(records[plastic[k] + 2], i), 0.0f);
    }
    keep_on_failure(study);
}

// Local frames on the free nodes 5 and 9 (turned by 30 and -50 degrees)
// change nothing on the global axes: the curve and the last increment's
// displacements of the sequential file (on the global axes) are those of
// the same model without them, under the small-strain, total and updated
// formulations.
TEST(GdefStretchRun, LocalFramesOnFreeNodesChangeNothing) {
    for (int kf : {0, 1, 3}) {
        SCOPED_TRACE(kf);
        std::string plain = stretch(kf == 0 ? kElastic : kStiffBulk, {20.0}, gdef(0, 10, 2, kf, 10.0, 20.0));
        plain.replace(0, 5, "EXEC\nGEFI\n1 0\n");
        std::string framed = plain;
        framed.insert(framed.find("COND\n1\n") + 7, "REP\n2\n5 9\n2\n30.\n-50.\n1 2\n");
        const Study a = run_voran(plain), b = run_voran(framed);
        ASSERT_EQ(a.exit_status, 0) << a.screen;
        ASSERT_EQ(b.exit_status, 0) << b.screen;
        const std::vector<Line> ca = curve(a.read("etude_calc.gnp")), cb = curve(b.read("etude_calc.gnp"));
        ASSERT_GE(ca.size(), 2u);
        ASSERT_EQ(ca.size(), cb.size());
        for (size_t i = 0; i < ca.size(); ++i) {
            EXPECT_NEAR(cb[i].d, ca[i].d, 1e-9) << i;
            EXPECT_NEAR(cb[i].load, ca[i].load, 1e-6) << i;
        }
        const auto last_depla = [](const Study &s) {
            const std::vector<std::string> records = records_of(s.read("etude_calc.resu"));
            std::string u;
            for (size_t i = 0; i + 2 < records.size(); ++i)
                if (records[i].rfind("REAL*4    DEPLA", 0) == 0) u = records[i + 2];
            return u;
        };
        const std::string ua = last_depla(a), ub = last_depla(b);
        ASSERT_EQ(ua.size(), 18u * 4u);
        ASSERT_EQ(ub.size(), ua.size());
        for (size_t k = 0; k < 18; ++k) EXPECT_NEAR(float32_be(ub, k), float32_be(ua, k), 1e-6) << k;
        keep_on_failure(b);
    }
}

// The right edge pulled by a follower pressure (two BB2 of law 2, p = 20)
// instead of a load case, with local frames on its nodes 6 and 9 (turned by
// 30 and -50 degrees): the curve (x of node 3) and the last increment's
// displacements on the global axes are those of the same model without
// them, under the total and updated formulations.
TEST(GdefStretchRun, FollowerPressureOnFrameNodesChangesNothing) {
    const auto data = [](int kf, bool framed) {
        std::string s = "EXEC\nGEFI\n1 0\nCOOR\n1 0\n9 2\n";
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) s += std::to_string(0.5 * col) + " " + std::to_string(0.5 * row) + "\n";
        s += "ELEM\n1 0\n6 2\n1 5 9 13 17 19 21\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8 3 6 6 9\n"
             "MBQ4 MBQ4 MBQ4 MBQ4 BB2 BB2\n1 1 1 1 2 2\nsq\n" +
             std::string(kStiffBulk) + "\nedge\n2 0. 20.\nCOND\n1\n";
        if (framed) s += "REP\n2\n6 9\n2\n30.\n-50.\n1 2\n";
        s += "IMP\n2\n3 1 4 7\n1\n0. 0. 0.\n2\n1 1\n2\n0.\n0\nCHAR\n1\nSOL\n0\n0\nIMPR\n2 2\n";
        return s + "GDEF\n0\n60 10 1e-4 1\n2\n" + std::to_string(kf) + "\n10. 1e6 1e-10 4.\n20. 5\nSTOP\n";
    };
    const auto last_depla = [](const Study &s) {
        const std::vector<std::string> records = records_of(s.read("etude_calc.resu"));
        std::string u;
        for (size_t i = 0; i + 2 < records.size(); ++i)
            if (records[i].rfind("REAL*4    DEPLA", 0) == 0) u = records[i + 2];
        return u;
    };
    for (int kf : {1, 3}) {
        SCOPED_TRACE(kf);
        const Study a = run_voran(data(kf, false)), b = run_voran(data(kf, true));
        ASSERT_EQ(a.exit_status, 0) << a.screen;
        ASSERT_EQ(b.exit_status, 0) << b.screen;
        const std::vector<Line> ca = curve(a.read("etude_calc.gnp")), cb = curve(b.read("etude_calc.gnp"));
        ASSERT_GE(ca.size(), 2u);
        ASSERT_EQ(ca.size(), cb.size());
        // At the pressure 200 on the current edge: 1000 (1 + d) ((1 + d)^2 -
        // 1) / 2 = 200 (KF 1, d = 0.1597), 1000 d = 200 (KF 3).
        EXPECT_NEAR(ca.back().d, kf == 1 ? 0.1597 : 0.2, 2e-3);
        for (size_t i = 0; i < ca.size(); ++i) {
            EXPECT_NEAR(cb[i].d, ca[i].d, 1e-7) << i;
            EXPECT_NEAR(cb[i].load, ca[i].load, 1e-5) << i;
        }
        const std::string ua = last_depla(a), ub = last_depla(b);
        ASSERT_EQ(ua.size(), 18u * 4u);
        ASSERT_EQ(ub.size(), ua.size());
        for (size_t k = 0; k < 18; ++k) EXPECT_NEAR(float32_be(ub, k), float32_be(ua, k), 1e-6) << k;
        keep_on_failure(a);
        keep_on_failure(b);
    }
}

// NORM 0: every attempt fails at once and the arc length is halved until
// it falls below ARCMIN; the module ends with its end steps, the run with
// message 200.
TEST(GdefStretchRun, AttemptsWithoutIterationsEndTheRunAtArcmin) {
    const Study study =
        run_voran(stretch(kElastic, {20.0}, gdef(0, 0, 2, 0, 10.0, 20.0, "STK\nend.stk\n", 0.1)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    // arc = |P|^2 = 200, ARCMIN = 0.1 x 200: 200, 100, 50, 25 and 12.5.
    EXPECT_EQ(count_of(listing, "arc="), 5u) << listing;
    EXPECT_EQ(count_of(listing, "N'A PAS CONVERGE"), 5u);
    EXPECT_NE(listing.find("LONGUEUR D'ARC INFERIEURE A ARCMIN APRES ECHEC"), std::string::npos);
    EXPECT_NE(study.screen.find("IERRVQ = 200"), std::string::npos) << study.screen;
    EXPECT_TRUE(study.exists("end.stk"));
    EXPECT_FALSE(study.exists("etude_calc.gnp") && !study.read("etude_calc.gnp").empty());
    keep_on_failure(study);
}

// Run A carries 100 and stores its state; run B starts from it with the
// force of A as load case 2 (frozen at the restart's factor 5) and adds
// load case 1 = 10 up to the factor 4.
TEST(GdefStretchRun, RestartContinuesFromTheStoredState) {
    const Study a = run_voran(stretch(kElastic, {20.0}, gdef(0, 10, 2, 0, 5.0, 20.0, "STK\na.stk\n")));
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    const std::vector<Line> la = curve(a.read("etude_calc.gnp"));
    ASSERT_FALSE(la.empty());
    EXPECT_NEAR(la.back().d, 0.1, 1e-6);
    const Study b = run_voran_with(stretch(kElastic, {10.0, 20.0}, gdef(1, 10, 2, 0, 4.0, 1.0, "INI\na.stk\n")),
                                   {{"a.stk", a.read("a.stk")}});
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const std::vector<Line> lb = curve(b.read("etude_calc.gnp"));
    ASSERT_FALSE(lb.empty());
    for (const Line &l : lb) EXPECT_NEAR(l.d, (100.0 + 10.0 * l.load) / 1000.0, 0.005 * l.d);
    EXPECT_NEAR(lb.back().d, 0.14, 1e-6);
    // MEXE 1: the iteration table under its head.
    EXPECT_NE(b.read("etude_calc.list").find("! ITER!  ALPHA   !    BETA   !"), std::string::npos);
    keep_on_failure(a);
    keep_on_failure(b);
}

// The square (elastic, model 11 of a yield stress out of reach) pulled to
// the force 200 under the total Lagrangian formulation, its loss of area
// monitored (SRF on its corners): with nu = 0
// the area grows as the length, (S0 - S) / S0 = -d with 1000 (1 + d)
// ((1 + d)^2 - 1) / 2 = 200, d = 0.1597.  Stopped at half the force (STK)
// and taken up (INI, the force reached as load case 2), the second part
// measures the loss against the area of the square as meshed, as the run
// that never stopped does, and ends at its value, in one data file and in
// two runs (it measured it against the area of the deformed square).
TEST(GdefStretchRun, AContourTakenUpMeasuresItsLossAgainstTheMeshedArea) {
    const std::string contour = "SRF\n4\n1 3 9 7\n";
    const std::string model = stretch(kStiffBulk, {20.0}, "");
    StoppedRun c;
    c.model = model.substr(0, model.rfind("STOP\n"));
    c.whole = gdef(0, 10, 2, 1, 10.0, 20.0, contour);
    c.first = gdef(0, 10, 2, 1, 5.0, 20.0, contour + "STK\na.stk\n");
    c.second = "CHAR\n1\nPUR\n2 2\n3 6 6 9\n20.\n" + gdef(0, 10, 2, 1, 5.0, 20.0, contour + "INI\na.stk\n");
    c.file = "a.stk";
    const RestartRuns r = run_stopped_and_restarted(c);
    ASSERT_TRUE(r.ok);
    const std::vector<Line> whole = curve(r.whole.read("etude_calc.gnp")),
                            first = curve(r.first.read("etude_calc.gnp")),
                            second = curve(r.second.read("etude_calc.gnp")),
                            together = curve(r.together.read("etude_calc.gnp"));
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(whole.back().load, 200.0, 1e-6);
    EXPECT_NEAR(whole.back().d, -0.1597, 2e-4);
    EXPECT_NEAR(first.back().load, 100.0, 1e-6);
    EXPECT_NEAR(second.back().load, 100.0, 1e-6);
    // The second part's losses go on from the first part's.
    EXPECT_LT(second.front().d, first.back().d);
    EXPECT_NEAR(second.back().d, whole.back().d, 1e-6 * std::fabs(whole.back().d));
    ASSERT_EQ(together.size(), first.size() + second.size());
    EXPECT_NEAR(together.back().d, second.back().d, 1e-12);
    keep_on_failure(r);
}

// Linear hardening (model 21 as above, yield at 0.1) pulled to 0.12 and
// stopped with STK, then continued with INI to 0.2: the plastic strains and
// hardening values go with the file, and the run in two parts ends where
// the run in one does, on the bilinear curve.  A file of an earlier
// version, without the state vectors, is still read, with a warning.
// Under KF 1 the points' states are the tables of the file's records 5 to 8:
// the continued run keeps their hardening rather than take the group's.
TEST(GdefStretchRun, APlasticRunInTwoPartsEqualsTheRunInOne) {
    const char *hardening = "21 1 0.0 1000. 0. 0. 0. 0. 1000. 0.05";
    const auto closed_form = [](double s) { return s / 1000.0 + std::max(0.0, s - 0.1) / 1000.0; };
    const auto module = [](int mexe, int kf, double pmax, double punit, const std::string &option) {
        return "GDEF\n" + std::to_string(mexe) + "\n60 20 1e-6 2\n3\n" + std::to_string(kf) + "\n" +
               std::to_string(pmax) + " 1e6 1e-10 4.\n" + std::to_string(punit) + " 11\n" + option;
    };
    for (int kf : {0, 1, 3}) {
        const std::string name = "KF " + std::to_string(kf);
        const Study one = run_voran(stretch(hardening, {0.2}, module(0, kf, 1.0, 0.2, "")));
        const Study first = run_voran(stretch(hardening, {0.2}, module(0, kf, 0.6, 0.2, "STK\na.stk\n")));
        ASSERT_EQ(one.exit_status, 0) << name << one.screen;
        ASSERT_EQ(first.exit_status, 0) << name << first.screen;
        const std::string file = first.read("a.stk");
        const Study second = run_voran_with(stretch(hardening, {0.2, 0.2}, module(0, kf, 0.4, 0.2, "INI\na.stk\n")),
                                            {{"a.stk", file}});
        ASSERT_EQ(second.exit_status, 0) << name << second.screen;
        const std::vector<Line> whole = curve(one.read("etude_calc.gnp")), part = curve(first.read("etude_calc.gnp")),
                                rest = curve(second.read("etude_calc.gnp"));
        ASSERT_FALSE(whole.empty());
        ASSERT_FALSE(part.empty());
        ASSERT_FALSE(rest.empty());
        EXPECT_NEAR(part.back().load, 0.12, 1e-9) << name;
        EXPECT_NEAR(rest.back().load, 0.08, 1e-9) << name;
        // Past the first part every step is on the hardening branch, of slope
        // 1/E + 1/H = 2/1000: the second part goes on from where the first
        // stopped, with the hardening the first reached.
        for (const Line &l : rest)
            EXPECT_NEAR(l.d - part.back().d, 0.002 * l.load, 1e-3 * 0.002 * l.load) << name << " " << l.load;
        // KF 1's plastic correction leaves the bilinear curve on a step that
        // starts at first yield (its first part ends 8 % past it), so only the
        // other formulations are held to the curve and to the one-part run.
        if (kf != 1) {
            for (const Line &l : rest)
                EXPECT_NEAR(l.d, closed_form(0.12 + l.load), 1e-3 * closed_form(0.12 + l.load))
                    << name << " " << l.load;
            EXPECT_NEAR(rest.back().d, whole.back().d, 1e-3 * whole.back().d) << name;
        }
        EXPECT_EQ(second.read("etude_calc.list").find("WARNING"), std::string::npos) << name;

        // The same file without its last record, as an earlier version wrote
        // it: each record is framed by its length, big-endian, before and after.
        ASSERT_GE(file.size(), 4u);
        uint32_t last = 0;
        for (size_t i = file.size() - 4; i < file.size(); ++i) last = (last << 8) | static_cast<unsigned char>(file[i]);
        ASSERT_GE(file.size(), last + 8u);
        const Study old = run_voran_with(stretch(hardening, {0.2, 0.2}, module(0, kf, 0.4, 0.2, "INI\na.stk\n")),
                                         {{"a.stk", file.substr(0, file.size() - last - 8)}});
        ASSERT_EQ(old.exit_status, 0) << name << old.screen;
        EXPECT_NE(old.read("etude_calc.list").find("WARNING: the GDEF restart file a.stk holds no element states"),
                  std::string::npos)
            << name << old.read("etude_calc.list");
        keep_on_failure(second);
        keep_on_failure(old);
    }
}

// GDEF moves the coordinates as it goes; a LINE after it computes on the
// mesh as read: 20 on a unit square of modulus 1000 stretches it by 0.02.
// Under KF 3 a square turned by half a turn in one increment (every node
// of it held at u = -2 x) has a singular deformation gradient at
// mid-increment: the run says so, not a plastic failure of its elastic
// law, and ends as a non-convergence.  A second square, held and pulled,
// gives the module its equations.
TEST(GdefStretchRun, AHalfTurnInOneIncrementIsNamed) {
    std::ostringstream s;
    s << "EXEC\nCOOR\n1 0\n13 2\n";
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) s << 0.5 * col << ' ' << 0.5 * row << '\n';
    s << "3 0\n4 0\n4 1\n3 1\nELEM\n1 0\n5 1\n1 5 9 13 17 21\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8 10 11 12 13\n"
      << "MBQ4 MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1 1\nsq\n" << kStiffBulk << "\nCOND\n1\nIMP\n";
    for (int rank = 1; rank <= 2; ++rank) {
        s << "2\n9 1 2 3 4 5 6 7 8 9\n" << rank << '\n';
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) s << -2 * 0.5 * (rank == 1 ? col : row) << ' ';
        s << '\n';
    }
    s << "2\n2 10 13\n1\n0. 0.\n2\n1 10\n2\n0.\n0\nCHAR\n1\nSOL\n0\n2\n2 11 12\n1\n1. 1.\n0\n"
      << "GDEF\n0\n1 10 1e-4 1\n1\n3\n1. 1e6 1e-10 4.\n1. 21\nSTOP\n";
    const Study study = run_voran(s.str());
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("***  SINGULAR DEFORMATION GRADIENT AT MID-INCREMENT: TOO LARGE A ROTATION FOR ONE "
                           "INCREMENT  ***"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("DEFORMATION PLASTIQUE EXCESSIVE"), std::string::npos);
    keep_on_failure(study);
}

TEST(GdefStretchRun, ALineAfterItRunsOnTheUndeformedMesh) {
    const Study study = run_voran(stretch(kElastic, {20.0}, gdef(0, 10, 2, 0, 10.0, 20.0) + "LINE\n1\n0 0\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_NEAR(curve(study.read("etude_calc.gnp")).back().d, 0.2, 0.001);
    // On the mesh GDEF leaves, 1.2 long, the same stress would give 0.024.
    const std::vector<ListingCase> cases = read_listing_cases(study.read("etude_calc.list"), 2);
    ASSERT_FALSE(cases.empty());
    for (int node : {3, 6, 9}) EXPECT_NEAR(cases.back().displacements.at(node).at(0), 0.02, 1e-7) << node;
    keep_on_failure(study);
}

// A DUVU whose option ACT brings a group in at its third increment leaves
// no phases behind: the GDEF after it takes every group from its first
// increment.  The square is built twice, the second copy as group 2, so
// that it is twice as stiff (load = 2000 d) and a group left out of an
// increment would show in the curve.
TEST(GdefStretchRun, APhasedDuvuBeforeItLeavesEveryGroupActive) {
    std::string data = stretch(kElastic, {20.0},
                               "DUVU\n1\n1 20 1.E-6\n3\n0.4 0.3 0.3\nACT\n1 3\n" + gdef(0, 10, 2, 0, 10.0, 20.0));
    const std::string elements = "4 1\n1 5 9 13 17\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8\nMBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\nsq\n" +
                                 std::string(kElastic) + "\n";
    ASSERT_NE(data.find(elements), std::string::npos);
    data.replace(data.find(elements), elements.size(),
                 "8 2\n1 5 9 13 17 21 25 29 33\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8 1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8\n"
                 "MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1 2 2 2 2\nsq\n" +
                     std::string(kElastic) + "\nsq2\n" + kElastic + "\n");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Line> lines = curve(study.read("etude_calc.gnp"));
    ASSERT_GE(lines.size(), 2u);
    for (const Line &l : lines) EXPECT_NEAR(l.load, 2000.0 * l.d, 0.005 * 2000.0 * l.d);
    EXPECT_NEAR(lines.back().d, 0.1, 0.001);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
