// Data checks of module CHAR: every node, face, group and degree-of-freedom
// number that a load type reads is checked before it is used, and the run
// stops with a message on the listing; the load types of the second loads
// library are recognised and stop naming their routine.
#include "tests/model/char_fixture.hpp"
#include "tests/model/results_file_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

void no_element_work(ElementCall &) {}

class CharChecks : public testing::TwoSquares {
  protected:
    void SetUp() override {
        TwoSquares::SetUp();
        char_m::element_routine = no_element_work;
        fadres.values_per_rec = 250;
        // A state of zero stresses.
        testing::Rsv4Fixture("cur.rsv4")
            .file_header()
            .set("LoadingCase", 1)
            .block("ElementsByGroup", "2D Stress tensor", 1, 2, 4, std::vector<float>(32, 0.0f));
    }
};

struct BadIndex {
    const char *name;
    const char *data;    // the data file from the CHAR header on
    const char *message; // a line of the listing
    int code;            // the code of the status file
};

class LoadTypeIndexChecks : public CharChecks, public ::testing::WithParamInterface<BadIndex> {};

TEST_P(LoadTypeIndexChecks, StopWithAMessageBeforeTheIndexIsUsed) {
    const BadIndex &c = GetParam();
    data(c.data);
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    const std::string list = listing();
    EXPECT_NE(list.find(c.message), std::string::npos) << list;
    EXPECT_EQ(status_file().substr(0, 5), fformat1("(I5)", c.code)) << status_file();
    // Nothing of the case reaches the load-case files.
    EXPECT_TRUE(records(24).empty());
}

// The mesh has 6 nodes of 2 degrees of freedom, 2 elements of 4 nodes and
// 1 group; knum holds max(6, 1, 4 x 2 + 100) = 108 integers.
INSTANTIATE_TEST_SUITE_P(
    Loads, LoadTypeIndexChecks,
    ::testing::Values(
        // SOL: listed and generated nodes, the degree of freedom, the counts.
        BadIndex{"SolListedNodeAboveNnt", " 0\nSOL\n 0\n 2\n 1 7\n 1\n 1.\n 0\n",
                 " **** NOEUD = 7 incorrect value ****", 1001},
        BadIndex{"SolListedNodeZero", " 0\nSOL\n 0\n 2\n 2 1 0\n 1\n 1. 1.\n 0\n",
                 " **** NOEUD = 0 incorrect value ****", 1001},
        BadIndex{"SolGeneratedNodeAboveNnt", " 0\nSOL\n 0\n 1\n 5 8 1\n 1\n 1. 1. 1. 1.\n 0\n",
                 " **** NOEUD = 7 incorrect value ****", 1001},
        BadIndex{"SolGeneratedNodeNegative", " 0\nSOL\n 0\n 1\n 1 -1 -2\n 1\n 1. 1.\n 0\n",
                 " **** NOEUD = -1 incorrect value ****", 1001},
        BadIndex{"SolDofAboveTheNodes", " 0\nSOL\n 0\n 2\n 1 2\n 3\n 1.\n 0\n", " **** IDL = 3 incorrect value ****",
                 1001},
        BadIndex{"SolDofZero", " 0\nSOL\n 0\n 2\n 1 2\n 0\n 1.\n 0\n", " **** IDL = 0 incorrect value ****", 1001},
        BadIndex{"SolStepZero", " 0\nSOL\n 0\n 1\n 1 3 0\n", " **** IPAS = 0 incorrect value ****", 1001},
        BadIndex{"SolSeriesLongerThanTheLists", " 0\nSOL\n 0\n 1\n 1 1000 1\n", " **** IF = 1000 incorrect value ****",
                 1001},
        BadIndex{"SolCountNegative", " 0\nSOL\n 0\n 2\n -1\n", " **** NP = -1 incorrect value ****", 1001},
        BadIndex{"SolCountAboveTheLists", " 0\nSOL\n 0\n 2\n 109\n", " **** NP = 109 incorrect value ****", 1001},
        BadIndex{"SolM1", " 0\nSOL\n 2\n", " **** M1 = 2 incorrect value ****", 1001},
        BadIndex{"SolIgen", " 0\nSOL\n 0\n 3\n", " **** IGEN = 3 incorrect value ****", 1001},
        // Face loads: the node numbers of the faces and the table sizes.
        BadIndex{"FaceNodeAboveNnt", " 0\nPUR\n 1 2\n 5 9\n 1.\n", " **** NOEUD = 9 incorrect value ****", 1001},
        BadIndex{"FaceNodeNegative", " 0\nPNU\n 1 2\n -2 5\n 1. 1.\n", " **** NOEUD = -2 incorrect value ****", 1001},
        BadIndex{"FaceSlotsAboveTheElements", " 0\nPUR\n 1 5\n 1 2 3 4 5\n 1.\n",
                 " **** PUR NNFAC = 5 incorrect value, expected 1 <= NNFAC <= 4 ****", 1001},
        BadIndex{"FaceSlotsZero", " 0\nPUR\n 1 0\n", " **** PUR NNFAC = 0 incorrect value, expected 1 <= NNFAC <= 4 ****",
                 1001},
        BadIndex{"FaceCountNegative", " 0\nPUR\n -1 2\n", " **** PUR NFAC = -1 incorrect value, expected NFAC >= 1 ****",
                 1001},
        // No face: the two lists would be read from the next lines.
        BadIndex{"FaceCountZero", " 0\nCUR\n 0 2\n 1.\nSOL\n 0\n 0\n",
                 " **** CUR NFAC = 0 incorrect value, expected NFAC >= 1 ****", 1001},
        // Nodes 1 and 5 are a diagonal of the first square, 1 2 5 an edge and
        // a node off it.
        BadIndex{"FaceOnADiagonal", " 0\nPUR\n 2 2\n 1 2 1 5\n 1.\n",
                 " **** PUR face 2, nodes 1 5: not a side or a face of element 1 (MBQ4) ****", 1001},
        BadIndex{"FaceOfAnEdgeAndANodeOffIt", " 0\nPNU\n 1 3\n 1 2 5\n 1. 1. 1.\n",
                 " **** PNU face 1, nodes 1 2 5: not a side or a face of element 1 (MBQ4) ****", 1001},
        BadIndex{"FaceTableAboveKnum", " 0\nPUR\n 40 2\n", "surface loads; split the CHAR block", 311},
        BadIndex{"FaceOfOneNode", " 0\nPUR\n 1 2\n 5 0\n 1.\n", " **** N = 1 incorrect value ****", 1001},
        // A side that names one node twice is no side of the square.
        BadIndex{"FaceOfZeroLength", " 0\nPUR\n 1 2\n 5 5\n 1.\n",
                 " **** PUR face 1, nodes 5 5: not a side or a face of element 1 (MBQ4) ****", 1001},
        // Nodes 1 and 3 of face 2 lie on different squares: no element
        // carries the face (face 1 is a side of the first square).
        BadIndex{"FaceWhoseFirstTwoNodesShareNoElement", " 0\nPUR\n 2 2\n 1 2 1 3\n 1. 1.\n",
                 " **** PUR face 2, nodes 1 3: not a side or a face of element 1 (MBQ4) ****", 1001},
        // Self weight by groups.
        BadIndex{"PoiGroupAboveNgrpe", " 0\nPOI\n 1\n 1 2 0. -1.\n", " **** group number 2 : incorrect value ****",
                 447},
        BadIndex{"PoiGroupNegative", " 0\nPOI\n 1\n 1 -1 0. -1.\n", " **** group number -1 : incorrect value ****",
                 447},
        BadIndex{"PoiCountAboveNgrpe", " 0\nPOI\n 1\n 2 1 1 0. -1.\n",
                 " **** Number of listed groups larger than the number of groups in the mesh : 2 ****", 445},
        BadIndex{"PoiCountNegative", " 0\nPOI\n 1\n -1 0. -1.\n",
                 " **** POI NG = -1 incorrect value, expected NG >= 0 ****", 1001},
        BadIndex{"PoiDirectionCountNegative", " 0\nPOI\n -1\n 1 1 0. -1.\n",
                 " **** POI NDIRFV = -1 incorrect value, expected NDIRFV >= 0 ****", 1001},
        // Volume flows and exchange by groups.
        BadIndex{"DvuGroupNegative", " 0\nDVU\n 1 -1 2.\n", " **** group number -1 : incorrect value ****", 450},
        BadIndex{"DvsGroupAboveNgrpe", " 0\nDVS\n 1 2 2.\n", " **** group number 2 : incorrect value ****", 450},
        BadIndex{"DvuCountAboveNgrpe", " 0\nDVU\n 2 1 2. 1 3.\n",
                 " **** Number of listed groups larger than the number of groups in the mesh : 2 ****", 449},
        BadIndex{"DvuCountNegative", " 0\nDVU\n -2\n", " **** DVU NG = -2 incorrect value, expected NG >= 0 ****",
                 1001},
        BadIndex{"DvsCountNegative", " 0\nDVS\n -1\n", " **** DVS NG = -1 incorrect value, expected NG >= 0 ****",
                 1001},
        BadIndex{"EchCountNegative", " 0\nECH\n -1\n", " **** ECH NG = -1 incorrect value, expected NG >= 0 ****",
                 1001},
        BadIndex{"EchGroupAboveNgrpe", " 0\nECH\n 1 3 20.\n", " **** group number 3 : incorrect value ****", 450},
        BadIndex{"EchCountAboveNgrpe", " 0\nECH\n 2 1 20. 1 30.\n",
                 " **** Number of listed groups larger than the number of groups in the mesh : 2 ****", 449},
        // Deconfinement: faces, groups, the head source.
        BadIndex{"LamNodeAboveNnt", " 0\nLAM\n 1 2\n 2 9\n", " **** NOEUD = 9 incorrect value ****", 1001},
        BadIndex{"LamSlotsAboveTheElements", " 0\nLAM\n 1 5\n", " **** NMF = 5 incorrect value ****", 1001},
        BadIndex{"LamCountNegative", " 0\nLAM\n -1 2\n", " **** NF = -1 incorrect value ****", 1001},
        BadIndex{"LamFaceTableAboveKnum", " 0\nLAM\n 40 2\n", "surface loads; split the CHAR block", 311},
        BadIndex{"LamFaceOfOneNode", " 0\nLAM\n 1 2\n 2 0\n", " **** NNFP = 1 incorrect value ****", 1001},
        BadIndex{"LamFaceWithAnEmptyFirstSlot", " 0\nLAM\n 1 3\n 0 2 3\n", " **** NFP = 0 incorrect value ****", 1001},
        BadIndex{"LamAbsentMidSideNode", " 0\nLAM\n 1 3\n 2 3 -1\n", " **** NNFP = 99 incorrect value ****", 1001},
        BadIndex{"LamGroupCountAboveNgrpe", " 0\nLAM\n 1 2\n 2 3\n 2 1 1\n", " **** NG = 2 incorrect value ****",
                 1001},
        BadIndex{"LamGroupAboveNgrpe", " 0\nLAM\n 1 2\n 2 3\n 1 -3\n", " **** KG = -3 incorrect value ****", 1001},
        BadIndex{"GeostaticCancellationsAboveTheList", " 0\nLAM\n 1 2\n 2 3\n 1 1\n 0\n 1\n 1. 10. 0.5 0.5\n 7\n",
                 " **** NGA = 7 incorrect value ****", 1001},
        BadIndex{"LamHeadSource", " 0\nLAM\n 1 2\n 2 3\n 1 1\n -1\nFD\n 0. 1. 0.\n 10.\n 3\n",
                 " **** MFD = 3 incorrect value ****", 1001},
        // Deferred effects: the groups of the instantaneous moduli.
        BadIndex{"EfdGroupAboveNgrpe", " 0\nEFD\n 0\n 1\n 1. 10. 0.5 0.5\n 0\ncur.rsv4\n 1\n 2 5000. 0.\n",
                 " **** IG = 2 incorrect value ****", 1001},
        // A negative count of groups would leave their lines to be read as
        // load types.
        BadIndex{"EfdGroupCountNegative", " 0\nEFD\n 0\n 1\n 1. 10. 0.5 0.5\n 0\ncur.rsv4\n -1\n 1 5000. 0.\n",
                 " **** EFD NG = -1 incorrect value, expected NG >= 0 ****", 1001},
        BadIndex{"GeostaticStressesOfNoLayer", " 0\nEFD\n 0\n 0\n 0\n", " **** CHAR NC = 0 incorrect value, expected NC >= 1 ****",
                 1001},
        BadIndex{"SigGroupCountNegative", " 0\nSIG\n 0 0\n 1\n -1 1 -10. -10. 0. -10.\n",
                 " **** SIG NG = -1 incorrect value, expected NG >= 0 ****", 1001},
        BadIndex{"EfdGroupZero", " 0\nEFD\n 0\n 1\n 1. 10. 0.5 0.5\n 0\ncur.rsv4\n 1\n 0 5000. 0.\n",
                 " **** IG = 0 incorrect value ****", 1001},
        // Footprints: the rows and columns of the footprint table.
        BadIndex{"PncRowsAboveTheTable", " 0\nPNC\n 0. 1. 1. 1. 1 51\n",
                 " **** PNC NLIG = 51 incorrect value, expected 0 <= NLIG <= 50 ****", 1001},
        BadIndex{"PncColumnsAboveTheTable", " 0\nPNC\n 0. 1. 1. 1. 17 1\n",
                 " **** PNC NCOL = 17 incorrect value, expected 1 <= NCOL <= 16 ****", 1001},
        BadIndex{"PncRowOfNoFootprint", " 0\nPNC\n 0. 1. 1. 1. 0 1\n\n",
                 " **** PNC NCOL = 0 incorrect value, expected 1 <= NCOL <= 16 ****", 1001},
        // The footprints load the faces of 20-node hexahedra of a 3D model.
        BadIndex{"PncOnAPlaneModel", " 0\nPNC\n 0. 1. 1. 1. 1 1\n 0.5 0.5 0.\n",
                 " **** PNC: the footprints load faces of 20-node hexahedra only: element 1 (MBQ4) ****", 1001}),
    [](const auto &info) { return std::string(info.param.name); });

// Every face-load keyword goes through the same face reader: a node above
// NNT stops each of them.
class FaceKeywordChecks : public CharChecks, public ::testing::WithParamInterface<const char *> {};

TEST_P(FaceKeywordChecks, ANodeAboveNntStopsTheFaceReader) {
    // Enough values for every kind: 5 for PHS, NFAC x NDIM x NNFAC = 4 for FOS.
    data(std::string(" 0\n") + GetParam() + "\n 1 2\n 5 7\n 1. 1. 1. 1. 1.\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(listing().find(" **** NOEUD = 7 incorrect value ****"), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), " 1001");
}

INSTANTIATE_TEST_SUITE_P(Loads, FaceKeywordChecks,
                         ::testing::Values("PUR", "PUK", "PNU", "PHS", "CUR", "CNU", "FOS", "FUR", "FNU", "FUS",
                                           "FNS"));


// The load lines that read stresses or heads from another study's results
// file refuse a file without result sets.
struct ReaderCase {
    const char *name;
    const char *data;
};

class ResultsFileReaders : public CharChecks, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(ResultsFileReaders, RefuseAFileWithoutResultSets) {
    write_file("other.rsv4", "");
    data(GetParam().data);
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(listing().find("other.rsv4 is not valid or empty"), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), "  400");
}

INSTANTIATE_TEST_SUITE_P(
    Loads, ResultsFileReaders,
    ::testing::Values(ReaderCase{"EfdReferenceStresses", " 0\nEFD\n 1\nother.rsv4\n"},
                      ReaderCase{"LamStresses", " 0\nLAM\n 1 2\n 2 3\n 1 1\n 1\nother.rsv4\n"},
                      ReaderCase{"LamHeads", " 0\nLAM\n 1 2\n 2 3\n 1 1\n -1\nFD\n 0. 1. 0.\n 10.\n 1\nother.rsv4\n"},
                      ReaderCase{"SigStresses", " 0\nSIG\n 1 0\nother.rsv4\n"},
                      ReaderCase{"WtbHeadsOfAStep", " 0\nWTB\n 4\n 1\nother.rsv4\n"},
                      ReaderCase{"SigHeadsAtATime", " 0\nSIG\n 0 0\n 4\n 0. 1. 0.\n 5\n 0.5\nother.rsv4\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Group 0 names no element: accepted by the group readers.
TEST_F(CharChecks, GroupZeroIsAcceptedAndLoadsNothing) {
    data(" 0\nPOI\n 1\n 1 0 0. -1.\nDVU\n 1 0 2.\nECH\n 1 0 20.\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), -1) << listing();
    const auto load = records(24);
    ASSERT_EQ(load.size(), 1u);
    for (double v : reals(load[0], 12)) EXPECT_EQ(v, 0.0);
}

} // namespace
} // namespace voran
