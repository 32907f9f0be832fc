// EXEC runs of module MECR without propagation (NREM 0) on cracked plates
// of width 2b = 20 and height 40 in plane strain (E = 210000, nu = 0.3)
// under sigma = 100 on the top and bottom edges (or on the crack faces),
// three degrees of freedom fixed at the bottom corners: the stress
// intensity factors, J and G of every tip against the handbook values of
// the centre-cracked and the single-edge-cracked strip; the displacements
// of the increment against LINE's on the same data for each load kind; the
// records of the sequential results file, the group blocks of the
// direct-access file and the listing of the increment; the stop at the
// propagation step; the reactions of a solved increment on its own model;
// the Rice integrals, the stress intensity factors and G of boundary-layer
// runs (the near-tip field imposed on the outer edge); the handbook factor
// of a centre crack of a fifth of the width; the fracture parameters of
// every tip in their record;
// the propagation step of a crack turned to 45 degrees and of a straight
// one; a slit turned to 45 degrees growing as its open-lipped twin, a slit
// turned to 60 degrees kinking before its rupture, and a crack in pure
// mode II kinking by the closed form and remeshed.
#include "modules/fracture/mecr.hpp"

#include "fe/nodal_print.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
#include "modules/fracture/fracture.hpp"
#include "modules/linear/line.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/modules/fracture/stored_mesh.hpp"
#include "tests/modules/fracture/strip_plate.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;
using testing::StripPlate;
using testing::StripPlateSize;

constexpr double kE = 210000.0, kNu = 0.3, kSigma = 100.0, kPi = 3.14159265358979323846;

std::string faces(const std::vector<std::array<int32_t, 3>> &list) {
    std::string s = std::to_string(list.size()) + " 3\n";
    for (const auto &f : list)
        s += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
    return s;
}

// COOR and ELEM of the plate (plane strain, E = 210000, nu = 0.3) and COND
// with the three degrees of freedom of the bottom corners.
std::string model_and_supports(const StripPlate &p) {
    std::string d = testing::fracture_model_data(p.mesh);
    for (std::size_t at = d.find("2.0E5"); at != std::string::npos; at = d.find("2.0E5", at)) d.replace(at, 5, "2.1E5");
    d += "COND\n0\nNUL\n2\n1 " + std::to_string(p.bottom_left) + "\n1 1\n2\n1 " + std::to_string(p.bottom_right) +
         "\n0 1\n0\n";
    return d;
}

// A PUR value acts along the outward normal of its face (on the right of
// the face's direction): tension sigma on the top and bottom edges is +sigma,
// a pressure sigma pushing the crack's faces apart is -sigma on the lips.
std::string remote_tension(const StripPlate &p) {
    return "CHAR\n0\nPUR\n" + faces(p.top) + "100.\nPUR\n" + faces(p.bottom) + "100.\n";
}

std::string mecr(int32_t cracks) {
    std::string s = "MECR\n1\n";
    for (int32_t i = 1; i <= cracks; ++i) s += std::to_string(5 * i - 4) + " 0 0 ";
    return s + "\nRIC\n1\nTAU\nFAC\n3\nLOI\n2 0\n1.5\n";
}

class MecrExec : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        fadres.ipresu = 0;
    }
    // Runs the modules; the solutions of LINE when it ran.
    int run(const std::string &modules) {
        return testing::exit_status_of([&] {
            run_modules(modules, [&](const std::string &k) {
                if (k != "LINE") return;
                line = read_solutions();
                line_rsv4 = rsv4();
            });
        });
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
    std::vector<Bytes> resu() {
        for (int32_t u = 15; u <= 39; ++u)
            if (io_is_open(u)) io_flush(u);
        const Bytes b = read_bytes("etude_calc.resu");
        std::vector<Bytes> out;
        std::size_t k = 0;
        while (k + 4 <= b.size()) {
            const std::size_t n = (std::size_t(b[k]) << 24) | (std::size_t(b[k + 1]) << 16) |
                                  (std::size_t(b[k + 2]) << 8) | std::size_t(b[k + 3]);
            out.emplace_back(b.begin() + static_cast<long>(k + 4), b.begin() + static_cast<long>(k + 4 + n));
            k += n + 8;
        }
        return out;
    }
    std::vector<std::vector<double>> line;
    Bytes line_rsv4; // the direct-access results file as LINE left it

    Bytes rsv4() {
        io_flush_all();
        return read_bytes("etude_calc.rsv4");
    }
};

// The result sets of a direct-access results file (records of 1000 bytes,
// headers chained by their record counts KTAB(3)): per set its header and
// its table blocks, each a header record and its data records.
struct Rsv4Block {
    Bytes head, data;
};
struct Rsv4Set {
    Bytes head;
    std::vector<Rsv4Block> blocks;
};
constexpr std::size_t kRecord = 1000;
std::string text_of(const Bytes &head, int32_t i) {
    return std::string(head.begin() + 800 + 50 * (i - 1), head.begin() + 800 + 50 * i);
}
std::vector<Rsv4Set> sets_of(const Bytes &b) {
    std::vector<Rsv4Set> out;
    auto ktab = [&](std::size_t record, std::size_t i) {
        const std::size_t at = (record - 1) * kRecord + 4 * (i - 1);
        return static_cast<int32_t>((uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) |
                                    (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]));
    };
    const std::size_t records = b.size() / kRecord;
    if (records < 1) return out;
    for (std::size_t r = 1 + static_cast<std::size_t>(std::max(1, ktab(1, 3))); r <= records;) {
        const int32_t span = ktab(r, 3);
        if (span < 1 || r + static_cast<std::size_t>(span) - 1 > records) break;
        const auto first = b.begin() + static_cast<long>((r - 1) * kRecord);
        Bytes head(first, first + kRecord), data(first + kRecord, first + static_cast<long>(span * kRecord));
        const std::string type = text_of(head, 1);
        if (ktab(r, 1) == 2 && type.rfind("Characteristics", 0) != 0 && type.rfind("Otherproperties", 0) != 0)
            out.push_back({head, {}});
        else if (ktab(r, 1) == 3 && !out.empty())
            out.back().blocks.push_back({head, data});
        r += static_cast<std::size_t>(span);
    }
    return out;
}

uint32_t word(const Bytes &b, std::size_t i) {
    return (uint32_t(b[4 * i]) << 24) | (uint32_t(b[4 * i + 1]) << 16) | (uint32_t(b[4 * i + 2]) << 8) |
           uint32_t(b[4 * i + 3]);
}
int32_t int_at(const Bytes &b, std::size_t i) { return static_cast<int32_t>(word(b, i)); }
float real_at(const Bytes &b, std::size_t i) {
    const uint32_t w = word(b, i);
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

// The values printed after `label` in the listing, in order.
std::vector<double> printed(const std::string &list, const std::string &label) {
    std::vector<double> v;
    for (std::size_t at = list.find(label); at != std::string::npos; at = list.find(label, at + 1))
        v.push_back(std::strtod(list.substr(at + label.size(), 12).c_str(), nullptr));
    return v;
}

// K = F sigma sqrt(pi a) and G = K^2 (1 - nu^2) / E.
double energy_rate(double k) { return k * k * (1 - kNu * kNu) / kE; }

struct KCase {
    const char *name;
    bool edge, pressure, renumbered;
};

class MecrFactors : public MecrExec, public ::testing::WithParamInterface<KCase> {};

// Centre crack 2a = 8 (a / b = 0.4): F = 1.1090, K = 393.1, from remote
// tension or from a pressure of sigma on both faces, whichever lip holds the
// lower numbers; edge crack a = 2 (a / W = 0.1): F = 1.1957, K = 299.7.
TEST_P(MecrFactors, StressIntensityFactorsAndEnergyRatesOfEveryTip) {
    const KCase c = GetParam();
    StripPlateSize size;
    if (c.edge) size.a = 2.0, size.r = 0.5, size.g = 0.005, size.edge = true;
    StripPlate p = testing::strip_plate(size);
    if (c.renumbered) p = testing::with_lips_renumbered(p);
    const std::string loads = c.pressure ? "CHAR\n0\nPUR\n" + faces(p.lips) + "-100.\n" : remote_tension(p);
    const int32_t ntips = c.edge ? 1 : 2;
    ASSERT_EQ(run(model_and_supports(p) + loads + mecr(ntips)), -1) << shown();
    ASSERT_EQ(fonfis.nfon, ntips);
    const double f = c.edge ? 1.1957 : 1.1090;
    const double k = f * kSigma * std::sqrt(kPi * size.a);
    for (int32_t i = 1; i <= ntips; ++i) {
        EXPECT_NEAR(carfis.value(i, 14), k, 0.03 * k) << "tip " << i;
        EXPECT_EQ(carfis.value(i, 15), 0.0) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 16), k, 0.03 * k) << "tip " << i;
        // With a pressure on the faces J and G take in its work.
        EXPECT_NEAR(carfis.value(i, 1), energy_rate(k), 0.03 * energy_rate(k)) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 2), energy_rate(k), 0.03 * energy_rate(k)) << "tip " << i;
    }
}

const KCase kFactorCases[] = {
    {"CentreCrack", false, false, false},
    {"EdgeCrack", true, false, false},
    {"PressurisedCentreCrack", false, true, false},
    {"PressurisedCentreCrackOtherLipLower", false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrFactors, ::testing::ValuesIn(kFactorCases),
                         [](const ::testing::TestParamInfo<KCase> &i) { return std::string(i.param.name); });

// The Griffith crack: a centre crack 2a = 2 in the strip of width 20 and
// height 40 (rosettes of radius 0.25) opened by a pressure p = 100 on its
// faces, K_I = F p sqrt(pi a) with F = 1.0059 the finite-width factor of
// 2a / W = 0.1.  J on the circles and on the ring and G by the virtual
// extension take in the work of the pressure on the faces: each equals
// K_I^2 (1 - nu^2) / E within 3 % and the others within 2 %; K_I by the
// virtual extension within 2 %, by the lip displacements within 3 %.
TEST_F(MecrExec, APressureOnTheFacesOfAGriffithCrackEntersJAndG) {
    StripPlateSize size;
    size.a = 1.0, size.r = 0.25, size.g = 0.0025;
    const StripPlate p = testing::strip_plate(size);
    std::string data = model_and_supports(p) + "CHAR\n0\nPUR\n" + faces(p.lips) + "-100.\n" + mecr(2);
    data.replace(data.find("RIC\n1\n"), 6, "RIC\n3\n");
    ASSERT_EQ(run(data), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 2);
    const double k = 1.0059 * kSigma * std::sqrt(kPi * size.a), g = energy_rate(k);
    const std::string list = listing();
    const std::vector<double> ring = printed(list, "Integrale de RICE (couronne) ..........= ");
    ASSERT_EQ(ring.size(), 2u) << list;
    for (int32_t i = 1; i <= 2; ++i) {
        const double jc = carfis.value(i, 1), jr = ring[static_cast<std::size_t>(i - 1)], gv = carfis.value(i, 2);
        EXPECT_NEAR(carfis.value(i, 16), k, 0.02 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 14), k, 0.03 * k) << "tip " << i;
        for (const double v : {jc, jr, gv}) EXPECT_NEAR(v, g, 0.03 * g) << "tip " << i;
        EXPECT_NEAR(jc, gv, 0.02 * g) << "tip " << i;
        EXPECT_NEAR(jr, gv, 0.02 * g) << "tip " << i;
        const double irwin = carfis.value(i, 16) * carfis.value(i, 16) * (1 - kNu * kNu) / kE;
        EXPECT_NEAR(irwin, gv, 0.02 * g) << "tip " << i;
    }
}

// The Griffith crack on the interface of two materials: the centre crack
// 2a = 2 of the strip of width 20 and height 40 (rosettes of radius 0.25),
// the lower half ten times stiffer than the upper one (plane strain, nu =
// 0.3), opened by a pressure p = 100 on its faces.  Its closed form, with
// the oscillation index w of the pair taken upper material first (0.07581)
// and the factor defined by sigma_yy + i sigma_xy = K (2 pi r)^-1/2 r^(i w)
// ahead of the tip: K = p (1 + 2 i w) sqrt(pi a) (2a)^(-i w) at the right
// tip; the left tip sees the same crack turned over, the materials swapped,
// so its K is the conjugate.  By the virtual extension both factors within
// 2 % of |K| (the finite width adds about 0.6 %); by the lips K_I within 3 %
// and K_II within 4 % (the pair nearest the tip sees the oscillating field
// least well: K_II comes out about 5 high); the mode II parts of the signs
// of the closed form; G by the virtual extension e |K|^2 within 2 %, e =
// (1/E'1 + 1/E'2) / (2 cosh^2(pi w)), and J on the circles and on the ring
// around the rosette, whose transition zone is a group in each material.
TEST_F(MecrExec, AGriffithCrackOnAnInterfaceHasTheFactorsOfItsClosedForm) {
    StripPlateSize size;
    size.a = 1.0, size.r = 0.25, size.g = 0.0025;
    StripPlate p = testing::strip_plate(size);
    testing::FractureMesh &m = p.mesh;
    std::map<std::pair<int32_t, bool>, int32_t> renumbered;
    std::vector<bool> lower_group(1, false);
    for (auto &e : m.elements) {
        double cy = 0.0, lo = 0.0, hi = 0.0;
        for (int32_t n : e.nodes) cy += m.y(n), lo = std::min(lo, m.y(n)), hi = std::max(hi, m.y(n));
        // No element across the crack line (the left rosette, turned by pi,
        // stands off it by round-off).
        ASSERT_FALSE(lo < -1e-12 && hi > 1e-12);
        const auto key = std::make_pair(e.group, cy < 0.0);
        if (!renumbered.count(key)) {
            renumbered[key] = static_cast<int32_t>(lower_group.size());
            lower_group.push_back(cy < 0.0);
        }
        e.group = renumbered[key];
    }
    const double e_upper = kE, e_lower = 10 * kE, kappa = 3 - 4 * kNu;
    const double mu_up = e_upper / (2 * (1 + kNu)), mu_low = e_lower / (2 * (1 + kNu));
    const double w = std::log((kappa / mu_up + 1 / mu_low) / (kappa / mu_low + 1 / mu_up)) / (2 * kPi);
    EXPECT_NEAR(w, 0.07581, 5e-6);
    std::string d = testing::fracture_model_data(m);
    for (int32_t g = 1; g <= m.groups(); ++g) {
        const std::string from = "group " + std::to_string(g) + "\n1 1 0. 2.0E5 0.3";
        const std::string to = "group " + std::to_string(g) + (lower_group[static_cast<std::size_t>(g)] ? "\n1 1 0. 2.1E6 0.3" : "\n1 1 0. 2.1E5 0.3");
        d.replace(d.find(from), from.size(), to);
    }
    d += "COND\n0\nNUL\n2\n1 " + std::to_string(p.bottom_left) + "\n1 1\n2\n1 " + std::to_string(p.bottom_right) +
         "\n0 1\n0\n";
    d += "CHAR\n0\nPUR\n" + faces(p.lips) + "-100.\nMECR\n2\n1 0 0 6 0 0\nRIC\n3\nTAU\nFAC\n3\nLOI\n0 0\n1.5\n";
    ASSERT_EQ(run(d), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 2);
    const std::vector<double> ring = printed(listing(), "Integrale de RICE (couronne) ..........= ");
    ASSERT_EQ(ring.size(), 2u) << listing();
    const std::complex<double> k = 100.0 * std::complex<double>(1.0, 2 * w) * std::sqrt(kPi * size.a) *
                                   std::exp(std::complex<double>(0.0, -w * std::log(2 * size.a)));
    const double kk = std::abs(k), ch = std::cosh(kPi * w);
    const double e = 0.5 * (1 - kNu * kNu) * (1 / e_lower + 1 / e_upper) / (ch * ch), g = e * kk * kk;
    for (int32_t i = 1; i <= 2; ++i) {
        // The left tip runs along -x.
        const bool right = carfis.word(208 + 2 * i) > 0.0;
        const double k2 = right ? k.imag() : -k.imag();
        EXPECT_NEAR(std::fabs(carfis.word(208 + 2 * i)), 1.0, 1e-12);
        EXPECT_NEAR(carfis.value(i, 16), k.real(), 0.02 * kk) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 17), k2, 0.02 * kk) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 14), k.real(), 0.03 * kk) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 15), k2, 0.04 * kk) << "tip " << i;
        // The mode II part has the sign of the closed form at each tip (the
        // lips' phase of the left tip comes out below 0).
        EXPECT_GT(carfis.value(i, 15) * k2, 0.0) << "tip " << i;
        EXPECT_GT(carfis.value(i, 17) * k2, 0.0) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 2), g, 0.02 * g) << "tip " << i;
        // J on the circles, and on the ring of both materials' transition
        // triangles (the stresses smoothed at the nodes of the bond mix the
        // two materials: 1.5 and 3.2 % high).
        EXPECT_NEAR(carfis.value(i, 1), g, 0.02 * g) << "tip " << i;
        EXPECT_NEAR(ring[static_cast<std::size_t>(i - 1)], g, 0.04 * g) << "tip " << i;
    }
}

// The record of the fracture parameters of the solved centre-cracked plate
// (MEXE 2): per tip J, G, the local and global factors (K_I within 3 % of
// the handbook value, K_II nil), the crack direction, nu, E and the plane
// strain kind of the elements on either side; G refined until two
// successive evaluations agree within 0.001 of the value.
TEST_F(MecrExec, TheFractureParametersOfEveryTipOfTheSolvedPlateFillTheirRecord) {
    const StripPlate p = testing::strip_plate(StripPlateSize{});
    std::string data = model_and_supports(p) + remote_tension(p) + mecr(2);
    data.replace(data.find("MECR\n1\n"), 7, "MECR\n2\n");
    ASSERT_EQ(run(data), -1) << shown();
    const double k = 1.1090 * kSigma * std::sqrt(kPi * 4.0), g = energy_rate(k);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(carfis.value(i, 1), g, 0.03 * g) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 2), g, 0.03 * g) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 14), k, 0.03 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 16), k, 0.03 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 15), 0.0, 1e-6 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 17), 0.0, 1e-3 * k) << "tip " << i;
        EXPECT_NEAR(carfis.word(208 + 2 * i), i == 1 ? -1.0 : 1.0, 1e-12);
        EXPECT_NEAR(carfis.word(209 + 2 * i), 0.0, 1e-12);
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(carfis.word(230 + 2 * i + side), kNu);
            EXPECT_EQ(carfis.word(252 + 2 * i + side), kE);
            EXPECT_EQ(carfis.kind(2 * i - 1 + side), 1);
        }
    }
    // The evaluations of G of each tip, h / 10, h / 100, ...: the loop goes
    // on while two successive ones differ by more than 0.001 of the value
    // (printed to 4 digits: to within 1e-4).
    const std::string list = listing(), label = "Taux de restitution : ";
    std::vector<std::vector<double>> rates;
    for (std::size_t at = list.find(label); at != std::string::npos; at = list.find(label, at + 1)) {
        const std::size_t line = list.rfind('\n', at) + 1;
        if (std::stoi(list.substr(list.find("n0", line) + 2, 3)) == 1) rates.emplace_back();
        rates.back().push_back(std::strtod(list.substr(at + label.size(), 12).c_str(), nullptr));
    }
    ASSERT_EQ(rates.size(), 2u) << list;
    for (const std::vector<double> &tip : rates) {
        ASSERT_GE(tip.size(), 2u);
        for (std::size_t n = 1; n + 1 < tip.size(); ++n)
            EXPECT_GT(std::fabs(tip[n] - tip[n - 1]), 0.001 * std::fabs(tip[n]) - 1e-4);
        EXPECT_LE(std::fabs(tip.back() - tip[tip.size() - 2]), 0.001 * std::fabs(tip.back()) + 1e-4);
    }
}

// The centre-cracked plate of the proportions 1 x 3 with a / b = 0.2 (2a = 4
// in the strip of width 20 and height 60, rosettes of radius 0.4) under
// remote tension: K_I = 1.024481 sigma sqrt(pi a), the finite-width factor
// of the centre-cracked strip; within 2 % by the virtual extension, 3 % by
// the lip displacements, G = K_I^2 (1 - nu^2) / E within 3 %, K_II below
// 1 % of K_I.
TEST_F(MecrExec, TheCentreCrackOfAFifthOfTheWidthHasTheHandbookFactor) {
    StripPlateSize size;
    size.a = 2.0, size.hh = 30.0, size.r = 0.4, size.g = 0.004;
    const StripPlate p = testing::strip_plate(size);
    ASSERT_EQ(run(model_and_supports(p) + remote_tension(p) + mecr(2)), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 2);
    const double k = 1.024481 * kSigma * std::sqrt(kPi * size.a), g = energy_rate(k);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(carfis.value(i, 16), k, 0.02 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 14), k, 0.03 * k) << "tip " << i;
        EXPECT_NEAR(carfis.value(i, 2), g, 0.03 * g) << "tip " << i;
        EXPECT_LT(std::fabs(carfis.value(i, 15)), 0.01 * k) << "tip " << i;
        EXPECT_LT(std::fabs(carfis.value(i, 17)), 0.01 * k) << "tip " << i;
    }
}

// The listing of the increment: its banner, the storage plan of its matrix,
// the fracture parameters with K_II printed 0; the step times on the screen.
TEST_F(MecrExec, TheListingOfAnIncrementCarriesItsBannerPlanAndTimes) {
    const StripPlate p = testing::strip_plate(StripPlateSize{});
    ASSERT_EQ(run(model_and_supports(p) + remote_tension(p) + mecr(2)), -1) << shown();
    const std::string list = listing();
    EXPECT_NE(list.find("\n1\n\n " + std::string(110, '-') + "\n\n" + std::string(30, ' ') +
                        "I N C R E M E N T   D E   C H A R G E   NO  :   1\n"),
              std::string::npos);
    EXPECT_NE(list.find("     INDICATIONS SUR LA GESTION DE LA MATRICE DE RIGIDITE\n     " + std::string(52, '-')),
              std::string::npos);
    EXPECT_NE(list.find("          La matrice de rigidite est entierement en memoire"), std::string::npos);
    EXPECT_NE(list.find("Facteur mode II .......................=   0.0000E+00"), std::string::npos) << list;
    const std::string times[] = {"Temps CPU pour l'assemblage                 :",
                                 "Temps CPU pour la triangularisation         :",
                                 "Temps CPU pour la resolution                :",
                                 "Temps CPU pour le calcul des deformations    \n"
                                 "                 et des contraintes aux noeuds     :",
                                 "Temps CPU pour le calcul des parametres     :"};
    const std::string on_screen = screen();
    std::size_t at = 0;
    for (const std::string &t : times) {
        at = on_screen.find("       " + t, at);
        EXPECT_NE(at, std::string::npos) << t << "\n" << on_screen;
        if (at == std::string::npos) break;
    }
}

// With a propagation increment asked for, the increment is solved and
// stored before the propagation step; without a resistance curve that step
// ends the run by rupture at the first tip.
TEST_F(MecrExec, AnIncrementToPropagateIsSolvedAndStoredBeforeThePropagationStep) {
    // A run that propagates has its lips open where the remesher works.
    StripPlateSize size;
    size.open_lips = true;
    const StripPlate p = testing::strip_plate(size);
    std::string data = model_and_supports(p) + remote_tension(p) + mecr(2);
    data.replace(data.find("LOI\n2 0\n"), 8, "LOI\n0 1\n");
    EXPECT_EQ(run(data), -1) << shown();
    EXPECT_NE(listing().find("R U P T U R E"), std::string::npos) << listing();
    EXPECT_EQ(resu().size(), 15u);
    EXPECT_NEAR(carfis.value(1, 14), 393.1, 0.03 * 393.1);
}

struct LoadCase {
    const char *name;
    std::string (*loads)(const StripPlate &);
};

std::vector<std::array<int32_t, 3>> top_faces(const StripPlate &p) { return p.top; }
std::string per_point(const StripPlate &p, double scale) {
    std::string v;
    for (std::size_t k = 0; k < 3 * p.top.size(); ++k) v += std::to_string(scale * double(1 + k % 5)) + " ";
    return v + "\n";
}

const LoadCase kLoadCases[] = {
    {"SOL",
     [](const StripPlate &p) {
         return "CHAR\n0\nSOL\n0\n2\n2 " + std::to_string(p.top.front()[1]) + " " + std::to_string(p.top.back()[0]) +
                "\n2\n50. 70.\n0\n";
     }},
    {"PUR", [](const StripPlate &p) { return "CHAR\n0\nPUR\n" + faces(top_faces(p)) + "100.\n"; }},
    {"PNU", [](const StripPlate &p) { return "CHAR\n0\nPNU\n" + faces(top_faces(p)) + per_point(p, 20.0); }},
    // Shear on the top edge alone would close the crack: with the tension.
    {"CUR", [](const StripPlate &p) { return remote_tension(p) + "CUR\n" + faces(top_faces(p)) + "30.\n"; }},
    {"CNU", [](const StripPlate &p) { return remote_tension(p) + "CNU\n" + faces(top_faces(p)) + per_point(p, -7.0); }},
};

class MecrAgainstLine : public MecrExec, public ::testing::WithParamInterface<LoadCase> {};

// The displacements of the increment (record 11 of the sequential results
// file, 4-byte reals) are LINE's of the same data rounded to 4 bytes, and
// records 0 to 14 describe the current mesh, here the model.
TEST_P(MecrAgainstLine, DisplacementsAreLinesAndTheRecordsDescribeTheMesh) {
    StripPlateSize size;
    size.ligament_columns = 2, size.rows = 3;
    const StripPlate p = testing::strip_plate(size);
    const testing::FractureMesh &m = p.mesh;
    ASSERT_EQ(run(model_and_supports(p) + GetParam().loads(p) + "LINE\n1\n0 0\n" + mecr(2)), -1) << shown();
    ASSERT_EQ(line.size(), 1u);
    const std::vector<Bytes> r = resu();
    ASSERT_EQ(r.size(), 15u);
    const int32_t nnt = m.nnt(), nelt = static_cast<int32_t>(m.elements.size()), ndlt = 2 * nnt;
    EXPECT_EQ(r[0].size(), 4u);
    EXPECT_EQ(int_at(r[0], 0), 1);
    ASSERT_EQ(r[1].size(), 8u);
    EXPECT_EQ(int_at(r[1], 0), nnt);
    EXPECT_EQ(int_at(r[1], 1), 2);
    ASSERT_EQ(r[2].size(), 8u * nnt);
    for (int32_t k = 0; k < 2 * nnt; ++k) EXPECT_EQ(real_at(r[2], k), static_cast<float>(m.xy[k]));
    ASSERT_EQ(r[3].size(), 8u);
    EXPECT_EQ(int_at(r[3], 0), nelt);
    EXPECT_EQ(int_at(r[3], 1), m.groups());
    ASSERT_EQ(r[4].size(), 4u * (nelt + 1));
    int32_t pointer = 1, k5 = 0;
    std::string types;
    for (int32_t e = 0; e < nelt; ++e) {
        const auto &el = m.elements[e];
        EXPECT_EQ(int_at(r[4], e), pointer);
        pointer += static_cast<int32_t>(el.nodes.size());
        for (int32_t n : el.nodes) EXPECT_EQ(int_at(r[5], k5++), n);
        types += (el.type + "        ").substr(0, 8);
        EXPECT_EQ(int_at(r[7], e), el.group);
    }
    EXPECT_EQ(int_at(r[4], nelt), pointer);
    EXPECT_EQ(r[5].size(), 4u * (pointer - 1));
    EXPECT_EQ(std::string(r[6].begin(), r[6].end()), types);
    ASSERT_EQ(r[8].size(), 4u * (nnt + 1));
    for (int32_t n = 0; n <= nnt; ++n) EXPECT_EQ(int_at(r[8], n), 2 * n);
    EXPECT_EQ(std::string(r[9].begin(), r[9].end()), "REAL*4    DEPLA" + std::string(25, ' '));
    EXPECT_EQ(int_at(r[10], 0), ndlt);
    ASSERT_EQ(r[11].size(), 4u * ndlt);
    double size_of = 0.0;
    for (double v : line[0]) size_of = std::max(size_of, std::fabs(v));
    ASSERT_GT(size_of, 0.0);
    for (int32_t d = 0; d < ndlt; ++d) {
        const double u = line[0][static_cast<std::size_t>(d)];
        EXPECT_NEAR(real_at(r[11], d), u, 6e-8 * std::fabs(u) + 1e-9 * size_of) << "degree of freedom " << d + 1;
    }
    EXPECT_EQ(std::string(r[12].begin(), r[12].end()), "REAL*4    CONTR" + std::string(25, ' '));
    EXPECT_EQ(int_at(r[13], 0), cont.nsig * nelt);
    EXPECT_EQ(r[14].size(), 4u * cont.nsig * nelt);

    // One "LoadingCase" set numbered 1 on the direct-access file, whose
    // nodal and element group blocks are LINE's: the same headers, the
    // values to the 4-byte rounding of the same solution.
    const std::vector<Rsv4Set> mine = sets_of(rsv4()), lines = sets_of(line_rsv4);
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(text_of(mine[0].head, 1), "LoadingCase" + std::string(39, ' '));
    EXPECT_EQ(int_at(mine[0].head, 3), 1);
    std::vector<const Rsv4Block *> groups;
    for (const Rsv4Block &b : lines[0].blocks) {
        const std::string kind = text_of(b.head, 1);
        if (kind.rfind("NodesByGroup", 0) == 0 || kind.rfind("ElementsByGroup", 0) == 0) groups.push_back(&b);
    }
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(mine[0].blocks.size(), groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const Rsv4Block &a = mine[0].blocks[k], &b = *groups[k];
        EXPECT_TRUE(std::equal(a.head.begin(), a.head.begin() + 400, b.head.begin())) << "block " << k;
        EXPECT_TRUE(std::equal(a.head.begin() + 800, a.head.end(), b.head.begin() + 800)) << "block " << k;
        ASSERT_EQ(a.data.size(), b.data.size()) << "block " << k;
        double largest = 0.0;
        for (std::size_t w = 0; w < b.data.size() / 4; ++w)
            largest = std::max(largest, std::fabs(double(real_at(b.data, w))));
        for (std::size_t w = 0; w < b.data.size() / 4; ++w) {
            const double x = real_at(a.data, w), y = real_at(b.data, w);
            EXPECT_NEAR(x, y, 1.2e-7 * std::fabs(y) + 1e-7 * largest) << "block " << k << " value " << w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MecrAgainstLine, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase> &i) { return std::string(i.param.name); });

// somecr on a mesh of one element: the value 1 before the first set only; a
// degree of freedom without equation written as 0, a prescribed one with
// its value, a free one with its solution.
TEST_F(MecrExec, ResultSetsWriteTheNodalSolutionWithZeroWithoutEquation) {
    codl.ndim = 2, codl.nnt = 2, codl.ndlt = 4;
    elem.nelt = 1;
    cont.nsig = 2;
    cond.nrep = 0;
    FArray<double> vfg{5.0, 7.0}, vdimp{0.5}, vcoel{1.5, -2.5}, vtrav(4), vcorg{0.0, 1.0, 2.0, 3.0}, vprop(1);
    FArray<int32_t> kneq{1, -1, 0, 2}, krepn(1), kdlnc{0, 2, 4}, kpnte{1, 3}, knte{1, 2}, kpgre{1}, kprop(1), ktrav(4);
    FArray<double> vrepv(1);
    FArray<std::string> ktype{"MBQ8    "};
    FArray<float> tabsp(10);
    // The group blocks come from the model in force: one group that asks
    // for none.
    elem.ngrpe = 1;
    elem.ncg = std::max(elem.ncg, 2);
    model::kprop = FArray<int32_t>(elem.ncg);
    model::kprop.fill(0);
    model::kpgre = kpgre;
    model::ktype = ktype;
    model::knte = knte;
    model::kpnte = kpnte;
    model::kdlnc = kdlnc;
    const IncrementResults results{vfg.view(),   vdimp.view(), vcoel.view(), kneq.view(),  vtrav.view(),
                                   krepn,        vrepv,        vcorg.view(), kdlnc,        kpnte.view(),
                                   knte.view(),  kpgre.view(), ktype.view(), kprop.view(), vprop.view(),
                                   tabsp.view(), ktrav.view()};
    somecr(results, 1);
    somecr(results, 2);
    const std::vector<Bytes> r = resu();
    ASSERT_EQ(r.size(), 29u);
    for (std::size_t at : {std::size_t{11}, std::size_t{25}}) {
        ASSERT_EQ(r[at].size(), 16u);
        EXPECT_EQ(real_at(r[at], 0), 5.0f);
        EXPECT_EQ(real_at(r[at], 1), 0.5f);
        EXPECT_EQ(real_at(r[at], 2), 0.0f);
        EXPECT_EQ(real_at(r[at], 3), 7.0f);
    }
    EXPECT_EQ(int_at(r[15], 0), 2); // the second set starts with NNT, NDIM
    EXPECT_EQ(int_at(r[17], 1), 1); // NELT, NGRPE
    EXPECT_EQ(real_at(r[28], 1), -2.5f);
}

// The reactions of a solved increment on the model of its solution, while
// another model is in force: a unit square of one MBQ8 supported at (0, 0)
// in x and y and at (1, 0) in y, pulled by 10 along x at (1, 1), takes -10
// along x and the couple -10, +10 along y; the model in force comes back.
TEST_F(MecrExec, ReactionsOfASolvedIncrementAreThoseOfItsOwnModel) {
    testing::FractureMesh m;
    const int32_t a = m.node(0, 0), b = m.node(1, 0), c = m.node(1, 1), d = m.node(0, 1);
    m.q8("MBQ8", a, b, c, d, 1);
    const std::string data = testing::fracture_model_data(m) + "COND\n0\nNUL\n2\n1 " + std::to_string(a) +
                             "\n1 1\n2\n1 " + std::to_string(b) + "\n0 1\n0\nCHAR\n0\nSOL\n0\n2\n1 " +
                             std::to_string(c) + "\n1\n10.\n0\nLINE\n1\n0 0\n";
    ASSERT_EQ(run(data), -1) << shown();
    ASSERT_EQ(line.size(), 1u);
    using namespace mecr_m;
    const int32_t ndlt = codl.ndlt;
    for (auto *v : {&vfg, &vtrav}) *v = FArray<double>(ndlt);
    for (int32_t i = 1; i <= ndlt; ++i) {
        vtrav(i) = 0.0;
        if (model::kneq(i) > 0) vfg(model::kneq(i)) = line[0][static_cast<std::size_t>(i - 1)];
    }
    vtrav(2 * c - 1) = 10.0;
    kinte = FArray<int32_t>(2);
    vint = FArray<double>(pint.lpint);
    integration_data(vint.view(), kinte.view());
    kloce = FArray<int32_t>(16);
    for (auto *v : {&vcore, &vfe, &vdle}) *v = FArray<double>(16);
    vke = FArray<double>(256);
    vnoli = FArray<double>(1);
    keep_solved_increment();

    // Another model in force (as after a remeshing).
    FArray<int32_t> other{7};
    std::swap(model::knte, other);
    const int32_t nnt = codl.nnt;
    codl.nnt = 1;
    esexe.mexe = 3;
    increment_reactions();
    EXPECT_EQ(codl.nnt, 1);
    EXPECT_EQ(model::knte.size(), 1);
    EXPECT_EQ(model::knte(1), 7);
    std::swap(model::knte, other);
    codl.nnt = nnt;

    const std::string list = listing();
    // After LINE's own table (nodes in 5 columns), the increment's.
    const std::size_t at =
        list.find("\n       1         1:-1.000E+01       2:-1.000E+01\n       2         2: 1.000E+01\n");
    ASSERT_NE(at, std::string::npos) << list;
    EXPECT_NE(list.find("\n      1             -1.00000E+01      0.00000E+00     -1.00000E+01\n", at),
              std::string::npos);
    EXPECT_NE(list.find("\n      2             -1.00000E+01      1.00000E+01", at), std::string::npos);
}

// The propagation step after a solved increment, on the plate with a
// centre crack 2a = 2 (rosettes of radius 0.25).  Turned to 45 degrees
// under a uniaxial stress sigma along y, imposed as the displacements of
// that uniform field on the whole outer edge, the crack has K_I = K_II =
// sigma / 2 sqrt(pi a); the maximum hoop stress turns both tips by
// 2 atan((1 - 3) / 4) = -53.13 degrees, towards the normal to the load.
struct Propagated {
    StripPlate plate;
    std::string data;
};

// The lips are open all along, or a slit of coincident nodes from the
// rosettes' outer lip points on; for growth over several increments the
// transition zone of MBT6 reaches 6r about each tip, with r = 0.1.  The
// field imposed is the uniaxial stress sigma along y, or the pure shear
// tau when `shear` is not 0.
Propagated centre_crack(double turn, const std::string &options, bool growth = false, bool slit = false,
                        double shear = 0.0) {
    StripPlateSize size;
    size.a = 1.0, size.r = 0.25, size.g = 0.0025, size.open_lips = !slit;
    if (growth) size.r = 0.1, size.g = 0.001, size.triangle_squares = true, size.square = 6.0;
    // In shear a plate symmetric about the crack has no mode I part.
    size.mirrored = shear != 0.0;
    Propagated c{testing::strip_plate(size), ""};
    testing::FractureMesh &m = c.plate.mesh;
    std::vector<int32_t> edge;
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (std::fabs(std::fabs(m.x(n)) - size.b) < 1e-9 || std::fabs(std::fabs(m.y(n)) - size.hh) < 1e-9)
            edge.push_back(n);
    const double co = std::cos(turn * kPi / 180), si = std::sin(turn * kPi / 180);
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        const double x = m.x(n), y = m.y(n);
        m.xy[2 * static_cast<std::size_t>(n - 1)] = co * x - si * y;
        m.xy[2 * static_cast<std::size_t>(n - 1) + 1] = si * x + co * y;
    }
    std::string d = testing::fracture_model_data(m);
    for (std::size_t at = d.find("2.0E5"); at != std::string::npos; at = d.find("2.0E5", at)) d.replace(at, 5, "2.1E5");
    // Plane strain: eps_xx = -nu (1 + nu) sigma / E, eps_yy = (1 - nu^2) sigma / E;
    // in shear u = eps_xy (y, x), eps_xy = (1 + nu) tau / E.
    const double strain[2] = {-kNu * (1 + kNu) * kSigma / kE, (1 - kNu * kNu) * kSigma / kE};
    const double exy = (1 + kNu) * shear / kE;
    d += "COND\n0\nIMP\n";
    for (int32_t dof = 1; dof <= 2; ++dof) {
        d += "2\n" + std::to_string(edge.size());
        for (int32_t n : edge) d += " " + std::to_string(n);
        d += "\n" + std::to_string(dof) + "\n";
        for (int32_t n : edge) {
            const double u = shear != 0.0 ? exy * (dof == 1 ? m.y(n) : m.x(n))
                                          : strain[dof - 1] * (dof == 1 ? m.x(n) : m.y(n));
            d += testing::fracture_real(u) + " ";
        }
        d += "\n";
    }
    c.data = d + "0\nMECR\n1\n1 0 0 6 0 0\nRIC\n1\nFAC\n3\n" + options;
    return c;
}

const std::string kDeviation = "Deviation ....................:", kProgression = "Progression ..................:";
constexpr double kHoopTurn = -53.13010235415598; // 2 atan(-1/2)

// Without rupture both tips turn and advance over three remeshed
// increments: the first turn is the maximum hoop stress's, the kinked crack
// then runs on with turns below 15 degrees, its lips open (K_I > 0).
TEST_F(MecrExec, ACrackTurnedTo45DegreesDeviatesBothTipsByTheMaximumHoopStress) {
    Propagated c = centre_crack(45.0, "DEV\n1\nCRT\n1.0 1.E30\nLOI\n0 3\n1.5\n", true);
    c.data.replace(c.data.find("MECR\n1\n"), 7, "MECR\n3\n");
    ASSERT_EQ(run(c.data), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 2);
    const std::string list = listing();
    const std::vector<double> turn = printed(list, kDeviation);
    const std::vector<double> k1 = printed(list, "Facteur mode I  (local) ...............= ");
    const std::vector<double> k2 = printed(list, "Facteur mode II .......................= ");
    ASSERT_EQ(turn.size(), 6u) << list;
    ASSERT_EQ(k1.size(), 6u);
    const double k = 0.5 * kSigma * std::sqrt(kPi);
    for (std::size_t i = 0; i < 2; ++i) {
        // The first of the two mode II lines of a tip is the global one.
        EXPECT_NEAR(k1[i], k, 0.03 * k) << "tip " << i + 1;
        EXPECT_NEAR(turn[i], kHoopTurn, 1.0) << "tip " << i + 1;
        for (std::size_t n = 1; n < 3; ++n) {
            EXPECT_LT(std::fabs(turn[2 * n + i]), 15.0) << "increment " << n + 1 << " tip " << i + 1;
            EXPECT_GT(k1[2 * n + i], 0.0) << "increment " << n + 1 << " tip " << i + 1;
        }
    }
    ASSERT_GE(k2.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(std::fabs(k2[2 * i + 1]) / k1[i], 1.0, 0.02) << "tip " << i + 1;
    // After a turn the advance is 1.5 times the rosette radius.
    const std::vector<double> step = printed(list, kProgression);
    ASSERT_EQ(step.size(), 6u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(step[i], 1.5 * 0.1, 1e-4);
    // Every stored mesh is sound: in the plate's own frame its free edges
    // lie on the plate's edge or on the lips, all within 1.6 of the centre
    // (the crack's half length 1, three advances of 0.15, the rosette 0.1).
    const double co = std::cos(kPi / 4), si = std::sin(kPi / 4);
    for (int32_t n = 1; n <= 3; ++n) {
        const std::string what = "REM0" + std::to_string(n);
        const testing::StoredMesh m = testing::read_stored(what + "_mail.resu");
        ASSERT_EQ(m.status, 0) << what;
        testing::expect_sound_mesh(
            m,
            [&](double x, double y) {
                const double px = co * x + si * y, py = co * y - si * x;
                return std::fabs(std::fabs(px) - 10.0) < 1e-9 || std::fabs(std::fabs(py) - 20.0) < 1e-9;
            },
            [](double x, double y) { return std::hypot(x, y) <= 1.6; }, what);
        const testing::Tally t = testing::tally(m);
        EXPECT_EQ(t.rbt6, 16) << what;
        EXPECT_EQ(t.tips.size(), 2u) << what;
    }
}

// The crack turned to 45 degrees meshed as a slit and its open-lipped twin
// kink by the maximum hoop stress and grow over three more increments on
// remeshed meshes: both give the same factors (within 0.5 % of |K|) at
// every increment, and in the slit's meshes no node of the crack behind
// the first tips serves both lips.
TEST_F(MecrExec, ATurnedSlitAndItsOpenLippedTwinKinkAndGrowWithTheSameFactors) {
    const std::string k1_label = "Facteur mode I  (local) ...............= ";
    const std::string k2_label = "Facteur mode II .......................= ";
    std::vector<double> k1[2], k2[2];
    const double co = std::cos(kPi / 4), si = std::sin(kPi / 4);
    for (const bool slit : {true, false}) {
        if (!slit) restart();
        Propagated c = centre_crack(45.0, "DEV\n1\nCRT\n1.0 1.E30\nLOI\n0 4\n1.5\n", true, slit);
        c.data.replace(c.data.find("MECR\n1\n"), 7, "MECR\n3\n");
        ASSERT_EQ(run(c.data), -1) << (slit ? "slit: " : "open: ") << shown();
        const std::string list = listing();
        k1[slit] = printed(list, k1_label);
        // The second of the two mode II lines of a tip is the local one.
        const std::vector<double> both = printed(list, k2_label);
        for (std::size_t n = 1; n < both.size(); n += 2) k2[slit].push_back(both[n]);
        ASSERT_EQ(k1[slit].size(), 8u) << list;
        ASSERT_EQ(k2[slit].size(), 8u) << list;
        if (!slit) continue;
        for (int32_t n = 1; n <= 4; ++n) {
            const std::string what = "REM0" + std::to_string(n);
            const testing::StoredMesh m = testing::read_stored(what + "_mail.resu");
            ASSERT_EQ(m.status, 0) << what;
            auto along = [&](int32_t k) { return co * m.x(k) + si * m.y(k); };
            auto across = [&](int32_t k) { return co * m.y(k) - si * m.x(k); };
            // The sides of the crack line that each of its nodes serves.
            std::map<int32_t, int32_t> sides;
            for (int32_t e = 1; e <= m.nelt; ++e) {
                const int32_t first = m.kpnte(e), count = m.kpnte(e + 1) - first;
                double centre = 0.0;
                for (int32_t j = 0; j < count; ++j) centre += across(m.knte(first + j));
                for (int32_t j = 0; j < count; ++j) {
                    const int32_t k = m.knte(first + j);
                    if (std::fabs(across(k)) <= 1e-9 && std::fabs(along(k)) < 0.95) sides[k] |= centre > 0.0 ? 1 : 2;
                }
            }
            int32_t both_sides = 0;
            for (const auto &[node, side] : sides) both_sides += side == 3;
            EXPECT_GT(sides.size(), 0u) << what;
            EXPECT_EQ(both_sides, 0) << what;
        }
    }
    for (std::size_t j = 0; j < 8; ++j) {
        const double size = std::hypot(k1[0][j], k2[0][j]);
        EXPECT_NEAR(k1[1][j], k1[0][j], 5e-3 * size) << "value " << j;
        EXPECT_NEAR(k2[1][j], k2[0][j], 5e-3 * size) << "value " << j;
    }
}

// With the resistance below K_eq the first tip breaks: its deviation, its
// advance and its rupture are printed, and the rupture ends the step there
// (the second tip is not processed); one result set is written and nothing
// is remeshed.
TEST_F(MecrExec, ACrackTurnedTo45DegreesBreaksAtItsFirstTipAndStopsThere) {
    const Propagated c = centre_crack(45.0, "DEV\n1\nCRT\n1.0 50.\nLOI\n0 1\n1.5\n");
    ASSERT_EQ(run(c.data), -1) << shown();
    const std::string list = listing();
    const std::vector<double> turn = printed(list, kDeviation);
    ASSERT_EQ(turn.size(), 1u) << list;
    EXPECT_NEAR(turn[0], kHoopTurn, 1.0);
    const std::size_t evolution = list.find("EVOLUTION DE LA GEOMETRIE DES FISSURES");
    ASSERT_NE(evolution, std::string::npos);
    EXPECT_NE(list.find("FISSURE NUMERO  1", evolution), std::string::npos);
    EXPECT_EQ(list.find("FISSURE NUMERO  2", evolution), std::string::npos);
    std::size_t ruptures = 0;
    for (std::size_t at = list.find(" **** R U P T U R E ****"); at != std::string::npos;
         at = list.find(" **** R U P T U R E ****", at + 1))
        ++ruptures;
    EXPECT_EQ(ruptures, 1u);
    EXPECT_EQ(activ.moved(2), 0);
    EXPECT_EQ(resu().size(), 15u);
}

// A crack turned to 60 degrees under the uniaxial stress along y has
// K_II / K_I = tan 60 = sqrt 3, whose maximum hoop stress turns both tips
// by 2 atan(-1 / sqrt 3) = -60 degrees.  Meshed as a slit (its lips on
// coincident nodes from the rosettes' outer lip points on) in a run that
// propagates and whose rupture at the first tip ends it before any
// remeshing, it computes that turn.
TEST_F(MecrExec, ASlitTurnedTo60DegreesKinksByTheMaximumHoopStressBeforeItsRupture) {
    const Propagated c = centre_crack(60.0, "DEV\n1\nCRT\n1.0 50.\nLOI\n0 3\n1.5\n", false, true);
    ASSERT_EQ(run(c.data), -1) << shown();
    const std::string list = listing();
    const std::vector<double> turn = printed(list, kDeviation);
    ASSERT_EQ(turn.size(), 1u) << list;
    EXPECT_NEAR(turn[0], -60.0, 0.1);
    EXPECT_NE(list.find(" **** R U P T U R E ****"), std::string::npos) << list;
    EXPECT_EQ(resu().size(), 15u);
}

// A centre crack under the pure shear tau = +-100 (the displacements of
// that uniform field on the whole outer edge): K_I = 0 and K_II = tau
// sqrt(pi a), so the maximum hoop stress turns both tips by -+arccos(1/3)
// = -+70.53 degrees, the sign opposite to tau; the remeshed meshes of two
// increments are sound, the second increment computed on the kinked crack.
class MecrPureShear : public MecrExec, public ::testing::WithParamInterface<double> {};

TEST_P(MecrPureShear, ACrackInPureModeTwoKinksByTheClosedFormAndIsRemeshed) {
    const double tau = GetParam();
    Propagated c = centre_crack(0.0, "DEV\n1\nCRT\n1.0 1.E30\nLOI\n0 2\n1.5\n", true, false, tau);
    c.data.replace(c.data.find("MECR\n1\n"), 7, "MECR\n3\n");
    ASSERT_EQ(run(c.data), -1) << shown();
    const std::string list = listing();
    const std::vector<double> turn = printed(list, kDeviation);
    const std::vector<double> k1 = printed(list, "Facteur mode I  (local) ...............= ");
    const std::vector<double> k2 = printed(list, "Facteur mode II .......................= ");
    ASSERT_EQ(turn.size(), 4u) << list;
    ASSERT_EQ(k1.size(), 4u) << list;
    const double closed = (std::asin(1.0 / 3.0) - kPi / 2) * 180 / kPi * (tau > 0 ? 1 : -1);
    const double k = tau * std::sqrt(kPi);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(k1[i], 0.0) << "tip " << i + 1;
        // The first of the two mode II lines of a tip is the global one.
        EXPECT_NEAR(k2[2 * i], k, 0.03 * std::fabs(k)) << "tip " << i + 1;
        EXPECT_NEAR(turn[i], closed, 5e-3) << "tip " << i + 1;
        EXPECT_TRUE(std::isfinite(turn[2 + i])) << "tip " << i + 1;
    }
    for (int32_t n = 1; n <= 2; ++n) {
        const std::string what = "REM0" + std::to_string(n);
        const testing::StoredMesh m = testing::read_stored(what + "_mail.resu");
        ASSERT_EQ(m.status, 0) << what;
        testing::expect_sound_mesh(
            m,
            [&](double x, double y) { return std::fabs(std::fabs(x) - 10.0) < 1e-9 || std::fabs(std::fabs(y) - 20.0) < 1e-9; },
            [](double x, double y) { return std::hypot(x, y) <= 1.5; }, what);
        const testing::Tally t = testing::tally(m);
        EXPECT_EQ(t.rbt6, 16) << what;
        ASSERT_EQ(t.tips.size(), 2u) << what;
        if (n > 1) continue;
        // The first advance, 1.5 rosette radii along the new direction: the
        // tip turned by the closed form.
        for (const int32_t tip : t.tips) {
            const double side = m.x(tip) > 0 ? 1.0 : -1.0;
            const double dx = side * (m.x(tip) - side), dy = side * m.y(tip);
            EXPECT_NEAR(std::hypot(dx, dy), 0.15, 1e-12) << what;
            EXPECT_NEAR(std::atan2(dy, dx) * 180 / kPi, closed, 1e-5) << what << " x " << side;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signs, MecrPureShear, ::testing::Values(100.0, -100.0),
                         [](const ::testing::TestParamInfo<double> &i) { return i.param > 0 ? "Positive" : "Negative"; });

TEST_F(MecrExec, ACrackMeshedAsASlitIsComputedWithoutPropagation) {
    StripPlateSize size;
    size.a = 3.0, size.triangle_squares = true;
    const StripPlate p = testing::strip_plate(size);
    ASSERT_EQ(run(model_and_supports(p) + remote_tension(p) + mecr(2)), -1) << shown();
    EXPECT_GT(carfis.value(1, 14), 0.0);
}

// The straight crack under remote tension goes straight on by 1.5 times
// the size of its crack-tip elements (from the tip to their lip nodes at
// 0.3 r, opened by 0.15 g on either side), and the run ends after its
// remeshing.
TEST_F(MecrExec, AStraightCrackAdvancesStraightOnByOneAndAHalfTipElements) {
    const Propagated c = centre_crack(0.0, "DEV\n1\nCRT\n1.0 1.E6\nLOI\n0 1\n1.5\n");
    EXPECT_EQ(run(c.data), -1) << shown();
    const std::string list = listing();
    const std::vector<double> turn = printed(list, kDeviation), step = printed(list, kProgression);
    ASSERT_EQ(turn.size(), 2u) << list;
    ASSERT_EQ(step.size(), 2u);
    const double tip_size = std::hypot(0.3 * 0.25, 0.15 * 0.0025);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_NEAR(fonfis.hfon(i), tip_size, 1e-12);
        EXPECT_EQ(turn[static_cast<std::size_t>(i - 1)], 0.0);
        EXPECT_NEAR(step[static_cast<std::size_t>(i - 1)], 1.5 * tip_size, 1e-5);
        EXPECT_EQ(cnpf.angle(i), capf.angle(i));
    }
    EXPECT_NEAR(cnpf.xypf(2, 1), 1.0 + 1.5 * tip_size, 1e-9);
    EXPECT_NEAR(cnpf.xypf(1, 1), -1.0 - 1.5 * tip_size, 1e-9);
}

// Boundary-layer runs: the edge-cracked plate (tip at x = -4, rosette of
// radius 0.8) with the displacements of the near-tip field of (K_I, K_II)
// imposed on its whole outer edge, so that the solution is that field;
// J on the three circles and on the ring is (K_I^2 + K_II^2) / E', with
// E' = E / (1 - nu^2) in plane strain and E in plane stress.
struct LayerCase {
    const char *name;
    bool plane_stress;
    double k1, k2, turn;
};

class MecrBoundaryLayer : public MecrExec, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(MecrBoundaryLayer, RiceIntegralsOnCirclesAndRingAreTheEnergyRateOfTheField) {
    const LayerCase c = GetParam();
    StripPlateSize size;
    size.a = 6.0, size.edge = true;
    StripPlate p = testing::strip_plate(size);
    testing::FractureMesh &m = p.mesh;
    const double tip_x = -size.b + size.a;
    // The side of the crack of every node on the crack line behind the tip,
    // from the elements around it.
    std::vector<int32_t> side(static_cast<std::size_t>(m.nnt()) + 1, 0);
    for (const auto &e : m.elements) {
        double cy = 0.0;
        for (int32_t n : e.nodes) cy += m.y(n);
        for (int32_t n : e.nodes)
            if (m.y(n) == 0.0 && m.x(n) < tip_x) side[static_cast<std::size_t>(n)] = cy > 0.0 ? 1 : -1;
    }
    std::vector<int32_t> edge;
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (std::fabs(std::fabs(m.x(n)) - size.b) < 1e-9 || std::fabs(std::fabs(m.y(n)) - size.hh) < 1e-9)
            edge.push_back(n);
    const double mu = kE / (2 * (1 + kNu));
    const double kappa = c.plane_stress ? (3 - kNu) / (1 + kNu) : 3 - 4 * kNu;
    std::vector<double> u(2 * static_cast<std::size_t>(m.nnt()) + 2, 0.0);
    for (int32_t n : edge) {
        const double dx = m.x(n) - tip_x, dy = m.y(n), r = std::hypot(dx, dy);
        double t = std::atan2(dy, dx);
        if (dy == 0.0 && dx < 0.0) t = side[static_cast<std::size_t>(n)] * kPi;
        const double f = std::sqrt(r / (2 * kPi)) / (2 * mu), h = t / 2;
        u[2 * static_cast<std::size_t>(n)] = f * (c.k1 * std::cos(h) * (kappa - std::cos(t)) +
                                                  c.k2 * std::sin(h) * (kappa + 2 + std::cos(t)));
        u[2 * static_cast<std::size_t>(n) + 1] = f * (c.k1 * std::sin(h) * (kappa - std::cos(t)) -
                                                      c.k2 * std::cos(h) * (kappa - 2 + std::cos(t)));
    }
    // The plate and its field turned together.
    const double co = std::cos(c.turn * kPi / 180), si = std::sin(c.turn * kPi / 180);
    for (int32_t n = 1; n <= m.nnt(); ++n) {
        const std::size_t k = 2 * static_cast<std::size_t>(n);
        const double x = m.x(n), y = m.y(n), ux = u[k], uy = u[k + 1];
        m.xy[k - 2] = co * x - si * y;
        m.xy[k - 1] = si * x + co * y;
        u[k] = co * ux - si * uy;
        u[k + 1] = si * ux + co * uy;
    }
    std::string d = testing::fracture_model_data(m);
    const std::string group = c.plane_stress ? "1 3 0. 2.1E5 0.3 1.0" : "1 1 0. 2.1E5 0.3";
    for (std::size_t at = d.find("1 1 0. 2.0E5 0.3"); at != std::string::npos; at = d.find("1 1 0. 2.0E5 0.3", at))
        d.replace(at, 16, group);
    d += "COND\n0\nIMP\n";
    for (std::size_t dof = 0; dof < 2; ++dof) {
        d += "2\n" + std::to_string(edge.size());
        for (int32_t n : edge) d += " " + std::to_string(n);
        d += "\n" + std::to_string(dof + 1) + "\n";
        for (int32_t n : edge) d += testing::fracture_real(u[2 * static_cast<std::size_t>(n) + dof]) + " ";
        d += "\n";
    }
    d += "0\nMECR\n2\n1 0 0\nRIC\n3\nTAU\nFAC\n3\nLOI\n2 0\n1.5\n";
    ASSERT_EQ(run(d), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 1);
    const std::string list = listing();
    const double eprime = c.plane_stress ? kE : kE / (1 - kNu * kNu);
    const double j = (c.k1 * c.k1 + c.k2 * c.k2) / eprime;
    const std::vector<double> circles = printed(list, "Integrale de RICE : ");
    const std::vector<double> ring = printed(list, "Integrale de RICE (couronne) ..........= ");
    ASSERT_EQ(circles.size(), 3u) << list;
    ASSERT_EQ(ring.size(), 1u) << list;
    // The circles run at 0.50, 0.59 and 0.68 times the rosette radius; the
    // second crosses the octagonal edge (0.554 to 0.6 times the radius)
    // between the rosette's second and third rings of elements, where the
    // smoothed field of the solved mesh is furthest from the exact one: it
    // comes out 3 to 4 % low in every case, the others within 1.2 %.  (In
    // mode I, plane strain, J / J_exact is 1.008 at 0.50, 0.978 at 0.545,
    // 0.967 at 0.56 to 0.575, 0.971 at 0.59, 0.985 at 0.62 and 0.998 at
    // 0.635 times the radius; four times the points on the circle move it
    // by 0.1 %: the dip is the field across the two rings, not the sum.)
    EXPECT_NEAR(ring[0], j, 0.02 * j);
    EXPECT_NEAR(circles[0], j, 0.02 * j);
    EXPECT_NEAR(circles[2], j, 0.02 * j);
    EXPECT_NEAR(circles[0], circles[2], 0.01 * j);
    EXPECT_NEAR(circles[1], j, 0.045 * j);
    const auto [lo, hi] = std::minmax_element(circles.begin(), circles.end());
    // The stored J is the mid-range of the circles.
    EXPECT_NEAR(carfis.value(1, 1), j, 0.02 * j);
    EXPECT_NEAR(carfis.value(1, 1), 0.5 * (*lo + *hi), 1e-3 * j);
    // The factors from the lip displacements within 3 % of |K|, those of
    // the virtual extension (the evaluation kept) within 2 %, and G by
    // the virtual extension within 2 %.
    const double kk = std::hypot(c.k1, c.k2);
    EXPECT_NEAR(carfis.value(1, 14), c.k1, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 15), c.k2, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 16), c.k1, 0.02 * kk);
    EXPECT_NEAR(carfis.value(1, 17), c.k2, 0.02 * kk);
    EXPECT_NEAR(carfis.value(1, 2), j, 0.02 * j);
    // The virtual-extension factors of the perturbation h / 100 (the second
    // printed) within 2 %.
    const std::vector<double> mode1 = printed(list, "Mode I :"), mode2 = printed(list, "Mode II :");
    ASSERT_GE(mode1.size(), 2u) << list;
    ASSERT_EQ(mode2.size(), mode1.size());
    EXPECT_NEAR(mode1[1], c.k1, 0.02 * kk);
    EXPECT_NEAR(mode2[1], c.k2, 0.02 * kk);
    // G of each perturbation h / 10, h / 100, ...: the stiffness derivative
    // is taken at coordinates moved by the perturbation, so G departs from
    // its limit in proportion to it: up to 6.6 % low at h / 10 in mode II
    // (1.5 % in mode I), within 2.5 % from h / 100 on, the steps between
    // successive values shrinking about tenfold.
    const std::vector<double> rates = printed(list, "Taux de restitution : ");
    ASSERT_GE(rates.size(), 2u) << list;
    EXPECT_NEAR(rates[0], j, 0.07 * j);
    for (std::size_t n = 1; n < rates.size(); ++n) {
        EXPECT_NEAR(rates[n], j, 0.025 * j) << n;
        if (n >= 2) {
            EXPECT_LT(std::fabs(rates[n] - rates[n - 1]), 0.2 * std::fabs(rates[n - 1] - rates[n - 2])) << n;
        }
    }
}

// The boundary layer of an interface crack: the edge-cracked plate with the
// lower half (the clockwise side of the crack) ten times stiffer, plane
// strain, and the near-tip field of (K_I, K_II) = (100, 50) of the pair on
// its outer edge.  That field goes as r^(i w), w = 0.07581 the oscillation
// index of the pair taken upper side first (the field of the auxiliary
// fields, checked by differences in the unit tests).  The factors come back
// from the lips and from the virtual extension, and G is e |K|^2 with
// e = (1/E'1 + 1/E'2) / (2 cosh^2(pi w)).
TEST_F(MecrExec, AnInterfaceBoundaryLayerGivesBackItsFactors) {
    StripPlateSize size;
    size.a = 6.0, size.edge = true;
    StripPlate p = testing::strip_plate(size);
    testing::FractureMesh &m = p.mesh;
    const double tip_x = -size.b + size.a, k1 = 100.0, k2 = 50.0, e_lower = 10 * kE;
    // Each group split by half, numbered again from 1; lower[g] marks the
    // groups of the lower half.
    std::map<std::pair<int32_t, bool>, int32_t> renumbered;
    std::vector<bool> lower_group(1, false);
    std::vector<int32_t> side(static_cast<std::size_t>(m.nnt()) + 1, 0);
    for (auto &e : m.elements) {
        double cy = 0.0, lo = 0.0, hi = 0.0;
        for (int32_t n : e.nodes) cy += m.y(n), lo = std::min(lo, m.y(n)), hi = std::max(hi, m.y(n));
        ASSERT_FALSE(lo < 0.0 && hi > 0.0); // no element across the crack line
        for (int32_t n : e.nodes)
            if (m.y(n) == 0.0 && m.x(n) < tip_x) side[static_cast<std::size_t>(n)] = cy > 0.0 ? 1 : -1;
        const auto key = std::make_pair(e.group, cy < 0.0);
        if (!renumbered.count(key)) {
            renumbered[key] = static_cast<int32_t>(lower_group.size());
            lower_group.push_back(cy < 0.0);
        }
        e.group = renumbered[key];
    }
    const double mu[2] = {e_lower / (2 * (1 + kNu)), kE / (2 * (1 + kNu))}, kappa = 3 - 4 * kNu;
    const double w = std::log((kappa / mu[1] + 1 / mu[0]) / (kappa / mu[0] + 1 / mu[1])) / (2 * kPi);
    EXPECT_NEAR(w, 0.07581, 5e-6);
    std::vector<int32_t> edge;
    for (int32_t n = 1; n <= m.nnt(); ++n)
        if (std::fabs(std::fabs(m.x(n)) - size.b) < 1e-9 || std::fabs(std::fabs(m.y(n)) - size.hh) < 1e-9)
            edge.push_back(n);
    std::string d = testing::fracture_model_data(m);
    for (int32_t g = 1; g <= m.groups(); ++g) {
        const std::string from = "group " + std::to_string(g) + "\n1 1 0. 2.0E5 0.3";
        const std::string to = "group " + std::to_string(g) + (lower_group[static_cast<std::size_t>(g)] ? "\n1 1 0. 2.1E6 0.3" : "\n1 1 0. 2.1E5 0.3");
        d.replace(d.find(from), from.size(), to);
    }
    d += "COND\n0\nIMP\n";
    std::vector<double> u(2 * edge.size());
    for (std::size_t k = 0; k < edge.size(); ++k) {
        const int32_t n = edge[k];
        const double dx = m.x(n) - tip_x, dy = m.y(n), r = std::hypot(dx, dy);
        double th = std::atan2(dy, dx);
        if (dy == 0.0 && dx < 0.0) th = side[static_cast<std::size_t>(n)] * kPi;
        const bool lower = th < 0.0 || (th == 0.0 && dy < 0.0);
        const double t = std::exp((th + (lower ? kPi : -kPi)) * w), tm = kappa * t - 1 / t, tp = kappa * t + 1 / t;
        const double l = w * std::log(r), den = w * w + 0.25;
        const double pp = (0.5 * std::cos(l) + w * std::sin(l)) / den, q = (0.5 * std::sin(l) - w * std::cos(l)) / den;
        const double u1 = tm * q * std::cos(th / 2) - tp * pp * std::sin(th / 2);
        const double u2 = tm * pp * std::cos(th / 2) + tp * q * std::sin(th / 2);
        const double phi = l + th / 2, sg = 2 * t * std::sin(th);
        const double z = std::sqrt(r / (2 * kPi)) / (4 * std::cosh(kPi * w) * mu[lower ? 0 : 1]);
        u[2 * k] = z * (k1 * (sg * std::sin(phi) + u2) + k2 * (sg * std::cos(phi) - u1));
        u[2 * k + 1] = z * (k1 * (-u1 - sg * std::cos(phi)) + k2 * (sg * std::sin(phi) - u2));
    }
    for (std::size_t dof = 0; dof < 2; ++dof) {
        d += "2\n" + std::to_string(edge.size());
        for (int32_t n : edge) d += " " + std::to_string(n);
        d += "\n" + std::to_string(dof + 1) + "\n";
        for (std::size_t k = 0; k < edge.size(); ++k) d += testing::fracture_real(u[2 * k + dof]) + " ";
        d += "\n";
    }
    d += "0\nMECR\n2\n1 0 0\nTAU\nFAC\n3\nLOI\n2 0\n1.5\n";
    ASSERT_EQ(run(d), -1) << shown();
    ASSERT_EQ(fonfis.nfon, 1);
    const double ch = std::cosh(kPi * w), e = 0.5 * (1 - kNu * kNu) * (1 / e_lower + 1 / kE) / (ch * ch);
    const double kk = std::hypot(k1, k2), g = e * kk * kk;
    EXPECT_NEAR(carfis.value(1, 14), k1, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 15), k2, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 16), k1, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 17), k2, 0.03 * kk);
    EXPECT_NEAR(carfis.value(1, 2), g, 0.02 * g);
}

const LayerCase kLayerCases[] = {
    {"PlaneStrainModeI", false, 100.0, 0.0, 0.0},      {"PlaneStrainModeII", false, 0.0, 100.0, 0.0},
    {"PlaneStrainMixed", false, 100.0, 50.0, 0.0},     {"PlaneStressModeI", true, 100.0, 0.0, 0.0},
    {"PlaneStressModeII", true, 0.0, 100.0, 0.0},      {"PlaneStressMixed", true, 100.0, 50.0, 0.0},
    {"PlaneStrainModeITurned", false, 100.0, 0.0, 30.0}, {"PlaneStrainModeIITurned", false, 0.0, 100.0, 30.0},
    {"PlaneStrainMixedTurned", false, 100.0, 50.0, 30.0}, {"PlaneStressModeITurned", true, 100.0, 0.0, 30.0},
    {"PlaneStressModeIITurned", true, 0.0, 100.0, 30.0}, {"PlaneStressMixedTurned", true, 100.0, 50.0, 30.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, MecrBoundaryLayer, ::testing::ValuesIn(kLayerCases),
                         [](const ::testing::TestParamInfo<LayerCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran
