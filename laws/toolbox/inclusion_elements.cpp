// Linear inclusions at element level: the residual of one toolbox
// reinforcement line in the residual passes of DUVU (rscast) and the
// inclusions' stresses taken out of and put back into an element's stresses
// around an increment's iterations (rnfelm, options 543 and 544).
//
// The stress of an inclusion of axial stress q along n is q n n, in the
// stress-vector order (2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz).
#include "laws/toolbox/inclusion_geometry.hpp"
#include "laws/toolbox/toolbox.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

using inclusion::kDegree;
// Room of the point-stress table of a line.
constexpr int32_t kPointStresses = 5000;

// Adds q n n to the point's stresses s (2 NDIM values; in 2D xx, yy, xy
// only), n of the angles theta and phi in degrees.
void add_inclusion_stress(FView<double> s, double q, double theta, double phi, int32_t ndim) {
    const double t = theta * kDegree, p = phi * kDegree;
    if (ndim == 2) {
        const double c = std::cos(t), si = std::sin(t);
        s(1) += q * c * c;
        s(2) += q * si * si;
        s(3) += q * si * c;
        return;
    }
    const double n1 = std::cos(t) * std::cos(p), n2 = std::sin(t) * std::cos(p), n3 = std::sin(p);
    s(1) += q * n1 * n1;
    s(2) += q * n2 * n2;
    s(3) += q * n3 * n3;
    s(4) += q * n1 * n2;
    s(5) += q * n2 * n3;
    s(6) += q * n1 * n3;
}

struct LineLists {
    std::array<double, 40> p{}, g{}, unused{};
};

LineLists line_lists(FView<int32_t> kprop, FView<double> vprop, int32_t line) {
    LineLists l;
    par000(kprop, vprop, FView<double>(l.p.data(), 40), FView<double>(l.g.data(), 40),
           FView<double>(l.unused.data(), 40), 3, line);
    return l;
}

// theta, phi, E of a line at shape-function offset `offset`.
std::array<double, 3> line_direction(LineLists &l, FView<double> vcore, FView<double> vn, int32_t offset,
                                     int32_t ndim, int32_t nnel, int32_t nat) {
    double x = 0.0, y = 0.0, z = 0.0;
    calxyz(vcore, vn, offset, x, y, z, ndim, nnel);
    std::array<double, 3> out{};
    rnfloc(FView<double>(l.p.data(), 40), FView<double>(l.g.data(), 40), x, y, z, FView<double>(out.data(), 3), nat);
    return out;
}

} // namespace

void rscast(FView<int32_t> kprop, FView<int32_t>, FView<double> vprop, FView<double> vpree, FView<double> vcore,
            FView<double> vint, FView<double>, FView<double> vnoli, FView<double> work, FView<double> vdle,
            int32_t ndim, int32_t k, int32_t nnel, int32_t ndle, int32_t npg, int32_t nrep, FView<int32_t> krep,
            FView<double> vrep, int32_t icod) {
    for (int32_t i = 1; i <= ndle; ++i) work(i) = 0.0;
    const int32_t c = cont.nsig;
    if (c > kPointStresses) ertblo("RSCAST", "SIG", c, kPointStresses);
    FArray<double> t(kPointStresses);
    t.fill(0.0);
    const int32_t nat = ndim == 2 ? kprop(2) : 4;
    const int32_t stride = 2 * ndim;
    const FView<double> w = vint, vn = vint.at(npg + 1), vdn = vint.at(npg + int64_t{npg} * nnel + 1);
    if (icod != 50) {
        int32_t iplas = 0;
        FArray<double> plastic(std::max(npg, 1));
        plastic.fill(0.0);
        ctcast(vcore, vnoli, vdle, vn, vdn, vprop, kprop, ndim, k, nnel, npg, iplas, plastic.view());
        if (icod == 54) return;
        const int32_t imet = plas.imet;
        if ((imet == 1 && iplas != 0) || imet == 2) {
            LineLists lists = line_lists(kprop, vprop, k);
            for (int32_t p = 1; p <= npg; ++p) {
                const std::array<double, 3> dir = line_direction(lists, vcore, vn, (p - 1) * nnel, ndim, nnel, nat);
                // The force the line could not carry (the plastic strain of the
                // update times the modulus, for a brittle line the released
                // stress), or under the tangent method the whole line stress.
                double q = plastic(p) * dir[2];
                if (imet == 2) {
                    std::array<double, 99> s{};
                    int32_t ioff = 0;
                    var000(kprop, FView<double>(), vnoli, p, FView<double>(s.data(), 99), 3, k, ioff, 0);
                    q = s[0];
                }
                add_inclusion_stress(t.at(int64_t(p - 1) * stride + 1), q, dir[0], dir[1], ndim);
            }
        }
    }
    if (ndim == 3)
        sigiso(work, vcore, w, vn, vdn, t.view(), ndle, 3, 6, 6, nnel, npg);
    else if (nat == 2)
        sigaxi(work, vcore, w, vn, vdn, t.view(), ndle, 2, 4, 4, nnel, npg);
    else
        sigiso(work, vcore, w, vn, vdn, t.view(), ndle, 2, 4, 3, nnel, npg);
    if (ndim == 2 && nat == 3)
        for (int32_t i = 1; i <= ndle; ++i) work(i) *= vpree(1);
    if (nrep != 0) tradep(work, ndim, ndim, 1, nrep, krep, vrep);
    // sigiso and sigaxi give minus the integral.
    for (int32_t i = 1; i <= ndle; ++i) work(i) = -work(i);
}

void rnfelm(FView<int32_t> kprop, FView<double> vprop, FView<double> vcore, FView<double> vint, FView<double> sig,
            FView<double> state, int32_t ndim, int32_t nnel, int32_t npi, int32_t icod) {
    const double mode = icod == 543 ? -1.0 : icod == 544 ? 1.0 : 0.0;
    const int32_t nat = ndim == 3 ? 4 : kprop(2);
    const int32_t imod = kprop(1);
    int32_t nf = 0;
    if (imod == 43) nf = static_cast<int32_t>(vprop(7));
    else if (imod == 10000) nf = kprop(13);
    if (nf <= 0) return;
    const int32_t stride = 2 * ndim;
    const FView<double> vn = vint.at(npi + 1);
    // One leading value, then theta, phi, E of every line or family.
    FArray<double> table(1 + 3 * int64_t{std::max(nf, 2)});
    for (int32_t j = 1; j <= npi; ++j) {
        table.fill(0.0);
        const int32_t offset = (j - 1) * nnel;
        if (imod == 43) calren(vcore, vprop, kprop, vn, table.view(), offset, ndim, nnel);
        for (int32_t i = 1; i <= nf; ++i) {
            double f = 0.0;
            int64_t at = 3 * int64_t(i - 1) + 2;
            if (imod == 43) {
                // The model's table holds two families.
                at = 3 * int64_t(std::min(i, 2) - 1) + 2;
                f = mode * state(2 * int64_t{cont.nsig} + j + 2 * int64_t(i - 1) * plas.npg);
            } else {
                LineLists lists = line_lists(kprop, vprop, i);
                const std::array<double, 3> dir = line_direction(lists, vcore, vn, offset, ndim, nnel, nat);
                for (int32_t m = 0; m < 3; ++m) table(at + m) = dir[std::size_t(m)];
                std::array<double, 99> s{};
                int32_t ioff = 0;
                var000(kprop, FView<double>(), state, j, FView<double>(s.data(), 99), 3, i, ioff, 0);
                f = mode * s[0];
            }
            add_inclusion_stress(sig.at(int64_t(j - 1) * stride + 1), f, table(at), table(at + 1), ndim);
        }
    }
}

} // namespace voran
