// Module MPNL, non-linear thermo-poro-mechanics in time: the driver and the
// decoding of its method code.
//
// The driver numbers the equations as MPLI does (the unknowns beyond the
// displacements of the non-corner nodes of the mixed P2/P1 elements are
// prescribed to 0), reads the four header records, sizes the work arrays of
// mpnl_m and plans the skyline matrix, non-symmetric for the Newton family
// of methods (meth word 1 = 3), before the time stepping exmpnl runs.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/group_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kDriver = "BLMPNL";

// The fixed texts of the iterative methods, written on the listing in French
// whatever the language of the run: two blank lines, the scheme, a blank
// line, the algorithm from column 21 and its details from column 23.
void write_method_text(int32_t code, double qmax) {
    const int u = esexe.listing_unit;
    const char *algorithm = code == 11 ? "* ALGORITHME:"
                            : code / 10 == 3 || code == 3 ? "* ALGORITHME de Newton:"
                                                          : "* ALGORITHME du point fixe:";
    fwrite(u, "(//20X,'* SCHEMA implicite;'//20X,A)", std::string(algorithm));
    std::vector<std::string> details;
    const bool tangent = code == 3 || code == 31 || code == 32;
    const std::string matrix_line = tangent ? "     - calcul de la matrice tangente;" : "     - calcul de la matrice;";
    if (code == 11) {
        details = {"** methode des contraintes initiales (poro-plasticite);",
                   "** rigidite dependant de la solution (elasticite ou permeabilite non lineaire);",
                   "** calcul de la matrice a chaque pas de temps."};
    } else if (code == 2 || code == 3) {
        details = {"** la matrice est constante dans le pas de temps."};
    } else if (code == 21 || code == 31) {
        details = {"** la matrice est constante dans le pas de temps tant",
                   "   que le taux de convergence est inferieur a 1;",
                   "** si le taux de convergence est superieur a 1 alors:",
                   "     - retour a l'iteration precedente;",
                   matrix_line,
                   "     - poursuite du calcul."};
    } else {
        const std::string q = fformat1("(F5.2)", qmax);
        details = {"** la matrice est constante dans le pas de temps tant",
                   "   que le taux de convergence est inferieur a " + q + ";",
                   "** si le taux de convergence est compris entre " + q};
        if (code == 22) {
            details.push_back("   et 1 alors la matrice est recalculee pour les");
            details.push_back("   iterations suivantes;");
        } else {
            details.push_back("   et 1 alors la matrice tangente est recalculee pour");
            details.push_back("   les iterations suivantes;");
        }
        for (const char *line : {"** si le taux de convergence est superieur a 1 alors:",
                                 "     - retour a l'iteration precedente;"})
            details.push_back(line);
        details.push_back(matrix_line);
        details.push_back("     - poursuite du calcul.");
    }
    for (const std::string &line : details) fwrite(u, "(22X,A)", line);
}

void allocate_mpnl_arrays(int32_t npas1) {
    using namespace mpnl_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, n1 = npas1;
    const int64_t c1 = cont.nsig, c2 = cont.ncomp, nv = vnli.per_element, ncs = condt.nset, nlc = cchar.nchar;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, 3 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte1, 2 * nelt);
    fresh_array(kinte2, 2 * nelt);
    for (FArray<double> *a : {&vut, &vui, &vdu, &vpt, &vpi, &vfg}) fresh_array(*a, ndlt);
    if (nlc > 0) fresh_array(vft, 2 * n1 * nlc);
    else vft.deallocate();
    // vtemps, the time table, is read by the driver before the others.
    fresh_array(ktrav, std::max({ncs * n1, c1 * nelt, ndlt}));
    fresh_array(vkgd, ndlt);
    if (ncs > 0) fresh_array(vcond, 2 * n1 * ncs);
    else vcond.deallocate();
    fresh_array(vcont, nnt * c2);
    fresh_array(vcoel, c1 * nelt);
    fresh_array(vcone, c1);
    fresh_array(ksre, n1);
    ksre.fill(1);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vtrav, std::max({2 * ndlt, nv * nelt, 2 * n1, 2 * c1 * nelt}));
    fresh_array(vnl1, nv * nelt);
    for (FArray<double> *a : {&vpr, &vre, &vrr}) fresh_array(*a, ndlt);
    fresh_array(vnoli, nv);
    for (FArray<double> *a : {&vdimi, &vddim, &vck, &vun}) fresh_array(*a, ndlt);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, c1 * nelt, ndlt}));
}

void open_mpnl_work_files() {
    close_units_of_the_previous_module();
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = fint.unit2 = 0;
    if (fint.nrect != 0) {
        fictrv(3, fint.unit);
        fictrv(3, fint.unit2);
    }
}

// IMET1 31 and 32 rebuild the tangent matrix (option code 21) after a slow
// iteration; family 46 computes no tangent of its own (its elements take
// code 2's linear matrix, the initial-stress method): such a model is
// refused with the first group of the family, before anything is computed.
void refuse_tangent_of_family46(int32_t imet1) {
    if (imet1 != 31 && imet1 != 32) return;
    for_each_group_family([&](int32_t g, int32_t f, int32_t e) {
        if (f != 46) return;
        print_empty_line();
        afqcq("LECPROPGR", fixed(fformat1("(I7)", g), 10), " ", 7);
        const std::string type(trim_right(model::ktype(e)));
        print_message(MessageLine(" **** " + message_text("MPNLTANG46")) << " (" + type + ") ****");
        ervali(kDriver, "IMET1", imet1);
    });
}

// The work files and the restart files of the module: a later module may
// write again the file this one wrote, and each open file holds a unit.
void close_mpnl_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &fint.unit, &fint.unit2, &frep.read_unit, &frep.write_unit})
        if (*unit != 0) ficclo(*unit);
}

} // namespace

namespace mpnl_m {
void release() {
    for (FArray<int32_t> *a : {&kloce, &kinte1, &kinte2, &ktrav, &ksre, &keb, &kpb}) a->deallocate();
    for (FArray<double> *a : {&vcore, &vke,  &vfe,   &vdle, &vint, &vut,  &vui,   &vdu,   &vpt, &vpi,
                              &vfg,   &vft,  &vtemps, &vkgd, &vcond, &vcont, &vcoel, &vcone, &vtrav, &vnl1,
                              &vpr,   &vre,  &vrr,   &vnoli, &vdimi, &vddim, &vck,  &vun,  &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}
} // namespace mpnl_m

void imetmp(int32_t &imet1) {
    qconv.qmax = 1.0;
    aftitr("CARMETRESO", 21, 4, "-");
    switch (imet1) {
    case 0:
    case 1:
        meth.code = imet1;
        afimetmp(imet1, 21);
        return;
    case 11:
    case 2:
    case 21:
    case 3:
    case 31:
        meth.code = imet1 == 11 ? 1 : imet1 % 10 == imet1 ? imet1 : imet1 / 10;
        break;
    case 22:
    case 32: {
        meth.code = imet1 / 10;
        io_backspace(esexe.data_unit);
        double qmax = 0.0;
        read_values(RecordPlace{"MPNL"}, "IMET1,QMAX", imet1, qmax);
        qconv.qmax = qmax;
        break;
    }
    default:
        ervali("IMETMP", "ICET", imet1);
    }
    write_method_text(imet1, qconv.qmax);
}

void blmpnl() {
    // MPNL solves on the skyline whatever solver an earlier module chose.
    const SkylineSolverScope skyline;
    aftimo("TITMODMPNL", "MPNL", 4, 1);
    if (typex.value == 1) sores1("MPNL", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    number_coupled_equations(kup2p1);
    plas.npg = pint.npg_max;

    const RecordPlace header{"MPNL"};
    int32_t mexe = 0, niter = 0, imet1 = 0, npas1 = 0;
    double tol = 0.0;
    read_values(header, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(header, "NITER,TOL", niter, tol);
    // A negative iteration limit or a tolerance that no residual can reach
    // would make every step fail or pass blindly: refused as read.
    if (niter < 0) ervali(kDriver, "NITER", niter);
    if (!(tol > 0.0)) refuse_real_value(kDriver, "TOL", tol);
    mpnl.niter = niter;
    read_values(header, "IMET1", imet1);
    imetmp(imet1);
    read_values(header, "NPAS1", npas1);
    // Without one time value there is no time table to step through.
    if (npas1 < 1) ervali(kDriver, "NPAS1", npas1);
    check_step_count("MPNL", kDriver, "NPAS1", npas1);
    mpli.npas = npas1 - 1;
    afflbl(3);
    afvali("PARAMNPAS1", npas1, 55, 11);
    afvali("NOMBRDEPAS", mpli.npas, 55, 11);
    afflbl(1);

    // Every element pass of the module sends the codes of the coupled
    // families 45 to 47 and reads their element states: a group of any other
    // family is refused before the first of them.
    refuse_groups_of_families(kDriver, "MPNL", [](int32_t f, int32_t) { return f != 45 && f != 46 && f != 47; });
    refuse_tangent_of_family46(imet1);

    // The element results hold every point's components, as in MPLI.
    cont.nsig = std::max(cont.nsig, pint.npg_max * cont.ncomp);
    try {
        asse.nsym = 0;
        int32_t ntri = 1;
        if (meth.code == 3) {
            asse.nsym = 1;
            ntri = 2;
        }
        read_time_table("MPNL", kDriver, mpnl_m::vtemps, npas1);
        allocate_mpnl_arrays(npas1);
        matrix.nbloc = 500;
        gesma1(ntri, 2 * ntri, model::kld.view(), mpnl_m::keb.view(), mpnl_m::kpb.view(), matrix.nbloc);
        const int64_t l = matrix.nbloc == 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
        fresh_array(mpnl_m::vkgs, l);
        fresh_array(mpnl_m::vkgi, asse.nsym == 1 ? l : 1);
        open_mpnl_work_files();
        exmpnl(npas1, tol, imet1);
        carmat(ntri, 1, 2 * ntri, asse.nsym, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_mpnl_work_files();
        mpnl_m::release();
        throw;
    }
    close_mpnl_work_files();
    mpnl_m::release();
    // The condition sets and load cases stay those of the model for the
    // modules after this one, until a COND or a CHAR defines them anew.
    leave_sets_until_redefined();
}

} // namespace voran
