// The restart and rebuild files of DUVU (rpmcnl, rbmcnl): the degree-of-
// freedom records byte by byte for free, prescribed and equation-less
// degrees of freedom; a state written from hand-set arrays and read back
// bit for bit (one-record and paged element states, displacements dropped
// on request); and files of another model or damaged files, which stop
// with 312 (313 + 312) or 400 before any array is overrun.
#include "modules/nonlinear/duvu.hpp"

#include "fe/workfiles.hpp"
#include "kernel/fortio/units.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/fe/fe_fixture.hpp"
#include "tests/modules/framed_records.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace voran {
namespace {

using Bytes = std::vector<unsigned char>;

// The count is written as given and never checked against the number of values, so a test can
// build a record whose count and contents disagree. A matching record of 6 values takes 4 + 6 * 8
// = 52 bytes.
Bytes dof_record(int32_t count, const std::vector<double> &values) {
    BigEndianWriter w;
    w.put_i4(count);
    for (double v : values) w.put_r8(v);
    return w.bytes();
}

// Bare big-endian integers without a leading count: ints({20, 1}) is 8 bytes, the page length and
// the number of pages as the files hold them.
Bytes ints(std::initializer_list<int32_t> values) {
    BigEndianWriter w;
    for (int32_t v : values) w.put_i4(v);
    return w.bytes();
}

using testing::framed;

// Compares the stored bytes rather than the values: 0.0 and -0.0 differ here although == calls
// them equal, and a NaN matches an identical NaN.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Six degrees of freedom: equations 1, 2, 3 at dofs 1, 4, 5; dofs 2 and 6
// prescribed (numbers 1 and 2); dof 3 without an equation.  Two elements of
// 4 values and of 5 state values each.
class DuvuRestart : public testing::FeFixture {
  protected:
    // Unit 20 carries the file under test and unit 21 (kUnit + 1) is used by records(); the
    // element-state pages need a unit of their own because they stay open while a restart file is
    // written or read.
    static constexpr int32_t kUnit = 20, kPages = 25;

    void SetUp() override {
        FeFixture::SetUp();
        codl.ndlt = 6;
        reso.neq = 3;
        // With 2 elements this gives the 8 values of vcoel, and pinl.value = 5 below gives the 10
        // state values used in vplas.
        cont.nsig = 4;
        elem.nelt = 2;
        pinl.value = 5;
        // The page buffer holds 20 values, more than the 10 in use, so tests can tell the page
        // length from the number of states actually stored.
        lvec.lbuf = 20;
        lvec.npage = 1;
        fsec.mode = 0;
        // A positive entry is an equation number, a negative one is minus the number of a
        // prescribed value, and 0 means neither. Dof 4 holds 2, so its displacement is vut(2); dof
        // 6 holds -2, so its value is prescribed(2) = -0.5.
        const int32_t kneq_values[6] = {1, -1, 0, 2, 3, -2};
        for (int32_t i = 1; i <= 6; ++i) kneq(i) = kneq_values[i - 1];
        // Most of these values, such as 1/3 or 0.7/3, have no exact binary form, so a loss of
        // precision on the way through the file would show in the bit comparison. Each array has
        // its own formula, which exposes swapped records.
        for (int32_t i = 1; i <= 3; ++i) {
            vut(i) = 1.0 / (i + 2);
            vuj(i) = -0.1 * i;
            vpt(i) = 10.0 * i + 0.3;
            vpj(i) = 0.7 / i;
            vres(i) = 1e-3 / (i + 6);
        }
        prescribed(1) = 0.25;
        prescribed(2) = -0.5;
        // Kept far from vpt on purpose of the checks: dof 1 has 100.33 here but 10.3 in vpt(1), so
        // a record shows which of the two arrays a load came from.
        for (int32_t i = 1; i <= 6; ++i) dof_loads(i) = 100.0 + i / 3.0;
        for (int32_t i = 1; i <= 8; ++i) vcoel(i) = -i / 7.0;
        for (int32_t i = 1; i <= 10; ++i) vplas(i) = i * 1.1;
    }

    // Without fresh the status keeps its default and the existing file is opened for reading; with
    // it, any earlier content is replaced. The function returns void because ASSERT_EQ needs that.
    void open(int32_t unit, const std::string &name, bool fresh) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        if (fresh) spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }

    // The argument 2 before the last selects writing, 1 selects reading. The unit is closed
    // afterwards so that records() or read_restart() can open the same file again.
    void write_restart() {
        open(kUnit, "state.rst", true);
        frep.write_unit = kUnit;
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), prescribed.view(), vres.view(), vtrav.view(),
               dof_loads.view(), kneq.view(), 2, 0);
        io_close(kUnit);
    }
    // The unit stays open after the read, positioned wherever rpmcnl left it; the safety-factor
    // test below depends on this. A nonzero drop asks for the displacements to be read but not
    // kept.
    void read_restart(int32_t drop = 0) {
        open(kUnit, "state.rst", false);
        frep.read_unit = kUnit;
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), prescribed.view(), vres.view(), vtrav.view(),
               dof_loads.view(), kneq.view(), 1, drop);
    }
    // Here the unit goes in as an argument, whereas rpmcnl takes it from frep. The same helper
    // writes (mode 2) and reads (mode 1), so fresh has to agree with mode: replacing the file
    // before a read would lose its records.
    void rebuild(int32_t mode, bool fresh) {
        open(kUnit, "state.reb", fresh);
        rbmcnl(vcoel.view(), vplas.view(), vut.view(), vuj.view(), vpt.view(), vpj.view(), prescribed.view(),
               vres.view(), vtrav.view(), kneq.view(), mode, 0, kUnit);
        io_close(kUnit);
    }

    // The records of a file.
    std::vector<Bytes> records(const std::string &name) {
        // The loop below ends at the first status other than IO_OK, whether end of file or error,
        // which is why callers assert the number of records before indexing them.
        open(kUnit + 1, name, false);
        std::vector<Bytes> out;
        Bytes b;
        while (io_read_record(kUnit + 1, b) == IO_OK) out.push_back(b);
        io_close(kUnit + 1);
        return out;
    }

    // The arrays as they are, to compare after a read.
    struct Saved {
        std::vector<double> vut, vuj, vpt, vpj, vres, dof_loads, vcoel, vplas;
    };
    // Turns the 1-based array into a 0-based vector: a(1) lands in v[0]. Tests that index a Saved
    // member directly must allow for that shift.
    static std::vector<double> copy(FArray<double> &a, int64_t n) {
        std::vector<double> v;
        for (int64_t i = 1; i <= n; ++i) v.push_back(a(i));
        return v;
    }
    // The initializers follow the declaration order of Saved; as all members have the same type, a
    // swap would compile unnoticed. Only the 10 state values in use are taken from the 20 of
    // vplas.
    Saved save() {
        return {copy(vut, 3), copy(vuj, 3), copy(vpt, 3), copy(vpj, 3), copy(vres, 3), copy(dof_loads, 6),
                copy(vcoel, 8), copy(vplas, 10)};
    }
    // 99.0 occurs in none of the saved states, so a value the read fails to restore cannot pass by
    // accident. Zeroing lbuf and npage likewise makes the read supply them. vcoel is left alone
    // because a read delivers the element values in vtrav.
    void clear_all() {
        for (FArray<double> *a : {&vut, &vuj, &vpt, &vpj, &vres, &dof_loads, &vtrav, &vplas}) a->fill(99.0);
        lvec.lbuf = 0;
        lvec.npage = 0;
    }
    // Checks as many entries as were saved; entries of the array beyond that, such as vplas(11) to
    // vplas(20), are not looked at.
    static void expect_bits(const std::vector<double> &expected, FArray<double> &a, const char *what) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(same_bits(a(static_cast<int64_t>(i) + 1), expected[i])) << what << " " << i + 1;
    }

    // kneq and dof_loads are sized by degree of freedom (6), vut, vuj, vpt and vres by equation
    // (3), and vplas by the page buffer (20) rather than by the 10 states stored.
    FArray<int32_t> kneq = FArray<int32_t>(6);
    FArray<double> vut = FArray<double>(3), vuj = FArray<double>(3), vpt = FArray<double>(3),
                   vpj = FArray<double>(6), vres = FArray<double>(3), prescribed = FArray<double>(2),
                   dof_loads = FArray<double>(6), vcoel = FArray<double>(8), vplas = FArray<double>(20),
                   vtrav = FArray<double>(8);
};

TEST_F(DuvuRestart, DegreeOfFreedomRecordsByKindOfDegreeOfFreedom) {
    nolint.icod = 11; // the element values are on the reduced rule's points
    write_restart();
    const std::vector<Bytes> r = records("state.rst");
    // In order: displacements, loads, residual, element values, page length with page count, and
    // one state record because there is a single page.
    ASSERT_EQ(r.size(), 6u);
    // Free: their value; prescribed: the prescribed value (record 1), the
    // load by degree of freedom (record 2), 0; no equation: 0, the load, 0.
    EXPECT_EQ(r[0], dof_record(6, {vut(1), 0.25, 0.0, vut(2), vut(3), -0.5}));
    EXPECT_EQ(r[1], dof_record(6, {vpt(1), dof_loads(2), dof_loads(3), vpt(2), vpt(3), dof_loads(6)}));
    EXPECT_EQ(r[2], dof_record(6, {vres(1), 0.0, 0.0, vres(2), vres(3), 0.0}));
    // The element values, then the rule code of their points.
    Bytes values = dof_record(8, copy(vcoel, 8));
    // The code adds 4 bytes after the values, outside their count of 8: 4 + 64 + 4 = 72 bytes in
    // all.
    for (unsigned char byte : ints({11})) values.push_back(byte);
    EXPECT_EQ(r[3], values);
    EXPECT_EQ(r[4], ints({20, 1}));
    // The state record holds 2 elements * 5 values = 10, not the page length of 20 announced by
    // the record before it.
    EXPECT_EQ(r[5], dof_record(10, copy(vplas, 10)));

    rebuild(2, true);
    const std::vector<Bytes> b = records("state.reb");
    // Five records by degree of freedom, where the restart file has three, then the same three
    // closing records.
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[0], r[0]);
    EXPECT_EQ(b[1], dof_record(6, {vuj(1), 0.0, 0.0, vuj(2), vuj(3), 0.0}));
    // Unlike record 2 of the restart file, the loads here are 0 at dofs 2, 3 and 6; dof_loads is
    // not an argument of rbmcnl.
    EXPECT_EQ(b[2], dof_record(6, {vpt(1), 0.0, 0.0, vpt(2), vpt(3), 0.0}));
    EXPECT_EQ(b[3], dof_record(6, {vpj(1), 0.0, 0.0, vpj(2), vpj(3), 0.0}));
    EXPECT_EQ(b[4], r[2]);
    // The two extra records shift the tail by two: b[5] to b[7] match r[3] to r[5].
    for (std::size_t i = 5; i < 8; ++i) EXPECT_EQ(b[i], r[i - 2]);
}

TEST_F(DuvuRestart, RestartWrittenThenReadRestoresTheState) {
    const Saved s = save();
    write_restart();
    clear_all();
    read_restart();
    expect_bits(s.vut, vut, "vut");
    expect_bits(s.vpt, vpt, "vpt");
    expect_bits(s.vres, vres, "vres");
    // The whole load record: the loads of the free degrees of freedom too.
    const std::vector<double> loads = {s.vpt[0], s.dof_loads[1], s.dof_loads[2], s.vpt[1], s.vpt[2], s.dof_loads[5]};
    // dof_loads(1) therefore comes back as 10.3, the value of vpt(1), and not as the 100.33 it
    // held before writing.
    expect_bits(loads, dof_loads, "dof_loads");
    expect_bits(s.vcoel, vtrav, "element values");
    expect_bits(s.vplas, vplas, "vplas");
    EXPECT_EQ(lvec.lbuf, 20);
    EXPECT_EQ(lvec.npage, 1);
}

TEST_F(DuvuRestart, DisplacementSwitchReadsButDropsTheDisplacements) {
    const Saved s = save();
    write_restart();
    clear_all();
    read_restart(1);
    // clear_all left 99.0 in vut, so the zeros are set by the read itself. The correct loads and
    // states that follow show that the displacement record was still consumed.
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(vut(i), 0.0);
    expect_bits(s.vpt, vpt, "vpt");
    expect_bits(s.vplas, vplas, "vplas");
}

TEST_F(DuvuRestart, PagedStatesGoBackToTheirPages) {
    // One element a page: pages of 5 values on the element-state file.
    open_work(kPages, "pages.bin");
    fvec.unit = kPages;
    lvec.lbuf = 5;
    lvec.npage = 2;
    FArray<double> page(5);
    for (int32_t j = 1; j <= 2; ++j) {
        for (int32_t i = 1; i <= 5; ++i) page(i) = 10.0 * j + i / 9.0;
        ecrit(kPages, j, page.view(), 5);
    }
    write_restart();
    const std::vector<Bytes> r = records("state.rst");
    // One record more than with a single page: r[5] and r[6] hold the states of pages 1 and 2.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[4], ints({5, 2}));
    FArray<double> zero(5);
    // Blanks both pages on the work file; otherwise the values written above would still be there
    // and the final check would pass without the read doing anything.
    for (int32_t j = 1; j <= 2; ++j) ecrit(kPages, j, zero.view(), 5);
    clear_all();
    read_restart();
    EXPECT_EQ(lvec.lbuf, 5);
    EXPECT_EQ(lvec.npage, 2);
    for (int32_t j = 1; j <= 2; ++j) {
        lectur(kPages, j, page.view(), 5);
        for (int32_t i = 1; i <= 5; ++i) EXPECT_TRUE(same_bits(page(i), 10.0 * j + i / 9.0)) << j << " " << i;
    }
}

TEST_F(DuvuRestart, RebuildWrittenThenReadRestoresTheState) {
    const Saved s = save();
    rebuild(2, true);
    clear_all();
    // Opened without replacing, so this reads what the call with mode 2 has just written.
    rebuild(1, false);
    expect_bits(s.vut, vut, "vut");
    expect_bits(s.vuj, vuj, "vuj");
    expect_bits(s.vpt, vpt, "vpt");
    expect_bits(s.vpj, vpj, "vpj");
    expect_bits(s.vres, vres, "vres");
    expect_bits(s.vcoel, vtrav, "element values");
    expect_bits(s.vplas, vplas, "vplas");
}

// Files built record by record: the model's records with one changed.
struct BadFile {
    const char *name;
    // Selects both the record layout from model_file and the routine that reads it, rbmcnl when
    // true and rpmcnl when false.
    bool rebuild;
    // Edits the records before they are framed and written, so the indices are those of
    // model_file.
    std::function<void(std::vector<Bytes> &)> change;
    const char *code;  // "" when the file is accepted
    const char *shown; // on the screen
};

// GoogleTest calls this to describe a parameter in its messages.
void PrintTo(const BadFile &f, std::ostream *os) { *os << f.name; }

// The element values, page and state records are at indices 3, 4 and 5 of a restart file and at 5,
// 6 and 7 of a rebuild file. The element values carry no rule code here, a form the accepted cases
// show to be readable.
std::vector<Bytes> model_file(bool rebuild) {
    const Bytes dofs = dof_record(6, {1, 2, 3, 4, 5, 6});
    std::vector<Bytes> r(rebuild ? 5 : 3, dofs);
    r.push_back(dof_record(8, std::vector<double>(8, 0.5)));
    r.push_back(ints({20, 1}));
    r.push_back(dof_record(10, std::vector<double>(10, 0.25)));
    return r;
}

// The element values of model_file followed by the rule code of their points.
Bytes values_on_rule(int32_t rule) {
    Bytes b = dof_record(8, std::vector<double>(8, 0.5));
    const Bytes code = ints({rule});
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

class DuvuBadFiles : public DuvuRestart, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DuvuBadFiles, StopBeforeStoringAValue) {
    const BadFile &f = GetParam();
    // The module integrates its stresses on the reduced rule.
    fint.nrect = 1;
    nolint.icod = 11;
    std::vector<Bytes> r = model_file(f.rebuild);
    f.change(r);
    write_file("bad.bin", framed(r));
    open(kUnit, "bad.bin", false);
    frep.read_unit = kUnit;
    // The result is -1 when the routine returns normally and 1 when it stops the program, as the
    // two branches below expect.
    const int status = stops([&] {
        if (f.rebuild)
            rbmcnl(vcoel.view(), vplas.view(), vut.view(), vuj.view(), vpt.view(), vpj.view(), prescribed.view(),
                   vres.view(), vtrav.view(), kneq.view(), 1, 0, kUnit);
        else
            rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), prescribed.view(), vres.view(), vtrav.view(),
                   dof_loads.view(), kneq.view(), 1, 0);
    });
    if (std::string(f.code).empty()) {
        EXPECT_EQ(status, -1) << screen();
        return;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(status_code(), f.code);
    EXPECT_NE(screen().find(f.shown), std::string::npos) << screen();
}

// A count that is consistent with its bytes but not with the model gives 312; bytes that do not
// fit the count, or a missing record, give 400. Nine states stop a restart but not a rebuild,
// while eleven stop both, the model having 10. A page of 8 is too short for 2 * 5 values on one
// page, and pages of 400 exceed the buffer of 20. The last argument names each test, so names must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Duvu, DuvuBadFiles,
    ::testing::Values(
        BadFile{"MoreDegreesOfFreedom", false, [](auto &r) { r[0] = dof_record(7, std::vector<double>(7, 1.0)); },
                "312", "NDLT = 7"},
        BadFile{"FewerDegreesOfFreedomInTheResidual", false,
                [](auto &r) { r[2] = dof_record(5, std::vector<double>(5, 1.0)); }, "312", "NDLT1 = 6"},
        BadFile{"RebuildLoadIncrementOfAnotherModel", true,
                [](auto &r) { r[3] = dof_record(600, std::vector<double>(600, 1.0)); }, "312", "NDLT = 600"},
        BadFile{"DegreeOfFreedomRecordShort", false, [](auto &r) { r[1].resize(r[1].size() - 8); }, "400",
                "IERRVQ = 400"},
        BadFile{"TooManyElementValues", false, [](auto &r) { r[3] = dof_record(9, std::vector<double>(9, 1.0)); },
                "312", "JCOEL1 = 8"},
        BadFile{"NegativeElementValueCount", false, [](auto &r) { r[3] = dof_record(-1, {}); }, "312", "JCOEL = -1"},
        BadFile{"FewerElementValues", false, [](auto &r) { r[3] = dof_record(3, {1, 2, 3}); }, "", ""},
        // The points of the values are those of the module's rule, or the
        // file is refused: its element states are by point too.
        BadFile{"ElementValuesOfTheModulesRule", false, [](auto &r) { r[3] = values_on_rule(11); }, "", ""},
        BadFile{"ElementValuesOfAnotherRule", false, [](auto &r) { r[3] = values_on_rule(1); }, "312",
                "at the points of rule 1 (ITC 1), this module at those of rule 11"},
        BadFile{"RebuildElementValuesOfAnotherRule", true, [](auto &r) { r[5] = values_on_rule(1); }, "312",
                "at the points of rule 1 (ITC 1), this module at those of rule 11"},
        BadFile{"ElementValuesOfNoRule", false, [](auto &r) { r[3] = values_on_rule(7); }, "400", "IERRVQ = 400"},
        BadFile{"RestartWithFewerStates", false, [](auto &r) { r[5] = dof_record(9, std::vector<double>(9, 1.0)); },
                "312", "Problem at restart"},
        BadFile{"RestartWithMoreStates", false,
                [](auto &r) { r[5] = dof_record(11, std::vector<double>(11, 1.0)); }, "312", "JPLAS1 = 10"},
        BadFile{"RebuildWithFewerStates", true, [](auto &r) { r[7] = dof_record(9, std::vector<double>(9, 1.0)); },
                "", ""},
        BadFile{"RebuildWithMoreStates", true,
                [](auto &r) { r[7] = dof_record(11, std::vector<double>(11, 1.0)); }, "312", "JPLAS = 11"},
        BadFile{"LastRecordTruncated", false, [](auto &r) { r[5].resize(r[5].size() - 3); }, "400", "IERRVQ = 400"},
        BadFile{"FileEndsBeforeTheStates", false, [](auto &r) { r.pop_back(); }, "400", "IERRVQ = 400"},
        BadFile{"EmptyFile", false, [](auto &r) { r.clear(); }, "400", "IERRVQ = 400"},
        BadFile{"PagesTooShortForTheElements", false, [](auto &r) { r[4] = ints({8, 1}); }, "312", "LVEC1 = 8"},
        // Pages need the element-state file, which this module has not opened.
        BadFile{"PagesWithoutTheStateFile", false, [](auto &r) { r[4] = ints({5, 2}); }, "312", "LVEC2 = 2"},
        BadFile{"PagesLongerThanTheBuffer", false, [](auto &r) { r[4] = ints({400, 2}); }, "312", "LVEC1 = 400"},
        BadFile{"NoPage", false, [](auto &r) { r[4] = ints({20, 0}); }, "312", "LVEC2 = 0"}),
    [](const ::testing::TestParamInfo<BadFile> &info) { return std::string(info.param.name); });

TEST_F(DuvuRestart, ASinglePageLongerThanTheBufferKeepsTheModulesPageLength) {
    std::vector<Bytes> r = model_file(false);
    // With two pages a length of 400 is refused, but a single page is accepted since only its 10
    // states are read; the module then keeps its own length of 20.
    r[4] = ints({400, 1});
    write_file("long.bin", framed(r));
    open(kUnit, "long.bin", false);
    frep.read_unit = kUnit;
    rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), prescribed.view(), vres.view(), vtrav.view(),
           dof_loads.view(), kneq.view(), 1, 0);
    EXPECT_EQ(lvec.lbuf, 20);
    EXPECT_EQ(lvec.npage, 1);
    // The last state in use held 11.0 after SetUp, so 0.25 can only come from the file.
    EXPECT_EQ(vplas(10), 0.25);
}

TEST_F(DuvuRestart, SafetyFactorSearchReadsFromTheFirstRecord) {
    write_restart();
    read_restart();
    // The file is still open after read_restart, past its records. The call below does not reopen
    // it, so it finds the displacements only if rpmcnl goes back to the first record in this mode.
    fsec.mode = 1;
    vut.fill(0.0);
    rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), prescribed.view(), vres.view(), vtrav.view(),
           dof_loads.view(), kneq.view(), 1, 0);
    // The value SetUp gave vut(1), 1.0 / (1 + 2), in place of the 0.0 filled in just before the
    // second read.
    EXPECT_EQ(vut(1), 1.0 / 3);
}

} // namespace
} // namespace voran
