// The flutter search of module ZEZE (option CRT) and the self-excited
// forces that the spectral response shares with it.
//
// In modal coordinates q, the free motion of the deck under self-excited
// forces is M q'' + (C - A) q' + (K - B) q = 0, with M = I, K = diag(lambda),
// C = diag(2 xi omega) and A, B the aeroelastic damping and stiffness of the
// beams projected on the modes.  A root p of det(p^2 M + p (C - A) + K - B)
// = 0 has Re(p) / Im(p) < 0 while the mode is damped; the critical speed is
// where it changes sign.  The roots are found mode by mode by a secant
// iteration started at p = i omega_i, for trial speeds U at 1000 m height.
//
// Self-excited forces of a beam of length L and width B, in the wind speed
// Ueff across its section, at reduced frequency K = B omega / Ueff, with
// q = RHO B / 4 and the flutter derivatives at reduced speed 2 pi U / (B omega):
//   damping   (K q Ueff L)   [P1 P5 P2 B; H5 H1 H2 B; A5 B A1 B A2 B^2]
//   stiffness (K^2 q Ueff^2 L) [P4/B P6/B P3; H6/B H4/B H3; A6 A4 A3 B]
// on the motions (v, w, rotation about the beam axis) of each end, rows the
// drag, the lift and the moment.
#include "modules/wind/zeze.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "modules/dynamics/mode.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr double kPi = 3.141592654;
// Single-precision constants as the search uses them.
constexpr double kFirstDamping = static_cast<double>(0.01f);
constexpr double kTolerance = static_cast<double>(1e-6f);
constexpr double kTinyPivot = static_cast<double>(1e-20f);
// The end code of a search that does not converge: its earlier results
// stand on the listing.
constexpr int32_t kNoConvergenceCode = 200;

// The equation of local degree of freedom k (1 to 12) of beam e: its ends'
// six degrees of freedom in node order, 0 when the degree is not free.
int32_t beam_equation(int32_t e, int32_t k) {
    const int32_t node = model::knte(model::kpnte(e) + (k - 1) / 6);
    return model::kneq(int64_t{model::kdlnc(node)} + (k - 1) % 6 + 1);
}

// R = four copies of the element frame T on the diagonal (T(j, k) the
// global component k of local axis j).
void frame_blocks(int32_t e, FView<double> r) {
    for (int64_t k = 1; k <= 144; ++k) r(k) = 0.0;
    const FView<double> frame = zeze_m::vcosdi.at(9 * int64_t{e - 1} + 1);
    for (int32_t b = 0; b < 4; ++b)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k) r(3 * b + j, 3 * b + k, 12) = frame(3 * (j - 1) + k);
}

// Adds the 12 x 12 matrix g of beam e to the skyline matrix a.
void assemble_beam(int32_t e, FView<double> g, const SkylineMatrix &a) {
    for (int32_t r = 1; r <= 12; ++r) {
        const int32_t i = beam_equation(e, r);
        if (i <= 0) continue;
        for (int32_t c = 1; c <= 12; ++c) {
            const int32_t j = beam_equation(e, c);
            if (j > 0) add_skyline_term(a, model::kld.view(), i, j, g(r, c, 12));
        }
    }
}

// The slope of the last segment of every derivative table of group g: the
// limit of value / Vred as Vred grows without bound.
void last_slopes(int32_t g, FView<double> values) {
    const int32_t iflut = profi.iflut;
    for (int32_t k = 1; k <= 18; ++k) {
        const FView<double> t = zeze_m::vflut.at(2 * int64_t{iflut} * (18 * (g - 1) + k - 1) + 1);
        values(k) = (t(2 * iflut) - t(2 * iflut - 2)) / (t(2 * iflut - 1) - t(2 * iflut - 3));
    }
}

// The flutter determinant at p, and the secant search of a mode at the
// speeds in vvtsn: the root p1 it ends on.
struct Flutter {
    int32_t nvalp;
    SkylineMatrix damping, stiffness;

    Complex determinant(Complex p) const {
        using namespace zeze_m;
        effacer(vaagen.view(), nvalp);
        effacer(vbagen.view(), nvalp);
        effacerc(vmtrav.view(), nvalp, nvalp);
        assema(p.imag(), damping, stiffness);
        const int32_t neq = reso.neq;
        prodmat2(vecpr.view(), vkgda.view(), vkgsa.view(), vkgia.view(), model::kld.view(), khj.view(),
                 vaagen.view(), nvalp, neq, vtemp.view(), klj.view());
        prodmat2(vecpr.view(), vkgdb.view(), vkgsb.view(), vkgib.view(), model::kld.view(), khj.view(),
                 vbagen.view(), nvalp, neq, vtemp.view(), klj.view());
        matflt(vmgen.view(), vkgen.view(), vcgen.view(), vaagen.view(), vbagen.view(), p, vmtrav.view(), nvalp);
        Complex det;
        caldet(vmtrav.view(), nvalp, ktrav2.view(), det);
        return det;
    }

    Complex root(double omega) const {
        Complex p0(-kFirstDamping * omega, omega), p1(0.0, omega);
        for (int32_t it = 1;; ++it) {
            const Complex det0 = determinant(p0), det1 = determinant(p1);
            fwrite(eclav.screen, "(5X,'Iteration:',I3,2X,'Determinant: ',E13.6,2X,'Frequence: ',E13.6)", it,
                   std::abs(det1), p1.imag() / (2.0 * kPi));
            const Complex p2 = smith_divide(p1 * det0 - p0 * det1, det0 - det1);
            // Both parts: a step that keeps the frequency may still move
            // the damping.
            if (std::fabs(p1.imag() - p2.imag()) <= kTolerance && std::fabs(p1.real() - p2.real()) <= kTolerance)
                return p1;
            if (it + 1 > vcrt.itmax) {
                stop_at_once(fformat("(/5X,'IL N''Y A PAS EU DE CONVERGENCE APRES',I4,' ITERATIONS')", it + 1),
                             kNoConvergenceCode);
            }
            p0 = p1;
            p1 = p2;
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The modes and the skyline columns.

void read_modes(std::string_view routine, int32_t &iunit, int32_t nvalp) {
    const int32_t neq = reso.neq;
    std::vector<unsigned char> bytes;
    io_rewind(iunit);
    double mass = 0.0;
    if (io_read_record(iunit, bytes) != IO_OK || !BigEndianReader(bytes, iunit).get_r8(mass)) msg400(routine, iunit, 4);
    if (io_read_record(iunit, bytes) != IO_OK) msg400(routine, iunit, 4);
    // MODE writes each vector with the model's NEQ values: a record of
    // another length comes from another model.
    for (int32_t m = 1; m <= nvalp; ++m) {
        if (io_read_record(iunit, bytes) != IO_OK || !BigEndianReader(bytes, iunit).get_r8(zeze_m::valp(m)))
            msg400(routine, iunit, 4);
        if (io_read_record(iunit, bytes) != IO_OK || bytes.size() != 8 * static_cast<std::size_t>(neq))
            msg400(routine, iunit, 4);
        BigEndianReader r(bytes, iunit);
        for (int32_t i = 1; i <= neq; ++i) r.get_r8(zeze_m::vecpr.view()(i, m, neq));
        lecmod(zeze_m::vtrav.view(), neq, iunit);
    }
    ficclo(iunit);
    iunit = 0;
}

void refuse_negative_eigenvalues(std::string_view routine, int32_t nvalp) {
    for (int32_t m = 1; m <= nvalp; ++m)
        if (!(zeze_m::valp(m) >= 0.0))
            refuse_real_value(routine, "VALP(" + std::to_string(m) + ")", zeze_m::valp(m));
}

// ---------------------------------------------------------------------------
// The search.

void calflot(int32_t &iunit, int32_t nvalp) {
    using namespace zeze_m;
    read_modes("CALFLOT", iunit, nvalp);
    refuse_negative_eigenvalues("CALFLOT", nvalp);
    column_heights();
    const double steps = std::fabs((vcrt.umax - vcrt.umin) / vcrt.udelta);
    const int32_t nspeed = steps < 2147483647.0 ? static_cast<int32_t>(steps) : 0;

    for (auto *a : {&vmgen, &vkgen, &vcgen}) effacer(a->view(), nvalp);
    for (int32_t i = 1; i <= nvalp; ++i) {
        vmgen.view()(i, i, nvalp) = 1.0;
        vkgen.view()(i, i, nvalp) = valp(i);
    }
    amorgen(vcgen.view(), valp.view(), vamor.view(), nvalp);

    wlig("e", " ");
    wlig("e", "  Calcul des vitesses critiques de flottement");
    wlig("e", " ");
    const Flutter search{nvalp,
                         {vkgda.view(), vkgsa.view(), vkgia.view()},
                         {vkgdb.view(), vkgsb.view(), vkgib.view()}};
    const int32_t lu = esexe.listing_unit, indref = profi.indref;
    for (int32_t i = 1; i <= nvalp; ++i) {
        const double omega = std::sqrt(valp(i));
        fwrite(lu, "(//,5X,'MODE NUMERO :',I4,/,5X,'FREQUENCE',F10.4)", i, omega / (2.0 * kPi));
        fwrite(lu, "(/,5X,'VIT. DU VENT AU NOEUD',I3,5X,'AMORTISSEMENT',10X,'FREQUENCE',/)", indref);
        double u = vcrt.umin;
        for (int32_t j = 1; j <= nspeed; ++j) {
            calvit(velev.view(), vturb.view(), vvtsn.view(), vvtsp.view(), ktytrb.view(), model::knte.view(),
                   model::kpnte.view(), 0, u, 1000.0);
            fwrite(eclav.screen, "(3X,'Mode:',I3,2X,'Vitesse: ',F7.3,/)", i, vvtsn(indref));
            const Complex p1 = search.root(omega);
            fwrite(eclav.screen, "(60X,'CONVERGENCE')");
            fwrite(lu, "(12X,F11.4,10X,F13.6,10X,F13.6)", vvtsn(indref), p1.real() / p1.imag(),
                   p1.imag() / (2.0 * kPi));
            u += vcrt.udelta;
        }
    }
}

// ---------------------------------------------------------------------------
// The self-excited forces.

void assema(double omega, const SkylineMatrix &damping, const SkylineMatrix &stiffness) {
    using namespace zeze_m;
    clear_skyline(damping);
    clear_skyline(stiffness);
    FArray<double> derivatives(18), r(144), local_c(144), local_s(144), global_c(144), global_s(144);
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        const int32_t g = model::kpgre(e);
        const double b = vlarg(g), u = vvtsp(e), l = vlong(e);
        const double ay = vaerop(16 * int64_t{e - 1} + 9), az = vaerop(16 * int64_t{e - 1} + 10);
        const double ueff = std::sqrt((ay * ay + az * az) * (u * u));
        // No wind across the section: no self-excited force.
        if (ueff == 0.0) continue;
        const double k = b * omega / ueff;
        const double q = vent.rho * 0.25 * b;
        double c = k * q * ueff * l, s = k * k * q * (ueff * ueff) * l;
        if (omega == 0.0) {
            // The limits as omega -> 0 of the tables extended beyond their
            // last point: c P = (c Vred)(P / Vred) -> 2 pi U q L times the
            // last slope; s P, of order omega, vanishes.
            c = 2.0 * kPi * u * q * l;
            s = 0.0;
            last_slopes(g, derivatives.view());
        } else {
            calscan(vflut.view(), derivatives.view(), 2.0 * kPi * u / (b * omega), profi.iflut, g);
        }
        auto d = [&](char family, int32_t index) {
            const int32_t first = family == 'A' ? 0 : family == 'H' ? 6 : 12;
            return derivatives(first + index);
        };
        // Rows v, w, theta_x against columns v, w, theta_x.
        const double cb[3][3] = {{d('P', 1), d('P', 5), d('P', 2) * b},
                                 {d('H', 5), d('H', 1), d('H', 2) * b},
                                 {d('A', 5) * b, d('A', 1) * b, d('A', 2) * b * b}};
        const double sb[3][3] = {{d('P', 4) / b, d('P', 6) / b, d('P', 3)},
                                 {d('H', 6) / b, d('H', 4) / b, d('H', 3)},
                                 {d('A', 6), d('A', 4), d('A', 3) * b}};
        local_c.fill(0.0);
        local_s.fill(0.0);
        for (int32_t end = 0; end < 2; ++end)
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j) {
                    local_c.view()(6 * end + 2 + i, 6 * end + 2 + j, 12) = cb[i][j] * c;
                    local_s.view()(6 * end + 2 + i, 6 * end + 2 + j, 12) = sb[i][j] * s;
                }
        frame_blocks(e, r.view());
        global_c.fill(0.0);
        global_s.fill(0.0);
        prodmat(r.view(), local_c.view(), global_c.view(), 12, 12);
        prodmat(r.view(), local_s.view(), global_s.view(), 12, 12);
        assemble_beam(e, global_c.view(), damping);
        assemble_beam(e, global_s.view(), stiffness);
    }
}

void calscan(FView<double> vflut, FView<double> values, double vred, int32_t iflut, int32_t g) {
    std::vector<double> x(static_cast<std::size_t>(iflut)), y(static_cast<std::size_t>(iflut));
    for (int32_t k = 1; k <= 18; ++k) {
        const FView<double> t = vflut.at(2 * int64_t{iflut} * (18 * (g - 1) + k - 1) + 1);
        for (int32_t p = 1; p <= iflut; ++p) {
            x[std::size_t(p - 1)] = t(2 * p - 1);
            y[std::size_t(p - 1)] = t(2 * p);
        }
        interp2(FView<double>(x.data(), iflut), FView<double>(y.data(), iflut), vred, iflut, values(k));
    }
}

// A table whose abscissae do not ascend may hold no interval for x: the
// value is then 0.
void interp2(FView<double> x, FView<double> y, double xv, int32_t n, double &value) {
    if (xv < x(1)) {
        value = xv * (y(1) / x(1));
        return;
    }
    if (xv > x(n)) {
        value = y(n) + (xv - x(n)) * (y(n) - y(n - 1)) / (x(n) - x(n - 1));
        return;
    }
    value = 0.0;
    for (int32_t i = 1; i < n; ++i)
        if (x(i) <= xv && xv <= x(i + 1)) {
            value = y(i) + (xv - x(i)) * (y(i + 1) - y(i)) / (x(i + 1) - x(i));
            return;
        }
}

void prodmat(FView<double> r, FView<double> a, FView<double> g, int32_t n, int32_t m) {
    // W = A R (m x n), then G += R^T W.
    FArray<double> work(int64_t{m} * n);
    const FView<double> w = work.view();
    work.fill(0.0);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t k = 1; k <= m; ++k) {
            const double rkj = r(k, j, m);
            if (rkj == 0.0) continue;
            for (int32_t i = 1; i <= m; ++i) w(i, j, m) += a(i, k, m) * rkj;
        }
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) {
            double sum = 0.0;
            for (int32_t k = 1; k <= m; ++k) sum += r(k, i, m) * w(k, j, m);
            g(i, j, n) += sum;
        }
}

// ---------------------------------------------------------------------------
// Complex matrices.

void matflt(FView<double> m, FView<double> k, FView<double> c, FView<double> a, FView<double> b, Complex p,
            FView<double> z, int32_t n) {
    const Complex p2 = p * p;
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i)
            set_centry(z, i, j, n,
                       p2 * m(i, j, n) + p * (c(i, j, n) - a(i, j, n)) + Complex(k(i, j, n) - b(i, j, n), 0.0));
}

void callu(FView<double> z, int32_t n, int32_t ld, FView<int32_t> indx, Complex &d, int32_t &flag) {
    auto at = [&](int32_t i, int32_t j) { return centry(z, i, j, ld); };
    auto put = [&](int32_t i, int32_t j, Complex v) { set_centry(z, i, j, ld, v); };
    std::vector<double> scale(static_cast<std::size_t>(n) + 1);
    d = Complex(1.0, 0.0);
    flag = 1;
    for (int32_t i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int32_t j = 1; j <= n; ++j) big = std::max(big, std::abs(at(i, j)));
        if (big == 0.0) {
            flag = -1;
            return;
        }
        scale[std::size_t(i)] = 1.0 / big;
    }
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i < j; ++i) {
            Complex sum = at(i, j);
            for (int32_t k = 1; k < i; ++k) sum -= at(i, k) * at(k, j);
            put(i, j, sum);
        }
        double big = 0.0;
        int32_t imax = j;
        for (int32_t i = j; i <= n; ++i) {
            Complex sum = at(i, j);
            for (int32_t k = 1; k < j; ++k) sum -= at(i, k) * at(k, j);
            put(i, j, sum);
            const double merit = scale[std::size_t(i)] * std::abs(sum);
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }
        if (j != imax) {
            for (int32_t k = 1; k <= n; ++k) {
                const Complex t = at(imax, k);
                put(imax, k, at(j, k));
                put(j, k, t);
            }
            d = -d;
            scale[std::size_t(imax)] = scale[std::size_t(j)];
        }
        indx(j) = imax;
        if (at(j, j) == Complex(0.0, 0.0)) put(j, j, Complex(kTinyPivot, kTinyPivot));
        if (j < n) {
            const Complex inverse = smith_divide(Complex(1.0, 0.0), at(j, j));
            for (int32_t i = j + 1; i <= n; ++i) put(i, j, at(i, j) * inverse);
        }
    }
}

void caldet(FView<double> z, int32_t n, FView<int32_t> indx, Complex &det) {
    Complex d;
    int32_t flag = 0;
    callu(z, n, n, indx, d, flag);
    if (flag == -1) {
        det = Complex(0.0, 0.0);
        return;
    }
    det = d;
    for (int32_t i = 1; i <= n; ++i) det *= centry(z, i, i, n);
}

void sustinv(FView<double> z, int32_t n, int32_t ld, FView<int32_t> indx, FView<double> b) {
    auto bv = [&](int32_t i) { return Complex(b(2 * i - 1), b(2 * i)); };
    auto put = [&](int32_t i, Complex v) {
        b(2 * i - 1) = v.real();
        b(2 * i) = v.imag();
    };
    int32_t first = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t ip = indx(i);
        Complex sum = bv(ip);
        put(ip, bv(i));
        if (first != 0) {
            for (int32_t j = first; j < i; ++j) sum -= centry(z, i, j, ld) * bv(j);
        } else if (sum != Complex(0.0, 0.0)) {
            first = i;
        }
        put(i, sum);
    }
    for (int32_t i = n; i >= 1; --i) {
        Complex sum = bv(i);
        for (int32_t j = i + 1; j <= n; ++j) sum -= centry(z, i, j, ld) * bv(j);
        put(i, smith_divide(sum, centry(z, i, i, ld)));
    }
}

} // namespace voran
