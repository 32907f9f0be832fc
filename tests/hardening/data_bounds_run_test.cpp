// Whole runs of data files with a value no run can use: a step count that
// would size tables of gigabytes (or a list cut short by '/'), a negative
// tolerance that no iteration meets, a highest harmonic past those the
// listing names, a negative count of stored element values or of flutter
// points, an element whose extent squared passes the largest real.  Each
// stops as the value is read, naming the module and the value, with status
// 1001 and exit status 1.  Then the runs that went on for ever or crashed:
// an MPVF step whose sub-steps shrink without end stops as a
// non-convergence naming the step and the bound; LIMI asked for
// 2147483647 iterations holds the tables of the iterations it makes; DTTH
// printing its gradients on a model that holds solids too ends normally.
// Loads and material data that describe nothing a run can compute: a face
// load on a diagonal of its element, a footprint on no face it can load,
// counts that would read the next lines as their lists; conductivities,
// capacities, exchange coefficients, water contents, saturations,
// permeabilities and densities outside the ranges of their laws.  Each
// stops as it is read, naming the load or the group, the datum and its
// range; the values at the edges of those ranges still run.
#include "seed_studies.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

class ValueNoRunCanUse : public ::testing::TestWithParam<RefusedStudy> {};

TEST_P(ValueNoRunCanUse, StopsAsItIsReadNamingModuleAndValue) {
    const RefusedStudy &c = GetParam();
    expect_stop(c.data, "1001", c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, ValueNoRunCanUse,
    ::testing::Values(
        // Counts that size the step tables before their list is read: 16 GB
        // for MCCB's NPAS of 2^31 - 1; DYNI's steps are TINI and DT alone;
        // a '/' ends DMGE's list at once, and the list would be padded to
        // its count.
        RefusedStudy{"MccbStepsPastTheMost", seed("mccb", "\n8\n0. 7*1.\n", "\n2147483647\n0. 7*1.\n"),
                 " **** MCCB NPAS = 2147483647 incorrect value, at most 10000000 ****"},
        RefusedStudy{"DyniStepsPastTheMost", seed("dyni", "DYNI\n0 0\n1\n0. 0.00000000000000000E+00\n",
                                              "DYNI\n0 0\n2147483647\n0. 0.01\n"),
                 " **** DYNI NPAS1 = 2147483647 incorrect value, at most 10000000 ****"},
        RefusedStudy{"DmgeStepsPastTheMostInAListCutShort", seed("dmge", "\n5\n0. 4*1.\n", "\n2147483647\n0. /\n"),
                 " **** DMGE NPAS1 = 2147483647 incorrect value, at most 10000000 ****"},
        // MECR's history of NREM increments and MPVF's saturation tables of
        // NPSAT intervals were sized before any increment or table.
        RefusedStudy{"MecrIncrementsPastTheMost", seed("mecr", "LOI\n0 1\n", "LOI\n0 2147483647\n"),
                 " **** MECR NREM = 2147483647 incorrect value, at most 10000000 ****"},
        RefusedStudy{"MpvfSaturationIntervalsPastTheMost", seed("mpvf", "\n0 0 4\n", "\n0 0 2147483647\n"),
                 " **** MPVF NPSAT = 2147483647 incorrect value, at most 100000 ****"},
        // Tolerances that no change meets: NAPP's fixed point iterated a
        // million times at each try.
        RefusedStudy{"NappNegativeTolerance", seed("napp", "\n5 1.E-6\n3\n", "\n1000000 -1e308\n3\n"),
                 " **** NAPP TOL = -1.00000+308 incorrect value ****"},
        RefusedStudy{"DtthNegativeTolerance", seed("dtth", "DTTH\n0 1.E-6\n", "DTTH\n0 -1.E-6\n"),
                 " **** DTTH TOL = -1.00000E-06 incorrect value ****"},
        RefusedStudy{"DecoNegativeTolerance", seed("deco", "0 200 1e-13", "0 200 -1e-13"),
                 " **** DECO TOL = -1.00000E-13 incorrect value ****"},
        RefusedStudy{"TcnlNegativeTolerance", seed("tcnl", "\n1 20 1e-8\n", "\n1 20 -1e-8\n"),
                 " **** TCNL TOL = -1.00000E-08 incorrect value ****"},
        RefusedStudy{"VudiNegativeTolerance", seed("vudi", "VUDI\n0\n10 1.E-3\n", "VUDI\n0\n10 -1.E-3\n"),
                 " **** VUDI TOL = -1.00000E-03 incorrect value ****"},
        // Harmonic after harmonic, 58 MB of listing a minute.
        RefusedStudy{"AxifHighestHarmonicPastTheListing", seed("axif", "AXIF\n0\n1\n2\n", "AXIF\n0\n99999999\n2\n"),
                 " **** AXIF NORDRE = 99999999 incorrect value, at most 999 ****"},
        // The stored element values were read at index 0 of their table.
        RefusedStudy{"SumoNegativeStoredValueCount", seed("sumo", "SRE\n0 1 1\n1\n", "SRE\n0 1 1\n-1\n"),
                 " **** SUMO ISRC = -1 incorrect value ****"},
        // The crack's remeshing counted its lip points from a length of no
        // finite value and asked for a vector longer than any.
        RefusedStudy{"MecrNodeAtMinus1e308",
                 seed("mecr", "-8.84999999999999964E+00 -2.00000000000000000E+01",
                      "-8.84999999999999964E+00 -1e308"),
                 ": extent 1.00000+308, whose square passes the largest real ****"}),
    [](const auto &info) { return info.param.name; });

// The column under its own weight (a density of 2000), a tolerance that
// every iteration meets and an admissible displacement of 1e-12 a
// sub-step: the step control cuts each sub-step by the largest change over
// its admissible variation, the sub-steps shrink without end and the time
// stands still.  A step of 10 s at DTMAX 10 s may take 1000 + 100 sub-steps.
TEST(MpvfSubSteps, StepThatNeverEndsStopsAsANonConvergenceNamingStepAndBound) {
    std::string data = seed("mpvf", "51 1 0. 10000000", "51 1 2000. 10000000");
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"\n20 1.E-6\n", "\n20 1.E300\n"},
                                   {"VAR\n1.E-3 1.E-3 1.E-2 1.E2\n", "VAR\n1.E-12 1.E-12 1.E-2 1.E2\n"}})
        data.replace(data.find(from), from.size(), to);
    const Study s = run_voran(data);
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(status_code(s), "201") << s.screen;
    const std::string listing = s.read("etude_calc.list");
    for (const std::string message :
         {" **** MPVF: time step 1 (T = 0.00000E+00 -> 1.00000E+01), T = ", "more sub-steps than 1100 ****",
          " **** Maximum nulber of sub-steps reached: 1100 ****"}) {
        EXPECT_NE(s.screen.find(message), std::string::npos) << message << '\n' << s.screen;
        EXPECT_NE(listing.find(message), std::string::npos) << message;
    }
    keep_on_failure(s);
}

// A unit square of 2 x 2 MBQ4 compressed between smooth plates, cohesion 1:
// the limit pressure is 2c.  NITERG = 2^31 - 1 sized 3.4 GB of histories
// of the search; they now grow with the iterations the search makes, a few
// hundred.
TEST(LimiIterations, HugeNitergHoldsOnlyWhatTheSearchUses) {
    const std::string data =
        "EXEC\nCOOR\n1 0\n9 2\n0. 0.\n0.5 0.\n1. 0.\n0. 0.5\n0.5 0.5\n1. 0.5\n0. 1.\n0.5 1.\n1. 1.\n"
        "ELEM\n1 0\n4 1\n1 5 9 13 17\n1 2 5 4 2 3 6 5 4 5 8 7 5 6 9 8\nMBQ4 MBQ4 MBQ4 MBQ4\n1 1 1 1\n"
        "soil\n10 1 0. 1000. 0.3 1. 0. 0.\n"
        "COND\n1\nIMP\n2\n3 1 4 7\n1\n0. 0. 0.\n2\n3 1 2 3\n2\n0. 0. 0.\n0\n"
        "CHAR\n1\nPUR\n2 2\n7 8 8 9\n1.\nIMPR\n2 2\n"
        "LIMI\n1\n2147483647\n1. 20\n1 1.5\n2 1. 3.4 0.02\n1\nSTOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string key = "Valeur finale du coeff. de reduction ..:";
    const std::size_t at = s.screen.rfind(key);
    ASSERT_NE(at, std::string::npos) << s.screen;
    EXPECT_NEAR(std::stod(s.screen.substr(at + key.size(), 14)), 2.0, 0.05);
    // The largest resident size of the runs of this test process.
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "kilobytes";
    keep_on_failure(s);
}

// The chained study: DUVU on a block and a strip, then DTTH on the strip,
// whose print code 4 asks the element gradients.  The solids of the block
// read the gradient pass's code as their large-displacement stress pass and
// read past DTTH's point tables.
TEST(DtthGradients, ModelThatHoldsSolidsEndsNormally) {
    const Study s = run_voran(seed("chained", "DTTH\n3 1.E-6\n", "DTTH\n4 1.E-6\n"));
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(status_code(s), "0") << s.screen;
    keep_on_failure(s);
}

// ---- Loads that describe no load

// A model (COOR, ELEM, COND) under the load lines `loads` of one CHAR
// module, then LINE.
std::string loaded(const std::string &model, const std::string &loads) {
    return "EXEC\n" + model + "CHAR\n3\n" + loads + "LINE\n1\n0 0\nSTOP\n";
}

// One MBQ4 square, one MBQ8 square, the unit cube as one MTH8 or one MTH20
// brick, each held at its base.
std::string square(const std::string &loads) {
    return loaded("COOR\n1 0\n4 2\n0 0  1 0  1 1  0 1\nELEM\n0 0\n1 1\n1 5\n1 2 3 4\nMBQ4\n1\nquad\n1 1 0. 1.E4 0.3\n"
                  "COND\n0\nNUL\n2\n2 1 2\n1 1\n0\n",
                  loads);
}
std::string square8(const std::string &loads) {
    return loaded("COOR\n1 0\n8 2\n0 0  1 0  1 1  0 1  0.5 0  1 0.5  0.5 1  0 0.5\nELEM\n0 0\n1 1\n1 9\n"
                  "1 2 3 4 5 6 7 8\nMBQ8\n1\nquad\n1 1 0. 1.E4 0.3\nCOND\n0\nNUL\n2\n3 1 2 5\n1 1\n0\n",
                  loads);
}
// Two MBQ4 squares side by side (nodes 1 2 3 along the base, 4 5 6 along
// the top), held at their base.
std::string two_squares(const std::string &loads) {
    return loaded("COOR\n1 0\n6 2\n0 0  1 0  2 0  0 1  1 1  2 1\nELEM\n0 0\n2 1\n1 5 9\n1 2 5 4  2 3 6 5\n"
                  "MBQ4 MBQ4\n1 1\nquad\n1 1 0. 1.E4 0.3\nCOND\n0\nNUL\n2\n3 1 2 3\n1 1\n0\n",
                  loads);
}
std::string brick8(const std::string &loads) {
    return loaded("COOR\n1 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 0 1  1 1 1  0 1 1\nELEM\n0 0\n1 1\n1 9\n"
                  "1 2 3 4 5 6 7 8\nMTH8\n1\nbrick\n1 0. 1.E4 0.3\nCOND\n0\nNUL\n2\n4 1 2 3 4\n1 1 1\n0\n",
                  loads);
}
std::string brick20(const std::string &loads) {
    return loaded("COOR\n1 0\n20 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
                  "0.5 0 0  1 0.5 0  0.5 1 0  0 0.5 0\n0 0 0.5  1 0 0.5  1 1 0.5  0 1 0.5\n"
                  "0.5 0 1  1 0.5 1  0.5 1 1  0 0.5 1\nELEM\n0 0\n1 1\n1 21\n"
                  "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\nMTH20\n1\nbrick\n1 0. 1.E4 0.3\n"
                  "COND\n0\nNUL\n2\n8 1 2 3 4 9 10 11 12\n1 1 1\n0\n",
                  loads);
}

// The unit cube as one MTH27 brick (its nodes by levels of xi, eta, zeta:
// corners, edges of the base, centre of the base, ..., centre of the top).
std::string brick27(const std::string &loads) {
    return loaded("COOR\n1 0\n27 3\n0 0 0  1 0 0  1 1 0  0 1 0  0 0 1  1 0 1  1 1 1  0 1 1\n"
                  "0.5 0 0  1 0.5 0  0.5 1 0  0 0.5 0  0.5 0.5 0\n0 0 0.5  0.5 0 0.5  1 0 0.5  1 0.5 0.5  1 1 0.5\n"
                  "0.5 1 0.5  0 1 0.5  0 0.5 0.5  0.5 0.5 0.5\n0.5 0 1  1 0.5 1  0.5 1 1  0 0.5 1  0.5 0.5 1\n"
                  "ELEM\n0 0\n1 1\n1 28\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27\n"
                  "MTH27\n1\nbrick\n1 0. 1.E4 0.3\nCOND\n0\nNUL\n2\n9 1 2 3 4 9 10 11 12 13\n1 1 1\n0\n",
                  loads);
}

// A footprint of 0.5 x 0.5 at the centre of the plane z = zref.
std::string footprint(const std::string &zref, const std::string &rows = "1 1") {
    return "PNC\n" + zref + " 10. 0.5 0.5 " + rows + "\n0.5 0.5 0.\n";
}

// Before: the diagonals were loaded inside their elements, the footprints
// of the 8-node bricks and of the plane gave no force, and the runs ended
// with status 0; NFAC = 0 took the next numeric line as its value and went
// on without the load; NDIRFV = -1 read the data line as a load type
// ("the keyword 1 1 does not exist", status 500).  A side whose first two
// nodes lie on two elements was refused as " **** FACETTE = 1 incorrect
// value ****" alone; one that repeats a node stopped on a normal of zero
// length (701), and the same on a face of a 20-node brick ran to status 0.
INSTANTIATE_TEST_SUITE_P(
    Loads, ValueNoRunCanUse,
    ::testing::Values(
        RefusedStudy{"PressureOnTheDiagonalOfAQuadrilateral", square("PUR\n1 2\n1 3\n1.\n"),
                     " **** PUR face 1, nodes 1 3: not a side or a face of element 1 (MBQ4) ****"},
        RefusedStudy{"PressureOnTheDiagonalPlaneOfABrick", brick8("PUR\n1 4\n1 2 7 8\n1.\n"),
                     " **** PUR face 1, nodes 1 2 7 8: not a side or a face of element 1 (MTH8) ****"},
        RefusedStudy{"PressureOnASideAcrossTwoElements", two_squares("PUR\n1 3\n1 3 2\n1.\n"),
                     " **** PUR face 1, nodes 1 3 2: not a side or a face of element 1 (MBQ4) ****"},
        RefusedStudy{"PressureOnASideThatRepeatsANode", square8("PUR\n1 3\n1 1 5\n1.\n"),
                     " **** PUR face 1, nodes 1 1 5: not a side or a face of element 1 (MBQ8) ****"},
        RefusedStudy{"PressureOnAFaceThatRepeatsANode", brick20("PUR\n1 8\n5 6 7 7 17 18 19 20\n1.\n"),
                     " **** PUR face 1, nodes 5 6 7 7 17 18 19 20: not a side or a face of element 1 (MTH20) ****"},
        RefusedStudy{"SurfaceForceAcrossAQuadraticElement", square8("FOS\n1 3\n1 6 3\n0. -1. 0. -1. 0. -1.\n"),
                     " **** FOS face 1, nodes 1 6 3: not a side or a face of element 1 (MBQ8) ****"},
        RefusedStudy{"FootprintOnEightNodeBricks", brick8(footprint("1.")),
                     " **** PNC: the footprints load faces of 20-node hexahedra only: element 1 (MTH8) ****"},
        RefusedStudy{"FootprintOnAPlaneModel", square(footprint("0.")),
                     " **** PNC: the footprints load faces of 20-node hexahedra only: element 1 (MBQ4) ****"},
        RefusedStudy{"FootprintOnAPlaneThatHoldsNoFace", brick20(footprint("0.5")),
                     " **** PNC: no face of a 20-node hexahedron lies on the plane ZREF = 5.000000000000000E-01 ****"},
        RefusedStudy{"FootprintRowOfNoFootprint", brick20(footprint("1.", "0 1")),
                     " **** PNC NCOL = 0 incorrect value, expected 1 <= NCOL <= 16 ****"},
        RefusedStudy{"PressureOnNoFace", square("PUR\n0 2\n3 4\n1.\n"),
                     " **** PUR NFAC = 0 incorrect value, expected NFAC >= 1 ****"},
        RefusedStudy{"AccelerationOfMinusOneDirection", square("POI\n-1\n1 1 0. -9.81\n"),
                     " **** POI NDIRFV = -1 incorrect value, expected NDIRFV >= 0 ****"}),
    [](const auto &info) { return info.param.name; });

// ---- Flow, heat and mass data outside their laws

// The line that names the group of a refused datum, as the reader prints it.
std::string in_group(int g, const std::string &line) {
    return "READING PROPERTIES OF GROUP:       " + std::to_string(g) + "\n      \n" + line;
}

// RARA's strip with its model-4 group replaced by `law`.
std::string rara_group(const std::string &law) {
    return seed("rara", "4 1 1.E-5 1.E-5 0. 0.3 0.5 1. 1. 1. 0. 0. 1.", law);
}

// A wall of four DBQ4 elements (group 1, `law`) held at 100 at x = 0 and
// exchanging through an EB2 edge (group 2, `exchange`) at x = 1 with an
// outside at 0: three steps of DTLI.
std::string wall(const std::string &law, const std::string &exchange = "1 1 10.") {
    return "EXEC\nCOOR\n1 0\n10 2\n0 0  0.25 0  0.25 0.05  0 0.05  0.5 0  0.5 0.05  0.75 0  0.75 0.05  1 0  1 0.05\n"
           "ELEM\n1 0\n5 2\n1 5 9 13 17 19\n1 2 3 4  2 5 6 3  5 7 8 6  7 9 10 8  9 10\nDBQ4 DBQ4 DBQ4 DBQ4 EB2\n"
           "1 1 1 1 2\nstrip\n" +
           law + "\nface\n" + exchange +
           "\nCOND\n1\nIMP\n2\n2\n1 4\n1\n100. 100.\n0\nCHAR\n1\nECH\n1 2 0.\nDTLI\n0\n3\n0. 0.01 0.01\nSTOP\n";
}

// A plane cantilever of one PB2 beam of density `rho` (A = 5e-4, L = 1):
// three steps of DYNI.
std::string beam(const std::string &rho) {
    return "EXEC\nCOOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n1 1\n1 3\n1 2\nPB2\n1\nbeam\n1 " + rho +
           " 2.E11 0.3 5.E-4 0. 1.E-8 0.\nCOND\n1\nNUL\n2\n1 1\n1 1 1\n0\nDYNI\n0 0\n3\n0. 0.001\nSTOP\n";
}

// MPVF's column with the permeability (kxx, kxy, kyy) of its group.
std::string mpvf_permeability(const std::string &k) {
    return seed("mpvf", "9.9999999999999998e-13 0. 9.9999999999999998e-13", k);
}

// Before: RARA stopped on a negative pivot (100) with KX, alpha (C) or beta
// (D) negative and ran to status 0 with the other values; MPVF ran to
// status 0 (water pressures of -4e4 and 9.7e5 Pa); DTLI ran to status 0
// with H = -1 (a surface at -28.2 between outsides at 0 and 100) and CC =
// -4e6 (temperatures swinging 100, -76, 58, -45) and stopped on a pivot with
// KX negative; DYNI ran to status 0 with a structure mass of -4.  A
// negative suction in a row of MPVF's table was refused naming the value of
// the row after it, without its row or range.
INSTANTIATE_TEST_SUITE_P(
    LawData, ValueNoRunCanUse,
    ::testing::Values(
        RefusedStudy{"RaraNegativeConductivity", rara_group("4 1 -1.E-5 1.E-5 0. 0.3 0.5 1. 1. 1. 0. 0. 1."),
                     in_group(1, " **** KX = -1.00000E-05 incorrect value, expected KX >= 0 ****") },
        RefusedStudy{"RaraNegativeAlpha", rara_group("4 1 1.E-5 1.E-5 0. 0.3 0.5 1. -1. 1. 0. 0. 1."), in_group(1, " **** C = -1.00000E+00 incorrect value, expected C > 0 ****")},
        RefusedStudy{"RaraNegativeBeta", rara_group("4 1 1.E-5 1.E-5 0. 0.3 0.5 1. 1. -1. 0. 0. 1."), in_group(1, " **** D = -1.00000E+00 incorrect value, expected D >= 0 ****")},
        RefusedStudy{"RaraWaterContentAboveOne", rara_group("4 1 1.E-5 1.E-5 0. 1.5 0.5 1. 1. 1. 0. 0. 1."), in_group(1, " **** NE = 1.50000E+00 incorrect value, expected 0 <= NE <= 1 ****")},
        RefusedStudy{"RaraConductivityTensorNotPositive", rara_group("4 1 1.E-5 1.E-5 2.E-5 0.3 0.5 1. 1. 1. 0. 0. 1."),
                     in_group(1, " **** KXY = 2.00000E-05 incorrect value, expected -1.00000E-05 <= KXY <= 1.00000E-05 ****")},
        RefusedStudy{"RaraSandSaturationAboveOne",
                     rara_group("41 1 1.E-5 1.E-5 0. 0.3 0.1 1.3 1. 2. 1. 1. 2. 1."), in_group(1, " **** SRSN = 1.30000E+00 incorrect value, expected 0 <= SRSN <= 1 ****")},
        RefusedStudy{"RaraSandNegativeResidualSaturation",
                     rara_group("41 1 1.E-5 1.E-5 0. 0.3 -0.2 0.9 1. 2. 1. 1. 2. 1."), in_group(1, " **** SRIRR = -2.00000E-01 incorrect value, expected 0 <= SRIRR <= 1 ****")},
        RefusedStudy{"RaraSandResidualAboveTheSaturation",
                     rara_group("41 1 1.E-5 1.E-5 0. 0.3 0.6 0.5 1. 2. 1. 1. 2. 1."), in_group(1, " **** SRSN = 5.00000E-01 incorrect value, expected 6.00000E-01 <= SRSN <= 1 ****")},
        RefusedStudy{"MpvfSaturationAboveOne", seed("mpvf", "SAT\n0.2 1.0\n", "SAT\n0.2 1.3\n"), in_group(1, " **** SMAX = 1.30000E+00 incorrect value, expected 2.00000E-01 < SMAX <= 1 ****")},
        RefusedStudy{"MpvfNegativeSuctionInTheFirstRow", seed("mpvf", "0. 1. 8.E4", "0. 1. -8.E4"),
                     in_group(1, " **** SUCTION(1) = -8.00000E+04 incorrect value, expected SUCTION(1) >= 0 ****")},
        RefusedStudy{"MpvfNegativeSuctionInAMiddleRow", seed("mpvf", "0.2 0.3 2.E4", "0.2 0.3 -2.E4"),
                     in_group(1, " **** SUCTION(3) = -2.00000E+04 incorrect value, expected SUCTION(3) >= 0 ****")},
        RefusedStudy{"MpvfNegativeSuctionInTheLastRow", seed("mpvf", "1. 0. 0.\n", "1. 0. -1.E3\n"),
                     in_group(1, " **** SUCTION(5) = -1.00000E+03 incorrect value, expected SUCTION(5) >= 0 ****")},
        RefusedStudy{"MpvfSuctionThatRises", seed("mpvf", "0.2 0.3 2.E4", "0.2 0.3 5.E4"),
                     in_group(1, " **** SUCTION(3) = 5.00000E+04 incorrect value, expected SUCTION(3) < 40000 ****")},
        RefusedStudy{"MpvfNegativePermeability",
                     mpvf_permeability("9.9999999999999998e-13 0. -9.9999999999999998e-13"), in_group(1, " **** KYY = -1.00000E-12 incorrect value, expected KYY >= 0 ****")},
        RefusedStudy{"DtliNegativeExchangeCoefficient", wall("1 1 1. 1. 0. 1.", "1 1 -1."), in_group(2, " **** H = -1.00000E+00 incorrect value, expected H >= 0 ****")},
        RefusedStudy{"DtliNegativeHeatCapacity", wall("1 1 1. 1. 0. -4.E6"), in_group(1, " **** CC = -4.00000E+06 incorrect value, expected CC >= 0 ****")},
        RefusedStudy{"DtliNegativeConductivity", wall("1 1 -1. 1. 0. 1."), in_group(1, " **** KX = -1.00000E+00 incorrect value, expected KX >= 0 ****")},
        RefusedStudy{"DyniNegativeBeamDensity", beam("-8000."), in_group(1, " **** RO = -8.00000E+03 incorrect value, expected RO >= 0 ****")}),
    [](const auto &info) { return info.param.name; });

// ---- Data outside the laws of freezing, leaching, hydration heat, fire,
// swelling, random strength, damping, bars, membranes and damage

// The seed study of `module` with each (from, to) of `edits` made in turn.
std::string seed_edits(const char *module, const std::vector<std::pair<std::string, std::string>> &edits) {
    std::string data = seed_file(module);
    for (const auto &[from, to] : edits) {
        const std::size_t at = data.find(from);
        if (at == std::string::npos) return "seed " + std::string(module) + " holds no " + from;
        data.replace(at, from.size(), to);
    }
    return data;
}

// GELS's strip with its frost group (model 7: CCVNG, CCVG, LAMNG, LAMG,
// ALPHA) replaced by `law`, in an EXEC run.
std::string gels_group(const std::string &law) {
    return seed_edits("gels", {{"TEST", "EXEC"},
                               {"7 1 3.00000000000000000E+06 2.00000000000000000E+06 1.50000000000000000E+00 "
                                "2.00000000000000000E+00 1.00000000000000000E+08",
                                law}});
}

// VIZO's bar with the records of its model-90 group after NC replaced by
// `records`.
std::string vizo_group(const std::string &records) {
    return seed("vizo", "1. 1. 0. 1. 1. 0.\n0 0 0\n0. 200.\n0. 200.\n", records);
}

// A cube of one MTH8 under the fire law of `material`, crushed at 500
// degrees by BFEU.
std::string fire_cube(const std::string &material) {
    return "EXEC\nCOOR\n1 0\n8 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\n0. 0. 1.\n1. 0. 1.\n1. 1. 1.\n0. 1. 1.\n"
           "ELEM\n1 0\n1 1\n1\n9\n1 2 3 4 5 6 7 8\nMTH8\n1\nconcrete\n" +
           material +
           "\nCOND\n1\nIMP\n2\n4 1 4 5 8\n1\n0. 0. 0. 0.\n2\n4 1 2 5 6\n2\n0. 0. 0. 0.\n2\n4 1 2 3 4\n3\n0. 0. 0. 0.\n"
           "2\n4 5 6 7 8\n3\n-0.003 -0.003 -0.003 -0.003\n0\nBFEU\n0\n9 1.E-8 1\nITU\n500.\nNIT\n20\nSTOP\n";
}

// ALKA's slab as RGIB's with the model-107 group `group` (3D: IMOD,
// ILOIP, ILOIV, IAAR, ICHIM, IHUM, IANI, IRET, IENDO; the law record; the
// reals).
std::string rgib_slab(const std::string &group) {
    return seed_edits("alka", {{"107 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002", group}, {"ALKA", "RGIB"}});
}

// One bar from (0, 0) (family 7, BB2) or (0, 0, 0) (family 8, BT2) to x =
// 1 under the law record `law`, held at its first node and across at its
// second, pulled there by 1000: DUVU in one increment.
std::string bar(int family, const std::string &law) {
    const bool plane = family == 7;
    std::string held = "2\n1 1\n1\n0.\n2\n1 1\n2\n0.\n2\n1 2\n2\n0.\n";
    if (!plane) held += "2\n1 1\n3\n0.\n2\n1 2\n3\n0.\n";
    return std::string("EXEC\nCOOR\n1 0\n2 ") + (plane ? "2\n0. 0.\n1. 0.\n" : "3\n0. 0. 0.\n1. 0. 0.\n") +
           "ELEM\n1 0\n1 1\n1 3\n1 2\n" + (plane ? "BB2" : "BT2") + "\n1\nbar\n" + law + "\nCOND\n1\nIMP\n" + held +
           "0\nCHAR\n1\nSOL\n0\n2\n1 2\n1\n1000.\n0\nDUVU\n0\n1 20 1.E-6\n1\n1.\nSTOP\n";
}

// One square BRQ4 membrane of the group record `group` in space.
std::string membrane(const std::string &group) {
    return "EXEC\nCOOR\n1 0\n4 3\n0. 0. 0.\n1. 0. 0.\n1. 1. 0.\n0. 1. 0.\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nBRQ4\n1\n"
           "membrane\n" +
           group + "\nSTOP\n";
}

// DMGE's square with its damage group (model 1: PV, YOUNG, POISS, XKXX,
// XKYY, XKXY, C, Wt, Mt) replaced by `law`.
std::string dmge_group(const std::string &law) { return seed("dmge", "1 1 0. 1000. 0.25 1. 1. 0. 1. 0. 0.", law); }

// DTTH's strip with the hydration law of an adiabatic test of four points
// whose last record (PERTA, PERTB, CCAL, CM, XK) is `constants`.
std::string dtth_heat_law(const std::string &constants) {
    return seed("dtth", "INI\n4\n20. 0. 0.\n",
                "INI\n4\n20. 0. 0.\nQAB\n4 0. 20. 20. 10. 40. 20. 30. 50. 20. 60. 55. 20.\n" + constants + "\n");
}

// PROB's plate with the tensile strength of its concrete drawn from the
// normal law of mean and standard deviation `law` (KPROP(4) = 2).
std::string prob_strength(const std::string &law) {
    return seed("prob", "108 3 0 1 1 2.4 30000. 0.2 0.02 40. 10.", "108 3 0 2 1 2.4 30000. 0.2 0.02 40. 10. " + law);
}

// Before: GELS ran to status 0 with a negative frozen conductivity or
// capacity and stopped on a negative pivot at step 1 (100) with a negative
// latent heat; VIZO ran to status 0 with a porosity of 1.5 and stopped
// after its sub-steps shrank to 9e-11 (9999) with a negative capacity;
// DTTH, BFEU, ALKA, RGIB, PROB, LINC and DMGE ran to status 0 with a
// negative activation term XK, fire strength, latency time TAUL, sulfate
// activation energy, standard deviation of the strengths, Rayleigh damping
// and damage threshold; DMGE started with 1.5 times the stiffness from an
// integrity of 1.5; a bar of zero section and a membrane of zero thickness
// ran to status 0, a bar of negative section or limit force stopped on the
// non-convergence of its increments (200).
INSTANTIATE_TEST_SUITE_P(
    OutsideTheirLaws, ValueNoRunCanUse,
    ::testing::Values(
        RefusedStudy{"GelsNegativeFrozenConductivity", gels_group("7 1 3.E6 2.E6 1.5 -2.5 1.E8"),
                     in_group(1, " **** LAMG = -2.50000E+00 incorrect value, expected LAMG > 0 ****")},
        RefusedStudy{"GelsUnfrozenConductivityZero", gels_group("7 1 3.E6 2.E6 0. 2. 1.E8"),
                     in_group(1, " **** LAMNG = 0.00000E+00 incorrect value, expected LAMNG > 0 ****")},
        RefusedStudy{"GelsNegativeFrozenCapacity", gels_group("7 1 3.E6 -2.E6 1.5 2. 1.E8"),
                     in_group(1, " **** CCVG = -2.00000E+06 incorrect value, expected CCVG >= 0 ****")},
        RefusedStudy{"GelsNegativeLatentHeat", gels_group("7 1 3.E6 2.E6 1.5 2. -1.E8"),
                     in_group(1, " **** ALPHA = -1.00000E+08 incorrect value, expected ALPHA >= 0 ****")},
        RefusedStudy{"GelsSoilOfMoreWaterThanVolume", gels_group("8 1 1000. 4180. 1.5 2.2 334000. 1000. 1600. 0.7"),
                     in_group(1, " **** WEAU*GAMD/ROE = 1.12000E+00 incorrect value, "
                                 "expected 0 <= WEAU*GAMD/ROE < 1 ****")},
        RefusedStudy{"GelsSoilOfNegativeSpecificHeat", gels_group("8 1 -1000. 4180. 1.5 2.2 334000. 1000. 1600. 0.2"),
                     in_group(1, " **** CMSQ = -1.00000E+03 incorrect value, expected CMSQ >= 0 ****")},
        RefusedStudy{"VizoPorosityAboveOne", vizo_group("1. 1. 0. 1. 1. 0.\n2 0 0\n1. 0.\n0. 200.\n0.3 1.5\n0. 200.\n"),
                     in_group(1, " **** POROSITY(2) = 1.50000E+00 incorrect value, "
                                 "expected 0 <= POROSITY(2) <= 1 ****")},
        RefusedStudy{"VizoNegativeCapacity", vizo_group("1. 1. 0. -1. 1. 0.\n0 0 0\n0. 200.\n0. 200.\n"),
                     in_group(1, " **** C = -1.00000E+00 incorrect value, expected C >= 0 ****")},
        RefusedStudy{"VizoNegativeCapacityTable", vizo_group("1. 1. 0. 1. 1. 0.\n0 1 0\n0. 200.\n1. -0.5\n0. 200.\n"),
                     in_group(1, " **** CAPACITY(2) = -5.00000E-01 incorrect value, expected CAPACITY(2) >= 0 ****")},
        RefusedStudy{"VizoNegativeDiffusionTable", vizo_group("1. 1. 0. 1. 1. 0.\n1 0 0\n0. 200.\n-1. 1.\n0. 200.\n"),
                     in_group(1, " **** DIFFUSION(1) = -1.00000E+00 incorrect value, expected DIFFUSION(1) >= 0 ****")},
        RefusedStudy{"DtthNegativeActivationTerm", dtth_heat_law("0. 0. 1. 1. -1000."),
                     " **** QAB XK = -1.00000E+03 incorrect value, expected XK >= 0 ****"},
        RefusedStudy{"DtthNegativeHeatLoss", dtth_heat_law("-0.1 0. 1. 1. 0."),
                     " **** QAB PERTA = -1.00000E-01 incorrect value, expected PERTA >= 0 ****"},
        RefusedStudy{"BfeuNegativeStrength", fire_cube("6 0. -30. 0.2 0."),
                     in_group(1, " **** FC = -3.00000E+01 incorrect value, expected FC >= 0 ****")},
        RefusedStudy{"AlkaNegativeLatencyTime", seed("alka", "0. 30. 60.", "0. 30. -60."),
                     in_group(1, " **** TAUL = -6.00000E+01 incorrect value, expected TAUL >= 0 ****")},
        RefusedStudy{"RgibNegativeSulfateActivationEnergy",
                     rgib_slab("107 0 0 2 2 1 1 0 1\n1 1\n"
                               "2.4 30000. 0.2 20. 30. 60. 5. 10. 65. -15. 0.001 1. 1.E-5 0.002"),
                     in_group(1, " **** EA = -1.50000E+01 incorrect value, expected EA >= 0 ****")},
        RefusedStudy{"RgibNegativeLatencyTimeOfTheClosedForm",
                     rgib_slab("107 0 0 1 2 1 1 0 1\n1 1\n2.4 30000. 0.2 20. 30. -60. 5. 10. 1.E-5 0.002"),
                     in_group(1, " **** TAUL = -6.00000E+01 incorrect value, expected TAUL >= 0 ****")},
        RefusedStudy{"ProbNegativeDeviationOfTheStrength", prob_strength("3. -0.3"),
                     in_group(1, " **** ECART = -3.00000E-01 incorrect value, expected ECART >= 0 ****")},
        RefusedStudy{"ProbNegativeDeviationOfTheFibres",
                     seed("prob", "0. 2. 2. 2.\n", "0. 2. 2. 2.\nFBR\n1 0\n6\n0. 0. 0.1 1. 1. -0.2\n"),
                     " **** PROB FBR AI1(6) = -2.00000E-01 incorrect value, expected AI1(6) >= 0 ****"},
        RefusedStudy{"LincNegativeRayleighDamping", seed("linc", "0.002 0", "-0.002 0"),
                     " **** LINC AMK = -2.00000E-03 incorrect value, expected AMK >= 0 ****"},
        RefusedStudy{"DyniNegativeRayleighDamping", seed("dyni", "STK\n", "AMO\n0. -1.\nSTK\n"),
                     " **** DYNI AMO AMM = -1.00000E+00 incorrect value, expected AMM >= 0 ****"},
        RefusedStudy{"BarOfNoSection", bar(7, "1 2.1E11 0."),
                     in_group(1, " **** S = 0.00000E+00 incorrect value, expected S > 0 ****")},
        RefusedStudy{"BarOfNegativeSection", bar(8, "2 7850. 2.1E11 -0.01"),
                     in_group(1, " **** S = -1.00000E-02 incorrect value, expected S > 0 ****")},
        RefusedStudy{"BarOfNegativeLimitForce", bar(7, "4 2.1E11 -1.E5 1.E5 0.01"),
                     in_group(1, " **** FMAX = -1.00000E+05 incorrect value, expected FMAX >= 0 ****")},
        RefusedStudy{"BarOfNegativeStrainOfLaw14", bar(8, "14 100. 10. 0.1 0.3 -0.05 0.2 1."),
                     in_group(1, " **** ECS = -5.00000E-02 incorrect value, expected ECS >= 0 ****")},
        RefusedStudy{"MembraneOfNoThickness", membrane("1 0. 1000. 0.3 0."),
                     in_group(1, " **** EP = 0.00000E+00 incorrect value, expected EP > 0 ****")},
        RefusedStudy{"DmgeNegativeThreshold", dmge_group("1 1 0. 1000. 0.25 1. 1. 0. 1. -0.02 0."),
                     in_group(1, " **** Wt = -2.00000E-02 incorrect value, expected Wt >= 0 ****")},
        RefusedStudy{"DmgeIntegrityAboveOne", seed("dmge", "CFT\n5*1.\n", "CFT\n5*1.\nINH\n1\n1.5\n"),
                     " **** DMGE INH VUH0 = 1.50000E+00 incorrect value, expected 0 < VUH0 <= 1 ****"},
        RefusedStudy{"DmgeIntegrityOfANodeZero", seed("dmge", "CFT\n5*1.\n", "CFT\n5*1.\nINH\n0\n1. 1. 0. 1.\n"),
                     " **** DMGE INH VDUM(3) = 0.00000E+00 incorrect value, expected 0 < VDUM(3) <= 1 ****"}),
    [](const auto &info) { return info.param.name; });

// The values at the edges of the ranges above, and zero where it is
// admitted, run to their end.
struct EdgeValue {
    const char *name;
    std::string data;
};

class ValueAtTheEdgeOfItsRange : public ::testing::TestWithParam<EdgeValue> {};

TEST_P(ValueAtTheEdgeOfItsRange, RunsToItsEnd) {
    const Study s = run_voran(GetParam().data);
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(status_code(s), "0") << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, ValueAtTheEdgeOfItsRange,
    ::testing::Values(
        // Loads: a side, a face, the corners of a quadratic side, a triangle
        // within a face, the nine nodes of a face of a 27-node brick, a face
        // of a 20-node brick on its plane, no direction, no footprint.
        EdgeValue{"PressureOnASide", square("PUR\n1 2\n3 4\n1.\n")},
        EdgeValue{"PressureOnAFace", brick8("PUR\n1 4\n5 6 7 8\n1.\n")},
        EdgeValue{"PressureOnTheSidesOfTwoElements", two_squares("PUR\n3 2\n4 5  5 6  6 3\n1.\n")},
        EdgeValue{"PressureOnTheCornersOfAQuadraticSide", square8("PUR\n1 3\n3 4 0\n1.\n")},
        EdgeValue{"PressureOnATriangleOfAFace", brick8("PUR\n1 3\n5 6 7\n1.\n")},
        EdgeValue{"PressureOnANineNodeFaceWithItsCentre", brick27("PUR\n1 9\n5 6 7 8 23 24 25 26 27\n1.\n")},
        EdgeValue{"FootprintOnAFaceOfABrick", brick20(footprint("1."))},
        EdgeValue{"FootprintsOfNoRow", brick8("PNC\n1. 10. 0.5 0.5 0 0\n")},
        EdgeValue{"AccelerationOfNoDirection", square("POI\n0\n")},
        // Model 4: NE at 0 and 1, B and D at 0, a tensor of rank one, KY 0.
        EdgeValue{"RaraNoWater", rara_group("4 1 1.E-5 1.E-5 0. 0. 0.5 1. 1. 1. 0. 0. 1.")},
        EdgeValue{"RaraWaterContentOne", rara_group("4 1 1.E-5 1.E-5 0. 1. 0.5 1. 1. 1. 0. 0. 1.")},
        EdgeValue{"RaraExponentsZero", rara_group("4 1 1.E-5 1.E-5 0. 0.3 0.5 0. 1. 0. 0. 0. 1.")},
        EdgeValue{"RaraTensorOfRankOne", rara_group("4 1 1.E-5 1.E-5 -1.E-5 0.3 0.5 1. 1. 1. 0. 0. 1.")},
        EdgeValue{"RaraNoVerticalConductivity", rara_group("4 1 1.E-5 0. 0. 0.3 0.5 1. 1. 1. 0. 0. 1.")},
        // Model 41: saturations 0 and 1, the residual equal to the natural.
        EdgeValue{"RaraSandSaturationsZeroAndOne", rara_group("41 1 1.E-5 1.E-5 0. 1. 0. 1. 1. 2. 1. 1. 2. 1.")},
        EdgeValue{"RaraSandResidualEqualToTheSaturation",
                  rara_group("41 1 1.E-5 1.E-5 0. 0.3 0.5 0.5 1. 2. 1. 1. 2. 1.")},
        // MPVF: saturations from 0 to 1, a permeability of rank one, a
        // porosity of 1.
        EdgeValue{"MpvfSaturationsZeroToOne", seed("mpvf", "SAT\n0.2 1.0\n", "SAT\n0. 1.\n")},
        EdgeValue{"MpvfPermeabilityOfRankOne",
                  mpvf_permeability("9.9999999999999998e-13 9.9999999999999998e-13 9.9999999999999998e-13")},
        EdgeValue{"MpvfPorosityOne", seed("mpvf", " 9.81 0.3 ", " 9.81 1. ")},
        // DTLI: no exchange, no capacity, no conduction along y, a tensor
        // of rank one.
        EdgeValue{"DtliNoExchange", wall("1 1 1. 1. 0. 1.", "1 1 0.")},
        EdgeValue{"DtliNoCapacity", wall("1 1 1. 1. 0. 0.")},
        EdgeValue{"DtliNoConductionAcross", wall("1 1 1. 0. 0. 1.")},
        EdgeValue{"DtliTensorOfRankOne", wall("1 1 1. 1. 1. 1.")},
        // DYNI: a massless beam.
        EdgeValue{"DyniMasslessBeam", beam("0.")},
        // Frost without latent heat or without frozen capacity, porosities
        // of 0 and 1, a hydration law without activation or losses, a
        // reaction without latency, strengths without deviation, no
        // Rayleigh damping, a cable without compression, a sound start.
        EdgeValue{"GelsWithoutLatentHeat", gels_group("7 1 3.E6 2.E6 1.5 2. 0.")},
        EdgeValue{"GelsFrozenWithoutCapacity", gels_group("7 1 3.E6 0. 1.5 2. 1.E8")},
        EdgeValue{"VizoPorositiesZeroAndOne", vizo_group("1. 1. 0. 1. 1. 0.\n2 0 0\n1. 0.\n0. 200.\n0. 1.\n0. 200.\n")},
        EdgeValue{"DtthWithoutActivationOrLosses", dtth_heat_law("0. 0. 1. 1. 0.")},
        EdgeValue{"AlkaWithoutLatency", seed("alka", "0. 30. 60.", "0. 30. 0.")},
        EdgeValue{"ProbStrengthWithoutDeviation", prob_strength("3. 0.")},
        EdgeValue{"LincWithoutDamping", seed("linc", "0.002 0", "0. 0.")},
        EdgeValue{"CableWithoutCompression", bar(7, "4 2.1E11 1.E5 0. 0.01")},
        EdgeValue{"DmgeSoundStart", seed("dmge", "CFT\n5*1.\n", "CFT\n5*1.\nINH\n1\n1.\n")}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace voran::whole
