// Result printer of family 15, the multilayer shells, with French format
// literals: every layer in the tables of the group's stress option IMP
// (integer slot 3; layer k's values from (k - 1) (C div NCOU) + 1 of the
// element's C = cont word 1) while no multilayer group of the model is
// non-linear, else the first and the last layer's global stresses at the
// nodes, then the generalised forces and moments (24 values a node).
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <string>

namespace voran {

namespace {

// Characters 1 and 2 of the type must equal the prefix, which therefore has to be two long, and
// characters 3 and 4 give the shape: with prefix CM, CMQ8 gives 8. A type that fails either test
// returns `previous`, so the caller's last count stands.
int32_t nodes_of_shell(const std::string &type, std::string_view prefix, int32_t previous) {
    if (type.compare(0, 2, prefix) != 0) return previous;
    if (type.compare(2, 2, "T3") == 0) return 3;
    if (type.compare(2, 2, "T6") == 0) return 6;
    if (type.compare(2, 2, "Q4") == 0) return 4;
    if (type.compare(2, 2, "Q8") == 0) return 8;
    return previous;
}

// The columns follow the order of a stored force record, the five N first and then the three M.
constexpr const char *kForcesNodes = "(//15X,'VALEUR DES CONTRAINTES GENERALISEES',/,15X,35('-'),//,"
                                     "3X,'ELEMENT  NOEUD',7X,'NXX',8X,'NYY',8X,'NXY',8X,'NYZ',8X,'NXZ',8X,'MXX',8X,"
                                     "'MYY',8X,'MXY',/,3X,7('-'),/)";
constexpr const char *kForcesCentre = "(//15X,'VALEUR DES CONTRAINTES GENERALISEES CALCULEE AU CENTRE',"
                                      "' DE L ELEMENT',/,15X,67('-'),/,4X,'ELEMENT',6X,'NXX',8X,'NYY',8X,'NXY',8X,"
                                      "'NYZ',8X,'NXZ',8X,'MXX',8X,'MYY',8X,'MXY',/,4X,7('-'),/)";
constexpr const char *kFacesNodes = "(//15X,'VALEUR DES CONTRAINTES AUX NOEUDS SOMMETS DE CHAQUE ELEMENT',/,"
                                    "15X,59('-'),/,33X,'FACE SUPERIEURE',40X,'FACE INFERIEURE',/,33X,15('-'),40X,"
                                    "15('-'),/)";
constexpr const char *kFacesCentre = "(//15X,'VALEUR DES CONTRAINTES AU CENTRE DE LELEMENT',/,"
                                     "15X,'---------------------------------------------',/,26X,'FACE SUPERIEURE',"
                                     "40X,'FACE INFERIEURE',/,26X,15('-'),40X,15('-'),/)";
// The upper face takes five columns and the lower face three: the transverse shears are stored
// once a record, in words 4 and 5, and words 6 to 8 are the in-plane stresses of the lower face.
constexpr const char *kStressTitles = "'SIGMA XX',3X,'SIGMA YY',3X,'SIGMA XY',3X,'SIGMA YZ',3X,'SIGMA XZ',3X,"
                                      "'SIGMA XX',3X,'SIGMA YY',3X,'SIGMA XY'";
constexpr const char *kPrincipalTitles = "'SIGMA 1 ',3X,'SIGMA 2 ',3X,'  ANG   ',3X,'SIGMA YZ',3X,'SIGMA XZ',3X,"
                                         "'SIGMA 1 ',3X,'SIGMA 2 ',3X,'  ANG   '";

// Holds the call by reference, so it must not outlive it. nsig is widened to 64 bits so that (e -
// 1) nsig is not formed in 32 bits.
struct Printer15 {
    PrinterCall &c;
    const int32_t imp, ncou;
    const int64_t nsig;
    explicit Printer15(PrinterCall &call) : c(call), imp(call.kprop(3)), ncou(call.kprop(5)), nsig(cont.nsig) {}
    void write(const std::string &format) const { fwrite(esexe.listing_unit, format); }

    void layer_heading(int32_t k) const {
        fwrite(esexe.listing_unit, "(/////15X,'COUCHE NUMERO:',I3,/)", k);
        fwrite(esexe.listing_unit,
               "(/////5X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU ','GROUPE :',I3,"
               "' (FAMILLE 15 : ELEMENTS DE COQUES MULTICOUCHES)',/,5X,104('-'),/)",
               c.g);
    }

    // Heads only the first table of a layer. Options 24 and 14 take the stress titles here,
    // because implin15 writes their force heading later. An option without a case of its own, such
    // as 25, gets the face title but no column line.
    void table_heading() const {
        if (imp == 22) {
            write(kForcesNodes);
        } else if (imp > 20) {
            write(kFacesNodes);
            if (imp == 21 || imp == 24) write(std::string("(3X,'ELEMENT  NOEUD',5X,") + kStressTitles + ",/,3X,7('-'),/)");
            if (imp == 23) write(std::string("(3X,'ELEMENT  NOEUD',5X,") + kPrincipalTitles + ",/,3X,7('-'),/)");
        } else if (imp == 12) {
            write(kForcesCentre);
        } else {
            write(kFacesCentre);
            if (imp == 11 || imp == 14) write(std::string("(4X,'ELEMENT',4X,") + kStressTitles + ",/,4X,7('-'),/)");
            if (imp == 13) write(std::string("(4X,'ELEMENT',4X,") + kPrincipalTitles + ",/,4X,7('-'),/)");
        }
    }

    // The lines of layer k from value o + 1 of its block.
    void values(int32_t k, int32_t o) const {
        const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
        // The stride from layer to layer must be the same integer quotient as where the stresses
        // are stored. With 192 values an element, 3 layers and o = 8, layer 2 has block = 64 + 8 =
        // 72, so its first printed value is word 73 of the element.
        const int64_t block = int64_t(k - 1) * (nsig / ncou) + o;
        // Option 24 keeps 8 stresses and then 8 forces at each node: with o = 8 the step of 16
        // reads node 2's forces from words 25 to 32 of the layer.
        const int32_t step = imp == 24 ? 16 : 8;
        for_printed_shells(c, "CM", [&](int32_t e, int32_t nodes) {
            const int64_t base = int64_t(e - 1) * nsig + block;
            // Options up to 20 print one record an element, without a node number. The return ends
            // the lambda for this element only; the walk goes on to the next.
            if (imp <= 20) {
                FItems items{e};
                for (int32_t v = 1; v <= 8; ++v) items.emplace_back(c.vsig(base + v));
                fwrite_items(esexe.listing_unit, "(5X,I7,2X,8E11.4)", items);
                return;
            }
            for (int32_t j = 1; j <= nodes; ++j) {
                FItems items{e, knte(kpnte(e) + j - 1)};
                for (int32_t v = 1; v <= 8; ++v) items.emplace_back(c.vsig(base + int64_t(j - 1) * step + v));
                fwrite_items(esexe.listing_unit, "(5X,I7,2X,I7,2X,8E11.4)", items);
            }
        });
    }

    // Values first..first + 5 of each node's 24.
    void global_values(int32_t first) const {
        // No layer offset enters here, as the 24 words a node belong to the whole element. With
        // nsig = 192, element 2, node 3 and first = 13 give words 192 + 48 + 13 = 253 to 258.
        const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte;
        for_printed_shells(c, "CM", [&](int32_t e, int32_t nodes) {
            for (int32_t j = 1; j <= nodes; ++j) {
                FItems items{e, knte(kpnte(e) + j - 1)};
                for (int32_t v = 0; v < 6; ++v)
                    items.emplace_back(c.vsig(int64_t(e - 1) * nsig + 24 * (j - 1) + first + v));
                fwrite_items(esexe.listing_unit, "(5X,I7,2X,I7,2X,6E11.4)", items);
            }
        });
    }
};

void implin15(PrinterCall &c) {
    const Printer15 p(c);
    for (int32_t k = 1; k <= p.ncou; ++k) {
        p.layer_heading(k);
        p.table_heading();
        p.values(k, 0);
        // Only these two options hold forces behind the stresses; the second table reads the same
        // layer again, starting 8 words further on.
        if (p.imp != 24 && p.imp != 14) continue;
        p.write("(///)");
        p.write(p.imp == 24 ? kForcesNodes : kForcesCentre);
        p.values(k, 8);
    }
}

void implas15(PrinterCall &c) {
    const Printer15 p(c);
    // A single layer is both the first and the last, so it is printed once, from words 1 to 6, and
    // words 7 to 12 are left out.
    for (int32_t pass = 0; pass < (p.ncou > 1 ? 2 : 1); ++pass) {
        p.layer_heading(pass == 0 ? 1 : p.ncou);
        p.write("(//15X,'VALEUR DES CONTRAINTES AUX NOEUDS SOMMETS DE CHAQUE ELEMENT DANS LE REPERE GLOBAL',/,"
                "15X,81('-'),/,3X,'ELEMENT  NOEUD',5X,'SIGMA XX',3X,'SIGMA YY',3X,'SIGMA ZZ',3X,'SIGMA XY',3X,"
                "'SIGMA YZ',3X,'SIGMA XZ',/,3X,7('-'),/)");
        p.global_values(pass == 0 ? 1 : 7);
    }
    // The resultants are not tied to a layer and so come once, after the loop: words 13 to 18 are
    // the forces and 19 to 24 the moments.
    p.write("(///)");
    p.write("(//15X,'VALEUR DES CONTRAINTES GENERALISEES',/,15X,35('-'),/////)");
    p.write("(3X,'ELEMENT  NOEUD',7X,'NXX',8X,'NYY',8X,'NZZ',8X,'NXY',8X,'NYZ',8X,'NXZ',/,3X,7('-'),/)");
    p.global_values(13);
    p.write("(////)");
    p.write("(3X,'ELEMENT  NOEUD',7X,'MXX',8X,'MYY',8X,'MZZ',8X,'MXY',8X,'MYZ',8X,'MXZ',/,3X,7('-'),/)");
    p.global_values(19);
}

} // namespace

void for_printed_shells(const PrinterCall &c, std::string_view prefix,
                        const std::function<void(int32_t, int32_t)> &each) {
    const FArray<int32_t> &kpgre = *c.kpgre, &kimrc = *c.kimrc;
    const FArray<std::string> &ktype = *c.ktype;
    // Lives outside the loop so that an element of unrecognised type inherits the count of the
    // last recognised one.
    int32_t nodes = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        // Runs before the group test, so elements of other groups update the count too. Moving it
        // below the `continue` would change what an unrecognised type inherits.
        nodes = nodes_of_shell(ktype(e), prefix, nodes);
        if (kpgre(e) != c.g || kimrc(e) != 1 || nodes == 0) continue;
        each(e, nodes);
    }
}

void impr15(PrinterCall &c) {
    // Leaving here also keeps a layer count of 0 away from the division by ncou in
    // Printer15::values.
    if (c.kprop(5) < 1) return;
    if (gescoq.nonlinear == 0)
        implin15(c);
    else if (gescoq.nonlinear == 1)
        implas15(c);
}

} // namespace voran
