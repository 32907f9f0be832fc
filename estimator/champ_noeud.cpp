/*
 * Stores a table of values with one column per node, replaced as a whole or read, set and
 * incremented one value at a time. The single-value methods go through the same range test before
 * they touch the table. A field not yet filled has 0 nodes, so that test stops the run for any
 * node number.
 */
#include "estimator/champ_noeud.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

#include <string>

namespace voran {

// Numbers start at 1, so 0 is refused as well as a number above the count. The operation name only
// serves to build the message.
void Champ_noeud_t::check(int32_t icomp, int32_t inoeud, const char *operation) const {
    const std::string where = std::string("champ_noeud_t % ") + operation;
    if (icomp < 1 || icomp > get_nb_composantes()) stop_with_text(where + " : icomp incorrect");
    if (inoeud < 1 || inoeud > le_nb_noeuds) stop_with_text(where + " : inoeud incorrect");
}

int32_t Champ_noeud_t::get_nb_noeuds() const { return le_nb_noeuds; }

double Champ_noeud_t::get_valeur_comp_noeud(int32_t icomp, int32_t inoeud) const {
    check(icomp, inoeud, "get_valeur_comp_noeud");
    return les_valeurs(icomp, inoeud);
}

void Champ_noeud_t::set_valeur_comp_noeud(int32_t icomp, int32_t inoeud, double valeur) {
    check(icomp, inoeud, "set_valeur_comp_noeud");
    les_valeurs(icomp, inoeud) = valeur;
}

// The counts are set along with the new table because the range test and the printing rely on
// them, not on the size of the array.
void Champ_noeud_t::set_valeurs_noeuds(int32_t nc, int32_t n, const FArray2<double> &valeurs) {
    set_nb_composantes(nc);
    le_nb_noeuds = n;
    les_valeurs.allocate(nc, n);
    for (int32_t e = 1; e <= n; ++e)
        for (int32_t c = 1; c <= nc; ++c) les_valeurs(c, e) = valeurs(c, e);
}

void Champ_noeud_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"champ_noeud"});
    print_record({"==========="});
    print_record({"les_valeurs : "});
    const int32_t nc = get_nb_composantes();
    // Each node gives one record, its components appended in order; a field without nodes prints
    // just the heading.
    for (int32_t n = 1; n <= le_nb_noeuds; ++n) {
        FItems line{"   noeud", n, " : "};
        for (int32_t c = 1; c <= nc; ++c) line.emplace_back(les_valeurs(c, n));
        print_record(line);
    }
}

void Champ_noeud_t::increm_valeur_comp_noeud(int32_t icomp, int32_t inoeud, double valeur) {
    check(icomp, inoeud, "increm_valeur_comp_noeud");
    les_valeurs(icomp, inoeud) += valeur;
}

namespace champ_noeud_m {
Champ_noeud_t constructeur() {
    Champ_noeud_t champ;
    champ.set_nb_composantes(0);
    return champ;
}
} // namespace champ_noeud_m

} // namespace voran
