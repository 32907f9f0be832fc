// Group reader of element family 5, the shells (prefix CO).
//
// Standard group (IMOD 1 linear elastic, 3 linear elastic with a reduced,
// "creep" modulus): KPROP(1) IMOD, KPROP(2) IMP the stress option, KPROP(3)
// NNELG the largest node count of the group's elements; VPROP(1) density,
// (2) Young's modulus (IMOD 3: the reduced one), (3) Poisson's ratio, (4)
// IMOD 3: the initial Young's modulus; VPROP(NCM + j) the thickness at local
// node j.
//
// Multilayer group (IMOD 2): KPROP(1) 2, (2) 3, (3) IMP, (4) NNELG, (5) NCOU
// layers, (6) NLOI laws, (5 + 2i) the law type of law i, (6 + 2i) the first
// real slot of its parameters, (6 + 2 NLOI + k) the law of layer k;
// VPROP from 1 the laws' parameters one after the other (density, Young's
// modulus, Poisson's ratio first), from NCM + 1 the thickness of each layer
// at each of the NNELG nodes, then the NCOU thicknesses and the NCOU
// eccentricities of the layers.
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/element_types.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

struct GroupReader {
    GroupReaderCall &c;
    const int32_t g, ncg, ncm, nprel;

    explicit GroupReader(GroupReaderCall &call)
        : c(call), g(call.g), ncg(elem.ncg), ncm(elem.ncm), nprel(elem.nprel) {}

    const RecordPlace place() const { return RecordPlace{"ELEM", "PROP", g}; }

    void standard(int32_t imod, int32_t imp, int32_t nnelg) {
        if (nnelg > nprel) msgtvq("PREL05", 310, nnelg);
        check_multilayer_group(c, "PREL05", nnelg);
        c.kprop(1) = imod;
        c.kprop(2) = imp;
        c.kprop(3) = nnelg;
        FRefs refs;
        for (int32_t k = 1; k <= (imod == 3 ? 4 : 3); ++k) refs.emplace_back(c.vprop(k));
        for (int32_t j = 1; j <= nnelg; ++j) refs.emplace_back(c.vprop(ncm + j));
        read_record(place(), "param comportement (IMOD=1)", refs);
        // The plane-stress matrix E/(1 - nu^2) stays defined at nu = 0.5.
        check_group_modulus("PREL05", g, "YOUNG", c.vprop(2));
        check_group_poisson("PREL05", g, "NU", c.vprop(3), true);
        if (imod == 3) check_group_modulus("PREL05", g, "YOUNG(IN)", c.vprop(4));
    }

    // Reads a multilayer group; returns the largest law type.
    int32_t multilayer(int32_t imod, int32_t imp, int32_t nnelg) {
        int32_t ncou = 0, nloi = 0;
        read_values(place(), "Nombre de couches et de lois", ncou, nloi);
        // Every layer computation divides the element's results among the
        // layers and takes each layer's law.
        if (ncou < 1) refuse_in_group("PREL05", g, 0, "NCOU", ncou);
        if (nloi < 1) refuse_in_group("PREL05", g, 0, "NLOI", nloi);
        if (nloi > ncou) {
            fwrite(esexe.listing_unit, "(/45X,'NLOIS > NCOUCHES, CAS IMPOSSIBLE',/)");
            // On the screen too, naming the group, as the other counts.
            refuse_in_group("PREL05", g, 0, "NLOI", nloi);
        }
        if (int64_t{ncou} + 5 * int64_t{nloi} + 8 > ncg) msgtvq("PREL05", 308, ncou + 5 * nloi + 8);
        check_multilayer_group(c, "PREL05", nnelg);
        c.kprop(1) = imod;
        c.kprop(2) = 3;
        c.kprop(3) = imp;
        c.kprop(4) = nnelg;
        c.kprop(5) = ncou;
        c.kprop(6) = nloi;
        int32_t first = 1, total = 0, largest = 0;
        for (int32_t i = 1; i <= nloi; ++i) {
            int32_t imat = 0;
            read_values(place(), "IMAT (type de loi)", imat);
            const int32_t n = layer_law_parameters(imat);
            if (n == 0) msg504("PREL05", imat);
            total += n;
            if (total > ncm) msgtvq("PREL05", 309, total);
            c.kprop(5 + 2 * i) = imat;
            c.kprop(6 + 2 * i) = first;
            read_array(place(), "Caracteristiques de la loi", c.vprop.at(first), n);
            check_classical_data("PREL05", g, imat, 3, 2, c.vprop.at(first), n);
            first += n;
            largest = std::max(largest, imat);
        }
        read_layer_record(c, place(), "PREL05", "lois associees aux couches", c.kprop.at(7 + 2 * nloi), ncou);
        check_layer_laws(c, "PREL05", 7 + 2 * nloi, ncou, nloi);
        if (int64_t{nnelg + 2} * ncou > nprel) msgtvq("PREL05", 310, (nnelg + 2) * ncou);
        const int32_t layers = ncm + ncou * nnelg;
        read_layer_record(c, place(), "PREL05", "epaisseurs des couches", c.vprop.at(layers + 1), ncou);
        check_layer_thicknesses(c, "PREL05", c.vprop.at(layers + 1), ncou);
        for (int32_t k = 1; k <= ncou; ++k)
            for (int32_t j = 1; j <= nnelg; ++j) c.vprop(ncm + (k - 1) * nnelg + j) = c.vprop(layers + k);
        read_layer_record(c, place(), "PREL05", "excentricites des couches", c.vprop.at(layers + ncou + 1), ncou);
        return largest;
    }

    void size_standard(int32_t nnelg) const {
        cont.ncomp = std::max(cont.ncomp, 24);
        cont.nsig = std::max(cont.nsig, cont.ncomp * nnelg);
        pint.lpint = std::max(pint.lpint, 468);
    }

    void print_standard(int32_t imod, int32_t nnelg) const {
        afvali("NMXNOEUDCO", nnelg, 55, 11);
        afflbl(2);
        aftitr("CARACTMECA", 6, 4, "-");
        afflbl(2);
        aftitr(imod == 3 ? "ELASTILINF" : "ELASTILINE", 11, 2, " ");
        afflbl(2);
        afvalr(imod == 3 ? "MODYNGAC" : "MODYOUNG", c.vprop(2), 50, 16);
        afvalr("CPOISSON", c.vprop(3), 50, 16);
        afvalr("MASSVOLU", c.vprop(1), 50, 16);
        if (imod == 3) afvalr("MODYNGIN", c.vprop(4), 50, 16);
        afflbl(2);
        afflbl(2);
        aftitr("CARACTGEOM", 6, 4, "-");
        afflbl(2);
        thickness_line(c.vprop.at(ncm + 1), nnelg);
    }

    void thickness_line(FView<double> h, int32_t n) const {
        FItems items{message_text("EPAISSNOEU")};
        for (int32_t j = 1; j <= n; ++j) items.emplace_back(h(j));
        fwrite_items(esexe.listing_unit, "(A,1P,8E9.2)", items);
    }

    void print_multilayer() const {
        const int32_t nnelg = c.kprop(4), ncou = c.kprop(5), nloi = c.kprop(6);
        afvali("NMXNOEUDCO", nnelg, 55, 11);
        afflbl(1);
        afvali("NBRETOTCOU", ncou, 55, 11);
        afvali("NBRETOTLOI", nloi, 55, 11);
        afflbl(2);
        aftitr("CARACTMECA", 6, 4, "-");
        for (int32_t i = 1; i <= nloi; ++i) {
            const int32_t imat = c.kprop(5 + 2 * i), first = c.kprop(6 + 2 * i);
            const int32_t last = first + layer_law_parameters(imat) - 1;
            afnume("LOIMULTICO", i, 11, 2, 1, 0, " ");
            auto moduli = [&] {
                afvalr("MODYOUNG", c.vprop(first + 1), 50, 16);
                afvalr("CPOISSON", c.vprop(first + 2), 50, 16);
                afvalr("MASSVOLU", c.vprop(first), 50, 16);
            };
            if (imat == 1) {
                aftitr("ELASTILINE", 11, 2, " ");
                afflbl(2);
                moduli();
            } else if (imat <= 48) {
                aftitr("ELASTPLPDF", 11, 2, " ");
                afflbl(2);
                moduli();
                afflbl(1);
                impcri(imat, first + 3, last, c.vprop);
            } else {
                aftitr("ELASTNLPDF", 11, 2, " ");
                afflbl(2);
                moduli();
                afflbl(1);
                impnli(imat, last, c.vprop);
            }
        }
        afflbl(1);
        afflbl(2);
        aftitr("CARACTGEOM", 6, 4, "-");
        afflbl(2);
        for (int32_t k = 1; k <= ncou; ++k) {
            afnume("COUCHE", k, 11, 1, 0, 0, " ");
            thickness_line(c.vprop.at(ncm + (k - 1) * nnelg + 1), nnelg);
        }
        afflbl(1);
        const int32_t layers = ncm + ncou * nnelg;
        for (int32_t k = 1; k <= ncou; ++k) {
            afnume("COUCHE", k, 11, 1, 0, 0, " ");
            afvalr("EPAISSEURC", c.vprop(layers + k), 26, 16);
            afvalr("EXCENTRICI", c.vprop(layers + ncou + k), 26, 16);
        }
    }

    void run();
};

void GroupReader::run() {
    const bool active = c.kprop(ncg - 1) != 0;
    int32_t imod = 1, nnelg = 0;
    if (!active) {
        int32_t nco = 0;
        calnco(g, *c.kpgre, *c.ktype, nco);
        c.kprop(1) = 1;
        c.kprop(2) = 11;
        c.kprop(3) = nco;
        c.vprop(1) = c.vprop(2) = c.vprop(3) = 0.0;
        for (int32_t j = 1; j <= std::min(8, nprel); ++j) c.vprop(ncm + j) = 1.0;
        size_standard(nco);
    } else {
        int32_t imp = 0;
        read_values(place(), "IMOD,IMP,NNELG", imod, imp, nnelg);
        // Models 1 and 3 are standard shells, 2 the multilayer shells; any
        // other number has no computation in this family.
        if (imod == 1 || imod == 3) {
            standard(imod, imp, nnelg);
            size_standard(nnelg);
        } else if (imod == 2) {
            const int32_t largest = multilayer(imod, imp, nnelg);
            size_multilayer(c, "CO", largest >= 10, c.kprop(5), nnelg);
        } else {
            msg504("PREL05", imod);
        }
    }
    if (esexe.mexe == 0) return;

    afnomf(std::string(80, ' '), imod == 2 ? "TITREFAM15" : "TITREFAM05", g, 2);
    if (!active) {
        aftitr("GRPINACT", 26, 1, " ");
        return;
    }
    FArray<int32_t> &list = *c.ktrav;
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == g) list(++nel) = e;
    afnety(nel, imod, 55, 11, 2, 0);
    if (imod == 2)
        print_multilayer();
    else
        print_standard(imod, nnelg);
    if (esexe.mexe >= 2 && nel > 0) {
        aftinu(5, 3);
        numv2d(nel, list, *c.knte, *c.kpnte);
    }
}

} // namespace

void prel05(GroupReaderCall &c) {
    GroupReader r(c);
    r.run();
}

} // namespace voran
