// The storage files STU, STP and STT: gathered node by node through the
// degree-of-freedom pointers, whatever the number of unknowns per node.
#include "modules/poromechanics/porous_storage_files.hpp"

#include "kernel/fortio/units.hpp"
#include "records/model.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

class PorousStorageFiles : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        IoOpenSpec spec;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Scratch;
        for (int unit : {31, 32, 33}) ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
    std::vector<double> record(int unit) {
        io_rewind(unit);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(io_read_record(unit, bytes), IO_OK);
        BigEndianReader r(bytes);
        std::vector<double> out;
        double v = 0.0;
        while (r.get_r8(v)) out.push_back(v);
        EXPECT_NE(io_read_record(unit, bytes), IO_OK); // one record only
        return out;
    }
};

// Node 1: u, p, T (4 unknowns); node 2: u, p (3: its pressure is its last
// unknown); node 3: u, p1, p2, T (5); node 4: none; node 5: u_x only.  Free equations hold 100 + d, the
// prescribed values -d.
TEST_F(PorousStorageFiles, GatheredThroughTheDofPointers) {
    codl.ndim = 2;
    codl.nnt = 5;
    codl.ndlt = 13;
    std::vector<int32_t> kdlnc{0, 4, 7, 12, 12, 13};
    std::vector<int32_t> kneq(13);
    std::vector<double> u(13), p(13);
    for (int32_t d = 1; d <= 13; ++d) {
        const bool prescribed = d % 3 == 0;
        kneq[size_t(d - 1)] = prescribed ? -d : d;
        (prescribed ? p : u)[size_t(d - 1)] = prescribed ? -d : 100 + d;
    }
    write_porous_storage_files(FView<double>(u.data(), 13), FView<double>(p.data(), 13),
                               FView<int32_t>(kneq.data(), 13), FView<int32_t>(kdlnc.data(), 6), 31, 32, 33,
                               "TEST");
    EXPECT_EQ(record(31), (std::vector<double>{101, 102, 105, -6, 108, -9, 0, 0, 113, 0}));
    EXPECT_EQ(record(32), (std::vector<double>{-3, 0, 111, 0, 0}));
    EXPECT_EQ(record(33), (std::vector<double>{104, 107, -12, 0, 0}));
}

} // namespace
} // namespace voran
