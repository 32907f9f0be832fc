/*
 * Reads the option blocks of a transient diffusion step module, builds its load vector and writes
 * the results of each step. read_option_blocks dispatches on a three-letter word and fills the
 * arrays of StepTables and the StepOptions; set_condition_defaults has to run before it, because a
 * LIM block overwrites the defaults. For a step, load_vector combines the load cases with the
 * step's multipliers, and step_output prints, computes element results and stores them. Much of
 * the state is shared through global records such as codl, elem, cont and rgdt, some of which are
 * changed for the duration of a call or longer.
 */
#include "modules/diffusion/transient_steps.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr std::size_t kNameWidth = 256;

// Any value other than 1 counts as a test run, and the tables are then printed even when the
// reader did not ask for them.
bool test_run() { return typex.value != 1; }

// INI with M2 = 3: one unformatted record of exactly NDLT reals from a
// named file (a record of another length is of another model); `rest`
// reads the module's further records of the file before it is closed.
void read_initial_state_file(std::string_view routine, FView<double> vum, const InitialStateFileRest &rest) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) refuse_restart_record(routine, unit, 1, -1, "NDLT", codl.ndlt);
    // A real takes 8 bytes, so NDLT = 100 accepts a record of 800 bytes and nothing else. The
    // check comes before the decoding, which would otherwise run past a short record.
    if (bytes.size() != 8 * std::size_t(codl.ndlt))
        refuse_restart_record(routine, unit, 1, int64_t(bytes.size()), "NDLT", codl.ndlt);
    BigEndianReader in(bytes, unit);
    for (int32_t i = 1; i <= codl.ndlt; ++i) in.get_r8(vum(i));
    // The callback is optional. It receives the unit just after the first record, and must leave
    // it open because it is closed here.
    if (rest) rest(unit);
    ficclo(unit);
}

// INI with M2 = 2: NG pairs (group, value); every node of every element of
// the group takes the value, the group listed last winning at a shared
// node.  The pairs must fit in ktrav and vfg, and each group must hold an
// element.
// `head`: the values that stand before NG on its record.
void read_group_values(const StepReader &reader, const RecordPlace &place, std::string_view label,
                       FView<double> vum, FView<double> vfg, FView<int32_t> ktrav, const FRefs &head) {
    int32_t ng = 0;
    FRefs first = head;
    first.emplace_back(ng);
    // The length of the list is unknown until NG is read, so the record is read twice: first up to
    // NG, then from its start with the pairs added.
    read_record(place, label, first);
    // This bound must be checked before the loop below binds references to ktrav(i) and vfg(i) for
    // each pair.
    if (ng < 0 || ng > std::min(ktrav.size(), vfg.size())) ervali(reader.routine, "NG", ng);
    io_backspace(esexe.data_unit);
    // The second read starts again at the head of the record, so the head values and NG keep their
    // places in front. With NG = 2 and no head, the targets are NG, ktrav(1), vfg(1), ktrav(2),
    // vfg(2).
    FRefs targets = first;
    for (int32_t i = 1; i <= ng; ++i) {
        targets.emplace_back(ktrav(i));
        targets.emplace_back(vfg(i));
    }
    read_record(place, label, targets);

    const int32_t ngrpe = elem.ngrpe, nelt = elem.nelt;
    // The last place of each group in the list (0: not listed).
    std::vector<int32_t> listed(static_cast<std::size_t>(ngrpe) + 1, 0);
    // Indexed by group number, with entry 0 unused.
    std::vector<bool> has_element(static_cast<std::size_t>(ngrpe) + 1, false);
    for (int32_t e = 1; e <= nelt; ++e) has_element[static_cast<std::size_t>(model::kpgre(e))] = true;
    for (int32_t i = 1; i <= ng; ++i) {
        const int32_t g = ktrav(i);
        if (g < 1 || g > ngrpe || !has_element[static_cast<std::size_t>(g)]) ervali(reader.routine, "KTRAV(I)", g);
        // A group listed twice keeps its later place, and so its later value.
        listed[static_cast<std::size_t>(g)] = i;
    }
    // The list place that set each node so far: a later place overrides.
    std::vector<int32_t> set_by(static_cast<std::size_t>(codl.nnt) + 1, 0);
    // Elements come in mesh order, not list order, so the place in the list decides at shared
    // nodes. If groups 4 and 2 are listed in that order, a node common to both ends with the value
    // of group 2, whichever element is met first. Nodes of unlisted groups keep what vum held.
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t i = listed[static_cast<std::size_t>(model::kpgre(e))];
        if (i == 0) continue;
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t n = model::knte(p);
            if (n < 1 || n > codl.nnt) continue; // empty node slot
            // The node's unknown: its first degree of freedom (the node
            // number itself when every node carries one).
            if (model::kdlnc(n + 1) <= model::kdlnc(n)) continue;
            if (i < set_by[static_cast<std::size_t>(n)]) continue;
            set_by[static_cast<std::size_t>(n)] = i;
            // kdlnc(n) counts the unknowns that precede node n, so its first unknown is one
            // further: kdlnc(5) = 4 gives entry 5.
            vum(model::kdlnc(n) + 1) = vfg(i);
        }
    }
}

} // namespace

// Steps back over the record just read and reads it again as text, which leaves the unit where it
// was when both operations succeed. "1 0.5" gives true; "1 uniform" and "1 / 0.5" give false,
// since text from the slash on is dropped. A failed step back or read also gives false.
bool last_record_holds_more_values() {
    const int32_t unit = esexe.data_unit;
    std::string raw;
    if (io_backspace(unit) != IO_OK || io_read_line(unit, raw) != IO_OK) return false;
    if (const std::size_t slash = raw.find('/'); slash != std::string::npos) raw.resize(slash);
    // The second item must read as a number: words after the values (a
    // comment) leave the record as it was.
    int32_t items = 0;
    bool inside = false;
    for (const char c : raw) {
        const bool separator = c == ' ' || c == ',' || c == '\t';
        // The order of the tests matters: items is incremented only on the first character of a
        // word, and the function returns as soon as the second word starts.
        if (!separator && !inside && ++items == 2)
            return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        inside = !separator;
    }
    return false;
}

// Fills vum in one of four ways chosen by kind. Kinds 0 to 2 take their values from the data file,
// kind 3 from a file of its own.
void read_initial_kind(const StepReader &reader, const RecordPlace &place, int32_t kind,
                       const InitialStateLabels &labels, FView<double> vum, FView<double> vfg, FView<int32_t> ktrav,
                       bool on_kind_line, const InitialStateFileRest &rest) {
    const int32_t ndlt = codl.ndlt;
    // The kind read again before its data when they share its record.
    int32_t again = 0;
    // Kind 3 is left out because its values are not on the data record, so stepping back would
    // only make the kind line be read again later.
    const bool shared = on_kind_line && kind >= 0 && kind <= 2;
    if (shared) io_backspace(esexe.data_unit);
    // One dummy target absorbs the kind when its record is read again; otherwise the list is empty
    // and the data start on a fresh record.
    const FRefs head = shared ? FRefs{FRef(again)} : FRefs{};
    switch (kind) {
    case 0:
        // With NDLT = 3 on a shared record four items are read: the first goes to again, the next
        // three to vum(1) to vum(3). On a record of its own, item i goes straight to vum(i).
        read_each(place, labels.values, int64_t{ndlt} + int64_t(head.size()), [&](int64_t i) {
            return shared && i == 1 ? FRef(again) : FRef(vum(i - int64_t(head.size())));
        });
        return;
    case 1: {
        double value = 0.0;
        FRefs targets = head;
        targets.emplace_back(value);
        read_record(place, labels.uniform, targets);
        for (int32_t i = 1; i <= ndlt; ++i) vum(i) = value;
        return;
    }
    case 2:
        read_group_values(reader, place, labels.groups, vum, vfg, ktrav, head);
        return;
    case 3:
        read_initial_state_file(reader.routine, vum, rest);
        return;
    default:
        ervali(reader.routine, "M2", kind);
    }
}

namespace {

void read_initial_state(const StepReader &reader, const RecordPlace &place, StepOptions &options,
                        FView<double> vum, FView<double> vfg, FView<int32_t> ktrav) {
    const int32_t ndlt = codl.ndlt;
    // Zeroing comes first because a group list may leave nodes unset, and because a positive IPERM
    // returns below without reading any values.
    for (int32_t i = 1; i <= ndlt; ++i) vum(i) = 0.0;
    read_values(place, "IPERM", options.iperm);
    if (options.iperm > 0) {
        afflbl(1);
        aftitr("INIREGPERM", 11, 1, " ");
        return;
    }
    int32_t m2 = 0;
    read_values(place, "M3", m2);
    read_initial_kind(reader, place, m2, {"VUM(I) I=1,NDLT (M3=0)", "VUM0 (M3=1)", "NG, KTRAV(I) VFG(I) I =1,NG"},
                      vum, vfg, ktrav);
}

// The heading and the NPAS1 values of one function of a table.
void print_function(int32_t number, int32_t npas1, FView<double> values) {
    afnume("FONCTION", number, 11, 1, 0, 1, " ");
    imprva(npas1, values);
}

} // namespace

// vft holds the functions one after another, NPAS1 values each: with NPAS1 = 10, function 3 starts
// at 21.
void read_load_functions(const StepReader &reader, const RecordPlace &place, const StepTables &t,
                         std::string_view label) {
    read_array(place, label, t.vft, int64_t{t.npas1} * t.nchar);
    afflbl(2);
    afvali("NBRFONCCHA", t.nchar, 55, 11);
    afflbl(1);
    if (!reader.print_tables && !test_run()) return;
    for (int32_t i = 1; i <= t.nchar; ++i) print_function(i, t.npas1, t.vft.at(int64_t(i - 1) * t.npas1 + 1));
}

// For each condition set of the file, its NPAS1 flags then its NPAS1
// multipliers, in one read.  The tables print 1e33 where a set is off.
void read_condition_functions(const StepReader &reader, const RecordPlace &place, const StepTables &t,
                              FView<double> vfg, std::string_view label, int32_t label_width) {
    // The leading dimension ld is the allocated row count ncset, not the nset rows filled here;
    // using nset for it would misplace entries whenever the two differ.
    const int32_t nset = condt.nset, npas1 = t.npas1, ld = t.ncset;
    read_each(place, label, int64_t{nset} * 2 * npas1, [&](int64_t i) {
        // k is the set and r the zero-based place within its 2 * NPAS1 items. With NPAS1 = 3,
        // items 1 to 3 are the flags of set 1, items 4 to 6 its multipliers, and item 7 is the
        // first flag of set 2.
        const int32_t k = static_cast<int32_t>((i - 1) / (2 * npas1)) + 1;
        const int32_t r = static_cast<int32_t>((i - 1) % (2 * npas1));
        return r < npas1 ? FRef(t.kcond(k, r + 1, ld)) : FRef(t.vcond(k, r - npas1 + 1, ld));
    });
    afflbl(2);
    afvali("NBRFONCLIM", nset, label_width, 11);
    afflbl(1);
    if (!reader.print_tables && !test_run()) return;
    for (int32_t k = 1; k <= nset; ++k) {
        // vfg serves only as a print buffer here, so it needs room for NPAS1 values and its
        // content is lost.
        for (int32_t j = 1; j <= npas1; ++j) vfg(j) = t.kcond(k, j, ld) == 0 ? 1e33 : t.vcond(k, j, ld);
        print_function(k, npas1, vfg);
    }
}

void read_storage_choices(const RecordPlace &place, const StepTables &t, StepOptions &options,
                          std::string_view label) {
    read_array(place, label, t.ksre, t.npas1);
    read_values(place, "ISRC", options.isrc);
    // A positive ISRC acts as a switch: its value is replaced by cont.nsig, which step_output
    // later puts back in force while it stores a step.
    if (options.isrc > 0) options.isrc = cont.nsig;
}

namespace {

// A function of ENL exchanges through the exchange elements (EB, ET) of its
// group whose law has a coefficient (1, 2, 3, -3, -4): a group without
// such an element takes no flux from its function, which the listing and
// the screen say.
void warn_groups_without_flux(FView<int32_t> kflu, int32_t nflu) {
    std::vector<char> exchanging(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || (type.compare(0, 2, "EB") != 0 && type.compare(0, 2, "ET") != 0)) continue;
        // The law is the first integer property of the group, at (g - 1) * ncg + 1. One element of
        // a matching type is enough to mark its group.
        const int32_t law = model::kprop(int64_t{g - 1} * elem.ncg + 1);
        if (law == 1 || law == 2 || law == 3 || law == -3 || law == -4) exchanging[static_cast<std::size_t>(g)] = 1;
    }
    for (int32_t f = 1; f <= nflu; ++f) {
        // kflu(f) indexes the flags directly, so group numbers must be range-checked before this
        // function is called, as read_exchange_functions does.
        if (exchanging[static_cast<std::size_t>(kflu(f))] != 0) continue;
        print_empty_line();
        print_message(MessageLine(" " + message_text("ENLSANSFLU")) << " " + std::to_string(kflu(f)));
    }
}

} // namespace

// Each function takes NPAS1 + 1 items: its group number, then its values, stored in vft behind the
// nchar load functions. With nchar = 3 and NPAS1 = 2, the first function fills vft(7) and vft(8),
// so vft must hold (nchar + nflu) * NPAS1 values.
void read_exchange_functions(const RecordPlace &place, std::string_view label, std::string_view routine,
                             int32_t nflu, int32_t npas1, FView<int32_t> kflu, FView<double> vft, bool print) {
    const int32_t nchar = cchar.nchar;
    // With no functions nothing is read, so the data file must not hold a record for them.
    if (nflu == 0) return;
    read_each(place, label, int64_t{nflu} * (npas1 + 1), [&](int64_t i) {
        const int32_t f = static_cast<int32_t>((i - 1) / (npas1 + 1)) + 1;
        const int32_t r = static_cast<int32_t>((i - 1) % (npas1 + 1));
        return r == 0 ? FRef(kflu(f)) : FRef(vft(int64_t(nchar + f - 1) * npas1 + r));
    });
    for (int32_t f = 1; f <= nflu; ++f)
        if (kflu(f) < 1 || kflu(f) > elem.ngrpe) ervali(routine, "KFLU", kflu(f));
    warn_groups_without_flux(kflu, nflu);
    if (!print) return;
    afflbl(2);
    afvali("NBRFONCENL", nflu, 55, 11);
    afflbl(1);
    for (int32_t f = 1; f <= nflu; ++f) {
        afnume("GRPELEMECH", kflu(f), 11, 1, 0, 1, " ");
        imprva(npas1, vft.at(int64_t(nchar + f - 1) * npas1 + 1));
    }
}

// M6 = 0 reads one velocity for the whole mesh and a positive M6 reads a field from a file, both
// scaled by COEF. A negative M6 leaves vdela unchanged.
void read_velocity_field(const RecordPlace &place, FView<double> vdela, int32_t stride, int32_t nnel,
                         FView<double> vvit, FView<float> tabsp) {
    double coef = 0.0, vx = 0.0, vy = 0.0, vz = 0.0;
    int32_t m6 = 0;
    read_values(place, "COEF", coef);
    read_values(place, "M6", m6);
    const int32_t ndim = codl.ndim, nelt = elem.nelt;
    if (m6 == 0) {
        read_values(place, "VX,VY,VZ", vx, vy, vz);
        const double v[3] = {coef * vx, coef * vy, coef * vz};
        // The velocity record has already been consumed at this point, so the data file moves on
        // even when the components do not fit the element's block and vdela is left as it was.
        if (ndim * nnel > stride) return;
        // Components are stored node by node within the element's block: with ndim = 2, the first
        // component of slot 3 is entry 5 of the block.
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t s = 1; s <= nnel; ++s)
                for (int32_t c = 1; c <= ndim; ++c)
                    vdela(int64_t(e - 1) * stride + int64_t(ndim) * (s - 1) + c) = v[c - 1];
    } else if (m6 > 0) {
        int32_t unit = 0, nvv = 0;
        std::string name(kNameWidth, ' ');
        fv4ndo(unit, name);
        lecvit(nvv, tabsp, vvit, model::kpgre, unit);
        ficclo(unit);
        // A field of fewer values per element than a block fills only the
        // block's first values.
        const int32_t n = std::min(stride, nvv);
        // Source and target have different spacings: with nvv = 2 and stride = 8, element 3 is
        // read from vvit(5) on and written from vdela(17) on.
        for (int32_t e = 1; e <= nelt; ++e)
            for (int32_t i = 1; i <= n; ++i)
                vdela(int64_t(e - 1) * stride + i) = coef * vvit(int64_t(e - 1) * nvv + i);
    }
}

void open_storage_file(StepOptions &options) {
    // Closing first means that a second STK block replaces the storage file instead of leaving the
    // earlier unit open.
    close_storage_file(options);
    std::string name(kNameWidth, ' ');
    ficndo(2, 3, options.storage_unit, name);
}


// Splits the print option into four binary digits, one per kind of output. The cap keeps larger
// values within four digits, so 15 and 40 both request everything. Nodal values also need impsol,
// gradients and fluxes also need impcon.
StepPrints step_prints(int32_t mexe) {
    std::array<int32_t, 4> digits{};
    dcbin(std::min(mexe, 15), FView<int32_t>(digits.data(), 4), 4);
    StepPrints p;
    p.tables = digits[0] == 1;
    p.nodal = digits[1] == 1 && impr.impsol != 0;
    p.gradients = digits[2] == 1 && impr.impcon != 0;
    p.fluxes = digits[3] == 1 && impr.impcon != 0;
    return p;
}

// At least one row, so that tables dimensioned by it are not empty when there are no condition
// sets.
int32_t condition_set_rows() { return std::max(condt.nset, 1); }

void read_step_lengths(std::string_view module, std::string_view routine, FArray<double> &vtemps, int32_t npas1,
                       std::string_view label) {
    read_new_array(RecordPlace{module}, label, vtemps, npas1);
    check_start_and_step_list(TimeList{module, routine, label}, vtemps.view(), npas1);
}

void print_step_table(const StepTables &tables, std::string_view heading) {
    if (!test_run()) return;
    fwrite(esexe.listing_unit, heading);
    imprva(tables.npas1, tables.vtemp);
}

void require_one_unknown_per_node(std::string_view module, std::string_view routine) {
    const std::string name(module);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        // Consecutive entries of kdlnc differ by the number of unknowns of the node: kdlnc(4) = 3
        // and kdlnc(5) = 5 mean that node 4 carries two and is refused.
        const int32_t count = model::kdlnc(n + 1) - model::kdlnc(n);
        if (count == 1) continue;
        print_message(" **** " + name + " : le noeud " + std::to_string(n) + " porte " + std::to_string(count) +
                      " degres de liberte ; " + name + " demande un degre de liberte par noeud ****");
        print_message(" **** " + name + ": node " + std::to_string(n) + " carries " + std::to_string(count) +
                      " degrees of freedom; " + name + " needs one degree of freedom per node ****");
        gsterr(routine, 9999, 1);
    }
}

// Starts with each set active and its multiplier at 1 over all ncset rows, so a run without a LIM
// block applies its conditions unchanged at every step.
void set_condition_defaults(const StepTables &tables) {
    const int64_t n = int64_t{tables.ncset} * tables.npas1;
    for (int64_t i = 1; i <= n; ++i) {
        tables.kcond(i) = 1;
        tables.vcond(i) = 1.0;
    }
}

// Blocks may come in any order and may be repeated, a later one overwriting what it reads again.
void read_option_blocks(const StepReader &reader, const StepTables &tables, StepOptions &options,
                        FView<double> vum, FView<double> vfg, FView<int32_t> ktrav) {
    for (;;) {
        std::string text;
        if (!next_data_line(text)) return;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{reader.keyword, option};
        if (word == "CFT") {
            read_load_functions(reader, place, tables);
        } else if (word == "INI") {
            read_initial_state(reader, place, options, vum, vfg, ktrav);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, tables, vfg);
        } else if (word == "SRE") {
            read_storage_choices(place, tables, options);
        } else if (word == "STK") {
            open_storage_file(options);
        } else {
            // The word belongs to whatever reads next, so the line is given back. At the end of
            // the data there is no line to give back and the loop simply returns.
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

// Sums the load case vectors, each times its function's value at time index j. Multipliers 2 and
// 0.5 on case entries 10 and 4 give 22. Without load functions the result is zero and the file is
// not touched. vfg is scratch and ends up holding the last case.
void load_vector(std::string_view routine, const StepTables &tables, int32_t j, FView<double> vfm,
                 FView<double> vfg) {
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) vfm(i) = 0.0;
    if (tables.nchar < 1) return;
    // The cases are read in sequence on each call, so without the rewind a second call would start
    // after the last record. Record c must belong to function c.
    io_rewind(fchar.unit_vectors);
    for (int32_t c = 1; c <= tables.nchar; ++c) {
        // The element stresses that follow a flagged case are passed over.
        read_load_record(vfg, routine);
        const double f = tables.vft(j, c, tables.npas1);
        for (int32_t i = 1; i <= ndlt; ++i) vfm(i) += f * vfg(i);
    }
}

void start_step_results(std::string_view keyword, int32_t npas1, FView<double> vint, FView<int32_t> kinte) {
    results_file_head(keyword, npas1 == 1 ? 1 : 0);
    integration_data(vint, kinte);
}

void print_initial_heading(double t0) {
    wlig("l+e", " ");
    aftitr("CONDINITIA", 51, 4, "-");
    affpdt(0, t0, 11, 11);
}

void print_step_heading(int32_t step, double t) { affpdt(step, t, 11, 11); }

// Short form for modules whose solution serves both as the printed field and as the field stored
// by degree of freedom, with the prescribed values of the model.
void step_output(std::string_view keyword, const StepPrints &prints, const StepOptions &options,
                 const StepTables &tables, FView<double> vum, double t, int32_t step, const StepOutputArrays &a,
                 ResultsHeader &header, bool open_set, int32_t number) {
    step_output(keyword, prints, options, tables, vum, model::vdimp.view(), vum, t, step, a, header, open_set,
                number);
}

void step_output(std::string_view keyword, const StepPrints &prints, const StepOptions &options,
                 const StepTables &tables, FView<double> vum, FView<double> prescribed, FView<double> by_dof,
                 double t, int32_t step, const StepOutputArrays &a, ResultsHeader &header, bool open_set,
                 int32_t number) {
    // Comes before the storage because it fills vcoel and vvit, which sodiff receives, and before
    // the change of cont.nsig because contrs is given that field's current value.
    step_prints_and_element_results(prints, options, vum, prescribed, a);
    const int32_t saved = cont.nsig;
    // sodiff runs with cont.nsig set to the storage choice; the former value is restored below so
    // that the next step's element results see it unchanged.
    cont.nsig = options.isrc;
    header.vtab(1) = static_cast<float>(t);
    // ksre is indexed from 1 while steps count from 0, so the initial state uses entry 1 and step
    // 4 uses entry 5. The time must already be in the header when the set is opened. A negative
    // number means that the set takes the step's own number.
    if (open_set && tables.ksre(step + 1) > 0) headen(header, 1, "TimeStep", number < 0 ? step : number);
    sodiff(keyword, tables.ksre, by_dof, a.vcoel, a.vvit, a.tabsp, a.ktrav, t, step, options.storage_unit);
    cont.nsig = saved;
}

void step_prints_and_element_results(const StepPrints &prints, const StepOptions &options, FView<double> vum,
                                     FView<double> prescribed, const StepOutputArrays &a) {
    if (prints.nodal)
        prsol(model::kdlnc.view(), prescribed, model::kneq.view(), vum, model::kimso.view(), a.ktrav);
    // Storage needs the element results even when nothing is printed, so any of the three requests
    // triggers the computation.
    if (options.isrc > 0 || prints.gradients || prints.fluxes) {
        FArray<double> none(1);
        // The two cdvit calls enclose contrs, with a last argument of 1 before and 2 after, and
        // depend on the same test so that they stay paired.
        if (a.velocity_stride > 0) cdvit(a.velocities, vum, a.vvit, a.velocity_stride, 1);
        // This global option is still 77 on return, so a caller that assembles through rgdt.icod
        // afterwards must set its own value again.
        rgdt.icod = 77;
        contrs(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, a.kinte, vum, a.vvit,
               cont.nsig, fint.unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, a.vvite, a.vcoel, none.view(),
               a.vke, 0, rgdt.icod);
        if (a.velocity_stride > 0) cdvit(a.velocities, vum, a.vvit, a.velocity_stride, 2);
        if (prints.gradients) print_element_groups(a.vcoel, a.vcont, a.ktrav);
        // The printers take a non-zero count of element values as the
        // request for fluxes.
        if (prints.fluxes) print_element_groups(a.vvit, a.vcont, a.ktrav, a.vvit, 1);
    }
}

// Sizes the matrix arrays for one of two storage schemes. The sparse one keeps only one-entry
// placeholders here; the skyline one plans its blocks first and then allocates the buffers.
void plan_skyline_or_sparse_storage(int32_t ntri, const char *driver, FArray<int32_t> &keb, FArray<int32_t> &kpb,
                                    FArray<double> &vkgs, FArray<double> &vkgi) {
    const bool sparse = types::isolv != 0;
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    matrix.nbloc = 1;
    matrix.lbloc = 1;
    if (!sparse) {
        require_skyline_profile(driver);
        // 500 is the block limit passed to gesma1 and matches the sizes of keb (501) and kpb (500)
        // above; the three have to change together.
        matrix.nbloc = 500;
        gesma1(ntri, 2 * ntri, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
    }
    // Read only after gesma1 has run, so whatever it leaves in matrix.lbloc and matrix.nbloc
    // decides the buffer sizes.
    const int64_t lbloc = sparse ? 1 : matrix.lbloc;
    // One block needs a single buffer, several need room for two: a block length of 1000 gives
    // 1000 or 2000 entries. vkgi gets the same size only when ntri is 2.
    fresh_array(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(vkgi, ntri == 2 ? vkgs.size() : 1);
}

void close_storage_file(StepOptions &options) {
    if (options.storage_unit != 0) ficclo(options.storage_unit);
    // Unit 0 stands for no open file, so a repeated call does nothing.
    options.storage_unit = 0;
}

} // namespace voran
