// Multilayer shells of family 5 (model 2) through their element routine and
// the layer routines: the layer tables, the integration points, the flat
// facets' stiffness against the standard facets and against the energy of
// laminate theory (A, B, D) for constant states, the material matrices of
// the layers, the layer stresses and forces at the nodes, the self weight
// with the moments of eccentric layers, and the stops.
#include "families/shells/family05.hpp"
#include "families/shells/multilayer.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/shell_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Vec = std::array<double, 3>;
using P2 = std::array<double, 2>;

constexpr double kE = 1000.0, kNu = 0.3, kH = 0.1;

const std::vector<P2> kTriangle{{0.0, 0.0}, {1.7, 0.0}, {0.6, 1.3}};
const std::vector<P2> kQuad{{0.0, 0.0}, {2.2, -0.3}, {2.0, 1.5}, {0.5, 1.2}};
const std::vector<P2> kSquare{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
const std::vector<P2> kParallelogram{{0.0, 0.0}, {2.0, 0.0}, {2.6, 1.2}, {0.6, 1.2}};

struct Shape {
    const char *type;
    const std::vector<P2> *corners;
};
const Shape kShapes[] = {{"COT3", &kTriangle}, {"COQ4", &kQuad}};

// A law of the group: its type and parameters (density, E, nu, ...).
struct Law {
    int32_t type;
    std::vector<double> values;
};
// A layer: its law (1-based), thickness and eccentricity.
struct Ply {
    int32_t law;
    double t, e;
};

Law elastic(double e, double nu = kNu) { return {1, {2.5, e, nu}}; }

// n equal plies of one law filling the thickness h about the nodes.
std::vector<Ply> equal_plies(int n, double h) {
    std::vector<Ply> p;
    for (int k = 1; k <= n; ++k) p.push_back({1, h / n, (k - 0.5) * h / n - h / 2});
    return p;
}

// Plane-stress matrix of (E, nu).
using M3 = std::array<std::array<double, 3>, 3>;
M3 q_of(double e, double nu) {
    const double c = e / (1 - nu * nu);
    return {{{c, nu * c, 0}, {nu * c, c, 0}, {0, 0, (1 - nu) / 2 * c}}};
}

class Multilayer : public testing::ShellElementTest {
  protected:
    std::vector<P2> at;

    // A multilayer group (model 2) with stress option imp and NNELG nnelg.
    void layered(int32_t imp, int32_t nnelg, const std::vector<Law> &laws, const std::vector<Ply> &plies) {
        kprop.fill(0);
        vprop.fill(0.0);
        const int32_t nloi = int32_t(laws.size()), ncou = int32_t(plies.size()), ncm = elem.ncm;
        kprop(1) = 2;
        kprop(2) = 3;
        kprop(3) = imp;
        kprop(4) = nnelg;
        kprop(5) = ncou;
        kprop(6) = nloi;
        kprop(elem.ncg - 1) = 1;
        int32_t first = 1;
        for (int32_t l = 1; l <= nloi; ++l) {
            kprop(5 + 2 * l) = laws[size_t(l - 1)].type;
            kprop(6 + 2 * l) = first;
            for (double v : laws[size_t(l - 1)].values) vprop(first++) = v;
        }
        for (int32_t k = 1; k <= ncou; ++k) {
            const Ply &p = plies[size_t(k - 1)];
            kprop(6 + 2 * nloi + k) = p.law;
            for (int32_t j = 1; j <= nnelg; ++j) vprop(ncm + (k - 1) * nnelg + j) = p.t;
            vprop(ncm + ncou * nnelg + k) = p.t;
            vprop(ncm + ncou * nnelg + ncou + k) = p.e;
        }
    }
    // The facet of the given corners in the current axes, its integration
    // data set up, cont word 1 sized for 24 values a node and a layer.
    void facet(const char *type, const std::vector<P2> &corners, bool tilted = true) {
        at = corners;
        axes(tilted);
        const int32_t nnel = int32_t(corners.size());
        for (int32_t k = 1; k <= nnel; ++k)
            for (int i = 0; i < 3; ++i)
                vcore(3 * (k - 1) + i + 1) = origin[i] + corners[k - 1][0] * e1[i] + corners[k - 1][1] * e2[i];
        start(nnel, type);
        cont.nsig = 24 * nnel * std::max(kprop(5), 1);
    }
    void layered_facet(const char *type, const std::vector<P2> &corners, const std::vector<Law> &laws,
                       const std::vector<Ply> &plies, int32_t imp = 22, bool tilted = true) {
        layered(imp, int32_t(corners.size()), laws, plies);
        facet(type, corners, tilted);
    }
    void standard_facet(const char *type, const std::vector<P2> &corners, double h, int32_t imp = 22,
                        bool tilted = true) {
        group(imp, int32_t(corners.size()), 2.5, kE, kNu, h);
        facet(type, corners, tilted);
    }
    std::vector<double> matrix() const { return std::vector<double>(vke.data(), vke.data() + n() * n()); }
    double area() const {
        double a = 0.0;
        for (size_t i = 0; i < at.size(); ++i) {
            const P2 p = at[i], q = at[(i + 1) % at.size()];
            a += 0.5 * (p[0] * q[1] - q[0] * p[1]);
        }
        return a;
    }
    // The element's unknowns of the constant state: membrane strains
    // (exx, eyy, gxy) and curvatures kappa (w = -(kxx x^2 + kyy y^2 +
    // kxy x y)/2), in the facet's axes.
    void constant_state(const std::array<double, 3> &eps, const std::array<double, 3> &kappa) {
        vdle.fill(0.0);
        for (int32_t node = 1; node <= int32_t(at.size()); ++node) {
            const double x = at[size_t(node - 1)][0], y = at[size_t(node - 1)][1];
            const double w = -(kappa[0] * x * x + kappa[1] * y * y + kappa[2] * x * y) / 2;
            const double wx = -(kappa[0] * x + kappa[2] * y / 2), wy = -(kappa[1] * y + kappa[2] * x / 2);
            set_local(node, {eps[0] * x + eps[2] / 2 * y, eps[2] / 2 * x + eps[1] * y, w}, {wy, -wx, 0});
        }
    }
    double energy() const {
        const std::vector<double> f = k_times_u();
        double u = 0.0;
        for (int32_t i = 1; i <= n(); ++i) u += vdle(i) * f[size_t(i - 1)];
        return u;
    }
};

double quadratic(const M3 &m, const std::array<double, 3> &a, const std::array<double, 3> &b) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += a[size_t(i)] * m[size_t(i)][size_t(j)] * b[size_t(j)];
    return s;
}

// -------------------------------------------------------------- layer data

TEST_F(Multilayer, LayerTablesTakeTheLawAndGeometryOfTheirLayer) {
    // Two layers sharing law 2, a third of law 1; NNMX 8 read for 6 nodes.
    layered(11, 8, {elastic(100.0), {13, {2.4, 250.0, 0.25, 1.0, 2.0, 3.0}}},
            {{2, 0.1, -0.2}, {2, 0.2, 0.05}, {1, 0.3, 0.3}});
    for (int32_t j = 1; j <= 8; ++j) vprop(elem.ncm + 8 + j) = 0.2 + 0.01 * j; // layer 2 thicker node by node
    LayerTables l;
    struct Row {
        int32_t layer, law;
        std::vector<double> vpm1;
        double t, e;
    };
    for (const Row &r : {Row{1, 13, {2.4, 250.0, 0.25, 1.0, 2.0, 3.0}, 0.1, -0.2},
                         Row{2, 13, {2.4, 250.0, 0.25, 1.0, 2.0, 3.0}, 0.2, 0.05}, Row{3, 1, {2.5, 100.0, kNu}, 0.3, 0.3}}) {
        l = LayerTables{};
        layer_of(kprop.view(), vprop.view(), vprop.at(elem.ncm + 1), r.layer, 6, l);
        const std::array<int32_t, 6> words{r.law, 3, 11, 8, 3, 2};
        for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(l.kpm1[size_t(k)], words[size_t(k)]) << r.layer;
        for (size_t k = 0; k < r.vpm1.size(); ++k) EXPECT_EQ(l.vpm1[k], r.vpm1[k]) << r.layer;
        EXPECT_EQ(l.vpm1[r.vpm1.size()], 0.0);
        for (int32_t j = 1; j <= 6; ++j)
            EXPECT_DOUBLE_EQ(l.vpe1[size_t(j - 1)], r.layer == 2 ? 0.2 + 0.01 * j : r.t) << r.layer;
        EXPECT_EQ(l.vpe1[6], r.e);
        EXPECT_EQ(l.vpe1[7], r.t);
    }
    // Thicknesses of more than 18 nodes do not fit VPE1.
    EXPECT_EQ(exit_status_of([&] { layer_of(kprop.view(), vprop.view(), vprop.at(elem.ncm + 1), 1, 19, l); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
    EXPECT_NE(listing().find("VPE1"), std::string::npos);
}

// ------------------------------------------------------ integration points

TEST_F(Multilayer, IntegrationPointsOfEachShapeOptionAndModule) {
    struct Row {
        const char *type;
        int32_t nnel, icod;
        const char *module;
        int32_t npi;
        double weights; // their sum
    };
    const Row rows[] = {{"COT3", 3, 1, "LINE", 6, 0.5},  {"COT3", 3, 11, "LINE", 3, 0.5}, {"COT3", 3, 12, "DUVU", 6, 0.5},
                        {"COQ4", 4, 11, "DUVU", 4, 4.0}, {"COQ4", 4, 1, "LINE", 4, 4.0},  {"COT6", 6, 1, "LINE", 12, 1.0},
                        {"COT6", 6, 11, "DUVU", 12, 1.0}, {"COQ8", 8, 11, "LINE", 8, 8.0}, {"COQ8", 8, 11, "DUVU", 8, 8.0},
                        {"COQ8", 8, 1, "DUVU", 8, 8.0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.icod) + " " + r.module);
        gescoq = Gescoq{};
        gescoq.nnode = 8;
        modex.keyword = r.module;
        layered(11, r.nnel, {elastic(kE)}, {{1, kH, 0.0}});
        vint.fill(-1.0);
        c = element_call(1, r.nnel, 6 * r.nnel, r.type);
        run(r.icod);
        ASSERT_EQ(c.npi, r.npi);
        const int32_t npi = c.npi;
        const bool curved = r.nnel > 4;
        double sum = 0.0;
        for (int32_t p = 1; p <= npi; ++p) sum += vint((curved ? npi : 0) + p);
        EXPECT_NEAR(sum, r.weights, 1e-12);
        // The functions of the element's own shape sum to 1 at each point,
        // their derivative pairs to 0.
        const int64_t fn = curved ? 2 * npi : (r.nnel == 3 ? npi : 3 * npi);
        const int64_t dn = curved ? int64_t{npi} * (r.nnel + 2) : (r.nnel == 3 ? 10 * npi : 7 * npi);
        const int32_t nd = r.nnel == 3 ? 6 : r.nnel;
        for (int32_t p = 1; p <= npi; ++p) {
            double s = 0.0, sx = 0.0, sy = 0.0;
            for (int32_t k = 1; k <= r.nnel; ++k) s += vint(fn + int64_t(p - 1) * r.nnel + k);
            for (int32_t k = 1; k <= nd; ++k) {
                sx += vint(dn + int64_t(p - 1) * 2 * nd + 2 * k - 1);
                sy += vint(dn + int64_t(p - 1) * 2 * nd + 2 * k);
            }
            EXPECT_NEAR(s, 1.0, 1e-12);
            EXPECT_NEAR(sx, 0.0, 1e-12);
            EXPECT_NEAR(sy, 0.0, 1e-12);
            // Curved shells: zeta alternating through the layer, in every
            // module and table.
            if (curved) {
                const double g = 0.5773502691896;
                EXPECT_EQ(vint(p), p % 2 == 1 ? -g : g);
            }
        }
        if (r.nnel == 4)
            for (int32_t p = 1; p <= 4; ++p) {
                EXPECT_EQ(std::fabs(vint(4 + p)), 0.5773502691896);
                EXPECT_EQ(std::fabs(vint(8 + p)), 0.5773502691896);
            }
    }
    // Another option code leaves the data of a triangle alone.
    modex.keyword = "LINE";
    vint.fill(-1.0);
    int32_t npi = 99;
    intmc(nodes.view(), kprop.view(), vint.view(), 3, npi, "COT3    ", 2);
    EXPECT_EQ(npi, 99);
    EXPECT_EQ(vint(1), -1.0);
}

// A non-linear layer law is refused by the linear modules when the
// integration data are set up.
TEST_F(Multilayer, LinearModulesRefuseNonLinearLayers) {
    gescoq.nnode = 4;
    gescoq.nonlinear = 1;
    modex.keyword = "LINE";
    layered(11, 4, {{11, {2.5, kE, kNu, 10.0}}}, {{1, kH, 0.0}});
    c = element_call(1, 4, 24, "COQ4");
    EXPECT_EQ(exit_status_of([&] { run(1); }), 1);
    EXPECT_EQ(status_file(), " 9999\n");
    EXPECT_NE(screen().find(" Module LINE : Comportement NON LINEAIRE INTERDIT pour les elements"), std::string::npos)
        << screen();
}

// ----------------------------------------------------------------- stiffness

// Equal layers stacked over the thickness h make the standard facet:
// sum t = h, sum (t^3/12 + e^2 t) = h^3/12, sum t e = 0, and the drilling
// terms add up to the standard one.
TEST_F(Multilayer, EqualLayersGiveTheStandardFacet) {
    for (const Shape &s : kShapes)
        for (int layers : {1, 2, 5}) {
            SCOPED_TRACE(std::string(s.type) + " " + std::to_string(layers));
            standard_facet(s.type, *s.corners, kH);
            run(2);
            const std::vector<double> want = matrix();
            layered_facet(s.type, *s.corners, {elastic(kE)}, equal_plies(layers, kH));
            run(2);
            const double big = largest_term();
            for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_NEAR(vke(i), want[size_t(i - 1)], 1e-12 * big) << i;
        }
}

// The energy of a constant state (membrane strains e, curvatures k) is
// area (e A e + 2 e B k + k D k), A = sum Q t, B = sum Q t z0,
// D = sum Q (t^3/12 + t z0^2), whatever the stacking.
TEST_F(Multilayer, ConstantStatesHoldTheEnergyOfLaminateTheory) {
    const std::vector<Law> laws{elastic(kE, 0.3), elastic(3.0 * kE, 0.2)};
    const std::vector<Ply> plies{{1, 0.04, -0.05}, {2, 0.03, 0.01}, {1, 0.05, 0.06}};
    M3 a{}, b{}, d{};
    for (const Ply &p : plies) {
        const Law &l = laws[size_t(p.law - 1)];
        const M3 q = q_of(l.values[1], l.values[2]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                a[size_t(i)][size_t(j)] += q[size_t(i)][size_t(j)] * p.t;
                b[size_t(i)][size_t(j)] += q[size_t(i)][size_t(j)] * p.t * p.e;
                d[size_t(i)][size_t(j)] += q[size_t(i)][size_t(j)] * (p.t * p.t * p.t / 12 + p.t * p.e * p.e);
            }
    }
    const std::array<double, 3> eps{2e-3, -1e-3, 1.5e-3}, kappa{0.02, -0.01, 0.015}, none{0, 0, 0};
    for (const Shape &s : {Shape{"COT3", &kTriangle}, Shape{"COQ4", &kParallelogram}, Shape{"COQ4", &kQuad}})
        for (int which = 0; which < 3; ++which) {
            // A quadrilateral that is not a parallelogram takes its shear
            // strain at the centre only: its membrane states are checked on
            // the parallelogram.
            if (s.corners == &kQuad && which != 1) continue;
            layered_facet(s.type, *s.corners, laws, plies);
            run(2);
            const std::array<double, 3> e = which == 1 ? none : eps, k = which == 0 ? none : kappa;
            constant_state(e, k);
            const double want = area() * (quadratic(a, e, e) + 2 * quadratic(b, e, k) + quadratic(d, k, k));
            EXPECT_NEAR(energy(), want, 1e-10 * std::fabs(want)) << s.type << " state " << which;
        }
}

// In DUVU each layer of a facet bends with its own stresses, at its two
// points across it: its elastic matrix is that of LINE, the layer's own
// bending t^3/12 and the drilling term included, on the reference surface
// and off it.
TEST_F(Multilayer, NonLinearModulesBendEachLayerAsTheLinearOnes) {
    gescoq.nnode = 4;
    for (const Shape &s : kShapes)
        for (const double e : {0.0, 0.2}) {
            SCOPED_TRACE(std::string(s.type) + " e = " + std::to_string(e));
            modex.keyword = "DUVU";
            layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, kH, e}, {1, 0.5 * kH, e + 0.75 * kH}}, 22, false);
            run(2);
            const std::vector<double> duvu = matrix();
            modex.keyword = "LINE";
            layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, kH, e}, {1, 0.5 * kH, e + 0.75 * kH}}, 22, false);
            run(2);
            const double big = largest_term();
            EXPECT_GT(big, 0.0);
            for (int32_t i = 1; i <= n(); ++i)
                for (int32_t j = 1; j <= n(); ++j)
                    EXPECT_NEAR(duvu[size_t(i - 1 + (j - 1) * n())], k(i, j), 1e-12 * big) << i << " " << j;
        }
    modex.keyword = "LINE";
}

// Every stiffness code forms the elastic matrix (code 21 the tangent, which
// for an elastic law is the same); code 6 also gives K U.
TEST_F(Multilayer, EveryStiffnessCodeFormsTheMatrix) {
    for (const Shape &s : kShapes) {
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, 0.06, -0.02}, {1, 0.04, 0.03}});
        run(2);
        const std::vector<double> want = matrix();
        const double big = largest_term();
        for (int32_t icod : {6, 21, 22, 213, 513, 551, 552}) {
            vke.fill(0.0);
            for (int32_t i = 1; i <= n(); ++i) vdle(i) = std::sin(0.3 * i);
            run(icod);
            for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_NEAR(vke(i), want[size_t(i - 1)], 1e-14 * big) << icod;
            if (icod != 6) continue;
            const std::vector<double> f = k_times_u();
            for (int32_t i = 1; i <= n(); ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-12 * big) << i;
        }
    }
}

TEST_F(Multilayer, SymmetricAssemblyReceivesThePackedUpperTriangle) {
    layered_facet("COQ4", kQuad, {elastic(kE)}, {{1, 0.06, -0.02}, {1, 0.04, 0.03}});
    run(2);
    const std::vector<double> full = matrix();
    asse.nsym = 0;
    run(2);
    int64_t at_ = 0;
    for (int32_t j = 1; j <= 24; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_EQ(vke(++at_), full[size_t(i - 1 + (j - 1) * 24)]);
    asse.nsym = 1;
}

// ----------------------------------------------------- material matrices

TEST_F(Multilayer, OrthotropicLayersTurnWithTheirAngle) {
    const double e1 = 200.0, e2 = 50.0, nu12 = 0.3, nu21 = 0.075, g12 = 20.0, u = 1 - nu12 * nu21;
    FArray<double> v(9);
    for (double angle : {0.0, 90.0, 30.0}) {
        const double vals[9] = {1.0, e1, e2, nu12, nu21, g12, 0.0, 0.0, angle};
        for (int i = 1; i <= 9; ++i) v(i) = vals[i - 1];
        double d[3][3];
        ASSERT_TRUE(layer_elasticity(2, v.view(), d));
        if (angle == 0.0) {
            EXPECT_DOUBLE_EQ(d[0][0], e1 / u);
            EXPECT_DOUBLE_EQ(d[1][1], e2 / u);
            EXPECT_DOUBLE_EQ(d[0][1], nu21 * e1 / u);
            EXPECT_DOUBLE_EQ(d[2][2], g12);
            EXPECT_EQ(d[0][2], 0.0);
        } else if (angle == 90.0) {
            // The single-precision pi leaves small terms in d13 and d23.
            EXPECT_NEAR(d[0][0], e2 / u, 1e-9);
            EXPECT_NEAR(d[1][1], e1 / u, 1e-9);
            EXPECT_NE(d[0][2], 0.0);
            EXPECT_NEAR(d[0][2], 0.0, 1e-5);
        } else {
            // The invariants of a rotation: trace of the normal block and
            // d11 + d22 + 2 d12.
            EXPECT_NEAR(d[0][0] + d[1][1] + 2 * d[0][1], (e1 + e2 + nu21 * e1 + nu12 * e2) / u, 1e-9);
            EXPECT_NEAR(d[0][0] + d[1][1] - 2 * d[0][1] + 4 * d[2][2],
                        (e1 + e2 - nu21 * e1 - nu12 * e2) / u + 4 * g12, 1e-9);
            EXPECT_EQ(d[0][2], d[2][0]);
        }
    }
    // Equal moduli and G = E/(2(1 + nu)): the isotropic law.
    const double vals[9] = {1.0, kE, kE, kNu, kNu, kE / (2 * (1 + kNu)), 0.0, 0.0, 37.0};
    for (int i = 1; i <= 9; ++i) v(i) = vals[i - 1];
    double d[3][3];
    layer_elasticity(2, v.view(), d);
    const M3 q = q_of(kE, kNu);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(d[i][j], q[size_t(i)][size_t(j)], 1e-9 * kE);
    EXPECT_FALSE(layer_elasticity(5, v.view(), d));
}

TEST_F(Multilayer, ElasticMatricesOfTheLawsAtEveryPoint) {
    FArray<int32_t> kpm1(50);
    FArray<double> vpm1(200), d(256);
    const double vals[4] = {2.5, kE, kNu, 10.0};
    for (int i = 1; i <= 4; ++i) vpm1(i) = vals[i - 1];
    for (int32_t law : {1, 11, 100, 106}) {
        kpm1(1) = law;
        d.fill(-1.0);
        caldmc(kpm1.view(), vpm1.view(), d.view(), 6);
        const M3 q = q_of(kE, kNu);
        for (int32_t p = 1; p <= 6; ++p)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(d(9 * (p - 1) + i + 3 * j + 1), q[size_t(i)][size_t(j)]);
        EXPECT_EQ(d(55), -1.0);
    }
    kpm1(1) = 5;
    d.fill(-1.0);
    caldmc(kpm1.view(), vpm1.view(), d.view(), 6);
    EXPECT_EQ(d(1), -1.0);
}

// The tangent of a layer reads each point of its layer in the stored
// state: a virgin point is elastic, a point beyond the von Mises surface
// (model 11) is softer.
TEST_F(Multilayer, TangentsReadEachPointOfTheLayer) {
    FArray<int32_t> kpm1(50);
    FArray<double> vpm1(200), d(256), stress(400), state(800);
    const double vals[4] = {2.5, kE, kNu, 10.0};
    for (int i = 1; i <= 4; ++i) vpm1(i) = vals[i - 1];
    kpm1(1) = 11;
    kpm1(2) = 3;
    gescoq.npg_layer = 4;
    cont.nsig = 100;
    pint.npg_max = 8; // 2 layers of 4 points
    plas.imet = 0;
    // Point 3 of layer 2 stressed along x beyond sqrt 3 times k.
    state(6 * (4 + 3 - 1) + 1) = 30.0;
    caldpmc(stress.view(), kpm1.view(), vpm1.view(), state.view(), d.view(), 2, 2, 4, 21);
    const M3 q = q_of(kE, kNu);
    for (int32_t p = 1; p <= 4; ++p) {
        const double d11 = d(9 * (p - 1) + 1);
        if (p == 3)
            EXPECT_LT(d11, q[0][0] * 0.9);
        else
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(d(9 * (p - 1) + i + 3 * j + 1), q[size_t(i)][size_t(j)], 1e-9 * kE) << p;
    }
    // Layer 1 sees no stress at all.
    caldpmc(stress.view(), kpm1.view(), vpm1.view(), state.view(), d.view(), 2, 1, 4, 21);
    EXPECT_NEAR(d(9 * 2 + 1), q[0][0], 1e-9 * kE);
    // A law below 10 has no tangent; an axisymmetric problem kind is refused.
    kpm1(1) = 1;
    d.fill(-1.0);
    caldpmc(stress.view(), kpm1.view(), vpm1.view(), state.view(), d.view(), 2, 1, 4, 21);
    EXPECT_EQ(d(1), 0.0);
    EXPECT_EQ(d(256), 0.0);
    kpm1(1) = 11;
    kpm1(2) = 2;
    EXPECT_EQ(exit_status_of([&] {
                  caldpmc(stress.view(), kpm1.view(), vpm1.view(), state.view(), d.view(), 2, 1, 4, 21);
              }),
              1);
    EXPECT_EQ(status_file(), " 1001\n");
}

// ------------------------------------------------------------ stresses

// The layers' forces add up to the standard forces of the same thickness,
// the outer faces of the stack are the standard faces.
TEST_F(Multilayer, EqualLayersShareTheStandardForces) {
    for (const Shape &s : kShapes) {
        const int layers = 3;
        standard_facet(s.type, *s.corners, kH, 22);
        for (int32_t i = 1; i <= n(); ++i) vdle(i) = 1e-3 * std::sin(0.7 * i + 0.2);
        const std::vector<double> u(vdle.data(), vdle.data() + n());
        run(7);
        const std::vector<double> forces(vpts.data(), vpts.data() + 8 * c.inel);
        kprop(2) = 21;
        run(7);
        const std::vector<double> faces(vpts.data(), vpts.data() + 8 * c.inel);
        for (int32_t imp : {22, 21}) {
            layered_facet(s.type, *s.corners, {elastic(kE)}, equal_plies(layers, kH), imp);
            for (int32_t i = 1; i <= n(); ++i) vdle(i) = u[size_t(i - 1)];
            run(7);
            const int32_t nval = cont.nsig / layers;
            for (int32_t p = 0; p < c.inel; ++p) {
                const int64_t r = 8 * int64_t(p);
                if (imp == 22) {
                    for (int v : {1, 2, 3, 6, 7, 8}) {
                        double sum = 0.0;
                        for (int l = 0; l < layers; ++l) sum += vpts(int64_t(l) * nval + r + v);
                        const double want = forces[size_t(r + v - 1)];
                        // (The standard triangle takes 1/sqrt 3 rounded to single
                        // precision in its moments.)
                        EXPECT_NEAR(sum, want, 1e-7 * (std::fabs(want) + 1e-6)) << s.type << " node " << p + 1;
                    }
                } else {
                    for (int v = 1; v <= 3; ++v) {
                        const double upper = vpts(int64_t(layers - 1) * nval + r + v), lower = vpts(r + 5 + v);
                        EXPECT_NEAR(upper, faces[size_t(r + v - 1)], 1e-9 * std::fabs(faces[size_t(r + v - 1)]) + 1e-12);
                        EXPECT_NEAR(lower, faces[size_t(r + 5 + v - 1)], 1e-9 * std::fabs(faces[size_t(r + 5 + v - 1)]) + 1e-12);
                    }
                }
            }
        }
    }
}

// A layer under pure membrane strain carries N = t sigma and, off the
// reference surface, the moment M = z0 N; a constant curvature about the
// layer's own mid-surface gives stresses of opposite signs on its faces and
// no transverse shear.
TEST_F(Multilayer, MembraneAndBendingStatesOfALayer) {
    const double z0 = 0.07, t = 0.04;
    const std::array<double, 3> eps{2e-3, -1e-3, 1.5e-3}, kappa{0.02, -0.01, 0.015}, none{0, 0, 0};
    const M3 q = q_of(kE, kNu);
    // (A quadrilateral that is not a parallelogram shows some transverse
    // shear: its curvature gradients take the Jacobian as constant.)
    for (const Shape &s : {Shape{"COT3", &kTriangle}, Shape{"COQ4", &kParallelogram}}) {
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, t, z0}}, 22);
        constant_state(eps, none);
        run(7);
        for (int32_t p = 0; p < c.inel; ++p)
            for (int v = 0; v < 3; ++v) {
                const double sigma = q[size_t(v)][0] * eps[0] + q[size_t(v)][1] * eps[1] + q[size_t(v)][2] * eps[2];
                EXPECT_NEAR(vpts(8 * p + v + 1), t * sigma, 1e-9 * t * kE * 1e-3) << s.type;
                EXPECT_NEAR(vpts(8 * p + v + 6), z0 * t * sigma, 1e-9 * t * kE * 1e-3) << s.type;
            }
        // The curvature about the nodes' surface with z0 = 0: the faces.
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, t, 0.0}}, 21);
        constant_state(none, kappa);
        run(7);
        for (int32_t p = 0; p < c.inel; ++p) {
            for (int v = 0; v < 3; ++v) {
                const double sigma =
                    t / 2 * (q[size_t(v)][0] * kappa[0] + q[size_t(v)][1] * kappa[1] + q[size_t(v)][2] * kappa[2]);
                EXPECT_NEAR(vpts(8 * p + v + 1), sigma, 1e-9 * kE * 1e-3) << s.type;
                EXPECT_NEAR(vpts(8 * p + v + 6), -sigma, 1e-9 * kE * 1e-3) << s.type;
            }
            EXPECT_NEAR(vpts(8 * p + 4), 0.0, 1e-9) << s.type;
            EXPECT_NEAR(vpts(8 * p + 5), 0.0, 1e-9) << s.type;
        }
    }
}

// The blocks of the options: per layer NVAL = C1 div NCOU values.
TEST_F(Multilayer, RecordsOfTheStressOptions) {
    struct Row {
        const char *type;
        const std::vector<P2> *corners;
        int32_t imp, points, record;
    };
    const Row rows[] = {{"COT3", &kTriangle, 11, 1, 8}, {"COT3", &kTriangle, -3, 1, 8}, {"COQ4", &kQuad, 14, 1, 16},
                        {"COQ4", &kQuad, 24, 4, 16},    {"COQ4", &kQuad, 25, 4, 8},     {"COT3", &kTriangle, 13, 1, 8},
                        {"COQ4", &kQuad, 30, 4, 24},    {"COQ4", &kQuad, 36, 4, 24}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + " IMP " + std::to_string(r.imp));
        layered_facet(r.type, *r.corners, {elastic(kE)}, {{1, 0.05, -0.03}, {1, 0.05, 0.03}}, r.imp);
        for (int32_t i = 1; i <= n(); ++i) vdle(i) = 1e-3 * std::cos(0.9 * i);
        run(7);
        const int32_t nval = cont.nsig / 2;
        for (int32_t l = 0; l < 2; ++l) {
            for (int32_t p = 0; p < r.points; ++p) {
                double size = 0.0;
                for (int32_t v = 1; v <= r.record; ++v) size += std::fabs(vpts(int64_t(l) * nval + p * r.record + v));
                EXPECT_GT(size, 0.0) << "layer " << l + 1 << " point " << p + 1;
            }
            for (int32_t v = r.points * r.record + 1; v <= nval; ++v) EXPECT_EQ(vpts(int64_t(l) * nval + v), 0.0) << v;
        }
    }
    // IMP 24: the stresses, then the forces, at each corner.
    layered_facet("COQ4", kQuad, {elastic(kE)}, {{1, 0.05, -0.03}, {1, 0.05, 0.03}}, 22);
    for (int32_t i = 1; i <= n(); ++i) vdle(i) = 1e-3 * std::cos(0.9 * i);
    run(7);
    const std::vector<double> forces(vpts.data(), vpts.data() + 8 * 4);
    kprop(3) = 21;
    run(7);
    const std::vector<double> faces(vpts.data(), vpts.data() + 8 * 4);
    kprop(3) = 24;
    run(7);
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t v = 0; v < 8; ++v) {
            EXPECT_DOUBLE_EQ(vpts(16 * p + v + 1), faces[size_t(8 * p + v)]);
            EXPECT_DOUBLE_EQ(vpts(16 * p + 8 + v + 1), forces[size_t(8 * p + v)]);
        }
    // IMP 23: principal values of each face.
    kprop(3) = 23;
    run(7);
    for (int32_t p = 0; p < 4; ++p)
        for (int face : {0, 5}) {
            const double sxx = faces[size_t(8 * p + face)], syy = faces[size_t(8 * p + face + 1)],
                         sxy = faces[size_t(8 * p + face + 2)];
            const double c0 = (sxx + syy) / 2, r0 = std::hypot((sxx - syy) / 2, sxy);
            const double s1 = vpts(8 * p + face + 1), s2 = vpts(8 * p + face + 2);
            EXPECT_NEAR(std::max(s1, s2), c0 + r0, 1e-9 * (std::fabs(c0) + r0));
            EXPECT_NEAR(std::min(s1, s2), c0 - r0, 1e-9 * (std::fabs(c0) + r0));
        }
}

// The global record of a facet in the global plane: the in-plane tensors
// in their places, N and M as the forces record gives them.
TEST_F(Multilayer, GlobalRecordsOfAFacetInTheGlobalPlane) {
    for (const Shape &s : kShapes) {
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, 0.05, 0.04}}, 22, false);
        for (int32_t i = 1; i <= n(); ++i) vdle(i) = 1e-3 * std::sin(1.3 * i);
        run(7);
        const std::vector<double> forces(vpts.data(), vpts.data() + 8 * c.inel);
        kprop(3) = 21;
        run(7);
        const std::vector<double> faces(vpts.data(), vpts.data() + 8 * c.inel);
        kprop(3) = 47; // IMP 22 + 25, as the results file asks
        run(7);
        for (int32_t p = 0; p < c.inel; ++p) {
            const double *f = &faces[size_t(8 * p)], *g = &forces[size_t(8 * p)];
            const double want[24] = {f[0], f[1], 0, f[2], 0, 0, f[5], f[6], 0, f[7], 0, 0,
                                     g[0], g[1], 0, g[2], 0, 0, g[5], g[6], 0, g[7], 0, 0};
            for (int v = 0; v < 24; ++v)
                EXPECT_NEAR(vpts(24 * p + v + 1), want[v], 1e-9 * (std::fabs(want[v]) + 1e-3)) << s.type << " " << v;
        }
    }
}

TEST_F(Multilayer, StressStopsAndIMPZero) {
    // IMP 0: nothing.
    layered_facet("COQ4", kQuad, {elastic(kE)}, {{1, kH, 0.0}}, 0);
    vdle(3) = 1.0;
    vpts.fill(-7.0);
    run(7);
    EXPECT_EQ(vpts(1), -7.0);
    // A plastic law has no facet stresses.
    layered_facet("COT3", kTriangle, {{13, {2.5, kE, kNu, 1.0, 30.0, 0.0}}}, {{1, kH, 0.0}}, 11);
    EXPECT_EQ(exit_status_of([&] { run(7); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    EXPECT_NE(screen().find("IMOD = 13 incorrect value"), std::string::npos) << screen();
    // A layer block too short for its records.
    layered_facet("COQ4", kQuad, {elastic(kE)}, {{1, kH, 0.0}, {1, kH, 0.1}}, 24);
    cont.nsig = 100; // 50 a layer, 64 asked
    EXPECT_EQ(exit_status_of([&] { run(7); }), 1);
    EXPECT_EQ(status_file(), "  801\n");
    EXPECT_NE(listing().find("SIG"), std::string::npos);
}

// --------------------------------------------------------------- weight

TEST_F(Multilayer, SelfWeightOfEccentricLayers) {
    const Vec g{0.2, -0.3, -9.81};
    for (const Shape &s : kShapes) {
        // Two layers: forces sum to g times their volume; the moment of each
        // node is that of the layers' forces at their eccentricities.
        const std::vector<Ply> plies{{1, 0.05, -0.1}, {1, 0.02, 0.3}};
        layered_facet(s.type, *s.corners, {elastic(kE)}, plies);
        for (int i = 1; i <= 3; ++i) vlong(i) = g[size_t(i - 1)];
        vfe.fill(9.0);
        run(8);
        Vec total{}, moment{};
        for (int32_t node = 1; node <= c.inel; ++node)
            for (int i = 0; i < 3; ++i) {
                total[size_t(i)] += vfe(6 * (node - 1) + i + 1);
                moment[size_t(i)] += vfe(6 * (node - 1) + i + 4);
            }
        const double a = area();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(total[size_t(i)], g[size_t(i)] * a * 0.07, 1e-12) << s.type;
        // sum e_k t_k A (n x g) = (-0.005 + 0.006) A (n x g).
        const Vec nxg{e3[1] * g[2] - e3[2] * g[1], e3[2] * g[0] - e3[0] * g[2], e3[0] * g[1] - e3[1] * g[0]};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(moment[size_t(i)], 0.001 * a * nxg[size_t(i)], 1e-12) << s.type;
    }
    // A triangle of nodal thicknesses 1, 2, 3 and area 12 shares its volume
    // 24 as 7, 8 and 9; a horizontal layer under vertical gravity has no
    // moment whatever its eccentricity.
    layered_facet("COT3", {{0, 0}, {6, 0}, {0, 4}}, {elastic(kE)}, {{1, 1.0, 0.5}}, 22, false);
    vprop(elem.ncm + 2) = 2.0;
    vprop(elem.ncm + 3) = 3.0;
    vlong(1) = vlong(2) = 0.0;
    vlong(3) = -2.0;
    run(8);
    const double shares[3] = {7, 8, 9};
    for (int32_t node = 1; node <= 3; ++node) {
        EXPECT_NEAR(vfe(6 * (node - 1) + 3), -2.0 * shares[node - 1], 1e-12);
        for (int i = 4; i <= 6; ++i) EXPECT_EQ(vfe(6 * (node - 1) + i), 0.0);
    }
}

// A vertical wall layer at eccentricity e under vertical gravity: at each
// node the moment e times its force about the horizontal axis of the wall.
TEST_F(Multilayer, VerticalWallLayerCarriesTheMomentOfItsEccentricity) {
    const double e = 0.25;
    for (const Shape &s : {Shape{"COT3", &kTriangle}, Shape{"COQ4", &kSquare}}) {
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, kH, e}}, 22, false);
        // The wall: x along global x, y along global z, normal along -y.
        for (int32_t k = 1; k <= c.inel; ++k) {
            vcore(3 * (k - 1) + 2) = 0.0;
            vcore(3 * (k - 1) + 3) = at[size_t(k - 1)][1];
        }
        vlong(1) = vlong(2) = 0.0;
        vlong(3) = -1.0;
        run(8);
        for (int32_t node = 1; node <= c.inel; ++node) {
            const double fz = vfe(6 * (node - 1) + 3);
            EXPECT_LT(fz, 0.0);
            // n = -y: n x (0, 0, fz) = (-fz, 0, 0).
            EXPECT_NEAR(vfe(6 * (node - 1) + 4), -e * fz, 1e-14) << s.type;
            EXPECT_NEAR(vfe(6 * (node - 1) + 5), 0.0, 1e-14);
            EXPECT_NEAR(vfe(6 * (node - 1) + 6), 0.0, 1e-14);
        }
    }
}

// An eight-node layer of a flat vertical rectangle: the forces sum to g
// times the volume, the moments to e (n x F).
TEST_F(Multilayer, CurvedShellSelfWeight) {
    const double e = -0.15, t = 0.08;
    const std::vector<P2> nodes8{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}};
    const std::vector<P2> nodes6{{0, 0}, {2, 0}, {0, 1}, {1, 0}, {1, 0.5}, {0, 0.5}};
    for (const auto *corners : {&nodes8, &nodes6}) {
        const int32_t nnel = int32_t(corners->size());
        layered(22, nnel, {elastic(kE)}, {{1, t, e}});
        axes(false);
        for (int32_t k = 1; k <= nnel; ++k) {
            vcore(3 * (k - 1) + 1) = (*corners)[size_t(k - 1)][0];
            vcore(3 * (k - 1) + 2) = 0.0;
            vcore(3 * (k - 1) + 3) = (*corners)[size_t(k - 1)][1];
        }
        start(nnel, nnel == 8 ? "COQ8" : "COT6");
        vlong(1) = 0.0;
        vlong(2) = 0.0;
        vlong(3) = -3.0;
        run(8);
        const double volume = (nnel == 8 ? 2.0 : 1.0) * t;
        double fz = 0.0, mx = 0.0, other = 0.0;
        for (int32_t node = 1; node <= nnel; ++node) {
            fz += vfe(6 * (node - 1) + 3);
            mx += vfe(6 * (node - 1) + 4);
            other += std::fabs(vfe(6 * (node - 1) + 1)) + std::fabs(vfe(6 * (node - 1) + 2)) +
                     std::fabs(vfe(6 * (node - 1) + 5)) + std::fabs(vfe(6 * (node - 1) + 6));
        }
        EXPECT_NEAR(fz, -3.0 * volume, 1e-12);
        // The normal of nodes 1, 2, 3 turning about it: -y.
        EXPECT_NEAR(mx, -e * fz, 1e-12);
        EXPECT_NEAR(other, 0.0, 1e-12);
    }
}

// ------------------------------------------------------------------ stops

TEST_F(Multilayer, DegenerateFacetsStopWithMessage700) {
    for (const auto &f : {std::vector<P2>{{0, 0}, {1, 0}, {2, 0}}, std::vector<P2>{{0, 0}, {1, 0}, {1, 0}, {0, 1}}})
        for (int32_t icod : {2, 8, 7}) {
            layered_facet(f.size() == 3 ? "COT3" : "COQ4", f, {elastic(kE)}, {{1, kH, 0.0}}, 22);
            c.ie = 23;
            EXPECT_EQ(exit_status_of([&] { run(icod); }), 1) << icod;
            EXPECT_EQ(status_file(), "  700\n");
            EXPECT_NE(screen().find("See element number 23"), std::string::npos) << screen();
        }
}

// -------------------------------------------------------------------- mass

// Sums of the mass terms over every pair of nodes: rows of rank r, columns
// of rank c (1 to 6) of the full matrix.
double block_sum(const std::vector<double> &m, int32_t n, int32_t nodes, int r, int c) {
    double s = 0.0;
    for (int32_t i = 0; i < nodes; ++i)
        for (int32_t j = 0; j < nodes; ++j) s += m[size_t(6 * i + r - 1 + int64_t(6 * j + c - 1) * n)];
    return s;
}

// A facet in the global plane: each layer gives rho t A on every
// translation, rho t (t^2/12 + e^2) A on theta x and theta y, rho t e A
// coupling u with theta y and -rho t e A v with theta x, nothing on theta
// z; calmas the whole mass.
TEST_F(Multilayer, FacetMassOfEccentricLayers) {
    const double t1 = 0.04, e1 = -0.03, t2 = 0.02, e2 = 0.05, rho = 2.5;
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.type);
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, t1, e1}, {1, t2, e2}}, 22, false);
        run(3);
        const std::vector<double> m = matrix();
        const int32_t nodes = int32_t(s.corners->size());
        const double a = area(), mass = rho * (t1 + t2) * a;
        for (int r = 1; r <= 3; ++r) EXPECT_NEAR(block_sum(m, n(), nodes, r, r), mass, 1e-12 * mass) << r;
        const double rotary = rho * a * (t1 * (t1 * t1 / 12 + e1 * e1) + t2 * (t2 * t2 / 12 + e2 * e2));
        for (int r = 4; r <= 5; ++r) EXPECT_NEAR(block_sum(m, n(), nodes, r, r), rotary, 1e-12 * mass) << r;
        const double first = rho * a * (t1 * e1 + t2 * e2);
        EXPECT_NEAR(block_sum(m, n(), nodes, 1, 5), first, 1e-12 * mass);
        EXPECT_NEAR(block_sum(m, n(), nodes, 5, 1), first, 1e-12 * mass);
        EXPECT_NEAR(block_sum(m, n(), nodes, 2, 4), -first, 1e-12 * mass);
        EXPECT_NEAR(block_sum(m, n(), nodes, 1, 4), 0.0, 1e-12 * mass);
        for (int32_t i = 1; i <= n(); ++i) EXPECT_EQ(k(6, i), 0.0) << i;
        EXPECT_NEAR(calmas.mass, mass, 1e-12 * mass);
    }
}

// The mass turns with the facet: on a tilted facet calmas is the same and
// the translations keep rho t N_i N_j in every direction.
TEST_F(Multilayer, FacetMassTurnsWithTheFacet) {
    for (const Shape &s : kShapes) {
        layered_facet(s.type, *s.corners, {elastic(kE)}, {{1, kH, 0.02}}, 22, true);
        run(3);
        const std::vector<double> m = matrix();
        const double mass = 2.5 * kH * area();
        EXPECT_NEAR(calmas.mass, mass, 1e-12 * mass) << s.type;
        for (int r = 1; r <= 3; ++r)
            EXPECT_NEAR(block_sum(m, n(), int32_t(s.corners->size()), r, r), mass, 1e-12 * mass) << s.type;
        // a K + b M with a = 0, b = 1 is the mass.
        comat.a = 0.0;
        comat.b = 1.0;
        run(24);
        for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_NEAR(vke(i), m[size_t(i - 1)], 1e-15 * mass) << i;
    }
}

// ---------------------------------------------------------------- family 15

// elem15 reaches the routines of elem05's multilayer groups: the same
// matrices, vectors and stresses for a CM element and its CO twin; codes
// of other families, and the stresses under IMP 0, leave everything as it
// was; the impact codes refuse a group of another model than 106.
TEST_F(Multilayer, Family15ElementRoutine) {
    const std::vector<Ply> plies{{1, 0.04, -0.03}, {1, 0.06, 0.02}};
    auto outputs = [&] { return std::vector<double>(vke.data(), vke.data() + 48 * 48 * 2); };
    for (const Shape &s : kShapes) {
        SCOPED_TRACE(s.type);
        const std::string twin = std::string("CM") + (s.type + 2);
        for (int32_t icod : {2, 3, 8, 7, 24}) {
            std::vector<double> results[2];
            for (int family : {5, 15}) {
                layered_facet(s.type, *s.corners, {elastic(kE)}, plies, 22);
                c.type = family == 5 ? s.type : twin;
                for (int32_t i = 1; i <= 3; ++i) vlong(i) = 0.0;
                vlong(3) = -9.81;
                comat.a = 2.0;
                comat.b = 3.0;
                for (int32_t i = 1; i <= n(); ++i) vdle(i) = 0.01 * i;
                c.icod = icod;
                if (family == 5)
                    elem05(c);
                else
                    elem15(c);
                results[family == 5 ? 0 : 1] = icod == 8   ? std::vector<double>(vfe.data(), vfe.data() + n())
                                               : icod == 7 ? std::vector<double>(vpts.data(), vpts.data() + cont.nsig)
                                                           : outputs();
            }
            EXPECT_EQ(results[0], results[1]) << icod;
        }
        layered_facet(s.type, *s.corners, {elastic(kE)}, plies, 0);
        c.type = twin;
        const std::vector<double> before = outputs(), stresses(vpts.data(), vpts.data() + cont.nsig);
        for (int32_t icod : {7, 9, 4, 20}) {
            c.icod = icod;
            elem15(c);
            EXPECT_EQ(outputs(), before) << icod;
            EXPECT_EQ(std::vector<double>(vpts.data(), vpts.data() + cont.nsig), stresses) << icod;
        }
    }
    // The impact codes take layers of model 106 only: a group of model 2
    // stops naming its model.
    for (int32_t icod : {510, 520}) {
        layered_facet("COQ4", kQuad, {elastic(kE)}, plies, 22);
        c.type = "CMQ4    ";
        c.icod = icod;
        EXPECT_EQ(exit_status_of([&] { elem15(c); }), 1) << icod;
        EXPECT_NE(screen().find(" ICOD=510-520 non prevu pour le groupe"), std::string::npos) << screen();
        EXPECT_NE(screen().find(" de modele 2"), std::string::npos) << screen();
    }
}

// ----------------------------------------------------------- curved layers

// A curved element of 6 or 8 nodes on a slightly warped surface.
void curved_nodes(FArray<double> &vcore, int32_t nnel) {
    const std::vector<P2> q8{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}};
    const std::vector<P2> t6{{0, 0}, {2, 0}, {0.5, 1.5}, {1, 0}, {1.25, 0.75}, {0.25, 0.75}};
    const std::vector<P2> &p = nnel == 8 ? q8 : t6;
    for (int32_t k = 1; k <= nnel; ++k) {
        const double x = p[size_t(k - 1)][0], y = p[size_t(k - 1)][1];
        vcore(3 * (k - 1) + 1) = x;
        vcore(3 * (k - 1) + 2) = y;
        vcore(3 * (k - 1) + 3) = 0.1 * x * x - 0.05 * y * y;
    }
}

// One layer of a curved element is the standard shell of its law and
// thickness; two identical layers give twice its matrix, drilling terms
// included; option 24 with a = 1, b = 0 is the stiffness.
TEST_F(Multilayer, CurvedLayersStiffness) {
    for (const auto &[type, nnel] : {std::pair{"COQ8", 8}, std::pair{"COT6", 6}}) {
        SCOPED_TRACE(type);
        group(22, nnel, 2.5, kE, kNu, kH);
        curved_nodes(vcore, nnel);
        start(nnel, type);
        run(2);
        const std::vector<double> want = matrix();
        layered(22, nnel, {elastic(kE)}, {{1, kH, 0.0}});
        start(nnel, type);
        run(2);
        const double big = largest_term();
        for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_NEAR(vke(i), want[size_t(i - 1)], 1e-12 * big) << i;
        layered(22, nnel, {elastic(kE)}, {{1, kH, 0.02}, {1, kH, 0.02}});
        start(nnel, type);
        run(2);
        const std::vector<double> two = matrix();
        layered(22, nnel, {elastic(kE)}, {{1, kH, 0.02}});
        start(nnel, type);
        run(2);
        for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_NEAR(two[size_t(i - 1)], 2.0 * vke(i), 1e-12 * big) << i;
        const std::vector<double> one = matrix();
        comat.a = 1.0;
        comat.b = 0.0;
        run(24);
        for (int32_t i = 1; i <= n() * n(); ++i) EXPECT_EQ(vke(i), one[size_t(i - 1)]) << i;
    }
}

// In DUVU a curved layer is integrated at the in-plane points of the
// module's second table, where the residual integrates it, each taken at
// the mid-surface with the weight of both points across the layer: on a
// flat element with one layer on the reference surface the membrane is the
// one LINE integrates through the thickness, also when the element's own
// integration data hold the full set of points.
TEST_F(Multilayer, CurvedLayersInDuvuKeepTheMembraneOfTheResidual) {
    for (const auto &[type, nnel] : {std::pair{"COQ8", 8}, std::pair{"COT6", 6}}) {
        SCOPED_TRACE(type);
        gescoq.nnode = nnel;
        nolint.icod = 11;
        std::vector<double> line_matrix;
        for (const char *module : {"LINE", "DUVU"}) {
            modex.keyword = module;
            layered(22, nnel, {elastic(kE)}, {{1, kH, 0.0}});
            curved_nodes(vcore, nnel);
            for (int32_t k = 1; k <= nnel; ++k) vcore(3 * k) = 0.0;
            start(nnel, type);
            run(2);
            if (line_matrix.empty()) {
                line_matrix = matrix();
                continue;
            }
            const double big = largest_term();
            EXPECT_GT(big, 0.0);
            for (int32_t a = 0; a < nnel; ++a)
                for (int32_t b = 0; b < nnel; ++b)
                    for (int r = 0; r < 2; ++r)
                        for (int q = 0; q < 2; ++q) {
                            const int32_t i = 6 * a + r + 1, j = 6 * b + q + 1;
                            EXPECT_NEAR(k(i, j), line_matrix[size_t(i - 1 + (j - 1) * n())], 1e-12 * big)
                                << i << ' ' << j;
                        }
        }
    }
    modex.keyword = "LINE";
    gescoq.nnode = 0;
    nolint.icod = 0;
}

// At a plastic state of a Von Mises layer the tangent of the non-linear
// modules is the derivative of the element's forces: central differences of
// the residual pass (option 51) in every unknown.  Every point of both
// eccentric layers starts a little beyond its criterion (yield in uniaxial
// tension sqrt 3 k), so that no small change of the unknowns unloads it
// elastically, and the plane-stress correction is iterated to the criterion
// (method 2), so that the return from so close has the tangent of the
// point's stresses.  The points carry in-plane stresses only: a transverse
// shear stress makes the derivative unsymmetric (the residual's transverse
// strains carry 5/6, its 3D correction does not), which no symmetric
// element matrix holds.  Every shape: the two points across each layer
// (those of the curved layers' full set, the facets' in-plane points taken
// twice) each yield with their own stresses.
TEST_F(Multilayer, TangentIsTheDerivativeOfTheResidualAtAPlasticState) {
    const double shear_yield = 1.0, beyond = 1.0 + 1e-6;
    for (const auto &[type, nnel] :
         {std::pair{"COQ8", 8}, std::pair{"COT6", 6}, std::pair{"COQ4", 4}, std::pair{"COT3", 3}}) {
        SCOPED_TRACE(type);
        gescoq.nnode = nnel;
        // The module's second table; the element's own data hold the set of
        // its first.
        nolint.icod = 11;
        modex.keyword = "DUVU";
        plas.imet = 2;
        plas.niter = 100;
        iterlo.tol = 1e-12;
        const std::vector<Law> laws{{11, {2.5, kE, kNu, shear_yield}}};
        const std::vector<Ply> plies{{1, kH / 2, -kH / 4}, {1, kH / 2, kH / 4}};
        if (nnel <= 4) {
            layered_facet(type, nnel == 4 ? kQuad : kTriangle, laws, plies, 22, true);
        } else {
            layered(22, nnel, laws, plies);
            curved_nodes(vcore, nnel);
            start(nnel, type);
        }
        // The layers' stored values, as the non-linear modules lay them out.
        const int32_t ncou = 2, g3 = 12, nsig = 6 * g3 * ncou;
        gescoq.npg_layer = g3;
        pint.npg_max = g3 * ncou;
        cont.nsig = nsig;
        pinl.value = 2 * nsig + 4 * g3 * ncou;
        vlong.fill(0.0);
        vpts.fill(0.0);
        for (int32_t icou = 1; icou <= ncou; ++icou)
            for (int32_t p = 1; p <= g3; ++p) {
                // xx, yy, xy in the point's frame, opposite signs in the
                // two layers (bending), scaled onto the criterion.
                const double sign = icou == 1 ? 1.0 : -1.0;
                const double s[3] = {sign * (1.0 + 0.05 * p), sign * 0.4, 0.3 - 0.02 * p};
                const double q = std::sqrt(s[0] * s[0] + s[1] * s[1] - s[0] * s[1] + 3.0 * s[2] * s[2]);
                const int32_t o = 6 * ((icou - 1) * g3 + p - 1);
                for (int r = 0; r < 3; ++r)
                    vlong(o + r + 1) = vpts(o + r + 1) = s[r] * std::sqrt(3.0) * shear_yield * beyond / q;
            }
        const std::vector<double> stress(vpts.data(), vpts.data() + 2000), state(vlong.data(), vlong.data() + 2000);
        run(21);
        const std::vector<double> tangent = matrix();
        double big = 0.0;
        for (double v : tangent) big = std::max(big, std::fabs(v));
        // The elastic matrix, to see that the tangent is not it.
        run(2);
        const std::vector<double> elastic = matrix();
        double softer = 0.0;
        for (size_t i = 0; i < tangent.size(); ++i) softer = std::max(softer, std::fabs(elastic[i] - tangent[i]));
        EXPECT_GT(softer, 0.05 * big);
        const double h = 1e-10;
        const int32_t ndof = n();
        auto forces = [&](int32_t j, double du) {
            std::copy(stress.begin(), stress.end(), vpts.data());
            std::copy(state.begin(), state.end(), vlong.data());
            vdle.fill(0.0);
            vdle(j) = du;
            run(51);
            return std::vector<double>(vfe.data(), vfe.data() + ndof);
        };
        for (int32_t j = 1; j <= ndof; ++j) {
            const std::vector<double> plus = forces(j, h), minus = forces(j, -h);
            for (int32_t i = 1; i <= ndof; ++i)
                EXPECT_NEAR((plus[size_t(i - 1)] - minus[size_t(i - 1)]) / (2 * h),
                            tangent[size_t(i - 1 + int64_t(j - 1) * ndof)], 1e-5 * big)
                    << i << ' ' << j;
        }
    }
    modex.keyword = "LINE";
    gescoq.nnode = 0;
    gescoq.npg_layer = 0;
    nolint.icod = 0;
    plas = Plas{};
    iterlo = Iterlo{};
    pint.npg_max = 0;
    pinl.value = 0;
}

// A flat layer with normals along z, thickness 0.1, E = 2.1e11, nu = 0.3:
// only its drilling term 1e-8 t^3 E / (12 (1 - nu^2)) resists a rotation of
// a node about the normal.
TEST_F(Multilayer, CurvedLayerDrillingTerm) {
    const double e = 2.1e11, drilling = 1e-8 * 1e-3 * e / (12.0 * 0.91);
    layered(22, 8, {elastic(e)}, {{1, 0.1, 0.0}});
    curved_nodes(vcore, 8);
    for (int32_t k = 1; k <= 8; ++k) vcore(3 * k) = 0.0;
    start(8, "COQ8");
    run(2);
    for (int32_t node = 1; node <= 8; ++node) EXPECT_NEAR(k(6 * node, 6 * node), drilling, 1e-6 * drilling) << node;
}

// The mass of curved layers: calmas is rho times the layers' volume, and
// no rotation about a normal moves the element's mass.
TEST_F(Multilayer, CurvedLayersMass) {
    for (const auto &[type, nnel] : {std::pair{"COQ8", 8}, std::pair{"COT6", 6}}) {
        layered(22, nnel, {elastic(kE)}, {{1, 0.04, -0.03}, {1, 0.06, 0.02}});
        curved_nodes(vcore, nnel);
        for (int32_t node = 1; node <= nnel; ++node) vcore(3 * node) = 0.0;
        start(nnel, type);
        run(3);
        const double a = nnel == 8 ? 2.0 : 0.5 * 2.0 * 1.5;
        EXPECT_NEAR(calmas.mass, 2.5 * 0.1 * a, 1e-12) << type;
        for (int32_t node = 1; node <= nnel; ++node) EXPECT_NEAR(k(6 * node, 6 * node), 0.0, 1e-15) << type;
    }
}

// The tangents of a curved non-linear layer: nothing for an elastic law
// (the table cleared), more than 12 points (the full set of a six-node
// layer) refused, and the local tangent of the law at every point.
TEST_F(Multilayer, CurvedLayerTangents) {
    curved_nodes(vcore, 8);
    LayerTables layer;
    layer.kpm1[0] = 1;
    for (int32_t j = 0; j < 8; ++j) layer.vpe1[size_t(j)] = kH;
    std::array<double, 973> dmf{};
    dmf.fill(3.0);
    FArray<int32_t> kn(8);
    FArray<double> zeta(13);
    const FView<double> table(dmf.data(), 973);
    condpmc(vpts.view(), vlong.view(), vcore.view(), vint.view(), vint.view(), zeta.view(), kn.view(), layer, table, 1,
            1, 8, 4);
    for (int32_t k = 0; k < 972; ++k) EXPECT_EQ(dmf[size_t(k)], 0.0) << k;
    EXPECT_EQ(dmf[972], 3.0);
    layer.kpm1[0] = 11;
    EXPECT_EQ(exit_status_of([&] {
                  condpmc(vpts.view(), vlong.view(), vcore.view(), vint.view(), vint.view(), zeta.view(), kn.view(),
                          layer, table, 1, 1, 8, 13);
              }),
              1);
    EXPECT_NE(screen().find("GMAT"), std::string::npos) << screen();
    // A Von Mises layer below its criterion: the natural tangents are those
    // of the elastic layer.
    gescoq.npg_layer = 4;
    cont.nsig = 100;
    pint.npg_max = 4;
    layer.vpm1[1] = kE, layer.vpm1[2] = kNu, layer.vpm1[3] = 1e6;
    FArray<double> vn(8), vdn(16);
    inter1(0.3, -0.2, kn.view(), vn.view(), vdn.view(), "MBQ8    ");
    condpmc(vpts.view(), vlong.view(), vcore.view(), vn.view(), vdn.view(), zeta.view(), kn.view(), layer, table, 1, 1,
            8, 1);
    const std::vector<double> tangent(dmf.begin(), dmf.begin() + 81);
    layer.kpm1[0] = 1;
    std::array<double, 81> m9{};
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
    double detj = 0.0;
    FArray<double> normals(24);
    FArray<double> xi(8), eta(8);
    repere(kn.view(), xi.view(), eta.view(), normals.view(), vcore.view(), 8);
    jacmc(vcore.view(), vn.view(), vdn.view(), layer.ve(), 0.0, normals.view(), FView<double>(jinv.data(), 9), detj,
          v3(e1), v3(e2), v3(e3), 1, 8);
    condfmc(layer.vm(), layer.k(), FView<double>(jinv.data(), 9), v3(e1), v3(e2), v3(e3), FView<double>(m9.data(), 81),
            FView<double>(), 1);
    double big = 0.0;
    for (double v : m9) big = std::max(big, std::fabs(v));
    for (int r = 0; r < 9; ++r)
        for (int c2 = 0; c2 < 9; ++c2)
            EXPECT_NEAR(tangent[size_t(c2 + 9 * r)], m9[size_t(r + 9 * c2)], 1e-9 * big) << r << " " << c2;
}

// The material matrices of a curved orthotropic layer in the global axes
// with J^-1 = I: the stress matrix R59 holds C's eps_11 column in column 1,
// its eps_22 column in column 5, nothing in column 9, its gamma_12 column
// in columns 2 and 4, gamma_23 in 6 and 8, gamma_31 in 3 and 7; at 0 and 90
// degrees the directions swap.
TEST_F(Multilayer, CurvedOrthotropicStressMatrix) {
    const double e1 = 3000, e2 = 1000, nu12 = 0.3, nu21 = 0.1, g12 = 400, g13 = 300, g23 = 200;
    for (double angle : {0.0, 90.0}) {
        std::array<double, 200> vpm1{};
        const double v[] = {1.0, e1, e2, nu12, nu21, g12, g13, g23, angle};
        for (int i = 0; i < 9; ++i) vpm1[size_t(i)] = v[i];
        std::array<int32_t, 50> kpm1{};
        kpm1[0] = 2;
        std::array<double, 9> g{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<double, 3> x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        std::array<double, 45> r59{};
        auto fv = [](auto &a) { return FView<double>(a.data(), int64_t(a.size())); };
        condfmc(fv(vpm1), FView<int32_t>(kpm1.data(), 50), fv(g), fv(x), fv(y), fv(z), FView<double>(), fv(r59), 0);
        auto r = [&](int row, int col) { return r59[size_t(row - 1 + 5 * (col - 1))]; };
        const double delta = 1 - nu12 * nu21, turned = angle == 0.0 ? 1.0 : 0.0;
        const double q11 = turned ? e1 / delta : e2 / delta, q22 = turned ? e2 / delta : e1 / delta;
        EXPECT_NEAR(r(1, 1), q11, 1e-9 * q11) << angle;
        EXPECT_NEAR(r(2, 5), q22, 1e-9 * q22) << angle;
        EXPECT_NEAR(r(1, 5), turned ? nu21 * e1 / delta : nu12 * e2 / delta, 1e-9 * q11) << angle;
        EXPECT_NEAR(r(3, 2), g12, 1e-9 * g12) << angle;
        EXPECT_NEAR(r(3, 4), g12, 1e-9 * g12) << angle;
        EXPECT_NEAR(r(4, 6), 5.0 / 6.0 * (turned ? g13 : g23), 1e-9 * g13) << angle;
        EXPECT_NEAR(r(4, 8), 5.0 / 6.0 * (turned ? g13 : g23), 1e-9 * g13) << angle;
        EXPECT_NEAR(r(5, 3), 5.0 / 6.0 * (turned ? g23 : g13), 1e-9 * g13) << angle;
        EXPECT_NEAR(r(5, 7), 5.0 / 6.0 * (turned ? g23 : g13), 1e-9 * g13) << angle;
        for (int row = 1; row <= 5; ++row) EXPECT_NEAR(r(row, 9), 0.0, 1e-12) << row;
    }
}

// ------------------------------------------------------- geometric stiffness

// The layers' stresses (sxx, syy, sxy, syz, sxz) at every point of every
// layer of the element, in the SIG layout (6 words a point, G3 points a
// layer).
void layer_stresses(FArray<double> &vpts, int32_t ncou, int32_t points, const std::array<double, 5> &s) {
    gescoq.npg_layer = points;
    for (int32_t icou = 1; icou <= ncou; ++icou)
        for (int32_t p = 1; p <= points; ++p)
            for (int32_t w = 1; w <= 6; ++w) vpts(6 * points * (icou - 1) + 6 * (p - 1) + w) = w <= 5 ? s[size_t(w - 1)] : 0.0;
}

// A facet under constant in-plane stresses (sxx, syy, sxy) and the tilt
// w = a x + b y of its plane (theta x = b, theta y = -a): u^T K u =
// -(sxx a^2 + 2 sxy a b + syy b^2) t A whatever the facet's shape, position
// and layers; a uniform w is a zero-energy mode; twice the stresses give
// twice the matrix; compression gives a positive form and tension its
// opposite; the layers of total thickness t give the single layer's matrix
// (the homogeneous plate's).
TEST_F(Multilayer, GeometricStiffnessOfTheFacets) {
    const double a = 0.7, b = -0.4, t = 0.1;
    const std::vector<Ply> plies{{1, 0.04, -0.03}, {1, 0.06, 0.02}};
    for (const Shape &s : kShapes)
        for (bool tilted : {false, true}) {
            SCOPED_TRACE(std::string(s.type) + (tilted ? " tilted" : " global"));
            const int32_t nnel = int32_t(s.corners->size());
            auto geometric = [&](const std::vector<Ply> &p, const std::array<double, 5> &stress) {
                layered_facet(s.type, *s.corners, {elastic(kE)}, p, 22, tilted);
                layer_stresses(vpts, int32_t(p.size()), c.npi, stress);
                run(222);
                return matrix();
            };
            auto tilt = [&] {
                vdle.fill(0.0);
                for (int32_t node = 1; node <= nnel; ++node) {
                    const double x = at[size_t(node - 1)][0], y = at[size_t(node - 1)][1];
                    set_local(node, {0.0, 0.0, a * x + b * y}, {b, -a, 0.0});
                }
            };
            for (const std::array<double, 5> &stress :
                 {std::array<double, 5>{-3.0, 0.0, 0.0, 0, 0}, std::array<double, 5>{-3.0, -1.5, 0.8, 0, 0},
                  std::array<double, 5>{3.0, 0.0, 0.0, 0, 0}}) {
                const std::vector<double> km = geometric(plies, stress);
                tilt();
                const double want = -(stress[0] * a * a + 2 * stress[2] * a * b + stress[1] * b * b) * t * area();
                EXPECT_NEAR(energy(), want, 1e-12 * std::fabs(want)) << stress[0];
                if (stress[0] < 0 && stress[1] == 0) {
                    EXPECT_GT(energy(), 0.0);
                }
                // Uniform w: no energy, no force.
                vdle.fill(0.0);
                for (int32_t node = 1; node <= nnel; ++node) set_local(node, {0.0, 0.0, 1.0}, {0.0, 0.0, 0.0});
                const double big = largest_term();
                for (double f : k_times_u()) EXPECT_NEAR(f, 0.0, 1e-12 * big);
                // Twice the stresses, twice the matrix.
                std::array<double, 5> twice = stress;
                for (double &v : twice) v *= 2.0;
                const std::vector<double> k2 = geometric(plies, twice);
                for (size_t i = 0; i < km.size(); ++i) EXPECT_NEAR(k2[i], 2.0 * km[i], 1e-12 * big) << i;
                // One homogeneous layer of the whole thickness.
                const std::vector<double> k1 = geometric({{1, t, 0.0}}, stress);
                for (size_t i = 0; i < km.size(); ++i) EXPECT_NEAR(k1[i], km[i], 1e-12 * big) << i;
            }
        }
}

// A flat layer of a curved element in the x-y plane under constant
// stresses: u^T K u = -t times the integral over the area of
// sxx wx^2 + 2 sxy wx wy + syy wy^2 for w = x^2 + x y (exact on the
// element's functions, rotations 0).  The rectangle's sides lie along x and
// y (its point frame is the global one); the triangle takes an isotropic
// stress, the same in any in-plane frame.  The hand value by the mid-side
// rule (exact for quadratics) on the triangle.  The same plate tilted in
// space, w along its normal, gives the same value: the matrix acts on the
// nodes' normal displacements.
TEST_F(Multilayer, GeometricStiffnessOfAFlatCurvedLayer) {
    const double t = 0.1;
    auto wx = [](double x, double y) { return 2 * x + y; };
    auto wy = [](double x, double) { return x; };
    for (const auto &[type, nnel, tilted] :
         {std::tuple{"COQ8", 8, false}, std::tuple{"COQ8", 8, true}, std::tuple{"COT6", 6, false},
          std::tuple{"COT6", 6, true}}) {
        SCOPED_TRACE(std::string(type) + (tilted ? " tilted" : ""));
        const std::array<double, 5> stress =
            nnel == 8 ? std::array<double, 5>{-2.0, 1.0, 0.6, 0.3, -0.2} : std::array<double, 5>{-2.0, -2.0, 0, 0, 0};
        layered(22, nnel, {elastic(kE)}, {{1, t, 0.02}});
        curved_nodes(vcore, nnel);
        axes(tilted);
        std::vector<P2> plane;
        for (int32_t k = 1; k <= nnel; ++k) {
            const double x = vcore(3 * k - 2), y = vcore(3 * k - 1);
            plane.push_back({x, y});
            for (int i = 0; i < 3; ++i) vcore(3 * (k - 1) + i + 1) = origin[size_t(i)] + x * e1[size_t(i)] + y * e2[size_t(i)];
        }
        start(nnel, type);
        layer_stresses(vpts, 1, c.npi, stress);
        run(222);
        vdle.fill(0.0);
        for (int32_t k = 1; k <= nnel; ++k) {
            const double x = plane[size_t(k - 1)][0], y = plane[size_t(k - 1)][1];
            set_local(k, {0.0, 0.0, x * x + x * y}, {0.0, 0.0, 0.0});
        }
        auto density = [&](double x, double y) {
            return stress[0] * wx(x, y) * wx(x, y) + 2 * stress[2] * wx(x, y) * wy(x, y) +
                   stress[1] * wy(x, y) * wy(x, y);
        };
        double integral = 0.0;
        if (nnel == 8) {
            // [0, 2] x [0, 1]: int (2x + y)^2 = 32/3 + 4 + 2/3, int (2x + y) x = 16/3 + 1, int x^2 = 8/3.
            integral = stress[0] * (32.0 / 3 + 4.0 + 2.0 / 3) + 2 * stress[2] * (16.0 / 3 + 1.0) + stress[1] * 8.0 / 3;
        } else {
            const double area = 0.5 * 2.0 * 1.5;
            for (const P2 &m : {P2{1.0, 0.0}, P2{1.25, 0.75}, P2{0.25, 0.75}}) integral += area / 3 * density(m[0], m[1]);
        }
        const double want = -t * integral;
        EXPECT_NEAR(energy(), want, 1e-10 * std::fabs(want));
    }
}

// The stress table holds 1440 words: NCOU 6 G3 above it stops (ertblo),
// from family 15's code 222 as from family 5's.
TEST_F(Multilayer, GeometricStiffnessStopsOnTooManyLayerStresses) {
    layered_facet("COQ4", kQuad, {elastic(kE)}, {{1, 0.05, -0.025}, {1, 0.05, 0.025}});
    c.type = "CMQ4    ";
    gescoq.npg_layer = 121;
    c.icod = 222;
    EXPECT_EQ(exit_status_of([&] { elem15(c); }), 1);
    EXPECT_NE(screen().find("SIGMA"), std::string::npos) << screen();
    EXPECT_NE(screen().find("1440"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), "  801\n");
}

} // namespace
} // namespace voran
