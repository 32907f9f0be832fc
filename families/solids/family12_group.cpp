// Group reader of element family 12 (2D crack-tip elements, prefix RB): the
// material record of a group, the sizes its elements need, and the group's
// printout.
//
//   KPROP(1) IMOD, KPROP(2) INAT (1 plane strain, 2 axisymmetry, 3 plane
//   stress); VPROP(1..n) the model's reals in the order of the data record
//   (density, Young's modulus, Poisson's ratio first for the isotropic
//   models), VPROP(NCM + 1) the thickness in plane stress.
#include "families/solids/solid_groups.hpp"
#include "fe/family_routines.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/classical.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Real parameters of each material model 1 to 100 in family 12 (0: not
// offered; model 80 reads its count from its fourth real).
constexpr std::array<int32_t, 100> kel12{
    3,  7,  6, 7,  0,  0,  0,  9,  9,  6,  //  1 to 10
    4,  5,  6, 7,  5,  9,  11, 9,  5,  7,  // 11 to 20
    8,  8,  8, 8,  11,  9,  23, 15, 9,  11, // 21 to 30
    10, 7,  7, 15, 14, 17, 0,  11, 0,  0,  // 31 to 40
    0,  0,  0, 0,  0,  0,  0,  0,  0,  0,  // 41 to 50
    6,  20, 9, 10, 0,  0,  0,  0,  0,  0,  // 51 to 60
    9,  9,  9, 0,  0,  0,  0,  0,  0,  0,  // 61 to 70
    0,  0,  0, 0,  0,  10, 9,  9,  12, 84, // 71 to 80
    13, 9,  8, 0,  0,  0,  0,  6,  6,  13, // 81 to 90
    15, 16,  17, 22, 0,  0,  0,  0,  0,  0}; // 91 to 100

// Each text is padded to 25 characters to fill the A25 field that prints it. The table is indexed
// by inat - 1, so the order of the three entries is tied to the codes 1, 2 and 3.
constexpr const char *kProblemKind[] = {"DEFORMATION PLANE        ", "DEFORMATION AXISYMETRIQUE",
                                        "CONTRAINTE PLANE         "};

void value_line(const char *label, double value) {
    fwrite(esexe.listing_unit, "(15X,A,E12.5)", std::string(label), value);
}

void title_line(const char *title) { fwrite(esexe.listing_unit, "(/,10X,A,/)", std::string(title)); }

// The listing order differs from the storage order: density sits in slot 1 but is printed last.
void isotropic(FView<double> vprop) {
    value_line("MODULE D YOUNG.........................(YOUNG)=", vprop(2));
    value_line("COEFFICIENT DE POISSON.................(POISS)=", vprop(3));
    value_line("MASSE VOLUMIQUE...........................(PV)=", vprop(1));
}

void orthotropic(FView<double> vprop) {
    static constexpr const char *labels[] = {
        "MASSE VOLUMIQUE.............................(PV)=", "MODULE D ELASTICITE DANS LA DIRECTION 1....(YG1)=",
        "MODULE D ELASTICITE DANS LA DIRECTION 2....(YG2)=", "COEFFICIENT DE POISSON DANS LA DIRECTION 1.(PS1)=",
        "COEFFICIENT DE POISSON DANS LA DIRECTION 2.(PS2)=", "MODULE DE CISAILLEMENT......................(G2)=",
        "ANGLE DE DIRECTION 1 AVEC OX................(AA)="};
    // Labels and slots advance together, so the order of the label table is the order of the first
    // seven reals on the data record.
    for (int32_t k = 1; k <= 7; ++k) value_line(labels[k - 1], vprop(k));
}

// The characteristics of model imod, its n reals in vprop.
void print_model(int32_t imod, int32_t inat, int32_t n, FView<double> vprop, int32_t ncm) {
    // Stays true for a model that has its own branch below, unless that branch clears it; it
    // decides whether the plane stress thickness is printed at the end.
    bool thickness = true;
    if (imod == 1) {
        title_line("* * ELASTICITE LINEAIRE * *");
        isotropic(vprop);
    } else if (imod == 2) {
        title_line("* * ELASTICITE LINEAIRE ORTHOTROPE * *");
        orthotropic(vprop);
    } else if (imod == 3) {
        title_line("* * ENDOMMAGEMENT CYCLIQUE * *");
        isotropic(vprop);
        value_line("BB........................................(BB)=", vprop(4));
        value_line("BBETA..................................(BBETA)=", vprop(5));
        value_line("ALPHA..................................(ALPHA)=", vprop(6));
        thickness = false;
    } else if (imod == 8 || imod == 9) {
        title_line("* * ELASTICITE LINEAIRE ANISOTROPE * *");
        value_line("MASSE VOLUMIQUE............................(PV)=", vprop(1));
        // The seven coefficients occupy slots 2 to 8, between the density in slot 1 and the angle
        // in slot 9, which makes up the 9 reals the table gives models 8 and 9.
        static constexpr const char *names[] = {"A11", "A12", "A13", "A22", "A23", "A33", "A44"};
        for (int32_t k = 2; k <= 8; ++k)
            value_line(("COEFICIENT ................................." + std::string(names[k - 2]) + "=").c_str(),
                       vprop(k));
        value_line("ANGLE DE DIRECTION 1 AVEC OX...............(AA)=", vprop(9));
    } else if (imod >= 10 && imod <= 50) {
        title_line("* * ELASTOPLASTICITE EN PETITES DEFORMATIONS * *");
        if (imod == 34)
            orthotropic(vprop);
        else
            isotropic(vprop);
        // The second argument is the first slot not yet printed: 8 after the seven orthotropic
        // values of model 34, 4 after the three isotropic ones. It must follow any change in the
        // number of values printed above.
        impcri(imod, imod == 34 ? 8 : 4, n, vprop);
    } else if (imod >= 76 && imod <= 100) {
        title_line("* * ELASTICITE NON LINEAIRE EN PETITES DEFORMATIONS * *");
        isotropic(vprop);
        impnli(imod, n, vprop);
    } else {
        // A model without a branch above, such as 4, gets neither title nor values, and clearing
        // the flag drops the thickness line as well.
        thickness = false;
    }
    // The thickness has a fixed slot just past the ncm model reals, so its place does not depend
    // on n.
    if (thickness && inat == 3) value_line("EPAISSEUR.................................(EP)=", vprop(ncm + 1));
}

// The numbering table: two elements to a line, each element number and its
// whole connectivity slice, the first element padded after its nodes.
void print_numbering(int32_t nel, const FArray<int32_t> &list, const FArray<int32_t> &knte,
                     const FArray<int32_t> &kpnte) {
    const int lu = esexe.listing_unit;
    fwrite(lu, "(/,/,/,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),/)");
    fwrite(lu, "(2X,'NUMERO  ',1X,'NUMEROTATION',56X,'NUMERO  ',1X,'NUMEROTATION')");
    fwrite(lu, "(2X,'------  ',1X,'------------',56X,'------  ',1X,'------------',/)");
    // Appends one element to both the item list and the format, which must stay in step. The nodes
    // of element e are the entries kpnte(e) to kpnte(e + 1) - 1 of knte. With 8 nodes and padding
    // the format gains "2X,I7,2X,8I7,10X,".
    auto element = [&](int32_t e, FItems &items, std::string &fmt, bool padded) {
        const int32_t n = kpnte(e + 1) - kpnte(e);
        items.emplace_back(e);
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) items.emplace_back(knte(s));
        fmt += "2X,I7,2X";
        // An element without nodes adds no repeat group, since a repeat count of zero is not a
        // valid format item.
        if (n > 0) fmt += "," + std::to_string(n) + "I7";
        if (padded) {
            // The padding shrinks as the node count grows, so the second element starts at roughly
            // the same column: 8 nodes take 56 + 10 = 66 columns, 6 nodes take 42 + 20 = 62.
            const int32_t pad = n == 9 ? 5 : n == 8 ? 10 : n == 6 ? 20 : n == 4 ? 30 : n == 3 ? 35 : 10;
            // The trailing comma separates this part from the second element's, which begins with
            // "2X" and brings no comma of its own.
            fmt += "," + std::to_string(pad) + "X,";
        }
    };
    // With an odd count the last line holds one element: for nel = 5 the lines are (1, 2), (3, 4)
    // and 5 alone, and list(i + 1) is not read past the end.
    for (int32_t i = 1; i <= nel; i += 2) {
        FItems items;
        std::string fmt = "(";
        element(list(i), items, fmt, i + 1 <= nel);
        if (i + 1 <= nel) element(list(i + 1), items, fmt, false);
        fmt += ")";
        fwrite_items(lu, fmt, items);
    }
}

} // namespace

// Runs in two ways. When more(5) is zero it reads and checks the group's data record; otherwise it
// takes the properties already stored and only works out n again. The size records are raised in
// both cases, and printing follows the level in mexe.
void prel12(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t g = c.g, ncm = elem.ncm;
    const int lu = esexe.listing_unit;

    // 9 nodes and 9 points: 9 + 81 + 162 + 180 + 45 reals of integration data.
    cont.nsig = std::max(cont.nsig, 36);
    // These shared sizes are raised and not overwritten, so a larger need recorded earlier
    // survives. The 36 above is 9 nodes times these 4 components.
    cont.ncomp = std::max(cont.ncomp, 4);
    pint.lpint = std::max(pint.lpint, 477);
    pint.npg_max = std::max(pint.npg_max, 9);

    int32_t imod = kprop(1), inat = kprop(2), n = 0;
    if (esexe.more(5) == 0) {
        const RecordPlace place{"ELEM", "PROP", g};
        // Only the two integers are read at first, because the number of reals on the record is
        // unknown until the model number is.
        read_values(place, "IMOD,INAT (fond de fiss)", imod, inat);
        n = imod >= 1 && imod <= 100 ? kel12[static_cast<std::size_t>(imod - 1)] : 0;
        if (n == 0) {
            fwrite(lu, "(/,/,15X,'    LE MODELE MATERIEL NUMERO ',I3,/,15X,' N EST PAS DISPONIBLE DANS VORAN-GRMT')",
                   imod);
            stop_at_once({});
        }
        // A problem kind outside 1 to 3 names no analysis and no elastic
        // matrix: refused as a data error.
        if (inat < 1 || inat > 3) ervali("PREL12", "INAT", inat);
        // Steps back so that the full read below starts again on the same record, not on the one
        // after it.
        io_backspace(esexe.data_unit);
        if (imod == 80) {
            FRefs refs{imod, inat};
            for (int32_t k = 1; k <= 4; ++k) refs.emplace_back(vprop(k));
            read_record(place, "IMOD=80,INAT + 4 reels", refs);
            // INT truncates toward zero; a count the properties cannot hold
            // stops.
            const double total = 4.0 + 4.0 * std::trunc(vprop(4));
            // The test is made on the double, before any conversion to integer, and is written as
            // a negation so that a NaN fails it too. A fourth real of 3.7 gives 4 + 4 * 3 = 16
            // reals; one of -1 gives 0 and is refused.
            if (!(total >= 4.0 && total <= static_cast<double>(ncm)))
                ertblo("PREL12", "VPROP", total > 2e9 || !(total == total) ? 2147483647 : static_cast<int32_t>(total),
                       ncm);
            n = static_cast<int32_t>(total);
            // The trial read of four reals consumed the record again, so a second step back is
            // needed before the complete read.
            io_backspace(esexe.data_unit);
        }
        FRefs refs{imod, inat};
        for (int32_t k = 1; k <= n; ++k) refs.emplace_back(vprop(k));
        if (inat == 3) {
            // The thickness comes last on the record, right after the n reals, but is stored at
            // ncm + 1.
            refs.emplace_back(vprop(ncm + 1));
            read_record(place, "IMOD,INAT+param reels +epais", refs);
        } else {
            read_record(place, "IMOD,INAT+param reels", refs);
        }
        kprop(1) = imod;
        kprop(2) = inat;
        if (imod == 20) store_plane_normal(vprop, n, inat, ncm);
        check_classical_data("PREL12", g, imod, inat, 2, vprop, n);
    } else {
        n = imod >= 1 && imod <= 100 ? kel12[static_cast<std::size_t>(imod - 1)] : 0;
        if (imod == 80) n = 4 + 4 * static_cast<int32_t>(std::trunc(vprop(4)));
        // Model 20 counts two reals more than the 7 of the table, so n becomes 9 here; on the
        // reading path the same model goes through store_plane_normal.
        if (imod == 20) n += 2;
    }

    if (esexe.mexe < 1) return;
    fwrite(lu, "(/,/,/,30X,'GROUPE D ELEMENTS N0 :',I3,'  ( ELEMENTS DE FOND DE FISSURE BIDIMENSIONNELS )',/,28X,"
               "78('-'),/,/)",
           g);
    // Bound by reference before the call below, so the numbering table printed at the end sees the
    // list as that call leaves it.
    FArray<int32_t> &list = *c.ktrav;
    const int32_t nel = list_group_elements(c);
    fwrite(lu, "(10X,'NOMBRE D ELEMENTS DU GROUPE........................=',I7)", nel);
    fwrite(lu, "(10X,'TYPE DE MODELE MATERIEL............................=',I7)", imod);
    // The reading path refuses a kind outside 1 to 3, but stored properties are not tested again;
    // the range check keeps the table index valid and prints blanks instead.
    const std::string kind = inat >= 1 && inat <= 3 ? kProblemKind[inat - 1] : std::string(25, ' ');
    fwrite(lu, "(/,10X,'CALCUL EN ',A25)", kind);
    fwrite(lu, "(/,/,5X,'CARACTERISTIQUES MECANIQUES',/,5X,27('-'))");
    print_model(imod, inat, n, vprop, ncm);
    if (esexe.mexe >= 2) print_numbering(nel, list, *c.knte, *c.kpnte);
}

} // namespace voran
