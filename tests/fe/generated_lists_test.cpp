/*
 * Feeds gener small data files and checks the list, code and status it returns, or that it stops.
 * Each case goes through data(), which rewrites the file and reopens unit 20, so that reading
 * starts again at the first record.
 */
#include "fe/generated_lists.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

class GeneratedLists : public testing::Sandbox {
  protected:
    // The unit is still open from the previous case and has to be closed before its file is
    // replaced.
    void data(const std::string &text) {
        if (io_is_open(20)) io_close(20);
        write_file("list.data", text);
        IoOpenSpec spec;
        spec.name = "list.data";
        spec.status = IoStatus::Old;
        ASSERT_EQ(io_open(20, spec), IO_OK);
        esexe.data_unit = 20;
    }
};

TEST_F(GeneratedLists, CodesAndTheirLists) {
    struct Row {
        const char *data;
        std::vector<int32_t> list;
        int32_t igen, status;
    };
    // Code 1 reads first, last and step, and is empty when the step passes the end at once (5 4
    // 2). Codes 2 and 3 read a count and then the values, on the same record or on following ones.
    // Status 1 is data running out, 2 an unreadable value; igen is -1 when the code itself was not
    // read.
    const Row rows[] = {
        {"0\n", {}, 0, 0},
        {"1\n5 20 5\n", {5, 10, 15, 20}, 1, 0},
        {"1\n20 5 -5\n", {20, 15, 10, 5}, 1, 0},
        {"1\n5 4 2\n", {}, 1, 0},
        {"1\n3 3 1\n", {3}, 1, 0},
        {"2\n3 7 1 9\n", {7, 1, 9}, 2, 0},
        {"3\n3\n7 1\n9\n", {7, 1, 9}, 3, 0},
        {"2\n3 7\n", {}, 2, 1},
        {"x\n", {}, -1, 2},
        {"", {}, -1, 1},
    };
    for (const Row &r : rows) {
        data(r.data);
        FArray<int32_t> list(10);
        int32_t count = 0, igen = 0, status = 0;
        gener(list, count, igen, status);
        EXPECT_EQ(igen, r.igen) << r.data;
        EXPECT_EQ(status, r.status) << r.data;
        if (r.status != 0) continue;
        ASSERT_EQ(count, static_cast<int32_t>(r.list.size())) << r.data;
        for (int32_t k = 1; k <= count; ++k) EXPECT_EQ(list(k), r.list[k - 1]) << r.data;
    }
}

TEST_F(GeneratedLists, UnknownCodeZeroStepAndOverlongListsStop) {
    lifit2("EN");
    // The last two texts ask for 100 and 11 values, more than the ten places of list.
    for (const char *text : {"7\n", "1\n1 5 0\n", "1\n1 100 1\n", "2\n11 1 2 3 4 5 6 7 8 9 10 11\n"}) {
        data(text);
        FArray<int32_t> list(10);
        int32_t count = 0, igen = 0, status = 0;
        EXPECT_EQ(testing::exit_status_of([&] { gener(list, count, igen, status); }), 1) << text;
    }
    EXPECT_NE(screen().find("IGEN ="), std::string::npos) << screen();
}

} // namespace
} // namespace voran
