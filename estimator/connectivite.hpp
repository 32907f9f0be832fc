// Connectivite_t: the node numbers of every element of the estimator's
// mesh, as a ragged list: the nodes of element e are the list positions
// ptr(e) to ptr(e + 1) - 1, each element's nodes in its own order.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Connectivite_t final {
  public:
    // Releases the pointers, then the list (the count and the filled flag
    // stay); a missing array stops the run.
    virtual void dealloc();
    virtual void print() const;
    virtual bool is_renseigne() const;
    // Replaces the connectivity by n elements: n + 1 pointers (first 1) and
    // the ptr(n + 1) - 1 node numbers of the list.
    virtual void set_mailles(int32_t n, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste);
    virtual int32_t get_nb_mailles() const;
    // m and connec_maille (replaced): the nodes of element num_maille; an
    // element out of range stops the run.
    virtual void get_connec_maille(int32_t num_maille, int32_t &m, FArray<int32_t> &connec_maille) const;

  private:
    int32_t le_nb_mailles = 0;
    FArray<int32_t> les_connec_mailles;
    FArray<int32_t> les_ptr_connec_mailles; // le_nb_mailles + 1 entries
    bool renseigne = false;
};

namespace connectivite_m {
// An empty connectivity, not filled.
Connectivite_t constructeur();
} // namespace connectivite_m

} // namespace voran
