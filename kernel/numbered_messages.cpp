/*
 * Prints the framed texts of the numbered errors, taken from the vocabulary, and ends the run with
 * the message number as its code. Most routines build their lines with MessageLine, print them on
 * listing and screen, then go through stop, which calls gsterr and throws RunStop. msg100 and the
 * equation notes return to their caller instead, and the notes go to the listing only. Both
 * translate equation numbers into node and degree of freedom through equation_places, which reads
 * the model's numbering tables. The notes also share a record of the equations already named,
 * which the module loop clears before each module.
 */
#include "kernel/numbered_messages.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbers.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

namespace voran {

namespace {

// A text argument is used up to its last non-blank character.
std::string significant(std::string_view text) { return std::string(trim_right(text)); }

std::string voc(std::string_view key) { return message_text(key); }
// The default width of 12 holds any 32-bit integer, sign included.
std::string num(int32_t value) { return integer_text(value); }

// Closing line of the data errors.
void print_data_error() { print_message("      " + voc("ERREURDONN")); }

// Every member but msg100 and msg305 ends the same way.
[[noreturn]] void stop(std::string_view routine, int32_t number) {
    // Mode 1 makes gsterr delete the direct-access results file while closing the units.
    gsterr(routine, number, 1);
    // gsterr returns only for code 0 with mode 0 and is not declared noreturn; the throw keeps the
    // promise of this function's own noreturn.
    throw RunStop{exit_status_for_code(number)};
}

} // namespace

// Reports the pivot and returns, so the caller decides whether the run goes on. The values line up
// because each "= " is placed at column 32, whatever the length of the vocabulary text.
void msg100(double pivot, int32_t equation) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR100A")) << " ****");
    print_empty_line();
    print_message(MessageLine("      " + voc("VALEURPIV")).place(32, "= " + fformat1("(E12.5)", pivot)));
    print_message(MessageLine("      " + voc("NEQUATION")).place(32, "= " + fformat1("(I12)", equation)));
    // equation_places returns as many pairs as it is given equations, so front() exists here. Node
    // 0 means that the equation could not be placed, and the two location lines are then left out.
    const auto [node, dof] = equation_places({equation}).front();
    if (node == 0) return;
    print_message(MessageLine("      " + voc("NOEUDPIVOT")).place(32, "= " + fformat1("(I12)", node)));
    print_message(MessageLine("      " + voc("DDLPIVOT")).place(32, "= " + fformat1("(I12)", dof)));
}

// Returns one (node, local degree of freedom) pair per requested equation, in the order of the
// request, duplicates included. A pair stays (0, 0) when the tables are not allocated, when no
// degree of freedom carries the equation, or when several do. A single pass over kneq serves all
// the requests, each entry being looked up by binary search in the sorted list.
std::vector<std::pair<int32_t, int32_t>> equation_places(const std::vector<int32_t> &equations) {
    std::vector<std::pair<int32_t, int32_t>> places(equations.size(), {0, 0});
    const auto &kneq = model::kneq;
    const auto &kdlnc = model::kdlnc;
    if (!kneq.allocated() || !kdlnc.allocated() || kdlnc.size() < 1 || equations.empty()) return places;
    // The requested equations in order, each with the degree of freedom
    // numbered so (-1 when two are).
    std::vector<std::pair<int32_t, int32_t>> wanted; // equation, dof
    wanted.reserve(equations.size());
    for (int32_t e : equations) wanted.emplace_back(e, 0);
    // The binary searches below need this order; it also puts repeated requests side by side, so
    // that one loop marks them all.
    std::sort(wanted.begin(), wanted.end());
    // The last word of kdlnc is the total of the degrees of freedom, so entries of kneq past it
    // belong to no node.
    const int64_t ndlt = std::min<int64_t>(kneq.upper(), kdlnc(kdlnc.upper()));
    for (int64_t d = std::max<int64_t>(1, kneq.lower()); d <= ndlt; ++d) {
        const int32_t e = kneq(d);
        if (e <= 0) continue;
        // INT32_MIN sorts before any mark held in the second member, so the search lands on the
        // first entry of equation e even after its mark has changed from 0 to a number or to -1.
        auto it = std::lower_bound(wanted.begin(), wanted.end(), std::pair<int32_t, int32_t>{e, INT32_MIN});
        // The mark goes from 0 to d at the first match and to -1 at the next, where it stays: an
        // equation shared by several degrees of freedom has no single place to report.
        for (; it != wanted.end() && it->first == e; ++it) it->second = it->second == 0 ? int32_t(d) : -1;
    }
    for (std::size_t k = 0; k < equations.size(); ++k) {
        const auto it =
            std::lower_bound(wanted.begin(), wanted.end(), std::pair<int32_t, int32_t>{equations[k], INT32_MIN});
        if (it == wanted.end() || it->first != equations[k] || it->second <= 0) continue;
        const int32_t d = it->second;
        // Node n holds the degrees of freedom kdlnc(n) + 1 to kdlnc(n + 1).
        int64_t lo = kdlnc.lower(), hi = kdlnc.upper(); // kdlnc(lo) < d <= kdlnc(hi)
        // Establishes the bracket that the bisection keeps. It also rejects a table of one word,
        // where lo equals hi and no d can satisfy both conditions.
        if (kdlnc(lo) >= d || kdlnc(hi) < d) continue;
        // With kdlnc = 0, 3, 6, 9 from index 1 and d = 5, the bracket goes from (1, 4) to (2, 4)
        // and then (2, 3). It ends on lo = 2, which is node 2, local degree of freedom 5 - 3 = 2.
        // The strict comparison passes over nodes that hold no degree of freedom.
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            (kdlnc(mid) < d ? lo : hi) = mid;
        }
        // Subtracting the lower bound numbers the nodes from 1 whatever index kdlnc starts at.
        places[k] = {static_cast<int32_t>(lo - kdlnc.lower() + 1), d - kdlnc(lo)};
    }
    return places;
}

namespace {

// The equations the notes of the running module named, by note key.
std::map<std::string, std::vector<int32_t>, std::less<>> &named_in_module() {
    // Built at the first call and kept between calls. Each list is sorted and without duplicates,
    // which the set operations of note_equations_once rely on.
    static std::map<std::string, std::vector<int32_t>, std::less<>> named;
    return named;
}

} // namespace

// Called by clean_module_start, so an equation named in one module can be named again in the next.
void forget_module_notes() { named_in_module().clear(); }

void note_zero_solution(const std::vector<int32_t> &equations) { note_equations_once("PIVNULSOL0", equations); }

// Prints the equations not yet named under this key since the last forget_module_notes, and
// nothing at all when there are none. With 3 and 7 already named, a call with 7, 5, 5 is reduced
// to 5, 7, prints 5 alone and leaves 3, 5, 7 on record. The vector is taken by value because it is
// sorted and replaced here.
void note_equations_once(std::string_view key, std::vector<int32_t> equations) {
    std::sort(equations.begin(), equations.end());
    equations.erase(std::unique(equations.begin(), equations.end()), equations.end());
    // The map's transparent comparison lets the key be searched as a string_view; a string is
    // built only for a new key.
    auto it = named_in_module().find(key);
    if (it == named_in_module().end()) it = named_in_module().emplace(std::string(key), std::vector<int32_t>{}).first;
    std::vector<int32_t> &named = it->second;
    std::vector<int32_t> fresh;
    // Both inputs must be sorted: the lines above see to it for equations, and the union below
    // keeps it true for named.
    std::set_difference(equations.begin(), equations.end(), named.begin(), named.end(), std::back_inserter(fresh));
    if (fresh.empty()) return;
    std::vector<int32_t> all;
    std::set_union(named.begin(), named.end(), fresh.begin(), fresh.end(), std::back_inserter(all));
    named = std::move(all);
    equations = std::move(fresh);
    wlig("l", " ");
    wlig("l", (MessageLine(" **** " + voc(key)) << " ****").text());
    const auto places = equation_places(equations);
    for (std::size_t k = 0; k < equations.size(); ++k) {
        MessageLine line("      " + voc("NEQUATION"));
        line.place(32, "= " + fformat1("(I12)", equations[k]));
        // An equation without a known place is still listed, by its number only.
        if (places[k].first != 0) {
            line << "   " + voc("NOEUDPIVOT") + fformat1("(I10)", places[k].first);
            line << "   " + voc("DDLPIVOT") + fformat1("(I4)", places[k].second);
        }
        wlig("l", line.text());
    }
    wlig("l", " ");
}

void msg104(std::string_view routine, int32_t m1, int32_t m2, double t1, double t2) {
    const std::string et = voc("ET");
    print_empty_line();
    // Each appended piece starts with its own blank, because MessageLine appends right after the
    // last non-blank character and a blank at the end of the previous piece would be lost.
    print_message(MessageLine(" **** " + voc("MSGERR104A"))
                  << " " + num(m1) << " " + et << " " + num(m2) << " ****");
    print_message(MessageLine("      " + voc("MSGERR104B"))
                  << " " + fformat1("(E12.5)", t1) << " " + et << " " + fformat1("(E12.5)", t2));
    print_message("      " + voc("MSGERR104C"));
    stop(routine, 104);
}

void msg105(std::string_view routine, double value, int32_t index) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR105")) << " ****");
    print_empty_line();
    print_message(MessageLine("      VKGD(") << num(index) << ") = " + fformat1("(E12.5)", value));
    stop(routine, 105);
}

void msg300(std::string_view routine, int32_t suggested_lva) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR300A")) << " ****");
    print_message(MessageLine("      ---> " + voc("MSGERR300B"))
                  << " " + fformat1("(I12)", suggested_lva) << " " + voc("MSGERR300C") + " ...");
    stop(routine, 300);
}

// Does not go through stop, because for code 305 the third argument of gsterr is the size written
// after the code in the status file, where stop would pass 1. The results file is deleted all the
// same, as with mode 1.
void msg305(std::string_view routine, int32_t smaller, int32_t required) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR305A")) << " ****");
    print_message(MessageLine("      ---> " + voc("MSGERR305B"))
                  << " " + num(smaller) << " " + voc("MSGERR305C"));
    print_message(MessageLine("           " + voc("MSGERR305D")) << " " + num(required));
    // The status record carries the count that LWA must reach.
    gsterr(routine, 305, required);
    throw RunStop{exit_status_for_code(305)};
}

void msg311(std::string_view routine, int64_t size_thousands) {
    // Thousands of terms / 10^6 = giga-terms, in single precision.
    const float giga = static_cast<float>(size_thousands) / 1.0e6f;
    // A size of 2500000 thousands gives 2.5 and prints as "2.50"; trimming removes the blanks that
    // the eight-column field puts in front, so the number follows the parenthesis directly.
    const std::string size = trim(fformat1("(F8.2)", giga));
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR311A"))
                  << " (" + size << " " + voc("MSGERR311B") + ")" << " " + voc("MSGERR311C") + " ****");
    print_empty_line();
    print_message(MessageLine("      ---> " + voc("MSGERR311D")) << " ...");
    stop(routine, 311);
}

// Prints the lines and returns: msg400 and refuse_restart_record add their own closing lines
// before stopping with code 400. Kinds 1 to 4 index the key table in order, 4 being the restart
// file.
void print_file_not_valid(int32_t unit, int32_t kind) {
    static constexpr const char *kinds[] = {"FICHMAIL", "FICHDATA", "FICHRESU", "FICHRSTT"};
    // A kind outside 1 to 4 has no text of its own: the line goes on with the
    // file name.
    const std::string what = kind >= 1 && kind <= 4 ? voc(kinds[kind - 1]) : std::string();
    std::string name = io_file_name(unit);
    if (name.size() > 256) name.resize(256);
    print_empty_line();
    print_empty_line();
    print_message(MessageLine(" **** " + what) << " " + significant(name) << " " + voc("FICNONCONF") + " ****");
}

void msg400(std::string_view routine, int32_t unit, int32_t kind) {
    print_file_not_valid(unit, kind);
    print_empty_line();
    print_data_error();
    stop(routine, 400);
}

// A negative held_bytes selects the message that gives only the record number and what was needed,
// since there is no length to report. Otherwise the length found is printed too: 80 bytes appear
// as 10 values, while 84 bytes, not a multiple of 8, appear as 84 bytes.
void refuse_restart_record(std::string_view routine, int32_t unit, int32_t record, int64_t held_bytes,
                           std::string_view what, int64_t needed) {
    print_file_not_valid(unit, 4);
    const std::string need = std::string(trim_right(what)) + " = " + std::to_string(needed);
    // Its values when the record holds whole 8-byte reals, else its bytes.
    const bool reals = held_bytes % 8 == 0;
    if (held_bytes < 0)
        print_message(MessageLine(" **** " + voc("RSTFINAVAN")) << " " + num(record) << " (" + need + ") ****");
    else
        print_message(MessageLine(" **** " + voc("RSTENREGIS"))
                      << " " + num(record) << " " + voc("RSTCONTIEN")
                      << " " + std::to_string(reals ? held_bytes / 8 : held_bytes)
                      << " " + voc(reals ? "RSTVALMODE" : "RSTOCTMODE") << " " + need + " ****");
    print_empty_line();
    print_data_error();
    stop(routine, 400);
}

// Prints no blank line of its own, unlike its neighbours; rpvora writes two before calling it.
void msg403(std::string_view routine, std::string_view word) {
    print_message(MessageLine(" **** " + voc("MSGERR403A")) << " " + significant(word) + " ****");
    print_message("      " + voc("MSGERR403B"));
    stop(routine, 403);
}

void msg404(std::string_view routine, std::string_view file_name) {
    print_empty_line();
    print_empty_line();
    print_message(MessageLine(" **** " + voc("LEFICHIER"))
                  << " " + significant(file_name) << " " + voc("NEXISTEPAS") + " ****");
    print_empty_line();
    print_data_error();
    stop(routine, 404);
}

void msg417(std::string_view routine, int32_t step) {
    // |step| in 64 bits: the most negative 4-byte step has no 4-byte opposite.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(step));
    std::string step_text;
    // Only a step of -2147483648 takes the other branch. Its magnitude 2147483648 is exact in a
    // double, so nordc can write it as a real, and the decimal point that may end the text is then
    // removed to leave an integer. The sign itself is not printed: it chooses between the two
    // closing texts.
    if (magnitude <= INT32_MAX) {
        step_text = num(static_cast<int32_t>(magnitude));
    } else {
        std::string text(12, ' ');
        int32_t length = 0;
        nordc(static_cast<double>(magnitude), 15, 15, 12, text, length);
        // The clamp keeps the returned length within the 12 characters of the buffer before it is
        // used to cut the text.
        step_text = text.substr(0, static_cast<std::size_t>(std::clamp<int32_t>(length, 0, 12)));
        if (!step_text.empty() && step_text.back() == '.') step_text.pop_back();
    }
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR417A"))
                  << " " + step_text << " " + voc(step < 0 ? "MSGERR417C" : "MSGERR417B") + " ****");
    print_data_error();
    stop(routine, 417);
}

// Where the module loop ends when find_module knows no such keyword.
void msg500(std::string_view routine, std::string_view keyword) {
    print_empty_line();
    print_empty_line();
    print_message(MessageLine(" **** " + voc("LEMOTCLEF"))
                  << " " + significant(keyword) << " " + voc("NEXISTEPAS") + " ****");
    print_empty_line();
    print_data_error();
    stop(routine, 500);
}

void msg504(std::string_view routine, int32_t model) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR504A")) << " " + num(model) << " " + voc("MSGERR504B") + " ****");
    stop(routine, 504);
}

// Prints the line that names the group before the message of msg504, which does not know the group
// and does the stopping with code 504.
void refuse_group_model(std::string_view routine, int32_t group, int32_t model) {
    print_empty_line();
    afqcq("LECPROPGR", fixed(fformat1("(I7)", group), 10), " ", 7);
    msg504(routine, model);
}

void msg602(std::string_view routine, int32_t family) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR602A")) << " " + num(family) << " " + voc("MSGERR602B") + " ****");
    stop(routine, 602);
}

void msg603(std::string_view routine, int32_t group) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR603A")) << " ****");
    // The group number is limited to 5 characters here, not the 12 of num.
    print_message(MessageLine("      " + voc("MSGERR603B")) << " " + integer_text(group, 5));
    print_data_error();
    stop(routine, 603);
}

void msg604(std::string_view routine, int32_t node, int32_t nnt, int32_t element, FView<int32_t> nodes,
            int32_t count) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR604A"))
                  << " (" + num(node) + ") " + voc("MSGERR604B") << " (" + num(nnt) + ") ****");
    print_message(MessageLine("      ---> " + voc("MSGERR604C")) << " " + num(element) + " :");
    FItems numbers;
    // The smaller of the two counts keeps the loop inside the view when count exceeds the nodes
    // passed.
    const int64_t n = std::min<int64_t>(count, nodes.size());
    for (int64_t i = 1; i <= n; ++i) numbers.emplace_back(nodes(i));
    // Screen first, then the listing; like "l+e", a listing on the screen (or
    // not open yet) does not print the numbers twice.
    fwrite_items(eclav.screen, "(6X,6I10)", numbers);
    if (esexe.listing_unit != 0 && esexe.listing_unit != eclav.screen)
        fwrite_items(esexe.listing_unit, "(6X,6I10)", numbers);
    print_empty_line();
    print_message("           " + voc("ERREURDONN"));
    stop(routine, 604);
}

void msg700(std::string_view routine, int32_t element) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR700A")) << " ****");
    print_message(MessageLine("      " + voc("MSGERR700B")) << " " + num(element));
    print_message("      ---> " + voc("ARRETPROGR"));
    stop(routine, 700);
}

void msg802(std::string_view routine, int32_t equation) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR802")) << " " + num(equation) + " ****");
    print_message("      ---> " + voc("MSGERR802B"));
    stop(routine, 802);
}

// Prints the column number, then its length and the block length in parentheses, so that the two
// sizes can be compared directly.
void msg803(std::string_view routine, int32_t column, int32_t column_length, int32_t block_length) {
    print_empty_line();
    print_message(MessageLine(" **** " + voc("MSGERR803A"))
                  << " " + num(column) << " " + voc("MSGERR803B") + " (" + num(column_length) + ")"
                  << " " + voc("MSGERR803C") + " (" + num(block_length) + ") ****");
    stop(routine, 803);
}

} // namespace voran
