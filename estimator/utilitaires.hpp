// Module utilitaires_m of the error estimator: the dense solver of the
// small least-squares systems of the recovery patches, and two tests on
// lists of node or element numbers.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran::utilitaires_m {

// x (replaced, m x n) receives the solutions of the n x n system a for the
// m right-hand sides of b (m x n, right-hand side first: b(j, i) is
// equation i of right-hand side j); a and b are only read.  precond
// non-zero scales the system to a unit diagonal first.  A diagonal that
// cannot be scaled, or a pivot of exactly 0, stops the run.
void solveur_crout(int32_t precond, int32_t n, const FArray2<double> &a, int32_t m, const FArray2<double> &b,
                   FArray2<double> &x);

// True when num is one of liste(1) to liste(nb) (false for nb <= 0).
bool is_num_present_dans_liste(int32_t num, int32_t nb, const FArray<int32_t> &liste);
// True when every liste1(1..nb1) is among liste2(1..nb2) (true for nb1 <= 0).
bool is_liste_num_inclus_dans_liste(int32_t nb1, const FArray<int32_t> &liste1, int32_t nb2,
                                    const FArray<int32_t> &liste2);

// The steps of solveur_crout on its work copies, one by one for the tests:
// the scale factors d and the scaled system; the factors L (strict lower
// triangle, unit diagonal implied) and U of the scaled matrix with its rows
// exchanged, the right-hand sides exchanged alike; the solutions in b.
struct CroutWork {
    FArray2<double> a; // n x n
    FArray2<double> b; // m x n
    FArray<double> d;  // n scale factors, 0 without scaling
};
CroutWork crout_copy(int32_t n, const FArray2<double> &a, int32_t m, const FArray2<double> &b);
void crout_scale(int32_t precond, int32_t n, int32_t m, CroutWork &w);
void crout_factor(int32_t n, int32_t m, CroutWork &w);
void crout_substitute(int32_t precond, int32_t n, int32_t m, CroutWork &w);

} // namespace voran::utilitaires_m
