// The transfer files on a strip of two DBQ4 elements with one MBQ4 element
// beside it (nodes 7 to 10 in no diffusion group): the file that protex
// writes from a results file of three "TimeStep" sets equals, byte for byte,
// one built here from the layout; the readers rdprtx, rdthex, lethxz and
// lethxo return the values and increments of the steps by hand; a file cut
// short or with a short values record stops each reader with message 312.
#include "modules/concrete/early_age/transfer_files.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/unit_table.hpp"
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
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr int32_t kNodes = 10;
const std::vector<double> kTimes = {0.0, 1.5, 3.25};
const std::vector<std::array<double, 2>> kXY = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                                {2, 1}, {3, 0}, {4, 0}, {4, 1}, {3, 1}};
const std::vector<std::vector<int32_t>> kDiffusion = {{1, 2, 5, 4}, {2, 3, 6, 5}};

// Temperature and hydration degree of node n (1 to 6) at step k: exact in
// single precision.
double temperature(int32_t n, int32_t k) { return 20.0 + n + 10.0 * k; }
double degree(int32_t n, int32_t k) { return n / 64.0 + 0.125 * k; }

// A sequential unformatted file built record by record.
struct FileBuilder {
    std::string bytes;
    void record(const BigEndianWriter &w) {
        BigEndianWriter len;
        len.put_i4(static_cast<int32_t>(w.bytes().size()));
        bytes.append(len.bytes().begin(), len.bytes().end());
        bytes.append(w.bytes().begin(), w.bytes().end());
        bytes.append(len.bytes().begin(), len.bytes().end());
    }
    void ints(const std::vector<int32_t> &v) {
        BigEndianWriter w;
        for (int32_t x : v) w.put_i4(x);
        record(w);
    }
    void reals(const std::vector<double> &v) {
        BigEndianWriter w;
        for (double x : v) w.put_r8(x);
        record(w);
    }
    void node(int32_t n) {
        BigEndianWriter w;
        w.put_i4(n);
        w.put_r8(kXY[std::size_t(n - 1)][0]);
        w.put_r8(kXY[std::size_t(n - 1)][1]);
        record(w);
    }
};

// The nodal values of a step, 0 at the nodes of no diffusion group.
std::vector<double> step_values(int32_t k, bool degrees) {
    std::vector<double> v(kNodes, 0.0);
    for (int32_t n = 1; n <= 6; ++n) v[std::size_t(n - 1)] = degrees ? degree(n, k) : temperature(n, k);
    return v;
}

// The file of the layout: head, geometry of the DB elements, the steps
// (with record 10 when `devo`).
std::string expected_file(bool devo, int32_t npas1, int32_t steps = 3) {
    FileBuilder f;
    f.ints({kNodes, npas1 - 1, npas1, steps, steps - 1});
    f.reals({1e-8 * 4.0});
    f.ints({2});
    for (const auto &e : kDiffusion) {
        f.ints({4});
        for (int32_t n : e) f.node(n);
    }
    for (int32_t k = 0; k < steps; ++k) {
        f.ints({k});
        f.reals({kTimes[std::size_t(k)]});
        f.ints({kNodes});
        f.reals(step_values(k, false));
        if (devo) f.reals(step_values(k, true));
    }
    return f.bytes;
}

class TransferFiles : public testing::ModuleRun {
  protected:
    FArray<float> buf = FArray<float>(kNodes);
    FArray<double> vteta = FArray<double>(kNodes), vdteta = FArray<double>(kNodes), valph = FArray<double>(kNodes),
                   vdalph = FArray<double>(kNodes), w = FArray<double>(kNodes), vaux2 = FArray<double>(2 * kNodes);
    FArray<int32_t> ktrav = FArray<int32_t>(kNodes), kpoin = FArray<int32_t>(kNodes);

    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.nnt = kNodes;
        model::vcorg.allocate(2 * kNodes);
        for (int32_t n = 1; n <= kNodes; ++n)
            for (int32_t d = 1; d <= 2; ++d) model::vcorg(2 * (n - 1) + d) = kXY[std::size_t(n - 1)][std::size_t(d - 1)];
        testing::set_elements({{"DBQ4", kDiffusion[0], 1}, {"DBQ4", kDiffusion[1], 1}, {"MBQ4", {7, 8, 9, 10}, 2}});
        testing::clear_group_properties(2);
        // The strip's nodes map to themselves, the solid's to none.
        for (int32_t n = 1; n <= kNodes; ++n) kpoin(n) = n <= 6 ? n : 0;
    }

    // The run's results file: the file header of `module`, then `steps`
    // "TimeStep" sets of the strip's temperatures (and hydration degrees),
    // with a dataset of the solid that the readers leave alone.
    void write_results(const std::string &module, int32_t steps = 3, bool same_time = false) {
        modex.keyword = module;
        fadres.next_rec = 1;
        FArray<float> work(4000);
        headfi(1, module, model::kprop.view(), model::vprop.view(), work.view(), 0);
        for (int32_t k = 0; k < steps; ++k) {
            ResultsHeader h;
            inihead(h);
            h.vtab(1) = static_cast<float>(same_time ? 0.0 : kTimes[std::size_t(k)]);
            headen(h, 1, "TimeStep", k);
            FArray<float> t(6), d(6), s(4);
            for (int32_t n = 1; n <= 6; ++n) {
                t(n) = static_cast<float>(temperature(n, k));
                d(n) = static_cast<float>(degree(n, k));
            }
            s.fill(7.0f);
            ecrnbg(t.view(), 6, 1, 6, "Temperature");
            if (module == "DEVO") ecrnbg(d.view(), 6, 1, 6, "Hydration degree");
            ecrnbg(s.view(), 4, 2, 4, "Stresses");
        }
    }

    void write_transfer(int32_t npas1, int32_t mode) {
        // What the work arrays held before: never written for a node of no
        // diffusion group.
        vaux2.fill(99.0);
        protex(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(),
               buf.view(), vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ktrav.view(), vaux2.view(),
               npas1, mode);
    }

    // A transfer file of the given bytes open for reading.
    int32_t open_transfer(const std::string &bytes) {
        write_file("given.prtx", bytes);
        int32_t unit = 0;
        ficop("given.prtx", "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
        return unit;
    }
    // Positions a reader after the head and the geometry, as tabcor leaves it.
    static void skip_head(int32_t unit) {
        const TransferHead head = read_transfer_head("TEST", unit);
        skip_transfer_geometry("TEST", unit, head.nel);
    }

    void lethx_steps();
    void dataset_of_size(int32_t n);

    std::string status() {
        io_flush(messg.unit);
        return read_file("etude_calc.mesg");
    }
};

TEST_F(TransferFiles, DevoResultsGiveTheFileOfTheLayoutByteForByte) {
    write_results("DEVO");
    // An earlier, longer file of that name is replaced.
    write_file("etude_calc.prtx", std::string(5000, 'x'));
    write_transfer(4, 1);
    const std::string got = read_file("etude_calc.prtx");
    EXPECT_EQ(got, expected_file(true, 4));
    EXPECT_FALSE(exists("etude_calc.hrel"));
}

TEST_F(TransferFiles, VizuFilesHaveNoHydrationRecord) {
    for (int32_t mode : {1, 2}) {
        write_results("VIZU");
        write_transfer(3, mode);
        const std::string name = mode == 1 ? "etude_calc.prtx" : "etude_calc.hrel";
        ASSERT_TRUE(exists(name)) << mode;
        EXPECT_EQ(read_file(name), expected_file(false, 3)) << mode;
    }
}

// A dataset longer than the buffer, or shorter than its group: message
// 312 naming the results file and the step; the results file is kept.
void TransferFiles::dataset_of_size(int32_t n) {
    modex.keyword = "DEVO";
    fadres.next_rec = 1;
    FArray<float> work(4000), t(12);
    headfi(1, "DEVO", model::kprop.view(), model::vprop.view(), work.view(), 0);
    ResultsHeader h;
    inihead(h);
    headen(h, 1, "TimeStep", 0);
    t.fill(20.0f);
    ecrnbg(t.view(), n, 1, n, "Temperature");
    EXPECT_EQ(testing::exit_status_of([&] { write_transfer(1, 1); }), 1);
    EXPECT_NE(screen().find("RDTEXO: file etude_calc.rsv4 inconsistent, step 0"), std::string::npos) << screen();
    EXPECT_NE(status().find("312"), std::string::npos);
    EXPECT_TRUE(exists("etude_calc.rsv4"));
}

TEST_F(TransferFiles, ADatasetLongerThanTheBufferStopsTheResultsReader) { dataset_of_size(12); }
TEST_F(TransferFiles, ADatasetShorterThanItsGroupStopsTheResultsReader) { dataset_of_size(4); }

// rdtexo on its own: the search from the step found before (NEXT = 1), the
// increments, and the module's keyword kept for the later calls.
TEST_F(TransferFiles, RdtexoGivesTheIncrementsOfTheStepsSearchedOn) {
    write_results("DEVO");
    modex.keyword = "VOVA";
    double time = 0.0;
    int32_t nset = 0;
    const FView<double> w1 = vaux2.view(), w2 = vaux2.at(kNodes + 1);
    for (int32_t k = 0; k <= 2; ++k) {
        rdtexo(buf.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), w1, w2,
               model::knte.view(), model::kpnte.view(), model::kpgre.view(), ktrav.view(), k == 0 ? 0 : 1, k, k,
               fadres.unit, nset);
        EXPECT_EQ(nset, 1);
        EXPECT_EQ(time, kTimes[std::size_t(k)]);
        EXPECT_EQ(vteta(6), temperature(6, k));
        EXPECT_EQ(valph(6), degree(6, k));
        if (k > 0) {
            EXPECT_EQ(vdteta(6), 10.0);
            EXPECT_EQ(vdalph(6), 0.125);
        }
        EXPECT_EQ(vteta(8), 0.0);
    }
}

// Titles by writer: "Potential" is read from a file of VIZU only.
TEST_F(TransferFiles, RdtexoReadsThePotentialOfAVizuFileOnly) {
    for (const std::string module : {"VIZU", "DEVO"}) {
        modex.keyword = module;
        fadres.next_rec = 1;
        FArray<float> work(4000), t(6);
        headfi(1, module, model::kprop.view(), model::vprop.view(), work.view(), 0);
        ResultsHeader h;
        inihead(h);
        headen(h, 1, "TimeStep", 0);
        t.fill(3.5f);
        ecrnbg(t.view(), 6, 1, 6, "Potential");
        double time = 0.0;
        int32_t nset = 0;
        rdtexo(buf.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), vaux2.view(),
               vaux2.at(kNodes + 1), model::knte.view(), model::kpnte.view(), model::kpgre.view(), ktrav.view(), 0, 0,
               0, fadres.unit, nset);
        EXPECT_EQ(vteta(2), module == "VIZU" ? 3.5 : 0.0) << module;
    }
}

TEST_F(TransferFiles, CalepsTakesTheLargestSideOfTheBoundingBox) {
    EXPECT_DOUBLE_EQ(caleps(model::vcorg.view(), kNodes, 2), 1e-8 * 4.0);
    // Three nodes (0, 0), (1, -3), (0.5, 2.5): the y side 5.5 is the largest.
    FArray<double> tall(6);
    const double xy[] = {0.0, 0.0, 1.0, -3.0, 0.5, 2.5};
    for (int32_t i = 1; i <= 6; ++i) tall(i) = xy[i - 1];
    EXPECT_DOUBLE_EQ(caleps(tall.view(), 3, 2), 1e-8 * 5.5);
    EXPECT_DOUBLE_EQ(caleps(tall.view(), 0, 2), 1e-8 * -1e30);
    EXPECT_EQ(transfer_file_name(1), "etude_calc.prtx");
    EXPECT_EQ(transfer_file_name(2), "etude_calc.hrel");
}

TEST_F(TransferFiles, RdprtxReadsForwardWithIncrements) {
    const int32_t unit = open_transfer(expected_file(true, 3));
    int32_t ipos = 0, npasl = 0;
    double time = -1.0;
    vteta.fill(-5.0);
    valph.fill(-5.0);
    modex.keyword = "VOVA";
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit, npasl,
           kpoin.view(), 0);
    EXPECT_EQ(npasl, 3);
    ipos = 1;
    for (int32_t k = 0; k <= 2; ++k) {
        vdteta.fill(0.0);
        vdalph.fill(0.0);
        rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, k, k, unit, npasl,
               kpoin.view(), 1);
        EXPECT_EQ(ipos, k + 2);
        EXPECT_EQ(time, kTimes[std::size_t(k)]);
        for (int32_t n = 1; n <= 6; ++n) {
            EXPECT_EQ(vteta(n), temperature(n, k)) << n << " " << k;
            EXPECT_EQ(valph(n), degree(n, k)) << n << " " << k;
            EXPECT_EQ(vdteta(n), k == 0 ? 0.0 : 10.0) << n << " " << k;
            EXPECT_EQ(vdalph(n), k == 0 ? 0.0 : 0.125) << n << " " << k;
        }
        // Nodes of no counterpart keep their values.
        for (int32_t n = 7; n <= kNodes; ++n) EXPECT_EQ(vteta(n), -5.0);
    }

    // A step already passed: read to the end, only the time changes.
    io_rewind(unit);
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit, npasl,
           kpoin.view(), 0);
    ipos = 1;
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit, npasl,
           kpoin.view(), 1);
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit, npasl,
           kpoin.view(), 1);
    EXPECT_EQ(ipos, 2);
    EXPECT_EQ(time, 3.25);
    EXPECT_EQ(vteta(1), temperature(1, 0));
    EXPECT_EQ(valph(1), degree(1, 0));
}

TEST_F(TransferFiles, RdprtxOfTheSwellingModulesReadsNoHydrationRecord) {
    const int32_t unit = open_transfer(expected_file(false, 3));
    int32_t ipos = 0, npasl = 0;
    double time = 0.0;
    modex.keyword = "ALKA";
    valph.fill(-5.0);
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit, npasl,
           kpoin.view(), 0);
    ipos = 1;
    rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 1, 2, unit, npasl,
           kpoin.view(), 1);
    EXPECT_EQ(time, 3.25);
    EXPECT_EQ(vteta(3), temperature(3, 2));
    EXPECT_EQ(valph(3), -5.0);
}

// The rate of the hydration degree between the caller's time and the step
// after the wanted one; at the last step between the caller's time and it.
TEST_F(TransferFiles, RdthexGivesTheRateFromTheCallersTime) {
    const int32_t unit = open_transfer(expected_file(true, 3));
    int32_t npasl = 0;
    double time = 0.0;
    rdthex(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(), 0, unit, npasl);
    EXPECT_EQ(npasl, 3);
    EXPECT_EQ(time, 0.0);
    // Step 0: from T0 = 0 to the next step, (D1 - D0) / 1.5.
    EXPECT_EQ(vteta(2), temperature(2, 0));
    EXPECT_DOUBLE_EQ(vdalph(2), 0.125 / 1.5);
    rdthex(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(), 1, unit, npasl);
    EXPECT_EQ(time, 1.5);
    EXPECT_EQ(vteta(2), temperature(2, 1));
    EXPECT_EQ(vdteta(2), 10.0);
    // From the caller's 0 to step 2: (D2 - D0) / 3.25.
    EXPECT_DOUBLE_EQ(vdalph(2), 0.25 / 3.25);
    rdthex(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(), 2, unit, npasl);
    EXPECT_EQ(time, 3.25);
    // The last step: (D2 - D1) / (3.25 - 1.5).
    EXPECT_DOUBLE_EQ(vdalph(2), 0.125 / 1.75);
    EXPECT_EQ(valph(2), degree(2, 2));
}

// One stored step, or two at one time: no time for a rate, which is 0.
TEST_F(TransferFiles, RdthexRateOverNoTimeIsZero) {
    for (const bool same_time : {false, true}) {
        write_results("DEVO", same_time ? 2 : 1, same_time);
        write_transfer(2, 1);
        int32_t unit = 0;
        ficop("etude_calc.prtx", "SEQUENTIAL", "UNFORMATTED", "UNKNOWN", unit);
        int32_t npasl = 0;
        double time = 0.0;
        vdalph.fill(5.0);
        rdthex(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(), 0, unit,
               npasl);
        EXPECT_EQ(npasl, same_time ? 2 : 1);
        for (int32_t n = 1; n <= 6; ++n) EXPECT_EQ(vdalph(n), 0.0) << same_time << " node " << n;
        ficclo(unit);
    }
}

TEST_F(TransferFiles, LethxzAndLethxoReadTheStepsOfTheirMode) {
    EXPECT_EQ(testing::exit_status_of([&] { lethx_steps(); }), -1) << screen();
}

void TransferFiles::lethx_steps() {
    for (const int32_t mode : {1, 2}) {
        int32_t unit = open_transfer(expected_file(mode == 2, 3));
        skip_head(unit);
        FArray<double> v1(kNodes), dv1(kNodes), v2(kNodes), dv2(kNodes);
        v2.fill(-1.0);
        lethxz(kpoin.view(), w.view(), v1.view(), v2.view(), unit, mode);
        EXPECT_EQ(v1(4), temperature(4, 0)) << mode;
        EXPECT_EQ(v2(4), mode == 2 ? degree(4, 0) : -1.0) << mode;
        // Back on the first step record: look for step 2 among three.
        lethxo(kpoin.view(), w.view(), v1.view(), dv1.view(), v2.view(), dv2.view(), 3, 1, 3, unit, mode);
        EXPECT_EQ(v1(4), temperature(4, 2)) << mode;
        EXPECT_EQ(dv1(4), 20.0) << mode;
        if (mode == 2) {
            EXPECT_EQ(v2(4), degree(4, 2));
            EXPECT_EQ(dv2(4), 0.25);
        }
        // A step not in the range read: nothing changes.
        skip_head(unit);
        lethxz(kpoin.view(), w.view(), v1.view(), v2.view(), unit, mode);
        lethxo(kpoin.view(), w.view(), v1.view(), dv1.view(), v2.view(), dv2.view(), 3, 1, 2, unit, mode);
        EXPECT_EQ(v1(4), temperature(4, 0)) << mode;
        ficclo(unit);
    }
}

// The damaged files: one cut in step 0, one cut in step 2, one whose values
// record of step 1 holds 9 values under a count of 10.
std::string damaged_file(int32_t which) {
    const std::string whole = expected_file(true, 3);
    if (which == 0) {
        // Head and geometry, then records 6 to 8 of step 0 and half its values.
        FileBuilder f;
        f.ints({kNodes, 2, 3, 3, 2});
        f.reals({1e-8 * 4.0});
        f.ints({2});
        for (const auto &e : kDiffusion) {
            f.ints({4});
            for (int32_t n : e) f.node(n);
        }
        f.ints({0});
        f.reals({0.0});
        f.ints({kNodes});
        return f.bytes + whole.substr(f.bytes.size(), 40);
    }
    if (which == 2) return whole.substr(0, whole.size() - 50);
    FileBuilder f;
    f.ints({kNodes, 2, 3, 3, 2});
    f.reals({1e-8 * 4.0});
    f.ints({2});
    for (const auto &e : kDiffusion) {
        f.ints({4});
        for (int32_t n : e) f.node(n);
    }
    for (int32_t k = 0; k < 3; ++k) {
        f.ints({k});
        f.reals({kTimes[std::size_t(k)]});
        f.ints({kNodes});
        std::vector<double> v = step_values(k, false);
        if (k == 1) v.pop_back();
        f.reals(v);
        f.reals(step_values(k, true));
    }
    return f.bytes;
}

struct DamagedCase {
    const char *reader;
    int32_t step; // the step where the file fails (file of damaged_file)
};

class DamagedTransferFiles : public TransferFiles, public ::testing::WithParamInterface<DamagedCase> {
  protected:
    void read_with(const std::string &reader, int32_t unit) {
        int32_t ipos = 0, npasl = 0;
        double time = 0.0;
        FArray<double> v1(kNodes), dv1(kNodes), v2(kNodes), dv2(kNodes);
        modex.keyword = "VOVA";
        if (reader == "RDPRTX") {
            rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, 0, 0, unit,
                   npasl, kpoin.view(), 0);
            ipos = 1;
            for (int32_t k = 0; k <= 2; ++k)
                rdprtx(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ipos, k, k, unit,
                       npasl, kpoin.view(), 1);
        } else if (reader == "RDTHEX") {
            rdthex(w.view(), time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(), 2, unit,
                   npasl);
        } else if (reader == "LETHXZ") {
            skip_head(unit);
            lethxz(kpoin.view(), w.view(), v1.view(), v2.view(), unit, 2);
        } else {
            skip_head(unit);
            lethxo(kpoin.view(), w.view(), v1.view(), dv1.view(), v2.view(), dv2.view(), 3, 1, 3, unit, 2);
        }
    }
};

// A file that ends before its NPASL steps, or whose values record is
// shorter than its count, stops the reader with message 312 and a line
// naming the file and the step; nothing is read past an array.
TEST_P(DamagedTransferFiles, StopWithMessage312NamingTheFileAndTheStep) {
    const DamagedCase c = GetParam();
    const int32_t unit = open_transfer(damaged_file(c.step));
    EXPECT_EQ(testing::exit_status_of([&] { read_with(c.reader, unit); }), 1);
    EXPECT_NE(status().find("312"), std::string::npos) << status();
    EXPECT_NE(screen().find(std::string(c.reader) + ": file given.prtx inconsistent, step " + std::to_string(c.step)),
              std::string::npos)
        << screen();
}

INSTANTIATE_TEST_SUITE_P(Readers, DamagedTransferFiles,
                         ::testing::Values(DamagedCase{"RDPRTX", 0}, DamagedCase{"RDPRTX", 1},
                                           DamagedCase{"RDPRTX", 2}, DamagedCase{"RDTHEX", 0},
                                           DamagedCase{"RDTHEX", 1}, DamagedCase{"RDTHEX", 2},
                                           DamagedCase{"LETHXZ", 0}, DamagedCase{"LETHXO", 0},
                                           DamagedCase{"LETHXO", 1}, DamagedCase{"LETHXO", 2}),
                         [](const ::testing::TestParamInfo<DamagedCase> &i) {
                             return std::string(i.param.reader) + "Step" + std::to_string(i.param.step);
                         });

} // namespace
} // namespace voran
