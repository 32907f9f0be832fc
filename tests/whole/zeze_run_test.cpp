// Whole ZEZE runs of the static equivalent wind (option STA) against hand
// formulas: a horizontal deck of 10 PT2 beams 50 m above a flat terrain
// (uniform speed, the forces and moments of each node, the bytes of
// "zeze_vent.bin"), in TEST and EXEC runs and after a MODE that writes the
// eigenmode file; a vertical mast in the logarithmic profile; the node
// abscissae of an oblique profile axis and the zones and heights at the ends
// of the profile (node table of the listing); the stops: unknown option word
// and sub-keywords, zone limit beyond the profile, refused counts and beams,
// a truncated eigenmode file, and the options whose computations are still
// placeholders.  Then one beam over a fixed node: the flutter speed of its
// torsion mode (CRT) against the root of its characteristic equation, and
// its response to von Karman turbulence (SPC) against the integral of the
// modal transfer function, with the internal forces of a fixed-guided beam.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <complex>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

using Vec3 = std::array<double, 3>;

// ----------------------------------------------------------- the data

// PT2 beams: nodes, elements (a, b, group), one section axis per group.
struct Beams {
    std::vector<Vec3> nodes;
    std::vector<std::array<int, 3>> elements;
    std::vector<Vec3> axes;
    std::vector<std::string> types;   // PT2 unless given
    std::vector<std::string> records; // a group's record, when it is not a beam group

    std::string coor_elem() const {
        std::ostringstream s;
        s << "COOR\n1 0\n" << nodes.size() << " 3\n";
        for (const Vec3 &p : nodes) s << real(p[0]) << ' ' << real(p[1]) << ' ' << real(p[2]) << '\n';
        std::vector<int> pnte{1}, nte, group;
        for (const auto &e : elements) {
            nte.push_back(e[0]);
            nte.push_back(e[1]);
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            group.push_back(e[2]);
        }
        const size_t groups = std::max(axes.size(), records.size());
        s << "ELEM\n1 0\n" << elements.size() << ' ' << groups << '\n' << ints(pnte) << ints(nte);
        for (size_t e = 0; e < elements.size(); ++e) s << (e < types.size() ? types[e] : "PT2") << '\n';
        s << ints(group);
        for (size_t g = 0; g < groups; ++g) {
            s << "group " << g + 1 << '\n';
            if (g < records.size() && !records[g].empty())
                s << records[g] << '\n';
            else
                s << "1\n7850. 2.1E11 0.3 0.5 0.4 0.4 0.1 0.05 0.2 0. 0. 0. 0. " << real(axes[g][0]) << ' '
                  << real(axes[g][1]) << ' ' << real(axes[g][2]) << '\n';
        }
        return s.str();
    }
};

// The deck: 10 beams along Y from 0 to 100 m at z = 0, section axis along X.
Beams deck() {
    Beams b;
    for (int k = 0; k <= 10; ++k) b.nodes.push_back({0.0, 10.0 * k, 0.0});
    for (int k = 1; k <= 10; ++k) b.elements.push_back({k, k + 1, 1});
    b.axes = {{1.0, 0.0, 0.0}};
    return b;
}

// One turbulence zone record: U10, z0, then 22 values.
std::string zone(double u10, double z0) {
    std::string s = real(u10) + " " + real(z0);
    for (int k = 0; k < 22; ++k) s += " 1.";
    return s + "\n";
}

// A static table of three points at -10, 0 and 10 degrees.
std::string table(double side, double middle) {
    return "-10. " + real(side) + " 0. " + real(middle) + " 10. " + real(side) + "\n";
}

// Block IND of one group: X0 of block Tp (force across the beam, motion
// along it) given, every other coefficient 0.
std::string indicial(double x0_tp) {
    std::string s = "IND\n1\n";
    for (int k = 1; k <= 9; ++k) s += "B" + std::to_string(k) + "\n" + real(k == 4 ? x0_tp : 0.0) + " 0. 0. 0. 0. 0.\n";
    return s;
}

// The ZEZE module, block by block; each member holds its lines.
struct Zeze {
    int ngrpp = 1, nelp = 10, icoor = 2, iturb = 1, iaero = 3;
    std::string option = "STA";
    std::string records = "0.\n10.\n1.\n1\n3\n"; // ALIM, BLIM, DELTAF, IADMT, IFLUT
    std::string cor = "COR\n1 11\n0. 50.\n0. 0. 1000. 0.\n";
    std::string tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n" + zone(30.0, 0.05);
    std::string ady = "ADY\n1\n20.\nCt\n" + table(0.9, 0.8) + "Cn\n" + table(0.0, 0.0) + "Cm\n" + table(0.06, 0.05);
    std::string flt = flutter(1, 3);
    std::string amr = "AMR\n0.02\n";
    std::string ptr; // TMP, GEN: block PTR

    static std::string flutter(int groups, int points) {
        std::string s = "FLT\n";
        for (int g = 1; g <= groups; ++g) {
            s += std::to_string(g) + "\n";
            for (int k = 1; k <= 18; ++k) {
                s += "D" + std::to_string(k) + "\n";
                for (int p = 1; p <= points; ++p) s += std::to_string(p) + ". 0. ";
                s += "\n";
            }
        }
        return s;
    }

    std::string text() const {
        return "ZEZE\n" + std::to_string(ngrpp) + "\n" + std::to_string(nelp) + "\n" + std::to_string(icoor) + "\n" +
               std::to_string(iturb) + "\n" + std::to_string(iaero) + "\n" + option + "\nmodes.bin\n" + records +
               cor + tur + ady + flt + amr + ptr;
    }
};

// An eigenmode file's header (total mass, NVALP) and the records of its
// modes (eigenvalue, vector, second vector), framed as every record.
std::string framed(const std::vector<unsigned char> &bytes) {
    std::string s;
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    auto length = [&] {
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((n >> shift) & 0xff);
    };
    length();
    s.append(bytes.begin(), bytes.end());
    length();
    return s;
}

std::vector<unsigned char> big_endian(uint64_t bits, int bytes) {
    std::vector<unsigned char> out;
    for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    return out;
}

std::vector<unsigned char> r8(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return big_endian(bits, 8);
}

std::string eigenmode_header(int nvalp, bool with_count = true) {
    std::string s = framed(r8(1234.5));
    if (with_count) s += framed(big_endian(static_cast<uint32_t>(nvalp), 4));
    return s;
}

Study run_zeze(const std::string &model, const Zeze &z, const std::string &modes = eigenmode_header(1),
               const std::string &first_word = "EXEC") {
    return run_voran_with(first_word + "\n" + model + z.text() + "STOP\n", {{"modes.bin", modes}});
}

// ----------------------------------------------------- the results

// The 6 NNT forces of "zeze_vent.bin", its record markers checked.
std::vector<double> wind_forces(const Study &study, int nnt) {
    const std::string bytes = study.read("zeze_vent.bin");
    const std::size_t n = 48 * static_cast<std::size_t>(nnt);
    EXPECT_EQ(bytes.size(), n + 8);
    if (bytes.size() != n + 8) return {};
    const std::string marker(reinterpret_cast<const char *>(big_endian(n, 4).data()), 4);
    EXPECT_EQ(bytes.substr(0, 4), marker);
    EXPECT_EQ(bytes.substr(n + 4, 4), marker);
    std::vector<double> f(6 * static_cast<std::size_t>(nnt));
    for (std::size_t i = 0; i < f.size(); ++i) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = bits << 8 | static_cast<unsigned char>(bytes[4 + 8 * i + k]);
        std::memcpy(&f[i], &bits, 8);
    }
    return f;
}

double force(const std::vector<double> &f, int node, int component) {
    return f.at(6 * static_cast<std::size_t>(node - 1) + static_cast<std::size_t>(component - 1));
}

// The rows of the node table of the listing: height and zone per node.
std::vector<std::pair<double, int>> node_table(const std::string &listing) {
    std::vector<std::pair<double, int>> rows;
    const std::size_t at = listing.find("  NOEUD     ELEVATION   TURBULENCE");
    if (at == std::string::npos) return rows;
    std::istringstream in(listing.substr(listing.find('\n', at) + 1));
    std::string line;
    std::getline(in, line); // blank
    while (std::getline(in, line)) {
        std::istringstream w(line);
        int n = 0, z = 0;
        double h = 0.0;
        if (!(w >> n >> h >> z)) break;
        rows.emplace_back(h, z);
    }
    return rows;
}

// The lines of the beam table of the listing, one per beam.
std::vector<std::string> beam_lines(const std::string &listing, int nelp) {
    std::vector<std::string> lines;
    std::size_t at = listing.find(" POUTRE   ANGLE   TEST");
    if (at == std::string::npos) return lines;
    std::istringstream in(listing.substr(listing.find('\n', at) + 1));
    std::string line;
    std::getline(in, line); // blank
    for (int e = 0; e < nelp && std::getline(in, line); ++e) lines.push_back(line);
    return lines;
}

// ------------------------------------------------------------- deck

constexpr double kRho = 1.25, kB = 20.0;

TEST(ZezeWholeRun, DeckFiftyMetresAboveFlatTerrainInTestAndExecRuns) {
    const double u = 30.0 * std::log(1000.0) / std::log(200.0);
    const double q = 0.5 * kRho * kB * u * u;
    std::vector<double> first;
    for (const char *word : {"EXEC", "TEST"}) {
        SCOPED_TRACE(word);
        Zeze z;
        z.amr = "AMR\n0.02\n0.03\n";
        Study study = run_zeze(deck().coor_elem(), z, eigenmode_header(2), word);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        EXPECT_NE(study.screen.find("  Calcul des forces statiques equivalentes"), std::string::npos);
        const std::string listing = study.read("etude_calc.list");
        EXPECT_NE(listing.find("               Nombre de groupes d'elements poutre...........=   1\n"),
                  std::string::npos);
        EXPECT_NE(listing.find("               Nombre de points pour definir les cf. Scan....=   3\n"),
                  std::string::npos);

        const auto beams = beam_lines(listing, 10);
        ASSERT_EQ(beams.size(), 10u) << listing;
        for (int e = 1; e <= 10; ++e) {
            char expected[120];
            std::snprintf(expected, sizeof expected,
                          "  %4d    0.0000  OK       0.8000    0.0000    0.0500    0.0000    0.0000    0.0000"
                          "   20.0000   39.1129",
                          e);
            EXPECT_EQ(beams[size_t(e - 1)], expected);
        }
        for (const auto &[height, zone] : node_table(listing)) {
            EXPECT_EQ(height, 50.0);
            EXPECT_EQ(zone, 1);
        }

        const std::vector<double> f = wind_forces(study, 11);
        ASSERT_EQ(f.size(), 66u);
        EXPECT_NEAR(u, 39.11292, 1e-5);
        double mx2 = 0.0, mx3 = 0.0, largest_mx3 = 0.0;
        for (int n = 1; n <= 11; ++n) {
            const double share = n == 1 || n == 11 ? 0.5 : 1.0;
            EXPECT_NEAR(force(f, n, 1), share * 0.8 * q * 10.0, 1e-9 * 0.8 * q * 10.0) << n;
            EXPECT_NEAR(force(f, n, 1), share * 152982.04, 1e-7 * 152982.04) << n;
            for (int c : {2, 3, 4}) EXPECT_EQ(force(f, n, c), 0.0) << n << ' ' << c;
            mx2 += force(f, n, 5);
            mx3 += force(f, n, 6);
            largest_mx3 = std::max(largest_mx3, std::fabs(force(f, n, 6)));
        }
        const double moment = 0.05 * 0.5 * kRho * kB * kB * u * u * 100.0;
        EXPECT_NEAR(mx2, moment, 1e-9 * moment);
        EXPECT_NEAR(mx2, 1.9122755e6, 1e-7 * 1.9122755e6);
        // The end moments of the wind along X about the deck's local z.
        EXPECT_NEAR(largest_mx3, 0.8 * q * 100.0 / 12.0, 1e-9 * q);
        EXPECT_NEAR(mx3, 0.0, 1e-12 * q);
        if (first.empty())
            first = f;
        else
            EXPECT_EQ(f, first);
        keep_on_failure(study);
    }
}

// The eigenmode file of a MODE module of the same run: the deck clamped at
// both ends, two modes, two damping ratios.
TEST(ZezeWholeRun, StaticWindAfterTheModesOfTheSameRun) {
    std::string clamped = "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) clamped += "2\n2 1 11\n" + std::to_string(rank) + "\n0.\n0.\n";
    clamped += "0\n";
    const std::string mode = "MODE\n0\n2\n0.\n2\n0\n1.E-10\n50\n0\n1\nmodes.bin\n";
    Zeze z;
    z.amr = "AMR\n0.02\n0.03\n";
    Study study = run_voran("EXEC\n" + deck().coor_elem() + clamped + mode + z.text() + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> f = wind_forces(study, 11);
    ASSERT_EQ(f.size(), 66u);
    EXPECT_GT(force(f, 5, 1), 1.5e5);
    keep_on_failure(study);
}

// ------------------------------------------------------------- mast

TEST(ZezeWholeRun, MastInTheLogarithmicProfile) {
    const double u10 = 25.0, z0 = 0.3, ct = 1.1, b = 2.0;
    Beams mast;
    for (int k = 0; k <= 4; ++k) mast.nodes.push_back({0.0, 0.0, 25.0 * k});
    for (int k = 1; k <= 4; ++k) mast.elements.push_back({k, k + 1, 1});
    mast.axes = {{1.0, 0.0, 0.0}};
    Zeze z;
    z.nelp = 4;
    z.cor = "COR\n1 1\n0. 0.\n0. 0. 1000. 0.\n";
    z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n" + zone(u10, z0);
    z.ady = "ADY\n1\n" + real(b) + "\nCt\n" + table(1.2, ct) + "Cn\n" + table(0.0, 0.0) + "Cm\n" + table(0.0, 0.0);
    Study study = run_zeze(mast.coor_elem(), z);
    ASSERT_EQ(study.exit_status, 0) << study.screen;

    std::vector<double> v;
    for (int k = 0; k <= 4; ++k)
        v.push_back(k == 0 ? 0.0 : u10 * std::log(25.0 * k / z0) / std::log(10.0 / z0));
    std::vector<double> line_load; // per beam, N/m
    double total = 0.0;
    for (int e = 0; e < 4; ++e) {
        const double ue = (v[size_t(e)] + v[size_t(e) + 1]) / 2.0;
        line_load.push_back(ct * 0.5 * kRho * b * ue * ue);
        total += line_load.back() * 25.0;
    }
    const std::vector<double> f = wind_forces(study, 5);
    ASSERT_EQ(f.size(), 30u);
    double sum = 0.0;
    for (int n = 1; n <= 5; ++n) {
        const double below = n > 1 ? line_load[size_t(n - 2)] : 0.0, above = n < 5 ? line_load[size_t(n - 1)] : 0.0;
        EXPECT_NEAR(force(f, n, 1), (below + above) * 12.5, 1e-9 * total) << n;
        EXPECT_EQ(force(f, n, 2), 0.0);
        EXPECT_EQ(force(f, n, 3), 0.0);
        sum += force(f, n, 1);
    }
    EXPECT_NEAR(sum, total, 1e-9 * total);

    const auto beams = beam_lines(study.read("etude_calc.list"), 4);
    ASSERT_EQ(beams.size(), 4u);
    for (int e = 0; e < 4; ++e)
        EXPECT_NEAR(std::stod(beams[size_t(e)].substr(beams[size_t(e)].size() - 9)),
                    (v[size_t(e)] + v[size_t(e) + 1]) / 2.0, 5e-5);
    keep_on_failure(study);
}

// ---------------------------------------------------- profile and zones

TEST(ZezeWholeRun, ObliqueAxisGivesNodesSymmetricAboutItsNormalTheSameAbscissa) {
    // A at the origin, B on the diagonal: L is the line y = -x.  Nodes 3 and
    // 4 are mirror images about L, 40 / sqrt 2 from it; DX = 5.  The terrain
    // rises 1 in 2; zone 2 starts at 30.
    Beams b;
    b.nodes = {{0, 0, 0}, {10, 10, 0}, {30, 10, 60}, {-10, -30, 60}};
    b.elements = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}};
    b.axes = {{0, 0, 1}};
    Zeze z;
    z.nelp = 3;
    z.iturb = 2;
    z.cor = "COR\n1 2\n5. 0.\n0. 0. 100. 50.\n";
    z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n30.\n" + zone(30.0, 0.05) + zone(40.0, 0.1);
    Study study = run_zeze(b.coor_elem(), z);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto rows = node_table(study.read("etude_calc.list"));
    ASSERT_EQ(rows.size(), 4u);
    const double d = 40.0 / std::sqrt(2.0) + 5.0;
    const double expected[4] = {-2.5, -(20.0 / std::sqrt(2.0) + 5.0) / 2.0, 60.0 - d / 2.0, 60.0 - d / 2.0};
    const int zones[4] = {1, 1, 2, 2};
    for (int n = 0; n < 4; ++n) {
        EXPECT_NEAR(rows[size_t(n)].first, expected[n], 0.005) << n + 1;
        EXPECT_EQ(rows[size_t(n)].second, zones[n]) << n + 1;
    }
    keep_on_failure(study);
}

TEST(ZezeWholeRun, NodesOutsideTheProfileGetNoHeightAndTheNearestZone) {
    // The axis along X from A (node 2, 40 m above the terrain's start):
    // node 1 at abscissa -20, node 4 at the profile's end, 100.  Zones 0 to
    // 40 and 40 to 100.
    Beams b;
    b.nodes = {{-20, 0, 30}, {0, 0, 30}, {50, 0, 30}, {100, 0, 30}};
    b.elements = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}};
    b.axes = {{0, 0, 1}};
    Zeze z;
    z.nelp = 3;
    z.iturb = 2;
    z.cor = "COR\n2 3\n0. 40.\n0. 0. 100. 10.\n";
    z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n40.\n" + zone(30.0, 0.05) + zone(40.0, 0.1);
    Study study = run_zeze(b.coor_elem(), z);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto rows = node_table(study.read("etude_calc.list"));
    ASSERT_EQ(rows.size(), 4u);
    const std::pair<double, int> expected[4] = {{0.0, 1}, {40.0, 1}, {35.0, 2}, {0.0, 2}};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(rows[size_t(n)], expected[n]) << n + 1;
    keep_on_failure(study);
}

// ------------------------------------------------------------- stops

struct StopCase {
    const char *name;
    void (*change)(Zeze &, Beams &);
    int code;                 // the status file's end code
    const char *shown;        // on the screen
    bool forces_written = false;
};

void expect_stop(const Study &study, const StopCase &c) {
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    std::string status = study.read("etude_calc.mesg");
    EXPECT_EQ(std::stoi(status), c.code) << status;
    EXPECT_NE(study.screen.find(c.shown), std::string::npos) << study.screen;
    EXPECT_EQ(study.exists("zeze_vent.bin"), c.forces_written);
}

class ZezeStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(ZezeStops, EndWithTheirMessageAndCode) {
    const StopCase &c = GetParam();
    Zeze z;
    Beams b = deck();
    c.change(z, b);
    Study study = run_zeze(b.coor_elem(), z);
    expect_stop(study, c);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZezeStops,
    ::testing::Values(
        // Unknown words: their screen line, and an end code.
        StopCase{"LowerCaseOptionWord", [](Zeze &z, Beams &) { z.option = "sta"; }, 500,
                 "LE SOUS-MOT CLE \"sta\" N'EXISTE PAS"},
        StopCase{"ProfileSubKeyword", [](Zeze &z, Beams &) { z.cor.replace(0, 3, "CRO"); }, 500,
                 "LE SOUS MOT CLE \"CRO\" N'EXISTE PAS"},
        StopCase{"TurbulenceSubKeyword", [](Zeze &z, Beams &) { z.tur.replace(0, 3, "TRB"); }, 500,
                 "LE SOUS-MOT CLE \"TRB\" N'EXISTE PAS"},
        StopCase{"AerodynamicSubKeyword", [](Zeze &z, Beams &) { z.ady.replace(0, 3, "ADX"); }, 500,
                 "LE SOUS-MOT CLE \"ADX\" N'EXISTE PAS"},
        StopCase{"IndicialBlockForSta", [](Zeze &z, Beams &) { z.flt.replace(0, 3, "IND"); }, 500,
                 "LE SOUS-MOT CLE \"IND\" N'EXISTE PAS"},
        StopCase{"DampingSubKeyword", [](Zeze &z, Beams &) { z.amr.replace(0, 3, "AMX"); }, 500,
                 "LE SOUS-MOT CLE \"AMX\" N'EXISTE PAS"},
        StopCase{"ZoneLimitBeyondTheProfile",
                 [](Zeze &z, Beams &) {
                     z.iturb = 2;
                     z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n1000.001\n" + zone(30, 0.05) + zone(30, 0.05);
                 },
                 1001, "DEPASSEMENT DU PROFIL POUR LA ZONE DE TURB.:  1"},
        // Refused counts and values.
        StopCase{"NoTurbulenceZone", [](Zeze &z, Beams &) { z.iturb = 0; }, 1001, "ITURB = 0"},
        StopCase{"TwoPointTables", [](Zeze &z, Beams &) { z.iaero = 2; }, 1001, "IAERO = 2"},
        StopCase{"NoProfilePoint", [](Zeze &z, Beams &) { z.icoor = 0; }, 1001, "ICOOR = 0"},
        StopCase{"ZeroFrequencyStep", [](Zeze &z, Beams &) { z.records = "0.\n10.\n0.\n1\n3\n"; }, 1001,
                 "DELTAF = "},
        StopCase{"SpectrumWithoutFrequencies",
                 [](Zeze &z, Beams &) {
                     z.option = "SPC";
                     z.records = "0.\n1.9\n1.\n1\n3\n";
                 },
                 1001, "BLIM = "},
        StopCase{"ZeroTimeStep",
                 [](Zeze &z, Beams &) {
                     z.option = "TMP";
                     z.records = "2\n0.\n1.\n";
                 },
                 1001, "DT = "},
        StopCase{"SelectedBeamsBeyondNelp",
                 [](Zeze &z, Beams &) {
                     z.option = "TMP";
                     z.records = "11\n0.1\n1.\n";
                 },
                 1001, "INELP = 11"},
        StopCase{"TimeStepsBeyondACount",
                 [](Zeze &z, Beams &) {
                     z.option = "GEN";
                     z.records = "2\n1.E-300\n1.\n";
                 },
                 1001, "NPAS1 = "},
        // A count within 4 bytes but more steps than a run can take.
        StopCase{"TimeStepsPastTheMost",
                 [](Zeze &z, Beams &) {
                     z.option = "TMP";
                     z.records = "2\n1.E-6\n100.\n";
                 },
                 1001, "ZEZE: list DT: value 1, DT = 1.00000E-06, makes 1.00000E+08 steps, more than 10000000"},
        StopCase{"MoreBeamsThanElements", [](Zeze &z, Beams &) { z.nelp = 11; }, 1001, "NELP = 11"},
        // Wind data outside their laws, refused as read: before, a negative
        // speed loaded the deck as +25 m/s, a zero roughness length gave
        // NaN values, an undamped mode gave spectral deviations that depend
        // on the frequency grid.
        StopCase{"NegativeReferenceSpeed",
                 [](Zeze &z, Beams &) { z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n" + zone(-25.0, 0.05); },
                 1001, " **** ZEZE TUR U10(1) = -2.50000E+01 incorrect value, expected U10(1) >= 0 ****"},
        StopCase{"RoughnessLengthZero",
                 [](Zeze &z, Beams &) {
                     z.iturb = 2;
                     z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n500.\n" + zone(30, 0.05) + zone(30, 0.);
                 },
                 1001, " **** ZEZE TUR Z0(2) = 0.00000E+00 incorrect value, expected Z0(2) > 0 ****"},
        StopCase{"NegativeDampingRatio", [](Zeze &z, Beams &) { z.amr = "AMR\n-0.02\n"; }, 1001,
                 " **** ZEZE AMR VAMOR(1) = -2.00000E-02 incorrect value, expected VAMOR(1) >= 0 ****"},
        StopCase{"UndampedModeInTheSpectra",
                 [](Zeze &z, Beams &) {
                     z.option = "SPC";
                     z.amr = "AMR\n0.\n";
                 },
                 1001, " **** ZEZE AMR VAMOR(1) = 0.00000E+00 incorrect value, expected VAMOR(1) > 0 ****"},
        StopCase{"MoreBeamGroupsThanGroups", [](Zeze &z, Beams &) { z.ngrpp = 2; }, 1001, "NGRPP = 2"},
        StopCase{"ProfileNodeZero", [](Zeze &z, Beams &) { z.cor = "COR\n0 11\n0. 50.\n0. 0. 1000. 0.\n"; }, 1001,
                 "INDA = 0"},
        StopCase{"ProfileNodeBeyondTheMesh", [](Zeze &z, Beams &) { z.cor = "COR\n1 12\n0. 50.\n0. 0. 1000. 0.\n"; },
                 1001, "INDB = 12"},
        StopCase{"ReferenceNodeBeyondTheMesh",
                 [](Zeze &z, Beams &) {
                     z.option = "CRT";
                     z.records = "12\n10.\n50.\n1.\n20\n3\n";
                 },
                 1001, "INDREF = 12"},
        StopCase{"BeamOfAGroupBeyondNgrpp",
                 [](Zeze &, Beams &b) {
                     b.axes.push_back({1, 0, 0});
                     b.elements[3][2] = 2;
                 },
                 1001, "element 4 belongs to group 2, beyond NGRPP"},
        StopCase{"ElementThatIsNotAPt2",
                 [](Zeze &, Beams &b) {
                     // A bar of group 2 first.
                     b.elements.insert(b.elements.begin(), {1, 2, 2});
                     b.types = {"BT2"};
                     b.records = {"", "2 0. 2.1E11 0.01"};
                 },
                 1001, "element 1 is not a PT2 beam"},
        StopCase{"SectionAxisAlongTheDeck", [](Zeze &, Beams &b) { b.axes[0] = {0, -1, 0}; }, 1001,
                 "the section axis of group 1 is parallel to element 1"},
        // Flutter derivatives are interpolated on at least two points.
        StopCase{"DerivativeTableOfOnePointForCrt",
                 [](Zeze &z, Beams &) {
                     z.option = "CRT";
                     z.records = "5\n10.\n50.\n1.\n20\n1\n";
                     z.flt = Zeze::flutter(1, 1);
                 },
                 1001, "IFLUT = 1"},
        StopCase{"DerivativeTableOfOnePointForSpc",
                 [](Zeze &z, Beams &) {
                     z.option = "SPC";
                     z.records = "0.\n10.\n1.\n1\n1\n";
                     z.flt = Zeze::flutter(1, 1);
                 },
                 1001, "IFLUT = 1"},
        // STA prints its tables of IFLUT points: a negative count was read
        // at index -1 of the table.
        StopCase{"NegativeDerivativeCountForSta",
                 [](Zeze &z, Beams &) {
                     z.records = "0.\n10.\n1.\n1\n-1\n";
                     z.flt = Zeze::flutter(1, 0);
                 },
                 1001, " **** ZEZE IFLUT = -1 incorrect value ****"},
        // The time-domain options.
        StopCase{"SelectedBeamsWithoutTheirBlock",
                 [](Zeze &z, Beams &) {
                     z.option = "TMP";
                     z.records = "2\n0.1\n1.\n";
                     z.flt = indicial(0.0);
                 },
                 500, "LE SOUS-MOT CLE \"STO\" N'EXISTE PAS", true},
        StopCase{"SelectedBeamBeyondNelp",
                 [](Zeze &z, Beams &) {
                     z.option = "GEN";
                     z.records = "2\n0.1\n1.\n";
                     z.flt = indicial(0.0);
                     z.ptr = "PTR\n3\n11\n";
                 },
                 1001, "KPOUTT = 11", true},
        StopCase{"TimeResponseOfOneStep",
                 [](Zeze &z, Beams &) {
                     z.option = "TMP";
                     z.records = "2\n0.1\n0.15\n";
                 },
                 1001, "TEMPS = "},
        StopCase{"StepSelectionCutShort",
                 [](Zeze &z, Beams &) {
                     z.option = "GEN";
                     z.records = "2\n0.1\n1.\nSRE\n1 0 1\n";
                     z.cor = z.tur = z.ady = z.flt = z.amr = "";
                 },
                 1000, "TABLEAU KSRE(I) I=1,NPAS1"}),
    [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

TEST(ZezeWholeRun, EigenmodeFileWithoutItsCountOrOfAnotherModelStopsBeforeTheOptionRecords) {
    // The data end after the file's name: reading an option record would stop
    // with the read-error code instead.  The deck has 66 equations.
    const std::string data = "EXEC\n" + deck().coor_elem() + "ZEZE\n1\n10\n2\n1\n3\nSTA\nmodes.bin\n";
    for (const std::string &header : {eigenmode_header(1, false), eigenmode_header(67), eigenmode_header(-1)}) {
        Study study = run_voran_with(data, {{"modes.bin", header}});
        EXPECT_EQ(study.exit_status, 1);
        EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 400);
        EXPECT_NE(study.screen.find("STOP in BLEOLE, IERRVQ = 400"), std::string::npos) << study.screen;
        keep_on_failure(study);
    }
}

TEST(ZezeWholeRun, PlaneModelIsRefused) {
    const std::string model = "COOR\n1 0\n3 2\n0. 0.\n1. 0.\n2. 0.\nELEM\n1 0\n2 1\n1 3 5\n1 2 2 3\nPB2\nPB2\n1 1\n"
                              "beams\n12 7850. 2.1E11 0.3 0.08 0.06 0.001 0.\n";
    Zeze z;
    z.nelp = 2;
    Study study = run_zeze(model, z);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 1001);
    EXPECT_NE(study.screen.find("NDIM = 2"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

// Two ZEZE modules in one run, the second with tables of 121 points (Ct
// 0.8 from -60 to 60 degrees): the same forces.
TEST(ZezeWholeRun, SecondModuleWithLongTablesGivesTheSameForces) {
    Zeze first;
    Study single = run_zeze(deck().coor_elem(), first);
    ASSERT_EQ(single.exit_status, 0) << single.screen;
    const std::vector<double> expected = wind_forces(single, 11);
    keep_on_failure(single);

    Zeze second;
    second.iaero = 121;
    std::string ct, zero, cm;
    for (int a = -60; a <= 60; ++a) {
        ct += std::to_string(a) + ". 0.8\n";
        zero += std::to_string(a) + ". 0.\n";
        cm += std::to_string(a) + ". 0.05\n";
    }
    second.ady = "ADY\n1\n20.\nCt\n" + ct + "Cn\n" + zero + "Cm\n" + cm;
    Study study = run_voran_with("EXEC\n" + deck().coor_elem() + first.text() + second.text() + "STOP\n",
                                 {{"modes.bin", eigenmode_header(1)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> f = wind_forces(study, 11);
    ASSERT_EQ(f.size(), expected.size());
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], expected[i], 1e-9 * 152982.04) << i;
    keep_on_failure(study);
}

TEST(ZezeWholeRun, ForcesFileNeverReplacesAnInput) {
    Zeze z;
    const std::string data = "EXEC\n" + deck().coor_elem() + z.text() + "STOP\n";
    std::string renamed = data;
    renamed.replace(renamed.find("modes.bin"), 9, "zeze_vent.bin");
    Study study = run_voran_with(renamed, {{"zeze_vent.bin", eigenmode_header(1)}});
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 1001);
    EXPECT_EQ(study.read("zeze_vent.bin"), eigenmode_header(1));
    keep_on_failure(study);
}

// ------------------------------------------------- flutter and spectra

// One PT2 beam from node 1 (fixed) to node 2, 100 m along Y, section axis
// along X (the wind's direction), no shear deformation: EI = E I3 in the
// wind's plane.
constexpr double kE = 2.1e11, kI3 = 0.2, kL = 100.0;

std::string single_beam() {
    Beams b;
    b.nodes = {{0, 0, 0}, {0, kL, 0}};
    b.elements = {{1, 2, 1}};
    b.records = {"1\n7850. 2.1E11 0.3 0.5 0. 0. 0.1 0.05 0.2 0. 0. 0. 0. 1. 0. 0."};
    std::string fixed = "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 6; ++rank) fixed += "2\n1 1\n" + std::to_string(rank) + "\n0.\n";
    return b.coor_elem() + fixed + "0\n";
}

std::vector<unsigned char> r8s(const std::vector<double> &v) {
    std::vector<unsigned char> out;
    for (double x : v) {
        const auto b = r8(x);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// One mode: lambda, the value 1e-3 at equation `equation` of node 2's six.
std::string one_mode(double lambda, int equation) {
    std::vector<double> shape(6, 0.0);
    shape[size_t(equation - 1)] = 1e-3;
    return eigenmode_header(1) + framed(r8(lambda)) + framed(r8s(shape)) + framed(r8s(std::vector<double>(6, 0.0)));
}

// Flutter derivative tables of two points, A2 given, the others 0.
std::string derivatives(double a2_at_10) {
    std::string s = "FLT\n1\n";
    for (int k = 1; k <= 18; ++k) s += "D\n0. 0. 10. " + real(k == 2 ? a2_at_10 : 0.0) + "\n";
    return s;
}

// The rows speed, indicator, frequency of the flutter table.
std::vector<std::array<double, 3>> flutter_rows(const std::string &listing) {
    std::vector<std::array<double, 3>> rows;
    const std::size_t at = listing.find("VIT. DU VENT AU NOEUD");
    if (at == std::string::npos) return rows;
    std::istringstream in(listing.substr(listing.find('\n', at) + 1));
    std::string line;
    std::getline(in, line); // blank
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::array<double, 3> r{};
        if (!(w >> r[0] >> r[1] >> r[2])) break;
        rows.push_back(r);
    }
    return rows;
}

Zeze flutter_case(double rho) {
    Zeze z;
    z.nelp = 1;
    z.option = "CRT";
    z.records = "2\n10.\n90.\n5.\n50\n2\n"; // INDREF, UMIN, UMAX, UDELTA, ITMAX, IFLUT
    z.cor = "COR\n1 2\n0. 1000.\n0. 0. 1000. 0.\n";
    z.tur = "TUR\n" + real(rho) + "\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n" + zone(30.0, 0.05);
    z.flt = derivatives(8e-3);
    z.amr = "AMR\n0.01\n";
    return z;
}

// The aeroelastic damping of the torsion mode, 1e-6 (0.25 RHO B^2 omega L)
// A2 B^2 = 1.2566e-3 U, vanishes at 50 m/s: the indicator of the root of
// p^2 + (0.02 pi - 1.2566e-3 U) p + pi^2 = 0 is -xi (1 - U/50) / sqrt(1 - xi^2 (1 - U/50)^2).
TEST(ZezeFlutter, TorsionModeLosesItsDampingAtFiftyMetresPerSecond) {
    const double pi = 3.141592653589793, xi = 0.01;
    for (double rho : {1.25, 0.0}) {
        SCOPED_TRACE(rho);
        Study study = run_voran_with("EXEC\n" + single_beam() + flutter_case(rho).text() + "STOP\n",
                                     {{"modes.bin", one_mode(pi * pi, 5)}});
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        EXPECT_NE(listing.find("     MODE NUMERO :   1\n     FREQUENCE    0.5000\n"), std::string::npos) << listing;
        const auto rows = flutter_rows(listing);
        ASSERT_EQ(rows.size(), 16u) << listing;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const double u = 10.0 + 5.0 * double(j);
            EXPECT_NEAR(rows[j][0], u, 1e-4);
            const double zeta = rho == 0.0 ? xi : xi * (1.0 - u / 50.0);
            EXPECT_NEAR(rows[j][1], -zeta / std::sqrt(1.0 - zeta * zeta), 1.01e-6) << u;
            EXPECT_NEAR(rows[j][2], 0.5 * std::sqrt(1.0 - zeta * zeta), 2e-6) << u;
        }
        if (rho > 0.0) {
            EXPECT_DOUBLE_EQ(rows[3][1], -0.005);
            EXPECT_DOUBLE_EQ(rows[8][1], 0.0);
            EXPECT_DOUBLE_EQ(rows[13][1], 0.005);
        }
        keep_on_failure(study);
    }
}

TEST(ZezeFlutter, SearchWithoutConvergenceStopsWithAnEndCode) {
    Zeze z = flutter_case(1.25);
    z.records = "2\n10.\n90.\n5.\n1\n2\n";
    Study study = run_voran_with("EXEC\n" + single_beam() + z.text() + "STOP\n",
                                 {{"modes.bin", one_mode(9.869604401089358, 5)}});
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 200);
    EXPECT_NE(study.screen.find("IL N'Y A PAS EU DE CONVERGENCE APRES   2 ITERATIONS"), std::string::npos)
        << study.screen;
    keep_on_failure(study);
}

// A mode vector of another model (one more or one less value than the six
// equations of this one) stops the run before any computation.
TEST(ZezeFlutter, ModeVectorOfAnotherLengthStops) {
    for (const std::size_t n : {7u, 5u}) {
        std::vector<double> shape(n, 0.0);
        shape[4] = 1e-3;
        const std::string modes = eigenmode_header(1) + framed(r8(9.869604401089358)) + framed(r8s(shape)) +
                                  framed(r8s(std::vector<double>(6, 0.0)));
        Study study = run_voran_with("EXEC\n" + single_beam() + flutter_case(1.25).text() + "STOP\n",
                                     {{"modes.bin", modes}});
        EXPECT_EQ(study.exit_status, 1) << n;
        EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 400) << n;
        EXPECT_NE(study.screen.find("STOP in CALFLOT, IERRVQ = 400"), std::string::npos) << study.screen;
        EXPECT_EQ(study.read("etude_calc.list").find("VIT. DU VENT AU NOEUD"), std::string::npos) << n;
        keep_on_failure(study);
    }
}

Zeze spectral_case();

// A negative eigenvalue (omega^2) gives the mode no frequency nor damping:
// the flutter search and the spectral response stop naming it before any
// computation.
TEST(ZezeFlutter, NegativeEigenvalueStops) {
    for (const bool flutter : {true, false}) {
        const Zeze z = flutter ? flutter_case(1.25) : spectral_case();
        Study study =
            run_voran_with("EXEC\n" + single_beam() + z.text() + "STOP\n", {{"modes.bin", one_mode(-4.0, 5)}});
        EXPECT_EQ(study.exit_status, 1) << flutter;
        EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 1001) << flutter;
        EXPECT_NE(study.screen.find("VALP(1) = -4.00000E+00"), std::string::npos) << study.screen;
        keep_on_failure(study);
    }
}

// Von Karman u spectrum at node 2 (50 m above a flat terrain).
constexpr double kU50 = 39.11292, kIu = 0.1, kLxu = 100.0;

std::string von_karman_zone() {
    // U10, z0, Iu Iv Iw, Lxu Lxv Lxw, Ly, Lz, Cx, Cy, Cz, type 1.
    return "30. 0.05 0.1 0.1 0.1 100. 100. 100. 50. 50. 50. 50. 50. 50. 10. 10. 10. 10. 10. 10. 10. 10. 10. 1.\n";
}

Zeze spectral_case() {
    Zeze z;
    z.nelp = 1;
    z.option = "SPC";
    z.records = "0.015625\n2.015625\n0.0009765625\n1\n2\n"; // ALIM, BLIM, DELTAF, IADMT, IFLUT
    z.cor = "COR\n1 2\n0. 50.\n0. 0. 1000. 0.\n";
    z.tur = "TUR\n1.25\n1. 0. 0.\n0. 1. 0.\n0. 0. 1.\n" + von_karman_zone();
    z.ady = "ADY\n1\n20.\nCt\n" + table(0.8, 0.8) + "Cn\n" + table(0.0, 0.0) + "Cm\n" + table(0.0, 0.0);
    z.flt = derivatives(0.0);
    z.amr = "AMR\n0.02\n";
    return z;
}

// The value after `label` in the listing, and the rows that follow it.
std::vector<std::vector<double>> rows_after(const std::string &listing, const std::string &label, int count) {
    std::vector<std::vector<double>> rows;
    std::size_t at = listing.find(label);
    if (at == std::string::npos) return rows;
    std::istringstream in(listing.substr(at));
    std::string line;
    while (static_cast<int>(rows.size()) < count && std::getline(in, line)) {
        std::istringstream w(line);
        std::vector<double> v;
        double x = 0.0;
        while (w >> x) v.push_back(x);
        if (!v.empty() && w.eof()) rows.push_back(v);
    }
    return rows;
}

// An admittance type other than 1 and 2 (its line on the error output) and
// a spectrum type other than 1 to 5 (on the screen) stop with an end code.
TEST(ZezeSpectra, UndefinedAdmittanceOrSpectrumTypeStopsWithAnEndCode) {
    Zeze admittance = spectral_case();
    admittance.records = "0.015625\n2.015625\n0.0009765625\n3\n2\n";
    Zeze spectrum = spectral_case();
    spectrum.tur.replace(spectrum.tur.rfind(" 1.\n"), 4, " 9.\n");
    const std::pair<Zeze, std::string> cases[2] = {{admittance, ".errors"}, {spectrum, ".screen"}};
    const char *shown[2] = {"TYPE DE FONCTION D'ADMITTANCE   3 NON-DEFINIE", "TYPE DE SPECTRE   9 NON-DEFINI"};
    for (int k = 0; k < 2; ++k) {
        Study study = run_voran_with("EXEC\n" + single_beam() + cases[k].first.text() + "STOP\n",
                                     {{"modes.bin", one_mode(9.869604401089358, 1)}});
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 1001);
        const std::string out = k == 0 ? study.read(".errors") : study.screen;
        EXPECT_NE(out.find(shown[k]), std::string::npos) << out;
        keep_on_failure(study);
    }
}

// A range from 0 Hz, with drag damping derivatives: the spectra and the
// self-excited forces take their limits at 0, and the deviations stay finite.
TEST(ZezeSpectra, RangeFromZeroFrequencyGivesFiniteDeviations) {
    Zeze z = spectral_case();
    z.records = "0.\n2.\n0.0009765625\n2\n2\n";
    z.flt = "FLT\n1\n";
    for (int k = 1; k <= 18; ++k) z.flt += "D\n0. 0. 10. " + std::string(k == 13 ? "-0.5" : "0.") + "\n";
    Study study = run_voran_with("EXEC\n" + single_beam() + z.text() + "STOP\n",
                                 {{"modes.bin", one_mode(9.869604401089358, 1)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(listing.find("NaN"), std::string::npos);
    EXPECT_EQ(listing.find("Infinity"), std::string::npos);
    const auto modal = rows_after(listing, "ECART-TYPE DE LA COORDONNE GENERALISEE", 1);
    ASSERT_EQ(modal.size(), 1u) << listing;
    EXPECT_TRUE(std::isfinite(modal[0].at(1)));
    EXPECT_GT(modal[0].at(1), 1.0);
    keep_on_failure(study);
}

TEST(ZezeSpectra, DeckResponseToVonKarmanTurbulence) {
    Study study = run_voran_with("EXEC\n" + single_beam() + spectral_case().text() + "STOP\n",
                                 {{"modes.bin", one_mode(9.869604401089358, 1)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");

    // sigma_q^2 = integral of |H|^2 (1e-3 0.25 RHO B U Ct L)^2 S_u(f) df, by
    // Simpson's rule on a fine grid.
    const double pi = 3.141592653589793, xi = 0.02;
    const double force = 1e-3 * 0.25 * kRho * kB * kU50 * 0.8 * kL;
    auto integrand = [&](double f) {
        const double w = 2 * pi * f, x = f * kLxu / kU50;
        const double su = std::pow(kIu * kU50, 2) * 4 * kLxu / kU50 / std::pow(1 + 70.7 * x * x, 5.0 / 6.0);
        const double h2 = 1.0 / (std::pow(pi * pi - w * w, 2) + std::pow(2 * xi * pi * w, 2));
        return h2 * force * force * su;
    };
    double variance = 0.0;
    const int steps = 200000;
    const double a = 0.015625, h = 2.0 / steps;
    for (int k = 0; k <= steps; ++k)
        variance += integrand(a + k * h) * (k == 0 || k == steps ? 1.0 : k % 2 ? 4.0 : 2.0) * h / 3.0;
    const double sigma = std::sqrt(variance);
    EXPECT_NEAR(sigma, 16.476, 0.01 * 16.476);

    const auto modal = rows_after(listing, "ECART-TYPE DE LA COORDONNE GENERALISEE", 1);
    ASSERT_EQ(modal.size(), 1u) << listing;
    const double printed = modal[0].at(1);
    EXPECT_NEAR(printed, sigma, 0.01 * sigma);
    const auto nodes = rows_after(listing, "ECART-TYPE DES DEPLACEMENTS", 2);
    ASSERT_EQ(nodes.size(), 2u) << listing;
    EXPECT_EQ(nodes[0], std::vector<double>({1, 0, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(nodes[1].at(1), 1e-3 * printed, 1e-5 * 1e-3 * printed);
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(nodes[1].at(size_t(c)), 0.0);

    // A fixed-guided beam with a 1e-3 end offset: shear 12 EI d / L^3, end
    // moments 6 EI d / L^2, none at the middle.
    const double shear = 12 * kE * kI3 * 1e-3 / std::pow(kL, 3), moment = 6 * kE * kI3 * 1e-3 / (kL * kL);
    const auto forces = rows_after(listing, "ECART-TYPE DES SOLLICITATIONS", 3);
    ASSERT_EQ(forces.size(), 3u) << listing;
    const std::vector<double> expected[3] = {{1, 0, shear, 0, 0, 0, moment}, {2, 0, shear, 0, 0, 0, moment},
                                             {3, 0, shear, 0, 0, 0, 0}};
    for (int p = 0; p < 3; ++p) {
        const std::vector<double> &row = forces[size_t(p)];
        ASSERT_EQ(row.size(), 7u);
        for (int c = 1; c <= 6; ++c)
            EXPECT_NEAR(row[size_t(c)], expected[p][size_t(c)] * printed, 1.5e-5 * expected[p][size_t(c)] * printed)
                << p << c;
    }
    keep_on_failure(study);
}


// ------------------------------------------------------------ time domain

constexpr double kDt = 0.0625, kPi = 3.141592653589793;
// D = 0.25 RHO B U Ct L: the X force on node 2 per unit of u turbulence.
const double kD = 0.25 * kRho * kB * kU50 * 0.8 * kL;

// The one-beam deck in time: INELP = 1, DT, TEMPS, the beam selected.
Zeze time_case(const std::string &option, double temps, double xi, double x0_tp = 0.0) {
    Zeze z = spectral_case();
    z.option = option;
    z.records = "1\n" + real(kDt) + "\n" + real(temps) + "\n";
    z.flt = indicial(x0_tp);
    z.amr = "AMR\n" + real(xi) + "\n";
    z.ptr = "PTR\n1\n";
    return z;
}

// Wind histories of `steps` records at the two points (nodes 1 and 2): u(t)
// at t = i DT for record i, v = w = 0.
StudyFiles wind_files(int steps, const std::function<double(double)> &u) {
    std::string us, zero;
    for (int i = 1; i <= steps; ++i) {
        us += framed(r8s({u(i * kDt), u(i * kDt)}));
        zero += framed(r8s({0.0, 0.0}));
    }
    return {{"modes.bin", one_mode(kPi * kPi, 1)}, {"traju1", us}, {"trajv1", zero}, {"trajw1", zero}};
}

Study run_time(const Zeze &z, const StudyFiles &files) {
    return run_voran_with("EXEC\n" + single_beam() + z.text() + "STOP\n", files);
}

// Node 2's X displacement in each stored "TimeStep" set, by step.
std::vector<std::pair<int, double>> node2_x(const Study &study) {
    std::vector<std::pair<int, double>> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep") continue;
        const Rsv4Block *b = set.find("NodesByGroup", 1);
        if (b == nullptr || b->values.size() < 7) continue;
        out.emplace_back(set.number(), b->values[6]);
    }
    return out;
}

TEST(ZezeTime, GeneratorInputFileOfTheSelectedBeam) {
    Zeze z = time_case("GEN", 100.0, 0.05);
    Study study = run_voran_with("EXEC\n" + single_beam() + z.text() + "STOP\n",
                                 {{"modes.bin", one_mode(kPi * kPi, 1)}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.read("genvnt"), "   2\n"
                                    "  0.050000\n"
                                    " 30.000000\n"
                                    "  0.100000    0.100000    0.100000\n"
                                    "100.000000  100.000000  100.000000\n"
                                    " 10.000000   10.000000   10.000000\n"
                                    " 10.000000   10.000000   10.000000\n"
                                    " 10.000000   10.000000   10.000000\n"
                                    "  0.062500\n"
                                    "100.000000\n"
                                    "1\n"
                                    "1\n"
                                    "1\n"
                                    "     0.00000     0.00000    50.00000\n"
                                    "     0.00000   100.00000    50.00000\n");
    EXPECT_NE(study.screen.find("  Fin de la generation des donnees pour le generateur de vent aleatoire\n"
                                "  avec ecriture sur le fichier \"genvnt\""),
              std::string::npos)
        << study.screen;
    EXPECT_FALSE(study.exists("etude_calc.rsv4") && !node2_x(study).empty());
    keep_on_failure(study);
}

// A constant u = 2 m/s: the response settles on the static displacement
// 1e-6 D u / lambda; the first stored set is the zero start, the next one is
// the end of the first step.
TEST(ZezeTime, ConstantWindGivesTheStaticDisplacement) {
    Study study = run_time(time_case("TMP", 100.0, 0.05), wind_files(1600, [](double) { return 2.0; }));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto x = node2_x(study);
    ASSERT_EQ(x.size(), 1601u);
    EXPECT_EQ(x.front().first, 0);
    EXPECT_EQ(x.front().second, 0.0);
    EXPECT_EQ(x[1].first, 1);
    EXPECT_GT(x[1].second, 0.0);
    EXPECT_EQ(x.back().first, 1600);
    const double statics = 1e-6 * kD * 2.0 / (kPi * kPi);
    EXPECT_NEAR(statics, 3.96297e-3, 1e-8);
    EXPECT_NEAR(x.back().second, statics, 1e-5 * statics);
    keep_on_failure(study);
}

// The largest |x| of node 2 over the last 20 s.
double late_amplitude(const Study &study) {
    double amplitude = 0.0;
    for (const auto &[step, value] : node2_x(study))
        if (step * kDt >= 80.0) amplitude = std::max(amplitude, double(std::fabs(value)));
    return amplitude;
}

// u = sin(2 pi f t): the steady amplitude 1e-6 D / |lambda - w^2 + 2 i xi
// sqrt(lambda) w|, and at resonance (0.5 Hz) the same with the damping of
// the indicial term X0 of Tp added: 0.5 RHO B^2 Vn X0 (1e-3)^2 L / 4 = -0.1 pi.
TEST(ZezeTime, HarmonicWindGivesTheSteadyAmplitude) {
    struct Case {
        double f, x0, expected, tolerance;
    };
    const double xi = 0.05, lambda = kPi * kPi;
    auto amplitude = [&](double f, double damping) {
        const double w = 2 * kPi * f;
        return 1e-6 * kD / std::abs(std::complex<double>(lambda - w * w, damping * w));
    };
    const Case cases[] = {{0.25, 0.0, amplitude(0.25, 2 * xi * kPi), 0.005},
                          {0.5, 0.0, amplitude(0.5, 2 * xi * kPi), 0.03},
                          {0.5, -1.2851, amplitude(0.5, 4 * xi * kPi), 0.03}};
    EXPECT_NEAR(cases[0].expected, 2.63613e-3, 1e-8);
    EXPECT_NEAR(cases[1].expected, 1.981e-2, 1e-5);
    EXPECT_NEAR(cases[2].expected, 9.907e-3, 1e-6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.f + c.x0);
        Study study = run_time(time_case("TMP", 100.0, xi, c.x0),
                               wind_files(1600, [&](double t) { return std::sin(2 * kPi * c.f * t); }));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        EXPECT_NEAR(late_amplitude(study), c.expected, c.tolerance * c.expected);
        keep_on_failure(study);
    }
}

// Free decay of the mode after a short gust: its envelope falls as
// exp(-c t / 2) with c = 2 xi sqrt(lambda) + the damping of the indicial
// term X0 of Tp, 0.5 RHO B^2 Vn X0 (1e-3)^2 L / 4 = -0.1 pi X0 / 1.2851
// (the motion of the beam is the mean of its fixed and moving ends, the
// force is shared by both).
TEST(ZezeTime, SelfExcitedDampingOfOneModeFollowsItsClosedForm) {
    const double xi = 0.02;
    for (const double x0 : {0.0, -1.2851, -3.0, 0.5}) {
        SCOPED_TRACE(x0);
        Study study = run_time(time_case("TMP", 60.0, xi, x0),
                               wind_files(960, [](double t) { return t <= 0.5 ? 1.0 : 0.0; }));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const auto x = node2_x(study);
        ASSERT_EQ(x.size(), 961u);
        // The largest |x| of each half period after the gust, and the time of each.
        std::vector<std::pair<double, double>> peaks;
        for (std::size_t i = 1; i + 1 < x.size(); ++i) {
            const double t = x[i].first * kDt, a = std::fabs(x[i].second);
            if (t > 5.0 && a > std::fabs(x[i - 1].second) && a >= std::fabs(x[i + 1].second)) peaks.emplace_back(t, a);
        }
        ASSERT_GT(peaks.size(), 20u);
        const auto &first = peaks.front(), &last = peaks.back();
        const double rate = std::log(first.second / last.second) / (last.first - first.first);
        const double structural = 2 * xi * kPi, aerodynamic = -0.1 * kPi * x0 / 1.2851;
        // Within 1.5 % of the sum of the two parts' sizes (they nearly cancel
        // at X0 = 0.5); the three corrections of a step leave about 1 %.
        EXPECT_NEAR(rate, (structural + aerodynamic) / 2, 0.015 * (structural + std::fabs(aerodynamic)) / 2)
            << first.first << " " << last.first;
        keep_on_failure(study);
    }
}

// A mode whose eigenvalue is -4 / DT^2 leaves the effective stiffness
// 4 / DT^2 + lambda + 2 C / DT without a usable pivot: the run stops before
// the first step.
TEST(ZezeTime, EffectiveStiffnessWithoutPivotStops) {
    StudyFiles files = wind_files(4, [](double) { return 1.0; });
    files[0].second = one_mode(-4.0 / (kDt * kDt), 1);
    Study study = run_time(time_case("TMP", 0.25, 0.0), files);
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), 100);
    EXPECT_NE(study.screen.find("STOP in CALTMP, IERRVQ = 100"), std::string::npos) << study.screen;
    EXPECT_TRUE(node2_x(study).empty());
    keep_on_failure(study);
}

// The SRE flags choose the stored sets (the last step is always stored).
TEST(ZezeTime, StepSelectionChoosesTheStoredSets) {
    Zeze z = time_case("TMP", 0.25, 0.05);
    z.records += "SRE\n0 1\n0 0\n";
    Study study = run_time(z, wind_files(4, [](double) { return 1.0; }));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    std::vector<int> steps;
    for (const auto &s : node2_x(study)) steps.push_back(s.first);
    EXPECT_EQ(steps, (std::vector<int>{1, 4}));
    keep_on_failure(study);
}

// Missing and short wind files stop with the file's name and a status.
TEST(ZezeTime, MissingOrShortWindFileStops) {
    StudyFiles missing = wind_files(4, [](double) { return 1.0; });
    missing.erase(missing.begin() + 2); // trajv1
    StudyFiles short_file = wind_files(4, [](double) { return 1.0; });
    short_file[3].second = framed(r8s({0.0, 0.0})) + framed(r8s({0.0})); // trajw1
    const std::pair<StudyFiles, int> cases[] = {{missing, 404}, {short_file, 400}};
    for (const auto &[files, code] : cases) {
        Study study = run_time(time_case("TMP", 0.25, 0.05), files);
        EXPECT_EQ(study.exit_status, 1) << study.screen;
        EXPECT_EQ(std::stoi(study.read("etude_calc.mesg")), code);
        EXPECT_NE(study.screen.find(code == 404 ? "trajv1" : "trajw1"), std::string::npos) << study.screen;
        keep_on_failure(study);
    }
}

// GEN writes the input of the stand-in generator (ventgen), whose histories drive TMP
// (only the last step stored): the printed X deviation of node 2 agrees with
// the spectral response over the same frequencies f_k = k / 1024 s, and the
// internal forces follow the modal deviation of this run.
TEST(ZezeTime, GeneratedTurbulenceGivesTheSpectralDeviation) {
    const double temps = 1024.0, xi = 0.02;
    Study gen = run_time(time_case("GEN", temps, xi), {{"modes.bin", one_mode(kPi * kPi, 1)}});
    ASSERT_EQ(gen.exit_status, 0) << gen.screen;
    std::string screen;
    EXPECT_EQ(gen.run(ventgen_binary(), {}, screen), 0) << screen << gen.dir;
    const int steps = 16384;
    StudyFiles files = {{"modes.bin", one_mode(kPi * kPi, 1)}};
    for (const char *name : {"traju1", "trajv1", "trajw1"}) files.emplace_back(name, gen.read(name));
    keep_on_failure(gen);
    ASSERT_FALSE(::testing::Test::HasFailure());

    Zeze z = time_case("TMP", temps, xi);
    z.records += "SRE\n";
    for (int i = 0; i < steps; ++i) z.records += "0 ";
    z.records += "\n";
    Study study = run_time(z, files);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto nodes = rows_after(listing, "ECART-TYPE DES DEPLACEMENTS", 2);
    ASSERT_EQ(nodes.size(), 2u) << listing;
    const double sigma = nodes[1].at(1);
    EXPECT_NEAR(sigma, 0.016739, 0.03 * 0.016739);
    EXPECT_EQ(node2_x(study).size(), 1u);

    const double shear = 12 * kE * kI3 * (sigma / 1e-3) * 1e-3 / std::pow(kL, 3);
    const auto forces = rows_after(listing, "ECART-TYPE DES SOLLICITATIONS", 1);
    ASSERT_EQ(forces.size(), 1u) << listing;
    EXPECT_NEAR(forces[0].at(2), shear, 1e-4 * shear);
    keep_on_failure(study);
}

// The sequential results file (IPRESU = 1): the step count and flags, then
// per stored step its time, "DEPLA" with the NDLT displacements and "CONTR"
// with no value.  The flags 0 1 0 1 store steps 1 and 3, and the last one.
TEST(ZezeTime, SequentialFileHoldsTheSelectedSteps) {
    Zeze z = time_case("TMP", 0.25, 0.05);
    z.records += "SRE\n0 1 0 1\n";
    Study study = run_voran_with("EXEC\nGEFI\n1 0\n" + single_beam() + z.text() + "STOP\n",
                                 wind_files(4, [](double) { return 1.0; }));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto x = node2_x(study);
    ASSERT_EQ(x.size(), 3u);
    auto be32 = [](uint32_t v) {
        const auto b = big_endian(v, 4);
        return std::string(b.begin(), b.end());
    };
    auto frame = [&](const std::string &r) { return be32(uint32_t(r.size())) + r + be32(uint32_t(r.size())); };
    auto text = [](const std::string &name) {
        std::string h = "REAL*4    " + name;
        h.resize(40, ' ');
        return h;
    };
    auto real4 = [&](double v) { return be32(std::bit_cast<uint32_t>(static_cast<float>(v))); };
    std::string expected = frame(be32(5)) + frame(be32(0) + be32(1) + be32(0) + be32(1) + be32(1)) + frame(be32(3));
    for (const auto &[step, value] : x) {
        std::string field;
        for (int d = 1; d <= 12; ++d) field += real4(d == 7 ? value : 0.0);
        expected += frame(real4(step * kDt)) + frame(text("DEPLA")) + frame(be32(12)) + frame(field) +
                    frame(text("CONTR")) + frame(be32(0));
    }
    const std::string bytes = study.read("etude_calc.resu");
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
    EXPECT_EQ(x[0].first, 1);
    EXPECT_EQ(x[2].first, 4);
    EXPECT_GT(x[0].second, 0.0);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
