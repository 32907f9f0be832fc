/*
 * Builds the normal equations of a patch fit one sample point at a time and hands them to the
 * Crout solver. set_dimensions has to come first, because both add_contribution methods stop the
 * run unless the sizes they are given equal the stored ones. Each point then adds its products to
 * the matrix and to the right-hand sides, and the two must cover the same points for the solution
 * to be the least-squares fit. resoud changes neither array.
 */
#include "estimator/systeme.hpp"

#include "estimator/free_format.hpp"
#include "estimator/utilitaires.hpp"
#include "kernel/stop.hpp"

#include <algorithm>

namespace voran {

void Systeme_t::add_contribution_seconds_membres(int32_t nb, const FArray<double> &p, int32_t nc,
                                                 const FArray<double> &s) {
    if (nb != la_taille)
        stop_with_text("systeme_t % add_contribution_seconds_membres : la dimension de la base ne correspond pas "
                       "a la taille du systeme");
    if (nc != le_nb_seconds_membres)
        stop_with_text("systeme_t % add_contribution_seconds_membres : le nb de composantes ne correspond pas au "
                       "nb de seconds mbres du systeme");
    for (int32_t i = 1; i <= la_taille; ++i)
        for (int32_t j = 1; j <= le_nb_seconds_membres; ++j) les_seconds_membres(j, i) += p(i) * s(j);
}

void Systeme_t::add_contribution_matrice(int32_t nb, const FArray<double> &p) {
    if (nb != la_taille)
        stop_with_text("systeme_t % add_contribution_matrice : la dimension de la base ne correspond pas a la "
                       "taille du systeme");
    // Only the lower triangle is summed; the loop below mirrors it. For p = (1, 2) the entries
    // (1,1), (2,1) and (2,2) grow by 1, 2 and 4.
    for (int32_t i = 1; i <= la_taille; ++i)
        for (int32_t j = 1; j <= i; ++j) la_matrice(i, j) += p(i) * p(j);
    // Assigned, not added, so both triangles hold identical values. The copy is needed because the
    // solver's row exchanges and LU factors read the full matrix.
    for (int32_t j = 2; j <= la_taille; ++j)
        for (int32_t i = 1; i < j; ++i) la_matrice(i, j) = la_matrice(j, i);
}

void Systeme_t::get_dimensions(int32_t &n, int32_t &m) const {
    n = la_taille;
    m = le_nb_seconds_membres;
}

void Systeme_t::resoud(FArray2<double> &solutions) const {
    solutions.allocate(le_nb_seconds_membres, la_taille);
    // The leading 1 asks for diagonal scaling, so a base term whose squares sum to 1e-8 or less
    // over the points stops the run there.
    utilitaires_m::solveur_crout(1, la_taille, la_matrice, le_nb_seconds_membres, les_seconds_membres, solutions);
}

void Systeme_t::set_dimensions(int32_t n, int32_t m) {
    // Clamped before the allocations, so a negative size gives loops that run zero times.
    la_taille = std::max(n, 0);
    le_nb_seconds_membres = std::max(m, 0);
    la_matrice.allocate(la_taille, la_taille);
    les_seconds_membres.allocate(le_nb_seconds_membres, la_taille);
}

void Systeme_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"systeme"});
    print_record({"======="});
    print_record({"la_taille : ", la_taille});
    print_record({"le_nb_seconds_membres : ", le_nb_seconds_membres});
    if (la_matrice.allocated()) {
        print_record({"la_matrice : "});
        for (int32_t i = 1; i <= la_taille; ++i) {
            FItems row;
            for (int32_t j = 1; j <= la_taille; ++j) row.emplace_back(la_matrice(i, j));
            print_record(row);
        }
    } else {
        print_record({"la_matrice : non alloue"});
    }
    if (les_seconds_membres.allocated()) {
        print_record({"les_seconds_membres : "});
        for (int32_t j = 1; j <= le_nb_seconds_membres; ++j) {
            print_record({"   i_second_mbre : ", j});
            FItems row;
            for (int32_t i = 1; i <= la_taille; ++i) row.emplace_back(les_seconds_membres(j, i));
            print_record(row);
        }
    } else {
        print_record({"les_seconds_membres : non alloue"});
    }
}

namespace systeme_m {
Systeme_t constructeur() { return Systeme_t{}; }
} // namespace systeme_m

} // namespace voran
