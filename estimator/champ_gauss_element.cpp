/*
 * Stores the values of all Gauss points side by side in one table, with a pointer array marking
 * where the columns of each element begin. Filling the field copies the pointers and the table
 * together, and the readers turn an element and a point into a column through those pointers. The
 * last pointer, one past the final column, gives both the size of the table and the end of the
 * last element.
 */
#include "estimator/champ_gauss_element.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

namespace voran {

// Reads the closing pointer, so the field must have been filled first. Pointers 1, 5, 8 for two
// elements give 7 columns.
int32_t Champ_gauss_element_t::get_taille_valeurs() const { return les_ptr_gauss_elements(le_nb_elements + 1) - 1; }

int32_t Champ_gauss_element_t::get_nb_elements() const { return le_nb_elements; }

double Champ_gauss_element_t::get_valeur_comp_gauss_elem(int32_t icomp, int32_t igauss, int32_t ielem) const {
    // The element may be one past the last: the length of the pointer array.
    if (ielem < 1 || ielem > le_nb_elements + 1)
        stop_with_text("champ_gauss_element_t % get_valeur_comp_gauss_elem : ielem incorrect");
    if (icomp < 1 || icomp > get_nb_composantes())
        stop_with_text("champ_gauss_element_t % get_valeur_comp_gauss_elem : icomp incorrect");
    // The sum is made in 64 bits so that a large igauss cannot overflow before the range test.
    // With pointers 1, 5, 8, point 2 of element 2 is column 5 + 2 - 1 = 6, while point 5 of
    // element 1 gives column 5, the first one of element 2, and is accepted.
    const int64_t k = int64_t{les_ptr_gauss_elements(ielem)} + igauss - 1;
    if (k < 1 || k > get_taille_valeurs())
        stop_with_text("champ_gauss_element_t % get_valeur_comp_gauss_elem : ielem ou igauss incorrect");
    return les_valeurs(icomp, k);
}

void Champ_gauss_element_t::get_valeurs_comp_gauss_elem(int32_t igauss, int32_t ielem, int32_t &nc,
                                                        FArray<double> &valeurs_comp) const {
    // The element is tested before its pointer is read. For the position after the last element,
    // any igauss from 1 up falls beyond the table and is stopped by the column test below.
    if (ielem < 1 || ielem > le_nb_elements + 1)
        stop_with_text("champ_gauss_element_t % get_valeurs_comp_gauss_elem : ielem incorrect");
    const int64_t k = int64_t{les_ptr_gauss_elements(ielem)} + igauss - 1;
    if (k < 1 || k > get_taille_valeurs())
        stop_with_text("champ_gauss_element_t % get_valeurs_comp_gauss_elem : ielem ou igauss incorrect");
    nc = get_nb_composantes();
    valeurs_comp.allocate(nc);
    for (int32_t c = 1; c <= nc; ++c) valeurs_comp(c) = les_valeurs(c, k);
}

void Champ_gauss_element_t::set_valeurs_gauss_elem(int32_t nc, int32_t n, const FArray<int32_t> &pointeurs,
                                                   const FArray2<double> &valeurs) {
    // One past the last column to copy, hence the p - 1 columns allocated and copied below.
    const int32_t p = pointeurs(n + 1);
    set_nb_composantes(nc);
    le_nb_elements = n;
    les_ptr_gauss_elements.allocate(n + 1);
    for (int32_t e = 1; e <= n + 1; ++e) les_ptr_gauss_elements(e) = pointeurs(e);
    les_valeurs.allocate(nc, p - 1);
    for (int32_t k = 1; k <= p - 1; ++k)
        for (int32_t c = 1; c <= nc; ++c) les_valeurs(c, k) = valeurs(c, k);
}

void Champ_gauss_element_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"champ_gauss_element"});
    print_record({"==================="});
    print_record({"les_valeurs : "});
    const int32_t nc = get_nb_composantes();
    for (int32_t e = 1; e <= le_nb_elements; ++e) {
        print_record({"   element", e, " : "});
        const int32_t first = les_ptr_gauss_elements(e);
        // The point count is the difference of two neighbouring pointers, so an element whose
        // pointers are equal prints its heading alone.
        for (int32_t g = 1; g <= les_ptr_gauss_elements(e + 1) - first; ++g) {
            FItems line{"      pt de gauss", g, " : "};
            for (int32_t c = 1; c <= nc; ++c) line.emplace_back(les_valeurs(c, first + g - 1));
            print_record(line);
        }
    }
}

namespace champ_gauss_element_m {
Champ_gauss_element_t constructeur() {
    Champ_gauss_element_t champ;
    champ.set_nb_composantes(0);
    return champ;
}
} // namespace champ_gauss_element_m

} // namespace voran
