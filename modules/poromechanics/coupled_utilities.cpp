// Utilities of the poromechanics modules: gathering of every degree of
// freedom (fodlg), the extra element-result print of a group (impcel), the
// point values of a one-fluid element (defgmp), a bit test on the digits
// of a type name (ilini) and the stop on a pivot lost in a factorisation.
#include "modules/poromechanics/coupled_modules.hpp"

#include "families/porous/family47.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

void stop_on_lost_pivot(FView<double> diagonal, FView<double> pivots, int32_t neq, bool reduced,
                        std::string_view routine) {
    for (int32_t i = 1; i <= neq; ++i) {
        const double a = diagonal(i), d = pivots(i);
        // The test is written for what passes, so a pivot that is not a number fails the
        // comparison and goes on to the stop, and isfinite catches an infinite one. Both sides
        // take absolute values because an indefinite matrix has valid negative pivots. With a
        // diagonal term of 2e9 the limit is 2e-3: a pivot of -5 passes, one of 1e-4 stops.
        if (a == 0.0 || (std::fabs(d) > 1e-12 * std::fabs(a) && std::isfinite(d))) continue;
        if (reduced) {
            wlig("l+e", " ");
            wlig("l+e", " La regle d integration reduite laisse un mode a energie nulle :");
            wlig("l+e", "   l option ITN (regle complete) le supprime");
            wlig("l+e", " The reduced integration rule leaves a zero-energy mode:");
            wlig("l+e", "   option ITN (the full rule) removes it");
        }
        msg100(d, i);
        gsterr(std::string(routine), 100, 1);
    }
}

// The sign of kneq selects the source: a positive number is an equation of u, a negative one the
// position in vdimp, and 0 gives the value 0. With kneq(k) = -3, out(k) is vdimp(3). out runs over
// degrees of freedom, not equations, so it needs ndlt words.
void fodlg(FView<int32_t> kneq, FView<double> u, FView<double> vdimp, FView<double> out, int32_t ndlt) {
    for (int32_t k = 1; k <= ndlt; ++k) {
        const int32_t e = kneq(k);
        out(k) = e > 0 ? u(e) : (e < 0 ? vdimp(-e) : 0.0);
    }
}

void impcel(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> vut, FView<double>,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<std::string> &ktype,
            const FArray<int32_t> &kpgre, const FArray<int32_t> &kimrc, FArray<double> &vprop, FArray<int32_t> &kprop,
            int32_t igr) {
    if (impr.impcon == 0 || elem.nelt < 1) return;
    // The first element found in the group gives the type for the whole group, and a group without
    // elements prints nothing.
    int32_t first = 0;
    for (int32_t i = 1; i <= elem.nelt && first == 0; ++i)
        if (kpgre(i) == igr) first = i;
    if (first == 0) return;
    int32_t ifam = 0, ierr = 0;
    family(ktype(first), ifam, ierr);
    if (ierr != 0) errtyp("IMPCEL", ktype(first), 1, 1);
    if (ifam != 47) return;
    // The group's integer and real properties.
    const FView<int32_t> kp = kprop.view().at(int64_t(igr - 1) * elem.ncg + 1);
    // Each group owns ncm + nprel consecutive real words. With ncm = 20 and nprel = 5, group 3
    // starts at word 51. The product is formed in 64 bits.
    const FView<double> vp = vprop.view().at(int64_t(igr - 1) * (elem.ncm + elem.nprel) + 1);
    FArray<int32_t> knod(std::max<int32_t>(codl.nnt, 1));
    impc47(kdlnc, vdimp, kneq, vut, knod.view(), knte, kpnte, kpgre, kimrc, vp, kp, igr);
}

void defgmp(FView<double> x, FView<double> v, FView<int32_t> kprop, FView<double> n, FView<double> dn,
            FView<double> eps, double &p, double &t, int32_t ndim, int32_t on, int32_t od, int32_t nnel) {
    // A node's values are its ndim displacements, then pressure, then temperature. In 2D the
    // pressure of node 3 is v(2 * 4 + 3) = v(11).
    const int32_t ld = ndim + 2;
    std::array<double, 9> jinv{}, g{}, f{};
    double det = 0.0;
    jac(FView<double>(jinv.data(), 9), dn.at(od + 1), x, det, 1, ndim, nnel);
    for (int32_t i = 1; i <= ndim; ++i)
        for (int32_t j = 1; j <= ndim; ++j) {
            // g holds, by columns of length ndim, the derivative of displacement j along reference
            // axis i. The Jacobian inverse turns it into derivatives along the real axes below.
            double s = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) s += dn(od + (k - 1) * ndim + i) * v((k - 1) * ld + j);
            g[static_cast<std::size_t>((j - 1) * ndim + i - 1)] = s;
        }
    // F = J^-1 G: F(r, j) the derivative of displacement j along axis r.
    for (int32_t r = 1; r <= ndim; ++r)
        for (int32_t j = 1; j <= ndim; ++j) {
            double s = 0.0;
            for (int32_t a = 1; a <= ndim; ++a)
                s += jinv[static_cast<std::size_t>((a - 1) * ndim + r - 1)] * g[static_cast<std::size_t>((j - 1) * ndim + a - 1)];
            f[static_cast<std::size_t>((j - 1) * ndim + r - 1)] = s;
        }
    // eps keeps a column length of 3 whatever ndim is, while f has columns of ndim. Clearing all
    // nine words leaves the out-of-plane terms at 0 in 2D, where component (2, 2) goes from f[3]
    // to eps(5).
    for (int32_t k = 1; k <= 9; ++k) eps(k) = 0.0;
    for (int32_t r = 1; r <= ndim; ++r)
        for (int32_t c = 1; c <= ndim; ++c)
            eps((c - 1) * 3 + r) = 0.5 * (f[static_cast<std::size_t>((c - 1) * ndim + r - 1)] +
                                          f[static_cast<std::size_t>((r - 1) * ndim + c - 1)]);
    p = 0.0;
    t = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) {
        p += n(on + k) * v((k - 1) * ld + ndim + 1);
        t += n(on + k) * v((k - 1) * ld + ndim + 2);
    }
    // With this property the third direction strains too: the term is radial displacement over
    // radius, both interpolated at the point with the same shape functions. The first coordinate
    // is the radius.
    if (ndim == 2 && kprop(2) == 2) {
        double ur = 0.0, r = 0.0;
        for (int32_t k = 1; k <= nnel; ++k) {
            ur += n(on + k) * v((k - 1) * ld + 1);
            r += n(on + k) * x((k - 1) * ndim + 1);
        }
        eps(9) = ur / r;
    }
}

bool ilini(int32_t nside, int32_t k, std::string_view name) {
    std::string text(name);
    // Padding to eight characters keeps substr(4, 2) in range for a short name, which then reads
    // as blank and answers false.
    text.resize(8, ' ');
    if (k < 1 || k > nside || text.substr(4, 2) == "  ") return false;
    int32_t m = 0;
    if (fread_text(text.substr(4, 2), "(I2)", m) != 0) stop_with_text("ILINI: " + text.substr(4, 2));
    // Higher bits are removed from the top down, so what is left is below 2^k and one comparison
    // tests bit k - 1. This needs a number below 2^nside. For digits 05 and nside 4, k = 1 removes
    // 4, leaves 1 and answers true; k = 2 also leaves 1, which is below 2, and answers false.
    for (int32_t b = nside - 1; b >= k; --b)
        if ((int64_t{1} << b) <= m) m -= static_cast<int32_t>(int64_t{1} << b);
    return (int64_t{1} << (k - 1)) <= m;
}

} // namespace voran
