// Small stateless operations on tensors of dimension 3 (9 reals by columns),
// on stress and strain vectors and on fourth-order tensors as 9 x 9 matrices.
// Units: whatever the caller's tensors carry; nothing is converted.
#include "laws/classical/classical.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// Turns stress and strain between vector and 3 x 3 form, multiplies and inverts tensors, and
// derives invariants, principal values and their gradients for the yield criteria. Results come
// back through reference arguments, and an integer mode, flag or direction often selects the form.
// Some routines build on others: plane_stress_condense corrects the stress that prod6 gives, abat
// starts from produt, invers from detm, and derive from the invariants of invari. Several formulas
// read just one of two mirrored shear entries and so need a symmetric tensor.
constexpr double kTwoOverRoot3 = 1.1547005383792517;
constexpr double kThreeRoot3 = 5.196152422706632;
constexpr double kTwoPiOverThree = 2.0943951023931953;
constexpr double kFourPiOverThree = 4.1887902047863905;
constexpr double kPi = 3.14159265358979323846;

double delta(int32_t i, int32_t j) { return i == j ? 1.0 : 0.0; }

} // namespace

// Full double contraction: both entries of a shear pair count, so for symmetric tensors a shear
// product enters twice.
double contract(const Tensor &x, const Tensor &y) {
    double s = 0.0;
    for (int32_t k = 1; k <= 9; ++k) s += x(k) * y(k);
    return s;
}

// Stress from strain through a 6 x 6 matrix stored row after row, in the order 11, 22, 33, 12, 23,
// 31. Shear strains are doubled on entry, so d must hold moduli for engineering shear. The strain
// is copied out first, so c and e may be the same tensor.
void prod6(Tensor &c, FView<double> d, const Tensor &e) {
    const double strain[6] = {e(1, 1), e(2, 2), e(3, 3), 2.0 * e(1, 2), 2.0 * e(2, 3), 2.0 * e(3, 1)};
    double r[6];
    for (int32_t k = 1; k <= 6; ++k) {
        double sum = 0.0;
        for (int32_t j = 1; j <= 6; ++j) sum += d(j + 6 * (k - 1)) * strain[j - 1];
        r[k - 1] = sum;
    }
    c = Tensor{};
    c(1, 1) = r[0];
    c(2, 2) = r[1];
    c(3, 3) = r[2];
    c(1, 2) = c(2, 1) = r[3];
    c(2, 3) = c(3, 2) = r[4];
    c(3, 1) = c(1, 3) = r[5];
}

// Removes the zz stress by letting the zz strain adjust: that strain changes by -szz/dzz, and each
// other component follows through its own zz coefficient. With szz = 30, dzz = 200 and a coupling
// of 100, the component drops by 15. The matrix must be the one that gave s in prod6, and dzz must
// be nonzero wherever a coupling is.
void plane_stress_condense(Tensor &s, FView<double> d) {
    const double szz = s(3, 3), dzz = d(15);
    // The stress components of prod6's rows 1, 2, 4, 5, 6 and their zz terms.
    const int32_t rows[5] = {1, 2, 4, 5, 6};
    const int32_t ij[5][2] = {{1, 1}, {2, 2}, {1, 2}, {2, 3}, {3, 1}};
    for (int32_t n = 0; n < 5; ++n) {
        const double coupling = d(3 + 6 * (rows[n] - 1));
        if (coupling == 0.0) continue;
        const int32_t i = ij[n][0], j = ij[n][1];
        s(i, j) -= coupling / dzz * szz;
        s(j, i) = s(i, j);
    }
    s(3, 3) = 0.0;
}

// Mode 0 reads nine values row by row, so v(2) is t(1, 2) although the tensor's own second entry
// is (2, 1); a plain copy by single index would transpose it. Mode 1 reads six values and fills
// both shear entries. Other modes leave t as it was.
void vecmat(Tensor &t, FView<double> v, int32_t mode) {
    if (mode == 0) {
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) t(i, j) = v(3 * (i - 1) + j);
    } else if (mode == 1) {
        t(1, 1) = v(1);
        t(2, 2) = v(2);
        t(3, 3) = v(3);
        t(1, 2) = t(2, 1) = v(4);
        t(2, 3) = t(3, 2) = v(5);
        t(1, 3) = t(3, 1) = v(6);
    }
}

// Inverse of vecmat with the same modes and orders. Mode 1 keeps just the upper shear entries, so
// an unsymmetric tensor does not survive the round trip.
void matvec(FView<double> v, const Tensor &t, int32_t mode) {
    if (mode == 0) {
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) v(3 * (i - 1) + j) = t(i, j);
    } else if (mode == 1) {
        v(1) = t(1, 1);
        v(2) = t(2, 2);
        v(3) = t(3, 3);
        v(4) = t(1, 2);
        v(5) = t(2, 3);
        v(6) = t(1, 3);
    }
}

// Mode 1 assumes symmetry and doubles the upper shear products. Mode 0 sums a(i, j) b(j, i), the
// trace of the matrix product, which differs from contract when both tensors are unsymmetric. Any
// other mode gives 0.
void procon(double &s, const Tensor &a, const Tensor &b, int32_t mode) {
    s = 0.0;
    if (mode == 1) {
        s = a(1, 1) * b(1, 1) + a(2, 2) * b(2, 2) + a(3, 3) * b(3, 3) +
            2.0 * (a(1, 2) * b(1, 2) + a(1, 3) * b(1, 3) + a(2, 3) * b(2, 3));
    } else if (mode == 0) {
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) s += a(i, j) * b(j, i);
    }
}

// The mean is taken before dev is written, so dev and s may be the same tensor.
void deviat(Tensor &dev, const Tensor &s) {
    const double mean = (s(1, 1) + s(2, 2) + s(3, 3)) / 3.0;
    dev = s;
    for (int32_t i = 1; i <= 3; ++i) dev(i, i) = s(i, i) - mean;
}

// Direction 1 fills the tensor from the array, any other value does the reverse; the values start
// just after offset. In dimension 2 the order is 11, 22, 12, 33, so the third slot holds a shear
// there but the 33 component in the six-value form. Writing to the array averages the two shear
// entries.
void rvcone(int32_t offset, FView<double> array, Tensor &t, int32_t dimension, int32_t direction) {
    auto v = [&](int32_t k) -> double & { return array(offset + k); };
    if (direction == 1) {
        t = Tensor{};
        if (dimension == 2) {
            t(1, 1) = v(1);
            t(2, 2) = v(2);
            t(1, 2) = t(2, 1) = v(3);
            t(3, 3) = v(4);
        } else {
            t(1, 1) = v(1);
            t(2, 2) = v(2);
            t(3, 3) = v(3);
            t(1, 2) = t(2, 1) = v(4);
            t(2, 3) = t(3, 2) = v(5);
            t(1, 3) = t(3, 1) = v(6);
        }
        return;
    }
    if (dimension == 2) {
        v(1) = t(1, 1);
        v(2) = t(2, 2);
        v(3) = (t(1, 2) + t(2, 1)) / 2.0;
        v(4) = t(3, 3);
    } else {
        v(1) = t(1, 1);
        v(2) = t(2, 2);
        v(3) = t(3, 3);
        v(4) = (t(1, 2) + t(2, 1)) / 2.0;
        v(5) = (t(2, 3) + t(3, 2)) / 2.0;
        v(6) = (t(1, 3) + t(3, 1)) / 2.0;
    }
}

// Four-value plane form, in the order rvcone uses for dimension 2, but with the opposite sense of
// direction: here 1 writes the vector.
void rvcont(Tensor &t, FView<double> v, int32_t direction) {
    if (direction == 1) {
        v(1) = t(1, 1);
        v(2) = t(2, 2);
        v(3) = (t(1, 2) + t(2, 1)) / 2.0;
        v(4) = t(3, 3);
    } else {
        // The 13 and 23 shears are not touched, so the caller's earlier values stay in t.
        t(1, 1) = v(1);
        t(1, 2) = t(2, 1) = v(3);
        t(2, 2) = v(2);
        t(3, 3) = v(4);
    }
}

// Principal values from the Lode angle, largest first, and on a nonzero flag their gradients. The
// gradients are cleared before t is read, so t must not be one of them; with flag 0 they stay
// zero.
void dersig(const Tensor &t, std::array<double, 3> &values, Tensor &d1, Tensor &d2, Tensor &d3, int32_t flag) {
    d1 = Tensor{};
    d2 = Tensor{};
    d3 = Tensor{};
    const double p = (t(1, 1) + t(2, 2) + t(3, 3)) / 3.0;
    Tensor s = t;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
    double j2 = 0.0;
    for (int32_t k = 1; k <= 9; ++k) j2 += s(k) * s(k);
    j2 *= 0.5;
    const double r = std::sqrt(j2);
    Tensor ss; // s.s
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double a = 0.0;
            for (int32_t k = 1; k <= 3; ++k) a += s(i, k) * s(k, j);
            ss(i, j) = a;
        }
    double j3 = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) j3 += ss(i, j) * s(j, i);
    j3 /= 3.0;

    // x = (3 sqrt3 / 2) J3 / J2^(3/2); the Lode angle theta = arcsin(-x)/3.
    const double x = r <= 1e-10 ? 0.0 : kThreeRoot3 * j3 / (2.0 * r * j2);
    double a = -x;
    // Rounding can carry x past 1, where asin has no real value. The snap also puts theta on
    // exactly 30 degrees in size, which the test before the general gradients relies on.
    if (x > 0.9999999999) a = -1.0;
    if (x < -0.9999999999) a = 1.0;
    const double theta = std::asin(a) / 3.0;
    // Theta lies between -30 and 30 degrees, so these offsets give the sines in descending order.
    // For diag(3, 0, 0), p = 1, J2 = 3 and x = 1, so theta is -30 degrees and the values are 3, 0,
    // 0.
    const std::array<double, 3> phi = {theta + kTwoPiOverThree, theta, theta + kFourPiOverThree};
    for (int k = 0; k < 3; ++k) values[static_cast<std::size_t>(k)] = p + kTwoOverRoot3 * r * std::sin(phi[k]);
    if (flag == 0) return;

    Tensor *d[3] = {&d1, &d2, &d3};
    // With no deviator the directions are undefined and the divisions by r would fail. An equal
    // share of I/3 keeps the sum of the three gradients equal to I, as the trace requires.
    if (r <= 1e-10) {
        for (auto *dk : d)
            for (int32_t i = 1; i <= 3; ++i) (*dk)(i, i) = 1.0 / 3.0;
        return;
    }
    if (30.0 - std::abs(theta * 180.0 / kPi) < 1e-13) {
        // At +-30 degrees the angle is held fixed: Dk = I/3 + s sin(phi_k)/sqrt(3 J2).
        const double root = std::sqrt(3.0 * j2);
        for (int k = 0; k < 3; ++k)
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j)
                    (*d[k])(i, j) = delta(i, j) / 3.0 + s(i, j) * std::sin(phi[static_cast<std::size_t>(k)]) / root;
        return;
    }
    // Dividing by c3 is possible because the snap of x has sent angles near 30 degrees to the
    // branch above; here c3 stays above about 1.4e-5.
    const double c3 = std::cos(3.0 * theta);
    const double r3 = r * j2;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            // Chain rule parts: drdt is the gradient of sqrt(J2), dj3 that of J3, and dtheta
            // follows from sin(3 theta) = -x.
            const double drdt = s(i, j) / (2.0 * r);
            const double dj3 = ss(j, i) - 2.0 / 3.0 * j2 * delta(i, j);
            const double dtheta = -std::sqrt(3.0) / (2.0 * c3) * (dj3 / r3 - 3.0 * j3 * drdt / (j2 * j2));
            for (int k = 0; k < 3; ++k) {
                const double f = phi[static_cast<std::size_t>(k)];
                (*d[k])(i, j) = delta(i, j) / 3.0 + kTwoOverRoot3 * std::sin(f) * drdt +
                                kTwoOverRoot3 * r * std::cos(f) * dtheta;
            }
        }
}

// Principal values when 3 is a principal axis: the in-plane pair a >= b comes from the 2 x 2
// block, and the 13 and 23 shears are ignored.
void drsigp(const Tensor &t, std::array<double, 3> &values, Tensor &d1, Tensor &d2, Tensor &d3, int32_t flag) {
    d1 = Tensor{};
    d2 = Tensor{};
    d3 = Tensor{};
    values = {0.0, 0.0, 0.0};
    const double t11 = t(1, 1), t22 = t(2, 2), t33 = t(3, 3);
    const double g = std::sqrt((t11 - t22) * (t11 - t22) + 4.0 * t(1, 2) * t(2, 1));
    const double a = (t11 + t22) / 2.0 + g / 2.0;
    const double b = (t11 + t22) / 2.0 - g / 2.0;
    // The gradients below divide by g, so a vanishing or relatively tiny in-plane difference
    // leaves here with the axes themselves as directions.
    if (g < 1e-7 * std::abs(t11 + t22) || g == 0.0) {
        values = {t11, t22, t33};
        d1(1, 1) = 1.0;
        d2(2, 2) = 1.0;
        d3(3, 3) = 1.0;
        return;
    }
    // Derivative tensors of a, b and T33.
    Tensor da, db, dc;
    if (flag != 0) {
        // For t11 = 5, t22 = 1, t12 = 1.5: g = 5, a = 5.5, b = 0.5, and da has 0.9, 0.1 and shear
        // 0.3. Contracted with the stress, da gives back 5.5. db is the complement, as da + db is
        // the in-plane identity.
        da(1, 1) = (1.0 + (t11 - t22) / g) / 2.0;
        da(2, 2) = (1.0 - (t11 - t22) / g) / 2.0;
        da(1, 2) = da(2, 1) = t(1, 2) / g;
        db(1, 1) = da(2, 2);
        db(2, 2) = da(1, 1);
        db(1, 2) = db(2, 1) = -da(1, 2);
        dc(3, 3) = 1.0;
    }
    // Slots T33 among a and b and moves its gradient with it: a = 5.5, b = 0.5, T33 = 2 gives 5.5,
    // 2, 0.5 with dc second.
    if (a <= t33) {
        values = {t33, a, b};
        if (flag != 0) d1 = dc, d2 = da, d3 = db;
    } else if (t33 > b) {
        values = {a, t33, b};
        if (flag != 0) d1 = da, d2 = dc, d3 = db;
    } else {
        values = {a, b, t33};
        if (flag != 0) d1 = da, d2 = db, d3 = dc;
    }
}

// Writes just the first and last values; values[1] keeps what the caller had. Mode 1 compares
// within the plane alone, other modes let T33 take either extreme.
void princi(const Tensor &t, std::array<double, 3> &values, int32_t mode) {
    const double t11 = t(1, 1), t22 = t(2, 2), t33 = t(3, 3);
    const double g = std::sqrt((t11 - t22) * (t11 - t22) + 4.0 * t(1, 2) * t(2, 1));
    const double a = (t11 + t22) / 2.0 + g / 2.0;
    const double b = (t11 + t22) / 2.0 - g / 2.0;
    if (mode == 1) {
        values[0] = a;
        values[2] = b;
    } else {
        values[0] = std::max(a, t33);
        values[2] = std::min(b, t33);
    }
}

void derive(Tensor &d1, Tensor &d2, Tensor &d3, const Tensor &t) {
    double q = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(q, p, i2, i3, t);
    const double i1 = 3.0 * p;
    // Gradient of sqrt(J2); at a vanishing deviator the gradient is taken
    // as 0, so that the criteria built on it stay finite.
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            d1(i, j) = q > 1e-10 ? (t(i, j) - p * delta(i, j)) / (2.0 * q) : 0.0;
    const double t11 = t(1, 1), t22 = t(2, 2), t33 = t(3, 3);
    const double t12 = t(1, 2), t13 = t(1, 3), t23 = t(2, 3);
    // The entries of d2 reduce to t itself. With i2 the sum of the principal minors, d3 reduces to
    // the product t.t: for diag(3, 2, 1), i1 = 6 and i2 = 11, so d3(1, 1) = 2 + 36 - 18 - 11 = 9.
    d2(1, 1) = i1 - (t22 + t33);
    d2(2, 2) = i1 - (t11 + t33);
    d2(3, 3) = i1 - (t11 + t22);
    d2(1, 2) = d2(2, 1) = t12;
    d2(1, 3) = d2(3, 1) = t13;
    d2(2, 3) = d2(3, 2) = t23;
    d3(1, 1) = t22 * t33 - t23 * t23 + i1 * i1 - (t22 + t33) * i1 - i2;
    d3(2, 2) = t11 * t33 - t13 * t13 + i1 * i1 - (t11 + t33) * i1 - i2;
    d3(3, 3) = t11 * t22 - t12 * t12 + i1 * i1 - (t11 + t22) * i1 - i2;
    d3(1, 2) = d3(2, 1) = t12 * i1 + t13 * t23 - t33 * t12;
    d3(1, 3) = d3(3, 1) = t13 * i1 + t12 * t23 - t22 * t13;
    d3(2, 3) = d3(3, 2) = t23 * i1 + t13 * t12 - t23 * t11;
}

void invaro(double &mean, double &norm, double &determinant, const Tensor &t) {
    mean = (t(1, 1) + t(2, 2) + t(3, 3)) / 3.0;
    double s = 0.0;
    for (int32_t k = 1; k <= 9; ++k) s += t(k) * t(k);
    norm = std::sqrt(s);
    // Uses the upper shears alone, so it matches detm just for symmetric tensors.
    determinant = t(1, 1) * (t(2, 2) * t(3, 3) - t(2, 3) * t(2, 3)) - t(1, 2) * (t(1, 2) * t(3, 3) - t(1, 3) * t(2, 3)) +
                  t(1, 3) * (t(1, 2) * t(2, 3) - t(2, 2) * t(1, 3));
}

void invar2(const Tensor &a, const Tensor &b, std::array<double, 6> &out) {
    const double tra = a(1, 1) + a(2, 2) + a(3, 3);
    const double trb = b(1, 1) + b(2, 2) + b(3, 3);
    Tensor ah, bd = b;
    // ah is the deviator of a divided by its mean, and stays zero when the trace is exactly zero.
    // For diag(3, 0, 0) it is diag(2, -1, -1), giving out[0] = 6 and out[2] = 6.
    if (tra != 0.0) {
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) ah(i, j) = 3.0 * (a(i, j) - tra / 3.0 * delta(i, j)) / tra;
    }
    for (int32_t i = 1; i <= 3; ++i) bd(i, i) -= trb / 3.0;
    out = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 1; k <= 9; ++k) {
        out[0] += ah(k) * ah(k);
        out[1] += bd(k) * bd(k);
        out[4] += a(k) * a(k);
        out[5] += ah(k) * bd(k);
    }
    // tr(T^3), the invariant (not the sum of the cubed entries, which turns
    // with the axes).
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k) {
                out[2] += ah(i, j) * ah(j, k) * ah(k, i);
                out[3] += bd(i, j) * bd(j, k) * bd(k, i);
            }
}

double detm(const Tensor &t) {
    return t(1, 1) * (t(2, 2) * t(3, 3) - t(2, 3) * t(3, 2)) - t(1, 2) * (t(2, 1) * t(3, 3) - t(2, 3) * t(3, 1)) +
           t(1, 3) * (t(2, 1) * t(3, 2) - t(2, 2) * t(3, 1));
}

// Inverts in place. A determinant below 1e-20 in size sets singular and zeroes t; crit28 does not
// test the flag and goes on with that zero tensor.
void invers(Tensor &t, double &determinant, int32_t &singular) {
    singular = 0;
    determinant = detm(t);
    if (std::abs(determinant) < 1e-20) {
        singular = 1;
        t = Tensor{};
        return;
    }
    Tensor inv;
    // Adjugate: inv(i, j) = cofactor(j, i) / det.
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            // Cyclic indices carry the cofactor's sign: j = 2 gives rows 3 and 1, so no
            // alternating factor is needed.
            const int32_t r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1;
            const int32_t c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
            inv(i, j) = (t(r1, c1) * t(r2, c2) - t(r1, c2) * t(r2, c1)) / determinant;
        }
    t = inv;
}

// The sum is built in r, so c may also be a or b.
void produt(Tensor &c, const Tensor &a, const Tensor &b) {
    Tensor r;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k) r(i, j) += a(i, k) * b(k, j);
    c = r;
}

// Computes s times a.b.a transposed; a(j, k) in the second product supplies the transpose.
void abat(const Tensor &a, const Tensor &b, Tensor &c, double s) {
    Tensor ab, r;
    produt(ab, a, b);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k) r(i, j) += ab(i, k) * a(j, k);
    for (int32_t k = 1; k <= 9; ++k) c(k) = s * r(k);
}

// Linear path from the identity at t = 0 to f at t = 1.
void fintft(const Tensor &f, double t, Tensor &result) {
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) result(i, j) = t * f(i, j) + (1.0 - t) * delta(i, j);
}

// Outer product stored by columns; m needs n * n entries and must not overlap u or v, which are
// read throughout.
void provec(FView<double> m, FView<double> u, FView<double> v, int32_t n) {
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) m(i + n * (j - 1)) = u(i) * v(j);
}

// Both nine-entry indices follow the tensor's column order, so p must be laid out the same way.
void matdef(Tensor &c, const Mat9 &p, const Tensor &b) {
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k)
        for (int32_t m = 1; m <= 9; ++m) r(k) += p(k, m) * b(m);
    c = r;
}

void rnorme(const Tensor &t, double &norm) { norm = std::sqrt(contract(t, t)); }

} // namespace voran
