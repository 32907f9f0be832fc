// Module LINE: linear static analysis (or steady diffusion).  blline reads the
// module's records and option lines, numbers the equations with every
// prescribed condition, plans the matrix storage and owns the work arrays of
// line_m; exline assembles and factorises the matrix once and solves every
// load case onto the solutions scratch file; excont (line_results.cpp) prints
// and stores the results.
#include "modules/linear/line.hpp"

#include "families/diffusion/diffusion_models.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace line_m {

void release_all() {
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vfg, &vcore, &vke, &vfe, &vdle, &vint, &vflim, &vtrav, &vcoel, &vcone,
                    &vcont, &vreac, &vrea2, &vvit, &vvite, &vefc})
        a->deallocate();
    for (auto *a : {&keb, &kpb, &kloce, &kinte, &ktrav, &tabsp}) a->deallocate();
}

// First phase: numbering done, assembly and solution to come.
void allocate_first_phase() {
    const int64_t ndlt = codl.ndlt, neq = reso.neq;
    const bool sparse = types::isolv != 0;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, sparse ? 1 : neq);
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    fresh_array(ktrav, sparse ? 1 : ndlt);
}

int64_t tabsp_length_first() {
    const int64_t a = int64_t{cont.nsig} * elem.nelt, b = codl.ndlt,
                  c = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    return 10000 + std::max({a, b, c});
}

// Second phase: the post-processing.
void allocate_second_phase(bool diffusion) {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, nsig = cont.nsig;
    fresh_array(vfg, std::max<int64_t>(ndlt, reso.neq));
    fresh_array(kloce, m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, m * m);
    fresh_array(vint, pint.lpint);
    fresh_array(vtrav, ndlt);
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vreac, ndlt);
    fresh_array(vvit, diffusion ? nsig * nelt : 1);
    fresh_array(vvite, nsig);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(tabsp, 10000 + std::max(nsig * nelt, ndlt));
    fresh_array(vrea2, vrea2_length());
}

// The reactions keep NDLMX values for every supported node: with nodes of
// different degree-of-freedom counts that can be more than NDLT.
int64_t vrea2_length() {
    const int32_t nnt = codl.nnt;
    int64_t supported = 0, ndlmx = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        const int32_t first = model::kdlnc(n), cnt = model::kdlnc(n + 1) - first;
        ndlmx = std::max<int64_t>(ndlmx, cnt);
        for (int32_t d = 1; d <= cnt; ++d)
            if (model::kneq(first + d) < 0) {
                ++supported;
                break;
            }
    }
    return std::max<int64_t>(codl.ndlt, supported * ndlmx);
}

// The arrays of assembly and factorisation that the post-processing does not
// use (kinte stays: it holds the integration pointers).
void release_solution_arrays() {
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vflim}) a->deallocate();
    for (auto *a : {&keb, &kpb}) a->deallocate();
}

} // namespace line_m

namespace {

const RecordPlace kPlace{"LINE"};
// Width of the file names read from the data file (CHO, IRG and SIG files).
constexpr std::size_t kNameWidth = 256;

// Gives the line just read back to the data file.
void give_back() { io_backspace(esexe.data_unit); }

// LINE assembles the conductivity of a diffusion group at the zero field and
// computes its fluxes and reactions at the solution: under a law that
// depends on the field (conduction and capacity laws per point, exchange
// laws 3, -3 and -4) the fluxes would not match the field nor the reactions
// the loads.  Such a group is refused before anything is computed; VIZU
// iterates on it.  One pass over the elements, each group looked at once.
void refuse_field_dependent_laws() {
    std::vector<char> seen(static_cast<std::size_t>(std::max(elem.ngrpe, 0)) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[static_cast<std::size_t>(g)] != 0) continue;
        seen[static_cast<std::size_t>(g)] = 1;
        int32_t f = 0, ierr = 0;
        family(model::ktype(e), f, ierr);
        if (ierr != 0) continue;
        const int32_t imod = model::kprop(int64_t{g - 1} * elem.ncg + 1);
        const bool depends = ((f == 21 || f == 22) && has_conductivity_law(imod)) ||
                             ((f == 23 || f == 24) && (imod == 3 || imod == -3 || imod == -4));
        if (!depends) continue;
        const std::string group = std::to_string(g), law = std::to_string(imod);
        stop_at_once({" STOP : BLLINE - groupe " + group + " : le modele " + law +
                          " depend du champ, que LINE ne suit pas : utiliser VIZU",
                      " STOP : BLLINE - group " + group + ": material model " + law +
                          " depends on the field, which LINE does not follow: use VIZU"});
    }
}

// A model with a diffusion type has its element results and fluxes computed
// by the diffusion code of every element: a group of a continuum family
// (displacements and stresses) cannot answer it and is refused before
// anything is computed.
void refuse_solids_of_a_diffusion_model() {
    int32_t diffusion = 0;
    ifdiff(model::ktype, diffusion);
    if (diffusion == 0) return;
    refuse_groups_of_families("BLLINE", "LINE", [](int32_t f, int32_t) {
        int32_t continuum = 0, porous = 0, damage = 0;
        natele(f, continuum, porous, damage);
        return continuum == 1;
    });
}

// Groups LINE cannot compute, refused before anything is computed: the
// boundary elements (31 to 33) build their matrices on the kernel points
// and equation ranks that only EQUA lays out; the multiphase porous
// elements (47) read at their results pass the two value sets that MPLI
// and MPNL hand them, where LINE has one; the finite-volume elements (51)
// have no stiffness option outside MPVF; the damage families weight their
// stiffness by the integrity unknowns of the element, which only DMGE
// hands them (at LINE's zero start every element has no stiffness and the
// solver would stop at a zero pivot); the multiphase reinforced-soil
// families leave their results to the non-linear modules (their element
// routine stops at the results pass, after the solution), and their
// interaction lines and faces take their stiffness from the state of the
// points the non-linear modules keep (LINE found none and solved with none).
void refuse_groups_without_linear_results() {
    refuse_groups_of_families("BLLINE", "LINE", [](int32_t f, int32_t) { return family_without_linear_results(f); });
}

void read_option_lines() {
    std::string text;
    for (;;) {
        if (!next_data_line(text)) return;
        const std::string word = text.substr(0, 3);
        if (word == "MUL") {
            types::isolv = 1;
            afmocl("MUL");
            if (!read_ignd_iio(kPlace)) return;
        } else if (word == "PAR") {
            types::isolv = 2;
            afmocl("PAR");
        } else if (word == "CHO") {
            // A CHO file named by an earlier CHO line and not yet written is
            // given up (closed, and deleted when still empty).
            if (choc.unit != 0) ficclo(choc.unit);
            choc.value = 0;
            choc.unit = 0;
            afmocl("CHO");
            read_values(kPlace, "ICHOC (OPTION CHO)", choc.value);
            if (choc.value == 2) {
                std::string name(kNameWidth, ' ');
                ficndo(2, 0, choc.unit, name);
            }
        } else {
            give_back();
            return;
        }
    }
}

// Step 6 of the driver: the numbering with every prescribed condition.
void number_equations() {
    const int64_t ndlt = std::max(codl.ndlt, 1);
    FArray<int32_t> ku(ndlt), list_work(ndlt), kloce(std::max<int64_t>(int64_t{codl.nnt} * codl.ndln, 1));
    FArray<double> vu(ndlt), value_work(ndlt);
    confku(ku, vu, list_work, value_work);
    konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
           model::vdimp);
}

// Reads record 1 of the saved sequential stiffness file: the block length.
void read_saved_block_length() {
    std::vector<unsigned char> bytes;
    int32_t lbloc = 0;
    if (io_read_record(frigi.unit4, bytes) != IO_OK || !BigEndianReader(bytes).get_i4(lbloc))
        gsterr("BLLINE", 9999, 1);
    matrix.lbloc = lbloc;
}

// Step 10: storage plan and stiffness files of the skyline path.
void plan_skyline_storage() {
    std::string name(kNameWidth, ' ');
    const int32_t irg = line.irg, sig = line.sig;
    if (irg == 1) {
        ficndo(2, 1, frigi.unit4, name);
        read_saved_block_length();
        ficndo(3, 1, frigi.unit2, name);
        matrix.nbloc = 500;
        eqbloc(model::kld.view(), matrix.lbloc, matrix.nbloc, reso.neq, line_m::keb.view(), line_m::kpb.view());
        matrix.nrec = matrix.lbloc / acdir.ndir + 1;
        matrix.nrect = matrix.nrec * matrix.nbloc;
    } else if (sig == 1) {
        ficndo(2, 0, frigi.unit4, name);
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), line_m::keb.view(), line_m::kpb.view(), matrix.nbloc);
        ficndo(3, 0, frigi.unit2, name);
    } else if (sig == 0) {
        if (typex.value == 1) fictrv(2, frigi.unit4);
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), line_m::keb.view(), line_m::kpb.view(), matrix.nbloc);
        if (matrix.nbloc >= 2) fictrv(3, frigi.unit2);
    }
}

// Without a storage plan the skyline path has no block tables to assemble
// into: IRG and SIG other than 0 and 1 are refused before anything is read
// from the file-name lines.
void check_save_switches() {
    if (line.irg == 1) return;
    if (line.irg != 0) ervali("BLLINE", "IRG", line.irg);
    if (line.sig != 0 && line.sig != 1) ervali("BLLINE", "SIG", line.sig);
}

// The sparse paths assemble and factorise whatever IRG and SIG say: the
// saved files hold skyline factors.  The file-name lines that the skyline
// path reads are taken when the data file has them, so that adding a
// solver line to a skyline data file changes nothing else; a DTO line, a
// blank line, a module keyword or the end of the file means none follows.
void pass_over_saved_stiffness_names() {
    if (line.irg != 1 && line.sig != 1) return;
    print_empty_line();
    print_message(" **** ATTENTION : LINE - IRG et SIG ne valent que pour la ligne de ciel :"
                  " matrice assemblee et factorisee, rien n'est sauve ****");
    print_message(" **** WARNING: LINE - IRG and SIG act on the skyline solver only:"
                  " the matrix is assembled and factorised, nothing is saved ****");
    const int32_t unit = esexe.data_unit;
    for (int name = 1; name <= 2; ++name) {
        std::string raw;
        if (io_read_line(unit, raw) != IO_OK) return;
        std::string word = raw.substr(0, std::min<std::size_t>(raw.size(), 4));
        word.resize(4, ' ');
        const std::size_t first = raw.find_first_not_of(' ');
        if (first == std::string::npos || raw.compare(first, 3, "DTO") == 0 || word == "STOP" ||
            find_module(word) != nullptr) {
            give_back();
            return;
        }
    }
}

int64_t skyline_buffer_length() {
    if (types::isolv != 0) return 1;
    if (matrix.nbloc <= 1) return matrix.lbloc;
    return line.irg == 1 ? matrix.lbloc : 2 * int64_t{matrix.lbloc};
}


} // namespace

void blline() {
    // Step 1: solver defaults.
    types::isolv = 0;
    types::ispace = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 1;
    asse.nsym = 0;

    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 1);
    read_values(kPlace, "IRG,SIG", line.irg, line.sig);
    aftimo("TITMODLINE", "LINE", 4, 1);
    refuse_field_dependent_laws();
    refuse_solids_of_a_diffusion_model();
    refuse_groups_without_linear_results();
    read_option_lines();

    close_units_of_the_previous_module();
    fictrv(2, ftrav.unit);
    frigi.unit2 = 0;
    frigi.unit4 = 0;
    fint.unit = 0;

    try {
        number_equations();
        if (types::isolv == 0) require_skyline_profile("BLLINE");
        line_m::allocate_first_phase();
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        line_m::tabsp.deallocate();
        line_m::tabsp.allocate(line_m::tabsp_length_first());
        line_m::tabsp.fill(0);

        matrix.nbloc = 1;
        check_save_switches();
        if (types::isolv == 0) {
            plan_skyline_storage();
        } else {
            pass_over_saved_stiffness_names();
        }

        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect != 0) fictrv(3, fint.unit);
        remember_units_of_this_module();

        line_m::vkgs.deallocate();
        line_m::vkgs.allocate(std::max<int64_t>(skyline_buffer_length(), 1));
        line_m::vkgs.fill(0.0);
        line_m::vkgi.deallocate();
        line_m::vkgi.allocate(1);

        exline();
        wlig("l", " ");

        int32_t diffusion = 0;
        ifdiff(model::ktype, diffusion);
        line_m::release_solution_arrays();
        line_m::allocate_second_phase(diffusion != 0);
        if (typex.value == 1) {
            using namespace line_m;
            PostArrays a = post_arrays(vfg, kloce, vcore, vfe, vdle, vke, vint, vtrav, ktrav, vcont, vcoel, vcone,
                                       vreac, kinte, vefc, vvit, vvite, tabsp, vrea2);
            excont(a);
        }

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
        fwrite(esexe.listing_unit, "(///)");
    } catch (...) {
        line_m::release_all();
        throw;
    }
    line_m::release_all();
}

namespace {

void read_dto_lines() {
    std::string text;
    for (;;) {
        if (!next_data_line(text)) return;
        if (text.substr(0, 3) != "DTO") {
            give_back();
            return;
        }
        tbmul.dto = 1;
        afmocl("DTO");
    }
}

void write_reals(int32_t unit, FView<double> v, int64_t n) { write_real_record(unit, v, n, "EXLINE"); }

void read_reals(int32_t unit, FView<double> v, int64_t n) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) gsterr("EXLINE", 9999, 1);
    BigEndianReader r(bytes, unit);
    for (int64_t i = 1; i <= n; ++i)
        if (!r.get_r8(v(i))) gsterr("EXLINE", 9999, 1);
}

void resou_line(int32_t iopt) {
    using namespace line_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

// Skyline or sparse assembly of the stiffness (and of vflim).
void assemble_stiffness() {
    using namespace line_m;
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

void save_stiffness() {
    using namespace line_m;
    BigEndianWriter w;
    w.put_i4(matrix.lbloc);
    if (io_write_record(frigi.unit4, w.bytes()) != IO_OK) gsterr("EXLINE", 9999, 1);
    write_reals(frigi.unit4, vkgd.view(), reso.neq);
    if (cond.nclnz >= 1) write_reals(frigi.unit4, vflim.view(), reso.neq);
    if (matrix.nbloc == 1) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

void load_saved_stiffness() {
    using namespace line_m;
    read_reals(frigi.unit4, vkgd.view(), reso.neq);
    if (cond.nclnz >= 1) read_reals(frigi.unit4, vflim.view(), reso.neq);
    if (matrix.nbloc == 1) lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

} // namespace

void exline() {
    using namespace line_m;
    read_dto_lines();
    if (typex.value != 1) return;

    wlig("e", " ");
    int32_t diffusion = 0;
    ifdiff(model::ktype, diffusion);
    const std::string name = diffusion != 0 ? "DTLI" : "LINE";
    sores1(name, model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head(name, diffusion != 0 ? 1 : 0);
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);

    integration_data(vint.view(), kinte.view());

    float seconds = 0.0f;
    const int32_t neq = reso.neq;
    if (types::isolv == 0 && line.irg == 1) {
        load_saved_stiffness();
    } else {
        rgdt.icod = 2;
        assemble_stiffness();
        affcpu(seconds, 0, 0, 5, 50, 6);
        // A non-positive pivot of an equation with stiffness is a mechanism:
        // the run stops rather than print a meaningless solution.  The
        // policy the skyline modules after LINE find is left as it was.
        int32_t policy = 0;
        int_sol::getpiv(policy);
        if (types::isolv == 0) int_sol::setpiv(1);
        resou_line(0);
        if (types::isolv == 0) int_sol::setpiv(policy);
        if (types::isolv == 0 && line.sig == 1) save_stiffness();
        affcpu(seconds, 0, 0, 5, 50, 7);
    }

    const int32_t ncas = std::max(cchar.nchar, 1);
    for (int32_t icas = 1; icas <= ncas; ++icas) {
        aficas(icas, 0, 5);
        case_load_vector(vfg.view(), vflim, "EXLINE");
        resou_line(1);
        if (types::isolv != 0) affsol(1);
        resou_line(2);
        write_reals(ftrav.unit, vfg.view(), neq);
        affcpu(seconds, icas, 0, 5, 50, 8);
        if (types::isolv != 0) affsol(2);
    }

    // The set-up opened the factor files whenever IIO was 1, PAR chosen
    // after "MUL" with IIO 1 included.
    if (types::iio == 1) {
        if (stofac::mfacr != 0) ficclo(stofac::mfacr);
        if (stofac::mfaci != 0) ficclo(stofac::mfaci);
    }
    resou_line(-1);
}

// ---------------------------------------------------------------------------
// Helpers shared with the other linear modules.

PostArrays post_arrays(FArray<double> &vfg, FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vfe,
                       FArray<double> &vdle, FArray<double> &vke, FArray<double> &vint, FArray<double> &vtrav,
                       FArray<int32_t> &ktrav, FArray<double> &vcont, FArray<double> &vcoel, FArray<double> &vcone,
                       FArray<double> &vreac, FArray<int32_t> &kinte, FArray<double> &vefc, FArray<double> &vvit,
                       FArray<double> &vvite, FArray<int32_t> &tabsp, FArray<double> &vrea2) {
    PostArrays a;
    a.vfg = vfg.view();
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vfe = vfe.view();
    a.vdle = vdle.view();
    a.vke = vke.view();
    a.vint = vint.view();
    a.vtrav = vtrav.view();
    a.ktrav = ktrav.view();
    a.vcont = vcont.view();
    a.vcoel = vcoel.view();
    a.vcone = vcone.view();
    a.vreac = vreac.view();
    a.kinte = kinte.view();
    a.vefc = vefc.view();
    a.vvit = vvit.view();
    a.vvite = vvite.view();
    a.tabsp = tabsp.view();
    a.vrea2 = vrea2.view();
    a.ltabsp = tabsp.size();
    a.lefc = vefc.size();
    return a;
}

AssemblyModel whole_model_sources(FView<int32_t> kinte, FView<double> none) {
    AssemblyModel m;
    m.vcorg = &model::vcorg;
    m.knte = &model::knte;
    m.kpnte = &model::kpnte;
    m.ktype = &model::ktype;
    m.kpgre = &model::kpgre;
    m.kprop = &model::kprop;
    m.vprop = &model::vprop;
    m.kdlnc = &model::kdlnc;
    m.krepn = &model::krepn;
    m.vrepv = &model::vrepv;
    m.kneq = &model::kneq;
    m.knemm = &model::knemm;
    m.vlong = none;
    m.vblock = none;
    m.vglobal = none;
    m.vprescribed = none;
    m.vdimp = model::vdimp.view();
    m.kinte = kinte;
    m.fint = &fint;
    return m;
}

AssemblyWork element_work(FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vke, FArray<double> &vfe,
                          FArray<double> &vdle, FArray<double> &vint, FView<double> vblk, FView<double> vslice) {
    AssemblyWork w;
    w.loce = kloce.view();
    w.vcore = vcore.view();
    w.vke = vke.view();
    w.vfe = vfe.view();
    w.vdle = vdle.view();
    w.vint = vint.view();
    w.vblk = vblk;
    w.vslice = vslice;
    return w;
}

int32_t read_load_record(FView<double> vfg, std::string_view routine, FView<double> stresses) {
    std::vector<unsigned char> bytes;
    if (io_read_record(fchar.unit_vectors, bytes) != IO_OK) gsterr(routine, 9999, 1);
    BigEndianReader r(bytes);
    for (int32_t i = 1; i <= codl.ndlt; ++i)
        if (!r.get_r8(vfg(i))) gsterr(routine, 9999, 1);
    int32_t flag = 0;
    if (!r.get_i4(flag)) gsterr(routine, 9999, 1);
    if (flag == 0) return flag;
    if (io_read_record(fchar.unit_vectors, bytes) != IO_OK) gsterr(routine, 9999, 1);
    if (stresses.size() == 0) return flag;
    BigEndianReader s(bytes);
    const int64_t nsc = int64_t{elem.nelt} * cont.nsig;
    for (int64_t i = 1; i <= nsc; ++i)
        if (!s.get_r8(stresses(i))) gsterr(routine, 9999, 1);
    return flag;
}

void read_load_table(FView<double> vefc, std::string_view routine) {
    for (int64_t i = 1; i <= vefc.size(); ++i) vefc(i) = 0.0;
    std::vector<unsigned char> bytes;
    if (io_read_record(fchar.unit_table, bytes) != IO_OK) gsterr(routine, 9999, 1);
    BigEndianReader t(bytes);
    if (!t.get_i4(sigz.ltable)) gsterr(routine, 9999, 1);
    if (sigz.ltable == 0) return;
    // The table was sized from the model: a longer record is not ours.
    if (sigz.ltable < 0 || sigz.ltable > vefc.size()) gsterr(routine, 9999, 1);
    if (io_read_record(fchar.unit_table, bytes) != IO_OK) gsterr(routine, 9999, 1);
    BigEndianReader u(bytes);
    for (int32_t i = 1; i <= sigz.ltable; ++i)
        if (!u.get_r8(vefc(i))) gsterr(routine, 9999, 1);
}

void write_real_record(int32_t unit, FView<double> v, int64_t n, std::string_view routine) {
    BigEndianWriter w;
    for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(routine, 9999, 1);
}

void read_real_record(int32_t unit, FView<double> v, int64_t n, std::string_view routine) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) gsterr(routine, 9999, 1);
    BigEndianReader in(bytes, unit);
    for (int64_t i = 1; i <= n; ++i)
        if (!in.get_r8(v(i))) gsterr(routine, 9999, 1);
}

void size_skyline_pointers() {
    const int64_t ndlt = codl.ndlt;
    if (!model::kld.allocated() || model::kld.size() < ndlt + 1) {
        model::kld.deallocate();
        model::kld.allocate(ndlt + 1);
    }
    if (!model::knemm.allocated() || model::knemm.size() < 2 * int64_t{elem.nelt}) {
        model::knemm.deallocate();
        model::knemm.allocate(std::max<int64_t>(2 * int64_t{elem.nelt}, 1));
    }
}

void plan_symmetric_skyline(const SymmetricSkyline &w) {
    matrix.nbloc = 500;
    gesma1(1, 2, model::kld.view(), w.keb.view(), w.kpb.view(), matrix.nbloc);
    if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect > 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    allocate_skyline_buffer(w.vkgs, w.vkgi);
}

void allocate_skyline_buffer(FArray<double> &vkgs, FArray<double> &vkgi) {
    const int64_t lbloc = matrix.lbloc;
    fresh_array(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(vkgi, 1);
}

void assemble_symmetric_skyline(const SymmetricSkyline &w, int32_t icod) {
    rgdt.icod = icod;
    const int32_t mode = cond.nclnz >= 1 ? 1 : 0;
    FArray<double> none(1);
    FView<double> forces = cond.nclnz >= 1 ? w.vflim.view() : none.view();
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          w.kinte.view(), w.keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, frigi.unit2,
          matrix.nbloc, matrix.lbloc, matrix.nrec, mode, w.kloce.view(), w.vcore.view(), w.vke.view(), w.vfe.view(),
          w.vdle.view(), w.vint.view(), none.view(), none.view(), w.vkgd.view(), w.vkgs.view(), w.vkgi.view(), forces,
          rgdt.icod);
}

void rebuild_skyline_pointers(const char *routine) {
    size_skyline_pointers();
    FArray<int32_t> no_loce;
    crekld(model::knte, model::kpnte, model::kdlnc, model::kneq, model::kld, model::knemm, no_loce, reso);
    require_skyline_profile(routine);
}

void number_every_dof() {
    const int32_t ndlt = codl.ndlt;
    alloc_m::motabe(model::kneq, ndlt);
    if (!model::vdimp.allocated()) model::vdimp.allocate(1);
    size_skyline_pointers();
    FArray<int32_t> free_flags(std::max(ndlt, 1)), scratch(std::max<int64_t>(int64_t{codl.nnt} * codl.ndln, 1));
    FArray<double> values(std::max(ndlt, 1));
    konfig(model::knte, model::kpnte, model::kdlnc, free_flags, values, model::kneq, model::kld, model::knemm,
           scratch, model::vdimp);
}

bool read_ignd_iio(const RecordPlace &place) {
    if (!data_record_follows()) return false;
    read_values(place, "IGND,IIO", types::ignd, types::iio);
    return true;
}

bool look_ahead_for_mul_lines(std::string_view module, std::string_view driver, std::string_view label, bool par) {
    const int32_t unit = esexe.data_unit;
    int64_t place = 0;
    if (io_tell(unit, place) != IO_OK) gsterr(driver, 9999, 1);
    bool reactions = false;
    std::string text;
    while (next_data_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "MUL") {
            types::isolv = 1;
            if (!data_record_follows()) break;
            read_values(RecordPlace{module, "MUL "}, label, types::ignd, types::iio);
        } else if (word == "PAR" && par) {
            types::isolv = 2;
        } else if (word == "REA") {
            reactions = true;
        }
    }
    if (io_seek(unit, place) != IO_OK) gsterr(driver, 9999, 1);
    return reactions;
}

namespace {
// The units the last analysis module left open (see close_units_of_the_previous_module).
struct ModuleUnits {
    int32_t ftrav = 0, blocks = 0, saved = 0, fint = 0, fint2 = 0, flim = 0;
};
ModuleUnits left_open;
} // namespace

void allocate_element_work(const ElementWorkArrays &w, int64_t ke_factor, int64_t diagonal_length) {
    const int64_t m = asse.ndle, neq = reso.neq;
    fresh_array(w.kinte, 2 * int64_t{elem.nelt});
    fresh_array(w.vfg, std::max<int64_t>(codl.ndlt, neq));
    fresh_array(w.kloce, m);
    fresh_array(w.vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(w.vke, ke_factor * m * m);
    fresh_array(w.vfe, m);
    fresh_array(w.vdle, m);
    w.vflim.deallocate();
    if (cond.nclnz >= 1) fresh_array(w.vflim, neq);
    fresh_array(w.vint, pint.lpint);
    fresh_array(w.vkgd, diagonal_length);
}

void close_units_of_the_previous_module() {
    const std::pair<int32_t *, int32_t> files[] = {{&ftrav.unit, left_open.ftrav},
                                                   {&frigi.unit2, left_open.blocks},
                                                   {&frigi.unit4, left_open.saved},
                                                   {&fint.unit, left_open.fint},
                                                   {&fint.unit2, left_open.fint2},
                                                   {&flim.unit, left_open.flim}};
    for (const auto &[word, unit] : files)
        if (unit != 0 && *word == unit) {
            ficclo(*word);
            *word = 0;
        }
    left_open = ModuleUnits{};
}

void fresh_linear_records() { left_open = ModuleUnits{}; }

void remember_units_of_this_module() {
    left_open = ModuleUnits{ftrav.unit, frigi.unit2, frigi.unit4, fint.unit, fint.unit2, flim.unit};
}

void results_file_head(std::string_view keyword, int32_t diffusion) {
    FArray<float> work(std::max<int64_t>(int64_t{elem.ngrpe} * std::max(elem.ncg, elem.ncm + elem.nprel), 1));
    headfi(1, keyword, model::kprop.view(), model::vprop.view(), work.view(), diffusion);
}

void integration_data(FView<double> vint, FView<int32_t> kinte) {
    rgdt.icod = 1;
    if (fint.nrect != 0)
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint, kinte, fint.unit,
               pint.lpint, fint.nrec_block, rgdt.icod);
}

void case_load_vector(FView<double> vfg, FArray<double> &vflim, std::string_view routine) {
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    if (cchar.nchar < 1) {
        for (int32_t i = 1; i <= ndlt; ++i) vfg(i) = 0.0;
    } else {
        read_load_record(vfg, routine);
        focond(vfg, vfg, model::kneq.view(), ndlt);
    }
    if (cond.nclnz >= 1)
        for (int32_t i = 1; i <= neq; ++i) vfg(i) += vflim(i);
}

bool family_without_linear_results(int32_t family) {
    return (family >= 31 && family <= 33) || family == 47 || family == 51 || family == 61 || family == 62 ||
           (family >= 431 && family <= 434);
}

} // namespace voran
