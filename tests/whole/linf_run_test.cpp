// Whole runs of sub-module LINF of module EQUA, the static solution of the
// integral-equation method, against closed forms: the pressurised circular
// cavity and Kirsch's hole in an infinite plane-strain medium, and the
// Laplace annulus; an interior point in each.  Circles of sixteen "3S"
// boundary elements (32 nodes), one kernel point at each node; the interior
// point is a node of a small triangle of its own group, which no boundary
// element holds.  In 3D, the spherical cavity of flat triangular faces.
// Also: the TEST run, message 508, the records of the sequential results
// file, and the refusals of bad data.
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "sphere_faces.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPi = 3.141592653589793;

struct Circle {
    double radius;
    int elements;
    bool counterclockwise; // the normal (-t2, t1) then points to the centre
};

// A model of boundary circles (nodes numbered circle by circle, element k
// of a circle with the end nodes 2k - 1 and 2k + 1 and the middle node 2k)
// and a triangle of group 2 whose first node is the interior point.
struct Model {
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 3>> elements;
    int boundary_nodes = 0;

    Model(const std::vector<Circle> &circles, double px, double py) {
        for (const Circle &c : circles) {
            const int base = int(nodes.size()), nn = 2 * c.elements;
            for (int n = 0; n < nn; ++n) {
                const double a = 2.0 * kPi * n / nn * (c.counterclockwise ? 1.0 : -1.0);
                nodes.push_back({c.radius * std::cos(a), c.radius * std::sin(a)});
            }
            for (int k = 1; k <= c.elements; ++k)
                elements.push_back({base + 2 * k - 1, base + (k == c.elements ? 1 : 2 * k + 1), base + 2 * k});
        }
        boundary_nodes = int(nodes.size());
        nodes.push_back({px, py});
        nodes.push_back({px + 0.3, py});
        nodes.push_back({px + 0.15, py + 0.3});
    }
    double angle(int n) const { return std::atan2(nodes[size_t(n - 1)][1], nodes[size_t(n - 1)][0]); }

    // The data file: `boundary` and `triangle` the group lines of the two
    // groups (the triangle a "DBT3" with `scalar`, else a "MBT3"), `before`
    // the modules between ELEM and EQUA, `equa` the sub-modules.
    std::string data(const std::string &mode, const std::string &boundary, const std::string &triangle,
                     const std::string &before, const std::string &equa, bool scalar = false) const {
        std::ostringstream s;
        s.precision(17);
        s << mode << "\nCOOR\n1 0\n" << nodes.size() << " 2\n";
        for (const auto &x : nodes) s << x[0] << " " << x[1] << "\n";
        const size_t ne = elements.size();
        s << "ELEM\n1 0\n" << ne + 1 << " 2\n";
        for (size_t k = 0; k <= ne + 1; ++k) s << 1 + 3 * k << (k % 10 == 9 || k == ne + 1 ? "\n" : " ");
        for (const auto &e : elements) s << e[0] << " " << e[1] << " " << e[2] << "\n";
        s << boundary_nodes + 1 << " " << boundary_nodes + 2 << " " << boundary_nodes + 3 << "\n";
        for (size_t k = 0; k < ne; ++k) s << "FB3S" << (k % 10 == 9 ? "\n" : " ");
        s << (scalar ? "DBT3\n" : "MBT3\n");
        for (size_t k = 0; k < ne; ++k) s << "1" << (k % 10 == 9 ? "\n" : " ");
        s << "2\nbord\n" << boundary << "\npoint interieur\n" << triangle << "\n" << before << "EQUA\n" << equa
          << "STOP\n";
        return s.str();
    }
    // NOYA with one kernel point at each node but the triangle's last two,
    // in one group connected to the boundary group, with unit weights (one
    // per degree of freedom of a node of the model).
    std::string kernel_points(int components) const {
        const std::string w = components == 2 ? "1 1. 1." : "1 1.";
        return "NOYA\n2 2\n2\n" + std::to_string(boundary_nodes + 2) + " " + std::to_string(boundary_nodes + 3) +
               "\n\ngroupe\n1 0\n" + w + "\n";
    }
    std::string faces() const {
        std::string f;
        for (const auto &e : elements)
            f += std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) + "\n";
        return f;
    }
};

const std::string kElastic = "1 1 1.0 1.0E3 0.25";
const std::string kPrint = "IMPR\n2 2\n";

// The node values of a nodal print that starts after `heading`: per node
// its number and `per_node` values, up to `end`.
std::map<int, std::vector<double>> node_values(const std::string &listing, const std::string &heading,
                                               const std::string &end, int per_node) {
    std::map<int, std::vector<double>> out;
    const size_t from = listing.find(heading);
    if (from == std::string::npos) return out;
    const size_t to = listing.find(end, from + heading.size());
    std::istringstream lines(listing.substr(from, to == std::string::npos ? std::string::npos : to - from));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty() || words.size() % size_t(per_node + 1) != 0) continue;
        bool numbers = true;
        for (size_t k = 0; k < words.size(); k += size_t(per_node + 1))
            numbers = numbers && words[k].find_first_not_of("0123456789") == std::string::npos;
        if (!numbers) continue;
        for (size_t k = 0; k < words.size(); k += size_t(per_node + 1)) {
            std::vector<double> v;
            for (int c = 1; c <= per_node; ++c) v.push_back(std::stod(words[k + size_t(c)]));
            out[std::stoi(words[k])] = v;
        }
    }
    return out;
}

std::map<int, std::vector<double>> primal(const Study &s, int per_node) {
    return node_values(s.read("etude_calc.list"), "SOLUTION EN PARAMETRE PRIMAL", "SOLUTION EN PARAMETRE DUAL",
                       per_node);
}
std::map<int, std::vector<double>> dual(const Study &s, int per_node) {
    return node_values(s.read("etude_calc.list"), "SOLUTION EN PARAMETRE DUAL", "MEMORY", per_node);
}

void expect_within(double value, double expected, double relative, const std::string &what) {
    EXPECT_NEAR(value, expected, relative * std::fabs(expected)) << what;
}

// Pressure p = 1 in the hole (PUR: the tractions on the body point away
// from the centre): u_r(a) = p a^2 / (2 mu r) with mu = 400, u_theta = 0.
TEST(LinfRun, PressurisedCavity) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 16 3\n" + m.faces() + " 1.\n";
    const Study study = run_voran(m.data("EXEC", kElastic, kElastic, kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto u = primal(study, 2);
    ASSERT_EQ(u.size(), 35u) << study.read("etude_calc.list");
    for (int n = 1; n <= 32; ++n) {
        const double a = m.angle(n), ux = u.at(n)[0], uy = u.at(n)[1];
        expect_within(ux * std::cos(a) + uy * std::sin(a), 1.25e-3, 0.01, "u_r at node " + std::to_string(n));
        EXPECT_NEAR(-ux * std::sin(a) + uy * std::cos(a), 0.0, 1.25e-5) << n;
    }
    expect_within(u.at(33)[0], 6.25e-4, 0.01, "u_r at r = 2");
    EXPECT_NEAR(u.at(33)[1], 0.0, 6.25e-6);
    // The tractions, mean at each node: (cos, sin) of the node's angle.
    const auto t = dual(study, 2);
    for (int n = 1; n <= 32; ++n) {
        EXPECT_NEAR(t.at(n)[0], std::cos(m.angle(n)), 1e-4) << n;
        EXPECT_NEAR(t.at(n)[1], std::sin(m.angle(n)), 1e-4) << n;
    }
    const std::string screen = study.screen;
    EXPECT_NE(screen.find("       Temps CPU pour l'assemblage         :"), std::string::npos) << screen;
    EXPECT_NE(screen.find("       Temps CPU pour la triangularisation :"), std::string::npos);
    EXPECT_NE(screen.find("       Temps CPU pour la resolution n0     :"), std::string::npos);
    keep_on_failure(study);
}

// Kirsch's hole as the perturbation of a uniform stress 1 along x: the
// tractions (cos theta, 0) on the hole (FOS) cancel those of the uniform
// field; kappa = 3 - 4 nu = 2.
TEST(LinfRun, KirschHole) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    std::string values;
    for (const auto &e : m.elements)
        for (int n : e) {
            std::ostringstream v;
            v.precision(17);
            v << std::cos(m.angle(n)) << " 0.\n";
            values += v.str();
        }
    const std::string chaf = "CHAF\n 0\nFOS\n 16 3\n" + m.faces() + values;
    const Study study = run_voran(m.data("EXEC", kElastic, kElastic, kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto u = primal(study, 2);
    ASSERT_EQ(u.size(), 35u) << study.read("etude_calc.list");
    const double mu = 400.0, kappa = 2.0;
    for (int n = 1; n <= 32; ++n) {
        const double a = m.angle(n), ux = u.at(n)[0], uy = u.at(n)[1];
        const double ur = (1.0 + kappa * std::cos(2.0 * a)) / (4.0 * mu), ut = -kappa * std::sin(2.0 * a) / (4.0 * mu);
        EXPECT_NEAR(ux * std::cos(a) + uy * std::sin(a), ur, 0.01 * 1.875e-3) << n;
        EXPECT_NEAR(-ux * std::sin(a) + uy * std::cos(a), ut, 0.01 * 1.25e-3) << n;
    }
    // The values the closed form gives at 0, 45 and 90 degrees (nodes 1, 5, 9).
    expect_within(u.at(1)[0], 1.875e-3, 0.01, "u_r(a, 0)");
    expect_within((u.at(5)[0] + u.at(5)[1]) / std::sqrt(2.0), 6.25e-4, 0.01, "u_r(a, 45)");
    expect_within((u.at(5)[1] - u.at(5)[0]) / std::sqrt(2.0), -1.25e-3, 0.01, "u_theta(a, 45)");
    expect_within(u.at(9)[1], -6.25e-4, 0.01, "u_r(a, 90)");
    expect_within(u.at(33)[0], 1.171875e-3, 0.01, "u_r(2, 0)");
    keep_on_failure(study);
}

// The spherical cavity of radius 1 in 3D (flat "FTT3" faces, kernel type
// 2, E = 1000, nu = 0.25, mu = 400): u = e_r prescribed on the cavity gives
// u = e_r / r^2 in the solid and the traction 4 mu e_r on the cavity wall.
// The flat faces make the error of order h^2: halving the edges divides it
// by about four (4.0 % and 1.1 % of u at r = 2).
TEST(LinfRun, SphericalCavityOfFlatFaces) {
    double previous = 1.0;
    for (int refinements : {2, 3}) {
        SCOPED_TRACE(refinements);
        const SphereFaces s(refinements);
        const Study study = run_voran(s.data("EXEC", "2 1.0 1.0E3 0.25", "LINF\n2\n"));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto u = primal(study, 3);
        ASSERT_EQ(u.size(), size_t(s.interior() + 1)) << study.read("etude_calc.list");
        const auto p = SphereFaces::point();
        double error = 0.0;
        for (size_t k = 0; k < 3; ++k)
            error = std::max(error, std::fabs(u.at(s.interior())[k] - p[k] / 8.0) / 0.25);
        std::printf("sphere of %zu faces: u at r = 2 within %.3e\n", s.faces.size(), error);
        EXPECT_LT(error, previous / 3.0);
        previous = error;
        // The mean traction at each node of the cavity: radial, 1600 (16 %
        // and 6.5 % at most, at the octahedron's six vertices).
        const auto t = dual(study, 3);
        const double within = refinements == 2 ? 0.2 : 0.08;
        for (int n = 1; n <= s.boundary_nodes(); ++n) {
            const auto &x = s.nodes[size_t(n - 1)];
            double radial = 0.0, squares = 0.0;
            for (size_t k = 0; k < 3; ++k) {
                radial += t.at(n)[k] * x[k];
                squares += t.at(n)[k] * t.at(n)[k];
            }
            EXPECT_NEAR(radial, 1600.0, within * 1600.0) << n;
            EXPECT_NEAR(std::sqrt(std::max(squares - radial * radial, 0.0)), 0.0, 0.05 * 1600.0) << n;
        }
        keep_on_failure(study);
    }
    EXPECT_LT(previous, 0.02);
}

// The Laplace annulus a = 1, b = 2: T = 0 on r = a and 1 on r = b (COND);
// T = ln(r / a) / ln(b / a), normal flux magnitudes 1 / (r ln 2).  The
// system has negative pivots (its second matrix enters as -G).  The inner
// temperatures come from a first COND whose set carries a local frame (at
// an inner node, whose value 0 it does not change), the outer ones from a
// second COND: the sets are read with their frame records.
TEST(LinfRun, LaplaceAnnulus) {
    const Model m({{1.0, 16, true}, {2.0, 16, false}}, 1.5 * std::cos(0.3), 1.5 * std::sin(0.3));
    const auto set = [](int first, const char *value) {
        std::string s = "DDL\n32 32 1\n";
        for (int d = first; d < first + 32; ++d) s += std::to_string(d) + (d % 10 == 0 ? "\n" : " ");
        s += "\n";
        for (int d = 0; d < 32; ++d) s += std::string(value) + (d % 10 == 9 ? "\n" : " ");
        return s + "\n";
    };
    std::string inner = "COND\n1\n" + set(1, "0.");
    inner.replace(inner.find("32 32 1"), 7, "32 0 1");
    inner += "3\n30.\n";
    std::string outer = "COND\n1\n" + set(33, "1.");
    outer.replace(outer.find("32 32 1"), 7, "32 32 0");
    const Study study = run_voran(m.data("EXEC", "21 1 1.0", "1 1 1.0 1.0 1.0 0.0", inner + outer + kPrint,
                                         m.kernel_points(1) + "LINF\n2\n", true));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto t = primal(study, 1);
    ASSERT_EQ(t.size(), 67u) << study.read("etude_calc.list");
    expect_within(t.at(65)[0], std::log(1.5) / std::log(2.0), 0.01, "T(1.5)");
    const auto q = dual(study, 1);
    for (int n = 1; n <= 64; ++n)
        expect_within(std::fabs(q.at(n)[0]), n <= 32 ? 1.0 / std::log(2.0) : 0.5 / std::log(2.0), 0.01,
                      "flux at node " + std::to_string(n));
    keep_on_failure(study);
}

// With IPRESU = 1 (GEFI) LINF ends the sequential results file with the
// number of CHAF sets, then "DEPLA" (NDLT values on the global axes) and
// "CONTR" (cont word 1 values per element), as 4-byte reals.  Four "3S"
// elements; node 3 (at 90 degrees) has a frame turned by 30 degrees, in
// which the listing prints its values: u_r (0.5, cos 30) there, (0, u_r)
// on the file.
TEST(LinfRun, SequentialFileHoldsTheSolutionOnTheGlobalAxes) {
    const Model m({{1.0, 4, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 4 3\n" + m.faces() + " 1.\n";
    const std::string frame = "COND\n1\nREP\n1\n3\n1\n30.\n1\n";
    const Study study = run_voran(
        m.data("EXEC", kElastic, kElastic, "GEFI\n1 0\n" + frame + kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto u = primal(study, 2);
    ASSERT_EQ(u.size(), 11u) << study.read("etude_calc.list");
    const double ur = u.at(1)[0], c = std::cos(kPi / 6.0), s = std::sin(kPi / 6.0);
    EXPECT_NEAR(u.at(3)[0], s * ur, 1e-6 * ur);
    EXPECT_NEAR(u.at(3)[1], c * ur, 1e-6 * ur);
    const std::vector<std::string> records = records_of(study.read("etude_calc.resu"));
    ASSERT_GE(records.size(), 7u);
    const size_t r = records.size() - 7;
    EXPECT_EQ(records[r], be32(1));
    EXPECT_EQ(records[r + 1], header("DEPLA"));
    EXPECT_EQ(records[r + 2], be32(22));
    EXPECT_EQ(records[r + 4], header("CONTR"));
    // 12 values (3 nodes of 4 places) for each of the 5 elements.
    EXPECT_EQ(records[r + 5], be32(60));
    const auto word = [](const std::string &rec, size_t i) {
        uint32_t x = 0;
        for (int k = 0; k < 4; ++k) x = (x << 8) | static_cast<unsigned char>(rec[4 * i + size_t(k)]);
        return double(std::bit_cast<float>(x));
    };
    const std::string &depla = records[r + 3], &contr = records[r + 6];
    ASSERT_EQ(depla.size(), 88u);
    ASSERT_EQ(contr.size(), 240u);
    for (int n = 1; n <= 11; ++n) {
        const std::vector<double> g =
            n == 3 ? std::vector<double>{c * u.at(3)[0] - s * u.at(3)[1], s * u.at(3)[0] + c * u.at(3)[1]} : u.at(n);
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(word(depla, size_t(2 * (n - 1)) + k), g[k], 2e-6 * ur) << n << " " << k;
    }
    EXPECT_NEAR(word(depla, 4), 0.0, 1e-6 * ur);
    EXPECT_NEAR(word(depla, 5), ur, 1e-6 * ur);
    // Node 1 is the first node of element 1 and the second of element 4:
    // the mean of their tractions is the printed mean (1, 0); the triangle's
    // places stay 0.
    const auto t = dual(study, 2);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_NEAR((word(contr, k) + word(contr, 36 + 4 + k)) / 2.0, t.at(1)[k], 1e-5) << k;
    for (size_t k = 48; k < 60; ++k) EXPECT_EQ(word(contr, k), 0.0) << k;
    for (size_t k = 0; k < 48; k += 4) {
        EXPECT_EQ(word(contr, k + 2), 0.0);
        EXPECT_EQ(word(contr, k + 3), 0.0);
    }
    keep_on_failure(study);
}

// No kernel point, no equation: nothing assembled or solved, no first two
// CPU lines; the prints and the third CPU line still come.  A second LINF
// starts again from the condition files and gives the first one's solution.
TEST(LinfRun, NoEquationAndASecondLinf) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 16 3\n" + m.faces() + " 1.\n";
    const std::string none = "NOYA\n2 0\n0 1\n1\n\n\ngroupe\n1 0\n1 1. 1.\n";
    Study study = run_voran(m.data("EXEC", kElastic, kElastic, kPrint, chaf + none + "LINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.screen.find("Temps CPU pour l'assemblage"), std::string::npos);
    EXPECT_NE(study.screen.find("Temps CPU pour la resolution n0"), std::string::npos);
    const auto zero = primal(study, 2);
    ASSERT_EQ(zero.size(), 35u);
    EXPECT_EQ(zero.at(1)[0], 0.0);
    keep_on_failure(study);

    study = run_voran(m.data("EXEC", kElastic, kElastic, kPrint, chaf + m.kernel_points(2) + "LINF\n2\nLINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    const std::string heading = "SOLUTION EN PARAMETRE PRIMAL";
    const size_t second = l.find(heading, l.find(heading) + 1);
    ASSERT_NE(second, std::string::npos) << l;
    const auto first_run = node_values(l.substr(0, second), heading, "SOLUTION EN PARAMETRE DUAL", 2);
    const auto second_run = node_values(l.substr(second), heading, "SOLUTION EN PARAMETRE DUAL", 2);
    ASSERT_EQ(first_run.size(), 35u);
    EXPECT_EQ(first_run, second_run);
    expect_within(second_run.at(33)[0], 6.25e-4, 0.01, "u_r at r = 2, second LINF");
    keep_on_failure(study);
}

// A TEST run reads, numbers and plans, prints the storage indications and
// assembles, prints and stores nothing.
TEST(LinfRun, TestRunPrintsTheStorageIndications) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 16 3\n" + m.faces() + " 1.\n";
    const Study study =
        run_voran(m.data("TEST", kElastic, kElastic, "GEFI\n1 0\n" + kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    EXPECT_EQ(study.read("etude_calc.resu").find("DEPLA"), std::string::npos);
    EXPECT_NE(l.find("ABNALYSIS OF A LINEAR PROBLEM BY INTEGRATION"), std::string::npos) << l;
    EXPECT_NE(l.find("     INDICATIONS SUR LE DEROULEMENT DU CALCUL\n"), std::string::npos) << l;
    // 64 equations, full coupling: 64 x 63 / 2 terms a triangle, one block.
    EXPECT_NE(l.find("          LONGUEUR D UN BLOC DE RG (EN MOTS) ................=    2016\n"
                     "          NOMBRE DE BLOCS DE RG .............................=       1\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("          NOMBRE D ENREGISTREMENTS DU FICHIER   0 .............=       2\n"), std::string::npos)
        << l;
    EXPECT_EQ(l.find("SOLUTION EN PARAMETRE PRIMAL"), std::string::npos);
    EXPECT_EQ(study.screen.find("Temps CPU pour l'assemblage"), std::string::npos);
    keep_on_failure(study);
}

// A pool too small for the matrix in one block: message 508 under BLLINF,
// in a TEST run and in an EXEC run.
TEST(LinfRun, AMatrixInSeveralBlocksStopsWithMessage508) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 16 3\n" + m.faces() + " 1.\n";
    for (const std::string mode : {"TEST", "EXEC"}) {
        const Study study = run_voran_with(
            m.data(mode, kElastic, kElastic, kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"),
            {{"DEDIVA", "2500 20000\n"}});
        EXPECT_EQ(study.exit_status, 1) << mode;
        EXPECT_NE(study.screen.find("Solution with secondary storage not implemented"), std::string::npos)
            << mode << study.screen;
        EXPECT_NE(study.screen.find("STOP in BLLINF, IERRVQ = 508"), std::string::npos) << mode;
        keep_on_failure(study);
    }
}

// Bad data: an interior point on a node with a prescribed degree of
// freedom; an interior point whose node has more degrees of freedom than
// its kernel point (a scalar kernel, a node of an elastic triangle).
TEST(LinfRun, InteriorPointsThatDoNotFitAreRefused) {
    const Model m({{1.0, 16, true}}, 2.0, 0.0);
    const std::string chaf = "CHAF\n 0\nPUR\n 16 3\n" + m.faces() + " 1.\n";
    const std::string fixed = "COND\n1\nDDL\n1 0 0\n65\n0.\n";
    Study study = run_voran(m.data("EXEC", kElastic, kElastic, fixed + kPrint, chaf + m.kernel_points(2) + "LINF\n2\n"));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.list").find("Point interieur (noyau 33, noeud 33) : degre de liberte impose"),
              std::string::npos)
        << study.read("etude_calc.list");
    EXPECT_NE(study.screen.find("STOP in BLLINF, IERRVQ = 1001"), std::string::npos) << study.screen;
    keep_on_failure(study);

    const Model a({{1.0, 16, true}, {2.0, 16, false}}, 1.2, 0.3);
    study = run_voran(a.data("TEST", "21 1 1.0", kElastic, kPrint, a.kernel_points(2) + "LINF\n2\n"));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.read("etude_calc.list").find("Point interieur (noyau 65, noeud 65) : 2 degres de liberte au noeud, 1 au noyau"),
              std::string::npos)
        << study.read("etude_calc.list");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
