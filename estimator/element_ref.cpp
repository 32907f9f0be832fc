/*
 * Holds the tables of one element type, filled by independent setters and handed out as copies.
 * set_gauss, set_aretes, set_sommets and set_faces each store a count together with its arrays, so
 * the range checks and loops elsewhere can rely on that count. Edges and faces share one layout,
 * pointers into a flat list of local nodes, and their getters cut out one entry at a time. dealloc
 * expects the Gauss, edge and vertex setters to have run, while the faces may be absent.
 */
#include "estimator/element_ref.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

#include <string>

namespace voran {

namespace {
// The name serves only the stop message, which tells which array was missing.
template <class T> void release(FArray<T> &a, const char *name) {
    if (!a.allocated()) stop_with_text(std::string("element_ref_t % dealloc : ") + name + " non alloue");
    a.deallocate();
}

// Takes only the first n entries, because callers may pass work arrays longer than the answer: a
// quadrilateral's 4 edges fill 5 entries of a 13-entry pointer array. The copy has exactly n
// entries, which lets print use size() as its upper bound.
template <class T> void copy_first(FArray<T> &to, int64_t n, const FArray<T> &from) {
    to.allocate(n);
    for (int64_t i = 1; i <= n; ++i) to(i) = from(i);
}
} // namespace

void Element_ref_t::dealloc() {
    release(les_poids_gauss, "les_poids_gauss");
    release(les_fonc_interp_gauss, "les_fonc_interp_gauss");
    // An object that received only set_gauss stops here, after its weights and interpolation
    // values have been released.
    release(les_connec_aretes, "les_connec_aretes");
    release(les_ptr_connec_aretes, "les_ptr_connec_aretes");
    release(les_num_sommets, "les_num_sommets");
    // The faces are set for solids only.
    if (les_ptr_connec_faces.allocated()) les_ptr_connec_faces.deallocate();
    if (les_connec_faces.allocated()) les_connec_faces.deallocate();
}

void Element_ref_t::set_faces(int32_t nf, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste) {
    // The list's length comes from the last pointer, not from the size of liste. With nf = 0 the
    // single pointer 1 gives p - 1 = 0, an empty list.
    const int32_t p = pointeurs(nf + 1);
    le_nb_faces = nf;
    copy_first(les_ptr_connec_faces, int64_t{nf} + 1, pointeurs);
    copy_first(les_connec_faces, int64_t{p} - 1, liste);
}

int32_t Element_ref_t::get_nb_faces() const { return le_nb_faces; }

void Element_ref_t::get_connec_face(int32_t num_face, int32_t &m, FArray<int32_t> &connec_face) const {
    // While no faces are set the count is 0, so this test stops every request before the
    // unallocated pointers are read.
    if (num_face < 1 || num_face > le_nb_faces) stop_with_text("element_ref_t % get_connec_face : num_face incorrect");
    const int32_t first = les_ptr_connec_faces(num_face);
    m = les_ptr_connec_faces(num_face + 1) - first;
    connec_face.allocate(m);
    for (int32_t k = 1; k <= m; ++k) connec_face(k) = les_connec_faces(first + k - 1);
}

void Element_ref_t::get_connec_arete(int32_t num_arete, int32_t &m, FArray<int32_t> &connec_arete) const {
    if (num_arete < 1 || num_arete > le_nb_aretes)
        stop_with_text("element_ref_t % get_connec_arete : num_arete incorrect");
    // For three edges of 3 nodes the pointers are 1, 4, 7, 10: edge 2 starts at 4 and takes
    // positions 4 to 6.
    const int32_t first = les_ptr_connec_aretes(num_arete);
    m = les_ptr_connec_aretes(num_arete + 1) - first;
    connec_arete.allocate(m);
    for (int32_t k = 1; k <= m; ++k) connec_arete(k) = les_connec_aretes(first + k - 1);
}

void Element_ref_t::get_poids_gauss(int32_t &ng, FArray<double> &poids) const {
    ng = le_nb_gauss;
    poids = les_poids_gauss;
}

void Element_ref_t::get_sommets(int32_t &ns, FArray<int32_t> &num_sommets) const {
    ns = le_nb_sommets;
    num_sommets = les_num_sommets;
}

int32_t Element_ref_t::get_nb_aretes() const { return le_nb_aretes; }

void Element_ref_t::set_aretes(int32_t na, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste) {
    const int32_t p = pointeurs(na + 1);
    le_nb_aretes = na;
    copy_first(les_ptr_connec_aretes, int64_t{na} + 1, pointeurs);
    copy_first(les_connec_aretes, int64_t{p} - 1, liste);
}

// The only setter of the node count, which is also the stride of the interpolation table: 4 points
// of 8 nodes take 32 values. The product is formed in 64 bits.
void Element_ref_t::set_gauss(int32_t ng, int32_t nn, const FArray<double> &poids, const FArray<double> &valeurs) {
    le_nb_gauss = ng;
    le_nb_noeuds = nn;
    copy_first(les_poids_gauss, ng, poids);
    // Both counts 0 or less give an empty array (not a positive product).
    copy_first(les_fonc_interp_gauss, ng > 0 && nn > 0 ? int64_t{ng} * nn : 0, valeurs);
}

void Element_ref_t::set_sommets(int32_t ns, const FArray<int32_t> &numeros) {
    le_nb_sommets = ns;
    copy_first(les_num_sommets, ns, numeros);
}

void Element_ref_t::print() const {
    using estimator_output::append_values;
    using estimator_output::print_record;
    print_record({});
    print_record({"element_ref"});
    print_record({"-----------"});
    print_record({"le_nb_noeuds : ", le_nb_noeuds});
    print_record({"le_nb_gauss : ", le_nb_gauss});
    FItems weights{"les_poids_gauss : "};
    append_values(weights, les_poids_gauss, 1, les_poids_gauss.size());
    print_record(weights);
    print_record({"les_fonc_interp_gauss : "});
    for (int32_t g = 1; g <= le_nb_gauss; ++g) {
        FItems line{g, " -> "};
        // Row g holds the values of all nodes at one Gauss point: with 8 nodes, point 2 covers
        // entries 9 to 16.
        append_values(line, les_fonc_interp_gauss, int64_t{g - 1} * le_nb_noeuds + 1, int64_t{g} * le_nb_noeuds);
        print_record(line);
    }
    print_record({"le_nb_aretes : ", le_nb_aretes});
    print_record({"les_connec_aretes : "});
    FArray<int32_t> edge;
    int32_t m = 0;
    for (int32_t a = 1; a <= le_nb_aretes; ++a) {
        get_connec_arete(a, m, edge);
        FItems line{a, " -> "};
        append_values(line, edge, 1, m);
        print_record(line);
    }
    print_record({"le_nb_sommets : ", le_nb_sommets});
    FItems vertices{"les_num_sommets : "};
    append_values(vertices, les_num_sommets, 1, les_num_sommets.size());
    print_record(vertices);
}

// Returns the whole table at once; the caller needs nn to find where each point's values begin.
void Element_ref_t::get_fonc_interp_gauss(int32_t &ng, int32_t &nn, FArray<double> &fonc_interp) const {
    ng = le_nb_gauss;
    nn = le_nb_noeuds;
    fonc_interp = les_fonc_interp_gauss;
}

namespace element_ref_m {
Element_ref_t constructeur() { return Element_ref_t{}; }
} // namespace element_ref_m

} // namespace voran
