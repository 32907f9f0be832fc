// Whole runs of TACT and TCNL on a block on its pad (plane strain, MBQ8,
// nu = 0) pushed past its Coulomb limit: a pressure N / L on the block's
// top, a horizontal force H on its top nodes, a spring on its top corner;
// the base (four FDQ6 of length L = 2) slides, every point at its limit
// C - sn tan(phi), and transmits C L + N tan(phi); the spring takes the
// rest; so does a base graded towards its toe.  With a dilatancy angle psi
// the interface opens by tan(psi) per unit of plastic slip.
#include "contact_cubes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kL = 2.0, kCoeri = 1.5e-2, kSpring = 100.0, kH = 150.0;
constexpr int kNx = 4;
// The reference thickness of the interface: 1e-6 times the mean extent
// of its nodes (x over L, y over 0); normal stiffness COERI / E per unit of
// jump, shear stiffness half of it.
constexpr double kThickness = 1e-6 * kL / 2.0, kKn = kCoeri / kThickness, kKt = kKn / 2.0;

// The mesh: nx elements a layer over the length, the block's height, the
// interface's COERI; each element `ratio` times as long as the one before
// it (1: an even base).
struct Pad {
    int nx = kNx;
    double length = kL, height = 0.5, coeri = kCoeri, ratio = 1.0;
    // The abscissae of the element ends, 0 to length.
    std::vector<double> ends() const {
        std::vector<double> x{0.0};
        double size = 1.0, sum = 0.0;
        for (int i = 0; i < nx; ++i, size *= ratio) sum += size;
        size = length / sum;
        for (int i = 0; i < nx; ++i, size *= ratio) x.push_back(i + 1 == nx ? length : x.back() + size);
        return x;
    }
};

struct Law {
    int imod = 2;
    double c = 10.0, phi = 30.0, psi = 0.0, rt = 1000.0;
    double normal() const { return 100.0 / std::tan(phi * M_PI / 180.0); } // N tan(phi) = 100
};

// Pad 0..L x 0..0.5 and block 0..L x 0.5..0.5 + height (nx MBQ8 each,
// nodes row by row), nx FDQ6 between them, the spring RG1 on the block's
// top-left node.
struct PadCase {
    std::string data;
    int spring_node = 0;
};

// The push of each increment as a fraction of H: in equal steps unless
// `push` gives them; `options`: the module's option lines.
PadCase pad_case(const std::string &module, const Law &law, int nincr, int niterm,
                 const std::vector<double> &push = {}, const Pad &mesh = {}, const std::string &options = "") {
    const int nx = mesh.nx;
    const double length = mesh.length, height = mesh.height;
    std::vector<std::pair<double, double>> nodes;
    const std::vector<double> ends = mesh.ends();
    std::vector<double> halves;
    for (int i = 0; i < nx; ++i) halves.insert(halves.end(), {ends[size_t(i)], (ends[size_t(i)] + ends[size_t(i + 1)]) / 2});
    halves.push_back(length);
    const auto row = [&](double y, const std::vector<double> &xs) {
        std::vector<int> ids;
        for (const double x : xs) {
            nodes.emplace_back(x, y);
            ids.push_back(static_cast<int>(nodes.size()));
        }
        return ids;
    };
    struct Rows {
        std::vector<int> bottom, middle, top;
    };
    const auto layer = [&](double y0, double h) {
        Rows r;
        r.bottom = row(y0, halves);
        r.middle = row(y0 + h / 2, ends);
        r.top = row(y0 + h, halves);
        return r;
    };
    const Rows pad = layer(0.0, 0.5), block = layer(0.5, height);
    std::vector<std::vector<int>> elements;
    std::vector<std::string> types;
    std::vector<int> groups;
    for (const Rows *r : {&pad, &block})
        for (int i = 0; i < nx; ++i) {
            const auto &b = r->bottom, &m = r->middle, &t = r->top;
            elements.push_back({b[2 * i], b[2 * i + 2], t[2 * i + 2], t[2 * i], b[2 * i + 1], m[i + 1], t[2 * i + 1],
                                m[i]});
            types.push_back("MBQ8");
            groups.push_back(r == &pad ? 1 : 2);
        }
    for (int i = 0; i < nx; ++i) {
        const auto &p = pad.top, &b = block.bottom;
        elements.push_back({p[2 * i], p[2 * i + 2], b[2 * i + 2], b[2 * i], p[2 * i + 1], b[2 * i + 1]});
        types.push_back("FDQ6");
        groups.push_back(3);
    }
    elements.push_back({block.top[0]});
    types.push_back("RG1");
    groups.push_back(4);

    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n2 0\n" << nodes.size() << " 2\n";
    // Eight values a line: a record reads 128 columns.
    const auto lines = [&](const auto &values) {
        for (size_t i = 0; i < values.size(); ++i) d << values[i] << (i % 8 == 7 || i + 1 == values.size() ? '\n' : ' ');
    };
    for (const auto &[x, y] : nodes) d << x << ' ' << y << '\n';
    d << "ELEM\n4 0\n" << elements.size() << " 4\n";
    std::vector<int> starts{1};
    for (const auto &e : elements) starts.push_back(starts.back() + static_cast<int>(e.size()));
    lines(starts);
    for (const auto &e : elements) {
        for (const int n : e) d << n << ' ';
        d << '\n';
    }
    lines(types);
    lines(groups);
    d << "pad\n1 1 0.0 3.0E4 0.0\nblock\n1 1 0.0 3.0E4 0.0\ninterface\n"
      << law.imod << " 1 1 " << mesh.coeri << ' ' << law.rt << ' ' << law.c << ' ' << law.phi << ' ' << law.psi
      << (law.imod == 4 ? " 1.0" : "") << "\nspring\n1 1  1.  " << kSpring << '\n';
    d << "COND\n1\nNUL\n1\n" << pad.bottom.front() << ' ' << pad.bottom.back() << " 1\n1 1\n0\n";
    // The consistent nodal forces of a uniform traction on the top edges.
    std::vector<double> share(block.top.size(), 0.0);
    for (int i = 0; i < nx; ++i) {
        const double dx = ends[size_t(i + 1)] - ends[size_t(i)];
        share[size_t(2 * i)] += dx / 6 / length;
        share[size_t(2 * i + 1)] += 4 * dx / 6 / length;
        share[size_t(2 * i + 2)] += dx / 6 / length;
    }
    const auto sol = [&](int dof, double total) {
        d << "CHAR\n1\nSOL\n0\n2\n" << block.top.size() << '\n';
        lines(block.top);
        d << dof << '\n';
        std::vector<double> forces;
        for (const double s : share) forces.push_back(total * s);
        lines(forces);
        d << "0\n";
    };
    sol(2, -law.normal());
    sol(1, kH);
    // The pressure whole from the first increment, the push in equal steps.
    d << "IMPR\n2 2\n" << module << "\n1\n" << nincr << ' ' << niterm << " 1e-6\n1 1 1 1\n1e-4\n";
    for (int i = 1; i <= nincr; ++i) d << "1.0 ";
    for (int i = 1; i <= nincr; ++i) d << (push.empty() ? double(i) / nincr : push[size_t(i - 1)]) << ' ';
    d << '\n' << options << "STOP\n";
    return {d.str(), block.top.front()};
}

struct PointRow {
    double dun = 0, dut = 0, sign = 0, sigt = 0;
    int code = -99;
    double crit = 0;
};

// The rows of the last interface table of a listing, point by point.
std::vector<PointRow> last_interface_table(const std::string &listing) {
    std::vector<PointRow> rows;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("JPROC") != std::string::npos && l.find("CRIT") != std::string::npos) {
            inside = true;
            rows.clear();
            continue;
        }
        if (!inside) continue;
        std::istringstream words(l);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w.size() == 9) w.erase(w.begin());
        try {
            if (w.size() != 8) throw 0;
            rows.push_back(
                {std::stod(w[2]), std::stod(w[3]), std::stod(w[4]), std::stod(w[5]), std::stoi(w[6]), std::stod(w[7])});
        } catch (...) {
            inside = false;
        }
    }
    return rows;
}

// The horizontal displacement of a node in the last nodal print.
double last_ux(const std::string &listing, int node) {
    const std::vector<std::array<double, 2>> prints = plane_node_displacements(listing, node);
    return prints.empty() ? std::nan("") : prints.back()[0];
}

// Simpson's weights of the three points of an FDQ6 over its length.
double weight(size_t point, const Pad &mesh = {}) {
    const std::vector<double> ends = mesh.ends();
    return (point % 3 == 1 ? 4.0 : 1.0) / 6.0 * (ends[point / 3 + 1] - ends[point / 3]);
}

struct Slide {
    const char *module;
    Law law;
    int nincr;
};

void PrintTo(const Slide &c, std::ostream *os) {
    *os << c.module << " law " << c.law.imod << " C " << c.law.c << " phi " << c.law.phi << " psi " << c.law.psi
        << " in " << c.nincr;
}

// The base slides whole: every point slides (code 3) on its limit
// C - sn tan(phi), the base carries the pressure and transmits C L + N tan(phi),
// the spring takes the rest.
void expect_the_base_slides_on_its_limits(const Slide &c, const Pad &mesh, const std::string &options = "") {
    const double tanphi = std::tan(c.law.phi * M_PI / 180.0), capacity = c.law.c * mesh.length + c.law.normal() * tanphi;
    const PadCase pad = pad_case(c.module, c.law, c.nincr, 100, {}, mesh, options);
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * mesh.nx)) << listing;
    double transmitted = 0.0, normal = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        transmitted += weight(i, mesh) * r.sigt;
        normal += weight(i, mesh) * r.sign;
        EXPECT_EQ(r.code, 3) << "point " << i + 1;
        EXPECT_NEAR(r.sigt, c.law.c - r.sign * tanphi, 1e-3 * capacity) << "point " << i + 1;
    }
    EXPECT_NEAR(normal, -c.law.normal(), 1e-4 * c.law.normal());
    EXPECT_NEAR(transmitted, capacity, 1e-4 * capacity);
    // The spring takes what the base does not.
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), kH - capacity, 2e-3 * capacity);
    keep_on_failure(s);
}

class BlockOnItsPad : public ::testing::TestWithParam<Slide> {};

TEST_P(BlockOnItsPad, TransmitsCohesionAndFrictionWithEverySlidingPointOnItsLimit) {
    expect_the_base_slides_on_its_limits(GetParam(), Pad{});
}

// Every run within NITERM = 100 iterations, under TACT and TCNL, in 1, 4 and
// 10 increments.
std::vector<Slide> slides(const std::vector<Law> &laws) {
    std::vector<Slide> v;
    for (const char *module : {"TACT", "TCNL"})
        for (const Law &law : laws)
            for (const int nincr : {1, 4, 10}) v.push_back({module, law, nincr});
    return v;
}

std::string slide_name(const ::testing::TestParamInfo<Slide> &info) {
    const Slide &c = info.param;
    return std::string(c.module) + "Law" + std::to_string(c.law.imod) + "C" + std::to_string(int(c.law.c)) + "In" +
           std::to_string(c.nincr);
}

// Law 4 without a cohesion too.
INSTANTIATE_TEST_SUITE_P(Runs, BlockOnItsPad,
                         ::testing::ValuesIn(slides({Law{2, 10.0, 30.0, 0.0}, Law{2, 0.0, 30.0, 0.0},
                                                     Law{4, 10.0, 30.0, 0.0}, Law{4, 0.0, 30.0, 0.0}})),
                         slide_name);

// A base graded towards the toe (eight elements, each half as long as the
// one before it).  The reduced rule of an 8-node quadrilateral leaves it a
// mode of no energy, which along the free edge only the shear stiffness of
// the interface holds: with the base sliding, the toe point stuck at 64.7
// against its limit 232.6 (code 4 printed) and the base transmitted 119.78
// for 120.  Without ITG the elastic 8-node solids take the full rule, and
// every point slides on its limit.
const Pad kGraded{.nx = 8, .ratio = 0.5};

class GradedPad : public ::testing::TestWithParam<Slide> {};

TEST_P(GradedPad, SlidesWithEveryPointOnItsLimit) { expect_the_base_slides_on_its_limits(GetParam(), kGraded); }

INSTANTIATE_TEST_SUITE_P(Runs, GradedPad, ::testing::ValuesIn(slides({Law{2, 10.0, 30.0, 0.0}, Law{4, 10.0, 30.0, 0.0},
                                                                      Law{2, 0.0, 30.0, 0.0}})),
                         slide_name);

// ITG 11 keeps the reduced rule, and with it the toe point that sticks below
// its limit: every point prints the code of its state, 3 on its limit, 1
// within its criterion (a point that stopped sliding printed the code of
// its old slide, 4, with CRIT -167.9).
TEST(GradedPad, TheReducedRuleOfOptionItgKeepsTheToeStuckAndPrintsItSticking) {
    const double tanphi = std::tan(M_PI / 6.0);
    for (const char *module : {"TACT", "TCNL"}) {
        const Law law{2, 10.0, 30.0, 0.0};
        const PadCase pad = pad_case(module, law, 1, 100, {}, kGraded, "ITG\n11\n");
        const Study s = run_voran(pad.data);
        ASSERT_EQ(s.exit_status, 0) << module << s.screen;
        const std::string listing = s.read("etude_calc.list");
        const std::vector<PointRow> rows = last_interface_table(listing);
        ASSERT_EQ(rows.size(), size_t(3 * kGraded.nx)) << listing;
        for (size_t i = 0; i < rows.size(); ++i) {
            const PointRow &r = rows[i];
            const double limit = law.c - r.sign * tanphi;
            if (r.code == 3) {
                EXPECT_NEAR(r.sigt, limit, 1e-3 * limit) << module << " point " << i + 1;
                continue;
            }
            EXPECT_EQ(r.code, 1) << module << " point " << i + 1;
            EXPECT_LT(r.crit, 0.0) << module << " point " << i + 1;
            EXPECT_LT(std::fabs(r.sigt), limit) << module << " point " << i + 1;
        }
        EXPECT_EQ(rows.back().code, 1) << module << " the toe";
        keep_on_failure(s);
    }
}

// A shorter, stiffer base (L = 1, twelve elements, COERI ten times the
// other's) under the same loads: the block tips, its base swings from
// tension to compression from one point to the next, and each point's limit
// follows its normal stress.  Pushed at once as in steps the iterations
// settle (they swung between two states, the shear each sliding point
// handed back whole moving the normal stresses that set its limit): every
// point in contact slides on its limit max(0, C - sn tan(phi)), an opened
// one carries nothing, and the spring takes H less what the base carries.
class StiffPad : public ::testing::TestWithParam<Slide> {};

TEST_P(StiffPad, PushedAtOnceSettlesWithEveryPointOnItsLimit) {
    const Slide &c = GetParam();
    const Pad mesh{.nx = 12, .length = 1.0, .height = 0.5, .coeri = 0.15};
    const double tanphi = std::tan(c.law.phi * M_PI / 180.0);
    const PadCase pad = pad_case(c.module, c.law, c.nincr, 100, {}, mesh);
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * mesh.nx)) << listing;
    double transmitted = 0.0, normal = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        transmitted += weight(i, mesh) * r.sigt;
        normal += weight(i, mesh) * r.sign;
        if (r.code == 0) {
            EXPECT_EQ(r.sign, 0.0) << "point " << i + 1;
            EXPECT_EQ(r.sigt, 0.0) << "point " << i + 1;
            continue;
        }
        EXPECT_EQ(r.code, 3) << "point " << i + 1;
        const double limit = std::max(0.0, c.law.c - r.sign * tanphi);
        EXPECT_NEAR(r.sigt, limit, 1e-4 * (c.law.c + std::fabs(r.sign) * tanphi) + 1e-3) << "point " << i + 1;
    }
    EXPECT_NEAR(normal, -c.law.normal(), 1e-4 * c.law.normal());
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), kH - transmitted, 1e-4 * kH);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Runs, StiffPad, ::testing::ValuesIn(slides({Law{2, 10.0, 30.0, 0.0}, Law{2, 0.0, 30.0, 0.0}})),
                         slide_name);

// With psi the plastic part of the jump opens tan(psi) per unit of plastic
// slip: dun - sn / Kn = tan(psi) (dut - t / Kt) at every sliding point; the
// spring takes what the base does not.
class DilatantPad : public ::testing::TestWithParam<Slide> {};

TEST_P(DilatantPad, OpensByTanPsiPerUnitOfPlasticSlip) {
    const Slide &c = GetParam();
    const double tanpsi = std::tan(c.law.psi * M_PI / 180.0);
    const PadCase pad = pad_case(c.module, c.law, c.nincr, 100);
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * kNx)) << listing;
    double transmitted = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        transmitted += weight(i) * r.sigt;
        const double plastic_slip = r.dut - r.sigt / kKt, opening = r.dun - r.sign / kKn;
        EXPECT_EQ(r.code, 3) << "point " << i + 1;
        EXPECT_GT(plastic_slip, 0.1) << "point " << i + 1;
        EXPECT_NEAR(opening, tanpsi * plastic_slip, 2e-3 * tanpsi * plastic_slip) << "point " << i + 1;
    }
    // The block's balance: the base hands on the shear it lists.
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), kH - transmitted, 2e-3 * transmitted);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Runs, DilatantPad,
                         ::testing::Values(Slide{"TACT", Law{2, 10.0, 30.0, 10.0}, 1},
                                           Slide{"TACT", Law{2, 10.0, 30.0, 10.0}, 10},
                                           Slide{"TACT", Law{4, 10.0, 30.0, 10.0}, 4},
                                           Slide{"TCNL", Law{2, 10.0, 30.0, 10.0}, 4}),
                         [](const auto &info) {
                             const Slide &c = info.param;
                             return std::string(c.module) + "Law" + std::to_string(c.law.imod) + "In" +
                                    std::to_string(c.nincr);
                         });

// A taller block without tensile strength at its base (RT = 0): the push
// lifts its heel, the points left in contact slide on their limits, the
// lifted ones carry nothing, and the spring takes the rest.
class LiftingPad : public ::testing::TestWithParam<Slide> {};

TEST_P(LiftingPad, SlidesOnTheContactLeftWithTheHeelOpen) {
    const Slide &c = GetParam();
    const double tanphi = std::tan(c.law.phi * M_PI / 180.0);
    const PadCase pad = pad_case(c.module, c.law, c.nincr, 100, {}, Pad{.height = 0.75});
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * kNx)) << listing;
    double transmitted = 0.0, limits = 0.0;
    int open = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        transmitted += weight(i) * r.sigt;
        if (r.code == 0) {
            ++open;
            EXPECT_EQ(r.sign, 0.0) << "point " << i + 1;
            EXPECT_EQ(r.sigt, 0.0) << "point " << i + 1;
            continue;
        }
        EXPECT_EQ(r.code, 3) << "point " << i + 1;
        EXPECT_LE(r.sign, 0.0) << "point " << i + 1;
        limits += weight(i) * (c.law.c - r.sign * tanphi);
        EXPECT_NEAR(r.sigt, c.law.c - r.sign * tanphi, 1e-3 * c.law.c) << "point " << i + 1;
    }
    EXPECT_GE(open, 1);
    EXPECT_EQ(rows[0].code, 0) << "the heel";
    EXPECT_NEAR(transmitted, limits, 1e-4 * limits);
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), kH - limits, 2e-3 * limits);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Runs, LiftingPad,
                         ::testing::Values(Slide{"TACT", Law{2, 10.0, 30.0, 0.0, 0.0}, 1},
                                           Slide{"TACT", Law{2, 10.0, 30.0, 0.0, 0.0}, 4},
                                           Slide{"TCNL", Law{4, 10.0, 30.0, 0.0, 0.0}, 1}),
                         [](const auto &info) {
                             const Slide &c = info.param;
                             return std::string(c.module) + "Law" + std::to_string(c.law.imod) + "In" +
                                    std::to_string(c.nincr);
                         });

// Pushed at once, without tensile strength (RT = 0) and without cohesion:
// the stuck block's heel pulls at the first solution, and whatever opens,
// the points in contact slide on their limits -sn tan(phi) at the end, so
// that the base transmits N tan(phi) = 100 and the spring the rest.  On an
// even base of three elements (COERI 0.15) the heel points opened at a
// fraction of 0 and one swung between closed in tension and open, a
// sub-step of fraction 0 each time, to the bound of a thousand sub-steps
// (it ends in contact); a taller block on a base graded towards its toe
// (three elements, COERI 1.5) and one graded towards its heel (six, COERI
// 0.015, three times as tall) iterate between states whole, and converge
// taken again in parts (8 and 4) with their heels lifted.
struct LiftAtOnce {
    const char *module;
    Pad mesh;
    bool in_parts;
};

void PrintTo(const LiftAtOnce &c, std::ostream *os) {
    *os << c.module << " nx " << c.mesh.nx << " height " << c.mesh.height << " COERI " << c.mesh.coeri << " ratio "
        << c.mesh.ratio;
}

class PushedAtOnce : public ::testing::TestWithParam<LiftAtOnce> {};

TEST_P(PushedAtOnce, TheHeelLiftsAndThePointsInContactSlideOnTheirLimits) {
    const LiftAtOnce &c = GetParam();
    const Law law{2, 0.0, 30.0, 0.0, 0.0};
    const double tanphi = std::tan(M_PI / 6.0), capacity = law.normal() * tanphi;
    const PadCase pad = pad_case(c.module, law, 1, 100, {}, c.mesh);
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(listing.find("taken again in parts") != std::string::npos, c.in_parts);
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * c.mesh.nx)) << listing;
    double transmitted = 0.0, normal = 0.0;
    int open = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        transmitted += weight(i, c.mesh) * r.sigt;
        normal += weight(i, c.mesh) * r.sign;
        if (r.code == 0) {
            ++open;
            EXPECT_EQ(r.sign, 0.0) << "point " << i + 1;
            EXPECT_EQ(r.sigt, 0.0) << "point " << i + 1;
            EXPECT_GE(r.dun, -1e-6) << "point " << i + 1 << " open through the pad";
            continue;
        }
        EXPECT_EQ(r.code, 3) << "point " << i + 1;
        EXPECT_LE(r.sign, 0.0) << "point " << i + 1;
        EXPECT_NEAR(r.sigt, -r.sign * tanphi, 1e-4 * capacity) << "point " << i + 1;
    }
    EXPECT_EQ(open > 0, c.in_parts) << listing;
    EXPECT_NEAR(normal, -law.normal(), 1e-4 * law.normal());
    EXPECT_NEAR(transmitted, capacity, 1e-4 * capacity);
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), kH - transmitted, 1e-3 * capacity);
    keep_on_failure(s);
}

std::vector<LiftAtOnce> lifts_at_once() {
    std::vector<LiftAtOnce> v;
    for (const char *module : {"TACT", "TCNL"}) {
        v.push_back({module, Pad{.nx = 3, .height = 0.5, .coeri = 0.15}, false});
        v.push_back({module, Pad{.nx = 3, .height = 0.75, .coeri = 1.5, .ratio = 1.5}, true});
        v.push_back({module, Pad{.nx = 6, .height = 1.5, .coeri = 0.015, .ratio = 0.5}, true});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Runs, PushedAtOnce, ::testing::ValuesIn(lifts_at_once()), [](const auto &info) {
    const LiftAtOnce &c = info.param;
    return std::string(c.module) + "Nx" + std::to_string(c.mesh.nx) + (c.in_parts ? "InParts" : "Whole") +
           std::to_string(info.index % 3);
});

// Pushed forward, let go and pushed back, the dilatant base slides back on
// its limits, every point (one at the toe in tension, past its apex) at
// -max(0, C - sn tan(phi)); it keeps opening as it slides back, by more
// than tan(psi) times the net plastic slip.
TEST(DilatantPad, SlidesBackOnItsLimitsAndKeepsOpening) {
    const Law law{2, 10.0, 30.0, 10.0};
    const double tanphi = std::tan(M_PI / 6.0), tanpsi = std::tan(M_PI / 18.0);
    const PadCase pad = pad_case("TACT", law, 4, 100, {0.5, 1.0, 0.0, -1.0});
    const Study s = run_voran(pad.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = last_interface_table(listing);
    ASSERT_EQ(rows.size(), size_t(3 * kNx)) << listing;
    double transmitted = 0.0, limits = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow &r = rows[i];
        const double limit = std::max(0.0, law.c - r.sign * tanphi);
        transmitted += weight(i) * r.sigt;
        limits += weight(i) * limit;
        EXPECT_EQ(r.code, 4) << "point " << i + 1;
        EXPECT_NEAR(r.sigt, -limit, 1e-3 * law.c) << "point " << i + 1;
        EXPECT_GT(r.dun - r.sign / kKn, -tanpsi * (r.dut - r.sigt / kKt)) << "point " << i + 1;
    }
    EXPECT_GT(limits, 0.9 * (law.c * kL + law.normal() * tanphi));
    EXPECT_NEAR(transmitted, -limits, 1e-4 * limits);
    EXPECT_NEAR(kSpring * last_ux(listing, pad.spring_node), -kH - transmitted, 2e-3 * limits);
    keep_on_failure(s);
}

// In 3D the stiffness of a sliding point knows no direction of slide, so
// that a dilatancy angle could not open the interface: TACT and TCNL refuse
// it, naming the group and the angle; PSI = 0 runs.
TEST(DilatantCubes, A3DInterfaceRefusesItsDilatancyAngle) {
    for (const char *module : {"TACT", "TCNL"}) {
        std::string data = cube_case(0.0, 0.001, 1, std::string("IMPR\n2 2\n") + module +
                                                        "\n1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n");
        const std::string psi0 = " 1.0 0. 0. 30. 0.\n", psi10 = " 1.0 0. 0. 30. 10.\n";
        ASSERT_NE(data.find(psi0), std::string::npos);
        const Study plain = run_voran(data);
        EXPECT_EQ(plain.exit_status, 0) << module << plain.screen;
        keep_on_failure(plain);
        data.replace(data.find(psi0), psi0.size(), psi10);
        const Study s = run_voran(data);
        EXPECT_EQ(s.exit_status, 1) << module << s.screen;
        EXPECT_NE(s.read("etude_calc.mesg").find("1001"), std::string::npos) << module;
        const std::string listing = s.read("etude_calc.list");
        EXPECT_NE(listing.find("the dilatancy angle, without effect, must be 0"), std::string::npos)
            << module << listing;
        EXPECT_NE(listing.find("PSI = 1.00000E+01"), std::string::npos) << module << listing;
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
