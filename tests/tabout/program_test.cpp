/*
 * Runs the whole program through its keyboard dialogue: three answers give the study, the model
 * and the extension, from which the names of the results file and of the ".tabo" text file are
 * built. Most tests first write a results file holding just a file header, which yields 19 text
 * lines, then type the answers and look at the screen, the exit status and the files left behind.
 */
#include "tests/tabout/tabout_fixture.hpp"

namespace voran::testing {
namespace {

using Program = TaboutSandbox;

TEST_F(Program, DialogueNamesBothFiles) {
    {
        // The inner block matters: the writer's destructor closes the file before the program
        // opens it.
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
    }
    type("mur\ncalc\nrsv4\n");
    EXPECT_EQ(tabout::tabout_program(), 0);
    const std::string s = screen();
    // The prompts follow each other directly because typed answers are not echoed to the string
    // stream.
    EXPECT_NE(s.find("     Nom de l'etude ....................: \n"
                     "     Nom du modele .....................: \n"
                     "     Extension (rsv4) ..................: \n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("     Ouverture du fichier  mur_calc.rsv4" + std::string(35, ' ') + "(          10 )\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("     Ouverture du fichier  mur_calc.tabo" + std::string(35, ' ') + "(          11 )\n"),
              std::string::npos)
        << s;
    EXPECT_EQ(lines_of(read_file("mur_calc.tabo")).size(), 19u);
    // Start banner first, end banner last.
    EXPECT_LT(s.find("DEBUT DE TABOUT"), s.find("Nom de l'etude"));
    EXPECT_GT(s.rfind("SORTIE DE TABOUT"), s.find("ienrg"));
}

// How the answers become file names: the first 20 (4) characters, leading
// and trailing blanks dropped, inner blanks kept, the case as typed.
TEST_F(Program, AnswersToFileNames) {
    // The 23 letters a to w are cut after t, the 20th. An empty extension still leaves the dot, as
    // in "mur_calc.", and the text file gets ".tabo" whatever extension was typed.
    struct Case {
        std::string answers;
        std::string results;
        std::string text;
    } cases[] = {
        {"mur\ncalc\nrsv4\n", "mur_calc.rsv4", "mur_calc.tabo"},
        {"  mur\ncalc  \nrsv4\n", "mur_calc.rsv4", "mur_calc.tabo"},
        {"m r\ncalc\nrsv4xyz\n", "m r_calc.rsv4", "m r_calc.tabo"},
        {"mur\nabcdefghijklmnopqrstuvw\nrsv4\n", "mur_abcdefghijklmnopqrst.rsv4", "mur_abcdefghijklmnopqrst.tabo"},
        {"\ncalc\nRSV4\n", "_calc.RSV4", "_calc.tabo"},
        {"mur\ncalc\n\n", "mur_calc.", "mur_calc.tabo"},
    };
    for (const Case &c : cases) {
        {
            RsvWriter w(c.results);
            w.file_header("LINE");
        }
        type(c.answers);
        EXPECT_EQ(tabout::tabout_program(), 0) << c.results;
        EXPECT_EQ(lines_of(read_file(c.text)).size(), 19u) << c.results;
        // The first two cases use the same names, so files left over from one could let the next
        // pass wrongly.
        std::filesystem::remove(dir() / c.results);
        std::filesystem::remove(dir() / c.text);
    }
}

TEST_F(Program, MistypedResultsFileIsReportedNotCreated) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
    }
    type("mur\ncalc\nRSV4\n");
    EXPECT_EQ(tabout::tabout_program(), tabout::STOP_STATUS);
    // A failed open must leave neither file behind: no empty results file under the mistyped name,
    // and no text file.
    EXPECT_FALSE(exists("mur_calc.RSV4"));
    EXPECT_FALSE(exists("mur_calc.tabo"));
    const std::string s = screen();
    EXPECT_NE(s.find("     MESG = FICHIER_RESULTATS_INTROUVABLE"), std::string::npos) << s;
    EXPECT_NE(s.find("SORTIE DE TABOUT"), std::string::npos);
}

TEST_F(Program, KeyboardAtItsEndStops) {
    // The second question meets the end of the input, so the run stops before any file name is
    // complete.
    type("mur\n");
    EXPECT_EQ(tabout::tabout_program(), tabout::STOP_STATUS);
    EXPECT_NE(screen().find("     MESG = FIN_DES_REPONSES_CLAVIER"), std::string::npos);
    EXPECT_NE(screen().find("SORTIE DE TABOUT"), std::string::npos);
    EXPECT_FALSE(exists("mur_.tabo"));
}

TEST_F(Program, OldTextFileIsReplaced) {
    {
        RsvWriter w("mur_calc.rsv4");
        w.file_header("LINE");
    }
    write_file("mur_calc.tabo", std::string(5000, 'x') + "\n");
    type("mur\ncalc\nrsv4\n");
    EXPECT_EQ(tabout::tabout_program(), 0);
    const std::string text = read_file("mur_calc.tabo");
    // The header's own "version text" holds an x, but that field is written as "VORAN solver", so
    // an x here could only come from the old contents.
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_EQ(lines_of(text).size(), 19u);
}

} // namespace
} // namespace voran::testing
