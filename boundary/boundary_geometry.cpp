// Geometry of a boundary element at a point: the Jacobian with the unit
// normal as its last row (jacf) and the unit tangents and normal (triedr).
// Derivatives dn are NDIM - 1 per node, node after node; coordinates NDIM per
// node.
#include "boundary/boundary_elements.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>

namespace voran {

// The node count comes from rgdt, not from an argument, so that record must describe this element
// before the call. The tangents must be nonzero and, in 3D, not parallel, since their length or
// that of their cross product is a divisor.
void jacf(FView<double> aj, FView<double> dn, FView<double> xe, double &detj, int32_t inv, int32_t ndim) {
    const int32_t nn = ndim, m = rgdt.nnel;
    if (nn != 2 && nn != 3) {
        fwrite(esexe.listing_unit, "(/5X,' Erreur d''utilisation de JACF : NDIM =',I5)", nn);
        stop_with_text(" ERREUR DE PROGRAMMATION");
    }
    double j[3][3] = {};
    for (int32_t a = 1; a <= nn - 1; ++a)
        for (int32_t c = 1; c <= nn; ++c) {
            double s = 0.0;
            for (int32_t k = 1; k <= m; ++k) s += dn((k - 1) * (nn - 1) + a) * xe((k - 1) * nn + c);
            j[a - 1][c - 1] = s;
        }
    if (nn == 2) {
        const double len = std::sqrt(j[0][0] * j[0][0] + j[0][1] * j[0][1]);
        // The normal is the tangent turned a quarter turn anticlockwise. A tangent (1.5, 2) has
        // length 2.5 and gives the normal (-0.8, 0.6), so detj = 1.5 * 0.6 + 2 * 0.8 = 2.5.
        j[1][0] = -j[0][1] / len;
        j[1][1] = j[0][0] / len;
        detj = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    } else {
        const double c1 = j[0][1] * j[1][2] - j[0][2] * j[1][1];
        const double c2 = j[0][2] * j[1][0] - j[0][0] * j[1][2];
        const double c3 = j[0][0] * j[1][1] - j[0][1] * j[1][0];
        const double len = std::sqrt(c1 * c1 + c2 * c2 + c3 * c3);
        j[2][0] = c1 / len;
        j[2][1] = c2 / len;
        j[2][2] = c3 / len;
        // With the unit normal as last row, this equals the length of the tangents' cross product,
        // the area scale of the face. Node order therefore shows in the normal's direction, not in
        // the sign of detj.
        detj = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
               j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    }
    if (inv == 0) {
        for (int32_t r = 1; r <= nn; ++r)
            for (int32_t c = 1; c <= nn; ++c) aj((c - 1) * nn + r) = j[r - 1][c - 1];
        return;
    }
    // The inverse by cofactors, column by column: element (i, k) at (k - 1) NDIM + i.
    double b[3][3] = {};
    if (nn == 2) {
        b[0][0] = j[1][1] / detj;
        b[0][1] = -j[0][1] / detj;
        b[1][0] = -j[1][0] / detj;
        b[1][1] = j[0][0] / detj;
    } else {
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) {
                // Swapping r and c here transposes the cofactors, and the cyclic indices carry
                // their signs. For r = 0, c = 1 the entry is (j[2][1] * j[0][2] - j[2][2] *
                // j[0][1]) / detj.
                const int32_t r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
                b[r][c] = (j[r1][c1] * j[r2][c2] - j[r1][c2] * j[r2][c1]) / detj;
            }
    }
    for (int32_t r = 1; r <= nn; ++r)
        for (int32_t c = 1; c <= nn; ++c) aj((c - 1) * nn + r) = b[r - 1][c - 1];
}

void triedr(FView<double> xe, FView<double> t, FView<double> vn, FView<double> dn, int32_t nnel, int32_t ndim) {
    const int32_t nn = ndim;
    for (int32_t a = 1; a <= nn - 1; ++a) {
        double len2 = 0.0;
        for (int32_t c = 1; c <= nn; ++c) {
            double s = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) s += dn((k - 1) * (nn - 1) + a) * xe((k - 1) * nn + c);
            t((a - 1) * nn + c) = s;
            len2 += s * s;
        }
        const double len = std::sqrt(len2);
        for (int32_t c = 1; c <= nn; ++c) t((a - 1) * nn + c) /= len;
    }
    if (nn == 2) {
        vn(1) = -t(2);
        vn(2) = t(1);
        return;
    }
    // The unit tangents need not be perpendicular, so their cross product has the sine of their
    // angle as length and is normalised again. Its direction matches the normal row of jacf.
    const double c1 = t(2) * t(6) - t(3) * t(5), c2 = t(3) * t(4) - t(1) * t(6), c3 = t(1) * t(5) - t(2) * t(4);
    const double len = std::sqrt(c1 * c1 + c2 * c2 + c3 * c3);
    vn(1) = c1 / len;
    vn(2) = c2 / len;
    vn(3) = c3 / len;
}

} // namespace voran
