// The stored histories of RGIB on two plane MBQ4 cells, the first of model
// 1, the second of model 107 with TSEUIL 65, EA 15, AMP 0.001, RGP 1: the
// amplitude integrated over DEVO results files (TXO) and DEVO transfer
// files (PTX) against the trapezoid rule of a uniform temperature, 80 and
// 70 degrees over 10 time units (0.001 e^-1 x 10 and 0.001 e^-3 x 10), the
// nodes shared with the model-1 cell included; the humidities of a step;
// and the stops on files that do not fit.  The transfer files come from a
// thermal strip of 7 DBQ4 cells (16 nodes, more than 2 x NNT) numbered
// apart from the model.
#include "modules/concrete/swelling/swelling_histories.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/swelling/swelling.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/output.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr int32_t kNodes = 6, kThermal = 16;
const double kFirst = 0.001 * std::exp(-1.0) * 10.0;  // 80 degrees over 10
const double kSecond = 0.001 * std::exp(-3.0) * 10.0; // 70 degrees over 10
const std::vector<std::array<double, 2>> kXY = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
// The thermal node of each model node.
const std::vector<int32_t> kMap = {1, 2, 10, 9, 3, 11};

// A stored file: its times and a temperature per thermal node at each.
struct History {
    std::vector<double> times;
    std::vector<double> values; // per stored step, uniform over the model's nodes
    double elsewhere = 200.0;   // at the thermal nodes outside the model
};

class SwellingHistories : public testing::ModuleRun {
  protected:
    FArray<double> tpote = FArray<double>(kNodes), tglob = FArray<double>(kNodes), tglobs = FArray<double>(kNodes),
                   vauxv = FArray<double>(2 * kNodes), vhum = FArray<double>(kNodes), dvhum = FArray<double>(kNodes);
    FArray<int32_t> ktrav = FArray<int32_t>(kNodes), ktrv1 = FArray<int32_t>(kNodes),
                    kpoin1 = FArray<int32_t>(kNodes), ksre = FArray<int32_t>(1);

    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.nnt = kNodes;
        model::vcorg.allocate(2 * kNodes);
        for (int32_t n = 1; n <= kNodes; ++n)
            for (int32_t d = 1; d <= 2; ++d) model::vcorg(2 * (n - 1) + d) = kXY[std::size_t(n - 1)][std::size_t(d - 1)];
        testing::set_elements({{"MBQ4", {1, 2, 3, 4}, 1}, {"MBQ4", {2, 5, 6, 3}, 2}});
        testing::clear_group_properties(2);
        // Group 1, model 1: slots that the activation would take as data.
        model::kprop(1) = 1;
        model::kprop(5) = 6;
        for (int32_t k = 1; k <= 6; ++k) model::vprop(k) = 1.0;
        // Group 2, model 107 (RGIB, ICHIM 1, IAAR 2): IDXCH 10.
        const int64_t k2 = elem.ncg, v2 = elem.ncm + elem.nprel;
        model::kprop(k2 + 1) = 107;
        model::kprop(k2 + 5) = 10;
        model::vprop(v2 + 7) = 65.0;
        model::vprop(v2 + 8) = 15.0;
        model::vprop(v2 + 9) = 0.001;
        model::vprop(v2 + 10) = 1.0;
        caltex.words.fill(0);
    }

    // A DEVO results file of the model, one "TimeStep" set per time with
    // the nodal blocks of both groups (group 2 with `group2` values).
    void write_results(const std::string &name, const History &h, const std::string &module = "DEVO",
                       int32_t group2 = 4) {
        modex.keyword = module;
        fadres.next_rec = 1;
        FArray<float> work(4000);
        headfi(1, module, model::kprop.view(), model::vprop.view(), work.view(), 0);
        for (std::size_t k = 0; k < h.times.size(); ++k) {
            ResultsHeader head;
            inihead(head);
            head.vtab(1) = static_cast<float>(h.times[k]);
            headen(head, 1, "TimeStep", static_cast<int32_t>(k));
            FArray<float> t(8);
            t.fill(static_cast<float>(h.values[k]));
            ecrnbg(t.view(), 4, 1, 4, "Temperature");
            ecrnbg(t.view(), group2, 2, group2, "Temperature");
        }
        io_flush(fadres.unit);
        write_file(name, read_file("etude_calc.rsv4"));
    }

    int32_t open_results(const std::string &name) {
        int32_t unit = 0;
        open_results_file("TEST", name, unit);
        return unit;
    }

    // A transfer file of the thermal strip written as DEVO (or `module`)
    // writes one; `stored` steps of the history, `computed` time values.
    void write_transfer(const std::string &name, const History &h, const std::string &module = "DEVO",
                        int32_t stored = -1, int32_t computed = -1) {
        FArray<double> xy(2 * kThermal);
        for (int32_t j = 1; j <= 8; ++j) {
            xy(2 * j - 1) = j - 1;
            xy(2 * j) = 0.0;
            xy(2 * (j + 8) - 1) = j - 1;
            xy(2 * (j + 8)) = 1.0;
        }
        FArray<std::string> type(7);
        FArray<int32_t> pointers(8), nodes(28);
        for (int32_t e = 1; e <= 7; ++e) {
            type(e) = "DBQ4    ";
            pointers(e) = 4 * (e - 1) + 1;
            const int32_t q[4] = {e, e + 1, e + 9, e + 8};
            for (int32_t k = 0; k < 4; ++k) nodes(4 * (e - 1) + k + 1) = q[k];
        }
        pointers(8) = 29;
        const int32_t steps = stored < 0 ? static_cast<int32_t>(h.times.size()) : stored;
        modex.keyword = module;
        int32_t unit = 0;
        ficop(name, "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
        soptx1(caleps(xy.view(), kThermal, 2), kThermal, 0, computed < 0 ? steps : computed, steps, steps - 1, unit);
        FArray<double> val(kThermal), hyd(kThermal);
        for (int32_t k = 0; k < steps; ++k) {
            val.fill(h.elsewhere);
            for (int32_t t : kMap) val(t) = h.values[std::size_t(k)];
            hyd.fill(0.5);
            soptx2(xy.view(), type, pointers.view(), nodes.view(), h.times[std::size_t(k)], val.view(), hyd.view(), k,
                   kThermal, 7, 2, unit);
        }
        ficclo(unit);
        modex.keyword = "RGIB";
    }

    int32_t open_transfer(const std::string &name) {
        int32_t unit = 0;
        ficop(name, "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
        return unit;
    }

    void set_file(int32_t i, int32_t unit, int32_t npastx) {
        caltex.words(i) = unit;
        caltex.words(10 + i) = npastx;
    }

    void txo(int32_t icoul) {
        int32_t unit = 0;
        rtpote(model::vprop.view(), tpote.view(), model::kprop.view(), icoul, ksre.view(), model::knte.view(),
               model::kpnte.view(), model::kpgre.view(), ktrav.view(), unit, ktrv1.view(), tglob.view(),
               tglobs.view());
    }

    void ptx(int32_t icoul) {
        int32_t unit = 0;
        FArray<int32_t> kelt(2);
        rtpotx(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::kpgre.view(), model::ktype,
               model::kprop.view(), model::vprop.view(), tpote.view(), icoul, ksre.view(), kelt.view(), ktrv1.view(),
               tglob.view(), tglobs.view(), vauxv, kpoin1.view(), unit);
    }

    // The amplitude at the nodes of the model-107 cell, 0 at the others.
    void expect_amplitude(double a, const std::string &what) {
        for (int32_t n = 1; n <= kNodes; ++n) {
            const bool swelling = n != 1 && n != 4;
            if (swelling)
                EXPECT_NEAR(tpote(n), a, 1e-6 * a) << what << " node " << n;
            else
                EXPECT_EQ(tpote(n), 0.0) << what << " node " << n;
        }
    }

    std::string status() {
        io_flush(messg.unit);
        return read_file("etude_calc.mesg");
    }
};

const History k80 = {{0.0, 2.5, 5.0, 7.5, 10.0}, {80, 80, 80, 80, 80}};
const History k70 = {{10.0, 12.5, 15.0, 17.5, 20.0}, {70, 70, 70, 70, 70}};

// The cases of both sources: the files, their NPASTX, the amplitude.
struct SourceCase {
    const char *name;
    std::vector<int32_t> npastx;
    double amplitude;
};
const std::vector<SourceCase> kCases = {
    {"one file at 80", {5}, kFirst},
    {"then one at 70", {5, 5}, kFirst + kSecond},
    {"NPASTX 1 adds nothing", {5, 1}, kFirst},
    // The running time stays at 0: the second file's first pair runs from 0
    // to 12.5, its history counts over 20.
    {"NPASTX 0 adds nothing", {0, 5}, 2.0 * kSecond},
};

TEST_F(SwellingHistories, TxoIntegratesTheDevoResultsFiles) {
    write_results("devo1.rsv4", k80);
    write_results("devo2.rsv4", k70);
    const int32_t u1 = open_results("devo1.rsv4"), u2 = open_results("devo2.rsv4");
    for (const SourceCase &c : kCases) {
        tpote.fill(0.0);
        set_file(1, u1, c.npastx[0]);
        set_file(2, u2, c.npastx[1 % c.npastx.size()]);
        txo(static_cast<int32_t>(c.npastx.size()));
        expect_amplitude(c.amplitude, c.name);
    }
    // The last pair read (of the 70 degrees file): the temperatures stand in
    // tglob and tglobs.
    EXPECT_EQ(tglob(5), 70.0);
    EXPECT_EQ(tglobs(5), 70.0);
}

TEST_F(SwellingHistories, PtxIntegratesTheDevoTransferFiles) {
    write_transfer("devo1.prtx", k80);
    write_transfer("devo2.prtx", k70);
    const int32_t u1 = open_transfer("devo1.prtx"), u2 = open_transfer("devo2.prtx");
    for (const SourceCase &c : kCases) {
        tpote.fill(0.0);
        set_file(1, u1, c.npastx[0]);
        set_file(2, u2, c.npastx[1 % c.npastx.size()]);
        ptx(static_cast<int32_t>(c.npastx.size()));
        expect_amplitude(c.amplitude, c.name);
        for (int32_t n = 1; n <= kNodes; ++n) EXPECT_EQ(kpoin1(n), kMap[std::size_t(n - 1)]) << n;
    }
    // The work field took the thermal mesh's 16 values.
    EXPECT_GE(vauxv.size(), kThermal);
}

// The running time goes on across the files: a second history that starts
// again at 0 overlaps the first.
TEST_F(SwellingHistories, OverlappingHistoriesStopNamingTheFile) {
    for (const bool results : {true, false}) {
        SCOPED_TRACE(results ? "TXO" : "PTX");
        // The stop closed every unit: a fresh run.
        TearDown();
        SetUp();
        int32_t u1 = 0, u2 = 0;
        if (results) {
            write_results("devo1.rsv4", k80);
            write_results("again.rsv4", k80);
            u1 = open_results("devo1.rsv4");
            u2 = open_results("again.rsv4");
        } else {
            write_transfer("devo1.prtx", k80);
            write_transfer("again.prtx", k80);
            u1 = open_transfer("devo1.prtx");
            u2 = open_transfer("again.prtx");
        }
        set_file(1, u1, 5);
        set_file(2, u2, 5);
        EXPECT_EQ(testing::exit_status_of([&] { results ? txo(2) : ptx(2); }), 1);
        const std::string again = results ? "again.rsv4" : "again.prtx";
        EXPECT_NE(screen().find(std::string(results ? "RTPOTE" : "RTPOTX") + ": file " + again +
                                ", negative time interval 1.00000E+01 -> 2.50000E+00"),
                  std::string::npos)
            << screen();
        EXPECT_NE(status().find("1001"), std::string::npos);
    }
}

TEST_F(SwellingHistories, TxoRefusesAFileOfAnotherModuleOrModel) {
    struct Case {
        const char *name;
        std::string module;
        int32_t group2;
        int code;
        const char *line;
    };
    const std::vector<Case> cases = {
        {"a VIZU results file", "VIZU", 4, 9999, "     ARRET du programme"},
        // Eight values for the four nodes of group 2 (more than NNT).
        {"a block of a larger model", "DEVO", 8, 1001, "RNTEXO: file big.rsv4, group 2: 8 values for 4 nodes"},
        {"a block of a smaller model", "DEVO", 3, 1001, "RNTEXO: file big.rsv4, group 2: 3 values for 4 nodes"},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        write_results("big.rsv4", k80, c.module, c.group2);
        set_file(1, open_results("big.rsv4"), 5);
        EXPECT_EQ(testing::exit_status_of([&] { txo(1); }), 1) << c.name;
        EXPECT_NE(screen().find("**** Fichier des temperatures DEVO ****\n**** non conforme                  ****"),
                  std::string::npos)
            << c.name << screen();
        EXPECT_NE(screen().find(c.line), std::string::npos) << c.name << screen();
        EXPECT_NE(status().find(std::to_string(c.code)), std::string::npos) << c.name;
    }
}

TEST_F(SwellingHistories, PtxComparesEachFilesStoredStepsWithItsOwnCount) {
    write_transfer("devo1.prtx", k80);
    // Five time values computed, three stored: NPASTX 5 does not fit.
    write_transfer("short.prtx", k70, "DEVO", 3, 5);
    set_file(1, open_transfer("devo1.prtx"), 2);
    set_file(2, open_transfer("short.prtx"), 5);
    EXPECT_EQ(testing::exit_status_of([&] { ptx(2); }), 1);
    EXPECT_NE(status().find("417"), std::string::npos) << screen();
    EXPECT_NE(screen().find("The step number 3 (negative number) is not valid"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in RDTMPX"), std::string::npos);
}

TEST_F(SwellingHistories, PtxRefusesAVizuTransferFileNamingIt) {
    write_transfer("devo1.prtx", k80);
    write_transfer("vizu.prtx", k70, "VIZU");
    set_file(1, open_transfer("devo1.prtx"), 5);
    set_file(2, open_transfer("vizu.prtx"), 5);
    EXPECT_EQ(testing::exit_status_of([&] { ptx(2); }), 1);
    EXPECT_NE(screen().find("RDTMPX: file vizu.prtx does not follow the layout expected, step 0"), std::string::npos)
        << screen();
    EXPECT_NE(status().find("1001"), std::string::npos);
}

// Humidity files: one value record per step, as VIZU writes them.
class HumidityHistory : public SwellingHistories {
  protected:
    FArray<int32_t> kpoin2 = FArray<int32_t>(kNodes);
    const History humidities = {{0.0, 1.0, 2.0}, {1.0, 0.9, 0.8}, 0.5};

    void SetUp() override {
        SwellingHistories::SetUp();
        for (int32_t n = 1; n <= kNodes; ++n) kpoin2(n) = kMap[std::size_t(n - 1)];
        // Node 4 without a counterpart.
        kpoin2(4) = 0;
    }
    void read_step(int32_t unit, int32_t step) {
        rdhum(vhum.view(), dvhum.view(), step, unit, kpoin2.view(), vauxv);
    }
};

TEST_F(HumidityHistory, StepNReadsStoredStepN) {
    write_transfer("wet.hrel", humidities, "VIZU");
    const int32_t unit = open_transfer("wet.hrel");
    struct Expect {
        int32_t step;
        double h, dh;
    };
    // Forward, then an earlier step again, then on.
    for (const Expect &e : std::vector<Expect>{{0, 1.0, 1.0}, {1, 0.9, -0.1}, {2, 0.8, -0.1}, {1, 0.9, -0.1},
                                               {1, 0.9, -0.1}, {2, 0.8, -0.1}}) {
        read_step(unit, e.step);
        for (int32_t n = 1; n <= kNodes; ++n) {
            EXPECT_NEAR(vhum(n), n == 4 ? 0.0 : e.h, 1e-15) << e.step << " node " << n;
            EXPECT_NEAR(dvhum(n), n == 4 ? 0.0 : e.dh, 1e-15) << e.step << " node " << n;
        }
    }
    // A unit moved by another reader is read again from its start.
    io_rewind(unit);
    read_step(unit, 2);
    EXPECT_NEAR(vhum(1), 0.8, 1e-15);
    EXPECT_NEAR(dvhum(1), -0.1, 1e-15);
    EXPECT_GE(vauxv.size(), kThermal);
}

TEST_F(HumidityHistory, AStepNotBelowTheFilesCountStops) {
    write_transfer("wet.hrel", humidities, "VIZU");
    const int32_t unit = open_transfer("wet.hrel");
    read_step(unit, 2);
    EXPECT_EQ(testing::exit_status_of([&] { read_step(unit, 3); }), 1);
    EXPECT_NE(status().find("417"), std::string::npos) << screen();
}

TEST_F(HumidityHistory, ADevoFileStopsNamingIt) {
    write_transfer("devo.prtx", humidities, "DEVO");
    const int32_t unit = open_transfer("devo.prtx");
    EXPECT_EQ(testing::exit_status_of([&] { read_step(unit, 1); }), 1);
    EXPECT_NE(screen().find("RDHUM: file devo.prtx does not follow the layout expected, step 1"), std::string::npos)
        << screen();
    EXPECT_NE(status().find("1001"), std::string::npos);
}

} // namespace
} // namespace voran
