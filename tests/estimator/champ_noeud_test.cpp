/*
 * Checks a field of values at mesh nodes, addressed by component and then node, both counted from
 * 1. A field is filled whole by set_valeurs_noeuds, after which single values can be read,
 * overwritten or incremented. The three accessors share the same range checks, which the tests run
 * on a filled field and on an empty one. Copies must own their values, and print writes a line per
 * node.
 */
#include "estimator/champ_noeud.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <functional>
#include <string>

namespace voran {
namespace {

using testing::matrix;

class ChampNoeudTest : public testing::EstimatorTest {};

// 2 components of 3 nodes, component fastest: the values 1 to 6.
Champ_noeud_t one_to_six() {
    Champ_noeud_t f = champ_noeud_m::constructeur();
    f.set_valeurs_noeuds(2, 3, matrix(2, 3, {1, 2, 3, 4, 5, 6}));
    return f;
}

TEST_F(ChampNoeudTest, ValuesComponentFastest) {
    Champ_noeud_t f = one_to_six();
    EXPECT_EQ(f.get_nb_composantes(), 2);
    EXPECT_EQ(f.get_nb_noeuds(), 3);
    // Component c of node n is entry (n - 1) * 2 + c of the list: (2 - 1) * 2 + 2 = 4.
    EXPECT_EQ(f.get_valeur_comp_noeud(2, 2), 4.0);
    EXPECT_EQ(f.get_valeur_comp_noeud(1, 3), 5.0);
    f.set_valeur_comp_noeud(1, 2, 7.5);
    f.increm_valeur_comp_noeud(1, 2, 0.5);
    EXPECT_EQ(f.get_valeur_comp_noeud(1, 2), 8.0);
    // Refilled with other sizes, only the second filling is left.
    f.set_valeurs_noeuds(1, 2, matrix(1, 2, {9, 10}));
    EXPECT_EQ(f.get_nb_composantes(), 1);
    EXPECT_EQ(f.get_nb_noeuds(), 2);
    EXPECT_EQ(f.get_valeur_comp_noeud(1, 2), 10.0);
    // Component 2 and node 3 were both valid before the refill, so the checks must follow the new
    // sizes.
    expect_stop([&] { f.get_valeur_comp_noeud(2, 1); }, "champ_noeud_t % get_valeur_comp_noeud : icomp incorrect");
    expect_stop([&] { f.get_valeur_comp_noeud(1, 3); }, "champ_noeud_t % get_valeur_comp_noeud : inoeud incorrect");
}

// The component is checked first; an empty field has no valid component.
TEST_F(ChampNoeudTest, ChecksComponentThenNode) {
    const Champ_noeud_t empty = champ_noeud_m::constructeur();
    EXPECT_EQ(empty.get_nb_composantes(), 0);
    EXPECT_EQ(empty.get_nb_noeuds(), 0);
    // The access takes a non-const reference because the setter and the increment modify the
    // field.
    struct Case {
        std::function<void(Champ_noeud_t &)> access;
        const char *message;
    };
    // Where both indices are wrong, as in (0, 99), (0, 4) and (3, 0), the component message is
    // expected. Component 2 with node 4 passes the first check at its upper limit and fails the
    // second just past its own.
    const Case cases[] = {
        {[](Champ_noeud_t &f) { f.get_valeur_comp_noeud(0, 99); },
         "champ_noeud_t % get_valeur_comp_noeud : icomp incorrect"},
        {[](Champ_noeud_t &f) { f.get_valeur_comp_noeud(3, 1); },
         "champ_noeud_t % get_valeur_comp_noeud : icomp incorrect"},
        {[](Champ_noeud_t &f) { f.get_valeur_comp_noeud(1, 0); },
         "champ_noeud_t % get_valeur_comp_noeud : inoeud incorrect"},
        {[](Champ_noeud_t &f) { f.set_valeur_comp_noeud(0, 4, 1.0); },
         "champ_noeud_t % set_valeur_comp_noeud : icomp incorrect"},
        {[](Champ_noeud_t &f) { f.set_valeur_comp_noeud(2, 4, 1.0); },
         "champ_noeud_t % set_valeur_comp_noeud : inoeud incorrect"},
        {[](Champ_noeud_t &f) { f.increm_valeur_comp_noeud(3, 0, 1.0); },
         "champ_noeud_t % increm_valeur_comp_noeud : icomp incorrect"},
        {[](Champ_noeud_t &f) { f.increm_valeur_comp_noeud(1, 4, 1.0); },
         "champ_noeud_t % increm_valeur_comp_noeud : inoeud incorrect"},
    };
    for (const Case &c : cases) {
        // A new field for every case keeps one access from affecting the next.
        Champ_noeud_t f = one_to_six();
        expect_stop([&] { c.access(f); }, c.message);
    }
    for (const Case &c : cases) {
        Champ_noeud_t f = champ_noeud_m::constructeur();
        // From a char pointer, this constructor keeps the first n characters, here the operation
        // name before " : ". Given a std::string as first argument, the same call would keep the
        // text from position n on instead.
        const std::string op(c.message, std::string(c.message).find(" : "));
        // With zero components even component 1 is out of range, so cases that reported the node
        // above must now report the component.
        expect_stop([&] { c.access(f); }, op + " : icomp incorrect");
    }
}

TEST_F(ChampNoeudTest, IncrementsAddUp) {
    Champ_noeud_t f = champ_noeud_m::constructeur();
    // Starting from 0, two increments of 2.5 must give 5; an increment that replaced the value
    // would leave 2.5. These numbers are exact in binary, so plain equality holds.
    f.set_valeurs_noeuds(1, 1, matrix(1, 1, {0}));
    f.increm_valeur_comp_noeud(1, 1, 2.5);
    f.increm_valeur_comp_noeud(1, 1, 2.5);
    EXPECT_EQ(f.get_valeur_comp_noeud(1, 1), 5.0);
}

TEST_F(ChampNoeudTest, CopiesAreIndependent) {
    Champ_noeud_t source = one_to_six();
    Champ_noeud_t copy = source;
    copy.set_valeur_comp_noeud(2, 2, -1.0);
    EXPECT_EQ(source.get_valeur_comp_noeud(2, 2), 4.0);
    // Shrinking the source to one node must leave the copy with its three.
    source.set_valeurs_noeuds(1, 1, matrix(1, 1, {0}));
    EXPECT_EQ(copy.get_valeur_comp_noeud(1, 3), 5.0);
    EXPECT_EQ(copy.get_valeur_comp_noeud(2, 2), -1.0);
    {
        // The assigned-from field is destroyed at the end of this block, so the read after it
        // fails if the assignment only shared storage. It also replaces values the copy already
        // held.
        Champ_noeud_t dying = one_to_six();
        copy = dying;
    }
    EXPECT_EQ(copy.get_valeur_comp_noeud(2, 3), 6.0);
}

TEST_F(ChampNoeudTest, Print) {
    champ_noeud_m::constructeur().print();
    testing::expect_lines(printed(), {"", "champ_noeud", "===========", "les_valeurs :"});
    // Components of a node share a line: node 2 shows 3 and 4.
    one_to_six().print();
    testing::expect_lines(printed(), {"", "champ_noeud", "===========", "les_valeurs :", "noeud 1 : 1 2",
                                      "noeud 2 : 3 4", "noeud 3 : 5 6"});
}

} // namespace
} // namespace voran
