// Group readers of the consolidation families 41 (prel41, prefix CB, 2D) and
// 42 (prel42, prefix CT, 3D): the material record of a group, the sizes its
// elements need, the scales of the consolidation unknowns (record cock), the
// hydraulic-block slots of record rggw, and the group's printout.
//
//   KPROP(1) IMOD, KPROP(2) INAT (family 41: 1 plane strain, 2 axisymmetry,
//   3 plane stress); VPROP(1..n) the model's mechanical reals then its
//   hydraulic block (layout in families/consolidation/consolidation.hpp), n = kel + 6 (2D)
//   or kel + 9 (3D); VPROP(NCM + 1) the thickness in plane stress.
//
// The first record gives IMOD (and INAT); it is read again, whole, with the
// model's reals: those of the model's record in the solid family of the
// same dimension (kel41, kel42), then the hydraulic block.  A model that
// family holds no record of is refused; the reals are checked as the solids
// check them, in their layout.  3D model 2 keeps phi - 90 in VPROP(8), as
// the 3D solids do.
#include "families/consolidation/consolidation.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "families/solids/solid_groups.hpp"
#include "families/solids/visco_elastic.hpp"
#include "fe/element_types.hpp"
#include "fe/solid_helpers.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/connectivity_listing.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

const std::string kNoTitle(80, ' ');
// The parameter vector of a classical law: the 100 reals of trsvpm.
constexpr int32_t kLawParameters = 100;
constexpr const char *kJnat[] = {"DEFORMPLAN", "DEFORMAXIS", "CONTRPLANE"};

struct Family {
    int32_t ndim;        // 2: family 41, 3: family 42
    const char *routine; // name in the stops
    const char *title;   // group heading
    int32_t values;      // result values per point
    int32_t block_room;  // length of an element's integration block
    int32_t hydraulic;   // values of the hydraulic block
};

constexpr Family k41{2, "PREL41", "TITREFAM41", 8, 639, 6};
constexpr Family k42{3, "PREL42", "TITREFAM42", 12, 8910, 9};

// The hydraulic-block slots of the family into rggw, and the room the
// group's elements need in the result and integration tables.
void refresh_tables(const Family &f, const GroupReaderCall &c) {
    for (int32_t m = 1; m <= 125; ++m) rggw.word(f.ndim == 2 ? m : 125 + m) = f.ndim == 2 ? jgw2(m) : jgw3(m);
    int32_t nco = 0;
    calnco(c.g, *c.kpgre, *c.ktype, nco);
    cont.nsig = std::max(cont.nsig, f.values * nco);
    cont.ncomp = std::max(cont.ncomp, f.values);
    pint.npg_max = std::max(pint.npg_max, nco);
    pint.lpint = std::max(pint.lpint, f.block_room);
    if (f.ndim == 3) codl.ndim = 3;
}

bool orthotropic_layout(const Family &f, int32_t imod) {
    return f.ndim == 2 ? (imod == 2 || imod == 34) : (imod == 2 || imod == 35);
}

// Raises the largest Young's modulus and permeability term of record cock:
// E (E1 and E2 for the orthotropic layouts) and the values at offsets 4 and
// 5 of the hydraulic block.  The 3D models 3 to 9 raise neither.
void raise_scales(const Family &f, int32_t imod, FView<int32_t> kprop, FView<double> vprop) {
    if (f.ndim == 3 && imod >= 3 && imod <= 9) return;
    cock.emax = std::max(cock.emax, vprop(2));
    if (orthotropic_layout(f, imod)) cock.emax = std::max(cock.emax, vprop(3));
    const int32_t j = hydraulic_slot(f.ndim, imod, kprop);
    cock.kmax = std::max({cock.kmax, vprop(j + 4), vprop(j + 5)});
}

void model_title(std::string_view key) {
    aftitr(key, 11, 2, " ");
    afflbl(2);
}

void value(std::string_view key, double v) { afvalr(key, v, 50, 16); }

void young_poisson_density(FView<double> vprop) {
    value("MODYOUNG", vprop(2));
    value("CPOISSON", vprop(3));
    value("MASSVOLU", vprop(1));
}

// The model's parameters after its elastic constants, as the solid
// families print them: p in their layout, n reals.
void print_law_parameters(int32_t ndim, int32_t imod, int32_t n, FView<double> p) {
    int32_t ianis = 0;
    deanis(imod, ianis);
    int32_t first = 4;
    if (ndim == 2 && ianis == 1) first = imod == 36 ? 10 : 8;
    if (ndim == 3 && imod == 35) first = 9;
    if (imod >= 10 && imod <= 50) {
        impcri(imod, first, n, p);
    } else if (imod >= 51 && imod <= 65) {
        impvis(imod, p);
    } else if (imod == 66) {
        value("COEFRAYRIG", p(4));
        value("COEFRAYMAS", p(5));
    } else if (imod >= 76 && imod <= 100) {
        impnli(imod, n, p);
    }
}

// The transversely isotropic constants of slots 1 to 7 (2D).
void transversely_isotropic_2d(FView<double> vprop) {
    model_title("ELLINORTHO");
    constexpr const char *keys[] = {"MASSVOLU",   "MELASTDIR1", "MELASTDIR2", "POISSODIR1",
                                    "POISSODIR2", "MODCISAIL",  "ANGLEOD1OX"};
    for (int32_t k = 1; k <= 7; ++k) value(keys[k - 1], vprop(k));
}

// The mechanical block of a family-41 group: vprop its reals, p and n
// those of the model as solid_parameters lays them out.
void print_mechanics_2d(int32_t imod, int32_t inat, FView<double> vprop, FView<double> p, int32_t n) {
    const auto thickness = [&] {
        if (inat == 3) value("EPAISSEURC", vprop(elem.ncm + 1));
    };
    int32_t ianis = 0;
    deanis(imod, ianis);
    if (imod == 1 || imod == 3) {
        model_title("ELASTILINE");
        young_poisson_density(vprop);
        afflbl(2);
        thickness();
    }
    if (ianis == 1) {
        transversely_isotropic_2d(vprop);
        thickness();
    }
    if (imod > 9) {
        model_title("ELASTPLAST");
        if (ianis == 0) young_poisson_density(vprop);
        thickness();
        print_law_parameters(2, imod, n, p);
    }
}

// The mechanical block of a family-42 group (as print_mechanics_2d).
void print_mechanics_3d(int32_t imod, FView<double> vprop, FView<double> p, int32_t n) {
    if (imod == 1) {
        model_title("ELASLINISO");
        young_poisson_density(vprop);
        afflbl(2);
    }
    if (imod == 2 || imod == 35) {
        model_title("ELLINORTHO");
        value("MASSVOLU", vprop(1));
        value("MELASTDIR1", vprop(2));
        aftitr("PLANORTHO", 16, 1, " ");
        value("MELASTDIR2", vprop(3));
        aftitr("AXEDORTHO", 16, 1, " ");
        constexpr const char *keys[] = {"POISSODIR1", "POISSODIR2", "MODCISAIL", "ANGLEOXOX1", "ANGLEOX1D2"};
        for (int32_t k = 4; k <= 8; ++k) value(keys[k - 4], vprop(k));
    }
    if (imod > 9) {
        model_title("ELASTPLAST");
        if (imod != 35) young_poisson_density(vprop);
        if (imod != kToolboxModel) print_law_parameters(3, imod, n, p);
    }
}

void print_hydraulics(const Family &f, int32_t j, FView<double> vprop) {
    afflbl(2);
    aftitr("CARHYDROGE", 6, 4, "-");
    afflbl(2);
    value("POIDVOLEAU", vprop(j));
    value("POROSITE", vprop(j + 1));
    value("COEFFCOMPR", vprop(j + 2));
    afflbl(1);
    aftitr("COEFTENSPE", 16, 1, " ");
    constexpr const char *k2d[] = {"COEFFKX", "COEFFKY", "COEFFKXY"};
    constexpr const char *k3d[] = {"COEFFKX", "COEFFKY", "COEFFKZ", "COEFFKXY", "COEFFKYZ", "COEFFKXZ"};
    for (int32_t k = 1; k <= f.hydraulic - 3; ++k)
        afvalr(f.ndim == 2 ? k2d[k - 1] : k3d[k - 1], vprop(j + 2 + k), 45, 21);
}

void print_group(const Family &f, GroupReaderCall &c, int32_t imod, int32_t inat, FView<double> p, int32_t n) {
    FView<double> vprop = c.vprop;
    const int32_t nel = list_group_elements(c);
    afnety(nel, imod, 55, 11, 2, f.ndim == 2 ? 1 : 2);
    if (f.ndim == 2) {
        aftitr(kJnat[inat - 1], 11, 1, " ");
        afflbl(2);
    }
    aftitr("CARMECAPHY", 6, 4, "-");
    afflbl(2);
    // A toolbox group prints its whole law, not the classical labels.
    if (imod == kToolboxModel)
        imp000(c.kprop, vprop, f.ndim);
    else if (f.ndim == 2)
        print_mechanics_2d(imod, inat, vprop, p, n);
    else
        print_mechanics_3d(imod, vprop, p, n);
    // A toolbox group without HYDR has no hydraulic block to print.
    const int32_t j = hydraulic_slot(f.ndim, imod, c.kprop);
    if (j >= 1) print_hydraulics(f, j, vprop);
    if (esexe.mexe < 2) return;
    if (f.ndim == 2) {
        aftinu(41, 3);
        numv2d(nel, *c.ktrav, *c.knte, *c.kpnte);
    } else {
        aftinu(42, 3);
        numv3d(*c.knte, *c.kpnte, *c.kpgre, elem.nelt, c.g);
    }
}

// The reals on the record of a model-80 group (family 41): 4 + 4 NPH,
// NPH its phases (the fourth real), at most the 20 its 84 slots hold.  The
// record is read again whole afterwards.
int32_t model80_reals(const Family &f, const RecordPlace &place, int32_t g, FView<double> vprop) {
    int32_t imod = 0, inat = 0;
    read_values(place, "IMOD(=80),INAT+4param reels", imod, inat, vprop(1), vprop(2), vprop(3), vprop(4));
    io_backspace(esexe.data_unit);
    const double phases = std::trunc(vprop(4));
    if (!(phases >= 0.0 && 4.0 + 4.0 * phases <= kel41(80))) refuse_group_value(f.routine, g, "NPH", vprop(4));
    return 4 + 4 * static_cast<int32_t>(phases);
}

void read_group(const Family &f, GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    refresh_tables(f, c);

    if (kprop(elem.ncg - 1) == 0) {
        // An inactive group: elastic, plane strain in 2D, water unit weight 10.
        kprop(1) = 1;
        if (f.ndim == 2) {
            kprop(2) = 1;
        } else {
            for (int32_t k = 1; k <= 12; ++k) vprop(k) = 0.0;
        }
        vprop(4) = 10.0;
        if (esexe.mexe == 0) return;
        afnomf(kNoTitle, f.title, c.g, 2);
        aftitr("GRPINACT", 26, 2, " ");
        return;
    }

    const RecordPlace place{"ELEM", "PROP", c.g};
    int32_t imod = 0, inat = 0;
    if (f.ndim == 2)
        read_values(place, "IMOD,INAT", imod, inat);
    else
        read_values(place, "IMOD", imod);
    // A model the solid family of the same dimension holds no record of
    // (outside 1 to 120, or 0 in its table), or one that only its own
    // module computes, has no place in the group: refused, the listing
    // naming the group before the model.
    const int32_t reals = f.ndim == 2 ? kel41(imod) : kel42(imod);
    if (imod != kToolboxModel && reals == 0) refuse_group_model(f.routine, c.g, imod);
    // The problem kind names the analysis and the elastic matrix.
    if (f.ndim == 2 && (inat < 1 || inat > 3)) ervali(f.routine, "INAT", inat);
    io_backspace(esexe.data_unit);

    if (imod == kToolboxModel) {
        if (f.ndim == 2)
            read_values(place, "IMOD,INAT + parametres", imod, inat);
        else
            read_values(place, "IMOD + parametres", imod);
        kprop(1) = imod;
        if (f.ndim == 2) kprop(2) = inat;
        // The toolbox's messages name the group from its index word; the
        // reader raises cock from the HYDR values itself.
        kprop(elem.ncg - 2) = c.g;
        int32_t icas = f.ndim == 2 ? inat : 0;
        lec000(kprop, vprop, f.ndim, icas);
        if (esexe.mexe == 0) return;
        afnomf(kNoTitle, f.title, c.g, 2);
        print_group(f, c, imod, inat, FView<double>(), 0);
        return;
    }

    // The record: the model's reals as the solid family reads them, then
    // the hydraulic block (the orthotropic layouts hold it after the
    // elastic constants).  Model 80 in 2D gives the 4 + 4 N reals of its N
    // phases: the hydraulic block keeps its slot after the 84 of 20 phases.
    const int32_t on_record = f.ndim == 2 && imod == 80 ? model80_reals(f, place, c.g, vprop) : reals;
    for (int32_t k = on_record + 1; k <= reals; ++k) vprop(k) = 0.0;
    FRefs refs{imod};
    if (f.ndim == 2) refs.emplace_back(inat);
    if (orthotropic_layout(f, imod)) {
        for (int32_t k = 1; k <= reals + f.hydraulic; ++k) refs.emplace_back(vprop(k));
    } else {
        for (int32_t k = 1; k <= on_record; ++k) refs.emplace_back(vprop(k));
        for (int32_t k = reals + 1; k <= reals + f.hydraulic; ++k) refs.emplace_back(vprop(k));
    }
    if (f.ndim == 3) {
        read_record(place, "IMOD + parametres", refs);
    } else if (inat == 3) {
        refs.emplace_back(vprop(elem.ncm + 1));
        read_record(place, "IMOD,INAT=3 + params + epais", refs);
    } else {
        read_record(place, "IMOD,INAT + parametres", refs);
    }
    kprop(1) = imod;
    if (f.ndim == 2) kprop(2) = inat;
    // The model's reals as its law takes them, checked as the solid
    // families check them.
    FArray<double> p(kLawParameters);
    const int32_t n = solid_parameters(f.ndim, imod, inat, f.ndim == 2 && inat == 3 ? vprop(elem.ncm + 1) : 0.0,
                                       vprop, p.view());
    check_solid_model(f.routine, f.ndim, imod, p.view(), c.g);
    check_classical_data(f.routine, c.g, imod, inat, f.ndim, p.view(), n);
    raise_scales(f, imod, kprop, vprop);

    // The printer of models 47 and 48 also completes their parameters, as
    // in the solid families: always printed, the completed reals kept (their
    // layout is the solids').
    const bool completes = imod == 47 || imod == 48;
    const int32_t mexe_in = esexe.mexe;
    if (esexe.mexe != 0 || completes) {
        esexe.mexe = std::max(mexe_in, 1);
        afnomf(kNoTitle, f.title, c.g, 2);
        print_group(f, c, imod, inat, p.view(), n);
        if (completes)
            for (int32_t k = 1; k <= n; ++k) vprop(k) = p(k);
        esexe.mexe = mexe_in;
    }
    // The print shows the angle as read; the elasticity of the element and
    // of the law takes phi - 90, as the 3D solids' group does.
    if (f.ndim == 3 && imod == 2) vprop(8) -= 90.0;
}

} // namespace

void prel41(GroupReaderCall &c) { read_group(k41, c); }

void prel42(GroupReaderCall &c) { read_group(k42, c); }

} // namespace voran
