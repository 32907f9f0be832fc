// Whole runs of one data file chaining analysis modules of different kinds
// on one model: a plane-strain block of MBQ4 (mechanics) beside a strip of
// DBQ4 cells (conduction).  Each module prints the nodal table it prints
// when it runs alone on the same model.  The model is the only one of the
// run: a second COOR is refused, and a model holding a porous group cannot
// run DTTH (the porous elements answer none of its element passes).  DUVU,
// MPNL and LINE refuse at their start a group they cannot compute.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// The block: nodes 1 to 4 of the unit square, E = 2e5, nu = 0.3, u_x held at
// node 1 and u_y at nodes 1 and 2, 50 downwards at nodes 3 and 4 (sigma_yy =
// -100).  The strip: [10, 11] x [0, 0.05] in four cells, nodes 5 + 2i at
// (10 + i/4, 0) and 6 + 2i above them, k = 1 and capacity 1, T = 100 held on
// the face x = 10.  With `porous`, one OBQ8 element (nodes 15 to 22) in a
// third group, all of its degrees of freedom held.
struct Model {
    bool porous = false;

    std::string flags(const std::string &first_two) const { return porous ? first_two + " 0 0" : first_two; }

    std::string mesh() const {
        std::ostringstream d;
        std::vector<std::pair<double, double>> x{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i <= 4; ++i) {
            x.push_back({10 + 0.25 * i, 0});
            x.push_back({10 + 0.25 * i, 0.05});
        }
        std::vector<std::vector<int>> cells{{1, 2, 3, 4}};
        std::vector<std::string> types{"MBQ4"};
        std::vector<int> groups{1};
        for (int i = 0; i < 4; ++i) {
            cells.push_back({5 + 2 * i, 7 + 2 * i, 8 + 2 * i, 6 + 2 * i});
            types.push_back("DBQ4");
            groups.push_back(2);
        }
        if (porous) {
            const double q8[8][2] = {{0, 0}, {0.1, 0}, {0.1, 0.5}, {0, 0.5}, {0.05, 0}, {0.1, 0.25}, {0.05, 0.5}, {0, 0.25}};
            std::vector<int> c;
            for (const auto &p : q8) {
                x.push_back({5 + p[0], p[1]});
                c.push_back(static_cast<int>(x.size()));
            }
            cells.push_back(c);
            types.push_back("OBQ8");
            groups.push_back(3);
        }
        d.precision(17);
        d << "COOR\n1 0\n" << x.size() << " 2\n";
        for (const auto &[px, py] : x) d << px << ' ' << py << '\n';
        d << "ELEM\n1 0\n" << cells.size() << ' ' << (porous ? 3 : 2) << "\n1";
        int next = 1;
        for (const auto &c : cells) d << ' ' << (next += static_cast<int>(c.size()));
        d << '\n';
        for (const auto &c : cells) {
            for (int n : c) d << n << ' ';
            d << '\n';
        }
        for (const std::string &t : types) d << t << ' ';
        d << '\n';
        for (int g : groups) d << g << ' ';
        d << "\nblock\n1 1 0.0 2.0E5 0.3 1.0\nstrip\n1 1 1. 1. 0. 1.\n";
        if (porous)
            d << "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
        return d.str();
    }

    // The condition set and the load case.
    std::string conditions() const {
        std::ostringstream d;
        d << "COND\n1\nNUL\n2\n1 1\n" << flags("1 0") << "\n2\n2 1 2\n" << flags("0 1") << '\n';
        if (porous) d << "1\n15 22 1\n1 1 1 1\n";
        d << "0\nIMP\n2\n2 5 6\n1\n100. 100.\n0\n";
        d << "CHAR\n1\nSOL\n0\n2\n2 3 4\n2\n-50. -50.\n0\n";
        return d.str();
    }

    std::string data(const std::string &modules) const {
        return "EXEC\n" + mesh() + conditions() + "IMPR\n2 2\n" + modules + "STOP\n";
    }
};

// One load increment with the factor 1 of the load case and of the condition
// set.
const std::string kDuvu = "DUVU\n1\n1 20 1.E-6\n1\n1.\n1.\n";
// The strip's group comes in at increment 9, beyond the run's only one.
const std::string kDuvuWithoutTheStrip = kDuvu + "ACT\n1 9\n";
// Three steps of 0.01 s from T = 0, the face raised to 100 after the start.
const std::string kDtth = "DTTH\n3 1.E-6\n4\n0. 0.01 0.01 0.01\nINI\n1\n0.\nLIM\n1 1 1 1 0. 1. 1. 1.\n";

using Table = std::map<int, std::vector<std::string>>;

// Every nodal table of the listing, node -> its printed values.
std::vector<Table> nodal_tables(const Study &study) {
    std::vector<Table> out;
    std::istringstream in(study.read("etude_calc.list"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("NODE") == std::string::npos || line.find("PARAMETERS VALUES") == std::string::npos) continue;
        Table table;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            if (!(words >> first)) {
                if (!table.empty()) break;
                continue;
            }
            if (first.find_first_not_of("0123456789") != std::string::npos) {
                if (!table.empty()) break;
                continue;
            }
            auto &values = table[std::stoi(first)];
            for (std::string v; words >> v;) values.push_back(v);
        }
        out.push_back(table);
    }
    return out;
}

double value(const Table &t, int node, size_t k) { return std::stod(t.at(node).at(k)); }

// A DUVU whose ACT leaves the strip out, DTTH, then a DUVU of every group
// (after a COND and a CHAR, which replace the condition set and the load
// case DTTH ran on): each prints the table it prints alone.  DTTH must take
// the strip although the DUVU before it left it out.
TEST(ChainedModules, DuvuWithActDtthAndDuvuGiveTheAnswersTheyGiveAlone) {
    const Model m;
    std::vector<Table> alone;
    std::vector<size_t> first;
    for (const std::string &module : {kDuvuWithoutTheStrip, kDtth, kDuvu}) {
        const Study study = run_voran(m.data(module));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<Table> tables = nodal_tables(study);
        ASSERT_FALSE(tables.empty()) << module;
        first.push_back(alone.size());
        alone.insert(alone.end(), tables.begin(), tables.end());
        keep_on_failure(study);
    }
    const Study chained = run_voran(m.data(kDuvuWithoutTheStrip + kDtth + m.conditions() + kDuvu));
    ASSERT_EQ(chained.exit_status, 0) << chained.screen;
    const std::vector<Table> tables = nodal_tables(chained);
    ASSERT_EQ(tables.size(), alone.size());
    for (size_t k = 0; k < alone.size(); ++k) EXPECT_EQ(tables[k], alone[k]) << "table " << k;
    // Both DUVU modules give the block its plane-strain uniaxial field:
    // u_x = nu (1 + nu) 100 / E at x = 1, u_y = -(1 - nu^2) 100 / E at y = 1.
    for (size_t k : {first[0], first[2]}) {
        EXPECT_NEAR(value(tables[k], 3, 0), 1.95e-4, 1e-9) << k;
        EXPECT_NEAR(value(tables[k], 3, 1), -4.55e-4, 1e-9) << k;
        EXPECT_NEAR(value(tables[k], 4, 1), -4.55e-4, 1e-9) << k;
    }
    // DTTH holds the face at 100 from the first step and warms the strip
    // from it, the more the nearer the face.
    const Table &last = tables[first[2] - 1];
    EXPECT_NEAR(value(last, 5, 0), 100.0, 1e-9);
    EXPECT_GT(value(last, 7, 0), value(last, 9, 0));
    EXPECT_GT(value(last, 9, 0), 0.0);
    keep_on_failure(chained);
}

// DTTH's passes give the block's degrees of freedom no term: the load case's
// forces on nodes 3 and 4 are left out of its steps, and the listing says
// so once in the module (three steps of one or two iterations), naming each
// node and degree of freedom; a second DTTH says it again.
TEST(ChainedModules, DtthNamesTheLoadsItLeavesOutOnceInEachModule) {
    const Model m;
    const std::string note = " **** Loads left out: degrees of freedom to which the module gives no term ****";
    for (const int modules : {1, 2}) {
        SCOPED_TRACE(modules);
        std::string chain = kDtth;
        if (modules == 2) chain += m.conditions() + kDtth;
        const Study study = run_voran(m.data(chain));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string listing = study.read("etude_calc.list");
        EXPECT_EQ(count(listing, note), modules) << listing;
        const size_t at = listing.find(note);
        ASSERT_NE(at, std::string::npos) << listing;
        const std::string lines = listing.substr(at, listing.find("\n      \n", at) - at);
        EXPECT_NE(lines.find("   Node         3   Degree of freedom   2\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find("   Node         4   Degree of freedom   2"), std::string::npos) << lines;
        EXPECT_EQ(count(lines, "   Node "), 2) << lines;
        EXPECT_EQ(study.screen.find("Loads left out"), std::string::npos);
        keep_on_failure(study);
    }
}

TEST(ChainedModules, ASecondModelIsRefused) {
    const Model m;
    const Study study = run_voran(m.data(kDuvu + m.mesh()));
    EXPECT_NE(study.exit_status, 0);
    EXPECT_NE(study.screen.find("module COOR may appear only once in the data file"), std::string::npos)
        << study.screen;
    keep_on_failure(study);
}

TEST(ChainedModules, DtthStopsOnAPorousGroup) {
    Model m;
    m.porous = true;
    const Study study = run_voran(m.data(kDtth));
    EXPECT_NE(study.exit_status, 0);
    // A plain stop: the text on the error output, the status file left at
    // the 9999 of a run under way.
    EXPECT_NE(study.read(".errors").find("VALEUR DE ICOD NON PREVUE (ELEM45)"), std::string::npos) << study.screen;
    EXPECT_NE(study.read("etude_calc.mesg").find("9999"), std::string::npos);
    keep_on_failure(study);
}

// A module refuses at its start, before any element pass, a group of a
// family it cannot compute: the status file holds the code 1001 of a value
// refused, the listing names the group and its element type and the
// module.
void expect_group_refused(const Study &study, int group, const std::string &type, const std::string &module) {
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.read("etude_calc.mesg").find("1001"), std::string::npos) << study.screen;
    const std::string list = study.read("etude_calc.list");
    const std::string named = "\"" + type + "\" not expected (" + module + ")";
    EXPECT_NE(list.find(named), std::string::npos) << list;
    const size_t at = list.find(named);
    const size_t group_line = list.rfind("READING PROPERTIES OF GROUP:", at);
    ASSERT_NE(group_line, std::string::npos) << list;
    std::istringstream words(list.substr(group_line + 28, 20));
    int shown = 0;
    words >> shown;
    EXPECT_EQ(shown, group);
}

TEST(ChainedModules, DuvuRefusesAPorousGroup) {
    Model m;
    m.porous = true;
    const Study study = run_voran(m.data(kDuvu));
    expect_group_refused(study, 3, "OBQ8", "DUVU");
    keep_on_failure(study);
}

// A porous group that ACT keeps out of every increment of the run is never
// computed: DUVU takes the model and gives the block its uniaxial field.
TEST(ChainedModules, DuvuTakesAPorousGroupLeftOutByAct) {
    Model m;
    m.porous = true;
    const Study study = run_voran(m.data(kDuvu + "ACT\n1 1 9\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<Table> tables = nodal_tables(study);
    ASSERT_FALSE(tables.empty());
    EXPECT_NEAR(value(tables[0], 3, 0), 1.95e-4, 1e-9);
    EXPECT_NEAR(value(tables[0], 3, 1), -4.55e-4, 1e-9);
    keep_on_failure(study);
}

// MPNL computes the thermo-hydro-mechanical families only: the block's
// group comes first and is refused, with or without a porous group beside
// it.
TEST(ChainedModules, MpnlRefusesASolidGroup) {
    for (const bool porous : {true, false}) {
        Model m;
        m.porous = porous;
        const Study study = run_voran(m.data("MPNL\n0\n10 1.E-6\n1\n2\n0. 1.\n"));
        expect_group_refused(study, 1, "MBQ4", "MPNL");
        keep_on_failure(study);
    }
}

// A model with a diffusion group takes LINE's diffusion passes for every
// element: the block's group is refused.
TEST(ChainedModules, LineRefusesASolidGroupBesideDiffusionCells) {
    const Model m;
    const Study study = run_voran(m.data("LINE\n1\n0 0\n"));
    expect_group_refused(study, 1, "MBQ4", "LINE");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
