// Whole runs of modules MPLI and MPNL on family-47 columns (ABQ8): the
// Biot-Terzaghi consolidation with one fluid phase and with two identical
// phases that share the fluid, against the series solution of the one-phase
// column; initial stresses, self weight, a second group with another phase
// count; the sand column of Liakopoulos drained to rest.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The group record and the condition codes of a family-47 column with nph
// phases: u_x and T held everywhere, u_y at the base, every pressure at the
// top.
// With `gas_held`, the pressures of phases 2 onward are held everywhere.
struct Phases {
    int nph = 1;
    std::string properties;
    bool gas_held = false;
    std::string codes(int uy, int p) const {
        std::string s = "1 " + std::to_string(uy);
        for (int k = 0; k < nph; ++k) s += ' ' + std::to_string(k > 0 && gas_held ? 1 : p);
        return s + " 1";
    }
};

// Model 1: rho, E, nu, the fluid densities, porosities, the moduli N_ij
// and mobility tensors of the pairs (diagonal order), the Biot
// coefficients, heat, conductivity / T0 and the thermal couplings (0).
const Phases kOnePhase{1, "1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0."};
const Phases kTwoPhases{2, "1 1 2 2000. 1.E7 .25 1000. 1000. .15 .15 1.E-8 1.E-8 -1.6666667E-9 "
                           "4.E-10 4.E-10 0. 4.E-10 4.E-10 0. 1.E-10 1.E-10 0. .5 .5 2.E6 2. 2. 0. 0. 0. 0."};


// Column 1 m high, 0.1 m wide, plane strain: E = 10 MPa, nu = 0.25, b = 1,
// M = 60 MPa, k = 1e-9 m2/(Pa s).  So E_oed = 12 MPa, the undrained
// pressure p0 = b M q / (E_oed + b2 M) = 100 kPa under q = 120 kPa, and
// c = k M E_oed / (E_oed + b2 M) = 0.01 m2/s: T_v = t / 100 s.  One COND:
// u_x and T held everywhere, u_y at the base, p at the top; the load
// 120 kPa on the top as the nodal forces 2, 8, 2 kN.
// With `beside`, a second group of one ABT6 element of those phases stands
// apart from the column (x from 1 to 1.1), every unknown of its six nodes
// held at 0.
std::string column_data(const Column &m, const std::string &type, const std::string &modules, const Phases &ph,
                        const std::string &mode = "EXEC", const Phases *beside = nullptr) {
    std::ostringstream d;
    d.precision(17);
    // Corners, then the mid-sides of 1-2, 2-3 and 3-1.
    const std::vector<Point> t6 = {{1.0, 0.0, 0.0},  {1.1, 0.0, 0.0},   {1.0, 0.1, 0.0},
                                   {1.05, 0.0, 0.0}, {1.05, 0.05, 0.0}, {1.0, 0.05, 0.0}};
    const size_t nnt = m.nodes.size() + (beside != nullptr ? t6.size() : 0);
    d << mode << "\nGEFI\n1 0\nCOOR\n1 0\n" << nnt << " 2\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << '\n';
    if (beside != nullptr)
        for (const Point &p : t6) d << p[0] << ' ' << p[1] << '\n';
    const size_t nelt = m.cells.size() + (beside != nullptr ? 1 : 0);
    d << "ELEM\n1 0\n" << nelt << (beside != nullptr ? " 2\n" : " 1\n");
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 8 * e << ' ';
    if (beside != nullptr) d << 1 + 8 * m.cells.size() + 6;
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    std::vector<int> t6_nodes;
    for (size_t k = 1; k <= t6.size() && beside != nullptr; ++k) t6_nodes.push_back(int(m.nodes.size() + k));
    if (beside != nullptr) {
        for (int n : t6_nodes) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << type << ' ';
    if (beside != nullptr) d << "ABT6";
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
    if (beside != nullptr) d << "2";
    d << "\nsoil\n" << ph.properties << "\n";
    if (beside != nullptr) d << "apart\n" << beside->properties << "\n";
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    // A code line holds as many flags as the nodes with the most unknowns.
    const std::string pad(beside != nullptr && beside->nph > ph.nph ? 2 * size_t(beside->nph - ph.nph) : 0, ' ');
    const auto codes = [&](int uy, int p) {
        std::string c = ph.codes(uy, p);
        for (size_t k = 0; k < pad.size(); k += 2) c += " 0";
        return c;
    };
    d << "COND\n1\nNUL\n2\n" << list(all) << "\n" << codes(0, 0) << "\n2\n" << list(m.base()) << "\n"
      << codes(1, 0) << "\n2\n" << list(m.top()) << "\n" << codes(0, 1) << "\n";
    if (beside != nullptr) d << "2\n" << list(t6_nodes) << "\n" << beside->codes(1, 1) << "\n";
    d << "0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << list(m.top()) << "\n2\n";
    for (int n : m.top()) {
        const double x = m.nodes[size_t(n - 1)][0];
        d << (std::fabs(x) < 1e-12 || std::fabs(x - 0.1) < 1e-12 ? -2000.0 : -8000.0) << ' ';
    }
    d << "\n0\n" << modules << "STOP\n";
    return d.str();
}

std::string mpli(int npas1, const std::string &times, const std::string &options) {
    return "MPLI\n0\n" + std::to_string(npas1) + '\n' + times + '\n' + options;
}

// The state of one stored time value, from the sequential results file:
// the nodal unknowns (u_x, u_y, p_1 .. p_nph, T a node) and the stored
// element results (rows of 3 NPH + 6 values, one a node, 9 an element).
// The direct-access results file holds for this family the same unknowns
// in one nodal block titled "2D Displacements" and no element values.
struct Stored {
    float time = 0.0f;
    std::vector<float> u, p, p2, temp; // 2 per node, 1 per node (p2: phase 2)
    std::vector<float> stress;         // the stored element results
};

float float_at(const std::string &r, size_t k) {
    const auto b = [&](size_t i) { return uint32_t((unsigned char)r[4 * k + i]); };
    const uint32_t w = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Stored value number k (0 the initial state, in the order of the file) of
// a run with nph phases.
Stored stored(const Study &s, int k, int nph = 1) {
    Stored out;
    const auto records = records_of(s.read("etude_calc.resu"));
    int seen = -1;
    for (size_t i = 1; i + 2 < records.size(); ++i) {
        if (records[i].rfind("REAL*4    DEPLA & PRESS & TEMP", 0) != 0 || ++seen != k) continue;
        out.time = float_at(records[i - 1], 0);
        const std::string &v = records[i + 2];
        const size_t ndn = size_t(nph) + 3, nnt = v.size() / 4 / ndn;
        for (size_t n = 0; n < nnt; ++n) {
            out.u.push_back(float_at(v, n * ndn));
            out.u.push_back(float_at(v, n * ndn + 1));
            out.p.push_back(float_at(v, n * ndn + 2));
            if (nph > 1) out.p2.push_back(float_at(v, n * ndn + 3));
            out.temp.push_back(float_at(v, n * ndn + ndn - 1));
        }
    }
    seen = -1;
    for (size_t i = 1; i + 2 < records.size(); ++i) {
        if (records[i].rfind("REAL*4    CONTR & V. FL. & V. CH.", 0) != 0 || ++seen != k) continue;
        for (size_t n = 0; n < records[i + 2].size() / 4; ++n) out.stress.push_back(float_at(records[i + 2], n));
    }
    return out;
}

double settlement_mm(const Column &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.top()) sum -= s.u[size_t(2 * n - 1)];
    return 1e3 * sum / double(m.top().size());
}

double base_pressure_kpa(const Column &m, const Stored &s) {
    double sum = 0.0;
    for (int n : m.base()) sum += s.p[size_t(n - 1)];
    return 1e-3 * sum / double(m.base().size());
}

bool corner(const Column &m, int n) {
    const Point &x = m.nodes[size_t(n - 1)];
    const double layers = x[1] / m.layer_height;
    return (std::fabs(x[0]) < 1e-12 || std::fabs(x[0] - 0.1) < 1e-12) &&
           std::fabs(layers - std::round(layers)) < 1e-9;
}

// The checks of the column at the stored values numbered (in the file's
// order) `undrained`, `at` and `last`: undrained after the first step, then
// t = 5, 19.7 and 84.8 s (U = 0.2523, 0.5003, 0.9000 by the series
// solution), and the drained stresses at t = 299.8 s.  MPLI's record of
// element results holds one block of node rows, MPNL's two (the results,
// then those of the second record of the element states): the first is
// checked.
void expect_biot_terzaghi(const Column &m, const Study &st, int undrained, const std::array<int, 3> &at, int last,
                          int nph = 1, size_t blocks = 1) {
    const Stored s0 = stored(st, undrained, nph);
    ASSERT_FALSE(s0.p.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        if (m.height(n) == 0.0 || (corner(m, n) && m.height(n) <= 0.5)) {
            EXPECT_NEAR(s0.p[size_t(n - 1)], 1e5, 1e3) << "node " << n;
        }

    const double times[] = {5.0, 19.7, 84.8}, settlements[] = {3.7693, 5.8362, 9.1665},
                 pressures[] = {99.687, 77.774, 15.711};
    for (size_t i = 0; i < 3; ++i) {
        const Stored s = stored(st, at[i], nph);
        ASSERT_FALSE(s.p.empty()) << at[i];
        EXPECT_NEAR(s.time, times[i], 1e-4);
        EXPECT_NEAR(settlement_mm(m, s), settlements[i], 0.025) << times[i];
        EXPECT_NEAR(base_pressure_kpa(m, s), pressures[i], 0.5) << times[i];
        for (float t : s.temp) EXPECT_EQ(t, 0.0f);
    }

    const Stored end = stored(st, last, nph);
    EXPECT_NEAR(end.time, 299.8, 1e-3);
    // Components xx, yy, xy, zz of the node rows (3 nph + 6 values apart).
    const size_t row = 3 * size_t(nph) + 6;
    ASSERT_EQ(end.stress.size(), blocks * 10 * 9 * row);
    int checked = 0;
    for (int e = 0; e < 10; ++e)
        for (int node = 0; node < 8; ++node)
            for (int c = 0; c < 4; ++c) {
                const double expected[] = {-4e4, -1.2e5, 0.0, -4e4};
                const double v = end.stress[size_t(e) * 9 * row + size_t(node) * row + size_t(c)];
                if (c == 2) EXPECT_NEAR(v, 0.0, 1e-3 * 1.2e5) << e << ' ' << node;
                else EXPECT_NEAR(v, expected[c], 5e-3 * std::fabs(expected[c])) << c << ' ' << e << ' ' << node;
                ++checked;
            }
    EXPECT_EQ(checked, 4 * 8 * 10);
}

// Stored steps of the 373-value table: 0, 1 (the undrained step), 51
// (t = 5), 198 (19.7), 329 (84.8) and 372 (299.8).
const std::string kTable = "0 0 197*0.1 130*0.5 0.1 43*5";
const std::string kStored = "SRE\n1 1 49*0 1 146*0 1 130*0 1 42*0 1\n1\n";

// The consolidation of the one-phase ABQ8 column against the series
// solution; six result sets in the results file.
TEST(MpliMultiphaseRun, BiotTerzaghiColumnOfAbq8OnePhase) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "ABQ8", mpli(373, kTable, "CFT\n0 372*1\n" + kStored), kOnePhase));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 6u);
    // Every unknown of every node, in node order, in both files.
    for (size_t k = 0; k < 6; ++k) {
        const Stored q = stored(s, int(k));
        const Rsv4Block *b = f.sets[k].find("NodesByGroup", 1, "2D Displacements");
        ASSERT_NE(b, nullptr) << k;
        ASSERT_EQ(b->count(), int(m.nodes.size()));
        ASSERT_GE(b->values.size(), 4 * m.nodes.size());
        for (size_t n = 0; n < m.nodes.size(); ++n) {
            EXPECT_EQ(b->values[4 * n], q.u[2 * n]) << k << ' ' << n + 1;
            EXPECT_EQ(b->values[4 * n + 1], q.u[2 * n + 1]) << k << ' ' << n + 1;
            EXPECT_EQ(b->values[4 * n + 2], q.p[n]) << k << ' ' << n + 1;
            EXPECT_EQ(b->values[4 * n + 3], q.temp[n]) << k << ' ' << n + 1;
        }
    }
    expect_biot_terzaghi(m, s, 1, {2, 3, 4}, 5);
    keep_on_failure(s);
}

// The column in plane stress (thickness 1): eps_zz is free, so E' = E/(1 -
// nu^2) = 10.667 MPa and b' = 2 mu b/(lambda + 2 mu) = 2/3, and the storage
// gains b^2/(lambda + 2 mu) (lambda + 2 mu = 12 MPa); p0 = q/(E' N'/b' +
// b'), c = k/(N' + b'^2/E'), the settlement from N' p0/b' to q/E', against
// the one-dimensional series (the first step is undrained but at the
// drained top, so only its base pressure).  Model 1: N' = 1/M + 1/12e6 =
// 1e-7 /Pa, p0 = 52.94 kPa.  Models 6 and 76 saturated (no gas porosity,
// the gas pressures held at 0, no phase change: b = S = 1), with an
// incompressible liquid: N' = 1/12e6, p0 = 60 kPa, c = 8e-3 m2/s.  Their
// coupling terms vary by point, which the nodal stresses of MPLI's element
// results do not serve: those runs store the unknowns alone.  Model 77
// under MPNL (Newton, the elastic update at sigma_zz = 0), the same column:
// Sl1 = 1 - 1e-7 keeps S within 1e-8 of 1 and the curve's storage below
// 1e-9 /Pa, the gas pressure held at 0.
struct PlaneStressColumnCase {
    const char *name;
    Phases phases;
    double storage;
    bool element_results = true;
    bool mpnl = false;
};

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options);

// Model 77: rho, E, nu, ROl, P0l, Cl, ROg, P0g, POR, the intrinsic
// permeability (k/mu_l = 1e-9), mu_l, mu_g, T0, the drained heat, Cpl, Cpg,
// the conductivity, 3 alpha_l, Sl1, then the thickness.
const std::string kSaturated77 = "77 3 2000. 1.E7 .25 1000. 0. 0. 1.2 1.E5 .3 1.E-12 1.E-12 0. 1.E-3 1.8E-5 293. 2.E6 "
                                 "4180. 1000. 2. 2. 0. 0. .9999999 1.";

std::string three_fluid_plate(int imod, const std::string &a0) {
    // rho, E, nu, RO1-3, PORL, PORG, NLL, the liquid's, mixture's and Fick
    // tensors, CE0/T0, the conductivity, a0, 3am 1-3, P0l, P0v, P0a, T0,
    // Cpv, Cpa, L, Mu, then the thickness.
    return std::to_string(imod) + " 3 2000. 1.E7 .25 1000. 1. 1. .3 0. 0. 1.E-9 1.E-9 0. 1.E-9 1.E-9 0. 0. 0. 0. "
                                  "2.E6 2. 2. 0. " +
           a0 + " 0. 0. 0. 1.E5 1.E5 1.E5 293. 0. 0. 0. 0. 1.";
}

class PlaneStressMultiphaseColumn : public ::testing::TestWithParam<PlaneStressColumnCase> {};

TEST_P(PlaneStressMultiphaseColumn, FollowsTheSeries) {
    const PlaneStressColumnCase &t = GetParam();
    const Column m(2);
    const int nph = t.phases.nph;
    std::string stored_sets = kStored;
    if (!t.element_results) stored_sets.replace(stored_sets.size() - 2, 1, "0");
    const std::string options = "CFT\n0 372*1\n" + stored_sets;
    const Study s = run_voran(
        column_data(m, "ABQ8", t.mpnl ? mpnl(3, 373, kTable, options) : mpli(373, kTable, options), t.phases));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const double q = 1.2e5, e = 1e7, nu = 0.25, lambda_2mu = 1.2e7, k = 1e-9;
    const double ep = e / (1 - nu * nu), bp = 2.0 / 3, np = t.storage + 1.0 / lambda_2mu;
    const double p0 = q / (ep * np / bp + bp), c = k / (np + bp * bp / ep);
    const double s0 = 1e3 * np * p0 / bp, s_end = 1e3 * q / ep;
    const auto series = [&](double time, double &base, double &degree) {
        base = 0.0;
        degree = 1.0;
        for (int j = 0; j < 200; ++j) {
            const double mm = (2 * j + 1) * 3.141592653589793 / 2, decay = std::exp(-mm * mm * c * time);
            base += (j % 2 ? -2.0 : 2.0) / mm * p0 * decay;
            degree -= 2.0 / (mm * mm) * decay;
        }
    };
    EXPECT_NEAR(base_pressure_kpa(m, stored(s, 1, nph)), p0 / 1e3, 0.5);
    for (int value : {2, 3, 4, 5}) {
        const Stored st = stored(s, value, nph);
        ASSERT_FALSE(st.p.empty()) << value;
        double base = 0.0, degree = 0.0;
        series(st.time, base, degree);
        EXPECT_NEAR(base_pressure_kpa(m, st), base / 1e3, 0.5) << st.time;
        EXPECT_NEAR(settlement_mm(m, st), s0 + (s_end - s0) * degree, 0.025) << st.time;
    }
    keep_on_failure(s);
}

Phases plane_stress_linear() {
    Phases plane = kOnePhase;
    plane.properties.replace(0, 5, "1 3 1");
    plane.properties += " 1.";
    return plane;
}

INSTANTIATE_TEST_SUITE_P(MpliMultiphaseRun, PlaneStressMultiphaseColumn,
                         ::testing::Values(PlaneStressColumnCase{"LinearModel", plane_stress_linear(), 1.0 / 6e7},
                                           PlaneStressColumnCase{"ThreeFluid6", {3, three_fluid_plate(6, "0."), true},
                                                                 0.0, false},
                                           PlaneStressColumnCase{"ThreeFluid76",
                                                                 {3, three_fluid_plate(76, "0."), true}, 0.0, false},
                                           PlaneStressColumnCase{"LiquidGas77", {2, kSaturated77, true}, 0.0, false,
                                                                 true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A plate (the column's mesh, thickness 1) in plane stress, free in its
// plane, every pressure held at 0 and heated by 10 K in one step: no
// stress, the zz one included, and the free strain eps = a0 dT/(3K) =
// 200 x 10/2e7 = 1e-4 in x and y (sigma_zz = 0 lets it expand across its
// thickness too).  Models 6 and 76 (a0 = 200 Pa/K); model 1 the same.
// The uniform strain alpha dT in x and y is the stress-free one: the runs of
// models 6 and 76 store the unknowns alone (as the column), model 1's the
// stresses too.
struct FreeMultiphasePlateCase {
    const char *name;
    Phases phases;
    bool element_results = true;
};

class FreeMultiphasePlateInPlaneStress : public ::testing::TestWithParam<FreeMultiphasePlateCase> {};

TEST_P(FreeMultiphasePlateInPlaneStress, ExpandsStressFree) {
    const FreeMultiphasePlateCase &t = GetParam();
    const Column m(2);
    const int nph = t.phases.nph;
    const std::string options =
        std::string("CFT\n0 0\nLIM\n1 1 0. 1.\nSRE\n1 1\n") + (t.element_results ? "1\n" : "0\n");
    std::string data = column_data(m, "ABQ8", mpli(2, "0 1", options), t.phases);
    // The column's conditions and load give way to the plate's.
    const size_t from = data.find("COND\n"), to = data.find("MPLI\n");
    ASSERT_NE(from, std::string::npos);
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    int origin = 0;
    for (int n : m.base())
        if (m.nodes[size_t(n - 1)][0] == 0.0) origin = n;
    const auto codes = [&](int ux, int uy) {
        std::string c = std::to_string(ux) + ' ' + std::to_string(uy);
        for (int k = 0; k < nph; ++k) c += " 1";
        return c + " 1";
    };
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << '\n' << codes(0, 0) << "\n2\n" << list(m.base()) << '\n'
         << codes(0, 1) << "\n2\n1 " << origin << '\n' << codes(1, 1) << "\n0\nIMP\n2\n" << list(all) << '\n'
         << nph + 3 << '\n';
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    data.replace(from, to - from, cond.str());
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Stored end = stored(s, 1, nph);
    ASSERT_EQ(end.u.size(), 2 * m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(end.u[size_t(2 * (n - 1))], 1e-4 * x[0], 1e-8) << n;
        EXPECT_NEAR(end.u[size_t(2 * (n - 1) + 1)], 1e-4 * x[1], 1e-8) << n;
        EXPECT_NEAR(end.temp[size_t(n - 1)], 10.0, 1e-5) << n;
    }
    if (!t.element_results) return;
    // xx, yy, xy, zz of the node rows (3 nph + 6 values apart).
    const size_t row = 3 * size_t(nph) + 6;
    ASSERT_EQ(end.stress.size(), 10 * 9 * row);
    for (size_t e = 0; e < 10; ++e)
        for (size_t node = 0; node < 8; ++node)
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(end.stress[e * 9 * row + node * row + c], 0.0, 1.0) << e << ' ' << node << ' ' << c;
    keep_on_failure(s);
}

Phases heated_linear() {
    Phases plane = kOnePhase;
    plane.properties = "1 3 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 0. 1.";
    return plane;
}

INSTANTIATE_TEST_SUITE_P(
    MpliMultiphaseRun, FreeMultiphasePlateInPlaneStress,
    ::testing::Values(FreeMultiphasePlateCase{"LinearModel", heated_linear()},
                      FreeMultiphasePlateCase{"ThreeFluid6", {3, three_fluid_plate(6, "200."), true}, false},
                      FreeMultiphasePlateCase{"ThreeFluid76", {3, three_fluid_plate(76, "200."), true}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Two phases that share the fluid evenly (p1 = p2 by symmetry) behave as
// the one-phase column: the same pressures at every node and stored step,
// the same settlements.
TEST(MpliMultiphaseRun, TwoSymmetricPhasesGiveTheOnePhaseColumn) {
    const Column m(2);
    const std::string module = mpli(373, kTable, "CFT\n0 372*1\n" + kStored);
    const Study one = run_voran(column_data(m, "ABQ8", module, kOnePhase));
    const Study two = run_voran(column_data(m, "ABQ8", module, kTwoPhases));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    ASSERT_EQ(two.exit_status, 0) << two.screen;
    for (int k = 0; k <= 5; ++k) {
        const Stored a = stored(one, k), b = stored(two, k, 2);
        ASSERT_EQ(a.p.size(), m.nodes.size()) << k;
        ASSERT_EQ(b.p.size(), m.nodes.size()) << k;
        ASSERT_EQ(b.p2.size(), m.nodes.size()) << k;
        EXPECT_EQ(a.time, b.time);
        for (size_t n = 0; n < a.p.size(); ++n) {
            EXPECT_NEAR(b.p[n], a.p[n], 1e-6 * 1e5) << k << ' ' << n + 1;
            EXPECT_NEAR(b.p2[n], a.p[n], 1e-6 * 1e5) << k << ' ' << n + 1;
        }
        if (k > 0) {
            EXPECT_NEAR(settlement_mm(m, b), settlement_mm(m, a), 1e-6 * std::fabs(settlement_mm(m, a))) << k;
        }
    }
    expect_biot_terzaghi(m, two, 1, {2, 3, 4}, 5, 2);
    keep_on_failure(one);
    keep_on_failure(two);
}

// Load type SIG (ICAL 0) gives the column a constant stress of -50 kPa on
// xx, yy and zz: MPLI stores it at step 0 in every node row of every
// element, with one or two phases (rows of 3 NPH + 6 values).
TEST(MpliMultiphaseRun, ConstantInitialStressStoredAtEveryNode) {
    const Column m(2);
    for (const Phases *ph : {&kOnePhase, &kTwoPhases}) {
        SCOPED_TRACE(ph->nph);
        std::string data = column_data(m, "ABQ8", mpli(1, "0", "SRE\n1\n1\n"), *ph);
        data.insert(data.find("MPLI\n"), "SIG\n0 0\n1\n1 1 -5.E4 -5.E4 0. -5.E4\n");
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Stored s0 = stored(s, 0, ph->nph);
        const size_t row = 3 * size_t(ph->nph) + 6;
        ASSERT_EQ(s0.stress.size(), 10 * 9 * row);
        for (size_t e = 0; e < 10; ++e)
            for (size_t node = 0; node < 8; ++node)
                for (size_t c = 0; c < row; ++c) {
                    const float v = s0.stress[e * 9 * row + node * row + c];
                    EXPECT_EQ(v, c < 4 && c != 2 ? -5e4f : 0.0f) << e << ' ' << node << ' ' << c;
                }
        keep_on_failure(s);
    }
}

// Load type SIG with ICAL 2 (forces only): CHAR's nodal forces of the
// uniform -50 kPa are those of a 50 kPa pull on the free top, the other
// edges being held; with the 120 kPa of the case the drained column settles
// under 70 kPa: 70e3 / E_oed = 5.8333 mm.
TEST(MpliMultiphaseRun, ForcesOfAConstantInitialStress) {
    const Column m(2);
    // One implicit step of 1e8 s leaves p0 / (1 + 2.5e6) of the pressure.
    std::string data = column_data(m, "ABQ8", mpli(2, "0 1.E8", "CFT\n0 1\nSRE\n1 1\n0\n"), kOnePhase);
    data.insert(data.find("MPLI\n"), "SIG\n0 2\n1\n1 1 -5.E4 -5.E4 0. -5.E4\n");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Stored end = stored(s, 1);
    ASSERT_EQ(end.p.size(), m.nodes.size());
    EXPECT_NEAR(settlement_mm(m, end), 70e3 / 12e6 * 1e3, 1e-4);
    for (float p : end.p) EXPECT_NEAR(p, 0.0, 0.1);
    keep_on_failure(s);
}

// Self weight through CHAR on the ten elements (code 8 for every element of
// one case), drained in one long step: the pressure ends hydrostatic from
// the drained top, p = rho_f g (H - y), with one or two phases.
TEST(MpliMultiphaseRun, SelfWeightDrainsToHydrostaticPressure) {
    const Column m(2);
    for (const Phases *ph : {&kOnePhase, &kTwoPhases}) {
        SCOPED_TRACE(ph->nph);
        std::string data = column_data(m, "ABQ8", mpli(2, "0 1.E6", "CFT\n0 1\nSRE\n1 1\n0\n"), *ph);
        data.insert(data.find("MPLI\n"), "POI\n1\n1 1 0. -9.80665\n");
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Stored end = stored(s, 1, ph->nph);
        ASSERT_EQ(end.p.size(), m.nodes.size());
        for (int n = 1; n <= int(m.nodes.size()); ++n) {
            const double expected = 1000.0 * 9.80665 * (1.0 - m.height(n));
            EXPECT_NEAR(end.p[size_t(n - 1)], expected, 1e-3 * 9806.65) << n;
            if (ph->nph == 2) {
                EXPECT_NEAR(end.p2[size_t(n - 1)], expected, 1e-3 * 9806.65) << n;
            }
        }
        keep_on_failure(s);
    }
}

// A column group with one phase beside an ABT6 group with two (rows of 12
// values, 9 points): the column's unknowns and stresses are those of the
// column alone at every stored step.
TEST(MpliMultiphaseRun, ColumnBesideATwoPhaseGroup) {
    const Column m(2);
    const std::string module = mpli(373, kTable, "CFT\n0 372*1\n" + kStored);
    const Study alone = run_voran(column_data(m, "ABQ8", module, kOnePhase));
    const Study both = run_voran(column_data(m, "ABQ8", module, kOnePhase, "EXEC", &kTwoPhases));
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(both.exit_status, 0) << both.screen;
    const size_t nnt = m.nodes.size();
    for (int k = 0; k <= 5; ++k) {
        const Stored a = stored(alone, k), b = stored(both, k);
        ASSERT_EQ(a.p.size(), nnt) << k;
        // The sequential vector holds the six nodes of the triangle (five
        // unknowns each) after the column's.
        ASSERT_GE(b.p.size(), nnt) << k;
        EXPECT_EQ(a.time, b.time);
        for (size_t n = 0; n < nnt; ++n) {
            EXPECT_NEAR(b.p[n], a.p[n], 1e-6 * 1e5) << k << ' ' << n + 1;
            EXPECT_NEAR(b.u[2 * n], a.u[2 * n], 1e-9) << k << ' ' << n + 1;
            EXPECT_NEAR(b.u[2 * n + 1], a.u[2 * n + 1], 1e-6 * 1e-2) << k << ' ' << n + 1;
        }
        // Element results: rows of 9 values alone, of 12 beside the
        // triangle; the column's stresses agree row by row.
        ASSERT_EQ(a.stress.size(), 10 * 9 * 9u) << k;
        ASSERT_EQ(b.stress.size(), 11 * 9 * 12u) << k;
        for (size_t e = 0; e < 10; ++e)
            for (size_t node = 0; node < 8; ++node)
                for (size_t c = 0; c < 8; ++c) {
                    const double va = a.stress[e * 81 + node * 9 + c], vb = b.stress[e * 108 + node * 12 + c];
                    EXPECT_NEAR(vb, va, 1e-6 * 1.2e5 + 1e-6 * std::fabs(va))
                        << k << ' ' << e << ' ' << node << ' ' << c;
                }
    }
    keep_on_failure(alone);
    keep_on_failure(both);
}

// ---- Module MPNL ----------------------------------------------------------

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options) {
    return "MPNL\n0\n30 1.E-6\n" + std::to_string(imet1) + "\n" + std::to_string(npas1) + '\n' + times + '\n' +
           options;
}

// Newton's method with the non-symmetric tangent (IMET1 3) on the column of
// one phase: the checks of the MPLI run.
TEST(MpnlMultiphaseRun, BiotTerzaghiColumnByNewton) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "ABQ8", mpnl(3, 373, kTable, "CFT\n0 372*1\n" + kStored), kOnePhase));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    expect_biot_terzaghi(m, s, 1, {2, 3, 4}, 5, 1, 2);
    keep_on_failure(s);
}

// The SIG stress of the column, put at every point by code 73, comes back
// at every node of the stored initial state (the first of the two blocks of
// MPNL's record).
TEST(MpnlMultiphaseRun, ConstantInitialStressAtEveryPoint) {
    const Column m(2);
    std::string data = column_data(m, "ABQ8", mpnl(3, 1, "0", "SRE\n1\n1\n"), kOnePhase);
    data.insert(data.find("MPNL\n"), "SIG\n0 0\n1\n1 1 -5.E4 -5.E4 0. -5.E4\n");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Stored s0 = stored(s, 0);
    const size_t row = 9;
    ASSERT_EQ(s0.stress.size(), 2 * 10 * 9 * row);
    for (size_t e = 0; e < 10; ++e)
        for (size_t node = 0; node < 8; ++node)
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(s0.stress[e * 9 * row + node * row + c], c == 2 ? 0.0 : -5e4, 1e-3) << e << ' ' << node;
    keep_on_failure(s);
}

// The sand column of Liakopoulos (1 m, 20 ABQ8 elements, model 77) with
// the gas held at 1e5 Pa and T at 293.15 K, the liquid at 1e5 Pa at the
// base and initially everywhere, drains under its own weight to the
// hydrostatic liquid pressure of the outlet.
std::string liakopoulos_data() {
    Column m(2, 0.05);
    for (int layer = 10; layer < 20; ++layer) {
        std::vector<int> c;
        for (const auto &q : kQ8) c.push_back(m.add({0.1 * (1 + q[0]) / 2, 0.05 * (layer + (1 + q[1]) / 2), 0}));
        m.cells.push_back(c);
    }
    std::vector<int> all, base;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        all.push_back(n);
        if (m.height(n) < 1e-12) base.push_back(n);
    }
    const auto repeated = [](size_t n, const std::string &v) { return std::to_string(n) + "*" + v; };
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nGEFI\n1 0\nCOOR\n1 0\n" << m.nodes.size() << " 2\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 8 * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << "ABQ8 ";
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
    // PV, E, nu, ROl, P0l, Cl, ROg, P0g, POR, KX, KY, KXY, Mul, Mug, T0, the
    // drained heat, Cpl, Cpg, the conductivity, the expansion, Sl1.
    d << "\nsand\n77 1 2000. 1.3E6 .4 1000. 1.E5 0. 1.2 1.E5 .2975 4.5E-13 4.5E-13 0. 1.E-3 1.8E-5 293.15 "
         "1.E6 4180. 1000. 2. 2. 0. 1.E-5 .99\n";
    d << "COND\n1\nNUL\n2\n" << list(all) << "\n1 0 0 0 0\n2\n" << list(base) << "\n1 1 0 0 0\n0\n";
    d << "IMP\n2\n" << list(all) << "\n4\n" << repeated(all.size(), "1.E5") << "\n2\n" << list(all) << "\n5\n"
      << repeated(all.size(), "293.15") << "\n2\n" << list(base) << "\n3\n" << repeated(base.size(), "1.E5")
      << "\n0\n";
    d << "CHAR\n1\nPOI\n1\n1 1 0. -9.80665\n";
    d << mpnl(3, 2, "0 1.E6", "CFT\n1 1\nCAL\n1 2.E4 1.E-3 500 1\nINP\n1\n1.E5\nSRE\n1 1\n1\n");
    d << "STOP\n";
    return d.str();
}

TEST(MpnlMultiphaseRun, LiakopoulosColumnDrainsToHydrostaticPressure) {
    const Study s = run_voran(liakopoulos_data());
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Stored end = stored(s, 1, 2);
    // The height of every node, from the data.
    const std::string data = liakopoulos_data();
    std::istringstream in(data.substr(data.find("COOR\n1 0\n") + 9));
    size_t nnt = 0;
    int dim = 0;
    in >> nnt >> dim;
    ASSERT_EQ(end.p.size(), nnt);
    for (size_t n = 0; n < nnt; ++n) {
        double x = 0.0, y = 0.0;
        in >> x >> y;
        EXPECT_NEAR(end.p[n], 1e5 - 9806.65 * y, 20.0) << n + 1;
    }
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
