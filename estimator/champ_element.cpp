/*
 * Stores a table of values with one column per element and gives single-value access through one
 * shared range test. Filling the field sets both counts and the storage together, and the later
 * reads, writes and increments work within those bounds. Until then the element count is 0, so any
 * such access stops the run.
 */
#include "estimator/champ_element.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

#include <string>

namespace voran {

// The caller passes its own name so that the message tells which operation failed. With 3
// components and 10 elements, indices (4, 11) are reported as a wrong icomp, since that test comes
// first.
void Champ_element_t::check(int32_t icomp, int32_t ielem, const char *operation) const {
    const std::string where = std::string("champ_element_t % ") + operation;
    if (icomp < 1 || icomp > get_nb_composantes()) stop_with_text(where + " : icomp incorrect");
    if (ielem < 1 || ielem > le_nb_elements) stop_with_text(where + " : ielem incorrect");
}

int32_t Champ_element_t::get_nb_elements() const { return le_nb_elements; }

double Champ_element_t::get_valeur_comp_elem(int32_t icomp, int32_t ielem) const {
    check(icomp, ielem, "get_valeur_comp_elem");
    return les_valeurs(icomp, ielem);
}

void Champ_element_t::set_valeur_comp_elem(int32_t icomp, int32_t ielem, double valeur) {
    check(icomp, ielem, "set_valeur_comp_elem");
    les_valeurs(icomp, ielem) = valeur;
}

void Champ_element_t::set_valeurs_elem(int32_t nc, int32_t n, const FArray2<double> &valeurs) {
    set_nb_composantes(nc);
    le_nb_elements = n;
    les_valeurs.allocate(nc, n);
    // The component runs in the inner loop to follow the storage order.
    for (int32_t e = 1; e <= n; ++e)
        for (int32_t c = 1; c <= nc; ++c) les_valeurs(c, e) = valeurs(c, e);
}

void Champ_element_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"champ_element"});
    print_record({"============="});
    print_record({"les_valeurs : "});
    const int32_t nc = get_nb_composantes();
    for (int32_t e = 1; e <= le_nb_elements; ++e) {
        FItems line{"   element", e, " : "};
        for (int32_t c = 1; c <= nc; ++c) line.emplace_back(les_valeurs(c, e));
        print_record(line);
    }
}

// Adds to the stored value, so the entry must already hold a number, such as a zero, before a sum
// is built up in it.
void Champ_element_t::increm_valeur_comp_elem(int32_t icomp, int32_t ielem, double valeur) {
    check(icomp, ielem, "increm_valeur_comp_elem");
    les_valeurs(icomp, ielem) += valeur;
}

namespace champ_element_m {
Champ_element_t constructeur() {
    Champ_element_t champ;
    champ.set_nb_composantes(0);
    return champ;
}
} // namespace champ_element_m

} // namespace voran
