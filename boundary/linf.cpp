// Sub-module LINF of module EQUA, the static solution of the integral-
// equation problem: the driver bllinf, its execution exlinf, the prescribed
// values of the condition files (conlim, shared with DYNF), the print of
// the mean secondary solution (prsold, shared with DYNF) and the records
// of the sequential results file (solinf).
#include "boundary/equa.hpp"
#include "boundary/equa_assembly.hpp"
#include "boundary/linf.hpp"

#include "boundary/chaf.hpp"

#include "fe/crout.hpp"
#include "fe/local_frames.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "records/boundary.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

// A condition file that ends before its announced number of sets.
[[noreturn]] void short_condition_file(const char *file, int32_t set) {
    // The line naming the file and the set goes to the listing first, because ervali ends the run
    // and nothing can be written after it.
    fwrite(esexe.listing_unit, "(//,5X,A)",
           std::string("LINF : le fichier des conditions ") + file + " s'arrete avant le jeu " + std::to_string(set));
    ervali("LINF", "JEU DE CONDITIONS", set);
}

// A number of a condition set outside the unknowns it prescribes.
[[noreturn]] void bad_condition_number(const char *file, int32_t set, int32_t number) {
    fwrite(esexe.listing_unit, "(//,5X,A)",
           std::string("LINF : le jeu ") + std::to_string(set) + " du fichier des conditions " + file +
               " impose une inconnue hors du modele");
    ervali("LINF", "NUMERO D INCONNUE", number);
}

// Takes the time from sddate and prints it on the screen unit. The callers pad their labels to the
// 37 characters of the A37 field, so that the colons and the times line up from one step to the
// next.
void clock_line(const char *text) {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    fwrite(eclav.screen, "(//)");
    fwrite(eclav.screen, "(7X,A37,1X,F10.1,' secondes')", std::string(text), double(t));
}

// The value of a marker: the solution above 0, the prescribed value below,
// 0 for none.
double marker_value(int32_t q, FView<double> solution, FView<double> vdimp) {
    // The sign selects the table and the absolute value is the position in it: 5 reads
    // solution(5), -3 reads vdimp(3). Both tables are 1-based, which leaves 0 free to mean no
    // value.
    if (q > 0) return solution(q);
    if (q < 0) return vdimp(-q);
    return 0.0;
}

// Drops the old storage before allocating, so nothing is carried over from an earlier size. At
// least one entry is allocated, so a size of 0, as for a system without unknowns, still gives a
// usable array.
template <class T> void fresh(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
}

} // namespace

// Works in two passes over the same flags and values arrays, first for the primal unknowns, then
// for the secondary ones. calkeq must have consumed the first pass before the flags are cleared
// for the second. values is not cleared between them, so an entry has a meaning only where its
// flag is 1.
void conlim(FView<int32_t> flags, FView<double> values, FView<int32_t>, FView<double>, FView<int32_t> kneq,
            FView<int32_t> kdeq, FView<double> vdimp) {
    const int32_t ndlt = codl.ndlt, nddt = chdl.nddt;
    for (int32_t d = 1; d <= ndlt; ++d) {
        kneq(d) = 0;
        flags(d) = 0;
    }
    // With no set the file is not even rewound, but calkeq is still called below with all flags at
    // 0, so kneq is rebuilt in that case too.
    if (condt.nset > 0) {
        io_rewind(fcond.unit);
        ConditionSet set;
        // The model's reader: each set with its frame records.
        for (int32_t k = 1; k <= condt.nset; ++k) {
            if (!read_condition_set(set)) short_condition_file("COND", k);
            for (int32_t i = 0; i < set.nclt; ++i) {
                const int32_t d = set.dofs[static_cast<std::size_t>(i)];
                // The number is checked before it serves as an index: flags and values are
                // addressed with it directly, and anything outside 1 to NDLT would write
                // elsewhere.
                if (d < 1 || d > ndlt) bad_condition_number("COND", k, d);
                flags(d) = 1;
                values(d) = set.values[static_cast<std::size_t>(i)];
            }
        }
    }
    calkeq(flags, values, vdimp, kneq, 1);
    for (int32_t j = 1; j <= nddt; ++j) {
        kdeq(j) = 0;
        flags(j) = 0;
    }
    // A CHAF set takes three big-endian records: the count n, the n unknown numbers, then the n
    // values in the same order. The file is rewound first because the reading position may be
    // anywhere after earlier use.
    if (chaft.nsets > 0) {
        const int32_t unit = fchaf.unit;
        io_rewind(unit);
        std::vector<unsigned char> bytes;
        for (int32_t k = 1; k <= chaft.nsets; ++k) {
            int32_t n = 0;
            if (io_read_record(unit, bytes) != IO_OK) short_condition_file("CHAF", k);
            BigEndianReader count(bytes);
            // The count is bounded before the vector is sized. A negative n converted to size_t
            // would ask for an enormous allocation, and an n above NDDT cannot be a list of
            // distinct unknowns.
            if (!count.get_i4(n) || n < 0 || n > nddt) short_condition_file("CHAF", k);
            std::vector<int32_t> numbers(static_cast<std::size_t>(n));
            // The numbers and values records are read even when n is 0, which keeps the file
            // positioned on the count record of the next set.
            if (io_read_record(unit, bytes) != IO_OK) short_condition_file("CHAF", k);
            BigEndianReader r(bytes);
            for (auto &j : numbers)
                if (!r.get_i4(j)) short_condition_file("CHAF", k);
            if (io_read_record(unit, bytes) != IO_OK) short_condition_file("CHAF", k);
            BigEndianReader v(bytes);
            // Numbers and values are paired by order. A later set writes over the value of an
            // earlier one at the same j, which is how the last set wins.
            for (int32_t j : numbers) {
                double x = 0.0;
                if (!v.get_r8(x)) short_condition_file("CHAF", k);
                if (j < 1 || j > nddt) bad_condition_number("CHAF", k, j);
                flags(j) = 1;
                values(j) = x;
            }
        }
    }
    // Mode 2 numbers the secondary unknowns into kdeq. It comes after the mode 1 call, following
    // the order of the values in vdimp, where the primal part occupies the first NDLT places.
    calkeq(flags, values, vdimp, kdeq, 2);
}

// Works in two steps: it marks and collects the selected nodes in work, then, for each of them,
// averages the secondary values found at its positions in the elements of type F. Prescribed and
// computed values count alike, since marker_value resolves both.
void prsold(FView<double> vdimp, FView<double> solution, FView<int32_t> work) {
    if (impr.impsol == 0) return;
    const int32_t nnt = codl.nnt, nelt = elem.nelt, ndln = codl.ndln, unit = esexe.listing_unit;
    for (int32_t n = 1; n <= nnt; ++n) work(n) = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (model::kimrc(e) != 1) continue;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            const int32_t n = model::knte(s);
            if (n >= 1 && n <= nnt) work(n) = 1;
        }
    }
    // The marks are compacted in place into a list of node numbers. This is sound because m cannot
    // exceed n, so a place is overwritten after its mark has been tested. With nodes 2 and 5
    // marked, work(1) becomes 2, work(2) becomes 5 and m is 2.
    int32_t m = 0;
    for (int32_t n = 1; n <= nnt; ++n)
        if (work(n) == 1) work(++m) = n;
    const char *heading = nullptr;
    const char *line = nullptr;
    // per_line must agree with the repeat count of the line format, so that one call of
    // fwrite_items fills one line: 3 nodes for one parameter, 2 for two or three, 1 for four or
    // six.
    int32_t per_line = 2;
    switch (ndln) {
    case 1:
        heading = "(/,3(3X,'NOEUDS    PARAMETRE',6X),/,3(3X,'------             ',6X),//)";
        line = "(3(4X,I5,3X,E12.5,5X))";
        per_line = 3;
        break;
    case 2:
        heading = "(/,2(4X,'NOEUDS',7X,'VALEURS DES PARAMETRES',8X),/,4X,'------',41X,'------',//)";
        line = "(2(5X,I5,4X,E12.5,3X,E12.5,6X))";
        break;
    case 3:
        heading = "(/,2(5X,'NOEUDS',10X,'VALEURS DES PARAMETRES',11X),/,5X,'------',48X,'------',//)";
        line = "(2(5X,I5,3(2X,E12.5),2X))";
        break;
    case 4:
    case 6:
        heading = "(/,3X,'NOEUDS',4X,'VALEURS DES PARAMETRES',/,3X,'------',//)";
        line = "(5X,I5,4X,6(E12.5,3X))";
        per_line = 1;
        break;
    default:
        break;
    }
    // A number of parameters without a layout prints nothing at all, not even the heading.
    if (heading == nullptr) return;
    fwrite(unit, heading);
    // The elements of each node, through the inverse connectivity.
    const int64_t entries = std::max<int64_t>(model::kpnte(nelt + 1) - 1, 1);
    // klist has room for one entry per connectivity position. The elements of node n are then
    // klist(kpoin(n)) to klist(kpoin(n + 1) - 1).
    FArray<int32_t> klist(entries), kpoin(int64_t(nnt) + 2);
    iknteg(model::knte, model::kpnte, klist.view(), kpoin.view(), model::kpgre, nnt, nelt, 0);
    constexpr int32_t kComponents = 10;
    for (int32_t first = 1; first <= m; first += per_line) {
        FItems items;
        for (int32_t q = first; q <= std::min(m, first + per_line - 1); ++q) {
            const int32_t n = work(q);
            double sum[kComponents] = {};
            int32_t count[kComponents] = {};
            int32_t previous = 0;
            for (int32_t k = kpoin(n); k < kpoin(n + 1); ++k) {
                const int32_t e = klist(k);
                // An element that holds the node at two positions can appear twice running in
                // klist. The inner loop already visits both positions, so a second visit would
                // give that element double weight in the mean.
                if (e == previous) continue;
                previous = e;
                const std::string &type = model::ktype(e);
                if (type.empty() || type[0] != 'F') continue;
                for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
                    if (model::knte(s) != n) continue;
                    // The number of components is the width of the position in kdldc, cut to the
                    // 10 places of sum and count.
                    const int32_t nc = std::min(equa_m::kdldc(s + 1) - equa_m::kdldc(s), kComponents);
                    for (int32_t c = 1; c <= nc; ++c) {
                        const int32_t qd = equa_m::kdeq(equa_m::kdldc(s) + c);
                        // A marker of 0 carries no value and is left out of the count, so it does
                        // not pull the mean down. Markers 7 and -3, with solution(7) = 2 and
                        // vdimp(3) = 4, give 6 / 2 = 3.
                        if (qd == 0) continue;
                        sum[c - 1] += marker_value(qd, solution, vdimp);
                        count[c - 1] += 1;
                    }
                }
            }
            items.emplace_back(n);
            for (int32_t c = 1; c <= ndln; ++c)
                items.emplace_back(count[c - 1] > 0 ? sum[c - 1] / count[c - 1] : 0.0);
        }
        fwrite_items(unit, line, items);
    }
}

// Fills vdepl and vdual in all cases, since the caller owns both arrays, and writes them to the
// results file depending on ipresu.
void solinf(FView<double> solution, FView<double> vdimp, FView<double> vdual, FView<double> vdepl, int32_t icase) {
    const int32_t ndlt = codl.ndlt, nelt = elem.nelt, nsig = cont.nsig, ncomp = cont.ncomp;
    for (int32_t d = 1; d <= ndlt; ++d) vdepl(d) = marker_value(model::kneq(d), solution, vdimp);
    // The product is formed in 64 bits. The whole table is zeroed first because element types
    // starting with FS and unused places are passed over below and must read as 0.
    const int64_t ndual = int64_t(nsig) * nelt;
    for (int64_t k = 1; k <= ndual; ++k) vdual(k) = 0.0;
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (type.size() >= 2 && type[0] == 'F' && type[1] == 'S') continue;
        int32_t k = 0;
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            // A position without a node does not advance k, so the values of an element are
            // packed. If the second of three positions is empty, the third one takes place k = 2.
            if (model::knte(s) == 0) continue;
            ++k;
            // Offset of the position within the table: nsig places per element, ncomp per node.
            // With nsig = 12 and ncomp = 3, element 3 and k = 2 give 24 + 3 = 27, so its values go
            // to 28, 29 and 30. The loop below also stops at the end of the element's block, here
            // 36.
            const int64_t base = int64_t(e - 1) * nsig + int64_t(k - 1) * ncomp;
            const int32_t nc = equa_m::kdldc(s + 1) - equa_m::kdldc(s);
            // Within the element's places and the node's components.
            for (int32_t c = 1; c <= std::min(nc, ncomp); ++c)
                if (base + c <= int64_t(e) * nsig) vdual(base + c) = marker_value(equa_m::kdeq(equa_m::kdldc(s) + c), solution, vdimp);
        }
    }
    // The rotation acts on vdepl in place and must precede the writing of DEPLA. Running it twice
    // on the same values would turn them twice.
    if (cond.nrep != 0) trafor(vdepl, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (fadres.ipresu != 1) return;
    if (icase < 2) resu_int_record(chaft.nsets);
    resu_real_table("DEPLA", vdepl, ndlt);
    resu_real_table("CONTR", vdual, static_cast<int32_t>(ndual));
}

// The order is binding: the matrix is assembled, then factorised and solved by sol1, and the
// prints and solinf then read the solution from w.vfg. ktrav is scratch space for both prints, so
// nothing in it survives from one to the other.
void exlinf(EquaWork &w, FArray<double> &vdual, FArray<int32_t> &ktrav, FArray<double> &vdepl) {
    if (typex.value == 0) return;
    const int32_t listing = esexe.listing_unit;
    sores1("LINE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    integration_data(w.vint.view(), w.kinte.view());
    // When all the primal unknowns are prescribed there is no system to build, but the interior
    // points and the prints still have to be done, so just this block is skipped.
    if (reso.neq > 0) {
        rgdt.icod = 2;
        assef(w, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1);
        clock_line("Temps CPU pour l'assemblage         :");
        // The pivots of an integral-equation system may be negative: only
        // a vanishing one stops the run.
        int32_t ipiv = 4;
        sol1(w.vkgs.view(), w.vkgd.view(), w.vkgi.view(), w.vfg.view(), model::kld.view(), reso.neq, w.keb.view(),
             w.kpb.view(), frigi.unit2, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 1, ipiv);
        clock_line("Temps CPU pour la triangularisation :");
    }
    // Set outside the test above, so that solint finds 6 whether or not the assembly has left 2 in
    // the record.
    rgdt.icod = 6;
    solint(w, w.vfg.view());
    fwrite(listing, "(//,10X,'SOLUTION EN PARAMETRE PRIMAL :',/,10X,'------------------------------',//)");
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), w.vfg.view(), model::kimso.view(),
          ktrav.view());
    fwrite(listing, "(//,10X,'SOLUTION EN PARAMETRE DUAL (MOYENNE EN CHAQUE NOEUD):',/,"
                    "10X,'-----------------------------------------------------',//)");
    prsold(model::vdimp.view(), w.vfg.view(), ktrav.view());
    clock_line("Temps CPU pour la resolution n0     :");
    solinf(w.vfg.view(), model::vdimp.view(), vdual.view(), vdepl.view(), 1);
}

void bllinf() {
    // Held as a local object so that it stays in force until the driver returns, covering gesmat
    // as well as the solution in exlinf.
    const SkylineSolverScope skyline;
    aftimo("TITMODLINF", "LINF", 4, 1);
    read_values(RecordPlace{"LINF", "    ", 0}, "INDICATEUR MEXE", esexe.mexe);
    const int32_t ndlt = codl.ndlt, nddt = chdl.nddt, nnt = codl.nnt, nelt = elem.nelt, ndim = codl.ndim;
    // vdimp holds primal and secondary prescribed values one after the other, hence the sum of the
    // two counts.
    const int32_t total = std::max(ndlt + nddt, 1);
    if (model::vdimp.allocated()) {
        alloc_m::motabr(model::vdimp, total);
    } else {
        model::vdimp.allocate(total);
        model::vdimp.fill(0.0);
    }
    if (!model::kneq.allocated()) model::kneq.allocate(std::max(ndlt, 1));
    else if (model::kneq.size() < ndlt) alloc_m::motabe(model::kneq, ndlt);
    // The work arrays of conlim serve both passes, so they take the larger of the two counts, not
    // their sum.
    const int32_t nmax = std::max({ndlt, nddt, 1});
    FArray<int32_t> flags(nmax), numbers(nmax);
    FArray<double> values(nmax), buffer(nmax);
    conlim(flags.view(), values.view(), numbers.view(), buffer.view(), model::kneq.view(), equa_m::kdeq.view(),
           model::vdimp.view());
    confeq();
    check_interior_points("BLLINF");

    EquaWork w;
    // Raised to 1 so that the products below do not vanish for a model without element unknowns or
    // kernel equations.
    const int64_t ndle = std::max(asse.ndle, 1), ndly = std::max(nydl.ndly, 1);
    fresh(w.vnor, int64_t(ndim) * nnt);
    fresh(w.kinte, 2 * int64_t(nelt));
    fresh(w.kloce, 2 * ndle + elem.nnel + ndly);
    fresh(w.vcore, int64_t(ndim) * (elem.nnel + 2 * int64_t(noya.nnny)));
    fresh(w.vke, 2 * ndle * ndly);
    fresh(w.vfe, std::max(2 * ndle, ndly));
    fresh(w.vdle, std::max<int64_t>(ndim, 2 * ndle));
    // reso.neq is read here, after conlim and confeq have run. Sizing the vectors any earlier
    // would use a count that does not reflect the present conditions.
    fresh(w.vfg, reso.neq);
    fresh(w.vint, pint.lpint);
    fresh(w.vkgd, reso.neq);
    // The 501 entries of keb and kpb go with the limit of 500 blocks set in nbloc before gesmat is
    // called. The two figures must change together.
    fresh(w.keb, 501);
    fresh(w.kpb, 501);
    FArray<int32_t> ktrav(std::max(ndlt, nnt) + 1);
    FArray<double> vdepl(nmax), vdual(std::max<int64_t>(int64_t(nelt) * cont.nsig, 1));

    // nbloc goes in as the largest number of blocks allowed. After gesmat it is read as the number
    // of blocks in use.
    matrix.nbloc = 500;
    gesmat(2, model::kld.view(), w.keb.view(), w.kpb.view(), matrix.nbloc);
    matrix.nrect *= 2;
    // Integer division plus one, so a partial record is covered: lpint = 1000 with ndir = 256
    // gives 3 + 1 = 4. An exact multiple gets one record more than it fills.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    // A TEST run creates no work file. Otherwise the units of the previous module are closed
    // before new files are created, and the new units are remembered last.
    if (typex.value != 0) {
        close_units_of_the_previous_module();
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
        if (fint.nrect > 0) fictrv(3, fint.unit);
        remember_units_of_this_module();
    }
    const int64_t lbloc = matrix.lbloc;
    // A single block stays in memory. With several, the arrays have room for two blocks at once:
    // lbloc = 1000 gives 2000 words for each of vkgs and vkgi.
    fresh(w.vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh(w.vkgi, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    if (matrix.nbloc > 1) msgerr("BLLINF", 508, 1, 9999);
    exlinf(w, vdual, ktrav, vdepl);
    // Also reached by a TEST run, for which exlinf returns at once. The block and record counts
    // printed here come from the sizing above, not from the solution.
    if (typex.value != 1) {
        const int32_t listing = esexe.listing_unit;
        fwrite(listing,
               "(///,5X,'INDICATIONS SUR LE DEROULEMENT DU CALCUL',//,"
               "10X,'LONGUEUR D UN BLOC DE RG (EN MOTS) ................=',I8,/,"
               "10X,'NOMBRE DE BLOCS DE RG .............................=',I8)",
               matrix.lbloc, matrix.nbloc);
        fwrite(listing,
               "(///,10X,'NOMBRE D ENREGISTREMENTS DU FICHIER ',I3,' .............=',I8,/,"
               "10X,'NOMBRE D ENREGISTREMENTS DU FICHIER ',I3,' .............=',I8,//)",
               frigi.unit2, matrix.nrect, fint.unit, fint.nrect);
    }
}

} // namespace voran
