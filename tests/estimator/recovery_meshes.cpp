/*
 * Turns a small hand-written mesh into the estimator's own mesh object and samples functions at
 * its Gauss points. One pair of helpers gives the points, weights and shape functions of an
 * element kind, and build, gauss_point and field all draw on it, so that they agree on the number
 * and order of the points. Element, node and Gauss point numbers count from 1 while the vectors
 * count from 0, hence the many "- 1". The kinds must run parallel to the elements, because each
 * element's kind is looked up by its number.
 */
#include "tests/estimator/recovery_meshes.hpp"

#include "estimator/element_tables.hpp"
#include "tests/estimator/estimator_fixture.hpp"

#include <cmath>
#include <map>
#include <string>

namespace voran::testing {

namespace {

// Points and weights run in parallel. The weights add up to the size of the reference element: 4
// for the quadrilateral, 0.5 for the triangle, 8 for the hexahedron.
struct Rule {
    const char *type;
    int32_t nn;
    std::vector<std::array<double, 3>> points; // reference coordinates
    std::vector<double> weights;
};

Rule rule(Kind k) {
    const double a = 1.0 / std::sqrt(3.0);
    switch (k) {
    case Kind::Q4Gauss2: return {"MBQ4", 4, {{-a, -a, 0}, {a, -a, 0}, {a, a, 0}, {-a, a, 0}}, {1, 1, 1, 1}};
    case Kind::Q4Gauss1: return {"MBQ4", 4, {{0, 0, 0}}, {4}};
    case Kind::T3Gauss1: return {"MBT3", 3, {{1.0 / 3, 1.0 / 3, 0}}, {0.5}};
    // The first coordinate varies fastest, then the second, then the third. Point 3 is therefore
    // (-a, a, -a), whereas the four points of Q4Gauss2 go round the element in the order of its
    // nodes.
    case Kind::H8Gauss2: {
        Rule r{"MTH8", 8, {}, {}};
        for (double z : {-a, a})
            for (double y : {-a, a})
                for (double x : {-a, a}) {
                    r.points.push_back({x, y, z});
                    r.weights.push_back(1.0);
                }
        return r;
    }
    }
    // Reached only by a value outside the enumeration; the empty rule has no points.
    return {};
}

// Shape values and reference derivatives (dN/dr, dN/ds, dN/dt per node).
void shape(Kind k, const std::array<double, 3> &p, std::vector<double> &n, std::vector<std::array<double, 3>> &dn) {
    const double r = p[0], s = p[1], t = p[2];
    n.clear();
    dn.clear();
    if (k == Kind::T3Gauss1) {
        n = {1 - r - s, r, s};
        dn = {{-1, -1, 0}, {1, 0, 0}, {0, 1, 0}};
    } else if (k == Kind::H8Gauss2) {
        const double rs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        for (const auto &c : rs) {
            n.push_back((1 + c[0] * r) * (1 + c[1] * s) * (1 + c[2] * t) / 8);
            dn.push_back({c[0] * (1 + c[1] * s) * (1 + c[2] * t) / 8, c[1] * (1 + c[0] * r) * (1 + c[2] * t) / 8,
                          c[2] * (1 + c[0] * r) * (1 + c[1] * s) / 8});
        }
    } else {
        const double rs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto &c : rs) {
            n.push_back((1 + c[0] * r) * (1 + c[1] * s) / 4);
            dn.push_back({c[0] * (1 + c[1] * s) / 4, c[1] * (1 + c[0] * r) / 4, 0});
        }
    }
}

// Sums dN_k/dr_a times coordinate b of node k into j[a][b], then takes the determinant. A unit
// square gives 0.25 at each point, so four weights of 1 return its area 1; a right triangle with
// unit legs gives 1, and its weight 0.5 returns the area 0.5. Nodes listed clockwise would make
// the result negative.
double det_jacobian(const Mesh &m, int32_t e, const std::array<double, 3> &p) {
    std::vector<double> n;
    std::vector<std::array<double, 3>> dn;
    shape(m.kinds[e - 1], p, n, dn);
    double j[3][3] = {};
    const auto &el = m.elements[e - 1];
    for (std::size_t k = 0; k < el.size(); ++k)
        for (int a = 0; a < m.ndim; ++a)
            for (int b = 0; b < m.ndim; ++b) j[a][b] += dn[k][a] * m.nodes[el[k] - 1][b];
    // In the plane the third row and column stay zero, so the full 3 x 3 formula would give 0.
    if (m.ndim == 2) return j[0][0] * j[1][1] - j[0][1] * j[1][0];
    return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
           j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

} // namespace

// Interpolates the node coordinates with the shape functions at the point. All three coordinates
// are summed, so a plane mesh with z = 0 at its nodes gives z = 0 here too.
std::array<double, 3> gauss_point(const Mesh &m, int32_t e, int32_t g) {
    const Rule r = rule(m.kinds[e - 1]);
    std::vector<double> n;
    std::vector<std::array<double, 3>> dn;
    shape(m.kinds[e - 1], r.points[g - 1], n, dn);
    std::array<double, 3> x{0, 0, 0};
    const auto &el = m.elements[e - 1];
    for (std::size_t k = 0; k < el.size(); ++k)
        for (int j = 0; j < 3; ++j) x[j] += n[k] * m.nodes[el[k] - 1][j];
    return x;
}

Maillage_t build(const Mesh &m) {
    const int32_t nn = static_cast<int32_t>(m.nodes.size()), ne = static_cast<int32_t>(m.elements.size());
    std::vector<double> coor;
    // Only the first ndim coordinates are passed on; a plane mesh drops its z.
    for (const auto &x : m.nodes)
        for (int j = 0; j < m.ndim; ++j) coor.push_back(x[j]);
    Geometrie_t geometrie = geometrie_m::constructeur();
    geometrie.set_noeuds(m.ndim, nn, reals(coor));

    // Pointer arrays start at 1 and get one more entry per element: the items of element e are
    // those from ptr(e) to ptr(e + 1) - 1. Two quadrilaterals give (1, 5, 9).
    std::vector<int32_t> ptr{1}, list, refs, jptr{1};
    std::vector<double> jacobians;
    std::map<Kind, int32_t> numbers;
    Typologie_t typologie = typologie_m::constructeur();
    for (int32_t e = 1; e <= ne; ++e) {
        const auto &el = m.elements[e - 1];
        list.insert(list.end(), el.begin(), el.end());
        ptr.push_back(static_cast<int32_t>(list.size()) + 1);
        const Kind k = m.kinds[e - 1];
        const Rule r = rule(k);
        // A reference element is made when its kind first appears. The key is the kind and not the
        // type name, since Q4Gauss2 and Q4Gauss1 share "MBQ4" but differ in their points.
        if (numbers.count(k) == 0) {
            std::vector<double> values;
            std::vector<double> n;
            std::vector<std::array<double, 3>> dn;
            for (const auto &p : r.points) {
                shape(k, p, n, dn);
                values.insert(values.end(), n.begin(), n.end());
            }
            // Room for the hexahedron, the largest kind, with its 12 edges and 8 vertices; the
            // pointers need one entry more than the edges.
            FArray<int32_t> edges(36), pointers(13), vertices(8);
            int32_t na = 0, nv = 0, described = 0;
            aretel(r.type, m.ndim, edges, pointers, na, 12, 3, described);
            sommel(r.type, m.ndim, vertices, nv, 8, described);
            Element_ref_t ref = element_ref_m::constructeur();
            ref.set_gauss(static_cast<int32_t>(r.points.size()), r.nn, reals(r.weights), reals(values));
            ref.set_aretes(na, pointers, edges);
            ref.set_sommets(nv, vertices);
            // A solid's faces, as the driver gives them in three dimensions.
            if (m.ndim == 3) {
                FArray<int32_t> face_nodes, face_pointers;
                int32_t nf = 0;
                facel(r.type, r.nn, face_nodes, face_pointers, nf);
                ref.set_faces(nf, face_pointers, face_nodes);
            }
            typologie.add_elt_ref(ref);
            // The right side is evaluated before numbers[k] inserts the key (C++17), so the first
            // kind gets 1. The number must equal the position at which add_elt_ref has just stored
            // the element.
            numbers[k] = static_cast<int32_t>(numbers.size()) + 1;
        }
        refs.push_back(numbers[k]);
        // One determinant per Gauss point, in the order of the weights given to set_gauss.
        for (const auto &p : r.points) jacobians.push_back(det_jacobian(m, e, p));
        jptr.push_back(static_cast<int32_t>(jacobians.size()) + 1);
    }
    typologie.set_num_elts_ref_mailles(ne, ints(refs));
    typologie.set_jacobiens(ne, ints(jptr), reals(jacobians));
    Connectivite_t connectivite = connectivite_m::constructeur();
    connectivite.set_mailles(ne, ints(ptr), ints(list));
    Maillage_t maillage = maillage_m::constructeur();
    maillage.set_geometrie(geometrie);
    maillage.set_connectivite(connectivite);
    maillage.set_typologie(typologie);
    return maillage;
}

Mesh quad_block(int32_t nx, int32_t ny, double lx, double ly, Kind kind) {
    Mesh m;
    // lx * i is already a double, so dividing by nx does not truncate as i / nx would.
    for (int32_t j = 0; j <= ny; ++j)
        for (int32_t i = 0; i <= nx; ++i) m.nodes.push_back({lx * i / nx, ly * j / ny, 0.0});
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            // Lower left node of the cell; a row holds nx + 1 nodes. With nx = 2, cell i = 1, j =
            // 1 has a = 5 and the nodes 5, 6, 9, 8, counter-clockwise.
            const int32_t a = j * (nx + 1) + i + 1;
            m.elements.push_back({a, a + 1, a + nx + 2, a + nx + 1});
            m.kinds.push_back(kind);
        }
    return m;
}

Mesh square_of_triangles() {
    // Only the 3 x 3 grid of nodes is kept; the quadrilaterals are replaced below.
    Mesh m = quad_block(2, 2, 2.0, 2.0, Kind::T3Gauss1);
    m.elements.clear();
    m.kinds.clear();
    // Each unit square a b c d (counter-clockwise from lower left) cut along b-d.
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 2; ++i) {
            // For i = 0, j = 1 the corners are 4, 5, 8, 7 and the triangles (4, 5, 7) and (5, 8,
            // 7). Both run counter-clockwise, which keeps their Jacobians positive.
            const int32_t a = j * 3 + i + 1, b = a + 1, c = a + 4, d = a + 3;
            m.elements.push_back({a, b, d});
            m.elements.push_back({b, c, d});
            m.kinds.push_back(Kind::T3Gauss1);
            m.kinds.push_back(Kind::T3Gauss1);
        }
    return m;
}

Champ_gauss_element_t field(const Mesh &m, int32_t ncomp,
                            const std::function<std::vector<double>(const std::array<double, 3> &)> &f) {
    std::vector<int32_t> ptr{1};
    std::vector<double> values;
    for (int32_t e = 1; e <= static_cast<int32_t>(m.elements.size()); ++e) {
        const int32_t ng = static_cast<int32_t>(rule(m.kinds[e - 1]).points.size());
        for (int32_t g = 1; g <= ng; ++g) {
            const std::vector<double> v = f(gauss_point(m, e, g));
            // f must return at least ncomp values; further ones are ignored.
            values.insert(values.end(), v.begin(), v.begin() + ncomp);
        }
        // The pointers count points, not values: an element of 4 points with 2 components moves
        // the pointer by 4 and adds 8 values.
        ptr.push_back(ptr.back() + ng);
    }
    Champ_gauss_element_t c = champ_gauss_element_m::constructeur();
    c.set_valeurs_gauss_elem(ncomp, static_cast<int32_t>(m.elements.size()), ints(ptr),
                             matrix(ncomp, static_cast<int64_t>(values.size()) / ncomp, values));
    return c;
}

} // namespace voran::testing
