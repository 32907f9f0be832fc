// Whole LINE runs of the inclusions with friction against closed forms: the
// pull-out of a nail (a bar of 20 KRB2 with its displacements held and a
// load on its head slip: s(x) = P cosh(lambda (L - x)) / (EA lambda sinh
// lambda L)), the same with a tip element of stiffness EA lambda at its end
// (s = P / (EA lambda) exp(-lambda x)), reversed, as KRB3, as KRT2 along a
// space diagonal and as KWB2; a soil column stiffened by bonded bars along
// its sides; a cantilever of KWB2 under a tip load; a space cantilever of
// KWT2 with a frame on a node; the element prints; and the refusals of
// interaction laws 11 and 12 for bars.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// The point lines of a bar element's print: four values each (normal
// force, plastic strain, interaction force, plastic slip); empty when the
// element's block is not found.
std::vector<std::vector<double>> bar_points(const std::string &listing, int element, int points) {
    std::vector<std::vector<double>> out;
    const std::string head = " element barre" + std::string(13 - std::to_string(element).size(), ' ') +
                             std::to_string(element) + "\n";
    std::size_t at = listing.find(head);
    if (at == std::string::npos) return out;
    at += head.size();
    for (int p = 1; p <= points; ++p) {
        const std::size_t end = listing.find('\n', at);
        if (end == std::string::npos) return {};
        std::istringstream line(listing.substr(at + 25, end - at - 25));
        std::vector<double> v(4);
        for (double &x : v) line >> x;
        out.push_back(v);
        at = end + 1;
    }
    return out;
}

const char *const kRun = "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\ncho.bin\nSTOP\n";

// One COND or CHAR block item: rank `rank` of every listed node := value.
struct Item {
    int rank;
    std::vector<int> nodes;
    double value;
};
std::string block(const std::vector<Item> &items) {
    std::string s;
    for (const Item &it : items) {
        std::vector<int> list{static_cast<int>(it.nodes.size())};
        list.insert(list.end(), it.nodes.begin(), it.nodes.end());
        s += "2\n" + ints(list) + std::to_string(it.rank) + "\n";
        for (size_t k = 0; k < it.nodes.size(); ++k) s += real(it.value) + "\n";
    }
    return s + "0\n";
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

constexpr double kLength = 10.0, kEA = 1.0e5, kCi = 1.0e3, kLoad = 100.0;
const double kLambda = std::sqrt(kCi / kEA);

// The nail: 21 nodes along direction `dir` (2 or 3 components), elements
// of 2 or 3 nodes, optionally reversed, optionally with a tip at the end.
struct Nail {
    std::string type = "KRB2";
    std::vector<double> dir{1.0, 0.0};
    bool reversed = false, tip = false;

    int ndim() const { return static_cast<int>(dir.size()); }
    int ndn() const { return 3 * ndim() - 2; }
    int per_element() const { return type[3] == '3' ? 3 : 2; }

    std::string data() const {
        const int nnt = 21;
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " " + std::to_string(ndim()) + "\n";
        for (int i = 0; i < nnt; ++i) {
            for (double c : dir) s += real(kLength * i / 20.0 * c) + " ";
            s += "\n";
        }
        std::vector<int> pnte{1}, nte, groups;
        std::string types;
        const int step = per_element() - 1;
        for (int first = 1; first < nnt; first += step) {
            std::vector<int> nodes{first, first + step};
            if (reversed) std::swap(nodes[0], nodes[1]);
            if (step == 2) nodes.push_back(first + 1);
            nte.insert(nte.end(), nodes.begin(), nodes.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += type + "\n";
            groups.push_back(1);
        }
        if (tip) {
            nte.push_back(nnt);
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += "KPP1\n";
            groups.push_back(2);
        }
        s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " " + (tip ? "2" : "1") + "\n" + ints(pnte) + ints(nte) +
             types + ints(groups);
        if (type[1] == 'W')
            s += "nail\n1 0. " + real(kEA) + " 0. 1. 0. 1. 0.\n1 " + real(kCi) + "\n";
        else
            s += "nail\n1 " + real(kEA) + " 1.\n1 " + real(kCi) + "\n";
        if (tip) s += "tip\n1 " + real(kEA * kLambda) + "\n";
        std::vector<Item> held;
        for (int r = 1; r < ndn(); ++r) held.push_back({r, range(1, nnt), 0.0});
        s += "COND\n1\nIMP\n" + block(held) + "CHAR\n1\nSOL\n0\n" + block({{ndn(), {1}, kLoad}}) + kRun;
        return s;
    }
};

std::vector<double> slips(const Study &study, int ndn) {
    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
    std::vector<double> s;
    for (size_t i = 0; i + static_cast<size_t>(ndn) <= u.size(); i += static_cast<size_t>(ndn))
        s.push_back(u[i + static_cast<size_t>(ndn) - 1]);
    return s;
}

void expect_slips(const Nail &nail, const double (&expected)[3]) {
    const Study study = run_voran(nail.data());
    ASSERT_EQ(study.exit_status, 0) << nail.type << nail.reversed << study.screen;
    const std::vector<double> s = slips(study, nail.ndn());
    ASSERT_EQ(s.size(), 21u);
    EXPECT_NEAR(s[0], expected[0], 1e-3 * expected[0]) << nail.type << nail.reversed;
    EXPECT_NEAR(s[10], expected[1], 1e-3 * expected[1]) << nail.type;
    EXPECT_NEAR(s[20], expected[2], 1e-3 * expected[2]) << nail.type;
    keep_on_failure(study);
}

TEST(FrictionInclusionRuns, PullOutOfANailFollowsTheHyperbolicProfile) {
    const double a = kLoad / (kEA * kLambda * std::sinh(kLambda * kLength));
    const double expected[3] = {a * std::cosh(kLambda * kLength), a * std::cosh(kLambda * kLength / 2), a};
    EXPECT_NEAR(expected[0], 0.013130, 1e-6);
    const double d = 1.0 / std::sqrt(3.0);
    const Nail nails[] = {
        {"KRB2", {1.0, 0.0}, false, false},
        {"KRB2", {1.0, 0.0}, true, false},
        {"KRB3", {1.0, 0.0}, false, false},
        {"KRT2", {d, d, d}, false, false},
        {"KWB2", {1.0, 0.0}, false, false},
    };
    for (const Nail &n : nails) expect_slips(n, expected);
}

// The nail in DUVU with an elastoplastic interface of limit p2 = 5 kN/m:
// the head force can rise up to p2 L = 50 kN; 47.5 kN converges, 52.5 kN
// ends the run with message 200.
TEST(FrictionInclusionRuns, PullOutInDuvuIsBoundedByTheInterfaceLimit) {
    for (int imet : {1, 2}) {
        for (double head : {47.5, 52.5}) {
            std::string data = Nail{}.data();
            data.replace(data.find("1 " + real(kCi) + "\n"), 2 + real(kCi).size() + 1, "2 " + real(kCi) + " 5.\n");
            std::vector<double> factors;
            for (int i = 1; i <= 10; ++i) factors.push_back(head / kLoad * i / 10.0);
            data.replace(data.find("LINE\n1\n0 0\nCHO\n2\ncho.bin\n"), 30,
                         "DUVU\n1\n10 200 1.E-6\n" + std::to_string(imet) + "\n" + line_of(factors));
            const Study study = run_voran(data);
            if (head < 50.0) {
                EXPECT_EQ(study.exit_status, 0) << imet << " " << head << study.screen;
            } else {
                EXPECT_EQ(study.exit_status, 2) << imet << " " << head << study.screen;
                EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n") << imet;
            }
            keep_on_failure(study);
        }
    }
}

TEST(FrictionInclusionRuns, TipElementMakesTheNailSemiInfinite) {
    const double p = kLoad / (kEA * kLambda);
    const double expected[3] = {p, p * std::exp(-kLambda * kLength / 2), p * std::exp(-kLambda * kLength)};
    const double d = 1.0 / std::sqrt(3.0);
    const Nail nails[] = {
        {"KRB2", {1.0, 0.0}, false, true},
        {"KRB2", {1.0, 0.0}, true, true},
        {"KRB3", {1.0, 0.0}, false, true},
        {"KRT2", {d, d, d}, false, true},
        {"KWB2", {1.0, 0.0}, false, true},
    };
    for (const Nail &n : nails) expect_slips(n, expected);
}

// A soil column of 4 MBQ4 (1 m wide, 2 m high, E = 1e4, nu = 0), its sides
// held in x, under 100 kPa on its top; with bonded bars along both sides
// (EA = 5e3 each) the settlement is q W H / (E W + sum EA).
std::string column(bool bars) {
    std::string s = "EXEC\nCOOR\n1 0\n10 2\n";
    for (int k = 0; k <= 4; ++k) s += "0. " + real(0.5 * k) + "  1. " + real(0.5 * k) + "\n";
    std::vector<int> pnte{1}, nte, groups;
    std::string types;
    for (int k = 0; k < 4; ++k) {
        const int a = 2 * k + 1;
        nte.insert(nte.end(), {a, a + 1, a + 3, a + 2});
        pnte.push_back(static_cast<int>(nte.size()) + 1);
        types += "MBQ4\n";
        groups.push_back(1);
    }
    if (bars)
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 4; ++k) {
                nte.insert(nte.end(), {2 * k + 1 + side, 2 * k + 3 + side});
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                types += "KRB2\n";
                groups.push_back(2);
            }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " " + (bars ? "2" : "1") + "\n" + ints(pnte) + ints(nte) +
         types + ints(groups) + "soil\n1 1 0. 1.E4 0.\n";
    if (bars) s += "bars\n1 5.E3 1.\n1 1.E8\n";
    std::vector<Item> held{{1, range(1, 10), 0.0}, {2, {1, 2}, 0.0}};
    if (bars) held.push_back({3, range(1, 10), 0.0});
    s += "COND\n1\nIMP\n" + block(held) + "CHAR\n1\nSOL\n0\n" + block({{2, {9, 10}, -50.0}}) + kRun;
    return s;
}

TEST(FrictionInclusionRuns, BondedBarsStiffenASoilColumn) {
    for (bool bars : {true, false}) {
        const Study study = run_voran(column(bars));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
        const size_t ndn = bars ? 4 : 2;
        ASSERT_EQ(u.size(), 10 * ndn);
        const double settlement = bars ? 0.0100 : 0.0200;
        for (size_t node : {8u, 9u}) EXPECT_NEAR(-u[node * ndn + 1], settlement, 1e-3 * settlement) << bars;
        keep_on_failure(study);
    }
}

TEST(FrictionInclusionRuns, CantileverOfBeamsWithFriction) {
    const int n = 10;
    std::string s = "EXEC\nCOOR\n1 0\n11 2\n";
    for (int i = 0; i <= n; ++i) s += real(0.2 * i) + " 0.\n";
    std::vector<int> pnte{1}, nte, groups;
    std::string types;
    for (int i = 1; i <= n; ++i) {
        nte.insert(nte.end(), {i, i + 1});
        pnte.push_back(static_cast<int>(nte.size()) + 1);
        types += "KWB2\n";
        groups.push_back(1);
    }
    s += "ELEM\n1 0\n10 1\n" + ints(pnte) + ints(nte) + types + ints(groups) +
         "pile\n1 0. 2000. 0. 1. 0. 1. 0.\n1 1.E3\n";
    s += "COND\n1\nIMP\n" + block({{1, {1}, 0.0}, {2, {1}, 0.0}, {3, {1}, 0.0}}) + "CHAR\n1\nSOL\n0\n" +
         block({{2, {11}, 1.0}}) + kRun;
    const Study study = run_voran(s);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
    ASSERT_EQ(u.size(), 44u);
    const double exact = 1.0 * 8.0 / (3.0 * 2000.0);
    EXPECT_NEAR(u[40 + 1], exact, 5e-3 * exact);
    EXPECT_NEAR(exact, 1.3333e-3, 1e-7);
    // The beam table and the point lines of a beam with friction.
    const std::string l = study.read("etude_calc.list");
    EXPECT_TRUE(has(l, "element de poutre avec frottement")) << l;
    EXPECT_TRUE(has(l, "DANS LA BARRE     DE LA BARRE      D INTERACTION      PLASTIQUE"));
    keep_on_failure(study);
}

// A space cantilever of 10 KWT2 (x from 0 to 2) clamped at node 1 under a
// tip force and a twisting moment, with and without a frame turned by (30,
// 20) degrees on its free middle node 6: the results file holds the same
// values, that node's rotations turned back to the global axes with its
// displacements (the nodes of seven degrees of freedom carry rotations too).
TEST(FrictionInclusionRuns, SpaceBeamsWithFrictionGiveTheirResultsOnTheGlobalAxes) {
    const auto data = [](bool framed) {
        std::string s = "EXEC\nCOOR\n1 0\n11 3\n";
        for (int i = 0; i <= 10; ++i) s += real(0.2 * i) + " 0. 0.\n";
        std::vector<int> pnte{1}, nte;
        std::string types;
        for (int i = 1; i <= 10; ++i) {
            nte.insert(nte.end(), {i, i + 1});
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += "KWT2\n";
        }
        s += "ELEM\n1 0\n10 1\n" + ints(pnte) + ints(nte) + types + ints(std::vector<int>(10, 1)) +
             "pile\n1\n0. 2000. 0.3 1. 0. 0. 0.5 1. 2. 0. 0. 0. 0. 0. 1. 0.\n1 1.E3\n";
        s += "COND\n1\n";
        if (framed) s += "REP\n1\n6\n1\n30. 20.\n1\n";
        std::vector<Item> clamp;
        for (int r = 1; r <= 6; ++r) clamp.push_back({r, {1}, 0.0});
        s += "IMP\n" + block(clamp) + "CHAR\n1\nSOL\n0\n" + block({{2, {11}, 1.0}, {3, {11}, -0.5}, {4, {11}, 0.3}});
        return s + "GEFI\n1 0\n" + kRun;
    };
    const Study plain = run_voran(data(false)), framed = run_voran(data(true));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    ASSERT_EQ(framed.exit_status, 0) << framed.screen;
    const Rsv4File a = read_rsv4(plain.read("etude_calc.rsv4")), b = read_rsv4(framed.read("etude_calc.rsv4"));
    ASSERT_TRUE(a.ok && b.ok);
    ASSERT_EQ(a.sets.size(), b.sets.size());
    ASSERT_FALSE(a.sets.empty());
    double largest = 0.0;
    for (size_t s = 0; s < a.sets.size(); ++s) {
        ASSERT_EQ(a.sets[s].blocks.size(), b.sets[s].blocks.size());
        for (size_t k = 0; k < a.sets[s].blocks.size(); ++k) {
            const std::vector<float> &x = a.sets[s].blocks[k].values, &y = b.sets[s].blocks[k].values;
            ASSERT_EQ(x.size(), y.size());
            for (size_t i = 0; i < x.size(); ++i) {
                largest = std::max(largest, std::fabs(double(x[i])));
                EXPECT_NEAR(y[i], x[i], 1e-5 * (1.0 + std::fabs(x[i]))) << a.sets[s].blocks[k].title() << " " << i;
            }
        }
    }
    EXPECT_GT(largest, 1e-3);
    keep_on_failure(plain);
    keep_on_failure(framed);
}

TEST(FrictionInclusionRuns, BarAndTipElementPrints) {
    Nail nail{"KRB3", {1.0, 0.0}, false, true};
    const Study study = run_voran(nail.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    EXPECT_TRUE(has(l, "     RESULTATS COMPLEMENTAIRES POUR LES ELEMENTS DU GROUPE      2 (FAMILLE 436 : ELTS DE "
                       "POINTE  POUR BARRES FROTTANTES\n     " +
                           std::string(118, '-')))
        << l;
    EXPECT_TRUE(has(l, std::string(35, ' ') + "FORCE              GLISSEMENT\n" + std::string(35, ' ') +
                           "D INTERACTION      PLASTIQUE\n"))
        << l;
    EXPECT_TRUE(has(l, std::string(35, ' ') + "EFFORT NORMAL     DEF PLAST.       FORCE              GLISSEMENT\n"));
    // Three point lines of four values for a KRB3, one of two for the tip;
    // without a state vector the interaction columns read 0.  The normal
    // force of the semi-infinite nail, N = EA s' = -P exp(-lambda x), at
    // the ends x = 0 and 1 and the middle of element 1.
    const std::string zero = "     0.0000000E+00";
    const std::vector<std::vector<double>> points = bar_points(l, 1, 3);
    ASSERT_EQ(points.size(), 3u) << l;
    const double x[3] = {0.0, 1.0, 0.5};
    for (int p = 0; p < 3; ++p) {
        const double n = -kLoad * std::exp(-kLambda * x[p]);
        EXPECT_NEAR(points[size_t(p)][0], n, 2e-3 * kLoad) << p + 1;
        for (int k = 1; k < 4; ++k) EXPECT_EQ(points[size_t(p)][size_t(k)], 0.0) << p + 1;
    }
    EXPECT_TRUE(has(l, "element de pointe           11\n          POINT INT no  1     " + zero + zero + "\n")) << l;
    keep_on_failure(study);
}

TEST(FrictionInclusionRuns, InteractionLawsOfAVolumeFractionAreRefusedForBars) {
    for (const char *law : {"11 1.E3 0.1", "12 1.E3 0.1"}) {
        std::string data = Nail{}.data();
        const std::string from = "1 " + real(kCi) + "\n";
        data.replace(data.find(from), from.size(), std::string(law) + "\n");
        const Study study = run_voran(data);
        EXPECT_EQ(study.exit_status, 1) << law;
        EXPECT_TRUE(has(study.screen + study.read("etude_calc.list"), "ICINT")) << study.screen;
        keep_on_failure(study);
    }
}

// A bar whose first two nodes coincide has no axis: the group reader
// refuses it, naming the element.
TEST(FrictionInclusionRuns, BarWithoutAnAxisIsRefused) {
    std::string data = Nail{}.data();
    const std::string second = real(0.5) + " " + real(0.0) + " \n";
    data.replace(data.find(second), second.size(), real(0.0) + " " + real(0.0) + " \n");
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_TRUE(has(study.read("etude_calc.mesg"), "700")) << study.read("etude_calc.mesg");
    keep_on_failure(study);
}

// A group of two-node bars prints two point lines per element: the bar's
// constant normal force EA (s(0.5) - s(0)) / 0.5 of the hyperbolic slip
// profile at both, 0 in the other columns.
TEST(FrictionInclusionRuns, TwoNodeBarsPrintTwoPointLines) {
    const Study study = run_voran(Nail{}.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    const std::vector<std::vector<double>> points = bar_points(l, 1, 2);
    ASSERT_EQ(points.size(), 2u) << l;
    const double a = kLoad / (kLambda * std::sinh(kLambda * kLength));
    const double n = a * (std::cosh(kLambda * (kLength - 0.5)) - std::cosh(kLambda * kLength)) / 0.5;
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(points[size_t(p)][0], n, 1e-3 * kLoad) << p + 1;
        for (int k = 1; k < 4; ++k) EXPECT_EQ(points[size_t(p)][size_t(k)], 0.0) << p + 1;
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
