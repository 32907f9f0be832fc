/*
 * Exercises the message vocabulary from two sides: the built-in table of keys with French and
 * English texts, and the lookups that copy those texts into a caller's lines. The table checks
 * read builtin_vocabulary() directly, while the fixture tests fill the global fvoca and vocab
 * records through incvoc, lifit2 or lifitx and then look keys up with vocabu. Entries stored one
 * by one are sorted with oralph before the lookups. Warnings are read back from a listing file and
 * from the screen text. The last part scans the program's sources as plain text and checks the
 * literal keys found there against the table.
 */
#include "kernel/vocabulary.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Stays open during a whole fixture test, so a test that opens another file needs a different
// unit; the vocabulary text file below uses 30.
constexpr int kListingUnit = 21;

// Removes blanks at the end only. Leading blanks belong to a text, so " NODE" stays as it is.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The listing goes to a file of its own so that "l" and "e" can be told apart.
class Vocabulary : public testing::Sandbox {
  protected:
    // The unit number goes into esexe only after the open succeeded, because the ASSERT leaves
    // SetUp on failure. The zero count gives every test an empty table to start from, which
    // EmptyTableFindsNothing relies on.
    void SetUp() override {
        Sandbox::SetUp();
        IoOpenSpec spec;
        spec.name = "listing.txt";
        spec.status = IoStatus::Replace;
        ASSERT_EQ(io_open(kListingUnit, spec), IO_OK);
        esexe.listing_unit = kListingUnit;
        fvoca.count = 0;
    }
    void TearDown() override {
        // Withdraws the unit number first, so that the global record no longer points at this
        // test's listing once the sandbox is taken down.
        esexe.listing_unit = 0;
        Sandbox::TearDown();
    }
    std::string listing() {
        // Written lines may still sit in the unit's buffer, hence the flush before reading. The
        // file is not emptied, so the result grows over a test and holds all the warnings written
        // so far.
        io_flush(kListingUnit);
        return read_file("listing.txt");
    }

    // Looks key up with nlines lines of `width` characters, each filled with
    // `fill` first.
    struct Result {
        std::vector<std::string> lines;
        // Starts at a value that no text length can have, which makes it visible when vocabu
        // leaves the length unset.
        int32_t lmax = -1;
    };
    // The array normally gets as many lines as are asked for, but at least one, since a request
    // for zero lines still returns one. Passing slots makes the array smaller than nlines, to test
    // that vocabu respects the real size.
    static Result lookup(std::string_view key, int32_t maxlen, int32_t nlines, int32_t width, char fill = ' ',
                         int32_t slots = -1) {
        FArray<std::string> lines(slots < 0 ? std::max(nlines, 1) : slots);
        // The filler shows which characters vocabu touched. With width 8, maxlen 4 and filler 'q',
        // a missing key gives "XXXXqqqq": four characters written, four left alone.
        for (int64_t i = 1; i <= lines.size(); ++i) lines(i) = std::string(static_cast<std::size_t>(width), fill);
        Result r;
        vocabu(key, lines, maxlen, r.lmax, nlines);
        for (int64_t i = 1; i <= lines.size(); ++i) r.lines.push_back(lines(i));
        return r;
    }
    static std::string first_line(std::string_view key) {
        // 128 is the longest text the built-in table may hold, so nothing is truncated here. The
        // line is cut to the length vocabu reports, and a negative length is raised to 0 because
        // substr would take it as a huge count.
        Result r = lookup(key, 128, 1, 128);
        return r.lines[0].substr(0, static_cast<std::size_t>(std::max(r.lmax, 0)));
    }
    // Stores entries in the given language, then sorts.
    static void store(const std::vector<std::vector<std::string>> &entries, std::string_view code = "FR") {
        // Drops whatever an earlier fill left, so the table afterwards holds exactly the given
        // entries. Each entry is listed as key, French text, English text.
        fvoca.count = 0;
        for (const auto &e : entries) {
            // The entries are const, while incvoc is handed a variable for its key, so each key is
            // copied first.
            std::string key = e[0];
            incvoc(fvoca.count, vocab.keys, vocab.texts, e[1], e[2], key, code);
        }
        // Entries are appended in the order given; the sort afterwards brings equal keys and the
        // members of a line group next to each other.
        oralph();
    }
};

// ---------------------------------------------------------------------------
// The built-in table itself.

TEST(VocabularyTable, HasEveryEntryInStoringOrderWithBothTexts) {
    const auto table = builtin_vocabulary();
    ASSERT_EQ(table.size(), 1636u);
    // Accepts 2 to 12 characters from capitals, digits and the hyphen. Twelve is the width of a
    // stored key, shorter ones being padded with blanks, and a lower-case letter would never match
    // because stored keys are upper-cased.
    auto key_form = [](std::string_view key) {
        return key.size() >= 2 && key.size() <= 12 && std::all_of(key.begin(), key.end(), [](char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
               });
    };
    for (const auto &e : table) {
        SCOPED_TRACE(e.key);
        EXPECT_TRUE(key_form(e.key));
        for (std::string text : {std::string(e.french), std::string(e.english)}) {
            EXPECT_FALSE(text.empty());
            EXPECT_LE(text.size(), 128u);
            // A text ending in blanks would also break the group tests, which trim the returned
            // line and compare it with the table's text.
            EXPECT_EQ(text, trimmed(text));
            for (const char *mark : {"TODO", "XXX", "???", "FIXME"}) EXPECT_EQ(text.find(mark), std::string::npos);
        }
    }
    // Sections start where they should: the first and last kernel entries,
    // the first numbered message and the last entry.
    EXPECT_STREQ(table[0].key, "ETUDDEFAUT");
    // Index 40 is the 41st entry, so the kernel section fills indexes 0 to 40 and the numbered
    // messages begin at 41. Inserting an entry in front shifts both checks.
    EXPECT_STREQ(table[40].key, "MSGFIMAIL");
    EXPECT_STREQ(table[41].key, "VALPARSING");
    EXPECT_STREQ(table.back().key, "SANSREPRI2");
}

TEST(VocabularyTable, RepeatedKeysAndLineGroupsAreTheListedOnes) {
    std::map<std::string, int> count;
    std::map<std::string, int> stems;
    for (const auto &e : builtin_vocabulary()) {
        ++count[e.key];
        // The stem is the first 10 characters, the part on which a lookup matches a group. A
        // shorter key is its own stem.
        ++stems[std::string(e.key).substr(0, 10)];
    }
    std::set<std::string> repeated;
    for (const auto &[key, n] : count)
        if (n > 1) repeated.insert(key);
    EXPECT_EQ(repeated, (std::set<std::string>{"BAOSCLK", "MSGERR451", "MSGERR704", "MSGERR801"}));
    // Together with the table size this fixes how often keys repeat: 1636 entries less 1632
    // distinct keys leaves 4 extra ones, so each of the four repeated keys occurs exactly twice.
    EXPECT_EQ(count.size(), 1632u);
    int groups = 0;
    // Entries are counted, not distinct keys, so a repeated key is a group by itself: the two
    // "BAOSCLK" entries count as one group of two lines.
    for (const auto &[stem, n] : stems) groups += n > 1 ? 1 : 0;
    EXPECT_EQ(groups, 47);
}

// Texts that the kernel prints and that are fixed elsewhere: French, English.
struct QuotedText {
    const char *key, *french, *english;
};
class VocabularyQuoted : public ::testing::TestWithParam<QuotedText> {};

TEST_P(VocabularyQuoted, StoredAsQuoted) {
    const QuotedText &q = GetParam();
    const auto table = builtin_vocabulary();
    // Finds the first entry with the key. For a key that occurs twice, only the one stored first
    // would be compared.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const VocabularyEntry &e) { return std::string(e.key) == q.key; });
    // Ends the test when the key is absent, because the next lines dereference the iterator.
    ASSERT_NE(it, table.end());
    EXPECT_STREQ(it->french, q.french);
    EXPECT_STREQ(it->english, q.english);
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, VocabularyQuoted,
    ::testing::Values(QuotedText{"ETUDDEFAUT", "etude", "study"}, QuotedText{"MODLDEFAUT", "modele", "model"},
                      QuotedText{"LIRENOUVEL", "Voulez-vous lire les nouvelles ?", "Do you want to read the news ?"},
                      QuotedText{"OUIMAJUS1L", "O", "Y"}, QuotedText{"OUINON", "O/N", "Y/N"},
                      QuotedText{"NON", "non", "no"}, QuotedText{"RC", "RC", "RC"},
                      QuotedText{"EFRCF", "E/F,RC=F,0=stop", "S/F,RC=F,0=stop"},
                      QuotedText{"CARACMAXCR", "car.  maxi) (RC =", "char.  maxi) (RC ="},
                      QuotedText{"NINTERDIT", "nom interdit", "invalid name"},
                      QuotedText{"APPELMODUL", "Appel du module", "calling module"},
                      QuotedText{"WLIGMESSAG", "subr. WLIG : chaine TYFIC trop courte pour le texte a y ecrire",
                                 "subr. WLIG : string TYFIC too short for the text"},
                      QuotedText{"MSGERR100", "Probleme d allocation : pas assez de m\xc3\xa9moire disponible",
                                 "Allocation problem : not enough memory"},
                      QuotedText{"MSGERR312", " Echec du calcul : Structure du fichier de reprise incoherente",
                                 " Computation aborted : Inconsistent structure of restart file"},
                      QuotedText{"TITMODLINE", "RESOLUTION D'UN PROBLEME LINEAIRE EN ELASTICITE OU EN DIFFUSION",
                                 "ANALYSIS OF A LINEAR ELASTICITY OR FLOW PROBLEM"},
                      QuotedText{"TITRNOEUD", "NOEUD", " NODE"},
                      QuotedText{"ERRARRLEC", "ERREUR DE LECTURE DANS LE JEU DE DONNEES",
                                 "ERROR WHILE READING THE DATAFILE"},
                      QuotedText{"IPCOHESION", "Cohesion                                     (C)",
                                 "Cohesion                                     (C)"}));

// ---------------------------------------------------------------------------
// Filling and sorting.

TEST_F(Vocabulary, FillsEitherLanguageOrTheKeys) {
    lifit2("FR");
    EXPECT_EQ(fvoca.count, 1636);
    EXPECT_EQ(first_line("ETUDDEFAUT"), "etude");
    // The language code may carry trailing blanks. The count is again 1636 and not 3272, so a
    // second fill replaces the table instead of adding to it.
    lifit2("EN                                        ");
    EXPECT_EQ(fvoca.count, 1636);
    EXPECT_EQ(first_line("ETUDDEFAUT"), "study");
    // With a code that is neither French nor English, the key itself is stored as the text.
    lifit2("DE");
    EXPECT_EQ(first_line("ETUDDEFAUT"), "ETUDDEFAUT");
}

TEST_F(Vocabulary, SortsByKeyKeepingStoringOrderOfEqualKeys) {
    lifit2("FR");
    // An ASSERT ends the test at the first pair out of order, rather than printing one failure for
    // each of many pairs.
    for (int32_t i = 2; i <= fvoca.count; ++i) ASSERT_LE(vocab.keys(i - 1), vocab.keys(i)) << i;
    int32_t ini = 0, ini0 = 0, first_month = 0;
    for (int32_t i = 1; i <= fvoca.count; ++i) {
        // Stored keys are compared at their full width of 12, padding included. A blank sorts
        // before '0', which puts "LECCHYDINI  " directly ahead of "LECCHYDINI0 ".
        if (vocab.keys(i) == "LECCHYDINI  ") ini = i;
        if (vocab.keys(i) == "LECCHYDINI0 ") ini0 = i;
        if (vocab.keys(i) == "CALENDMOIS01") first_month = i;
    }
    EXPECT_EQ(ini0, ini + 1);
    // Without this guard a missing first month would leave index 0, and the loop below would read
    // below the first key, which has index 1.
    ASSERT_GT(first_month, 0);
    for (int32_t m = 1; m <= 12; ++m)
        EXPECT_EQ(vocab.keys(first_month + m - 1), "CALENDMOIS" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    // The two entries of "MSGERR451" keep their storing order.
    EXPECT_EQ(first_line("MSGERR451"), "Permeabilite relative negative detectee");
}

TEST_F(Vocabulary, StoredKeysAreUpperCasedAndLookupsAreNot) {
    store({{"etude", "valeur", "value"}, {"Zeta", "z", "z"}});
    EXPECT_EQ(first_line("ETUDE"), "valeur");
    EXPECT_EQ(first_line("ZETA"), "z");
    // The two accented letters take two bytes each in UTF-8. motmaj changes the ASCII letters and
    // leaves those bytes alone, so the length stays the same.
    std::string accented = "d\xc3\xa9j\xc3\xa0 vu";
    motmaj(accented);
    EXPECT_EQ(accented, "D\xc3\xa9J\xc3\xa0 VU");
    // The looked-up key is taken as it is given.
    Result r = lookup("etude", 4, 1, 8, 'q');
    // The table holds "ETUDE", so the lower-case key finds nothing and the first four characters
    // become X.
    EXPECT_EQ(r.lines[0], "XXXXqqqq");
}

TEST_F(Vocabulary, EqualKeysComeOutInStoringOrder) {
    // "AAA" stands between the two equal keys, so the sort really has to move entries: it goes to
    // the front and both "DOUBLE" entries shift without changing places. Code "EN" selects the
    // third string of each entry, hence "third" and not "troisieme".
    store({{"DOUBLE", "second", "second"}, {"AAA", "a", "a"}, {"DOUBLE", "troisieme", "third"}}, "EN");
    Result r = lookup("DOUBLE", 10, 2, 10);
    EXPECT_EQ(r.lines[0], "second    ");
    EXPECT_EQ(r.lines[1], "third     ");
    EXPECT_EQ(first_line("DOUBLE"), "second");
}

TEST_F(Vocabulary, CapacityIsFiveThousandEntries) {
    std::string key;
    fvoca.count = 0;
    for (int32_t i = 1; i <= kVocabularyCapacity; ++i) {
        // Set anew in each round, so that nothing incvoc does to the key carries over to the next
        // entry.
        key = "K" + std::to_string(i);
        incvoc(fvoca.count, vocab.keys, vocab.texts, "f", "e", key, "FR");
    }
    EXPECT_EQ(fvoca.count, 5000);
    key = "ONEMORE";
    try {
        // The table is full here, so this call must throw. FAIL is reached only if it returns, and
        // RunStop is the one exception the catch accepts.
        incvoc(fvoca.count, vocab.keys, vocab.texts, "f", "e", key, "FR");
        FAIL() << "the 5001st entry must stop the run";
    } catch (const RunStop &stop) {
        EXPECT_EQ(stop.exit_status, 1);
    }
    EXPECT_EQ(screen(), " STOP in subr. LIFITX :\n COMMON/VOCAB/ mal dimensionne\n bad dimension for COMMON/VOCAB/\n \n");
}

TEST_F(Vocabulary, KeyThatCannotBeSortedStopsTheRun) {
    fvoca.count = 0;
    // Storing a key of twelve Z raises nothing; the stop comes from oralph. A throw from this loop
    // would be outside EXPECT_THROW and fail the test.
    for (std::string key : {"B", "ZZZZZZZZZZZZ", "A"}) incvoc(fvoca.count, vocab.keys, vocab.texts, "f", "e", key, "FR");
    EXPECT_THROW(oralph(), RunStop);
    EXPECT_NE(screen().find(" STOP in subr. ORALPH (IR=0)\n IC :"), std::string::npos);
    EXPECT_NE(screen().find(" 3\n"), std::string::npos);
}

TEST_F(Vocabulary, FillsFromAVocabularyTextFile) {
    // Columns: program code 1-2, key 4-15, text from 17.
    write_file("vocab.txt", "VQ ETUDDEFAUT   etude locale\n"
                            "XX ETUDDEFAUT   autre programme\n"
                            "GE aaa          partagee\n"
                            "VQ BBB\n");
    IoOpenSpec spec;
    spec.name = "vocab.txt";
    spec.status = IoStatus::Old;
    ASSERT_EQ(io_open(30, spec), IO_OK);
    // Lines marked with the requested code "VQ" are taken, and so is the "GE" line, while the "XX"
    // line is skipped. "VQ BBB" has no text but still counts, which makes three entries out of
    // four lines.
    lifitx(30, "VQ", 1);
    EXPECT_EQ(fvoca.count, 3);
    // The file has the key as "aaa" in third place. It comes out upper-cased, padded to 12
    // characters and first, so lifitx leaves the table ready for lookups.
    EXPECT_EQ(vocab.keys(1), "AAA         ");
    EXPECT_EQ(first_line("AAA"), "partagee");
    EXPECT_EQ(first_line("ETUDDEFAUT"), "etude locale");
}

// ---------------------------------------------------------------------------
// Lookups of the built-in table.

struct GroupCase {
    const char *code;
    const char *key;
    int32_t nlines;
    int32_t maxlen;
    std::vector<std::string> expected;
};
class VocabularyGroups : public Vocabulary, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(VocabularyGroups, ReturnTheirLinesInKeyOrder) {
    const GroupCase &c = GetParam();
    lifit2(c.code);
    // The lines are made exactly maxlen wide. Narrower ones would bring the undersized warning and
    // spoil the empty listing expected below.
    Result r = lookup(c.key, c.maxlen, c.nlines, c.maxlen);
    ASSERT_EQ(r.lines.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(trimmed(r.lines[i]), c.expected[i]) << i;
    EXPECT_EQ(listing(), "") << "a complete group writes no warning";
}

// Asking for fewer lines than a group has is accepted silently: "MSGERR704" has two entries, and
// the English case takes just the first. The two equal "BAOSCLK" lines come from a repeated key,
// not from one text copied twice.
INSTANTIATE_TEST_SUITE_P(
    Builtin, VocabularyGroups,
    ::testing::Values(
        GroupCase{"FR", "CALENDMOIS", 12, 5,
                  {"JANV.", "FEVR.", "MARS", "AVRIL", "MAI", "JUIN", "JUIL.", "AOUT", "SEPT.", "OCT.", "NOV.", "DEC."}},
        GroupCase{"FR", "CARTOUFIN1", 6, 30,
                  {"Installation", "Machine", "Systeme d'exploitation", "Programme", "Version", "Date"}},
        GroupCase{"EN", "CARTOUFIN2", 3, 40,
                  {"Computation time       (T CPU)", "Total residence time   (T RES)", "T CPU / T RES ratio"}},
        GroupCase{"EN", "TYPEMATRIC", 12, 40,
                  {"stiffness matrix K", "factorised matrix", "mass matric      M", "damping matrix   C",
                   "Combining  K - VD*Kg", "Geom. stiffness matrix Kg", "Complex matrix", "Real part of matrix",
                   "Imaginary part of matrix", "Right hand matrix", "Integer factors matrix", "Real factors matrix"}},
        GroupCase{"FR", "LEG1IMCONV", 7, 60,
                  {"ITER   : Numero de l'iteration, selon le type", "ITGL   : Iteration globale",
                   "ITRG   : Iteration de rigidite", "ITFO   : Iteration de force",
                   "RATIO1 : Tolerance relative sur la solution", "RATIO2 : Tolerance relative sur le residu",
                   "RATIO3 : Tolerance relative sur le travail"}},
        GroupCase{"EN", "IMPMETHODE", 5, 40,
                  {"INITIAL STRESS METHOD", "TANGENT STIFFNESS METHOD", "MIXED STIFFNESS METHOD", "ARC-LENGTH METHOD",
                   "SECANT METHOD"}},
        GroupCase{"FR", "LECCHYDINI", 2, 80,
                  {"LECTURE des CHARGES HYDRAULIQUES INITIALES sur le fichier",
                   "CHARGES HYDRAULIQUES INITIALES LUES DANS LE JEU DE DONNEES"}},
        GroupCase{"FR", "MSGERR704", 2, 60,
                  {"Vecteurs initiaux probablement mal adaptes", "===> Relancer en diminuant NSE"}},
        GroupCase{"EN", "MSGERR704", 1, 60, {"proabbly initial vector not appropriate"}},
        GroupCase{"EN", "MSGERR308", 1, 60, {"The NCG parameter is too small"}},
        GroupCase{"FR", "BAOSCLK", 2, 48,
                  {"Coefficient Ko                              (Ko)", "Coefficient Ko                              (Ko)"}}));

TEST_F(Vocabulary, EveryLineGroupComesBackWhole) {
    // Members of each group in key order, equal keys in storing order.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> groups;
    for (const auto &e : builtin_vocabulary()) {
        std::string key = e.key;
        // Padding to the stored width makes this order agree with the table's. The stem then
        // carries blanks for short keys, such as "BAOSCLK" followed by three, so these lookups
        // also show that trailing blanks in a key do no harm.
        key.resize(12, ' ');
        groups[key.substr(0, 10)].emplace_back(key, e.french);
    }
    lifit2("FR");
    int checked = 0;
    for (auto &[stem, members] : groups) {
        if (members.size() < 2) continue;
        // Only the keys are compared, so a stable sort is needed to keep equal keys in storing
        // order, as the table does.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        const auto n = static_cast<int32_t>(members.size());
        Result r = lookup(stem, 128, n, 128);
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(trimmed(r.lines[i]), members[i].second) << stem << " line " << i + 1;
        ++checked;
    }
    // Must agree with the number of groups counted in RepeatedKeysAndLineGroupsAreTheListedOnes.
    // It also shows that the loop did not skip its work.
    EXPECT_EQ(checked, 47);
    EXPECT_EQ(listing(), "");
}

// Keys looked up alone by their full key, and keys that only match a stem.
struct FullKeyCase {
    const char *key;
    const char *text; // English
};
class VocabularyFullKeys : public Vocabulary, public ::testing::WithParamInterface<FullKeyCase> {};

TEST_P(VocabularyFullKeys, ReachTheExpectedEntry) {
    // English is needed because the expected texts are the English ones.
    lifit2("EN");
    EXPECT_EQ(first_line(GetParam().key), GetParam().text);
}

// An 11-character key that is in the table reaches its own entry, even if its stem is a key too:
// "LECCHYDINI0" gives the datafile text and "LECCHYDINI" the file text. Otherwise the first 10
// characters decide, so "ANGLEOD1OX2" gives the text of "ANGLEOD1OX".
INSTANTIATE_TEST_SUITE_P(
    Builtin, VocabularyFullKeys,
    ::testing::Values(FullKeyCase{"LECCHYDINI0", "READING INITIAL HYDRAULIC HEADS IN THE DATAFILE"},
                      FullKeyCase{"LECCHYDACT0", "READING CURRENT HYDRAULIC HEADS IN THE DATAFILE"},
                      FullKeyCase{"BAOCRT20CH3", "ORIENTED WITH 3D CONICAL CHEVRON SHAPED CRACKS"},
                      FullKeyCase{"BAOCRT20CHA", "Angle between er / plane tangent to the cracks"},
                      FullKeyCase{"LECCHYDINI", "READING INITIAL HYDRAULIC HEADS from file"},
                      FullKeyCase{"BAOCRT20CH2", "ORIENTED WITH CONICAL CHEVRON SHAPED CRACKS"},
                      // these print their stem's text
                      FullKeyCase{"ANGLEOD1OX2", "Angle of direction 1 with OX              (TETA)"},
                      FullKeyCase{"ANGLEOXOX12", "Angle between OX and the new axis OX1     (TETA)"},
                      FullKeyCase{"ANGLEOX1D22", "Angle between OX1 and direction 2          (PHI)"},
                      FullKeyCase{"TITRFAM435B", "FRICTION BAR ELEMENTS"},
                      FullKeyCase{"CARTOUFIN103", "Installation"},
                      FullKeyCase{"TITRNOEUD ", " NODE"}));

// ---------------------------------------------------------------------------
// The warnings.

TEST_F(Vocabulary, MissingKeyLeavesXAndWarnsOnListingAndScreen) {
    lifit2("FR");
    Result r = lookup("NOSUCHKEY", 4, 1, 8, 'q');
    EXPECT_EQ(r.lines[0], "XXXXqqqq");
    // For a missing key the reported length is maxlen, the number of X written, and not 0. A
    // caller cannot detect the miss from the length.
    EXPECT_EQ(r.lmax, 4);
    const std::string warning = "*** VOCA , code \"NOSUCHKEY\" : Pas de chaine - No chain ! ***\n";
    EXPECT_EQ(listing(), warning);
    EXPECT_EQ(screen(), warning);
}

TEST_F(Vocabulary, EmptyTableFindsNothing) {
    // Nothing is stored before this lookup; the zero count set in SetUp is the whole point of the
    // test.
    Result r = lookup("ETUDDEFAUT", 3, 1, 3);
    EXPECT_EQ(r.lines[0], "XXX");
    EXPECT_NE(screen().find("No chain"), std::string::npos);
}

TEST_F(Vocabulary, AnomaliesWarnOnTheListingOnly) {
    // "PAIREDELI0" is the stem of a group of two lines under its 10-character stem.
    store({{"PAIREDELI01", "un", "one"}, {"PAIREDELI02", "deux", "two"}, {"LONG", std::string(30, 'a'), "x"}});
    struct Case {
        const char *what;
        std::string key;
        int32_t maxlen, nlines, width;
        std::vector<std::string> lines;
        int32_t lmax;
        std::string warning;
    };
    // The texts are the French ones, since store is called with its default code. In the first
    // case the lines are 5 wide but maxlen is 10, which brings the warning although "un" fits. In
    // the second, the group has two lines for three asked, so the third is filled with X. The last
    // two cases must stay silent.
    const std::vector<Case> cases = {
        {"undersized lines", "PAIREDELI0", 10, 1, 5, {"un   "}, 2,
         "*** VOCA , code \"PAIREDELI0\" : Chaine sous-dimensionnee - Undersized chain ! ***\n"},
        {"fewer lines than asked", "PAIREDELI0", 4, 3, 4, {"un  ", "deux", "XXXX"}, 4,
         "*** VOCA , code \"PAIREDELI0\" : moins de lignes que demande - less lines than expected ! ***\n"},
        {"truncated text", "LONG", 12, 1, 12, {std::string(12, 'a')}, 12,
         "*** VOCA , code \"LONG\" : chaine tronquee - truncated chain ! ***\n"},
        {"no line asked gives one", "PAIREDELI0", 4, 0, 4, {"un  "}, 2, ""},
        {"fewer lines asked than the group has", "PAIREDELI0", 4, 1, 4, {"un  "}, 2, ""},
    };
    // The listing keeps the warnings of earlier cases, so the expected text is built up the same
    // way. A silent case adds an empty string and thereby proves that nothing was written.
    std::string expected_listing;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = lookup(c.key, c.maxlen, c.nlines, c.width);
        r.lines.resize(c.lines.size());
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.lmax, c.lmax);
        expected_listing += c.warning;
        EXPECT_EQ(listing(), expected_listing);
    }
    // Unlike a missing key, these anomalies leave no trace on the screen.
    EXPECT_EQ(screen(), "");
}

TEST_F(Vocabulary, NeverWritesPastTheCallersLines) {
    store({{"TROISLIGN01", "a", "a"}, {"TROISLIGN02", "b", "b"}, {"TROISLIGN03", "c", "c"}});
    // Three lines asked for, room for two.
    Result r = lookup("TROISLIGN0", 1, 3, 1, ' ', 2);
    // The third entry has nowhere to go. vocabu must stop at the array's own size even though
    // nlines says 3.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------------------
// Every key that the sources look up is in the table (by its first 10
// characters, as the lookup matches).  The key-taking routines are vocabu, the
// display routines, and every helper whose first parameter is named `key`.

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier that ends just before position `end` (blanks skipped).
std::string identifier_before(const std::string &text, std::size_t end) {
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::size_t begin = end;
    while (begin > 0 && word_char(text[begin - 1])) --begin;
    // Empty when no identifier character comes before the position, as for the second parenthesis
    // of "((". Callers drop such empty names.
    return text.substr(begin, end - begin);
}

// Returns at most text.size(), which keeps the compare calls that follow valid:
// std::string::compare throws only for a position beyond the size.
std::size_t skip_blanks(const std::string &text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// Names of the functions and lambdas whose first parameter is a string named
// key: "name(std::string_view key", "name(const std::string &key",
// "name = [](std::string_view key".
std::set<std::string> key_helpers(const std::string &text) {
    std::set<std::string> names;
    // Every opening parenthesis is tried in turn, nested ones included. Those not followed by a
    // string parameter called key are passed over.
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        std::size_t at = skip_blanks(text, open + 1);
        if (text.compare(at, 6, "const ") == 0) at = skip_blanks(text, at + 6);
        if (text.compare(at, 11, "std::string") != 0) continue;
        at += 11;
        if (text.compare(at, 5, "_view") == 0) at += 5;
        at = skip_blanks(text, at);
        if (at < text.size() && text[at] == '&') at = skip_blanks(text, at + 1);
        // The character after "key" must end the word, so a parameter named "keys" or "key_form"
        // does not count.
        if (text.compare(at, 3, "key") != 0 || (at + 3 < text.size() && word_char(text[at + 3]))) continue;
        std::size_t before = open;
        while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
        if (before > 0 && text[before - 1] == ']') { // a lambda: name = [...](
            // Steps back over the capture list to reach the name. In "find = [&](const std::string
            // &key" the search goes from ']' to '[', then to '=', and the identifier before that
            // is "find".
            const std::size_t capture = text.rfind('[', before - 1);
            if (capture == std::string::npos) continue;
            std::size_t eq = capture;
            while (eq > 0 && std::isspace(static_cast<unsigned char>(text[eq - 1]))) --eq;
            // A lambda passed straight as an argument has no '=' before it and so no name to
            // search for.
            if (eq == 0 || text[eq - 1] != '=') continue;
            before = eq - 1;
        }
        const std::string name = identifier_before(text, before);
        if (!name.empty()) names.insert(name);
    }
    return names;
}

// Every call name("literal" in the text: (name, literal).
std::vector<std::pair<std::string, std::string>> literal_calls(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> calls;
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        const std::size_t quote = skip_blanks(text, open + 1);
        // Only a literal as the first argument counts. A call such as vocabu(key, ...) with a
        // variable is left out, as its value cannot be read from the text.
        if (quote >= text.size() || text[quote] != '"') continue;
        const std::size_t close = text.find('"', quote + 1);
        if (close == std::string::npos) break;
        const std::string name = identifier_before(text, open);
        // An attribute's argument (__attribute__((section("..."))) is no call.
        const std::size_t name_at = text.rfind(name, open);
        // The compared prefix is 15 characters long, which is why the name must start at position
        // 15 or later; otherwise the subtraction would wrap around.
        if (name_at >= 15 && text.compare(name_at - 15, 15, "__attribute__((") == 0) continue;
        if (!name.empty()) calls.emplace_back(name, text.substr(quote + 1, close - quote - 1));
    }
    return calls;
}

TEST(VocabularySources, EveryKeyLookedUpExists) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(VORAN_TEST_DATA).parent_path();
    std::set<std::string> stems;
    for (const auto &e : builtin_vocabulary()) stems.insert(std::string(e.key).substr(0, 10));

    std::vector<std::pair<fs::path, std::string>> sources;
    for (const char *folder : {"app", "kernel", "fe", "model", "families", "laws", "solvers", "output", "modules",
                               "boundary", "estimator"}) {
        // A folder may be absent; the iterator would throw on it.
        if (!fs::exists(root / folder)) continue;
        for (const auto &entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".hpp") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            sources.emplace_back(entry.path(), text.str());
        }
    }
    // Without this a wrong root directory would find no file, and the test would have nothing to
    // check.
    ASSERT_FALSE(sources.empty());

    std::set<std::string> routines = {"vocabu", "aftitr", "aftiva", "afvali", "afvalr", "aftimo", "afnume",
                                      "afmesg", "aftich", "afnomf", "afcomp", "afmult", "afqcq",  "afblma"};
    // Names are collected from all the sources before any call is examined, because a helper
    // defined in one file may be called in another.
    for (const auto &source : sources) {
        for (const std::string &name : key_helpers(source.second))
            if (name != "liconf" && name != "valid_key") routines.insert(name);
    }

    int looked_up = 0;
    for (const auto &[path, text] : sources) {
        for (const auto &[name, literal] : literal_calls(text)) {
            if (!routines.count(name)) continue;
            // Literals may be padded with blanks, which the stems from the table do not have. Only
            // the first 10 characters are compared, so "CARTOUFIN103" passes on the stem
            // "CARTOUFIN1".
            const std::string key = trimmed(literal);
            ++looked_up;
            EXPECT_TRUE(stems.count(key.substr(0, 10)))
                << path.lexically_relative(root).string() << ": " << name << "(\"" << key
                << "\") is not in the vocabulary";
        }
    }
    // Guards against a scan that recognises no call at all and would otherwise pass without
    // checking a key.
    EXPECT_GT(looked_up, 0);
}

} // namespace
} // namespace voran
