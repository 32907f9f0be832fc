// Module LINH: steady undamped harmonic response at one pulsation omega.
// Every element gives its combined matrix a K + b M (option code 24) with
// a = 1 and b = -omega^2; the dynamic stiffness K - omega^2 M is assembled
// once into the skyline storage (in memory or in blocks on a work file) and
// factorised; a pivot that vanishes (the pulsation at a natural frequency of
// the model) stops the run, negative ones are accepted.  Every load case,
// taken as force amplitudes, is solved onto the solutions scratch file.  The
// post-processing of the linear modules (excont) prints and stores the
// amplitudes like a static solution; while the module runs, record linh
// makes the reactions those of the dynamic stiffness (option code 624).
#include "modules/linear/linh.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/group_queries.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace linh_m {

void release_all() {
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vfg, &vcore, &vke, &vfe, &vdle, &vint, &vflim, &vtrav, &vcoel, &vcone,
                    &vcont, &vreac, &vrea2, &vvit, &vvite, &vefc})
        a->deallocate();
    for (auto *a : {&keb, &kpb, &kloce, &kinte, &ktrav, &tabsp}) a->deallocate();
}

void allocate_first_phase() {
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq, nsig = cont.nsig;
    // The combined matrix needs room for K and M side by side.
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 2, neq);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(ktrav, ndlt);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, nelt * nsig, ndlt}));
}

void allocate_matrix() { allocate_skyline_buffer(vkgs, vkgi); }

void allocate_second_phase(bool diffusion) {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, nsig = cont.nsig;
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vflim}) a->deallocate();
    for (auto *a : {&keb, &kpb}) a->deallocate();
    fresh_array(vfg, std::max<int64_t>(ndlt, reso.neq));
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    // The reactions compute the combined matrix again (option code 624).
    fresh_array(vke, 2 * m * m);
    fresh_array(vtrav, ndlt);
    fresh_array(vint, pint.lpint);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vreac, cond.nclt);
    fresh_array(vvit, diffusion ? nsig * nelt : 1);
    fresh_array(vvite, nsig);
    fresh_array(tabsp, 10000 + std::max(nelt * nsig, ndlt));
    // NDLMX values per supported node, at least NDLT (as for LINE).
    fresh_array(vrea2, line_m::vrea2_length());
}

} // namespace linh_m

namespace {

const RecordPlace kPlace{"LINH"};

SymmetricSkyline skyline_arrays() {
    using namespace linh_m;
    return {kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim};
}

// DTO option lines; the first other line is given back to the data file.
void read_dto_lines() {
    std::string text;
    for (;;) {
        if (!next_data_line(text)) return;
        if (text.substr(0, 3) != "DTO") {
            io_backspace(esexe.data_unit);
            return;
        }
        tbmul.dto = 1;
        afmocl("DTO");
    }
}

} // namespace

void bllinh() {
    linh.value = 1;
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 1);
    double omega = 0.0;
    read_values(kPlace, "OMEGA (PULSATION)", omega);

    aftimo("TITMODLINH", "LINH", 4, 1);
    afvalr("PULSASOLLI", omega, 55, 11);
    afflbl(2);
    // Besides the groups LINE cannot compute, the consolidation (41, 42) and
    // thermo-poro-mechanical (45, 46) families have no combined matrix: the
    // former give none (the factorisation would stop at a zero pivot), the
    // latter stop at the assembly with a word on the error unit only.
    refuse_groups_of_families("BLLINH", "LINH", [](int32_t f, int32_t) {
        return family_without_linear_results(f) || f == 41 || f == 42 || f == 45 || f == 46;
    });

    comat.a = 1.0;
    comat.b = -omega * omega;
    close_units_of_the_previous_module();
    fictrv(2, ftrav.unit);
    frigi.unit2 = 0;
    fint.unit = 0;

    const SkylineSolverScope skyline;
    try {
        // The matrix is symmetric: the elements pack their upper triangle.
        asse.nsym = 0;
        rebuild_skyline_pointers("BLLINH");
        linh_m::allocate_first_phase();

        plan_symmetric_skyline(skyline_arrays());

        if (typex.value == 1)
            exlinh();
        else
            read_dto_lines();

        int32_t diffusion = 0;
        ifdiff(model::ktype, diffusion);
        linh_m::allocate_second_phase(diffusion != 0);
        if (typex.value == 1) {
            using namespace linh_m;
            PostArrays a = post_arrays(vfg, kloce, vcore, vfe, vdle, vke, vint, vtrav, ktrav, vcont, vcoel, vcone,
                                       vreac, kinte, vefc, vvit, vvite, tabsp, vrea2);
            excont(a);
        }

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        linh.value = 0;
        linh_m::release_all();
        throw;
    }
    // The reactions of a later linear module are those of its own stiffness.
    linh.value = 0;
    linh_m::release_all();
}

void exlinh() {
    using namespace linh_m;
    fwrite(6, "(//)");
    read_dto_lines();

    sores1("LINH", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("LINH", 0);
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);

    integration_data(vint.view(), kinte.view());

    // Dynamic stiffness K - omega^2 M, with the forces of the non-zero
    // prescribed values through it.
    assemble_symmetric_skyline(skyline_arrays(), 24);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 28);

    // Above the first natural frequency the pivots turn negative, which the
    // pivot test of sol0 would refuse: the factorisation runs without it and
    // the pivots are checked against the assembled diagonal afterwards.
    const int32_t neq = reso.neq;
    FArray<double> assembled(std::max(neq, 1));
    for (int32_t i = 1; i <= neq; ++i) assembled(i) = vkgd(i);
    int32_t ipiv = 0;
    sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    if (const int32_t i = vanishing_pivot(assembled.view(), vkgd.view(), neq); i != 0) {
        msg100(vkgd(i), i);
        gsterr("EXLINH", 100, 1);
    }
    affcpu(seconds, 0, 0, 5, 50, 7);

    const int32_t ncas = std::max(cchar.nchar, 1);
    for (int32_t icas = 1; icas <= ncas; ++icas) {
        case_load_vector(vfg.view(), vflim, "EXLINH");
        resol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), frigi.unit2, matrix.nbloc,
               matrix.lbloc, matrix.nrec);
        affcpu(seconds, 0, 0, 5, 50, 29);
        write_real_record(ftrav.unit, vfg.view(), neq, "EXLINH");
    }
}

} // namespace voran
