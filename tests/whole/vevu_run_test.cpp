// Whole runs of module VEVU (conjugate gradient on the row-compressed
// storage) against module LINE on the same models: a plane-strain plate and a
// 3D block of hexahedra, each with a non-zero prescribed displacement and two
// load cases, under every preconditioner.  The displacements must be LINE's
// to the digits of the listing, the reactions must balance the loads, and the
// listing must show the recommended and the chosen method and the storage
// report.  Also: loads and prescribed displacement scaled by 1e-12 and 1e12,
// a tolerance the iteration cannot meet (reported, last iterate kept), a
// TEST run, and the refused OMEGA and IPREC values.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A structured grid of nx x ny (x nz) cells of MBQ4 or MTH8 with slightly
// moved interior nodes; base y = 0 on rollers, node 1 fixed, the last node
// of the base given a prescribed horizontal displacement.
struct Model {
    int ndim = 2, nx = 6, ny = 3, nz = 1;
    int node(int i, int j, int k = 0) const { return (k * (ny + 1) + j) * (nx + 1) + i + 1; }
    int nnt() const { return (nx + 1) * (ny + 1) * (ndim == 3 ? nz + 1 : 1); }
};

std::string coordinates(const Model &m) {
    std::ostringstream s;
    s.precision(12);
    const int kz = m.ndim == 3 ? m.nz : 0;
    for (int k = 0; k <= kz; ++k)
        for (int j = 0; j <= m.ny; ++j)
            for (int i = 0; i <= m.nx; ++i) {
                const bool inner = i > 0 && i < m.nx && j > 0 && j < m.ny;
                const double x = i + (inner ? 0.1 * ((i * 7 + j * 3 + k) % 5) - 0.2 : 0.0);
                const double y = j + (inner ? 0.1 * ((i * 5 + j * 3 + k) % 3) - 0.1 : 0.0);
                s << x << ' ' << y;
                if (m.ndim == 3) s << ' ' << k;
                s << '\n';
            }
    return s.str();
}

std::string model_data(const Model &m) {
    std::ostringstream d;
    d << "COOR\n1 0\n" << m.nnt() << ' ' << m.ndim << '\n' << coordinates(m);
    std::vector<std::vector<int>> elements;
    for (int k = 0; k < (m.ndim == 3 ? m.nz : 1); ++k)
        for (int j = 0; j < m.ny; ++j)
            for (int i = 0; i < m.nx; ++i) {
                std::vector<int> e{m.node(i, j, k), m.node(i + 1, j, k), m.node(i + 1, j + 1, k),
                                   m.node(i, j + 1, k)};
                if (m.ndim == 3)
                    for (int c = 0; c < 4; ++c) e.push_back(e[static_cast<size_t>(c)] + (m.nx + 1) * (m.ny + 1));
                elements.push_back(e);
            }
    const int nelt = static_cast<int>(elements.size()), per = m.ndim == 3 ? 8 : 4;
    d << "ELEM\n1 0\n" << nelt << " 1\n";
    for (int e = 0; e <= nelt; ++e) d << per * e + 1 << (e % 10 == 9 || e == nelt ? '\n' : ' ');
    for (const auto &e : elements) {
        for (int n : e) d << n << ' ';
        d << '\n';
    }
    for (int e = 0; e < nelt; ++e) d << (m.ndim == 3 ? "MTH8" : "MBQ4") << (e % 8 == 7 || e == nelt - 1 ? '\n' : ' ');
    for (int e = 0; e < nelt; ++e) d << 1 << (e % 10 == 9 || e == nelt - 1 ? '\n' : ' ');
    d << "solid group 1\n" << (m.ndim == 3 ? "1 0.0 1000. 0.25" : "1 1 0.0 1000. 0.25") << '\n';
    return d.str();
}

// IMP groups: the base on rollers (vertical 0), node 1 fixed (and, in 3D,
// the out-of-plane component of the base fixed), the last node of the base
// moved by 0.01 horizontally.
std::string cond_data(const Model &m, double moved = 0.01) {
    std::vector<int> base;
    const int kz = m.ndim == 3 ? m.nz : 0;
    for (int k = 0; k <= kz; ++k)
        for (int i = 0; i <= m.nx; ++i) base.push_back(m.node(i, 0, k));
    auto list = [](const std::vector<int> &nodes) {
        std::ostringstream s;
        s << nodes.size();
        for (int n : nodes) s << ' ' << n;
        return s.str() + "\n";
    };
    auto values = [](size_t count, double v) {
        std::ostringstream s;
        for (size_t k = 0; k < count; ++k) s << v << (k + 1 == count ? '\n' : ' ');
        return s.str();
    };
    std::ostringstream d;
    d << "COND\n1\nIMP\n";
    d << "2\n" << list({1}) << "1\n0.\n";
    d << "2\n" << list({m.node(m.nx, 0)}) << "1\n" << moved << "\n";
    d << "2\n" << list(base) << "2\n" << values(base.size(), 0.0);
    if (m.ndim == 3) d << "2\n" << list(base) << "3\n" << values(base.size(), 0.0);
    d << "0\n";
    return d.str();
}

// Case 1: a vertical point load on the middle of the top; case 2: a
// horizontal and a vertical load on the top corner.
std::string load_data(const Model &m, double scale = 1.0) {
    const int top_mid = m.node(m.nx / 2, m.ny), corner = m.node(m.nx, m.ny);
    std::ostringstream d;
    d.precision(17);
    d << "CHAR\n1\nSOL\n0\n2\n1 " << top_mid << "\n2\n" << -50. * scale << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n1 " << corner << "\n1\n" << 20. * scale << "\n2\n1 " << corner << "\n2\n"
      << -30. * scale << "\n0\n";
    return d.str();
}

std::string study_data(const Model &m, const std::string &module, const std::string &run = "EXEC") {
    return run + "\n" + model_data(m) + cond_data(m) + load_data(m) + "IMPR\n2 2\n" + module + "STOP\n";
}

const std::string kLine = "LINE\n1\n0 0\n";

std::string vevu(const std::string &eps, const std::string &options, int mexe = 1) {
    return "VEVU\n" + std::to_string(mexe) + "\n" + eps + "\n" + options;
}

struct Results {
    std::vector<ListingCase> cases;
    std::string listing;
    int exit_status = -1;
    Study study;
    // Keeps the study's directory when the test has failed.
    ~Results() {
        if (!study.dir.empty()) keep_on_failure(study);
    }
};

Results run(const Model &m, const std::string &module) {
    Results r;
    r.study = run_voran(study_data(m, module));
    r.exit_status = r.study.exit_status;
    r.listing = r.study.read("etude_calc.list");
    r.cases = read_listing_cases(r.listing, m.ndim);
    EXPECT_EQ(r.exit_status, 0) << r.study.screen;
    return r;
}

// LINE's solution of a model, computed once per model.
const Results &reference(const Model &m) {
    static std::map<int, Results> done;
    auto it = done.find(m.ndim);
    if (it == done.end()) it = done.emplace(m.ndim, run(m, kLine)).first;
    return it->second;
}

int count_of(const std::string &text, const std::string &piece) {
    int n = 0;
    for (size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

// Displacements equal within `tol` of the largest one; reactions equal to
// LINE's and their totals balancing the applied loads.
void expect_same_solution(const Results &got, const Results &ref, double tol) {
    ASSERT_EQ(got.cases.size(), 2u);
    ASSERT_EQ(ref.cases.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        const ListingCase &a = got.cases[c], &b = ref.cases[c];
        ASSERT_EQ(a.displacements.size(), b.displacements.size());
        double largest = 0.0;
        for (const auto &[n, u] : b.displacements)
            for (double v : u) largest = std::max(largest, std::fabs(v));
        for (const auto &[n, u] : b.displacements) {
            ASSERT_TRUE(a.displacements.count(n)) << "node " << n;
            for (size_t d = 0; d < u.size(); ++d)
                EXPECT_NEAR(a.displacements.at(n)[d], u[d], tol * largest) << "case " << c + 1 << " node " << n;
        }
        ASSERT_EQ(a.reaction_sums.size(), b.reaction_sums.size());
        for (size_t d = 0; d < b.reaction_sums.size(); ++d) {
            const double scale = std::max(1.0, std::fabs(b.reaction_sums[d][0]) + std::fabs(b.reaction_sums[d][1]));
            EXPECT_NEAR(a.reaction_sums[d][2], b.reaction_sums[d][2], 1e-4 * scale) << "component " << d + 1;
        }
    }
    // The vertical reactions carry the vertical loads: 50, then 30.
    EXPECT_NEAR(got.cases[0].reaction_sums[1][2], 50.0, 1e-3);
    EXPECT_NEAR(got.cases[1].reaction_sums[1][2], 30.0, 1e-3);
    // The horizontal ones carry 0, then -20 (with the forces of the
    // prescribed displacement, which the supports take back).
    EXPECT_NEAR(got.cases[0].reaction_sums[0][2], 0.0, 1e-3);
    EXPECT_NEAR(got.cases[1].reaction_sums[0][2], -20.0, 1e-3);
}

struct Method {
    const char *name;
    const char *options;
    const char *title; // printed after "Chosen method :"; empty for none
    int matrices;
    const char *eps; // without a preconditioner the plate needs every one of its NEQ + 1 iterations for 1e-10
};

const Method kMethods[] = {
    {"NoPreconditioner", "", "", 1, "1.E-9"},
    {"Diagonal", "PCD\n1\n", "PRECONDITIONING of the DIAGONAL", 1, "1.E-10"},
    {"IncompleteCholesky", "PCD\n2\n0.1\n", "PRECONDITIONING by INCOMPLETE CHOLESKY", 2, "1.E-10"},
    {"Ssor", "PCD\n3\n1.2\n", "PRECONDITIONING by SSOR, OMEGA = 1.200", 1, "1.E-10"},
};

class VevuMethods : public ::testing::TestWithParam<std::tuple<int, Method>> {};

TEST_P(VevuMethods, GiveTheDisplacementsOfLine) {
    Model m;
    m.ndim = std::get<0>(GetParam());
    if (m.ndim == 3) {
        m.nx = 4;
        m.ny = 2;
        m.nz = 2;
    }
    const Method &method = std::get<1>(GetParam());
    const Results &ref = reference(m);
    const Results got = run(m, vevu(method.eps, method.options));
    expect_same_solution(got, ref, 1e-6);

    const std::string &l = got.listing;
    EXPECT_NE(l.find("ESOLUTION OF A LINEAR PROBLEM BY CONJUGATE GRADIENT METHOD"), std::string::npos);
    EXPECT_NE(l.find(" Recommended method :"), std::string::npos);
    EXPECT_NE(l.find("          Grad./Sol0 = 1/"), std::string::npos);
    const size_t chosen = l.find(" Chosen method :");
    ASSERT_NE(chosen, std::string::npos);
    if (*method.title != '\0') {
        EXPECT_NE(l.find(std::string("          ") + method.title, chosen), std::string::npos);
    }
    EXPECT_EQ(count_of(l, "Value of stop criterion"), 2);
    EXPECT_EQ(count_of(l, "Delta_Sup        Residual         ||p||"), 2);
    EXPECT_EQ(l.find("NO CONVERGENCE"), std::string::npos);
    EXPECT_NE(l.find("SOLUTION number"), std::string::npos);
    // Storage report: one matrix, or two with the incomplete factor.
    if (method.matrices == 1) {
        EXPECT_NE(l.find("ONE MATRIX IN MEMORY"), std::string::npos);
    } else {
        EXPECT_NE(l.find("Storage of 2 matrices in memory"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(PlaneAndSolid, VevuMethods, ::testing::Combine(::testing::Values(2, 3), ::testing::ValuesIn(kMethods)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Method>> &i) {
                             return std::string(std::get<0>(i.param) == 3 ? "Solid" : "Plane") +
                                    std::get<1>(i.param).name;
                         });

// The storage report gives NNZ, the coupled pairs of equations: all free
// components of two nodes of one element (or of one node) are coupled.
TEST(Vevu, StorageReportCountsTheCoupledPairs) {
    Model m;
    const Results got = run(m, vevu("1.E-8", "PCD\n1\n"));
    auto free_of = [&](int i, int j) {
        if (j > 0) return 2;
        return i == 0 || i == m.nx ? 0 : 1; // base: vertical fixed; node 1 and the moved node: both
    };
    long nnz = 0;
    for (int j = 0; j <= m.ny; ++j)
        for (int i = 0; i <= m.nx; ++i) {
            const int f = free_of(i, j);
            nnz += f * (f - 1) / 2;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int i2 = i + di, j2 = j + dj;
                    if (i2 < 0 || i2 > m.nx || j2 < 0 || j2 > m.ny) continue;
                    if (m.node(i2, j2) > m.node(i, j)) nnz += long(f) * free_of(i2, j2);
                }
        }
    const size_t at = got.listing.find("Number of words of the matrix");
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(got.listing.substr(got.listing.find('=', at) + 1));
    long words = 0;
    in >> words;
    EXPECT_EQ(words, nnz);
}

// EPS = 1e-300 cannot be met: after NEQ + 1 iterations each case reports
// the non-convergence and goes on with its last iterate, which is by then
// the solution.
// The iteration cap (NEQ + 1) reached: reported, the last iterate kept as
// the results, and the run ends with the non-convergence status (200, exit
// 2).
TEST(Vevu, NonConvergenceIsReportedAndTheLastIterateKept) {
    Model m;
    Results got;
    got.study = run_voran(study_data(m, vevu("1.E-300", "PCD\n1\n")));
    got.listing = got.study.read("etude_calc.list");
    got.cases = read_listing_cases(got.listing, m.ndim);
    EXPECT_EQ(got.study.exit_status, 2) << got.study.screen;
    EXPECT_EQ(std::atoi(got.study.read("etude_calc.mesg").c_str()), 200);
    EXPECT_EQ(count_of(got.listing, "* * NO CONVERGENCE * *"), 2);
    expect_same_solution(got, reference(m), 1e-6);
}

// A cantilever of two materials 1e6 apart (the left half of the plate 1e6
// times stiffer, no preconditioner), its base clamped, under a tip load:
// the iterations meet the cap of NEQ + 1 and the run ends with status 200.
// The same plate without any support (a free body) is named singular (100,
// exit 1) where the iterations resolve its stiffness, as they do with one
// material, under PCD 0 and PCD 1: a direction of no stiffness is met
// instead of handing on a huge rigid motion as the answer.  With the
// contrast and no preconditioner the cap comes first: NEQ + 1 iterations
// tell that free body neither by their directions (the extreme Ritz values
// of the iterations are the clamped plate's, about 12 and 3.7e9) nor by the
// growth of the iterate (2.05e-2 against 2.04e-2), and the cap's 200 is its
// only sound verdict.
TEST(Vevu, AStiffnessContrastEndsUnconvergedAndAFreeBodyIsNamedSingular) {
    Model m;
    m.nx = 8;
    m.ny = 2;
    const auto plate = [&](const char *stiff) {
        std::string data = model_data(m);
        // Two groups: the elements of the left half in group 2.
        const std::string head = " 1\n", count = "\n" + std::to_string(m.nx * m.ny) + head;
        const size_t at = data.find(count);
        if (at == std::string::npos) return std::string();
        data.replace(at, count.size(), "\n" + std::to_string(m.nx * m.ny) + " 2\n");
        std::ostringstream g;
        const int nelt = m.nx * m.ny;
        for (int e = 0; e < nelt; ++e) g << ((e % m.nx) < m.nx / 2 ? 2 : 1) << (e % 10 == 9 || e == nelt - 1 ? '\n' : ' ');
        size_t first = data.rfind("MBQ4");
        first = data.find('\n', first) + 1;
        return data.substr(0, first) + g.str() + "solid group 1\n1 1 0.0 1000. 0.25\nsolid group 2\n1 1 0.0 " + stiff +
               " 0.25\n";
    };
    const std::string contrast = plate("1.E9"), one_material = plate("1000.");
    ASSERT_FALSE(contrast.empty());
    std::vector<int> base;
    for (int j = 0; j <= m.ny; ++j) base.push_back(m.node(0, j));
    std::ostringstream cond;
    cond << "COND\n0\nNUL\n2\n" << base.size();
    for (int n : base) cond << ' ' << n;
    cond << "\n1 1\n0\n";
    const std::string load = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(m.node(m.nx, m.ny)) + "\n2\n-1.\n0\n";
    const Study clamped =
        run_voran("EXEC\n" + contrast + cond.str() + load + "IMPR\n2 2\n" + vevu("1.E-10", "PCD\n0\n") + "STOP\n");
    EXPECT_EQ(clamped.exit_status, 2) << clamped.screen;
    EXPECT_EQ(std::atoi(clamped.read("etude_calc.mesg").c_str()), 200);
    EXPECT_EQ(count_of(clamped.read("etude_calc.list"), "* * NO CONVERGENCE * *"), 1);
    keep_on_failure(clamped);
    for (const char *pcd : {"0", "1"}) {
        SCOPED_TRACE(pcd);
        const Study free = run_voran("EXEC\n" + one_material + load + "IMPR\n2 2\n" +
                                     vevu("1.E-10", std::string("PCD\n") + pcd + "\n") + "STOP\n");
        EXPECT_EQ(free.exit_status, 1) << free.screen;
        EXPECT_EQ(std::atoi(free.read("etude_calc.mesg").c_str()), 100);
        EXPECT_NE(free.screen.find("the model is singular or not positive definite"), std::string::npos)
            << free.screen;
        keep_on_failure(free);
    }
    const Study capped = run_voran("EXEC\n" + contrast + load + "IMPR\n2 2\n" + vevu("1.E-10", "PCD\n0\n") + "STOP\n");
    EXPECT_EQ(capped.exit_status, 2) << capped.screen;
    EXPECT_EQ(std::atoi(capped.read("etude_calc.mesg").c_str()), 200);
    EXPECT_EQ(count_of(capped.read("etude_calc.list"), "* * NO CONVERGENCE * *"), 1);
    keep_on_failure(capped);
}

// Loads and prescribed displacement scaled by 1e-12 and by 1e12, solved by
// LINE and by VEVU under every preconditioner in one run: the stop test
// follows the size of the load, so VEVU gives LINE's displacements.
TEST(Vevu, ScaledLoadsAndPrescribedValuesGiveTheDisplacementsOfLine) {
    Model m;
    for (double factor : {1e-12, 1e12}) {
        SCOPED_TRACE(factor);
        std::string modules = kLine;
        for (const Method &method : kMethods) modules += vevu(method.eps, method.options);
        Results got;
        got.study = run_voran("EXEC\n" + model_data(m) + cond_data(m, 0.01 * factor) + load_data(m, factor) +
                              "IMPR\n2 2\n" + modules + "STOP\n");
        ASSERT_EQ(got.study.exit_status, 0) << got.study.screen;
        got.listing = got.study.read("etude_calc.list");
        EXPECT_EQ(got.listing.find("NO CONVERGENCE"), std::string::npos);
        got.cases = read_listing_cases(got.listing, m.ndim);
        ASSERT_EQ(got.cases.size(), 2 * (1 + std::size(kMethods)));
        for (size_t c = 0; c < 2; ++c) {
            const ListingCase &line = got.cases[c];
            double largest = 0.0;
            for (const auto &[n, u] : line.displacements)
                for (double v : u) largest = std::max(largest, std::fabs(v));
            EXPECT_GT(largest, 0.0);
            for (size_t k = 1; k <= std::size(kMethods); ++k) {
                const ListingCase &cg = got.cases[2 * k + c];
                for (const auto &[n, u] : line.displacements)
                    for (size_t d = 0; d < u.size(); ++d)
                        EXPECT_NEAR(cg.displacements.at(n)[d], u[d], 1e-6 * largest)
                            << kMethods[k - 1].name << " case " << c + 1 << " node " << n;
            }
        }
    }
}

// MEXE = 0: no iteration table and no reactions, the threshold still printed.
TEST(Vevu, MexeZeroPrintsTheThresholdOnly) {
    Model m;
    Study s = run_voran(study_data(m, vevu("1.E-10", "PCD\n2\n0.\n", 0)));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count_of(l, "Value of stop criterion"), 2);
    EXPECT_EQ(l.find("Delta_Sup"), std::string::npos);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "VEVU");
    EXPECT_EQ(f.sets.size(), 2u);
    keep_on_failure(s);
}

// No load case and no non-zero prescribed value: one case with a zero
// right-hand side, solved without any iteration (nothing printed for it)
// into a zero displacement field.
TEST(Vevu, NoLoadCaseGivesTheZeroSolutionWithoutIterating) {
    Model m;
    Study s = run_voran("EXEC\n" + model_data(m) + cond_data(m, 0.0) + "IMPR\n2 2\n" + vevu("1.E-10", "PCD\n1\n") +
                        "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(l.find("Value of stop criterion"), std::string::npos);
    EXPECT_NE(l.find("SOLUTION number 1"), std::string::npos);
    const auto cases = read_listing_cases(l, 2);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].displacements.size(), size_t(m.nnt()));
    for (const auto &[n, u] : cases[0].displacements)
        for (double v : u) EXPECT_EQ(v, 0.0) << "node " << n;
    keep_on_failure(s);
}

// A TEST run builds the structure and reports it, and solves nothing.
TEST(Vevu, TestRunPrintsTheRecommendationAndTheStorageOnly) {
    Model m;
    Study s = run_voran(study_data(m, vevu("1.E-10", "PCD\n2\n0.1\n"), "TEST"));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_NE(l.find(" Recommended method :"), std::string::npos);
    EXPECT_NE(l.find("MANAGEMENT OF GLOBAL MATRICES"), std::string::npos);
    EXPECT_EQ(l.find("Chosen method"), std::string::npos);
    EXPECT_EQ(l.find("Value of stop criterion"), std::string::npos);
    keep_on_failure(s);
}

// Two VEVU modules and a LINE after them in one data file: each starts
// afresh, and LINE after VEVU still finds its skyline storage.
TEST(Vevu, RunsTwiceAndLeavesTheSkylineToLine) {
    Model m;
    const Results got = run(m, vevu("1.E-10", "PCD\n3\n0.9\n") + vevu("1.E-10", "PCD\n2\n0.\n") + kLine);
    ASSERT_EQ(got.cases.size(), 6u);
    const Results &ref = reference(m);
    for (size_t first : {size_t(0), size_t(2), size_t(4)}) {
        Results part;
        part.cases = {got.cases[first], got.cases[first + 1]};
        expect_same_solution(part, ref, 1e-6);
    }
}

struct Refused {
    const char *name;
    const char *options;
    const char *text;
};

class VevuRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(VevuRefuses, StopsWithItsMessage) {
    Model m;
    Study s = run_voran(study_data(m, vevu("1.E-10", GetParam().options)));
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_NE(s.read("etude_calc.list").find(GetParam().text), std::string::npos) << s.read("etude_calc.list");
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Values, VevuRefuses,
    ::testing::Values(Refused{"OmegaTwo", "PCD\n3\n2.0\n", "0. < OMEGA < 2. must be satisfied"},
                      Refused{"OmegaZero", "PCD\n3\n0.\n", "0. < OMEGA < 2. must be satisfied"},
                      Refused{"UnknownPreconditioner", "PCD\n5\n", "IPREC"}),
    [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran::whole
