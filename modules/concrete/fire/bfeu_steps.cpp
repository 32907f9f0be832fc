// Module BFEU, the computation: the data print, instant 0 (temperatures of
// the file's set 0, initial stresses of the load cases), then every step:
// its temperatures, equilibrium iterations on the non-symmetric tangent
// (assembled, factorised and solved anew at every iteration), the
// prescribed displacements added as increments, the end-of-step stresses;
// and the results of every instant (sobfeu).
#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/fire/bfeu.hpp"
#include "modules/concrete/fire/bfeu_assembly.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/linear/line.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXBFEU";

// The largest dataset of a results file (values of one "NodesByGroup" or
// "ElementsByGroup" block), for the record buffer of the temperature reader.
int64_t largest_dataset(int32_t unit) {
    int64_t largest = 0;
    ResultsHeader h;
    for (int32_t r = 1;;) {
        if (read_results_header(unit, r, h) != IO_OK) break;
        if (h.ktab(1) == 3) largest = std::max<int64_t>(largest, h.ktab(5));
        const int32_t step = h.ktab(3);
        if (step < 1 || r > INT32_MAX - step) break;
        r += step;
    }
    return largest;
}

// The temperatures of the nodes at their last degree of freedom.
void temperatures_by_dof() {
    using namespace bfeu_m;
    const int32_t ndim = codl.ndim;
    for (int32_t i = 1; i <= codl.ndlt; ++i) vther(i) = 0.0;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (model::kdlnc(n + 1) - model::kdlnc(n) == ndim) vther(model::kdlnc(n) + ndim) = vteta(n);
}

// Set `set` of the temperature file (0 from record 1, the later ones from
// where the previous search ended), with the increments after set 0, the
// mid-side nodes of the quadratic solids completed.
void read_temperatures(const BfeuOptions &o, int32_t set) {
    using namespace bfeu_m;
    const int64_t nnt = codl.nnt;
    double time = 0.0;
    int32_t nset = 0;
    rdtexo(record_buffer.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), vauxv.view(),
           vauxv.view().at(nnt + 1), model::knte.view(), model::kpnte.view(), model::kpgre.view(), ktrav.view(),
           set == 0 ? 0 : 1, set == 0 ? 0 : 1, set, o.unit, nset);
    dynir.time = time;
    corint(vteta.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrv1.view());
    corint(vdteta.view(), model::ktype, model::knte.view(), model::kpnte.view(), ktrv1.view());
}

// Initial stresses of the load cases (cont(1) values per element and per
// case, point by point) summed, passed through the element pass of code 73,
// and put at the stress slots of the element's points in vcoel (blocks of
// 2 cont(2) per point, the stresses first).
void initial_stresses() {
    using namespace bfeu_m;
    const int32_t nchar = cchar.nchar;
    if (nchar <= 0) return;
    const int64_t c1 = cont.nsig, c2 = cont.ncomp, z = c1 * elem.nelt;
    const FView<double> sum = vdcth.view(), block2 = vdcth.view().at(z + 1);
    io_rewind(fchar.unit_vectors);
    int32_t counter = 0;
    for (int32_t i = 1; i <= nchar; ++i) {
        const int32_t flag = read_load_record(vfm.view(), kRoutine, block2);
        if (flag == 0) continue;
        for (int64_t k = 1; k <= z; ++k) sum(k) += block2(k);
        counter += flag;
    }
    if (counter == 0 || c1 == 0) return;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vdu.view(),
          valpg.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), sum, FView<double>(), 0, 73);
    const int64_t points = c2 > 0 ? c1 / c2 : 0;
    for (int64_t e = 0; e < elem.nelt; ++e)
        for (int64_t p = 0; p < points; ++p)
            for (int64_t k = 1; k <= c2; ++k) vcoel(e * 2 * c1 + p * 2 * c2 + k) += sum(e * c1 + p * c2 + k);
}

// Block 3 of vdcth: the printed (first cont(2)) values of every point's
// block of 2 cont(2) in vcoel, packed (cont(1) values per element).
void fill_print_table() {
    using namespace bfeu_m;
    const int64_t c2 = cont.ncomp, z = int64_t{cont.nsig} * elem.nelt;
    if (c2 == 0) return;
    const int64_t points = z / c2;
    for (int64_t p = 1; p <= points; ++p)
        for (int64_t k = 1; k <= c2; ++k) vdcth(2 * z + c2 * (p - 1) + k) = vcoel(2 * c2 * (p - 1) + k);
}

// The element results of the groups, from the print table; at instant 0
// the groups of surface-exchange elements are left out.
void print_elements(bool instant0) {
    using namespace bfeu_m;
    fill_print_table();
    const int64_t z = int64_t{cont.nsig} * elem.nelt;
    const GroupIndex index = group_element_index(model::kpgre.view(), elem.nelt, elem.ngrpe);
    std::vector<char> exchange(static_cast<std::size_t>(std::max(elem.ngrpe, 0)) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        const int32_t g = model::kpgre(e);
        if (g >= 1 && g <= elem.ngrpe && (type.compare(0, 2, "EB") == 0 || type.compare(0, 2, "ET") == 0))
            exchange[static_cast<std::size_t>(g)] = 1;
    }
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t first = index.first_element(g);
        if (instant0 && (first == 0 || exchange[static_cast<std::size_t>(g)] != 0)) continue;
        if (first == 0) continue;
        print_indexed_group(g, first, vdcth.view().at(2 * z + 1), vcont.view(), ktrav.view());
    }
}

// The print heading and displacements of an instant.
void print_displacements() {
    using namespace bfeu_m;
    if (impr.impsol <= 0) return;
    afflbl(2);
    aftitr("VECDEPLACE", 51, 4, "-");
    afflbl(2);
    prsol(model::kdlnc.view(), vdim2.view(), model::kneq.view(), vum.view(), model::kimso.view(), ktrav.view());
}

void store_instant(ResultsHeader &header, int32_t w) {
    header.vtab(1) = static_cast<float>(dynir.time);
    if (bfeu_m::ksre(w + 1) > 0) headen(header, 1, "TimeStep", w);
    sobfeu(dynir.time, w);
}

// The external load of step w: the load cases times their multipliers of
// instant w + 1.
void external_load(int32_t npas1, int32_t w) {
    using namespace bfeu_m;
    const int32_t ndlt = codl.ndlt, nchar = cchar.nchar;
    for (int32_t j = 1; j <= ndlt; ++j) vdum(j) = 0.0;
    if (nchar <= 0) return;
    io_rewind(fchar.unit_vectors);
    for (int32_t i = 1; i <= nchar; ++i) {
        read_load_record(vfm.view(), kRoutine);
        const double f = vft(int64_t(i - 1) * npas1 + w + 1);
        for (int32_t j = 1; j <= ndlt; ++j) vdum(j) += f * vfm(j);
    }
}

// The reactions at the prescribed equations take the solved values there,
// which become the prescribed increments (factor f).
void reactions_and_increments(double f) {
    using namespace bfeu_m;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; s <= condt.nset; ++s) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        cond.nclt = set.nclt;
        cond.nclnz = set.nclnz;
        cond.nrep = set.nrep;
        for (int32_t i = 1; i <= set.nclt; ++i) {
            const int32_t k = set.dofs[static_cast<std::size_t>(i - 1)];
            if (k < 1 || k > codl.ndlt) conditions_file_unreadable();
            ktrav(i) = k;
            model::vdimp(i) = set.values[static_cast<std::size_t>(i - 1)];
            vrea(k) += vfg(k);
            vfg(k) = f * model::vdimp(i);
        }
    }
}

void assemble() {
    using namespace bfeu_m;
    assemb(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm, kinte.view(),
           keb.view(), vum.view(), vdim2.view(), vther.view(), fint, frigi.unit2, matrix.nbloc, matrix.lbloc,
           matrix.nrec, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(),
           vnoli.view(), vkgd.view(), vkgs.view(), vkgi.view(), vfgg.view(), ktrav.view(), 221);
}

void step(int32_t npas1, double tol, const BfeuOptions &o, ResultsHeader &header, int32_t w, float &seconds) {
    using namespace bfeu_m;
    const int32_t ndlt = codl.ndlt;
    bfgs.incr = w;
    if (o.ifich == 1) {
        read_temperatures(o, w);
        // The sets of the temperature file give the instants of the steps.
        double instants[2] = {dynir.t0, dynir.time};
        check_instant_list(TimeList{"BFEU", kRoutine, "TEMPS DES PAS DU FICHIER DE TEMPERATURES"},
                           FView<double>(instants, 2, w - 1), w - 1, w);
        dynir.dt = dynir.time - dynir.t0;
    }
    if (impr.impsol > 0 || esexe.mexe > 0) {
        affpdt(w, dynir.time, 11, 0);
        afflbl(2);
    }
    dynir.t0 = dynir.time;
    temperatures_by_dof();

    bfgs.iter = 1;
    double e0 = 0.0;
    for (;;) {
        const double f = bfgs.iter == 1 ? 1.0 : 0.0;
        // The tangent's factors test for a pivot that vanishes against its
        // column (a negative one passes: past the law's peak the tangent is
        // indefinite).  A tangent they find singular (at the law's peak a
        // restrained structure's tangent can be) gives way to the elastic
        // matrix for this iteration, the internal forces unchanged.
        for (int32_t policy : {types::kVanishingTangentPivots, 0}) {
            bfeu.elastic_matrix = policy == 0 ? 1 : 0;
            assemble();
            bfeu.elastic_matrix = 0;
            external_load(npas1, w);
            for (int32_t j = 1; j <= ndlt; ++j) {
                vfg(j) = vrea(j) + vdum(j) - vfgg(j);
                vfgg(j) = vfg(j);
            }
            exdimp(vkgs.view(), vkgi.view(), vkgd.view(), model::kld.view(), vfg.view(), ktrav.view(),
                   model::vdimp.view(), keb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, f);
            int32_t ipiv = policy;
            sol1(vkgs.view(), vkgd.view(), vkgi.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                 kpb.view(), frigi.unit2, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 1, ipiv);
            if (ipiv != -2) break;
            wlig("l+e", fformat1("(10X,A,I5)", "Matrice tangente singuliere : matrice elastique a l'iteration",
                                 bfgs.iter));
            wlig("l+e", fformat1("(10X,A,I5)", "Tangent matrix singular: the elastic matrix at iteration",
                                 bfgs.iter));
        }
        reactions_and_increments(f);
        for (int32_t j = 1; j <= ndlt; ++j) vum(j) += vfg(j);
        if (bfgs.iter == 1) {
            e0 = 0.0;
            for (int32_t j = 1; j <= ndlt; ++j) e0 += vfg(j) * vfgg(j);
        }
        double criterion = 0.0;
        int32_t flag = 0;
        testmeca(vfg.view(), vfgg.view(), e0, criterion, tol, flag, bfgs);
        afiter(bfgs.iter, 11, 1, criterion, "");
        if (flag == 0) break;
        ++bfgs.iter;
        if (bfgs.iter > plas.niter) {
            int32_t at = w;
            afnoco(bfgs.iter, at, 11, 1);
            fwrite(eclav.screen, "(//)");
            msgerr(kRoutine, 200, 2, 9999);
        }
    }
    wlig("e", " ");
    affcpu(seconds, w, bfgs.iter, 5, 50, 4);
    wlig("e", " ");
    affpdt(w, dynir.time, 0, 11);
    wlig("e", " ");
    print_displacements();

    contrend(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, vdim2.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
             vther.view(), fint, kloce.view(), vcore.view(), vdle.view(), vint.view(), vnoli.view(), vcone.view(),
             vcoel.view(), 772);
    store_instant(header, w);
    if (impr.impcon > 1) print_elements(false);
}

} // namespace

void exbfeu(int32_t npas1, double tol) {
    using namespace bfeu_m;
    dynir.time = 0.0;
    bfgs.incr = 0;
    BfeuOptions o;
    // The results file of TFI or TXO is closed when the module ends.
    struct TemperatureFile {
        BfeuOptions &o;
        ~TemperatureFile() {
            if (o.unit != 0) ficclo(o.unit);
        }
    } file{o};
    lebfeu(npas1, o);
    dtli.step = npas1 - 1;

    afflbl(4);
    afvali("NOMBRDEPAS", npas1, 55, 11);
    afvalr("TOLRELACVG", tol, 55, 11);
    afvali("NBREITERAT", plas.niter, 55, 11);
    afflbl(1);
    if (bfeu.icasil == 1) aftitr("MODBFEUCAL", 11, 1, " ");
    if (bfeu.icasil == 2) aftitr("MODBFEUSIL", 11, 1, " ");
    if (typex.value == 0) return;

    // Instant 0.
    headfi(1, "BFEU", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    ResultsHeader header;
    inihead(header);
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    kdlnc1(1) = 0;
    for (int32_t n = 1; n <= nnt; ++n) kdlnc1(n + 1) = kdlnc1(n) + ndim + 1;
    {
        const int32_t ndlt = codl.ndlt, nsig = cont.nsig;
        codl.ndlt = (ndim + 1) * nnt;
        cont.nsig = 2 * nsig;
        sores1("VOVA", model::kprop.view(), model::vprop.view(), kdlnc1.view());
        codl.ndlt = ndlt;
        cont.nsig = nsig;
    }
    nolint.icod = o.icod1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), fint.unit,
           pint.lpint, fint.nrec_block, o.icod1);
    if (o.ifich == 1) {
        // The reader's buffer holds the largest dataset of the file.
        const int64_t largest = largest_dataset(o.unit);
        record_buffer.deallocate();
        record_buffer.allocate(std::max<int64_t>(largest, 1));
        record_buffer.fill(0.0f);
        read_temperatures(o, 0);
    }
    dynir.t0 = dynir.time;
    initial_stresses();

    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
    wlig("e", " ");
    affpdt(0, dynir.time, impr.impsol > 0 || esexe.mexe > 0 ? 11 : 0, 11);
    wlig("e", " ");
    print_displacements();
    store_instant(header, 0);
    if (impr.impcon > 1) print_elements(true);
    if (impr.impsol >= 0 && esexe.mexe > 1) {
        int32_t icum = 0;
        reacnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, valpg.view(), 0,
               vcoel.view(), 2 * cont.nsig, vum.view(), vdim2.view(), 0, kloce.view(), vcore.view(), vfe.view(),
               vint.view(), vcone.view(), vdle.view(), vnoli.view(), vfm.view(), vfm.view(), ktrav.view(), icum, 0,
               91);
    }
    for (int32_t j = 1; j <= codl.ndlt; ++j) vrea(j) = 0.0;
    plas.nincr = npas1 - 1;
    bfgs.incr = 1;

    for (int32_t w = 1; w <= npas1 - 1; ++w) step(npas1, tol, o, header, w, seconds);
    verlec();
}

void sobfeu(double time, int32_t w) {
    using namespace bfeu_m;
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt, ndim = codl.ndim;
    if (w == 0) sores2(dtli.step, ksre.view());
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t k = model::kneq(i);
        vdu(i) = k >= 1 ? vum(k) : vdim2(-k);
    }
    if (cond.nrep != 0) trafor(vdu.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (ksre(w + 1) < 1) return;
    pargrp(vdu.view(), tabsp.view(), ktrav.view(), 0, 1);
    taregr(vteta.view(), tabsp.view(), ktrav.view(), 1.0, 4);
    if (fadres.ipresu == 1) {
        // The node table: each node's NDIM displacements, then its
        // temperature.
        const int64_t l = int64_t{ndim + 1} * nnt;
        FArray<double> table(std::max<int64_t>(l, 1));
        table.fill(0.0);
        for (int32_t n = 1; n <= nnt; ++n) {
            const int64_t at = int64_t(n - 1) * (ndim + 1);
            const int32_t count = model::kdlnc(n + 1) - model::kdlnc(n);
            for (int32_t d = 1; d <= std::min(ndim, count); ++d) table(at + d) = vdu(model::kdlnc(n) + d);
            table(at + ndim + 1) = vteta(n);
        }
        resu_time_record(time);
        resu_real_table("DEPLA", table.view(), static_cast<int32_t>(l));
        resu_real_table("CONTR", vcoel.view(), 2 * cont.nsig * elem.nelt);
    }
    // siggrp reads the 2 cont(1) values of every element of a BFEU solid
    // group (the stresses of each point first).
    siggrp(vcoel.view(), tabsp.view(), 1);
}

} // namespace voran
