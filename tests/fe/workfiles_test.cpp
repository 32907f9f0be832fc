#include "fe/workfiles.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"
#include "tests/support/sandbox.hpp"

namespace voran {
namespace {

class WorkFiles : public testing::Sandbox {
  protected:
    void open_work(int unit, const std::string &name) {
        IoOpenSpec spec;
        spec.name = name;
        spec.access = IoAccess::Direct;
        spec.form = IoForm::Unformatted;
        spec.recl = int64_t(acdir.ndir) * acdir.iclb * alloc.per_word;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
};

TEST_F(WorkFiles, ArrayOccupiesConsecutiveRecordsAndReadsBack) {
    open_work(15, "work.dat");
    FArray<double> a(5000);
    for (int i = 1; i <= 5000; ++i) a(i) = i * 0.5 - 1.0 / i;
    ecrit(15, 7, a.view(), 5000);
    io_flush(15);
    // Records 7, 8 and 9 of 19000 bytes: 2375, 2375 and 250 values, the last padded.
    const auto bytes = read_bytes("work.dat");
    ASSERT_EQ(bytes.size(), 9u * 19000u);
    for (std::size_t i = 8 * 19000 + 250 * 8; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;

    FArray<double> b(5000);
    lectur(15, 7, b.view(), 5000);
    for (int i = 1; i <= 5000; ++i) ASSERT_EQ(b(i), a(i)) << i;
}

TEST_F(WorkFiles, RecordCountAtTheRecordBoundaries) {
    acdir.ndir = 10;
    open_work(16, "small.dat");
    struct Case {
        int32_t n;
        std::size_t records;
    } cases[] = {{10, 1}, {11, 2}, {20, 2}, {3, 1}};
    for (const auto &c : cases) {
        io_close(16, true);
        open_work(16, "small.dat");
        FArray<double> a(c.n);
        for (int i = 1; i <= c.n; ++i) a(i) = i;
        ecrit(16, 1, a.view(), c.n);
        io_flush(16);
        EXPECT_EQ(read_bytes("small.dat").size(), c.records * 80u) << c.n; // 10 reals of 8 bytes
        FArray<double> b(c.n);
        lectur(16, 1, b.view(), c.n);
        for (int i = 1; i <= c.n; ++i) EXPECT_EQ(b(i), i);
    }
}

TEST_F(WorkFiles, ValuesAreBigEndianReals) {
    acdir.ndir = 2;
    open_work(17, "be.dat");
    FArray<double> a{1.0, -2.0};
    ecdidp(a.view(), 2, 1, 17);
    io_flush(17);
    const std::vector<unsigned char> expected = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(read_bytes("be.dat"), expected);
}

} // namespace
} // namespace voran
