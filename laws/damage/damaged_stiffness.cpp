// The damaged elastic stiffness of a toolbox point (meendo): the matrix that
// el0102 built for a group with a damage law, scaled by the integrity of an
// isotropic law, or multiplied by I - dort for the orthotropic masonry laws
// (dort the damage operator the masonry damage stores, I - Cd C0^-1) and
// turned from the material axes into the model's axes.
//
// Matrix forms (laws/toolbox/toolbox.hpp): 1 plane strain 3 x 3 with three
// coupling words 10 to 12, 2 axisymmetry 4 x 4, 3 plane stress 3 x 3, 4 the
// spatial 6 x 6 (xx, yy, zz, xy, yz, xz), all by columns within 36 reals.
#include "laws/damage/damage_laws.hpp"

#include "fe/dense_products.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// The single-precision bounds of a damage value, as double values.
constexpr double kLow = -0.8999999761581421;
constexpr double kHigh = 1.100000023841858;

bool admissible(double v) { return v >= kLow && v <= kHigh; }

void where(double x, double y, double z, int32_t option, int32_t kind) {
    lwrite(6, std::string("X,Y,Z"), x, y, z);
    lwrite(6, std::string("IE  ="), option);
    lwrite(6, std::string("INAT="), kind);
}

// C := L C R on the leading n x n block of c (leading dimension ld), with
// L = bortho(-theta, variant vl) and R = bortho(theta, variant vr).
void turn(FView<double> c, double theta, int32_t n, int32_t ld, int32_t vl, int32_t vr) {
    std::array<double, 36> l{}, r{}, a{}, w{}, o{};
    bortho(FView<double>(l.data(), 36), -theta, 0.0, 2, vl);
    bortho(FView<double>(r.data(), 36), theta, 0.0, 2, vr);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) a[std::size_t(i - 1 + n * (j - 1))] = c(i + ld * (j - 1));
    prodmc(FView<double>(w.data(), 36), FView<double>(r.data(), 36), FView<double>(a.data(), 36), n); // C R
    prodmc(FView<double>(o.data(), 36), FView<double>(w.data(), 36), FView<double>(l.data(), 36), n); // L C R
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) c(i + ld * (j - 1)) = o[std::size_t(i - 1 + n * (j - 1))];
}

} // namespace

void meendo(FView<int32_t> kprop, int32_t point, int32_t option, int32_t kind, int32_t ndim, FView<double> vprop,
            FView<double> state, FView<double> d, double x, double y, double z, double theta, FView<double> frame) {
    (void)vprop;
    std::array<double, 99> w{};
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, point, FView<double>(w.data(), 99), 6, 0, ioff, 0);
    const auto W = [&](int32_t k) { return w[std::size_t(k - 1)]; };
    const int32_t iendo = kprop(15);
    int32_t damage = 0;
    ciendo(kprop, damage);

    if (damage == 1) {
        if (iendo == 10) {
            if (kind == 2) stop_with_text("CALCUL AXISYMETRIQUE NON PREVU POUR IENDO=10");
            const double dplus = option == 4 ? 0.0 : W(1);
            for (int32_t k = 1; k <= 36; ++k) d(k) *= 1.0 - dplus;
            return;
        }
        const double f = option == 4 ? 1.0 : 1.0 - W(1);
        for (int32_t k = 1; k <= 36; ++k) d(k) *= f;
        if (!admissible(W(1))) {
            where(x, y, z, option, kind);
            lwrite(6, std::string("D="), W(1));
            stop_with_text("Valeur de D incorrecte");
        }
        return;
    }
    if (damage != 2) return;

    const bool masonry = iendo == 22 || iendo == 24 || iendo == 25 || iendo == 26;
    const bool spatial = ndim == 3 || (ndim == 2 && kind == 4);
    // The operator and the turn of these laws are written for the plane and
    // spatial layouts only: an axisymmetric matrix would come out scrambled,
    // and the stress update refuses axisymmetry anyway.
    if (masonry && (kind == 2 || (ndim == 2 && kprop(2) == 2)))
        stop_with_text("CALCUL AXI NON PREVU POUR IENDO=22,24,25,26");

    double k1 = 0.0, k2 = 0.0;
    bool coupling = false;
    if (masonry && option != 4) {
        std::array<double, 36> dort{};
        const auto T = [&](int32_t i, int32_t j) -> double & { return dort[std::size_t(i - 1 + 6 * (j - 1))]; };
        int32_t m = 0;
        std::array<double, 36> c0{};
        const auto C0 = [&](int32_t i, int32_t j) -> double & { return c0[std::size_t(i - 1 + 6 * (j - 1))]; };
        if (spatial) {
            m = 6;
            int32_t word = 34;
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) T(i, j) = W(word++);
            for (int32_t i = 4; i <= 6; ++i) T(i, i) = W(word++);
        } else if (kind == 1 || kind == 3) {
            m = 3;
            T(1, 1) = W(80);
            T(1, 2) = W(81);
            T(2, 1) = W(82);
            T(2, 2) = W(83);
            T(3, 3) = W(84);
            k1 = W(46);
            k2 = W(47);
            coupling = true;
            for (int32_t i = 4; i <= 6; ++i) C0(i, i) = 1.0;
        }
        if (m > 0) {
            for (int32_t j = 1; j <= m; ++j)
                for (int32_t i = 1; i <= m; ++i) C0(i, j) = d(i + m * (j - 1));
            // Cd = (I - dort) C0.
            std::array<double, 36> cd{};
            for (int32_t j = 1; j <= 6; ++j)
                for (int32_t i = 1; i <= 6; ++i) {
                    double s = 0.0;
                    for (int32_t k = 1; k <= 6; ++k) s += ((i == k ? 1.0 : 0.0) - T(i, k)) * C0(k, j);
                    cd[std::size_t(i - 1 + 6 * (j - 1))] = s;
                }
            for (int32_t j = 1; j <= m; ++j)
                for (int32_t i = 1; i <= m; ++i) d(i + m * (j - 1)) = cd[std::size_t(i - 1 + 6 * (j - 1))];
        }
        for (int32_t i = 1; i <= 6; ++i)
            for (int32_t j = 1; j <= 6; ++j) {
                if (admissible(T(i, j))) continue;
                where(x, y, z, option, kind);
                for (int32_t r = 1; r <= 6; ++r)
                    fwrite(6, "(1X,36E14.6)", T(r, 1), T(r, 2), T(r, 3), T(r, 4), T(r, 5), T(r, 6));
                lwrite(6, std::string("DORT(I,J)="), T(i, j), i, j);
                stop_with_text("VALEUR DE DORT INCORRECTE");
            }
    }

    // Into the model's axes.
    if (ndim == 2) {
        if (kind == 4) {
            turn(d, theta, 6, 6, 6, 5);
        } else {
            turn(d, theta, 3, kind == 2 ? 4 : 3, 3, 1);
            if (kind == 1) {
                // The out-of-plane coefficients of plane strain: the damaged
                // ones the masonry damage stored, or those of the matrix as
                // built in the material axes.
                if (!(option == 0 && coupling && (k1 != 0.0 || k2 != 0.0))) {
                    k1 = d(10);
                    k2 = d(11);
                }
                const double c = std::cos(theta), s = std::sin(theta);
                d(10) = k1 * c * c + k2 * s * s;
                d(11) = k1 * s * s + k2 * c * c;
                d(12) = (k1 - k2) * c * s;
            }
        }
    } else if (ndim == 3) {
        std::array<double, 36> t{}, o{};
        anisor(frame, FView<double>(t.data(), 36));
        procbc(FView<double>(o.data(), 36), d, FView<double>(t.data(), 36), 6, 6, 4); // T^T D T
        for (int32_t k = 1; k <= 36; ++k) d(k) = o[std::size_t(k - 1)];
    }

    if (iendo == 21 || iendo == 23) {
        const double f = option == 4 ? 1.0 : 1.0 - W(1);
        for (int32_t k = 1; k <= 36; ++k) d(k) *= f;
    }
}

} // namespace voran
