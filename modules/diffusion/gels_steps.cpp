// Module GELS: the steps of a run.  Step I solves, for the scaled solution
// x = DT lambda T / vscale (vscale the node's conductivity at the start of
// the step),
//   (K1 + C/lambda / DT) diag(lambda) x = H0 - sum over the earlier steps of
//   DT K T + the loads brought since the start,
// K1 the conductivity matrix of a unit conductivity, C the apparent capacity
// of the frost law (capcal) and lambda each column's conductivity in the
// state of its node.  The right-hand side is the heat balance of the whole
// march: the heat content H0 of the initial temperatures less the heat
// conducted away step by step.  Prescribed nodes keep their own equation,
// x vscale = DT Tp lambda_p, whose row is cleared of the element terms.
// No iteration: one factorisation and one solution per step.
#include "modules/diffusion/gels_run.hpp"

#include "families/diffusion/diffusion_element.hpp"
#include "families/solids/solids.hpp"
#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "kernel/thread_counts.hpp"
#include "laws/diffusion/diffusion_laws.hpp"
#include "model/cond.hpp"
#include "model/listing.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

bool starts_with(const std::string &type, std::string_view prefix) { return type.compare(0, prefix.size(), prefix) == 0; }

int32_t real_props() { return elem.ncm + elem.nprel; }

// The group's real property w (1: CCVNG, 2: CCVG, 3: LAMNG, 4: LAMG, 5:
// ALPHA).
double group_property(int32_t g, int32_t w) { return model::vprop(int64_t(g - 1) * real_props() + w); }

// ktrav(i) = i: the localisation of the assembly gives node numbers.
void identity_numbering() {
    for (int32_t i = 1; i <= codl.nnt; ++i) gels_m::ktrav(i) = i;
}

// Gathers element e (coordinates, localisation by the identity numbering,
// integration data) and computes it with option icod from the element
// values in vdle.  Returns its degree-of-freedom count; nnel its nodes.
int32_t compute_element(int32_t e, int32_t icod, bool gather_values, int32_t &nnel) {
    using namespace gels_m;
    const int32_t g = model::kpgre(e);
    const std::string &type = model::ktype(e);
    int32_t prescribed = 0, ndle = 0, npi = 0;
    assmie.element = e;
    cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), codl.ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, e, model::kdlnc, ktrav, kloce.view(), prescribed, type, codl.ndln, nnel, ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
           vint.view(), pint.lpint, npi);
    if (gather_values) dlelem(kloce.view(), vum.view(), model::vdimp.view(), vdle.view(), ndle);
    const int64_t m = asse.ndle;
    for (int64_t k = 1; k <= 2 * m * m; ++k) vke(k) = 0.0;
    for (int64_t k = 1; k <= m; ++k) vfe(k) = 0.0;
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, e, g);
    c.vcore = vcore.view();
    c.kloce = kloce.view();
    c.vdle = vdle.view();
    c.vke = vke.view();
    c.vfe = vfe.view();
    c.vint = vint.view();
    c.vpts = vcone.view();
    c.vlong = vcone.view();
    rgdt.icod = icod;
    call_element(c, nullptr, e, nnel, ndle, type, npi, icod);
    return ndle;
}

// ---------------------------------------------------------------- assembly

void print_terms(FView<double> v, int64_t n) {
    FItems items;
    for (int64_t k = 1; k <= n; ++k) items.emplace_back(v(k));
    if (!items.empty()) fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

// The matrix of a step (element option rgdt word 1), full and
// non-symmetric, on the identity numbering; the rows of the prescribed
// nodes hold only their diagonal vscale.
void asseb() {
    using namespace gels_m;
    const int32_t nnt = codl.nnt, nbloc = matrix.nbloc, lbloc = matrix.lbloc, nrec = matrix.nrec;
    const int32_t icod = rgdt.icod;
    for (int32_t i = 1; i <= nnt; ++i) vkgd(i) = 0.0;
    int32_t rec = 1 - nrec;
    for (int32_t b = 1; b <= nbloc; b += 2) {
        const int64_t buffer_terms = nbloc == 1 ? lbloc : 2 * int64_t(lbloc);
        for (int64_t i = 1; i <= buffer_terms; ++i) vkgs(i) = vkgi(i) = 0.0;
        const bool second = b + 1 <= nbloc;
        const int32_t lo1 = keb(b), hi1 = keb(b + 1) - 1;
        const int32_t lo2 = second ? keb(b + 1) : lo1, hi2 = second ? keb(b + 2) - 1 : hi1;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const int32_t qmin = model::knemm(2 * e - 1), qmax = model::knemm(2 * e);
            if (qmin > hi2 || qmax < lo1) continue;
            int32_t nnel = 0;
            const int32_t ndle = compute_element(e, icod, true, nnel);
            // A prescribed node's row is its own equation x vscale = rhs.
            for (int32_t i = 1; i <= ndle; ++i) {
                const int32_t n = kloce(i);
                if (n < 1 || model::kneq(n) > 0) continue;
                for (int32_t j = 1; j <= ndle; ++j) vke(i + int64_t(j - 1) * ndle) = 0.0;
            }
            if (esdbg.mdbg > 12) {
                fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I5,/)", e, icod);
                print_terms(vke.view(), int64_t(ndle) * ndle);
            }
            if (qmin <= hi1 && qmax >= lo1)
                ask1(ndle, lo1, hi1, kloce.view(), model::kld.view(), vke.view(), vkgs.view(), vkgd.view(),
                     vkgi.view());
            if (second && qmin <= hi2 && qmax >= lo2)
                ask1(ndle, lo2, hi2, kloce.view(), model::kld.view(), vke.view(), vkgs.at(int64_t(lbloc) + 1),
                     vkgd.view(), vkgi.at(int64_t(lbloc) + 1));
        }
        if (nbloc > 1) {
            ecrit(frigi.unit1, rec += nrec, vkgs.view(), lbloc);
            ecrit(frigi.unit1, rec += nrec, vkgi.view(), lbloc);
            if (second) {
                ecrit(frigi.unit1, rec += nrec, vkgs.at(int64_t(lbloc) + 1), lbloc);
                ecrit(frigi.unit1, rec += nrec, vkgi.at(int64_t(lbloc) + 1), lbloc);
            }
        }
        if (esdbg.mdbg > 11) {
            for (int32_t k = b; k <= (second ? b + 1 : b); ++k) {
                const int64_t at = k == b ? 1 : int64_t(lbloc) + 1;
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", k);
                print_terms(vkgs.at(at), lbloc);
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)", k);
                print_terms(vkgi.at(at), lbloc);
            }
        }
    }
    for (int32_t i = 1; i <= nnt; ++i)
        if (model::kneq(i) <= 0) vkgd(i) = vscale(i);
    if (esdbg.mdbg > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG',/)");
        print_terms(vkgd.view(), reso.neq);
    }
}

// ------------------------------------------------------- the frost scheme

// The prescribed temperatures of time point j: every condition set with its
// multiplier VCOND(K, j); vfg(d) = DT Tp lambda_p at each prescribed node d
// and kneq numbers the free nodes 1 to NEQ, the prescribed ones -(place in
// model::vdimp).
void gelimp(const GelsRun &run, const StepTables &t, int32_t j, double dt) {
    using namespace gels_m;
    const int32_t nnt = codl.nnt;
    if (condt.nset > 0) io_rewind(fcond.unit);
    int32_t p = 0;
    ConditionSet set;
    for (int32_t k = 1; k <= condt.nset; ++k) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        const int32_t nclt = set.nclt;
        if (int64_t{p} + nclt > model::vdimp.size()) conditions_file_unreadable();
        const double m = t.vcond(k, j, run.ncset);
        for (int32_t q = 1; q <= nclt; ++q) {
            const int32_t d = set.dofs[std::size_t(q - 1)];
            if (d < 1 || d > nnt) conditions_file_unreadable();
            model::kneq(d) = -(p + q);
            const double tp = m * set.values[std::size_t(q - 1)];
            model::vdimp(p + q) = tp;
            double lambda = 0.0;
            if (ncp(d) >= 2) {
                lambda = ctref(d);
            } else {
                const int32_t g = icp(d, 1);
                const double lamng = group_property(g, 3), lamg = group_property(g, 4);
                lambda = tp < cphy.freezing ? lamg : (tp > cphy.freezing ? lamng : (lamng + lamg) / 2.0);
            }
            vfg(d) = dt * tp * lambda;
        }
        p += nclt;
    }
    reso.neq = 0;
    int32_t n = 0;
    for (int32_t i = 1; i <= nnt; ++i)
        if (model::kneq(i) >= 0) model::kneq(i) = ++n;
    if (n > 0) reso.neq = n;
    // The module numbers its own equations: the default team follows the
    // size of this system, as after the model's numbering.
    set_model_equations(reso.neq);
}

// The heat content of the initial temperatures: the element vectors of the
// nodal values T capcal(T) added into vres.  The element vector of nodal
// values is the families' option 9 (their option 81 takes one uniform
// density, the form of the volume loads).
void bmchar() {
    using namespace gels_m;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (!starts_with(type, "D") && !starts_with(type, "SD")) continue;
        const int32_t g = model::kpgre(e);
        const int64_t base = int64_t(g - 1) * real_props();
        const FView<double> c = model::vprop.at(base + 1), lambda = model::vprop.at(base + 3);
        const double latent = model::vprop(base + 5);
        const int32_t first = model::kpnte(e), slots = model::kpnte(e + 1) - first;
        int32_t k = 0;
        for (int32_t s = 0; s < slots; ++s) {
            const int32_t n = model::knte(first + s);
            if (n < 1) continue;
            vdle(++k) = vum(n) * capcal(1, vum(n), latent, c, lambda);
        }
        int32_t nnel = 0;
        const int32_t ndle = compute_element(e, 9, false, nnel);
        for (int32_t j = 1; j <= ndle; ++j)
            if (kloce(j) >= 1) vres(kloce(j)) += vfe(j);
    }
}

// The right-hand side of step `step`: the heat balance less, from the
// second step of a chain on, the conduction term of the previous step,
// plus the loads brought so far.
void secon(const GelsRun &run, const StepTables &t, int32_t step, double dt) {
    using namespace gels_m;
    const int32_t nnt = codl.nnt, ndlt = codl.ndlt;
    asse.nsym = 1;
    for (int32_t i = 1; i <= nnt; ++i) {
        vtrav(i) = vfg(i);
        vfg(i) = vres(i);
    }
    if (step + run.offset > 1) {
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const std::string &type = model::ktype(e);
            if (starts_with(type, "SD")) continue;
            const bool frost = starts_with(type, "D");
            const int32_t g = model::kpgre(e);
            const int32_t first = model::kpnte(e), slots = model::kpnte(e + 1) - first;
            int32_t k = 0;
            for (int32_t s = 0; s < slots; ++s) {
                const int32_t n = model::knte(first + s);
                if (n < 1) continue;
                double w = vtrav(n) / vscale(n);
                if (frost) w *= vum(n) < cphy.freezing ? group_property(g, 4) : group_property(g, 3);
                vdle(++k) = w;
            }
            int32_t nnel = 0;
            const int32_t ndle = compute_element(e, 624, false, nnel);
            for (int32_t j = 1; j <= ndle; ++j)
                if (kloce(j) >= 1) vfg(kloce(j)) -= vfe(j);
        }
        for (int32_t i = 1; i <= nnt; ++i) vres(i) = vfg(i);
    }
    if (t.nchar > 0) {
        io_rewind(fchar.unit_vectors);
        for (int32_t c = 1; c <= t.nchar; ++c) {
            read_load_record(vtrav.view(), kGelsRoutine);
            const double f = t.vft(step + 1, c, t.npas1);
            for (int32_t i = 1; i <= ndlt; ++i) vtrav1(i) += f * vtrav(i) * dt;
        }
    }
    for (int32_t i = 1; i <= ndlt; ++i) vfg(i) += vtrav1(i);
}

// ---------------------------------------------------------------- output

// vtrav(kneq(i)) = T(i) at the free nodes: the temperatures in equation
// order, with model::vdimp for the prescribed ones.
void by_equation() {
    using namespace gels_m;
    for (int32_t i = 1; i <= codl.ndlt; ++i)
        if (model::kneq(i) > 0) vtrav(model::kneq(i)) = vum(i);
}

void element_results() {
    using namespace gels_m;
    FArray<double> none(1);
    rgdt.icod = 77;
    contrs(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vtrav.view(),
           vvit.view(), cont.nsig, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           vvite.view(), vcoel.view(), none.view(), vke.view(), 0, rgdt.icod);
}

void element_prints(const GelsRun &run) {
    using namespace gels_m;
    if (run.prints.gradients) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    if (run.prints.fluxes) print_element_groups(vvit.view(), vcont.view(), ktrav.view(), vvit.view(), 1);
}

void nodal_print(const GelsRun &run) {
    using namespace gels_m;
    if (run.prints.nodal)
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vtrav.view(), model::kimso.view(),
              ktrav.view());
}

void time_lines(double t, int32_t number) {
    if (esexe.listing_unit != eclav.screen)
        fwrite(eclav.screen, "(5X,'Resultats a l''instant',F15.5, '    (pas de temps n0 :',I6,')')", t, number);
    fwrite(esexe.listing_unit,
           "(//,30X,'RESULTATS A L''INSTANT',F20.5,'    (PAS DE TEMPS NO :',I6,')',/,30X,21('-'),25X,15('-'),//)", t,
           number);
}

// The line of the frozen-volume file (the eight heading lines first in
// mode 1).
void sorvog(double t, double frozen, double delta, int32_t unit, int32_t mode) {
    if (mode == 1) {
        fwrite(unit, "('#')");
        fwrite(unit, "('#')");
        fwrite(unit, "( '# ',A,5X,': ',A20,/'# ',A,5X,': ',A20)", vocabulary_text("NOMETUDE"),
               etumo.study().substr(0, 20), vocabulary_text("NOMMODELE"), etumo.model().substr(0, 20));
        fwrite(unit, "('#')");
        std::string heading(55, ' ');
        heading[0] = '#';
        const std::string time = vocabulary_text("TEMPSXXXXX").substr(0, 17);
        heading.replace(8, time.size(), time);
        heading.replace(25, 11, "VOLUME GELE");
        heading.replace(46, 9, "DELTA(VG)");
        fwrite(unit, "(A)", std::string(trim_right(heading)));
        fwrite(unit, "('#')");
        fwrite(unit, "('#')");
    }
    fwrite(unit, "(1X,E15.5,5X,E15.5,5X,E15.5)", t, frozen, delta);
}

// For its lifetime, when `on`: the prescribed values of model::vdimp at
// the prescribed nodes of u (one unknown a node), the values it held put
// back afterwards.
class StoredPrescribedValues {
  public:
    StoredPrescribedValues(FView<double> u, bool on) : u_(u) {
        if (!on) return;
        for (int32_t i = 1; i <= codl.ndlt; ++i)
            if (model::kneq(i) < 0) {
                kept_.emplace_back(i, u(i));
                u(i) = model::vdimp(-model::kneq(i));
            }
    }
    ~StoredPrescribedValues() {
        for (const auto &[i, v] : kept_) u_(i) = v;
    }
    StoredPrescribedValues(const StoredPrescribedValues &) = delete;
    StoredPrescribedValues &operator=(const StoredPrescribedValues &) = delete;

  private:
    FView<double> u_;
    std::vector<std::pair<int32_t, double>> kept_;
};

// The frozen volume of the state, printed and copied to the SVG file.
void volgel(const GelsRun &run, double t, int32_t mode, double &previous) {
    double frozen = 0.0, total = 0.0, delta = 0.0;
    frozen_volume(gels_m::vtrav.view(), model::vdimp.view(), frozen, total);
    const double percentage = total > 1e-10 ? 100.0 * frozen / total : 99999.0;
    fwrite(esexe.listing_unit,
           "(///5X,'Volume total                  = ',E12.4,/5X,'Volume gele                   = ',E12.4,"
           "/5X,'Pourcentage du volume gele    = ',F12.1)",
           total, frozen, percentage);
    if (mode == 2) {
        delta = frozen - previous;
        if (delta > 1e-10) fwrite(esexe.listing_unit, "(5X,'Accroissement du volume gele  = ',E12.4,//)", delta);
        if (delta < -1e-10) fwrite(esexe.listing_unit, "(5X,'Diminution du volume gele     = ',E12.4,//)", delta);
    }
    previous = frozen;
    if (run.svg_unit > 0) sorvog(t, frozen, delta, run.svg_unit, mode);
}

void element_table(std::string_view name, FView<double> values, int32_t kind) {
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (fadres.ipresu == 1) {
        if (n > INT32_MAX) gsterr("SOGELS", 9999, 1);
        resu_real_table(name, values, static_cast<int32_t>(n));
    }
    if (cont.nsig > 0) siggrp(values, gels_m::tabsp.view(), kind);
}

// Time point `step` + 1 to the results files.
void sogels(const StepTables &tables, double t, int32_t step) {
    using namespace gels_m;
    if (step == 0) sores2(dtli.step, tables.ksre);
    if (tables.ksre(step + 1) < 1) return;
    if (fadres.ipresu == 1) {
        resu_time_record(t);
        resu_real_table("TEMPERATURE", vum.view(), codl.ndlt);
    }
    pargrp(vum.view(), tabsp.view(), ktrav.view(), 0, 1);
    element_table("GRAD", vcoel.view(), 1);
    element_table("VITS", vvit.view(), 2);
}

void store_time_point(const GelsRun &run, const StepTables &tables, ResultsHeader &header, double t, int32_t step) {
    const int32_t saved = cont.nsig;
    cont.nsig = run.isrc;
    header.vtab(1) = static_cast<float>(t);
    if (tables.ksre(step + 1) > 0) headen(header, 1, "TimeStep", step);
    sogels(tables, t, step);
    cont.nsig = saved;
}

bool element_results_wanted(const GelsRun &run) { return run.isrc > 0 || run.prints.gradients || run.prints.fluxes; }

// A divergence ends the run after its message; the time points stored so
// far stay in the results files.
[[noreturn]] void diverged() { msgerr(kGelsRoutine, 205, 0, 9999); }

} // namespace

void frozen_volume(FView<double> by_equation, FView<double> prescribed, double &frozen, double &total) {
    using namespace gels_m;
    frozen = total = 0.0;
    // A point is frozen below 0 by more than rounding.  Ahead of a front
    // that moves into ground at 0 the implicit steps leave every node a
    // trace of the cold, swinging about 0 and falling to 1e-29 and less;
    // the temperatures are printed and stored as 4-byte reals, at whose
    // precision a trace below the rounding of the largest temperature of
    // the state is 0.
    double largest = 0.0;
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        const int32_t k = model::kneq(d);
        if (k != 0) largest = std::max(largest, std::fabs(k > 0 ? by_equation(k) : prescribed(-k)));
    }
    const double rounding = std::numeric_limits<float>::epsilon() * largest;
    double scratch[9] = {};
    const FView<double> vinv(scratch, 9);
    const int32_t ndim = codl.ndim;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (!starts_with(type, "DB") && !starts_with(type, "DT")) continue;
        int32_t nnel = 0, iprescribed = 0, ndle = 0, npi = 0;
        assmie.element = e;
        cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), ndim, nnel);
        caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), iprescribed, type, codl.ndln,
               nnel, ndle);
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
               vint.view(), pint.lpint, npi);
        dlelem(kloce.view(), by_equation, prescribed, vdle.view(), ndle);
        const bool infinite = infinite_type(type);
        const VintParts v = vint_parts(vint.view(), ndim, nnel, npi, infinite);
        const FView<double> derivatives = infinite ? v.vdm : v.vdn;
        for (int32_t k = 1; k <= npi; ++k) {
            double det = 0.0;
            jac(vinv, derivatives.at(derivatives.lower() + int64_t(k - 1) * ndim * nnel), vcore.view(), det, 0, ndim,
                nnel);
            const double dv = v.w(v.w.lower() + k - 1) * det;
            if (nnel > 0) {
                double temperature = 0.0;
                for (int32_t j = 1; j <= nnel; ++j)
                    temperature += v.vn(v.vn.lower() + int64_t(k - 1) * nnel + j - 1) * vdle(j);
                if (temperature < -rounding) frozen += dv;
            }
            total += dv;
        }
    }
}

void gels_time_loop(GelsRun &run, const StepTables &t) {
    using namespace gels_m;
    const int32_t nnt = codl.nnt;
    results_file_head("GELS", 0);
    ResultsHeader header;
    inihead(header);
    integration_data(vint.view(), kinte.view());
    double time = vtemps(1), dt = vtemps(2), previous = 0.0;
    identity_numbering();
    if (!run.restarted) {
        gelimp(run, t, 1, dt);
        chgvar(vum.view(), ncp.view(), icp, ctref.view(), model::vprop.view(), real_props(), vscale.view(), nnt);
        gelini(dt, vscale.view(), vum.view(), vfg.view(), model::kneq.view(), nnt);
        bmchar();
    } else {
        // The prescribed values shown and stored at the start of a restart
        // are those its chain reached (no condition set is read before the
        // first step).
        for (int32_t i = 1; i <= nnt; ++i)
            if (model::kneq(i) < 0) model::vdimp(-model::kneq(i)) = vum(i);
    }
    by_equation();
    if (esexe.listing_unit != eclav.screen)
        fwrite(eclav.screen, "(5X,'Resultats a l''instant',F15.5, '    (pas de temps n0 :',I6,')')", time,
               run.offset);
    fwrite(esexe.listing_unit, "(1H1,///,45X,'CONDITIONS INITIALES',/, 45X,'--------------------',//)");
    fwrite(esexe.listing_unit,
           "(//,30X,'RESULTATS A L''INSTANT',F20.5,'    (PAS DE TEMPS NO :',I6,')',/,30X,21('-'),25X,15('-'),//)",
           time, run.offset);
    nodal_print(run);
    if (element_results_wanted(run)) element_results();
    volgel(run, time, 1, previous);
    {
        // The initial state is stored as it is printed: the prescribed
        // temperatures of time point 1 at their nodes.  The state the first
        // step starts from keeps the initial temperatures there.
        const StoredPrescribedValues shown(vum.view(), !run.restarted);
        store_time_point(run, t, header, time, 0);
    }
    element_prints(run);

    for (int32_t step = 1; step < run.npas1; ++step) {
        const int32_t j = step + 1;
        dt = vtemps(j);
        time += dt;
        chgvar(vum.view(), ncp.view(), icp, ctref.view(), model::vprop.view(), real_props(), vscale.view(), nnt);
        comat.a = 1.0;
        comat.b = 1.0 / dt;
        identity_numbering();
        asse.nsym = 1;
        rgdt.icod = 24;
        asseb();
        comat.b = 0.0;
        secon(run, t, step, dt);
        gelimp(run, t, j, dt);
        int32_t pivot = 2;
        sol1(vkgs.view(), vkgd.view(), vkgi.view(), vfg.view(), model::kld.view(), nnt, keb.view(), kpb.view(),
             frigi.unit1, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 1, pivot);
        // A non-positive pivot leaves no solution to go on with.
        if (pivot == -2) gsterr(kGelsRoutine, 100, 1);
        double tmin = 0.0, tmax = 0.0;
        if (calcig(dt, model::vprop.view(), real_props(), ctref.view(), ncp.view(), icp, vum.view(), vfg.view(),
                   vscale.view(), tmin, tmax, nnt))
            diverged();
        by_equation();
        if (element_results_wanted(run)) element_results();
        time_lines(time, step + run.offset);
        nodal_print(run);
        element_prints(run);
        volgel(run, time, 2, previous);
        store_time_point(run, t, header, time, step);
    }
    if (run.storage_unit != 0) {
        const GelsState s{.last_step = run.npas1 - 1 + run.offset, .kneq = model::kneq.view(), .vum = vum.view(),
                          .vres = vres.view(), .vtrav1 = vtrav1.view(), .vfg = vfg.view()};
        write_gels_storage(run.storage_unit, s);
    }
    verlec();
}

} // namespace voran
