// Mass matrices and self weight of the flat shells "COT3" and "COQ4".  The
// mass is consistent, rho h N_i N_j on each translation and rho h^3/12
// N_i N_j on theta x and theta y, with the thickness interpolated at the
// points; theta z gets 1e-4 times the smallest other diagonal term (0 in
// module MODE, so that the drilling rotations add no modes there).
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// The mass of nc nodes in the facet frame from the area factor of each
// point (2A w or det J w), the functions N (nc a point) and the nodal
// thicknesses; then the drilling term, global axes, calmas and delivery.
void facet_mass(int nc, int32_t npi, const double *area, FView<double> vn, FView<double> h, double rho,
                const std::array<double, 9> &t, FView<double> m, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int n = 6 * nc;
    double mm[24 * 24] = {};
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t at = int64_t(p - 1) * nc;
        double hp = 0.0;
        for (int i = 1; i <= nc; ++i) hp += vn(at + i) * h(i);
        const double q = rho * hp * area[p - 1], rotary = q * hp * hp / 12.0;
        for (int i = 0; i < nc; ++i)
            for (int j = 0; j < nc; ++j) {
                const double nn = vn(at + i + 1) * vn(at + j + 1);
                for (int c = 0; c < 3; ++c) mm[(6 * i + c) * n + 6 * j + c] += q * nn;
                for (int c = 3; c < 5; ++c) mm[(6 * i + c) * n + 6 * j + c] += rotary * nn;
            }
    }
    double smallest = std::fabs(mm[0]);
    for (int i = 0; i < n; ++i)
        if (i % 6 != 5) smallest = std::min(smallest, std::fabs(mm[i * n + i]));
    const double drilling = modex.keyword == "MODE" ? 0.0 : 1e-4 * smallest;
    for (int i = 0; i < nc; ++i) mm[(6 * i + 5) * n + 6 * i + 5] = drilling;
    flat::deliver_mass(mm, nc, t, m, nrep, krep, vrep);
}

} // namespace

namespace flat {

void deliver_mass(double *m, int nc, const std::array<double, 9> &t, FView<double> vke, int32_t nrep,
                  FView<int32_t> krep, FView<double> vrep) {
    const int n = 6 * nc;
    facet_to_global(m, n, t);
    double total = 0.0;
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j < nc; ++j) total += m[(6 * i) * n + 6 * j];
    calmas.mass = total;
    deliver(m, n, vke, nrep, krep, vrep);
}

} // namespace flat

void mas53(FView<double> m, FView<double> w, FView<double> vn3, FView<double> h, FView<double> vprel,
           FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const flat::Triangle g = flat::triangle(x);
    double area[6];
    for (int32_t p = 1; p <= npi; ++p) area[p - 1] = 2.0 * g.area * w(p);
    facet_mass(3, npi, area, vn3, h, vprel(1), g.t, m, nrep, krep, vrep);
}

void mas54(FView<double> m, FView<double> w, FView<double> xi, FView<double> eta, FView<double> vn4, FView<double> h,
           FView<double> vprel, FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    QuadFrame f;
    cstcq4(x, f);
    double area[4];
    for (int32_t p = 1; p <= npi; ++p) area[p - 1] = flat::quad_point(f, xi(p), eta(p)).detj * w(p);
    facet_mass(4, npi, area, vn4, h, vprel(1), f.t, m, nrep, krep, vrep);
}

void poi53(FView<double> f, FView<double> h, FView<double> x, FView<double> p) {
    const double area = flat::triangle(x).area;
    const double sum = h(1) + h(2) + h(3);
    for (int i = 1; i <= 18; ++i) f(i) = 0.0;
    // The exact integral of N_i h over the triangle: A/12 (2 h_i + h_j + h_k).
    for (int i = 1; i <= 3; ++i)
        for (int c = 1; c <= 3; ++c) f(6 * (i - 1) + c) = area / 12.0 * (sum + h(i)) * p(c);
}

void poi54(FView<double> f, FView<double> h, FView<double> x, FView<double> p) {
    QuadFrame q;
    cstcq4(x, q);
    // det J = A0 + A1 xi + A2 eta from the projected corners.
    const double a0 = flat::quad_point(q, 0.0, 0.0).detj;
    const double a1 = flat::quad_point(q, 1.0, 0.0).detj - a0, a2 = flat::quad_point(q, 0.0, 1.0).detj - a0;
    const double s = h(1) + h(2) + h(3) + h(4);
    const double cxi = -h(1) + h(2) + h(3) - h(4), ceta = -h(1) - h(2) + h(3) + h(4);
    const double cxe = h(1) - h(2) + h(3) - h(4);
    static constexpr double kXi[4] = {-1.0, 1.0, 1.0, -1.0}, kEta[4] = {-1.0, -1.0, 1.0, 1.0};
    for (int i = 1; i <= 24; ++i) f(i) = 0.0;
    // The exact integral of N_i h det J over the reference square.
    for (int i = 0; i < 4; ++i) {
        const double xi = kXi[i], eta = kEta[i];
        const double v = 0.25 * (a0 * s + (a0 * (xi * cxi + eta * ceta) + a1 * (xi * s + cxi) + a2 * (eta * s + ceta)) / 3.0 +
                                 (a0 * xi * eta * cxe + a1 * (eta * cxe + xi * eta * ceta) + a2 * (xi * cxe + xi * eta * cxi)) /
                                     9.0);
        for (int c = 1; c <= 3; ++c) f(6 * i + c) = v * p(c);
    }
}

} // namespace voran
