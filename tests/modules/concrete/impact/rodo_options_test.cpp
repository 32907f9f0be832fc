// The option lines of module RODO on a unit cube of eight nodes (node 1
// prescribed, 21 equations), three increments, one load case and one
// condition set: what each option stores, the defaults, the end of the
// options at the next module keyword, the refusals when read, and the
// checks once the options are read.
#include "modules/concrete/impact/rodo.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace voran::testing {
namespace {

// Fixture standing in for the modules that run before RODO: it fills the shared records and model
// arrays by hand, and each test then passes option lines through read() and looks at what reached
// the options, the records and the work arrays. These records are globals, so SetUp gives every
// value the tests rely on.
class RodoOptionLines : public ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl = Codl{3, 8, 3, 24};
        elem.ngrpe = 1;
        elem.nelt = 1;
        elem.nnel = 8;
        elem.ntypes = 1;
        // Six stress components at each of the 8 integration points: 6 x 8 = 48.
        cont.nsig = 48;
        cont.ncomp = 6;
        plas.nincr = 3;
        plas.niter = 10;
        plas.npg = 8;
        reso.neq = 21;
        cond.nclt = 3;
        condt.nset = 1;
        cchar.nchar = 1;
        asse.ndle = 24;
        pint.lpint = 100;
        types::isolv = 0;
        typex.value = 0;
        const double xyz[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        model::vcorg.allocate(24);
        for (int n = 0; n < 8; ++n)
            for (int k = 0; k < 3; ++k) model::vcorg(3 * n + k + 1) = xyz[n][k];
        // One entry more than there are nodes: kdlnc(n) counts the degrees of freedom before node
        // n, so node n owns kdlnc(n) + 1 to kdlnc(n + 1), and kdlnc(9) = 24 closes node 8.
        model::kdlnc.allocate(9);
        for (int n = 1; n <= 9; ++n) model::kdlnc(n) = 3 * (n - 1);
        model::kneq.allocate(24);
        // A negative entry is the index of a prescribed value, a positive one an equation number.
        // Degrees of freedom 1 to 3 become -1 to -3, 4 becomes equation 1 and 24 becomes equation
        // 21.
        for (int i = 1; i <= 24; ++i) model::kneq(i) = i <= 3 ? -i : i - 3;
        model::kprop.allocate(elem.ncg);
        model::kprop.fill(0);
        model::kprop(1) = 106;
        // Comes last because the array sizes are taken from the records set above, for instance
        // NINCR + 1 = 4 entries for VTIM.
        rodo_m::allocate_work_arrays();
    }
    void TearDown() override {
        // The unit numbers are held in the options, so the files are closed while o still has them
        // and before the base class takes the sandbox down.
        close_rodo_files(o);
        rodo_m::release_all();
        ModelSandbox::TearDown();
    }
    // Reads the options of `text` (followed by a LINE module) afresh.
    void read(const std::string &text) {
        // Table-driven tests call read() many times on one fixture. Fresh arrays and a fresh
        // option record keep the values of one case out of the next.
        rodo_m::allocate_work_arrays();
        o = RodoOptions{};
        data(text + "LINE\n1\n");
        read_rodo_options(o);
    }
    RodoOptions o;
};

TEST_F(RodoOptionLines, EachOptionStoresItsValues) {
    using namespace rodo_m;
    struct Case {
        const char *name, *text;
        // The lambdas capture by reference and run after read(), so they see the options of their
        // own case although the table is built beforehand.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Defaults", "", [&] {
             for (int i = 1; i <= 3; ++i) EXPECT_EQ(vtim(i), i);
             EXPECT_EQ(vtim(4), 0.0);
             EXPECT_EQ(exp_.explicit_scheme, 1);
             EXPECT_EQ(adher.value, 1);
             EXPECT_EQ(hil1.active, 0);
             EXPECT_EQ(tbmul.dpl, 0);
             for (int i = 1; i <= 3; ++i) EXPECT_EQ(ksre(i), 1);
             EXPECT_EQ(vft(2, 1), 0.0);
             EXPECT_EQ(o.isrt, 0);
             EXPECT_EQ(o.istk, 0);
             EXPECT_FALSE(o.time_table);
         }},
        {"LimTotalsBecomeIncrements", "LIM\n1\n0.1 0.3 0.6\n", [&] {
             EXPECT_EQ(o.itot, 1);
             // Totals 0.1, 0.3, 0.6 become the increments 0.1, 0.3 - 0.1 = 0.2 and 0.6 - 0.3 =
             // 0.3. The subtraction rounds, hence the tolerance; with ITOT 0 below, the values are
             // stored untouched and compared exactly.
             EXPECT_NEAR(vct(1, 1), 0.1, 1e-15);
             EXPECT_NEAR(vct(2, 1), 0.2, 1e-15);
             EXPECT_NEAR(vct(3, 1), 0.3, 1e-15);
         }},
        {"LimIncrementsAsGiven", "LIM\n0\n0.1 0.3 0.6\n", [&] {
             EXPECT_EQ(vct(2, 1), 0.3);
             EXPECT_EQ(vct(3, 1), 0.6);
         }},
        {"CftAndTim", "CFT\n0.5 0.25\n0.25\nTIM\n0 0.1 0.2 0.3\n", [&] {
             EXPECT_EQ(vft(1, 1), 0.5);
             EXPECT_EQ(vft(3, 1), 0.25);
             EXPECT_EQ(vtim(1), 0.0);
             // TIM takes NINCR + 1 = 4 values, one more than CFT and LIM take per column.
             EXPECT_EQ(vtim(4), 0.3);
             EXPECT_TRUE(o.time_table);
         }},
        {"Switches",
         "DPL\nIMP\nMIL\nREA\nGLP\nAMO\n0.1 0.2\nSRE\n0 1 0\nunknown line\n1 2 3\n", [&] {
             // The text of this case also holds an unknown line and a line of numbers; both must
             // be passed over without ending the options.
             EXPECT_EQ(tbmul.dpl, 1);
             EXPECT_EQ(exp_.explicit_scheme, 0);
             EXPECT_TRUE(o.single_pass);
             EXPECT_TRUE(o.reactions);
             EXPECT_EQ(adher.value, 0);
             EXPECT_TRUE(o.damping);
             EXPECT_EQ(o.amk, 0.1);
             EXPECT_EQ(o.amm, 0.2);
             EXPECT_EQ(ksre(1), 0);
             EXPECT_EQ(ksre(2), 1);
         }},
        {"HilCoefficient", "HIL\n0.1 100 3e6\n", [&] {
             EXPECT_EQ(hil1.active, 1);
             // GF / (RTD CL) = 100 / (3e6 x 0.1) = 3.333e-4.
             EXPECT_NEAR(hil1.coefficient, 3.3333333333333335e-4, 1e-18);
         }},
        {"VvvKeepsThirtyNodes",
         "VVV\n45\n1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 1 2 3 4 5\n"
         "h1.txt\nh2.txt\nh3.txt\n",
         [&] {
             EXPECT_EQ(o.nvvv, 30);
             // The list repeats nodes 1 to 8, so entry 30 = 3 x 8 + 6 is node 6. The 15 nodes
             // beyond the limit still have to be read, or the file names after them would be
             // misplaced.
             EXPECT_EQ(o.noeu(30), 6);
             EXPECT_EQ(o.history_mode, 1);
             // A TEST run opens none of them.
             EXPECT_EQ(o.history_units[0], 0);
             EXPECT_FALSE(std::filesystem::exists("h1.txt"));
         }},
        {"VvvOfEveryNode", "VVV\n0\nh1.txt\nh2.txt\nh3.txt\n", [&] { EXPECT_EQ(o.history_mode, 2); }},
        {"DinAndVinByNode",
         "DIN\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\nVIN\n1\n-1 -2 -3\n", [&] {
             EXPECT_EQ(vuir(24), 24.0);
             // DIN is given by degree of freedom: equation 1 is degree of freedom 4, equation 21
             // is 24.
             EXPECT_EQ(vut(1), 4.0);
             EXPECT_EQ(vut(21), 24.0);
             // The single VIN triplet is repeated for each node. Degree of freedom 22 is x of node
             // 8, hence -1, while equation 21 is its z, hence -3.
             EXPECT_EQ(vvir(22), -1.0);
             EXPECT_EQ(vtv(1), -1.0);
             EXPECT_EQ(vtv(21), -3.0);
             EXPECT_EQ(vdvt(1), -1.0);
             EXPECT_EQ(vdvt(3), -3.0);
             EXPECT_TRUE(o.initial_velocities);
             EXPECT_EQ(o.istk, 4);
         }},
        {"SrtSphereBounds", "SRT\n2\n0.1 1 0.5 0.5 1.1 0 0 -1 1e6\n", [&] {
             EXPECT_EQ(o.isrt, 2);
             // Lowest point of the sphere: centre height 1.1 less radius 0.1. The bounds are
             // likewise the centre 0.5 less or plus 0.1.
             EXPECT_NEAR(o.zb, 1.0, 1e-15);
             EXPECT_NEAR(o.xmin, 0.4, 1e-15);
             EXPECT_NEAR(o.xmax, 0.6, 1e-15);
             EXPECT_NEAR(o.ymin, 0.4, 1e-15);
             EXPECT_EQ(o.ksph, 1e6);
             EXPECT_EQ(o.curve_unit, 0);
         }},
        {"SrtGroundReadsNoImpactor", "SRT\n1\nMUL\n2 1\n", [&] { EXPECT_EQ(o.isrt, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        read(c.text);
        c.check();
        // The next module's keyword is left for the module loop.
        EXPECT_EQ(next_data_line(), "LINE");
    }
}

TEST_F(RodoOptionLines, AnExecRunOpensTheCurveFileOfTheStudy) {
    // Set before read(), since the curve file is opened and named from study and model while the
    // SRT option is read.
    typex.value = 1;
    etumo.set_study("dalle");
    etumo.set_model("m1");
    read("SRT\n0\n");
    ASSERT_NE(o.curve_unit, 0);
    EXPECT_EQ(io_file_name(o.curve_unit), "dalle_m1_fct.gnp");
}

TEST_F(RodoOptionLines, RefusalsWhenRead) {
    // Registers the name as an input of the run, which is what makes the HistoryOverTheDataFile
    // case a refusal.
    note_run_input("study.data");
    struct Case {
        const char *name, *text, *status, *shown;
    };
    const Case cases[] = {
        {"KindOutOfRange", "SRT\n4\n", " 1001\n", "\"ISRT\" ISRT = 4"},
        {"RadiusZero", "SRT\n2\n0 1 0 0 1 0 0 -1 0\n", " 1001\n", "ASPHER(1) = 0.00000E+00"},
        {"MassNegative", "SRT\n3\n0.1 -2 0 0 1.1 0 0 -1 0\n", " 1001\n", "ASPHER(2) = -2.00000E+00"},
        {"NodeAboveNnt", "VVV\n2\n1 9\n", " 1001\n", "NOEU = 9"},
        {"NodeZero", "VVV\n1\n0\n", " 1001\n", "NOEU = 0"},
        // The regularisation GF/(RTD CL) of HIL.
        {"HilLengthZero", "HIL\n0. 100 3e6\n", " 1001\n", "CL = 0.00000E+00"},
        {"HilStrengthZero", "HIL\n0.1 100 0.\n", " 1001\n", "RTD = 0.00000E+00"},
        {"HilEnergyZero", "HIL\n0.1 0. 3e6\n", " 1001\n", "GF = 0.00000E+00"},
        {"HistoryOverTheDataFile", "VVV\n0\nstudy.data\n", " 1001\n", "study.data"},
        {"UnreadableRecord", "LIM\nx\n", " 1000\n", "ITOT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exit_status_of([&] { read(c.text); }), 1);
        // Status 1001 marks a value that was read but refused, 1000 a record that could not be
        // read at all.
        EXPECT_EQ(status_file(), c.status);
        EXPECT_NE((screen() + listing()).find(c.shown), std::string::npos) << screen();
    }
}

TEST_F(RodoOptionLines, VelocityFileOfTwoRecordsGivesTheSecond) {
    auto write_file_of = [](int64_t n) {
        IoOpenSpec spec;
        spec.name = "vel.bin";
        spec.form = IoForm::Unformatted;
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(33, spec), IO_OK);
        for (double v : {1.0, 2.0}) {
            BigEndianWriter w;
            // Value i of a record is v x i, so the second record holds 2i: 48 at degree of freedom
            // 24, 8 at equation 1 (degree of freedom 4) and 6 at prescribed index 3.
            for (int64_t i = 1; i <= n; ++i) w.put_r8(v * i);
            ASSERT_EQ(io_write_record(33, w.bytes()), IO_OK);
        }
        io_close(33);
    };
    write_file_of(24);
    read("VIN\n3\nvel.bin\n");
    EXPECT_EQ(o.im, 2);
    EXPECT_EQ(rodo_m::vvir(24), 48.0);
    EXPECT_EQ(rodo_m::vtv(1), 8.0);
    EXPECT_EQ(rodo_m::vdvt(3), 6.0);
    // A file of another model.
    write_file_of(30);
    // Records of 30 values do not fit the 24 degrees of freedom and are refused.
    EXPECT_EQ(exit_status_of([&] { read("VIN\n3\nvel.bin\n"); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
}

TEST_F(RodoOptionLines, WorkArraysFollowTheModelAndTheSolverPath) {
    // 3D, skyline: 501 block starts and 500 pointers; KG = 2; without load
    // cases the load tables keep one column.
    cchar.nchar = 0;
    rodo_m::allocate_work_arrays();
    EXPECT_EQ(rodo_m::keb.size(), 501);
    EXPECT_EQ(rodo_m::kpb.size(), 500);
    EXPECT_EQ(rodo_m::knelm.size(), 2);
    EXPECT_EQ(rodo_m::vft.size2(), 1);
    EXPECT_EQ(rodo_m::vtim.size(), 4);
    EXPECT_EQ(meth.nincr1, 4);
    EXPECT_EQ(pinl.value, 2 * (48 + 2 * 8));
    // NELT x PINL is 1 x 128 here, so the floor of 60 x 3 = 180 decides.
    EXPECT_EQ(lvec.lbuf, 180); // 60 NINCR above NELT x PINL
    EXPECT_EQ(rodo_m::ksre(3), 1);
    types::isolv = 1;
    codl.ndim = 2;
    rodo_m::allocate_work_arrays();
    EXPECT_EQ(rodo_m::keb.size(), 1);
    EXPECT_EQ(rodo_m::kpb.size(), 1);
    EXPECT_EQ(rodo_m::knelm.size(), 10);
    // The solver switch is a global that outlives the fixture, so it is put back.
    types::isolv = 0;
}

TEST_F(RodoOptionLines, TimeStepsAndTheImpactorHeightAreChecked) {
    // The default table ends with VTIM(NINCR + 1) = 0: refused where it
    // divides, accepted in a static run without viscosity.
    read("");
    check_rodo_options(o, 0);
    EXPECT_EQ(exit_status_of([&] { check_rodo_options(o, 1); }), 1);
    EXPECT_EQ(status_file(), " 1001\n");
    // Increment 3 is named because its divisor is VTIM(3 + 1), the entry left at 0.
    EXPECT_NE(screen().find("INCREMENT = 3"), std::string::npos) << screen();
    // With this property set, the zero entry is refused even in the static check that passed
    // above.
    model::kprop(4) = 51;
    EXPECT_EQ(exit_status_of([&] { check_rodo_options(o, 0); }), 1);
    // Equal neighbours pass both checks: it is the entry VTIM(INCREMENT + 1) itself that must not
    // be zero, not its difference from the entry before.
    read("TIM\n0 1e-3 1e-3 1e-3\n");
    check_rodo_options(o, 0);
    check_rodo_options(o, 1);

    // A sphere whose lowest point lies at no node's height could never
    // touch the structure.
    model::kprop(4) = 0;
    read("SRT\n2\n0.1 1 0.5 0.5 1.1 0 0 -1 1e6\n");
    check_rodo_options(o, 0);
    // The centre at 1.6 puts the lowest point at 1.5, while the cube's nodes lie at 0 and 1; the
    // sphere accepted just before had it at 1.0, the height of the top face.
    read("SRT\n2\n0.1 1 0.5 0.5 1.6 0 0 -1 1e6\n");
    EXPECT_EQ(exit_status_of([&] { check_rodo_options(o, 0); }), 1);
    EXPECT_NE(screen().find("ZB = 1.50000E+00"), std::string::npos) << screen();
}

} // namespace
} // namespace voran::testing
