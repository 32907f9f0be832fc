// Load types DEC and EXC on small grids of plane-strain MBQ4 elements: the
// deconfinement forces of given stress states and weights against the
// nodal forces computed by hand, the nodes each mode loads (those of the
// ground that stays), the support forces of a hand-built reaction file, and
// the checks of the data and of both files.
#include "model/char.hpp"

#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"
#include "tests/model/char_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Stress values (xx, yy, xy, zz) per integration point, 9 points an element
// (more than the element reads) in the states of the restart file.
constexpr int32_t kPointValues = 4 * 9;

class GridLoads : public testing::LoadCaseFiles {
  protected:
    // nx x ny unit squares of MBQ4, group_of(i, j) for cell (i, j); nodes
    // 1 + i + (nx + 1) j; two degrees of freedom a node.
    void grid(int32_t nx, int32_t ny, int32_t ngrpe, const std::function<int32_t(int32_t, int32_t)> &group_of) {
        const int32_t nnt = (nx + 1) * (ny + 1);
        codl = {2, nnt, 2, 2 * nnt};
        elem.nnel = 4;
        elem.ntypes = 1;
        asse.ndle = 8;
        cont.nsig = 16;
        cont.ncomp = 4;
        pint.lpint = 1000; // the integration data of the MBQ4 rule
        necty.npb = 0;
        four.value = 0;
        cond.nrep = 0;
        typex.value = 1;
        esexe.mexe = 0;
        auto node = [nx](int32_t i, int32_t j) { return 1 + i + (nx + 1) * j; };
        model::vcorg.allocate(2 * nnt);
        for (int32_t j = 0; j <= ny; ++j)
            for (int32_t i = 0; i <= nx; ++i) {
                model::vcorg(2 * node(i, j) - 1) = i;
                model::vcorg(2 * node(i, j)) = j;
            }
        std::vector<testing::TestElement> cells;
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i)
                cells.push_back({"MBQ4", {node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)}, group_of(i, j)});
        testing::set_elements(cells);
        testing::clear_group_properties(ngrpe);
        const int64_t nreal = int64_t{elem.ncm} + elem.nprel;
        for (int32_t g = 1; g <= ngrpe; ++g) {
            model::kprop(int64_t{g - 1} * elem.ncg + 1) = 1;
            model::kprop(int64_t{g - 1} * elem.ncg + 2) = 1; // plane strain
            model::vprop((g - 1) * nreal + 2) = 1.0e4;
        }
        model::kdlnc.allocate(nnt + 1);
        for (int32_t n = 1; n <= nnt + 1; ++n) model::kdlnc(n) = 2 * (n - 1);
    }
    // Two unit squares: element 1 in group 1, element 2 in group `second`.
    void two_squares(int32_t second = 2) {
        grid(2, 1, std::max(second, 1), [second](int32_t i, int32_t) { return i == 0 ? 1 : second; });
    }

    // A restart file whose element values hold the stress (xx, yy, xy, zz)
    // of each element at every point (`cont` word 1 values an element, on
    // the rule given; 0: a file that does not record it), its states ones.
    void restart(const std::vector<std::array<double, 4>> &stress, int32_t pages = 1, int32_t rule = 11) {
        std::vector<double> values;
        for (const auto &s : stress)
            for (int32_t p = 0; p < cont.nsig / 4; ++p) values.insert(values.end(), s.begin(), s.end());
        const std::vector<double> state(stress.size() * kPointValues, 1.0);
        const int32_t n = static_cast<int32_t>(state.size());
        testing::write_restart_file("restart.file", n, pages, n, state, values, rule);
    }

    // Runs module CHAR on the data, each time on fresh load-case files.
    int run(const std::string &text) {
        for (int unit : {24, 25}) {
            io_close(unit);
            IoOpenSpec spec;
            spec.name = "case" + std::to_string(unit);
            spec.form = IoForm::Unformatted;
            spec.status = IoStatus::Replace;
            EXPECT_EQ(io_open(unit, spec), IO_OK);
        }
        data(text);
        return exit_status_of([] { blchar(); });
    }
    // The case's load vector, by node: (fx, fy).
    std::vector<std::array<double, 2>> forces() {
        const std::vector<double> f = reals(records(24).at(0), codl.ndlt);
        std::vector<std::array<double, 2>> by_node;
        for (int32_t n = 0; n < codl.nnt; ++n) by_node.push_back({f[2 * n], f[2 * n + 1]});
        return by_node;
    }
    void expect_forces(const std::vector<std::array<double, 2>> &want) {
        const auto got = forces();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t n = 0; n < want.size(); ++n)
            for (std::size_t c = 0; c < 2; ++c)
                EXPECT_NEAR(got[n][c], want[n][c], 1e-12) << "node " << n + 1 << " component " << c + 1;
    }
};

// Nodal internal forces int B^T sigma of a unit square under sigma_xx = a
// and sigma_yy = b at its nodes (lower left, lower right, upper right,
// upper left): a/2 outward on the sides x = 0 and x = 1, b/2 on y = 0, 1.
std::array<std::array<double, 2>, 4> square_forces(double a, double b) {
    return {{{-a / 2, -b / 2}, {a / 2, -b / 2}, {a / 2, b / 2}, {-a / 2, b / 2}}};
}

TEST_F(GridLoads, DeconfinementAtAFaceNodeTakesEachGroupWithItsSign) {
    // Node 2 is the lower right node of element 1 (group 1, listed +1,
    // sigma_xx = 6) and the lower left of element 2 (group 2, listed -2,
    // sigma_yy = 8): F = -(+1) (6/2, 0) - (-1) (0, -8/2).
    two_squares();
    restart({{6, 0, 0, 0}, {0, 8, 0, 0}});
    ASSERT_EQ(run(" 0\nDEC\n 1 1\n 2\n 2 1 -2\n 0\nrestart.file\n"), -1) << screen();
    expect_forces({{0, 0}, {-3, -4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // Record 5 of the restart file stays in record lvec.
    EXPECT_EQ(lvec.lbuf, 2 * kPointValues);
    EXPECT_EQ(lvec.npage, 1);
}

TEST_F(GridLoads, WeightsActAlongTheGravityDirection) {
    // No stress, unit weight 10 for the listed group (+1): each element adds
    // 10 x 1/4 at each loaded node along VA, by default -y.
    two_squares(1);
    restart({{0, 0, 0, 0}, {0, 0, 0, 0}});
    const std::string records = " 0\nDEC\n 1 2\n 2 5\n 1 1\n 1\n 10.\nrestart.file\n";
    ASSERT_EQ(run(records), -1) << screen();
    expect_forces({{0, 0}, {0, -5}, {0, 0}, {0, 0}, {0, -5}, {0, 0}});
    ASSERT_EQ(run(records + "VA\n 0.6 0.8 0.\n"), -1) << screen();
    expect_forces({{0, 0}, {3, 4}, {0, 0}, {0, 0}, {3, 4}, {0, 0}});
    // A line that is not VA is the next load line.
    ASSERT_EQ(run(records + "SOL\n 0\n 2\n 1 3\n 1\n 7.\n 0\n"), -1) << screen();
    expect_forces({{0, 0}, {0, -5}, {7, 0}, {0, 0}, {0, -5}, {0, 0}});
}

TEST_F(GridLoads, AnExcavatedGroupLoadsTheNodesItSharesWithTheGroundThatStays) {
    // A 3 x 3 grid: the top row (group 2) excavated, its cells stressed
    // differently so that its nodes' forces do not cancel.  The nodes it
    // shares with group 1 (9 to 12) get the internal forces of the group-2
    // cells around them; its free surface (13 to 16), which nothing that
    // stays shares, and group 1's own nodes get nothing.
    grid(3, 3, 2, [](int32_t, int32_t j) { return j == 2 ? 2 : 1; });
    std::vector<std::array<double, 4>> stress(9, {0, 0, 0, 0});
    const double sxx[3] = {2, 4, 10};
    for (int32_t i = 0; i < 3; ++i) stress[static_cast<std::size_t>(6 + i)] = {sxx[i], 3, 0, 0};
    restart(stress);
    ASSERT_EQ(run(" 0\nDEC\n 0 0\n 1 -2\n 0\nrestart.file\n"), -1) << screen();
    std::vector<std::array<double, 2>> want(16, {0, 0});
    for (int32_t i = 0; i < 3; ++i) {
        const auto f = square_forces(sxx[i], 3);
        const int32_t nodes[2] = {9 + i, 10 + i};
        for (int32_t k = 0; k < 2; ++k) {
            want[static_cast<std::size_t>(nodes[k] - 1)][0] += f[static_cast<std::size_t>(k)][0];
            want[static_cast<std::size_t>(nodes[k] - 1)][1] += f[static_cast<std::size_t>(k)][1];
        }
    }
    expect_forces(want);
    // The same faces given: the same forces; the free surface listed too
    // takes nothing.
    ASSERT_EQ(run(" 0\nDEC\n 2 4\n 9 10 11 12\n 13 14 15 16\n 1 -2\n 0\nrestart.file\n"), -1) << screen();
    expect_forces(want);

    // The whole grid excavated: nothing stays to be loaded.
    grid(3, 3, 1, [](int32_t, int32_t) { return 1; });
    restart(stress);
    ASSERT_EQ(run(" 0\nDEC\n 0 0\n 1 -1\n 0\nrestart.file\n"), -1) << screen();
    expect_forces(std::vector<std::array<double, 2>>(16, {0, 0}));
}

// A loaded node on a support: the removed ground's forces there hold the
// support's reaction in its held directions, which the support takes back;
// only the free directions are released, in the node's own frame where it
// has one (the case is stored in that frame).  Element 2 (sigma_xx = 6,
// sigma_yy = 8) excavated: (-3, -4) at node 2 and (-3, 4) at node 5 when
// nothing is held.
TEST_F(GridLoads, ANodeOnASupportReleasesItsFreeDirectionsOnly) {
    const std::string records = " 0\nDEC\n 0 0\n 1 -2\n 0\nrestart.file\n";
    const auto hold = [](std::vector<int32_t> held) {
        model::kneq.allocate(codl.ndlt);
        int32_t free = 0, prescribed = 0;
        for (int32_t d = 1; d <= codl.ndlt; ++d)
            model::kneq(d) = std::find(held.begin(), held.end(), d) != held.end() ? -++prescribed : ++free;
    };
    two_squares();
    restart({{0, 0, 0, 0}, {6, 8, 0, 0}});
    hold({});
    ASSERT_EQ(run(records), -1) << screen();
    expect_forces({{0, 0}, {-3, -4}, {0, 0}, {0, 0}, {-3, 4}, {0, 0}});
    // Node 2 held along y, node 5 along x.
    hold({4, 9});
    ASSERT_EQ(run(records), -1) << screen();
    expect_forces({{0, 0}, {-3, 0}, {0, 0}, {0, 0}, {0, 4}, {0, 0}});
    // Node 2 in a frame turned by 30 degrees: its second direction held.
    cond.nrep = 1;
    model::krepn.allocate(1);
    model::krepn(1) = 2;
    model::vrepv.allocate(1);
    model::vrepv(1) = 30.0 * 0.017453292519943295;
    hold({});
    ASSERT_EQ(run(records), -1) << screen();
    const std::array<double, 2> framed = forces()[1];
    EXPECT_NEAR(std::hypot(framed[0], framed[1]), 5.0, 1e-12);
    hold({4});
    ASSERT_EQ(run(records), -1) << screen();
    expect_forces({{0, 0}, {framed[0], 0}, {0, 0}, {0, 0}, {-3, 4}, {0, 0}});
    cond.nrep = 0;
    model::kneq.deallocate();
}

// The stresses are those of the element values, on the rule they are given
// on; a file that does not record it is taken on the default rule (11)
// with a warning.
TEST_F(GridLoads, TheStressesAreTheElementValuesOfTheirRule) {
    two_squares();
    for (int32_t rule : {1, 11, 0}) {
        SCOPED_TRACE(rule);
        restart({{6, 0, 0, 0}, {0, 8, 0, 0}}, 1, rule);
        ASSERT_EQ(run(" 0\nDEC\n 1 1\n 2\n 2 1 -2\n 0\nrestart.file\n"), -1) << screen();
        expect_forces({{0, 0}, {-3, -4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
        const bool warned = screen().find("WARNING: the restart file does not record the rule of its stresses: the "
                                          "default (ITC 11) is taken") != std::string::npos;
        EXPECT_EQ(warned, rule == 0) << screen();
    }
}

TEST_F(GridLoads, DeconfinementClearsTheEarlierLoadsOfTheCase) {
    two_squares(1);
    restart({{0, 0, 0, 0}, {0, 0, 0, 0}});
    const std::string sol = "SOL\n 0\n 2\n 1 3\n 1\n 7.\n 0\n";
    const std::string dec = "DEC\n 1 1\n 2\n 1 1\n 0\nrestart.file\n";
    ASSERT_EQ(run(" 0\n" + sol + dec), -1) << screen();
    expect_forces(std::vector<std::array<double, 2>>(6, {0, 0}));
    EXPECT_NE(listing().find(" ---> DEC : charges precedentes du cas annulees / earlier loads of the case discarded"),
              std::string::npos) << listing();
    // Nothing to discard: no line.
    const std::size_t before = listing().size();
    ASSERT_EQ(run(" 0\n" + dec + sol), -1) << screen();
    expect_forces({{0, 0}, {0, 0}, {7, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(listing().find("earlier loads of the case discarded", before), std::string::npos);
}

TEST_F(GridLoads, AnEmptyFaceListLoadsNothingButReadsEverything) {
    two_squares(1);
    restart({{6, 6, 0, 0}, {6, 6, 0, 0}});
    // NF = 0, NMF = 2: face mode, the empty node record takes its line.
    ASSERT_EQ(run(" 0\nDEC\n 0 2\n\n 1 1\n 0\nrestart.file\n"), -1) << screen();
    expect_forces(std::vector<std::array<double, 2>>(6, {0, 0}));
    EXPECT_EQ(forep.nfac, 0);
    EXPECT_EQ(forep.nnfac, 2);
}

TEST_F(GridLoads, ADataCheckRunReadsTheDeconfinementRecordsOnly) {
    two_squares();
    typex.value = 0;
    esexe.mexe = 2;
    restart({{6, 0, 0, 0}, {0, 8, 0, 0}});
    ASSERT_EQ(run(" 2\nDEC\n 1 1\n 2\n 2 1 -2\n 1\n 5. 5.\nrestart.file\nVA\n 1. 0. 0.\nCHAR\n"), -1) << screen();
    EXPECT_EQ(next_data_line(), "CHAR");
    const std::string list = listing();
    for (const char *line : {"DECONFINEMENT FORCES (OPTION DEC)", "NUMBER OF LOADED ELEMENT FACES", "READING FACE NUMBERING"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
}

struct DecRefusal {
    const char *name;
    const char *records;
    int32_t pages, values; // of the restart file (values: per element)
    const char *status;
    const char *text; // on the listing, the screen or the error output
    int32_t extra_values = 0, rule = 11; // of its element values
};

class DeconfinementRefusals : public GridLoads, public ::testing::WithParamInterface<DecRefusal> {};

TEST_P(DeconfinementRefusals, Stop) {
    const DecRefusal &r = GetParam();
    two_squares();
    std::vector<double> state(static_cast<std::size_t>(r.values), 1.0);
    // Element values of the model (`cont` word 1 = 16 an element) but for
    // the rows that change them.
    std::vector<double> values(size_t(2 * cont.nsig + r.extra_values), 0.0);
    testing::write_restart_file("restart.file", r.values, r.pages, r.values, state, values, r.rule);
    EXPECT_EQ(run(std::string(" 0\nDEC\n") + r.records), 1);
    EXPECT_EQ(status_file().substr(0, 5), r.status);
    EXPECT_NE((listing() + screen() + errors()).find(r.text), std::string::npos) << listing() << screen() << errors();
}

INSTANTIATE_TEST_SUITE_P(
    Loads, DeconfinementRefusals,
    ::testing::Values(
        DecRefusal{"ListedGroupInWholeGroupMode", " 0 0\n 2 -1 2\n 0\nrestart.file\n", 1, 8, "  446",
                   "option DEC : if NF=NMF=0 all groups are excavated"},
        DecRefusal{"MoreGroupsThanTheModel", " 1 1\n 2\n 3 1 2 -1\n 0\nrestart.file\n", 1, 8, "  449",
                   "Number of listed groups larger than the number of groups in the mesh : 3"},
        DecRefusal{"GroupOutsideTheModel", " 1 1\n 2\n 1 -3\n 0\nrestart.file\n", 1, 8, " 1001",
                   "KGS = -3 incorrect value"},
        DecRefusal{"GroupZero", " 1 1\n 2\n 1 0\n 0\nrestart.file\n", 1, 8, " 1001", "KGS = 0 incorrect value"},
        DecRefusal{"WeightIndicator", " 1 1\n 2\n 1 1\n 2\nrestart.file\n", 1, 8, " 9999",
                   "STOP ARRET DANS LA ROUTINE DECCHA"},
        DecRefusal{"PagedRestartFile", " 1 1\n 2\n 1 1\n 0\nrestart.file\n", 2, 8, "  400",
                   "The restart file restart.file is not valid"},
        DecRefusal{"StatesOfAnotherModel", " 1 1\n 2\n 1 1\n 0\nrestart.file\n", 1, 7, "  400",
                   "The restart file restart.file is not valid"},
        DecRefusal{"StressesOfAnotherModel", " 1 1\n 2\n 1 1\n 0\nrestart.file\n", 1, 8, "  400",
                   "The restart file restart.file is not valid", -4},
        DecRefusal{"StressesOfAnUnknownRule", " 1 1\n 2\n 1 1\n 0\nrestart.file\n", 1, 8, "  400",
                   "The restart file restart.file is not valid", 0, 7},
        DecRefusal{"MissingRestartFile", " 1 1\n 2\n 1 1\n 0\nother.file\n", 1, 8, "  404", "other.file"},
        DecRefusal{"EndOfData", " 1 1\n 2\n 1 1\n 1\n", 1, 8, " 1000", "DEC"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridLoads, TheWeightIndicatorIsNamedOnTheScreen) {
    two_squares();
    restart({{0, 0, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(run(" 0\nDEC\n 1 1\n 2\n 1 1\n 2\n"), 1);
    EXPECT_NE(screen().find("VALEUR INVALIDE DE L INDICATEUR IPOI"), std::string::npos) << screen();
}

// ---------------------------------------------------------------- EXC

// The limit-node record of the two squares in two groups (all six nodes on
// the boundary): NELB = 2, blocks of group 1 (nodes 1 2 4 5) and group 2
// (nodes 2 3 5 6) with R1 and R2 of node m in group g
// R1 = (100 g + m, 1000 g + m), R2 = (10 m, 20 m); LEN = 48.
std::vector<double> two_squares_record(int32_t ndln = 2) {
    const std::vector<int32_t> blocks[2] = {{1, 2, 4, 5}, {2, 3, 5, 6}};
    std::vector<double> vv = {0.0, 2.1, 1.1, 2.1};
    const std::size_t positions = vv.size();
    vv.resize(positions + 2);
    for (int32_t g = 1; g <= 2; ++g) {
        vv[positions + static_cast<std::size_t>(g - 1)] = static_cast<double>(vv.size() + 1) + 0.1;
        const auto &nodes = blocks[g - 1];
        vv.push_back(4.1);
        for (int32_t m : nodes) vv.push_back(m + 0.1);
        for (int32_t m : nodes) {
            const double r1[2] = {100.0 * g + m, 1000.0 * g + m}, r2[2] = {10.0 * m, 20.0 * m};
            for (int32_t k = 0; k < ndln; ++k) vv.push_back(k < 2 ? r1[k] : 0.0);
            for (int32_t k = 0; k < ndln; ++k) vv.push_back(k < 2 ? r2[k] : 0.0);
        }
    }
    vv[0] = static_cast<double>(vv.size()) + 0.1;
    return vv;
}

void write_reaction_file(const std::vector<double> &vv, double len) {
    IoOpenSpec spec;
    spec.name = "reactions.file";
    spec.form = IoForm::Unformatted;
    spec.status = IoStatus::Replace;
    ASSERT_EQ(io_open(43, spec), IO_OK);
    BigEndianWriter r1, r2, r3;
    r1.put_r8(len);
    r2.put_r8(0.0);
    for (double v : vv) r3.put_r8(v);
    for (const auto *r : {&r1, &r2, &r3}) ASSERT_EQ(io_write_record(43, r->bytes()), IO_OK);
    io_close(43);
}

TEST_F(GridLoads, SupportForcesAreTheSignedTotalsOfTheStoredSums) {
    two_squares();
    const std::vector<double> vv = two_squares_record();
    ASSERT_EQ(vv.size(), 48u);
    write_reaction_file(vv, vv[0]);
    // Node 1 (group 1 only), group 1 +1: -(R1 + R2).  Node 3 lies in the
    // excavated group 2 only: nothing stays there to be loaded.
    ASSERT_EQ(run(" 0\nEXC\n 1 2\n 1 3\n 2 1 -2\nreactions.file\n"), -1) << screen();
    expect_forces({{-(101 + 10), -(1001 + 20)}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(freac.written().substr(0, 14), "reactions.file");
    // Node 2 lies in both blocks: the sum, here with both groups +1.
    ASSERT_EQ(run(" 0\nEXC\n 1 1\n 2\n 2 1 2\nreactions.file\n"), -1) << screen();
    expect_forces({{0, 0}, {-(102 + 20) - (202 + 20), -(1002 + 40) - (2002 + 40)}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // An unlisted group gives nothing; an empty face list loads nothing.
    ASSERT_EQ(run(" 0\nEXC\n 1 1\n 2\n 1 -1\nreactions.file\n"), -1) << screen();
    expect_forces({{0, 0}, {102 + 20, 1002 + 40}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    ASSERT_EQ(run(" 0\nEXC\n 0 0\n\n 1 1\nreactions.file\n"), -1) << screen();
    expect_forces(std::vector<std::array<double, 2>>(6, {0, 0}));
    // Loads given before EXC in the case are discarded, and the listing says so.
    ASSERT_EQ(run(" 0\nSOL\n 0\n 2\n 1 3\n 1\n 7.\n 0\nEXC\n 1 1\n 2\n 1 -1\nreactions.file\n"), -1) << screen();
    expect_forces({{0, 0}, {102 + 20, 1002 + 40}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_NE(listing().find(" ---> EXC : charges precedentes du cas annulees / earlier loads of the case discarded"),
              std::string::npos) << listing();
}

TEST_F(GridLoads, ANodeWithFewerDegreesOfFreedomTakesTheFirstValues) {
    two_squares();
    // Node 4 has one degree of freedom.
    codl.ndlt = 11;
    model::kdlnc = {0, 2, 4, 6, 7, 9, 11};
    write_reaction_file(two_squares_record(), 48.1);
    ASSERT_EQ(run(" 0\nEXC\n 1 2\n 4 5\n 1 1\nreactions.file\n"), -1) << screen();
    const std::vector<double> f = reals(records(24).at(0), 11);
    const std::vector<double> want = {0, 0, 0, 0, 0, 0, -(104 + 40), -(105 + 50), -(1005 + 100), 0, 0};
    for (std::size_t d = 0; d < want.size(); ++d) EXPECT_NEAR(f[d], want[d], 1e-12) << d + 1;
}

struct BadReactions {
    const char *name;
    std::function<void(std::vector<double> &, double &)> damage;
};

class BadReactionFiles : public GridLoads, public ::testing::WithParamInterface<BadReactions> {};

TEST_P(BadReactionFiles, StopAsBadFiles) {
    two_squares();
    std::vector<double> vv = two_squares_record();
    double len = vv[0];
    GetParam().damage(vv, len);
    write_reaction_file(vv, len);
    EXPECT_EQ(run(" 0\nEXC\n 1 1\n 2\n 1 1\nreactions.file\n"), 1);
    EXPECT_EQ(status_file().substr(0, 5), "  400");
    EXPECT_NE(listing().find("reactions.file is not valid"), std::string::npos) << listing();
}

INSTANTIATE_TEST_SUITE_P(
    Loads, BadReactionFiles,
    ::testing::Values(
        BadReactions{"LengthOfAnotherRecord", [](auto &, double &len) { len = 47.1; }},
        BadReactions{"MoreElementsThanTheModel", [](auto &vv, double &) { vv[1] = 3.1; }},
        BadReactions{"ElementOutsideTheModel", [](auto &vv, double &) { vv[2] = 9.1; }},
        BadReactions{"BlockOutsideTheRecord", [](auto &vv, double &) { vv[5] = 60.1; }},
        BadReactions{"BlockCountTooLarge", [](auto &vv, double &) { vv[6] = 40.1; }},
        BadReactions{"NodeOutsideTheModel", [](auto &vv, double &) { vv[7] = 7.1; }},
        BadReactions{"NegativeCount", [](auto &vv, double &) { vv[27] = -1.1; }},
        BadReactions{"NotANumber", [](auto &vv, double &) { vv[4] = std::nan(""); }},
        BadReactions{"AnotherNumberOfDegreesOfFreedom",
                     [](auto &vv, double &len) {
                         vv = two_squares_record(3);
                         len = vv[0];
                     }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridLoads, SupportForcesRefuseGroupsOutsideTheModel) {
    two_squares();
    write_reaction_file(two_squares_record(), 48.1);
    EXPECT_EQ(run(" 0\nEXC\n 1 1\n 2\n 1 3\nreactions.file\n"), 1);
    EXPECT_EQ(status_file().substr(0, 5), " 1001");
    EXPECT_EQ(run(" 0\nEXC\n 1 1\n 2\n 3 1 2 1\nreactions.file\n"), 1);
    EXPECT_EQ(status_file().substr(0, 5), "  449");
}

} // namespace
} // namespace voran
