// The readers of fields stored in another study's results file, on files
// written header by header: what lands on which node or element, the sets
// they choose, and the stops for files that do not fit the model.
#include "model/earlier_results.hpp"

#include "tests/model/char_fixture.hpp"
#include "tests/model/results_file_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::Rsv4Fixture;

// The two squares of the load fixture (nodes 1-6, elements 1 2 5 4 and
// 2 3 6 5), element 1 in group 1, element 2 in group 2.
class EarlierResults : public testing::TwoSquares {
  protected:
    // The base set-up has to run first, because the lines after it change the model it builds.
    // Both squares stay, but the elements now belong to two groups.
    void SetUp() override {
        TwoSquares::SetUp();
        elem.ngrpe = 2;
        // One group number per element, in element order. Tests that need another grouping assign
        // it again before they read.
        model::kpgre = {1, 2};
        fadres.values_per_rec = 250;
    }
    // Opens a results file for reading on unit 30.
    int32_t open(const std::string &name) { return Rsv4Fixture::open(name, 30); }
    // The status code of a stop, or -1.
    int stop_code(const std::function<void()> &run) {
        // A run that returns normally gives -1, and the status file is then left unread. After a
        // stop its first five characters are the code, so a stop that wrote no number there makes
        // stoi throw and the test fails.
        if (exit_status_of(run) == -1) return -1;
        return std::stoi(status_file().substr(0, 5));
    }
};

// Consecutive values make a misplaced entry visible: ramp(12, 1.5f) runs from 1.5 to 12.5, so the
// value tells its position in the block.
std::vector<float> ramp(int n, float first) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
    return v;
}

TEST_F(EarlierResults, StressesComeFromTheLastSetElementByElement) {
    // Set 1 holds stresses the reader must not take; set 2 those of group 2
    // only, with 3 points of 4 components (12 of the 16 values of a slot).
    Rsv4Fixture("other.rsv4")
        .file_header()
        .set("LoadingCase", 1)
        .block("ElementsByGroup", "2D Stress tensor", 1, 1, 4, std::vector<float>(16, 7.0f))
        .set("LoadingCase", 2)
        .block("ElementsByGroup", "2D Displacements", 2, 1, 4, std::vector<float>(16, 9.0f))
        .block("ElementsByGroup", "2D Stress tensor", 2, 1, 3, ramp(12, 1.5f));
    const int32_t unit = open("other.rsv4");
    FArray<double> sig8(32);
    FArray<float> sig4(32);
    // The fill with -1 lets the zeros checked below prove that the reader wrote them, for the
    // element without stresses as well as for the unused end of the other slot.
    sig8.fill(-1.0);
    int32_t count = 0;
    lecsig(count, sig4.view(), sig8.view(), model::kpgre, unit, 0);
    // The count is the length of the slot of one element, 16, and not the 12 values the block
    // holds. Element 2 therefore starts at position 17.
    EXPECT_EQ(count, 16);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(sig8(k), 0.0) << k;
    // The first value, 1.5, lands at position 17 and the last, 12.5, at position 28. The remaining
    // four positions of the slot are 0.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(sig8(16 + k), 0.5 + k) << k;
    for (int k = 13; k <= 16; ++k) EXPECT_EQ(sig8(16 + k), 0.0) << k;
    for (int k = 1; k <= 32; ++k) EXPECT_EQ(sig4(k), static_cast<float>(sig8(k))) << k;
}

TEST_F(EarlierResults, AStressBlockOfFewerElementsThanTheGroupFillsTheFirstOnes) {
    // Both elements are put in group 1 while the block describes one element. Its 16 values go to
    // element 1 and the slot of element 2 becomes 0, without a stop.
    model::kpgre = {1, 1};
    Rsv4Fixture("other.rsv4")
        .file_header()
        .set("Increment", 0)
        .block("ElementsByGroup", "2D Stress tensor", 1, 1, 4, ramp(16, 1.0f));
    FArray<double> sig8(32);
    FArray<float> sig4(32);
    int32_t count = 0;
    lecsig(count, sig4.view(), sig8.view(), model::kpgre, open("other.rsv4"), 0);
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(sig8(k), double(k));
    for (int k = 17; k <= 32; ++k) EXPECT_EQ(sig8(k), 0.0);
}

struct BadFile {
    // Becomes the last part of the test name through the lambda at the end of the list, so it must
    // be unique there and hold no blanks.
    const char *name;
    // Receives an open writer without any header, so the case itself writes the file header. This
    // allows a file with no result set.
    std::function<void(Rsv4Fixture &)> write;
    int ndim;
    int code;
    const char *routine; // the routine named on the stop line
};

class BadStressFiles : public EarlierResults, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadStressFiles, StopBeforeAnyValueIsPlaced) {
    const BadFile &c = GetParam();
    {
        // The inner scope ends the life of the writer before the same file is opened for reading.
        Rsv4Fixture f("other.rsv4");
        c.write(f);
    }
    codl.ndim = c.ndim;
    // Opened outside the lambda, so the code compared below can only come from the reader and not
    // from the opening.
    const int32_t unit = open("other.rsv4");
    FArray<double> sig8(32);
    FArray<float> sig4(32);
    int32_t count = 0;
    EXPECT_EQ(stop_code([&] { lecsig(count, sig4.view(), sig8.view(), model::kpgre, unit, 0); }), c.code);
    // The routine is compared as well as the code, since several cases share code 400. A file
    // without any set is stopped in LECDFR, the others in LECSIG.
    EXPECT_NE(listing().find(std::string(" STOP in ") + c.routine), std::string::npos) << listing();
}

// Only the number of values matters to these cases: elements times points times components, so one
// element with 5 points of 4 components needs values(20).
std::vector<float> values(int n) { return std::vector<float>(static_cast<std::size_t>(n), 1.0f); }

INSTANTIATE_TEST_SUITE_P(
    Readers, BadStressFiles,
    ::testing::Values(
        BadFile{"TwoDimensionalStressesInASpaceModel",
                [](Rsv4Fixture &f) {
                    // The three numbers after the dataset name are the group, the number of
                    // elements and the points per element. A plane tensor has 4 components, hence
                    // 4 values for one point.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 1, 1, 1,
                                                                values(4));
                },
                3, 405, "LECSIG"},
        BadFile{"SpaceStressesInAPlaneModel",
                [](Rsv4Fixture &f) {
                    // The opposite mismatch has its own code, 406 instead of 405. A space tensor
                    // has 6 components per point.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "3D Stress tensor", 1, 1, 1,
                                                                values(6));
                },
                2, 406, "LECSIG"},
        BadFile{"NoStressDataset",
                [](Rsv4Fixture &f) {
                    // The set is present and holds a block, but none of stresses, which separates
                    // this case from a file without sets.
                    f.file_header().set("LoadingCase", 1).block("NodesByGroup", "2D Displacements", 1, 4, 0,
                                                                values(8));
                },
                2, 400, "LECSIG"},
        BadFile{"StressesOnlyInAnEarlierSet",
                [](Rsv4Fixture &f) {
                    // The last set is empty. The stresses of set 1 are not used in its place.
                    f.file_header()
                        .set("LoadingCase", 1)
                        .block("ElementsByGroup", "2D Stress tensor", 1, 1, 1, values(4))
                        .set("LoadingCase", 2);
                },
                2, 400, "LECSIG"},
        BadFile{"NoResultSet", [](Rsv4Fixture &f) { f.file_header(); }, 2, 400, "LECDFR"},
        BadFile{"MorePointsThanTheSlotHolds",
                [](Rsv4Fixture &f) {
                    // 5 points of 4 components make 20 values for one element, and its slot holds
                    // 16.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 1, 1, 5,
                                                                values(20));
                },
                2, 400, "LECSIG"},
        BadFile{"GroupZero",
                [](Rsv4Fixture &f) {
                    // Group numbers start at 1. This case and the next one test both sides of the
                    // range 1 to 2.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 0, 1, 1,
                                                                values(4));
                },
                2, 400, "LECSIG"},
        BadFile{"GroupAboveNgrpe",
                [](Rsv4Fixture &f) {
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 3, 1, 1,
                                                                values(4));
                },
                2, 400, "LECSIG"},
        BadFile{"MoreElementsThanTheModel",
                [](Rsv4Fixture &f) {
                    // The block announces 3 elements where the model has 2. Its 12 values agree
                    // with its own header, so the element count alone is wrong.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 1, 3, 1,
                                                                values(12));
                },
                2, 400, "LECSIG"},
        BadFile{"ValuesBeyondTheRecordsOfTheBlock",
                [](Rsv4Fixture &f) {
                    // The header counts no record for its 16 values.
                    f.file_header().set("LoadingCase", 1).block("ElementsByGroup", "2D Stress tensor", 1, 1, 4,
                                                                values(16), 1);
                },
                2, 400, "LECSIG"}),
    [](const auto &info) { return std::string(info.param.name); });

// Temperatures of two time steps (times 1 and 3): node values 10 + n and
// 30 + n over both groups.
class NodalFields : public EarlierResults {
  protected:
    void write_steps(int sets) {
        Rsv4Fixture f("other.rsv4");
        f.file_header("DTLI");
        // Nodes 2 and 5 belong to both groups and get the same value from both blocks, so the
        // order of the blocks cannot change a result. The heads of -1 would show up if a reader
        // took the wrong dataset.
        for (int s = 0; s < sets; ++s) {
            const float base = s == 0 ? 10.0f : 30.0f;
            // Group 1 on nodes 1 2 4 5, group 2 on nodes 2 3 5 6.
            f.set("TimeStep", s, s == 0 ? 1.0f : 3.0f)
                .block("NodesByGroup", "Temperature", 1, 4, 0, {base + 1, base + 2, base + 4, base + 5})
                .block("NodesByGroup", "Temperature", 2, 4, 0, {base + 2, base + 3, base + 5, base + 6})
                .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {-1, -1, -1, -1});
        }
    }
    FArray<double> nodal = FArray<double>(6);
};

TEST_F(NodalFields, TimesBetweenTwoStepsAreInterpolated) {
    write_steps(2);
    const int32_t unit = open("other.rsv4");
    struct Row {
        double t, alpha;
    };
    // alpha is (t - 1) / (3 - 1), so t = 2.5 gives 0.75 and node 3 gets 13 + 20 * 0.75 = 28. The
    // first and last rows show that both stored times are themselves accepted.
    for (const Row &r : {Row{1.0, 0.0}, Row{2.0, 0.5}, Row{2.5, 0.75}, Row{3.0, 1.0}}) {
        // Refilled for each time, so that a value left from the row before cannot pass.
        nodal.fill(-7.0);
        lecctd(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, r.t, "Temperature");
        for (int n = 1; n <= 6; ++n) EXPECT_DOUBLE_EQ(nodal(n), 10.0 + n + 20.0 * r.alpha) << "t " << r.t << " node " << n;
    }
}

TEST_F(NodalFields, TimesOutsideTheStoredOnesStop) {
    write_steps(2);
    const int32_t unit = open("other.rsv4");
    EXPECT_EQ(stop_code([&] { lecctd(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 0.5, "Temperature"); }),
              452);
    // The message names the bound that was crossed: the first stored time here, the last one for a
    // time that is too late. The code is 452 for both.
    EXPECT_NE(screen().find(" ****    Tini (rsv4):        1.0000 > T:        0.5000"), std::string::npos) << screen();
    EXPECT_NE(listing().find("Prescribed time outside the interval"), std::string::npos);
}

TEST_F(NodalFields, TimesAfterTheLastStepStop) {
    write_steps(2);
    const int32_t unit = open("other.rsv4");
    EXPECT_EQ(stop_code([&] { lecctd(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 3.5, "Temperature"); }),
              452);
    EXPECT_NE(screen().find(" ****    T :        3.5000 > Tfin (rsv4) :        3.0000"), std::string::npos) << screen();
}

TEST_F(NodalFields, AFileOfOneStepHasNoSecondStep) {
    write_steps(1);
    const int32_t unit = open("other.rsv4");
    // The requested time equals the stored one and still stops: the reader asks for a second step
    // before it can interpolate.
    EXPECT_EQ(stop_code([&] { lecctd(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 1.0, "Temperature"); }),
              417);
}

TEST_F(NodalFields, StoredStepsByPosition) {
    write_steps(2);
    const int32_t unit = open("other.rsv4");
    // ipast is a position counted from 1, while the sets in the file are numbered from 0. Position
    // 1 is thus set 0, with node values 10 + n.
    for (int ipast : {1, 2}) {
        leccnp(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, ipast, "Temperature", 6, 2);
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(nodal(n), (ipast == 1 ? 10.0 : 30.0) + n);
    }
    // A position past the end has its own code, 453, and a message with the number of stored steps
    // and the position asked for.
    EXPECT_EQ(stop_code([&] {
                  leccnp(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 3, "Temperature", 6, 2);
              }),
              453);
    EXPECT_NE(screen().find(" ****    NTPC=       2  // IPAST=       3"), std::string::npos) << screen();
}

TEST_F(NodalFields, StepZeroIsNoStoredStep) {
    write_steps(2);
    const int32_t unit = open("other.rsv4");
    // Position 0 does not fall back to the first step. It stops with 417, not with the 453 of a
    // position that is too high.
    EXPECT_EQ(stop_code([&] {
                  leccnp(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 0, "Temperature", 6, 2);
              }),
              417);
}

TEST_F(NodalFields, NodesOfAGroupWithoutValuesKeepZero) {
    Rsv4Fixture("other.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("NodesByGroup", "Temperature", 2, 4, 0, {2, 3, 5, 6});
    leccnp(nodal.view(), model::knte, model::kpnte, model::kpgre, open("other.rsv4"), 1, "Temperature", 6, 2);
    // The four values go to the nodes of group 2 in ascending order, 2 3 5 6. Nodes 1 and 4 belong
    // to group 1 alone and read 0.
    const double expected[6] = {0, 2, 3, 0, 5, 6};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(nodal(n), expected[n - 1]);
}

TEST_F(NodalFields, ANodalBlockLongerThanTheModelIsRefused) {
    // Seven values for a model of six nodes.
    Rsv4Fixture("other.rsv4").file_header().set("TimeStep", 0, 0.0f).block("NodesByGroup", "Temperature", 1, 7, 0,
                                                                          values(7));
    const int32_t unit = open("other.rsv4");
    EXPECT_EQ(stop_code([&] {
                  leccnp(nodal.view(), model::knte, model::kpnte, model::kpgre, unit, 1, "Temperature", 6, 2);
              }),
              400);
    // The stop line names the routine that reads the block, not leccnp, which the test calls.
    EXPECT_NE(listing().find(" STOP in LECDDLV4"), std::string::npos);
}

TEST_F(NodalFields, HeadsOfTheLastSetWithTheirFourByteCopy) {
    Rsv4Fixture("other.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {9, 9, 9, 9})
        .set("TimeStep", 1, 1.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {1.25f, 2, 4, 5});
    FArray<float> heads4(6);
    FArray<int32_t> work(6);
    nodal.fill(-1.0);
    lechyd(heads4.view(), nodal.view(), model::knte, model::kpnte, model::kpgre, work.view(), open("other.rsv4"));
    // The values of the last set go to nodes 1 2 4 5 of group 1, and the 9s of the earlier set
    // must not appear. Nodes 3 and 6 change from -1 to 0.
    const double expected[6] = {1.25, 2, 0, 4, 5, 0};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(nodal(n), expected[n - 1]);
        EXPECT_EQ(heads4(n), static_cast<float>(expected[n - 1]));
    }
}

TEST_F(NodalFields, AFileWithoutHeadsIsNotValid) {
    Rsv4Fixture("heads.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, values(4))
        .set("TimeStep", 1, 1.0f)
        .block("NodesByGroup", "Temperature", 1, 4, 0, values(4));
    FArray<float> heads4(6);
    FArray<int32_t> work(6);
    const int32_t unit = open("heads.rsv4");
    // Heads exist in the first set only. The last one has temperatures, and the reader stops
    // instead of going back.
    EXPECT_EQ(stop_code([&] {
                  lechyd(heads4.view(), nodal.view(), model::knte, model::kpnte, model::kpgre, work.view(), unit);
              }),
              400);
    EXPECT_NE(listing().find(" STOP in LECHYD"), std::string::npos);
}

// The heads of one set by number: a repeated header of the set goes on, a
// greater set ends the walk, the later block of a group wins and nodes of
// no group with heads get 0.
TEST_F(NodalFields, HeadsOfOneSetByNumber) {
    Rsv4Fixture("steps.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {9, 9, 9, 9})
        .set("TimeStep", 1, 1.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {7, 7, 7, 7})
        .set("TimeStep", 1, 1.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, {1.25f, 2, 4, 5})
        .set("TimeStep", 2, 2.0f)
        .block("NodesByGroup", "Hydraulic Head", 2, 4, 0, {8, 8, 8, 8});
    FArray<float> heads4(6);
    FArray<int32_t> work(6);
    nodal.fill(-1.0);
    // Takes the file name and a set number instead of an open unit. For set 1 the 7s are
    // overwritten by the second block of group 1, and an 8 on node 3 or 6 would mean that the walk
    // ran on into set 2.
    rdhyd("steps.rsv4", 1, heads4.view(), nodal.view(), model::knte, model::kpnte, model::kpgre, work.view());
    const double expected[6] = {1.25, 2, 0, 4, 5, 0};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(nodal(n), expected[n - 1]) << n;
        EXPECT_EQ(heads4(n), static_cast<float>(expected[n - 1])) << n;
    }
    // A name longer than 40 characters is kept whole.
    const std::string longer(std::string(45, 'h') + ".rsv4");
    // The name has 50 characters. copy_file throws if the target already exists, so the test needs
    // a directory without it.
    std::filesystem::copy_file("steps.rsv4", longer);
    // The arrays are not refilled here: nodes 1 and 4 still hold 1.25 and 4 from the first call
    // and must return to 0.
    rdhyd(longer, 2, heads4.view(), nodal.view(), model::knte, model::kpnte, model::kpgre, work.view());
    const double second[6] = {0, 8, 8, 0, 8, 8};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(nodal(n), second[n - 1]) << n;
}

TEST_F(NodalFields, HeadsOfASetWithoutThemOrPastTheLastSetStop) {
    Rsv4Fixture("steps.rsv4")
        .file_header()
        .set("TimeStep", 1, 1.0f)
        .block("NodesByGroup", "Temperature", 1, 4, 0, values(4))
        .set("TimeStep", 2, 2.0f)
        .block("NodesByGroup", "Hydraulic Head", 1, 4, 0, values(4));
    FArray<float> heads4(6);
    FArray<int32_t> work(6);
    // Gives the status code of reading one set of the same file, or -1 when the heads are read.
    const auto read = [&](int32_t set) {
        return stop_code([&] {
            rdhyd("steps.rsv4", set, heads4.view(), nodal.view(), model::knte, model::kpnte, model::kpgre,
                  work.view());
        });
    };
    EXPECT_EQ(read(1), 400);
    EXPECT_NE(listing().find(" STOP in LECHYD"), std::string::npos);
    // A set that exists without heads gives 400, one past the last set 417. The successful read of
    // set 2 after that shows that the file itself is readable.
    EXPECT_EQ(read(3), 417);
    EXPECT_EQ(read(2), -1);
}

TEST_F(EarlierResults, VelocitiesArePackedByTheirValuesPerElement) {
    // Two points of two components per element: nv = 4.
    Rsv4Fixture("other.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("ElementsByGroup", "2D Hydraulic Head velocities", 2, 1, 2, {5, 6, 7, 8})
        .block("ElementsByGroup", "2D Hydraulic Head velocities", 1, 1, 2, {1, 2, 3, 4});
    FArray<double> vit(32);
    FArray<float> vit4(32);
    vit.fill(-1.0);
    int32_t nv = 0;
    lecvit(nv, vit4.view(), vit.view(), model::kpgre, open("other.rsv4"));
    // nv is also the distance between elements: element 2 starts at position 5, not at 17 as with
    // the stresses of lecsig.
    EXPECT_EQ(nv, 4);
    // The block of group 2 comes first in the file, yet its 5 to 8 land behind the 1 to 4 of
    // element 1. The place follows the element number and not the order of the blocks.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(vit(k), double(k));
        EXPECT_EQ(vit4(k), float(k));
    }
    for (int k = 9; k <= 32; ++k) EXPECT_EQ(vit(k), 0.0);
}

struct BadVelocities {
    const char *name;
    const char *dataset;
    // The two point counts belong to the blocks of groups 1 and 2. They differ only where the
    // blocks must disagree about the values per element.
    int ndim, points_first, points_second, code;
};

class VelocityBlocksThatDoNotFit : public EarlierResults, public ::testing::WithParamInterface<BadVelocities> {};

TEST_P(VelocityBlocksThatDoNotFit, Stop) {
    const BadVelocities &r = GetParam();
    // The components per point follow from the first character of the dataset name, so the blocks
    // written below have as many values as their headers announce.
    const int nc = r.dataset[0] == '3' ? 3 : 2;
    Rsv4Fixture("vit.rsv4")
        .file_header()
        .set("TimeStep", 0, 0.0f)
        .block("ElementsByGroup", r.dataset, 1, 1, r.points_first, values(r.points_first * nc))
        .block("ElementsByGroup", r.dataset, 2, 1, r.points_second, values(r.points_second * nc));
    codl.ndim = r.ndim;
    const int32_t unit = open("vit.rsv4");
    FArray<double> vit(32);
    FArray<float> vit4(32);
    int32_t nv = 0;
    EXPECT_EQ(stop_code([&] { lecvit(nv, vit4.view(), vit.view(), model::kpgre, unit); }), r.code);
    EXPECT_NE(listing().find(" STOP in LECVIT"), std::string::npos);
}

// In the case of too many values both blocks have 9 points, so they agree with each other and only
// the slot is exceeded. In the last case 2 and 3 points give 4 and 6 values per element: both fit
// the slot, but one nv cannot serve the two.
INSTANTIATE_TEST_SUITE_P(
    Readers, VelocityBlocksThatDoNotFit,
    ::testing::Values(BadVelocities{"SpaceVelocitiesInAPlaneModel", "3D Hydraulic Head velocities", 2, 1, 1, 406},
                      BadVelocities{"PlaneVelocitiesInASpaceModel", "2D Hydraulic Head velocities", 3, 1, 1, 405},
                      // 9 points of 2 components: 18 values, the slot holds 16.
                      BadVelocities{"MoreValuesThanTheSlot", "2D Hydraulic Head velocities", 2, 9, 9, 400},
                      BadVelocities{"TwoStrides", "2D Hydraulic Head velocities", 2, 2, 3, 400}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
