/*
 * Runs blimpr on small data files and checks which nodes and elements it marks for printing. The
 * fixture sets up a tiny mesh with cleared mark arrays; data() supplies the input, and the marks
 * equal to 1 are then collected into sets and compared. Bad input must end the run with a code in
 * the status file.
 */
#include "kernel/drivers.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "tests/model/model_fixture.hpp"

#include <set>

namespace voran {
namespace {

using testing::exit_status_of;

// Twelve nodes, four elements in groups 1, 2, 3, 3.
class PrintSelection : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.nnt = 12;
        elem.nelt = 4;
        elem.ngrpe = 3;
        // Element e owns knte slots kpnte(e) to kpnte(e+1)-1, so element 3 holds node 5 and an
        // empty slot.
        model::kpnte = FArray<int32_t>{1, 3, 5, 7, 9};
        model::knte = FArray<int32_t>{1, 2, 3, 4, 5, 0, 7, 8};
        model::kpgre = FArray<int32_t>{1, 2, 3, 3};
        model::kimso.allocate(12);
        model::kimso.fill(0);
        model::kimrc.allocate(4);
        model::kimrc.fill(0);
    }
    std::set<int32_t> nodes() {
        std::set<int32_t> s;
        for (int32_t n = 1; n <= 12; ++n)
            if (model::kimso(n) == 1) s.insert(n);
        return s;
    }
    std::set<int32_t> elements() {
        std::set<int32_t> s;
        for (int32_t e = 1; e <= 4; ++e)
            if (model::kimrc(e) == 1) s.insert(e);
        return s;
    }
};

TEST_F(PrintSelection, ListsRangesAndGroups) {
    struct Row {
        const char *data;
        std::set<int32_t> nodes, elements;
        int32_t impsol, impcon;
    };
    // After the two switches comes an option: 1 reads first, last, step (10 1 -3 gives 10, 7, 4,
    // 1), 2 a count and its numbers, 3 a count and its groups. Switch 2 takes everything without a
    // list.
    const Row rows[] = {
        {"1 0\n2\n3 4 9 12\n0\nNEXT\n", {4, 9, 12}, {}, 1, 0},
        {"1 1\n1\n10 1 -3\n0\n3\n2\n1 3\n0\nNEXT\n", {1, 4, 7, 10}, {1, 3, 4}, 1, 1},
        {"1 0\n1\n5 1 1\nNEXT\n", {}, {}, 1, 0},
        {"2 2\nNEXT\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4}, 2, 2},
        {"1 0\n3\n1 3\n0\nNEXT\n", {5, 7, 8}, {}, 1, 0}, // group 3's nodes, slot 0 skipped
    };
    for (const Row &r : rows) {
        // A zero switch keeps earlier marks, so row 3 could otherwise still show row 2's elements.
        model::kimso.fill(0);
        model::kimrc.fill(0);
        data(r.data);
        blimpr();
        EXPECT_EQ(nodes(), r.nodes) << r.data;
        EXPECT_EQ(elements(), r.elements) << r.data;
        EXPECT_EQ(impr.impsol, r.impsol);
        EXPECT_EQ(impr.impcon, r.impcon);
        // Proves that blimpr consumed exactly its own records.
        EXPECT_EQ(next_data_line(), "NEXT") << r.data;
    }
}

TEST_F(PrintSelection, SwitchZeroKeepsAnEarlierSelection) {
    // Both calls read on through one file; the second has node switch 0.
    data("1 0\n2\n1 6\n0\n0 1\n0\n");
    blimpr();
    blimpr();
    EXPECT_EQ(nodes(), std::set<int32_t>{6});
    EXPECT_EQ(impr.impsol, 0);
    data("1 0\n2\n1 7\n0\n");
    blimpr(); // a new selection clears the old one
    EXPECT_EQ(nodes(), std::set<int32_t>{7});
}

TEST_F(PrintSelection, EndOfFileInsideAList) {
    struct Row {
        const char *data;
        const char *label;
    };
    // In turn: two of three numbers present, no option record, an unreadable number.
    for (const Row r : {Row{"1 0\n2\n3 4 9\n", "LISTE D ENTIERS     (IIP=1)"}, Row{"1 0\n", "IGENP      (IIP=1)"},
                        Row{"0 1\n2\n1 x\n", "LISTE D ENTIERS     (IRC=1)"}}) {
        data(r.data);
        EXPECT_EQ(exit_status_of([] { blimpr(); }), 1);
        EXPECT_NE(screen().find(r.label), std::string::npos) << r.data << screen();
        EXPECT_EQ(status_file(), " 1000\n");
    }
}

TEST_F(PrintSelection, NumbersOutsideTheModelAreRefused) {
    // Node 13, element 5, group 4, option 7, step 0, and a count of 13 for 12 nodes.
    for (const char *text : {"1 0\n2\n1 13\n0\n", "0 1\n2\n1 5\n0\n", "0 1\n3\n1 4\n0\n", "1 0\n7\n",
                             "1 0\n1\n1 5 0\n", "1 0\n2\n13 1 2 3 4 5 6 7 8 9 10 11 12 1\n"}) {
        data(text);
        EXPECT_EQ(exit_status_of([] { blimpr(); }), 1) << text;
        EXPECT_EQ(status_file(), " 1001\n") << text;
    }
}

} // namespace
} // namespace voran
