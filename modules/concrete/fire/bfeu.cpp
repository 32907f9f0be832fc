// Module BFEU, the driver and the option reader: title, numbering, header
// records, the checks of the solid groups and of the nodes, the work arrays,
// the non-symmetric skyline storage plan and the work files.
#include "modules/concrete/fire/bfeu.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace bfeu_m {
void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &keb, &kpb, &kdlnc1, &ktrv1, &ksre}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vfg, &vfm, &vdim1, &vdim2, &vum, &vdum, &vrea, &vther, &vfgg,
                    &vdu, &vteta, &vdteta, &valph, &vdalph, &valpg, &vnoli, &vdcth, &vkgd, &vkgs, &vkgi, &vcoel,
                    &vcone, &vft, &vauxv, &vcont})
        a->deallocate();
    tabsp.deallocate();
    record_buffer.deallocate();
}
} // namespace bfeu_m

namespace {

constexpr const char *kDriver = "BLBFEU";
constexpr const char *kReader = "LEBFEU";
const RecordPlace kPlace{"BFEU"};

// The solid groups (families 1 and 2) must be under law 1, 6 or 7 (any
// other code gives zero stresses and stiffness), with a Poisson's ratio
// between -1 and 0.5 (lambda infinite or negative at the ends), and a 2D
// group in plane strain or axisymmetry (the fire elements have no plane
// stress).
void check_solid_groups() {
    std::vector<int32_t> family_of(static_cast<std::size_t>(std::max(elem.ngrpe, 0)) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || family_of[static_cast<std::size_t>(g)] != 0) continue;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        family_of[static_cast<std::size_t>(g)] = ierr == 0 ? ifam : -1;
    }
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t ifam = family_of[static_cast<std::size_t>(g)];
        if (ifam != 1 && ifam != 2) continue;
        const int64_t ki = int64_t(g - 1) * elem.ncg, kr = int64_t(g - 1) * (elem.ncm + elem.nprel);
        const int32_t law = model::kprop(ki + 1);
        if (law != 1 && law != 6 && law != 7) refuse_group_value(kDriver, g, "IMOD", law);
        const double nu = model::vprop(kr + 3);
        if (!(nu > -1.0 && nu < 0.5)) refuse_group_value(kDriver, g, "NU", nu);
        if (ifam == 1 && model::kprop(ki + 2) == 3) refuse_group_value(kDriver, g, "INAT", 3);
    }
}

// Every node carries NDIM degrees of freedom (its temperature stands at the
// last of them) or none.
void check_nodes() {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t count = model::kdlnc(n + 1) - model::kdlnc(n);
        if (count != 0 && count != codl.ndim) ervali(kDriver, "NDDL NOEUD " + std::to_string(n), count);
    }
}

void allocate_arrays(int32_t npas1) {
    using namespace bfeu_m;
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, ndim = codl.ndim, neq = reso.neq;
    const int64_t m = asse.ndle, c1 = cont.nsig, npg = pint.npg_max, z = c1 * nelt;
    const int64_t nbig = std::max({nelt, ndlt, nnt});
    fresh_array(kloce, m);
    fresh_array(vcore, ndim * elem.nnel);
    fresh_array(vke, m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, 2 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vfg, ndlt);
    fresh_array(vfm, ndlt);
    fresh_array(vdim1, condt.nclt_max);
    fresh_array(vdim2, condt.nclt_max);
    fresh_array(vum, ndlt);
    fresh_array(vdum, ndlt);
    fresh_array(vrea, ndlt);
    fresh_array(vther, ndlt);
    fresh_array(vfgg, ndlt);
    fresh_array(vdu, std::max(nnt * (ndim + 1), ndlt));
    fresh_array(vteta, nnt);
    fresh_array(vdteta, nnt);
    fresh_array(valph, nnt);
    fresh_array(vdalph, nnt);
    fresh_array(valpg, nelt * npg);
    fresh_array(vnoli, 3 * ndim * npg + 4 * c1);
    fresh_array(vdcth, 3 * z);
    fresh_array(ktrav, nbig);
    fresh_array(vkgd, neq);
    fresh_array(vcoel, 2 * z);
    fresh_array(vcone, 2 * c1);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(kdlnc1, nnt + 1);
    fresh_array(ktrv1, nnt);
    vft.deallocate();
    if (cchar.nchar > 0) {
        vft.allocate(int64_t{npas1} * cchar.nchar);
        vft.fill(1.0);
    }
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(vauxv, 2 * nnt);
    fresh_array(vcont, nnt * std::max(cont.ncomp, 1));
    // The node table of the sequential results file takes (NDIM + 1) NNT
    // values.
    const int64_t props = int64_t{elem.ngrpe} * (elem.ncm + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, ndlt, z, (ndim + 1) * nnt}));
}

void close_module_units() {
    for (int32_t *unit : {&frigi.unit2, &fint.unit})
        if (*unit != 0) {
            ficclo(*unit);
            *unit = 0;
        }
}

// The release of the work arrays and units, however the module ends.
struct ModuleEnd {
    ~ModuleEnd() {
        bfeu_m::release_all();
        close_module_units();
    }
};

// CFT: NPAS1 multipliers per load case (read and dropped without one).
void read_multipliers(int32_t npas1) {
    const RecordPlace place{"BFEU", "CFT "};
    const int32_t nchar = cchar.nchar;
    if (nchar <= 0) {
        FArray<double> dropped(std::max(npas1, 1));
        read_array(place, "SSSS", dropped.view(), npas1);
        return;
    }
    read_array(place, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", bfeu_m::vft.view(), int64_t{npas1} * nchar);
    if (esexe.mexe <= 0 && typex.value != 0) return;
    afflbl(1);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    for (int32_t i = 1; i <= nchar; ++i) {
        afnume("FONCTION", i, 11, 1, 0, 1, " ");
        imprva(npas1, bfeu_m::vft.view().at(int64_t(i - 1) * npas1 + 1));
    }
}

// TFI and TXO: the results file of the heat computation, opened and scanned
// for its result sets.
void open_temperature_file(BfeuOptions &o) {
    // A repeated TFI or TXO replaces the file of the one before.
    if (o.unit != 0) ficclo(o.unit);
    std::string name(256, ' ');
    fv4ndo(o.unit, name);
    o.ifich = 1;
    io_write_line(eclav.screen, "nom fichier " + name);
    std::string keyword(4, ' ');
    int32_t number = 0, record = 1, last = 0, count = 0, mode = 0;
    lecdfr(o.unit, keyword, number, record, last, count, mode);
}

} // namespace

void lebfeu(int32_t npas1, BfeuOptions &o) {
    o.ifich = 0;
    o.icod1 = 1;
    plas.niter = 100;
    io_write_line(eclav.screen, " ");
    bool uniform = false;
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"BFEU", option};
        if (word == "CFT") {
            read_multipliers(npas1);
        } else if (word == "LIM") {
            FArray<double> dropped(std::max(npas1, 1));
            read_array(place, "SSSS", dropped.view(), npas1);
        } else if (word == "NIT") {
            read_values(place, "NITER", plas.niter);
        } else if (word == "SRE") {
            read_array(place, "TABLEAU KSRE (STOCKAGE RES.)", bfeu_m::ksre.view(), npas1);
            int32_t isrc = 0;
            read_values(place, "ISRC", isrc);
        } else if (word == "TFI") {
            open_temperature_file(o);
        } else if (word == "TXO") {
            int32_t im = 0;
            read_values(place, "IM", im);
            open_temperature_file(o);
        } else if (word == "ITG") {
            read_values(place, "ICOD1", o.icod1);
            if (o.icod1 != 1 && o.icod1 != 11) {
                o.icod1 = 1;
                io_write_line(eclav.screen, "mauvaise valeur de ICOD1 :");
                fwrite(eclav.screen, "(A,I5)", "  ---> ICOD1 remis a ", o.icod1);
            }
        } else if (word == "ISD") {
        } else if (word == "ITU") {
            double tetaz = 0.0;
            read_values(place, "TETAZ", tetaz);
            bfeu_m::vteta.fill(tetaz);
            uniform = true;
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    io_write_line(eclav.screen, " ");
    if (uniform && o.ifich == 1) {
        wlig("e+l", " ");
        wlig("e+l", " ATTENTION : TFI et ITU sont exclusifs !");
        wlig("e+l", " Modifier les donnees...  ");
        wlig("e+l", " ");
        gsterr(kReader, 9999, 1);
    }
}

void blbfeu() {
    // The model's numbering comes back when the module ends, a stop
    // included: a later module finds its supports and prescribed values.
    const ModelNumberingScope numbering;
    // BFEU solves on the skyline storage whatever a MUL line says.
    const SkylineSolverScope solver;
    aftimo("TITMODBFEU", "BFEU", 4, 1);
    close_units_of_the_previous_module();
    number_every_dof();
    require_skyline_profile(kDriver);
    check_solid_groups();
    check_nodes();

    int32_t npas1 = 0, icasil = 0;
    double tol = 0.0;
    read_values(kPlace, "INDICATEUR MEXE", esexe.mexe);
    read_values(kPlace, "NPAS1,TOL,ICASIL", npas1, tol, icasil);
    check_tolerance("BFEU", kDriver, "TOL", tol);
    bfeu.icasil = icasil;
    // Instant 0 is always computed and stored: NPAS1 counts it.
    if (npas1 < 1) ervali(kDriver, "NPAS1", npas1);
    check_step_count("BFEU", kDriver, "NPAS1", npas1);

    bdatnl();
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));
    pinl.value = 3 * cont.nsig + 4 * pint.npg_max;

    frigi.unit2 = 0;
    fint.unit = 0;
    const ModuleEnd end;
    allocate_arrays(npas1);

    asse.nsym = 1;
    matrix.nbloc = 500;
    gesma1(2, 4, model::kld.view(), bfeu_m::keb.view(), bfeu_m::kpb.view(), matrix.nbloc);
    if (matrix.nbloc > 1) fictrv(3, frigi.unit2);

    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect != 0) fictrv(3, fint.unit);

    const int64_t length = matrix.nbloc == 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
    fresh_array(bfeu_m::vkgs, length);
    fresh_array(bfeu_m::vkgi, length);
    asse.nsym = 1;
    exbfeu(npas1, tol);

    fint.unit2 = 0;
    carmat(2, 1, 4, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
}

} // namespace voran
