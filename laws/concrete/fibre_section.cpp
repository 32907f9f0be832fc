// The out-of-plane strain field of option EFN with ageing moduli.
//
//   Section points: elements of type "MB" (the stress pass also "MT") whose
//   group has a stiffness (word 5 E_M for model 119, word 2 otherwise) and
//   is not in plane stress.  Point modulus under uniaxial plane strain
//   K = (1 - nu) Q, Q = E / ((1 + nu)(1 - 2 nu)).
#include "laws/concrete/fibre_section.hpp"
#include "laws/concrete/fibre_concrete.hpp"
#include "laws/concrete/hydrating_concrete.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/jacobian.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// The few material words of an element's group that the section field needs, copied once per
// element so that the point loops need not index the property tables.
struct SectionGroup {
    int32_t imod = 0, inat = 0;
    double e = 0.0, ef = 0.0, nu = 0.0, alp0 = 0.0;
};

SectionGroup group_of(FArray<int32_t> &kprop, FArray<double> &vprop, int32_t g) {
    // Both tables hold one fixed-length block per group, ncg integers and ncm + nprel reals, with
    // groups counted from 1.
    const FView<int32_t> kp = kprop.at(int64_t{g - 1} * elem.ncg + 1);
    const FView<double> vp = vprop.at(int64_t{g - 1} * (elem.ncm + elem.nprel) + 1);
    SectionGroup s;
    s.imod = kp(1);
    s.inat = kp(2);
    s.nu = vp(3);
    s.e = s.imod == 119 ? vp(5) : vp(2);
    s.ef = s.imod == 119 ? vp(4) : 0.0;
    // The hydration threshold is the third word after the ageing block's offset. Models 105 and
    // 119 carry that offset in their own word 5; for model 57 the table gives 6, so alp0 is word
    // 9.
    const int32_t ncx = (s.imod == 105 || s.imod == 119) ? kp(5) : jmex_block(kp);
    s.alp0 = vp(ncx + 3);
    return s;
}

bool in_section(const std::string &type, const SectionGroup &s, bool stress_pass) {
    const bool mb = type.compare(0, 2, "MB") == 0 || (stress_pass && type.compare(0, 2, "MT") == 0);
    return mb && s.e != 0.0 && s.inat != 3;
}

// Q of the point at hydration degree alpha.
double point_q(const SectionGroup &s, double alpha) {
    double e = 0.0;
    // The ageing factor multiplies the matrix modulus only; the fibre modulus is added afterwards
    // and so does not depend on hydration.
    if (s.imod == 119)
        e = fibre_stiffness_factor("NEWEFN", s.e, alpha, s.alp0) * s.e + s.ef;
    else
        e = fyoung(s.e, alpha, s.alp0) * s.e;
    // With nu = 0.2 the divisor is 1.2 * 0.6 = 0.72, so Q = 1.389 E and K = 0.8 Q = 1.111 E.
    // Poisson's ratio must stay below 0.5, where the divisor vanishes.
    return e / ((1.0 + s.nu) * (1.0 - 2.0 * s.nu));
}

} // namespace

std::array<double, 3> solve_section_increment(std::array<double, 6> k, std::array<double, 3> r, int32_t iept,
                                              std::string_view routine) {
    // A curvature is held by penalty: its diagonal term becomes 1e9 and its load 0. The couplings
    // stay, so the result is negligible rather than exactly zero, provided 1e9 dominates the other
    // entries.
    if (iept == 2 || iept == 4) {
        k[5] = 1e9;
        r[2] = 0.0;
    }
    if (iept == 3 || iept == 4) {
        k[3] = 1e9;
        r[1] = 0.0;
    }
    // The array is the 3 x 3 matrix by columns in words 1 to 9, followed by the right-hand side in
    // words 10 to 12.
    FArray<double> a(12), x(3);
    const double full[3][3] = {{k[0], k[1], k[2]}, {k[1], k[3], k[4]}, {k[2], k[4], k[5]}};
    for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t j = 1; j <= 3; ++j) a(i + 3 * (j - 1)) = full[i - 1][j - 1];
        a(9 + i) = r[static_cast<std::size_t>(i - 1)];
    }
    int32_t ierr = 0;
    resol(3, a.view(), x.view(), ierr);
    // A section with no stiffness for a free parameter (zero area, or all its
    // points on one line) has no plane-section increment.
    if (ierr != 0 || !std::isfinite(x(1)) || !std::isfinite(x(2)) || !std::isfinite(x(3)))
        msgerr(routine, 101, 1, 9999);
    // The record accumulates, so each call must stand for a new increment; the caller gets this
    // increment alone.
    sefn.eps0 += x(1);
    sefn.kappa1 += x(2);
    sefn.kappa2 += x(3);
    return {x(1), x(2), x(3)};
}

// A mode 1 call has to come first, because the solving pass reads the point coordinates and the
// centre it leaves behind.
void newefn(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            FArray<std::string> &ktype, FArray<int32_t> &kprop, FArray<double> &vprop, const SectionArrays &v,
            const Fint &fint_rec, double &yc, double &xc, double dn, double dmx, double dmy, int32_t iept,
            int32_t mode) {
    const int32_t nelt = elem.nelt, npimax = pint.npg_max;
    double area = 0.0, sy = 0.0, sx = 0.0;
    std::array<double, 6> k{}; // 11, 12, 13, 22, 23, 33
    std::array<double, 3> r{};
    FArray<double> vinv(4);
    for (int32_t e = 1; e <= nelt; ++e) {
        const SectionGroup s = group_of(kprop, vprop, kpgre(e));
        if (!in_section(ktype(e), s, false)) continue;
        int32_t nnel = 0, npi = 0;
        cacore(knte, kpnte, e, vcorg, v.vcore, 2, nnel);
        levint(knte, kpnte, ktype, kpgre, e, kprop, v.kinte, fint_rec.unit, v.vint, pint.lpint, npi);
        for (int32_t p = 1; p <= npi; ++p) {
            // The integration data hold npi weights, then nnel shape functions per point, then 2
            // nnel derivatives per point. With 4 points and 4 nodes, point 2 has its functions
            // from word 9 and its derivatives from word 29.
            const FView<double> vn = v.vint.at(int64_t{npi} + int64_t{p - 1} * nnel + 1);
            const FView<double> vdn = v.vint.at(int64_t{npi} * (nnel + 1) + int64_t{p - 1} * 2 * nnel + 1);
            double det = 0.0;
            jac(vinv.view(), vdn, v.vcore, det, 0, 2, nnel);
            const double da = v.vint(p) * det;
            // The stride is npimax even for elements with fewer points. With 10 elements and
            // npimax 4, point 2 of element 3 has y at 10 and x at 50.
            const int64_t iy = int64_t{npimax} * (e - 1) + p, ix = int64_t{npimax} * (e - 1 + nelt) + p;
            if (mode == 1) {
                double x = 0.0, y = 0.0;
                for (int32_t n = 1; n <= nnel; ++n) {
                    x += vn(n) * v.vcore(2 * n - 1);
                    y += vn(n) * v.vcore(2 * n);
                }
                v.vycg(iy) = y;
                v.vycg(ix) = x;
                area += da;
                sy += da * y;
                sx += da * x;
            } else {
                // The centre is that of the area, not of the stiffness, so uneven ageing leaves
                // nonzero couplings between mean strain and curvatures, and these must be kept.
                const double dy = v.vycg(iy) - yc, dx = v.vycg(ix) - xc;
                const double kk = (1.0 - s.nu) * point_q(s, v.valpg(iy));
                // The zz increment of the iteration (the step's imposed
                // increment joins the first): the section balances the
                // increments of the imposed forces, so that the totals
                // follow the imposed forces whatever the iteration count.
                const double sz = v.vdcth(int64_t{v.nc} * (e - 1) + 4 * (p - 1) + 4);
                k[0] += da * kk;
                k[1] += da * dy * kk;
                k[2] += da * dx * kk;
                k[3] += da * dy * dy * kk;
                k[4] += da * dx * dy * kk;
                k[5] += da * dx * dx * kk;
                // The axial stress increments already present are subtracted, leaving only the
                // unbalanced part: an imposed 10 with 4 already carried gives a right-hand side of
                // 6.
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
        for (const std::string &line : fformat("(//,10X,'Centre d inertie de la section XC=',E12.5,/,10X,"
                                               "'Centre d inertie de la section YC=',E12.5,//)",
                                               xc, yc))
            wlig("l", line);
        return;
    }

    r[0] += dn;
    r[1] += dmx;
    r[2] += dmy;
    const std::array<double, 3> x = solve_section_increment(k, r, iept, "NEWEFN");

    for (int32_t e = 1; e <= nelt; ++e) {
        const SectionGroup s = group_of(kprop, vprop, kpgre(e));
        if (!in_section(ktype(e), s, true)) continue;
        const int32_t npi = v.kinte(2 * e);
        for (int32_t p = 1; p <= npi; ++p) {
            const int64_t iy = int64_t{npimax} * (e - 1) + p, ix = int64_t{npimax} * (e - 1 + nelt) + p;
            const double ezz = x[0] + x[1] * (v.vycg(iy) - yc) + x[2] * (v.vycg(ix) - xc);
            const double q = point_q(s, v.valpg(iy));
            // Plane-strain stresses of a pure zz strain. The zz term uses the same modulus as the
            // matrix assembly, otherwise the added stresses would not close the balance just
            // solved. For E = 30000 after ageing, nu = 0.2 and ezz = 1e-4, xx and yy gain 0.833
            // and zz gains 3.333.
            const double add[4] = {s.nu * q * ezz, s.nu * q * ezz, 0.0, (1.0 - s.nu) * q * ezz};
            const int64_t o = int64_t{v.nc} * (e - 1) + 4 * (p - 1);
            for (int32_t c = 1; c <= 4; ++c) {
                // Component 3 is the in-plane shear, which an out-of-plane strain does not change
                // in an isotropic material.
                if (c != 3) {
                    v.vdcth(o + c) += add[c - 1];
                    v.vcoel(o + c) += add[c - 1];
                }
            }
            // The slot is overwritten, not accumulated: it holds the strain increment of this call
            // only.
            v.vplas(int64_t{v.np} * (e - 1) + fibre_ezz_slot(4, npimax, plas.npg, p)) = ezz;
        }
    }
}

// Row q + 1 must exist, so mode 1 needs q from 1 to p - 1. With p = 3 and q = 1 the differences
// are t(2) - t(1), t(5) - t(4) and t(8) - t(7).
void calvnmi(FView<double> t, FView<double> out, int32_t p, int32_t q, int32_t mode) {
    if (mode == 0) {
        for (int32_t c = 1; c <= 3; ++c) out(c) = 0.0;
    } else if (mode == 1) {
        for (int32_t c = 1; c <= 3; ++c) out(c) = t(q + 1 + int64_t{p} * (c - 1)) - t(q + int64_t{p} * (c - 1));
    }
}

} // namespace voran
