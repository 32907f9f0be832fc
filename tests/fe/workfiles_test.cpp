#include "fe/workfiles.hpp"

#include "kernel/fortio/listio.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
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

TEST_F(WorkFiles, ElementDataPagesAreWrittenWhenFullAndAtTheLastElement) {
    // NPAGE = 1: the buffer is the whole vector and no file is touched (unit
    // 0 is no direct-access file: a write would stop the run).
    FArray<double> whole(12), v(3);
    for (int32_t e = 1; e <= 4; ++e) {
        v(1) = e, v(2) = 10 * e, v(3) = 100 * e;
        evlong(e, 4, 1, 3, v.view(), 12, whole.view(), 0);
    }
    EXPECT_EQ(whole(4), 2.0);
    EXPECT_EQ(whole(12), 400.0);

    // NPAGE = 2, LBUF = NDIR = 10, NVAL = 3: three elements a page; element 4
    // is slot 1 of page 2; pages written after elements 3 and 6 and after the
    // last element 7 in slot 1 of page 3.
    acdir.ndir = 10;
    open_work(18, "pages.dat");
    FArray<double> page(10);
    for (int32_t e = 1; e <= 7; ++e) {
        v(1) = e, v(2) = 10 * e, v(3) = 100 * e;
        evlong(e, 7, 2, 3, v.view(), 10, page.view(), 18);
        io_flush(18);
        const std::size_t records = read_bytes("pages.dat").size() / 80;
        EXPECT_EQ(records, std::size_t(e < 3 ? 0 : e < 6 ? 1 : e < 7 ? 2 : 3)) << e;
    }
    FArray<double> back(10);
    lectur(18, 2, back.view(), 10);
    EXPECT_EQ(back(1), 4.0);
    EXPECT_EQ(back(9), 600.0);
    lectur(18, 3, back.view(), 10);
    EXPECT_EQ(back(1), 7.0);
    EXPECT_EQ(back(3), 700.0);
}

TEST_F(WorkFiles, MeshFileReaders) {
    // List-directed: N = 0 reads nothing and leaves the file where it was; a
    // file ending in the middle of a read keeps the remaining entries.
    write_file("mesh.txt", "1 2 3\n4.5 5.5\n");
    IoOpenSpec text;
    text.name = "mesh.txt";
    text.status = IoStatus::Old;
    ASSERT_EQ(io_open(19, text), IO_OK);
    FArray<int32_t> k{-1, -1, -1};
    lecent(k.view(), 0, 19, 1);
    lecent(k.view(), 3, 19, 1);
    EXPECT_EQ(k(3), 3);
    FArray<double> x{-1.0, -1.0, -1.0};
    lecree(x.view(), 3, 19, 1);
    EXPECT_EQ(x(1), 4.5);
    EXPECT_EQ(x(2), 5.5);
    EXPECT_EQ(x(3), -1.0);

    // Unformatted: one record a read; the end of the file leaves the values.
    IoOpenSpec bin;
    bin.name = "mesh.bin";
    bin.form = IoForm::Unformatted;
    ASSERT_EQ(io_open(20, bin), IO_OK);
    BigEndianWriter w;
    w.put_i4(7);
    w.put_i4(-8);
    io_write_record(20, w.bytes());
    w.clear();
    w.put_r8(0.25);
    io_write_record(20, w.bytes());
    io_rewind(20);
    FArray<int32_t> n2{0, 0};
    lecent(n2.view(), 2, 20, 0);
    EXPECT_EQ(n2(1), 7);
    EXPECT_EQ(n2(2), -8);
    FArray<double> r{0.0};
    lecree(r.view(), 1, 20, 0);
    EXPECT_EQ(r(1), 0.25);
    lecree(r.view(), 1, 20, 0);
    EXPECT_EQ(r(1), 0.25);
}

} // namespace
} // namespace voran
