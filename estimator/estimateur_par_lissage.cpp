/*
 * Measures, element by element, how far a Gauss-point field lies from its smoothed counterpart.
 * The short form of estime_erreur passes its mesh and field twice to the long one, which smooths,
 * interpolates the nodal result at the Gauss points, packs the differences into a new field and
 * leaves their measurement to the norm. The smoothing and the norm must both be set beforehand.
 */
#include "estimator/estimateur_par_lissage.hpp"

namespace voran {

void Estimateur_par_lissage_t::estime_erreur(Maillage_t &maillage, const Champ_gauss_element_t &champ,
                                             Champ_element_t &champ_elem, FArray<double> &norme) const {
    estime_erreur(maillage, champ, maillage, champ, champ_elem, norme);
}

void Estimateur_par_lissage_t::estime_erreur(Maillage_t &maillage, const Champ_gauss_element_t &champ,
                                             const Maillage_t &maillage_norme, const Champ_gauss_element_t &champ_norme,
                                             Champ_element_t &champ_elem, FArray<double> &norme) const {
    champ_elem = champ_element_m::constructeur();
    Champ_noeud_t lisse = champ_noeud_m::constructeur();
    get_lissage()->lisse(maillage, champ, lisse);
    const Connectivite_t &connectivite = maillage_norme.connectivite();
    const Typologie_t &typologie = maillage_norme.typologie();
    const int32_t ne = champ_norme.get_nb_elements(), nc = champ_norme.get_nb_composantes(),
                  np = champ_norme.get_taille_valeurs();
    // The columns of d are sized from champ_norme but filled by the point counts of the reference
    // elements, so both must describe the same integration rule.
    FArray2<double> d(nc, np);
    // Element e owns columns ptr(e) to ptr(e + 1) - 1 of d; with 4 points per element ptr runs 1,
    // 5, 9.
    FArray<int32_t> ptr(int64_t{ne} + 1), nodes;
    FArray<double> fonc;
    ptr(1) = 1;
    int32_t npg = 0, nn = 0, m = 0;
    for (int32_t e = 1; e <= connectivite.get_nb_mailles(); ++e) {
        typologie.get_elt_ref(typologie.get_num_elt_ref_maille(e)).get_fonc_interp_gauss(npg, nn, fonc);
        connectivite.get_connec_maille(e, m, nodes);
        for (int32_t c = 1; c <= nc; ++c)
            for (int32_t g = 1; g <= npg; ++g) {
                const double v = champ_norme.get_valeur_comp_gauss_elem(c, g, e);
                double s = 0.0;
                // The m interpolation values of one point lie together in fonc: with m = 8, point
                // 2 reads entries 9 to 16.
                for (int32_t k = 1; k <= m; ++k) s += lisse.get_valeur_comp_noeud(c, nodes(k)) * fonc((g - 1) * m + k);
                d(c, ptr(e) + g - 1) = s - v;
            }
        ptr(e + 1) = ptr(e) + npg;
    }
    Champ_gauss_element_t ecart = champ_gauss_element_m::constructeur();
    ecart.set_valeurs_gauss_elem(nc, ne, ptr, d);
    norme.deallocate();
    get_norme()->evalue_energie(maillage_norme, ecart, champ_elem, norme);
}

void Estimateur_par_lissage_t::set_lissage(Lissage_t &lissage) { le_lissage = &lissage; }

Lissage_t *Estimateur_par_lissage_t::get_lissage() const { return le_lissage; }

namespace estimateur_par_lissage_m {
Estimateur_par_lissage_t constructeur() { return Estimateur_par_lissage_t{}; }
} // namespace estimateur_par_lissage_m

} // namespace voran
