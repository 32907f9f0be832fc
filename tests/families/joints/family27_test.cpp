// Family 27, node-to-node coupling of a diffusion model: the group reader
// (penalty record, the models without a value, refusals) and the penalty
// matrix of each interface shape.
#include "fe/family_routines.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Runs prel27 on group 1, with the input deck supplied as text and the properties preset in SetUp,
// so that each test can tell what the reader wrote from what it left alone.
class Family27Groups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    Family27Groups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        // Serves as a mark: a real property the reader doesn't store still reads -1.0 afterwards.
        vprop.fill(-1.0);
        two_elements(1, "CDQ4    ");
        esexe.mexe = 0;
        cont = Cont{};
    }
    // The properties are preset in SetUp and not here, so a test that reads several texts doesn't
    // start each one from fresh marks.
    void read(const std::string &text) {
        data(text);
        GroupReaderCall c = reader_call(1);
        prel27(c);
    }
};

TEST_F(Family27Groups, PenaltyMayStandOnTheNextLine) {
    esexe.mexe = 2;
    // IMOD = 1 stands alone on its line, so the penalty comes from the second line, and NEXT must
    // remain unread.
    read("1\n1.E+12\nNEXT\n");
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(1), 1e12);
    EXPECT_EQ(vprop(2), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    // The reader raises no result size.
    EXPECT_EQ(cont.nsig, 0);
    const std::string l = listing();
    for (const char *text : {"CONTACT ELEMENTS FOR DIFFUSION ANALYSIS", "Number of elements in group",
                             "* * PENALIZATION ON CORRESPONDING NODES * *", "Penalty coefficient", "1.00000E+12",
                             "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
}

// Models 2 to 10 read IMOD alone and print no penalty.
TEST_F(Family27Groups, ModelsWithoutPenalty) {
    esexe.mexe = 1;
    // The 5. after IMOD is dropped with its line: vprop(1) keeps its mark and the next line is
    // NEXT.
    read("4 5.\nNEXT\n");
    EXPECT_EQ(kprop(1), 4);
    EXPECT_EQ(vprop(1), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(listing().find("PENALIZATION"), std::string::npos);
}

TEST_F(Family27Groups, InactiveGroupReadsNothing) {
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 1;
    read("NEXT\n");
    // Both values differ from the presets 0 and -1.0, so the reader itself stores these defaults
    // without consuming a line.
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(1), 0.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos) << listing();
}

TEST_F(Family27Groups, Refusals) {
    // Status 1001 goes with a value that was read but rejected, such as 0 and 11 on either side of
    // the range 1 to 10; 1000 goes with text that can't be read as a number or a penalty that is
    // absent.
    for (const auto &[text, status, message] :
         {std::tuple{"11 1.\n", " 1001\n", "IMOD = 11 incorrect value"},
          std::tuple{"0\n", " 1001\n", "IMOD = 0 incorrect value"},
          std::tuple{"x\n", " 1000\n", "IMOD"},
          std::tuple{"1 -2.\n", " 1001\n", "COEF = -2.00000E+00 incorrect value"},
          std::tuple{"1\n", " 1000\n", "IMOD + coeff de penalisation"}}) {
        EXPECT_EQ(exit_status_of([&] { read(text); }), 1) << text;
        EXPECT_EQ(status_file(), status) << text;
        EXPECT_NE(screen().find(message), std::string::npos) << screen();
        // Holds for the negative penalty alone, where the screen must also show the group heading.
        if (std::string(status) == " 1001\n" && std::string(message).rfind("COEF", 0) == 0) {
            EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        }
    }
}

// Runs elem27 on one element with P = 2.5 and full storage; a test that needs packed storage or
// another penalty changes them before calling run.
class Family27Elements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family27Elements() : ElementWork(16, 16) {}
    // Kept after run because idle, set by the element routine, is needed to address the matrix.
    ElementCall c;

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 1;
        dtnsym.value = 0;
        vprop.fill(0.0);
        vprop(1) = 2.5;
    }
    void run(const char *type, int32_t nnel, int32_t icod) {
        c = element_call(1, nnel, 0, type);
        c.icod = icod;
        elem27(c);
    }
    // Reads the full matrix by columns of length idle, so it is valid only after a run with nsym =
    // 1. For CDQ4, idle is 4 and entry (2, 3) is vke(10).
    double k(int32_t i, int32_t j) const { return vke(i + (j - 1) * c.idle); }
};

// Each shape ties exactly its partners: P on the diagonal, -P between
// partners, nothing else.
TEST_F(Family27Elements, PartnersOfEachShape) {
    using Pairs = std::set<std::pair<int32_t, int32_t>>;
    // Each pair lists its smaller node first, the order the lookup below relies on.
    const std::vector<std::tuple<const char *, int32_t, Pairs>> shapes{
        {"CDQ4", 4, {{1, 4}, {2, 3}}},
        {"CDQ6", 6, {{1, 4}, {5, 6}, {2, 3}}},
        {"CDP6", 6, {{1, 4}, {2, 5}, {3, 6}}},
        {"CDP12", 12, {{1, 4}, {7, 10}, {2, 5}, {8, 11}, {3, 6}, {9, 12}}},
        {"CDH8", 8, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}},
        {"CDH16", 16, {{1, 5}, {9, 13}, {2, 6}, {10, 14}, {3, 7}, {11, 15}, {4, 8}, {12, 16}}}};
    for (const auto &[type, n, pairs] : shapes) {
        run(type, n, 2);
        EXPECT_EQ(c.idle, n) << type;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) {
                // Sorting i and j lets one listed pair answer for both (1, 4) and (4, 1), so
                // symmetry is checked too.
                const bool partners = pairs.count({std::min(i, j), std::max(i, j)}) != 0;
                const double expected = i == j ? 2.5 : (partners ? -2.5 : 0.0);
                EXPECT_EQ(k(i, j), expected) << type << ' ' << i << ',' << j;
            }
    }
}

// CDQ6 with P = 1e10, packed: rows sum to zero.
TEST_F(Family27Elements, PackedMatrixOfASixNodeInterface) {
    asse.nsym = 0;
    vprop(1) = 1e10;
    run("CDQ6", 6, 24);
    std::vector<double> row(6, 0.0);
    int32_t p = 0;
    for (int32_t j = 1; j <= 6; ++j)
        for (int32_t i = 1; i <= j; ++i) {
            // The packed form holds the upper triangle column by column: columns 1 to 3 take 6
            // entries, so (1, 4) is the 7th of 21.
            const double v = vke(++p);
            const bool partners = (i == 1 && j == 4) || (i == 2 && j == 3) || (i == 5 && j == 6);
            EXPECT_EQ(v, i == j ? 1e10 : (partners ? -1e10 : 0.0)) << i << ',' << j;
            row[size_t(i - 1)] += v;
            // An off-diagonal term is stored once but belongs to two rows, so it is added to the
            // second row here.
            if (i != j) row[size_t(j - 1)] += v;
        }
    for (double r : row) EXPECT_EQ(r, 0.0);
}

// 624 and 625: -(matrix) va, zero for a field continuous across the
// interface; 6 and 66 give the matrix only; the other codes nothing.
TEST_F(Family27Elements, VectorsAndCodesNotAnswered) {
    // Partners 1 and 4 share 1.5, and 2 and 3 share -2.0, so there is no jump across the
    // interface.
    const double field[4] = {1.5, -2.0, -2.0, 1.5};
    for (int32_t k = 1; k <= 4; ++k) vlong(k) = field[k - 1];
    run("CDQ4", 4, 625);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(vfe(k), 0.0);
    // Opens a jump of 1 between nodes 1 and 4: at node 1, -(2.5 * 1.5 - 2.5 * 2.5) = 2.5, and the
    // opposite at node 4.
    vlong(4) = 2.5;
    run("CDQ4", 4, 624);
    EXPECT_EQ(vfe(1), 2.5);
    EXPECT_EQ(vfe(4), -2.5);
    vfe.fill(-9.0);
    run("CDQ4", 4, 66);
    EXPECT_EQ(vfe(1), -9.0);
    vke.fill(-9.0);
    for (int32_t icod : {1, 4, 7, 8, 9, 77, 245}) {
        run("CDQ4", 4, icod);
        // The mark must survive each code. As run builds a new call each time, idle = 0 isn't left
        // over from the previous code.
        EXPECT_EQ(vke(1), -9.0) << icod;
        EXPECT_EQ(c.idle, 0) << icod;
    }
}

TEST_F(Family27Elements, UnknownShapesAndWrongNodeCountsStop) {
    EXPECT_EQ(exit_status_of([&] { run("CDT3", 3, 2); }), 1);
    EXPECT_NE(screen().find("VALEUR DE ITYPE INCORRECTE:CDT3"), std::string::npos) << screen();
    EXPECT_NE(errors().find("STOP FAMILLE 27"), std::string::npos) << errors();
    // A known shape is still refused when its node count disagrees, here 3 instead of 4, with a
    // message on NNEL and not on the type.
    EXPECT_EQ(exit_status_of([&] { run("CDQ4", 3, 2); }), 1);
    EXPECT_NE(screen().find("NNEL = 3 incorrect value"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
