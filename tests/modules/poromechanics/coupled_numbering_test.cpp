// MPLI run in process on one OBQ84 element under COND's numbering (the base
// fixed, the top drained and loaded): it numbers the coupled equations its
// own way (the mid-side pressures and temperatures follow their corners)
// and sizes its element results for every point, and gives the next module
// the numbering and the size of results it found.
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

// What a module finds of the model's numbering and results' size.
struct Numbering {
    std::vector<int32_t> kneq, knemm;
    std::vector<int64_t> kld;
    std::vector<double> vdimp;
    int32_t neq = 0, nclnz = 0, nsig = 0;
    bool operator==(const Numbering &) const = default;

    static Numbering now() {
        Numbering n;
        for (int64_t d = 1; d <= model::kneq.size(); ++d) n.kneq.push_back(model::kneq(d));
        for (int64_t d = 1; d <= model::knemm.size(); ++d) n.knemm.push_back(model::knemm(d));
        for (int64_t d = 1; d <= model::kld.size(); ++d) n.kld.push_back(model::kld(d));
        for (int64_t d = 1; d <= model::vdimp.size(); ++d) n.vdimp.push_back(model::vdimp(d));
        n.neq = reso.neq;
        n.nclnz = cond.nclnz;
        n.nsig = cont.nsig;
        return n;
    }
};

class CoupledNumbering : public testing::ModuleRun {};

TEST_F(CoupledNumbering, TheNextModuleFindsTheModelAsMpliFoundIt) {
    start();
    const std::string model =
        "COOR\n1 0\n8 2\n0 0  0.1 0  0.1 0.1  0 0.1  0.05 0  0.1 0.05  0.05 0.1  0 0.05\n"
        "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOBQ84\n1\n"
        "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n"
        "COND\n1\nNUL\n1\n1 8 1\n1 0 0 1\n2\n3 1 2 5\n1 1 0 1\n2\n3 3 4 7\n1 0 1 1\n0\n"
        "CHAR\n1\nSOL\n0\n2\n3 3 4 7\n2\n-500. -500. -2000.\n0\n";
    Numbering found, left;
    run_modules(
        model + "MPLI\n0\n2\n0 1\nCFT\n0 1\n",
        [&](const std::string &keyword) {
            if (keyword == "MPLI") left = Numbering::now();
        },
        [&](const std::string &keyword) {
            if (keyword != "MPLI") return;
            // As a model whose groups keep fewer values than every
            // point's components would leave it.
            cont.nsig -= 8;
            found = Numbering::now();
        });
    ASSERT_FALSE(found.kneq.empty());
    EXPECT_TRUE(left == found);
    EXPECT_EQ(left.kneq, found.kneq);
    EXPECT_EQ(left.nsig, found.nsig);
}

} // namespace
} // namespace voran
