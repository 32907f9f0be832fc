// Family 11, axisymmetric solids under one Fourier harmonic: the harmonic
// stiffness against its rigid-body modes, against the plain axisymmetric
// element of family 1 and against the torsion energy of a known field; the
// symmetry indicator and the nodes on the axis; the mass and the combined
// matrix; nodal stresses of constant-strain fields and a patch test on a
// distorted mesh; the forces of given stresses; the group reader and the
// result printer.
#include "families/solids/family11.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "fe/dense_products.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 30000.0, kNu = 0.25, kRho = 2.5;
constexpr double kMu = kE / (2 * (1 + kNu)), kLambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), kL = kLambda + 2 * kMu;
constexpr double kPi = std::numbers::pi;

struct Shape {
    const char *type;
    int32_t nnel;
};
constexpr Shape kShapes[] = {{"AXT3", 3}, {"AXQ4", 4}, {"AXT6", 6}, {"AXQ8", 8}};

// A displacement field of the harmonic: (u_r, u_z, u_theta) at (r, z).
using Field = std::function<std::array<double, 3>(double, double)>;

class Family11Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family11Elements() : ElementWork(27, 81) {}
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        asse.nsym = 1; // full matrices
        axis = Axis{};
    }

    // Group of harmonic nhar (99: the one in axis) and indicator isym.
    void group(int32_t nhar, int32_t isym) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = nhar;
        kprop(3) = isym;
        vprop.fill(0.0);
        vprop(1) = kRho;
        vprop(2) = kE;
        vprop(3) = kNu;
    }

    // An element of `type` whose node k sits at the image of its reference
    // position (X, Y) by `map`; integration data computed.
    void element(const std::string &type, int32_t nnel,
                 const std::function<std::array<double, 2>(double, double)> &map) {
        for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
        for (int32_t k = 1; k <= 3 * nnel; ++k) kloce(k) = k;
        FArray<double> ref(2 * 27);
        ref.fill(0.0);
        coloc1(nodes.view(), ref.view(), type);
        for (int32_t k = 1; k <= nnel; ++k) {
            const auto x = map(ref(2 * k - 1), ref(2 * k));
            vcore(2 * k - 1) = x[0];
            vcore(2 * k) = x[1];
        }
        asse.ndle = 3 * nnel;
        c = element_call(1, nnel, 3 * nnel, type);
        run(1);
    }

    // A curved-edged element off the axis.
    void distorted(const std::string &type, int32_t nnel) {
        element(type, nnel, [](double x, double y) {
            return std::array<double, 2>{3.0 + 1.1 * x + 0.12 * x * y + 0.05 * y * y,
                                         2.0 + 0.9 * y + 0.1 * x - 0.06 * x * x};
        });
    }

    // The rectangle [r0, r1] x [z0, z1] (a quadrilateral's reference square
    // mapped onto it).
    void rectangle(const std::string &type, int32_t nnel, double r0, double r1, double z0, double z1) {
        element(type, nnel, [=](double x, double y) {
            return std::array<double, 2>{r0 + (r1 - r0) * (x + 1) / 2, z0 + (z1 - z0) * (y + 1) / 2};
        });
    }

    void run(int32_t icod) {
        c.icod = icod;
        elem11(c);
    }

    int32_t nnel() const { return c.inel; }
    int32_t ndle() const { return 3 * c.inel; }
    double r(int32_t k) const { return vcore(2 * k - 1); }
    double z(int32_t k) const { return vcore(2 * k); }

    // The full matrix of option icod (the non-symmetric storage switch
    // keeps it square), kloce reset first.
    std::vector<double> matrix(int32_t icod) {
        for (int32_t k = 1; k <= ndle(); ++k) kloce(k) = k;
        dtnsym.value = 1;
        run(icod);
        dtnsym.value = 0;
        return std::vector<double>(&vke(1), &vke(1) + int64_t{ndle()} * ndle());
    }

    double at(const std::vector<double> &m, int32_t i, int32_t j) const {
        return m[static_cast<std::size_t>(int64_t(j - 1) * ndle() + i - 1)];
    }

    // The field's nodal values in component order (all u_r, u_z, u_theta).
    std::vector<double> components(const Field &f) const {
        std::vector<double> u(static_cast<std::size_t>(ndle()));
        for (int32_t k = 1; k <= nnel(); ++k) {
            const auto v = f(r(k), z(k));
            for (int32_t j = 0; j < 3; ++j) u[static_cast<std::size_t>(j * nnel() + k - 1)] = v[j];
        }
        return u;
    }

    // The field's nodal values in node order into vdle.
    void nodal_values(const Field &f) {
        for (int32_t k = 1; k <= nnel(); ++k) {
            const auto v = f(r(k), z(k));
            for (int32_t j = 0; j < 3; ++j) vdle(3 * (k - 1) + j + 1) = v[j];
        }
    }

    std::vector<double> times(const std::vector<double> &m, const std::vector<double> &u) const {
        std::vector<double> f(u.size(), 0.0);
        for (int32_t j = 1; j <= ndle(); ++j)
            for (int32_t i = 1; i <= ndle(); ++i)
                f[static_cast<std::size_t>(i - 1)] += at(m, i, j) * u[static_cast<std::size_t>(j - 1)];
        return f;
    }

    static double largest(const std::vector<double> &v) {
        double s = 0.0;
        for (double x : v) s = std::max(s, std::fabs(x));
        return s;
    }
};

// ---------------------------------------------------------- stiffness

// The rigid motions of the body seen in one harmonic: n = 0 the axial
// translation and the rotation about the axis; n = 1 the translation
// across the axis (u_r = 1, u_theta = -s) and the rotation about a
// diameter (u_r = z, u_z = -r, u_theta = -s z).
struct RigidMode {
    int32_t n, s;
    const char *name;
    Field field;
};

const RigidMode kRigidModes[] = {
    {0, 1, "axial translation", [](double, double) { return std::array<double, 3>{0.0, 1.0, 0.0}; }},
    {0, 1, "rotation about the axis", [](double r, double) { return std::array<double, 3>{0.0, 0.0, r}; }},
    {1, 1, "translation across", [](double, double) { return std::array<double, 3>{1.0, 0.0, -1.0}; }},
    {1, 1, "tilt", [](double r, double z) { return std::array<double, 3>{z, -r, -z}; }},
    {1, -1, "translation across", [](double, double) { return std::array<double, 3>{1.0, 0.0, 1.0}; }},
    {1, -1, "tilt", [](double r, double z) { return std::array<double, 3>{z, -r, z}; }},
};

TEST_F(Family11Elements, RigidModesOfTheHarmonicStoreNoForces) {
    for (const Shape &sh : kShapes)
        for (const RigidMode &m : kRigidModes) {
            group(m.n, m.s);
            distorted(sh.type, sh.nnel);
            const std::vector<double> k = matrix(2);
            const std::vector<double> u = components(m.field);
            EXPECT_LT(largest(times(k, u)), 1e-11 * largest(k) * largest(u))
                << sh.type << " n " << m.n << " s " << m.s << " " << m.name;
            EXPECT_EQ(axis.harmonic, m.n);
            EXPECT_EQ(axis.symmetry, m.s);
        }
}

TEST_F(Family11Elements, OtherHarmonicsHaveNoSuchModes) {
    // Each motion is rigid in its own harmonic only.
    struct Row {
        int32_t n, s;
        std::size_t mode;
    };
    for (const Row &row : {Row{1, 1, 0}, Row{1, 1, 1}, Row{0, 1, 2}, Row{2, 1, 2}, Row{2, 1, 3}, Row{1, -1, 2},
                           Row{1, 1, 4}, Row{2, -1, 5}}) {
        group(row.n, row.s);
        distorted("AXQ8", 8);
        const std::vector<double> k = matrix(2);
        const std::vector<double> u = components(kRigidModes[row.mode].field);
        EXPECT_GT(largest(times(k, u)), 1e-3 * largest(k) * largest(u))
            << "n " << row.n << " s " << row.s << " " << kRigidModes[row.mode].name;
    }
}

TEST_F(Family11Elements, HarmonicZeroIsThePlainAxisymmetricElementWithTorsion) {
    const Shape plain[] = {{"MBT3", 3}, {"MBQ4", 4}, {"MBT6", 6}, {"MBQ8", 8}};
    for (std::size_t i = 0; i < 4; ++i) {
        group(0, 1);
        distorted(kShapes[i].type, kShapes[i].nnel);
        const std::vector<double> k = matrix(2);
        const int32_t n = nnel(), m = ndle();

        // Family 1 in axisymmetry on the same nodes.
        testing::ElementWork other(27, 81);
        other.kprop.fill(0);
        other.kprop(1) = 1;
        other.kprop(2) = 2;
        other.vprop.fill(0.0);
        other.vprop(1) = kRho;
        other.vprop(2) = kE;
        other.vprop(3) = kNu;
        for (int32_t p = 1; p <= n; ++p) other.nodes(p) = p;
        for (int32_t p = 1; p <= 2 * n; ++p) {
            other.vcore(p) = vcore(p);
            other.kloce(p) = p;
        }
        ElementCall c1 = other.element_call(1, n, 2 * n, plain[i].type);
        c1.icod = 1;
        elem01(c1);
        c1.icod = 2;
        elem01(c1);

        const double scale = largest(k);
        for (int32_t b = 1; b <= m; ++b)
            for (int32_t a = 1; a <= m; ++a) {
                double want = 0.0;
                if (a <= 2 * n && b <= 2 * n)
                    want = other.vke(int64_t(b - 1) * 2 * n + a);
                else if (a <= 2 * n || b <= 2 * n)
                    want = 0.0; // no coupling with u_theta when ns = 0
                else
                    continue;
                EXPECT_NEAR(at(k, a, b), want, 1e-12 * scale) << kShapes[i].type << " (" << a << ", " << b << ")";
            }
    }
}

TEST_F(Family11Elements, TorsionBlockStoresTheEnergyOfAnAxialTwist) {
    // u_theta = r z on the ring r in [1, 2], z in [0, 0.5]: g_zt = r and
    // g_rt = 0, so U^T K U = 2 pi mu (integral of r^3 dr dz) exactly.
    for (const Shape &sh : {kShapes[1], kShapes[3]}) {
        group(0, 1);
        rectangle(sh.type, sh.nnel, 1.0, 2.0, 0.0, 0.5);
        const std::vector<double> k = matrix(2);
        const std::vector<double> u = components([](double r, double z) { return std::array<double, 3>{0, 0, r * z}; });
        const std::vector<double> f = times(k, u);
        double energy = 0.0;
        for (std::size_t i = 0; i < u.size(); ++i) energy += u[i] * f[i];
        const double want = 2 * kPi * kMu * (16.0 - 1.0) / 4 * 0.5;
        EXPECT_NEAR(energy, want, 1e-12 * want) << sh.type;
    }
}

TEST_F(Family11Elements, SymmetryIndicatorTurnsTheSignOfTheCouplingBlocks) {
    group(2, 1);
    distorted("AXQ8", 8);
    const std::vector<double> plus = matrix(2);
    group(2, -1);
    const std::vector<double> minus = matrix(2);
    const int32_t n = nnel();
    const double scale = largest(plus);
    int32_t coupled = 0;
    for (int32_t b = 1; b <= ndle(); ++b)
        for (int32_t a = 1; a <= ndle(); ++a) {
            const bool coupling = (a > 2 * n) != (b > 2 * n);
            const double want = coupling ? -at(plus, a, b) : at(plus, a, b);
            EXPECT_NEAR(at(minus, a, b), want, 1e-13 * scale) << "(" << a << ", " << b << ")";
            if (coupling && std::fabs(at(plus, a, b)) > 1e-6 * scale) ++coupled;
        }
    EXPECT_GT(coupled, 0);
}

TEST_F(Family11Elements, GroupHarmonicOrTheOneInAxis) {
    // NHAR 99: the harmonic already in axis applies, and axis is kept.
    group(2, -1);
    distorted("AXQ8", 8);
    const std::vector<double> fixed = matrix(2);
    axis.harmonic = 2;
    axis.symmetry = -1;
    group(99, 1);
    const std::vector<double> from_axis = matrix(2);
    EXPECT_EQ(fixed, from_axis);
    EXPECT_EQ(axis.harmonic, 2);
    EXPECT_EQ(axis.symmetry, -1);

    // Stresses too: a group of harmonic 1 after another group left 2 in
    // axis; u_r = 1, u_theta = -1 is rigid in harmonic 1 only.
    group(1, 1);
    nodal_values([](double, double) { return std::array<double, 3>{1.0, 0.0, -1.0}; });
    run(7);
    for (int32_t i = 1; i <= 48; ++i) EXPECT_NEAR(vpts(i), 0.0, 1e-9 * kE) << i;
    EXPECT_EQ(axis.harmonic, 1);
    EXPECT_EQ(axis.symmetry, 1);
}

TEST_F(Family11Elements, NodesOnTheAxisAreHeldAsTheHarmonicRequires) {
    // A ring element from the axis: nodes 1, 4 and 8 of the AXQ8 at r = 0.
    const int32_t on_axis[] = {1, 4, 8};
    auto is_on_axis = [&](int32_t k) { return std::find(std::begin(on_axis), std::end(on_axis), k) != std::end(on_axis); };
    for (int32_t n : {0, 1, 3})
        for (int32_t s : {1, -1}) {
            group(n, s);
            rectangle("AXQ8", 8, 0.0, 1.0, 0.0, 1.0);
            const std::vector<double> k = matrix(2);
            const int32_t nn = nnel();
            double off_axis_diagonal = 0.0;
            for (int32_t i = 1; i <= ndle(); ++i)
                if (!is_on_axis((i - 1) % nn + 1)) off_axis_diagonal = std::max(off_axis_diagonal, at(k, i, i));
            for (int32_t node : on_axis) {
                const int32_t dr = node, dz = nn + node, dt = 2 * nn + node;
                auto only_diagonal = [&](int32_t d, double diag) {
                    for (int32_t i = 1; i <= ndle(); ++i) {
                        const double want = i == d ? diag : 0.0;
                        EXPECT_EQ(at(k, i, d), want) << "n " << n << " dof " << d << " row " << i;
                        EXPECT_EQ(at(k, d, i), want) << "n " << n << " dof " << d << " column " << i;
                    }
                };
                if (n == 0) {
                    only_diagonal(dr, 0.0);
                    only_diagonal(dt, 0.0);
                    EXPECT_GT(at(k, dz, dz), 0.0);
                } else if (n == 1) {
                    const double p = at(k, dz, dz);
                    EXPECT_GE(p, 1e5 * off_axis_diagonal);
                    only_diagonal(dz, p);
                    // u_r + s u_theta held: P on both diagonals, s P between.
                    EXPECT_NEAR(at(k, dr, dr), p, 1e-4 * p);
                    EXPECT_NEAR(at(k, dt, dt), p, 1e-4 * p);
                    EXPECT_NEAR(at(k, dr, dt), s * p, 1e-4 * p);
                    EXPECT_NEAR(at(k, dt, dr), s * p, 1e-4 * p);
                } else {
                    only_diagonal(dr, 0.0);
                    only_diagonal(dz, 0.0);
                    only_diagonal(dt, 0.0);
                }
            }
        }
}

TEST_F(Family11Elements, MatricesPutKloceInComponentOrder) {
    // Option 2 and 3 permute kloce; option 24 permutes it once.
    for (int32_t icod : {2, 3, 24}) {
        group(0, 1);
        distorted("AXT3", 3);
        comat.a = 1.0;
        comat.b = 1.0;
        const int32_t given[9] = {11, 12, 13, 21, 22, 23, 31, 32, 33};
        for (int32_t i = 1; i <= 9; ++i) kloce(i) = given[i - 1];
        run(icod);
        const int32_t want[9] = {11, 21, 31, 12, 22, 32, 13, 23, 33};
        for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(kloce(i), want[i - 1]) << "ICOD " << icod << " entry " << i;
    }
}

TEST_F(Family11Elements, Option6RegroupsTheValuesAndFormsKU) {
    group(2, 1);
    distorted("AXQ8", 8);
    const std::vector<double> k = matrix(2);
    for (int32_t i = 1; i <= 24; ++i) vdle(i) = 0.01 * i - 0.003 * i * i;
    std::vector<double> u(24);
    for (int32_t node = 1; node <= 8; ++node)
        for (int32_t j = 1; j <= 3; ++j) u[static_cast<std::size_t>((j - 1) * 8 + node - 1)] = vdle(3 * (node - 1) + j);
    for (int32_t i = 1; i <= 24; ++i) kloce(i) = i;
    run(6);
    const std::vector<double> f = times(k, u);
    for (int32_t i = 1; i <= 24; ++i) {
        EXPECT_EQ(vdle(i), u[static_cast<std::size_t>(i - 1)]) << i;
        EXPECT_NEAR(vfe(i), f[static_cast<std::size_t>(i - 1)], 1e-12 * largest(k) * largest(u)) << i;
    }
}

TEST_F(Family11Elements, FramesTurnTheMeridianComponentsOnly) {
    // A node in a frame turned by 90 degrees: its local (u_1, u_2) are the
    // global (u_z, -u_r) seen from the frame; u_theta is unchanged.
    group(2, 1);
    distorted("AXT3", 3);
    comat.a = 1.0;
    comat.b = 0.0;
    asse.nsym = 0;
    for (int32_t i = 1; i <= 9; ++i) kloce(i) = i;
    run(24);
    std::vector<double> plain(&vke(1), &vke(1) + 45);
    c.nrep = 1;
    krep(1) = 2;
    vrep(1) = kPi / 2;
    for (int32_t i = 1; i <= 9; ++i) kloce(i) = i;
    run(24);
    // Packed upper triangle: K(i, j), i <= j at j (j - 1) / 2 + i.
    auto packed = [](const std::vector<double> &m, int32_t i, int32_t j) {
        if (i > j) std::swap(i, j);
        return m[static_cast<std::size_t>(j * (j - 1) / 2 + i - 1)];
    };
    std::vector<double> turned(&vke(1), &vke(1) + 45);
    // Global u_r of node 2 (dof 2) is -(local 2), global u_z (dof 5) is local 1.
    const double scale = largest(plain);
    EXPECT_NEAR(packed(turned, 5, 5), packed(plain, 2, 2), 1e-12 * scale);
    EXPECT_NEAR(packed(turned, 2, 2), packed(plain, 5, 5), 1e-12 * scale);
    EXPECT_NEAR(packed(turned, 8, 8), packed(plain, 8, 8), 1e-12 * scale);
    EXPECT_NEAR(packed(turned, 1, 2), packed(plain, 1, 5), 1e-12 * scale);
    EXPECT_NEAR(packed(turned, 1, 5), -packed(plain, 1, 2), 1e-12 * scale);
    EXPECT_NEAR(packed(turned, 7, 9), packed(plain, 7, 9), 1e-12 * scale);
}

// ---------------------------------------------------------------- mass

TEST_F(Family11Elements, MassHasThreeEqualBlocksAndTheRingMass) {
    // Ring r in [1, 2], z in [0, 1.5]: integral of r dr dz = 2.25.
    struct Row {
        int32_t nhar;
        double factor;
    };
    for (const Shape &sh : {kShapes[1], kShapes[3]})
        for (const Row &row : {Row{0, 2 * kPi}, Row{2, kPi}}) {
            group(row.nhar, 1);
            rectangle(sh.type, sh.nnel, 1.0, 2.0, 0.0, 1.5);
            const std::vector<double> m = matrix(3);
            EXPECT_NEAR(calmas.mass, row.factor * kRho * 2.25, 1e-12 * calmas.mass) << sh.type;
            EXPECT_EQ(axis.harmonic, row.nhar);
            const int32_t n = nnel();
            for (int32_t b = 1; b <= ndle(); ++b)
                for (int32_t a = 1; a <= ndle(); ++a) {
                    const int32_t ka = (a - 1) / n, kb = (b - 1) / n;
                    const double want = ka == kb ? at(m, (a - 1) % n + 1, (b - 1) % n + 1) : 0.0;
                    EXPECT_EQ(at(m, a, b), want) << sh.type << " (" << a << ", " << b << ")";
                }
        }
}

TEST_F(Family11Elements, CombinedMatrixIsAKPlusBM) {
    group(1, -1);
    distorted("AXQ8", 8);
    const std::vector<double> k = matrix(2);
    const std::vector<double> m = matrix(3);
    comat.a = 2.0;
    comat.b = -0.5;
    asse.nsym = 0;
    for (int32_t i = 1; i <= 24; ++i) kloce(i) = i;
    for (int32_t i = 1; i <= 24; ++i) vdle(i) = std::sin(0.3 * i);
    std::vector<double> u(24);
    for (int32_t node = 1; node <= 8; ++node)
        for (int32_t j = 1; j <= 3; ++j) u[static_cast<std::size_t>((j - 1) * 8 + node - 1)] = vdle(3 * (node - 1) + j);
    run(624);
    const double scale = largest(k);
    for (int32_t j = 1; j <= 24; ++j)
        for (int32_t i = 1; i <= j; ++i)
            EXPECT_NEAR(vke(j * (j - 1) / 2 + i), 2.0 * at(k, i, j) - 0.5 * at(m, i, j), 1e-12 * scale)
                << "(" << i << ", " << j << ")";
    std::vector<double> combined(k.size());
    for (std::size_t i = 0; i < k.size(); ++i) combined[i] = 2.0 * k[i] - 0.5 * m[i];
    const std::vector<double> f = times(combined, u);
    for (int32_t i = 1; i <= 24; ++i) EXPECT_NEAR(vfe(i), f[static_cast<std::size_t>(i - 1)], 1e-11 * scale) << i;
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(kloce(i), ((i - 1) % 8) * 3 + (i - 1) / 8 + 1) << i;
}

TEST_F(Family11Elements, CombinedMatrixTimesTheFieldReadsTheMatrixAsItIsStored) {
    // Packed for a symmetric assembly, full for a non-symmetric one (with or
    // without record dtnsym), as the product reads it: the same K U.
    group(1, -1);
    distorted("AXQ8", 8);
    const std::vector<double> k = matrix(2);
    std::vector<double> u(24);
    for (int32_t node = 1; node <= 8; ++node)
        for (int32_t j = 1; j <= 3; ++j) u[static_cast<std::size_t>((j - 1) * 8 + node - 1)] = std::sin(0.3 * (3 * (node - 1) + j));
    const std::vector<double> f = times(k, u);
    struct Setting {
        int32_t nsym, full;
    };
    for (const Setting s : {Setting{0, 0}, Setting{1, 0}, Setting{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << "asse word 1 " << s.nsym << ", dtnsym " << s.full);
        comat.a = 1.0;
        comat.b = 0.0;
        asse.nsym = s.nsym;
        dtnsym.value = s.full;
        for (int32_t i = 1; i <= 24; ++i) kloce(i) = i;
        for (int32_t i = 1; i <= 24; ++i) vdle(i) = std::sin(0.3 * i);
        run(624);
        dtnsym.value = 0;
        asse.nsym = 0;
        for (int32_t i = 1; i <= 24; ++i)
            EXPECT_NEAR(vfe(i), f[static_cast<std::size_t>(i - 1)], 1e-11 * largest(k)) << i;
    }
}

// ------------------------------------------------------------ stresses

// u_r = a r, u_z = g r (+ c z + d when n = 0), u_theta = b r: constant
// strains e_rr = a, e_zz = c, e_tt = a + ns b, g_rz = g, g_rt = -ns a,
// g_zt = -ns g in every harmonic.
struct LinearField {
    double a = 1.0e-3, g = 4.0e-4, b = -6.0e-4, c = -5.0e-4, d = 0.02;
    int32_t ns = 0;

    std::array<double, 3> operator()(double r, double z) const {
        return {a * r, g * r + (ns == 0 ? c * z + d : 0.0), b * r};
    }

    std::array<double, 6> stress() const {
        const double err = a, ezz = ns == 0 ? c : 0.0, ett = a + ns * b;
        const double tr = err + ezz + ett;
        return {kLambda * tr + 2 * kMu * err, kLambda * tr + 2 * kMu * ezz, kLambda * tr + 2 * kMu * ett,
                kMu * g, -kMu * ns * a, -kMu * ns * g};
    }
};

TEST_F(Family11Elements, NodalStressesOfAConstantStrainField) {
    for (const Shape &sh : kShapes)
        for (int32_t n : {0, 1, 2})
            for (int32_t s : {1, -1}) {
                group(n, s);
                distorted(sh.type, sh.nnel);
                axis.harmonic = n;
                axis.symmetry = s;
                LinearField field;
                field.ns = n * s;
                nodal_values(field);
                run(7);
                const auto sigma = field.stress();
                for (int32_t k = 1; k <= sh.nnel; ++k)
                    for (int32_t j = 1; j <= 6; ++j)
                        EXPECT_NEAR(vpts(6 * (k - 1) + j), sigma[static_cast<std::size_t>(j - 1)], 1e-10 * kE * 1e-3)
                            << sh.type << " n " << n << " s " << s << " node " << k << " component " << j;
            }
}

TEST_F(Family11Elements, QuadraticQuadrilateralExtrapolatesALinearStressToItsNodes) {
    // u_z = g r^2 / 2 on a rectangle: sigma_rz = mu g r, linear across the
    // element, so the Gauss values carried to the nodes are exact.
    group(99, 1);
    axis.harmonic = 0;
    rectangle("AXQ8", 8, 1.0, 3.0, 0.0, 1.0);
    const double g = 1e-3;
    nodal_values([=](double r, double) { return std::array<double, 3>{0.0, g * r * r / 2, 0.0}; });
    run(7);
    for (int32_t k = 1; k <= 8; ++k) {
        EXPECT_NEAR(vpts(6 * (k - 1) + 4), kMu * g * r(k), 1e-12 * kMu * g * 3) << "node " << k;
        for (int32_t j : {1, 2, 3, 5, 6}) EXPECT_NEAR(vpts(6 * (k - 1) + j), 0.0, 1e-12 * kMu * g) << k << " " << j;
    }
}

TEST_F(Family11Elements, StressesAtANodeOnTheAxisLeaveOutTheHoopTerms) {
    // AXQ4 (stresses at the nodes) from the axis: u_r = a r is 0 there, and
    // the 1/r terms are dropped at r = 0 instead of dividing by zero.
    group(99, 1);
    axis.harmonic = 0;
    rectangle("AXQ4", 4, 0.0, 1.0, 0.0, 1.0);
    const double a = 1e-3;
    nodal_values([=](double r, double) { return std::array<double, 3>{a * r, 0.0, 0.0}; });
    run(7);
    EXPECT_NEAR(vpts(1), (kL + 0.0) * a, 1e-12 * kE * a); // node 1 at r = 0: L a, no e u_r term
    EXPECT_NEAR(vpts(3), kLambda * a, 1e-12 * kE * a);
    EXPECT_NEAR(vpts(6 + 1), kL * a + kLambda * a, 1e-12 * kE * a); // node 2 at r = 1
    for (int32_t i = 1; i <= 24; ++i) EXPECT_TRUE(std::isfinite(vpts(i))) << i;
}

TEST_F(Family11Elements, ForcesOfTheStressesOfAFieldAreMinusKU) {
    // For the stresses of a constant-strain field, -integral B^T sigma
    // equals -K U.
    for (int32_t n : {0, 1, 2}) {
        group(n, -1);
        distorted("AXQ8", 8);
        const std::vector<double> k = matrix(2);
        LinearField field;
        field.ns = -n;
        const auto sigma = field.stress();
        for (int32_t node = 1; node <= 8; ++node)
            for (int32_t j = 1; j <= 6; ++j) vpts(6 * (node - 1) + j) = sigma[static_cast<std::size_t>(j - 1)];
        run(9);
        const std::vector<double> f = times(k, components(field));
        for (int32_t node = 1; node <= 8; ++node)
            for (int32_t j = 1; j <= 3; ++j)
                EXPECT_NEAR(vfe(3 * (node - 1) + j), -f[static_cast<std::size_t>((j - 1) * 8 + node - 1)],
                            1e-10 * largest(f))
                    << "n " << n << " node " << node << " component " << j;
    }
}

TEST_F(Family11Elements, BodyForcesAreTheRingIntegralOfTheForce) {
    // A uniform force (f_r, f_z, f_theta) on the ring r in [1, 2], z in
    // [0, 1.5]: the nodal forces of each component sum to 2 pi f 2.25.
    group(0, 1);
    rectangle("AXQ8", 8, 1.0, 2.0, 0.0, 1.5);
    vlong(1) = 3.0;
    vlong(2) = -2.0;
    vlong(3) = 0.5;
    run(8);
    for (int32_t j = 1; j <= 3; ++j) {
        double sum = 0.0;
        for (int32_t k = 1; k <= 8; ++k) sum += vfe(3 * (k - 1) + j);
        EXPECT_NEAR(sum, 2 * kPi * vlong(j) * 2.25, 1e-12 * 2 * kPi * 3 * 2.25) << j;
    }
}

TEST_F(Family11Elements, UnknownOptionsWriteNothing) {
    group(0, 1);
    distorted("AXT3", 3);
    vke.fill(-7.0);
    vfe.fill(-7.0);
    for (int32_t icod : {4, 5, 21, 41, 50, 71, 710, 74, 221}) {
        run(icod);
        EXPECT_EQ(vke(1), -7.0) << icod;
        EXPECT_EQ(vfe(1), -7.0) << icod;
    }
}

// ---------------------------------------------------------- patch test

// Constant-strain fields of harmonic n (indicator s) in equilibrium without
// body forces: n = 0 a radial and axial stretch with a rotation about the
// axis; n = 1 the shear u_z = g r cos(theta) with the two rigid motions of
// the harmonic; n = 2 the plane shear u = (a x, -a y) of the cross-section.
Field equilibrium_field(int32_t n, int32_t s) {
    if (n == 0) return [](double r, double z) { return std::array<double, 3>{1e-3 * r, -5e-4 * z + 0.02, -6e-4 * r}; };
    if (n == 1)
        return [s](double r, double z) {
            const double t = 0.01, phi = 2e-3, g = 4e-4;
            return std::array<double, 3>{t + phi * z, g * r - phi * r, -s * (t + phi * z)};
        };
    return [s](double r, double) { return std::array<double, 3>{1e-3 * r, 0.0, -s * 1e-3 * r}; };
}

// The five-quadrilateral patch 1.0 from the axis (the inner edges of the
// quadratic elements bowed), held at its boundary to a constant-strain
// field of the harmonic: the inner nodes take the field.
TEST_F(Family11Elements, DistortedPatchReproducesAConstantStrainField) {
    const double xy[8][2] = {{0.0, 0.0}, {2.4, 0.0}, {2.4, 1.2}, {0.0, 1.2},
                             {0.4, 0.2}, {1.8, 0.3}, {1.6, 0.8}, {0.8, 0.8}};
    const std::vector<std::vector<int32_t>> quads = {{1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8},
                                                     {5, 6, 7, 8}};
    for (const Shape &sh : {kShapes[0], kShapes[3]})
        for (int32_t n : {0, 1, 2}) {
            std::vector<std::array<double, 2>> x;
            std::vector<bool> boundary;
            for (int32_t k = 0; k < 8; ++k) {
                x.push_back({1.0 + xy[k][0], xy[k][1]});
                boundary.push_back(k < 4);
            }
            std::vector<std::vector<int32_t>> elements;
            std::map<std::pair<int32_t, int32_t>, int32_t> mids;
            auto mid = [&](int32_t a, int32_t b) {
                const auto key = std::minmax(a, b);
                auto it = mids.find(key);
                if (it != mids.end()) return it->second;
                const auto &p = x[key.first - 1], &q = x[key.second - 1];
                std::array<double, 2> m{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2};
                const bool outer = boundary[key.first - 1] && boundary[key.second - 1];
                if (!outer) {
                    m[0] -= 0.02 * (q[1] - p[1]);
                    m[1] += 0.02 * (q[0] - p[0]);
                }
                x.push_back(m);
                boundary.push_back(outer);
                return mids[key] = static_cast<int32_t>(x.size());
            };
            for (const auto &q : quads) {
                if (sh.nnel == 3) {
                    // Reference corners (1, 0), (0, 1), (0, 0): counter-clockwise.
                    elements.push_back({q[0], q[1], q[2]});
                    elements.push_back({q[0], q[2], q[3]});
                } else {
                    elements.push_back({q[0], q[1], q[2], q[3], mid(q[0], q[1]), mid(q[1], q[2]), mid(q[2], q[3]),
                                        mid(q[3], q[0])});
                }
            }
            const int32_t nnt = static_cast<int32_t>(x.size());
            const Field field = equilibrium_field(n, 1);

            // Equations of the inner nodes, boundary values prescribed.
            std::vector<int32_t> loce(3 * static_cast<std::size_t>(nnt));
            FArray<double> vdimp(3 * nnt);
            int32_t neq = 0, nimp = 0;
            for (int32_t k = 1; k <= nnt; ++k) {
                const auto u = field(x[k - 1][0], x[k - 1][1]);
                for (int32_t j = 1; j <= 3; ++j) {
                    int32_t &q = loce[static_cast<std::size_t>(3 * (k - 1) + j - 1)];
                    if (boundary[k - 1]) {
                        vdimp(++nimp) = u[static_cast<std::size_t>(j - 1)];
                        q = -nimp;
                    } else {
                        q = ++neq;
                    }
                }
            }
            std::vector<std::vector<int32_t>> equations;
            for (const auto &el : elements) {
                equations.emplace_back();
                for (int32_t k : el)
                    for (int32_t j = 1; j <= 3; ++j)
                        equations.back().push_back(loce[static_cast<std::size_t>(3 * (k - 1) + j - 1)]);
            }
            testing::SkylineSystem sys(neq, equations);
            asse.nsym = 0;
            group(n, 1);
            axis.harmonic = n;
            axis.symmetry = 1;
            auto load = [&](const std::vector<int32_t> &el) {
                element(sh.type, sh.nnel, [](double, double) { return std::array<double, 2>{0.0, 0.0}; });
                for (int32_t k = 1; k <= sh.nnel; ++k) {
                    nodes(k) = el[static_cast<std::size_t>(k - 1)];
                    vcore(2 * k - 1) = x[el[static_cast<std::size_t>(k - 1)] - 1][0];
                    vcore(2 * k) = x[el[static_cast<std::size_t>(k - 1)] - 1][1];
                    for (int32_t j = 1; j <= 3; ++j)
                        kloce(3 * (k - 1) + j) = loce[static_cast<std::size_t>(3 * (el[k - 1] - 1) + j - 1)];
                }
            };
            for (const auto &el : elements) {
                load(el);
                run(2);
                ask0(ndle(), 1, neq, kloce.view(), sys.kld.view(), vke.view(), sys.vkgs.view(), sys.vkgd.view());
                modfg(ndle(), 0, kloce.view(), vdimp.view(), vke.view(), sys.vfg.view());
            }
            sys.solve(1);
            for (int32_t k = 1; k <= nnt; ++k) {
                const auto u = field(x[k - 1][0], x[k - 1][1]);
                for (int32_t j = 1; j <= 3; ++j) {
                    const int32_t q = loce[static_cast<std::size_t>(3 * (k - 1) + j - 1)];
                    if (q <= 0) continue;
                    EXPECT_NEAR(sys.vfg(q), u[static_cast<std::size_t>(j - 1)], 1e-10)
                        << sh.type << " n " << n << " node " << k << " component " << j;
                }
            }
        }
}

// -------------------------------------------------------- group reader

class Family11Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family11Groups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, "AXQ8    ");
        esexe.mexe = 0;
        axis = Axis{};
        four.value = 0;
    }

    void read() {
        GroupReaderCall c = reader_call(1);
        prel11(c);
    }
};

TEST_F(Family11Groups, ReadsOneRecordAndSetsTheHarmonic) {
    data("1 2 -1 2.5 30000. 0.2 extra\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 2);
    EXPECT_EQ(kprop(3), -1);
    EXPECT_EQ(vprop(1), 2.5);
    EXPECT_EQ(vprop(2), 30000.0);
    EXPECT_EQ(vprop(3), 0.2);
    EXPECT_EQ(vprop(4), -1.0);
    EXPECT_EQ(axis.harmonic, 2);
    EXPECT_EQ(axis.symmetry, -1);
    EXPECT_EQ(four.value, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing(), "");
}

TEST_F(Family11Groups, RaisesTheResultAndIntegrationSizes) {
    cont.nsig = 10;
    cont.ncomp = 4;
    pint.lpint = 100;
    pint.npg_max = 2;
    data("1 99 1 2.5 30000. 0.2\n");
    read();
    EXPECT_EQ(cont.nsig, 6 * 9); // nine points of the Q8 rule
    EXPECT_EQ(cont.ncomp, 6);
    EXPECT_EQ(pint.lpint, 477);
    EXPECT_EQ(pint.npg_max, 9);
    cont.nsig = 100;
    cont.ncomp = 8;
    pint.lpint = 1000;
    data("1 99 1 2.5 30000. 0.2\n");
    read();
    EXPECT_EQ(cont.nsig, 100);
    EXPECT_EQ(cont.ncomp, 8);
    EXPECT_EQ(pint.lpint, 1000);
}

TEST_F(Family11Groups, PrintsTheHarmonicOnlyWhenTheGroupFixesIt) {
    struct Row {
        const char *record;
        bool harmonic;
    };
    for (const Row &row : {Row{"1 99 1 2.5 30000. 0.2", false}, Row{"1 2 -1 2.5 30000. 0.2", true}}) {
        esexe.mexe = 2;
        data(std::string(row.record) + "\n");
        const std::size_t before = listing().size();
        read();
        const std::string out = listing().substr(before);
        for (const char *text : {"AXYSYMMETRICAL ELEMENTS - FOURIER SERIES", "MECHANICAL CHARACTERISTICS",
                                 "3.00000E+04", "0.20000", "2.50000", "NUMBERING ELEMENTS IN GROUP"})
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
        EXPECT_EQ(out.find("Harmonic number") != std::string::npos, row.harmonic) << out;
        EXPECT_EQ(out.find("-1") != std::string::npos, row.harmonic) << out;
    }
}

TEST_F(Family11Groups, InactiveGroupReadsNothing) {
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 1;
    axis.harmonic = 3;
    data("NEXT\n");
    read();
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 99);
    EXPECT_EQ(kprop(3), 1);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(vprop(i), 0.0);
    EXPECT_EQ(axis.harmonic, 99);
    EXPECT_EQ(axis.symmetry, 1);
    EXPECT_EQ(four.value, 1);
    EXPECT_EQ(next_data_line(), "NEXT");
    const std::string out = listing();
    EXPECT_NE(out.find("INACTIVE GROUP"), std::string::npos) << out;
    EXPECT_EQ(out.find("MECHANICAL CHARACTERISTICS"), std::string::npos) << out;
}

TEST_F(Family11Groups, BadOrMissingRecordsStopTheRun) {
    for (const char *text : {"1 2 -1 2.5 abc 0.2\n", "1 2 -1 2.5\n", ""}) {
        data(text);
        EXPECT_EQ(exit_status_of([&] { read(); }), 1) << text;
        EXPECT_NE(screen().find("IMOD,NHAR,ISYM,RHO,YNG,POISS"), std::string::npos) << screen();
    }
}

// ---------------------------------------------------------- printer

// Elements 1 (nodes 1 2 3 4) and 2 (nodes 2 5 6 3) of group 1 share nodes 2
// and 3; element 2 is not selected for print; element 3 (group 2) holds
// node 4 too.
TEST_F(Family11Groups, PrinterAveragesTheGroupAtItsNodes) {
    FArray<int32_t> knte(12), kpnte(4), kpgre(3), kimrc(3), count(6);
    FArray<std::string> ktype(3);
    FArray<double> vsig(3 * 24), vnod(6 * 6), vlong(10);
    const int32_t conn[12] = {1, 2, 3, 4, 2, 5, 6, 3, 4, 6, 5, 1};
    for (int32_t i = 1; i <= 12; ++i) knte(i) = conn[i - 1];
    kpnte(1) = 1;
    kpnte(2) = 5;
    kpnte(3) = 9;
    kpnte(4) = 13;
    kpgre(1) = kpgre(2) = 1;
    kpgre(3) = 2;
    kimrc(1) = 1;
    kimrc(2) = 0;
    kimrc(3) = 1;
    for (int32_t e = 1; e <= 3; ++e) ktype(e) = "AXQ4    ";
    codl.nnt = 6;
    elem.nelt = 3;
    cont.nsig = 24;
    cont.ncomp = 6;
    // Component j at slot s of element e: 100 e + 10 s + j.
    for (int32_t e = 1; e <= 3; ++e)
        for (int32_t s = 1; s <= 4; ++s)
            for (int32_t j = 1; j <= 6; ++j) vsig((e - 1) * 24 + (s - 1) * 6 + j) = 100.0 * e + 10.0 * s + j;
    PrinterCall c;
    c.vsig = vsig.view();
    c.vnod = vnod.view();
    c.vlong = vlong.view();
    c.kcount = count.view();
    c.knte = &knte;
    c.kpnte = &kpnte;
    c.ktype = &ktype;
    c.kpgre = &kpgre;
    c.kimrc = &kimrc;
    c.kprop = kprop.view();
    c.g = 1;
    impr11(c);
    // Node 2: slot 2 of element 1 and slot 1 of element 2; node 4: slot 4
    // of element 1 only (element 3 is another group's).
    EXPECT_DOUBLE_EQ(vnod(6 + 1), (121.0 + 211.0) / 2);
    EXPECT_DOUBLE_EQ(vnod(12 + 6), (136.0 + 246.0) / 2);
    EXPECT_DOUBLE_EQ(vnod(18 + 3), 143.0);
    const std::string out = listing();
    for (const char *text : {"STRESS VALUES AT NODES", "SIGMA RR", "SIGMA ZZ", "SIGMA TT", "SIGMA RZ", "SIGMA RT",
                             "SIGMA ZT", "AXYSYMMETRICAL ELEMENTS - FOURIER SERIES"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    const std::string node2 = fformat("(1P,1X,I6,4X,6(E12.5,4X))", 2, 166.0, 167.0, 168.0, 169.0, 170.0, 171.0)[0];
    EXPECT_NE(out.find(node2), std::string::npos) << node2 << "\n" << out;
    // Nodes 5 and 6 belong only to the element not selected.
    auto line_of = [&](int32_t node) {
        char head[16];
        std::snprintf(head, sizeof head, "\n %6d    ", node);
        return out.find(head);
    };
    EXPECT_EQ(line_of(5), std::string::npos) << out;
    EXPECT_EQ(line_of(6), std::string::npos) << out;
    EXPECT_NE(out.find(fformat("(1P,1X,I6,4X,6(E12.5,4X))", 4, 141.0, 142.0, 143.0, 144.0, 145.0, 146.0)[0]),
              std::string::npos)
        << out;
}

} // namespace
} // namespace voran
