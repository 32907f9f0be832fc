// Module MPVF, one sub-step: its start (dsmpvf: load case and condition set
// in force, start state), the Newton assembly of every iteration (assevf:
// element matrices d r / d x and vectors -r of option code -51, block by
// block), the update with its convergence test and restarts (mjmpvf), and
// solvf1, a block Crout solver of the non-symmetric skyline kept with the
// module.
//
// Degrees of freedom are taken node by node through model::kdlnc, so that a
// node carrying fewer unknowns than NDLN is read correctly.
#include "modules/poromechanics/mpvf.hpp"

#include "families/porous/family51.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "modules/linear/line.hpp"
#include "modules/poromechanics/prescribed_conditions_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using namespace mpvf_m;

// Equation of the k-th degree of freedom of node n, 0 when the node has
// fewer.
int32_t equation(int32_t n, int32_t k) {
    const int32_t d = model::kdlnc(n) + k;
    return d <= model::kdlnc(n + 1) ? model::kneq(d) : 0;
}

// Value of degree of freedom k of node n in vector u, prescribed entries
// from p.
double value_of(int32_t n, int32_t k, FView<double> u, FView<double> p) {
    const int32_t q = equation(n, k);
    return q > 0 ? u(q) : q < 0 ? p(-int64_t(q)) : 0.0;
}

void print_numbers(FView<double> v, int64_t n) {
    FItems items;
    for (int64_t i = 1; i <= n; ++i) items.emplace_back(v(i));
    fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

// Inflows (codes 3 and 4 of the load vector) belong to the vertex: they
// enter its balance once, whatever the number of elements holding it.  The
// gas balance of IMECAN 3 is replaced by the retention constraint, so a gas
// inflow does not reach it.
void vertex_inflows() {
    const int32_t ndim = codl.ndim;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (model::kdlnc(n + 1) - model::kdlnc(n) < ndim + 2) continue;
        const double code = value_of(n, ndim + 1, vfg.view(), vdimi.view());
        const double q = value_of(n, ndim + 2, vfg.view(), vdimi.view());
        if (code > 2.5 && code < 3.5 && method.imecan != 3) {
            // The gas balance enters the water pressure row too (total
            // mass, see total_mass_rows).
            const int32_t e = equation(n, ndim + 1), ep = equation(n, ndim + 2);
            if (e > 0) vdu(e) += q;
            if (e > 0 && ep > 0) vdu(ep) += q;
        } else if (code > 3.5 && code < 4.5) {
            const int32_t e = equation(n, ndim + 2);
            if (e > 0) vdu(e) += q;
        }
    }
}

// The water balance of a vertex holds no term in its own pressure where
// the water cannot move (k_w = 0 at residual saturation): its equation would
// have a zero diagonal, which the skyline solver passes over, leaving the
// pressure frozen and the water balance unmet.  The gas balance (or what
// replaces it) is added to the water balance row, in every element alike,
// so that row becomes the total mass balance of the vertex: the system is
// the same, its solution the same, and the pressure always has a diagonal
// (the gas storage, or the water transmissibility once saturated).  Under
// IMECAN 3 the gas row is the retention constraint, not a balance, and the
// rows are kept apart.
void total_mass_rows(int32_t ndle) {
    if (method.imecan == 3) return;
    for (int32_t k = 1; 4 * k <= ndle && k <= 3; ++k) {
        const int64_t s = 4 * k - 1, p = 4 * k;
        // A saturation held by a condition has no gas balance in the system.
        if (kloce(s) <= 0) continue;
        for (int64_t j = 1; j <= ndle; ++j) vke(p + ndle * (j - 1)) += vke(s + ndle * (j - 1));
        vfe(p) += vfe(s);
    }
}

} // namespace

void load_condition_set(int32_t output) {
    if (condt.nset < 1) return;
    const int32_t set = std::min(condt.nset, output);
    read_prescribed_conditions([&](int32_t j, int32_t d, double v) {
        if (j != set) return;
        const int32_t q = model::kneq(d);
        if (q < 0) vdimi(-int64_t(q)) = vdimt(-int64_t(q)) = v;
    });
}

void dsmpvf(int32_t, int32_t, double, int32_t) {
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    for (int32_t i = 1; i <= neq; ++i) vfg(i) = 0.0;
    const int32_t nchar = cchar.nchar;
    if (nchar > 0) {
        // Each load case is its load record and, when flagged, its initial
        // stresses: read_load_record passes over both.
        io_rewind(fchar.unit_vectors);
        const int32_t last = std::min(nchar, impvf.output);
        for (int32_t j = 1; j <= last; ++j) read_load_record(vtrav.view(), "DSMPVF");
        focond(vtrav.view(), vtrav.view(), model::kneq.view(), ndlt);
        for (int32_t i = 1; i <= neq; ++i) vfg(i) = vtrav(i);
    }
    load_condition_set(impvf.output);
    for (int32_t i = 1; i <= neq; ++i) vui(i) = vut(i);
    impvf.iter = 0;
    impvf.restarts = 0;
}

void assevf_with(int32_t icod, void (*routine)(ElementCall &)) {
    const int32_t neq = reso.neq, nelt = elem.nelt, nbloc = matrix.nbloc, nrec = matrix.nrec;
    const int32_t ndim = codl.ndim;
    const int64_t l = matrix.lbloc;
    for (int32_t e = 1; e <= nelt; ++e) ktrav(e) = 0;
    for (int32_t i = 1; i <= neq; ++i) vkgd(i) = vdu(i) = 0.0;
    // External loads reach the displacement equations only; on the vertex
    // unknowns the load vector holds flow codes and their values.
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t k = 1; k <= std::min(ndim, 2); ++k) {
            const int32_t e = equation(n, k);
            if (e > 0) vdu(e) = vfg(e);
        }
    int32_t r = 1 - nrec;
    typea.name = std::string(8, ' ');
    for (int32_t b = 1; b <= nbloc; b += 2) {
        const int64_t terms = nbloc == 1 ? l : 2 * l;
        for (int64_t i = 1; i <= terms; ++i) vkgs(i) = vkgi(i) = 0.0;
        const bool second = b + 1 <= nbloc;
        const int32_t f1 = keb(b), e1 = keb(b + 1) - 1;
        const int32_t f2 = second ? keb(b + 1) : 0, e2 = second ? keb(b + 2) - 1 : 0;
        const int32_t last = second ? e2 : e1;
        for (int32_t e = 1; e <= nelt; ++e) {
            const int32_t lo = model::knemm(2 * e - 1), hi = model::knemm(2 * e);
            if (lo > last || hi < f1) continue;
            MpvfElementCounts n;
            ElementCall c = mpvf_element_call(e, routine, n);
            const int32_t ndle = n.ndle;
            dlelem(kloce.view(), vut.view(), vdimt.view(), vdle.view(), ndle);
            dlelem(kloce.view(), vui.view(), vdimi.view(), vdle.at(int64_t{ndle} + 1), ndle);
            dlelem(kloce.view(), vfg.view(), vdimi.view(), vdle.at(2 * int64_t{ndle} + 1), ndle);
            call_element(c, routine, e, n.nnel, ndle, model::ktype(e), n.npi, icod);
            if (esdbg.mdbg > 12) {
                fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I5,/)", e, icod);
                print_numbers(vke.view(), int64_t{ndle} * ndle);
            }
            total_mass_rows(ndle);
            if (ktrav(e) == 0) {
                for (int32_t k = 1; k <= ndle; ++k)
                    if (kloce(k) > 0) vdu(kloce(k)) += vfe(k);
                ktrav(e) = 1;
            }
            if (lo <= e1) ask1(ndle, f1, e1, kloce.view(), model::kld.view(), vke.view(), vkgs.view(), vkgd.view(),
                               vkgi.view());
            if (second && hi >= f2)
                ask1(ndle, f2, e2, kloce.view(), model::kld.view(), vke.view(), vkgs.at(l + 1), vkgd.view(),
                     vkgi.at(l + 1));
        }
        if (nbloc > 1) {
            r += nrec;
            ecrit(frigi.unit1, r, vkgs.view(), int32_t(l));
            r += nrec;
            ecrit(frigi.unit1, r, vkgi.view(), int32_t(l));
            if (second) {
                r += nrec;
                ecrit(frigi.unit1, r, vkgs.at(l + 1), int32_t(l));
                r += nrec;
                ecrit(frigi.unit1, r, vkgi.at(l + 1), int32_t(l));
            }
        }
        if (esdbg.mdbg > 11) {
            fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", b);
            print_numbers(vkgs.view(), l);
            fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)", b);
            print_numbers(vkgi.view(), l);
            if (second) {
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", b + 1);
                print_numbers(vkgs.at(l + 1), l);
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE INFERIEUR DE KG N0:',I5,/)", b + 1);
                print_numbers(vkgi.at(l + 1), l);
            }
        }
    }
    vertex_inflows();
    if (esdbg.mdbg > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG',/)");
        print_numbers(vkgd.view(), neq);
        fwrite(esexe.listing_unit, "(//,10X,'SECOND MEMBRE',/)");
        print_numbers(vdu.view(), neq);
    }
}

void assevf(int32_t, int32_t, double, int32_t) { assevf_with(-51, nullptr); }

void mjmpvf(int32_t, int32_t, double tol, int32_t) {
    const int32_t neq = reso.neq, nnt = codl.nnt;
    for (int32_t e = 1; e <= neq; ++e) vut(e) += vdu(e);
    double varmax = 0.0;
    for (int32_t n = 1; n <= nnt; ++n)
        for (int32_t d = 1; d <= model::kdlnc(n + 1) - model::kdlnc(n); ++d) {
            const int32_t e = model::kneq(model::kdlnc(n) + d);
            if (e > 0) varmax = std::max(varmax, std::fabs(vdu(e) / vpt(d)));
        }
    if (esexe.mexe > 2) fwrite(eclav.screen, "(20X,A,E12.5)", std::string("VARMAX = "), varmax);
    ++impvf.iter;
    if (impvf.iter > 10) {
        ++impvf.restarts;
        for (int32_t e = 1; e <= neq; ++e) vut(e) = vui(e);
        impvf.iter = 0;
        pas.dt *= 0.5;
        lmpvf.again = true;
    } else {
        lmpvf.again = varmax > tol;
    }
    // A sub-step that fails a fourth time ends the run as a non-convergence:
    // the outputs stored so far stay.
    if (impvf.restarts == 4) {
        lwrite(eclav.screen, std::string(" TROP DE RECOMMENCEMENTS "));
        msgerr("MJMPVF", 200, 0, 9999);
    }
}

void solvf1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
            int32_t neq) {
    // Crout L D U of the skyline held in memory: column j of the upper
    // triangle and row j of the lower one run from equation j - h_j to
    // j - 1 at positions kld(j) .. kld(j + 1) - 1.
    const auto top = [&](int32_t j) { return j - int32_t(kld(j + 1) - kld(j)); };
    for (int32_t j = 1; j <= neq; ++j) {
        const int32_t ij = top(j);
        for (int32_t i = ij + 1; i < j; ++i) {
            const int32_t m = std::max(ij, top(i));
            double su = 0.0, sl = 0.0;
            for (int32_t k = m; k < i; ++k) {
                su += vkgi(kld(i + 1) - (i - k)) * vkgs(kld(j + 1) - (j - k));
                sl += vkgs(kld(i + 1) - (i - k)) * vkgi(kld(j + 1) - (j - k));
            }
            vkgs(kld(j + 1) - (j - i)) -= su;
            vkgi(kld(j + 1) - (j - i)) -= sl;
        }
        double d = vkgd(j);
        for (int32_t k = ij; k < j; ++k) {
            const int64_t p = kld(j + 1) - (j - k);
            const double u = vkgs(p), w = vkgi(p);
            vkgs(p) = u / vkgd(k);
            vkgi(p) = w / vkgd(k);
            d -= vkgs(p) * w;
        }
        if (d == 0.0) {
            fwrite(eclav.screen, "(A,E12.5,A,I8)", std::string(" Erreur SOL1: Pivot ("), d,
                   std::string(") nul; equation : "), j);
            stop_at_once({});
        }
        vkgd(j) = d;
    }
    // L y = f, D z = y, U x = z.
    for (int32_t j = 1; j <= neq; ++j)
        for (int32_t k = top(j); k < j; ++k) vfg(j) -= vkgi(kld(j + 1) - (j - k)) * vfg(k);
    for (int32_t j = 1; j <= neq; ++j) vfg(j) /= vkgd(j);
    for (int32_t j = neq; j >= 1; --j)
        for (int32_t k = top(j); k < j; ++k) vfg(k) -= vkgs(kld(j + 1) - (j - k)) * vfg(j);
}

} // namespace voran
