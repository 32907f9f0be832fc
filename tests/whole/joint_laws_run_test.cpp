// Every joint law of family 16 on one EJQ4 element under DUVU, against the
// law's closed form integrated here: face 1 held, face 2 pressed by a dead
// normal load and driven along a slip path (load, slip past the limit,
// unloading, reversal), or driven normally (pressed, opened, closed again),
// each part of the path in one increment or in ten, under the initial-stress
// and the tangent methods.  The closed form: elastic below c + |sn| tan(phi),
// the shear at that limit while the point slides, elastic unloading from the
// slipped state, an opening of tan(psi) per unit of plastic slip, and no
// stress across an open gap, the faces bearing again once the gap is shut.
#include "data_text.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPressure = 100.0; // the dead normal load of face 2 (length 1)
constexpr double kSlip = 0.2;       // the slip past the limit, then reversed to -kSlip
constexpr double kUnload = 0.004;   // the slip given back after sliding
constexpr double kOpening = 0.01;   // the normal jump of the opened joint

struct Law {
    const char *name;
    int imod;
    std::string reals;
    // The point stiffnesses the law takes from them (element length 1),
    // and its strengths.
    double kn, kt;
    bool mohr_coulomb = false; // a tension cut-off and a shear limit
    double rt = 0.0, c = 0.0, phi = 0.0, psi = 0.0;
};

const Law kLaws[] = {
    {"Elastic101", 101, "1.E4 5.E3", 1.0e4, 5.0e3},
    {"MohrCoulomb110", 110, "2.E4 1.E4 5. 10. 30. 10.", 2.0e4, 1.0e4, true, 5.0, 10.0, 30.0, 10.0},
    {"MohrCoulomb110WithoutCohesion", 110, "2.E4 1.E4 5. 0. 30. 10.", 2.0e4, 1.0e4, true, 5.0, 0.0, 30.0, 10.0},
    {"Adhesion1", 1, "1.E4", 1.0e4, 1.0e4},
    // Coulomb friction: Kn = P1 / L / 10, Kt = P1 / L / 100.
    {"Coulomb2", 2, "1.E5 5. 10. 30. 10.", 1.0e4, 1.0e3, true, 5.0, 10.0, 30.0, 10.0},
    // Perfect sliding: Kn = P1 / L, no shear.
    {"PerfectSliding3", 3, "1.E4 5.", 1.0e4, 0.0, true, 5.0},
    // The Coulomb variant with its normal stiffness equal to its shear one,
    // P1 / L / 100.
    {"Coulomb4", 4, "1.E6 5. 10. 30. 10.", 1.0e4, 1.0e4, true, 5.0, 10.0, 30.0, 10.0},
};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// What one increment end shows: the normal and shear stresses of the
// joint and the normal jump of face 2 over face 1.
struct Point {
    double sn = 0.0, tau = 0.0, jn = 0.0;
};

// The law integrated over the increments of a path, exactly: within an
// increment the slip and the normal jump change monotonically.
struct ClosedForm {
    Law law;
    double tau = 0.0, slip_plastic = 0.0; // the accumulated magnitude
    bool open = false;

    double limit() const {
        if (!law.mohr_coulomb) return INFINITY;
        return law.c + kPressure * std::tan(radians(law.phi));
    }
    // Shear path under the dead load: the slip changes by ds.
    Point slip(double ds) {
        const double trial = tau + law.kt * ds;
        tau = std::clamp(trial, -limit(), limit());
        if (law.kt > 0.0) slip_plastic += std::fabs(trial - tau) / law.kt;
        return {-kPressure, tau, -kPressure / law.kn + std::tan(radians(law.psi)) * slip_plastic};
    }
    // Normal path, no slip: the normal jump is jn.
    Point normal(double jn) {
        const double sn = law.kn * jn;
        if (!law.mohr_coulomb) return {sn, 0.0, jn};
        if (!open && sn > law.rt) open = true;
        if (open && jn < 0.0) open = false;
        return {open ? 0.0 : sn, 0.0, jn};
    }
};

// The paths: each part from the value reached to its end, in n equal
// increments.
std::vector<double> path(const std::vector<double> &ends, int n) {
    std::vector<double> out;
    double at = 0.0;
    for (double end : ends) {
        for (int i = 1; i <= n; ++i) out.push_back(at + (end - at) * i / n);
        at = end;
    }
    return out;
}

struct JointRun {
    Law law;
    int imet, n;
    bool normal; // the normal path, else the slip path
};

// Nodes 1 (0, 0), 2 (1, 0) of face 1, held; 3 (1, 0), 4 (0, 0) of face 2,
// the normal +y.  Slip path: face 2 driven along x by condition set 1 (its
// unit values times the factors), the load on y ramped in the first n
// increments then held.  Normal path: face 2 driven along y, held along x
// by two springs (which take nothing while the joint has no shear).
std::string data(const JointRun &r, const std::vector<double> &drive, const std::vector<double> &load) {
    std::ostringstream s;
    s << "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 0.\n0. 0.\n";
    if (r.normal)
        s << "ELEM\n1 0\n3 2\n1 5 6 7\n1 2 3 4\n3\n4\nEJQ4\nRG1\nRG1\n1\n2\n2\n";
    else
        s << "ELEM\n1 0\n1 1\n1 5\n1 2 3 4\nEJQ4\n1\n";
    s << "joint\n" << r.law.imod << " 1 0\n" << r.law.reals << "\n";
    if (r.normal) s << "springs\n1 1  1.  1.E3\n";
    s << "COND\n1\nIMP\n2\n2 1 2\n1\n0. 0.\n2\n2 1 2\n2\n0. 0.\n2\n2 3 4\n" << (r.normal ? 2 : 1) << "\n1. 1.\n0\n";
    if (!r.normal) s << "CHAR\n1\nSOL\n0\n2\n2 3 4\n2\n" << -kPressure / 2 << " " << -kPressure / 2 << "\n0\n";
    s << "IMPR\n2 2\nDUVU\n1\n" << drive.size() << " 400 1.E-9\n" << r.imet << "\n";
    if (!r.normal) s << line_of(load);
    s << line_of(drive) << "STOP\n";
    return s.str();
}

// Every increment of the listing: the joint's first row (SN, TAU) and the
// normal displacement of node 3 (face 1 is held).
std::vector<Point> increments(const std::string &listing) {
    std::vector<Point> out;
    size_t at = 0;
    for (;;) {
        const size_t table = listing.find("PARAMETERS VALUES", at);
        if (table == std::string::npos) break;
        const size_t joint = listing.find("SIGMA N", table);
        if (joint == std::string::npos) break;
        Point p;
        const size_t node3 = listing.find("\n           3 ", table);
        std::istringstream d(listing.substr(node3));
        int node = 0;
        double ux = 0.0;
        d >> node >> ux >> p.jn;
        std::istringstream j(listing.substr(listing.find('\n', joint)));
        int element = 0, point = 0;
        j >> element >> point >> p.sn >> p.tau;
        out.push_back(p);
        at = joint;
    }
    return out;
}

std::string name_of(const JointRun &r) {
    return std::string(r.law.name) + "_Imet" + std::to_string(r.imet) + "_" + std::to_string(r.n) + "Steps";
}

class JointLaw : public ::testing::TestWithParam<JointRun> {};

void PrintTo(const JointRun &r, std::ostream *os) { *os << name_of(r); }

void check(const JointRun &r, const std::vector<double> &drive, const std::vector<Point> &expected,
           const std::vector<double> &load) {
    const Study study = run_voran(data(r, drive, load));
    ASSERT_EQ(study.exit_status, 0) << study.screen << study.read("etude_calc.mesg");
    const std::vector<Point> got = increments(study.read("etude_calc.list"));
    ASSERT_EQ(got.size(), expected.size());
    const double stress = 1e-5 * kPressure;
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("increment " + std::to_string(i + 1));
        EXPECT_NEAR(got[i].sn, expected[i].sn, stress);
        EXPECT_NEAR(got[i].tau, expected[i].tau, stress);
        // The listing prints seven digits.
        EXPECT_NEAR(got[i].jn, expected[i].jn, 1e-6 * (kPressure / r.law.kn + std::fabs(expected[i].jn)));
    }
    keep_on_failure(study);
}

// Load, slip to kSlip, back by kUnload, reversed to -kSlip.
TEST_P(JointLaw, FollowsItsClosedFormAlongTheSlipPath) {
    const JointRun r = GetParam();
    const std::vector<double> drive = path({0.0, kSlip, kSlip - kUnload, -kSlip}, r.n);
    std::vector<double> load = path({1.0, 1.0, 1.0, 1.0}, r.n);
    ClosedForm law{r.law};
    std::vector<Point> expected;
    double at = 0.0;
    for (size_t i = 0; i < drive.size(); ++i) {
        Point p = law.slip(drive[i] - at);
        // While the load ramps up the joint is only pressed.
        if (i < size_t(r.n)) p = Point{-kPressure * load[i], 0.0, -kPressure * load[i] / r.law.kn};
        expected.push_back(p);
        at = drive[i];
    }
    check(r, drive, expected, load);
}

// Pressed to the jump of the load, opened by kOpening, closed again.
TEST_P(JointLaw, FollowsItsClosedFormWhenOpenedAndClosed) {
    JointRun r = GetParam();
    r.normal = true;
    const double pressed = -kPressure / r.law.kn;
    const std::vector<double> drive = path({pressed, kOpening, pressed}, r.n);
    ClosedForm law{r.law};
    std::vector<Point> expected;
    for (double jn : drive) expected.push_back(law.normal(jn));
    check(r, drive, expected, {});
}

std::vector<JointRun> runs() {
    std::vector<JointRun> out;
    for (const Law &law : kLaws)
        for (int imet : {1, 2})
            for (int n : {1, 10}) out.push_back({law, imet, n, false});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Joints, JointLaw, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<JointRun> &i) { return name_of(i.param); });

} // namespace
} // namespace voran::whole
