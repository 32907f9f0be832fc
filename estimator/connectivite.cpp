/*
 * Keeps the nodes of all elements in one flat list, with a pointer array that marks where each
 * element starts, both counted from 1. set_mailles copies the caller's arrays and has to come
 * before any lookup: on a new object the count is 0, so get_connec_maille refuses every element
 * number. print goes through that same getter, one element at a time.
 */
#include "estimator/connectivite.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

namespace voran {

void Connectivite_t::dealloc() {
    if (!les_ptr_connec_mailles.allocated())
        stop_with_text("connectivite_t % dealloc : les_ptr_connec_mailles non alloue");
    les_ptr_connec_mailles.deallocate();
    if (!les_connec_mailles.allocated()) stop_with_text("connectivite_t % dealloc : les_connec_mailles non alloue");
    les_connec_mailles.deallocate();
}

void Connectivite_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"connectivite"});
    print_record({"============"});
    print_record({"le_nb_mailles : ", le_nb_mailles});
    print_record({"les_connec_mailles : "});
    FArray<int32_t> nodes;
    int32_t m = 0;
    for (int32_t e = 1; e <= le_nb_mailles; ++e) {
        get_connec_maille(e, m, nodes);
        FItems line{e, " -> "};
        estimator_output::append_values(line, nodes, 1, m);
        print_record(line);
    }
}

bool Connectivite_t::is_renseigne() const { return renseigne; }

void Connectivite_t::set_mailles(int32_t n, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste) {
    // The last pointer lies one past the end of the list, so p - 1 is the list's length: pointers
    // 1, 4, 8 describe two elements of 3 and 4 nodes and a list of 7.
    const int32_t p = pointeurs(n + 1);
    le_nb_mailles = n;
    les_ptr_connec_mailles.allocate(n + 1);
    for (int32_t e = 1; e <= n + 1; ++e) les_ptr_connec_mailles(e) = pointeurs(e);
    les_connec_mailles.allocate(p - 1);
    for (int32_t k = 1; k <= p - 1; ++k) les_connec_mailles(k) = liste(k);
    renseigne = true;
}

int32_t Connectivite_t::get_nb_mailles() const { return le_nb_mailles; }

void Connectivite_t::get_connec_maille(int32_t num_maille, int32_t &m, FArray<int32_t> &connec_maille) const {
    if (num_maille < 1 || num_maille > le_nb_mailles)
        stop_with_text("connectivite_t % get_connec_maille : num_maille incorrect");
    // With pointers 1, 4, 8, element 2 starts at 4 and has 8 - 4 = 4 nodes, at positions 4 to 7.
    // Two equal pointers give m = 0 and an empty result.
    const int32_t first = les_ptr_connec_mailles(num_maille);
    m = les_ptr_connec_mailles(num_maille + 1) - first;
    connec_maille.allocate(m);
    for (int32_t k = 1; k <= m; ++k) connec_maille(k) = les_connec_mailles(first + k - 1);
}

namespace connectivite_m {
Connectivite_t constructeur() { return Connectivite_t{}; }
} // namespace connectivite_m

} // namespace voran
