// The driver of CVCR on a small plane-strain MBQ8 model read by COOR, ELEM
// and COND: a TEST run reads and prints the data, checks the mesh and prints
// the storage report; each of two CVCR modules reads its own records; the
// switches and the element types are refused at module start, stored
// stiffness records of another model before use; CVCR then LINE in a TEST
// run print both.
#include "kernel/vocabulary.hpp"
#include "kernel/messages.hpp"
#include "modules/concrete/pavement/cvcr.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace voran {
namespace {

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// nx x ny unit MBQ8, group 1 of
// model 1 (E = 50, nu = 0.35), the bottom row of nodes fixed.
std::string model_data(int32_t nx, int32_t ny) {
    std::map<std::pair<int32_t, int32_t>, int32_t> number;
    std::ostringstream coords;
    for (int32_t j = 0; j <= 2 * ny; ++j)
        for (int32_t i = 0; i <= 2 * nx; ++i) {
            if (j % 2 == 1 && i % 2 == 1) continue;
            const int32_t n = static_cast<int32_t>(number.size()) + 1;
            number[{i, j}] = n;
            coords << 0.5 * i << " " << 0.5 * j << "\n";
        }
    std::ostringstream s;
    s << "COOR\n0 0\n" << number.size() << " 2\n" << coords.str();
    const int32_t nelt = nx * ny;
    s << "ELEM\n0 0\n" << nelt << " 1\n";
    for (int32_t e = 0; e <= nelt; ++e) s << 8 * e + 1 << (e % 10 == 9 ? "\n" : " ");
    s << "\n";
    for (int32_t ey = 0; ey < ny; ++ey)
        for (int32_t ex = 0; ex < nx; ++ex) {
            const int32_t i = 2 * ex, j = 2 * ey;
            for (const auto &[a, b] : std::vector<std::pair<int32_t, int32_t>>{
                     {i, j}, {i + 2, j}, {i + 2, j + 2}, {i, j + 2}, {i + 1, j}, {i + 2, j + 1}, {i + 1, j + 2},
                     {i, j + 1}})
                s << number.at({a, b}) << " ";
            s << "\n";
        }
    for (int32_t e = 1; e <= nelt; ++e) s << "MBQ8" << (e % 10 == 0 ? "\n" : " ");
    s << "\n";
    for (int32_t e = 1; e <= nelt; ++e) s << "1" << (e % 20 == 0 ? "\n" : " ");
    s << "\nlayer\n1 1 0.0 50. 0.35\n";
    s << "COND\n0\nNUL\n1\n1 " << 2 * nx + 1 << " 1\n1 1\n0\n";
    return s.str();
}

class CvcrDriver : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    // The modules after the model, in a TEST run unless exec.
    int run(const std::string &modules, bool exec = false, const std::string &model = model_data(4, 2)) {
        return testing::exit_status_of([&] {
            open_exec_data(model + modules);
            if (!exec) typex.value = 0;
            while (next_keyword() && modex.keyword != "STOP") find_module_driver(modex.keyword)();
        });
    }
    std::string listing() {
        io_flush(esexe.listing_unit);
        return read_file("etude_calc.list");
    }
    std::string code() { return read_file("etude_calc.mesg").substr(0, 5); }
};

TEST_F(CvcrDriver, TestRunReadsChecksAndPrints) {
    ASSERT_EQ(run("CVCR\n7\n20.\n10 1.E-4\n0 0 0\nTET\n0\n15.\nCPU\n0\n"), -1) << screen();
    const std::string list = listing();
    EXPECT_NE(list.find(message_text("TITMODCVCR")), std::string::npos);
    // Without a visco-elastic group every element is a line of its own.
    EXPECT_NE(screen().find(" **** Absence de modele visco-elastique ****"), std::string::npos);
    int32_t length = 0;
    const std::string label = message_text("NBREELLIGN");
    const std::size_t at = list.find(label.substr(0, 20));
    ASSERT_NE(at, std::string::npos) << list;
    const std::string printed = list.substr(at, list.find('\n', at) - at);
    std::istringstream(printed.substr(printed.rfind(' '))) >> length;
    EXPECT_EQ(length, 1) << printed;
    EXPECT_NE(list.find(message_text("VITAVCHARG").substr(0, 20)), std::string::npos);
    EXPECT_NE(list.find(message_text("GESMATGLO").substr(0, 20)), std::string::npos) << list;
    EXPECT_EQ(envir.speed, 20.0);
    EXPECT_EQ(envir.teta(1), 15.0);
    // The module's arrays and units are given back.
    EXPECT_FALSE(cvcr_m::vcoel.allocated());
    EXPECT_EQ(frigi.unit4, 0);
}

TEST_F(CvcrDriver, EachModuleReadsItsOwnRecords) {
    std::vector<double> speeds;
    const int status = testing::exit_status_of([&] {
        open_exec_data(model_data(4, 2) + "CVCR\n1\n20.\n10 1.E-4\n0 0 0\nTET\n0\n15.\n"
                                          "CVCR\n1\n35.\n12 1.E-4\n0 0 0\nTET\n0\n9.\n");
        typex.value = 0;
        while (next_keyword() && modex.keyword != "STOP") {
            find_module_driver(modex.keyword)();
            if (modex.keyword == "CVCR") speeds.push_back(envir.speed * 100 + envir.teta(1));
        }
    });
    ASSERT_EQ(status, -1) << screen();
    EXPECT_EQ(speeds, (std::vector<double>{2015.0, 3509.0}));
    EXPECT_EQ(count_of(listing(), message_text("TITMODCVCR")), 2);
}

TEST_F(CvcrDriver, StoredStiffnessNamesArePassedOverInATestRun) {
    ASSERT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n0 1 0\nSOR\npave.seq\npave.dir\n"), -1) << screen();
    EXPECT_FALSE(exists("pave.seq"));
    EXPECT_FALSE(exists("pave.dir"));
}

// A stored sequential stiffness file holding only its first record, the
// block length, and an empty direct-access file.
std::string block_length_record(int32_t lbloc) {
    std::string r;
    for (int32_t v : {4, lbloc, 4})
        for (int shift = 24; shift >= 0; shift -= 8) r.push_back(static_cast<char>((uint32_t(v) >> shift) & 0xff));
    return r;
}

TEST_F(CvcrDriver, StoredStiffnessOfThisModelIsPlanned) {
    // The 4 x 2 model's profile: 1044 terms, one block.
    write_file("pave.seq", block_length_record(1044));
    write_file("pave.dir", "");
    ASSERT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n1 0 0\npave.seq\npave.dir\n"), -1) << screen();
    EXPECT_EQ(asse.nkg, 1044);
    EXPECT_EQ(matrix.lbloc, 1044);
    EXPECT_EQ(matrix.nbloc, 1);
}

TEST_F(CvcrDriver, StoredStiffnessOfAnotherModelIsRefused) {
    write_file("pave.seq", block_length_record(100000000));
    write_file("pave.dir", "");
    EXPECT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n1 0 0\npave.seq\npave.dir\n"), 1);
    EXPECT_EQ(code(), " 1001");
    EXPECT_NE(screen().find(" **** CVCR : le fichier de rigidite n'est pas celui de ce modele ****"),
              std::string::npos)
        << screen();
}

// Record 1 fits the model; then the diagonal of n values and, when
// `forces`, a record of prescribed-value forces this model does not have.
std::string stiffness_records(int32_t lbloc, int32_t n, bool forces) {
    std::string r = block_length_record(lbloc);
    auto framed_zeros = [&](int32_t values) {
        const uint32_t bytes = uint32_t(values) * 8;
        std::string f;
        for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<char>((bytes >> shift) & 0xff));
        f += std::string(bytes, '\0');
        for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<char>((bytes >> shift) & 0xff));
        return f;
    };
    r += framed_zeros(n);
    if (forces) r += framed_zeros(n);
    return r;
}

class CvcrStoredRecords : public CvcrDriver, public ::testing::WithParamInterface<std::pair<int32_t, bool>> {};

TEST_P(CvcrStoredRecords, OfAnotherModelAreRefusedBeforeUse) {
    // The 4 x 2 model: 1044 terms, 56 equations, no non-zero prescribed
    // value.
    write_file("pave.seq", stiffness_records(1044, GetParam().first, GetParam().second));
    write_file("pave.dir", "");
    EXPECT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n1 0 0\npave.seq\npave.dir\n", true), 1);
    EXPECT_EQ(reso.neq, 56);
    EXPECT_EQ(code(), " 1001");
    EXPECT_NE(screen().find(" **** CVCR: IRG: record of another model ****"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(Cvcr, CvcrStoredRecords,
                         ::testing::Values(std::pair<int32_t, bool>{55, false}, std::pair<int32_t, bool>{56, true}),
                         [](const ::testing::TestParamInfo<std::pair<int32_t, bool>> &info) {
                             return std::string(info.param.second ? "ForcesRecordTooMany" : "DiagonalTooShort");
                         });

TEST_F(CvcrDriver, StiffnessFileNamesAreReadWithTheMultifrontalSolverToo) {
    ASSERT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n0 1 0\nMUL\n1 0\npave.seq\npave.dir\nCVCR\n1\n30.\n10 1.E-4\n0 0 0\n"),
              -1)
        << screen();
    // The next module found its own records after the two names.
    EXPECT_EQ(envir.speed, 30.0);
}

struct Refusal {
    const char *name;
    const char *modules;
    const char *code;
    const char *printed;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class CvcrDriverRefusal : public CvcrDriver, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CvcrDriverRefusal, StopsAtModuleStart) {
    EXPECT_EQ(run(GetParam().modules), 1);
    EXPECT_EQ(code(), GetParam().code);
    EXPECT_NE(screen().find(GetParam().printed), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Cvcr, CvcrDriverRefusal,
    ::testing::Values(Refusal{"IrgTwo", "CVCR\n1\n20.\n10 1.E-4\n2 0 0\n", " 1001", "IRG = 2"},
                      Refusal{"IsgMinusOne", "CVCR\n1\n20.\n10 1.E-4\n0 -1 0\n", " 1001", "ISG = -1"},
                      // A MUL line of a later module chooses the multifrontal solver.
                      Refusal{"IrgWithMul", "CVCR\n1\n20.\n10 1.E-4\n1 0 0\nLINE\n1\n0 0\nMUL\n1 0\n", " 1001",
                              "incompatible avec MUL"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(CvcrDriver, OtherSolidElementsAreRefused) {
    // Element 1 turned into an MBQ4 once the model is read.
    const int status = testing::exit_status_of([&] {
        open_exec_data(model_data(4, 2) + "CVCR\n1\n20.\n10 1.E-4\n0 0 0\n");
        typex.value = 0;
        while (next_keyword() && modex.keyword != "STOP") {
            if (modex.keyword == "CVCR") model::ktype(1) = "MBQ4    ";
            find_module_driver(modex.keyword)();
        }
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(code(), " 9999");
    EXPECT_NE(screen().find(" CVCR : element 1 de type MBQ4 : seuls les elements MBQ8 sont admis"),
              std::string::npos)
        << screen();
    EXPECT_NE(listing().find("element 1 de type MBQ4"), std::string::npos);
}

TEST_F(CvcrDriver, TestRunOfCvcrThenLinePrintsBoth) {
    // The state file is neither read nor written in a TEST run.
    ASSERT_EQ(run("CVCR\n1\n20.\n10 1.E-4\n0 0 1\nLINE\n1\n0 0\n"), -1) << screen();
    const std::string list = listing();
    EXPECT_EQ(count_of(list, message_text("TITMODCVCR")), 1);
    EXPECT_LT(list.find(message_text("TITMODCVCR")), list.find(message_text("TITMODLINE")));
    // The storage reports of both modules.
    EXPECT_EQ(count_of(list, message_text("GESMATGLO").substr(0, 20)), 2) << list;
    EXPECT_FALSE(exists("etude_calc_memincr"));
}

} // namespace
} // namespace voran
