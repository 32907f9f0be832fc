// EXEC run of module PROB on a plate of 4 x 4 unit squares in plane stress,
// each cut into two MBT6 with an FDQ6 on every inner side (fixed seeds),
// the base held and the top pulled in 5 steps to five times the strain of
// the mean strength: the cracks run through the plate, the run goes on
// past the through-crack without a zero pivot, and the reactions balance;
// the multifrontal solver gives the skyline's results.
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr int kNx = 4, kNy = 4, kIncrements = 5;

// Values in free format, a line of at most 72 characters.
class Values {
  public:
    explicit Values(std::ostringstream &out) : out_(out) {}
    template <class T> void add(const T &v) {
        std::ostringstream s;
        s << v;
        if (!line_.empty() && line_.size() + 1 + s.str().size() > 72) flush();
        if (!line_.empty()) line_ += ' ';
        line_ += s.str();
    }
    void flush() {
        if (!line_.empty()) out_ << line_ << '\n';
        line_.clear();
    }
    ~Values() { flush(); }

  private:
    std::ostringstream &out_;
    std::string line_;
};

// Triangle t (0 lower, 1 upper) of square (i, j) and its local node k (1-3
// corners, 4-6 middles of sides 1-2, 2-3, 3-1); every triangle has nodes of
// its own.
int64_t triangle(int i, int j, int t) { return 2 * (j * kNx + i) + t + 1; }
int64_t node(int i, int j, int t, int k) { return 6 * (triangle(i, j, t) - 1) + k; }

// The interface between side (p, q) of triangle 1 (middle m1) and the same
// side of triangle 2: face 1 on triangle 1.
std::vector<int64_t> interface(int64_t p1, int64_t q1, int64_t m1, int64_t p2, int64_t q2, int64_t m2) {
    return {q1, p1, p2, q2, m1, m2};
}

// The plate's data; `groups`, further reaction groups after the top's.
std::string plate(const std::string &groups = "") {
    std::vector<std::vector<int64_t>> fds;
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i) {
            fds.push_back(interface(node(i, j, 0, 3), node(i, j, 0, 1), node(i, j, 0, 6), node(i, j, 1, 2),
                                    node(i, j, 1, 1), node(i, j, 1, 4)));
            if (i + 1 < kNx)
                fds.push_back(interface(node(i, j, 0, 2), node(i, j, 0, 3), node(i, j, 0, 5), node(i + 1, j, 1, 1),
                                        node(i + 1, j, 1, 3), node(i + 1, j, 1, 6)));
            if (j + 1 < kNy)
                fds.push_back(interface(node(i, j, 1, 2), node(i, j, 1, 3), node(i, j, 1, 5), node(i, j + 1, 0, 2),
                                        node(i, j + 1, 0, 1), node(i, j + 1, 0, 4)));
        }
    const int64_t nsolid = 2 * kNx * kNy, nnt = 6 * nsolid, nelt = nsolid + int64_t(fds.size());
    std::ostringstream out;
    out << "EXEC\nCOOR\n1 0\n" << nnt << " 2\n";
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i)
            for (int t = 0; t < 2; ++t) {
                const double x = i, y = j;
                const double c[3][2] = {{x, y}, {x + 1, t == 0 ? y : y + 1}, {t == 0 ? x + 1 : x, y + 1}};
                for (int k = 0; k < 3; ++k) out << c[k][0] << ' ' << c[k][1] << '\n';
                for (int k = 0; k < 3; ++k)
                    out << 0.5 * (c[k][0] + c[(k + 1) % 3][0]) << ' ' << 0.5 * (c[k][1] + c[(k + 1) % 3][1]) << '\n';
            }
    out << "ELEM\n1 0\n" << nelt << " 2\n";
    {
        Values w(out);
        for (int64_t k = 0; k <= nelt; ++k) w.add(1 + 6 * k);
    }
    {
        Values w(out);
        for (int64_t n = 1; n <= nnt; ++n) w.add(n);
        for (const auto &f : fds)
            for (int64_t n : f) w.add(n);
    }
    {
        Values w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < nsolid ? "MBT6" : "FDQ6");
    }
    {
        Values w(out);
        for (int64_t k = 0; k < nelt; ++k) w.add(k < nsolid ? 1 : 2);
    }
    out << "concrete\n108 3 0 1 1 2.4 30000. 0.2 0.02 40. 10.\n1.\ninterfaces\n2 3 1 1.E4 3. 1. 30. 0. 1.\n";
    std::vector<int64_t> base, top;
    for (int i = 0; i < kNx; ++i) {
        for (int k : {1, 4, 2}) base.push_back(node(i, 0, 0, k));
        for (int k : {3, 5, 2}) top.push_back(node(i, kNy - 1, 1, k));
    }
    const auto prescribe = [&](const std::vector<int64_t> &nodes, int rank, double value) {
        out << "2\n" << nodes.size() << '\n';
        {
            Values w(out);
            for (int64_t n : nodes) w.add(n);
        }
        out << rank << '\n';
        Values w(out);
        for (std::size_t k = 0; k < nodes.size(); ++k) w.add(value);
    };
    out << "COND\n1\nIMP\n";
    prescribe(base, 1, 0.0);
    prescribe(base, 2, 0.0);
    prescribe(top, 1, 0.0);
    prescribe(top, 2, 5.0 * 3.0 / 30000.0 * kNy);
    out << "0\nPROB\n0\n12 34\n" << kIncrements << " 500 1.E-4\n1 0 0 0\nLIM\n";
    {
        Values w(out);
        for (int k = 1; k <= kIncrements; ++k) w.add(double(k) / kIncrements);
    }
    out << "REA\ntop.txt\n2 2\n0. " << kNy << ". " << kNx << ". " << kNy << ".\n" << groups;
    return out.str();
}

std::vector<double> reactions(const std::string &text) {
    std::vector<double> r;
    std::istringstream in(text);
    for (double u = 0.0, v = 0.0; in >> u >> v;) r.push_back(v);
    return r;
}

TEST(ProbPlateRun, TheRunGoesPastTheThroughCrackWithoutAZeroPivot) {
    const Study s = run_voran_with(plate(), {{"DEDIVA", "2070656 20000\n"}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(l.find("negative or zero pivot"), std::string::npos);
    // Every increment converged; the reaction of the top, past its peak,
    // falls below 1 % of it: the plate is cut through.
    const std::vector<double> r = reactions(s.read("top.txt"));
    ASSERT_EQ(r.size(), std::size_t(kIncrements)) << s.read("top.txt");
    const auto peak = std::max_element(r.begin(), r.end());
    EXPECT_GT(*peak, 0.0);
    EXPECT_TRUE(std::any_of(peak + 1, r.end(), [&](double v) { return v < 0.01 * *peak; })) << s.read("top.txt");
    EXPECT_NE(s.screen.find("Temps CPU pour l'increment   5"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// Past the through-crack the plate is two pieces and the top is pulled
// clear: the base and the top, the only held nodes, carry opposite
// reactions at every increment (nothing else loads the plate), and once the
// plate is cut the top carries none.  Both sides, y and x.
TEST(ProbPlateRun, TheReactionsBalanceAtEveryIncrementAndVanishOnceThePlateIsCut) {
    std::ostringstream g;
    g << "REA\nbase.txt\n2 2\n0. 0. " << kNx << ". 0.\n"
      << "REA\ntopx.txt\n1 2\n0. " << kNy << ". " << kNx << ". " << kNy << ".\n"
      << "REA\nbasex.txt\n1 2\n0. 0. " << kNx << ". 0.\n";
    const Study s = run_voran_with(plate(g.str()), {{"DEDIVA", "2070656 20000\n"}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> top = reactions(s.read("top.txt")), base = reactions(s.read("base.txt"));
    const std::vector<double> topx = reactions(s.read("topx.txt")), basex = reactions(s.read("basex.txt"));
    ASSERT_EQ(top.size(), std::size_t(kIncrements)) << s.read("top.txt");
    ASSERT_EQ(base.size(), top.size()) << s.read("base.txt");
    ASSERT_EQ(topx.size(), top.size()) << s.read("topx.txt");
    ASSERT_EQ(basex.size(), top.size()) << s.read("basex.txt");
    const double peak = *std::max_element(top.begin(), top.end());
    ASSERT_GT(peak, 0.0);
    bool cut = false;
    for (std::size_t k = 0; k < top.size(); ++k) {
        EXPECT_NEAR(top[k] + base[k], 0.0, 1e-6 * peak) << "increment " << k + 1;
        EXPECT_NEAR(topx[k] + basex[k], 0.0, 1e-6 * peak) << "increment " << k + 1;
        if (cut) {
            EXPECT_NEAR(top[k], 0.0, 1e-6 * peak) << "increment " << k + 1;
        }
        cut = cut || (k > 0 && top[k] < 0.01 * peak);
    }
    EXPECT_TRUE(cut) << s.read("top.txt");
    keep_on_failure(s);
}

// The multifrontal solver (option MUL, taken silently by the option
// reader) in place of the skyline: the same cracks at every increment and
// the same reactions of the top and of the base, while the plate holds
// and once it is cut (then nothing but round-off).
TEST(ProbPlateRun, TheMultifrontalSolverGivesTheResultsOfTheSkyline) {
    const std::string base = "REA\nbase.txt\n2 2\n0. 0. " + std::to_string(kNx) + ". 0.\n";
    const Study sky = run_voran_with(plate(base), {{"DEDIVA", "2070656 20000\n"}});
    const Study mul = run_voran_with(plate(base + "MUL\n1 0\n"), {{"DEDIVA", "2070656 20000\n"}});
    ASSERT_EQ(sky.exit_status, 0) << sky.screen;
    ASSERT_EQ(mul.exit_status, 0) << mul.screen;
    const auto cracks = [](const std::string &listing) {
        std::vector<std::string> lines;
        std::istringstream in(listing);
        for (std::string l; std::getline(in, l);)
            if (l.find("NOUVELLES FISSURES") != std::string::npos) lines.push_back(l);
        return lines;
    };
    const std::string ls = sky.read("etude_calc.list"), lm = mul.read("etude_calc.list");
    EXPECT_EQ(cracks(lm), cracks(ls));
    EXPECT_FALSE(cracks(ls).empty());
    EXPECT_EQ(lm.find("ligne ignoree"), std::string::npos) << lm;
    for (const char *file : {"top.txt", "base.txt"}) {
        SCOPED_TRACE(file);
        const std::vector<double> a = reactions(sky.read(file)), b = reactions(mul.read(file));
        ASSERT_EQ(a.size(), std::size_t(kIncrements));
        ASSERT_EQ(b.size(), a.size());
        double peak = 0.0;
        for (double v : a) peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 0.0);
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(b[k], a[k], 1e-6 * peak) << "increment " << k + 1;
    }
    keep_on_failure(sky);
    keep_on_failure(mul);
}

} // namespace
} // namespace voran::whole
