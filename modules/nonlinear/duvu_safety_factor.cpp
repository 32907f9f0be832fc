/*
 * Runs a bisection on a factor, whose state lives in SafetySearch and in the shared `fsec` record.
 * incrfs must come first, because it copies the strengths that calred reduces and
 * restore_strengths puts back. inifsc then opens each step: it moves the bracket by the previous
 * outcome, takes the midpoint and, in mode 1, rewrites `model::vprop` through calred. Within a
 * step detdiv can end the iterations early by clearing iconv, and that value decides which end of
 * the bracket moves next. affred reports a step or the whole search.
 */
#include "modules/nonlinear/duvu_safety_factor.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "model/listing.hpp"
#include "output/group_index.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 57.29577951308232;

// The tangent is divided, not the angle: 30 degrees under a factor of 1.5 gives atan(0.5774 /
// 1.5), about 21.05 degrees rather than 20.
double reduced_angle(double degrees, double fact) { return std::atan(std::tan(degrees / kDegree) / fact) * kDegree; }

bool excluded(int32_t g) {
    for (int32_t i = 1; i <= fseg.words(1); ++i)
        if (fseg.words(1 + i) == g) return true;
    return false;
}

// The real properties of a group reduced by fact: cohesion-like values
// divided, angles reduced through their tangents.  The label names the
// model on the listing; blank when the group is left unchanged.
struct Reduction {
    // Positions counted from 1 in the group's real properties; 0 means the model has no such
    // value, and calred then leaves that angle alone.
    int32_t strength = 0, friction = 0, dilatancy = 0;
    std::string label;
};

// toolbox_end: a toolbox group of a kind not reduced ends the reduction.
Reduction reduction_of(int32_t family, FView<int32_t> k, bool &toolbox_end) {
    if (family == 1 || family == 2) {
        switch (k(1)) {
        case 10: return {4, 5, 6, "MOHRCOULOMB"};
        case 13: return {4, 5, 6, "DRUCKERPRAGE"};
        case 11: return {4, 0, 0, "VONMISES"};
        case 43: return {4, 5, 6, "SUDRET-PDB"};
        case 10000:
            // Word 7 is the dilatancy angle of potential 4 or 5 only: under
            // criterion 5 without one it opens the next block (a hardening
            // parameter, a reinforcement indicator) and the flow is
            // associated.
            if (k(3) == 0 && k(4) == 4 && k(5) == 4) return {4, 5, 7, "MOHRCOULOMB"};
            if (k(3) == 0 && k(4) == 5) return {4, 5, k(5) == 4 || k(5) == 5 ? 7 : 0, "MOHRCOULOMB"};
            toolbox_end = true;
            return {};
        default: return {};
        }
    }
    if (family == 16 && k(1) == 2) return {3, 4, 5, "MOHRCOULOMB"};
    return {};
}

// Prints the values found in p, so calred calls it after writing them. Without a dilatancy
// position the friction angle is printed as psi.
void report_group(int32_t g, const Reduction &r, FView<double> p) {
    wlig("l+e", " ");
    afqcq("ELTSDUGROUPE", fformat1("(I7)", g) + " ", r.label, 2);
    if (r.friction == 0)
        wlig("l", fformat1("(5X,A,E12.5)", "    k =", p(r.strength)));
    else
        wlig("l", fformat1("(5X,A,E12.5,2F12.5)", "    c / phi / psi =", p(r.strength), p(r.friction),
                           p(r.dilatancy > 0 ? r.dilatancy : r.friction)));
}

} // namespace

int32_t safety_steps() {
    if (fsec.fsmax <= fsec.fsmin) return 0;
    // An interval of 1 to 3 with precision 0.01 gives log2(200) = 7.64, hence 7 + 2 = 9 steps. A
    // precision much wider than the interval makes n negative, which returns 0. The cap is applied
    // before the cast so that a huge n cannot overflow the integer.
    const double n = std::trunc(std::log((fsec.fsmax - fsec.fsmin) / fsec.fsprc) / 0.6931471805599453) + 2.0;
    // The option reader refuses a search of more than kMaxSafetySteps.
    return n < 0.0 ? 0 : static_cast<int32_t>(std::min(n, double{kMaxSafetySteps} + 1.0));
}

void incrfs(SafetySearch &s) {
    s.steps = 0;
    s.fup = fsec.fsmax;
    s.flo = fsec.fsmin;
    s.fact = fsec.fsmin;
    s.factp = 1.0;
    s.converged_once = 0;
    s.strengths_read.allocate(std::max<int64_t>(model::vprop.size(), 1));
    for (int64_t i = 1; i <= model::vprop.size(); ++i) s.strengths_read(i) = model::vprop(i);
}

void inifsc(SafetySearch &s, int32_t step, int32_t previous_iconv) {
    s.steps = step;
    s.factp = 1.0;
    // The first step has no outcome to use and ignores previous_iconv. Afterwards s.fact still
    // holds the previous step's factor, so it must be read before the midpoint replaces it. From
    // [1, 3] the first factor is 2; if it converges the next is 2.5, and if that fails the next is
    // 2.25.
    if (step >= 2) {
        s.factp = s.fact;
        if (previous_iconv != 0) {
            s.converged_once = 1;
            s.flo = s.fact;
        } else {
            s.failed_once = 1;
            s.fup = s.fact;
        }
    }
    s.fact = (s.fup + s.flo) * 0.5;
    // Mode 1 puts the step's factor in `fact` and the previous one in `factp`; otherwise the two
    // are exchanged.
    fsec.fact = fsec.mode == 1 ? s.fact : s.factp;
    fsec.factp = fsec.mode == 1 ? s.factp : s.fact;
    const std::string rule = "          " + std::string(34, '-');
    wlig("l+e", rule);
    afqcq("FACREDEGAL", fformat1("(F10.4)", s.fact), "", 10);
    wlig("l+e", rule);
    if (fsec.mode == 1) calred(s.fact, s.strengths_read.view());
}

void calred(double fact, FView<double> strengths_read) {
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (excluded(g)) continue;
        const int32_t first = index.first_element(g);
        // The family is that of the group's first element. A group without elements gets family 0,
        // which has no reduction, and stays as it is.
        const int32_t family = first == 0 ? 0 : family_of_type(model::ktype(first), "CALRED");
        bool toolbox_end = false;
        const Reduction r = reduction_of(family, model::kprop.view().at(int64_t(g - 1) * ncg + 1), toolbox_end);
        if (toolbox_end) return;
        if (r.label.empty()) continue;
        const int64_t base = int64_t(g - 1) * nreal;
        FView<double> p = model::vprop.view().at(base + 1);
        // Starts from the strengths read, never from the current ones, so factors do not compound:
        // 30 under 2 and then 2.5 becomes 12, not 6.
        p(r.strength) = strengths_read(base + r.strength) / fact;
        for (int32_t angle : {r.friction, r.dilatancy})
            if (angle > 0) p(angle) = reduced_angle(strengths_read(base + angle), fact);
        report_group(g, r, p);
    }
}

void restore_strengths(const SafetySearch &s) {
    // Does nothing when incrfs has not run. Otherwise the whole of `vprop` is overwritten, not
    // only the reduced positions.
    if (!s.strengths_read.allocated()) return;
    for (int64_t i = 1; i <= model::vprop.size(); ++i) model::vprop(i) = s.strengths_read(i);
}

double chrfsc(int32_t j, double first_factor, double fact) {
    return fsec.mode == 2 && j == fsec.indfc ? fact : first_factor;
}

bool detdiv(DivergenceWatch &w, double x, double tol, int32_t it, int32_t niter, int32_t imet, int32_t &iconv) {
    const int32_t width = imet == 2 ? 10 : 50;
    const double growth = imet == 2 ? 2.0 : 1.2000000476837158;
    bool diverges = false;
    // Handled before the `ifsc` test, so a divergence flagged by the convergence test stops the
    // iterations even when the watch is off.
    if (iconv == 3) {
        iconv = 0;
        diverges = true;
    }
    if (fsec.ifsc == 0) return diverges;

    // The measure `width` iterations earlier is the reference.
    const int32_t slot = (it - 1) % width;
    double reference = x;
    if (it > width) {
        reference = w.measures[slot];
        // A change of direction restarts the count: growth after -7 gives 1, a fall after 5 gives
        // 0. Growth of 0.01 % or less leaves the trend unchanged.
        if (x > reference * 1.0001000165939331) w.trend = std::max(w.trend + 1, 1);
        else if (x < reference) w.trend = std::min(w.trend - 1, 0);
    }
    w.measures[slot] = x;
    const double slope = reference == 1.0 ? (x - tol) / (niter - it) : (reference - x) / 50.0;
    const bool accelerated = imet == 12 || imet == 13;
    // With a width of 10, comparisons begin at iteration 11, so a trend above 10 needs at least
    // iteration 21. The next test catches a measure that falls too slowly: it fires when even ten
    // times the present slope would not reach tol in the iterations left.
    if (w.trend > width && x > growth * reference) diverges = true;
    else if (w.trend <= width && w.trend < -50 && slope >= 0.0 && (x - tol) / 10.0 > (niter - it) * slope)
        diverges = true;
    else if (it > 10 && x > 100.0 && imet != 2 && !accelerated) diverges = true;
    else if (it > 200 && x > 100.0 && accelerated) diverges = true;
    else if (w.trend > 9 && x > 100.0) diverges = diverges || imet == 2;
    else if (it > 20 && x > 100000.0 && imet == 2) diverges = true;
    if (diverges) iconv = 0;
    return diverges;
}

bool search_bracketed(const SafetySearch &s, int32_t iconv) {
    if (s.steps < 1) return false;
    // The two flags cover only the steps before the last, since inifsc updates them when the next
    // step opens; iconv adds the last one. A single step therefore cannot bracket the factor.
    return (s.converged_once != 0 || iconv != 0) && (s.failed_once != 0 || iconv == 0);
}

void affred(const SafetySearch &s, int32_t iconv, bool final) {
    if (!final) {
        wlig("l+e", " ");
        const bool converged = fsec.mode == 1 ? iconv != 0 : iconv == 1;
        afqcq(fsec.mode == 1 ? "FACREDEGAL" : "COEFFCHARG", fformat1("(F10.4)", s.fact),
              converged ? "-CONVERGEN" : "-NONCONVER", 10);
        return;
    }
    // When the last step did not converge, flo is the highest factor that did: if 2 converged and
    // 2.5 then failed, 2 is reported.
    const double v = iconv == 1 ? s.fact : s.flo;
    const std::string stars = "          " + std::string(55, '*');
    wlig("l+e", " ");
    wlig("l+e", stars);
    if (!search_bracketed(s, iconv)) {
        // No factor to report: the interval's bounds and on which side of
        // them the steps put it.
        if (s.steps < 1) afqcq("INTERVALTP", "", "", 10);
        else afqcq(s.converged_once != 0 || iconv != 0 ? "FSNONENCHA" : "FSNONENCBA", "", "", 10);
        afqcq("BORNESINTE", fformat1("('[',F10.4,',',F10.4,']')", fsec.fsmin, fsec.fsmax), "", 10);
        afqcq("FSPREC", fformat1("(F10.4)", fsec.fsprc), "", 10);
        if (s.converged_once == 0 && iconv == 0) afqcq("CONVERGPAS", "", "", 10);
        wlig("l+e", stars);
        wlig("l+e", " ");
        return;
    }
    afqcq("SAFETYFACT", fformat1("(F10.4)", v), "", 10);
    // A factor within one precision of either bound is still reported, but with the interval and
    // precision beside it.
    if (std::fabs(v - fsec.fsmin) <= fsec.fsprc || std::fabs(v - fsec.fsmax) <= fsec.fsprc) {
        afqcq("INTERVALTP", "", "", 10);
        afqcq("VALFINCOEF", fformat1("(F10.4)", v), "", 10);
        afqcq("BORNESINTE", fformat1("('[',F10.4,',',F10.4,']')", fsec.fsmin, fsec.fsmax), "", 10);
        afqcq("FSPREC", fformat1("(F10.4)", fsec.fsprc), "", 10);
    }
    if (s.converged_once == 0) afqcq("CONVERGPAS", "", "", 10);
    wlig("l+e", stars);
    wlig("l+e", " ");
}

} // namespace voran
