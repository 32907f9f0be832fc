// Component counts of the dataset titles, from "datasets.dat" in the current
// directory: a section "[title]" and, after it, a line "Contents=" with the
// component names separated by "," and ended by ";" or the end of the line.
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "tabout/tabout.hpp"

#include <algorithm>

namespace voran::tabout {
namespace {

constexpr std::size_t LINE_WIDTH = 200;

std::string fit(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

[[noreturn]] void fail(std::string_view key) {
    io_close(DATASETS_UNIT);
    afmesg(key, 3);
    sortie();
    tabout_stop();
}

} // namespace

void listcm(std::string_view list, int32_t &count) {
    count = 0;
    int32_t length = 0;
    longu(list, length);
    for (int32_t i = 1; i <= length; ++i) {
        const char ch = list[static_cast<std::size_t>(i - 1)];
        if (ch == ',' || ch == ';') {
            ++count; // the name before the separator, empty or not
            if (ch == ';') return;
        } else if (i == length) {
            ++count;
        }
    }
}

void compds2(std::string_view title, int32_t &count) {
    IoOpenSpec spec;
    spec.name = DATASETS_FILE;
    spec.status = IoStatus::Old;
    if (io_open(DATASETS_UNIT, spec) != IO_OK) {
        afmesg("ERREUR_FICHIER_DATASETS", 3);
        sortie();
        tabout_stop();
    }
    int32_t wanted_length = 0;
    longu(title, wanted_length);
    const std::string_view wanted = title.substr(0, static_cast<std::size_t>(wanted_length));

    std::string record;
    bool found = false;
    while (!found) {
        if (io_read_line(DATASETS_UNIT, record) != IO_OK) {
            io_close(DATASETS_UNIT);
            afmesg("DATASET_NON_TROUVE", 3);
            lwrite(files.screen, fit(title, 50));
            sortie();
            tabout_stop();
        }
        const std::string line = fit(record, LINE_WIDTH);
        int32_t l = 0;
        longu(line, l);
        // "[" in column 1 and "]" as the last non-blank character; the title
        // is what lies between, compared without its trailing blanks.
        if (line[0] == '[' && l >= 2 && line[static_cast<std::size_t>(l - 1)] == ']') {
            std::string_view section = std::string_view(line).substr(1, static_cast<std::size_t>(l - 2));
            while (!section.empty() && section.back() == ' ') section.remove_suffix(1);
            found = section == wanted;
        }
    }
    for (;;) {
        if (io_read_line(DATASETS_UNIT, record) != IO_OK) fail("COMPOSANTES_DATASET_INTROUVABLES");
        const std::string line = fit(record, LINE_WIDTH);
        if (line.compare(0, 9, "Contents=") != 0) continue;
        listcm(fit(std::string_view(line).substr(9), LINE_WIDTH), count);
        io_close(DATASETS_UNIT);
        return;
    }
}

} // namespace voran::tabout
