// The global assembly of DTTH on a model of DBQ4 cells with a held face and
// a hydration heat law, from hand-set fields and element states: the
// skyline matrix in one block, in two and in three blocks paged on a work
// file, and the compressed-column matrix of the multifrontal solver must
// hold the same terms, the same right-hand side and the same states
// (1e-13).  Every element's vector and state is taken once per assembly,
// however many passes meet it.  And the first Newton step of a uniform
// block that hydrates without exchange: a uniform temperature rise
// Q / (C / dt - dQ/dT), Q the heat rate of the law at the start.
#include "fe/crout.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "modules/diffusion/dtth.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "solvers/setup.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/whole/diffusion_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

// A 4 x 2 rectangle of DBQ4 cells (k = 1, capacity 1), the face x = 0 held
// at 100, or nothing held.
std::string model_text(bool held_face = true) {
    const whole::RectangleMesh m(0.0, 4.0, 4, 0.0, 1.0, 2, false);
    if (!held_face) return whole::mesh_records(m.coordinates(), 2, m.elements(), {"1 1 1. 1. 0. 1."});
    const auto held = m.nodes_where([](const whole::Node &p) { return p.x < 1e-12; });
    return whole::model_records(m.coordinates(), 2, m.elements(), {"1 1 1. 1. 0. 1."}, {{held, 100.0}});
}

struct Assembled {
    std::vector<double> upper, diagonal, rhs, state;
};

class DtthAssembly : public testing::ModuleRun {
  protected:
    void TearDown() override {
        qab = Qab{};
        cqab = Cqab{};
        release_tab_mul();
        types::isolv = 0;
        ModuleRun::TearDown();
    }

    // The model, its numbering as DTTH makes it, the integration data, and
    // fields, prescribed values and states that make every element's terms
    // its own.
    void prepare(bool held_face = true) {
        start(8);
        run_modules(model_text(held_face), [](const std::string &) {});
        number_free_degrees_of_freedom();
        neq_ = reso.neq;
        nclt_ = std::max(cond.nclt, 1);
        ASSERT_GT(neq_, 10);
        ASSERT_EQ(cond.nclt > 0, held_face);
        const int64_t m = asse.ndle, nelt = elem.nelt;
        for (auto *a : {&kinte_}) a->allocate(2 * nelt);
        kloce_.allocate(m);
        vcore_.allocate(int64_t{elem.nnel} * codl.ndim);
        vke_.allocate(2 * m * m);
        vfe_.allocate(m);
        vdle_.allocate(3 * m);
        vint_.allocate(std::max<int64_t>(pint.lpint, 1));
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        fictrv(3, fint.unit);
        integration_data(vint_.view(), kinte_.view());
        npg_ = std::max(pint.npg_max, 1);
        for (FArray<double> *a : {&vum_, &vumn_, &vthr_}) a->allocate(neq_);
        for (int32_t i = 1; i <= neq_; ++i) {
            vum_(i) = 30.0 + 0.7 * i;
            vumn_(i) = 25.0 + 0.3 * i;
            vthr_(i) = 0.0;
        }
        vdim2_.allocate(3 * nclt_);
        vdim1_.allocate(nclt_);
        for (int64_t k = 1; k <= nclt_; ++k) {
            vdim2_(k) = 100.0 + k;
            vdim2_(nclt_ + k) = 90.0;
            vdim1_(k) = 1.5 * k;
        }
        start_state_.resize(size_t(2 * npg_ * nelt));
        for (size_t p = 0; p < start_state_.size(); p += 2) {
            start_state_[p] = 2.0 + 0.01 * double(p);
            start_state_[p + 1] = -1.0;
        }
        // The law: heat 0, 10, 20 at rates 5, 3, 1.
        qab.word(5) = 4000.0;
        qab.word(6) = 273.0;
        const double points[] = {0.0, 10.0, 20.0}, rates[] = {5.0, 3.0, 1.0};
        for (int k = 0; k < 3; ++k) {
            qab.word(107 + k) = points[k];
            qab.word(207 + k) = rates[k];
        }
        cqab.intervals = 2;
        grina.flags.fill(1);
        rtxo.dt = 0.1;
        asse.nsym = 0;
        rgdt.icod = 244;
    }

    AssemblyFields fields(FArray<double> &state, FArray<double> &vstate) {
        return {.fields = {vum_.view(), vumn_.view(), vthr_.view()}, .prescribed = vdim2_.view(), .nclt = nclt_,
                .increments = vdim1_.view(), .state = state.view(), .state_stride = 2 * int64_t{npg_},
                .vstate = vstate.view(), .kloce = kloce_.view(), .kinte = kinte_.view(), .vcore = vcore_.view(),
                .vdle = vdle_.view(), .vint = vint_.view(), .vke = vke_.view(), .vfe = vfe_.view()};
    }

    // The skyline assembly with the blocks starting at the given equations
    // (the last entry NEQ + 1); the blocks read back from the work file.
    Assembled skyline(const std::vector<int32_t> &starts) {
        const int32_t nbloc = int32_t(starts.size()) - 1;
        FArray<int32_t> keb(int64_t(nbloc) + 2);
        int64_t longest = 0;
        for (int32_t b = 1; b <= nbloc; ++b) {
            keb(b) = starts[size_t(b - 1)];
            longest = std::max(longest, model::kld(starts[size_t(b)]) - model::kld(starts[size_t(b - 1)]));
        }
        keb(nbloc + 1) = neq_ + 1;
        matrix.nbloc = nbloc;
        matrix.lbloc = int32_t(longest);
        matrix.nrec = int32_t((longest + acdir.ndir - 1) / acdir.ndir);
        int32_t unit = 0;
        if (nbloc > 1) fictrv(3, unit);
        FArray<double> vkgs(nbloc == 1 ? longest : 2 * longest), vkgd(neq_), vfg(neq_), state, vstate(2 * npg_);
        state.allocate(int64_t(start_state_.size()));
        for (size_t p = 0; p < start_state_.size(); ++p) state(int64_t(p) + 1) = start_state_[p];
        assglo(fields(state, vstate), keb.view(), unit, vkgs.view(), vkgd.view(), vfg.view());
        Assembled out;
        const int64_t terms = model::kld(neq_ + 1) - 1;
        out.upper.assign(size_t(terms), 0.0);
        if (nbloc == 1) {
            for (int64_t k = 1; k <= terms; ++k) out.upper[size_t(k - 1)] = vkgs(k);
        } else {
            FArray<double> block(longest);
            for (int32_t b = 1; b <= nbloc; ++b) {
                lectur(unit, 1 + (b - 1) * matrix.nrec, block.view(), matrix.lbloc);
                const int64_t first = model::kld(keb(b)), last = model::kld(keb(b + 1)) - 1;
                for (int64_t k = first; k <= last; ++k) out.upper[size_t(k - 1)] = block(k - first + 1);
            }
            ficclo(unit);
        }
        for (int32_t i = 1; i <= neq_; ++i) {
            out.diagonal.push_back(vkgd(i));
            out.rhs.push_back(vfg(i));
        }
        for (int64_t p = 1; p <= state.size(); ++p) out.state.push_back(state(p));
        return out;
    }

    int32_t neq_ = 0, npg_ = 1;
    int64_t nclt_ = 1;
    FArray<int32_t> kinte_, kloce_;
    FArray<double> vcore_, vke_, vfe_, vdle_, vint_, vum_, vumn_, vthr_, vdim1_, vdim2_;
    std::vector<double> start_state_;
};

void expect_near(const std::vector<double> &a, const std::vector<double> &b, const char *what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    double size = 0.0;
    for (double x : a) size = std::max(size, std::fabs(x));
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-13 * size) << what << ' ' << i;
}

TEST_F(DtthAssembly, BlocksAndCompressedColumnsHoldTheMatrixOfOneBlockAndFlagsChooseTheFields) {
    prepare();
    const Assembled one = skyline({1, neq_ + 1});
    // Each element's state taken once: the heat at its end computed from
    // the heat at its start, which stays.
    for (size_t p = 0; p < one.state.size(); p += 2) {
        EXPECT_EQ(one.state[p], start_state_[p]);
        EXPECT_GT(one.state[p + 1], start_state_[p]);
    }
    double largest = 0.0;
    for (double r : one.rhs) largest = std::max(largest, std::fabs(r));
    EXPECT_GT(largest, 1.0);
    for (const std::vector<int32_t> &starts :
         {std::vector<int32_t>{1, neq_ / 2, neq_ + 1}, std::vector<int32_t>{1, neq_ / 3, 2 * neq_ / 3, neq_ + 1}}) {
        SCOPED_TRACE(starts.size() - 1);
        const Assembled blocks = skyline(starts);
        expect_near(blocks.upper, one.upper, "upper");
        expect_near(blocks.diagonal, one.diagonal, "diagonal");
        expect_near(blocks.rhs, one.rhs, "right-hand side");
        expect_near(blocks.state, one.state, "states");
    }

    types::isolv = 1;
    types::ignd = 2;
    types::iio = 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    FArray<double> state(int64_t(start_state_.size())), vstate(2 * npg_), vfg(neq_);
    for (size_t p = 0; p < start_state_.size(); ++p) state(int64_t(p) + 1) = start_state_[p];
    assglocsc(fields(state, vstate), tab_mul::vaval.view(), vfg.view());
    // Term (r, c), r >= c, of the skyline matrix.
    auto sky = [&](int32_t r, int32_t c) {
        if (r == c) return one.diagonal[size_t(r - 1)];
        const int64_t height = model::kld(r + 1) - model::kld(r);
        return r - c > height ? 0.0 : one.upper[size_t(model::kld(r + 1) - (r - c) - 1)];
    };
    int64_t stored = 0;
    for (int32_t c = 1; c <= neq_; ++c)
        for (int64_t q = tab_mul::kjcn(c); q < tab_mul::kjcn(c + 1); ++q) {
            const int32_t r = tab_mul::kicn(q);
            EXPECT_NEAR(tab_mul::vaval(q), sky(r, c), 1e-13 * 10.0) << r << ',' << c;
            stored += r != c && tab_mul::vaval(q) != 0.0;
        }
    int64_t nonzero = 0;
    for (double v : one.upper) nonzero += v != 0.0;
    EXPECT_EQ(stored, nonzero);
    std::vector<double> rhs, states;
    for (int32_t i = 1; i <= neq_; ++i) rhs.push_back(vfg(i));
    for (int64_t p = 1; p <= state.size(); ++p) states.push_back(state(p));
    expect_near(rhs, one.rhs, "right-hand side");
    expect_near(states, one.state, "states");

    // A non-symmetric matrix is not for this storage: nothing is touched.
    asse.nsym = 1;
    for (int32_t i = 1; i <= neq_; ++i) vfg(i) = 7.0;
    assglocsc(fields(state, vstate), tab_mul::vaval.view(), vfg.view());
    for (int32_t i = 1; i <= neq_; ++i) EXPECT_EQ(vfg(i), 7.0);
    asse.nsym = 0;

    // A field whose flag is 0 is not gathered: its slot of the element
    // values keeps what it held; the others take the element's values.
    AssemblyFields f = fields(state, vstate);
    f.flags = {1, 0, 1};
    const int64_t m = asse.ndle;
    for (int64_t i = 1; i <= 3 * m; ++i) vdle_(i) = -5.0;
    int32_t ndle = 0;
    ASSERT_TRUE(element_terms(f, 1, false, vfg.view(), ndle));
    for (int32_t i = 1; i <= ndle; ++i) {
        EXPECT_EQ(vdle_(m + i), -5.0) << i;
        const int32_t q = kloce_(i);
        if (q > 0) {
            EXPECT_EQ(vdle_(i), vum_(q)) << i;
            EXPECT_EQ(vdle_(2 * m + i), vthr_(q)) << i;
        }
    }
}

TEST_F(DtthAssembly, FirstNewtonStepOfAnAdiabaticBlock) {
    prepare(false);
    ASSERT_EQ(neq_, codl.ndlt);
    // Everywhere 20 at the start of the step and heat 5 released (first
    // interval of the law, rate 4).
    for (int32_t i = 1; i <= neq_; ++i) vum_(i) = vumn_(i) = 20.0;
    for (size_t p = 0; p < start_state_.size(); p += 2) start_state_[p] = 5.0;
    // A small activation term, so that dQ/dT counts.
    qab.word(5) = 400.0;
    const Assembled a = skyline({1, neq_ + 1});
    const double q = 4.0 * std::exp(-400.0 / 293.0), dq = 400.0 * q / (293.0 * 293.0);
    for (size_t p = 0; p < a.state.size(); p += 2) EXPECT_NEAR(a.state[p + 1], 5.0 + q * rtxo.dt, 1e-13 * 5.0);
    // The right-hand side: Q N over the 4 x 1 block.
    double total = 0.0;
    for (double r : a.rhs) total += r;
    EXPECT_NEAR(total, 4.0 * q, 1e-13 * 4.0 * q);
    FArray<double> vkgs(int64_t(a.upper.size())), vkgd(neq_), vfg(neq_);
    for (size_t k = 0; k < a.upper.size(); ++k) vkgs(int64_t(k) + 1) = a.upper[k];
    for (int32_t i = 1; i <= neq_; ++i) {
        vkgd(i) = a.diagonal[size_t(i - 1)];
        vfg(i) = a.rhs[size_t(i - 1)];
    }
    FArray<int32_t> keb{1, neq_ + 1}, kpb{1};
    int32_t pivot = 1;
    int32_t unit = 0;
    fictrv(3, unit);
    sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq_, keb.view(), kpb.view(), unit, unit, 1,
         int32_t(a.upper.size()), int32_t((a.upper.size() + acdir.ndir - 1) / acdir.ndir), 1, pivot);
    ficclo(unit);
    const double rise = q / (1.0 / rtxo.dt - dq);
    ASSERT_GT(rise, 0.0);
    // dQ/dT changes the rise by about 5e-4 of it.
    EXPECT_GT(rise - q * rtxo.dt, 1e-4 * rise);
    for (int32_t i = 1; i <= neq_; ++i) EXPECT_NEAR(vfg(i), rise, 1e-12 * rise) << i;
}

} // namespace
} // namespace voran
