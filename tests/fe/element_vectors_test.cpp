// Paged per-element state vectors: slices from the state array in memory,
// pages read from the work file, and the refusal of a second page store.
#include "fe/element_vectors.hpp"

#include "fe/workfiles.hpp"
#include "fe_fixture.hpp"
#include "kernel/module_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

class ElementVectors : public FeFixture {};

TEST_F(ElementVectors, OnePageIsTheStateArrayAndNoFileIsRead) {
    const int32_t nelt = 7, nval = 3;
    std::vector<double> state(nelt * nval);
    for (std::size_t k = 0; k < state.size(); ++k) state[k] = 10.0 * (k / nval + 1) + k % nval;
    std::vector<double> slice(nval);
    for (int32_t ie : {1, 5, 2, 7, 3}) {
        lvlong(ie, 1, nval, FView<double>(slice.data(), nval), 1000, FView<double>(state.data(), nelt * nval), 0);
        for (int k = 0; k < nval; ++k) EXPECT_EQ(slice[k], 10.0 * ie + k) << ie;
    }
}

TEST_F(ElementVectors, PagesOfTheWorkFile) {
    // LBUF 2375, NVAL 100: 23 elements a page; element 24 opens page 2.
    const int32_t unit = 21, lbuf = 2375, nval = 100;
    open_work(unit, "vplas.work");
    std::vector<double> page(lbuf);
    for (int p = 1; p <= 2; ++p) {
        for (int k = 0; k < lbuf; ++k) page[k] = 100000.0 * p + k + 1;
        ecrit(unit, p, FView<double>(page.data(), lbuf), lbuf);
    }
    std::vector<double> buffer(lbuf, 0.0), slice(nval);
    const auto get = [&](int32_t ie) {
        lvlong(ie, 2, nval, FView<double>(slice.data(), nval), lbuf, FView<double>(buffer.data(), lbuf), unit);
    };
    get(1);
    EXPECT_EQ(slice[0], 100001.0);
    get(23);
    EXPECT_EQ(slice[0], 100000.0 + 2201);
    EXPECT_EQ(slice[99], 100000.0 + 2300);
    get(24);
    EXPECT_EQ(slice[0], 200001.0);
    // Element 1 reloads page 1 even when it is the page in memory.
    get(1);
    buffer[0] = -1.0;
    get(1);
    EXPECT_EQ(slice[0], 100001.0);
}

// The page the last read left is that buffer's only: a slice of the same
// page through another buffer reads the file, and so does the first slice
// of the next module, whose work file may have this one's unit and pages.
TEST_F(ElementVectors, APageIsReadAgainForAnotherBufferOrTheNextModule) {
    const int32_t unit = 21, lbuf = 2375, nval = 100;
    open_work(unit, "vplas.work");
    std::vector<double> page(lbuf);
    for (int p = 1; p <= 2; ++p) {
        for (int k = 0; k < lbuf; ++k) page[k] = 100000.0 * p + k + 1;
        ecrit(unit, p, FView<double>(page.data(), lbuf), lbuf);
    }
    std::vector<double> buffer(lbuf, 0.0), other(lbuf, 0.0), slice(nval);
    const auto get = [&](int32_t ie, std::vector<double> &b) {
        lvlong(ie, 2, nval, FView<double>(slice.data(), nval), lbuf, FView<double>(b.data(), lbuf), unit);
    };
    get(24, buffer);
    ASSERT_EQ(slice[0], 200001.0);
    get(25, other);
    EXPECT_EQ(slice[0], 200101.0);
    std::fill(buffer.begin(), buffer.end(), -1.0);
    clean_module_start();
    get(25, buffer);
    EXPECT_EQ(slice[0], 200101.0);
}

TEST_F(ElementVectors, StoringOnFileIsRefused) {
    std::vector<double> v(1);
    EXPECT_EQ(stops([&] { ivlong(2375, 3, FView<double>(v.data(), 1), 0); }), 1);
    EXPECT_EQ(status_code(), "606");
    EXPECT_NE(screen().find(" **** Storing VPLAS on file not expected ****"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
