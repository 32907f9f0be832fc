// The buffeting load matrix D of module ZEZE: the quasi-steady forces of
// the turbulence (u, v, w in wind axes) on the beams, f = D t, with t the
// turbulence vector on the equations of the nodes' translations (the
// translation d of node n carries component d), stored on the skyline
// profile of the model (diagonal, upper triangle by columns, lower by rows).
//
// Per beam, with P(i, j) the cosine of wind axis i and element axis j, the
// wind across the section gives F = P12^2 + P13^2 of the dynamic pressure;
// the turbulence changes F and the angle of incidence, so each coefficient
// C (Ct, Cn, Cm with slopes DC) gives the force derivatives
//   g_u = 2 C F, g_v = 2 C av + DC F dv, g_w = 2 C aw + DC F dw,
// times H = RHO B U chi^2 / 8 (the half of each end's turbulence), with chi^2
// the squared aerodynamic admittance.  The forces are lumped on the ends:
// L g(Ct), L g(Cn), B L g(Cm), L^2 g(Cn) / 12, L^2 g(Ct) / 12 on the local
// force and moment components 2 to 6 of both ends.
#include "modules/wind/zeze.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// Words of the aerodynamic record of beam e.
double aero(int32_t e, int32_t word) { return zeze_m::vaerop(16 * int64_t{e - 1} + word); }
// P(i, j): wind axis i on element axis j.
double cosine(int32_t e, int32_t i, int32_t j) { return aero(e, 8 + 3 * (i - 1) + (j - 1)); }

bool wind_across(int32_t e) { return cosine(e, 1, 2) > 0.0; }

// Adds beam e, with squared admittance chi2, to D.
void buffeting_element(int32_t e, double chi2, const SkylineMatrix &dm) {
    using namespace zeze_m;
    const double p12 = cosine(e, 1, 2), p13 = cosine(e, 1, 3);
    const double f = p12 * p12 + p13 * p13;
    const double ratio = p13 / p12;
    const double ef = 1.0 / (1.0 + ratio * ratio);
    const double dv = (cosine(e, 2, 3) / p12 - p13 * cosine(e, 2, 2) / (p12 * p12)) * ef;
    const double dw = (cosine(e, 3, 3) / p12 - p13 * cosine(e, 3, 2) / (p12 * p12)) * ef;
    const double av = cosine(e, 2, 3) * p13 + cosine(e, 2, 2) * p12;
    const double aw = p12 * cosine(e, 3, 2) + p13 * cosine(e, 3, 3);
    // g[c][m]: coefficient c (Ct, Cn, Cm), turbulence component m (u, v, w).
    std::array<std::array<double, 3>, 3> g{};
    for (int32_t c = 0; c < 3; ++c) {
        const double coef = aero(e, 2 + c), slope = aero(e, 5 + c);
        g[c] = {2.0 * coef * f, 2.0 * coef * av + slope * f * dv, 2.0 * coef * aw + slope * f * dw};
    }
    const int32_t group = model::kpgre(e);
    const double b = vlarg(group), u = vvtsp(e), l = vlong(e);
    const double h = 0.25 * vent.rho * b * u * 0.5 * chi2;

    // Local rows 2 to 6 (and 8 to 12) against the turbulence columns 1 to 3
    // (and 7 to 9), rotated to global axes: A' = R A.
    const FView<double> frame = vcosdi.at(9 * int64_t{e - 1} + 1);
    auto axis = [&](int32_t i, int32_t k) { return frame(3 * (k - 1) + i); }; // component i of axis k
    for (int32_t m = 1; m <= 3; ++m) {
        const double force[3] = {0.0, g[0][std::size_t(m - 1)] * l * h, g[1][std::size_t(m - 1)] * l * h};
        const double moment[3] = {g[2][std::size_t(m - 1)] * l * h * b, g[1][std::size_t(m - 1)] * l * l * h / 12.0,
                                  g[0][std::size_t(m - 1)] * l * l * h / 12.0};
        double global[6];
        for (int32_t i = 1; i <= 3; ++i) {
            global[i - 1] = 0.0;
            global[i + 2] = 0.0;
            for (int32_t k = 1; k <= 3; ++k) {
                global[i - 1] += axis(i, k) * force[k - 1];
                global[i + 2] += axis(i, k) * moment[k - 1];
            }
        }
        for (int32_t row_end = 0; row_end < 2; ++row_end) {
            const int32_t row_node = model::knte(model::kpnte(e) + row_end);
            for (int32_t col_end = 0; col_end < 2; ++col_end) {
                const int32_t col_node = model::knte(model::kpnte(e) + col_end);
                const int32_t s = model::kneq(int64_t{model::kdlnc(col_node)} + m);
                if (s <= 0) continue;
                for (int32_t i = 1; i <= 6; ++i) {
                    const int32_t r = model::kneq(int64_t{model::kdlnc(row_node)} + i);
                    if (r > 0) add_skyline_term(dm, model::kld.view(), r, s, global[i - 1]);
                }
            }
        }
    }
}

void start_assembly(const SkylineMatrix &dm) {
    clear_skyline(dm);
    const int32_t neq = reso.neq;
    if (neq < 1) return;
    zeze_m::khj(1) = 0;
    for (int32_t j = 2; j <= neq; ++j) zeze_m::khj(j) = static_cast<int32_t>(model::kld(j + 1) - model::kld(j));
}

} // namespace

void assemd(double n, const SkylineMatrix &dm) {
    start_assembly(dm);
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        if (!wind_across(e)) continue;
        double chi2 = 1.0;
        if (spec.iadmt == 2) {
            chi2 = admidav(n, zeze_m::vvtsp(e), zeze_m::vlarg(model::kpgre(e)));
        } else if (spec.iadmt != 1) {
            const std::string line = fformat("('TYPE DE FONCTION D''ADMITTANCE',I4,' NON-DEFINIE')", spec.iadmt)[0];
            io_write_line(0, line);
            stop_at_once({}, 1001);
        }
        buffeting_element(e, chi2, dm);
    }
}

void assemdt(FView<int32_t> elements, int32_t count, const SkylineMatrix &dm) {
    start_assembly(dm);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t e = elements(k);
        if (wind_across(e)) buffeting_element(e, 1.0, dm);
    }
}

void prodvct(FView<double> v, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
             FView<double> out, int32_t neq) {
    for (int32_t r = 1; r <= neq; ++r) out(r) = 0.0;
    for (int32_t c = 1; c <= neq; ++c) {
        if (v(c) == 0.0) continue;
        for (int32_t r = c - khj(c); r <= c + klj(c); ++r) out(r) += skyline_term(dm, kld, khj, r, c) * v(c);
    }
}

namespace {

// out = A D, or A D^T when `transposed`: column c of the product gathers
// the columns r of A on column c (row c) of D, over the band of c.
void complex_times_band(FView<double> a, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj,
                        FView<int32_t> klj, FView<double> out, int32_t m, int32_t neq, bool transposed) {
    effacerc(out, m, neq);
    for (int32_t c = 1; c <= neq; ++c)
        for (int32_t r = c - khj(c); r <= c + klj(c); ++r) {
            const double d = transposed ? skyline_term(dm, kld, khj, c, r) : skyline_term(dm, kld, khj, r, c);
            if (d == 0.0) continue;
            for (int32_t j = 1; j <= m; ++j) set_centry(out, j, c, m, centry(out, j, c, m) + centry(a, j, r, m) * d);
        }
}

} // namespace

void prodmat3(FView<double> a, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
              FView<double> out, int32_t m, int32_t neq) {
    complex_times_band(a, dm, kld, khj, klj, out, m, neq, false);
}

void prodmat4(FView<double> a, const SkylineMatrix &dm, FView<int64_t> kld, FView<int32_t> khj, FView<int32_t> klj,
              FView<double> out, int32_t m, int32_t neq) {
    complex_times_band(a, dm, kld, khj, klj, out, m, neq, true);
}

} // namespace voran
