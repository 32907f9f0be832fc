// The fracture parameters of an increment, for every crack tip of the
// current model: the Rice integral J as the mid-range of the contour
// integrals on circles around the tip and/or the domain integral on the
// ring around its rosette; the energy release rate G by virtual extension
// and the global stress intensity factors by virtual extension with
// auxiliary fields, both refined by shrinking the extension until two
// successive values agree within a tolerance relative to the value; the
// local factors from the lip displacements; a factor negligible against
// the other one (ratio to their norm at most 0.01) set to 0.  The results
// are printed and stored in carfis for the propagation step.
#include "modules/fracture/fracture.hpp"

#include "kernel/fortio/format.hpp"
#include "modules/fracture/mecr.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace voran {

namespace {

// Drives the cracks one after the other through the selected methods, with one row of carfis as
// the lasting result of each. expara first rebuilds the tables that the methods read and writes
// the refinement settings into donfis and trsfis, then has precal accept a crack before anything
// is computed on it. refine_extension knows nothing of fracture: it calls back with an extension
// and an index, the callback files its results under that index, and expara picks the entry that
// the refinement kept. Listing comes before storage, and the factors are filtered before both.
constexpr int32_t kMaxPoints = 501;
constexpr int32_t kMaxEvaluations = 11;
// The split boundary pairs of the whole model into kliai, and the
// node-to-element table of every element.
void pairs_and_node_table(const RiceArgs &a, FView<int32_t> kliai, int32_t &npair) {
    boundary_pairs(a.knte, a.kpnte, a.ktype, a.kpgre, a.kni, a.kpni, kliai, npair);
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    for (int32_t n = 1; n <= nnt + 1; ++n) a.kpni(n) = 0;
    for (int32_t e = 1; e <= nelt; ++e)
        for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k) {
            const int32_t n = a.knte(k);
            // The count of node n goes into slot n + 1, so that the running sum below turns counts
            // into start positions. With two nodes held by 2 and 3 elements, kpni goes from 0, 2,
            // 3 to 1, 3, 6.
            if (n >= 1 && n <= nnt) a.kpni(n + 1) += 1;
        }
    a.kpni(1) = 1;
    for (int32_t n = 1; n <= nnt; ++n) a.kpni(n + 1) += a.kpni(n);
    for (int32_t e = 1; e <= nelt; ++e)
        for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k) {
            const int32_t n = a.knte(k);
            if (n < 1 || n > nnt) continue;
            // kpni(n) serves as the write cursor of node n here and ends at the start of node n +
            // 1; in the example above, 1, 3, 6 becomes 3, 6, 6. Elements are visited in increasing
            // order, so each node lists them in that order.
            a.kni(a.kpni(n)) = e;
            a.kpni(n) += 1;
        }
    // Shifts the advanced cursors back into start positions, 3, 6, 6 to 1, 3, 6. The loop must run
    // downwards, since running upwards would copy the first value over all the others.
    for (int32_t n = nnt; n >= 1; --n) a.kpni(n + 1) = a.kpni(n);
    a.kpni(1) = 1;
}

// The crack's words of carfis set to 0.
void clear_crack(int32_t i) {
    for (int32_t q = 1; q <= 17; ++q)
        if (q <= 2 || q >= 14) carfis.value(i, q) = 0.0;
    for (int32_t w : {208 + 2 * i, 209 + 2 * i, 230 + 2 * i, 231 + 2 * i, 252 + 2 * i, 253 + 2 * i})
        carfis.word(w) = 0.0;
    carfis.kind(2 * i - 1) = 0;
    carfis.kind(2 * i) = 0;
}

// A factor of the pair negligible against the other one becomes 0: K1
// with its sign (a closing K1 is dropped) for the stored pair, by its size
// in the table of the evaluations.
void negligible(double &k1, double &k2, bool signed_k1 = true) {
    const double r = std::sqrt(k1 * k1 + k2 * k2);
    if (!(r > 0.0)) return;
    const bool drop1 = (signed_k1 ? k1 : std::fabs(k1)) / r <= 0.01, drop2 = std::fabs(k2) / r <= 0.01;
    if (drop1) k1 = 0.0;
    if (drop2) k2 = 0.0;
}

} // namespace

// Returns the later member of the closest pair of successive values, which need not be the last
// one evaluated. Values 10, 9, 8.95, 9.4 change by 0.111, 0.0056 and 0.048, so index 2 is kept
// even though the last step drifted away again.
ExtensionRefinement refine_extension(double h, double divisor, double ratio, double tolerance, int32_t nitp,
                                     const std::function<double(double, int32_t)> &evaluate) {
    ExtensionRefinement r;
    std::array<double, kMaxEvaluations> value{};
    // Equal to h / divisor apart from rounding: with divisor and ratio both 10, the extensions are
    // h/10, h/100, h/1000 and so on.
    double d = h * ratio / divisor / ratio;
    const double smallest = h * kSmallestExtension;
    // At least two evaluations are allowed, as a change needs a pair, and at most as many as the
    // fixed arrays here and in the callbacks can hold.
    const int32_t most = std::min(std::max(nitp, 2), kMaxEvaluations);
    double best = HUGE_VAL;
    for (int32_t k = 0; k < most; ++k) {
        if (k > 0) {
            d /= ratio;
            // Written as a negation so that an extension that is not a number also ends the loop.
            // The first extension is not tested.
            if (!(d >= smallest)) break;
        }
        const auto at = static_cast<std::size_t>(k);
        r.extension[at] = d;
        value[at] = evaluate(d, k);
        r.evaluations = k + 1;
        if (k == 0) continue;
        const double diff = std::fabs(value[at] - value[at - 1]);
        if (!std::isfinite(diff)) break;
        // Two equal values count as no change, which also avoids 0/0 when both are zero. A nonzero
        // change towards a value of 0 is infinite and can never become the best.
        const double change = diff == 0.0 ? 0.0 : diff / std::fabs(value[at]);
        if (change < best) {
            best = change;
            r.kept = k;
        }
        if (change <= tolerance) break;
    }
    return r;
}

// ierr is written only on failure, with 1, so on success the caller finds the value it passed in.
// The per-crack words have 11 places: for i = 12, trsfis.word(11 + i) would be word 23, the
// divisor, and carfis.word(208 + 2 * i) would be word 232, which belongs to crack 1.
void expara(const RiceArgs &a, FView<double> vprop, FView<int32_t> kprop, FView<int32_t> kliai, FView<double> work,
            int32_t &ierr) {
    const int32_t unit = esexe.listing_unit, mexe = esexe.mexe;
    int32_t npair = 0;
    pairs_and_node_table(a, kliai, npair);

    // These settings overwrite whatever the records held and must precede the reads below; words 2
    // and 3 of donfis are passed on to taures, and word 2 to kikiig as well.
    donfis.word(1) = 10;
    donfis.word(2) = 1;
    donfis.word(3) = 1;
    trsfis.word(23) = 10.0;
    trsfis.word(24) = 10.0;
    // The tolerance of the refinement, relative to the value refined.
    trsfis.word(25) = 0.001;

    if (mexe > 0)
        fwrite(unit, "(////5X,'RESULTATS ANNEXES (MECANIQUE DE LA RUPTURE)',/5X,"
                     "'-------------------------------------------',//)");
    if (mexe > 1) fwrite(unit, "(////30X,'DETAIL DES CALCULS',/30X,'==================',/)");
    const int32_t nfon = fonfis.nfon;
    if (nfon == 0) return;

    const int32_t nitp = donfis.word(1), irc = parfis.word(3), ifc = parfis.word(6);
    const double divisor = trsfis.word(23), ratio = trsfis.word(24), tolerance = trsfis.word(25);
    FArray<double> points(2 * kMaxPoints);
    const auto displacement = [&](int32_t n, double &ux, double &uy) {
        depoin(a.solution, a.prescribed, a.kneq, a.kdlnc, n, ux, uy);
    };
    for (int32_t i = 1; i <= nfon; ++i) {
        const double h = fonfis.hfon(i);
        // Coordinates are stored as x, y pairs, so node 5 has words 9 and 10. The index is widened
        // before the multiplication to keep it from overflowing 32 bits.
        const double xt = a.vcorg(2 * int64_t{fonfis.nofon(i)} - 1), yt = a.vcorg(2 * int64_t{fonfis.nofon(i)});
        if (mexe > 1) fwrite(unit, "(///10X,'FISSURE NUMERO',I3,/,10X,'-----------------',/)", i);
        // Declared inside the loop so that each crack starts from zero: a method that is not
        // selected stores 0, not the value of the previous crack.
        double jcircles = 0.0, jcrown = 0.0, g = 0.0;
        double k1g = 0.0, k2g = 0.0, gg = 0.0, k1l = 0.0, k2l = 0.0, gl = 0.0;
        LipArgs lip{a.vcorg, a.solution, a.prescribed, vprop, a.kdlnc, a.kneq, kliai, a.ktype,
                    a.knte,  a.kpnte,    a.kpgre,      kprop, npair};

        int32_t closed = 0;
        // A nonzero result ends the whole run over the cracks, not just this one. With four cracks
        // and a stop at the second, crack 1 keeps its results and cracks 2 to 4 are cleared.
        precal(lip, i, closed);
        if (closed != 0) {
            ierr = 1;
            // The propagation step reads carfis of every crack: those not
            // computed in this increment hold nothing of an earlier one.
            for (int32_t k = i; k <= nfon; ++k) clear_crack(k);
            return;
        }

        int32_t ncir = 0, failures = 0;
        if (parfis.word(2) == 1) {
            // irc selects the form of J: 1 for the circles, 2 for the ring, 3 for both.
            if (irc == 2 || irc == 3) {
                rictta(a, kliai, jcrown, i, npair);
                // rictta is handed the pair table and the mesh arrays, so the tables are built
                // afresh before the circles and the later methods use them, and the pair count in
                // lip is brought into line.
                pairs_and_node_table(a, kliai, npair);
                lip.npair = npair;
            }
            if (irc == 1 || irc == 3) {
                ncir = donfis.word(4 + i);
                // Capped at 500 segments, so that the 501 points of an open chain, two coordinates
                // each, fit in points.
                int32_t nseg = std::min(donfis.word(15 + i), kMaxPoints - 1);
                double r1 = trsfis.word(i);
                const double dr = trsfis.word(11 + i);
                vcont(a.vcorg, i, ncir, r1, dr);
                // Starts one step short because the loop adds dr before using r: r1 = 2 and dr =
                // 0.5 give radii 2, 2.5, 3.
                double r = r1 - dr, jmax = 0.0, jmin = 1.0e35;
                int32_t valid = 0;
                for (int32_t k = 1;; ++k) {
                    r += dr;
                    double c = 0.0, s = 0.0, jk = 0.0;
                    concir(points.view(), c, s, r, nseg, npair, kliai, a.vcorg, i);
                    int32_t flag = 0;
                    ricont(a, points.view(), nseg, c, s, jk, flag);
                    // The tractions on the faces within the circle.
                    jk -= face_traction_work(a.vcorg, displacement, c, s, xt, yt, {r},
                                             [r](double rho) { return rho <= r ? 1.0 : 0.0; });
                    if (flag != 0) {
                        fwrite(unit,
                               "(/,10X,'LA FISSURE N0 :',I3,5X,'LE CONTOUR :',I3,5X,'DE RAYON :',E12.4,5X, "
                               "'N''EST PAS VALABLE',/)",
                               i, k, r);
                        ++failures;
                    }
                    if (mexe > 1) {
                        if (k == 1) fwrite(unit, "(///,12X,'Integrale de  R I C E',/,12X,21('-'),/)");
                        fwrite(unit, "(15X,'Cercle n0 ',I3,5X,'(rayon = ',E12.4,')',5X,'Integrale de RICE : ',E12.4)",
                               k, r, jk);
                    }
                    // A contour that left the mesh gives no value of J.
                    if (flag == 0) {
                        jmax = std::max(jmax, jk);
                        jmin = std::min(jmin, jk);
                        ++valid;
                    }
                    if (k >= ncir) break;
                }
                // Without a valid contour the stored J is 0; the listing tells this case from a
                // true zero by comparing failures with ncir.
                if (valid == 0)
                    jcircles = 0.0;
                else
                    jcircles = ncir == 1 ? jmax : (jmax + jmin) * 0.5;
            }
        }

        if (parfis.word(4) == 1) {
            std::array<double, kMaxEvaluations> gs{};
            const ExtensionRefinement r =
                refine_extension(h, divisor, ratio, tolerance, nitp, [&](double d, int32_t n) {
                    // Every value is filed under its evaluation number, since the refinement
                    // returns only an index and the detailed listing needs them all.
                    double &gn = gs[static_cast<std::size_t>(n)];
                    taures(lip, work, i, fonfis.nofon(i), d, donfis.word(2), donfis.word(3), gn);
                    return gn;
                });
            g = gs[static_cast<std::size_t>(r.kept)];
            if (mexe > 1) {
                fwrite(unit, "(////,12X,'Taux de RESTITUTION de l''ENERGIE',/,12X,32('-'),/)");
                for (int32_t n = 1; n <= r.evaluations; ++n)
                    fwrite(unit, "(15X,'Perturbation n0',I3,1X,'(',E11.4,')',5X,'Taux de restitution : ',E12.4)", n,
                           r.extension[static_cast<std::size_t>(n - 1)], gs[static_cast<std::size_t>(n - 1)]);
            }
        }

        if (ifc == 1 || ifc == 3) {
            std::array<double, kMaxEvaluations> k1s{}, k2s{}, gks{};
            const ExtensionRefinement r =
                refine_extension(h, divisor, ratio, tolerance, nitp, [&](double d, int32_t n) {
                    double e = 0.0;
                    const auto m = static_cast<std::size_t>(n);
                    kikiig(lip, i, d, d, donfis.word(2), e, gks[m], k1s[m], k2s[m]);
                    // The refinement follows the energy release rate, not the factors, so that K1,
                    // K2 and the rate kept all belong to one and the same extension.
                    return gks[m];
                });
            const auto kept = static_cast<std::size_t>(r.kept);
            k1g = k1s[kept], k2g = k2s[kept], gg = gks[kept];
            if (mexe > 1) {
                fwrite(unit, "(////,12X,'Facteurs d''INTENSITE de CONTRAINTE',/,12X,34('-'),/)");
                for (int32_t n = 1; n <= r.evaluations; ++n) {
                    const auto m = static_cast<std::size_t>(n - 1);
                    double t1 = k1s[m], t2 = k2s[m];
                    // Works on copies, and by size, so the table still shows a negative K1 while
                    // the stored pair is filtered later with its sign.
                    negligible(t1, t2, false);
                    fwrite(unit,
                           "(15X,'Perturbation n0',I3,1X,'(',E11.4,')',4X,'Mode I :',E11.4,4X,'Mode II :',E11.4,"
                           "4X,'Taux :',E11.4)",
                           n, r.extension[m], t1, t2, gks[m]);
                }
            }
        }

        if (ifc == 2 || ifc == 3) {
            double e = 0.0;
            kikiil(lip, i, e, gl, k1l, k2l);
        }
        // Done ahead of both the summary and the storage so that they agree. The rates gg and gl
        // stay as computed from the unfiltered factors.
        if (ifc == 1 || ifc == 3) negligible(k1g, k2g);
        if (ifc == 2 || ifc == 3) negligible(k1l, k2l);

        if (mexe > 0) {
            if (i == 1)
                fwrite(unit, "(////30X,'PRINCIPAUX RESULTATS (PAR FISSURE)',/,30X,"
                             "'==================================',/)");
            fwrite(unit, "(///10X,'FISSURE NUMERO',I3,/,10X,'-----------------',/)", i);
            if (parfis.word(2) == 1 && irc != 2) {
                // Also true when no circle was requested, as both counts are then 0.
                if (failures == ncir)
                    fwrite(unit, "(15X,'L''integrale de RICE n''est pas calculee',/)");
                else if (failures < ncir)
                    fwrite(unit, "(15X,'Integrale de RICE (contour) ...........= ',E12.4)", jcircles);
            }
            if (parfis.word(2) == 1 && (irc == 2 || irc == 3))
                fwrite(unit, "(15X,'Integrale de RICE (couronne) ..........= ',E12.4)", jcrown);
            if (parfis.word(4) == 1) fwrite(unit, "(15X,'Taux de RESTITUTION de l''ENERGIE.......= ',E12.4)", g);
            if (ifc == 1 || ifc == 3)
                fwrite(unit,
                       "(15X,'Facteur mode I  (global) ..............= ',E12.4,/,15X,"
                       "'Facteur mode II .......................= ',E12.4,/,15X,"
                       "'Taux de RELAXATION (IRWIN) ............= ',E12.4)",
                       k1g, k2g, gg);
            if (ifc == 2 || ifc == 3)
                fwrite(unit,
                       "(15X,'Facteur mode I  (local) ...............= ',E12.4,/,15X,"
                       "'Facteur mode II .......................= ',E12.4,/,15X,"
                       "'Taux de RELAXATION (IRWIN) ............= ',E12.4)",
                       k1l, k2l, gl);
        }

        constexpr int64_t kRoom = 8;
        FArray<int32_t> lista(kRoom), listb(kRoom), crowna(18 * kRoom), crownb(18 * kRoom), lip1(6), lip2(6);
        int32_t na = 0, nb = 0;
        double c = 0.0, s = 0.0;
        // Called whatever methods were selected, because c, s and the elements on either side of
        // the crack are stored in all cases.
        calcar(a.vcorg, kliai, a.ktype, a.knte, a.kpnte, npair, i, c, s, lista.view(), listb.view(), crowna.view(),
               crownb.view(), na, nb, lip1.view(), lip2.view(), 0);
        // Column 1 takes the value from the circles; the ring value jcrown goes to the listing
        // only.
        carfis.value(i, 1) = jcircles;
        carfis.value(i, 2) = g;
        carfis.value(i, 14) = k1l;
        carfis.value(i, 15) = k2l;
        carfis.value(i, 16) = k1g;
        carfis.value(i, 17) = k2g;
        carfis.word(208 + 2 * i) = c;
        carfis.word(209 + 2 * i) = s;
        const int64_t rstride = int64_t{elem.ncm} + elem.nprel;
        // The first element of a side stands for its material; a side with an empty list gives 0,
        // which the loop skips.
        const int32_t sides[2] = {na > 0 ? lista(1) : 0, nb > 0 ? listb(1) : 0};
        for (int32_t side = 0; side < 2; ++side) {
            if (sides[side] == 0) continue;
            const int64_t grp = a.kpgre(sides[side]);
            // Groups count from 1 and each fills rstride words of vprop: with a stride of 10,
            // group 2 is read at words 13 and 12. The side is the offset within the crack's pair,
            // so crack 2 writes words 234 and 235 here, and kinds 3 and 4 below.
            carfis.word(230 + 2 * i + side) = vprop((grp - 1) * rstride + 3);
            carfis.word(252 + 2 * i + side) = vprop((grp - 1) * rstride + 2);
            carfis.kind(2 * i - 1 + side) = kprop((grp - 1) * elem.ncg + 2);
        }
    }
}

} // namespace voran
