// Every constitutive model that the solid families accept, on one element
// in a homogeneous triaxial state (the all-round stress -100 of load type
// SIG, then an all-round and an axial dead load below the law's strength,
// in ten steps) under VUDI, drained (every head held by COND), and under
// TCNL (the solids alone, no interface), in plane strain, in axisymmetry
// (the cylinder 0 <= r <= 1) and in 3D.  Each run either ends with the
// applied stresses at every point, and DUVU's out-of-plane stress and
// displacements on the same state, or is refused before anything is
// computed, the group and the model named.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"
#include "unloading_modulus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

enum Shape { kPlane, kRing, kSolid };
constexpr const char *kShapeNames[] = {"plane strain", "axisymmetry", "3D"};
enum class Module { vudi, tcnl, duvu };

// What a run must give: the state (refusal null), a refusal with its text,
// or nothing (not run: the record is another shape's).
struct Outcome {
    const char *refusal = nullptr;
    bool run = true;
};
constexpr Outcome C{};
constexpr Outcome X{nullptr, false};
constexpr Outcome R(const char *text) { return Outcome{text, true}; }

struct Law {
    const char *name;
    int model;
    std::string params, params3d; // after IMOD (and INAT); params3d empty: params
    double lateral, axial;        // the dead loads added to the all-round -100
    Outcome vudi[3], tcnl[3];     // by shape
    // The displacements against DUVU's: not for the laws whose moduli
    // switch with the loading state at every iteration of VUDI's steps (81,
    // 82): their strains follow the loading path to first order, DUVU's
    // ten increments a few per cent from VUDI's ten steps (the closed form
    // of model 82 is checked below).
    bool displacements = true;
};

void PrintTo(const Law &l, std::ostream *out) { *out << l.name; }

std::string real(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

// The element's nodes: the unit square (the cylinder's section in
// axisymmetry) of 8 nodes or the unit cube of 20.
std::vector<Point> nodes_of(int ndim) {
    std::vector<Point> x;
    if (ndim == 2)
        for (const auto &q : kQ8) x.push_back({(1 + q[0]) / 2, (1 + q[1]) / 2, 0});
    else
        for (const auto &r : kH20) x.push_back({(1 + r[0]) / 2, (1 + r[1]) / 2, (1 + r[2]) / 2});
    return x;
}

// Consistent nodal forces of the pressure p on the face x_k = 1: the
// quadratic edge (2 pi r N on the axisymmetric section), the 20-node face.
std::string face_forces(const std::vector<Point> &x, int ndim, bool ring, int k, double p) {
    std::ostringstream d;
    for (size_t n = 0; n < x.size(); ++n) {
        if (x[n][size_t(k)] != 1.0) continue;
        double v = 0.0;
        if (ndim == 2) {
            const double t = x[n][size_t(1 - k)], pi2 = 2.0 * 3.14159265358979323846;
            if (!ring)
                v = t == 0.5 ? 4.0 / 6 : 1.0 / 6;
            else
                v = k == 1 ? pi2 * (t == 0.0 ? 0.0 : t == 0.5 ? 1.0 / 3 : 1.0 / 6) : pi2 * (t == 0.5 ? 4.0 / 6 : 1.0 / 6);
        } else {
            int mids = 0;
            for (int j = 0; j < 3; ++j) mids += x[n][size_t(j)] == 0.5 ? 1 : 0;
            v = mids == 0 ? -1.0 / 12 : 1.0 / 3;
        }
        if (v != 0.0) d << "2\n1 " << n + 1 << '\n' << k + 1 << '\n' << real(-p * v) << '\n';
    }
    return d.str();
}

// The law's record: IMOD, INAT in 2D, its reals and, for a consolidation
// element, the hydraulic block (after the elastic constants of the
// orthotropic layouts 2 and 34 in 2D, 2 and 35 in 3D; a HYDR block of the
// toolbox).
std::string record(const Law &law, Shape shape, bool consolidation) {
    const int ndim = shape == kSolid ? 3 : 2;
    const std::string params = ndim == 3 && !law.params3d.empty() ? law.params3d : law.params;
    std::string head = std::to_string(law.model) + (ndim == 2 ? " " + std::to_string(shape == kRing ? 2 : 1) : "");
    if (!consolidation) return head + " " + params;
    const std::string hydraulic = ndim == 2 ? "10. 0.3 0. 1.E-2 1.E-2 0." : "10. 0.3 0. 1.E-2 1.E-2 1.E-2 0. 0. 0.";
    if (law.model == 10000) return head + " " + params + "\nHYDR 1 " + hydraulic;
    const bool orthotropic = law.model == 2 || law.model == (ndim == 2 ? 34 : 35);
    if (!orthotropic) return head + " " + params + " " + hydraulic;
    std::istringstream in(params);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    std::string out = head;
    for (size_t k = 0; k < v.size(); ++k) {
        if (k == size_t(ndim == 2 ? 7 : 8)) out += " " + hydraulic;
        out += " " + v[k];
    }
    return v.size() == size_t(ndim == 2 ? 7 : 8) ? out + " " + hydraulic : out;
}

std::string ramp(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += real(double(i) / n) + " ";
    return s;
}

std::string data(const Law &law, Shape shape, Module module, int steps = 10, double tol = 1e-6) {
    const int ndim = shape == kSolid ? 3 : 2;
    const bool consolidation = module == Module::vudi, ring = shape == kRing;
    const std::vector<Point> x = nodes_of(ndim);
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n" << x.size() << ' ' << ndim << '\n';
    for (const Point &p : x) {
        for (int k = 0; k < ndim; ++k) d << p[size_t(k)] << ' ';
        d << '\n';
    }
    const char *type = ndim == 2 ? (consolidation ? "CBQ8" : "MBQ8") : (consolidation ? "CTH20" : "MTH20");
    d << "ELEM\n1 0\n1 1\n1 " << x.size() + 1 << '\n';
    for (size_t n = 1; n <= x.size(); ++n) d << n << ' ';
    d << '\n' << type << "\n1\nsoil\n" << record(law, shape, consolidation) << '\n';
    // Held normally on the planes through the origin (the axis), every head
    // held: drained.
    d << "COND\n2\nNUL\n";
    for (size_t n = 0; n < x.size(); ++n) {
        std::string mask;
        bool any = consolidation;
        for (int k = 0; k < ndim; ++k) {
            mask += x[n][size_t(k)] == 0.0 ? "1 " : "0 ";
            any = any || x[n][size_t(k)] == 0.0;
        }
        if (consolidation) mask += "1";
        if (any) d << "2\n1 " << n + 1 << '\n' << mask << '\n';
    }
    d << "0\n";
    const std::string s0 = real(-100.0);
    d << "CHAR\n1\nSIG\n0 0\n1\n1 1 "
      << (ndim == 3 ? s0 + " " + s0 + " " + s0 + " 0. 0. 0." : s0 + " " + s0 + " 0. " + s0) << "\nSOL\n0\n";
    for (int k = 0; k < ndim; ++k) d << face_forces(x, ndim, ring, k, law.lateral);
    d << "0\nCHAR\n1\nSOL\n0\n" << face_forces(x, ndim, ring, ndim - 1, law.axial) << "0\n";
    if (module == Module::duvu) {
        d << "DUVU\n1\n" << steps << " 1000 " << real(tol) << "\n1\n" << ramp(steps) << '\n' << ramp(steps) << '\n';
    } else if (module == Module::tcnl) {
        d << "TCNL\n1\n" << steps << " 1000 1.E-6\n0 0 0 0\n" << ramp(steps) << ramp(steps) << '\n';
    } else {
        d << "VUDI\n0\n1000 " << real(tol) << "\n" << steps + 1 << "\n0. " << steps << "*1.\nCFT\n0. " << ramp(steps) << "0. "
          << ramp(steps) << '\n';
    }
    return d.str() + "STOP\n";
}

struct State {
    std::vector<std::vector<double>> points; // the stress components of every point (node for VUDI)
    std::vector<double> u;                   // ndim a node
};

State state_of(const Study &s, int ndim) {
    State st;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    if (const Rsv4Block *b = stress_block(f, ndim))
        each_value(*b, ndim == 3 ? 6 : 4, [&](int k, double v, int, int) {
            if (k == 0) st.points.emplace_back();
            st.points.back().push_back(v);
        });
    if (f.ok && !f.sets.empty())
        if (const Rsv4Block *u = f.sets.back().find("NodesByGroup", 1, ndim == 2 ? "2D Displacements" : "3D Displacements"))
            st.u.assign(u->values.begin(), u->values.begin() + std::min<size_t>(u->values.size(), size_t(ndim) * nodes_of(ndim).size()));
    return st;
}

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// DUVU's answer on the same state, once a law and shape.
const State &duvu_state(const Law &law, Shape shape) {
    static std::map<std::string, State> done;
    const std::string key = std::string(law.name) + kShapeNames[shape];
    auto at = done.find(key);
    if (at != done.end()) return at->second;
    const Study s = run_voran(data(law, shape, Module::duvu));
    EXPECT_EQ(s.exit_status, 0) << "DUVU's run of the same state\n" << s.screen;
    State &st = done[key] = state_of(s, shape == kSolid ? 3 : 2);
    keep_on_failure(s);
    return st;
}

class CoupledModels : public ::testing::TestWithParam<Law> {
  protected:
    void check(Module module) {
        const Law &law = GetParam();
        for (Shape shape : {kPlane, kRing, kSolid}) {
            const Outcome o = (module == Module::vudi ? law.vudi : law.tcnl)[shape];
            if (!o.run) continue;
            SCOPED_TRACE(std::string(module == Module::vudi ? "VUDI " : "TCNL ") + kShapeNames[shape]);
            const int ndim = shape == kSolid ? 3 : 2;
            const Study s = run_voran(data(law, shape, module));
            const std::string listing = s.read("etude_calc.list");
            if (o.refusal != nullptr) {
                EXPECT_EQ(s.exit_status, 1) << s.screen;
                EXPECT_TRUE(has(listing, "READING PROPERTIES OF GROUP:       1")) << listing;
                EXPECT_TRUE(has(listing, o.refusal)) << o.refusal << '\n' << s.screen;
                EXPECT_TRUE(has(s.screen, o.refusal)) << o.refusal << '\n' << s.screen;
                EXPECT_FALSE(has(listing, "Iteration number")) << "refused before anything is computed";
                keep_on_failure(s);
                continue;
            }
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            EXPECT_FALSE(has(listing, "NON CONVERGE")) << listing;
            const State st = state_of(s, ndim), &duvu = duvu_state(law, shape);
            // The applied stresses: the all-round L on the sides (the hoop
            // stress in axisymmetry), L less the axial load along the last
            // axis, no shear; plane strain's zz is the law's, as DUVU gives it.
            const double lateral = -100.0 - law.lateral, axial = lateral - law.axial, scale = std::fabs(axial);
            const std::vector<double> want =
                ndim == 3 ? std::vector<double>{lateral, lateral, axial, 0, 0, 0}
                          : std::vector<double>{lateral, axial, 0, shape == kRing ? lateral : duvu.points.empty() ? 0.0 : duvu.points[0][3]};
            ASSERT_FALSE(st.points.empty());
            for (size_t p = 0; p < st.points.size(); ++p)
                for (size_t k = 0; k < want.size(); ++k) {
                    const double tol = shape == kPlane && k == 3 ? 1e-2 * std::fabs(want[k]) : 1e-3 * scale;
                    EXPECT_NEAR(st.points[p][k], want[k], tol) << "point " << p + 1 << " component " << k + 1;
                }
            // DUVU's displacements.
            ASSERT_EQ(st.u.size(), duvu.u.size());
            if (!law.displacements) {
                keep_on_failure(s);
                continue;
            }
            double umax = 0.0;
            for (double v : duvu.u) umax = std::max(umax, std::fabs(v));
            for (size_t i = 0; i < st.u.size(); ++i) EXPECT_NEAR(st.u[i], duvu.u[i], 1e-2 * umax) << "displacement " << i;
            keep_on_failure(s);
        }
    }
};

TEST_P(CoupledModels, VudiDrainedGivesTheStateOrRefusesTheGroup) { check(Module::vudi); }

TEST_P(CoupledModels, TcnlGivesTheStateOrRefusesTheGroup) { check(Module::tcnl); }

// The refusals.
const char *const k504 = "is not available";
const char *const kSecant = "The secant law is computed only by the total-load execution of DUVU (IMOD = 83)";
const char *const kInclusions = "The module follows no inclusion stresses: it cannot take the inclusions of the law";
const char *const kNothing = "The law integrates nothing at its points: VUDI cannot take it";

// The laws, their records and paths those of DUVU's sweep where it has
// them (duvu_sweep_run_test.cpp): the path leaves the elastic range of a law
// that hardens and stays below its strength.  Left out: Cambou 28 (a guessed
// record on which DUVU itself fails), the test models 32 and 33 and
// Melanie's plane law on the ring (DUVU's own runs on the 8-node shapes do
// not converge or leave the state inhomogeneous), model 49 (its law makes no
// progress from an isotropic start under DUVU itself) and the models that
// DUVU refuses as it runs (the visco-elastic and concrete laws of their own
// modules, the infinite elements).
const Law kLaws[] = {
    {"Elastic1", 1, "0. 1.E4 0.3", "", 50., 100., {C, C, C}, {C, C, C}},
    {"TransverselyIsotropic2", 2, "0. 1.E4 2.E4 0.3 0.2 5000. 0.", "0. 1.E4 2.E4 0.3 0.2 5000. 0. 0.", 50., 100.,
     {C, C, C}, {C, C, C}},
    {"MohrCoulomb10", 10, "0. 1.E4 0.3 10. 30. 30.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"VonMises11", 11, "0. 1.E4 0.3 200.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"VonMisesHardening12", 12, "0. 2.E5 0.3 11.547005383792516 2.E4", "", 0., 40., {C, C, C}, {C, C, C}},
    {"DruckerPrager13", 13, "0. 1.E4 0.3 10. 30. 30.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"DruckerPragerHardening14", 14, "0. 1.E4 0.3 10. 30. 20. -3.", "", 0., 200., {C, C, C}, {C, C, C}},
    {"Parabolic15", 15, "0. 1.E4 0.3 200. 20.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"Vermeer16", 16, "0. 1.E4 0.3 1.E-3 30. 35. 0.5 1.E-3 100.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"Nova1982Model17", 17, "0. 6000. 0.3 0.02 0. 1. 0.1 0.5 1. 0.5 100.", "", 50., 0., {C, C, C}, {C, C, C}},
    {"CamClay18", 18, "0. 6000. 0.3 0.2 0.04 1. 1. 100.", "", 50., 60., {C, C, C}, {C, C, C}},
    {"PrevostHoeg19", 19, "0. 1.E4 0.3 100. 2.", "", 0., 50., {C, C, C}, {C, C, C}},
    {"PlaneOfWeaknessInPlane20", 20, "0. 1.E4 0.3 10. 30. 30. 45.", "", 50., 100., {C, C, X}, {C, C, X}},
    {"PlaneOfWeakness20", 20, "", "0. 1.E4 0.3 10. 30. 30. 1. 0. 1.", 50., 100., {X, X, C}, {X, X, C}},
    {"MohrCoulombAffine21", 21, "0. 1.E4 0.3 0. 30. 30. 2.E4 10.", "", 50., 260., {C, C, C}, {C, C, C}},
    {"MohrCoulombParabolic22", 22, "0. 1.E4 0.3 0. 30. 30. 4.E5 400.", "", 50., 260., {C, C, C}, {C, C, C}},
    {"MohrCoulombElliptic23", 23, "0. 1.E4 0.3 0. 30. 30. 1.E5 10.", "", 50., 260., {C, C, C}, {C, C, C}},
    // Hoek-Brown (sc 50, s 1, m 10, its sixth real): the deviator at failure
    // under the confinement 150, sqrt(m sc 150 + s sc^2) = 278, lies above the
    // path's 100; without m it is 50, below it.
    {"HoekBrown24", 24, "0. 1.E4 0.3 50. 1. 10.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"MohrCoulombWithDepth25", 25, "0. 1.E4 0.3 0. 0. 10. 0. 30. 0. 30. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"DesaiSimplified26", 26, "0. 1.E4 0.3 10. 10. 0. 0. 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"CapModel30", 30, "0. 1.E4 0.3 10. 0.1 0. 5. 0.01 100. 0.2 2.", "", 50., 0., {C, C, C}, {C, C, C}},
    {"Lade31", 31, "0. 1.E4 0.3 1.E-3 1.5 100. 0.1 30. 100. 0.2 -1. 0.5 1.5 0. 0.05 1.", "", 50., 100., {C, C, C},
     {C, C, C}},
    {"MelaniePlane34", 34, "0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.", "", 50., 0.,
     {C, X, R("IMOD = 34 incorrect value")}, {C, X, R("IMOD = 34 incorrect value")}},
    {"Melanie35", 35, "0. 6.E4 6.E4 0.3 0.3 23076.923 0. 0. 0.02 1. 100. 166.66667 1. 0.6 0. 0.", "", 50., 0.,
     {R("IMOD = 35 incorrect value"), R("IMOD = 35 incorrect value"), C},
     {R("IMOD = 35 incorrect value"), R("IMOD = 35 incorrect value"), C}},
    {"MohrCoulombCrossAnisotropic37", 37, "0. 1.E4 1.E4 0.3 0.3 3846.153846153846 0. 10. 30. 30.", "", 50., 100.,
     {C, C, R(k504)}, {C, C, R(k504)}},
    {"ContactFriction39", 39, "0. 1.E4 0.3 10. 30. 30. 45.", "", 50., 100., {C, C, X}, {C, C, X}},
    {"TrescaAnisotropic40", 40, "0. 1.E4 1.E4 0.3 0.3 3846.153846153846 0. 0. 500. 0. 100.", "", 50., 100.,
     {C, R("(IMOD=40) is only available in plane strain"), R(k504)},
     {C, R("(IMOD=40) is only available in plane strain"), R(k504)}},
    {"Bingham42", 42, "0. 1.E4 0.3 10. 100.", "", 50., 100., {C, C, R(k504)}, {C, C, R(k504)}},
    {"DruckerPragerReinforced43", 43, "0. 1.E4 0.3 10. 30. 30. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0.",
     "", 50., 100., {C, C, X}, {C, C, X}},
    {"DruckerPragerWithInclusions43", 43,
     "0. 1.E4 0.3 10. 30. 30. 1. 0. 1.E4 0. 1.E6 1. 90. 0. 0.1 0. 0. 0. 0. 0. 0. 0. 0.", "", 50., 100.,
     {R(kInclusions), R(kInclusions), X}, {R(kInclusions), R(kInclusions), X}},
    {"MohrCoulombUnloading44", 44, "0. 1.E4 0.3 10. 30. 30. 3.E4", "", 50., 100., {C, C, C}, {C, C, C}},
    {"ChenChen45", 45, "0. 3.E5 0.2 300. 30. 348. 90. 2.2", "", 0., 150., {C, C, C}, {C, C, C}},
    {"Hill46", 46, "0. 1.E4 0.3 200. 200. 200. 200. 115.47005383792516 115.47005383792516 115.47005383792516", "",
     50., 100., {R(k504), R(k504), C}, {R(k504), R(k504), C}},
    {"WillamWarnke47", 47, "0. 1.E4 0.3 0.2 0.15 1. -50. 200. 100.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"MohrCoulombInPlane50", 50, "0. 1.E4 0.3 10. 30. 30.", "", 50., 100., {C, C, R(k504)}, {C, C, R(k504)}},
    // A visco-elastic model whose points integrate nothing: DUVU and TCNL
    // keep the group's elastic stresses, VUDI's stresses would not move.
    {"Zener51", 51, "0. 1.E4 0.3 0. 0. 0.", "", 50., 100., {R(kNothing), R(kNothing), R(kNothing)}, {C, C, C}},
    {"RayleighDamping66", 66, "0. 1.E4 0.3 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"PowerLawTrace76", 76, "0. 3.E4 0.3 1.E4 0.01 0.5 0.3 0. 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"PowerLawPrincipal77", 77, "0. 1.E4 0.3 1.E4 0.01 0.5 0.3 0. 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"DuncanCoulomb78", 78, "0. 1.E4 0.3 100. 0.5 100. 0.9 10. 30.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"DuncanKulhawy79", 79, "0. 1.E4 0.3 100. 0.5 100. 0.9 10. 30. 0.3 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"Duncan81", 81, "0. 1.E5 0.3 300. 600. 0.5 200. 0.5 10. 30. 0. 0.9 100.", "", 0., 100., {C, C, C}, {C, C, C},
     false},
    {"PowerLawsLoadingUnloading82", 82, "0. 1.E4 0.3 0.5 1. 100. 0.5 1. 300.", "", 50., 100., {C, C, C}, {C, C, C},
     false},
    {"Secant83", 83, "0. 1.E4 0.3 0. 0. 0. 0. 0. 0.", "", 50., 100., {R(kSecant), R(kSecant), R(kSecant)},
     {R(kSecant), R(kSecant), R(kSecant)}},
    {"Dilatancy88", 88, "0. 1.E4 0.3 1.E-6 0. 0.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"Model94", 94, "0. 1.E4 0.3 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0.", "", 50., 100.,
     {R(kNothing), R(kNothing), R(kNothing)},
     {R("DURU module not implemented in this version (IMOD = 94)"),
      R("DURU module not implemented in this version (IMOD = 94)"),
      R("DURU module not implemented in this version (IMOD = 94)")}},
    {"ToolboxVonMises", 10000, "\nRHO 0.\nELAS 0 1.E4 0.3\nCRT 2 200.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"ToolboxDruckerPrager", 10000, "\nRHO 0.\nELAS 0 1.E4 0.3\nCRT 4 10. 30.", "", 50., 100., {C, C, C}, {C, C, C}},
    {"ToolboxCamClay", 10000, "\nRHO 0.\nELAS 0 6000. 0.3\nCRT 6 1. 100.\nECR 1 0.2 0.04 1.", "", 50., 60., {C, C, C},
     {C, C, C}},
};

// The power law of model 82 on its loading branch, E = E+ (|tr s| + a)^n,
// nu constant, in plane strain along the path of the table: the trace runs
// from 300 to 560 as 300 + 260 t (zz takes nu of the in-plane increments),
// so that eps = C (t) integrates to the factor 2 (sqrt(561) - sqrt(301)) /
// (260 E+) of the plane-strain compliances: eps_yy = -(0.91 150 - 0.39 50)
// times it, eps_xx = (0.39 150 - 0.91 50) times it.  VUDI and TCNL in forty
// steps, at the loaded corner.
TEST(CoupledModelsClosedForm, PowerLawOfModel82FollowsItsLoadingBranch) {
    const Law law{"PowerLaw82", 82, "0. 1.E4 0.3 0.5 1. 100. 0.5 1. 300.", "", 50., 100., {C, C, C}, {C, C, C}};
    const double f = 2.0 * (std::sqrt(561.0) - std::sqrt(301.0)) / (260.0 * 100.0);
    const double exx = (0.39 * 150.0 - 0.91 * 50.0) * f, eyy = -(0.91 * 150.0 - 0.39 * 50.0) * f;
    for (Module module : {Module::vudi, Module::tcnl}) {
        SCOPED_TRACE(module == Module::vudi ? "VUDI" : "TCNL");
        const Study s = run_voran(data(law, kPlane, module, 40));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const State st = state_of(s, 2);
        ASSERT_EQ(st.u.size(), 16u);
        // Node 3, the corner (1, 1).
        EXPECT_NEAR(st.u[4], exx, 5e-3 * std::fabs(exx));
        EXPECT_NEAR(st.u[5], eyy, 5e-3 * std::fabs(eyy));
        keep_on_failure(s);
    }
}

// Model 44 (E 2e4, nu 0.25, c 10, phi = psi = 30, EUR 6e4) on the paths
// that first unload ('44u': the lateral stress to -40 and the last axis to
// -140; '44small': -80 and -110), in plane strain and 3D: drained under
// VUDI in one step and in ten, and under DUVU's initial-stress method in a
// hundred increments, whose iterations converge at the rate 2/3 of the
// stiffer modulus.  The displacements are the closed form's strains (EUR,
// then E past the work of the start), the stresses the applied ones.  VUDI
// gave 4.4776e-3 against 5.9763e-3 on '44u' (L = 2), and sigma_xx -68.3
// against -80 on '44small'.
TEST(CoupledModelsClosedForm, Model44UnloadsWithEurAndReloadsOntoE) {
    const UnloadingPath paths[] = {{-60, 40}, {-20, 10}};
    const struct Run {
        Module module;
        int steps;
        double tol, accuracy; // the iterations' tolerance, the check's
    } runs[] = {{Module::vudi, 1, 1e-9, 1e-6}, {Module::vudi, 10, 1e-9, 1e-6}, {Module::duvu, 100, 1e-6, 1e-5}};
    for (const UnloadingPath &path : paths)
        for (Shape shape : {kPlane, kSolid})
            for (const Run &run : runs) {
                const bool cube = shape == kSolid;
                const int ndim = cube ? 3 : 2;
                SCOPED_TRACE("lateral " + real(path.lateral) + (cube ? " 3D " : " plane strain ") +
                             (run.module == Module::vudi ? "VUDI" : "DUVU") + " in " + std::to_string(run.steps));
                // The Law's axial load is added to the lateral one.
                const Law law{"Unloading44", 44, "0. 2.E4 0.25 10. 30. 30. 6.E4", "", path.lateral,
                              path.axial - path.lateral, {C, C, C}, {C, C, C}};
                const Study s = run_voran(data(law, shape, run.module, run.steps, run.tol));
                ASSERT_EQ(s.exit_status, 0) << s.screen;
                EXPECT_FALSE(has(s.read("etude_calc.list"), "NON CONVERGE"));
                const State st = state_of(s, ndim);
                const std::vector<Point> x = nodes_of(ndim);
                ASSERT_EQ(st.u.size(), size_t(ndim) * x.size());
                const auto [lateral, axial] = model44_strains(path, cube);
                for (size_t n = 0; n < x.size(); ++n)
                    for (int k = 0; k < ndim; ++k) {
                        const double want = (k == ndim - 1 ? axial : lateral) * x[n][size_t(k)];
                        EXPECT_NEAR(st.u[size_t(ndim) * n + size_t(k)], want, run.accuracy * std::fabs(axial))
                            << "node " << n + 1 << " axis " << k + 1;
                    }
                const double sl = -100 - path.lateral, sa = -100 - path.axial;
                ASSERT_FALSE(st.points.empty());
                for (const std::vector<double> &p : st.points) {
                    EXPECT_NEAR(p[0], sl, run.accuracy * 100);
                    EXPECT_NEAR(p[size_t(ndim - 1)], sa, run.accuracy * 100);
                    if (!cube) {
                        EXPECT_NEAR(p[3], -100 + 0.25 * (sl + sa + 200), run.accuracy * 100);
                    }
                }
                keep_on_failure(s);
            }
}

INSTANTIATE_TEST_SUITE_P(Laws, CoupledModels, ::testing::ValuesIn(kLaws),
                         [](const ::testing::TestParamInfo<Law> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
