// Heat-release laws of cement hydration, identified from a calorimetry test.
// Record qab: words 1 to 5 PERTA, PERTB (linear and quadratic losses of the
// set-up), CCAL (its heat capacity, divisor of the losses), CM (volumetric
// heat capacity of the concrete), XK (activation term, kelvin); word 6 the
// offset 273 of exp(-XK / (T + 273)); then TE, QEXO, FQEXO, TIME and TEMP,
// 100 values each.  Times in the user's unit, temperatures in degrees
// Celsius, heats per unit volume consistent with CM.
//
// The test's heat balance over an interval, theta = T - TE:
//   dQ/dt = R f(T),  dT/dt = R f(T) / CM - (PERTA theta + PERTB theta^2) / CCAL,
// f(T) = exp(-XK / (273 + T)); the fit finds on each interval the R that
// takes the sample from TEMP(k) to TEMP(k + 1).
#include "modules/concrete/early_age/heat_laws.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace voran {

namespace heat_law {
double &te(int32_t i) { return qab.word(6 + i); }
double &qexo(int32_t i) { return qab.word(106 + i); }
double &fqexo(int32_t i) { return qab.word(206 + i); }
double &time(int32_t i) { return qab.word(306 + i); }
double &temp(int32_t i) { return qab.word(406 + i); }
} // namespace heat_law

namespace {

using namespace heat_law;

constexpr int32_t kMaxPoints = 100;
constexpr int32_t kSubSteps = 40;
constexpr int32_t kMaxPasses = 100;
constexpr double kKelvin = 273.0;

double &perta() { return qab.word(1); }
double &pertb() { return qab.word(2); }
double &ccal() { return qab.word(3); }
double &cm() { return qab.word(4); }
double &xk() { return qab.word(5); }

// The two readers of the law: the option field of their read errors, the
// name of their stops and of a test point in the stop of a zero rate.
struct Reader {
    const char *option;
    const char *routine;
    const char *zero_rate_line;
    const char *name; // the option that reads the law, in the refusals of its data
};
const Reader kIso{"ISO ", "ESISO", "**** ISO, pair", "ISO"};
const Reader kQab{"    ", "ESQAB", "**** QAB, triplet", "QAB"};

// NOP1, the number of test points: 1 to 100 (1 gives a law without heat).
void check_point_count(const Reader &r, int32_t nop1) {
    if (nop1 > kMaxPoints) msgerr(r.routine, 806, 1, kMaxPoints);
    if (nop1 < 1) ervali(r.routine, "NOP1", nop1);
}

// The constants of the law as read: the heat capacities of the concrete
// (CM) and of the set-up (CCAL) divide the heat balance and are positive;
// the activation term XK of exp(-XK / (T + 273)) is not negative (a
// negative one would speed the release as the concrete cools), nor are the
// loss coefficients PERTA and PERTB of a set-up that loses heat.
void check_law_constants(const Reader &r, bool setup) {
    check_datum_range(r.routine, r.name, "CM", cm(), above(0.0));
    check_datum_range(r.routine, r.name, "XK", xk(), at_least(0.0));
    if (!setup) return;
    check_datum_range(r.routine, r.name, "CCAL", ccal(), above(0.0));
    check_datum_range(r.routine, r.name, "PERTA", perta(), at_least(0.0));
    check_datum_range(r.routine, r.name, "PERTB", pertb(), at_least(0.0));
}

// The times of the test points must grow strictly: the point that does not
// is named.
void check_times(const Reader &r, int32_t nop1) {
    for (int32_t i = 2; i <= nop1; ++i)
        if (!(time(i) > time(i - 1))) ervali(r.routine, "TIME(I)", i);
}

// The tables past the law's last point (and the rate past its last
// interval) hold nothing of an earlier law: module DTTH reads FQEXO(cqab + 1).
void clear_past_last_point(int32_t nop1) {
    for (int32_t i = nop1 + 1; i <= kMaxPoints; ++i) te(i) = qexo(i) = time(i) = temp(i) = 0.0;
    for (int32_t i = std::max(nop1, 1); i <= kMaxPoints; ++i) fqexo(i) = 0.0;
}

// The table of (TIME(j), value(j)), j = 1..n, under its two titles.
template <class Value> void print_table(int32_t unit, const char *french, const char *english, int32_t n, Value value) {
    fwrite(unit, "(A)", " ");
    fwrite(unit, "(A)", french);
    fwrite(unit, "(A)", english);
    fwrite(unit, "(A)", " ");
    for (int32_t j = 1; j <= n; ++j) fwrite(unit, "(2E15.5)", time(j), value(j));
}

// Stops the run (gsterr in mode 1 does not return).
void stop_zero_rate(const Reader &r, int32_t k) {
    char number[16];
    std::snprintf(number, sizeof number, "%-3d", k);
    print_empty_line();
    print_message(std::string(r.zero_rate_line) + " " + number + ", FQP = 0.  ****");
    print_empty_line();
    gsterr(r.routine, 127, 1);
}

void stop_unconverged_fit(const Reader &r, int32_t k) {
    const std::string interval = std::to_string(k) + " (" + fformat1("(1P,E12.5)", time(k)) + " - " +
                                 fformat1("(1P,E12.5)", time(k + 1)) + ")";
    print_message(" **** " + std::string(r.routine) + " : intervalle " + interval + " : FQEXO non converge en " +
                  std::to_string(kMaxPasses) + " passes ****");
    print_message(" **** " + std::string(r.routine) + ": interval " + interval + ": FQEXO not converged in " +
                  std::to_string(kMaxPasses) + " passes ****");
    gsterr(r.routine, 127, 1);
}

// The rate FQEXO of every interval, found by secants on the test's heat
// balance; QEXO takes the heat the balance gives.  q0: QEXO as adia gave
// it.  Returns the largest rate.
double fit(const Reader &r, const std::vector<double> &q0) {
    const int32_t listing = esexe.listing_unit;
    double largest = 0.0;
    for (int32_t k = 1; k <= cqab.intervals; ++k) {
        const double dt = time(k + 1) - time(k);
        const double h = dt / kSubSteps;
        double rate = (q0[std::size_t(k + 1)] - q0[std::size_t(k)]) / dt *
                      std::exp(xk() / ((temp(k) + temp(k + 1)) * 0.5 + kKelvin));
        if (rate < 1e-12) stop_zero_rate(r, k);
        double q = 0.0, t = 0.0, dr = 0.0;
        for (int32_t pass = 1;; ++pass) {
            double q1 = 0.0, t1 = 0.0;
            qtexo(qexo(k), q, rate, temp(k), t, te(k), te(k + 1), h, kSubSteps);
            qtexo(qexo(k), q1, 1.1 * rate, temp(k), t1, te(k), te(k + 1), h, kSubSteps);
            dr = (temp(k + 1) - t) / ((t1 - t) / rate / 0.1);
            rate += dr;
            if (esdbg.mdbg < -2) fwrite(listing, "(1P,10X,'PASS,Q,R,DR',I5,3E12.5)", pass, q, rate, dr);
            if (std::fabs(dr / rate) <= 1e-6) {
                if (esdbg.mdbg < -1)
                    fwrite(listing, "(1P,10X,'NPASS,Q,R,DR,TEMP,T',I5,5E12.5)", pass, q, rate, dr, temp(k + 1), t);
                break;
            }
            if (pass == kMaxPasses) stop_unconverged_fit(r, k);
        }
        qexo(k + 1) = q;
        fqexo(k) = rate;
        if (rate < 0.0) {
            print_table(listing, "Fonction FQEXO : ", "FQEXO function : ", k, [](int32_t j) { return fqexo(j); });
            msg104(r.routine, k, k + 1, time(k), time(k + 1));
        }
        largest = std::max(largest, rate);
    }
    return largest;
}

// adia, the fit and the prints of the law identified.
void identify(const Reader &r, int32_t nop1) {
    cqab.intervals = nop1 - 1;
    adia();
    const int32_t listing = esexe.listing_unit;
    if (esdbg.mdbg < 0)
        for (int32_t i = 1; i <= nop1; ++i) fwrite(listing, "(1P,10X,'I,QEXO,     ',I5,E12.5)", i, qexo(i));
    std::vector<double> q0(std::size_t(nop1) + 1, 0.0);
    for (int32_t i = 1; i <= nop1; ++i) q0[std::size_t(i)] = qexo(i);
    const double largest = fit(r, q0);
    const int32_t n = cqab.intervals;
    const double qmax = qexo(n + 1);
    afflbl(1);
    // Without an interval there is no rate: the ratio is 0.
    afvalr("TXVALRAPFF", n > 0 ? fqexo(n) / largest : 0.0, 55, 11);
    afvalr("TXQMAXXXXX", qmax, 55, 11);
    afvalr("TXTADIAMAX", qmax / cm() + temp(1), 55, 11);
    if (esdbg.mdbg < 0)
        for (int32_t i = 1; i <= nop1; ++i)
            fwrite(listing, "(1P,10X,'TEMP,TADIA,QEXO,FQEXO',4E11.4)", time(i), qexo(i) / cm() + temp(1), qexo(i),
                   fqexo(i));
}

} // namespace

void esiso() {
    qab.word(6) = kKelvin;
    const RecordPlace place{"DEVO", kIso.option};
    int32_t nop1 = 0;
    read_values(place, "NOP1", nop1);
    check_point_count(kIso, nop1);
    for (int32_t i = 1; i <= nop1; ++i) read_values(place, "TIME(I), TE(I)", time(i), te(i));
    check_times(kIso, nop1);
    double tiso = 0.0;
    read_values(place, "TISO, CM, XK", tiso, cm(), xk());
    check_law_constants(kIso, false);
    clear_past_last_point(nop1);
    perta() = pertb() = 0.0;
    ccal() = 1.0;
    // The temperatures of an adiabatic sample that releases the heat of the
    // isothermal test, TE holding that heat until here.
    temp(1) = tiso;
    for (int32_t i = 1; i <= nop1 - 1; ++i) temp(i + 1) = temp(i) + (te(i + 1) - te(i)) / cm();
    for (int32_t i = 1; i <= nop1; ++i) te(i) = tiso;
    identify(kIso, nop1);
}

void esqab() {
    qab.word(6) = kKelvin;
    const RecordPlace place{"DEVO", kQab.option};
    int32_t nop1 = 0;
    read_values(place, "NOP1", nop1);
    check_point_count(kQab, nop1);
    // The points follow NOP1 on its record.
    io_backspace(esexe.data_unit);
    int32_t again = 0;
    read_each(place, "NOP1,TIME(I)TEMP(I)TE(I),I=.", 1 + 3 * int64_t{nop1}, [&](int64_t i) -> FRef {
        if (i == 1) return FRef(again);
        const int32_t point = static_cast<int32_t>((i - 2) / 3) + 1;
        switch ((i - 2) % 3) {
        case 0: return FRef(time(point));
        case 1: return FRef(temp(point));
        default: return FRef(te(point));
        }
    });
    check_times(kQab, nop1);
    read_values(place, "I", perta(), pertb(), ccal(), cm(), xk());
    check_law_constants(kQab, true);
    clear_past_last_point(nop1);
    identify(kQab, nop1);
}

void adia() {
    qexo(1) = 0.0;
    for (int32_t k = 1; k <= cqab.intervals; ++k) {
        const double dt = time(k + 1) - time(k);
        const double a = temp(k) - te(k), b = temp(k + 1) - te(k + 1);
        // The losses are the exact integrals of PERTA theta + PERTB theta^2
        // for theta linear over the interval.
        const double dq = cm() * ((pertb() / ccal()) * (a * a + a * b + b * b) * dt / 3.0 +
                                  (perta() / ccal()) * (a + b) * dt * 0.5 + (temp(k + 1) - temp(k)));
        qexo(k + 1) = qexo(k) + dq;
        if (dq < 0.0) {
            wlig("l", " ");
            print_table(0, "Fonction QEXO : ", "QEXO function : ", k + 1, [](int32_t j) { return qexo(j); });
            msg104("ADIA", k, k + 1, time(k), time(k + 1));
        }
    }
}

void qtexo(double q0, double &q, double r, double t0, double &t, double te0, double te1, double h, int32_t n) {
    q = q0;
    t = t0;
    for (int32_t j = 1; j <= n; ++j) {
        const double w = std::exp(-xk() / (kKelvin + t));
        const double theta = t - ((n - j) * te0 + j * te1) / n;
        q = q + h * w * r;
        t = t + h * (w * r / cm() - (perta() / ccal()) * theta - (pertb() / ccal()) * theta * theta);
    }
}

} // namespace voran
