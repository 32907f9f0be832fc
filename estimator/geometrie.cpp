/*
 * Holds node coordinates in one flat array that set_noeuds fills and get_coor_noeud reads back one
 * node at a time. The dimension and the node count saved with the array give the position of each
 * node in it and the range of valid node numbers. print goes through the same accessor.
 */
#include "estimator/geometrie.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

namespace voran {

void Geometrie_t::dealloc() {
    // A second call without a new set_noeuds in between stops here.
    if (!les_coor_noeuds.allocated()) stop_with_text("geometrie_t % dealloc : les_coor_noeuds non alloue");
    les_coor_noeuds.deallocate();
}

int32_t Geometrie_t::get_dim_espace() const { return la_dim_espace; }

void Geometrie_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"geometrie"});
    print_record({"========="});
    print_record({"la_dim_espace : ", la_dim_espace});
    print_record({"le_nb_noeuds : ", le_nb_noeuds});
    print_record({"les_coor_noeuds : "});
    FArray<double> coor;
    int32_t d = 0;
    for (int32_t n = 1; n <= le_nb_noeuds; ++n) {
        get_coor_noeud(n, d, coor);
        FItems line{n, " -> "};
        estimator_output::append_values(line, coor, 1, d);
        print_record(line);
    }
}

bool Geometrie_t::is_renseigne() const { return renseigne; }

void Geometrie_t::set_noeuds(int32_t dim, int32_t nb, const FArray<double> &coordonnees) {
    la_dim_espace = dim;
    le_nb_noeuds = nb;
    // Widening dim first makes the product 64-bit; coordonnees must hold at least this many
    // entries.
    const int64_t size = int64_t{dim} * nb;
    les_coor_noeuds.allocate(size);
    for (int64_t i = 1; i <= size; ++i) les_coor_noeuds(i) = coordonnees(i);
    renseigne = true;
}

int32_t Geometrie_t::get_nb_noeuds() const { return le_nb_noeuds; }

void Geometrie_t::get_coor_noeud(int32_t num_noeud, int32_t &d, FArray<double> &coor_noeud) const {
    d = la_dim_espace;
    // In dimension 3, node 2 occupies entries 4 to 6.
    const int64_t first = (int64_t{num_noeud} - 1) * d + 1, last = int64_t{num_noeud} * d;
    // Node 0 in dimension 3 gives first = -2 and stops, as does a node number above le_nb_noeuds.
    if (first < 1 || last > int64_t{d} * le_nb_noeuds)
        stop_with_text("geometrie_t % get_coor_noeud : num_noeud incorrect");
    coor_noeud.allocate(d);
    for (int32_t j = 1; j <= d; ++j) coor_noeud(j) = les_coor_noeuds(first + j - 1);
}

namespace geometrie_m {
Geometrie_t constructeur() { return Geometrie_t{}; }
} // namespace geometrie_m

} // namespace voran
