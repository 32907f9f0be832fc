// Every example study of examples/ runs as shipped from a clean folder, ends
// with the exit status its README states, and gives the figures of the
// README's table "What the test checks" within the tolerances stated there.
// The figures are read from the listing; how to find each one is written
// below, study by study, so that a README row without a reader fails.
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace voran::whole {
namespace {

const fs::path kExamples = fs::path(VORAN_SOURCE_DIR) / "examples";

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One row of a README's table of checked figures.
struct Check {
    std::string figure;
    double value = 0, tolerance = 0; // tolerance relative, from "N %"
};

struct Expectation {
    std::optional<int> exit_status;
    std::vector<Check> checks;
    std::string fault; // what is wrong with the README's section, if anything
};

// Reads the section "## What the test checks": a line "Exit status N." and
// a table | figure | value | tolerance | source |.
Expectation read_expectation(const std::string &readme) {
    Expectation e;
    std::istringstream in(readme);
    std::string line;
    bool inside = false;
    const std::regex status(R"(Exit status (\d+)\b.*)");
    const std::regex row(R"(\|\s*([^|]*?)\s*\|\s*([-+0-9.eE]+)\s*\|\s*([0-9.]+)\s*%\s*\|.*)");
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inside = line == "## What the test checks";
            continue;
        }
        if (!inside) continue;
        std::smatch m;
        if (std::regex_match(line, m, status)) {
            e.exit_status = std::stoi(m[1]);
        } else if (std::regex_match(line, m, row)) {
            e.checks.push_back({m[1], std::stod(m[2]), std::stod(m[3]) / 100.0});
        } else if (line.rfind("| Figure", 0) != 0 && line.rfind("| ---", 0) != 0 && line.rfind("|", 0) == 0) {
            e.fault += "unreadable row: " + line + "\n";
        }
    }
    if (!e.exit_status) e.fault += "no line \"Exit status N.\"\n";
    if (e.checks.empty()) e.fault += "no checked figure\n";
    return e;
}

// The first number captured by `pattern` after the `occurrence`-th (from 1)
// line holding `anchor`; NaN when there is none.
double after(const std::string &listing, const std::string &anchor, int occurrence, const std::string &pattern) {
    size_t at = 0;
    for (int i = 0; i < occurrence; ++i) {
        at = listing.find(anchor, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) return std::nan("");
    }
    std::smatch m;
    const std::string rest = listing.substr(at);
    if (!std::regex_search(rest, m, std::regex(pattern, std::regex::multiline))) return std::nan("");
    return std::stod(m[1]);
}

// A reader gets the listing and the study directory (for the files a
// study writes besides its listing).
using Reader = std::function<double(const std::string &listing, const Study &study)>;

// The vertical (column R) reaction sum of a load case of LINE.
Reader reaction_sum(int load_case, int dof) {
    return [=](const std::string &l, const Study &) {
        return after(l, "SUMS OF THE REACTIONS PER DEGREE OF FREEDOM", load_case,
                     "^\\s+" + std::to_string(dof) + "\\s+\\S+\\s+\\S+\\s+(\\S+)\\s*$");
    };
}

// The inflow (column R+) of the reaction sums of a groundwater module.
Reader inflow(int dof) {
    return [=](const std::string &l, const Study &) {
        return after(l, "SUMS OF THE REACTIONS PER DEGREE OF FREEDOM", 1,
                     "^\\s+" + std::to_string(dof) + "\\s+\\S+\\s+(\\S+)\\s+\\S+\\s*$");
    };
}

Reader eigen_frequency(int mode) {
    return [=](const std::string &l, const Study &) {
        return after(l, "EIGEN MODE number  " + std::to_string(mode) + "        Eigen value", 1,
                     "Frequency =\\s*(\\S+)");
    };
}

// The first nodal value of `node` in the `occurrence`-th SUMO response.
Reader modal_response(int occurrence, int node) {
    return [=](const std::string &l, const Study &) {
        return after(l, "RESPONSE WITH MODAL SUPERPOSITION", occurrence,
                     "^\\s+" + std::to_string(node) + "\\s+(\\S+)");
    };
}

// A value of the nodal displacement table of LINE: `rank` from 1.
Reader nodal_displacement(int node, int rank) {
    std::string pattern = "^\\s+" + std::to_string(node);
    for (int r = 1; r < rank; ++r) pattern += "\\s+\\S+";
    return [=](const std::string &l, const Study &) { return after(l, "DISPLACEMENTS AT NODES", 1, pattern + "\\s+(\\S+)"); };
}

// A value (from 1, after the element and node numbers) of the first row of
// a shell's generalised forces at `node`.
Reader shell_force(int node, int column) {
    std::string pattern = "^\\s+\\d+\\s+" + std::to_string(node);
    for (int c = 1; c < column; ++c) pattern += "\\s+\\S+";
    return [=](const std::string &l, const Study &) {
        return after(l, "GENERALISED FORCE VALUES AT THE ELEMENT NODES", 1, pattern + "\\s+(\\S+)");
    };
}

// A value (`rank` from 1) of `node` in the nodal table of the
// `occurrence`-th result heading `heading`; the tables print two nodes a
// line, so the node is found anywhere in a row.
Reader node_value(const std::string &heading, int occurrence, int node, int rank) {
    const std::string number = "[-+]?\\d\\.\\d+E[-+]\\d+";
    std::string pattern = "(?:^|\\s)" + std::to_string(node);
    for (int r = 1; r < rank; ++r) pattern += "\\s+" + number;
    return [=](const std::string &l, const Study &) {
        return after(l, heading, occurrence, pattern + "\\s+(" + number + ")");
    };
}

std::string time_heading(const std::string &time) {
    std::string field = time;
    while (field.size() < 15) field.insert(field.begin(), ' ');
    return "R E S U L T   A T   T I M E" + field;
}

// The first value of the last line of a curve file (lines of "#" aside):
// the load factor of the last converged increment of DUVU's option SFC.
Reader last_curve_factor(const std::string &file) {
    return [=](const std::string &, const Study &study) {
        std::istringstream in(study.read(file));
        double last = std::nan("");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            double factor = 0;
            if (line.rfind('#', 0) != 0 && words >> factor) last = factor;
        }
        return last;
    };
}

std::string load_step_heading(int step) { return "L O A D   S T E P   N U M B E R  " + std::to_string(step) + "\n"; }

// How to read each figure a README names, by study.
const std::map<std::string, std::map<std::string, Reader>> &readers() {
    static const std::map<std::string, std::map<std::string, Reader>> r{
        {"clay-consolidation",
         {{"CSLI settlement at 20 days (m)", node_value(time_heading("20.000"), 1, 101, 2)},
          {"CSLI excess head at mid-depth at 20 days (m)", node_value(time_heading("20.000"), 1, 51, 3)},
          {"CSLI settlement at 85 days (m)", node_value(time_heading("85.000"), 1, 101, 2)},
          {"CSLI settlement at 315 days (m)", node_value(time_heading("315.000"), 1, 101, 2)},
          {"VUDI settlement at 1315 days (m)", node_value(time_heading("1315.000"), 1, 101, 2)}}},
        {"dam-seepage", {{"Discharge through the dam (m3/s per m)", inflow(1)}}},
        {"first-study",
         {{"Vertical reaction sum, self weight (kN)", reaction_sum(1, 2)},
          {"Vertical reaction sum, column load (kN)", reaction_sum(2, 2)},
          {"Horizontal reaction sum, column load (kN)", reaction_sum(2, 1)},
          {"Vertical reaction sum, surcharge (kN)", reaction_sum(3, 2)}}},
        {"footing-capacity", {{"Last converged footing pressure (kPa)", last_curve_factor("settlement.txt")}}},
        {"frame-modes",
         {{"Frequency of mode 1 (Hz)", eigen_frequency(1)},
          {"Frequency of mode 2 (Hz)", eigen_frequency(2)},
          {"Roof displacement, SRSS (m)", modal_response(1, 5)},
          {"Roof displacement, CQC (m)", modal_response(2, 5)}}},
        {"mass-concrete-heat",
         {{"Core temperature at 1 day (C)", node_value(time_heading("1.000"), 1, 1, 1)},
          {"Core temperature at 2 days (C)", node_value(time_heading("2.000"), 1, 1, 1)}}},
        {"slope-safety",
         {{"Safety factor",
           [](const std::string &l, const Study &) { return after(l, "Safety factor =", 1, "=\\s*(\\S+)"); }}}},
        {"slab-plate",
         {{"Centre deflection (m)", nodal_displacement(85, 3)},
          {"Centre moment MXX (kNm/m)", shell_force(85, 6)}}},
        {"tunnel-deconfinement",
         {{"Wall convergence at lambda 0.25 (m)", node_value(load_step_heading(1), 1, 1, 1)},
          {"Wall convergence at lambda 1 (m)", node_value(load_step_heading(6), 1, 1, 1)},
          {"Crown convergence at lambda 1 (m)", node_value(load_step_heading(6), 1, 25, 2)}}},
    };
    return r;
}

std::vector<std::string> studies() {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kExamples))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExampleStudies, EachFolderHasADataFileAReadmeAndItsReaders) {
    for (const std::string &name : studies()) {
        const fs::path dir = kExamples / name;
        EXPECT_TRUE(fs::exists(dir / "etude_calc.data")) << name;
        ASSERT_TRUE(fs::exists(dir / "README.md")) << name;
        const Expectation e = read_expectation(read_file(dir / "README.md"));
        EXPECT_EQ(e.fault, "") << name;
        const auto found = readers().find(name);
        ASSERT_NE(found, readers().end()) << "no readers for the study " << name;
        for (const Check &c : e.checks) EXPECT_TRUE(found->second.count(c.figure)) << name << ": " << c.figure;
    }
}

class ExampleStudy : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleStudy, RunsAndGivesItsReadmeFigures) {
    const fs::path dir = kExamples / GetParam();
    const Expectation e = read_expectation(read_file(dir / "README.md"));
    ASSERT_TRUE(e.exit_status.has_value()) << e.fault;
    StudyFiles files;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file != "etude_calc.data" && file != "README.md") files.emplace_back(file, read_file(entry.path()));
    }
    const Study study = run_voran_with(read_file(dir / "etude_calc.data"), files);
    EXPECT_EQ(study.exit_status, *e.exit_status) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const auto &study_readers = readers().at(GetParam());
    for (const Check &c : e.checks) {
        const auto reader = study_readers.find(c.figure);
        ASSERT_NE(reader, study_readers.end()) << c.figure;
        const double got = reader->second(listing, study);
        EXPECT_NEAR(got, c.value, c.tolerance * std::fabs(c.value)) << c.figure;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleStudy, ::testing::ValuesIn(studies()), [](const auto &info) {
    std::string name;
    for (char ch : info.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// The README reader itself: a table with a row it cannot read, or without
// the exit status, is a fault rather than a study with fewer checks.
TEST(ExampleReadme, MalformedSectionsAreReported) {
    const Expectation good = read_expectation("# T\n## What the test checks\n\nExit status 2.\n\n"
                                              "| Figure | Value | Tolerance | Source |\n| --- | --- | --- | --- |\n"
                                              "| Load (kN) | -1.5E3 | 0.5 % | hand |\n## Next\n| x | 1 | 1 % | y |\n");
    EXPECT_EQ(good.fault, "");
    ASSERT_EQ(good.checks.size(), 1u);
    EXPECT_EQ(good.checks[0].figure, "Load (kN)");
    EXPECT_DOUBLE_EQ(good.checks[0].value, -1500.0);
    EXPECT_DOUBLE_EQ(good.checks[0].tolerance, 0.005);
    EXPECT_EQ(good.exit_status, 2);
    const Expectation bad =
        read_expectation("## What the test checks\n| Load | about 3 | 1 % | hand |\n");
    EXPECT_NE(bad.fault.find("unreadable row"), std::string::npos);
    EXPECT_NE(bad.fault.find("no line \"Exit status N.\""), std::string::npos);
}

} // namespace
} // namespace voran::whole
