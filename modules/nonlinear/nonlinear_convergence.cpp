// The starting state of the non-linear records (bdatnl) and the convergence
// test of the equilibrium iterations (conver).
//
// conver measures three relative ratios:
//   RATIO1 = |du| / |u|        on the solution,
//   RATIO2 = |r| / |f|         on the residual (|r| / |r0| without load, r0
//                              the residual of the first iteration, PRES = |r0|^2),
//   RATIO3 = |du.r| / |u.f|    on the work,
// and the rate QITER = |du| / |du of the last iteration|.
#include "modules/nonlinear/nonlinear.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

void bdatnl() {
    arc = Arc{20, 0, 0, 0};
    bfgs.iter = 1;
    bfgs.incr = 1;
    elapla.value = 0;
    fstok = Fstok{};
    gdpla.word = FArray<double>{2.0, 1.0, 100.0, 0.6, -0.3, 1.0};
    for (int32_t i = 1; i <= 2006; ++i) gpla.word(i) = 0;
    noli.nsub = 10;
    noli.idecha = 0;
    pinl.value = 1;
    plas.npg = pint.npg_max;
    plas.word5 = 0;
    provis = Provis{1, 1, 1};
    ratios.word.fill(1.0);
    stok = Stok{};
    // The reference residual belongs to the module that measures against
    // it: a module's convergence must not depend on the modules run before
    // it in the same process.
    pres.value = 0.0;
    convergence_notes = ConvergenceNotes{};
    convergence_retry = ConvergenceRetry{};
}

void note_tolerance_off(double tol) {
    if (tol > 1e-10 || convergence_notes.test_off != 0) return;
    convergence_notes.test_off = 1;
    wlig("l", " ");
    wlig("l", fformat1("(10X,A,1PE12.5)", std::string(trim_right(message_text("TOLTESTOFF"))), tol));
    if (tol > 0.0) {
        wlig("e", " ");
        wlig("e", fformat1("(10X,A,1PE12.5)", std::string(trim_right(message_text("TOLTESTPET"))), tol));
    }
}

namespace {

// Squared displacements below this are nothing (displacements keep their
// units whatever the unit of force).
constexpr double kGuard = 1e-20;
// A force below this share of the forces in play is their round-off.
constexpr double kRoundOff = 1e-10;

bool accelerated(int32_t imet) { return imet == 12 || imet == 13; }

// Squared norm of the forces of option PRC when the bar elements have
// applied them in this module.
double prestress_forces() {
    const int32_t nn = static_cast<int32_t>(preco.values(1));
    double sum = 0.0;
    for (int32_t i = 1; i <= nn; ++i) sum += preco.values(nn + 1 + i) * preco.values(nn + 1 + i);
    return sum;
}

} // namespace

void conver(FView<double> du, FView<double> u, FView<double> r, FView<double> f, double tol, int32_t n,
            int32_t iter, int32_t incr, int32_t &iconv, double state) {
    const int32_t imet = plas.imet;
    const int32_t nclnz = cond.nclnz;
    const bool duvu = modex.keyword == "DUVU";

    // 1. The sums.
    double qdu = 0.0, qu = 0.0, qr = 0.0, qf = 0.0, qdr = 0.0, quf = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        qdu += du(i) * du(i);
        qu += u(i) * u(i);
        qr += r(i) * r(i);
        qf += f(i) * f(i);
        qdr += du(i) * r(i);
        quf += u(i) * f(i);
    }
    iconv = 1;
    const bool prestressed = preco.applied == 1;

    // With a force scale (`state`, the squared norm of the forces in play)
    // a squared force below its round-off is nothing, and no absolute
    // threshold decides: a study in N and Pa goes as the same study in kN
    // and kPa.  The callers that give none keep the fixed guards.
    const bool scaled = state > 0.0;
    const double negligible = kRoundOff * kRoundOff * state;
    const auto nothing = [&](double q) { return scaled ? q <= negligible : q < kGuard; };

    // 2. Without load the first residual of the analysis is the reference.
    if ((n < 1 || nothing(qf)) && iter == 1 && incr == 1) pres.value = qr;
    // 3.
    if (prestressed && duvu) qf += prestress_forces();

    // 4. The ratio on the residual: against the load; without load against
    // the first residual, else against the forces in play.
    const bool reference = scaled ? !nothing(pres.value) : pres.value > 0.0;
    double ratio1 = 0.0, ratio2 = 0.0, ratio3 = 0.0;
    if (!nothing(qf)) {
        ratio2 = std::sqrt(qr / qf);
    } else if (!scaled && qr < kGuard) {
        ratio2 = 0.0;
    } else if (reference) {
        ratio2 = std::sqrt(qr / pres.value);
        ratio1 = ratio2;
        ratio3 = ratio2;
    } else if (scaled) {
        ratio2 = std::sqrt(qr / state);
    } else {
        ratio2 = 1.0;
    }
    // 5. Non-zero prescribed values without load: the solution decides.
    const bool without_load = scaled ? nothing(qf) && !nothing(qr) : qf < 1e-5 && qr > 1e-5;
    if (nclnz > 0 && without_load) ratio2 = iter <= 1 ? 1.0 : ratio1;

    // 6 and 7. The ratios on the solution and the work, and the rate.  The
    // work u.f is nothing at the round-off of |u| times the forces.
    double qiter = 1.0;
    if (iter == 1 || (iter == 2 && convk2.value == 1)) {
        ratio1 = 0.0;
        ratio3 = 0.0;
    } else {
        if (qu > kGuard) ratio1 = std::sqrt(qdu / qu);
        else ratio1 = qdu >= kGuard ? 1.0 : 0.0;
        const double work = scaled ? kRoundOff * std::sqrt(qu * std::max(qf, state)) : kGuard;
        const bool no_work = scaled ? std::fabs(qdr) <= kRoundOff * std::sqrt(qdu * state) : std::fabs(qdr) < kGuard;
        if (std::fabs(quf) > work) ratio3 = std::fabs(qdr / quf);
        else if (reference) ratio3 = ratio2;
        else if (nclnz != 0 || no_work || (duvu && prestressed)) ratio3 = 0.0;
        else ratio3 = 1.0;
        if (ratios.word(4) > 1e-30) qiter = std::sqrt(qdu / ratios.word(4));
    }

    // 8. The decision; each step may overwrite the code of the ones before.
    note_tolerance_off(tol);
    if (tol > 1e-10) {
        if (ratio1 > tol) iconv = 0;
        if (fsec.mode == 1 && cchar.nchar == 0) iconv = 1;
        if (ratio1 > ratios.word(2) && iter > 1) iconv = 2;
        if (ratio3 > tol) iconv = 0;
        if (ratio3 > ratios.word(3) && iter > 1) iconv = 2;
        if (ratio2 > tol) iconv = 0;
        if (ratio2 > 1e10 && iter > 5) iconv = 3;
        if (iter > 40 && ratio2 > 1e5 && accelerated(imet)) iconv = 3;
        else if (imet == 2 && nclnz == 0 && ratio2 < 1e-10) iconv = 1;
        // A ratio that grew while every ratio is within the tolerance is
        // the round-off of a converged iteration, not a divergence.
        if (iconv == 2 && ratio1 <= tol && ratio2 <= tol && ratio3 <= tol) iconv = 1;
    }

    // 9. Kept for the next call, whatever the tolerance.
    ratios.word(2) = ratio1;
    ratios.word(1) = 5.0 * ratio2;
    ratios.word(5) = ratio2;
    ratios.word(3) = ratio3;
    ratios.word(4) = qdu;
    cfired.value = std::max({ratio1, ratio2, ratio3});

    // 10. The line of the convergence table.
    if (esexe.mexe > 0 && imet != 6) {
        const int32_t lu = esexe.listing_unit;
        if (iter == 1) impmet(plas, 2);
        fwrite(lu, "(30X,'!',1X,I6,3X,1P,3('!',E12.5,2X),'!',1X,0P,F8.4,2X,'!')", iter, ratio1, ratio2, ratio3,
               qiter);
        if (iconv == 1 || iter == plas.niter) fwrite(lu, "(30X,69('-'))");
    }

    // 11 and 12. A residual that is not a number, and a blow-up; a caller
    // that can take its increment again in parts gets code 3 back.
    if (std::isnan(ratio2)) {
        if (convergence_retry.on == 1) {
            iconv = 3;
            return;
        }
        msgerr("CONVER", 206, 0, 9999);
    }
    if (iconv == 3) {
        if (accelerated(imet) || convergence_retry.on == 1) return;
        int32_t step = -incr;
        afnoco(iter, step, 31, 1);
        fwrite(0, "(//)");
        msgerr("CONVER", 205, 2, 9999);
    }
    // 13. The accelerated methods go on through a growing ratio: it is
    // never a convergence (at the second iteration every ratio grows from
    // the zeros of the first, whatever the tolerance).
    if (accelerated(imet) && iconv == 2) iconv = 0;
}

} // namespace voran
