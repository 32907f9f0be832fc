// The propagation step of module MECR: for every crack tip the range and
// mean of its stress intensity factors for the fatigue history, the
// deviation of its direction, the rupture criterion and the propagation
// law, which places the new tip (cnpf) and, at rupture, integrates the
// fatigue law da/dN = ZCOEF x dS^ZEXPO over the history (dS the range of
// Sih's strain energy density factor).  Angles of the crack state are in
// degrees from the x axis.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>

namespace voran {
namespace {

constexpr double kPi = 3.141592653589793;

// The history has a column per increment made, zero when the module
// starts; it grows (doubling) with the increments, up to NREM of them and
// further if a caller goes further, never sized from NREM alone.
void reserve_history(int32_t incr) {
    using namespace mecr_m;
    if (!dk1.allocated() || dk1.size2() < incr) {
        const int64_t made = dk1.allocated() ? dk1.size2() : 0;
        const int64_t columns =
            std::max<int64_t>({std::min<int64_t>(activ.nrem(), std::max<int64_t>(2 * made, 16)), incr, 1});
        for (FArray2<double> *t : {&dk1, &dk2, &xk1m, &xk2m, &advances, &deviations}) {
            const int64_t old = t->allocated() ? t->size2() : 0;
            FArray2<double> grown(kMaxCracks, columns);
            grown.fill(0.0);
            for (int64_t n = 1; n <= old; ++n)
                for (int32_t i = 1; i <= kMaxCracks; ++i) grown(i, n) = (*t)(i, n);
            *t = std::move(grown);
        }
    }
    if (!dapr.allocated()) {
        dapr.allocate(kMaxCracks);
        dapr.fill(0.0);
        advanced.allocate(kMaxCracks);
        advanced.fill(0.0);
    }
}

// The fatigue life at rupture, the integral of da/dN = ZCOEF dS^ZEXPO over
// the history: the sum over the earlier increments K of the advance of K
// over dS_K^ZEXPO, divided by ZCOEF, dS_K the range of Sih's factor in the
// direction the crack took at K (its deviation there).  An increment
// without a range (dS_K <= 0: the first, whose smallest factor is its own,
// or one whose factors did not rise) cycles nothing and adds nothing; when
// no earlier increment has a range the crack never grew by fatigue and its
// life is unbounded, printed as such.  At the first increment the sum is
// empty: a life of 0.
void fatigue_life(int32_t i, int32_t incr, const FArray2<double> &dk1, const FArray2<double> &dk2,
                  const FArray2<double> &xk1m, const FArray2<double> &xk2m, const FArray2<double> &advances,
                  const FArray2<double> &deviations) {
    const int32_t out = esexe.listing_unit;
    fact3.word(1) = carfis.word(230 + 2 * i);
    fact3.word(2) = carfis.word(252 + 2 * i);
    lwrite(out, "    LOIS DE SIH   ");
    lwrite(out, "    -----------   ");
    lwrite(out, std::string(18, ' '));
    double sum = 0.0;
    int32_t cycled = 0;
    for (int32_t k = 1; k <= incr - 1; ++k) {
        fact2.word(1) = dk1(i, k);
        fact2.word(2) = xk1m(i, k);
        fact2.word(3) = dk2(i, k);
        fact2.word(4) = xk2m(i, k);
        const double ds = fun(deviations(i, k) * kPi / 180);
        if (!(ds > 0.0)) continue;
        ++cycled;
        sum += std::fabs(advances(i, k)) / std::exp(prog2.zexpo() * std::log(ds));
    }
    // A law other than 1 reads no ZCOEF: a coefficient of 0 also gives no
    // growth.
    const bool unbounded = incr > 1 && (cycled == 0 || !(prog2.zcoef() > 0.0));
    lwrite(out, std::string(10, ' '));
    fwrite(out, "(//,10X,'DUREE DE VIE EN CYCLES ')");
    if (unbounded)
        lwrite(out, "ILLIMITEE (PAS DE PROPAGATION)");
    else
        lwrite(out, sum == 0.0 ? 0.0 : sum / prog2.zcoef());
}

// A deviation that is not a number (factors that are none, or infinite)
// gives the tip no direction: the run stops before any remeshing, naming
// the crack and the factors.
[[noreturn]] void direction_not_a_number(int32_t i, double k1, double k2) {
    print_empty_line();
    print_message(MessageLine(" **** MECR : " + message_text("MECRDIRNAN")) << " " + std::to_string(i) + " :"
                  << " K_I = " + trim(fformat1("(1P,E12.5)", k1)) + ", K_II = " + trim(fformat1("(1P,E12.5)", k2))
                  << " ****");
    gsterr("EXPROG", 9999, 1);
    throw RunStop{exit_status_for_code(9999)};
}

} // namespace

void loifis(int32_t i, int32_t irupt, int32_t incr, const FArray2<double> &dk1, const FArray2<double> &dk2,
            const FArray2<double> &xk1m, const FArray2<double> &xk2m, const FArray2<double> &advances,
            const FArray2<double> &deviations, double &dlen) {
    const int32_t iloi = prog1.iloi();
    if (iloi != 0 && iloi != 2 && irupt == 1) fatigue_life(i, incr, dk1, dk2, xk1m, xk2m, advances, deviations);

    if (iloi <= 1) {
        // The element size straight ahead, the rosette radius after a turn.
        if (std::fabs(cnpf.angle(i) - capf.angle(i)) <= 1e-4)
            dlen = fonfis.hfon(i) * prog6.coef;
        else
            dlen = capf.length(i) * prog6.coef;
    }
    const double phi = cnpf.angle(i) * kPi / 180;
    cnpf.xypf(i, 1) = dlen * std::cos(phi) + capf.xypf(i, 1);
    cnpf.xypf(i, 2) = dlen * std::sin(phi) + capf.xypf(i, 2);
    if (iloi == 2) {
        // The law in the Rice integral, C (J / (2 P1 P2))^(P3/2 - 1), takes
        // its advance after the tip is placed; no data record supplies C,
        // P1, P2, P3, which are 0, so it gives no advance.
        dlen = 0.0;
        prog2.word(2) = dlen;
    }
    cnpf.rayr(i) = capf.length(i);
    activ.moved(i) = 1;
}

void exprog(int32_t incr, int32_t &irupt) {
    irupt = 0;
    const int32_t out = esexe.listing_unit;
    const bool report = esexe.mexe > 0;
    if (report) fwrite(out, "(////30X,'EVOLUTION DE LA GEOMETRIE DES FISSURES'/30X,38('=')/)");
    const int32_t nfon = fonfis.nfon;
    if (nfon < 1) return;
    reserve_history(incr);
    using namespace mecr_m;

    // The tips in turn; a rupture ends the step at its tip (and the
    // increments with it): the tips after it are not treated.
    for (int32_t i = 1; i <= nfon; ++i) {
        if (prog1.ipil1() != 1 && prog1.ipil1() != 2) stop_with_text("CAS NON PREVU EXPROG IPIL1");
        // Blocks 5, 6 the global factors, 3, 4 the local ones.
        int32_t block = 0;
        if (prog1.ipil2() == 1)
            block = 5;
        else if (prog1.ipil2() == 2)
            block = 3;
        else
            stop_with_text("CAS NON PREVU EXPROG IPIL2");
        const double k1 = maxfis.value(block, i, 1), k1min = maxfis.value(block, i, 2);
        const double k2 = maxfis.value(block + 1, i, 1), k2min = maxfis.value(block + 1, i, 2);
        dk1(i, incr) = k1 - k1min;
        dk2(i, incr) = k2 - k2min;
        xk1m(i, incr) = (k1 + k1min) * 0.5;
        xk2m(i, incr) = (k2 + k2min) * 0.5;

        prog1.deviated(i) = 0;
        double teta = 0.0;
        caldir(k1, k2, carfis.word(230 + 2 * i), teta);
        if (!std::isfinite(teta)) direction_not_a_number(i, k1, k2);
        cnpf.angle(i) = teta + capf.angle(i);
        if (!(teta == 0.0)) prog1.deviated(i) = 1;
        deviations(i, incr) = teta;
        if (report) {
            fwrite(out, "(//10X,'FISSURE NUMERO',I3/10X,17('-')/)", i);
            fwrite(out, "(15X,'Deviation ....................:',E12.4)", teta);
        }

        double xcr = 0.0;
        crtfis(i, irupt, xcr, k1, k2);
        loifis(i, irupt, incr, dk1, dk2, xk1m, xk2m, advances, deviations, dapr(i));
        advances(i, incr) = dapr(i);
        if (report) fwrite(out, "(15X,'Progression ..................:',E12.4)", dapr(i));

        if (irupt != 0) {
            if (prog1.iloi() != 0) {
                // The length at rupture: the initial one and the advances
                // made by the increments before this one.
                fwrite(out, "(//,10X,'LONGUEUR CRITIQUE  ',F10.4)", lonfis.word(i) + advanced(i));
                lwrite(out, " **** R U P T U R E **** ");
            } else {
                lwrite(out, " **** R U P T U R E ****");
            }
            return;
        }
        advanced(i) += std::fabs(dapr(i));
    }
}

} // namespace voran
