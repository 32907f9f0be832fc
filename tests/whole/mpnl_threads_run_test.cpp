// Whole runs of module MPNL with 1, 2, 3, 8 and 15 threads
// (OMP_NUM_THREADS): the residual, flow and constitutive passes over the
// elements of families 45 to 47 run side by side, and the results file,
// the stored states (restart file) and the listing must be the bytes of the
// one-thread run.  A footing on a strip of plane-strain cells that drains
// at its top: columns of cells of Mohr-Coulomb and Von Mises soil (family
// 45, plastic under the footing) and of elastic one-phase cells of family
// 47; a footing on a block of bricks of both soils (family 46); by the
// theta method (code 51, the reactions of codes 61 and 6) and by Newton's
// (codes 53 and 62).
#include "data_text.hpp"
#include "quad8_strip.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A strip of nx x ny Q8 cells of 0.5 m, held at its base and normally on its
// sides, T held everywhere, p at the top; a force on each top node of its
// first third.  Cells by column: group 1 OBQ8 Mohr-Coulomb (c = 10 kPa, phi
// = psi = 30), group 2 OBQ8 Von Mises (k = 10 kPa), group 3 ABQ8 of the
// elastic one-phase model.
std::string footing(int nx, int ny, const std::string &module) {
    const Quad8Strip m = quad8_strip(nx, ny);
    const int gx = m.gx, gy = m.gy, nnt = m.nnt;
    const auto at = [&m](int i, int j) { return m.at(i, j); };
    std::vector<int> groups;
    std::string types;
    for (const int i : m.column) {
        groups.push_back(1 + i % 3);
        types += groups.back() == 3 ? "ABQ8\n" : "OBQ8\n";
    }
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " 2\n" + m.coor;
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 3\n" + ints(m.pnte) + ints(m.nte) + types + ints(groups);
    const std::string common = " 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 ";
    s += "mohr\n10 1" + common + "1.E4 30. 30. 1. 20.\nvonmises\n11 1" + common + "1.E4 1. 20.\n" +
         "elastic\n1 1 1 2000. 1.E7 .25 1000. .3 1.6666667E-8 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 0. 0.\n";
    // The codes of a node: u_x, u_y, p, T; a later set replaces an earlier.
    std::vector<int> all, base, sides, top, loaded;
    for (int n = 1; n <= nnt; ++n) all.push_back(n);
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
    s += "COND\n1\nNUL\n2\n" + list(all) + "0 0 0 1\n2\n" + list(top) + "0 0 1 1\n2\n" + list(sides) + "1 0 0 1\n2\n" +
         list(base) + "1 1 0 1\n0\n";
    s += "CHAR\n1\nSOL\n0\n2\n" + list(loaded) + "2\n" + line_of(std::vector<double>(loaded.size(), -7.E3)) + "0\n";
    return s + "IMPR\n2 2\n" + module + "STOP\n";
}

// A block of nx x ny x nz OTH8 cells of 0.5 m (a little skewed), held at
// its base, T held everywhere, p at the top, a force down on each top node
// of its corner quarter: cells alternating between Mohr-Coulomb (c = 10
// kPa, phi = psi = 30) and Von Mises (k = 10 kPa) soil of family 46.
std::string brick_footing(int nx, int ny, int nz, const std::string &module) {
    const int px = nx + 1, py = ny + 1, pz = nz + 1;
    auto id = [&](int i, int j, int k) { return 1 + i + j * px + k * px * py; };
    std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(px * py * pz) + " 3\n";
    for (int k = 0; k < pz; ++k)
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i)
                s += real(0.5 * i + 0.02 * j) + " " + real(0.5 * j + 0.01 * i * k) + " " + real(0.5 * k + 0.01 * i) + "\n";
    std::vector<int> pnte{1}, nte, groups;
    std::string types;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const std::vector<int> n{id(i, j, k),         id(i + 1, j, k),     id(i + 1, j + 1, k),
                                         id(i, j + 1, k),     id(i, j, k + 1),     id(i + 1, j, k + 1),
                                         id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                nte.insert(nte.end(), n.begin(), n.end());
                pnte.push_back(static_cast<int>(nte.size()) + 1);
                types += "OTH8\n";
                groups.push_back(1 + static_cast<int>(groups.size()) % 2);
            }
    s += "ELEM\n1 0\n" + std::to_string(groups.size()) + " 2\n" + ints(pnte) + ints(nte) + types + ints(groups);
    const std::string common =
        " 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. 200. 1.E-4 ";
    s += "mohr\n10" + common + "1.E4 30. 30. 1. 20.\nvonmises\n11" + common + "1.E4 1. 20.\n";
    std::vector<int> all, base, top, loaded;
    for (int n = 1; n <= px * py * pz; ++n) all.push_back(n);
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) {
            base.push_back(id(i, j, 0));
            top.push_back(id(i, j, nz));
            if (2 * i <= nx && 2 * j <= ny) loaded.push_back(id(i, j, nz));
        }
    const auto list = [](const std::vector<int> &v) { return std::to_string(v.size()) + " " + ints(v); };
    s += "COND\n1\nNUL\n2\n" + list(all) + "0 0 0 0 1\n2\n" + list(top) + "0 0 0 1 1\n2\n" + list(base) +
         "1 1 1 0 1\n0\n";
    s += "CHAR\n1\nSOL\n0\n2\n" + list(loaded) + "3\n" + line_of(std::vector<double>(loaded.size(), -1.7E3)) + "0\n";
    return s + "IMPR\n2 2\n" + module + "STOP\n";
}

std::string mpnl(int imet1) {
    return "MPNL\n0\n60 1.E-6\n" + std::to_string(imet1) + "\n5\n0 4*1\nCFT\n0 .4 .7 .9 1.\nSTK\nstate.stk\n";
}

class MpnlThreads : public ::testing::TestWithParam<int> {};

// The strip (families 45 and 47) and the block of bricks (family 46); the
// wider strip has enough cells for the residual passes to run in element
// ranges.
TEST_P(MpnlThreads, ResultsStatesAndListingAreTheBytesOfTheOneThreadRun) {
    for (const std::string &data : {footing(12, 6, mpnl(GetParam())), brick_footing(6, 4, 3, mpnl(GetParam())),
                                    footing(24, 8, mpnl(GetParam()))}) {
        // The footing reaches the plastic range: a step iterates more than
        // twice as long as the elastic ones.
        expect_the_one_thread_bytes(data, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, MpnlThreads, ::testing::Values(0, 3),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

} // namespace
} // namespace voran::whole
