// The remeshed model file: its name from the remeshing counter, the ten
// records written and read back exactly, the head record's bytes, a file
// cut short or without elements, a mesh larger than the capacity, another
// mode, and a name that is an input of the run.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// A mesh of one MBQ8 and one MBT6 sharing an edge: 9 + 2 nodes.
struct SmallMesh {
    FArray<double> xy = FArray<double>(2 * 20);
    FArray<int32_t> kpnte = FArray<int32_t>(6), knte = FArray<int32_t>(40), kpgre = FArray<int32_t>(5);
    FArray<std::string> ktype = FArray<std::string>(5);
    int32_t nnt = 11, nelt = 2;

    SmallMesh() {
        const double pts[11][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.5},
                                   {0.5, 1}, {0, 0.5}, {2, 0.5}, {1.5, 0.25}, {1.5, 0.75}};
        for (int32_t n = 1; n <= nnt; ++n) {
            xy(2 * n - 1) = pts[n - 1][0] + 0.1 * n;
            xy(2 * n) = pts[n - 1][1] - 1.0 / 3.0;
        }
        const int32_t nodes[14] = {1, 2, 3, 4, 5, 6, 7, 8, 2, 9, 3, 10, 11, 6};
        for (int32_t k = 1; k <= 14; ++k) knte(k) = nodes[k - 1];
        kpnte(1) = 1, kpnte(2) = 9, kpnte(3) = 15;
        kpgre(1) = 3, kpgre(2) = 7;
        ktype(1) = "MBQ8    ", ktype(2) = "MBT6    ";
    }
    RemeshMesh view() { return {xy.view(), kpnte.view(), knte.view(), kpgre.view(), ktype.view()}; }
};

class RemeshedFile : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        activ = Activ{};
        codl.ndim = 2, codl.nnt = mesh.nnt;
        elem.nelt = mesh.nelt, elem.ngrpe = 7;
        limtab.nnm = 20, limtab.nelm = 5;
    }
    // Reads `file` back in mode 2 into `out` with capacities nnm, nelm.
    int32_t read_back(const std::string &file, SmallMesh &out, int32_t nnm = 20, int32_t nelm = 5) {
        IoOpenSpec spec;
        spec.name = file;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Old;
        EXPECT_EQ(io_open(190, spec, nullptr), IO_OK);
        name = std::string(5, ' ');
        int32_t status = -1;
        out.nnt = out.nelt = -1;
        esbase(name, out.nnt, ndim, out.xy.view(), out.nelt, ngrpe, out.kpnte.view(), out.knte.view(),
               out.ktype.view(), out.kpgre.view(), 190, nnm, nelm, 2, status);
        io_close(190);
        return status;
    }
    // The file of the records' lengths and bytes given, framed.
    void write_records(const std::string &file, const std::vector<std::vector<unsigned char>> &records) {
        IoOpenSpec spec;
        spec.name = file;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(191, spec, nullptr), IO_OK);
        for (const auto &r : records) io_write_record(191, r);
        io_close(191);
    }
    std::vector<std::vector<unsigned char>> records_of(const std::string &file) {
        IoOpenSpec spec;
        spec.name = file;
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Old;
        EXPECT_EQ(io_open(191, spec, nullptr), IO_OK);
        std::vector<std::vector<unsigned char>> out;
        std::vector<unsigned char> b;
        while (io_read_record(191, b) == IO_OK) out.push_back(b);
        io_close(191);
        return out;
    }
    SmallMesh mesh;
    std::string name;
    int32_t ndim = 0, ngrpe = 0;
};

TEST_F(RemeshedFile, NamesFollowTheCounterWithTwoDigitsThenThree) {
    EXPECT_EQ(remeshed_file_name(3), "REM03_mail.resu");
    EXPECT_EQ(remeshed_file_name(7), "REM07_mail.resu");
    EXPECT_EQ(remeshed_file_name(12), "REM12_mail.resu");
    EXPECT_EQ(remeshed_file_name(99), "REM99_mail.resu");
    EXPECT_EQ(remeshed_file_name(100), "REM100_mail.resu");
    for (const int32_t n : {7, 12, 100}) {
        activ.incr() = n;
        storem(mesh.view(), std::string(5, ' '), 0);
        EXPECT_TRUE(exists(remeshed_file_name(n))) << n;
    }
}

// Written in mode 1 and read back in mode 2: every array and count, status
// 0; the head record holds the name, five blanks and three texts of 80, the
// first with "3" in column 20.
TEST_F(RemeshedFile, TheRecordsReadBackToTheSameArrays) {
    activ.incr() = 7;
    storem(mesh.view(), std::string(5, ' '), 0);
    const auto records = records_of("REM07_mail.resu");
    ASSERT_EQ(records.size(), 10u);
    std::string head(records[0].begin(), records[0].end());
    EXPECT_EQ(head, "REM07" + std::string(5, ' ') + std::string(19, ' ') + "3" + std::string(60 + 160, ' '));
    EXPECT_EQ(std::string(records[1].begin(), records[1].end()), "COOR");
    EXPECT_EQ(std::string(records[4].begin(), records[4].end()), "ELEM");
    const std::size_t sizes[10] = {250, 4, 8, 8 * 22, 4, 8, 4 * 3, 4 * 14, 16, 8};
    for (std::size_t r = 0; r < 10; ++r) EXPECT_EQ(records[r].size(), sizes[r]) << "record " << r + 1;

    SmallMesh back;
    back.xy.fill(-1.0);
    EXPECT_EQ(read_back("REM07_mail.resu", back), 0);
    EXPECT_EQ(name, "REM07");
    EXPECT_EQ(back.nnt, 11);
    EXPECT_EQ(ndim, 2);
    EXPECT_EQ(back.nelt, 2);
    EXPECT_EQ(ngrpe, 7);
    for (int32_t k = 1; k <= 22; ++k) EXPECT_EQ(back.xy(k), mesh.xy(k)) << k;
    for (int32_t e = 1; e <= 3; ++e) EXPECT_EQ(back.kpnte(e), mesh.kpnte(e));
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(back.knte(k), mesh.knte(k));
    for (int32_t e = 1; e <= 2; ++e) {
        EXPECT_EQ(back.ktype(e), mesh.ktype(e));
        EXPECT_EQ(back.kpgre(e), mesh.kpgre(e));
    }
    EXPECT_EQ(screen(), "");
}

// A file cut after record 6, one of no elements, and a mode other than 1
// or 2: status 1 and the line on the screen.
TEST_F(RemeshedFile, ACutOrEmptyFileOrAnotherModeGivesStatusOne) {
    activ.incr() = 1;
    storem(mesh.view(), std::string(5, ' '), 0);
    auto records = records_of("REM01_mail.resu");
    records.resize(6);
    write_records("CUT_mail.resu", records);
    SmallMesh back;
    EXPECT_EQ(read_back("CUT_mail.resu", back), 1);
    const std::string line = " LE FICHIER BASE EST VIDE OU INCOMPLET\n";
    EXPECT_EQ(screen(), line);

    elem.nelt = 0;
    activ.incr() = 2;
    storem(mesh.view(), std::string(5, ' '), 0);
    EXPECT_EQ(read_back("REM02_mail.resu", back), 1);
    EXPECT_EQ(back.nelt, 0);
    EXPECT_EQ(screen(), line + line);

    int32_t status = -1, nnt = 0, nelt = 0;
    esbase(name, nnt, ndim, back.xy.view(), nelt, ngrpe, back.kpnte.view(), back.knte.view(), back.ktype.view(),
           back.kpgre.view(), 190, 20, 5, 3, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(screen(), line + line + line);
}

// More nodes (elements) in the file than the capacity: four lines and the
// stop.
TEST_F(RemeshedFile, AMeshAboveTheCapacityStopsWithFourLines) {
    activ.incr() = 4;
    storem(mesh.view(), std::string(5, ' '), 0);
    SmallMesh back;
    EXPECT_EQ(exit_status_of([&] { read_back("REM04_mail.resu", back, 10, 5); }), 1);
    EXPECT_EQ(screen(), "\n NN TROP PETIT \n DIMENSION NECESSAIRE : NN =           11\n ARRET DU PROGRAMME \n");
    io_close(190);
    SmallMesh again;
    EXPECT_EQ(exit_status_of([&] { read_back("REM04_mail.resu", again, 20, 1); }), 1);
    EXPECT_NE(screen().find(" NE TROP PETIT \n DIMENSION NECESSAIRE : NE =            2\n ARRET DU PROGRAMME \n"),
              std::string::npos)
        << screen();
}

// A counter whose file is an input of the run (a run whose mesh came from
// REM01_mail.resu) is refused before anything is written.
TEST_F(RemeshedFile, ANameThatIsAnInputOfTheRunIsRefused) {
    write_file("REM01_mail.resu", "mesh read by this run");
    note_run_input("REM01_mail.resu");
    activ.incr() = 1;
    EXPECT_EQ(exit_status_of([&] { storem(mesh.view(), std::string(5, ' '), 0); }), 1);
    EXPECT_NE(screen().find("REM01_mail.resu"), std::string::npos) << screen();
    EXPECT_EQ(read_file("REM01_mail.resu"), "mesh read by this run");
    forget_run_inputs();
}

} // namespace
} // namespace voran
