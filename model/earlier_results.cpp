// Readers of fields stored in another study's direct-access results file.
// Headers are walked along their record counts (KTAB(3)); a data block holds
// its group in KTAB(4), its node or element count in KTAB(5), its points
// per element in KTAB(6) and its dataset name in CTAB(2); its 4-byte values
// follow it, fadres word 3 (250) to a record.
#include "model/earlier_results.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "output/results_file.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

int32_t values_per_record() { return fadres.values_per_rec > 0 ? fadres.values_per_rec : 250; }

// The record of the header after the one at r; false at the end of a
// damaged chain (a record count below 1 would not move on).
bool next_record(int32_t &r, const ResultsHeader &h) {
    const int32_t step = h.ktab(3);
    if (step < 1 || r > INT32_MAX - step) return false;
    r += step;
    return true;
}

bool is_data_block(const ResultsHeader &h, std::string_view dataset) {
    return h.ktab(1) == 3 && h.ctab(2) == fixed(dataset, 50);
}

// The n values of the block whose header h is at record r, after checking
// that its data records hold them and that n fits `room`.
void read_block_values(int32_t unit, int32_t r, const ResultsHeader &h, int64_t n, int64_t room,
                       FArray<float> &values, std::string_view routine) {
    const int32_t per = values_per_record();
    if (n < 0 || n > room || n > int64_t{h.ktab(3) - 1} * per) msg400(routine, unit, 3);
    if (values.size() < std::max<int64_t>(n, 1)) {
        values.deallocate();
        values.allocate(std::max<int64_t>(n, 1));
    }
    if (n == 0) return;
    int32_t next = 0;
    lecrea(unit, r + 1, values.view(), static_cast<int32_t>(n), per, next);
}

// Places an element block ("ElementsByGroup") of `components` values per
// point on the first KTAB(5) elements of its group, stride values per
// element from the start of each element's slot.
void place_element_block(int32_t unit, int32_t r, const ResultsHeader &h, int32_t components, int32_t stride,
                         FView<double> element_values, FArray<int32_t> &kpgre, std::string_view routine) {
    const int32_t group = h.ktab(4), elements = h.ktab(5), points = h.ktab(6);
    const int64_t per_element = int64_t{points} * components;
    if (group < 1 || group > elem.ngrpe || elements < 0 || elements > elem.nelt || points < 0 ||
        per_element > stride)
        msg400(routine, unit, 3);
    FArray<float> values;
    read_block_values(unit, r, h, elements * per_element, int64_t{elem.nelt} * stride, values, routine);
    ranebg(values.view(), element_values, kpgre.view(), elements, points, components, stride, group);
}

// Places a one-value-per-node block ("NodesByGroup") on the nodes of its
// group (in increasing node number); nodes past the block's values get 0.
void place_nodal_block(int32_t unit, int32_t r, const ResultsHeader &h, FView<double> nodal, FArray<float> &values,
                       FView<int32_t> work, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
                       std::string_view routine) {
    const int32_t group = h.ktab(4), n = h.ktab(5), nnt = codl.nnt;
    if (group < 1 || group > elem.ngrpe) msg400(routine, unit, 3);
    read_block_values(unit, r, h, n, nnt, values, routine);
    for (int32_t k = std::max(n, 0) + 1; k <= nnt; ++k) values(k) = 0.0f;
    int32_t count = 0;
    rannbg(values.view(), nodal, knte.view(), kpnte.view(), kpgre.view(), work, count, elem.nelt, nnt, group);
}

// Record of the last result set of the file (message 400 when it has none).
int32_t last_set_record(int32_t unit, int32_t &sets, int32_t &last_record) {
    std::string keyword(4, ' ');
    int32_t number = 0, record = 0, mode = 0;
    lecdfr(unit, keyword, number, record, last_record, sets, mode);
    return record;
}

// Record of the set numbered `number` (message 417 when there is none).
int32_t set_record(int32_t unit, int32_t number) {
    std::string keyword(4, ' ');
    int32_t record = 0, last = 0, count = 0, mode = 1;
    lecdfr(unit, keyword, number, record, last, count, mode);
    return record;
}

// The time of the set header at `record`, as stored (4 bytes).
float set_time(int32_t unit, int32_t record) {
    ResultsHeader h;
    if (read_results_header(unit, record, h) != IO_OK) stop_with_text("ERREUR LECTURE FICHIER DONNEES");
    return h.vtab(1);
}

[[noreturn]] void time_outside(std::string_view first, double a, std::string_view second, double b) {
    io_write_line(eclav.screen, " ");
    fwrite(eclav.screen, "(A,F13.4,A,F13.4)", std::string(first), a, std::string(second), b);
    msgerr("LECCTD", 452, 1, 9999);
}

// 405 for a dataset named "2D ..." in a 3D model, 406 for "3D ..." in 2D.
void check_dimension(const ResultsHeader &h, std::string_view routine) {
    const std::string_view name = h.ctab(2);
    if (name.substr(0, 2) == "2D" && codl.ndim == 3) msgerr(routine, 405, 1, 9999);
    if (name.substr(0, 2) == "3D" && codl.ndim == 2) msgerr(routine, 406, 1, 9999);
}

} // namespace

void lecsig(int32_t &count, FView<float> sig4, FView<double> sig8, FArray<int32_t> &kpgre, int32_t unit, int32_t) {
    const int32_t ncomp = codl.ndim == 3 ? 6 : 4;
    const int64_t nsig = cont.nsig, total = int64_t{elem.nelt} * nsig;
    for (int64_t k = 1; k <= total; ++k) sig8(k) = 0.0;
    int32_t sets = 0, last = 0;
    int32_t r = last_set_record(unit, sets, last);
    int32_t blocks = 0;
    ResultsHeader h;
    while (read_results_header(unit, r, h) == IO_OK) {
        if (is_data_block(h, "2D Stress tensor") || is_data_block(h, "3D Stress tensor")) {
            check_dimension(h, "LECSIG");
            place_element_block(unit, r, h, ncomp, cont.nsig, sig8, kpgre, "LECSIG");
            ++blocks;
        }
        if (!next_record(r, h)) break;
    }
    if (blocks == 0) msg400("LECSIG", unit, 3);
    for (int64_t k = 1; k <= std::min(total, sig4.size()); ++k) sig4(k) = static_cast<float>(sig8(k));
    count = cont.nsig;
}

void lecddlv4(int32_t unit, int32_t per_record, int32_t nelt, int32_t nnt, FArray<int32_t> &knte,
              FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, int32_t set_record, std::string_view dataset,
              FView<double> nodal, int32_t last_record) {
    lecddlv4(unit, per_record, nelt, nnt, knte, kpnte, kpgre, set_record, {dataset}, nodal, last_record);
}

void lecddlv4(int32_t unit, int32_t /*per_record*/, int32_t /*nelt*/, int32_t nnt, FArray<int32_t> &knte,
              FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, int32_t set_record,
              std::initializer_list<std::string_view> datasets, FView<double> nodal, int32_t last_record) {
    FArray<float> values(std::max(nnt, 1));
    FArray<int32_t> work(std::max(nnt, 1));
    ResultsHeader h;
    int32_t r = set_record, blocks = 0;
    if (read_results_header(unit, r, h) == IO_OK && next_record(r, h)) {
        while (r <= last_record && read_results_header(unit, r, h) == IO_OK) {
            const std::string_view type = trim_right(h.ctab(1));
            if (type == "TimeStep" || type == "Increment") break;
            if (std::any_of(datasets.begin(), datasets.end(),
                            [&](std::string_view dataset) { return is_data_block(h, dataset); })) {
                place_nodal_block(unit, r, h, nodal, values, work.view(), knte, kpnte, kpgre, "LECDDLV4");
                ++blocks;
            }
            if (!next_record(r, h)) break;
        }
    }
    if (blocks == 0) msg400("LECDDLV4", unit, 3);
}

void lecctd(FView<double> nodal, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            int32_t unit, double t, std::string_view dataset) {
    const int32_t nnt = codl.nnt, per = values_per_record();
    FArray<double> v1(std::max(nnt, 1)), v2(std::max(nnt, 1));
    int32_t sets = 0, last = 0;
    last_set_record(unit, sets, last);
    int32_t previous = set_record(unit, 0);
    float t_previous = set_time(unit, previous);
    if (t < t_previous) time_outside(" ****    Tini (rsv4): ", t_previous, " > T: ", t);
    for (int32_t k = 1;; ++k) {
        const int32_t current = set_record(unit, k);
        const float tk = set_time(unit, current);
        if (t <= double{tk} + 1e-9) {
            // The stored times are 4-byte reals: their difference too.
            const float dt = tk - t_previous;
            const double alpha = tk <= t_previous ? 1.0 : (t - double{t_previous}) / double{dt};
            lecddlv4(unit, per, elem.nelt, nnt, knte, kpnte, kpgre, previous, dataset, v1.view(), last);
            lecddlv4(unit, per, elem.nelt, nnt, knte, kpnte, kpgre, current, dataset, v2.view(), last);
            for (int32_t n = 1; n <= nnt; ++n) nodal(n) = (1.0 - alpha) * v1(n) + alpha * v2(n);
            return;
        }
        if (k + 1 >= sets) time_outside(" ****    T : ", t, " > Tfin (rsv4) : ", tk);
        previous = current;
        t_previous = tk;
    }
}

void leccnp(FView<double> nodal, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre,
            int32_t unit, int32_t ipast, std::string_view dataset, int32_t nnt, int32_t nelt) {
    for (int32_t n = 1; n <= nnt; ++n) nodal(n) = 0.0;
    int32_t sets = 0, last = 0;
    last_set_record(unit, sets, last);
    if (sets < ipast) {
        io_write_line(eclav.screen, " ");
        fwrite(eclav.screen, "(A,I7,A,I7)", " ****    NTPC= ", sets, "  // IPAST= ", ipast);
        msgerr("LECCNP", 453, 1, 9999);
    }
    const int32_t record = set_record(unit, ipast - 1);
    lecddlv4(unit, values_per_record(), nelt, nnt, knte, kpnte, kpgre, record, dataset, nodal, last);
}

void lechyd(FView<float> heads4, FView<double> heads, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<int32_t> &kpgre, FView<int32_t> work, int32_t unit) {
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) heads(n) = 0.0;
    int32_t sets = 0, last = 0;
    int32_t r = last_set_record(unit, sets, last);
    FArray<float> values(std::max(nnt, 1));
    int32_t blocks = 0;
    ResultsHeader h;
    while (read_results_header(unit, r, h) == IO_OK) {
        if (is_data_block(h, "Hydraulic Head")) {
            place_nodal_block(unit, r, h, heads, values, work, knte, kpnte, kpgre, "LECHYD");
            ++blocks;
        }
        if (!next_record(r, h)) break;
    }
    if (blocks == 0) msg400("LECHYD", unit, 3);
    for (int32_t n = 1; n <= std::min<int64_t>(nnt, heads4.size()); ++n) heads4(n) = static_cast<float>(heads(n));
}

void lecvit(int32_t &nv, FView<float> vit4, FView<double> vit, FArray<int32_t> &kpgre, int32_t unit) {
    const int32_t ncomp = codl.ndim == 3 ? 3 : 2;
    const int64_t total = int64_t{elem.nelt} * cont.nsig;
    for (int64_t k = 1; k <= total; ++k) vit(k) = 0.0;
    int32_t sets = 0, last = 0;
    int32_t r = last_set_record(unit, sets, last);
    int32_t blocks = 0;
    nv = 0;
    ResultsHeader h;
    while (read_results_header(unit, r, h) == IO_OK) {
        if (is_data_block(h, "2D Hydraulic Head velocities") || is_data_block(h, "3D Hydraulic Head velocities")) {
            check_dimension(h, "LECVIT");
            // One stride for the whole array: every block must give its
            // elements as many values.
            const int64_t per_element = int64_t{h.ktab(6)} * ncomp;
            if (per_element < 0 || per_element > cont.nsig || (blocks > 0 && per_element != nv))
                msg400("LECVIT", unit, 3);
            nv = static_cast<int32_t>(per_element);
            place_element_block(unit, r, h, ncomp, nv, vit, kpgre, "LECVIT");
            ++blocks;
        }
        if (!next_record(r, h)) break;
    }
    if (blocks == 0) msg400("LECVIT", unit, 3);
    const int64_t n = std::min<int64_t>(int64_t{nv} * elem.nelt, vit4.size());
    for (int64_t k = 1; k <= n; ++k) vit4(k) = static_cast<float>(vit(k));
}

void rdhyd(std::string_view name, int32_t set, FView<float> heads4, FView<double> heads, FArray<int32_t> &knte,
           FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FView<int32_t> work) {
    const std::string file(trim_right(name));
    int32_t exists = 0;
    inqufi(file, exists);
    if (exists == 0) msg404("EXCSNL", file);
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) heads(n) = 0.0;
    for (int32_t n = 1; n <= std::min<int64_t>(nnt, heads4.size()); ++n) heads4(n) = 0.0f;
    int32_t unit = 0;
    open_results_file("EXCSNL", file, unit);
    int32_t r = set_record(unit, set);
    FArray<float> values(std::max(nnt, 1));
    int32_t blocks = 0;
    ResultsHeader h;
    while (read_results_header(unit, r, h) == IO_OK) {
        // The next set ends this one; a repeated header of the same set
        // does not.
        if (h.ktab(1) == 2 && h.ktab(4) > set) break;
        if (is_data_block(h, "Hydraulic Head")) {
            place_nodal_block(unit, r, h, heads, values, work, knte, kpnte, kpgre, "LECHYD");
            ++blocks;
        }
        if (!next_record(r, h)) break;
    }
    if (blocks == 0) msg400("LECHYD", unit, 3);
    for (int32_t n = 1; n <= std::min<int64_t>(nnt, heads4.size()); ++n) heads4(n) = static_cast<float>(heads(n));
    ficclo(unit);
}

} // namespace voran
