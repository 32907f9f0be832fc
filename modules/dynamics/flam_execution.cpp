// Module FLAM, the execution.  K is assembled and factorised, each load case
// solved (u), its stresses computed (code 71) and its geometric stiffness
// assembled (code 222) from the reversed solution -u, -p, so that a
// compressive case gives a positive Kg and positive load factors.  The
// matrix S = K - VD Kg (two cases: K - Kg1 - VD Kg2) is factorised and the
// subspace iteration finds the NVALP factors nearest VD with their modes.
// Each mode is printed and stored with the state of the structure at its
// load: lambda times the case (u, prescribed values and initial stresses),
// or with two cases the first in full plus lambda times the second.
//
// Files: the stiffness-side blocks (K, K - Kg1, then S) on the stiffness
// work file, the geometric stiffness assembled last on frigi word 1, the
// factors (of K, then of S) on frigi word 2; skyline matrices in memory
// stay in vkgs and vmgs and are written at record 1 of their file.  The
// sparse path keeps the solver's matrices as copies (pkp the stiffness side,
// pmp the geometric stiffness), because every assembly replaces the matrix
// the solver holds.
//
// The skyline factorisations accept negative pivots (a shift between two
// factors) and stop with message 100 on a vanishing one; the multifrontal
// one stops on every non-positive pivot.
#include "modules/dynamics/flam.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/result_loops.hpp"
#include "fe/shell_result_loop.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/dynamics/eigen_solver.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXFLAM";

// CPU-time lines: label from column 11, the seconds from column 60.
void cpu_line(float &seconds, int32_t code, int32_t count = 0) { affcpu(seconds, 0, count, 11, 60, code); }

bool sparse() { return types::isolv != 0; }
// A skyline matrix held in memory (one block) rather than in blocks on its
// work file.
bool skyline_in_memory() { return types::isolv == 0 && matrix.nbloc == 1; }

// The element work and skyline tables of FLAM.
EigenModuleArrays module_arrays() {
    using namespace flam_m;
    return {kinte.view(), kloce.view(), keb.view(), kpb.view(), vcore.view(), vke.view(), vfe.view(),
            vdle.view(), vint.view(), vcone.view(), vkgs.view(), vkgi.view(), vtrav.view(), &kimapd};
}

// Number of element stress values of one load case.
int64_t case_stresses() { return int64_t{elem.nelt} * cont.nsig; }

// vfg := K^-1 vfg (operation 1) or its refinement (operation 2) with the
// factors in force.
void solve(int32_t operation) {
    using namespace flam_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse,
                   tab_mul::vaval.view());
}

// Factorisation of the stiffness side whose diagonal is vkgd, its blocks on
// the stiffness work file; the factors go to frigi word 2.
void factorise(int32_t stiffness_unit) {
    using namespace flam_m;
    factorise_shifted(module_arrays(), vkgd.view(), stiffness_unit, frigi.unit2, kRoutine);
    if (skyline_in_memory()) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

// The stiffness K into vkgd and the stiffness work file (the sparse path:
// tab_mul::vaval, the solver, and its copy pkp), with the forces of the
// non-zero prescribed values in vflim.
void assemble_stiffness(int32_t stiffness_unit) {
    using namespace flam_m;
    rgdt.icod = 2;
    assemble_global_matrix(module_arrays(), ElementSources{}, fint.unit, vflim.view(), vkgd.view(), vkgs.view(),
                           stiffness_unit, tab_mul::vaval.view());
    if (skyline_in_memory()) ecrit(stiffness_unit, 1, vkgs.view(), matrix.lbloc);
}

// The next record of both load-case files: the load vector into vfg in
// equation order, the initial stresses (when the case has some) into
// `stresses` (zero otherwise), the auxiliary element-load table into vefc.
void read_case(FView<double> stresses) {
    using namespace flam_m;
    for (int64_t i = 1; i <= case_stresses(); ++i) stresses(i) = 0.0;
    read_load_record(vfg.view(), kRoutine, stresses);
    read_load_table(vefc.view(), kRoutine);
    focond(vfg.view(), vfg.view(), model::kneq.view(), codl.ndlt);
}

// One record of the solution scratch file: the NEQ equation values of vfg,
// then the NCLT prescribed values.
void write_solution(int32_t unit) {
    BigEndianWriter w;
    for (int32_t i = 1; i <= reso.neq; ++i) w.put_r8(flam_m::vfg(i));
    for (int32_t i = 1; i <= cond.nclt; ++i) w.put_r8(model::vdimp(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

// Reads one record of the solution scratch file: the equation values into
// u and the prescribed values into p.
void read_solution(int32_t unit, FView<double> u, FView<double> p) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) gsterr(kRoutine, 9999, 1);
    BigEndianReader r(bytes);
    for (int32_t i = 1; i <= reso.neq; ++i)
        if (!r.get_r8(u(i))) gsterr(kRoutine, 9999, 1);
    for (int32_t i = 1; i <= cond.nclt; ++i)
        if (!r.get_r8(p(i))) gsterr(kRoutine, 9999, 1);
}

// The element stresses in vcoel of the state vfg, model::vdimp under option
// code icod: mode 1 adds them to the stresses there, mode 2 replaces them
// (starting from them in the elements that use them).
void stress_pass(int32_t icod, int32_t mode) {
    using namespace flam_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vfg.view(),
          none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), vefc.view(), mode, icod);
}

// The geometric stiffness of the case whose solution is in vfg (prescribed
// values in model::vdimp, initial stresses in vcoel) into vknld and frigi
// word 1 (sparse path: vavalm and its copy pmp); `state` the axial-force
// state of the bar families.
void assemble_geometric_stiffness(int32_t state) {
    using namespace flam_m;
    stress_pass(71, 2);
    for (int32_t i = 1; i <= reso.neq; ++i) vfg(i) = -vfg(i);
    for (int32_t i = 1; i <= cond.nclt; ++i) model::vdimp(i) = -model::vdimp(i);
    flam07.value = state;
    rgdt.icod = 222;
    ElementSources s;
    s.stresses = vcoel.view();
    s.nsig = cont.nsig;
    s.gather = true;
    s.equations = vfg.view();
    s.prescribed = model::vdimp.view();
    assemble_global_matrix(module_arrays(), s, fint.unit, FView<double>(), vknld.view(), vkgs.view(), frigi.unit1,
                           vavalm.view());
    if (skyline_in_memory()) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    if (sparse()) int_sol::getmpm(reso.neq, asse, pmp.view());
}

// Stiffness side := stiffness side + c Kg, unfactorised diagonal included.
void add_geometric_stiffness(double c, int32_t stiffness_unit) {
    using namespace flam_m;
    const int32_t neq = reso.neq;
    if (sparse()) {
        int_sol::somcsc(tab_mul::vaval.view(), vavalm.view(), c, neq);
        int_sol::somcsc(pkp.view(), pmp.view(), c, neq);
    } else {
        if (matrix.nbloc == 1) {
            lectur(stiffness_unit, 1, vkgs.view(), matrix.lbloc);
            lectur(frigi.unit1, 1, vmgs.view(), matrix.lbloc);
        }
        somme(vkgs.view(), vmgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, stiffness_unit, frigi.unit1, c);
        if (matrix.nbloc == 1) ecrit(stiffness_unit, 1, vkgs.view(), matrix.lbloc);
    }
    for (int32_t i = 1; i <= neq; ++i) vkgdz(i) += c * vknld(i);
}

// The second (variable) load case: K - Kg1 formed, the case solved with K,
// its geometric stiffness assembled.
void second_case(int32_t stiffness_unit, int32_t solution_unit, float &seconds) {
    using namespace flam_m;
    add_geometric_stiffness(-1.0, stiffness_unit);
    read_case(vcoel.view());
    // The prescribed values belong to the permanent case.
    for (int32_t i = 1; i <= cond.nclt; ++i) model::vdimp(i) = 0.0;
    if (sparse()) {
        // The solver's matrix is Kg1 since its assembly: K again.
        assemble_stiffness(stiffness_unit);
        factorise_shifted(module_arrays(), vkgd.view(), 0, frigi.unit2, kRoutine);
    } else if (matrix.nbloc == 1) {
        lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    }
    solve(1);
    solve(2);
    write_solution(solution_unit);
    cpu_line(seconds, 18);
    assemble_geometric_stiffness(2);
    cpu_line(seconds, 22);
}

ValproCall solver_call(double tol, double vd, int32_t nse, int32_t nvalp, int32_t niter) {
    using namespace flam_m;
    ValproCall c;
    c.vkgd = vkgdz.view();
    c.iufac = frigi.unit2;
    c.vmgd = vknld.view();
    c.iumas = frigi.unit1;
    c.vkgs = vkgs.view();
    c.vmgs = vmgs.view();
    c.keb = keb.view();
    c.kpb = kpb.view();
    c.kld = model::kld.view();
    subspace.hand_to(c);
    c.vtrav = vtrav.view();
    c.vkgdt = vkgd.view();
    c.ktrav = ktrav.view();
    c.neq = reso.neq;
    c.nse = nse;
    c.iumod = 0;
    c.vd = vd;
    c.tol = tol;
    c.nvalp = nvalp;
    c.niter = niter;
    c.isv = 0;
    c.vkgi = vkgi.view();
    c.vavalm = vavalm.view();
    c.vaval = tab_mul::vaval.view();
    return c;
}

// The state of the structure at the load factor lambda, rebuilt from the
// load-case file and the solution scratch file: equation values in vfg,
// prescribed values in model::vdimp, initial stresses in vcoel.  One case:
// lambda times the whole case.  Two: the first case plus lambda times the
// second, whose prescribed values are 0.
void load_state(double lambda, int32_t nchar, int32_t solution_unit) {
    using namespace flam_m;
    const int64_t nsc = case_stresses();
    const int32_t neq = reso.neq;
    for (int64_t i = 1; i <= nchar * nsc; ++i) vcoel(i) = 0.0;
    io_rewind(fchar.unit_vectors);
    read_load_record(vfg.view(), kRoutine, vcoel.view());
    io_rewind(solution_unit);
    if (nchar == 1) {
        for (int64_t i = 1; i <= nsc; ++i) vcoel(i) *= lambda;
        read_solution(solution_unit, vfg.view(), model::vdimp.view());
        for (int32_t i = 1; i <= neq; ++i) vfg(i) *= lambda;
        for (int32_t i = 1; i <= cond.nclt; ++i) model::vdimp(i) *= lambda;
        return;
    }
    read_load_record(vfg.view(), kRoutine, vcoel.at(nsc + 1));
    for (int64_t i = 1; i <= nsc; ++i) vcoel(i) += lambda * vcoel(nsc + i);
    read_solution(solution_unit, vkgd.view(), model::vdimp.view());
    read_solution(solution_unit, vfg.view(), vtrav.view());
    for (int32_t i = 1; i <= neq; ++i) vfg(i) = lambda * vfg(i) + vkgd(i);
}

// Page, results and result set of mode m (column a of vecpr, factor lambda).
void output_mode(int32_t m, int32_t a, int32_t nvalp, int32_t nchar, int32_t solution_unit, FView<double> zero) {
    using namespace flam_m;
    const double lambda = subspace.valp(a);
    const FView<double> shape = mode_vector(subspace.vecpr.view(), a);
    afflam(m, lambda, 21);
    afvalp(m, lambda, 11, 2);
    if (subspace.kconv(a) == 0) unconverged_mode_title();
    if (lambda < 0.0) {
        aftitr("FACTCHANEG", 11, 2, " ");
        aftitr("FACTCHANEG", 11, -2, " ");
        afflbl(2);
    }
    if (esexe.mexe != 0 && impr.impsol != 0)
        prsol(model::kdlnc.view(), zero, model::kneq.view(), shape, model::kimso.view(), ktrav.view());

    load_state(lambda, nchar, solution_unit);
    stress_pass(7, 1);
    if (esexe.mexe != 0 && impr.impcon != 0) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    FArray<double> none(1);
    Rgdt shells = rgdt;
    shells.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vfg.view(),
           none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           none.view(), vcoel.view(), none.view(), 0, shells);
    sorpmf(vcoel.view(), model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vcone.view());

    // The writers announce as many sets as there are modes.
    const int32_t nchar_saved = cchar.nchar;
    cchar.nchar = nvalp;
    ResultsHeader h;
    inihead(h);
    h.vtab(1) = to_real4(lambda);
    headen(h, 1, "BucklingLoad", m);
    for (int32_t i = 1; i <= reso.neq; ++i) shape(i) = -shape(i);
    soline(shape, zero, vcoel.view(), vtrav.view(), ktrav.view(), tabsp.view(), m);
    cchar.nchar = nchar_saved;
}

// The NVALP factors of smallest magnitude, in that order, numbered 1 to
// NVALP; a negative factor is flagged under its mode.  Returns the count of
// negative factors.
int32_t output_modes(int32_t nvalp, int32_t nchar, int32_t solution_unit) {
    const FView<double> valp = flam_m::subspace.valp.view();
    const FView<int32_t> kord = flam_m::subspace.kord.view();
    int32_t negative = 0;
    for (int32_t i = 1; i <= nvalp; ++i)
        if (valp(kord(i)) < 0.0) ++negative;
    FArray<double> zero = zero_prescribed_values();
    for (int32_t i = 1; i <= nvalp; ++i) output_mode(i, kord(i), nvalp, nchar, solution_unit, zero.view());
    if (nvalp > 0 && negative == nvalp)
        eigen_warning("aucun facteur de charge positif parmi les " + integer_text(nvalp) +
                          " trouves : donner un VD proche du facteur attendu ou un NVALP plus grand",
                      "no positive load factor among the " + integer_text(nvalp) +
                          " found: give a VD near the expected factor or a larger NVALP");
    return negative;
}

} // namespace

void exflam(double tol, int32_t stiffness_unit, int32_t &iverif, double vd, int32_t solution_unit, int32_t nse,
            int32_t nvalp, int32_t &niter) {
    using namespace flam_m;
    const int32_t neq = reso.neq, nchar = cchar.nchar;
    if (sparse()) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), neq, asse, kimapd);
    if (nchar != 1 && nchar != 2) ervali(kRoutine, "NCHAR", nchar);
    flam07.value = 0;
    if (typex.value != 1) return;

    wlig("e", " ");
    results_file_head("FLAM", 0);
    sores1("LINE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // The prescribed values of the model, which the passes below change.
    FArray<double> prescribed(std::max(cond.nclt, 1));
    for (int32_t i = 1; i <= cond.nclt; ++i) prescribed(i) = model::vdimp(i);
    float seconds = 0.0f;

    nolint.icod = 1;
    integration_data(vint.view(), kinte.view());

    assemble_stiffness(stiffness_unit);
    if (sparse()) int_sol::getmpm(neq, asse, pkp.view());
    for (int32_t i = 1; i <= neq; ++i) vkgdz(i) = vkgd(i);
    cpu_line(seconds, 11);
    factorise(stiffness_unit);
    cpu_line(seconds, 17);

    io_rewind(fchar.unit_vectors);
    io_rewind(fchar.unit_table);
    read_case(vcoel.view());
    if (cond.nclnz >= 1)
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vflim(i);
    solve(1);
    cpu_line(seconds, nchar == 1 ? 18 : 19);
    write_solution(solution_unit);
    assemble_geometric_stiffness(nchar == 1 ? 2 : 1);
    cpu_line(seconds, nchar == 1 ? 20 : 21);
    if (nchar == 2) second_case(stiffness_unit, solution_unit, seconds);

    // S = K - VD Kg (K - Kg1 - VD Kg2).  With one case, VD = 0 and the
    // skyline solver the factors of K serve as they stand.
    if (vd != 0.0) add_geometric_stiffness(-vd, stiffness_unit);
    if (vd != 0.0 || nchar == 2 || sparse()) {
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) = vkgdz(i);
        if (skyline_in_memory()) lectur(stiffness_unit, 1, vkgs.view(), matrix.lbloc);
        if (sparse()) int_sol::setmpm(neq, asse, pkp.view());
        factorise(stiffness_unit);
        cpu_line(seconds, nchar == 1 ? 23 : 24);
    }

    if (skyline_in_memory()) lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    ValproCall call = solver_call(tol, vd, nse, nvalp, niter);
    valpro(call);
    niter = call.niter;
    wlig("e", " ");
    cpu_line(seconds, 14, niter);
    wlig("e", " ");

    const int32_t negative = output_modes(nvalp, nchar, solution_unit);
    if (negative > 0 && iverif != 0) {
        wlig("e", " ");
        wlig("e", "     Il y a des facteurs de charge negatifs :");
        wlig("e", "  ---> pas de verification");
        wlig("e", " ");
        iverif = 0;
    } else if (iverif != 0 && nvalp >= 1) {
        VerifCall check = verif_call(call, stiffness_unit);
        verif(check);
        cpu_line(seconds, 15);
    }
    verlec();
    for (int32_t i = 1; i <= cond.nclt; ++i) model::vdimp(i) = prescribed(i);
}

} // namespace voran
