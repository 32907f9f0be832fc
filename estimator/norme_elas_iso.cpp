/*
 * Integrates an elastic energy density over the Gauss points of each element, using the weights
 * and Jacobians held by the mesh typology. The density comes from integrande, which needs both
 * material constants set beforehand, as it divides by Young's modulus. One pass accumulates the
 * squared norm per element and for the mesh, and roots are taken only at the end.
 */
#include "estimator/norme_elas_iso.hpp"

#include "kernel/stop.hpp"

#include <cmath>

namespace voran {

double Norme_elas_iso_t::integrande(int32_t n, const FArray<double> &sigma) const {
    if (n != 4 && n != 6) stop_with_text("norme_elas_iso_t % integrande : nb de composantes non prevu");
    // Normal stresses first, then the shears.
    double s[6];
    if (n == 4) {
        // The third and fourth stresses are swapped, so that zz joins the normal block and xy
        // falls in the first shear row.
        s[0] = sigma(1), s[1] = sigma(2), s[2] = sigma(4), s[3] = sigma(3);
    } else {
        s[0] = sigma(1), s[1] = sigma(2), s[2] = sigma(3), s[3] = sigma(4), s[4] = sigma(6), s[5] = sigma(5);
    }
    const double e = le_mod_young, nu = le_coef_poisson;
    double c[6][6] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = i == j ? 1.0 / e : -nu / e;
    // A shear stress appears once in s but twice in the symmetric tensor, hence the factor 2.
    for (int i = 3; i < 6; ++i) c[i][i] = 2.0 * (1.0 + nu) / e;
    double w = 0.0;
    // Only the leading n by n block is used. With e = 100 and a single normal stress of 10, w = 10
    // * 0.01 * 10 = 1.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) w += s[i] * c[i][j] * s[j];
    return w;
}

void Norme_elas_iso_t::evalue_energie(const Maillage_t &maillage, const Champ_gauss_element_t &champ,
                                      Champ_element_t &champ_elem, FArray<double> &norme) const {
    if (norme.allocated() && norme.size() > 0)
        stop_with_text("norme_elas_iso_t % evalue_energie : le tableau norme doit etre vide");
    const int32_t ne = champ.get_nb_elements();
    champ_elem = champ_element_m::constructeur();
    champ_elem.set_valeurs_elem(1, ne, FArray2<double>(1, ne));
    const Typologie_t &typologie = maillage.typologie();
    double total = 0.0;
    FArray<double> poids, jacob, valeurs;
    int32_t npg = 0, nj = 0, n = 0;
    for (int32_t m = 1; m <= ne; ++m) {
        typologie.get_elt_ref(typologie.get_num_elt_ref_maille(m)).get_poids_gauss(npg, poids);
        typologie.get_jacobiens_maille(m, nj, jacob);
        if (npg != nj)
            stop_with_text("norme_elas_iso_t % evalue_energie : incoherence sur le nb de points de gauss de l "
                           "element");
        double e = 0.0;
        for (int32_t g = 1; g <= npg; ++g) {
            champ.get_valeurs_comp_gauss_elem(g, m, n, valeurs);
            // The absolute value keeps the volume positive whatever the orientation of the
            // element.
            const double c = integrande(n, valeurs) * poids(g) * std::abs(jacob(g));
            e += c;
            // Squares are summed, not element norms: elements of norm 3 and 4 give 5 for the mesh.
            total += c;
        }
        champ_elem.set_valeur_comp_elem(1, m, std::sqrt(e));
    }
    norme.allocate(1);
    norme(1) = std::sqrt(total);
}

void Norme_elas_iso_t::set_coef_poisson(double nu) { le_coef_poisson = nu; }

void Norme_elas_iso_t::set_mod_young(double e) { le_mod_young = e; }

namespace norme_elas_iso_m {
Norme_elas_iso_t constructeur() { return Norme_elas_iso_t{}; }
} // namespace norme_elas_iso_m

} // namespace voran
