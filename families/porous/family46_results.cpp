// Result helpers of family 46 (OT): gradients and fluxes at the nodes,
// the spreading of point values to the nodes, the coupling corrections of
// the effective stresses and the fluid mass and entropy contents at the
// points of the result rule (record nolint).
#include "families/porous/family46.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

template <std::size_t N> FView<double> lv(std::array<double, N> &a) { return FView<double>(a.data(), N); }

// Cartesian derivatives B(e, k) = dN_k/dx_e at a location whose reference
// derivatives are dn (3 per node), stored at 3 (k - 1) + e.
void cartesian(FView<double> dn, FView<double> x, int32_t nnel, std::array<double, 81> &b) {
    std::array<double, 9> jinv{};
    double det = 0.0;
    jac(lv(jinv), dn, x, det, 1, 3, nnel);
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t e = 1; e <= 3; ++e) {
            // The inverse Jacobian is read with reference direction a as the slow index and
            // Cartesian direction e as the fast one; swapping them would apply the transpose. For
            // a = 2, e = 1 the entry is jinv[3].
            double s = 0.0;
            for (int32_t a = 1; a <= 3; ++a)
                s += jinv[static_cast<std::size_t>((a - 1) * 3 + e - 1)] * dn(3 * (k - 1) + a);
            b[static_cast<std::size_t>(3 * (k - 1) + e - 1)] = s;
        }
}

// Drops the first two characters of the trimmed type name. The length test keeps substr from
// throwing on a shorter name.
std::string shape_code(std::string_view type) {
    const std::string t = trim(std::string(type));
    return t.size() > 2 ? t.substr(2) : std::string();
}

} // namespace

// Forms r = -K grad v, at the nodes in mode 1 and at the integration points in mode 2. Another
// mode leaves r untouched.
void grad46(FView<int32_t> kn, FView<double> x, FView<double> r, FView<int32_t>, FView<double> v, FView<double>,
            FView<double> dn, FView<double> k, int32_t stride, int32_t mode, int32_t nnel, int32_t npi,
            std::string_view type) {
    if (mode != 1 && mode != 2) return;
    const int32_t count = mode == 1 ? nnel : npi;
    std::array<double, 81> ref{}, wn{}, wdn{}, b{};
    if (mode == 1) coloc2(kn, lv(ref), type);
    for (int32_t loc = 1; loc <= count; ++loc) {
        FView<double> d;
        if (mode == 1) {
            const std::size_t o = static_cast<std::size_t>(3 * (loc - 1));
            inter2(ref[o], ref[o + 1], ref[o + 2], kn, lv(wn), lv(wdn), type);
            d = lv(wdn);
        } else {
            // Each point owns 3 * nnel derivatives; with eight nodes, point 2 starts at entry 25.
            d = dn.at(static_cast<int64_t>(loc - 1) * 3 * nnel + 1);
        }
        cartesian(d, x, nnel, b);
        double g[3] = {0.0, 0.0, 0.0};
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t e = 0; e < 3; ++e) g[e] += b[static_cast<std::size_t>(3 * (i - 1) + e)] * v(i);
        const int64_t o = static_cast<int64_t>(loc - 1) * stride;
        for (int32_t a = 1; a <= 3; ++a) {
            double s = 0.0;
            for (int32_t e = 1; e <= 3; ++e) s += k(o + 3 * (a - 1) + e) * g[e - 1];
            r(3 * (loc - 1) + a) = -s;
        }
    }
}

// Expects one set of c values in the first c entries and expands it in place to every node. Shapes
// other than T4 stop the run.
void extn2(FView<int32_t>, FView<double> values, int32_t c, int32_t nnel, std::string_view type) {
    const int32_t out = esexe.listing_unit;
    if (c * nnel > 1000) {
        fwrite(out, "(///,'  ARRET SOUS PROGRAMME EXTN2  ',/,'  DIMENSION DE TABLEAU TROP GRANDE')");
        stop_with_text("(EXTN2)");
    }
    const std::string code = shape_code(type);
    if (code == "T4") {
        // Node 1 already holds the source values. With c = 6, node 3 receives entries 1 to 6 in
        // entries 13 to 18.
        for (int32_t i = 2; i <= nnel; ++i)
            for (int32_t j = 1; j <= c; ++j) values(static_cast<int64_t>(i - 1) * c + j) = values(j);
        return;
    }
    static const char *const kPlanned[] = {"H8", "H20", "H27", "P6", "P12", "P15", "P18", "T10", "T104"};
    for (const char *s : kPlanned)
        if (code == s) {
            fwrite(out, "(///,'  ARRET SOUS PROGRAMME EXTN2  ',/,'  EXTENSION NON PREVUE POUR CETTE CONFIGURATION')");
            stop_with_text("(EXTN2)");
        }
    fwrite(out, "(//,'  *** Element' ,A8, 'non prevu dans EXTN2 ***',/,'      ---> Arret du programme')",
           std::string(type));
    stop_with_text("(EXTN2)");
}

// Subtracts the nodal scalar times six coefficients, ordered like the stresses; repeating the call
// would subtract the same field twice.
void cont46(FView<int32_t>, FView<double> sig, FView<int32_t>, FView<double> v, FView<double> c, int32_t stride,
            int32_t nnel) {
    for (int32_t i = 1; i <= nnel; ++i) {
        const int64_t o = static_cast<int64_t>(i - 1) * stride;
        for (int32_t j = 1; j <= 6; ++j) sig(6 * (i - 1) + j) -= v(i) * c(o + j);
    }
}

void cong46(FView<int32_t> kn, FView<double> sig, FView<int32_t>, FView<double> v, FView<double>, FView<double>,
            FView<double> c, int32_t stride, int32_t nnel, int32_t &npi, std::string_view type) {
    std::array<double, 100> w{}, xi{}, eta{}, zeta{};
    std::array<double, 27> wn{};
    std::array<double, 81> wdn{};
    // npi goes in by reference and the loop below uses its value after this call, so the rule must
    // be set up first.
    cpint2(kn, npi, lv(w), lv(xi), lv(eta), lv(zeta), nolint.icod, type);
    for (int32_t p = 1; p <= npi; ++p) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        inter2(xi[q], eta[q], zeta[q], kn, lv(wn), lv(wdn), type);
        double vp = 0.0;
        // Nodal values 10 and 20 with shape values 0.25 and 0.75 give 17.5.
        for (int32_t i = 1; i <= nnel; ++i) vp += wn[static_cast<std::size_t>(i - 1)] * v(i);
        const int64_t o = static_cast<int64_t>(p - 1) * stride;
        for (int32_t j = 1; j <= 6; ++j) sig(6 * (p - 1) + j) -= vp * c(o + j);
    }
}

// Each r(p) is c contracted with the strain, plus c1 times the interpolated fx, less c2 times the
// interpolated fy. Separate strides let one table be constant while another varies by point.
void maen46(FView<int32_t> kn, FView<double> x, FView<double> r, FView<int32_t>, FView<double> u, FView<double> fx,
            FView<double> fy, FView<double>, FView<double>, FView<double> c, FView<double> c1, FView<double> c2,
            int32_t sc, int32_t s1, int32_t s2, int32_t nnel, int32_t &npi, std::string_view type) {
    std::array<double, 100> w{}, xi{}, eta{}, zeta{};
    std::array<double, 27> wn{};
    std::array<double, 81> wdn{}, b{};
    cpint2(kn, npi, lv(w), lv(xi), lv(eta), lv(zeta), nolint.icod, type);
    for (int32_t p = 1; p <= npi; ++p) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        inter2(xi[q], eta[q], zeta[q], kn, lv(wn), lv(wdn), type);
        cartesian(lv(wdn), x, nnel, b);
        // Strains xx, yy, zz and the engineering shears xy, yz, xz.
        double e[6] = {0, 0, 0, 0, 0, 0};
        double xp = 0.0, yp = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            const std::size_t o = static_cast<std::size_t>(3 * (k - 1));
            const double bx = b[o], by = b[o + 1], bz = b[o + 2];
            const double ux = u(3 * k - 2), uy = u(3 * k - 1), uz = u(3 * k);
            e[0] += bx * ux;
            e[1] += by * uy;
            e[2] += bz * uz;
            // This is the full shear, so c needs no factor of two: ux = 0.001 y with uy = 0.001 x
            // gives 0.002.
            e[3] += by * ux + bx * uy;
            e[4] += bz * uy + by * uz;
            e[5] += bz * ux + bx * uz;
            xp += wn[static_cast<std::size_t>(k - 1)] * fx(k);
            yp += wn[static_cast<std::size_t>(k - 1)] * fy(k);
        }
        const int64_t oc = static_cast<int64_t>(p - 1) * sc;
        double s = 0.0;
        for (int32_t j = 1; j <= 6; ++j) s += c(oc + j) * e[j - 1];
        // Just the first entry of each c1 and c2 set is read; with s1 = 4, point 3 uses c1(9).
        r(p) = s + c1(static_cast<int64_t>(p - 1) * s1 + 1) * xp - c2(static_cast<int64_t>(p - 1) * s2 + 1) * yp;
    }
}

} // namespace voran
