// Module CVCR, the computation: one assembly and factorisation of the
// stiffness (or its factors read back), then secant iterations on the
// out-of-balance force of the layer laws until the displacement correction
// falls below TOL times the displacements.
//
// Point arrays (vcoel stresses, vdef strains, vcoini initial stresses): a
// block of `cont` word 1 values per element, `pdg` word 1 components a
// point (xx, yy, xy, zz in 2D; xx, yy, zz, xy, yz, xz in 3D).
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/char.hpp"
#include "modules/concrete/pavement/cvcr.hpp"
#include "modules/concrete/pavement/cvcr_laws.hpp"
#include "modules/concrete/pavement/cvcr_options.hpp"
#include "modules/concrete/pavement/cvcr_viscous.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr const char *kRoutine = "EXCVCR";

bool listing_apart() { return eclav.screen != esexe.listing_unit; }

void both(std::string_view fmt) {
    fwrite(eclav.screen, fmt);
    if (listing_apart()) fwrite(esexe.listing_unit, fmt);
}

void resou_cvcr(int32_t iopt, FView<double> rhs) {
    using namespace cvcr_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), rhs, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse, tab_mul::vaval.view());
}

void assemble_stiffness() {
    using namespace cvcr_m;
    rgdt.icod = 2;
    if (types::isolv == 0) {
        assemble_symmetric_skyline({kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim},
                                   rgdt.icod);
        return;
    }
    const int32_t mode = cond.nclnz >= 1 ? 1 : 0;
    FArray<double> none(1);
    FView<double> forces = cond.nclnz >= 1 ? vflim.view() : none.view();
    const AssemblyModel m = whole_model_sources(kinte.view(), none.view());
    AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, none.view(), none.view());
    int_sol::asscsc(rgdt, asse, m, mode, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(), forces);
}

// A stored file of another model is refused before its values are read.
[[noreturn]] void foreign_file(std::string_view file) {
    print_empty_line();
    print_message(" **** CVCR : " + std::string(file) + " : enregistrement d'un autre modele ****");
    print_message(" **** CVCR: " + std::string(file) + ": record of another model ****");
    ervali(kRoutine, "NEQ", reso.neq);
}

// The diagonal, the forces of the prescribed values when this model has
// some and nothing more: every record is checked before one is decoded.
void read_stored_stiffness() {
    using namespace cvcr_m;
    std::vector<unsigned char> diagonal, forces, extra;
    const std::size_t size = std::size_t(reso.neq) * 8;
    bool ok = io_read_record(frigi.unit4, diagonal) == IO_OK && diagonal.size() == size;
    if (ok && cond.nclnz > 0) ok = io_read_record(frigi.unit4, forces) == IO_OK && forces.size() == size;
    if (ok) ok = io_read_record(frigi.unit4, extra) != IO_OK;
    if (!ok) foreign_file("IRG");
    BigEndianReader d(diagonal, frigi.unit4);
    for (int32_t i = 1; i <= reso.neq; ++i) d.get_r8(vkgd(i));
    if (cond.nclnz > 0) {
        BigEndianReader f(forces, frigi.unit4);
        for (int32_t i = 1; i <= reso.neq; ++i) f.get_r8(vflim(i));
    }
    if (matrix.nbloc == 1) lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

void store_stiffness() {
    using namespace cvcr_m;
    BigEndianWriter w;
    w.put_i4(matrix.lbloc);
    if (io_write_record(frigi.unit4, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
    write_real_record(frigi.unit4, vkgd.view(), reso.neq, kRoutine);
    if (cond.nclnz > 0) write_real_record(frigi.unit4, vflim.view(), reso.neq, kRoutine);
    if (matrix.nbloc == 1) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

void element_pass(int32_t icod, FView<double> u, FView<double> target) {
    using namespace cvcr_m;
    FArray<double> none(1);
    // The module keeps no element state: the nodal extrapolation of the
    // non-linear models (the granular layers' 83 among them) reads a second
    // set of point values after cont(1) entries of the state and may write a
    // nodal indicator after 2 cont(1); it finds zeros in a block of its own.
    FArray<double> state(2 * int64_t{cont.nsig} + std::max(elem.nnel, 27));
    state.fill(0.0);
    rgdt.icod = icod;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), u, none.view(), 0,
          fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), state.view(), target,
          none.view(), 0, icod);
}

// Forces of element stresses (code 9 at the nodes, 91 at the points) added
// into vtrav.
void stress_forces(int32_t icod, FView<double> stresses) {
    using namespace cvcr_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    assemf2(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
            model::vprop, kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(), vtrav.view(),
            vcone.view(), none.view(), stresses, none.view(), fint, none.view(), model::krepn, model::vrepv, icod);
}

// The fixed-stiffness iterations contract when the flat-rate modulus of
// each visco-elastic group (real property 2, the matrix's Young's modulus)
// is above the steepest slope of its law along the line (the modulus of a
// point on its own strain; below it the iterations may still contract,
// through the equilibrium of the points, but need not): the groups whose
// modulus is below it are named with the modulus that makes them contract.
void needed_moduli_notice(int32_t nlign) {
    using namespace cvcr_m;
    const int32_t npoints = 3 * nlign;
    if (npoints > vabsci.size()) return;
    bool first = true;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t law = model::kprop(int64_t{g - 1} * elem.ncg + 1);
        if (law < 102 || law > 104) continue;
        const int64_t offset = int64_t{g - 1} * (elem.ncm + elem.nprel);
        const double modulus = model::vprop(offset + 2);
        const double needed = steepest_slope(law, model::vprop, offset, vabsci.view(), npoints);
        if (!(modulus < needed)) continue;
        if (first) wlig("l+e", " ");
        first = false;
        wlig("l+e", fformat1("(A,I5,A,I4,A,1P,E12.4,A,E12.4)", " CVCR : groupe", g, ", loi", law,
                             " : module forfaitaire", modulus, " sous la plus forte pente de la loi sur la ligne",
                             needed));
        wlig("l+e", fformat1("(A,I5,A,I4,A,1P,E12.4,A,E12.4)", " CVCR: group", g, ", law", law, ": flat-rate modulus",
                             modulus, " below the steepest slope of the law along the line", needed));
        const char *fr = "       les iterations a rigidite fixe se contractent avec un module d'au moins";
        const char *en = "       the fixed-stiffness iterations contract with a modulus of at least";
        wlig("l+e", fformat1("(A,1P,E12.4)", fr, needed));
        wlig("l+e", fformat1("(A,1P,E12.4)", en, needed));
    }
}

void non_convergence_notice() {
    wlig("l+e", " ");
    for (const char *dest : {"e", "l"}) {
        const int32_t unit = dest[0] == 'e' ? eclav.screen : esexe.listing_unit;
        fwrite(unit, "(5X,70('*'))");
        aftitr("CVCRVRMSG7", 6, dest[0] == 'e' ? -1 : 1, " ");
        fwrite(unit, "(5X,70('*'))");
    }
    wlig("l+e", " ");
}

} // namespace

// ---------------------------------------------------------------------------
// State file of IRCA: the accumulated solution and the right-hand side about
// to be solved, NDLT 8-byte reals each.

std::string state_file_name() {
    const std::string study(trim_right(etumo.study())), model_name(trim_right(etumo.model()));
    const std::string stem = fixed(study + osclc.cpar1() + model_name + osclc.cpar1(), 48);
    return std::string(trim(fixed(std::string(trim_right(stem)) + "memincr", 48)));
}

namespace {

int32_t open_state_file(const std::string &name) {
    int32_t unit = 0;
    ficop(name, "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
    return unit;
}

// Both records are read and checked before either array is touched.
void read_state_file(const std::string &name) {
    using namespace cvcr_m;
    if (!std::filesystem::exists(name)) stop_with_text("EXCVCR : fichier " + name + " absent / file missing");
    int32_t unit = open_state_file(name);
    // The state of an earlier run: its reals are checked as a named file's.
    io_refuse_non_finite_reals(unit);
    std::vector<unsigned char> first, second;
    const std::size_t size = std::size_t(codl.ndlt) * 8;
    const bool ok = io_read_record(unit, first) == IO_OK && io_read_record(unit, second) == IO_OK &&
                    first.size() == size && second.size() == size;
    if (!ok) {
        ficclo(unit);
        foreign_file(name);
    }
    BigEndianReader a(first, unit), b(second, unit);
    for (int32_t i = 1; i <= codl.ndlt; ++i) a.get_r8(vu(i));
    for (int32_t i = 1; i <= codl.ndlt; ++i) b.get_r8(vtrav(i));
    ficclo(unit);
}

void write_state_file(const std::string &name) {
    using namespace cvcr_m;
    int32_t unit = 0;
    open_output(kRoutine, name, "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
    write_real_record(unit, vu.view(), codl.ndlt, kRoutine);
    write_real_record(unit, vtrav.view(), codl.ndlt, kRoutine);
    ficclo(unit);
}

// Shear components of every point halved: engineering to tensor strains.
void halve_shears(FView<double> vdef) {
    const int32_t first = codl.ndim == 2 ? 3 : 4, last = codl.ndim == 2 ? 3 : 6;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= pdg.npoints; ++p)
            for (int32_t k = first; k <= last; ++k)
                vdef(int64_t{e - 1} * cont.nsig + int64_t{p - 1} * pdg.ncomp + k) *= 0.5;
}

} // namespace

void socvcr(FView<double> values, int32_t n) {
    using namespace cvcr_m;
    const bool sequential = fadres.ipresu == 1;
    const int32_t ndlt = codl.ndlt;
    if (n == 1 && sequential) resu_int_record(std::max(cchar.nchar, 1));
    complete_nodal_vector(vu.view(), model::vdimp.view(), model::kneq.view(), vtrav.view(), ndlt);
    if (cond.nrep > 0) trafor(vtrav.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    FArray<float> buffer(std::max<int64_t>(tabsp.size(), 1));
    if (sequential) resu_real_table("DEPLA", vtrav.view(), ndlt);
    if (n == 1) pargrp(vtrav.view(), buffer.view(), ktrav.view(), 0, 1);
    if (sequential) {
        const int64_t count = int64_t{elem.nelt} * cont.nsig;
        if (count > INT32_MAX) gsterr("SOCVCR", 9999, 1);
        resu_real_table("CONTR", values, static_cast<int32_t>(count));
    }
    if (cont.nsig > 0 && (n == 1 || n == 2)) siggrp(values, buffer.view(), n == 1 ? 1 : 8);
}

bool excvcr(int32_t nlign, int32_t nitera, double tol, int32_t isor, int32_t icpu) {
    using namespace cvcr_m;
    if (typex.value != 1) return true;
    const bool state_file = indar.irca == 1 || indar.irca == -1;
    const std::string state_name = state_file ? state_file_name() : std::string();
    if (state_file) {
        fwrite(esexe.listing_unit, "(/,' Fichier d''etat (IRCA) : ',A)", state_name);
        fwrite(esexe.listing_unit, "(' State file (IRCA): ',A,/)", state_name);
        if (indar.irca == -1) check_output(kRoutine, state_name);
    }
    if (icpu > 0) wlig("e", " ");
    pdg = codl.ndim == 2 ? Pdg{4, 9} : Pdg{6, 27};
    const int32_t neq = reso.neq, ndlt = codl.ndlt, nelt = elem.nelt;
    const int64_t half = int64_t{nelt} * cont.nsig;

    sores1("LINE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("CVCR", 0);
    ResultsHeader header;
    inihead(header);
    integration_data(vint.view(), kinte.view());

    float seconds = 0.0f;
    if (line.irg != 0) {
        read_stored_stiffness();
    } else {
        assemble_stiffness();
        if (icpu > 0) affcpu(seconds, 0, 0, 5, 50, 6);
        resou_cvcr(0, vtrav.view());
        // Only skyline factors are stored (IRG = 1 reads them back).
        if (line.sig == 1 && types::isolv == 0) store_stiffness();
        if (icpu > 0) affcpu(seconds, 0, 0, 5, 50, 7);
    }

    // The load case and its initial stresses.
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    sigz.initial_stress = read_load_record(vfg.view(), kRoutine, vcoini.view());
    if (sigz.initial_stress != 0) {
        for (int64_t i = 1; i <= half; ++i) vcoini(half + i) = vcoini(i);
        stress_forces(9, vcoini.view());
    }

    int32_t iter = 0;
    double dsmax = 0.0, smax = 0.0;
    aiguil(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, model::ktype, vdef.view(), nlign,
           dsmax, smax, vabsci.view(), vcombi.view(), iter);
    nolint.icod = 1;
    element_pass(73, vu.view(), vcoini.view());
    element_pass(73, vu.view(), vcoini.at(half + 1));

    if (indar.irca == 1) {
        read_state_file(state_name);
    } else {
        for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) += vfg(i);
    }

    both("(/,'      RANG DE        VALEUR MAXI DES       VALEUR MAXI DE',/,"
         "'    L''ITERATION    DEPLACEMENTS LIBRES    LEURS INCREMENTS',/,"
         "'                    ET DES CONTRAINTES',/)");

    const bool plane = codl.ndim == 2;
    bool converged = true;
    for (;;) {
        ++iter;
        if (indar.irca == -1) write_state_file(state_name);
        focond(vtrav.view(), vtrav.view(), model::kneq.view(), ndlt);
        resou_cvcr(1, vtrav.view());
        resou_cvcr(2, vtrav.view());
        if (icpu > 1) affcpu(seconds, iter, 0, 5, 50, 8);
        double maxu = 0.0, maxdu = 0.0;
        for (int32_t i = 1; i <= neq; ++i) {
            vu(i) += vtrav(i);
            maxu = std::max(maxu, std::fabs(vu(i)));
            maxdu = std::max(maxdu, std::fabs(vtrav(i)));
        }
        nolint.icod = 1;
        element_pass(711, vu.view(), vdef.view());
        if (plane && model::kprop(int64_t{model::kpgre(1) - 1} * elem.ncg + 3) == 1)
            for (int32_t e = 1; e <= nelt; ++e)
                for (int32_t p = 1; p <= pdg.npoints; ++p)
                    vdef(int64_t{e - 1} * cont.nsig + int64_t{p - 1} * pdg.ncomp + 3) *= 2.0;
        aiguil(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, model::ktype, vdef.view(),
               nlign, dsmax, smax, vabsci.view(), vcombi.view(), iter);
        for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = 0.0;
        stress_forces(91, vcoel.view());
        for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) += vfg(i);
        if (icpu > 1) wlig("e", " ");
        const char *row = "(6X,I5,12X,D13.6,9X,D13.6,/,23X,D13.6,9X,D13.6,/)";
        fwrite(eclav.screen, row, iter, maxu, maxdu, smax, dsmax);
        if (listing_apart()) fwrite(esexe.listing_unit, row, iter, maxu, maxdu, smax, dsmax);
        if (maxdu >= 100.0) needed_moduli_notice(nlign);
        if (maxdu >= 100.0)
            cvcr_stop({"", "VOTRE CALCUL DIVERGE. LES MODULES FORFAITAIRES QUE VOUS AVEZ CHOISIS DANS LES COUCHES "
                           "VISCOELASTIQUES OU ELASTIQUES NON LINEAIRES SONT SANS DOUTE TROP FAIBLES.",
                       ""});
        if (icpu > 1) affcpu(seconds, iter, 0, 5, 50, 39);
        if (iter == 1) continue;
        const bool open = maxu > 1e-15 && maxdu > tol * maxu;
        if (open && iter < nitera) continue;
        // Past NITERA (or at it) with the increments still above TOL.
        converged = !open;
        if (!converged) {
            non_convergence_notice();
            needed_moduli_notice(nlign);
        }
        break;
    }

    if (icpu == 1) {
        wlig("e", " ");
        affcpu(seconds, 1, 0, 5, 50, 4);
        wlig("e", " ");
    }
    aficas(1, 1, 0);
    afflbl(2);
    aftitr("VECDEPLACE", 46, 4, "-");
    afflbl(2);
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vu.view(), model::kimso.view(), ktrav.view());

    if (isor == 1) enupq(vcoel.view(), vcoini.view(), model::kpgre, model::kprop, model::vprop, vdef.view(), nlign);
    nolint.icod = 1;
    element_pass(72, vu.view(), vcoel.view());
    print_element_groups(vcoel.view(), vcont.view(), ktrav.view());

    cchar.nchar = isor == 1 ? 4 : 2;
    headen(header, 1, "LoadingCase", 1);
    socvcr(vcoel.view(), 1);
    cchar.nchar = 1;

    halve_shears(vdef.view());
    element_pass(72, vu.view(), vdef.view());
    socvcr(vdef.view(), 2);
    if (isor == 1) {
        element_pass(72, vu.view(), vcoini.view());
        element_pass(72, vu.view(), vcoini.at(half + 1));
        socvcr(vcoini.view(), 3);
        socvcr(vcoini.at(half + 1), 4);
    }

    verlec();
    if (types::isolv != 0 && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) {
                ficclo(*unit);
                *unit = 0;
            }
    return converged;
}

} // namespace voran
