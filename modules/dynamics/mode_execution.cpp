// Module MODE, the execution: K and M assembled in one storage layout (the
// skyline profile, or the compressed columns of the multifrontal solver),
// every diagonal mass raised to at least 1e-20 of the largest, then the
// count of the eigenvalues below VD (INDIC 1) or the factorisation of
// K - VD M and the subspace iteration (INDIC 2).
//
// The skyline factorisations accept negative pivots, on which the count and
// a shift above the lowest eigenvalue rely; a pivot that vanishes (VD at an
// eigenvalue, or VD = 0 on a structure free to move) stops the run with
// message 100.  The multifrontal solver is a Cholesky one: there every
// non-positive pivot stops the run.
//
// Unfactorised matrices the eigen solver and the Sturm check reload: K - VD M
// on stiffness file 1 (frigi word 1), M on the mass file (fmasse); the
// factor blocks go to stiffness file 2 (frigi word 2).
#include "modules/dynamics/mode.hpp"

#include "fe/crout.hpp"
#include "fe/element_matrices.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/listing.hpp"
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
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// The integration data of every element for option code icod (1 the
// stiffness pass, 11 the mass pass) on `unit`.
void integration_file(int32_t icod, int32_t unit) {
    using namespace mode_m;
    rgdt.icod = icod;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(), unit,
           pint.lpint, fint.nrec_block, icod);
}

// The element work and skyline tables of MODE.
EigenModuleArrays module_arrays() {
    using namespace mode_m;
    return {kinte.view(), kloce.view(), keb.view(), kpb.view(), vcore.view(), vke.view(), vfe.view(),
            vdle.view(), vint.view(), vcone.view(), vkgs.view(), vkgi.view(), vtrav.view(), &kimapd};
}

// One global matrix over the elements with option code rgdt.icod, with
// `stresses` (nsig values per element, 0 for none) handed to the elements.
void assemble(int32_t fint_unit, FView<double> stresses, int32_t nsig, FView<double> vdiag, FView<double> vupper,
              int32_t block_unit, FView<double> values) {
    ElementSources s;
    s.stresses = stresses;
    s.nsig = nsig;
    assemble_global_matrix(module_arrays(), s, fint_unit, FView<double>(), vdiag, vupper, block_unit, values);
}

void factorise(FView<double> diagonal, int32_t unit_in, int32_t unit_out) {
    factorise_shifted(module_arrays(), diagonal, unit_in, unit_out, "EXMODE");
}

// Every diagonal mass below 1e-20 of the largest is raised to that floor,
// so that no equation is without mass.
void mass_floor() {
    using namespace mode_m;
    const int32_t neq = reso.neq;
    double largest = 0.0;
    for (int32_t i = 1; i <= neq; ++i) largest = std::max(largest, vmgd(i));
    const double floor = 1e-20 * largest;
    for (int32_t i = 1; i <= neq; ++i)
        if (vmgd(i) < floor) vmgd(i) = floor;
    if (types::isolv == 0) return;
    for (int32_t i = 1; i <= neq; ++i) vavalm(kimapd(i, 1)) = vmgd(i);
    int_sol::setdmp(neq, asse, vmgd.view(), kimapd);
    int_sol::getmpm(neq, asse, pmp.view());
}

// K := K + c M on the skyline path (both triangles, the blocks through their
// files) and the diagonal.
void shift_skyline(double c) {
    using namespace mode_m;
    somme(vkgs.view(), vmgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, frigi.unit1, fmasse.unit, c);
    for (int32_t i = 1; i <= reso.neq; ++i) vkgd(i) = vkgd(i) + c * vmgd(i);
}

// INDIC 1: the number of eigenvalues below VD, the negative pivots of
// K - VD M.
void count_below_shift(double c, float &seconds) {
    using namespace mode_m;
    const int32_t neq = reso.neq;
    shift_skyline(c);
    factorise(vkgd.view(), frigi.unit1, frigi.unit1);
    int32_t nneg = 0;
    for (int32_t i = 1; i <= neq; ++i)
        if (vkgd(i) < 0.0) ++nneg;
    const std::string label = vocabulary_text("NBVALPRINF");
    afflbl(1);
    fwrite(esexe.listing_unit, "(/,10X,1P,A,E12.5, ' =',I3,/)", label, mode.vd, nneg);
    wlig("e", " ");
    fwrite(eclav.screen, "(/5X,1P,A,E12.5, ' =',I3,/)", label, mode.vd, nneg);
    affcpu(seconds, 0, 0, 5, 50, 16);
    wlig("e", " ");
}

ValproCall solver_call(int32_t neq, int32_t nse, int32_t iunit) {
    using namespace mode_m;
    ValproCall c;
    c.vkgd = vkgd.view();
    c.iufac = frigi.unit2;
    c.vmgd = vmgd.view();
    c.iumas = fmasse.unit;
    c.vkgs = vkgs.view();
    c.vmgs = vmgs.view();
    c.keb = keb.view();
    c.kpb = kpb.view();
    c.kld = model::kld.view();
    subspace.hand_to(c);
    c.vtrav = vtrav.view();
    c.vkgdt = vkgdt.view();
    c.ktrav = ktrav.view();
    c.neq = neq;
    c.nse = nse;
    c.iumod = iunit;
    c.vd = mode.vd;
    c.tol = mode.tol;
    c.nvalp = mode.nvalp;
    c.niter = mode.niter;
    c.isv = mode.isv;
    c.vkgi = vkgi.view();
    c.vavalm = vavalm.view();
    c.vaval = tab_mul::vaval.view();
    return c;
}

// INDIC 2: K - VD M factorised, the subspace iteration, the output of the
// modes and the Sturm check.
void solve_eigenproblem(int32_t neq, int32_t nse, int32_t iunit, double c, double total_mass, float &seconds) {
    using namespace mode_m;
    const bool sparse = types::isolv != 0;
    // The unfactorised triangles of a matrix held in memory go to their
    // files, from which the eigen solver and the Sturm check reload them.
    if (!sparse && matrix.nbloc == 1) {
        ecrit(fmasse.unit, 1, vmgs.view(), matrix.lbloc);
        ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    }
    if (mode.vd != 0.0) {
        if (!sparse) {
            shift_skyline(c);
            if (matrix.nbloc == 1) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
        } else {
            int_sol::somcsc(tab_mul::vaval.view(), vavalm.view(), c, neq);
            int_sol::somcsc(pkp.view(), pmp.view(), c, neq);
            for (int32_t i = 1; i <= neq; ++i) vkgd(i) = tab_mul::vaval(kimapd(i, 1));
        }
    }
    // The sparse solver's storage holds M since the mass assembly.
    if (sparse) {
        int_sol::setmpm(neq, asse, pkp.view());
        int_sol::setdmp(neq, asse, vkgd.view(), kimapd);
    }
    for (int32_t i = 1; i <= neq; ++i) vkgdt(i) = vkgd(i);
    factorise(vkgdt.view(), frigi.unit1, frigi.unit2);
    affcpu(seconds, 0, 0, 5, 50, 13);

    if (mode.isv > 0) write_eigenmode_header(iunit, total_mass, mode.nvalp);
    ValproCall call = solver_call(neq, nse, iunit);
    valpro(call);
    mode.niter = call.niter;
    wlig("e", " ");
    affcpu(seconds, 0, mode.niter, 5, 50, 14);

    SubspaceArrays &s = subspace;
    somode(mode.nvalp, s.kord.view(), s.valp.view(), s.vecpr.view(), vtrav.view(), ktrav.view(), tabsp.size());
    print_modes(mode.nvalp, s.kord.view(), s.valp.view(), s.vecpr.view(), s.kconv.view(), ktrav.view());

    if (mode.iverif != 0 && mode.nvalp >= 1) {
        VerifCall check = verif_call(call, frigi.unit1);
        verif(check);
        affcpu(seconds, 0, 0, 5, 50, 15);
    }
    wlig("e", " ");
    verlec();
}

} // namespace

void exmode(int32_t neq, int32_t nse, int32_t iunit) {
    using namespace mode_m;
    if (types::isolv != 0) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), neq, asse, kimapd);
    if (typex.value != 1) return;

    wlig("e", " ");
    results_file_head("MODE", 0);
    sores1("MODE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    const double c = -mode.vd;
    float seconds = 0.0f;

    // Stiffness, with the geometric stiffness of the initial stresses under
    // option INI.
    integration_file(1, fint.unit);
    rgdt.icod = 2;
    int32_t nsig = 0, stress_rule = nolint.icod;
    if (frep.read_unit > 0) {
        nsig = cont.nsig;
        fresh_array(vcoeli, int64_t{nsig} * elem.nelt);
        fresh_array(vcone, nsig);
        int64_t jcoel = 0;
        int32_t rule = 0;
        relico(vcoeli.view(), jcoel, rule, nsig, elem.nelt, frep.read_unit);
        if (rule == 0) {
            rule = 1;
            eigen_warning("le fichier de reprise ne donne pas la regle de ses contraintes : celle de la rigidite",
                          "the restart file does not record the rule of its stresses: the stiffness rule is taken");
        }
        // The elements place the stresses on the points of their rule.
        nolint.icod = rule;
        rgdt.icod = 223;
    } else {
        fresh_array(vcoeli, 1);
        fresh_array(vcone, 1);
    }
    assemble(fint.unit, vcoeli.view(), nsig, vkgd.view(), vkgs.view(), frigi.unit1, tab_mul::vaval.view());
    nolint.icod = stress_rule;
    if (types::isolv != 0) int_sol::getmpm(neq, asse, pkp.view());
    affcpu(seconds, 0, 0, 5, 50, 11);

    // Mass, and the total mass of the structure.
    integration_file(11, fint.unit2);
    double total_mass = 0.0;
    {
        Fint source = fint;
        source.unit = fint.unit2;
        masse(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::kneq, kinte.view(), source, kloce.view(), vcore.view(), vke.view(), vint.view(),
              total_mass);
    }
    if (esexe.mexe == 2) {
        afvalr("MASSESTRUC", total_mass, 55, 11);
        afflbl(3);
    }
    rgdt.icod = codl.ndln == 1 ? 4 : 3;
    FArray<double> none(1);
    assemble(fint.unit2, none.view(), 0, vmgd.view(), vmgs.view(), fmasse.unit, vavalm.view());
    mass_floor();
    affcpu(seconds, 0, 0, 5, 50, 12);

    if (mode.indic == 1)
        count_below_shift(c, seconds);
    else
        solve_eigenproblem(neq, nse, iunit, c, total_mass, seconds);

    vcoeli.deallocate();
    vcone.deallocate();
}

void relico(FView<double> v, int64_t &jcoel, int32_t &rule, int32_t nstr, int32_t nelt, int32_t iunit) {
    std::vector<unsigned char> bytes;
    for (int32_t k = 1; k <= 4; ++k)
        if (io_read_record(iunit, bytes) != IO_OK) msg400("REMODE", iunit, 4);
    jcoel = int64_t{nstr} * nelt;
    BigEndianReader r(bytes, iunit);
    int32_t jcoel1 = 0;
    if (!r.get_i4(jcoel1)) msg400("REMODE", iunit, 4);
    // The table of another model (another count) does not fit this one.
    if (jcoel1 != jcoel) {
        affipi("JCOEL", static_cast<int32_t>(std::min<int64_t>(jcoel, INT32_MAX)), 3);
        affipi("JCOEL1", jcoel1, 3);
        msgerr("REMODE", 312, 1, 9999);
    }
    for (int64_t i = 1; i <= jcoel; ++i)
        if (!r.get_r8(v(i))) msg400("REMODE", iunit, 4);
    // The rule of the values' points follows them, except in the files of
    // earlier versions, whose record ends here.
    rule = 0;
    if (r.remaining() == 0) return;
    if (r.remaining() != 4 || !r.get_i4(rule) || (rule != 1 && rule != 11)) msg400("REMODE", iunit, 4);
}

void write_eigenmode_header(int32_t iunit, double total_mass, int32_t nvalp) {
    write_real_record(iunit, FView<double>(&total_mass, 1), 1, "EXMODE");
    BigEndianWriter w;
    w.put_i4(nvalp);
    if (io_write_record(iunit, w.bytes()) != IO_OK) gsterr("EXMODE", 9999, 1);
}

void lecmod(FView<double> v, int32_t n, int32_t iunit) {
    std::vector<unsigned char> bytes;
    if (io_read_record(iunit, bytes) != IO_OK || bytes.size() != static_cast<std::size_t>(n) * 8)
        msg400("LECMOD", iunit, 4);
    BigEndianReader r(bytes, iunit);
    for (int32_t i = 1; i <= n; ++i) r.get_r8(v(i));
}

} // namespace voran
