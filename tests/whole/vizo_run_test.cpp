// Module VIZO on strips of DBQ4 elements 10 long (100 elements) with
// constant tables, capacity C = 1 and diffusivity D = 1: a concentration
// c0 = 1 leached through the face x = 0 held at 0 follows c = erf(x / 2
// sqrt(t)) and loses 2 C c0 sqrt(t / pi) per unit area of face; the strip
// cut at x = 5 and tied by relation elements gives the uncut profile;
// methods P, N and M agree; the sub-steps grow by at most 1.5 and end at the
// time points; the blocks give the in-memory values; modules each with its
// own data, those after the first finding the model's condition set; the
// refused data.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Model 90, two-point tables: KX = KY = 1, C = 1, F = 1, no source; the
// diffusion function phi(u) = u on [0, 200].
const std::string kPorous = "90 1\n2\n1. 1. 0. 1. 1. 0.\n0 0 0\n0. 200.\n0. 200.";

// A relation group of family 99, kind 2: u(J2) = u(J1) on [0, 2], J1 the
// element's node `j1`.
std::string equality(int j1) { return "2\n1 1\n" + std::to_string(j1) + ' ' + std::to_string(3 - j1) + "\n2\n0. 2.\n0. 2."; }

const RectangleMesh kStrip = RectangleMesh(0.0, 10.0, 100, 0.0, 0.05, 1, false);

std::vector<int> face(const RectangleMesh &m, double x) {
    return m.nodes_where([x](const Node &p) { return std::fabs(p.x - x) < 1e-12; });
}

// A VIZO module: MEXE, the method, NITER and TOL, ICONDM, DCO, NFLU,
// NPAS1 = steps + 1, T0 (0 unless given) and the step lengths, then the
// option blocks.
std::string vizo(char method, int niter, double tol, double dco, const std::vector<double> &steps,
                 const std::string &options, int nflu = 0, double t0 = 0.0) {
    std::ostringstream d;
    d << "VIZO\n0\n" << method << '\n' << niter << ' ' << real(tol) << "\n0\n" << real(dco) << '\n' << nflu
      << '\n' << steps.size() + 1 << '\n' << real(t0);
    for (size_t k = 0; k < steps.size(); ++k) d << (k % 10 == 9 ? '\n' : ' ') << real(steps[k]);
    d << '\n' << options;
    return d.str();
}

// The uncut strip, the face x = 0 held at 0.
std::string uncut_model() {
    return model_records(kStrip.coordinates(), 2, kStrip.elements(), {kPorous}, {{face(kStrip, 0.0), 0.0}});
}

// The strip cut at x = 5 into two meshes of 50 cells, the nodes of the right
// half numbered after those of the left; RM elements tie each node of the
// cut on the left to its partner on the right.
struct CutStrip {
    RectangleMesh left = RectangleMesh(0.0, 5.0, 50, 0.0, 0.05, 1, false);
    RectangleMesh right = RectangleMesh(5.0, 10.0, 50, 0.0, 0.05, 1, false);
    std::vector<Node> nodes() const {
        std::vector<Node> all = left.nodes;
        all.insert(all.end(), right.nodes.begin(), right.nodes.end());
        return all;
    }
    std::string data(int j1) const {
        const int offset = int(left.nodes.size());
        std::vector<std::array<double, 3>> xyz;
        for (const Node &n : nodes()) xyz.push_back({n.x, n.y, 0.0});
        std::vector<MeshElement> elements = left.elements();
        for (MeshElement e : right.elements()) {
            for (int &n : e.nodes) n += offset;
            elements.push_back(e);
        }
        for (int a : face(left, 5.0))
            for (int b : face(right, 5.0))
                if (left.nodes[size_t(a - 1)].y == right.nodes[size_t(b - 1)].y)
                    elements.push_back({{a, b + offset}, "RM", 2});
        return model_records(xyz, 2, elements, {kPorous, equality(j1)}, {{face(left, 0.0), 0.0}});
    }
};

// The nodal values of the STK file of a run.
std::vector<double> final_state(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    return records.empty() ? std::vector<double>{} : reals_of(records[0]);
}

// The nodal values stored at time point `step` (one group, in node order).
std::vector<float> stored_values(const Study &s, int step) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "TimeStep" && set.number() == step) {
            const Rsv4Block *b = set.find("NodesByGroup", 1);
            if (b != nullptr) return b->values;
        }
    return {};
}

// The value at (x, 0) among values listed in the order of `nodes`.
template <class T> double value_at(const std::vector<Node> &nodes, const std::vector<T> &u, double x) {
    for (size_t k = 0; k < nodes.size(); ++k)
        if (std::fabs(nodes[k].x - x) < 1e-9 && nodes[k].y == 0.0) return double(u.at(k));
    ADD_FAILURE() << "no node at " << x;
    return 0.0;
}

// The mass balances printed after the steps, by step number.
std::map<int, double> mass_balances(const std::string &listing) {
    std::map<int, double> out;
    const std::string heading = "(PAS DE TEMPS NO:", label = "Bilan de masse (generalise) :";
    for (size_t at = listing.find(heading); at != std::string::npos; at = listing.find(heading, at + 1)) {
        const int step = std::stoi(listing.substr(at + heading.size(), 6));
        const size_t m = listing.find(label, at);
        const size_t next = listing.find(heading, at + 1);
        if (m != std::string::npos && m < next) out[step] = std::stod(listing.substr(m + label.size(), 15));
    }
    return out;
}

const std::vector<double> kHundredSteps(100, 0.01);

TEST(VizoRun, LeachedProfileFollowsTheErrorFunctionAndTheMassBalance) {
    const Study s = run_voran("EXEC\n" + uncut_model() + vizo('P', 10, 1e-8, 0.5, kHundredSteps, "INI\n0\n1\n1.\n") +
                              "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    struct Point {
        int step;
        double x, c;
    };
    for (const Point &p : {Point{25, 0.5, 0.5205}, Point{25, 1.0, 0.8427}, Point{100, 0.5, 0.2763},
                           Point{100, 1.0, 0.5205}, Point{100, 2.0, 0.8427}}) {
        const std::vector<float> u = stored_values(s, p.step);
        ASSERT_GE(u.size(), kStrip.nodes.size()) << p.step;
        EXPECT_NEAR(value_at(kStrip.nodes, u, p.x), p.c, 0.01) << "step " << p.step << " x " << p.x;
    }
    // The leached mass per unit area of face, C c0 times the area less the
    // balance over the face width, against 2 C c0 sqrt(D t / pi).
    const std::map<int, double> balance = mass_balances(s.read("etude_calc.list"));
    ASSERT_EQ(balance.size(), 100u);
    for (const auto &[step, leached] : {std::pair<int, double>{25, 0.5642}, {100, 1.1284}}) {
        const double area = 10.0 * 0.05;
        EXPECT_NEAR((area - balance.at(step)) / 0.05, leached, 0.02 * leached) << step;
    }
    keep_on_failure(s);
}

// A face x = 0 exchanging with an outside at 100 (h = 2, exchange elements
// under ENL, through a constant table or the constant coefficient of law
// 1), from c = 0: c = 100 [erfc(x / 2 sqrt(t)) - exp(h x + h^2 t)
// erfc(x / 2 sqrt(t) + h sqrt(t))].
class VizoRobinFace : public ::testing::TestWithParam<const char *> {};

TEST_P(VizoRobinFace, UnderAnExchangeFunction) {
    const RectangleMesh m(0.0, 6.0, 60, 0.0, 0.05, 1, false);
    std::vector<MeshElement> elements = m.elements();
    elements.push_back({face(m, 0.0), "EB2", 2});
    std::string outside = "ENL\n2";
    for (int j = 0; j <= 100; ++j) outside += " 100.";
    const Study s = run_voran("EXEC\n" + mesh_records(m.coordinates(), 2, elements, {kPorous, GetParam()}) +
                              vizo('N', 10, 1e-6, 0.5, kHundredSteps, outside + "\n", 1) + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto answer = [](double x, double t) {
        const double h = 2.0, a = x / (2.0 * std::sqrt(t));
        return 100.0 * (std::erfc(a) - std::exp(h * x + h * h * t) * std::erfc(a + h * std::sqrt(t)));
    };
    for (const auto &[step, x] : {std::pair<int, double>{25, 0.0}, {100, 0.0}, {25, 0.5}, {100, 0.5}}) {
        const std::vector<float> u = stored_values(s, step);
        ASSERT_GE(u.size(), m.nodes.size()) << step;
        EXPECT_NEAR(value_at(m.nodes, u, x), answer(x, 0.01 * step), 1.0) << "step " << step << " x " << x;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(VizoRun, VizoRobinFace, ::testing::Values("3 1 2. 2 -1.E3 1. 1.E3 1.", "1 1 2."),
                         [](const auto &info) { return info.index == 0 ? "ConstantTable" : "ConstantCoefficient"; });

// The final state of a run of `steps` under the given method and model.
std::vector<double> final_profile(const std::string &model, char method, double tol,
                                  const std::vector<double> &steps, const std::string &extra = "") {
    const Study s = run_voran("EXEC\n" + model + vizo(method, 10, tol, 0.5, steps, "INI\n0\n1\n1.\nSTK\nend.stk\n") +
                              extra + "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << method << s.screen;
    std::vector<double> u = final_state(s, "end.stk");
    EXPECT_FALSE(u.empty()) << method;
    keep_on_failure(s);
    return u;
}

TEST(VizoRun, RelationElementsTieTheCutStrip) {
    const std::vector<double> uncut = final_profile(uncut_model(), 'P', 1e-10, kHundredSteps);
    ASSERT_EQ(uncut.size(), kStrip.nodes.size());
    const CutStrip cut;
    for (int j1 : {1, 2}) {
        const std::vector<double> u = final_profile(cut.data(j1), 'P', 1e-10, kHundredSteps);
        ASSERT_EQ(u.size(), cut.nodes().size()) << j1;
        for (const Node &n : kStrip.nodes) {
            if (n.y != 0.0) continue;
            // Both sides of the cut at x = 5.
            std::vector<double> values;
            const std::vector<Node> nodes = cut.nodes();
            for (size_t k = 0; k < nodes.size(); ++k)
                if (std::fabs(nodes[k].x - n.x) < 1e-9 && nodes[k].y == 0.0) values.push_back(u[k]);
            ASSERT_FALSE(values.empty()) << n.x;
            for (double v : values) EXPECT_NEAR(v, value_at(kStrip.nodes, uncut, n.x), 1e-4) << "J1 " << j1 << " x " << n.x;
        }
        // The cut lies where the profile still moves.
        EXPECT_LT(value_at(cut.nodes(), u, 2.0), 0.9);
    }
}

TEST(VizoRun, MethodsAgree) {
    const double tol = 1e-7;
    const std::vector<double> steps(25, 0.01);
    const std::vector<double> p = final_profile(uncut_model(), 'P', tol, steps);
    ASSERT_EQ(p.size(), kStrip.nodes.size());
    for (char method : {'N', 'M'}) {
        const std::vector<double> u = final_profile(uncut_model(), method, tol, steps);
        ASSERT_EQ(u.size(), p.size()) << method;
        for (size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], p[k], 10 * tol) << method << k;
    }
}

// After a short first step, a step of 1 starts with the carried sub-step
// 0.01: the sub-steps grow by at most 1.5 and the last ends at t = 1.01.
TEST(VizoRun, SubStepsGrowByAtMostHalfAndEndAtTheTimePoint) {
    const Study s = run_voran("EXEC\n" + uncut_model() + vizo('P', 10, 1e-8, 0.05, {0.01, 1.0}, "INI\n0\n1\n1.\n") +
                              "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::string label = "Calcul intermediaire : DT,TEMPS =";
    std::vector<std::pair<double, double>> sub; // (h, t)
    for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1)) {
        std::istringstream in(listing.substr(at + label.size(), 24));
        double h = 0, t = 0;
        in >> h >> t;
        sub.emplace_back(h, t);
    }
    ASSERT_GT(sub.size(), 3u);
    EXPECT_NEAR(sub.front().first, 0.01, 1e-6);
    for (size_t k = 1; k < sub.size(); ++k) {
        EXPECT_LE(sub[k].first, 1.5 * sub[k - 1].first * (1 + 1e-4)) << k;
        EXPECT_NEAR(sub[k].second, sub[k - 1].second + sub[k].first, 1e-4 * sub[k].second) << k;
    }
    EXPECT_LT(sub.back().second, 1.01);
    EXPECT_NE(listing.find("RESULTATS A L'INSTANT             1.01000    (PAS DE TEMPS NO:     2)"),
              std::string::npos);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    keep_on_failure(s);
}

// The sub-steps of a listing: (h, t) of each "Calcul intermediaire" line.
std::vector<std::pair<double, double>> sub_steps(const std::string &listing) {
    const std::string label = "Calcul intermediaire : DT,TEMPS =";
    std::vector<std::pair<double, double>> sub;
    for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1)) {
        std::istringstream in(listing.substr(at + label.size(), 24));
        double h = 0, t = 0;
        in >> h >> t;
        sub.emplace_back(h, t);
    }
    return sub;
}

// The steps 0.01, 0.49 and 0.5 in one run, or the first two with STK and
// the third from t = 0.5 with INI 3 on that file, in one data file and in
// separate runs: the restarted step starts with the sub-step the first part
// ended with, and takes the whole run's sub-steps (lengths and times),
// values and time; its STK file is the whole run's.
TEST(VizoRun, StepAfterTheRestartTakesTheWholeRunsSubSteps) {
    const RestartRuns r = run_stopped_and_restarted(
        {"EXEC\n" + uncut_model(), vizo('P', 10, 1e-8, 0.05, {0.01, 0.49, 0.5}, "INI\n0\n1\n1.\nSTK\nend.stk\n"),
         vizo('P', 10, 1e-8, 0.05, {0.01, 0.49}, "INI\n0\n1\n1.\nSTK\nhalf.stk\n"),
         vizo('P', 10, 1e-8, 0.05, {0.5}, "INI\n0\n3\nhalf.stk\nSTK\nend.stk\n", 0, 0.5), "", "half.stk"});
    ASSERT_TRUE(r.ok);
    expect_results_as_whole(r, true);
    ASSERT_EQ(read_rsv4(r.whole.read("etude_calc.rsv4")).sets.size(), 4u);
    EXPECT_FLOAT_EQ(read_rsv4(r.second.read("etude_calc.rsv4")).sets.back().head.v[0], 1.0f);
    // The sub-steps of the third step: those after t = 0.5 (in the cut
    // run's listing, those of its last module).
    auto after_half = [](const std::vector<std::pair<double, double>> &all) {
        std::vector<std::pair<double, double>> out;
        for (auto [h, t] : all)
            if (t > 0.5 + 1e-9) out.emplace_back(h, t);
        return out;
    };
    const auto sw = after_half(sub_steps(r.whole.read("etude_calc.list")));
    ASSERT_GT(sw.size(), 5u);
    const std::vector<double> a = final_state(r.whole, "end.stk");
    ASSERT_EQ(a.size(), kStrip.nodes.size());
    for (const Study *cut : {&r.together, &r.second}) {
        EXPECT_EQ(after_half(sub_steps(cut->read("etude_calc.list"))), sw);
        const std::vector<double> b = final_state(*cut, "end.stk");
        ASSERT_EQ(b.size(), a.size());
        for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(b[k], a[k], 1e-12) << k;
    }
    keep_on_failure(r);
}

// The blocks on the work file (a pool of 40 words) give the values of the
// matrix in memory; with relation elements the blocks are refused.
TEST(VizoRun, BlocksGiveTheInMemoryValues) {
    const std::string data = "EXEC\n" + uncut_model() + vizo('N', 10, 1e-8, 0.5, std::vector<double>(10, 0.01),
                                                               "INI\n0\n1\n1.\n") + "STOP\n";
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const Study blocks = run_voran_with(data, {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(blocks.read("etude_calc.rsv4"), memory.read("etude_calc.rsv4"));
    keep_on_failure(memory);
    keep_on_failure(blocks);

    const Study tied = run_voran_with("EXEC\n" + CutStrip().data(1) +
                                          vizo('P', 10, 1e-8, 0.5, {0.01}, "INI\n0\n1\n1.\n") + "STOP\n",
                                      {{"DEDIVA", "40 20000\n"}});
    EXPECT_NE(tied.exit_status, 0);
    EXPECT_NE(tied.read("etude_calc.list").find("--> Augmenter LVA dans DEDIVA pour un calcul"), std::string::npos)
        << tied.screen;
    keep_on_failure(tied);
}

// Three modules, each with its own step table and initial state (the
// second by groups), without a COND of their own: the second and the third
// find the condition set the first found, the face x = 0 held at 0, and
// leach from it (c = 2 erf(x / 2 sqrt(t)) away from the face after one
// step of 0.05; the third from 3 over two steps of 0.02), the far end
// untouched.
TEST(VizoRun, EachModuleReadsItsOwnDataAndFindsTheModelsConditionSet) {
    const Study s = run_voran("EXEC\n" + uncut_model() +
                              vizo('P', 10, 1e-8, 0.5, {0.01, 0.01}, "INI\n0\n1\n1.\nSTK\na.stk\n") +
                              vizo('N', 10, 1e-8, 0.5, {0.05}, "INI\n0\n2\n1 1 2.\nSTK\nb.stk\n") +
                              vizo('N', 10, 1e-8, 0.5, {0.02, 0.02}, "INI\n0\n1\n3.\nSTK\nc.stk\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> a = final_state(s, "a.stk"), b = final_state(s, "b.stk"), c = final_state(s, "c.stk");
    ASSERT_EQ(a.size(), kStrip.nodes.size());
    ASSERT_EQ(b.size(), kStrip.nodes.size());
    ASSERT_EQ(c.size(), kStrip.nodes.size());
    EXPECT_NEAR(value_at(kStrip.nodes, a, 0.0), 0.0, 1e-8);
    EXPECT_LT(value_at(kStrip.nodes, a, 0.1), 0.6);
    const std::vector<std::pair<const std::vector<double> *, double>> later{{&b, 2.0}, {&c, 3.0}};
    for (const auto &[u, c0] : later) {
        EXPECT_NEAR(value_at(kStrip.nodes, *u, 0.0), 0.0, 1e-8 * c0);
        EXPECT_GT(value_at(kStrip.nodes, *u, 0.1), 0.0);
        EXPECT_LT(value_at(kStrip.nodes, *u, 0.1), c0 * 0.8);
        EXPECT_NEAR(value_at(kStrip.nodes, *u, 10.0), c0, 1e-6 * c0);
    }
    keep_on_failure(s);
}

// One time point: no step, the initial state (the face at 0, elsewhere c0)
// stored without a "TimeStep" set in a file flagged steady, and written to
// the STK file.
TEST(VizoRun, OneTimePointStoresTheInitialStateOnly) {
    const Study s = run_voran("EXEC\n" + uncut_model() + vizo('P', 10, 1e-8, 0.5, {}, "INI\n0\n1\n1.\nSTK\nend.stk\n") +
                              "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = final_state(s, "end.stk");
    ASSERT_EQ(u.size(), kStrip.nodes.size());
    for (size_t k = 0; k < u.size(); ++k) EXPECT_EQ(u[k], kStrip.nodes[k].x == 0.0 ? 0.0 : 1.0) << k;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1], "VIZO SteadyState");
    for (const Rsv4Set &set : f.sets) EXPECT_NE(set.type(), "TimeStep");
    EXPECT_EQ(count(s.read("etude_calc.list"), "ITERATION N0:"), 0);
    keep_on_failure(s);
}

// A sub-step that never converges (TOL 0) stops after 30 halvings.
TEST(VizoRun, HalvingsOfASubStepAreBounded) {
    const Study s = run_voran("EXEC\n" + uncut_model() + vizo('P', 1, 0.0, 0.5, {0.01}, "INI\n0\n1\n1.\n") +
                              "STOP\n");
    EXPECT_NE(s.exit_status, 0);
    EXPECT_EQ(count(s.read("etude_calc.list"), "Non convergence des calculs"), 30);
    EXPECT_NE(s.screen.find("does not converge"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// A sub-step carried from a step of 1e-14 into a step of 1 that does not
// converge stops at its first halving: it is already below 1e-12 of the
// step.  (The first step has no load: its increment is exactly 0.)
TEST(VizoRun, SubStepBelowItsFloorStops) {
    const Study s = run_voran("EXEC\n" + uncut_model() + "CHAR\n1\nDVU\n1 1 1.\n" +
                              vizo('P', 1, 1e-300, 0.5, {1e-14, 1.0}, "INI\n0\n1\n0.\nCFT\n0. 0. 1.\n") + "STOP\n");
    EXPECT_NE(s.exit_status, 0);
    EXPECT_EQ(count(s.read("etude_calc.list"), "Non convergence des calculs"), 1);
    EXPECT_NE(s.screen.find("does not converge"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// DCO = 1e-14 shrinks the first sub-step of a step of 1 below 1e-12 of the
// step: the run stops instead of crawling.
TEST(VizoRun, SubStepShrunkBelowItsFloorByTheGrowthRuleStops) {
    const Study s = run_voran("EXEC\n" + uncut_model() + vizo('P', 10, 1e-8, 1e-14, {0.01, 1.0}, "INI\n0\n1\n1.\n") +
                              "STOP\n");
    EXPECT_NE(s.exit_status, 0);
    EXPECT_EQ(count(s.read("etude_calc.list"), "Calcul intermediaire"), 1);
    EXPECT_NE(s.screen.find("falls below 1E-12 times the step"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// The data that stop the run.
// INI 3 on a file that is not a storage file of this model: empty, of a
// strip of 50 cells, or the restart file of RODO (records with a count):
// each refused with message 400 naming the file and what its first record
// lacks (exit 1).  The state of another module on this model (a file of
// one record) is taken, the sub-steps starting afresh.
TEST(VizoRun, InitialStateFileOfAnotherKindIsRefused) {
    const std::string rest = vizo('P', 10, 1e-8, 0.05, {0.5}, "INI\n0\n3\nhalf.stk\n", 0, 0.5);
    const Study half = run_voran("EXEC\n" + uncut_model() +
                                 vizo('P', 10, 1e-8, 0.05, {0.5}, "INI\n0\n1\n1.\nSTK\nhalf.stk\n") + "STOP\n");
    const RectangleMesh short_strip(0.0, 5.0, 50, 0.0, 0.05, 1, false);
    const Study other = run_voran("EXEC\n" + model_records(short_strip.coordinates(), 2, short_strip.elements(),
                                                           {kPorous}, {{face(short_strip, 0.0), 0.0}}) +
                                  vizo('P', 10, 1e-8, 0.05, {0.5}, "INI\n0\n1\n1.\nSTK\nhalf.stk\n") + "STOP\n");
    ASSERT_EQ(half.exit_status, 0) << half.screen;
    ASSERT_EQ(other.exit_status, 0) << other.screen;
    const std::string state = records_of(half.read("half.stk")).at(0);
    std::string counted = be32(uint32_t(state.size() / 8)) + state;
    counted = be32(uint32_t(counted.size())) + counted + be32(uint32_t(counted.size()));
    struct BadFile {
        const char *name;
        std::string bytes;
        const char *why;
    };
    const BadFile bad[] = {
        {"Empty", "", "the file ends before its record 1 (NDLT = 202)"},
        {"OfAnotherModel", other.read("half.stk"), "its record 1 holds 102 values, this model has NDLT = 202"},
        {"OfAnotherModule", counted, "its record 1 holds 1620 bytes, this model has NDLT = 202"},
    };
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run_voran_with("EXEC\n" + uncut_model() + rest + "STOP\n", {{"half.stk", b.bytes}});
        expect_restart_refused(s, "half.stk", b.why);
        keep_on_failure(s);
    }
    const Study taken = run_voran_with("EXEC\n" + uncut_model() + rest + "STOP\n",
                                       {{"half.stk", state.empty() ? "" : be32(uint32_t(state.size())) + state +
                                                                               be32(uint32_t(state.size()))}});
    EXPECT_EQ(taken.exit_status, 0) << taken.screen;
    // Afresh: the first sub-step is the whole step.
    EXPECT_EQ(sub_steps(taken.read("etude_calc.list")).size(), 0u);
    for (const Study *s : {&half, &other, &taken}) keep_on_failure(*s);
}

TEST(VizoRun, RefusedDataStop) {
    struct Case {
        const char *name;
        std::string data;
        const char *where, *text;
    };
    std::vector<std::array<double, 3>> xyz = kStrip.coordinates();
    xyz.push_back({20.0, 0.0, 0.0}); // a node without a degree of freedom
    const std::string loose = model_records(xyz, 2, kStrip.elements(), {kPorous}, {{face(kStrip, 0.0), 0.0}});
    const std::vector<Case> cases = {
        {"DCO", uncut_model() + vizo('P', 10, 1e-8, 0.0, {0.01}, ""), "screen", "DCO"},
        {"NPAS1", uncut_model() + "VIZO\n0\nP\n10 1e-8\n0\n0.5\n0\n0\n0.\n", "screen", "NPAS1"},
        {"method", uncut_model() + vizo('X', 10, 1e-8, 0.5, {0.01}, ""), "list", "Mauvaise donnee (X) pour METHOD"},
        {"NITER", uncut_model() + vizo('P', 0, 1e-8, 0.5, {0.01}, ""), "list", "Nombre maximun d'iteration (    0)"},
        {"INI group", uncut_model() + vizo('P', 10, 1e-8, 0.5, {0.01}, "INI\n0\n2\n1 7 1.\n"), "screen", "KTRAV(I)"},
        {"INI group count", uncut_model() + vizo('P', 10, 1e-8, 0.5, {0.01}, "INI\n0\n2\n100000 1 1.\n"), "screen",
         "NG"},
        {"INI kind", uncut_model() + vizo('P', 10, 1e-8, 0.5, {0.01}, "INI\n0\n4\n"), "screen", "M2"},
        {"one unknown per node", loose + vizo('P', 10, 1e-8, 0.5, {0.01}, ""), "screen",
         "VIZO needs one degree of freedom per node"},
    };
    for (const Case &c : cases) {
        const Study s = run_voran("EXEC\n" + c.data + "STOP\n");
        EXPECT_NE(s.exit_status, 0) << c.name;
        const std::string text = std::string(c.where) == "screen" ? s.screen : s.read("etude_calc.list");
        EXPECT_NE(text.find(c.text), std::string::npos) << c.name << '\n' << s.screen;
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
