// Whole runs of the excavation loads DEC, EXC and LAM: the circular opening
// in a plane-strain ring under an isotropic in-situ stress released by LINE,
// against the Lame solution; a soil column computed by DUVU under its weight
// whose top layers are then removed (at once, one after the other, by their
// faces or as whole groups), against the one-stage column of the height that
// stays; and a circular hole released in four increments from a uniform
// field, against Kirsch's solution and the same release given by SOL.
#include "box_mesh.hpp"
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// An unformatted sequential file: big-endian records framed by their
// length before and after.
class BinaryRecords {
  public:
    void i4(int32_t v) {
        for (int s = 24; s >= 0; s -= 8) record_.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff));
    }
    void r8(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int s = 56; s >= 0; s -= 8) record_.push_back(static_cast<char>((bits >> s) & 0xff));
    }
    void end_record() {
        std::string framed;
        std::swap(framed, record_);
        BinaryRecords length;
        length.i4(static_cast<int32_t>(framed.size()));
        file_ += length.record_ + framed + length.record_;
    }
    const std::string &file() const { return file_; }

  private:
    std::string record_, file_;
};

// A restart file of module DUVU on a model of MBQ8 in which every element
// keeps the stress (xx, yy, xy, zz) at its points (36 values an element, the
// room of 9 points, on the reduced rule 11), and holds a state of zeros.
std::string restart_file(int elements, const double stress[4]) {
    BinaryRecords f;
    for (int r = 1; r <= 3; ++r) {
        f.i4(1);
        f.r8(0.0);
        f.end_record();
    }
    const int n = elements * 9 * 4;
    f.i4(n);
    for (int e = 0; e < elements * 9; ++e)
        for (int c = 0; c < 4; ++c) f.r8(stress[c]);
    f.i4(11);
    f.end_record();
    f.i4(n);
    f.i4(1);
    f.end_record();
    f.i4(n);
    for (int k = 0; k < n; ++k) f.r8(0.0);
    f.end_record();
    return f.file();
}

constexpr double kE = 1.0e4, kNu = 0.3, kP0 = 100.0, kA = 1.0, kR = 20.0;

// A ring of MBQ8 from the wall r = a out to r = R, nr cells across, sizes
// growing geometrically, nt cells around, mid-side nodes on the arcs.
struct Ring {
    int nr = 12, nt = 24;
    std::vector<std::array<double, 3>> xyz;
    std::map<std::pair<int, int>, int> number; // (radial half-step, angular half-step) -> node
    std::vector<MeshElement> cells;

    double radius(int k) const {
        const double q = std::pow(kR / kA, 1.0 / nr);
        if (k % 2 == 0) return kA * std::pow(q, k / 2);
        return (radius(k - 1) + radius(k + 1)) / 2;
    }
    int node(int k, int h) {
        h = (h + 2 * nt) % (2 * nt);
        const auto key = std::make_pair(k, h);
        if (auto it = number.find(key); it != number.end()) return it->second;
        const double r = radius(k), t = std::numbers::pi * h / nt;
        xyz.push_back({r * std::cos(t), r * std::sin(t), 0.0});
        number[key] = static_cast<int>(xyz.size());
        return static_cast<int>(xyz.size());
    }
    Ring() {
        for (int h = 0; h < 2 * nt; ++h)
            for (int k = 0; k <= 2 * nr; ++k)
                if (k % 2 == 0 || h % 2 == 0) node(k, h);
        for (int j = 0; j < nt; ++j)
            for (int i = 0; i < nr; ++i) {
                const int k = 2 * i, h = 2 * j;
                cells.push_back({{node(k, h), node(k + 2, h), node(k + 2, h + 2), node(k, h + 2), node(k + 1, h),
                                  node(k + 2, h + 1), node(k + 1, h + 2), node(k, h + 1)},
                                 "MBQ8",
                                 1});
            }
    }

    std::string data(const std::string &loads) const {
        std::ostringstream d;
        d << "EXEC\n" << mesh_records(xyz, 2, cells, {"1 1 0. " + real(kE) + " " + real(kNu)});
        // The outer edge held.
        d << "COND\n1\nIMP\n";
        for (int h = 0; h < 2 * nt; ++h) {
            const int n = number.at({2 * nr, h});
            for (int rank : {1, 2}) d << "2\n1 " << n << '\n' << rank << "\n0.\n";
        }
        d << "0\nCHAR\n1\n" << loads << kLineWithPotentials;
        return d.str();
    }

    // The wall's faces: corner, arc middle, corner.
    std::string wall_faces() const {
        std::ostringstream d;
        d << nt << " 3\n";
        for (int j = 0; j < nt; ++j)
            d << number.at({0, 2 * j}) << ' ' << number.at({0, 2 * j + 1}) << ' ' << number.at({0, (2 * j + 2) % (2 * nt)})
              << '\n';
        return d.str();
    }
};

// Lame: the wall of a ring held at r = R moves by
// u(a) = p a (1 - a^2/R^2) / (2 mu + 2 (lambda + mu) a^2/R^2) under an
// internal pressure p; releasing the in-situ stress -p0 is p = -p0.
double lame_wall_displacement() {
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double c = kA * kA / (kR * kR);
    return -kP0 * kA * (1 - c) / (2 * mu + 2 * (lambda + mu) * c);
}

// The radial and tangential displacements of every wall node.
void expect_lame_wall(const Ring &ring, const Study &study) {
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), 2 * ring.xyz.size());
    const double want = lame_wall_displacement();
    for (int h = 0; h < 2 * ring.nt; ++h) {
        const int n = ring.number.at({0, h});
        const double x = ring.xyz[size_t(n - 1)][0], y = ring.xyz[size_t(n - 1)][1];
        const double ux = u[size_t(2 * n - 2)], uy = u[size_t(2 * n - 1)];
        EXPECT_NEAR((ux * x + uy * y) / kA, want, 0.01 * std::fabs(want)) << "wall node " << n;
        EXPECT_NEAR((uy * x - ux * y) / kA, 0.0, 1e-3 * std::fabs(want)) << "wall node " << n;
    }
}

const double kInSitu[4] = {-kP0, -kP0, 0.0, -kP0};

TEST(ExcavationRuns, CircularOpeningReleasedOnItsWallFaces) {
    const Ring ring;
    // The ring listed +1: its wall nodes take the opposite of its internal
    // forces.
    const std::string dec = "DEC\n" + ring.wall_faces() + "1 1\n0\nrestart.bin\n";
    const Study study = run_voran_with(ring.data(dec), {{"restart.bin", restart_file(int(ring.cells.size()), kInSitu)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    expect_lame_wall(ring, study);
    keep_on_failure(study);
}

// ------------------------------------------------------------ a soil column

constexpr double kGamma = 20.0, kSoilE = 1.0e4, kSoilNu = 0.3;

// How a column is modelled: the group record of its four layers (unit
// weight kGamma, kSoilE, kSoilNu), the oedometric modulus M of a laterally
// confined column, and the horizontal stresses over the vertical one (xx
// and zz in 2D).
struct ColumnShape {
    const char *name;
    int ndim;
    std::string material;
    double modulus, kxx, kzz;
};

const double kK0 = kSoilNu / (1 - kSoilNu);
const double kPlaneStrainM = kSoilE * (1 - kSoilNu) / ((1 + kSoilNu) * (1 - 2 * kSoilNu));
const ColumnShape kPlaneStrain{"PlaneStrain", 2, "1 1 20. 1.E4 0.3", kPlaneStrainM, kK0, kK0};
const ColumnShape kPlaneStress{"PlaneStress", 2, "1 3 20. 1.E4 0.3 0.5", kSoilE / (1 - kSoilNu * kSoilNu), kSoilNu, 0};
const ColumnShape kAxisymmetric{"Axisymmetric", 2, "1 2 20. 1.E4 0.3", kPlaneStrainM, kK0, kK0};
const ColumnShape kSolid{"Solid", 3, "1 20. 1.E4 0.3", kPlaneStrainM, kK0, kK0};

// How the removed layers are released: DEC on the faces of the new surface,
// DEC on whole groups, EXC on the faces.
enum class Release { DecFaces, DecGroups, ExcFaces };

struct ColumnCase {
    const char *name;
    const ColumnShape *shape;
    Release release;
    std::vector<int> phases; // the layers removed by each phase, from the top
};

// A column 1 wide (a square section in 3D) and 4 high, layers of 1 m that
// are groups 1 to 4 from the base (MBQ8 two cells wide, MTH8 one cell),
// laterally confined and fixed at its base, computed in one stage under its
// weight (DUVU, restart file and reactions stored); then each phase removes
// its layers from the top, released by the chosen load from the state the
// phase before stored, in a DUVU restarted from that state in which the
// removed groups are never active.
struct ExcavatedColumn {
    const ColumnCase &c;
    BoxMesh mesh;
    explicit ExcavatedColumn(const ColumnCase &k)
        : c(k), mesh(k.shape->ndim == 2 ? BoxMesh({1.0, 4.0, 0.0}, {2, 4, 1}, 2, [](const Point &p) { return int(p[1]) + 1; })
                                       : BoxMesh({1.0, 1.0, 4.0}, {1, 1, 4}, 3, [](const Point &p) { return int(p[2]) + 1; })) {}

    int ndim() const { return c.shape->ndim; }
    double height(int n) const { return mesh.nodes[size_t(n - 1)][size_t(ndim() - 1)]; }
    int remaining_height() const {
        int h = 4;
        for (int k : c.phases) h -= k;
        return h;
    }

    // The bottom faces of the cells whose bottom is at height h.
    std::string faces_at(double h) const {
        std::ostringstream d;
        int count = 0;
        for (const auto &cell : mesh.cells) {
            if (height(cell[0]) != h) continue;
            if (ndim() == 2) d << cell[0] << ' ' << cell[1] << ' ' << cell[4] << '\n';
            else d << cell[0] << ' ' << cell[1] << ' ' << cell[2] << ' ' << cell[3] << '\n';
            ++count;
        }
        return std::to_string(count) + (ndim() == 2 ? " 3\n" : " 4\n") + d.str();
    }

    std::string data() const {
        std::vector<std::pair<int, int>> held;
        for (int n = 1; n <= mesh.nnt(); ++n) {
            const Point &p = mesh.nodes[size_t(n - 1)];
            if (height(n) == 0.0) {
                for (int k = 1; k <= ndim(); ++k) held.push_back({n, k});
                continue;
            }
            for (int k = 1; k < ndim(); ++k)
                if (p[size_t(k - 1)] == 0.0 || p[size_t(k - 1)] == 1.0) held.push_back({n, k});
        }
        std::ostringstream d;
        d << "EXEC\n"
          << model_data(mesh, std::vector<std::string>(4, c.shape->material)) << supports(held)
          << "CHAR\n1\nPOI\nIMPR\n2 2\nDUVU\n1\n1 20 1.E-8\n1\n1.\nSTK\nstate0.stk\nREA\n1\nreac0.rea\n";
        int top = 4;
        std::vector<int> removed;
        for (size_t p = 0; p < c.phases.size(); ++p) {
            const std::string from = std::to_string(p), to = std::to_string(p + 1);
            std::vector<int> groups;
            for (int k = 0; k < c.phases[p]; ++k) groups.push_back(top - k);
            top -= c.phases[p];
            removed.insert(removed.end(), groups.begin(), groups.end());
            std::string listed = std::to_string(groups.size()), weights;
            for (int g : groups) listed += " -" + std::to_string(g), weights += " 20.";
            d << "CHAR\n3\n";
            switch (c.release) {
            case Release::DecFaces: d << "DEC\n" << faces_at(top) << listed << "\n1\n" << weights << "\nstate" << from << ".stk\n"; break;
            case Release::DecGroups: d << "DEC\n0 0\n" << listed << "\n1\n" << weights << "\nstate" << from << ".stk\n"; break;
            case Release::ExcFaces: d << "EXC\n" << faces_at(top) << listed << "\nreac" << from << ".rea\n"; break;
            }
            // The earlier cases stay as the restart file holds them; the
            // release comes in the one increment.
            d << "DUVU\n1\n1 20 1.E-8\n1\n";
            for (size_t k = 0; k <= p; ++k) d << "0. ";
            d << "1.\nINI\nstate" << from << ".stk\n";
            if (p + 1 < c.phases.size())
                d << "STK\nstate" << to << ".stk\nREA\n2\nreac" << from << ".rea\nreac" << to << ".rea\n";
            d << "ACT\n";
            for (int g = 1; g <= 4; ++g) d << (std::count(removed.begin(), removed.end(), g) ? "99 " : "1 ");
            d << '\n';
        }
        d << "STOP\n";
        return d.str();
    }

    // The remaining column is the one-stage column of its height H: at
    // every node of its elements sigma_v = -gamma (H - z) and the horizontal
    // stresses k sigma_v (the linear hexahedra carry the value of their
    // centre, z = the middle of their layer); the vertical displacement
    // -gamma (H z - z^2/2) / M.
    void expect_one_stage_column(const Study &study) const {
        const ColumnShape &s = *c.shape;
        const double top = remaining_height(), scale = kGamma * top;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_FALSE(f.sets.empty());
        const Rsv4Set &last = f.sets.back();
        const int ncomp = ndim() == 2 ? 4 : 6;
        for (int g = 1; g <= top; ++g) {
            const Rsv4Block *stress = last.find("ElementsByGroup", g, ndim() == 2 ? "2D Stress tensor" : "3D Stress tensor");
            ASSERT_NE(stress, nullptr) << "group " << g;
            std::vector<int> elements;
            for (size_t e = 0; e < mesh.groups.size(); ++e)
                if (mesh.groups[e] == g) elements.push_back(int(e));
            each_value(*stress, ncomp, [&](int comp, double v, int e, int p) {
                const int node = mesh.cells[size_t(elements[size_t(e - 1)])][size_t(p - 1)];
                const double z = ndim() == 2 ? height(node) : g - 0.5;
                const double sv = -kGamma * (top - z);
                const double want2[4] = {s.kxx * sv, sv, 0.0, s.kzz * sv};
                const double want3[6] = {s.kxx * sv, s.kxx * sv, sv, 0.0, 0.0, 0.0};
                EXPECT_NEAR(v, ndim() == 2 ? want2[comp] : want3[comp], 1e-5 * scale)
                    << "group " << g << " node " << node << " component " << comp + 1;
            });
            const Rsv4Block *u = last.find("NodesByGroup", g, ndim() == 2 ? "2D Displacements" : "3D Displacements");
            ASSERT_NE(u, nullptr) << "group " << g;
            std::set<int> nodes;
            for (size_t e : elements) nodes.insert(mesh.cells[e].begin(), mesh.cells[e].end());
            ASSERT_EQ(u->count(), int(nodes.size()));
            int rank = 0;
            const double umax = kGamma * top * top / 2 / s.modulus;
            for (int n : nodes) {
                const double z = height(n);
                for (int k = 1; k <= ndim(); ++k) {
                    const double want = k == ndim() ? -kGamma * (top * z - z * z / 2) / s.modulus : 0.0;
                    EXPECT_NEAR(u->values[size_t(rank * ndim() + k - 1)], want, 1e-5 * umax)
                        << "node " << n << " direction " << k;
                }
                ++rank;
            }
        }
    }
};

class ExcavatedColumnRuns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ExcavatedColumnRuns, EndAsTheOneStageColumnOfTheirHeight) {
    const ExcavatedColumn column(GetParam());
    const Study study = run_voran(column.data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    column.expect_one_stage_column(study);
    if (column.ndim() == 2 && GetParam().shape->material.substr(0, 3) != "1 2") {
        // The last phase's release: the weight of the ground it removed on
        // the new surface only, gamma h t per unit width (t the thickness of
        // a plane-stress slab), nothing horizontal off the confined sides.
        const std::vector<NodeVector> loads = read_total_load_vectors(study.read("etude_calc.list"));
        ASSERT_FALSE(loads.empty());
        const NodeVector &last = loads.back();
        const double top = column.remaining_height(), h = GetParam().phases.back();
        const double thickness = GetParam().shape == &kPlaneStress ? 0.5 : 1.0;
        double fy = 0.0;
        for (const auto &[n, f] : last) {
            const Point &p = column.mesh.nodes[size_t(n - 1)];
            if (p[1] != top) {
                EXPECT_EQ(f.first, 0.0) << "node " << n;
                EXPECT_EQ(f.second, 0.0) << "node " << n;
                continue;
            }
            if (p[0] > 0.0 && p[0] < 1.0) {
                EXPECT_NEAR(f.first, 0.0, 1e-5 * kGamma * h) << "node " << n;
            }
            // Each surface cell 0.5 wide: corners 1/6, middle 2/3 of its share.
            const double share = p[0] == 0.0 || p[0] == 1.0 ? 1.0 / 12 : p[0] == 0.5 ? 1.0 / 6 : 1.0 / 3;
            EXPECT_NEAR(f.second, share * kGamma * h * thickness, 1e-5 * kGamma * h) << "node " << n;
            fy += f.second;
        }
        EXPECT_NEAR(fy, kGamma * h * thickness, 1e-4 * kGamma * h);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ExcavatedColumnRuns,
    ::testing::Values(ColumnCase{"TopLayerByDec", &kPlaneStrain, Release::DecFaces, {1}},
                      ColumnCase{"TopLayerByDecOnItsGroup", &kPlaneStrain, Release::DecGroups, {1}},
                      ColumnCase{"TwoLayersAtOnceByDec", &kPlaneStrain, Release::DecFaces, {2}},
                      ColumnCase{"TwoLayersAtOnceByDecOnTheirGroups", &kPlaneStrain, Release::DecGroups, {2}},
                      ColumnCase{"TwoLayersInTwoPhasesByDec", &kPlaneStrain, Release::DecFaces, {1, 1}},
                      ColumnCase{"TopLayerByExc", &kPlaneStrain, Release::ExcFaces, {1}},
                      ColumnCase{"TwoLayersInTwoPhasesByExc", &kPlaneStrain, Release::ExcFaces, {1, 1}},
                      ColumnCase{"PlaneStressTopLayerByDec", &kPlaneStress, Release::DecFaces, {1}},
                      ColumnCase{"PlaneStressTopLayerByExc", &kPlaneStress, Release::ExcFaces, {1}},
                      ColumnCase{"AxisymmetricTopLayerByDec", &kAxisymmetric, Release::DecFaces, {1}},
                      ColumnCase{"AxisymmetricTopLayerByExc", &kAxisymmetric, Release::ExcFaces, {1}},
                      ColumnCase{"SolidTwoLayersInTwoPhasesByDec", &kSolid, Release::DecFaces, {1, 1}},
                      ColumnCase{"SolidTopLayerByDecOnItsGroup", &kSolid, Release::DecGroups, {1}},
                      ColumnCase{"SolidTopLayerByExc", &kSolid, Release::ExcFaces, {1}}),
    [](const auto &info) { return std::string(info.param.name); });

// A first stage whose ground yields (Mohr-Coulomb, phi 10 degrees: the K0
// state lies beyond the active limit), in four increments: the stresses of
// the restart file and the sums of the reaction file give the same released
// forces, the weight of the removed layer on the new surface.
TEST(ExcavatedColumnRuns, AYieldedGroundGivesDecAndExcTheSameForces) {
    const ColumnCase k{"", &kPlaneStrain, Release::DecFaces, {1}};
    const ExcavatedColumn column(k);
    std::string first = column.data();
    first = first.substr(0, first.find("CHAR\n3\n"));
    for (size_t at = first.find("1 1 20. 1.E4 0.3"); at != std::string::npos; at = first.find("1 1 20. 1.E4 0.3", at))
        first.replace(at, 16, "10 1 20. 1.E4 0.3 0.5 10. 0.");
    first.replace(first.find("DUVU\n1\n1 20 1.E-8\n1\n1.\n"), 23, "DUVU\n1\n4 200 1.E-8\n1\n0.25 0.5 0.75 1.\n");
    NodeVector forces[2];
    const std::string releases[2] = {"DEC\n" + column.faces_at(3) + "1 -4\n1\n20.\nstate0.stk\n",
                                     "EXC\n" + column.faces_at(3) + "1 -4\nreac0.rea\n"};
    for (int r = 0; r < 2; ++r) {
        const Study study = run_voran(first + "CHAR\n3\n" + releases[r] + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        ASSERT_GT(summary_iterations(listing).back(), 2) << "the ground yields";
        const std::vector<NodeVector> loads = read_total_load_vectors(listing);
        ASSERT_EQ(loads.size(), 1u);
        forces[r] = loads[0];
        keep_on_failure(study);
    }
    double fy = 0.0;
    for (const auto &[n, f] : forces[0]) {
        EXPECT_NEAR(forces[1].at(n).first, f.first, 1e-5 * kGamma) << "node " << n;
        EXPECT_NEAR(forces[1].at(n).second, f.second, 1e-5 * kGamma) << "node " << n;
        fy += f.second;
    }
    EXPECT_NEAR(fy, kGamma, 1e-4 * kGamma);
}

// ------------------------------------------------ a hole in a uniform field

constexpr double kFieldXX = -50.0, kFieldYY = -100.0, kHoleA = 1.0, kSide = 20.0;

// A quarter plate [0, 20a]^2 in plane strain (E 1e4, nu 0.3, weightless)
// around a hole of radius a at its corner: ground (group 1) of MBQ8 on rays
// from the hole's arc to the plate's edges, 2m cells around and nr out,
// their lengths growing geometrically; the disc it holds (group 2) a core
// of m x m cells and one ring of 2m cells out to the arc.  Symmetry on the
// axes; the pressures -kFieldXX on x = 20a and -kFieldYY on y = 20a.
struct HolePlate {
    int m, nr;
    std::vector<std::array<double, 3>> xyz;
    std::map<std::pair<long long, long long>, int> number;
    std::vector<MeshElement> cells;
    std::vector<std::array<int, 3>> arc, edge_x, edge_y; // faces: corner, corner, middle

    int node(std::array<double, 2> p) {
        for (double &v : p)
            if (std::fabs(v) < 1e-12) v = 0.0;
        const auto key = std::make_pair(std::llround(p[0] * 1e9), std::llround(p[1] * 1e9));
        if (auto it = number.find(key); it != number.end()) return it->second;
        xyz.push_back({p[0], p[1], 0.0});
        return number[key] = int(xyz.size());
    }
    double angle(double t) const { return t * std::numbers::pi / (4 * m); }
    std::array<double, 2> on_arc(double t) const { return {kHoleA * std::cos(angle(t)), kHoleA * std::sin(angle(t))}; }
    std::array<double, 2> on_edge(double t) const {
        if (t <= m) return {kSide, kSide * std::tan(angle(t))};
        return {kSide * std::cos(angle(t)) / std::sin(angle(t)), kSide};
    }
    static std::array<double, 2> between(std::array<double, 2> a, std::array<double, 2> b, double s) {
        return {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s};
    }
    // The corners and middles of a cell of the map x(t, s): corners (t0, s0),
    // (t0, s1), (t1, s1), (t1, s0), counter-clockwise.
    template <class F> void cell(F x, double t0, double t1, double s0, double s1, int group) {
        const double tm = (t0 + t1) / 2, sm = (s0 + s1) / 2;
        cells.push_back({{node(x(t0, s0)), node(x(t0, s1)), node(x(t1, s1)), node(x(t1, s0)), node(x(t0, sm)),
                          node(x(tm, s1)), node(x(t1, sm)), node(x(tm, s0))},
                         "MBQ8",
                         group});
    }

    HolePlate(int around, int out) : m(around), nr(out) {
        const double q = std::pow(kSide / kHoleA, 1.0 / nr);
        const auto s_of = [&](int k) { return (std::pow(q, k) - 1) / (std::pow(q, nr) - 1); };
        const auto ground = [&](double t, double s) { return between(on_arc(t), on_edge(t), s); };
        for (int j = 0; j < 2 * m; ++j)
            for (int k = 0; k < nr; ++k) {
                cell(ground, j, j + 1, s_of(k), s_of(k + 1), 1);
                const std::vector<int> &c = cells.back().nodes;
                if (k == 0) arc.push_back({c[0], c[3], c[7]});
                if (k == nr - 1) (j < m ? edge_x : edge_y).push_back({c[2], c[1], c[5]});
            }
        const double core = kHoleA / 2;
        const auto square = [&](double t) -> std::array<double, 2> {
            return t <= m ? std::array<double, 2>{core, core * t / m} : std::array<double, 2>{core * (2 * m - t) / m, core};
        };
        const auto ring = [&](double t, double s) { return between(square(t), on_arc(t), s); };
        for (int j = 0; j < 2 * m; ++j) cell(ring, j, j + 1, 0.0, 1.0, 2);
        const auto inside = [&](double i, double j) { return std::array<double, 2>{core * i / m, core * j / m}; };
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                const double h = 1;
                cells.push_back({{node(inside(i, j)), node(inside(i + h, j)), node(inside(i + h, j + h)),
                                  node(inside(i, j + h)), node(inside(i + h / 2, j)), node(inside(i + h, j + h / 2)),
                                  node(inside(i + h / 2, j + h)), node(inside(i, j + h / 2))},
                                 "MBQ8",
                                 2});
            }
    }

    static std::string faces(const std::vector<std::array<int, 3>> &list) {
        std::ostringstream d;
        d << list.size() << " 3\n";
        for (const auto &f : list) d << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
        return d.str();
    }
    // The mesh (the disc of Young's modulus disc_e) and its rollers.
    // The plate may be turned by `turn` degrees about its corner: the nodes
    // of its symmetry planes then have their rollers in a frame turned as
    // much.
    double turn = 0.0;
    std::array<double, 3> placed(const std::array<double, 3> &p) const {
        const double c = std::cos(turn * std::numbers::pi / 180), s = std::sin(turn * std::numbers::pi / 180);
        return {c * p[0] - s * p[1], s * p[0] + c * p[1], 0.0};
    }
    std::string supported(double disc_e = kSoilE) const {
        std::ostringstream d;
        const std::string soil = "1 1 0. " + real(kSoilE) + " " + real(kSoilNu);
        std::vector<std::array<double, 3>> at;
        std::vector<int> on_planes;
        for (int n = 1; n <= int(xyz.size()); ++n) {
            at.push_back(placed(xyz[size_t(n - 1)]));
            if (xyz[size_t(n - 1)][0] == 0.0 || xyz[size_t(n - 1)][1] == 0.0) on_planes.push_back(n);
        }
        d << mesh_records(at, 2, cells, {soil, "1 1 0. " + real(disc_e) + " " + real(kSoilNu)}) << "COND\n1\n";
        if (turn != 0.0)
            d << "REP\n" << on_planes.size() << '\n' << ints(on_planes) << "1\n" << real(turn) << '\n'
              << ints(std::vector<int>(on_planes.size(), 1));
        d << "IMP\n";
        for (int n = 1; n <= int(xyz.size()); ++n)
            for (int k : {0, 1})
                if (xyz[size_t(n - 1)][size_t(k)] == 0.0) d << "2\n1 " << n << '\n' << k + 1 << "\n0.\n";
        d << "0\n";
        return d.str();
    }
    std::string model() const {
        std::ostringstream d;
        d << supported() << "CHAR\n1\nPUR\n"
          << faces(edge_x) << real(-kFieldXX) << "\nPUR\n" << faces(edge_y) << real(-kFieldYY) << '\n';
        return d.str();
    }
    // The field computed with the disc in place, its state and reactions
    // stored.
    std::string field() const {
        return "EXEC\n" + model() + "IMPR\n2 2\nDUVU\n1\n1 20 1.E-8\n1\n1.\nSTK\nstate.stk\nREA\n1\nreac.rea\nSTOP\n";
    }
    // The disc removed by the release, in four increments.
    std::string released(const std::string &load) const {
        return "EXEC\n" + model() + "CHAR\n3\n" + load +
               "IMPR\n2 2\nDUVU\n1\n4 20 1.E-8\n1\n0. 0. 0. 0. 0.25 0.5 0.75 1.\nINI\nstate.stk\nACT\n1 99\nSTOP\n";
    }

    // What the disc's stress exerted on the ground across the arc, the
    // release: at node i of an arc face, int N_i sigma . e_r ds over the
    // face's quadratic edge (3 Gauss points: exact).
    std::map<int, std::array<double, 2>> traction_forces() const {
        std::map<int, std::array<double, 2>> f;
        const double g = std::sqrt(0.6), points[3][2] = {{-g, 5.0 / 9}, {0.0, 8.0 / 9}, {g, 5.0 / 9}};
        for (const auto &face : arc) {
            const int ends[3] = {face[0], face[2], face[1]}; // along the edge: corner, middle, corner
            for (const auto &[xi, w] : points) {
                const double n[3] = {xi * (xi - 1) / 2, 1 - xi * xi, xi * (xi + 1) / 2};
                const double dn[3] = {xi - 0.5, -2 * xi, xi + 0.5};
                double dx = 0.0, dy = 0.0;
                for (int i = 0; i < 3; ++i) {
                    dx += dn[i] * xyz[size_t(ends[i] - 1)][0];
                    dy += dn[i] * xyz[size_t(ends[i] - 1)][1];
                }
                // The edge runs counter-clockwise: (dy, -dx) is e_r ds.
                for (int i = 0; i < 3; ++i) {
                    f[ends[i]][0] += w * n[i] * kFieldXX * dy;
                    f[ends[i]][1] += w * n[i] * kFieldYY * -dx;
                }
            }
        }
        return f;
    }
    std::string sol_release() const {
        std::ostringstream d;
        d << "SOL\n0\n";
        for (const auto &[n, v] : traction_forces())
            for (int k : {0, 1}) d << "2\n1 " << n << '\n' << k + 1 << '\n' << real(v[size_t(k)]) << '\n';
        d << "0\n";
        return d.str();
    }
};

// The displacements of the ground's nodes in every stored increment.
std::vector<std::vector<double>> ground_displacements(const Study &study) {
    std::vector<std::vector<double>> out;
    for (const Rsv4Set &s : read_rsv4(study.read("etude_calc.rsv4")).sets) {
        const Rsv4Block *u = s.find("NodesByGroup", 1, "2D Displacements");
        if (u != nullptr) out.emplace_back(u->values.begin(), u->values.begin() + 2 * u->count());
    }
    return out;
}

// sigma_yy at (a, 0) and sigma_xx at (0, a) in the last stored increment:
// the wall nodes of the first and last rays of the ground.
std::array<double, 2> wall_stresses(const HolePlate &plate, const Study &study) {
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    std::array<double, 2> out{};
    if (f.sets.empty()) return out;
    const Rsv4Block *s = f.sets.back().find("ElementsByGroup", 1, "2D Stress tensor");
    if (s == nullptr) return out;
    const int first = 1, last = (2 * plate.m - 1) * plate.nr + 1;
    each_value(*s, 4, [&](int c, double v, int e, int p) {
        if (e == first && p == 1 && c == 1) out[0] = v;
        if (e == last && p == 4 && c == 0) out[1] = v;
    });
    return out;
}

// Kirsch: at the wall, sigma_tt = sxx + syy - 2 (sxx - syy) cos 2t; at
// (a, 0) sigma_yy = 3 syy - sxx, at (0, a) sigma_xx = 3 sxx - syy.  Every
// release reaches the same state as SOL's, a quarter of it per increment;
// the finer mesh comes within 2 % of Kirsch.
TEST(ExcavationRuns, HoleReleasedInFourIncrementsMatchesKirsch) {
    const double kirsch[2] = {3 * kFieldYY - kFieldXX, 3 * kFieldXX - kFieldYY};
    double error[2] = {};
    for (int mesh = 0; mesh < 2; ++mesh) {
        const HolePlate plate(mesh == 0 ? 4 : 8, mesh == 0 ? 8 : 16);
        SCOPED_TRACE(plate.m);
        const Study field = run_voran(plate.field());
        ASSERT_EQ(field.exit_status, 0) << field.screen;
        const StudyFiles stored{{"state.stk", field.read("state.stk")},
                                {"reac.rea", field.read("reac.rea")},
                                {"field.rsv4", field.read("etude_calc.rsv4")}};
        const std::vector<double> before = ground_displacements(field).back();
        const std::string arc = HolePlate::faces(plate.arc);
        const std::pair<const char *, std::string> releases[] = {
            {"SOL", plate.sol_release()},
            {"DEC", "DEC\n" + arc + "1 -2\n0\nstate.stk\n"},
            {"EXC", "EXC\n" + arc + "1 -2\nreac.rea\n"},
            {"LAM", "LAM\n" + arc + "1 1\n1\nfield.rsv4\n"}};
        std::vector<double> reference;
        NodeVector reference_forces;
        for (const auto &[name, load] : releases) {
            SCOPED_TRACE(name);
            const Study study = run_voran_with(plate.released(load), stored);
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<std::vector<double>> u = ground_displacements(study);
            ASSERT_EQ(u.size(), 4u);
            double largest = 0.0;
            for (size_t i = 0; i < before.size(); ++i) largest = std::max(largest, std::fabs(u[3][i] - before[i]));
            ASSERT_GT(largest, 0.0);
            for (size_t k = 0; k < 3; ++k)
                for (size_t i = 0; i < before.size(); ++i)
                    EXPECT_NEAR(u[k][i] - before[i], (k + 1) / 4.0 * (u[3][i] - before[i]), 1e-5 * largest)
                        << "increment " << k + 1 << " value " << i;
            const NodeVector forces = read_total_load_vectors(study.read("etude_calc.list")).at(0);
            if (reference.empty()) {
                reference = u[3];
                reference_forces = forces;
                const std::array<double, 2> s = wall_stresses(plate, study);
                for (int w = 0; w < 2; ++w) error[w] = mesh == 0 ? std::fabs(s[size_t(w)] - kirsch[w]) : error[w];
                for (int w = 0; w < 2; ++w) {
                    if (mesh == 1) {
                        EXPECT_NEAR(s[size_t(w)], kirsch[w], 0.02 * std::fabs(kirsch[0]));
                        EXPECT_LT(std::fabs(s[size_t(w)] - kirsch[w]), error[w]) << "closer on the finer mesh";
                    }
                }
            }
            // LAM takes the traction of the nodes' stresses on their unit
            // normals, not the traction along the element's own edge.
            const double tolerance = std::string(name) == "LAM" ? 1e-3 : 1e-5;
            for (size_t i = 0; i < reference.size(); ++i)
                EXPECT_NEAR(u[3][i], reference[i], tolerance * largest) << "value " << i;
            // The forces on the arc where the ground is free to move (the
            // axes hold one direction of their end nodes), none elsewhere.
            for (const auto &[n, f] : reference_forces) {
                const std::array<double, 3> &p = plate.xyz[size_t(n - 1)];
                const std::pair<double, double> g = forces.count(n) ? forces.at(n) : std::make_pair(0.0, 0.0);
                if (p[0] != 0.0) {
                    EXPECT_NEAR(g.first, f.first, tolerance * -kFieldYY) << "node " << n;
                }
                if (p[1] != 0.0) {
                    EXPECT_NEAR(g.second, f.second, tolerance * -kFieldYY) << "node " << n;
                }
            }
            for (const auto &[n, f] : forces) {
                if (!reference_forces.count(n)) {
                    EXPECT_EQ(f, std::make_pair(0.0, 0.0)) << "node " << n;
                }
            }
            keep_on_failure(study);
        }
        keep_on_failure(field);
    }
}

// The same field (sigma_xx = -50, sigma_yy = -100) released from quarter
// plates of other meshes, at whose corners the disc meets the rollers.  What
// the disc exerted across the arc sums to (sigma_xx a, sigma_yy a), the
// projections of the arc, on any mesh; at the arc's end nodes the disc's
// elements also carried the rollers' reaction in the held direction (the
// pressure of the mirrored ground): that goes back to the support, and the
// forces printed in the held directions are zero.  DEC of the faces and of
// the whole group and EXC under DUVU, and DEC under LINE (the disc left as
// a ground a million times softer), give those forces, and each module the
// displacements of the arc's tractions (SOL, whose held components the
// support takes).
TEST(ExcavationRuns, ReleasedForcesOfAHoleAtTheRollersSumToTheFieldTimesTheRadius) {
    struct Run {
        const char *name;
        bool line;
        std::string load;
    };
    for (const auto &[m, nr] : {std::pair{3, 5}, std::pair{6, 10}}) {
        const HolePlate plate(m, nr);
        SCOPED_TRACE(m);
        const Study field = run_voran(plate.field());
        ASSERT_EQ(field.exit_status, 0) << field.screen;
        const StudyFiles stored{{"state.stk", field.read("state.stk")}, {"reac.rea", field.read("reac.rea")}};
        const std::vector<double> before = ground_displacements(field).back();
        const std::string arc = HolePlate::faces(plate.arc), faces = "DEC\n" + arc + "1 -2\n0\nstate.stk\n";
        const Run runs[] = {{"SOL", false, plate.sol_release()},
                            {"DEC faces", false, faces},
                            {"DEC groups", false, "DEC\n0 0\n1 -2\n0\nstate.stk\n"},
                            {"EXC", false, "EXC\n" + arc + "1 -2\nreac.rea\n"},
                            {"SOL LINE", true, plate.sol_release()},
                            {"DEC LINE", true, faces}};
        std::vector<double> reference;
        NodeVector tractions;
        for (const Run &run : runs) {
            SCOPED_TRACE(run.name);
            const std::string data = run.line ? "EXEC\n" + plate.supported(1e-6 * kSoilE) + "CHAR\n3\n" + run.load +
                                                    kLineWithPotentials
                                              : plate.released(run.load);
            const Study study = run_voran_with(data, stored);
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<NodeVector> printed = read_total_load_vectors(study.read("etude_calc.list"));
            ASSERT_FALSE(printed.empty());
            const NodeVector &forces = printed.back();
            const bool sol = std::string(run.name).starts_with("SOL");
            if (sol) tractions = forces;
            double sum[2] = {0.0, 0.0};
            for (const auto &[n, f] : forces) {
                sum[0] += f.first;
                sum[1] += f.second;
                if (sol) continue;
                const std::array<double, 3> &p = plate.xyz[size_t(n - 1)];
                const std::pair<double, double> t = tractions.count(n) ? tractions.at(n) : std::make_pair(0.0, 0.0);
                if (p[0] == 0.0) {
                    EXPECT_EQ(f.first, 0.0) << "node " << n;
                } else {
                    EXPECT_NEAR(f.first, t.first, 1e-5 * -kFieldYY) << "node " << n;
                }
                if (p[1] == 0.0) {
                    EXPECT_EQ(f.second, 0.0) << "node " << n;
                } else {
                    EXPECT_NEAR(f.second, t.second, 1e-5 * -kFieldYY) << "node " << n;
                }
            }
            EXPECT_NEAR(sum[0], kFieldXX * kHoleA, 1e-4 * -kFieldXX);
            EXPECT_NEAR(sum[1], kFieldYY * kHoleA, 1e-4 * -kFieldYY);
            // The ground's displacement by the release, against the
            // tractions' in the same module.
            const std::vector<std::vector<double>> stored_u = ground_displacements(study);
            ASSERT_EQ(stored_u.size(), run.line ? 1u : 4u);
            std::vector<double> u = stored_u.back();
            if (!run.line)
                for (size_t i = 0; i < before.size(); ++i) u[i] -= before[i];
            if (sol) reference = u;
            double largest = 0.0;
            for (double v : reference) largest = std::max(largest, std::fabs(v));
            ASSERT_GT(largest, 0.0);
            ASSERT_EQ(u.size(), reference.size());
            for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i], reference[i], 1e-5 * largest) << "value " << i;
            keep_on_failure(study);
        }
        keep_on_failure(field);
    }
}

// The quarter plate turned by 35 degrees, its rollers in node frames along
// the turned symmetry planes.  EXC takes the forces that the reaction file
// holds, in the frames of those nodes: in the case's global axes they are
// DEC's, node by node, and their sums in the plate's axes are
// (sigma_xx a, sigma_yy a).
TEST(ExcavationRuns, ReleasedForcesOfAHoleAtTurnedRollersInNodeFrames) {
    HolePlate plate(5, 7);
    plate.turn = 35.0;
    const Study field = run_voran(plate.field());
    ASSERT_EQ(field.exit_status, 0) << field.screen;
    const StudyFiles stored{{"state.stk", field.read("state.stk")}, {"reac.rea", field.read("reac.rea")}};
    const std::string arc = HolePlate::faces(plate.arc);
    const double c = std::cos(plate.turn * std::numbers::pi / 180), s = std::sin(plate.turn * std::numbers::pi / 180);
    NodeVector dec;
    for (const std::string &load : {"DEC\n" + arc + "1 -2\n0\nstate.stk\n", "EXC\n" + arc + "1 -2\nreac.rea\n"}) {
        SCOPED_TRACE(load.substr(0, 3));
        const Study study = run_voran_with(plate.released(load), stored);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<NodeVector> printed = read_total_load_vectors(study.read("etude_calc.list"));
        ASSERT_FALSE(printed.empty());
        const NodeVector &forces = printed.back();
        if (dec.empty()) dec = forces;
        double sum[2] = {0.0, 0.0};
        for (const auto &[n, f] : forces) {
            sum[0] += c * f.first + s * f.second;
            sum[1] += -s * f.first + c * f.second;
            const std::pair<double, double> d = dec.count(n) ? dec.at(n) : std::make_pair(0.0, 0.0);
            EXPECT_NEAR(f.first, d.first, 1e-5 * -kFieldYY) << "node " << n;
            EXPECT_NEAR(f.second, d.second, 1e-5 * -kFieldYY) << "node " << n;
        }
        EXPECT_NEAR(sum[0], kFieldXX * kHoleA, 1e-4 * -kFieldXX);
        EXPECT_NEAR(sum[1], kFieldYY * kHoleA, 1e-4 * -kFieldYY);
        keep_on_failure(study);
    }
    keep_on_failure(field);
}

} // namespace
} // namespace voran::whole
