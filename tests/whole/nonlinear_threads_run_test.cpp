// Whole runs of the non-linear modules with 1, 2, 3, 8 and 15 threads
// (OMP_NUM_THREADS): the constitutive and residual passes of the solids
// whose law writes no shared record run side by side while the others
// stay on the calling thread, and the results file, the stored states
// (restart file) and the listing must be the bytes of the one-thread run:
// DUVU on a block of bricks with a plastic zone under Von Mises,
// Mohr-Coulomb and a toolbox Mohr-Coulomb group and on a plane-strain plate
// under Von Mises and Mohr-Coulomb, VUDI on a consolidating
// column; a stop in a law on a worker prints and leaves what the one-thread
// run prints and leaves.
#include "data_text.hpp"
#include "quad8_strip.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A text without the lines that carry dates or times.
std::string masked(const std::string &text) {
    // Dates are printed with their day and month padded by blanks
    // (" 1/ 1/2027").
    static const std::regex clock("[0-9 ]?[0-9]/[0-9 ]?[0-9]/[0-9]{4}|[Tt][Ii][Mm][Ee]|[Tt][Ee][Mm][Pp][Ss]");
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!std::regex_search(line, clock)) out += line + "\n";
        at = end + 1;
    }
    return out;
}

std::string masked_listing(const Study &s) { return masked(s.read("etude_calc.list")); }

// A block of nx x ny x nz MTH8 cells (unit cubes a little skewed), its
// base held, a pressure on the top faces of its first half in x: groups
// by layer, the top layer alternating by cell between group 1 (Von Mises,
// k = 12), group 2 (Mohr-Coulomb, c = 10, phi = psi = 30) and, every
// seventh cell, group 3 (the toolbox's Mohr-Coulomb, on the calling
// thread, or without the toolbox a Mohr-Coulomb of c = 12, phi = psi =
// 35); the lower layers group 2.
std::string duvu_block(int nx, int ny, int nz, const std::string &module, bool toolbox = true) {
    const int px = nx + 1, py = ny + 1, pz = nz + 1;
    auto id = [&](int i, int j, int k) { return 1 + i + j * px + k * px * py; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py * pz) + " 3\n";
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i)
                s += real(i + 0.05 * j) + " " + real(j + 0.03 * i * k) + " " + real(k + 0.02 * i) + "\n";
    std::vector<int> pnte{1}, nte, groups, faces;
    std::string types;
    int cell = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                ++cell;
                const std::vector<int> n{id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),
                                         id(i, j + 1, k), id(i, j, k + 1),     id(i + 1, j, k + 1),
                                         id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                nte.insert(nte.end(), n.begin(), n.end());
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                types += "MTH8\n";
                int g = 2;
                if (k == nz - 1) g = cell % 7 == 0 ? 3 : (cell % 2 == 0 ? 1 : 2);
                groups.push_back(g);
                if (k == nz - 1 && 2 * i < nx) faces.insert(faces.end(), {n[4], n[7], n[6], n[5]});
            }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 3\n" + ints(pnte) + ints(nte) + types + ints(groups);
    s += "vonmises\n11 0.0 1.0E4 0.3 12.\nmohr\n10 0.0 1.0E4 0.3 10. 30. 30.\n";
    s += toolbox ? "toolbox\n10000\nRHO 0.\nELAS 0 1.0E4 0.3\nCRT 4 10. 30.\n" : "mohr\n10 0.0 1.0E4 0.3 12. 35. 35.\n";
    std::vector<int> base;
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) base.push_back(id(i, j, 0));
    s += "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 3; ++rank)
        s += "2\n" + std::to_string(base.size()) + " " + ints(base) + std::to_string(rank) + "\n" +
             line_of(std::vector<double>(base.size(), 0.0));
    s += "0\nCHAR\n1\nPUR\n" + std::to_string(faces.size() / 4) + " 4\n" + ints(faces) + "1.\n";
    return s + "IMPR\n2 2\n" + module + "STOP\n";
}

std::string duvu(int imet, const std::vector<double> &factors, const std::string &options) {
    return "DUVU\n1\n" + std::to_string(factors.size()) + " 60 " + real(1e-5) + "\n" + std::to_string(imet) + "\n" +
           line_of(factors) + options;
}

// The groups of the plate: Von Mises (k = 12) and Mohr-Coulomb (c = 10,
// phi = psi = 30).
const std::vector<std::string> kPlateGroups{"vonmises\n11 1 0.0 1.0E4 0.3 12.\n",
                                            "mohr\n10 1 0.0 1.0E4 0.3 10. 30. 30.\n"};

// A plate of nx x ny MBQ4 cells in plane strain, its base held, a pressure
// on the top edges of its first half: the top row cycling by cell through
// the groups, the rows below of the last group.
std::string duvu_plate(int nx, int ny, const std::string &module,
                       const std::vector<std::string> &materials = kPlateGroups) {
    const int last = static_cast<int>(materials.size());
    const int px = nx + 1, py = ny + 1;
    auto id = [&](int i, int j) { return 1 + i + j * px; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py) + " 2\n";
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) s += real(i + 0.04 * j) + " " + real(j + 0.02 * i) + "\n";
    std::vector<int> pnte{1}, nte, groups, base, faces;
    std::string types;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::vector<int> n{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)};
            nte.insert(nte.end(), n.begin(), n.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += "MBQ4\n";
            groups.push_back(j == ny - 1 ? 1 + i % last : last);
            if (j == ny - 1 && 2 * i < nx) faces.insert(faces.end(), {n[3], n[2]});
        }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " " + std::to_string(last) + "\n" + ints(pnte) + ints(nte) +
         types + ints(groups);
    for (const std::string &m : materials) s += m;
    for (int i = 0; i < px; ++i) base.push_back(id(i, 0));
    s += "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 2; ++rank)
        s += "2\n" + std::to_string(base.size()) + " " + ints(base) + std::to_string(rank) + "\n" +
             line_of(std::vector<double>(base.size(), 0.0));
    s += "0\nCHAR\n1\nPUR\n" + std::to_string(faces.size() / 2) + " 2\n" + ints(faces) + "1.\n";
    return s + "IMPR\n2 2\n" + module + "STOP\n";
}

class DuvuThreads : public ::testing::TestWithParam<int> {};

// The bricks (family 2) and the plate (family 1): the passes of the
// iterations and those of the stored results; the bricks again on the
// multifrontal solver, whose assembly the team shares (the element states
// read and stored by the workers, the repeated assemblies at kept places).
TEST_P(DuvuThreads, ResultsStatesAndListingAreTheBytesOfTheOneThreadRun) {
    const int imet = GetParam();
    const std::vector<double> block_load{10.0, 18.0, 24.0, 28.0};
    for (const std::string &data : {duvu_block(6, 4, 3, duvu(imet, block_load, "STK\nstate.stk\n")),
                                    duvu_block(6, 4, 3, duvu(imet, block_load, "STK\nstate.stk\nMUL\n1 0\n")),
                                    duvu_plate(16, 6, duvu(imet, {16.0, 24.0, 26.0, 27.0}, "STK\nstate.stk\n"))}) {
        SCOPED_TRACE(data.substr(0, 40));
        expect_the_one_thread_bytes(data);
    }
}

// Models whose every cell is computed on workers, large enough to be cut
// into element ranges: the residual and stress passes of a block of
// bricks run range by range, each equation shared by two ranges added
// after them; so do the repeated assemblies of the block and of a plate
// on the multifrontal solver, their matrix entries shared by two ranges
// added after them.
TEST_P(DuvuThreads, TheElementRangesGiveTheBytesOfTheOneThreadRun) {
    const int imet = GetParam();
    const std::vector<double> block_load{10.0, 18.0, 24.0, 28.0};
    for (const char *options : {"STK\nstate.stk\n", "STK\nstate.stk\nMUL\n1 0\n"}) {
        SCOPED_TRACE(options);
        expect_the_one_thread_bytes(duvu_block(10, 8, 4, duvu(imet, block_load, options), false));
    }
    expect_the_one_thread_bytes(
        duvu_plate(24, 12, duvu(imet, {16.0, 24.0, 26.0, 27.0}, "STK\nstate.stk\nMUL\n1 0\n")));
}

// The other models of the plate's top row, over Mohr-Coulomb or Von Mises:
// orthotropic elasticity (2), Mohr-Coulomb with depth (25: E, nu and c
// falling with the height y), non-associated (50), with hardening (21
// affine, 22 parabolic, 23 elliptic) and over the swelling law (98), the
// parabolic criterion (15), Hoek's (19), the weakness planes (20, 39), the
// Bingham threshold (42), Nova 1982 (17), Cam-Clay (18) and Chen-Chen (45);
// under IMET 1 the non-linear elastic models 76 (power law), 88 (dilatant)
// and 90, 91 (the power law with Mohr-Coulomb, without and with hardening),
// whose tangent (IMET 2) has no criterion, and the orthotropic criteria 34
// (Melanie) and 37 (Mohr-Coulomb), whose tangent does not converge here.
TEST_P(DuvuThreads, OtherModelsGiveTheBytesOfTheOneThreadRun) {
    const int imet = GetParam();
    const std::string vonmises = kPlateGroups.front(), mohr = kPlateGroups.back();
    const std::vector<double> load{16.0, 24.0, 26.0, 27.0};
    struct Plate {
        std::vector<std::string> groups;
        std::vector<double> factors;
    };
    const Plate plates[] = {
        {{"orthotropic\n2 1 0. 1.0E4 0.5E4 0.3 0.3 3846. 30.\n",
          "depth\n25 1 0. 1.2E4 0.3 -400. -0.01 11. -1. 30. 0. 30. 0.\n",
          "nonassociated\n50 1 0. 1.0E4 0.3 5. 30. 10.\n", mohr, mohr},
         load},
        {{"affine\n21 1 0. 1.0E4 0.3 0. 30. 30. 500. 8.\n", "parabolic\n22 1 0. 1.E4 0.3 0. 30. 0. -20000. 196.\n",
          "elliptic\n23 1 0. 1.0E4 0.3 0. 30. 30. 0.01 5.\n", "parabola\n15 1 0. 1.0E4 0.3 30. 2.\n", mohr},
         load},
        {{mohr, mohr, "swelling\n98 1 0. 1.0E4 0.3 5. 0.001 0.5 0. 1. 0. 10. 30. 30.\n",
          "parabola\n15 1 0. 1.0E4 0.3 30. 3.\n", mohr},
         load},
        {{"hoek\n19 1 0. 1.0E4 0.3 30. 0.5\n", "plane\n20 1 0. 1.0E4 0.3 3. 30. 30. 1.\n",
          "contact\n39 1 0. 1.0E4 0.3 3. 30. 30. 45.\n", "bingham\n42 1 0. 1.0E4 0.3 5. 100.\n", mohr},
         load},
        {{"camclay\n18 1 0. 1.0E4 0.3 0.2 0.05 1.0 0.5 100.\n", "chenchen\n45 1 0. 1.0E4 0.2 30. 3. 33. 20. 2.\n",
          "nova\n17 1 0. 1.0E4 0.3 0.01 0. 0.5 0.05 0.2 1.2 0.5 100.\n", vonmises, mohr},
         {8.0, 12.0, 13.0, 14.0}},
    };
    std::vector<Plate> runs(std::begin(plates), std::end(plates));
    if (imet == 1)
        runs.push_back({{"power\n76 1 0. 1.0E4 0.3 1.0E4 0.05 0.5 0.3 0. 0. 0.\n",
                         "dilatant\n88 1 0. 1.0E4 0.3 0.00001 0. 0.\n",
                         "powermohr\n90 1 0. 1.0E4 0.3 1.0E4 0.05 0.5 0.3 0. 0. 0. 6. 30. 30.\n",
                         "powerhardening\n91 1 0. 1.0E4 0.3 1.0E4 0.05 0.5 0.3 0. 0. 0. 0. 30. 30. 500. 6.\n", mohr},
                        load});
    if (imet == 1)
        runs.push_back({{"melanie\n34 1 0. 1.0E4 1.0E4 0.3 0.3 3846. 0. 0.1 0.8 100. 150. 0.6 0.5 0.2 0.\n",
                         "orthomohr\n37 1 0. 1.0E4 1.0E4 0.3 0.3 3846. 0. 8. 30. 30.\n", mohr, vonmises, mohr},
                        load});
    for (const Plate &p : runs) {
        SCOPED_TRACE(p.groups.front() + p.groups[2]);
        expect_the_one_thread_bytes(duvu_plate(16, 6, duvu(imet, p.factors, "STK\nstate.stk\n"), p.groups));
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, DuvuThreads, ::testing::Values(1, 2),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

// A plate of nx x ny MBQ4 cells in plane stress under Von Mises, its base
// held, a pressure on its top; cell `odd` is of model 2 in plane stress,
// whose point update refuses that problem kind (TPLANE) in the first
// residual pass.
std::string duvu_plate_with_a_refused_cell(int nx, int ny, int odd) {
    const int px = nx + 1, py = ny + 1;
    auto id = [&](int i, int j) { return 1 + i + j * px; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py) + " 2\n";
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) s += real(i + 0.04 * j) + " " + real(j + 0.02 * i) + "\n";
    std::vector<int> pnte{1}, nte, groups, top, base;
    std::string types;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::vector<int> n{id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)};
            nte.insert(nte.end(), n.begin(), n.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += "MBQ4\n";
            groups.push_back(static_cast<int>(groups.size()) + 1 == odd ? 2 : 1);
        }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 2\n" + ints(pnte) + ints(nte) + types + ints(groups);
    s += "vonmises\n11 3 0.0 1.0E4 0.3 12. 1.\northotropic\n2 3 0.0 1.0E4 1.0E4 0.3 0.3 3846. 0. 1.\n";
    for (int i = 0; i < px; ++i) base.push_back(id(i, 0));
    for (int i = 0; i <= nx; ++i) top.push_back(id(i, ny));
    s += "COND\n1\nIMP\n";
    for (int rank = 1; rank <= 2; ++rank)
        s += "2\n" + std::to_string(base.size()) + " " + ints(base) + std::to_string(rank) + "\n" +
             line_of(std::vector<double>(base.size(), 0.0));
    std::vector<int> faces;
    for (size_t k = 0; k + 1 < top.size(); ++k) faces.insert(faces.end(), {top[k], top[k + 1]});
    s += "0\nCHAR\n1\nPUR\n" + std::to_string(faces.size() / 2) + " 2\n" + ints(faces) + "1.\n";
    return s + "IMPR\n2 2\n" + duvu(1, {5.0, 10.0}, "") + "STOP\n";
}

TEST(DuvuThreadsStop, ALawStopOnAWorkerStopsAsOnOneThread) {
    // Cell 150 of 240 lies among the cells that the workers share.
    const std::string data = duvu_plate_with_a_refused_cell(20, 12, 150);
    const Study one = run_voran_on_threads(data, 1);
    EXPECT_EQ(one.exit_status, 1) << one.screen;
    EXPECT_NE(one.screen.find("TPLANE"), std::string::npos) << one.screen;
    for (int threads : {3, 8}) {
        SCOPED_TRACE(threads);
        const Study s = run_voran_on_threads(data, threads);
        EXPECT_EQ(s.exit_status, one.exit_status);
        EXPECT_EQ(s.read("etude_calc.mesg"), one.read("etude_calc.mesg"));
        EXPECT_EQ(masked(s.screen), masked(one.screen));
        EXPECT_TRUE(masked_listing(s) == masked_listing(one));
        keep_on_failure(s);
    }
    keep_on_failure(one);
}

// The soils of the strip: Mohr-Coulomb (c = 10, phi = psi = 30), Von Mises
// (k = 15) and elastic soil, each with its hydraulic values.
const std::vector<std::string> kStripSoils{"mohr\n10 1 0. 1.0E4 0.3 10. 30. 30.", "vonmises\n11 1 0. 1.0E4 0.3 15.",
                                           "elastic\n1 1 0. 1.0E4 0.3"};

// A strip of nx x ny CBQ8 cells of 0.5 in plane strain, held at its base
// and normally on its sides, drained at the top, a load on the top nodes of
// its first third: groups by column of cells, the soils in turn.
std::string vudi_strip(int nx, int ny, const std::string &module,
                       const std::vector<std::string> &soils = kStripSoils) {
    const int kinds = static_cast<int>(soils.size());
    const Quad8Strip m = quad8_strip(nx, ny);
    const int gx = m.gx, gy = m.gy, nnt = m.nnt;
    const auto at = [&m](int i, int j) { return m.at(i, j); };
    std::vector<int> groups;
    std::string types;
    for (const int i : m.column) {
        groups.push_back(1 + i % kinds);
        types += "CBQ8\n";
    }
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " 2\n" + m.coor;
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " " + std::to_string(kinds) + "\n" + ints(m.pnte) +
         ints(m.nte) + types + ints(groups);
    const std::string hydraulic = " 10. 0.3 0. 1.E-2 1.E-2 0.\n";
    for (const std::string &soil : soils) s += soil + hydraulic;
    std::vector<int> base, sides, top, loaded;
    for (int i = 0; i < gx; ++i) {
        base.push_back(at(i, 0));
        top.push_back(at(i, gy - 1));
        if (3 * i <= gx) loaded.push_back(at(i, gy - 1));
    }
    for (int j = 1; j < gy; ++j) {
        if (at(0, j) != 0) sides.push_back(at(0, j));
        if (at(gx - 1, j) != 0) sides.push_back(at(gx - 1, j));
    }
    const auto list = [](const std::vector<int> &v) { return std::to_string(v.size()) + " " + ints(v); };
    s += "COND\n2\nNUL\n2\n" + list(base) + "1 1 0\n2\n" + list(sides) + "1 0 0\n0\n";
    s += "COND\n2\nIMP\n2\n" + list(top) + "3\n" + line_of(std::vector<double>(top.size(), 0.0)) + "0\n";
    s += "CHAR\n1\nSOL\n0\n2\n" + list(loaded) + "2\n" + line_of(std::vector<double>(loaded.size(), -12.0)) + "0\n";
    return s + "IMPR\n2 2\n" + module + "STOP\n";
}

// The soils of the strip, (OtherSoils) Mohr-Coulomb with depth (25),
// with hardening (21 affine, 22 parabolic), non-associated (50) and
// Cam-Clay (18), and (NonLinearElasticSoils) the power law of the trace
// (76) and the dilatant elasticity (88), whose residual takes the
// elasticity's stresses of the increment.
const std::vector<std::string> kOtherSoils{"depth\n25 1 0. 1.2E4 0.3 -400. -0.01 11. -1. 30. 0. 30. 0.",
                                           "affine\n21 1 0. 1.0E4 0.3 0. 30. 30. 500. 8.",
                                           "nonassociated\n50 1 0. 1.0E4 0.3 8. 30. 10.",
                                           "camclay\n18 1 0. 1.0E4 0.3 0.2 0.05 1.0 0.5 100.",
                                           "parabolic\n22 1 0. 1.E4 0.3 0. 30. 0. -20000. 196."};
class VudiThreads : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VudiThreads, ResultsStatesAndListingAreTheBytesOfTheOneThreadRun) {
    const std::string module = "VUDI\n0\n40 1.E-6\n5\n0. 0.01 0.02 0.05 0.1\nCFT\n0.4 0.7 1. 1. 1.\nSTK\nstate.stk\n";
    // The other soils leave steps unconverged at NITER 40: their results are
    // kept and the run ends on the non-convergence status, on every team.
    const int status = GetParam() == kOtherSoils ? 2 : 0;
    expect_the_one_thread_bytes(vudi_strip(12, 6, module, GetParam()), 0, status);
    // Enough cells for the residual passes to run in element ranges.
    expect_the_one_thread_bytes(vudi_strip(24, 8, module, GetParam()), 0, status);
}

INSTANTIATE_TEST_SUITE_P(
    Soils, VudiThreads,
    ::testing::Values(kStripSoils,
                      kOtherSoils,
                      std::vector<std::string>{"powerlaw\n76 1 0. 3.E4 0.3 1.E4 0.01 0.5 0.3 0. 0. 0.",
                                               "dilatancy\n88 1 0. 1.E4 0.3 1.E-6 0. 0."}),
    [](const auto &info) {
        return info.index == 0 ? std::string("StripSoils")
               : info.index == 1 ? std::string("OtherSoils")
                                 : std::string("NonLinearElasticSoils");
    });

} // namespace
} // namespace voran::whole
