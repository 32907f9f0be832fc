// Whole LINE runs of plane beams (family 3) against the beam formulas:
// cantilevers under a tip load for every formulation, each along its own
// direction, with 1, 2 and 4 elements (4, 8 and 16 for the linear
// interpolations, which converge), and fixed-fixed beams under a uniform
// load given as a pressure (PUR) or by its components (FOS), straight and
// turned by 30 degrees, with 1 to 4 elements.  E = 210 GPa, nu = 0.3, a
// 0.2 x 0.4 m section.  The nodal values are read from the 8-byte file of
// option CHO, the internal forces and reactions from the results file and
// the listing.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 210.0e9, kNu = 0.3, kG = kE / (2 * (1 + kNu));
constexpr double kA = 0.08, kI = 0.2 * 0.4 * 0.4 * 0.4 / 12, kAr = kA * 5.0 / 6.0;

// A model of straight beams, each from its own origin along its own angle.
struct Model {
    struct Element {
        std::string type;
        std::vector<int> nodes; // ends first, then the middle node
        int group;
        double x1, x2;          // stations of the ends along the beam
    };
    struct Beam {
        int group;
        double angle;
        std::vector<int> nodes;      // in order along the beam
        std::vector<double> station; // their distance from the beam's origin
        std::vector<int> elements;
    };
    std::vector<std::array<double, 2>> xy;
    std::vector<Element> elements;
    std::vector<Beam> beams;
    std::vector<std::string> groups; // the group records

    int node(double x, double y) {
        xy.push_back({x, y});
        return static_cast<int>(xy.size());
    }

    // A beam of `count` elements of `inel` nodes, length l.
    Beam &beam(int group, int inel, int count, std::array<double, 2> origin, double angle, double l) {
        Beam b{group, angle, {}, {}, {}};
        const double c = std::cos(angle), s = std::sin(angle);
        auto at = [&](double x) {
            b.station.push_back(x);
            b.nodes.push_back(node(origin[0] + x * c, origin[1] + x * s));
            return b.nodes.back();
        };
        int previous = at(0.0);
        for (int k = 1; k <= count; ++k) {
            const double x1 = l * (k - 1) / count, x2 = l * k / count;
            int middle = 0;
            if (inel == 3) middle = at((x1 + x2) / 2);
            const int next = at(x2);
            elements.push_back({inel == 2 ? "PB2" : "PB3", inel == 2 ? std::vector<int>{previous, next}
                                                                     : std::vector<int>{previous, next, middle},
                                group, x1, x2});
            b.elements.push_back(static_cast<int>(elements.size()));
            previous = next;
        }
        beams.push_back(b);
        return beams.back();
    }

    std::string coor_elem() const {
        std::string s = "COOR\n1 0\n" + std::to_string(xy.size()) + " 2\n";
        for (const auto &p : xy) s += real(p[0]) + " " + real(p[1]) + "\n";
        std::vector<int> pnte{1}, nte, group_of;
        std::string types;
        for (const Element &e : elements) {
            nte.insert(nte.end(), e.nodes.begin(), e.nodes.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += e.type + "\n";
            group_of.push_back(e.group);
        }
        s += "ELEM\n1 0\n" + std::to_string(elements.size()) + " " + std::to_string(groups.size()) + "\n" +
             ints(pnte) + ints(nte) + types + ints(group_of);
        for (size_t g = 0; g < groups.size(); ++g) s += "beams " + std::to_string(g + 1) + "\n" + groups[g] + "\n";
        return s;
    }
};

// IMPor SOL blocks: one explicit list per rank with its values, then 0.
std::string by_rank(const std::map<int, std::array<double, 3>> &values, const std::vector<int> &ranks) {
    std::string s;
    for (int rank : ranks) {
        std::vector<int> list{static_cast<int>(values.size())};
        std::string v;
        for (const auto &[n, x] : values) {
            list.push_back(n);
            v += real(x[static_cast<size_t>(rank - 1)]) + "\n";
        }
        s += "2\n" + ints(list) + std::to_string(rank) + "\n" + v;
    }
    return s + "0\n";
}

const char *const kRun = "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\ncho.bin\nSTOP\n";

std::string group_record(int imod, double ar) {
    std::string extra = imod == 2 ? " " + real(kE) : "";
    return std::to_string(imod) + " 0. " + real(kE) + " " + real(kNu) + extra + " " + real(kA) + " " + real(ar) + " " +
           real(kI) + " 0.";
}

// The 9 stored values (N, T, M at node 1, node 2, middle) of every element
// of the results file's first set, by element number.
std::map<int, std::vector<float>> element_values(const Study &study, const Model &m) {
    std::map<int, std::vector<float>> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    if (f.sets.empty()) return out;
    for (size_t g = 1; g <= m.groups.size(); ++g) {
        const Rsv4Block *b = f.sets.front().find("ElementsByGroup", static_cast<int>(g));
        if (b == nullptr) {
            ADD_FAILURE() << "no element block for group " << g;
            continue;
        }
        size_t k = 0;
        for (size_t e = 1; e <= m.elements.size(); ++e) {
            if (m.elements[e - 1].group != static_cast<int>(g)) continue;
            // Each beam's share: 0.0, 1.0, then its 9 values.
            const auto first = b->values.begin() + static_cast<long>(11 * k);
            EXPECT_EQ(first[0], 0.0f);
            EXPECT_EQ(first[1], 1.0f);
            out[static_cast<int>(e)] = std::vector<float>(first + 2, first + 11);
            ++k;
        }
    }
    return out;
}

// ------------------------------------------------------------- cantilevers

struct Cantilever {
    const char *name;
    int inel, imod;
    double ar;
    int counts[3];
    enum Expect { Timoshenko, EulerBernoulli, Converging } expect;
    // The recovery gives T = P, and M = P (L - x), at every station.
    bool exact_shear, exact_moment;
};

// Models 14 and 114 recover T with the shear rigidity of their stiffness,
// G Ar phi / (1 + phi); the 3-node and combined models of constant moment
// give its mean.
const Cantilever kCantilevers[] = {
    {"PB2Imod1", 2, 1, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, true},
    {"PB2Imod2", 2, 2, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, true},
    {"PB2Imod11", 2, 11, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, true},
    {"PB2Imod14", 2, 14, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, false},
    {"PB3Imod11", 3, 11, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, false},
    {"PB3Imod101", 3, 101, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, false},
    {"PB3Imod111", 3, 111, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, true},
    {"PB3Imod114", 3, 114, kAr, {1, 2, 4}, Cantilever::Timoshenko, true, false},
    {"PB2Imod12", 2, 12, kAr, {1, 2, 4}, Cantilever::EulerBernoulli, true, true},
    {"PB3Imod12", 3, 12, kAr, {1, 2, 4}, Cantilever::EulerBernoulli, true, false},
    {"PB2Imod1WithoutShear", 2, 1, 0.0, {1, 2, 4}, Cantilever::EulerBernoulli, true, true},
    {"PB2Imod13", 2, 13, kAr, {4, 8, 16}, Cantilever::Converging, false, false},
    {"PB2Imod16", 2, 16, kAr, {4, 8, 16}, Cantilever::Converging, false, false},
    {"PB3Imod16", 3, 16, kAr, {4, 8, 16}, Cantilever::Converging, false, false},
};

// Every formulation in one run: group k holds the three cantilevers of
// formulation k, each along its own direction, clamped at its origin and
// loaded at its tip by P across its axis.
TEST(PlaneBeamRuns, CantileversUnderATipLoad) {
    const double l = 4.0, p = 1.0e4;
    Model m;
    std::map<int, std::array<double, 3>> clamped, loads;
    int k = 0;
    for (const Cantilever &c : kCantilevers) {
        m.groups.push_back(group_record(c.imod, c.ar));
        for (int count : c.counts) {
            const double angle = 0.37 * k;
            Model::Beam &b = m.beam(static_cast<int>(m.groups.size()), c.inel, count, {20.0 * k, 0.0}, angle, l);
            clamped[b.nodes.front()] = {0, 0, 0};
            loads[b.nodes.back()] = {-p * std::sin(angle), p * std::cos(angle), 0};
            ++k;
        }
    }
    const std::string data =
        "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped, {1, 2, 3}) + "CHAR\n1\nSOL\n0\n" +
        by_rank(loads, {1, 2}) + kRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
    ASSERT_EQ(u.size(), 3 * m.xy.size());
    const std::map<int, std::vector<float>> forces = element_values(study, m);

    const double bending = p * l * l * l / (3 * kE * kI), rotation = p * l * l / (2 * kE * kI);
    size_t beam = 0;
    for (const Cantilever &c : kCantilevers) {
        const double exact = bending + (c.expect == Cantilever::EulerBernoulli ? 0.0 : p * l / (kG * c.ar));
        double previous_error = 1.0;
        for (int count : c.counts) {
            const Model::Beam &b = m.beams[beam++];
            const size_t tip = static_cast<size_t>(b.nodes.back() - 1);
            const double deflection = -std::sin(b.angle) * u[3 * tip] + std::cos(b.angle) * u[3 * tip + 1];
            const double along = std::cos(b.angle) * u[3 * tip] + std::sin(b.angle) * u[3 * tip + 1];
            EXPECT_NEAR(along, 0.0, 1e-8 * exact) << c.name << " " << count;
            if (c.expect == Cantilever::Converging) {
                const double error = std::fabs(deflection - exact) / exact;
                EXPECT_LT(error, previous_error) << c.name << " " << count;
                previous_error = error;
                if (count == 16) {
                    EXPECT_LT(error, 0.01) << c.name;
                }
                continue;
            }
            EXPECT_NEAR(deflection, exact, 1e-8 * exact) << c.name << " " << count;
            EXPECT_NEAR(u[3 * tip + 2], rotation, 1e-8 * rotation) << c.name << " " << count;
            // Internal forces at node 1, node 2 and the middle of every
            // element: N = 0, T = P, M = P (L - x).
            for (int e : b.elements) {
                const Model::Element &el = m.elements[static_cast<size_t>(e - 1)];
                const std::vector<float> &s = forces.at(e);
                const double x[3] = {el.x1, el.x2, (el.x1 + el.x2) / 2};
                for (int point = 0; point < 3; ++point) {
                    EXPECT_NEAR(s[static_cast<size_t>(3 * point)], 0.0, 1e-5 * p) << c.name << " element " << e;
                    if (c.exact_shear) {
                        EXPECT_NEAR(s[static_cast<size_t>(3 * point + 1)], p, 1e-5 * p) << c.name << " element " << e;
                    }
                    if (c.exact_moment) {
                        EXPECT_NEAR(s[static_cast<size_t>(3 * point + 2)], p * (l - x[point]), 1e-5 * p * l)
                            << c.name << " element " << e << " point " << point;
                    }
                }
            }
        }
    }
    // The listing's table of the first group: element 1 (one element), its
    // tip moment (columns 76 to 86) 0 to rounding.
    const std::string listing = study.read("etude_calc.list");
    const std::string head = "       1    0.000E+00  0.000E+00  0.000E+00      1.000E+04  1.000E+04  1.000E+04      "
                             "4.000E+04 ";
    const size_t at = listing.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    EXPECT_LT(std::fabs(std::stod(line.substr(head.size(), 10))), 1e-6) << line;
    EXPECT_EQ(line.substr(head.size() + 10), "  2.000E+04") << line;
    keep_on_failure(study);
}

// --------------------------------------------------------- fixed-fixed beams

// Fixed-fixed beams of length 6 under 10 kN/m across their axis, without
// shear flexibility: every node takes the exact deflection and rotation,
// every station the exact moment and shear, every support 30 kN and 30 kN m.
TEST(PlaneBeamRuns, FixedFixedBeamsUnderAUniformLoad) {
    const double l = 6.0, q = 1.0e4;
    Model m;
    m.groups.push_back(group_record(1, 0.0));
    std::map<int, std::array<double, 3>> clamped;
    std::vector<int> pressure_faces, component_faces;
    std::string components;
    struct Case {
        bool pressure;
        double angle;
        int count;
    };
    std::vector<Case> cases;
    int k = 0;
    for (bool pressure : {true, false})
        for (double angle : {0.0, std::numbers::pi / 6})
            for (int count = 1; count <= 4; ++count) {
                Model::Beam &b = m.beam(1, 2, count, {0.0, 10.0 * k++}, angle, l);
                clamped[b.nodes.front()] = clamped[b.nodes.back()] = {0, 0, 0};
                cases.push_back({pressure, angle, count});
                for (size_t j = 0; j + 1 < b.nodes.size(); ++j) {
                    if (pressure) {
                        pressure_faces.insert(pressure_faces.end(), {b.nodes[j], b.nodes[j + 1]});
                    } else {
                        // By components, downwards across the beam; the odd
                        // faces run from the element's second node.
                        const int a = b.nodes[j], c = b.nodes[j + 1];
                        if (j % 2 == 0)
                            component_faces.insert(component_faces.end(), {a, c});
                        else
                            component_faces.insert(component_faces.end(), {c, a});
                        for (int node = 0; node < 2; ++node)
                            components += real(q * std::sin(angle)) + " " + real(-q * std::cos(angle)) + "\n";
                    }
                }
            }
    const std::string pur = "PUR\n" + std::to_string(pressure_faces.size() / 2) + " 2\n" + ints(pressure_faces) +
                            real(q) + "\n";
    const std::string fos =
        "FOS\n" + std::to_string(component_faces.size() / 2) + " 2\n" + ints(component_faces) + components;
    const std::string data = "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped, {1, 2, 3}) +
                             "CHAR\n1\n" + pur + fos + kRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
    ASSERT_EQ(u.size(), 3 * m.xy.size());
    const std::map<int, std::vector<float>> forces = element_values(study, m);

    const double ei = kE * kI, vmax = q * l * l * l * l / (384 * ei);
    EXPECT_NEAR(vmax, 1.5067e-4, 1e-8);
    auto v = [&](double x) { return -q * x * x * (l - x) * (l - x) / (24 * ei); };
    auto slope = [&](double x) { return -q * x * (l - x) * (l - 2 * x) / (12 * ei); };
    auto moment = [&](double x) { return -q * l * l / 12 + q * l * x / 2 - q * x * x / 2; };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Model::Beam &b = m.beams[i];
        const Case &c = cases[i];
        const std::string name = std::string(c.pressure ? "PUR" : "FOS") + (c.angle > 0 ? " turned" : "") + " with " +
                                 std::to_string(c.count) + " elements";
        for (size_t j = 0; j < b.nodes.size(); ++j) {
            const size_t n = static_cast<size_t>(b.nodes[j] - 1);
            const double x = b.station[j];
            const double across = -std::sin(b.angle) * u[3 * n] + std::cos(b.angle) * u[3 * n + 1];
            const double along = std::cos(b.angle) * u[3 * n] + std::sin(b.angle) * u[3 * n + 1];
            EXPECT_NEAR(across, v(x), 1e-8 * vmax) << name << " x = " << x;
            EXPECT_NEAR(along, 0.0, 1e-8 * vmax) << name << " x = " << x;
            EXPECT_NEAR(u[3 * n + 2], slope(x), 1e-8 * vmax) << name << " x = " << x;
            if (std::fabs(x - l / 2) < 1e-9) {
                EXPECT_NEAR(across, -vmax, 1e-8 * vmax) << name;
            }
        }
        for (int e : b.elements) {
            const Model::Element &el = m.elements[static_cast<size_t>(e - 1)];
            const std::vector<float> &s = forces.at(e);
            const double x[3] = {el.x1, el.x2, (el.x1 + el.x2) / 2};
            for (int point = 0; point < 3; ++point) {
                const double mx = moment(x[point]), tx = -(q * l / 2 - q * x[point]);
                EXPECT_NEAR(s[static_cast<size_t>(3 * point)], 0.0, 1e-5 * q * l) << name << " element " << e;
                EXPECT_NEAR(s[static_cast<size_t>(3 * point + 1)], tx, 1e-5 * q * l) << name << " element " << e;
                EXPECT_NEAR(s[static_cast<size_t>(3 * point + 2)], mx, 1e-5 * q * l * l)
                    << name << " element " << e << " point " << point;
            }
        }
    }
    // Reactions: q L / 2 = 30 kN across each beam at each end, q L^2 / 12.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_FALSE(f.sets.empty());
    const Rsv4Block *r = f.sets.front().find("NodesByList", 0, "2D Reactions with moment");
    ASSERT_NE(r, nullptr);
    std::map<int, std::array<double, 3>> reaction;
    for (size_t i = 0; i < r->nodes.size(); ++i)
        reaction[r->nodes[i]] = {r->values[3 * i], r->values[3 * i + 1], r->values[3 * i + 2]};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Model::Beam &b = m.beams[i];
        for (int end : {b.nodes.front(), b.nodes.back()}) {
            ASSERT_TRUE(reaction.count(end)) << end;
            const auto &rx = reaction.at(end);
            EXPECT_NEAR(-std::sin(b.angle) * rx[0] + std::cos(b.angle) * rx[1], q * l / 2, 1e-5 * q * l) << end;
            EXPECT_NEAR(std::cos(b.angle) * rx[0] + std::sin(b.angle) * rx[1], 0.0, 1e-5 * q * l) << end;
            EXPECT_NEAR(std::fabs(rx[2]), q * l * l / 12, 1e-5 * q * l * l) << end;
        }
    }
    // The listing prints the end moments of a one-element beam: -30 kN m.
    EXPECT_NE(study.read("etude_calc.list")
                  .find("       1    0.000E+00  0.000E+00  0.000E+00     -3.000E+04  3.000E+04  0.000E+00     "
                        "-3.000E+04 -3.000E+04  1.500E+04"),
              std::string::npos);
    keep_on_failure(study);
}

// ------------------------------------------------------------- frames

// The reactions of the first set of the results file, by node.
std::map<int, std::array<double, 3>> stored_reactions(const Study &study) {
    std::map<int, std::array<double, 3>> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_FALSE(f.sets.empty());
    if (f.sets.empty()) return out;
    const Rsv4Block *r = f.sets.front().find("NodesByList", 0, "2D Reactions with moment");
    EXPECT_NE(r, nullptr);
    if (r == nullptr) return out;
    for (size_t i = 0; i < r->nodes.size(); ++i)
        out[r->nodes[i]] = {r->values[3 * i], r->values[3 * i + 1], r->values[3 * i + 2]};
    return out;
}

// A propped cantilever (L = 4, P = 30 at mid-span) whose prop is a hinge:
// the beam's end node and a clamped node at the same place (the end of a
// clamped stub) tied in u and v by two RL2 relations.  The prop carries 5P/16 = 9.375 through the ties,
// the clamped end 11P/16 = 20.625 and 3PL/16 = 22.5: the reactions balance
// the load.
TEST(PlaneBeamRuns, ProppedCantileverWithATiedHingeBalancesItsLoad) {
    const double l = 4.0, p = 30.0;
    Model m;
    m.groups = {group_record(12, kAr), "1 1  1. -1.  1.E14", "2 2  1. -1.  1.E14"};
    const Model::Beam &b = m.beam(1, 2, 2, {0.0, 0.0}, 0.0, l);
    const int end = b.nodes.back(), mid = b.nodes[1], prop = m.node(l, 0.0), stub = m.node(l, -1.0);
    m.elements.push_back({"PB2", {prop, stub}, 1, 0.0, 1.0});
    for (int g : {2, 3}) m.elements.push_back({"RL2", {end, prop}, g, 0.0, 0.0});
    const std::map<int, std::array<double, 3>> clamped{
        {b.nodes.front(), {0, 0, 0}}, {prop, {0, 0, 0}}, {stub, {0, 0, 0}}};
    const std::string data = "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped, {1, 2, 3}) +
                             "CHAR\n1\nSOL\n0\n" + by_rank({{mid, {0, -p, 0}}}, {2}) + kRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto r = stored_reactions(study);
    ASSERT_TRUE(r.count(prop) && r.count(b.nodes.front()));
    EXPECT_NEAR(r.at(prop)[1], 5 * p / 16, 1e-5 * p);
    EXPECT_NEAR(r.at(prop)[0], 0.0, 1e-5 * p);
    EXPECT_NEAR(r.at(prop)[2], 0.0, 1e-5 * p * l);
    EXPECT_NEAR(r.at(b.nodes.front())[1], 11 * p / 16, 1e-5 * p);
    EXPECT_NEAR(r.at(b.nodes.front())[2], 3 * p * l / 16, 1e-5 * p * l);
    EXPECT_NEAR(r.at(prop)[1] + r.at(b.nodes.front())[1], p, 1e-5 * p);
    keep_on_failure(study);
}

// A cantilever (L = 2) whose centroid lies e off the line of its
// nodes, A e^2 = I / 4, pulled at its tip node by P = 100 along its axis:
// the bar of the centroids carries N = P and the couple P e bends it, tip
// deflection P e L^2 / (2 E I), rotation P e L / (E I), axial displacement
// P L / (E A) + e times the rotation (the stiffness method with rigid links
// from the nodes to the centroids).  Every formulation, 2 and 3 nodes, but
// those that lock in bending (15 with two nodes, 18 with three: exact
// integration of the shear of linear pieces of v and rotation).
TEST(PlaneBeamRuns, OffsetCentroidCantileverUnderAnAxialPull) {
    const double l = 2.0, p = 100.0, e = std::sqrt(kI / (4 * kA));
    const std::vector<std::array<int, 2>> formulations{{2, 1},  {2, 11}, {2, 12}, {2, 13},  {2, 14},
                                                       {2, 16}, {3, 11}, {3, 12}, {3, 15},  {3, 16},
                                                       {3, 17}, {3, 101}, {3, 112}, {3, 116}};
    Model m;
    std::map<int, std::array<double, 3>> clamped, loads;
    for (size_t k = 0; k < formulations.size(); ++k) {
        std::string record = group_record(formulations[k][1], kAr);
        record.replace(record.size() - 3, 3, " " + real(e));
        m.groups.push_back(record);
        const Model::Beam &b = m.beam(static_cast<int>(k + 1), formulations[k][0], 1, {0.0, 5.0 * k}, 0.0, l);
        clamped[b.nodes.front()] = {0, 0, 0};
        loads[b.nodes.back()] = {p, 0, 0};
    }
    const std::string data = "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank(clamped, {1, 2, 3}) +
                             "CHAR\n1\nSOL\n0\n" + by_rank(loads, {1, 2}) + kRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
    ASSERT_EQ(u.size(), 3 * m.xy.size());
    const std::map<int, std::vector<float>> forces = element_values(study, m);
    const double rotation = p * e * l / (kE * kI), deflection = p * e * l * l / (2 * kE * kI);
    const double stretch = p * l / (kE * kA) + e * rotation;
    for (size_t k = 0; k < formulations.size(); ++k) {
        const std::string name = "PB" + std::to_string(formulations[k][0]) + " IMOD " + std::to_string(formulations[k][1]);
        const size_t tip = static_cast<size_t>(m.beams[k].nodes.back() - 1);
        EXPECT_NEAR(std::fabs(u[3 * tip + 1]), deflection, 1e-6 * deflection) << name;
        EXPECT_NEAR(std::fabs(u[3 * tip + 2]), rotation, 1e-6 * rotation) << name;
        EXPECT_NEAR(u[3 * tip], stretch, 1e-6 * stretch) << name;
        const std::vector<float> &s = forces.at(m.beams[k].elements.front());
        for (int point = 0; point < 3; ++point)
            EXPECT_NEAR(s[static_cast<size_t>(3 * point)], p, 1e-4 * p) << name << " point " << point;
    }
    keep_on_failure(study);
}

// A second group on the same nodes with a negative area and inertia is
// refused as it is read, naming the group.
TEST(PlaneBeamRuns, NegativeSectionIsRefusedAsRead) {
    Model m;
    m.groups = {group_record(1, kAr), "1 0. " + real(kE) + " " + real(kNu) + " " + real(-kA) + " 0. " + real(-kI) + " 0."};
    const Model::Beam &b = m.beam(1, 2, 1, {0.0, 0.0}, 0.0, 3.0);
    m.elements.push_back({"PB2", {b.nodes[0], b.nodes[1]}, 2, 0.0, 3.0});
    const Study study = run_voran("EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" +
                                  by_rank({{b.nodes.front(), {0, 0, 0}}}, {1, 2, 3}) + kRun);
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find("SECTION = -8.00000E-02 incorrect value"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("READING PROPERTIES OF GROUP:       2"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find(" STOP in PREL03"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

// A beam whose end nodes coincide is refused as its group is read, with
// the status of an incorrect value.
TEST(PlaneBeamRuns, CoincidentEndNodesAreRefusedWithTheirStatus) {
    Model m;
    m.groups = {group_record(1, kAr)};
    const Model::Beam &b = m.beam(1, 2, 1, {0.0, 0.0}, 0.0, 3.0);
    const int twin = m.node(3.0, 0.0);
    m.elements.push_back({"PB2", {b.nodes.back(), twin}, 1, 3.0, 3.0});
    const Study study = run_voran("EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" +
                                  by_rank({{b.nodes.front(), {0, 0, 0}}}, {1, 2, 3}) + kRun);
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.screen.find("PROBABLE DATA ERROR / ELEMENT        2 (FAMILY 03 PBx): COINCIDENT NODES"),
              std::string::npos)
        << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), " 1001\n");
    keep_on_failure(study);
}

// With the Gmsh output on, a frame of PB3 beams goes to the file as lines of
// three nodes with its end and middle forces, after a run that ends well.
TEST(PlaneBeamRuns, ThreeNodeBeamsReachTheGmshFile) {
    Model m;
    m.groups = {group_record(12, kAr)};
    const Model::Beam &b = m.beam(1, 3, 2, {0.0, 0.0}, 0.0, 4.0);
    const std::string data = "EXEC\nEXPO\n1\nGEFI\n0 2\n" + m.coor_elem() + "COND\n1\nIMP\n" +
                             by_rank({{b.nodes.front(), {0, 0, 0}}}, {1, 2, 3}) + "CHAR\n1\nSOL\n0\n" +
                             by_rank({{b.nodes.back(), {0, -1.0e3, 0}}}, {2}) + kRun;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "    0\n");
    const std::string msh = study.read("etude_calc.msh");
    // "element number, type 8, 2 tags, group, element, then the nodes
    // (ends first, then the middle)".
    for (int e : b.elements) {
        const Model::Element &el = m.elements[static_cast<size_t>(e - 1)];
        std::ostringstream line;
        line << ' ' << std::setw(11) << e << ' ' << std::setw(11) << 8;
        const size_t at = msh.find(line.str());
        ASSERT_NE(at, std::string::npos) << msh.substr(0, 2000);
        std::istringstream row(msh.substr(at, msh.find('\n', at) - at));
        std::vector<int> v;
        for (int x; row >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 5u + 3u) << row.str();
        EXPECT_EQ(std::vector<int>(v.begin() + 5, v.end()), el.nodes) << row.str();
    }
    EXPECT_NE(msh.find("$ElementNodeData"), std::string::npos);
    keep_on_failure(study);
}

// ------------------------------------------------------------- under DUVU

// A cantilever of IMOD 4 (end moments bounded by MOMNTMAX = MOMNTMIN = Mp)
// along x, clamped at x = 0, its tip loaded across by the reference load
// Mp / L, which the DUVU factors scale.
std::string plastic_cantilever(int count, const std::string &duvu) {
    const double l = 4.0, mp = 1.0e5;
    Model m;
    m.groups.push_back("4 0. " + real(kE) + " " + real(kNu) + " " + real(mp) + " " + real(mp) + " " + real(kA) + " " +
                       real(kAr) + " " + real(kI) + " 0.");
    const Model::Beam &b = m.beam(1, 2, count, {0.0, 0.0}, 0.0, l);
    return "EXEC\n" + m.coor_elem() + "COND\n1\nIMP\n" + by_rank({{b.nodes.front(), {0, 0, 0}}}, {1, 2, 3}) +
           "CHAR\n1\nSOL\n0\n" + by_rank({{b.nodes.back(), {0, mp / l, 0}}}, {1, 2}) + "IMPR\n2 2\n" + duvu +
           "STOP\n";
}

// The values of `node` in the first table of nodal values of the listing.
std::vector<double> first_printed_values(const std::string &listing, int node) {
    const size_t at = listing.find("PARAMETERS VALUES");
    if (at == std::string::npos) return {};
    std::istringstream in(listing.substr(at));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (line.find("COMPLEMENTARY RESULTS") != std::string::npos) break;
        std::istringstream l(line);
        int n = 0;
        std::vector<double> v(3);
        while (l >> n >> v[0] >> v[1] >> v[2])
            if (n == node) return v;
    }
    return {};
}

std::string duvu(int imet, const std::string &factors) {
    return "DUVU\n1\n2 200 1.E-6\n" + std::to_string(imet) + "\n" + factors + "\n";
}

// The clamped moment reaches Mp at the load Mp / L: the cantilever carries
// 0.98 of it, elastic (tip deflection P L^3 / 3EI + P L / G Ar) and, a
// mechanism at 1.02, stops with message 200.
TEST(PlaneBeamDuvu, MomentBoundedCantileverCollapsesAtItsPlasticLoad) {
    const double l = 4.0, p = 0.98 * 1.0e5 / l;
    const double tip = p * l * l * l / (3 * kE * kI) + p * l / (kG * kAr);
    for (int count : {1, 3}) {
        const Study study = run_voran(plastic_cantilever(count, duvu(1, "0.98 1.02")));
        EXPECT_EQ(study.exit_status, 2) << study.screen;
        EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n") << count;
        const std::string listing = study.read("etude_calc.list");
        const std::vector<int> iterations = summary_iterations(listing);
        ASSERT_EQ(iterations.size(), 2u) << listing;
        EXPECT_LT(iterations[0], 200) << count;
        EXPECT_GE(iterations[1], 200) << count;
        const std::vector<double> u = first_printed_values(listing, count + 1);
        ASSERT_EQ(u.size(), 3u) << listing;
        EXPECT_NEAR(u[1], tip, 1e-6 * tip) << count;
        keep_on_failure(study);
    }
}

// The tangent method is not available to plane beams: the run stops at the
// first one.
TEST(PlaneBeamDuvu, TangentMethodStopsAtTheFirstBeam) {
    const Study study = run_voran(plastic_cantilever(1, duvu(2, "0.5 0.98")));
    EXPECT_NE(study.exit_status, 0);
    EXPECT_EQ(study.read("etude_calc.mesg"), " 9999\n");
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find(" ICOD=21 (methode tangente) :"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" les poutres planes dans DUVU"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("SUMMARY OF CONVERGENCE"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
