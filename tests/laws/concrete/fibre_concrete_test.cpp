// Material model 119: the stored words against their closed forms, the
// ageing elastic matrix against the textbook matrices, the return mapping of
// one point against hand-computed states (elastic, cut-off, first cracking,
// a phase without strength), one trial state for every active-set code in
// both families, the plane-stress solvers against their closed forms, the
// stops of the dispatch, and the element pass on a unit cube.
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using lawtest::sym;

constexpr double kC = 0.816496580927726;

// The group of the examples: rho 2500, nu 0.2, E_M 40000, E_F 5000, H 10000,
// f_Mt 5, f_MtCR 2, f_Mc 100, f_Mb 115, f_Ft 200, f_Fc 300, alpha0 0.2.
FArray<double> group_words() {
    FArray<double> v = lawtest::props({2500, 0.2, 40000, 5000, 10000, 5, 2, 100, 115, 200, 300, 1e-5, 2e-4, 0.2,
                                       0.1, 1e-5, 3e-4},
                                      30);
    convproeahc(v.view());
    return v;
}

FArray<int32_t> group_ints(int32_t inat = 1) {
    FArray<int32_t> k = lawtest::kprops(119, inat);
    k(5) = 13;
    return k;
}

void expect_relative(double got, double want, double rel, const std::string &what) {
    EXPECT_NEAR(got, want, std::abs(want) * rel) << what;
}

class FibreConcrete : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        aar = Aar{};
        dhyd = Dhyd{};
        nefn = Nefn{};
        codl.ndim = 3;
    }
};

// ------------------------------------------------------------ stored words

TEST_F(FibreConcrete, StoredWords) {
    FArray<double> v = group_words();
    const double want[] = {2500, 45000, 0.2, 5000, 40000, 2979.99149, 2234.99361, 5, 2, 100,
                           115,  200,   300, 1e-5, 2e-4, 0.2,        0.1,        1e-5, 3e-4};
    for (int32_t k = 1; k <= 19; ++k) expect_relative(v(k), want[k - 1], 1e-6, "word " + std::to_string(k));
    // Both coupling words are the moduli of one modulus with Poisson's ratio.
    expect_relative(v(6) / v(7), 2.0 * 1.2 / (3.0 * 0.6), 1e-14, "Mv / Md");

    FArray<double> z(30);
    convproeahc(z.view());
    for (int32_t k = 1; k <= 19; ++k) EXPECT_EQ(z(k), 0.0) << k;
}

// ------------------------------------------------------------ elastic matrix

struct MatrixCase {
    int32_t ndim, inat, iyou;
    double hyd;
    int32_t w;
    double d11, d12, g;
};

TEST_F(FibreConcrete, ElasticMatrix) {
    EXPECT_NEAR(fyoung(40000.0, 0.6, 0.2), 0.727612466, 1e-9);
    const MatrixCase cases[] = {
        {3, 0, 0, 0.6, 6, 37893.887, 9473.4718, 14210.208},
        {2, 3, 0, 0.6, 3, 35525.519, 7105.1039, 14210.208},
        {2, 1, 0, 0.6, 3, 37893.887, 9473.4718, 14210.208},
        {2, 2, 0, 0.6, 4, 37893.887, 9473.4718, 14210.208},
        // IYOU 1: the factor is the point's value, E = 0.5 E_M + E_F.
        {3, 0, 1, 0.5, 6, 25000.0 * 0.8 / 0.72, 25000.0 * 0.2 / 0.72, 25000.0 / 2.4},
        {2, 3, 2, 0.5, 3, 25000.0 / 0.96, 25000.0 * 0.2 / 0.96, 25000.0 / 2.4},
    };
    FArray<double> v = group_words();
    for (const MatrixCase &c : cases) {
        const std::string what = "ndim " + std::to_string(c.ndim) + " inat " + std::to_string(c.inat) + " iyou " +
                                 std::to_string(c.iyou);
        codl.ndim = c.ndim;
        dhyd.iyou = c.iyou;
        FArray<int32_t> k = group_ints(c.inat);
        FArray<double> d(2 * 36);
        d.fill(-7.0);
        matdceahc(2, c.hyd, v.view(), d.view(), k.view());
        const int32_t w = c.w;
        for (int32_t i = 1; i <= w * w; ++i) EXPECT_EQ(d(i), -7.0) << what << ": point 1 untouched";
        const auto D = [&](int32_t i, int32_t j) { return d(w * w + i + w * (j - 1)); };
        const int32_t n3 = w == 6 ? 3 : (w == 4 ? 4 : 0);
        const int32_t shear = w == 6 ? 4 : 3;
        expect_relative(D(1, 1), c.d11, 1e-7, what + " D11");
        expect_relative(D(2, 2), c.d11, 1e-7, what + " D22");
        expect_relative(D(1, 2), c.d12, 1e-7, what + " D12");
        expect_relative(D(shear, shear), c.g, 1e-7, what + " G");
        if (n3 != 0) {
            expect_relative(D(n3, n3), c.d11, 1e-7, what + " D33");
            expect_relative(D(1, n3), c.d12, 1e-7, what + " D13");
            expect_relative(D(n3, 2), c.d12, 1e-7, what + " D32");
        }
        if (w == 6) {
            expect_relative(D(5, 5), c.g, 1e-7, what + " G yz");
            expect_relative(D(6, 6), c.g, 1e-7, what + " G xz");
        }
        int32_t zeros = 0;
        for (int32_t i = 1; i <= w * w; ++i)
            if (d(w * w + i) == 0.0) ++zeros;
        const int32_t nn = w == 3 ? 2 : 3;
        EXPECT_EQ(zeros, w * w - nn * nn - (w - nn)) << what;
    }
}

// An IYOU outside 0 to 2 has no factor: refused where it is used.
TEST_F(FibreConcrete, UnknownAgeingLawStops) {
    dhyd.iyou = 3;
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints();
    FArray<double> d(36);
    EXPECT_EQ(testing::exit_status_of([&] { matdceahc(1, 0.5, v.view(), d.view(), k.view()); }), 1);
    EXPECT_NE(screen().find("IYOU"), std::string::npos) << screen();
    EXPECT_NE(screen().find("MATDCEAHC"), std::string::npos) << screen();
    restart();
    dhyd.iyou = -1;
    Tensor sig, sigm, em, ef, pend, deps = sym(1e-5, 1e-5, 1e-5);
    int32_t cracked = 0, ipend = 0;
    EXPECT_EQ(testing::exit_status_of([&] {
                  cpeahc(sig, sigm, em, ef, pend, deps, v.view(), k.view(), cracked, ipend, 0.0, 0.5, 0.0, 3);
              }),
              1);
    EXPECT_NE(screen().find("IYOU"), std::string::npos) << screen();
}

// ------------------------------------------------------------ return mapping

struct Point {
    Tensor sig, sigm, em, ef, pend, deps;
    int32_t cracked = 0, ipend = 0;
};

// Runs one virgin point under the increment deps with the total stress
// handed as the trial sum of both phases at ageing factors (ce of E_M).
void run(Point &p, FArray<double> &v, FArray<int32_t> &k, double hyd, int32_t ndim = 3) {
    cpeahc(p.sig, p.sigm, p.em, p.ef, p.pend, p.deps, v.view(), k.view(), p.cracked, p.ipend, 0.0, hyd, 0.0, ndim);
}

// The five surface values of a final state with the aged strengths.
std::array<double, 5> final_values(const Point &p, FArray<double> &stored, double ce, double cs, int32_t crack) {
    FArray<double> aged(30);
    for (int32_t i = 1; i <= 30; ++i) aged(i) = stored(i);
    aged(5) *= ce;
    aged(6) *= ce;
    aged(7) *= ce;
    for (int32_t i = 8; i <= 13; ++i) aged(i) *= cs;
    const FibreConstants k = fibre_constants(aged.view(), stored.view());
    Tensor sigf, sm, sf;
    for (int32_t i = 1; i <= 9; ++i) sigf(i) = p.sig(i) - p.sigm(i);
    finddv(p.sigm, sm);
    finddv(sigf, sf);
    return fibre_surfaces(k, trace(p.sigm), getmag(sm), trace(sigf), getmag(sf), crack);
}

// 3D, IYOU 1 at 1: increment e I, total 3 (K_M + K_F) e I.
TEST_F(FibreConcrete, HydrostaticExtension) {
    dhyd.iyou = 1;
    FArray<double> v = group_words();
    FArray<double> before = group_words();
    FArray<int32_t> k = group_ints();
    const double km = 40000.0 / 1.8, kf = 5000.0 / 1.8;
    {
        Point p;
        const double e = 2e-5;
        p.deps = sym(e, e, e);
        p.sig = sym(3 * (km + kf) * e, 3 * (km + kf) * e, 3 * (km + kf) * e);
        run(p, v, k, 1.0);
        EXPECT_EQ(p.cracked, 0);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(p.em(i), 0.0) << i;
        for (int32_t i = 1; i <= 3; ++i) {
            expect_relative(p.sigm(i, i), 3 * km * e, 1e-12, "elastic matrix stress");
            expect_relative(p.sig(i, i), 3 * (km + kf) * e, 1e-12, "elastic total");
        }
    }
    Point p;
    const double e = 4e-5;
    p.deps = sym(e, e, e);
    p.sig = sym(3 * (km + kf) * e, 3 * (km + kf) * e, 3 * (km + kf) * e);
    run(p, v, k, 1.0);
    // The matrix cut-off at the cracked strength: I1_M = 2.
    EXPECT_EQ(p.cracked, 1);
    for (int32_t i = 1; i <= 3; ++i) {
        expect_relative(p.sigm(i, i), 0.666667, 1e-6, "matrix");
        expect_relative(p.sig(i, i) - p.sigm(i, i), 0.569820, 1e-6, "fibre");
        expect_relative(p.sig(i, i), 1.236486, 1e-6, "total");
        expect_relative(p.em(i, i), 2.645270e-5, 1e-6, "matrix plastic strain");
        for (int32_t j = 1; j <= 3; ++j) {
            EXPECT_EQ(p.ef(i, j), 0.0);
            if (i != j) {
                EXPECT_NEAR(p.sig(i, j), 0.0, 1e-15);
            }
        }
    }
    for (int32_t w = 1; w <= 30; ++w) EXPECT_EQ(v(w), before(w)) << "word " << w;
}

// Uniaxial stress of the matrix, IYOU 0 at 0.6: the matrix cracks at
// c_S f_Mt / (c_E E_M).
TEST_F(FibreConcrete, FirstCrackingUniaxial) {
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints();
    const double ce = fyoung(40000.0, 0.6, 0.2), cs = fretra(0.6, 0.2);
    const double ecr = cs * 5.0 / (ce * 40000.0);
    expect_relative(ecr, 8.761532e-5, 1e-6, "cracking strain");
    for (double ratio : {0.99, 1.01}) {
        Point p;
        const double e = ratio * ecr;
        p.deps = sym(e, -0.2 * e, -0.2 * e);
        p.sig = sym((ce * 40000.0 + 5000.0) * e, 0.0, 0.0);
        run(p, v, k, 0.6);
        if (ratio < 1.0) {
            EXPECT_EQ(p.cracked, 0);
            expect_relative(p.sigm(1, 1), ce * 40000.0 * e, 1e-12, "elastic");
            for (double f : final_values(p, v, ce, cs, 0)) EXPECT_LE(f, 1e-6);
        } else {
            EXPECT_EQ(p.cracked, 1);
            EXPECT_GT(getmag(p.em), 1e-13);
            const std::array<double, 5> f = final_values(p, v, ce, cs, 1);
            for (int32_t s = 0; s < 5; ++s) EXPECT_LE(f[static_cast<std::size_t>(s)], 1e-6) << "surface " << s + 1;
        }
    }
}

// No hydration: no matrix stiffness and no strength; a fibre extension
// flows away entirely.
TEST_F(FibreConcrete, NoHydrationFibreExtension) {
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints();
    Point p;
    const double e = 1e-4;
    p.deps = sym(e, -0.2 * e, -0.2 * e);
    p.sig = sym(5000.0 * e, 0.0, 0.0);
    run(p, v, k, 0.0);
    for (int32_t i = 1; i <= 9; ++i) {
        EXPECT_TRUE(std::isfinite(p.sig(i)) && std::isfinite(p.ef(i))) << i;
        EXPECT_NEAR(p.sig(i), 0.0, 1e-12) << i;
        EXPECT_NEAR(p.sigm(i), 0.0, 1e-12) << i;
    }
    EXPECT_GT(p.ef(1, 1), 0.0);
}

// A point stored cracked enters the mapping with the cracked strengths:
// I1_M = 4 lies inside the initial cut-off (5), outside the cracked one (2).
TEST_F(FibreConcrete, CrackedPointUsesTheCrackedCutOff) {
    dhyd.iyou = 1;
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints();
    const double km = 40000.0 / 1.8, kf = 5000.0 / 1.8, e = 2e-5;
    for (int32_t cracked : {0, 1}) {
        Point p;
        p.cracked = cracked;
        p.deps = sym(e, e, e);
        p.sig = sym(3 * (km + kf) * e, 3 * (km + kf) * e, 3 * (km + kf) * e);
        run(p, v, k, 1.0);
        EXPECT_EQ(p.cracked, cracked);
        if (cracked == 0)
            EXPECT_EQ(getmag(p.em), 0.0);
        else
            EXPECT_NEAR(trace(p.sigm), 2.0, 1e-12);
    }
}

// The pending stress is added once to the matrix trial stress; option EFN
// adds the out-of-plane strain; plane stress works on the equivalent
// constants and returns no zz total stress.
TEST_F(FibreConcrete, PendingStressOutOfPlaneStrainAndPlaneStress) {
    dhyd.iyou = 1;
    FArray<double> v = group_words();
    {
        FArray<int32_t> k = group_ints();
        Point p;
        p.pend = sym(0.1, -0.2, 0.3, 0.05);
        p.ipend = 1;
        run(p, v, k, 1.0);
        EXPECT_EQ(p.ipend, 0);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(p.sigm(i), p.pend(i), 1e-15) << i;
        Point q;
        q.pend = p.pend;
        run(q, v, k, 1.0);
        EXPECT_EQ(getmag(q.sigm), 0.0) << "flag 0: not added";
    }
    {
        nefn.active = 1;
        FArray<int32_t> k = group_ints();
        Point p;
        const double ezz = 1e-5, e = 0.5 * 40000.0, nu = 0.2, f = e / ((1 + nu) * (1 - 2 * nu));
        cpeahc(p.sig, p.sigm, p.em, p.ef, p.pend, p.deps, v.view(), k.view(), p.cracked, p.ipend, 0.0, 0.5, ezz, 3);
        EXPECT_NEAR(p.sigm(1, 1), f * nu * ezz, 1e-12);
        EXPECT_NEAR(p.sigm(2, 2), f * nu * ezz, 1e-12);
        EXPECT_NEAR(p.sigm(3, 3), f * (1 - nu) * ezz, 1e-12);
        nefn.active = 0;
    }
    {
        codl.ndim = 2;
        FArray<int32_t> k = group_ints(3);
        Point p;
        const double e = 1e-5, em = 0.5 * 40000.0, nu = 0.2;
        p.deps = sym(e, 0.0, 0.0);
        p.sig = sym(1.0, 2.0, 3.0);
        run(p, v, k, 0.5, 2);
        EXPECT_NEAR(p.sigm(1, 1), em / (1 - nu * nu) * e, 1e-9);
        EXPECT_NEAR(p.sigm(2, 2), em * nu / (1 - nu * nu) * e, 1e-9);
        EXPECT_EQ(p.sigm(3, 3), 0.0);
        EXPECT_EQ(p.sig(3, 3), 0.0);
        EXPECT_NEAR(p.sig(1, 1), 1.0, 1e-12);
        EXPECT_NEAR(p.sig(2, 2), 2.0, 1e-12);
    }
}

// ------------------------------------------------------------ one state per code

// A stress of trace i1 and deviator norm q along direction n.
Tensor state(double i1, double q, const Tensor &n) {
    Tensor t;
    sclmat(q, n, t);
    for (int32_t i = 1; i <= 3; ++i) t(i, i) += i1 / 3.0;
    return t;
}

struct PhaseState {
    double i1, q;
    int32_t code;
};

// Matrix states (uncracked strengths: f_t 5, k2 7.78, k3 72.2) and fibre
// states (k4 200, k5 196.0), each violating exactly the surfaces of its code.
constexpr PhaseState kMatrix[] = {{0, 0, 0}, {6, 0, 2}, {0, 10, 3}, {-200, 120, 4}, {6, 10, 5}, {0, 100, 7}};
constexpr PhaseState kFibre[] = {{0, 0, 0}, {210, 0, 10}, {0, 200, 20}, {210, 200, 30}};

FibreSolverArgs trial_args(const PhaseState &m, const PhaseState &f, Tensor *msig = nullptr, Tensor *fsig = nullptr) {
    FArray<double> v = group_words();
    FibreSolverArgs a;
    a.k = fibre_constants(v.view(), v.view());
    const double r6 = std::sqrt(6.0);
    const Tensor nm = sym(2.0 / r6, -1.0 / r6, -1.0 / r6);
    // The fibre deviator in another direction: the coupling turns both.
    const Tensor nf = sym(1.0 / r6, 1.0 / r6, -2.0 / r6, 0.0, 0.0, 0.0);
    Tensor sm = state(m.i1, m.q, nm), sf = state(f.i1, f.q, nf);
    if (msig != nullptr) *msig = sm;
    if (fsig != nullptr) *fsig = sf;
    trival1(sm, sf, a.trial);
    chcond(a, a.dl, a.trial.nm, a.trial.nf, 0);
    return a;
}

TEST_F(FibreConcrete, EveryCodeReachesItsMemberAndEndsAdmissible) {
    int32_t seen = 0;
    for (const PhaseState &m : kMatrix)
        for (const PhaseState &f : kFibre) {
            const int32_t code = m.code + f.code;
            if (code == 0) continue;
            ++seen;
            FibreSolverArgs a = trial_args(m, f);
            ASSERT_EQ(a.code, code) << "first check";
            std::array<int32_t, 64> members{};
            fibre_dispatch(a, 1, PointName{}, &members);
            EXPECT_EQ(members[0], code);
            EXPECT_EQ(a.code, 0) << code;
            const FibreConstants &k = a.k;
            const double strength[5] = {k.fmtcr, k.r * (kC - k.a1) * k.fmc, k.r * (kC - k.a2) * k.fmc, k.fft,
                                        (kC - k.a3) * k.ffc};
            int32_t active = 0;
            for (std::size_t s = 0; s < 5; ++s) {
                EXPECT_GE(a.dl[s], -1e-10) << code << " surface " << s + 1;
                EXPECT_LE(a.values[s], 1e-6) << code << " surface " << s + 1;
                if (a.dl[s] > 1e-12) {
                    ++active;
                    EXPECT_NEAR(a.values[s], 0.0, 1e-8 * strength[s]) << code << " surface " << s + 1;
                }
            }
            EXPECT_GT(active, 0) << code;
        }
    EXPECT_EQ(seen, 23);
}

// Matrix cut-off and compressive cone together: code 100, the fallback.
TEST_F(FibreConcrete, CutOffWithCompressiveConeGoesToTheFallback) {
    FibreSolverArgs a = trial_args({6, 100, 0}, {0, 0, 0});
    ASSERT_EQ(a.code, 100);
    std::array<int32_t, 64> members{};
    const int status = testing::exit_status_of([&] { fibre_dispatch(a, 1, PointName{}, &members); });
    EXPECT_EQ(members[0], 99);
    // The fallback's sets end the mapping here.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(a.code, 0);
    for (std::size_t s = 0; s < 5; ++s) {
        EXPECT_LE(a.values[s], 1e-6);
        EXPECT_GE(a.dl[s], -1e-10);
    }
    // With both largest sets already tried the fallback stops at once.
    restart();
    FibreSolverArgs b = trial_args({6, 100, 0}, {0, 0, 0});
    b.tried[35 - 1] = b.tried[37 - 1] = 1;
    EXPECT_EQ(testing::exit_status_of([&] { fibre_dispatch(b, 1, PointName{}); }), 1);
    EXPECT_NE(errors().find("STOP  Sous-programme SLVC99 "), std::string::npos) << errors();
}

// A member whose own solution leaves the code as it was (a negative
// multiplier, no new violation) would be called forever: message 204.
TEST_F(FibreConcrete, MemberLeavingItsCodeStops) {
    FibreSolverArgs a = trial_args({1, 0, 0}, {0, 0, 0});
    ASSERT_EQ(a.code, 0);
    a.code = 2;
    a.flags[0] = 1;
    EXPECT_EQ(testing::exit_status_of([&] { fibre_dispatch(a, 1, PointName{7, 3}); }), 2);
    const std::string s = screen();
    EXPECT_NE(s.find(" STOP in CPEAHC, IERRVQ = 204"), std::string::npos) << s;
    EXPECT_NE(s.find("ELEMENT       7  POINT   3  CODE   2"), std::string::npos) << s;
    // A value that is not finite stops the same way.
    restart();
    FibreSolverArgs b = trial_args({0, 0, 0}, {0, 0, 0});
    b.trial.i1m = std::nan("");
    chcond(b, b.dl, b.trial.nm, b.trial.nf, 0);
    EXPECT_EQ(testing::exit_status_of([&] { fibre_dispatch(b, 1, PointName{1, 1}); }), 2);
    EXPECT_NE(screen().find("IERRVQ = 204"), std::string::npos) << screen();
}

// ------------------------------------------------------------ plane stress

// Equibiaxial plane stress, IYOU 1 at 1: the matrix trial (3, 3, 0) lies
// outside the cut-off only.  Member 02 solves
// 50000 D33 - 66666.67 dl1 = 0, -66666.67 D33 + 226819.93 dl1 = 6 - 2.
TEST_F(FibreConcrete, PlaneStressEquibiaxialCutOff) {
    dhyd.iyou = 1;
    FArray<double> v = group_words();
    {
        FibreSolverArgs a;
        a.k = fibre_constants(v.view(), v.view());
        trival1(sym(3.0, 3.0, 0.0), sym(0.375, 0.375, 0.0), a.trial);
        chcond(a, a.dl, a.trial.nm, a.trial.nf, 0);
        ASSERT_EQ(a.code, 2);
        slps02(a);
        EXPECT_EQ(a.code, 0);
        EXPECT_EQ(a.tried[2 - 1], 1);
        expect_relative(a.d(3, 3), 3.866667e-5, 1e-6, "D33");
        expect_relative(a.dl[0], 2.9e-5, 1e-6, "dl1");
        for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(a.d(i), 0.0) << i;
        for (std::size_t s = 1; s < 5; ++s) EXPECT_EQ(a.dl[s], 0.0) << s;
    }
    codl.ndim = 2;
    FArray<int32_t> k = group_ints(3);
    Point p;
    p.deps = sym(6e-5, 6e-5, 0.0);
    p.sig = sym(3.375, 3.375, 0.0);
    run(p, v, k, 1.0, 2);
    EXPECT_EQ(p.cracked, 1);
    const double m[3] = {1.237037, 1.237037, -0.474074}, f[3] = {0.687963, 0.687963, 0.474074};
    for (int32_t i = 1; i <= 3; ++i) {
        const std::size_t j = static_cast<std::size_t>(i - 1);
        expect_relative(p.sigm(i, i), m[j], 1e-6, "matrix " + std::to_string(i));
        if (i < 3) {
            expect_relative(p.sig(i, i) - p.sigm(i, i), f[j], 1e-6, "fibre " + std::to_string(i));
            expect_relative(p.sig(i, i), 1.925, 1e-6, "total " + std::to_string(i));
        }
    }
    EXPECT_EQ(p.sig(3, 3), 0.0);
    expect_relative(trace(p.sigm), 2.0, 1e-9, "I1_M at the cracked strength");
}

// Uniaxial plane stress, IYOU 0 at 0.6: the matrix cracks at the strain of
// 3D, c_S f_Mt / (c_E E_M).
TEST_F(FibreConcrete, PlaneStressFirstCrackingUniaxial) {
    codl.ndim = 2;
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints(3);
    const double ce = fyoung(40000.0, 0.6, 0.2), cs = fretra(0.6, 0.2);
    const double ecr = cs * 5.0 / (ce * 40000.0);
    expect_relative(ecr, 8.761532e-5, 1e-6, "cracking strain");
    for (double ratio : {0.99, 1.01}) {
        Point p;
        const double e = ratio * ecr;
        p.deps = sym(e, -0.2 * e, 0.0);
        p.sig = sym((ce * 40000.0 + 5000.0) * e, 0.0, 0.0);
        run(p, v, k, 0.6, 2);
        EXPECT_EQ(p.sig(3, 3), 0.0);
        if (ratio < 1.0) {
            EXPECT_EQ(p.cracked, 0);
            expect_relative(p.sigm(1, 1), ce * 40000.0 * e, 1e-12, "elastic");
            EXPECT_NEAR(p.sigm(2, 2), 0.0, 1e-12);
        } else {
            EXPECT_EQ(p.cracked, 1);
            const std::array<double, 5> f = final_values(p, v, ce, cs, 1);
            for (int32_t s = 0; s < 5; ++s) EXPECT_LE(f[static_cast<std::size_t>(s)], 1e-6) << "surface " << s + 1;
        }
    }
}

// Only the fibre cut-off: one solve, dl4 = B00 R4 / det and
// D33 = 3 K_F R4 / det with det = 9 K'_F B00 - 9 K_F K_F; the check takes
// the point's own cracked flag.
TEST_F(FibreConcrete, PlaneStressFibreCutOffInClosedForm) {
    for (int32_t cracked : {0, 1}) {
        // The correction raises I1_M by 3 K_M D33 + 9 M_v dl4 = 7.52: from
        // -4 to 3.5, inside the initial cut-off, outside the cracked one.
        FibreSolverArgs a = trial_args({-4, 0, 0}, {210, 0, 10});
        ASSERT_EQ(a.code, 10);
        a.cracked = cracked;
        slps10(a);
        const FibreConstants &c = a.k;
        const double b00 = c.km + c.kf + 4.0 / 3.0 * (c.gm + c.gf);
        const double det = 9.0 * (c.kf + c.mv) * b00 - 9.0 * c.kf * c.kf, r4 = 210.0 - 200.0;
        expect_relative(a.dl[3], b00 * r4 / det, 1e-12, "dl4");
        expect_relative(a.d(3, 3), 3.0 * c.kf * r4 / det, 1e-12, "D33");
        EXPECT_EQ(a.tried[10 - 1], 1);
        EXPECT_EQ(a.flags[0], cracked) << cracked;
        if (cracked == 0)
            EXPECT_EQ(a.code, 0);
        else
            EXPECT_GE(a.code, 12);
    }
}

// Every code in plane stress, and 100: the mapping ends admissible with the
// functions of the accepted set at zero, and the correction leaves the
// total zz stress as it was.
TEST_F(FibreConcrete, PlaneStressEveryCodeEndsAdmissibleWithTheZzStressKept) {
    struct Case {
        PhaseState m, f;
    };
    std::vector<Case> cases;
    for (const PhaseState &m : kMatrix)
        for (const PhaseState &f : kFibre)
            if (m.code + f.code != 0) cases.push_back({m, f});
    cases.push_back({{6, 100, 0}, {0, 0, 0}});
    ASSERT_EQ(cases.size(), 24U);
    for (const Case &c : cases) {
        Tensor sm, sf;
        FibreSolverArgs a = trial_args(c.m, c.f, &sm, &sf);
        const int32_t code = a.code;
        std::array<int32_t, 64> members{};
        const int status = testing::exit_status_of([&] { fibre_dispatch(a, 3, PointName{}, &members); });
        ASSERT_EQ(status, -1) << code << ": " << errors();
        EXPECT_EQ(members[0], code == 100 ? 99 : code);
        EXPECT_EQ(a.code, 0) << code;
        for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(a.d(i), 0.0) << code;
        const FibreConstants &k = a.k;
        const double strength[5] = {k.fmtcr, k.r * (kC - k.a1) * k.fmc, k.r * (kC - k.a2) * k.fmc, k.fft,
                                    (kC - k.a3) * k.ffc};
        int32_t active = 0;
        for (std::size_t s = 0; s < 5; ++s) {
            EXPECT_GE(a.dl[s], -1e-10) << code << " surface " << s + 1;
            EXPECT_LE(a.values[s], 1e-6) << code << " surface " << s + 1;
            if (a.dl[s] > 1e-12) {
                ++active;
                EXPECT_NEAR(a.values[s], 0.0, 1e-8 * strength[s]) << code << " surface " << s + 1;
            }
        }
        EXPECT_GT(active, 0) << code;
        const double before = sm(3, 3) + sf(3, 3), scale = getmag(sm) + getmag(sf);
        calhpc(sm, sf, a.depm, a.depf, a.d, a.k);
        EXPECT_NEAR(sm(3, 3) + sf(3, 3), before, 1e-8 * scale) << code;
    }
}

// Code 100 with both largest sets tried: the fallback stops at once.
TEST_F(FibreConcrete, PlaneStressBlockedFallbackStops) {
    FibreSolverArgs a = trial_args({6, 100, 0}, {0, 0, 0});
    ASSERT_EQ(a.code, 100);
    a.tried[35 - 1] = a.tried[37 - 1] = 1;
    EXPECT_EQ(testing::exit_status_of([&] { fibre_dispatch(a, 3, PointName{}); }), 1);
    EXPECT_NE(errors().find("STOP  Sous-programme SLPS99 "), std::string::npos) << errors();
}

// ------------------------------------------------------------ element pass

// The MTH8 element on the unit cube: coordinates, then the shape functions
// and their reference derivatives at its 2 x 2 x 2 points.
void cube_shapes(FArray<double> &x, FArray<double> &vn, FArray<double> &vdn) {
    FArray<int32_t> kn(8);
    for (int32_t n = 1; n <= 8; ++n) kn(n) = n;
    FArray<double> ref(24);
    coloc2(kn.view(), ref.view(), "MTH8    ");
    for (int32_t k = 1; k <= 24; ++k) x(k) = (ref(k) + 1.0) / 2.0;
    const double g = 1.0 / std::sqrt(3.0);
    int32_t p = 0;
    for (double a : {-g, g})
        for (double b : {-g, g})
            for (double c : {-g, g}) {
                inter2(a, b, c, kn.view(), vn.at(1 + 8 * p), vdn.at(1 + 24 * p), "MTH8    ");
                ++p;
            }
}

TEST_F(FibreConcrete, ElementPassOnAUnitCube) {
    dhyd.iyou = 1;
    pint.npg_max = 8;
    plas.npg = 8;
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints();
    FArray<double> x(24), vn(64), vdn(192), du(24);
    cube_shapes(x, vn, vdn);
    const double e = 4e-5, km = 40000.0 / 1.8, kf = 5000.0 / 1.8;
    for (int32_t i = 1; i <= 24; ++i) du(i) = e * x(i);
    const int32_t nc = 6, b = 4 * nc * 8;
    FArray<double> vsig(48), vstate(b + 5 * 8);
    for (int32_t i = 1; i <= 8; ++i) {
        for (int32_t j = 1; j <= 3; ++j) vsig(nc * (i - 1) + j) = 3 * (km + kf) * e;
        vstate(b + 8 + i) = 0.0;     // no pending stress
        vstate(b + 16 + i) = 0.25;   // kept
        vstate(b + 24 + i) = 1.0;    // hydration
        vstate(b + 32 + i) = 0.0;    // out-of-plane strain increment
    }
    cteahc(x.view(), vsig.view(), vstate.view(), du.view(), vn.view(), vdn.view(), v.view(), k.view(), 3, 0, 8, 8);
    for (int32_t i = 1; i <= 8; ++i) {
        const std::string at = "point " + std::to_string(i);
        for (int32_t j = 1; j <= 3; ++j) {
            expect_relative(vsig(nc * (i - 1) + j), 1.236486, 1e-6, at + " total");
            expect_relative(vstate(nc * (i - 1) + j), 0.666667, 1e-6, at + " matrix");
            expect_relative(vstate(nc * 8 + nc * (i - 1) + j), 2.645270e-5, 1e-6, at + " matrix plastic strain");
            EXPECT_EQ(vstate(2 * nc * 8 + nc * (i - 1) + j), 0.0) << at;
        }
        for (int32_t j = 4; j <= 6; ++j) EXPECT_NEAR(vsig(nc * (i - 1) + j), 0.0, 1e-12) << at;
        EXPECT_EQ(vstate(b + i), 1.0) << at << " cracked";
        EXPECT_EQ(vstate(b + 16 + i), 0.25) << at;
        EXPECT_EQ(vstate(b + 24 + i), 1.0) << at;
    }
}

// Plane strain on the MBQ4 unit square, u = e (x, y), elastic: the matrix
// stresses in the 2D slots (xx, yy, xy, zz), zz = 2 lambda e.
TEST_F(FibreConcrete, ElementPassOnAPlaneStrainSquare) {
    codl.ndim = 2;
    dhyd.iyou = 1;
    pint.npg_max = 4;
    plas.npg = 4;
    FArray<double> v = group_words();
    FArray<int32_t> k = group_ints(1);
    FArray<int32_t> kn(4);
    for (int32_t n = 1; n <= 4; ++n) kn(n) = n;
    FArray<double> ref(8), x(8), vn(16), vdn(32), du(8);
    coloc1(kn.view(), ref.view(), "MBQ4    ");
    for (int32_t i = 1; i <= 8; ++i) x(i) = (ref(i) + 1.0) / 2.0;
    const double g = 1.0 / std::sqrt(3.0);
    int32_t p = 0;
    for (double a : {-g, g})
        for (double b : {-g, g}) {
            inter1(a, b, kn.view(), vn.at(1 + 4 * p), vdn.at(1 + 8 * p), "MBQ4    ");
            ++p;
        }
    const double e = 1e-5;
    for (int32_t i = 1; i <= 8; ++i) du(i) = e * x(i);
    const double em = 40000.0, nu = 0.2, lam = em * nu / ((1 + nu) * (1 - 2 * nu)), gm = em / (2 * (1 + nu));
    const int32_t b = 4 * 4 * 4;
    FArray<double> vsig(16), vstate(b + 5 * 4);
    for (int32_t i = 1; i <= 4; ++i) vstate(b + 12 + i) = 1.0; // hydration
    cteahc(x.view(), vsig.view(), vstate.view(), du.view(), vn.view(), vdn.view(), v.view(), k.view(), 2, 0, 4, 4, 9);
    for (int32_t i = 1; i <= 4; ++i) {
        expect_relative(vstate(4 * (i - 1) + 1), 2 * (lam + gm) * e, 1e-10, "xx");
        expect_relative(vstate(4 * (i - 1) + 2), 2 * (lam + gm) * e, 1e-10, "yy");
        EXPECT_NEAR(vstate(4 * (i - 1) + 3), 0.0, 1e-12);
        expect_relative(vstate(4 * (i - 1) + 4), 2 * lam * e, 1e-10, "zz");
        EXPECT_EQ(vstate(b + i), 0.0) << "not cracked";
    }
}

TEST_F(FibreConcrete, ElementPassOfAZeroGroupStops) {
    FArray<double> v(30);
    FArray<int32_t> k = group_ints();
    FArray<double> x(24), vn(64), vdn(192), du(24), vsig(48), vstate(240);
    pint.npg_max = 8;
    plas.npg = 8;
    EXPECT_EQ(testing::exit_status_of([&] {
                  cteahc(x.view(), vsig.view(), vstate.view(), du.view(), vn.view(), vdn.view(), v.view(), k.view(),
                         3, 0, 8, 8);
              }),
              1);
    EXPECT_NE(screen().find("1001"), std::string::npos) << screen();
    EXPECT_NE(screen().find("CTEAHC"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
