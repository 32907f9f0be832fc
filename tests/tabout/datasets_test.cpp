/*
 * Checks how tabout counts the components of a dataset: listcm counts the names in one list text,
 * and compds2 finds a title's section in "datasets.dat" and counts the names on its Contents line.
 * The Compds2 fixture wraps the call so that a stop and a normal return can be told apart. Its
 * tests go from a small hand-written file through the failures to the shipped file, whose counts
 * must agree with the values stored per point.
 */
#include "tests/tabout/tabout_fixture.hpp"

#include <cstring>

namespace voran::testing {
namespace {

// A semicolon ends the list, so "A,B;C" gives 2. An empty name counts when a comma follows it
// ("A,,C" gives 3, ",A" gives 2), but not when only blanks come after the last comma: "A," gives
// 1.
TEST(Listcm, CountsTheNamesOfAList) {
    struct Case {
        std::string list;
        int32_t count;
    } cases[] = {{"A,B,C", 3}, {"A,B,C;", 3}, {"A,B;C", 2}, {"A,,C", 3}, {"A,", 1},
                 {",A", 2},    {"", 0},       {"   ", 0},   {"A", 1},    {";", 1}};
    for (const Case &c : cases) {
        int32_t n = -1;
        // The list goes in blank-filled to 200 characters. A case text must not be longer, since
        // the unsigned subtraction would wrap to a huge fill length.
        tabout::listcm(c.list + std::string(200 - c.list.size(), ' '), n);
        EXPECT_EQ(n, c.count) << '"' << c.list << '"';
    }
}

class Compds2 : public TaboutSandbox {
  protected:
    // The count, or -1 when compds2 stopped (its exit status in `status`).
    int32_t count(const std::string &title, int *status = nullptr) {
        int32_t c = -1;
        // The title is blank-filled to 50 characters and may not be longer. exit_status_of gives
        // -1 for a normal return, and c is handed back in that case alone; a count set before a
        // stop is dropped.
        const int s = exit_status_of([&] { tabout::compds2(title + std::string(50 - title.size(), ' '), c); });
        if (status) *status = s;
        return s == -1 ? c : -1;
    }
};

TEST_F(Compds2, FindsTheSectionAndItsContentsLine) {
    // The first [Twice] wins, giving 2 and not 4. For Lower, the line with a small c is passed
    // over and the next one gives 1. [Borrowing] has no Contents line of its own, so the search
    // runs on past [Next] and the junk line to p,q,r,s,t and gives 5.
    write_file("datasets.dat", "# components\n"
                               "[Twice]\n"
                               "Contents=a,b;\n"
                               "[Twice]\n"
                               "Contents=a,b,c,d;\n"
                               "[Commented] # no\n"
                               "Contents=x;\n"
                               " [Indented]\n"
                               "Contents=x;\n"
                               "[Lower]\n"
                               "contents=a,b,c\n"
                               "Contents=a\n"
                               "[Borrowing]\n"
                               "[Next]\n"
                               "junk line\n"
                               "Contents=p,q,r,s,t\n"
                               "[Empty]   \n"
                               "Contents=\n"
                               "[Long]\n"
                               "Contents=" + std::string(188, 'n') + ",b,c\n"
                               "[Trailing blanks inside ]\n"
                               "Contents=a,b\n");
    // The Long line has 9 + 188 + 2 + 2 = 201 characters, with c as the 201st. The expected 2
    // means that c is not counted, and the comma before it adds no name, as with "A," in listcm.
    // Blanks just before or after the closing bracket do not prevent a match.
    struct Case {
        const char *title;
        int32_t count;
    } cases[] = {{"Twice", 2},     {"Lower", 1}, {"Borrowing", 5}, {"Next", 5},
                 {"Empty", 0},     {"Long", 2},  {"Trailing blanks inside", 2}};
    for (const Case &c : cases) EXPECT_EQ(count(c.title), c.count) << c.title;
    // No file is left open between two look-ups.
    EXPECT_FALSE(io_is_open(tabout::DATASETS_UNIT));
}

// Titles are compared with their case, and a section line must start in the first column with no
// other text after the bracket. A section without a usable Contents line gives another key than a
// missing section.
TEST_F(Compds2, FailuresStopWithTheirKeys) {
    struct Case {
        const char *contents; // nullptr: no file
        const char *title;
        const char *key;
        // The title is echoed on a line of its own when its section is not found, and not with the
        // other two keys.
        bool title_shown;
    } cases[] = {{nullptr, "Temperature", "ERREUR_FICHIER_DATASETS", false},
                 {"[Temperature]\nContents=T\n", "temperature", "DATASET_NON_TROUVE", true},
                 {"[Commented] # no\nContents=x;\n", "Commented", "DATASET_NON_TROUVE", true},
                 {" [Indented]\nContents=x;\n", "Indented", "DATASET_NON_TROUVE", true},
                 {"[Temperature]\ncontents=T\n", "Temperature", "COMPOSANTES_DATASET_INTROUVABLES", false}};
    for (const Case &c : cases) {
        std::filesystem::remove(dir() / "datasets.dat");
        if (c.contents) write_file("datasets.dat", c.contents);
        // The screen stream keeps growing from case to case, so the checks look at the text added
        // after this point.
        const std::size_t before = screen().size();
        int status = 0;
        EXPECT_EQ(count(c.title, &status), -1) << c.title;
        EXPECT_EQ(status, tabout::STOP_STATUS);
        const std::string shown = screen().substr(before);
        EXPECT_EQ(shown.rfind("     MESG = " + std::string(c.key), 0), 0u) << shown;
        EXPECT_EQ(shown.find(" " + std::string(c.title) + std::string(50 - std::strlen(c.title), ' ') + "\n") !=
                      std::string::npos,
                  c.title_shown)
            << shown;
        EXPECT_NE(shown.find("SORTIE DE TABOUT"), std::string::npos);
        // The stopping paths must close the unit too, since the next case looks up a title through
        // the same unit.
        EXPECT_FALSE(io_is_open(tabout::DATASETS_UNIT));
    }
}

// Every dataset title that the result writers store, with the values per
// point (node or element point) that the writer stores for it: the shipped
// "datasets.dat" must give that count, or tabout reads the wrong number of
// values.  Beam and truss blocks hold two position values (0.0 and 1.0)
// before the components of their element type: PB 9, PT and the multifibre
// first dataset 18, BB and BT 3.
TEST_F(Compds2, ShippedFileMatchesTheWriters) {
    install_datasets();
    struct Case {
        const char *title;
        int32_t per_point;
    } cases[] = {
        // Nodal datasets (degrees of freedom of the plan, reactions, scalars).
        {"2D Displacements", 2}, {"2D Displacements with rotation parameter", 3}, {"3D Displacements", 3},
        {"3D Displacements with rotation parameters", 6}, {"2D Accelerations", 2}, {"3D Accelerations", 3},
        {"2D Real part of displacements", 2}, {"2D Imaginary part of displacements", 2},
        {"3D Real part of displacements", 3}, {"3D Imaginary part of displacements", 3},
        {"Cylindrical displacements", 3}, {"Temperature", 1}, {"Hydraulic Head", 1}, {"Pressure", 1},
        {"Real part of pressure", 1}, {"Imaginary part of pressure", 1}, {"Sound pressure level", 1},
        {"Potential", 1}, {"Hydration degree", 1}, {"Saturation", 1}, {"Sulfate reaction indicator", 1},
        {"Imported temperature", 1}, {"Concentration", 1}, {"Water content", 1},
        {"Damage coefficient", 1}, {"Friction Bar Relative Displacement", 1}, {"NormPlasticStrain", 1},
        {"Excess Pore Pressure", 1}, {"1D Reactions", 1}, {"2D Reactions", 2}, {"2D Reactions with moment", 3},
        {"2D Reactions with moments", 3}, {"2D Reactions with flow", 3}, {"3D Reactions", 3},
        {"3D Reactions with flow", 4}, {"3D Reactions with moments", 6},
        // Element datasets: components of one point.
        {"2D Stress tensor", 4}, {"3D Stress tensor", 6}, {"Shell Stress tensor", 24}, {"3D Shell Layer results", 12},
        {"Cylindrical stress tensor", 6}, {"2D Real part of stress tensor", 4},
        {"2D Imaginary part of stress tensor", 4}, {"3D Real part of stress tensor", 6},
        {"3D Imaginary part of stress tensor", 6}, {"2D Total strain tensor", 4}, {"3D Total strain tensor", 6},
        {"2D Plastic strain tensor", 4}, {"3D Plastic strain tensor", 6}, {"2D Strain tensor", 4},
        {"3D Strain tensor", 6}, {"2D Matrix stress tensor", 4}, {"2D First reinforcement stress tensor", 4},
        {"2D Second reinforcement stress tensor", 4}, {"2D Global reinforcement stress tensor", 4},
        {"3D Matrix stress tensor", 6}, {"3D First reinforcement stress tensor", 6},
        {"3D Second reinforcement stress tensor", 6}, {"3D Global reinforcement stress tensor", 6},
        {"2D Hydraulic Head gradients", 2}, {"3D Hydraulic Head gradients", 3}, {"2D Hydraulic Head velocities", 2},
        {"3D Hydraulic Head velocities", 3}, {"2D Pressure gradients", 2}, {"3D Pressure gradients", 3},
        {"2D Pressure velocities", 2}, {"3D Pressure velocities", 3}, {"2D Temperature gradients", 2},
        {"3D Temperature gradients", 3}, {"2D Temperature velocities", 2}, {"3D Temperature velocities", 3},
        {"2D Potential gradients", 2}, {"3D Potential gradients", 3}, {"2D Potential velocities", 2},
        {"3D Potential velocities", 3}, {"2D Concentration gradients", 2}, {"3D Concentration gradients", 3},
        {"2D Concentration velocities", 2}, {"3D Concentration velocities", 3},
        {"2D Damage coefficient gradients", 2}, {"3D Damage coefficient gradients", 3},
        {"2D Damage coefficient flux", 2}, {"3D Damage coefficient flux", 3}, {"2D Water flux", 2}, {"2D Gas flux", 2},
        {"2D Beam Force results", 2 + 9},
        {"3D Beam Force results", 2 + 18}, {"2D Truss Force results", 2 + 3}, {"3D Truss Force results", 2 + 3},
        {"3D Beam Fibers results", 3}, {"2D Stresses in joint elements", 4}, {"3D Stresses in joint elements", 4},
        {"2D State of contact", 1}, {"3D State of contact", 1}, {"2D Error estimator ZZ2", 1},
        {"3D Error estimator ZZ2", 1}, {"Isotropic damage variable", 1}, {"Anisotropic damage variables", 2},
        {"Damage variable by component", 3},
    };
    // A title absent from the shipped file shows here as -1, because count turns the stop into
    // that value. The expectations do not end the loop, so one run lists each title that
    // disagrees.
    for (const Case &c : cases) EXPECT_EQ(count(c.title), c.per_point) << c.title;
}

} // namespace
} // namespace voran::testing
