// Base_t: the polynomial base in which a recovery patch fits the stresses by
// least squares.  Given a point of two or three coordinates it returns the
// values of its monomials in a fixed order, the order of the coefficients
// the patch solves for.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Base_t final {
  public:
    // d = the base dimension and valeurs_base (replaced) the d monomials at
    // point (x, y) (nv = 2) or (x, y, z) (nv = 3); nv is recorded.  A
    // dimension without a base in nv variables, or nv other than 2 and 3,
    // stops the run.
    virtual void evalue(int32_t nv, const FArray<double> &point, int32_t &d, FArray<double> &valeurs_base);
    virtual void set_dim_base(int32_t n);
    virtual void print() const;
    virtual int32_t get_dim_base() const;

  private:
    int32_t la_dim_base = 0;     // number of monomials
    int32_t le_nb_variables = 0; // nv of the last evaluation
};

namespace base_m {
// A base of dimension 0, never evaluated.
Base_t constructeur();
} // namespace base_m

} // namespace voran
