// Group readers of the damage-with-diffusion families 61 (prel61, prefix GB,
// 2D) and 62 (prel62, prefix GT, 3D): the material record of a group, the
// sizes its elements need, and the group's printout.
//
//   Family 61: KPROP(1) IMOD (1 to 10), KPROP(2) INAT (1 plane strain, 2
//   axisymmetry, 3 plane stress); VPROP(1..kel61) the model's reals,
//   VPROP(NCM + 1) the thickness in plane stress.
//   Family 62: KPROP(1) IMOD (1 to 100); VPROP(1..kel62) the model's reals.
//   The layouts of the reals: families/damage/damage_diffusion.hpp.
//
// The first record gives IMOD (and INAT); it is read again, whole, with the
// model's reals.  A model without reals in the table reads only its
// integers (and the thickness).  With esexe word 5 set, the properties
// already there are printed and nothing is read.
#include "families/damage/damage_diffusion.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_types.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "laws/classical/classical.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace voran {

namespace {

constexpr std::array<int32_t, 10> kKel61{9, 13, 9, 0, 0, 0, 0, 0, 0, 0};

constexpr const char *kJnat[] = {"DEFORMATION PLANE", "DEFORMATION AXISYMETRIQUE", "CONTRAINTE PLANE"};

// The element format pieces of the family-61 numbering by node count.
std::string node_piece(int32_t nodes) {
    switch (nodes) {
    case 9: return "9I7,5X, ";
    case 6: return "6I7,20X,";
    case 4: return "4I7,30X,";
    case 3: return "3I7,35X,";
    default: return "8I7,10X,";
    }
}

void write(const char *fmt) { fwrite(esexe.listing_unit, fmt); }

// The sizes of the result and integration tables the group's elements need:
// `values` results per point, an integration block of `block_room` reals.
void raise_sizes(const GroupReaderCall &c, int32_t values, int32_t block_room) {
    int32_t p = 0;
    calnco(c.g, *c.kpgre, *c.ktype, p);
    cont.nsig = std::max(cont.nsig, values * p);
    cont.ncomp = std::max(cont.ncomp, values);
    pint.lpint = std::max(pint.lpint, block_room);
    pint.npg_max = std::max(pint.npg_max, p);
}

// The element routine's work arrays hold nine nodes: the ten- and
// fifteen-node triangles are refused.
void refuse_large_types(const GroupReaderCall &c) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g) continue;
        int32_t nodes = 0;
        nb_noeuds_elem((*c.ktype)(e), nodes);
        if (nodes > kDamageNodes2d) errtyp("PREL61", (*c.ktype)(e), 2, 1);
    }
}

// The group's title, then its element count and model; the group's
// elements listed in the work list, their count returned.
int32_t print_heading(GroupReaderCall &c, int32_t imod, const char *title, const char *count) {
    fwrite(esexe.listing_unit, title, c.g);
    const int32_t nel = list_group_elements(c);
    fwrite(esexe.listing_unit, count, nel, imod);
    return nel;
}

// The elastic constants of a damage group: E and nu after the density
// (isotropic), or the transversely isotropic layout (orthotropic); the
// other models, and those that read no reals, hold none there.
void check_damage_elasticity(const char *routine, int32_t g, bool isotropic, bool orthotropic, int32_t inat,
                             int32_t ndim, FView<double> vprop) {
    if (orthotropic)
        check_transversely_isotropic(routine, g, inat, ndim, vprop);
    else if (isotropic)
        check_group_elasticity(routine, g, "YOUNG", vprop(2), "NU", vprop(3));
}

// The damage block of a group from slot p: the diffusion tensor of the
// integrity (XKXX, XKYY, XKXY in 2D; KX, KY, KZ, KXY, KYZ, KXZ in 3D),
// positive semi-definite, then its capacity C, not negative, and the
// tension threshold Wt, which the positive strain energy must pass before
// the material is damaged: not negative, or a body without load would be
// damaged.
void check_damage_block(const char *routine, int32_t g, int32_t ndim, FView<double> vprop, int32_t p) {
    if (ndim == 2) {
        check_group_tensor_pair(routine, g, "XKXX", vprop(p), "XKYY", vprop(p + 1), "XKXY", vprop(p + 2));
    } else {
        check_group_tensor_pair(routine, g, "KX", vprop(p), "KY", vprop(p + 1), "KXY", vprop(p + 3));
        check_group_tensor_pair(routine, g, "KY", vprop(p + 1), "KZ", vprop(p + 2), "KYZ", vprop(p + 4));
        check_group_tensor_pair(routine, g, "KX", vprop(p), "KZ", vprop(p + 2), "KXZ", vprop(p + 5));
    }
    const int32_t c = p + (ndim == 2 ? 3 : 6);
    check_group_range(routine, g, "C", vprop(c), at_least(0.0));
    check_group_range(routine, g, "Wt", vprop(c + 1), at_least(0.0));
}

// ---- Family 61 -----------------------------------------------------------

void print_elastic_61(int32_t imod, int32_t inat, FView<double> vprop) {
    const int lu = esexe.listing_unit;
    if (imod == 1 || imod == 3) {
        write("(10X,'* * ELASTICITE LINEAIRE * *')");
        fwrite(lu,
               "(//,15X,'Module d''Young...........................(YOUNG)=',E12.5,/,"
               "15X,'Coefficient de poisson...................(POISS)=',E12.5,/,"
               "15X,'Poids volumique.............................(PV)=',E12.5)",
               vprop(2), vprop(3), vprop(1));
    } else if (imod == 2) {
        write("(10X,'* * ELASTICITE LINEAIRE ORTHOTROPE * *')");
        fwrite(lu,
               "(//15X,'Poids volumique.............................(PV)=',E12.5,"
               "/15X,'Module d elasticite dans la direction 1....(YG1)=',E12.5,"
               "/15X,'Module d elasticite dans la direction 2....(YG2)=',E12.5,"
               "/15X,'Coefficient de poisson dans la direction 1.(PS1)=',E12.5,"
               "/15X,'Coefficient de poisson dans la direction 2.(PS2)=',E12.5,"
               "/15X,'Module de cisaillement......................(G2)=',E12.5,"
               "/15X,'Angle de direction 1 avec OX................(AA)=',E12.5)",
               vprop(1), vprop(2), vprop(3), vprop(4), vprop(5), vprop(6), vprop(7));
    } else {
        return;
    }
    if (inat == 3)
        fwrite(lu, "(15X,'Epaisseur.................................(EP)=',E12.5,/)", vprop(elem.ncm + 1));
}

void print_damage_61(int32_t imod, FView<double> vprop) {
    const int32_t p = imod == 2 ? 8 : 4;
    write("(//5X,'CARACTERISTIQUES D ENDOMMAGEMENT',/,5X,32('-'),//)");
    fwrite(esexe.listing_unit,
           "(/15X,'Coefficient de diffusion XKXX.............(XKXX)=',E12.5,"
           "/15X,'Coefficient de diffusion XKYY.............(XKYY)=',E12.5,"
           "/15X,'Coefficient de diffusion XKXY.............(XKXY)=',E12.5,"
           "/15X,'Coefficient de viscosite.....................(C)=',E12.5,"
           "/15X,'Seuil d endommagement (Threashold) en trac. (Wt)=',E12.5,"
           "/15X,'Facteur de depl. du seuil en traction. .....(Mt)=',E12.5)",
           vprop(p), vprop(p + 1), vprop(p + 2), vprop(p + 3), vprop(p + 4), vprop(p + 5));
}

// Two elements a line, each its rank in the group and its nodes; the line
// format is the template with the node pieces of the two elements (the
// second part blank on a last line of one element).
void print_numbering_61(const GroupReaderCall &c, int32_t nel) {
    const FArray<int32_t> &list = *c.ktrav, &knte = *c.knte, &kpnte = *c.kpnte;
    write("(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,'-----------------------------------'//)");
    write("(3X,'NUMERO  ',5X,'NUMEROTATION',42X,'NUMERO  ',5X,'NUMEROTATION',/,"
          "3X,'------  ',5X,'            ',42X,'------  ',/)");
    const std::string equiv = "(4X,I7,2X,  8I7,10X,10X,I7,2X,  8I7,10X,)   ";
    const auto add = [&](int32_t rank, FItems &items) {
        const int32_t e = list(rank);
        items.emplace_back(rank);
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
        return kpnte(e + 1) - kpnte(e);
    };
    for (int32_t i = 1; 2 * i - 1 <= nel; ++i) {
        std::string fmt = equiv;
        FItems items;
        fmt.replace(12, 8, node_piece(add(2 * i - 1, items)));
        if (2 * i <= nel)
            fmt.replace(32, 8, node_piece(add(2 * i, items)));
        else
            fmt.replace(20, 20, std::string(20, ' '));
        fwrite_items(esexe.listing_unit, fmt, items);
    }
}

void print_group_61(GroupReaderCall &c, int32_t imod, int32_t inat) {
    const int32_t nel = print_heading(c, imod,
                                      "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS BIDIMENSIONNELS "
                                      "D''ENDOMMAGEMENT )',/,28X,75('-'),//)",
                                      "(/10X,'Nombre d elements du groupe........................=',I7,/,"
                                      "10X,'Type de modele materiel............................=',I7)");
    std::string kind(kJnat[inat - 1]);
    kind.resize(25, ' ');
    fwrite(esexe.listing_unit, "(/10X,'CALCUL EN ',A25,//)", kind);
    write("(5X,'CARACTERISTIQUES MECANIQUES ET PHYSIQUES',/,5X,'----------------------------------------',//)");
    print_elastic_61(imod, inat, c.vprop);
    print_damage_61(imod, c.vprop);
    if (esexe.mexe >= 2) print_numbering_61(c, nel);
}

// ---- Family 62 -----------------------------------------------------------

void print_isotropic_62(FView<double> vprop) {
    fwrite(esexe.listing_unit,
           "(//,15X,'Module Young...........................(YOUNG)=',E12.5,/,"
           "15X,'Coefficient de Poisson.................(POISS)=',E12.5,/,"
           "15X,'Poids volumique du sol....................(PV)=',E12.5,/)",
           vprop(2), vprop(3), vprop(1));
}

void print_elastic_62(int32_t imod, int32_t n, FView<double> vprop) {
    if (imod == 1) {
        write("(10X,'* * ELASTICITE LINEAIRE ISOTROPE * *')");
        print_isotropic_62(vprop);
    }
    if (imod == 2 || imod == 35) {
        write("(10X,'* * ELASTICITE LINEAIRE ORTHOTROPE * *')");
        fwrite(esexe.listing_unit,
               "(//,15X,'Poids volumique du sol.......................(PV)=',E12.5,/,"
               "15X,'Module d elasticite dans la direction 1.....(YG1)=',E12.5,/,"
               "15X,'Module d elasticite dans la direction 2.....(YG2)=',E12.5,/,"
               "15X,'Coefficient de Poisson dans la direction 1..(PS1)=',E12.5,/,"
               "15X,'Coefficient de Poisson dans la direction 2..(PS2)=',E12.5,/,"
               "15X,'Module de cisaillement.......................(G2)=',E12.5,/,"
               "15X,'AA=TETA rotation autour de OZ................(AA)=',E12.5,/,"
               "15X,'BB=PHI rotation autour de OV.................(BB)=',E12.5,/)",
               vprop(1), vprop(2), vprop(3), vprop(4), vprop(5), vprop(6), vprop(7), vprop(8));
    }
    if (imod > 9) {
        write("(10X,'* * ELASTOPLASTICITE * *')");
        if (imod != 35) print_isotropic_62(vprop);
        impcri(imod, imod == 35 ? 18 : 13, n, vprop);
    }
}

void print_damage_62(int32_t imod, FView<double> vprop) {
    const int32_t p = imod == 2 ? 9 : 4;
    write("(//5X,'CARACTERISTIQUES D''ENDOMMAGEMENT',/,5X,32('-'),//)");
    FItems values;
    for (int32_t k = 0; k < 9; ++k) values.emplace_back(vprop(p + k));
    fwrite_items(esexe.listing_unit,
                 "(/15X,'Coefficient de diffusion selon OX............(KX)=',E12.5,"
                 "/15X,'Coefficient de diffusion selon OY............(KY)=',E12.5,"
                 "/15X,'Coefficient de diffusion selon OZ............(KZ)=',E12.5,"
                 "/15X,'Coefficient de diffusion selon OXY..........(KXY)=',E12.5,"
                 "/15X,'Coefficient de diffusion selon OYZ..........(KYZ)=',E12.5,"
                 "/15X,'Coefficient de diffusion selon OXZ..........(KXZ)=',E12.5,"
                 "/15X,'Coefficient de viscosite......................(C)=',E12.5,"
                 "/15X,'Seuil d endom. (Threashold) en traction .....(Wt)=',E12.5,"
                 "/15X,'Facteur de depl. du seuil en traction. ......(Mt)=',E12.5)",
                 values);
}

// One line per element of the group: its number and its nodes.
void print_numbering_62(const GroupReaderCall &c) {
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    write("(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
    write("(4X,'NUMERO  ',6X,'NUMEROTATION',/,4X,'------',/)");
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != c.g) continue;
        FItems items;
        items.emplace_back(e);
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
        fwrite_items(esexe.listing_unit, "(4X,I7,2X,21I7,/,14X,6I7)", items);
    }
}

void print_group_62(GroupReaderCall &c, int32_t imod, int32_t n) {
    print_heading(c, imod,
                  "(///,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS TRIDIMENSIONNELS D''ENDOMMAGEMENT )',/,"
                  "28X,76('-'),//)",
                  "(/10X,'Nombre d elements du groupe........................=',I7,/,"
                  "10X,'Type de modele materiel............................=',I2,/)");
    write("(5X,'CARACTERISTIQUES MECANIQUES ET PHYSIQUES',/,5X,40('-'),//)");
    print_elastic_62(imod, n, c.vprop);
    print_damage_62(imod, c.vprop);
    if (esexe.mexe >= 2) print_numbering_62(c);
}

} // namespace

int32_t kel61(int32_t imod) { return imod >= 1 && imod <= 10 ? kKel61[std::size_t(imod - 1)] : 0; }

int32_t kel62(int32_t imod) {
    switch (imod) {
    case 1: return 12;
    case 2: return 17;
    case 10: return 15;
    case 11: return 13;
    case 12: return 14;
    case 13: return 15;
    default: return 0;
    }
}

void prel61(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    refuse_large_types(c);
    raise_sizes(c, 8, 639);

    int32_t imod = kprop(1), inat = kprop(2);
    const RecordPlace place{"ELEM", "PROP", c.g};
    if (esexe.more(5) == 0) read_values(place, "IMOD,INAT", imod, inat);
    // The model names the parameter count, the problem kind the analysis.
    if (imod < 1 || imod > 10) msg504("PREL61", imod);
    if (inat < 1 || inat > 3) ervali("PREL61", "INAT", inat);
    if (esexe.more(5) == 0) {
        io_backspace(esexe.data_unit);
        FRefs refs{imod, inat};
        for (int32_t k = 1; k <= kel61(imod); ++k) refs.emplace_back(vprop(k));
        if (inat == 3) {
            refs.emplace_back(vprop(elem.ncm + 1));
            read_record(place, "IMOD,INAT + params + epaiss", refs);
        } else {
            read_record(place, "IMOD,INAT + params", refs);
        }
        kprop(1) = imod;
        kprop(2) = inat;
        if (kel61(imod) >= 6) check_damage_elasticity("PREL61", c.g, imod == 1 || imod == 3, imod == 2, inat, 2, vprop);
        if (kel61(imod) > 0) check_damage_block("PREL61", c.g, 2, vprop, imod == 2 ? 8 : 4);
    }
    if (esexe.mexe != 0) print_group_61(c, imod, inat);
}

void prel62(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    codl.ndim = 3;
    raise_sizes(c, 12, 8910);

    int32_t imod = kprop(1);
    const RecordPlace place{"ELEM", "PROP", c.g};
    if (esexe.more(5) == 0) read_values(place, "IMOD", imod);
    if (imod < 1 || imod > 100) msg504("PREL62", imod);
    const int32_t n = kel62(imod);
    if (esexe.more(5) == 0) {
        io_backspace(esexe.data_unit);
        FRefs refs{imod};
        for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
        read_record(place, "IMOD + parametres", refs);
        kprop(1) = imod;
        if (n >= 6) check_damage_elasticity("PREL62", c.g, imod == 1 || imod > 9, imod == 2 || imod == 35, 0, 3, vprop);
        if (n > 0) check_damage_block("PREL62", c.g, 3, vprop, imod == 2 ? 9 : 4);
    }
    if (esexe.mexe != 0) print_group_62(c, imod, n);
}

} // namespace voran
