// Module AXIF, driver and harmonic solves.  blaxif reads the module's header
// records, opens the harmonic-solution file and plans the skyline storage;
// exaxif reads the angular function of every load case, develops it in a
// Fourier series and solves the axisymmetric model once per harmonic part
// (n, p), writing each solution as a record (n, p, U(1..NEQ)); the forces of
// the non-zero prescribed values go to the axisymmetric part.  Every node
// carries the three components of family 11.  The results and the
// recombination on the meridian planes are in axif_results.cpp.
#include "modules/linear/axif.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/fourier_transforms.hpp"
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
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran {

namespace axif_m {

void release_all() {
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vfg, &vcore, &vke, &vfe, &vdle, &vint, &vflim, &vft, &vca, &vcb, &vtrav,
                    &vu, &vcont, &vcoel, &vcoel1, &vcone})
        a->deallocate();
    for (auto *a : {&keb, &kpb, &kloce, &kinte, &ktrav, &tabsp}) a->deallocate();
    vsrav.deallocate();
    vcrav.deallocate();
}

void allocate_first_phase(int32_t nh, int32_t nchar) {
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq, nsig = cont.nsig;
    // The load is built by degree of freedom before it is packed.
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, neq);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(ktrav, ndlt);
    fresh_array(vft, 256);
    const int64_t coefficients = int64_t{std::max(nh, 1)} * std::max(nchar, 1);
    fresh_array(vca, coefficients);
    fresh_array(vcb, coefficients);
    fresh_array(vtrav, ndlt);
    fresh_array(vsrav, 256);
    fresh_array(vcrav, 256);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({ndlt, nelt * nsig, props}));
}

void allocate_second_phase() {
    const int64_t m = asse.ndle, nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, nsig = cont.nsig;
    for (auto *a : {&vkgs, &vkgi, &vkgd, &vflim, &vft, &vca, &vcb}) a->deallocate();
    for (auto *a : {&keb, &kpb}) a->deallocate();
    vsrav.deallocate();
    vcrav.deallocate();
    fresh_array(vfg, 2 * std::max<int64_t>(ndlt, reso.neq));
    fresh_array(vu, std::max<int64_t>(ndlt, reso.neq));
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vke, m * m);
    fresh_array(vtrav, ndlt);
    fresh_array(vint, pint.lpint);
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, 2 * nelt * nsig);
    fresh_array(vcoel1, nelt * nsig);
    fresh_array(vcone, nsig);
    fresh_array(tabsp, 10000 + std::max(nelt * nsig, ndlt));
}

} // namespace axif_m

// ---------------------------------------------------------------------------
// Pieces of the decomposition.

namespace axif {

bool nteta_valid(int32_t nteta, int32_t nh) {
    if (nteta <= 0) return false;
    const double c = std::log(static_cast<double>(nteta)) / std::log(2.0);
    if (c < 1.0 || c > 8.0) return false;
    if (std::fabs(c - std::nearbyint(c)) >= 1e-5) return false;
    return int64_t{nteta} >= 2 * int64_t{nh};
}

void part_factors(int32_t n, int32_t p, double a, double b, double w[3]) {
    if (n == 0) {
        w[0] = w[1] = w[2] = a;
    } else if (p == 1) {
        w[0] = w[1] = 0.5 * a;
        w[2] = 0.5 * b;
    } else {
        w[0] = w[1] = 0.5 * b;
        w[2] = 0.5 * a;
    }
}

void sampled_coefficients(FView<float> s, FView<std::complex<float>> work, int32_t nteta, FView<double> a,
                          FView<double> b, int32_t nh) {
    constexpr float two_pi = 6.2831855f;
    int32_t ierr = 0;
    coefab(s, work, static_cast<double>(two_pi), 0.0, nteta, a, b, nh, ierr);
}

} // namespace axif

// ---------------------------------------------------------------------------
// The driver.

namespace {

const RecordPlace kPlace{"AXIF"};
constexpr std::size_t kNameWidth = 256;
// The highest harmonic a run may ask: the listing names harmonics in three
// digits.
constexpr int32_t kHighestHarmonic = 999;

// The loads and the harmonic parts take the three components of node t at
// 3t - 2, 3t - 1 and 3t: every node must carry exactly three degrees of
// freedom.
void require_three_dofs_per_node() {
    for (int32_t t = 1; t <= codl.nnt; ++t) {
        const int32_t count = model::kdlnc(t + 1) - model::kdlnc(t);
        if (count == 3) continue;
        const std::string node = std::to_string(t), dofs = std::to_string(count);
        stop_at_once({" STOP in BLAXIF : le module AXIF demande trois degres de liberte a chaque noeud ; le noeud " +
                          node + " en a " + dofs,
                      " STOP in BLAXIF : module AXIF needs three degrees of freedom at every node; node " + node +
                          " has " + dofs});
    }
}

// A group of family 11 that fixes its harmonic (NHAR not 99) is computed in
// that harmonic whatever part is solved: past NORDRE it is a harmonic the
// run neither loads nor recombines.  Refused with the group, its NHAR and
// the run's NORDRE.
void require_group_harmonics_within(int32_t nordre) {
    std::vector<bool> seen(static_cast<std::size_t>(elem.ngrpe) + 1, false);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[static_cast<std::size_t>(g)]) continue;
        if (model::ktype(e).compare(0, 2, "AX") != 0) continue;
        seen[static_cast<std::size_t>(g)] = true;
        const int64_t base = int64_t(g - 1) * elem.ncg;
        const int32_t nhar = model::kprop(base + 2);
        if (model::kprop(base + elem.ncg - 1) != 0 && nhar != 99 && nhar > nordre)
            refuse_group_above("AXIF", "BLAXIF", g, "NHAR", nhar, "NORDRE", nordre);
    }
}

void integration_file() {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect != 0) fictrv(3, fint.unit);
}

} // namespace

void blaxif() {
    aftimo("TITMODAXIF", "AXIF", 4, 1);
    require_three_dofs_per_node();

    int32_t mexe = 0, nordre = 0, nplan = 0, irep = 0, istk = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 1);
    read_values(kPlace, "NORDRE - PLUS GDE HARMONIQUE", nordre);
    read_values(kPlace, "NPLAN - NB PLANS MERIDIENS", nplan);
    caxi.nplan = nplan;
    // The plane table holds 500 angles; a negative NORDRE leaves no room for
    // A(0): both are refused rather than written past.  The listing names a
    // harmonic in three digits: a NORDRE past 999 is refused before the
    // coefficient tables are sized from it and the harmonics are solved one
    // after the other.
    if (nplan > 500) ervali("BLAXIF", "NPLAN", nplan);
    if (nordre < 0) ervali("BLAXIF", "NORDRE", nordre);
    check_count_at_most("AXIF", "BLAXIF", "NORDRE", nordre, kHighestHarmonic);
    require_group_harmonics_within(nordre);
    FArray<double> angles(500);
    angles.fill(0.0);
    if (nplan != 0) read_array(kPlace, "ANGL(I) I=1,NPLAN", angles.view(), nplan);
    read_values(kPlace, "INDICATEUR IREP", irep);
    if (irep == 0) read_values(kPlace, "ISTK (=1 POUR STOCKER)", istk);

    close_units_of_the_previous_module();
    frigi.unit2 = 0;
    fint.unit = 0;
    std::string name(kNameWidth, ' ');
    if (irep == 1) {
        ficndo(2, 1, ftrav.unit, name);
    } else if (irep == 0) {
        if (istk == 0) {
            fictrv(2, ftrav.unit);
        } else if (istk == 1) {
            // Written from its start: the records of an earlier content go.
            ficndo(2, 0, ftrav.unit, name);
        } else {
            ervali("BLAXIF", "ISTK", istk);
        }
    } else {
        ervali("BLAXIF", "IREP", irep);
    }
    remember_units_of_this_module();

    const int32_t nh = nordre + 1;
    caxi.nh = nh;
    // AXIF keeps the numbering of the model modules: the default team
    // follows the size of that system, as after a numbering (a small
    // model's assembly and result loops are faster on fewer threads).
    set_model_equations(reso.neq);

    const SkylineSolverScope skyline;
    try {
        asse.nsym = 0;
        rebuild_skyline_pointers("BLAXIF");
        axif_m::allocate_first_phase(nh, cchar.nchar);

        if (irep == 0) {
            matrix.nbloc = 500;
            gesma1(1, 2, model::kld.view(), axif_m::keb.view(), axif_m::kpb.view(), matrix.nbloc);
            if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
            integration_file();
            remember_units_of_this_module();
            axif_m::vkgs.deallocate();
            const int64_t lbloc = matrix.lbloc;
            axif_m::vkgs.allocate(std::max<int64_t>(matrix.nbloc <= 1 ? lbloc : 2 * lbloc, 1));
            axif_m::vkgs.fill(0.0);
            axif_m::vkgi.deallocate();
            axif_m::vkgi.allocate(1);
            axif_m::vkgi.fill(0.0);
            exaxif();
        }

        axif_m::allocate_second_phase();

        if (typex.value == 1) {
            if (irep == 1) {
                integration_file();
                remember_units_of_this_module();
            }
            excaxi(axif_m::vfg.view(), axif_m::vu.view(), axif_m::vcoel.view(), axif_m::vcoel1.view(), angles.view(),
                   irep);
        }

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        axif_m::release_all();
        throw;
    }
    axif_m::release_all();
}

// ---------------------------------------------------------------------------
// Decomposition and harmonic solves.

namespace {

// The first line of a key's text in `width` columns.
std::string text_in(std::string_view key, int32_t width) {
    FArray<std::string> lines(1);
    lines(1) = std::string(static_cast<std::size_t>(width), ' ');
    int32_t lmax = 0;
    vocabu(key, lines, width, lmax, 1);
    return lines(1);
}

void read_decomposition(int32_t nh) {
    using namespace axif_m;
    const int32_t nordre = nh - 1;
    for (int32_t i = 1; i <= cchar.nchar; ++i) {
        const int64_t base = int64_t(i - 1) * nh;
        int32_t icd = 0;
        read_values(kPlace, "INDICATEUR ICD", icd);
        if (icd == 0) {
            aftitr("LECOMPBFON", 31, 2, " ");
            afflbl(1);
            // Gathered as the values come: a NORDRE that the data cannot
            // fill stops at the end of the file without reserving the list.
            FArray<double> list;
            read_new_array(kPlace, "A(0), (A(N),B(N)) N=1,NORDRE", list, 1 + 2 * int64_t{nordre});
            vca(base + 1) = list(1);
            for (int32_t n = 1; n <= nordre; ++n) {
                vca(base + n + 1) = list(2 * n);
                vcb(base + n + 1) = list(2 * n + 1);
            }
        } else if (icd >= 1) {
            afflbl(1);
            aftitr("GITETADISC", 31, 2, " ");
            afflbl(2);
            int32_t nteta = 0;
            read_values(kPlace, "NTETA", nteta);
            if (!axif::nteta_valid(nteta, nh)) ervali("EXAXIF", "NTETA", nteta);
            read_array(kPlace, "G(n), n=1,NTETA", vft.view(), nteta);
            for (int32_t k = 1; k <= nteta; ++k) vsrav(k) = static_cast<float>(vft(k));
            afvali("ORDMAXHARM", nh, 55, 11);
            afvali("NBRPOINDIS", nteta, 55, 11);
            afflbl(1);
            axif::sampled_coefficients(vsrav.view(), vcrav.view(), nteta, vca.at(base + 1), vcb.at(base + 1), nh);
            const int32_t lu = esexe.listing_unit;
            const std::string label = text_in("COEFGITDIS", 60);
            FItems items;
            items.push_back(label);
            for (int32_t k = 1; k <= std::min(nteta, 4); ++k) items.push_back(static_cast<double>(vsrav(k)));
            fwrite_items(lu, "(A,1P,4(E12.5,1X))", items);
            for (int32_t k = 5; k <= nteta; k += 4) {
                FItems more;
                for (int32_t j = k; j <= std::min(nteta, k + 3); ++j) more.push_back(static_cast<double>(vsrav(j)));
                fwrite_items(lu, "(60X,1P,E12.5,1X,E12.5,1X,E12.5,1X,E12.5,1X)", more);
            }
            afflbl(1);
        }
    }
}

void print_coefficients(int32_t nh) {
    using namespace axif_m;
    const int32_t lu = esexe.listing_unit;
    afflbl(2);
    aftitr("DECFONCANG", 11, 4, "-");
    afflbl(1);
    const std::string word = text_in("HARMONIQU2", 12);
    const std::size_t len = std::max<std::size_t>(word.find_last_not_of(' ') + 1, 1);
    for (int32_t i = 1; i <= cchar.nchar; ++i) {
        afnume("FONCTION", i, 11, 1, 0, 1, " ");
        fwrite(lu, "(/,15X,A,6X,'A',15X,'B',/,15X,A,/)", word, std::string(std::min<std::size_t>(len, 12), '-'));
        const int64_t base = int64_t(i - 1) * nh;
        for (int32_t n = 0; n < nh; ++n)
            fwrite(lu, "(17X,I5,1P,5X,E12.5,5X,E12.5)", n, vca(base + n + 1), vcb(base + n + 1));
        afflbl(1);
    }
}

// Euclidean norm of the first n values.
double norm_of(FView<double> v, int64_t n) {
    double s = 0.0;
    for (int64_t i = 1; i <= n; ++i) s += v(i) * v(i);
    return std::sqrt(s);
}

void rewind_loads() {
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
}

} // namespace

void exaxif() {
    using namespace axif_m;
    const int32_t nh = caxi.nh, nordre = nh - 1, nchar = cchar.nchar;
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt, neq = reso.neq;

    wlig("e", " ");
    aftitr("CALHARMONI", 4, -4, "-");
    wlig("e", " ");
    afflbl(2);
    read_decomposition(nh);
    print_coefficients(nh);
    if (typex.value != 1) return;

    sores1("AXIF", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("AXIF", 0);
    integration_data(vint.view(), kinte.view());

    // Reference load S.
    double s = 0.0;
    rewind_loads();
    for (int32_t i = 1; i <= nchar; ++i) {
        read_load_record(vtrav.view(), "EXAXIF");
        const double f = norm_of(vtrav.view(), ndlt);
        double c = 0.0;
        const int64_t base = int64_t(i - 1) * nh;
        for (int32_t n = 0; n < nh; ++n) {
            const double a = vca(base + n + 1), b = vcb(base + n + 1);
            c += a * a + b * b;
        }
        s += std::sqrt(f * f * c);
    }
    afflbl(3);

    float seconds = 0.0f;
    FArray<double> none(1);
    for (int32_t n = 0; n <= nordre; ++n) {
        axis.harmonic = n;
        afnume("HARMONIQU2", n, 11, 1, 1, 1, "-");
        const int32_t parities[2] = {n == 0 ? 0 : 1, -1};
        for (int32_t k = 0; k < (n == 0 ? 1 : 2); ++k) {
            const int32_t p = parities[k];
            rewind_loads();
            for (int32_t j = 1; j <= std::max(ndlt, neq); ++j) vfg(j) = 0.0;
            // A group that fixes its own harmonic rewrites axis when its
            // stiffness is computed: the harmonic is set again for each part.
            axis.harmonic = n;
            axis.symmetry = p;
            for (int32_t i = 1; i <= nchar; ++i) {
                read_load_record(vtrav.view(), "EXAXIF");
                const int64_t at = int64_t(i - 1) * nh + n + 1;
                double w[3];
                axif::part_factors(n, p, vca(at), vcb(at), w);
                for (int32_t t = 1; t <= nnt; ++t)
                    for (int32_t c = 0; c < 3; ++c) {
                        const int32_t d = 3 * t - 2 + c;
                        if (d <= ndlt) vfg(d) += w[c] * vtrav(d);
                    }
            }
            // The prescribed values do not vary around the axis: they belong
            // to the axisymmetric part, which is solved whatever its load.
            const bool prescribed = n == 0 && cond.nclnz != 0;
            if (!prescribed && s != 0.0 && norm_of(vfg.view(), ndlt) / s <= 1e-5) continue;

            afharm(n, p, 0.0, 16, 1);
            focond(vfg.view(), vfg.view(), model::kneq.view(), ndlt);
            rgdt.icod = 2;
            assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
                  model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
                  model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
                  fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, prescribed ? 1 : 0, kloce.view(),
                  vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), none.view(), none.view(),
                  vkgd.view(), vkgs.view(), vkgi.view(), prescribed ? vflim.view() : none.view(), rgdt.icod);
            if (prescribed)
                for (int32_t e = 1; e <= neq; ++e) vfg(e) += vflim(e);
            int32_t ipiv = 1;
            sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit2,
                 frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, ipiv);

            BigEndianWriter out;
            out.put_i4(n);
            out.put_i4(p);
            for (int32_t e = 1; e <= neq; ++e) out.put_r8(vfg(e));
            if (io_write_record(ftrav.unit, out.bytes()) != IO_OK)
                gsterr("EXAXIF", 9999, 1);
        }
    }
    wlig("e", " ");
    affcpu(seconds, nh, 0, 5, 50, 25);
}

} // namespace voran
