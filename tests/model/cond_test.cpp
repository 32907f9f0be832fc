/*
 * Runs blcond on short COND data texts over a 2D model of 12 nodes and checks the condition
 * tables, the equation numbers, the listing and the status file it leaves. Several tests then call
 * next_data_line() to see at which line the reading stopped. Degree of freedom i of node n has the
 * number 2 * (n - 1) + i, which gives the indexes used in the checks. The last tests turn to the
 * sets kept on a file, summed by confku and written by write_condition_set.
 */
#include "kernel/drivers.hpp"
#include "model/cond.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/cond_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// A 2D model of 12 nodes with 2 degrees of freedom each, one SD-like
// element over all of them.
class Conditions : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        testing::twelve_node_model();
    }
    bool listed(const std::string &text) { return listing().find(text) != std::string::npos; }
};

TEST_F(Conditions, NulImpAndRepBlocks) {
    data("2\n"
         "NUL\n1\n10 1 -3\n1 0\n"        // x of nodes 10, 7, 4, 1
         "0\n"
         "IMP\n2\n2 5 6\n2\n0.5 -0.25\n" // y of nodes 5 and 6
         "0\n"
         "REP\n2\n3 8\n2\n30 45\n2 1\n"
         "ELEM\n");
    blcond();
    EXPECT_EQ(next_data_line(), "ELEM");
    // Four x from NUL and two y from IMP make 6 prescribed degrees of freedom, of which the two
    // from IMP are nonzero; 24 - 6 = 18 equations remain.
    EXPECT_EQ(cond.nclt, 6);
    EXPECT_EQ(cond.nclz, 4);
    EXPECT_EQ(cond.nclnz, 2);
    EXPECT_EQ(cond.nrep, 2);
    EXPECT_EQ(reso.neq, 18);
    // A prescribed degree of freedom holds minus its rank, counted by increasing number and not in
    // data order. Here they are 1, 7, 10, 12, 13 and 19, so node 5 y (10) is third and its value
    // is in vdimp(3).
    EXPECT_EQ(model::kneq(1), -1);  // node 1 x
    EXPECT_EQ(model::kneq(7), -2);  // node 4 x
    EXPECT_EQ(model::kneq(10), -3); // node 5 y
    EXPECT_DOUBLE_EQ(model::vdimp(3), 0.5);
    EXPECT_DOUBLE_EQ(model::vdimp(4), -0.25);
    EXPECT_EQ(model::krepn(1), 3);
    // The index record "2 1" gives node 3 the second angle, 45, and node 8 the first, 30. Angles
    // are stored in radians, while the listing shows degrees.
    EXPECT_DOUBLE_EQ(model::vrepv(1), 45 * 0.017453292519943295);
    EXPECT_DOUBLE_EQ(model::vrepv(2), 30 * 0.017453292519943295);
    EXPECT_EQ(condt.nset, 1);
    EXPECT_EQ(condt.nclt_max, 6);
    EXPECT_TRUE(listed("PRESCRIBED DEGREES OF FREEDOM")) << listing();
    EXPECT_TRUE(listed("         5        2( 0.5000E+00)\n")) << listing();
    EXPECT_TRUE(listed("(NEQ) =          18\n"));
    EXPECT_TRUE(listed("NODES WITH A LOCAL FRAME"));
    EXPECT_TRUE(listed("           3     0.45000E+02\n")) << listing();
}

TEST_F(Conditions, LaterLinesOverrideEarlierOnes) {
    // Node 1 x is set to 5 and then to zero, yet counts once, so nclt is 2 with node 2 x.
    data("0\nIMP\n1\n1 1 1\n1\n5\n0\nNUL\n2\n1 1\n1 0\n0\nIMP\n1\n2 2 1\n1\n7\n0\n");
    blcond();
    EXPECT_EQ(cond.nclt, 2);
    EXPECT_DOUBLE_EQ(model::vdimp(1), 0.0); // NUL after IMP
    EXPECT_DOUBLE_EQ(model::vdimp(2), 7.0);
}

TEST_F(Conditions, KeywordMustStandAloneToOpenABlock) {
    data("0\nNULL\n");
    blcond();
    EXPECT_EQ(cond.nclt, 0);
    // The line that opens no block is left unread for the next module.
    EXPECT_EQ(next_data_line(), "NULL");
}

TEST_F(Conditions, NoConditionAndPrintLevelOne) {
    data("1\nNUL\n0\n");
    blcond();
    EXPECT_EQ(cond.nclt, 0);
    EXPECT_TRUE(listed("(NCLT) =           0"));
    EXPECT_FALSE(listed("PRESCRIBED DEGREES OF FREEDOM"));
}

TEST_F(Conditions, DdlBlockReadsOneSetInTheFileLayout) {
    // The header 2 1 1 announces two degrees of freedom, one nonzero value and one frame node,
    // which fixes how many entries the later records hold.
    data("2\nDDL\n2 1 1\n3 24\n0 2.5\n7\n15\n");
    blcond();
    EXPECT_EQ(model::kneq(3), -1);
    EXPECT_EQ(model::kneq(24), -2);
    EXPECT_DOUBLE_EQ(model::vdimp(2), 2.5);
    EXPECT_EQ(model::krepn(1), 7);
    EXPECT_TRUE(listed("PRESCRIBED DEGREES OF FREEDOM"));
}

TEST_F(Conditions, DataOutsideTheModelIsRefused) {
    struct Row {
        const char *data;
        const char *name;
    };
    // Each row breaks one limit of the model, such as node 13 of 12, component 3 of 2 or degree of
    // freedom 25 of 24, and is paired with the name the message must show.
    const Row rows[] = {
        {"0\nNUL\n2\n1 13\n1 1\n0\n", "NOEUD ="},
        {"0\nIMP\n2\n1 3\n3\n1.0\n0\n", "IL ="},
        {"0\nIMP\n1\n1 4 0\n", "IPAS ="},
        // Steps that cannot lead from ID to IF: the wrong sign, or past IF at once.
        {"0\nNUL\n1\n1 10 -1\n", "IPAS ="},
        {"0\nNUL\n1\n1 12 -2147483648\n", "IPAS ="},
        {"0\nNUL\n1\n12 1 2\n", "IPAS ="},
        {"0\nNUL\n1\n1 3 5\n", "IPAS ="},
        {"0\nREP\n1\n3\n2\n10 20\n3\n", "JCR ="},
        {"0\nDDL\n1 1 0\n25\n1.0\n", "DDL ="},
        {"0\nNUL\n2\n99 1\n", "NP ="},
    };
    for (const Row &r : rows) {
        data(r.data);
        EXPECT_EQ(exit_status_of([] { blcond(); }), 1) << r.data;
        EXPECT_EQ(status_file(), " 1001\n");
        EXPECT_NE(screen().find(r.name), std::string::npos) << r.data << screen();
        // A stopped run does not reach its normal end, so the work arrays are released here before
        // the next row starts blcond again.
        for (auto *a : {&cond_m::ku, &cond_m::ktrav, &cond_m::kloce}) a->deallocate();
        cond_m::vu.deallocate();
        cond_m::vtrav.deallocate();
    }
}

TEST_F(Conditions, BadRecordStopsNamingTheOption) {
    // The range 1 2 1 is valid; the failure comes at the next record, where the component number
    // is expected.
    data("0\nIMP\n1\n1 2 1\nx\n");
    EXPECT_EQ(exit_status_of([] { blcond(); }), 1);
    EXPECT_NE(screen().find("PARAMETERS OF OPTION: IMP"), std::string::npos) << screen();
    EXPECT_NE(screen().find("UNRECOGNIZED PARAMETER(S): IL"), std::string::npos);
    EXPECT_EQ(status_file(), " 1000\n");
}

TEST_F(Conditions, SetsOnTheFileAreReadBackTogether) {
    // A first set, a COND that prescribes nothing (header only, frames), and
    // a set that prescribes the same dof again: nothing is lost or shifted.
    data("0\nIMP\n1\n1 1 1\n1\n1.0\n0\nCOND\n"
         "0\nREP\n1\n4\n1\n30\n1\nCOND\n"
         "0\nIMP\n1\n1 1 1\n1\n2.0\n1\n2 2 1\n1\n4.0\n0\n");
    blcond();
    EXPECT_EQ(next_data_line(), "COND");
    blcond();
    EXPECT_EQ(cond.nclt, 0); // the second COND ignores the first's conditions
    EXPECT_EQ(next_data_line(), "COND");
    blcond();
    EXPECT_EQ(condt.nset, 2);
    FArray<int32_t> ku(24), lw;
    FArray<double> vu(24), vw;
    confku(ku, vu, lw, vw);
    // Sets add up: degree of freedom 1 gets 1.0 + 2.0 = 3.0, and node 2 x, number 3, gets 4.0 from
    // the third COND alone.
    EXPECT_EQ(ku(1), 1);
    EXPECT_DOUBLE_EQ(vu(1), 3.0);
    EXPECT_EQ(ku(3), 1);
    EXPECT_DOUBLE_EQ(vu(3), 4.0);
    for (int32_t d = 4; d <= 24; ++d) EXPECT_EQ(ku(d), 0);
}

TEST_F(Conditions, ConfkuWithoutSetsClearsTheArrays) {
    FArray<int32_t> ku(24), lw;
    FArray<double> vu(24), vw;
    // Nonzero contents beforehand show that confku itself clears the arrays.
    ku.fill(5);
    vu.fill(5.0);
    confku(ku, vu, lw, vw);
    for (int32_t d = 1; d <= 24; ++d) {
        EXPECT_EQ(ku(d), 0);
        EXPECT_EQ(vu(d), 0.0);
    }
}

TEST_F(Conditions, SetLayoutOnTheFile) {
    // In 3D a frame takes two angles per node, hence four angles for two nodes.
    codl.ndim = 3;
    ConditionSet set;
    set.nclt = 3;
    set.nclnz = 1;
    set.nrep = 2;
    set.dofs = {1, 4, 9};
    set.values = {0.0, 1.5, 0.0};
    set.nodes = {2, 5};
    set.angles = {0.1, 0.2, 0.3, 0.4};
    write_condition_set(set);
    io_rewind(fcond.unit);
    std::vector<unsigned char> r;
    // Bytes per record: three counts, three 4-byte numbers, three 8-byte values, two node numbers
    // and four angles.
    const std::size_t sizes[] = {12, 12, 24, 8, 32};
    for (std::size_t s : sizes) {
        ASSERT_EQ(io_read_record(fcond.unit, r), IO_OK);
        EXPECT_EQ(r.size(), s);
    }
}

} // namespace
} // namespace voran
