// The solution block of PROB's restart file on a model built by hand: four
// degrees of freedom (free, prescribed, without equation, free), a solid
// and an interface of three points; the records byte for byte, with and
// without fibres, and the state restored by reading them back.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/framed_records.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Bytes = std::vector<unsigned char>;

// Appends x as four bytes, most significant first, so 258 gives 0, 0, 1, 2. The cast to unsigned
// keeps negative values well defined under the shift.
void i4(Bytes &b, int32_t x) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>((static_cast<uint32_t>(x) >> s) & 0xff));
}
// Builds the payload of one record: a four-byte count, then the bit pattern of each double in
// eight bytes, high byte first. Two values thus take 4 + 16 = 20 bytes; testing::framed adds the
// record framing afterwards.
Bytes reals(const std::vector<double> &v) {
    Bytes b;
    i4(b, static_cast<int32_t>(v.size()));
    for (double x : v) {
        const auto u = std::bit_cast<uint64_t>(x);
        for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>((u >> s) & 0xff));
    }
    return b;
}
Bytes ints(const std::vector<int32_t> &v) {
    Bytes b;
    i4(b, static_cast<int32_t>(v.size()));
    for (int32_t x : v) i4(b, x);
    return b;
}

class ProbRestart : public testing::ModelSandbox {
  protected:
    FArray<double> vut{10.0, 20.0}, vdim2{5.0}, vtrav{0, 0, 0, 0}, vcoel{1.0, 2.0, 3.0, 4.0}, vsig{0.5, 0.25},
        vnlg{-1.0, -1.0}, vpr00{1.5, 2.5, 3.5, 4.5}, vdvn{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, vres{7.0, 8.0};
    // A positive kneq entry is an index into vut, a negative one an index into vdim2, and 0 yields
    // 0.0, hence the first record {10, 5, 0, 20}. Of ktac just the first three codes reach the
    // file; the 9s do not.
    FArray<int32_t> kneq{1, -1, 0, 2}, ktac{0, 1, 3, 9, 9, 9};
    FArray<std::string> ktype{"MBT6    ", "FDQ6    "};

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndlt = 4;
        reso.neq = 2;
        elem.nelt = 2;
        elem.ngrpe = 2;
        cont.nsig = 2;
        tact2.word(1) = 3;
        tact2.word(2) = 2;
        tact2.word(12) = 1;
        tacf.nfibr1 = 0;
    }
    // A failed ASSERT here returns from this helper alone, so the calling test records the failure
    // but carries on.
    void open(int32_t unit, const std::string &name, bool fresh) {
        IoOpenSpec spec;
        spec.name = name;
        spec.form = IoForm::Unformatted;
        spec.status = fresh ? IoStatus::Replace : IoStatus::Old;
        ASSERT_EQ(io_open(unit, spec), IO_OK);
    }
    // Mode 2 writes to frep.write_unit and mode 1 reads from frep.read_unit; the unit must be open
    // and set beforehand.
    void rpprob_(int32_t mode) {
        rpprob(vut.view(), vdim2.view(), vtrav.view(), vcoel.view(), vsig.view(), vnlg.view(), kneq.view(),
               ktype.view(), ktac.view(), vpr00.view(), vdvn.view(), vres.view(), mode);
    }
    // Clears the arrays before a read, so that restored values can come from nowhere but the file.
    // The -7 is not among the stored codes and marks entries left untouched; vnlg keeps its
    // initial -1.
    void wipe() {
        for (auto *a : {&vut, &vdim2, &vtrav, &vsig, &vpr00, &vdvn, &vres}) a->fill(0.0);
        ktac.fill(-7);
    }
};

TEST_F(ProbRestart, SixRecordsWrittenAndReadBack) {
    open(30, "restart", true);
    frep.write_unit = 30;
    rpprob_(2);
    io_close(30);
    const std::vector<Bytes> records = {reals({10.0, 5.0, 0.0, 20.0}), reals({1.0, 2.0, 3.0, 4.0}), reals({0.5, 0.25}),
                                        ints({0, 1, 3}), reals({1.5, 2.5, 3.5, 4.5}), reals({7.0, 8.0})};
    EXPECT_EQ(read_file("restart"), testing::framed(records));
    EXPECT_NE(listing().find("\n\n\n\n\n                    ecriture pour reprise sur le fichier numero :   30\n"
                             "                    " +
                             std::string(45, '-') + "\n\n\n"),
              std::string::npos)
        << listing();

    wipe();
    open(31, "restart", false);
    frep.read_unit = 31;
    rpprob_(1);
    EXPECT_EQ(vut(1), 10.0);
    EXPECT_EQ(vut(2), 20.0);
    EXPECT_EQ(vdim2(1), 5.0);
    // vtrav receives the second record, which was written from vcoel.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vtrav(i), static_cast<double>(i)); // for the caller to add
    EXPECT_EQ(vsig(2), 0.25);
    // The three stored codes fill both halves of ktac on reading.
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(ktac(i), (std::vector<int32_t>{0, 1, 3, 0, 1, 3})[i - 1]) << i;
    EXPECT_EQ(vnlg(1), 0.0);
    EXPECT_EQ(vnlg(2), 13.0);
    EXPECT_EQ(vpr00(4), 4.5);
    EXPECT_EQ(vres(2), 8.0);
    EXPECT_EQ(vdvn(1), 0.0); // no fibres: untouched
    // The underline is as long as the title up to its colon: 44 dashes here, 45 for the longer
    // word "ecriture".
    EXPECT_NE(listing().find("lecture pour reprise sur le fichier numero :   31\n                    " +
                             std::string(44, '-') + "\n"),
              std::string::npos);
    io_close(31);
}

TEST_F(ProbRestart, FibresAddASeventhRecordAndOtherMeshesAreRefused) {
    tacf.nfibr1 = 2;
    open(30, "restart", true);
    frep.write_unit = 30;
    rpprob_(2);
    io_close(30);
    const std::string bytes = read_file("restart");
    const std::string seventh = testing::framed({reals({0.1, 0.2, 0.3, 0.4, 0.5, 0.6})});
    // Without this guard a short file would make the unsigned difference below wrap, and substr
    // would throw.
    ASSERT_GE(bytes.size(), seventh.size());
    EXPECT_EQ(bytes.substr(bytes.size() - seventh.size()), seventh);
    wipe();
    open(31, "restart", false);
    frep.read_unit = 31;
    rpprob_(1);
    EXPECT_EQ(vdvn(6), 0.6);
    io_close(31);

    // A model of three degrees of freedom does not take the file: nothing
    // is stored.
    wipe();
    // Only ndlt changes, so the count of 4 heading the first record no longer matches.
    codl.ndlt = 3;
    open(31, "restart", false);
    EXPECT_EQ(exit_status_of([&] { rpprob_(1); }), 1);
    EXPECT_NE(errors().find("RPPROB : FICHIER DE REPRISE restart : ENREGISTREMENT 1 : 4 VALEURS AU LIEU DE 3"),
              std::string::npos)
        << errors();
    // Both values are those left by wipe, so the count is checked before anything is stored.
    EXPECT_EQ(vut(1), 0.0);
    EXPECT_EQ(ktac(1), -7);
}

} // namespace
} // namespace voran
