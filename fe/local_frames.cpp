#include "fe/local_frames.hpp"

#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

void calp(FView<double> r, double alpha, double beta, int32_t ndim) {
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    if (ndim == 2) {
        r(1, 1, 2) = ca;
        r(2, 1, 2) = sa;
        r(1, 2, 2) = -sa;
        r(2, 2, 2) = ca;
    } else if (ndim == 3) {
        const double cb = std::cos(beta), sb = std::sin(beta);
        r(1, 1, 3) = ca * cb;
        r(2, 1, 3) = sa * cb;
        r(3, 1, 3) = sb;
        r(1, 2, 3) = -sa;
        r(2, 2, 3) = ca;
        r(3, 2, 3) = 0.0;
        r(1, 3, 3) = -ca * sb;
        r(2, 3, 3) = -sa * sb;
        r(3, 3, 3) = cb;
    }
}

namespace {

// A rotation of up to 5 x 5 (R embedded with 1 on the added diagonal).
struct Rot {
    int32_t n = 0;
    std::array<double, 25> a{};
    double operator()(int32_t i, int32_t j) const { return a[(i - 1) + (j - 1) * n]; }
    double &operator()(int32_t i, int32_t j) { return a[(i - 1) + (j - 1) * n]; }
};

// The frame of frame node t: angle t in 2D, angles 2t - 1 and 2t in 3D,
// embedded in n x n.  False when d is neither 2 nor 3.
bool frame_rotation(FView<double> angles, int32_t t, int32_t d, int32_t n, Rot &r) {
    if (d != 2 && d != 3) return false;
    std::array<double, 9> small{};
    FView<double> s(small.data(), 9);
    if (d == 2)
        calp(s, angles(t), 0.0, 2);
    else
        calp(s, angles(2 * t - 1), -angles(2 * t), 3);
    r.n = n;
    r.a.fill(0.0);
    for (int32_t i = 1; i <= n; ++i) r(i, i) = 1.0;
    for (int32_t j = 1; j <= d; ++j)
        for (int32_t i = 1; i <= d; ++i) r(i, j) = small[(i - 1) + (j - 1) * d];
    return true;
}

void complete_from_upper(FView<double> k, int32_t m) {
    for (int32_t i = 1; i <= m; ++i)
        for (int32_t j = i + 1; j <= m; ++j) k(j, i, m) = k(i, j, m);
}

// For block B (indices ib): K(:, B) <- K(:, B) R over every row, then
// K(B, :) <- R^T K(B, :) over every column, that is K <- T^T K T with T
// the identity but on B; each product entry one sum over the inner index in
// increasing order.  Every row and column, not only the blocks' own: the
// components of a node beyond the turned ones (the rotations and slip of a
// beam with friction, the pressures of a coupled element) keep their
// coupling with the turned block.
template <class Index> void turn_block(FView<double> k, int32_t m, const Rot &r, int32_t b, Index index) {
    const int32_t n = r.n;
    std::array<double, 5> tmp{};
    for (int32_t row = 1; row <= m; ++row) {
        for (int32_t jc = 1; jc <= n; ++jc) {
            double s = 0.0;
            for (int32_t l = 1; l <= n; ++l) s += k(row, index(b, l), m) * r(l, jc);
            tmp[jc - 1] = s;
        }
        for (int32_t jc = 1; jc <= n; ++jc) k(row, index(b, jc), m) = tmp[jc - 1];
    }
    for (int32_t col = 1; col <= m; ++col) {
        for (int32_t ir = 1; ir <= n; ++ir) {
            double s = 0.0;
            for (int32_t l = 1; l <= n; ++l) s += r(l, ir) * k(index(b, l), col, m);
            tmp[ir - 1] = s;
        }
        for (int32_t ir = 1; ir <= n; ++ir) k(index(b, ir), col, m) = tmp[ir - 1];
    }
}

// v(first .. first + d - 1) <- R^T v (direction 1) or R v (direction 2).
void turn_values(FView<double> v, int64_t first, const Rot &r, int32_t d, int32_t direction) {
    std::array<double, 3> x{}, y{};
    for (int32_t i = 1; i <= d; ++i) x[i - 1] = v(first + i - 1);
    for (int32_t i = 1; i <= d; ++i) {
        double s = 0.0;
        for (int32_t l = 1; l <= d; ++l) s += (direction == 2 ? r(i, l) : r(l, i)) * x[l - 1];
        y[i - 1] = s;
    }
    for (int32_t i = 1; i <= d; ++i) v(first + i - 1) = y[i - 1];
}

} // namespace

void charep(FView<double> k, int32_t m, int32_t w, int32_t ordering, int32_t d, int32_t nfr, FView<int32_t> positions,
            FView<double> angles) {
    if (asse.nsym == 0) complete_from_upper(k, m);
    for (int32_t t = 1; t <= nfr; ++t) {
        int32_t n = d;
        if (d == 2 && w == 3) n = 3; // plane beams: the rotation carried along
        Rot r;
        if (!frame_rotation(angles, t, d, n, r)) return;
        int32_t nb = m / w;
        if (d == 2 && w == 3) nb = m / 3;
        if (w == 6) nb = 2 * (m / 6);
        const int32_t g = w == 6 ? 3 : w;
        auto index = [&](int32_t b, int32_t c) { return ordering != 0 ? (b - 1) * g + c : (c - 1) * nb + b; };
        const int32_t p = positions(t);
        if (w == 6) {
            turn_block(k, m, r, 2 * p, index);
            turn_block(k, m, r, 2 * p - 1, index);
        } else {
            turn_block(k, m, r, p, index);
        }
    }
}

void crcopl(FView<double> k, int32_t m, int32_t n, int32_t d, int32_t nfr, FView<int32_t> positions,
            FView<double> angles) {
    complete_from_upper(k, m);
    const int32_t h = m / n;
    for (int32_t t = 1; t <= nfr; ++t) {
        Rot r;
        if (!frame_rotation(angles, t, d, n, r)) return;
        auto index = [&](int32_t b, int32_t c) { return (c - 1) * h + b; };
        turn_block(k, m, r, positions(t), index);
    }
}

void tradep(FView<double> v, int32_t w, int32_t d, int32_t direction, int32_t nfr, FView<int32_t> positions,
            FView<double> angles) {
    for (int32_t t = 1; t <= nfr; ++t) {
        Rot r;
        if (!frame_rotation(angles, t, d, d, r)) return;
        const int64_t base = int64_t(positions(t) - 1) * w;
        turn_values(v, base + 1, r, d, direction);
        // Positions 4 to 6 are rotations only on the 3D nodes of six (beams,
        // shells); elsewhere they are other fields (pressures, temperature).
        if (w == 6 && d == 3) turn_values(v, base + 4, r, d, direction);
    }
}

void trafor(FView<double> u, const FArray<int32_t> &krepn, const FArray<double> &vrepv, const FArray<int32_t> &kdlnc,
            const Codl &codl_record, int32_t direction) {
    const int32_t ndim = codl_record.ndim;
    for (int32_t k = 1; k <= cond.nrep; ++k) {
        const int32_t n = krepn(k);
        if (ndim != 2 && ndim != 3) return;
        Rot r;
        std::array<double, 2> a{};
        if (ndim == 2)
            a[0] = vrepv(k);
        else
            a[0] = vrepv(2 * k - 1), a[1] = vrepv(2 * k);
        // frame_rotation negates the second angle itself.
        frame_rotation(FView<double>(a.data(), 2), 1, ndim, ndim, r);
        const int32_t dir = direction == 2 ? 2 : 1;
        turn_values(u, kdlnc(n) + 1, r, ndim, dir);
        // Rotations follow on the 3D nodes of six (beams, shells) and of
        // seven, whose seventh is a slip or a sliding (the beams and bars
        // with friction, the prestressed multifibre beams).
        const int32_t dofs = kdlnc(n + 1) - kdlnc(n);
        if (ndim == 3 && (dofs == 6 || dofs == 7)) turn_values(u, kdlnc(n) + 4, r, ndim, dir);
    }
}

} // namespace voran
