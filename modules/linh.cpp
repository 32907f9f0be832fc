// Module LINH: steady undamped harmonic response at one pulsation omega.
// Every element gives its combined matrix a K + b M (option code 24) with
// a = 1 and b = -omega^2; the dynamic stiffness K - omega^2 M is assembled
// once into the skyline storage (in memory or in blocks on a work file),
// factorised without pivot test, and every load case, taken as force
// amplitudes, is solved onto the solutions scratch file.  The
// post-processing of the linear modules (excont) prints and stores the
// amplitudes like a static solution; while the module runs, record linh
// makes the reactions those of the dynamic stiffness (option code 624).
#include "modules/linh.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/integration.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/records.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/records.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/model.hpp"
#include "model/numbering.hpp"
#include "model/records.hpp"
#include "modules/line.hpp"
#include "modules/records.hpp"
#include "output/records.hpp"
#include "output/results_file.hpp"
#include "solvers/records.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace linh_m {

namespace {
// A fresh zero-filled array of at least one element.
template <class T> void fresh(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
    a.fill(T{});
}
} // namespace

void release_all() {
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vfg, &vcore, &vke, &vfe, &vdle, &vint, &vflim, &vtrav, &vcoel, &vcone,
                    &vcont, &vreac, &vrea2, &vvit, &vvite, &vefc})
        a->deallocate();
    for (auto *a : {&keb, &kpb, &kloce, &kinte, &ktrav, &tabsp}) a->deallocate();
}

void allocate_first_phase() {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq, nsig = cont.nsig;
    fresh(kinte, 2 * nelt);
    fresh(vfg, std::max(ndlt, neq));
    fresh(kloce, m);
    fresh(vcore, int64_t{elem.nnel} * codl.ndim);
    // The combined matrix needs room for K and M side by side.
    fresh(vke, 2 * m * m);
    fresh(vfe, m);
    fresh(vdle, m);
    vflim.deallocate();
    if (cond.nclnz >= 1) fresh(vflim, neq);
    fresh(vint, pint.lpint);
    fresh(vkgd, neq);
    fresh(keb, 501);
    fresh(kpb, 500);
    fresh(ktrav, ndlt);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh(tabsp, 10000 + std::max({props, nelt * nsig, ndlt}));
}

void allocate_matrix() {
    const int64_t lbloc = matrix.lbloc;
    fresh(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh(vkgi, 1);
}

void allocate_second_phase(bool diffusion) {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, nsig = cont.nsig;
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vflim}) a->deallocate();
    for (auto *a : {&keb, &kpb}) a->deallocate();
    fresh(vfg, std::max<int64_t>(ndlt, reso.neq));
    fresh(kloce, m);
    fresh(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh(vfe, m);
    fresh(vdle, m);
    // The reactions compute the combined matrix again (option code 624).
    fresh(vke, 2 * m * m);
    fresh(vtrav, ndlt);
    fresh(vint, pint.lpint);
    fresh(vefc, 9 * int64_t{necty.npb});
    fresh(ktrav, std::max(nelt, nnt));
    fresh(vcont, nnt * cont.ncomp);
    fresh(vcoel, nsig * nelt);
    fresh(vcone, nsig);
    fresh(vreac, cond.nclt);
    fresh(vvit, diffusion ? nsig * nelt : 1);
    fresh(vvite, nsig);
    fresh(tabsp, 10000 + std::max(nelt * nsig, ndlt));
    // NDLMX values per supported node, at least NDLT (as for LINE).
    fresh(vrea2, line_m::vrea2_length());
}

} // namespace linh_m

namespace {

const RecordPlace kPlace{"LINH"};

// The next non-blank line of the data file, left-adjusted; false at its end.
bool next_line(std::string &text) {
    text.assign(128, ' ');
    int32_t n = 0;
    rlig("d", text, n);
    return n != 0;
}

// DTO option lines; the first other line is given back to the data file.
void read_dto_lines() {
    std::string text;
    for (;;) {
        if (!next_line(text)) return;
        if (text.substr(0, 3) != "DTO") {
            io_backspace(esexe.data_unit);
            return;
        }
        tbmul.dto = 1;
        afmocl("DTO");
    }
}

// The files a LINH module opens stay open after it, but the next LINH module
// closes them, so that a data file may hold more LINH modules than the unit
// table would allow.  A unit is closed only while its record word still
// names it.
struct OpenedFiles {
    int32_t ftrav = 0, blocks = 0, fint = 0;
};
OpenedFiles opened;

void close_files_of_the_previous_linh() {
    const std::pair<int32_t *, int32_t> files[] = {
        {&ftrav.unit, opened.ftrav}, {&frigi.unit2, opened.blocks}, {&fint.unit, opened.fint}};
    for (const auto &[word, unit] : files)
        if (unit != 0 && *word == unit) ficclo(*word);
    opened = OpenedFiles{};
}

// The skyline pointers of the numbering in force.  LINH does not trust
// model::kld as another module may have left it (a module that uses it for
// row pointers of its own and fails before putting it back): the profile is
// built again from the equation numbers, one pass over the elements that
// gives COND's pointers back when nothing changed them.  A profile too long
// for the skyline storage stops the run here.
void skyline_pointers() {
    const int64_t ndlt = codl.ndlt;
    if (!model::kld.allocated() || model::kld.size() < ndlt + 1) {
        model::kld.deallocate();
        model::kld.allocate(ndlt + 1);
    }
    if (!model::knemm.allocated() || model::knemm.size() < 2 * int64_t{elem.nelt}) {
        model::knemm.deallocate();
        model::knemm.allocate(std::max<int64_t>(2 * int64_t{elem.nelt}, 1));
    }
    FArray<int32_t> no_loce;
    crekld(model::knte, model::kpnte, model::kdlnc, model::kneq, model::kld, model::knemm, no_loce, reso);
    require_skyline_profile("BLLINH");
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

    comat.a = 1.0;
    comat.b = -omega * omega;
    close_files_of_the_previous_linh();
    fictrv(2, ftrav.unit);
    frigi.unit2 = 0;
    fint.unit = 0;

    const SkylineSolverScope skyline;
    try {
        // The matrix is symmetric: the elements pack their upper triangle.
        asse.nsym = 0;
        skyline_pointers();
        linh_m::allocate_first_phase();

        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), linh_m::keb.view(), linh_m::kpb.view(), matrix.nbloc);
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);

        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect > 0) fictrv(3, fint.unit);
        opened = OpenedFiles{ftrav.unit, frigi.unit2, fint.unit};

        linh_m::allocate_matrix();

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
    {
        FArray<float> work(std::max<int64_t>(int64_t{elem.ngrpe} * std::max(elem.ncg, elem.ncm + elem.nprel), 1));
        headfi(1, "LINH", model::kprop.view(), model::vprop.view(), work.view(), 0);
    }
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);

    rgdt.icod = 1;
    if (fint.nrect != 0)
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);

    // Dynamic stiffness K - omega^2 M, with the forces of the non-zero
    // prescribed values through it.
    rgdt.icod = 24;
    const int32_t mode = cond.nclnz >= 1 ? 1 : 0;
    FArray<double> none(1);
    FView<double> forces = cond.nclnz >= 1 ? vflim.view() : none.view();
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, frigi.unit2,
          matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), none.view(), none.view(), vkgd.view(), vkgs.view(), vkgi.view(), forces,
          rgdt.icod);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 28);

    // Above the first natural frequency the pivots turn negative: no test.
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    int32_t ipiv = 0;
    sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    affcpu(seconds, 0, 0, 5, 50, 7);

    const int32_t ncas = std::max(cchar.nchar, 1);
    for (int32_t icas = 1; icas <= ncas; ++icas) {
        if (cchar.nchar < 1) {
            for (int32_t i = 1; i <= ndlt; ++i) vfg(i) = 0.0;
        } else {
            read_load_record(vfg.view(), "EXLINH");
            focond(vfg.view(), vfg.view(), model::kneq.view(), ndlt);
        }
        if (cond.nclnz > 0)
            for (int32_t i = 1; i <= neq; ++i) vfg(i) += vflim(i);
        resol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), frigi.unit2, matrix.nbloc,
               matrix.lbloc, matrix.nrec);
        affcpu(seconds, 0, 0, 5, 50, 29);
        write_real_record(ftrav.unit, vfg.view(), neq, "EXLINH");
    }
}

} // namespace voran
