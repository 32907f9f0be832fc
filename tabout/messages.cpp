// TABOUT's own bilingual message table and the five layouts of a message on
// the screen; the start and end banners.
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "tabout/tabout.hpp"

#include <algorithm>

namespace voran::tabout {
namespace {

// Cuts or pads to exactly 60 characters; the substr and replace calls in afmesg rely on that
// width.
std::string pad60(std::string_view s) {
    std::string out(s.substr(0, std::min(s.size(), MESSAGE_WIDTH)));
    out.resize(MESSAGE_WIDTH, ' ');
    return out;
}

// Only trailing blanks go, so the leading blank of " TABOUT" survives and counts in its length.
std::string_view trimmed(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// "Version 1.0.15", then the date ending in column 49.
std::string version_text(std::string_view date) {
    std::string v = pad60("Version 1.0.15");
    // "Juil 2021" has 9 characters, so it goes in at index 40 and fills columns 41 to 49.
    // Replacing as many characters as are inserted keeps the width at 60.
    v.replace(49 - date.size(), date.size(), date);
    return v;
}

struct Entry {
    const char *key;
    std::string french;
    std::string english;
};

} // namespace

// Must run before the first afmesg, which otherwise finds no key and shows the key itself. The
// entries must not outnumber MESSAGE_SLOTS.
void fmvoca(std::string_view language_code) {
    const Entry entries[] = {
        {"BLANC", "", ""},
        {"TABOUT", " TABOUT", " TABOUT"},
        {"VORAN-GRMT", " VORAN-GRMT", " VORAN-GRMT"},
        {"FORMAT_RSV4", "FORMATAGE D'UN FICHIER DE RESULTATS TYPE \".rsv4\"",
         "FORMATTING BINARY RESULT FILE OF TYPE \".rsv4\""},
        {"VERSION", version_text("Juil 2021"), version_text("Jul 2021")},
        {"START", "DEBUT DE TABOUT", "STARTING TABOUT"},
        {"FIN", "SORTIE DE TABOUT", "END OF TABOUT"},
        {"QNDECI", "Nombre de decimales (3 a 8) .......:", "Number of decimal places (3 to 8)..:"},
        {"QNETUD", "Nom de l'etude ....................:", "Name of the study .................:"},
        {"QNMODL", "Nom du modele .....................:", "Name of the model .................:"},
        {"QNEXT", "Extension (rsv4) ..................:", "Extension (rsv4) ..................:"},
        {"OUV_FIC", "Ouverture du fichier", "Opening file"},
        {"K(1)NONCONF", "En tete non conforme K(1)=", "Header: unexpected value of K(1)="},
        {"PB_LEC_KPROP", "Probleme lecture table KPROP", "A fatal error occured when reading table KPROP"},
        {"PB_LEC_VPROP", "Probleme lecture table VPROP", "A fatal error occured when reading table VPROP"},
        {"PB_LEC_VPROC", "Probleme lecture table Otherproperties", "Fatal error / reading table Otherproperties"},
        {"TABLEINCONNUE", "Type de table inconnu C(1)=", "Unrecognized table type C(1)="},
    };
    const std::string blank(MESSAGE_WIDTH, ' ');
    message_table.keys.fill(blank);
    message_table.french.fill(blank);
    message_table.english.fill(blank);
    std::size_t slot = 0;
    for (const Entry &e : entries) {
        message_table.keys[slot] = pad60(e.key);
        message_table.french[slot] = pad60(e.french);
        message_table.english[slot] = pad60(e.english);
        ++slot;
    }
    language = std::string(language_code);
    // This copies the chosen column, so a later change to message_table shows only after another
    // call.
    current_texts = language_code == "EN" ? message_table.english : message_table.french;
}

void longu(std::string_view text, int32_t &n) {
    const std::size_t len = trimmed(text).size();
    n = static_cast<int32_t>(std::min<std::size_t>(len, INT32_MAX));
}

// A key missing from the table is shown as "MESG = " and the key, which is how untranslated errors
// such as FIN_DES_REPONSES_CLAVIER reach the screen.
void afmesg(std::string_view key, int32_t mode) {
    std::string message = pad60(std::string("MESG = ") + std::string(key));
    const std::string_view wanted = trimmed(key);
    for (int slot = 0; slot < MESSAGE_SLOTS; ++slot) {
        // The first match wins, so a second entry with the same key would never be shown.
        if (trimmed(message_table.keys[slot]) == wanted) {
            message = current_texts[slot];
            break;
        }
    }
    int32_t length = 0;
    longu(message, length);
    const std::string rule = std::string(56, '=') + "    ";
    const int32_t screen = files.screen;

    // Modes 4 and 5 centre the message in columns 2 to 55 of a 60-column line.
    auto centred = [&](std::string line, bool blank_after) {
        // For " VORAN-GRMT", length 11 gives p = 23 and the text fills indexes 23 to 33. Longer
        // texts are cut so that p + l stays at most 56, inside the 60 characters.
        int32_t p = (56 - length) / 2 + 1;
        if (p <= 0) p = 1;
        int32_t l = length;
        if (l + p > 56) l = 56 - p;
        line.replace(static_cast<std::size_t>(p), static_cast<std::size_t>(l), message, 0, static_cast<std::size_t>(l));
        // Separates the text from the rule that follows. An empty message skips this, which leaves
        // the rule unbroken.
        if (blank_after && l != 0) line[static_cast<std::size_t>(p + l)] = ' ';
        return line;
    };

    switch (mode) {
    case 1: {
        // The rule is as long as the message: 15 signs for "DEBUT DE TABOUT".
        const std::string part = rule.substr(0, static_cast<std::size_t>(length));
        fwrite(screen, "(1X,A)", part);
        fwrite(screen, "(1X,A)", message);
        fwrite(screen, "(1X,A)", part);
        fwrite(screen, "(1X,A)", std::string(""));
        break;
    }
    case 2:
        // The padding is dropped and one blank put back, so that what follows on the open line
        // stands just after the prompt.
        fwrite(screen, "(5x,A,$)", message.substr(0, static_cast<std::size_t>(length)) + " ");
        break;
    case 3:
        fwrite(screen, "(5x,A)", message);
        break;
    case 4: {
        std::string frame(MESSAGE_WIDTH, ' ');
        frame[0] = '=';
        frame[55] = '=';
        fwrite(screen, "(15x,A)", centred(frame, false));
        break;
    }
    case 5:
        fwrite(screen, "(15x,A)", centred(rule, true));
        break;
    default:
        break;
    }
}

// The two mode 5 calls draw the top and bottom edges of the box, and the mode 4 calls its sides.
// BLANC has an empty text, so it gives blank lines, empty framed lines and the plain bottom rule.
void entete() {
    afmesg("BLANC", 3);
    afmesg("BLANC", 3);
    afmesg("VORAN-GRMT", 5);
    afmesg("BLANC", 4);
    afmesg("TABOUT", 4);
    afmesg("BLANC", 4);
    afmesg("BLANC", 4);
    afmesg("FORMAT_RSV4", 4);
    afmesg("BLANC", 4);
    afmesg("VERSION", 4);
    afmesg("BLANC", 5);
    afmesg("BLANC", 3);
    afmesg("BLANC", 3);
    afmesg("START", 1);
}

// Only prints the end banner and returns; a caller that must end the run calls tabout_stop next.
void sortie() {
    afmesg("BLANC", 3);
    afmesg("FIN", 1);
}

// The exception unwinds to tabout_program, which closes the files and returns the status.
void tabout_stop() { throw RunStop{STOP_STATUS}; }

} // namespace voran::tabout
