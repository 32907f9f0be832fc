// The constitutive matrices of an element of a toolbox group (and of a
// group taken through the toolbox path): ed0102 lays out the elastic matrix
// of the element, or of each point, and under the tangent method subtracts
// the plastic correction of ep0102, scaled down until the determinant of the
// point's block changes by at most a factor of ten.  cidec decides whether
// the elastic matrix varies from point to point; dettt is the determinant
// of that bound.
#include "laws/toolbox/toolbox.hpp"

#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "laws/toolbox/plasticity.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

constexpr int32_t kToolbox = 10000;
// The reduction factor of the correction and its floor, single-precision
// values.
constexpr double kShrink = 1.0499999523162842;
constexpr double kFloor = 0.10000000149011612;

// Layout of one point's matrix: ns rows, nd reals stored column by column in d, and ndd reals in
// the tensor layout ds. Plane strain is not square: 3 rows by 4 columns give its 12 reals, the
// fourth column being the zz component.
struct Sizes {
    int32_t ns = 0, nd = 0, ndd = 0;
};

// The axisymmetric ndd of 25 is 16 in-plane terms, 4 for the hoop row, 4 for the hoop column and 1
// for their crossing. An unknown problem kind yields zeros, which ed0102 tests through nd.
Sizes sizes(int32_t ndim, int32_t inat) {
    if (ndim == 3 || inat == 4) return {6, 36, 81};
    if (inat == 1) return {3, 12, 16};
    if (inat == 2) return {4, 16, 25};
    if (inat == 3) return {3, 9, 16};
    return {};
}

// Works on a copy because dettt destroys its argument. Takes the leading ns by ns block after
// offset at, so the zz column of plane strain stays out of the determinant.
double block_determinant(FView<double> d, int64_t at, int32_t ns) {
    std::array<double, 36> a{};
    for (int32_t j = 1; j <= ns; ++j)
        for (int32_t i = 1; i <= ns; ++i) a[std::size_t(i - 1 + ns * (j - 1))] = d(at + i + int64_t{ns} * (j - 1));
    double det = 0.0;
    dettt(FView<double>(a.data(), 36), ns, det);
    return det;
}

// The tensor layout of one point's matrix d (from position at + 1) into ds
// (from position to + 1).
void tensor_layout(FView<double> d, int64_t at, FView<double> ds, int64_t to, int32_t ndim, int32_t inat,
                   int32_t ld, double ep) {
    const auto D = [&](int32_t r, int32_t c) { return d(at + r + int64_t{ld} * (c - 1)); };
    if (ndim == 3) {
        // Maps the index pair (r, i) to a position in the order xx, yy, zz, xy, yz, xz. For r = 1,
        // i = 2 it gives 4, the xy row; both symmetric pairs read the same entry.
        static constexpr int32_t m[9] = {1, 4, 6, 4, 2, 5, 6, 5, 3};
        for (int32_t r = 1; r <= 3; ++r)
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t b = 1; b <= 9; ++b)
                    ds(to + i + 3 * (b - 1) + 27 * (r - 1)) = D(m[3 * (r - 1) + i - 1], m[b - 1]);
        return;
    }
    if (inat < 1 || inat > 3) return;
    // In 2D the shear is component 3 and the out-of-plane term component 4, so the in-plane map
    // never reaches 4. Only the axisymmetric case adds it, after the 16 in-plane terms.
    static constexpr int32_t m[4] = {1, 3, 3, 2};
    const double scale = inat == 3 ? ep : 1.0;
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t b = 1; b <= 4; ++b)
                ds(to + i + 2 * (b - 1) + 8 * (r - 1)) = scale * D(m[2 * (r - 1) + i - 1], m[b - 1]);
    if (inat == 2) {
        for (int32_t b = 1; b <= 4; ++b) ds(to + 16 + b) = D(4, m[b - 1]);
        for (int32_t a = 1; a <= 4; ++a) ds(to + 20 + a) = D(m[a - 1], 4);
        ds(to + 25) = D(4, 4);
    }
}

} // namespace

// Gaussian elimination in place: a, stored by columns, is overwritten. Rows are swapped only when
// a pivot is exactly zero, and each swap flips the sign. For rows (0, 2) and (3, 4) the swap
// leaves pivots 3 and 2, hence -6.
void dettt(FView<double> a, int32_t n, double &det) {
    if (n < 1) {
        det = 1.0;
        return;
    }
    const auto A = [&](int32_t i, int32_t j) -> double & { return a(i + int64_t{n} * (j - 1)); };
    if (n == 1) {
        det = A(1, 1);
        return;
    }
    double sign = 1.0;
    for (int32_t k = 1; k <= n - 1; ++k) {
        if (A(k, k) == 0.0) {
            int32_t m = k + 1;
            while (m <= n && A(m, k) == 0.0) ++m;
            // No nonzero entry is left in this column, so the matrix is singular.
            if (m > n) {
                det = 0.0;
                return;
            }
            for (int32_t j = 1; j <= n; ++j) std::swap(A(k, j), A(m, j));
            sign = -sign;
        }
        for (int32_t i = k + 1; i <= n; ++i) {
            const double q = A(i, k) / A(k, k);
            for (int32_t j = k + 1; j <= n; ++j) A(i, j) -= q * A(k, j);
        }
    }
    det = sign;
    for (int32_t k = 1; k <= n; ++k) det *= A(k, k);
}

// Sets idec to 1 as soon as one cause of variation is found, and no later test resets it. ed0102
// relies on a 0 here to compute one matrix for all points.
void cidec(FView<int32_t> kprop, FView<double> vprop, int32_t icod, int32_t &idec) {
    idec = 0;
    int32_t damage = 0;
    ciendo(kprop, damage);
    if (damage > 0) idec = 1;
    const int32_t imod = kprop(1);
    if (imod == kToolbox) {
        int32_t ielas = -1;
        cielas(kprop, ielas);
        if (ielas == 1 || ielas == 3 || ielas == 5 || ielas == 7 || ielas == 8) idec = 1;
    } else if (imod == 25 || imod == 84 || imod == 85) {
        idec = 1;
    }
    // Reinforcement blocks count only for these two icod values. One block with a nonzero first
    // value in the second output of par000 is enough.
    if (kprop(13) != 0 && (icod == 2 || icod == 21)) {
        for (int32_t i = 1; i <= kprop(13); ++i) {
            std::array<double, 40> behaviour{}, geometry{}, unused{};
            par000(kprop, vprop, FView<double>(behaviour.data(), 40), FView<double>(geometry.data(), 40),
                   FView<double>(unused.data(), 40), 3, i);
            if (geometry[0] != 0.0) idec = 1;
        }
    }
}

void ed0102(FView<double> geo, FView<double> vprop, FView<double> coord, FView<double> fn, FView<int32_t> kprop,
            FView<double> state, int32_t tensor, FView<double> d, FView<double> ds,
            int32_t &nds, int32_t nnel, int32_t npi, int32_t icod, int32_t imet) {
    const int32_t ndim = codl.ndim;
    const int32_t inat = ndim == 3 ? 4 : kprop(2);
    const Sizes s = sizes(ndim, inat);
    const double ep = ndim == 2 && inat == 3 ? geo(1) : 0.0;
    // Every point's matrix must fit the caller's arrays.
    if (int64_t{npi} * s.nd > d.size())
        ertblo("ED0102", "D", int32_t(std::min<int64_t>(int64_t{npi} * s.nd, INT32_MAX)), int32_t(d.size()));
    if (int64_t{npi} * s.ndd > ds.size())
        ertblo("ED0102", "DS", int32_t(std::min<int64_t>(int64_t{npi} * s.ndd, INT32_MAX)), int32_t(ds.size()));
    for (int64_t k = 1; k <= d.size(); ++k) d(k) = 0.0;
    for (int64_t k = 1; k <= ds.size(); ++k) ds(k) = 0.0;

    int32_t idec = 0;
    cidec(kprop, vprop, icod, idec);
    const bool tangent_pass = imet == 2 && (icod == 21 || icod == 2);
    // One matrix serves all points when cidec finds no variation. The tangent pass is kept out
    // even then, since each point subtracts its own correction.
    const bool single = ((imet == 1 || imet == 13) && idec == 0) || (imet == 2 && icod != 2 && icod != 21 && idec == 0) ||
                        s.nd == 0;
    // A stride of 0 makes every point address the same matrix at offset 0.
    int32_t ld = single ? 0 : s.nd, nx = single ? 0 : s.ndd;
    // In state, each point holds ncs reals per tensor, and the second tensor set starts nsig reals
    // after the stresses. In 2D, point 3 is read from offsets 8 and nsig + 8.
    const int32_t c = cont.nsig;
    const int32_t ncs = 2 * ndim;

    if (single) {
        el0102(vprop, d, kprop, state, 1, 0.0, 0.0, 0.0, tensor, ndim);
    } else {
        for (int32_t p = 1; p <= npi; ++p) {
            double x = 0.0, y = 0.0, z = 0.0;
            calxyz(coord, fn, (p - 1) * nnel, x, y, z, ndim, nnel);
            el0102(vprop, d.at(1 + int64_t{p - 1} * s.nd), kprop, state, p, x, y, z, tensor, ndim);
        }
    }

    // The tangent: only toolbox groups have the mechanisms it reads; a group
    // of another model keeps its elastic matrix.
    if (tangent_pass && s.nd > 0 && kprop(1) == kToolbox) {
        if (ld == 0) {
            for (int32_t p = 2; p <= npi; ++p)
                for (int32_t k = 1; k <= s.nd; ++k) d(int64_t{p - 1} * s.nd + k) = d(k);
            ld = s.nd;
            nx = s.ndd;
        }
        for (int32_t p = 1; p <= npi; ++p) {
            std::array<double, 36> t{}, de{};
            Tensor sig0, eps;
            rvcone((p - 1) * ncs, state, sig0, ndim, 1);
            rvcone(c + (p - 1) * ncs, state, eps, ndim, 1);
            std::array<double, 99> w{};
            int32_t ioff = 0;
            var000(kprop, FView<double>(), state, p, FView<double>(w.data(), 99), 5, 0, ioff, 0);
            const double q = w[0];
            double x = 0.0, y = 0.0, z = 0.0;
            calxyz(coord, fn, (p - 1) * nnel, x, y, z, ndim, nnel);
            const int64_t at = int64_t{p - 1} * ld;
            // ep0102 multiplies six-component tensors by de, so it needs the full 36 reals, while
            // a 2D block of d holds only 9 to 16.
            if (inat < 4 || (ndim == 3 && (kprop(13) > 0 || kprop(14) == 1))) {
                el0102(vprop, FView<double>(de.data(), 36), kprop, state, p, x, y, z, 2, ndim);
            } else {
                for (int32_t k = 1; k <= 36; ++k) de[std::size_t(k - 1)] = d(at + k);
            }
            ep0102(sig0, eps, vprop, FView<double>(de.data(), 36), FView<double>(t.data(), 36), kprop, q, state, p, x,
                   y, z);
            // The largest share of the correction that keeps the block's
            // determinant within a factor of ten of the elastic one.
            const double det0 = block_determinant(d, at, s.ns);
            // Starting at kShrink makes the first trial use f = 1, the whole correction. Later
            // trials use about 0.952, 0.907 and so on.
            double f = kShrink;
            do {
                f /= kShrink;
                for (int32_t k = 1; k <= s.nd; ++k) d(at + k) -= f * t[std::size_t(k - 1)];
                const double det1 = block_determinant(d, at, s.ns);
                // A determinant falling from 100 to 5 gives a ratio of 20 and is rejected. The
                // negated test also leaves the loop when the ratio is not a number, as with 0 / 0,
                // keeping the correction.
                if (!(std::abs(det0 / det1) > 10.0)) break;
                // The rejected share is added back before the next trial. The floor is tested
                // after the trial, so the last share tried is about 0.096; if that fails too, the
                // point keeps its elastic matrix.
                for (int32_t k = 1; k <= s.nd; ++k) d(at + k) += f * t[std::size_t(k - 1)];
            } while (f > kFloor);
        }
    }

    // nds returns the stride between points in the array the caller will read: d here, ds below.
    // Zero means one matrix is shared by all points.
    if (tensor == 0) {
        nds = ld;
        return;
    }
    if (nx == 0) {
        nds = 0;
        tensor_layout(d, 0, ds, 0, ndim, inat, ndim == 3 || inat == 4 ? 6 : inat == 2 ? 4 : 3, ep);
        return;
    }
    nds = s.ndd;
    // Runs after the tangent correction, so ds carries the corrected matrices. The row count
    // passed is that of one matrix, not the stride between points.
    for (int32_t p = 1; p <= npi; ++p)
        tensor_layout(d, int64_t{p - 1} * s.nd, ds, int64_t{p - 1} * s.ndd, ndim, inat,
                      ndim == 3 || inat == 4 ? 6 : inat == 2 ? 4 : 3, ep);
}

} // namespace voran
