// Data of the consolidation and damage modules: the numbering of every
// degree of freedom as an equation and the readers of their initial values
// and condition tables.
#include "modules/consolidation/consolidation.hpp"

#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace voran {

// kdlnc(n) counts the degrees of freedom that come before node n, so two equal neighbouring
// entries mean a node without any. With NDIM 2, kdlnc(n) = 6 and kdlnc(n + 1) = 9, the result is
// 9, the node's last one. A node with another non-zero count would yield a wrong index here, since
// only emptiness is tested.
int32_t nodal_unknown_dof(int32_t n) {
    return model::kdlnc(n + 1) > model::kdlnc(n) ? model::kdlnc(n) + codl.ndim + 1 : 0;
}

void read_state_file(FView<double> values, int64_t n, std::string_view module, std::string_view option,
                     std::string_view routine) {
    int32_t unit = 0;
    std::string name(256, ' ');
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    // The record is fetched as raw bytes so that its length can be compared with 8 n before any
    // value is decoded: 3 reals need exactly 24 bytes, and a longer record is refused like a
    // shorter one.
    const int st = io_read_record(unit, bytes);
    BigEndianReader in(bytes, unit);
    bool ok = st == IO_OK && int64_t(bytes.size()) == 8 * n;
    for (int64_t i = 1; ok && i <= n; ++i) ok = in.get_r8(values(i));
    // Closed before the outcome is looked at, so the stop below does not leave the unit open.
    ficclo(unit);
    if (!ok) {
        const std::string where = " *** " + std::string(module) + ' ' + std::string(option);
        const std::string file(trim_right(name));
        print_message(where + " : le fichier " + file + " ne contient pas les valeurs de ce modele");
        print_message(where + ": the file " + file + " does not hold the values of this model");
        gsterr(routine, 1001, 1);
    }
}

void read_condition_tables(const RecordPlace &place, std::string_view label, int32_t npas1, int32_t ncond,
                           FView<int32_t> kcond, FView<double> vcond) {
    const int32_t nset = condt.nset;
    std::vector<int32_t> flags;
    std::vector<double> factors;
    // Widened to 64 bits before multiplying, so that many sets over many time indices cannot
    // overflow.
    const int64_t n = 2 * int64_t{nset} * npas1;
    if (n < 1) {
        read_array(place, label, FView<double>(), 0);
    } else {
        const int st = lread_each(esexe.data_unit, n, [&](int64_t i) {
            // Blocks of npas1 items alternate between flags and multipliers. With npas1 = 3, items
            // 1 to 3 give quotient 0 (flags of set 1), 4 to 6 give 1 (its multipliers), 7 to 9
            // give 2 (flags of set 2).
            return (i - 1) / npas1 % 2 == 0 ? FRef(flags.emplace_back()) : FRef(factors.emplace_back());
        });
        if (st != IO_OK) record_failed(place, label, st);
        // A list ended early leaves these vectors short; the padding keeps the copy below within
        // bounds.
        flags.resize(std::size_t(n / 2), 0);
        factors.resize(std::size_t(n / 2), 0.0);
    }
    for (int32_t i = 1; i <= nset; ++i)
        for (int32_t j = 1; j <= npas1; ++j) {
            // The lists run set after set, the tables time index after time index. With npas1 = 3,
            // set 2 at time index 3 is read from k = 5 and goes to place 2 + 2 ncond, so ncond
            // must be at least the number of sets.
            const std::size_t k = std::size_t(i - 1) * std::size_t(npas1) + std::size_t(j - 1);
            kcond(i + int64_t(j - 1) * ncond) = flags[k];
            vcond(i + int64_t(j - 1) * ncond) = factors[k];
        }
}

namespace {

// Where an initial value stands, as its refusal names it: "DMGE INH".
std::string where(const RecordPlace &place) { return std::string(place.module) + " " + std::string(place.option); }

// NG, then NG pairs (group, value) in one read: each value into DOF NDIM + 1
// of u at every node of the group's elements.
void read_group_values(const RecordPlace &place, std::string_view label, FView<double> u, std::string_view routine,
                       const std::optional<ValueRange> &range) {
    int32_t ng = 0;
    std::vector<int32_t> groups;
    std::vector<double> values;
    // The item count is a function because it depends on NG, itself the first item: it gives 1
    // while ng is 0 and 5 once NG is 2. A negative NG counts as no pairs.
    const int st = lread_each_counted(
        esexe.data_unit, [&] { return 1 + 2 * int64_t{std::max(ng, 0)}; },
        [&](int64_t i) {
            if (i == 1) return FRef(ng);
            return i % 2 == 0 ? FRef(groups.emplace_back()) : FRef(values.emplace_back());
        });
    if (st != IO_OK) record_failed(place, label, st);
    // A list that stops after a group number leaves that group the value 0.
    values.resize(groups.size(), 0.0);
    // Pairs are applied in the order given, so a node shared by two listed groups keeps the value
    // of the later pair. Nodes of unlisted groups keep what u held.
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const int32_t g = groups[k];
        if (g < 1 || g > elem.ngrpe) ervali(routine, "KTRAV(IG)", g);
        if (range) check_datum_range(routine, where(place), "VFG(" + std::to_string(k + 1) + ")", values[k], *range);
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if (model::kpgre(e) != g) continue;
            for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p)
                if (const int32_t n = model::knte(p); n != 0)
                    if (const int32_t d = nodal_unknown_dof(n); d != 0) u(d) = values[k];
        }
    }
}

// values(n) into DOF NDIM + 1 of every node n with degrees of freedom,
// each within `range` when there is one (named VDUM(n)).
void set_nodal_unknowns(const RecordPlace &place, std::string_view routine, FView<double> values, FView<double> u,
                        const std::optional<ValueRange> &range) {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t d = nodal_unknown_dof(n);
        // Skipped ahead of the range check: the 0 that a final-state file holds for such a node
        // may lie outside the range and must not stop the run.
        if (d == 0) continue;
        if (range) check_datum_range(routine, where(place), "VDUM(" + std::to_string(n) + ")", values(n), *range);
        u(d) = values(n);
    }
}

} // namespace

int32_t read_initial_nodal_unknowns(const RecordPlace &place, const InitialValueLabels &labels, FView<double> u,
                                    std::string_view routine, const std::optional<ValueRange> &range) {
    const int32_t nnt = codl.nnt;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    FArray<double> values;
    switch (m3) {
    case 0:
        read_new_array(place, labels.nodes, values, nnt);
        set_nodal_unknowns(place, routine, values.view(), u, range);
        break;
    case 1: {
        double v = 0.0;
        read_values(place, labels.uniform, v);
        if (range) check_datum_range(routine, where(place), "VUH0", v, *range);
        for (int32_t n = 1; n <= nnt; ++n)
            if (const int32_t d = nodal_unknown_dof(n); d != 0) u(d) = v;
        break;
    }
    case 2:
        read_group_values(place, labels.groups, u, routine, range);
        break;
    case 3:
        values.allocate(std::max(nnt, 1));
        read_state_file(values.view(), nnt, place.module, "INH", routine);
        // Values from a file pass the same range check as those typed in the data.
        set_nodal_unknowns(place, routine, values.view(), u, range);
        break;
    default:
        break;
    }
    return m3;
}

int32_t read_initial_displacements(const RecordPlace &place, const InitialValueLabels &labels, FView<double> u,
                                   std::string_view routine) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    // Returns before any further record is read, so a negative M3 must have no values after it in
    // the data.
    if (m3 < 0) return m3;
    const int64_t ndlu = int64_t{ndim} * nnt;
    FArray<double> values;
    if (m3 == 0) {
        read_new_array(place, labels.displacements, values, ndlu);
    } else {
        values.allocate(std::max<int64_t>(ndlu, 1));
        read_state_file(values.view(), ndlu, place.module, "INU", routine);
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (nodal_unknown_dof(n) == 0) continue;
        // The values are packed NDIM per node, counting nodes without degrees of freedom, whereas
        // u follows kdlnc. In 2D, if node 1 has 3 degrees of freedom and node 2 none, values 5 and
        // 6 of node 3 go to u(4) and u(5); u(6) is left to the head or integrity.
        for (int32_t d = 1; d <= ndim; ++d) u(model::kdlnc(n) + d) = values(int64_t(n - 1) * ndim + d);
    }
    return m3;
}

int32_t read_result_selection(const RecordPlace &place, std::string_view label, FView<int32_t> ksre, int32_t npas1,
                              std::string_view routine) {
    read_array(place, label, ksre, npas1);
    int32_t isrc = 0;
    read_values(place, "ISRC", isrc);
    // The element blocks of the results file are cont word 1 wide, as the
    // element results are held; a negative width has no meaning.
    if (isrc < 0) ervali(routine, "ISRC", isrc);
    // Only the sign of ISRC matters: 1 and 5 select the same width.
    return isrc > 0 ? cont.nsig : 0;
}

void open_final_state_files(int32_t &first, int32_t &second) {
    std::string name(256, ' ');
    for (int32_t *unit : {&first, &second}) {
        if (*unit != 0) ficclo(*unit);
        // Blanked on each pass, as ficndo puts the file name in this buffer and the first name
        // would otherwise remain for the second file.
        name.assign(256, ' ');
        ficndo(2, 0, *unit, name);
    }
}

void combined_loads(int32_t j, FView<double> vft, int32_t npas1, FView<double> work, FView<double> vfm,
                    std::string_view routine) {
    const int32_t ndlt = codl.ndlt, nchar = cchar.nchar;
    for (int32_t d = 1; d <= ndlt; ++d) vfm(d) = 0.0;
    if (nchar == 0) return;
    // Each call sums over all the cases, so reading must restart at the first record; the l-th
    // record then pairs with the l-th column of vft.
    io_rewind(fchar.unit_vectors);
    for (int32_t l = 1; l <= nchar; ++l) {
        read_load_record(work, routine);
        // With npas1 = 4, time index 2 of case 3 is vft(10).
        const double f = vft(j + int64_t(l - 1) * npas1);
        for (int32_t d = 1; d <= ndlt; ++d) vfm(d) += f * work(d);
    }
}

void print_digits(FView<int32_t> digits) {
    // The digits are split first, since the two lines below overwrite them; digit 1 has no such
    // switch.
    dcbin(esexe.mexe, digits, 3);
    if (impr.impsol == 0) digits(2) = 0;
    if (impr.impcon == 0) digits(3) = 0;
}

} // namespace voran
