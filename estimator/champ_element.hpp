// Champ_element_t: a field of one vector of values per element (the error
// of each element), component fastest.
#pragma once

#include "estimator/champ.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Champ_element_t final : public Champ_t {
  public:
    virtual int32_t get_nb_elements() const;
    // Component icomp of element ielem; a component, then an element, out of
    // range stops the run.
    virtual double get_valeur_comp_elem(int32_t icomp, int32_t ielem) const;
    virtual void set_valeur_comp_elem(int32_t icomp, int32_t ielem, double valeur);
    // Replaces the field by nc components of n elements: values(c, e).
    virtual void set_valeurs_elem(int32_t nc, int32_t n, const FArray2<double> &valeurs);
    virtual void print() const;
    virtual void increm_valeur_comp_elem(int32_t icomp, int32_t ielem, double valeur);

  private:
    void check(int32_t icomp, int32_t ielem, const char *operation) const;

    int32_t le_nb_elements = 0;
    FArray2<double> les_valeurs; // (component, element)
};

namespace champ_element_m {
// An empty field: 0 components, 0 elements, no values.
Champ_element_t constructeur();
} // namespace champ_element_m

} // namespace voran
