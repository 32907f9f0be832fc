// Changes of axes of the toolbox's elastic laws and of the damage laws:
// rotation matrices from angles (passag, passa2), the matrices that carry a
// strain or stress vector into a turned frame (bortho, anisor) and the
// product of two square matrices (prodmc).
//
// Matrices are by columns with a leading dimension equal to their order (3
// or 6).  Vectors: 2D (xx, yy, xy), 3D (xx, yy, zz, xy, yz, xz); strains
// carry engineering shears, stresses tensor shears.  Angles in radians.  A
// frame is a 3 x 3 matrix whose rows are the new axes in global components.
// The strain transformations themselves are those of fe/strain_rotation.cpp
// (tortho, strain_transformation): one implementation for the whole program.
#include "laws/toolbox/toolbox.hpp"

#include "fe/elasticity.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

// The switch of passag and passa2: 1 keeps the matrix, 2 transposes it.
void place(FView<double> p, const double m[3][3], int32_t ind, const char *routine) {
    if (ind != 1 && ind != 2) {
        lwrite(6, std::string("VALEUR INCORRECTE DU PARAMETRE IND="), ind);
        stop_with_text(std::string("ERREUR ROUTINE ") + routine + " ");
    }
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) p(i + 3 * (j - 1)) = ind == 1 ? m[i - 1][j - 1] : m[j - 1][i - 1];
}

} // namespace

void passag(double a1, double a2, double a3, FView<double> p, int32_t ind) {
    // R = Rz(a1) Rx(a2) Rz(a3).
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    const double c2 = std::cos(a2), s2 = std::sin(a2);
    const double c3 = std::cos(a3), s3 = std::sin(a3);
    const double r[3][3] = {{c1 * c3 - s1 * c2 * s3, -c1 * s3 - s1 * c2 * c3, s1 * s2},
                            {s1 * c3 + c1 * c2 * s3, c1 * c2 * c3 - s1 * s3, -c1 * s2},
                            {s2 * s3, s2 * c3, c2}};
    place(p, r, ind, "PASSAG");
}

void passa2(double a, double b, FView<double> p, int32_t ind) {
    // Row 2: the direction of azimuth a and elevation b; row 1 horizontal and
    // perpendicular to it; row 3 completes the frame (the angle b + pi/2).
    const double ca = std::cos(a), sa = std::sin(a);
    const double b2 = b + 1.5707963267948966;
    const double cb2 = std::cos(b2), sb2 = std::sin(b2);
    const double m[3][3] = {{sa, -ca, 0.0}, {ca * sb2, sa * sb2, -cb2}, {ca * cb2, sa * cb2, sb2}};
    place(p, m, ind, "PASSA2");
}

void bortho(FView<double> r, double t, double f, int32_t ndim, int32_t variant) {
    for (int32_t k = 1; k <= 36; ++k) r(k) = 0.0;
    if (ndim == 3) {
        tortho(r, t, f, 3);
        return;
    }
    if (ndim != 2 || variant < 1 || variant > 6) return;
    // Te(t) by tortho; Ts(t) = Te(-t) transposed (iortho at -t).
    double m[9];
    FView<double> mv(m, 9);
    switch (variant) {
    case 1: case 5: tortho(mv, t, 0.0, 2); break;
    case 2: iortho(mv, t, 0.0, 2); break;
    case 3: case 6: iortho(mv, -t, 0.0, 2); break;
    default: tortho(mv, -t, 0.0, 2); break; // 4: Ts(t) transposed = Te(-t)
    }
    if (variant <= 4) {
        for (int32_t k = 1; k <= 9; ++k) r(k) = m[k - 1];
        return;
    }
    // The 3D order: (xx, yy, xy) in rows and columns 1, 2, 4; zz unchanged;
    // (yz, xz) turn as a vector about z.
    static constexpr int32_t slot[3] = {1, 2, 4};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) r(slot[i] + 6 * (slot[j] - 1)) = m[i + 3 * j];
    const double c = std::cos(t), s = std::sin(t);
    r(3 + 6 * 2) = 1.0;
    r(5 + 6 * 4) = c;
    r(5 + 6 * 5) = -s;
    r(6 + 6 * 4) = s;
    r(6 + 6 * 5) = c;
}

void anisor(FView<double> p, FView<double> t) {
    double rows[3][3];
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) rows[i - 1][j - 1] = p(i + 3 * (j - 1));
    strain_transformation(t, rows);
}

void prodmc(FView<double> a, FView<double> b, FView<double> c, int32_t n) {
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int32_t k = 1; k <= n; ++k) sum += c(j + n * (k - 1)) * b(k + n * (i - 1));
            a(j + n * (i - 1)) = sum;
        }
}

} // namespace voran
