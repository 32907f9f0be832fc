// Champ_gauss_element_t: a field of one vector of values per Gauss point,
// with a different number of points per element.  The columns of element e
// are les_ptr_gauss_elements(e) to les_ptr_gauss_elements(e + 1) - 1, so
// point g of element e is column les_ptr_gauss_elements(e) + g - 1.
#pragma once

#include "estimator/champ.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Champ_gauss_element_t final : public Champ_t {
  public:
    // The number of Gauss-point columns of the whole field.
    virtual int32_t get_taille_valeurs() const;
    virtual int32_t get_nb_elements() const;
    // Component icomp at point igauss of element ielem.  The column is
    // checked against the columns of the whole field, not of the element.
    virtual double get_valeur_comp_gauss_elem(int32_t icomp, int32_t igauss, int32_t ielem) const;
    // nc and valeurs_comp (replaced): all components at point igauss of
    // element ielem.
    virtual void get_valeurs_comp_gauss_elem(int32_t igauss, int32_t ielem, int32_t &nc,
                                             FArray<double> &valeurs_comp) const;
    // Replaces the field by nc components at the points of n elements: the
    // n + 1 pointers (first 1) and the values(c, column) of their columns.
    virtual void set_valeurs_gauss_elem(int32_t nc, int32_t n, const FArray<int32_t> &pointeurs,
                                        const FArray2<double> &valeurs);
    virtual void print() const;

  private:
    int32_t le_nb_elements = 0;
    FArray2<double> les_valeurs;            // (component, Gauss-point column)
    FArray<int32_t> les_ptr_gauss_elements; // le_nb_elements + 1 entries
};

namespace champ_gauss_element_m {
// An empty field: 0 components, 0 elements, neither array.
Champ_gauss_element_t constructeur();
} // namespace champ_gauss_element_m

} // namespace voran
