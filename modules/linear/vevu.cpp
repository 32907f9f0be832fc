// Module VEVU: linear statics by preconditioned conjugate gradient.  blligc
// reads the module's records and PCD option lines, builds the row-compressed
// structure of the global matrix on the equation numbering of COND and owns
// the work arrays of vevu_m; exligc assembles the matrix once, sets the
// preconditioner up and solves every load case onto the solutions scratch
// file; excont (line_results.cpp) prints and stores the results as for LINE.
#include "modules/linear/vevu.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/element_helpers.hpp"
#include "fe/group_queries.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/compressed_row.hpp"
#include "solvers/conjugate_gradient.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace voran {

void blvevu() { blligc(); }

namespace vevu_m {

void release_all() {
    for (auto *a : {&vfg, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd, &vx0, &v1, &v2, &v3, &v4, &vkgs, &vud,
                    &vus, &vtrav, &vcont, &vcoel, &vcone, &vreac, &vvit, &vvite, &vefc, &vrea2})
        a->deallocate();
    for (auto *a : {&kinte, &kloce, &ktrav, &kni, &kpni, &tabsp, &kmli}) a->deallocate();
}

// The arrays of assembly and solution, but for the structure (kmli, vkgs)
// and the preconditioner storage.
void allocate_first_phase() {
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq, nnt = codl.nnt;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, neq);
    fresh_array(ktrav, ndlt);
    fresh_array(vx0, neq);
    for (auto *v : {&v1, &v2, &v3, &v4}) fresh_array(*v, neq);
    // The inverse connectivity holds every node slot of every element.
    const int64_t slots = model::kpnte.allocated() && nelt >= 1 ? model::kpnte(nelt + 1) - 1 : 0;
    fresh_array(kni, std::max(nelt * elem.nnel, slots) + 1);
    fresh_array(kpni, nnt + 2);
    const int64_t a = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe, b = nelt * cont.nsig;
    fresh_array(tabsp, 10000 + std::max({a, b, ndlt}));
}

// The arrays of the post-processing (excont).
void allocate_second_phase(bool diffusion) {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, nsig = cont.nsig;
    fresh_array(vfg, std::max<int64_t>(ndlt, reso.neq));
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vke, m * m);
    fresh_array(vtrav, ndlt);
    fresh_array(vint, pint.lpint);
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vreac, cond.nclt);
    fresh_array(vvit, diffusion ? nsig * nelt : 1);
    fresh_array(vvite, nsig);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(tabsp, 10000 + std::max(nsig * nelt, ndlt));
    // NDLMX values per supported node, which can pass NDLT.
    fresh_array(vrea2, line_m::vrea2_length());
}

} // namespace vevu_m

namespace {

const RecordPlace kPlace{"VEVU"};
const RecordPlace kPcd{"VEVU", "PCD "};

// The PCD option lines; the line that ends them is given back to the data
// file.
void read_option_lines(double &omega, double &dfact) {
    std::string text;
    for (;;) {
        if (!next_data_line(text)) return;
        if (text.substr(0, 3) != "PCD") {
            io_backspace(esexe.data_unit);
            return;
        }
        read_values(kPcd, "IPREC", precd.iprec);
        if (precd.iprec == 2) read_values(kPcd, "DFACT", dfact);
        if (precd.iprec == 3) {
            read_values(kPcd, "OMEGA", omega);
            if (!(omega > 0.0 && omega < 2.0)) msgerr("BLLIGC", 1005, 1, 9999);
        }
        afmocl("PCD");
    }
}

// The SSOR title: the text of PRECOSSORE and OMEGA.
std::string ssor_title(double omega) {
    return std::string(trim_right(message_text("PRECOSSORE"))) + fformat1("(1X,'= ',F5.3)", omega);
}

int32_t clamped(int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

} // namespace

void blligc() {
    double omega = 0.0, dfact = 0.0;
    read_values(kPlace, "INDICATEUR MEXE", esexe.mexe);
    read_values(kPlace, "EPS", precd.eps);
    check_tolerance("VEVU", "BLLIGC", "EPS", precd.eps);
    wlig("e", " ");
    precd.iprec = 0;
    read_option_lines(omega, dfact);
    aftimo("TITMODLIGC", "VEVU", 4, 1);
    // The element passes and the post-processing are LINE's: the groups LINE
    // cannot compute are refused before anything is assembled.
    refuse_groups_of_families("BLLIGC", "VEVU", [](int32_t f, int32_t) { return family_without_linear_results(f); });

    // The row-compressed storage holds a symmetric matrix and the storage
    // report is the one of an in-memory matrix, whatever an earlier module
    // of the run chose.
    asse.nsym = 0;
    types::isolv = 0;

    close_units_of_the_previous_module();
    fictrv(2, ftrav.unit);
    flim.unit = 0;
    if (cond.nclnz > 0) fictrv(2, flim.unit);
    fint.unit = 0;

    const int32_t neq = reso.neq;
    // The row pointers overwrite the skyline pointers of COND's numbering in
    // model::kld; they are put back when the module ends, for the skyline
    // modules that may follow.
    FArray<int64_t> skyline;
    bool converged = true;
    try {
        using namespace vevu_m;
        allocate_first_phase();

        int64_t nnz = 0;
        confi1(model::knte, model::kpnte, kni, kpni, model::kpgre, model::kdlnc.view(), model::kneq.view(), nnz);
        kmli.deallocate();
        kmli.allocate(std::max<int64_t>(nnz, 1));
        kmli.fill(0);
        skyline.allocate(int64_t{neq} + 1);
        for (int64_t i = 1; i <= int64_t{neq} + 1; ++i) skyline(i) = model::kld(i);
        confi2(model::knte.view(), model::kpnte.view(), kni.view(), kpni.view(), model::kpgre.view(),
               model::kdlnc.view(), model::kneq.view(), model::kld.view(), kmli.view(), nnz);
        vkgs.deallocate();
        vkgs.allocate(std::max<int64_t>(nnz, 1));
        vkgs.fill(0.0);

        const int32_t iprec = precd.iprec;
        vud.deallocate();
        vus.deallocate();
        vud.allocate(iprec == 1 || iprec == 2 ? std::max(neq, 1) : 1);
        vus.allocate(iprec == 2 ? std::max<int64_t>(nnz, 1) : 1);
        vud.fill(0.0);
        vus.fill(0.0);
        const int32_t nmat = iprec == 2 ? 2 : 1;

        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (typex.value == 1 && fint.nrect > 0) fictrv(3, fint.unit);
        remember_units_of_this_module();

        converged = exligc(omega, dfact);

        int32_t diffusion = 0;
        ifdiff(model::ktype, diffusion);
        allocate_second_phase(diffusion != 0);
        if (typex.value == 1) {
            PostArrays a = post_arrays(vfg, kloce, vcore, vfe, vdle, vke, vint, vtrav, ktrav, vcont, vcoel, vcone,
                                       vreac, kinte, vefc, vvit, vvite, tabsp, vrea2);
            excont(a);
        }

        matrix.lbloc = clamped(nnz);
        matrix.nbloc = 1;
        fint.unit2 = 0;
        carmat(nmat, nmat, 0, 0, 0, 0, 0, 0, 0, 0);
    } catch (...) {
        vevu_m::release_all();
        throw;
    }
    for (int64_t i = 1; i <= skyline.size(); ++i) model::kld(i) = skyline(i);
    vevu_m::release_all();
    // Results kept, the run ends on the non-convergence status.
    if (!converged) msgerr("EXLIGC", 200, 0, 9999);
}

namespace {

// The start vector without a preconditioner: the sign vector s of b (+1 or
// -1 with the sign of each term that is not negligible against its largest
// term, else 0) times the step along s that minimises the energy,
// (b, s) / (s, K s), so that the start follows the size of the load as the
// solution does (a unit start against a small solution would leave the
// iterates only the digits of their difference).  q: N reals of work.
void sign_start_vector(FView<double> b, int32_t n, FView<double> x0, FView<double> q) {
    using namespace vevu_m;
    double largest = 0.0;
    for (int32_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(b(i)));
    const double negligible = 1e-10 * largest;
    for (int32_t i = 1; i <= n; ++i) x0(i) = std::fabs(b(i)) > negligible ? std::copysign(1.0, b(i)) : 0.0;
    morvec(vkgs.view(), model::kld.view(), kmli.view(), vkgd.view(), n, x0, q);
    const double curvature = scaldp(x0, q, n);
    if (!(curvature > 0.0)) return;
    const double step = scaldp(b, x0, n) / curvature;
    for (int32_t i = 1; i <= n; ++i) x0(i) *= step;
}

void assemble_matrix() {
    using namespace vevu_m;
    const int32_t mode = cond.nclnz != 0 ? 1 : 0;
    FArray<double> none(1);
    const AssemblyModel m = whole_model_sources(kinte.view(), none.view());
    AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, none.view(), none.view());
    assmsr(rgdt.icod, m, mode, w, model::kld.view(), kmli.view(), vkgd.view(), vkgs.view(),
           cond.nclnz >= 1 ? vflim.view() : none.view());
}

} // namespace

bool exligc(double &omega, double &dfact) {
    using namespace vevu_m;
    if (typex.value != 1) return true;

    int32_t diffusion = 0;
    ifdiff(model::ktype, diffusion);
    sores1(diffusion != 0 ? "DTLI" : "VEVU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("VEVU", 0);

    const int32_t iprec = precd.iprec;
    const int32_t listing = esexe.listing_unit;
    afflbl(1);
    aftitr("METHOCHOIS", 2, 1, " ");
    afflbl(1);
    switch (iprec) {
    case 0: break;
    case 1: aftitr("PRECODIAGO", 11, 1, " "); break;
    case 2: aftitr("PRECOCHOLI", 11, 1, " "); break;
    case 3: afchai("l", ssor_title(omega), 11); break;
    default: ervali("EXLIGC", "IPREC", iprec);
    }
    fwrite(listing, "(65('-'))");
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);

    integration_data(vint.view(), kinte.view());

    rgdt.icod = 2;
    assemble_matrix();
    wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 6);

    const int32_t neq = reso.neq;
    const FView<int64_t> ptr = model::kld.view();
    if (iprec == 1) {
        diag(vkgd.view(), neq, vud.view());
        affcpu(seconds, 0, 0, 5, 50, 27);
    } else if (iprec == 2) {
        choinc(vkgs.view(), ptr, kmli.view(), vkgd.view(), neq, vus.view(), vud.view(), v1.view(), dfact);
        affcpu(seconds, 0, 0, 5, 50, 27);
    } else if (iprec == 3) {
        wlig("e", " ");
        afchai("e", ssor_title(omega), 6);
    }

    if (cond.nclnz > 0) write_real_record(flim.unit, vflim.view(), neq, "EXLIGC");

    const int32_t mexe = esexe.mexe;
    const int32_t ncas = std::max(cchar.nchar, 1);
    bool converged = true;
    for (int32_t icas = 1; icas <= ncas; ++icas) {
        aficas(icas, 0, 4);
        afnume("RESOLNUMER", icas, 16, 4, 0, 1, "-");
        case_load_vector(vfg.view(), vflim, "EXLIGC");

        // Start vector: M^-1 b, or the scaled sign vector of b without a
        // preconditioner.
        if (iprec == 3) {
            solsor(vkgs.view(), ptr, kmli.view(), vkgd.view(), neq, vfg.view(), vx0.view(), omega);
        } else if (iprec == 1 || iprec == 2) {
            invcd(vus.view(), ptr, kmli.view(), vud.view(), neq, vfg.view(), vx0.view(), iprec);
        } else {
            sign_start_vector(vfg.view(), neq, vx0.view(), v4.view());
        }

        int32_t count = 0, flag = 0;
        itgrc(vkgs.view(), ptr, kmli.view(), vkgd.view(), neq, vus.view(), vud.view(), vx0.view(), vfg.view(),
              precd.eps, v1.view(), v2.view(), v3.view(), v4.view(), count, iprec, flag, omega);
        if (flag == 2) {
            // As the direct solvers stop on a zero pivot.
            const std::string at = std::to_string(icas) + ", iteration " + std::to_string(count + 1);
            print_message(" **** Gradient conjugue : direction sans raideur (p'Kp <= 0), cas " +
                          std::to_string(icas) + ", iteration " + std::to_string(count + 1) + " ****");
            print_message("      modele singulier ou non defini positif (corps libre, appui manquant)");
            print_message(" **** Conjugate gradient: a direction of no stiffness (p'Kp <= 0), case " + at + " ****");
            print_message("      the model is singular or not positive definite (a free body, a missing support)");
            gsterr("EXLIGC", 100, 1);
        }
        if (flag == 1) {
            converged = false;
            afflbl(1);
            aftitr("NONCONVERG", 36, 2, " ");
            if (mexe > 1) wlig("e", " ");
            aftitr("NONCONVERG", 21, -2, " ");
            if (mexe <= 1) wlig("e", " ");
        }
        write_real_record(ftrav.unit, vx0.view(), neq, "EXLIGC");
        if (mexe > 1) wlig("e", " ");
        affcpu(seconds, icas, count, 5, 50, 41);
    }
    return converged;
}

} // namespace voran
