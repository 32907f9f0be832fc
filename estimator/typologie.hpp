// Typologie_t: for every element of the estimator's mesh, which reference
// element describes it and its Jacobians at its Gauss points.  Each
// reference element is stored once; the Jacobians of element m are entries
// ptr(m) to ptr(m + 1) - 1 of one array, one per Gauss point in the order
// of its reference element's points.
#pragma once

#include "estimator/element_ref.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Typologie_t final {
  public:
    // Stores a copy as reference element le_nb_elts_ref + 1; the room
    // doubles when full (1, 2, 4, ...).
    virtual void add_elt_ref(const Element_ref_t &elt_ref);
    // A copy of reference element i; i out of range stops the run.
    virtual Element_ref_t get_elt_ref(int32_t i) const;
    // Releases the arrays of each stored reference element, then the
    // reference numbers of the elements.
    virtual void dealloc();
    // count and jacob_maille (replaced): the Jacobians of element num_maille.
    virtual void get_jacobiens_maille(int32_t num_maille, int32_t &count, FArray<double> &jacob_maille) const;
    virtual void print() const;
    virtual int32_t get_num_elt_ref_maille(int32_t num_maille) const;
    // The reference numbers of the m elements (the element count is set by
    // set_jacobiens).
    virtual void set_num_elts_ref_mailles(int32_t m, const FArray<int32_t> &numeros);
    // m elements: m + 1 pointers (first 1) into the Jacobians.
    virtual void set_jacobiens(int32_t m, const FArray<int32_t> &pointeurs, const FArray<double> &jacobiens);

    // The room for reference elements (for the tests).
    int64_t capacite_elts_ref() const { return les_elts_ref.size(); }
    // Reference element i itself, lent for loops over the elements; i out
    // of range stops the run as get_elt_ref does.
    const Element_ref_t &elt_ref(int32_t i) const;

  private:
    int32_t le_nb_elts_ref = 0;
    FArray<int32_t> les_num_elts_ref_mailles;
    FArray<Element_ref_t> les_elts_ref; // positions past le_nb_elts_ref: spare room
    int32_t le_nb_mailles = 0;
    FArray<double> les_jacobiens_mailles;
    FArray<int32_t> les_ptr_jacobiens_mailles; // le_nb_mailles + 1 entries
};

namespace typologie_m {
// An empty typology: no reference element, no element.
Typologie_t constructeur();
} // namespace typologie_m

} // namespace voran
