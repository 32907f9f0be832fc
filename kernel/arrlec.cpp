/*
 * Reports a data record that could not be read and then ends the run. The flag chooses the end of
 * the report: an end-of-file line, the last records read back from the data unit, or neither.
 * Headings are looked up in the vocabulary by key, while the module, option and label come from
 * the caller.
 */
#include "kernel/arrlec.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"

#include <string>

namespace voran {

namespace {

constexpr int32_t kLabelColumn = 7;

// The text comes back at its full 128 characters with the useful length apart, so the caller has
// to cut it.
std::string vocabulary_line(std::string_view key, int32_t &length) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    vocabu(key, lines, 128, length, 1);
    return lines(1);
}

} // namespace

[[noreturn]] void arrlec(std::string_view module, std::string_view option, int32_t group, int32_t flag,
                         std::string_view label, int32_t screen_unit, int32_t listing_unit, int32_t data_unit) {
    if (flag == 0 || flag == 1 || flag == 2) {
        // The frame: a rule of 60 '=' and the same rule with the stop banner
        // centred in it.
        const std::string rule = std::string(6, ' ') + std::string(60, '=');
        int32_t l = 0;
        const std::string banner = vocabulary_line("ARRETPROGR", l);
        // The title keeps the 66 columns of the rule. With l = 20, k is 23: 23 columns of rule, a
        // blank, the banner, a blank, then the rule again from offset 45, which is 21 more
        // columns.
        const int32_t k = (64 - l) / 2 + 1;
        std::string title = rule.substr(0, static_cast<std::size_t>(k)) + " " + banner.substr(0, l) + " ";
        if (l + k + 3 <= 66) title += rule.substr(static_cast<std::size_t>(l + k + 2));

        wlig("l+e", " ");
        wlig("l+e", " ");
        wlig("l+e", rule);
        wlig("l+e", title);
        wlig("l+e", " ");
        afqcq("ERRARRLEC", " ", " ", kLabelColumn);
        wlig("l+e", " ");

        const std::string module_line = " " + std::string("     MODULE : ") + fixed(module, 4);
        fwrite(listing_unit, "(A)", std::string(trim_right(module_line)));
        fwrite(screen_unit, "(A)", std::string(trim_right(module_line)));

        // At four characters, a blank or "PROP" option falls through to the group number, shown
        // for ELEM only; a blank option also needs flag 2.
        const std::string option4 = fixed(option, 4);
        if (trim_right(option4).size() > 0 && option4 != "PROP") {
            afqcq("PARAMSOPT", fixed(option4, 10), " ", kLabelColumn);
        } else if (fixed(module, 4) == "ELEM" && (option4 == "PROP" || flag == 2)) {
            afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", kLabelColumn);
        }

        const std::string label_text(trim_right(label));
        wlig("l+e", " ");
        afqcq("PARAMUNREC", label_text, " ", kLabelColumn);

        if (flag == 0) {
            afqcq("ARRLECFINF", label_text, " ", kLabelColumn);
        } else if (flag == 1) {
            // The record at which reading stopped and the two before it.
            for (int i = 0; i < 3; ++i) io_backspace(data_unit);
            std::string records[3];
            for (auto &record : records) {
                record = std::string(256, ' ');
                // A failed read blanks its record, so only the prefix is printed for it.
                if (fread(data_unit, "(A256)", record) != IO_OK) record = std::string(256, ' ');
            }
            wlig("l+e", " ");
            afqcq("DERLIGLUES", " ", " ", kLabelColumn);
            const char *prefixes[3] = {"      >>", "      >>", "      >>>>"};
            for (int32_t unit : {listing_unit, screen_unit})
                for (int i = 0; i < 3; ++i)
                    fwrite(unit, "(A)", " " + std::string(prefixes[i]) + std::string(trim_right(records[i])));
        }
        wlig("l+e", rule);
        wlig("l+e", " ");
    }
    // Reached whatever the flag, so an unlisted value still stops with 1000.
    stop_at_once({}, 1000);
}

} // namespace voran
