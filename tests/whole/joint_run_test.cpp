// Whole DUVU runs of a direct shear test on a Mohr-Coulomb joint (law 110,
// Kn = Kt = 1e5, Rt = 0, C = 10, phi = 30 degrees) between two stiff blocks:
// the lower block held, a normal pressure of 100 on the upper block (case 1),
// then a shear load T on the upper block's bottom nodes (case 2), the block
// held along the shear by springs of family 18 (total stiffness k) at the
// same nodes, so that the joint carries no moment.  The joint slides at
// T_p = (C + 100 tan phi) A = 67.735 A; beyond it the springs carry T - T_p,
// and with a dilatancy angle psi the opening grows by tan psi times the
// slip.  In plane strain with EJQ4 between MBQ4, in 3D with EJH8 between
// MTH8.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const double kTanPhi = std::tan(std::numbers::pi / 6);
const double kTp = 10.0 + 100.0 * kTanPhi; // 67.735 per unit area
constexpr double kSprings = 3.0e4;           // total spring stiffness

struct ShearBox {
    int ndim = 2;
    std::vector<std::vector<double>> x;
    struct Element {
        std::string type;
        std::vector<int> nodes;
        int group;
    };
    std::vector<Element> elements;
    std::vector<std::string> groups;
    std::vector<int> held;                  // every rank held at 0
    std::vector<int> top, bottom;           // upper block: loaded top nodes, sheared bottom nodes

    explicit ShearBox(int dim, double psi) : ndim(dim) {
        const std::string joint = "110 1 0\n1.E5 1.E5 0. 10. 30. " + std::to_string(psi);
        if (ndim == 2) {
            x = {{0, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
            elements = {{"MBQ4", {1, 2, 3, 4}, 1}, {"MBQ4", {5, 6, 7, 8}, 2}, {"EJQ4", {4, 3, 6, 5}, 3}};
            groups = {"1 1 0.0 1.0E7 0.0", "1 1 0.0 1.0E7 0.0", joint};
            held = {1, 2, 3, 4};
            top = {7, 8};
            bottom = {5, 6};
        } else {
            const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (double z : {-1.0, 0.0, 0.0, 1.0})
                for (const auto &p : square) x.push_back({p[0], p[1], z});
            elements = {{"MTH8", {1, 2, 3, 4, 5, 6, 7, 8}, 1},
                        {"MTH8", {9, 10, 11, 12, 13, 14, 15, 16}, 2},
                        {"EJH8", {5, 6, 7, 8, 9, 10, 11, 12}, 3}};
            groups = {"1 0.0 1.0E7 0.0", "1 0.0 1.0E7 0.0", joint};
            held = {1, 2, 3, 4, 5, 6, 7, 8};
            top = {13, 14, 15, 16};
            bottom = {9, 10, 11, 12};
        }
        // One-node springs on the shear direction of every sheared node.
        for (int n : bottom) elements.push_back({"RG1", {n}, 4});
        groups.push_back("1 1  1.  " + std::to_string(kSprings / double(bottom.size())));
    }

    std::string data(const std::vector<double> &shear, int imet = 1) const {
        std::ostringstream s;
        s.precision(17);
        s << "EXEC\nCOOR\n1 0\n" << x.size() << ' ' << ndim << '\n';
        for (const auto &p : x) {
            for (double v : p) s << v << ' ';
            s << '\n';
        }
        s << "ELEM\n1 0\n" << elements.size() << ' ' << groups.size() << "\n1";
        int next = 1;
        for (const auto &e : elements) s << ' ' << (next += int(e.nodes.size()));
        s << '\n';
        for (const auto &e : elements) {
            for (int n : e.nodes) s << n << ' ';
            s << '\n';
        }
        for (const auto &e : elements) s << e.type << '\n';
        for (const auto &e : elements) s << e.group << '\n';
        for (size_t g = 0; g < groups.size(); ++g) s << "group " << g + 1 << '\n' << groups[g] << '\n';
        s << "COND\n1\nIMP\n";
        for (int rank = 1; rank <= ndim; ++rank) {
            s << "2\n" << held.size();
            for (int n : held) s << ' ' << n;
            s << '\n' << rank << '\n';
            for (size_t k = 0; k < held.size(); ++k) s << "0. ";
            s << '\n';
        }
        s << "0\n";
        // Case 1: the normal pressure 100 on the top; case 2: T = 1.
        const auto nodal = [&](const std::vector<int> &nodes, int rank, double total) {
            s << "CHAR\n1\nSOL\n0\n2\n" << nodes.size();
            for (int n : nodes) s << ' ' << n;
            s << '\n' << rank << '\n';
            for (size_t k = 0; k < nodes.size(); ++k) s << total / double(nodes.size()) << ' ';
            s << "\n0\n";
        };
        nodal(top, ndim, -100.0);
        nodal(bottom, 1, 1.0);
        s << "IMPR\n2 2\nDUVU\n1\n" << shear.size() << " 400 1.E-8\n" << imet << '\n';
        for (size_t k = 0; k < shear.size(); ++k) s << "1. ";
        s << '\n';
        for (double t : shear) s << t << ' ';
        s << "\nSTOP\n";
        return s.str();
    }
};

// Every table of nodal values of the listing, in order: node -> values.
std::vector<std::map<int, std::vector<double>>> nodal_tables(const std::string &listing, int per_node) {
    std::vector<std::map<int, std::vector<double>>> out;
    const std::string heading = "PARAMETERS VALUES";
    for (size_t at = listing.find(heading); at != std::string::npos;
         at = listing.find(heading, listing.find('\n', at))) {
        std::istringstream in(listing.substr(at));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::map<int, std::vector<double>> table;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            int node = 0;
            bool any = false;
            while (l >> node) {
                std::vector<double> v(static_cast<size_t>(per_node));
                for (double &d : v) l >> d;
                table[node] = v;
                any = true;
            }
            if (!any && !table.empty()) break;
        }
        out.push_back(table);
    }
    return out;
}

// The joint's state codes of every stored result set ("2D State of
// contact" or "3D State of contact"), first value of its block.
std::vector<float> joint_states(const Rsv4File &f, const std::string &title) {
    std::vector<float> out;
    for (const Rsv4Set &set : f.sets)
        for (const Rsv4Block &b : set.blocks)
            if (b.title() == title && !b.values.empty()) out.push_back(b.values[0]);
    return out;
}

struct Case {
    int ndim;
    const char *title;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.title; }

class DirectShear : public ::testing::TestWithParam<Case> {};

TEST_P(DirectShear, SlidesAtTheMohrCoulombLimitAndTheSpringsTakeTheRest) {
    const Case c = GetParam();
    ShearBox box(c.ndim, 0.0);
    // Below T_p: 0.5 and 0.9 T_p; sliding: 1.5 and 2 T_p.
    const std::vector<double> t = {0.5 * kTp, 0.9 * kTp, 1.5 * kTp, 2.0 * kTp};
    const Study study = run_voran(box.data(t));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto tables = nodal_tables(listing, c.ndim);
    ASSERT_EQ(tables.size(), t.size()) << listing;
    for (size_t i = 0; i < t.size(); ++i) {
        double slip = 0.0;
        for (int n : box.bottom) slip += tables[i].at(n)[0] / double(box.bottom.size());
        const double spring = kSprings * slip;
        // Elastic: the joint (Kt A = 1e5) and the springs share T.
        const double expected = t[i] < kTp ? t[i] * kSprings / (kSprings + 1.0e5) : t[i] - kTp;
        EXPECT_NEAR(spring, expected, 0.01 * expected) << "increment " << i + 1;
        // The normal pressure closes the joint by 100 / Kn.
        for (int n : box.bottom) EXPECT_NEAR(tables[i].at(n)[size_t(c.ndim - 1)], -1.0e-3, 1e-7);
    }
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(joint_states(f, c.title), (std::vector<float>{1, 1, 3, 3}));
    keep_on_failure(study);
}

TEST_P(DirectShear, DilatancyOpensTheJointByTanPsiTimesTheSlip) {
    const Case c = GetParam();
    const double psi = 10.0;
    ShearBox box(c.ndim, psi);
    const std::vector<double> t = {0.5 * kTp, 1.5 * kTp, 2.0 * kTp, 2.5 * kTp};
    const Study study = run_voran(box.data(t));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_tables(study.read("etude_calc.list"), c.ndim);
    ASSERT_EQ(tables.size(), t.size());
    const int n = box.bottom[0];
    const double tan_psi = std::tan(psi * std::numbers::pi / 180);
    for (size_t i = 2; i < t.size(); ++i) {
        const double slip = tables[i].at(n)[0] - tables[i - 1].at(n)[0];
        const double opening = tables[i].at(n)[size_t(c.ndim - 1)] - tables[i - 1].at(n)[size_t(c.ndim - 1)];
        EXPECT_GT(slip, 0.0);
        EXPECT_NEAR(opening / slip, tan_psi, 0.02 * tan_psi) << "increment " << i + 1;
    }
    keep_on_failure(study);
}

// The same slip under the initial-stress, tangent and whole-step methods
// (the accelerated methods need the accelerator past the fifth iteration).
TEST_P(DirectShear, SlidesAlikeUnderEveryDuvuMethod) {
    const Case c = GetParam();
    ShearBox box(c.ndim, 0.0);
    const std::vector<double> t = {0.5 * kTp, 1.5 * kTp, 2.0 * kTp};
    for (const int imet : {1, 2, 101}) {
        SCOPED_TRACE(imet);
        const Study study = run_voran(box.data(t, imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto tables = nodal_tables(study.read("etude_calc.list"), c.ndim);
        ASSERT_EQ(tables.size(), t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            double slip = 0.0;
            for (int n : box.bottom) slip += tables[i].at(n)[0] / double(box.bottom.size());
            const double expected = t[i] < kTp ? t[i] * kSprings / (kSprings + 1.0e5) : t[i] - kTp;
            EXPECT_NEAR(kSprings * slip, expected, 0.01 * expected) << "increment " << i + 1;
            for (int n : box.bottom) EXPECT_NEAR(tables[i].at(n)[size_t(c.ndim - 1)], -1.0e-3, 1e-7);
        }
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(Joints, DirectShear,
                         ::testing::Values(Case{2, "2D State of contact"}, Case{3, "3D State of contact"}),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             return i.param.ndim == 2 ? std::string("PlaneStrainEJQ4") : std::string("SolidEJH8");
                         });

} // namespace
} // namespace voran::whole
