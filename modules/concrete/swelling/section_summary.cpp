// Plane-section summary of 2D sections (option EFN of the swelling and
// early-age modules).
//
//   Stresses per point xx, yy, xy, zz; the section lies in the (x, y) plane
//   and z is the member's axis.  Only the plane-strain and axisymmetric
//   groups of 2D solids (type names "MB") with a modulus take part; the
//   section stiffness of a point is E' dA with E' the aged modulus of
//   uniaxial plane strain, E (1 - nu) / ((1 + nu)(1 - 2 nu)).
#include "modules/concrete/swelling/section_summary.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/display.hpp"
#include "kernel/messages.hpp"
#include "laws/concrete/fibre_section.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// The group data that the summary reads.
struct SectionGroup {
    double e0 = 0.0, nu = 0.0, h0 = 0.0;
    int32_t inat = 0, ncx = 0;
};

SectionGroup group_of(FArray<int32_t> &kprop, FArray<double> &vprop, int32_t g) {
    const FView<int32_t> kp = kprop.at(int64_t{g - 1} * elem.ncg + 1);
    const FView<double> vp = vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
    SectionGroup s;
    s.e0 = vp(2);
    s.nu = vp(3);
    s.inat = kp(2);
    s.ncx = kp(1) == 105 ? kp(5) : jmex_block(kp);
    s.h0 = vp(s.ncx + 3);
    return s;
}

// The ageing ratio of the modulus at hydration h; a model without an ageing
// entry keeps its modulus, as in its elastic matrix.
double ratio(const SectionGroup &s, double h) { return s.ncx == 0 ? 1.0 : fyoung(s.e0, h, s.h0); }

bool takes_part(const std::string &type, const SectionGroup &s) {
    return type.compare(0, 2, "MB") == 0 && s.inat != 3 && s.e0 != 0.0;
}

} // namespace

void efn(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
         FArray<std::string> &ktype, FArray<int32_t> &kprop, FArray<double> &vprop, FView<double> valpg,
         FView<double> sigt, FView<double> dsig, FView<double> vint, FView<int32_t> kinte, FView<double> vcore,
         FView<double> vycg, int32_t nc, const Fint &fint_rec, double &yc, double &xc, int32_t iept, int32_t mode) {
    const int32_t nelt = elem.nelt, npi_max = pint.npg_max;
    double area = 0.0, sy = 0.0, sx = 0.0;
    // K (symmetric, 3 x 3) and R, in the columns of the system handed to resol.
    std::array<double, 6> k{};
    std::array<double, 3> r{};
    FArray<double> vinv(4);
    for (int32_t e = 1; e <= nelt; ++e) {
        const SectionGroup s = group_of(kprop, vprop, kpgre(e));
        if (!takes_part(ktype(e), s)) continue;
        int32_t nnel = 0, npi = 0;
        cacore(knte, kpnte, e, vcorg, vcore, 2, nnel);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_rec.unit, vint, pint.lpint, npi);
        for (int32_t p = 1; p <= npi; ++p) {
            const FView<double> vn = vint.at(int64_t{npi} + int64_t{p - 1} * nnel + 1);
            const FView<double> vdn = vint.at(int64_t{npi} * (nnel + 1) + int64_t{p - 1} * 2 * nnel + 1);
            double det = 0.0;
            jac(vinv.view(), vdn, vcore, det, 0, 2, nnel);
            const double da = vint(p) * det;
            const int64_t iy = int64_t{npi_max} * (e - 1) + p, ix = int64_t{npi_max} * (e - 1 + nelt) + p;
            if (mode == 1) {
                double x = 0.0, y = 0.0;
                for (int32_t n = 1; n <= nnel; ++n) {
                    x += vn(n) * vcore(2 * n - 1);
                    y += vn(n) * vcore(2 * n);
                }
                vycg(iy) = y;
                vycg(ix) = x;
                area += da;
                sy += da * y;
                sx += da * x;
            } else {
                const double dy = vycg(iy) - yc, dx = vycg(ix) - xc;
                const double ep = ratio(s, valpg(iy)) * s.e0 * (1.0 - s.nu) / ((1.0 + s.nu) * (1.0 - 2.0 * s.nu));
                const double sz = dsig(int64_t{nc} * (e - 1) + 4 * (p - 1) + 4);
                k[0] += da * ep;
                k[1] += da * dy * ep;
                k[2] += da * dx * ep;
                k[3] += da * dy * dy * ep;
                k[4] += da * dx * dy * ep;
                k[5] += da * dx * dx * ep;
                r[0] -= da * sz;
                r[1] -= da * dy * sz;
                r[2] -= da * dx * sz;
            }
        }
    }

    if (mode == 1) {
        if (area == 0.0) return;
        if (iept == 1 || iept == 2) yc = sy / area;
        if (iept == 1 || iept == 3) xc = sx / area;
        afflbl(2);
        aftitr("COORCEINER", 11, 1, " ");
        afvalr("XCENTRINER", xc, 50, 16);
        afvalr("YCENTRINER", yc, 50, 16);
        afflbl(2);
        return;
    }
    if (mode != 2) return;

    const std::array<double, 3> x = solve_section_increment(k, r, iept, "EFN");

    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = ktype(e);
        if (type.compare(0, 2, "MB") != 0 && type.compare(0, 2, "MT") != 0) continue;
        const SectionGroup s = group_of(kprop, vprop, kpgre(e));
        if (s.e0 == 0.0 || s.inat == 3) continue;
        const int32_t npi = kinte(2 * e);
        for (int32_t p = 1; p <= npi; ++p) {
            const int64_t iy = int64_t{npi_max} * (e - 1) + p, ix = int64_t{npi_max} * (e - 1 + nelt) + p;
            const double eps = x[0] + x[1] * (vycg(iy) - yc) + x[2] * (vycg(ix) - xc);
            const double ee = ratio(s, valpg(iy)) * s.e0 / ((1.0 + s.nu) * (1.0 - 2.0 * s.nu));
            const double av = s.nu * ee * eps, bv = (1.0 - s.nu) * ee * eps;
            const int64_t o = int64_t{nc} * (e - 1) + 4 * (p - 1);
            const double add[4] = {av, av, 0.0, bv};
            for (int32_t c = 1; c <= 4; ++c) {
                sigt(o + c) += add[c - 1];
                dsig(o + c) = add[c - 1];
            }
        }
    }
}

} // namespace voran
