// Group reader of element family 10 (special elements, prefix SP): the
// element matrix of the group, or the lift-off coefficients of SP2D/SP3D,
// the sizes the group's elements need, and the group's printout.
//
//   KPROP(1) MFICH: 0 the W packed matrix terms follow MFICH in the data,
//            1 the matrix is the first record of a binary file named on the
//            next data line, 2 (SP2D, SP3D) the lower gap, the upper gap and
//            the normal follow MFICH;
//   KPROP(2) the unit of the matrix file (MFICH = 1), else 0;
//   VPROP(1..W) the matrix terms (MFICH = 0) or VPROP(1..f) the lift-off
//            coefficients (MFICH = 2, f = 4 in 2D, 5 in 3D).
#include "fe/element_types.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

// The group banner of mode 2 takes no title text.
const std::string kNoTitle(80, ' ');

char kind_of(const std::string &type) { return type.size() >= 4 ? type[3] : ' '; }

// Terms of the packed matrix of an element of n nodes with b degrees of
// freedom each, stopping when they do not fit in the NCM real properties.
int32_t packed_terms(int32_t n, int32_t b) {
    const int64_t m = int64_t{n} * b;
    const int64_t w = m * (m + 1) / 2;
    if (w > elem.ncm) msgtvq("PREL10", 309, w > 2147483647 ? 2147483647 : static_cast<int32_t>(w));
    return static_cast<int32_t>(w);
}

} // namespace

void prel10(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncg = elem.ncg;
    const FArray<int32_t> &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    const FArray<std::string> &ktype = *c.ktype;
    const int lu = esexe.listing_unit;

    // Every element of the group has the type and the node count of the
    // first.
    std::string reference;
    int32_t n = 0, b = 0, nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g) continue;
        const std::string &type = ktype(e);
        if (kind_of(type) == 'A') dynii.damping = 1;
        const int32_t ne = kpnte(e + 1) - kpnte(e);
        int32_t nsig = 0;
        nbsign(type, nsig);
        cont.nsig = std::max(cont.nsig, ne * nsig);
        if (++nel == 1) {
            reference = type;
            b = jddl(type);
            n = ne;
        } else if (ne != n) {
            afnume("GROUPE", g, 11, 2, 1, 0, " ");
            msgerr("PREL10", 427, 1, 9999);
        } else if (type != reference) {
            afnume("GROUPE", g, 11, 2, 1, 0, " ");
            msgerr("PREL10", 428, 1, 9999);
        }
    }
    pint.lpint = std::max(pint.lpint, 333);
    kprop(1) = 0;
    kprop(2) = 0;

    const RecordPlace place{"ELEM", "PROP", g};
    const int32_t active = kprop(ncg - 1);
    int32_t nterms = 0, ncoef = 0;
    if (active == 1) {
        read_values(place, "MFICH", kprop(1));
        const int32_t mfich = kprop(1);
        // Any other value would leave the group without a matrix.
        if (mfich < 0 || mfich > 2) ervali("PREL10", "MFICH", mfich);
        if (mfich == 0) {
            nterms = packed_terms(n, b);
            io_backspace(esexe.data_unit);
            FRefs refs{kprop(1)};
            for (int32_t k = 1; k <= nterms; ++k) refs.emplace_back(vprop(k));
            read_record(place, "MFICH,RE(1.. N(N+1)/2)", refs);
        } else if (mfich == 1) {
            int32_t unit = 0;
            std::string name(256, ' ');
            ficndo(2, 1, unit, name);
            kprop(2) = unit;
        } else if (mfich == 2) {
            const char dim = reference.size() >= 3 ? reference[2] : ' ';
            ncoef = dim == '2' ? 4 : dim == '3' ? 5 : 0;
            io_backspace(esexe.data_unit);
            FRefs refs{kprop(1)};
            for (int32_t k = 1; k <= ncoef; ++k) refs.emplace_back(vprop(k));
            read_record(place, "MFICH + coeff elts SP2D/SP3D", refs);
            // The relative normal displacement is held between the two
            // thresholds: an upper one below the lower admits no state.
            if (ncoef > 0 && !(vprop(2) >= vprop(1))) refuse_group_value("PREL10", g, "JEU HAUT", vprop(2));
        }
    } else if (active == 0) {
        nterms = packed_terms(n, b);
        for (int32_t k = 1; k <= nterms; ++k) vprop(k) = 0.0;
        if (esexe.mexe != 0) {
            afnomf(kNoTitle, "TITREFAM10", g, 2);
            aftitr("GRPINACT", 26, 2, " ");
        }
        return;
    }

    if (esexe.mexe == 0) return;
    const int32_t mfich = kprop(1);
    afnomf(kNoTitle, "TITREFAM10", g, 2);
    afflbl(2);
    afvali("NOMBELEMGR", nel, 50, 11);
    afvali("NBRDDLNOEU", b, 50, 11);
    afflbl(2);
    if (mfich == 1) aftitr("MATRELEBIN", 11, 1, " ");
    if (mfich == 2) {
        fwrite(lu, "(/,10X,'Elements SPxD pour les problemes de decollement en',' Mecanique des chaussees :',/)");
        fwrite(lu, "(13X,'Jeu en partie basse  =',E14.7)", vprop(1));
        fwrite(lu, "(13X,'Jeu en partie haute  =',E14.7)", vprop(2));
        FItems normal;
        for (int32_t k = 3; k <= ncoef; ++k) normal.emplace_back(vprop(k));
        fwrite_items(lu, "(13X,'Vecteur normal       =',3F10.5)", normal);
    }
    if (mfich == 0) {
        if (esexe.mexe < 2) return;
        std::string label(128, ' ');
        int32_t last = 0;
        aftiva("VALTERMATR", 50, 11, label, last);
        fwrite(lu, "(A,/)", label.substr(0, static_cast<std::size_t>(std::max(last, 0))));
        FItems terms;
        for (int32_t k = 1; k <= nterms; ++k) terms.emplace_back(vprop(k));
        if (nterms > 0) fwrite_items(lu, "(20X,1P,5E13.5)", terms);
    }
    if (esexe.mexe >= 2) {
        const FArray<int32_t> &knte = *c.knte;
        aftinu(10, 3);
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (kpgre(e) != g) continue;
            FItems items{FItem(e)};
            for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
            fwrite_items(lu, "(3X,I7,11X,20I7)", items);
        }
    }
}

} // namespace voran
