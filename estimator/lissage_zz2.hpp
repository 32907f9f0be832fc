// Lissage_zz2_t: the smoothing by superconvergent patch recovery.  One patch
// per interior vertex node (the elements around it); the elements of no
// patch are attached to the patch of a neighbour sharing an edge (2D) or a
// face (3D) with them.  A node's value is the plain mean of the values the
// patches reaching it bring.
#pragma once

#include "estimator/lissage.hpp"
#include "estimator/patch.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Lissage_zz2_t final : public Lissage_t {
  public:
    // lisse_zz2: rebuilds the patches, fits each on a copy and averages.
    void lisse(Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_noeud_t &champ_lisse) override;
    virtual int32_t get_nb_patch() const;
    // Stores a copy in slot le_nb_patch + 1; the room doubles when full.
    virtual void add_patch(const Patch_t &patch);
    virtual int32_t get_nb_patch_noeud(int32_t num_noeud) const;
    virtual Patch_t get_patch(int32_t i) const;
    // The patches of the mesh, from an empty list, with the isolated
    // elements attached; a mesh without an interior vertex node stops.
    virtual void init(Maillage_t &maillage);
    // Each node's values divided by its count; a node without any stops.
    virtual void moyenne_champ_lisse(Champ_noeud_t &champ) const;
    virtual void set_nb_patch_noeuds(int32_t n, const FArray<int32_t> &nb);
    // Attaches, pass after pass, every element whose entry is 0 to the patch
    // of a neighbour; a pass that attaches nothing while some element is
    // still isolated stops the run naming the first such element.
    virtual void rattache_mailles_isolees(FArray<int32_t> &num_patch_mailles, int32_t nb_mailles,
                                          const Maillage_t &maillage);
    virtual Patch_t &getp_patch(int32_t i);

    // The room of the patch storage (for the tests).
    int64_t capacite_patch() const { return les_patch.size(); }

  private:
    int32_t le_nb_patch = 0;
    int32_t le_nb_noeuds = 0;
    FArray<int32_t> les_nb_patch_noeuds;
    FArray<Patch_t> les_patch; // positions past le_nb_patch: spare room
};

namespace lissage_zz2_m {
// An empty smoothing: no patch, no count.
Lissage_zz2_t constructeur();
} // namespace lissage_zz2_m

} // namespace voran
