// Module DECO, computing part: the stiffness (without the lift-off elements,
// which add none) is assembled and factorised once in skyline storage; the
// contact forces lambda_l are then found by projected Uzawa iterations
//   u_i = K^-1 (f + sum_l lambda_l B_l),  d_l = B_l . u_i,
//   lambda_l <- P(lambda_l - rho (d_l - threshold)),
// each costing one substitution; then the contact state of every lift-off
// element, the prints and the results files.
#include "modules/linear/deco.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/display.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

// The value of degree of freedom `dof` in the solution by equation.
double dof_value(FView<int32_t> kneq, FView<double> u, int32_t dof) {
    const int32_t k = kneq(dof);
    if (k > 0) return u(k);
    if (k < 0) return model::vdimp(-k);
    return 0.0;
}

} // namespace

void xndeco(FView<int32_t> kdlnc, FView<int32_t> kneq, FView<double> u, FView<int32_t> kc, FView<double> vuni,
            int32_t l, double &d, double &m) {
    const int32_t ndim = codl.ndim, n1 = kc(2 * l - 1), n2 = kc(2 * l);
    double p1 = 0.0, p2 = 0.0;
    for (int32_t c = 1; c <= ndim; ++c) {
        const double n = vuni(int64_t(l - 1) * ndim + c);
        p2 += n * dof_value(kneq, u, kdlnc(n2) + c);
        if (n1 != n2) p1 += n * dof_value(kneq, u, kdlnc(n1) + c);
    }
    d = p2 - p1;
    m = std::max(std::abs(p1), std::abs(p2));
}

void rfdeco(FView<int32_t> kdlnc, FView<double> f, FView<double> vreac, FView<double> vuni, FView<int32_t> kc,
            int32_t nc) {
    const int32_t ndim = codl.ndim;
    for (int32_t l = 1; l <= nc; ++l) {
        const int32_t n1 = kc(2 * l - 1), n2 = kc(2 * l);
        for (int32_t c = 1; c <= ndim; ++c) {
            const double force = vreac(l) * vuni(int64_t(l - 1) * ndim + c);
            f(kdlnc(n2) + c) += force;
            if (n1 != n2) f(kdlnc(n1) + c) -= force;
        }
    }
}

namespace {

// Condensation of the right-hand side in vtrav(1..NDLT) and substitution with
// the factors: vtrav(1..NEQ) = the solution by equation.
void substitute(FView<double> vtrav, FView<double> vkgd, FView<double> vkgs, FView<int64_t> kld,
                FView<int32_t> kneq, FView<int32_t> keb) {
    focond(vtrav, vtrav, kneq, codl.ndlt);
    resol0(vkgs, vkgd, vtrav, kld, reso.neq, keb, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec);
}

void print_forces(FView<double> vreac, int32_t nc) {
    const int32_t unit = esexe.listing_unit;
    fwrite(unit, "(/10X,'REACTIONS',/10X,'---------',/)");
    FItems items;
    for (int32_t l = 1; l <= nc; ++l) {
        items.push_back(l);
        items.push_back(vreac(l));
    }
    fwrite_items(unit, "(4(I6,E15.5))", items);
    lwrite(unit, std::string(" "));
}

// Seconds since the last reading of the interval clock.
float interval_seconds() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    return t;
}

void clock_line(const char *label) {
    fwrite(eclav.screen, "(10X,A38,':',F10.1,' secondes')", std::string(label), interval_seconds());
}

} // namespace

void xrodec(FView<double> vtrav, FView<double> vuni, FView<double> vfg, FView<double> vkgd, FView<double> vkgs,
            FView<int64_t> kld, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> keb, FView<int32_t> kc,
            FView<double> vreac, double &xro, int32_t nc, int32_t ini) {
    if (nc == 0) return;
    const int32_t ndlt = codl.ndlt;
    if (xro == 0.0) {
        // rho = S1 / S2: the free solution's displacements against those
        // that forces equal to them produce.
        for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = vfg(i);
        substitute(vtrav, vkgd, vkgs, kld, kneq, keb);
        double s1 = 0.0, s2 = 0.0, d = 0.0, m = 0.0;
        for (int32_t l = 1; l <= nc; ++l) {
            xndeco(kdlnc, kneq, vtrav, kc, vuni, l, d, m);
            vreac(l) = d;
            s1 += d;
        }
        for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = 0.0;
        rfdeco(kdlnc, vtrav, vreac, vuni, kc, nc);
        substitute(vtrav, vkgd, vkgs, kld, kneq, keb);
        for (int32_t l = 1; l <= nc; ++l) {
            xndeco(kdlnc, kneq, vtrav, kc, vuni, l, d, m);
            s2 += d;
        }
        // Forces that move no lift-off element leave the step undefined:
        // a unit step is taken.
        xro = s2 != 0.0 ? s1 / s2 : 1.0;
    }
    fwrite(esexe.listing_unit, "(//,10X,'Valeur du coefficient XRO ....: ',E12.5,//)", xro);
    for (int32_t l = 1; l <= nc; ++l) vreac(l) = ini == 1 ? vreac(nc + l) : -xro * vreac(l);
    if (esexe.mexe >= 1) print_forces(vreac, nc);
}

namespace deco {

double updated_force(double lambda, double d, double lower, double upper, double rho) {
    const double a = lambda - rho * (d - lower), b = lambda - rho * (d - upper);
    if (lambda > 0.0) return std::max(a, 0.0);
    if (lambda < 0.0) return std::min(b, 0.0);
    if (a >= 0.0) return a;
    if (b <= 0.0) return b;
    return 0.0;
}

void iterate(double xro, int32_t nitera, double tol, int32_t nc, int32_t &iterations, double &dvmax) {
    using namespace deco_m;
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    FView<double> t = vtrav.view();
    iterations = 0;
    dvmax = 0.0;
    for (;;) {
        ++iterations;
        substitute(t, vkgd.view(), vkgs.view(), model::kld.view(), model::kneq.view(), keb.view());
        if (nc == 0) break;
        if (iterations > 1) {
            // A change that is not a number is kept as DVMAX (std::max would
            // drop it for 0, and an iteration gone to infinity end converged).
            dvmax = 0.0;
            for (int32_t e = 1; e <= neq; ++e) {
                const double change = std::abs(t(e) - t(ndlt + e));
                if (!(change <= dvmax)) dvmax = change;
            }
            if (esexe.mexe == 2)
                fwrite(esexe.listing_unit, "(1X,'Iteration ',I8,'  DVMAX = ',E15.7)", iterations, dvmax);
            if (iterations >= nitera || dvmax < tol || !std::isfinite(dvmax)) break;
        }
        for (int32_t e = 1; e <= neq; ++e) t(ndlt + e) = t(e);
        for (int32_t l = 1; l <= nc; ++l) {
            double d = 0.0, m = 0.0;
            xndeco(model::kdlnc.view(), model::kneq.view(), t, kc.view(), vuni.view(), l, d, m);
            vreac(l) = updated_force(vreac(l), d, vseuil(2 * l - 1), vseuil(2 * l), xro);
        }
        if (esexe.mexe == 2 && esdbg.mdbg > 9) print_forces(vreac.view(), nc);
        for (int32_t i = 1; i <= ndlt; ++i) t(i) = vfg(i);
        rfdeco(model::kdlnc.view(), t, vreac.view(), vuni.view(), kc.view(), nc);
    }
}

void order_forces(FView<int32_t> kc, FView<double> vreac, int32_t nc) {
    // The order of an insertion that puts each element before the first one
    // of strictly greater force (equal forces in element order), which a
    // stable sort gives without its quadratic cost.
    std::vector<int32_t> order(static_cast<std::size_t>(std::max(nc, 0)));
    for (int32_t l = 1; l <= nc; ++l) order[static_cast<std::size_t>(l - 1)] = l;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return vreac(a) < vreac(b); });
    const int64_t base = 2 * int64_t{nc};
    for (int32_t p = 1; p <= nc; ++p) kc(base + p) = order[static_cast<std::size_t>(p - 1)];
}

} // namespace deco

namespace {

// The contact state of every lift-off element, by ascending force.
void contact_table(int32_t nc) {
    using namespace deco_m;
    const int32_t unit = esexe.listing_unit;
    if (nc > 0) {
        deco::order_forces(kc.view(), vreac.view(), nc);
        if (esexe.mexe >= 1) {
            fwrite(unit, "(//10X,'ELEMENTS SPECIAUX : ETAT DU CONTACT',"
                         "/10X,'-----------------------------------',/)");
            fwrite(unit, "(/,'  Element  N1   N2    F. Contact      ',"
                         "'Seuil Min  (V2-V1).N  Seuil Max   Tol.rel',/,38X,"
                         "'   FC +                  FC -',//)");
        }
        for (int32_t p = 1; p <= nc; ++p) {
            const int32_t l = kc(2 * nc + p);
            const double lambda = vreac(l), lower = vseuil(2 * l - 1), upper = vseuil(2 * l);
            double d = 0.0, m = 0.0;
            xndeco(model::kdlnc.view(), model::kneq.view(), vtrav.view(), kc.view(), vuni.view(), l, d, m);
            // The gap to the threshold in force, relative to the larger normal
            // displacement of the two nodes (the gap itself when both are 0).
            double gap = 0.0;
            if (lambda < 0.0) gap = std::abs(upper - d);
            if (lambda > 0.0) gap = std::abs(d - lower);
            const double r = m != 0.0 ? gap / m : gap;
            if (esexe.mexe >= 1)
                fwrite(unit, "(3(1X,I5),3X,E10.3,6X,4(E10.3,1X))", kc(3 * nc + l), kc(2 * l - 1), kc(2 * l),
                       lambda, lower, d, upper, r);
        }
    }
    if (esexe.mexe >= 1) fwrite(unit, "(//)");
}

// Steps A.8 and A.9: the first load case and its auxiliary element-load
// table.  Without a load case (no CHAR module) the load is zero.
void read_first_load_case() {
    using namespace deco_m;
    const int64_t nsc = int64_t{elem.nelt} * cont.nsig;
    sigz.initial_stress = 0;
    sigz.ltable = 0;
    for (int64_t i = 1; i <= vefc.size(); ++i) vefc(i) = 0.0;
    if (cchar.nchar < 1 || fchar.unit_vectors == 0) return;
    io_rewind(fchar.unit_vectors);
    sigz.initial_stress = read_load_record(vfg.view(), "EXDECO", vsigz.view());
    if (sigz.initial_stress != 0)
        for (int64_t i = 1; i <= nsc; ++i) vcoel(i) = vsigz(i);
    if (fchar.unit_table == 0) return;
    io_rewind(fchar.unit_table);
    read_load_table(vefc.view(), "EXDECO");
}

void print_groups() {
    using namespace deco_m;
    print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
}

// Prints, results files, STK file.
void write_results(int32_t nc, int32_t &stk_unit) {
    using namespace deco_m;
    FArray<double> none(1);
    if (impr.impsol != 0) {
        fwrite(esexe.listing_unit, "(//,10X,'SOLUTION',/,10X,'--------',//)");
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vtrav.view(), model::kimso.view(),
              ktrav.view());
    }
    // The element stresses of the solution are computed whenever the load
    // case carries no initial stresses, and kept for the results file as
    // LINE keeps its own: the results file would otherwise hold zero
    // stresses for a stressed model.  They are printed when asked for.
    if (sigz.initial_stress == 0) {
        rgdt.icod = 7;
        contrpar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                 model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vtrav.view(),
                 none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
                 none.view(), vcoel.view(), vefc.view(), 0, rgdt.icod);
        if (impr.impcon != 0) print_groups();
    }
    // The shells' slots hold the printed layout of their stresses: the
    // results file takes the global tensors of the shell pass in their place
    // (added, the two layouts would mix), as under LINE.
    rgdt.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vtrav.view(),
           none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), none.view(),
           vcoel.view(), none.view(), 0, rgdt, nullptr, ShellResults::OnTheTeam);

    ResultsHeader h;
    inihead(h);
    h.ctab(2) = std::string(50, ' ');
    headen(h, 1, "LoadingCase", 1);
    FArray<float> buffer(std::max<int64_t>(tabsp.size(), 1));
    soline(vtrav.view(), model::vdimp.view(), vcoel.view(), vfg.view(), ktrav.view(), buffer.view(), 1);

    if (stk_unit != 0) {
        deco::write_forces(stk_unit, vreac.view(), nc);
        ficclo(stk_unit);
    }
    clock_line("Temps CPU pour preparation sorties    ");
    verlec();
}

} // namespace

namespace deco {

void compute(int32_t nc, double xro, int32_t nitera, double tol, int32_t ini, int32_t &stk_unit) {
    using namespace deco_m;
    const int32_t ndlt = codl.ndlt, neq = reso.neq;

    // A: results-file heads, integration data, assembly, factorisation.
    sores1("LINE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("DECO", 0);
    integration_data(vint.view(), kinte.view());

    assemble_symmetric_skyline({kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim}, 2);
    fwrite(eclav.screen, "(/)");
    clock_line("Temps CPU pour l'assemblage           ");

    int32_t ipiv = 1;
    sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    clock_line("Temps CPU pour la triangularisation   ");

    for (int64_t i = 1; i <= vfg.size(); ++i) vfg(i) = 0.0;
    read_first_load_case();
    if (cond.nclnz > 0) {
        int32_t k = 0;
        for (int32_t j = 1; j <= ndlt; ++j)
            if (model::kneq(j) > 0) vfg(j) += vflim(++k);
    }

    // B: the step and the initial forces.
    xrodec(vtrav.view(), vuni.view(), vfg.view(), vkgd.view(), vkgs.view(), model::kld.view(), model::kdlnc.view(),
           model::kneq.view(), keb.view(), kc.view(), vreac.view(), xro, nc, ini);
    for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = vfg(i);
    rfdeco(model::kdlnc.view(), vtrav.view(), vreac.view(), vuni.view(), kc.view(), nc);
    fwrite(esexe.listing_unit, "(//10X,'DEBUT DU PROCESSUS ITERATIF',/)");

    // C: the iterations.
    int32_t iterations = 0;
    double dvmax = 0.0;
    iterate(xro, nitera, tol, nc, iterations, dvmax);
    fwrite(esexe.listing_unit, "(/10X,'FIN DU PROCESSUS ITERATIF : ','APRES ',I8,' ITERATIONS, DVMAX = ',E15.7,/)",
           iterations, dvmax);
    fwrite(eclav.screen, "(10X,A15,I8,A16,F10.1,' secondes')", std::string("Temps CPU pour "), iterations,
           std::string(" iterations    :"), interval_seconds());

    // D and E.
    contact_table(nc);
    write_results(nc, stk_unit);
    if (nc > 0 && !(dvmax < tol)) {
        // Results kept, the run ends on the non-convergence status.
        afflbl(1);
        aftitr("NONCONVERG", 36, 2, " ");
        aftitr("NONCONVERG", 21, -2, " ");
        fwrite(esexe.listing_unit, "(10X,'DVMAX = ',E15.7,' >= TOL = ',E15.7,' : ',I8,' ITERATIONS (NITERA)')", dvmax,
               tol, iterations);
        msgerr("EXDECO", 200, 0, 9999);
    }
}

} // namespace deco

} // namespace voran
