// The static equivalent wind of module ZEZE, computed by every option: per
// beam the angle of incidence of the mean wind on its section, the
// aerodynamic coefficients of its group at that angle, and the nodal loads
// of the wind on the beam in global axes, printed and written to
// "zeze_vent.bin" (one record of 6 NNT reals: FX1, FX2, FX3, MX1, MX2, MX3
// node after node).
//
// Per beam e, record vaerop(16 (e - 1) + 1 ...): the angle (degrees), Ct,
// Cn, Cm, their slopes per radian, then P(i, j) at word 7 + 3 (i - 1) + j,
// the projection of wind axis i on local axis j.  Ct gives the force along
// local y, Cn along local z and Cm the moment about the beam axis, each per
// unit length: f = C (B RHO U^2 / 2) w, the moment with B^2 in place of B,
// w = P(1, 2)^2 + P(1, 3)^2 the part of the dynamic pressure across the beam.
#include "modules/wind/zeze.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/run_files.hpp"
#include "modules/linear/line.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr int32_t kForcesUnit = 100;
const std::string kForcesFile = "zeze_vent.bin";
// Degrees per radian as the angles of the tables are turned (a 4-byte real).
constexpr double kDegreesPerRadian = 57.295780181884766;

// Angle of incidence: the direction of the mean wind in the section plane
// (local y, z), within (-90, 90); 90 when the wind has no y component.
double incidence(double p12, double p13) {
    return p12 == 0.0 ? 90.0 : std::atan(p13 / p12) * 180.0 / 3.141592654;
}

// "OK  " when the angle lies within the Ct table of the group, "PARA" or
// "EXED" (with a line on the screen) otherwise.
std::string angle_test(int32_t e, double alpha, double p12, double first, double last) {
    if (p12 == 0.0) return first <= 90.0 && 90.0 <= last ? "OK  " : "PARA";
    if (first <= alpha && alpha <= last) return "OK  ";
    fwrite(eclav.screen,
           "(5X,'ANGLE D''INCIDENCE TROP GRAND DANS LA POUTRE"
           "                                                                \"',I3,'\"')",
           e);
    return "EXED";
}

void print_title() {
    fwrite(esexe.listing_unit, "(//,5X,'COEFFICIENTS AERODYNAMIQUES DE CHAQUE POUTRE',/,5X,44('-'),///,1X,"
                               "'POUTRE   ANGLE   TEST      CT       CN         CM',"
                               "'        DCT       DCN       DCM     LARGEUR   VITESSE',/)");
}

void print_forces() {
    const int32_t lu = esexe.listing_unit;
    fwrite(lu, "(//,5X,'FORCES STATIQUES EQUIVALENTES',/,5X,29('-'),//)");
    fwrite(lu, "(/,5X,'NOEUD     FX1          FX2          FX3          MX1','          MX2          MX3',/)");
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const FView<double> f = zeze_m::vfstat.at(6 * int64_t{n - 1} + 1);
        fwrite(lu, "(3X,I4,3X,E12.5,5(1X,E12.5))", n, f(1), f(2), f(3), f(4), f(5), f(6));
    }
}

// The table of group g for interp1: per point the angle and the value of
// Ct, then the values of Cn and Cm at the same rank.
void group_table(int32_t g, FArray2<double> &table) {
    const int32_t iaero = profi.iaero;
    for (int32_t c = 1; c <= 3; ++c) {
        const FView<double> t = zeze_m::vaero.at(2 * int64_t{iaero} * (3 * (g - 1) + c - 1) + 1);
        for (int32_t k = 1; k <= iaero; ++k) {
            if (c == 1) table(k, 1) = t(2 * k - 1);
            table(k, c + 1) = t(2 * k);
        }
    }
}

} // namespace

void calstat(const WindAxes &dvent) {
    open_side_file("CALSTAT", kForcesUnit, kForcesFile, true);
    zeze_m::vfstat.fill(0.0);
    calvit(zeze_m::velev.view(), zeze_m::vturb.view(), zeze_m::vvtsn.view(), zeze_m::vvtsp.view(),
           zeze_m::ktytrb.view(), model::knte.view(), model::kpnte.view(), 1, 0.0, 0.0);
    print_title();

    const int32_t iaero = profi.iaero;
    const double rho = vent.rho;
    FArray2<double> table(iaero, 4);
    Coefficients c;
    for (int32_t e = 1; e <= profi.nelp; ++e) {
        const int32_t g = model::kpgre(e);
        const int32_t a = model::knte(model::kpnte(e)), b = model::knte(model::kpnte(e) + 1);
        const FView<double> frame = zeze_m::vcosdi.at(9 * int64_t{e - 1} + 1);
        const FView<double> rec = zeze_m::vaerop.at(16 * int64_t{e - 1} + 1);
        // T(j, k): component k of local axis j.
        auto t = [&](int32_t j, int32_t k) { return frame(3 * (j - 1) + k); };

        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                rec(7 + 3 * (i - 1) + j) = dvent(i, 1) * t(j, 1) + dvent(i, 2) * t(j, 2) + dvent(i, 3) * t(j, 3);
        const double p12 = rec(9), p13 = rec(10);
        const double alpha = incidence(p12, p13);
        rec(1) = alpha;

        group_table(g, table);
        const std::string test = angle_test(e, alpha, p12, table(1, 1), table(iaero, 1));
        interp1(alpha, table, c);
        for (int32_t k = 0; k < 3; ++k) {
            rec(2 + k) = c.value[std::size_t(k)];
            rec(5 + k) = c.slope[std::size_t(k)];
        }

        const double width = zeze_m::vlarg(g);
        double l2 = 0.0;
        for (int32_t d = 1; d <= 3; ++d) {
            const double h = node_coordinate(b, d) - node_coordinate(a, d);
            l2 += h * h;
        }
        const double l = std::sqrt(l2);
        zeze_m::vlong(e) = l;
        const double u = zeze_m::vvtsp(e);
        const double q = width * rho * 0.5 * (u * u);
        const double w = p12 * p12 + p13 * p13;
        const double ft = c.value[0] * q * w, fn = c.value[1] * q * w;
        const double m = width * width * rho * 0.5 * (u * u) * c.value[2] * w;

        // Fixed-end loads of the uniform loads, end a then end b, in the
        // order u, v, w, rx, ry, rz of the local axes.
        const std::array<double, 12> local{0.0, ft * l / 2.0, fn * l / 2.0, m * l / 2.0, fn * l2 / 12.0,
                                           ft * l2 / 12.0, 0.0, ft * l / 2.0, fn * l / 2.0, m * l / 2.0,
                                           -fn * l2 / 12.0, -ft * l2 / 12.0};
        for (int32_t block = 0; block < 4; ++block) {
            const int32_t node = block < 2 ? a : b;
            const int64_t slot = 6 * int64_t{node - 1} + 3 * (block % 2);
            for (int32_t k = 1; k <= 3; ++k) {
                double f = 0.0;
                for (int32_t j = 1; j <= 3; ++j) f += t(j, k) * local[std::size_t(3 * block + j - 1)];
                zeze_m::vfstat(slot + k) += f;
            }
        }

        fwrite(esexe.listing_unit, "(2X,I4,3X,F7.4,2X,A,2X,F9.4,7(1X,F9.4))", e, alpha, test, c.value[0],
               c.value[1], c.value[2], c.slope[0], c.slope[1], c.slope[2], width, u);
    }

    print_forces();
    write_real_record(kForcesUnit, zeze_m::vfstat.view(), 6 * int64_t{codl.nnt}, "CALSTAT");
    io_close(kForcesUnit);
    wlig("e", " ");
    wlig("e", "  Calcul des forces statiques equivalentes");
}

void interp1(double alpha, FArray2<double> &table, Coefficients &c) {
    if (alpha == 90.0) {
        c = Coefficients{};
        return;
    }
    const int32_t n = static_cast<int32_t>(table.size1());
    if (n < 3) return;
    auto angle = [&](int32_t k) { return table(k, 1); };
    // The last window trunc(X(k)) < alpha < trunc(X(k + 2)); without one,
    // the window at the nearer end of the table.
    int32_t window = 0;
    for (int32_t k = 1; k <= n - 2; ++k)
        if (std::trunc(angle(k)) < alpha && alpha < std::trunc(angle(k + 2))) window = k;
    if (window == 0) window = std::fabs(alpha - angle(1)) <= std::fabs(alpha - angle(n)) ? 1 : n - 2;
    const int32_t k = window;
    for (int32_t i = 0; i < 3; ++i)
        quadra(alpha / kDegreesPerRadian, angle(k) / kDegreesPerRadian, angle(k + 1) / kDegreesPerRadian,
               angle(k + 2) / kDegreesPerRadian, table(k, i + 2), table(k + 1, i + 2), table(k + 2, i + 2),
               c.value[std::size_t(i)], c.slope[std::size_t(i)]);
}

void quadra(double x, double x1, double x2, double x3, double y1, double y2, double y3, double &value,
            double &slope) {
    // Lagrange basis: L1 = (x - x2) / (x1 - x2) * (x - x3) / (x1 - x3), ...
    value = y1 * ((x - x2) / (x1 - x2)) * ((x - x3) / (x1 - x3)) +
            y2 * ((x - x1) / (x2 - x1)) * ((x - x3) / (x2 - x3)) +
            y3 * ((x - x1) / (x3 - x1)) * ((x - x2) / (x3 - x2));
    slope = y1 * (2.0 * x - x2 - x3) / ((x1 - x2) * (x1 - x3)) + y2 * (2.0 * x - x1 - x3) / ((x2 - x1) * (x2 - x3)) +
            y3 * (2.0 * x - x1 - x2) / ((x3 - x1) * (x3 - x2));
}

} // namespace voran
