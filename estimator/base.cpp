// Monomials of each base, in storage order.  Each set spans the polynomials
// of the usual element with as many nodes as the base has terms:
//   2 variables:  3  1, x, y                                  (linear triangle)
//                 4  1, x, y, xy                              (bilinear quadrilateral)
//                 6  1, x, y, xy, x2, y2                      (quadratic triangle)
//                 8  1, x, y, xy, x2, y2, x2y, xy2            (8-node quadrilateral)
//   3 variables:  4  1, x, y, z                               (linear tetrahedron)
//                 6  1, x, y, z, xz, yz                       (linear prism)
//                 8  1, x, y, z, xz, yz, xy, xyz              (trilinear hexahedron)
//                10  1, x, y, z, xy, yz, xz, x2, y2, z2       (quadratic tetrahedron)
//                15  1, x, y, z, xz, yz, xy, x2, y2, z2,
//                    x2z, y2z, xz2, yz2, xyz                  (15-node prism)
//                20  1, x, y, z, xy, yz, xz, x2, y2, z2, xyz,
//                    x2y, xy2, y2z, yz2, x2z, xz2,
//                    x2yz, xy2z, xyz2                         (20-node hexahedron)
// The mixed second-degree terms come as xz, yz, xy in the sets of 6, 8 and
// 15 terms and as xy, yz, xz in those of 10 and 20.  No scaling here: the
// patch scales its coordinates before it evaluates.
#include "estimator/base.hpp"

#include "estimator/free_format.hpp"
#include "kernel/stop.hpp"

#include <initializer_list>

namespace voran {

namespace {
void store(FArray<double> &v, std::initializer_list<double> terms) {
    int64_t i = 0;
    for (double t : terms) v(++i) = t;
}
} // namespace

void Base_t::evalue(int32_t nv, const FArray<double> &point, int32_t &d, FArray<double> &valeurs_base) {
    d = la_dim_base;
    valeurs_base.allocate(d);
    le_nb_variables = nv;
    if (nv == 2) {
        if (d != 3 && d != 4 && d != 6 && d != 8)
            stop_with_text("base_t % evalue : dimension de base non prevue avec 2 variables");
        const double x = point(1), y = point(2);
        switch (d) {
        case 3: store(valeurs_base, {1.0, x, y}); break;
        case 4: store(valeurs_base, {1.0, x, y, x * y}); break;
        case 6: store(valeurs_base, {1.0, x, y, x * y, x * x, y * y}); break;
        default: store(valeurs_base, {1.0, x, y, x * y, x * x, y * y, x * x * y, x * y * y}); break;
        }
    } else if (nv == 3) {
        if (d != 4 && d != 6 && d != 8 && d != 10 && d != 15 && d != 20)
            stop_with_text("base_t % evalue : dimension de base non prevue avec 3 variables");
        const double x = point(1), y = point(2), z = point(3);
        switch (d) {
        case 4: store(valeurs_base, {1.0, x, y, z}); break;
        case 6: store(valeurs_base, {1.0, x, y, z, x * z, y * z}); break;
        case 8: store(valeurs_base, {1.0, x, y, z, x * z, y * z, x * y, x * y * z}); break;
        case 10: store(valeurs_base, {1.0, x, y, z, x * y, y * z, x * z, x * x, y * y, z * z}); break;
        case 15:
            store(valeurs_base, {1.0, x, y, z, x * z, y * z, x * y, x * x, y * y, z * z, x * x * z, y * y * z,
                                 x * z * z, y * z * z, x * y * z});
            break;
        default:
            store(valeurs_base, {1.0, x, y, z, x * y, y * z, x * z, x * x, y * y, z * z, x * y * z, x * x * y,
                                 x * y * y, y * y * z, y * z * z, x * x * z, x * z * z, x * x * y * z,
                                 x * y * y * z, x * y * z * z});
            break;
        }
    } else {
        stop_with_text("base_t % evalue : le nb de variables doit etre 2 ou 3");
    }
}

void Base_t::set_dim_base(int32_t n) { la_dim_base = n; }

void Base_t::print() const {
    using estimator_output::print_record;
    print_record({"base"});
    print_record({"===="});
    print_record({"la_dim_base : ", la_dim_base});
    print_record({"le_nb_variables : ", le_nb_variables});
}

int32_t Base_t::get_dim_base() const { return la_dim_base; }

namespace base_m {
Base_t constructeur() { return Base_t{}; }
} // namespace base_m

} // namespace voran
