// Connec_inverse_t: the element numbers around every node of the
// estimator's mesh, as a ragged list: the elements of node n are the list
// positions ptr(n) to ptr(n + 1) - 1.  The mesh builds it from its
// connectivity.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Connec_inverse_t final {
  public:
    // Releases the pointers, then the list (the count and the filled flag
    // stay); a missing array stops the run.
    virtual void dealloc();
    virtual void print() const;
    virtual bool is_renseigne() const;
    // Replaces the lists by those of n nodes: n + 1 pointers (first 1) and
    // the ptr(n + 1) - 1 element numbers of the list.
    virtual void set_connec_inv(int32_t n, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste);
    virtual int32_t get_nb_noeuds() const;
    // m and mailles_noeud (replaced): the elements around node num_noeud; a
    // node out of range stops the run.
    virtual void get_connec_inv_noeud(int32_t num_noeud, int32_t &m, FArray<int32_t> &mailles_noeud) const;

  private:
    int32_t le_nb_noeuds = 0; // 0 until set_connec_inv
    FArray<int32_t> les_connec_inv_noeuds;
    FArray<int32_t> les_ptr_connec_inv_noeuds; // le_nb_noeuds + 1 entries
    bool renseigne = false;
};

namespace connec_inverse_m {
// An empty inverse connectivity, not filled.
Connec_inverse_t constructeur();
} // namespace connec_inverse_m

} // namespace voran
