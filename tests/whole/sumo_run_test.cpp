// Whole runs of module SUMO on a chain of two degrees of freedom: node 1
// fixed, BB2 bars 1-2 (ES/L = 50, rho S L = 50) and 2-3 (ES/L = 1,
// rho S L = 1) along x, the transverse motion held, so that
//   K = [[51, -1], [-1, 1]],  M = (1/6) [[102, 1], [1, 2]],
// under an acceleration 1 along the chain, F = (25.5, 0.5).  The modes are
// the roots of 203 lambda^2 - 1236 lambda + 1800 (2.41110 and 3.67757),
// with participation factors 4.81972 and -3.89984.  The expected values
// were computed independently of the program (closed-form modal sums and an
// ODE integration of M u'' + C u' + K u = F).
#include "data_text.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// The chain without its load.
const std::string kMesh = R"(EXEC
GEFI
1 0
COOR
1 0
3 2
0. 0.
1. 0.
2. 0.
ELEM
1 0
2 2
1 3 5
1 2 2 3
BB2
BB2
1 2
bar one
3 50. 50. 1.
bar two
3 1. 1. 1.
COND
1
IMP
2
1 1
1
0.
2
3 1 2 3
2
0.
0.
0.
0
)";
const std::string kModel = kMesh + "CHAR\n1\nPOI\n1\n2 1 2 1. 0.\nIMPR\n2 2\n";

// MODE at the shift vd, both modes to modes.bin.
std::string mode(double vd) { return "MODE\n0\n2\n" + real(vd) + "\n2\n0\n1.E-10\n50\n0\n1\nmodes.bin\n"; }

// SUMO of both modes: `problem` the records from IPROB on, then the options.
std::string sumo(const std::string &problem, int mexe = 0) {
    return "SUMO\n" + std::to_string(mexe) + "\nmodes.bin\n1 1\n" + problem;
}

// The x displacements of nodes 2 and 3 and the normal forces of both bars
// in a result set: group 2 lists nodes 2 and 3 (two values each); each
// element's share of a group block is two words, then its three values
// (forces 0 in a set stored without element results).
struct ChainValues {
    double u2 = 0, u3 = 0, n1 = 0, n2 = 0;
};
ChainValues chain_values(const Rsv4Set &set) {
    ChainValues v;
    const Rsv4Block *nodes = set.find("NodesByGroup", 2);
    const Rsv4Block *bar1 = set.find("ElementsByGroup", 1), *bar2 = set.find("ElementsByGroup", 2);
    if (nodes == nullptr) {
        ADD_FAILURE() << "no nodal block in set " << set.number();
        return v;
    }
    v.u2 = nodes->values[0];
    v.u3 = nodes->values[2];
    if (bar1 != nullptr && bar2 != nullptr) {
        v.n1 = bar1->values[2];
        v.n2 = bar2->values[2];
    }
    return v;
}

// The SUMO sets of the results file (after MODE's "EigenVector" sets).
std::vector<Rsv4Set> sumo_sets(const Study &study) {
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    std::vector<Rsv4Set> out;
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" || s.type() == "LoadingCase") out.push_back(s);
    return out;
}

// ------------------------------------------------------------ eigenmode files

// The eigenvalues of the chain, roots of 203 lambda^2 - 1236 lambda + 1800.
double eigenvalue(int r) { return (1236.0 + r * std::sqrt(1236.0 * 1236.0 - 4 * 203.0 * 1800.0)) / 406.0; }

// The eigenmode file of the chain as MODE writes it at the shift vd, from
// the closed-form eigenpairs; lambda1 replaces the first eigenvalue when
// given (a file of a shifted MODE with a negative eigenvalue).
std::string chain_modes(double vd, double lambda1 = 0.0) {
    const double k[2][2] = {{51, -1}, {-1, 1}}, m[2][2] = {{17, 1.0 / 6}, {1.0 / 6, 1.0 / 3}};
    std::string file = framed(be64(51.0)) + framed(be32(2));
    for (int r : {-1, 1}) {
        const double lambda = eigenvalue(r);
        std::vector<double> phi{-(k[0][1] - lambda * m[0][1]), k[0][0] - lambda * m[0][0]};
        const double mass =
            phi[0] * (m[0][0] * phi[0] + m[0][1] * phi[1]) + phi[1] * (m[1][0] * phi[0] + m[1][1] * phi[1]);
        for (double &x : phi) x /= std::sqrt(mass);
        std::vector<double> second(2);
        for (int i = 0; i < 2; ++i)
            second[size_t(i)] = (k[i][0] - vd * m[i][0]) * phi[0] + (k[i][1] - vd * m[i][1]) * phi[1];
        const double stored = r == -1 && lambda1 != 0.0 ? lambda1 : lambda;
        file += framed(be64(stored)) + framed(reals8(phi)) + framed(reals8(second));
    }
    return file;
}

// --------------------------------------------------------------- spectral

struct SpectralCase {
    const char *name;
    std::string problem;
    double u2, u3, n1, n2, tolerance;
    const char *printed; // a line the listing must hold, or ""
};

class SumoSpectral : public ::testing::TestWithParam<SpectralCase> {};

// The bar forces are combined mode by mode: from the combined displacements
// the second bar's would be u3 - u2.
TEST_P(SumoSpectral, CombinedPeaksOfTheChain) {
    const SpectralCase &p = GetParam();
    const Study study = run_voran(kModel + mode(1.0) + sumo(p.problem) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Rsv4Set> sets = sumo_sets(study);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].type(), "LoadingCase");
    EXPECT_EQ(sets[0].number(), 1);
    const ChainValues v = chain_values(sets[0]);
    EXPECT_NEAR(v.u2, p.u2, p.tolerance * p.u2);
    EXPECT_NEAR(v.u3, p.u3, p.tolerance * p.u3);
    if (p.n1 != 0.0) {
        EXPECT_NEAR(v.n1, p.n1, p.tolerance * p.n1);
        EXPECT_NEAR(v.n2, p.n2, p.tolerance * p.n2);
    }
    const std::string listing = study.read("etude_calc.list");
    if (*p.printed != '\0') {
        EXPECT_NE(listing.find(p.printed), std::string::npos) << listing;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, SumoSpectral,
    ::testing::Values(
        SpectralCase{"SrssOfAnAccelerationSpectrum", "1\n2\n0.5 0.8\n", 0.224099, 1.600384, 11.20493, 1.595104, 1e-5,
                     "MODAL PARTICIPATION Factor =      4.8197"},
        SpectralCase{"CqcOfAnAccelerationSpectrum", "3\n2\n0.5 0.8\nAMO\n0.05 0.05\n", 0.243530, 1.448385, 12.17648,
                     1.445694, 1e-5, "Eigen modes  1  and  2  --->  0.1817"},
        // The displacement spectrum of the first case: the same answer.
        SpectralCase{"SrssOfADisplacementSpectrum",
                     "1\n1\n" + real(0.5 / eigenvalue(-1)) + " " + real(0.8 / eigenvalue(1)) + "\n", 0.224099,
                     1.600384, 11.20493,
                     1.595104, 1e-5, ""},
        // Peaks of the undamped Duhamel responses to the load applied at
        // t = 0, over 5 s: each carries its participation factor once.
        SpectralCase{"SrssOfTheDuhamelPeaks", "1\n0\n1001\n0. 0.005\n", 0.76263, 5.44625, 0.0, 0.0, 1e-4, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A tuned absorber on the chain: bar one ES/L = 100, rho S L = 100 (the
// main mass), bar two ES/L = 0.444, rho S L = 0.45 (the absorber), so that
// the two modes lie close, r = w1 / w2 = 0.9046, damped 5 % (mode 1) and
// 2 % (mode 2) under the acceleration spectrum 2, 2.5.  CQC rests on the
// correlation of two modal oscillators under white noise, integrated here
// (0.2892): the combined peaks are sqrt(sum_kj rho_kj u_k u_j), u_k the
// modal peaks of the closed-form eigenpairs, and the listing prints the
// coefficient used.
double white_noise_correlation(double wi, double wj, double xi, double xj) {
    // int Re(Hi conj(Hj)) / sqrt(int |Hi|^2 int |Hj|^2) over w > 0, with
    // H(w) = 1 / (w0^2 - w^2 + 2 i x w0 w): midpoint rule in w = tan(u).
    const int n = 1000000;
    const double h = 0.5 * std::numbers::pi / n;
    double ij = 0.0, ii = 0.0, jj = 0.0;
    for (int k = 0; k < n; ++k) {
        const double u = (k + 0.5) * h, w = std::tan(u), dw = 1.0 / (std::cos(u) * std::cos(u));
        const std::complex<double> hi = 1.0 / std::complex<double>(wi * wi - w * w, 2.0 * xi * wi * w);
        const std::complex<double> hj = 1.0 / std::complex<double>(wj * wj - w * w, 2.0 * xj * wj * w);
        ij += (hi * std::conj(hj)).real() * dw;
        ii += std::norm(hi) * dw;
        jj += std::norm(hj) * dw;
    }
    return ij / std::sqrt(ii * jj);
}

TEST(SumoSpectralPeaks, CqcOfATunedAbsorberWithUnequalDamping) {
    const double k1 = 100.0, m1 = 100.0, k2 = 0.444, m2 = 0.45, spectrum[2] = {2.0, 2.5}, xi[2] = {0.05, 0.02};
    std::string model = kModel;
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"bar one\n3 50. 50. 1.", "bar one\n3 100. 100. 1."},
                                   {"bar two\n3 1. 1. 1.", "bar two\n3 0.45 0.444 1."}}) {
        ASSERT_NE(model.find(from), std::string::npos) << from;
        model.replace(model.find(from), from.size(), to);
    }
    // K and the consistent M of the two free nodes; the self weight F.
    const double k[2][2] = {{k1 + k2, -k2}, {-k2, k2}};
    const double m[2][2] = {{(m1 + m2) / 3.0, m2 / 6.0}, {m2 / 6.0, m2 / 3.0}};
    const double f[2] = {(m1 + m2) / 2.0, m2 / 2.0};
    const double a = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double b = -(k[0][0] * m[1][1] + k[1][1] * m[0][0] - 2.0 * k[0][1] * m[0][1]);
    const double c = k[0][0] * k[1][1] - k[0][1] * k[1][0];
    double lambda[2], peak[2][2];
    for (int r = 0; r < 2; ++r) {
        lambda[r] = (-b + (r == 0 ? -1.0 : 1.0) * std::sqrt(b * b - 4.0 * a * c)) / (2.0 * a);
        double phi[2] = {-(k[0][1] - lambda[r] * m[0][1]), k[0][0] - lambda[r] * m[0][0]};
        double mass = 0.0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) mass += phi[i] * m[i][j] * phi[j];
        const double gamma = (phi[0] * f[0] + phi[1] * f[1]) / std::sqrt(mass);
        for (int i = 0; i < 2; ++i) peak[r][i] = gamma * phi[i] / std::sqrt(mass) * spectrum[r] / lambda[r];
    }
    EXPECT_NEAR(std::sqrt(lambda[0] / lambda[1]), 0.9046, 1e-4);
    const double rho = white_noise_correlation(std::sqrt(lambda[0]), std::sqrt(lambda[1]), xi[0], xi[1]);
    EXPECT_NEAR(rho, 0.2892, 1e-4);
    double expected[2];
    for (int i = 0; i < 2; ++i)
        expected[i] = std::sqrt(peak[0][i] * peak[0][i] + peak[1][i] * peak[1][i] + 2.0 * rho * peak[0][i] * peak[1][i]);

    const Study study = run_voran(model + mode(1.0) + sumo("3\n2\n2. 2.5\nAMO\n0.05 0.02\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Rsv4Set> sets = sumo_sets(study);
    ASSERT_EQ(sets.size(), 1u);
    const ChainValues v = chain_values(sets[0]);
    EXPECT_NEAR(v.u2, expected[0], 1e-5 * expected[0]);
    EXPECT_NEAR(v.u3, expected[1], 1e-5 * expected[1]);
    char printed[64];
    std::snprintf(printed, sizeof printed, "Eigen modes  1  and  2  --->  %6.4f", rho);
    EXPECT_NE(study.read("etude_calc.list").find(printed), std::string::npos) << printed;
    keep_on_failure(study);
}

// A non-zero prescribed displacement of node 1 is the static conditions'
// business: a modal peak does not move it, so the combined response shows
// 0 there and the bar forces are those of the modes alone.
TEST(SumoSpectralPeaks, LeaveThePrescribedValuesOut) {
    std::string model = kModel;
    const std::string held = "IMP\n2\n1 1\n1\n0.\n";
    ASSERT_NE(model.find(held), std::string::npos);
    model.replace(model.find(held), held.size(), "IMP\n2\n1 1\n1\n1.E-3\n");
    const Study study = run_voran_with(model + sumo("1\n2\n0.5 0.8\n") + "STOP\n", {{"modes.bin", chain_modes(1.0)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Rsv4Set> sets = sumo_sets(study);
    ASSERT_EQ(sets.size(), 1u);
    const Rsv4Block *nodes = sets[0].find("NodesByGroup", 1);
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->values[0], 0.0f);
    const ChainValues v = chain_values(sets[0]);
    EXPECT_NEAR(v.u2, 0.224099, 1e-5 * 0.224099);
    EXPECT_NEAR(v.n1, 11.20493, 1e-5 * 11.20493);
    EXPECT_NEAR(v.n2, 1.595104, 1e-5 * 1.595104);
    keep_on_failure(study);
}

// ----------------------------------------------------------- time response

struct TimeCase {
    const char *name;
    std::string damping;
    double u2_2s, u3_2s, u2_5s, u3_5s;
};

class SumoTimeResponse : public ::testing::TestWithParam<TimeCase> {};

// F applied at t = 0 on the chain at rest, DT = 0.01 over 5 s; only the
// time points of 2 s and 5 s are stored, with the bar forces ES/L times the
// elongation.
TEST_P(SumoTimeResponse, DisplacementsAtTwoAndFiveSeconds) {
    const TimeCase &p = GetParam();
    const Study study =
        run_voran(kModel + mode(1.0) + sumo("2\n501\n0. 0.01\n" + p.damping + "SRE\n200*0 1 299*0 1\n1\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Rsv4Set> sets = sumo_sets(study);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].number(), 200);
    EXPECT_EQ(sets[1].number(), 500);
    EXPECT_FLOAT_EQ(sets[0].head.v[0], 2.0f);
    EXPECT_FLOAT_EQ(sets[1].head.v[0], 5.0f);
    const ChainValues a = chain_values(sets[0]), b = chain_values(sets[1]);
    EXPECT_NEAR(a.u2, p.u2_2s, 1e-5);
    EXPECT_NEAR(a.u3, p.u3_2s, 1e-5);
    EXPECT_NEAR(b.u2, p.u2_5s, 1e-5);
    EXPECT_NEAR(b.u3, p.u3_5s, 1e-5);
    for (const ChainValues &v : {a, b}) {
        EXPECT_NEAR(v.n1, 50.0 * v.u2, 1e-5);
        EXPECT_NEAR(v.n2, v.u3 - v.u2, 1e-5);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Chain, SumoTimeResponse,
                         ::testing::Values(TimeCase{"Undamped", "", 0.996187, 2.349810, 0.676239, -0.521758},
                                           TimeCase{"FivePercent", "AMO\n0.05 0.05\n", 0.928075, 2.147186, 0.602703,
                                                    -0.050526}),
                         [](const auto &info) { return std::string(info.param.name); });

// Damped, the chain settles on the static answer K^-1 F = (0.52, 1.02).
TEST(SumoTimeResponse, DampedChainSettlesOnTheStaticAnswer) {
    const Study study = run_voran(kModel + mode(1.0) +
                                  sumo("2\n4001\n0. 0.05\nAMO\n0.05 0.05\nSRE\n4000*0 1\n0\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Rsv4Set> sets = sumo_sets(study);
    ASSERT_EQ(sets.size(), 1u);
    const ChainValues v = chain_values(sets[0]);
    EXPECT_NEAR(v.u2, 0.52, 1e-4);
    EXPECT_NEAR(v.u3, 1.02, 1e-4);
    keep_on_failure(study);
}

// The free vibration from u0 = (0, 1) at rest, the load switched off by a
// time function 0: the initial modal state phi^T M u0 / phi^T M phi is the
// same from the file of an unshifted and of a shifted MODE, and the time
// function and the initial state read from files give the same answer.
TEST(SumoTimeResponse, InitialStateWhateverTheShiftOfTheModes) {
    std::vector<double> zeros(501, 0.0);
    const StudyFiles inputs{{"vft.bin", framed(reals8(zeros))},
                            {"ini.bin", framed(reals8({0, 0, 0, 0, 1, 0})) + framed(reals8({0, 0, 0, 0, 0, 0}))}};
    const std::string in_data = "CFT\n0\n501*0.\nINI\n0\n0 0 0 0 1 0\n6*0.\n";
    const std::string in_files = "CFT\n1\nvft.bin\nINI\n1\nini.bin\n";
    for (double vd : {0.0, 1.0})
        for (const std::string &options : {in_data, in_files}) {
            SCOPED_TRACE(std::to_string(vd) + "\n" + options);
            StudyFiles files = inputs;
            files.emplace_back("modes.bin", chain_modes(vd));
            const Study study = run_voran_with(
                kModel + sumo("2\n501\n0. 0.01\n" + options + "SRE\n200*0 1 299*0 1\n0\n") + "STOP\n", files);
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<Rsv4Set> sets = sumo_sets(study);
            ASSERT_EQ(sets.size(), 2u);
            const ChainValues a = chain_values(sets[0]), b = chain_values(sets[1]);
            EXPECT_NEAR(a.u2, -0.016140, 1e-5);
            EXPECT_NEAR(a.u3, -0.884085, 1e-5);
            EXPECT_NEAR(b.u2, 0.075379, 1e-5);
            EXPECT_NEAR(b.u3, -0.448318, 1e-5);
            keep_on_failure(study);
        }
}

// ------------------------------------------------------------ whole module

// Three time points 0.5 s apart, the last two stored with their element
// results.
const std::string kShortResponse = sumo("2\n3\n0. 0.5\nSRE\n0 1 1\n1\n");

// MODE and SUMO in one data file, or MODE in one run and SUMO in a later
// one: the same SUMO records.  The sequential results file ends with the
// problem kind, the step table and, per stored step, its time, the DEPLA
// table (NDLT values, node 1 and the transverse ones 0) and the CONTR table
// (cont word 1 values per element).
TEST(SumoModule, OneRunOrTwoGiveTheSameRecords) {
    const Study one = run_voran(kModel + mode(1.0) + kShortResponse + "STOP\n");
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    const Study first = run_voran(kModel + mode(1.0) + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const Study second = run_voran_with(kModel + kShortResponse + "STOP\n", {{"modes.bin", first.read("modes.bin")}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;

    const std::vector<std::string> a = records_of(one.read("etude_calc.resu"));
    const std::vector<std::string> b = records_of(second.read("etude_calc.resu"));
    constexpr size_t kTail = 1 + 3 + 2 * 7;
    ASSERT_GE(a.size(), kTail);
    ASSERT_GE(b.size(), kTail);
    EXPECT_TRUE(std::equal(a.end() - kTail, a.end(), b.end() - kTail));

    const std::vector<Rsv4Set> sets = sumo_sets(second);
    ASSERT_EQ(sets.size(), 2u);
    const std::vector<Rsv4Set> same = sumo_sets(one);
    ASSERT_EQ(same.size(), 2u);
    std::vector<std::string> expected{be32(2), be32(3), be32(0) + be32(1) + be32(1), be32(2)};
    for (size_t s = 0; s < 2; ++s) {
        const ChainValues v = chain_values(sets[s]);
        const ChainValues w = chain_values(same[s]);
        EXPECT_EQ(v.u3, w.u3);
        EXPECT_EQ(v.n2, w.n2);
        const float time = 0.5f * float(s + 1);
        expected.push_back(be32(std::bit_cast<uint32_t>(time)));
        expected.push_back(header("DEPLA"));
        expected.push_back(be32(6));
        expected.push_back(reals4({0, 0, v.u2, 0, v.u3, 0}));
        expected.push_back(header("CONTR"));
        // cont word 1 values per bar, each bar's force first.
        const std::string &values = b[b.size() - kTail + 4 + 7 * s + 6];
        ASSERT_EQ(values.size() % 8, 0u);
        expected.push_back(be32(uint32_t(values.size() / 4)));
        expected.push_back(values);
        EXPECT_EQ(values.substr(0, 4), reals4({v.n1}));
        EXPECT_EQ(values.substr(values.size() / 2, 4), reals4({v.n2}));
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.end() - kTail));
    keep_on_failure(one);
    keep_on_failure(first);
    keep_on_failure(second);
}

// Modes read again from the file, one at a time, when the memory given to
// the matrix storage cannot hold them: the same results files, for a time
// response with extremes and a CQC combination.
TEST(SumoModule, ModesReadAgainFromTheFileGiveTheSameResults) {
    for (const std::string &problem :
         {std::string("2\n51\n0. 0.1\nAMO\n0.02 0.05\nRMX\n1 1\n1\n2\n"),
          std::string("3\n2\n0.5 0.8\nAMO\n0.02 0.05\n")}) {
        SCOPED_TRACE(problem);
        const std::string data = kModel + sumo(problem) + "STOP\n";
        const Study memory = run_voran_with(data, {{"modes.bin", chain_modes(1.0)}});
        const Study file = run_voran_with(data, {{"modes.bin", chain_modes(1.0)}, {"DEDIVA", "3 20000\n"}});
        ASSERT_EQ(memory.exit_status, 0) << memory.screen;
        ASSERT_EQ(file.exit_status, 0) << file.screen;
        EXPECT_EQ(memory.read("etude_calc.rsv4"), file.read("etude_calc.rsv4"));
        EXPECT_EQ(memory.read("etude_calc.resu"), file.read("etude_calc.resu"));
        keep_on_failure(memory);
        keep_on_failure(file);
    }
}

// The extremes over time of option RMX: the largest |u3| over the stored
// steps with its time, printed for the group listed.
TEST(SumoModule, ExtremesOverTime) {
    const Study study = run_voran_with(kModel + sumo("2\n51\n0. 0.1\nRMX\n1 0\n1\n2\n") + "STOP\n",
                                       {{"modes.bin", chain_modes(1.0)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    float largest = 0.0f, when = 0.0f;
    for (const Rsv4Set &s : sumo_sets(study)) {
        const float u3 = float(chain_values(s).u3);
        if (std::fabs(u3) > std::fabs(largest)) {
            largest = u3;
            when = s.head.v[0];
        }
    }
    char line[80];
    std::snprintf(line, sizeof line, "    1       2       3    %15.4f    %11.4E", double(when), double(largest));
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    keep_on_failure(study);
}

// A TEST run reads and prints the data and the options, and computes
// nothing.
TEST(SumoModule, TestRunReadsTheDataOnly) {
    const std::string data = kModel + kShortResponse + "AMO\n0.02 0.05\nSTOP\n";
    const Study study =
        run_voran_with("TEST" + data.substr(4), {{"modes.bin", chain_modes(1.0)}}, {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("COMPUTATION OF THE COMPLETE RESPONSE"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("MODAL PARTICIPATION"), std::string::npos);
    keep_on_failure(study);
}

// --------------------------------------------------------------- refusals

struct RefusedCase {
    const char *name;
    std::string sumo;
    std::string modes; // the eigenmode file, the chain's when empty
    const char *status;
    bool loaded = true;
};

class SumoRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SumoRefused, StopsWithItsStatus) {
    const RefusedCase &p = GetParam();
    const std::string modes = p.modes.empty() ? chain_modes(1.0) : p.modes;
    const std::string model = p.loaded ? kModel : kMesh + "IMPR\n2 2\n";
    const Study study =
        run_voran_with(model + p.sumo + "STOP\n", {{"modes.bin", modes}, {"short.bin", framed(reals8({1.0}))}});
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), p.status) << study.screen;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, SumoRefused,
    ::testing::Values(
        RefusedCase{"ProblemFour", sumo("4\n11\n0. 0.1\n"), "", " 1001\n"},
        RefusedCase{"SpectrumOptionThree", sumo("1\n3\n"), "", " 1001\n"},
        RefusedCase{"NoTimePoint", sumo("2\n0\n0. 0.1\n"), "", " 1001\n"},
        RefusedCase{"ZeroTimeStep", sumo("2\n11\n0. 0.\n"), "", " 1001\n"},
        RefusedCase{"CriticalDamping", sumo("2\n11\n0. 0.1\nAMO\n0.05 1.\n"), "", " 1001\n"},
        RefusedCase{"NegativeDamping", sumo("3\n2\n0.5 0.8\nAMO\n-0.01 0.05\n"), "", " 1001\n"},
        RefusedCase{"NegativeEigenvalueUnderDuhamel", sumo("2\n11\n0. 0.1\n"), chain_modes(3.0, -1.0), " 1001\n"},
        RefusedCase{"NegativeEigenvalueUnderAnAccelerationSpectrum", sumo("1\n2\n0.5 0.8\n"), chain_modes(3.0, -1.0),
                    " 1001\n"},
        RefusedCase{"SpectrumWithoutLoad", sumo("1\n1\n0.1 0.1\n"), "", " 1001\n", false},
        RefusedCase{"TooManyExtremeGroups", sumo("2\n11\n0. 0.1\nRMX\n1 1\n21\n"), "", "  801\n"},
        RefusedCase{"ShortTimeFunctionFile", sumo("2\n11\n0. 0.1\nCFT\n1\nshort.bin\n"), "", "  400\n"},
        RefusedCase{"ShortInitialStateFile", sumo("2\n11\n0. 0.1\nINI\n1\nshort.bin\n"), "", "  400\n"},
        // A header announcing more modes than the file holds.
        RefusedCase{"WildModeCount", sumo("2\n11\n0. 0.1\n"), framed(be64(51.0)) + framed(be32(1000000000)),
                    "  400\n"},
        RefusedCase{"ModesOfAnotherModel", sumo("2\n11\n0. 0.1\n"),
                    framed(be64(51.0)) + framed(be32(1)) + framed(be64(2.0)) + framed(reals8({1, 2, 3})) +
                        framed(reals8({1, 2, 3})),
                    "  400\n"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
