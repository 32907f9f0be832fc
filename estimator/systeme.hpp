// Systeme_t: the small dense least-squares system of a recovery patch, n
// equations (the base dimension) with m right-hand sides (the components
// of the smoothed field), summed point by point and solved by the Crout
// solver of utilitaires_m.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Systeme_t final {
  public:
    // les_seconds_membres(j, i) += p(i) s(j) for the nb base values p and the
    // nc component values s; nb must be n and nc must be m.
    virtual void add_contribution_seconds_membres(int32_t nb, const FArray<double> &p, int32_t nc,
                                                  const FArray<double> &s);
    // la_matrice += p p^T for the nb base values p (nb must be n); the matrix
    // stays symmetric and full.
    virtual void add_contribution_matrice(int32_t nb, const FArray<double> &p);
    virtual void get_dimensions(int32_t &n, int32_t &m) const;
    // solutions (replaced, m x n, laid out as the right-hand sides) by the
    // scaled Crout solver; the system itself is kept and can be solved again.
    virtual void resoud(FArray2<double> &solutions) const;
    // n equations and m right-hand sides (a negative size counts as 0), all 0.
    virtual void set_dimensions(int32_t n, int32_t m);
    virtual void print() const;

  private:
    int32_t la_taille = 0;
    int32_t le_nb_seconds_membres = 0;
    FArray2<double> la_matrice;          // (row, column), n x n
    FArray2<double> les_seconds_membres; // (right-hand side, equation), m x n
};

namespace systeme_m {
// A system of size 0 with no arrays.
Systeme_t constructeur();
} // namespace systeme_m

} // namespace voran
