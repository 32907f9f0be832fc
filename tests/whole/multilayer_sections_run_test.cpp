// Whole DUVU runs of plastic multilayer strips in cylindrical bending (no
// strain across: v and the rotation about x held at every node), CMQ4 of
// family 15 and COQ4 of family 5, against the strip's own section integrated
// layer by layer: each layer's plane-stress Von Mises law (yield stress sy,
// uniaxial plastic slope H, 0 for model 11) followed along the fibre strain
// (e, 0, 0), its rates integrated from the first yield, and its stresses
// integrated exactly through every layer's thickness (the pieces on either
// side of the fibre at its first yield by Gauss-Legendre).  Under eps_yy = 0
// a layer's syy never passes sy / sqrt 3, which it nears as sxx nears
// 2 sy / sqrt 3.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 1e4, kPoisson = 0.3, kC = kE / (1 - kPoisson * kPoisson), kH = 0.5, kL = 10.0;
const double kRoot3 = std::sqrt(3.0);

// The plane-stress Von Mises law of yield stress sy and plastic slope h
// under the strain (e, 0, 0) from rest: (sxx, syy) at e, odd in e.  From
// the first yield the rates ds = D (de - dl n), dl = n.D de / (n.D n + h)
// (n the gradient of the equivalent stress, so that dl is the equivalent
// plastic strain) by Runge-Kutta steps of a thousandth of the yield strain,
// read between the steps by cubic Hermite from the rates.
class HeldFibre {
  public:
    HeldFibre(double sy, double h, double reach) : h_(h) {
        ey_ = sy / (kC * std::sqrt(1 - kPoisson + kPoisson * kPoisson));
        step_ = ey_ / 1000;
        State s{kC * ey_, kC * kPoisson * ey_, 0.0};
        for (double e = ey_; e <= reach + step_; e += step_) {
            table_.push_back(s);
            const State k1 = rate(s), k2 = rate(s + k1 * (step_ / 2)), k3 = rate(s + k2 * (step_ / 2)),
                        k4 = rate(s + k3 * step_);
            s = s + (k1 + k2 * 2 + k3 * 2 + k4) * (step_ / 6);
        }
    }
    double yield_strain() const { return ey_; }
    std::array<double, 2> stress(double e) const {
        const double sign = e < 0 ? -1 : 1, a = std::fabs(e);
        if (a <= ey_) return {sign * kC * a, sign * kC * kPoisson * a};
        const double at = (a - ey_) / step_;
        const size_t i = std::min(size_t(at), table_.size() - 2);
        const double u = at - double(i);
        const State &p = table_[i], &q = table_[i + 1], dp = rate(p), dq = rate(q);
        const double h00 = (1 + 2 * u) * (1 - u) * (1 - u), h10 = u * (1 - u) * (1 - u), h01 = u * u * (3 - 2 * u),
                     h11 = u * u * (u - 1);
        std::array<double, 2> out{};
        for (int k = 0; k < 2; ++k)
            out[size_t(k)] = sign * (h00 * p.v[k] + h10 * step_ * dp.v[k] + h01 * q.v[k] + h11 * step_ * dq.v[k]);
        return out;
    }
    // The equivalent stress of the plane stress state (sx, sy, 0).
    static double equivalent(double sx, double sy) { return std::sqrt(sx * sx - sx * sy + sy * sy); }

  private:
    struct State {
        double v[3];
        State operator+(const State &o) const { return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]}}; }
        State operator*(double f) const { return {{v[0] * f, v[1] * f, v[2] * f}}; }
    };
    State rate(const State &s) const {
        const double q = equivalent(s.v[0], s.v[1]);
        const double n1 = (2 * s.v[0] - s.v[1]) / (2 * q), n2 = (2 * s.v[1] - s.v[0]) / (2 * q);
        const double dn1 = kC * (n1 + kPoisson * n2), dn2 = kC * (kPoisson * n1 + n2);
        const double dl = (n1 * kC + n2 * kC * kPoisson) / (n1 * dn1 + n2 * dn2 + h_);
        return {{kC - dl * dn1, kC * kPoisson - dl * dn2, dl}};
    }
    double h_, ey_ = 0, step_ = 0;
    std::vector<State> table_;
};

// A layer of the section: its law, thickness and eccentricity.
struct Ply {
    const HeldFibre *law;
    double t, e;
};

// The moment per unit width of the section at the curvature kappa: every
// layer's fibres z kappa integrated exactly across it.
double section_moment(const std::vector<Ply> &plies, double kappa) {
    static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                0.2369268850561891};
    double m = 0.0;
    for (const Ply &p : plies) {
        std::vector<double> cuts{p.e - p.t / 2, p.e + p.t / 2};
        const double zy = p.law->yield_strain() / std::fabs(kappa);
        for (double z : {-zy, zy})
            if (z > cuts[0] && z < cuts.back()) cuts.insert(cuts.end() - 1, z);
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); ++k)
            for (int sub = 0; sub < 8; ++sub) {
                const double a = cuts[k] + (cuts[k + 1] - cuts[k]) * sub / 8, b = a + (cuts[k + 1] - cuts[k]) / 8;
                for (int g = 0; g < 5; ++g) {
                    const double z = (a + b) / 2 + (b - a) / 2 * x[g];
                    m += (b - a) / 2 * w[g] * z * p.law->stress(z * kappa)[0];
                }
            }
    }
    return m;
}

// The curvature at which the section carries the moment m (> 0).
double section_curvature(const std::vector<Ply> &plies, double m) {
    double lo = 0.0, hi = 1e-3;
    while (section_moment(plies, hi) < m) hi *= 2;
    for (int k = 0; k < 200 && hi - lo > 1e-15 * hi; ++k)
        (section_moment(plies, (lo + hi) / 2) < m ? lo : hi) = (lo + hi) / 2;
    return (lo + hi) / 2;
}

// The stresses (sxx, syy) of ply p as the non-linear modules keep them at
// the curvature kappa: the mean of its two points across it.
std::array<double, 2> ply_stress(const Ply &p, double kappa) {
    std::array<double, 2> s{};
    for (double side : {-1.0, 1.0}) {
        const std::array<double, 2> at = p.law->stress((p.e + side * p.t / (2 * kRoot3)) * kappa);
        s[0] += at[0] / 2;
        s[1] += at[1] / 2;
    }
    return s;
}

// The strip L x 1 of four shells along x, held across (no strain across),
// clamped at x = 0, and its section.
struct HeldStrip {
    LayerStrip s;
    std::vector<Ply> plies;
    HeldStrip(const std::vector<LayerLaw> &laws, const std::vector<Layer> &layers,
              const std::vector<const HeldFibre *> &fibres, bool family15, int nodes = 4)
        : s(nodes, laws, layers, kL, 4) {
        s.m.family15 = family15;
        s.m.element_print = 2;
        for (int node = 1; node <= s.m.node_count(); ++node) s.m.fixed[node].insert({2, 4});
        for (const Layer &l : layers) plies.push_back({fibres[size_t(l.law - 1)], l.thickness, l.eccentricity});
    }
    double inertia() const { return kH * kH * kH / 12; }
};

std::string duvu(const std::vector<double> &factors, int imet, int niter = 2000) {
    std::ostringstream d;
    d.precision(17);
    d << "DUVU\n1\n" << factors.size() << " " << niter << " 1e-6\n" << imet << "\n";
    for (double f : factors) d << f << "\n";
    return d.str();
}

Study run(const HeldStrip &h, const std::string &load, const std::string &module) {
    return run_voran_with(h.s.m.data(load, module), {{"DEDIVA", "800000 20000 100 100 400\n"}});
}

// The layer stresses at the nodes that the listing prints for layer `ply`
// after every increment: (element, node) -> sxx, syy (family 15's packed
// columns, family 5's spaced ones).
using LayerTable = std::map<std::pair<int, int>, std::array<double, 2>>;
std::vector<LayerTable> printed_layer(const std::string &listing, int ply) {
    char fr[40], en[40];
    std::snprintf(fr, sizeof fr, "COUCHE NUMERO:%3d", ply);
    std::snprintf(en, sizeof en, "LAYER number %d\n", ply);
    std::vector<LayerTable> out;
    for (const std::string &heading : {std::string(fr), std::string(en)})
        for (size_t at = listing.find(heading); at != std::string::npos; at = listing.find(heading, at + 1)) {
            std::istringstream in(listing.substr(at, 20000));
            std::string line;
            std::getline(in, line);
            LayerTable t;
            for (int skipped = 0; std::getline(in, line) && skipped < 20;) {
                int e = 0, n = 0;
                std::istringstream words(line);
                std::vector<std::string> w;
                for (std::string x; words >> x;) w.push_back(x);
                const bool row = w.size() >= 2 && std::sscanf(line.c_str(), "%d %d", &e, &n) == 2 &&
                                 line.find('E') != std::string::npos;
                if (!row) {
                    if (!t.empty()) break;
                    ++skipped;
                    continue;
                }
                if (w.size() == 8)
                    t[{e, n}] = {std::stod(w[2]), std::stod(w[3])};
                else if (line.size() >= 45)
                    t[{e, n}] = {std::stod(line.substr(23, 11)), std::stod(line.substr(34, 11))};
            }
            if (!t.empty()) out.push_back(t);
        }
    return out;
}

// --------------------------------------------- the bending of the section

// Strips of n equal layers of model 11 (sigma_y = 100) bent by an end moment
// to 0.9 Mp' in one increment and in ten to 0.98 Mp' (initial-stress
// method) or 0.99 Mp' (tangent method), Mp' = 2/sqrt 3
// sigma_y h^2 / 4 (the section's limit with no strain across): at every
// increment the section's integration gives at the tip rotation's
// curvature the moment applied, within 1e-3 Mp' (each layer bends by its
// own stiffness, the plastic ones by their law: one point a layer at its
// mid-surface, without the layers' own t^3/12, makes the 20-layer strip
// 2.4 % more flexible at 0.965 Mp'); the elastic increments rotate by
// M L / (C I).  The tangent method took the layers' plane-stress returns
// as a 3D return and the elastic fix of szz: the ten increments ended
// 2.5e-3 Mp' off.
struct BendingCase {
    int layers;
    bool family15;
    int imet;
};

class SectionBending : public ::testing::TestWithParam<BendingCase> {};

TEST_P(SectionBending, FollowsTheSectionOfItsLayers) {
    const BendingCase b = GetParam();
    const double sy = 100.0, mp = 2 / kRoot3 * sy * kH * kH / 4;
    const HeldFibre law(sy, 0.0, 40 * sy / kE);
    std::vector<Layer> layers;
    for (int k = 0; k < b.layers; ++k) layers.push_back({1, kH / b.layers, -kH / 2 + (k + 0.5) * kH / b.layers});
    const HeldStrip h({{11, {0.0, kE, kPoisson, sy / kRoot3}}}, layers, {&law}, b.family15);
    const double t = kH / b.layers, outer = kH / 2 - t / 2 + t / (2 * kRoot3);
    const double first_yield = law.yield_strain() / outer * kC * h.inertia();
    // The initial-stress iterations near the limit take thousands.
    const double top = b.imet == 2 ? 0.99 : 0.98;
    for (const int steps : {1, 10}) {
        SCOPED_TRACE(steps);
        std::vector<double> moments;
        for (int j = 1; j <= steps; ++j) moments.push_back((steps == 1 ? 0.9 : top * j / steps) * mp);
        const Study study = run(h, h.s.end_load(5), duvu(moments, b.imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto tables = nodal_tables(study.read("etude_calc.list"));
        ASSERT_EQ(tables.size(), moments.size());
        for (size_t j = 0; j < moments.size(); ++j) {
            const double kappa = std::fabs(tables[j].at(h.s.tip())[4]) / kL;
            if (moments[j] < first_yield) {
                EXPECT_NEAR(kappa, moments[j] / (kC * h.inertia()), 1e-6 * kappa) << j;
            }
            EXPECT_NEAR(section_moment(h.plies, kappa), moments[j], 1e-3 * mp) << j;
        }
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(MultilayerSections, SectionBending,
                         ::testing::Values(BendingCase{20, true, 1}, BendingCase{20, true, 2},
                                           BendingCase{20, false, 1}, BendingCase{20, false, 2},
                                           BendingCase{40, true, 1}, BendingCase{40, true, 2}),
                         [](const auto &info) {
                             return std::to_string(info.param.layers) + (info.param.family15 ? "CMQ4" : "COQ4") +
                                    "Method" + std::to_string(info.param.imet);
                         });

// ------------------------------------------- the layer stresses printed

// A laminate of n layers: 3 n / 20 outer layers each side of model 11
// (sigma_y 150), as many of model 12 (sigma_y 200, H 2000), a core of
// model 11 (sigma_y 400); M_e the moment at which the outer points reach
// the yield.
struct Laminate {
    HeldFibre outer{150.0, 0.0, 0.2}, middle{200.0, 2000.0, 0.2}, core{400.0, 0.0, 0.2};
    std::vector<LayerLaw> laws{{11, {0.0, kE, kPoisson, 150.0 / kRoot3}},
                               {12, {0.0, kE, kPoisson, 200.0 / kRoot3, 2000.0}},
                               {11, {0.0, kE, kPoisson, 400.0 / kRoot3}}};
    std::vector<Layer> layers;
    int n;
    double t;
    explicit Laminate(int count = 40) : n(count), t(kH / count) {
        const int band = count * 3 / 20;
        for (int k = 0; k < n; ++k) {
            const int d = std::min(k, n - 1 - k);
            layers.push_back({d < band ? 1 : d < 2 * band ? 2 : 3, t, -kH / 2 + (k + 0.5) * t});
        }
    }
    HeldStrip strip(bool family15, int nodes = 4) const {
        return HeldStrip(laws, layers, {&outer, &middle, &core}, family15, nodes);
    }
    double first_yield() const {
        return outer.yield_strain() * kC * kH * kH * kH / 12 / (kH / 2 - t / 2 + t / (2 * kRoot3));
    }
};

struct PrintCase {
    bool family15;
    int imet, increments;
};

class LaminateStresses : public ::testing::TestWithParam<PrintCase> {};

// Loaded to 1.7 M_e, then unloaded: the outer layers' stresses printed at
// every node lie within their surface (to the digits of the listing), syy
// within sy / sqrt 3; under an end moment (uniform) they are the law's at
// the section's curvature (within 0.04 sy in one increment, the step
// integrated along the method's iterations, 0.01 sy in twenty), and under
// an end force (the moment falling along the strip) every node shows the
// state of the points nearest to it, whose elastic unloading takes off
// C z dkappa (1, nu) at the points' x, dkappa = F (L - x) / (C I).  The
// extrapolation to the nodes printed syy 88.2 at the clamped end; the
// tangent method's 3D return with the elastic fix of szz left 93.7 at the
// points (8.9 after unloading for -0.8).
TEST_P(LaminateStresses, AreTheLawsAtTheirPoints) {
    const PrintCase p = GetParam();
    const Laminate lam;
    const HeldStrip h = lam.strip(p.family15);
    const double top = 1.7 * lam.first_yield(), sy = 150.0, z0 = kH / 2 - lam.t / 2;
    const double kappa = section_curvature(h.plies, top);
    std::vector<double> ladder;
    for (int j = 1; j <= p.increments; ++j) ladder.push_back(top * j / p.increments);
    ladder.push_back(0.0);
    for (const int rank : {5, 3}) {
        SCOPED_TRACE(rank == 5 ? "end moment" : "end force");
        std::vector<double> factors = ladder;
        if (rank == 3)
            for (double &f : factors) f /= kL;
        const Study study = run(h, h.s.end_load(rank), duvu(factors, p.imet));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        const std::vector<int> iterations = summary_iterations(listing);
        ASSERT_EQ(iterations.size(), factors.size());
        // The elastic unloading converges at once.
        EXPECT_LE(iterations.back(), 3);
        for (const int ply : {1, lam.n}) {
            SCOPED_TRACE(ply);
            const std::vector<LayerTable> printed = printed_layer(listing, ply);
            ASSERT_EQ(printed.size(), factors.size()) << listing;
            const LayerTable &loaded = printed[printed.size() - 2], &unloaded = printed.back();
            ASSERT_EQ(loaded.size(), 16u);
            for (const auto &[at, s] : loaded) {
                const auto &[element, node] = at;
                EXPECT_LE(HeldFibre::equivalent(s[0], s[1]), sy * (1 + 1e-3)) << element << " " << node;
                EXPECT_LE(std::fabs(s[1]), sy / kRoot3 * (1 + 1e-3)) << element << " " << node;
                const std::array<double, 2> &u = unloaded.at(at);
                EXPECT_LE(HeldFibre::equivalent(u[0], u[1]), sy * (1 + 1e-3)) << element << " " << node;
                if (rank == 5) {
                    // The outer layers at -+z0, each of the side of its
                    // stress.
                    const std::array<double, 2> want = ply_stress(h.plies[size_t(ply - 1)], kappa);
                    const double tol = (p.increments == 1 ? 0.04 : 0.01) * sy;
                    EXPECT_NEAR(std::fabs(s[0]), std::fabs(want[0]), tol) << element << " " << node;
                    EXPECT_NEAR(std::fabs(s[1]), std::fabs(want[1]), tol) << element << " " << node;
                    const double off = kC * z0 * top / (kC * h.inertia());
                    const double sign = s[0] > 0 ? 1.0 : -1.0;
                    EXPECT_NEAR(u[0], s[0] - sign * off, 2e-3 * sy) << element << " " << node;
                    EXPECT_NEAR(u[1], s[1] - sign * kPoisson * off, 2e-3 * sy) << element << " " << node;
                    continue;
                }
                // The point nearest the node, at x_c + (x - x_c)/sqrt 3
                // along the element.
                double xc = 0.0;
                for (int k : h.s.m.cells[size_t(element - 1)]) xc += h.s.m.x[size_t(k - 1)][0] / 4;
                const double x = xc + (h.s.m.x[size_t(node - 1)][0] - xc) / kRoot3;
                const double load = top / kL, dkappa = load * (kL - x) / (kC * h.inertia());
                const double sign = s[0] > 0 ? 1.0 : -1.0;
                EXPECT_NEAR(u[0], s[0] - sign * kC * z0 * dkappa, 2e-3 * sy) << element << " " << node;
                EXPECT_NEAR(u[1], s[1] - sign * kC * kPoisson * z0 * dkappa, 2e-3 * sy) << element << " " << node;
            }
        }
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(MultilayerSections, LaminateStresses,
                         ::testing::Values(PrintCase{true, 1, 1}, PrintCase{true, 2, 1}, PrintCase{false, 1, 1},
                                           PrintCase{false, 2, 1}, PrintCase{true, 1, 20}, PrintCase{true, 2, 20},
                                           PrintCase{false, 2, 20}),
                         [](const auto &info) {
                             return std::string(info.param.family15 ? "CMQ4" : "COQ4") + "Method" +
                                    std::to_string(info.param.imet) + "In" + std::to_string(info.param.increments);
                         });

// The other shapes of family 15 (CMT3, CMT6, CMQ8), a laminate of 20 layers
// under the end force, one increment of the tangent method to 1.7 M_e and
// back: the outer layers' stresses printed at every node within their
// surface (syy within sy / sqrt 3 on the quadrilateral, held across at every
// point; the triangles' bending fields curve their points across), the
// unloading at once.
TEST(MultilayerSections, OtherShapesPrintTheirLayersWithinTheirSurfaces) {
    const Laminate lam(20);
    const double top = 1.7 * lam.first_yield(), sy = 150.0;
    for (const int nodes : {3, 6, 8}) {
        SCOPED_TRACE(nodes);
        const HeldStrip h = lam.strip(true, nodes);
        const Study study = run(h, h.s.end_load(3), duvu({top / kL, 0.0}, 2));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        const std::vector<int> iterations = summary_iterations(listing);
        ASSERT_EQ(iterations.size(), 2u);
        EXPECT_LE(iterations[1], 3);
        for (const int ply : {1, lam.n}) {
            const std::vector<LayerTable> printed = printed_layer(listing, ply);
            ASSERT_EQ(printed.size(), 2u) << ply;
            for (const LayerTable &t : printed)
                for (const auto &[at, s] : t) {
                    const auto &[element, node] = at;
                    EXPECT_LE(HeldFibre::equivalent(s[0], s[1]), sy * (1 + 1e-3))
                        << ply << " " << element << " " << node;
                    if (nodes == 8) {
                        EXPECT_LE(std::fabs(s[1]), sy / kRoot3 * (1 + 1e-3)) << ply << " " << element << " " << node;
                    }
                }
        }
        keep_on_failure(study);
    }
}

// ---------------------------------------------- the unloading at once

// A sandwich (skins of model 11, sigma_y 150, 0.05 thick; a core of an
// elastic law 100 times softer), with or without a layer of 5e-11 beside a
// skin, bent by an end moment to 1.1 M_e and back to 0 under the tangent
// method: the unloading is elastic and converges in at most three
// iterations, taking off the rotation M L / (sum C_i (t^3 / 12 + t e^2)),
// with no increment taken again.  From the tangent of the skins held at
// their limit the unloading iterated 3,000 times, in halves and quarters,
// until the initial-stress method took it again.
TEST(MultilayerSections, SandwichUnloadsAtOnceUnderTheTangentMethod) {
    const HeldFibre skin(150.0, 0.0, 0.2), core(1e4 * 150.0, 0.0, 0.2);
    const double ts = 0.05, tc = kH - 2 * ts, soft = kE / 100;
    for (const bool family15 : {true, false})
        for (const double thin : {0.0, 5e-11}) {
            SCOPED_TRACE(::testing::Message() << (family15 ? "CMQ4" : "COQ4") << " thin layer " << thin);
            std::vector<Layer> layers{{1, ts, -kH / 2 + ts / 2}};
            if (thin > 0) layers.push_back({1, thin, -kH / 2 + ts + thin / 2});
            layers.push_back({2, tc - thin, thin / 2});
            layers.push_back({1, ts, kH / 2 - ts / 2});
            const HeldStrip h({{11, {0.0, kE, kPoisson, 150.0 / kRoot3}}, {1, {0.0, soft, kPoisson}}}, layers,
                              {&skin, &core}, family15);
            double stiffness = 0.0;
            for (const Layer &l : layers) {
                const double t = l.thickness, e = l.eccentricity;
                stiffness += (l.law == 1 ? kC : soft / (1 - kPoisson * kPoisson)) * (t * t * t / 12 + t * e * e);
            }
            const double outer = kH / 2 - ts / 2 + ts / (2 * kRoot3);
            const double me = skin.yield_strain() / outer * stiffness, m = 1.1 * me;
            const Study study = run(h, h.s.end_load(5), duvu({m, 0.0}, 2, 3000));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::string listing = study.read("etude_calc.list");
            const std::vector<int> iterations = summary_iterations(listing);
            ASSERT_EQ(iterations.size(), 2u);
            EXPECT_LE(iterations[1], 3);
            EXPECT_EQ(listing.find("taken again"), std::string::npos);
            const auto tables = nodal_tables(listing);
            ASSERT_EQ(tables.size(), 2u);
            const double loaded = tables[0].at(h.s.tip())[4], unloaded = tables[1].at(h.s.tip())[4];
            EXPECT_GT(std::fabs(loaded), 1.2 * m * kL / stiffness);
            EXPECT_NEAR(std::fabs(loaded) - std::fabs(unloaded), m * kL / stiffness, 1e-6 * m * kL / stiffness);
            keep_on_failure(study);
        }
}

} // namespace
} // namespace voran::whole
