// Strains and stresses at the points of the element's rule (the rule of
// record nolint word 1): contga axisymmetric, contrg plane, contg2 3D.
//   mode 0: strains (contrg writes eps_xy = gamma_xy / 2 third); other: stresses.
#include "fe/recovery.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shape_algebra.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/strain_operators.hpp"
#include "records/fe.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

using namespace strain_ops;

namespace {

// A 1-based view of a local array; it owns nothing and must not outlive the array.
template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

enum class Kind { Axisymmetric, Plane };

// Common loop of contga and contrg. cpint1 sets npi and the points, then each point goes through
// shape functions, Jacobian, gradient and strains, and its four results go to vpts. The two kinds
// differ in the fourth component and in the size of the matrix product.
void points_2d(Kind kind, FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop,
               FView<double> u, FView<double> vdn_out, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
               int32_t &npi, std::string_view type) {
    std::array<double, 12> w{}, xi{}, eta{};
    cpint1(kn, npi, lv(w), lv(xi), lv(eta), nolint.icod, type);
    std::array<double, 27> vn{};
    std::array<double, 54> own{};
    std::array<double, 4> vinv{};
    const bool plane = kind == Kind::Plane;
    // kprop is read for the plane kind only; the axisymmetric path does not depend on it.
    const int32_t imod = plane ? kprop(1) : 0;
    const int32_t inat = plane ? kprop(2) : 0;
    for (int32_t g = 1; g <= npi; ++g) {
        // The plane kind works on local derivatives and leaves the caller's array untouched; the
        // axisymmetric kind leaves there the derivatives of the last point.
        FView<double> vdn = plane ? lv(own) : vdn_out;
        inter1(xi[g - 1], eta[g - 1], kn, lv(vn), vdn, type);
        double det = 0.0;
        jac(lv(vinv), vdn, vcore, det, 1, 2, inel);
        double gr[3][3];
        reference_gradient(gr, vdn, u, 2, inel);
        // The fourth strain stays zero for the plane kind unless inat is 3.
        double eps[4] = {0, 0, 0, 0};
        strains(eps, vinv.data(), gr, 2);
        if (!plane) {
            double r = 0.0, ur = 0.0;
            for (int32_t k = 1; k <= inel; ++k) {
                r += vn[k - 1] * vcore(2 * k - 1);
                ur += vn[k - 1] * u(2 * k - 1);
            }
            eps[3] = ur / r;
        } else if (inat == 3) {
            // Recovers the out-of-plane strain from the first matrix, for all points. If d(2)/d(1)
            // = 0.3, nup = 0.3/1.3 = 0.231 and the factor is -0.231/0.538 = -0.429, that is
            // -0.3/0.7. A zero matrix gives a zero strain instead of a division by zero.
            const double sum = d(1) + d(2);
            const double nup = sum == 0.0 ? 0.0 : d(2) / sum;
            eps[3] = -nup / (1.0 - 2.0 * nup) * (eps[0] + eps[1]);
        }
        const FView<double> out = vpts.at(int64_t(4) * (g - 1) + 1);
        if (mode == 0) {
            for (int32_t c = 0; c < 4; ++c) out(c + 1) = eps[c];
            // Halved in the output only: the stress branch needs the full engineering shear in
            // eps[2].
            if (plane) out(3) = eps[2] / 2.0;
            continue;
        }
        const FView<double> dg = d.at(int64_t(g - 1) * stride + 1);
        double s[4];
        if (!plane) {
            matvec(s, dg, eps, 4);
            for (int32_t c = 0; c < 4; ++c) out(c + 1) = s[c];
            continue;
        }
        matvec(s, dg, eps, 3);
        for (int32_t c = 0; c < 3; ++c) out(c + 1) = s[c];
        // The in-plane product gives three stresses; the fourth is set apart. With imod 10000 its
        // coefficients follow the nine of the 3 x 3 matrix, at 10 to 12, and are read only when
        // inat is 1. Otherwise dg(2) multiplies the sum of the two normal strains. With inat 3 and
        // another imod, out(4) keeps the caller's value.
        if (imod == 10000)
            out(4) = inat == 1 ? dg(10) * eps[0] + dg(11) * eps[1] + dg(12) * eps[2] : 0.0;
        else if (inat != 3)
            out(4) = dg(2) * (eps[0] + eps[1]);
    }
}

// The reference derivatives of the shape functions at the points of the 3D
// rule, the same for every element of a type and rule: kept, on each thread,
// for the last type and rule asked, since consecutive elements mostly share
// them.  A transition brick's functions follow its own nodes: computed for
// each element.
struct PointDerivatives {
    std::string type;
    // The value -1 matches no request, since a request is 0 or 1; it marks the table as not
    // reusable.
    int32_t reduced = -1, inel = 0, npi = 0;
    std::vector<double> values; // 3 inel per point, as inter2 writes them
};

// Returns a reference to the calling thread's single table: the next call on that thread may
// overwrite it, so use it before asking for another element.
const PointDerivatives &point_derivatives(FView<int32_t> kn, int32_t rule, int32_t inel, std::string_view type) {
    thread_local PointDerivatives last;
    // Rule 11 is told apart from all the others, which share one key.
    const int32_t reduced = rule == 11 ? 1 : 0;
    const bool by_element = shape_algebra::chars_are(type, 3, "HT");
    if (!by_element && last.reduced == reduced && last.inel == inel && last.type == type) return last;
    std::array<double, 27> w{}, xi{}, eta{}, zeta{}, vn{};
    std::array<double, 81> vdn{};
    int32_t npi = 0;
    cpint2(kn, npi, lv(w), lv(xi), lv(eta), lv(zeta), rule, type);
    // For a type computed for each element the key is cleared, so that the next call cannot reuse
    // its values.
    last.type.assign(by_element ? std::string_view() : type);
    last.reduced = by_element ? -1 : reduced;
    last.inel = inel;
    last.npi = npi;
    // With 20 nodes and 8 points this holds 60 values a point, 480 in all; point g starts at 60 (g
    // - 1).
    last.values.assign(std::size_t(npi) * std::size_t(3 * inel), 0.0);
    for (int32_t g = 1; g <= npi; ++g) {
        inter2(xi[g - 1], eta[g - 1], zeta[g - 1], kn, lv(vn), lv(vdn), type);
        // The work array has room for 27 nodes; only the part the element uses is kept.
        std::copy(vdn.begin(), vdn.begin() + 3 * inel, last.values.begin() + std::ptrdiff_t(g - 1) * (3 * inel));
    }
    return last;
}

} // namespace

void contga(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop, FView<double> u,
            FView<double> /*vn*/, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type) {
    points_2d(Kind::Axisymmetric, kn, vcore, vpts, kprop, u, vdn, d, stride, mode, inel, npi, type);
}

// vdn is passed on but not written for the plane kind.
void contrg(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> kprop, FView<double> u,
            FView<double> /*vn*/, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type) {
    points_2d(Kind::Plane, kn, vcore, vpts, kprop, u, vdn, d, stride, mode, inel, npi, type);
}

// Same chain as points_2d, with six components a point and the reference derivatives taken from
// the thread's table instead of being evaluated again.
void contg2(FView<int32_t> kn, FView<double> vcore, FView<double> vpts, FView<int32_t> /*kprop*/, FView<double> u,
            FView<double> /*vn*/, FView<double> vdn, FView<double> d, int32_t stride, int32_t mode, int32_t inel,
            int32_t &npi, std::string_view type) {
    const PointDerivatives &ref = point_derivatives(kn, nolint.icod, inel, type);
    npi = ref.npi;
    const int32_t per_point = 3 * inel;
    std::array<double, 9> vinv{};
    for (int32_t g = 1; g <= npi; ++g) {
        const double *from = ref.values.data() + std::size_t(g - 1) * std::size_t(per_point);
        // The kept table is shared by later elements, so the Jacobian and gradient work on a copy
        // in the caller's vdn, which ends with the last point's derivatives.
        for (int32_t k = 1; k <= per_point; ++k) vdn(k) = from[k - 1];
        double det = 0.0;
        jac(lv(vinv), vdn, vcore, det, 1, 3, inel);
        double gr[3][3];
        reference_gradient(gr, vdn, u, 3, inel);
        double eps[6];
        strains(eps, vinv.data(), gr, 3);
        const FView<double> out = vpts.at(int64_t(6) * (g - 1) + 1);
        if (mode == 0) {
            for (int32_t c = 0; c < 6; ++c) out(c + 1) = eps[c];
            continue;
        }
        double s[6];
        matvec(s, d.at(int64_t(g - 1) * stride + 1), eps, 6);
        for (int32_t c = 0; c < 6; ++c) out(c + 1) = s[c];
    }
}

} // namespace voran
