/*
 * Keeps, for each node, the numbers of its elements in one continuous list cut up by a pointer
 * array. Both arrays are copied in by a single call, after which a node's elements are extracted
 * by taking the stretch between its pointer and the next. Printing goes through that same
 * extraction node by node.
 */
#include "estimator/connec_inverse.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

namespace voran {

void Connec_inverse_t::dealloc() {
    if (!les_ptr_connec_inv_noeuds.allocated())
        stop_with_text("connec_inverse_t % dealloc : les_ptr_connec_inv_noeuds non alloue");
    les_ptr_connec_inv_noeuds.deallocate();
    // The list is tested only after the pointers have been released, so the message tells which of
    // the two arrays was missing.
    if (!les_connec_inv_noeuds.allocated())
        stop_with_text("connec_inverse_t % dealloc : les_connec_inv_noeuds non alloue");
    les_connec_inv_noeuds.deallocate();
}

void Connec_inverse_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"connectivite inverse"});
    print_record({"===================="});
    print_record({"les_connec_inv_noeuds : "});
    FArray<int32_t> elements;
    int32_t m = 0;
    for (int32_t n = 1; n <= le_nb_noeuds; ++n) {
        // The same array serves for all nodes, since each call resizes it to the m elements of the
        // current node.
        get_connec_inv_noeud(n, m, elements);
        FItems line{n, " -> "};
        estimator_output::append_values(line, elements, 1, m);
        print_record(line);
    }
}

bool Connec_inverse_t::is_renseigne() const { return renseigne; }

void Connec_inverse_t::set_connec_inv(int32_t n, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste) {
    // The closing pointer is one past the end of the list: with pointers 1, 3, 6 for two nodes, 5
    // element numbers are copied.
    const int32_t p = pointeurs(n + 1);
    le_nb_noeuds = n;
    les_ptr_connec_inv_noeuds.allocate(n + 1);
    for (int32_t k = 1; k <= n + 1; ++k) les_ptr_connec_inv_noeuds(k) = pointeurs(k);
    les_connec_inv_noeuds.allocate(p - 1);
    for (int32_t k = 1; k <= p - 1; ++k) les_connec_inv_noeuds(k) = liste(k);
    renseigne = true;
}

int32_t Connec_inverse_t::get_nb_noeuds() const { return le_nb_noeuds; }

void Connec_inverse_t::get_connec_inv_noeud(int32_t num_noeud, int32_t &m, FArray<int32_t> &mailles_noeud) const {
    if (num_noeud < 1 || num_noeud > le_nb_noeuds)
        stop_with_text("connec_inverse_t % get_connec_inv_noeud : num_noeud incorrect");
    const int32_t first = les_ptr_connec_inv_noeuds(num_noeud);
    // With pointers 1, 3, 6, node 2 has 6 - 3 = 3 elements, at list positions 3 to 5. Equal
    // pointers give m = 0 and an empty result.
    m = les_ptr_connec_inv_noeuds(num_noeud + 1) - first;
    mailles_noeud.allocate(m);
    for (int32_t k = 1; k <= m; ++k) mailles_noeud(k) = les_connec_inv_noeuds(first + k - 1);
}

namespace connec_inverse_m {
Connec_inverse_t constructeur() { return Connec_inverse_t{}; }
} // namespace connec_inverse_m

} // namespace voran
