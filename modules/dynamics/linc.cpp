// Module LINC: damped harmonic response at one angular frequency OMG.
//   K - OMG^2 M      assembled with option code 24, comat = (1, -OMG^2)
//   Ce               the elements' own damping matrices, option code 4
//   AMK K + AMM M    option code 24, comat = (AMK, AMM); C = that + Ce
//   Z = (K - OMG^2 M) + i OMG C, factorised once as U^T D U (complex skyline)
// The right-hand side is P1 + i P2 minus Z times the prescribed values
// U1 + i U2 on the free equations; the prescribed-value forces come from
// the element matrices K, M and Ce separately (assembly mode 2).
#include "modules/dynamics/linc.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shell_result_loop.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/dynamics/complex_skyline.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace linc_m {

void release_all() {
    for (auto *a : {&vplas, &vnoli, &vcore, &vke, &vint, &vd1, &vd2, &vfe, &vdle, &vcont, &vcone, &vcoel, &vtrav1,
                    &vtrav2, &vb1, &vb2})
        a->deallocate();
    for (auto *a : {&kloce, &kinte, &knbre, &knum, &keb, &kpb}) a->deallocate();
    tabsp.deallocate();
}

void allocate_work() {
    const int64_t nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq, m = asse.ndle;
    const int64_t nsig = cont.nsig, npg = pint.npg_max;
    fresh_array(vplas, int64_t{pinl.value} * nelt);
    fresh_array(vnoli, 2 * (codl.ndim * npg + 2 * nsig));
    fresh_array(kloce, m);
    fresh_array(vcore, codl.ndim * int64_t{elem.nnel});
    fresh_array(vke, 2 * m * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vd1, 2 * neq);
    fresh_array(vd2, neq);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(knbre, nnt);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vtrav1, 2 * std::max(ndlt, neq));
    fresh_array(vtrav2, 2 * std::max(ndlt, neq));
    fresh_array(knum, std::max<int64_t>(cond.nclt, nnt));
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, nsig * nelt, ndlt}));
}

void allocate_block_areas() {
    const int64_t lbloc = matrix.lbloc, areas = matrix.nbloc == 1 ? 1 : 2;
    fresh_array(vb1, 2 * areas * lbloc);
    fresh_array(vb2, areas * lbloc);
}

} // namespace linc_m

namespace {

const RecordPlace kPlace{"LINC"};
constexpr double kTwoPi = 6.283185307179586;

struct Excitation {
    double omg = 0.0, amk = 0.0, amm = 0.0;
};

// One global assembly over all elements with option code icod: mode 0 the
// matrix (diagonal and blocks; with one block written as block 1 of `unit`
// too), mode 2 only the forces -K_e u_d of the prescribed values into vtrav2.
void assemble(int32_t icod, int32_t mode, FView<double> diagonal, FView<double> area, int32_t unit,
              FView<double> prescribed) {
    using namespace linc_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, unit,
          matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), none.view(), none.view(), diagonal, area, none.view(), vtrav2.view(), icod);
    if (mode == 0 && matrix.nbloc == 1) ecrit(unit, 1, area, matrix.lbloc);
}

// Groups of the constitutive toolbox lay out their state first.
void toolbox_groups() {
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * ncg + 1);
        if (kprop(1) != 10000) continue;
        kprop(ncg - 2) = g;
        toolbox_stress_elasticity_check(kprop, "BLLINC");
        inikbo(kprop, model::vprop.view().at(int64_t(g - 1) * nreal + 1), codl.ndim);
    }
}

// Z = K - OMG^2 M + i OMG C into vb1 (one block) or the complex block file,
// factorised.
void factorised_impedance(const Excitation &x, float &seconds) {
    using namespace linc_m;
    const int32_t neq = reso.neq;
    FArray<double> none(1);
    comat.a = 1.0;
    comat.b = -x.omg * x.omg;
    assemble(24, 0, vd1.view(), vb1.view(), frigi.unit1, none.view());
    affcpu(seconds, 0, 0, 5, 50, 28);

    assemble(4, 0, vd2.view(), vb2.view(), fmasse.unit, none.view());
    comat.a = x.amk;
    comat.b = x.amm;
    assemble(24, 0, vd1.view().at(int64_t{neq} + 1), vb1.view(), famort.unit, none.view());
    somme(vb1.view(), vb2.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, famort.unit, fmasse.unit, 1.0);
    if (matrix.nbloc == 1) ecrit(famort.unit, 1, vb1.view(), matrix.lbloc);
    for (int32_t i = 1; i <= neq; ++i) vd2(i) += vd1(neq + i);
    affcpu(seconds, 0, 0, 5, 50, 30);

    // The complex diagonal in place, from the last entry down so that no
    // real diagonal term is overwritten before it is read.
    for (int32_t i = neq; i >= 1; --i) {
        vd1(2 * i - 1) = vd1(i);
        vd1(2 * i) = x.omg * vd2(i);
    }
    caffec(vb1.view(), vb2.view(), 1.0, x.omg, matrix.nbloc, matrix.lbloc, matrix.nrec, frigi.unit2, frigi.unit1,
           famort.unit);
    affcpu(seconds, 0, 0, 5, 50, 31);
    csol0(vb1.view(), vd1.view(), model::kld.view(), keb.view(), kpb.view(), frigi.unit2, matrix.nbloc,
          matrix.lbloc, 2 * matrix.nrec);
    affcpu(seconds, 0, 0, 5, 50, 32);
}

void condition_sets_differ() {
    print_message(" LINC : le jeu de conditions 2 (parties imaginaires) doit imposer les memes degres de liberte,");
    print_message("        dans le meme ordre, que le jeu 1 (parties reelles).");
    print_message(" LINC: condition set 2 (imaginary parts) must prescribe the same degrees of freedom,");
    print_message("       in the same order, as set 1 (real parts).");
    gsterr("EXLINC", 1001, 1);
}

// Adds to the right-hand side -Z u_d for the prescribed values of one part
// (1 real, 2 imaginary): the forces F of K, M and Ce times their factors
//   K: 1 + i OMG AMK,  M: -OMG^2 + i OMG AMM,  Ce: i OMG,
// each multiplied by i for the imaginary part.
void add_prescribed_forces(const Excitation &x, FView<double> values, int32_t part) {
    using namespace linc_m;
    if (cond.nclnz == 0) return;
    const int32_t neq = reso.neq;
    const struct {
        int32_t icod;
        Complex factor;
    } passes[] = {{2, {1.0, x.omg * x.amk}}, {3, {-x.omg * x.omg, x.omg * x.amm}}, {4, {0.0, x.omg}}};
    FArray<double> none(1);
    for (const auto &p : passes) {
        assemble(p.icod, 2, none.view(), none.view(), 0, values);
        const Complex c = part == 1 ? p.factor : Complex(0.0, 1.0) * p.factor;
        for (int32_t i = 1; i <= neq; ++i) {
            vtrav1(2 * i - 1) += c.real() * vtrav2(i);
            vtrav1(2 * i) += c.imag() * vtrav2(i);
        }
    }
}

// Condition sets 1 and 2 into model::vdimp (real parts, then imaginary
// parts) with their forces on the right-hand side.
void prescribed_values(const Excitation &x, int32_t nclt) {
    using namespace linc_m;
    if (condt.nset < 1) return;
    io_rewind(fcond.unit);
    std::vector<int32_t> first_dofs;
    for (int32_t part = 1; part <= std::min(condt.nset, 2); ++part) {
        ConditionSet set;
        if (!read_condition_set(set)) conditions_file_unreadable();
        if (set.nclt != nclt || (part == 2 && set.dofs != first_dofs)) condition_sets_differ();
        if (part == 1) first_dofs = set.dofs;
        cond.nclt = set.nclt;
        cond.nclnz = set.nclnz;
        cond.nrep = set.nrep;
        const int64_t at = (part - 1) * int64_t{nclt};
        for (int32_t i = 1; i <= nclt; ++i) {
            knum(i) = set.dofs[static_cast<std::size_t>(i - 1)];
            model::vdimp(at + i) = set.values[static_cast<std::size_t>(i - 1)];
        }
        add_prescribed_forces(x, model::vdimp.view().at(at + 1), part);
    }
}

// Load cases 1 and 2 as the real and imaginary parts of the load.
void loads() {
    using namespace linc_m;
    if (cchar.nchar < 1) return;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    io_rewind(fchar.unit_vectors);
    for (int32_t part = 1; part <= std::min(cchar.nchar, 2); ++part) {
        read_load_record(vtrav2.view(), "EXLINC");
        focond(vtrav2.view(), vtrav2.view(), model::kneq.view(), ndlt);
        for (int32_t i = 1; i <= neq; ++i) vtrav1(2 * i - 2 + part) += vtrav2(i);
    }
}

// One part of the response (1 real, 2 imaginary) printed and stored.
void result_pass(const Excitation &x, int32_t part, int32_t nclt) {
    using namespace linc_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) vtrav2(i) = vtrav1(2 * i - 2 + part);
    FView<double> prescribed = model::vdimp.view().at(part == 1 ? 1 : int64_t{nclt} + 1);

    afflbl(3);
    aftitr(part == 1 ? "PAREELAMPL" : "PAIMAGAMPL", 50, 4, "=");
    afflbl(1);
    prsol(model::kdlnc.view(), prescribed, model::kneq.view(), vtrav2.view(), model::kimso.view(), knum.view());

    FArray<double> none(1);
    rgdt.icod = 7;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), vtrav2.view(),
          none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          none.view(), vcoel.view(), none.view(), 0, 7);
    afflbl(3);
    aftitr(part == 1 ? "PAREELCONT" : "PAIMAGCONT", 50, 4, "=");
    print_element_groups(vcoel.view(), vcont.view(), knbre.view());
    // The shells' slots hold the printed layout of their stresses: the
    // results file takes the global tensors of the shell pass in their place
    // (added, the two layouts would mix).
    rgdt.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte.view(), vtrav2.view(),
           none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           none.view(), vcoel.view(), none.view(), 0, rgdt);

    // The set reports two result cases; the model keeps its own count.
    const int32_t load_cases = cchar.nchar;
    cchar.nchar = 2;
    ResultsHeader h;
    inihead(h);
    h.vtab(1) = static_cast<float>(x.omg / kTwoPi);
    headen(h, 1, part == 1 ? "FrequencyStepReal" : "FrequencyStepImaginary", 1);
    solinc(vtrav2.view(), prescribed, part);
    cchar.nchar = load_cases;
}

void harmonic_response(const Excitation &x, int32_t nclt) {
    using namespace linc_m;
    fwrite(6, "(/)");
    // LINC modules that follow one another form one frequency sweep: a
    // later one adds its two sets after the earlier ones' instead of
    // starting the file again.
    if (results_file_module() != "LINC") results_file_head("LINC", 0);
    sores1("LINC", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    integration_data(vint.view(), kinte.view());
    toolbox_groups();
    rgdt.icod = 74;
    inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, fint.unit,
           kinte.view(), vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg,
           vcore.view(), kloce.view(), vdle.view(), vke.view(), vfe.view(), rgdt);

    float seconds = 0.0f;
    factorised_impedance(x, seconds);

    vtrav1.fill(0.0);
    prescribed_values(x, nclt);
    loads();
    cresol(vb1.view(), vd1.view(), vtrav1.view(), model::kld.view(), reso.neq, keb.view(), frigi.unit2,
           matrix.nbloc, matrix.lbloc, 2 * matrix.nrec);
    affcpu(seconds, 0, 0, 5, 50, 33);

    result_pass(x, 1, nclt);
    result_pass(x, 2, nclt);
    affcpu(seconds, 0, 0, 5, 50, 34);
}

void open_work_files() {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect > 0) fictrv(3, fint.unit);
    fictrv(3, frigi.unit1);
    fictrv(3, fmasse.unit);
    fictrv(3, famort.unit);
    fictrv(3, frigi.unit2);
}

// The real block files are of no use after the module; the integration data
// and the complex factors stay open until the next analysis module.
void close_real_block_files() {
    for (int32_t *unit : {&frigi.unit1, &fmasse.unit, &famort.unit}) close_work_unit(*unit);
}

} // namespace

void solinc(FView<double> solution, FView<double> prescribed, int32_t part) {
    using namespace linc_m;
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    if (part < 2 && sequential) resu_int_record(cchar.nchar);
    FView<double> dofs = vtrav2.view().at(int64_t{ndlt} + 1);
    complete_nodal_vector(solution, prescribed, model::kneq.view(), dofs, ndlt);
    if (cond.nrep > 0) trafor(dofs, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) resu_real_table("DEPLA | TEMPE | CH_H", dofs, ndlt);
    pargrp(dofs, tabsp.view(), knbre.view(), part, 1);
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (sequential) {
        if (n > INT32_MAX) gsterr("SOLINC", 9999, 1);
        resu_real_table("CONTR | GRAD", vcoel.view(), static_cast<int32_t>(n));
    }
    siggrp(vcoel.view(), tabsp.view(), part);
}

void exlinc() {
    Excitation x;
    read_values(kPlace, "OMG (PULSATION)", x.omg);
    read_values(kPlace, "AMK,AMM PARAM D AMORTISST", x.amk, x.amm);
    // Rayleigh damping dissipates: a negative coefficient feeds energy in.
    check_datum_range("EXLINC", "LINC", "AMK", x.amk, at_least(0.0));
    check_datum_range("EXLINC", "LINC", "AMM", x.amm, at_least(0.0));
    afflbl(2);
    afvalr("PULSASOLLI", x.omg, 55, 11);
    afflbl(2);
    afvalr("COEFRAYRIG", x.amk, 55, 11);
    afvalr("COEFRAYMAS", x.amm, 55, 11);
    afflbl(1);
    if (typex.value == 1) harmonic_response(x, linc_m::nclt);
    verlec();
}

void linc_m::begin() {
    asse.nsym = 0;
    rebuild_skyline_pointers("BLLINC");
    nclt = cond.nclt;
    alloc_m::motabr(model::vdimp, std::max(2 * nclt, 1));
    pinl.value = 2 * cont.nsig + 4 * pint.npg_max;
    // The point count by which the toolbox addresses a point's variables.
    plas.npg = pint.npg_max;
    allocate_work();

    matrix.nbloc = 500;
    gesma1(3, 4, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
    open_work_files();
    remember_units_of_this_module();
    allocate_block_areas();
}

void linc_m::end() {
    fint.unit2 = 0;
    carmat(3, 2, 4, asse.nsym, 1, frigi.unit1, 0, frigi.unit2, fmasse.unit, famort.unit);
    close_real_block_files();
    release_all();
}

void bllinc() {
    aftimo("TITMODLINC", "LINC", 4, 1);
    close_units_of_the_previous_module();
    const SkylineSolverScope skyline;
    try {
        linc_m::begin();
        exlinc();
        linc_m::end();
    } catch (...) {
        linc_m::release_all();
        throw;
    }
}

} // namespace voran
