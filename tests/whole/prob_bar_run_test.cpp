// EXEC runs of module PROB on a bar in tension (plane stress, nu = 0): two
// MBQ8 blocks of length 1 and section 1 (E = 30000) joined by one FDQ6 of
// tensile strength 3 with no scatter, the far end held, the near end pulled
// by u0 = 1e-4 under LIM.  The bar carries sigma = u / (L / E + 1 / kn),
// 1.5 per unit factor for the stiff interface, and cracks at the first
// factor with sigma > 3 (2.5); the reaction drops to zero with it.
// The same bar coupled to a stored temperature or hydric history, or both:
// free, it takes the free strain; held, it carries -E times that strain
// until it cracks, and so does the reaction of its held end; the pass over
// the history (DST) and EFN; a coupled run restarted, and young concrete
// that stiffens while the bar is held still.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 30000.0, kU0 = 1e-4, kL = 2.0;

// Nodes: the far block y = 0..1 (1-8, its top face 6, 7, 8), the near
// block y = 1..2 (9-16, its bottom face 9, 10, 11).  Each block lists its
// interface side first, so that its fifth node is the middle of that side.
std::string model(const std::string &mode) {
    return mode +
           "\nCOOR\n1 0\n16 2\n"
           "0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
           "ELEM\n1 0\n3 2\n1 9 17 23\n8 6 1 3 7 4 2 5\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
           "MBQ8 MBQ8 FDQ6\n1 1 2\n"
           "blocks\n108 3 0 2 1 0. 30000. 0. 0.02 0. 0.5 3. 0.\n1.\n"
           "interface\n2 3 1 1.E4 3. 1. 30. 0. 1.\n"
           "COND\n1\nIMP\n2\n3 1 2 3\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n1\n0. 0. 0.\n"
           "2\n3 14 15 16\n2\n1.E-4 1.E-4 1.E-4\n0\n";
}

const std::string kFactors = "0.5 1. 1.5 2. 2.5 3.";

std::string prob(int niter, const std::string &options) {
    return "PROB\n1\n12 34\n6 " + std::to_string(niter) + " 1.E-6\n1 0 0 0\n" + options;
}

// The reaction group at the loaded end: the y reactions of its segment.
const std::string kRea = "REA\nend.txt\n2 2\n0. 2. 1. 2.\n";

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The records of an unformatted sequential file (4-byte big-endian length
// before and after each).
int records(const std::string &bytes) {
    int n = 0;
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++n) {
        uint32_t len = 0;
        for (int k = 0; k < 4; ++k) len = len << 8 | static_cast<unsigned char>(bytes[at + k]);
        at += 8 + len;
    }
    return n;
}

// The (prescribed value, reaction sum) lines of a reaction group file.
std::vector<std::pair<double, double>> reaction_curve(const std::string &text) {
    std::vector<std::pair<double, double>> v;
    for (const std::string &l : lines_of(text)) {
        std::istringstream in(l);
        double u = 0.0, r = 0.0;
        if (in >> u >> r) v.emplace_back(u, r);
    }
    return v;
}

// The same bar without the interface, for module LINE: the near block on
// the nodes 6, 7, 8 of the far block's face (9, 10, 11 left out), model 1
// of the same modulus, the near end pulled by u.
std::string merged_bar(double u) {
    const std::string v = std::to_string(u);
    return "EXEC\nCOOR\n1 0\n16 2\n"
           "0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
           "ELEM\n1 0\n2 1\n1 9 17\n8 6 1 3 7 4 2 5\n6 8 16 14 7 13 15 12\nMBQ8 MBQ8\n1 1\n"
           "blocks\n1 3 0. 30000. 0.\n1.\n"
           "COND\n1\nIMP\n2\n3 1 2 3\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n1\n0. 0. 0.\n"
           "2\n3 14 15 16\n2\n" + v + " " + v + " " + v + "\n0\nIMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
}

// The displacement tables of a PROB listing, one per increment, read as
// the cases of a LINE listing: the banners and the heading of the table
// as LINE prints them, the interface results ended like a table.
std::vector<ListingCase> increments_of(std::string listing) {
    const auto replace_all = [&](const std::string &what, const std::string &by) {
        for (std::size_t at = listing.find(what); at != std::string::npos; at = listing.find(what, at + by.size()))
            listing.replace(at, what.size(), by);
    };
    replace_all("I N C R E M E N T   D E   C H A R G E   NO", "L O A D   C A S E   N U M B E R");
    replace_all("      NODE       PARAMETERS VALUES", "DISPLACEMENTS AT NODES\n      NODE       PARAMETERS VALUES");
    replace_all("RESULTATS DANS LES ELEMENTS DE CONTACT", "COMPLEMENTARY RESULTS");
    return read_listing_cases(listing, 2);
}

// The last print of the interface results: its element and pair lines.
std::string last_interface_results(const std::string &listing) {
    const std::size_t at = listing.rfind("ELEMENT     N1     N2");
    if (at == std::string::npos) return {};
    return listing.substr(at, 400);
}

// The y of node n of the bar.
double p_y(int n) {
    static const double y[] = {0, 0, 0, 0.5, 0.5, 1, 1, 1, 1, 1, 1, 1.5, 1.5, 2, 2, 2};
    return y[n - 1];
}

// The bar carries u / (L / E) for an interface stiff enough (kn >= 1e6 E / L).
double stress(double factor) { return factor * kU0 * kE / kL; }

TEST(ProbBarRun, ElasticIncrementsThenTheInterfaceCracksAtItsStrength) {
    const Study s = run_voran(model("EXEC") + prob(10, "LIM\n" + kFactors + "\n" + kRea));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    // One crack, at increment 5; the other five increments crack nothing.
    EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 5) << l;
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DE GLISSEMENT"), 6) << l;
    const std::size_t fifth = l.find("NO  :   5");
    ASSERT_NE(fifth, std::string::npos);
    EXPECT_GT(l.find("1  NOUVELLES FISSURES DECOLLEES"), fifth);
    EXPECT_LT(l.find("1  NOUVELLES FISSURES DECOLLEES"), l.find("NO  :   6"));
    EXPECT_TRUE(has(l, " Convergence")) << l;
    // The reaction of the loaded end: sigma A up to factor 2 (sigma = 3,
    // no positive excess), none once the interface is open.
    const auto curve = reaction_curve(s.read("end.txt"));
    ASSERT_EQ(curve.size(), 6u) << s.read("end.txt");
    const double factors[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(curve[i].first, factors[i] * kU0, 1e-7 * factors[i] * kU0);
        if (i < 4)
            EXPECT_NEAR(curve[i].second, stress(factors[i]), 1e-6 * stress(factors[i]));
        else
            EXPECT_NEAR(curve[i].second, 0.0, 1e-9 * stress(factors[i]));
    }
    // The summary: the group count and NINCR, the group's MDDL, its lines.
    const std::vector<std::string> reac = lines_of(s.read("etude_calc.reac"));
    ASSERT_EQ(reac.size(), 1u + 1u * (1u + 6u)) << s.read("etude_calc.reac");
    std::istringstream head(reac[0]);
    int groups = 0, nincr = 0, mddl = 0;
    head >> groups >> nincr;
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(nincr, 6);
    std::istringstream(reac[1]) >> mddl;
    EXPECT_EQ(mddl, 2);
    // The crack file: two records per increment.
    EXPECT_EQ(records(s.read("etude_calc.prob")), 12);
    // Once open, the interface carries nothing: the far block stays at
    // rest and the opening of its three pairs is the whole end
    // displacement at increment 6.
    EXPECT_EQ(count(last_interface_results(l), "0.3000E-03"), 3) << last_interface_results(l);
    EXPECT_TRUE(has(s.screen, "Temps CPU pour l'increment   5   (    2 iter.)")) << s.screen;
    EXPECT_TRUE(has(s.screen, "Temps CPU pour calculs finals ")) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
    keep_on_failure(s);
}

// Before any crack the increments are linear: the displacements of the
// first increment are those of LINE on the bar without the interface, to
// the interface compliance (1 / kn against L / E, below 1e-6).
TEST(ProbBarRun, TheElasticIncrementIsTheLinearSolution) {
    const Study p = run_voran(model("EXEC") + "IMPR\n2 2\n" + prob(10, "LIM\n" + kFactors + "\n"));
    ASSERT_EQ(p.exit_status, 0) << p.screen;
    const Study line = run_voran(merged_bar(0.5 * kU0));
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const auto a = increments_of(p.read("etude_calc.list"));
    const auto b = read_listing_cases(line.read("etude_calc.list"), 2);
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 1u);
    // The near block's interface face: 9, 10, 11 in PROB, 6, 7, 8 in LINE.
    const std::map<int, int> twin = {{9, 6}, {10, 7}, {11, 8}};
    const double u = 0.5 * kU0;
    int compared = 0;
    for (const auto &[n, d] : a[0].displacements) {
        const int m = twin.count(n) ? twin.at(n) : n;
        ASSERT_TRUE(b[0].displacements.count(m)) << n;
        const std::vector<double> &e = b[0].displacements.at(m);
        for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(d[k], e[k], 1e-6 * u) << "node " << n;
        // The uniform strain u / L along y.
        EXPECT_NEAR(d[1], u * p_y(n) / kL, 1e-6 * u) << "node " << n;
        ++compared;
    }
    EXPECT_EQ(compared, 16);
    keep_on_failure(p);
    keep_on_failure(line);
}

// No load case and no LIM: every increment has no load (reference norm 0)
// and converges, cracking nothing.
TEST(ProbBarRun, IncrementsWithoutLoadConvergeAndCrackNothing) {
    const Study s = run_voran(model("EXEC") + prob(10, kRea));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 6) << l;
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DE GLISSEMENT"), 6) << l;
    EXPECT_EQ(count(l, " Convergence"), 6) << l;
    for (const auto &[u, r] : reaction_curve(s.read("end.txt"))) {
        EXPECT_EQ(u, 0.0);
        EXPECT_EQ(r, 0.0);
    }
    keep_on_failure(s);
}

// NITER = 0: no iteration; the first solution of every increment is its
// result, so the interface chosen at increment 5 still carries its stress.
TEST(ProbBarRun, WithoutIterationsTheFirstSolutionIsTheResult) {
    const Study s = run_voran(model("EXEC") + prob(0, "LIM\n" + kFactors + "\n" + kRea));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
    const auto curve = reaction_curve(s.read("end.txt"));
    ASSERT_EQ(curve.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        const double sigma = stress(0.5 * double(i + 1));
        EXPECT_NEAR(curve[i].second, sigma, 1e-6 * sigma) << i + 1;
    }
    EXPECT_EQ(lines_of(s.read("etude_calc.reac")).size(), 8u);
    keep_on_failure(s);
}

// NITER = 1: the crack of increment 5 is chosen by its first solution, so
// a new crack stands at the last iteration: the increment's results,
// reactions and crack records are written, no state block of the restart,
// and the run stops (status 9999, exit status 1).
TEST(ProbBarRun, ACrackAtTheLastIterationStopsTheRunAfterItsOutputs) {
    const Study s = run_voran(model("EXEC") + prob(1, "STK\nstate.bin\nLIM\n" + kFactors + "\n" + kRea));
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 9999");
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "*** PROPAGATION CONTINUE : CHANGEZ LE PAS D INCREMENT !"), 1) << l;
    EXPECT_LT(l.find("NO  :   5"), l.find("PROPAGATION CONTINUE"));
    EXPECT_EQ(l.find("NO  :   6"), std::string::npos);
    // The outputs of increment 5 are there.
    EXPECT_GT(l.rfind("1  NOUVELLES FISSURES DECOLLEES"), l.find("PROPAGATION CONTINUE"));
    EXPECT_GT(l.rfind("RESULTATS DANS LES ELEMENTS DE CONTACT"), l.find("PROPAGATION CONTINUE"));
    EXPECT_EQ(reaction_curve(s.read("end.txt")).size(), 5u);
    EXPECT_EQ(records(s.read("etude_calc.prob")), 10);
    EXPECT_TRUE(has(s.screen, "Temps CPU pour calculs annexes")) << s.screen;
    EXPECT_FALSE(has(s.screen, "Temps CPU pour l'increment   5")) << s.screen;
    // The restart file holds the nine records of the properties only.
    EXPECT_EQ(records(s.read("state.bin")), 9);
    keep_on_failure(s);
}

// STK, then INI: the second run reads the properties and the state of the
// first (no draw), starts from its displacements with the interface open
// and cracked, and carries nothing across it.
TEST(ProbBarRun, ARestartGoesOnFromTheStateOfTheLastIncrement) {
    const Study first = run_voran(model("EXEC") + prob(10, "STK\nstate.bin\nLIM\n" + kFactors + "\n"));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    EXPECT_GT(records(first.read("state.bin")), 9);
    const Study second = run_voran_with(model("EXEC") + "PROB\n1\n12 34\n1 10 1.E-6\n1 0 0 0\nINI\nstate.bin\n"
                                                        "LIM\n3.5\n" + kRea,
                                        {{"state.bin", first.read("state.bin")}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    EXPECT_TRUE(has(second.screen, "Lecture des Caracteristiques")) << second.screen;
    EXPECT_FALSE(has(second.screen, "Distribution Aleatoire")) << second.screen;
    EXPECT_TRUE(has(second.read("etude_calc.list") + second.screen, "lecture pour reprise")) << second.screen;
    const std::string l = second.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 1) << l;
    EXPECT_EQ(count(last_interface_results(l), "0.3500E-03"), 3) << last_interface_results(l);
    const auto curve = reaction_curve(second.read("end.txt"));
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_NEAR(curve[0].first, 3.5 * kU0, 1e-7 * 3.5 * kU0);
    EXPECT_NEAR(curve[0].second, 0.0, 1e-9 * stress(3.5));
    keep_on_failure(first);
    keep_on_failure(second);
}


// The bar held at the far block's interface face (nodes 6, 7, 8) instead
// of its far end: the near block (length 1) carries u E / 1 to the held
// nodes through the interface alone, so the reaction there is the
// interface's and balances that of the loaded end, until the interface
// cracks (sigma > 3, at factor 1.5) and both reactions vanish.
TEST(ProbBarRun, AReactionAtNodesHeldThroughTheInterfaceBalancesTheLoadedEnd) {
    std::string m = model("EXEC");
    for (std::size_t at = m.find("3 1 2 3\n"); at != std::string::npos; at = m.find("3 1 2 3\n", at))
        m.replace(at, 8, "3 6 7 8\n");
    const std::string rea = kRea + "REA\nheld.txt\n2 2\n0. 1. 1. 1.\n";
    const Study s = run_voran(m + prob(10, "LIM\n0.1 0.2 0.3 0.4 0.5 1.5\n" + rea));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto end = reaction_curve(s.read("end.txt")), held = reaction_curve(s.read("held.txt"));
    ASSERT_EQ(end.size(), 6u) << s.read("end.txt");
    ASSERT_EQ(held.size(), 6u) << s.read("held.txt");
    const double factors[] = {0.1, 0.2, 0.3, 0.4, 0.5, 1.5};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const double sigma = i < 5 ? factors[i] * kU0 * kE : 0.0, scale = factors[i] * kU0 * kE;
        EXPECT_NEAR(end[i].second, sigma, 1e-5 * scale);
        EXPECT_NEAR(held[i].second, -sigma, 1e-5 * scale);
        EXPECT_EQ(held[i].first, 0.0);
    }
    keep_on_failure(s);
}

// The thermal coupling.  The blocks are concrete coupled to a stored
// temperature history (model 108 variant 2, CoTh = 1e-5, CoCh 0, ALP0 0),
// fully hydrated (degree 1 at every node, so the modulus is E); the
// transfer file holds the two blocks with the node numbers of the model and
// a uniform temperature dT k at stored step k.
constexpr double kAlpha = 1e-5;

void put_int(std::string &r, int32_t v) {
    for (int k = 3; k >= 0; --k) r += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff);
}
void put_real(std::string &r, double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, 8);
    for (int k = 7; k >= 0; --k) r += static_cast<char>((b >> (8 * k)) & 0xff);
}
// One framed record of an unformatted sequential file.
std::string record(const std::string &body) {
    std::string r;
    put_int(r, static_cast<int32_t>(body.size()));
    r += body;
    put_int(r, static_cast<int32_t>(body.size()));
    return r;
}

// Stored steps 0 .. nsteps - 1, value t0 + dt k and second value h0 + dh k
// at step k (temperature and hydration, or the two hydric fields).
std::string thermal_file(double dt, int nsteps, double h0 = 1.0, double dh = 0.0, double t0 = 0.0) {
    static const double x[] = {0, 0.5, 1, 0, 1, 0, 0.5, 1, 0, 0.5, 1, 0, 1, 0, 0.5, 1};
    static const int blocks[2][8] = {{8, 6, 1, 3, 7, 4, 2, 5}, {9, 11, 16, 14, 10, 13, 15, 12}};
    std::string f, b;
    for (int v : {16, nsteps - 1, nsteps, nsteps, nsteps - 1}) put_int(b, v);
    f += record(b);
    b.clear();
    put_real(b, 2e-8);
    f += record(b);
    b.clear();
    put_int(b, 2);
    f += record(b);
    for (const auto &el : blocks) {
        b.clear();
        put_int(b, 8);
        f += record(b);
        for (int n : el) {
            b.clear();
            put_int(b, n);
            put_real(b, x[n - 1]);
            put_real(b, p_y(n));
            f += record(b);
        }
    }
    for (int k = 0; k < nsteps; ++k) {
        for (int v : {k}) {
            b.clear();
            put_int(b, v);
            f += record(b);
        }
        b.clear();
        put_real(b, double(k));
        f += record(b);
        b.clear();
        put_int(b, 16);
        f += record(b);
        for (double v : {t0 + dt * k, h0 + dh * k}) {
            b.clear();
            for (int n = 1; n <= 16; ++n) put_real(b, v);
            f += record(b);
        }
    }
    return f;
}

// The bar of the thermal coupling with its conditions cond (COND records).
std::string thermal_model(const std::string &cond,
                          const std::string &blocks = "108 3 0 2 2 0. 30000. 0. 0.02 0. 0.5 3. 0. 1.E-5 0. 0.") {
    return "EXEC\nCOOR\n1 0\n16 2\n"
           "0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
           "ELEM\n1 0\n3 2\n1 9 17 23\n8 6 1 3 7 4 2 5\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
           "MBQ8 MBQ8 FDQ6\n1 1 2\n"
           "blocks\n" + blocks + "\n1.\n"
           "interface\n2 3 1 1.E4 3. 1. 30. 0. 1.\n"
           "COND\n1\nIMP\n" + cond + "0\n";
}

std::string thermal_prob(int nincr) {
    std::string kpas;
    for (int k = 1; k <= nincr; ++k) kpas += std::to_string(k) + " ";
    return "PROB\n1\n12 34\n" + std::to_string(nincr) + " 10 1.E-6\n1 0 0 0\nTXO\nthermal.bin\n" + kpas + "\n";
}

// The normal stresses SIGN of the interface pairs in every print of the
// interface results of a listing, in order.
std::vector<std::vector<double>> interface_normal_stresses(const std::string &listing) {
    std::vector<std::vector<double>> prints;
    const std::string head = "ELEMENT     N1     N2";
    for (std::size_t at = listing.find(head); at != std::string::npos; at = listing.find(head, at + 1)) {
        std::vector<double> sign;
        std::istringstream in(listing.substr(at));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::vector<std::string> t;
            for (std::string x; w >> x;) t.push_back(x);
            if (t.empty() && sign.empty()) continue;
            if (t.size() != 7 && t.size() != 8) break;
            sign.push_back(std::stod(t[t.size() - 3]));
        }
        prints.push_back(sign);
    }
    return prints;
}

// Free bar (node 1 held, node 3 held along y): a uniform temperature change
// gives the free thermal strain, u = alpha T (x, y), and no stress in the
// interface, so nothing cracks whatever the change.
TEST(ProbBarRun, AFreeBarTakesTheFreeThermalStrainOfEachStep) {
    const double dt = -50.0;
    const Study s = run_voran_with(thermal_model("2\n1 1\n1\n0.\n2\n2 1 3\n2\n0. 0.\n") + "IMPR\n2 2\n" +
                                       thermal_prob(2),
                                   {{"thermal.bin", thermal_file(dt, 3)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
    static const double x[] = {0, 0.5, 1, 0, 1, 0, 0.5, 1, 0, 0.5, 1, 0, 1, 0, 0.5, 1};
    const auto a = increments_of(l);
    ASSERT_EQ(a.size(), 2u) << l;
    for (int k = 0; k < 2; ++k) {
        const double e = kAlpha * dt * (k + 1);
        ASSERT_EQ(a[k].displacements.size(), 16u);
        for (const auto &[n, d] : a[k].displacements) {
            EXPECT_NEAR(d[0], e * x[n - 1], 1e-8 * std::fabs(e)) << "increment " << k + 1 << " node " << n;
            EXPECT_NEAR(d[1], e * p_y(n), 1e-8 * std::fabs(e)) << "increment " << k + 1 << " node " << n;
        }
    }
    // No stress in the interface (E alpha T is 15 at the last step).
    const auto prints = interface_normal_stresses(l);
    ASSERT_EQ(prints.size(), 3u) << l;
    for (const auto &p : prints) {
        ASSERT_EQ(p.size(), 3u) << l;
        for (double v : p) EXPECT_NEAR(v, 0.0, 1e-6 * kE * kAlpha * std::fabs(dt) * 2.0);
    }
    keep_on_failure(s);
}


// The options of the hydric coupling in place of the thermal one.
std::string hydric_prob(int nincr) {
    std::string prob = thermal_prob(nincr);
    return prob.replace(prob.find("TXO\nthermal.bin"), 15, "HXO\n2\nhydric.bin");
}
const std::string kHydricBlocks = "108 3 0 2 3 0. 30000. 0. 0.02 0. 0.5 3. 0. 1.E-5 2.E-5";

// Bar held along y at both ends (nodes 1 and 14 along x too) and shrunk by
// 4e-5 a step, cooled by 4 (thermal coupling) or dried by 4 in its first
// hydric field (c1 = 1e-5): the free shrinkage is prevented, so the bar
// carries sigma = E 4e-5 k = 1.2 k at step k (the interface compliance in
// series is below 1e-6 of the bar's) until that exceeds the strength 3: the
// interface opens at increment 3 and carries nothing from then on.  The
// held end at y = 2 gives the bar the force sigma A that keeps it from
// shrinking, then none: the reaction counts the forces of the blocked
// strains with the applied loads.
TEST(ProbBarRun, ARestrainedBarCarriesTheBlockedStrainUntilItCracks) {
    const std::string cond = "2\n2 1 14\n1\n0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n2\n0. 0. 0.\n";
    const struct {
        std::string name, data, file;
    } cases[] = {
        {"thermal", thermal_model(cond) + thermal_prob(4) + kRea, "thermal.bin"},
        {"hydric", thermal_model(cond, kHydricBlocks) + hydric_prob(4) + kRea, "hydric.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Study s = run_voran_with(c.data, {{c.file, thermal_file(-4.0, 5)}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string l = s.read("etude_calc.list");
        EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
        EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 3) << l;
        const std::size_t third = l.find("NO  :   3");
        ASSERT_NE(third, std::string::npos);
        EXPECT_GT(l.find("1  NOUVELLES FISSURES DECOLLEES"), third);
        EXPECT_LT(l.find("1  NOUVELLES FISSURES DECOLLEES"), l.find("NO  :   4"));
        const auto prints = interface_normal_stresses(l);
        ASSERT_EQ(prints.size(), 5u) << l;
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_EQ(prints[k].size(), 3u) << l;
            const double sigma = kE * 4e-5 * double(k + 1);
            for (double v : prints[k])
                if (k < 2)
                    EXPECT_NEAR(v, sigma, 1e-6 * sigma) << "increment " << k + 1;
                else
                    EXPECT_NEAR(v, 0.0, 1e-9 * sigma) << "increment " << k + 1;
        }
        const auto curve = reaction_curve(s.read("end.txt"));
        ASSERT_EQ(curve.size(), 4u) << s.read("end.txt");
        for (std::size_t k = 0; k < 4; ++k) {
            const double sigma = kE * 4e-5 * double(k + 1);
            EXPECT_EQ(curve[k].first, 0.0);
            EXPECT_NEAR(curve[k].second, k < 2 ? sigma : 0.0, 1e-6 * sigma) << "increment " << k + 1;
        }
        keep_on_failure(s);
    }
}

// The restrained bar cooled by 2 a step (sigma = E 2e-5 k = 0.6 k) over two
// increments stored by STK, then one more from the restart (INI), on a
// transfer file that goes on from the temperature reached (-4, then -6):
// the bar carries 1.8 and so does its held end, the stresses of the earlier
// steps read back with the rest of the state.
TEST(ProbBarRun, ARestartedCoupledRunKeepsTheReactionsOfTheEarlierSteps) {
    const std::string cond = "2\n2 1 14\n1\n0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n2\n0. 0. 0.\n";
    const Study first = run_voran_with(thermal_model(cond) + thermal_prob(2) + "STK\nstate.bin\n" + kRea,
                                       {{"thermal.bin", thermal_file(-2.0, 3)}});
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const auto before = reaction_curve(first.read("end.txt"));
    ASSERT_EQ(before.size(), 2u) << first.read("end.txt");
    for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(before[k].second, 0.6 * double(k + 1), 1e-6) << k + 1;
    std::string restart = thermal_prob(1);
    restart.replace(restart.find("TXO"), 3, "INI\nstate.bin\nTXO");
    const Study second = run_voran_with(
        thermal_model(cond) + restart + kRea,
        {{"state.bin", first.read("state.bin")}, {"thermal.bin", thermal_file(-2.0, 2, 1.0, 0.0, -4.0)}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    EXPECT_TRUE(has(second.read("etude_calc.list") + second.screen, "lecture pour reprise")) << second.screen;
    const std::string l = second.read("etude_calc.list");
    const auto prints = interface_normal_stresses(l);
    ASSERT_FALSE(prints.empty()) << l;
    ASSERT_EQ(prints.back().size(), 3u) << l;
    for (double v : prints.back()) EXPECT_NEAR(v, 1.8, 1e-6 * 1.8);
    const auto after = reaction_curve(second.read("end.txt"));
    ASSERT_EQ(after.size(), 1u) << second.read("end.txt");
    EXPECT_NEAR(after[0].second, 1.8, 1e-6 * 1.8);
    keep_on_failure(first);
    keep_on_failure(second);
}

// The modulus of young concrete at hydration degree h (threshold 0), as
// the ageing law of early-age concrete gives it: with D = (E / 7250)^(1 /
// 0.471) at full hydration and d = D h, E(h) = E (d / D)^2.675 (1 + 1.37
// D^2.204) / (1 + 1.37 d^2.204).
double young_at(double h) {
    const double dfin = std::pow(kE / 7250.0, 1.0 / 0.471), d = dfin * h;
    return kE * std::pow(d / dfin, 2.675) * (1.0 + 1.37 * std::pow(dfin, 2.204)) / (1.0 + 1.37 * std::pow(d, 2.204));
}

// Young concrete (ALP0 0) at hydration degree 0.4, then 0.8 (no
// temperature change): the bar pulled by u0 at increment 1 carries
// sigma = u0 E(0.4) / L; held still at increment 2 while its concrete
// stiffens, it keeps that stress (an increment of stress needs one of
// strain), and so does the reaction of its pulled end, not u0 E(0.8) / L.
TEST(ProbBarRun, AgeingConcreteHeldStillKeepsItsStressAndItsReaction) {
    const std::string cond = "2\n3 1 2 3\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n1\n0. 0. 0.\n"
                             "2\n3 14 15 16\n2\n1.E-4 1.E-4 1.E-4\n";
    const Study s = run_voran_with(thermal_model(cond) + thermal_prob(2) + "LIM\n1. 1.\n" + kRea,
                                   {{"thermal.bin", thermal_file(0.0, 3, 0.0, 0.4)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
    const double sigma = kU0 * young_at(0.4) / kL;
    ASSERT_LT(young_at(0.4), 0.8 * young_at(0.8)) << "the concrete stiffens";
    const auto prints = interface_normal_stresses(l);
    ASSERT_EQ(prints.size(), 3u) << l;
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(prints[k].size(), 3u) << l;
        for (double v : prints[k]) EXPECT_NEAR(v, sigma, 1e-4 * sigma) << "increment " << k + 1;
    }
    const auto curve = reaction_curve(s.read("end.txt"));
    ASSERT_EQ(curve.size(), 2u) << s.read("end.txt");
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(curve[k].first, kU0, 1e-7 * kU0);
        EXPECT_NEAR(curve[k].second, sigma, 1e-5 * sigma) << "increment " << k + 1;
    }
    keep_on_failure(s);
}

// EFN with the thermal coupling: the run stops at the first stresses of
// the solids with its message, a plain stop (status 9999, exit status 1).
TEST(ProbBarRun, TheThermalCouplingWithEfnStopsAtTheFirstStresses) {
    const Study s = run_voran_with(thermal_model("2\n1 1\n1\n0.\n2\n2 1 3\n2\n0. 0.\n") + thermal_prob(2) + "EFN\n",
                                   {{"thermal.bin", thermal_file(-50.0, 3)}});
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), " 9999");
    EXPECT_TRUE(has(s.read(".errors"), "STOP EXPROB voir appel EFN")) << s.read(".errors");
    EXPECT_FALSE(has(s.read("etude_calc.list"), "NOUVELLES FISSURES")) << s.read("etude_calc.list");
    keep_on_failure(s);
}


// DST: before the increments every stored step of the history is read and
// the distribution of the strengths printed (fully hydrated: 3 at every
// step, no scatter); the increments then read the file from its start as
// without the pass and crack the restrained bar at the same increment.
// The pass walks the steps of the thermal file, also when a hydric file
// of more steps is opened after it (the blocks take nothing of it).
TEST(ProbBarRun, TheHistoryPassPrintsTheStrengthsOfEveryStepBeforeTheIncrements) {
    for (const bool hydric : {false, true}) {
        SCOPED_TRACE(hydric);
        StudyFiles files = {{"thermal.bin", thermal_file(-4.0, 5)}};
        if (hydric) files.push_back({"hydric.bin", thermal_file(-4.0, 7)});
        const std::string cond = "2\n2 1 14\n1\n0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n2\n0. 0. 0.\n";
        const Study s = run_voran_with(thermal_model(cond) + thermal_prob(4) +
                                           (hydric ? "HXO\n2\nhydric.bin\n1 2 3 4\n" : "") + "DST\n",
                                       files);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string l = s.read("etude_calc.list");
        EXPECT_EQ(count(l, "* CARACTERISTIQUES DE LA DISTRIBUTION PAR PAS DE TEMPS *"), 1) << l;
        for (int k = 1; k <= 5; ++k)
            EXPECT_TRUE(has(l, "     " + std::to_string(k) + "        3.0000        3.0000        3.0000        0.0000"))
                << l;
        EXPECT_FALSE(has(l, "        6        3.0000")) << l;
        EXPECT_LT(l.find("PAS DE TEMPS  RT-MOYENNE"), l.find("NO  :   1"));
        const std::size_t third = l.find("NO  :   3");
        ASSERT_NE(third, std::string::npos);
        EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
        EXPECT_GT(l.find("1  NOUVELLES FISSURES DECOLLEES"), third);
        keep_on_failure(s);
    }
}


// The hydric coupling (model 108 variant 3, c1 = 1e-5, c2 = 2e-5) on the
// free bar: the two fields grow by 3 and -1 a step, so the bar takes the
// free strain (c1 3 - c2 1) k = 1e-5 k, with no stress in the interface.
TEST(ProbBarRun, AFreeBarTakesTheFreeHydricStrainOfEachStep) {
    const Study s = run_voran_with(
        thermal_model("2\n1 1\n1\n0.\n2\n2 1 3\n2\n0. 0.\n", kHydricBlocks) + "IMPR\n2 2\n" + hydric_prob(2),
        {{"hydric.bin", thermal_file(3.0, 3, 0.0, -1.0)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
    static const double x[] = {0, 0.5, 1, 0, 1, 0, 0.5, 1, 0, 0.5, 1, 0, 1, 0, 0.5, 1};
    const auto a = increments_of(l);
    ASSERT_EQ(a.size(), 2u) << l;
    for (int k = 0; k < 2; ++k) {
        const double e = 1e-5 * (k + 1);
        ASSERT_EQ(a[k].displacements.size(), 16u);
        for (const auto &[n, d] : a[k].displacements) {
            EXPECT_NEAR(d[0], e * x[n - 1], 1e-8 * e) << "increment " << k + 1 << " node " << n;
            EXPECT_NEAR(d[1], e * p_y(n), 1e-8 * e) << "increment " << k + 1 << " node " << n;
        }
    }
    for (const auto &p : interface_normal_stresses(l))
        for (double v : p) EXPECT_NEAR(v, 0.0, 1e-6 * kE * 2e-5);
    keep_on_failure(s);
}

// Both couplings at once, each file read on its own: the far block of
// setting concrete (model 5, CoTh = c1 = 1e-5, CoCh = c2 = 2e-5, ALP0 0)
// coupled to both histories, the near one of model 108 variant 2 to the
// thermal history alone, both fully hydrated.  Every node is held along x,
// so that the two blocks, each taking its own strain, stay in one piece
// across the interface; cond adds the conditions along y.
const std::string kBothBlock = "5 3 0. 30000. 0. 1.E-5 2.E-5 0. 0.";
std::string coupled_model(const std::string &cond, const std::string &far = kBothBlock) {
    return "EXEC\nCOOR\n1 0\n16 2\n"
           "0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n"
           "0 1  0.5 1  1 1  0 1.5  1 1.5  0 2  0.5 2  1 2\n"
           "ELEM\n1 0\n3 3\n1 9 17 23\n8 6 1 3 7 4 2 5\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
           "MBQ8 MBQ8 FDQ6\n2 1 3\n"
           "thermal\n108 3 0 2 2 0. 30000. 0. 0.02 0. 0.5 3. 0. 1.E-5 0. 0.\n1.\n"
           "far\n" + far + "\n1.\n"
           "interface\n2 3 1 1.E4 3. 1. 30. 0. 1.\n"
           "COND\n1\nIMP\n2\n16 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n1\n"
           "0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0.\n" + cond + "0\n";
}

std::string coupled_prob(int nincr) {
    std::string kpas;
    for (int k = 1; k <= nincr; ++k) kpas += std::to_string(k) + " ";
    return "PROB\n1\n12 34\n" + std::to_string(nincr) + " 10 1.E-6\n1 0 0 0\nTXO\nthermal.bin\n" + kpas +
           "\nHXO\n2\nhydric.bin\n" + kpas + "\n";
}

// Free along y but at y = 0, cooled by 2 a step (-2e-5 k), the hydric
// fields growing by 3 and -1 a step ((c1 3 - c2 1) k = 1e-5 k): the far
// block takes the sum of both free strains, -1e-5 k, the near one the
// thermal strain alone, with no stress in the interface.
TEST(ProbBarRun, AFreeBarUnderBothCouplingsTakesTheSumOfBothFreeStrains) {
    const Study s =
        run_voran_with(coupled_model("2\n3 1 2 3\n2\n0. 0. 0.\n") + "IMPR\n2 2\n" + coupled_prob(2),
                       {{"thermal.bin", thermal_file(-2.0, 3)}, {"hydric.bin", thermal_file(3.0, 3, 0.0, -1.0)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
    const auto a = increments_of(l);
    ASSERT_EQ(a.size(), 2u) << l;
    for (int k = 0; k < 2; ++k) {
        const double far = (-2e-5 + 1e-5) * (k + 1), near = -2e-5 * (k + 1);
        ASSERT_EQ(a[k].displacements.size(), 16u);
        for (const auto &[n, d] : a[k].displacements) {
            const double y = p_y(n);
            // The far block's nodes are 1 to 8, its top face among them.
            const double u = n <= 8 ? far * y : far + near * (y - 1.0);
            EXPECT_NEAR(d[0], 0.0, 1e-12) << "increment " << k + 1 << " node " << n;
            EXPECT_NEAR(d[1], u, 1e-8 * std::fabs(near)) << "increment " << k + 1 << " node " << n;
        }
    }
    const auto prints = interface_normal_stresses(l);
    ASSERT_EQ(prints.size(), 3u) << l;
    for (const auto &p : prints)
        for (double v : p) EXPECT_NEAR(v, 0.0, 1e-6 * kE * 4e-5);
    keep_on_failure(s);
}

// Held along y at both ends, cooled by 3 a step (-3e-5 k) and dried by 2 a
// step in the first hydric field (-2e-5 k): the far block would shrink by
// -5e-5 k, the near one by -3e-5 k.  The bar carries the blocked sum,
// sigma = E (5e-5 + 3e-5) k / 2 = 1.2 k, and its held end the force
// sigma A, until sigma exceeds the strength 3 at increment 3; then neither
// carries anything.
TEST(ProbBarRun, ARestrainedBarUnderBothCouplingsCarriesTheBlockedSumUntilItCracks) {
    const Study s = run_voran_with(
        coupled_model("2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n2\n0. 0. 0.\n") + coupled_prob(4) + kRea,
        {{"thermal.bin", thermal_file(-3.0, 5)}, {"hydric.bin", thermal_file(-2.0, 5, 0.0, 0.0)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_EQ(count(l, "1  NOUVELLES FISSURES DECOLLEES"), 1) << l;
    EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 3) << l;
    const std::size_t third = l.find("NO  :   3");
    ASSERT_NE(third, std::string::npos);
    EXPECT_GT(l.find("1  NOUVELLES FISSURES DECOLLEES"), third);
    EXPECT_LT(l.find("1  NOUVELLES FISSURES DECOLLEES"), l.find("NO  :   4"));
    const auto prints = interface_normal_stresses(l);
    ASSERT_EQ(prints.size(), 5u) << l;
    const auto curve = reaction_curve(s.read("end.txt"));
    ASSERT_EQ(curve.size(), 4u) << s.read("end.txt");
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const double sigma = 1.2 * double(k + 1), expected = k < 2 ? sigma : 0.0;
        ASSERT_EQ(prints[k].size(), 3u) << l;
        for (double v : prints[k]) EXPECT_NEAR(v, expected, 1e-6 * sigma);
        EXPECT_NEAR(curve[k].second, expected, 1e-6 * sigma);
    }
    keep_on_failure(s);
}

// The far block of probabilistic concrete of the other variants beside
// the thermal near block: elastic (variant 1, under the thermal coupling
// alone) or hydric (variant 3, c1 = 1e-5, c2 = 2e-5, under both).  Under
// the thermal coupling the matrix of every increment is that of the ageing
// moduli; these blocks have none and keep E.  Free along y but at y = 0,
// cooled by 2 a step (-2e-5 k) and the hydric fields growing by 3 and -1
// (1e-5 k): the near block takes the thermal strain, the far one its own.
// Held along y at both ends, cooled by 8 a step (-8e-5 k, elastic far
// block) or by 5 and dried by 2 (-5e-5 k and -2e-5 k): the bar carries the
// blocked strains in series, E 8e-5 k / 2 = 1.2 k or E (5e-5 + 2e-5) k / 2
// = 1.05 k, and its held end that force, until the stress exceeds the
// strength 3 at increment 3; then neither carries anything.
const std::string kElasticBlock = "108 3 0 2 1 0. 30000. 0. 0.02 0. 0.5 3. 0.",
                  kHydricBlock = "108 3 0 2 3 0. 30000. 0. 0.02 0. 0.5 3. 0. 1.E-5 2.E-5";

TEST(ProbBarRun, BlocksOfTheOtherVariantsBesideAThermalBlockTakeTheStrainsOfTheirOwnCouplings) {
    const struct {
        std::string name, far, prob;
        double far_strain, free_dt, held_dt, held_dh, sigma;
    } cases[] = {
        {"elastic", kElasticBlock, "", 0.0, -2.0, -8.0, 0.0, 1.2},
        {"hydric", kHydricBlock, "HXO", 1e-5, -2.0, -5.0, -2.0, 1.05},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool hydric = !c.prob.empty();
        const auto options = [&](int nincr) { return hydric ? coupled_prob(nincr) : thermal_prob(nincr); };
        const auto files = [&](double dt, double h1, int nsteps) {
            StudyFiles f = {{"thermal.bin", thermal_file(dt, nsteps)}};
            if (hydric) f.push_back({"hydric.bin", h1 == 3.0 ? thermal_file(3.0, nsteps, 0.0, -1.0)
                                                              : thermal_file(h1, nsteps, 0.0, 0.0)});
            return f;
        };
        const Study free = run_voran_with(coupled_model("2\n3 1 2 3\n2\n0. 0. 0.\n", c.far) + "IMPR\n2 2\n" +
                                              options(2),
                                          files(c.free_dt, 3.0, 3));
        ASSERT_EQ(free.exit_status, 0) << free.screen;
        const std::string l = free.read("etude_calc.list");
        EXPECT_EQ(count(l, "0  NOUVELLES FISSURES DECOLLEES"), 2) << l;
        const auto a = increments_of(l);
        ASSERT_EQ(a.size(), 2u) << l;
        for (int k = 0; k < 2; ++k) {
            const double far = c.far_strain * (k + 1), near = 1e-5 * c.free_dt * (k + 1);
            ASSERT_EQ(a[k].displacements.size(), 16u);
            for (const auto &[n, d] : a[k].displacements) {
                const double y = p_y(n);
                const double u = n <= 8 ? far * y : far + near * (y - 1.0);
                EXPECT_NEAR(d[1], u, 1e-8 * std::fabs(near)) << "increment " << k + 1 << " node " << n;
            }
        }
        for (const auto &p : interface_normal_stresses(l))
            for (double v : p) EXPECT_NEAR(v, 0.0, 1e-6 * kE * 4e-5);
        keep_on_failure(free);

        const Study held =
            run_voran_with(coupled_model("2\n3 1 2 3\n2\n0. 0. 0.\n2\n3 14 15 16\n2\n0. 0. 0.\n", c.far) +
                               options(4) + kRea,
                           files(c.held_dt, c.held_dh, 5));
        ASSERT_EQ(held.exit_status, 0) << held.screen;
        const std::string h = held.read("etude_calc.list");
        EXPECT_EQ(count(h, "1  NOUVELLES FISSURES DECOLLEES"), 1) << h;
        const std::size_t third = h.find("NO  :   3");
        ASSERT_NE(third, std::string::npos);
        EXPECT_GT(h.find("1  NOUVELLES FISSURES DECOLLEES"), third);
        EXPECT_LT(h.find("1  NOUVELLES FISSURES DECOLLEES"), h.find("NO  :   4"));
        const auto prints = interface_normal_stresses(h);
        ASSERT_EQ(prints.size(), 5u) << h;
        const auto curve = reaction_curve(held.read("end.txt"));
        ASSERT_EQ(curve.size(), 4u) << held.read("end.txt");
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const double sigma = c.sigma * double(k + 1), expected = k < 2 ? sigma : 0.0;
            ASSERT_EQ(prints[k].size(), 3u) << h;
            for (double v : prints[k]) EXPECT_NEAR(v, expected, 1e-6 * sigma);
            EXPECT_NEAR(curve[k].second, expected, 1e-6 * sigma);
        }
        keep_on_failure(held);
    }
}

} // namespace
} // namespace voran::whole
