// Constitutive and residual pass of the one-fluid porous families: every
// integration point is advanced from its reference records to the current
// nodal values by the update procedure of the material model, and the
// change of stress, fluid mass and entropy becomes the element residual.
#include "families/porous/thermo_poro.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <array>

namespace voran {

namespace {

// Procedure of each model number: 1 the plastic update, 2 the elastic
// update, 44 the tangent-predictor update of model 44, 0 none.
constexpr std::array<int8_t, 100> update_table() {
    std::array<int8_t, 100> t{};
    for (int32_t i = 10; i <= 43; ++i) t[static_cast<std::size_t>(i - 1)] = 1;
    for (int32_t i = 45; i <= 50; ++i) t[static_cast<std::size_t>(i - 1)] = 1;
    for (int32_t i = 61; i <= 64; ++i) t[static_cast<std::size_t>(i - 1)] = 1;
    t[67] = 1;
    t[2] = 2;
    for (int32_t i = 76; i <= 89; ++i) t[static_cast<std::size_t>(i - 1)] = 2;
    t[43] = 44;
    return t;
}
constexpr std::array<int8_t, 100> kUpdate = update_table();

int32_t procedure(int32_t imod) { return imod >= 1 && imod <= 100 ? kUpdate[static_cast<std::size_t>(imod - 1)] : 0; }
} // namespace

bool strain_across_plate_kept(FView<int32_t> kprop, int32_t d) {
    return d == 2 && kprop(2) == 3 && procedure(kprop(1)) == 2;
}

namespace {

// Stress record: 2d components, m, s, hardening pair; plastic record: 2d
// components, m_p, s_p, cumulation pair.
struct Record {
    Tensor t;
    double a = 0.0, b = 0.0;
    std::array<double, 2> pair{};
};

Record read_record(FView<double> v, int64_t o, int32_t d) {
    Record r;
    rvcone(static_cast<int32_t>(o), v, r.t, d, 1);
    const int64_t k = o + 2 * d;
    r.a = v(k + 1);
    r.b = v(k + 2);
    r.pair = {v(k + 3), v(k + 4)};
    return r;
}

void write_record(FView<double> v, int64_t o, int32_t d, Record r) {
    rvcone(static_cast<int32_t>(o), v, r.t, d, 2);
    const int64_t k = o + 2 * d;
    v(k + 1) = r.a;
    v(k + 2) = r.b;
    v(k + 3) = r.pair[0];
    v(k + 4) = r.pair[1];
}

Tensor minus(const Tensor &a, const Tensor &b) {
    Tensor r;
    for (int32_t i = 1; i <= 9; ++i) r(i) = a(i) - b(i);
    return r;
}

} // namespace

void ctmpnl(FView<double> x, FView<double> results, FView<double> state, FView<double> step, FView<double> current,
            FView<double> iteration, FView<double> shapes, FView<double> derivatives, FView<double> vprop,
            FView<int32_t> kprop, int32_t d, int32_t option, int32_t nnel, int32_t m) {
    const int64_t block = cont.nsig, rec = cont.ncomp;
    const int32_t which = procedure(kprop(1));
    const bool from_latest = meth.code == 0;
    for (int32_t g = 1; g <= m; ++g) {
        const int64_t os = int64_t(g - 1) * rec;
        auto ob = [&](int32_t b) { return int64_t(b - 1) * block + os; };

        // Current state.
        Record stress;
        rvcone(static_cast<int32_t>(os), results, stress.t, d, 1);
        stress.a = results(os + 2 * d + 1);
        stress.b = results(os + 2 * d + 2);
        const Record latest_stress = read_record(state, ob(3), d);
        stress.pair = latest_stress.pair;
        Record plastic = read_record(state, ob(4), d);
        const PointValues now = point_values(x, current, kprop, shapes, derivatives, d, g, nnel);

        // Reference state.
        const PointValues inc =
            point_values(x, from_latest ? iteration : step, kprop, shapes, derivatives, d, g, nnel);
        const Record ref_stress = read_record(state, ob(from_latest ? 3 : 1), d);
        const Record ref_plastic = read_record(state, ob(from_latest ? 4 : 2), d);
        Tensor eps_r = minus(now.eps, inc.eps);
        // A model without plastic strain keeps in its strain record, under
        // plane stress, the strain across the plate since the initial state.
        const bool across_plate = which == 2 && d == 2 && kprop(2) == 3;
        if (across_plate) eps_r(3, 3) = ref_plastic.t(3, 3);
        const double p_r = now.p - inc.p, theta_r = now.theta - inc.theta;

        std::array<double, 2> h_r = ref_stress.pair, z_r = ref_plastic.pair;
        const auto view = [](std::array<double, 2> &a) { return FView<double>(a.data(), 2); };
        if (which == 1 || which == 44) {
            Tensor epsp;
            double mp = 0.0, sp = 0.0;
            if (which == 1) {
                mppla1(ref_stress.t, p_r, theta_r, stress.t, now.p, now.theta, eps_r, ref_stress.a, ref_stress.b,
                       ref_plastic.t, ref_plastic.a, ref_plastic.b, now.eps, stress.a, stress.b, epsp, mp, sp, vprop,
                       kprop, view(h_r), view(z_r), view(stress.pair), view(plastic.pair), d, option);
            } else {
                // Model 44 corrects the latest iterate.  The set-up pass
                // (option 4) keeps the element's initial state instead, as
                // for every other model: block 3 holds nothing yet.
                if (option != 4) {
                    stress.t = latest_stress.t;
                    stress.a = latest_stress.a;
                    stress.b = latest_stress.b;
                }
                const PointValues dd = point_values(x, iteration, kprop, shapes, derivatives, d, g, nnel);
                mppl44(ref_stress.t, p_r, theta_r, stress.t, now.p, now.theta, eps_r, ref_stress.a, ref_stress.b,
                       ref_plastic.t, ref_plastic.a, ref_plastic.b, now.eps, stress.a, stress.b, epsp, mp, sp, vprop,
                       kprop, view(h_r), view(z_r), view(stress.pair), view(plastic.pair), dd.eps, dd.p, dd.theta, d,
                       option);
            }
            // Mode 4 only initialises the hardening pair.
            if (option != 4) {
                plastic.t = epsp;
                plastic.a = mp;
                plastic.b = sp;
            }
        } else if (which == 2) {
            double zz_change = 0.0;
            mpenl1(ref_stress.t, p_r, theta_r, stress.t, now.p, now.theta, eps_r, ref_stress.a, ref_stress.b, now.eps,
                   stress.a, stress.b, vprop, kprop, d, option, &zz_change);
            if (across_plate && option != 4) plastic.t(3, 3) = eps_r(3, 3) + zz_change;
        }

        if (option != 4) {
            rvcone(static_cast<int32_t>(os), results, stress.t, d, 2);
            results(os + 2 * d + 1) = stress.a;
            results(os + 2 * d + 2) = stress.b;
        }
        if (option == 1 || option == 4) {
            write_record(state, ob(1), d, stress);
            write_record(state, ob(2), d, plastic);
        }
        write_record(state, ob(3), d, stress);
        write_record(state, ob(4), d, plastic);
    }
}

void rsmpnl(FView<int32_t> kprop, FView<double> vprop, double thickness, FView<double> x, FView<double> vint,
            FView<double> results, FView<double> state, FView<double> residual, FView<double> step,
            FView<double> current, FView<double> iteration, int32_t d, int32_t nnel, int32_t n, int32_t m,
            int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int64_t rec = cont.ncomp;
    const int32_t nc = 2 * d + 2;
    const bool own_change = meth.code == 0 || meth.code == 1;
    // Values of this pass's entry, at most 27 points of 8 values.
    std::array<double, 27 * 8> before{};
    if (own_change)
        for (int32_t g = 1; g <= m; ++g)
            for (int32_t k = 1; k <= nc; ++k)
                before[static_cast<std::size_t>((g - 1) * nc + k - 1)] = results(int64_t(g - 1) * rec + k);

    const FView<double> w = vint, shapes = vint.at(m + 1), derivatives = vint.at(m + 1 + int64_t(m) * nnel);
    ctmpnl(x, results, state, step, current, iteration, shapes, derivatives, vprop, kprop, d, 0, nnel, m);

    // Changes per point: 2d stresses, then dm and ds apart.
    const int32_t ns = 2 * d;
    std::array<double, 27 * 6> dsig{};
    std::array<double, 27> dm{}, ds{};
    for (int32_t g = 1; g <= m; ++g) {
        const int64_t os = int64_t(g - 1) * rec;
        for (int32_t k = 1; k <= nc; ++k) {
            const double now = results(os + k);
            const double then = own_change ? before[static_cast<std::size_t>((g - 1) * nc + k - 1)] : state(os + k);
            const double change = own_change ? then - now : now - then;
            if (k <= ns)
                dsig[static_cast<std::size_t>((g - 1) * ns + k - 1)] = change;
            else if (k == ns + 1)
                dm[static_cast<std::size_t>(g - 1)] = change;
            else
                ds[static_cast<std::size_t>(g - 1)] = change;
        }
    }

    const bool axi = d == 2 && kprop(2) == 2;
    std::array<double, 81> fu{}, fm{}, fs{};
    const FView<double> vu(fu.data(), 81), vm(fm.data(), 27), vs(fs.data(), 27);
    const FView<double> vsig(dsig.data(), static_cast<int64_t>(dsig.size()));
    if (d == 3)
        sigiso(vu, x, w, shapes, derivatives, vsig, 3 * nnel, 3, 6, 6, nnel, m);
    else if (axi)
        sigaxi(vu, x, w, shapes, derivatives, vsig, 2 * nnel, 2, 4, 4, nnel, m);
    else
        sigiso(vu, x, w, shapes, derivatives, vsig, 2 * nnel, 2, 4, 3, nnel, m);
    const int32_t iaxi = axi ? 1 : 0;
    fogiso(vm, x, w, shapes, derivatives, FView<double>(dm.data(), 27), nnel, nnel, m, d, 1, 1, iaxi);
    fogiso(vs, x, w, shapes, derivatives, FView<double>(ds.data(), 27), nnel, nnel, m, d, 1, 1, iaxi);

    // The residual is minus what sigiso and fogiso return, row by row.
    // sigiso already gives minus the integral of B^T dsigma, so the
    // mechanical rows carry +int B^T dsigma and the fluid and heat rows
    // -int N dm, -int N ds.  With the change of meth 0 and 1 (before -
    // after) that is the out-of-balance of the iteration in the sign of
    // the coupled matrix (u rows int B^T sigma, flow rows minus the
    // contents); meth 2 and 3 measure after - before, and code 53 negates
    // the vector into the same sign.
    const int32_t per = d + 2;
    for (int32_t i = 1; i <= nnel; ++i) {
        for (int32_t a = 1; a <= d; ++a) residual((i - 1) * per + a) = -vu((i - 1) * d + a);
        residual((i - 1) * per + d + 1) = -vm(i);
        residual((i - 1) * per + d + 2) = -vs(i);
    }
    if (d == 2 && kprop(2) == 3)
        for (int32_t k = 1; k <= n; ++k) residual(k) *= thickness;
    if (nrep > 0) tradep(residual, per, d, 1, nrep, krep, vrep);
}

bool mpnl_pass_on_team(std::string_view type, int32_t icod) {
    if (!((icod >= 50 && icod <= 54) || icod == 6 || icod == 61 || icod == 62 || icod == 75)) return false;
    // The matrices of codes 6, 61 and 62 print under esdbg word 1 above 13.
    if (esdbg.mdbg > 13) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    return ierr == 0 && ifam >= 45 && ifam <= 47;
}

} // namespace voran
