// Whole runs of module DECO on an elastic column of two MBQ4 hung from its
// fixed top, whose two bottom nodes stand over a rigid base through lift-off
// elements SP2D (each ties its node to the base, normal (0, 1)): pushed down
// it closes on the base and gives LINE's solution with those nodes held
// vertically, the contact forces being LINE's reactions; lifted it stays free
// (zero forces, LINE's free solution); tilted it closes on one side only;
// gaps (lower thresholds) are honoured; without lift-off elements it solves
// the plain linear problem once; forces stored under STK restart a later run
// under INI; data errors stop with their messages.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Column 1 wide and 2 high, E = 1000, nu = 0: nodes 1, 2 at y = 0, 3, 4 at
// y = 1, 5, 6 at y = 2 (fixed).  fy1, fy2: vertical loads on nodes 1, 2.
struct Column {
    double fy1 = 0.0, fy2 = 0.0;
    bool liftoff = true;            // the two SP2D elements
    double lower = 0.0;             // their thresholds
    double upper = 1.0e30;
    std::string extra_conditions;   // more NUL lines (LINE's held nodes)
    std::string imposed;            // an IMP block
};

std::string model(const Column &c) {
    std::ostringstream d;
    d.precision(17);
    d << "COOR\n1 0\n6 2\n0 0  1 0\n0 1  1 1\n0 2  1 2\n";
    if (c.liftoff)
        d << "ELEM\n1 0\n4 2\n1 5 9 11 13\n1 2 4 3  3 4 6 5  1 1  2 2\nMBQ4 MBQ4 SP2D SP2D\n1 1 2 2\n";
    else
        d << "ELEM\n1 0\n2 1\n1 5 9\n1 2 4 3  3 4 6 5\nMBQ4 MBQ4\n1 1\n";
    d << "column\n1 1 0.0 1.0E3 0.0\n";
    if (c.liftoff) d << "lift-off\n2 " << c.lower << ' ' << c.upper << " 0.0 1.0\n";
    d << "COND\n1\nNUL\n2\n2 5 6\n1 1\n" << c.extra_conditions << "0\n" << c.imposed;
    d << "CHAR\n1\nSOL\n0\n2\n2 1 2\n2\n" << c.fy1 << ' ' << c.fy2 << "\n0\nIMPR\n2 2\n";
    return d.str();
}

const std::string kBaseHeld = "2\n2 1 2\n0 1\n";
const std::string kNode1Held = "2\n1 1\n0 1\n";

std::string deco(int mexe = 1, const std::string &xro_nitera_tol = "0 200 1e-13", const std::string &options = "") {
    return "DECO\n" + std::to_string(mexe) + "\n" + xro_nitera_tol + "\n" + options;
}
const std::string kLine = "LINE\n1\n0 0\n";

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

double number(std::string s) {
    // The nodal print writes exponents as E-002.
    return std::stod(s);
}

// The nodal solution of the first nodal print of the listing: node -> (x, y).
std::map<int, std::pair<double, double>> nodal_solution(const std::string &listing) {
    std::map<int, std::pair<double, double>> out;
    const auto lines = lines_of(listing);
    size_t i = 0;
    while (i < lines.size() && lines[i].find("PARAMETERS VALUES") == std::string::npos) ++i;
    for (++i; i < lines.size(); ++i) {
        const auto w = words_of(lines[i]);
        if (w.empty() || w[0].find_first_not_of('-') == std::string::npos) {
            if (!out.empty() && w.empty()) continue;
            continue;
        }
        if (w.size() % 3 != 0 || w[0].find_first_not_of("0123456789") != std::string::npos) {
            if (!out.empty()) break;
            continue;
        }
        for (size_t k = 0; k + 2 < w.size(); k += 3) out[std::stoi(w[k])] = {number(w[k + 1]), number(w[k + 2])};
    }
    return out;
}

struct ContactRow {
    int element, n1, n2;
    double force, lower, d, upper, r;
};

// The contact state table, in printing order.
std::vector<ContactRow> contact_table(const std::string &listing) {
    std::vector<ContactRow> rows;
    const auto lines = lines_of(listing);
    size_t i = 0;
    while (i < lines.size() && lines[i].find("Tol.rel") == std::string::npos) ++i;
    for (++i; i < lines.size(); ++i) {
        const auto w = words_of(lines[i]);
        if (w.size() != 8) {
            if (!rows.empty()) break;
            continue;
        }
        rows.push_back({std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2]), number(w[3]), number(w[4]),
                        number(w[5]), number(w[6]), number(w[7])});
    }
    return rows;
}

int iterations(const std::string &listing) {
    const auto at = listing.find("APRES ");
    if (at == std::string::npos) return -1;
    return std::stoi(listing.substr(at + 6, 8));
}

void expect_same_solution(const std::map<int, std::pair<double, double>> &a,
                          const std::map<int, std::pair<double, double>> &b) {
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    for (const auto &[node, v] : a) {
        const auto &w = b.at(node);
        EXPECT_NEAR(v.first, w.first, 1e-6 * std::abs(w.first) + 1e-10) << "node " << node << " x";
        EXPECT_NEAR(v.second, w.second, 1e-6 * std::abs(w.second) + 1e-10) << "node " << node << " y";
    }
}

Study run_ok(const std::string &data) {
    Study s = run_voran("EXEC\n" + data + "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    return s;
}

// The LINE reaction in y at a node, as printed.
double y_reaction(const std::string &listing, int node) {
    const auto cases = read_listing_cases(listing, 2);
    if (cases.empty()) return std::nan("");
    const auto it = cases[0].reactions.find(node);
    if (it == cases[0].reactions.end()) return std::nan("");
    for (const auto &[rank, value] : it->second)
        if (rank == 2) return value;
    return std::nan("");
}

// The results file holds one "LoadingCase" set whose displacements and
// element stresses of the column's group are LINE's.
void expect_same_results_file(const Study &contact, const Study &linear) {
    const Rsv4File a = read_rsv4(contact.read("etude_calc.rsv4")), b = read_rsv4(linear.read("etude_calc.rsv4"));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.file.c[1], "DECO");
    ASSERT_EQ(a.sets.size(), 1u);
    ASSERT_EQ(b.sets.size(), 1u);
    EXPECT_EQ(a.sets[0].type(), "LoadingCase");
    EXPECT_EQ(a.sets[0].number(), 1);
    for (const char *kind : {"NodesByGroup", "ElementsByGroup"}) {
        const Rsv4Block *x = a.sets[0].find(kind, 1), *y = b.sets[0].find(kind, 1);
        ASSERT_NE(x, nullptr) << kind;
        ASSERT_NE(y, nullptr) << kind;
        ASSERT_EQ(x->values.size(), y->values.size()) << kind;
        double top = 0.0;
        for (float v : y->values) top = std::max(top, static_cast<double>(std::fabs(v)));
        // (A lifted column is unstressed.)
        for (size_t i = 0; i < x->values.size(); ++i)
            EXPECT_NEAR(x->values[i], y->values[i], 1e-5 * top + 1e-9) << kind << " value " << i;
    }
}

// ---------------------------------------------------------------------------

struct ContactCase {
    const char *name;
    double fy1, fy2;
    double lower;
    // LINE's equivalent: conditions and imposed values.
    std::string held, imposed;
    bool closed1, closed2;
};

class DecoContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(DecoContact, GivesTheSolutionOfTheEquivalentLinearProblem) {
    const ContactCase &p = GetParam();
    Column c;
    c.fy1 = p.fy1;
    c.fy2 = p.fy2;
    c.lower = p.lower;
    const Study contact = run_ok(model(c) + deco());
    const std::string listing = contact.read("etude_calc.list");
    Column l = c;
    l.extra_conditions = p.held;
    l.imposed = p.imposed;
    const Study linear = run_ok(model(l) + kLine);
    const std::string line_listing = linear.read("etude_calc.list");

    expect_same_solution(nodal_solution(listing), nodal_solution(line_listing));
    const auto rows = contact_table(listing);
    ASSERT_EQ(rows.size(), 2u) << listing;
    for (const auto &row : rows) {
        const bool closed = row.n1 == 1 ? p.closed1 : p.closed2;
        EXPECT_EQ(row.element, row.n1 + 2);
        EXPECT_EQ(row.n2, row.n1);
        EXPECT_EQ(row.lower, p.lower);
        if (closed) {
            // The base carries LINE's reaction.
            const double r = y_reaction(line_listing, row.n1);
            // The table prints three digits.
            EXPECT_NEAR(row.force, r, 5e-3 * std::abs(r)) << "node " << row.n1;
            EXPECT_GT(row.force, 0.0);
            EXPECT_NEAR(row.d, p.lower, 1e-9);
        } else {
            EXPECT_EQ(row.force, 0.0) << "node " << row.n1;
            EXPECT_EQ(row.r, 0.0);
            EXPECT_GT(row.d, p.lower);
        }
    }
    // Ascending forces.
    EXPECT_LE(rows[0].force, rows[1].force);
    expect_same_results_file(contact, linear);
    EXPECT_NE(listing.find("RESOLUTION D'UN PROBLEME DE CONTACT PAR ELEMENTS SPECIAUX ET ALGORITHME D'UZAWA  "
                           "( D E C O )"),
              std::string::npos);
    keep_on_failure(contact);
    keep_on_failure(linear);
}

// The free column under the loads -10, -10 sinks by 0.04 at its foot
// (20 / 1000 over a height of 2).
INSTANTIATE_TEST_SUITE_P(
    DecoRun, DecoContact,
    ::testing::Values(
        ContactCase{"PushedDownClosesBoth", -10.0, -10.0, 0.0, kBaseHeld, "", true, true},
        ContactCase{"LiftedStaysFree", 10.0, 10.0, 0.0, "", "", false, false},
        ContactCase{"TiltedClosesOneSide", -10.0, 4.0, 0.0, kNode1Held, "", true, false},
        ContactCase{"SmallGapClosesAtItsThreshold", -10.0, -10.0, -0.005, "", "IMP\n2\n2 1 2\n2\n-0.005 -0.005\n0\n",
                    true, true},
        ContactCase{"WideGapStaysOpen", -10.0, -10.0, -0.1, "", "", false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A 3D cube (one MTH8, top face fixed) on four SP3D elements of normal
// (0, 0, 1) under four equal downward loads: the base carries 10 at each
// foot, the normal taking its three properties.
std::string cube(const std::string &held) {
    return "COOR\n1 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 0 1  1 1 1  0 1 1\n"
           "ELEM\n1 0\n5 2\n1 9 11 13 15 17\n1 2 3 4 5 6 7 8  1 1  2 2  3 3  4 4\n"
           "MTH8 SP3D SP3D SP3D SP3D\n1 2 2 2 2\ncube\n1 0.0 1.0E3 0.0\nlift-off\n2 0.0 1.0E30 0.0 0.0 1.0\n"
           "COND\n1\nNUL\n2\n4 5 6 7 8\n1 1 1\n" +
           held + "0\nCHAR\n1\nSOL\n0\n2\n4 1 2 3 4\n3\n-10. -10. -10. -10.\n0\nIMPR\n2 2\n";
}

TEST(DecoRun, CubeOnFourFeetIn3D) {
    const Study contact = run_ok(cube("") + deco());
    const Study linear = run_ok(cube("2\n4 1 2 3 4\n0 0 1\n") + kLine);
    const auto rows = contact_table(contact.read("etude_calc.list"));
    ASSERT_EQ(rows.size(), 4u) << contact.read("etude_calc.list");
    std::vector<int> elements;
    for (const auto &row : rows) {
        elements.push_back(row.element);
        EXPECT_EQ(row.n1, row.element - 1);
        EXPECT_NEAR(row.force, 10.0, 1e-9);
        EXPECT_NEAR(row.d, 0.0, 1e-9);
    }
    std::sort(elements.begin(), elements.end());
    EXPECT_EQ(elements, (std::vector<int>{2, 3, 4, 5}));
    expect_same_results_file(contact, linear);
    keep_on_failure(contact);
    keep_on_failure(linear);
}

// Iterations cut short by NITERA: the contact states and results of the last
// iteration are printed, the listing says that the iterations did not
// converge, and the run ends with the non-convergence status (200, exit 2);
// with the iterations the contacts need it ends normally.  A column whose
// second foot lifts off, from every foot closed (no start file).
TEST(DecoRun, IterationsEndedByNiteraStopWithTheNonConvergenceStatus) {
    Column c;
    c.fy1 = -10.0;
    c.fy2 = 30.0;
    const Study full = run_ok(model(c) + deco());
    const int needed = iterations(full.read("etude_calc.list"));
    ASSERT_GE(needed, 3) << full.read("etude_calc.list");
    EXPECT_EQ(full.read("etude_calc.list").find("NO CONVERGENCE"), std::string::npos);
    for (int nitera : {needed - 1, 2}) {
        SCOPED_TRACE(nitera);
        const Study cut = run_voran("EXEC\n" + model(c) + deco(1, "0 " + std::to_string(nitera) + " 1e-13") + "STOP\n");
        EXPECT_EQ(cut.exit_status, 2) << cut.screen;
        EXPECT_EQ(std::atoi(cut.read("etude_calc.mesg").c_str()), 200);
        const std::string listing = cut.read("etude_calc.list");
        EXPECT_EQ(iterations(listing), nitera);
        EXPECT_NE(listing.find("NO CONVERGENCE"), std::string::npos) << listing;
        EXPECT_EQ(contact_table(listing).size(), 2u);
        keep_on_failure(cut);
    }
    const Study enough =
        run_voran("EXEC\n" + model(c) + deco(1, "0 " + std::to_string(needed) + " 1e-13") + "STOP\n");
    EXPECT_EQ(enough.exit_status, 0) << enough.screen;
    keep_on_failure(full);
    keep_on_failure(enough);
}

// The cube on its four feet (nu 0.3, its top held), its corners loaded by
// 10 and 20 down, 5 and 30 up: XRO 50 converges, the foot pulled by 30
// open.  XRO 1000 is past the step the Uzawa iterations bear: they run off
// to infinity and to NaN, whose DVMAX counted as 0 and ended the run
// converged (status 0, NaN in the contact table).  The iterations stop on
// the change that is no number and the run ends on the non-convergence
// status.
TEST(DecoRun, IterationsGoneToNanStopWithTheNonConvergenceStatus) {
    const std::string model = "COOR\n1 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 0 1  1 1 1  0 1 1\n"
                              "ELEM\n1 0\n5 2\n1 9 11 13 15 17\n1 2 3 4 5 6 7 8  1 1  2 2  3 3  4 4\n"
                              "MTH8 SP3D SP3D SP3D SP3D\n1 2 2 2 2\ncube\n1 0.0 1.0E3 0.3\n"
                              "lift-off\n2 0.0 1.0E30 0.0 0.0 1.0\nCOND\n1\nNUL\n2\n4 5 6 7 8\n1 1 1\n0\n"
                              "CHAR\n1\nSOL\n0\n2\n4 1 2 3 4\n3\n-10. 5. 30. -20.\n0\nIMPR\n2 2\n";
    const Study stable = run_ok(model + deco(1, "50. 2000 1e-10"));
    const auto rows = contact_table(stable.read("etude_calc.list"));
    ASSERT_EQ(rows.size(), 4u) << stable.read("etude_calc.list");
    // Each foot closed and pressed, or open with no force; the one pulled
    // by 30 open.
    for (const auto &row : rows) {
        if (row.force > 0.0) {
            EXPECT_NEAR(row.d, 0.0, 1e-6) << row.n1;
        } else {
            EXPECT_GT(row.d, 0.0) << row.n1;
        }
        if (row.n1 == 3) {
            EXPECT_EQ(row.force, 0.0);
        }
    }
    const Study s = run_voran("EXEC\n" + model + deco(1, "1000. 2000 1e-10") + "STOP\n");
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(std::atoi(s.read("etude_calc.mesg").c_str()), 200);
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("NO CONVERGENCE"), std::string::npos) << listing;
    EXPECT_LT(iterations(listing), 2000);
    keep_on_failure(stable);
    keep_on_failure(s);
}

// An upper threshold holds the lifted foot with a negative force.
TEST(DecoRun, UpperThresholdHoldsTheLiftedFoot) {
    Column c;
    c.fy1 = 10.0;
    c.fy2 = 10.0;
    c.upper = 0.002;
    const Study contact = run_ok(model(c) + deco());
    const auto rows = contact_table(contact.read("etude_calc.list"));
    ASSERT_EQ(rows.size(), 2u);
    Column l = c;
    l.imposed = "IMP\n2\n2 1 2\n2\n0.002 0.002\n0\n";
    const Study linear = run_ok(model(l) + kLine);
    expect_same_solution(nodal_solution(contact.read("etude_calc.list")),
                         nodal_solution(linear.read("etude_calc.list")));
    for (const auto &row : rows) {
        EXPECT_LT(row.force, 0.0);
        EXPECT_NEAR(row.d, 0.002, 1e-9);
        const double r = y_reaction(linear.read("etude_calc.list"), row.n1);
        EXPECT_NEAR(row.force, r, 5e-3 * std::abs(r));
    }
    keep_on_failure(contact);
    keep_on_failure(linear);
}

// The stiffness in blocks on a work file (a pool of 20 words: two blocks of
// 9 terms) gives the in-memory solution and contact forces.
TEST(DecoRun, BlockedSkylineGivesTheInMemoryResults) {
    Column c;
    c.fy1 = -10.0;
    c.fy2 = 4.0;
    const std::string data = "EXEC\n" + model(c) + deco() + "STOP\n";
    Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string in_memory = study.read("etude_calc.list");
    EXPECT_NE(in_memory.find("ONE MATRIX IN MEMORY"), std::string::npos);

    std::ofstream(study.dir / "DEDIVA") << "20 20000\n";
    study.screen.clear();
    ASSERT_EQ(study.run(voran_binary(), {"etude", "calc", "E"}, study.screen), 0) << study.screen;
    const std::string blocked = study.read("etude_calc.list");
    EXPECT_NE(blocked.find("BLOCK STORAGE"), std::string::npos) << blocked;
    EXPECT_EQ(nodal_solution(blocked), nodal_solution(in_memory));
    const auto a = contact_table(blocked), b = contact_table(in_memory);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].element, b[i].element);
        EXPECT_EQ(a[i].force, b[i].force);
        EXPECT_EQ(a[i].d, b[i].d);
    }
    EXPECT_EQ(iterations(blocked), iterations(in_memory));
    keep_on_failure(study);
}

// No lift-off element: one substitution, the plain linear solution, no XRO
// line and no contact table.
TEST(DecoRun, WithoutLiftOffElementsSolvesTheLinearProblemOnce) {
    Column c;
    c.liftoff = false;
    c.fy1 = -10.0;
    c.fy2 = 4.0;
    const Study contact = run_ok(model(c) + deco());
    const Study linear = run_ok(model(c) + kLine);
    const std::string listing = contact.read("etude_calc.list");
    expect_same_solution(nodal_solution(listing), nodal_solution(linear.read("etude_calc.list")));
    EXPECT_NE(listing.find("FIN DU PROCESSUS ITERATIF : APRES        1 ITERATIONS, DVMAX =   0.0000000E+00"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("XRO"), std::string::npos);
    EXPECT_EQ(listing.find("ETAT DU CONTACT"), std::string::npos);
    keep_on_failure(contact);
    keep_on_failure(linear);
}

// Forces stored under STK start a later run under INI: it converges at once
// (two substitutions), to the same solution.
TEST(DecoRun, StoredForcesRestartALaterRun) {
    Column c;
    c.fy1 = -10.0;
    c.fy2 = 4.0;
    const Study first = run_ok(model(c) + deco(1, "0 200 1e-13", "STK\nforces.bin\n"));
    const std::string bytes = first.read("forces.bin");
    // One record of two 8-byte reals, framed by its length.
    ASSERT_EQ(bytes.size(), 4u + 16u + 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 16u);
    const int first_iterations = iterations(first.read("etude_calc.list"));
    EXPECT_GT(first_iterations, 5);
    EXPECT_LT(first_iterations, 200);

    Study second = first;
    std::ofstream(second.dir / "etude_calc.data")
        << "EXEC\n" + model(c) + deco(1, "0 200 1e-9", "INIT\nforces.bin\n") + "STOP\n";
    second.screen.clear();
    ASSERT_EQ(second.run(voran_binary(), {"etude", "calc", "E"}, second.screen), 0) << second.screen;
    const std::string listing = second.read("etude_calc.list");
    EXPECT_EQ(iterations(listing), 2) << listing;
    EXPECT_NE(second.screen.find("Passage dans le mot-cle INI"), std::string::npos) << second.screen;
    expect_same_solution(nodal_solution(listing), nodal_solution(first.read("etude_calc.list")));
    keep_on_failure(second);
}

// MEXE 5 runs as 2 (one line per iteration); option lines STK then INI are
// both taken and the module loop reads the STOP that ends them, in a TEST run
// as in an EXEC run; nothing is solved in a TEST run.
TEST(DecoRun, OptionLinesAndPrintLevel) {
    Column c;
    c.fy1 = -10.0;
    c.fy2 = -10.0;
    for (const char *run : {"EXEC", "TEST"}) {
        // The INI file exists but is empty: ignored.
        Study s = run_voran("", {"etude", "calc", std::string(run).substr(0, 1)});
        std::ofstream(s.dir / "empty.bin").flush();
        std::ofstream(s.dir / "etude_calc.data")
            << std::string(run) + "\n" + model(c) + deco(5, "0 50 1e-12", "STK\nout.bin\nINI\nempty.bin\n") +
                   "STOP\n";
        s.screen.clear();
        ASSERT_EQ(s.run(voran_binary(), {"etude", "calc", std::string(run).substr(0, 1)}, s.screen), 0)
            << run << s.screen;
        EXPECT_NE(s.screen.find("Passage dans le mot-cle STK"), std::string::npos) << run;
        EXPECT_NE(s.screen.find("Passage dans le mot-cle INI"), std::string::npos) << run;
        EXPECT_NE(s.screen.find("calling module STOP"), std::string::npos) << run;
        const std::string listing = s.read("etude_calc.list");
        if (std::string(run) == "EXEC") {
            EXPECT_NE(listing.find(" Iteration        2  DVMAX = "), std::string::npos) << listing;
            EXPECT_EQ(s.read("out.bin").size(), 24u);
        } else {
            EXPECT_EQ(listing.find("DEBUT DU PROCESSUS ITERATIF"), std::string::npos);
            EXPECT_NE(listing.find("( D E C O )"), std::string::npos);
        }
        keep_on_failure(s);
    }
}

struct ErrorCase {
    const char *name;
    const char *tail; // after the DECO keyword
    const char *screen;
};

class DecoDataError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DecoDataError, StopsWithItsMessage) {
    Column c;
    const Study s = run_voran("EXEC\n" + model(c) + "DECO\n" + GetParam().tail);
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_NE(s.screen.find(GetParam().screen), std::string::npos) << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    DecoRun, DecoDataError,
    ::testing::Values(ErrorCase{"MissingRecord2", "1\n", "XRO,NITERA,TOL"},
                      ErrorCase{"BadMexe", "x\n", "INDICATEUR MEXE"},
                      ErrorCase{"MissingIniFile", "1\n0 10 1e-6\nINI\nnowhere.bin\nSTOP\n", "nowhere.bin"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
