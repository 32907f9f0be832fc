// The restart file of MPNL (rpmpnl): its records byte by byte; a state
// written from hand-set arrays and read back bit for bit (one-record and
// paged element states); what INU, INP, INT and INL keep out of a read; and
// files of another model or damaged ones, which stop with 312 before any
// value of the module changes.
#include "modules/poromechanics/mpnl.hpp"

#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/modules/framed_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

// Drives rpmpnl through a real file: a fixture holds a small state in arrays, mode 2 writes it to
// a unit and mode 1 reads it back. Tests either compare the raw records with bytes built by a
// big-endian writer, or overwrite the arrays between the two calls and look at what returns. Model
// sizes, paging and option marks live in global records, so changing one after the write makes the
// same file look foreign or limits what is taken from it. Counted records start with a four-byte
// integer count, followed by eight-byte reals.
Bytes counted(int32_t count, const std::vector<double> &values) {
    BigEndianWriter w;
    w.put_i4(count);
    for (double v : values) w.put_r8(v);
    return w.bytes();
}

// Compares representations, not values: 0.0 and -0.0 differ here, and a NaN equals a copy of
// itself.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three nodes: node 1 (u, v, p, T) with dofs 1-4, node 2 (u, v, T) with
// dofs 5-7, node 3 (u, v) with dofs 8-9.  Equations 1, 2, 3, 4, 5, 6 at dofs
// 1, 3, 4, 5, 7, 8; dofs 2 and 9 prescribed (numbers 1 and 2), dof 6
// without an equation.  Two elements of c1 = 2 results and nv = 7 states.
class MpnlRestart : public testing::FeFixture {
  protected:
    // Two units, because in the paged case the element-state file stays open while the restart
    // file is written and read.
    static constexpr int32_t kUnit = 20, kPages = 25;
    // vut, vre and vpt have one entry per equation, vdimp and vpr one per prescribed degree of
    // freedom. vcoel is 2 elements times 2 results and vnl1 is 2 elements times 7 states.
    FArray<double> vut = FArray<double>(6), vdimp = FArray<double>(2), vcoel = FArray<double>(4),
                   vnl1 = FArray<double>(14), vre = FArray<double>(6), vpt = FArray<double>(6),
                   vpr = FArray<double>(2), vtrav = FArray<double>(18);
    // A positive entry is an equation number, a negative one is minus the number of a prescribed
    // value, and 0 means neither. Degree of freedom 9 holds -2 and so refers to vdimp(2).
    FArray<int32_t> kneq = FArray<int32_t>{1, -1, 2, 3, 4, 0, 5, 6, -2};
    // Node n owns the degrees of freedom kdlnc(n) + 1 to kdlnc(n + 1): node 2 has 5, 6 and 7.
    FArray<int32_t> kdlnc = FArray<int32_t>{0, 4, 7, 9};
    double t = 2.5;

    // Sets every size that the read compares with the file. One page makes the element states a
    // single record, and ini is reset because tests of this fixture leave marks in it.
    void SetUp() override {
        FeFixture::SetUp();
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndlt = 9;
        reso.neq = 6;
        elem.nelt = 2;
        cont.nsig = 2;
        vnli.per_element = 7;
        lvec.lbuf = 100;
        lvec.npage = 1;
        ini = Ini{};
        for (int32_t i = 1; i <= 6; ++i) {
            // Values such as 1/3 have no exact binary form, so a detour through text or single
            // precision would be likely to change their bits.
            vut(i) = 1.0 / (i + 2);
            vre(i) = 1e-3 / (i + 6);
            vpt(i) = 10.0 * i + 0.3;
        }
        vdimp(1) = 0.25;
        vdimp(2) = -0.5;
        vpr(1) = 7.5;
        vpr(2) = -8.5;
        for (int32_t i = 1; i <= 4; ++i) vcoel(i) = -i / 7.0;
        for (int32_t i = 1; i <= 14; ++i) vnl1(i) = i * 1.1;
    }

    // With fresh set, an existing file is replaced. The helper returns void because ASSERT_EQ
    // needs a void function.
    void open(const std::string &name, bool fresh) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        if (fresh) spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(kUnit, spec), IO_OK);
    }
    // Mode 2 writes. The unit is closed afterwards, so the next open starts again at the first
    // record.
    void write_restart() {
        open("state.rst", true);
        frep.write_unit = kUnit;
        rpmpnl(vut.view(), vdimp.view(), vcoel.view(), vnl1.view(), vre.view(), vpt.view(), vpr.view(),
               vtrav.view(), t, kneq.view(), kdlnc.view(), 2);
        io_close(kUnit);
    }
    // Mode 1 reads into the same arrays that were written, so a test calls clear() first to tell
    // restored values from leftovers.
    void read_restart() {
        open("state.rst", false);
        frep.read_unit = kUnit;
        rpmpnl(vut.view(), vdimp.view(), vcoel.view(), vnl1.view(), vre.view(), vpt.view(), vpr.view(),
               vtrav.view(), t, kneq.view(), kdlnc.view(), 1);
        io_close(kUnit);
    }
    // Returns the payload of each record in file order and stops at the first read that is not
    // IO_OK, normally the end of the file.
    std::vector<Bytes> records() {
        open("state.rst", false);
        std::vector<Bytes> out;
        Bytes b;
        while (io_read_record(kUnit, b) == IO_OK) out.push_back(b);
        io_close(kUnit);
        return out;
    }
    // Shifts from base 1 to base 0: a(i) ends up in v[i - 1], hence the i - 1 in the checks.
    static std::vector<double> copy(const FArray<double> &a) {
        std::vector<double> v;
        for (int64_t i = 1; i <= a.size(); ++i) v.push_back(a(i));
        return v;
    }
    // Leaves vdimp alone. The time goes to 0 whatever the fill value.
    void clear(double value) {
        for (FArray<double> *a : {&vut, &vcoel, &vnl1, &vre, &vpt, &vpr}) a->fill(value);
        t = 0.0;
    }
    // Reports all differing entries instead of stopping at the first, with the index in base 1 as
    // in the arrays.
    static void expect_bits(const std::vector<double> &want, const FArray<double> &got, const char *what) {
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(same_bits(want[i], got(int64_t(i) + 1))) << what << "(" << i + 1 << ")";
    }
    std::string status_code() {
        io_flush_all();
        std::string text = read_file("study.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

// The three vectors are expanded from equations to the 9 degrees of freedom. They differ at the
// prescribed ones, 2 and 9: vdimp fills them in the first, zeros in the second and vpr in the
// third. Degree of freedom 6, without an equation, is 0 in all three.
TEST_F(MpnlRestart, RecordsByDegreeOfFreedom) {
    write_restart();
    const std::vector<Bytes> r = records();
    ASSERT_EQ(r.size(), 7u);
    BigEndianWriter time;
    time.put_r8(2.5);
    EXPECT_EQ(r[0], time.bytes());
    EXPECT_EQ(r[1], counted(9, {vut(1), 0.25, vut(2), vut(3), vut(4), 0.0, vut(5), vut(6), -0.5}));
    EXPECT_EQ(r[2], counted(9, {vre(1), 0.0, vre(2), vre(3), vre(4), 0.0, vre(5), vre(6), 0.0}));
    EXPECT_EQ(r[3], counted(9, {vpt(1), 7.5, vpt(2), vpt(3), vpt(4), 0.0, vpt(5), vpt(6), -8.5}));
    EXPECT_EQ(r[4], counted(4, copy(vcoel)));
    // The paging record is lbuf then npage, and it precedes the states because it tells how they
    // are split.
    BigEndianWriter paging;
    paging.put_i4(100);
    paging.put_i4(1);
    EXPECT_EQ(r[5], paging.bytes());
    EXPECT_EQ(r[6], counted(14, copy(vnl1)));
}

// Element results are added to what vcoel holds, not copied over it: entry 1 becomes 0.5 - 1/7.
// The values of vpr are in the file at the prescribed degrees of freedom, but the read leaves vpr
// at the 0 set by clear().
TEST_F(MpnlRestart, ReadBackRestoresTheStateButNotTheReactions) {
    const std::vector<double> u = copy(vut), re = copy(vre), pt = copy(vpt), coel = copy(vcoel), nl = copy(vnl1);
    write_restart();
    clear(0.0);
    vcoel.fill(0.5); // the initial stresses of the new module
    read_restart();
    EXPECT_EQ(t, 2.5);
    expect_bits(u, vut, "vut");
    expect_bits(re, vre, "vre");
    expect_bits(pt, vpt, "vpt");
    expect_bits(nl, vnl1, "vnl1");
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vcoel(i), 0.5 + coel[size_t(i - 1)]);
    EXPECT_EQ(vpr(1), 0.0);
    EXPECT_EQ(vpr(2), 0.0);
    EXPECT_EQ(codl.ndlt, 9);
    EXPECT_EQ(lvec.lbuf, 100);
}

struct Kept {
    const char *name;
    // Aggregate order is inu, inp, int_, inl. An inp of 10 marks phase 2 alone, yet the pressure
    // equation must still be kept.
    Ini flags;
    std::vector<int32_t> kept; // equations that keep the module's value
};
void PrintTo(const Kept &k, std::ostream *os) { *os << k.name; }

class MpnlRestartOptions : public MpnlRestart, public ::testing::WithParamInterface<Kept> {};

TEST_P(MpnlRestartOptions, KeepTheirKindOutOfTheRead) {
    const Kept &k = GetParam();
    const std::vector<double> u = copy(vut);
    write_restart();
    // No written displacement, pressure or temperature is -1, so a -1 after the read can only be
    // the module's own value. The marks are set after the write, as they concern the read.
    clear(-1.0);
    ini = k.flags;
    read_restart();
    for (int32_t e = 1; e <= 6; ++e) {
        const bool kept = std::find(k.kept.begin(), k.kept.end(), e) != k.kept.end();
        EXPECT_EQ(vut(e), kept ? -1.0 : u[size_t(e - 1)]) << "equation " << e;
    }
}

// Displacements: equations 1, 4, 6; the pressure of node 1: 2; the
// temperatures: 3 and 5 (the last unknown of node 2, which has no pressure).
INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlRestartOptions,
                         ::testing::Values(Kept{"NoOption", Ini{}, {}}, Kept{"Inu", Ini{1, 0, 0, 0}, {1, 4, 6}},
                                           Kept{"InpOfAnyPhase", Ini{0, 10, 0, 0}, {2}},
                                           Kept{"Int", Ini{0, 0, 1, 0}, {3, 5}},
                                           Kept{"All", Ini{1, 1, 1, 0}, {1, 2, 3, 4, 5, 6}}),
                         [](const ::testing::TestParamInfo<Kept> &info) { return std::string(info.param.name); });

// With 2 results per element, the 7 states split into 1-2, 3-4, 5-6 and a last one. INL takes 1-2
// and 5-6, which for element 2 are entries 8-9 and 12-13 of vnl1; the others keep the 0 from
// clear().
TEST_F(MpnlRestart, InlTakesTheFirstAndThirdBlocksOfEachState) {
    const std::vector<double> nl = copy(vnl1);
    write_restart();
    clear(0.0);
    ini.inl = 1;
    read_restart();
    for (int32_t e = 0; e < 2; ++e)
        for (int32_t k = 1; k <= 7; ++k) {
            const int32_t i = 7 * e + k;
            const bool taken = k <= 2 || (k >= 5 && k <= 6);
            EXPECT_EQ(vnl1(i), taken ? nl[size_t(i - 1)] : 0.0) << i;
        }
}

TEST_F(MpnlRestart, PagedStatesGoBackToTheirPages) {
    // One element a page: pages of 7 values on the element-state file.
    open_work(kPages, "pages.bin");
    // The page values differ from those in vnl1, so the records show that the states are written
    // from the page file and not from the array.
    fvec.unit = kPages;
    lvec.lbuf = 7;
    lvec.npage = 2;
    FArray<double> page(7);
    for (int32_t j = 1; j <= 2; ++j) {
        for (int32_t i = 1; i <= 7; ++i) page(i) = 10.0 * j + i / 9.0;
        ecrit(kPages, j, page.view(), 7);
    }
    const std::vector<double> nl = copy(vnl1);
    write_restart();
    const std::vector<Bytes> r = records();
    ASSERT_EQ(r.size(), 8u);
    // Writing passes the pages through to the restart file without disturbing vnl1.
    expect_bits(nl, vnl1, "vnl1 after writing");
    for (int32_t j = 1; j <= 2; ++j) {
        BigEndianWriter want; // P values, no count
        for (int32_t i = 1; i <= 7; ++i) want.put_r8(10.0 * j + i / 9.0);
        // Six records come before the pages, so page 1 is r[6] and page 2 is r[7].
        EXPECT_EQ(r[size_t(5 + j)], want.bytes()) << "page " << j;
    }
    FArray<double> zero(7);
    // Overwrites both pages, so what lectur finds after the read must have come from the restart
    // file.
    for (int32_t j = 1; j <= 2; ++j) ecrit(kPages, j, zero.view(), 7);
    clear(0.0);
    read_restart();
    EXPECT_EQ(lvec.lbuf, 7);
    EXPECT_EQ(lvec.npage, 2);
    for (int32_t j = 1; j <= 2; ++j) {
        lectur(kPages, j, page.view(), 7);
        for (int32_t i = 1; i <= 7; ++i) {
            EXPECT_TRUE(same_bits(page(i), 10.0 * j + i / 9.0)) << j << " " << i;
            // The read fills vnl1 as well as the page file: page 2 lands in entries 8 to 14.
            EXPECT_TRUE(same_bits(vnl1(7 * (j - 1) + i), 10.0 * j + i / 9.0)) << j << " " << i;
        }
    }
}

struct Foreign {
    const char *name;
    std::function<void()> change; // the module as the read finds it
};
void PrintTo(const Foreign &f, std::ostream *os) { *os << f.name; }

class MpnlForeignFiles : public MpnlRestart, public ::testing::WithParamInterface<Foreign> {};

// The change is applied after the write, so the file keeps the old sizes. The three counts are
// saved after the change, which makes the last checks catch a read that copies the file's counts
// into the records.
TEST_P(MpnlForeignFiles, StopWith312AndChangeNothing) {
    write_restart();
    clear(-1.0);
    GetParam().change();
    const int32_t ndlt = codl.ndlt, lbuf = lvec.lbuf, npage = lvec.npage;
    EXPECT_EQ(testing::exit_status_of([&] { read_restart(); }), 1);
    EXPECT_EQ(status_code(), "312");
    for (FArray<double> *a : {&vut, &vre, &vpt, &vcoel, &vnl1})
        for (int64_t i = 1; i <= a->size(); ++i) EXPECT_EQ((*a)(i), -1.0);
    EXPECT_EQ(codl.ndlt, ndlt);
    EXPECT_EQ(lvec.lbuf, lbuf);
    EXPECT_EQ(lvec.npage, npage);
}

// The file holds 9 degrees of freedom, 4 results, 14 states and paging (100, 1). Each case alters
// one number on the module side: 3 elements would need 3 * 2 = 6 results, and 6 states per element
// would make 12 in all.
INSTANTIATE_TEST_SUITE_P(
    Mpnl, MpnlForeignFiles,
    ::testing::Values(Foreign{"FewerDegreesOfFreedom", [] { codl.ndlt = 8; }},
                      Foreign{"MoreElements", [] { elem.nelt = 3; }},
                      Foreign{"OtherResultCount", [] { cont.nsig = 1; }},
                      Foreign{"OtherStateCount", [] { vnli.per_element = 6; }},
                      Foreign{"OtherPageLength", [] { lvec.lbuf = 50; }},
                      Foreign{"OtherPaging", [] { lvec.npage = 2; }}),
    [](const ::testing::TestParamInfo<Foreign> &info) { return std::string(info.param.name); });

class MpnlTruncatedFiles : public MpnlRestart, public ::testing::WithParamInterface<int> {};

// The first n records of the file whole, then none; -1: every record, the
// states record one value short of its count.
TEST_P(MpnlTruncatedFiles, StopWith312) {
    write_restart();
    std::vector<Bytes> r = records();
    const int n = GetParam();
    // A cut at 0 leaves an empty file, 3 ends after the second vector and 6 lacks just the states.
    // For -1, dropping 8 bytes leaves 13 values behind a count of 14.
    if (n >= 0) r.resize(size_t(n));
    else r[6].resize(r[6].size() - 8);
    // records() returns bare payloads, so the framing has to be put back for the shortened file to
    // remain readable record by record.
    write_file("state.rst", testing::framed(r));
    clear(-1.0);
    EXPECT_EQ(testing::exit_status_of([&] { read_restart(); }), 1);
    EXPECT_EQ(status_code(), "312");
    // With n = 6 the displacements are complete in the file and still must not reach vut, so
    // nothing may be stored before the states record has been read.
    EXPECT_EQ(vut(1), -1.0);
    EXPECT_EQ(vnl1(1), -1.0);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlTruncatedFiles, ::testing::Values(0, 3, 6, -1));

// Both units are nonzero, so it is mode 3 that makes the call do nothing. The unit was not opened
// beforehand, and it must not be open afterwards.
TEST_F(MpnlRestart, OtherModesDoNothing) {
    frep.write_unit = frep.read_unit = kUnit;
    rpmpnl(vut.view(), vdimp.view(), vcoel.view(), vnl1.view(), vre.view(), vpt.view(), vpr.view(), vtrav.view(), t,
           kneq.view(), kdlnc.view(), 3);
    EXPECT_FALSE(io_is_open(kUnit));
    EXPECT_EQ(t, 2.5);
}

} // namespace
} // namespace voran
