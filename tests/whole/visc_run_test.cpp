// Whole runs of module VISC: creep of columns of Zener (model 51) and
// Kelvin-chain (model 52) materials under a constant stress against the
// closed form eps(t) = s/E + sum_k (s/Ek)(1 - exp(-Ek t / etak)), which the
// scheme reproduces exactly for a statically determinate member; restarts,
// options and the data VISC refuses.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

constexpr double kE = 1e4, kStress = 100.0;

// The Kelvin units (modulus, viscosity) of a material.
using Units = std::vector<std::pair<double, double>>;

double closed_form(const Units &units, double sigma, double t) {
    double eps = sigma / kE;
    for (const auto &[ek, eta] : units) eps += sigma / ek * (1.0 - std::exp(-ek * t / eta));
    return eps;
}

// The material record: model 51 with one unit, model 52 with any number
// (its 44 reals padded with zeros).
std::string material(int ndim, int model, const Units &units) {
    std::ostringstream m;
    m.precision(17);
    m << model << (ndim == 2 ? " 1" : "") << " 0. " << kE << " 0. ";
    if (model == 51) {
        m << kE << ' ' << units[0].first << ' ' << units[0].second;
        return m.str();
    }
    m << units.size();
    int reals = 4;
    for (const auto &[ek, eta] : units) {
        m << ' ' << ek << ' ' << eta;
        reals += 2;
    }
    for (; reals < 44; ++reals) m << " 0.";
    return m.str();
}

// `columns` unit columns (MBQ4 in plane strain or MTH8) side by side and
// disconnected, on rollers; column c carries the stress (c + 1) sigma on
// top as nodal forces of load case 1.  Then IMPR and `visc`.
std::string columns_data(int ndim, int columns, const std::string &mat, const std::string &visc,
                         const std::string &run = "EXEC") {
    const int per = ndim == 2 ? 4 : 8;
    std::ostringstream d;
    d.precision(17);
    d << run << "\nCOOR\n1 0\n" << per * columns << ' ' << ndim << '\n';
    const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < per; ++k) {
            if (ndim == 2)
                d << 2 * c + corners[k][0] << ' ' << corners[k][1] << '\n';
            else
                d << 2 * c + corners[k][0] << ' ' << corners[k][1] << ' ' << corners[k][2] << '\n';
        }
    d << "ELEM\n1 0\n" << columns << " 1\n";
    for (int c = 0; c <= columns; ++c) d << 1 + per * c << ' ';
    d << '\n';
    for (int n = 1; n <= per * columns; ++n) d << n << ' ';
    d << '\n';
    for (int c = 0; c < columns; ++c) d << (ndim == 2 ? "MBQ4 " : "MTH8 ");
    d << '\n';
    for (int c = 0; c < columns; ++c) d << "1 ";
    d << "\nvisco-elastic\n" << mat << '\n';

    // Rollers: the vertical rank on the base, each horizontal rank on the
    // face at 0 of its axis.
    std::vector<std::vector<int>> fixed(size_t(ndim) + 1);
    std::vector<int> top;
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < per; ++k) {
            const int n = per * c + k + 1;
            if (corners[k][ndim - 1] == 0) fixed[size_t(ndim)].push_back(n);
            else top.push_back(n);
            for (int r = 1; r < ndim; ++r)
                if (corners[k][r - 1] == 0) fixed[size_t(r)].push_back(n);
        }
    d << "COND\n1\nIMP\n";
    for (int r = 1; r <= ndim; ++r) {
        d << "2\n" << fixed[size_t(r)].size();
        for (int n : fixed[size_t(r)]) d << ' ' << n;
        d << '\n' << r << '\n';
        for (size_t i = 0; i < fixed[size_t(r)].size(); ++i) d << "0. ";
        d << '\n';
    }
    d << "0\nCHAR\n1\nSOL\n0\n2\n" << top.size();
    for (int n : top) d << ' ' << n;
    d << '\n' << ndim << '\n';
    for (int n : top) d << -kStress * ((n - 1) / per + 1) / (per / 2) << ' ';
    d << "\n0\nIMPR\n2 2\n" << visc << "STOP\n";
    return d.str();
}

// The VISC module: steps (the last one, not printed, too), load functions
// all 1 unless `cft` is empty, other option lines after.
std::string visc(const std::vector<double> &steps, bool loaded = true, const std::string &options = "") {
    std::ostringstream v;
    v.precision(17);
    v << "VISC\n1\n0 " << steps.size() - 1 << "\n0.";
    for (double s : steps) v << ' ' << s;
    v << '\n';
    if (loaded) {
        v << "CFT\n0\n";
        for (size_t i = 0; i < steps.size(); ++i) v << "1 ";
        v << '\n';
    }
    return v.str() + options;
}

// The printed times and, at each, the nodal values (node -> its NDIM
// values) of the nodal solution printed under it.
struct Printed {
    std::vector<double> times;
    std::vector<std::map<int, std::vector<double>>> values;
};

Printed printed(const std::string &listing, int ndim) {
    Printed p;
    const std::string heading = "I M P R E S S I O N   A U   T E M P S   T =";
    for (size_t at = listing.find(heading); at != std::string::npos;) {
        const size_t next = listing.find(heading, at + 1);
        const size_t length = next == std::string::npos ? std::string::npos : next - at - heading.size();
        std::istringstream section(listing.substr(at + heading.size(), length));
        double t = 0.0;
        section >> t;
        p.times.push_back(t);
        std::map<int, std::vector<double>> nodes;
        std::string line;
        while (std::getline(section, line)) {
            if (line.find('E') == std::string::npos) continue;
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            // Node, then NDIM values, repeated; the stress tables have more.
            if (words.empty() || words.size() % size_t(ndim + 1) != 0 || words.size() > 3 * size_t(ndim + 1)) continue;
            bool ok = true;
            std::map<int, std::vector<double>> found;
            for (size_t k = 0; ok && k < words.size(); k += size_t(ndim + 1)) {
                ok = words[k].find_first_not_of("0123456789") == std::string::npos;
                if (!ok) break;
                std::vector<double> v;
                for (int i = 1; i <= ndim; ++i) v.push_back(std::stod(words[k + size_t(i)]));
                found[std::stoi(words[k])] = v;
            }
            if (ok && !nodes.empty() && found.begin()->first <= nodes.rbegin()->first) break;
            if (ok) nodes.insert(found.begin(), found.end());
        }
        p.values.push_back(nodes);
        at = next;
    }
    return p;
}

// The displacements of the last step from a restart file (record 1).
std::vector<double> restart_displacements(const std::string &bytes) {
    const std::vector<std::string> records = records_of(bytes);
    if (records.empty() || records[0].size() < 4) return {};
    return reals_of(records[0].substr(4));
}

// The settlement of the top of column c (0-based) over its unit height.
double settlement(const std::vector<double> &u, int ndim, int c) {
    const int per = ndim == 2 ? 4 : 8;
    return -u[size_t((per * c + per - 1) * ndim + ndim - 1)];
}

// The top settlement of every column at the last step, read from the
// restart file `name`, against the closed form at time t, to 1e-10.
void expect_final_settlements(const Study &study, const std::string &name, int ndim, int columns, const Units &units,
                              double t) {
    const std::vector<double> u = restart_displacements(study.read(name));
    ASSERT_EQ(u.size(), size_t(columns * (ndim == 2 ? 4 : 8) * ndim)) << name;
    for (int c = 0; c < columns; ++c) {
        const double eps = closed_form(units, kStress * (c + 1), t);
        EXPECT_NEAR(settlement(u, ndim, c), eps, 1e-10 * eps) << name << " column " << c;
    }
}

const Units kZener{{5e3, 5e4}};
const std::vector<double> kSteps{2, 2, 2, 2, 2, 40, 1};

TEST(ViscRun, ZenerColumnFollowsTheClosedFormAtEveryPrintedTime) {
    const Study study = run_voran(columns_data(2, 1, material(2, 51, kZener), visc(kSteps, true, "STK\nfinal.rep\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const Printed p = printed(listing, 2);
    const std::vector<double> times{0, 2, 4, 6, 8, 10, 50};
    ASSERT_EQ(p.times, times) << listing;
    for (size_t k = 0; k < times.size(); ++k) {
        const double eps = closed_form(kZener, kStress, times[k]);
        for (int n : {3, 4}) EXPECT_NEAR(-p.values[k].at(n)[1], eps, 1e-6 * eps) << times[k];
    }
    // 0.0100000, 0.0136254, 0.0226424, 0.0298652 as the known values say.
    EXPECT_NEAR(closed_form(kZener, kStress, 2), 0.0136254, 1e-7);
    EXPECT_NEAR(closed_form(kZener, kStress, 50), 0.0298652, 1e-7);
    // The stresses of the step are the applied stress.
    EXPECT_TRUE(has(listing, "-1.0000E+02")) << listing;
    EXPECT_FALSE(has(listing, "-1.0001E+02") || has(listing, "-9.9999E+01")) << listing;
    expect_final_settlements(study, "final.rep", 2, 1, kZener, 50);
    keep_on_failure(study);
}

// Ten million steps under a limit of 8 GB of address space: the arrays of
// the module cannot all be had, and the stop names the one refused with its
// bytes (the step arrays of 8 NPAS reals, or the work array of 10 NSIG NPAS
// reals, NSIG = 16 for the four points of an MBQ4).
TEST(ViscRun, AnArrayThatCannotBeHadIsNamedWithItsBytes) {
    Study study = run_voran("TEST\nSTOP\n");
    std::ofstream(study.dir / "etude_calc.data") << columns_data(2, 1, material(2, 51, kZener), "VISC\n1\n0 10000000\n");
    const std::string command = "cd '" + study.dir.string() + "' && ulimit -v 8000000 && BRISEN='" VORAN_SHARE_DIR
                                "/' '" + voran_binary() + "' etude calc < /dev/null > .screen 2> .errors";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string screen = study.read(".screen");
    const std::string head = " STOP : cannot allocate the array ";
    const size_t at = screen.find(head);
    ASSERT_NE(at, std::string::npos) << screen;
    std::istringstream line(screen.substr(at + head.size(), screen.find('\n', at) - at - head.size()));
    std::string name, open, bytes;
    line >> name >> open >> bytes;
    const int64_t steps = 10000000;
    const int64_t size = name == "VTRAV" ? 8 * 16 * steps * 10 : 8 * 8 * steps;
    EXPECT_TRUE(name == "VTRAV" || name == "VUI" || name == "VUJ" || name == "VUT" || name == "VPT" || name == "VRES")
        << screen;
    EXPECT_EQ(open, "(" + std::to_string(size)) << screen;
    EXPECT_EQ(bytes, "bytes)") << screen;
    EXPECT_EQ(screen.find("elements of"), std::string::npos) << screen;
    keep_on_failure(study);
}

TEST(ViscRun, LoadFunctionsFromAFileActAsOnTheDataFile) {
    // One unformatted record of NPASP1 x NCHR reals, big-endian, framed.
    std::string record;
    for (size_t j = 0; j < kSteps.size(); ++j) {
        const double one = 1.0;
        uint64_t bits = 0;
        std::memcpy(&bits, &one, 8);
        for (int b = 7; b >= 0; --b) record += char((bits >> (8 * b)) & 0xff);
    }
    const std::string frame("\0\0\0\x38", 4);
    const Study study = run_voran_with(
        columns_data(2, 1, material(2, 51, kZener), visc(kSteps, false, "CFT\n1\nvft.bin\nSTK\nf.rep\n")),
        {{"vft.bin", frame + record + frame}});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    expect_final_settlements(study, "f.rep", 2, 1, kZener, 50);
    keep_on_failure(study);
}

TEST(ViscRun, TheSchemeIsExactWhateverTheStepLengths) {
    // One step of 50, or uneven steps: the same end value to 1e-10.
    for (const std::vector<double> &steps :
         {std::vector<double>{50, 3}, std::vector<double>{0.5, 7, 12.5, 30, 0}, std::vector<double>{25, 25, 9}}) {
        const Study study = run_voran(columns_data(2, 1, material(2, 51, kZener), visc(steps, true, "STK\nf.rep\n")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        expect_final_settlements(study, "f.rep", 2, 1, kZener, 50);
        keep_on_failure(study);
    }
}

const Units kChain{{5e3, 5e4}, {2e4, 1e4}, {8e3, 4e5}};

TEST(ViscRun, KelvinChainColumnsEachFollowTheirOwnCurve) {
    // Two disconnected MTH8 columns at sigma and 2 sigma: each element keeps
    // its own Kelvin strains.
    const Study study =
        run_voran(columns_data(3, 2, material(3, 52, kChain), visc(kSteps, true, "STK\nchain.rep\n")));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    // The group print: the chain and each of its units.
    EXPECT_TRUE(has(listing, "SERIES OF KELVIN ELEMENTS")) << listing;
    EXPECT_TRUE(has(listing, "Number of Kelvin elements")) << listing;
    EXPECT_EQ(count(listing, "KELVIN ELEMENT\n"), 3) << listing;
    const Printed p = printed(listing, 3);
    ASSERT_EQ(p.times.size(), 7u);
    for (size_t k = 0; k < p.times.size(); ++k)
        for (int c = 0; c < 2; ++c) {
            const double eps = closed_form(kChain, kStress * (c + 1), p.times[k]);
            EXPECT_NEAR(-p.values[k].at(8 * c + 7)[2], eps, 1e-6 * eps) << p.times[k] << " column " << c;
        }
    expect_final_settlements(study, "chain.rep", 3, 2, kChain, 50);
    keep_on_failure(study);
}

TEST(ViscRun, OneKelvinUnitGivesTheZenerCurve) {
    for (int ndim : {2, 3}) {
        const Study study =
            run_voran(columns_data(ndim, 1, material(ndim, 52, kZener), visc(kSteps, true, "STK\none.rep\n")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        expect_final_settlements(study, "one.rep", ndim, 1, kZener, 50);
        keep_on_failure(study);
    }
}

// STK after the 2-day steps, then INI in a second run without load
// functions: the curve goes on at the same times.
TEST(ViscRun, ARestartContinuesTheCurve) {
    for (int model : {51, 52}) {
        const Units &units = model == 51 ? kZener : kChain;
        const std::string mat = material(3, model, units);
        const Study first = run_voran(columns_data(3, 2, mat, visc({2, 2, 2, 2, 2, 2}, true, "STK\nfirst.rep\n")));
        ASSERT_EQ(first.exit_status, 0) << first.screen;
        const Study second =
            run_voran_with(columns_data(3, 2, mat, visc({2, 28, 20, 5}, false, "INI\nfirst.rep\nSTK\nsecond.rep\n")),
                           {{"first.rep", first.read("first.rep")}});
        ASSERT_EQ(second.exit_status, 0) << second.screen;
        const Printed p = printed(second.read("etude_calc.list"), 3);
        ASSERT_EQ(p.times, (std::vector<double>{12, 14, 42, 62})) << model;
        for (size_t k = 0; k < p.times.size(); ++k)
            for (int c = 0; c < 2; ++c) {
                const double eps = closed_form(units, kStress * (c + 1), p.times[k]);
                EXPECT_NEAR(-p.values[k].at(8 * c + 7)[2], eps, 1e-6 * eps) << model << ' ' << p.times[k];
            }
        expect_final_settlements(second, "second.rep", 3, 2, units, 62);
        // A third run on the second's file still carries the load.
        const std::string chained = visc({10, 1}, false, "INI\nsecond.rep\nSTK\nthird.rep\n");
        const Study third =
            run_voran_with(columns_data(3, 2, mat, chained), {{"second.rep", second.read("second.rep")}});
        ASSERT_EQ(third.exit_status, 0) << third.screen;
        expect_final_settlements(third, "third.rep", 3, 2, units, 77);
        keep_on_failure(first);
        keep_on_failure(second);
        keep_on_failure(third);
    }
}

TEST(ViscRun, TwoModulesInOneRunStartAfresh) {
    const std::string one = visc(kSteps, true, "STK\na.rep\n");
    std::string data = columns_data(2, 1, material(2, 52, kChain), one);
    data.insert(data.rfind("STOP"), visc(kSteps, true, "STK\nb.rep\n"));
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_EQ(study.read("a.rep"), study.read("b.rep"));
    keep_on_failure(study);
}

// The .rsv4 scan lists one "TimeStep" set per flagged step with T in its
// real word 1; ISRC 0 stores the nodal results only.
TEST(ViscRun, FlaggedStepsAreStoredWithTheirTime) {
    for (int isrc : {0, 7}) {
        const std::string sre = "SRE\n1 0 1 0 0 1 0\n" + std::to_string(isrc) + "\n";
        const Study study = run_voran(columns_data(2, 1, material(2, 51, kZener), visc(kSteps, true, sre)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.file.c[1], "VISC");
        std::vector<int> numbers;
        std::vector<float> times;
        for (const Rsv4Set &s : f.sets) {
            if (s.type() != "TimeStep") continue;
            numbers.push_back(s.number());
            times.push_back(s.head.v[0]);
            EXPECT_NE(s.find("NodesByGroup", 1), nullptr);
            EXPECT_EQ(s.find("ElementsByGroup", 1) != nullptr, isrc > 0) << isrc;
        }
        EXPECT_EQ(numbers, (std::vector<int>{1, 3, 6}));
        EXPECT_EQ(times, (std::vector<float>{0.0f, 4.0f, 10.0f}));
        const Printed p = printed(study.read("etude_calc.list"), 2);
        EXPECT_EQ(p.times, (std::vector<double>{0, 4, 10}));
        keep_on_failure(study);
    }
}

TEST(ViscRun, AModuleLineEndsTheOptions) {
    const std::string options = "SRE\n1 1 1 1 1 1 1\n1\nDUVU\n1\n2 20 0.001\n1\n0.5\n1.\n";
    const Study study = run_voran(columns_data(2, 1, material(2, 51, kZener), visc(kSteps, false, options)));
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(printed(listing, 2).times.size(), 7u) << listing;
    EXPECT_TRUE(has(listing, "( D U V U )")) << listing;
    keep_on_failure(study);
}

TEST(ViscRun, ATestRunPrintsTheStepsAndOneStepRunsAlone) {
    const Study test = run_voran(columns_data(2, 1, material(2, 51, kZener), visc(kSteps), "TEST"),
                                 {"etude", "calc", "T"});
    EXPECT_EQ(test.exit_status, 0) << test.screen;
    const std::string listing = test.read("etude_calc.list");
    EXPECT_TRUE(has(listing, "Pas de temps numero    6  Valeur du pas de temps : 0.40000E+02")) << listing;
    EXPECT_TRUE(has(listing, "FUNCTION")) << listing;
    EXPECT_TRUE(printed(listing, 2).times.empty()) << listing;
    keep_on_failure(test);

    // NPAS = 0: the elastic answer of the one step.
    const Study one = run_voran(columns_data(2, 1, material(2, 51, kZener), visc({2}, true, "STK\nf.rep\n")));
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    expect_final_settlements(one, "f.rep", 2, 1, kZener, 0);
    keep_on_failure(one);
}

// Data VISC refuses, each with its message and status.
TEST(ViscRun, RefusedData) {
    const std::string mat = material(2, 51, kZener);
    struct Case {
        const char *name;
        std::string data;
        StudyFiles files;
        const char *status, *message;
    };
    std::string prescribed = columns_data(2, 1, mat, visc(kSteps));
    prescribed.replace(prescribed.find("0. 0. \n", prescribed.find("IMP")), 7, "0. 2.E-10 \n");
    std::string units21 = material(2, 52, Units(21, {5e3, 5e4}));
    const std::string short_cft = std::string("\0\0\0\x10", 4) + std::string(16, '\0') + std::string("\0\0\0\x10", 4);
    // A restart file of another model: a one-element file for two elements.
    const Study other = run_voran(columns_data(2, 1, mat, visc(kSteps, true, "STK\nother.rep\n")));
    const std::string other_file = other.read("other.rep");
    const Case cases[] = {
        {"prescribed", prescribed, {}, "", "DANS LA VERSION ACTUELLE DU PROGRAMME VISC"},
        {"21 units", columns_data(2, 1, units21, visc(kSteps)), {}, " 1001\n", "N = 21"},
        {"short CFT", columns_data(2, 1, mat, visc(kSteps, false, "CFT\n1\nvft.bin\n")), {{"vft.bin", short_cft}},
         "  400\n", ""},
        {"another model", columns_data(2, 2, mat, visc(kSteps, false, "INI\nother.rep\n")), {{"other.rep", other_file}},
         "  312\n", "The restart file other.rep is not valid or empty"},
        {"short restart", columns_data(2, 1, mat, visc(kSteps, false, "INI\nother.rep\n")),
         {{"other.rep", other_file.substr(0, other_file.size() / 2)}}, "  400\n", ""},
    };
    for (const Case &c : cases) {
        const Study study = run_voran_with(c.data, c.files);
        EXPECT_EQ(study.exit_status, 1) << c.name << study.screen;
        if (*c.status != '\0') {
            EXPECT_EQ(study.read("etude_calc.mesg"), c.status) << c.name;
        }
        const std::string listing = study.read("etude_calc.list");
        EXPECT_TRUE(has(listing + study.screen, c.message)) << c.name << listing;
        keep_on_failure(study);
    }
    keep_on_failure(other);
}

} // namespace
} // namespace voran::whole
