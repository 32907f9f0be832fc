// Whole LINE and LINH runs of 3D beams (family 4) against beam theory:
// cantilevers of 10 elements on a skew axis whose axis vector is not
// orthogonal to it, under tip forces along local axes 2 and 3 and a torque
// (deflections and twist, the moments of the listing's tables), every
// 2-node formulation against the same cantilever along X; a fixed-fixed
// beam under its own weight with its reactions and the sparse solvers; a
// multifibre cantilever with its fibre stresses and end forces and a given
// torsional inertia; the first bending resonance under LINH; the results
// file's scan and the Gmsh file; the stops of a bad axis vector.
// E = 210 GPa, nu = 0.3.  The nodal values are read from the 8-byte file of
// option CHO, the fibre stresses and reactions from the results file.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Vec3 = std::array<double, 3>;

constexpr double kE = 210.0e9, kNu = 0.3, kG = kE / (2 * (1 + kNu));
// A, Ar2, Ar3, IT, I2, I3 of the standard sections.
constexpr double kA = 0.01, kA2 = 0.008, kA3 = 0.006, kIt = 2e-5, kI2 = 3e-5, kI3 = 8e-5;

double dot(const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 unit(Vec3 a) {
    const double n = std::sqrt(dot(a, a));
    for (double &c : a) c /= n;
    return a;
}

// Local axes of a member along `axis` with the axis vector `v`.
struct Frame {
    Vec3 x, y, z;
    Frame(const Vec3 &axis, const Vec3 &v) : x(unit(axis)) {
        Vec3 w = v;
        const double h = dot(x, w);
        for (int d = 0; d < 3; ++d) w[d] -= h * x[d];
        y = unit(w);
        z = cross(x, y);
    }
    Vec3 local(const Vec3 &g) const { return {dot(x, g), dot(y, g), dot(z, g)}; }
    Vec3 global(const Vec3 &l) const {
        Vec3 g{};
        for (int d = 0; d < 3; ++d) g[d] = l[0] * x[d] + l[1] * y[d] + l[2] * z[d];
        return g;
    }
};

const Vec3 kSkew{1.0, 2.0, 2.0}, kOblique{0.8, -0.5, 0.9};

// Straight beams, each of its own group, from an origin along an axis.
struct Model {
    struct Beam {
        int group;
        Frame frame;
        std::vector<int> nodes; // in order along the beam
        std::vector<double> station;
        std::vector<int> elements;
    };
    std::vector<Vec3> x;
    std::vector<std::vector<int>> connectivity;
    std::vector<int> group_of;
    std::vector<std::string> groups; // the group records
    std::vector<Beam> beams;

    int node(const Vec3 &p) {
        x.push_back(p);
        return static_cast<int>(x.size());
    }

    // A beam of `count` 2-node elements, length l, in a new group.
    Beam &beam(const std::string &record, int count, const Vec3 &origin, const Vec3 &axis, const Vec3 &v, double l) {
        groups.push_back(record);
        Beam b{static_cast<int>(groups.size()), Frame(axis, v), {}, {}, {}};
        for (int k = 0; k <= count; ++k) {
            const double s = l * k / count;
            b.station.push_back(s);
            b.nodes.push_back(node({origin[0] + s * b.frame.x[0], origin[1] + s * b.frame.x[1],
                                    origin[2] + s * b.frame.x[2]}));
            if (k == 0) continue;
            connectivity.push_back({b.nodes[size_t(k - 1)], b.nodes[size_t(k)]});
            group_of.push_back(b.group);
            b.elements.push_back(static_cast<int>(connectivity.size()));
        }
        beams.push_back(b);
        return beams.back();
    }

    std::string coor_elem() const {
        std::ostringstream s;
        s << "COOR\n1 0\n" << x.size() << " 3\n";
        for (const Vec3 &p : x) s << real(p[0]) << ' ' << real(p[1]) << ' ' << real(p[2]) << '\n';
        std::vector<int> pnte{1}, nte;
        std::string types;
        for (const auto &c : connectivity) {
            nte.insert(nte.end(), c.begin(), c.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += "PT2\n";
        }
        s << "ELEM\n1 0\n" << connectivity.size() << ' ' << groups.size() << '\n'
          << ints(pnte) << ints(nte) << types << ints(group_of);
        for (size_t g = 0; g < groups.size(); ++g) s << "beams " << g + 1 << '\n' << groups[g] << '\n';
        return s.str();
    }
};

// A standard group record.
std::string standard_group(int imod, const Vec3 &v, double rho = 7850.0) {
    std::string s = std::to_string(imod) + "\n" + real(rho) + " " + real(kE) + " " + real(kNu);
    if (imod == 2) s += " " + real(kE);
    for (double value : {kA, kA2, kA3, kIt, kI2, kI3, 0.0, 0.0, 0.0, 0.0}) s += " " + real(value);
    return s + " " + real(v[0]) + " " + real(v[1]) + " " + real(v[2]);
}

// A multifibre group: four fibres of area a at (+-h, +-h), one elastic law.
std::string multifibre_group(double a, double h, double vitors, const Vec3 &v) {
    std::string s = "5\n4\n1\n1\n7850. " + real(kE) + " " + real(kNu) + "\n0. 0. " + real(vitors) + "\n";
    for (double y : {h, -h})
        for (double z : {h, -h}) s += real(a) + " " + real(y) + " " + real(z) + " 1\n";
    return s + real(v[0]) + " " + real(v[1]) + " " + real(v[2]);
}

// IMP or SOL blocks: one list per rank with its values, then 0.
std::string by_rank(const std::map<int, std::array<double, 6>> &values) {
    std::string s;
    for (int rank = 1; rank <= 6; ++rank) {
        std::vector<int> list{static_cast<int>(values.size())};
        std::string v;
        for (const auto &[n, x] : values) {
            list.push_back(n);
            v += real(x[size_t(rank - 1)]) + "\n";
        }
        s += "2\n" + ints(list) + std::to_string(rank) + "\n" + v;
    }
    return s + "0\n";
}

// Node n's six values of a CHO vector.
std::array<double, 6> at_node(const std::vector<double> &u, int n) {
    std::array<double, 6> v{};
    for (size_t k = 0; k < 6; ++k) v[k] = u.at(6 * size_t(n - 1) + k);
    return v;
}

// The translation (first) or rotation of node values, in local axes.
Vec3 local_part(const Frame &f, const std::array<double, 6> &v, bool rotation) {
    const size_t o = rotation ? 3 : 0;
    return f.local({v[o], v[o + 1], v[o + 2]});
}

// The rows of the complementary-result tables of the listing, by element:
// the force table's row, then the moment table's row.
std::map<int, std::vector<std::vector<double>>> result_rows(const std::string &listing) {
    std::map<int, std::vector<std::vector<double>>> rows;
    size_t at = 0;
    const std::string banner = "COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP";
    while ((at = listing.find(banner, at)) != std::string::npos) {
        size_t end = listing.find(banner, at + 1);
        const size_t reactions = listing.find("REACTION", at);
        if (reactions < end) end = reactions;
        std::istringstream in(listing.substr(at, end == std::string::npos ? std::string::npos : end - at));
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::vector<std::string> t;
            for (std::string s; w >> s;) t.push_back(s);
            if (t.size() != 7 && t.size() != 10) continue;
            try {
                size_t used = 0;
                const int e = std::stoi(t[0], &used);
                if (used != t[0].size()) continue;
                std::vector<double> v;
                for (size_t k = 1; k < t.size(); ++k) v.push_back(std::stod(t[k]));
                rows[e].push_back(v);
            } catch (...) {
                continue;
            }
        }
        at += banner.size();
    }
    return rows;
}

const std::string kCho = "CHO\n2\nu.cho\n";

// ---------------------------------------------------------- cantilevers

// Every 2-node formulation on the skew axis and along X, clamped at the
// origin, loaded at the tip by P2, P3 along local axes 2, 3 and a torque T.
TEST(SpaceBeamRuns, CantileversOnASkewAxis) {
    const int imods[] = {1, 2, 11, 12, 13, 14, 15, 16};
    const double l = 4.0, p2 = 1.0e4, p3 = -6.0e3, t = 2.0e3;
    Model m;
    std::map<int, std::array<double, 6>> clamped, loads;
    int k = 0;
    for (int imod : imods)
        for (bool skew : {true, false}) {
            const Vec3 axis = skew ? kSkew : Vec3{1, 0, 0}, v = skew ? kOblique : Vec3{0, 1, 0};
            Model::Beam &b = m.beam(standard_group(imod, v), 10, {0.0, 0.0, 10.0 * k++}, axis, v, l);
            clamped[b.nodes.front()] = {};
            const Vec3 f = b.frame.global({0, p2, p3}), c = b.frame.global({t, 0, 0});
            loads[b.nodes.back()] = {f[0], f[1], f[2], c[0], c[1], c[2]};
        }
    const std::string data = "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped) + "CHAR\n1\nSOL\n0\n" +
                             by_rank(loads) + "IMPR\n2 2\nLINE\n1\n0 0\n" + kCho + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), 6 * m.x.size());

    const double bend2 = p2 * l * l * l / (3 * kE * kI3), bend3 = p3 * l * l * l / (3 * kE * kI2);
    const double shear2 = p2 * l / (kG * kA2), shear3 = p3 * l / (kG * kA3), twist = t * l / (kG * kIt);
    for (size_t i = 0; i < 8; ++i) {
        const Model::Beam &skew = m.beams[2 * i], &along = m.beams[2 * i + 1];
        const std::array<double, 6> tip = at_node(u, skew.nodes.back()), tip_x = at_node(u, along.nodes.back());
        const Vec3 d = local_part(skew.frame, tip, false), r = local_part(skew.frame, tip, true);
        const Vec3 dx = local_part(along.frame, tip_x, false), rx = local_part(along.frame, tip_x, true);
        const std::string name = "IMOD " + std::to_string(imods[i]);
        // The turned model gives the turned answers.
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(d[c], dx[c], 1e-9 * std::fabs(bend2)) << name << " displacement " << c;
            EXPECT_NEAR(r[c], rx[c], 1e-9 * std::fabs(twist)) << name << " rotation " << c;
        }
        const int imod = imods[i];
        const bool classical = imod == 1 || imod == 2 || imod == 11, euler = imod == 12;
        if (!classical && !euler && imod != 14) continue;
        const double w2 = bend2 + (euler ? 0.0 : shear2), w3 = bend3 + (euler ? 0.0 : shear3);
        EXPECT_NEAR(d[1], w2, 1e-6 * std::fabs(w2)) << name;
        EXPECT_NEAR(d[2], w3, 1e-6 * std::fabs(w3)) << name;
        EXPECT_NEAR(d[0], 0.0, 1e-9 * std::fabs(w2)) << name;
        EXPECT_NEAR(r[0], twist, 1e-6 * twist) << name;
    }
    // The moments of the listing: |M1| = T, |M2| = P3 (L - x), |M3| = P2 (L - x)
    // at the element ends (4 significant digits).
    const auto rows = result_rows(study.read("etude_calc.list"));
    for (size_t i : {0, 6}) { // IMOD 1 and 12 on the skew axis
        const Model::Beam &b = m.beams[i];
        for (size_t e = 0; e < b.elements.size(); ++e) {
            ASSERT_EQ(rows.count(b.elements[e]), 1u);
            const std::vector<std::vector<double>> &r = rows.at(b.elements[e]);
            ASSERT_EQ(r.size(), 2u);
            const double ends[2] = {b.station[e], b.station[e + 1]};
            for (int end = 0; end < 2; ++end) {
                const double lever = l - ends[end];
                EXPECT_NEAR(std::fabs(r[1][size_t(end)]), t, 1e-3 * t);
                EXPECT_NEAR(std::fabs(r[1][size_t(3 + end)]), std::fabs(p3) * lever, 1e-3 * std::fabs(p3) * l + 1e-6);
                EXPECT_NEAR(std::fabs(r[1][size_t(6 + end)]), p2 * lever, 1e-3 * p2 * l);
                EXPECT_NEAR(std::fabs(r[0][size_t(3 + end)]), p2, 1e-3 * p2);
            }
        }
    }
    keep_on_failure(study);
}

// ------------------------------------------------------------ self weight

// A fixed-fixed horizontal beam of 8 elements under its own weight q = rho
// A (the density is the unit weight), loaded in the plane of its axis 2:
// midspan deflection q L^4 / (384 E I3), reactions q L / 2 and q L^2 / 12;
// the multifrontal solver and PARDISO give the skyline displacements.
TEST(SpaceBeamRuns, FixedFixedBeamUnderItsOwnWeight) {
    const double l = 6.0, rho = 2.5e4, q = rho * kA;
    // The axis vector leans on the beam; its normal part is vertical.
    const Vec3 axis{1.0, 1.0, 0.0}, v{0.3, 0.3, 1.0};
    Model m;
    Model::Beam &b = m.beam(standard_group(12, v, rho), 8, {1.0, 2.0, 0.5}, axis, v, l);
    const std::map<int, std::array<double, 6>> fixed{{b.nodes.front(), {}}, {b.nodes.back(), {}}};
    const std::string head = "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(fixed) + "CHAR\n1\nPOI\n";
    const Study study = run_voran(head + "IMPR\n2 2\nLINE\n1\n0 0\n" + kCho + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), 6 * m.x.size());
    const Frame &f = b.frame;
    ASSERT_NEAR(f.y[2], 1.0, 1e-15);
    const double qy = -q, ei = kE * kI3;
    for (size_t j = 0; j < b.nodes.size(); ++j) {
        const double x = b.station[j];
        const Vec3 d = local_part(f, at_node(u, b.nodes[j]), false);
        const double want = qy * x * x * (l - x) * (l - x) / (24 * ei);
        EXPECT_NEAR(d[1], want, 1e-6 * std::fabs(qy) * l * l * l * l / (384 * ei)) << x;
    }
    const Vec3 mid = local_part(f, at_node(u, b.nodes[4]), false);
    EXPECT_NEAR(mid[1], qy * l * l * l * l / (384 * ei), 1e-6 * std::fabs(mid[1]));
    // Reactions: q L / 2 upwards, q L^2 / 12 about the horizontal normal.
    const Rsv4File r = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_FALSE(r.sets.empty());
    const Rsv4Block *reactions = r.sets.front().find("NodesByList", 0, "3D Reactions with moments");
    ASSERT_NE(reactions, nullptr);
    ASSERT_EQ(reactions->nodes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const float *rv = &reactions->values[6 * i];
        EXPECT_NEAR(rv[2], q * l / 2, 1e-6 * q * l);
        EXPECT_NEAR(rv[0], 0.0, 1e-6 * q * l);
        EXPECT_NEAR(rv[1], 0.0, 1e-6 * q * l);
        const Vec3 moment = f.local({rv[3], rv[4], rv[5]});
        EXPECT_NEAR(std::fabs(moment[2]), q * l * l / 12, 1e-6 * q * l * l);
    }
    for (const char *option : {"MUL\n1 0\n", "PAR\n"}) {
        const Study sparse = run_voran(head + "LINE\n1\n0 0\n" + option + kCho + "STOP\n");
        ASSERT_EQ(sparse.exit_status, 0) << option << sparse.screen;
        const std::vector<double> us = cho_nodal_vector(sparse.read("u.cho"));
        ASSERT_EQ(us.size(), u.size()) << option;
        double largest = 0.0;
        for (double value : u) largest = std::max(largest, std::fabs(value));
        for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(us[i], u[i], 1e-10 * largest) << option << " " << i;
        keep_on_failure(sparse);
    }
    keep_on_failure(study);
}

// ------------------------------------------------------------- multifibre

// A multifibre cantilever of four elastic fibres of area a at (+-h, +-h):
// the tip deflection P L^3 / (3 E I) with I = 4 a h^2, the root fibre
// stresses -+P L h / I, the end forces of the multifibre table; with a
// torsional inertia J given, the twist T L / (G J).  The results file holds
// the end forces and the fibres, its scan lists them, and the Gmsh file
// the displacements and rotations.
TEST(SpaceBeamRuns, MultifibreCantilever) {
    const double l = 3.0, a = 2.5e-3, h = 0.05, i = 4 * a * h * h, j = 7e-5, p = 2.0e4, t = 5.0e3;
    Model m;
    const Model::Beam bend = m.beam(multifibre_group(a, h, 0.0, kOblique), 4, {0, 0, 0}, kSkew, kOblique, l);
    const Model::Beam twist = m.beam(multifibre_group(a, h, j, kOblique), 4, {0, 0, 5}, kSkew, kOblique, l);
    std::map<int, std::array<double, 6>> clamped, loads;
    clamped[bend.nodes.front()] = clamped[twist.nodes.front()] = {};
    const Vec3 force = bend.frame.global({0, p, 0}), torque = twist.frame.global({t, 0, 0});
    loads[bend.nodes.back()] = {force[0], force[1], force[2], 0, 0, 0};
    loads[twist.nodes.back()] = {0, 0, 0, torque[0], torque[1], torque[2]};
    const std::string data = "EXEC\nEXPO\n1\nGEFI\n0 2\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped) +
                             "CHAR\n1\nSOL\n0\n" + by_rank(loads) + "IMPR\n2 2\nLINE\n1\n0 0\n" + kCho + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    const double deflection = p * l * l * l / (3 * kE * i);
    const Vec3 d = local_part(bend.frame, at_node(u, bend.nodes.back()), false);
    EXPECT_NEAR(d[1], deflection, 1e-8 * deflection);
    EXPECT_NEAR(d[2], 0.0, 1e-8 * deflection);
    const Vec3 r = local_part(twist.frame, at_node(u, twist.nodes.back()), true);
    EXPECT_NEAR(r[0], t * l / (kG * j), 1e-8 * t * l / (kG * j));

    // The listing's tables: two columns (node 1, node 2) per quantity.
    const auto rows = result_rows(study.read("etude_calc.list"));
    const std::vector<std::vector<double>> &root = rows.at(bend.elements.front());
    ASSERT_EQ(root.size(), 2u);
    ASSERT_EQ(root[0].size(), 6u);
    EXPECT_NEAR(root[0][2], p, 1e-3 * p);              // T2 at node 1
    EXPECT_NEAR(root[1][4], p * l, 1e-3 * p * l);      // M3 at node 1
    EXPECT_NEAR(root[1][5], p * 0.75 * l, 1e-3 * p * l); // M3 at node 2
    EXPECT_NEAR(root[0][0], 0.0, 1e-3 * p);            // N

    // The results file: the end forces (W 3 to 8 at node 1) and the fibres,
    // sigma = -M3 y / I at the root.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    const Rsv4Block *forces = f.sets[0].find("ElementsByGroup", 1, "3D Beam Force results");
    const Rsv4Block *fibres = f.sets[0].find("ElementsByGroup", 1, "3D Beam Fibers results");
    ASSERT_NE(forces, nullptr);
    ASSERT_NE(fibres, nullptr);
    EXPECT_EQ(forces->values[0], 0.0f);
    EXPECT_EQ(forces->values[1], 1.0f);
    EXPECT_NEAR(forces->values[7], p * l, 1e-5 * p * l);
    const double sigma = p * l * h / i;
    const double y[4] = {h, h, -h, -h};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(fibres->values[size_t(6 * k)], -sigma * y[k] / h, 1e-5 * sigma) << k;
    const std::string listing = study.read("etude_calc.list");
    const size_t scan = listing.find("VERIFICATION .rsv4");
    ASSERT_NE(scan, std::string::npos);
    for (const char *title : {"3D Displacements with rotation", "3D Beam Force results", "3D Beam Fibers results"})
        EXPECT_NE(listing.find(title, scan), std::string::npos) << title;
    const std::string msh = study.read("etude_calc.msh");
    for (const char *field : {"\"(1)_u\"", "\"(1)_w\"", "\"(1)_rx\"", "\"(1)_rz\"", "\"(1)_mz\"", "\"(1)_sxx_1\""})
        EXPECT_NE(msh.find(field), std::string::npos) << field;
    keep_on_failure(study);
}

// The standard groups' element blocks are listed by the scan too.
TEST(SpaceBeamRuns, ResultsFileOfStandardGroups) {
    Model m;
    Model::Beam &b = m.beam(standard_group(1, kOblique), 3, {0, 0, 0}, kSkew, kOblique, 2.0);
    const Vec3 f = b.frame.global({0, 1e3, 0});
    const std::map<int, std::array<double, 6>> clamped{{b.nodes.front(), {}}},
        loads{{b.nodes.back(), {f[0], f[1], f[2], 0, 0, 0}}};
    const Study study = run_voran("EXEC\nEXPO\n1\nGEFI\n0 2\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped) +
                                  "CHAR\n1\nSOL\n0\n" + by_rank(loads) + "LINE\n1\n0 0\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File r = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_EQ(r.sets.size(), 1u);
    const Rsv4Block *forces = r.sets[0].find("ElementsByGroup", 1, "3D Beam Force results");
    ASSERT_NE(forces, nullptr);
    EXPECT_EQ(forces->count(), 3);
    // Per element 0, 1 and its 18 values: M3 at node 1 of the root element.
    EXPECT_NEAR(forces->values[2 + 5], 1e3 * 2.0, 1e-3);
    EXPECT_NE(study.read("etude_calc.list").find("3D Beam Force results"), std::string::npos);
    const std::string msh = study.read("etude_calc.msh");
    for (const char *field : {"\"(1)_v\"", "\"(1)_ry\""}) EXPECT_NE(msh.find(field), std::string::npos) << field;
    keep_on_failure(study);
}

// --------------------------------------------------------------- LINH

// The IMOD-12 cantilever of 20 elements under a harmonic tip force: the tip
// deflection changes sign across omega1 = 1.8751^2 sqrt(E I / (rho A L^4)).
TEST(SpaceBeamRuns, FirstBendingResonance) {
    const double l = 5.0, rho = 7850.0, p = 1.0e3;
    Model m;
    Model::Beam &b = m.beam(standard_group(12, kOblique, rho), 20, {0, 0, 0}, kSkew, kOblique, l);
    const Vec3 f = b.frame.global({0, p, 0});
    const std::map<int, std::array<double, 6>> clamped{{b.nodes.front(), {}}},
        loads{{b.nodes.back(), {f[0], f[1], f[2], 0, 0, 0}}};
    const double omega1 = 1.8751 * 1.8751 * std::sqrt(kE * kI3 / (rho * kA * l * l * l * l));
    double tip[2] = {0, 0};
    int k = 0;
    for (double ratio : {0.99, 1.01}) {
        std::ostringstream linh;
        linh.precision(17);
        linh << "LINH\n1\n" << ratio * omega1 << '\n';
        const Study study = run_voran("EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped) +
                                      "CHAR\n1\nSOL\n0\n" + by_rank(loads) + "IMPR\n2 2\n" + linh.str() + "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto cases = read_listing_cases(study.read("etude_calc.list"), 6);
        ASSERT_EQ(cases.size(), 1u);
        const std::vector<double> &v = cases[0].displacements.at(b.nodes.back());
        tip[k++] = b.frame.local({v[0], v[1], v[2]})[1];
        keep_on_failure(study);
    }
    const double statics = p * l * l * l / (3 * kE * kI3);
    EXPECT_GT(tip[0], 10 * statics);
    EXPECT_LT(tip[1], -10 * statics);
}

// ------------------------------------------------------------------ stops

TEST(SpaceBeamRuns, BadAxisVectorsStop) {
    // Along the beam: the run stops at the first stiffness with the text of
    // the local axes and the status of an incorrect value; a null vector
    // when the group is read (message 127).
    for (const bool along : {true, false}) {
        Model m;
        const Vec3 v = along ? Vec3{2, 4, 4} : Vec3{0, 0, 0};
        m.beam(standard_group(12, v), 2, {0, 0, 0}, kSkew, {0, 1, 0}, 3.0);
        const Study study = run_voran("EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" +
                                      by_rank({{1, std::array<double, 6>{}}}) + "CHAR\n1\nPOI\nLINE\n1\n0 0\nSTOP\n");
        EXPECT_EQ(study.exit_status, 1);
        if (along) {
            EXPECT_NE(study.screen.find(") confondu avec\n          l'axe de la poutre de coordonnees :"),
                      std::string::npos)
                << study.screen;
            EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
        } else {
            EXPECT_NE(study.read("etude_calc.mesg").find("127"), std::string::npos);
            EXPECT_NE(study.read("etude_calc.list").find("direction of first principal inertia direction / group no 1"),
                      std::string::npos);
        }
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
