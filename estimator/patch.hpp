// Patch_t: one recovery patch: the elements around an interior vertex node
// (and the isolated elements attached to them), a box holding all their
// nodes and a polynomial base.  From the stresses at the Gauss points of its
// elements it builds a least-squares system, one right-hand side per
// component, solves it for the coefficients of its polynomials and adds
// their values to the nodes it reaches.  Polynomials are written in the
// coordinates of the box normalised to [-1, 1].
#pragma once

#include "estimator/base.hpp"
#include "estimator/champ_gauss_element.hpp"
#include "estimator/champ_noeud.hpp"
#include "estimator/maillage.hpp"
#include "estimator/systeme.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Patch_t final {
  public:
    // Solves a copy of the system: les_coef_polynome(c, t), component c and
    // base term t.  Computed once per patch object.
    virtual void calcule_coef_polynome();
    // Adds the patch's value of every component to each node it reaches (a
    // boundary node of one of its elements, or a node all of whose elements
    // are in the patch) and 1 to that node's count; at most once per node.
    virtual void contribue_au_champ_lisse(const Maillage_t &maillage, int32_t n, FArray<int32_t> &nb_contributions,
                                          Champ_noeud_t &champ) const;
    virtual double get_coor_max(int32_t i) const;
    virtual Base_t get_base() const;
    virtual int32_t get_nb_mailles() const;
    virtual int32_t get_nb_coor() const;
    virtual int32_t get_maille(int32_t i) const;
    virtual void set_base(const Base_t &base);
    virtual void set_mailles(int32_t n, const FArray<int32_t> &mailles);
    virtual void set_coor(int32_t n, const FArray<double> &coor_min, const FArray<double> &coor_max);
    virtual void print() const;
    virtual Base_t &getp_base();
    virtual Systeme_t get_systeme() const;
    virtual int32_t get_num_noeud() const;
    virtual double get_coor_min(int32_t i) const;
    // The normal system of the fit over every Gauss point of the patch's
    // elements (no weights, no Jacobians).  A patch with fewer points than
    // base terms, or whose box is flat in a coordinate, stops the run.
    virtual void genere_systeme(const Maillage_t &maillage, const Champ_gauss_element_t &champ);
    virtual void set_num_noeud(int32_t n);

    // The normalised coordinates of the point x of d coordinates (for the
    // tests and the two computing operations).
    FArray<double> coordonnees_normalisees(int32_t d, const FArray<double> &x) const;
    // The coefficients (absent until computed).
    const FArray2<double> &coef_polynome() const { return les_coef_polynome; }

  private:
    int32_t le_num_noeud = 0;
    int32_t le_nb_mailles = 0;
    int32_t le_nb_coor = 0;
    FArray<int32_t> les_num_mailles;
    FArray<double> les_coor_min;
    FArray<double> les_coor_max;
    FArray2<double> les_coef_polynome; // (component, base term)
    Base_t la_base;
    Systeme_t le_systeme;
};

namespace patch_m {
// An empty patch: counts 0, no array, base and system empty.
Patch_t constructeur();
} // namespace patch_m

} // namespace voran
