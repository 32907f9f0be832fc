// The masonry unit cell: bricks in running bond with mortar bed and head
// joints, one representative cell solved in closed form.  Stress-driven
// (zucchinimod) it gives the homogenised orthotropic constants; strain-
// driven (zucchini_normale, matrix by calcm) the normal stresses of every
// component and the shear that the bed joint carries between staggered
// bricks.  Damage enters through the retention factors a1 (bed joints), a2
// (head joints), a3 (bricks).
//
// Axes: x along the bed joints, y across them in the wall, z normal to it.
// Unknowns u1..u9: sigma x of the bed joint, head joint, brick, then sigma
// y, then sigma z, in that order.  Moduli in the data's stress unit.
// The cell equations are not homogeneous in length (W adds a length to a
// squared length, the bed-joint shear a number to a length), so the
// constants depend on the unit of UL, UH and MT; they are kept as they are.
#include "laws/damage/damage_laws.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"

#include <array>
#include <cstdio>
#include <string>

namespace voran {

namespace {

using Row = std::array<double, 9>;

struct Cell {
    double eb, vb, em, vm, ul, uh, mt;
    double l, h, t, gb, gm, r, abar, w;
    double a1, a2, a3;
};

// The masonry data are refused unless UL > MT > 0, UH > 0, both moduli > 0
// and both Poisson ratios in (-1, 0.5).
void check_data(const Cell &c, const char *routine) {
    const char *bad = nullptr;
    if (!(c.eb > 0.0))
        bad = "Eb";
    else if (!(c.vb > -1.0 && c.vb < 0.5))
        bad = "vb";
    else if (!(c.em > 0.0))
        bad = "Em";
    else if (!(c.vm > -1.0 && c.vm < 0.5))
        bad = "vm";
    else if (!(c.mt > 0.0))
        bad = "MT";
    else if (!(c.ul > c.mt))
        bad = "UL";
    else if (!(c.uh > 0.0))
        bad = "UH";
    if (bad == nullptr) return;
    lwrite(6, std::string("Eb,vb,Em,vm"), c.eb, c.vb, c.em, c.vm);
    lwrite(6, std::string("UL,UH,MT"), c.ul, c.uh, c.mt);
    stop_with_text(std::string("sous programme ") + routine + ", donnees de maconnerie incorrectes : " + bad);
}

Cell make_cell(FView<double> p, int32_t first, double a1, double a2, double a3, const char *routine) {
    Cell c{};
    c.eb = p(first);
    c.vb = p(first + 1);
    c.em = p(first + 2);
    c.vm = p(first + 3);
    c.ul = p(first + 4);
    c.uh = p(first + 5);
    c.mt = p(first + 6);
    check_data(c, routine);
    c.l = c.ul / 2.0;
    c.h = c.uh / 2.0;
    c.t = c.mt / 2.0;
    c.gb = c.eb / (2.0 * (1.0 + c.vb));
    c.gm = c.em / (2.0 * (1.0 + c.vm));
    c.r = c.em / c.eb;
    c.a1 = a1;
    c.a2 = a2;
    c.a3 = a3;
    c.abar = (a1 + a2) / 2.0;
    c.w = c.h * a3 * (1.0 + c.vm) / c.r + a1 * c.h * c.h * (1.0 + c.vb) / 3.0;
    return c;
}

// Strain of component k (1 bed, 2 head, 3 brick) along direction d (1 x,
// 2 y, 3 z) as a row over u1..u9, by isotropic elasticity.
Row strain(const Cell &c, int32_t k, int32_t d) {
    const double e = k == 3 ? c.eb : c.em, nu = k == 3 ? c.vb : c.vm;
    Row row{};
    for (int32_t dd = 1; dd <= 3; ++dd) row[static_cast<std::size_t>(3 * (dd - 1) + k - 1)] = (dd == d ? 1.0 : -nu) / e;
    return row;
}

Row combine(double a, const Row &x, double b, const Row &y) {
    Row r{};
    for (std::size_t i = 0; i < 9; ++i) r[i] = a * x[i] + b * y[i];
    return r;
}

// Macroscopic strains of a solution: x and y as rows.
Row macro_x(const Cell &c) {
    const double f = (c.l - c.t + 2.0 * c.t * c.a1 / c.abar) / (c.t + c.l);
    return combine(f, strain(c, 1, 1), 0.0, Row{});
}
Row macro_y(const Cell &c) {
    const double den = 2.0 * (c.t + c.h);
    return combine(c.h / den, strain(c, 3, 2), (2.0 * c.t * c.a2 / c.abar + c.h) / den, strain(c, 2, 2));
}

// The 9 x 9 matrix (by columns) of the cell; strain_driven picks rows 3 to 5.
void assemble(const Cell &c, bool strain_driven, double m[81]) {
    std::array<Row, 9> rows{};
    const double l = c.l, h = c.h, t = c.t;
    // 1 bed-joint shear transfer.
    {
        Row r = combine(c.a1 * c.a3 * c.eb * (l - t) / 8.0, strain(c, 2, 1), -c.a1 * c.a3 * c.eb * (l - t) / 8.0,
                        strain(c, 3, 1));
        r[1] += c.w * c.a2;
        r[2] -= c.w * c.a3;
        rows[0] = r;
    }
    // 2 continuity of sigma y across the bed joint.
    rows[1][3] = c.a1;
    rows[1][5] = -c.a3;
    if (strain_driven) {
        rows[2] = macro_x(c);
        rows[3] = macro_y(c);
        rows[4] = strain(c, 3, 3);
    } else {
        rows[2][0] = t * c.a1 / (t + h);
        rows[2][2] = h * c.a3 / (t + h);
        rows[3][4] = t * c.a2 / (t + l);
        rows[3][5] = l * c.a3 / (t + l);
        const double den = (t + h) * (t + l);
        rows[4][6] = t * (l * c.a1 + t * c.a2) / den;
        rows[4][7] = t * h * c.a2 / den;
        rows[4][8] = l * h * c.a3 / den;
    }
    // 6 compatibility along y.
    {
        Row r = combine(2.0 * t / h, strain(c, 1, 2), -(1.0 + 2.0 * t * c.a2 / (h * c.abar)), strain(c, 2, 2));
        rows[5] = combine(1.0, r, 1.0, strain(c, 3, 2));
    }
    // 7 compatibility along x.
    {
        Row r = combine(-((l - t + 2.0 * t * c.a1 / c.abar) / l), strain(c, 1, 1), t / l, strain(c, 2, 1));
        rows[6] = combine(1.0, r, 1.0, strain(c, 3, 1));
    }
    // 8, 9 equal z strains of the joints and the brick.
    rows[7] = combine(1.0, strain(c, 3, 3), -1.0, strain(c, 1, 3));
    rows[8] = combine(1.0, strain(c, 3, 3), -1.0, strain(c, 2, 3));
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t j = 0; j < 9; ++j) m[i + 9 * j] = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

double dot(const Row &r, const double *u) {
    double s = 0.0;
    for (std::size_t i = 0; i < 9; ++i) s += r[i] * u[i];
    return s;
}

} // namespace

void zucchinimod(FView<double> p, FView<double> factors, FView<double> result, int32_t mode) {
    for (int32_t k = 1; k <= 20; ++k) result(k) = 0.0;
    double a1 = 1.0, a2 = 1.0, a3 = 1.0;
    if (mode == 2) {
        a1 = factors(1);
        a2 = factors(2);
        a3 = factors(3);
    }
    const Cell c = make_cell(p, mode == 1 ? 2 : 21, a1, a2, a3, "ZUCCHINIMOD");
    double m[81];
    assemble(c, false, m);
    FView<double> mv(m, 81);
    int32_t indx[9];
    FView<int32_t> iv(indx, 9);
    lu_factor(mv, 9, iv);
    const Row ex = macro_x(c), ey = macro_y(c), ez = strain(c, 3, 3);
    double u[9];
    auto solve = [&](int32_t load) {
        for (int32_t k = 0; k < 9; ++k) u[k] = 0.0;
        u[1 + load] = 1.0; // rows 3, 4, 5
        lu_resol(mv, 9, iv, FView<double>(u, 9));
    };
    solve(1);
    const double ex1 = dot(ex, u), ey1 = dot(ey, u), ez1 = dot(ez, u);
    result(2) = 1.0 / ex1;
    result(5) = -ey1 / ex1;
    result(7) = -ez1 / ex1;
    solve(2);
    const double ey2 = dot(ey, u), ez2 = dot(ez, u);
    result(3) = 1.0 / ey2;
    result(6) = -ez2 / ey2;
    solve(3);
    result(4) = 1.0 / dot(ez, u);

    // In-plane shear: y1 head joint, y2 brick, y3 bed joint, y4 the coupling.
    const double l = c.l, h = c.h, t = c.t, gb = c.gb, gm = c.gm, em = c.em;
    double s[16] = {};
    auto put = [&](int32_t i, int32_t j, double value) { s[(i - 1) + 4 * (j - 1)] = value; };
    put(1, 1, a2 * t / (t + l));
    put(1, 2, a3 * l / (t + l));
    put(2, 1, a2);
    put(2, 2, -a3);
    put(2, 4, -(a1 * l / (2.0 * h)));
    put(3, 2, a3);
    put(3, 3, -a1);
    put(4, 1, em / (2.0 * gm));
    put(4, 2, -em / (2.0 * gb));
    put(4, 4, 1.0);
    double y[4] = {1.0, 0.0, 0.0, 0.0};
    int32_t ind4[4];
    FView<double> sv(s, 16);
    lu_factor(sv, 4, FView<int32_t>(ind4, 4));
    lu_resol(sv, 4, FView<int32_t>(ind4, 4), FView<double>(y, 4));
    const double gamma = (h * (l * y[1] / (2.0 * gb) + t * y[0] / (2.0 * gm)) + (t + l) * t * y[2] / (2.0 * gm) +
                          t * t * (y[0] / (2.0 * gm) - y[1] / (2.0 * gb))) /
                         ((t + h) * (t + l));
    result(8) = 1.0 / (2.0 * gamma);
    result(9) = gm * ((t + h) / (t + l)) * (l * gb + t * gm) / (t * gb + h * gm);
    result(10) = (h * gb + t * gm) * (t + l) /
                 ((l + t * (4.0 * h * gb + (l - t) * gm) / (4.0 * h * gm + (l - t) * gm)) * (t + h));
}

void calcm(FView<double> p, FView<double> a, FView<double> matrix) {
    const Cell c = make_cell(p, 21, a(1), a(2), a(3), "CALCM");
    double m[81];
    assemble(c, true, m);
    for (int32_t k = 1; k <= 81; ++k) matrix(k) = m[k - 1];
}

void zucchini_normale(FView<double> p, FView<double> strains, int32_t &error, int32_t &warning, FView<double> vari,
                      Tensor &bed, Tensor &head, Tensor &brick) {
    const double a1 = 1.0 - vari(20), a2 = 1.0 - vari(21), a3 = 1.0 - vari(22);
    auto say = [](const char *what, int32_t code) {
        char line[64];
        std::snprintf(line, sizeof line, " (!) Attention : %s%02d trouve-SubNormale", what, code);
        io_write_line(6, "");
        io_write_line(6, line);
    };
    if (a1 == 0.0 && a2 == 0.0) {
        error = 12;
        say("Erreur=", error);
        stop_with_text("");
    }
    if (a3 == 0.0) {
        error = 13;
        say("Erreur=", error);
        stop_with_text("");
    }
    if (a1 == 0.0) {
        warning = 32;
        say("Adv=", warning);
    }
    if (a2 == 0.0) {
        warning = 33;
        say("Adv=", warning);
    }
    const Cell c = make_cell(p, 21, a1, a2, a3, "ZUCCHINI_NORMALE");
    double m[81];
    assemble(c, true, m);
    FView<double> mv(m, 81);
    int32_t indx[9];
    FView<int32_t> iv(indx, 9);
    lu_factor(mv, 9, iv);
    double u[9] = {0.0, 0.0, strains(1), strains(2), strains(3), 0.0, 0.0, 0.0, 0.0};
    lu_resol(mv, 9, iv, FView<double>(u, 9));
    const double ehx = dot(strain(c, 2, 1), u), ebx = dot(strain(c, 3, 1), u);
    const double tau = c.gm * (ehx - ebx) / (2.0 + 2.0 * c.h * c.gm * a1 / (3.0 * c.gb * a3));
    bed = Tensor{};
    head = Tensor{};
    brick = Tensor{};
    bed(1, 1) = u[0];
    bed(2, 2) = u[3];
    bed(3, 3) = u[6];
    bed(1, 2) = bed(2, 1) = tau;
    head(1, 1) = u[1];
    head(2, 2) = u[4];
    head(3, 3) = u[7];
    brick(2, 2) = u[5];
    brick(3, 3) = u[8];
    brick(1, 2) = brick(2, 1) = -tau * a1 / a3;
    strains(4) = strains(1) > 0.0 ? c.t * ehx / (4.0 * (c.t + c.h)) : 0.0;
}

} // namespace voran
