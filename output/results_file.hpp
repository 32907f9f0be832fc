// The direct-access results file (".rsv4"): records of 1000 bytes, big-endian,
// numbered from 1, no framing.  A header record holds KTAB (100 4-byte
// integers), VTAB (100 4-byte reals) and CTAB (4 texts of 50 characters); a
// data record up to 250 4-byte values, zero bytes after the last one.
// KTAB(1) is the kind of a header (1 file, 2 entity, 3 table) and KTAB(3) the
// number of records up to the next header: readers walk that chain.
//
// Writers write at the cursor `fadres` word 4 (records/output.hpp) and leave
// it on the record after their last one.  When IVERFC (`fadres` word 5) is 1
// or 3 every record written is also copied as text on the "cfor" unit
// (`fadres` word 6).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// ---------------------------------------------------------------------------
// Header in memory and the record layer.

// A header in memory: KTAB(100), VTAB(100), CTAB(4) of 50 characters.
struct ResultsHeader {
    FArray<int32_t> ktab = FArray<int32_t>(100);
    FArray<float> vtab = FArray<float>(100);
    FArray<std::string> ctab = FArray<std::string>(4);
    ResultsHeader() { ctab.fill(std::string(50, ' ')); }
};

// Sets n integers (reals) to 0; sets the first l characters of n texts to
// blanks.  A count below 1 does nothing.
void inik(FView<int32_t> ktab, int32_t n);
void iniv(FView<float> vtab, int32_t n);
void inic(FView<std::string> ctab, int32_t n, int32_t l);
void inihead(FArray<int32_t> &ktab, FArray<float> &vtab, FArray<std::string> &ctab, int32_t nk, int32_t nv,
             int32_t nc, int32_t lc);
inline void inihead(ResultsHeader &h) { inihead(h.ktab, h.vtab, h.ctab, 100, 100, 4, 50); }

// Writes values 1 to n (at most one record's worth) as record `record`.
void ecrisp(FView<float> values, int32_t n, int32_t record, int32_t unit);
void ecrien(FView<int32_t> values, int32_t n, int32_t record, int32_t unit);

// Writes n values into consecutive records from `first` on, `per_record`
// to a record (an empty part still takes one record); `next` returns the
// record after the last one written.
void ecrrea(int32_t unit, int32_t first, FView<float> values, int32_t n, int32_t per_record, int32_t &next);
void ecrint(int32_t unit, int32_t first, FView<int32_t> values, int32_t n, int32_t per_record, int32_t &next);

// The small-value flush, in place: with m = max(1e-30, max |v|), every value
// with |v| <= m * 1e-8 becomes 0.
void gepsil(FView<float> values, int32_t n);

// Writes a header record at `record` (KTAB, VTAB, CTAB in this order).
void write_results_header(int32_t unit, int32_t record, const ResultsHeader &h);
// Reads the header record at `record`; IO_OK, IO_EOF past the end of the
// file, or an error status.
int read_results_header(int32_t unit, int32_t record, ResultsHeader &h);

// ---------------------------------------------------------------------------
// File header, property records and result-set headers.

// Writes the file header at record 1, then "Characteristics" and
// "Otherproperties", and leaves the cursor after them.  The file is emptied
// first, so that no record of an earlier module's longer output is left
// behind this module's.  kprop: NGRPE x NCG integers; vprop: NGRPE x (NCM +
// NPREL) reals; work: room for as many 4-byte reals (overwritten).  steady
// 1 marks a steady-state analysis.
void headfi(int32_t identifier, std::string_view keyword, FView<int32_t> kprop, FView<double> vprop,
            FView<float> work, int32_t steady);
// The keyword of the module whose file header the results file holds now
// (headfi's, trimmed; empty before the first of the run).
const std::string &results_file_module();
void ecprop(FView<int32_t> kprop, FView<double> vprop, FView<float> work);
void ecproc(FView<int32_t> kprop);

// Completes the caller's result-set header (KTAB(1) to KTAB(4), CTAB) and
// writes it at the cursor.  Set types: "LoadingCase", "Increment",
// "EigenVector", "FrequencyStepReal", "FrequencyStepImaginary", "Fourier",
// "TimeStep", "BucklingLoad", "TimeFunctions" (trailing blanks ignored).
void headen(FArray<int32_t> &ktab, FArray<float> &vtab, FArray<std::string> &ctab, int32_t identifier,
            std::string_view set_type, int32_t number);
inline void headen(ResultsHeader &h, int32_t identifier, std::string_view set_type, int32_t number) {
    headen(h.ktab, h.vtab, h.ctab, identifier, set_type, number);
}

// Text copy of a header: KTAB "(20I6)", VTAB with vtab_format, CTAB "(A50)".
// Nothing unless IVERFC is 1 or 3.
void copy_results_header(const ResultsHeader &h, std::string_view vtab_format = "(10E13.5)");
bool results_copy_on();
// Text copies of data parts: integers with the format given ("(10I8)",
// "(20I2)"), reals with "(10E13.5)".
void copy_block_ints(FView<int32_t> values, int32_t n, std::string_view format);
void copy_block_reals(FView<float> values, int32_t n);

// ---------------------------------------------------------------------------
// Data blocks.  Each writes a table header (KTAB(1) = 3) and its data records.

// Dataset titles of "AllNodes" blocks by index 1 to 10.
std::string typds_allnodes(int32_t index);

// "AllNodes": n reals over `nodes` nodes, title by index; then, with Gmsh
// output on, the Gmsh nodal field of the values.
void ecrano(FView<float> values, int32_t n, int32_t nodes, int32_t title_index);
// "ElementsByGroup" of reals (ecrebg) or integers (eciebg).
void ecrebg(FView<float> values, int32_t n, int32_t group, int32_t elements, int32_t points, int32_t fourth,
            std::string_view title);
void eciebg(FView<int32_t> values, int32_t n, int32_t group, int32_t elements, int32_t points, int32_t fourth,
            std::string_view title);
// "NodesByGroup".
void ecrnbg(FView<float> values, int32_t n, int32_t group, int32_t nodes, std::string_view title);
// "NodesByList": the m node numbers, then the n values on a fresh record.
void ecrnli(FView<float> values, int32_t n, FView<int32_t> node_numbers, int32_t m, std::string_view title);

// The "TimeFunctions" result set of nl nodes over nt times: the set header,
// the times, then a "NodesByList" block of the histories (time after time,
// node after node, c components each).  ityp: 1 "2D Displacements" (c = 2),
// 2 "3D Displacements" (3), 3 "2D Displacements with rotation parameter"
// (3), 4 "3D Displacements with rotation parameters" (6).
void stotim(int32_t nt, int32_t nl, FView<int32_t> nodes, FView<float> histories, FView<float> times,
            int32_t ityp);

// ---------------------------------------------------------------------------
// Reading and verification.

// The verification scan of the run's own results file (IVERFC 2 or 3).
void verlec();

// Finds a result set of the types "LoadingCase", "Increment", "TimeStep",
// "EigenVector", "BucklingLoad", "FrequencyStep", "Fourier".  mode 0: the
// last set of the file; 1: the first set numbered `number`; -1: as 1 from
// `record` on (mode becomes 1).  keyword: CTAB(2)(1:4) of the file headers
// met (4 characters).  No set: message 400 (mode 0) or 417 (mode 1).
void lecdfr(int32_t unit, std::string &keyword, int32_t &number, int32_t &record, int32_t &last_record,
            int32_t &count, int32_t &mode);

// Reads the first n reals of one record.
void lectsp(FView<float> values, int32_t n, int32_t record, int32_t unit);
// Reads n reals from consecutive records (the mirror of ecrrea).
void lecrea(int32_t unit, int32_t first, FView<float> values, int32_t n, int32_t per_record, int32_t &next);
// The same for integers (node lists of "NodesByList" blocks).
void lecint(int32_t unit, int32_t first, FView<int32_t> values, int32_t n, int32_t per_record, int32_t &next);

// Scatters an "ElementsByGroup" block of `group` into an element array of
// `stride` 8-byte reals per element: h = points x components values each,
// to the first `elements` elements of the group (h must not exceed stride).
void ranebg(FView<float> block, FView<double> element_values, FView<int32_t> kpgre, int32_t elements,
            int32_t points, int32_t components, int32_t stride, int32_t group);
// Scatters a one-value-per-node "NodesByGroup" block of `group` into a nodal
// array; work (NNT integers) returns the group's node list, count its length.
void rannbg(FView<float> block, FView<double> nodal_values, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> kpgre, FView<int32_t> work, int32_t &count, int32_t nelt, int32_t nnt, int32_t group);

} // namespace voran
