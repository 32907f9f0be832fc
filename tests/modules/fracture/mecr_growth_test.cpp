// Crack growth runs of module MECR: increments solved, propagated and
// remeshed one after the other.  The centre-cracked plate (width W = 20,
// height 40, plane strain, E = 210000, nu = 0.3, sigma = 100 on the top and
// bottom edges, three degrees of freedom fixed on the crack's line at the
// plate's sides) grows straight on from 2a = 6: K_I of every increment
// against the handbook value of its crack length, the tips on the crack's
// line, one result set and one stored mesh per increment, the reactions of
// the solved increments; every stored mesh is checked as a mesh.  The same
// crack meshed as a slit gives the factors of its open-lipped twin.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "modules/fracture/fracture.hpp"
#include "records/model.hpp"
#include "records/output.hpp"
#include "tests/modules/fracture/stored_mesh.hpp"
#include "tests/modules/fracture/strip_plate.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::read_stored;
using testing::StoredMesh;
using testing::StripPlate;
using testing::StripPlateSize;
using testing::tally;
using testing::Tally;

constexpr double kSigma = 100.0, kW = 20.0, kPi = 3.14159265358979323846;

class MecrGrowth : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        fadres.ipresu = 0;
    }
    int run(const std::string &modules) {
        return testing::exit_status_of([&] { run_modules(modules, [](const std::string &) {}); });
    }
    std::string shown() { return screen() + errors(); }
    // A second run in the same test: the units of the first closed (the
    // unit table emptied), the records at their start.
    void restart() {
        int32_t all = 999;
        ficclo(all);
        for (int u = 7; u <= 999; ++u)
            if (io_is_open(u)) io_close(u);
        start();
        fadres.ipresu = 0;
    }
    std::string listing() {
        io_flush_all();
        return read_file("etude_calc.list");
    }
};

// The values printed after `label` in the listing, in order.
std::vector<double> printed(const std::string &list, const std::string &label) {
    std::vector<double> v;
    for (std::size_t at = list.find(label); at != std::string::npos; at = list.find(label, at + 1))
        v.push_back(std::strtod(list.substr(at + label.size(), 12).c_str(), nullptr));
    return v;
}

std::string faces(const std::vector<std::array<int32_t, 3>> &list) {
    std::string s = std::to_string(list.size()) + " 3\n";
    for (const auto &f : list)
        s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    return s;
}

int32_t node_at(const testing::FractureMesh &m, double x, double y) {
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (m.x(n) == x && m.y(n) == y) return n;
    return 0;
}

// Tada's F(2a / W) sigma sqrt(pi a) of the centre-cracked strip.
double handbook_k(double a) {
    const double alpha = 2 * a / kW;
    const double f = (1 - 0.025 * alpha * alpha + 0.06 * std::pow(alpha, 4)) * std::sqrt(1 / std::cos(kPi * alpha / 2));
    return f * kSigma * std::sqrt(kPi * a);
}

// Straight growth from 2a = 6 over three increments, a remeshing after
// each; the lip reference nodes are the lip nodes at the plate's middle.
TEST_F(MecrGrowth, ACentreCrackGrowsStraightOnOverThreeRemeshedIncrements) {
    StripPlateSize size;
    size.a = 3.0, size.open_lips = true, size.triangle_squares = true;
    const StripPlate p = testing::strip_plate(size);
    const testing::FractureMesh &m = p.mesh;
    const int32_t left = node_at(m, -size.b, 0.0), right = node_at(m, size.b, 0.0);
    const int32_t lower = node_at(m, 0.0, -size.g / 2), upper = node_at(m, 0.0, size.g / 2);
    ASSERT_TRUE(left > 0 && right > 0 && lower > 0 && upper > 0);
    std::string d = testing::fracture_model_data(m);
    for (std::size_t at = d.find("2.0E5"); at != std::string::npos; at = d.find("2.0E5", at)) d.replace(at, 5, "2.1E5");
    d += "COND\n0\nNUL\n2\n1 " + std::to_string(left) + "\n1 1\n2\n1 " + std::to_string(right) + "\n0 1\n0\n";
    d += "CHAR\n0\nPUR\n" + faces(p.top) + "100.\nPUR\n" + faces(p.bottom) + "100.\n";
    const std::string refs = std::to_string(upper) + " " + std::to_string(lower);
    d += "MECR\n3\n1 " + refs + " 6 " + refs + "\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 3\n1.5\n";
    int32_t mbq8 = 0;
    for (const auto &e : m.elements) mbq8 += e.type == "MBQ8";

    ASSERT_EQ(run(d), -1) << shown();
    const std::string list = listing();
    const std::vector<double> k1 = printed(list, "Facteur mode I  (local) ...............= ");
    const std::vector<double> turn = printed(list, "Deviation ....................:");
    const std::vector<double> step = printed(list, "Progression ..................:");
    ASSERT_EQ(k1.size(), 6u) << list;
    ASSERT_EQ(turn.size(), 6u);
    ASSERT_EQ(step.size(), 6u);
    // 1.5 times the crack-tip element's size, from the tip to its lip
    // nodes.
    const double da = 1.5 * std::hypot(0.3 * size.r, 0.15 * size.g);
    for (std::size_t n = 0; n < 3; ++n) {
        const double a = size.a + double(n) * da, k = handbook_k(a);
        for (std::size_t tip = 0; tip < 2; ++tip) {
            EXPECT_NEAR(k1[2 * n + tip], k, 0.03 * k) << "increment " << n + 1 << " tip " << tip + 1;
            EXPECT_EQ(turn[2 * n + tip], 0.0);
            EXPECT_NEAR(step[2 * n + tip], da, 1e-4);
        }
    }

    // One result set per increment, each on its own mesh: sets 2 and 3 on
    // the meshes stored after the first and second remeshings.
    io_flush_all();
    const std::vector<unsigned char> resu = read_bytes("etude_calc.resu");
    std::vector<std::vector<unsigned char>> records;
    for (std::size_t k = 0; k + 4 <= resu.size();) {
        const std::size_t n = (std::size_t(resu[k]) << 24) | (std::size_t(resu[k + 1]) << 16) |
                              (std::size_t(resu[k + 2]) << 8) | std::size_t(resu[k + 3]);
        records.emplace_back(resu.begin() + static_cast<long>(k + 4), resu.begin() + static_cast<long>(k + 4 + n));
        k += n + 8;
    }
    ASSERT_EQ(records.size(), 1u + 3 * 14u);
    auto i4 = [](const std::vector<unsigned char> &b, std::size_t i) {
        return static_cast<int32_t>((uint32_t(b[4 * i]) << 24) | (uint32_t(b[4 * i + 1]) << 16) |
                                    (uint32_t(b[4 * i + 2]) << 8) | uint32_t(b[4 * i + 3]));
    };

    for (int32_t n = 1; n <= 3; ++n) {
        const std::string what = "REM0" + std::to_string(n);
        const StoredMesh s = read_stored(what + "_mail.resu");
        ASSERT_EQ(s.status, 0) << what;
        EXPECT_EQ(s.name, what);
        EXPECT_EQ(s.ngrpe, m.groups());
        const double tip_x = size.a + n * da;
        // The direction measured from a tip's displacement takes an arc
        // cosine near 1, which turns it by some 1e-8 radians.
        testing::expect_sound_mesh(
            s,
            [&](double x, double y) {
                return std::fabs(std::fabs(x) - size.b) < 1e-9 || std::fabs(std::fabs(y) - size.hh) < 1e-9;
            },
            [&](double x, double y) { return std::fabs(y) <= size.g / 2 + 1e-7 && std::fabs(x) <= tip_x + 1e-7; },
            what);
        const Tally t = tally(s);
        EXPECT_EQ(t.rbt6, 16) << what;
        EXPECT_EQ(t.mbq8, mbq8) << what;
        ASSERT_EQ(t.tips.size(), 2u) << what;
        for (const int32_t tip : t.tips) {
            EXPECT_NEAR(std::fabs(s.x(tip)), tip_x, 1e-9 * kW) << what;
            EXPECT_NEAR(s.y(tip), 0.0, 1e-9 * kW) << what;
        }
        if (n == 3) {
            // MECR gives the model in force back with its own counts (the
            // last mesh was the current one, not the model).
            EXPECT_EQ(codl.nnt, m.nnt());
            EXPECT_EQ(elem.nelt, static_cast<int32_t>(m.elements.size()));
            for (int32_t i = 1; i <= 2; ++i) {
                const int32_t nolg = capf.node(i), nold = capf.node(11 + i);
                EXPECT_EQ(s.x(nolg), capf.point(i, 1, 1));
                EXPECT_EQ(s.y(nolg), capf.point(i, 1, 2));
                EXPECT_EQ(s.x(nold), capf.point(i, 9, 1));
                EXPECT_EQ(s.y(nold), capf.point(i, 9, 2));
                const int32_t group = 5 * (i - 1);
                const int32_t groups[6] = {group + 1, group + 2, group + 3, group + 4, group + 5, group + 5};
                for (int32_t k = 2; k <= 7; ++k) EXPECT_EQ(nstat.word(11 * (k - 1) + i), groups[k - 2]) << k;
                const int32_t ref1 = cntfis.reference(2212 + 2 * (i - 1)), ref2 = cntfis.reference(2213 + 2 * (i - 1));
                EXPECT_EQ(s.x(ref1), 0.0);
                EXPECT_EQ(s.y(ref1), size.g / 2);
                EXPECT_EQ(s.x(ref2), 0.0);
                EXPECT_EQ(s.y(ref2), -size.g / 2);
            }
            continue;
        }
        // Set n + 1 was computed on this mesh.
        const std::size_t set = 1 + 14 * static_cast<std::size_t>(n);
        EXPECT_EQ(i4(records[set], 0), s.nnt) << what;
        EXPECT_EQ(i4(records[set + 2], 0), s.nelt) << what;
        const auto &conn = records[set + 4];
        ASSERT_EQ(conn.size(), 4u * static_cast<std::size_t>(s.kpnte(s.nelt + 1) - 1)) << what;
        int32_t differ = 0;
        for (int32_t k = 1; k < s.kpnte(s.nelt + 1); ++k) differ += i4(conn, static_cast<std::size_t>(k - 1)) != s.knte(k);
        EXPECT_EQ(differ, 0) << what;
    }

    // The reactions of increments 1 and 2 on the meshes solved (the
    // initial one, then the first remeshed one): the loads balance, so the
    // three supports take nothing.
    std::vector<std::vector<std::pair<int32_t, double>>> tables;
    for (std::size_t at = list.find("REACTION FORCES"); at != std::string::npos;
         at = list.find("REACTION FORCES", at + 1)) {
        tables.emplace_back();
        const std::size_t end = list.find("SUMS OF THE REACTIONS", at);
        for (std::size_t line = list.find("\n", list.find("----     ", at)) + 1; line < end;
             line = list.find('\n', line) + 1) {
            const std::string text = list.substr(line, list.find('\n', line) - line);
            if (text.find(':') == std::string::npos) continue;
            const int32_t node = std::stoi(text.substr(0, 8));
            for (std::size_t c = text.find(':'); c != std::string::npos; c = text.find(':', c + 1))
                tables.back().emplace_back(node, std::strtod(text.substr(c + 1, 10).c_str(), nullptr));
        }
    }
    ASSERT_EQ(tables.size(), 2u) << list;
    const StoredMesh first = read_stored("REM01_mail.resu");
    for (std::size_t t = 0; t < 2; ++t) {
        ASSERT_EQ(tables[t].size(), 3u) << "table " << t + 1;
        for (const auto &[node, value] : tables[t]) {
            EXPECT_NEAR(value, 0.0, 1e-8 * kSigma * kW) << "table " << t + 1;
            const double x = t == 0 ? m.x(node) : first.x(node), y = t == 0 ? m.y(node) : first.y(node);
            EXPECT_EQ(std::fabs(x), size.b) << "table " << t + 1 << " node " << node;
            EXPECT_EQ(y, 0.0) << "table " << t + 1 << " node " << node;
        }
    }
}

// The centre crack of 2a = 6 meshed as a slit, its lips on coincident
// nodes from the rosettes' outer lip points on, and its twin whose lips are
// open by g all along: both grow straight on over four increments, the
// last three on the meshes of one, two and three remeshings, with the
// factors of the same crack lengths (the handbook's within 3 %) at both
// tips alike.  In the slit's remeshed meshes the lips stay apart: no edge
// on the crack line behind the tips is shared by two elements.
TEST_F(MecrGrowth, ASlitAndItsOpenLippedTwinGiveTheSameFactorsAfterEachRemeshing) {
    constexpr int32_t kIncrements = 4;
    std::vector<double> factors[2];
    for (const bool open : {false, true}) {
        if (open) restart();
        StripPlateSize size;
        size.a = 3.0, size.open_lips = open, size.triangle_squares = true;
        const StripPlate p = testing::strip_plate(size);
        const testing::FractureMesh &m = p.mesh;
        const int32_t left = node_at(m, -size.b, 0.0), right = node_at(m, size.b, 0.0);
        ASSERT_TRUE(left > 0 && right > 0);
        std::string d = testing::fracture_model_data(m);
        for (std::size_t at = d.find("2.0E5"); at != std::string::npos; at = d.find("2.0E5", at))
            d.replace(at, 5, "2.1E5");
        d += "COND\n0\nNUL\n2\n1 " + std::to_string(left) + "\n1 1\n2\n1 " + std::to_string(right) + "\n0 1\n0\n";
        d += "CHAR\n0\nPUR\n" + faces(p.top) + "100.\nPUR\n" + faces(p.bottom) + "100.\n";
        d += "MECR\n3\n1 0 0 6 0 0\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 " + std::to_string(kIncrements) +
             "\n1.5\n";
        ASSERT_EQ(run(d), -1) << (open ? "open: " : "slit: ") << shown();
        const std::string list = listing();
        for (const std::string label : {"Facteur mode I  (local) ...............= ",
                                        "Facteur mode I  (global) ..............= "}) {
            const std::vector<double> k = printed(list, label);
            ASSERT_EQ(k.size(), 2u * kIncrements) << label << list;
            factors[open].insert(factors[open].end(), k.begin(), k.end());
        }
        if (open) continue;
        const double da = 1.5 * std::hypot(0.3 * size.r, 0.15 * size.g);
        for (int32_t n = 1; n <= kIncrements; ++n) {
            const std::string what = "REM0" + std::to_string(n);
            const StoredMesh s = read_stored(what + "_mail.resu");
            ASSERT_EQ(s.status, 0) << what;
            const double tip_x = size.a + n * da;
            auto on_crack = [&](int32_t k) { return std::fabs(s.y(k)) <= size.g / 2 + 1e-7 && std::fabs(s.x(k)) < tip_x - 1e-7; };
            std::map<std::pair<int32_t, int32_t>, int32_t> uses;
            for (int32_t e = 1; e <= s.nelt; ++e) {
                const int32_t first = s.kpnte(e), nc = s.ktype(e).substr(2, 2) == "Q8" ? 4 : 3;
                for (int32_t c = 0; c < nc; ++c) {
                    const int32_t a = s.knte(first + c), b = s.knte(first + (c + 1) % nc);
                    if (on_crack(a) && on_crack(b)) ++uses[std::minmax(a, b)];
                }
            }
            int32_t lip_edges = 0, shared = 0;
            for (const auto &[edge, count] : uses) ++lip_edges, shared += count > 1;
            EXPECT_GT(lip_edges, 0) << what;
            EXPECT_EQ(shared, 0) << what;
        }
    }
    const double da = 1.5 * std::hypot(0.3 * 0.8, 0.15 * 0.008);
    for (std::size_t j = 0; j < factors[0].size(); ++j) {
        const std::size_t n = (j % (2 * kIncrements)) / 2;
        EXPECT_NEAR(factors[0][j], factors[1][j], 2e-3 * factors[1][j]) << "value " << j;
        EXPECT_NEAR(factors[0][j], handbook_k(3.0 + double(n) * da), 0.03 * factors[1][j]) << "value " << j;
        if (j % 2 == 1) {
            EXPECT_NEAR(factors[0][j], factors[0][j - 1], 2e-3 * factors[1][j]) << "value " << j;
        }
    }
}

// An edge crack (a = 2 in the strip of width 20, rosettes of radius 0.4)
// whose ligament is meshed in triangles of its transition zone grows
// straight on over 40 remeshed increments, the lip points adding nodes at
// every remeshing, until its mesh holds more than nine tenths of the nodes
// the module's working meshes hold (twice the model's); LINE computes the
// same model before and after MECR, on the same conditions and loads: the
// model in force after MECR is the one before it, arrays and counts.  The
// lip reference nodes of the crack follow their nodes: the mouth's to its
// node in the last mesh, the first tip's, which the remeshing removed, to
// none.
TEST_F(MecrGrowth, ACrackGrowsUntilItsMeshNearsTheCapacityAndLineComputesTheModelAfter) {
    StripPlateSize size;
    size.a = 2.0, size.r = 0.4, size.g = 0.004, size.edge = true;
    size.open_lips = size.triangle_squares = size.triangle_ligament = true;
    size.ligament_columns = 14, size.rows = 1;
    const StripPlate p = testing::strip_plate(size);
    const testing::FractureMesh &m = p.mesh;
    const int32_t mouth = node_at(m, -size.b, size.g / 2), tip = p.tips[0];
    ASSERT_GT(mouth, 0);
    std::string model = testing::fracture_model_data(m);
    for (std::size_t at = model.find("2.0E5"); at != std::string::npos; at = model.find("2.0E5", at))
        model.replace(at, 5, "2.1E5");
    const std::string cond = "COND\n0\nNUL\n2\n1 " + std::to_string(p.bottom_left) + "\n1 1\n2\n1 " +
                             std::to_string(p.bottom_right) + "\n0 1\n0\n";
    const std::string loads = "CHAR\n0\nPUR\n" + faces(p.top) + "100.\nPUR\n" + faces(p.bottom) + "100.\n";
    constexpr int32_t kIncrements = 40;
    const std::string mecr = "MECR\n3\n1 " + std::to_string(mouth) + " " + std::to_string(tip) +
                             "\nDEV\n1\nRIC\n1\nFAC\n3\nCRT\n1.0 1.E30\nLOI\n0 " + std::to_string(kIncrements) +
                             "\n1.5\n";
    const std::string line = "LINE\n1\n0 0\n";
    std::vector<std::vector<double>> before, after;
    bool solved = false;
    const int status = testing::exit_status_of([&] {
        run_modules(model + cond + loads + line + mecr + cond + loads + line, [&](const std::string &k) {
            if (k == "MECR") solved = true;
            if (k == "LINE") (solved ? after : before) = read_solutions();
        });
    });
    ASSERT_EQ(status, -1) << shown();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(codl.nnt, m.nnt());
    EXPECT_EQ(elem.nelt, static_cast<int32_t>(m.elements.size()));
    EXPECT_LT(testing::relative_difference(after[0], before[0]), 1e-12);

    const StoredMesh last = read_stored("REM" + std::to_string(kIncrements) + "_mail.resu");
    ASSERT_EQ(last.status, 0);
    EXPECT_GT(last.nnt, 0.9 * 2 * m.nnt());
    EXPECT_LE(last.nnt, 2 * m.nnt());
    const Tally t = tally(last);
    ASSERT_EQ(t.tips.size(), 1u);
    const double da = 1.5 * std::hypot(0.3 * size.r, 0.15 * size.g);
    EXPECT_NEAR(last.x(t.tips[0]), -size.b + size.a + kIncrements * da, 1e-6);
    const int32_t ref_mouth = cntfis.reference(2212), ref_tip = cntfis.reference(2213);
    ASSERT_GT(ref_mouth, 0);
    EXPECT_EQ(last.x(ref_mouth), -size.b);
    EXPECT_EQ(last.y(ref_mouth), size.g / 2);
    EXPECT_EQ(ref_tip, 0);
}

} // namespace
} // namespace voran
