// Pieces shared by the wind computations of module ZEZE: the mean wind
// speeds of the logarithmic profile, the local frames of the beams, and the
// tools on the modal matrices (NVALP x NVALP by columns, complex ones with
// two reals per entry) and on the non-symmetric skyline matrices of the
// aerodynamic forces: diagonal D, upper triangle S by columns (term (i, j),
// i < j, at kld(j + 1) - (j - i)), lower triangle L by rows (term (i, j),
// j < i, at kld(i + 1) - (i - j)); khj(j) = kld(j + 1) - kld(j) is the
// height of column j above the diagonal.
#include "modules/wind/zeze.hpp"

#include "families/beams/space_beam.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

void calvit(FView<double> velev, FView<double> vturb, FView<double> vvtsn, FView<double> vvtsp,
            FView<int32_t> ktytrb, FView<int32_t> knte, FView<int32_t> kpnte, int32_t iopt, double u, double zref) {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const FView<double> zone = vturb.at(int64_t{kZoneWords} * (ktytrb(n) - 1) + 1);
        const double z0 = zone(3), z = velev(n);
        const double uref = iopt == 1 ? zone(2) : u;
        const double href = iopt == 1 ? 10.0 : zref;
        // The profile starts at the roughness length: no speed below it.
        vvtsn(n) = z > 0.0 && z > z0 ? uref * std::log(z / z0) / std::log(href / z0) : 0.0;
    }
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        const int32_t first = kpnte(e);
        vvtsp(e) = (vvtsn(knte(first)) + vvtsn(knte(first + 1))) / 2.0;
    }
}

int32_t chanrp(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<double> vcorg,
               FView<double> vprop, FView<std::string> ktype, FView<double> vcosdi) {
    const int64_t ncm = elem.ncm, nprel = elem.nprel;
    BeamAxes frame{};
    int32_t count = 0;
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        if (ktype(e) == "PT2     ") {
            const int32_t g = kpgre(e);
            const int64_t a = 3 * int64_t{knte(kpnte(e)) - 1}, b = 3 * int64_t{knte(kpnte(e) + 1) - 1};
            Vec3 x{};
            for (std::size_t d = 0; d < 3; ++d) x[d] = vcorg(b + 1 + int64_t(d)) - vcorg(a + 1 + int64_t(d));
            const double l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            for (double &c : x) c /= l;
            const int64_t axis = (ncm + nprel) * (g - 1) + ncm + 11;
            Vec3 y{vprop(axis), vprop(axis + 1), vprop(axis + 2)}, z{};
            if (!orthonormalise(x, y, z))
                refuse_wind_data("CHANRP",
                                 "l'axe de section du groupe " + integer_text(g) + " est parallele a l'element " +
                                     integer_text(e),
                                 "the section axis of group " + integer_text(g) + " is parallel to element " +
                                     integer_text(e));
            frame = BeamAxes{x, y, z};
            ++count;
        }
        const Vec3 *axes[3] = {&frame.x, &frame.y, &frame.z};
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t k = 0; k < 3; ++k) vcosdi(9 * int64_t{e - 1} + 3 * j + k + 1) = (*axes[j])[std::size_t(k)];
    }
    return count;
}

void effacer(FView<double> a, int32_t n) {
    for (int64_t k = 1; k <= int64_t{n} * n; ++k) a(k) = 0.0;
}

void effacerc(FView<double> z, int32_t m, int32_t n) {
    for (int64_t k = 1; k <= 2 * int64_t{m} * n; ++k) z(k) = 0.0;
}

void amorgen(FView<double> c, FView<double> lambda, FView<double> xi, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) c(int64_t{n} * (i - 1) + i) = 2.0 * xi(i) * std::sqrt(lambda(i));
}

// Column j reaches up to row j - khj(j): for each row i of that span, j is
// the farthest column so far (columns come in increasing order).
void profmat(FView<int32_t> khj, FView<int32_t> klj, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) klj(i) = 0;
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = std::max(1, j - khj(j)); i <= j; ++i) klj(i) = j - i;
}

double skyline_term(const SkylineMatrix &a, FView<int64_t> kld, FView<int32_t> khj, int32_t r, int32_t c) {
    if (r == c) return a.d(r);
    if (r < c) return c - r <= khj(c) ? a.s(kld(c + 1) - (c - r)) : 0.0;
    return r - c <= khj(r) ? a.l(kld(r + 1) - (r - c)) : 0.0;
}

void add_skyline_term(const SkylineMatrix &a, FView<int64_t> kld, int32_t r, int32_t c, double v) {
    if (r == c)
        a.d(r) += v;
    else if (r < c)
        a.s(kld(c + 1) - (c - r)) += v;
    else
        a.l(kld(r + 1) - (r - c)) += v;
}

void clear_skyline(const SkylineMatrix &a) {
    for (int32_t i = 1; i <= reso.neq; ++i) a.d(i) = 0.0;
    for (int64_t k = 1; k <= asse.nkg; ++k) {
        a.s(k) = 0.0;
        a.l(k) = 0.0;
    }
}

void column_heights() {
    const int32_t neq = reso.neq;
    if (neq < 1) return;
    zeze_m::khj(1) = 0;
    for (int32_t j = 2; j <= neq; ++j) zeze_m::khj(j) = static_cast<int32_t>(model::kld(j + 1) - model::kld(j));
    profmat(zeze_m::khj.view(), zeze_m::klj.view(), neq);
}

void prodmat2(FView<double> phi, FView<double> d, FView<double> s, FView<double> l, FView<int64_t> kld,
              FView<int32_t> khj, FView<double> g, int32_t m, int32_t n, FView<double> w, FView<int32_t> klj) {
    const SkylineMatrix a{d, s, l};
    for (int64_t k = 1; k <= int64_t{n} * m; ++k) w(k) = 0.0;
    // W = A Phi, row by row over the profile of row i.
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = i - khj(i); j <= i + klj(i); ++j) {
            const double aij = skyline_term(a, kld, khj, i, j);
            if (aij == 0.0) continue;
            for (int32_t p = 1; p <= m; ++p) w(i, p, n) += aij * phi(j, p, n);
        }
    // G += Phi^T W.
    for (int32_t q = 1; q <= m; ++q)
        for (int32_t p = 1; p <= m; ++p)
            for (int32_t i = 1; i <= n; ++i) g(p, q, m) += phi(i, p, n) * w(i, q, n);
}

} // namespace voran
