// Load types of diffusion models given per element group: DVU and DVS (a
// volume flow rate per group, assembled by the element loop with option
// code 81 or 82) and ECH (the load term h θe of a linear exchange
// condition, integrated over the exchange elements of the group).
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <vector>

namespace voran {

namespace {

// Reads NG and the NG pairs (group, value) of load type `load`: group
// numbers into knum, values into vals.  NG and every group number are
// checked before use.
int32_t read_pairs(std::string_view keyword, std::string_view load, std::string_view label, std::string_view routine,
                   std::vector<double> &vals) {
    // One record supplies NG and then the pairs interleaved, so the reads must keep the order
    // group, value. The group numbers go straight into the shared table knum, while the values go
    // back to the caller through vals, shifted by one: pair 1 is in vals[0].
    FreeRecord rec(keyword, label);
    int32_t ng = 0;
    rec.get(ng);
    // NG may not exceed the number of groups, and a negative NG is refused just below. NG = 0 is
    // accepted and leaves vals empty.
    if (ng > elem.ngrpe) msgerr(routine, 449, 1, ng);
    check_count_range(load, routine, "NG", ng, at_least(0));
    vals.assign(static_cast<std::size_t>(ng), 0.0);
    for (int32_t i = 1; i <= ng; ++i) {
        rec.get(char_m::knum(i));
        rec.get(vals[static_cast<std::size_t>(i - 1)]);
    }
    // The numbers are tested once all pairs are read. Zero passes this test, so the callers must
    // cope with a pair that names group 0.
    for (int32_t i = 1; i <= ng; ++i)
        if (char_m::knum(i) > elem.ngrpe || char_m::knum(i) < 0) refuse_group_number(routine, 450, char_m::knum(i));
    return ng;
}

} // namespace

// Turns the values per group into one rate per element in vfvg, then leaves the integration to
// assemf. Both option codes take the same path; the code only changes the name used in reading and
// is handed on to assemf.
void dvucha() {
    if (esexe.mexe > 0) aftich("DEBITVOLUM", 2, "-", cchar.nlines);
    std::vector<double> dv;
    const int32_t ng = read_pairs("DVxx", rgdt.icod == 82 ? "DVS" : "DVU", "NG,KG(I),DV(I),I=1,NG       ", "DVUCHA", dv);
    if (esexe.mexe > 1) {
        afflbl(2);
        afvali("NBRGROUPCO", ng, 45, 11);
        afflbl(1);
        aftitr("DEFDEBVOLU", 11, 1, " ");
        afflbl(1);
        for (int32_t i = 1; i <= ng; ++i)
            fwrite(esexe.listing_unit, "(12X,I7,13X,1P,E12.5)", char_m::knum(i), dv[static_cast<std::size_t>(i - 1)]);
    }
    // With no pair, vfvg is left as it was and nothing is assembled.
    if (ng == 0) return;
    const int32_t nelt = elem.nelt;
    // The values by pair are stored behind the values by element: with 100 elements and 3 pairs,
    // entries 1 to 100 belong to the elements and 101 to 103 to the pairs.
    for (int32_t i = 1; i <= ng; ++i) char_m::vfvg(nelt + i) = dv[static_cast<std::size_t>(i - 1)];
    // The last pair naming the element's group wins.
    std::vector<double> rate(static_cast<std::size_t>(elem.ngrpe) + 1, 0.0);
    // The table has ngrpe + 1 slots so that a group number can index it directly. A group that no
    // pair names keeps the rate 0.
    for (int32_t i = 1; i <= ng; ++i) rate[static_cast<std::size_t>(char_m::knum(i))] = dv[static_cast<std::size_t>(i - 1)];
    // Slot 0 may have been filled by a pair naming group 0; clearing it keeps that value away from
    // an element whose group number is 0.
    rate[0] = 0.0;
    for (int32_t e = 1; e <= nelt; ++e) char_m::vfvg(e) = rate[static_cast<std::size_t>(model::kpgre(e))];
    if (typex.value != 1) return;
    assemf(model::vcorg, model::kdlnc, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
           model::vprop, char_m::kloce.view(), char_m::vcore.view(), char_m::vfe.view(), char_m::vint.view(),
           char_m::kinte.view(), char_m::vfg.view(), char_m::vcone.view(), char_m::vfvg.view(),
           char_m::vsig.view(), char_m::vfve.view(), fint, char_m::vefc.view(), rgdt.icod, char_m::element_routine);
}

// Scans all elements once per pair and integrates h θe on those of the pair's group. Unlike in
// dvucha, a group named twice is therefore processed twice, once with each value.
void echang() {
    if (esexe.mexe > 0) aftich("FLUXECHLIN", 2, "-", cchar.nlines);
    std::vector<double> theta;
    const int32_t ng = read_pairs("ECH ", "ECH", "NG,KG(I),TETAE(I),I=1,NG    ", "ECHANG", theta);
    // Here vfvg is indexed by pair, not by element, and the loop below reads it with the same
    // index i.
    for (int32_t i = 1; i <= ng; ++i) char_m::vfvg(i) = theta[static_cast<std::size_t>(i - 1)];
    const int32_t lu = esexe.listing_unit;
    if (esexe.mexe > 1) {
        afflbl(2);
        afvali("NBRGROUPCO", ng, 45, 11);
        afflbl(2);
        fwrite(lu, "(24X,'IG',9X,A,/)", vocabulary_text("TEMPEXTERN"));
        for (int32_t i = 1; i <= ng; ++i) fwrite(lu, "(21X,I7,1P,13X,E12.5)", char_m::knum(i), char_m::vfvg(i));
    }
    if (typex.value != 1) return;
    typea.name = std::string(8, ' ');
    const int32_t ndim = codl.ndim, ncg = elem.ncg, nr = elem.ncm + elem.nprel;
    for (int32_t i = 1; i <= ng; ++i) {
        const int32_t g = char_m::knum(i);
        if (esexe.mexe > 3) afflbl(2);
        // Reset for each pair, so a group with many unsuitable elements prints one warning instead
        // of one per element.
        bool warned = false;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (model::kpgre(e) != g) continue;
            const std::string &type = model::ktype(e);
            eletyp.name = type;
            // Two conditions must hold: a type name starting with EB or ET, and a first integer
            // property of the group below 3. Other elements are skipped with the warning, and the
            // run goes on.
            const bool exchange = (type.compare(0, 2, "EB") == 0 || type.compare(0, 2, "ET") == 0) &&
                                  model::kprop(int64_t(g - 1) * ncg + 1) < 3;
            if (!exchange) {
                if (!warned)
                    fwrite(lu, "(//,10X,A,I7,2X,A,//)",
                           vocabulary_text("ATTENTION") + " : " + vocabulary_text("GROUPNUMER"), g,
                           vocabulary_text("NONECHLINE"));
                warned = true;
                continue;
            }
            int32_t nne = 0, ndle = 0, npi = 0;
            cacore(model::knte, model::kpnte, e, model::vcorg, char_m::vcore.view(), ndim, nne);
            rgdt.nnel = nne;
            caloch(model::knte, model::kpnte, e, model::kdlnc, char_m::kloce.view(), type, ndle);
            rgdt.ndle = ndle;
            levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, char_m::kinte.view(),
                   fint.unit, char_m::vint.view(), pint.lpint, npi, char_m::element_routine);
            pint.npg = npi;
            // Real properties are stored in rows of nr values per group, and h is the first of the
            // row: with nr = 6, group 3 reads entry 13.
            const double h = model::vprop(int64_t(g - 1) * nr + 1);
            for (int32_t k = 1; k <= 10 * nne; ++k) char_m::vfve(k) = 0.0;
            // Each node owns ten entries of vfve and only the fourth carries the load: for three
            // nodes, entries 4, 14 and 24 of the 30 just cleared.
            for (int32_t k = 1; k <= nne; ++k) char_m::vfve(10 * int64_t(k - 1) + 4) = h * char_m::vfvg(i);
            // vint holds the npi weights, then the shape functions, then their derivatives. With
            // npi = 4 and nne = 3 these start at entries 1, 5 and 17.
            FView<double> w = char_m::vint.at(1), vn = char_m::vint.at(npi + 1);
            FView<double> vdn = char_m::vint.at(int64_t(npi) * (nne + 1) + 1);
            if (ndim == 2) {
                const int32_t iaxi = model::kprop(int64_t(g - 1) * ncg + 2) == 2 ? 1 : 0;
                pres2d(char_m::vfel.view(), char_m::vcore.view(), w, vn, vdn, char_m::vfve.view(), npi, nne, 8, iaxi,
                       1, 10);
            } else {
                pres3d(char_m::vfel.view(), char_m::vcore.view(), w, vn, vdn, char_m::vfve.view(), npi, nne, 8, 1,
                       10);
            }
            // The result also has ten entries per node; the first of each is gathered into a
            // compact vector, so entries 1, 11 and 21 become 1, 2 and 3.
            for (int32_t k = 1; k <= nne; ++k) char_m::vfe(k) = char_m::vfel(10 * int64_t(k - 1) + 1);
            if (esexe.mexe > 3) {
                fwrite(lu, "(//10X,A,1X,I6,/)", vocabulary_text("VECTFORELE"), e);
                FItems items;
                for (int32_t k = 1; k <= ndle; ++k) items.emplace_back(char_m::vfe(k));
                if (!items.empty()) fwrite_items(lu, "(5X,1P,10E12.4)", items);
            }
            asf(char_m::kloce.view(), char_m::vfg.view(), char_m::vfe.view(), ndle);
        }
    }
}

} // namespace voran
