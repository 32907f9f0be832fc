// Group reader and result printer of family 4, the 3D beams (PT).
//
// Standard group (IMOD other than 5): KPROP(1) IMOD; VPROP(1) density, (2)
// Young's modulus (IMOD 2: the modulus after creep), (3) Poisson's ratio,
// (4) IMOD 2: the initial modulus; VPROP(NCM + 1 .. NCM + 13) A, Ar2, Ar3,
// J, I2, I3, yg, zg, yt, zt and the unit first principal axis of inertia.
//
// Multifibre group (IMOD 5): the layout of families/beams/multifibre.hpp, read as
// KPROP(2) 5 (the stress indicator), NFIB, NLOIS, per law its model and its
// parameters, then Yc, Zc and the torsional inertia VITORS, per fibre A, y,
// z and its law index KLOI, then the first principal axis of inertia.  The
// torsion factor (g7) makes the fibres' G A r^2 sum to G VITORS, or to the
// G J of an estimate when VITORS is 0; g8 holds their polar moment.
//
// The reader of the friction beams (family 437) reads the beam part of its
// groups here, with if431 word 1 = 5 and the group's reals from slot 4 on:
// the section values then sit 3 slots lower in that view.
#include "families/beams/beam_groups.hpp"
#include "families/beams/multifibre.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {

namespace {

// The labels of the standard section: A, Ar2, Ar3, J, I2, I3.
constexpr const char *kSectionKeys[6] = {"SECTION",    "SECTIONRD2", "SECTIONRD3",
                                         "MOMINERTOR", "MOMINERFX2", "MOMINERFX3"};

const std::string kNoTitle(80, ' ');
constexpr std::string_view kFamily = "04 PTx";
constexpr int32_t kFrictionBeams = 5; // if431 word 1 of the family-437 reader
constexpr int32_t kMultifibre = 5;

// The stiffness formulations of an element of `nodes` nodes.
bool known_model(int32_t nodes, int32_t imod) {
    if (nodes == 2) return imod == 1 || imod == 2 || imod == kMultifibre || (imod >= 11 && imod <= 16);
    return imod == 1 || imod == 2 || imod == 11 || imod == 12 || (imod >= 15 && imod <= 18) || imod == 101 ||
           (imod >= 111 && imod <= 116);
}

// Formulations whose shear parameter divides by the reduced sections.
bool needs_reduced_sections(int32_t imod) {
    for (int32_t m : {13, 15, 16, 113, 115, 116})
        if (imod == m) return true;
    return false;
}

int32_t group_size(const GroupReaderCall &c) {
    int32_t n = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) ++n;
    return n;
}

// A labelled line of up to three reals: the label of `key`, "(A,1P,3E12.5)".
void labelled_reals(std::string_view key, const FItems &values) {
    std::string label(128, ' ');
    int32_t last = 0;
    aftiva(key, 50, 16, label, last);
    FItems items{label.substr(0, static_cast<std::size_t>(std::max(last, 0)))};
    items.insert(items.end(), values.begin(), values.end());
    fwrite_items(esexe.listing_unit, "(A,1P,3E12.5)", items);
}

// The axes block: centroid, torsion centre and first principal axis.
void axes_lines(double yg, double zg, double yc, double zc, FView<double> v) {
    afflbl(1);
    aftitr("COORAXELOC", 16, 1, " ");
    labelled_reals("COORCENGRA", {yg, zg});
    aftitr("COORAXELOC", 16, 1, " ");
    labelled_reals("COORCENTOR", {yc, zc});
    afflbl(1);
    aftitr("COSVECT1A1", 16, 1, " ");
    labelled_reals("COSVECT1A2", {v(1), v(2), v(3)});
}

// The first principal axis of inertia made a unit vector; a null one stops.
void normalise_axis(FView<double> v, int32_t g) {
    const double l = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
    if (l < 1e-9) msgerr("PREL04", 127, 1, g);
    for (int32_t d = 1; d <= 3; ++d) v(d) /= l;
}

struct GroupReader {
    GroupReaderCall &c;
    const int32_t g;
    const bool friction;
    const int32_t ncm; // the material slots of the view (3 fewer for friction beams)
    FView<int32_t> kprop;
    FView<double> vprop;

    explicit GroupReader(GroupReaderCall &call)
        : c(call), g(call.g), friction(if431.value == kFrictionBeams),
          ncm(friction ? elem.ncm - 3 : elem.ncm), kprop(call.kprop), vprop(call.vprop) {}

    RecordPlace place() const { return RecordPlace{"ELEM", "PROP", g}; }
    FView<double> geometry() const { return vprop.at(ncm + 1); }

    // Every 3D beam of the group has 2 or 3 distinct nodes and, in an
    // active group, a stiffness of the group's model for its node count.
    void check_elements(bool active) const {
        for_each_beam_element(c, "PT", kFamily, {"POUTRE 3D", "3D BEAM"}, [&](int32_t, int32_t n) {
            if (active && !known_model(n, kprop(1))) msg504("PREL04", kprop(1));
        });
    }

    void standard(int32_t imod) {
        afnomf(kNoTitle, friction ? "TITFAM437T" : "TITREFAM04", g, 2);
        cont.nsig = std::max(cont.nsig, 18);
        cont.ncomp = std::max(cont.ncomp, 1);
        pint.lpint = std::max(pint.lpint, 39);
        FRefs refs;
        for (int32_t k = 1; k <= (imod == 2 ? 4 : 3); ++k) refs.emplace_back(vprop(k));
        for (int32_t k = 1; k <= 13; ++k) refs.emplace_back(vprop(ncm + k));
        read_record(place(), "IMOD + parametres reels", refs);
        // A beam's shear modulus E/(2(1 + nu)) stays defined at nu = 0.5.
        check_group_modulus("PREL04", g, "YOUNG", vprop(2));
        check_group_poisson("PREL04", g, "NU", vprop(3), true);
        if (imod == 2) check_group_modulus("PREL04", g, "YOUNG(IN)", vprop(4));
        // A negative density gives a negative mass and upward self weight.
        check_group_range("PREL04", g, "RO", vprop(1), at_least(0.0));
        if (needs_reduced_sections(imod) && vprop(ncm + 2) * vprop(ncm + 3) == 0.0)
            beam_group_error(kFamily, g, "SECTION REDUITE NULLE POUR IMOD=", "ZERO REDUCED SECTION FOR IMOD=", imod);
        // The section: an area and bending inertias that stiffen; reduced
        // sections and the torsion inertia not negative.
        for (int32_t k : {1, 5, 6}) check_group_modulus("PREL04", g, kSectionKeys[k - 1], vprop(ncm + k), false);
        for (int32_t k : {2, 3, 4}) check_group_modulus("PREL04", g, kSectionKeys[k - 1], vprop(ncm + k));
        normalise_axis(vprop.at(ncm + 11), g);
        if (esexe.mexe != 0) print_standard(imod);
        if (friction) if431.count = 5;
    }

    void print_standard(int32_t imod) const {
        afnety(group_size(c), imod, 55, 11, 2, 2);
        aftitr("CARACTMECA", 6, 4, "-");
        afflbl(2);
        aftitr(imod == 2 ? "ELASTILINF" : "ELASTILINE", 11, 2, " ");
        afflbl(2);
        afvalr(imod == 2 ? "MODYNGAC" : "MODYOUNG", vprop(2), 50, 16);
        afvalr("CPOISSON", vprop(3), 50, 16);
        afvalr("MASSVOLU", vprop(1), 50, 16);
        if (imod == 2) afvalr("MODYNGIN", vprop(4), 50, 16);
        afflbl(2);
        aftitr("CARACTGEOM", 6, 4, "-");
        afflbl(2);
        for (int32_t k = 1; k <= 6; ++k) afvalr(kSectionKeys[k - 1], vprop(ncm + k), 50, 16);
        axes_lines(vprop(ncm + 7), vprop(ncm + 8), vprop(ncm + 9), vprop(ncm + 10), vprop.at(ncm + 11));
    }

    // A count of the group's data: at least 1.
    void read_count(std::string_view label, std::string_view name, int32_t &target) const {
        read_values(place(), label, target);
        if (target < 1) ervali("PREL04", name, target);
    }

    void multifibre() {
        cont.ncomp = std::max(cont.ncomp, 7);
        pint.lpint = std::max(pint.lpint, 1);
        pint.npg_max = std::max(pint.npg_max, 1);
        if (esexe.more(5) == 0) read_fibres();
        if (esexe.mexe != 0) print_multifibre();
    }

    void read_fibres() {
        kprop(2) = 5;
        read_count("Nombre de fibres", "NFIB", kprop(3));
        const int32_t nfib = kprop(3);
        // The non-linear modules keep four internal variables at both end
        // sections of every fibre: 2 NFIB points of state.
        pint.npg_max = static_cast<int32_t>(std::max<int64_t>(pint.npg_max, std::min<int64_t>(2 * int64_t{nfib}, INT32_MAX)));
        const int64_t size = 6 * int64_t{nfib} + 21;
        cont.nsig = static_cast<int32_t>(std::max<int64_t>(cont.nsig, std::min<int64_t>(size, INT32_MAX)));
        read_count("Nombre de comportements", "NLOIS", kprop(4));
        const int32_t nlois = kprop(4);
        if (nlois > nfib) {
            fwrite(esexe.listing_unit, "(////45X,'NLOIS>NFIBRES,CAS IMPOSSIBLE',////)");
            stop_at_once({});
        }
        if (5 * int64_t{nlois} + 6 > elem.ncg) msgtvq("PREL04", 308, 5 * nlois + 6);
        int32_t offset = 0, largest = 0;
        for (int32_t i = 1; i <= nlois; ++i) {
            int32_t model = 0;
            read_values(place(), "Liste des types de comport.", model);
            const int32_t n = kel14(model);
            if (n == 0) msg504("PREL04", model);
            if (offset + n > ncm) msgtvq("PREL04", 309, offset + n);
            kprop(2 * i + 3) = model;
            read_array(place(), "parametres de comportement", vprop.at(offset + 1), n);
            check_classical_data("PREL04", g, model, 0, 3, vprop.at(offset + 1), n);
            // Every law's first value is the fibres' density.
            check_group_range("PREL04", g, "RO", vprop(offset + 1), at_least(0.0));
            kprop(2 * i + 4) = offset;
            offset += n;
            largest = std::max(largest, model);
        }
        if (largest > 9) gespou.value = 1;
        FView<double> gv = geometry();
        read_values(place(), "prop geom gener YX,ZC,VITORS", gv(1), gv(2), gv(8));
        gv(6) = 0.0;
        gv(7) = 1.0;
        for (int32_t j = 1; j <= nfib; ++j) {
            if (4 * int64_t{j} + 8 > elem.nprel) msgtvq("PREL04", 310, 4 * j + 8);
            double a = 0.0, y = 0.0, z = 0.0, kloi = 0.0;
            read_values(place(), "prop geom de chaque couche", a, y, z, kloi);
            if (!(kloi >= 1.0 && kloi < nlois + 1.0)) refuse_fibre_law(j, kloi);
            gv(4 * j + 5) = kloi;
            gv(4 * j + 6) = a;
            gv(4 * j + 7) = y;
            gv(4 * j + 8) = z;
        }
        // The torsion factor, also for a given torsional inertia: the
        // stiffness and the stresses of torsion read only the factor.
        const SectionSums s = torsmf(nfib, gv);
        if (!s.defined) refuse_torsion(s, gv(8));
        gv(7) = s.factor;
        gv(8) = s.ip;
        read_values(place(), "vecteur d inertie ppal", gv(3), gv(4), gv(5));
        normalise_axis(gv.at(3), g);
    }

    [[noreturn]] void refuse_fibre_law(int32_t j, double kloi) const {
        const std::string where = std::to_string(g) + ", fibre " + std::to_string(j);
        const std::string laws = std::to_string(kprop(4));
        print_empty_line();
        print_message(" **** groupe " + where + " : KLOI doit designer une des " + laws + " lois du groupe ****");
        print_message(" **** group " + where + ": KLOI must name one of the group's " + laws + " laws ****");
        refuse_real_value("PREL04", "KLOI", kloi);
    }

    [[noreturn]] void refuse_torsion(const SectionSums &s, double vitors) const {
        const std::string group = std::to_string(g);
        print_empty_line();
        if (vitors == 0.0 && s.iy + s.iz == 0.0) {
            print_message(" **** groupe " + group +
                          " : inertie de torsion non estimable (Iy + Iz des fibres nul), donner VITORS ****");
            print_message(" **** group " + group +
                          ": no estimate of the torsional inertia (the fibres' Iy + Iz is 0), give VITORS ****");
        } else {
            print_message(" **** groupe " + group +
                          " : moment polaire des fibres nul autour du centre de torsion ****");
            print_message(" **** group " + group + ": the fibres' polar moment about the torsion centre is 0 ****");
        }
        refuse_real_value("PREL04", "VITORS", vitors);
    }

    void print_multifibre() const {
        afnomf(kNoTitle, "TITREFAM14", g, 2);
        afnety(group_size(c), kprop(1), 55, 11, 2, 0);
        afvali("INDICONTMF", kprop(2), 55, 11);
        afflbl(1);
        afvali("NBRETOTFIB", kprop(3), 55, 11);
        afvali("NBRETOTLOI", kprop(4), 55, 11);
        afflbl(2);
        aftitr("CARACTMECA", 6, 4, "-");
        for (int32_t i = 1; i <= kprop(4); ++i) print_law(i);
        afflbl(3);
        aftitr("CARACTGEOM", 6, 4, "-");
        afflbl(2);
        aftitr("DATADISCRF", 16, 1, " ");
        afflbl(1);
        const int lu = esexe.listing_unit;
        fwrite(lu, "(23X,'IFIB',11X,'A',11X,'Yf',10X,'Zf',9X,'KLOI',/)");
        const FibreGroup group{kprop, vprop, geometry(), false};
        for (const Fibre &f : group.fibres())
            fwrite(lu, "(23X,I4,5X,1P,3E12.4,5X,I4)", f.rank, f.area, f.y0, f.z0,
                   fibre_law_index(group.vpg(f.start)));
        // The section's sums, printed whether or not the torsional inertia
        // was given.
        const SectionSums s = section_sums(group);
        afflbl(2);
        afvalr("SECTION", s.area, 50, 16);
        afvalr("MOMPOLAIRE", s.ip, 50, 16);
        afvalr("FACCORTORS", group.torsion_factor(), 50, 16);
        afvalr("MOMINERFX2", s.iy, 50, 16);
        afvalr("MOMINERFX3", s.iz, 50, 16);
        afvalr("MOMINFX2X3", s.ayz, 50, 16);
        axes_lines(s.yg, s.zg, group.yc(), group.zc(), group.vpg.at(3));
        afflbl(1);
        afvalr("PREROTATIO", group.vpg(6), 50, 16);
    }

    void print_law(int32_t i) const {
        const int32_t model = kprop(2 * i + 3), offset = kprop(2 * i + 4), last = offset + kel14(model);
        afnume("LOIMULTICO", i, 11, 2, 1, 0, " ");
        auto moduli = [&] {
            afvalr("MODYOUNG", vprop(offset + 2), 50, 16);
            afvalr("CPOISSON", vprop(offset + 3), 50, 16);
            afvalr("MASSVOLU", vprop(offset + 1), 50, 16);
        };
        if (model == 1) {
            aftitr("ELASTILINE", 11, 2, " ");
            afflbl(2);
            moduli();
        } else if (model >= 10 && model <= 50) {
            aftitr("ELASTPLPDF", 11, 2, " ");
            afflbl(2);
            moduli();
            impcri(model, offset + (model == 36 ? 10 : 4), last, vprop);
        } else if (model >= 76 && model <= 100) {
            aftitr("ELASTNLPDF", 11, 2, " ");
            afflbl(2);
            moduli();
            impnli(model, last, vprop);
        }
    }

    void connectivity() const {
        if (esexe.mexe < 2 || if431.value > 0) return;
        aftinu(4, 3);
        numl23(g, *c.knte, *c.kpnte, *c.kpgre);
    }

    void run() {
        if (kprop(elem.ncg - 1) == 0) {
            if (!friction) check_elements(false);
            afnomf(kNoTitle, friction ? "TITFAM437T" : "TITREFAM04", g, 2);
            aftitr("GRPINACT", 26, 2, " ");
            connectivity();
            return;
        }
        read_values(place(), "IMOD", kprop(1));
        if (!friction) check_elements(true);
        if (kprop(1) == kMultifibre)
            multifibre();
        else
            standard(kprop(1));
        connectivity();
    }
};

} // namespace

void prel04(GroupReaderCall &c) { GroupReader(c).run(); }

void impr04(PrinterCall &c) {
    const BeamColumnTitles t = beam_column_titles();
    const bool multifibre = c.kprop(1) == kMultifibre;
    const int lu = esexe.listing_unit;
    afcomp(4, multifibre ? 1 : 0, c.g, 6);
    afflbl(2);
    afcopr(16, 11, 4);
    // The element lines of one table: the values at node 1, node 2 (and
    // the middle) of the record's quantities `first` to `first` + 2.
    auto table = [&](int32_t first) {
        const FArray<int32_t> &kpgre = *c.kpgre, &kimrc = *c.kimrc, &kpnte = *c.kpnte;
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (kpgre(e) != c.g || kimrc(e) != 1) continue;
            const int64_t p = int64_t{e - 1} * cont.nsig;
            FItems items{e};
            if (multifibre) {
                const int64_t k = p + int64_t{3} * c.kprop(3) * (kpnte(e + 1) - kpnte(e));
                for (int32_t q = first; q < first + 3; ++q) {
                    items.emplace_back(c.vsig(k + q));
                    items.emplace_back(c.vsig(k + 6 + q));
                }
                fwrite_items(lu, "(1X,I7,1P,5X,3(E10.3,1X,E10.3,5X))", items);
            } else {
                for (int32_t q = first; q < first + 3; ++q)
                    for (int32_t point = 0; point < 3; ++point) items.emplace_back(c.vsig(p + 6 * point + q));
                fwrite_items(lu, "(1X,I7,1P,3X,3(E10.3,1X,E10.3,1X,E10.3,5X))", items);
            }
        }
    };
    auto header = [&](std::string_view multifibre_head, std::string_view standard_head) {
        if (multifibre)
            fwrite(lu, std::string(multifibre_head) + ",1X,A,4X,3(A,4X,A,8X),/,1X,A,/)", t.element, t.node1,
                   t.node2, t.node1, t.node2, t.node1, t.node2, t.underline);
        else
            fwrite(lu, std::string(standard_head) + ",1X,A,2X,3(A,4X,A,5X,A,8X),/,1X,A,/)", t.element, t.node1,
                   t.node2, t.middle, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle, t.underline);
    };
    header("(//22X,'N',24X,'T2',24X,'T3',//", "(//25X,'N',35X,'T2',35X,'T3',//");
    table(1);
    afflbl(3);
    afcopr(16, 11, 5);
    header("(//21X,'M1',24X,'M2',24X,'M3',//", "(//26X,'M1',35X,'M2',35X,'M3',//");
    table(4);
}

} // namespace voran
