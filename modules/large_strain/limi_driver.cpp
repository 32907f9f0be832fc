// Module LIMI: the driver bllimi (header records, solver choice, work
// arrays, storage plan, work files), the option reader lelimi, and the
// execution exlimi: the regularisation matrix assembled and factorised
// once, the load vectors, then the search on the coefficient COEF of load
// case 1.  Each try runs the augmented-Lagrangian iterations (inner steps:
// right-hand side of the multipliers, solution, local step; then the
// multiplier update) for the exponents XP in turn; every five iterations
// the gauge and the functional give a verdict (actcha) and COEF moves by a
// ratio or by bisection.  The final value is printed and the last field is
// stored as the result set "LoadingCase" 1.
//
// The module starts from a symmetric matrix and with every group active,
// whatever an earlier module left; its arrays last for the module, so that
// two LIMI modules of one data file each run, and the data file is left on
// the module's own records after the look-ahead for MUL lines.
#include "modules/large_strain/limi.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// The NBRCT record is read against this bound: a count outside 0 to 100 leads to no exponent being
// read at all, and a count above it is then reported through ertblo.
constexpr int32_t kCtes = 100;  // places of limi_m::ctes
constexpr int32_t kTdxnor = 1000; // places of the norm-change table of option GIT
constexpr std::size_t kNameWidth = 256;

const RecordPlace kPlace{"LIMI"};

std::string named(std::string_view record, std::string_view name) {
    return "LIMI \"" + std::string(record) + "\" " + std::string(name);
}

// A line on the screen, then on the listing.
template <class... Ts> void both(std::string_view format, const Ts &...values) {
    // When the screen and the listing are the same unit, the second write is skipped, so that the
    // line does not appear twice.
    fwrite(eclav.screen, format, values...);
    if (esexe.listing_unit != eclav.screen) fwrite(esexe.listing_unit, format, values...);
}

// Starting length of the two histories DIF and DIF1. With one entry every five iterations, 256
// entries serve 1280 iterations before record_change has to enlarge a table.
constexpr int64_t kFirstHistories = 256;

// v(k) = value, the table grown (doubled) when k passes its end.
void record_change(FArray<double> &v, int64_t k, double value) {
    // Places count from 1, and the old entries are copied before the new one is stored. With 256
    // places, k = 257 gives max(257, 512) = 512 places. Taking the larger of k and the doubled
    // length also covers a k that jumps far ahead, as when option GIT moves the iteration straight
    // to NITERG.
    if (k > v.size()) {
        FArray<double> grown(std::max(k, 2 * v.size()));
        for (int64_t i = 1; i <= v.size(); ++i) grown(i) = v(i);
        v = std::move(grown);
    }
    v(k) = value;
}

void allocate_arrays(int32_t niterg) {
    using namespace limi_m;
    // Most sizes are formed in 64 bits, since products such as points x elements x components can
    // pass the 32-bit range. Several arrays are shared by steps that need different lengths, hence
    // the maxima. VKGS and VKGI are not sized here: bllimi allocates them, VKGS once the block
    // length of the matrix is known.
    const int64_t m = asse.ndle, nnel = elem.nnel, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t ngrpe = elem.ngrpe, nelt = elem.nelt, neq = reso.neq, p1 = pint.npg_max, p3 = pint.lpint;
    const int64_t c1 = cont.nsig, nclt = cond.nclt, nchar = cchar.nchar;
    fresh_array(kloce, m);
    fresh_array(vcore, nnel * ndim);
    fresh_array(vke, m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    vflim.deallocate();
    // The right-hand side of the prescribed values is added by exlimi only when COND.NCLNZ is
    // positive, so one place is enough otherwise.
    fresh_array(vflim, cond.nclnz > 0 ? neq : 1);
    fresh_array(vint, p3);
    fresh_array(kinte1, 2 * nelt);
    fresh_array(kinte2, 2 * nelt);
    // dfpint writes 2 NDIM rates per point.
    fresh_array(vcone, std::max({p1 * ndim * ndim, c1, 2 * ndim * p1}));
    fresh_array(vui, neq);
    // One place per element, plus a last one where clsurf leaves the total that exlimi reads as
    // the volume.
    fresh_array(detc, nelt + 1);
    fresh_array(vtrav, std::max({ndlt, c1 * nelt, nnt}));
    fresh_array(vpj, std::max(nelt * plas.npg, std::max(ndlt, neq)));
    vch.deallocate();
    // Two columns at least, even with a single load case: options PLI and PVV may write into
    // column 2, and applied_load sums it whatever NCHAR is. The fill with zeros keeps an unused
    // column without effect.
    vch.allocate(std::max<int64_t>(neq, 1), std::max<int64_t>(nchar, 2));
    vch.fill(0.0);
    fresh_array(vcoel, c1 * nelt);
    fresh_array(knbre, std::max(ndlt, nelt));
    fresh_array(vkgd, neq);
    fresh_array(keb, types::isolv == 0 ? 501 : 1);
    fresh_array(kpb, types::isolv == 0 ? 500 : 1);
    fresh_array(vnoli, p1 * ndim + 4 * c1);
    fresh_array(vdim1, nclt);
    vreac.deallocate();
    vreac.allocate(std::max<int64_t>(nclt, 1), 2);
    vreac.fill(0.0);
    fresh_array(art, 2 * ndim * p1 * nelt);
    fresh_array(f, 2 * ndim * nelt);
    fresh_array(ctes, kCtes);
    fresh_array(vchyd, nnt);
    fresh_array(vfve, 10 * nnel);
    fresh_array(vdeje, std::max<int64_t>(p1 * ndim, 3));
    // The histories take an entry every five iterations as far as the run
    // goes (record_change): a search converges long before a wild NITERG.
    const int64_t histories = std::min<int64_t>(std::max(niterg, 0) / 5 + 1, kFirstHistories);
    fresh_array(dif, histories);
    fresh_array(dif1, histories);
    fresh_array(jord, ngrpe);
    fresh_array(jdej, ngrpe);
    fresh_array(pvolf, ngrpe);
    fresh_array(tabsp, std::max(ngrpe * (elem.ncm + elem.nprel), static_cast<int64_t>(vtrav.size())) + 10000);
}

void release_arrays() {
    using namespace limi_m;
    // Releases everything allocate_arrays made, together with VKGI and VKGS from bllimi. Both the
    // normal end and the exception path of bllimi come here, so an array added to the module must
    // be added to one of these lists too.
    for (auto *a : {&kloce, &kinte1, &kinte2, &knbre, &keb, &kpb, &jord, &jdej}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vflim, &vint, &vcone, &vui, &detc, &vtrav, &vpj, &vcoel, &vkgd,
                    &vnoli, &vdim1, &art, &f, &ctes, &vchyd, &vfve, &vdeje, &dif, &dif1, &pvolf, &vkgi, &vkgs})
        a->deallocate();
    vch.deallocate();
    vreac.deallocate();
    tabsp.deallocate();
}

void resou(int32_t operation, FView<double> vector) {
    using namespace limi_m;
    // All the solver's storage is bound here, so that callers give just an operation and a vector.
    // exlimi runs 0 once after the assembly, then 1 followed by 2 on each right-hand side, which
    // is overwritten by the solution, and -1 once at the end.
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vector, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse, tab_mul::vaval.view());
}

// Groups in element order: the first R x (points) multipliers of element e
// start after those of the elements before it.
int32_t components() { return limi_components(); }

// Coordinates are stored node after node, NDIM values each, and the vertical is the last of them.
// In the plane, node 3 has its elevation at place 2 x 2 + 2 = 6 and its abscissa at place 5.
double elevation(int32_t n) { return model::vcorg(int64_t(n - 1) * codl.ndim + codl.ndim); }
double abscissa(int32_t n) { return model::vcorg(int64_t(n - 1) * codl.ndim + 1); }

// Option PLI with M0 = 3: the heads of the first record of the file.
void read_head_file(FView<double> vtrav) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    const std::string word = std::string(trim_right(name));
    if (esexe.mexe > 1)
        fwrite(esexe.listing_unit, "(//,31X,' CALCUL A PARTIR DES RESULTATS DE RARA',1X,A,///)",
               word.substr(0, word.find(' ')));
    std::vector<unsigned char> bytes;
    const int32_t nnt = codl.nnt;
    // The record must hold at least NNT reals of 8 bytes, one head per node. A longer record is
    // accepted and its tail left unread.
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() < std::size_t(nnt) * 8) {
        print_message(" Fichier \"" + word + "\" : moins de NNT valeurs");
        msgerr("LELIMI", 312, 1, nnt);
    }
    BigEndianReader in(bytes, unit);
    for (int32_t i = 1; i <= nnt; ++i) in.get_r8(vtrav(i));
}

} // namespace

// ---------------------------------------------------------------- options

void lelimi(FView<double> vcorg, FView<double> vtrav, FView<double> vchyd, FView<int32_t> jord,
            FView<int32_t> jdej, LimiOptions &options) {
    (void)vcorg;
    // Defaults that hold when the option lines are absent: no pore pressure loads, timing reports
    // on, no early stop on the norm of the variables. JORD and JDEJ are filled by option PVV
    // alone.
    limi.iord = 0;
    options.icpu = 1;
    options.git = 0;
    double shown_tolerance = 0.0;
    const int32_t nnt = codl.nnt, ngrpe = elem.ngrpe, ndim = codl.ndim;
    std::string text;
    while (next_option_line(text)) {
        // The first three letters choose the option. The padded key goes into the place given to
        // the readers, so that a bad record is reported under its option.
        const std::string word = text.substr(0, 3);
        const std::string key = word + " ";
        const RecordPlace place{"LIMI", key};
        if (word == "COM") {
            int32_t icom = 0;
            double eps = 0.0;
            read_values(place, "ICOM", icom);
            read_values(place, "EPSALU", eps);
            check_tolerance("LIMI", "EXLIMI", "EPSALU", eps);
            limi.icom = icom;
            // The tolerance is checked in every case but shown as 0 when the indicator is 0.
            if (icom != 0) shown_tolerance = eps;
            fwrite(esexe.listing_unit,
                   "(//,10X,'Indic. d incompressibilite.......................:',I8,/,"
                   "10X,'Tolerance de convergence sur l''incompressibilite :',E11.4,//)",
                   icom, shown_tolerance);
        } else if (word == "PLI") {
            int32_t iord = 0, m0 = 0;
            read_values(place, "IORD,M0", iord, m0);
            if (m0 == 1) {
                double h0 = 0.0;
                read_values(place, "H0,GAMW", h0, options.gamw);
                // M0 = 1 is a horizontal water level H0. VCHYD receives the height of water above
                // each node, cut at 0 for the nodes above the level: H0 = 10 gives 4 at elevation
                // 6 and 0 at elevation 12.
                for (int32_t n = 1; n <= nnt; ++n) vchyd(n) = std::max(h0 - elevation(n), 0.0);
            } else if (m0 == 2) {
                double hw = 0.0, teta = 0.0;
                read_values(place, "HW,TETA,GAMW", hw, teta, options.gamw);
                const double theta = teta * M_PI / 180.0, s = std::sin(theta), t = std::tan(theta);
                for (int32_t n = 1; n <= nnt; ++n) {
                    // W is the elevation of the water surface straight above the node, for a
                    // surface inclined at TETA degrees. The sign of the slope along the first axis
                    // differs between plane and space. With TETA = 30 and the node 4 below the
                    // surface, sin^2 is 0.25 and the head stored is 4 x 0.75 = 3.
                    const double w = ndim == 2 ? hw + t * abscissa(n) : hw - t * abscissa(n);
                    // v, the head of a flow along the slope: the water
                    // height above the node is v - z = (w - z) cos^2(theta).
                    const double v = w - s * s * (w - elevation(n));
                    vchyd(n) = std::max(v - elevation(n), 0.0);
                }
            } else if (m0 == 3) {
                read_head_file(vtrav);
                read_values(place, "GAMW", options.gamw);
                for (int32_t n = 1; n <= nnt; ++n) vchyd(n) = std::max(vtrav(n) - elevation(n), 0.0);
            }
            // An M0 outside 1 to 3 has filled no head, so IORD stays 0 and exlimi skips the pore
            // pressure loads.
            if (m0 >= 1 && m0 <= 3) limi.iord = iord;
        } else if (word == "PVV") {
            read_array(place, "JORD(I),I=1,NGRPE", jord, ngrpe);
            read_array(place, "JDEJ(I),I=1,NGRPE", jdej, ngrpe);
        } else if (word == "MUL") {
            int32_t ignd = 0, iio = 0;
            // The values are read to move past the line and then dropped; bllimi has already
            // called the look-ahead for these lines before the options are reached.
            read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "CPU") {
            read_values(place, "ICPU", options.icpu);
        } else if (word == "GIT") {
            options.git = 1;
        } else {
            // The first line that is no option belongs to the next records. It is put back so that
            // read_group_properties, which exlimi calls right after, finds it.
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

// ---------------------------------------------------------------- verdict and moves

bool gauge_converged(FView<double> dif, FView<double> dif1, int32_t k, double hp, double gp) {
    // Fewer than three changes cannot show a settled gauge. With an entry every five iterations,
    // iteration 15 is the earliest that can pass.
    if (k < 3) return false;
    // The last three changes must each be small relative to the current gauge, so one quiet
    // interval is not enough. The tests are written as a negated "less or equal" so that a NaN
    // counts as not converged.
    for (int32_t i = k - 2; i <= k; ++i) {
        if (!(std::fabs(dif(i)) <= kGaugeTolerance * std::fabs(hp))) return false;
        // A gauge of 0 stands for a functional not yet negative: the
        // functional itself must have settled.
        if (hp == 0.0 && !(std::fabs(dif1(i)) <= kGaugeTolerance * std::fabs(gp))) return false;
    }
    return true;
}

// Returns 1 for a stable load, -1 for an unstable one and 0 to go on iterating. The two special
// codes appear only at the last iteration of the last exponent; for an earlier exponent the answer
// is 0 and exlimi passes to the next one. The order matters: rates tied to their variables first,
// then a settled gauge, and only then the trends.
int32_t actcha(int32_t it, FView<double> dif, FView<double> dif1, int32_t niterg, int32_t jiter, int32_t last,
               double hp, double gp, double gap, bool settled) {
    // K is the place of the latest change in the histories. JITER delays two of the trend tests
    // but never below 20 iterations: JITER = 10 allows them from iteration 25, JITER = 100 from
    // iteration 105.
    const int32_t k = it / 5, m = std::max(jiter, 20);
    const bool end = it == niterg && last == 1;
    // The gauge of rates the field does not have bounds nothing: a field
    // that fails its variables can seem to carry less than the structure
    // does (a vertical cut judged unstable below its limit).
    if (!(gap <= kRateTolerance)) return end ? kRatesNotTied : 0;
    // A gauge still on its way says nothing of the load yet: the trends
    // below read the way it goes, not where it ends.
    if (!settled && !gauge_converged(dif, dif1, k, hp, gp)) return end ? kGaugeNotConverged : 0;
    // Places before the first entry read as 0, which is neither a rise nor a fall, so a trend
    // cannot be claimed on a history that is too short.
    const auto at = [&](FView<double> v, int32_t i) { return i >= 1 ? v(i) : 0.0; };
    const auto rising = [&] {
        return at(dif, k) > 0.0 && at(dif, k - 1) > 0.0 && at(dif, k - 2) > 0.0 && at(dif, k - 3) > 0.0;
    };
    const auto falling = [&] { return at(dif1, k) < 0.0 && at(dif1, k - 1) < 0.0 && at(dif1, k - 2) < 0.0; };
    // A zero gauge has no value to compare with 1, so the load is judged on the functional: still
    // positive, but lower at each of the last three evaluations.
    if (hp == 0.0 && it > m && falling() && gp > 1e-15) return 1;
    // This test does not wait for JITER: a gauge between 0 and 1 with a falling functional is
    // accepted from iteration 55 on.
    if (it > 50 && hp > 0.0 && hp < 1.0 && falling()) return 1;
    if (it > m && hp > 1.0 && rising()) return -1;
    // With no trend to decide, the converged gauge itself is compared with 1, with a margin of
    // about 1e-5 in favour of stability.
    if (it == niterg && last == 1) return hp <= 1.0000100135803223 ? 1 : -1;
    return 0;
}

// The mean of the absolute values, not a Euclidean norm. Dividing by N keeps the threshold of
// option GIT independent of the number of elements; an empty vector gives 0.
double sornor(FView<double> v, int32_t n) {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) s += std::fabs(v(i));
    return n > 0 ? s / n : 0.0;
}

void LimiSearch::start() {
    // Mode 1 starts from the coefficient 1 and moves by a ratio, so it needs no range. Mode 2
    // starts in the middle of the range with a quarter of its width as step: RMIN = 1 and RMAX = 3
    // give COEF = 2 and a step of 0.5.
    if (irchar == 1) {
        coef = 1.0;
        step = 0.0;
    } else {
        coef = (rmin + rmax) / 2.0;
        step = (rmax - rmin) / 4.0;
    }
    previous = 0;
}

bool LimiSearch::move(int32_t verdict) {
    const double old = coef;
    const char *unstable = "(5X,'valeur testee :',F14.5,'  instable -> ',F14.5)";
    const char *stable = "(5X,'valeur testee :',F14.5,'    stable -> ',F14.5)";
    bool ends = false;
    // By ratio, REDUCT stays as it is while the verdicts agree, and its distance to 1 is halved
    // each time they change. From 1 with REDUCT = 0.8, a stable verdict gives 1.25; an unstable
    // one then brings REDUCT to 0.9 and COEF to 1.125. The search ends once that distance is below
    // PREC.
    if (irchar == 1) {
        if (verdict == -1) {
            if (previous == 1) reduct = (reduct + 1.0) / 2.0;
            coef = old * reduct;
            both(unstable, old, coef);
        } else {
            if (previous == -1) reduct = (1.0 + reduct) / 2.0;
            coef = old / reduct;
            both(stable, old, coef);
        }
        ends = prec > std::fabs(1.0 - reduct);
    } else {
        // By bisection, the step is applied and then halved. From 2 with a step of 0.5, stable
        // then unstable gives 2.5, then 2.25, and the step is down to 0.125. The steps add up to
        // less than half the range, so COEF cannot leave it. With PREC = 0.1 the third move ends
        // the search.
        coef = verdict == -1 ? old - step : old + step;
        both(verdict == -1 ? unstable : stable, old, coef);
        step /= 2.0;
        ends = prec > step;
    }
    // Kept for the next call, where the ratio mode needs it to see a change of direction. It is 0
    // after start, so the first move never alters REDUCT.
    previous = verdict;
    return ends;
}

// ---------------------------------------------------------------- global steps

void resplp(double ro, FView<double> rhs) {
    using namespace limi_m;
    // Builds the part of the right-hand side due to the multipliers ART and the variables F:
    // element by element the stresses ART - RO x F are integrated into nodal forces, summed over
    // all the freedoms, then packed to the equations. The applied loads are added by exlimi.
    const int32_t ndim = codl.ndim, nc = components(), ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = 0.0;
    // Integration points passed so far. ART has no table of starts per element, so this routine
    // and muvip must walk the elements in the same order and count the same points. With 4
    // components and 3 points before, component 1 of the element's second point is at 12 + 4 + 1 =
    // 17.
    int64_t points_before = 0;
    std::vector<double> values;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), ndim, nnel);
        cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        caloch(model::knte, model::kpnte, e, model::kdlnc, kloce.view(), model::ktype(e), ndle);
        (void)prescribed;
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte2.view(), fint.unit2,
               vint.view(), pint.lpint, npi);
        if (npi < 1) continue;
        // ART has a value at each point, whereas F has a single one per element, so the same F is
        // subtracted at all the points of the element.
        values.assign(std::size_t(npi) * std::size_t(nc), 0.0);
        for (int32_t p = 1; p <= npi; ++p)
            for (int32_t c = 1; c <= nc; ++c)
                values[std::size_t(p - 1) * nc + std::size_t(c - 1)] =
                    art(points_before * nc + int64_t(p - 1) * nc + c) - ro * f(int64_t(e - 1) * nc + c);
        for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
        // In axisymmetry over the volume, with the hoop component (the
        // fourth); in the plane the fourth is not read.
        const FView<double> stresses(values.data(), int64_t(values.size()));
        if (limi_axisymmetric(e))
            sigaxi(vfe.view(), vcore.view(), vint.view(), vint.at(npi + 1), vint.at(npi + int64_t{npi} * nnel + 1),
                   stresses, ndle, ndim, nc, nc, nnel, npi);
        else
            sigiso(vfe.view(), vcore.view(), vint.view(), vint.at(npi + 1), vint.at(npi + int64_t{npi} * nnel + 1),
                   stresses, ndle, ndim, nc, nc, nnel, npi);
        // Nodes with a frame of their own have their freedoms along its axes. The element forces
        // are therefore turned before they are summed, or contributions in different axes would be
        // mixed.
        if (crep.nrepe != 0) tradep(vfe.view(), ndim, ndim, 1, crep.nrepe, crep.positions.view(), crep.angles.view());
        for (int32_t i = 1; i <= ndle; ++i) vtrav(kloce(i)) += vfe(i);
        points_before += npi;
    }
    // Prescribed freedoms, whose KNEQ is not positive, are skipped; the others are packed in
    // freedom order.
    int32_t k = 0;
    for (int32_t i = 1; i <= ndlt; ++i)
        if (model::kneq(i) > 0) rhs(++k) = vtrav(i);
}

void muvip(FView<double> velocity, double ro, int32_t mode, double &div, double *gap) {
    using namespace limi_m;
    // Mode 1 updates the multipliers, ART += RO x (rate - F), and measures how far the rates are
    // from F. Mode 2 leaves ART alone and, with ICOM = 1, integrates the absolute value of the
    // volume change rate into DIV. Both modes recompute the rates from the velocity at each point.
    div = 0.0;
    // The squared norms of rate - f, of the rates and of f.
    double apart = 0.0, rates = 0.0, variables = 0.0;
    const int32_t ndim = codl.ndim, nc = components(), per_point = 2 * ndim;
    int64_t points_before = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        double det = 0.0;
        int32_t npi = 0;
        dfpint(e, fint.unit2, kinte2.view(), velocity, vint.view(), vcore.view(), kloce.view(), vfe.view(),
               vdle.view(), vcone.view(), det, npi, 711);
        // In space the rates 4 to 6 are halved before they are compared with F. They are then
        // tensor components, which is why the norm further down counts each of them twice.
        if (ndim == 3)
            for (int32_t p = 1; p <= npi; ++p)
                for (int32_t c = 4; c <= 6; ++c) vcone(int64_t(p - 1) * per_point + c) *= 0.5;
        // The hoop component in axisymmetry; the fourth rate of a plane
        // element (its zz) has no multiplier.
        const bool axisymmetric = limi_axisymmetric(e);
        const int32_t active = ndim == 3 ? 6 : axisymmetric ? 4 : 3;
        // Nodes of the element, counted without the zero entries that its connectivity list may
        // hold.
        int32_t nnel = 0;
        for (int32_t k = model::kpnte(e); k < model::kpnte(e + 1); ++k)
            if (model::knte(k) != 0) ++nnel;
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> d = vcone.at(int64_t(p - 1) * per_point + 1);
            if (mode == 1) {
                const double w = vint(p) * det * limi_point_factor(e, vint.view(), vcore.view(), npi, nnel, p);
                for (int32_t c = 1; c <= active; ++c) {
                    const double q = f(int64_t(e - 1) * nc + c);
                    art(points_before * nc + int64_t(p - 1) * nc + c) += (d(c) - q) * ro;
                    // A shear counts twice in the norm of a tensor.
                    const double twice = ndim == 3 ? (c >= 4 ? 2.0 : 1.0) : (c == 3 ? 2.0 : 1.0);
                    apart += twice * w * (d(c) - q) * (d(c) - q);
                    rates += twice * w * d(c) * d(c);
                    variables += twice * w * q * q;
                }
            } else if (limi.icom == 1) {
                double trace = 0.0;
                for (int32_t c = 1; c <= ndim; ++c) trace += d(c);
                if (axisymmetric) trace += d(4);
                div += std::fabs(trace) * vint(p) * det *
                       limi_point_factor(e, vint.view(), vcore.view(), npi, nnel, p);
            }
        }
        points_before += npi;
    }
    if (gap != nullptr) {
        // The distance is made relative to the larger of the two norms, so that it also shows when
        // one of the fields is near zero. A rate of 2 against a variable of 1 gives sqrt(1/4) =
        // 0.5. When both fields vanish they agree and the result is 0.
        const double scale = std::max(rates, variables);
        *gap = scale > 0.0 ? std::sqrt(apart / scale) : 0.0;
    }
}

void solimi(FView<double> velocity, FView<double> vcoel) {
    using namespace limi_m;
    // Completes and prints the last field and, when FADRES.IPRESU is 1, writes it as one result
    // set. Those records follow the header that exlimi writes with headen just before the call, so
    // the two calls must stay in this order.
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    if (sequential) resu_int_record(plas.nincr);
    // The solution holds the free equations only. The prescribed values are put back first, then
    // the local frames are undone, so that the displacements are written for all the freedoms.
    complete_nodal_vector(velocity, model::vdimp.view(), model::kneq.view(), vtrav.view(), ndlt);
    if (cond.nrep != 0) trafor(vtrav.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) resu_real_table("DEPLA", vtrav.view(), ndlt);
    pargrp(vtrav.view(), tabsp.view(), knbre.view(), 0, 1);
    siggrp(vcoel, tabsp.view(), 1);
    if (sequential) {
        // The product is formed in 64 bits and tested before it is narrowed, because the table
        // writer takes a 32-bit count.
        const int64_t n = int64_t{cont.nsig} * elem.nelt;
        if (n > INT32_MAX) gsterr("SOLIMI", 9999, 1);
        resu_real_table("CONTR", vcoel, static_cast<int32_t>(n));
        FArray<double> zeros(std::max(codl.nnt, 1));
        zeros.fill(0.0);
        resu_real_table("DEF_PLA", zeros.view(), codl.nnt);
    }
}

// ---------------------------------------------------------------- execution

namespace {

struct Header {
    double ro = 0.0;
    int32_t jiter = 0, nit1 = 0;
    LimiSearch search;
};

Header read_execution_records() {
    // The records must come in this order: RO and JITER, the exponents, the search mode with its
    // own values, NIT1. The search is started at the end, when its mode and bounds are known.
    Header h;
    const char *first = "RO,JITER";
    read_values(kPlace, first, h.ro, h.jiter);
    // The penalty must be positive: the matrix is RO times a Gram matrix.
    if (!(h.ro > 0.0)) refuse_real_value("EXLIMI", named(first, "RO"), h.ro);
    fwrite(esexe.listing_unit,
           "(/,10X,'Coeff. de penalisation...........................: ',E10.3,/,"
           "10X,'Iter. max. par increment.........................:',I8,/)",
           h.ro, h.jiter);
    const char *second = "NBRCT,(CTES(I),I=1,NBRCT)";
    // The number of values to read depends on the first of them. The count is asked again as
    // reading goes on: 1 while NBRCT is 0, then 1 + NBRCT. A count out of range keeps it at 1, so
    // that the limit is tested before any exponent is stored.
    int32_t nbrct = 0;
    std::vector<double> values;
    const int st = lread_each_counted(
        esexe.data_unit, [&] { return 1 + int64_t(nbrct >= 0 && nbrct <= kCtes ? nbrct : 0); },
        [&](int64_t i) { return i == 1 ? FRef(nbrct) : FRef(values.emplace_back()); });
    if (st != IO_OK) record_failed(kPlace, second, st);
    if (nbrct > kCtes) ertblo("EXLIMI", "CTES", nbrct, kCtes);
    // A negative count is treated as 0, and exlimi then makes no try. An exponent left without a
    // value stays 0 and is refused by the test below.
    values.resize(std::size_t(std::max(nbrct, 0)), 0.0);
    limi.nbrct = std::max(nbrct, 0);
    for (int32_t i = 1; i <= limi.nbrct; ++i) {
        const double xp = values[std::size_t(i - 1)];
        // The regularised dissipation is pi^XP / XP, convex for XP > 1.
        if (!(xp > 1.0)) refuse_real_value("EXLIMI", named(second, "CTES(" + std::to_string(i) + ")"), xp);
        limi_m::ctes(i) = xp;
    }
    fwrite(esexe.listing_unit, "(10X,'Valeurs d''indice viscoplastique testees :')");
    if (limi.nbrct > 0) {
        FItems shown;
        for (int32_t i = 1; i <= limi.nbrct; ++i) shown.push_back(FItem(values[std::size_t(i - 1)]));
        fwrite(esexe.listing_unit, "(10X,4(F12.8,2X))", shown);
    }
    int32_t irchar = 0;
    // The mode is read alone first, because it decides how many values the record holds; the line
    // is then put back and read again in full.
    read_values(kPlace, "IRCHAR", irchar);
    io_backspace(esexe.data_unit);
    LimiSearch &s = h.search;
    if (irchar == 1) {
        const char *label = "IRCHAR,REDUCT,PREC";
        read_values(kPlace, label, s.irchar, s.reduct, s.prec);
        if (!(s.prec > 0.0)) refuse_real_value("EXLIMI", named(label, "PREC"), s.prec);
    } else if (irchar == 2) {
        const char *label = "IRCHAR,RMIN,RMAX,PREC";
        read_values(kPlace, label, s.irchar, s.rmin, s.rmax, s.prec);
        if (!(s.prec > 0.0)) refuse_real_value("EXLIMI", named(label, "PREC"), s.prec);
    } else {
        ervali("EXLIMI", named("IRCHAR", "IRCHAR"), irchar);
    }
    read_values(kPlace, "NIT1", h.nit1);
    fwrite(esexe.listing_unit, "(/,10X,'Nbre d''iterations internes d''Uzawa.............:',I8,/)", h.nit1);
    s.start();
    return h;
}

// The fifth real property of every group of model 1, one record each.
void read_group_properties() {
    // A group of another model has no record here, so the data must list only the groups of model
    // 1, in group order. With NREAL = 20 the property of group 3 goes to place 45.
    const int32_t ng = elem.ngrpe, nreal = elem.ncm + elem.nprel;
    for (int32_t g = 1; g <= ng; ++g) {
        if (model::kprop(int64_t(g - 1) * elem.ncg + 1) != 1) continue;
        read_values(kPlace, "VPROP(J+4)", model::vprop(int64_t(g - 1) * nreal + 5));
    }
}

void report(const LimiOptions &o, float &seconds, int32_t code) {
    if (o.icpu > 0) affcpu(seconds, 0, 0, 5, 50, code);
}

void assemble_and_factorise(const LimiOptions &o, float &seconds) {
    using namespace limi_m;
    // Mode 1 asks for the forces of non-zero prescribed values in VFLIM along with the matrix,
    // which exlimi adds to each right-hand side.
    const int32_t mode = cond.nclnz != 0 ? 1 : 0;
    rgdt.icod = 23;
    FArray<double> none(1);
    if (types::isolv == 0) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte1.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(),
              vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(),
              vkgi.view(), vflim.view(), rgdt.icod);
    } else {
        AssemblyModel m = whole_model_sources(kinte1.view(), none.view());
        m.vdimp = model::vdimp.view();
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, vcone.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, mode, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        vflim.view());
    }
    report(o, seconds, 6);
}

void applied_load(double coef) {
    using namespace limi_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) {
        // Only load case 1 is multiplied by COEF; the other cases stay fixed during the search.
        // With COEF = 1.5, 10 in case 1 and 4 in case 2 give 19. VCH is not altered, so the sum
        // can be formed again for each try.
        double v = coef * vch(i, 1);
        // Column 2 exists even with one load case: options PLI and PVV may
        // load it.
        for (int32_t c = 2; c <= std::max(cchar.nchar, 2); ++c) v += vch(i, c);
        vpj(i) = v;
    }
}

// Whether some group's criterion flows without change of volume (Tresca,
// von Mises): LIMI's elements then admit no collapse mechanism but uniform
// ones, which the listing says.
bool isochoric_groups() {
    // The scan goes through the elements rather than the groups, so a group without elements does
    // not bring the note.
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if (limi_group_isochoric(model::kpgre(e))) return true;
    return false;
}

void isochoric_note() {
    wlig("l+e", " ");
    wlig("l+e", trim_right(message_text("LIMIISOCH1")));
    wlig("l+e", trim_right(message_text("LIMIISOCH2")));
}

// After a try left without a verdict: the note of isochoric groups, and the
// run stops as a non-convergence.
[[noreturn]] void stop_without_verdict() {
    if (isochoric_groups()) isochoric_note();
    fwrite(0, "(//)");
    msgerr("EXLIMI", 200, 2, 9999);
}

// A try whose gauge did not converge.
[[noreturn]] void gauge_not_converged(double coef) {
    wlig("l+e", " ");
    wlig("l+e", std::string(trim_right(message_text("LIMIJAUGNC"))) + fformat1("(F14.5)", coef));
    stop_without_verdict();
}

// A try whose field's rates stayed apart from their variables: LIMI cannot
// judge it, and says why.
[[noreturn]] void cannot_judge(double coef, double gap) {
    wlig("l+e", " ");
    wlig("l+e", std::string(trim_right(message_text("LIMINOJUG1"))) + fformat1("(F14.5)", coef));
    wlig("l+e", std::string(trim_right(message_text("LIMINOJUG2"))) + fformat1("(1PE11.3)", gap));
    wlig("l+e", trim_right(message_text("LIMINOJUG3")));
    stop_without_verdict();
}

} // namespace

void exlimi(int32_t neq, int32_t nclt, int32_t niterg) {
    using namespace limi_m;
    (void)nclt;
    // Steps 1 to 4.
    Header h = read_execution_records();
    LimiSearch &s = h.search;
    // Starts at 1 for the solution made before the search; the inner steps add the others.
    int32_t total = 1;
    limi.icom = 0;
    limi.iord = 0;
    LimiOptions o;
    lelimi(model::vcorg.view(), vtrav.view(), vchyd.view(), jord.view(), jdej.view(), o);
    stok.kind = 0;
    // The group properties follow the options in both kinds of run.
    read_group_properties();
    // A run that only checks the data ends here, after all the records of the module have been
    // read and before any result is written.
    if (typex.value == 0) return;
    chklimi();
    // The table of norm changes has a fixed length and is indexed by the iteration, so NITERG is
    // limited when option GIT is on.
    if (o.git == 1 && niterg > kTdxnor) ertblo("EXLIMI", "TDXNOR", niterg, kTdxnor);
    if (isochoric_groups()) isochoric_note();

    // Step 5.
    fwrite(eclav.screen, "(1X)");
    headfi(1, "LIMI", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    ResultsHeader head;
    inihead(head);
    sores1("DUVU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    float seconds = 0.0f;
    // Step 6.
    if (fint.nrect > 0) {
        // Integration data are prepared twice, on two units: the set indexed by KINTE1 serves the
        // matrix, the set indexed by KINTE2 the right-hand sides, the local step, the gauge and
        // the final stresses. The codes must be set before each call.
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);
        nolint.icod = 11;
        rgdt.icod = 11;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod);
    }
    affcpu(seconds, 0, 0, 5, 50, 1);
    // Step 7.
    bidon.ro = h.ro;
    assemble_and_factorise(o, seconds);
    // Steps 8 to 10.
    int32_t flag = 0;
    if (cchar.nchar > 0) {
        // The initial stresses of the load cases are read and not used.
        FArray<double> stresses(std::max<int64_t>(int64_t{cont.nsig} * elem.nelt, 1));
        calvch(model::kneq, neq, vtrav.view(), vch.view(), vcoel.view(), stresses.view(), flag);
    }
    // VCOEL was passed to calvch as a work array; it is cleared before it serves for the stresses
    // of the result.
    for (int64_t k = 1; k <= int64_t{cont.nsig} * elem.nelt; ++k) vcoel(k) = 0.0;
    if (limi.iord != 0) {
        for (int32_t g = 1; g <= elem.ngrpe; ++g) pvolf(g) = o.gamw;
        // IORD picks the column of VCH that receives the pore pressure loads: 1 makes them grow
        // with COEF, 2 or more keeps them fixed. The limit follows the number of columns
        // allocated.
        if (limi.iord < 1 || limi.iord > std::max(cchar.nchar, 2))
            ervali("EXLIMI", named("IORD,M0", "IORD"), limi.iord);
        FArray<double> flux(std::max<int64_t>(int64_t{pint.npg_max} * 3 * 2, 100)),
            body(std::max<int64_t>(int64_t{pint.npg_max} * 3 * 2, 100));
        calgrd(model::vcorg, model::knte, kinte2.view(), fint, model::kpnte, model::kpgre, model::kprop, model::kdlnc,
               model::ktype, model::kneq, kloce.view(), vcore.view(), flux.view(), vchyd.view(), vint.view(),
               vch.column(limi.iord), vfe.view(), body.view(), pvolf.view());
        calpvv(kinte2.view(), fint.unit2, kloce.view(), vcore.view(), vint.view(), vch.column(1), vch.column(2),
               vch.column(limi.iord), vfe.view(), vdeje.view(), vchyd.view(), jord.view(), jdej.view(), o.gamw);
    }
    fwrite(esexe.listing_unit, "(1X,'NCHAR = ',I0)", cchar.nchar);
    // Steps 11 and 12.
    applied_load(s.coef);
    resou(0, vtrav.view());
    report(o, seconds, 7);
    // A first solution under the loads alone, outside the search: VUI is cleared again at the
    // start of each try.
    for (int32_t i = 1; i <= neq; ++i) vui(i) = vpj(i);
    resou(1, vui.view());
    resou(2, vui.view());
    report(o, seconds, 8);
    if (types::isolv == 1) affsol(1);
    // Step 13.
    clsurf(fint.unit2, kinte2.view(), kloce.view(), vcore.view(), vint.view(), detc.view());
    const double volume = detc(elem.nelt + 1);

    // Steps 14 to 26.
    FArray<double> rhs(std::max(neq, 1)), tdxnor(kTdxnor);
    double hp = 0.0, gp = 0.0, hp_before = 0.0, gp_before = 0.0, div = 0.0, gap = 0.0;
    int32_t tries = 0;
    for (;;) {
        fwrite(eclav.screen, "(1X)");
        fwrite(esexe.listing_unit, "(1X)");
        // Each try starts from zero fields, so its verdict does not depend on the coefficient
        // tested before. The matrix does not depend on COEF and its factors are kept.
        f.fill(0.0);
        art.fill(0.0);
        vui.fill(0.0);
        int32_t solutions = 0;
        ++tries;
        fwrite(eclav.screen, "(2/,5X,'Pas de calcul ',I4,/,5X,'valeur testee :',F14.5)", tries, s.coef);
        vfe.fill(0.0);
        applied_load(s.coef);
        hp = 1.0;
        plas.nincr = tries;
        int32_t verdict = 0;
        // Without an exponent nothing can be iterated; the run goes to the final prints with a
        // zero field and the starting coefficient.
        if (limi.nbrct < 1) break;
        // The exponents of a try follow one another without clearing F, ART or VUI, so each starts
        // from the fields the previous one reached. A verdict ends both loops at once.
        for (int32_t i = 1; i <= limi.nbrct && verdict == 0; ++i) {
            const int32_t last = i == limi.nbrct ? 1 : 0;
            const double xp = ctes(i);
            fwrite(esexe.listing_unit, "(20X,48('='))");
            fwrite(esexe.listing_unit, "(20X,'=  COEFFICIENT XP DE VISCOSITE ',F12.8,'    =')", xp);
            fwrite(esexe.listing_unit, "(20X,48('='))");
            fwrite(esexe.listing_unit, "(//)");
            if (esexe.mexe == 2) fwrite(eclav.screen, "(/1X,' Iter.      HP           GP           XP',/)");
            tdxnor.fill(0.0);
            double norm_before = 0.0;
            bool settled = false;
            for (int32_t it = 1; it <= niterg && verdict == 0; ++it) {
                for (int32_t inner = 1; inner <= h.nit1; ++inner) {
                    resplp(h.ro, rhs.view());
                    for (int32_t k = 1; k <= neq; ++k) {
                        vui(k) = rhs(k) + vpj(k);
                        if (cond.nclnz > 0) vui(k) += vflim(k);
                    }
                    resou(1, vui.view());
                    resou(2, vui.view());
                    if (limi.icom == 1) {
                        muvip(vui.view(), h.ro, 2, div);
                        div = volume > 0.0 ? div / volume : 0.0;
                    }
                    // The local step comes after the solution because it works on the new
                    // velocity; it is the one place in these loops where F can change.
                    dirvip(vui.view(), fint.unit2, kinte2.view(), h.ro, art.view(), detc.view(), xp, f.view());
                    ++total;
                    ++solutions;
                }
                if (o.git == 1) {
                    const double norm = sornor(f.view(), components() * elem.nelt);
                    if (it > 1) tdxnor(it) = norm - norm_before;
                    norm_before = norm;
                    // From iteration 4 on, the mean of the last three changes is tested. When it
                    // is below 1e-5 the counter jumps to NITERG, so that the rest of this pass
                    // makes the final evaluation. SETTLED then tells actcha to take the field as
                    // converged without looking at the histories.
                    if (it > 3 &&
                        (std::fabs(tdxnor(it - 2)) + std::fabs(tdxnor(it - 1)) + std::fabs(tdxnor(it))) / 3.0 < 1e-5) {
                        it = niterg;
                        settled = true;
                    }
                }
                // The multipliers are updated after the inner steps, with the F these have just
                // produced; the distance measured here is the one actcha tests below.
                muvip(vui.view(), h.ro, 1, div, &gap);
                // Iteration 1 gives the reference for the change recorded at iteration 5. Without
                // it that change would be measured from the previous exponent or try.
                const bool evaluation = it == 1 || it == niterg || it % 5 == 0;
                if (evaluation) {
                    // The gauge compared with 1 and the functional.
                    double pimax = 0.0, functional = 0.0, gauge = 0.0;
                    jaucom(vui.view(), fint.unit2, kinte2.view(), detc.view(), vpj.view(), neq, it, xp, functional,
                           pimax, gauge);
                    hp = gauge;
                    gp = functional;
                    if (it >= 5) {
                        // If NITERG is not a multiple of 5, the last evaluation overwrites the
                        // latest entry: with NITERG = 12, place 2 ends with the change from
                        // iteration 10 to 12.
                        record_change(dif, it / 5, hp - hp_before);
                        record_change(dif1, it / 5, gp - gp_before);
                    }
                    hp_before = hp;
                    gp_before = gp;
                }
                if (it % 5 == 0 || it == niterg)
                    verdict = actcha(it, dif.view(), dif1.view(), niterg, h.jiter, last, hp, gp, gap, settled);
            }
        }
        if (verdict == kRatesNotTied) cannot_judge(s.coef, gap);
        if (verdict == kGaugeNotConverged) gauge_not_converged(s.coef);
        // The last iteration of the last exponent always gives some verdict, so 0 remains only
        // when NITERG is 0 and no iteration was made.
        if (verdict == 0) break;
        // From here on COEF is the next value to try, while VUI and the histories still belong to
        // the value just judged.
        const bool ends = s.move(verdict);
        if (ends && s.irchar == 1) break;
        fwrite(eclav.screen, "(1X)");
        affcpu(seconds, tries, solutions, 5, 50, 4);
        if (ends) break;
    }

    // Steps 27 to 32.
    if (limi.icom == 1) fwrite(esexe.listing_unit, "(1X,'  DIV=',F16.9)", volume * div);
    rgdt.icod = 7;
    // Stresses of the last field computed, put in VCOEL for solimi.
    calsgm(kinte2.view(), vui.view(), fint.unit2, vcore.view(), kloce.view(), vdle.view(), vint.view(), vcone.view(),
           vcoel.view());
    fwrite(eclav.screen, "(/,5X,53('-'))");
    head.vtab(1) = static_cast<float>(s.coef);
    head.vtab(2) = 0.0f;
    const double final_value = s.final_value();
    both("(5X,'Valeur finale du coeff. de reduction ..:',F12.5)", final_value);
    // Bisection cannot leave its range, so a result within twice PREC of either end may mean that
    // the limit lies outside. With a range of 1 to 3 and PREC = 0.05, a final value of 2.93 brings
    // the warning.
    if (s.irchar == 2 &&
        (2 * s.prec > std::fabs(s.rmax - final_value) || 2 * s.prec > std::fabs(s.rmin - final_value))) {
        both("(15X,A)", std::string("ATTENTION intervalle de recherche facteur de securite trop petit"));
        both("(15X,A,F10.4,A,F10.4,A,F10.4)", std::string(" ["), s.rmin, std::string(","), s.rmax,
             std::string("] avec PREC="), s.prec);
    }
    fwrite(eclav.screen, "(5X,53('-'),/)");
    headen(head, 1, "LoadingCase", 1);
    solimi(vui.view(), vcoel.view());
    verlec();
    fwrite(eclav.screen, "(1X,'Nombre total de resolutions : ',I0)", total);
    resou(-1, vtrav.view());
}

// ---------------------------------------------------------------- driver

void bllimi() {
    // Step 1.  A symmetric matrix and every group active, whatever the
    // previous module left.
    asse.nsym = 0;
    murta.words(1) = 0;
    bdatnl();
    // Step 2.
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    plas.imet = 1;
    // Step 3.
    fwrite(esexe.listing_unit, "('1',/,/,1X,'RESOLUTION D''UN PROBLEME D''ANALYSE LIMITE',"
                               "' PAR REGULARISATION VISCOPLASTIQUE  ( L I M I )',/,1X,88('='),/,/)");
    // Step 4.
    int32_t niterg = 0;
    read_values(kPlace, "NITERG", niterg);
    // The histories of the search are sized by it.
    if (niterg < 0) ervali("BLLIMI", named("NITERG", "NITERG"), niterg);
    fwrite(esexe.listing_unit, "(////,10X,'Nombre maxi de valeurs du coef. de reduction.....:',I5)", niterg);
    // Steps 5 and 6; the data file stays on the module's own records.
    limi.nbrct = kCtes;
    reset_solver_choice();
    look_ahead_for_mul_lines("LIMI", "BLLIMI");
    // The arrays belong to the module record and not to this function, so leaving by an exception
    // would keep them. They are released and the exception is passed on.
    try {
        if (types::isolv == 0) rebuild_skyline_pointers("BLLIMI");
        // Step 8.
        allocate_arrays(niterg);
        // Step 9.
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        // Steps 10 to 12.
        matrix.nbloc = 500;
        const int32_t ntri = asse.nsym != 0 ? 2 : 1;
        limi_m::vkgi.deallocate();
        // The matrix is symmetric, so this second array keeps a single place.
        limi_m::vkgi.allocate(1);
        limi_m::vkgi(1) = 1.0;
        if (types::isolv == 0)
            gesma1(ntri, 2 * ntri, model::kld.view(), limi_m::keb.view(), limi_m::kpb.view(), matrix.nbloc);
        close_units_of_the_previous_module();
        if (types::isolv == 0 && matrix.nbloc > 1) fictrv(3, frigi.unit2);
        // Sized after gesma1 because it needs the block length. A matrix in one block stays in
        // memory; with several, room for two blocks is kept and a work file is opened above. The
        // sparse solver does not use it and gets one place.
        fresh_array(limi_m::vkgs, types::isolv != 0 ? 1 : (matrix.nbloc == 1 ? 1 : 2) * int64_t{matrix.lbloc});
        // Step 13.
        if (asse.nsym == 1) {
            for (const char *line : {"", " Le module LIMI ne traite pas le cas des", " matrices non-symetriques",
                                     " ---> Arret du programme", ""})
                both("(A)", std::string(line));
            stop_at_once({});
        }
        // Step 14.
        open_integration_files();
        remember_units_of_this_module();
        // Step 15.
        exlimi(reso.neq, cond.nclt, niterg);
        // Step 16.
        asse.nsym = 0;
        carmat(ntri, ntri, 2 * ntri, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        release_arrays();
        throw;
    }
    release_arrays();
    // The condition sets and load cases stay those of the model for the
    // modules after this one, until a COND or a CHAR defines them anew.
    leave_sets_until_redefined();
}

} // namespace voran
