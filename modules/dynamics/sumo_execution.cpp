// Module SUMO, the computation of an EXEC run: the projection of the load
// cases on the retained modes, the Duhamel integration of every modal
// oscillator, then the time response (IPROB 2) or the combination of the
// modal peaks by SRSS (IPROB 1) or CQC (IPROB 3).
//
// The eigenmode file is read once from its start; the retained mode vectors
// stay in memory when NMODE x NEQ values fit in the words left for the
// matrix storage, and are read again from the place of their record
// otherwise, one at a time: the results are the same either way.
//
// Initial modal state of option INI: the file's second vector of a mode is
// s = (K - VD M) phi = (lambda - VD) M phi, so
//   q0 = (s . u0) / (s . phi) = phi^T M u0 / phi^T M phi
// whatever the shift VD of the MODE run.
//
// Peak of mode k in a spectral problem: a given spectrum value times its
// participation factor P(1, k); a Duhamel peak already carries the factors,
// and only takes the sign of P(1, k).
#include "modules/dynamics/sumo.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/fourier_transforms.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shell_result_loop.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "model/listing.hpp"
#include "model/result_print.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/dynamics/mode.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXSUMO";
// The extreme-value tables of option RMX: 20 groups of 54 entries, two
// words each.
constexpr int64_t kExtremeWords = 2160;

// The retained mode vectors, in memory or at their place in the file.  SUMO
// assembles no matrix: the words the sizing file gives the matrix storage
// hold the modes when they fit.
class RetainedModes {
  public:
    RetainedModes(int32_t unit, int32_t nmode) : unit_(unit), neq_(reso.neq), place_(std::size_t(nmode) + 1) {
        const int64_t words_left = int64_t{alloc.matrix_limit} - alloc.in_use - 1;
        in_memory_ = int64_t{nmode} * neq_ <= words_left;
        if (in_memory_) phi_.allocate(std::max(neq_, 1), std::max(nmode, 1));
    }
    // Mode k, whose vector record starts at `place`, holds phi.
    void keep(int32_t k, int64_t place, FView<double> phi) {
        place_[std::size_t(k)] = place;
        if (!in_memory_) return;
        FView<double> column = phi_.column(k);
        for (int32_t n = 1; n <= neq_; ++n) column(n) = phi(n);
    }
    // The vector of mode k: its column, or its record read into scratch.
    FView<double> vector(int32_t k, FView<double> scratch) {
        if (in_memory_) return phi_.column(k);
        if (io_seek(unit_, place_[std::size_t(k)]) != IO_OK) msg400(kRoutine, unit_, 4);
        lecmod(scratch, neq_, unit_);
        return scratch;
    }

  private:
    int32_t unit_, neq_;
    std::vector<int64_t> place_;
    bool in_memory_ = false;
    FArray2<double> phi_;
};

// What the computation derives from the data.
struct Plan {
    bool duhamel = false;     // the modal histories are integrated
    int64_t n = 0;            // element-result values per block (0: none computed)
    std::vector<int32_t> mode_of; // mode number of retained index k
};

// The participation factor of load case j on retained mode k.
double &participation(int32_t j, int32_t k, const SumoRun &run) {
    return sumo_m::vpam(j + int64_t{run.ncas} * (k - 1));
}

void read_real_or_stop(int32_t unit, double &value) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK || !BigEndianReader(bytes, unit).get_r8(value)) msg400(kRoutine, unit, 4);
}

void rewind_past_header(int32_t unit) {
    io_rewind(unit);
    double mass = 0.0;
    read_real_or_stop(unit, mass);
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) msg400(kRoutine, unit, 4);
}

// The module heads of the results files.
void start_results() {
    wlig("e", " ");
    results_file_head("SUMO", 0);
    sores1("SUMO", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    if (fadres.ipresu == 1) resu_int_record(sumo.iprob);
}

// The participation factors of every load case on every retained mode, the
// eigenvalues, and with option INI the initial modal state, in one pass
// over the file.
void project(SumoRun &run, Plan &plan, RetainedModes &modes) {
    using namespace sumo_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt, nchar = cchar.nchar;
    if (nchar > 0) {
        afflbl(1);
        aftitr("VALFAPARMO", 11, 4, "-");
        afflbl(1);
    }
    rewind_past_header(run.iunit);
    FArray<double> second(std::max(neq, 1));
    // Division by lambda (an acceleration spectrum) or by omega_d (the
    // Duhamel integral) needs a positive eigenvalue.
    const bool positive = plan.duhamel || sumo.ispec == 2;
    plan.mode_of.assign(1, 0);
    int32_t k = 0;
    for (int32_t i = 1; i <= run.nvalp; ++i) {
        read_real_or_stop(run.iunit, valp(i));
        int64_t place = 0;
        if (io_tell(run.iunit, place) != IO_OK) msg400(kRoutine, run.iunit, 4);
        lecmod(vecpr.view(), neq, run.iunit);
        lecmod(second.view(), neq, run.iunit);
        if (kmode(i) == 0) continue;
        ++k;
        plan.mode_of.push_back(i);
        modes.keep(k, place, vecpr.view());
        if (positive && !(valp(i) > 0.0)) refuse_real_value(kRoutine, "VALP", valp(i));
        if (run.initial_state && plan.duhamel) {
            const double mass = scaldp(vecpr.view(), second.view(), neq);
            if (mass == 0.0) refuse_real_value(kRoutine, "PHI.(K-VD.M).PHI", mass);
            vxz(k) = scaldp(second.view(), vui.view(), neq) / mass;
            vxpz(k) = scaldp(second.view(), vvi.view(), neq) / mass;
        }
        if (nchar == 0) continue;
        io_rewind(fchar.unit_vectors);
        for (int32_t j = 1; j <= nchar; ++j) {
            sigz.initial_stress = read_load_record(vtrav.view(), kRoutine);
            focond(vtrav.view(), vtrav.view(), model::kneq.view(), ndlt);
            participation(j, k, run) = scaldp(vtrav.view(), vecpr.view(), neq);
            affpmo(k, j, participation(j, k, run), 11);
        }
    }
}

// A spectral problem needs a load; an acceleration spectrum becomes a
// displacement one, S_d = S_a / omega^2.
void check_spectrum(const SumoRun &run, const Plan &plan) {
    if (sumo.iprob == 2) return;
    if (cchar.nchar == 0) {
        int32_t lines = 1;
        afmult("MSGPASCHAR", lines, 2, 1, 1);
        afmult("MSGPASCHAR", lines, -2, 0, 0);
        ervali(kRoutine, "NCHAR", 0);
    }
    if (sumo.ispec == 2)
        for (int32_t k = 1; k <= run.nmode; ++k) sumo_m::vspec(k) /= sumo_m::valp(plan.mode_of[std::size_t(k)]);
}

// The history of every retained mode and its largest magnitude.
void integrate_modes(const SumoRun &run, const Plan &plan) {
    using namespace sumo_m;
    const int32_t npas1 = run.npas1, nchar = cchar.nchar;
    afflbl(3);
    aftitr("SPECTSOLLI", 11, 4, "-");
    afflbl(1);
    aftitr("CCONTRIMOD", 11, -4, "-");
    wlig("e", " ");
    for (int32_t k = 1; k <= run.nmode; ++k) {
        for (int32_t t = 1; t <= npas1; ++t) {
            double p = 0.0;
            for (int32_t j = 1; j <= nchar; ++j) p += participation(j, k, run) * vft(int64_t{npas1} * (j - 1) + t);
            vtrav(t) = p;
        }
        const double omega = std::sqrt(valp(plan.mode_of[std::size_t(k)]));
        duham(vxz(k), vxpz(k), vtrav.view(), npas1, vxi(k), sumor.dt, omega, vduha.at(int64_t{npas1} * (k - 1) + 1),
              vspec(k));
    }
}

// Body forces: the table of the modal masses; other loads: the factors
// count no more.
void participation_table(const SumoRun &run, const Plan &plan) {
    using namespace sumo_m;
    const int32_t nchar = cchar.nchar;
    if (sumo.body == 0) {
        for (int64_t i = 1; i <= vpam.size(); ++i) vpam(i) = 1.0;
        return;
    }
    if (esexe.mexe <= 0) return;
    afflbl(1);
    afvalr("MASSESTRUC", run.total_mass, 55, 11);
    afflbl(1);
    fwrite(esexe.listing_unit, "(10X,A,11X,'Freq.',9X,'SPEC.',11X,'% Part.',/)", vocabulary_text("NUMERDUMOD"));
    for (int32_t k = 1; k <= run.nmode; ++k) {
        const int32_t i = plan.mode_of[std::size_t(k)];
        double sum = 0.0;
        for (int32_t j = 1; j <= nchar; ++j) sum += participation(j, k, run) * participation(j, k, run);
        const double frequency = std::sqrt(valp(i)) * 0.5 / 3.1415927410125732;
        fwrite(esexe.listing_unit, "(10X,I8,7X,F12.5,5X,E12.5,5X,F8.3,'%')", i, frequency, vspec(k),
               100.0 * sum / run.total_mass);
    }
}

// The integration data of every element on a fresh scratch file.
void integration_file() {
    close_work_unit(fint.unit);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fictrv(3, fint.unit);
    integration_data(sumo_m::vint.view(), sumo_m::kinte.view());
}

// The element results (option code 7) of the displacement u, with the
// values `prescribed` at the prescribed degrees of freedom, into `target`.
void element_results(FView<double> u, FView<double> prescribed, FView<double> target) {
    using namespace sumo_m;
    FArray<double> none(1);
    sigz.ltable = 0;
    rgdt.icod = 7;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), u, none.view(), 0,
          fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), none.view(), target,
          none.view(), 0, 7);
}

// The shell results of u and vcoel (type prefixes "CO" and "CM").
void shell_results(FView<double> u, FView<double> prescribed) {
    using namespace sumo_m;
    FArray<double> none(1);
    Rgdt shells = rgdt;
    shells.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), u, none.view(), 0,
           fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), none.view(), vcoel.view(),
           none.view(), 0, shells);
}

// ---------------------------------------------------------------------------
// Time response.

void time_response(const SumoRun &run, const Plan &plan, RetainedModes &modes) {
    using namespace sumo_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt, npas1 = run.npas1;
    afflbl(1);
    aftitr("REPSUPERMO", 11, 4, "-");
    afflbl(1);
    const bool extremes = run.iumx + run.icmx != 0;
    FArray<double> udof(std::max(ndlt, 1)), vext(kExtremeWords);
    FArray<int32_t> kext(kExtremeWords);
    int32_t ndof = 0, nsig = 0;
    ResultsHeader h;
    inihead(h);
    for (int32_t t = 1; t <= npas1; ++t) {
        const int32_t step = t - 1;
        const double time = sumor.tini + step * sumor.dt;
        for (int32_t n = 1; n <= neq; ++n) vui(n) = 0.0;
        for (int32_t k = 1; k <= run.nmode; ++k) {
            const double q = vduha(int64_t{npas1} * (k - 1) + t);
            const FView<double> phi = modes.vector(k, vecpr.view());
            for (int32_t n = 1; n <= neq; ++n) vui(n) += q * phi(n);
        }
        if (impr.impsol != 0) {
            affpdt(step, time, 11, 0);
            prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vui.view(), model::kimso.view(),
                  ktrv.view());
        }
        if (run.isrc != 0 || impr.impcon != 0) {
            element_results(vui.view(), model::vdimp.view(), vcoel.view());
            if (impr.impcon != 0) print_element_groups(vcoel.view(), vcont.view(), ktrv.view());
            if (plan.n != 0) shell_results(vui.view(), model::vdimp.view());
        }
        const int32_t nsig_saved = cont.nsig;
        cont.nsig = run.isrc;
        if (ksre(t) > 0) {
            affpdt(step, time, 0, 11);
            h.vtab(1) = to_real4(time);
            headen(h, 1, "TimeStep", step);
        }
        sosumo(ksre.view(), vui.view(), vcoel.view(), vtrav.view(), tabsp.view(), ktrv.view(), time, step);
        cont.nsig = nsig_saved;
        if (extremes) {
            complete_nodal_vector(vui.view(), model::vdimp.view(), model::kneq.view(), udof.view(), ndlt);
            actmax(run.iumx != 0, run.icmx != 0, run.ngrcp, kgrmx.view(), udof.view(), vcoel.view(), time,
                   model::ktype, model::kpgre, model::knte, model::kpnte, model::kdlnc, kext.view(), vext.view(),
                   ndof, nsig);
        }
    }
    if (extremes) impmax(run.iumx != 0, run.icmx != 0, run.ngrcp, kgrmx.view(), kext.view(), vext.view(), ndof, nsig);
    verlec();
}

// ---------------------------------------------------------------------------
// Spectral combination.

// The peak response of mode k: its amplitude times its vector.
double peak_amplitude(const SumoRun &run, int32_t k) {
    const double p = participation(1, k, run);
    if (sumo.ispec == 0) return std::copysign(1.0, p) * sumo_m::vspec(k);
    return p * sumo_m::vspec(k);
}

// The combination of the modal peaks u_k (and of their element results
// s_k):  u = sqrt(sum_k sum_j rho_kj u_k u_j)  componentwise, rho the
// identity for SRSS.  The double sum is taken as sum_k u_k w_k with
// w_k = sum_j rho_kj u_j, and the element results, linear in the
// displacement, as sum_k s_k t_k with t_k the element results of w_k: two
// element passes per mode, whatever the number of pairs.
void spectral_combination(const SumoRun &run, const Plan &plan, RetainedModes &modes) {
    using namespace sumo_m;
    const int32_t neq = reso.neq, nmode = run.nmode;
    const bool cqc = sumo.iprob == 3;
    const int64_t n = plan.n;
    // A peak does not move the prescribed degrees of freedom, whatever the
    // static conditions prescribe there.
    FArray<double> zero = zero_prescribed_values();
    FArray<double> amplitude(std::max(nmode, 1)), rho(std::max(int64_t{nmode} * nmode, int64_t{1}));
    for (int32_t k = 1; k <= nmode; ++k) amplitude(k) = peak_amplitude(run, k);
    auto r = [&](int32_t k, int32_t j) -> double & { return rho(int64_t{nmode} * (k - 1) + j); };
    // One coefficient per pair, taken for (k, j) and (j, k) alike.
    for (int32_t k = 1; k <= nmode; ++k)
        for (int32_t j = k; j <= nmode; ++j)
            r(k, j) = r(j, k) = j == k ? 1.0
                                : cqc  ? cqc_correlation(valp(plan.mode_of[std::size_t(k)]),
                                                         valp(plan.mode_of[std::size_t(j)]), vxi(k), vxi(j))
                                       : 0.0;
    const std::string modes_text = vocabulary_text("MODESPROPR"), and_text = vocabulary_text("ET");
    if (cqc) {
        afflbl(1);
        aftitr("VALFACORMO", 11, 4, "-");
        afflbl(1);
    }
    for (int32_t i = 1; i <= neq; ++i) vui(i) = 0.0;
    for (int64_t m = 1; m <= n; ++m) vcoel(m) = 0.0;
    FArray<double> w(std::max(neq, 1)), scratch(std::max(neq, 1)), t(std::max<int64_t>(n, 1));
    for (int32_t k = 1; k <= nmode; ++k) {
        afspec(k, vspec(k), 11, 0);
        const FView<double> phi = modes.vector(k, scratch.view());
        for (int32_t i = 1; i <= neq; ++i) vecpr(i) = amplitude(k) * phi(i);
        for (int32_t i = 1; i <= neq; ++i) w(i) = vecpr(i);
        if (cqc)
            for (int32_t j = 1; j <= nmode; ++j) {
                if (j > k)
                    fwrite(esexe.listing_unit, "(25X,A,I3,2X,A,I3,'  --->  ',F6.4)", modes_text,
                           plan.mode_of[std::size_t(k)], and_text, plan.mode_of[std::size_t(j)], r(k, j));
                if (j == k || r(k, j) == 0.0) continue;
                const FView<double> phj = modes.vector(j, scratch.view());
                const double c = r(k, j) * amplitude(j);
                for (int32_t i = 1; i <= neq; ++i) w(i) += c * phj(i);
            }
        for (int32_t i = 1; i <= neq; ++i) vui(i) += vecpr(i) * w(i);
        if (n == 0) continue;
        element_results(vecpr.view(), zero.view(), vcoel.at(n + 1));
        if (cqc) {
            element_results(w.view(), zero.view(), t.view());
            for (int64_t m = 1; m <= n; ++m) vcoel(m) += vcoel(n + m) * t(m);
        } else {
            for (int64_t m = 1; m <= n; ++m) vcoel(m) += vcoel(n + m) * vcoel(n + m);
        }
    }
    // Rounding may leave a vanishing sum a little below zero.
    for (int32_t i = 1; i <= neq; ++i) vui(i) = std::sqrt(std::max(vui(i), 0.0));
    for (int64_t m = 1; m <= n; ++m) vcoel(m) = std::sqrt(std::max(vcoel(m), 0.0));

    if (impr.impsol != 0) {
        afflbl(5);
        aftitr("REPSUPERMO", 11, 4, "-");
        afflbl(1);
        prsol(model::kdlnc.view(), zero.view(), model::kneq.view(), vui.view(), model::kimso.view(), ktrv.view());
    }
    if (impr.impcon != 0) print_element_groups(vcoel.view(), vcont.view(), ktrv.view());
    if (n != 0) shell_results(vui.view(), zero.view());
    ResultsHeader h;
    inihead(h);
    std::string title = "Calcul spectral";
    title.resize(50, ' ');
    h.ctab(2) = title;
    headen(h, 1, "LoadingCase", 1);
    sospec(vui.view(), vcoel.view(), vtrav.view(), tabsp.view(), ktrv.view(), 1);
    afflbl(1);
    verlec();
}

} // namespace

double cqc_correlation(double li, double lj, double xi, double xj) {
    // Frequencies from the magnitudes (a shifted MODE may leave a negative
    // eigenvalue); two rigid-body modes are taken as equal.
    const double lo = std::min(std::fabs(li), std::fabs(lj)), hi = std::max(std::fabs(li), std::fabs(lj));
    const double r = hi > 0.0 ? std::sqrt(lo / hi) : 1.0;
    // r multiplies the damping of the lower mode.
    const bool i_lower = std::fabs(li) <= std::fabs(lj);
    const double x_higher = i_lower ? xj : xi, x_lower = i_lower ? xi : xj;
    const double numerator = 8.0 * std::sqrt(xi * xj) * (x_higher + r * x_lower) * std::pow(r, 1.5);
    const double denominator =
        (1.0 - r * r) * (1.0 - r * r) + 4.0 * xi * xj * r * (1.0 + r * r) + 4.0 * (xi * xi + xj * xj) * r * r;
    if (denominator == 0.0) return 1.0;
    return numerator / denominator;
}

void sumo_response(SumoRun &run) {
    using namespace sumo_m;
    Plan plan;
    plan.duhamel = sumo.iprob == 2 || sumo.ispec == 0;
    start_results();
    RetainedModes modes(run.iunit, run.nmode);
    project(run, plan, modes);
    check_spectrum(run, plan);
    if (plan.duhamel) integrate_modes(run, plan);
    participation_table(run, plan);

    const bool elements = run.isrc != 0 || impr.impcon != 0 || sumo.ispec != 0;
    plan.n = elements ? int64_t{cont.nsig} * elem.nelt : 0;
    integration_file();
    try {
        if (sumo.iprob == 2)
            time_response(run, plan, modes);
        else
            spectral_combination(run, plan, modes);
    } catch (...) {
        close_work_unit(fint.unit);
        throw;
    }
    close_work_unit(fint.unit);
}

} // namespace voran
