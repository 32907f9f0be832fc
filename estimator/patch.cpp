/*
 * Fits one polynomial per field component to the Gauss point values of a small group of elements,
 * then evaluates it at their nodes. The elements, the bounding box and the base must be set first;
 * genere_systeme then assembles the equations, calcule_coef_polynome solves them and
 * contribue_au_champ_lisse adds the results to the nodal field. Fit and evaluation share the same
 * box through coordonnees_normalisees, so the box and base must not change between them.
 */
#include "estimator/patch.hpp"

#include "estimator/free_format.hpp"
#include "estimator/utilitaires.hpp"
#include "kernel/stop.hpp"

#include <string>
#include <utility>

namespace voran {

// Maps the box to -1 .. 1 in each direction, which keeps the powers of the base of comparable
// size. For bounds 2 and 6, x = 5 gives t = 3 and 6 / 4 - 1 = 0.5. A point outside the box maps
// outside that interval. The extent must not be zero, which genere_systeme checks.
FArray<double> Patch_t::coordonnees_normalisees(int32_t d, const FArray<double> &x) const {
    FArray<double> xi(d);
    for (int32_t j = 1; j <= d; ++j) {
        const double t = x(j) - les_coor_min(j);
        xi(j) = (t + t) / (les_coor_max(j) - les_coor_min(j)) - 1.0;
    }
    return xi;
}

void Patch_t::calcule_coef_polynome() {
    // A patch is solved once; fitting another field needs a patch whose coefficients are not yet
    // allocated.
    if (les_coef_polynome.allocated())
        stop_with_text("patch_t % calcule_coef_polynome : les coefficients sont deja calcules");
    FArray2<double> solutions;
    // get_systeme returns a copy, so the solver works on a temporary and le_systeme stays as
    // assembled for get_dimensions and print.
    get_systeme().resoud(solutions);
    int32_t b = 0, c = 0;
    le_systeme.get_dimensions(b, c);
    // One row per field component, one column per term of the base.
    les_coef_polynome.allocate(c, b);
    for (int32_t t = 1; t <= b; ++t)
        for (int32_t k = 1; k <= c; ++k) les_coef_polynome(k, t) = solutions(k, t);
}

// Adds to the field without dividing: the caller averages afterwards with nb_contributions. An
// interior node receives a value only when all the elements around it belong to the patch, whereas
// a boundary node of the patch always does. The inverse connectivity and the boundary indicators
// must have been generated.
void Patch_t::contribue_au_champ_lisse(const Maillage_t &maillage, int32_t, FArray<int32_t> &nb_contributions,
                                       Champ_noeud_t &champ) const {
    const Connectivite_t &connectivite = maillage.connectivite();
    const Connec_inverse_t &inverse = maillage.connec_inverse();
    const Geometrie_t &geometrie = maillage.geometrie();
    FArray<int32_t> nodes, around;
    int32_t m = 0, total = 0;
    for (int32_t k = 1; k <= le_nb_mailles; ++k) {
        connectivite.get_connec_maille(les_num_mailles(k), m, nodes);
        // Nodes shared by several elements are counted several times, so total is an upper bound
        // for the list of treated nodes.
        total += m;
    }
    FArray<int32_t> treated(total);
    int32_t nb_treated = 0;
    Base_t base = la_base;
    FArray<double> x, p;
    int32_t d = 0, b = 0, na = 0;
    const int32_t nc = champ.get_nb_composantes();
    for (int32_t k = 1; k <= le_nb_mailles; ++k) {
        connectivite.get_connec_maille(les_num_mailles(k), m, nodes);
        for (int32_t i = 1; i <= m; ++i) {
            const int32_t n = nodes(i);
            // A node met again through another element of the patch must not be added twice, or
            // this patch would weigh more than the others in the mean.
            if (utilitaires_m::is_num_present_dans_liste(n, nb_treated, treated)) continue;
            if (!maillage.is_noeud_frontiere(n)) {
                inverse.get_connec_inv_noeud(n, na, around);
                // Left to other patches: here the node sits on the rim of the patch, with only
                // part of its elements among the fitted ones.
                if (!utilitaires_m::is_liste_num_inclus_dans_liste(na, around, le_nb_mailles, les_num_mailles))
                    continue;
            }
            geometrie.get_coor_noeud(n, d, x);
            // The same normalisation as in the fit; the coefficients have no meaning in raw
            // coordinates.
            base.evalue(d, coordonnees_normalisees(d, x), b, p);
            for (int32_t c = 1; c <= nc; ++c) {
                double v = 0.0;
                for (int32_t t = 1; t <= b; ++t) v += les_coef_polynome(c, t) * p(t);
                champ.increm_valeur_comp_noeud(c, n, v);
            }
            treated(++nb_treated) = n;
            // Counted once per node, not once per component, since all components come from the
            // same patches.
            ++nb_contributions(n);
        }
    }
}

double Patch_t::get_coor_max(int32_t i) const {
    if (i < 1 || i > le_nb_coor) stop_with_text("patch_t % get_coor_max : erreur sur l index icoor ");
    return les_coor_max(i);
}

Base_t Patch_t::get_base() const { return la_base; }

int32_t Patch_t::get_nb_mailles() const { return le_nb_mailles; }

int32_t Patch_t::get_nb_coor() const { return le_nb_coor; }

int32_t Patch_t::get_maille(int32_t i) const {
    // The accessors check against the stored count, so a patch without elements refuses every
    // index.
    if (i < 1 || i > le_nb_mailles) stop_with_text("patch_t % get_maille : erreur sur l index imaille");
    return les_num_mailles(i);
}

void Patch_t::set_base(const Base_t &base) { la_base = base; }

// Only the first n entries are taken, so mailles may be longer; the previous list is replaced.
void Patch_t::set_mailles(int32_t n, const FArray<int32_t> &mailles) {
    le_nb_mailles = n;
    FArray<int32_t> copy(n);
    for (int32_t i = 1; i <= n; ++i) copy(i) = mailles(i);
    les_num_mailles = std::move(copy);
}

void Patch_t::set_coor(int32_t n, const FArray<double> &coor_min, const FArray<double> &coor_max) {
    le_nb_coor = n;
    FArray<double> lower(n), upper(n);
    for (int32_t i = 1; i <= n; ++i) {
        lower(i) = coor_min(i);
        upper(i) = coor_max(i);
    }
    les_coor_min = std::move(lower);
    les_coor_max = std::move(upper);
}

void Patch_t::print() const {
    using estimator_output::append_values;
    using estimator_output::print_record;
    print_record({"patch"});
    print_record({"====="});
    print_record({"le_num_noeud : ", le_num_noeud});
    print_record({"le_nb_mailles : ", le_nb_mailles});
    print_record({"le_nb_coor : ", le_nb_coor});
    if (les_num_mailles.allocated()) {
        FItems line{"les_num_mailles : "};
        append_values(line, les_num_mailles, 1, les_num_mailles.size());
        print_record(line);
    } else {
        print_record({"les_num_mailles : non alloue"});
    }
    // set_coor replaces both bounds together, so testing the lower one covers the upper.
    if (les_coor_min.allocated()) {
        FItems lower{"les_coor_min : "}, upper{"les_coor_max : "};
        append_values(lower, les_coor_min, 1, les_coor_min.size());
        append_values(upper, les_coor_max, 1, les_coor_max.size());
        print_record(lower);
        print_record(upper);
    } else {
        print_record({"les_coor_min : non alloue"});
        print_record({"les_coor_max : non alloue"});
    }
    if (les_coef_polynome.allocated()) {
        print_record({"les_coef_polynome : "});
        int32_t b = 0, c = 0;
        // The loop bounds come from the system, whose dimensions also sized the coefficients.
        le_systeme.get_dimensions(b, c);
        for (int32_t i = 1; i <= c; ++i) {
            print_record({"   i_second_mbre : ", i});
            FItems row;
            for (int32_t t = 1; t <= b; ++t) row.emplace_back(les_coef_polynome(i, t));
            print_record(row);
        }
    } else {
        print_record({"les_coef_polynome : non alloue"});
    }
    la_base.print();
    le_systeme.print();
}

Base_t &Patch_t::getp_base() { return la_base; }

Systeme_t Patch_t::get_systeme() const { return le_systeme; }

int32_t Patch_t::get_num_noeud() const { return le_num_noeud; }

double Patch_t::get_coor_min(int32_t i) const {
    if (i < 1 || i > le_nb_coor) stop_with_text("patch_t % get_coor_min : erreur sur l index icoor ");
    return les_coor_min(i);
}

// Each Gauss point of the patch gives one equation. The matrix depends only on the positions, so
// it is shared by all components, and each component has its own second member.
void Patch_t::genere_systeme(const Maillage_t &maillage, const Champ_gauss_element_t &champ) {
    const Geometrie_t &geometrie = maillage.geometrie();
    const Connectivite_t &connectivite = maillage.connectivite();
    const Typologie_t &typologie = maillage.typologie();
    const int32_t d = geometrie.get_dim_espace();
    const int32_t b = la_base.get_dim_base();
    const int32_t nc = champ.get_nb_composantes();
    // A flat box would give non-finite coordinates, and fewer points than
    // terms a singular system that rounding may let through the solver.
    for (int32_t j = 1; j <= le_nb_coor; ++j)
        if (!(les_coor_max(j) - les_coor_min(j) > 0.0))
            stop_with_text("patch_t % genere_systeme : boite d etendue nulle pour le patch du noeud " +
                           std::to_string(le_num_noeud));
    // Assembled in a local system and stored only at the end, so a second call starts from zero
    // instead of adding to the first.
    Systeme_t systeme = systeme_m::constructeur();
    systeme.set_dimensions(b, nc);
    FArray<int32_t> nodes;
    FArray<double> fonc, coor, x(d), p, s(nc);
    int32_t ng = 0, nn = 0, m = 0, dn = 0, nb = 0, points = 0;
    for (int32_t k = 1; k <= le_nb_mailles; ++k) {
        const int32_t e = get_maille(k);
        typologie.get_elt_ref(typologie.get_num_elt_ref_maille(e)).get_fonc_interp_gauss(ng, nn, fonc);
        connectivite.get_connec_maille(e, m, nodes);
        for (int32_t g = 1; g <= ng; ++g) {
            // The position of the Gauss point is the sum of the node coordinates weighted by the
            // interpolation functions at that point.
            x.fill(0.0);
            for (int32_t i = 1; i <= nn; ++i) {
                geometrie.get_coor_noeud(nodes(i), dn, coor);
                // The functions are stored point after point, nn values each: with nn = 4, node 2
                // at point 3 is entry 2 + 4 * 2 = 10.
                const double w = fonc(i + nn * (g - 1));
                for (int32_t j = 1; j <= d; ++j) x(j) += w * coor(j);
            }
            la_base.evalue(d, coordonnees_normalisees(d, x), nb, p);
            // The champ is indexed by the global element number e, not by the rank k in the patch.
            for (int32_t c = 1; c <= nc; ++c) s(c) = champ.get_valeur_comp_gauss_elem(c, g, e);
            systeme.add_contribution_matrice(nb, p);
            systeme.add_contribution_seconds_membres(nb, p, nc, s);
            ++points;
        }
    }
    // For example, two elements with one point each cannot determine a base of three terms.
    if (points < b)
        stop_with_text("patch_t % genere_systeme : moins de points de gauss que de termes de la base pour le patch "
                       "du noeud " +
                       std::to_string(le_num_noeud));
    le_systeme = std::move(systeme);
}

// In this class the number only labels the patch in messages and prints; no computation uses it.
void Patch_t::set_num_noeud(int32_t n) { le_num_noeud = n; }

namespace patch_m {
Patch_t constructeur() { return Patch_t{}; }
} // namespace patch_m

} // namespace voran
