// Data blocks of the results file: a table header (KTAB(1) = 3) and the
// block's data records.
//
//   CTAB(1)            KTAB(3)                      KTAB(4)  KTAB(5)   KTAB(6)  KTAB(7)
//   "AllNodes"         (n-1)/250 + 2                0        nodes     0        0
//   "ElementsByGroup"  (n-1)/250 + 2                group    elements  points   fourth
//   "NodesByGroup"     (n-1)/250 + 2                group    nodes     0        0
//   "NodesByList"      (n-1)/250 + (m-1)/250 + 3    0        m         0        0
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "output/gmsh.hpp"
#include "output/results_file.hpp"
#include "records/output.hpp"

#include <string>

namespace voran {

// Titles are fixed at 50 characters, the width of a CTAB text. Indexes 3 to 10, which ecrano
// accepts, get the placeholder title of the default case.
std::string typds_allnodes(int32_t index) {
    switch (index) {
    case 1: return fixed("NormPlasticStrain", 50);
    case 2: return fixed("Excess Pore Pressure", 50);
    default: return fixed(std::string(15, ' ') + "a completer", 50);
    }
}

namespace {

// Writes the header at the cursor and leaves the cursor on the first data record. `records` counts
// the header too, so the caller must then write exactly `records` - 1 data records, or a reader
// walking the chain lands beside the next header.
void write_table_header(std::string_view kind, int32_t records, int32_t k4, int32_t k5, int32_t k6, int32_t k7,
                        std::string_view title) {
    ResultsHeader h;
    inihead(h);
    h.ktab(1) = 3;
    h.ktab(2) = 1;
    h.ktab(3) = records;
    h.ktab(4) = k4;
    h.ktab(5) = k5;
    h.ktab(6) = k6;
    h.ktab(7) = k7;
    h.ctab(1) = fixed(kind, 50);
    h.ctab(2) = fixed(title, 50);
    write_results_header(fadres.unit, fadres.next_rec, h);
    ++fadres.next_rec;
    copy_results_header(h);
}

// The flush follows the binary write, so the file keeps the small values and the text copy shows
// them as 0. It works in place: with the copy on, the caller's array is changed as well.
void write_reals(FView<float> values, int32_t n) {
    int32_t next = 0;
    ecrrea(fadres.unit, fadres.next_rec, values, n, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) {
        gepsil(values, n);
        copy_block_reals(values, n);
    }
}

} // namespace

void ecrano(FView<float> values, int32_t n, int32_t nodes, int32_t title_index) {
    if (title_index < 1 || title_index > 10) ervali("ECRANO", "ITYP", title_index);
    const std::string title = typds_allnodes(title_index);
    // 600 values give 599 / 250 + 2 = 4 records, the header and parts of 250, 250 and 100. With n
    // = 0 the count is 2, because an empty part still takes a record. The 250 has to agree with
    // `fadres.values_per_rec`, which sets the real split.
    write_table_header("AllNodes", (n - 1) / 250 + 2, 0, nodes, 0, 0, title);
    write_reals(values, n);
    // Comes after write_reals, so with the text copy on the Gmsh field receives the flushed
    // values.
    if (postpro.ipgmsh == 1) gerer_ecrire_cham_noeu_tout(values, n, title, "GMSH");
}

void ecrebg(FView<float> values, int32_t n, int32_t group, int32_t elements, int32_t points, int32_t fourth,
            std::string_view title) {
    write_table_header("ElementsByGroup", (n - 1) / 250 + 2, group, elements, points, fourth, title);
    write_reals(values, n);
}

void eciebg(FView<int32_t> values, int32_t n, int32_t group, int32_t elements, int32_t points, int32_t fourth,
            std::string_view title) {
    write_table_header("ElementsByGroup", (n - 1) / 250 + 2, group, elements, points, fourth, title);
    int32_t next = 0;
    ecrint(fadres.unit, fadres.next_rec, values, n, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) copy_block_ints(values, n, "(20I2)");
}

void ecrnbg(FView<float> values, int32_t n, int32_t group, int32_t nodes, std::string_view title) {
    write_table_header("NodesByGroup", (n - 1) / 250 + 2, group, nodes, 0, 0, title);
    write_reals(values, n);
}

void ecrnli(FView<float> values, int32_t n, FView<int32_t> node_numbers, int32_t m, std::string_view title) {
    // Both lists start on a fresh record, hence two separate quotients: m = 3 and n = 600 give 2 +
    // 0 + 3 = 5 records, one header, one of node numbers and three of values.
    write_table_header("NodesByList", (n - 1) / 250 + (m - 1) / 250 + 3, 0, m, 0, 0, title);
    int32_t next = 0;
    ecrint(fadres.unit, fadres.next_rec, node_numbers, m, fadres.values_per_rec, next);
    fadres.next_rec = next;
    if (results_copy_on()) copy_block_ints(node_numbers, m, "(10I8)");
    write_reals(values, n);
}

} // namespace voran
