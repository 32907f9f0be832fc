// Module NAPP on a quarter annulus of DBQ4 elements around a pumped well
// (r_w = 0.1 m, 60 rings in geometric progression, 8 sectors, the heads
// held at the outer radius, the pumping rate Q/4 shared by arc length on
// the well arc) against known answers: the Theis drawdown of a confined
// aquifer, in memory and in blocks; the Dupuit steady well of an
// unconfined aquifer (h^2 linear in ln r); the volume pumped from a closed
// aquifer; the layer surfaces given four ways; restart through STK and INI;
// options VIT and SRE; two modules in one file; a "TEST" run; the data
// refusals and the stop after six halvings.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWell = 0.1;
constexpr int kRings = 60, kSectors = 8;

// The heads of the STK file: one sequential record of NDLT 8-byte reals.
std::vector<double> stk_heads(const std::string &bytes) {
    std::vector<double> out;
    if (bytes.size() < 8) return out;
    uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i) length = (length << 8) | uint8_t(bytes[i]);
    for (size_t k = 0; k < length / 8 && 4 + 8 * k + 8 <= bytes.size(); ++k) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v = (v << 8) | uint8_t(bytes[4 + 8 * k + i]);
        double d;
        std::memcpy(&d, &v, 8);
        out.push_back(d);
    }
    return out;
}

// Node (i, j): ring i = 0..60 at r_i = r_w (R / r_w)^(i / 60), sector
// boundary j = 0..8 at angle j pi / 16.
struct Annulus {
    double outer;
    std::vector<double> radii;
    std::vector<std::array<double, 3>> nodes;
    std::vector<MeshElement> elements;

    static int id(int i, int j) { return i * (kSectors + 1) + j + 1; }

    explicit Annulus(double outer_radius) : outer(outer_radius) {
        for (int i = 0; i <= kRings; ++i) {
            const double r = i == kRings ? outer : kWell * std::pow(outer / kWell, double(i) / kRings);
            radii.push_back(r);
            for (int j = 0; j <= kSectors; ++j) {
                const double a = j * kPi / (2 * kSectors);
                nodes.push_back({r * std::cos(a), r * std::sin(a), 0.0});
            }
        }
        for (int i = 0; i < kRings; ++i)
            for (int j = 0; j < kSectors; ++j)
                elements.push_back({{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}, "DBQ4", 1});
    }
    std::vector<int> ring(int i) const {
        std::vector<int> out;
        for (int j = 0; j <= kSectors; ++j) out.push_back(id(i, j));
        return out;
    }
    // The ring at radius r (within 1e-6 relative).
    int ring_at(double r) const {
        for (int i = 0; i <= kRings; ++i)
            if (std::fabs(radii[size_t(i)] - r) <= 1e-6 * r) return i;
        return -1;
    }
    // The model: the mesh, the outer heads and the pumping (q = Q/4 shared
    // by arc length: half shares at the two ends of the arc).
    std::string model(double outer_head, double q) const {
        std::ostringstream d;
        d << model_records(nodes, 2, elements, {"5 1"}, {{ring(kRings), outer_head}});
        const std::vector<int> well = ring(0);
        d << "CHAR\n1\nSOL\n0\n2\n" << well.size();
        for (int n : well) d << ' ' << n;
        d << "\n1\n";
        for (int j = 0; j <= kSectors; ++j) {
            const double share = (j == 0 || j == kSectors ? 0.5 : 1.0) / kSectors;
            d << real(-q / 4 * share) << ' ';
        }
        d << "\n0\n";
        return d.str();
    }
};

// The mean head of ring i.
double ring_head(const Annulus &a, const std::vector<double> &h, int i) {
    double s = 0.0;
    for (int n : a.ring(i)) s += h[size_t(n - 1)];
    return s / (kSectors + 1);
}

// E1(x) by its series (x < 1) or its continued fraction.
double e1(double x) {
    if (x < 1.0) {
        double sum = 0.0, term = 1.0;
        for (int k = 1; k < 60; ++k) {
            term *= -x / k;
            sum -= term / k;
        }
        return -0.5772156649015329 - std::log(x) + sum;
    }
    double f = 0.0;
    for (int k = 60; k >= 1; --k) f = k / (1.0 + k / (x + f));
    return std::exp(-x) / (x + f);
}

// ---------------------------------------------------------------- Theis

constexpr double kTransmissivity = 1e-3, kStorage = 1e-4, kRate = 0.01;

// NC = 2: surfaces 0 and 10, layer 1 K = 1e-4, layer 2 K = 0 and POR = S.
std::string theis_layers() { return "0\n2\n2\n0. 0. 0.\n2\n0. 0. 10.\n1.E-4 1.E-4 0. 0.3\n0. 0. 0. 1.E-4\n"; }

// 60 step lengths from 1 s growing geometrically to a total of 86400 s.
std::vector<double> theis_steps() {
    double lo = 1.0, hi = 2.0;
    for (int k = 0; k < 200; ++k) {
        const double q = 0.5 * (lo + hi);
        (std::pow(q, 60) - 1) / (q - 1) > 86400.0 ? hi = q : lo = q;
    }
    std::vector<double> dt;
    for (int k = 0; k < 60; ++k) dt.push_back(std::pow(lo, k));
    return dt;
}

std::string times(const std::vector<double> &dt) {
    std::ostringstream d;
    d << "0.";
    for (size_t k = 0; k < dt.size(); ++k) d << (k % 4 == 3 ? '\n' : ' ') << real(dt[k]);
    return d.str() + "\n";
}

std::string theis_module(const std::vector<double> &dt, const std::string &options) {
    std::ostringstream d;
    d << "NAPP\n" << theis_layers() << "5 1.E-6\n" << dt.size() + 1 << '\n' << times(dt) << options;
    return d.str();
}

TEST(NappRun, TheisDrawdownOfAConfinedAquifer) {
    const Annulus a(1e4);
    const std::vector<double> dt = theis_steps();
    double t = 0.0;
    for (double x : dt) t += x;
    ASSERT_NEAR(t, 86400.0, 1e-6);
    const std::string data =
        "EXEC\n" + a.model(100.0, kRate) + theis_module(dt, "INI\n0\n1\n100.\nSTK\nh.stk\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = stk_heads(study.read("h.stk"));
    ASSERT_EQ(h.size(), a.nodes.size());
    struct Point {
        double r, s;
    };
    for (const Point &p : {Point{10.0, 7.857}, Point{100.0, 4.194}, Point{300.0, 2.464}}) {
        const double s = kRate / (4 * kPi * kTransmissivity) * e1(p.r * p.r * kStorage / (4 * kTransmissivity * t));
        EXPECT_NEAR(s, p.s, 5e-4) << p.r;
    }
    // The rings at 10 m and 100 m, and the one nearest 300 m (316 m).
    for (const int i : {a.ring_at(10.0), a.ring_at(100.0), 42}) {
        ASSERT_GE(i, 0);
        const double r = a.radii[size_t(i)];
        const double s = kRate / (4 * kPi * kTransmissivity) * e1(r * r * kStorage / (4 * kTransmissivity * t));
        EXPECT_NEAR(100.0 - ring_head(a, h, i), s, 0.02 * s) << r;
    }
    EXPECT_NE(study.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    const std::string in_memory = study.read("h.stk");
    keep_on_failure(study);

    // The same study with the step matrices in blocks on their work files.
    const Study blocks = run_voran_with(data, {{"DEDIVA", "1500 200000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_TRUE(blocks.read("h.stk") == in_memory);
    keep_on_failure(blocks);
}

// ---------------------------------------------------------------- Dupuit

constexpr double kK = 1e-4, kOuter = 1000.0, kOuterHead = 20.0;

// h^2 = H^2 - Q / (pi K) ln(R / r).
double dupuit(double r) { return std::sqrt(kOuterHead * kOuterHead - kRate / (kPi * kK) * std::log(kOuter / r)); }

// One layer of base `base` (ISUB and its records), K = 1e-4, POR 0.2.
std::string dupuit_module(const std::string &base, const std::string &options = "") {
    return "NAPP\n0\n1\n" + base + "1.E-4 1.E-4 0. 0.2\n50 1.E-7\n1\n0.\nINI\n1\n1\n20.\n" + options;
}

TEST(NappRun, DupuitSteadyWellOfAnUnconfinedAquifer) {
    const Annulus a(kOuter);
    const Study study = run_voran("EXEC\n" + a.model(kOuterHead, kRate) +
                                  dupuit_module("2\n0. 0. 0.\n", "STK\nh.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = stk_heads(study.read("h.stk"));
    ASSERT_EQ(h.size(), a.nodes.size());
    for (const auto &[r, expected] : {std::pair{1.0, 13.421}, {10.0, 15.919}, {100.0, 18.075}}) {
        EXPECT_NEAR(dupuit(r), expected, 1e-3) << r;
        const int i = a.ring_at(r);
        ASSERT_GE(i, 0) << r;
        EXPECT_NEAR(ring_head(a, h, i), expected, 0.1) << r;
    }
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Penalty coefficient"), std::string::npos);
    EXPECT_NE(listing.find("Initialisation in STEADY STATE regime"), std::string::npos);
    EXPECT_EQ(listing.find("NO CONVERGENCE"), std::string::npos);
    // The fixed point converges in a few iterations.
    const int iterations = count(listing, "Iteration number");
    EXPECT_GE(iterations, 3);
    EXPECT_LE(iterations, 15);
    keep_on_failure(study);
}

// The Dupuit well whose steady fixed point is cut short by NITER (alone, and
// before a time step): the listing says NO CONVERGENCE, the heads reached
// are stored as instant 0 and the run ends on the non-convergence status,
// no step computed from them; with the iterations it needs the same data
// end normally (the test above).
TEST(NappRun, UnconvergedSteadyStateEndsWithTheNonConvergenceStatus) {
    const Annulus a(kOuter);
    for (const char *steps : {"1\n0.\n", "2\n0. 8.64E4\n"}) {
        SCOPED_TRACE(steps);
        const Study study = run_voran("EXEC\n" + a.model(kOuterHead, kRate) + "NAPP\n0\n1\n2\n0. 0. 0.\n" +
                                      "1.E-4 1.E-4 0. 0.2\n1 1.E-7\n" + steps + "INI\n1\n1\n20.\nSTOP\n");
        EXPECT_EQ(study.exit_status, 2) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
        const std::string listing = study.read("etude_calc.list");
        EXPECT_NE(listing.find("NO CONVERGENCE"), std::string::npos);
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.sets.size(), 1u) << "a time step was computed";
        keep_on_failure(study);
    }
}

// ISUB 0 to 3 describe the plane z = 0.001 x + 0.002 y - 1 alike; ISUB 4 is
// refused naming MSUB.
TEST(NappRun, LayerSurfacesGivenFourWaysAgree) {
    const Annulus a(kOuter);
    std::ostringstream values, file;
    std::vector<double> z;
    for (size_t k = 0; k < a.nodes.size(); ++k) {
        z.push_back(0.001 * a.nodes[k][0] + 0.002 * a.nodes[k][1] - 1.0);
        values << real(z.back()) << (k % 6 == 5 ? '\n' : ' ');
    }
    const std::string bases[] = {"0\n" + values.str() + "\n", "1\n-0.001 -0.002 1. 0. 0. -1.\n",
                                 "2\n0.001 0.002 -1.\n", "3\nbase.bin\n"};
    std::vector<std::vector<double>> heads;
    for (const std::string &base : bases) {
        const Study study = run_voran_with("EXEC\n" + a.model(kOuterHead, kRate) +
                                               dupuit_module(base, "STK\nh.stk\n") + "STOP\n",
                                           {{"base.bin", framed(reals8(z))}});
        ASSERT_EQ(study.exit_status, 0) << base << study.screen;
        heads.push_back(stk_heads(study.read("h.stk")));
        ASSERT_EQ(heads.back().size(), a.nodes.size());
        keep_on_failure(study);
    }
    for (size_t v = 1; v < heads.size(); ++v)
        for (size_t k = 0; k < heads[0].size(); ++k) EXPECT_NEAR(heads[v][k], heads[0][k], 1e-9) << v << ' ' << k;

    const Study refused = run_voran("EXEC\n" + a.model(kOuterHead, kRate) + dupuit_module("4\n") + "STOP\n");
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_NE(refused.screen.find("MSUB"), std::string::npos) << refused.screen;
    EXPECT_EQ(refused.read("etude_calc.mesg"), " 1001\n");
    keep_on_failure(refused);
}

// ------------------------------------------------------- transient runs

// The unconfined well pumped from a level water table 20 m above the base
// of the aquifer, one hour steps of 3600 s.  The heads are measured from
// the initial water table (base at -20 m), so that the heads held by
// penalty at the outer radius are 0 and the penalty leaves no offset
// there (it holds a head h within about h / 1e8).
std::string unconfined_module(int steps, const std::string &options, int niter = 20, double tol = 1e-8,
                              int mexe = 0) {
    std::ostringstream d;
    d << "NAPP\n" << mexe << "\n1\n2\n0. 0. -20.\n1.E-4 1.E-4 0. 0.2\n" << niter << ' ' << real(tol) << '\n'
      << steps + 1 << "\n0. " << steps << "*3600.\n" << options;
    return d.str();
}

// 10 steps, or 5 steps with STK followed by a second module that starts
// from that file (INI M3 = 3) for 5 more: the same heads.
TEST(NappRun, RestartThroughStkAndIniContinuesTheRun) {
    const Annulus a(kOuter);
    const std::string model = a.model(0.0, kRate);
    const Study whole = run_voran("EXEC\n" + model + unconfined_module(10, "INI\n0\n1\n0.\nSTK\na.stk\n") +
                                  "STOP\n");
    ASSERT_EQ(whole.exit_status, 0) << whole.screen;
    const std::vector<double> ha = stk_heads(whole.read("a.stk"));
    ASSERT_EQ(ha.size(), a.nodes.size());
    // The water table has fallen at the well.
    EXPECT_LT(ring_head(a, ha, 0), -1.0);
    keep_on_failure(whole);

    const Study chained =
        run_voran("EXEC\n" + model + unconfined_module(5, "INI\n0\n1\n0.\nSTK\nb.stk\n") +
                  unconfined_module(5, "INI\n0\n3\nb.stk\nSTK\nc.stk\n") + "STOP\n");
    ASSERT_EQ(chained.exit_status, 0) << chained.screen;
    const std::vector<double> hc = stk_heads(chained.read("c.stk"));
    ASSERT_EQ(hc.size(), ha.size());
    double largest = 0.0;
    for (double h : ha) largest = std::max(largest, std::fabs(h));
    for (size_t k = 0; k < ha.size(); ++k) EXPECT_NEAR(hc[k], ha[k], 1e-8 * largest) << k;
    // Each module ran with its own data.
    EXPECT_EQ(count(chained.read("etude_calc.list"), "NUMBER OF AQUIFER LAYERS"), 2);
    keep_on_failure(chained);
}

// The integral of h over the mesh, bilinear on each quadrilateral (2 x 2
// Gauss points).
double head_integral(const Annulus &a, const std::vector<double> &h) {
    const double g = 1.0 / std::sqrt(3.0);
    double total = 0.0;
    for (const MeshElement &e : a.elements) {
        for (const double xi : {-g, g})
            for (const double eta : {-g, g}) {
                const double n[4] = {(1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4, (1 + xi) * (1 + eta) / 4,
                                     (1 - xi) * (1 + eta) / 4};
                const double dxi[4] = {-(1 - eta) / 4, (1 - eta) / 4, (1 + eta) / 4, -(1 + eta) / 4};
                const double deta[4] = {-(1 - xi) / 4, -(1 + xi) / 4, (1 + xi) / 4, (1 - xi) / 4};
                double u = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                for (int k = 0; k < 4; ++k) {
                    const auto &p = a.nodes[size_t(e.nodes[size_t(k)] - 1)];
                    u += n[k] * h[size_t(e.nodes[size_t(k)] - 1)];
                    x1 += dxi[k] * p[0];
                    x2 += deta[k] * p[0];
                    y1 += dxi[k] * p[1];
                    y2 += deta[k] * p[1];
                }
                total += u * std::fabs(x1 * y2 - x2 * y1);
            }
    }
    return total;
}

// A closed unconfined aquifer (no held head) pumped for 3 hours: the
// volume of water lost, POR times the fall of the water table integrated
// over the plan, is the volume pumped Q/4 t.
TEST(NappRun, ClosedAquiferLosesTheVolumePumped) {
    const Annulus a(kOuter);
    std::string model = a.model(0.0, kRate);
    model.erase(model.find("COND\n"), model.find("CHAR\n") - model.find("COND\n"));
    const Study study =
        run_voran("EXEC\n" + model + unconfined_module(3, "INI\n0\n1\n0.\nSTK\nh.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = stk_heads(study.read("h.stk"));
    ASSERT_EQ(h.size(), a.nodes.size());
    const double pumped = kRate / 4 * 3 * 3600.0;
    EXPECT_NEAR(-0.2 * head_integral(a, h), pumped, 1e-6 * pumped);
    keep_on_failure(study);
}

// No iteration allowed and no tolerance met: the first sub-step is halved
// five times, and its sixth failure stops the run with message 203.
TEST(NappRun, SixthFailureOfASubStepStopsTheRun) {
    const Annulus a(kOuter);
    const Study study = run_voran("EXEC\n" + a.model(0.0, kRate) +
                                  unconfined_module(2, "INI\n0\n1\n0.\n", 0, 0.0) + "STOP\n");
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  203\n");
    EXPECT_EQ(count(study.read("etude_calc.list"), "NO CONVERGENCE : time step is divided by 2"), 5);
    keep_on_failure(study);
}

// VX of node 1 in the last table of nodal velocities of the listing.
double last_velocity_of_node_1(const std::string &listing) {
    const size_t table = listing.rfind("VELOCITY VALUES AT NODES");
    if (table == std::string::npos) return 0.0;
    const size_t row = listing.find("\n      1 ", table);
    if (row == std::string::npos) return 0.0;
    std::istringstream in(listing.substr(row + 1, 40));
    int node = 0;
    double vx = 0.0;
    in >> node >> vx;
    return vx;
}

// Option VIT with layer 1 alone: the same heads, and velocities from the
// permeability of layer 1 (1e-4) instead of the mean over the saturated
// thickness h (1e-3 / h): h / 10 times larger.
TEST(NappRun, VitChangesOnlyTheVelocities) {
    const Annulus a(1e4);
    const std::vector<double> dt = {10.0, 100.0, 1000.0};
    const std::string model = a.model(100.0, kRate) + "IMPR\n2 2\n";
    std::vector<std::string> heads;
    std::vector<double> vx;
    for (const std::string vit : {"", "VIT\n1 1\n"}) {
        std::string module = theis_module(dt, "INI\n0\n1\n100.\nSTK\nh.stk\n" + vit);
        module.replace(module.find("NAPP\n0\n"), 7, "NAPP\n8\n");
        const Study study = run_voran("EXEC\n" + model + module + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        heads.push_back(study.read("h.stk"));
        vx.push_back(last_velocity_of_node_1(study.read("etude_calc.list")));
        keep_on_failure(study);
    }
    const std::vector<double> h = stk_heads(heads[0]);
    ASSERT_EQ(h.size(), a.nodes.size());
    EXPECT_TRUE(heads[0] == heads[1]);
    // Towards the well.
    EXPECT_LT(vx[0], 0.0);
    EXPECT_NEAR(vx[1] / vx[0], h[0] / 10.0, 1e-4 * h[0]);
}

// SRE: the steps stored, with ISRC the element gradients and velocities
// too; a velocity is the mean permeability of the saturated thickness h
// (1e-3 / h) times minus the gradient.
TEST(NappRun, SreStoresTheChosenStepsAndTheElementValues) {
    const Annulus a(1e4);
    const std::vector<double> dt = {10.0, 100.0, 1000.0};
    for (const int isrc : {0, 1}) {
        const std::string sre = "SRE\n1 0 1 1\n" + std::to_string(isrc) + "\n";
        const Study study =
            run_voran("EXEC\n" + a.model(100.0, kRate) + theis_module(dt, "INI\n0\n1\n100.\n" + sre) + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.file.c[1], "NAPP");
        ASSERT_EQ(f.sets.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const Rsv4Set &set = f.sets[k];
            EXPECT_EQ(set.type(), "TimeStep");
            EXPECT_EQ(set.number(), std::vector<int>({0, 2, 3})[k]);
            EXPECT_EQ(set.blocks.size(), isrc == 0 ? 1u : 3u);
        }
        if (isrc == 1) {
            const Rsv4Set &last = f.sets[2];
            ASSERT_EQ(last.blocks.size(), 3u);
            // Element 1, its first node (node 1 on the x axis at the well).
            const double h = last.blocks[0].values[0], gx = last.blocks[1].values[0], vx = last.blocks[2].values[0];
            EXPECT_GT(gx, 0.0);
            EXPECT_NEAR(vx, -1e-3 / h * gx, 1e-5 * std::fabs(vx));
        }
        keep_on_failure(study);
    }
}

// A "TEST" run echoes the time table and the tables of CFT and LIM and
// computes nothing.
TEST(NappRun, TestRunEchoesTheTables) {
    const Annulus a(kOuter);
    const Study study = run_voran("TEST\n" + a.model(0.0, kRate) +
                                  unconfined_module(2, "CFT\n1. 2.5 3.\nLIM\n1 0 1 1. 4. 1.\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("T0,DT(I),I=1,NPAS"), std::string::npos) << listing;
    EXPECT_NE(listing.find("3.60000E+03"), std::string::npos);
    EXPECT_NE(listing.find("2.50000E+00"), std::string::npos);
    EXPECT_NE(listing.find("1.00000E+33"), std::string::npos);
    EXPECT_EQ(listing.find("Iteration number"), std::string::npos);
    EXPECT_FALSE(study.exists("etude_calc.rsv4") && !study.read("etude_calc.rsv4").empty());
    keep_on_failure(study);
}

// Data that NAPP cannot take stop the run with a numbered data error; a
// LIMI module after NAPP is a module, not option LIM.
TEST(NappRun, RefusalsAndTheNextModule) {
    const Annulus a(kOuter);
    const std::string model = "EXEC\n" + a.model(0.0, kRate);
    const std::string head = "NAPP\n0\n1\n2\n0. 0. -20.\n1.E-4 1.E-4 0. 0.2\n20 1.E-8\n";
    struct Refusal {
        const char *name;
        std::string module, text;
    } cases[] = {
        {"no time value", head + "0\n", "NPAS1"},
        {"no layer", "NAPP\n0\n0\n", "NC"},
        {"31 layers", "NAPP\n0\n31\n", "NC"},
        {"VIT layer beyond NC", unconfined_module(1, "VIT\n1 2\n"), "KTRAV(I)"},
        {"VIT count beyond NC", unconfined_module(1, "VIT\n2 1 1\n"), "NCVIT"},
        {"M3 = 4", unconfined_module(1, "INI\n0\n4\n"), "M3"},
        {"INI group beyond NGRPE", unconfined_module(1, "INI\n0\n2\n1 2 0.\n"), "KTRAV(I)"},
        {"INI list beyond the work lists", unconfined_module(1, "INI\n0\n2\n99999\n"), "NG"},
    };
    for (const Refusal &r : cases) {
        const Study study = run_voran(model + r.module + "STOP\n");
        EXPECT_EQ(study.exit_status, 1) << r.name;
        EXPECT_NE(study.screen.find(r.text), std::string::npos) << r.name << "\n" << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n") << r.name;
        keep_on_failure(study);
    }
    const Study limi = run_voran(model + unconfined_module(1, "INI\n0\n1\n0.\n") + "LIMI\nSTOP\n");
    EXPECT_EQ(limi.exit_status, 1);
    EXPECT_NE(limi.screen.find("MODULE : LIMI"), std::string::npos) << limi.screen;
    EXPECT_NE(limi.read("etude_calc.list").find("INITIAL CONDITIONS"), std::string::npos);
    keep_on_failure(limi);
}

} // namespace
} // namespace voran::whole
